#include "annot/mleader7.hpp"

#include "annot/leader.hpp"
#include "annot/mtext7.hpp"
#include "cmd/annotation_services.hpp"
#include "core/tables.hpp"

#include "annot/vec2.hpp"

#include <cmath>
#include <numbers>

namespace zed::annot {

using namespace rt::literals;
using core::Entity;
using geom::Point2;

rt::List<Entity> mleaderGeometry(const core::Drawing& drawing, const Entity& entity) {
    const core::MLeaderData* m = core::payloadIf<core::MLeaderData>(entity);
    if (!m || entity.kind() != core::EntityKind::MULTILEADER) return {};
    core::MLeaderStyle style;
    style.name = "Standard"_s;
    if (std::optional<core::MLeaderStyle> found = core::getMLeaderStyle(drawing, m->style)) style = *found;
    double sc = style.scale > 0 ? style.scale : 1.0;
    if (entity.annotative) sc = cmd::getAnnoScaleFactor(drawing, entity);
    const double th = m->textHeight > 0 ? m->textHeight : style.textHeight * sc;
    const double lg = m->landingGap > 0 ? m->landingGap : style.landingGap * sc;
    const double A = m->arrowSize > 0 ? m->arrowSize : style.arrowSize * sc;
    const rt::Str arrowName = normalizeArrowName(style.arrowhead);
    constexpr double pi = std::numbers::pi;
    double a = m->textRotation;
    if (style.textAngleType == 2) {
        a = normalizeAngle(a);
        if (a > pi) a -= 2 * pi;
        if (a > pi / 2 + 1e-9)
            a -= pi;
        else if (a <= -(pi / 2 - 1e-9))
            a += pi;
    }
    const V2 d{std::cos(a), std::sin(a)}, up{-std::sin(a), std::cos(a)};

    CurrentProperties leaderProps;
    leaderProps.color = m->leaderColor == core::Color::byBlock() ? style.leaderColor : m->leaderColor;
    leaderProps.linetype = style.leaderLinetype.empty() ? "ByBlock"_s : style.leaderLinetype;
    leaderProps.lineweight = style.leaderLineweight;
    CurrentProperties textProps;
    textProps.color = m->textColor == core::Color::byBlock() ? style.textColor : m->textColor;

    std::optional<Entity> content;
    V2 corners[4];
    bool hasBox = false;
    const bool textContent = m->blockName.empty() && !m->text.empty();
    if (textContent) {
        core::MTextData t;
        t.x = m->textX, t.y = m->textY;
        t.height = th;
        t.contents = m->text;
        t.refWidth = m->textWidth;
        t.rotation = a;
        t.style = m->textStyle;
        int64_t att = m->textAttachment >= 1 && m->textAttachment <= 9 ? m->textAttachment : 1;
        if (style.textAlwaysLeft) att -= (att - 1) % 3;
        t.attachment = att;
        if (style.textFrame) {
            t.backgroundFlags = 16;
            t.backgroundScale = 1 + 2 * lg / std::max(th, 1e-9);
        }
        const rt::List<Point2> c = mtextCorners(drawing, t);
        content = makeEntity(std::move(t), textProps);
        if (c.size() == 4) {
            // Name the corners by where they lie in the text's own frame.
            V2 mid{0, 0};
            for (Point2 p : c)
                mid = mid + 0.25 * V2{p.x, p.y};
            for (Point2 p : c) {
                const V2 q = V2{p.x, p.y} - mid;
                const bool left = dot(q, d)<0, topSide = dot(q, up)> 0;
                corners[topSide ? (left ? 0 : 1) : (left ? 3 : 2)] = {p.x, p.y};
            }
            hasBox = true;
        }
    } else if (!m->blockName.empty()) {
        core::InsertData ins;
        ins.blockName = m->blockName;
        ins.x = m->blockX, ins.y = m->blockY;
        // The block scale, rotation and attribute values are kept in the record's spare fields.
        const double bs = m->scale > 0 && std::fabs(m->scale - 1) > 1e-12 ? m->scale
                          : style.blockScale > 0                          ? style.blockScale
                                                                          : 1.0;
        ins.scaleX = ins.scaleY = ins.scaleZ = bs;
        ins.rotation = m->extraValue;
        if (std::optional<core::Block> block = core::getBlock(drawing, m->blockName)) {
            const double c = std::cos(ins.rotation), s = std::sin(ins.rotation);
            auto place = [&](double x, double y) {
                const double px = x - block->baseX, py = y - block->baseY;
                return V2{ins.x + bs * (c * px - s * py), ins.y + bs * (s * px + c * py)};
            };
            for (const Entity& e : block->entities) {
                const core::AttDefData* def = core::payloadIf<core::AttDefData>(e);
                if (!def || def->constant) continue;
                core::AttributeRecord attr;
                attr.tag = def->tag;
                attr.text = def->text;
                attr.text.contents = m->overrides.get(def->tag).value_or(
                    m->overrides.get(def->tag.uppercased()).value_or(def->defaultValue));
                const V2 p = place(def->text.x, def->text.y), q = place(def->text.alignX, def->text.alignY);
                attr.text.x = p.x, attr.text.y = p.y, attr.text.alignX = q.x, attr.text.alignY = q.y;
                attr.text.height = def->text.height * std::fabs(bs);
                attr.text.rotation = def->text.rotation + ins.rotation;
                attr.flags = def->invisible ? 1 : 0;
                ins.attributes.push(attr);
            }
        }
        CurrentProperties blockProps;
        blockProps.color = style.blockColor == core::Color::byBlock() ? textProps.color : style.blockColor;
        content = makeEntity(std::move(ins), blockProps);
    }
    const V2 C = m->blockName.empty() ? V2{m->textX, m->textY} : V2{m->blockX, m->blockY};

    rt::List<Entity> out;
    std::optional<V2> lastEnd;
    for (const rt::List<Point2>& leader : m->leaders) {
        if (leader.empty()) continue;
        rt::List<Point2> pts = leader;
        const V2 L{leader[leader.size() - 1].x, leader[leader.size() - 1].y};
        lastEnd = L;
        std::optional<V2> landingEnd;
        if (style.attachmentDirection != 1 && style.landingOn) {
            const double sgn = dot(C - L, d) >= 0 ? 1.0 : -1.0;
            double dl = m->doglegLength;
            if (textContent && style.extendToText && hasBox) {
                double mn = 1e300;
                for (V2 c : corners)
                    mn = std::min(mn, dot(c - L, sgn * d));
                dl = std::max(dl, mn - lg);
            }
            if (dl > 0) {
                landingEnd = L + (sgn * dl) * d;
                pts.push(Point2{landingEnd->x, landingEnd->y});
            }
        }
        if (style.leaderType == 0 || pts.size() < 2) continue;
        const double first = std::hypot(pts[1].x - pts[0].x, pts[1].y - pts[0].y);
        const bool arrow = first > A / 2 && arrowName != "_NONE"_s;
        const double trim = arrow ? arrowLineTrim(arrowName, A) : 0.0;
        if (style.leaderType == 2 && leader.size() > 2) {
            if (auto e = leaderLineEntity(leader, trim, true, leaderProps)) out.push(*e);
            if (landingEnd) out.push(lineEntity(L.x, L.y, landingEnd->x, landingEnd->y, leaderProps));
        } else if (auto e = leaderLineEntity(pts, trim, false, leaderProps)) {
            out.push(*e);
        }
        if (arrow)
            for (const Entity& e :
                 arrowheadEntities(drawing, arrowName, pts[0].x, pts[0].y, pts[0].x - pts[1].x,
                                   pts[0].y - pts[1].y, A, leaderProps))
                out.push(e);
    }
    if (textContent && hasBox && lastEnd) {
        const V2 M = 0.5 * (corners[0] + corners[2]), v = *lastEnd - M;
        auto underline = [&](V2 p, V2 q, V2 shift) {
            out.push(lineEntity(p.x + shift.x, p.y + shift.y, q.x + shift.x, q.y + shift.y, leaderProps));
        };
        if (style.attachmentDirection != 1) {
            const int64_t type = dot(v, d) > 0 ? style.rightAttachment : style.leftAttachment;
            if (type == 5)
                underline(corners[3], corners[2], (-0.5 * lg) * up);
            else if (type == 6 || type == 8)
                underline(corners[0], corners[1], (-(1.4 * th + 0.5 * lg)) * up);
        } else if (dot(v, up) < 0) {
            if (style.bottomAttachment == 10) underline(corners[3], corners[2], (-lg) * up);
        } else if (style.topAttachment == 10) {
            underline(corners[0], corners[1], lg * up);
        }
    }
    if (content) out.push(*content);
    return out;
}

} // namespace zed::annot
