// Pieces of text-bearing entities: the box around the laid-out text (TEXT, MTEXT, ATTDEF shown by
// its tag) with its insertion snap, the estimated boxes used when a layout gives none, and the
// plain text of MTEXT contents.
#include "annot/mtext.hpp"
#include "annot/mtext7.hpp"
#include "annot/text.hpp"
#include "geom/vec.hpp"
#include "query/pieces.hpp"
#include "shx/text.hpp"

#include <algorithm>
#include <cmath>

namespace zed::query {

using core::Entity;
using core::EntityKind;
using namespace rt::literals;

namespace {

// The anchor of a TEXT or ATTDEF: the alignment point when it is justified other than left, aligned
// or fit; the insertion point otherwise.
Point2 anchorOf(const core::TextData& t) {
    if ((t.hAlign != 0 || t.vAlign != 0) && t.hAlign != 3 && t.hAlign != 5) return Point2{t.alignX, t.alignY};
    return Point2{t.x, t.y};
}

bool finiteBox(const rt::List<Point2>& box) {
    if (box.size() != 4) return false;
    for (const Point2& p : box)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

// The box of a single-line text as it is placed: 0 to its width along the baseline and 0 to its
// height across, mirrored by the backward and upside-down flags; a column for vertical text.
rt::List<Point2> placedTextBox(const core::Drawing& drawing, const core::TextData& t, const rt::Str& shown) {
    if (!std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.rotation)) return {};
    shx::TextPlacement p = shx::placeText(drawing, nullptr, t.x, t.y, t.height, shown, t.rotation, t.style,
                                          t.widthFactor, t.oblique, t.hAlign, t.vAlign, t.alignX, t.alignY,
                                          t.backward, t.upsideDown);
    if (!(p.width > 0)) return {};
    const double c = std::cos(p.rotation), s = std::sin(p.rotation);
    auto at = [&](double u, double v) { return Point2{p.x + u * c - v * s, p.y + u * s + v * c}; };
    if (p.vertical) {
        const double half = std::max(p.widthFactor, 0.01) * p.height / 2;
        return {at(-half, -p.width), at(half, -p.width), at(half, 0), at(-half, 0)};
    }
    const double w = p.backward ? -p.width : p.width, h = p.upsideDown ? -p.height : p.height;
    return {at(0, 0), at(w, 0), at(w, h), at(0, h)};
}

} // namespace

rt::Str textOfEntity(const rt::Str& contents) {
    return annot::mtextPlainText(contents);
}

rt::List<Point2> approxTextBox(double x, double y, double height, double rotation, double widthFactor, int64_t h,
                               int64_t v, Point2 align, const rt::Str& text) {
    // A "%%" control code and the letter after it count as one character.
    int64_t n = text.count();
    std::string_view bytes = text.view();
    for (size_t at = bytes.find("%%"); at != std::string_view::npos; at = bytes.find("%%", at + 3)) n -= 2;
    double c = std::cos(rotation), s = std::sin(rotation);
    double width = widthFactor * static_cast<double>(std::max<int64_t>(n, 1)) * height * 0.6;
    Point2 base{x, y};
    double ox = 0, oy = 0;
    if ((h == 3 || h == 5) && (align.x != x || align.y != y)) {
        width = std::hypot(align.x - x, align.y - y);
        const Point2 u = geom::unitOrZero({align.x - x, align.y - y});
        c = u.x, s = u.y;
    } else if (h != 0 || v != 0) {
        base = align;
        ox = h == 4 ? -0.5 * width : h == 2 ? -width : h == 1 ? -0.5 * width : 0.0;
        oy = v == 2 ? -0.5 * height : v == 3 ? -height : h == 4 ? -0.5 * height : 0.0;
        if (v == 1) oy = 0.2 * height;
    }
    Point2 k0{base.x + ox * c - oy * s, base.y + ox * s + oy * c};
    Point2 k1{k0.x + width * c, k0.y + width * s};
    Point2 k2{k1.x - height * s, k1.y + height * c};
    Point2 k3{k0.x - height * s, k0.y + height * c};
    return {k0, k1, k2, k3};
}

rt::List<Point2> approxMtextBox(const core::MTextData& m) {
    rt::List<rt::Str> lines = textOfEntity(m.contents).replacing("\\P"_s, "\n"_s).split("\n"_s);
    int64_t chars = 1;
    for (const rt::Str& line : lines) chars = std::max(chars, line.count());
    int64_t L = std::max<int64_t>(lines.size(), 1);
    double total = (static_cast<double>(L - 1) * 1.6667 * m.lineSpacingFactor + 1) * m.height;
    double width = m.refWidth > 0 ? m.refWidth : static_cast<double>(chars) * m.height * 0.6;
    int64_t a = std::clamp<int64_t>(m.attachment, 1, 9) - 1;
    double row = static_cast<double>(a / 3), column = static_cast<double>(a % 3);
    double c = std::cos(m.rotation), s = std::sin(m.rotation);
    double tx = m.x - 0.5 * column * width * c + 0.5 * row * total * -s;
    double ty = m.y - 0.5 * column * width * s + 0.5 * row * total * c;
    return {Point2{tx + total * s, ty - total * c}, Point2{tx + width * c + total * s, ty + width * s - total * c},
            Point2{tx + width * c, ty + width * s}, Point2{tx, ty}};
}

rt::List<Point2> textBox(const core::Drawing& drawing, const Entity& e) {
    if (const auto* t = core::payloadIf<core::TextData>(e); t && e.kind() == EntityKind::TEXT) {
        rt::List<Point2> box = placedTextBox(drawing, *t, t->contents);
        if (finiteBox(box)) return box;
        return approxTextBox(t->x, t->y, t->height, t->rotation, t->widthFactor, t->hAlign, t->vAlign,
                             Point2{t->alignX, t->alignY}, t->contents);
    }
    if (const auto* m = core::payloadIf<core::MTextData>(e)) {
        // The laid-out box runs from its top left corner around; the pieces keep lower-left first.
        if (std::isfinite(m->x) && std::isfinite(m->y) && std::isfinite(m->rotation) && !m->contents.empty()) {
            rt::List<Point2> c = annot::mtextEntityCorners(drawing, e, *m);
            rt::List<Point2> box{c.get(3).value_or(Point2{}), c.get(2).value_or(Point2{}), c.get(1).value_or(Point2{}),
                                 c.get(0).value_or(Point2{})};
            if (c.size() == 4 && finiteBox(box) && (box[0] != box[1] || box[1] != box[2])) return box;
        }
        return approxMtextBox(*m);
    }
    if (const auto* a = core::payloadIf<core::AttDefData>(e)) {
        const core::TextData& t = a->text;
        rt::List<Point2> box = placedTextBox(drawing, t, a->tag);
        if (finiteBox(box)) return box;
        return approxTextBox(t.x, t.y, t.height, t.rotation, t.widthFactor, t.hAlign, t.vAlign,
                             Point2{t.alignX, t.alignY}, a->tag);
    }
    return {};
}

void addTextPieces(EntityExtent& out, const core::Drawing& drawing, const Entity& e) {
    switch (e.kind()) {
    case EntityKind::TEXT: {
        addTextBoxPieces(out, textBox(drawing, e));
        Point2 a = anchorOf(core::payloadOf<core::TextData>(e));
        addSnapPoint(out, a.x, a.y, SnapKind::Insertion, false);
        break;
    }
    case EntityKind::MTEXT: {
        const auto& m = core::payloadOf<core::MTextData>(e);
        addTextBoxPieces(out, textBox(drawing, e));
        addSnapPoint(out, m.x, m.y, SnapKind::Insertion, false);
        break;
    }
    case EntityKind::ATTDEF: {
        addTextBoxPieces(out, textBox(drawing, e));
        Point2 p = anchorOf(core::payloadOf<core::AttDefData>(e).text);
        addSnapPoint(out, p.x, p.y, SnapKind::Insertion, false);
        break;
    }
    default:
        break;
    }
}

} // namespace zed::query
