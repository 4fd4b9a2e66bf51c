#include "annot/dim.hpp"

#include "annot/format.hpp"
#include "annot/mtext.hpp"
#include "core/tables.hpp"

#include "annot/vec2.hpp"

#include <cmath>
#include <numbers>
#include <vector>

namespace zed::annot {

using namespace rt::literals;
using core::Entity;
using geom::Point2;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2 * std::numbers::pi;

using Intervals = rt::List<Interval>;

void pushLine(rt::List<Entity>& out, V2 a, V2 b, const CurrentProperties& p) {
    if (len(b - a) > kEps) out.push(lineEntity(a.x, a.y, b.x, b.y, p));
}

void appendAll(rt::List<Entity>& out, const rt::List<Entity>& more) {
    for (const Entity& e : more)
        out.push(e);
}

CurrentProperties props(const DimVarSource& vars, const char* color, const char* linetype, const char* lw) {
    CurrentProperties p;
    p.color = colorFromVar(dimVar(vars, rt::Str(color)));
    if (linetype) {
        const rt::Str lt = dimVarText(vars, rt::Str(linetype));
        p.linetype = lt.empty() ? "ByBlock"_s : lt;
    }
    p.lineweight = lw ? roundVar(dimVar(vars, rt::Str(lw))) : -2;
    return p;
}

} // namespace

std::pair<double, double> mtextSize(const core::Drawing& drawing, const rt::Str& contents, double height,
                                    const rt::Str& style) {
    core::MTextData m;
    m.height = height;
    m.contents = contents;
    m.style = style;
    m.attachment = 5;
    const MTextExtents x = mtextExtents(drawing, m);
    return {x.width, x.height};
}

DimContext dimContext(const core::Drawing& drawing, const core::DimensionData& dim) {
    DimContext c;
    c.drawing = &drawing;
    c.vars = dimVarSource(drawing, dim);
    auto var = [&](const char* n) { return dimVar(c.vars, rt::Str(n)); };
    double s = var("DIMSCALE");
    if (!(s > 0)) s = 1.0;
    const double t = var("DIMTSZ") * s;
    const rt::Str a = normalizeArrowName(dimVarText(c.vars, "DIMBLK"_s));
    if (var("DIMSAH") != 0) {
        c.arrow1 = normalizeArrowName(dimVarText(c.vars, "DIMBLK1"_s));
        c.arrow2 = normalizeArrowName(dimVarText(c.vars, "DIMBLK2"_s));
    } else {
        c.arrow1 = c.arrow2 = a;
    }
    if (t > 0) {
        c.arrow1 = c.arrow2 = "_OBLIQUE"_s;
        c.arrowSize = t;
    } else {
        c.arrowSize = std::fabs(var("DIMASZ")) * s;
    }
    const double g = var("DIMGAP") * s;
    c.textGap = std::fabs(g);
    c.textFrame = g < 0;
    const rt::Str style = dimVarText(c.vars, "DIMTXSTY"_s);
    c.textStyle = style.empty() ? "Standard"_s : style;
    double h = s * std::fabs(var("DIMTXT"));
    if (std::optional<core::TextStyle> ts = core::getTextStyle(drawing, c.textStyle); ts && ts->height > 0)
        h = ts->annotative ? ts->height * s : ts->height;
    c.textHeight = h > 0 && std::isfinite(h) ? h : 2.5;
    c.dimLineProps = props(c.vars, "DIMCLRD", "DIMLTYPE", "DIMLWD");
    c.ext1Props = props(c.vars, "DIMCLRE", "DIMLTEX1", "DIMLWE");
    c.ext2Props = props(c.vars, "DIMCLRE", "DIMLTEX2", "DIMLWE");
    c.textProps = props(c.vars, "DIMCLRT", nullptr, nullptr);
    c.text = dimensionText(drawing, dim);
    if (!c.text.empty()) {
        const auto [w, hm] = mtextSize(drawing, c.text, c.textHeight, c.textStyle);
        c.textWidth = std::isfinite(w) ? w : 0.0;
        c.textHeightBox = std::isnan(hm) ? c.textHeight : std::max(c.textHeight, hm);
    }
    c.ticks = t > 0 || (isTickArrow(c.arrow1) && isTickArrow(c.arrow2));
    c.dimLineExt = t > 0 || isTickArrow(c.arrow1) ? var("DIMDLE") * s : 0.0;
    c.extOffset = var("DIMEXO") * s;
    c.extBeyond = var("DIMEXE") * s;
    c.DIMTAD = roundVar(var("DIMTAD"));
    c.DIMTVP = var("DIMTVP");
    c.DIMTIH = var("DIMTIH") != 0;
    c.DIMTOH = var("DIMTOH") != 0;
    c.DIMTIX = var("DIMTIX") != 0;
    c.DIMTOFL = var("DIMTOFL") != 0;
    c.DIMSOXD = var("DIMSOXD") != 0;
    c.DIMATFIT = roundVar(var("DIMATFIT"));
    c.DIMJUST = roundVar(var("DIMJUST"));
    c.DIMTMOVE = roundVar(var("DIMTMOVE"));
    if (dim.inspect != 0 && !c.text.empty()) c.textWidth = inspectionFrameSize(c, dim).total - 2 * c.textGap;
    return c;
}

