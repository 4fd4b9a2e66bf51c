// The report branding form's file: what it writes, that a logo is copied under the program's own
// name, and that saving only counts as done once the file is written.
#include "shell/app_branding.hpp"
#include "shell/main_startup.hpp"

#include "rt/files.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace rt::literals;
using namespace zed::shell;

namespace {

rt::Str scratchFolder(const char* name) {
    rt::Str dir = rt::pathJoin(rt::tempDir(), rt::interp("zed-branding-test-", int64_t(getpid()), "-", rt::Str(name)));
    (void)rt::dirCreate(dir);
    return dir;
}

} // namespace

TEST(Branding, WrittenFileReadsBackAtStartUp) {
    const ReportBranding b{"Tandem \"Civil\""_s, "Ana Cruz, CE"_s, "Ben Ong, CE"_s, "report-logo.png"_s};
    rt::Str text = brandingJson(b);
    EXPECT_TRUE(text.hasPrefix("{\n  \"firm\": "_s));
    EXPECT_EQ(readReportBranding(text), b);
}

TEST(Branding, SaveNeedsADataFolderAndAWrittenFile) {
    AppState st;
    AppStateAccessor a = AppStateAccessor::of(st);
    st.reportBrandingForm.firm = "Tandem"_s;
    saveReportBranding(a);
    EXPECT_EQ(st.reportBranding, ReportBranding{}) << "no data folder: nothing saved";

    st.dataFolder = rt::pathJoin(scratchFolder("save"), "missing/deeper"_s);
    saveReportBranding(a);
    EXPECT_EQ(st.reportBranding, ReportBranding{}) << "a failed write saves nothing";

    st.dataFolder = scratchFolder("save");
    saveReportBranding(a);
    EXPECT_EQ(st.reportBranding.firm, "Tandem"_s);
    rt::Result<rt::Str> text = rt::fileReadText(rt::pathJoin(st.dataFolder, "report.json"_s));
    ASSERT_TRUE(text);
    EXPECT_EQ(readReportBranding(*text), st.reportBrandingForm);
}

TEST(Branding, ALogoIsCopiedUnderTheProgramsOwnName) {
    AppState st;
    AppStateAccessor a = AppStateAccessor::of(st);
    st.dataFolder = scratchFolder("logo");
    rt::Str source = rt::pathJoin(scratchFolder("pictures"), "Logo.PNG"_s);
    ASSERT_TRUE(rt::fileWriteText(source, "picture"_s));
    st.reportBrandingForm.firm = "Tandem"_s;
    ASSERT_TRUE(useLogoFile(a, source));
    EXPECT_EQ(st.reportBrandingForm.logo, "report-logo.png"_s);
    EXPECT_TRUE(rt::fileExists(rt::pathJoin(st.dataFolder, "report-logo.png"_s)));
    EXPECT_EQ(st.reportBranding, st.reportBrandingForm) << "choosing a logo saves the form";
    EXPECT_FALSE(useLogoFile(a, rt::pathJoin(st.dataFolder, "gone.jpg"_s)));
    EXPECT_EQ(st.reportBrandingForm.logo, "report-logo.png"_s);
}

TEST(Branding, AppliedOncePerChangeAndOnlyToADocument) {
    AppState st;
    AppStateAccessor a = AppStateAccessor::of(st);
    st.reportBranding.firm = "Tandem"_s;
    applyBrandingToSheets(a);
    EXPECT_EQ(st.appliedBranding, ReportBranding{});
    newDrawingDocument(a);
    applyBrandingToSheets(a);
    EXPECT_EQ(st.appliedBranding.firm, "Tandem"_s);
}
