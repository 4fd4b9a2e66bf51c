// rt::List<T>: the runtime's list with value semantics, as a one-pointer handle.
//
// Copying a List copies a reference; the first change through a handle whose list is also held
// elsewhere (or is immortal or shared) copies the list first, so the other holder never sees it.
// Elements are read by const reference and changed through set/update/push/insert/removeAt.
// A bad index ends the process with "index 5 is out of range for a list of 3 items", located at
// the caller.
//
//     rt::List<int64_t> xs;            // empty (an immortal constant until the first push)
//     xs.push(3); xs.push(1);
//     rt::List<int64_t> ys = xs;       // shares the object
//     ys.set(0, 9);                    // ys is copied first; xs still reads [3, 1]
//     int64_t first = xs[0];           // bounds-checked
//     for (int64_t x : xs) { ... }
//
// Hold no `T&` into a list across anything that may copy or change it; use set() or update().
#pragma once

#include "rt/fields.hpp"
#include "rt/ref.hpp"
#include "rt/value.hpp"

#include <initializer_list>

namespace rt {

namespace detail {
alignas(16) inline unsigned char kEmptyBuffer[16] = {};

template <class T> inline constinit ListObject kEmptyList = {{-1, nullptr}, 0, 4, &kTypeInfo<T>, kEmptyBuffer};
template <class T> ListObject* emptyList() { return &kEmptyList<T>; }

// Deep share/make-immortal: everything a value holds, through records, optionals and variants, is
// marked, before a value is handed to another thread or kept as a module constant.
template <class T> void shareDeep(T& value);
template <class T> void immortalDeep(T& value);
template <class T> void deepShare(void* p) { shareDeep(*static_cast<T*>(p)); }
template <class T> void deepImmortal(void* p) { immortalDeep(*static_cast<T*>(p)); }
template <class T> constexpr rt_elem_routine deepShareRoutine() {
    if constexpr (std::is_trivially_copyable_v<T>) return nullptr;
    else return &deepShare<T>;
}
template <class T> constexpr rt_elem_routine deepImmortalRoutine() {
    if constexpr (std::is_trivially_copyable_v<T>) return nullptr;
    else return &deepImmortal<T>;
}
} // namespace detail

template <Storable T> class List {
public:
    using RtHandle = void;
    using value_type = T;

    List() noexcept = default;
    List(std::initializer_list<T> items) : List() {
        reserve(static_cast<int64_t>(items.size()));
        for (const T& v : items) push(v);
    }
    // Adopts a +1 list object of this element type.
    static List adopt(ListObject* object) { return List(object, 0); }
    static List withCapacity(int64_t capacity) { return adopt(rt_list_new(type_info<T>(), capacity)); }

    int64_t size() const { return p_->length; }
    bool empty() const { return p_->length == 0; }

    const T& operator[](Index i) const {
        if (static_cast<uint64_t>(i.value) >= static_cast<uint64_t>(p_->length))
            detail::raiseIndexAt(i.value, p_->length, i.location);
        return data()[i.value];
    }
    const T& at(Index i) const { return (*this)[i]; }
    const T& front(std::source_location loc = std::source_location::current()) const { return (*this)[Index(0, loc)]; }
    const T& back(std::source_location loc = std::source_location::current()) const {
        return (*this)[Index(p_->length - 1, loc)];
    }
    std::optional<T> get(int64_t i) const {
        if (static_cast<uint64_t>(i) >= static_cast<uint64_t>(p_->length)) return std::nullopt;
        return data()[i];
    }

    const T* begin() const { return data(); }
    const T* end() const { return data() + p_->length; }

    // The count is read atomically (another thread may count a shared list), which GCC's
    // uninitialised-use analysis does not see through when a variant is moved in behind it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    void push(T value) {
        if (isUnique(&p_->header) && p_->length < p_->capacity) {
            ::new (static_cast<void*>(data() + p_->length)) T(std::move(value));
            ++p_->length;
            return;
        }
        Moved<T> m(std::move(value));
        rt_list_push(p_.slot(), m.address());
    }
#pragma GCC diagnostic pop
    void insert(Index i, T value) {
        Moved<T> m(std::move(value));
        if (static_cast<uint64_t>(i.value) > static_cast<uint64_t>(p_->length)) {
            releaseMoved(m);
            detail::raiseIndexAt(i.value, p_->length, i.location);
        }
        rt_list_insert_at(p_.slot(), m.address(), i.value, nullptr);
    }
    T removeAt(Index i) {
        if (static_cast<uint64_t>(i.value) >= static_cast<uint64_t>(p_->length))
            detail::raiseIndexAt(i.value, p_->length, i.location);
        alignas(T) unsigned char out[sizeof(T)];
        rt_list_remove_at(p_.slot(), i.value, out, nullptr);
        return takeFrom<T>(out);
    }
    T pop(std::source_location loc = std::source_location::current()) { return removeAt(Index(p_->length - 1, loc)); }
    void set(Index i, T value) { mut(i) = std::move(value); }
    template <class F> void update(Index i, F&& change) { change(mut(i)); }
    // The element's address in the now private list; valid until the list is next copied or changed.
    T& mut(Index i) {
        if (static_cast<uint64_t>(i.value) >= static_cast<uint64_t>(p_->length))
            detail::raiseIndexAt(i.value, p_->length, i.location);
        return *static_cast<T*>(rt_list_at_mut(p_.slot(), i.value, nullptr));
    }
    void clear() { *this = List(); }
    void reserve(int64_t capacity) {
        if (capacity > p_->capacity || !isUnique(&p_->header)) {
            List grown = withCapacity(capacity > p_->length ? capacity : p_->length);
            for (const T& v : *this) grown.push(v);
            *this = std::move(grown);
        }
    }
    void append(const List& other) { *this = *this + other; }

