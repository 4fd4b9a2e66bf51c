#include "shell/app_status.hpp"

#include "cmd/format.hpp"
#include "shell/app_cmdline.hpp"
#include "shell/app_theme.hpp"
#include "ui/view/views.hpp"

namespace zed::shell {

cmd::DraftingSettings draftingSettingsInForce(const AppState& st) {
    if (hasCurrentDocument(st)) return st.documents[st.currentDocument].state.settings;
    return st.settings.drafting;
}

namespace {

void flip(cmd::DraftingSettings& d, const rt::Str& name) {
    if (name == "GRID"_s) d.grid = !d.grid;
    else if (name == "SNAP"_s) d.snap = !d.snap;
    else if (name == "ORTHO"_s) d.ortho = !d.ortho;
    else if (name == "POLAR"_s) d.polar = !d.polar;
    else if (name == "OSNAP"_s) d.osnap = !d.osnap;
    else if (name == "OTRACK"_s) d.otrack = !d.otrack;
    else if (name == "LWT"_s) d.lineweights = !d.lineweights;
    else if (name == "DYN"_s) d.dynamicInput = !d.dynamicInput;
    else if (name == "GROUP"_s) d.pickStyle ^= 1;
}

void statusToggle(const rt::Str& label, bool on, rt::Fn<void()> tap, const rt::Str& tooltip = {}) {
    using namespace ui::views;
    ui::UiColor colour = on ? pick(120, 190, 255, 10, 95, 192) : pick(120, 126, 136, 122, 128, 138);
    Modify m = text(label).font(10).fontWeight(ui::FontWeight::semibold).foreground(colour).padding(2, 6, 2, 6);
    if (on) m.background(ui::UiColor::rgba(74, 163, 255, 0.16), 3);
    m.onTap(std::move(tap)).accessibilityLabel(label);
    if (!tooltip.empty()) m.help(tooltip);
}

void statusButton(const char* iconKey, bool on, const rt::Str& tooltip, rt::Fn<void()> tap) {
    using namespace ui::views;
    ui::UiColor colour = on ? pick(120, 190, 255, 10, 95, 192) : pick(120, 126, 136, 122, 128, 138);
    Modify m = icon(commandIconIndex(rt::Str(iconKey))).size(15, 15).foreground(colour).padding(2, 4, 2, 4);
    if (on) m.background(ui::UiColor::rgba(74, 163, 255, 0.16), 3);
    m.help(tooltip).accessibilityLabel(tooltip).onTap(std::move(tap));
}

void annotationControls(AppStateAccessor access, bool allVisible, int64_t autoScale, const rt::Str& scale) {
    using namespace ui::views;
    hstack(2, ui::StackAlignment::center, [&] {
        statusButton("ANNOVIS", allVisible, "Show annotative objects (ANNOALLVISIBLE)"_s,
                     rt::fn(rt::borrow(access), [](AppStateAccessor a) { toggleAnnotationSetting(a, false); }));
        statusButton("ANNOAUTO", autoScale > 0,
                     "Add scales to annotative objects when the annotation scale changes (ANNOAUTOSCALE)"_s,
                     rt::fn(rt::borrow(access), [](AppStateAccessor a) { toggleAnnotationSetting(a, true); }));
        hstack(3, ui::StackAlignment::center, [&] {
            icon(commandIconIndex("ANNOSCALE"_s)).size(14, 14).foreground(secondaryText());
            text(scale + " \u25be"_s).font(11).fontWeight(ui::FontWeight::semibold).foreground(secondaryText());
        })
            .padding(2, 5, 2, 5)
            .help("Annotation scale of the current view (CANNOSCALE)"_s)
            .accessibilityLabel("Annotation scale"_s)
            // Stand-in: the scale list and its menu belong to the annotation subsystem.
            .onTap(rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                reportNotAvailable(a, "The annotation scale menu"_s);
            }));
    });
}

} // namespace

void toggleDraftingAid(AppStateAccessor access, const rt::Str& name) {
    AppState& st = access();
    if (hasCurrentDocument(st)) {
        st.documents.update(st.currentDocument, [&](OpenDocument& d) { flip(d.state.settings, name); });
        return;
    }
    // GROUP selection is a property of a drawing; with none open there is nothing to flip.
    if (name == "GROUP"_s) return;
    flip(st.settings.drafting, name);
}

void toggleAnnotationSetting(AppStateAccessor access, bool autoScale) {
    AppState& st = access();
    if (!hasCurrentDocument(st)) return;
    st.documents.update(st.currentDocument, [&](OpenDocument& d) {
        core::DrawingHeader& h = d.state.drawing.header;
        if (autoScale)
            h.annoAutoScale = h.annoAutoScale == 0 ? 4 : -h.annoAutoScale;
        else
            h.annoAllVisible = !h.annoAllVisible;
    });
}

