// Video players: the clock-driven player, the players table, the synchronisation with the view tree
// (build round), the video step (idle) and presses on the player's controls.
#include "ui/host/media.hpp"

#include "ui/host/app.hpp"
#include "ui/host/describe.hpp"
#include "ui/view/layout.hpp"
#include "ui/view/mod.hpp"
#include "ui/paint/paint.hpp"
#include "ui/view/context.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unistd.h>

namespace ui {

namespace {

constinit MediaEngineFactory gEngineFactory = nullptr;

std::unordered_map<uint64_t, VideoPlayerEntry>*& playersSlot() {
    return ui_context().videoPlayers;
}

void shutDown(MediaPlayer& player) {
    if (player.engine) player.engine->shutdown();
    player.engine.reset();
}

// The uncapped position of a clock-driven player.
double clockPosition(const MediaPlayer& p) {
    return p.playing ? p.position + (ui_app_time() - p.start) : p.position;
}

bool clockPlays(const MediaPlayer& p) {
    return p.playing && clockPosition(p) < p.duration;
}

bool plays(MediaPlayer& p) {
    if (p.engine) return !p.engine->isPaused() && !p.engine->isEnded();
    return clockPlays(p);
}

// The seek target: at least 0, at most the duration while it is known, 0 while it is not.
double seekTarget(double t, double duration) {
    if (!std::isfinite(duration)) return 0;
    if (!(t > 0)) t = 0; // also a NaN request
    return std::min(t, std::max(duration, 0.0));
}

// An absolute path for the engine; none for a path no file can have.
std::optional<std::string> fullPath(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
    if (path.front() == '/') return std::string(path);
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer)) return std::nullopt;
    std::string out = buffer;
    if (out.empty() || out.back() != '/') out += '/';
    out += path;
    return out;
}

const bool* boolAt(const Closure& c) {
    return static_cast<const bool*>(c.address());
}

} // namespace

void ui_media_set_engine_factory(MediaEngineFactory factory) {
    gEngineFactory = factory;
}

std::shared_ptr<const FramePicture> ui_picture_from_rgba(uint32_t width, uint32_t height,
                                                         const std::vector<uint8_t>& rgba) {
    if (width == 0 || height == 0) return nullptr;
    uint64_t need = static_cast<uint64_t>(width) * height * 4;
    if (rgba.size() < need) return nullptr;
    auto out = std::make_shared<FramePicture>();
    out->width = width;
    out->height = height;
    out->bgra.resize(need);
    for (uint64_t i = 0; i < need; i += 4) {
        uint32_t a = rgba[i + 3];
        out->bgra[i] = static_cast<uint8_t>(rgba[i + 2] * a / 255);
        out->bgra[i + 1] = static_cast<uint8_t>(rgba[i + 1] * a / 255);
        out->bgra[i + 2] = static_cast<uint8_t>(rgba[i] * a / 255);
        out->bgra[i + 3] = static_cast<uint8_t>(a);
    }
    return out;
}

// ---- the player ----

std::optional<MediaPlayer> ui_media_open(std::string_view source, bool scripted) {
    std::optional<std::string> path = fullPath(source);
    if (!path) return std::nullopt;
    MediaPlayer player;
    if (scripted) return player;
    if (!gEngineFactory) return std::nullopt;
    player.engine = gEngineFactory(*path);
    if (!player.engine) return std::nullopt;
    return player;
}

void ui_media_play(MediaPlayer& p) {
    if (p.engine) {
        if (p.engine->isEnded()) p.engine->setCurrentTime(0);
        p.engine->play();
        return;
    }
    // A player still marked playing that ran to its end counts as being at its end.
    if (p.playing) p.position = std::min(clockPosition(p), p.duration);
    if (p.position >= p.duration) p.position = 0;
    p.playing = true;
    p.start = ui_app_time();
}

void ui_media_pause(MediaPlayer& p) {
    if (p.engine) {
        p.engine->pause();
        return;
    }
    if (p.playing) {
        p.position += ui_app_time() - p.start;
        if (!std::isnan(p.duration)) p.position = std::min(p.position, p.duration);
    }
    p.playing = false;
}

double ui_media_duration(MediaPlayer& p) {
    return p.engine ? p.engine->duration() : p.duration;
}

void ui_media_seek(MediaPlayer& p, double seconds) {
    double target = seekTarget(seconds, ui_media_duration(p));
    if (p.engine) {
        p.engine->setCurrentTime(target);
        return;
    }
    p.position = target;
    if (p.playing) p.start = ui_app_time();
}

