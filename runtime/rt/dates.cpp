// The clock with its scripted override, dates in time zones, calendar arithmetic and the per-thread
// random generator.
//
// Named zones come from the system's zoneinfo through the date/tz library; the computer's own zone
// is the C library's (it follows TZ and /etc/localtime). The pattern language is translated to
// strftime-style codes, which are then formatted and parsed here, since the unpadded forms (%-d)
// have no counterpart in the date library's formatter.
#include "rt/dates.hpp"

#include "rt/error.hpp"
#include "rt/string.hpp"

#include <date/date.h>
#include <date/tz.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

using rt::ListObject;
using rt::LocationRecord;
using rt::StringObject;
using rt::ZoneSelector;

namespace {

constexpr int64_t kMinYear = -32767;
constexpr int64_t kMaxYear = 32767;

constinit std::atomic<double> gClockBase{0.0};
constinit std::atomic<double> gClockOffset{0.0};

std::string_view viewOf(const StringObject* s) {
    return s ? std::string_view(s->bytes(), static_cast<size_t>(s->length)) : std::string_view();
}

StringObject* newString(std::string_view v) {
    return rt_string_from_bytes(v.data(), static_cast<int64_t>(v.size()));
}

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// ---- zones ----

ZoneSelector parseZone(std::string_view text) {
    ZoneSelector z;
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || (text[b] >= '\t' && text[b] <= '\r')))
        ++b;
    while (e > b && (text[e - 1] == ' ' || (text[e - 1] >= '\t' && text[e - 1] <= '\r')))
        --e;
    std::string_view t = text.substr(b, e - b);
    if (t.empty()) {
        z.kind = ZoneSelector::Kind::Local;
        return z;
    }
    if (t == "Z" || (t.size() == 3 && (t[0] | 0x20) == 'u' && (t[1] | 0x20) == 't' && (t[2] | 0x20) == 'c')) {
        z.kind = ZoneSelector::Kind::Fixed;
        return z;
    }
    if (t[0] == '+' || t[0] == '-') {
        std::string digits;
        for (char c : t.substr(1)) {
            if (c == ':') continue;
            if (!isDigit(c)) return z; // invalid
            digits += c;
        }
        if (digits.empty() || digits.size() > 4) return z;
        int64_t hours = 0, minutes = 0;
        if (digits.size() <= 2) {
            hours = std::stoll(digits);
        } else {
            hours = std::stoll(digits.substr(0, digits.size() - 2));
            minutes = std::stoll(digits.substr(digits.size() - 2));
        }
        int64_t offset = hours * 3600 + minutes * 60;
        if (offset >= 86400) return z;
        z.kind = ZoneSelector::Kind::Fixed;
        z.offset = t[0] == '-' ? -offset : offset;
        return z;
    }
    try {
        z.zone = date::locate_zone(std::string(t));
        z.kind = ZoneSelector::Kind::Named;
    } catch (...) {
        // No such zone in the database: the selector stays invalid.
    }
    return z;
}

// The zone's offset from UTC at an instant (whole seconds since 1970).
bool offsetAt(const ZoneSelector& z, int64_t instant, int64_t& offset) {
    switch (z.kind) {
    case ZoneSelector::Kind::Fixed:
        offset = z.offset;
        return true;
    case ZoneSelector::Kind::Named:
        try {
            auto info = static_cast<const date::time_zone*>(z.zone)->get_info(
                date::sys_seconds{std::chrono::seconds{instant}});
            offset = info.offset.count();
            return true;
        } catch (...) {
            return false;
        }
    case ZoneSelector::Kind::Local: {
        time_t t = static_cast<time_t>(instant);
        struct tm parts;
        if (!localtime_r(&t, &parts)) return false;
        offset = parts.tm_gmtoff;
        return true;
    }
    default:
        return false;
    }
}

bool localToInstant(const ZoneSelector& z, int64_t local, int64_t& out) {
    if (z.kind == ZoneSelector::Kind::Invalid) return false;
    if (z.kind == ZoneSelector::Kind::Fixed) {
        out = local - z.offset;
        return true;
    }
    // Every instant that shows `local` lies within a day and a bit of it; try each offset in force
    // around there and keep the instants that really show this local time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int64_t l = local + attempt * 3600; // a skipped hour: take the hour after it
        int64_t probes[3] = {l - 93600, l, l + 93600};
        bool found = false;
        int64_t best = 0;
        for (int64_t probe : probes) {
            int64_t o;
            if (!offsetAt(z, probe, o)) return false;
            int64_t candidate = l - o;
            int64_t check;
            if (!offsetAt(z, candidate, check) || check != o) continue;
            if (!found || candidate < best) best = candidate;
            found = true;
        }
        if (found) {
            out = best;
            return true;
        }
    }
    return false;
}

