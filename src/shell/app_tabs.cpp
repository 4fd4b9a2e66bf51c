#include "shell/app_tabs.hpp"

#include "shell/app_services.hpp"
#include "ui/host/desktop.hpp"
#include "ui/view/views.hpp"

namespace zed::shell {

namespace {

using namespace ui::views;
using ui::UiColor;

struct TabsSlot {
    BindingSlot binding;
    bool operator==(const TabsSlot&) const = default;
};

struct TabSlot {
    rt::Str label;
    bool selected = false;
    bool closable = false;
    rt::Fn<void()> onTap;
    rt::Fn<void()> onClose;
};

UiColor pick(bool dark, UiColor light, UiColor darkColour) {
    return dark ? darkColour : light;
}

constexpr uint64_t kTabsKey = 0x7a65'6454'6162'7301ULL;
constexpr uint64_t kTabKey = 0x7a65'6454'6162'0001ULL;

} // namespace

BindingSlot slotOf(AppStateBinding binding) {
    return BindingSlot{reinterpret_cast<uint64_t>(binding.routine()), reinterpret_cast<uint64_t>(binding.context())};
}

rt::Str documentTabLabel(const OpenDocument& document) {
    return document.state.undoCount > 0 ? document.displayName + "*"_s : document.displayName;
}

void selectDocument(AppStateBinding binding, int64_t index) {
    binding().currentDocument = index;
    updateWindowTitle(binding());
    syncDocumentContext(binding);
}

void documentTab(const rt::Str& label, bool selected, bool closable, rt::Fn<void()> onTap, rt::Fn<void()> onClose) {
    const bool dark = ui::ui_is_dark();
    component<TabSlot>(kTabKey, [&](TabSlot& slot) {
        slot = TabSlot{label, selected, closable, onTap, onClose};
        hstack(6, ui::StackAlignment::center, [&] {
            text(label)
                .font(12)
                .fontWeight(selected ? ui::FontWeight(2) : ui::FontWeight(0))
                .foreground(selected ? pick(dark, UiColor::rgb(10, 12, 15), UiColor::rgb(255, 255, 255))
                                     : pick(dark, UiColor::rgb(92, 99, 110), UiColor::rgb(150, 158, 170)));
            if (closable) {
                text("\u00d7"_s)
                    .font(13)
                    .foreground(pick(dark, UiColor::rgb(92, 99, 110), UiColor::rgb(150, 158, 170)))
                    .padding(0, 3, 0, 3)
                    .background(pick(dark, UiColor::rgba(0, 0, 0, 0.105), UiColor::rgba(255, 255, 255, 0.15)), 3)
                    .onTap(onClose)
                    .accessibilityLabel("Close "_s + label);
            }
        })
            .padding(5, 12, 5, 12)
            // A transparent fill and border on other tabs keep every tab the same size.
            .fill(selected ? pick(dark, UiColor::rgb(236, 238, 241), UiColor::rgb(43, 47, 54)) : UiColor::theme(12), 4)
            .border(selected ? pick(dark, UiColor::rgb(10, 110, 216), UiColor::rgb(74, 163, 255)) : UiColor::theme(12),
                    1, 4)
            .background(pick(dark, UiColor::rgba(0, 0, 0, 0.042), UiColor::rgba(255, 255, 255, 0.06)), 4)
            .onTap(onTap);
    });
}

void documentTabs(AppStateBinding binding) {
    const bool dark = ui::ui_is_dark();
    const UiColor hover = pick(dark, UiColor::rgba(0, 0, 0, 0.07), UiColor::rgba(255, 255, 255, 0.1));
    component<TabsSlot>(kTabsKey, [&](TabsSlot& slot) {
        slot.binding = slotOf(binding);
        hstack(1, ui::StackAlignment::center, [&] {
            const AppState& app = binding();
            documentTab("Start"_s, app.currentDocument < 0, false,
                        rt::fn(rt::borrow(binding), [](rt::Lens<AppState> b) { b().currentDocument = -1; }),
                        [] {});
            const int64_t count = binding().documents.size();
            for (int64_t i = 0; i < count; ++i) {
                const OpenDocument& d = binding().documents[i];
                id(static_cast<uint64_t>(d.id));
                documentTab(documentTabLabel(d), i == binding().currentDocument, true,
                            rt::fn(rt::borrow(binding), i,
                                   [](rt::Lens<AppState> b, int64_t index) { selectDocument(b, index); }),
                            // Found again by id when clicked: positions may have moved since.
                            rt::fn(rt::borrow(binding), d.id,
                                   [](rt::Lens<AppState> b, int64_t docId) { closeDocument(b, docId); }));
            }
            text("+"_s)
                .font(15)
                .padding(3, 10, 3, 10)
                .background(hover, 3)
                .help("New project"_s)
                .onTap(rt::fn(rt::borrow(binding), [](rt::Lens<AppState> b) {
                    // The standard in force when clicked, not when the strip was built.
                    createProject(b, b().settings.newStandard);
                }));
            spacer();
            if (hasCurrentDocument(binding()) && !binding().projectShown) {
                text("Project \u25b8"_s)
                    .font(11)
                    .foreground(pick(dark, UiColor::rgb(92, 99, 110), UiColor::rgb(150, 158, 170)))
                    .padding(3, 8, 3, 8)
                    .background(hover, 3)
                    .help("Show the Project panel"_s)
                    .onTap(rt::fn(rt::borrow(binding), [](rt::Lens<AppState> b) { b().projectShown = true; }));
            }
        })
            .padding(0, 6, 0, 6)
            .frame(Frame().height(30))
            .fill(pick(dark, UiColor::rgb(221, 225, 230), UiColor::rgb(33, 37, 43)), 0);
    });
}

} // namespace zed::shell
