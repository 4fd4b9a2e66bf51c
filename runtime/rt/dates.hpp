// The clock, dates in time zones, calendar arithmetic and random numbers.
//
// Time is a float of seconds since 1970-01-01T00:00:00Z everywhere. A zone is a text: "" for the
// computer's own zone, "utc" or "Z", a fixed offset such as "+05:30" or "-8", or a zone of the
// system's time-zone database such as "Asia/Manila". Patterns use runs of letters (yyyy MM dd HH mm
// ss SSS, MMM MMMM EEE EEEE, h a, Z ZZZZZ); text in single quotes is copied as it is.
//
//     rt::Str when = rt::dateFormat(rt::timeNow(), "d MMMM yyyy 'at' HH:mm"_s, "Europe/Berlin"_s);
//     std::optional<double> t = rt::dateParse("05/03/2024"_s, "dd/MM/yyyy"_s, "utc"_s);
//     double nextMonth = rt::dateAdd(t0, 0, 1, 0, 0, 0, 0, ""_s);     // NaN when it can't be done
//     int64_t die = rt::randomInt(1, 7);                                // 1..6
//
// Failures are quiet: an empty text, nullopt, eight zeros or NaN. The one fault is an empty random
// range, which ends the program with the runtime error report.
#pragma once

#include "rt/list.hpp"
#include "rt/str.hpp"

#include <optional>
#include <source_location>

namespace rt {

// The parsed form of a zone text.
struct ZoneSelector {
    enum class Kind : uint8_t { Local, Named, Fixed, Invalid };
    Kind kind = Kind::Invalid;
    const void* zone = nullptr; // the database's zone for Named
    int64_t offset = 0;         // seconds east of UTC for Fixed
};

} // namespace rt

extern "C" {

double rt_time_now(void);
// The scripted run's clock: while the base is not 0, rt_time_now returns base + offset.
void rt_set_clock_override(double base, double offset);
void rt_set_clock_offset(double offset);

rt::StringObject* rt_date_format(double time, const rt::StringObject* format, const rt::StringObject* zone);
bool rt_date_parse(const rt::StringObject* text, const rt::StringObject* format, const rt::StringObject* zone,
                   double* out);
rt::ListObject* rt_date_parts(double time, const rt::StringObject* zone);
double rt_date_add(double time, int64_t years, int64_t months, int64_t days, int64_t hours, int64_t minutes,
                   int64_t seconds, const rt::StringObject* zone);
int64_t rt_random_int(int64_t low, int64_t high, const rt::LocationRecord* location);

// Library-internal.
rt::ZoneSelector rt_zone_parse(const rt::StringObject* text);
rt::StringObject* rt_date_pattern_translate(const rt::StringObject* pattern);
// Whole seconds of the instant that shows the local date-time (seconds since 1970 read as local
// wall time); false when there is none.
bool rt_local_to_instant(const rt::ZoneSelector* selector, int64_t localSeconds, int64_t* out);

} // extern "C"

namespace rt {

inline double timeNow() {
    return rt_time_now();
}
inline Str dateFormat(double time, const Str& format, const Str& zone) {
    return Str::adopt(rt_date_format(time, format.raw(), zone.raw()));
}
inline std::optional<double> dateParse(const Str& text, const Str& format, const Str& zone) {
    double v = 0;
    if (!rt_date_parse(text.raw(), format.raw(), zone.raw(), &v)) return std::nullopt;
    return v;
}
// [year, month, day, hour, minute, second, weekday (1 Monday .. 7 Sunday), day of the year].
inline List<int64_t> dateParts(double time, const Str& zone) {
    return List<int64_t>::adopt(rt_date_parts(time, zone.raw()));
}
inline double dateAdd(double time, int64_t years, int64_t months, int64_t days, int64_t hours,
                      int64_t minutes, int64_t seconds, const Str& zone) {
    return rt_date_add(time, years, months, days, hours, minutes, seconds, zone.raw());
}
// An integer in [low, high), from the calling thread's own generator.
int64_t randomInt(int64_t low, int64_t high, std::source_location loc = std::source_location::current());

} // namespace rt
