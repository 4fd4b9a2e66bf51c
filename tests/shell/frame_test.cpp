// The frame's own rules apart from the window: the start-up's lenient readers, the settings file's
// round trip, the command line with and without a document, and the texts the menus and the status
// bar work out from the state.
#include "shell/app_cmdline.hpp"
#include "shell/app_menus.hpp"
#include "shell/app_status.hpp"
#include "shell/app_strips.hpp"
#include "shell/identity.hpp"
#include "shell/main_frame.hpp"
#include "shell/main_startup.hpp"

#include "rt/json.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace rt::literals;
using namespace zed::shell;

TEST(StartUp, AppearanceFromSettings) {
    struct Case {
        const char* text;
        int code;
    };
    const Case cases[] = {
        {R"({"appearance": "dark"})", 2}, {R"({"appearance": "light"})", 1}, {R"({"appearance": "Dark"})", 0},
        {R"({"appearance": 2})", 0},      {R"({"appearance": null})", 0},    {R"(["dark"])", 0},
        {"", 0},                          {R"({})", 0},                      {R"({"appearance": "system"})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(appearanceFromSettings(rt::Str(c.text)), c.code);
    }
}

TEST(StartUp, ReportBrandingIsAllOrNothing) {
    EXPECT_EQ(readReportBranding(R"({"firm": "Tandem Civil"})"_s), (ReportBranding{"Tandem Civil"_s, {}, {}, {}}));
    EXPECT_EQ(readReportBranding(R"({"firm": "A", "preparedBy": "B", "checkedBy": "C", "logo": "l.png"})"_s),
              (ReportBranding{"A"_s, "B"_s, "C"_s, "l.png"_s}));
    EXPECT_FALSE(readReportBranding(R"({"firm": "A", "logo": 7})"_s));
    EXPECT_FALSE(readReportBranding(R"("A")"_s));
    EXPECT_FALSE(readReportBranding("{"_s));
}

TEST(StartUp, OwnPathComesFromTheProcessItself) {
    rt::Str path = ownExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(path.hasPrefix("/"_s));
    EXPECT_TRUE(path.hasSuffix("test_shell"_s)) << path.str();
}

TEST(StartUp, WelcomeLineNamesTheVersion) {
    setAppIdentity();
    EXPECT_EQ(welcomeLine(),
              "Zedarez 0.2.1. Start a new project (Cmd+N, NEW) or open one (Cmd+O, OPEN); Cmd+K finds any command."_s);
}

TEST(Settings, ReadKeepsDefaultsForWrongKinds) {
    UserSettings s;
    ASSERT_TRUE(readSettings(
        R"({"recent": ["/a/x.dwg", 3, "y.dxf"], "showProps": "yes", "showLayers": true, "historyLines": 7,
            "drafting": {"grid": true, "pickStyle": 0}})"_s,
        s));
    EXPECT_EQ(s.recent, (rt::List<rt::Str>{"/a/x.dwg"_s, "y.dxf"_s}));
    EXPECT_FALSE(s.showProps);
    EXPECT_TRUE(s.showLayers);
    EXPECT_EQ(s.historyLines, 7);
    EXPECT_TRUE(s.drafting.grid);
    EXPECT_EQ(s.drafting.pickStyle, 0);
    UserSettings untouched;
    EXPECT_FALSE(readSettings("[1, 2]"_s, untouched));
    EXPECT_EQ(untouched, UserSettings{});
}

TEST(Settings, WritingKeepsKeysThisBuildDoesNotKnow) {
    UserSettings s;
    s.showProps = true;
    s.recent = rt::List<rt::Str>{"/p/site.dwg"_s};
    s.drafting.ortho = true;
    rt::Str text = mergeSettingsText(
        R"({"autosaveMinutes": 10, "background": [1, 2, 3], "showProps": false, "drafting": {"ortho": false, "aperture": 9}})"_s,
        s);
    rt::Result<rt::JsonValue> doc = rt::JsonValue::parse(text);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->get("autosaveMinutes"_s).asInt(), 10);
    EXPECT_EQ(doc->get("background"_s).count(), 3);
    EXPECT_EQ(doc->get("showProps"_s).asBool(), true);
    EXPECT_EQ(doc->get("drafting"_s).get("aperture"_s).asInt(), 9);
    EXPECT_EQ(doc->get("drafting"_s).get("ortho"_s).asBool(), true);
    UserSettings back;
    ASSERT_TRUE(readSettings(text, back));
    EXPECT_EQ(back, s);
}

