#include "shell/app_prefs.hpp"

#include "rt/env.hpp"
#include "rt/files.hpp"
#include "rt/json.hpp"

#include <array>

namespace zed::shell {

namespace {

// The keys of "snaps", in the order of the record's list.
constexpr std::array<const char*, 14> kSnapKeys = {"endpoint",  "midpoint",  "center",        "geocenter",
                                                   "node",      "quadrant",  "intersection",  "apparent",
                                                   "extension", "insertion", "perpendicular", "tangent",
                                                   "nearest",   "parallel"};

rt::Str wrongKind(const char* key, const char* what) {
    return rt::Str("The settings file could not be read: \""_s) + rt::Str(key) + rt::Str("\" is not "_s) +
           rt::Str(what) + "."_s;
}

// Each reader leaves the field alone when the key is absent and fails when it has another kind.
bool readBool(rt::JsonRef obj, const char* key, bool& out, rt::Str& error) {
    rt::JsonRef v = obj.get(rt::Str(key));
    if (!v) return true;
    if (v.tag() != rt::JsonTag::Bool) return error = wrongKind(key, "true or false"), false;
    out = *v.asBool();
    return true;
}
bool readInt(rt::JsonRef obj, const char* key, int64_t& out, rt::Str& error) {
    rt::JsonRef v = obj.get(rt::Str(key));
    if (!v) return true;
    if (v.tag() != rt::JsonTag::Integer) return error = wrongKind(key, "a whole number"), false;
    out = *v.asInt();
    return true;
}
bool readFloat(rt::JsonRef obj, const char* key, double& out, rt::Str& error) {
    rt::JsonRef v = obj.get(rt::Str(key));
    if (!v) return true;
    if (v.tag() != rt::JsonTag::Integer && v.tag() != rt::JsonTag::Float)
        return error = wrongKind(key, "a number"), false;
    out = *v.asFloat();
    return true;
}
bool readText(rt::JsonRef obj, const char* key, rt::Str& out, rt::Str& error) {
    rt::JsonRef v = obj.get(rt::Str(key));
    if (!v) return true;
    if (v.tag() != rt::JsonTag::String) return error = wrongKind(key, "a text"), false;
    out = *v.asString();
    return true;
}
bool readTexts(rt::JsonRef obj, const char* key, rt::List<rt::Str>& out, rt::Str& error) {
    rt::JsonRef v = obj.get(rt::Str(key));
    if (!v) return true;
    if (v.tag() != rt::JsonTag::Array) return error = wrongKind(key, "a list of texts"), false;
    rt::List<rt::Str> items;
    for (int64_t i = 0; i < v.count(); ++i) {
        if (v[i].tag() != rt::JsonTag::String) return error = wrongKind(key, "a list of texts"), false;
        items.push(*v[i].asString());
    }
    out = items;
    return true;
}

} // namespace

rt::Str userDataFolder() {
    if (std::optional<rt::Str> dir = rt::envGet("DORERIR_DATA"_s)) return *dir;
    rt::List<rt::Str> info = rt::appInfo();
    const rt::Str id = info.size() > 1 && !info[1].empty() ? info[1] : "Zedarez"_s;
    return rt::appDataDir(id);
}

rt::Str settingsPath() {
    return rt::pathJoin(userDataFolder(), "settings.json"_s);
}

int32_t appearanceFromText(const rt::Str& text) {
    rt::Result<rt::JsonValue> parsed = rt::JsonValue::parse(text);
    if (!parsed) return 0;
    const rt::JsonValue& root = *parsed;
    if (root.ref().tag() != rt::JsonTag::Object) return 0;
    rt::JsonRef v = root.get("appearance"_s);
    rt::Str word = "system"_s;
    if (v) {
        if (v.tag() != rt::JsonTag::String) return 0;
        word = *v.asString();
    }
    if (word == "light"_s) return 1;
    if (word == "dark"_s) return 2;
    return 0;
}

int32_t readAppearanceSetting() {
    rt::Result<rt::Str> text = rt::fileReadText(settingsPath());
    if (!text) return 0;
    return appearanceFromText(*text);
}

void setDraftingSettings(AppStateBinding binding, const cmd::DraftingSettings& settings) {
    AppState& app = binding();
    app.settings.drafting = settings;
    for (int64_t i = 0; i < app.documents.size(); ++i) {
        app.documents.update(i, [&](OpenDocument& d) {
            d.state.settings = settings;
            d.viewRevision = rt::addChecked(d.viewRevision, int64_t(1));
        });
    }
}

rt::Result<cmd::DraftingSettings> draftingFromJson(rt::JsonRef o) {
    cmd::DraftingSettings s;
    rt::Str e;
    bool ok = readBool(o, "osnap", s.osnap, e);
    if (ok) {
        rt::JsonRef snaps = o.get("snaps"_s);
        if (snaps) {
            if (snaps.tag() != rt::JsonTag::Object) {
                ok = false;
                e = wrongKind("snaps", "an object");
            } else {
                rt::List<bool> flags = s.snaps;
                for (size_t i = 0; ok && i < kSnapKeys.size(); ++i) {
                    bool f = flags[int64_t(i)];
                    ok = readBool(snaps, kSnapKeys[i], f, e);
                    flags.set(int64_t(i), f);
                }
                s.snaps = flags;
            }
        }
    }
    ok = ok && readBool(o, "ortho", s.ortho, e) && readBool(o, "polar", s.polar, e) &&
         readFloat(o, "polarIncrement", s.polarIncrement, e) && readBool(o, "otrack", s.otrack, e) &&
         readBool(o, "grid", s.grid, e) && readBool(o, "snap", s.snap, e) && readFloat(o, "gridX", s.gridX, e) &&
         readFloat(o, "gridY", s.gridY, e) && readFloat(o, "snapX", s.snapX, e) &&
         readFloat(o, "snapY", s.snapY, e) && readBool(o, "dynamicInput", s.dynamicInput, e) &&
         readBool(o, "lineweights", s.lineweights, e) && readInt(o, "pickbox", s.pickbox, e) &&
         readInt(o, "aperture", s.aperture, e) && readBool(o, "pickFirst", s.pickFirst, e) &&
         readInt(o, "pickStyle", s.pickStyle, e) && readTexts(o, "fontPaths", s.fontPaths, e) &&
         readText(o, "fontAlt", s.fontAlt, e);
    if (!ok) return rt::Result<cmd::DraftingSettings>::fail(e);
    return s;
}

rt::JsonValue draftingToJson(const cmd::DraftingSettings& s) {
    rt::JsonValue o = rt::JsonValue::object();
    o.insert("osnap"_s, rt::JsonValue::of(s.osnap));
    rt::JsonValue snaps = rt::JsonValue::object();
    for (size_t i = 0; i < kSnapKeys.size(); ++i) {
        const bool on = int64_t(i) < s.snaps.size() && s.snaps[int64_t(i)];
        snaps.insert(rt::Str(kSnapKeys[i]), rt::JsonValue::of(on));
    }
    o.insert("snaps"_s, std::move(snaps));
    o.insert("ortho"_s, rt::JsonValue::of(s.ortho));
    o.insert("polar"_s, rt::JsonValue::of(s.polar));
    o.insert("polarIncrement"_s, rt::JsonValue::of(s.polarIncrement));
    o.insert("otrack"_s, rt::JsonValue::of(s.otrack));
    o.insert("grid"_s, rt::JsonValue::of(s.grid));
    o.insert("snap"_s, rt::JsonValue::of(s.snap));
    o.insert("gridX"_s, rt::JsonValue::of(s.gridX));
    o.insert("gridY"_s, rt::JsonValue::of(s.gridY));
    o.insert("snapX"_s, rt::JsonValue::of(s.snapX));
    o.insert("snapY"_s, rt::JsonValue::of(s.snapY));
    o.insert("dynamicInput"_s, rt::JsonValue::of(s.dynamicInput));
    o.insert("lineweights"_s, rt::JsonValue::of(s.lineweights));
    o.insert("pickbox"_s, rt::JsonValue::of(s.pickbox));
    o.insert("aperture"_s, rt::JsonValue::of(s.aperture));
    o.insert("pickFirst"_s, rt::JsonValue::of(s.pickFirst));
    o.insert("pickStyle"_s, rt::JsonValue::of(s.pickStyle));
    rt::JsonValue paths = rt::JsonValue::array();
    for (const rt::Str& p : s.fontPaths)
        paths.push(rt::JsonValue::of(p));
    o.insert("fontPaths"_s, std::move(paths));
    o.insert("fontAlt"_s, rt::JsonValue::of(s.fontAlt));
    return o;
}

rt::Result<UserSettings> settingsFromText(const rt::Str& text) {
    rt::Result<rt::JsonValue> parsed = rt::JsonValue::parse(text);
    if (!parsed) return rt::Result<UserSettings>::fail("The settings file could not be read: "_s + parsed.error());
    rt::JsonRef root = parsed->ref();
    if (root.tag() != rt::JsonTag::Object)
        return rt::Result<UserSettings>::fail("The settings file could not be read: it does not hold an object."_s);
    UserSettings s;
    rt::Str e;
    if (!readText(root, "appearance", s.appearance, e) || !readText(root, "newStandard", s.newStandard, e))
        return rt::Result<UserSettings>::fail(e);
    rt::JsonRef d = root.get("settings"_s);
    if (d) {
        if (d.tag() != rt::JsonTag::Object) return rt::Result<UserSettings>::fail(wrongKind("settings", "an object"));
        rt::Result<cmd::DraftingSettings> drafting = draftingFromJson(d);
        if (!drafting) return rt::Result<UserSettings>::fail(drafting.error());
        s.drafting = *drafting;
    }
    return s;
}

rt::Result<UserSettings> readUserSettings() {
    rt::Result<rt::Str> text = rt::fileReadText(settingsPath());
    // No file yet is the first run: the defaults, without a message.
    if (!text) return UserSettings{};
    return settingsFromText(*text);
}

rt::Str settingsText(const UserSettings& settings, const rt::Str& oldText) {
    rt::JsonValue o = rt::JsonValue::object();
    o.insert("appearance"_s, rt::JsonValue::of(settings.appearance));
    o.insert("newStandard"_s, rt::JsonValue::of(settings.newStandard));
    o.insert("settings"_s, draftingToJson(settings.drafting));
    // Members that other parts of the program (or a newer version) keep in the same file stay.
    if (!oldText.empty()) {
        rt::Result<rt::JsonValue> old = rt::JsonValue::parse(oldText);
        if (old && old->ref().tag() == rt::JsonTag::Object) {
            for (int64_t i = 0; i < old->count(); ++i) {
                std::optional<rt::Str> k = old->key(i);
                if (!k || *k == "appearance"_s || *k == "newStandard"_s || *k == "settings"_s) continue;
                rt::Result<rt::JsonValue> copy = rt::JsonValue::parse(
                    rt::Str::adopt(rt_json_write_text((*old)[i].node(), 0)));
                if (copy) o.insert(*k, std::move(const_cast<rt::JsonValue&>(*copy)));
            }
        }
    }
    return o.toText(false);
}

bool writeUserSettings(const UserSettings& settings, rt::Str& lastWritten) {
    const rt::Str path = settingsPath();
    rt::Result<rt::Str> old = rt::fileReadText(path);
    const rt::Str oldText = old ? *old : rt::Str();
    const rt::Str text = settingsText(settings, oldText);
    if (text == lastWritten) return true;
    if (old && !settingsFromText(oldText)) {
        // The user's damaged file is kept beside the new one instead of being overwritten.
        if (!rt::fileCopy(path, path + ".damaged"_s)) return false;
    }
    if (!rt::fileWriteText(path, text)) return false;
    lastWritten = text;
    return true;
}

} // namespace zed::shell
