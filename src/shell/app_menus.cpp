#include "shell/app_menus.hpp"

#include "cmd/shell_actions.hpp"
#include "cmd/undo.hpp"
#include "rt/env.hpp"
#include "rt/files.hpp"
#include "shell/app_cmdline.hpp"
#include "shell/app_services.hpp"
#include "shell/app_status.hpp"
#include "shell/app_update.hpp"
#include "shell/main_startup.hpp"
#include "ui/view/views.hpp"

namespace zed::shell {

namespace {

using namespace ui::views;

// A menu's body. The host reads a menu's items straight from the menu's own children, so the body
// is not wrapped in a view of its own; every item closure captures the state accessor instead.
template <class B> void flat(B&& body) {
    body();
}

// An item's enabling condition.
enum class When { always, document, selection };

bool allowed(const AppState& st, When when) {
    switch (when) {
    case When::always: return true;
    case When::document: return hasCurrentDocument(st);
    case When::selection:
        return hasCurrentDocument(st) && st.documents[st.currentDocument].state.selection.size() > 0;
    }
    return true;
}

void disableUnless(bool on) {
    ::ui_disabled(on ? 0 : 1);
}

// What a picked item does with the title it shows, when its window is still to come.
rt::Str featureName(const rt::Str& title) {
    rt::Str t = title.replacing("\u2026"_s, rt::Str()).trimmed();
    return "\u201c"_s + t + "\u201d"_s;
}

// Route 1: a drafting command in the current document's engine.
void commandItem(AppStateAccessor access, const AppState& st, const char* title, const char* name,
                 When when = When::always) {
    menuItem(rt::Str(title), rt::fn(rt::borrow(access), rt::Str(name),
                                     [](AppStateAccessor a, const rt::Str& n) { runCommand(a, n); }));
    if (when != When::always) disableUnless(allowed(st, when));
}

// Route 2: a dialog, palette or window by its command name.
void dialogItem(AppStateAccessor access, const AppState& st, const char* title, const char* name,
                When when = When::always, const char* shortcut = "") {
    menuItem(rt::Str(title),
             rt::fn(rt::borrow(access), rt::Str(name), rt::Str(title),
                    [](AppStateAccessor a, const rt::Str& n, const rt::Str& t) { runAppCommand(a, n, t); }),
             rt::Str(shortcut));
    if (when != When::always) disableUnless(allowed(st, when));
}

// Route 4 where the operation belongs to a later part of the application.
void laterItem(AppStateAccessor access, const AppState& st, const char* title, When when = When::always,
               const char* shortcut = "") {
    menuItem(rt::Str(title), rt::fn(rt::borrow(access), rt::Str(title), [](AppStateAccessor a, const rt::Str& t) {
                 reportNotAvailable(a, featureName(t));
             }),
             rt::Str(shortcut));
    if (when != When::always) disableUnless(allowed(st, when));
}

// A flag of the state, flipped in place: the new value is the negation of the value at the pick.
template <bool UserSettings::*Field> void settingsFlagItem(AppStateAccessor access, const AppState& st, const char* title) {
    menuItem(rt::Str(title), rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                 bool& f = a().settings.*Field;
                 f = !f;
             }),
             rt::Str(), st.settings.*Field);
}

void applicationMenu(AppStateAccessor access, const AppState& st) {
    menu("Zedarez"_s, [&] {
        menuItem("About Zedarez"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { a().aboutVisible = true; }));
        if (!sandboxed())
            menuItem("Check for Updates\u2026"_s,
                     rt::fn(rt::borrow(access), [](AppStateAccessor a) { updaterStatus(a, true); }));
        dialogItem(access, st, "Settings\u2026", "OPTIONS", When::always, "cmd+,");
        menuItem("Report Branding\u2026"_s,
                 rt::fn(rt::borrow(access), [](AppStateAccessor a) { a().brandingShown = true; }));
        laterItem(access, st, "Project Settings\u2026", When::document);
    });
}

