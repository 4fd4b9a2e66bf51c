#include "edit/api.hpp"

#include "edit/path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

namespace zed::edit {

using namespace rt::literals;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kAngleStep = 1e-6;

void addInt(std::string& s, int64_t v) {
    s += std::to_string(v);
}

void addN(std::string& s, double v, double step) {
    addInt(s, roundKey(v, step));
}

void addQ(std::string& s, double x, double y, double step) {
    addN(s, x, step);
    s += ',';
    addN(s, y, step);
}

std::string polylineVertexText(const core::PolylineData& p, double g) {
    std::string s;
    for (int64_t i = 0; i < p.vertices.size(); ++i) {
        addQ(s, p.vertices[i].x, p.vertices[i].y, g);
        s += '/';
        addN(s, bulgeAt(p.bulges, i), kAngleStep);
        s += ';';
    }
    return s;
}

std::string widthText(const core::PolylineData& p, double g) {
    std::string s;
    for (double w : p.widths) {
        addN(s, w, g);
        s += ';';
    }
    return s;
}

double effectiveTolerance(double tolerance) {
    return tolerance > 1e-12 ? tolerance : 1e-12;
}

std::string geometryKey(const Entity& e, double t) {
    const double g = 2 * t, a = kAngleStep;
    std::string s;
    switch (e.kind()) {
    case EntityKind::LINE: {
        const auto& l = core::payloadOf<core::LineData>(e);
        std::string p1, p2;
        addQ(p1, l.startX, l.startY, g);
        addQ(p2, l.endX, l.endY, g);
        if (p2 < p1) std::swap(p1, p2);
        return "L" + p1 + ";" + p2;
    }
    case EntityKind::RAY: {
        const auto& r = core::payloadOf<core::RayData>(e);
        s = "R";
        addQ(s, r.baseX, r.baseY, g);
        s += ';';
        addQ(s, r.dirX, r.dirY, a);
        return s;
    }
    case EntityKind::XLINE: {
        const auto& r = core::payloadOf<core::RayData>(e);
        double dx = r.dirX, dy = r.dirY;
        if (dx < 0 || (dx == 0 && dy < 0)) dx = -dx, dy = -dy;
        s = "X";
        addQ(s, dx, dy, a);
        s += ';';
        addN(s, r.baseX * dy - r.baseY * dx, g);
        return s;
    }
    case EntityKind::LWPOLYLINE: {
        const auto& p = core::payloadOf<core::PolylineData>(e);
        s = "W";
        s += p.closed ? "true" : "false";
        s += ';';
        addN(s, p.constantWidth, g);
        s += ';';
        addInt(s, p.widths.size());
        s += ';';
        // The widths themselves, not only how many there are: polylines that differ in width differ.
        std::string text = widthText(p, g) + "|" + polylineVertexText(p, g);
        if (auto rev = reverseEntity(e)) {
            const core::PolylineData* rp = core::payloadIf<core::PolylineData>(*rev);
            if (rp) {
                std::string other = widthText(*rp, g) + "|" + polylineVertexText(*rp, g);
                if (other < text) text = other;
            }
        }
        return s + text;
    }
    case EntityKind::CIRCLE: {
        const auto& c = core::payloadOf<core::CircleData>(e);
        s = "C";
        addQ(s, c.centerX, c.centerY, g);
        s += ';';
        addN(s, c.radius, g);
        return s;
    }
    case EntityKind::ARC: {
        const auto& c = core::payloadOf<core::ArcData>(e);
        s = "A";
        addQ(s, c.centerX, c.centerY, g);
        s += ';';
        addN(s, c.radius, g);
        s += ';';
        addQ(s, c.centerX + c.radius * std::cos(c.startAngle), c.centerY + c.radius * std::sin(c.startAngle), g);
        s += ';';
        addQ(s, c.centerX + c.radius * std::cos(c.endAngle), c.centerY + c.radius * std::sin(c.endAngle), g);
        return s;
    }
    case EntityKind::ELLIPSE: {
        const auto& el = core::payloadOf<core::EllipseData>(e);
        s = "E";
        addQ(s, el.centerX, el.centerY, g);
        s += ';';
        addQ(s, el.majorX, el.majorY, g);
        s += ';';
        addN(s, el.ratio, a);
        s += ';';
        addN(s, el.startParam, a);
        s += ';';
        addN(s, el.endParam, a);
        return s;
    }
    case EntityKind::POINT: {
        const auto& p = core::payloadOf<core::PointData>(e);
        s = "P";
        addQ(s, p.x, p.y, g);
        return s;
    }
    case EntityKind::TEXT: {
        const auto& tx = core::payloadOf<core::TextData>(e);
        s = "T";
        addQ(s, tx.x, tx.y, g);
        s += ';';
        addN(s, tx.height, g);
        s += ';';
        addN(s, tx.rotation, a);
        s += ';';
        s += tx.contents.view();
        s += ';';
        s += tx.style.lowercased().view();
        return s;
    }
    case EntityKind::MTEXT: {
        const auto& m = core::payloadOf<core::MTextData>(e);
        s = "M";
        addQ(s, m.x, m.y, g);
        s += ';';
        addN(s, m.height, g);
        s += ';';
        addN(s, m.rotation, a);
        s += ';';
        s += m.contents.view();
        return s;
    }
    case EntityKind::INSERT: {
        const auto& in = core::payloadOf<core::InsertData>(e);
        s = "I";
        s += in.blockName.lowercased().view();
        s += ';';
        addQ(s, in.x, in.y, g);
        s += ';';
        addN(s, in.scaleX, a);
        s += ';';
        addN(s, in.scaleY, a);
        s += ';';
        addN(s, in.rotation, a);
        s += ';';
        addInt(s, in.columnCount);
        s += 'x';
        addInt(s, in.rowCount);
        // Array spacings and attribute values make references that look different: never repeats.
        s += ';';
        addN(s, in.columnSpacing, g);
        s += 'x';
        addN(s, in.rowSpacing, g);
        for (const core::AttributeRecord& at : in.attributes) {
            s += ';';
            // Lengths first, so that no value can be made to read as another tag and value.
            addInt(s, at.tag.byteSize());
            s += ':';
            s += at.tag.view();
            s += '=';
            addInt(s, at.text.contents.byteSize());
            s += ':';
            s += at.text.contents.view();
        }
        return s;
    }
    case EntityKind::SOLID: {
        const auto& so = core::payloadOf<core::SolidData>(e);
        s = "S";
        for (const Point2& p : so.corners) {
            addQ(s, p.x, p.y, g);
            s += ';';
        }
        return s;
    }
    default: return {};
    }
}

struct Interval {
    double low, high;
    int64_t index;
};

} // namespace

