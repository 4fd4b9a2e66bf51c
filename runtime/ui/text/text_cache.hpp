// A cache of text layouts in front of a text service, kept across frames.
//
// Laying out a text with a real font engine costs tens of microseconds, and a window lays out
// thousands of texts on every frame although few of them change. The cache remembers each layout
// under everything the service was asked (the text, the font's family, size, weight and slant, the
// colours, the styled runs, the line height, wrapping, the wrap width and the alignment), so an
// unchanged window lays out no text again. It is bounded by entries and by bytes; what was not used
// in the last few frames goes first (frames are counted by the view builder).
//
//     ui::TextLayoutCache cache(ui::ui_pango_text_service());
//     window.text = &cache.service();           // every layout of the window goes through it
//     ...
//     cache.stats().misses;                     // layouts the inner service made
//
// A cache belongs to one thread, like the service it wraps. Layouts are shared handles and never
// change once made, so a hit hands out the same layout again.
#pragma once

#include "ui/host/services.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ui {

struct TextCacheLimits {
    size_t maxEntries = 32768;
    size_t maxBytes = size_t{64} << 20; // estimated: key, line table and the engine's layout
    uint64_t keepFrames = 3;            // entries unused for this many frames are dropped
};

struct TextCacheStats {
    uint64_t hits = 0;
    uint64_t misses = 0;
    uint64_t evictions = 0;
    size_t entries = 0;
    size_t bytes = 0;
};

class TextLayoutCache {
public:
    explicit TextLayoutCache(const svc::TextService& inner, TextCacheLimits limits = {});
    TextLayoutCache(const TextLayoutCache&) = delete;
    TextLayoutCache& operator=(const TextLayoutCache&) = delete;
    ~TextLayoutCache();

    // The caching service; it points at this cache, which must outlive every use of it.
    const svc::TextService& service() const { return service_; }
    const svc::TextService& inner() const { return inner_; }
    TextCacheStats stats() const;
    void clear();

    // Every cache drops what it holds at its next use (the fonts changed under it).
    static void invalidateAll();

private:
    struct Impl;
    static svc::TextLayout layoutThrough(void* self, const svc::TextLayoutRequest& request);

    svc::TextService inner_;
    svc::TextService service_;
    std::unique_ptr<Impl> impl_;
};

} // namespace ui
