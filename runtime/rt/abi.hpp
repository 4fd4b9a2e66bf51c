// The runtime's binary interface: object layouts and the flat rt_* entry points of the value model.
//
// Every heap value (string, byte buffer, list, map, record, closure environment) begins with an
// ObjectHeader. The layouts below are read and written directly by inlined fast paths (list append,
// bounds tests), so they are pinned with static_asserts and must not change.
//
// Ownership at every entry point: object arguments are borrowed; object results are new references
// (+1); an operation that changes a container takes the address of the caller's variable ("slot")
// and copies the object first when its count is not exactly 1 (copy-on-write); values put into
// containers are moved in; null is the absent value.
//
// Application code does not call these directly: it uses the typed handles in rt/str.hpp,
// rt/list.hpp, rt/map.hpp and rt/fn.hpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

struct ObjectHeader;
using FreeRoutine = void (*)(ObjectHeader* object);

struct ObjectHeader {
    int64_t count;    // <0 immortal; 1..2^62-1 plain; >=2^62 shared (2^62 + references)
    FreeRoutine free; // tears the object down when its last reference goes; null for static constants
};

inline constexpr int64_t kSharedBit = int64_t(1) << 62;

// The count as one relaxed atomic load. Another thread may be counting a shared object at the same
// moment, so every read that chooses a path (plain or atomic, private or copy first) goes through
// here; on x86-64 it is the same single load as a plain read.
inline int64_t countOf(const ObjectHeader* object) { return __atomic_load_n(&object->count, __ATOMIC_RELAXED); }
// Whether the object is private to its one holder: neither shared, immortal nor held twice.
inline bool isUnique(const ObjectHeader* object) { return countOf(object) == 1; }

// Routines of a type descriptor. Each takes addresses of values stored inline.
using RetainRoutine = void (*)(void* value);
using ReleaseRoutine = void (*)(void* value);
using EqualRoutine = bool (*)(const void* a, const void* b);
using HashRoutine = uint64_t (*)(const void* value);
using OrderRoutine = int64_t (*)(const void* a, const void* b);

// Key kinds of TypeInfo::keyKind.
inline constexpr uint64_t kKeyKindInt = 1;
inline constexpr uint64_t kKeyKindString = 2;

// Constant descriptor of a value type: eight 64-bit words, never freed, never counted.
struct TypeInfo {
    int64_t size;
    uint64_t alignment;
    RetainRoutine retain;
    ReleaseRoutine release;
    EqualRoutine eq;
    HashRoutine hash;
    OrderRoutine order;
    uint64_t keyKind;
};

struct RecordObject {
    ObjectHeader header;
    const TypeInfo* type;
    uint64_t reserved;
    // type->size bytes of fields follow
    unsigned char* fields() { return reinterpret_cast<unsigned char*>(this + 1); }
    const unsigned char* fields() const { return reinterpret_cast<const unsigned char*>(this + 1); }
};

// A closure boxed as one object: a record of {code address, environment record}.
struct ClosureFields {
    void* code;
    RecordObject* env;
};

// The key kind that marks the type of a closure's environment record (never a map key): its
// TypeInfo is the first member of an EnvTypeInfo, whose routines reach the captured values.
inline constexpr uint64_t kKeyKindClosureEnv = 0x766e65;

struct EnvTypeInfo {
    TypeInfo type;
    void (*share)(void* fields);    // marks every captured value deeply shared; null when none holds a reference
    void (*immortal)(void* fields); // marks every captured value deeply immortal
};

struct StringObject {
    ObjectHeader header;
    int64_t length;
    // length bytes of UTF-8 follow
    char* bytes() { return reinterpret_cast<char*>(this + 1); }
    const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
};

struct ListObject {
    ObjectHeader header;
    int64_t length;
    int64_t capacity; // never below 4
    const TypeInfo* elemType;
    unsigned char* buffer;
};

