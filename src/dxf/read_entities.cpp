// The entity reader: one DXF entity record (with its VERTEX or ATTRIB followers) into an Entity.
#include "dxf/read_state.hpp"

#include "core/entity_types.hpp"
#include "geom/nurbs.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zed::dxf {

using namespace rt::literals;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// Repeats and columns a file may ask for; more is damage, not a drawing.
constexpr int64_t kMaxRepeat = 32767;
constexpr int64_t kMaxColumns = 100;
// Points one curved hatch edge becomes, at most.
constexpr int64_t kEdgePoints = 64;

double real(const DxfTags& t, int64_t i, double fallback = 0.0) { return parseReal(t.value(i)).value_or(fallback); }

void noteHandle(DxfReadState& state, const std::string& message) { noteCount(state, message, 0); }

} // namespace

namespace {

core::Color colorOf(int64_t aci) {
    if (aci == 0) return core::Color::byBlock();
    if (aci >= 1 && aci <= 255) return core::Color::index(aci);
    // A negative index marks a layer that is off; its colour is the magnitude.
    if (aci <= -1 && aci >= -255) return core::Color::index(-aci);
    return core::Color::byLayer();
}

// Plan coordinates of a point in an extrusion of (0, 0, -1): x mirrors.
bool mirrored(const DxfTags& t, int64_t start, int64_t end) {
    double nx = findReal(t, start, end, 210, 0.0), ny = findReal(t, start, end, 220, 0.0),
           nz = findReal(t, start, end, 230, 1.0);
    return std::abs(nx) < 1e-9 && std::abs(ny) < 1e-9 && nz < 0;
}

double mirrorAngle(double a) { return std::numbers::pi - a; }


core::TextData readText(const DxfTags& t, int64_t s, int64_t e, int vAlignCode, bool mirror) {
    core::TextData d;
    d.x = findReal(t, s, e, 10, 0.0);
    d.y = findReal(t, s, e, 20, 0.0);
    d.height = findReal(t, s, e, 40, 1.0);
    for (int64_t i = s; i < e; ++i)
        if (t.code(i) == 1) {
            d.contents = decodeEscapes(decodeCaretCodes(t.value(i), false));
            break;
        }
    d.rotation = findReal(t, s, e, 50, 0.0) * kDeg;
    d.style = findText(t, s, e, 7, "Standard"_s);
    d.widthFactor = findReal(t, s, e, 41, 1.0);
    d.oblique = findReal(t, s, e, 51, 0.0) * kDeg;
    int64_t gen = findInt(t, s, e, 71, 0);
    d.backward = (gen & 2) != 0;
    d.upsideDown = (gen & 4) != 0;
    d.hAlign = static_cast<int32_t>(std::clamp<int64_t>(findInt(t, s, e, 72, 0), 0, 5));
    d.vAlign = static_cast<int32_t>(std::clamp<int64_t>(findInt(t, s, e, vAlignCode, 0), 0, 3));
    d.alignX = findReal(t, s, e, 11, d.x);
    d.alignY = findReal(t, s, e, 21, d.y);
    if (mirror) {
        // A text in a mirrored plane reads backwards unless the file already marked it so.
        d.x = -d.x, d.alignX = -d.alignX;
        d.rotation = reduceAngle(-d.rotation);
        d.backward = !d.backward;
    }
    return d;
}

// The sweep from a0 to a1 (radians), brought into (0, 2pi]: a full turn at most, whatever the file says.
double edgeSweep(double a0, double a1) {
    double sweep = std::fmod(a1 - a0, 2 * std::numbers::pi);
    if (!std::isfinite(sweep)) return 0.0;
    if (sweep <= 0) sweep += 2 * std::numbers::pi;
    return std::min(sweep, 2 * std::numbers::pi);
}

// Clockwise edges give their angles as if counter-clockwise; their points lie at the negated angles.
void sampleArc(core::HatchLoop& loop, double cx, double cy, double r, double a0, double a1, bool ccw) {
    double sweep = edgeSweep(a0, a1);
    double start = ccw ? a0 : -a0;
    loop.vertices.push(core::Point2{cx + r * std::cos(start), cy + r * std::sin(start)});
    loop.bulges.push(ccw ? std::tan(sweep / 4) : -std::tan(sweep / 4));
}

void sampleEllipse(core::HatchLoop& loop, double cx, double cy, double mx, double my, double ratio, double a0,
                   double a1, bool ccw) {
    double sweep = edgeSweep(a0, a1);
    int64_t n = std::clamp<int64_t>(
        static_cast<int64_t>(std::ceil(sweep / (2 * std::numbers::pi) * static_cast<double>(kEdgePoints))), 2,
        kEdgePoints);
    double nx = -my * ratio, ny = mx * ratio;
    for (int64_t k = 0; k < n; ++k) {
        double a = a0 + sweep * static_cast<double>(k) / static_cast<double>(n);
        if (!ccw) a = -a;
        loop.vertices.push(
            core::Point2{cx + mx * std::cos(a) + nx * std::sin(a), cy + my * std::cos(a) + ny * std::sin(a)});
        loop.bulges.push(0.0);
    }
}

// A cursor over one record that never steps past its end.
struct Cursor {
    const DxfTags& t;
    int64_t i;
    int64_t end;
    bool at(int code) const { return i < end && t.code(i) == code; }
    bool take(int code, double& out) {
        if (!at(code)) return false;
        out = real(t, i++);
        return true;
    }
    bool takeInt(int code, int64_t& out) {
        if (!at(code)) return false;
        out = parseInt(t.value(i++));
        return true;
    }
};

bool readEdges(Cursor& c, core::HatchLoop& loop, DxfReadState& state) {
    int64_t edges = 0;
    if (!c.takeInt(93, edges)) return false;
    for (int64_t k = 0; k < edges && c.i < c.end; ++k) {
        int64_t type = 0;
        if (!c.takeInt(72, type)) return false;
        if (type == 1) {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            c.take(10, x0), c.take(20, y0), c.take(11, x1), c.take(21, y1);
            loop.vertices.push(core::Point2{x0, y0});
            loop.bulges.push(0.0);
        } else if (type == 2) {
            double cx = 0, cy = 0, r = 0, a0 = 0, a1 = 0;
            int64_t ccw = 1;
            c.take(10, cx), c.take(20, cy), c.take(40, r), c.take(50, a0), c.take(51, a1), c.takeInt(73, ccw);
            sampleArc(loop, cx, cy, r, a0 * kDeg, a1 * kDeg, ccw != 0);
        } else if (type == 3) {
            double cx = 0, cy = 0, mx = 1, my = 0, ratio = 1, a0 = 0, a1 = 0;
            int64_t ccw = 1;
            c.take(10, cx), c.take(20, cy), c.take(11, mx), c.take(21, my), c.take(40, ratio), c.take(50, a0),
                c.take(51, a1), c.takeInt(73, ccw);
            sampleEllipse(loop, cx, cy, mx, my, ratio, a0 * kDeg, a1 * kDeg, ccw != 0);
        } else if (type == 4) {
            int64_t degree = 3, rational = 0, periodic = 0, nk = 0, nc = 0;
            c.takeInt(94, degree), c.takeInt(73, rational), c.takeInt(74, periodic), c.takeInt(95, nk),
                c.takeInt(96, nc);
            rt::List<double> knots, weights;
            rt::List<core::Point2> ctl, fit;
            while (c.at(40)) knots.push(real(c.t, c.i++));
            while (c.at(10)) {
                double x = real(c.t, c.i++), y = 0;
                c.take(20, y);
                ctl.push(core::Point2{x, y});
                double w;
                if (c.take(42, w)) weights.push(w);
            }
            int64_t nf = 0;
            if (c.takeInt(97, nf))
                while (c.at(11)) {
                    double x = real(c.t, c.i++), y = 0;
                    c.take(21, y);
                    fit.push(core::Point2{x, y});
                }
            double d;
            while (c.at(12) || c.at(22) || c.at(13) || c.at(23)) c.take(c.t.code(c.i), d);
            // A spline edge needs degree + 1 control points (or fit points to be fitted through).
            if (degree < 1 || degree > 25 || (ctl.size() < degree + 1 && fit.size() < 2)) {
                noteHandle(state, "hatch spline edges with too few control points were left out");
                continue;
            }
            auto curve = geom::prepareSpline(degree, false, periodic != 0, rational != 0, ctl, knots, weights, fit,
                                             core::Point2{}, core::Point2{});
            if (!curve) {
                noteHandle(state, "hatch spline edges with too few control points were left out");
                continue;
            }
            double u0 = geom::splineDomainStart(*curve), u1 = geom::splineDomainEnd(*curve);
            for (int64_t s = 0; s < kEdgePoints; ++s) {
                geom::PointDerivative pd = geom::splinePointDerivative(
                    *curve, u0 + (u1 - u0) * static_cast<double>(s) / static_cast<double>(kEdgePoints));
                loop.vertices.push(core::Point2{pd.x, pd.y});
                loop.bulges.push(0.0);
            }
        } else {
            return false;
        }
    }
    return true;
}

void readHatch(const DxfTags& t, int64_t s, int64_t e, core::Entity& ent, DxfReadState& state) {
    core::HatchData h;
    h.patternName = findText(t, s, e, 2, "SOLID"_s);
    h.solidFill = findInt(t, s, e, 70, 1) != 0;
    h.associative = findInt(t, s, e, 71, 0) != 0;
    int64_t at91 = s;
    while (at91 < e && t.code(at91) != 91) ++at91;
    Cursor c{t, at91, e};
    int64_t loops = 0;
    if (c.takeInt(91, loops)) {
        for (int64_t k = 0; k < loops && c.i < c.end; ++k) {
            int64_t flags = 0;
            if (!c.takeInt(92, flags)) break;
            core::HatchLoop loop;
            loop.outer = (flags & 17) != 0;
            if (flags & 2) {
                int64_t hasBulge = 0, closed = 1, n = 0;
                c.takeInt(72, hasBulge), c.takeInt(73, closed), c.takeInt(93, n);
                loop.closed = closed != 0 || true;
                while (c.at(10)) {
                    double x = real(t, c.i++), y = 0, b = 0;
                    c.take(20, y);
                    c.take(42, b);
                    loop.vertices.push(core::Point2{x, y});
                    loop.bulges.push(b);
                }
            } else if (!readEdges(c, loop, state)) {
                break;
            }
            int64_t sources = 0;
            if (c.takeInt(97, sources))
                while (c.at(330)) loop.sourceHandles.push(parseHandle(t.value(c.i++)));
            bool allZero = true;
            for (double b : loop.bulges)
                if (b != 0) allZero = false;
            if (allZero) loop.bulges = {};
            if (loop.vertices.size() >= 2) h.loops.push(std::move(loop));
        }
    }
    bool anyOuter = false;
    for (const core::HatchLoop& l : h.loops) anyOuter |= l.outer;
    if (!anyOuter && !h.loops.empty()) h.loops.update(0, [](core::HatchLoop& l) { l.outer = true; });
    h.hatchStyle = std::clamp<int64_t>(findInt(t, c.i, e, 75, 0), 0, 2);
    h.patternAngle = findReal(t, c.i, e, 52, 0.0) * kDeg;
    h.patternScale = findReal(t, c.i, e, 41, 1.0);
    h.patternDouble = findInt(t, c.i, e, 77, 0) != 0;
    core::setPayload(ent, std::move(h));
}

void readPolylineVertices(const DxfTags& t, const std::vector<std::pair<int64_t, int64_t>>& vertices,
                          core::PolylineData& p) {
    bool anyBulge = false, anyWidth = false;
    for (auto [vs, ve] : vertices) {
        if (trim(t.value(vs)) != "VERTEX") continue;
        int64_t flags = findInt(t, vs, ve, 70, 0);
        if (flags & 16) continue; // a spline frame's control point, not a vertex of the curve
        double b = findReal(t, vs, ve, 42, 0.0);
        double w0 = findReal(t, vs, ve, 40, 0.0), w1 = findReal(t, vs, ve, 41, 0.0);
        p.vertices.push(core::Point2{findReal(t, vs, ve, 10, 0.0), findReal(t, vs, ve, 20, 0.0)});
        p.bulges.push(b);
        p.widths.push(w0);
        p.widths.push(w1);
        anyBulge |= b != 0;
        anyWidth |= w0 != 0 || w1 != 0;
    }
    if (!anyBulge) p.bulges = {};
    if (!anyWidth) p.widths = {};
}

} // namespace