// ---- helpers ------------------------------------------------------------------------------------

double readableAngle(double a) {
    double n = normalizeAngle(a);
    if (n > kPi) n -= kTau;
    if (n > kPi / 2 + 1e-9)
        n -= kPi;
    else if (n <= -kPi / 2 + 1e-9)
        n += kPi;
    return n;
}

double sweepBetween(double x, double y) {
    const double s = normalizeAngle(y - x);
    return s < 1e-12 ? kTau : s;
}

AngularArc angularDimArc(const core::DimensionData& d) {
    AngularArc r;
    const V2 e1{d.p1X, d.p1Y}, e2{d.p2X, d.p2Y}, p15{d.p3X, d.p3Y}, def{d.defX, d.defY}, arc{d.p4X, d.p4Y};
    if (d.dimType == 3) {
        const V2 v = p15;
        if (len(e1 - v) < kEps || len(e2 - v) < kEps) return r;
        const double a1 = std::atan2(e1.y - v.y, e1.x - v.x), a2 = std::atan2(e2.y - v.y, e2.x - v.x);
        r.start = a1;
        r.sweep = sweepBetween(a1, a2);
        if (len(def - v) >= kEps) {
            const double u = normalizeAngle(std::atan2(def.y - v.y, def.x - v.x) - a1);
            if (r.sweep < u) {
                r.start = a2;
                r.sweep = sweepBetween(a2, a1);
            }
        }
        r.present = std::isfinite(r.start) && std::isfinite(r.sweep);
        r.vertexX = v.x, r.vertexY = v.y;
        return r;
    }
    const V2 t = e2 - e1, o = def - p15;
    const double den = cross(t, o);
    if (!(std::fabs(den) >= 1e-12 * std::max(1.0, len(t) * len(o)))) return r;
    const V2 m = p15 - e1;
    const double s = cross(m, o) / den;
    const V2 v = e1 + s * t;
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return r;
    const V2 tu = unitOr(t, {0, 0}), ou = unitOr(o, {0, 0});
    const double cand[4] = {std::atan2(tu.y, tu.x), std::atan2(-tu.y, -tu.x), std::atan2(ou.y, ou.x),
                            std::atan2(-ou.y, -ou.x)};
    if (len(arc - v) >= kEps) {
        const double theta = std::atan2(arc.y - v.y, arc.x - v.x);
        double bs = 10, be = 10, start = 0, end = 0;
        for (double j : cand) {
            const double a = normalizeAngle(theta - j), b = normalizeAngle(j - theta);
            if (a < bs) bs = a, start = j;
            if (b < be) be = b, end = j;
        }
        r.start = start;
        r.sweep = sweepBetween(start, end);
    } else {
        const V2 kp = len(e1 - v) > len(e2 - v) ? e1 : e2;
        const V2 np = len(p15 - v) > len(def - v) ? p15 : def;
        const double K = std::atan2(kp.y - v.y, kp.x - v.x), N = std::atan2(np.y - v.y, np.x - v.x);
        r.sweep = sweepBetween(K, N);
        r.start = K;
        if (r.sweep > kPi) {
            r.start = N;
            r.sweep = sweepBetween(N, K);
        }
    }
    r.present = true;
    r.vertexX = v.x, r.vertexY = v.y;
    return r;
}

ArcDimensionArc arcDimensionArc(const core::DimensionData& d) {
    ArcDimensionArc r;
    const V2 c{d.p3X, d.p3Y}, e1{d.p1X, d.p1Y}, e2{d.p2X, d.p2Y};
    V2 q{d.defX, d.defY};
    if (len(q - c) < kEps) q = {d.p4X, d.p4Y};
    const double a1 = std::atan2(e1.y - c.y, e1.x - c.x), a2 = std::atan2(e2.y - c.y, e2.x - c.x);
    r.centerX = c.x, r.centerY = c.y;
    r.start = a1;
    r.sweep = sweepBetween(a1, a2);
    if (len(q - c) >= kEps && normalizeAngle(std::atan2(q.y - c.y, q.x - c.x) - a1) > r.sweep) {
        r.start = a2;
        r.sweep = sweepBetween(a2, a1);
    }
    r.radius = len(e1 - c);
    return r;
}

