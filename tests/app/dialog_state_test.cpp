#include "app/dialog_state.hpp"
#include "core/drawing.hpp"

#include <gtest/gtest.h>

#include <numbers>

using namespace zed;
using namespace rt::literals;

TEST(DialogState, EveryOpeningStartsFromTheSameDefaults) {
    app::AppDialogState first = app::dialogStateDefaults();
    first.dialogName = "IMAGEATTACH"_s;
    first.text7 = "typed"_s;
    first.drafting.gridX = 5;
    app::AppDialogState second = app::dialogStateDefaults();
    second.dialogName = "PUBLISH"_s;
    EXPECT_EQ(second.text7, "212830"_s);
    EXPECT_EQ(second.drafting.gridX, 10.0);
    app::AppDialogState fresh = app::dialogStateDefaults();
    EXPECT_TRUE(fresh.dialogName.empty());
    EXPECT_EQ(fresh.saveAsChoice, "dwg AC1032"_s);
    EXPECT_EQ(fresh.pageSetup, core::defaultPageSetup());
    EXPECT_TRUE(fresh.tableStyle.name.empty());
    EXPECT_EQ(fresh.tableStyle.data.alignment, 5);
    EXPECT_EQ(fresh.drafting.fontAlt, "simplex.shx"_s);
    EXPECT_EQ(fresh.int8, -1);
}

TEST(DialogState, PolarTrackingStepsByAQuarterOfPi) {
    // Exactly: eight steps make a whole turn to the last bit.
    EXPECT_EQ(app::DraftingSettings{}.polarIncrement, std::numbers::pi / 4);
    EXPECT_EQ(8 * app::DraftingSettings{}.polarIncrement, 2 * std::numbers::pi);
}