// ---- calendar ----

struct Civil {
    int64_t year;
    int64_t month;
    int64_t day;
    int64_t hour;
    int64_t minute;
    int64_t second;
    int64_t nanos;
    int64_t weekday; // 1 Monday .. 7 Sunday
    int64_t yearDay; // 1..366
    int64_t offset;  // seconds east of UTC
};

int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    return date::sys_days{date::year{static_cast<int>(y)} / date::month{static_cast<unsigned>(m)} /
                          date::day{static_cast<unsigned>(d)}}
        .time_since_epoch()
        .count();
}

bool civilFromLocal(int64_t local, int64_t nanos, int64_t offset, Civil& c) {
    int64_t days = floorDiv(local, 86400);
    int64_t secs = local - days * 86400;
    if (days < -12000000 || days > 12000000) return false;
    date::sys_days sd{date::days{days}};
    date::year_month_day ymd{sd};
    int64_t y = static_cast<int>(ymd.year());
    if (y < kMinYear || y > kMaxYear) return false;
    c.year = y;
    c.month = static_cast<unsigned>(ymd.month());
    c.day = static_cast<unsigned>(ymd.day());
    c.hour = secs / 3600;
    c.minute = secs / 60 % 60;
    c.second = secs % 60;
    c.nanos = nanos;
    c.weekday = date::weekday{sd}.iso_encoding();
    c.yearDay = days - daysFromCivil(y, 1, 1) + 1;
    c.offset = offset;
    return true;
}

// A time to the local date-time in the zone.
bool toCivil(double time, const ZoneSelector& z, Civil& c) {
    if (z.kind == ZoneSelector::Kind::Invalid || !std::isfinite(time)) return false;
    double whole = std::floor(time);
    if (std::fabs(whole) > 1.1e12) return false; // well beyond the years the calendar supports
    int64_t instant = static_cast<int64_t>(whole);
    int64_t nanos = static_cast<int64_t>((time - whole) * 1e9);
    if (nanos > 999999999) nanos = 999999999;
    int64_t offset;
    if (!offsetAt(z, instant, offset)) return false;
    Civil utc;
    if (!civilFromLocal(instant, nanos, 0, utc)) return false;
    return civilFromLocal(instant + offset, nanos, offset, c);
}

int64_t daysInMonth(int64_t y, int64_t m) {
    return static_cast<unsigned>(
        (date::year{static_cast<int>(y)} / date::month{static_cast<unsigned>(m)} / date::last).day());
}