TEST(CommandLine, HistoryBlockIsAlwaysNLines) {
    const rt::List<rt::Str> two{"a"_s, "b"_s};
    EXPECT_EQ(historyBlock(two, 4), (rt::List<rt::Str>{" "_s, " "_s, "a"_s, "b"_s}));
    EXPECT_EQ(historyBlock(two, 1), (rt::List<rt::Str>{"b"_s}));
    EXPECT_EQ(historyBlock(two, 0).size(), 0);
    EXPECT_EQ(historyBlock(two, -3).size(), 0);
    EXPECT_EQ(historyBlock({}, 2), (rt::List<rt::Str>{" "_s, " "_s}));
}

TEST(CommandLine, WithoutADocumentOnlyShellWordsWork) {
    AppState st;
    AppStateAccessor a = AppStateAccessor::of(st);
    runCommandLine(a, "line"_s);
    EXPECT_EQ(st.appMessages, (rt::List<rt::Str>{"Open a drawing or start a new one first (NEW, OPEN)."_s}));
    runCommandLine(a, "   "_s);
    EXPECT_EQ(st.appMessages.size(), 1) << "an empty line changes nothing";
    runCommandLine(a, "about"_s);
    EXPECT_TRUE(st.aboutVisible);
    runCommandLine(a, "?"_s);
    EXPECT_TRUE(st.panels.helpVisible);
    runCommandLine(a, "New"_s);
    ASSERT_EQ(st.documents.size(), 1);
    EXPECT_EQ(st.currentDocument, 0);
    EXPECT_EQ(st.documents[0].displayName, "Drawing1.dwg"_s);
    EXPECT_EQ(st.documents[0].state.log, (rt::List<rt::Str>{"Drawing1.dwg created"_s}));
}

TEST(CommandLine, TypedLinesReachTheDocumentsEngine) {
    AppState st;
    AppStateAccessor a = AppStateAccessor::of(st);
    newDrawingDocument(a);
    for (const char* line : {"line", "0,0", "10,0", ""})
        runCommandLine(a, rt::Str(line));
    const zed::cmd::EditorState& es = st.documents[0].state;
    EXPECT_EQ(es.drawing.entities.size(), 1);
    EXPECT_EQ(undoTitle(st), "Undo Line"_s) << es.undoLabels.size();
    // Only lines entered at the Command: prompt go into the history.
    EXPECT_EQ(st.commandHistory, (rt::List<rt::Str>{"line"_s}));
    undo(a);
    EXPECT_EQ(st.documents[0].state.drawing.entities.size(), 0);
    EXPECT_EQ(redoTitle(st), "Redo Line"_s);
}

TEST(CommandLine, KeysEditTheLine) {
    AppState st;
    AppStateAccessor a = AppStateAccessor::of(st);
    auto key = [&](const char* k, const char* text) {
        ui::KeyEvent e;
        e.key = rt::Str(k);
        e.text = rt::Str(text);
        handleKey(a, e);
    };
    key("a", "a");
    key("b", "b");
    key("backspace", "");
    key("o", "o");
    EXPECT_EQ(st.commandInput, "ao"_s);
    key("escape", "");
    EXPECT_EQ(st.commandInput, ""_s);
    key("f2", "");
    EXPECT_TRUE(st.historyExpanded);
}

TEST(Menus, TitlesWorkedOutFromTheState) {
    AppState st;
    EXPECT_EQ(undoTitle(st), "Undo "_s);
    EXPECT_EQ(redoTitle(st), "Redo "_s);
    EXPECT_EQ(recentTitles(rt::List<rt::Str>{"C:\\a\\b\\site.dwg"_s, "/x/site.dwg"_s, "plain.dxf"_s}),
              (rt::List<rt::Str>{"site.dwg"_s, "site.dwg"_s, "plain.dxf"_s}));
    EXPECT_EQ(recentRowTexts("/home/ana/plans/road.dwg"_s), std::make_pair("road.dwg"_s, "/home/ana/plans"_s));
    EXPECT_EQ(recentRowTexts("road.dwg"_s), std::make_pair("road.dwg"_s, ""_s));
}

TEST(Menus, PaletteToggleResetsItsQuery) {
    AppState st;
    st.paletteQuery = "lin"_s;
    st.paletteSelection = 3;
    togglePalette(AppStateAccessor::of(st));
    EXPECT_TRUE(st.paletteOpen);
    EXPECT_EQ(st.paletteQuery, ""_s);
    EXPECT_EQ(st.paletteSelection, 0);
    st.paletteQuery = "x"_s;
    togglePalette(AppStateAccessor::of(st));
    EXPECT_FALSE(st.paletteOpen);
    EXPECT_EQ(st.paletteQuery, ""_s);
}