void fileMenu(AppStateAccessor access, const AppState& st) {
    menu("File"_s, [&] {
        flat([&] {
            menuItem("New Project"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                         createProject(a, a().settings.newStandard);
                     }),
                     "cmd+n"_s);
            menu("New Project With"_s, [&] {
                for (const char* standard : {"DPWH", "AASHTO", "AASHTO US"}) {
                    rt::Str title = rt::Str(standard) == "DPWH"_s     ? "DPWH (metric)"_s
                                    : rt::Str(standard) == "AASHTO"_s ? "AASHTO (metric)"_s
                                                                       : "AASHTO (US feet)"_s;
                    menuItem(title, rt::fn(rt::borrow(access), rt::Str(standard),
                                           [](AppStateAccessor a, const rt::Str& s) { createProject(a, s); }));
                }
            });
            menuItem("New Drawing"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                         newDrawingDocument(a);
                         a().ribbonTab = "Draft"_s;
                     }));
            laterItem(access, st, "Open\u2026", When::always, "cmd+o");
            rt::List<rt::Str> titles = recentTitles(st.settings.recent);
            menu("Open Recent"_s, [&] {
                for (int64_t i = 0; i < titles.size(); ++i)
                    menuItem(titles[i], rt::fn(rt::borrow(access), i, [](AppStateAccessor a, int64_t k) {
                                 // The position is looked up again when the pick arrives.
                                 const rt::List<rt::Str> recent = a().settings.recent;
                                 if (k < recent.size()) openFile(a, recent[k]);
                             }));
                menuDivider();
                menuItem("Clear Menu"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                             a().settings.recent = rt::List<rt::Str>();
                         }));
            });
            disableUnless(titles.size() > 0);
            menuItem("Close"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { closeCurrentDocument(a); }),
                     "cmd+w"_s);
            disableUnless(hasCurrentDocument(st));
            menuDivider();
            laterItem(access, st, "Save", When::document, "cmd+s");
            laterItem(access, st, "Save As\u2026", When::document, "cmd+shift+s");
            menuDivider();
            dialogItem(access, st, "Export PDF\u2026", "PLOT", When::document);
            dialogItem(access, st, "Plot\u2026", "PLOT", When::document, "cmd+p");
            dialogItem(access, st, "Page Setup Manager\u2026", "PAGESETUP", When::document);
            laterItem(access, st, "Publish\u2026", When::document);
            menuDivider();
            laterItem(access, st, "New from Default Template");
            laterItem(access, st, "Default Template\u2026");
            laterItem(access, st, "Run Script\u2026", When::document);
            laterItem(access, st, "Open Warnings\u2026");
            disableUnless(hasCurrentDocument(st) && st.documents[st.currentDocument].openWarnings.size() > 0);
            menuDivider();
            dialogItem(access, st, "Drawing Units\u2026", "UNITS", When::document);
        });
    });
}

void editMenu(AppStateAccessor access, const AppState& st) {
    menu("Edit"_s, [&] {
        flat([&] {
            bool doc = hasCurrentDocument(st);
            menuItem(undoTitle(st), rt::fn(rt::borrow(access), [](AppStateAccessor a) { undo(a); }));
            disableUnless(doc && st.documents[st.currentDocument].state.undoStack.size() > 0);
            menuItem(redoTitle(st), rt::fn(rt::borrow(access), [](AppStateAccessor a) { redo(a); }));
            disableUnless(doc && st.documents[st.currentDocument].state.redoStack.size() > 0);
            commandItem(access, st, "Erase", "ERASE", When::selection);
            menuDivider();
            commandItem(access, st, "Copy with Base Point", "COPYBASE", When::document);
            laterItem(access, st, "Paste to Original Coordinates");
            disableUnless(doc && st.clipboardEntities.size() > 0);
            menuDivider();
            dialogItem(access, st, "Quick Select\u2026", "QSELECT", When::document);
            dialogItem(access, st, "Find and Replace\u2026", "FIND", When::document);
        });
    });
}

