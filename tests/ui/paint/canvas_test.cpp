// Canvas recording: the commands that drawing closures record, transforms, saved states, pages, the
// picture cache, the colour rule, shapes, polylines, gradients and clips.
#include "ui/paint/canvas.hpp"
#include "ui/host/services.hpp"
#include "support/closures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace rt::literals;
using ui::CanvasColor;
using ui::CanvasCommand;
using ui::CanvasCommandKind;
using ui::PathElement;
using ui::PathKind;

namespace {

ui::CanvasRecording record(std::function<void(double, double)> draw, double w = 800, double h = 600,
                           bool pages = false) {
    return ui::ui_canvas_record(support::drawing(draw), w, h, pages);
}

std::vector<CanvasCommandKind> kinds(const rt::List<CanvasCommand>& list) {
    std::vector<CanvasCommandKind> out;
    for (const CanvasCommand& c : list)
        out.push_back(c.kind());
    return out;
}

const ui::CanvasPath& pathOf(const CanvasCommand& c) {
    switch (c.kind()) {
    case CanvasCommandKind::Fill:
        return std::get<CanvasCommand::Fill>(c.payload).path;
    case CanvasCommandKind::Stroke:
        return std::get<CanvasCommand::Stroke>(c.payload).path;
    case CanvasCommandKind::FillGradient:
        return std::get<CanvasCommand::FillGradient>(c.payload).path;
    default:
        return std::get<CanvasCommand::PushLayer>(c.payload).mask;
    }
}

// The largest distance of a path's on-curve and control points from a centre, minus the radius.
double maxRadialError(const ui::CanvasPath& path, double cx, double cy, double r) {
    double worst = 0;
    ui::CanvasPoint cur{};
    for (const PathElement& e : path) {
        if (e.kind == PathKind::Cubic) {
            for (int i = 1; i < 32; ++i) {
                double t = i / 32.0, u = 1 - t;
                double x = u * u * u * cur.x + 3 * u * u * t * e.x0 + 3 * u * t * t * e.x1 + t * t * t * e.x2;
                double y = u * u * u * cur.y + 3 * u * u * t * e.y0 + 3 * u * t * t * e.y1 + t * t * t * e.y2;
                worst = std::max(worst, std::fabs(std::hypot(x - cx, y - cy) - r));
            }
            cur = {e.x2, e.y2};
        } else if (e.kind != PathKind::Close) {
            cur = {e.x0, e.y0};
        }
    }
    return worst;
}

} // namespace

TEST(CanvasRecord, EmptyClosureGivesOnePageOfTheGivenSize) {
    auto rec = record([](double, double) {}, 320, 240);
    EXPECT_TRUE(rec.commands.empty());
    EXPECT_EQ(rec.width, 320);
    EXPECT_EQ(rec.height, 240);
    EXPECT_TRUE(rec.pages.empty());
}

TEST(CanvasRecord, OperationsOutsideARecordingDoNothing) {
    ui::ui_canvas_move_to(1, 1);
    ui::ui_canvas_fill_rect(0, 0, 10, 10, CanvasColor::theme(0), 0);
    EXPECT_EQ(ui::ui_canvas_current(), nullptr);
    EXPECT_EQ(ui::ui_canvas_width(42), 42);
    EXPECT_EQ(ui::ui_canvas_height(7), 7);
}

TEST(CanvasRecord, TransformsComposeInFrontOfTheCurrentOne) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        double x, y;
    };
    std::vector<Case> cases = {
        {"translate then scale", [] { ui::ui_canvas_translate(10, 0), ui::ui_canvas_scale(2); }, 12, 2},
        {"scale then translate", [] { ui::ui_canvas_scale(2), ui::ui_canvas_translate(10, 0); }, 22, 2},
        {"rotate a quarter", [] { ui::ui_canvas_rotate(std::numbers::pi / 2); }, -1, 1},
        {"scale_xy mirrors", [] { ui::ui_canvas_scale_xy(1, -1); }, 1, -1},
        {"scale by zero is ignored", [] { ui::ui_canvas_scale(0); }, 1, 1},
        {"scale by NaN is ignored", [] { ui::ui_canvas_scale(NAN); }, 1, 1},
    };
    for (const Case& c : cases) {
        ui::CanvasPath path;
        record([&](double, double) {
            c.setup();
            ui::ui_canvas_move_to(1, 1);
            path = ui::ui_canvas_current()->path;
        });
        ASSERT_EQ(path.size(), 1) << c.name;
        EXPECT_NEAR(path[0].x0, c.x, 1e-12) << c.name;
        EXPECT_NEAR(path[0].y0, c.y, 1e-12) << c.name;
    }
}

