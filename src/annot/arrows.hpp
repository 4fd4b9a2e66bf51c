// Arrowheads of dimensions, leaders and multileaders, and the small entity builders every
// annotation builder shares (lines, dots, definition points with their fixed properties).
//
//     annot::CurrentProperties props;                     // layer "0", ByBlock, visible
//     rt::List<core::Entity> head = annot::arrowheadEntities(drawing, ""_s, 10, 5, -3, 0, 2.5, props);
//     // one SOLID with its tip at (10, 5) and its body towards +x
#pragma once

#include "core/drawing_types.hpp"

namespace zed::annot {

using namespace rt::literals;

// The seven display properties every entity made by an annotation builder carries.
struct CurrentProperties {
    rt::Str layer = "0"_s;
    core::Color color = core::Color::byBlock();
    rt::Str linetype = "ByBlock"_s;
    int64_t lineweight = -2;
    double linetypeScale = 1.0;
    int64_t transparency = -1;
    bool visible = true;
    bool operator==(const CurrentProperties&) const = default;
};

// The one geometric tolerance of the annotation builders.
inline constexpr double kEps = 1e-9;

// An entity of the payload's kind with the entity defaults and these properties.
template <class T> core::Entity makeEntity(T payload, const CurrentProperties& p) {
    core::Entity e;
    e.layer = p.layer;
    e.color = p.color;
    e.linetype = p.linetype;
    e.lineweight = p.lineweight;
    e.linetypeScale = p.linetypeScale;
    e.transparency = p.transparency;
    e.visible = p.visible;
    core::setPayload(e, std::move(payload));
    return e;
}

core::Entity lineEntity(double x1, double y1, double x2, double y2, const CurrentProperties& p);
// A filled disc of outer radius `width` centred on (x, y): a closed two-vertex polyline of bulge 1.
core::Entity dotEntity(double x, double y, double width, const CurrentProperties& p);
// A definition point: a POINT on "Defpoints", ByBlock.
core::Entity defPointEntity(double x, double y);

// The 20 built-in arrowhead names; the empty name is the closed filled arrowhead.
const rt::List<rt::Str>& arrowNames();
// A name as the builders compare it: trimmed, upper-cased, "_" in front for a built-in name; the
// closed filled names give the empty name; a user block name comes back trimmed, as typed.
rt::Str normalizeArrowName(const rt::Str& name);
// Arrowheads after which a dimension line runs on (compared exactly, without normalising).
bool isTickArrow(const rt::Str& name);
// How far a line stops short of the tip of this arrowhead of size s.
double arrowLineTrim(const rt::Str& name, double s);
// One arrowhead: tip at (tx, ty), body behind it against the direction (dx, dy), size s. Empty for
// a size of 0 or less and for "_NONE".
rt::List<core::Entity> arrowheadEntities(const core::Drawing& drawing, const rt::Str& name, double tx,
                                         double ty, double dx, double dy, double s,
                                         const CurrentProperties& props);

// An angle reduced into [0, 2 pi) (0 for an angle that is not finite).
double normalizeAngle(double a);

} // namespace zed::annot
