// Lookups on a finished display list, and the render entry points for previews, display options,
// plot setup and PDF pages.
#include "render/api.hpp"
#include "core/drawing.hpp"
#include "render/build.hpp"
#include "ui/host/desktop.hpp"

#include <cmath>
#include <string>

#include <algorithm>

namespace zed::render {

DisplayList newDisplayList() {
    return DisplayList{};
}

rt::List<DisplayItem> itemsOfHandle(const DisplayList& list, int64_t handle) {
    if (handle == 0) return {};
    const int64_t* at = list.handleIndex.find(handle);
    if (!at || *at < 0 || *at >= list.entities.size()) return {};
    return list.entities[*at].items;
}

std::array<double, 4> entityBounds(const DisplayList& list, int64_t handle) {
    const int64_t* at = handle != 0 ? list.handleIndex.find(handle) : nullptr;
    if (!at || *at < 0 || *at >= list.entities.size()) return {1e300, 1e300, -1e300, -1e300};
    const EntityDisplay& e = list.entities[*at];
    return {e.minX, e.minY, e.maxX, e.maxY};
}

int64_t itemCount(const DisplayList& list) {
    int64_t n = 0;
    for (int64_t i : list.drawOrder)
        if (i >= 0 && i < list.entities.size()) n += list.entities[i].items.size();
    return n;
}

std::array<double, 4> itemBox(const DisplayItem& item) {
    const rt::List<double>& p = item.points;
    if (p.size() < 2) return {item.x, item.y, item.x, item.y};
    std::array<double, 4> b{1e300, 1e300, -1e300, -1e300};
    const double* d = p.begin();
    for (int64_t i = 0; i + 1 < p.size(); i += 2) {
        b[0] = std::min(b[0], d[i]);
        b[1] = std::min(b[1], d[i + 1]);
        b[2] = std::max(b[2], d[i]);
        b[3] = std::max(b[3], d[i + 1]);
    }
    return b;
}

} // namespace zed::render

// ---- entry points for previews, display options, plot setup and PDF pages ----

