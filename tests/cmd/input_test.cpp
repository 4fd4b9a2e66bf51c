// Typed input at each kind of prompt, the point forms, direct distance, the point modifiers, the
// one-shot overrides and the limits check.

#include "cmd/engine.hpp"
#include "cmd/input.hpp"
#include "session.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zed::cmd {
namespace {

using testing::Session;

struct ValidateCase {
    const char* inputKind;
    const char* options;
    const char* typed;
    bool accepted;
    int32_t kind;
    double x, y;      // point payload, or value in x
    const char* text; // keyword or text payload, or the refusal message
};

// clang-format off
const ValidateCase kValidate[] = {
    {"point", "Close/Undo", "c", true, evKeyword, 0, 0, "C"},
    {"point", "Close/Undo", "close", true, evKeyword, 0, 0, "C"},
    {"point", "Close/Undo", "x", false, 0, 0, 0, "Point or option keyword required."},
    {"point", "", "3,4", true, evPoint, 3, 4, ""},
    {"point", "", "3 4", true, evPoint, 3, 4, ""},
    {"point", "", "3,4,7", true, evPoint, 3, 4, ""},
    {"point", "", "3,4,z", false, 0, 0, 0, "Point or option keyword required."},
    {"point", "", "  ", true, evEnter, 0, 0, ""},
    {"dist", "", "12", true, evNumber, 12, 0, ""},
    {"dist", "", "3,4", true, evPoint, 3, 4, ""},
    {"dist", "", "far", false, 0, 0, 0, "Requires numeric distance, second point, or option keyword."},
    {"real", "", "2*3+1", true, evNumber, 7, 0, ""},
    {"real", "", "1/0", false, 0, 0, 0, "Requires numeric value or option keyword."},
    {"int", "", "4", true, evNumber, 4, 0, ""},
    {"int", "", "4.0000000001", true, evNumber, 4, 0, ""},
    {"int", "", "4.5", false, 0, 0, 0, "Requires an integer value or option keyword."},
    {"angle", "", "90", true, evNumber, 1.5707963267948966, 0, ""},
    {"angle", "", "north", false, 0, 0, 0, "Requires a valid numeric angle, second point, or option keyword."},
    {"keys", "ON/OFF", "off", true, evKeyword, 0, 0, "OFF"},
    {"keys", "ON/OFF", "maybe", false, 0, 0, 0, "Invalid option keyword."},
    {"pointtext", "", " hello ", true, evText, 0, 0, "hello"},
    {"pointtext", "", "1,2", true, evPoint, 1, 2, ""},
    {"text", "", " hello ", true, evText, 0, 0, " hello "},
    {"text", "Yes/No", "no", true, evKeyword, 0, 0, "N"},
    {"objects", "", "nothing", false, 0, 0, 0, "Expects a point or Last"},
    {"object", "", "5,6", true, evPick, 5, 6, ""},
};
// clang-format on

TEST(TypedInput, ValidationByInputKind) {
    for (const ValidateCase& c : kValidate) {
        Session s;
        startCommand(s.state(), "TEST"_s);
        prompt(s.state(), "t"_s, rt::Str(c.inputKind), "Answer"_s, rt::Str(c.options), ""_s);
        Validated v = validateInput(s.state(), rt::Str(c.typed));
        SCOPED_TRACE(std::string(c.inputKind) + " <- '" + c.typed + "'");
        ASSERT_EQ(v.accepted, c.accepted);
        if (!c.accepted) {
            ASSERT_FALSE(s.st.log.empty());
            EXPECT_EQ(s.st.log.back().str(), c.text);
            continue;
        }
        EXPECT_EQ(v.kind, c.kind);
        if (c.kind == evPoint || c.kind == evPick) {
            EXPECT_NEAR(v.payload.x, c.x, 1e-12);
            EXPECT_NEAR(v.payload.y, c.y, 1e-12);
        } else if (c.kind == evNumber) {
            EXPECT_NEAR(v.payload.value, c.x, 1e-12);
        } else if (c.kind == evKeyword || c.kind == evText) {
            EXPECT_EQ(v.payload.text.str(), c.text);
        }
    }
}

TEST(TypedInput, ObjectPromptRefusalHasTwoLines) {
    Session s;
    startCommand(s.state(), "TEST"_s);
    prompt(s.state(), "t"_s, "objects"_s, "Select objects"_s, ""_s, ""_s);
    validateInput(s.state(), "zz"_s);
    EXPECT_EQ(s.log(), (std::vector<std::string>{"Select objects: zz", "*Invalid selection*",
                                                 "Expects a point or Last"}));
}

struct PointCase {
    const char* typed;
    double x, y;
};

TEST(PointInput, WorldUcs) {
    core::Drawing d = core::newDrawing(true);
    const PointCase cases[] = {{"3,4", 3, 4},     {"@3,4", 13, 14}, {"@5<0", 15, 10}, {"@", 10, 10},
                               {"3 4", 3, 4},     {"3,4,7", 3, 4},  {"*3,4", 3, 4},   {"#3,4", 3, 4},
                               {"@*1,0", 11, 10}, {" 2 , 5 ", 2, 5}};
    for (const PointCase& c : cases) {
        std::optional<Point2> p = parsePoint(rt::Str(c.typed), d, true, Point2{10, 10});
        ASSERT_TRUE(p) << c.typed;
        EXPECT_NEAR(p->x, c.x, 1e-9) << c.typed;
        EXPECT_NEAR(p->y, c.y, 1e-9) << c.typed;
    }
    for (const char* bad : {"", "x", "1,", "1,2,3,4", "<5", "5<", "@@1,2"})
        EXPECT_FALSE(parsePoint(rt::Str(bad), d, true, Point2{10, 10})) << bad;
}

TEST(PointInput, TurnedAndMovedUcs) {
    core::Drawing d = core::newDrawing(true);
    d.ucsOriginX = 100;
    d.ucsOriginY = 0;
    d.ucsAngle = M_PI / 2;
    const PointCase cases[] = {{"3,4", 96, 3}, {"*3,4", 3, 4}, {"@1,0", 10, 11}, {"@*1,0", 11, 10}};
    for (const PointCase& c : cases) {
        std::optional<Point2> p = parsePoint(rt::Str(c.typed), d, true, Point2{10, 10});
        ASSERT_TRUE(p) << c.typed;
        EXPECT_NEAR(p->x, c.x, 1e-9) << c.typed;
        EXPECT_NEAR(p->y, c.y, 1e-9) << c.typed;
    }
    // With no last point, a relative point is taken from (0, 0), turned, without the origin.
    std::optional<Point2> p = parsePoint("@3,4"_s, d, false, Point2{});
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, -4, 1e-9);
    EXPECT_NEAR(p->y, 3, 1e-9);
}

