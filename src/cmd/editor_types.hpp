// The editor state of one open document: the record that the command engine, every command and
// the application shell read and write. It holds the drawing, the pick-first selection, the
// drafting toggles, the running command with its prompt and scratch, the feedback drawn over the
// drawing, the command-line output, the undo history and the small memories that let one command
// continue where the last one stopped.
//
// Types only: this header includes nothing but the value layer and other types headers.
//
//     cmd::EditorState st = cmd::newEditorState(core::newDrawing(true));
//     cmd::StateAccess state = cmd::StateAccess::of(st);
//     cmd::submitCommandLine(state, "L"_s, true);          // LINE starts; st.promptText is its prompt
#pragma once

#include "core/drawing_types.hpp"
#include "query/types.hpp"
#include "rt/rt.hpp"

#include <cstdint>

namespace zed::cmd {

using namespace rt::literals;

using core::Handle;
using geom::Point2;

// ---- Prompts and events -------------------------------------------------------------------------

// One option of a prompt: its text as the option list writes it ("BEgin") and its upper-case
// abbreviation ("BE"), which is what a step function receives.
struct Keyword {
    rt::Str text;
    rt::Str abbrev;
    bool operator==(const Keyword&) const = default;
};

// Input event kinds reaching a command's step function.
enum EventKind : int32_t {
    evStart = 0,
    evPoint = 1,
    evNumber = 2,
    evKeyword = 3,
    evText = 4,
    evEnter = 5,
    evCursor = 6,
    evPick = 7,
    evRectangle = 8,
    evSelected = 9,
    evCancel = 10,
};

// The payload of an input event; each kind reads only its own fields: a point (x, y); a number
// (value); a keyword or text (text); a pick (x, y, aperture, flag); a rectangle (x, y, x2, y2, flag).
struct InputEvent {
    double x = 0.0;
    double y = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double value = 0.0;
    double aperture = 0.0;
    bool flag = false;
    rt::Str text;
    bool operator==(const InputEvent&) const = default;
};

// ---- Shell actions and requests -----------------------------------------------------------------

// What the shell hands to the engine for one user action.
enum UiActionKind : int32_t {
    uiText = 0,
    uiEnter = 1,
    uiCancel = 2,
    uiPoint = 3,
    uiPointPick = 4,
    uiWindow = 5,
    uiCursor = 6,
    uiCommand = 7,
    uiAnswer = 8,
    uiGrip = 9,
    uiGripToggle = 10,
    uiPick = 11,
    uiTrimPath = 12,
};

// The payload of a shell action; each kind reads only its own fields: text (uiText, uiAnswer, and
// uiCommand's name); x, y (uiPoint, uiCursor); x, y, aperture, remove (uiPointPick, uiPick);
// x, y, x2, y2, remove (uiWindow); handle, index (uiGrip, uiGripToggle); points, remove as the
// shift flag (uiTrimPath).
struct UiPayload {
    rt::Str text;
    double x = 0.0;
    double y = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double aperture = 0.0;
    bool remove = false;
    Handle handle = 0;
    int64_t index = 0;
    rt::List<Point2> points;
    bool operator==(const UiPayload&) const = default;
};

// A request to the application shell: kind 7 carries the command whose panel or dialog to open.
struct ShellRequest {
    rt::Str name;
    bool operator==(const ShellRequest&) const = default;
};

// A view change a command leaves for the shell: 1 extents, 2 window (x1, y1, x2, y2), 3 scale
// (factor), 4 centre and height (x1, y1, height), 5 previous, 6 pan (x1, y1 as dx, dy),
// 7 regenerate, 8 plan (twist), 9 named view (x1, y1, height, twist).
struct ViewRequest {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double factor = 0.0;
    double height = 0.0;
    double twist = 0.0;
    bool operator==(const ViewRequest&) const = default;
};

// ---- Running commands ---------------------------------------------------------------------------

// A running command's progress and scratch.
struct StepState {
    rt::Str tag;
    rt::Str inputKind = "point"_s;
    rt::List<rt::Str> hiddenKeywords;
    rt::List<Point2> points;
    rt::Map<rt::Str, double> nums;
    rt::Map<rt::Str, rt::Str> strs;
    rt::List<Handle> handles;
    rt::List<Handle> handles2;
    rt::List<Point2> points2;
    rt::List<core::Entity> entities;
    rt::List<int64_t> ints;
    rt::List<core::Drawing> history;
    bool selecting = false;
    rt::Str selectPrompt = "Select objects"_s;
    rt::Str selectMode;
    rt::List<Point2> selectPoints;
    bool selectRemoving = false;
    bool selectSingle = false;
    rt::List<rt::List<Handle>> selectSteps;
    int64_t extra = 0; // used outside the engine
    rt::List<Point2> selectOutline;
    bool operator==(const StepState&) const = default;
};

// What a transparent command puts aside and gives back when it ends.
struct SuspendedCommand {
    rt::Str commandName;
    StepState step;
    rt::Str promptText;
    rt::List<Keyword> keywords;
    rt::Str defaultValue;
    int32_t inputClass = 0;
    bool rubberBandOn = false;
    Point2 rubberBandFrom;
    rt::List<core::Entity> preview;
    bool undoRecorded = false;
    bool operator==(const SuspendedCommand&) const = default;
};

// A grip chosen hot: the entity and the grip's position in its grip list.
struct HotGrip {
    Handle handle = 0;
    int64_t index = 0;
    bool operator==(const HotGrip&) const = default;
};

// An acquired object-snap tracking point.
struct TrackPoint {
    double x = 0.0;
    double y = 0.0;
    int32_t kind = 0;
    Handle handle = 0;
    bool operator==(const TrackPoint&) const = default;
};

// One item of an associative array picked by a click.
struct ArrayItemPick {
    Handle handle = 0;
    int64_t item = 0;
    bool operator==(const ArrayItemPick&) const = default;
};

// The 2x3 transform x' = a x + c y + e, y' = b x + d y + f.
using Transform2 = geom::AffineTransform;

// ---- Drafting settings --------------------------------------------------------------------------

// The drafting aids, one record shared by every open document: the user settings hold the one in
// force and every editor state a copy. Each field's name is its key in the saved settings.
struct DraftingSettings {
    bool osnap = true;
    // endpoint, midpoint, center, geocenter, node, quadrant, intersection, apparent, extension,
    // insertion, perpendicular, tangent, nearest, parallel
    rt::List<bool> snaps{true,  true, true, false, true, true,  true,
                         false, true, true, true,  true, false, false};
    bool ortho = false;
    bool polar = false;
    double polarIncrement = 0.785398163397448; // 45 degrees to 15 digits, a little below a quarter of pi
    bool otrack = true;
    bool grid = false;
    bool snap = false;
    double gridX = 10.0;
    double gridY = 10.0;
    double snapX = 10.0;
    double snapY = 10.0;
    bool dynamicInput = true;
    bool lineweights = false;
    int64_t pickbox = 3;
    int64_t aperture = 10;
    bool pickFirst = true;
    int64_t pickStyle = 1;
    rt::List<rt::Str> fontPaths;
    rt::Str fontAlt = "simplex.shx"_s;
    bool operator==(const DraftingSettings&) const = default;
};

// ---- The editor state ---------------------------------------------------------------------------

struct EditorState {
    core::Drawing drawing;
    rt::List<Handle> selection;
    query::SpatialIndex spatialIndex;

