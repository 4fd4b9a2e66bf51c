// Reading angle text. The reader walks the characters once, collecting numbers and the unit sign
// that follows each; numbers without a sign take the next expected unit (degrees, then minutes,
// then seconds).
#include "geodesy/text.hpp"
#include "geodesy/utf8.hpp"

#include <string>
#include <vector>

namespace geodesy {

namespace {

using rt::Result;

using detail::decodeUtf8;

std::string encode(std::u32string_view s) {
    std::string out;
    for (char32_t c : s)
        rt::appendUtf8(out, c);
    return out;
}

bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::u32string trim(std::u32string s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

char32_t upper(char32_t c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}
bool isHemisphere(char32_t c) {
    c = upper(c);
    return c == 'N' || c == 'S' || c == 'E' || c == 'W';
}

enum Unit { kNone, kDeg, kMin, kSec };

int unitOf(char32_t c) {
    switch (c) {
    case U'°':
    case U'º':
    case 'd':
    case 'D':
        return kDeg;
    case '\'':
    case U'′':
    case U'’':
    case 'm':
    case 'M':
        return kMin;
    case '"':
    case U'″':
    case U'”':
    case 's':
    case 'S':
        return kSec;
    default:
        return -1;
    }
}

rt::Str quoted(std::u32string_view s) {
    return rt::Str("\"" + encode(s) + "\"");
}

} // namespace

Result<double> parseAngle(const rt::Str& text) {
    std::u32string input = trim(decodeUtf8(text.view()));
    if (input.empty()) return Result<double>::fail(rt::Str("type an angle"));
    std::u32string body = input;
    char32_t hemi = 0;
    if (isHemisphere(body.front())) {
        hemi = upper(body.front());
        body = body.substr(1);
    } else if (isHemisphere(body.back())) {
        hemi = upper(body.back());
        body.pop_back();
    }
    body = trim(body);
    double sign = hemi == 'S' || hemi == 'W' ? -1 : 1;
    if (!body.empty() && (body.front() == '-' || body.front() == U'−')) {
        sign = -sign;
        body = trim(body.substr(1));
    } else if (!body.empty() && body.front() == '+') {
        body = trim(body.substr(1));
    }
    std::vector<double> numbers;
    std::vector<int> units;
    std::string current;
    auto endNumber = [&]() -> std::optional<rt::Str> {
        if (current.empty()) return std::nullopt;
        auto v = rt::Str(current).toFloat();
        if (!v) return rt::interp("\"", rt::Str(current), "\" isn't a number");
        numbers.push_back(*v);
        units.push_back(kNone);
        current.clear();
        return std::nullopt;
    };
    for (char32_t c : body) {
        if ((c >= '0' && c <= '9') || c == '.' || c == ',') {
            current.push_back(c == ',' ? '.' : static_cast<char>(c));
            continue;
        }
        if (auto m = endNumber()) return Result<double>::fail(*m);
        if (c == ' ' || c == ':') continue;
        int u = unitOf(c);
        if (u < 0)
            return Result<double>::fail(rt::interp(quoted(std::u32string(1, c)), " can't be in an angle"));
        if (units.empty() || units.back() != kNone)
            return Result<double>::fail(
                rt::interp(quoted(std::u32string(1, c)), " needs a number before it"));
        units.back() = u;
    }
    if (auto m = endNumber()) return Result<double>::fail(*m);
    if (numbers.empty() || numbers.size() > 3)
        return Result<double>::fail(rt::interp(quoted(input), " isn't an angle"));
    double deg = 0, min = 0, sec = 0;
    int expected = kDeg;
    for (size_t i = 0; i < numbers.size(); ++i) {
        int u = units[i] != kNone ? units[i] : expected;
        if (u == kNone) return Result<double>::fail(rt::interp(quoted(input), " has too many numbers"));
        if (u == kDeg) {
            deg = numbers[i];
            expected = kMin;
        } else if (u == kMin) {
            min = numbers[i];
            expected = kSec;
        } else {
            sec = numbers[i];
            expected = kNone;
        }
    }
    if (min >= 60 || sec >= 60)
        return Result<double>::fail(rt::interp("minutes and seconds must be below 60 in ", quoted(input)));
    return sign * ((deg + min / 60) + sec / 3600);
}

Result<double> angleParam(const rt::Map<rt::Str, rt::Str>& terms, const rt::Str& key, double fallback) {
    auto value = terms.get(key);
    if (!value) return fallback;
    if (auto v = value->toFloat()) return *v;
    return parseAngle(*value);
}

} // namespace geodesy
