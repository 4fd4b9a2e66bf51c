// The OBJECTS section, read into the working record, and the passes after all sections that tie it
// to the drawing: style names, scales, layouts with their page setups, images and clips, groups,
// MTEXT columns, fields and dimension associations.
#include "dxf/read_state.hpp"

#include "core/entity_types.hpp"
#include "core/style_defaults.hpp"
#include "core/tables.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <unordered_set>

namespace zed::dxf {

using namespace rt::literals;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// The longest field code a FIELD may expand to; a file whose fields reach further is cut there.
constexpr size_t kMaxFieldCode = 65536;

double rv(const DxfTags& t, int64_t i) { return parseReal(t.value(i)).value_or(0.0); }

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}


core::PageSetup readPlotSettings(const DxfTags& t, int64_t s, int64_t e) {
    core::PageSetup p;
    p.name = findText(t, s, e, 1, rt::Str());
    rt::Str device = findText(t, s, e, 2, "None"_s);
    p.plotDevice = device.trimmed().empty() || device.lowercased() == "none_device"_s ? "None"_s : device;
    std::string paper = findText(t, s, e, 4, rt::Str()).str();
    std::replace(paper.begin(), paper.end(), '_', ' ');
    p.paper = rt::Str(paper);
    p.paperWidth = findReal(t, s, e, 44, 297.0);
    p.paperHeight = findReal(t, s, e, 45, 420.0);
    p.margins = rt::List<double>{findReal(t, s, e, 40, 0), findReal(t, s, e, 41, 0), findReal(t, s, e, 42, 0),
                                 findReal(t, s, e, 43, 0)};
    p.rotation = std::clamp<int64_t>(findInt(t, s, e, 73, 0), 0, 3);
    p.inches = findInt(t, s, e, 72, 1) == 0;
    static const char* const areas[] = {"display", "extents", "limits", "view", "window"};
    int64_t area = findInt(t, s, e, 74, 5);
    p.plotArea = rt::Str(area >= 0 && area <= 4 ? areas[area] : "layout");
    p.windowMinX = findReal(t, s, e, 48, 0), p.windowMinY = findReal(t, s, e, 49, 0);
    p.windowMaxX = findReal(t, s, e, 140, 0), p.windowMaxY = findReal(t, s, e, 141, 0);
    p.plotViewName = findText(t, s, e, 6, rt::Str());
    int64_t flags = findInt(t, s, e, 70, 688), fit = findInt(t, s, e, 75, 16);
    p.fitToPaper = fit == 0 && (flags & 16) != 0;
    double n = findReal(t, s, e, 142, 1.0), d = findReal(t, s, e, 143, 1.0), f = findReal(t, s, e, 147, 1.0);
    if ((flags & 16) && fit != 0 && f > 0 && d > 0 && std::abs(n / d - f) > 1e-9 * f) {
        n = f, d = 1.0;
    } else {
        if (!(n > 0)) n = 1.0;
        if (!(d > 0)) d = 1.0;
    }
    p.scalePaper = n, p.scaleDrawing = d;
    p.scaleLineweights = (flags & 64) != 0;
    p.plotCentered = (flags & 4) != 0;
    p.offsetX = findReal(t, s, e, 46, 0), p.offsetY = findReal(t, s, e, 47, 0);
    p.plotStyleTable = findText(t, s, e, 7, rt::Str());
    p.plotStyles = (flags & 32) != 0;
    p.plotLineweights = (flags & 128) != 0;
    p.drawViewportsFirst = (flags & 512) != 0;
    p.plotHidden = (flags & 8) != 0;
    p.shadePlot = findInt(t, s, e, 76, 0);
    return p;
}

const std::vector<std::pair<std::string, core::Handle>>& entriesOf(const DxfReadState& st, core::Handle h) {
    static const std::vector<std::pair<std::string, core::Handle>> none;
    auto it = st.dictionaries.find(h);
    return it == st.dictionaries.end() ? none : it->second;
}

// The last entry of a dictionary whose name matches (upper-cased when `fold`), else 0.
core::Handle entryOf(const DxfReadState& st, core::Handle dict, std::string_view name, bool fold) {
    core::Handle found = 0;
    for (const auto& [n, h] : entriesOf(st, dict))
        if (fold ? upper(n) == name : n == name) found = h;
    return found;
}

core::MLeaderStyle readMLeaderStyle(const DxfReadState& st, const DxfTags& t, int64_t i, int64_t own, int64_t re,
                                    core::Handle h) {
    core::MLeaderStyle m;
    m.handle = h;
    auto named = [&](const std::unordered_map<core::Handle, rt::Str>& map, int code, const rt::Str& fallback) {
        for (int64_t k = i + 1; k < own; ++k)
            if (t.code(k) == code) {
                auto it = map.find(parseHandle(t.value(k)));
                return it == map.end() ? fallback : it->second;
            }
        return fallback;
    };
    auto color = [&](int code, core::Color fallback) {
        for (int64_t k = i + 1; k < own; ++k)
            if (t.code(k) == code) return packedColor(parseInt(t.value(k)));
        return fallback;
    };
    m.textStyle = named(st.textStyleNames, 342, m.textStyle);
    m.textHeight = findReal(t, i, own, 45, m.textHeight);
    m.arrowSize = findReal(t, i, own, 44, m.arrowSize);
    m.landingGap = findReal(t, i, own, 42, m.landingGap);
    m.doglegLength = findReal(t, i, own, 43, m.doglegLength);
    m.textAlignment = findInt(t, i, own, 176, m.textAlignment - 1) + 1;
    m.annotative = findInt(t, i, own, 296, 0) != 0;
    m.leaderType = findInt(t, i, own, 173, m.leaderType);
    m.leaderColor = color(91, m.leaderColor);
    m.leaderLinetype = named(st.linetypeNames, 340, m.leaderLinetype);
    m.leaderLineweight = findInt(t, i, own, 92, m.leaderLineweight);
    m.arrowhead = named(st.blockRecordNames, 341, m.arrowhead);
    m.breakGap = findReal(t, i, own, 143, m.breakGap);
    m.maxLeaderPoints = findInt(t, i, own, 90, m.maxLeaderPoints);
    m.firstSegmentAngle = findReal(t, i, own, 40, m.firstSegmentAngle);
    m.secondSegmentAngle = findReal(t, i, own, 41, m.secondSegmentAngle);
    m.landingOn = findInt(t, i, own, 290, 1) != 0;
    m.doglegOn = findInt(t, i, own, 291, 1) != 0;
    m.scale = findReal(t, i, own, 142, m.scale);
    m.contentType = findInt(t, i, own, 170, m.contentType);
    m.defaultText = findText(t, i, own, 300, m.defaultText);
    m.textColor = color(93, m.textColor);
    m.textAngleType = findInt(t, i, own, 175, m.textAngleType);
    m.textAlwaysLeft = findInt(t, i, own, 297, 0) != 0;
    m.textFrame = findInt(t, i, own, 292, 0) != 0;
    m.leftAttachment = findInt(t, i, own, 174, m.leftAttachment);
    m.rightAttachment = findInt(t, i, own, 178, m.rightAttachment);
    m.attachmentDirection = findInt(t, i, own, 271, m.attachmentDirection);
    m.topAttachment = findInt(t, i, own, 273, m.topAttachment);
    m.bottomAttachment = findInt(t, i, own, 272, m.bottomAttachment);
    m.blockContent = named(st.blockRecordNames, 343, m.blockContent);
    m.blockConnection = findInt(t, i, own, 177, m.blockConnection);
    m.blockColor = color(94, m.blockColor);
    m.blockScale = findReal(t, i, own, 47, m.blockScale);
    std::string_view app;
    for (int64_t k = own; k < re; ++k) {
        if (t.code(k) == 1001) app = trim(t.value(k));
        else if (app == "DORERIR" && t.code(k) == 1000 && decodeName(t.value(k)) == "extendToText=1"_s)
            m.extendToText = true;
    }
    return m;
}