    bool contains(const T& value) const { return rt_list_contains(p_, &value); }
    std::optional<int64_t> indexOf(const T& value) const {
        for (int64_t i = 0; i < p_->length; ++i)
            if (data()[i] == value) return i;
        return std::nullopt;
    }
    friend List operator+(const List& a, const List& b) { return adopt(rt_list_concat(a.p_, b.p_)); }
    List slice(int64_t start, int64_t end) const { return adopt(rt_list_slice(p_, start, end)); }
    List reversed() const { return adopt(rt_list_reversed(p_)); }
    // Stable sort by the element type's ordering.
    List sorted() const { return adopt(rt_list_sorted_by(p_, nullptr, nullptr)); }
    // Stable sort with less(a, b).
    template <class Less> List sortedBy(Less&& less) const {
        auto invoke = [](void* ctx, const void* a, const void* b) -> bool {
            return (*static_cast<std::remove_reference_t<Less>*>(ctx))(*static_cast<const T*>(a),
                                                                       *static_cast<const T*>(b));
        };
        return adopt(rt_list_sorted_by(p_, invoke, const_cast<void*>(static_cast<const void*>(&less))));
    }
    List unique() const { return adopt(rt_list_unique(p_, type_info<T>())); }
    template <class Pred> List filter(Pred&& keep) const {
        List out;
        for (const T& v : *this)
            if (keep(v)) out.push(v);
        return out;
    }
    template <class F> auto map(F&& f) const {
        using R = std::remove_cvref_t<decltype(f(std::declval<const T&>()))>;
        List<R> out = List<R>::withCapacity(p_->length);
        for (const T& v : *this) out.push(f(v));
        return out;
    }

    friend bool operator==(const List& a, const List& b) { return a.p_ == b.p_ || rt_list_eq(a.p_, b.p_); }

    // Marks the list and everything it holds shared, before it is handed to another thread.
    void share() { rt_list_share(p_, detail::deepShareRoutine<T>()); }
    void makeImmortal() { rt_list_make_immortal(p_, detail::deepImmortalRoutine<T>()); }

    ListObject* raw() const { return p_; }
    // Gives up the reference (+1) to the caller.
    ListObject* release() { return p_.take(); }

private:
    List(ListObject* object, int) : p_(object) {}
    T* data() const { return reinterpret_cast<T*>(p_->buffer); }
    static void releaseMoved(Moved<T>& m) { static_cast<T*>(m.address())->~T(); }
    detail::Ref<ListObject, &detail::emptyList<T>> p_;
};

namespace detail {
template <class T> void shareDeep(T& value) {
    if constexpr (Handle<T>) {
        value.share();
    } else if constexpr (IsOptional<T>::value) {
        if (value) shareDeep(*value);
    } else if constexpr (IsVariant<T>::value) {
        std::visit([](auto& v) { shareDeep(v); }, value);
    } else if constexpr (std::is_class_v<T> && !std::is_trivially_copyable_v<T>) {
        forEachField(value, [](auto& field) { shareDeep(field); });
    }
}
template <class T> void immortalDeep(T& value) {
    if constexpr (Handle<T>) {
        value.makeImmortal();
    } else if constexpr (IsOptional<T>::value) {
        if (value) immortalDeep(*value);
    } else if constexpr (IsVariant<T>::value) {
        std::visit([](auto& v) { immortalDeep(v); }, value);
    } else if constexpr (std::is_class_v<T> && !std::is_trivially_copyable_v<T>) {
        forEachField(value, [](auto& field) { immortalDeep(field); });
    }
}
} // namespace detail

// Marks a value and everything it holds shared, before it is handed to another thread.
template <Storable T> void shareDeep(T& value) { detail::shareDeep(value); }
// Marks a value and everything it holds immortal (module constants).
template <Storable T> void makeImmortalDeep(T& value) { detail::immortalDeep(value); }

} // namespace rt
