// The subsetter for faces with CFF outlines: a new CFF table holding only the glyphs a document uses,
// renumbered in the order the document uses them, wrapped in an OpenType font file.
//
// The CFF data is rebuilt from its parts: the name, string and global subroutine indexes travel
// unchanged, the top dictionary keeps every entry but the offsets it must point anew (charset, glyph
// programs, private dictionary), the private dictionary keeps its entries with the local subroutines
// placed right after it. Name-keyed fonts only: a CID-keyed one (several private dictionaries chosen
// per glyph) gives none, and its text is then named without its file.
//
// Every count, offset and length read from the file is checked against the bytes that are there.
#include "ui/pdf/pdf.hpp"

#include <algorithm>
#include <map>
#include <string>

namespace ui {

namespace {

struct Bytes {
    std::string_view b;
    bool has(uint64_t at, uint64_t n) const { return at <= b.size() && n <= b.size() - at; }
    uint32_t u(uint64_t at, unsigned size) const {
        uint32_t v = 0;
        for (unsigned i = 0; i < size; ++i)
            v = v << 8 | uint8_t(b[at + i]);
        return v;
    }
};

// One INDEX: its items and the byte just past it.
struct Index {
    std::vector<std::string_view> items;
    uint64_t end = 0;
};

std::optional<Index> readIndex(std::string_view cff, uint64_t at) {
    Bytes r{cff};
    if (!r.has(at, 2)) return std::nullopt;
    uint32_t count = r.u(at, 2);
    Index out;
    if (count == 0) {
        out.end = at + 2;
        return out;
    }
    if (!r.has(at + 2, 1)) return std::nullopt;
    unsigned offSize = uint8_t(cff[at + 2]);
    if (offSize < 1 || offSize > 4) return std::nullopt;
    uint64_t offsets = at + 3;
    if (!r.has(offsets, (uint64_t(count) + 1) * offSize)) return std::nullopt;
    uint64_t data = offsets + (uint64_t(count) + 1) * offSize - 1; // offsets count from 1
    uint32_t previous = r.u(offsets, offSize);
    if (previous != 1) return std::nullopt;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t next = r.u(offsets + (uint64_t(i) + 1) * offSize, offSize);
        if (next < previous || !r.has(data + previous, next - previous)) return std::nullopt;
        out.items.push_back(cff.substr(data + previous, next - previous));
        previous = next;
    }
    out.end = data + previous;
    return out;
}

std::string writeIndex(const std::vector<std::string_view>& items) {
    std::string out;
    out += static_cast<char>(items.size() >> 8);
    out += static_cast<char>(items.size() & 0xFF);
    if (items.empty()) return out;
    out += '\4';
    uint32_t offset = 1;
    auto put = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out += static_cast<char>((v >> s) & 0xFF);
    };
    put(offset);
    for (std::string_view item : items) {
        offset += static_cast<uint32_t>(item.size());
        put(offset);
    }
    for (std::string_view item : items)
        out += item;
    return out;
}

// One dictionary entry: its operator (12 x escaped as 1200 + x), its operand bytes and the
// operands read as numbers where they are integers.
struct DictEntry {
    int op = 0;
    std::string_view operands;
    std::vector<int64_t> integers;
};

