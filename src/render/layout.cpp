// Viewport options and keys, sheet views of layouts, plotted page placement and sheet painting.
#include "render/layout.hpp"

#include "core/drawing.hpp"
#include "geom/path.hpp"
#include "render/build.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/paint/render.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace zed::render {

namespace {

constexpr double kTwoPi = 2 * M_PI;

// A value rounded to ten significant digits and written shortest, so that keys do not differ by
// the last bits of a computation.
rt::Str keyNumber(double v) {
    if (v == 0 || !std::isfinite(v)) return v == 0 ? "0"_s : numberKey(v);
    double q = std::pow(10.0, 9 - std::floor(std::log10(std::fabs(v))));
    double r = std::round(v * q) / q;
    return numberKey(std::isfinite(r) ? r : v);
}

std::vector<std::string> sortedNames(const rt::Set<rt::Str>& names) {
    std::vector<std::string> out;
    for (const rt::Str& n : names.toList())
        out.push_back(n.str());
    std::sort(out.begin(), out.end());
    return out;
}

rt::Str colourText(const core::LayerOverride& o) {
    if (!o.hasColor) return "-"_s;
    switch (o.color.tag) {
    case core::ColorTag::ByLayer:
        return "L"_s;
    case core::ColorTag::ByBlock:
        return "B"_s;
    case core::ColorTag::Index:
        return "a"_s + rt::Str::of(o.color.value);
    default:
        return "r"_s + rt::Str::of(o.color.value & 0xFFFFFF);
    }
}

double normalTwist(double t) {
    if (!std::isfinite(t)) return 0;
    t = t - kTwoPi * std::floor(t / kTwoPi);
    if (t >= kTwoPi) t -= kTwoPi;
    if (t < 0) t = 0;
    if (t < 1e-12 || std::fabs(t - kTwoPi) < 1e-12) t = 0;
    return t;
}

ui::CanvasColor colourOf(int64_t rgb, double opacity) {
    int64_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if (opacity >= 0.999) return ui::CanvasColor::rgb(r, g, b);
    return ui::CanvasColor::rgba(r, g, b, std::max(opacity, 0.0));
}

double canvasX(double x, double cx, double s, double width) {
    return width / 2 + (x - cx) * s;
}
double canvasY(double y, double cy, double s, double height) {
    return height / 2 - (y - cy) * s;
}

bool emptyBox(double x0, double y0, double x1, double y1) {
    return !(x0 <= x1) || !(y0 <= y1);
}

} // namespace