DimFitResult dimFit(const DimContext& ctx, double available, double textExtent, bool together) {
    const double A = ctx.ticks ? 0.0 : 2 * ctx.arrowSize;
    const double T = ctx.text.empty() ? 0.0 : textExtent + 2 * ctx.textGap;
    DimFitResult r;
    const bool both = together ? available >= A + T : available >= A && available >= T;
    if (both) {
        r = {true, true};
    } else {
        const bool textFits = available >= T, arrowsFit = available >= A;
        switch (ctx.DIMATFIT) {
        case 0:
            r = {false, false};
            break;
        case 1:
            r = {textFits, false};
            break;
        case 2:
            r = {false, arrowsFit};
            break;
        default:
            r = {textFits, textFits ? false : arrowsFit};
            break;
        }
    }
    if (ctx.DIMTIX) r.textInside = true;
    return r;
}

Entity extensionLine(const DimContext& ctx, double ox, double oy, double fx, double fy, double fbx,
                     double fby, const CurrentProperties& p) {
    const V2 o{ox, oy}, f{fx, fy};
    const double L = len(f - o);
    const V2 n = L > kEps && std::isfinite(L) ? (1.0 / L) * (f - o) : V2{fbx, fby};
    V2 start = o + std::min(L, ctx.extOffset) * n;
    if (dimVar(ctx.vars, "DIMFXLON"_s) != 0) {
        const double sc = dimVar(ctx.vars, "DIMSCALE"_s);
        const double fl = dimVar(ctx.vars, "DIMFXL"_s) * (sc > 0 ? sc : 1.0);
        if (L - ctx.extOffset > fl) start = f - fl * n;
    }
    const V2 end = f + ctx.extBeyond * n;
    return lineEntity(start.x, start.y, end.x, end.y, p);
}

rt::List<Entity> radialExtensionLine(const DimContext& ctx, double vx, double vy, double ux, double uy,
                                     double near, double far, double r, const CurrentProperties& p) {
    const double m = 1000 * std::max(kEps, std::fabs(r) * 1e-9);
    double from, to;
    if (r > far + m) {
        from = far + std::min(ctx.extOffset, r - far);
        to = r + ctx.extBeyond;
    } else if (r < near - m) {
        from = near - std::min(ctx.extOffset, near - r);
        to = std::max(r - ctx.extBeyond, 0.0);
    } else {
        return {};
    }
    return {lineEntity(vx + from * ux, vy + from * uy, vx + to * ux, vy + to * uy, p)};
}

Intervals cutIntervals(const Intervals& pieces, double lo, double hi) {
    Intervals out;
    for (const auto& [a, b] : pieces) {
        const double mn = std::min(a, b), mx = std::max(a, b);
        if (hi <= mn || lo >= mx) {
            out.push({a, b});
            continue;
        }
        if (lo > mn) out.push({mn, lo});
        if (hi < mx) out.push({hi, mx});
    }
    return out;
}

rt::List<Entity> dimTextEntities(const DimContext& ctx, double cx, double cy, double rotation) {
    if (ctx.text.empty()) return {};
    core::MTextData m;
    m.x = cx, m.y = cy;
    m.height = ctx.textHeight;
    m.contents = ctx.text;
    m.rotation = rotation;
    m.style = ctx.textStyle;
    m.attachment = 5;
    const int64_t fill = roundVar(dimVar(ctx.vars, "DIMTFILL"_s));
    if (fill == 1 || fill == 2) {
        // Mode 3 fills with the drawing's background, mode 1 with the colour given.
        m.backgroundFlags = fill == 1 ? 3 : 1;
        if (fill == 2) m.backgroundColor = colorFromVar(dimVar(ctx.vars, "DIMTFILLCLR"_s));
        m.backgroundScale = 2 * ctx.textGap / std::max(ctx.textHeight, 1e-6) + 1;
    }
    rt::List<Entity> out{makeEntity(std::move(m), ctx.textProps)};
    if (ctx.textFrame) {
        const V2 t{cx, cy}, c = dirOf(rotation), p{-c.y, c.x};
        const double hw = ctx.textWidth / 2 + ctx.textGap, hh = ctx.textHeightBox / 2 + ctx.textGap;
        const V2 k[4] = {t - hw * c - hh * p, t + hw * c - hh * p, t + hw * c + hh * p, t - hw * c + hh * p};
        for (int i = 0; i < 4; ++i)
            out.push(lineEntity(k[i].x, k[i].y, k[(i + 1) % 4].x, k[(i + 1) % 4].y, ctx.dimLineProps));
    }
    return out;
}