DxfTableStyle readTableStyle(const DxfTags& t, int64_t i, int64_t own, core::Handle h) {
    DxfTableStyle out;
    core::TableStyle& ts = out.style;
    ts = core::tableStyleDefaults();
    ts.name = rt::Str();
    ts.description = rt::Str();
    ts.flowUp = false;
    ts.horizontalMargin = ts.verticalMargin = 1.5;
    ts.handle = h;
    int64_t m = findSubclass(t, i, own, "AcDbTableStyle");
    if (m < 0) return out;
    std::vector<core::TableCellStyle> blocks;
    bool open = false, fillOn = false, hasFill = false;
    core::Color fill;
    core::TableCellStyle cur;
    auto close = [&] {
        if (!open) return;
        cur.fillOn = fillOn && hasFill;
        if (hasFill) cur.fillColor = fill;
        blocks.push_back(cur);
    };
    for (int64_t k = m + 1; k < own; ++k) {
        int code = t.code(k);
        std::string_view v = t.value(k);
        if (code == 7) {
            close();
            cur = core::TableCellStyle{};
            cur.textStyle = decodeEscapes(v);
            cur.textHeight = 4.5;
            cur.textColor = core::Color::byBlock();
            cur.alignment = 2;
            cur.borderVisible = true;
            cur.borderLineweight = -2;
            cur.borderColor = core::Color::byBlock();
            cur.flag = false;
            open = true;
            continue;
        }
        if (!open) {
            switch (code) {
            case 3: ts.description = decodeEscapes(v); break;
            case 40: ts.horizontalMargin = parseReal(v).value_or(0.0); break;
            case 41: ts.verticalMargin = parseReal(v).value_or(0.0); break;
            case 70: ts.flowUp = parseInt(v) == 1; break;
            case 280: out.titleSuppressed = parseInt(v) != 0; break;
            case 281: out.headerSuppressed = parseInt(v) != 0; break;
            default: break;
            }
            continue;
        }
        switch (code) {
        case 1: cur.text = decodeEscapes(v); break;
        case 62: cur.textColor = colorOf62(parseInt(v)); break;
        case 63: {
            int64_t c = parseInt(v);
            hasFill = c != 257;
            if (hasFill) fill = colorOf62(c);
            break;
        }
        case 64: cur.borderColor = colorOf62(parseInt(v)); break;
        case 140: cur.textHeight = parseReal(v).value_or(0.0); break;
        case 170: cur.alignment = parseInt(v); break;
        case 274: cur.borderLineweight = parseInt(v); break;
        case 283: fillOn = parseInt(v) != 0; break;
        case 284: cur.borderVisible = parseInt(v) != 0; break;
        default: break;
        }
    }
    close();
    if (blocks.size() >= 3) {
        ts.data = blocks[0];
        ts.title = blocks[1];
        ts.header = blocks[2];
        ts.title.flag = true;
    }
    return out;
}

} // namespace

// ---- The OBJECTS section ------------------------------------------------------------------------

