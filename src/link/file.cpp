#include "link/file.hpp"

#include "dxf/read.hpp"
#include "link/dxf_out.hpp"
#include "link/site_codec.hpp"
#include "rt/codec.hpp"
#include "rt/dates.hpp"
#include "rt/env.hpp"
#include "rt/files.hpp"
#include "rt/json.hpp"

#include <string>

namespace zed::link {

using namespace rt::literals;

namespace {

constexpr int64_t kHeaderWindow = int64_t(1) << 20;
// Deflate can't expand data by more than about 1032 to 1, so a stream that inflates past this many
// times its own size is damage, and the cap keeps a hostile file from filling memory.
constexpr int64_t kInflateRatio = 1100;
constexpr int64_t kInflateMax = int64_t(1) << 32;

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trimEnd(std::string_view s) {
    while (!s.empty() && isSpace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}
std::string_view trim(std::string_view s) {
    s = trimEnd(s);
    while (!s.empty() && isSpace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    return s;
}

bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int n = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || i + static_cast<size_t>(n) >= s.size()) return false;
        uint32_t cp = c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((n == 1 && cp < 0x80) || (n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += static_cast<size_t>(n) + 1;
    }
    return true;
}

// A line as text: bytes that aren't UTF-8 read as the empty text.
std::string_view lineText(std::string_view bytes, int64_t from, int64_t to) {
    std::string_view s = bytes.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
    return validUtf8(s) ? s : std::string_view();
}

// Characters (scalar values) from position `first` up to, not including, `last`.
std::string_view characters(std::string_view s, int64_t first, int64_t last) {
    size_t i = 0, start = s.size();
    for (int64_t ch = 0; i < s.size() && ch < last; ++ch) {
        if (ch == first) start = i;
        unsigned char c = static_cast<unsigned char>(s[i]);
        i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    }
    if (start >= s.size()) return {};
    return s.substr(start, std::min(i, s.size()) - start);
}

std::optional<int64_t> parseDecimal(std::string_view t) {
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    if (i == t.size()) return std::nullopt;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        int d = t[i] - '0';
        if (v > (INT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return neg ? -v : v;
}

struct ProjectHeader {
    rt::Str format = "zedarez"_s;
    int64_t version = 1;
    rt::Str appName = "Zedarez"_s;
    rt::Str appVersion;
    rt::Str saved;
    rt::Str dxfVersion = "AC1032"_s;
    int64_t dxfBytes = 0;
    int64_t siteBytes = 0;
    rt::Str siteEncoding = "msgpack+zlib"_s;
    bool metric = true;
    rt::Str projectName;
    int64_t objects = 0;
    int64_t points = 0;
};

template <class T, class Read> bool headerField(rt::JsonRef obj, const rt::Str& key, T& out, Read read) {
    rt::JsonRef v = obj.get(key);
    if (!v.present()) return true;
    auto r = read(v);
    if (!r) return false;
    out = *r;
    return true;
}

std::optional<ProjectHeader> decodeHeader(rt::JsonRef v) {
    if (v.tag() != rt::JsonTag::Object) return std::nullopt;
    ProjectHeader h;
    bool ok = headerField(v, "format"_s, h.format, readText) &&
              headerField(v, "version"_s, h.version, readInteger) &&
              headerField(v, "appName"_s, h.appName, readText) &&
              headerField(v, "appVersion"_s, h.appVersion, readText) &&
              headerField(v, "saved"_s, h.saved, readText) &&
              headerField(v, "dxfVersion"_s, h.dxfVersion, readText) &&
              headerField(v, "dxfBytes"_s, h.dxfBytes, readInteger) &&
              headerField(v, "siteBytes"_s, h.siteBytes, readInteger) &&
              headerField(v, "siteEncoding"_s, h.siteEncoding, readText) &&
              headerField(v, "metric"_s, h.metric, readBool) &&
              headerField(v, "projectName"_s, h.projectName, readText) &&
              headerField(v, "objects"_s, h.objects, readInteger) &&
              headerField(v, "points"_s, h.points, readInteger);
    if (!ok) return std::nullopt;
    return h;
}

rt::Result<core::Drawing> fail(std::string message) {
    return rt::Result<core::Drawing>::fail(rt::Str(message));
}

const char* kDamaged = "this Zedarez project file is damaged: ";

template <class T>
void noteMissing(const rt::Set<core::Handle>& handles, const core::IdList<T>& list, rt::List<int64_t>& ids) {
    for (const T& o : list)
        if (graphicsMissing(handles, o.graphics)) ids.push(o.id);
}

template <class T> std::optional<rt::Str> nameIn(const core::IdList<T>& list, int64_t id) {
    if (auto at = list.indexOfId(id)) return list[*at].name;
    return std::nullopt;
}

rt::Str objectName(const core::Site& s, int64_t id) {
    for (auto n : {nameIn(s.surfaces, id), nameIn(s.alignments, id), nameIn(s.profiles, id),
                   nameIn(s.profileViews, id), nameIn(s.assemblies, id), nameIn(s.corridors, id),
                   nameIn(s.sampleGroups, id), nameIn(s.featureLines, id), nameIn(s.gradingGroups, id),
                   nameIn(s.catchments, id), nameIn(s.pipeNetworks, id), nameIn(s.pressureNetworks, id),
                   nameIn(s.parcelSites, id), nameIn(s.viewFrameGroups, id)})
        if (n) return *n;
    return rt::Str();
}

// Civil objects whose drawn entities were deleted by another program.
//
// Stand-in for the civil drawing's redraw of one object, which is not built yet: rather than draw
// the object here, its drawn stamp is forgotten (and the points' stamp reset), so the rebuild engine,
// which redraws whatever has no current drawn stamp, draws it again on its next pass. The note says
// so instead of claiming a redraw that has not happened.
void redrawChangedOutside(core::Drawing& d) {
    rt::Set<core::Handle> handles;
    for (const core::Entity& e : d.entities)
        handles.insert(e.handle);
    core::Site& s = d.site;
    rt::List<int64_t> ids;
    noteMissing(handles, s.surfaces, ids);
    noteMissing(handles, s.alignments, ids);
    noteMissing(handles, s.profiles, ids);
    noteMissing(handles, s.profileViews, ids);
    noteMissing(handles, s.assemblies, ids);
    noteMissing(handles, s.corridors, ids);
    noteMissing(handles, s.sampleGroups, ids);
    noteMissing(handles, s.featureLines, ids);
    noteMissing(handles, s.gradingGroups, ids);
    noteMissing(handles, s.catchments, ids);
    noteMissing(handles, s.pipeNetworks, ids);
    noteMissing(handles, s.pressureNetworks, ids);
    noteMissing(handles, s.parcelSites, ids);
    noteMissing(handles, s.viewFrameGroups, ids);
    bool points = false;
    for (const core::CogoPoint& p : s.points)
        if (graphicsMissing(handles, p.graphics)) {
            points = true;
            break;
        }
    for (int64_t id : ids) {
        s.drawnStamps.remove(id);
        d.importNotes.push(rt::Str(objectName(s, id).str() +
                                   " will be drawn again (its graphics were changed outside Zedarez)"));
    }
    if (points) {
        s.pointsStamp = -1;
        d.importNotes.push("Points will be drawn again (their graphics were changed outside Zedarez)"_s);
    }
}

} // namespace

rt::List<int64_t> findLineEnds(std::string_view bytes, int64_t n, int64_t m) {
    rt::List<int64_t> out;
    int64_t end = std::min<int64_t>(m, static_cast<int64_t>(bytes.size()));
    for (int64_t i = 0; i < end && out.size() < n; ++i)
        if (bytes[static_cast<size_t>(i)] == '\n') out.push(i);
    return out;
}

bool graphicsMissing(const rt::Set<core::Handle>& handles, const rt::List<core::Handle>& graphics) {
    for (core::Handle h : graphics)
        if (!handles.contains(h)) return true;
    return false;
}

bool isProjectFile(std::string_view bytes) {
    rt::List<int64_t> ends = findLineEnds(bytes, 2, 64);
    if (ends.size() < 2) return false;
    if (trim(lineText(bytes, 0, ends[0])) != "999") return false;
    std::string_view line2 = trimEnd(lineText(bytes, ends[0] + 1, ends[1]));
    return line2.starts_with("ZEDAREZ ");
}

rt::Bytes writeProject(const core::Drawing& drawing) {
    DxfText dxf = writeDrawingDxf(drawing);
    const core::Site& s = drawing.site;

    rt::Bytes site;
    site = rt::compress(encodeSiteMsgpack(s), "zlib"_s);

    rt::List<rt::Str> info = rt::appInfo();
    rt::Str appVersion = info.size() > 2 ? info[2] : rt::Str();
    int64_t objects = s.pointGroups.size() + s.surfaces.size() + s.alignments.size() + s.profiles.size() +
                      s.profileViews.size() + s.assemblies.size() + s.corridors.size() +
                      s.sampleGroups.size() + s.featureLines.size() + s.gradingGroups.size() +
                      s.pipeNetworks.size() + s.pressureNetworks.size() + s.catchments.size() +
                      s.parcelSites.size() + s.viewFrameGroups.size();

    rt::JsonValue h = rt::JsonValue::object();
    h.insert("format"_s, rt::JsonValue::of("zedarez"_s));
    h.insert("version"_s, rt::JsonValue::of(formatVersion));
    h.insert("appName"_s, rt::JsonValue::of("Zedarez"_s));
    h.insert("appVersion"_s, rt::JsonValue::of(appVersion));
    h.insert("saved"_s, rt::JsonValue::of(rt::dateFormat(rt::timeNow(), "yyyy-MM-dd HH:mm"_s, ""_s)));
    h.insert("dxfVersion"_s, rt::JsonValue::of("AC1032"_s));
    h.insert("dxfBytes"_s, rt::JsonValue::of(static_cast<int64_t>(dxf.text.size())));
    h.insert("siteBytes"_s, rt::JsonValue::of(site.size()));
    h.insert("siteEncoding"_s, rt::JsonValue::of("msgpack+zlib"_s));
    h.insert("metric"_s, rt::JsonValue::of(s.settings.metric));
    h.insert("projectName"_s, rt::JsonValue::of(s.settings.projectName));
    h.insert("objects"_s, rt::JsonValue::of(objects));
    h.insert("points"_s, rt::JsonValue::of(s.points.size()));

    std::string head = "999\nZEDAREZ " + std::to_string(formatVersion) + "\n999\n" + h.toText().str() + "\n";
    rt::Bytes out = rt::Bytes::of(head);
    out.append(dxf.text);
    out.append(site.view());
    return out;
}

rt::Result<core::Drawing> readProject(std::string_view bytes) {
    if (!isProjectFile(bytes)) return fail("this isn't a Zedarez project file");
    rt::List<int64_t> ends = findLineEnds(bytes, 4, kHeaderWindow);
    if (ends.size() < 4) return fail(std::string(kDamaged) + "its header is cut short");

    std::string_view marker = trimEnd(lineText(bytes, ends[0] + 1, ends[1]));
    std::string_view numberText = trim(characters(marker, 8, 64));
    std::optional<int64_t> number = parseDecimal(numberText);
    if (!number || *number <= 0)
        return fail(std::string(kDamaged) + "its format version \"" + std::string(numberText) +
                    "\" isn't a number");
    if (*number > formatVersion)
        return fail("this project was saved by a newer Zedarez (file format " + std::to_string(*number) +
                    "); this Zedarez reads format " + std::to_string(formatVersion) +
                    " \u2014 update Zedarez to open it");

    rt::clearLastError();
    std::string_view headerText = trimEnd(lineText(bytes, ends[2] + 1, ends[3]));
    rt::Result<rt::JsonValue> json = rt::JsonValue::parse(rt::Str(headerText));
    if (!json) return fail(std::string(kDamaged) + "its header can't be read (" + json.error().str() + ")");
    std::optional<ProjectHeader> header = decodeHeader(json->ref());
    if (!header)
        return fail(std::string(kDamaged) +
                    "its header can't be read (the JSON doesn't have the shape of this type)");
    if (header->format.view() != "zedarez")
        return fail("this isn't a Zedarez project file (its header says \"" + header->format.str() + "\")");

    // Part sizes come from outside: each must lie between 0 and the bytes that are left, and their
    // sum is formed only once both are known to fit, so it cannot overflow.
    int64_t start = ends[3] + 1;
    int64_t length = static_cast<int64_t>(bytes.size());
    if (header->dxfBytes < 0 || header->siteBytes < 0)
        return fail(std::string(kDamaged) + "its header gives a part a size below 0");
    int64_t left = length - start;
    if (header->dxfBytes > left || header->siteBytes > left - header->dxfBytes) {
        // Both sizes are at most INT64_MAX; the total is reported in unsigned arithmetic, which
        // holds their sum.
        uint64_t total = static_cast<uint64_t>(start) + static_cast<uint64_t>(header->dxfBytes) +
                         static_cast<uint64_t>(header->siteBytes);
        if (total < static_cast<uint64_t>(header->dxfBytes) || total > uint64_t(INT64_MAX))
            return fail(
                "this Zedarez project file is cut short: its header gives part sizes larger than any file");
        return fail("this Zedarez project file is cut short: " +
                    std::to_string(total - static_cast<uint64_t>(length)) + " of its " +
                    std::to_string(total) + " bytes are missing");
    }

    rt::Result<core::Drawing> drawing =
        dxf::readDrawing(bytes.substr(static_cast<size_t>(start), static_cast<size_t>(header->dxfBytes)));
    if (!drawing) return fail("the drawing in this project can't be read: " + drawing.error().str());

    std::string_view sitePart =
        bytes.substr(static_cast<size_t>(start + header->dxfBytes), static_cast<size_t>(header->siteBytes));
    rt::Bytes packed;
    if (header->siteEncoding.view() == "msgpack+zlib") {
        int64_t cap = std::min<int64_t>(kInflateMax, header->siteBytes * kInflateRatio + 4096);
        std::optional<rt::Bytes> inflated = rt::decompress(rt::Bytes::of(sitePart), "zlib"_s, cap);
        if (!inflated) return fail("the civil objects in this project can't be read: their data is damaged");
        packed = std::move(*inflated);
    } else if (header->siteEncoding.view() == "msgpack") {
        packed = rt::Bytes::of(sitePart);
    } else {
        return fail("the civil objects in this project are stored as \"" + header->siteEncoding.str() +
                    "\", which this Zedarez can't read \u2014 update Zedarez to open it");
    }

    rt::clearLastError();
    rt::Result<rt::JsonValue> tree = rt::JsonValue::fromMsgpack(packed);
    packed = rt::Bytes();
    std::string reason;
    if (!tree) {
        reason = tree.error().str();
    } else if (tree->ref().isNull()) {
        rt::Str last = rt::lastError();
        reason = last.empty() ? kShapeMessage : last.str();
    } else {
        rt::Result<core::Site> site = decodeSite(tree->ref());
        if (site) {
            tree = rt::JsonValue();
            core::Drawing d = std::move(drawing.value());
            d.site = std::move(site.value());
            redrawChangedOutside(d);
            return d;
        }
        reason = site.error().str();
    }
    if (reason.empty()) reason = kShapeMessage;
    return fail("the civil objects in this project can't be read (" + reason + ")");
}

rt::Result<void> saveProject(const rt::Str& path, const core::Drawing& drawing) {
    return rt::fileWriteBytes(path, writeProject(drawing));
}

rt::Result<core::Drawing> openProject(const rt::Str& path) {
    rt::Result<rt::Bytes> bytes = rt::fileReadAll(path);
    if (!bytes) return rt::Result<core::Drawing>::fail(bytes.error());
    return readProject(bytes->view());
}

} // namespace zed::link
