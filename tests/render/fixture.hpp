// Small drawings for the display tests: a metric drawing with a red, a green and an off layer,
// a dashed linetype, and helpers that make entities of each kind.
#pragma once

#include "core/drawing.hpp"
#include "core/tables.hpp"
#include "render/build.hpp"

namespace rtest {

using namespace rt::literals;
using zed::core::Entity;
using zed::geom::Point2;

inline zed::core::Drawing fixtureDrawing() {
    zed::core::Drawing d = zed::core::newDrawing(true);
    zed::core::Layer red;
    red.name = "Red"_s;
    red.color = zed::core::Color::index(1);
    d.layers.push(red);
    zed::core::Layer green;
    green.name = "green"_s;
    green.color = zed::core::Color::rgb(0x00FF00);
    d.layers.push(green);
    zed::core::Layer off;
    off.name = "off"_s;
    off.on = false;
    d.layers.push(off);
    zed::core::Linetype dashed;
    dashed.name = "Dashed"_s;
    dashed.dashes = {0.5, -0.25};
    d.linetypes.push(dashed);
    return d;
}

template <class T> Entity entityOf(T payload, const char* layer = "0") {
    Entity e;
    e.layer = rt::Str(layer);
    zed::core::setPayload(e, std::move(payload));
    return e;
}

inline Entity lineOn(const char* layer, double x0, double y0, double x1, double y1) {
    return entityOf(zed::core::LineData{x0, y0, x1, y1}, layer);
}

// The items of one entity built at top level in a context of the drawing.
inline rt::List<zed::render::DisplayItem> itemsOf(const zed::core::Drawing& d, const Entity& e,
                                                  zed::render::DisplayOptions o = {}) {
    zed::render::RenderContext ctx = zed::render::buildRenderContext(d, o);
    rt::List<zed::render::DisplayItem> out;
    zed::render::entityItems(ctx, e, zed::render::InheritedProps{}, false, out);
    return out;
}

} // namespace rtest