void readObjects(DxfReadState& st, const DxfTags& t, int64_t s, int64_t e) {
    int64_t i = s;
    while (i < e && t.code(i) != 0) ++i;
    while (i < e) {
        int64_t re = std::min(recordEnd(t, i), e);
        std::string_view name = t.value(i);
        core::Handle h = findHandle(t, i, re, 5);
        seeHandle(st, h);
        int64_t own = xdataStart(t, i, re);
        if (name == "DIMASSOC") {
            DxfDimAssoc a;
            a.flags = findInt(t, i, own, 90, 0);
            core::Handle dim = 0;
            bool part = false, inRef = false;
            core::DimAssocRef ref;
            static const char* const snaps[] = {"end", "mid", "cen", "nod", "qua", "int", "ins",
                                                "per", "tan", "nea", "app", "par", "start"};
            for (int64_t k = i + 1; k < own; ++k) {
                int c = t.code(k);
                if (c == 100 && trim(t.value(k)) == "AcDbDimAssoc") part = true;
                if (!part) continue;
                if (c == 330 && dim == 0) dim = parseHandle(t.value(k));
                else if (c == 1 && trim(t.value(k)) == "AcDbOsnapPointRef") {
                    if (inRef && a.refs.size() < 64) a.refs.push_back(ref);
                    ref = core::DimAssocRef{};
                    inRef = true;
                } else if (inRef && c == 72) {
                    int64_t code = parseInt(t.value(k));
                    ref.snapKind = rt::Str(code >= 1 && code <= 13 ? snaps[code - 1] : "nea");
                } else if (inRef && c == 91) ref.subentity = parseInt(t.value(k));
                else if (inRef && c == 331) ref.objectHandle = parseHandle(t.value(k));
                else if (inRef && c == 332) ref.otherHandle = parseHandle(t.value(k));
            }
            if (inRef && a.refs.size() < 64) a.refs.push_back(ref);
            if (dim != 0) st.dimAssocs[dim] = std::move(a);
        } else if (name == "FIELD") {
            DxfFieldObject f;
            f.evaluator = findText(t, i, own, 1, rt::Str()).str();
            bool stopped = false, after90 = false;
            for (int64_t k = i + 1; k < own; ++k) {
                int c = t.code(k);
                if (c == 90) after90 = true;
                else if ((c == 2 || c == 3) && !stopped && !after90) {
                    if (f.code.size() < kMaxFieldCode) f.code += decodeEscapes(t.value(k)).view();
                } else if (c == 331) {
                    stopped = true;
                    if (f.objects.size() < 256) f.objects.push_back(parseHandle(t.value(k)));
                } else if (c == 360) {
                    stopped = true;
                    if (f.children.size() < 256) f.children.push_back(parseHandle(t.value(k)));
                }
            }
            st.fieldObjects[h] = std::move(f);
        } else if (name == "MLINESTYLE") {
            core::MLineStyle m;
            m.name = findText(t, i, own, 2, rt::Str());
            m.description = findText(t, i, own, 3, rt::Str());
            int64_t flags = findInt(t, i, own, 70, 0);
            m.showJoints = (flags & 2) != 0;
            m.startAngle = findReal(t, i, own, 51, 90) * kDeg;
            m.endAngle = findReal(t, i, own, 52, 90) * kDeg;
            bool after71 = false;
            core::Color fill = core::Color::byLayer();
            for (int64_t k = i + 1; k < own; ++k) {
                int c = t.code(k);
                if (c == 71) after71 = true;
                else if (!after71 && c == 62) fill = colorOf62(parseInt(t.value(k)));
                else if (after71 && c == 49 && m.elements.size() < 1000) m.elements.push(core::MLineElement{rv(t, k)});
                else if (after71 && c == 62 && !m.elements.empty())
                    m.elements.update(m.elements.size() - 1, [&](core::MLineElement& el) { el.color = colorOf62(parseInt(t.value(k))); });
                else if (after71 && c == 6 && !m.elements.empty())
                    m.elements.update(m.elements.size() - 1, [&](core::MLineElement& el) { el.linetype = decodeName(t.value(k)); });
            }
            if (flags & 1) m.fillColor = fill;
            m.handle = h;
            st.mlineStyles.push_back(std::move(m));
        } else if (name == "DICTIONARY" || name == "ACDBDICTIONARYWDFLT") {
            std::vector<std::pair<std::string, core::Handle>> entries;
            std::string pending;
            for (int64_t k = i + 1; k < re; ++k) {
                int c = t.code(k);
                if (c == 3) pending = decodeName(t.value(k)).str();
                else if ((c == 350 || c == 360) && !pending.empty()) {
                    core::Handle eh = parseHandle(t.value(k));
                    st.objectNames[eh] = rt::Str(pending);
                    entries.emplace_back(std::move(pending), eh);
                    pending.clear();
                }
            }
            if (findHandle(t, i, re, 330) == 0) {
                if (st.rootDictionary == 0) st.rootDictionary = h;
                for (const auto& [n, eh] : entries)
                    if (upper(n) == "ACAD_GROUP") st.groupDictionary = eh;
            }
            st.dictionaries[h] = std::move(entries);
        } else if (name == "MLEADERSTYLE") {
            st.mleaderStyles.push_back(readMLeaderStyle(st, t, i, own, re, h));
        } else if (name == "TABLESTYLE") {
            st.tableStyles.push_back(readTableStyle(t, i, own, h));
        } else if (name == "SCALE") {
            core::AnnoScale sc;
            sc.name = findText(t, i, own, 300, rt::Str());
            sc.paperUnits = findReal(t, i, own, 140, 1.0);
            sc.drawingUnits = findReal(t, i, own, 141, 1.0);
            st.scaleObjects.emplace_back(h, sc);
        } else if (name == "DICTIONARYVAR") {
            st.dictionaryVars[h] = findText(t, i, own, 1, rt::Str());
        } else if (name.starts_with("ACDB_") && name.ends_with("CONTEXTDATA_CLASS")) {
            int64_t m = findSubclass(t, i, re, "AcDbAnnotScaleObjectContextData");
            int64_t at340 = m;
            while (m >= 0 && at340 < re && t.code(at340) != 340) ++at340;
            if (m >= 0 && at340 < re) {
                DxfAnnoContext c;
                c.scale = parseHandle(t.value(at340));
                for (int64_t k = at340 + 1; k < re && t.code(k) != 1001; ++k) {
                    double x = rv(t, k), y = k + 1 < re ? rv(t, k + 1) : 0.0;
                    switch (t.code(k)) {
                    case 10: if (!c.has10) c.has10 = true, c.x10 = x, c.y10 = y; break;
                    case 11: if (!c.has11) c.has11 = true, c.x11 = x, c.y11 = y; break;
                    case 12: if (!c.has12) c.has12 = true, c.x12 = x, c.y12 = y; break;
                    case 41: if (!c.has41) c.has41 = true, c.value41 = x; break;
                    case 43: if (!c.has43) c.has43 = true, c.value43 = x; break;
                    default: break;
                    }
                }
                st.contextData[h] = c;
            }
        } else if (name == "LAYOUT") {
            int64_t p = findSubclass(t, i, own, "AcDbPlotSettings");
            int64_t q = findSubclass(t, i, own, "AcDbLayout");
            if (p < 0) p = i;
            if (q < 0) q = own;
            DxfLayoutObject l;
            l.handle = h;
            l.pageSetup = readPlotSettings(t, p, q);
            l.name = findText(t, q, own, 1, rt::Str());
            l.tabOrder = findInt(t, q, own, 71, 1);
            l.limMin = {findReal(t, q, own, 10, 0), findReal(t, q, own, 20, 0)};
            l.limMax = {findReal(t, q, own, 11, 0), findReal(t, q, own, 21, 0)};
            l.insBase = {findReal(t, q, own, 12, 0), findReal(t, q, own, 22, 0)};
            l.blockRecord = findHandle(t, q, own, 330);
            l.lastActiveViewport = findHandle(t, q, own, 331);
            (l.name.lowercased() == "model"_s ? st.modelLayoutObjects : st.layoutObjects).push_back(std::move(l));
        } else if (name == "PLOTSETTINGS") {
            int64_t p = findSubclass(t, i, own, "AcDbPlotSettings");
            st.plotSettings[h] = readPlotSettings(t, p < 0 ? i : p, own);
        } else if (name == "IMAGEDEF") {
            st.imageDefs[h] = DxfImageDef{findText(t, i, own, 1, rt::Str()), pixelCount(findReal(t, i, own, 10, 0)),
                                          pixelCount(findReal(t, i, own, 20, 0))};
        } else if (name == "SPATIAL_FILTER") {
            DxfSpatialFilter f;
            int64_t m = findSubclass(t, i, own, "AcDbSpatialFilter");
            if (m < 0) m = i;
            std::vector<double> reals;
            for (int64_t k = m; k < own; ++k) {
                int c = t.code(k);
                if (c == 10) f.boundary.push(core::Point2{rv(t, k), 0.0});
                else if (c == 20 && !f.boundary.empty())
                    f.boundary.update(f.boundary.size() - 1, [&](core::Point2& p) { p.y = rv(t, k); });
                else if (c == 40) reals.push_back(rv(t, k));
            }
            f.enabled = findInt(t, m, own, 71, 1) != 0;
            if (reals.size() > 23) f.transform.assign(reals.end() - 24, reals.end() - 12);
            std::string_view app;
            std::vector<rt::Str> texts;
            for (int64_t k = own; k < re; ++k) {
                if (t.code(k) == 1001) app = trim(t.value(k));
                else if (t.code(k) == 1000 && app == "DORERIR") texts.push_back(decodeName(t.value(k)));
            }
            f.inverted = xdataMap(texts).getOr("inverted"_s, rt::Str()) == "1"_s;
            st.spatialFilters[h] = std::move(f);
        } else if (name == "RASTERVARIABLES") {
            st.drawing.headerVars.set("$IMAGEFRAME"_s, rt::Str(std::to_string(findInt(t, i, own, 70, 1))));
            st.drawing.headerVars.set("$IMAGEQUALITY"_s, rt::Str(std::to_string(findInt(t, i, own, 71, 1))));
            st.drawing.headerVars.set("$IMAGEUNITS"_s, rt::Str(std::to_string(findInt(t, i, own, 72, 0))));
        } else if (name == "XRECORD") {
            int64_t m = findSubclass(t, i, own, "AcDbXrecord");
            std::vector<std::pair<int32_t, std::string>> pairs;
            for (int64_t k = m < 0 ? i + 1 : m + 1; k < own; ++k) pairs.emplace_back(t.code(k), std::string(t.value(k)));
            st.handleXrecords[h] = std::move(pairs);
        } else if (name == "GROUP") {
            core::Group g;
            g.handle = h;
            g.description = findText(t, i, own, 300, rt::Str());
            g.selectable = findInt(t, i, own, 71, 1) != 0;
            g.unnamed = findInt(t, i, own, 70, 0) != 0;
            for (int64_t k = i + 1; k < own; ++k)
                if (t.code(k) == 340) g.members.push(parseHandle(t.value(k)));
            st.groupObjects.push_back(std::move(g));
        }
        i = re;
    }
}

std::string fieldCodeOnce(const DxfReadState& st, core::Handle h);

// ---- Fields and associations --------------------------------------------------------------------

namespace {

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
        if (s.size() > kMaxFieldCode) {
            s.resize(kMaxFieldCode);
            return;
        }
    }
}

// Each FIELD is expanded once per code: a child met again (a cycle, or one shared by several
// parents) gives an empty field, so neither cycles nor wide fan-outs can multiply the text; the
// result is also cut at a fixed length.
std::string expandFieldCode(const DxfReadState& st, core::Handle h, int depth, std::unordered_set<core::Handle>& seen) {
    if (depth >= 9 || !seen.insert(h).second) return {};
    auto it = st.fieldObjects.find(h);
    if (it == st.fieldObjects.end()) return {};
    const DxfFieldObject& f = it->second;
    std::string code = f.code;
    for (size_t j = 0; j < f.children.size(); ++j) {
        std::string marker = "%<\\_FldIdx " + std::to_string(j) + ">%";
        if (code.find(marker) == std::string::npos) continue;
        std::string cc = expandFieldCode(st, f.children[j], depth + 1, seen);
        if (!cc.starts_with("%<")) cc = "%<" + cc + ">%";
        replaceAll(code, marker, cc);
    }
    for (size_t k = 0; k < f.objects.size(); ++k)
        replaceAll(code, "%<\\_ObjIdx " + std::to_string(k) + ">%", "%<\\_ObjId " + formatHex(f.objects[k]) + ">%");
    if (code.size() > kMaxFieldCode) code.resize(kMaxFieldCode);
    return code;
}

} // namespace

std::string fieldCode(const DxfReadState& st, core::Handle h) {
    // Many texts may show one FIELD; its code is worked out once.
    if (auto it = st.fieldCodes.find(h); it != st.fieldCodes.end()) return it->second;
    std::string code = fieldCodeOnce(st, h);
    st.fieldCodes.emplace(h, code);
    return code;
}