double ui_media_position(MediaPlayer& p) {
    double t = p.engine ? p.engine->currentTime() : std::min(clockPosition(p), p.duration);
    return std::isfinite(t) && t > 0 ? t : 0;
}

bool ui_media_is_playing(MediaPlayer& p) {
    if (!p.engine && std::isnan(p.duration)) return false;
    return plays(p);
}

bool ui_media_playing(VideoPlayerEntry& e) {
    MediaPlayer& p = e.player;
    if (e.loop && !plays(p)) {
        double d = ui_media_duration(p);
        if (std::isfinite(d) && d > 0 && ui_media_position(p) >= d - 0.05) {
            ui_media_seek(p, 0);
            ui_media_play(p);
        }
    }
    return plays(p);
}

bool ui_media_grab_frame(VideoPlayerEntry& e) {
    if (!e.player.engine) return false;
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!e.player.engine->takeFrame(w, h, rgba)) return false;
    std::shared_ptr<const FramePicture> picture = ui_picture_from_rgba(w, h, rgba);
    if (!picture) return false;
    e.picture = std::move(picture);
    e.frame = ui_image_from_rgba(w, h, rt::Bytes::of(rgba.data(), static_cast<int64_t>(rgba.size())));
    return true;
}

// ---- the table ----

std::unordered_map<uint64_t, VideoPlayerEntry>& ui_video_players() {
    auto*& players = playersSlot();
    if (!players) players = new std::unordered_map<uint64_t, VideoPlayerEntry>();
    return *players;
}

VideoPlayerEntry* ui_video_entry(uint64_t key) {
    auto* players = playersSlot();
    if (!players) return nullptr;
    auto it = players->find(key);
    return it == players->end() ? nullptr : &it->second;
}

void ui_video_players_drop() {
    auto*& players = playersSlot();
    if (!players) return;
    for (auto& [key, entry] : *players)
        shutDown(entry.player);
    delete players;
    players = nullptr;
}

std::vector<VideoRecord> ui_collect_video_players(const ViewNode& root) {
    std::vector<VideoRecord> out;
    auto walk = [&](auto&& self, const ViewNode& n) -> void {
        if (n.kind == ViewKind::VideoPlayer) {
            VideoRecord r;
            r.key = n.key;
            if (const auto* p = n.as<VideoPayload>()) {
                r.playing = p->playing;
                r.time = p->time;
                r.source = p->path;
                r.loop = p->loop;
                r.volume = p->volume;
            }
            out.push_back(std::move(r));
        }
        for (const ViewNode& c : n.children)
            self(self, c);
    };
    walk(walk, root);
    return out;
}

namespace {

// What layout and the painter read of a player: its natural size and times.
void noteInfo(WindowView& v, uint64_t key, VideoPlayerEntry& e) {
    VideoInfo info;
    if (e.player.engine) info.naturalSize = e.player.engine->naturalSize();
    info.position = ui_media_position(e.player);
    double d = ui_media_duration(e.player);
    info.duration = std::isfinite(d) ? std::max(d, 0.0) : 0;
    info.playing = e.player.playing;
    v.window.maps.videos[key] = info;
}

void syncRecord(AppHost& host, WindowView& v, VideoRecord& r) {
    auto& players = ui_video_players();
    auto it = players.find(r.key);
    if (it == players.end() || it->second.source.view() != r.source.view()) {
        std::optional<MediaPlayer> made = ui_media_open(r.source.view(), host.scripted);
        if (!made) {
            if (it != players.end()) {
                shutDown(it->second.player);
                players.erase(it);
            }
            v.window.maps.videos.erase(r.key);
            return;
        }
        if (it != players.end()) shutDown(it->second.player);
        VideoPlayerEntry fresh;
        fresh.source = r.source;
        fresh.player = std::move(*made);
        it = players.insert_or_assign(r.key, std::move(fresh)).first;
    }
    VideoPlayerEntry& e = it->second;
    MediaPlayer& p = e.player;
    e.loop = r.loop;
    if (p.engine) p.engine->setVolume(std::clamp(std::isnan(r.volume) ? 0.0 : r.volume, 0.0, 1.0));
    if (const auto* t = static_cast<const double*>(r.time.address())) {
        double wanted = *t;
        if (std::fabs(wanted - e.lastTime) > 0.01) {
            double target = seekTarget(wanted, ui_media_duration(p));
            if (p.engine) {
                p.engine->setCurrentTime(target);
            } else {
                p.position = target;
                if (p.playing) p.start = ui_app_time();
            }
            e.lastTime = wanted;
        }
    }
    if (const bool* want = boolAt(r.playing)) {
        bool now = plays(p);
        if (*want != now) {
            if (*want) {
                // A player at its end starts again from 0. A clock-driven one that ran to its end
                // while still marked playing does so once the application was told of the end and
                // asks again (else asking it to play again would never do anything).
                if (p.engine || !p.playing || e.endReported) ui_media_play(p);
                e.endReported = false;
            } else {
                ui_media_pause(p);
            }
        }
    }
    noteInfo(v, r.key, e);
}

} // namespace

