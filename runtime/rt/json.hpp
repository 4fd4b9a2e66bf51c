// The JSON document tree: null, booleans, integers, floats, strings, binary data, arrays and objects,
// with its JSON text and MessagePack forms.
//
// Unlike every other runtime value a tree is not counted: it has exactly one owner, is built bottom
// up and freed once. rt::JsonValue owns a tree (move-only); rt::JsonRef reads a node inside a tree
// and stays valid until that tree changes or is freed. Object entries keep the order in which they
// were added, and a key may occur more than once.
//
//     rt::JsonValue site = rt::JsonValue::object();
//     site.insert("name"_s, rt::JsonValue::of("North road"_s));
//     site.insert("lanes"_s, rt::JsonValue::of(2));
//     rt::Str text = site.toText();                           // {"name":"North road","lanes":2}
//
//     rt::Result<rt::JsonValue> doc = rt::JsonValue::parse(text);
//     if (!doc) show(doc.error());                             // "this isn't valid JSON: ... line 1, column
//     9" int64_t lanes = doc->get("lanes"_s).asInt().value_or(1);
//
// Numbers read back as they were written: integers stay integers, floats stay floats (3.0 is written
// "3.0"). A missing number read with asFloat gives NaN rather than nothing.
#pragma once

#include "rt/bytes.hpp"
#include "rt/error.hpp"
#include "rt/str.hpp"

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

struct JsonNode;

// A growable array {capacity, data, length}: bytes of a string or binary node, elements of an array
// node, or entries (key node then value node) of an object node.
template <class T> struct JsonArray {
    int64_t capacity;
    T* data;
    int64_t length;
};

// One node of a tree (the tree's value record). Tags: 0 null, 1 bool, 2 integer, 3 float, 4 string,
// 5 binary, 6 array, 7 object.
struct JsonNode {
    uint8_t tag;
    uint8_t flag; // the value of a bool node
    uint8_t reserved[6];
    union {
        int64_t integer;
        double number;
        JsonArray<char> bytes;
        JsonArray<JsonNode> items;
        JsonArray<JsonNode> entries; // 2 nodes per entry: key, value
    };
};

static_assert(sizeof(JsonNode) == 32);

enum class JsonTag : uint8_t { Null = 0, Bool, Integer, Float, String, Binary, Array, Object };

// Kinds as the application reads them: integers and floats are both numbers.
enum class JsonKind : int64_t {
    Null = 0,
    Bool = 1,
    Number = 2,
    String = 3,
    Array = 4,
    Object = 5,
    Binary = 6
};

} // namespace rt

extern "C" {

// Constructors: each returns a new box owned by the caller.
rt::JsonNode* rt_json_null(void);
rt::JsonNode* rt_json_bool(uint8_t value);
rt::JsonNode* rt_json_int(int64_t value);
rt::JsonNode* rt_json_float(double value);
rt::JsonNode* rt_json_string(const rt::StringObject* text);
rt::JsonNode* rt_json_bytes(const rt::StringObject* buffer);
rt::JsonNode* rt_json_array_new(void);
rt::JsonNode* rt_json_object_new(void);

// Building: the value (and key) boxes are consumed.
void rt_json_array_push(rt::JsonNode* node, rt::JsonNode* value);
void rt_json_object_insert(rt::JsonNode* node, const rt::StringObject* key, rt::JsonNode* value);
void rt_json_object_insert_value_key(rt::JsonNode* node, rt::JsonNode* key, rt::JsonNode* value);

// Reading: nodes returned are borrowed from the tree.
int64_t rt_json_kind(const rt::JsonNode* node);
int64_t rt_json_count(const rt::JsonNode* node);
rt::JsonNode* rt_json_item(const rt::JsonNode* node, int64_t index);
rt::StringObject* rt_json_key(const rt::JsonNode* node, int64_t index);
rt::JsonNode* rt_json_object_get(const rt::JsonNode* node, const rt::StringObject* key);
bool rt_json_as_bool(const rt::JsonNode* node, bool* out);
bool rt_json_as_int(const rt::JsonNode* node, int64_t* out);
bool rt_json_as_float(const rt::JsonNode* node, double* out);
rt::StringObject* rt_json_as_string(const rt::JsonNode* node);
rt::StringObject* rt_json_as_bytes(const rt::JsonNode* node);
void rt_json_free(rt::JsonNode* box);

// Text and MessagePack forms. Parse failures return null and set the thread's last error.
rt::JsonNode* rt_json_parse(const rt::StringObject* text);
rt::StringObject* rt_json_serialize(rt::JsonNode* box, uint8_t pretty);
rt::StringObject* rt_json_to_msgpack(rt::JsonNode* box);
rt::JsonNode* rt_msgpack_to_json(const rt::StringObject* buffer);

// The same, without consuming the tree.
rt::StringObject* rt_json_write_text(const rt::JsonNode* node, uint8_t pretty);
rt::StringObject* rt_json_write_msgpack(const rt::JsonNode* node);

} // extern "C"

namespace rt {

// A borrowed node inside a tree, or nothing (an absent item or key).
class JsonRef {
public:
    JsonRef() = default;
    explicit JsonRef(const JsonNode* node) : n_(node) {}