std::string fieldCodeOnce(const DxfReadState& st, core::Handle h) {
    std::unordered_set<core::Handle> seen;
    std::string c = expandFieldCode(st, h, 0, seen);
    auto it = st.fieldObjects.find(h);
    if (it != st.fieldObjects.end() && it->second.evaluator == "_text") return c;
    // Only a code that is one field already stays as it is; "%<12>% m" still gets its own markers.
    return c.starts_with("%<") && c.ends_with(">%") ? c : "%<" + c + ">%";
}

namespace {

core::Handle textFieldHandle(const DxfReadState& st, core::Handle h) {
    auto x = st.entityXdicts.find(h);
    if (x == st.entityXdicts.end() || x->second == 0) return 0;
    for (const auto& [n, fh] : entriesOf(st, x->second)) {
        if (upper(n) != "ACAD_FIELD") continue;
        for (const auto& [n2, th] : entriesOf(st, fh))
            if (upper(n2) == "TEXT") return th;
    }
    return 0;
}

std::vector<const char*> assocPointNames(const core::Entity& e) {
    if (const core::DimensionData* d = core::payloadIf<core::DimensionData>(e)) {
        switch (d->dimType) {
        case 2: return {"p13", "p14", "p15", "at"};
        case 3: return {"p13", "p14", "p15"};
        case 4: return {"p15", "at"};
        case 5:
        case 8: return {"at", "p15"};
        case 6: return {"at", "p13"};
        case 7: return {"p13", "p14", "p15", "p16"};
        default: return {"p13", "p14"};
        }
    }
    if (e.kind() == core::EntityKind::LEADER || e.kind() == core::EntityKind::MULTILEADER) return {"at"};
    return {};
}

void applyEntityLinks(core::Entity& e, const DxfReadState& st) {
    if (auto a = st.dimAssocs.find(e.handle); a != st.dimAssocs.end()) {
        std::vector<const char*> names = assocPointNames(e);
        rt::List<core::DimAssocRef> list;
        size_t cursor = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            if (i >= 64 || !(a->second.flags >> i & 1)) continue;
            if (cursor < a->second.refs.size()) {
                core::DimAssocRef r = a->second.refs[cursor];
                if (r.objectHandle != 0) {
                    r.text = rt::Str(names[i]);
                    list.push(std::move(r));
                }
            }
            ++cursor;
        }
        e.associations = list;
    }
    if (st.fieldObjects.empty()) return;
    switch (e.kind()) {
    case core::EntityKind::TEXT:
    case core::EntityKind::MTEXT:
    case core::EntityKind::ATTDEF:
    case core::EntityKind::MULTILEADER:
        if (core::Handle h = textFieldHandle(st, e.handle)) e.xdata.set("value"_s, rt::Str(fieldCode(st, h)));
        break;
    case core::EntityKind::INSERT:
        if (auto it = st.attributeHandles.find(e.handle); it != st.attributeHandles.end())
            for (const auto& [ah, tag] : it->second)
                if (core::Handle h = textFieldHandle(st, ah))
                    e.xdata.set(rt::Str("attrib " + tag.str()), rt::Str(fieldCode(st, h)));
        break;
    case core::EntityKind::TABLE: {
        auto it = st.tableCellFields.find(e.handle);
        if (it == st.tableCellFields.end()) break;
        const core::TableData& td = core::payloadOf<core::TableData>(e);
        int64_t cells = td.cells.size(), cols = td.columns.size();
        for (const auto& [index, fh] : it->second) {
            std::string code = fieldCode(st, fh);
            if (index < 0 || index >= cells || code.empty()) continue;
            int64_t row = cols > 0 ? index / cols : 0, col = cols > 0 ? index % cols : 0;
            e.xdata.set(rt::Str("cell " + std::to_string(row) + "," + std::to_string(col)), rt::Str(code));
        }
        break;
    }
    default: break;
    }
}

// MTEXT columns: a continuation's text joins its heading, and the continuation leaves the list,
// but only when the heading is another MTEXT of this list that is itself kept. Columns that name
// themselves or each other in a ring have no kept heading and stay as they are.
void mergeMtextColumns(core::EntityList& list, const DxfReadState& st) {
    std::unordered_map<core::Handle, int64_t> mtexts;
    for (int64_t i = 0; i < list.size(); ++i)
        if (list[i].kind() == core::EntityKind::MTEXT && list[i].handle != 0) mtexts.emplace(list[i].handle, i);
    // Who names each MTEXT as a continuation (headings other than itself, in this list).
    std::unordered_map<core::Handle, int> namedBy;
    for (const auto& [head, more] : st.mtextColumns)
        if (mtexts.count(head))
            for (core::Handle c : more)
                if (c != head && mtexts.count(c)) ++namedBy[c];
    std::unordered_map<core::Handle, std::vector<core::Handle>> merged; // kept heading -> its continuations
    std::unordered_set<core::Handle> dropped;
    for (const auto& [head, more] : st.mtextColumns) {
        if (!mtexts.count(head) || namedBy.count(head)) continue; // a heading that is itself continued waits
        for (core::Handle c : more)
            if (c != head && mtexts.count(c) && !dropped.count(c)) {
                dropped.insert(c);
                merged[head].push_back(c);
            }
    }
    if (dropped.empty()) return;
    core::EntityList out;
    for (int64_t i = 0; i < list.size(); ++i) {
        const core::Entity& e = list[i];
        if (dropped.count(e.handle) && e.kind() == core::EntityKind::MTEXT) continue;
        auto m = merged.find(e.handle);
        if (m == merged.end() || e.kind() != core::EntityKind::MTEXT) {
            out.push(e);
            continue;
        }
        core::Entity head = e;
        core::MTextData& d = core::payloadMut<core::MTextData>(head);
        std::string text = d.contents.str();
        for (core::Handle c : m->second) {
            if (d.columnType == 1) text += "\\N";
            text += core::payloadOf<core::MTextData>(list[mtexts[c]]).contents.view();
        }
        d.contents = rt::Str(text);
        out.push(std::move(head));
    }
    list = out;
}

void resolveEntity(core::Entity& e, const DxfReadState& st) {
    // An array's source block, named by its block record.
    if (core::ArrayLink const* a = e.arrayLink.has() ? &e.arrayLink.get() : nullptr; a && a->source.view().starts_with("#H")) {
        auto it = st.blockRecordNames.find(parseHandle(a->source.view().substr(2)));
        e.arrayLink.mut().source = it != st.blockRecordNames.end() ? it->second : rt::Str();
    }
    if (core::MLeaderData const* m = core::payloadIf<core::MLeaderData>(e); m && m->style.view().starts_with("#H")) {
        auto it = st.mleaderStyleNames.find(parseHandle(m->style.view().substr(2)));
        core::payloadMut<core::MLeaderData>(e).style = it == st.mleaderStyleNames.end() ? "Standard"_s : it->second;
    } else if (core::TableData const* tb = core::payloadIf<core::TableData>(e); tb && tb->text1.view().starts_with("#H")) {
        auto it = st.tableStyleNames.find(parseHandle(tb->text1.view().substr(2)));
        core::payloadMut<core::TableData>(e).text1 = it == st.tableStyleNames.end() ? "Standard"_s : it->second;
    } else if (core::ImageData const* im = core::payloadIf<core::ImageData>(e)) {
        core::ImageData d = *im;
        if (auto it = st.imageDefs.find(d.imageDef); it != st.imageDefs.end()) {
            d.path = it->second.path;
            if (d.widthPixels < 2 && it->second.width > 0) d.widthPixels = it->second.width;
            if (d.heightPixels < 2 && it->second.height > 0) d.heightPixels = it->second.height;
        }
        if (auto it = st.objectNames.find(d.imageDef); it != st.objectNames.end()) {
            d.name = it->second;
        } else {
            // The file's name without its folder and extension; "Image" when nothing is left.
            std::string_view p = d.path.view();
            size_t slash = p.find_last_of("/\\");
            std::string_view base = slash == std::string_view::npos ? p : p.substr(slash + 1);
            size_t dot = base.rfind('.');
            if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
            d.name = base.empty() ? "Image"_s : rt::Str(base);
        }
        core::setPayload(e, std::move(d));
    } else if (e.kind() == core::EntityKind::INSERT) {
        auto x = st.entityXdicts.find(e.handle);
        if (x == st.entityXdicts.end() || x->second == 0) return;
        core::Handle filterDict = entryOf(st, x->second, "ACAD_FILTER", true);
        core::Handle fh = entryOf(st, filterDict, "SPATIAL", true);
        auto f = st.spatialFilters.find(fh);
        if (fh == 0 || f == st.spatialFilters.end()) return;
        rt::List<core::Point2> pts;
        const std::vector<double>& m = f->second.transform;
        for (core::Point2 p : f->second.boundary)
            pts.push(m.size() == 12 ? core::Point2{m[0] * p.x + m[1] * p.y + m[3], m[4] * p.x + m[5] * p.y + m[7]} : p);
        while (pts.size() >= 4 && std::abs(pts[pts.size() - 1].x - pts[0].x) <= 1e-9 &&
               std::abs(pts[pts.size() - 1].y - pts[0].y) <= 1e-9)
            pts.pop();
        if (pts.size() < 2) return;
        core::InsertData& ins = core::payloadMut<core::InsertData>(e);
        ins.clipBoundary = pts;
        ins.clipEnabled = f->second.enabled;
        ins.clipInverted = f->second.inverted;
    }
}