void viewMenu(AppStateAccessor access, const AppState& st) {
    menu("View"_s, [&] {
        flat([&] {
            bool doc = hasCurrentDocument(st);
            bool model = doc && st.documents[st.currentDocument].spaceMode == "model"_s;
            menuItem("Command Palette\u2026"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { togglePalette(a); }),
                     "cmd+k"_s);
            settingsFlagItem<&UserSettings::showBrowser>(access, st, "Project Panel");
            menuItem("Profile View Under Plan"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                         reportNotAvailable(a, "The profile view"_s);
                     }),
                     rt::Str(), st.settings.splitProfile);
            disableUnless(doc);
            settingsFlagItem<&UserSettings::showHistory>(access, st, "Undo History");
            menuDivider();
            menu("Zoom"_s, [&] {
                laterItem(access, st, "Extents");
                laterItem(access, st, "Window");
                laterItem(access, st, "Previous");
                laterItem(access, st, "In");
                laterItem(access, st, "Out");
            });
            disableUnless(doc);
            commandItem(access, st, "Pan", "PAN", When::document);
            dialogItem(access, st, "Named Views\u2026", "VIEW", When::document);
            laterItem(access, st, "Regen", When::document);
            menu("Model Viewports"_s, [&] {
                commandItem(access, st, "Viewport Configuration", "VPORTS");
                laterItem(access, st, "Single");
                laterItem(access, st, "Two Vertical");
                laterItem(access, st, "Four Equal");
                laterItem(access, st, "Join");
            });
            disableUnless(model);
            menuDivider();
            commandItem(access, st, "Model Space (Floating)", "MSPACE");
            disableUnless(doc && !model);
            commandItem(access, st, "Paper Space", "PSPACE");
            disableUnless(doc && !model);
            menuDivider();
            settingsFlagItem<&UserSettings::showProps>(access, st, "Properties Panel");
            settingsFlagItem<&UserSettings::showLayers>(access, st, "Layers Panel");
            menuItem("Command History"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                         a().historyExpanded = !a().historyExpanded;
                     }),
                     rt::Str(), st.historyExpanded);
            menuDivider();
            cmd::DraftingSettings d = draftingSettingsInForce(st);
            menuItem("Grid"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { toggleDraftingAid(a, "GRID"_s); }),
                     rt::Str(), d.grid);
            menuItem("Lineweights"_s,
                     rt::fn(rt::borrow(access), [](AppStateAccessor a) { toggleDraftingAid(a, "LWT"_s); }), rt::Str(),
                     d.lineweights);
        });
    });
}

void insertMenu(AppStateAccessor access, const AppState& st) {
    menu("Insert"_s, [&] {
        flat([&] {
            laterItem(access, st, "Block Palette\u2026");
            commandItem(access, st, "Create Block", "BLOCK");
            commandItem(access, st, "Write Block", "WBLOCK");
            commandItem(access, st, "Attribute Definition", "ATTDEF");
            menuDivider();
            menu("Layout"_s, [&] {
                laterItem(access, st, "New Layout");
                laterItem(access, st, "Layout from Template\u2026");
            });
            disableUnless(hasCurrentDocument(st));
            dialogItem(access, st, "Table\u2026", "TABLE", When::document);
            dialogItem(access, st, "Field\u2026", "FIELD", When::document);
            menuDivider();
            laterItem(access, st, "External References\u2026");
            laterItem(access, st, "DWG Reference\u2026", When::document);
            laterItem(access, st, "Raster Image Reference\u2026", When::document);
        });
    });
}

void formatMenu(AppStateAccessor access, const AppState& st) {
    menu("Format"_s, [&] {
        flat([&] {
            menuItem("Layer\u2026"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { a().settings.showLayers = true; }));
            commandItem(access, st, "Color\u2026", "COLOR");
            dialogItem(access, st, "Linetype\u2026", "LINETYPE");
            commandItem(access, st, "Lineweight\u2026", "LWEIGHT");
            menuDivider();
            dialogItem(access, st, "Text Style\u2026", "STYLE");
            dialogItem(access, st, "Dimension Style\u2026", "DIMSTYLE");
            commandItem(access, st, "Point Style\u2026", "PDMODE");
            dialogItem(access, st, "Multileader Style\u2026", "MLEADERSTYLE");
            dialogItem(access, st, "Multiline Style\u2026", "MLSTYLE", When::document);
            dialogItem(access, st, "Layer States Manager\u2026", "LAYERSTATE", When::document);
            dialogItem(access, st, "Table Style\u2026", "TABLESTYLE", When::document);
            dialogItem(access, st, "Scale List\u2026", "SCALELISTEDIT");
            menuDivider();
            dialogItem(access, st, "Units\u2026", "UNITS");
            commandItem(access, st, "Rename\u2026", "RENAME");
        });
    });
}

