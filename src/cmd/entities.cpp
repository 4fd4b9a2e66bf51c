#include "cmd/entities.hpp"

#include "cmd/engine.hpp"
#include "cmd/input_links.hpp"
#include "cmd/undo.hpp"
#include "core/drawing.hpp"
#include "core/tables.hpp"
#include "rt/module_const.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

namespace zed::cmd {

namespace {

// Whether an entity of the drawing, in any space, already carries the handle.
bool handleInUse(const core::Drawing& d, Handle h) {
    if (h == 0 || h >= d.nextHandle) return false;
    if (d.entities.findHandle(h)) return true;
    if (d.currentLayout >= 0 && core::modelSpaceEntities(d).findHandle(h)) return true;
    for (const core::Layout& l : d.layouts)
        if (l.entities.findHandle(h)) return true;
    return false;
}

void dropKey(rt::Map<rt::Str, rt::Str>& m, const char* key) {
    if (m.contains(rt::Str(key))) m.remove(rt::Str(key));
}

} // namespace

// ---- Making a new entity consistent with the drawing it joins ------------------------------------

rt::Set<rt::Str> buildAnnoMakers() {
    rt::Set<rt::Str> out;
    for (const char* n :
         {"TEXT",       "MTEXT",     "ATTDEF",      "INSERT",  "BLOCK",       "DIMLINEAR",   "DIMALIGNED",
          "DIMANGULAR", "DIMRADIUS", "DIMDIAMETER", "DIMARC",  "DIMORDINATE", "DIMCONTINUE", "DIMBASELINE",
          "DIM",        "QLEADER",   "LEADER",      "MLEADER", "HATCH",       "GRADIENT"})
        out.insert(rt::Str(n));
    return out;
}

constinit rt::ModuleConst<rt::Set<rt::Str>> cAnnoMakers{"cmd.cAnnoMakers", &buildAnnoMakers};

namespace {

bool textStyleAnnotative(const core::Drawing& d, const rt::Str& name) {
    std::optional<int64_t> i = core::findTextStyleIndex(d, name);
    return i && d.textStyles[*i].annotative;
}

bool dimStyleAnnotative(const core::Drawing& d, const rt::Str& name) {
    std::optional<int64_t> i = core::findDimStyleIndex(d, name);
    return i && d.dimStyles[*i].annotative;
}

bool mleaderStyleAnnotative(const core::Drawing& d, const rt::Str& name) {
    rt::Str key = name.lowercased();
    for (const core::MLeaderStyle& m : d.mleaderStyles)
        if (m.name.lowercased() == key) return m.annotative;
    return false;
}

// The scale an annotative object is made for: the current annotation scale in model space, the 1:1
// scale on a layout.
rt::Str effectiveAnnoScale(const core::Drawing& d) {
    return d.currentLayout >= 0 ? "1:1"_s : d.header.annoScale;
}

// Drawing units per paper unit of the current annotation scale; 1 on a layout or when the scale is
// missing or has no paper units.
double annoFactor(const core::Drawing& d) {
    if (d.currentLayout >= 0) return 1.0;
    std::optional<int64_t> i = core::findScaleIndex(d, d.header.annoScale);
    if (!i) return 1.0;
    const core::AnnoScale& a = d.scales[*i];
    return a.paperUnits == 0.0 ? 1.0 : a.drawingUnits / a.paperUnits;
}

// A scale written as two positive numbers with ":" or "=" between them ("1:25", "1=50").
std::optional<std::pair<double, double>> parseScaleRatio(const rt::Str& name) {
    std::string s(name.trimmed().view());
    size_t at = s.find_first_of(":=");
    if (at == std::string::npos) return std::nullopt;
    char* end = nullptr;
    std::string a = s.substr(0, at), b = s.substr(at + 1);
    double paper = std::strtod(a.c_str(), &end);
    if (a.empty() || *end != '\0') return std::nullopt;
    double drawing = std::strtod(b.c_str(), &end);
    if (b.empty() || *end != '\0') return std::nullopt;
    if (!(paper > 0.0) || !(drawing > 0.0) || !std::isfinite(paper) || !std::isfinite(drawing))
        return std::nullopt;
    return std::make_pair(paper, drawing);
}

bool decidesAnnotative(const core::Drawing& d, const core::Entity& e, const rt::Str& command,
                       const rt::Map<rt::Str, double>& remembered) {
    if (const core::TextData* t = core::payloadIf<core::TextData>(e)) return textStyleAnnotative(d, t->style);
    if (const core::MTextData* t = core::payloadIf<core::MTextData>(e)) {
        if (command == "QLEADER"_s || command == "LEADER"_s) return dimStyleAnnotative(d, d.header.dimStyle);
        return textStyleAnnotative(d, t->style);
    }
    if (const core::AttDefData* a = core::payloadIf<core::AttDefData>(e))
        return textStyleAnnotative(d, a->text.style);
    if (core::payloadIf<core::HatchData>(e)) return remembered.getOr("HPANNOTATIVE"_s, 0.0) == 1.0;
    if (const core::DimensionData* x = core::payloadIf<core::DimensionData>(e))
        return dimStyleAnnotative(d, x->dimStyle);
    if (const core::LeaderData* x = core::payloadIf<core::LeaderData>(e)) {
        if (core::findDimStyleIndex(d, x->dimStyle)) return dimStyleAnnotative(d, x->dimStyle);
        return dimStyleAnnotative(d, d.header.dimStyle);
    }
    if (const core::MLeaderData* x = core::payloadIf<core::MLeaderData>(e))
        return mleaderStyleAnnotative(d, x->style);
    // Block definitions carry no annotative flag yet: an INSERT is not annotative.
    return false;
}

// Annotative objects: objects of the annotation commands become annotative at the current scale when
// their style says so; copies of annotative objects keep the scales the drawing knows.
void makeAnnotative(EditorState& st, core::Entity& e) {
    core::Drawing& d = st.drawing;
    if (!e.annotative) {
        if (!cAnnoMakers().contains(st.commandName)) return;
        if (!decidesAnnotative(d, e, st.commandName, st.remembered)) return;
        double f = annoFactor(d);
        if (core::payloadIf<core::MTextData>(e) && st.commandName == "MTEXT"_s)
            core::payloadMut<core::MTextData>(e).height *= f;
        else if (core::payloadIf<core::AttDefData>(e))
            core::payloadMut<core::AttDefData>(e).text.height *= f;
        else if (core::payloadIf<core::HatchData>(e))
            core::payloadMut<core::HatchData>(e).patternScale *= f;
        e.annotative = true;
        e.annoScales = rt::List<rt::Str>{effectiveAnnoScale(d)};
        return;
    }
    rt::List<rt::Str> kept;
    for (const rt::Str& name : e.annoScales) {
        if (std::optional<int64_t> i = core::findScaleIndex(d, name)) {
            kept.push(d.scales[*i].name);
        } else if (std::optional<std::pair<double, double>> r = parseScaleRatio(name)) {
            core::AnnoScale a;
            a.name = name;
            a.paperUnits = r->first;
            a.drawingUnits = r->second;
            d.scales.push(a);
            st.regenAll = true;
            kept.push(name);
        }
    }
    if (kept.empty()) kept.push(effectiveAnnoScale(d));
    e.annoScales = kept;
}

// A viewport pasted into a layout takes a number, and a clipping entity, no other viewport has.
void makeViewportUnique(const core::Drawing& d, core::Entity& e) {
    const core::ViewportData* vp = core::payloadIf<core::ViewportData>(e);
    if (!vp || d.currentLayout < 0) return;
    rt::Set<int64_t> numbers;
    rt::Set<Handle> clips;
    int64_t largest = 0;
    for (const core::Entity& other : d.entities)
        if (const core::ViewportData* o = core::payloadIf<core::ViewportData>(other)) {
            numbers.insert(o->id);
            largest = std::max(largest, o->id);
            if (o->clipBoundary != 0) clips.insert(o->clipBoundary);
        }
    core::ViewportData n = *vp;
    if (n.id < 1 || numbers.contains(n.id)) n.id = std::max<int64_t>(largest + 1, 2);
    if (n.clipBoundary != 0 && clips.contains(n.clipBoundary)) n.clipBoundary = 0;
    if (!(n == *vp)) core::setPayload(e, std::move(n));
}

} // namespace

const rt::Set<rt::Str>& getCAnnoMakers() {
    return cAnnoMakers();
}

// ---- Adding -------------------------------------------------------------------------------------

Handle addEntity(StateAccess state, core::Entity entity) {
    beginUndoStep(state);
    // A copy of an entity drawn from a civil object is an ordinary drafting entity.
    if (entity.xdata.contains("civil"_s)) {
        dropKey(entity.xdata, "civil");
        dropKey(entity.xdata, "civilPart");
        dropKey(entity.xdata, "civilValue");
    }
    // Associativity a copy cannot keep is dropped unless the running command keeps it.
    {
        const EditorState& st = state();
        bool keep = st.step.strs.getOr("_keepassoc"_s, ""_s) == "1"_s ||
                    st.step.strs.getOr("_keepdimrefs"_s, ""_s) == "1"_s;
        bool linked = !entity.associations.empty() || entity.xdata.contains("_centermark"_s) ||
                      entity.xdata.contains("_centerline"_s);
        if (!keep && linked) {
            entity.associations = {};
            entity.associative = false;
            dropKey(entity.xdata, "_centermark");
            dropKey(entity.xdata, "_centerline");
        }
    }
    EditorState& st = state();
    makeViewportUnique(st.drawing, entity);
    makeAnnotative(st, entity);
    // Field texts are evaluated by the field commands once they exist.
    // An associative hatch copied without its boundary loses its associativity.
    if (const core::HatchData* h = core::payloadIf<core::HatchData>(entity);
        h && h->associative && st.step.strs.getOr("_keepassoc"_s, ""_s) != "1"_s) {
        core::HatchData n = *h;
        n.associative = false;
        n.loops = n.loops.map([](core::HatchLoop loop) {
            loop.sourceHandles = {};
            return loop;
        });
        core::setPayload(entity, std::move(n));
    }
    // Copies of associative arrays get block definitions of their own from the array commands once
    // they exist; until then the copy keeps its array record as it came.
    // A handle that an entity of the drawing already carries would make two entities answer to one
    // name, and look-ups by handle would then disagree about which one is meant: the newcomer takes
    // a handle of its own instead.
    if (handleInUse(st.drawing, entity.handle)) entity.handle = 0;
    Handle h = core::addEntity(st.drawing, std::move(entity));
    st.dirtyHandles.set(h, true);
    st.dirtyHandles2.set(h, true);
    st.lastEntity = h;
    st.step.ints.push(h);
    return h;
}

core::Entity newEntityWithCurrentProperties(const EditorState& st, core::EntityPayload payload) {
    const core::DrawingHeader& h = st.drawing.header;
    core::Entity e;
    core::entityDefaults(e);
    e.layer = h.currentLayer;
    e.color = h.currentColor;
    e.linetype = h.currentLinetype;
    e.lineweight = h.currentLineweight;
    e.linetypeScale = h.celtScale;
    if (std::optional<double> t = st.remembered.get("CETRANSPARENCY"_s))
        e.transparency = static_cast<int64_t>(*t);
    e.visible = true;
    e.payload = std::move(payload);
    return e;
}

Handle addNewEntity(StateAccess state, core::EntityPayload payload) {
    core::Entity e = newEntityWithCurrentProperties(state(), std::move(payload));
    if (e.kind() == core::EntityKind::LWPOLYLINE) e.linetypeGeneration = plinegenEnabled(state());
    return addEntity(state, std::move(e));
}

core::Entity makePreviewEntity(const EditorState& st, core::EntityPayload payload) {
    core::Entity e = newEntityWithCurrentProperties(st, std::move(payload));
    e.xdata.set("preview"_s, "shape"_s);
    return e;
}

core::Entity setPreviewEntity(const EditorState& st, core::EntityPayload payload) {
    return newEntityWithCurrentProperties(st, std::move(payload));
}

core::Entity makeRubberBand(Point2 from, Point2 to) {
    core::Entity e;
    core::entityDefaults(e);
    e.layer = "0"_s;
    e.linetype = "Continuous"_s;
    e.payload = core::LineData{from.x, from.y, to.x, to.y};
    e.xdata.set("preview"_s, "band"_s);
    return e;
}

bool plinegenEnabled(const EditorState& st) {
    return st.drawing.headerVars.getOr("$PLINEGEN"_s, "0"_s).trimmed() == "1"_s;
}

rt::Str formatDistance(const core::Drawing& drawing, double value) {
    return linkFormatDistance(drawing, value);
}

Point2 normalizeVector(double x, double y) {
    double len = std::sqrt(x * x + y * y);
    if (len < 1e-9) return Point2{0.0, 0.0};
    return Point2{x / len, y / len};
}

Point2 segmentEndDirection(double x1, double y1, double x2, double y2, double b) {
    Point2 u = normalizeVector(x2 - x1, y2 - y1);
    if (std::fabs(b) < 1e-12) return u;
    double phi = 2.0 * std::atan(b);
    return Point2{u.x * std::cos(phi) - u.y * std::sin(phi), u.x * std::sin(phi) + u.y * std::cos(phi)};
}

bool isFlipped(const EditorState& st) {
    return st.step.strs.getOr("flip"_s, ""_s) == "1"_s;
}

// ---- Erasing and finding ------------------------------------------------------------------------

// ---- Civil and feature graphics -----------------------------------------------------------------
// The civil command framework owns what counts as a civil object's graphics and its messages; the
// engine needs only to tell them apart and to say once per command that they were left alone. These
// are the least of that service: an entity tagged "civil" belongs to the object its tag names, and a
// tag beginning with "pro:" marks a graphic of the analysis and production features.

bool isProGraphic(const core::Entity& e) {
    return e.xdata.getOr("civil"_s, ""_s).hasPrefix("pro:"_s);
}

std::pair<rt::List<Handle>, rt::List<rt::Str>> splitCivilSelection(const EditorState& st,
                                                                   const rt::List<Handle>& handles) {
    rt::List<Handle> plain;
    rt::List<rt::Str> objects;
    for (Handle h : handles) {
        const core::Entity* e = st.drawing.entities.findHandle(h);
        std::optional<rt::Str> tag = e ? e->xdata.get("civil"_s) : std::nullopt;
        if (!tag || tag->empty()) {
            plain.push(h);
        } else if (!tag->hasPrefix("pro:"_s) && !objects.contains(*tag)) {
            objects.push(*tag);
        }
    }
    return {plain, objects};
}

int64_t countProGraphics(const EditorState& st, const rt::List<Handle>& handles) {
    if (st.drawing.site.ext.empty()) return 0;
    int64_t n = 0;
    for (Handle h : handles)
        if (const core::Entity* e = st.drawing.entities.findHandle(h); e && isProGraphic(*e)) ++n;
    return n;
}

namespace {
rt::Str editName(const EditorState& st) {
    return st.commandName.empty() || st.commandName.hasPrefix("_"_s) ? "This edit"_s : st.commandName;
}
} // namespace

void reportCivilLeftAlone(StateAccess state, int64_t count) {
    if (count < 1 || state().step.strs.contains("cvRefused"_s)) return;
    state().step.strs.set("cvRefused"_s, "1"_s);
    rt::Str what = count == 1 ? "1 civil object was"_s : rt::interp(count, " civil objects were");
    logLine(state,
            rt::interp(what, " left alone: ", editName(state()),
                       " doesn't change civil objects, whose graphics are redrawn from the object. Their "
                       "grips, MOVE, COPY, ROTATE, MIRROR, ERASE and the Properties panel do."));
}

void reportProLeftAlone(StateAccess state, int64_t count) {
    if (count < 1 || state().step.strs.contains("cvProRefused"_s)) return;
    state().step.strs.set("cvProRefused"_s, "1"_s);
    rt::Str what = count == 1 ? "1 graphic of the analysis and production features was"_s
                              : rt::interp(count, " graphics of the analysis and production features were");
    logLine(state, rt::interp(what, " left alone: ", editName(state()),
                              " doesn't change them because they are drawn from their Pro object. Their own "
                              "commands or window do (SWEPTDELETE, HYDRODELETE)."));
}

// ---- Erasing and finding ------------------------------------------------------------------------

void eraseEntities(StateAccess state, const rt::List<Handle>& handles) {
    if (handles.empty()) return;
    rt::List<Handle> retainedList = handles;
    const core::Site& site = state().drawing.site;
    if (site.nextId > 1 || !site.points.empty() || !site.ext.empty()) {
        auto [plain, objects] = splitCivilSelection(state(), handles);
        int64_t pro = countProGraphics(state(), handles);
        if (!objects.empty() || pro > 0) {
            reportCivilLeftAlone(state, objects.size());
            reportProLeftAlone(state, pro);
            retainedList = plain;
        }
    }
    rt::Set<Handle> retained;
    {
        const EditorState& st = state();
        for (Handle h : retainedList)
            if (st.drawing.entities.findHandle(h)) retained.insert(h);
    }
    if (retained.empty()) return;
    beginUndoStep(state);
    EditorState& st = state();
    core::deleteEntities(st.drawing, retained);
    for (Handle h : retained) {
        st.dirtyHandles.set(h, true);
        st.dirtyHandles2.set(h, true);
    }
    if (!st.selection.empty())
        st.selection = st.selection.filter([&](Handle h) { return !retained.contains(h); });
    // What depends on the erased entities (associative arrays, hatches, dimensions) is updated by
    // the array and group commands once they exist.
}

std::optional<core::Entity> findEntity(const EditorState& st, Handle handle) {
    if (const core::Entity* e = st.drawing.entities.findHandle(handle)) return *e;
    return std::nullopt;
}

rt::List<core::Entity> findEntities(const EditorState& st, const rt::List<Handle>& handles) {
    rt::List<core::Entity> out;
    for (Handle h : handles)
        if (const core::Entity* e = st.drawing.entities.findHandle(h)) out.push(*e);
    return out;
}

rt::Map<Handle, rt::List<int64_t>> selectableGroupsByMember(const core::Drawing& drawing) {
    rt::Map<Handle, rt::List<int64_t>> out;
    for (int64_t i = 0; i < drawing.groups.size(); ++i) {
        const core::Group& g = drawing.groups[i];
        if (!g.selectable) continue;
        for (Handle m : g.members) {
            rt::List<int64_t> list = out.getOr(m, {});
            if (list.empty() || list.back() != i) list.push(i);
            out.set(m, list);
        }
    }
    return out;
}

rt::List<Handle> expandGroups(const EditorState& st, const rt::List<Handle>& handles) {
    rt::List<Handle> out = handles;
    if (st.drawing.groups.empty() || st.step.strs.contains("nogroups"_s) || st.settings.pickStyle == 0)
        return out;
    // Groups are looked up by member once per call, so a large selection costs one pass.
    rt::Map<Handle, rt::List<int64_t>> byMember = selectableGroupsByMember(st.drawing);
    if (byMember.empty()) return out;
    rt::Set<Handle> seen = rt::Set<Handle>::fromList(handles);
    rt::Set<int64_t> expanded;
    for (Handle h : handles) {
        const rt::List<int64_t>* groups = byMember.find(h);
        if (!groups) continue;
        for (int64_t gi : *groups) {
            if (expanded.contains(gi)) continue;
            expanded.insert(gi);
            for (Handle m : st.drawing.groups[gi].members)
                if (!seen.contains(m) && st.drawing.entities.findHandle(m)) {
                    seen.insert(m);
                    out.push(m);
                }
        }
    }
    return out;
}

void editPickFirst(StateAccess state, const rt::List<Handle>& handles, bool remove) {
    rt::List<Handle> expanded = expandGroups(state(), handles);
    EditorState& st = state();
    if (remove) {
        rt::Set<Handle> drop = rt::Set<Handle>::fromList(expanded);
        st.selection = st.selection.filter([&](Handle h) { return !drop.contains(h); });
        st.hotGrips = st.hotGrips.filter([&](const HotGrip& g) { return !drop.contains(g.handle); });
        return;
    }
    rt::Set<Handle> present = rt::Set<Handle>::fromList(st.selection);
    for (Handle h : expanded)
        if (!present.contains(h)) {
            present.insert(h);
            st.selection.push(h);
        }
}

std::pair<double, double> extentAlongDirection(const rt::List<Point2>& vertices,
                                               const rt::List<double>& bulges, double a, double b) {
    double low = 1e300, high = -1e300;
    auto take = [&](Point2 p) {
        double v = p.x * a + p.y * b;
        low = std::min(low, v);
        high = std::max(high, v);
    };
    int64_t n = vertices.size();
    for (int64_t i = 0; i < n; ++i) {
        Point2 p = vertices[i];
        take(p);
        double bulge = i < bulges.size() ? bulges[i] : 0.0;
        if (bulge == 0.0 || n < 2) continue;
        Point2 q = vertices[(i + 1) % n];
        double sweep = 4.0 * std::atan(bulge);
        double chord = std::hypot(q.x - p.x, q.y - p.y);
        if (chord < 1e-12) continue;
        double radius = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
        // The centre lies on the chord's perpendicular bisector, to the left for a positive bulge.
        double mx = (p.x + q.x) / 2.0, my = (p.y + q.y) / 2.0;
        double off = radius * std::cos(std::fabs(sweep) / 2.0) * (bulge > 0 ? 1.0 : -1.0);
        double nx = -(q.y - p.y) / chord, ny = (q.x - p.x) / chord;
        double cx = mx + nx * off, cy = my + ny * off;
        double start = std::atan2(p.y - cy, p.x - cx);
        int64_t pieces =
            std::max<int64_t>(2, static_cast<int64_t>(std::ceil(std::fabs(sweep) / (0.5 * M_PI / 180.0))));
        for (int64_t k = 1; k < pieces; ++k) {
            double t = start + sweep * static_cast<double>(k) / static_cast<double>(pieces);
            take(Point2{cx + radius * std::cos(t), cy + radius * std::sin(t)});
        }
    }
    return {low - 0.0001, high + 0.0001};
}

} // namespace zed::cmd