double scaleRatio(const rt::List<core::AnnoScale>& scales, const rt::Str& name) {
    rt::Str lower = name.lowercased();
    for (const core::AnnoScale& sc : scales)
        if (sc.name.lowercased() == lower) return sc.paperUnits == 0 ? 1.0 : sc.drawingUnits / sc.paperUnits;
    return 1.0;
}

bool samePoint(double ox, double oy, double cx, double cy) {
    double tol = 1e-7 * std::max({1.0, std::abs(cx), std::abs(cy)});
    return std::abs(ox - cx) <= tol && std::abs(oy - cy) <= tol;
}

// The entity's per-scale records from the context data its extension dictionary lists: where the
// entity's position or size at a scale differs from what its own geometry gives there.
void annotationScales(core::Entity& e, const DxfReadState& st, const std::unordered_map<core::Handle, rt::Str>& scaleNames) {
    auto x = st.entityXdicts.find(e.handle);
    if (x == st.entityXdicts.end() || x->second == 0) return;
    core::Handle manager = entryOf(st, x->second, "AcDbContextDataManager", false);
    core::Handle scales = entryOf(st, manager, "ACDB_ANNOTATIONSCALES", false);
    std::vector<std::pair<rt::Str, const DxfAnnoContext*>> pairs;
    for (const auto& [n, h] : entriesOf(st, scales)) {
        auto c = st.contextData.find(h);
        if (c == st.contextData.end()) continue;
        auto sn = scaleNames.find(c->second.scale);
        if (sn != scaleNames.end()) pairs.emplace_back(sn->second, &c->second);
    }
    if (pairs.empty()) return;
    const core::Drawing& d = st.drawing;
    rt::Str displayed = pairs.front().first;
    for (const auto& p : pairs)
        if (p.first.lowercased() == d.header.annoScale.lowercased()) displayed = p.first;
    double r = scaleRatio(d.scales, displayed);
    rt::List<core::EntityScale> records;
    rt::List<rt::Str> names;
    for (const auto& [name, cd] : pairs) {
        core::EntityScale es;
        es.scaleName = name;
        bool current = name.lowercased() == displayed.lowercased();
        double f = r == 0 ? 1.0 : scaleRatio(d.scales, name) / r;
        auto position = [&](double ox, double oy, bool has, double cx, double cy) {
            if (current) es.hasPosition = true, es.positionX = ox, es.positionY = oy;
            else if (has && !samePoint(ox, oy, cx, cy)) es.hasPosition = true, es.positionX = cx, es.positionY = cy;
        };
        auto second = [&](double ox, double oy, bool ownOn, bool has, double cx, double cy) {
            if (current) {
                if (ownOn) es.hasSecond = true, es.secondX = ox, es.secondY = oy;
            } else if (has && !samePoint(ox, oy, cx, cy)) {
                es.hasSecond = true, es.secondX = cx, es.secondY = cy;
            }
        };
        auto size = [&](double own, bool has, double value) {
            double tol = 1e-7 * std::max(1.0, std::abs(value));
            if (current) es.size = own;
            else if (has && std::abs(f * own - value) > tol) es.size = value;
        };
        if (const core::TextData* t = core::payloadIf<core::TextData>(e)) {
            bool atInsertion = t->hAlign == 3 || t->hAlign == 5 || (t->hAlign == 0 && t->vAlign == 0);
            if (atInsertion) position(t->x, t->y, cd->has10, cd->x10, cd->y10);
            else position(t->alignX, t->alignY, cd->has11, cd->x11, cd->y11);
        } else if (const core::AttDefData* a = core::payloadIf<core::AttDefData>(e)) {
            const core::TextData& t2 = a->text;
            bool atInsertion = t2.hAlign == 3 || t2.hAlign == 5 || (t2.hAlign == 0 && t2.vAlign == 0);
            if (atInsertion) position(t2.x, t2.y, cd->has10, cd->x10, cd->y10);
            else position(t2.alignX, t2.alignY, cd->has11, cd->x11, cd->y11);
        } else if (const core::MTextData* m = core::payloadIf<core::MTextData>(e)) {
            position(m->x, m->y, cd->has10, cd->x10, cd->y10);
            size(m->refWidth, cd->has41, cd->value41);
        } else if (const core::InsertData* in = core::payloadIf<core::InsertData>(e)) {
            position(in->x, in->y, cd->has10, cd->x10, cd->y10);
        } else if (const core::DimensionData* dm = core::payloadIf<core::DimensionData>(e)) {
            if (dm->dimType == 4) position(dm->defX, dm->defY, cd->has12, cd->x12, cd->y12);
            else if (dm->dimType == 5 || dm->dimType == 6 || dm->dimType == 8) {
                if (current) es.hasPosition = true, es.positionX = dm->defX, es.positionY = dm->defY;
            } else {
                position(dm->defX, dm->defY, cd->has11, cd->x11, cd->y11);
            }
            second(dm->textX, dm->textY, dm->textUserPosition, cd->has10, cd->x10, cd->y10);
        } else if (const core::MLeaderData* ml = core::payloadIf<core::MLeaderData>(e)) {
            second(ml->textX, ml->textY, true, cd->has12, cd->x12, cd->y12);
            size(ml->textWidth, cd->has43, cd->value43);
        }
        names.push(es.scaleName);
        records.push(std::move(es));
    }
    e.scaleRecords = records;
    e.annoScales = names;
    e.annotative = true;
}

// f applied to the entities that `wants`, each changed in a copy that replaces it when it differs.
template <class W, class F> void eachEntity(core::EntityList& list, W&& wants, F&& f) {
    std::vector<int64_t> todo;
    int64_t i = 0;
    for (const core::Entity& e : list) {
        if (wants(e)) todo.push_back(i);
        ++i;
    }
    for (int64_t k : todo) {
        core::Entity e = list[k];
        core::Entity before = e;
        f(e);
        if (!(e == before)) list.set(k, std::move(e));
    }
}

// Whether the passes after the sections may change the entity: only kinds that refer to objects
// by handle, and entities with an extension dictionary or an array, need a look.
bool mayResolve(const core::Entity& e, const DxfReadState& st) {
    switch (e.kind()) {
    case core::EntityKind::MULTILEADER:
    case core::EntityKind::TABLE:
    case core::EntityKind::IMAGE: return true;
    default: break;
    }
    return e.arrayLink.has() || (!st.entityXdicts.empty() && st.entityXdicts.count(e.handle));
}

