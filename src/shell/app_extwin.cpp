#include "shell/app_extwin.hpp"

#include "rt/env.hpp"
#include "shell/app_services.hpp"
#include "shell/app_tabs.hpp"
#include "ui/view/views.hpp"

namespace zed::shell {

namespace {

using namespace ui::views;

// The popover features, in the order the host builds their slots.
enum class Feature : int64_t { boq, swept, junction, hydro, waternet, surveypro, cloud, sheetset, exchange, optimise };

struct FeatureInfo {
    const char* key;
    const char* title;
    bool FeatureWindows::*shown;
    // Whether the page handler starts a project when no document is current.
    bool needsDocument;
};

// clang-format off
const FeatureInfo kFeatures[] = {
    {"boq",       "Bill of quantities",        &FeatureWindows::boqShown,      false},
    {"swept",     "Turning paths",             &FeatureWindows::turningShown,  true},
    {"junction",  "Junction designer",         &FeatureWindows::junctionShown, false},
    {"hydro",     "Hydraulics and hydrology",  &FeatureWindows::hydroShown,    true},
    {"waternet",  "Water network",             &FeatureWindows::waternetShown, false},
    {"surveypro", "Field survey",              &FeatureWindows::surveyShown,   true},
    {"cloud",     "Point clouds",              &FeatureWindows::cloudShown,    false},
    {"sheetset",  "Plan sheet sets",           &FeatureWindows::sheetSetShown, false},
    {"exchange",  "Data exchange",             &FeatureWindows::exportShown,   true},
    {"optimise",  "Profile optimisation",      &FeatureWindows::optimiseShown, false},
};
// clang-format on

const FeatureInfo& info(Feature f) {
    return kFeatures[static_cast<int64_t>(f)];
}

// A slot's state: the binding it was built with and its feature. The popover's flag accessor reads
// through it, so it must live as long as the view, which the slot's state record does.
struct SlotState {
    BindingSlot binding;
    int64_t feature = 0;
};

AppStateBinding bindingOf(const BindingSlot& s) {
    return AppStateBinding::make(reinterpret_cast<void*>(s.context),
                                 reinterpret_cast<AppStateBinding::Get>(s.routine));
}

rt::Lens<bool> shownFlag(SlotState& slot) {
    return rt::Lens<bool>::make(&slot, [](void* c) -> bool& {
        auto* s = static_cast<SlotState*>(c);
        return bindingOf(s->binding)().features.*(kFeatures[s->feature].shown);
    });
}

rt::Lens<rt::Str> junctionInput(SlotState& slot) {
    return rt::Lens<rt::Str>::make(&slot, [](void* c) -> rt::Str& {
        return bindingOf(static_cast<SlotState*>(c)->binding)().features.junctionInput;
    });
}

bool envSet(const char* name) {
    return rt::envGet(rt::Str(name)).has_value();
}

void printLine(const rt::Str& line) {
    rt::print(line);
}

// Stand-in for the feature windows, which come with their subsystems: the window names itself and
// says it is not available yet, with a button that closes it.
void placeholderWindow(AppStateBinding binding, Feature f) {
    vstack(8, ui::StackAlignment::start, [&] {
        text(rt::Str(info(f).title)).font(15).fontWeight(ui::FontWeight::semibold);
        text(rt::Str(info(f).title) + " is not available in this version yet."_s);
        button("Close"_s, rt::fn(rt::borrow(binding), static_cast<int64_t>(f), [](rt::Lens<AppState> b, int64_t k) {
            b().features.*(kFeatures[k].shown) = false;
        }));
    }).padding(16);
}

void anchor() {
    spacer().frame(Frame().width(0).height(0));
}

// Built only in the frames in which the feature's page is pending, so the handler runs once per request.
void trigger(AppStateBinding binding, Feature f) {
    if (!binding().requestedPages.contains(rt::Str(info(f).key))) return;
    text(f == Feature::swept ? " "_s : rt::Str())
        .frame(Frame().width(f == Feature::swept ? 1 : 0).height(f == Feature::swept ? 1 : 0))
        .onAppear(rt::fn(rt::borrow(binding), rt::Str(info(f).key),
                         [](rt::Lens<AppState> b, const rt::Str& key) { openFeaturePage(b, key); }));
}

void probeTarget(const char* label, rt::Fn<void()> action) {
    spacer().frame(Frame().width(1).height(1)).onTap(action).accessibilityLabel(rt::Str(label));
}

// The hooks print the first words their scripts compare; the facts after them come with the
// features themselves.
rt::Fn<void()> probePrinter(const char* prefix) {
    return rt::fn(rt::Str(prefix), [](const rt::Str& p) { printLine(p + " not available in this version yet"_s); });
}

void hook(AppStateBinding binding, Feature f, SlotState& slot) {
    switch (f) {
    case Feature::junction:
        if (!envSet("JUNCTION_PROBE") || binding().requestedPages.contains("junction"_s)) return;
        hstack(4, [&] {
            button("Junction sample"_s, rt::fn(rt::borrow(binding), [](rt::Lens<AppState> b) {
                       createProject(b, "DPWH"_s);
                       printLine("jn: project alignments=0"_s);
                   }));
            textField("Junction input"_s, junctionInput(slot)).width(160);
            button("Junction feed"_s, rt::fn(rt::borrow(binding), [](rt::Lens<AppState> b) {
                       for (const rt::Str& part : b().features.junctionInput.split("|"_s)) {
                           const rt::Str line = part.trimmed();
                           if (line.empty()) continue;
                           cmd::UiPayload p;
                           p.text = line;
                           dispatchUiAction(b, cmd::uiText, p);
                       }
                       if (hasCurrentDocument(b()))
                           for (const rt::Str& l : b().documents[b().currentDocument].state.log)
                               printLine("jn: log "_s + l);
                   }));
            button("Junction print"_s, probePrinter("jn:"));
        })
            .font(9)
            .padding(130, 0, 0, 0);
        return;
    case Feature::hydro:
        if (envSet("ROVIR_SCRIPT") && envSet("PROHYDRO_PROBE"))
            button("Hydro probe"_s, probePrinter("hydro probe:")).frame(Frame().width(1).height(1));
        return;
    case Feature::waternet:
        if (!envSet("WATERNET_PROBE")) return;
        hstack(4, [&] {
            button("WN probe new"_s, rt::fn(rt::borrow(binding), [](rt::Lens<AppState> b) {
                       createProject(b, "DPWH"_s);
                       printLine("probe: new project"_s);
                   }));
            button("WN probe print"_s, probePrinter("probe:"));
        }).font(9);
        return;
    case Feature::surveypro:
        if (envSet("SURVEYPRO_PROBE"))
            button("Varida revbe"_s, probePrinter("sp:")).frame(Frame().width(1).height(1));
        return;
    case Feature::exchange:
        if (!(envSet("ZEDAREZ_PX_PROBE") && envSet("ROVIR_SCRIPT"))) return;
        hstack(4, [&] {
            button("PX print"_s, probePrinter("px:"));
            button("PX tick"_s, probePrinter("px:"));
        }).font(9);
        return;
    case Feature::optimise:
        if (envSet("ROVIR_SCRIPT") && envSet("PROOPTIMISE_PROBE"))
            button("Optimize probe"_s, probePrinter("optimise probe:")).frame(Frame().width(1).height(1));
        return;
    default:
        return;
    }
}

constexpr uint64_t kHostKey = 0x7a65'6446'6561'7401ULL;
constexpr uint64_t kSlotKey = 0x7a65'6446'6561'7402ULL;
constexpr uint64_t kView3dKey = 0x7a65'6446'6561'7403ULL;

void popoverSlot(AppStateBinding binding, Feature f) {
    id(static_cast<uint64_t>(f) + 1);
    component<SlotState>(kSlotKey, [&](SlotState& slot) {
        slot.binding = slotOf(binding);
        slot.feature = static_cast<int64_t>(f);
        if (f == Feature::swept && binding().scriptedRun) probeTarget("Swept probe", probePrinter("swept:"));
        const bool topLeading = f == Feature::junction || f == Feature::waternet || f == Feature::surveypro ||
                                f == Feature::exchange;
        const bool pending = binding().requestedPages.contains(rt::Str(info(f).key));
        zstack(topLeading ? ui::Alignment(5) : ui::Alignment(1), [&] {
            switch (f) {
            case Feature::boq:
            case Feature::cloud:
                anchor();
                trigger(binding, f);
                break;
            case Feature::swept:
                if (pending) trigger(binding, f);
                else anchor();
                break;
            case Feature::junction:
                if (pending) trigger(binding, f);
                else if (envSet("JUNCTION_PROBE")) hook(binding, f, slot);
                else anchor();
                break;
            case Feature::hydro:
            case Feature::optimise:
                hook(binding, f, slot);
                anchor();
                trigger(binding, f);
                break;
            case Feature::waternet:
                if (pending) trigger(binding, f);
                else anchor();
                hook(binding, f, slot);
                break;
            case Feature::surveypro:
                trigger(binding, f);
                if (envSet("SURVEYPRO_PROBE")) hook(binding, f, slot);
                else anchor();
                break;
            case Feature::exchange:
                if (envSet("ZEDAREZ_PX_PROBE") && envSet("ROVIR_SCRIPT")) hook(binding, f, slot);
                else anchor();
                trigger(binding, f);
                break;
            default:
                anchor();
                break;
            }
        });
        if (f == Feature::exchange && !binding().dataShortcutRefresh) {
            // Stand-in: the periodic refresh of the data shortcuts' status comes with data exchange;
            // until then the first showing only records that the refresh would have been started.
            spacer().frame(Frame().width(0).height(0)).onAppear(rt::fn(rt::borrow(binding), [](rt::Lens<AppState> b) {
                b().dataShortcutRefresh = true;
            }));
        }
        popover(shownFlag(slot), 4, [&] { placeholderWindow(binding, f); });
    });
}

void view3dSlot(AppStateBinding binding) {
    component(kView3dKey, [&] {
        if (binding().scriptedRun) {
            probeTarget("3D probe", rt::fn(rt::borrow(binding), [](rt::Lens<AppState> b) {
                            const FeatureWindows& w = b().features;
                            printLine("view3d: open="_s + rt::Str::of(w.view3dShown) + " large="_s +
                                      rt::Str::of(w.view3dLarge) +
                                      " driving=false playing=false meshes=0 triangles=0 lines=0 labels=0 "
                                      "exag=1 contours=false layers=0"_s);
                        }));
        }
        if (binding().requestedPages.contains("view3d"_s)) {
            hstack(8, [] { spacer(); })
                .frame(Frame().width(0).height(0))
                .onAppear(rt::fn(rt::borrow(binding), [](rt::Lens<AppState> b) { openFeaturePage(b, "view3d"_s); }));
        }
        if (binding().features.view3dShown && hasCurrentDocument(binding())) {
            const rt::Str key = sceneKey(binding());
            if (!(key == binding().features.view3dSceneKey)) {
                // The scene is rebuilt once per drawing revision, not on every frame.
                hstack(8, [] { spacer(); })
                    .frame(Frame().width(0).height(0))
                    .onAppear(rt::fn(rt::borrow(binding), key, [](rt::Lens<AppState> b, const rt::Str& k) {
                        b().features.view3dSceneKey = k;
                    }));
            }
            const bool large = binding().features.view3dLarge;
            vstack(0, [&] {
                spacer();
                hstack(0, [&] {
                    spacer();
                    // Stand-in for the 3D pane, which comes with the 3D view.
                    text("The 3D view is not available in this version yet."_s)
                        .frame(Frame().width(large ? 1080 : 620).height(large ? 620 : 400));
                });
            })
                .padding(120, 16, 64, 16)
                .frame(Frame().maxWidth(INFINITY).maxHeight(INFINITY));
        }
    });
}

} // namespace

rt::Str sceneKey(const AppState& app) {
    if (!hasCurrentDocument(app)) return rt::Str();
    const OpenDocument& d = app.documents[app.currentDocument];
    return rt::Str::of(d.id) + ":"_s + rt::Str::of(d.state.drawing.entityRevision);
}

std::optional<rt::Str> takeRequestedPage(AppStateBinding binding, const rt::Str& key) {
    return binding().requestedPages.remove(key);
}

// Stand-in for the features' page handlers: the request is taken out of the map, a project is
// started where the feature needs a drawing, and the window is shown; which page or tab it opens
// belongs to each feature's window.
void openFeaturePage(AppStateBinding binding, const rt::Str& key) {
    const std::optional<rt::Str> page = takeRequestedPage(binding, key);
    if (!page) return;
    if (key == "view3d"_s) {
        if (hasCurrentDocument(binding())) binding().features.view3dShown = true;
        return;
    }
    for (const FeatureInfo& f : kFeatures) {
        if (key.view() != f.key) continue;
        if (f.needsDocument && !hasCurrentDocument(binding())) createProject(binding, binding().settings.newStandard);
        binding().features.*(f.shown) = true;
    }
}

void featureWindows(AppStateBinding binding) {
    component(kHostKey, [&] {
        vstack(0, [&] {
            popoverSlot(binding, Feature::boq);
            view3dSlot(binding);
            for (Feature f : {Feature::swept, Feature::junction, Feature::hydro, Feature::waternet, Feature::surveypro,
                              Feature::cloud, Feature::sheetset, Feature::exchange, Feature::optimise})
                popoverSlot(binding, f);
        });
    });
}

} // namespace zed::shell
