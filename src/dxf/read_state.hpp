// The working record of one DXF read, shared by the section readers and dropped at the end.
// Internal to the reader.
#pragma once

#include "core/drawing_types.hpp"
#include "dxf/tags.hpp"

#include <map>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

namespace zed::dxf {

// Handles from this value up are renumbered: a counter above them would leave the 64-bit range.
constexpr core::Handle kHandleLimit = core::Handle(1) << 62;

struct DxfFieldObject {
    std::string evaluator;
    std::string code;
    std::vector<core::Handle> children;
    std::vector<core::Handle> objects;
};

struct DxfDimAssoc {
    int64_t flags = 0;
    std::vector<core::DimAssocRef> refs;
};

struct DxfImageDef {
    rt::Str path;
    int64_t width = 0;
    int64_t height = 0;
};

struct DxfSpatialFilter {
    rt::List<core::Point2> boundary;
    bool enabled = true;
    bool inverted = false;
    std::vector<double> transform;
};

struct DxfLayoutObject {
    core::Handle handle = 0;
    rt::Str name;
    core::PageSetup pageSetup;
    int64_t tabOrder = 1;
    core::Point2 limMin, limMax, insBase;
    core::Handle blockRecord = 0;
    core::Handle lastActiveViewport = 0;
};

struct DxfAnnoContext {
    core::Handle scale = 0;
    bool has10 = false, has11 = false, has12 = false, has41 = false, has43 = false;
    double x10 = 0, y10 = 0, x11 = 0, y11 = 0, x12 = 0, y12 = 0, value41 = 0, value43 = 0;
};

struct DxfTableStyle {
    core::TableStyle style;
    bool titleSuppressed = false;
    bool headerSuppressed = false;
};

// The common groups and extended data of one entity record.
struct DxfEntityCommon {
    core::Handle handle = 0;
    bool paper = false;
    // The extrusion is (0, 0, -z): x coordinates and angles are mirrored into plan.
    bool mirrored = false;
    int64_t xdataStart = 0;
    core::Handle xdict = 0;
    std::vector<std::pair<int32_t, std::string_view>> dimStylePairs;
    std::vector<rt::Str> arrayTexts;
    std::vector<core::Handle> arrayHandles;
};

struct DxfReadState {
    int64_t versionNumber = 0;
    std::string versionText;
    core::Drawing drawing;
    std::map<std::string, int64_t> skipCounts;
    std::map<std::string, int64_t> noteCounts;
    // In the order first counted: skipped names, and note messages with the handles they concern.
    std::vector<std::string> skipOrder;
    std::vector<std::pair<std::string, std::vector<core::Handle>>> notes;
    // The highest handle seen below kHandleLimit; larger ones are renumbered above it at the end.
    core::Handle maxHandle = 0;
    bool sawEntities = false;
    std::vector<core::Entity> paperEntities;
    std::vector<core::Block> paperBlocks;
    rt::Str pendingPropertyTag;
    // Layer and linetype names as entities give them, so that entities of one layer share one text.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, rt::Str, NameHash, std::equal_to<>> names;

