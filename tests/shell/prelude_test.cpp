// Font metrics normalised to drafting text, text widths and the application metadata.
#include "shell/prelude.hpp"

#include "shell/identity.hpp"

#include <gtest/gtest.h>

using namespace rt::literals;
using namespace zed;

namespace {

TEST(FontMetrics, NormalisationFallsBackOutsideItsRanges) {
    struct Case {
        double descent;
        double cap;
        double capRatio;
        double descentRatio;
    };
    const Case cases[] = {
        {21, 70, 0.7, 0.3},       {0, 70, 0.7, 0.3},          {140, 70, 0.7, 0.3} /* 2.0 falls back */,
        {21, 15, 0.716, 21 / 71.6}, {21, 160, 0.716, 21 / 71.6}, {20, 100, 1.0, 0.2},
        {NAN, NAN, 0.716, 0.3},   {0, 0, 0.716, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.descent) + " / " + std::to_string(c.cap));
        const shell::FontMetrics m = shell::normaliseMetrics(c.descent, c.cap);
        EXPECT_NEAR(m.capRatio, c.capRatio, 1e-12);
        EXPECT_NEAR(m.descentRatio, c.descentRatio, 1e-12);
    }
}

TEST(FontMetrics, FaceKeysTellBoldAndItalicApart) {
    EXPECT_EQ(shell::faceKey("Arial"_s, false, false), "Arial|00"_s);
    EXPECT_EQ(shell::faceKey("Arial"_s, true, false), "Arial|10"_s);
    EXPECT_EQ(shell::faceKey(""_s, false, true), "|01"_s);
}

TEST(FontMetrics, AnInstalledFaceHasAPlausibleCapRatio) {
    const shell::FontMetrics m = shell::fontMetrics("DejaVu Sans"_s, false, false);
    EXPECT_GT(m.capRatio, 0.6);
    EXPECT_LT(m.capRatio, 0.8);
}

TEST(TextWidth, EmptyOrFlatTextHasNoWidthAndTwoLinesTakeTheWider) {
    for (const char* family : {"", "DejaVu Sans", "No Such Face"}) {
        EXPECT_EQ(shell::measureTextWidth(""_s, 2.5, rt::Str(family), false, false), 0.0);
        EXPECT_EQ(shell::measureTextWidth("ABC"_s, 0, rt::Str(family), false, false), 0.0);
        EXPECT_EQ(shell::measureTextWidth("ABC"_s, -1, rt::Str(family), false, false), 0.0);
    }
    const double wide = shell::measureTextWidth("WWWWWW"_s, 2.5, "DejaVu Sans"_s, false, false);
    const double narrow = shell::measureTextWidth("ii"_s, 2.5, "DejaVu Sans"_s, false, false);
    EXPECT_GT(wide, narrow);
    EXPECT_DOUBLE_EQ(shell::measureTextWidth("ii\nWWWWWW"_s, 2.5, "DejaVu Sans"_s, false, false), wide);
    // Widths grow with the cap height.
    EXPECT_NEAR(shell::measureTextWidth("WWWWWW"_s, 5, "DejaVu Sans"_s, false, false), 2 * wide, 1e-9);
}

TEST(AppMetadata, VersionComesFromTheRegisteredIdentity) {
    shell::setAppIdentity();
    const rt::List<rt::Str> info = shell::appInfo();
    ASSERT_EQ(info.size(), 7);
    EXPECT_EQ(info[0], "Zedarez"_s);
    EXPECT_EQ(shell::appVersion(), "0.2.1"_s);
    EXPECT_EQ(info[3], "2"_s);
}

TEST(ImageSize, UnreadableFileGivesNone) {
    EXPECT_FALSE(shell::imageSize("/nonexistent/picture.png"_s).has_value());
}

} // namespace