TEST(Menus, DialogCommandsWithoutADocumentAnswerOnlyTheirFew) {
    AppState st;
    AppStateAccessor a = AppStateAccessor::of(st);
    runAppCommand(a, "PLOT"_s, "Plot\u2026"_s);
    EXPECT_EQ(st.appMessages.size(), 0);
    runAppCommand(a, "OPTIONS"_s, "Settings\u2026"_s);
    EXPECT_EQ(st.appMessages,
              (rt::List<rt::Str>{"\u201cSettings\u201d isn't available in this version of Zedarez yet."_s}));
    runAppCommand(a, "quickcalc"_s, ""_s);
    EXPECT_TRUE(st.draftingForms.qcShown);
}

TEST(StatusBar, UnitsAndCounts) {
    struct Case {
        int64_t code;
        const char* name;
    };
    const Case cases[] = {{0, "Unitless"},    {1, "Inches"},      {2, "Feet"},   {3, "Units 3"},
                          {4, "Millimeters"}, {5, "Centimeters"}, {6, "Meters"}, {14, "Units 14"}};
    for (const Case& c : cases)
        EXPECT_EQ(insertionUnitsName(c.code), rt::Str(c.name));
    EXPECT_EQ(countsText(12, 3, 6), "12 objects \u00b7 3 layers \u00b7 Meters"_s);
}

TEST(StatusBar, AidsFlipInTheSettingsInForce) {
    AppState st;
    AppStateAccessor a = AppStateAccessor::of(st);
    toggleDraftingAid(a, "GRID"_s);
    EXPECT_TRUE(st.settings.drafting.grid);
    toggleDraftingAid(a, "GROUP"_s);
    EXPECT_EQ(st.settings.drafting.pickStyle, 1) << "group selection needs a drawing";
    newDrawingDocument(a);
    toggleDraftingAid(a, "ORTHO"_s);
    EXPECT_TRUE(st.documents[0].state.settings.ortho);
    EXPECT_FALSE(st.settings.drafting.ortho);
    EXPECT_TRUE(draftingSettingsInForce(st).grid) << "a new drawing starts from the user's aids";
}

TEST(Strips, OpenWarningsTextShowsThreeAndCountsTheRest) {
    auto notes = [](int n) {
        rt::List<OpenWarning> l;
        for (int i = 1; i <= n; ++i)
            l.push(OpenWarning{rt::interp("w", i), {}});
        return l;
    };
    EXPECT_EQ(openWarningsText(notes(0)), ""_s);
    EXPECT_EQ(openWarningsText(notes(1)), "w1"_s);
    EXPECT_EQ(openWarningsText(notes(3)), "w1 \u00b7 w2 \u00b7 w3"_s);
    EXPECT_EQ(openWarningsText(notes(5)), "w1 \u00b7 w2 \u00b7 w3 \u00b7 and 2 more"_s);
}

TEST(Documents, ChangesAreNotDroppedOnTheFirstClose) {
    AppState st;
    AppStateAccessor a = AppStateAccessor::of(st);
    newDrawingDocument(a);
    EXPECT_TRUE(quitRequested(a)) << "an untouched drawing loses nothing";
    for (const char* line : {"line", "0,0", "10,0", ""})
        runCommandLine(a, rt::Str(line));
    newDrawingDocument(a);
    ASSERT_EQ(st.currentDocument, 1);
    EXPECT_FALSE(quitRequested(a));
    EXPECT_EQ(st.currentDocument, 0) << "the changed drawing comes forward";
    EXPECT_TRUE(quitRequested(a)) << "asked again, the user means it";

    st.closeWarned = false;
    closeCurrentDocument(a);
    EXPECT_EQ(st.documents.size(), 2);
    closeCurrentDocument(a);
    EXPECT_EQ(st.documents.size(), 1);
    EXPECT_EQ(st.documents[0].displayName, "Drawing2.dwg"_s);
    closeCurrentDocument(a);
    EXPECT_EQ(st.documents.size(), 0);
    EXPECT_EQ(st.currentDocument, -1);
}

TEST(StatusBar, AnnotationTogglesFollowTheirRules) {
    AppState st;
    AppStateAccessor a = AppStateAccessor::of(st);
    toggleAnnotationSetting(a, true); // no drawing: nothing to change
    newDrawingDocument(a);
    auto header = [&]() -> const zed::core::DrawingHeader& { return st.documents[0].state.drawing.header; };
    const int64_t start = header().annoAutoScale;
    toggleAnnotationSetting(a, true);
    EXPECT_EQ(header().annoAutoScale, -start);
    st.documents.update(0, [](OpenDocument& d) { d.state.drawing.header.annoAutoScale = 0; });
    toggleAnnotationSetting(a, true);
    EXPECT_EQ(header().annoAutoScale, 4) << "from 0 it turns on at 4";
    const bool visible = header().annoAllVisible;
    toggleAnnotationSetting(a, false);
    EXPECT_EQ(header().annoAllVisible, !visible);
}
