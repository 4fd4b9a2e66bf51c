#include "link/dxf_out.hpp"

#include "core/entity_types.hpp"

#include <charconv>
#include <numbers>

namespace zed::link {

namespace {

struct Out {
    std::string& s;
    void code(int c) {
        char buf[8];
        auto r = std::to_chars(buf, buf + sizeof buf, c);
        size_t n = static_cast<size_t>(r.ptr - buf);
        s.append(n < 3 ? 3 - n : 0, ' ');
        s.append(buf, n);
        s += "\r\n";
    }
    void text(int c, std::string_view v) {
        code(c);
        // A line break inside a value would end the group early; the reader's caret escapes
        // bring them back.
        for (char ch : v) {
            if (ch == '\n')
                s += "^J";
            else if (ch == '\r')
                s += "^M";
            else
                s += ch;
        }
        s += "\r\n";
    }
    void integer(int c, int64_t v) {
        code(c);
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        s.append(buf, r.ptr);
        s += "\r\n";
    }
    // The shortest text that reads back to the same double.
    void real(int c, double v) {
        code(c);
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        s.append(buf, r.ptr);
        s += "\r\n";
    }
    void handle(int c, int64_t h) {
        code(c);
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(h), 16);
        for (char* p = buf; p < r.ptr; ++p)
            if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
        s.append(buf, r.ptr);
        s += "\r\n";
    }
};

constexpr double kToDeg = 180.0 / std::numbers::pi;

void color(Out& o, const core::Color& c) {
    switch (c.tag) {
    case core::ColorTag::ByLayer:
        break;
    case core::ColorTag::ByBlock:
        o.integer(62, 0);
        break;
    case core::ColorTag::Index:
        o.integer(62, c.value);
        break;
    case core::ColorTag::True:
        o.integer(420, c.value & 0xFFFFFF);
        break;
    }
}

void head(Out& o, const char* kind, const core::Entity& e) {
    o.text(0, kind);
    o.handle(5, e.handle);
    o.text(8, e.layer.view());
    if (e.linetype.view() != "ByLayer") o.text(6, e.linetype.view());
    color(o, e.color);
    if (e.lineweight != -1) o.integer(370, e.lineweight);
    if (e.linetypeScale != 1.0) o.real(48, e.linetypeScale);
    if (!e.visible) o.integer(60, 1);
    if (e.thickness != 0.0) o.real(39, e.thickness);
}

bool entity(Out& o, const core::Entity& e) {
    if (const auto* d = core::payloadIf<core::LineData>(e)) {
        head(o, "LINE", e);
        o.real(10, d->startX), o.real(20, d->startY), o.real(30, e.elevation);
        o.real(11, d->endX), o.real(21, d->endY), o.real(31, e.elevation);
    } else if (const auto* d = core::payloadIf<core::PointData>(e)) {
        head(o, "POINT", e);
        o.real(10, d->x), o.real(20, d->y), o.real(30, e.elevation);
        if (d->angle != 0.0) o.real(50, d->angle * kToDeg);
    } else if (const auto* d = core::payloadIf<core::CircleData>(e)) {
        head(o, "CIRCLE", e);
        o.real(10, d->centerX), o.real(20, d->centerY), o.real(30, e.elevation);
        o.real(40, d->radius);
    } else if (const auto* d = core::payloadIf<core::ArcData>(e)) {
        head(o, "ARC", e);
        o.real(10, d->centerX), o.real(20, d->centerY), o.real(30, e.elevation);
        o.real(40, d->radius);
        o.real(50, d->startAngle * kToDeg), o.real(51, d->endAngle * kToDeg);
    } else if (const auto* d = core::payloadIf<core::PolylineData>(e)) {
        head(o, "LWPOLYLINE", e);
        o.integer(90, d->vertices.size());
        o.integer(70, d->closed ? 1 : 0);
        if (d->constantWidth != 0.0) o.real(43, d->constantWidth);
        if (e.elevation != 0.0) o.real(38, e.elevation);
        for (int64_t i = 0; i < d->vertices.size(); ++i) {
            o.real(10, d->vertices[i].x), o.real(20, d->vertices[i].y);
            if (2 * i + 1 < d->widths.size()) o.real(40, d->widths[2 * i]), o.real(41, d->widths[2 * i + 1]);
            if (i < d->bulges.size() && d->bulges[i] != 0.0) o.real(42, d->bulges[i]);
        }
    } else {
        return false;
    }
    return true;
}

} // namespace

DxfText writeDrawingDxf(const core::Drawing& d) {
    DxfText out;
    out.text.reserve(static_cast<size_t>(d.entities.size()) * 160 + 1024);
    Out o{out.text};
    o.text(0, "SECTION"), o.text(2, "HEADER");
    o.text(9, "$ACADVER"), o.text(1, "AC1032");
    o.text(9, "$CLAYER"), o.text(8, d.header.currentLayer.view());
    o.text(9, "$HANDSEED"), o.handle(5, d.nextHandle);
    o.text(0, "ENDSEC");

    o.text(0, "SECTION"), o.text(2, "TABLES");
    o.text(0, "TABLE"), o.text(2, "LAYER"), o.integer(70, d.layers.size());
    for (const core::Layer& l : d.layers) {
        o.text(0, "LAYER");
        if (l.handle != 0) o.handle(5, l.handle);
        o.text(2, l.name.view());
        o.integer(70, (l.frozen ? 1 : 0) | (l.locked ? 4 : 0));
        int64_t aci = l.color.tag == core::ColorTag::Index ? l.color.value : 7;
        o.integer(62, l.on ? aci : -aci);
        if (l.color.tag == core::ColorTag::True) o.integer(420, l.color.value & 0xFFFFFF);
        o.text(6, l.linetype.view());
        o.integer(370, l.lineweight);
    }
    o.text(0, "ENDTAB");
    o.text(0, "ENDSEC");

    o.text(0, "SECTION"), o.text(2, "ENTITIES");
    for (const core::Entity& e : d.entities)
        if (!entity(o, e)) ++out.skipped;
    o.text(0, "ENDSEC");
    o.text(0, "EOF");
    return out;
}

} // namespace zed::link
