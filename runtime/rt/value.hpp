// What may be stored in the runtime's containers, and the TypeInfo the runtime uses to handle it.
//
// Containers, records and closures move their values bytewise and learn how to retain, release,
// compare, hash and order them from a TypeInfo. rt::type_info<T>() makes that descriptor for a C++
// type, and rt::Storable says which types are allowed: integers, doubles, bools, enums, runtime
// handles (Str, Bytes, List, Map, Set, Fn), std::optional and std::variant of those, and records
// (aggregates) made only of those. std::string, std::vector, std::map, std::function and smart or
// raw pointers are refused at compile time.
//
//     struct Layer { rt::Str name; int64_t color = 7; bool frozen = false;
//                    bool operator==(const Layer&) const = default; };
//     static_assert(rt::Storable<Layer>);
//     const rt::TypeInfo* info = rt::type_info<Layer>();   // size 24, equality from ==
//
// A record that wants to be a map key or be made unique gives a hash through an ADL function
// `uint64_t hashValue(const Layer&)`.
#pragma once

#include "rt/abi.hpp"

#include <compare>
#include <concepts>
#include <functional>
#include <new>
#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>
#include <variant>

namespace rt {

// Runtime handle classes declare `using RtHandle = void;`.
template <class T>
concept Handle = requires { typename T::RtHandle; };

namespace detail {

// Ends the process with the list index error, located at the caller.
[[noreturn]] void raiseIndexAt(int64_t index, int64_t length, const std::source_location& location);

template <class T> struct IsOptional : std::false_type {};
template <class U> struct IsOptional<std::optional<U>> : std::true_type {
    using Inner = U;
};
template <class T> struct IsVariant : std::false_type {};
template <class... U> struct IsVariant<std::variant<U...>> : std::true_type {};

template <class T> constexpr bool storableValue();

// Converts to anything: used to count the fields of an aggregate.
struct AnyField {
    template <class U> operator U&() const&& noexcept;
};

// Converts only to storable types: an aggregate initialised from N of these has storable fields.
struct StorableField {
    template <class U>
        requires(storableValue<U>())
    operator U&() const&& noexcept;
};

template <class T, class Probe, size_t... I>
constexpr bool initialisableFrom(std::index_sequence<I...>) {
    return requires { T{(static_cast<void>(I), Probe{})...}; };
}

template <class T, size_t N> constexpr bool initialisableWith() {
    return initialisableFrom<T, AnyField>(std::make_index_sequence<N>{});
}

// The largest N for which T{AnyField x N} compiles: the number of fields (arrays count per element).
template <class T, size_t Lo = 0, size_t Hi = 256> constexpr size_t fieldCount() {
    if constexpr (Lo >= Hi) {
        return Lo;
    } else {
        constexpr size_t mid = (Lo + Hi + 1) / 2;
        if constexpr (initialisableWith<T, mid>())
            return fieldCount<T, mid, Hi>();
        else
            return fieldCount<T, Lo, mid - 1>();
    }
}

template <class T> constexpr bool storableRecord() {
    if constexpr (!std::is_aggregate_v<T> || std::is_array_v<T> || std::is_union_v<T>) {
        return false;
    } else {
        constexpr size_t n = fieldCount<T>();
        return initialisableFrom<T, StorableField>(std::make_index_sequence<n>{});
    }
}

template <class... U> constexpr bool allStorable(std::variant<U...>*) { return (storableValue<U>() && ...); }

template <class T> constexpr bool storableValue() {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_reference_v<T> || std::is_pointer_v<U> || std::is_member_pointer_v<U>)
        return false;
    else if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U> || std::is_same_v<U, std::monostate>)
        return true;
    else if constexpr (Handle<U>)
        return true;
    else if constexpr (IsOptional<U>::value)
        return storableValue<typename IsOptional<U>::Inner>();
    else if constexpr (IsVariant<U>::value)
        return allStorable(static_cast<U*>(nullptr));
    else if constexpr (std::is_class_v<U>)
        return storableRecord<U>();
    else
        return false;
}

} // namespace detail