InspectionFrameSize inspectionFrameSize(const DimContext& ctx, const core::DimensionData& dim) {
    InspectionFrameSize w;
    const double g2 = 2 * ctx.textGap;
    auto width = [&](const rt::Str& s) {
        return s.empty() ? 0.0 : mtextSize(*ctx.drawing, s, ctx.textHeight, ctx.textStyle).first + g2;
    };
    w.label = width(dim.inspectLabel);
    w.rate = width(dim.inspectRate);
    w.text = ctx.textWidth + g2;
    w.height = ctx.textHeightBox + g2;
    w.total = w.label + w.text + w.rate + w.height;
    return w;
}

// ---- linear -------------------------------------------------------------------------------------

DimGeometry linearDimensionGeometry(const DimContext& ctx, const core::DimensionData& dim, bool userText) {
    const V2 p10{dim.defX, dim.defY}, p13{dim.p1X, dim.p1Y}, p14{dim.p2X, dim.p2Y};
    V2 d = dim.dimType == 1 ? unitOr(p14 - p13, {0, 0}) : dirOf(dim.angle);
    if (!(len(d) >= 0.5)) d = {1, 0};
    V2 A1 = p10 + dot(p13 - p10, d) * d, A2 = p10 + dot(p14 - p10, d) * d;
    if (dim.hasOblique) {
        const V2 o = dirOf(dim.oblique);
        const double c = cross(o, d);
        if (std::fabs(c) >= 1e-9) {
            A1 = p13 + (cross(p10 - p13, d) / c) * o;
            A2 = p14 + (cross(p10 - p14, d) / c) * o;
        }
    }
    double L = len(A2 - A1);
    if (!std::isfinite(L)) L = 0;
    const V2 u = L > kEps ? (1.0 / L) * (A2 - A1) : d;
    const double lambda = std::atan2(u.y, u.x);
    const double G = readableAngle(lambda);
    const V2 n = dirOf(G + kPi / 2);
    const double sigma = dot(A1 - p13, n) < 0 ? -1.0 : 1.0;
    const double W = ctx.textWidth, H = ctx.textHeightBox, gap = ctx.textGap, D = ctx.arrowSize;
    auto thetaFor = [&](bool inside) {
        if (std::fabs(dim.textRotation) > 1e-7) return dim.textRotation;
        if (inside) return ctx.DIMTIH ? 0.0 : G;
        return ctx.DIMTOH ? 0.0 : G;
    };
    auto along = [&](double th) {
        return std::fabs(W * std::cos(th - lambda)) + std::fabs(H * std::sin(th - lambda));
    };
    auto across = [&](double th) {
        return std::fabs(W * std::sin(th - lambda)) + std::fabs(H * std::cos(th - lambda));
    };
    auto breaks = [&](double th) {
        return ctx.DIMTAD == 0 || std::fabs(std::sin(normalizeAngle(th - lambda))) > 1e-6;
    };
    double theta = thetaFor(true);
    const DimFitResult fit = dimFit(ctx, L, along(theta), breaks(theta));
    bool arrowsInside = fit.arrowsInside;
    V2 T;
    double s = 0;
    std::optional<double> g; // where the dimension line is extended to
    bool mayCut = true;
    std::optional<std::pair<V2, V2>> leader;
    double E, P;
    bool B;
    if (!userText) {
        theta = thetaFor(fit.textInside);
        E = along(theta), P = across(theta), B = breaks(theta);
        if (ctx.DIMJUST == 3 || ctx.DIMJUST == 4) {
            const V2 A = ctx.DIMJUST == 3 ? A1 : A2, origin = ctx.DIMJUST == 3 ? p13 : p14;
            V2 e = unitOr(A - origin, {0, 0});
            if (!(len(e) >= 0.5)) e = n;
            theta =
                std::fabs(dim.textRotation) > 1e-7 ? dim.textRotation : readableAngle(std::atan2(e.y, e.x));
            T = A + (W / 2 + ctx.extBeyond + gap) * e;
            if (ctx.DIMTAD != 0) T = T + (gap + H / 2) * dirOf(theta + kPi / 2);
            s = dot(T - A1, u);
            mayCut = false;
        } else {
            if (fit.textInside) {
                if (ctx.DIMJUST == 1)
                    s = E / 2 + 2 * gap + D;
                else if (ctx.DIMJUST == 2)
                    s = L - (E / 2 + 2 * gap + D);
                else
                    s = L / 2;
            } else {
                const double k = ctx.DIMJUST == 1 ? -1.0 : 1.0, end = ctx.DIMJUST == 1 ? 0.0 : L;
                const double r = (arrowsInside ? D : 2 * D) + gap;
                s = end + k * (E / 2 + r);
                g = B ? end + k * (r - gap) : end + k * (E + r);
            }
            double v;
            if (ctx.DIMTAD == 0 || B) {
                v = ctx.DIMTVP * ctx.textHeight;
            } else {
                v = P / 2 + gap;
                if (ctx.DIMTAD == 2) v *= sigma;
                if (ctx.DIMTAD == 4) v = -v;
            }
            T = A1 + s * u + v * n;
            mayCut = B;
        }
    } else {
        T = {dim.textX, dim.textY};
        s = dot(T - A1, u);
        const bool inside = s >= 0 && s <= L;
        theta = thetaFor(inside);
        E = along(theta), P = across(theta), B = breaks(theta);
        const double q = std::fabs(cross(u, T - A1));
        const bool onLine = inside && q <= (gap + P) / 2;
        const DimFitResult f2 = dimFit(ctx, L, E, onLine);
        arrowsInside = onLine ? f2.arrowsInside : (ctx.ticks || L >= 2 * D);
        if (ctx.DIMTMOVE == 1 && q > P / 2 + gap) {
            const V2 M = 0.5 * (A1 + A2), c = dirOf(theta);
            const double sg = dot(M - T, c) >= 0 ? 1.0 : -1.0;
            leader = {M, T + (sg * (gap + W / 2)) * c};
        } else if (!inside && q <= P / 2 + gap + ctx.textHeight) {
            if (s > L)
                g = ctx.DIMTAD != 0 ? s + E / 2 + gap : s - E / 2 - gap;
            else
                g = ctx.DIMTAD != 0 ? s - E / 2 - gap : s + E / 2 + gap;
        }
    }
    // Dimension line pieces along u from A1.
    const double t1 = arrowLineTrim(ctx.arrow1, D), t2 = arrowLineTrim(ctx.arrow2, D);
    const double dle = ctx.dimLineExt;
    Intervals pieces;
    if (arrowsInside) {
        if (ctx.ticks)
            pieces.push({-dle, L + dle});
        else
            pieces.push({std::min(L / 2, t1), L - std::min(L / 2, t2)});
    } else {
        if (!ctx.DIMSOXD) {
            if (2 * D > t1) pieces.push({-2 * D, -t1});
            if (2 * D > t2) pieces.push({L + t2, L + 2 * D});
        }
        if (ctx.ticks)
            pieces.push({-dle, L + dle});
        else if (ctx.DIMTOFL)
            pieces.push({0, L});
    }
    if (g && !leader) {
        if (*g > L + kEps)
            pieces.push({L, *g});
        else if (*g < -kEps)
            pieces.push({*g, 0});
    }
    const double q = std::fabs(cross(u, T - A1));
    if (!ctx.text.empty() && P / 2 + kEps > q && (userText || mayCut))
        pieces = cutIntervals(pieces, s - E / 2 - gap, s + E / 2 + gap);
    const bool sd1 = dimVar(ctx.vars, "DIMSD1"_s) != 0, sd2 = dimVar(ctx.vars, "DIMSD2"_s) != 0;
    if (sd1) pieces = cutIntervals(pieces, -1e300, L / 2);
    if (sd2) pieces = cutIntervals(pieces, L / 2, 1e300);
    DimGeometry out;
    for (const auto& [a, b] : pieces)
        if (b - a > kEps) {
            const V2 pa = A1 + a * u, pb = A1 + b * u;
            out.entities.push(lineEntity(pa.x, pa.y, pb.x, pb.y, ctx.dimLineProps));
        }
    if (leader) pushLine(out.entities, leader->first, leader->second, ctx.dimLineProps);
    if (dimVar(ctx.vars, "DIMSE1"_s) == 0)
        out.entities.push(
            extensionLine(ctx, p13.x, p13.y, A1.x, A1.y, sigma * n.x, sigma * n.y, ctx.ext1Props));
    if (dimVar(ctx.vars, "DIMSE2"_s) == 0)
        out.entities.push(
            extensionLine(ctx, p14.x, p14.y, A2.x, A2.y, sigma * n.x, sigma * n.y, ctx.ext2Props));
    if (arrowsInside || !ctx.DIMSOXD) {
        const double c = arrowsInside ? 1.0 : -1.0;
        if (!sd1)
            appendAll(out.entities, arrowheadEntities(*ctx.drawing, ctx.arrow1, A1.x, A1.y, -c * u.x,
                                                      -c * u.y, D, ctx.dimLineProps));
        if (!sd2)
            appendAll(out.entities, arrowheadEntities(*ctx.drawing, ctx.arrow2, A2.x, A2.y, c * u.x, c * u.y,
                                                      D, ctx.dimLineProps));
    }
    appendAll(out.entities, dimTextEntities(ctx, T.x, T.y, theta));
    out.entities.push(defPointEntity(p10.x, p10.y));
    out.entities.push(defPointEntity(p13.x, p13.y));
    out.entities.push(defPointEntity(p14.x, p14.y));
    out.textX = T.x, out.textY = T.y;
    return out;
}

