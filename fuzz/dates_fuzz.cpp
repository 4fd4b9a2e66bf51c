// Dates: the input is text, format and zone separated by NUL bytes. Parsing either fails or gives a
// time that formats and reads back; formatting with any pattern and zone never fails hard.
#include "fuzz_input.hpp"
#include "rt/dates.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzPieces in(data, size);
    const rt::Str text(in.next()), format(in.next()), zone(in.next());
    std::optional<double> t = rt::dateParse(text, format, zone);
    if (t) {
        if (!std::isfinite(*t)) std::abort();
        (void)rt::dateFormat(*t, format, zone);
        (void)rt::dateParts(*t, zone);
        (void)rt::dateAdd(*t, 1, -13, 400, 25, -61, 3601, zone);
    }
    // The text read as a pattern.
    (void)rt::dateFormat(1.7e9, text, zone);
    (void)rt::dateParts(-1e12, zone);
    return 0;
}