TEST(CanvasRecord, LineToStartsASubpathWhenNoneIsOpenAndCloseIsNotRepeated) {
    ui::CanvasPath path;
    record([&](double, double) {
        ui::ui_canvas_close_path(); // empty path: nothing
        ui::ui_canvas_line_to(1, 1);
        ui::ui_canvas_line_to(2, 2);
        ui::ui_canvas_close_path();
        ui::ui_canvas_close_path();
        ui::ui_canvas_line_to(3, 3);
        path = ui::ui_canvas_current()->path;
    });
    std::vector<PathKind> got;
    for (const PathElement& e : path)
        got.push_back(e.kind);
    EXPECT_EQ(got, (std::vector<PathKind>{PathKind::Move, PathKind::Line, PathKind::Close, PathKind::Move}));
}

TEST(CanvasRecord, ClipsLeftOpenAreClosedAtTheEndOrByRestore) {
    auto open = record([](double, double) {
        ui::ui_canvas_clip_rect(0, 0, 10, 10);
        ui::ui_canvas_clip_rect(0, 0, 5, 5);
        ui::ui_canvas_fill_rect(0, 0, 1, 1, CanvasColor::theme(0), 0);
    });
    EXPECT_EQ(kinds(open.commands), (std::vector{CanvasCommandKind::PushLayer, CanvasCommandKind::PushLayer,
                                                 CanvasCommandKind::Fill, CanvasCommandKind::PopLayer,
                                                 CanvasCommandKind::PopLayer}));
    auto restored = record([](double, double) {
        ui::ui_canvas_save();
        ui::ui_canvas_clip_rect(0, 0, 10, 10);
        ui::ui_canvas_clip_rect(0, 0, 5, 5);
        ui::ui_canvas_restore();
        ui::ui_canvas_fill_rect(0, 0, 1, 1, CanvasColor::theme(0), 0);
        ui::ui_canvas_restore(); // unmatched: ignored
    });
    EXPECT_EQ(
        kinds(restored.commands),
        (std::vector{CanvasCommandKind::PushLayer, CanvasCommandKind::PushLayer, CanvasCommandKind::PopLayer,
                     CanvasCommandKind::PopLayer, CanvasCommandKind::Fill}));
}

TEST(CanvasRecord, RestoreBringsBackTransformAndLineScale) {
    double width = 0;
    record([&](double, double) {
        ui::ui_canvas_save();
        ui::ui_canvas_scale(3);
        ui::ui_canvas_restore();
        ui::ui_canvas_line(0, 0, 1, 0, CanvasColor::theme(0), 2);
        const auto& s = std::get<CanvasCommand::Stroke>(ui::ui_canvas_current()->commands[0].payload);
        width = s.style.width;
    });
    EXPECT_EQ(width, 2);
}

TEST(CanvasRecord, PagesSplitTheRecordingAndClampTheirSize) {
    auto rec = record(
        [](double, double) {
            ui::ui_canvas_fill_rect(0, 0, 1, 1, CanvasColor::theme(0), 0);
            ui::ui_canvas_clip_rect(0, 0, 1, 1);
            ui::ui_canvas_scale(4);
            ui::ui_canvas_new_page(0, 20000);
            EXPECT_EQ(ui::ui_canvas_width(0), 100);
            EXPECT_EQ(ui::ui_canvas_height(0), 14400);
            ui::ui_canvas_line(0, 0, 1, 0, CanvasColor::theme(0), 1);
        },
        100, 50, true);
    ASSERT_EQ(rec.pages.size(), 1);
    EXPECT_EQ(
        kinds(rec.pages[0].commands),
        (std::vector{CanvasCommandKind::Fill, CanvasCommandKind::PushLayer, CanvasCommandKind::PopLayer}));
    EXPECT_EQ(rec.pages[0].width, 100);
    EXPECT_EQ(rec.pages[0].height, 50);
    ASSERT_EQ(rec.commands.size(), 1);
    // The line scale went back to 1 with the new page; the counters go on.
    EXPECT_EQ(std::get<CanvasCommand::Stroke>(rec.commands[0].payload).style.width, 1);
    EXPECT_EQ(rec.fills, 1u);
    EXPECT_EQ(rec.strokes, 1u);
    EXPECT_EQ(rec.height, 14400);

    auto off = record([](double, double) { ui::ui_canvas_new_page(10, 10); }, 100, 50, false);
    EXPECT_TRUE(off.pages.empty());
    EXPECT_EQ(off.width, 100);
}

