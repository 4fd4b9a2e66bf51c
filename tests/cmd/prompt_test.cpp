// Prompts: option lists and their abbreviations, the prompt line, keyword matching, and the life of
// a command with a suspended one.

#include "cmd/engine.hpp"
#include "cmd/input.hpp"
#include "session.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zed::cmd {
namespace {

using testing::Session;

struct AbbrevCase {
    const char* word;
    const char* abbrev;
};

TEST(Prompt, KeywordAbbreviations) {
    // clang-format off
    const AbbrevCase cases[] = {
        {"BEgin", "BE"}, {"eXit", "X"}, {"Undo", "U"}, {"2Points", "P"}, {"ALL", "ALL"}, {"all", "ALL"},
        {"TL", "TL"}, {"yes", "YES"}, {"Base point", "B"}, {"Close", "C"}, {"3P", "3P"}, {"A2b", "A2"},
        {"new value", "NEWVALUE"},
    };
    // clang-format on
    for (const AbbrevCase& c : cases)
        EXPECT_EQ(keywordAbbreviation(rt::Str(c.word)).str(), c.abbrev) << c.word;
}

TEST(Prompt, SplitKeepsPiecesAsWrittenAndSkipsEmptyOnes) {
    rt::List<Keyword> k = splitKeywords("Close//Undo/ Back"_s);
    ASSERT_EQ(k.size(), 3);
    EXPECT_EQ(k[0].abbrev.str(), "C");
    EXPECT_EQ(k[1].abbrev.str(), "U");
    EXPECT_EQ(k[2].text.str(), " Back");
    EXPECT_EQ(k[2].abbrev.str(), "B");
    EXPECT_TRUE(splitKeywords(""_s).empty());
}

TEST(Prompt, PromptLines) {
    EXPECT_EQ(formatPromptLine("Select objects"_s, {}, ""_s).str(), "Select objects:");
    EXPECT_EQ(formatPromptLine("Name:"_s, {}, ""_s).str(), "Name:");
    EXPECT_EQ(formatPromptLine("Specify next point or"_s, splitKeywords("Close/Undo"_s), ""_s).str(),
              "Specify next point or [Close/Undo]:");
    EXPECT_EQ(formatPromptLine("Enter mode"_s, splitKeywords("ON/OFF"_s), "ON"_s).str(),
              "Enter mode [ON/OFF] <ON>:");
}

struct MatchCase {
    const char* typed;
    const char* abbrev; // "" when nothing matches
};

TEST(Prompt, KeywordMatching) {
    rt::List<Keyword> k = splitKeywords("Close/Undo/BEgin/Back"_s);
    // clang-format off
    const MatchCase cases[] = {
        {"c", "C"}, {"C", "C"}, {"cl", "C"}, {"clo", "C"}, {"close", "C"}, {"closed", ""}, {"x", ""},
        {"be", "BE"}, {"beg", "BE"}, {"begin", "BE"}, {"begins", ""}, {"b", "B"}, {"ba", "B"}, {"  u ", "U"},
        {"", ""},
    };
    // clang-format on
    for (const MatchCase& c : cases) {
        std::optional<Keyword> m = matchKeyword(rt::Str(c.typed), k);
        EXPECT_EQ(m ? m->abbrev.str() : std::string(), c.abbrev) << c.typed;
    }
}

TEST(Prompt, HiddenFlipOnlyAtArcSteps) {
    Session s;
    startCommand(s.state(), "ARC"_s);
    prompt(s.state(), "chord"_s, "point"_s, "Specify length of chord"_s, ""_s, ""_s);
    EXPECT_EQ(s.st.step.hiddenKeywords, (rt::List<rt::Str>{"Flip"_s}));
    EXPECT_EQ(formatPromptLine(s.st.promptText, s.st.keywords, s.st.defaultValue).str(),
              "Specify length of chord:");
    startCommand(s.state(), "PLINE"_s);
    prompt(s.state(), "arcend"_s, "point"_s, "Specify end point of arc"_s, ""_s, ""_s);
    EXPECT_TRUE(s.st.step.hiddenKeywords.empty());
    s.st.step.strs.set("mode"_s, "arc"_s);
    prompt(s.state(), "arcend"_s, "point"_s, "Specify end point of arc"_s, ""_s, ""_s);
    EXPECT_EQ(s.st.step.hiddenKeywords.size(), 1);
}

TEST(Prompt, IdlePromptUntilTheFirstQuestionAndResumeAfterTheEnd) {
    Session s;
    startCommand(s.state(), "FOO"_s);
    EXPECT_EQ(s.st.promptText.str(), "Command:");
    EXPECT_EQ(s.st.inputClass, 0);
    endCommand(s.state());
    s.run({"L", "0,0"});
    SuspendedCommand put{
        s.st.commandName, s.st.step,         s.st.promptText,     s.st.keywords, s.st.defaultValue,
        s.st.inputClass,  s.st.rubberBandOn, s.st.rubberBandFrom, s.st.preview,  true};
    s.st.suspended.push(put);
    startCommand(s.state(), "ZOOM"_s);
    s.clearLog();
    endCommand(s.state());
    EXPECT_EQ(s.log(), std::vector<std::string>{"Resuming LINE command."});
    EXPECT_EQ(s.st.commandName.str(), "LINE");
    EXPECT_EQ(s.st.promptText.str(), "Specify next point or");
    EXPECT_TRUE(s.st.undoRecorded);
    endCommand(s.state());
    EXPECT_EQ(s.st.promptText.str(), "Command:");
    EXPECT_FALSE(s.st.undoRecorded);
}

TEST(CommandLine, EchoesAndAliases) {
    Session s;
    submitCommandLine(s.state(), "_line"_s, true);
    EXPECT_EQ(s.log(), std::vector<std::string>{"Command: _line"});
    cancelCommand(s.state(), false);
    s.clearLog();
    submitCommandLine(s.state(), "_line"_s, false);
    EXPECT_EQ(s.log(), std::vector<std::string>{"Command: LINE"});
    cancelCommand(s.state(), false);
    s.clearLog();
    submitCommandLine(s.state(), "l"_s, true);
    EXPECT_EQ(s.log(), (std::vector<std::string>{"Command: l", "LINE"}));
    EXPECT_EQ(s.st.step.strs.getOr("typed"_s, ""_s).str(), "L");
    EXPECT_EQ(s.st.step.strs.getOr("how"_s, ""_s).str(), "typed");
    cancelCommand(s.state(), false);
    s.clearLog();
    // A dashed name never gets the second line.
    submitCommandLine(s.state(), "-la"_s, true);
    EXPECT_EQ(s.log(), (std::vector<std::string>{"Command: -la", "-LAYER isn't available yet."}));
}

TEST(CommandLine, VariableNameStartsSetvarAndAsksAtOnce) {
    Session s;
    s.act("ORTHOMODE");
    EXPECT_EQ(s.st.commandName.str(), "SETVAR");
    EXPECT_EQ(s.st.step.strs.getOr("var"_s, ""_s).str(), "ORTHOMODE");
    EXPECT_EQ(formatPromptLine(s.st.promptText, s.st.keywords, s.st.defaultValue).str(),
              "Enter new value for ORTHOMODE <0>:");
    s.act("1");
    EXPECT_TRUE(s.st.settings.ortho);
    EXPECT_EQ(s.st.commandName.str(), "");
    EXPECT_EQ(s.st.undoLabels.back().str(), "Setvar");
}

TEST(Dispatcher, PanelsFilesAndUnavailableNames) {
    Session s;
    s.act("LAYER");
    EXPECT_EQ(s.st.shellRequestKind, 7);
    EXPECT_EQ(s.st.shellRequest.name.str(), "LAYER");
    EXPECT_EQ(s.st.commandName.str(), "");
    s.act("SAVE");
    EXPECT_EQ(s.st.shellRequestKind, 4);
    s.act("QSAVE");
    EXPECT_EQ(s.st.shellRequestKind, 3);
    s.act("EXPORT");
    EXPECT_EQ(s.st.shellRequestKind, 5);
    EXPECT_TRUE(s.st.remembered.contains("PLOTDATE"_s));
    s.clearLog();
    s.act("CIRCLE");
    EXPECT_EQ(s.log(), (std::vector<std::string>{"Command: CIRCLE", "CIRCLE isn't available yet."}));
    EXPECT_EQ(s.st.commandName.str(), "");
    EXPECT_TRUE(s.st.undoStack.empty());
}

} // namespace
} // namespace zed::cmd

