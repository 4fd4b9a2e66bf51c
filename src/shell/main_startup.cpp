#include "shell/main_startup.hpp"

#include "core/drawing.hpp"
#include "cmd/engine.hpp"
#include "rt/dates.hpp"
#include "rt/env.hpp"
#include "rt/files.hpp"
#include "rt/json.hpp"
#include "shell/app_update.hpp"
#include "ui/host/app.hpp"
#include "ui/host/dialogs.hpp"

#include <cmath>
#include <unistd.h>

namespace zed::shell {

namespace {

rt::Str appField(int64_t i) {
    rt::List<rt::Str> info = rt::appInfo();
    return i < info.size() ? info[i] : rt::Str();
}

std::optional<rt::Str> readFile(const rt::Str& path) {
    if (path.empty()) return std::nullopt;
    rt::Result<rt::Str> text = rt::fileReadText(path, int64_t(64) << 20);
    if (!text) return std::nullopt;
    return *text;
}

void readBool(const rt::JsonRef& o, const char* key, bool& out) {
    rt::JsonRef v = o.get(rt::Str(key));
    if (v && v.kind() == rt::JsonKind::Bool) out = v.asBool().value_or(out);
}

void readText(const rt::JsonRef& o, const char* key, rt::Str& out) {
    rt::JsonRef v = o.get(rt::Str(key));
    if (v && v.kind() == rt::JsonKind::String) out = v.asString().value_or(out);
}

} // namespace

rt::Str dataFolder() {
    if (std::optional<rt::Str> d = rt::envGet("DORERIR_DATA"_s)) return *d;
    return rt::appDataDir(appField(1));
}

rt::Str dataFilePath(const rt::Str& folder, const rt::Str& name) {
    if (folder.empty()) return {};
    return rt::pathJoin(folder, name);
}

int appearanceFromSettings(const rt::Str& text) {
    rt::Result<rt::JsonValue> doc = rt::JsonValue::parse(text);
    if (!doc || doc->kind() != rt::JsonKind::Object) return 0;
    rt::JsonRef v = doc->get("appearance"_s);
    if (!v || v.kind() != rt::JsonKind::String) return 0;
    rt::Str s = v.asString().value_or(rt::Str());
    if (s == "light"_s) return 1;
    if (s == "dark"_s) return 2;
    return 0;
}

uint32_t readAppearance() {
    rt::Str folder = dataFolder();
    // An empty DORERIR_DATA names the working directory: the bare file name.
    rt::Str path = folder.empty() ? "settings.json"_s : rt::pathJoin(folder, "settings.json"_s);
    std::optional<rt::Str> text = readFile(path);
    return text ? static_cast<uint32_t>(appearanceFromSettings(*text)) : 0;
}

bool readSettings(const rt::Str& text, UserSettings& s) {
    rt::Result<rt::JsonValue> doc = rt::JsonValue::parse(text);
    if (!doc || doc->kind() != rt::JsonKind::Object) return false;
    rt::JsonRef o = doc->ref();
    if (rt::JsonRef r = o.get("recent"_s); r && r.kind() == rt::JsonKind::Array) {
        rt::List<rt::Str> recent;
        for (int64_t i = 0; i < r.count() && recent.size() < 10; ++i)
            if (r[i].kind() == rt::JsonKind::String) recent.push(r[i].asString().value_or(rt::Str()));
        s.recent = recent;
    }
    readBool(o, "showProps", s.showProps);
    readBool(o, "showLayers", s.showLayers);
    readBool(o, "showBrowser", s.showBrowser);
    readBool(o, "splitProfile", s.splitProfile);
    readBool(o, "showHistory", s.showHistory);
    readText(o, "qnewTemplate", s.qnewTemplate);
    readText(o, "newStandard", s.newStandard);
    readText(o, "appearance", s.appearance);
    if (rt::JsonRef v = o.get("historyLines"_s); v && v.kind() == rt::JsonKind::Number)
        if (std::optional<int64_t> n = v.asInt()) s.historyLines = std::clamp<int64_t>(*n, -1, 1000);
    if (rt::JsonRef d = o.get("drafting"_s); d && d.kind() == rt::JsonKind::Object) {
        cmd::DraftingSettings& ds = s.drafting;
        readBool(d, "grid", ds.grid);
        readBool(d, "snap", ds.snap);
        readBool(d, "ortho", ds.ortho);
        readBool(d, "polar", ds.polar);
        readBool(d, "osnap", ds.osnap);
        readBool(d, "otrack", ds.otrack);
        readBool(d, "lineweights", ds.lineweights);
        readBool(d, "dynamicInput", ds.dynamicInput);
        if (rt::JsonRef v = d.get("pickStyle"_s); v && v.kind() == rt::JsonKind::Number)
            if (std::optional<int64_t> n = v.asInt()) ds.pickStyle = std::clamp<int64_t>(*n, 0, 3);
    }
    return true;
}

namespace {

// A copy of a JSON node (the tree has one owner, so entries taken over from the old file are
// rebuilt from its text).
rt::JsonValue copyNode(const rt::JsonRef& node) {
    rt::Result<rt::JsonValue> again = rt::JsonValue::parse(rt::Str::adopt(rt_json_write_text(node.node(), 0)));
    if (!again) return rt::JsonValue::null();
    return std::move(again.value());
}

} // namespace

rt::Str mergeSettingsText(const rt::Str& previous, const UserSettings& s) {
    rt::JsonValue out = rt::JsonValue::object();
    static constexpr const char* ours[] = {"recent",       "showProps",   "showLayers",   "showBrowser",
                                           "splitProfile", "showHistory", "qnewTemplate", "newStandard",
                                           "historyLines", "appearance"};
    // Keys this build does not know stay as they were, so that nothing another part of the
    // application (or a newer version) stored is lost.
    rt::Result<rt::JsonValue> old = rt::JsonValue::parse(previous);
    rt::JsonValue drafting = rt::JsonValue::object();
    if (old && old->kind() == rt::JsonKind::Object) {
        for (int64_t i = 0; i < old->count(); ++i) {
            rt::Str key = old->key(i).value_or(rt::Str());
            bool known = false;
            for (const char* k : ours)
                if (key.view() == k) known = true;
            if (key == "drafting"_s) {
                rt::JsonRef d = (*old)[i];
                if (d.kind() == rt::JsonKind::Object)
                    for (int64_t j = 0; j < d.count(); ++j) {
                        rt::Str dk = d.key(j).value_or(rt::Str());
                        if (dk != "grid"_s && dk != "snap"_s && dk != "ortho"_s && dk != "polar"_s &&
                            dk != "osnap"_s && dk != "otrack"_s && dk != "lineweights"_s &&
                            dk != "dynamicInput"_s && dk != "pickStyle"_s)
                            drafting.insert(dk, copyNode(d[j]));
                    }
                continue;
            }
            if (!known) out.insert(key, copyNode((*old)[i]));
        }
    }
    rt::JsonValue recent = rt::JsonValue::array();
    for (const rt::Str& p : s.recent)
        recent.push(rt::JsonValue::of(p));
    out.insert("recent"_s, std::move(recent));
    out.insert("showProps"_s, rt::JsonValue::of(s.showProps));
    out.insert("showLayers"_s, rt::JsonValue::of(s.showLayers));
    out.insert("showBrowser"_s, rt::JsonValue::of(s.showBrowser));
    out.insert("splitProfile"_s, rt::JsonValue::of(s.splitProfile));
    out.insert("showHistory"_s, rt::JsonValue::of(s.showHistory));
    out.insert("qnewTemplate"_s, rt::JsonValue::of(s.qnewTemplate));
    out.insert("newStandard"_s, rt::JsonValue::of(s.newStandard));
    out.insert("historyLines"_s, rt::JsonValue::of(s.historyLines));
    out.insert("appearance"_s, rt::JsonValue::of(s.appearance));
    const cmd::DraftingSettings& d = s.drafting;
    drafting.insert("grid"_s, rt::JsonValue::of(d.grid));
    drafting.insert("snap"_s, rt::JsonValue::of(d.snap));
    drafting.insert("ortho"_s, rt::JsonValue::of(d.ortho));
    drafting.insert("polar"_s, rt::JsonValue::of(d.polar));
    drafting.insert("osnap"_s, rt::JsonValue::of(d.osnap));
    drafting.insert("otrack"_s, rt::JsonValue::of(d.otrack));
    drafting.insert("lineweights"_s, rt::JsonValue::of(d.lineweights));
    drafting.insert("dynamicInput"_s, rt::JsonValue::of(d.dynamicInput));
    drafting.insert("pickStyle"_s, rt::JsonValue::of(d.pickStyle));
    out.insert("drafting"_s, std::move(drafting));
    return out.toText(true);
}

void writeSettings(AppStateAccessor access) {
    AppState& st = access();
    if (st.settings == st.savedSettings) return;
    rt::Str path = dataFilePath(st.dataFolder, "settings.json"_s);
    if (path.empty()) return;
    rt::Str previous = readFile(path).value_or(rt::Str());
    // A settings file that is there but can't be parsed is left alone rather than replaced.
    if (!previous.empty()) {
        rt::Result<rt::JsonValue> old = rt::JsonValue::parse(previous);
        if (!old || old->kind() != rt::JsonKind::Object) return;
    }
    if (rt::fileWriteText(path, mergeSettingsText(previous, st.settings))) st.savedSettings = st.settings;
}

std::optional<ReportBranding> readReportBranding(const rt::Str& text) {
    rt::Result<rt::JsonValue> doc = rt::JsonValue::parse(text);
    if (!doc || doc->kind() != rt::JsonKind::Object) return std::nullopt;
    ReportBranding b;
    rt::Str* fields[] = {&b.firm, &b.preparedBy, &b.checkedBy, &b.logo};
    const char* keys[] = {"firm", "preparedBy", "checkedBy", "logo"};
    for (int i = 0; i < 4; ++i) {
        rt::JsonRef v = doc->get(rt::Str(keys[i]));
        if (!v) continue;
        if (v.kind() != rt::JsonKind::String) return std::nullopt;
        *fields[i] = v.asString().value_or(rt::Str());
    }
    return b;
}

rt::Str ownExecutablePath() {
    // The kernel's link names the running program directly; no other program is asked.
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return rt::Str::fromUtf8(std::string_view(buffer, static_cast<size_t>(n))).value_or(rt::Str());
}

rt::Str welcomeLine() {
    return "Zedarez "_s + appField(2) +
           ". Start a new project (Cmd+N, NEW) or open one (Cmd+O, OPEN); Cmd+K finds any command."_s;
}

void startUp(AppStateAccessor access) {
    {
        AppState& st = access();
        if (st.started) return;
        st.started = true;
        st.scriptedRun = rt::envGet("ROVIR_SCRIPT"_s).has_value();
        st.dataFolder = dataFolder();
        st.benchmarkRun = rt::envGet("DORERIR_BENCH"_s).has_value();
        if (std::optional<rt::Str> text = readFile(dataFilePath(st.dataFolder, "settings.json"_s))) {
            UserSettings s = st.settings;
            if (readSettings(*text, s)) st.settings = s;
        }
        st.savedSettings = st.settings;
        st.startTime = rt_time_now();
        st.appMessages = rt::List<rt::Str>{welcomeLine()};
        if (std::optional<rt::Str> text = readFile(updatesFilePath(st.dataFolder))) {
            if (std::optional<UpdatePrefs> p = readUpdatePrefs(*text)) {
                st.update.autoCheck = p->autoCheck;
                st.update.autoInstall = p->autoInstall;
                st.update.lastCheck = p->lastCheck;
                st.update.skip = p->skip;
            }
        }
        st.update.loadedAt = rt_time_now();
        if (updatesEnabled()) st.update.exePath = ownExecutablePath();
        rt::Str report = dataFilePath(st.dataFolder, "report.json"_s);
        if (!report.empty() && rt::fileExists(report))
            if (std::optional<rt::Str> text = readFile(report))
                if (std::optional<ReportBranding> b = readReportBranding(*text)) {
                    st.reportBranding = *b;
                    st.reportBrandingForm = *b;
                }
    }
    ui::every(1.0, rt::fn(rt::borrow(access), [](AppStateAccessor a) { autosaveTick(a); }));
}

void autosaveTick(AppStateAccessor access) {
    writeSettings(access);
    if (automaticCheckDue(access(), rt_time_now())) updaterStatus(access, false);
}

void openFile(AppStateAccessor access, const rt::Str& path) {
    rt::Str name = rt::pathFileName(path);
    if (!rt::fileExists(path)) {
        postMessage(access, name + " can't be read."_s);
        return;
    }
    // Stand-in: reading drawings and projects belongs to the documents subsystem.
    reportNotAvailable(access, "Opening "_s + name);
}

void dropFile(AppStateAccessor access, const rt::Str& path) {
    rt::Str ext = rt::pathExtension(path).lowercased();
    if (ext == "dwg"_s || ext == "dxf"_s || ext == "zedarez"_s || ext == "xml"_s) {
        openFile(access, path);
        return;
    }
    bool open = hasCurrentDocument(access());
    if (open && (ext == "png"_s || ext == "jpg"_s || ext == "jpeg"_s)) {
        reportNotAvailable(access, "Attaching an image"_s);
        return;
    }
    if (open && ext == "scr"_s) {
        reportNotAvailable(access, "Running a script file"_s);
        return;
    }
    static constexpr const char* imports[] = {"csv", "txt", "pnt",     "nez",  "pnezd", "xyz", "las",
                                              "laz", "tif", "tiff",    "asc",  "shp",   "geojson",
                                              "json", "kml", "kmz",    "rw5",  "sdr",   "gsi"};
    for (const char* k : imports)
        if (ext.view() == k) {
            // Stand-in: the import dialogs belong to the civil dialog subsystem.
            ui::ui_toast("Zedarez can't import "_s + rt::pathFileName(path), 2.5);
            return;
        }
    ui::ui_toast("Zedarez opens .zedarez projects, LandXML (.xml), .dwg and .dxf files"_s, 2.5);
}

} // namespace zed::shell
