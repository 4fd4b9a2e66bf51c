// Checking the CSV option characters.
#include "csv/read.hpp"

#include <cstdio>
#include <cstdlib>

namespace csv {

namespace {

[[noreturn]] void failOption(const rt::Str& line) {
    std::fwrite(line.data(), 1, static_cast<size_t>(line.byteSize()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    std::exit(1);
}

} // namespace

int64_t checkDelimiter(const rt::Str& text, const rt::Str& what) {
    std::string_view bytes = text.view();
    // A character outside ASCII takes two to four bytes, so one byte means one ASCII character.
    if (bytes.size() != 1)
        failOption(rt::interp("csv: the ", what, " must be one ASCII character, like \",\" or \";\", not \"",
                              text, "\""));
    auto byte = static_cast<unsigned char>(bytes[0]);
    if (byte == '\n' || byte == '\r') failOption(rt::interp("csv: the ", what, " can't be a line break"));
    return byte;
}

} // namespace csv