void toolsMenu(AppStateAccessor access, const AppState& st) {
    menu("Tools"_s, [&] {
        flat([&] {
            bool doc = hasCurrentDocument(st);
            menu("Inquiry"_s, [&] {
                commandItem(access, st, "Distance", "DIST");
                commandItem(access, st, "Area", "AREA");
                commandItem(access, st, "ID Point", "ID");
                commandItem(access, st, "List", "LIST");
                commandItem(access, st, "Region/Mass Properties", "MASSPROP");
            });
            dialogItem(access, st, "Quick Select\u2026", "QSELECT");
            dialogItem(access, st, "Group Manager\u2026", "GROUPS", When::document);
            cmd::DraftingSettings d = draftingSettingsInForce(st);
            menuItem("Group Selection"_s,
                     rt::fn(rt::borrow(access), [](AppStateAccessor a) { toggleDraftingAid(a, "GROUP"_s); }), rt::Str(),
                     (d.pickStyle & 1) != 0);
            disableUnless(doc);
            menuDivider();
            dialogItem(access, st, "Named UCS\u2026", "UCSMAN", When::document);
            laterItem(access, st, "Isometric Drafting", When::document);
            laterItem(access, st, "Next Isoplane (F5)", When::document);
            menuDivider();
            menu("Palettes"_s, [&] {
                laterItem(access, st, "Blocks");
                laterItem(access, st, "External References");
                dialogItem(access, st, "QuickCalc", "QUICKCALC");
            });
            commandItem(access, st, "Block Editor", "BEDIT", When::document);
            dialogItem(access, st, "Block Attribute Manager\u2026", "BATTMAN", When::document);
            dialogItem(access, st, "Data Extraction\u2026", "DATAEXTRACTION", When::document);
            dialogItem(access, st, "QuickCalc", "QUICKCALC");
            dialogItem(access, st, "Spelling\u2026", "SPELL", When::document);
            menuDivider();
            dialogItem(access, st, "Drafting Settings\u2026", "DSETTINGS");
            dialogItem(access, st, "Options\u2026", "OPTIONS");
            menuDivider();
            commandItem(access, st, "Purge", "PURGE");
            commandItem(access, st, "Delete Duplicates", "OVERKILL");
        });
    });
}

struct Row {
    const char* title; // nullptr: a divider
    const char* name;
};

void commandRows(AppStateAccessor access, const AppState& st, std::initializer_list<Row> rows) {
    for (const Row& r : rows) {
        if (!r.title)
            menuDivider();
        else if (r.name[0] == '@')
            dialogItem(access, st, r.title, r.name + 1);
        else
            commandItem(access, st, r.title, r.name);
    }
}

void drawMenu(AppStateAccessor access, const AppState& st) {
    menu("Draw"_s, [&] {
        flat([&] {
            // clang-format off
            commandRows(access, st, {
                {"Line", "LINE"}, {"Ray", "RAY"}, {"Construction Line", "XLINE"}, {nullptr, nullptr},
                {"Polyline", "PLINE"}, {"Polygon", "POLYGON"}, {"Rectangle", "RECTANG"},
                {"Revision Cloud", "REVCLOUD"}, {nullptr, nullptr},
                {"Arc", "ARC"}, {"Circle", "CIRCLE"}, {"Donut", "DONUT"}, {"Spline", "SPLINE"},
                {"Ellipse", "ELLIPSE"}, {nullptr, nullptr},
                {"Point", "POINT"}, {"Divide", "DIVIDE"}, {"Measure", "MEASURE"}, {nullptr, nullptr},
                {"Hatch\u2026", "@HATCH"}, {"Gradient\u2026", "@GRADIENT"}, {"Boundary", "BOUNDARY"},
                {"Region", "REGION"}, {"Wipeout", "WIPEOUT"}, {nullptr, nullptr},
                {"Single Line Text", "TEXT"}, {"Multiline Text", "MTEXT"}, {"Block", "BLOCK"},
            });
            // clang-format on
        });
    });
}

