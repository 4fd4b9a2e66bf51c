#include "core/drawing.hpp"

#include "core/site.hpp"
#include "core/style_defaults.hpp"
#include "core/tables.hpp"

#include <utility>

namespace zed::core {

// ---- entities -----------------------------------------------------------------------------------

void entityDefaultsKeepHandle(Entity& e) {
    e.elevation = 0.0;
    e.normal = Point3{0.0, 0.0, 1.0};
    e.thickness = 0.0;
    e.xdata = {};
    e.linetypeGeneration = false;
    e.annotative = false;
    e.annoScales = {};
    e.scaleRecords = {};
    e.arrayLink = {};
    e.associative = false;
    e.associations = {};
    e.associationData = {};
}

void entityDefaults(Entity& e) {
    e.handle = 0;
    entityDefaultsKeepHandle(e);
}

// ---- the drawing --------------------------------------------------------------------------------

DrawingHeader headerDefaults() {
    return DrawingHeader{};
}

Drawing emptyDrawing() {
    Drawing d;
    d.header = headerDefaults();
    d.modelPageSetup = defaultPageSetup();
    d.modelPageSetup.plotArea = "display"_s;
    d.currentTab = "Model"_s;
    d.currentLayout = -1;
    d.nextHandle = 256;
    d.site = newSite();
    return d;
}

Handle takeHandle(Drawing& drawing) {
    Handle h = drawing.nextHandle;
    drawing.nextHandle = rt::addChecked(h, 1);
    return h;
}

void bumpEntityRevision(Drawing& drawing) {
    drawing.entityRevision = rt::addChecked(drawing.entityRevision, 1);
}

int64_t bumpRevisions(Drawing& drawing) {
    bumpEntityRevision(drawing);
    drawing.tableRevision = rt::addChecked(drawing.tableRevision, 1);
    return drawing.tableRevision;
}

Handle addEntity(Drawing& drawing, Entity entity) {
    if (entity.handle == 0)
        entity.handle = takeHandle(drawing);
    else if (entity.handle >= drawing.nextHandle)
        drawing.nextHandle = rt::addChecked(entity.handle, 1);
    Handle h = entity.handle;
    drawing.entities.push(std::move(entity));
    bumpEntityRevision(drawing);
    return h;
}

bool replaceEntity(Drawing& drawing, Entity entity) {
    if (!drawing.entities.replaceHandle(std::move(entity))) return false;
    bumpEntityRevision(drawing);
    return true;
}

int64_t deleteEntities(Drawing& drawing, const rt::Set<Handle>& handles) {
    int64_t removed = 0;
    if (!handles.empty()) {
        removed = drawing.entities.removeHandles(handles);
        for (int64_t g = 0; g < drawing.groups.size(); ++g) {
            const rt::List<Handle>& members = drawing.groups[g].members;
            bool touched = false;
            for (Handle h : members)
                if (handles.contains(h)) touched = true;
            if (!touched) continue;
            rt::List<Handle> left = members.filter([&](Handle h) { return !handles.contains(h); });
            drawing.groups.mut(g).members = std::move(left);
        }
    }
    bumpEntityRevision(drawing);
    return removed;
}

rt::Map<Handle, int64_t> entityIndexByHandle(const Drawing& drawing) {
    rt::Map<Handle, int64_t> index;
    int64_t i = 0;
    for (const Entity& e : drawing.entities)
        index.set(e.handle, i++);
    return index;
}

std::optional<int64_t> entityIndexOfHandle(const Drawing& drawing, Handle handle) {
    return drawing.entities.indexOfHandle(handle);
}

rt::List<int64_t> groupsContaining(const Drawing& drawing, Handle handle) {
    rt::List<int64_t> out;
    for (int64_t g = 0; g < drawing.groups.size(); ++g)
        if (drawing.groups[g].members.contains(handle)) out.push(g);
    return out;
}

void setCurrentLayout(Drawing& drawing, int64_t n) {
    int64_t c = drawing.currentLayout;
    if (n == c) return;
    // The lists change places; neither is copied.
    if (c >= 0) {
        drawing.layouts.update(c, [&](Layout& l) { std::swap(drawing.entities, l.entities); });
        drawing.currentLayout = -1;
    }
    if (n >= 0 && n < drawing.layouts.size()) {
        drawing.layouts.update(n, [&](Layout& l) { std::swap(drawing.entities, l.entities); });
        drawing.currentLayout = n;
    }
    bumpEntityRevision(drawing);
}

const EntityList& modelSpaceEntities(const Drawing& drawing) {
    if (drawing.currentLayout >= 0 && drawing.currentLayout < drawing.layouts.size())
        return drawing.layouts[drawing.currentLayout].entities;
    return drawing.entities;
}

// ---- new drawing --------------------------------------------------------------------------------

void mleaderStyleTailDefaults(MLeaderStyle& s) {
    s.textStyle = "Standard"_s;
    s.textAlignment = 1;
    s.annotative = false;
    s.leaderType = 1;
    s.leaderColor = Color::byBlock();
    s.leaderLinetype = "ByBlock"_s;
    s.leaderLineweight = -2;
    s.arrowhead = rt::Str();
    s.breakGap = 3.75;
    s.maxLeaderPoints = 2;
    s.firstSegmentAngle = 0.0;
    s.secondSegmentAngle = 0.0;
    s.landingOn = true;
    s.doglegOn = true;
    s.scale = 1.0;
    s.contentType = 2;
    s.defaultText = rt::Str();
    s.textColor = Color::byBlock();
    s.textAngleType = 1;
    s.textAlwaysLeft = false;
    s.textFrame = false;
    s.leftAttachment = 1;
    s.rightAttachment = 1;
    s.attachmentDirection = 0;
    s.topAttachment = 9;
    s.bottomAttachment = 9;
    s.extendToText = false;
    s.blockContent = rt::Str();
    s.blockConnection = 0;
    s.blockColor = Color::byBlock();
    s.blockScale = 1.0;
}

namespace {

struct LinetypeRow {
    const char* name;
    const char* description;
    int count;
    double dashes[6]; // inch units
};

PageSetup ansiBPageSetup() {
    PageSetup p;
    defaultLayout(p);
    p.paper = "ANSI B (11.00 x 17.00 Inches)"_s;
    p.paperWidth = 279.4;
    p.paperHeight = 431.8;
    p.margins = {6.35, 19.05, 6.35, 19.05};
    p.inches = true;
    return p;
}

Layout newLayout(bool metric, int64_t tabOrder) {
    // The paper (w, h) and margins (mx, my), in paper units, fix the limits and the paper view.
    double w = metric ? 420.0 : 17.0, h = metric ? 297.0 : 11.0;
    double mx = metric ? 20.0 : 0.75, my = metric ? 7.5 : 0.25;
    Layout l;
    l.name = rt::interp("Layout", tabOrder);
    l.tabOrder = tabOrder;
    l.pageSetup = metric ? defaultPageSetup() : ansiBPageSetup();
    l.limMin = Point2{-mx, -my};
    l.limMax = Point2{w - mx, h - my};
    l.viewCenter = Point2{(w - 2 * mx) / 2, (h - 2 * my) / 2};
    l.viewHeight = h;
    return l;
}

MLineStyle standardMLineStyle() {
    MLineStyle s;
    s.name = "STANDARD"_s;
    s.elements = {MLineElement{0.5, Color::byLayer(), "BYLAYER"_s},
                  MLineElement{-0.5, Color::byLayer(), "BYLAYER"_s}};
    s.startAngle = 1.5707963267948966;
    s.endAngle = 1.5707963267948966;
    return s;
}

TableStyle standardTableStyle(bool metric) {
    TableStyle s = tableStyleDefaults();
    s.name = "Standard"_s;
    tableStyleTailDefaults(s);
    s.horizontalMargin = metric ? 1.5 : 0.06;
    s.verticalMargin = metric ? 1.5 : 0.06;
    s.title.textHeight = metric ? 6.0 : 0.25;
    s.header.textHeight = metric ? 4.5 : 0.18;
    s.data.textHeight = metric ? 4.5 : 0.18;
    return s;
}

} // namespace

Drawing newDrawing(bool metric) {
    Drawing d = emptyDrawing();
    DrawingHeader& h = d.header;
    h.insUnits = metric ? 4 : 1;
    h.measurement = metric ? 1 : 0;
    h.textSize = metric ? 2.5 : 0.2;
    h.dimStyle = metric ? "ISO-25"_s : "Standard"_s;
    h.limMax = metric ? Point2{420.0, 297.0} : Point2{12.0, 9.0};
    h.mlineScale = metric ? 20.0 : 1.0;

    d.scales = defaultScaleList(metric);
    d.mlineStyles.push(standardMLineStyle());
    d.layouts.push(newLayout(metric, 1));
    d.layouts.push(newLayout(metric, 2));
    d.tableStyles.push(standardTableStyle(metric));

    Layer zero;
    zero.name = "0"_s;
    zero.handle = 16;
    d.layers.push(std::move(zero));

    d.linetypes.push(Linetype{"ByBlock"_s, rt::Str(), {}, false, 20});
    d.linetypes.push(Linetype{"ByLayer"_s, rt::Str(), {}, false, 21});
    d.linetypes.push(Linetype{"Continuous"_s, "Solid line"_s, {}, false, 22});
    static constexpr LinetypeRow kPatterns[] = {
        {"DASHED", "Dashed __ __ __ __ __ __", 2, {0.5, -0.25}},
        {"HIDDEN", "Hidden __ __ __ __ __ __", 2, {0.25, -0.125}},
        {"CENTER", "Center ____ _ ____ _ ____", 4, {1.25, -0.25, 0.25, -0.25}},
        {"PHANTOM", "Phantom ______  __  __  ______", 6, {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}},
        {"DOT", "Dot . . . . . . . . . . . .", 2, {0.0, -0.25}},
        {"DASHDOT", "Dash dot __ . __ . __ . __", 4, {0.5, -0.25, 0.0, -0.25}},
        {"DIVIDE", "Divide ____ . . ____ . . ____", 6, {0.5, -0.25, 0.0, -0.25, 0.0, -0.25}},
        {"BORDER", "Border __ __ . __ __ . __", 6, {0.5, -0.25, 0.5, -0.25, 0.0, -0.25}},
    };
    double unit = metric ? 25.4 : 1.0;
    for (const LinetypeRow& row : kPatterns) {
        Linetype lt;
        lt.name = rt::Str(row.name);
        lt.description = rt::Str(row.description);
        for (int i = 0; i < row.count; ++i)
            lt.dashes.push(row.dashes[i] * unit);
        lt.handle = takeHandle(d);
        d.linetypes.push(std::move(lt));
    }

    TextStyle standard;
    standard.name = "Standard"_s;
    standard.font = "arial.ttf"_s;
    standard.handle = 17;
    d.textStyles.push(std::move(standard));

    d.dimStyles.push(DimStyle{"Standard"_s, defaultDimVars(metric), {}, false, 39});
    if (metric) d.dimStyles.push(DimStyle{"ISO-25"_s, defaultDimVars(true), {}, false, takeHandle(d)});

    MLeaderStyle ml;
    ml.name = "Standard"_s;
    mleaderStyleTailDefaults(ml);
    ml.textHeight = metric ? 2.5 : 0.18;
    ml.arrowSize = metric ? 2.5 : 0.18;
    ml.landingGap = metric ? 0.625 : 0.09;
    ml.doglegLength = metric ? 2.5 : 0.18;
    ml.handle = takeHandle(d);
    d.mleaderStyles.push(std::move(ml));
    return d;
}

PageSetup defaultPageSetup() {
    PageSetup p;
    defaultLayout(p);
    p.paper = "ISO A3 (420.00 x 297.00 MM)"_s;
    p.paperWidth = 297.0;
    p.paperHeight = 420.0;
    p.margins = {7.5, 20.0, 7.5, 20.0};
    p.inches = false;
    return p;
}

void defaultLayout(PageSetup& p) {
    p.name = rt::Str();
    p.plotDevice = "None"_s;
    p.rotation = 1;
    p.plotArea = "layout"_s;
    p.windowMinX = p.windowMinY = p.windowMaxX = p.windowMaxY = 0.0;
    p.plotViewName = rt::Str();
    p.fitToPaper = false;
    p.scalePaper = 1.0;
    p.scaleDrawing = 1.0;
    p.scaleLineweights = false;
    p.plotCentered = false;
    p.offsetX = p.offsetY = 0.0;
    p.plotStyleTable = rt::Str();
    p.plotStyles = true;
    p.plotLineweights = true;
    p.extraFlag = false;
    p.drawViewportsFirst = false;
    p.plotHidden = false;
    p.shadePlot = 0;
    p.extraWord = 0;
}

} // namespace zed::core
