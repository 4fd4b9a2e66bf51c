#include "shell/app_update.hpp"

#include "net/http.hpp"
#include "rt/codec.hpp"
#include "rt/dates.hpp"
#include "rt/env.hpp"
#include "rt/files.hpp"
#include "rt/json.hpp"
#include "shell/app_theme.hpp"
#include "ui/paint/icon_names.hpp"
#include "ui/view/views.hpp"

#include <cmath>

namespace zed::shell {

namespace {

rt::Str appVersion() {
    rt::List<rt::Str> info = rt::appInfo();
    return info.size() > 2 ? info[2] : rt::Str();
}

const rt::Str kReachError = "Couldn't reach the update server. Check your connection and try again."_s;

} // namespace

// ---- preferences ----

std::optional<UpdatePrefs> readUpdatePrefs(const rt::Str& text) {
    rt::Result<rt::JsonValue> doc = rt::JsonValue::parse(text);
    if (!doc || doc->kind() != rt::JsonKind::Object) return std::nullopt;
    UpdatePrefs p;
    if (rt::JsonRef v = doc->get("autoCheck"_s)) {
        std::optional<bool> b = v.kind() == rt::JsonKind::Bool ? v.asBool() : std::nullopt;
        if (!b) return std::nullopt;
        p.autoCheck = *b;
    }
    if (rt::JsonRef v = doc->get("autoInstall"_s)) {
        std::optional<bool> b = v.kind() == rt::JsonKind::Bool ? v.asBool() : std::nullopt;
        if (!b) return std::nullopt;
        p.autoInstall = *b;
    }
    if (rt::JsonRef v = doc->get("lastCheck"_s)) {
        if (v.isNull()) {
            // A null here once read as "not a number", and no later time ever compared as more than
            // a day after it, so automatic checks stopped for good. It means "never checked".
            p.lastCheck = 0;
        } else {
            std::optional<double> f =
                v.kind() == rt::JsonKind::Number ? v.asFloat() : std::nullopt;
            if (!f) return std::nullopt;
            p.lastCheck = std::isfinite(*f) ? *f : 0;
        }
    }
    if (rt::JsonRef v = doc->get("skip"_s)) {
        std::optional<rt::Str> s = v.kind() == rt::JsonKind::String ? v.asString() : std::nullopt;
        if (!s) return std::nullopt;
        p.skip = *s;
    }
    return p;
}

rt::Str updatePrefsText(const UpdaterState& update) {
    rt::JsonValue o = rt::JsonValue::object();
    o.insert("autoCheck"_s, rt::JsonValue::of(update.autoCheck));
    o.insert("autoInstall"_s, rt::JsonValue::of(update.autoInstall));
    o.insert("lastCheck"_s, rt::JsonValue::of(std::isfinite(update.lastCheck) ? update.lastCheck : 0.0));
    o.insert("skip"_s, rt::JsonValue::of(update.skip));
    return o.toText();
}

rt::Str updatesFilePath(const rt::Str& dataFolder) {
    if (dataFolder.empty()) return {};
    return rt::pathJoin(dataFolder, "updates.json"_s);
}

void saveUpdatePrefs(const rt::Str& dataFolder, const UpdaterState& update) {
    rt::Str path = updatesFilePath(dataFolder);
    if (path.empty()) return;
    (void)rt::fileWriteText(path, updatePrefsText(update));
}

// ---- where updates come from ----

bool isHttpsAddress(const rt::Str& address) {
    rt::Str lower = address.trimmed().lowercased();
    if (!lower.hasPrefix("https://"_s)) return false;
    std::string_view rest = lower.view().substr(8);
    size_t end = rest.find_first_of("/?#");
    std::string_view host = rest.substr(0, end);
    if (host.empty() || host.find('@') != std::string_view::npos) return false;
    for (char c : host)
        if (c == ' ' || c == '\t') return false;
    return true;
}

std::optional<rt::Str> updateFeedLocation() {
    std::optional<rt::Str> env = rt::envGet("ZEDAREZ_UPDATE_FEED"_s);
    if (env && !env->trimmed().empty() && isHttpsAddress(*env)) return env->trimmed();
    return std::nullopt;
}

bool updatesEnabled() {
    if (rt::envGet("APP_SANDBOX_CONTAINER_ID"_s)) return false;
    return updateFeedLocation().has_value();
}

int compareVersions(const rt::Str& a, const rt::Str& b) {
    rt::List<rt::Str> pa = a.split("."_s);
    rt::List<rt::Str> pb = b.split("."_s);
    int64_t n = std::max(pa.size(), pb.size());
    for (int64_t i = 0; i < n; ++i) {
        auto part = [](const rt::List<rt::Str>& parts, int64_t k) -> int64_t {
            if (k >= parts.size()) return 0;
            return parts[k].trimmed().toInt().value_or(0);
        };
        int64_t x = part(pa, i), y = part(pb, i);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

namespace {

bool readText(const rt::JsonRef& entry, const char* key, rt::Str& out) {
    rt::JsonRef v = entry.get(rt::Str(key));
    if (!v) return true;
    if (v.kind() != rt::JsonKind::String) return false;
    out = v.asString().value_or(rt::Str());
    return true;
}

bool readSize(const rt::JsonRef& entry, const char* key, int64_t& out) {
    rt::JsonRef v = entry.get(rt::Str(key));
    if (!v) return true;
    if (v.kind() != rt::JsonKind::Number) return false;
    if (std::optional<int64_t> i = v.asInt()) {
        out = *i;
        return true;
    }
    double f = v.asFloat().value_or(NAN);
    if (!std::isfinite(f) || f != std::floor(f) || std::fabs(f) > 9e15) return false;
    out = static_cast<int64_t>(f);
    return true;
}

std::optional<UpdateFeed> readEntry(const rt::JsonRef& entry) {
    UpdateFeed f;
    if (!entry) return f;
    if (entry.kind() != rt::JsonKind::Object) return std::nullopt;
    if (!readText(entry, "version", f.version) || !readText(entry, "url", f.url) ||
        !readText(entry, "sha256", f.sha256) || !readSize(entry, "size", f.size) ||
        !readText(entry, "notes", f.notes) || !readText(entry, "setup", f.setup) ||
        !readText(entry, "setup_sha256", f.setupSha256) || !readSize(entry, "setup_size", f.setupSize))
        return std::nullopt;
    return f;
}

} // namespace

std::optional<UpdateFeed> parseUpdateFeed(const rt::Str& text) {
    rt::Result<rt::JsonValue> doc = rt::JsonValue::parse(text);
    if (!doc || doc->kind() != rt::JsonKind::Object) return std::nullopt;
    // Both entries must be well formed, whichever this platform takes.
    std::optional<UpdateFeed> windows = readEntry(doc->get("windows"_s));
    std::optional<UpdateFeed> other = readEntry(doc->get("macos"_s));
    if (!windows || !other) return std::nullopt;
    return rt::osName() == "windows"_s ? windows : other;
}

// ---- the download ----

rt::Str updatesFolder(const rt::Str& dataFolder) {
    if (dataFolder.empty()) return rt::Str::adopt(rt_temp_dir());
    rt::Str folder = rt::pathJoin(dataFolder, "updates"_s);
    (void)rt::dirCreate(folder);
    return folder;
}

rt::Str updateDownloadPath(const rt::Str& dataFolder) {
    // The name is the program's own: a name taken from the feed's address could reach outside the
    // updates folder or pose as some other kind of file.
    return rt::pathJoin(updatesFolder(dataFolder), rt::Str(kUpdateDownloadName));
}

bool digestMatches(const rt::Str& path, const rt::Str& sha256) {
    if (sha256.trimmed().empty()) return false;
    rt::Result<rt::Bytes> data = rt::fileReadAll(path);
    if (!data) return false;
    rt::Bytes digest = rt::hash(*data, "sha256"_s);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : digest.view()) {
        text.push_back(hex[c >> 4]);
        text.push_back(hex[c & 15]);
    }
    return rt::Str(text) == sha256.trimmed().lowercased();
}

// ---- checking ----

void updaterStatus(AppStateAccessor access, bool manual) {
    UpdaterState& u = access().update;
    if (u.status == "checking"_s || u.status == "quiet"_s || u.status == "ready"_s) {
        if (manual) u.askedByHand = true;
        return;
    }
    if (u.status == "downloading"_s || u.status == "installing"_s) return;
    std::optional<rt::Str> feed = updateFeedLocation();
    if (feed && !rt::envGet("APP_SANDBOX_CONTAINER_ID"_s)) {
        u.askedByHand = manual;
        u.status = "checking"_s;
        net::httpGetText(*feed, rt::fn(rt::borrow(access), [](AppStateAccessor a, std::optional<rt::Str> text) {
                            checkForUpdates(a, text);
                        }));
        return;
    }
    if (!manual) return;
    u.status = "failed"_s;
    if (rt::envGet("APP_SANDBOX_CONTAINER_ID"_s))
        u.errorText = "This copy of Zedarez is updated by the App Store."_s;
    else if (rt::envGet("ROVIR_SCRIPT"_s) && !rt::envGet("ZEDAREZ_UPDATE_FEED"_s))
        u.errorText = "Updates aren't looked for in a scripted run."_s;
    else
        u.errorText = "No update address is set up for this copy of Zedarez, so it doesn't look for updates."_s;
}

void checkForUpdates(AppStateAccessor access, const std::optional<rt::Str>& answer) {
    AppState& st = access();
    UpdaterState& u = st.update;
    u.lastCheck = rt_time_now();
    saveUpdatePrefs(st.dataFolder, u);
    bool manual = u.askedByHand;
    std::optional<UpdateFeed> feed = answer ? parseUpdateFeed(*answer) : std::nullopt;
    if (!feed) {
        u.status = manual ? "failed"_s : rt::Str();
        u.errorText = kReachError;
        return;
    }
    bool newer = !feed->version.empty() && !feed->url.empty() && compareVersions(feed->version, appVersion()) > 0;
    if (newer && !manual && feed->version == u.skip) newer = false;
    if (!newer) {
        u.status = manual ? "current"_s : rt::Str();
        return;
    }
    u.offeredVersion = feed->version;
    u.url = feed->url;
    u.sha256 = feed->sha256;
    u.size = feed->size;
    u.notes = feed->notes;
    u.setup = feed->setup;
    u.setupSha256 = feed->setupSha256;
    u.setupSize = static_cast<double>(feed->setupSize);
    // This copy can't be replaced in place, so a newer release is always offered, never fetched
    // quietly in the background.
    u.status = "available"_s;
}

bool automaticCheckDue(const AppState& st, double now) {
    const UpdaterState& u = st.update;
    bool lookupSettled = !u.exePath.empty() || st.scriptedRun || now - u.loadedAt > 20.0;
    double last = std::isfinite(u.lastCheck) ? u.lastCheck : 0.0;
    return lookupSettled && updatesEnabled() && u.autoCheck && u.status.empty() && now - last > 86400.0;
}

// ---- actions ----

void skipUpdateVersion(AppStateAccessor access) {
    AppState& st = access();
    st.update.skip = st.update.offeredVersion;
    saveUpdatePrefs(st.dataFolder, st.update);
    st.update.status = rt::Str();
}

void settleReadyUpdate(UpdaterState& u) {
    if (u.status == "ready"_s && !(u.autoCheck && u.autoInstall)) {
        u.installerPath = rt::Str();
        u.status = "available"_s;
    }
}

void toggleAutoCheck(AppStateAccessor access) {
    AppState& st = access();
    st.update.autoCheck = !st.update.autoCheck;
    saveUpdatePrefs(st.dataFolder, st.update);
    settleReadyUpdate(st.update);
}

void toggleAutoInstall(AppStateAccessor access) {
    AppState& st = access();
    if (!st.update.autoCheck) return;
    st.update.autoInstall = !st.update.autoInstall;
    saveUpdatePrefs(st.dataFolder, st.update);
    settleReadyUpdate(st.update);
}

void downloadAndInstallUpdate(AppStateAccessor access) {
    AppState& st = access();
    UpdaterState& u = st.update;
    if (!isHttpsAddress(u.url)) {
        u.status = "failed"_s;
        u.errorText = "The download didn't finish. Try again later."_s;
        return;
    }
    u.status = "downloading"_s;
    u.progress = 0;
    rt::Str path = updateDownloadPath(st.dataFolder);
    u.downloadRequest = net::httpDownload(
        u.url, path, {}, rt::fn(rt::borrow(access), [](AppStateAccessor a, bool ok) { updateDownloadDone(a, ok); }),
        {}, rt::fn(rt::borrow(access), [](AppStateAccessor a, double p) { a().update.progress = p; }));
}

void cancelUpdateDownload(AppStateAccessor access) {
    UpdaterState& u = access().update;
    net::httpCancel(u.downloadRequest);
    u.status = rt::Str();
    u.installerPath = rt::Str();
}

void updateDownloadDone(AppStateAccessor access, bool ok) {
    AppState& st = access();
    UpdaterState& u = st.update;
    rt::Str path = updateDownloadPath(st.dataFolder);
    if (!ok) {
        u.status = "failed"_s;
        u.errorText = "The download didn't finish. Try again later."_s;
        return;
    }
    if (!digestMatches(path, u.sha256)) {
        (void)rt::fileDelete(path);
        u.status = "failed"_s;
        u.errorText = "The downloaded update didn't match its checksum, so it wasn't installed."_s;
        return;
    }
    (void)installUpdateNow(access);
}

bool installUpdateNow(AppStateAccessor access) {
    AppState& st = access();
    UpdaterState& u = st.update;
    if (st.scriptedRun) {
        u.status = "failed"_s;
        u.errorText = "Checked Zedarez "_s + u.offeredVersion + " ("_s + rt::Str(kUpdateDownloadName) +
                      "); not installed in a scripted run."_s;
        return false;
    }
    // A downloaded file is never started from here: its folder is shown, and the user puts the new
    // copy in place.
    (void)rt::shellOpen(updatesFolder(st.dataFolder));
    u.status = "failed"_s;
    u.errorText = "Zedarez "_s + u.offeredVersion + " is downloaded: put it in place of this copy by hand."_s;
    return false;
}

// ---- the banner ----

bool updateBannerShown(const UpdaterState& u) {
    const rt::Str& s = u.status;
    if (s == "available"_s || s == "downloading"_s || s == "installing"_s || s == "current"_s || s == "failed"_s)
        return true;
    return u.askedByHand && (s == "quiet"_s || s == "ready"_s || s == "checking"_s);
}

rt::Str updateBannerMessage(const UpdaterState& u, const rt::Str& running) {
    const rt::Str& s = u.status;
    if (s == "available"_s)
        return "Zedarez "_s + u.offeredVersion + " is available (you have "_s + running + ")."_s;
    if (s == "ready"_s)
        return "Zedarez "_s + u.offeredVersion + " is downloaded: it will be installed when you quit Zedarez."_s;
    if (s == "downloading"_s || s == "quiet"_s) {
        double p = u.progress * 100.0;
        int64_t percent = std::isfinite(p) ? static_cast<int64_t>(std::trunc(std::clamp(p, -1e15, 1e15))) : 0;
        return "Downloading Zedarez "_s + u.offeredVersion + "\u2026 "_s + rt::Str::of(percent) + "%"_s;
    }
    if (s == "checking"_s) return "Looking for updates\u2026"_s;
    if (s == "installing"_s)
        return "Zedarez "_s + u.offeredVersion +
               " will be installed as soon as Zedarez quits, and Zedarez will start again."_s;
    if (s == "current"_s) return "Zedarez "_s + running + " is the newest version."_s;
    return u.errorText;
}

void updateBanner(AppStateAccessor access) {
    using namespace ui::views;
    const UpdaterState u = access().update;
    if (!updateBannerShown(u)) return;
    const rt::Str& s = u.status;
    ui::Icon icon = ui::Icon::warning;
    int32_t colour = 4;
    if (s == "available"_s || s == "downloading"_s || s == "quiet"_s) {
        icon = ui::Icon::download;
        colour = 7;
    } else if (s == "ready"_s || s == "current"_s) {
        icon = ui::Icon::circleCheck;
        colour = 6;
    } else if (s == "checking"_s || s == "installing"_s) {
        icon = ui::Icon::refresh;
        colour = 7;
    }
    rt::Str message = updateBannerMessage(u, appVersion());
    vstack(0, ui::StackAlignment::start, [&] {
        hstack(8, ui::StackAlignment::center, [&] {
            ui::views::icon(icon).foreground(ui::UiColor::theme(colour));
            text(message).font(13);
            spacer();
            if (s == "available"_s) {
                button("Skip This Version"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { skipUpdateVersion(a); }));
                button("Later"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { a().update.status = rt::Str(); }));
                button("Install and Restart"_s,
                       rt::fn(rt::borrow(access), [](AppStateAccessor a) { downloadAndInstallUpdate(a); }));
            } else if (s == "ready"_s) {
                button("OK"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { a().update.askedByHand = false; }));
                button("Restart Now"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                           a().update.installerPath = rt::Str();
                           (void)installUpdateNow(a);
                       }));
            } else if (s == "downloading"_s || s == "quiet"_s) {
                button("Cancel"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { cancelUpdateDownload(a); }));
            } else if (s == "current"_s || s == "failed"_s) {
                button("OK"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) { a().update.status = rt::Str(); }));
            }
        })
            .padding(6, 12, 6, 12)
            .background(ui::UiColor::theme(15))
            .fillWidth();
        divider();
    });
}

} // namespace zed::shell
