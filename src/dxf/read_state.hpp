// The working record of one DXF read, shared by the section readers and dropped at the end.
// Internal to the reader.
#pragma once

#include "core/drawing_types.hpp"
#include "dxf/tags.hpp"

#include <map>
#include <unordered_map>
#include <string>
#include <vector>

namespace zed::dxf {

// Handles from this value up are renumbered: a counter above them would leave the 64-bit range.
constexpr core::Handle kHandleLimit = core::Handle(1) << 62;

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
    std::unordered_map<std::string, rt::Str> names;
};

// The entity records of [start, end) grouped (POLYLINE with its VERTEX records, INSERT with its
// ATTRIB records) and read into entities; unknown kinds are counted in skipCounts.
// Entities are appended to `out` as they are read, so that no second copy of a large section is held.
void groupEntities(const DxfTags& tags, int64_t start, int64_t end, DxfReadState& state, bool topLevel,
                   core::EntityList& out);

// The decoded name for a value text, shared between the entities that give the same text.
inline rt::Str internName(DxfReadState& state, std::string_view value) {
    auto it = state.names.find(std::string(value));
    if (it != state.names.end()) return it->second;
    rt::Str name = decodeEscapes(value);
    if (state.names.size() < 4096) state.names.emplace(std::string(value), name);
    return name;
}

inline void seeHandle(DxfReadState& state, core::Handle h) {
    if (h < kHandleLimit && h > state.maxHandle) state.maxHandle = h;
}

// Counts a note message, with the handle of the entity it concerns (0: none).
void noteCount(DxfReadState& state, const std::string& message, core::Handle handle);
// Counts a skipped entity name.
void noteSkipped(DxfReadState& state, const std::string& name);

} // namespace zed::dxf
