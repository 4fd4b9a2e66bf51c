#include "render/text.hpp"

#include "annot/mtext7.hpp"
#include "annot/text.hpp"
#include "core/color.hpp"
#include "render/build.hpp"
#include "shx/text.hpp"
#include "ui/host/desktop.hpp"
#include "ui/paint/canvas.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace zed::render {

namespace {

int64_t charCount(const rt::Str& s) {
    return static_cast<int64_t>(annot::toCodePoints(s.view()).size());
}

rt::Str replaceAll(rt::Str s, const char* from, const char* to) {
    rt::Str f(from);
    return s.contains(f) ? s.replacing(f, rt::Str(to)) : s;
}

// The width a layout stands for: measured, or estimated from its characters.
double layoutWidth(const TextLayout& t) {
    if (t.width > 0) return t.width;
    const double wf = t.widthFactor > 0 ? t.widthFactor : 1.0;
    return static_cast<double>(charCount(t.text)) * t.height * 0.75 * wf;
}

void pushPoint(rt::List<double>& pts, double x, double y) {
    pts.push(x);
    pts.push(y);
}

int64_t pieceColor(const RenderContext& ctx, const TextLayout& t, const ResolvedProps& props,
                   const InheritedProps& inherited) {
    if (!t.hasColor) return props.color;
    switch (t.colorKind) {
    case 0:
        if (std::optional<LayerDisplay> l = layerDisplay(ctx, props.layer)) return l->colour;
        return props.color;
    case 1:
        return inherited.color;
    case 2:
        return core::aciToRgb(t.colorValue);
    default:
        return t.colorValue & 0xFFFFFF;
    }
}

TextLayout fromPlacement(const shx::TextPlacement& p) {
    TextLayout t;
    t.text = p.text;
    t.x = p.x;
    t.y = p.y;
    t.height = p.height;
    t.rotation = p.rotation;
    t.widthFactor = p.widthFactor;
    t.oblique = p.oblique;
    t.fontName = p.family;
    t.bold = p.bold;
    t.italic = p.italic;
    t.underline = p.underline;
    t.overline = p.overline;
    t.strikethrough = p.strikeThrough;
    t.backward = p.backward;
    t.upsideDown = p.upsideDown;
    // The layout's width is the text's own length; the placement's width for aligned or fit
    // text is the distance between the points, which is the same after stretching.
    t.width = p.width;
    t.shxFont = p.shxFont;
    t.bigFont = p.bigFont;
    t.descentRatio = p.descentRatio;
    t.vertical = p.vertical;
    return t;
}

TextLayout fromPiece(const annot::MTextPiece& p) {
    TextLayout t;
    t.text = p.text;
    t.x = p.x;
    t.y = p.y;
    t.height = p.height;
    t.rotation = p.rotation;
    t.widthFactor = p.widthFactor;
    t.oblique = p.oblique;
    t.fontName = p.font;
    t.bold = p.bold;
    t.italic = p.italic;
    t.underline = p.underline;
    t.overline = p.overline;
    t.strikethrough = p.strikethrough;
    if (p.color) {
        t.hasColor = true;
        t.colorKind = static_cast<int32_t>(p.color->tag);
        t.colorValue = p.color->value;
    }
    t.width = p.width;
    t.shxFont = p.shxKey;
    t.bigFont = p.bigFontKey;
    t.descentRatio = p.descentRatio;
    return t;
}

// Texts of the display keep to this many characters; a longer one is cut (it would be unreadable
// and its strokes would grow without bound).
constexpr int64_t kMaxTextBytes = 1 << 16;

rt::Str bounded(const rt::Str& s) {
    return annot::utf8Prefix(s, kMaxTextBytes);
}

bool finite(double v) {
    return std::isfinite(v);
}

} // namespace

