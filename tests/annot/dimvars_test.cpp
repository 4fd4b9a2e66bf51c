#include "annot/dimvars.hpp"
#include "core/drawing.hpp"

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
