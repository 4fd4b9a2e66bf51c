// GStreamer behind the media engine interface. The library is opened with dlopen and only the few
// entry points below are looked up, so neither the build nor a machine without GStreamer needs it.
// A playbin element plays the file; its video goes into an appsink that keeps the newest frame as
// RGBA, which the video step takes when it asks for a frame.
#include "ui/linux/media_gst.hpp"
#include "ui/linux/dl_symbol.hpp"

#include <dlfcn.h>
#include <glib-object.h>
#include <glib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace ui {

namespace {

// The values of the library's enumerations that are used here.
constexpr int kStateNull = 1;
constexpr int kStatePaused = 3;
constexpr int kStatePlaying = 4;
constexpr int kChangeFailure = 0;
constexpr int kFormatTime = 3;
constexpr int kSeekFlush = 1 << 0;
constexpr int kSeekAccurate = 1 << 1;
constexpr int kMessageEos = 1 << 0;
constexpr int kMapRead = 1 << 0;

// The mapped memory of a buffer, laid out as the library fills it.
struct MapInfo {
    void* memory;
    int flags;
    uint8_t* data;
    size_t size;
    size_t maxsize;
    void* userData[4];
    void* reserved[4];
};

struct Library {
    bool ok = false;
    gboolean (*initCheck)(int*, char***, GError**) = nullptr;
    void* (*factoryMake)(const char*, const char*) = nullptr;
    int (*setState)(void*, int) = nullptr;
    gboolean (*queryPosition)(void*, int, int64_t*) = nullptr;
    gboolean (*queryDuration)(void*, int, int64_t*) = nullptr;
    gboolean (*seekSimple)(void*, int, int, int64_t) = nullptr;
    void* (*getBus)(void*) = nullptr;
    void* (*busPopFiltered)(void*, int) = nullptr;
    void (*miniObjectUnref)(void*) = nullptr;
    void (*objectUnref)(void*) = nullptr;
    void* (*capsFromString)(const char*) = nullptr;
    void* (*sampleGetBuffer)(void*) = nullptr;
    void* (*sampleGetCaps)(void*) = nullptr;
    void* (*capsGetStructure)(void*, unsigned) = nullptr;
    gboolean (*structureGetInt)(void*, const char*, int*) = nullptr;
    gboolean (*bufferMap)(void*, MapInfo*, int) = nullptr;
    void (*bufferUnmap)(void*, MapInfo*) = nullptr;
};

// The library, opened and started once per process; ok false when anything is missing.
const Library& library() {
    static const Library lib = [] {
        Library l;
        void* h = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!h) return l;
        bool all = ui_dl_find(h, "gst_init_check", l.initCheck) &&
                   ui_dl_find(h, "gst_element_factory_make", l.factoryMake) &&
                   ui_dl_find(h, "gst_element_set_state", l.setState) &&
                   ui_dl_find(h, "gst_element_query_position", l.queryPosition) &&
                   ui_dl_find(h, "gst_element_query_duration", l.queryDuration) &&
                   ui_dl_find(h, "gst_element_seek_simple", l.seekSimple) &&
                   ui_dl_find(h, "gst_element_get_bus", l.getBus) &&
                   ui_dl_find(h, "gst_bus_pop_filtered", l.busPopFiltered) &&
                   ui_dl_find(h, "gst_mini_object_unref", l.miniObjectUnref) &&
                   ui_dl_find(h, "gst_object_unref", l.objectUnref) &&
                   ui_dl_find(h, "gst_caps_from_string", l.capsFromString) &&
                   ui_dl_find(h, "gst_sample_get_buffer", l.sampleGetBuffer) &&
                   ui_dl_find(h, "gst_sample_get_caps", l.sampleGetCaps) &&
                   ui_dl_find(h, "gst_caps_get_structure", l.capsGetStructure) &&
                   ui_dl_find(h, "gst_structure_get_int", l.structureGetInt) &&
                   ui_dl_find(h, "gst_buffer_map", l.bufferMap) &&
                   ui_dl_find(h, "gst_buffer_unmap", l.bufferUnmap);
        if (!all || !l.initCheck(nullptr, nullptr, nullptr)) return l;
        l.ok = true;
        return l;
    }();
    return lib;
}

class GstEngine : public MediaEngine {
public:
    GstEngine(const Library& lib, void* playbin, void* sink) : lib_(lib), playbin_(playbin), sink_(sink) {}
    ~GstEngine() override { shutdown(); }