    // The document's copy of the drafting settings in force; they back OSMODE, ORTHOMODE and their kin.
    DraftingSettings settings;

    rt::Str commandName;
    rt::Str promptText = "Command:"_s;
    rt::List<Keyword> keywords;
    rt::Str defaultValue;
    int32_t inputClass = 0;
    bool rubberBandOn = false;
    Point2 rubberBandFrom;
    rt::List<core::Entity> preview;
    rt::List<Handle> ghosts;
    Transform2 ghostTransform;
    rt::List<Handle> highlight;
    rt::List<rt::Str> log;
    int32_t shellRequestKind = 0;
    ShellRequest shellRequest;
    int32_t viewRequestKind = 0;
    ViewRequest viewRequest;
    rt::List<core::Drawing> undoStack;
    rt::List<rt::Str> undoLabels;
    rt::List<core::Drawing> redoStack;
    rt::List<rt::Str> redoLabels;
    int64_t undoCount = 0;
    StepState step;
    rt::List<SuspendedCommand> suspended;
    rt::Str lastCommand;
    bool lastPointSet = false;
    Point2 lastPoint;
    bool cursorSet = false;
    Point2 cursor;
    bool angleOverrideOn = false;
    double angleOverride = 0.0;
    rt::List<bool> snapOverride{false, false, false, false, false, false, false, false,
                                false, false, false, false, false, false, false};
    rt::Str pointModifier;
    Point2 modifierBase;
    rt::Str savedPromptText;
    rt::List<Keyword> savedKeywords;
    rt::Str savedDefault;
    rt::List<TrackPoint> trackPoints;
    rt::Map<rt::Str, double> remembered;
    rt::Map<rt::Str, rt::Str> rememberedText;
    rt::List<Handle> previousSelection;
    Handle lastEntity = 0;
    rt::Map<Handle, bool> dirtyHandles;
    bool regenAll = false;
    rt::Map<Handle, bool> dirtyHandles2;
    bool undoRecorded = false;
    rt::List<int64_t> undoMarks;
    rt::List<HotGrip> hotGrips;
    Point2 viewCenter;
    double viewHeight = 297.0;
    bool undoFlagRestorePending = false;
    bool undoFlagSaved = false;
    rt::List<core::Entity> clipboardEntities;
    Point2 clipboardBase;
    rt::List<core::Entity> erasedEntities;
    rt::List<core::Entity> clipboardCompanions;
    rt::List<ArrayItemPick> arrayItemSelection;
    rt::List<Handle> civilPicks;
    rt::List<Handle> civilPicksFor;
    rt::List<rt::Str> civilReport;
    rt::List<int64_t> civilCycleIds;
    int64_t civilCheckedRevision = -1;

    // The spatial index's own bookkeeping: whether it was built at all, and for which space
    // (the current layout index) it was built.
    bool indexBuilt = false;
    int64_t indexLayout = -1;
    double viewTwist = 0.0; // the model view's twist, radians
    bool operator==(const EditorState&) const = default;
};

// The state closure through which engine operations and step functions reach a document's
// editor state; it is called again for every access.
using StateAccess = rt::Lens<EditorState>;

// The step function of a command or a family of commands.
using StepFunction = void (*)(StateAccess state, int32_t kind, const InputEvent& payload);

} // namespace zed::cmd
