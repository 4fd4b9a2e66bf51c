#include "edit/text_xform.hpp"

#include "query/pieces.hpp"

#include <algorithm>
#include <cmath>

namespace zed::edit {

namespace {

constexpr double kMaxOblique = 1.4835298641951802; // 85 degrees: steeper slants are unreadable

// The centre of the text's box, or its insertion point when the box cannot be measured.
Point2 boxCentre(const core::Drawing& drawing, const Entity& carrier, const core::TextData& text) {
    Entity probe = carrier;
    core::setPayload(probe, text);
    rt::List<Point2> box = query::textBox(drawing, probe);
    if (box.size() != 4) return {text.x, text.y};
    Point2 c{0, 0};
    for (const Point2& p : box) c.x += p.x / 4, c.y += p.y / 4;
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return {text.x, text.y};
    return c;
}

} // namespace

core::TextData applyTextMatrix(const core::TextData& text, const Matrix& m) {
    double s = std::sin(text.rotation), k = std::cos(text.rotation);
    Point2 u = applyVector(m, {k, s});
    double L = std::hypot(u.x, u.y);
    if (!(L >= 1e-300)) return text;
    core::TextData t = text;
    Point2 uh{u.x / L, u.y / L};
    Point2 p = applyPoint(m, {text.x, text.y});
    t.x = p.x, t.y = p.y;
    if (text.hAlign != 0 || text.vAlign != 0) {
        Point2 q = applyPoint(m, {text.alignX, text.alignY});
        t.alignX = q.x, t.alignY = q.y;
    }
    t.rotation = normAngle(std::atan2(u.y, u.x));
    Point2 v = applyVector(m, {-s, k});
    double h = std::fabs(uh.x * v.y - uh.y * v.x);
    t.height = text.height * h;
    if (h > 1e-300) t.widthFactor = text.widthFactor * L / h;
    double tn = std::tan(text.oblique);
    Point2 w = applyVector(m, {k * tn - s, s * tn + k});
    double den = uh.x * w.y - uh.y * w.x;
    if (std::fabs(den) > 1e-300)
        t.oblique = std::clamp(std::atan((uh.x * w.x + uh.y * w.y) / den), -kMaxOblique, kMaxOblique);
    return t;
}

core::TextData transformText(const core::Drawing& drawing, const Entity& carrier, const core::TextData& text,
                             const Matrix& m, bool mirrorText) {
    if (m.a * m.d >= m.b * m.c) return applyTextMatrix(text, m);
    double s = std::sin(text.rotation), k = std::cos(text.rotation);
    Point2 P = mirrorText ? Point2{text.x, text.y} : boxCentre(drawing, carrier, text);
    Matrix upLine = reflectionMatrix(P.x, P.y, P.x - s, P.y + k);
    Matrix baseLine = reflectionMatrix(P.x, P.y, P.x + k, P.y + s);
    Matrix viaUp = compose(m, upLine);
    Point2 dir = applyVector(viaUp, {k, s});
    double theta = std::atan2(dir.y, dir.x);
    bool useUp = std::cos(theta) > 1e-6 || (std::cos(theta) >= -1e-6 && std::sin(theta) > 0);
    Matrix composed = useUp ? viaUp : compose(m, baseLine);
    core::TextData t = applyTextMatrix(text, composed);
    if (mirrorText) {
        if (useUp) t.backward = !t.backward;
        else t.upsideDown = !t.upsideDown;
        if (text.hAlign != 0 || text.vAlign != 0) {
            Point2 q = applyPoint(m, {text.alignX, text.alignY});
            t.alignX = q.x, t.alignY = q.y;
        }
    }
    return t;
}

} // namespace zed::edit
