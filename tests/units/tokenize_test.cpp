// Splitting quantity expressions into number, word, operator, power and end tokens.
#include "units/parse.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace rt::literals;

namespace {

// The tokens as "kind:text" (numbers and powers with "=value"), a leading "_" when spaced.
std::string show(const rt::Str& text) {
    units::Tokenized t = units::tokenize(text);
    if (!t.message.empty()) return "error: " + t.message.str();
    std::string out;
    for (const units::QuantityToken& tok : t.tokens) {
        if (!out.empty()) out += ' ';
        if (tok.spaced) out += '_';
        switch (tok.kind) {
        case units::QuantityTokenKind::number:
            out += "num:";
            break;
        case units::QuantityTokenKind::word:
            out += "w:";
            break;
        case units::QuantityTokenKind::op:
            out += "op:";
            break;
        case units::QuantityTokenKind::power:
            out += "pow:";
            break;
        case units::QuantityTokenKind::end:
            out += "end";
            break;
        }
        out += tok.text.view();
        if (tok.kind == units::QuantityTokenKind::number || tok.kind == units::QuantityTokenKind::power)
            out += "=" + rt::Str::of(tok.number).str();
    }
    return out;
}

TEST(Tokenize, Cases) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        {"", "end"},
        {"   ", "end"},
        {"2.5m", "num:2.5=2.5 w:m end"},
        {"2.5 m", "num:2.5=2.5 _w:m end"},
        {"1e-3 m", "num:1e-3=0.001 _w:m end"},
        {"3E+4", "num:3e4=30000.0 end"},
        {"2e", "num:2=2.0 w:e end"},
        {"2e-m", "num:2=2.0 w:e op:- w:m end"},
        {".5", "num:.5=0.5 end"},
        {"5.", "num:5.=5.0 end"},
        {"m²", "w:m pow:=2.0 end"},
        {"s⁻¹", "w:s pow:=-1.0 end"},
        {"m³⁰", "w:m pow:=30.0 end"},
        {"kg·m/s²", "w:kg op:* w:m op:/ w:s pow:=2.0 end"},
        {"2**3", "num:2=2.0 op:^ num:3=3.0 end"},
        {"6 × 4", "num:6=6.0 _op:* _num:4=4.0 end"},
        {"6 ⋅ 4", "num:6=6.0 _op:* _num:4=4.0 end"},
        {"6∙4", "num:6=6.0 op:* num:4=4.0 end"},
        {"8 ÷ 2", "num:8=8.0 _op:/ _num:2=2.0 end"},
        {"5 − 3", "num:5=5.0 _op:- _num:3=3.0 end"},
        {"m2", "w:m pow:2=2.0 end"},
        {"m 2", "w:m _num:2=2.0 end"},
        {"cm3", "w:cm pow:3=3.0 end"},
        {"km3", "w:km pow:3=3.0 end"},
        {"H2O", "w:H2O end"},
        {"x2", "w:x2 end"}, // the stem is no unit either
        {"5'6\"", "num:5=5.0 w:' num:6=6.0 w:\" end"},
        {"2\t+ 3", "num:2=2.0 _op:+ _num:3=3.0 end"},
        {"20 °C", "num:20=20.0 _w:°C end"},
        {"sqrt(2)", "w:sqrt op:( num:2=2.0 op:) end"},
        {"Ω_it", "w:Ω_it end"},
        {"5 % ", "num:5=5.0 _w:% end"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(rt::Str(c.text)), c.tokens) << c.text;
}

TEST(Tokenize, Failures) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"1.2.3", "\"1.2.3\" isn't a number"},
        {"1..", "\"1..\" isn't a number"},
        {"m⁻", "\"⁻\" can't be used here"},
        {"1,5", "\",\" can't be used here"},
        {"5\n", "\"\n\" can't be used here"},
        {"2 . m", "\".\" can't be used here"},
        {"a & b", "\"&\" can't be used here"},
        {"m⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹", "\"⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹⁹\" isn't a number"},
    };
    for (const Case& c : cases) {
        units::Tokenized t = units::tokenize(rt::Str(c.text));
        EXPECT_EQ(t.message.view(), c.message) << c.text;
    }
}

TEST(Tokenize, TheFirstFailureStopsTheTokenizer) {
    EXPECT_EQ(units::tokenize("1,2.3.4"_s).message.view(), "\",\" can't be used here");
}

} // namespace