void noteCount(DxfReadState& state, const std::string& message, core::Handle handle) {
    auto it = std::find_if(state.notes.begin(), state.notes.end(), [&](const auto& n) { return n.first == message; });
    if (it == state.notes.end()) {
        state.notes.emplace_back(message, std::vector<core::Handle>{});
        it = state.notes.end() - 1;
    }
    ++state.noteCounts[message];
    if (handle != 0) it->second.push_back(handle);
}

void noteSkipped(DxfReadState& state, const std::string& name) {
    if (state.skipCounts[name]++ == 0) state.skipOrder.push_back(name);
}

// The first group of each code below 100 in one record, found in one pass: the geometry groups a
// kind reader asks for one by one cost no further scans. Other codes are searched as usual.
struct RecordIndex {
    const DxfTags& t;
    int64_t s, e;
    int32_t first[100];
    RecordIndex(const DxfTags& tags, int64_t start, int64_t end) : t(tags), s(start), e(end) {
        std::fill(std::begin(first), std::end(first), -1);
        for (int64_t i = end - 1; i > start; --i) {
            int c = t.code(i);
            if (c >= 0 && c < 100) first[c] = static_cast<int32_t>(i - start);
        }
    }
    int64_t at(int code) const { return code >= 0 && code < 100 && first[code] >= 0 ? s + first[code] : -1; }
    double real(int code, double fallback) const {
        if (code >= 100) return findReal(t, s, e, code, fallback);
        int64_t i = at(code);
        return i < 0 ? fallback : parseReal(t.value(i)).value_or(fallback);
    }
    int64_t integer(int code, int64_t fallback) const {
        if (code >= 100) return findInt(t, s, e, code, fallback);
        int64_t i = at(code);
        return i < 0 ? fallback : parseInt(t.value(i));
    }
    rt::Str text(int code, const rt::Str& fallback) const {
        if (code >= 100) return findText(t, s, e, code, fallback);
        int64_t i = at(code);
        return i < 0 ? fallback : decodeEscapes(t.value(i));
    }
};

