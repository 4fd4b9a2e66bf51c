// Font files for PDF documents: the cache of font file faces, the table directory and name readers,
// and the TrueType subsetter that embeds only the glyphs a document uses.
//
// Every read is checked against the bytes that are there: a count, offset or length from the file
// that points outside it makes the reader give none.
#include "rt/files.hpp"
#include "ui/pdf/pdf.hpp"

#include <algorithm>
#include <map>
#include <string>

namespace ui {

namespace {

// Big-endian reads that fail instead of reading past the end.
struct Reader {
    std::string_view bytes;

    bool has(uint64_t at, uint64_t count) const { return at <= bytes.size() && count <= bytes.size() - at; }
    std::optional<uint16_t> u16(uint64_t at) const {
        if (!has(at, 2)) return std::nullopt;
        return static_cast<uint16_t>(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]));
    }
    std::optional<uint32_t> u32(uint64_t at) const {
        if (!has(at, 4)) return std::nullopt;
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    }
};

void put16(std::string& out, uint32_t v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

void put32(std::string& out, uint32_t v) {
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

void set16(std::string& s, size_t at, uint32_t v) {
    s[at] = static_cast<char>((v >> 8) & 0xFF);
    s[at + 1] = static_cast<char>(v & 0xFF);
}

void set32(std::string& s, size_t at, uint32_t v) {
    set16(s, at, v >> 16);
    set16(s, at + 2, v & 0xFFFF);
}

uint32_t checksum(std::string_view data) {
    uint32_t sum = 0;
    for (size_t i = 0; i < data.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < data.size() ? uint8_t(data[i + k]) : 0u);
        sum += word;
    }
    return sum;
}

// Composite glyph flags.
constexpr uint16_t kArgsAreWords = 0x0001, kHaveScale = 0x0008, kMoreComponents = 0x0020,
                   kHaveXYScale = 0x0040, kHaveTwoByTwo = 0x0080;

// The byte positions of the component glyph ids of a composite glyph; none when the glyph is damaged.
std::optional<std::vector<size_t>> componentIds(std::string_view glyph) {
    std::vector<size_t> ids;
    Reader r{glyph};
    std::optional<uint16_t> contours = r.u16(0);
    if (!contours) {
        if (glyph.empty()) return ids; // a glyph without an outline
        return std::nullopt;
    }
    if (!(*contours & 0x8000)) return ids; // a simple glyph
    uint64_t at = 10;
    for (;;) {
        std::optional<uint16_t> flags = r.u16(at);
        if (!flags || !r.has(at + 2, 2)) return std::nullopt;
        ids.push_back(at + 2);
        at += 4 + ((*flags & kArgsAreWords) ? 4 : 2);
        if (*flags & kHaveScale)
            at += 2;
        else if (*flags & kHaveXYScale)
            at += 4;
        else if (*flags & kHaveTwoByTwo)
            at += 8;
        if (!(*flags & kMoreComponents)) break;
        if (!r.has(at, 0)) return std::nullopt;
    }
    if (!r.has(at, 0)) return std::nullopt;
    return ids;
}

} // namespace

// ---- table directory ----

std::optional<std::vector<FontTable>> pdf_font_tables(std::string_view font, uint32_t faceIndex) {
    Reader r{font};
    uint64_t directory = 0;
    if (font.substr(0, 4) == "ttcf") {
        uint64_t slot = 12 + 4 * uint64_t(faceIndex);
        if (!r.has(0, slot + 4)) return std::nullopt;
        directory = *r.u32(slot);
    }
    std::optional<uint16_t> count = r.u16(directory + 4);
    if (!count || !r.has(directory + 12, uint64_t(*count) * 16)) return std::nullopt;
    std::vector<FontTable> tables;
    for (uint64_t i = 0; i < *count; ++i) {
        uint64_t at = directory + 12 + 16 * i;
        tables.push_back(FontTable{*r.u32(at), *r.u32(at + 8), *r.u32(at + 12)});
    }
    return tables;
}

std::optional<std::string_view> pdf_font_table(const std::vector<FontTable>& tables, std::string_view font,
                                               uint32_t tag) {
    for (const FontTable& t : tables) {
        if (t.tag != tag) continue;
        if (!Reader{font}.has(t.offset, t.length)) return std::nullopt;
        return font.substr(t.offset, t.length);
    }
    return std::nullopt;
}

// ---- names ----