TextLayout textRun(const RenderContext&, double x, double y, double height, const rt::Str& text,
                   double rotation, const rt::Str&, double widthFactor, double oblique, int32_t hAlign,
                   int32_t vAlign, double alignX, double alignY, bool backward, bool upsideDown) {
    rt::Str s = bounded(text);
    if (s.contains("%%"_s)) {
        for (auto [from, to] : {std::pair{"%%c", "\u2300"},
                                {"%%C", "\u2300"},
                                {"%%d", "\u00B0"},
                                {"%%D", "\u00B0"},
                                {"%%p", "\u00B1"},
                                {"%%P", "\u00B1"},
                                {"%%u", ""},
                                {"%%U", ""},
                                {"%%o", ""},
                                {"%%O", ""},
                                {"%%%", "%"}})
            s = replaceAll(s, from, to);
    }
    const double w = widthFactor > 0 ? widthFactor : 1.0;
    const double W = static_cast<double>(charCount(s)) * height * 0.75 * w;
    double ax = x, ay = y;
    if (hAlign != 0 || vAlign != 0) {
        const double bx = (hAlign == 3 || hAlign == 5) ? x : alignX,
                     by = (hAlign == 3 || hAlign == 5) ? y : alignY;
        const double dx = (hAlign == 1 || hAlign == 4) ? -W / 2 : hAlign == 2 ? -W : 0;
        double dy = vAlign == 1 ? 0.25 * height : vAlign == 2 ? -0.5 * height : vAlign == 3 ? -height : 0;
        if (hAlign == 4) dy = -0.5 * height;
        const double c = std::cos(rotation), sn = std::sin(rotation);
        ax = bx + dx * c - dy * sn;
        ay = by + dx * sn + dy * c;
    }
    TextLayout t;
    t.text = s;
    t.x = ax;
    t.y = ay;
    t.height = height;
    t.rotation = rotation;
    t.widthFactor = w;
    t.oblique = oblique;
    t.backward = backward;
    t.upsideDown = upsideDown;
    t.width = W;
    return t;
}

TextLayout layoutText(const RenderContext& ctx, double x, double y, double height, const rt::Str& text,
                      double rotation, const rt::Str& styleName, double widthFactor, double oblique,
                      int32_t hAlign, int32_t vAlign, double alignX, double alignY, bool backward,
                      bool upsideDown) {
    // Damaged positions or sizes lay out nothing: the caller's plain run then estimates the text,
    // and the item boxes drop what is not finite.
    if (text.empty() || !finite(x) || !finite(y) || !finite(rotation)) return {};
    const shx::ShxFontMap* fonts = ctx.options.shxFonts.empty() ? nullptr : &ctx.options.shxFonts;
    shx::TextPlacement p =
        shx::placeText(ctx.drawing, fonts, x, y, height, bounded(text), rotation, styleName, widthFactor,
                       oblique, hAlign, vAlign, alignX, alignY, backward, upsideDown);
    if (!finite(p.x) || !finite(p.y) || !(p.height > 0) || !finite(p.height)) return {};
    return fromPlacement(p);
}

TextLayout textDataLayout(const RenderContext& ctx, const core::TextData& t, const rt::Str& contents) {
    TextLayout l = layoutText(ctx, t.x, t.y, t.height, contents, t.rotation, t.style, t.widthFactor,
                              t.oblique, t.hAlign, t.vAlign, t.alignX, t.alignY, t.backward, t.upsideDown);
    if (l.text.empty() && !contents.empty())
        l = textRun(ctx, t.x, t.y, t.height, contents, t.rotation, t.style, t.widthFactor, t.oblique,
                    t.hAlign, t.vAlign, t.alignX, t.alignY, t.backward, t.upsideDown);
    return l;
}

