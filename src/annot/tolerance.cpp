#include "annot/tolerance.hpp"

#include "annot/dimvars.hpp"
#include "annot/mtext.hpp"

#include <cmath>
#include <numbers>

namespace zed::annot {

using namespace rt::literals;
using core::Entity;
using geom::Point2;

double styledTextWidth(const core::Drawing& drawing, const rt::Str& text, double height,
                       const rt::Str& style) {
    if (text.empty()) return 0.0;
    core::MTextData m;
    m.height = height;
    m.contents = text;
    m.style = style;
    const double w = mtextExtents(drawing, m).width;
    return std::isfinite(w) ? w : 0.0;
}

ToleranceStyle toleranceStyle(const core::Drawing& drawing, const rt::Str&, double x, double y, double dirX,
                              double dirY, double height, const rt::Str& dimStyle) {
    ToleranceStyle s;
    s.drawing = &drawing;
    const DimVarSource vars = dimVarSourceOf(drawing, dimStyle, {});
    s.origin = {x, y};
    const double l = std::hypot(dirX, dirY);
    s.xAxis = l >= kEps && std::isfinite(l) ? Point2{dirX / l, dirY / l} : Point2{1, 0};
    s.yAxis = {-s.xAxis.y, s.xAxis.x};
    double sc = dimVar(vars, "DIMSCALE"_s);
    if (!(sc > 0)) sc = 1.0;
    double h = height > 0 ? height : std::fabs(dimVar(vars, "DIMTXT"_s)) * sc;
    s.textHeight = h > 0 && std::isfinite(h) ? h : 2.5;
    const double g = std::fabs(dimVar(vars, "DIMGAP"_s)) * sc;
    s.gap = g > 0 && std::isfinite(g) ? g : 0.25 * s.textHeight;
    const rt::Str st = dimVarText(vars, "DIMTXSTY"_s);
    s.textStyle = st.empty() ? "Standard"_s : st;
    s.lineProps.color = colorFromVar(dimVar(vars, "DIMCLRD"_s));
    s.lineProps.lineweight = roundVar(dimVar(vars, "DIMLWD"_s));
    s.textProps.color = colorFromVar(dimVar(vars, "DIMCLRT"_s));
    return s;
}

rt::List<ToleranceRow> parseToleranceCodes(const rt::Str& text) {
    const rt::List<rt::Str> ch = text.chars();
    rt::List<ToleranceRow> rows;
    ToleranceRow row;
    ToleranceCompartment cell;
    std::string pending;
    auto closeText = [&] {
        if (!pending.empty()) cell.push(TolerancePiece{rt::Str(pending), false});
        pending.clear();
    };
    const int64_t n = ch.size();
    auto is = [&](int64_t i, const char* a, const char* b) {
        return i < n && (ch[i] == rt::Str(a) || ch[i] == rt::Str(b));
    };
    for (int64_t i = 0; i < n;) {
        const rt::Str& c = ch[i];
        if (c == "^"_s && is(i + 1, "J", "j")) {
            closeText();
            row.push(cell);
            rows.push(row);
            cell = {}, row = {};
            i += 2;
        } else if (c == "%"_s && is(i + 1, "%", "%") && is(i + 2, "v", "V")) {
            closeText();
            row.push(cell);
            cell = {};
            i += 3;
        } else if (c == "{"_s || c == "}"_s) {
            ++i;
        } else if (c == "\\"_s && is(i + 1, "F", "f")) {
            std::string name;
            int64_t j = i + 2;
            while (j < n && ch[j] != ";"_s)
                name += ch[j].view(), ++j;
            i = j < n ? j + 1 : n;
            if (rt::Str(name).lowercased().hasPrefix("gdt"_s)) {
                closeText();
                while (i < n && ch[i] != "}"_s) {
                    if (ch[i] != " "_s) cell.push(TolerancePiece{ch[i].lowercased(), true});
                    ++i;
                }
            }
        } else {
            pending += c.view();
            ++i;
        }
    }
    closeText();
    row.push(cell);
    rows.push(row);
    return rows;
}

double tolerancePieceWidth(const ToleranceStyle& s, const rt::Str& text, bool symbol) {
    // GD&T glyph widths come from the loaded "gdt" shape font once the font subsystem measures them;
    // until then every symbol takes the fallback width of 1.25 text heights.
    if (symbol) return 1.25 * s.textHeight;
    return styledTextWidth(*s.drawing, text, s.textHeight, s.textStyle);
}

rt::List<ToleranceCell> toleranceCells(const ToleranceStyle& s, const rt::List<ToleranceRow>& rows) {
    rt::List<ToleranceCell> out;
    for (int64_t r = 0; r < rows.size(); ++r) {
        double x = 0;
        for (const ToleranceCompartment& c : rows[r]) {
            if (c.empty()) continue;
            double w;
            if (c.size() == 1 && c[0].symbol) {
                w = 2 * s.textHeight;
            } else {
                w = 2 * s.gap;
                for (const TolerancePiece& run : c)
                    w += tolerancePieceWidth(s, run.text, run.symbol);
            }
            out.push(ToleranceCell{r, x, x + w, c});
            x += w;
        }
    }
    return out;
}

void gdtSymbolEntities(const ToleranceStyle& s, const rt::Str& symbol, double cu, double cv,
                       rt::List<Entity>& out) {
    const double h = s.textHeight;
    const double theta = std::atan2(s.xAxis.y, s.xAxis.x);
    auto frame = [&](double a, double b) {
        return Point2{s.origin.x + a * s.xAxis.x + b * s.yAxis.x, s.origin.y + a * s.xAxis.y + b * s.yAxis.y};
    };
    auto pt = [&](double a, double b) { return frame(cu + a * h, cv + b * h); };
    if (s.drawing->shapeFonts.contains("gdt"_s)) {
        core::MTextData m;
        const Point2 c = frame(cu, cv);
        m.x = c.x, m.y = c.y;
        m.height = h;
        m.contents = "{\\Fgdt;"_s + symbol + "}"_s;
        m.rotation = theta;
        m.style = s.textStyle;
        m.attachment = 5;
        out.push(makeEntity(std::move(m), s.textProps));
        return;
    }
    auto line = [&](double a1, double b1, double a2, double b2) {
        const Point2 p = pt(a1, b1), q = pt(a2, b2);
        out.push(lineEntity(p.x, p.y, q.x, q.y, s.textProps));
    };
    auto circle = [&](double a, double b, double r) {
        const Point2 c = pt(a, b);
        out.push(makeEntity(core::CircleData{c.x, c.y, r * h}, s.textProps));
    };
    auto arc = [&](double a, double b, double r, double from, double to) {
        const Point2 c = pt(a, b);
        out.push(makeEntity(
            core::ArcData{c.x, c.y, r * h, normalizeAngle(theta + from), normalizeAngle(theta + to)},
            s.textProps));
    };
    auto arrow = [&](double a1, double b1, double a2, double b2) {
        line(a1, b1, a2, b2);
        double dx = a2 - a1, dy = b2 - b1;
        const double l = std::hypot(dx, dy);
        if (l < 1e-9)
            dx = dy = 0;
        else
            dx /= l, dy /= l;
        line(a2, b2, a2 - 0.3 * dx + 0.12 * -dy, b2 - 0.3 * dy + 0.12 * dx);
        line(a2, b2, a2 - 0.3 * dx - 0.12 * -dy, b2 - 0.3 * dy - 0.12 * dx);
    };
    auto text = [&](const rt::Str& t, double height, double yOff) {
        const double w = styledTextWidth(*s.drawing, t, height, s.textStyle);
        const Point2 p = frame(cu - w / 2, cv - yOff);
        core::TextData d;
        d.x = p.x, d.y = p.y;
        d.height = height;
        d.contents = t;
        d.rotation = theta;
        d.style = s.textStyle;
        out.push(makeEntity(std::move(d), s.textProps));
    };
    auto circled = [&](const char* letter) {
        circle(0, 0, 0.5);
        text(rt::Str(letter), 0.6 * h, 0.3 * h);
    };
    const std::string_view c = symbol.view();
    constexpr double pi = std::numbers::pi;
    if (c == "j")
        circle(0, 0, 0.35), line(-0.5, 0, 0.5, 0), line(0, -0.5, 0, 0.5);
    else if (c == "r")
        circle(0, 0, 0.2), circle(0, 0, 0.45);
    else if (c == "i")
        line(-0.5, 0, 0.5, 0), line(-0.3, 0.25, 0.3, 0.25), line(-0.3, -0.25, 0.3, -0.25);
    else if (c == "f")
        line(-0.45, -0.5, -0.05, 0.5), line(0.05, -0.5, 0.45, 0.5);
    else if (c == "b")
        line(-0.5, -0.5, 0.5, -0.5), line(0, -0.5, 0, 0.5);
    else if (c == "a")
        line(-0.5, -0.5, 0.5, -0.5), line(-0.5, -0.5, 0.45, 0.35);
    else if (c == "g") {
        circle(0, 0, 0.3);
        line(-0.5498076211353315, -0.35229473419497437, 0.030192378864668468, 0.6522947341949744);
        line(-0.030192378864668468, -0.6522947341949744, 0.5498076211353315, 0.35229473419497437);
    } else if (c == "c") {
        line(-0.5, -0.25, 0.25, -0.25), line(0.25, -0.25, 0.5, 0.25);
        line(0.5, 0.25, -0.25, 0.25), line(-0.25, 0.25, -0.5, -0.25);
    } else if (c == "e")
        circle(0, 0, 0.42);
    else if (c == "u")
        line(-0.5, 0, 0.5, 0);
    else if (c == "d")
        arc(0, -0.25, 0.5, 0, pi), line(-0.5, -0.25, 0.5, -0.25);
    else if (c == "k")
        arc(0, -0.25, 0.5, 0, pi);
    else if (c == "h")
        arrow(-0.3, -0.5, 0.3, 0.5);
    else if (c == "t")
        line(-0.5, -0.5, 0.5, -0.5), arrow(-0.45, -0.5, 0, 0.5), arrow(0.05, -0.5, 0.5, 0.5);
    else if (c == "n")
        circle(0, 0, 0.35), line(-0.45, -0.45, 0.45, 0.45);
    else if (c == "m")
        circled("M");
    else if (c == "l")
        circled("L");
    else if (c == "s")
        circled("S");
    else if (c == "p")
        circled("P");
    else
        text(symbol, h, h / 2);
}

rt::List<Entity> toleranceGeometry(const core::Drawing& drawing, const Entity& entity) {
    const core::ToleranceData* t = core::payloadIf<core::ToleranceData>(entity);
    if (!t || entity.kind() != core::EntityKind::TOLERANCE) return {};
    const ToleranceStyle s =
        toleranceStyle(drawing, t->text, t->x, t->y, t->dirX, t->dirY, t->height, t->dimStyle);
    const rt::List<ToleranceCell> cells = toleranceCells(s, parseToleranceCodes(t->text));
    const double h = s.textHeight, H = 2 * h;
    auto top = [&](int64_t r) { return h - static_cast<double>(r) * H; };
    auto fp = [&](double u, double v) {
        return Point2{s.origin.x + u * s.xAxis.x + v * s.yAxis.x, s.origin.y + u * s.xAxis.y + v * s.yAxis.y};
    };
    rt::List<Entity> out;
    auto line = [&](double u1, double v1, double u2, double v2) {
        const Point2 a = fp(u1, v1), b = fp(u2, v2);
        out.push(lineEntity(a.x, a.y, b.x, b.y, s.lineProps));
    };
    rt::Map<int64_t, double> width;
    rt::List<int64_t> order;
    for (const ToleranceCell& c : cells) {
        if (!width.contains(c.row)) order.push(c.row);
        width.set(c.row, std::max(width.getOr(c.row, 0.0), c.end));
    }
    for (int64_t r : order) {
        const double W = width.getOr(r, 0.0), P = width.getOr(r - 1, 0.0);
        if (r == 0)
            line(0, top(r), W, top(r));
        else if (W > P + 1e-9)
            line(P, top(r), W, top(r));
        line(0, top(r) - H, W, top(r) - H);
    }
    for (const ToleranceCell& c : cells) {
        const double t0 = top(c.row);
        if (c.start < 1e-9) line(c.start, t0, c.start, t0 - H);
        line(c.end, t0, c.end, t0 - H);
        double sum = 0;
        rt::List<double> widths;
        for (const TolerancePiece& run : c.pieces) {
            const double w = tolerancePieceWidth(s, run.text, run.symbol);
            widths.push(w);
            sum += w;
        }
        double u = (c.start + c.end) / 2 - sum / 2;
        const double vc = t0 - h;
        for (int64_t i = 0; i < c.pieces.size(); ++i) {
            const TolerancePiece& run = c.pieces[i];
            if (run.symbol) {
                gdtSymbolEntities(s, run.text, u + widths[i] / 2, vc, out);
            } else {
                core::TextData d;
                const Point2 p = fp(u, vc - h / 2);
                d.x = p.x, d.y = p.y;
                d.height = h;
                d.contents = run.text;
                d.rotation = std::atan2(s.xAxis.y, s.xAxis.x);
                d.style = s.textStyle;
                out.push(makeEntity(std::move(d), s.textProps));
            }
            u += widths[i];
        }
    }
    return out;
}

rt::List<Point2> toleranceOutline(const core::Drawing& drawing, const core::ToleranceData& t) {
    const ToleranceStyle s = toleranceStyle(drawing, t.text, t.x, t.y, t.dirX, t.dirY, t.height, t.dimStyle);
    const rt::List<ToleranceCell> cells = toleranceCells(s, parseToleranceCodes(t.text));
    int64_t rows = 1;
    double W = 0;
    for (const ToleranceCell& c : cells) {
        rows = std::max(rows, c.row + 1);
        W = std::max(W, c.end);
    }
    const double h = s.textHeight, bottom = h - 2 * h * static_cast<double>(rows);
    auto fp = [&](double u, double v) {
        return Point2{s.origin.x + u * s.xAxis.x + v * s.yAxis.x, s.origin.y + u * s.xAxis.y + v * s.yAxis.y};
    };
    return {fp(0, bottom), fp(W, bottom), fp(W, h), fp(0, h)};
}

} // namespace zed::annot