std::optional<std::vector<DictEntry>> readDict(std::string_view d) {
    std::vector<DictEntry> out;
    size_t start = 0, i = 0;
    std::vector<int64_t> ints;
    while (i < d.size()) {
        uint8_t b0 = uint8_t(d[i]);
        if (b0 <= 21) {
            int op = b0;
            if (b0 == 12) {
                if (i + 1 >= d.size()) return std::nullopt;
                op = 1200 + uint8_t(d[i + 1]);
                ++i;
            }
            out.push_back({op, d.substr(start, i - start - (b0 == 12 ? 1 : 0)), ints});
            ints.clear();
            start = ++i;
        } else if (b0 == 28) {
            if (i + 3 > d.size()) return std::nullopt;
            ints.push_back(int16_t(uint16_t(uint8_t(d[i + 1]) << 8 | uint8_t(d[i + 2]))));
            i += 3;
        } else if (b0 == 29) {
            if (i + 5 > d.size()) return std::nullopt;
            ints.push_back(int32_t(Bytes{d}.u(i + 1, 4)));
            i += 5;
        } else if (b0 == 30) { // a real: nibbles up to the end marker
            ++i;
            while (i < d.size() && (uint8_t(d[i]) & 0x0F) != 0x0F && (uint8_t(d[i]) & 0xF0) != 0xF0)
                ++i;
            if (i >= d.size()) return std::nullopt;
            ++i;
            ints.push_back(0);
        } else if (b0 >= 32 && b0 <= 246) {
            ints.push_back(int64_t(b0) - 139);
            ++i;
        } else if (b0 >= 247 && b0 <= 254) {
            if (i + 2 > d.size()) return std::nullopt;
            int64_t b1 = uint8_t(d[i + 1]);
            ints.push_back(b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108);
            i += 2;
        } else {
            return std::nullopt; // reserved byte
        }
    }
    return out;
}

// A number as a five-byte operand, so that offsets can be filled in without moving anything.
void putInt(std::string& out, int32_t v) {
    out += '\x1d';
    for (int s = 24; s >= 0; s -= 8)
        out += static_cast<char>((uint32_t(v) >> s) & 0xFF);
}

void putOp(std::string& out, int op) {
    if (op >= 1200) {
        out += '\x0c';
        out += static_cast<char>(op - 1200);
    } else {
        out += static_cast<char>(op);
    }
}

constexpr int kCharset = 15, kEncoding = 16, kCharStrings = 17, kPrivate = 18, kSubrs = 19;
constexpr int kRos = 1230, kFdArray = 1236, kFdSelect = 1237, kCharstringType = 1206;

// The string ids of every glyph from a charset; none for a damaged one or an expert charset.
std::optional<std::vector<uint16_t>> charsetIds(std::string_view cff, int64_t at, size_t glyphs) {
    std::vector<uint16_t> sid(glyphs, 0);
    if (at == 0) { // the standard charset: glyph i is string i
        for (size_t i = 0; i < glyphs; ++i)
            sid[i] = static_cast<uint16_t>(i);
        return sid;
    }
    if (at < 3) return std::nullopt;
    Bytes r{cff};
    uint64_t p = static_cast<uint64_t>(at);
    if (!r.has(p, 1)) return std::nullopt;
    uint8_t format = uint8_t(cff[p++]);
    size_t g = 1;
    if (format == 0) {
        if (!r.has(p, 2 * uint64_t(glyphs - 1))) return std::nullopt;
        for (; g < glyphs; ++g, p += 2)
            sid[g] = static_cast<uint16_t>(r.u(p, 2));
        return sid;
    }
    if (format != 1 && format != 2) return std::nullopt;
    unsigned leftSize = format == 1 ? 1 : 2;
    while (g < glyphs) {
        if (!r.has(p, 2 + leftSize)) return std::nullopt;
        uint32_t first = r.u(p, 2), left = r.u(p + 2, leftSize);
        p += 2 + leftSize;
        for (uint32_t k = 0; k <= left && g < glyphs; ++k, ++g)
            sid[g] = static_cast<uint16_t>(first + k);
    }
    return sid;
}

