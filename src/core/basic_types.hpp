// The small values every record of the drawing model shares: the handle that names an entity or
// table record, the 3D point of an entity's plane, the out-of-line box and the colour of an entity
// or table record.
//
// Types only: this header includes nothing but the value layer and other types headers.
//
//     core::Color c = core::Color::index(1);   // red
//     core::Boxed<core::Point3> box(core::Point3{0, 0, 1});
#pragma once

#include "geom/types.hpp"
#include "rt/rt.hpp"

#include <cstdint>

namespace zed::core {

using namespace rt::literals;

using geom::Point2;

// Identity of an entity or table record within one drawing; 0 = not yet assigned.
using Handle = int64_t;

// A point or vector in space: the extrusion direction of an entity's plane.
struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const Point3&) const = default;
};

// ---- Boxed: one record kept out of line ----------------------------------------------------------

// A record kept out of line behind a one-pointer handle (Entity::arrayLink uses an empty box for "none").
template <rt::Storable T> using Boxed = rt::Box<T>;

// ---- Colour -------------------------------------------------------------------------------------

enum class ColorTag : int32_t { ByLayer = 0, ByBlock = 1, Index = 2, True = 3 };

// ByLayer, ByBlock, a colour index 1..255 (7 = foreground) or a 24-bit 0xRRGGBB value.
struct Color {
    ColorTag tag = ColorTag::ByLayer;
    int64_t value = 0;

    static constexpr Color byLayer() { return {ColorTag::ByLayer, 0}; }
    static constexpr Color byBlock() { return {ColorTag::ByBlock, 0}; }
    static constexpr Color index(int64_t aci) { return {ColorTag::Index, aci}; }
    static constexpr Color rgb(int64_t rgb) { return {ColorTag::True, rgb}; }
    bool operator==(const Color&) const = default;
};

} // namespace zed::core
