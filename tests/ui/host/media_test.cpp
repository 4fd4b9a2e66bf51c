// Video players: the clock-driven player, the synchronisation of players with VideoPlayer views in
// the build round, the per-frame video step, presses on the controls and a platform engine behind
// the engine interface (a fake that records its calls).
#include "ui/host/app.hpp"
#include "ui/host/describe.hpp"
#include "ui/linux/media_gst.hpp"
#include "ui/host/media.hpp"
#include "ui/view/views.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace rt::literals;
using namespace ui::views;

namespace {

// What the frame shows; the test changes it between builds.
struct Scene {
    rt::Str source = "clip.mp4"_s;
    rt::Str second; // a second view with this source when not empty
    bool shown = true;
    bool playing = false;
    double time = 0;
    bool withPlaying = true;
    bool withTime = true;
    bool loop = false;
    double volume = 1;
};
constinit Scene* gScene = nullptr;

ui::Closure closureOf(rt::Fn<void()> f) {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), f.release());
}

void frame() {
    Scene& s = *gScene;
    vstack([&] {
        if (s.shown)
            videoPlayer(s.source, s.withPlaying ? rt::Lens<bool>::of(s.playing) : rt::Lens<bool>(),
                        s.withTime ? rt::Lens<double>::of(s.time) : rt::Lens<double>(), s.volume, s.loop);
        if (!s.second.empty()) videoPlayer(s.second);
    });
}

// Records what the engine was asked; its state is set by the test.
struct EngineLog {
    std::vector<std::string> calls;
    double duration = 30;
    double current = 0;
    bool paused = true;
    bool ended = false;
    int opened = 0;
};
constinit EngineLog* gEngine = nullptr;

class FakeEngine : public ui::MediaEngine {
public:
    void setVolume(double v) override { gEngine->calls.push_back("volume " + ui::ui_fixed(v, 2)); }
    double duration() override { return gEngine->duration; }
    void setCurrentTime(double t) override {
        gEngine->calls.push_back("seek " + ui::ui_fixed(t, 2));
        gEngine->current = t;
        gEngine->ended = false;
    }
    double currentTime() override { return gEngine->current; }
    bool isPaused() override { return gEngine->paused; }
    bool isEnded() override { return gEngine->ended; }
    void play() override {
        gEngine->calls.push_back("play");
        gEngine->paused = false;
    }
    void pause() override {
        gEngine->calls.push_back("pause");
        gEngine->paused = true;
    }
    void shutdown() override { gEngine->calls.push_back("shutdown"); }
};

std::unique_ptr<ui::MediaEngine> openFake(std::string_view path) {
    gEngine->opened += 1;
    if (path.find("broken") != std::string_view::npos) return nullptr;
    return std::make_unique<FakeEngine>();
}

class MediaTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gScene = &scene;
        gEngine = &engine;
        ui::ui_clock_set_virtual(0);
        ui::ui_host_init(host, "Test"_s, 800, 600, 1, closureOf([] { frame(); }));
        host.scripted = true;
    }
    void TearDown() override {
        ui::ui_video_players_drop();
        ui::ui_media_set_engine_factory(nullptr);
        gScene = nullptr;
        gEngine = nullptr;
        uitest::UiTest::TearDown();
    }
    void build() {
        host.needsRebuild = true;
        ui::ui_rebuild(host);
    }
    uint64_t videoKey(size_t index = 0) {
        std::vector<ui::VideoRecord> records = ui::ui_collect_video_players(host.view.window.tree.root);
        return index < records.size() ? records[index].key : 0;
    }
    std::string status(size_t index = 0) { return ui::ui_video_status(videoKey(index)); }
    ui::VideoPlayerEntry& entry() { return *ui::ui_video_entry(videoKey()); }
    void at(double t) { ui::ui_clock_set_virtual(t); }
    bool tick() { return ui::ui_media_tick(host); }

    Scene scene;
    EngineLog engine;
    ui::AppHost host;
};