std::optional<std::string> pdf_postscript_name(std::string_view table) {
    Reader r{table};
    if (table.size() < 6) return std::nullopt;
    uint16_t count = *r.u16(2), storage = *r.u16(4);
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t at = 6 + 12 * i;
        if (!r.has(at, 12)) break;
        uint16_t platform = *r.u16(at), nameId = *r.u16(at + 6), length = *r.u16(at + 8),
                 offset = *r.u16(at + 10);
        if (nameId != 6) continue;
        uint64_t start = uint64_t(storage) + offset;
        if (!r.has(start, length)) return std::nullopt;
        std::string_view raw = table.substr(start, length);
        std::string kept;
        auto keep = [&](uint32_t c) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
                kept += static_cast<char>(c);
        };
        if (platform == 0 || platform == 3) {
            for (size_t k = 0; k + 1 < raw.size(); k += 2) {
                uint32_t u = uint32_t(uint8_t(raw[k])) << 8 | uint8_t(raw[k + 1]);
                if (u >= 0xD800 && u <= 0xDBFF) {
                    if (k + 3 >= raw.size()) return std::nullopt;
                    uint32_t low = uint32_t(uint8_t(raw[k + 2])) << 8 | uint8_t(raw[k + 3]);
                    if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
                    k += 2; // outside ASCII: nothing of it is kept
                    continue;
                }
                if (u >= 0xDC00 && u <= 0xDFFF) return std::nullopt;
                keep(u);
            }
        } else {
            for (char c : raw)
                keep(uint8_t(c));
        }
        if (!kept.empty()) return kept;
    }
    return std::nullopt;
}

// ---- subsets ----

std::optional<std::string> pdf_subset_truetype(std::string_view font, uint32_t faceIndex,
                                               const std::vector<uint16_t>& glyphs) {
    std::optional<std::vector<FontTable>> tables = pdf_font_tables(font, faceIndex);
    if (!tables) return std::nullopt;
    auto table = [&](const char(&tag)[5]) { return pdf_font_table(*tables, font, fontTag(tag)); };
    auto head = table("head"), hhea = table("hhea"), maxp = table("maxp"), hmtx = table("hmtx"),
         loca = table("loca"), glyf = table("glyf");
    if (!head || !hhea || !maxp || !hmtx || !loca || !glyf) return std::nullopt;
    if (head->size() < 54 || hhea->size() < 36 || maxp->size() < 6) return std::nullopt;

    bool longOffsets = *Reader{*head}.u16(50) != 0;
    uint32_t glyphCount = *Reader{*maxp}.u16(4);
    uint32_t metricCount = *Reader{*hhea}.u16(34);
    if (metricCount == 0 || metricCount > glyphCount) return std::nullopt;
    if (!Reader{*hmtx}.has(0, 4 * uint64_t(metricCount) + 2 * uint64_t(glyphCount - metricCount)))
        return std::nullopt;
    if (!Reader{*loca}.has(0, (uint64_t(glyphCount) + 1) * (longOffsets ? 4 : 2))) return std::nullopt;

    auto outline = [&](uint32_t gid) -> std::optional<std::string_view> {
        Reader l{*loca};
        uint64_t start = longOffsets ? *l.u32(4 * uint64_t(gid)) : 2 * uint64_t(*l.u16(2 * uint64_t(gid)));
        uint64_t end =
            longOffsets ? *l.u32(4 * uint64_t(gid) + 4) : 2 * uint64_t(*l.u16(2 * uint64_t(gid) + 2));
        if (end < start || !Reader{*glyf}.has(start, end - start)) return std::nullopt;
        return glyf->substr(start, end - start);
    };

    // The new glyph order: the glyphs asked for, then the components they are made of.
    std::vector<uint16_t> order;
    std::map<uint16_t, uint16_t> newId;
    for (uint16_t g : glyphs) {
        if (g >= glyphCount) return std::nullopt;
        newId.try_emplace(g, static_cast<uint16_t>(order.size()));
        order.push_back(g);
    }
    std::string glyfOut, locaOut, hmtxOut;
    for (size_t i = 0; i < order.size(); ++i) {
        std::optional<std::string_view> data = outline(order[i]);
        if (!data) return std::nullopt;
        std::optional<std::vector<size_t>> ids = componentIds(*data);
        if (!ids) return std::nullopt;
        std::string copy(*data);
        for (size_t at : *ids) {
            uint16_t component = *Reader{copy}.u16(at);
            if (component >= glyphCount) return std::nullopt;
            auto [it, added] = newId.try_emplace(component, static_cast<uint16_t>(order.size()));
            if (added) {
                if (order.size() >= 0xFFFF) return std::nullopt;
                order.push_back(component);
            }
            set16(copy, at, it->second);
        }
        put32(locaOut, static_cast<uint32_t>(glyfOut.size()));
        glyfOut += copy;
        while (glyfOut.size() % 4)
            glyfOut += '\0';
        Reader m{*hmtx};
        uint32_t g = order[i];
        uint16_t advance = *m.u16(4 * uint64_t(std::min(g, metricCount - 1)));
        uint16_t lsb = g < metricCount ? *m.u16(4 * uint64_t(g) + 2)
                                       : *m.u16(4 * uint64_t(metricCount) + 2 * uint64_t(g - metricCount));
        put16(hmtxOut, advance);
        put16(hmtxOut, lsb);
    }
    put32(locaOut, static_cast<uint32_t>(glyfOut.size()));

    uint32_t count = static_cast<uint32_t>(order.size());
    std::string headOut(*head), hheaOut(*hhea), maxpOut(*maxp);
    set32(headOut, 8, 0); // checksum adjustment, set once the whole file is known
    set16(headOut, 50, 1);
    set16(hheaOut, 34, count);
    set16(maxpOut, 4, count);
    std::string postOut;
    put32(postOut, 0x00030000); // no glyph names
    if (std::optional<std::string_view> post = table("post"); post && post->size() >= 32)
        postOut += post->substr(4, 28);
    else
        postOut.append(28, '\0');

    std::map<uint32_t, std::string> out; // by tag: the directory is sorted
    out[fontTag("head")] = std::move(headOut);
    out[fontTag("hhea")] = std::move(hheaOut);
    out[fontTag("maxp")] = std::move(maxpOut);
    out[fontTag("hmtx")] = std::move(hmtxOut);
    out[fontTag("loca")] = std::move(locaOut);
    out[fontTag("glyf")] = std::move(glyfOut);
    out[fontTag("post")] = std::move(postOut);
    // Hinting programs and the face's names and metrics travel unchanged.
    for (uint32_t t : {fontTag("cvt "), fontTag("fpgm"), fontTag("prep"), fontTag("OS/2"), fontTag("name")}) {
        if (std::optional<std::string_view> data = pdf_font_table(*tables, font, t))
            out[t] = std::string(*data);
    }

    return pdf_font_file(0x00010000, std::vector<std::pair<uint32_t, std::string>>(out.begin(), out.end()));
}