bool validDate(int64_t y, int64_t m, int64_t d) {
    return y >= kMinYear && y <= kMaxYear && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

// ---- patterns ----

std::string translate(std::string_view p) {
    std::string out;
    size_t i = 0, n = p.size();
    while (i < n) {
        char c = p[i];
        if (c == '\'') {
            if (i + 1 < n && p[i + 1] == '\'') {
                out += '\'';
                i += 2;
                continue;
            }
            ++i; // quoted text, up to the closing quote or the end of the pattern
            while (i < n) {
                if (p[i] == '\'') {
                    if (i + 1 < n && p[i + 1] == '\'') {
                        out += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (p[i] == '%')
                    out += "%%";
                else
                    out += p[i];
                ++i;
            }
            continue;
        }
        size_t j = i;
        while (j < n && p[j] == c)
            ++j;
        size_t run = j - i;
        if (c == '%') {
            out += "%%";
            i = j;
            continue;
        }
        const char* code = nullptr;
        switch (c) {
        case 'y':
            code = run == 4 ? "%Y" : run == 2 ? "%y" : nullptr;
            break;
        case 'M':
            code = run == 1 ? "%-m" : run == 2 ? "%m" : run == 3 ? "%b" : run == 4 ? "%B" : nullptr;
            break;
        case 'd':
            code = run == 1 ? "%-d" : run == 2 ? "%d" : nullptr;
            break;
        case 'E':
            code = run == 3 ? "%a" : run == 4 ? "%A" : nullptr;
            break;
        case 'H':
            code = run == 1 ? "%-H" : run == 2 ? "%H" : nullptr;
            break;
        case 'h':
            code = run == 1 ? "%-I" : run == 2 ? "%I" : nullptr;
            break;
        case 'm':
            code = run == 1 ? "%-M" : run == 2 ? "%M" : nullptr;
            break;
        case 's':
            code = run == 1 ? "%-S" : run == 2 ? "%S" : nullptr;
            break;
        case 'S':
            code = run == 3 ? "%3f" : nullptr;
            break;
        case 'a':
            code = run == 1 ? "%p" : nullptr;
            break;
        case 'Z':
            code = run == 1 ? "%z" : run == 5 ? "%:z" : nullptr;
            break;
        default:
            break;
        }
        if (code)
            out += code;
        else
            out.append(p.substr(i, run));
        i = j;
    }
    return out;
}

constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kWeekdays[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                      "Friday", "Saturday", "Sunday"};

void number(std::string& out, int64_t v, int width) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (v < 0) out += '-';
    for (int k = static_cast<int>(digits.size()); k < width; ++k)
        out += '0';
    out += digits;
}

void offsetText(std::string& out, int64_t offset, bool colon) {
    out += offset < 0 ? '-' : '+';
    int64_t a = offset < 0 ? -offset : offset;
    number(out, a / 3600, 2);
    if (colon) out += ':';
    number(out, a / 60 % 60, 2);
}

std::string formatCivil(const Civil& c, std::string_view f) {
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%' || i + 1 >= f.size()) {
            out += f[i];
            continue;
        }
        char k = f[++i];
        bool unpadded = false;
        if (k == '-' && i + 1 < f.size()) {
            unpadded = true;
            k = f[++i];
        }
        int width = unpadded ? 1 : 2;
        switch (k) {
        case 'Y':
            number(out, c.year, 4);
            break;
        case 'y':
            number(out, ((c.year % 100) + 100) % 100, 2);
            break;
        case 'm':
            number(out, c.month, width);
            break;
        case 'b':
            out.append(kMonths[c.month - 1], 3);
            break;
        case 'B':
            out += kMonths[c.month - 1];
            break;
        case 'd':
            number(out, c.day, width);
            break;
        case 'a':
            out.append(kWeekdays[c.weekday - 1], 3);
            break;
        case 'A':
            out += kWeekdays[c.weekday - 1];
            break;
        case 'H':
            number(out, c.hour, width);
            break;
        case 'I':
            number(out, c.hour % 12 == 0 ? 12 : c.hour % 12, width);
            break;
        case 'M':
            number(out, c.minute, width);
            break;
        case 'S':
            number(out, c.second, width);
            break;
        case '3':
            if (i + 1 < f.size() && f[i + 1] == 'f') ++i;
            number(out, c.nanos / 1000000, 3);
            break;
        case 'p':
            out += c.hour < 12 ? "AM" : "PM";
            break;
        case 'z':
            offsetText(out, c.offset, false);
            break;
        case ':':
            if (i + 1 < f.size() && f[i + 1] == 'z') ++i;
            offsetText(out, c.offset, true);
            break;
        case '%':
            out += '%';
            break;
        default:
            out += '%';
            out += k;
            break;
        }
    }
    return out;
}

// ---- parsing ----

struct Fields {
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, nanos = 0, offset = 0;
    int64_t weekday = 0; // 0 when not given
    bool hasYear = false, hasMonth = false, hasDay = false, hasOffset = false, hasTime = false;
    int pm = -1; // -1 not given, 0 AM, 1 PM
    bool twelveHour = false;
};

