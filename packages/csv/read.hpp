// The CSV package's option characters: the separator and the quote are given as texts and used as
// single bytes.
#pragma once

#include "rt/rt.hpp"

#include <cstdint>

namespace csv {

// The byte (0..127) of the one ASCII character of text. what names the option ("separator", "quote")
// in the message. Options are fixed by the calling code, so a bad one is the caller's fault: the
// message line goes to standard output and the process ends with exit code 1.
int64_t checkDelimiter(const rt::Str& text, const rt::Str& what);

} // namespace csv