TEST(CanvasRecord, NestedRecordingLeavesTheOuterOneUntouched) {
    ui::CanvasRecording inner;
    auto outer = record([&](double, double) {
        ui::ui_canvas_fill_rect(0, 0, 1, 1, CanvasColor::theme(0), 0);
        inner =
            record([](double, double) { ui::ui_canvas_line(0, 0, 5, 5, CanvasColor::theme(3), 1); }, 10, 10);
        ui::ui_canvas_fill_rect(0, 0, 2, 2, CanvasColor::theme(0), 0);
    });
    EXPECT_EQ(kinds(outer.commands), (std::vector{CanvasCommandKind::Fill, CanvasCommandKind::Fill}));
    EXPECT_EQ(kinds(inner.commands), (std::vector{CanvasCommandKind::Stroke}));
    EXPECT_EQ(inner.width, 10);
}

TEST(CanvasViewPicture, CachedPictureIsReusedUntilKeySizeOrAppearanceChange) {
    ui::ui_canvas_caches_clear();
    int runs = 0;
    auto closure = [&runs] {
        return ui::DrawingClosure(rt::fn(rt::borrow(support::lensOf(runs)), [](rt::Lens<int> runs, double, double) {
            ++runs();
            ui::ui_canvas_fill_rect(0, 0, 1, 1, CanvasColor::theme(0), 0);
        }));
    };
    auto a = ui::ui_canvas_view_picture(7, closure(), true, 1, 100, 50);
    auto b = ui::ui_canvas_view_picture(7, closure(), true, 1, 100, 50); // a new closure, same key
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(a.commands.raw(), b.commands.raw());
    EXPECT_EQ(b.fills, 1u);
    ui::ui_canvas_view_picture(7, closure(), true, 2, 100, 50);
    EXPECT_EQ(runs, 2);
    ui::ui_canvas_view_picture(7, closure(), true, 2, 100, 51);
    EXPECT_EQ(runs, 3);
    ui::svc::ui_set_dark(true);
    ui::ui_canvas_view_picture(7, closure(), true, 2, 100, 51);
    ui::svc::ui_set_dark(false);
    EXPECT_EQ(runs, 4);
    ui::ui_canvas_view_picture(7, closure(), true, 2, NAN, 51);
    ui::ui_canvas_view_picture(7, closure(), true, 2, NAN, 51); // NaN never equals
    EXPECT_EQ(runs, 6);
    ui::ui_canvas_view_picture(7, closure(), false, 2, 100, 51);
    ui::ui_canvas_view_picture(7, closure(), false, 2, 100, 51);
    EXPECT_EQ(runs, 8);
    EXPECT_FALSE(ui::ui_picture_cache().contains(7));

    ui::ui_canvas_view_picture(8, closure(), true, 0, 1, 1);
    ui::ui_canvas_view_picture(9, closure(), true, 0, 1, 1);
    rt::Set<uint64_t> drawn;
    drawn.insert(9);
    ui::ui_picture_cache_keep_only(drawn);
    EXPECT_FALSE(ui::ui_picture_cache().contains(8));
    EXPECT_TRUE(ui::ui_picture_cache().contains(9));
}