rt::Str overkillGeometryKey(const Entity& e, double tolerance) {
    return rt::Str(geometryKey(e, effectiveTolerance(tolerance)));
}

EditResult overkill(const core::Drawing&, const rt::List<Entity>& entities, double tolerance, bool ignore,
                    bool partial, bool end) {
    const double t = effectiveTolerance(tolerance);
    const double g = 2 * t;
    const int64_t n = entities.size();
    std::vector<char> deleted(n, 0), changed(n, 0);
    std::vector<core::EntityPayload> replacement(n);
    int64_t duplicates = 0, overlaps = 0;

    // Property keys repeat across a selection: compute each distinct one once per entity.
    std::vector<std::string> props(n);
    if (!ignore)
        for (int64_t i = 0; i < n; ++i) props[i] = std::string(propertyKeyOf(entities[i]).view());

    // 1. Lines of no length.
    for (int64_t i = 0; i < n; ++i) {
        if (const auto* l = core::payloadIf<core::LineData>(entities[i])) {
            double len = std::hypot(l->endX - l->startX, l->endY - l->startY);
            if (len <= t) deleted[i] = 1, ++duplicates;
        }
    }
    // 2. Repeats.
    {
        std::unordered_map<std::string, int64_t> firstSeen;
        firstSeen.reserve(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) {
            if (deleted[i]) continue;
            std::string key = geometryKey(entities[i], t);
            if (key.empty()) continue;
            std::string full = props[i] + "#" + key;
            if (!firstSeen.emplace(std::move(full), i).second) deleted[i] = 1, ++duplicates;
        }
    }
    // Groups kept in first-insertion order, members in selection order.
    auto grouped = [&](auto keyOf) {
        std::unordered_map<std::string, size_t> where;
        std::vector<std::vector<int64_t>> groups;
        for (int64_t i = 0; i < n; ++i) {
            if (deleted[i]) continue;
            std::string key;
            if (!keyOf(i, key)) continue;
            auto [it, fresh] = where.emplace(std::move(key), groups.size());
            if (fresh) groups.emplace_back();
            groups[it->second].push_back(i);
        }
        return groups;
    };
    // 3. Collinear lines.
    auto lineGroups = grouped([&](int64_t i, std::string& key) {
        const auto* l = core::payloadIf<core::LineData>(entities[i]);
        // Lines with coordinates that are not numbers cannot be ordered along a direction.
        if (!l || !std::isfinite(l->startX + l->startY + l->endX + l->endY)) return false;
        double dx = l->endX - l->startX, dy = l->endY - l->startY, len = std::hypot(dx, dy);
        double ux = 0, uy = 0;
        if (len >= 1e-9) ux = dx / len, uy = dy / len;
        if (ux < -1e-12 || (std::fabs(ux) <= 1e-12 && uy < 0)) ux = -ux, uy = -uy;
        key = props[i] + "#";
        addN(key, std::atan2(uy, ux), 1e-7);
        key += ';';
        addN(key, uy * l->startX - l->startY * ux, 20 * t);
        return true;
    });
    std::vector<Interval> iv;
    for (const auto& group : lineGroups) {
        if (group.size() < 2) continue;
        const auto& first = core::payloadOf<core::LineData>(entities[group[0]]);
        double ox = first.startX, oy = first.startY;
        double dx = first.endX - ox, dy = first.endY - oy, len = std::hypot(dx, dy);
        double vx = len >= 1e-9 ? dx / len : 0, vy = len >= 1e-9 ? dy / len : 0;
        iv.clear();
        for (int64_t i : group) {
            const auto& l = core::payloadOf<core::LineData>(entities[i]);
            double p1 = (l.startX - ox) * vx + (l.startY - oy) * vy;
            double p2 = (l.endX - ox) * vx + (l.endY - oy) * vy;
            iv.push_back({std::min(p1, p2), std::max(p1, p2), i});
        }
        std::stable_sort(iv.begin(), iv.end(), [](const Interval& x, const Interval& y) { return x.low < y.low; });
        size_t k = 0;
        while (k < iv.size()) {
            const Interval& A = iv[k];
            double h = A.high;
            bool grew = false;
            size_t j = k + 1;
            for (; j < iv.size(); ++j) {
                const Interval& B = iv[j];
                if (B.high <= h + t && B.low <= h + t) {
                    deleted[B.index] = 1, ++overlaps;
                } else if ((partial && B.low < h - t) || (end && h - t <= B.low && B.low <= h + t)) {
                    deleted[B.index] = 1, ++overlaps;
                    h = std::max(h, B.high);
                    grew = true;
                } else {
                    break;
                }
            }
            if (grew) {
                const auto& l = core::payloadOf<core::LineData>(entities[A.index]);
                double ps = (l.startX - ox) * vx + (l.startY - oy) * vy;
                double pe = (l.endX - ox) * vx + (l.endY - oy) * vy;
                Point2 lo{ox + A.low * vx, oy + A.low * vy}, hi{ox + h * vx, oy + h * vy};
                core::LineData r = pe < ps ? core::LineData{hi.x, hi.y, lo.x, lo.y} : core::LineData{lo.x, lo.y, hi.x, hi.y};
                changed[A.index] = 1;
                replacement[A.index] = core::makePayload(r);
            }
            k = j;
        }
    }
    // 4. Arcs of one circle.
    auto arcGroups = grouped([&](int64_t i, std::string& key) {
        const auto* a = core::payloadIf<core::ArcData>(entities[i]);
        if (!a || !std::isfinite(a->centerX + a->centerY + a->radius + a->startAngle + a->endAngle)) return false;
        key = props[i] + "#";
        addQ(key, a->centerX, a->centerY, g);
        key += ';';
        addN(key, a->radius, g);
        return true;
    });
    for (const auto& group : arcGroups) {
        if (group.size() < 2) continue;
        iv.clear();
        for (int64_t i : group) {
            const auto& a = core::payloadOf<core::ArcData>(entities[i]);
            double s = normAngle(a.startAngle);
            iv.push_back({s, s + sweepOf(a.startAngle, a.endAngle), i});
        }
        std::stable_sort(iv.begin(), iv.end(), [](const Interval& x, const Interval& y) { return x.low < y.low; });
        size_t k = 0;
        while (k < iv.size()) {
            const Interval& A = iv[k];
            double h = A.high;
            bool grew = false;
            size_t j = k + 1;
            for (; j < iv.size(); ++j) {
                const Interval& B = iv[j];
                if (B.high <= h + 1e-7) {
                    deleted[B.index] = 1, ++overlaps;
                } else if ((partial && B.low < h - 1e-7) || (end && B.low <= h + 1e-7)) {
                    deleted[B.index] = 1, ++overlaps;
                    h = B.high;
                    grew = true;
                } else {
                    break;
                }
            }
            if (grew) {
                const auto& a = core::payloadOf<core::ArcData>(entities[A.index]);
                changed[A.index] = 1;
                if (h - A.low >= kTwoPi - 1e-7)
                    replacement[A.index] = core::makePayload(core::CircleData{a.centerX, a.centerY, a.radius});
                else
                    replacement[A.index] = core::makePayload(
                        core::ArcData{a.centerX, a.centerY, a.radius, a.startAngle, normAngle(h)});
            }
            k = j;
        }
    }

    EditResult r;
    r.ok = true;
    for (int64_t i = 0; i < n; ++i) {
        if (deleted[i]) {
            r.deleted.push(entities[i].handle);
        } else if (changed[i]) {
            Entity e = entities[i];
            e.payload = replacement[i];
            r.changed.push(std::move(e));
        }
    }
    r.count = r.deleted.size();
    r.message = rt::Str::of(duplicates) + " duplicate(s) deleted, "_s + rt::Str::of(overlaps) +
                " overlapping object(s) or segment(s) deleted"_s;
    return r;
}

} // namespace zed::edit
