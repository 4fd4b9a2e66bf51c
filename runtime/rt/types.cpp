// Type descriptors of the runtime's own value types, records and boxed closures.
#include "rt/abi.hpp"

#include <cstring>

using rt::ObjectHeader;
using rt::RecordObject;
using rt::StringObject;
using rt::TypeInfo;

namespace {

StringObject* stringAt(const void* slot) { return *static_cast<StringObject* const*>(slot); }

void stringRetain(void* slot) { rt_retain(reinterpret_cast<ObjectHeader*>(stringAt(slot))); }
void stringRelease(void* slot) { rt_release(reinterpret_cast<ObjectHeader*>(stringAt(slot))); }

bool stringEq(const void* a, const void* b) {
    const StringObject* x = stringAt(a);
    const StringObject* y = stringAt(b);
    if (x == y) return true;
    return x->length == y->length && std::memcmp(x->bytes(), y->bytes(), static_cast<size_t>(x->length)) == 0;
}

uint64_t stringHash(const void* slot) { return rt_string_hash(stringAt(slot)); }

int64_t stringOrder(const void* a, const void* b) { return rt_string_compare(stringAt(a), stringAt(b)); }

bool intEq(const void* a, const void* b) { return *static_cast<const int64_t*>(a) == *static_cast<const int64_t*>(b); }
uint64_t intHash(const void* a) { return static_cast<uint64_t>(*static_cast<const int64_t*>(a)); }
int64_t intOrder(const void* a, const void* b) {
    int64_t x = *static_cast<const int64_t*>(a), y = *static_cast<const int64_t*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool floatEq(const void* a, const void* b) { return *static_cast<const double*>(a) == *static_cast<const double*>(b); }
int64_t floatOrder(const void* a, const void* b) {
    double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void closureRelease(void* fields) {
    rt_release(reinterpret_cast<ObjectHeader*>(static_cast<rt::ClosureFields*>(fields)->env));
}

bool plain(const RecordObject* object) {
    int64_t count = rt::countOf(&object->header);
    return count >= 0 && count < rt::kSharedBit;
}

// Marks an environment record with `mark` and walks its captures with the environment's own routine.
// A record already shared or immortal had its captures visited when it became so.
void markEnv(RecordObject* env, void (*mark)(ObjectHeader*), bool deepShare) {
    if (!env || !plain(env)) return;
    mark(&env->header);
    if (env->type->keyKind != rt::kKeyKindClosureEnv) return;
    const auto* info = reinterpret_cast<const rt::EnvTypeInfo*>(env->type);
    void (*routine)(void*) = deepShare ? info->share : info->immortal;
    if (routine) routine(env->fields());
}

void markClosure(RecordObject* closure, void (*mark)(ObjectHeader*), bool deepShare) {
    if (!closure || !plain(closure)) return;
    mark(&closure->header);
    markEnv(reinterpret_cast<rt::ClosureFields*>(closure->fields())->env, mark, deepShare);
}

void markContext(RecordObject* context, void (*mark)(ObjectHeader*), bool deepShare) {
    if (context && context->type == &rt_closure_type_info)
        markClosure(context, mark, deepShare);
    else
        markEnv(context, mark, deepShare);
}

} // namespace

extern "C" {

const TypeInfo StringTypeInfo = {8, 8, stringRetain, stringRelease, stringEq, stringHash, stringOrder, 2};
const TypeInfo rt_int_type_info = {8, 8, nullptr, nullptr, intEq, intHash, intOrder, 1};
const TypeInfo rt_float_type_info = {8, 8, nullptr, nullptr, floatEq, nullptr, floatOrder, 0};
const TypeInfo rt_closure_type_info = {16, 8, nullptr, closureRelease, nullptr, nullptr, nullptr, 0};

RecordObject* rt_record_new(const TypeInfo* type) {
    uint64_t size = static_cast<uint64_t>(type->size);
    if (size > (uint64_t(1) << 48)) rt_fatal_out_of_memory();
    auto* record = static_cast<RecordObject*>(rt_alloc(sizeof(RecordObject) + size));
    record->header.count = 1;
    record->header.free = rt_record_free;
    record->type = type;
    record->reserved = 0;
    return record;
}

void rt_record_free(ObjectHeader* object) {
    auto* record = reinterpret_cast<RecordObject*>(object);
    if (record->type->release) record->type->release(record->fields());
    rt_free(record);
}

void rt_closure_share(RecordObject* closure) { markClosure(closure, rt_share, true); }
void rt_closure_make_immortal(RecordObject* closure) { markClosure(closure, rt_make_immortal, false); }
void rt_context_share(RecordObject* context) { markContext(context, rt_share, true); }
void rt_context_make_immortal(RecordObject* context) { markContext(context, rt_make_immortal, false); }

bool rt_record_eq(const RecordObject* a, const RecordObject* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    if (!a->type->eq) return true;
    return a->type->eq(a->fields(), b->fields());
}

} // extern "C"