// A growable array of the map table (data, length, capacity).
struct MapArray {
    unsigned char* data;
    int64_t length;
    int64_t capacity;
};

struct MapTable {
    MapArray keys;    // key-size bytes per entry, insertion order
    MapArray values;  // value-size bytes per entry
    MapArray hashes;  // uint64 per entry: the final hash of the key
    MapArray live;    // one byte per entry: 1 live, 0 removed
    MapArray slots;   // int32 per slot: entry position or -1; 0 or a power of two >= 8
    int64_t liveCount;
};

struct MapObject {
    ObjectHeader header;
    const TypeInfo* keyType;
    const TypeInfo* valueType;
    MapTable* table;
};

// One source position for error reports. The path is "./" plus the file's path from the project root.
struct LocationRecord {
    const char* path;
    uint32_t line;
    uint32_t column;
};

// A part of an interpolated string: tag 1 integer, 2 float bits, anything else a string object.
struct InterpolationPart {
    uint64_t tag;
    uint64_t value;
};

// A live map entry as the debugger walks it.
struct MapEntryRef {
    const void* key;
    const void* value;
};

static_assert(sizeof(ObjectHeader) == 16 && offsetof(ObjectHeader, free) == 8);
static_assert(sizeof(TypeInfo) == 64);
static_assert(sizeof(RecordObject) == 32 && offsetof(RecordObject, type) == 16);
static_assert(sizeof(ClosureFields) == 16);
static_assert(sizeof(StringObject) == 24 && offsetof(StringObject, length) == 16);
static_assert(sizeof(ListObject) == 48 && offsetof(ListObject, length) == 16 &&
              offsetof(ListObject, capacity) == 24 && offsetof(ListObject, elemType) == 32 &&
              offsetof(ListObject, buffer) == 40);
static_assert(sizeof(MapObject) == 40 && offsetof(MapObject, keyType) == 16 &&
              offsetof(MapObject, valueType) == 24 && offsetof(MapObject, table) == 32);
static_assert(sizeof(LocationRecord) == 16);
static_assert(sizeof(InterpolationPart) == 16);

} // namespace rt

// Invoke routine of a closure handed to the runtime: invoke(context, arguments...).
using rt_less_invoke = bool (*)(void* context, const void* a, const void* b);
// Deep share / make-immortal routine for one element.
using rt_elem_routine = void (*)(void* value);