class Scanner {
public:
    explicit Scanner(std::string_view t) : t_(t) {}
    bool done() const { return i_ >= t_.size(); }
    char peek() const { return done() ? '\0' : t_[i_]; }
    void skipSpace() {
        while (!done() && (t_[i_] == ' ' || (t_[i_] >= '\t' && t_[i_] <= '\r')))
            ++i_;
    }
    bool lit(char c) {
        if (peek() != c) return false;
        ++i_;
        return true;
    }
    // 1..maxDigits digits (exactly `maxDigits` when exact).
    bool digits(int maxDigits, int64_t& v, bool exact = false) {
        int n = 0;
        v = 0;
        while (n < maxDigits && !done() && isDigit(t_[i_])) {
            v = v * 10 + (t_[i_] - '0');
            ++i_;
            ++n;
        }
        return exact ? n == maxDigits : n > 0;
    }
    // Index of the longest name (or its first three letters) that the text continues with.
    int name(const char* const* names, int count) {
        for (int k = 0; k < count; ++k) {
            if (word(names[k], std::strlen(names[k]))) return k;
        }
        for (int k = 0; k < count; ++k) {
            if (word(names[k], 3)) return k;
        }
        return -1;
    }
    bool word(const char* w, size_t n) {
        if (t_.size() - i_ < n) return false;
        for (size_t k = 0; k < n; ++k)
            if ((t_[i_ + k] | 0x20) != (w[k] | 0x20)) return false;
        i_ += n;
        return true;
    }
    bool offset(int64_t& out) {
        if (lit('Z') || lit('z')) {
            out = 0;
            return true;
        }
        char sign = peek();
        if (sign != '+' && sign != '-') return false;
        ++i_;
        int64_t h = 0, m = 0;
        if (!digits(2, h, true)) return false;
        lit(':');
        if (isDigit(peek()) && !digits(2, m, true)) return false;
        if (m > 59) return false;
        out = (sign == '-' ? -1 : 1) * (h * 3600 + m * 60);
        return true;
    }

private:
    std::string_view t_;
    size_t i_ = 0;
};

bool scanPattern(std::string_view text, std::string_view f, Fields& x) {
    Scanner s(text);
    int64_t v = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c != '%' || i + 1 >= f.size()) {
            if (c == ' ' || (c >= '\t' && c <= '\r'))
                s.skipSpace();
            else if (!s.lit(c))
                return false;
            continue;
        }
        char k = f[++i];
        if (k == '-' && i + 1 < f.size()) k = f[++i];
        switch (k) {
        case 'Y': {
            bool negative = s.lit('-');
            if (!negative) s.lit('+');
            if (!s.digits(4, v)) return false;
            x.year = negative ? -v : v;
            x.hasYear = true;
            break;
        }
        case 'y':
            if (!s.digits(2, v)) return false;
            x.year = v < 69 ? 2000 + v : 1900 + v;
            x.hasYear = true;
            break;
        case 'm':
            if (!s.digits(2, x.month)) return false;
            x.hasMonth = true;
            break;
        case 'b':
        case 'B': {
            int k2 = s.name(kMonths, 12);
            if (k2 < 0) return false;
            x.month = k2 + 1;
            x.hasMonth = true;
            break;
        }
        case 'd':
            if (!s.digits(2, x.day)) return false;
            x.hasDay = true;
            break;
        case 'a':
        case 'A': {
            int k2 = s.name(kWeekdays, 7);
            if (k2 < 0) return false;
            x.weekday = k2 + 1;
            break;
        }
        case 'H':
            if (!s.digits(2, x.hour)) return false;
            x.hasTime = true;
            break;
        case 'I':
            if (!s.digits(2, x.hour) || x.hour < 1 || x.hour > 12) return false;
            x.twelveHour = true;
            x.hasTime = true;
            break;
        case 'M':
            if (!s.digits(2, x.minute)) return false;
            x.hasTime = true;
            break;
        case 'S':
            if (!s.digits(2, x.second)) return false;
            x.hasTime = true;
            break;
        case '3':
            if (i + 1 < f.size() && f[i + 1] == 'f') ++i;
            if (!s.digits(3, v, true)) return false;
            x.nanos = v * 1000000;
            break;
        case 'p':
            if (s.word("AM", 2))
                x.pm = 0;
            else if (s.word("PM", 2))
                x.pm = 1;
            else
                return false;
            break;
        case 'z':
        case ':':
            if (k == ':' && i + 1 < f.size() && f[i + 1] == 'z') ++i;
            if (!s.offset(x.offset)) return false;
            x.hasOffset = true;
            break;
        case '%':
            if (!s.lit('%')) return false;
            break;
        default:
            return false;
        }
    }
    s.skipSpace();
    if (!s.done()) return false;
    if (x.twelveHour && x.pm >= 0)
        x.hour = x.hour % 12 + (x.pm ? 12 : 0);
    else if (x.pm == 1 && x.hour < 12)
        x.hour += 12;
    return true;
}

