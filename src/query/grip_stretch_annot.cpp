// Grip stretch of the kinds whose grips move text, references, dimension points and frames. Grip
// numbering is that of gripPoints; only the payload changes, and every field a rule does not name
// keeps its value.
#include "query/grips.hpp"
#include "query/mathx.hpp"

#include <algorithm>
#include <cmath>

namespace zed::query {

using namespace core;

namespace {

// Same as a TEXT's fields, for an attribute carried by an INSERT: its anchor moves, and with it both
// of its points.
void moveText(TextData& t, Point2 p) {
    Point2 a = textAnchor(Point2{t.x, t.y}, t.hAlign, t.vAlign, Point2{t.alignX, t.alignY});
    double dx = p.x - a.x, dy = p.y - a.y;
    t.x += dx, t.y += dy, t.alignX += dx, t.alignY += dy;
}

MTextData stretchMText(MTextData m, int64_t i, Point2 p) {
    if (i == 0) {
        m.x = p.x, m.y = p.y;
        return m;
    }
    if (i != 1 && i != 2) return m;
    MTextWidthFrame f = mtextWidthFrame(m);
    double c = static_cast<double>((std::clamp<int64_t>(m.attachment, 1, 9) - 1) % 3);
    Point2 ins{m.x, m.y};
    double w = 0;
    if (i == 1) {
        // The right edge stays where it is.
        Point2 r{ins.x + f.cosA * (f.insetX + f.width), ins.y + f.sinA * (f.insetX + f.width)};
        w = (r.x - p.x) * f.cosA + (r.y - p.y) * f.sinA;
        if (!(w > 1e-9)) w = 1e-9;
        double k = w - c * w / 2;
        m.x = r.x - f.cosA * k, m.y = r.y - f.sinA * k;
    } else {
        // The left edge stays where it is.
        Point2 l{ins.x + f.cosA * f.insetX, ins.y + f.sinA * f.insetX};
        w = (p.x - l.x) * f.cosA + (p.y - l.y) * f.sinA;
        if (!(w > 1e-9)) w = 1e-9;
        m.x = l.x + f.cosA * (c * w / 2), m.y = l.y + f.sinA * (c * w / 2);
    }
    m.refWidth = w;
    return m;
}

InsertData stretchInsert(InsertData in, int64_t i, Point2 p) {
    if (i == 0) {
        double dx = p.x - in.x, dy = p.y - in.y;
        in.x = p.x, in.y = p.y;
        for (int64_t k = 0; k < in.attributes.size(); ++k)
            in.attributes.update(k, [&](AttributeRecord& a) {
                a.text.x += dx, a.text.y += dy, a.text.alignX += dx, a.text.alignY += dy;
            });
        return in;
    }
    if (i - 1 < in.attributes.size())
        in.attributes.update(i - 1, [&](AttributeRecord& a) { moveText(a.text, p); });
    return in;
}

DimensionData stretchDimension(DimensionData d, int64_t i, Point2 p) {
    int64_t n = dimGripPoints(d).size();
    if (i >= n) return d;
    if (i == n - 1) {
        d.textX = p.x, d.textY = p.y;
        d.textUserPosition = true;
        return d;
    }
    auto set = [&](double& x, double& y) { x = p.x, y = p.y; };
    switch (d.dimType) {
    case 2: { // two lines: first, second, third point, definition point, fourth point
        double* xs[] = {&d.p1X, &d.p2X, &d.p3X, &d.defX, &d.p4X};
        double* ys[] = {&d.p1Y, &d.p2Y, &d.p3Y, &d.defY, &d.p4Y};
        set(*xs[i], *ys[i]);
        break;
    }
    case 3: { // three points: the vertex first
        double* xs[] = {&d.p3X, &d.p1X, &d.p2X, &d.defX};
        double* ys[] = {&d.p3Y, &d.p1Y, &d.p2Y, &d.defY};
        set(*xs[i], *ys[i]);
        break;
    }
    case 4:
    case 5:
        if (i == 0)
            set(d.defX, d.defY);
        else
            set(d.p3X, d.p3Y);
        break;
    case 6:
        if (i == 0)
            set(d.p1X, d.p1Y);
        else
            set(d.p2X, d.p2Y);
        break;
    case 7: {
        double* xs[] = {&d.p1X, &d.p2X, &d.p3X, &d.p4X};
        double* ys[] = {&d.p1Y, &d.p2Y, &d.p3Y, &d.p4Y};
        set(*xs[i], *ys[i]);
        break;
    }
    case 8:
        if (i == 0) {
            set(d.p1X, d.p1Y);
        } else if (i == 1) {
            set(d.p2X, d.p2Y);
        } else {
            // The chord point stays on its circle about the definition point.
            double r = std::hypot(d.p3X - d.defX, d.p3Y - d.defY);
            double dx = p.x - d.defX, dy = p.y - d.defY, len = std::hypot(dx, dy);
            if (len > qEpsilon() && r > qEpsilon())
                d.p3X = d.defX + r * dx / len, d.p3Y = d.defY + r * dy / len;
            else
                set(d.p3X, d.p3Y);
        }
        break;
    default: { // rotated and aligned: first, second, definition point
        double* xs[] = {&d.p1X, &d.p2X, &d.defX};
        double* ys[] = {&d.p1Y, &d.p2Y, &d.defY};
        set(*xs[i], *ys[i]);
        break;
    }
    }
    return d;
}

MLeaderData stretchMLeader(MLeaderData m, int64_t i, Point2 p) {
    int64_t k = i;
    for (int64_t j = 0; j < m.leaders.size(); ++j) {
        int64_t n = m.leaders[j].size();
        if (k < n) {
            m.leaders.update(j, [&](rt::List<Point2>& line) { line.set(k, p); });
            return m;
        }
        k -= n;
    }
    if (k != 0) return m;
    // "Move text": the content, the block content and the landing end of every leader go together.
    double dx = p.x - m.textX, dy = p.y - m.textY;
    m.textX = p.x, m.textY = p.y;
    m.blockX += dx, m.blockY += dy;
    for (int64_t j = 0; j < m.leaders.size(); ++j) {
        int64_t n = m.leaders[j].size();
        if (n == 0) continue;
        m.leaders.update(j, [&](rt::List<Point2>& line) {
            Point2 q = line[n - 1];
            line.set(n - 1, Point2{q.x + dx, q.y + dy});
        });
    }
    return m;
}

ViewportData stretchViewport(ViewportData v, int64_t i, Point2 p) {
    if (v.id == 1) return v;
    bool clipped = v.clipBoundary != 0;
    if (i == (clipped ? 0 : 4)) {
        // The view stays: the same part of the model shows at the new place on the sheet.
        v.centerX = p.x, v.centerY = p.y;
        return v;
    }
    if (clipped || i > 3) return v;
    Point2 o = viewportCorners(v)[i ^ 2];
    double minX = std::min(o.x, p.x), maxX = std::max(o.x, p.x);
    double minY = std::min(o.y, p.y), maxY = std::max(o.y, p.y);
    double w = maxX - minX, h = maxY - minY;
    if (!(w > 0) || !(h > 0)) return v;
    double s = v.viewHeight > 0 ? v.height / v.viewHeight : 1.0;
    Point2 c{(minX + maxX) / 2, (minY + maxY) / 2};
    // The model point under the new centre stays where it was on the sheet: invert the old
    // model-to-sheet map at the new centre.
    double cs = std::cos(v.twist), sn = std::sin(v.twist);
    Point2 viewCenter = c;
    if (s * s >= 1e-300) {
        double dx = (c.x - v.centerX) / s, dy = (c.y - v.centerY) / s;
        viewCenter = Point2{v.viewCenterX + cs * dx + sn * dy, v.viewCenterY - sn * dx + cs * dy};
    }
    v.centerX = c.x, v.centerY = c.y;
    v.width = w, v.height = h;
    v.viewHeight = h / s;
    v.viewCenterX = viewCenter.x, v.viewCenterY = viewCenter.y;
    return v;
}

} // namespace

TextData stretchTextGrip(TextData t, int64_t i, Point2 p) {
    if (t.hAlign == 3 || t.hAlign == 5) {
        if (i == 0)
            t.x = p.x, t.y = p.y;
        else if (i == 1)
            t.alignX = p.x, t.alignY = p.y;
        return t;
    }
    if (i == 0) moveText(t, p);
    return t;
}

ImageData stretchImageCorner(ImageData im, int64_t k, Point2 p) {
    if (k < 0 || k > 3) return im;
    double w = static_cast<double>(im.widthPixels), h = static_cast<double>(im.heightPixels);
    Point2 corners[4] = {{im.x, im.y},
                         {im.x + w * im.uX, im.y + w * im.uY},
                         {im.x + w * im.uX + h * im.vX, im.y + w * im.uY + h * im.vY},
                         {im.x + h * im.vX, im.y + h * im.vY}};
    Point2 c = corners[k ^ 2];
    double dx = corners[k].x - c.x, dy = corners[k].y - c.y;
    double dd = dx * dx + dy * dy;
    if (!(dd > 0)) return im;
    double f = ((p.x - c.x) * dx + (p.y - c.y) * dy) / dd;
    if (!(f > 1e-9) || !std::isfinite(f)) return im;
    // The image scales uniformly about the opposite corner.
    double a = (k == 0 || k == 3) ? 1.0 : 0.0, b = (k == 0 || k == 1) ? 1.0 : 0.0;
    im.x = c.x - f * (a * w * im.uX + b * h * im.vX);
    im.y = c.y - f * (a * w * im.uY + b * h * im.vY);
    im.uX *= f, im.uY *= f, im.vX *= f, im.vY *= f;
    return im;
}

ImageData stretchImageClip(ImageData im, int64_t k, Point2 p) {
    double det = im.uX * im.vY - im.vX * im.uY;
    if (!(std::fabs(det) >= 1e-300) || k < 0) return im;
    double w = static_cast<double>(im.widthPixels), h = static_cast<double>(im.heightPixels);
    double dx = p.x - im.x, dy = p.y - im.y;
    double alpha = (dx * im.vY - dy * im.vX) / det, beta = (im.uX * dy - im.uY * dx) / det;
    // Rows count from the top and pixel centres sit at half units; a point outside the picture is
    // held at its edge.
    Point2 q{std::clamp(alpha - 0.5, -0.5, std::max(-0.5, w - 0.5)),
             std::clamp(h - beta - 0.5, -0.5, std::max(-0.5, h - 0.5))};
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return im;
    rt::List<Point2>& b = im.clipBoundary;
    if (b.size() == 2) {
        Point2 e = b[0], f = b[1];
        switch (k) {
        case 0:
            b = {q, f};
            break;
        case 1:
            b = {Point2{e.x, q.y}, Point2{q.x, f.y}};
            break;
        case 2:
            b = {e, q};
            break;
        case 3:
            b = {Point2{q.x, e.y}, Point2{f.x, q.y}};
            break;
        default:
            break;
        }
        return im;
    }
    int64_t n = b.size();
    if (k >= n) return im;
    bool closedUp =
        n > 3 && std::fabs(b[n - 1].x - b[0].x) <= 1e-12 && std::fabs(b[n - 1].y - b[0].y) <= 1e-12;
    b.set(k, q);
    if (k == 0 && closedUp) b.set(n - 1, q);
    return im;
}

// The annotation, reference and frame kinds of stretchGrip; false for other kinds.
bool stretchAnnotationGrip(Entity& e, int64_t i, Point2 p) {
    switch (e.kind()) {
    case EntityKind::TEXT:
        setPayload(e, stretchTextGrip(payloadOf<TextData>(e), i, p));
        return true;
    case EntityKind::ATTDEF: {
        AttDefData a = payloadOf<AttDefData>(e);
        a.text = stretchTextGrip(a.text, i, p);
        setPayload(e, a);
        return true;
    }
    case EntityKind::MTEXT:
        setPayload(e, stretchMText(payloadOf<MTextData>(e), i, p));
        return true;
    case EntityKind::INSERT:
        setPayload(e, stretchInsert(payloadOf<InsertData>(e), i, p));
        return true;
    case EntityKind::DIMENSION:
        setPayload(e, stretchDimension(payloadOf<DimensionData>(e), i, p));
        return true;
    case EntityKind::MULTILEADER:
        setPayload(e, stretchMLeader(payloadOf<MLeaderData>(e), i, p));
        return true;
    case EntityKind::VIEWPORT:
        setPayload(e, stretchViewport(payloadOf<ViewportData>(e), i, p));
        return true;
    case EntityKind::TOLERANCE: {
        if (i != 0) return true;
        ToleranceData t = payloadOf<ToleranceData>(e);
        t.x = p.x, t.y = p.y;
        setPayload(e, t);
        return true;
    }
    case EntityKind::IMAGE: {
        const ImageData& im = payloadOf<ImageData>(e);
        setPayload(e, imageClipGrips(im) ? stretchImageClip(im, i, p) : stretchImageCorner(im, i, p));
        return true;
    }
    default:
        return false;
    }
}

} // namespace zed::query
