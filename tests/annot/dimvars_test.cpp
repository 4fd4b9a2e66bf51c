#include "annot/dimvars.hpp"
#include "core/drawing.hpp"
#include "core/tables.hpp"

#include <cmath>

#include <gtest/gtest.h>

using namespace zed;
using namespace zed::core;
using namespace rt::literals;

TEST(Lookup, DimVarText) {
    Drawing d = newDrawing(true);
    d.dimStyles.update(1, [](DimStyle& s) { s.textVars.set("DIMBLK"_s, "_DOT"_s); });
    rt::Map<rt::Str, rt::Str> none, empty, own;
    empty.set("DIMBLK"_s, ""_s);
    own.set("DIMBLK"_s, "_OPEN"_s);
    EXPECT_EQ(annot::dimVarText(d, "iso-25"_s, none, "DIMBLK"_s), "_DOT"_s);
    EXPECT_EQ(annot::dimVarText(d, "ISO-25"_s, own, "DIMBLK"_s), "_OPEN"_s);
    EXPECT_EQ(annot::dimVarText(d, "ISO-25"_s, empty, "DIMBLK"_s), ""_s); // an empty override wins
    EXPECT_EQ(annot::dimVarText(d, "missing"_s, none, "DIMBLK"_s), ""_s);
    EXPECT_EQ(annot::dimVarText(d, "ISO-25"_s, none, "DIMPOST"_s), ""_s);
}

TEST(Lookup, NumericVariablesComeFromOverrideStyleThenDefaults) {
    Drawing d = newDrawing(true);
    const DimVars defaults = annot::defaultDimVars(true);
    ASSERT_EQ(defaults.size(), 65);
    EXPECT_EQ(annot::defaultDimVars(false).getOr("DIMASZ"_s, 0), 0.18);
    DimStyle mine;
    mine.name = "Mine"_s;
    mine.vars.set("DIMASZ"_s, 4.0);
    d.dimStyles.push(mine);
    DimVars over;
    EXPECT_EQ(annot::dimVar(d, "mine"_s, over, "DIMASZ"_s), 4.0);
    over.set("DIMASZ"_s, 7.0);
    EXPECT_EQ(annot::dimVar(d, "Mine"_s, over, "DIMASZ"_s), 7.0);
    EXPECT_EQ(annot::dimVar(d, "purged"_s, {}, "DIMTAD"_s), 1.0); // metric default
    d.header.measurement = 0;
    EXPECT_EQ(annot::dimVar(d, "purged"_s, {}, "DIMTAD"_s), 0.0); // imperial default
    EXPECT_EQ(annot::dimVar(d, "Mine"_s, {}, "DIMLTEX1"_s), 0.0);
    EXPECT_EQ(annot::dimVar(d, "Mine"_s, {}, "DIMBLK"_s), 0.0); // a text variable has no number

    // The context of a dimension reads the same way, through the style that governs it.
    DimensionData dim;
    dim.dimStyle = "Mine"_s;
    const annot::DimVarSource vars = annot::dimVarSource(d, dim);
    EXPECT_EQ(vars.styleName, "Mine"_s);
    EXPECT_EQ(annot::dimVar(vars, "DIMASZ"_s), 4.0);
}

TEST(Lookup, GoverningStyleSeparatorAndConversions) {
    Drawing d = newDrawing(true);
    DimStyle standard;
    standard.name = "Standard"_s;
    if (!findDimStyleIndex(d, "Standard"_s)) d.dimStyles.push(standard);
    d.header.dimStyle = "ISO-25"_s;
    ASSERT_TRUE(findDimStyleIndex(d, "ISO-25"_s));
    EXPECT_EQ(annot::effectiveDimStyle(d, "Standard"_s), "ISO-25"_s); // gives way to the current style
    EXPECT_EQ(annot::effectiveDimStyle(d, "nothing"_s), "ISO-25"_s);
    EXPECT_EQ(annot::effectiveDimStyle(d, "iso-25"_s), "iso-25"_s);
    d.header.dimStyle = "gone"_s;
    EXPECT_EQ(annot::effectiveDimStyle(d, "Standard"_s), "Standard"_s);
    EXPECT_EQ(annot::effectiveDimStyle(d, "nothing"_s), "nothing"_s);

    DimensionData dim;
    struct Sep {
        double code;
        const char* text;
    };
    for (Sep s : {Sep{0, "."}, Sep{-3, "."}, Sep{44, ","}, Sep{55296, ""}, Sep{0x110000, ""}}) {
        dim.overrides.set("DIMDSEP"_s, s.code);
        EXPECT_EQ(annot::decimalSeparator(annot::dimVarSource(d, dim)), rt::Str(s.text)) << s.code;
    }
    EXPECT_EQ(annot::roundVar(2.5), 3);
    EXPECT_EQ(annot::roundVar(-2.5), -3);
    EXPECT_EQ(annot::roundVar(std::nan("")), 0);
    EXPECT_EQ(annot::roundVar(1e300), INT64_MAX);
    EXPECT_EQ(annot::colorFromVar(0), Color::byBlock());
    EXPECT_EQ(annot::colorFromVar(std::nan("")), Color::byBlock());
    EXPECT_EQ(annot::colorFromVar(256), Color::byLayer());
    EXPECT_EQ(annot::colorFromVar(-1), Color::byLayer());
    EXPECT_EQ(annot::colorFromVar(300), Color::index(255));
    EXPECT_EQ(annot::colorFromVar(7.5), Color::index(8));
}
