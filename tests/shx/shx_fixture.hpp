// Small SHX font files made in memory for the tests: a shapes font whose every letter is a vertical
// stroke of 8 units followed by a move of 8 (so text measures 0.8 of its height per character when
// `above` is 10), and helpers to write index and records by hand for damaged files.
#pragma once

#include "rt/bytes.hpp"
#include "shx/parse.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace shxtest {

struct Shape {
    int64_t number;
    std::string name;
    std::vector<uint8_t> code;
};

inline void put16(std::string& s, int64_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline std::string shapeRecord(const Shape& s) {
    std::string r = s.name;
    r.push_back('\0');
    for (uint8_t b : s.code) r.push_back(static_cast<char>(b));
    return r;
}

// A shapes file: header, index of (number, record length), the records back to back.
inline rt::Bytes shapesFile(const std::vector<Shape>& shapes, const std::string& header = "AutoCAD-86 shapes 1.0\r\n") {
    std::string s = header;
    s.push_back('\x1A');
    put16(s, 0);
    put16(s, 0);
    put16(s, static_cast<int64_t>(shapes.size()));
    for (const Shape& sh : shapes) {
        put16(s, sh.number);
        put16(s, static_cast<int64_t>(shapeRecord(sh).size()));
    }
    for (const Shape& sh : shapes) s += shapeRecord(sh);
    return rt::Bytes::of(s);
}

// Font information (above 10, below 2) and a glyph for every printable ASCII code: a stroke up 8
// and back with the pen up, then a move right by 8. The space only moves.
inline std::vector<Shape> monoShapes(int64_t above = 10, int64_t below = 2) {
    std::vector<Shape> shapes{{0, "mono", {static_cast<uint8_t>(above), static_cast<uint8_t>(below), 0}}};
    for (int64_t c = 32; c < 127; ++c) {
        if (c == 32)
            shapes.push_back({c, "space", {2, 0x80, 0}});
        else
            shapes.push_back({c, std::string(1, static_cast<char>(c)), {0x84, 2, 0x8C, 0x80, 0}});
    }
    return shapes;
}

inline zed::shx::ShxFont monoFont(const char* name = "mono") {
    return *zed::shx::parseShxFont(shapesFile(monoShapes()), rt::Str(name));
}

} // namespace shxtest