// Reads one record [s, e) (followers in `followers`) into `ent`; false when the kind is not read.
static bool readEntity(const DxfTags& t, int64_t s, int64_t e, const std::vector<std::pair<int64_t, int64_t>>& followers,
                       core::Entity& ent, DxfReadState& state, bool& paper) {
    std::string_view kind = trim(t.value(s));
    DxfEntityCommon common = readEntityCommon(t, s, e, ent, state);
    paper = common.paper;
    bool mirror = common.mirrored;
    RecordIndex ri(t, s, e);
    double sx = mirror ? -1.0 : 1.0;
    if (kind == "LINE") {
        // A LINE's points are world coordinates whatever its extrusion.
        core::setPayload(ent, core::LineData{ri.real(10, 0), ri.real(20, 0),
                                             ri.real(11, 0), ri.real(21, 0)});
    } else if (kind == "POINT") {
        core::setPayload(ent, core::PointData{ri.real(10, 0), ri.real(20, 0),
                                              ri.real(50, 0) * kDeg});
    } else if (kind == "CIRCLE") {
        core::setPayload(ent, core::CircleData{sx * ri.real(10, 0), ri.real(20, 0),
                                               ri.real(40, 0)});
    } else if (kind == "ARC") {
        double a0 = ri.real(50, 0) * kDeg, a1 = ri.real(51, 360) * kDeg;
        if (mirror) std::swap(a0, a1), a0 = mirrorAngle(a0), a1 = mirrorAngle(a1);
        a0 = reduceAngle(a0), a1 = reduceAngle(a1);
        core::setPayload(ent, core::ArcData{sx * ri.real(10, 0), ri.real(20, 0),
                                            ri.real(40, 0), a0, a1});
    } else if (kind == "ELLIPSE") {
        core::EllipseData d;
        // Centre and axis are world coordinates; only the parameters turn with the extrusion.
        d.centerX = ri.real(10, 0);
        d.centerY = ri.real(20, 0);
        d.majorX = ri.real(11, 1);
        d.majorY = ri.real(21, 0);
        d.ratio = ri.real(40, 1);
        double p0 = ri.real(41, 0), p1 = ri.real(42, 2 * std::numbers::pi), dp = p1 - p0;
        if (std::abs(dp) < 1e-12 || std::abs(dp - 2 * std::numbers::pi) < 1e-9) {
            p0 = 0, p1 = 2 * std::numbers::pi;
        } else if (mirror) {
            double n0 = reduceAngle(-p1), n1 = reduceAngle(-p0);
            if (!(n1 > n0)) n1 += 2 * std::numbers::pi;
            p0 = n0, p1 = n1;
        }
        d.startParam = p0;
        d.endParam = p1;
        core::setPayload(ent, d);
    } else if (kind == "LWPOLYLINE") {
        core::PolylineData p;
        int64_t flags = ri.integer(70, 0);
        p.closed = (flags & 1) != 0;
        p.constantWidth = ri.real(43, 0);
        // Vertices are as many as the file holds: the count group (90) is not trusted. The lists are
        // sized first, and bulges and widths are only kept when some vertex has one.
        int64_t count = 0;
        bool anyBulge = false, anyWidth = false;
        for (int64_t i = s + 1; i < e && t.code(i) != 1001; ++i) {
            int code = t.code(i);
            if (code == 10) ++count;
            else if (count > 0 && code == 42) anyBulge |= real(t, i) != 0;
            else if (count > 0 && (code == 40 || code == 41)) anyWidth |= real(t, i) != 0;
        }
        std::vector<core::Point2> pts;
        std::vector<double> bulges, widths;
        pts.reserve(static_cast<size_t>(count));
        if (anyBulge) bulges.reserve(static_cast<size_t>(count));
        if (anyWidth) widths.reserve(static_cast<size_t>(count) * 2);
        for (int64_t i = s + 1; i < e; ++i) {
            int code = t.code(i);
            if (code == 10) {
                pts.push_back(core::Point2{sx * real(t, i), 0.0});
                if (anyBulge) bulges.push_back(0.0);
                if (anyWidth) widths.push_back(0.0), widths.push_back(0.0);
            } else if (pts.empty()) {
                continue;
            } else if (code == 20) {
                pts.back().y = real(t, i);
            } else if (code == 42 && anyBulge) {
                bulges.back() = real(t, i) * sx;
            } else if ((code == 40 || code == 41) && anyWidth) {
                widths[widths.size() - (code == 40 ? 2 : 1)] = real(t, i);
            } else if (code == 1001) {
                break;
            }
        }
        p.vertices = rt::List<core::Point2>::withCapacity(count);
        for (const core::Point2& q : pts) p.vertices.push(q);
        if (anyBulge) {
            p.bulges = rt::List<double>::withCapacity(count);
            for (double b : bulges) p.bulges.push(b);
        }
        if (anyWidth) {
            p.widths = rt::List<double>::withCapacity(count * 2);
            for (double w : widths) p.widths.push(w);
        }
        core::setPayload(ent, std::move(p));
    } else if (kind == "POLYLINE") {
        int64_t f = ri.integer(70, 0);
        if (f & 64) {
            noteSkipped(state, "polyface mesh");
            return false;
        }
        if (f & 16) {
            noteSkipped(state, "polygon mesh");
            return false;
        }
        if (f & 8) {
            noteCount(state, "3D polylines flattened to 2D", ent.handle);
            mirror = false;
            ent.normal = core::Point3{0, 0, 1};
        }
        core::PolylineData p;
        p.closed = (ri.integer(70, 0) & 1) != 0;
        p.constantWidth = ri.real(40, 0);
        readPolylineVertices(t, followers, p);
        if (mirror) {
            rt::List<core::Point2> v;
            for (const core::Point2& q : p.vertices) v.push(core::Point2{-q.x, q.y});
            p.vertices = v;
            rt::List<double> b;
            for (double x : p.bulges) b.push(-x);
            p.bulges = b;
        }
        core::setPayload(ent, std::move(p));
    } else if (kind == "SPLINE") {
        core::SplineData d;
        int64_t flags = ri.integer(70, 0);
        d.closed = (flags & 1) != 0;
        d.periodic = (flags & 2) != 0;
        d.rational = (flags & 4) != 0;
        d.degree = std::clamp<int64_t>(ri.integer(71, 3), 1, 25);
        bool anyWeight = false;
        for (int64_t i = s + 1; i < e; ++i) {
            switch (t.code(i)) {
            case 40: d.knots.push(real(t, i)); break;
            case 10: d.controlPoints.push(core::Point2{real(t, i), i + 1 < e && t.code(i + 1) == 20 ? real(t, i + 1) : 0}); break;
            case 41: {
                double w = real(t, i, 1.0);
                anyWeight |= w != 1.0;
                d.weights.push(w);
                break;
            }
            case 11: d.fitPoints.push(core::Point2{real(t, i), i + 1 < e && t.code(i + 1) == 21 ? real(t, i + 1) : 0}); break;
            default: break;
            }
        }
        if (!anyWeight) d.weights = {};
        d.startTangentX = ri.real(12, 0), d.startTangentY = ri.real(22, 0);
        d.endTangentX = ri.real(13, 0), d.endTangentY = ri.real(23, 0);
        d.fitTolerance = ri.real(44, 0);
        core::setPayload(ent, std::move(d));
    } else if (kind == "TEXT") {
        core::setPayload(ent, readText(t, s, e, 73, mirror));
    } else if (kind == "MTEXT") {
        core::MTextData d;
        d.x = ri.real(10, 0);
        d.y = ri.real(20, 0);
        d.height = ri.real(40, 2.5);
        std::string body;
        for (int64_t i = s + 1; i < e; ++i)
            if (t.code(i) == 3) body += t.value(i);
        for (int64_t i = s + 1; i < e; ++i)
            if (t.code(i) == 1) {
                body += t.value(i);
                break;
            }
        d.contents = decodeEscapes(decodeCaretCodes(body, true));
        d.refWidth = ri.real(41, 0);
        d.definedHeight = ri.real(46, 0);
        bool hasDirection = false, hasRgb = false, hasIndex = false;
        for (int64_t i = s + 1; i < e; ++i) {
            hasDirection |= t.code(i) == 11;
            hasRgb |= t.code(i) == 421;
            hasIndex |= t.code(i) == 63;
        }
        if (hasDirection) {
            double dx = ri.real(11, 0), dy = ri.real(21, 0);
            d.rotation = std::hypot(dx, dy) <= 1e-12 ? 0.0 : reduceAngle(std::atan2(dy, dx));
        } else {
            d.rotation = reduceAngle(ri.real(50, 0) * kDeg);
        }
        d.style = ri.text(7, "Standard"_s);
        int64_t a = ri.integer(71, 1);
        d.attachment = a >= 1 && a <= 9 ? a : 1;
        d.lineSpacingFactor = ri.real(44, 1.0);
        int64_t f = ri.integer(90, 0);
        // A fill with the drawing's window colour is a fill too.
        d.backgroundFlags = (f & 0x13) | ((f & 3) == 2 ? 1 : 0);
        if (hasRgb) d.backgroundColor = core::Color::rgb(ri.integer(421, 0) & 0xFFFFFF);
        else if (hasIndex) d.backgroundColor = colorOf(ri.integer(63, 7) < 0 ? 256 : ri.integer(63, 7));
        d.backgroundScale = ri.real(45, 1.5);
        d.columnType = ri.integer(75, 0);
        d.columnCount = std::clamp<int64_t>(ri.integer(76, 1), 1, kMaxColumns);
        d.columnWidth = ri.real(48, 0);
        d.columnGutter = ri.real(49, 0);
        std::vector<core::Handle> more = readMtextColumns(t, s, common.xdataStart, e, d);
        if (!more.empty() && ent.handle != 0) state.mtextColumns[ent.handle] = std::move(more);
        core::setPayload(ent, std::move(d));
    } else if (kind == "INSERT") {
        core::InsertData d;
        for (int64_t i = s + 1; i < e; ++i)
            if (t.code(i) == 2) {
                d.blockName = internName(state, t.value(i));
                break;
            }
        d.x = sx * ri.real(10, 0);
        d.y = ri.real(20, 0);
        d.scaleX = ri.real(41, 1);
        d.scaleY = ri.real(42, 1);
        d.scaleZ = ri.real(43, 1);
        d.rotation = ri.real(50, 0) * kDeg;
        if (mirror) {
            d.scaleX = -d.scaleX;
            d.rotation = reduceAngle(-d.rotation);
        }
        d.columnCount = std::clamp<int64_t>(ri.integer(70, 1), 1, kMaxRepeat);
        d.rowCount = std::clamp<int64_t>(ri.integer(71, 1), 1, kMaxRepeat);
        d.columnSpacing = sx * ri.real(44, 0);
        d.rowSpacing = ri.real(45, 0);
        for (auto [as, ae] : followers) {
            if (trim(t.value(as)) != "ATTRIB") continue;
            core::AttributeRecord a;
            core::Entity holder;
            readEntityCommon(t, as, ae, holder, state);
            a.layer = holder.layer;
            a.color = holder.color;
            a.linetype = holder.linetype;
            a.lineweight = holder.lineweight;
            a.linetypeScale = holder.linetypeScale;
            a.transparency = holder.transparency;
            a.visible = holder.visible;
            a.tag = findText(t, as, ae, 2, rt::Str());
            // An attribute's own extrusion decides its mirroring, not the insert's.
            a.text = readText(t, as, ae, 74, mirrored(t, as, xdataStart(t, as, ae)));
            a.flags = findInt(t, as, ae, 70, 0) & 15;
            if (holder.handle != 0 && state.entityXdicts.count(holder.handle))
                state.attributeHandles[ent.handle].emplace_back(holder.handle, a.tag);
            d.attributes.push(std::move(a));
        }
        if (auto array = readArrayParams(common)) ent.arrayLink = core::Boxed<core::ArrayLink>(std::move(*array));
        core::setPayload(ent, std::move(d));
    } else if (kind == "SOLID" || kind == "TRACE") {
        core::SolidData d;
        for (int c = 0; c < 3; ++c)
            d.corners.push(core::Point2{sx * ri.real(10 + c, 0), ri.real(20 + c, 0)});
        bool has13 = false;
        for (int64_t i = s + 1; i < e && !has13; ++i) has13 = t.code(i) == 13;
        d.corners.push(has13 ? core::Point2{sx * ri.real(13, 0), ri.real(23, 0)} : d.corners[2]);
        core::setPayload(ent, std::move(d));
    } else if (kind == "3DFACE") {
        core::PolylineData p;
        for (int c = 0; c < 3; ++c)
            p.vertices.push(core::Point2{ri.real(10 + c, 0), ri.real(20 + c, 0)});
        core::Point2 fourth{ri.real(13, 0), ri.real(23, 0)};
        if (std::abs(fourth.x - p.vertices[2].x) > 1e-9 || std::abs(fourth.y - p.vertices[2].y) > 1e-9)
            p.vertices.push(fourth);
        p.closed = true;
        core::setPayload(ent, std::move(p));
        noteCount(state, "3D faces read as closed polylines", ent.handle);
    } else if (kind == "HATCH") {
        readHatch(t, s, e, ent, state);
    } else if (int a = readAnnotationEntity(kind, t, s, e, common.xdataStart, common, ent, state)) {
        return a > 0;
    } else {
        noteSkipped(state, std::string(kind));
        return false;
    }
    // Elevation: the group that holds it for the kind, negated for the kinds given in the
    // extrusion's coordinates when those are mirrored; the kinds in world coordinates lie in plan.
    struct Elev {
        std::string_view kind;
        int code;
        bool negated;
        bool plan;
    };
    static constexpr Elev kElev[] = {
        {"LINE", 30, false, true},  {"CIRCLE", 30, true, false}, {"ARC", 30, true, false},
        {"ELLIPSE", 30, false, false}, {"POINT", 30, false, true}, {"TEXT", 30, true, false},
        {"MTEXT", 30, false, false}, {"INSERT", 30, true, false}, {"LWPOLYLINE", 38, true, false},
        {"POLYLINE", 30, true, false}, {"SPLINE", 0, false, false}, {"SOLID", 30, true, false},
        {"TRACE", 30, true, false}, {"3DFACE", 0, false, true},   {"HATCH", 30, false, false},
    };
    for (const Elev& el : kElev) {
        if (el.kind != kind) continue;
        if (el.code != 0) {
            double z = ri.real(el.code, 0);
            ent.elevation = el.negated && mirror ? -z : z;
        }
        if (el.plan) ent.normal = core::Point3{0, 0, 1};
    }
    return true;
}

