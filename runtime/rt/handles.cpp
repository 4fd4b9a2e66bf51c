// Out-of-line parts of the typed handles: located errors and the string operations that return lists.
#include "rt/error.hpp"
#include "rt/str.hpp"

#include <cstring>
#include <string>

namespace rt {

std::string_view relativeSourcePath(const char* fileName) {
    std::string_view path(fileName ? fileName : "");
    // The compiler names sources relative to the build folder when the compiler cache hands it
    // relative paths ("../../src/..."); the build folders live inside the checkout.
    for (;;) {
        if (path.substr(0, 2) == "./") path.remove_prefix(2);
        else if (path.substr(0, 3) == "../") path.remove_prefix(3);
        else break;
    }
    return path;
}

namespace {

[[noreturn]] void reportAt(std::string_view message, const std::source_location& loc) {
    std::string path = "./";
    path += relativeSourcePath(loc.file_name());
    LocationRecord record{path.c_str(), loc.line(), loc.column()};
    ErrorReport(&record, message.data(), message.size());
}

} // namespace

void raise(std::string_view message, std::source_location location) { reportAt(message, location); }

namespace detail {

void raiseIndexAt(int64_t index, int64_t length, const std::source_location& location) {
    std::string message = "index " + std::to_string(index) + " is out of range for a list of " +
                          std::to_string(length) + (length == 1 ? " item" : " items");
    reportAt(message, location);
}

void raiseOverflow(const std::source_location& location) { reportAt("integer overflow", location); }

void raiseEmptyClosure(const std::source_location& location) { reportAt("an empty closure is called", location); }

void raiseConstantCycle(const char* name, const std::source_location& location) {
    std::string message = "the constant `";
    message += name;
    message += "` is used while its own value is worked out";
    reportAt(message, location);
}

} // namespace detail

std::optional<Str> Str::fromUtf8(std::string_view bytes) {
    if (!rt_utf8_valid(bytes.data(), static_cast<int64_t>(bytes.size()))) return std::nullopt;
    return Str(bytes);
}

Str Str::fromUtf8Lossy(std::string_view bytes) {
    return adopt(rt_string_from_bytes_lossy(bytes.data(), static_cast<int64_t>(bytes.size())));
}

List<Str> Str::chars() const { return List<Str>::adopt(rt_string_chars(p_)); }
List<Str> Str::split(const Str& separator) const { return List<Str>::adopt(rt_string_split(p_, separator.p_)); }
List<Str> Str::lines() const { return List<Str>::adopt(rt_string_lines(p_)); }
List<Str> Str::words() const { return List<Str>::adopt(rt_string_words(p_)); }

} // namespace rt
