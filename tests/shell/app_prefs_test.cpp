// The settings file: the appearance read before the window opens, the drafting settings' round
// trip, damaged files that keep the defaults and are never lost, and one set of aids for all
// documents.
#include "shell/app_prefs.hpp"

#include "rt/files.hpp"
#include "shell_support.hpp"

#include <cstdlib>
#include <filesystem>

using namespace shelltest;
using namespace zed;

namespace {

// Points DORERIR_DATA at a fresh folder for one test.
class SettingsFile : public ShellTest {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("zed_prefs_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        setenv("DORERIR_DATA", dir.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("DORERIR_DATA");
        std::filesystem::remove_all(dir);
        ShellTest::TearDown();
    }
    void write(const std::string& text) { ASSERT_TRUE(rt::fileWriteText(path(), rt::Str(text))); }
    rt::Str path() { return rt::Str((dir / "settings.json").string()); }
    std::filesystem::path dir;
};

TEST_F(SettingsFile, AppearanceCodes) {
    struct Case {
        const char* text; // nullptr: no file
        int32_t code;
    };
    // clang-format off
    const Case cases[] = {
        {nullptr, 0}, {R"({"appearance":"dark"})", 2}, {R"({"appearance":"light"})", 1},
        {R"({"appearance":"Dark"})", 0}, {R"({"appearance":2})", 0}, {"{}", 0}, {R"(["dark"])", 0},
        {R"({"appearance":"system"})", 0}, {"not json", 0}, {"", 0}, {R"({"appearance":null})", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        std::filesystem::remove(dir / "settings.json");
        if (c.text) write(c.text);
        EXPECT_EQ(shell::readAppearanceSetting(), c.code);
    }
}

TEST_F(SettingsFile, DataFolderIsTheEnvironmentsValueUnchanged) {
    EXPECT_EQ(shell::userDataFolder(), rt::Str(dir.string()));
    EXPECT_EQ(shell::settingsPath(), rt::Str((dir / "settings.json").string()));
}

TEST_F(SettingsFile, DraftingSettingsRoundTrip) {
    shell::UserSettings s;
    s.appearance = "dark"_s;
    s.newStandard = "AASHTO"_s;
    s.drafting.ortho = true;
    s.drafting.snaps.set(13, true);
    s.drafting.gridX = 2.5;
    s.drafting.pickbox = 7;
    s.drafting.fontPaths = rt::List<rt::Str>{"/fonts/a"_s, "/fonts/b"_s};
    s.drafting.fontAlt = "txt.shx"_s;
    rt::Str last;
    ASSERT_TRUE(shell::writeUserSettings(s, last));
    rt::Result<shell::UserSettings> back = shell::readUserSettings();
    ASSERT_TRUE(back) << back.error().str();
    EXPECT_EQ(*back, s);
    EXPECT_EQ(shell::readAppearanceSetting(), 2);
    // The same settings again: nothing is written (the text did not change).
    ASSERT_TRUE(rt::fileWriteText(path(), last + " "_s));
    ASSERT_TRUE(shell::writeUserSettings(s, last));
    EXPECT_EQ(*rt::fileReadText(path()), last + " "_s);
}

TEST_F(SettingsFile, DefaultsHoldForAbsentKeys) {
    write(R"({"settings":{"ortho":true,"snaps":{"nearest":true}}})");
    rt::Result<shell::UserSettings> s = shell::readUserSettings();
    ASSERT_TRUE(s);
    cmd::DraftingSettings expected;
    expected.ortho = true;
    expected.snaps.set(12, true);
    EXPECT_EQ(s->drafting, expected);
    EXPECT_EQ(s->newStandard, "DPWH"_s);
    EXPECT_EQ(s->drafting.polarIncrement, 0.785398163397448);
    EXPECT_LT(s->drafting.polarIncrement, 3.14159265358979323846 / 4);
}

TEST_F(SettingsFile, DamagedFilesGiveAMessageAndAreKept) {
    // clang-format off
    const char* damaged[] = {
        R"({"settings":{"pickbox":"3"}})",
        R"({"settings":{"pickbox":3.5}})",
        R"({"settings":{"ortho":1}})",
        R"({"settings":{"snaps":{"endpoint":"yes"}}})",
        R"({"settings":{"snaps":[true]}})",
        R"({"settings":{"fontPaths":["a",2]}})",
        R"({"settings":{"gridX":"10"}})",
        R"({"settings":[]})",
        R"({"newStandard":5})",
        R"({"settings":{"ortho":true})",
        R"([1,2,3])",
    };
    // clang-format on
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        std::filesystem::remove(dir / "settings.json.damaged");
        write(text);
        rt::Result<shell::UserSettings> s = shell::readUserSettings();
        ASSERT_FALSE(s);
        EXPECT_TRUE(s.error().hasPrefix("The settings file could not be read"_s)) << s.error().str();
        // The next write keeps the user's text beside the new file.
        rt::Str last;
        ASSERT_TRUE(shell::writeUserSettings(shell::UserSettings{}, last));
        EXPECT_EQ(*rt::fileReadText(path() + ".damaged"_s), rt::Str(text));
        EXPECT_TRUE(shell::readUserSettings());
    }
}

TEST_F(SettingsFile, MembersOfOtherPartsOfTheProgramSurviveAWrite) {
    write(R"({"paper":"A1","recent":["a.dwg"],"settings":{"grid":true}})");
    rt::Result<shell::UserSettings> s = shell::readUserSettings();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->drafting.grid);
    rt::Str last;
    ASSERT_TRUE(shell::writeUserSettings(*s, last));
    const rt::Str text = *rt::fileReadText(path());
    EXPECT_TRUE(text.contains(R"("paper":"A1")"_s)) << text.str();
    EXPECT_TRUE(text.contains(R"("recent":["a.dwg"])"_s)) << text.str();
    EXPECT_FALSE(rt::fileExists(path() + ".damaged"_s));
}

class DraftingAids : public ShellTest {};

TEST_F(DraftingAids, OneChangeReachesEveryDocument) {
    addDocument("A.dwg");
    addDocument("B.dwg");
    addDocument("C.dwg");
    app.currentDocument = 1;
    // ORTHO turned on by a command in the second document reaches all three through the runner.
    doc(1).settings.ortho = true;
    shell::runDocumentActions(binding(), 1, doc(1).drawing, false);
    for (int64_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(doc(i).settings.ortho);
        EXPECT_EQ(app.documents[i].viewRevision, 1);
    }
    EXPECT_TRUE(app.settings.drafting.ortho);
    // Nothing changed: no revision moves.
    shell::runDocumentActions(binding(), 1, doc(1).drawing, false);
    EXPECT_EQ(app.documents[0].viewRevision, 1);
    // A document opened later starts with the aids in force.
    addDocument("D.dwg");
    EXPECT_TRUE(doc(3).settings.ortho);
}

TEST_F(DraftingAids, ViewRevisionOverflowIsAFault) {
    addDocument("A.dwg");
    app.documents.mut(0).viewRevision = INT64_MAX;
    EXPECT_EXIT(shell::setDraftingSettings(binding(), cmd::DraftingSettings{}), ::testing::ExitedWithCode(101),
                "integer overflow");
}

} // namespace