// ---- the clock-driven player ----

TEST_F(MediaTest, AClockPlayerStopsAtItsDurationAndStartsAgainFromZero) {
    ui::MediaPlayer p = *ui::ui_media_open("clip.mp4", true);
    EXPECT_EQ(p.duration, 60.0);
    ui::ui_media_play(p);
    at(70);
    EXPECT_FALSE(ui::ui_media_is_playing(p));
    EXPECT_EQ(ui::ui_media_position(p), 60.0);
    ui::ui_media_pause(p);
    EXPECT_EQ(p.position, 60.0);
    ui::ui_media_play(p);
    EXPECT_EQ(ui::ui_media_position(p), 0.0);
    at(71.5);
    EXPECT_EQ(ui::ui_media_position(p), 1.5);
}

TEST_F(MediaTest, PlayingAgainAfterRunningToTheEndWithoutAPauseStartsFromZero) {
    ui::MediaPlayer p = *ui::ui_media_open("clip.mp4", true);
    at(5);
    ui::ui_media_seek(p, 10);
    ui::ui_media_play(p);
    at(100);
    ui::ui_media_play(p);
    at(102);
    EXPECT_EQ(ui::ui_media_position(p), 2.0);
}

TEST_F(MediaTest, SeekTargetsAreKeptWithinTheVideo) {
    struct Case {
        double duration, target, expected;
    } cases[] = {
        {60, -5, 0},
        {60, 100, 60},
        {60, 12.5, 12.5},
        {std::numeric_limits<double>::quiet_NaN(), 12.5, 0},
        {std::numeric_limits<double>::infinity(), 12.5, 0},
        {-3, 12.5, 0},
    };
    for (const Case& c : cases) {
        ui::MediaPlayer p = *ui::ui_media_open("clip.mp4", true);
        p.duration = c.duration;
        ui::ui_media_seek(p, c.target);
        EXPECT_EQ(p.position, c.expected) << c.duration << " " << c.target;
    }
}

TEST_F(MediaTest, SeekingWhilePlayingRestartsTheClockFromTheTarget) {
    ui::MediaPlayer p = *ui::ui_media_open("clip.mp4", true);
    ui::ui_media_play(p);
    at(8);
    ui::ui_media_seek(p, 30);
    at(9);
    EXPECT_EQ(ui::ui_media_position(p), 31.0);
}

TEST_F(MediaTest, AnEmptyPathOpensNothingAndWithoutAnEngineNothingPlays) {
    EXPECT_FALSE(ui::ui_media_open("", true));
    EXPECT_FALSE(ui::ui_media_open("clip.mp4", false)); // no engine installed
}

TEST_F(MediaTest, PicturesFromPixels) {
    EXPECT_EQ(ui::ui_picture_from_rgba(2, 2, std::vector<uint8_t>(15, 255)), nullptr);
    EXPECT_EQ(ui::ui_picture_from_rgba(0, 2, std::vector<uint8_t>(16, 255)), nullptr);
    auto picture = ui::ui_picture_from_rgba(1, 1, {200, 100, 50, 128});
    ASSERT_NE(picture, nullptr);
    // Premultiplied, blue first.
    EXPECT_EQ(picture->bgra, (std::vector<uint8_t>{25, 50, 100, 128}));
}

// ---- synchronisation with the views ----

TEST_F(MediaTest, AVideoViewGetsAPlayerAndTheDescriptionShowsItsState) {
    build();
    EXPECT_EQ(status(), "paused 0.0/60.0");
    EXPECT_EQ(ui::ui_video_players().size(), 1u);
    // Layout reads the times for the player's label.
    ASSERT_TRUE(host.view.window.maps.videos.count(videoKey()));
    EXPECT_EQ(host.view.window.maps.videos[videoKey()].duration, 60.0);
    scene.source = ""_s;
    build();
    EXPECT_EQ(status(), "can't be played");
    EXPECT_TRUE(ui::ui_video_players().empty());
    EXPECT_FALSE(host.view.window.maps.videos.count(videoKey()));
}

