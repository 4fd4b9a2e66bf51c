#include "shell/main_frame.hpp"

#include "rt/env.hpp"
#include "rt/files.hpp"
#include "shell/app_branding.hpp"
#include "shell/app_calcpanel.hpp"
#include "shell/app_cmdline.hpp"
#include "shell/app_extwin.hpp"
#include "shell/app_services.hpp"
#include "shell/app_tabs.hpp"
#include "shell/app_menus.hpp"
#include "shell/app_status.hpp"
#include "shell/app_strips.hpp"
#include "shell/app_theme.hpp"
#include "shell/app_update.hpp"
#include "shell/main_startup.hpp"
#include "ui/view/views.hpp"

namespace zed::shell {

using namespace ui::views;

namespace {

rt::Str identityField(int64_t i) {
    rt::List<rt::Str> info = rt::appInfo();
    return i < info.size() ? info[i] : rt::Str();
}

// Lenses onto flags of the state for the windows' shown bindings.
template <auto Member> rt::Lens<bool> flagLens(AppStateAccessor access) {
    return rt::Lens<bool>::make(access.context(), [](void* c) -> bool& {
        AppState& st = *static_cast<AppState*>(c);
        if constexpr (requires { st.*Member; })
            return st.*Member;
        else
            return Member(st);
    });
}

bool& panelsHelp(AppState& st) { return st.panels.helpVisible; }
bool& panelsCmdList(AppState& st) { return st.panels.cmdListShown; }
bool& panelsWhatsNew(AppState& st) { return st.panels.whatsNewShown; }
bool& qcShown(AppState& st) { return st.draftingForms.qcShown; }
bool& xrefShown(AppState& st) { return st.panels.xrefPaletteShown; }
bool& blocksShown(AppState& st) { return st.blocksForms.blocksPaletteVisible; }

void startPageCard(AppStateAccessor access, const char* iconKey, const char* title, const char* subtitle,
                   rt::Fn<void()> action) {
    (void)access;
    vstack(8, ui::StackAlignment::start, [&] {
        icon(commandIconIndex(rt::Str(iconKey))).size(34, 34).foreground(accent());
        text(rt::Str(title)).font(15).fontWeight(ui::FontWeight::semibold);
        text(rt::Str(subtitle)).font(11).foreground(secondaryText());
    })
        .padding(16)
        .frame(Frame().width(200).alignment(ui::Alignment::leading))
        .background(panelBackground(), 8)
        .border(outline(), 1, 8)
        .onTap(std::move(action))
        .accessibilityLabel(rt::Str(title));
}

rt::Fn<void()> later(AppStateAccessor access, const char* what) {
    return rt::fn(rt::borrow(access), rt::Str(what), [](AppStateAccessor a, const rt::Str& w) {
        reportNotAvailable(a, w);
    });
}

} // namespace

std::pair<rt::Str, rt::Str> recentRowTexts(const rt::Str& path) {
    std::string_view v = path.view();
    size_t cut = v.find_last_of("/\\");
    if (cut == std::string_view::npos) return {path, rt::Str()};
    return {rt::Str(v.substr(cut + 1)), rt::Str(v.substr(0, cut))};
}

void startPage(AppStateAccessor access) {
    const rt::List<rt::Str> recent = access().settings.recent;
    vstack(18, ui::StackAlignment::start, [&] {
        text("Zedarez"_s).font(30).fontWeight(ui::FontWeight::bold);
        text("Civil engineering design: survey, surfaces, roads, grading, drainage and parcels"_s)
            .foreground(secondaryText());
        hstack(14, ui::StackAlignment::start, [&] {
            startPageCard(access, "PROJECT", "New Project", "DPWH \u00b7 metric \u00b7 Cmd+N",
                          rt::fn(rt::borrow(access), [](AppStateAccessor a) { createProject(a, "DPWH"_s); }));
            startPageCard(access, "PROJECT", "New Project (US)", "AASHTO \u00b7 US feet",
                          rt::fn(rt::borrow(access), [](AppStateAccessor a) { createProject(a, "AASHTO US"_s); }));
            startPageCard(access, "OPEN", "Open\u2026", "Zedarez, LandXML, DWG or DXF \u00b7 Cmd+O",
                          later(access, "The Open dialog"));
        });
        hstack(14, ui::StackAlignment::start, [&] {
            startPageCard(access, "TUTORIAL", "Start the Tutorial", "From survey points to sheets, step by step",
                          later(access, "The tutorial"));
            startPageCard(access, "SAMPLE", "Open the Sample Project", "A national road with everything built",
                          later(access, "The sample project"));
            startPageCard(access, "NEW", "Blank Drawing", "Plain 2D drafting, no project",
                          rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                              newDrawingDocument(a);
                              a().ribbonTab = "Draft"_s;
                          }));
        });
        if (recent.size() > 0) {
            text("Recent Documents"_s).font(14).fontWeight(ui::FontWeight::semibold).padding(8, 0, 0, 0);
            ui::UiColor rowBack =
                darkAppearance() ? ui::UiColor::rgba(255, 255, 255, 0.08) : ui::UiColor::rgba(0, 0, 0, 0.056);
            vstack(2, ui::StackAlignment::start, [&] {
                for (int64_t i = 0; i < recent.size(); ++i) {
                    auto [name, folder] = recentRowTexts(recent[i]);
                    hstack(8, ui::StackAlignment::center, [&] {
                        icon(uint32_t(0)).foreground(secondaryText());
                        vstack(0, ui::StackAlignment::start, [&] {
                            text(name).font(13);
                            text(folder).font(11).foreground(secondaryText());
                        });
                    })
                        .padding(4, 6, 4, 6)
                        .background(rowBack, 4)
                        .onTap(rt::fn(rt::borrow(access), i, [](AppStateAccessor a, int64_t k) {
                            const rt::List<rt::Str> r = a().settings.recent;
                            if (k < r.size()) openFile(a, r[k]);
                        }));
                }
            });
        }
        spacer();
        text("Press Cmd+K anywhere to find a command, an object or a report."_s).font(11).foreground(secondaryText());
    })
        .padding(40)
        .frame(Frame().maxWidth(INFINITY).maxHeight(INFINITY).alignment(ui::Alignment::topLeading))
        .background(startPageBackground());
}

