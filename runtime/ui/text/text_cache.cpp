// The text layout cache: a hash map from the bytes of a request to its layout, with the frame each
// entry was last used in.
#include "ui/text/text_cache.hpp"

#include "ui/view/mod.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {

namespace {

std::atomic<uint64_t> gGeneration{0};

struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct KeyEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

// Writes values one after another into a buffer sized beforehand (no per-field capacity checks).
struct Writer {
    char* at;
    template <class T> void put(const T& value) {
        std::memcpy(at, &value, sizeof(T));
        at += sizeof(T);
    }
};

constexpr size_t kHeadBytes = 2 * 4 + 8 + 4 + 1 + 4 + 1 + 8 + 1 + 8 + 1 + 8 + 8;
constexpr size_t kColourRunBytes = 8 + 8 + 4;
constexpr size_t kStyleRunBytes = 8 + 8 + 1 + 4 + 4 + 8 + 4 + 1 + 1 + 4;

// Every input of the layout, field by field (never the padding between fields): two requests with
// the same key lay out the same.
void buildKey(std::string& key, const svc::TextLayoutRequest& r) {
    int64_t runs = r.runs && r.runCount > 0 ? r.runCount : 0;
    int64_t styles = r.styleRuns && r.styleRunCount > 0 ? r.styleRunCount : 0;
    size_t size = kHeadBytes + static_cast<size_t>(runs) * kColourRunBytes +
                  static_cast<size_t>(styles) * kStyleRunBytes + r.text.size();
    key.resize(size);
    Writer w{key.data()};
    w.put(r.style.family.a);
    w.put(r.style.family.b);
    w.put(r.style.size);
    w.put(r.style.weight);
    w.put(r.style.italic);
    w.put(r.colour);
    w.put(r.fixedLineHeight);
    w.put(r.lineHeight);
    w.put(r.wrap);
    w.put(r.wrapWidth);
    w.put(r.alignment);
    w.put(runs);
    w.put(styles);
    for (int64_t i = 0; i < runs; ++i) {
        const svc::ColourRun& c = r.runs[i];
        w.put(c.start);
        w.put(c.end);
        w.put(c.colour);
    }
    for (int64_t i = 0; i < styles; ++i) {
        const svc::StyleRun& s = r.styleRuns[i];
        w.put(s.start);
        w.put(s.end);
        w.put(s.hasFamily);
        w.put(s.family.a);
        w.put(s.family.b);
        w.put(s.size);
        w.put(s.weight);
        w.put(s.italic);
        w.put(s.hasColour);
        w.put(s.colour);
    }
    if (!r.text.empty()) std::memcpy(w.at, r.text.data(), r.text.size());
    if (w.at + r.text.size() != key.data() + key.size()) ui_fault("the text cache key has the wrong size");
}

// What an entry costs: its key, the layout object with its lines, and the engine's layout, which
// grows with the text.
size_t entryBytes(const std::string& key, const svc::TextLayout& layout) {
    size_t lines = static_cast<size_t>(std::max<int64_t>(layout.lineCount(), 0));
    return 2 * key.size() + sizeof(svc::TextLayoutObject) + lines * sizeof(svc::TextLine) +
           (layout.raw() && layout.raw()->backend ? 512 + 48 * lines : 0) + 64;
}

} // namespace

struct TextLayoutCache::Impl {
    struct Entry {
        svc::TextLayout layout;
        uint64_t lastFrame = 0;
        size_t bytes = 0;
    };
    TextCacheLimits limits;
    std::unordered_map<std::string, Entry, KeyHash, KeyEqual> map;
    std::string scratch;
    TextCacheStats stats;
    uint64_t generation = 0;
    uint64_t frame = 0;
    uint64_t lastSweep = 0;

    void erase(std::unordered_map<std::string, Entry, KeyHash, KeyEqual>::iterator it) {
        stats.bytes -= it->second.bytes;
        ++stats.evictions;
        map.erase(it);
    }

    // Drops what the last frames did not use.
    void sweep() {
        lastSweep = frame;
        for (auto it = map.begin(); it != map.end();) {
            auto next = std::next(it);
            if (frame - it->second.lastFrame > limits.keepFrames) erase(it);
            it = next;
        }
    }

    bool over(size_t entries, size_t bytes) const {
        return map.size() > entries || stats.bytes > bytes;
    }

    // Brings the cache back under its bound: first what the last frames did not use, then the least
    // recently used, down to three quarters of the bound so that the work is not redone on the next
    // insertion.
    void trim() {
        if (!over(limits.maxEntries, limits.maxBytes)) return;
        sweep();
        size_t entries = limits.maxEntries - limits.maxEntries / 4;
        size_t bytes = limits.maxBytes - limits.maxBytes / 4;
        if (!over(entries, bytes)) return;
        std::vector<std::pair<uint64_t, decltype(map)::iterator>> order;
        order.reserve(map.size());
        for (auto it = map.begin(); it != map.end(); ++it)
            order.emplace_back(it->second.lastFrame, it);
        std::sort(order.begin(), order.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [last, it] : order) {
            if (!over(entries, bytes)) break;
            erase(it);
        }
    }
};

TextLayoutCache::TextLayoutCache(const svc::TextService& inner, TextCacheLimits limits)
    : inner_(inner), service_{&TextLayoutCache::layoutThrough, this}, impl_(std::make_unique<Impl>()) {
    impl_->limits = limits;
    impl_->limits.maxEntries = std::max<size_t>(limits.maxEntries, 1);
    impl_->generation = gGeneration.load(std::memory_order_acquire);
}

TextLayoutCache::~TextLayoutCache() = default;

TextCacheStats TextLayoutCache::stats() const {
    TextCacheStats s = impl_->stats;
    s.entries = impl_->map.size();
    return s;
}

void TextLayoutCache::clear() {
    impl_->map.clear();
    impl_->stats.bytes = 0;
}

void TextLayoutCache::invalidateAll() {
    gGeneration.fetch_add(1, std::memory_order_acq_rel);
}

svc::TextLayout TextLayoutCache::layoutThrough(void* self, const svc::TextLayoutRequest& request) {
    auto* cache = static_cast<TextLayoutCache*>(self);
    Impl& m = *cache->impl_;
    uint64_t generation = gGeneration.load(std::memory_order_acquire);
    if (generation != m.generation) {
        m.generation = generation;
        cache->clear();
    }
    uint64_t frame = ui_frame_counter();
    if (frame != m.frame) {
        m.frame = frame;
        if (frame - m.lastSweep > m.limits.keepFrames) m.sweep();
    }

    buildKey(m.scratch, request);
    auto found = m.map.find(std::string_view(m.scratch));
    if (found != m.map.end()) {
        ++m.stats.hits;
        found->second.lastFrame = frame;
        return found->second.layout;
    }
    ++m.stats.misses;
    svc::TextLayout layout = svc::ui_text_layout(cache->inner_, request);
    if (!layout) return layout;
    size_t bytes = entryBytes(m.scratch, layout);
    // A layout bigger than the whole bound is not kept.
    if (bytes > m.limits.maxBytes) return layout;
    m.stats.bytes += bytes;
    m.map.emplace(m.scratch, Impl::Entry{layout, frame, bytes});
    m.trim();
    return layout;
}

} // namespace ui