template <class T>
concept Storable = detail::storableValue<T>();

template <class T>
concept HasHashValue = requires(const T& v) {
    { hashValue(v) } -> std::convertible_to<uint64_t>;
};

namespace detail {

template <class T> void retainValue(void* p) {
    // The bytewise copy at p must come to own its references: copy-construct a scratch value from
    // it and never destroy the scratch, which leaves exactly one more reference on each object.
    alignas(T) unsigned char scratch[sizeof(T)];
    ::new (static_cast<void*>(scratch)) T(*static_cast<const T*>(p));
}

template <class T> void releaseValue(void* p) { static_cast<T*>(p)->~T(); }

template <class T> bool eqValue(const void* a, const void* b) {
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
}

template <class T> uint64_t hashOf(const T& v) {
    if constexpr (HasHashValue<T>)
        return static_cast<uint64_t>(hashValue(v));
    else
        return static_cast<uint64_t>(std::hash<T>{}(v));
}

template <class T> uint64_t hashValueAt(const void* p) { return hashOf(*static_cast<const T*>(p)); }

template <class T> int64_t orderValue(const void* a, const void* b) {
    auto c = *static_cast<const T*>(a) <=> *static_cast<const T*>(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

template <class T>
concept StdHashable = requires(const T& v) {
    { std::hash<T>{}(v) } -> std::convertible_to<size_t>;
};

template <class T> constexpr uint64_t keyKindOf() {
    if constexpr (requires { T::kRtKeyKind; })
        return T::kRtKeyKind;
    else if constexpr ((std::is_integral_v<T> || std::is_enum_v<T>) && sizeof(T) == 8 && !std::is_same_v<T, bool>)
        return kKeyKindInt;
    else
        return 0;
}

template <class T> constexpr TypeInfo makeTypeInfo() {
    TypeInfo info{};
    info.size = static_cast<int64_t>(sizeof(T));
    info.alignment = alignof(T);
    if constexpr (!std::is_trivially_copy_constructible_v<T>) info.retain = &retainValue<T>;
    if constexpr (!std::is_trivially_destructible_v<T>) info.release = &releaseValue<T>;
    if constexpr (std::equality_comparable<T>) info.eq = &eqValue<T>;
    if constexpr (HasHashValue<T> || StdHashable<T>) info.hash = &hashValueAt<T>;
    if constexpr (std::three_way_comparable<T>) info.order = &orderValue<T>;
    info.keyKind = keyKindOf<T>();
    return info;
}

template <class T> inline constexpr TypeInfo kTypeInfo = makeTypeInfo<T>();

} // namespace detail

// The descriptor of a storable type, one per type for the whole program.
template <Storable T> const TypeInfo* type_info() { return &detail::kTypeInfo<T>; }


// A list index with the caller's source location, so that `list[i]` reports where it failed.
struct Index {
    int64_t value;
    std::source_location location;
    template <std::integral I>
    Index(I v, std::source_location loc = std::source_location::current())
        : value(static_cast<int64_t>(v)), location(loc) {}
};

// Moves a C++ value into raw runtime storage without running its destructor here: the runtime
// takes over the references it holds.
template <class T> struct Moved {
    alignas(T) unsigned char bytes[sizeof(T)];
    explicit Moved(T&& v) { ::new (static_cast<void*>(bytes)) T(std::move(v)); }
    explicit Moved(const T& v) { ::new (static_cast<void*>(bytes)) T(v); }
    void* address() { return bytes; }
};

// Takes a value out of raw storage that owns it (the caller now owns its references).
template <class T> T takeFrom(void* bytes) {
    T* p = std::launder(static_cast<T*>(bytes));
    T out(std::move(*p));
    p->~T();
    return out;
}

} // namespace rt