std::string pdf_font_file(uint32_t sfntVersion, const std::vector<std::pair<uint32_t, std::string>>& out) {
    std::string file;
    uint16_t n = static_cast<uint16_t>(out.size());
    uint16_t power = 1, log2 = 0;
    while (power * 2 <= n) {
        power = static_cast<uint16_t>(power * 2);
        ++log2;
    }
    put32(file, sfntVersion);
    put16(file, n);
    put16(file, power * 16u);
    put16(file, log2);
    put16(file, n * 16u - power * 16u);
    size_t at = 12 + 16 * size_t(n);
    size_t headAt = 0;
    for (const auto& [tag, data] : out) {
        put32(file, tag);
        put32(file, checksum(data));
        put32(file, static_cast<uint32_t>(at));
        put32(file, static_cast<uint32_t>(data.size()));
        if (tag == fontTag("head")) headAt = at;
        at += (data.size() + 3) / 4 * 4;
    }
    for (const auto& [tag, data] : out) {
        file += data;
        while (file.size() % 4)
            file += '\0';
    }
    if (headAt != 0) set32(file, headAt + 8, 0xB1B0AFBAu - checksum(file));
    return file;
}

// ---- the cache ----

std::optional<Ref<FontFileEntry>> ui_font_file_entry(FontFileCache& cache, std::string_view path,
                                                     uint32_t faceIndex) {
    std::string prefix = std::string(path) + "#";
    rt::Str key(prefix + std::to_string(faceIndex));
    if (std::optional<Ref<FontFileEntry>> found = cache.entries.get(key)) return found;
    std::optional<rt::Bytes> data;
    for (const auto& [otherKey, entry] : cache.entries)
        if (otherKey.view().substr(0, prefix.size()) == prefix) {
            data = entry->data;
            break;
        }
    if (!data) {
        rt::Result<rt::Bytes> read = rt::fileReadAll(rt::Str(path));
        if (!read) return std::nullopt;
        ++cache.filesRead;
        data = *read;
    }
    Ref<FontFileEntry> entry = Ref<FontFileEntry>::make(FontFileEntry{key, *data, faceIndex});
    cache.entries.set(key, entry);
    return entry;
}

} // namespace ui