void dimensionMenu(AppStateAccessor access, const AppState& st) {
    menu("Dimension"_s, [&] {
        flat([&] {
            // clang-format off
            commandRows(access, st, {
                {"Dimension", "DIM"}, {nullptr, nullptr},
                {"Linear", "DIMLINEAR"}, {"Aligned", "DIMALIGNED"}, {"Arc Length", "DIMARC"},
                {"Ordinate", "DIMORDINATE"}, {"Radius", "DIMRADIUS"}, {"Diameter", "DIMDIAMETER"},
                {"Angular", "DIMANGULAR"}, {nullptr, nullptr},
                {"Baseline", "DIMBASELINE"}, {"Continue", "DIMCONTINUE"}, {nullptr, nullptr},
                {"Multileader", "MLEADER"}, {"Quick Leader", "QLEADER"}, {nullptr, nullptr},
                {"Dimension Style\u2026", "@DIMSTYLE"},
            });
            // clang-format on
        });
    });
}

void modifyMenu(AppStateAccessor access, const AppState& st) {
    menu("Modify"_s, [&] {
        flat([&] {
            menuItem("Properties"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { a().settings.showProps = true; }));
            // clang-format off
            commandRows(access, st, {
                {"Match Properties", "MATCHPROP"}, {nullptr, nullptr},
                {"Erase", "ERASE"}, {"Copy", "COPY"}, {"Mirror", "MIRROR"}, {"Offset", "OFFSET"},
            });
            menu("Array"_s, [&] {
                commandRows(access, st, {
                    {"Rectangular Array", "ARRAYRECT"}, {"Polar Array", "ARRAYPOLAR"},
                    {"Path Array", "ARRAYPATH"}, {"Classic Array", "ARRAY"},
                });
            });
            commandRows(access, st, {
                {"Move", "MOVE"}, {"Rotate", "ROTATE"}, {"Scale", "SCALE"}, {"Stretch", "STRETCH"},
                {"Lengthen", "LENGTHEN"}, {"Trim", "TRIM"}, {"Extend", "EXTEND"}, {"Break", "BREAK"},
                {"Join", "JOIN"}, {"Chamfer", "CHAMFER"}, {"Fillet", "FILLET"}, {nullptr, nullptr},
            });
            menu("Solid Editing"_s, [&] {
                commandRows(access, st, {{"Union", "UNION"}, {"Subtract", "SUBTRACT"}, {"Intersect", "INTERSECT"}});
            });
            menuDivider();
            commandRows(access, st, {{"Edit Polyline", "PEDIT"}});
            laterItem(access, st, "Edit Hatch\u2026");
            dialogItem(access, st, "Edit Attribute\u2026", "EATTEDIT", When::selection);
            dialogItem(access, st, "Edit Multiline Text\u2026", "MTEDIT", When::selection);
            commandRows(access, st, {{"Edit Array", "ARRAYEDIT"}});
            menu("Annotative Object Scale"_s, [&] {
                commandRows(access, st, {
                    {"Add/Delete Scales\u2026", "OBJECTSCALE"}, {"Add Current Scale", "AIOBJECTSCALEADD"},
                    {"Delete Current Scale", "AIOBJECTSCALEREMOVE"},
                    {"Synchronize Multiple-scale Positions", "ANNORESET"},
                });
            });
            // clang-format on
            menu("Draw Order"_s, [&] {
                menuItem("Bring to Front"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                             if (!hasCurrentDocument(a())) return;
                             runCommand(a, "DRAWORDER"_s);
                             // The Enter ends the object selection (the pick-first selection counts)
                             // and then takes the ordering prompt's default.
                             cmd::handleUiAction(currentEditor(a), cmd::uiEnter, {});
                         }));
                commandItem(access, st, "Send to Back", "DRAWORDER");
            });
            commandItem(access, st, "Explode", "EXPLODE");
        });
    });
}

void windowMenu(AppStateAccessor access, const AppState& st) {
    menu("Window"_s, [&] {
        flat([&] {
            menuItem("Start"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { a().currentDocument = -1; }),
                     rt::Str(), st.currentDocument < 0);
            for (int64_t i = 0; i < st.documents.size(); ++i)
                menuItem(st.documents[i].displayName,
                         rt::fn(rt::borrow(access), i,
                                [](AppStateAccessor a, int64_t k) {
                                    if (k < a().documents.size()) a().currentDocument = k;
                                }),
                         rt::Str(), i == st.currentDocument);
        });
    });
}