    void setVolume(double volume) override {
        if (playbin_) g_object_set(playbin_, "volume", volume, nullptr);
    }
    double duration() override {
        int64_t ns = -1;
        if (!playbin_ || !lib_.queryDuration(playbin_, kFormatTime, &ns) || ns < 0)
            return std::numeric_limits<double>::quiet_NaN();
        return static_cast<double>(ns) / 1e9;
    }
    void setCurrentTime(double seconds) override {
        if (!playbin_) return;
        lib_.seekSimple(playbin_, kFormatTime, kSeekFlush | kSeekAccurate,
                        static_cast<int64_t>(seconds * 1e9));
        ended_ = false;
    }
    double currentTime() override {
        int64_t ns = -1;
        if (!playbin_ || !lib_.queryPosition(playbin_, kFormatTime, &ns) || ns < 0) return 0;
        return static_cast<double>(ns) / 1e9;
    }
    bool isPaused() override { return !playing_; }
    bool isEnded() override {
        pollBus();
        return ended_;
    }
    void play() override {
        if (!playbin_) return;
        lib_.setState(playbin_, kStatePlaying);
        playing_ = true;
    }
    void pause() override {
        if (!playbin_) return;
        lib_.setState(playbin_, kStatePaused);
        playing_ = false;
    }
    void shutdown() override {
        if (!playbin_) return;
        lib_.setState(playbin_, kStateNull);
        if (sink_) lib_.objectUnref(sink_);
        lib_.objectUnref(playbin_);
        playbin_ = nullptr;
        sink_ = nullptr;
    }
    bool takeFrame(uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgba) override {
        if (!sink_) return false;
        void* sample = nullptr;
        g_signal_emit_by_name(sink_, "try-pull-sample", static_cast<guint64>(0), &sample);
        if (!sample) return false;
        bool ok = false;
        int w = 0, h = 0;
        void* caps = lib_.sampleGetCaps(sample);
        void* s = caps ? lib_.capsGetStructure(caps, 0) : nullptr;
        void* buffer = lib_.sampleGetBuffer(sample);
        MapInfo map{};
        if (s && buffer && lib_.structureGetInt(s, "width", &w) && lib_.structureGetInt(s, "height", &h) &&
            w > 0 && h > 0 && lib_.bufferMap(buffer, &map, kMapRead)) {
            size_t stride = static_cast<size_t>(w) * 4; // RGBA rows are already 4-byte aligned
            size_t need = stride * static_cast<size_t>(h);
            if (map.size >= need) {
                rgba.assign(map.data, map.data + need);
                for (size_t i = 3; i < need; i += 4)
                    rgba[i] = 255;
                width = static_cast<uint32_t>(w);
                height = static_cast<uint32_t>(h);
                natural_ = {static_cast<double>(w), static_cast<double>(h)};
                ok = true;
            }
            lib_.bufferUnmap(buffer, &map);
        }
        lib_.miniObjectUnref(sample);
        return ok;
    }
    std::optional<std::pair<double, double>> naturalSize() override { return natural_; }

private:
    void pollBus() {
        if (!playbin_) return;
        void* bus = lib_.getBus(playbin_);
        if (!bus) return;
        while (void* message = lib_.busPopFiltered(bus, kMessageEos)) {
            ended_ = true;
            playing_ = false;
            lib_.miniObjectUnref(message);
        }
        lib_.objectUnref(bus);
    }

    const Library& lib_;
    void* playbin_;
    void* sink_;
    bool playing_ = false;
    bool ended_ = false;
    std::optional<std::pair<double, double>> natural_;
};

} // namespace

std::unique_ptr<MediaEngine> ui_gst_engine_open(std::string_view path) {
    const Library& lib = library();
    if (!lib.ok) return nullptr;
    // The address is made by GLib, which escapes what a file address must not hold as it is.
    std::string file(path);
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    if (!uri) return nullptr;
    void* playbin = lib.factoryMake("playbin", nullptr);
    if (!playbin) {
        g_free(uri);
        return nullptr;
    }
    g_object_set(playbin, "uri", uri, nullptr);
    g_free(uri);
    void* sink = lib.factoryMake("appsink", nullptr);
    if (sink) {
        void* caps = lib.capsFromString("video/x-raw,format=RGBA");
        g_object_set(sink, "caps", caps, "max-buffers", 1u, "drop", TRUE, "sync", TRUE, nullptr);
        if (caps) lib.miniObjectUnref(caps);
        // The playbin takes the sink's floating reference; one more keeps it for the frame pulls.
        g_object_ref(sink);
        g_object_set(playbin, "video-sink", sink, nullptr);
    } else if (void* none = lib.factoryMake("fakesink", nullptr)) {
        // Without a sink of ours the pictures go nowhere rather than into a window of their own.
        g_object_set(playbin, "video-sink", none, nullptr);
    }
    if (lib.setState(playbin, kStatePaused) == kChangeFailure) {
        lib.setState(playbin, kStateNull);
        if (sink) lib.objectUnref(sink);
        lib.objectUnref(playbin);
        return nullptr;
    }
    return std::make_unique<GstEngine>(lib, playbin, sink);
}

} // namespace ui
