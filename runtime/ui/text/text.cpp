// Text layout, the engine-independent half: font keys, the family name table, the fallback layout,
// single-style layouts and glyph positions.
#include "ui/text/text.hpp"
#include "ui/view/context.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace ui {

using namespace rt::literals;

namespace {

bool asciiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The thread's family name table: a name's index never changes while the thread lives.
rt::List<rt::Str>& familyTable() {
    return ui_context_part<rt::List<rt::Str>>(ContextPart::FontFamilies);
}

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

} // namespace

bool operator==(const FontKey& a, const FontKey& b) {
    if (a.family.kind != b.family.kind) return false;
    if (a.family.kind == 2 && a.family.index != b.family.index) return false;
    return std::bit_cast<uint64_t>(a.size) == std::bit_cast<uint64_t>(b.size) &&
           std::bit_cast<uint32_t>(a.weight) == std::bit_cast<uint32_t>(b.weight) && a.italic == b.italic;
}

uint64_t hashValue(const FontKey& k) {
    uint64_t h = static_cast<uint64_t>(static_cast<uint32_t>(k.family.kind));
    if (k.family.kind == 2) h = mix(h, static_cast<uint32_t>(k.family.index));
    h = mix(h, std::bit_cast<uint64_t>(k.size));
    h = mix(h, std::bit_cast<uint32_t>(k.weight));
    return mix(h, k.italic ? 1 : 0);
}

float ui_font_weight_of_index(int64_t index) {
    return kFontWeights[std::clamp<int64_t>(index, 0, 8)];
}

// ---- families ----

FontFamilyRef ui_font_family(std::string_view name) {
    rt::Str trimmed = rt::Str(name).trimmed();
    std::string_view t = trimmed.view();
    if (t.empty() || asciiEqualNoCase(t, "system")) return {0, 0};
    if (asciiEqualNoCase(t, "monospaced")) return {1, 0};
    rt::List<rt::Str>& table = familyTable();
    for (int64_t i = 0; i < table.size(); ++i)
        if (table[i] == trimmed) return {2, static_cast<int32_t>(i)};
    table.push(trimmed);
    return {2, static_cast<int32_t>(table.size() - 1)};
}

rt::Str ui_system_family() {
    return "DejaVu Sans"_s;
}

rt::Str ui_monospaced_family() {
    return "DejaVu Sans Mono"_s;
}

rt::Str ui_font_family_name(FontFamilyRef family) {
    if (family.kind == 1) return ui_monospaced_family();
    if (family.kind == 2) {
        const rt::List<rt::Str>& table = familyTable();
        if (family.index >= 0 && family.index < table.size()) {
            const rt::Str& name = table[family.index];
            if (ui_has_system_family(name.view())) return name;
        }
    }
    return ui_system_family();
}

// ---- layouts ----

std::vector<uint64_t> ui_text_utf16_index(std::string_view text) {
    std::vector<uint64_t> table;
    table.reserve(text.size() + 1);
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + len > text.size()) len = 1;
        table.push_back(i);
        if (len == 4) table.push_back(i);
        i += len;
    }
    table.push_back(text.size());
    return table;
}

TextLayout ui_text_layout_fallback(std::string_view text, double size, uint32_t defaultColor) {
    TextLayout t;
    TextLine line;
    line.stops.push(CaretStop{0, 0});
    line.start = 0;
    line.end = text.size();
    line.top = 0;
    line.bottom = size * 1.2;
    line.right = 0;
    t.lines.push(std::move(line));
    t.text = rt::Str::fromUtf8Lossy(text);
    t.defaultColor = defaultColor;
    t.width = 0;
    t.widthWithTrailing = 0;
    t.height = size * 1.2;
    t.length = text.size();
    return t;
}

TextFormatCache& ui_canvas_text_format_cache() {
    return ui_context_part<TextFormatCache>(ContextPart::TextFormats);
}

std::optional<TextLayout> ui_text_layout_simple(const rt::Str& text, double size, int32_t weightIndex,
                                                bool italic, const std::optional<rt::Str>& family,
                                                bool kerning, double letterSpacing) {
    if (text.empty() || !(std::isfinite(size) && size > 0)) return std::nullopt;
    FontKey key{ui_font_family(family ? family->view() : std::string_view()), size,
                ui_font_weight_of_index(weightIndex), italic};
    TextFormatCache& cache = ui_canvas_text_format_cache();
    cache.noKerning = !kerning;
    cache.letterSpacing = ui_canvas_limit_spacing(letterSpacing);
    TextLayout layout = ui_text_layout(cache, text.view(), key, 0xFF000000u, {}, 0, 0, false, 0, 0);
    cache.noKerning = false;
    cache.letterSpacing = 0;
    return layout;
}

