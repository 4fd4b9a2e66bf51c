#include "cmd/expr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace zed;
using namespace rt::literals;

namespace {

struct Want {
    bool ok;
    cmd::CalcValue value;
    const char* message;
};

cmd::CalcValue num(double v) { return {false, v, 0, 0}; }
cmd::CalcValue vec(double x, double y, double z) { return {true, x, y, z}; }

} // namespace

TEST(ScalarGrammar, CursorHelpers) {
    cmd::ParseCursor c = cmd::makeParseCursor(" \t 1é"_s, 2);
    EXPECT_EQ(c.chars.size(), 5);
    cmd::skipSpaces(c);
    EXPECT_EQ(c.pos, 3);
    EXPECT_EQ(cmd::currentChar(c), "1"_s);
    EXPECT_EQ(cmd::peekChar(c, 1), "é"_s);
    EXPECT_EQ(cmd::peekChar(c, 2), ""_s);
    EXPECT_TRUE(cmd::isDigitChar("0"_s));
    EXPECT_TRUE(cmd::isDigitChar("9"_s));
    EXPECT_FALSE(cmd::isDigitChar("12"_s));
    EXPECT_FALSE(cmd::isDigitChar("a"_s));
    EXPECT_FALSE(cmd::isDigitChar(""_s));
}

TEST(ScalarGrammar, StopsAtTheFirstErrorAndStaysFailed) {
    cmd::ParseCursor c = cmd::makeParseCursor("4/0+5"_s, 2);
    EXPECT_EQ(cmd::parseSum(c), 0.0);
    EXPECT_FALSE(c.ok);
    c = cmd::makeParseCursor("2*3 x"_s, 2);
    EXPECT_EQ(cmd::parseSum(c), 6.0);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.pos, 4); // the blank before "x" is skipped, "x" is left for the caller
}

// clang-format off
TEST(Calculator, ValuesAndMessages) {
    const struct { const char* text; Want want; } cases[] = {
        {"1+2*3", {true, num(7), ""}}, {"(1+2)*3", {true, num(9), ""}}, {"2^3^2", {true, num(512), ""}},
        {"-2^2", {true, num(-4), ""}}, {"2^-1", {true, num(0.5), ""}}, {"[1,2]", {true, vec(1, 2, 0), ""}},
        {"[]", {true, vec(0, 0, 0), ""}}, {"[,5]", {true, vec(0, 5, 0), ""}}, {"[5]", {true, vec(5, 0, 0), ""}},
        {"[5<]", {true, vec(5, 0, 0), ""}}, {"[1,2]*[3,4]", {true, num(11), ""}},
        {"[1,0,0]&[0,1,0]", {true, vec(0, 0, 1), ""}}, {"[2,4]/2", {true, vec(1, 2, 0), ""}},
        {"2*[1,2,3]", {true, vec(2, 4, 6), ""}}, {"-[1,2]", {true, vec(-1, -2, 0), ""}},
        {"[1,2]-[1,1,1]", {true, vec(0, 1, -1), ""}}, {"2'6", {true, num(30), ""}}, {"pi", {true, num(M_PI), ""}},
        {"@", {true, vec(0, 0, 0), ""}}, {"[@1,1]", {true, vec(1, 1, 0), ""}},
        {"[1,2,3,4]", {false, {}, "Too many parts in a vector"}},
        {"[1,2]+3", {false, {}, "Can't add a number and a vector"}},
        {"3/[1,2]", {false, {}, "Can't divide by a vector"}}, {"1/0", {false, {}, "Division by zero"}},
        {"0/0", {false, {}, "Division by zero"}}, {"(-8)^(1/3)", {false, {}, "Math error"}},
        {"2*(3", {false, {}, "Missing )"}}, {"2*", {false, {}, "Unexpected end of expression"}},
        {"2 3", {false, {}, "Syntax error"}}, {"2)", {false, {}, "Unbalanced )"}},
        {"1+2)", {false, {}, "Unbalanced )"}}, {"[1,[2,3]]", {false, {}, "A vector's parts must be numbers"}},
        {"[1,2]+3)", {false, {}, "Can't add a number and a vector"}}, {"", {false, {}, "Empty expression"}},
        {"  \t ", {false, {}, "Empty expression"}}, {"1e308*10", {false, {}, "Math error"}},
        {"[1,2", {false, {}, "Missing ]"}},
        {"[1,2]^2", {false, {}, "^ needs numbers"}}, {"2&3", {false, {}, "& needs two vectors"}},
        {"foo", {false, {}, "Unknown variable \"foo\""}}, {"Sqrt(2)", {false, {}, "Unknown function \"sqrt\""}},
        {"#", {false, {}, "Syntax error"}},
    };
    for (const auto& c : cases) {
        cmd::CalcOutcome r = cmd::evaluateExpression(rt::Str(c.text), {});
        EXPECT_EQ(r.ok, c.want.ok) << c.text;
        EXPECT_EQ(r.message, rt::Str(c.want.message)) << c.text;
        EXPECT_EQ(r.pendingPick, ""_s) << c.text;
        if (c.want.ok) {
            EXPECT_EQ(r.value.vector, c.want.value.vector) << c.text;
            EXPECT_NEAR(r.value.x, c.want.value.x, 1e-12) << c.text;
            EXPECT_NEAR(r.value.y, c.want.value.y, 1e-12) << c.text;
            EXPECT_NEAR(r.value.z, c.want.value.z, 1e-12) << c.text;
        }
    }
}
// clang-format on

TEST(Calculator, PolarAndRelativeVectorsUseTheLastPoint) {
    cmd::CalcContext ctx{2, true, 10.0, 20.0};
    cmd::CalcOutcome r = cmd::evaluateExpression("[@1,1]"_s, {}, ctx);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, vec(11, 21, 0));
    r = cmd::evaluateExpression("@+[0,0,5]"_s, {}, ctx);
    EXPECT_EQ(r.value, vec(10, 20, 5));
    r = cmd::evaluateExpression("[2<90]"_s, {}, ctx);
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.value.x, 0.0, 1e-12);
    EXPECT_NEAR(r.value.y, 2.0, 1e-12);
    r = cmd::evaluateExpression("1-1/2"_s, {}, cmd::CalcContext{4});
    EXPECT_EQ(r.value, num(1.5)); // the drawing's architectural units allow the dash fraction
}

TEST(Calculator, DeepNestingGivesAMessageNotAStackOverflow) {
    for (const char* unit : {"(", "[", "-", "+", "2^"}) {
        std::string text;
        for (int i = 0; i < 100000; ++i)
            text += unit;
        text += "1";
        cmd::CalcOutcome r = cmd::evaluateExpression(rt::Str(text), {});
        EXPECT_FALSE(r.ok) << unit;
        EXPECT_EQ(r.message, "Expression nested too deeply"_s) << unit;
    }
    std::string ok(60, '(');
    ok += "1";
    ok += std::string(60, ')');
    EXPECT_TRUE(cmd::evaluateExpression(rt::Str(ok), {}).ok);
}