namespace zed::render {

namespace {

constexpr double kTwoPi = 2 * M_PI;

// The folder part of a path ("" when it has none).
rt::Str folderOfPath(const rt::Str& path) {
    std::string p = path.str();
    size_t at = p.find_last_of('/');
    if (at == std::string::npos) return {};
    return rt::Str(p.substr(0, at == 0 ? 1 : at));
}

geom::Point2 rotated(double x, double y, double cx, double cy, double angle) {
    double c = std::cos(angle), s = std::sin(angle), dx = x - cx, dy = y - cy;
    return {cx + c * dx - s * dy, cy + s * dx + c * dy};
}

DisplayOptions plotOptions(const DocumentDisplayState& doc, bool plotting) {
    DisplayOptions o;
    o.plotting = plotting;
    o.initialReferenceFolder = folderOfPath(doc.path);
    return o;
}

} // namespace

double normalViewTwist(double t) {
    if (!std::isfinite(t)) return 0;
    t = std::fmod(t, kTwoPi);
    if (t < 0) t += kTwoPi;
    if (t < 1e-10 || std::fabs(t - kTwoPi) < 1e-10) return 0;
    return t;
}

void paintItems(const rt::List<DisplayItem>& items, const PaintArgs& args) {
    EntityDisplay e;
    for (const DisplayItem& it : items) {
        auto b = itemBox(it);
        for (double v : b)
            e.itemBounds.push(v);
        e.minX = std::min(e.minX, b[0]);
        e.minY = std::min(e.minY, b[1]);
        e.maxX = std::max(e.maxX, b[2]);
        e.maxY = std::max(e.maxY, b[3]);
    }
    e.items = items;
    DisplayList list = newDisplayList();
    list.entities.push(e);
    list.drawOrder = {0};
    list.handleIndex.set(0, 0);
    buildCullGrid(list, e.minX, e.minY, e.maxX, e.maxY);
    PaintArgs a = args;
    a.fillBackground = false;
    a.showLineweights = false;
    a.pixelsPerMm = 3.78;
    a.plotMode = false;
    a.colorMode = Normal;
    a.highlightColor = -2;
    a.minTextFactor = 1.0;
    a.plotLineweightScale = 1.0;
    a.outlineText = false;
    paint(list, a);
}

DisplayOptions defaultDisplayOptions(const DocumentDisplayState& doc, double twist) {
    DisplayOptions o;
    o.keepOrientation = false;
    o.initialReferenceFolder = folderOfPath(doc.path);
    o.twist = normalViewTwist(twist);
    if (doc.extMinX <= doc.extMaxX && doc.extMinY <= doc.extMaxY) {
        double l = std::max({doc.extMaxX - doc.extMinX, doc.extMaxY - doc.extMinY, 1e-9});
        double m = std::pow(10.0, std::floor(std::log10(l)) - 2);
        double cx = std::round((doc.extMinX + doc.extMaxX) / 2 / m) * m;
        double cy = std::round((doc.extMinY + doc.extMaxY) / 2 / m) * m;
        if (std::isfinite(cx) && std::isfinite(cy)) o.viewCentreX = cx, o.viewCentreY = cy;
    }
    return o;
}

PlotSetup plotSetup(const DocumentDisplayState& doc, const core::PageSetup& ps, bool plotting) {
    core::Drawing model = doc.drawing;
    if (model.currentLayout >= 0) core::setCurrentLayout(model, -1);
    const DocumentViewState& view = doc.presentationMode == "model"_s ? doc.modelView : doc.paperView;
    PlotSetup out;
    SheetGeometry g = pageSheetGeometry(ps);
    out.paperWidthMm = g.paperWidthMm;
    out.paperHeightMm = g.paperHeightMm;
    for (double m : g.margins)
        out.largestMarginMm = std::max(out.largestMarginMm, m);
    out.fitToPaper = ps.fitToPaper;
    out.centered = ps.plotCentered;
    out.printLineweights = ps.plotLineweights;
    out.scaleLineweights = ps.scaleLineweights;
    out.mmPerPaperUnit = ps.inches ? 25.4 : 1.0;
    out.mmPerUnit = (ps.scaleDrawing > 0 ? ps.scalePaper / ps.scaleDrawing : 1.0) * out.mmPerPaperUnit;
    out.colorMode = plotColorStyle(ps);
    out.documentName = doc.displayName;
    std::string kind = ps.plotArea.lowercased().str();
    double t = normalViewTwist(doc.twist);
    out.options = plotOptions(doc, plotting);
    const geom::Point2 lo = model.header.limMin, hi = model.header.limMax;
    double limX0 = std::min(lo.x, hi.x), limX1 = std::max(lo.x, hi.x);
    double limY0 = std::min(lo.y, hi.y), limY1 = std::max(lo.y, hi.y);
    auto setArea = [&](double x0, double y0, double x1, double y1) {
        out.hasArea = true;
        out.areaMinX = x0, out.areaMinY = y0, out.areaMaxX = x1, out.areaMaxY = y1;
    };
    double hw = view.scale > 0 ? view.width / (2 * view.scale) : 0;
    double hh = view.scale > 0 ? view.height / (2 * view.scale) : 0;
    if (t == 0) {
        out.options.keepOrientation = true;
        if (kind == "window")
            setArea(std::min(ps.windowMinX, ps.windowMaxX), std::min(ps.windowMinY, ps.windowMaxY),
                    std::max(ps.windowMinX, ps.windowMaxX), std::max(ps.windowMinY, ps.windowMaxY));
        else if (kind == "limits")
            setArea(limX0, limY0, limX1, limY1);
        else if (kind == "display" || kind.empty())
            setArea(view.centerX - hw, view.centerY - hh, view.centerX + hw, view.centerY + hh);
        return out;
    }
    double tcx, tcy;
    if (doc.hasTwistCentre) {
        tcx = doc.twistCentreX, tcy = doc.twistCentreY;
    } else {
        DisplayOptions d = defaultDisplayOptions(doc, t);
        tcx = d.viewCentreX, tcy = d.viewCentreY;
    }
    out.options.twist = t;
    out.options.viewCentreX = tcx;
    out.options.viewCentreY = tcy;
    out.options.keepOrientation = false;
    out.twist = t;
    out.twistCenterX = tcx;
    out.twistCenterY = tcy;
    auto boxOf = [&](std::initializer_list<geom::Point2> pts) {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (geom::Point2 p : pts) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        setArea(x0, y0, x1, y1);
    };
    if (kind == "display" || kind.empty()) {
        geom::Point2 c = rotated(view.centerX, view.centerY, tcx, tcy, t);
        setArea(c.x - hw, c.y - hh, c.x + hw, c.y + hh);
    } else if (kind == "limits") {
        boxOf({rotated(limX0, limY0, tcx, tcy, t), rotated(limX1, limY0, tcx, tcy, t),
               rotated(limX1, limY1, tcx, tcy, t), rotated(limX0, limY1, tcx, tcy, t)});
    } else if (kind == "window") {
        auto both = [&](double x, double y) {
            geom::Point2 p = rotated(x, y, 0, 0, -t);
            return rotated(p.x, p.y, tcx, tcy, t);
        };
        double x1 = ps.windowMinX, y1 = ps.windowMinY, x2 = ps.windowMaxX, y2 = ps.windowMaxY;
        boxOf({both(x1, y1), both(x2, y1), both(x2, y2), both(x1, y2)});
    }
    return out;
}

rt::Fn<geom::Point2(geom::Point2)> rotateAbout(double cx, double cy, double angle) {
    return rt::fn(cx, cy, angle, [](double cx, double cy, double angle, geom::Point2 p) {
        return rotated(p.x, p.y, cx, cy, angle);
    });
}

bool writeLayoutPdf(const core::Drawing& drawing, int64_t layoutIndex, const rt::Str& path,
                    const std::optional<core::PageSetup>& setup, const rt::Str& title,
                    const DisplayOptions& options) {
    SheetView sheet = sheetView(drawing, layoutIndex, options);
    core::PageSetup ps = plotPageSetup(drawing, sheet, setup);
    SheetGeometry g = pageSheetGeometry(ps);
    // Multiplied before dividing, so that a page of exactly 5080 mm comes out at exactly 14400 points.
    double w = g.paperWidthMm * 72 / 25.4, h = g.paperHeightMm * 72 / 25.4;
    // The page setup chosen here is handed on, so that the page is painted with what was sized.
    struct Job {
        const core::Drawing* drawing;
        const SheetView* sheet;
        const core::PageSetup* setup;
    } job{&drawing, &sheet, &ps};
    auto addr = reinterpret_cast<uintptr_t>(&job);
    return ui::ui_pdf_write(path, title, w, h,
                            ui::DrawingClosure(rt::fn(addr, [](uintptr_t addr, double, double) {
                                const Job* j = reinterpret_cast<const Job*>(addr);
                                plotPage(*j->drawing, *j->sheet, *j->setup);
                            })));
}

} // namespace zed::render