void documentArea(AppStateAccessor access) {
    const AppState& st = access();
    rt::Str name = st.documents[st.currentDocument].displayName;
    // Stand-in: the drawing view (canvas, tiles, completions, layout tabs) is a later part of the
    // application; the area keeps its place in the window and names the drawing it will show.
    vstack(8, ui::StackAlignment::center, [&] {
        text(name).font(15).fontWeight(ui::FontWeight::semibold);
        text("The drawing view will show this drawing here; type commands on the command line below."_s)
            .font(12)
            .foreground(secondaryText());
    })
        .frame(Frame().maxWidth(INFINITY).maxHeight(INFINITY))
        .background(startPageBackground())
        .accessibilityLabel("Drawing area"_s);
}

void aboutContent(AppStateAccessor access) {
    vstack(10, ui::StackAlignment::center, [&] {
        icon(commandIconIndex("PROJECT"_s)).size(56, 56).foreground(accent());
        text("Zedarez"_s).font(22).fontWeight(ui::FontWeight::bold);
        text("Version "_s + identityField(2)).foreground(secondaryText());
        text("Civil engineering design: survey, surfaces, roads, grading, drainage, parcels and sheets"_s)
            .font(12)
            .foreground(secondaryText());
        text("Built on Dorerir, a 2D CAD app with a classic CAD command line"_s).font(11).foreground(secondaryText());
        text(identityField(6)).font(11).foreground(secondaryText());
        text("zedarez.viridov.com"_s).foreground(ui::UiColor::theme(7)).onTap([] {
            (void)rt::shellOpen("https://zedarez.viridov.com"_s);
        });
        vstack(4, ui::StackAlignment::start, [&] {
            text("Stroke fonts: the Hershey fonts"_s).font(12).fontWeight(ui::FontWeight::semibold).padding(6, 0, 0, 0);
            text("The stroke fonts were first drawn by Dr. A. V. Hershey at the U.S. National Bureau of Standards."_s)
                .font(11)
                .foreground(secondaryText())
                .frame(Frame().maxWidth(360));
            text("Their data was first put into the format this application reads by James Hurt at Cognition, Inc."_s)
                .font(11)
                .foreground(secondaryText())
                .frame(Frame().maxWidth(360));
        });
        button("OK"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { a().aboutVisible = false; }));
    }).padding(20);
}

void helpContent(AppStateAccessor access) {
    // Stand-in: the help pages belong to the help subsystem; the window keeps its place and key.
    rt::Str key = access().panels.helpKey;
    vstack(8, ui::StackAlignment::start, [&] {
        text("Zedarez Help"_s).font(17).fontWeight(ui::FontWeight::semibold);
        text(notAvailableText("The user guide"_s)).foreground(secondaryText());
        text("Page: "_s + key).font(11).foreground(secondaryText());
    }).padding(20);
}