// ---- radius and diameter ------------------------------------------------------------------------

DimGeometry radialDimGeometry(const DimContext& ctx, const core::DimensionData& dim, bool geometryOnly) {
    const V2 def{dim.defX, dim.defY}, p15{dim.p3X, dim.p3Y};
    const bool diameter = dim.dimType == 4;
    const V2 C = diameter ? 0.5 * (def + p15) : def;
    double R = len(p15 - C);
    if (!std::isfinite(R)) R = 0;
    const V2 v = R < kEps ? V2{1, 0} : (1.0 / R) * (p15 - C);
    const double D = ctx.arrowSize, g = ctx.textGap, W = ctx.textWidth, H = ctx.textHeightBox;
    const int64_t tad = ctx.DIMTAD;
    const double a = arrowLineTrim(ctx.arrow2, D);
    V2 T{dim.textX, dim.textY};
    if (geometryOnly || (T.x == 0 && T.y == 0 && len(C) > kEps)) {
        const V2 Q = C + (R + 2 * D) * v;
        if (ctx.DIMTOH) {
            const double sg = v.x < 0 ? -1.0 : 1.0;
            if (tad != 0)
                T = {Q.x + sg * (W / 2 + g), Q.y + H / 2 + g};
            else
                T = {Q.x + sg * (W / 2 + D + g), Q.y};
        } else {
            T = C + (R + 2 * D + g + W / 2) * v;
            if (tad != 0) T = T + (g + H / 2) * dirOf(readableAngle(std::atan2(v.y, v.x)) + kPi / 2);
        }
    }
    V2 N = p15, F = C;
    if (diameter) {
        if (dot(T - C, v) >= 0)
            N = p15, F = def;
        else
            N = def, F = p15;
    }
    const V2 d = unitOr(N - C, v);
    const bool outside = len(T - C) > R + kEps;
    double theta;
    if (std::fabs(dim.textRotation) > 1e-7)
        theta = dim.textRotation;
    else if (outside)
        theta = ctx.DIMTOH ? 0.0 : readableAngle(std::atan2(d.y, d.x));
    else
        theta = ctx.DIMTIH ? 0.0 : readableAngle(std::atan2(d.y, d.x));
    std::vector<std::pair<V2, V2>> segments;
    rt::List<Entity> marks;
    auto arrow = [&](const rt::Str& name, V2 tip, V2 dir) {
        appendAll(marks,
                  arrowheadEntities(*ctx.drawing, name, tip.x, tip.y, dir.x, dir.y, D, ctx.dimLineProps));
    };
    if (outside) {
        V2 S;
        if (ctx.DIMTOFL || ctx.DIMTIX) {
            if (diameter)
                segments.push_back({F + a * d, N - a * d});
            else
                segments.push_back({C, N - a * d});
            if (diameter) arrow(ctx.arrow1, F, -1.0 * d);
            arrow(ctx.arrow2, N, d);
            S = N;
        } else {
            arrow(ctx.arrow2, N, -1.0 * d);
            const double sc = dimVar(ctx.vars, "DIMSCALE"_s);
            const double c = dimVar(ctx.vars, "DIMCEN"_s) * (sc > 0 ? sc : 1.0);
            if (c != 0 && std::isfinite(c)) {
                const double J = std::fabs(c);
                for (V2 e : {V2{1, 0}, V2{0, 1}}) {
                    pushLine(marks, C - J * e, C + J * e, ctx.dimLineProps);
                    if (c < 0 && 2 * J < R) {
                        pushLine(marks, C + 2 * J * e, C + (R + J) * e, ctx.dimLineProps);
                        pushLine(marks, C - 2 * J * e, C - (R + J) * e, ctx.dimLineProps);
                    }
                }
            }
            S = N + a * d;
        }
        const double rho = readableAngle(std::atan2(d.y, d.x));
        if (std::fabs(std::sin(normalizeAngle(theta - rho))) > 1e-6) {
            const V2 uu = dirOf(theta);
            const double sg = dot(T - S, uu) >= 0 ? 1.0 : -1.0;
            const V2 E = T - (sg * (W / 2 + g)) * uu;
            if (tad != 0) {
                const V2 Lp = E - (g + H / 2) * V2{-std::sin(theta), std::cos(theta)};
                segments.push_back({S, Lp});
                segments.push_back({Lp, Lp + (sg * (2 * g + W)) * uu});
            } else {
                const V2 K = E - (sg * D) * uu;
                segments.push_back({S, K});
                segments.push_back({K, E});
            }
        } else {
            const double phi = theta - std::atan2(d.y, d.x);
            const double e = (std::fabs(W * std::cos(phi)) + std::fabs(H * std::sin(phi))) / 2;
            const double j = tad != 0 ? dot(T - C, d) + e : dot(T - C, d) - e - g;
            if (j > dot(S - C, d)) segments.push_back({S, C + j * d});
        }
    } else {
        const V2 Bp = diameter ? F + a * d : C;
        const V2 Ne = N - a * d;
        arrow(ctx.arrow2, N, d);
        if (diameter) arrow(ctx.arrow1, F, -1.0 * d);
        bool cut = false;
        if (!ctx.text.empty()) {
            const double phi = theta - std::atan2(d.y, d.x);
            const double qd = std::fabs(cross(T - C, d));
            if (qd < (std::fabs(W * std::sin(phi)) + std::fabs(H * std::cos(phi))) / 2 + kEps) {
                const double p = dot(T - Bp, d);
                const double h = (std::fabs(W * std::cos(phi)) + std::fabs(H * std::sin(phi))) / 2;
                for (const auto& [lo, hi] : cutIntervals({{0.0, len(Ne - Bp)}}, p - h - g, p + h + g))
                    segments.push_back({Bp + lo * d, Bp + hi * d});
                cut = true;
            }
        }
        if (!cut) segments.push_back({Bp, Ne});
    }
    DimGeometry out;
    for (const auto& [p, q] : segments)
        pushLine(out.entities, p, q, ctx.dimLineProps);
    appendAll(out.entities, marks);
    appendAll(out.entities, dimTextEntities(ctx, T.x, T.y, theta));
    out.entities.push(defPointEntity(def.x, def.y));
    out.entities.push(defPointEntity(p15.x, p15.y));
    out.textX = T.x, out.textY = T.y;
    return out;
}

