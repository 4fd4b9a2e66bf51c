// Shared helpers of the view tree tests: a window stand-in that builds and lays out one frame, and
// short ways to reach nodes of the finished tree.
#pragma once

#include "ui/host/host.hpp"
#include "ui/view/views.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace uitest {

// Resets the per-thread UI state after every test, so that slots and tables never leak between tests.
class UiTest : public ::testing::Test {
protected:
    void TearDown() override {
        ui::ui_reset_ui();
        ui::svc::ui_set_dark(false);
    }
};

// The node at a path of child indexes from the root.
inline ui::ViewNode& at(ui::ViewNode& root, std::initializer_list<size_t> path) {
    ui::ViewNode* n = &root;
    for (size_t i : path) {
        EXPECT_LT(i, n->children.size());
        if (i >= n->children.size()) return *n;
        n = &n->children[i];
    }
    return *n;
}

inline ui::Rect frameOf(ui::ViewNode& root, std::initializer_list<size_t> path) {
    return at(root, path).layout.frame;
}

// A window of the given size, laid out after one frame of `body`.
template <class F> ui::HostWindow layoutOnce(double width, double height, F&& body) {
    ui::HostWindow w;
    w.clientWidth = width;
    w.clientHeight = height;
    ui::frameStep(w, body);
    return w;
}

inline std::string describe(const ui::Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

} // namespace uitest

namespace uitest {

// Measures a node on its own with the root style, as a parent would.
inline ui::Size measure(ui::ViewNode& node, double width, double height) {
    ui::LayoutContext ctx;
    return ui::ui_layout_measure(ctx, node, width, height, ui::ui_root_text_style());
}

// The first node of a kind in pre-order, or null.
inline ui::ViewNode* find(ui::ViewNode& root, ui::ViewKind kind) {
    if (root.kind == kind) return &root;
    for (ui::ViewNode& c : root.children)
        if (ui::ViewNode* f = find(c, kind)) return f;
    return nullptr;
}

} // namespace uitest

namespace ui {
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << uitest::describe(r);
}
inline void PrintTo(const Size& s, std::ostream* os) {
    *os << "(" << s.width << " x " << s.height << ")";
}
inline void PrintTo(const HitRect& r, std::ostream* os) {
    *os << uitest::describe(Rect{r.x, r.y, r.width, r.height}) << " #" << r.data;
}
} // namespace ui
