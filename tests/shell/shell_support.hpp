// Helpers of the shell tests: an application state with documents, and short ways to build a frame
// of components and find, read and tap its views.
#pragma once

#include "cmd/engine.hpp"
#include "core/drawing.hpp"
#include "shell/app_services.hpp"
#include "ui/host/host.hpp"
#include "ui/host/services.hpp"
#include "ui/view/views.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace shelltest {

using namespace rt::literals;
using zed::shell::AppState;
using zed::shell::AppStateBinding;

// Resets the toolkit's per-thread state after each test.
class ShellTest : public ::testing::Test {
protected:
    void TearDown() override {
        ui::ui_reset_ui();
        ui::svc::ui_set_dark(false);
    }
    AppState app;
    AppStateBinding binding() { return AppStateBinding::of(app); }
    // Adds an open document with a fresh drawing; returns its index.
    int64_t addDocument(const char* name) {
        zed::shell::OpenDocument d = zed::shell::newOpenDocument(app, zed::core::newDrawing(true), rt::Str(name));
        app.documents.push(std::move(d));
        return app.documents.size() - 1;
    }
    zed::cmd::EditorState& doc(int64_t i) { return app.documents.mut(i).state; }
};

inline void collect(const ui::ViewNode& n, ui::ViewKind kind, std::vector<const ui::ViewNode*>& out) {
    if (n.kind == kind) out.push_back(&n);
    for (const ui::ViewNode& c : n.children)
        collect(c, kind, out);
}

// The texts of the Text views, in tree order.
inline std::vector<std::string> texts(const ui::ViewNode& root) {
    std::vector<const ui::ViewNode*> nodes;
    collect(root, ui::ViewKind::Text, nodes);
    std::vector<std::string> out;
    for (const ui::ViewNode* n : nodes)
        out.push_back(n->as<ui::TextPayload>()->text.str());
    return out;
}

// The first view (any kind) whose text or accessibility name is `label`.
inline const ui::ViewNode* findText(const ui::ViewNode& n, const std::string& label) {
    if (const auto* t = n.as<ui::TextPayload>(); t && t->text.str() == label) return &n;
    if (n.extras && n.extras->accessibilityLabel && n.extras->accessibilityLabel->str() == label) return &n;
    for (const ui::ViewNode& c : n.children)
        if (const ui::ViewNode* f = findText(c, label)) return f;
    return nullptr;
}

// The nearest view at or above the path to `target` that has a tap action.
inline const ui::ViewNode* tapOwner(const ui::ViewNode& n, const ui::ViewNode* target, const ui::ViewNode* best) {
    const ui::ViewNode* here = n.handler(ui::kOnTap) ? &n : best;
    if (&n == target) return here;
    for (const ui::ViewNode& c : n.children)
        if (const ui::ViewNode* f = tapOwner(c, target, here)) return f;
    return nullptr;
}

// Taps the view showing `label` (or its nearest tappable container); false when there is none.
inline bool tap(const ui::ViewNode& root, const std::string& label) {
    const ui::ViewNode* target = findText(root, label);
    if (!target) return false;
    const ui::ViewNode* owner = tapOwner(root, target, nullptr);
    if (!owner) return false;
    owner->handler(ui::kOnTap)->call<void>();
    return true;
}

// The packed colour of an RGB(A) value, as the toolkit resolves it.
inline uint32_t rgb(int64_t r, int64_t g, int64_t b) {
    return ui::UiColor::rgb(r, g, b).resolve(false);
}
inline uint32_t rgba(int64_t r, int64_t g, int64_t b, double a) {
    return ui::UiColor::rgba(r, g, b, a).resolve(false);
}

} // namespace shelltest

namespace rt {
inline void PrintTo(const Str& s, std::ostream* os) {
    *os << '"' << s.str() << '"';
}
} // namespace rt
