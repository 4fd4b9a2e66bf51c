// Links of the help pages: web addresses, "run:" commands and help page keys.
#include "shell/app_links.hpp"

#include "rt/env.hpp"
#include "shell_support.hpp"

using namespace shelltest;
using namespace zed;

namespace {

class Links : public ShellTest {};

TEST_F(Links, EachPrefixDoesItsOwnThing) {
    struct Case {
        const char* link;
        bool documentCurrent;
        const char* helpKey;     // the key afterwards
        const char* appMessage;  // the message posted, or ""
        const char* logContains; // a line the document's log holds afterwards, or ""
    };
    // clang-format off
    const Case cases[] = {
        {"https://example.org/a", true,  "start",          "", ""},
        {"http://example.org/a",  false, "start",          "", ""},
        {"HTTPS://example.org",   false, "HTTPS://example.org", "", ""},
        {"RUN:LINE",              true,  "RUN:LINE",       "", ""},
        {"commands",              false, "commands",       "", ""},
        {"cmd:CIRCLE",            true,  "cmd:CIRCLE",     "", ""},
        {"run:LINE",              false, "start",          "Open a drawing to run LINE.", ""},
        {"run:",                  false, "start",          "Open a drawing to run .", ""},
        {"run:LINE",              true,  "start",          "", "LINE"},
    };
    // clang-format on
    ASSERT_TRUE(rt::envGet("ROVIR_SCRIPT"_s) || setenv("ROVIR_SCRIPT", "wait 0", 1) == 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        app = AppState{};
        addDocument("A.dwg");
        app.currentDocument = c.documentCurrent ? 0 : -1;
        app.commandInput = "typed"_s;
        shell::runLinkAction(binding(), rt::Str(c.link));
        EXPECT_EQ(app.panels.helpKey, rt::Str(c.helpKey));
        if (*c.appMessage) {
            ASSERT_EQ(app.appMessages.size(), 1);
            EXPECT_EQ(app.appMessages[0], rt::Str(c.appMessage));
        } else {
            EXPECT_TRUE(app.appMessages.empty());
        }
        if (*c.logContains) {
            // The command ran in the document: the command line was emptied and the engine answered.
            EXPECT_TRUE(app.commandInput.empty());
            EXPECT_FALSE(doc(0).log.empty());
            EXPECT_EQ(doc(0).commandName, rt::Str(c.logContains));
        }
    }
}

} // namespace