// ---- angular arc --------------------------------------------------------------------------------

DimGeometry angularDimGeometry(const DimContext& ctx, const core::DimensionData& dim, double cx, double cy,
                               double r, double s0, double sigma, bool userText, int64_t symbolMode) {
    DimGeometry out;
    const V2 C{cx, cy};
    const double D = ctx.arrowSize, g = ctx.textGap, h = ctx.textHeight, H = ctx.textHeightBox;
    const int64_t tad = ctx.DIMTAD;
    const double Bsym = symbolMode == 0 && !ctx.text.empty() ? 1.2 * h : 0.0;
    const double W = ctx.textWidth + Bsym;
    // A zero or unusable radius would make every angular trim infinite: such a dimension draws only
    // its text at the centre.
    const bool usable = r > kEps && std::isfinite(r) && std::isfinite(s0) && std::isfinite(sigma);
    const double Lr = usable ? r * sigma : 0.0;
    const double mu = s0 + sigma / 2;
    const bool fixedRot = std::fabs(dim.textRotation) > 1e-7;
    auto Fr = [&](double t, double psi) {
        const double phi = t - (psi + kPi / 2);
        return std::fabs(W * std::sin(phi)) + std::fabs(H * std::cos(phi));
    };
    auto Ft = [&](double t, double psi) {
        const double phi = t - (psi + kPi / 2);
        return std::fabs(W * std::cos(phi)) + std::fabs(H * std::sin(phi));
    };
    auto tangent = [&](double t, double psi) {
        return std::fabs(std::sin(normalizeAngle(t - (psi + kPi / 2)))) <= 1e-6;
    };
    const double t0 = fixedRot ? dim.textRotation : ctx.DIMTIH ? 0.0 : readableAngle(mu + kPi / 2);
    const DimFitResult fit = dimFit(ctx, Lr, Ft(t0, mu), tad == 0 || !tangent(t0, mu));
    bool arrowsInside = fit.arrowsInside;
    double t = fixedRot ? dim.textRotation
                        : (fit.textInside ? (ctx.DIMTIH ? 0.0 : readableAngle(mu + kPi / 2))
                                          : (ctx.DIMTOH ? 0.0 : readableAngle(mu + kPi / 2)));
    double fr = Fr(t, mu), ft = Ft(t, mu);
    V2 T;
    double ext = 0;
    bool cut = true;
    if (userText) {
        T = {dim.textX, dim.textY};
        const double psi = std::atan2(T.y - C.y, T.x - C.x);
        const double tau = normalizeAngle(psi - s0);
        if (fixedRot)
            t = dim.textRotation;
        else if (tau <= sigma)
            t = ctx.DIMTIH ? 0.0 : readableAngle(psi + kPi / 2);
        else
            t = ctx.DIMTOH ? 0.0 : readableAngle(psi + kPi / 2);
        fr = Fr(t, psi), ft = Ft(t, psi);
        arrowsInside = ctx.ticks || Lr >= 2 * D;
        if (tau > sigma) ext = tau - sigma < kTau - tau ? tau : tau - kTau;
    } else if (fit.textInside) {
        T = C + r * dirOf(mu);
        if (tad != 0 && tangent(t, mu)) {
            T = T + ((tad == 4 ? -1.0 : 1.0) * (fr / 2 + g)) * dirOf(t + kPi / 2);
            cut = false;
        }
    } else {
        const double Rg = (arrowsInside ? D : 2 * D) + g;
        const double alpha = usable ? sigma + (ft / 2 + Rg) / r : sigma;
        const double psi = s0 + alpha;
        t = fixedRot ? dim.textRotation : ctx.DIMTOH ? 0.0 : readableAngle(psi + kPi / 2);
        fr = Fr(t, psi), ft = Ft(t, psi);
        T = C + r * dirOf(psi);
        if (tad != 0 && tangent(t, psi)) {
            T = T + (fr / 2 + g) * dirOf(t + kPi / 2);
            ext = usable ? alpha + ft / (2 * r) : 0.0;
            cut = false;
        } else {
            ext = usable ? sigma + (Rg - g) / r : 0.0;
        }
    }
    if (usable) {
        const double a1 = arrowLineTrim(ctx.arrow1, D) / r, a2 = arrowLineTrim(ctx.arrow2, D) / r;
        Intervals pieces;
        if (arrowsInside) {
            pieces.push({std::min(sigma / 2, a1), sigma - std::min(sigma / 2, a2)});
        } else {
            if (!ctx.DIMSOXD) {
                pieces.push({-2 * D / r, -a1});
                pieces.push({sigma + a2, sigma + 2 * D / r});
            }
            if (ctx.DIMTOFL || ctx.ticks) pieces.push({0, sigma});
        }
        if (ext > sigma)
            pieces.push({sigma, ext});
        else if (ext < 0)
            pieces.push({ext, 0});
        if (!ctx.text.empty() && cut && std::fabs(len(T - C) - r) < fr / 2 + kEps) {
            double beta = normalizeAngle(std::atan2(T.y - C.y, T.x - C.x) - s0);
            if (beta > sigma + (kTau - sigma) / 2) beta -= kTau;
            const double Z = (ft / 2 + g) / r;
            pieces = cutIntervals(pieces, beta - Z, beta + Z);
        }
        for (const auto& [lo, hi] : pieces)
            if ((hi - lo) * r > kEps)
                out.entities.push(
                    makeEntity(core::ArcData{cx, cy, r, normalizeAngle(s0 + lo), normalizeAngle(s0 + hi)},
                               ctx.dimLineProps));
        if (arrowsInside || !ctx.DIMSOXD) {
            const double k = arrowsInside ? 1.0 : -1.0;
            const V2 p1 = C + r * dirOf(s0), d1 = k * dirOf(s0 - kPi / 2);
            const V2 p2 = C + r * dirOf(s0 + sigma), d2 = k * dirOf(s0 + sigma + kPi / 2);
            appendAll(out.entities, arrowheadEntities(*ctx.drawing, ctx.arrow1, p1.x, p1.y, d1.x, d1.y, D,
                                                      ctx.dimLineProps));
            appendAll(out.entities, arrowheadEntities(*ctx.drawing, ctx.arrow2, p2.x, p2.y, d2.x, d2.y, D,
                                                      ctx.dimLineProps));
        }
    }
    V2 textAt = T;
    if (symbolMode >= 0 && !ctx.text.empty()) {
        const V2 uu = dirOf(t), up{-std::sin(t), std::cos(t)};
        if (symbolMode > 0) {
            const V2 c = T + (H / 2 + g / 2 - 0.2 * h) * up;
            out.entities.push(makeEntity(
                core::ArcData{c.x, c.y, h / 2, normalizeAngle(t + kPi / 6), normalizeAngle(t + 5 * kPi / 6)},
                ctx.textProps));
        } else {
            const V2 c = T + (h / 2 - W / 2) * uu - (0.15 * h) * up;
            out.entities.push(makeEntity(core::ArcData{c.x, c.y, 0.45 * h, normalizeAngle(t + kPi / 9),
                                                       normalizeAngle(t + 8 * kPi / 9)},
                                         ctx.textProps));
            textAt = T + (Bsym / 2) * uu;
        }
    }
    appendAll(out.entities, dimTextEntities(ctx, textAt.x, textAt.y, t));
    out.textX = T.x, out.textY = T.y;
    return out;
}

} // namespace zed::annot