std::optional<std::string> subsetCffTable(std::string_view cff, const std::vector<uint16_t>& glyphs) {
    Bytes r{cff};
    if (!r.has(0, 4) || uint8_t(cff[0]) != 1) return std::nullopt;
    uint8_t headerSize = uint8_t(cff[2]);
    std::optional<Index> names = readIndex(cff, headerSize);
    if (!names || names->items.empty()) return std::nullopt;
    std::optional<Index> tops = readIndex(cff, names->end);
    if (!tops || tops->items.empty()) return std::nullopt;
    std::optional<Index> strings = readIndex(cff, tops->end);
    if (!strings) return std::nullopt;
    std::optional<Index> globals = readIndex(cff, strings->end);
    if (!globals) return std::nullopt;

    std::optional<std::vector<DictEntry>> top = readDict(tops->items[0]);
    if (!top) return std::nullopt;
    int64_t charsetAt = 0, charStringsAt = -1, privateSize = 0, privateAt = -1;
    for (const DictEntry& e : *top) {
        if (e.op == kRos || e.op == kFdArray || e.op == kFdSelect) return std::nullopt;
        if (e.op == kCharstringType && (e.integers.size() != 1 || e.integers[0] != 2)) return std::nullopt;
        if (e.op == kCharset && e.integers.size() == 1) charsetAt = e.integers[0];
        if (e.op == kCharStrings && e.integers.size() == 1) charStringsAt = e.integers[0];
        if (e.op == kPrivate && e.integers.size() == 2) {
            privateSize = e.integers[0];
            privateAt = e.integers[1];
        }
    }
    if (charStringsAt < 0 || privateAt < 0 || privateSize < 0) return std::nullopt;
    std::optional<Index> programs = readIndex(cff, static_cast<uint64_t>(charStringsAt));
    if (!programs || programs->items.empty()) return std::nullopt;
    size_t glyphCount = programs->items.size();
    std::optional<std::vector<uint16_t>> sids = charsetIds(cff, charsetAt, glyphCount);
    if (!sids) return std::nullopt;
    if (!r.has(static_cast<uint64_t>(privateAt), static_cast<uint64_t>(privateSize))) return std::nullopt;
    std::string_view privateDict = cff.substr(static_cast<size_t>(privateAt), static_cast<size_t>(privateSize));
    std::optional<std::vector<DictEntry>> priv = readDict(privateDict);
    if (!priv) return std::nullopt;
    std::string_view localSubrs;
    for (const DictEntry& e : *priv)
        if (e.op == kSubrs && e.integers.size() == 1) {
            std::optional<Index> subrs = readIndex(cff, static_cast<uint64_t>(privateAt + e.integers[0]));
            if (!subrs || e.integers[0] < 0) return std::nullopt;
            uint64_t from = static_cast<uint64_t>(privateAt + e.integers[0]);
            localSubrs = cff.substr(from, subrs->end - from);
        }

    // The glyph programs in the new order and the charset naming them.
    std::vector<std::string_view> kept;
    std::string charset(1, '\0'); // format 0: one string id for every glyph after the first
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i] >= glyphCount) return std::nullopt;
        kept.push_back(programs->items[glyphs[i]]);
        if (i > 0) {
            charset += static_cast<char>((*sids)[glyphs[i]] >> 8);
            charset += static_cast<char>((*sids)[glyphs[i]] & 0xFF);
        }
    }
    if (kept.empty()) return std::nullopt;

    // The private dictionary with its subroutines right after it.
    std::string privateOut;
    for (const DictEntry& e : *priv) {
        if (e.op == kSubrs) continue;
        privateOut += e.operands;
        putOp(privateOut, e.op);
    }
    if (!localSubrs.empty()) {
        int32_t subrsAt = static_cast<int32_t>(privateOut.size() + 6);
        putInt(privateOut, subrsAt);
        putOp(privateOut, kSubrs);
    }

    auto topDict = [&](int32_t charsetOffset, int32_t programsOffset, int32_t privateOffset) {
        std::string out;
        for (const DictEntry& e : *top) {
            if (e.op == kCharset || e.op == kCharStrings || e.op == kPrivate || e.op == kEncoding) continue;
            out += e.operands;
            putOp(out, e.op);
        }
        putInt(out, charsetOffset);
        putOp(out, kCharset);
        putInt(out, programsOffset);
        putOp(out, kCharStrings);
        putInt(out, static_cast<int32_t>(privateOut.size()));
        putInt(out, privateOffset);
        putOp(out, kPrivate);
        return out;
    };
    std::string_view nameIndex = cff.substr(headerSize, names->end - headerSize);
    std::string_view stringIndex = cff.substr(tops->end, strings->end - tops->end);
    std::string_view globalIndex = cff.substr(strings->end, globals->end - strings->end);
    std::string programIndex = writeIndex(kept);
    // Five-byte operands: the top dictionary's size does not depend on the offsets it holds.
    size_t topSize = writeIndex({topDict(0, 0, 0)}).size();
    size_t charsetAtOut = 4 + nameIndex.size() + topSize + stringIndex.size() + globalIndex.size();
    size_t programsAtOut = charsetAtOut + charset.size();
    size_t privateAtOut = programsAtOut + programIndex.size();
    std::string topOut = topDict(static_cast<int32_t>(charsetAtOut), static_cast<int32_t>(programsAtOut),
                                 static_cast<int32_t>(privateAtOut));

    std::string out("\x01\x00\x04\x04", 4);
    out += nameIndex;
    out += writeIndex({topOut});
    out += stringIndex;
    out += globalIndex;
    out += charset;
    out += programIndex;
    out += privateOut;
    out += localSubrs;
    return out;
}

