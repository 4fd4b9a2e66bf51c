// rt::ModuleConst<T>: a module constant computed on first use.
//
// No namespace-scope dynamic initialisation is allowed anywhere: a table the module needs is built
// by a function the first time it is read, then made immortal and kept for the life of the process.
// Reading a constant while its own value is being worked out (directly or through other constants)
// is a runtime error: "the constant `cmd.cCatalog` is used while its own value is worked out".
//
//     rt::List<Command> buildCatalog();
//     inline constinit rt::ModuleConst<rt::List<Command>> cCatalog{"cmd.cCatalog", &buildCatalog};
//     for (const Command& c : cCatalog()) { ... }
//
// Start-up forces the constants in their fixed order with force(); later reads are one test.
// Module constants belong to the first thread: force them before any worker reads them.
#pragma once

#include "rt/list.hpp"

#include <new>
#include <source_location>
#include <string_view>

namespace rt {

namespace detail {
[[noreturn]] void raiseConstantCycle(const char* name, const std::source_location& location);
template <class T> void makeDeepImmortal(T& value) {
    if constexpr (requires { value.makeImmortal(); }) value.makeImmortal();
    else immortalDeep(value);
}
} // namespace detail

template <class T> class ModuleConst {
public:
    using Make = T (*)();

    constexpr ModuleConst(const char* name, Make make) : name_(name), make_(make) {}
    ModuleConst(const ModuleConst&) = delete;
    ModuleConst& operator=(const ModuleConst&) = delete;

    const T& operator()(std::source_location loc = std::source_location::current()) const { return get(loc); }
    const T& get(std::source_location loc = std::source_location::current()) const {
        if (state_ == kBuilt) [[likely]]
            return *value();
        return build(loc);
    }
    void force(std::source_location loc = std::source_location::current()) const { (void)get(loc); }
    std::string_view name() const { return name_; }
    bool built() const { return state_ == kBuilt; }

private:
    enum : int { kUnbuilt = 0, kBuilding = 1, kBuilt = 2 };
    const T* value() const { return std::launder(reinterpret_cast<const T*>(storage_)); }
    const T& build(const std::source_location& loc) const {
        if (state_ == kBuilding) detail::raiseConstantCycle(name_, loc);
        state_ = kBuilding;
        T* made = ::new (static_cast<void*>(storage_)) T(make_());
        detail::makeDeepImmortal(*made);
        state_ = kBuilt;
        return *made;
    }

    const char* name_;
    Make make_;
    mutable int state_ = kUnbuilt;
    alignas(T) mutable unsigned char storage_[sizeof(T)] = {};
};

} // namespace rt
