// Video players of VideoPlayer views: the UI thread's table of players keyed by view identity, the
// clock-driven player of scripted runs, the engine interface a platform media library plugs in, the
// synchronisation of the players with the view tree in every build round, the per-frame video step
// and the press on a player's controls.
//
//     ui_media_set_engine_factory(&openGstreamerEngine);   // the platform layer, once
//     ui_video_sync(host);                                 // every build round
//     bool busy = ui_media_tick(host);                     // every idle step, per window
//
// Everything here runs on the UI thread.
#pragma once

#include "ui/paint/render.hpp"
#include "rt/rt.hpp"
#include "ui/view/node.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

struct AppHost;
struct ViewNode;

// A platform media engine playing one source. Failures of the operations are ignored by the callers.
class MediaEngine {
public:
    virtual ~MediaEngine() = default;
    virtual void setVolume(double volume) = 0;
    // Seconds; not finite while unknown.
    virtual double duration() = 0;
    virtual void setCurrentTime(double seconds) = 0;
    virtual double currentTime() = 0;
    virtual bool isPaused() = 0;
    virtual bool isEnded() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void shutdown() = 0;
    // The newest decoded frame when one is due that was not taken yet: straight RGBA rows.
    virtual bool takeFrame(uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgba) {
        (void)width, (void)height, (void)rgba;
        return false;
    }
    // The video's natural size once known.
    virtual std::optional<std::pair<double, double>> naturalSize() { return std::nullopt; }
};

// Opens an engine for a file path (an absolute path); none when the source can't be used.
using MediaEngineFactory = std::unique_ptr<MediaEngine> (*)(std::string_view path);
void ui_media_set_engine_factory(MediaEngineFactory factory);

// A decoded frame ready to draw: premultiplied BGRA rows of width x 4 bytes.
struct FramePicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bgra;
};
// A picture from straight RGBA pixels; none when a side is 0 or the buffer is too short.
std::shared_ptr<const FramePicture> ui_picture_from_rgba(uint32_t width, uint32_t height,
                                                         const std::vector<uint8_t>& rgba);

// A player: a platform engine, or (without one) a player driven by the host clock.
struct MediaPlayer {
    std::unique_ptr<MediaEngine> engine;
    bool playing = false; // clock-driven: the playing state
    double start = 0;     // clock-driven, playing: the host time it last started at
    double position = 0;  // clock-driven: seconds played before `start`
    double duration = 60; // clock-driven: its length
};

// Makes a player for a source path: a clock-driven one of 60 seconds under the script driver, else
// the platform engine. None when the path is unusable or no engine can play it.
std::optional<MediaPlayer> ui_media_open(std::string_view source, bool scripted);

void ui_media_play(MediaPlayer& player);
void ui_media_pause(MediaPlayer& player);
void ui_media_seek(MediaPlayer& player, double seconds);
double ui_media_duration(MediaPlayer& player);
// Seconds played, 0 when that is not a positive number.
double ui_media_position(MediaPlayer& player);
// Whether it plays now, as the description reports it (no restart of a looping player).
bool ui_media_is_playing(MediaPlayer& player);

struct VideoPlayerEntry {
    rt::Str source;
    MediaPlayer player;
    double lastTime = 0;
    std::shared_ptr<const FramePicture> picture;
    // The same frame as the painter draws it, made once per new frame rather than once per paint.
    std::optional<ImageRef> frame;
    bool loop = false;
    bool lastPlaying = false;
    int64_t lastSecond = -1;
    bool endReported = false; // the video step told the playing binding that the video stopped
};

// Whether the player of an entry plays, restarting a looping player that reached its end first.
bool ui_media_playing(VideoPlayerEntry& entry);
// Takes the newest frame of an engine player as the entry's picture; true when a new one was stored.
bool ui_media_grab_frame(VideoPlayerEntry& entry);

// The UI thread's players by VideoPlayer view key.
std::unordered_map<uint64_t, VideoPlayerEntry>& ui_video_players();
VideoPlayerEntry* ui_video_entry(uint64_t key);
// Shuts every player down and empties the table.
void ui_video_players_drop();

// What the build round and the video step read of one VideoPlayer view.
struct VideoRecord {
    Closure playing; // the address of a bool
    Closure time;    // the address of a double
    rt::Str source;
    uint64_t key = 0;
    bool loop = false;
    double volume = 1;
};
// The VideoPlayer views of a tree, depth first in pre-order (hidden subtrees included).
std::vector<VideoRecord> ui_collect_video_players(const ViewNode& root);

// Every window's VideoPlayer views get a player; the players of views that went away are dropped.
void ui_video_sync(AppHost& host);
// The video step of the active window; true when one of its videos plays or showed a new frame.
bool ui_media_tick(AppHost& host);
// A press on a player: part 1 the seek bar (x against the bar), anything else play or pause.
void ui_video_press(uint64_t key, int8_t part, double x, double barX, double barWidth, const Closure& playing,
                    const Closure& time);
// The state of a VideoPlayer view as the description shows it: "playing 1.5/60.0", "can't be played".
std::string ui_video_status(uint64_t key);

} // namespace ui