TEST(PointInput, DirectDistanceFollowsTheCursorOrTheOverride) {
    Session s;
    s.run({"L", "0,0"});
    s.st.cursorSet = true;
    s.st.cursor = Point2{0, 5};
    s.act("10");
    ASSERT_EQ(s.st.drawing.entities.size(), 1);
    const core::LineData& l = core::payloadOf<core::LineData>(s.st.drawing.entities[0]);
    EXPECT_NEAR(l.endX, 0, 1e-9);
    EXPECT_NEAR(l.endY, 10, 1e-9);
    s.act("<0");
    EXPECT_EQ(s.st.log.back().str(), "Angle Override: 0");
    s.act("5");
    const core::LineData& l2 = core::payloadOf<core::LineData>(s.st.drawing.entities[1]);
    EXPECT_NEAR(l2.endX, 5, 1e-9);
    EXPECT_NEAR(l2.endY, 10, 1e-9);
    EXPECT_FALSE(s.st.angleOverrideOn);
}

TEST(PointInput, DirectDistanceWithoutABaseIsRefused) {
    Session s;
    s.run({"L", "10"});
    EXPECT_EQ(s.st.log.back().str(), "Point or option keyword required.");
}

TEST(PointInput, FromAndMidBetweenTwoPoints) {
    Session s;
    s.run({"L", "FROM"});
    EXPECT_EQ(s.st.promptText.str(), "Base point");
    s.act("5,5");
    EXPECT_EQ(s.st.promptText.str(), "<Offset>");
    s.act("@2,0");
    EXPECT_EQ(s.st.promptText.str(), "Specify next point or");
    ASSERT_EQ(s.st.step.points.size(), 1);
    EXPECT_DOUBLE_EQ(s.st.step.points[0].x, 7);
    EXPECT_DOUBLE_EQ(s.st.step.points[0].y, 5);
    s.run({"M2P", "0,0", "10,4"});
    ASSERT_EQ(s.st.step.points.size(), 2);
    EXPECT_DOUBLE_EQ(s.st.step.points[1].x, 5);
    EXPECT_DOUBLE_EQ(s.st.step.points[1].y, 2);
    EXPECT_DOUBLE_EQ(s.st.lastPoint.x, 5);
    // Enter during a modifier cancels it and goes to the command.
    s.run({"FROM", "<Enter>"});
    EXPECT_EQ(s.st.commandName.str(), "");
    EXPECT_TRUE(s.st.pointModifier.empty());
}

