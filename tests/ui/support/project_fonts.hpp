// The project's fonts for tests that measure or draw text: only the DejaVu faces, with fixed
// rendering settings (tests/support/fonts.conf). Call it in a test's SetUp: it makes that
// configuration current whatever an earlier test of the same process did, so that a test measures
// the same alone and in a run of the whole program.
//
//     void SetUp() override { uitest::useProjectFonts(); }
#pragma once

#include "ui/text/text.hpp"

#include <cstdlib>
#include <string>

namespace uitest {

inline std::string testsRoot() {
    const char* root = std::getenv("ZED_TEST_DATA");
    return root ? root : std::string(__FILE__).substr(0, std::string(__FILE__).rfind("/ui/"));
}

inline void useProjectFonts() {
    ui::ui_text_use_font_config(testsRoot() + "/support/fonts.conf");
}

} // namespace uitest