void helpMenu(AppStateAccessor access, const AppState& st) {
    menu("Help"_s, [&] {
        flat([&] {
            laterItem(access, st, "Start the Tutorial");
            laterItem(access, st, "Open the Sample Project");
            menuDivider();
            menuItem("User Guide"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { a().panels.helpVisible = true; }));
            menuItem("Command List"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { a().panels.cmdListShown = true; }));
            menuItem("What's New"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { a().panels.whatsNewShown = true; }));
            menuDivider();
            menuItem("Zedarez Website"_s, [] { (void)rt::shellOpen("https://zedarez.viridov.com"_s); });
            menuDivider();
            flat([&] {
                if (sandboxed()) return;
                menuItem("Check for Updates\u2026"_s,
                         rt::fn(rt::borrow(access), [](AppStateAccessor a) { updaterStatus(a, true); }));
                menuItem("Check for Updates Automatically"_s,
                         rt::fn(rt::borrow(access), [](AppStateAccessor a) { toggleAutoCheck(a); }), rt::Str(),
                         st.update.autoCheck);
                menuItem("Install Updates Automatically"_s,
                         rt::fn(rt::borrow(access), [](AppStateAccessor a) { toggleAutoInstall(a); }), rt::Str(),
                         st.update.autoCheck && st.update.autoInstall);
            });
            menuDivider();
            menuItem("About Zedarez"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { a().aboutVisible = true; }));
        });
    });
}

} // namespace

rt::Str undoTitle(const AppState& st) {
    rt::Str label;
    if (hasCurrentDocument(st)) {
        const rt::List<rt::Str>& l = st.documents[st.currentDocument].state.undoLabels;
        if (l.size() > 0) label = l[l.size() - 1];
    }
    return "Undo "_s + label;
}

rt::Str redoTitle(const AppState& st) {
    rt::Str label;
    if (hasCurrentDocument(st)) {
        const rt::List<rt::Str>& l = st.documents[st.currentDocument].state.redoLabels;
        if (l.size() > 0) label = l[l.size() - 1];
    }
    return "Redo "_s + label;
}

rt::List<rt::Str> recentTitles(const rt::List<rt::Str>& recent) {
    rt::List<rt::Str> out;
    for (const rt::Str& p : recent) {
        // Paths written on another system may use backslashes.
        std::string_view v = p.view();
        size_t cut = v.find_last_of("/\\");
        out.push(cut == std::string_view::npos ? p : rt::Str(v.substr(cut + 1)));
    }
    return out;
}

bool sandboxed() {
    return rt::envGet("APP_SANDBOX_CONTAINER_ID"_s).has_value();
}

void togglePalette(AppStateAccessor access) {
    AppState& st = access();
    st.paletteOpen = !st.paletteOpen;
    st.paletteQuery = rt::Str();
    st.paletteSelection = 0;
}

void undo(AppStateAccessor access) {
    if (!hasCurrentDocument(access())) return;
    if (access().documents[access().currentDocument].state.undoStack.size() == 0) return;
    cmd::undoSteps(currentEditor(access), 1);
}

void redo(AppStateAccessor access) {
    if (!hasCurrentDocument(access())) return;
    if (access().documents[access().currentDocument].state.redoStack.size() == 0) return;
    cmd::redoOnce(currentEditor(access));
}

void runAppCommand(AppStateAccessor access, const rt::Str& raw, const rt::Str& title) {
    rt::Str name = raw.uppercased();
    AppState& st = access();
    if (name == "ABOUT"_s) {
        st.aboutVisible = true;
        return;
    }
    if (name == "HELP"_s) {
        st.panels.helpVisible = true;
        return;
    }
    if (name == "QUICKCALC"_s || name == "QC"_s) {
        st.draftingForms.qcShown = true;
        return;
    }
    static constexpr const char* withoutDocument[] = {"OPTIONS", "DSETTINGS", "UNITS", "QUICKCALC"};
    bool answers = hasCurrentDocument(st);
    for (const char* n : withoutDocument)
        if (name.view() == n) answers = true;
    if (!answers) return;
    reportNotAvailable(access, featureName(title.empty() ? name : title));
}

void menuBar(AppStateAccessor access) {
    const AppState st = access();
    applicationMenu(access, st);
    fileMenu(access, st);
    editMenu(access, st);
    viewMenu(access, st);
    insertMenu(access, st);
    formatMenu(access, st);
    toolsMenu(access, st);
    drawMenu(access, st);
    dimensionMenu(access, st);
    modifyMenu(access, st);
    windowMenu(access, st);
    helpMenu(access, st);
}

} // namespace zed::shell