TEST(PointInput, OneShotSnapWords) {
    Session s;
    s.run({"L", "END"});
    EXPECT_EQ(s.log().back(), "of");
    EXPECT_TRUE(s.st.snapOverride[0]);
    EXPECT_TRUE(s.st.snapOverride[1]);
    EXPECT_FALSE(s.st.snapOverride[2]);
    s.clearLog();
    s.act("NONE");
    EXPECT_EQ(s.log(), std::vector<std::string>{"Specify first point: NONE"});
    EXPECT_TRUE(s.st.snapOverride[0]);
    EXPECT_FALSE(s.st.snapOverride[1]);
    s.act("1,1");
    EXPECT_FALSE(s.st.snapOverride[0]);
}

TEST(PointInput, LimitsCheck) {
    Session s;
    s.st.remembered.set("LIMCHECK"_s, 1.0);
    s.run({"L", "420.0000000005,10", "421,10"});
    EXPECT_EQ(s.st.log.back().str(), "**Outside limits");
    EXPECT_EQ(s.st.step.points.size(), 1);
    EXPECT_DOUBLE_EQ(s.st.lastPoint.x, 420.0000000005);
}

TEST(Transparent, NestingAndVariables) {
    Session s;
    s.run({"L", "'P"});
    EXPECT_EQ(s.st.commandName.str(), "PAN");
    s.clearLog();
    s.act("'Z");
    EXPECT_EQ(s.log(), std::vector<std::string>{"** Transparent commands can't be nested **"});
    s.act("<Esc>");
    EXPECT_EQ(s.st.commandName.str(), "");
    EXPECT_TRUE(s.st.suspended.empty());
    s.clearLog();
    s.run({"L", "'PDMODE"});
    EXPECT_EQ(s.st.commandName.str(), "SETVAR");
    EXPECT_EQ(formatPromptLine(s.st.promptText, s.st.keywords, s.st.defaultValue).str(),
              "Enter new value for PDMODE <0>:");
    s.act("3");
    EXPECT_EQ(s.st.drawing.header.pointMode, 3);
    EXPECT_EQ(s.st.commandName.str(), "LINE");
    s.clearLog();
    s.act("'VIEWTWIST");
    EXPECT_EQ(s.log().back(), "Resuming LINE command.");
    EXPECT_EQ(s.log()[s.log().size() - 2], "VIEWTWIST = 0 (read only)");
    s.act("'FONTALT");
    EXPECT_EQ(formatPromptLine(s.st.promptText, s.st.keywords, s.st.defaultValue).str(),
              "Enter new value for FONTALT, or . for none <\"simplex.shx\">:");
}

} // namespace
} // namespace zed::cmd

namespace zed::cmd {
namespace {

// A long run of "(" is refused with each prompt's own message, never a crash.
TEST(TypedInput, DeepNestingGetsThePromptsMessage) {
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    struct Case {
        const char* kind;
        const char* message;
    };
    for (Case c : {Case{"real", "Requires numeric value or option keyword."},
                   Case{"dist", "Requires numeric distance, second point, or option keyword."},
                   Case{"int", "Requires an integer value or option keyword."},
                   Case{"point", "Point or option keyword required."}}) {
        testing::Session s;
        startCommand(s.state(), "TEST"_s);
        prompt(s.state(), "t"_s, rt::Str(c.kind), "Answer"_s, ""_s, ""_s);
        Validated v = validateInput(s.state(), rt::Str(deep));
        EXPECT_FALSE(v.accepted) << c.kind;
        EXPECT_EQ(s.st.log.back().str(), c.message);
    }
}

} // namespace
} // namespace zed::cmd