extern "C" {

// ---- heap objects and counts ----
void* rt_alloc(uint64_t size);
void* rt_realloc(void* block, uint64_t size);
void rt_free(void* block);
void rt_retain(rt::ObjectHeader* object);
void rt_release(rt::ObjectHeader* object);
void rt_share(rt::ObjectHeader* object);
void rt_make_immortal(rt::ObjectHeader* object);
void* rt_ptr_offset(void* address, int64_t offset);
int64_t rt_int_mul_wrapping(int64_t a, int64_t b);
void rt_block_free(rt::ObjectHeader* object);
void rt_growable_free(rt::ObjectHeader* object);
void rt_list_free(rt::ObjectHeader* object);
void rt_map_free(rt::ObjectHeader* object);
void rt_record_free(rt::ObjectHeader* object);

// ---- records and closures ----
rt::RecordObject* rt_record_new(const rt::TypeInfo* type);
bool rt_record_eq(const rt::RecordObject* a, const rt::RecordObject* b);
extern const rt::TypeInfo rt_closure_type_info; // the two-field record type of a boxed closure
// Deep forms for a boxed closure: the closure object, its environment and every value captured in it
// (through records, lists and maps). A closure already shared or immortal is left as it is.
void rt_closure_share(rt::RecordObject* closure);
void rt_closure_make_immortal(rt::RecordObject* closure);
// The same for the context of an invoke routine: a boxed closure or a closure's environment record.
void rt_context_share(rt::RecordObject* context);
void rt_context_make_immortal(rt::RecordObject* context);
extern const rt::TypeInfo StringTypeInfo;
extern const rt::TypeInfo rt_int_type_info;
extern const rt::TypeInfo rt_float_type_info;

// ---- runtime errors ----
[[noreturn]] void ErrorReport(const rt::LocationRecord* location, const char* message, uint64_t length);
[[noreturn]] void rt_raise(const char* message, const rt::LocationRecord* location);
[[noreturn]] void rt_fatal_out_of_memory(void);
// Faults of calling code that end the process at once with the message and no location line.
[[noreturn]] void rt_abort_with(const char* message);
// Called by the error report; returns at once unless a debugger holds the failing thread.
void rt_debug_report_error(const char* message, uint64_t length);

// ---- lists ----
rt::ListObject* rt_list_new(const rt::TypeInfo* elemType, int64_t capacityHint);
rt::ListObject* rt_list_clone(const rt::ListObject* list);
void rt_list_push(rt::ListObject** slot, void* value);
void rt_list_insert_at(rt::ListObject** slot, void* value, int64_t index, const rt::LocationRecord* location);
void rt_list_remove_at(rt::ListObject** slot, int64_t index, void* destination,
                       const rt::LocationRecord* location);
void* rt_list_at(const rt::ListObject* list, int64_t index, const rt::LocationRecord* location);
void* rt_list_at_mut(rt::ListObject** slot, int64_t index, const rt::LocationRecord* location);
rt::ListObject* rt_list_make_unique(rt::ListObject** slot);
rt::ListObject* rt_list_concat(const rt::ListObject* a, const rt::ListObject* b);
rt::ListObject* rt_list_slice(const rt::ListObject* list, int64_t start, int64_t end);
bool rt_list_contains(const rt::ListObject* list, const void* value);
bool rt_list_eq(const rt::ListObject* a, const rt::ListObject* b);
rt::ListObject* rt_list_reversed(const rt::ListObject* list);
rt::ListObject* rt_list_sorted_by(const rt::ListObject* list, rt_less_invoke invoke, void* context);
rt::ListObject* rt_list_unique(const rt::ListObject* list, const rt::TypeInfo* elemType);
rt::StringObject* rt_list_join(const rt::ListObject* strings, const rt::StringObject* separator);
void rt_list_share(rt::ListObject* list, rt_elem_routine routine);
void rt_list_make_immortal(rt::ListObject* list, rt_elem_routine routine);
// Raises the list index error at the location; never returns.
[[noreturn]] void rt_list_index_error(int64_t index, int64_t length, const rt::LocationRecord* location);

// ---- maps and sets ----
rt::MapObject* rt_map_new(const rt::TypeInfo* keyType, const rt::TypeInfo* valueType);
void rt_map_set(rt::MapObject** slot, void* key, void* value);
bool rt_map_get(const rt::MapObject* map, const void* key, void* destination);
bool rt_map_contains(const rt::MapObject* map, const void* key);
void* rt_map_at_mut(rt::MapObject** slot, const void* key);
bool rt_map_remove(rt::MapObject** slot, const void* key, void* destination);
int64_t rt_map_count(const rt::MapObject* map);
rt::ListObject* rt_map_keys(const rt::MapObject* map);
rt::ListObject* rt_map_values(const rt::MapObject* map);
bool rt_map_eq(const rt::MapObject* a, const rt::MapObject* b);
void rt_map_share(rt::MapObject* map, rt_elem_routine keyRoutine, rt_elem_routine valueRoutine);
void rt_map_make_immortal(rt::MapObject* map, rt_elem_routine keyRoutine, rt_elem_routine valueRoutine);
// Fills at most `capacity` entries; returns the number of live entries.
int64_t rt_map_entries(const rt::MapObject* map, rt::MapEntryRef* out, int64_t capacity);
rt::MapObject* rt_map_make_unique(rt::MapObject** slot);
rt::MapObject* rt_set_from_list(const rt::ListObject* list, const rt::TypeInfo* valueType);
rt::MapObject* rt_set_union(const rt::MapObject* a, const rt::MapObject* b);
// The map's own string hash (before the final mix) and the final hash of a key of the map's key type.
uint64_t rt_map_string_hash(const char* bytes, int64_t length);
uint64_t rt_map_key_hash(const rt::TypeInfo* keyType, const void* key);
bool rt_map_key_eq(const rt::TypeInfo* keyType, const void* a, const void* b);

// ---- strings ----
rt::StringObject* rt_string_from_bytes(const char* bytes, int64_t length);
rt::StringObject* rt_string_concat(const rt::StringObject* const* strings, int64_t count);
void rt_string_append(rt::StringObject** slot, const rt::StringObject* string);
int64_t rt_string_compare(const rt::StringObject* a, const rt::StringObject* b);
uint64_t rt_string_hash(const rt::StringObject* string);
int64_t rt_string_count(const rt::StringObject* string);
bool rt_string_has_prefix(const rt::StringObject* string, const rt::StringObject* prefix);
bool rt_string_has_suffix(const rt::StringObject* string, const rt::StringObject* suffix);
bool rt_string_contains(const rt::StringObject* string, const rt::StringObject* part);
int64_t rt_string_index_of(const rt::StringObject* string, const rt::StringObject* part);
bool rt_string_last_index_of(const rt::StringObject* string, const rt::StringObject* part, int64_t* result);
rt::StringObject* rt_string_char_at(const rt::StringObject* string, int64_t position);
rt::StringObject* rt_string_slice(const rt::StringObject* string, int64_t start, int64_t end);
rt::ListObject* rt_string_chars(const rt::StringObject* string);
rt::ListObject* rt_string_split(const rt::StringObject* string, const rt::StringObject* separator);
rt::ListObject* rt_string_lines(const rt::StringObject* string);
rt::ListObject* rt_string_words(const rt::StringObject* string);
rt::StringObject* rt_string_trimmed(const rt::StringObject* string);
rt::StringObject* rt_string_trimmed_start(const rt::StringObject* string);
rt::StringObject* rt_string_trimmed_end(const rt::StringObject* string);
rt::StringObject* rt_string_lowercased(const rt::StringObject* string);
rt::StringObject* rt_string_uppercased(const rt::StringObject* string);
rt::StringObject* rt_string_capitalized(const rt::StringObject* string);
rt::StringObject* rt_string_padded_start(const rt::StringObject* string, int64_t width,
                                         const rt::StringObject* pad);
rt::StringObject* rt_string_padded_end(const rt::StringObject* string, int64_t width,
                                       const rt::StringObject* pad);
rt::StringObject* rt_string_repeated(const rt::StringObject* string, int64_t count);
rt::StringObject* rt_string_replacing(const rt::StringObject* string, const rt::StringObject* search,
                                      const rt::StringObject* replacement);
rt::StringObject* rt_string_reversed(const rt::StringObject* string);
// The empty string, an immortal constant.
rt::StringObject* rt_string_empty(void);
// True when the bytes are valid UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool rt_utf8_valid(const char* bytes, int64_t length);
// A plain string of the bytes with every invalid UTF-8 sequence replaced by U+FFFD.
rt::StringObject* rt_string_from_bytes_lossy(const char* bytes, int64_t length);

// ---- number text and interpolation ----
rt::StringObject* rt_bool_to_text(bool value);
rt::StringObject* rt_int_to_text(int64_t value);
rt::StringObject* rt_float_to_text(double value);
bool rt_string_to_int(const rt::StringObject* string, int64_t* result);
bool rt_string_to_float(const rt::StringObject* string, double* result);
rt::StringObject* rt_string_interpolate(const rt::InterpolationPart* parts, int64_t count);
// Writes the float text into buffer (at least 40 bytes); returns its length, or -1 when it does not fit.
int64_t rt_float_text_into(double value, char* buffer, int64_t capacity);
} // extern "C"