TEST(CanvasColor, ResolvesTagsAsTheColourRuleSays) {
    struct Case {
        CanvasColor in;
        ui::Rgba8 light;
    };
    std::vector<Case> cases = {
        {CanvasColor::theme(25), {0xFF, 0xFF, 0xFF, 0xFF}}, // clamped to 17
        {CanvasColor::theme(-3), {0x1D, 0x1D, 0x1F, 0xFF}}, // clamped to 0
        {CanvasColor::theme(12), {0, 0, 0, 0}},             // clear
        {CanvasColor::rgba(10, 20, 30, 0.5), {10, 20, 30, 128}},
        {CanvasColor::rgba(10, 20, 30, 2), {10, 20, 30, 255}},
        {CanvasColor::rgba(-5, 300, 7, 1), {0, 255, 7, 255}},
        {CanvasColor::rgba(1, 2, 3, NAN), {1, 2, 3, 0}},
        {CanvasColor::rgb(1, 2, 3), {1, 2, 3, 255}},
        {CanvasColor{18, false}, {0, 0, 0, 0}}, // missing record
        {CanvasColor{19, false}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::ui_color_resolve(c.in), c.light) << c.in.tag;
    ui::svc::ui_set_dark(true);
    EXPECT_EQ(ui::ui_color_resolve(CanvasColor::theme(17)), (ui::Rgba8{0x1C, 0x1C, 0x1E, 0xFF}));
    EXPECT_EQ(ui::ui_color_table(34, true), (ui::Rgba8{0xFF, 0xFF, 0xFF, 0x5A}));
    ui::svc::ui_set_dark(false);
    EXPECT_EQ(ui::ui_theme_color_name(17), "background");
    EXPECT_EQ(ui::Rgba8({1, 2, 3, 4}).packed(), 0x04030201u);
}

TEST(CanvasShapes, RectanglesNormaliseAndLimitTheirRadius) {
    auto rec = record([](double, double) {
        ui::ui_canvas_fill_rect(0, 0, 10, 4, CanvasColor::theme(0), 5);
        ui::ui_canvas_add_rect(10, 0, -10, 5, 0);
    });
    // The fill's radius is 2: its outline stays within the rectangle and reaches its edges.
    const auto& fill = pathOf(rec.commands[0]);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const PathElement& e : fill)
        for (int i = 0; i < e.pointCount(); ++i) {
            double x = i == 0 ? e.x0 : i == 1 ? e.x1 : e.x2, y = i == 0 ? e.y0 : i == 1 ? e.y1 : e.y2;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
            maxY = std::max(maxY, y);
        }
    EXPECT_NEAR(minX, 0, 1e-9);
    EXPECT_NEAR(maxX, 10, 1e-9);
    EXPECT_NEAR(minY, 0, 1e-9);
    EXPECT_NEAR(maxY, 4, 1e-9);
    EXPECT_EQ(fill[0].kind, PathKind::Move);
    EXPECT_NEAR(fill[0].x0, 2, 1e-9); // starts after the top-left corner of radius 2
}

TEST(CanvasShapes, PlainRectWithNegativeWidthRunsBackwards) {
    ui::CanvasPath path;
    record([&](double, double) {
        ui::ui_canvas_add_rect(10, 0, -10, 5, 0);
        path = ui::ui_canvas_current()->path;
    });
    ASSERT_EQ(path.size(), 5);
    EXPECT_EQ(path[0], PathElement::move(10, 0));
    EXPECT_EQ(path[1], PathElement::line(0, 0));
    EXPECT_EQ(path[2], PathElement::line(0, 5));
    EXPECT_EQ(path[4].kind, PathKind::Close);
}

TEST(CanvasShapes, CirclesAndArcsStayWithinTheTolerance) {
    for (double r : {1.0, 50.0, 1000.0, 1e6}) {
        ui::CanvasPath path;
        record([&](double, double) {
            ui::ui_canvas_add_circle(5, 7, r);
            path = ui::ui_canvas_current()->path;
        });
        EXPECT_EQ(path[0], PathElement::move(5 + r, 7)) << r;
        EXPECT_EQ(path.back().kind, PathKind::Close);
        EXPECT_LT(maxRadialError(path, 5, 7, r), 0.1) << r;
    }
}