rt::List<double> textBox(double x, double y, double height, double rotation, double width, bool backward,
                         bool upsideDown) {
    const double x0 = backward ? -width : 0, x1 = backward ? 0 : width;
    const double y0 = upsideDown ? -1.1 * height : -0.3 * height,
                 y1 = upsideDown ? 0.3 * height : 1.1 * height;
    const double c = std::cos(rotation), s = std::sin(rotation);
    rt::List<double> out;
    for (auto [u, v] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
        pushPoint(out, x + u * c - v * s, y + u * s + v * c);
    return out;
}

rt::List<geom::Point2> textLayoutBox(const TextLayout& t) {
    const double c = std::cos(t.rotation), s = std::sin(t.rotation);
    auto at = [&](double u, double v) { return geom::Point2{t.x + u * c - v * s, t.y + u * s + v * c}; };
    const double W = layoutWidth(t);
    if (t.vertical) {
        const double half = std::max(t.widthFactor, 0.01) * t.height / 2;
        return {at(-half, 0), at(half, 0), at(half, -W), at(-half, -W)};
    }
    const double w = t.backward ? -W : W, h = t.upsideDown ? -t.height : t.height;
    return {at(0, 0), at(w, 0), at(w, h), at(0, h)};
}

void textItems(const RenderContext& ctx, rt::List<DisplayItem>& out, const TextLayout& t,
               const ResolvedProps& props, const InheritedProps& inherited) {
    if (t.text.empty() || !(t.height > 0) || !finite(t.height) || !finite(t.x) || !finite(t.y) ||
        !finite(t.rotation))
        return;
    const double r = t.rotation, c = std::cos(r), s = std::sin(r);
    const double W = layoutWidth(t);
    const double Ws = t.backward ? -W : W, hs = t.upsideDown ? -t.height : t.height;

    if (ctx.drawing.header.qtextMode && ctx.compositeDepth == 0) {
        DisplayItem box = propsItem(Stroke, props.color, props.lineweight, props.opacity);
        if (t.vertical) {
            for (const geom::Point2& q : textLayoutBox(t))
                pushPoint(box.points, q.x, q.y);
        } else {
            for (auto [u, v] : {std::pair{0.0, 0.0}, {Ws, 0.0}, {Ws, hs}, {0.0, hs}})
                pushPoint(box.points, t.x + u * c - v * s, t.y + u * s + v * c);
        }
        box.closed = true;
        out.push(std::move(box));
        return;
    }

    const int64_t color = pieceColor(ctx, t, props, inherited);
    bool strokes = false;
    if (!t.shxFont.empty()) {
        if (const shx::ShxFont* font = ctx.options.shxFonts.find(t.shxFont)) {
            strokes = true;
            std::optional<shx::ShxFont> big;
            if (!t.bigFont.empty())
                if (const shx::ShxFont* b = ctx.options.shxFonts.find(t.bigFont)) big = *b;
            shx::Strokes st = shx::strokeText(shx::symbolsToPercentCodes(t.text), *font, big, t.vertical);
            double sw = t.widthFactor > 0 ? t.widthFactor : 1.0;
            if (t.backward) sw = -sw;
            const double m = t.upsideDown ? -1.0 : 1.0, tn = std::tan(t.oblique), h = t.height;
            const double a = sw * h * c, b = sw * h * s, cc = m * h * (tn * c - s), d = m * h * (c + tn * s);
            if (st.points.size() >= 4) {
                DisplayItem it = propsItem(Stroke, color, props.lineweight, props.opacity);
                rt::List<double> pts = rt::List<double>::withCapacity(st.points.size());
                for (int64_t i = 0; i + 1 < st.points.size(); i += 2) {
                    const double u = st.points[i], v = st.points[i + 1];
                    pushPoint(pts, t.x + a * u + cc * v, t.y + b * u + d * v);
                }
                it.points = std::move(pts);
                it.breaks = st.breaks;
                it.height = t.height;
                it.rotation = t.vertical ? r - 1.5707963267948966 : r;
                out.push(std::move(it));
            }
            if (t.vertical) return;
        }
    }
    if (!strokes) {
        DisplayItem it = propsItem(Text, color, props.lineweight, props.opacity);
        it.text = t.text;
        it.x = t.x;
        it.y = t.y;
        it.height = t.height;
        it.rotation = r;
        it.widthFactor = t.widthFactor > 0 ? t.widthFactor : 1.0;
        it.oblique = t.oblique;
        it.fontName = t.fontName;
        it.bold = t.bold;
        it.italic = t.italic;
        it.mirrorX = t.backward ? -1.0 : 1.0;
        it.mirrorY = t.upsideDown ? -1.0 : 1.0;
        it.points = textBox(t.x, t.y, t.height, r, W, t.backward, t.upsideDown);
        it.closed = true;
        out.push(std::move(it));
    }
    for (auto [on, f] : {std::pair{t.underline, -0.2}, {t.overline, 1.2}, {t.strikethrough, 0.5}}) {
        if (!on) continue;
        const double sx = t.x - s * hs * f, sy = t.y + c * hs * f;
        out.push(lineItem(sx, sy, sx + Ws * c, sy + Ws * s, color, props.lineweight, props.opacity));
    }
}

void mtextItems(const RenderContext& ctx, rt::List<DisplayItem>& out, const core::Entity& entity,
                const core::MTextData& m, const ResolvedProps& props, const InheritedProps& inherited) {
    if (!finite(m.x) || !finite(m.y) || !finite(m.rotation)) return;
    const shx::ShxFontMap* fonts = ctx.options.shxFonts.empty() ? nullptr : &ctx.options.shxFonts;
    const annot::MTextColumns columns = annot::mtextColumns(entity);
    const bool columned = columns.type == 1 || columns.type == 2;
    rt::List<TextLayout> runs;
    for (const annot::MTextPiece& p : annot::mtextEntityPieces(ctx.drawing, entity, fonts))
        runs.push(fromPiece(p));
    const double h = m.height;
    if (runs.empty() && !m.contents.empty() && h > 0 && finite(h)) {
        rt::Str text = bounded(m.contents).replacing("\\P"_s, "\n"_s);
        const double pitch = h * 1.6667 * m.lineSpacingFactor;
        const double c = std::cos(m.rotation), s = std::sin(m.rotation);
        int64_t i = 0;
        for (const rt::Str& line : text.split("\n"_s)) {
            if (!line.empty()) {
                const double d = static_cast<double>(i) * pitch + h;
                TextLayout t;
                t.text = line;
                t.height = h;
                t.rotation = m.rotation;
                t.width = static_cast<double>(charCount(line)) * h * 0.75;
                t.x = m.x + d * s;
                t.y = m.y - d * c;
                runs.push(std::move(t));
            }
            ++i;
        }
    }
    const bool quick = ctx.drawing.header.qtextMode && ctx.compositeDepth == 0;
    if ((m.backgroundFlags & 0x11) != 0 && !quick) {
        rt::List<std::array<double, 4>> boxes; // x0, y0, x1, y1 in the MTEXT's own frame
        const double c = std::cos(m.rotation), s = std::sin(m.rotation);
        if (columned) {
            for (const annot::MTextColumnFrame& f :
                 annot::layoutColumns(ctx.drawing, m, columns, fonts).frames)
                boxes.push({f.left, f.top - f.height, f.left + f.width, f.top});
        } else {
            double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
            for (const TextLayout& t : runs) {
                rt::List<double> b =
                    textBox(t.x, t.y, t.height, t.rotation, layoutWidth(t), t.backward, t.upsideDown);
                for (int64_t k = 0; k + 1 < b.size(); k += 2) {
                    // Back into the MTEXT's own frame.
                    const double dx = b[k] - m.x, dy = b[k + 1] - m.y;
                    const double u = dx * c + dy * s, v = -dx * s + dy * c;
                    x0 = std::min(x0, u), x1 = std::max(x1, u), y0 = std::min(y0, v), y1 = std::max(y1, v);
                }
            }
            if (m.refWidth > 0) {
                const int64_t col = (m.attachment >= 1 && m.attachment <= 9 ? m.attachment - 1 : 0) % 3;
                const double l = col == 0 ? 0 : col == 1 ? -m.refWidth / 2 : -m.refWidth;
                x0 = std::min(x0, l), x1 = std::max(x1, l + m.refWidth);
                if (y0 > y1) y0 = y1 = 0;
            }
            if (x0 <= x1 && y0 <= y1) boxes.push({x0, y0, x1, y1});
        }
        const double grow = std::max(m.backgroundScale - 1, 0.0) * h / 2;
        for (const auto& bx : boxes) {
            rt::List<double> pts;
            const double X0 = bx[0] - grow, Y0 = bx[1] - grow, X1 = bx[2] + grow, Y1 = bx[3] + grow;
            for (auto [u, v] : {std::pair{X0, Y0}, {X1, Y0}, {X1, Y1}, {X0, Y1}})
                pushPoint(pts, m.x + u * c - v * s, m.y + u * s + v * c);
            if (m.backgroundFlags & 0x01) {
                int64_t fill;
                switch (m.backgroundColor.tag) {
                case core::ColorTag::ByLayer:
                    fill = props.color;
                    break;
                case core::ColorTag::ByBlock:
                    fill = inherited.color;
                    break;
                case core::ColorTag::Index:
                    fill = core::aciToRgb(m.backgroundColor.value);
                    break;
                default:
                    fill = m.backgroundColor.value & 0xFFFFFF;
                    break;
                }
                DisplayItem it = propsItem((m.backgroundFlags & 0x02) ? BackgroundFill : Fill, fill,
                                           props.lineweight, props.opacity);
                it.points = pts;
                it.closed = true;
                out.push(std::move(it));
            }
            if (m.backgroundFlags & 0x10) {
                DisplayItem frame = propsItem(Stroke, props.color, props.lineweight, props.opacity);
                frame.points = pts;
                frame.closed = true;
                out.push(std::move(frame));
            }
        }
    }
    for (const TextLayout& t : runs)
        textItems(ctx, out, t, props, inherited);
}

void singleLineTextItems(const RenderContext& ctx, rt::List<DisplayItem>& out, const core::Entity& entity,
                         const ResolvedProps& props, const InheritedProps& inherited) {
    if (const core::TextData* t = core::payloadIf<core::TextData>(entity)) {
        textItems(ctx, out, textDataLayout(ctx, *t, t->contents), props, inherited);
        return;
    }
    const core::AttDefData* a = core::payloadIf<core::AttDefData>(entity);
    if (!a) return;
    // At top level an attribute definition shows its tag; inside a block only a constant one shows,
    // with its value, and an invisible one only when every attribute is shown.
    if (inherited.topLevel) {
        textItems(ctx, out, textDataLayout(ctx, a->text, a->tag), props, inherited);
        return;
    }
    const int64_t mode = ctx.drawing.header.attMode;
    if (!a->constant || mode == 0 || (a->invisible && mode != 2)) return;
    textItems(ctx, out, textDataLayout(ctx, a->text, a->defaultValue), props, inherited);
}

void attributeItems(RenderContext& ctx, rt::List<DisplayItem>& out, const core::InsertData& insert,
                    const InheritedProps& inherited, bool ignoreLayerState) {
    const int64_t mode = ctx.drawing.header.attMode;
    if (mode == 0) return;
    for (const core::AttributeRecord& a : insert.attributes) {
        if (((a.flags & 1) != 0 && mode != 2) || a.text.contents.empty()) continue;
        ResolvedProps p = resolvePropsOf(ctx, a.layer, a.color, a.linetype, a.lineweight, a.linetypeScale,
                                         a.transparency, a.visible, inherited, ignoreLayerState);
        if (!p.visible) continue;
        textItems(ctx, out, textDataLayout(ctx, a.text, a.text.contents), p, inherited);
    }
}

void paintTextItem(const DisplayItem& it, int64_t color, double scale, bool marked, bool fastMode,
                   bool outlineText, TextMetricsCache& metrics) {
    if (it.text.empty() || !(it.height > 0) || !(scale > 0)) return;
    const std::optional<rt::Str> family =
        it.fontName.empty() ? std::nullopt : std::optional<rt::Str>(it.fontName);
    const int64_t weight = it.bold ? 3 : 0;
    // Ascent and cap height as fractions of the font size, from the face at size 100.
    const rt::Str key = (family ? *family : "system"_s) + rt::Str(it.bold ? "|true|" : "|false|") +
                        rt::Str(it.italic ? "true" : "false");
    FaceMetrics fm;
    if (const FaceMetrics* known = metrics.find(key)) {
        fm = *known;
    } else {
        rt::List<double> m = ui::ui_font_metrics(100, weight, it.italic, family);
        if (m.size() >= 1) fm.ascent = m[0] / 100;
        fm.cap = m.size() >= 4 && m[3] > 1 ? m[3] / 100 : 0.7;
        metrics.set(key, fm);
    }
    const double ascent = fm.ascent, cap = fm.cap;
    const double r = it.rotation;
    const int64_t rgb = color & 0xFFFFFF;
    const ui::CanvasColor c = it.opacity >= 0.999
                                  ? ui::CanvasColor::rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF)
                                  : ui::CanvasColor::rgba((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF,
                                                          std::max(it.opacity, 0.0));
    const bool simple = std::fabs(it.widthFactor - 1) < 0.02 && std::fabs(it.oblique) < 0.002 &&
                        it.mirrorX > 0 && it.mirrorY > 0 && !outlineText;
    if (simple || fastMode) {
        const double s = it.height / cap; // font size in drawing units
        const double px = it.x - std::sin(r) * ascent * s, py = it.y + std::cos(r) * ascent * s;
        ui::ui_canvas_text(it.text, px, py, scale * s, c, static_cast<int32_t>(weight), 5, -r,
                           marked ? ui::CanvasColor::rgba(79, 163, 247, 0.7) : ui::CanvasColor(),
                           marked ? 2.0 : 0.0, it.italic, family, true, 0);
        return;
    }
    // Stretched, slanted or mirrored text: the glyph outlines at size 100 (y down) mapped onto the
    // text's frame by a linear map, placed by two rotations and a scale.
    const double a = it.height * it.widthFactor * it.mirrorX,
                 b = it.height * std::tan(it.oblique) * it.mirrorY;
    const double e = it.height * it.mirrorY, n = 100 * cap;
    const double cr = std::cos(r), sr = std::sin(r);
    const double A = a * cr / n, B = a * sr / n;
    const double C = -(b * cr - e * sr) / n, D = -(b * sr + e * cr) / n;
    const double px = (A + D) / 2, py = (B - C) / 2, mx = (A - D) / 2, my = (B + C) / 2;
    const double t1 = std::atan2(py, px), t2 = std::atan2(my, mx), s1 = std::hypot(px, py),
                 s2 = std::hypot(mx, my);
    if (!std::isfinite(s1 + s2 + t1 + t2)) return;
    ui::ui_canvas_save();
    ui::ui_canvas_translate(it.x, it.y);
    ui::ui_canvas_rotate((t1 + t2) / 2);
    ui::ui_canvas_scale_xy(s1 + s2, s1 - s2);
    ui::ui_canvas_rotate((t1 - t2) / 2);
    ui::ui_canvas_begin_path();
    ui::ui_canvas_add_text_path(it.text, 0, -100 * ascent, 100, static_cast<int32_t>(weight), 5, it.italic,
                                family, true, 0);
    if (marked) ui::ui_canvas_stroke_path(ui::CanvasColor::rgba(79, 163, 247, 0.7), 3, {});
    ui::ui_canvas_fill_path(c, false);
    ui::ui_canvas_restore();
}

} // namespace zed::render