    explicit operator bool() const { return n_ != nullptr; }
    bool present() const { return n_ != nullptr; }
    JsonKind kind() const { return static_cast<JsonKind>(rt_json_kind(n_)); }
    JsonTag tag() const { return n_ ? static_cast<JsonTag>(n_->tag) : JsonTag::Null; }
    bool isNull() const { return n_ && n_->tag == 0; }
    // Elements of an array or entries of an object; -1 for other kinds.
    int64_t count() const { return n_ ? rt_json_count(n_) : -1; }
    // Element i of an array, or the value of entry i of an object.
    JsonRef operator[](int64_t i) const { return JsonRef(n_ ? rt_json_item(n_, i) : nullptr); }
    // The value of the first entry with this key.
    JsonRef get(const Str& key) const { return JsonRef(n_ ? rt_json_object_get(n_, key.raw()) : nullptr); }
    // The key text of entry i.
    std::optional<Str> key(int64_t i) const;

    std::optional<bool> asBool() const;
    std::optional<int64_t> asInt() const;
    std::optional<double> asFloat() const;
    std::optional<Str> asString() const;
    std::optional<Bytes> asBytes() const;

    const JsonNode* node() const { return n_; }

private:
    const JsonNode* n_ = nullptr;
};

// A whole tree with one owner.
class JsonValue {
public:
    // A null node.
    JsonValue() : box_(rt_json_null()) {}
    static JsonValue adopt(JsonNode* box) { return JsonValue(box, 0); }
    static JsonValue null() { return JsonValue(); }
    static JsonValue of(bool v) { return adopt(rt_json_bool(v)); }
    template <std::integral I>
    requires(!std::same_as<I, bool>) static JsonValue of(I v) {
        return adopt(rt_json_int(static_cast<int64_t>(v)));
    }
    static JsonValue of(double v) { return adopt(rt_json_float(v)); }
    static JsonValue of(const Str& v) { return adopt(rt_json_string(v.raw())); }
    // Text, never a bool (which a bare const char* would otherwise become).
    static JsonValue of(const char* v) { return of(Str(v)); }
    static JsonValue of(std::string_view v) { return of(Str(v)); }
    static JsonValue of(const std::string& v) { return of(Str(v)); }
    static JsonValue of(const Bytes& v) { return adopt(rt_json_bytes(v.raw())); }
    static JsonValue array() { return adopt(rt_json_array_new()); }
    static JsonValue object() { return adopt(rt_json_object_new()); }

    JsonValue(JsonValue&& o) noexcept : box_(o.box_) { o.box_ = nullptr; }
    JsonValue& operator=(JsonValue&& o) noexcept {
        if (this != &o) {
            rt_json_free(box_);
            box_ = o.box_;
            o.box_ = nullptr;
        }
        return *this;
    }
    JsonValue(const JsonValue&) = delete;
    JsonValue& operator=(const JsonValue&) = delete;
    ~JsonValue() { rt_json_free(box_); }

    // Appends to an array; does nothing but free the value when this is not an array.
    void push(JsonValue value) { rt_json_array_push(box_, value.release()); }
    // Appends an entry to an object, also when the key is already present.
    void insert(const Str& key, JsonValue value) { rt_json_object_insert(box_, key.raw(), value.release()); }
    // An entry whose key is any node (integer keys for maps keyed by integers).
    void insert(JsonValue key, JsonValue value) {
        rt_json_object_insert_value_key(box_, key.release(), value.release());
    }

    JsonRef ref() const { return JsonRef(box_); }
    JsonKind kind() const { return ref().kind(); }
    int64_t count() const { return ref().count(); }
    JsonRef operator[](int64_t i) const { return ref()[i]; }
    JsonRef get(const Str& key) const { return ref().get(key); }
    std::optional<Str> key(int64_t i) const { return ref().key(i); }
    std::optional<bool> asBool() const { return ref().asBool(); }
    std::optional<int64_t> asInt() const { return ref().asInt(); }
    std::optional<double> asFloat() const { return ref().asFloat(); }
    std::optional<Str> asString() const { return ref().asString(); }
    std::optional<Bytes> asBytes() const { return ref().asBytes(); }

    // Strict JSON text; the failure message begins "this isn't valid JSON: ".
    static Result<JsonValue> parse(const Str& text);
    // The first MessagePack value of the data; the failure message begins "this isn't valid binary data: ".
    static Result<JsonValue> fromMsgpack(const Bytes& data);
    // Arrays and objects nest at most 127 deep in every form: a deeper tree is not written (the
    // result is empty and the thread's last error says why).
    Str toText(bool pretty = false) const { return Str::adopt(rt_json_write_text(box_, pretty)); }
    Bytes toMsgpack() const { return Bytes::adopt(rt_json_write_msgpack(box_)); }

    const JsonNode* node() const { return box_; }
    // Gives up the box to the caller.
    JsonNode* release() {
        JsonNode* b = box_;
        box_ = nullptr;
        return b;
    }

private:
    JsonValue(JsonNode* box, int) : box_(box) {}
    JsonNode* box_;
};

} // namespace rt
