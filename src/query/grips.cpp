#include "query/grips.hpp"

#include "query/mathx.hpp"
#include "query/pieces.hpp"

#include <algorithm>
#include <cmath>

namespace zed::query {

using namespace core;

namespace {

constexpr int32_t kEnd = 0, kMid = 1, kCenter = 2, kQuadrant = 3, kBase = 4, kWidth = 5, kDirection = 6,
                  kText = 7;

void grip(rt::List<GripPoint>& out, double x, double y, int32_t kind, const char* label) {
    out.push(GripPoint{x, y, kind, rt::Str(label)});
}

void vertexGrips(rt::List<GripPoint>& out, const rt::List<Point2>& points) {
    for (Point2 p : points)
        grip(out, p.x, p.y, kEnd, "Stretch");
}

void polylineGrips(rt::List<GripPoint>& out, const PolylineData& p) {
    vertexGrips(out, p.vertices);
    int64_t n = p.vertices.size();
    if (n < 2) return;
    int64_t segments = p.closed ? n : n - 1;
    for (int64_t i = 0; i < segments; ++i) {
        Point2 a = p.vertices[i], b = p.vertices[(i + 1) % n];
        double bulge = i < p.bulges.size() ? p.bulges[i] : 0.0;
        double dx = b.x - a.x, dy = b.y - a.y;
        if (std::fabs(bulge) > 1e-12 && dx * dx + dy * dy > 0) {
            double c = std::hypot(dx, dy);
            double r = c * (bulge * bulge + 1) / (4 * std::fabs(bulge));
            double k = (1 - bulge * bulge) / (4 * bulge);
            double cx = (a.x + b.x) / 2 - dy * k, cy = (a.y + b.y) / 2 + dx * k;
            Point2 s = bulge > 0 ? a : b;
            double phi = std::atan2(s.y - cy, s.x - cx) + 2 * std::atan(std::fabs(bulge));
            grip(out, cx + r * std::cos(phi), cy + r * std::sin(phi), kMid, "Stretch");
        } else {
            grip(out, (a.x + b.x) / 2, (a.y + b.y) / 2, kMid, "Stretch");
        }
    }
}

double arcSweep(double start, double end) {
    double s = norm2pi(end - start);
    return s < 1e-12 ? kTwoPi : s;
}

// A region's centroid from its outline loops, weighted by their signed areas.
// Stand-in: the regions module's mass properties of the region's path are not built yet.
std::optional<Point2> regionCentroid(const RegionData& r) {
    if (r.outline.empty()) return std::nullopt;
    double area = 0, x = 0, y = 0;
    for (const PolylineData& loop : r.outline) {
        double a = polygonArea(loop.vertices);
        Point2 c = polygonCentroid(loop.vertices);
        area += a, x += a * c.x, y += a * c.y;
    }
    if (std::fabs(area) < 1e-300) return polygonCentroid(r.outline[0].vertices);
    return Point2{x / area, y / area};
}

// The clip boundary in pixel coordinates, a two-point rectangle widened to its corners and a
// closing duplicate dropped; empty unless clipping is on.
rt::List<Point2> imageClipPixels(const ImageData& im) {
    if (!im.clipping) return {};
    rt::List<Point2> pts = im.clipBoundary;
    if (pts.size() == 2) {
        Point2 a = pts[0], b = pts[1];
        pts = {a, Point2{b.x, a.y}, b, Point2{a.x, b.y}};
    } else if (pts.size() > 1 && pts[0] == pts[pts.size() - 1]) {
        pts.pop();
    }
    return pts;
}

} // namespace

Point2 textAnchor(Point2 insertion, int32_t hAlign, int32_t vAlign, Point2 alignment) {
    if ((hAlign == 0 && vAlign == 0) || hAlign == 3 || hAlign == 5) return insertion;
    return alignment;
}

rt::List<GripPoint> textGrips(Point2 insertion, int32_t hAlign, int32_t vAlign, Point2 alignment) {
    rt::List<GripPoint> out;
    if (hAlign == 3 || hAlign == 5) {
        grip(out, insertion.x, insertion.y, kBase, "Stretch");
        grip(out, alignment.x, alignment.y, kEnd, "Stretch");
    } else {
        Point2 a = textAnchor(insertion, hAlign, vAlign, alignment);
        grip(out, a.x, a.y, kBase, "Move");
    }
    return out;
}

MTextWidthFrame mtextWidthFrame(const MTextData& m) {
    rt::List<Point2> c = approxMtextBox(m);
    MTextWidthFrame f;
    f.leftMid = Point2{(c[0].x + c[3].x) / 2, (c[0].y + c[3].y) / 2};
    f.rightMid = Point2{(c[1].x + c[2].x) / 2, (c[1].y + c[2].y) / 2};
    f.width = std::hypot(c[0].x - c[1].x, c[0].y - c[1].y);
    int64_t column = (std::clamp<int64_t>(m.attachment, 1, 9) - 1) % 3;
    f.insetX = -f.width * static_cast<double>(column) / 2;
    f.cosA = std::cos(m.rotation);
    f.sinA = std::sin(m.rotation);
    return f;
}

rt::List<Point2> dimGripPoints(const DimensionData& d) {
    Point2 def{d.defX, d.defY}, p1{d.p1X, d.p1Y}, p2{d.p2X, d.p2Y}, p3{d.p3X, d.p3Y}, p4{d.p4X, d.p4Y};
    rt::List<Point2> out;
    switch (d.dimType) {
    case 2:
        out = {p1, p2, p3, def, p4};
        break;
    case 3:
        out = {p3, p1, p2, def};
        break;
    case 4:
    case 5:
        out = {def, p3};
        break;
    case 6:
        out = {p1, p2};
        break;
    case 7:
        out = {p1, p2, p3, p4};
        break;
    case 8:
        out = {p1, p2, p3};
        break;
    default:
        out = {p1, p2, def};
        break;
    }
    out.push(Point2{d.textX, d.textY});
    return out;
}

rt::List<Point2> viewportCorners(const ViewportData& v) {
    double hw = v.width / 2, hh = v.height / 2;
    return {Point2{v.centerX - hw, v.centerY - hh}, Point2{v.centerX + hw, v.centerY - hh},
            Point2{v.centerX + hw, v.centerY + hh}, Point2{v.centerX - hw, v.centerY + hh}};
}

bool imageClipGrips(const ImageData& im) {
    if (im.clipMode) return false;
    return imageClipPixels(im).size() >= 3;
}

rt::List<GripPoint> gripPoints(const Entity& e, double d) {
    rt::List<GripPoint> out;
    switch (e.kind()) {
    case EntityKind::LINE: {
        const LineData& l = payloadOf<LineData>(e);
        grip(out, l.startX, l.startY, kEnd, "Stretch");
        grip(out, l.endX, l.endY, kEnd, "Stretch");
        grip(out, (l.startX + l.endX) / 2, (l.startY + l.endY) / 2, kMid, "Move");
        break;
    }
    case EntityKind::RAY:
    case EntityKind::XLINE: {
        const RayData& r = payloadOf<RayData>(e);
        double len = std::hypot(r.dirX, r.dirY);
        double ux = 0, uy = 0;
        if (len >= qEpsilon()) ux = r.dirX / len, uy = r.dirY / len;
        grip(out, r.baseX, r.baseY, kBase, "Move");
        grip(out, r.baseX + ux * d, r.baseY + uy * d, kDirection, "Rotate");
        if (e.kind() == EntityKind::XLINE)
            grip(out, r.baseX - ux * d, r.baseY - uy * d, kDirection, "Rotate");
        break;
    }
    case EntityKind::LWPOLYLINE:
        polylineGrips(out, payloadOf<PolylineData>(e));
        break;
    case EntityKind::CIRCLE: {
        const CircleData& c = payloadOf<CircleData>(e);
        grip(out, c.centerX, c.centerY, kCenter, "Move");
        grip(out, c.centerX + c.radius, c.centerY, kQuadrant, "Radius");
        grip(out, c.centerX, c.centerY + c.radius, kQuadrant, "Radius");
        grip(out, c.centerX - c.radius, c.centerY, kQuadrant, "Radius");
        grip(out, c.centerX, c.centerY - c.radius, kQuadrant, "Radius");
        break;
    }
    case EntityKind::ARC: {
        const ArcData& a = payloadOf<ArcData>(e);
        double s = arcSweep(a.startAngle, a.endAngle);
        auto at = [&](double t) {
            return Point2{a.centerX + a.radius * std::cos(t), a.centerY + a.radius * std::sin(t)};
        };
        Point2 p0 = at(a.startAngle), p1 = at(a.startAngle + s), pm = at(a.startAngle + s / 2);
        grip(out, a.centerX, a.centerY, kCenter, "Move");
        grip(out, p0.x, p0.y, kEnd, "Stretch");
        grip(out, p1.x, p1.y, kEnd, "Stretch");
        grip(out, pm.x, pm.y, kMid, "Stretch");
        break;
    }
    case EntityKind::ELLIPSE: {
        const EllipseData& el = payloadOf<EllipseData>(e);
        double mx = -el.ratio * el.majorY, my = el.ratio * el.majorX;
        grip(out, el.centerX, el.centerY, kCenter, "Move");
        grip(out, el.centerX + el.majorX, el.centerY + el.majorY, kQuadrant, "Stretch");
        grip(out, el.centerX + mx, el.centerY + my, kQuadrant, "Stretch");
        grip(out, el.centerX - el.majorX, el.centerY - el.majorY, kQuadrant, "Stretch");
        grip(out, el.centerX - mx, el.centerY - my, kQuadrant, "Stretch");
        break;
    }
    case EntityKind::POINT: {
        const PointData& p = payloadOf<PointData>(e);
        grip(out, p.x, p.y, kBase, "Move");
        break;
    }
    case EntityKind::TEXT: {
        const TextData& t = payloadOf<TextData>(e);
        out = textGrips(Point2{t.x, t.y}, t.hAlign, t.vAlign, Point2{t.alignX, t.alignY});
        break;
    }
    case EntityKind::ATTDEF: {
        const TextData& t = payloadOf<AttDefData>(e).text;
        out = textGrips(Point2{t.x, t.y}, t.hAlign, t.vAlign, Point2{t.alignX, t.alignY});
        break;
    }
    case EntityKind::MTEXT: {
        const MTextData& m = payloadOf<MTextData>(e);
        MTextWidthFrame f = mtextWidthFrame(m);
        grip(out, m.x, m.y, kBase, "Move");
        grip(out, f.leftMid.x, f.leftMid.y, kWidth, "Width");
        grip(out, f.rightMid.x, f.rightMid.y, kWidth, "Width");
        break;
    }
    case EntityKind::INSERT: {
        const InsertData& in = payloadOf<InsertData>(e);
        grip(out, in.x, in.y, kBase, "Move");
        for (const AttributeRecord& a : in.attributes) {
            Point2 p = textAnchor(Point2{a.text.x, a.text.y}, a.text.hAlign, a.text.vAlign,
                                  Point2{a.text.alignX, a.text.alignY});
            grip(out, p.x, p.y, kText, "Move attribute");
        }
        break;
    }
    case EntityKind::SPLINE: {
        const SplineData& s = payloadOf<SplineData>(e);
        vertexGrips(out, s.fitPoints.empty() ? s.controlPoints : s.fitPoints);
        break;
    }
    case EntityKind::SOLID: {
        const rt::List<Point2>& c = payloadOf<SolidData>(e).corners;
        bool four =
            c.size() >= 4 && (std::fabs(c[2].x - c[3].x) > 1e-12 || std::fabs(c[2].y - c[3].y) > 1e-12);
        int64_t n = four ? 4 : std::min<int64_t>(c.size(), 3);
        for (int64_t i = 0; i < n; ++i)
            grip(out, c[i].x, c[i].y, kEnd, "Stretch");
        break;
    }
    case EntityKind::HATCH: {
        const HatchData& h = payloadOf<HatchData>(e);
        Box b;
        for (const HatchLoop& loop : h.loops)
            for (Point2 p : loop.vertices) {
                b.minX = std::min(b.minX, p.x), b.minY = std::min(b.minY, p.y);
                b.maxX = std::max(b.maxX, p.x), b.maxY = std::max(b.maxY, p.y);
            }
        if (b.minX <= b.maxX)
            grip(out, (b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2, kCenter, "Move");
        else
            // Stand-in: the hatch record keeps no reference point yet; its pattern origin moves with it.
            grip(out, h.originX, h.originY, kCenter, "Move");
        for (const HatchLoop& loop : h.loops)
            vertexGrips(out, loop.vertices);
        break;
    }
    case EntityKind::WIPEOUT:
        vertexGrips(out, payloadOf<WipeoutData>(e).boundary);
        break;
    case EntityKind::DIMENSION: {
        rt::List<Point2> pts = dimGripPoints(payloadOf<DimensionData>(e));
        for (int64_t i = 0; i + 1 < pts.size(); ++i)
            grip(out, pts[i].x, pts[i].y, kEnd, "Stretch");
        Point2 t = pts[pts.size() - 1];
        grip(out, t.x, t.y, kText, "Move text");
        break;
    }
    case EntityKind::LEADER:
        vertexGrips(out, payloadOf<LeaderData>(e).vertices);
        break;
    case EntityKind::MULTILEADER: {
        const MLeaderData& m = payloadOf<MLeaderData>(e);
        for (const rt::List<Point2>& l : m.leaders)
            vertexGrips(out, l);
        grip(out, m.textX, m.textY, kText, "Move text");
        break;
    }
    case EntityKind::VIEWPORT: {
        const ViewportData& v = payloadOf<ViewportData>(e);
        if (v.id == 1) break;
        if (v.clipBoundary == 0)
            for (Point2 p : viewportCorners(v))
                grip(out, p.x, p.y, kEnd, "Stretch");
        grip(out, v.centerX, v.centerY, kCenter, "Move");
        break;
    }
    case EntityKind::MLINE:
        vertexGrips(out, payloadOf<MLineData>(e).vertices);
        break;
    case EntityKind::TOLERANCE: {
        const ToleranceData& t = payloadOf<ToleranceData>(e);
        grip(out, t.x, t.y, kBase, "Move");
        break;
    }
    case EntityKind::IMAGE: {
        const ImageData& im = payloadOf<ImageData>(e);
        auto place = [&](double px, double py) {
            grip(out, im.x + px * im.uX + py * im.vX, im.y + px * im.uY + py * im.vY, kEnd, "Stretch");
        };
        if (imageClipGrips(im)) {
            // Pixel coordinates count rows from the top with pixel centres at half units, as the
            // image frame maps them; the clip stretch inverts the same map.
            double h = static_cast<double>(im.heightPixels);
            for (Point2 p : imageClipPixels(im))
                place(p.x + 0.5, h - p.y - 0.5);
        } else {
            double w = static_cast<double>(im.widthPixels), h = static_cast<double>(im.heightPixels);
            place(0, 0), place(w, 0), place(w, h), place(0, h);
        }
        break;
    }
    case EntityKind::REGION:
        if (auto c = regionCentroid(payloadOf<RegionData>(e))) grip(out, c->x, c->y, kBase, "Move");
        break;
    case EntityKind::TABLE:
        // Stand-in: the table module, which gives the table record's fields their roles, owns the
        // table's grips; until it lands a table shows none.
        break;
    default:
        break;
    }
    return out;
}

} // namespace zed::query
