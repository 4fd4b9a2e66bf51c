#include "dxf/read.hpp"

#include "core/drawing.hpp"
#include "core/style_defaults.hpp"
#include "dxf/read_state.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <set>
#include <unordered_set>

namespace zed::dxf {

using namespace rt::literals;

namespace {


core::Point2 pointOf(const DxfTags& t, int64_t s, int64_t e) {
    return core::Point2{findReal(t, s, e, 10, 0.0), findReal(t, s, e, 20, 0.0)};
}

void applyHeaderVar(DxfReadState& st, std::string_view name, const DxfTags& t, int64_t s, int64_t e) {
    core::DrawingHeader& h = st.drawing.header;
    std::string_view raw = t.value(s);
    auto asInt = [&] { return parseInt(raw); };
    auto asReal = [&] { return parseReal(raw).value_or(0.0); };
    auto asText = [&] { return decodeEscapes(raw); };
    auto point = [&] { return pointOf(t, s, e); };
    if (name == "$ACADVER") {
        st.versionText = std::string(trim(raw));
        st.versionNumber = versionNumber(st.versionText);
    } else if (name == "$HANDSEED") {
        core::Handle seed = parseHandle(raw);
        if (seed > 0) seeHandle(st, seed - 1);
    } else if (name == "$ACADMAINTVER" || name == "$DWGCODEPAGE" || name == "$HANDLING" ||
               name == "$CANNOSCALEVALUE" || name == "$UCSYDIR") {
    } else if (name == "$INSUNITS") h.insUnits = asInt();
    else if (name == "$MEASUREMENT") h.measurement = asInt();
    else if (name == "$LUNITS") h.linearUnits = asInt();
    else if (name == "$LUPREC") h.linearPrecision = asInt();
    else if (name == "$AUNITS") h.angularUnits = asInt();
    else if (name == "$AUPREC") h.angularPrecision = asInt();
    else if (name == "$ANGBASE") h.angleBase = asReal() * std::numbers::pi / 180.0;
    else if (name == "$ANGDIR") h.angleClockwise = asInt() == 1;
    else if (name == "$LTSCALE") h.ltScale = asReal();
    else if (name == "$CELTSCALE") h.celtScale = asReal();
    else if (name == "$CLAYER") h.currentLayer = asText();
    else if (name == "$CELTYPE") h.currentLinetype = asText();
    else if (name == "$TEXTSTYLE") h.textStyle = asText();
    else if (name == "$DIMSTYLE") h.dimStyle = asText();
    else if (name == "$CMLEADERSTYLE") h.mleaderStyle = asText();
    else if (name == "$CECOLOR") {
        int64_t c = asInt();
        h.currentColor = c == 0 ? core::Color::byBlock() : (c >= 1 && c <= 255) ? core::Color::index(c)
                                                                                : core::Color::byLayer();
    } else if (name == "$CELWEIGHT") h.currentLineweight = asInt();
    else if (name == "$TEXTSIZE") h.textSize = asReal();
    else if (name == "$PDMODE") h.pointMode = asInt();
    else if (name == "$PDSIZE") h.pointSize = asReal();
    else if (name == "$FILLMODE") h.fillMode = asInt() != 0;
    else if (name == "$LWDISPLAY") h.lineweightDisplay = asInt() != 0;
    else if (name == "$EXTMIN") h.extMin = point();
    else if (name == "$EXTMAX") h.extMax = point();
    else if (name == "$LIMMIN") h.limMin = point();
    else if (name == "$LIMMAX") h.limMax = point();
    else if (name == "$FILLETRAD") h.filletRadius = asReal();
    else if (name == "$CHAMFERA") h.chamferA = asReal();
    else if (name == "$CHAMFERB") h.chamferB = asReal();
    else if (name == "$OFFSETDIST") h.offsetDist = asReal();
    else if (name == "$FINGERPRINTGUID") h.fingerprintGuid = asText();
    else if (name == "$CANNOSCALE") h.annoScale = asText();
    else if (name == "$INSBASE") h.insBase = point();
    else if (name == "$QTEXTMODE") h.qtextMode = asInt() != 0;
    else if (name == "$MIRRTEXT") h.mirrText = asInt() != 0;
    else if (name == "$ATTMODE") h.attMode = asInt();
    else if (name == "$DIMASSOC") h.dimAssoc = asInt();
    else if (name == "$FIELDEVAL") h.fieldEval = asInt();
    else if (name == "$SNAPISOPAIR") h.snapIsoPair = asInt();
    else if (name == "$CMLJUST") h.mlineJustification = asInt();
    else if (name == "$SNAPSTYLE" || name == "$SNAPSTYL") h.snapStyle = asInt();
    else if (name == "$CTABLESTYLE") h.tableStyle = asText();
    else if (name == "$CMLSTYLE") h.mlineStyle = asText();
    else if (name == "$CMLSCALE") h.mlineScale = asReal();
    else if (name == "$UCSORG") {
        core::Point2 p = point();
        st.drawing.ucsOriginX = p.x, st.drawing.ucsOriginY = p.y;
    } else if (name == "$UCSXDIR") {
        core::Point2 p = point();
        double a = (p.x == 0 && p.y == 0) ? 0.0 : std::atan2(p.y, p.x);
        if (a < 0) a += 2 * std::numbers::pi;
        st.drawing.ucsAngle = a;
    } else if (name == "$UCSNAME") st.drawing.ucsName = asText();
    else if (name == "$TITLE") st.drawing.title = asText();
    else if (name == "$SUBJECT") st.drawing.subject = asText();
    else if (name == "$AUTHOR") st.drawing.author = asText();
    else if (name == "$KEYWORDS") st.drawing.keywords = asText();
    else if (name == "$COMMENTS") st.drawing.comments = asText();
    else if (name == "$LASTSAVEDBY") st.drawing.lastSavedBy = asText();
    else if (name == "$REVISIONNUMBER") st.drawing.revisionNumber = asText();
    else if (name == "$CUSTOMPROPERTYTAG") st.pendingPropertyTag = asText();
    else if (name == "$CUSTOMPROPERTY") {
        if (!st.pendingPropertyTag.empty())
            st.drawing.customProperties.push(core::CustomProperty{st.pendingPropertyTag, asText()});
        st.pendingPropertyTag = rt::Str();
    } else {
        std::string v;
        if (t.code(s) == 10) {
            for (int64_t i = s; i < e; ++i) {
                if (i > s) v.push_back(',');
                v += trim(std::string_view(decodeEscapes(t.value(i)).view()));
            }
            st.drawing.headerVars.set(rt::Str(name), rt::Str(v));
        } else {
            rt::Str d = decodeEscapes(raw);
            st.drawing.headerVars.set(rt::Str(name), t.code(s) <= 9 ? d : d.trimmed());
        }
    }
}

void readHeader(DxfReadState& st, const DxfTags& t, int64_t s, int64_t e) {
    for (int64_t i = s; i < e;) {
        if (t.code(i) != 9) {
            ++i;
            continue;
        }
        std::string name(trim(t.value(i)));
        int64_t j = i + 1;
        while (j < e && t.code(j) != 0 && t.code(j) != 9) ++j;
        if (j > i + 1) applyHeaderVar(st, name, t, i + 1, j);
        i = j;
    }
}

template <class T> bool hasName(const rt::List<T>& list, const rt::Str& name) {
    rt::Str lower = name.lowercased();
    for (const T& r : list)
        if (r.name.lowercased() == lower) return true;
    return false;
}

// The records of the tables beyond layers, linetypes and text styles: dimension styles, views,
// user coordinate systems, viewport configurations and block records.
void readMoreTableRecord(DxfReadState& st, const DxfTags& t, std::string_view kind, const rt::Str& name,
                         core::Handle h, int64_t i, int64_t own, int64_t re) {
    core::Drawing& d = st.drawing;
    if (kind == "BLOCK_RECORD") {
        st.blockRecordNames[h] = name;
    } else if (kind == "DIMSTYLE") {
        bool have = false;
        for (const core::DimStyle& ds : d.dimStyles) have |= ds.name.lowercased() == name.lowercased();
        if (have) return;
        core::DimStyle ds;
        ds.name = name;
        ds.handle = h;
        ds.vars = core::defaultDimVars(false);
        for (int64_t k = i + 1; k < own; ++k) {
            int code = t.code(k);
            if (code == 2 || code == 70 || code == 100 || code == 105 || code == 330) continue;
            std::string_view v = t.value(k);
            if (auto row = dimVarOfCode(code)) {
                if (row->second <= 1) ds.vars.set(rt::Str(row->first), parseReal(v).value_or(0.0));
                else if (row->second == 2) ds.textVars.set(rt::Str(row->first), decodeEscapes(v));
                else {
                    core::Handle ref = parseHandle(v);
                    ds.textVars.set(rt::Str(row->first), ref == 0 ? rt::Str() : rt::Str("#H" + formatHex(ref)));
                }
            } else if (code >= 5 && code <= 7) {
                static const char* const names[] = {"DIMBLK", "DIMBLK1", "DIMBLK2"};
                ds.textVars.set(rt::Str(names[code - 5]), decodeEscapes(v));
            }
        }
        ds.annotative = isAnnotative(t, own, re);
        std::string_view app;
        for (int64_t k = own; k < re; ++k) {
            if (t.code(k) == 1001) app = trim(t.value(k));
            else if (t.code(k) == 1040 && app == "ACAD_DSTYLE_DIMJAG")
                ds.vars.set("DIMJOGHEIGHT"_s, parseReal(t.value(k)).value_or(0.0));
            else if (t.code(k) == 1040 && app == "ACAD_DSTYLE_DIMBREAK")
                ds.vars.set("DIMBREAK"_s, parseReal(t.value(k)).value_or(0.0));
        }
        d.dimStyles.push(std::move(ds));
    } else if (kind == "VIEW") {
        core::NamedView v;
        v.name = name;
        v.handle = h;
        for (const std::string& text : keyedXdataList(t, own, re, "VIEW"))
            if (text.starts_with("ucs=")) v.ucsName = rt::Str(std::string_view(text).substr(4));
        core::Handle ucs = findHandle(t, i, own, 345);
        if (findInt(t, i, own, 72, 0) == 1 && ucs != 0 && h != 0) st.viewUcs[h] = ucs;
        d.views.push(std::move(v));
    } else if (kind == "UCS") {
        core::NamedUcs u;
        u.name = name;
        u.handle = h;
        u.origin = core::Point2{findReal(t, i, own, 10, 0), findReal(t, i, own, 20, 0)};
        double x = findReal(t, i, own, 11, 1), y = findReal(t, i, own, 21, 0);
        double a = (x == 0 && y == 0) ? 0.0 : std::atan2(y, x);
        if (a < 0) a += 2 * std::numbers::pi;
        u.angle = a;
        st.ucsNames[h] = u.name;
        d.ucss.push(std::move(u));
    } else if (kind == "VPORT") {
        core::TiledViewport v;
        v.minX = findReal(t, i, own, 10, 0), v.minY = findReal(t, i, own, 20, 0);
        v.maxX = findReal(t, i, own, 11, 1), v.maxY = findReal(t, i, own, 21, 1);
        v.viewCenterX = findReal(t, i, own, 12, 0), v.viewCenterY = findReal(t, i, own, 22, 0);
        v.viewHeight = findReal(t, i, own, 40, 1);
        v.twist = twistOf(findReal(t, i, own, 51, 0) * std::numbers::pi / 180.0);
        if (v.twist != 0) {
            double c = std::cos(v.twist), sn = std::sin(v.twist), x = v.viewCenterX, y = v.viewCenterY;
            v.viewCenterX = x * c + y * sn, v.viewCenterY = y * c - x * sn;
        }
        // flags: 1 grid on, 2 UCS icon shown, 4 the current viewport
        v.flags = (findInt(t, i, own, 76, 0) != 0 ? 1 : 0) | ((findInt(t, i, own, 74, 1) & 1) ? 2 : 0);
        if (name.uppercased() == "*ACTIVE"_s) {
            if (st.activeViewports.empty()) {
                d.header.snapStyle = findInt(t, i, own, 77, d.header.snapStyle);
                d.header.snapIsoPair = findInt(t, i, own, 78, d.header.snapIsoPair);
                v.flags |= 4;
            }
            st.activeViewports.push_back(v);
        } else {
            int64_t found = -1;
            for (int64_t c = 0; c < d.viewportConfigs.size(); ++c)
                if (d.viewportConfigs[c].name.lowercased() == name.lowercased()) found = c;
            if (found < 0) {
                core::ViewportConfig cfg;
                cfg.name = name;
                v.flags |= 4;
                cfg.viewports.push(v);
                d.viewportConfigs.push(std::move(cfg));
            } else {
                d.viewportConfigs.update(found, [&](core::ViewportConfig& cfg) { cfg.viewports.push(v); });
            }
        }
    }
}

// Dimension styles name their arrowhead blocks, text style and linetypes by handle; the names
// replace them once the section is read, whichever table came first.
void resolveDimStyleRefs(DxfReadState& st) {
    for (int64_t k = 0; k < st.drawing.dimStyles.size(); ++k) {
        const core::DimStyle& ds = st.drawing.dimStyles[k];
        bool any = false;
        for (const auto& [key, value] : ds.textVars) any |= value.view().starts_with("#H");
        if (!any) continue;
        st.drawing.dimStyles.update(k, [&](core::DimStyle& x) {
            for (const rt::Str& key : x.textVars.keys()) {
                rt::Str value = x.textVars.getOr(key, rt::Str());
                if (!value.view().starts_with("#H")) continue;
                core::Handle ref = parseHandle(value.view().substr(2));
                rt::Str name;
                for (const auto* m : {&st.blockRecordNames, &st.textStyleNames, &st.linetypeNames})
                    if (auto it = m->find(ref); it != m->end()) {
                        name = it->second;
                        break;
                    }
                x.textVars.set(key, name);
            }
        });
    }
}

void readTables(DxfReadState& st, const DxfTags& t, int64_t s, int64_t e) {
    core::Drawing& d = st.drawing;
    for (int64_t i = s; i < e;) {
        int64_t re = std::min(recordEnd(t, i), e);
        if (t.code(i) != 0) {
            i = re;
            continue;
        }
        std::string_view kind = trim(t.value(i));
        core::Handle h = findHandle(t, i, re, 5);
        if (h == 0) h = findHandle(t, i, re, 105); // dimension styles carry their handle in 105
        seeHandle(st, h);
        int64_t own = xdataStart(t, i, re);
        rt::Str name;
        for (int64_t k = i + 1; k < own; ++k)
            if (t.code(k) == 2) {
                name = decodeName(t.value(k));
                break;
            }
        if (kind == "STYLE") st.textStyleNames[h] = name;
        if (kind == "LTYPE") st.linetypeNames[h] = name;
        if (kind == "TABLE" && name.uppercased() == "LAYER"_s) {
            // The layer table's extension dictionary holds the saved layer states.
            bool dict = false;
            for (int64_t k = i + 1; k < re; ++k) {
                if (t.code(k) == 102) dict = trim(t.value(k)) == "{ACAD_XDICTIONARY";
                else if (dict && t.code(k) == 360) st.layerTableXdict = parseHandle(t.value(k));
            }
        }
        if (name.empty() || kind == "TABLE" || kind == "ENDTAB") {
            i = re;
            continue;
        }
        readMoreTableRecord(st, t, kind, name, h, i, own, re);
        if (kind == "LAYER" && !hasName(d.layers, name)) {
            core::Layer l;
            l.name = name;
            l.handle = h;
            int64_t c = findInt(t, i, own, 62, 7);
            l.on = c >= 0;
            int64_t m = c < 0 ? (c < -255 ? 7 : -c) : c; // never negates the most negative integer
            l.color = (m >= 1 && m <= 255) ? core::Color::index(m) : core::Color::index(7);
            for (int64_t k = i; k < own; ++k)
                if (t.code(k) == 420) {
                    l.color = core::Color::rgb(parseInt(t.value(k)) & 0xFFFFFF);
                    break;
                }
            l.linetype = findText(t, i, own, 6, "Continuous"_s);
            l.lineweight = findInt(t, i, own, 370, -3);
            l.plot = findInt(t, i, own, 290, 1) != 0;
            int64_t flags = findInt(t, i, own, 70, 0);
            l.frozen = (flags & 1) != 0;
            l.vpFrozenDefault = (flags & 2) != 0;
            l.locked = (flags & 4) != 0;
            std::string_view app;
            for (int64_t k = own; k < re; ++k) {
                if (t.code(k) == 1001) {
                    app = t.value(k);
                } else if (app == "AcAecLayerStandard" && t.code(k) == 1000) {
                    rt::Str text = decodeEscapes(t.value(k));
                    if (!text.empty()) l.description = text;
                } else if (app == "AcCmTransparency" && t.code(k) == 1071) {
                    int64_t v = parseInt(t.value(k));
                    int64_t pct = (v & 0x2000000)
                                      ? std::llround(static_cast<double>(255 - (v & 0xFF)) * 100.0 / 255.0)
                                      : 0;
                    l.transparency = pct < 1 ? 0 : pct;
                }
            }
            // The layer's extension dictionary holds its per-viewport overrides.
            bool dict = false;
            for (int64_t k = i + 1; k < own; ++k) {
                if (t.code(k) == 102) dict = trim(t.value(k)) == "{ACAD_XDICTIONARY";
                else if (dict && t.code(k) == 360 && h != 0) st.layerXdicts[h] = parseHandle(t.value(k));
            }
            d.layers.push(std::move(l));
        } else if (kind == "LTYPE" && !hasName(d.linetypes, name)) {
            core::Linetype l;
            l.name = name;
            l.handle = h;
            l.description = findText(t, i, own, 3, rt::Str());
            for (int64_t k = i; k < own; ++k) {
                if (t.code(k) == 49) l.dashes.push(parseReal(t.value(k)).value_or(0.0));
                if (t.code(k) == 74 && parseInt(t.value(k)) != 0) l.flag = true;
            }
            d.linetypes.push(std::move(l));
        } else if (kind == "STYLE" && (findInt(t, i, own, 70, 0) & 1) == 0 && !hasName(d.textStyles, name)) {
            core::TextStyle ts;
            ts.name = name;
            ts.handle = h;
            ts.font = findText(t, i, own, 3, "txt"_s);
            ts.bigFont = findText(t, i, own, 4, rt::Str());
            ts.height = findReal(t, i, own, 40, 0);
            ts.widthFactor = findReal(t, i, own, 41, 1);
            ts.oblique = findReal(t, i, own, 50, 0) * std::numbers::pi / 180.0;
            int64_t flags = findInt(t, i, own, 71, 0);
            ts.backward = (flags & 2) != 0;
            ts.upsideDown = (flags & 4) != 0;
            ts.vertical = (findInt(t, i, own, 70, 0) & 4) != 0;
            d.textStyles.push(std::move(ts));
        }
        i = re;
    }
    resolveDimStyleRefs(st);
}

void readBlocks(DxfReadState& st, const DxfTags& t, int64_t s, int64_t e) {
    for (int64_t i = s; i < e;) {
        if (!(t.code(i) == 0 && trim(t.value(i)) == "BLOCK")) {
            ++i;
            continue;
        }
        int64_t be = std::min(recordEnd(t, i), e);
        int64_t own = xdataStart(t, i, be);
        int64_t j = be;
        while (j < e && !(t.code(j) == 0 && t.value(j) == "ENDBLK")) ++j;
        core::Block b;
        for (int64_t k = i + 1; k < own; ++k)
            if (t.code(k) == 2) {
                b.name = decodeName(t.value(k));
                break;
            }
        b.baseX = findReal(t, i, own, 10, 0);
        b.baseY = findReal(t, i, own, 20, 0);
        b.handle = findHandle(t, i, own, 5);
        seeHandle(st, b.handle);
        std::string lower = b.name.lowercased().str();
        bool modelSpace = lower.starts_with("*model_space") || lower.starts_with("$model_space");
        if (!modelSpace) {
            groupEntities(t, be, j, st, false, b.entities);
        }
        int64_t next = e;
        core::Handle endHandle = 0;
        if (j < e) {
            int64_t ee = std::min(recordEnd(t, j), e);
            endHandle = findHandle(t, j, ee, 5);
            seeHandle(st, endHandle);
            next = ee;
        }
        if (lower.starts_with("*paper_space")) {
            st.paperBlockRecords.push_back(findHandle(t, i, own, 330));
            st.paperBlockEnds.emplace_back(b.handle, endHandle);
            st.paperBlocks.push_back(std::move(b));
        }
        else if (!modelSpace && !lower.starts_with("$paper_space") && !b.name.empty() &&
                 !hasName(st.drawing.blocks, b.name))
            st.drawing.blocks.push(std::move(b));
        i = next;
    }
}

std::string plural(int64_t n, const std::string& noun) { return std::to_string(n) + " " + noun + (n == 1 ? "" : "s"); }

// Gives entities without a handle one, and moves handles too large for the counter below the limit.
void settleHandles(DxfReadState& st) {
    core::Drawing& d = st.drawing;
    core::Handle top = st.maxHandle;
    int64_t renumbered = 0;
    auto fix = [&](core::EntityList& list) {
        int64_t i = 0;
        std::vector<int64_t> todo;
        for (const core::Entity& e : list) {
            if (e.handle == 0 || e.handle >= kHandleLimit) todo.push_back(i);
            ++i;
        }
        for (int64_t i : todo) {
            core::Handle h = list[i].handle;
            if (h >= kHandleLimit) ++renumbered;
            core::Entity e = list[i];
            e.handle = ++top;
            list.set(i, std::move(e));
        }
    };
    fix(d.entities);
    for (int64_t l = 0; l < d.layouts.size(); ++l) d.layouts.update(l, [&](core::Layout& x) { fix(x.entities); });
    for (int64_t b = 0; b < d.blocks.size(); ++b) {
        bool needs = d.blocks[b].handle >= kHandleLimit;
        for (const core::Entity& e : d.blocks[b].entities)
            if (e.handle == 0 || e.handle >= kHandleLimit) needs = true;
        if (!needs) continue;
        d.blocks.update(b, [&](core::Block& blk) {
            if (blk.handle >= kHandleLimit) ++renumbered, blk.handle = ++top;
            fix(blk.entities);
        });
    }
    for (int64_t l = 0; l < d.layers.size(); ++l)
        if (d.layers[l].handle >= kHandleLimit) d.layers.update(l, [&](core::Layer& x) { ++renumbered, x.handle = ++top; });
    if (renumbered > 0)
        d.importNotes.push(rt::Str(plural(renumbered, "handle") + " too large to count on from were renumbered"));
    d.nextHandle = std::max<core::Handle>(top + 1, 32);
}

// Blocks that insert themselves, directly or through others, are kept as the file has them (the
// display and explode bound their expansion) and named in a note.
void noteSelfInsertingBlocks(DxfReadState& st) {
    const core::Drawing& d = st.drawing;
    std::map<std::string, std::vector<std::string>> refs;
    for (const core::Block& b : d.blocks) {
        std::vector<std::string>& out = refs[b.name.lowercased().str()];
        for (const core::Entity& e : b.entities)
            if (const core::InsertData* ins = core::payloadIf<core::InsertData>(e))
                out.push_back(ins->blockName.lowercased().str());
    }
    std::vector<std::string> cyclic;
    for (const core::Block& b : d.blocks) {
        std::string self = b.name.lowercased().str();
        std::set<std::string> seen;
        std::vector<std::string> stack = refs[self];
        bool found = false;
        while (!stack.empty() && !found) {
            std::string n = stack.back();
            stack.pop_back();
            if (n == self) found = true;
            else if (seen.insert(n).second && refs.count(n))
                for (const std::string& m : refs[n]) stack.push_back(m);
        }
        if (found) cyclic.push_back(b.name.str());
    }
    if (cyclic.empty()) return;
    std::string list;
    for (size_t i = 0; i < cyclic.size() && i < 50; ++i) list += (i ? ", " : "") + cyclic[i];
    if (cyclic.size() > 50) list += ", …";
    st.drawing.importNotes.push(rt::Str(plural(static_cast<int64_t>(cyclic.size()), "block") +
                                        " insert themselves (" + list + ")"));
}

// The records every drawing has, each added only when the file lacks it, and a layer for every
// layer name that model-space entities use without the table defining it.
void addStandardRecords(DxfReadState& st) {
    core::Drawing& d = st.drawing;
    if (!hasName(d.layers, "0"_s)) {
        core::Layer zero;
        zero.name = "0"_s;
        d.layers.insert(0, zero);
    }
    for (const char* name : {"ByBlock", "ByLayer", "Continuous"}) {
        rt::Str n(name);
        if (hasName(d.linetypes, n)) continue;
        core::Linetype lt;
        lt.name = n;
        if (n == "Continuous"_s) lt.description = "Solid line"_s;
        d.linetypes.push(std::move(lt));
    }
    if (!hasName(d.textStyles, "Standard"_s)) {
        core::TextStyle ts;
        ts.name = "Standard"_s;
        ts.font = "txt"_s;
        d.textStyles.push(std::move(ts));
    }
    if (!hasName(d.dimStyles, "Standard"_s)) {
        core::DimStyle ds;
        ds.name = "Standard"_s;
        ds.vars = core::defaultDimVars(false);
        d.dimStyles.push(std::move(ds));
    }
    std::set<std::string> known;
    for (const core::Layer& l : d.layers) known.insert(l.name.lowercased().str());
    // Entities share their layer texts, so most are settled by the exact text without lower-casing.
    std::unordered_set<std::string_view> settled;
    const core::EntityList model = d.entities; // keeps the texts that `settled` views alive
    for (const core::Entity& e : model) {
        if (!settled.insert(e.layer.view()).second) continue;
        if (!known.insert(e.layer.lowercased().str()).second) continue;
        core::Layer l;
        l.name = e.layer;
        d.layers.push(std::move(l));
    }
}

// An associative hatch keeps only the boundary sources that exist in its own list; one left with
// none stops being associative.
void pruneHatchSources(core::EntityList& list) {
    bool anyHatchSources = false;
    for (const core::Entity& e : list)
        if (const core::HatchData* h = core::payloadIf<core::HatchData>(e))
            for (const core::HatchLoop& loop : h->loops) anyHatchSources |= !loop.sourceHandles.empty();
    if (!anyHatchSources) return;
    std::unordered_set<core::Handle> handles;
    for (const core::Entity& e : list) handles.insert(e.handle);
    for (int64_t i = 0; i < list.size(); ++i) {
        const core::HatchData* h = core::payloadIf<core::HatchData>(list[i]);
        if (!h) continue;
        bool anySources = false, anyKept = false;
        for (const core::HatchLoop& loop : h->loops) anySources |= !loop.sourceHandles.empty();
        if (!anySources) continue;
        core::Entity e = list[i];
        core::HatchData& hd = core::payloadMut<core::HatchData>(e);
        rt::List<core::HatchLoop> loops;
        for (core::HatchLoop loop : hd.loops) {
            rt::List<core::Handle> kept;
            if (hd.associative)
                for (core::Handle s : loop.sourceHandles)
                    if (handles.count(s) && !kept.contains(s)) kept.push(s);
            anyKept |= !kept.empty();
            loop.sourceHandles = kept;
            loops.push(std::move(loop));
        }
        hd.loops = loops;
        if (!anyKept) hd.associative = false;
        list.set(i, std::move(e));
    }
}

void assembleDrawing(DxfReadState& st) {
    addStandardRecords(st);
    pruneHatchSources(st.drawing.entities);
    for (int64_t b = 0; b < st.drawing.blocks.size(); ++b)
        st.drawing.blocks.update(b, [](core::Block& blk) { pruneHatchSources(blk.entities); });
    assembleObjects(st);
    st.drawing.sourceFormat = rt::Str("DXF " + (st.versionText.empty() ? std::string("AC1009") : st.versionText));
    for (const std::string& kind : st.skipOrder) {
        int64_t n = st.skipCounts[kind];
        st.drawing.importNotes.push(
            rt::Str(std::to_string(n) + " " + kind + " " + (n == 1 ? "entity" : "entities") + " skipped"));
    }
    if (!st.groupNote.empty()) st.drawing.importNotes.push(rt::Str(st.groupNote));
    for (auto& [message, handles] : st.notes) {
        std::string note = std::to_string(st.noteCounts[message]) + " " + message;
        if (!handles.empty()) {
            std::sort(handles.begin(), handles.end());
            note += handles.size() == 1 ? " (handle " : " (handles ";
            for (size_t i = 0; i < handles.size() && i < 50; ++i) {
                char buf[24];
                std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(handles[i]));
                note += (i ? ", " : "") + std::string(buf);
            }
            note += handles.size() > 50 ? ", …)" : ")";
        }
        st.drawing.importNotes.push(rt::Str(note));
    }
    noteSelfInsertingBlocks(st);
    settleHandles(st);
}

} // namespace

