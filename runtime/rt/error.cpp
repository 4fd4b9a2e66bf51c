// Runtime errors: the two-line report on standard error and the exit with code 101.
#include "rt/abi.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Appends text to out with every invalid UTF-8 sequence replaced by U+FFFD.
void appendLossy(std::string& out, const char* bytes, uint64_t length) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    uint64_t i = 0;
    while (i < length) {
        unsigned char c = s[i];
        int need = 0;
        uint32_t min = 0;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            min = 0x10000;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        uint32_t cp = c & (0x3F >> need);
        uint64_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= length || (s[j] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[j] & 0x3F);
        }
        if (ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            out.append(bytes + i, j - i);
            i = j;
        } else {
            out += "\xEF\xBF\xBD";
            i = (j > i + 1) ? j : i + 1;
        }
    }
}

void writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

} // namespace

extern "C" {

// Without a debugger there is nothing to wait for.
__attribute__((weak)) void rt_debug_report_error(const char*, uint64_t) {}

void ErrorReport(const rt::LocationRecord* location, const char* message, uint64_t length) {
    std::fflush(stdout);
    std::string line = "error: ";
    appendLossy(line, message, length);
    line += '\n';
    writeAll(2, line);
    if (location) {
        std::string where = " --> ";
        const char* path = location->path ? location->path : "";
        appendLossy(where, path, std::strlen(path));
        where += ':' + std::to_string(location->line) + ':' + std::to_string(location->column) + '\n';
        writeAll(2, where);
    }
    rt_debug_report_error(message, length);
    std::fflush(stdout);
    std::_Exit(101);
}

void rt_raise(const char* message, const rt::LocationRecord* location) {
    ErrorReport(location, message, message ? std::strlen(message) : 0);
}

void rt_fatal_out_of_memory(void) {
    static const char kMessage[] = "out of memory";
    ErrorReport(nullptr, kMessage, sizeof(kMessage) - 1);
}

void rt_abort_with(const char* message) {
    std::fflush(stdout);
    std::string line;
    appendLossy(line, message, std::strlen(message));
    line += '\n';
    writeAll(2, line);
    std::abort();
}

} // extern "C"
