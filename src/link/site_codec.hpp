// The civil part of a drawing as a value tree: every civil record as an object of named keys, with
// the shared element codecs the record codecs use. The project file stores this tree as MessagePack.
//
// Writers add every key of a record, in the record's fixed order; readers take a key's default when
// it is absent, ignore keys they do not know, and refuse the whole tree for one value of the wrong
// kind, so that nothing is read in part.
//
//     rt::JsonValue tree = link::encodeSite(drawing.site);
//     rt::Result<core::Site> back = link::decodeSite(tree.ref());
//     if (!back) show(back.error());   // "the data doesn't have the shape of this type", or what is wrong
#pragma once

#include "core/site_types.hpp"
#include "rt/json.hpp"
#include "rt/rt.hpp"

#include <optional>

namespace zed::link {

// What a refused tree reports when no record names a fault of its own.
inline constexpr const char* kShapeMessage = "the data doesn't have the shape of this type";

rt::JsonValue encodeSite(const core::Site& site);
// The MessagePack bytes of encodeSite(site), written without holding the whole tree at once.
rt::Bytes encodeSiteMsgpack(const core::Site& site);
// A site, or the reason the tree can't be one: the shape message, or a message naming the object
// whose stored indexes can't hold (a part that attaches to itself, an index past the end).
rt::Result<core::Site> decodeSite(rt::JsonRef tree);

// Shared element codecs. Decoders give nothing for a value of the wrong shape.
rt::JsonValue encodeXyzList(const rt::List<core::Point3>& points);
std::optional<rt::List<core::Point3>> decodeXyzList(rt::JsonRef v);
std::optional<core::Point3> decodeXyz(rt::JsonRef v);
std::optional<core::Point2> decodeXy(rt::JsonRef v);
std::optional<rt::List<int64_t>> decodeIntList(rt::JsonRef v);
std::optional<rt::List<double>> decodeRealList(rt::JsonRef v);
std::optional<rt::List<rt::List<double>>> decodeRealLists(rt::JsonRef v);
std::optional<rt::List<rt::Str>> decodeStringList(rt::JsonRef v);
std::optional<rt::List<core::Point2>> decodeXyList(rt::JsonRef v);
std::optional<rt::Map<rt::Str, rt::Str>> decodeStringMap(rt::JsonRef v);
std::optional<rt::Map<rt::Str, double>> decodeRealMap(rt::JsonRef v);
rt::JsonValue encodeRealMap(const rt::Map<rt::Str, double>& map);
std::optional<rt::Map<int64_t, int64_t>> decodeIntMap(rt::JsonRef v);
rt::JsonValue encodeBuiltFrom(const tin::BuiltFrom& builtFrom);
std::optional<tin::BuiltFrom> decodeBuiltFrom(rt::JsonRef v);

// Scalars by the site record's rules: an integer also from a whole real below 9.2e18 in magnitude,
// a real also from an integer and from null (NaN), text only from a string.
std::optional<int64_t> readInteger(rt::JsonRef v);
std::optional<double> readReal(rt::JsonRef v);
std::optional<rt::Str> readText(rt::JsonRef v);
std::optional<bool> readBool(rt::JsonRef v);

} // namespace zed::link