bool psltscaleOn(const core::Drawing& drawing) {
    const rt::Str* v = drawing.headerVars.find("$PSLTSCALE"_s);
    if (!v) return true;
    std::string t = v->trimmed().str();
    if (t.empty()) return true;
    size_t at = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (at == t.size()) return true;
    for (size_t i = at; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return true;
    for (size_t i = at; i < t.size(); ++i)
        if (t[i] != '0') return true;
    return false;
}

ViewportOptions viewportOptions(const core::Drawing&, const DisplayOptions& base,
                                const core::ViewportData& vp, bool psltscale) {
    rt::Set<rt::Str> frozen = base.frozenLayers;
    for (const rt::Str& name : vp.frozenLayers)
        frozen.insert(name.lowercased());

    // Overrides by lower-cased layer name; names that differ only in case fall together, the one
    // later in byte order winning.
    std::vector<std::string> names;
    for (const auto& [name, o] : vp.layerOverrides)
        names.push_back(name.str());
    std::sort(names.begin(), names.end());
    rt::Map<rt::Str, core::LayerOverride> overrides;
    for (const std::string& name : names) {
        const core::LayerOverride& o = *vp.layerOverrides.find(rt::Str(name));
        if (!o.hasColor && !o.hasLinetype && !o.hasLineweight && !o.hasTransparency) continue;
        overrides.set(rt::Str(name).lowercased(), o);
    }
    std::vector<std::string> lowered;
    for (const auto& [name, o] : overrides)
        lowered.push_back(name.str());
    std::sort(lowered.begin(), lowered.end());
    rt::Str overrideText;
    for (const std::string& l : lowered) {
        const core::LayerOverride& o = *overrides.find(rt::Str(l));
        overrideText = overrideText + rt::Str(l) + ":"_s + colourText(o) + ","_s +
                       (o.hasLinetype ? o.linetype : "-"_s) + ","_s +
                       rt::Str::of(o.hasLineweight ? o.lineweight : int64_t(-9)) + ","_s +
                       rt::Str::of(o.hasTransparency ? o.transparency : int64_t(-9)) + ";"_s;
    }

    rt::Str anno = vp.annoScale.empty() ? "1:1"_s : vp.annoScale;

    double m = 1;
    if (psltscale && vp.height > 0 && vp.viewHeight > 0) {
        m = vp.viewHeight / vp.height;
        if (std::isfinite(m) && m != 0) {
            double p = std::pow(10.0, 3 - std::ceil(std::log10(std::fabs(m))));
            double r = std::round(m * p) / p;
            if (std::isfinite(r) && r != 0) m = r;
        } else if (!std::isfinite(m)) {
            m = 1;
        }
    }
    double t = normalTwist(vp.twist);

    std::string frozenText;
    for (const std::string& n : sortedNames(frozen))
        frozenText += (frozenText.empty() ? "" : ",") + n;
    rt::Str twistText =
        t == 0 ? "0"_s : keyNumber(t) + "@"_s + keyNumber(vp.viewCenterX) + ","_s + keyNumber(vp.viewCenterY);

    ViewportOptions out;
    out.options = base;
    out.options.frozenLayers = frozen;
    out.options.layerOverrides = overrides;
    out.options.annoScale = anno;
    out.options.ltscaleFactor = m;
    out.options.twist = t;
    out.options.viewCentreX = vp.viewCenterX;
    out.options.viewCentreY = vp.viewCenterY;
    out.key = "h:"_s + rt::Str(frozenText) + "|o:"_s + overrideText + "|a:"_s + anno.lowercased() + "|l:"_s +
              keyNumber(m) + "|t:"_s + twistText;
    return out;
}

rt::List<geom::Point2> viewportFrame(const core::ViewportData& v) {
    double hw = v.width / 2, hh = v.height / 2;
    return {{v.centerX - hw, v.centerY - hh},
            {v.centerX + hw, v.centerY - hh},
            {v.centerX + hw, v.centerY + hh},
            {v.centerX - hw, v.centerY + hh}};
}

// Stands in for the viewport subsystem's own transform, which is built to the same rule.
Affine6 viewportTransform(const core::ViewportData& v) {
    double s = v.viewHeight > 0 ? v.height / v.viewHeight : 1.0;
    double c = std::cos(v.twist), sn = std::sin(v.twist);
    double a = s * c, b = s * sn, cc = -s * sn, d = s * c;
    double e = v.centerX - (a * v.viewCenterX + cc * v.viewCenterY);
    double f = v.centerY - (b * v.viewCenterX + d * v.viewCenterY);
    return {a, b, cc, d, e, f};
}

SheetGeometry pageSheetGeometry(const core::PageSetup& ps) {
    SheetGeometry g;
    double u = ps.inches ? 1 / 25.4 : 1.0;
    int64_t rot = ((ps.rotation % 4) + 4) % 4;
    double w = ps.paperWidth, h = ps.paperHeight;
    if (rot % 2 == 1) std::swap(w, h);
    double m[4] = {0, 0, 0, 0};
    for (int64_t i = 0; i < 4 && i < ps.margins.size(); ++i)
        m[i] = ps.margins[i];
    double placed[4];
    for (int i = 0; i < 4; ++i)
        placed[i] = m[(i + rot) % 4];
    double left = placed[0], bottom = placed[1], right = placed[2], top = placed[3];
    double ox = ps.plotCentered ? 0 : u * ps.offsetX, oy = ps.plotCentered ? 0 : u * ps.offsetY;
    g.paperMinX = -(left * u) - ox;
    g.paperMinY = -(bottom * u) - oy;
    g.paperMaxX = g.paperMinX + w * u;
    g.paperMaxY = g.paperMinY + h * u;
    g.printMinX = -ox;
    g.printMinY = -oy;
    g.printMaxX = g.paperMinX + (w - right) * u;
    g.printMaxY = g.paperMinY + (h - top) * u;
    g.unitScale = u;
    g.paperWidthMm = w;
    g.paperHeightMm = h;
    g.margins = {left, bottom, right, top};
    return g;
}

SheetGeometry layoutSheetGeometry(const core::Layout& layout) {
    const core::PageSetup& ps = layout.pageSetup;
    if (ps.paperWidth > 0 && ps.paperHeight > 0) return pageSheetGeometry(ps);
    double lx = std::min(layout.limMin.x, layout.limMax.x), ly = std::min(layout.limMin.y, layout.limMax.y);
    double hx = std::max(layout.limMin.x, layout.limMax.x), hy = std::max(layout.limMin.y, layout.limMax.y);
    // Limits that are not numbers fall back like empty ones.
    if (!(hx - lx > 0) || !(hy - ly > 0) || !std::isfinite(hx - lx) || !std::isfinite(hy - ly)) {
        lx = ly = 0;
        hx = ps.inches ? 17 : 420;
        hy = ps.inches ? 11 : 297;
    }
    double u = ps.inches ? 1 / 25.4 : 1.0;
    SheetGeometry g;
    g.paperMinX = g.printMinX = lx;
    g.paperMinY = g.printMinY = ly;
    g.paperMaxX = g.printMaxX = hx;
    g.paperMaxY = g.printMaxY = hy;
    g.unitScale = u;
    g.paperWidthMm = (hx - lx) / u;
    g.paperHeightMm = (hy - ly) / u;
    g.margins = {0, 0, 0, 0};
    return g;
}

rt::List<SheetViewport> layoutViewports(const core::EntityList& entities) {
    rt::List<SheetViewport> out;
    for (const core::Entity& e : entities) {
        const core::ViewportData* v = core::payloadIf<core::ViewportData>(e);
        if (!v || v->id == 1 || !v->on || !(v->width > 0) || !(v->height > 0) || !(v->viewHeight > 0))
            continue;
        // A viewport whose geometry is not finite cannot be placed on the sheet.
        if (!std::isfinite(v->centerX) || !std::isfinite(v->centerY) || !std::isfinite(v->width) ||
            !std::isfinite(v->height) || !std::isfinite(v->viewHeight) || !std::isfinite(v->viewCenterX) ||
            !std::isfinite(v->viewCenterY) || !std::isfinite(v->twist))
            continue;
        SheetViewport sv;
        sv.handle = e.handle;
        sv.viewport = *v;
        // A clip outline that is the viewport itself would make it its own boundary: ignored.
        if (v->clipBoundary != 0 && v->clipBoundary != e.handle) {
            if (const core::Entity* clip = entities.findHandle(v->clipBoundary);
                clip && clip->kind() != core::EntityKind::VIEWPORT) {
                double tol = std::max(0.0005 * std::max(v->width, v->height) + 1e-9, 1e-6);
                for (const rt::List<geom::Point2>& poly :
                     geom::flattenEntity(clip->kind(), clip->payload, tol))
                    if (poly.size() >= 3) sv.clipPolygons.push(poly);
            }
        }
        if (sv.clipPolygons.empty()) sv.clipPolygons.push(viewportFrame(*v));
        for (const rt::List<geom::Point2>& poly : sv.clipPolygons)
            for (const geom::Point2& p : poly) {
                sv.clipMinX = std::min(sv.clipMinX, p.x);
                sv.clipMinY = std::min(sv.clipMinY, p.y);
                sv.clipMaxX = std::max(sv.clipMaxX, p.x);
                sv.clipMaxY = std::max(sv.clipMaxY, p.y);
            }
        Affine6 t = viewportTransform(*v);
        sv.toPaper = {t[0], t[1], t[2], t[3], t[4], t[5]};
        double det = t[0] * t[3] - t[1] * t[2];
        if (std::fabs(det) >= 1e-300 && std::isfinite(det)) {
            double a = t[3] / det, b = -t[1] / det, c = -t[2] / det, d = t[0] / det;
            sv.toModel = {a, b, c, d, -(a * t[4] + c * t[5]), -(b * t[4] + d * t[5])};
        }
        sv.scale = v->height / v->viewHeight;
        sv.viewCentreX = v->viewCenterX;
        sv.viewCentreY = v->viewCenterY;
        out.push(sv);
    }
    return out;
}

core::Drawing layoutDrawing(const core::Drawing& drawing, int64_t layoutIndex) {
    core::Drawing d = drawing;
    core::setCurrentLayout(d, layoutIndex >= 0 && layoutIndex < d.layouts.size() ? layoutIndex : -1);
    return d;
}

SheetView sheetView(const core::Drawing& drawing, int64_t layoutIndex, const DisplayOptions& options) {
    auto started = std::chrono::steady_clock::now();
    core::Drawing model = drawing;
    if (model.currentLayout >= 0) core::setCurrentLayout(model, -1);
    SheetView view;
    view.options = options;
    view.changeCount = drawing.entityRevision;
    view.tableChangeCount = drawing.tableRevision;
    if (layoutIndex < 0 || layoutIndex >= model.layouts.size()) return view;
    const core::Layout& layout = model.layouts[layoutIndex];
    view.layoutName = layout.name;
    view.layoutIndex = layoutIndex;
    view.geometry = layoutSheetGeometry(layout);

    DisplayOptions paperOptions = options;
    paperOptions.annoScale = "1:1"_s;
    paperOptions.annoMode = 1;
    paperOptions.layerOverrides = {};
    paperOptions.ltscaleFactor = 1.0;
    paperOptions.twist = 0;
    view.paperList = buildDisplayList(layoutDrawing(model, layoutIndex), paperOptions);

    bool psl = psltscaleOn(model);
    view.viewports = layoutViewports(layout.entities);
    for (int64_t i = 0; i < view.viewports.size(); ++i) {
        ViewportOptions vo = viewportOptions(model, options, view.viewports[i].viewport, psl);
        view.viewports.update(i, [&](SheetViewport& v) { v.key = vo.key; });
        // Viewports that show the model alike share one list. Each list keeps its own image and
        // block caches: sharing them across lists waits for the image display.
        if (!view.viewportLists.contains(vo.key))
            view.viewportLists.set(vo.key, buildDisplayList(model, vo.options));
    }
    view.buildMillis =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return view;
}

// ---- sheet painting ----

void polygonsPath(const rt::List<rt::List<geom::Point2>>& polygons, double cx, double cy, double s,
                  double width, double height) {
    for (const rt::List<geom::Point2>& poly : polygons) {
        if (poly.size() < 2) continue;
        ui::ui_canvas_move_to(canvasX(poly[0].x, cx, s, width), canvasY(poly[0].y, cy, s, height));
        for (int64_t i = 1; i < poly.size(); ++i)
            ui::ui_canvas_line_to(canvasX(poly[i].x, cx, s, width), canvasY(poly[i].y, cy, s, height));
        ui::ui_canvas_close_path();
    }
}

std::array<double, 2> viewportPaintCentre(const SheetViewport& vp, double cx, double cy) {
    const core::ViewportData& v = vp.viewport;
    double k = vp.scale;
    double th = v.twist, c = std::cos(th), s = std::sin(th);
    double mx = v.viewCenterX - vp.viewCentreX, my = v.viewCenterY - vp.viewCentreY;
    return {vp.viewCentreX + c * mx - s * my - (v.centerX - cx) / k,
            vp.viewCentreY + s * mx + c * my - (v.centerY - cy) / k};
}

void paintSheet(const SheetView& sheet, const SheetPaint& a) {
    const PaintArgs& p = a.painter;
    const double cx = p.centerX, cy = p.centerY, s = p.scale, W = p.width, H = p.height;
    if (p.fillBackground) ui::ui_canvas_fill_rect(0, 0, W, H, colourOf(p.background, 1), 0);
    if (!(s > 0) || !std::isfinite(s) || !std::isfinite(cx) || !std::isfinite(cy)) return;
    const SheetGeometry& g = sheet.geometry;
    if (a.drawPaper && !emptyBox(g.paperMinX, g.paperMinY, g.paperMaxX, g.paperMaxY)) {
        double x0 = canvasX(g.paperMinX, cx, s, W), x1 = canvasX(g.paperMaxX, cx, s, W);
        double y0 = canvasY(g.paperMaxY, cy, s, H), y1 = canvasY(g.paperMinY, cy, s, H);
        double op = a.shadowOpacity < 0 ? 0 : a.shadowOpacity;
        ui::ui_canvas_fill_rect(x0 + a.shadowOffset, y0 + a.shadowOffset, x1 - x0, y1 - y0,
                                colourOf(a.shadowColour, op), 0);
        ui::ui_canvas_fill_rect(x0, y0, x1 - x0, y1 - y0, colourOf(a.paperColour, 1), 0);
        if (a.drawFrame && !emptyBox(g.printMinX, g.printMinY, g.printMaxX, g.printMaxY)) {
            double fx0 = canvasX(g.printMinX, cx, s, W), fx1 = canvasX(g.printMaxX, cx, s, W);
            double fy0 = canvasY(g.printMaxY, cy, s, H), fy1 = canvasY(g.printMinY, cy, s, H);
            ui::ui_canvas_begin_path();
            ui::ui_canvas_add_polyline({fx0, fy0, fx1, fy0, fx1, fy1, fx0, fy1}, true);
            ui::ui_canvas_stroke_path(colourOf(a.frameColour, 1), 0.75, {4.0, 3.0});
        }
    }
    PaintArgs inner = p;
    inner.fillBackground = false;
    inner.background = p.plotMode ? p.background : a.paperColour;

    auto paintPaper = [&] { paint(sheet.paperList, inner); };
    if (!a.viewportsFirst) paintPaper();
    double vx0 = cx - W / (2 * s), vx1 = cx + W / (2 * s), vy0 = cy - H / (2 * s), vy1 = cy + H / (2 * s);
    for (const SheetViewport& vp : sheet.viewports) {
        if (vp.clipMaxX < vx0 || vp.clipMinX > vx1 || vp.clipMaxY < vy0 || vp.clipMinY > vy1) continue;
        const DisplayList* list = sheet.viewportLists.find(vp.key);
        if (!list || !(vp.scale > 0) || !std::isfinite(vp.scale)) continue;
        ui::ui_canvas_save();
        ui::ui_canvas_begin_path();
        polygonsPath(vp.clipPolygons, cx, cy, s, W, H);
        ui::ui_canvas_clip_path(true);
        PaintArgs m = inner;
        auto [mx, my] = viewportPaintCentre(vp, cx, cy);
        m.centerX = mx;
        m.centerY = my;
        m.scale = s * vp.scale;
        paint(*list, m);
        ui::ui_canvas_restore();
    }
    if (a.viewportsFirst) paintPaper();

    if (a.activeViewport != 0) {
        for (const SheetViewport& vp : sheet.viewports) {
            if (vp.handle != a.activeViewport) continue;
            PaintSurface surface;
            surface.background = inner.background;
            surface.plotMode = inner.plotMode;
            surface.colorMode = inner.colorMode;
            rt::List<DisplayItem> items = itemsOfHandle(sheet.paperList, vp.handle);
            int64_t colour = items.empty() ? (luminance(inner.background) < 0.5 ? 0xFFFFFF : 0x000000)
                                           : paintColor(items[0].color, surface);
            ui::ui_canvas_begin_path();
            polygonsPath(vp.clipPolygons, cx, cy, s, W, H);
            ui::ui_canvas_stroke_path(colourOf(colour, 1), a.borderWidth, {});
            break;
        }
    }
}

rt::Bytes paintSheetToRgba(const SheetView& sheet, const SheetPaint& args) {
    const PaintArgs& p = args.painter;
    if (!(p.width >= 1) || !(p.height >= 1) || p.width > 16384 || p.height > 16384) return {};
    struct Job {
        const SheetView* sheet;
        const SheetPaint* args;
    } job{&sheet, &args};
    auto addr = reinterpret_cast<uintptr_t>(&job);
    ui::CanvasRecording rec =
        ui::ui_canvas_record(ui::DrawingClosure(rt::fn(addr,
                                                       [](uintptr_t addr, double, double) {
                                                           const Job* j = reinterpret_cast<const Job*>(addr);
                                                           paintSheet(*j->sheet, *j->args);
                                                       })),
                             p.width, p.height, false);
    return ui::ui_render_to_rgba(rec.commands, uint32_t(p.width), uint32_t(p.height),
                                 ui::Rgba8{uint8_t((p.background >> 16) & 0xFF),
                                           uint8_t((p.background >> 8) & 0xFF), uint8_t(p.background & 0xFF),
                                           255});
}

// ---- plotted pages ----

int64_t plotColorStyle(const core::PageSetup& setup) {
    if (!setup.plotStyles) return Normal;
    std::string name = setup.plotStyleTable.lowercased().str();
    if (name.find("monochrome") != std::string::npos) return Monochrome;
    if (name.find("grayscale") != std::string::npos || name.find("greyscale") != std::string::npos)
        return Grayscale;
    return Normal;
}

core::PageSetup plotPageSetup(const core::Drawing& drawing, const SheetView& sheet,
                              const std::optional<core::PageSetup>& setup) {
    if (setup) return *setup;
    if (sheet.layoutIndex >= 0 && sheet.layoutIndex < drawing.layouts.size())
        return drawing.layouts[sheet.layoutIndex].pageSetup;
    return core::defaultPageSetup();
}

PlotPlacement plotPlacement(const core::Drawing& drawing, const SheetView& sheet, const core::PageSetup& ps) {
    PlotPlacement out;
    SheetGeometry pg = pageSheetGeometry(ps);
    const double W = pg.paperWidthMm, H = pg.paperHeightMm;
    const double left = pg.margins[0], bottom = pg.margins[1], right = pg.margins[2], top = pg.margins[3];
    out.paperWidthMm = W;
    out.paperHeightMm = H;
    out.margins = pg.margins;

    bool validLayout = sheet.layoutIndex >= 0 && sheet.layoutIndex < drawing.layouts.size();
    double x0 = 1, y0 = 1, x1 = 0, y1 = 0; // empty
    std::string kind = ps.plotArea.lowercased().str();
    if (kind == "extents") {
        const DisplayList& pl = sheet.paperList;
        x0 = pl.extMinX, y0 = pl.extMinY, x1 = pl.extMaxX, y1 = pl.extMaxY;
        for (const SheetViewport& vp : sheet.viewports) {
            if (emptyBox(vp.clipMinX, vp.clipMinY, vp.clipMaxX, vp.clipMaxY)) continue;
            if (emptyBox(x0, y0, x1, y1)) {
                x0 = vp.clipMinX, y0 = vp.clipMinY, x1 = vp.clipMaxX, y1 = vp.clipMaxY;
            } else {
                x0 = std::min(x0, vp.clipMinX), y0 = std::min(y0, vp.clipMinY);
                x1 = std::max(x1, vp.clipMaxX), y1 = std::max(y1, vp.clipMaxY);
            }
        }
    } else if (kind == "limits" && validLayout) {
        const core::Layout& l = drawing.layouts[sheet.layoutIndex];
        x0 = std::min(l.limMin.x, l.limMax.x), x1 = std::max(l.limMin.x, l.limMax.x);
        y0 = std::min(l.limMin.y, l.limMax.y), y1 = std::max(l.limMin.y, l.limMax.y);
    } else if ((kind == "display" || kind == "view") && validLayout) {
        const core::Layout& l = drawing.layouts[sheet.layoutIndex];
        double h = std::max(l.viewHeight, 1e-9);
        SheetGeometry lg = layoutSheetGeometry(l);
        double ratio = lg.paperHeightMm > 0 ? lg.paperWidthMm / lg.paperHeightMm : 1.0;
        double w = h * ratio;
        x0 = l.viewCenter.x - w / 2, x1 = l.viewCenter.x + w / 2;
        y0 = l.viewCenter.y - h / 2, y1 = l.viewCenter.y + h / 2;
    } else if (kind == "window") {
        x0 = std::min(ps.windowMinX, ps.windowMaxX), x1 = std::max(ps.windowMinX, ps.windowMaxX);
        y0 = std::min(ps.windowMinY, ps.windowMaxY), y1 = std::max(ps.windowMinY, ps.windowMaxY);
    }
    bool empty = emptyBox(x0, y0, x1, y1) || !(x1 - x0 > 0) || !(y1 - y0 > 0) || !std::isfinite(x1 - x0) ||
                 !std::isfinite(y1 - y0);

    double scale = ps.scaleDrawing > 0 ? ps.scalePaper / ps.scaleDrawing : 1.0;
    if (ps.inches) scale *= 25.4;
    const double pw = std::max(W - left - right, 1.0), ph = std::max(H - bottom - top, 1.0);
    double ox = left + ps.offsetX, oy = bottom + ps.offsetY;
    double gx = x0, gy = y0;
    if (empty) {
        if (ps.fitToPaper) {
            const SheetGeometry& sg = sheet.geometry;
            x0 = sg.printMinX, y0 = sg.printMinY, x1 = sg.printMaxX, y1 = sg.printMaxY;
            gx = x0, gy = y0;
            ox = left, oy = bottom;
        } else {
            x0 = y0 = x1 = y1 = 0;
            gx = gy = 0;
        }
    }
    double aw = x1 - x0, ah = y1 - y0;
    if (ps.fitToPaper && aw > 0 && ah > 0) {
        double sx = pw / aw, sy = ph / ah;
        scale = std::isnan(sy) ? sx : std::min(sx, sy);
    }
    if (ps.plotCentered && !empty) {
        ox = left + (pw - scale * aw) / 2;
        oy = bottom + (ph - scale * ah) / 2;
    }
    out.areaEmpty = empty;
    out.areaMinX = x0, out.areaMinY = y0, out.areaMaxX = x1, out.areaMaxY = y1;
    out.mmPerUnit = scale;
    out.originX = ox, out.originY = oy;
    // A zero, negative or non-numeric scale would send the whole drawing to infinity: such a page
    // is plotted blank instead.
    if (scale > 0 && std::isfinite(scale) && std::isfinite(ox) && std::isfinite(oy)) {
        out.viewCentreX = gx + (W / 2 - ox) / scale;
        out.viewCentreY = gy + (H / 2 - oy) / scale;
        out.viewScale = scale * kPointsPerMm;
        if (!std::isfinite(out.viewCentreX) || !std::isfinite(out.viewCentreY)) out.viewScale = 0;
    }
    out.lineweightFactor = ps.scaleLineweights ? (ps.inches ? scale / 25.4 : scale) : 1.0;
    out.clipX = left * kPointsPerMm;
    out.clipY = top * kPointsPerMm;
    out.clipWidth = std::max((W - left - right) * kPointsPerMm, 1.0);
    out.clipHeight = std::max((H - bottom - top) * kPointsPerMm, 1.0);
    return out;
}

DisplayList opaqueItems(const DisplayList& list) {
    DisplayList out = list;
    for (int64_t i = 0; i < out.entities.size(); ++i) {
        bool any = false;
        for (const DisplayItem& it : out.entities[i].items)
            any = any || it.opacity != 1.0;
        if (!any) continue;
        out.entities.update(i, [](EntityDisplay& e) {
            for (int64_t k = 0; k < e.items.size(); ++k)
                e.items.update(k, [](DisplayItem& it) { it.opacity = 1.0; });
        });
    }
    return out;
}

void plotPage(const core::Drawing& drawing, const SheetView& sheet,
              const std::optional<core::PageSetup>& setup) {
    core::PageSetup ps = plotPageSetup(drawing, sheet, setup);
    PlotPlacement pp = plotPlacement(drawing, sheet, ps);
    // The page setup record carries no transparency choice yet: items keep their opacity, as a
    // plot with transparency on does.
    SheetPaint sp;
    PaintArgs& a = sp.painter;
    a.centerX = pp.viewCentreX;
    a.centerY = pp.viewCentreY;
    a.scale = pp.viewScale;
    a.width = pp.paperWidthMm * kPointsPerMm;
    a.height = pp.paperHeightMm * kPointsPerMm;
    a.background = 0xFFFFFF;
    a.fillBackground = false;
    a.baseLineWidth = 1.0;
    a.showLineweights = ps.plotLineweights;
    a.pixelsPerMm = 3.78;
    a.plotMode = true;
    a.colorMode = plotColorStyle(ps);
    a.fastMode = false;
    a.highlightColor = -2;
    a.minEntityPixels = 0.05;
    a.minTextFactor = 0.3;
    a.plotLineweightScale = pp.lineweightFactor;
    a.greekPixels = 3.0;
    a.outlineText = false;
    sp.viewportsFirst = ps.drawViewportsFirst;
    sp.drawPaper = false;
    ui::ui_canvas_save();
    ui::ui_canvas_clip_rect(pp.clipX, pp.clipY, pp.clipWidth, pp.clipHeight);
    paintSheet(sheet, sp);
    ui::ui_canvas_restore();
}

} // namespace zed::render