    // Handle-to-name maps of the TABLES section.
    std::unordered_map<core::Handle, rt::Str> blockRecordNames, textStyleNames, linetypeNames;
    // Extension dictionaries of entities (and attributes) by handle.
    std::unordered_map<core::Handle, core::Handle> entityXdicts;
    // OBJECTS: every dictionary's entries (name, handle) in file order, and the root dictionary.
    std::unordered_map<core::Handle, std::vector<std::pair<std::string, core::Handle>>> dictionaries;
    core::Handle rootDictionary = 0;
    // Continuation MTEXT handles by heading MTEXT handle.
    std::map<core::Handle, std::vector<core::Handle>> mtextColumns;
    // FIELD cells of tables: table handle to (cell index, FIELD handle).
    std::unordered_map<core::Handle, std::vector<std::pair<int64_t, core::Handle>>> tableCellFields;
    std::unordered_map<core::Handle, DxfFieldObject> fieldObjects;
    mutable std::unordered_map<core::Handle, std::string> fieldCodes; // expanded codes, by FIELD
    std::unordered_map<core::Handle, DxfDimAssoc> dimAssocs;
    std::unordered_map<core::Handle, DxfImageDef> imageDefs;
    std::unordered_map<core::Handle, DxfSpatialFilter> spatialFilters;
    std::vector<DxfLayoutObject> layoutObjects, modelLayoutObjects;
    std::unordered_map<core::Handle, core::PageSetup> plotSettings;
    std::vector<std::pair<core::Handle, core::AnnoScale>> scaleObjects;
    std::unordered_map<core::Handle, DxfAnnoContext> contextData;
    std::unordered_map<core::Handle, rt::Str> mleaderStyleNames, tableStyleNames, dictionaryVars;
    // Block-record handles of the paper-space blocks, beside paperBlocks.
    std::vector<core::Handle> paperBlockRecords;
    std::unordered_map<core::Handle, rt::Str> objectNames; // dictionary entry names by handle
    std::unordered_map<core::Handle, core::Handle> layerXdicts; // layer handle to extension dictionary
    core::Handle layerTableXdict = 0;
    std::vector<core::TiledViewport> activeViewports; // the *ACTIVE viewport records, in file order
    std::unordered_map<core::Handle, core::Handle> viewUcs; // view handle to its UCS's handle
    std::unordered_map<core::Handle, rt::Str> ucsNames;
    // Every XRECORD's (code, value) pairs: drawing properties, viewport overrides, scales.
    std::unordered_map<core::Handle, std::vector<std::pair<int32_t, std::string>>> handleXrecords;
    core::Handle groupDictionary = 0;
    std::vector<core::MLineStyle> mlineStyles;
    std::vector<core::MLeaderStyle> mleaderStyles;
    std::vector<DxfTableStyle> tableStyles;
    std::vector<core::Group> groupObjects;
    std::string groupNote;
    // Attributes that have an extension dictionary (which may hold a field): insert handle to
    // (attribute handle, tag).
    std::unordered_map<core::Handle, std::vector<std::pair<core::Handle, rt::Str>>> attributeHandles;
    std::vector<std::pair<core::Handle, core::Handle>> paperBlockEnds; // (BLOCK, ENDBLK) handles
};

// The entity records of [start, end) grouped (POLYLINE with its VERTEX records, INSERT with its
// ATTRIB records) and read into entities; unknown kinds are counted in skipCounts.
// Entities are appended to `out` as they are read, so that no second copy of a large section is held.
void groupEntities(const DxfTags& tags, int64_t start, int64_t end, DxfReadState& state, bool topLevel,
                   core::EntityList& out);

// A name or extended-data text as the writer escaped it, back to what it was.
rt::Str decodeName(std::string_view text);

// The decoded name for a value text, shared between the entities that give the same text.
inline rt::Str internName(DxfReadState& state, std::string_view value) {
    auto it = state.names.find(value);
    if (it != state.names.end()) return it->second;
    rt::Str name = decodeName(value);
    if (state.names.size() < 4096) state.names.emplace(std::string(value), name);
    return name;
}

inline void seeHandle(DxfReadState& state, core::Handle h) {
    if (h < kHandleLimit && h > state.maxHandle) state.maxHandle = h;
}

// The common groups of [start, end) (start at the record's code-0 group) into `e`, the rest into the
// result; the extended data's DORERIR texts become e.xdata.
DxfEntityCommon readEntityCommon(const DxfTags& t, int64_t start, int64_t end, core::Entity& e, DxfReadState& state);
// Caret codes: "^ " a caret, "^I" a tab, "^J" a paragraph break ("\\P") or a line feed, "^M" nothing.
std::string decodeCaretCodes(std::string_view text, bool paragraph);
// The complete field code of a FIELD object, its children and object references expanded.
std::string fieldCode(const DxfReadState& state, core::Handle field);
rt::Map<rt::Str, rt::Str> xdataMap(const std::vector<rt::Str>& texts);
bool isAnnotative(const DxfTags& t, int64_t start, int64_t end);
std::vector<std::string> keyedXdataList(const DxfTags& t, int64_t start, int64_t end, std::string_view key);
std::optional<core::Point2> parsePair(std::string_view text);
core::Point2 parsePairLoose(std::string_view text);
std::string formatHex(core::Handle h);
inline rt::Str handleRef(core::Handle h) { return rt::Str("#H" + formatHex(h)); }
std::optional<core::ArrayLink> readArrayParams(const DxfEntityCommon& c);
// Column data of an MTEXT; returns the handles of the MTEXT entities that continue its columns.
std::vector<core::Handle> readMtextColumns(const DxfTags& t, int64_t s, int64_t xd, int64_t e, core::MTextData& d);
// Dimension-variable pairs into numeric and text overrides, handles named from the tables.
void readDimVarGroups(const DxfReadState& state, const std::vector<std::pair<int32_t, std::string_view>>& pairs,
                      core::DimVars& numeric, rt::Map<rt::Str, rt::Str>& texts);
// The dimension-variable name and kind (0 real, 1 integer, 2 text, 3-5 handle) of a group code.
std::optional<std::pair<const char*, int>> dimVarOfCode(int code);
int64_t findSubclass(const DxfTags& t, int64_t start, int64_t end, std::string_view name);

// Entity kinds of the annotation reader: 1 read, -1 the record gives no entity, 0 not one of them.
int readAnnotationEntity(std::string_view kind, const DxfTags& t, int64_t s, int64_t e, int64_t xd,
                          const DxfEntityCommon& common, core::Entity& ent, DxfReadState& state);
// OBJECTS section records.
void readObjects(DxfReadState& state, const DxfTags& t, int64_t s, int64_t e);
// What the OBJECTS section ties together, after all sections: styles, layouts, images, clips,
// MTEXT columns, fields and associations.
void assembleObjects(DxfReadState& state);

// Small value conversions the record readers share.
// An angle brought into [0, 2pi); what is not finite gives 0.
double reduceAngle(double a);
// A view twist: reduced into [0, 2pi), and 0 within 1e-12 of a full turn.
double twistOf(double radians);
// A 62-style colour number: 0 ByBlock, 1 to 255 an index, anything else ByLayer.
core::Color colorOf62(int64_t v);
// A colour packed with its kind in the top byte: 0xC0 ByLayer, 0xC2 RGB, 0xC3 an index (0 ByBlock),
// anything else ByBlock.
core::Color packedColor(int64_t v);
// A pixel count from a real: nearest integer, halves away from zero; NaN 0, the 64-bit ends beyond.
int64_t pixelCount(double v);

// Counts a note message, with the handle of the entity it concerns (0: none).
void noteCount(DxfReadState& state, const std::string& message, core::Handle handle);
// Counts a skipped entity name.
void noteSkipped(DxfReadState& state, const std::string& name);

} // namespace zed::dxf