bool mayLink(const core::Entity& e, const DxfReadState& st) {
    if (!st.dimAssocs.empty() && st.dimAssocs.count(e.handle)) return true;
    if (st.fieldObjects.empty()) return false;
    switch (e.kind()) {
    case core::EntityKind::TEXT:
    case core::EntityKind::MTEXT:
    case core::EntityKind::ATTDEF:
    case core::EntityKind::MULTILEADER: return st.entityXdicts.count(e.handle) > 0;
    case core::EntityKind::INSERT: return st.attributeHandles.count(e.handle) > 0;
    case core::EntityKind::TABLE: return st.tableCellFields.count(e.handle) > 0;
    default: return false;
    }
}

template <class F> void everyList(core::Drawing& d, bool layouts, F&& f) {
    f(d.entities);
    for (int64_t b = 0; b < d.blocks.size(); ++b) d.blocks.update(b, [&](core::Block& blk) { f(blk.entities); });
    if (layouts)
        for (int64_t l = 0; l < d.layouts.size(); ++l) d.layouts.update(l, [&](core::Layout& x) { f(x.entities); });
}

using OverrideMap = std::unordered_map<core::Handle, rt::Map<rt::Str, core::LayerOverride>>;

// Per-viewport layer properties, kept in XRECORDs of each layer's extension dictionary.
OverrideMap buildLayerOverrides(const DxfReadState& st, const std::unordered_map<core::Handle, rt::Str>& layerNames) {
    OverrideMap out;
    for (const auto& [layer, dict] : st.layerXdicts) {
        auto ln = layerNames.find(layer);
        if (ln == layerNames.end() || ln->second.empty()) continue;
        rt::Str key = ln->second.lowercased();
        for (const auto& [entry, eh] : entriesOf(st, dict)) {
            std::string n = upper(entry);
            int property = n == "ADSK_XREC_LAYER_COLOR_OVR" ? 420 : n == "ADSK_XREC_LAYER_LINETYPE_OVR" ? 343
                           : n == "ADSK_XREC_LAYER_LINEWT_OVR" ? 91 : n == "ADSK_XREC_LAYER_ALPHA_OVR" ? 440 : 0;
            auto xr = st.handleXrecords.find(eh);
            if (property == 0 || xr == st.handleXrecords.end()) continue;
            core::Handle vp = 0;
            for (const auto& [code, value] : xr->second) {
                if (code == 335) {
                    vp = parseHandle(value);
                } else if (code == property && vp != 0) {
                    core::LayerOverride o = out[vp].getOr(key, core::LayerOverride{});
                    int64_t v = parseInt(value);
                    uint64_t u = static_cast<uint64_t>(v);
                    if (property == 420) {
                        uint64_t top = (u >> 24) & 0xFF;
                        o.hasColor = top == 0xC3 || top == 0xC2;
                        if (top == 0xC3) o.color = core::Color::index((u & 0xFF) == 0 ? 7 : static_cast<int64_t>(u & 0xFF));
                        if (top == 0xC2) o.color = core::Color::rgb(static_cast<int64_t>(u & 0xFFFFFF));
                    } else if (property == 343) {
                        auto lt = st.linetypeNames.find(parseHandle(value));
                        o.hasLinetype = lt != st.linetypeNames.end();
                        if (o.hasLinetype) o.linetype = lt->second;
                    } else if (property == 91) {
                        o.lineweight = v, o.hasLineweight = true;
                    } else if (v & 0x2000000) {
                        o.transparency = std::llround(static_cast<double>(255 - (v & 0xFF)) * 100.0 / 255.0);
                        o.hasTransparency = true;
                    }
                    out[vp].set(key, o);
                    vp = 0;
                }
            }
        }
    }
    return out;
}

// A layout's viewports: frozen layers by name, their layer overrides and annotation scale.
void resolveLayoutViewports(core::EntityList& list, const DxfReadState& st,
                            const std::unordered_map<core::Handle, rt::Str>& layerNames, const OverrideMap& overrides,
                            const std::unordered_map<core::Handle, rt::Str>& scaleNames) {
    eachEntity(list, [](const core::Entity& e) { return e.kind() == core::EntityKind::VIEWPORT; }, [&](core::Entity& e) {
        core::ViewportData& v = core::payloadMut<core::ViewportData>(e);
        rt::List<rt::Str> frozen;
        for (const rt::Str& f : v.frozenLayers) {
            rt::Str name = f;
            if (f.view().starts_with("#H")) {
                auto it = layerNames.find(parseHandle(f.view().substr(2)));
                name = it == layerNames.end() ? rt::Str() : it->second;
            }
            if (name.empty()) continue;
            name = name.lowercased();
            if (!frozen.contains(name)) frozen.push(name);
        }
        v.frozenLayers = frozen;
        auto o = overrides.find(e.handle);
        v.layerOverrides = o == overrides.end() ? rt::Map<rt::Str, core::LayerOverride>() : o->second;
        rt::Str scale;
        if (auto x = st.entityXdicts.find(e.handle); x != st.entityXdicts.end())
            for (const auto& [n, h] : entriesOf(st, x->second)) {
                std::string u = upper(n);
                if (u != "ASDK_XREC_ANNOTATION_SCALE_INFO" && u != "ASDK_XREC_ANNO_SCALE_INFO") continue;
                auto xr = st.handleXrecords.find(h);
                if (xr == st.handleXrecords.end()) continue;
                for (const auto& [code, value] : xr->second)
                    if (code == 340 && scale.empty()) {
                        auto sn = scaleNames.find(parseHandle(value));
                        if (sn != scaleNames.end()) scale = sn->second;
                    }
            }
        v.annoScale = scale.empty() ? "1:1"_s : scale;
    });
}

