// QuickCalc: evaluation against the current drawing, the value texts, the history, the keys and
// the length converter.
#include "shell/app_quickcalc.hpp"

#include "shell_support.hpp"

using namespace shelltest;
using namespace zed;

namespace {

class QuickCalc : public ShellTest {
protected:
    void SetUp() override {
        addDocument("A.dwg");
        app.currentDocument = 0;
    }
    rt::Str eval(const char* input) {
        app.draftingForms.qcExpr = rt::Str(input);
        shell::quickCalcEvaluate(binding());
        return app.draftingForms.qcAnswer;
    }
};

TEST_F(QuickCalc, ValueTexts) {
    struct Case {
        const char* input;
        const char* result;
    };
    // clang-format off
    const Case cases[] = {
        {"1+2", "3"}, {"2^0.5", "1.41421"}, {"1/3", "0.333333"}, {"1e7", "1E+07"}, {"0.00001", "1E-05"},
        {"0", "0"}, {"-2.5*4", "-10"}, {"999999", "999999"}, {"1000000", "1E+06"}, {"0.0001", "0.0001"},
        {"123456789", "1.23457E+08"}, {"[1,2,0]", "(1.0 2.0 0.0)"}, {"[0,0,0]", "(0.0 0.0 0.0)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        app.draftingForms.qcError = rt::Str();
        EXPECT_EQ(eval(c.input), rt::Str(c.result));
        EXPECT_TRUE(app.draftingForms.qcError.empty()) << app.draftingForms.qcError.str();
    }
}

TEST_F(QuickCalc, SuccessAddsHistoryAndKeepsTheInput) {
    eval("  1+2  ");
    ASSERT_EQ(app.draftingForms.qcHistory.size(), 1);
    EXPECT_EQ(app.draftingForms.qcHistory[0], "1+2 = 3"_s);
    EXPECT_EQ(app.draftingForms.qcExpr, "  1+2  "_s);
}

TEST_F(QuickCalc, ErrorKeepsResultAndHistoryAndTheNextSuccessClearsIt) {
    eval("6*7");
    eval("(1+");
    EXPECT_FALSE(app.draftingForms.qcError.empty());
    EXPECT_EQ(app.draftingForms.qcAnswer, "42"_s);
    EXPECT_EQ(app.draftingForms.qcHistory.size(), 1);
    eval("2+2");
    EXPECT_TRUE(app.draftingForms.qcError.empty());
    EXPECT_EQ(app.draftingForms.qcAnswer, "4"_s);
}

TEST_F(QuickCalc, HistoryKeepsTheNewestFifty) {
    for (int i = 1; i <= 51; ++i)
        eval(std::to_string(i).c_str());
    ASSERT_EQ(app.draftingForms.qcHistory.size(), 50);
    EXPECT_EQ(app.draftingForms.qcHistory[0], "2 = 2"_s);
    EXPECT_EQ(app.draftingForms.qcHistory[49], "51 = 51"_s);
}

TEST_F(QuickCalc, NothingHappensWithoutDocumentOrInput) {
    app.currentDocument = -1;
    eval("1+2");
    EXPECT_TRUE(app.draftingForms.qcAnswer.empty());
    EXPECT_TRUE(app.draftingForms.qcHistory.empty());
    app.currentDocument = 0;
    eval("   ");
    EXPECT_TRUE(app.draftingForms.qcHistory.empty());
}

TEST_F(QuickCalc, KeysEditTheInput) {
    AppStateBinding b = binding();
    app.draftingForms.qcHistory.push("old = 1"_s);
    for (const char* k : {"1", "2", "+", "<", "*", "3"})
        shell::quickCalcApplyKey(b, rt::Str(k));
    EXPECT_EQ(app.draftingForms.qcExpr, "12*3"_s);
    shell::quickCalcApplyKey(b, "="_s);
    EXPECT_EQ(app.draftingForms.qcAnswer, "36"_s);
    app.draftingForms.qcError = "Syntax error"_s;
    shell::quickCalcApplyKey(b, "C"_s);
    EXPECT_TRUE(app.draftingForms.qcExpr.empty() && app.draftingForms.qcAnswer.empty() && app.draftingForms.qcError.empty());
    EXPECT_EQ(app.draftingForms.qcHistory.size(), 2) << "C keeps the history";
    shell::quickCalcApplyKey(b, "<"_s);
    EXPECT_TRUE(app.draftingForms.qcExpr.empty());
}

TEST_F(QuickCalc, KeyButtonInsertsItsTextAndNamesItself) {
    AppStateBinding b = binding();
    ui::FrameResult f = ui::buildFrame([b] {
        ui::views::hstack([b] {
            shell::quickCalcKey(b, "\u221a"_s, "sqrt("_s);
            shell::quickCalcKey(b, "7"_s, rt::Str());
        });
    });
    ASSERT_TRUE(tap(f.root, "QuickCalc \u221a"));
    ASSERT_TRUE(tap(f.root, "QuickCalc 7"));
    EXPECT_EQ(app.draftingForms.qcExpr, "sqrt(7"_s);
    const ui::ViewNode* key = findText(f.root, "QuickCalc 7");
    EXPECT_EQ(*key->width, 42.0);
    EXPECT_EQ(*key->height, 24.0);
    EXPECT_EQ(key->fill->colour, rgba(128, 128, 128, 0.16));
}

TEST_F(QuickCalc, ConvertsLengths) {
    struct Case {
        const char* value;
        const char* from;
        const char* to;
        const char* result;
    };
    // clang-format off
    const Case cases[] = {
        {"1", "Feet", "Meters", "0.3048"}, {"1", "Miles", "Kilometers", "1.609344"},
        {"1", "Inches", "Centimeters", "2.54"}, {"abc", "Feet", "Meters", ""}, {" 12 ", "Inches", "Feet", "1"},
        {"1", "Millimeters", "Miles", "0.000001"}, {"1", "Millimeters", "Kilometers", "0.000001"}, {"5", "Parsecs", "Millimeters", "5"}, {"", "Feet", "Meters", ""},
        {"1", "Yards", "Feet", "3"}, {"1", "Meters", "Feet", "3.28084"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + c.from + " -> " + c.to);
        app.draftingForms.qcValue = rt::Str(c.value);
        app.draftingForms.qcFrom = rt::Str(c.from);
        app.draftingForms.qcTo = rt::Str(c.to);
        EXPECT_EQ(shell::quickCalcConvert(app), rt::Str(c.result));
    }
    const rt::List<rt::Str>& units = shell::getQcUnits();
    ASSERT_EQ(units.size(), 8);
    EXPECT_EQ(units[0], "Millimeters"_s);
    EXPECT_EQ(units[7], "Miles"_s);
}

} // namespace
