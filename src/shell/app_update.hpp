// The update checker: asks a JSON feed whether a newer release exists, offers it in the update
// banner, downloads it on request and proves it by its SHA-256 digest. On this platform a downloaded
// release is never run: the folder holding it is shown to the user, who puts it in place by hand.
//
//     shell::UpdatePrefs p = shell::readUpdatePrefs(R"({"autoCheck": false})"_s).value();
//     shell::compareVersions("0.2.10"_s, "0.2.1"_s);      // 1: newer
//     shell::updaterStatus(access, true);                  // "Check for Updates…"
//
// Checking is off unless a feed location is set up, and the location must be an https address;
// the download's file name is the program's own, never taken from the feed.
#pragma once

#include "shell/app_state.hpp"

#include <optional>

namespace zed::shell {

// The four preferences of updates.json.
struct UpdatePrefs {
    bool autoCheck = true;
    bool autoInstall = true;
    double lastCheck = 0;
    rt::Str skip;
    bool operator==(const UpdatePrefs&) const = default;
};

// One release as the feed announces it.
struct UpdateFeed {
    rt::Str version;
    rt::Str url;
    rt::Str sha256;
    int64_t size = 0;
    rt::Str notes;
    rt::Str setup;
    rt::Str setupSha256;
    int64_t setupSize = 0;
    bool operator==(const UpdateFeed&) const = default;
};

// The text of updates.json read leniently: nullopt when it is not a JSON object or a key holds the
// wrong kind (the caller then keeps its defaults). A "lastCheck" that is null or not finite counts
// as never checked (0), so that automatic checks are not held off for ever.
std::optional<UpdatePrefs> readUpdatePrefs(const rt::Str& text);
// The compact JSON text written to updates.json.
rt::Str updatePrefsText(const UpdaterState& update);
// Writes updates.json in the data folder (nothing when the folder is empty); failures are silent.
void saveUpdatePrefs(const rt::Str& dataFolder, const UpdaterState& update);
rt::Str updatesFilePath(const rt::Str& dataFolder);

// Whether an address may serve updates: an https address with a host.
bool isHttpsAddress(const rt::Str& address);
// The feed location: ZEDAREZ_UPDATE_FEED when set, not empty and an https address; otherwise none
// (this build has no built-in feed, so checking stays off until one is set up).
std::optional<rt::Str> updateFeedLocation();
// False in a sandboxed store copy (APP_SANDBOX_CONTAINER_ID set, even empty) and when no usable feed
// location is set up.
bool updatesEnabled();

// -1, 0 or 1 as version a is older than, equal to or newer than version b, part by part split at
// "." (a missing or unreadable part counts 0).
int compareVersions(const rt::Str& a, const rt::Str& b);
// The entry of the feed for this platform; nullopt when the document or an entry is malformed.
std::optional<UpdateFeed> parseUpdateFeed(const rt::Str& text);

// The folder downloads go to, and the download's fixed path in it.
rt::Str updatesFolder(const rt::Str& dataFolder);
rt::Str updateDownloadPath(const rt::Str& dataFolder);
inline constexpr const char* kUpdateDownloadName = "Zedarez-update.download";
// Whether the file at path has the given SHA-256 digest (hexadecimal, any case); an empty digest
// never matches.
bool digestMatches(const rt::Str& path, const rt::Str& sha256);

// Starts a check (the menu's "Check for Updates…" passes true).
void updaterStatus(AppStateAccessor access, bool manual);
// The answer of the feed request (nullopt when it failed), applied on the UI thread.
void checkForUpdates(AppStateAccessor access, const std::optional<rt::Str>& answer);
// Whether the one-second housekeeping should start an automatic check now.
bool automaticCheckDue(const AppState& st, double now);

// The banner's and the Help menu's actions.
void skipUpdateVersion(AppStateAccessor access);
void toggleAutoCheck(AppStateAccessor access);
void toggleAutoInstall(AppStateAccessor access);
void settleReadyUpdate(UpdaterState& update);
void downloadAndInstallUpdate(AppStateAccessor access);
void cancelUpdateDownload(AppStateAccessor access);
// The completion of the download started by "Install and Restart".
void updateDownloadDone(AppStateAccessor access, bool ok);
// Hands a verified download to the user; false: the application keeps running.
bool installUpdateNow(AppStateAccessor access);

// The update banner (draws only while the checker has something to say).
bool updateBannerShown(const UpdaterState& update);
rt::Str updateBannerMessage(const UpdaterState& update, const rt::Str& runningVersion);
void updateBanner(AppStateAccessor access);

} // namespace zed::shell