TEST(CanvasShapes, ArcJoinsTheOpenSubpathWithALine) {
    ui::CanvasPath path;
    record([&](double, double) {
        ui::ui_canvas_move_to(0, 0);
        ui::ui_canvas_add_arc(10, 0, 5, std::numbers::pi, 2 * std::numbers::pi);
        path = ui::ui_canvas_current()->path;
    });
    ASSERT_GE(path.size(), 3);
    EXPECT_EQ(path[1].kind, PathKind::Line);
    EXPECT_NEAR(path[1].x0, 5, 1e-9);
    EXPECT_NEAR(path.back().x2, 15, 1e-9);
    // A huge sweep does not make a huge path.
    record([&](double, double) {
        ui::ui_canvas_add_arc(0, 0, 5, 0, 1e12);
        path = ui::ui_canvas_current()->path;
    });
    EXPECT_LT(path.size(), 100);
}

TEST(CanvasShapes, HugeRadiiGiveABoundedPath) {
    // Radii far beyond any drawing once asked for an unbounded number of segments (1e45) or
    // overflowed the segment count's conversion (1e300, infinity).
    for (double r : {1e45, 1e300, std::numeric_limits<double>::infinity()}) {
        ui::CanvasPath circle, arc;
        record([&](double, double) {
            ui::ui_canvas_add_circle(0, 0, r);
            circle = ui::ui_canvas_current()->path;
        });
        record([&](double, double) {
            ui::ui_canvas_add_arc(0, 0, r, 0, 1e12);
            arc = ui::ui_canvas_current()->path;
        });
        if (std::isfinite(r)) {
            EXPECT_GE(circle.size(), 3) << r;
        }
        EXPECT_LE(circle.size(), 5000) << r;
        EXPECT_LE(arc.size(), 5000) << r;
    }
}

TEST(CanvasShapes, PolylinesDropClosePointsCullAndClip) {
    auto pathFor = [](std::vector<double> coords, bool closed) {
        ui::CanvasPath path;
        record([&](double, double) {
            rt::List<double> list;
            for (double v : coords)
                list.push(v);
            ui::ui_canvas_add_polyline(list, closed);
            path = ui::ui_canvas_current()->path;
        });
        return path;
    };
    auto three = pathFor({0, 0, 0.1, 0.1, 10, 10}, false);
    ASSERT_EQ(three.size(), 2);
    EXPECT_EQ(three[1], PathElement::line(10, 10));
    auto two = pathFor({0, 0, 0.1, 0.1}, false);
    EXPECT_EQ(two.size(), 2); // the last point is always kept
    EXPECT_EQ(pathFor({5}, false).size(), 0);
    EXPECT_EQ(pathFor({-1000, 0, -900, 10, -800, 600}, true).size(), 0); // wholly left of the page
    auto nanSkipped = pathFor({0, 0, NAN, 1, 5, 5, 7}, false);
    EXPECT_EQ(nanSkipped.size(), 2);

    auto crossing = pathFor({-1e9, 300, 1e9, 300}, false);
    ASSERT_EQ(crossing.size(), 2);
    EXPECT_NEAR(crossing[0].x0, -1024, 1e-6);
    EXPECT_NEAR(crossing[1].x0, 800 + 1024, 1e-6);

    auto polygon = pathFor({-1e9, -1e9, 1e9, -1e9, 1e9, 1e9, -1e9, 1e9}, true);
    ASSERT_GE(polygon.size(), 5);
    EXPECT_EQ(polygon.back().kind, PathKind::Close);
    for (const PathElement& e : polygon)
        if (e.kind != PathKind::Close) {
            EXPECT_GE(e.x0, -1024 - 1e-6);
            EXPECT_LE(e.x0, 1824 + 1e-6);
            EXPECT_LE(e.y0, 1624 + 1e-6);
        }

    // An open polyline that leaves the clip box and comes back gives two subpaths.
    auto outAndBack = pathFor({0, 0, 5e5, 0, 5e5, 100, 0, 100}, false);
    int moves = 0;
    for (const PathElement& e : outAndBack)
        moves += e.kind == PathKind::Move;
    EXPECT_EQ(moves, 2);
}

