// The clock override, dates in time zones, calendar arithmetic and random numbers.
#include "rt/dates.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace rt::literals;

namespace {

// 2024-03-05T14:07:09.250Z
constexpr double kT = 1709647629.25;

std::string fmt(double t, const char* format, const char* zone) {
    return rt::dateFormat(t, rt::Str(format), rt::Str(zone)).str();
}

std::optional<double> parse(const char* text, const char* format, const char* zone) {
    return rt::dateParse(rt::Str(text), rt::Str(format), rt::Str(zone));
}

std::vector<int64_t> parts(double t, const char* zone) {
    auto l = rt::dateParts(t, rt::Str(zone));
    return std::vector<int64_t>(l.begin(), l.end());
}

// Runs the body with the computer's own zone set to `tz`.
class LocalZone {
public:
    explicit LocalZone(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) saved_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~LocalZone() {
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string saved_;
};

TEST(Clock, TheOverrideReplacesTheSystemClock) {
    double real = rt::timeNow();
    EXPECT_NEAR(real, static_cast<double>(time(nullptr)), 5);
    rt_set_clock_override(1700000000, 0);
    rt_set_clock_offset(2.5);
    EXPECT_EQ(rt::timeNow(), 1700000002.5);
    rt_set_clock_override(0, 0);
    EXPECT_NEAR(rt::timeNow(), real, 5);
}

TEST(Dates, IsoInZones) {
    struct Case {
        double t;
        const char* zone;
        const char* expected;
    };
    const Case cases[] = {
        {0, "utc", "1970-01-01T00:00:00Z"},
        {0, "UTC", "1970-01-01T00:00:00Z"},
        {0, "Z", "1970-01-01T00:00:00Z"},
        {0, "+05:30", "1970-01-01T05:30:00+05:30"},
        {0, "+5", "1970-01-01T05:00:00+05:00"},
        {0, "-0130", "1969-12-31T22:30:00-01:30"},
        {0, "+1:30", "1970-01-01T01:30:00+01:30"},
        {0, " +0090 ", "1970-01-01T01:30:00+01:30"}, // minutes are not limited to 59
        {kT, "Asia/Manila", "2024-03-05T22:07:09+08:00"},
        {kT, "utc", "2024-03-05T14:07:09Z"},
        {1720000000, "Europe/Berlin", "2024-07-03T11:46:40+02:00"},
        {1704067200, "America/New_York", "2023-12-31T19:00:00-05:00"},
        {0, "Mars/Base", ""},
        {0, "z", ""},
        {0, "+", ""},
        {0, "+12345", ""},
        {0, "+2400", ""},
        {0, "+5a", ""},
        {NAN, "utc", ""},
        {INFINITY, "utc", ""},
        {1e300, "utc", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fmt(c.t, "iso", c.zone), c.expected) << c.zone << " " << c.t;
}

TEST(Dates, TheComputersOwnZone) {
    LocalZone zone("Asia/Manila");
    EXPECT_EQ(fmt(0, "iso", ""), "1970-01-01T08:00:00+08:00");
    EXPECT_EQ(fmt(0, "HH:mm", "  "), "08:00");
}

TEST(Dates, Patterns) {
    struct Case {
        double t;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {kT, "yyyy-MM-dd HH:mm", "2024-03-05 14:07"},
        {kT, "d MMMM yyyy", "5 March 2024"},
        {kT, "EEE, d MMM yyyy 'at' h:mm a", "Tue, 5 Mar 2024 at 2:07 PM"},
        {kT, "yyyyMMdd'T'HHmmss", "20240305T140709"},
        {1.5, "yyyy-MM-dd HH:mm:ss.SSS", "1970-01-01 00:00:01.500"},
        {kT, "'o''clock'", "o'clock"},
        {kT, "MMMMM", "MMMMM"},
        {kT, "h 'o''clock' a", "2 o'clock PM"},
        {kT, "''", "'"},
        {kT, "'100%' %%%", "100% %"},
        {kT, "yy/M/d H:m:s", "24/3/5 14:7:9"},
        {kT, "EEEE", "Tuesday"},
        {kT, "Z ZZZZZ", "+0000 +00:00"},
        {kT, "yyy y E EE ZZ", "yyy y E EE ZZ"},
        {kT, "'open quote runs on HH", "open quote runs on HH"},
        {kT, "HH'", "14"},
        {kT - 14 * 3600, "hh:mm a", "12:07 AM"},
        {kT - 2 * 3600, "h a", "12 PM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fmt(c.t, c.pattern, "utc"), c.expected) << c.pattern;
    EXPECT_EQ(fmt(kT, "Z ZZZZZ", "-03:30"), "-0330 -03:30");
    EXPECT_EQ(rt::Str::adopt(rt_date_pattern_translate("d/M/yy 'at' h a %"_s.raw())),
              "%-d/%-m/%y at %-I %p %%"_s);
}

TEST(Dates, Parse) {
    struct Case {
        const char* text;
        const char* format;
        const char* zone;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"2024-03-05", "iso", "+02:00", 1709589600},
        {"2024-03-05T10:00:00Z", "iso", "Asia/Manila", 1709632800},
        {"2024-03-05T10:00:00.75+02:00", "iso", "utc", 1709625600.75},
        {"2024-03-05T10:00:00.75", "iso", "+01:00", 1709629200}, // local: whole seconds
        {"2024-03-05T10:00:00", "iso", "Mars/Base", std::nullopt},
        {"2024-02-30", "iso", "utc", std::nullopt},
        {"2024-03-05 10:00:00", "iso", "utc", std::nullopt},
        {"05/03/2024", "dd/MM/yyyy", "utc", 1709596800},
        {"5/3/2024", "d/M/yyyy", "utc", 1709596800},
        {"5 March 2024 14:07", "d MMMM yyyy HH:mm", "utc", 1709647620},
        {"5 mar 2024", "d MMM yyyy", "utc", 1709596800},
        {"Tue, 5 Mar 2024 at 2:07 PM", "EEE, d MMM yyyy 'at' h:mm a", "utc", 1709647620},
        {"Wed, 5 Mar 2024", "EEE, d MMM yyyy", "utc", std::nullopt}, // the weekday does not match
        {"2024-03-05 14:07:09 +0800", "yyyy-MM-dd HH:mm:ss Z", "Mars/Base",
         std::nullopt}, // the zone is checked
        {"2024-03-05 14:07:09 +0800", "yyyy-MM-dd HH:mm:ss Z", "utc", 1709618829},
        {"2024-03-05 14:07:09.5 +08:00", "yyyy-MM-dd HH:mm:ss.S ZZZZZ", "utc", std::nullopt},
        {"2024-03-05 14:07:09.500 +08:00", "yyyy-MM-dd HH:mm:ss.SSS ZZZZZ", "utc", 1709618829.5},
        {"2024-03-05 14:07", "yyyy-MM-dd HH:mm Z", "utc", std::nullopt}, // the offset is missing
        {"14:07", "HH:mm", "utc", std::nullopt},
        {"2024-03-05x", "yyyy-MM-dd", "utc", std::nullopt},
        {"20240305T140709", "yyyyMMdd'T'HHmmss", "utc", 1709647629},
        {"24-03-05", "yy-MM-dd", "utc", 1709596800},
        {"2024-13-01", "yyyy-MM-dd", "utc", std::nullopt},
        {"2024-03-05 25:00", "yyyy-MM-dd HH:mm", "utc", std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = parse(c.text, c.format, c.zone);
        EXPECT_EQ(got, c.expected) << c.text << " with " << c.format;
    }
    double untouched = 42;
    EXPECT_FALSE(rt_date_parse("x"_s.raw(), "iso"_s.raw(), "utc"_s.raw(), &untouched));
    EXPECT_EQ(untouched, 42);
}

TEST(Dates, GapsAndOverlapsOfDaylightSaving) {
    // Berlin skips 02:00-03:00 on 2024-03-31 and repeats 02:00-03:00 on 2024-10-27.
    auto spring = parse("2024-03-31 02:30", "yyyy-MM-dd HH:mm", "Europe/Berlin");
    ASSERT_TRUE(spring);
    EXPECT_EQ(fmt(*spring, "iso", "Europe/Berlin"), "2024-03-31T03:30:00+02:00");
    auto autumn = parse("2024-10-27 02:30", "yyyy-MM-dd HH:mm", "Europe/Berlin");
    ASSERT_TRUE(autumn);
    EXPECT_EQ(fmt(*autumn, "iso", "Europe/Berlin"), "2024-10-27T02:30:00+02:00"); // the earlier instant
    EXPECT_EQ(*parse("2024-10-27 02:30", "yyyy-MM-dd HH:mm", "+01:00") - *autumn, 0 - 0 + 3600);
    // The computer's own zone follows the same rules.
    LocalZone zone("Europe/Berlin");
    EXPECT_EQ(parse("2024-03-31 02:30", "yyyy-MM-dd HH:mm", ""), spring);
    EXPECT_EQ(parse("2024-10-27 02:30", "yyyy-MM-dd HH:mm", ""), autumn);
}

TEST(Dates, Parts) {
    EXPECT_EQ(parts(0, "utc"), (std::vector<int64_t>{1970, 1, 1, 0, 0, 0, 4, 1}));
    EXPECT_EQ(parts(kT, "Asia/Manila"), (std::vector<int64_t>{2024, 3, 5, 22, 7, 9, 2, 65}));
    EXPECT_EQ(parts(1735603200, "utc"), (std::vector<int64_t>{2024, 12, 31, 0, 0, 0, 2, 366}));
    EXPECT_EQ(parts(-1, "utc"), (std::vector<int64_t>{1969, 12, 31, 23, 59, 59, 3, 365}));
    EXPECT_EQ(parts(0, "Nowhere/Zone"), (std::vector<int64_t>(8, 0)));
    EXPECT_EQ(parts(NAN, "utc"), (std::vector<int64_t>(8, 0)));
}

TEST(Dates, CalendarArithmetic) {
    const char* berlin = "Europe/Berlin";
    double jan31 = *parse("2024-01-31 12:00", "yyyy-MM-dd HH:mm", berlin);
    EXPECT_EQ(fmt(rt::dateAdd(jan31, 0, 1, 0, 0, 0, 0, rt::Str(berlin)), "yyyy-MM-dd HH:mm", berlin),
              "2024-02-29 12:00");
    EXPECT_EQ(fmt(rt::dateAdd(jan31, 1, 1, 0, 0, 0, 0, rt::Str(berlin)), "yyyy-MM-dd", berlin), "2025-02-28");
    EXPECT_EQ(fmt(rt::dateAdd(jan31, 0, -2, 0, 0, 0, 0, rt::Str(berlin)), "yyyy-MM-dd", berlin),
              "2023-11-30");
    double before = *parse("2024-03-30 12:00", "yyyy-MM-dd HH:mm", berlin);
    double nextDay = rt::dateAdd(before, 0, 0, 1, 0, 0, 0, rt::Str(berlin));
    EXPECT_EQ(fmt(nextDay, "yyyy-MM-dd HH:mm", berlin), "2024-03-31 12:00"); // the local clock time stays
    EXPECT_EQ(nextDay - before, 86400 - 3600);
    EXPECT_EQ(rt::dateAdd(before, 0, 0, 0, 24, 0, 0, rt::Str(berlin)) - before, 86400); // elapsed time
    EXPECT_EQ(rt::dateAdd(1.25, 0, 0, 0, 0, 1, 2, "utc"_s), 63.25); // the fraction is kept
    EXPECT_TRUE(std::isnan(rt::dateAdd(0, INT64_MAX, 0, 0, 0, 0, 0, "utc"_s)));
    EXPECT_TRUE(std::isnan(rt::dateAdd(0, 0, int64_t(1) << 40, 0, 0, 0, 0, "utc"_s)));
    EXPECT_TRUE(std::isnan(rt::dateAdd(0, 0, 0, INT64_MAX, 0, 0, 0, "utc"_s)));
    EXPECT_TRUE(std::isnan(rt::dateAdd(0, 40000, 0, 0, 0, 0, 0, "utc"_s)));
    EXPECT_TRUE(std::isnan(rt::dateAdd(0, 0, 0, 0, 0, 0, 0, "bad zone"_s)));
}

TEST(Random, StaysInItsRange) {
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(rt::randomInt(5, 6), 5);
    std::set<int64_t> seen;
    for (int i = 0; i < 1000; ++i) {
        int64_t v = rt::randomInt(-3, 3);
        EXPECT_GE(v, -3);
        EXPECT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        int64_t v = rt::randomInt(INT64_MIN, INT64_MAX);
        negative |= v < -(int64_t(1) << 60);
        positive |= v > (int64_t(1) << 60);
    }
    EXPECT_TRUE(negative && positive);
    int64_t fromWorker = 0;
    std::thread([&] { fromWorker = rt_random_int(10, 20, nullptr); }).join();
    EXPECT_GE(fromWorker, 10);
    EXPECT_LT(fromWorker, 20);
}

TEST(Random, AnEmptyRangeIsAFaultOfTheProgram) {
    const rt::LocationRecord where = {"./app_dice.kld", 2, 5};
    EXPECT_EXIT(rt_random_int(7, 7, &where), testing::ExitedWithCode(101),
                "error: can't pick a random number from the empty range 7..7\n --> ./app_dice.kld:2:5");
    EXPECT_EXIT(rt::randomInt(3, -3), testing::ExitedWithCode(101), "empty range 3..-3");
}

} // namespace
