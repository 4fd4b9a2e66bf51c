// Block references and their blocks: the matrix that places a block's entities for one copy of a
// reference, the expansion of a reference into its block's entities, and the test for a block
// that holds a reference to itself (directly or through other blocks).
//
//     rt::List<core::Entity> parts = edit::explodeBlockReference(drawing, insert, false);
//     if (edit::blockContainsItself(drawing, "DOOR"_s)) refuse();
#pragma once

#include "core/drawing_types.hpp"
#include "edit/util.hpp"
#include "rt/module_const.hpp"

namespace zed::edit {

// Base point to the origin, scales, the column and row offset (not scaled), rotation, insertion point.
Matrix blockTransform(const core::InsertData& ref, double baseX, double baseY, int64_t column, int64_t row);

// Copies of the block's entities for every column and row, placed (handle 0). With
// attributesAsText the reference's visible attributes follow as TEXT and constant visible
// definitions become TEXT; otherwise attribute values are dropped.
rt::List<Entity> explodeBlockReference(const core::Drawing& drawing, const Entity& reference, bool attributesAsText,
                                       const rt::List<rt::Str>& blockStack = {});

// True when the block holds, at any depth, a reference to itself.
bool blockContainsItself(const core::Drawing& drawing, const rt::Str& name);

// The characters no block name may hold.
rt::List<rt::Str> buildBadNameChars();
inline constinit rt::ModuleConst<rt::List<rt::Str>> edBadNameChars{"edit.edBadNameChars", &buildBadNameChars};

// A non-empty name of at most 255 characters, without blanks at either end, without any of the
// characters of edBadNameChars, not beginning with "*".
bool isValidBlockName(const rt::Str& name);

// A new block definition: copies of the entities with handle 0.
core::Block makeBlock(const rt::Str& name, double baseX, double baseY, const rt::List<Entity>& entities);

// A TEXT with the attribute's value, text geometry and properties.
Entity attributeToText(const core::AttributeRecord& attribute);

} // namespace zed::edit