// The local seconds of the parsed date and time; false when they name no real date or time.
bool localSecondsOf(const Fields& x, int64_t& local) {
    if (!x.hasYear || !x.hasMonth || !x.hasDay) return false;
    if (!validDate(x.year, x.month, x.day)) return false;
    if (x.hour > 23 || x.minute > 59 || x.second > 59) return false;
    int64_t days = daysFromCivil(x.year, x.month, x.day);
    if (x.weekday && date::weekday{date::sys_days{date::days{days}}}.iso_encoding() != x.weekday)
        return false;
    local = days * 86400 + x.hour * 3600 + x.minute * 60 + x.second;
    return true;
}

bool hasOffsetCode(std::string_view f) {
    for (size_t i = 0; i + 1 < f.size(); ++i) {
        if (f[i] != '%') continue;
        if (f[i + 1] == '%') {
            ++i;
            continue;
        }
        if (f[i + 1] == 'z' || (f[i + 1] == ':' && i + 2 < f.size() && f[i + 2] == 'z')) return true;
    }
    return false;
}

bool parseIso(std::string_view text, const ZoneSelector& zone, double& out) {
    // (a) a date-time with an offset, (b) a date-time without one, (c) a bare date.
    Scanner s(text);
    Fields x;
    int64_t v;
    bool negative = s.lit('-');
    if (!s.digits(4, v, true)) return false;
    x.year = negative ? -v : v;
    x.hasYear = x.hasMonth = x.hasDay = true;
    if (!s.lit('-') || !s.digits(2, x.month, true) || !s.lit('-') || !s.digits(2, x.day, true)) return false;
    int64_t local;
    if (s.done()) {
        if (!localSecondsOf(x, local)) return false;
        int64_t instant;
        if (!localToInstant(zone, local, instant)) return false;
        out = static_cast<double>(instant);
        return true;
    }
    if (!s.lit('T') && !s.lit('t')) return false;
    if (!s.digits(2, x.hour, true) || !s.lit(':') || !s.digits(2, x.minute, true) || !s.lit(':') ||
        !s.digits(2, x.second, true))
        return false;
    double fraction = 0;
    if (s.lit('.')) {
        double scale = 0.1;
        int n = 0;
        while (isDigit(s.peek())) {
            fraction += (s.peek() - '0') * scale;
            scale /= 10;
            s.lit(s.peek());
            ++n;
        }
        if (n == 0) return false;
    }
    if (!localSecondsOf(x, local)) return false;
    if (s.done()) {
        int64_t instant;
        if (!localToInstant(zone, local, instant)) return false;
        out = static_cast<double>(instant);
        return true;
    }
    int64_t offset;
    if (!s.offset(offset) || !s.done()) return false;
    out = static_cast<double>(local - offset) + fraction;
    return true;
}

bool parseDate(std::string_view text, std::string_view format, std::string_view zoneText, double& out) {
    ZoneSelector zone = parseZone(zoneText);
    if (zone.kind == ZoneSelector::Kind::Invalid) return false;
    if (format == "iso") return parseIso(text, zone, out);
    std::string f = translate(format);
    Fields x;
    if (!scanPattern(text, f, x)) return false;
    int64_t local;
    if (!localSecondsOf(x, local)) return false;
    if (hasOffsetCode(f)) {
        if (!x.hasOffset) return false;
        out = static_cast<double>(local - x.offset) + static_cast<double>(x.nanos) / 1e9;
        return true;
    }
    int64_t instant;
    if (!localToInstant(zone, local, instant)) return false;
    out = static_cast<double>(instant);
    return true;
}

thread_local uint64_t tRandomState = 0;

uint64_t nextRandom() {
    uint64_t s = tRandomState;
    if (s == 0) {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        if (ts.tv_sec < 0) {
            s = 0x9E3779B97F4A7C15ull;
        } else {
            uint64_t nanos =
                static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
            s = (nanos & ~uint64_t(1)) ^ 0x9E3779B97F4A7C15ull;
        }
    }
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    tRandomState = s;
    return s * 0x2545F4914F6CDD1Dull;
}

int64_t randomIn(int64_t low, int64_t high) {
    uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
    return static_cast<int64_t>(static_cast<uint64_t>(low) + nextRandom() % span);
}

std::string emptyRangeMessage(int64_t low, int64_t high) {
    return "can't pick a random number from the empty range " + std::to_string(low) + ".." +
           std::to_string(high);
}

} // namespace