namespace {

// Empties the group buffer but for its last group, which starts the next record.
void keepLastGroup(DxfTags& t) {
    int64_t last = t.size() - 1;
    int32_t code = t.code(last);
    uint64_t span = t.spans[static_cast<size_t>(last)];
    std::string value = (span & 1) ? std::string(t.value(last)) : std::string();
    t.codes.clear();
    t.spans.clear();
    t.extra.clear();
    if (span & 1) pushTag(t, code, value);
    else {
        t.codes.push_back(code);
        t.spans.push_back(span);
    }
}

bool isEnd(const DxfTags& t, int64_t i) {
    return t.code(i) == 0 && (t.value(i) == "ENDSEC" || t.value(i) == "EOF");
}

} // namespace

rt::Result<core::Drawing> readDrawing(std::string_view bytes) {
    // The groups are read as a stream: the ENTITIES section record by record, the other sections
    // whole, so that the file's groups are never all held at once.
    TagStream stream(bytes);
    DxfTags t;
    t.source = bytes;
    auto failed = [&]() -> std::optional<rt::Result<core::Drawing>> {
        if (stream.error()) return rt::Result<core::Drawing>::fail(rt::Str(*stream.error()));
        return std::nullopt;
    };
    bool any = false;
    while (stream.next(t)) {
        any = true;
        if (t.code(t.size() - 1) != 999) break;
    }
    if (auto f = failed()) return *f;
    if (!any) return rt::Result<core::Drawing>::fail("this DXF file is empty"_s);
    int64_t first = t.size() - 1;
    if (t.code(first) != 0 || (t.value(first) != "SECTION" && t.value(first) != "EOF"))
        return rt::Result<core::Drawing>::fail("this isn't a DXF file"_s);

    DxfReadState st;
    st.drawing = core::emptyDrawing();
    core::DrawingHeader& h = st.drawing.header;
    h.insUnits = 0;
    h.measurement = 0;
    h.textSize = 0.2;
    h.dimStyle = "Standard"_s;
    h.limMax = core::Point2{12.0, 9.0};

    keepLastGroup(t);
    bool more = true;
    while (more) {
        if (t.size() == 0 && !stream.next(t)) break;
        int64_t at = t.size() - 1;
        if (t.code(at) == 0 && t.value(at) == "EOF") break;
        if (!(t.code(at) == 0 && t.value(at) == "SECTION")) {
            t = DxfTags{bytes, {}, {}, {}};
            continue;
        }
        if (!stream.next(t)) break;
        std::string name(trim(t.value(t.size() - 1)));
        t = DxfTags{bytes, {}, {}, {}};
        bool ended = false;
        if (name == "ENTITIES") {
            st.paperEntities.clear();
            st.drawing.entities = core::EntityList();
            bool follows = false; // the record at the front takes VERTEX, ATTRIB and SEQEND records
            while (stream.next(t)) {
                int64_t last = t.size() - 1;
                if (t.code(last) != 0) continue;
                if (isEnd(t, last)) {
                    groupEntities(t, 0, last, st, true, st.drawing.entities);
                    more = t.value(last) == "ENDSEC";
                    ended = true;
                    break;
                }
                std::string_view kind = t.value(last);
                if (follows && (kind == "VERTEX" || kind == "ATTRIB" || kind == "SEQEND")) continue;
                if (last > 0) groupEntities(t, 0, last, st, true, st.drawing.entities);
                keepLastGroup(t);
                std::string_view head = trim(t.value(0));
                follows = head == "POLYLINE" || head == "INSERT";
            }
            if (!ended) groupEntities(t, 0, t.size(), st, true, st.drawing.entities);
            st.sawEntities = true;
        } else {
            while (stream.next(t))
                if (isEnd(t, t.size() - 1)) {
                    ended = true;
                    break;
                }
            int64_t e = ended ? t.size() - 1 : t.size();
            if (name == "HEADER") readHeader(st, t, 0, e);
            else if (name == "TABLES") readTables(st, t, 0, e);
            else if (name == "BLOCKS") readBlocks(st, t, 0, e);
            else if (name == "OBJECTS") readObjects(st, t, 0, e);
            more = ended && t.value(t.size() - 1) == "ENDSEC";
        }
        if (auto f = failed()) return *f;
        t = DxfTags{bytes, {}, {}, {}};
    }
    if (auto f = failed()) return *f;
    int64_t noteAt = 0;
    for (const rt::Str& n : stream.notes()) st.drawing.importNotes.insert(noteAt++, n);
    if (!st.sawEntities && st.drawing.entities.empty())
        st.drawing.importNotes.push("The file has no ENTITIES section"_s);
    assembleDrawing(st);
    return std::move(st.drawing);
}

} // namespace zed::dxf