rt::List<double> ui_text_glyph_positions(const rt::Str& text, double size, int32_t weightIndex, bool italic,
                                         const std::optional<rt::Str>& family, bool kerning,
                                         double letterSpacing) {
    rt::List<double> out;
    std::optional<TextLayout> layout =
        ui_text_layout_simple(text, size, weightIndex, italic, family, kerning, letterSpacing);
    if (!layout) return out;
    std::string_view bytes = layout->text.view();
    uint64_t byteLength = bytes.size();

    // Character index of every byte offset; the entry at the byte length is the character count.
    std::vector<uint64_t> charIndex(byteLength + 1, 0);
    uint64_t chars = 0;
    for (uint64_t i = 0; i < byteLength; ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80 && i > 0) ++chars;
        charIndex[i] = chars;
    }
    charIndex[byteLength] = byteLength == 0 ? 0 : chars + 1;
    std::vector<uint64_t> index16 = ui_text_utf16_index(bytes);

    struct Glyph {
        double x, y, advance;
        uint64_t offset;
    };
    std::vector<Glyph> glyphs;
    for (const GlyphRun& run : ui_text_glyph_runs(*layout)) {
        double pen = run.originX;
        std::optional<uint64_t> lastOffset;
        for (int64_t g = 0; g < run.glyphs.size(); ++g) {
            double advance = run.advances[g];
            const GlyphOffset& off = run.offsets[g];
            double x;
            if (run.rightToLeft) {
                pen -= advance;
                x = pen - off.advanceOffset;
            } else {
                x = pen + off.advanceOffset;
                pen += advance;
            }
            double y = run.originY - off.ascenderOffset;
            uint64_t offset = byteLength;
            if (const std::optional<uint32_t>& pos = run.textPositions[g]) {
                offset = *pos < index16.size() ? index16[*pos] : byteLength;
                lastOffset = offset;
            } else if (lastOffset) {
                offset = *lastOffset;
            }
            glyphs.push_back({x, y, advance, offset});
        }
    }

    std::vector<uint64_t> sorted;
    for (const Glyph& g : glyphs)
        sorted.push_back(g.offset);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    std::vector<bool> seen(sorted.size(), false);
    for (const Glyph& g : glyphs) {
        size_t k =
            static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), g.offset) - sorted.begin());
        uint64_t start = g.offset, end = g.offset;
        if (!seen[k]) {
            seen[k] = true;
            end = k + 1 < sorted.size() ? sorted[k + 1] : byteLength;
            while (end > start && end <= byteLength && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r'))
                --end;
        }
        start = std::min(start, byteLength);
        end = std::min(end, byteLength);
        out.push(g.x);
        out.push(g.y);
        out.push(g.advance);
        out.push(static_cast<double>(charIndex[start]));
        out.push(static_cast<double>(charIndex[end]));
    }
    return out;
}

namespace {

// The caret x of an offset in a line: the last stop at or before it (the first stop when all come
// after it), or the line's right edge at or past the line's end and past its last stop.
double caretX(const TextLine& line, uint64_t offset) {
    if (line.stops.empty()) return 0;
    const CaretStop* at = nullptr;
    for (const CaretStop& s : line.stops)
        if (s.offset <= offset) at = &s;
    const CaretStop& last = line.stops[line.stops.size() - 1];
    if (offset >= line.end && offset > last.offset) return line.right;
    return at ? at->x : line.stops[0].x;
}

} // namespace

std::vector<TextRangeRect> ui_text_range_rects(const TextLayout& layout, uint64_t start, uint64_t end) {
    std::vector<TextRangeRect> out;
    if (start >= end) return out;
    int64_t count = layout.lines.size();
    for (int64_t i = 0; i < count; ++i) {
        const TextLine& line = layout.lines[i];
        bool last = i + 1 == count;
        if (line.start >= end || !(line.end > start || last)) continue;
        double x0 = caretX(line, std::max(start, line.start));
        bool endsHere = last || end < layout.lines[i + 1].start;
        double x1 = endsHere ? caretX(line, end) : std::max(x0 + 4, line.right);
        if (x0 < x1) out.push_back(TextRangeRect{x0, line.top, x1, line.bottom});
    }
    return out;
}

} // namespace ui