TEST(CanvasPaints, StrokesKeepOnlyUsableDashesAndPickCaps) {
    auto rec = record([](double, double) {
        ui::ui_canvas_scale(2);
        ui::ui_canvas_move_to(0, 0);
        ui::ui_canvas_line_to(10, 0);
        ui::ui_canvas_stroke_path(CanvasColor::theme(0), 1.5, rt::List<double>{4, 0, -1, NAN});
        ui::ui_canvas_stroke_path(CanvasColor::theme(0), 1.5, rt::List<double>{});
        ui::ui_canvas_stroke_path(CanvasColor::theme(0), 0, rt::List<double>{}); // nothing
        ui::ui_canvas_stroke_rect(0, 0, 5, 5, CanvasColor::theme(0), 0, 0);      // nothing
        ui::ui_canvas_stroke_rect(0, 0, 5, 5, CanvasColor::theme(0), 1, 0);
    });
    ASSERT_EQ(rec.commands.size(), 3);
    const auto& dashed = std::get<CanvasCommand::Stroke>(rec.commands[0].payload).style;
    EXPECT_EQ(dashed.width, 3);
    EXPECT_EQ(dashed.dashes, (rt::List<double>{8}));
    EXPECT_EQ(dashed.startCap, ui::kCapButt);
    EXPECT_EQ(dashed.join, ui::kJoinRound);
    const auto& solid = std::get<CanvasCommand::Stroke>(rec.commands[1].payload).style;
    EXPECT_TRUE(solid.dashes.empty());
    EXPECT_EQ(solid.endCap, ui::kCapRound);
    const auto& rect = std::get<CanvasCommand::Stroke>(rec.commands[2].payload).style;
    EXPECT_EQ(rect.join, ui::kJoinMiter);
    EXPECT_EQ(rect.miterLimit, 4);
    EXPECT_EQ(rec.strokes, 3u);
}

TEST(CanvasPaints, GradientStopsFollowThePositionRules) {
    auto stopsFor = [](std::vector<double> positions, int colours) {
        rt::List<ui::GradientStop> stops;
        record([&](double, double) {
            rt::List<CanvasColor> cs;
            for (int i = 0; i < colours; ++i)
                cs.push(CanvasColor::rgb(i * 100, 0, 0));
            rt::List<double> ps;
            for (double p : positions)
                ps.push(p);
            ui::ui_canvas_add_rect(0, 0, 10, 10, 0);
            ui::ui_canvas_fill_linear_gradient(0, 0, 10, 0, cs, ps, false);
            const auto& g =
                std::get<CanvasCommand::FillGradient>(ui::ui_canvas_current()->commands[0].payload);
            stops = g.brush.stops;
        });
        std::vector<float> out;
        for (const auto& s : stops)
            out.push_back(s.offset);
        return out;
    };
    EXPECT_EQ(stopsFor({0.5, 0.2, 2}, 3), (std::vector<float>{0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(stopsFor({0, 1}, 3), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(stopsFor({0.3, NAN}, 2), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(stopsFor({}, 1), (std::vector<float>{0.0f, 1.0f}));
}

TEST(CanvasPaints, GradientBrushFollowsTheTransform) {
    auto rec = record([](double, double) {
        ui::ui_canvas_translate(100, 0);
        ui::ui_canvas_add_circle(0, 0, 5);
        ui::ui_canvas_fill_radial_gradient(3, 4, -2, rt::List<CanvasColor>{CanvasColor::theme(3)}, {}, true);
        ui::ui_canvas_begin_path();
        ui::ui_canvas_fill_radial_gradient(3, 4, 2, rt::List<CanvasColor>{CanvasColor::theme(3)}, {}, true);
    });
    ASSERT_EQ(rec.commands.size(), 1); // the empty path after begin_path records nothing
    const auto& g = std::get<CanvasCommand::FillGradient>(rec.commands[0].payload);
    EXPECT_EQ(g.brush.radius, 0);
    EXPECT_EQ(g.brushTransform, ui::Affine2D::translation(103, 4));
    EXPECT_EQ(g.evenOdd, 1);
}

TEST(CanvasPaints, ClipPathWithAnEmptyPathStillPushesALayer) {
    auto rec = record([](double, double) { ui::ui_canvas_clip_path(true); });
    ASSERT_EQ(kinds(rec.commands), (std::vector{CanvasCommandKind::PushLayer, CanvasCommandKind::PopLayer}));
    const auto& layer = std::get<CanvasCommand::PushLayer>(rec.commands[0].payload);
    EXPECT_TRUE(layer.mask.empty());
    EXPECT_EQ(layer.evenOdd, 1);
    EXPECT_EQ(layer.opacity, 1.0f);
}