// The layouts of the file from its LAYOUT objects and paper-space blocks.
void buildLayouts(DxfReadState& st, const std::unordered_map<core::Handle, rt::Str>& scaleNames) {
    core::Drawing& d = st.drawing;
    std::unordered_map<core::Handle, rt::Str> layerNames;
    for (const core::Layer& l : d.layers)
        if (l.handle != 0) layerNames[l.handle] = l.name;
    OverrideMap overrides = buildLayerOverrides(st, layerNames);
    auto resolve = [&](core::EntityList& list) { resolveLayoutViewports(list, st, layerNames, overrides, scaleNames); };
    std::stable_sort(st.layoutObjects.begin(), st.layoutObjects.end(),
                     [](const DxfLayoutObject& a, const DxfLayoutObject& b) { return a.tabOrder < b.tabOrder; });
    rt::List<core::Layout> layouts;
    rt::Str active;
    auto setView = [](core::Layout& l, core::Handle activeVp) {
        bool viewSet = false;
        for (const core::Entity& e : l.entities) {
            const core::ViewportData* v = core::payloadIf<core::ViewportData>(e);
            if (!v) continue;
            if (!viewSet && v->id == 1 && v->viewHeight > 0) {
                l.viewCenter = {v->viewCenterX, v->viewCenterY};
                l.viewHeight = v->viewHeight;
                viewSet = true;
            }
            if (e.handle == activeVp && v->id != 1) l.activeViewport = e.handle;
        }
        if (!viewSet) {
            l.viewCenter = {(l.limMin.x + l.limMax.x) / 2, (l.limMin.y + l.limMax.y) / 2};
            l.viewHeight = std::max(l.limMax.y - l.limMin.y, 1e-6);
        }
    };
    auto numberViewports = [](core::EntityList& list) {
        std::set<int64_t> used;
        for (const core::Entity& e : list)
            if (const core::ViewportData* v = core::payloadIf<core::ViewportData>(e)) used.insert(v->id);
        int64_t candidate = 2;
        eachEntity(list, [](const core::Entity& e) { return e.kind() == core::EntityKind::VIEWPORT; }, [&](core::Entity& e) {
            const core::ViewportData* v = core::payloadIf<core::ViewportData>(e);
            if (!v || v->id > 0) return;
            while (used.count(candidate)) ++candidate;
            core::payloadMut<core::ViewportData>(e).id = candidate;
            used.insert(candidate);
        });
    };
    std::vector<bool> paperUsed(st.paperBlocks.size(), false);
    for (const DxfLayoutObject& o : st.layoutObjects) {
        core::Layout l;
        l.name = o.name;
        l.tabOrder = o.tabOrder;
        l.pageSetup = o.pageSetup;
        l.limMin = o.limMin, l.limMax = o.limMax;
        l.viewCenter = {210, 148.5};
        l.viewHeight = 297;
        rt::Str blockName;
        for (size_t b = 0; b < st.paperBlocks.size(); ++b)
            if (st.paperBlockRecords[b] == o.blockRecord && o.blockRecord != 0) {
                l.entities = st.paperBlocks[b].entities;
                blockName = st.paperBlocks[b].name;
                paperUsed[b] = true;
                break;
            }
        if (blockName.empty())
            if (auto it = st.blockRecordNames.find(o.blockRecord); it != st.blockRecordNames.end()) blockName = it->second;
        if (blockName.lowercased() == "*paper_space"_s) {
            for (const core::Entity& e : st.paperEntities) l.entities.push(e);
            active = l.name;
        }
        resolve(l.entities);
        numberViewports(l.entities);
        setView(l, o.lastActiveViewport);
        layouts.push(std::move(l));
    }
    // Paper space that no LAYOUT object claims (the active layout's entities when no layout holds
    // *Paper_Space, a paper-space block no layout names) still goes to a layout, so that nothing of
    // the file is lost.
    core::EntityList orphan;
    if (active.empty())
        for (const core::Entity& e : st.paperEntities) orphan.push(e);
    for (size_t b = 0; b < st.paperBlocks.size(); ++b)
        if (!paperUsed[b])
            for (const core::Entity& e : st.paperBlocks[b].entities) orphan.push(e);
    if (layouts.empty() && !orphan.empty()) {
        core::Layout l;
        l.name = "Layout1"_s;
        l.limMin = d.header.limMin, l.limMax = d.header.limMax;
        auto point = [&](const char* key, core::Point2& p) {
            if (auto v = d.headerVars.get(rt::Str(key))) {
                std::string_view s = v->view();
                size_t comma = s.find(',');
                if (comma != std::string_view::npos) {
                    std::string_view second = s.substr(comma + 1);
                    p = {parseReal(trim(s.substr(0, comma))).value_or(0.0),
                         parseReal(trim(second.substr(0, second.find(',')))).value_or(0.0)};
                }
            }
        };
        point("$PLIMMIN", l.limMin);
        point("$PLIMMAX", l.limMax);
        l.entities = orphan;
        resolve(l.entities);
        numberViewports(l.entities);
        setView(l, 0);
        layouts.push(std::move(l));
        active = "Layout1"_s;
    } else if (!orphan.empty()) {
        resolve(orphan);
        layouts.update(0, [&](core::Layout& l) {
            for (const core::Entity& e : orphan) l.entities.push(e);
            numberViewports(l.entities);
        });
    }
    for (int64_t i = 0; i < layouts.size(); ++i) layouts.update(i, [&](core::Layout& l) { l.tabOrder = i + 1; });
    d.layouts = layouts;
    rt::Str tileMode = d.headerVars.getOr("$TILEMODE"_s, "1"_s);
    std::string tile(trim(tileMode.view()));
    d.currentTab = tile == "0" && !active.empty() ? active : "Model"_s;
    if (!st.modelLayoutObjects.empty()) d.modelPageSetup = st.modelLayoutObjects.front().pageSetup;
    core::Handle psDict = entryOf(st, st.rootDictionary, "ACAD_PLOTSETTINGS", true);
    for (const auto& [n, h] : entriesOf(st, psDict))
        if (auto it = st.plotSettings.find(h); it != st.plotSettings.end()) {
            core::PageSetup p = it->second;
            p.name = rt::Str(n);
            d.pageSetups.push(std::move(p));
        }
    // Layers that layout entities use without the table defining them.
    for (const core::Layout& l : d.layouts)
        for (const core::Entity& e : l.entities)
            if (!core::findLayerIndex(d, e.layer)) {
                core::Layer layer;
                layer.name = e.layer;
                d.layers.push(std::move(layer));
            }
}

// The order of scale-list entries: by the number after a leading letter ("A1", "A2", "A10"),
// names without one after every numbered name.
std::pair<int64_t, int64_t> scaleEntryKey(std::string_view name) {
    if (name.size() >= 2 && std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        name.size() < 18)
        return {0, parseInt(name.substr(1))};
    return {1, 0};
}

// Drawing properties from the DWGPROPS record, the HEADER's as fallback; saved layer states by
// name; the current UCS's handle.
void finishProperties(DxfReadState& st) {
    core::Drawing& d = st.drawing;
    const core::Drawing header = d; // what the HEADER section gave, the fallback of each property
    for (const auto& [n, h] : entriesOf(st, st.rootDictionary)) {
        auto xr = st.handleXrecords.find(h);
        if (upper(n) != "DWGPROPS" || xr == st.handleXrecords.end()) continue;
        rt::Str texts[10];
        rt::List<core::CustomProperty> custom;
        bool cookie = true;
        for (const auto& [code, raw] : xr->second) {
            rt::Str v = decodeEscapes(raw);
            if (code == 1) {
                if (!cookie) texts[1] = v;
                cookie = false;
            } else if (code >= 2 && code <= 9 && code != 5) {
                texts[code] = v;
            } else if (code >= 300 && code <= 309) {
                std::string_view sv = v.view();
                size_t eq = sv.find('=');
                if (eq != std::string_view::npos && eq > 0)
                    custom.push(core::CustomProperty{rt::Str(sv.substr(0, eq)), rt::Str(sv.substr(eq + 1))});
            }
        }
        d.hyperlinkBase = texts[1];
        d.title = texts[2], d.subject = texts[3], d.author = texts[4], d.comments = texts[6];
        d.keywords = texts[7], d.lastSavedBy = texts[8], d.revisionNumber = texts[9];
        d.customProperties = custom;
    }
    for (auto [field, from] : {std::pair{&d.title, &header.title}, {&d.subject, &header.subject}, {&d.author, &header.author},
                               {&d.keywords, &header.keywords}, {&d.comments, &header.comments},
                               {&d.lastSavedBy, &header.lastSavedBy}, {&d.revisionNumber, &header.revisionNumber}})
        if (field->empty()) *field = *from;
    if (d.customProperties.empty()) d.customProperties = header.customProperties;
    if (d.hyperlinkBase.empty()) d.hyperlinkBase = d.headerVars.getOr("$HYPERLINKBASE"_s, rt::Str());
    d.headerVars.remove("$HYPERLINKBASE"_s);
    for (const auto& [n, h] : entriesOf(st, st.layerTableXdict)) {
        if (upper(n) != "ACAD_LAYERSTATES") continue;
        // Stand-in until the layer-state records land: each saved state keeps its name.
        for (const auto& [stateName, sh] : entriesOf(st, h))
            if (st.handleXrecords.count(sh)) d.layerStates.push(core::LayerState{rt::Str(stateName)});
    }
    // The file's tiled viewports, unless they are only the one full-window default.
    const auto& active = st.activeViewports;
    bool onlyDefault = active.size() == 1 && active[0].twist == 0 && active[0].minX <= 1e-9 && active[0].minY <= 1e-9 &&
                       active[0].maxX >= 0.999999999 && active[0].maxY >= 0.999999999;
    if (!active.empty() && !onlyDefault) {
        rt::List<core::TiledViewport> list;
        for (const core::TiledViewport& v : active) list.push(v);
        d.modelViewports = list;
    }
    for (int64_t k = 0; k < d.views.size(); ++k) {
        auto vu = st.viewUcs.find(d.views[k].handle);
        if (vu == st.viewUcs.end()) continue;
        auto un = st.ucsNames.find(vu->second);
        if (un != st.ucsNames.end()) d.views.update(k, [&](core::NamedView& v) { v.ucsName = un->second; });
    }
    if (!d.ucsName.empty())
        for (const core::NamedUcs& u : d.ucss)
            if (!u.name.empty() && u.name.lowercased() == d.ucsName.lowercased()) {
                d.ucsHandle = u.handle;
                break;
            }
}

} // namespace