namespace zed::cmd {
namespace {

TEST(EditorStateDefaults, NewDocument) {
    testing::Session s;
    EXPECT_EQ(s.st.promptText.str(), "Command:");
    EXPECT_EQ(s.st.inputClass, 0);
    EXPECT_EQ(s.st.viewHeight, 297.0);
    EXPECT_EQ(s.st.civilCheckedRevision, -1);
    EXPECT_EQ(s.st.undoCount, 0);
    // 45 degrees written to 15 digits, which is not the exact quarter of pi.
    EXPECT_EQ(s.st.settings.polarIncrement, 0.785398163397448);
    EXPECT_LT(s.st.settings.polarIncrement, M_PI / 4);
    EXPECT_EQ(s.st.settings.snaps, (rt::List<bool>{true, true, true, false, true, true, true, false, true,
                                                   true, true, true, false, false}));
    EXPECT_EQ(s.st.step.selectPrompt.str(), "Select objects");
    EXPECT_EQ(s.st.step.inputKind.str(), "point");
}

} // namespace
} // namespace zed::cmd

namespace zed::cmd {
namespace {

TEST(Dispatcher, SelectAlwaysAsksAndReplacesThePreviousSet) {
    testing::Session s;
    s.run({"L", "0,0", "10,0", "<Enter>", "L", "0,5", "10,5", "<Enter>"});
    core::Handle first = s.st.drawing.entities[0].handle, second = s.st.drawing.entities[1].handle;
    s.st.selection = rt::List<core::Handle>{first};
    s.st.previousSelection = rt::List<core::Handle>{first};
    s.act("SELECT");
    EXPECT_TRUE(s.st.step.selecting);
    EXPECT_EQ(s.st.promptText.str(), "Select objects");
    s.click(5, 5);
    s.act("<Enter>");
    EXPECT_EQ(s.st.previousSelection, (rt::List<core::Handle>{second}));
    EXPECT_EQ(s.st.commandName.str(), "");
}

} // namespace
} // namespace zed::cmd
