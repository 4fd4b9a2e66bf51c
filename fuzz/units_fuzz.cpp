// Unit expressions: the input is what the user typed and the field's unit text, separated by a NUL
// byte. Reading never raises; a value read is a number (finite or not) with a plain message.
#include "fuzz_input.hpp"
#include "units/parse.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzPieces in(data, size);
    const rt::Str typed(in.next()), unit(in.next());
    (void)units::parseInUnit(typed, unit);
    rt::Result<units::ParsedUnit> u = units::parseUnitText(unit);
    if (u) (void)units::parseQuantity(typed, *u);
    (void)units::parseUnitText(typed);
    return 0;
}