void groupEntities(const DxfTags& t, int64_t start, int64_t end, DxfReadState& state, bool topLevel,
                   core::EntityList& out) {
    std::vector<std::pair<int64_t, int64_t>> followers;
    int64_t i = start;
    while (i < end && t.code(i) != 0) ++i;
    while (i < end) {
        int64_t e = std::min(recordEnd(t, i), end);
        std::string_view kind = trim(t.value(i));
        followers.clear();
        int64_t next = e;
        if (kind == "SEQEND" || kind == "VERTEX" || kind == "ATTRIB") {
            // Outside a POLYLINE or INSERT these belong to nothing.
            seeHandle(state, findHandle(t, i, e, 5));
            i = next;
            continue;
        }
        if (kind == "POLYLINE" || kind == "INSERT") {
            while (next < end && t.code(next) == 0 && (t.value(next) == "VERTEX" || t.value(next) == "ATTRIB")) {
                int64_t fe = std::min(recordEnd(t, next), end);
                followers.emplace_back(next, fe);
                seeHandle(state, findHandle(t, next, fe, 5));
                next = fe;
            }
            if (next < end && t.code(next) == 0 && t.value(next) == "SEQEND") {
                int64_t se = std::min(recordEnd(t, next), end);
                seeHandle(state, findHandle(t, next, se, 5));
                next = se;
            }
        }
        core::Entity ent;
        bool paper = false;
        if (readEntity(t, i, e, followers, ent, state, paper)) {
            if (topLevel && paper) state.paperEntities.push_back(std::move(ent));
            else out.push(std::move(ent));
        } else {
            seeHandle(state, findHandle(t, i, e, 5));
        }
        i = next;
    }
}

} // namespace zed::dxf
