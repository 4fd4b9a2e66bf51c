#include "annot/anno.hpp"

#include "annot/dim7.hpp"
#include "annot/mtext7.hpp"
#include "core/tables.hpp"

#include <cmath>

namespace zed::annot {

using namespace rt::literals;
using core::Entity;
using core::EntityKind;
using geom::Point2;

namespace {

Point2 scaledAbout(Point2 centre, double s, Point2 p, Point2 from) {
    return {centre.x + s * (p.x - from.x), centre.y + s * (p.y - from.y)};
}

} // namespace

std::optional<int64_t> annoScaleIndex(const Entity& entity, const rt::Str& name) {
    const rt::Str key = name.lowercased();
    for (int64_t i = 0; i < entity.annoScales.size(); ++i)
        if (entity.annoScales[i].lowercased() == key) return i;
    return std::nullopt;
}

bool isAnnoScaleOf(const Entity& entity, const rt::Str& name) {
    return annoScaleIndex(entity, name).has_value();
}

rt::Str annoScaleOf(const core::Drawing& drawing, const Entity& entity) {
    const rt::Str current = drawing.header.annoScale;
    if (entity.annoScales.empty() || isAnnoScaleOf(entity, current)) return current;
    return entity.annoScales[0];
}

double annoScaleRatio(const core::Drawing& drawing, const rt::Str& name) {
    const std::optional<int64_t> i = core::findScaleIndex(drawing, name);
    if (!i) return 1.0;
    const core::AnnoScale& s = drawing.scales[*i];
    if (s.paperUnits == 0) return 1.0;
    const double r = s.drawingUnits / s.paperUnits;
    return r > 0 && std::isfinite(r) ? r : 1.0;
}

std::optional<Point2> annoAnchor(const Entity& e) {
    switch (e.kind()) {
    case EntityKind::TEXT:
    case EntityKind::ATTDEF: {
        const core::TextData* t = nullptr;
        if (const core::TextData* d = core::payloadIf<core::TextData>(e)) t = d;
        if (const core::AttDefData* a = core::payloadIf<core::AttDefData>(e)) t = &a->text;
        if (!t) return std::nullopt;
        if ((t->hAlign != 0 || t->vAlign != 0) && t->hAlign != 3 && t->hAlign != 5)
            return Point2{t->alignX, t->alignY};
        return Point2{t->x, t->y};
    }
    case EntityKind::MTEXT:
        if (const core::MTextData* m = core::payloadIf<core::MTextData>(e)) return Point2{m->x, m->y};
        return std::nullopt;
    case EntityKind::INSERT:
        if (const core::InsertData* i = core::payloadIf<core::InsertData>(e)) return Point2{i->x, i->y};
        return std::nullopt;
    case EntityKind::DIMENSION:
        if (const core::DimensionData* d = core::payloadIf<core::DimensionData>(e))
            return Point2{d->defX, d->defY};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

core::TextData scaleTextPlacement(const core::TextData& text, double s, const std::optional<Point2>& base) {
    core::TextData t = text;
    const Point2 P{t.x, t.y}, Q{t.alignX, t.alignY};
    const bool justified = t.hAlign != 0 || t.vAlign != 0;
    const Point2 B = justified && t.hAlign != 3 && t.hAlign != 5 ? Q : P;
    const Point2 C = base ? *base : B;
    const Point2 nP = scaledAbout(C, s, P, B);
    t.x = nP.x, t.y = nP.y;
    if (justified) {
        const Point2 nQ = scaledAbout(C, s, Q, B);
        t.alignX = nQ.x, t.alignY = nQ.y;
    }
    t.height *= s;
    return t;
}

Entity adaptToAnnoScale(const core::Drawing&, const Entity& entity, double s,
                        const std::optional<AnnoScaleEntry>& entry) {
    const AnnoScaleEntry E = entry.value_or(AnnoScaleEntry{});
    const std::optional<Point2> base = E.hasBasePoint ? std::optional<Point2>(E.basePoint) : std::nullopt;
    Entity e = entity;
    switch (entity.kind()) {
    case EntityKind::TEXT:
        if (const core::TextData* t = core::payloadIf<core::TextData>(entity))
            core::setPayload(e, scaleTextPlacement(*t, s, base));
        break;
    case EntityKind::ATTDEF:
        if (const core::AttDefData* a = core::payloadIf<core::AttDefData>(entity)) {
            core::AttDefData d = *a;
            d.text = scaleTextPlacement(a->text, s, base);
            core::setPayload(e, std::move(d));
        }
        break;
    case EntityKind::MTEXT:
        if (const core::MTextData* m = core::payloadIf<core::MTextData>(entity)) {
            core::MTextData d = *m;
            d.height *= s;
            d.contents = mtextHeightCodes(m->contents, s);
            if (base) d.x = base->x, d.y = base->y;
            d.refWidth = E.width > 0 ? E.width : m->refWidth * s;
            core::setPayload(e, std::move(d));
            const MTextColumns c = mtextColumns(entity);
            if (c.type == 1 || c.type == 2) {
                const MTextColumns k = scaleColumns(c, s);
                e = setMtextColumns(e, k.type, k.count, k.width, k.gutter, k.heights, k.autoHeight,
                                    k.flowReversed);
            }
        }
        break;
    case EntityKind::INSERT:
        if (const core::InsertData* i = core::payloadIf<core::InsertData>(entity)) {
            core::InsertData d = *i;
            const Point2 O{i->x, i->y}, N = base ? *base : O;
            d.x = N.x, d.y = N.y;
            d.scaleX *= s, d.scaleY *= s, d.scaleZ *= s;
            d.columnSpacing *= s, d.rowSpacing *= s;
            rt::List<core::AttributeRecord> attrs;
            for (core::AttributeRecord a : i->attributes) {
                const Point2 p = scaledAbout(N, s, {a.text.x, a.text.y}, O);
                const Point2 q = scaledAbout(N, s, {a.text.alignX, a.text.alignY}, O);
                a.text.x = p.x, a.text.y = p.y, a.text.alignX = q.x, a.text.alignY = q.y;
                a.text.height *= s;
                attrs.push(a);
            }
            d.attributes = attrs;
            core::setPayload(e, std::move(d));
        }
        break;
    case EntityKind::HATCH:
        if (const core::HatchData* h = core::payloadIf<core::HatchData>(entity);
            h && !h->solidFill && h->gradientName.empty()) {
            core::HatchData d = *h;
            d.patternScale *= s;
            d.patternSpacing *= s;
            core::setPayload(e, std::move(d));
        }
        break;
    case EntityKind::DIMENSION:
        if (const core::DimensionData* dim = core::payloadIf<core::DimensionData>(entity)) {
            core::DimensionData d = *dim;
            if (base) d.defX = base->x, d.defY = base->y;
            if (E.hasContentPoint) {
                d.textX = E.contentPoint.x, d.textY = E.contentPoint.y;
                d.textUserPosition = true;
            } else if (d.textUserPosition) {
                d.textX += d.defX - dim->defX, d.textY += d.defY - dim->defY;
            }
            core::setPayload(e, std::move(d));
        }
        break;
    case EntityKind::MULTILEADER:
        if (const core::MLeaderData* m = core::payloadIf<core::MLeaderData>(entity)) {
            core::MLeaderData d = *m;
            d.textHeight *= s;
            d.text = mtextHeightCodes(m->text, s);
            d.landingGap *= s, d.doglegLength *= s, d.arrowSize *= s;
            d.textWidth = E.width > 0 ? E.width : m->textWidth * s;
            const bool text = m->blockName.empty();
            const Point2 pos = text ? Point2{m->textX, m->textY} : Point2{m->blockX, m->blockY};
            Point2 A{m->textX, m->textY};
            for (const rt::List<Point2>& l : m->leaders)
                if (!l.empty()) {
                    A = l[l.size() - 1];
                    break;
                }
            const Point2 np = E.hasContentPoint ? E.contentPoint : scaledAbout(A, s, pos, A);
            if (text)
                d.textX = np.x, d.textY = np.y;
            else
                d.blockX = np.x, d.blockY = np.y;
            core::setPayload(e, std::move(d));
        }
        break;
    default:
        break;
    }
    return e;
}

geom::Point2 dimDefaultTextPosition(const core::Drawing& drawing, const core::DimensionData& dim) {
    const DimGeometry g = dimensionGeometry(drawing, dim, true, 0);
    return {g.textX, g.textY};
}

Entity scaleEntityForAnno(const core::Drawing& drawing, const Entity& entity, const rt::Str& from,
                          const rt::Str& to) {
    if (!entity.annotative || from.lowercased() == to.lowercased()) return entity;
    const double F = annoScaleRatio(drawing, to) / annoScaleRatio(drawing, from);
    // The entity keeps only the names of its scales, so there are no stored positions to go back
    // to: the sizes are converted and positions scaled about the anchor.
    Entity e = adaptToAnnoScale(drawing, entity, F, std::nullopt);
    if (const core::DimensionData* d = core::payloadIf<core::DimensionData>(e);
        d && !d->textUserPosition && d->dimType != 4 && d->dimType != 5) {
        core::DimensionData at = *d;
        at.overrides.set("DIMSCALE"_s, annoScaleRatio(drawing, to));
        const Point2 t = dimDefaultTextPosition(drawing, at);
        core::DimensionData moved = *d;
        moved.textX = t.x, moved.textY = t.y;
        core::setPayload(e, std::move(moved));
    }
    return e;
}

} // namespace zed::annot