void put16(std::string& out, uint32_t v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

} // namespace

std::optional<std::string> pdf_subset_cff(std::string_view font, uint32_t faceIndex,
                                          const std::vector<uint16_t>& glyphs) {
    std::optional<std::vector<FontTable>> tables = pdf_font_tables(font, faceIndex);
    if (!tables) return std::nullopt;
    auto table = [&](const char(&tag)[5]) { return pdf_font_table(*tables, font, fontTag(tag)); };
    auto cff = table("CFF "), head = table("head"), hhea = table("hhea"), hmtx = table("hmtx"),
         maxp = table("maxp");
    if (!cff || !head || !hhea || !hmtx || !maxp) return std::nullopt;
    if (head->size() < 54 || hhea->size() < 36 || maxp->size() < 6) return std::nullopt;
    Bytes h{*hhea}, m{*hmtx};
    uint32_t glyphCount = Bytes{*maxp}.u(4, 2);
    uint32_t metricCount = h.u(34, 2);
    if (metricCount == 0 || metricCount > glyphCount) return std::nullopt;
    if (!m.has(0, 4 * uint64_t(metricCount) + 2 * uint64_t(glyphCount - metricCount))) return std::nullopt;
    if (glyphs.empty() || glyphs.size() > 0xFFFF) return std::nullopt;

    std::optional<std::string> cffOut = subsetCffTable(*cff, glyphs);
    if (!cffOut) return std::nullopt;
    std::string hmtxOut;
    for (uint16_t g : glyphs) {
        if (g >= glyphCount) return std::nullopt;
        put16(hmtxOut, m.u(4 * uint64_t(std::min<uint32_t>(g, metricCount - 1)), 2));
        put16(hmtxOut, g < metricCount ? m.u(4 * uint64_t(g) + 2, 2)
                                       : m.u(4 * uint64_t(metricCount) + 2 * uint64_t(g - metricCount), 2));
    }
    uint32_t count = static_cast<uint32_t>(glyphs.size());
    std::string headOut(*head), hheaOut(*hhea);
    for (int k = 0; k < 4; ++k)
        headOut[8 + k] = '\0'; // checksum adjustment, set once the whole file is known
    hheaOut[34] = static_cast<char>(count >> 8);
    hheaOut[35] = static_cast<char>(count & 0xFF);
    std::string maxpOut("\x00\x00\x50\x00", 4); // the short form that CFF fonts carry
    put16(maxpOut, count);
    std::string postOut("\x00\x03\x00\x00", 4); // no glyph names
    if (std::optional<std::string_view> post = table("post"); post && post->size() >= 32)
        postOut += post->substr(4, 28);
    else
        postOut.append(28, '\0');

    std::map<uint32_t, std::string> out;
    out[fontTag("CFF ")] = std::move(*cffOut);
    out[fontTag("head")] = std::move(headOut);
    out[fontTag("hhea")] = std::move(hheaOut);
    out[fontTag("hmtx")] = std::move(hmtxOut);
    out[fontTag("maxp")] = std::move(maxpOut);
    out[fontTag("post")] = std::move(postOut);
    for (uint32_t t : {fontTag("OS/2"), fontTag("name")})
        if (std::optional<std::string_view> data = pdf_font_table(*tables, font, t)) out[t] = std::string(*data);
    return pdf_font_file(fontTag("OTTO"), std::vector<std::pair<uint32_t, std::string>>(out.begin(), out.end()));
}

} // namespace ui
