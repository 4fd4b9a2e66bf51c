#include "edit/blocks.hpp"

#include "core/tables.hpp"
#include "edit/xform.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace zed::edit {

using namespace rt::literals;

Matrix blockTransform(const core::InsertData& r, double bx, double by, int64_t i, int64_t j) {
    double s = std::sin(r.rotation), k = std::cos(r.rotation);
    Matrix m;
    m.a = r.scaleX * k;
    m.b = r.scaleX * s;
    m.c = -r.scaleY * s;
    m.d = r.scaleY * k;
    double dc = r.columnSpacing * double(i), dr = r.rowSpacing * double(j);
    m.e = r.x + dc * k - dr * s - (m.a * bx + m.c * by);
    m.f = r.y + dc * s + dr * k - (m.b * bx + m.d * by);
    return m;
}

rt::List<rt::Str> buildBadNameChars() {
    return {"<"_s, ">"_s, "/"_s, "\\"_s, "\""_s, ":"_s, ";"_s, "?"_s, "*"_s, "|"_s, ","_s, "="_s, "`"_s};
}

bool isValidBlockName(const rt::Str& name) {
    rt::Str trimmed = name.trimmed();
    if (trimmed.empty() || trimmed.count() > 255 || trimmed != name) return false;
    for (const rt::Str& bad : edBadNameChars())
        if (name.contains(bad)) return false;
    return !name.hasPrefix("*"_s);
}

core::Block makeBlock(const rt::Str& name, double baseX, double baseY, const rt::List<Entity>& entities) {
    // Stand-in: the block table's description and flag fields (explodable, set) belong to the block
    // subsystem's record; the drawing store's record has name, base point and entities so far.
    core::Block b;
    b.name = name;
    b.baseX = baseX;
    b.baseY = baseY;
    rt::List<Entity> copies;
    for (Entity e : entities) {
        e.handle = 0;
        copies.push(std::move(e));
    }
    b.entities = core::EntityList(copies);
    return b;
}

Entity attributeToText(const core::AttributeRecord& a) {
    Entity e;
    e.layer = a.layer;
    e.color = a.color;
    e.linetype = a.linetype;
    e.lineweight = a.lineweight;
    e.linetypeScale = a.linetypeScale;
    e.transparency = a.transparency;
    e.visible = a.visible;
    core::setPayload(e, a.text);
    return e;
}

rt::List<Entity> explodeBlockReference(const core::Drawing& drawing, const Entity& reference, bool attributesAsText,
                                       const rt::List<rt::Str>& blockStack) {
    rt::List<Entity> out;
    const auto& ref = core::payloadOf<core::InsertData>(reference);
    std::optional<core::Block> block = core::getBlock(drawing, ref.blockName);
    if (block) {
        // Huge counts from a damaged file must not run away: the copies are bounded by what the
        // display would draw of a reference anyway.
        int64_t cols = std::clamp<int64_t>(ref.columnCount, 1, 100000);
        int64_t rows = std::clamp<int64_t>(ref.rowCount, 1, 100000);
        rt::List<rt::Str> stack = blockStack + rt::List<rt::Str>{ref.blockName};
        for (int64_t j = 0; j < rows; ++j)
            for (int64_t i = 0; i < cols; ++i) {
                Matrix t = blockTransform(ref, block->baseX, block->baseY, i, j);
                for (int64_t n = 0; n < block->entities.size(); ++n) {
                    Entity copy = block->entities[n];
                    copy.handle = 0;
                    if (const auto* def = core::payloadIf<core::AttDefData>(copy); def && attributesAsText) {
                        if (!def->constant || def->invisible) continue;
                        core::TextData text = def->text;
                        text.contents = def->defaultValue;
                        core::setPayload(copy, text);
                    }
                    for (Entity q : transformEntities(drawing, copy, t, stack)) {
                        q.handle = 0;
                        out.push(std::move(q));
                    }
                }
            }
    }
    if (attributesAsText)
        for (const core::AttributeRecord& a : ref.attributes)
            if (a.visible && !(a.flags & 1)) out.push(attributeToText(a));
    return out;
}

bool blockContainsItself(const core::Drawing& drawing, const rt::Str& name) {
    // Depth-first over the references between blocks, looking for a way back to the start.
    std::string start(name.lowercased().view());
    std::unordered_map<std::string, int> state; // 1 on the way, 2 done
    std::vector<std::pair<std::string, std::vector<std::string>>> stack;
    auto refsOf = [&](const std::string& block) {
        std::vector<std::string> refs;
        for (const core::Block& b : drawing.blocks) {
            if (std::string(b.name.lowercased().view()) != block) continue;
            for (int64_t n = 0; n < b.entities.size(); ++n)
                if (const auto* in = core::payloadIf<core::InsertData>(b.entities[n]))
                    refs.emplace_back(in->blockName.lowercased().view());
            break;
        }
        return refs;
    };
    stack.emplace_back(start, refsOf(start));
    state[start] = 1;
    while (!stack.empty()) {
        auto& [block, refs] = stack.back();
        if (refs.empty()) {
            state[block] = 2;
            stack.pop_back();
            continue;
        }
        std::string next = refs.back();
        refs.pop_back();
        if (next == start) return true;
        if (state[next] != 0) continue;
        state[next] = 1;
        stack.emplace_back(next, refsOf(next));
    }
    return false;
}

} // namespace zed::edit