TEST_F(MediaTest, ThePlayingBindingStartsAndPausesThePlayer) {
    build();
    scene.playing = true;
    build();
    at(2.5);
    EXPECT_EQ(status(), "playing 2.5/60.0");
    scene.playing = false;
    build();
    at(10);
    EXPECT_EQ(status(), "paused 2.5/60.0");
}

TEST_F(MediaTest, TheTimeBindingSeeksOnlyWhenItMovesByMoreThanAHundredth) {
    // Each build first hears where the player is (the video step of the pass), then seeks it when
    // the application moved the binding by more than a hundredth since it last followed the player.
    struct Step {
        double time, expected;
    } steps[] = {{0.005, 0}, {0.5, 0.5}, {0.505, 0.5}, {100, 60}};
    build();
    for (const Step& s : steps) {
        scene.time = s.time;
        build();
        EXPECT_EQ(entry().player.position, s.expected) << s.time;
    }
    // A seek beyond the end leaves the player at the end, and the binding follows it there.
    build();
    EXPECT_EQ(scene.time, 60);
    scene.time = -4;
    build();
    EXPECT_EQ(entry().player.position, 0);
}

TEST_F(MediaTest, ANewPlayerIsSoughtToItsTimeBindingInTheSameRound) {
    scene.time = 12.5;
    build();
    EXPECT_EQ(status(), "paused 12.5/60.0");
}

TEST_F(MediaTest, PlayingAgainAfterTheEndRestartsFromZero) {
    scene.playing = true;
    build();
    at(30);
    tick();
    at(61);
    tick(); // the end: the binding turns false
    EXPECT_FALSE(scene.playing);
    scene.playing = true;
    build();
    at(62);
    EXPECT_EQ(status(), "playing 1.0/60.0");
}

TEST_F(MediaTest, ChangingTheSourceReplacesThePlayerAndTwoViewsGetTwoPlayers) {
    build();
    entry().player.position = 20;
    scene.second = "clip.mp4"_s;
    build();
    EXPECT_EQ(ui::ui_video_players().size(), 2u);
    EXPECT_EQ(status(1), "paused 0.0/60.0");
    scene.source = "other.mp4"_s;
    build();
    // The time binding followed the old player to 20, and the new one starts where it says.
    EXPECT_EQ(status(0), "paused 20.0/60.0");
    scene.shown = false;
    build();
    EXPECT_EQ(ui::ui_video_players().size(), 1u);
}

// ---- the video step ----

TEST_F(MediaTest, AVideoThatEndsSetsItsPlayingBindingToFalseOnce) {
    scene.playing = true;
    build();
    at(30);
    EXPECT_TRUE(tick());
    EXPECT_TRUE(scene.playing);
    at(61);
    host.needsRebuild = false;
    EXPECT_FALSE(tick());
    EXPECT_FALSE(scene.playing);
    EXPECT_TRUE(host.needsRebuild);
    scene.playing = true; // the application asks again without a build: the step leaves it alone
    tick();
    EXPECT_TRUE(scene.playing);
}

TEST_F(MediaTest, ThePausedTimeBindingFollowsOnlyMovesAboveAHundredth) {
    build();
    entry().player.position = 0.005;
    tick();
    EXPECT_EQ(scene.time, 0.0);
    entry().player.position = 0.02;
    tick();
    EXPECT_EQ(scene.time, 0.02);
}

TEST_F(MediaTest, APlayingTimeBindingIsWrittenEveryQuarterSecond) {
    scene.playing = true;
    build();
    at(0.2);
    tick();
    EXPECT_EQ(scene.time, 0.0);
    at(0.3);
    tick();
    EXPECT_DOUBLE_EQ(scene.time, 0.3);
}

