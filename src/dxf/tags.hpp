// The groups of a DXF file, ASCII or binary, as one flat sequence of (code, value text) pairs, and
// the small parsers and finders every reading step uses to pull numbers, texts and handles out of
// an index range of it. Nothing here knows about sections or entities.
//
//     auto read = dxf::readTags(bytes);           // failure: "this binary DXF file is cut short", ...
//     const dxf::DxfTags& t = read.value().tags;
//     double x = dxf::findReal(t, start, dxf::recordEnd(t, start), 10, 0.0);
#pragma once

#include "core/basic_types.hpp"
#include "rt/rt.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zed::dxf {

// The groups of one file in file order. Values are kept as text: a value that needs no decoding is
// a view into the file's own bytes (`source`, which must outlive the tags); the others (numbers of
// binary files, text decoded from windows-1252) live in `extra`. A group costs 12 bytes.
struct DxfTags {
    std::string_view source;
    std::string extra;
    std::vector<int32_t> codes;
    // offset << 25 | length << 1 | (1 when in `extra`)
    std::vector<uint64_t> spans;

    static constexpr uint64_t kMaxValueBytes = (uint64_t(1) << 24) - 1;
    static constexpr uint64_t kMaxOffset = (uint64_t(1) << 39) - 1;

    int64_t size() const { return static_cast<int64_t>(codes.size()); }
    int32_t code(int64_t i) const { return codes[static_cast<size_t>(i)]; }
    std::string_view value(int64_t i) const {
        uint64_t s = spans[static_cast<size_t>(i)];
        std::string_view from = (s & 1) ? std::string_view(extra) : source;
        return from.substr(s >> 25, (s >> 1) & kMaxValueBytes);
    }
};

// Appends one group, its value copied into `extra`; codes outside the 32-bit range are kept as a
// code no reader asks for.
void pushTag(DxfTags& tags, int64_t code, std::string_view text);
// Appends one group whose value is bytes [offset, offset + length) of `source`.
void pushSourceTag(DxfTags& tags, int64_t code, uint64_t offset, uint64_t length);

struct TagsRead {
    DxfTags tags;
    rt::List<rt::Str> notes;
};

// The groups of a file one at a time, so that a reader need not hold them all at once. Each call
// appends the next group to `tags`; after the EOF group, at the end of the bytes, at a damaged
// line (noted) or on a failure (error() says it) it appends nothing and gives false.
class TagStream {
public:
    explicit TagStream(std::string_view bytes);
    bool next(DxfTags& tags);
    const std::optional<std::string>& error() const { return error_; }
    // The notes of what was read so far: a code page read as windows-1252, a damaged line.
    rt::List<rt::Str> notes() const;
    int64_t groups() const { return groups_; }

private:
    bool nextAscii(DxfTags& tags);
    bool nextBinary(DxfTags& tags);
    void fail(std::string message);
    void seen(int32_t code, std::string_view value);

    std::string_view bytes_;
    size_t pos_ = 0;
    bool binary_ = false;
    bool wide_ = false;
    bool done_ = false;
    int64_t line_ = 0;
    int64_t groups_ = 0;
    int64_t damagedAt_ = 0;
    bool windows1252_ = false;
    bool afterCodePageName_ = false;
    std::string codePage_;
    std::string scratch_;
    std::optional<std::string> error_;
};

// The 18 bytes a binary DXF file opens with (before "\r\n\x1a\0").
std::string_view binaryDxfSentinel();
bool isBinaryDxf(std::string_view bytes);
bool isDxf(std::string_view bytes);
rt::Result<TagsRead> readTags(std::string_view bytes);

// Text helpers.
void appendUtf8(std::string& out, uint32_t codePoint);
std::string decodeWindows1252(std::string_view bytes);
rt::Str charFromCode(int64_t codePoint);
bool validUtf8(std::string_view bytes);
rt::Str decodeEscapes(std::string_view text);
std::string_view trim(std::string_view text);

// Value parsers: never fail, give 0 (or the default) for text that is not a number.
int64_t parseInt(std::string_view text);
core::Handle parseHandle(std::string_view text);
int hexDigit(char c);
std::optional<double> parseReal(std::string_view text);

// Finders over [start, end): the first group with the code, or the default.
double findReal(const DxfTags& tags, int64_t start, int64_t end, int code, double fallback);
rt::Str findText(const DxfTags& tags, int64_t start, int64_t end, int code, const rt::Str& fallback);
int64_t findInt(const DxfTags& tags, int64_t start, int64_t end, int code, int64_t fallback);
core::Handle findHandle(const DxfTags& tags, int64_t start, int64_t end, int code);
int64_t recordEnd(const DxfTags& tags, int64_t index);
int64_t xdataStart(const DxfTags& tags, int64_t start, int64_t end);

// The version number of "ACnnnn" (nnnn - 1000), else 0.
int64_t versionNumber(std::string_view text);

} // namespace zed::dxf