void commandListContent(AppStateAccessor access) {
    (void)access;
    vstack(8, ui::StackAlignment::start, [&] {
        text("Command List"_s).font(17).fontWeight(ui::FontWeight::semibold);
        text(notAvailableText("The command list"_s)).foreground(secondaryText());
    }).padding(20);
}

void whatsNewContent(AppStateAccessor access) {
    (void)access;
    vstack(8, ui::StackAlignment::start, [&] {
        text("What's New in Zedarez "_s + identityField(2)).font(17).fontWeight(ui::FontWeight::semibold);
        text("The main window: start page, menus, command line, status bar and update checks."_s)
            .foreground(secondaryText());
    }).padding(20);
}

void frame() {
    AppStateAccessor access;
    Modify root = component<AppState>(0x5a45'4441'5245'5aULL, [&](AppState& st) {
        // A new slot holds a default record, which is what initialAppState builds.
        access = AppStateAccessor::of(st);
        const AppState snapshot = st;
        bool doc = hasCurrentDocument(snapshot);
        zstack(ui::Alignment::center, [&] {
            vstack(0, ui::StackAlignment::center, [&] {
                // Stand-in: the ribbon is the command-entry subsystem's.
                component(0x5550'4441, [&] { updateBanner(access); });
                documentTabs(access);
                documentStrips(access);
                hstack(0, ui::StackAlignment::center, [&] {
                    if (doc)
                        documentArea(access);
                    else
                        component(0x5354'4152, [&] { startPage(access); });
                })
                    .frame(Frame().maxWidth(INFINITY).maxHeight(INFINITY));
                component(0x434d'444c, [&] { commandLineArea(access); });
            });
            if (snapshot.busy) component(0x4255'5359, [&] { busyCard(access); });
            featureWindows(access);
        });
        statusBar([&] { statusBarItems(access); });
        menuList(1, [&] { menuBar(access); });

        window("Report Branding"_s, flagLens<&AppState::brandingShown>(access), 560, 680,
               [&] { component(0x4252'414e, [&] { brandingForm(access); }); });
        window("About Zedarez"_s, flagLens<&AppState::aboutVisible>(access), 420, 560,
               [&] { aboutContent(access); });
        window("Zedarez Help"_s, flagLens<&panelsHelp>(access), 940, 640, [&] { helpContent(access); });
        window("Command List"_s, flagLens<&panelsCmdList>(access), 900, 560, [&] { commandListContent(access); });
        window("What's New"_s, flagLens<&panelsWhatsNew>(access), 640, 560, [&] { whatsNewContent(access); });
        window("QuickCalc"_s, flagLens<&qcShown>(access), 340, 600,
               [&] { component(0x5143'414c, [&] { quickCalcPanel(access); }); });
        window("External References"_s, flagLens<&xrefShown>(access), 820, 460, [&] {
            text(notAvailableText("The External References palette"_s)).padding(20);
        });
        window("Blocks"_s, flagLens<&blocksShown>(access), 380, 680, [&] {
            text(notAvailableText("The Blocks palette"_s)).padding(20);
        });
    });
    root.shortcut("z"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { undo(a); }))
        .shortcut("shift+z"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { redo(a); }))
        .shortcut("y"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { redo(a); }))
        .shortcut("x"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { runCommand(a, "CUTCLIP"_s); }))
        .shortcut("c"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { runCommand(a, "COPYCLIP"_s); }))
        .shortcut("v"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { runCommand(a, "PASTECLIP"_s); }))
        .shortcut("a"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { runCommand(a, "SELECTALL"_s); }))
        .shortcut("shift+a"_s,
                  rt::fn(rt::borrow(access), [](AppStateAccessor a) { toggleDraftingAid(a, "GROUP"_s); }))
        .shortcut("1"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                      a().settings.showProps = !a().settings.showProps;
                  }))
        .shortcut("k"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { togglePalette(a); }))
        .onKey(rt::fn(rt::borrow(access), [](AppStateAccessor a, ui::KeyEvent& e) { handleKey(a, e); }))
        .onAppear(rt::fn(rt::borrow(access), [](AppStateAccessor a) { startUp(a); }))
        .onOpenFile(rt::fn(rt::borrow(access), [](AppStateAccessor a, rt::Str p) { openFile(a, p); }))
        .onDrop(rt::fn(rt::borrow(access), [](AppStateAccessor a, rt::Str p) { dropFile(a, p); }))
        .onClose(rt::fn(rt::borrow(access), [](AppStateAccessor a) {
            if (!quitRequested(a)) return;
            writeSettings(a);
            ui_request_quit();
        }));
}

} // namespace zed::shell