rt::Str insertionUnitsName(int64_t code) {
    switch (code) {
    case 0: return "Unitless"_s;
    case 1: return "Inches"_s;
    case 2: return "Feet"_s;
    case 4: return "Millimeters"_s;
    case 5: return "Centimeters"_s;
    case 6: return "Meters"_s;
    default: return "Units "_s + rt::Str::of(code);
    }
}

rt::Str countsText(int64_t objects, int64_t layers, int64_t insUnits) {
    return rt::interp(objects, " objects \u00b7 ", layers, " layers \u00b7 ") + insertionUnitsName(insUnits);
}

void statusBarItems(AppStateAccessor access) {
    using namespace ui::views;
    const AppState& st = access();
    bool doc = hasCurrentDocument(st);
    cmd::DraftingSettings d = draftingSettingsInForce(st);
    rt::Str mode = doc ? st.documents[st.currentDocument].spaceMode : "model"_s;

    // Coordinates: the drawing view fills the tracked point; empty with no document.
    rt::Str coords;
    if (doc) {
        const cmd::EditorState& es = st.documents[st.currentDocument].state;
        cmd::Point2 p = (es.inputClass == 1 || es.inputClass == 4) ? st.tracking.snappedPoint : st.tracking.cursorPoint;
        coords = cmd::formatLength(es.drawing, p.x) + ", "_s + cmd::formatLength(es.drawing, p.y) + ", "_s +
                 cmd::formatLength(es.drawing, 0.0);
    }
    hstack(6, ui::StackAlignment::center, [&] {
        text(coords).font(11).fontFamily("monospace"_s).frame(Frame().width(250).alignment(ui::Alignment::leading));
        rt::Str tip = mode == "model"_s   ? "Model space (click: the last layout)"_s
                      : mode == "paper"_s ? "Paper space (click: into a viewport, MSPACE)"_s
                                          : "Model space in a viewport (click: paper space, PSPACE)"_s;
        component(0x5354'4d4f, [&] {
            statusToggle(mode == "paper"_s ? "PAPER"_s : "MODEL"_s, true,
                         rt::fn(rt::borrow(access),
                                [](AppStateAccessor a) { reportNotAvailable(a, "Switching to a layout"_s); }),
                         tip);
        });
        component(0x5354'4149, [&] {
            hstack(2, ui::StackAlignment::center, [&] {
                struct Aid {
                    const char* label;
                    bool on;
                };
                const Aid aids[] = {{"GRID", d.grid},         {"SNAP", d.snap},     {"ORTHO", d.ortho},
                                    {"POLAR", d.polar},       {"OSNAP", d.osnap},   {"OTRACK", d.otrack},
                                    {"LWT", d.lineweights},   {"DYN", d.dynamicInput},
                                    {"GROUP", doc && (d.pickStyle & 1) != 0}};
                for (const Aid& aid : aids) {
                    rt::Str label(aid.label);
                    statusToggle(label, aid.on,
                                 rt::fn(rt::borrow(access), label,
                                        [](AppStateAccessor a, const rt::Str& l) { toggleDraftingAid(a, l); }),
                                 label == "GROUP"_s ? "Group selection (PICKSTYLE) \u00b7 Ctrl+Shift+A"_s : rt::Str());
                }
            });
        });
        spacer();
        if (doc) {
            const core::DrawingHeader& h = st.documents[st.currentDocument].state.drawing.header;
            component(0x5354'414e, [&] { annotationControls(access, h.annoAllVisible, h.annoAutoScale, h.annoScale); });
        }
        if (st.busy) text(st.busyText).font(11).foreground(ui::UiColor::theme(4));
        if (doc) {
            const core::Drawing& dr = st.documents[st.currentDocument].state.drawing;
            text(countsText(dr.entities.size(), dr.layers.size(), dr.header.insUnits))
                .font(11)
                .foreground(secondaryText());
        }
        component(0x5354'4453, [&] {
            icon(commandIconIndex("DSETTINGS"_s))
                .size(15, 15)
                .foreground(secondaryText())
                .help("Drafting Settings"_s)
                .accessibilityLabel("Drafting Settings"_s)
                .onTap(rt::fn(rt::borrow(access),
                              [](AppStateAccessor a) { reportNotAvailable(a, "The Drafting Settings dialog"_s); }));
        });
    });
}

} // namespace zed::shell
