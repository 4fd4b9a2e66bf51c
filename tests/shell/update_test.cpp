// The update checker's rules: the remembered preferences, where updates may come from, version
// order, the feed's shape, the fixed download name, the digest test and what a finished download
// leads to on this platform.
#include "shell/app_update.hpp"

#include "rt/files.hpp"
#include "shell/identity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>

using namespace rt::literals;
using namespace zed::shell;

namespace {

// Sets or clears environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
    void set(const char* name, const char* value) {
        remember(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard() {
        for (auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    void remember(const char* name) {
        const char* v = getenv(name);
        saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

rt::Str scratchFolder(const char* name) {
    rt::Str dir = rt::pathJoin(rt::tempDir(), rt::interp("zed-update-test-", int64_t(getpid()), "-", rt::Str(name)));
    (void)rt::dirCreate(dir);
    return dir;
}

} // namespace

TEST(UpdatePrefs, ReadLeniently) {
    struct Case {
        const char* text;
        std::optional<UpdatePrefs> expected;
    };
    const Case cases[] = {
        {R"({"autoCheck": false})", UpdatePrefs{false, true, 0, ""_s}},
        {R"({"autoCheck": true, "autoInstall": false, "lastCheck": 1700000000, "skip": "0.3"})",
         UpdatePrefs{true, false, 1700000000.0, "0.3"_s}},
        {R"({"lastCheck": 12.5})", UpdatePrefs{true, true, 12.5, ""_s}},
        // A null time is "never checked", not a time no later check ever passes.
        {R"({"autoCheck": false, "lastCheck": null})", UpdatePrefs{false, true, 0, ""_s}},
        // The wrong kind anywhere discards the whole file, "skip" included.
        {R"({"autoCheck": "no", "skip": "0.9"})", std::nullopt},
        {R"({"lastCheck": "yesterday"})", std::nullopt},
        {R"({"skip": 3})", std::nullopt},
        {R"([true, true])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readUpdatePrefs(rt::Str(c.text)), c.expected);
    }
}

TEST(UpdatePrefs, WrittenTextReadsBack) {
    UpdaterState u;
    u.autoCheck = false;
    u.lastCheck = NAN; // never written as a value that would stop checks when read again
    u.skip = "1.0"_s;
    std::optional<UpdatePrefs> p = readUpdatePrefs(updatePrefsText(u));
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (UpdatePrefs{false, true, 0, "1.0"_s}));
}

TEST(UpdateChecks, NullLastCheckDoesNotHoldChecksOffForEver) {
    EnvGuard env;
    env.set("APP_SANDBOX_CONTAINER_ID", nullptr);
    env.set("ZEDAREZ_UPDATE_FEED", "https://updates.example.org/latest.json");
    AppState st;
    st.scriptedRun = true;
    st.update.lastCheck = readUpdatePrefs(R"({"lastCheck": null})"_s)->lastCheck;
    EXPECT_TRUE(automaticCheckDue(st, 1.8e9));
    // Even a NaN that reaches the state some other way counts as never checked.
    st.update.lastCheck = NAN;
    EXPECT_TRUE(automaticCheckDue(st, 1.8e9));
    st.update.lastCheck = 1.8e9 - 3600;
    EXPECT_FALSE(automaticCheckDue(st, 1.8e9));
}

TEST(UpdateFeedLocation, OnlyAnHttpsAddressTurnsCheckingOn) {
    struct Case {
        const char* feed; // nullptr: unset
        const char* sandbox;
        bool enabled;
    };
    const Case cases[] = {
        {nullptr, nullptr, false}, // no built-in feed: off until one is set up
        {"", nullptr, false},
        {"http://updates.example.org/latest.json", nullptr, false},
        {"ftp://updates.example.org/latest.json", nullptr, false},
        {"https://", nullptr, false},
        {"https://user@evil.example/latest.json", nullptr, false},
        {"file:///tmp/latest.json", nullptr, false},
        {"https://updates.example.org/latest.json", nullptr, true},
        {"HTTPS://updates.example.org/latest.json", nullptr, true},
        {"https://updates.example.org/latest.json", "", false}, // a store copy, even with an empty id
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed ? c.feed : "(unset)");
        EnvGuard env;
        env.set("ZEDAREZ_UPDATE_FEED", c.feed);
        env.set("APP_SANDBOX_CONTAINER_ID", c.sandbox);
        EXPECT_EQ(updatesEnabled(), c.enabled);
    }
}

TEST(UpdateChecks, ManualCheckWithoutAFeedSaysWhy) {
    EnvGuard env;
    env.set("ZEDAREZ_UPDATE_FEED", nullptr);
    env.set("APP_SANDBOX_CONTAINER_ID", nullptr);
    env.set("ROVIR_SCRIPT", "");
    AppState st;
    updaterStatus(AppStateAccessor::of(st), false);
    EXPECT_EQ(st.update.status, ""_s) << "an automatic check says nothing";
    updaterStatus(AppStateAccessor::of(st), true);
    EXPECT_EQ(st.update.status, "failed"_s);
    EXPECT_EQ(st.update.errorText, "Updates aren't looked for in a scripted run."_s);

    env.set("APP_SANDBOX_CONTAINER_ID", "");
    st.update.status = rt::Str();
    updaterStatus(AppStateAccessor::of(st), true);
    EXPECT_EQ(st.update.errorText, "This copy of Zedarez is updated by the App Store."_s);

    env.set("APP_SANDBOX_CONTAINER_ID", nullptr);
    env.set("ROVIR_SCRIPT", nullptr);
    env.set("ZEDAREZ_UPDATE_FEED", "http://plain.example.org/latest.json");
    st.update.status = rt::Str();
    updaterStatus(AppStateAccessor::of(st), true);
    EXPECT_EQ(st.update.status, "failed"_s);
    EXPECT_NE(st.update.errorText.str().find("No update address"), std::string::npos);
}

TEST(Versions, CompareTheirPartsAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"0.2.1", "0.2.1", 0},  {"0.2.10", "0.2.1", 1}, {"0.3", "0.2.1", 1},  {"0.2", "0.2.1", -1},
        {"0.2.1.1", "0.2.1", 1}, {"0.2.x", "0.2.1", -1}, {"1", "0.9.9", 1},   {"0.2.1", "0.2.1.0", 0},
        {" 0 . 3 ", "0.2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareVersions(rt::Str(c.a), rt::Str(c.b)), c.order);
    }
}

TEST(UpdateFeed, EntriesOfTheWrongKindSpoilTheFeed) {
    std::optional<UpdateFeed> f = parseUpdateFeed(
        R"({"macos": {"version": "0.3", "url": "https://x.example/z.dmg", "sha256": "ab", "size": 12.0},
            "windows": {"version": "0.3"}})"_s);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->version, "0.3"_s);
    EXPECT_EQ(f->size, 12);
    // A missing entry for this platform is an empty one, which offers nothing.
    EXPECT_EQ(parseUpdateFeed(R"({})"_s), UpdateFeed{});
    EXPECT_FALSE(parseUpdateFeed(R"({"macos": {"version": "0.3", "size": "12"}})"_s));
    EXPECT_FALSE(parseUpdateFeed(R"({"windows": {"size": 1.5}})"_s));
    EXPECT_FALSE(parseUpdateFeed(R"([1])"_s));
    EXPECT_FALSE(parseUpdateFeed("<html>"_s));
}

TEST(UpdateFeed, AnswerOffersANewerVersionAndSkipsOnlyAutomatically) {
    zed::shell::setAppIdentity();
    const rt::Str feed =
        R"({"macos": {"version": "0.3.0", "url": "https://x.example/a/../../etc/passwd", "sha256": "ab"}})"_s;
    AppState st;
    st.update.skip = "0.3.0"_s;
    st.update.status = "checking"_s;
    checkForUpdates(AppStateAccessor::of(st), feed);
    EXPECT_EQ(st.update.status, ""_s) << "an automatic check passes over the skipped version";
    EXPECT_GT(st.update.lastCheck, 0);

    st.update.askedByHand = true;
    checkForUpdates(AppStateAccessor::of(st), feed);
    EXPECT_EQ(st.update.status, "available"_s);
    EXPECT_EQ(st.update.offeredVersion, "0.3.0"_s);

    checkForUpdates(AppStateAccessor::of(st), std::nullopt);
    EXPECT_EQ(st.update.status, "failed"_s);
    EXPECT_EQ(st.update.errorText, "Couldn't reach the update server. Check your connection and try again."_s);

    checkForUpdates(AppStateAccessor::of(st), R"({"macos": {"version": "0.2.1", "url": "https://x.example/z"}})"_s);
    EXPECT_EQ(st.update.status, "current"_s);
}

TEST(UpdateDownload, NameIsFixedAndStaysInTheUpdatesFolder) {
    rt::Str data = scratchFolder("name");
    rt::Str path = updateDownloadPath(data);
    EXPECT_EQ(path, rt::pathJoin(rt::pathJoin(data, "updates"_s), rt::Str(kUpdateDownloadName)));
    EXPECT_EQ(rt::pathFileName(path), rt::Str(kUpdateDownloadName));
}

TEST(UpdateDownload, DigestMustMatchAndMayNotBeEmpty) {
    rt::Str dir = scratchFolder("digest");
    rt::Str file = rt::pathJoin(dir, "abc.bin"_s);
    ASSERT_TRUE(rt::fileWriteText(file, "abc"_s));
    // The published SHA-256 test vector of "abc".
    const rt::Str abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s;
    EXPECT_TRUE(digestMatches(file, abc));
    EXPECT_TRUE(digestMatches(file, abc.uppercased()));
    EXPECT_FALSE(digestMatches(file, ""_s));
    EXPECT_FALSE(digestMatches(file, abc.replacing("ba78"_s, "ba79"_s)));
    EXPECT_FALSE(digestMatches(rt::pathJoin(dir, "missing.bin"_s), abc));
}

TEST(UpdateDownload, AVerifiedDownloadIsShownNeverRun) {
    zed::shell::setAppIdentity();
    EnvGuard env;
    // Under a script the desktop's open call only reports what it would open.
    env.set("ROVIR_SCRIPT", "");
    AppState st;
    st.dataFolder = scratchFolder("install");
    st.update.offeredVersion = "9.9"_s;
    EXPECT_FALSE(installUpdateNow(AppStateAccessor::of(st)));
    EXPECT_EQ(st.update.status, "failed"_s);
    EXPECT_EQ(st.update.errorText, "Zedarez 9.9 is downloaded: put it in place of this copy by hand."_s);
    EXPECT_EQ(st.update.installerPath, ""_s);

    st.scriptedRun = true;
    EXPECT_FALSE(installUpdateNow(AppStateAccessor::of(st)));
    EXPECT_EQ(st.update.errorText,
              "Checked Zedarez 9.9 (Zedarez-update.download); not installed in a scripted run."_s);
}

TEST(UpdateDownload, AMismatchedDownloadIsDeleted) {
    AppState st;
    st.dataFolder = scratchFolder("mismatch");
    rt::Str path = updateDownloadPath(st.dataFolder);
    ASSERT_TRUE(rt::fileWriteText(path, "not the release"_s));
    st.update.sha256 = "00"_s;
    st.update.status = "downloading"_s;
    updateDownloadDone(AppStateAccessor::of(st), true);
    EXPECT_EQ(st.update.status, "failed"_s);
    EXPECT_EQ(st.update.errorText, "The downloaded update didn't match its checksum, so it wasn't installed."_s);
    EXPECT_FALSE(rt::fileExists(path));
    updateDownloadDone(AppStateAccessor::of(st), false);
    EXPECT_EQ(st.update.errorText, "The download didn't finish. Try again later."_s);
}

TEST(UpdatePreferences, InstallFollowsCheckAndAReadyUpdateFallsBack) {
    AppState st;
    st.update.autoCheck = false;
    st.update.autoInstall = true;
    toggleAutoInstall(AppStateAccessor::of(st));
    EXPECT_TRUE(st.update.autoInstall) << "nothing changes while automatic checks are off";

    st.update.autoCheck = true;
    st.update.status = "ready"_s;
    st.update.installerPath = "/tmp/x.sh"_s;
    toggleAutoInstall(AppStateAccessor::of(st));
    EXPECT_FALSE(st.update.autoInstall);
    EXPECT_EQ(st.update.status, "available"_s);
    EXPECT_EQ(st.update.installerPath, ""_s);
}

TEST(UpdateBanner, ShownAndWorded) {
    struct Case {
        const char* status;
        bool asked;
        bool shown;
    };
    const Case cases[] = {
        {"", true, false},          {"checking", false, false}, {"checking", true, true},
        {"available", false, true}, {"quiet", false, false},    {"quiet", true, true},
        {"ready", false, false},    {"downloading", false, true}, {"current", false, true},
        {"failed", false, true},    {"someday", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        UpdaterState u;
        u.status = rt::Str(c.status);
        u.askedByHand = c.asked;
        EXPECT_EQ(updateBannerShown(u), c.shown);
    }
    UpdaterState u;
    u.status = "downloading"_s;
    u.offeredVersion = "0.3"_s;
    u.progress = 0.999;
    EXPECT_EQ(updateBannerMessage(u, "0.2.1"_s), "Downloading Zedarez 0.3\u2026 99%"_s);
    u.progress = NAN;
    EXPECT_EQ(updateBannerMessage(u, "0.2.1"_s), "Downloading Zedarez 0.3\u2026 0%"_s);
    u.status = "available"_s;
    EXPECT_EQ(updateBannerMessage(u, "0.2.1"_s), "Zedarez 0.3 is available (you have 0.2.1)."_s);
}