void ui_video_sync(AppHost& host) {
    ui_each_window(host, [&](WindowView& v) {
        std::erase_if(v.window.maps.videos,
                      [&](const auto& item) { return !host.seenViews.count(item.first); });
        if (!v.hasTree) return;
        std::vector<VideoRecord> records = ui_collect_video_players(v.window.tree.root);
        for (VideoRecord& r : records)
            syncRecord(host, v, r);
    });
    auto* players = playersSlot();
    if (!players) return;
    for (auto it = players->begin(); it != players->end();) {
        if (host.seenViews.count(it->first)) {
            ++it;
        } else {
            shutDown(it->second.player);
            it = players->erase(it);
        }
    }
}

bool ui_media_tick(AppHost& host) {
    WindowView& v = host.view;
    if (!v.hasTree) return false;
    std::vector<VideoRecord> records = ui_collect_video_players(v.window.tree.root);
    bool active = false, changed = false;
    for (VideoRecord& r : records) {
        VideoPlayerEntry* e = ui_video_entry(r.key);
        if (!e) continue;
        bool playing = ui_media_playing(*e);
        bool newFrame = ui_media_grab_frame(*e);
        auto* bound = static_cast<bool*>(r.playing.address());
        if (bound && e->lastPlaying && !playing) {
            // It ended or stopped by itself: the application hears of it once.
            if (*bound) {
                *bound = false;
                changed = true;
            }
            e->lastPlaying = false;
            e->endReported = true;
        } else {
            e->lastPlaying = playing;
        }
        double position = ui_media_position(e->player);
        if (auto* time = static_cast<double*>(r.time.address())) {
            double d = std::fabs(position - e->lastTime);
            if (d >= 0.25 || (!playing && d > 0.01)) {
                *time = position;
                e->lastTime = position;
                changed = true;
            }
        }
        double whole = std::floor(position);
        int64_t second = std::isnan(whole) ? 0
                         : whole >= 9.2e18 ? std::numeric_limits<int64_t>::max()
                                           : static_cast<int64_t>(whole);
        if (second != e->lastSecond) {
            e->lastSecond = second;
            changed = true;
        }
        noteInfo(v, r.key, *e);
        active = active || playing || newFrame;
    }
    if (changed) host.needsRebuild = true;
    return active;
}

void ui_video_press(uint64_t key, int8_t part, double x, double barX, double barWidth, const Closure& playing,
                    const Closure& time) {
    VideoPlayerEntry* e = ui_video_entry(key);
    if (!e) return;
    MediaPlayer& p = e->player;
    if (part == 1) {
        double fraction = std::clamp((x - barX) / std::max(barWidth, 1.0), 0.0, 1.0);
        if (std::isnan(fraction)) fraction = 0;
        double d = ui_media_duration(p);
        double target = std::isfinite(d) && d > 0 ? fraction * d : 0;
        ui_media_seek(p, target);
        e->lastTime = target;
        if (auto* t = static_cast<double*>(time.address())) *t = target;
        return;
    }
    bool now = !plays(p);
    if (now)
        ui_media_play(p);
    else
        ui_media_pause(p);
    if (auto* b = static_cast<bool*>(playing.address())) *b = now;
}

std::string ui_video_status(uint64_t key) {
    VideoPlayerEntry* e = ui_video_entry(key);
    if (!e) return "can't be played";
    MediaPlayer& p = e->player;
    double d = ui_media_duration(p);
    d = std::isfinite(d) ? std::max(d, 0.0) : 0;
    return std::string(ui_media_is_playing(p) ? "playing " : "paused ") + ui_fixed(ui_media_position(p), 1) +
           "/" + ui_fixed(d, 1);
}

} // namespace ui