TEST_F(MediaTest, AWholeSecondPassingAsksForARebuild) {
    scene.playing = true;
    build();
    scene.withTime = false;
    build();
    at(0.5);
    tick();
    host.needsRebuild = false;
    at(0.9);
    tick();
    EXPECT_FALSE(host.needsRebuild);
    at(1.1);
    tick();
    EXPECT_TRUE(host.needsRebuild);
}

TEST_F(MediaTest, ALoopingVideoRestartsFromZeroAtItsEnd) {
    scene.loop = true;
    scene.withPlaying = false;
    build();
    ui::ui_media_seek(entry().player, 59.97);
    EXPECT_TRUE(tick());
    at(1);
    EXPECT_EQ(status(), "playing 1.0/60.0");
}

TEST_F(MediaTest, TheVideoMovesOnlyWithTheHostClock) {
    scene.playing = true;
    build();
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(status(), "playing 0.0/60.0");
}

// ---- presses ----

TEST_F(MediaTest, PressesPlayPauseAndSeek) {
    build();
    ui::VideoPayload* p =
        uitest::find(host.view.window.tree.root, ui::ViewKind::VideoPlayer)->as<ui::VideoPayload>();
    ui::ui_video_press(videoKey(), 0, 0, 0, 0, p->playing, p->time);
    EXPECT_TRUE(scene.playing);
    EXPECT_TRUE(ui::ui_media_is_playing(entry().player));
    ui::ui_video_press(videoKey(), 2, 0, 0, 0, p->playing, p->time);
    EXPECT_FALSE(scene.playing);
    ui::ui_video_press(videoKey(), 1, 150, 100, 200, p->playing, p->time);
    EXPECT_EQ(scene.time, 15.0);
    EXPECT_EQ(entry().lastTime, 15.0);
    ui::ui_video_press(videoKey(), 1, 500, 100, 200, p->playing, p->time);
    EXPECT_EQ(scene.time, 60.0);
    ui::ui_video_press(12345, 0, 0, 0, 0, p->playing, p->time); // no player: nothing
}

// ---- a platform engine ----

TEST_F(MediaTest, AnEngineTakesTheVolumeWithoutReopeningAndRestartsWhenEnded) {
    host.scripted = false;
    ui::ui_media_set_engine_factory(&openFake);
    scene.volume = 1.5;
    build();
    EXPECT_EQ(engine.opened, 1);
    scene.volume = 0.25;
    build();
    EXPECT_EQ(engine.opened, 1);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"volume 1.00", "volume 0.25"}));
    engine.calls.clear();
    engine.ended = true;
    scene.playing = true;
    build();
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"volume 0.25", "seek 0.00", "play"}));
    EXPECT_EQ(status(), "playing 0.0/30.0");
    engine.calls.clear();
    scene.source = "broken.mp4"_s;
    build();
    EXPECT_EQ(engine.calls, std::vector<std::string>{"shutdown"});
    EXPECT_EQ(status(), "can't be played");
}

TEST_F(MediaTest, AnEngineWhoseDurationIsUnknownIsSoughtToZero) {
    host.scripted = false;
    ui::ui_media_set_engine_factory(&openFake);
    engine.duration = std::numeric_limits<double>::quiet_NaN();
    scene.time = 12.5;
    build();
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"volume 1.00", "seek 0.00"}));
    EXPECT_EQ(status(), "paused 0.0/0.0");
}

} // namespace

namespace {

// The desktop's engine is loaded at run time; where GStreamer or its playback elements are missing
// it makes no engine, and a file that is not there never plays.
TEST(DesktopMediaEngine, AFileThatIsNotThereNeverPlays) {
    std::unique_ptr<ui::MediaEngine> engine = ui::ui_gst_engine_open("/nonexistent/clip.mp4");
    if (!engine) return;
    engine->play();
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    EXPECT_FALSE(engine->takeFrame(width, height, rgba));
    engine->shutdown();
}

} // namespace