extern "C" {

double rt_time_now(void) {
    double base = gClockBase.load(std::memory_order_relaxed);
    if (base != 0.0 || std::signbit(base)) return base + gClockOffset.load(std::memory_order_relaxed);
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    if (ts.tv_sec < 0) return 0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void rt_set_clock_override(double base, double offset) {
    gClockOffset.store(offset, std::memory_order_relaxed);
    gClockBase.store(base, std::memory_order_relaxed);
}

void rt_set_clock_offset(double offset) {
    gClockOffset.store(offset, std::memory_order_relaxed);
}

ZoneSelector rt_zone_parse(const StringObject* text) {
    return parseZone(viewOf(text));
}

StringObject* rt_date_pattern_translate(const StringObject* pattern) {
    return newString(translate(viewOf(pattern)));
}

bool rt_local_to_instant(const ZoneSelector* selector, int64_t localSeconds, int64_t* out) {
    int64_t v;
    if (!selector || !localToInstant(*selector, localSeconds, v)) return false;
    *out = v;
    return true;
}

StringObject* rt_date_format(double time, const StringObject* format, const StringObject* zone) {
    Civil c;
    if (!toCivil(time, parseZone(viewOf(zone)), c)) return newString({});
    std::string_view f = viewOf(format);
    if (f == "iso") {
        std::string out = formatCivil(c, "%Y-%m-%dT%H:%M:%S");
        if (c.offset == 0)
            out += 'Z';
        else
            offsetText(out, c.offset, true);
        return newString(out);
    }
    return newString(formatCivil(c, translate(f)));
}

bool rt_date_parse(const StringObject* text, const StringObject* format, const StringObject* zone,
                   double* out) {
    double v;
    if (!parseDate(viewOf(text), viewOf(format), viewOf(zone), v)) return false;
    *out = v;
    return true;
}

ListObject* rt_date_parts(double time, const StringObject* zone) {
    Civil c;
    int64_t parts[8] = {};
    if (toCivil(time, parseZone(viewOf(zone)), c)) {
        int64_t values[8] = {c.year, c.month, c.day, c.hour, c.minute, c.second, c.weekday, c.yearDay};
        std::memcpy(parts, values, sizeof parts);
    }
    ListObject* list = rt_list_new(&rt_int_type_info, 8);
    std::memcpy(list->buffer, parts, sizeof parts);
    list->length = 8;
    return list;
}

double rt_date_add(double time, int64_t years, int64_t months, int64_t days, int64_t hours, int64_t minutes,
                   int64_t seconds, const StringObject* zone) {
    const double nan = std::nan("");
    ZoneSelector z = parseZone(viewOf(zone));
    Civil c;
    if (!toCivil(time, z, c)) return nan;
    int64_t total;
    if (__builtin_mul_overflow(years, int64_t(12), &total) || __builtin_add_overflow(total, months, &total))
        return nan;
    if (total > INT32_MAX || total < -INT32_MAX) return nan;
    // Calendar months: a day that the target month lacks becomes its last day.
    int64_t monthIndex = c.year * 12 + (c.month - 1) + total;
    int64_t year = floorDiv(monthIndex, 12);
    int64_t month = monthIndex - year * 12 + 1;
    if (year < kMinYear || year > kMaxYear) return nan;
    int64_t day = std::min(c.day, daysInMonth(year, month));
    int64_t local = daysFromCivil(year, month, day) * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
    int64_t shift;
    if (__builtin_mul_overflow(days, int64_t(86400), &shift) || __builtin_add_overflow(local, shift, &local))
        return nan;
    if (local > int64_t(1100000000000) || local < -int64_t(1100000000000)) return nan;
    int64_t instant;
    if (!localToInstant(z, local, instant)) return nan;
    return static_cast<double>(instant) + (time - std::floor(time)) + static_cast<double>(hours) * 3600.0 +
           static_cast<double>(minutes) * 60.0 + static_cast<double>(seconds);
}

int64_t rt_random_int(int64_t low, int64_t high, const LocationRecord* location) {
    if (low >= high) {
        std::string message = emptyRangeMessage(low, high);
        ErrorReport(location, message.data(), message.size());
    }
    return randomIn(low, high);
}

} // extern "C"

namespace rt {

int64_t randomInt(int64_t low, int64_t high, std::source_location loc) {
    if (low >= high) raise(emptyRangeMessage(low, high), loc);
    return randomIn(low, high);
}

} // namespace rt
