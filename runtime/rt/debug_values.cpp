// Value descriptions for the debugger: display texts and children of values read through their
// static layout descriptors.
#include "rt/debug.hpp"

#include <cstring>
#include <unicode/uchar.h>

namespace rt {

constinit const DebugType kDebugInt = {kDebugKindInteger, "Int", 8, 0, nullptr, nullptr, nullptr};
constinit const DebugType kDebugFloat = {kDebugKindFloat, "Float", 8, 0, nullptr, nullptr, nullptr};
constinit const DebugType kDebugBool = {kDebugKindBool, "Bool", 1, 0, nullptr, nullptr, nullptr};
constinit const DebugType kDebugString = {kDebugKindString, "String", 8, 0, nullptr, nullptr, nullptr};
constinit const DebugType kDebugBytes = {kDebugKindBytes, "Data", 8, 0, nullptr, nullptr, nullptr};

namespace {

// Texts are capped near this many bytes, strings at this many characters, nesting at this depth.
constexpr size_t kTextCap = 200;
constexpr int64_t kStringChars = 200;
constexpr int kDepthCap = 7;
const char kEllipsis[] = "\xE2\x80\xA6";

template <class T> T readAt(const void* address, int64_t offset = 0) {
    T v;
    std::memcpy(&v, static_cast<const unsigned char*>(address) + offset, sizeof v);
    return v;
}

const char* nameOf(const DebugType* type) {
    return type && type->name ? type->name : "";
}

bool allDigits(const char* name) {
    for (const char* p = name; p && *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// The live entries of a map or set, in insertion order.
std::vector<MapEntryRef> entriesOf(const MapObject* map) {
    std::vector<MapEntryRef> out;
    if (!map) return out;
    int64_t n = rt_map_entries(map, nullptr, 0);
    out.resize(static_cast<size_t>(n));
    int64_t got = rt_map_entries(map, out.data(), n);
    out.resize(static_cast<size_t>(got < n ? got : n));
    return out;
}

int64_t elementSize(const ListObject* list) {
    return list->elemType ? list->elemType->size : 0;
}

// The payload record of an enum value when it is shown, else null.
const RecordObject* enumPayload(const void* address, const DebugType* type, const DebugMember** variant) {
    uint32_t tag = readAt<uint32_t>(address);
    if (static_cast<int64_t>(tag) >= type->memberCount || !type->members) return nullptr;
    *variant = &type->members[tag];
    if (!(*variant)->type || type->size <= 4) return nullptr;
    return readAt<const RecordObject*>(address, 8);
}

void appendEscapedString(std::string& out, const StringObject* s) {
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(s ? s->bytes() : "");
    int64_t n = s ? s->length : 0;
    int64_t i = 0, chars = 0;
    while (i < n && chars < kStringChars) {
        // Decode one scalar value; the runtime's strings are valid UTF-8.
        UChar32 c = p[i];
        int len = 1;
        if (c >= 0xF0 && i + 3 < n) {
            c = ((c & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
            len = 4;
        } else if (c >= 0xE0 && i + 2 < n) {
            c = ((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
            len = 3;
        } else if (c >= 0xC0 && i + 1 < n) {
            c = ((c & 0x1F) << 6) | (p[i + 1] & 0x3F);
            len = 2;
        } else if (c >= 0x80) {
            c = 0xFFFD;
        }
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case 0:
            out += "\\0";
            break;
        default: {
            int8_t cat = u_charType(c);
            bool mark =
                cat == U_NON_SPACING_MARK || cat == U_ENCLOSING_MARK || cat == U_COMBINING_SPACING_MARK;
            if (c < 0x20 || c == 0x7F || !u_isprint(c) || mark) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(c));
                out += hex;
            } else if (c == 0xFFFD && len == 1) {
                out += "\xEF\xBF\xBD";
            } else {
                out.append(reinterpret_cast<const char*>(p + i), static_cast<size_t>(len));
            }
        }
        }
        i += len;
        ++chars;
    }
    out += '"';
    if (i < n) out += kEllipsis;
}

// "[a, b, …]": `item(i)` appends element i.
template <class Item> void appendSequence(std::string& out, int64_t n, Item item) {
    size_t before = out.size();
    out += '[';
    if (n > 0 && before >= kTextCap) {
        out += kEllipsis;
    } else if (n > 0) {
        item(0);
        for (int64_t i = 1; i < n; ++i) {
            size_t held = out.size();
            out += ", ";
            if (held >= kTextCap - 1) {
                out += kEllipsis;
                break;
            }
            item(i);
        }
    }
    out += ']';
}

// "name: value, ..." of record fields at `base` (tuple members and empty names without a name).
void appendFields(std::string& out, const unsigned char* base, const DebugType* type, int depth) {
    for (int64_t i = 0; i < type->memberCount && type->members; ++i) {
        const DebugMember& m = type->members[i];
        if (i > 0) out += ", ";
        if (!allDigits(m.name)) {
            out += m.name;
            out += ": ";
        }
        debugValueText(out, base + m.offset, m.type, depth + 1);
    }
}

int64_t childCount(const void* address, const DebugType* type) {
    if (!type || !address) return 0;
    switch (type->kind) {
    case kDebugKindList: {
        auto* list = readAt<const ListObject*>(address);
        return list ? list->length : 0;
    }
    case kDebugKindMap:
    case kDebugKindSet: {
        auto* map = readAt<const MapObject*>(address);
        return map ? rt_map_count(map) : 0;
    }
    case kDebugKindOptional:
        if (!readAt<uint8_t>(address)) return 0;
        return childCount(static_cast<const unsigned char*>(address) + type->memberCount, type->inner);
    case kDebugKindRecord:
        return type->memberCount;
    case kDebugKindEnum: {
        const DebugMember* variant = nullptr;
        const RecordObject* payload = enumPayload(address, type, &variant);
        return payload ? variant->type->memberCount : 0;
    }
    default:
        return 0;
    }
}

} // namespace

void debugValueText(std::string& out, const void* address, const DebugType* type, int depth) {
    if (out.size() >= kTextCap + 1 || depth >= kDepthCap) {
        out += kEllipsis;
        return;
    }
    if (!type || type->kind < 0 || type->kind > kDebugKindRange) {
        out += '?';
        return;
    }
    const auto* base = static_cast<const unsigned char*>(address);
    switch (type->kind) {
    case kDebugKindInteger:
        out += std::to_string(readAt<int64_t>(address));
        break;
    case kDebugKindFloat: {
        char buffer[64];
        int64_t n = rt_float_text_into(readAt<double>(address), buffer, sizeof buffer);
        if (n > 0) out.append(buffer, static_cast<size_t>(n));
        break;
    }
    case kDebugKindBool:
        out += readAt<uint8_t>(address) ? "true" : "false";
        break;
    case kDebugKindString:
        appendEscapedString(out, readAt<const StringObject*>(address));
        break;
    case kDebugKindBytes: {
        auto* b = readAt<const StringObject*>(address);
        int64_t n = b ? b->length : 0;
        out += "Data (" + std::to_string(n) + (n == 1 ? " byte)" : " bytes)");
        break;
    }
    case kDebugKindList: {
        auto* list = readAt<const ListObject*>(address);
        int64_t n = list ? list->length : 0;
        appendSequence(out, n, [&](int64_t i) {
            debugValueText(out, list->buffer + i * elementSize(list), type->inner, depth + 1);
        });
        break;
    }
    case kDebugKindMap: {
        std::vector<MapEntryRef> entries = entriesOf(readAt<const MapObject*>(address));
        if (entries.empty()) {
            out += "[:]";
            break;
        }
        appendSequence(out, static_cast<int64_t>(entries.size()), [&](int64_t i) {
            debugValueText(out, entries[i].key, type->inner, depth + 1);
            out += ": ";
            debugValueText(out, entries[i].value, type->value, depth + 1);
        });
        break;
    }
    case kDebugKindSet: {
        std::vector<MapEntryRef> entries = entriesOf(readAt<const MapObject*>(address));
        appendSequence(out, static_cast<int64_t>(entries.size()),
                       [&](int64_t i) { debugValueText(out, entries[i].key, type->inner, depth + 1); });
        break;
    }
    case kDebugKindOptional:
        if (readAt<uint8_t>(address))
            debugValueText(out, base + type->memberCount, type->inner, depth);
        else
            out += "nil";
        break;
    case kDebugKindRecord:
        if (nameOf(type)[0] != '(') out += nameOf(type);
        out += '(';
        appendFields(out, base, type, depth);
        out += ')';
        break;
    case kDebugKindEnum: {
        const DebugMember* variant = nullptr;
        const RecordObject* payload = enumPayload(address, type, &variant);
        if (!variant) {
            out += '?';
            break;
        }
        out += '.';
        out += variant->name ? variant->name : "";
        if (payload) {
            out += '(';
            appendFields(out, payload->fields(), variant->type, depth);
            out += ')';
        }
        break;
    }
    case kDebugKindFunction:
        out += "function";
        break;
    case kDebugKindView:
        out += "view";
        break;
    case kDebugKindOpaque:
        out += "a ";
        out += nameOf(type);
        break;
    case kDebugKindRange:
        out += std::to_string(readAt<int64_t>(address)) + ".." + std::to_string(readAt<int64_t>(address, 8));
        break;
    }
}

JsonValue debugDescribe(std::string_view name, const void* address, const DebugType* type,
                        DebugRefTable& refs) {
    std::string text;
    debugValueText(text, address, type, 0);
    int64_t count = childCount(address, type);
    int64_t ref = 0;
    if (count > 0) {
        refs.push_back({address, type});
        ref = static_cast<int64_t>(refs.size());
    }
    JsonValue d = JsonValue::object();
    d.insert("name",
             JsonValue::of(Str::adopt(rt_string_from_bytes_lossy(name.data(), int64_t(name.size())))));
    const char* typeName = nameOf(type);
    d.insert("type",
             JsonValue::of(Str::adopt(rt_string_from_bytes_lossy(typeName, int64_t(strlen(typeName))))));
    d.insert("value",
             JsonValue::of(Str::adopt(rt_string_from_bytes_lossy(text.data(), int64_t(text.size())))));
    d.insert("ref", JsonValue::of(ref));
    d.insert("count", JsonValue::of(count));
    return d;
}

std::vector<DebugChild> debugChildren(const void* address, const DebugType* type, int64_t start,
                                      int64_t count) {
    std::vector<DebugChild> out;
    if (!type || !address || start < 0) return out;
    auto room = [&] { return count < 0 || static_cast<int64_t>(out.size()) < count; };
    const auto* base = static_cast<const unsigned char*>(address);
    switch (type->kind) {
    case kDebugKindList: {
        auto* list = readAt<const ListObject*>(address);
        if (!list) break;
        for (int64_t i = start; i < list->length && room(); ++i)
            out.push_back({"[" + std::to_string(i) + "]", list->buffer + i * elementSize(list), type->inner});
        break;
    }
    case kDebugKindMap:
    case kDebugKindSet: {
        std::vector<MapEntryRef> entries = entriesOf(readAt<const MapObject*>(address));
        for (int64_t i = start; i < static_cast<int64_t>(entries.size()) && room(); ++i) {
            if (type->kind == kDebugKindSet) {
                out.push_back({"[" + std::to_string(i) + "]", entries[i].key, type->inner});
            } else {
                std::string key;
                debugValueText(key, entries[i].key, type->inner, 5);
                out.push_back({"[" + key + "]", entries[i].value, type->value});
            }
        }
        break;
    }
    case kDebugKindOptional:
        if (readAt<uint8_t>(address))
            return debugChildren(base + type->memberCount, type->inner, start, count);
        break;
    case kDebugKindRecord:
        for (int64_t i = start; i < type->memberCount && type->members && room(); ++i) {
            const DebugMember& m = type->members[i];
            out.push_back({m.name ? m.name : "", base + m.offset, m.type});
        }
        break;
    case kDebugKindEnum: {
        const DebugMember* variant = nullptr;
        const RecordObject* payload = enumPayload(address, type, &variant);
        if (!payload) break;
        const DebugType* rec = variant->type;
        for (int64_t i = start; i < rec->memberCount && rec->members && room(); ++i) {
            const DebugMember& m = rec->members[i];
            out.push_back({m.name ? m.name : "", payload->fields() + m.offset, m.type});
        }
        break;
    }
    default:
        break;
    }
    return out;
}

} // namespace rt
