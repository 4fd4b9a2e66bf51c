#include "cmd/grips.hpp"

#include "cmd/engine.hpp"
#include "cmd/entities.hpp"
#include "cmd/input_links.hpp"
#include "cmd/layer_flags.hpp"
#include "cmd/select.hpp"
#include "cmd/undo.hpp"
#include "core/drawing.hpp"
#include "geom/xform.hpp"
#include "query/grips.hpp"

#include <cmath>

namespace zed::cmd {

namespace {

constexpr double kPi = 3.141592653589793;

Point2 apply(const Transform2& t, Point2 p) {
    return Point2{t.a * p.x + t.c * p.y + t.e, t.b * p.x + t.d * p.y + t.f};
}

Point2 applyLinear(const Transform2& t, Point2 v) {
    return Point2{t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y};
}

double determinant(const Transform2& t) {
    return t.a * t.d - t.b * t.c;
}

double uniformScale(const Transform2& t) {
    return std::sqrt(std::fabs(determinant(t)));
}

double angleOf(const Transform2& t, double angle) {
    Point2 v = applyLinear(t, Point2{std::cos(angle), std::sin(angle)});
    return std::atan2(v.y, v.x);
}

Transform2 translation(double dx, double dy) {
    return Transform2{1, 0, 0, 1, dx, dy};
}

Transform2 rotationAbout(Point2 c, double a) {
    double cs = std::cos(a), sn = std::sin(a);
    return Transform2{cs, sn, -sn, cs, c.x - cs * c.x + sn * c.y, c.y - sn * c.x - cs * c.y};
}

Transform2 scalingAbout(Point2 c, double s) {
    return Transform2{s, 0, 0, s, c.x - s * c.x, c.y - s * c.y};
}

// One entity under the transform: the curve kinds through the geometry kernel's exact images; texts
// and block references move, turn and scale with it. The modify commands' full transform (hatches,
// dimensions, leaders and the rest) will serve the other kinds, which are left as they are until then.
core::Entity transformOne(const core::Entity& e, const Transform2& t, bool) {
    core::Entity out = e;
    bool mirrored = determinant(t) < 0.0;
    double s = uniformScale(t);
    switch (e.kind()) {
    case core::EntityKind::LINE:
    case core::EntityKind::RAY:
    case core::EntityKind::XLINE:
    case core::EntityKind::LWPOLYLINE:
    case core::EntityKind::CIRCLE:
    case core::EntityKind::ARC:
    case core::EntityKind::ELLIPSE:
    case core::EntityKind::POINT:
    case core::EntityKind::SPLINE:
        out.payload = geom::transformPrimitive(e.kind(), e.payload, t).payload;
        return out;
    default:
        break;
    }
    if (const core::TextData* tx = core::payloadIf<core::TextData>(e)) {
        core::TextData n = *tx;
        Point2 p = apply(t, {tx->x, tx->y}), q = apply(t, {tx->alignX, tx->alignY});
        n.x = p.x;
        n.y = p.y;
        n.alignX = q.x;
        n.alignY = q.y;
        n.height = tx->height * s;
        n.rotation = angleOf(t, tx->rotation);
        core::setPayload(out, std::move(n));
    } else if (const core::MTextData* mt = core::payloadIf<core::MTextData>(e)) {
        core::MTextData n = *mt;
        Point2 p = apply(t, {mt->x, mt->y});
        n.x = p.x;
        n.y = p.y;
        n.height = mt->height * s;
        n.refWidth = mt->refWidth * s;
        n.rotation = angleOf(t, mt->rotation);
        core::setPayload(out, std::move(n));
    } else if (const core::InsertData* in = core::payloadIf<core::InsertData>(e)) {
        core::InsertData n = *in;
        Point2 p = apply(t, {in->x, in->y});
        n.x = p.x;
        n.y = p.y;
        n.scaleX = in->scaleX * s * (mirrored ? -1.0 : 1.0);
        n.scaleY = in->scaleY * s;
        n.rotation = angleOf(t, in->rotation);
        core::setPayload(out, std::move(n));
    }
    return out;
}

bool mirrorsText(const core::Drawing& d) {
    return d.headerVars.getOr("$MIRRTEXT"_s, ""_s) != "0"_s;
}

rt::Str modeOf(const EditorState& st) {
    return st.step.strs.getOr("mode"_s, "ST"_s);
}

struct ModeRow {
    const char* mode;
    const char* banner;
    const char* promptText;
    const char* refPrompt;
    const char* keywords;
    const char* inputKind;
};

constexpr ModeRow kModes[] = {
    {"ST", "STRETCH", "Specify stretch point or", "", "Base point/Copy/Undo/eXit", "point"},
    {"MO", "MOVE", "Specify move point or", "", "Base point/Copy/Undo/eXit", "point"},
    {"RO", "ROTATE", "Specify rotation angle or", "Specify new angle or",
     "Base point/Copy/Undo/Reference/eXit", "angle"},
    {"SC", "SCALE", "Specify scale factor or", "Specify new length or", "Base point/Copy/Undo/Reference/eXit",
     "real"},
    {"MI", "MIRROR", "Specify second point or", "", "Base point/Copy/Undo/eXit", "point"},
};

const ModeRow& modeRow(const rt::Str& mode) {
    for (const ModeRow& r : kModes)
        if (mode.view() == r.mode) return r;
    return kModes[0];
}

double gripTolerance(const EditorState& st) {
    return std::max(0.05 * st.viewHeight, 1e-6);
}

Point2 basePoint(const EditorState& st) {
    return st.step.points.empty() ? Point2{} : st.step.points.front();
}

rt::List<int64_t> hotIndices(const EditorState& st, Handle h) {
    rt::List<int64_t> out;
    rt::Str key = rt::interp("hot:", h);
    rt::Str list = st.step.strs.getOr(key, ""_s);
    if (list.empty()) return out;
    for (const rt::Str& part : list.split(","_s))
        if (std::optional<int64_t> v = part.toInt()) out.push(*v);
    return out;
}

void applyTransformed(StateAccess state, const Transform2& t) {
    const EditorState& st = state();
    rt::List<core::Entity> entities = findEntities(st, st.step.handles);
    applyGripEdit(state, transformEntities(st.drawing, entities, t, mirrorsText(st.drawing)));
}

} // namespace

// ---- Transforms ---------------------------------------------------------------------------------

rt::List<core::Entity> transformEntities(const core::Drawing&, const rt::List<core::Entity>& entities,
                                         const Transform2& t, bool mirrorText) {
    return entities.map([&](const core::Entity& e) { return transformOne(e, t, mirrorText); });
}

Transform2 mirrorTransform(double x1, double y1, double x2, double y2) {
    double dx = x2 - x1, dy = y2 - y1;
    double len2 = dx * dx + dy * dy;
    if (len2 < 1e-24) return Transform2{};
    double a = (dx * dx - dy * dy) / len2, b = 2 * dx * dy / len2;
    // Reflection about the line through (x1, y1): p' = R (p - p1) + p1, R = [[a, b], [b, -a]].
    return Transform2{a, b, b, -a, x1 - a * x1 - b * y1, y1 - b * x1 + a * y1};
}

bool isOnLockedLayer(const core::Drawing& drawing, const core::Entity& entity) {
    rt::Str key = entity.layer.lowercased();
    for (const core::Layer& l : drawing.layers)
        if (l.locked && l.name.lowercased() == key) return true;
    return false;
}

// ---- Grip editing -------------------------------------------------------------------------------

void startGripEdit(StateAccess state, Handle handle, int64_t gripIndex) {
    std::optional<core::Entity> e = findEntity(state(), handle);
    if (!e) return;
    // A graphic drawn from a civil object is edited through its object's own grips, which the civil
    // drawing code lists; until it exists such a grip has nothing to move, and the click does
    // nothing beyond the locked-layer message.
    if (std::optional<rt::Str> tag = e->xdata.get("civil"_s);
        tag && !tag->empty() && !tag->hasPrefix("pro:"_s)) {
        if (isOnLockedLayer(state().drawing, *e)) logLine(state, "Object is on a locked layer."_s);
        return;
    }
    if (e->arrayLink.has() && gripIndex > 0 && !isOnLockedLayer(state().drawing, *e)) {
        startArrayGripEdit(state, handle, gripIndex);
        return;
    }
    if (isOnLockedLayer(state().drawing, *e)) {
        logLine(state, "Object is on a locked layer."_s);
        return;
    }
    {
        EditorState& st = state();
        if (!st.selection.contains(handle)) st.selection.push(handle);
        HotGrip g{handle, gripIndex};
        if (!st.hotGrips.contains(g)) st.hotGrips.push(g);
    }
    rt::List<Handle> editSet = dropLockedEntities(state(), state().selection).first;
    rt::List<query::GripPoint> grips = query::gripPoints(*e, gripTolerance(state()));
    if (gripIndex < 0 || gripIndex >= grips.size()) return;
    Point2 at{grips[gripIndex].x, grips[gripIndex].y};
    rt::List<HotGrip> hot = state().hotGrips;
    startCommand(state, "_GRIP"_s);
    EditorState& st = state();
    st.step.handles = editSet;
    for (const HotGrip& g : hot) {
        rt::Str key = rt::interp("hot:", g.handle);
        rt::Str prev = st.step.strs.getOr(key, ""_s);
        st.step.strs.set(key, prev.empty() ? rt::Str::of(g.index) : rt::interp(prev, ",", g.index));
        if (!st.step.handles2.contains(g.handle)) st.step.handles2.push(g.handle);
    }
    st.step.points = rt::List<Point2>{at};
    st.step.strs.set("mode"_s, "ST"_s);
    st.highlight = editSet;
    gripPrompt(state);
}

void gripPrompt(StateAccess state) {
    EditorState& st = state();
    Point2 base = basePoint(st);
    st.rubberBandOn = true;
    st.rubberBandFrom = base;
    st.lastPoint = base;
    st.lastPointSet = true;
    const ModeRow& row = modeRow(modeOf(st));
    bool copy = st.step.strs.getOr("copy"_s, ""_s) == "1"_s;
    rt::Str banner = rt::interp("** ", row.banner, copy ? " (multiple)" : "", " **");
    if (st.step.strs.getOr("banner"_s, ""_s) != banner) {
        st.log.push(banner);
        st.step.strs.set("banner"_s, banner);
    }
    bool ref = st.step.nums.contains("ref"_s) && *row.refPrompt;
    prompt(state, "point"_s, rt::Str(row.inputKind), rt::Str(ref ? row.refPrompt : row.promptText),
           rt::Str(row.keywords), ""_s);
    state().step.hiddenKeywords = rt::List<rt::Str>{"ST"_s, "MO"_s, "RO"_s, "SC"_s, "MI"_s};
}

Transform2 gripTransform(const EditorState& st, Point2 p) {
    Point2 b = basePoint(st);
    rt::Str mode = st.step.strs.getOr("mode"_s, "MO"_s);
    std::optional<double> ref = st.step.nums.get("ref"_s);
    double d = std::hypot(p.x - b.x, p.y - b.y);
    if (mode == "MO"_s) return translation(p.x - b.x, p.y - b.y);
    if (mode == "RO"_s) return rotationAbout(b, std::atan2(p.y - b.y, p.x - b.x) - ref.value_or(0.0));
    if (mode == "SC"_s) {
        double f = ref ? std::max(d / std::max(*ref, 1e-12), 1e-12) : std::max(d, 1e-12);
        return scalingAbout(b, f);
    }
    if (d < 1e-12) return Transform2{};
    return mirrorTransform(b.x, b.y, p.x, p.y);
}

rt::List<core::Entity> gripEditedEntities(const EditorState& st, Point2 p) {
    rt::Str mode = modeOf(st);
    if (mode != "ST"_s) {
        rt::List<core::Entity> entities = findEntities(st, st.step.handles);
        return transformEntities(st.drawing, entities, gripTransform(st, p), mirrorsText(st.drawing));
    }
    Point2 b = basePoint(st);
    double dx = p.x - b.x, dy = p.y - b.y;
    rt::List<core::Entity> out;
    for (Handle h : st.step.handles2) {
        std::optional<core::Entity> e = findEntity(st, h);
        if (!e) continue;
        rt::List<int64_t> hot = hotIndices(st, h);
        core::Entity cur = *e;
        if (hot.size() == 1) {
            rt::List<query::GripPoint> grips = query::gripPoints(cur, gripTolerance(st));
            if (hot[0] < grips.size())
                cur = query::stretchGrip(cur, hot[0], Point2{grips[hot[0]].x + dx, grips[hot[0]].y + dy});
        } else if (!hot.empty()) {
            rt::List<query::GripPoint> grips = query::gripPoints(cur, 1.0);
            std::optional<int64_t> moveGrip;
            for (int64_t i : hot)
                if (i < grips.size() && grips[i].label == "Move"_s) moveGrip = i;
            if (moveGrip) {
                cur = query::stretchGrip(cur, *moveGrip,
                                         Point2{grips[*moveGrip].x + dx, grips[*moveGrip].y + dy});
            } else {
                for (int64_t i : hot) {
                    rt::List<query::GripPoint> now = query::gripPoints(cur, 1.0);
                    if (i < grips.size() && i < now.size())
                        cur = query::stretchGrip(cur, i, Point2{grips[i].x + dx, grips[i].y + dy});
                }
            }
        }
        out.push(cur);
    }
    return out;
}

void applyGripEdit(StateAccess state, const rt::List<core::Entity>& edited) {
    recordCommandStep(state);
    if (state().step.strs.getOr("copy"_s, ""_s) == "1"_s) {
        for (core::Entity e : edited) {
            e.handle = 0;
            addEntity(state, std::move(e));
        }
        gripPrompt(state);
        return;
    }
    beginUndoStep(state);
    {
        EditorState& st = state();
        // Graphics drawn from a civil object are redrawn from it: an edit of them is left alone.
        for (const core::Entity& e : edited)
            if (!e.xdata.contains("civil"_s) && core::replaceEntity(st.drawing, e)) {
                st.dirtyHandles.set(e.handle, true);
                st.dirtyHandles2.set(e.handle, true);
            }
    }
    rt::List<Handle> handles = state().step.handles;
    endCommand(state);
    EditorState& st = state();
    st.selection = handles;
    st.hotGrips = {};
}

void endGripEdit(StateAccess state) {
    rt::List<Handle> handles = state().step.handles;
    endCommand(state);
    EditorState& st = state();
    st.selection = handles;
    st.hotGrips = {};
}

void gripStep(StateAccess state, int32_t kind, const InputEvent& ev) {
    rt::Str tag = state().step.tag;
    rt::Str mode = modeOf(state());
    switch (kind) {
    case evPoint: {
        Point2 p{ev.x, ev.y};
        if (tag == "point"_s) {
            applyGripEdit(state, gripEditedEntities(state(), p));
        } else if (tag == "base"_s) {
            state().step.points = rt::List<Point2>{p};
            gripPrompt(state);
        } else if (tag == "ref"_s) {
            EditorState& st = state();
            st.step.nums.set("r1x"_s, p.x);
            st.step.nums.set("r1y"_s, p.y);
            st.rubberBandOn = true;
            st.rubberBandFrom = p;
            prompt(state, "refpt2"_s, "point"_s, "Specify second point"_s, ""_s, ""_s);
        } else if (tag == "refpt2"_s) {
            EditorState& st = state();
            double x1 = st.step.nums.getOr("r1x"_s, 0.0), y1 = st.step.nums.getOr("r1y"_s, 0.0);
            st.step.nums.set("ref"_s, mode == "RO"_s ? std::atan2(p.y - y1, p.x - x1)
                                                     : std::hypot(p.x - x1, p.y - y1));
            gripPrompt(state);
        }
        return;
    }
    case evNumber: {
        if (tag == "ref"_s) {
            state().step.nums.set("ref"_s, ev.value);
            gripPrompt(state);
            return;
        }
        if (tag != "point"_s) return;
        Point2 b = basePoint(state());
        std::optional<double> ref = state().step.nums.get("ref"_s);
        if (mode == "RO"_s) {
            applyTransformed(state, rotationAbout(b, ev.value - ref.value_or(0.0)));
        } else if (mode == "SC"_s) {
            if (ev.value <= 0.0) {
                logLine(state, "Value must be positive and nonzero."_s);
                return;
            }
            applyTransformed(state, scalingAbout(b, ref ? ev.value / std::max(*ref, 1e-12) : ev.value));
        }
        return;
    }
    case evKeyword:
    case evText: {
        if (tag != "point"_s) return;
        std::string_view t = ev.text.view();
        if (t == "B") {
            prompt(state, "base"_s, "point"_s, "Specify base point"_s, ""_s, ""_s);
        } else if (t == "C") {
            state().step.strs.set("copy"_s, "1"_s);
            gripPrompt(state);
        } else if (t == "U") {
            if (undoCommandStep(state)) gripPrompt(state);
        } else if (t == "X") {
            endGripEdit(state);
        } else if (t == "R") {
            if (mode == "RO"_s)
                prompt(state, "ref"_s, "dir"_s, "Specify reference angle"_s, ""_s, "0"_s);
            else if (mode == "SC"_s)
                prompt(state, "ref"_s, "dist"_s, "Specify reference length"_s, ""_s,
                       formatDistance(state().drawing, 1.0));
        } else if (t == "ST" || t == "MO" || t == "RO" || t == "SC" || t == "MI") {
            EditorState& st = state();
            st.step.strs.set("mode"_s, ev.text);
            if (st.step.nums.contains("ref"_s)) st.step.nums.remove("ref"_s);
            gripPrompt(state);
        }
        return;
    }
    case evEnter: {
        if (tag != "point"_s) {
            gripPrompt(state);
            return;
        }
        if (state().step.strs.getOr("copy"_s, ""_s) == "1"_s) {
            endGripEdit(state);
            return;
        }
        static constexpr const char* kCycle[] = {"ST", "MO", "RO", "SC", "MI"};
        int64_t at = -1;
        for (int64_t i = 0; i < 5; ++i)
            if (mode.view() == kCycle[i]) at = i;
        EditorState& st = state();
        st.step.strs.set("mode"_s, rt::Str(kCycle[(at + 1) % 5]));
        if (st.step.nums.contains("ref"_s)) st.step.nums.remove("ref"_s);
        gripPrompt(state);
        return;
    }
    case evCursor: {
        if (tag != "point"_s) return;
        const EditorState& st = state();
        Point2 c{ev.x, ev.y};
        Point2 b = basePoint(st);
        rt::List<core::Entity> preview;
        if (mode == "ST"_s) {
            if (st.step.handles.size() <= kDragPreviewLimit)
                for (core::Entity e : gripEditedEntities(st, c)) {
                    e.xdata.set("preview"_s, "ghost"_s);
                    preview.push(std::move(e));
                }
            preview.push(makeRubberBand(b, c));
            state().preview = preview;
        } else {
            EditorState& w = state();
            w.ghosts = w.step.handles;
            w.ghostTransform = gripTransform(w, c);
            w.preview = rt::List<core::Entity>{makeRubberBand(b, c)};
        }
        return;
    }
    case evCancel:
        state().hotGrips = {};
        return;
    default:
        return;
    }
}

// Grips of civil objects move the civil object through the civil framework, which is not built yet:
// the command only ends here, on eXit, Enter or Escape.
void civilGripStep(StateAccess state, int32_t kind, const InputEvent& ev) {
    if (kind == evEnter || (kind == evKeyword && ev.text == "X"_s))
        endGripEdit(state);
    else if (kind == evCancel)
        state().hotGrips = {};
}

// ---- Array grips --------------------------------------------------------------------------------

namespace {

struct ArrayFrame {
    const core::ArrayLink* link = nullptr;
    Transform2 toDrawing;
};

std::optional<ArrayFrame> frameOf(const core::Entity& array) {
    if (!array.arrayLink.has()) return std::nullopt;
    ArrayFrame f;
    f.link = &array.arrayLink.get();
    if (const core::InsertData* in = core::payloadIf<core::InsertData>(array)) {
        double c = std::cos(in->rotation), s = std::sin(in->rotation);
        f.toDrawing =
            Transform2{c * in->scaleX, s * in->scaleX, -s * in->scaleY, c * in->scaleY, in->x, in->y};
    }
    return f;
}

rt::Str kindName(int32_t kind) {
    return kind == 0 ? "rect"_s : kind == 1 ? "polar"_s : "path"_s;
}

rt::List<rt::Str> bannerNames(const rt::Str& kind) {
    if (kind == "rect"_s)
        return {""_s,          "COLUMN SPACING"_s,      "COLUMN COUNT"_s, "ROW SPACING"_s,
                "ROW COUNT"_s, "ROW AND COLUMN COUNT"_s};
    if (kind == "polar"_s) return {""_s, "RADIUS"_s, "ANGLE BETWEEN ITEMS"_s, "FILL ANGLE"_s};
    return {""_s, "ITEM SPACING"_s, "ITEM COUNT"_s};
}

struct GripAsk {
    const char* text;
    const char* kind;
};

GripAsk askOf(const rt::Str& kind, int64_t i) {
    if (kind == "rect"_s) {
        static constexpr GripAsk k[] = {{"", ""},
                                        {"Specify the distance between columns", "dist"},
                                        {"Specify number of columns", "int"},
                                        {"Specify the distance between rows", "dist"},
                                        {"Specify number of rows", "int"},
                                        {"Specify point", "point"}};
        return i >= 1 && i <= 5 ? k[i] : GripAsk{"Specify point", "point"};
    }
    if (kind == "polar"_s) {
        static constexpr GripAsk k[] = {{"", ""},
                                        {"Specify radius", "dist"},
                                        {"Specify the angle between items", "angle"},
                                        {"Specify the angle to fill (+=ccw, -=cw)", "angle"}};
        return i >= 1 && i <= 3 ? k[i] : GripAsk{"Specify point", "point"};
    }
    static constexpr GripAsk k[] = {{"", ""},
                                    {"Specify the distance between items along path", "dist"},
                                    {"Enter number of items along path", "int"}};
    return i >= 1 && i <= 2 ? k[i] : GripAsk{"Specify point", "point"};
}

double polarStep(const core::ArrayLink& l) {
    int64_t items = l.count;
    if (std::fabs(std::fabs(l.fillAngle) - 2 * kPi) <= 1e-9)
        return l.fillAngle / static_cast<double>(std::max<int64_t>(items, 1));
    if (items >= 2) return l.fillAngle / static_cast<double>(items - 1);
    return 0.0;
}

void commitArrayLink(StateAccess state, Handle handle, const core::ArrayLink& link) {
    std::optional<core::Entity> e = findEntity(state(), handle);
    if (!e) return;
    beginUndoStep(state);
    EditorState& st = state();
    if (!st.undoLabels.empty()) st.undoLabels.set(st.undoLabels.size() - 1, "Grip Edit"_s);
    core::Entity n = *e;
    n.arrayLink = core::Boxed<core::ArrayLink>(link);
    if (core::replaceEntity(st.drawing, n)) {
        st.dirtyHandles.set(handle, true);
        st.dirtyHandles2.set(handle, true);
    }
}

} // namespace

rt::List<ArrayGrip> arrayGrips(const core::Drawing&, const core::Entity& array) {
    rt::List<ArrayGrip> out;
    std::optional<ArrayFrame> f = frameOf(array);
    if (!f) return out;
    const core::ArrayLink& l = *f->link;
    auto put = [&](Point2 local, int32_t shape, const char* label) {
        Point2 p = apply(f->toDrawing, local);
        out.push(ArrayGrip{p.x, p.y, shape, rt::Str(label)});
    };
    Point2 base{l.baseX, l.baseY};
    if (l.kind == 0) {
        double ca = std::cos(l.axisAngle), sa = std::sin(l.axisAngle);
        Point2 col{ca * l.colSpacing, sa * l.colSpacing}, row{-sa * l.rowSpacing, ca * l.rowSpacing};
        double nc = static_cast<double>(std::max<int64_t>(l.cols, 1) - 1);
        double nr = static_cast<double>(std::max<int64_t>(l.rows, 1) - 1);
        put(base, 4, "Move");
        put({base.x + col.x, base.y + col.y}, 0, "Column Spacing");
        put({base.x + nc * col.x, base.y + nc * col.y}, 0, "Column Count");
        put({base.x + row.x, base.y + row.y}, 0, "Row Spacing");
        put({base.x + nr * row.x, base.y + nr * row.y}, 0, "Row Count");
        put({base.x + nc * col.x + nr * row.x, base.y + nc * col.y + nr * row.y}, 0, "Row and Column Count");
    } else if (l.kind == 1) {
        Point2 c = l.center;
        double step = polarStep(l);
        auto turned = [&](double a) {
            double dx = base.x - c.x, dy = base.y - c.y;
            return Point2{c.x + dx * std::cos(a) - dy * std::sin(a),
                          c.y + dx * std::sin(a) + dy * std::cos(a)};
        };
        put(c, 4, "Move");
        put(base, 0, "Radius");
        put(turned(step), 0, "Angle Between Items");
        put(turned(step * static_cast<double>(std::max<int64_t>(l.count, 1) - 1)), 0, "Fill Angle");
    } else {
        // Items along a path are placed by the array commands; until they exist the path items sit
        // at the base point, spaced along the array's axis.
        double ca = std::cos(l.axisAngle), sa = std::sin(l.axisAngle);
        int64_t n = std::max<int64_t>(l.count, 1);
        auto item = [&](int64_t i) {
            return Point2{base.x + ca * l.itemSpacing * static_cast<double>(i),
                          base.y + sa * l.itemSpacing * static_cast<double>(i)};
        };
        put(item(0), 4, "Move");
        put(item(n > 1 ? 1 : 0), 0, "Item Spacing");
        put(item(n - 1), 0, "Item Count");
    }
    return out;
}

void startArrayGripEdit(StateAccess state, Handle handle, int64_t gripIndex) {
    std::optional<core::Entity> e = findEntity(state(), handle);
    if (!e || !e->arrayLink.has()) return;
    {
        EditorState& st = state();
        if (!st.selection.contains(handle)) st.selection.push(handle);
    }
    rt::List<ArrayGrip> grips = arrayGrips(state().drawing, *e);
    if (gripIndex < 0 || gripIndex >= grips.size()) return;
    rt::Str kind = kindName(e->arrayLink.get().kind);
    startCommand(state, "_ARRGRIP"_s);
    EditorState& st = state();
    st.step.handles = rt::List<Handle>{handle};
    st.step.nums.set("grip"_s, static_cast<double>(gripIndex));
    st.step.points = rt::List<Point2>{Point2{grips[gripIndex].x, grips[gripIndex].y}};
    st.highlight = rt::List<Handle>{handle};
    rt::List<rt::Str> names = bannerNames(kind);
    rt::Str name = gripIndex < names.size() ? names[gripIndex] : ""_s;
    st.log.push(rt::interp("** ", name, " **"));
    Point2 g0{grips[0].x, grips[0].y};
    st.rubberBandOn = true;
    st.rubberBandFrom = g0;
    st.lastPoint = g0;
    st.lastPointSet = true;
    GripAsk ask = askOf(kind, gripIndex);
    prompt(state, "point"_s, rt::Str(ask.kind), rt::Str(ask.text), "eXit"_s, ""_s);
}

void arrayGripStep(StateAccess state, int32_t kind, const InputEvent& ev) {
    const EditorState& st = state();
    if (st.step.handles.empty()) return;
    Handle h = st.step.handles.front();
    int64_t grip = static_cast<int64_t>(st.step.nums.getOr("grip"_s, 0.0));
    std::optional<core::Entity> e = findEntity(st, h);
    if (!e || !e->arrayLink.has()) {
        endGripEdit(state);
        return;
    }
    core::ArrayLink link = e->arrayLink.get();
    rt::Str akind = kindName(link.kind);
    if (kind == evNumber) {
        rt::Str ik = st.step.inputKind;
        if (ev.value <= 0.0 && ik != "angle"_s && ik != "dist"_s) {
            logLine(state, rt::interp("Value must be between 1 and ", kMaxArrayItems, "."));
            return;
        }
        bool changed = true;
        int64_t count = static_cast<int64_t>(std::clamp(ev.value, -1e15, 1e15));
        if (akind == "rect"_s) {
            if (grip == 1)
                link.colSpacing = ev.value;
            else if (grip == 2)
                link.cols = count;
            else if (grip == 3)
                link.rowSpacing = ev.value;
            else if (grip == 4)
                link.rows = count;
            else
                changed = false;
        } else if (akind == "polar"_s) {
            if (grip == 1) {
                double dx = link.baseX - link.center.x, dy = link.baseY - link.center.y;
                Point2 u = normalizeVector(dx, dy);
                if (std::hypot(dx, dy) <= 1e-12) u = Point2{1.0, 0.0};
                link.baseX = link.center.x + u.x * ev.value;
                link.baseY = link.center.y + u.y * ev.value;
            } else if (grip == 2) {
                bool full = std::fabs(std::fabs(link.fillAngle) - 2 * kPi) <= 1e-9;
                double n = full ? static_cast<double>(link.count)
                                : static_cast<double>(std::max<int64_t>(link.count - 1, 1));
                link.fillAngle = ev.value * n;
            } else if (grip == 3) {
                link.fillAngle = ev.value;
            } else {
                changed = false;
            }
        } else {
            if (grip == 1) {
                link.itemSpacing = ev.value;
                link.divide = false;
            } else if (grip == 2) {
                link.count = count;
            } else {
                changed = false;
            }
        }
        if (changed) commitArrayLink(state, h, link);
        endGripEdit(state);
        return;
    }
    if (kind == evEnter || (kind == evKeyword && ev.text == "X"_s)) {
        endGripEdit(state);
        return;
    }
    if (kind == evCancel) state().hotGrips = {};
    // Dragging a parameter grip to a point is solved by the array commands, which are not built
    // yet: a point ends the edit without a change.
    if (kind == evPoint) endGripEdit(state);
}

} // namespace zed::cmd
