// Well-known text of coordinate reference systems: the text tree, the readers of WKT 1 and WKT 2
// (geographic, projected, and a BOUNDCRS around either) and the WKT 1 writer of .prj files.
//
//     auto crs = geodesy::readWkt(prjText);               // a Crs, or a message for the user
//     rt::Str prj = geodesy::writeWkt(*geodesy::crsByCode(32651));
#pragma once

#include "geodesy/types.hpp"
#include "rt/error.hpp"

#include <optional>
#include <string>
#include <vector>

namespace geodesy {

// One element of a WKT text: its keyword (upper-cased) and its contents by kind. The tree lives only
// while a text is read, so its children are a plain vector.
struct WktNode {
    rt::Str keyword;
    rt::List<rt::Str> strings;
    rt::List<double> numbers;
    rt::List<rt::Str> words;
    std::vector<WktNode> children;
};

// The reading state: the text's characters, the next position, the first fault met.
struct WktReader {
    std::u32string chars;
    int64_t pos = 0;
    rt::Str error;
};

// Elements nest at most this deep; a deeper text is refused instead of exhausting the stack.
inline constexpr int kWktMaxDepth = 64;

WktReader newWktReader(const rt::Str& text);
WktNode parseWktNode(WktReader& reader);
void skipWktSpace(WktReader& reader);

const WktNode* wktChild(const WktNode& node, std::initializer_list<std::string_view> keywords);
std::vector<const WktNode*> wktChildren(const WktNode& node,
                                        std::initializer_list<std::string_view> keywords);
// Lower-cased, keeping only a-z and 0-9.
rt::Str normalizeName(const rt::Str& text);
bool isDigit(const rt::Str& ch);
bool isWordChar(const rt::Str& ch);

int64_t wktAuthorityCode(const WktNode& node);
rt::Str wktProj4Extension(const WktNode& node);
double wktChildNumber(const WktNode& node, std::initializer_list<std::string_view> keywords, double fallback);

// A whole WKT text.
rt::Result<Crs> readWkt(const rt::Str& text);
// The datum, ellipsoid, prime meridian and angular unit of a geographic element.
rt::Result<Crs> readWktGeographic(const WktNode& node);
// The projection of a projected element over its base geographic system.
rt::Result<Crs> readWktProjection(const WktNode& node, const Crs& base);

// WKT 1 on one line, as .prj files carry it. Everything the reader needs to give back the same
// projection is written.
rt::Str writeWkt(const Crs& crs);

} // namespace geodesy