void assembleObjects(DxfReadState& st) {
    core::Drawing& d = st.drawing;
    // Multileader and table styles under their dictionary names.
    for (core::MLeaderStyle& m : st.mleaderStyles) {
        auto it = st.objectNames.find(m.handle);
        m.name = it != st.objectNames.end() ? it->second : rt::Str("Style" + formatHex(m.handle));
        st.mleaderStyleNames[m.handle] = m.name;
        bool have = false;
        for (const core::MLeaderStyle& x : d.mleaderStyles) have |= x.name.lowercased() == m.name.lowercased();
        if (!have) d.mleaderStyles.push(m);
    }
    for (DxfTableStyle& read : st.tableStyles) {
        core::TableStyle& ts = read.style;
        auto it = st.objectNames.find(ts.handle);
        ts.name = it != st.objectNames.end() ? it->second : rt::Str("Style" + formatHex(ts.handle));
        st.tableStyleNames[ts.handle] = ts.name;
        bool have = false;
        for (const core::TableStyle& x : d.tableStyles) have |= x.name.lowercased() == ts.name.lowercased();
        if (!have) d.tableStyles.push(ts);
    }
    bool metric = d.header.measurement == 1;
    if (d.tableStyles.empty()) {
        core::TableStyle ts = core::tableStyleDefaults();
        ts.name = "Standard"_s;
        d.tableStyles.push(ts);
    }
    bool haveStandardMl = false;
    for (const core::MLeaderStyle& x : d.mleaderStyles) haveStandardMl |= x.name.lowercased() == "standard"_s;
    if (!haveStandardMl) {
        core::MLeaderStyle m;
        m.name = "Standard"_s;
        if (!metric) m.textHeight = m.arrowSize = m.doglegLength = 0.18, m.landingGap = 0.09;
        d.mleaderStyles.push(m);
    }
    // Scale list.
    core::Handle scaleDict = entryOf(st, st.rootDictionary, "ACAD_SCALELIST", true);
    std::vector<std::pair<std::string, core::Handle>> entries = entriesOf(st, scaleDict);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return scaleEntryKey(a.first) < scaleEntryKey(b.first); });
    std::vector<core::Handle> order;
    for (const auto& en : entries) order.push_back(en.second);
    if (order.empty())
        for (const auto& so : st.scaleObjects) order.push_back(so.first);
    rt::List<core::AnnoScale> scales;
    std::set<std::string> taken;
    for (core::Handle h : order)
        for (const auto& [sh, sc] : st.scaleObjects)
            if (sh == h && !sc.name.empty() && taken.insert(sc.name.lowercased().str()).second) scales.push(sc);
    std::unordered_map<core::Handle, rt::Str> scaleNames;
    for (const auto& [sh, sc] : st.scaleObjects) scaleNames[sh] = sc.name;
    d.scales = scales.empty() ? core::defaultScaleList(metric) : scales;
    // Variables kept in the variable dictionary.
    core::Handle varDict = entryOf(st, st.rootDictionary, "AcDbVariableDictionary", false);
    for (const auto& [n, h] : entriesOf(st, varDict)) {
        auto it = st.dictionaryVars.find(h);
        if (it == st.dictionaryVars.end()) continue;
        std::string name = upper(n);
        rt::Str v = it->second, tv = v.trimmed();
        if (name == "CANNOSCALE" && !v.empty()) d.header.annoScale = v;
        else if (name == "ANNOALLVISIBLE") d.header.annoAllVisible = tv != "0"_s;
        else if (name == "ANNOAUTOSCALE") d.header.annoAutoScale = parseInt(v.view());
        else if (name == "MSLTSCALE") d.headerVars.set("$MSLTSCALE"_s, tv);
        else if (name == "FIELDEVAL" && !tv.empty()) d.header.fieldEval = parseInt(tv.view());
        else if (name == "CTABLESTYLE" && !tv.empty()) d.header.tableStyle = tv;
        else if (name == "DIMASSOC" && !tv.empty()) d.header.dimAssoc = parseInt(tv.view());
    }
    // Multiline styles under their dictionary names, the first of a name winning.
    if (!st.mlineStyles.empty()) {
        rt::List<core::MLineStyle> styles;
        std::set<std::string> seen;
        for (core::MLineStyle m : st.mlineStyles) {
            if (auto it = st.objectNames.find(m.handle); it != st.objectNames.end()) m.name = it->second;
            if (m.elements.empty()) m.elements.push(core::MLineElement{});
            if (seen.insert(m.name.lowercased().str()).second) styles.push(std::move(m));
        }
        d.mlineStyles = styles;
    }
    // Per-entity passes over model space and the blocks; the layouts are built from the paper-space
    // entities afterwards and resolved in their turn.
    auto wantsResolve = [&](const core::Entity& e) { return mayResolve(e, st); };
    auto resolve = [&](core::Entity& e) { resolveEntity(e, st), annotationScales(e, st, scaleNames); };
    everyList(d, false, [&](core::EntityList& list) { eachEntity(list, wantsResolve, resolve); });
    for (core::Entity& e : st.paperEntities)
        if (wantsResolve(e)) resolve(e);
    for (core::Block& b : st.paperBlocks) eachEntity(b.entities, wantsResolve, resolve);
    buildLayouts(st, scaleNames);
    if (!st.mtextColumns.empty()) everyList(d, true, [&](core::EntityList& list) { mergeMtextColumns(list, st); });
    if (!st.dimAssocs.empty() || !st.fieldObjects.empty())
        everyList(d, true, [&](core::EntityList& list) {
            eachEntity(list, [&](const core::Entity& e) { return mayLink(e, st); },
                       [&](core::Entity& e) { applyEntityLinks(e, st); });
        });
    finishProperties(st);
    // Groups, named from the group dictionary; members must be model-space entities.
    if (!st.groupObjects.empty()) {
        std::unordered_map<core::Handle, rt::Str> groupNames;
        for (const auto& [n, h] : entriesOf(st, st.groupDictionary)) groupNames[h] = rt::Str(n);
        std::stable_sort(st.groupObjects.begin(), st.groupObjects.end(),
                         [](const core::Group& a, const core::Group& b) { return a.handle < b.handle; });
        std::unordered_set<core::Handle> model;
        for (const core::Entity& e : d.entities) model.insert(e.handle);
        int64_t counter = 0, droppedMembers = 0;
        std::unordered_set<std::string> groupNamesTaken;
        for (const core::Group& g : d.groups) groupNamesTaken.insert(g.name.lowercased().str());
        auto hasGroup = [&](const rt::Str& n) { return groupNamesTaken.count(n.lowercased().str()) > 0; };
        for (core::Group g : st.groupObjects) {
            auto it = groupNames.find(g.handle);
            g.name = it != groupNames.end() ? it->second : rt::Str();
            if (g.name.empty() || (g.unnamed && !g.name.view().starts_with("*"))) {
                do g.name = rt::Str("*A" + std::to_string(++counter));
                while (hasGroup(g.name));
                g.unnamed = true;
            }
            if (hasGroup(g.name)) continue;
            rt::List<core::Handle> kept;
            std::unordered_set<core::Handle> once;
            for (core::Handle m : g.members) {
                if (!model.count(m)) ++droppedMembers;
                else if (once.insert(m).second) kept.push(m);
            }
            g.members = kept;
            groupNamesTaken.insert(g.name.lowercased().str());
            d.groups.push(std::move(g));
        }
        if (droppedMembers > 0)
            st.groupNote = droppedMembers == 1
                               ? std::string("1 group member dropped (not a model space entity)")
                               : std::to_string(droppedMembers) + " group members dropped (not model space entities)";
    }
}

} // namespace zed::dxf
