// String objects: character positions, splitting, trimming, case mapping, padding, in-place append
// and UTF-8 checking of outside text.
#include "rt/abi.hpp"
#include "rt/raw_strings.hpp"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using rawstrings::hdr;
using rawstrings::S;
using rawstrings::take;
using rawstrings::text;
using rt::ListObject;
using rt::ObjectHeader;
using rt::StringObject;

namespace {

std::optional<std::string> takeOptional(StringObject* s) {
    if (!s) return std::nullopt;
    return take(s);
}

// Reads and releases a +1 list of strings.
std::vector<std::string> takeList(ListObject* list) {
    EXPECT_EQ(list->elemType, &StringTypeInfo);
    std::vector<std::string> r;
    auto** items = reinterpret_cast<StringObject**>(list->buffer);
    for (int64_t i = 0; i < list->length; ++i)
        r.push_back(text(items[i]));
    rt_release(hdr(list));
    return r;
}

using Strings = std::vector<std::string>;

// The characters of valid UTF-8 text, decoded the slow way.
Strings referenceChars(const std::string& s) {
    Strings r;
    for (size_t i = 0; i < s.size();) {
        size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80)
            ++n;
        r.push_back(s.substr(i, n));
        i += n;
    }
    return r;
}

// A long text that mixes one- to four-byte characters, so that wide scans meet every alignment.
std::string mixedText(int repeats) {
    std::string s;
    const char* pieces[] = {"a", "é", "日", "𝄞", "bc", "ß", "\xe2\x80\x83", "zz"};
    for (int i = 0; i < repeats; ++i)
        s += pieces[(i * 7 + i / 3) % 8];
    return s;
}

struct StaticA {
    ObjectHeader header;
    int64_t length;
    char bytes[1];
};

// ---- character positions ----

TEST(String, CharAtCountsCharactersNotBytes) {
    S s("héllo");
    struct Case {
        int64_t position;
        std::optional<std::string> expected;
    } cases[] = {{0, "h"},
                 {1, "é"},
                 {2, "l"},
                 {4, "o"},
                 {5, std::nullopt},
                 {-1, std::nullopt},
                 {INT64_MAX, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(takeOptional(rt_string_char_at(s, c.position)), c.expected) << c.position;
    EXPECT_EQ(rt_string_count(s), 5);
}

TEST(String, SliceClampsAndGivesEmptyForReversedRanges) {
    S s("héllo");
    struct Case {
        int64_t start, end;
        const char* expected;
    } cases[] = {{-2, 3, "hél"},
                 {3, 100, "lo"},
                 {4, 2, ""},
                 {0, 0, ""},
                 {1, 2, "é"},
                 {5, 9, ""},
                 {INT64_MIN, INT64_MAX, "héllo"}};
    for (const Case& c : cases)
        EXPECT_EQ(take(rt_string_slice(s, c.start, c.end)), c.expected) << c.start << ".." << c.end;
}

TEST(String, SearchGivesCharacterPositions) {
    S s("héllo"), l("l"), lo("lo"), x("x"), empty("");
    EXPECT_EQ(rt_string_index_of(s, l), 2);
    EXPECT_EQ(rt_string_index_of(s, lo), 3);
    EXPECT_EQ(rt_string_index_of(s, x), -1);
    EXPECT_EQ(rt_string_index_of(s, empty), 0);
    int64_t at = -7;
    EXPECT_TRUE(rt_string_last_index_of(s, l, &at));
    EXPECT_EQ(at, 3); // byte position 4
    at = -7;
    EXPECT_FALSE(rt_string_last_index_of(s, x, &at));
    EXPECT_EQ(at, -7);
    EXPECT_TRUE(rt_string_last_index_of(s, empty, &at));
    EXPECT_EQ(at, 5);
    EXPECT_TRUE(rt_string_contains(s, empty));
    EXPECT_TRUE(rt_string_contains(s, lo));
    EXPECT_FALSE(rt_string_contains(empty, x));
    EXPECT_TRUE(rt_string_has_prefix(s, S("hé")));
    EXPECT_FALSE(rt_string_has_prefix(S("h"), s));
    EXPECT_TRUE(rt_string_has_suffix(s, S("lo")));
    EXPECT_TRUE(rt_string_has_suffix(s, empty));
    EXPECT_FALSE(rt_string_has_suffix(s, S("é")));
}

TEST(String, LongTextsAgreeWithCharacterByCharacterReference) {
    for (int repeats : {1, 7, 31, 33, 100, 517}) {
        std::string t = mixedText(repeats);
        Strings chars = referenceChars(t);
        auto n = static_cast<int64_t>(chars.size());
        S s(t);
        ASSERT_EQ(rt_string_count(s), n) << repeats;
        for (int64_t i = 0; i <= n; i += 3) {
            EXPECT_EQ(takeOptional(rt_string_char_at(s, i)),
                      i < n ? std::optional<std::string>(chars[static_cast<size_t>(i)]) : std::nullopt);
            int64_t end = std::min(n, i + 41);
            std::string expected;
            for (int64_t k = i; k < end; ++k)
                expected += chars[static_cast<size_t>(k)];
            EXPECT_EQ(take(rt_string_slice(s, i, i + 41)), expected) << repeats << " @" << i;
        }
        EXPECT_EQ(takeList(rt_string_chars(s)), chars);
    }
}

TEST(String, LastIndexOfFindsTheLastOccurrenceOfShortAndLongPatterns) {
    std::string unit = mixedText(20);
    std::string hay = "é" + unit + "x" + unit + "日" + unit + "yy";
    for (std::string pattern : {std::string("日"), unit, unit + "日", std::string("aa"), unit.substr(3)}) {
        S h(hay), p(pattern);
        size_t byte = hay.rfind(pattern);
        int64_t at = -1;
        bool found = rt_string_last_index_of(h, p, &at);
        ASSERT_EQ(found, byte != std::string::npos) << pattern;
        if (found) {
            EXPECT_EQ(at, static_cast<int64_t>(referenceChars(hay.substr(0, byte)).size()));
        }
        size_t first = hay.find(pattern);
        EXPECT_EQ(rt_string_index_of(h, p),
                  first == std::string::npos
                      ? -1
                      : static_cast<int64_t>(referenceChars(hay.substr(0, first)).size()));
    }
}

// ---- lists of parts ----

TEST(String, SplitKeepsEmptyPartsAndTheLastPart) {
    struct Case {
        const char* text;
        const char* separator;
        Strings expected;
    } cases[] = {
        {"a,,b,", ",", {"a", "", "b", ""}},       {"", ",", {""}},
        {"héllo", "", {"h", "é", "l", "l", "o"}}, {"", "", {}},
        {"a--b----", "--", {"a", "b", "", ""}},   {"aaa", "aa", {"", "a"}},
        {"no separator", ";", {"no separator"}},  {"x→y→z", "→", {"x", "y", "z"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(takeList(rt_string_split(S(c.text), S(c.separator))), c.expected) << c.text;
}

TEST(String, LinesDropLineEndsAndNoEmptyLastLine) {
    struct Case {
        const char* text;
        Strings expected;
    } cases[] = {
        {"a\r\nb\n", {"a", "b"}},   {"\n", {""}},           {"", {}},
        {"a\n\nb", {"a", "", "b"}}, {"a\rb\r", {"a\rb\r"}}, {"\r\n\r\n", {"", ""}},
        {"x\r\r\n", {"x\r"}},       {"last", {"last"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(takeList(rt_string_lines(S(c.text))), c.expected) << c.text;
}

TEST(String, WordsSplitAtUnicodeWhiteSpace) {
    struct Case {
        const char* text;
        Strings expected;
    } cases[] = {
        {"  ", {}},
        {"", {}},
        {" one  two\tthree\n", {"one", "two", "three"}},
        {"a\u00a0b\u3000c\u2028d\u0085e\u1680f\u200ag\u202fh\u205fi",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i"}},
        // Zero-width space and U+2060 are not white space.
        {"x\u200by \u2060", {"x\u200by", "\u2060"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(takeList(rt_string_words(S(c.text))), c.expected) << c.text;
}

TEST(String, ListsOfStringsStartWithCapacityFour) {
    ListObject* list = rt_string_split(S("a,b"), S(","));
    EXPECT_EQ(list->capacity, 4);
    EXPECT_EQ(list->header.count, 1);
    EXPECT_EQ(takeList(list), (Strings{"a", "b"}));
}

// ---- trimming ----

TEST(String, TrimmingRemovesUnicodeWhiteSpace) {
    struct Case {
        const char* text;
        const char *both, *start, *end;
    } cases[] = {
        {"  a b \t", "a b", "a b \t", "  a b"},
        {"\u3000\u00a0x\u2029\u0085", "x", "x\u2029\u0085", "\u3000\u00a0x"},
        {" \n ", "", "", ""},
        {"é", "é", "é", "é"},
        {"\u200bé\u200b", "\u200bé\u200b", "\u200bé\u200b", "\u200bé\u200b"},
    };
    for (const Case& c : cases) {
        S s(c.text);
        EXPECT_EQ(take(rt_string_trimmed(s)), c.both) << c.text;
        EXPECT_EQ(take(rt_string_trimmed_start(s)), c.start) << c.text;
        EXPECT_EQ(take(rt_string_trimmed_end(s)), c.end) << c.text;
    }
}

// ---- case mapping ----

TEST(String, CaseMappingIsFullUnicodeMapping) {
    struct Case {
        const char* text;
        const char *upper, *lower;
    } cases[] = {
        {"straße", "STRASSE", "straße"},
        {"Hello, World 42", "HELLO, WORLD 42", "hello, world 42"},
        {"ΟΔΟΣ ΣΑΣ.", "ΟΔΟΣ ΣΑΣ.", "οδος σας."}, // a capital sigma ending a word becomes the final form
        {"Σ", "Σ", "σ"},
        {"ǆemal", "ǄEMAL", "ǆemal"},
        {"İ", "İ", "i\u0307"}, // no language-specific rule: the root mapping
        {"ﬃ", "FFI", "ﬃ"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        S s(c.text);
        EXPECT_EQ(take(rt_string_uppercased(s)), c.upper) << c.text;
        EXPECT_EQ(take(rt_string_lowercased(s)), c.lower) << c.text;
    }
}

TEST(String, CapitalizedChangesOnlyWordStartLetters) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"hello wORLD 1st", "Hello WORLD 1st"},
        {"élan vital", "Élan Vital"},
        {"(hi) there", "(hi) There"},
        {"ßa b", "SSa B"},
        {"a\u00a0b\u3000c", "A\u00a0B\u3000C"},
        {"x-ray", "X-ray"},
        {"日本 語", "日本 語"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(take(rt_string_capitalized(S(c.text))), c.expected) << c.text;
}

// ---- building ----

TEST(String, PaddingRepeatsThePadCharacters) {
    struct Case {
        const char* text;
        int64_t width;
        const char* pad;
        const char *start, *end;
    } cases[] = {
        {"7", 3, "0", "007", "700"},      {"7", 3, "", "7", "7"},          {"7", 0, "0", "7", "7"},
        {"7", -5, "0", "7", "7"},         {"", 5, "ab", "ababa", "ababa"}, {"é", 4, "ño", "ñoñé", "éñoñ"},
        {"long", 2, "-", "long", "long"},
    };
    for (const Case& c : cases) {
        S s(c.text), pad(c.pad);
        EXPECT_EQ(take(rt_string_padded_start(s, c.width, pad)), c.start) << c.text << " " << c.width;
        EXPECT_EQ(take(rt_string_padded_end(s, c.width, pad)), c.end) << c.text << " " << c.width;
    }
}

TEST(String, RepeatedReplacingReversedAndConcat) {
    EXPECT_EQ(take(rt_string_repeated(S("ab"), 3)), "ababab");
    EXPECT_EQ(take(rt_string_repeated(S("ab"), 0)), "");
    EXPECT_EQ(take(rt_string_repeated(S("ab"), -4)), "");
    EXPECT_EQ(take(rt_string_repeated(S("é"), 1000)).size(), 2000u);

    struct Case {
        const char *text, *search, *replacement, *expected;
    } cases[] = {
        {"aaa", "aa", "b", "ba"},      {"abc", "", "x", "abc"},  {"a.b.c", ".", "::", "a::b::c"},
        {"héllo", "é", "e", "hello"},  {"abc", "x", "y", "abc"}, {"xx", "x", "", ""},
        {"aXbX", "X", "XX", "aXXbXX"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(take(rt_string_replacing(S(c.text), S(c.search), S(c.replacement))), c.expected) << c.text;

    EXPECT_EQ(take(rt_string_reversed(S("héllo 𝄞!"))), "!𝄞 olléh");
    EXPECT_EQ(take(rt_string_reversed(S(""))), "");

    S a("a"), b("bé"), empty("");
    const StringObject* parts[] = {a, empty, b, a};
    EXPECT_EQ(take(rt_string_concat(parts, 4)), "abéa");
    EXPECT_EQ(take(rt_string_concat(parts, 0)), "");
}

TEST(StringDeathTest, LengthOverflowIsAnOrderlyOutOfMemoryError) {
    S ab("ab"), e("é"), x("x");
    EXPECT_EXIT(rt_string_repeated(ab, INT64_MAX), testing::ExitedWithCode(101), "error: out of memory");
    EXPECT_EXIT(rt_string_padded_start(x, INT64_MAX, e), testing::ExitedWithCode(101),
                "error: out of memory");
}

// ---- append ----

// Bytes of text a growable string has room for, as the allocator sees its block.
size_t textRoom(const StringObject* s) {
    return malloc_usable_size(const_cast<StringObject*>(s)) - sizeof(StringObject);
}

void expectRoom(const StringObject* s, size_t capacity) {
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(textRoom(s), capacity); // the sanitizer reports exactly the size asked for
#else
    EXPECT_GE(textRoom(s), capacity);
#endif
}

TEST(String, AppendToStaticStringMakesGrowableCopy) {
    static StaticA literal = {{-1, nullptr}, 1, {'a'}};
    auto* lit = reinterpret_cast<StringObject*>(&literal);
    StringObject* v = lit;
    rt_string_append(&v, S("b"));
    EXPECT_NE(v, lit);
    EXPECT_EQ(text(lit), "a");
    EXPECT_EQ(literal.header.count, -1);
    EXPECT_EQ(text(v), "ab");
    EXPECT_EQ(v->header.count, 1);
    EXPECT_EQ(v->header.free, &rt_growable_free);
    expectRoom(v, 16);

    StringObject* before = v;
    rt_string_append(&v, S("c"));
    EXPECT_EQ(v, before); // room enough: in place
    rt_string_append(&v, S("ddddddddddddd"));
    EXPECT_EQ(v->length, 16);
    expectRoom(v, 16);
    rt_string_append(&v, S("e"));
    EXPECT_EQ(text(v), "abcddddddddddddde");
    expectRoom(v, 32);
    rt_release(hdr(v));
}

TEST(String, AppendCopiesWhenTheStringIsHeldElsewhere) {
    StringObject* v = rt_string_empty();
    rt_string_append(&v, S("abc"));
    StringObject* other = v;
    rt_retain(hdr(other));
    rt_string_append(&v, S("d"));
    EXPECT_NE(v, other);
    EXPECT_EQ(text(other), "abc");
    EXPECT_EQ(other->header.count, 1);
    EXPECT_EQ(text(v), "abcd");
    rt_release(hdr(other));

    // A shared string with one reference left is copied too.
    rt_share(hdr(v));
    StringObject* shared = v;
    rt_retain(hdr(shared));
    rt_string_append(&v, S("e"));
    EXPECT_NE(v, shared);
    EXPECT_EQ(text(shared), "abcd");
    EXPECT_EQ(text(v), "abcde");
    rt_release(hdr(shared));
    rt_release(hdr(v));
}

TEST(String, AppendAStringToItself) {
    static StaticA literal = {{-1, nullptr}, 1, {'a'}};
    StringObject* v = reinterpret_cast<StringObject*>(&literal);
    rt_string_append(&v, v); // static: copied into a new growable string
    EXPECT_EQ(text(v), "aa");
    std::string expected = "aa";
    for (int i = 0; i < 12; ++i) { // growable with count 1: grows in place, often moving
        rt_string_append(&v, v);
        expected += expected;
    }
    EXPECT_EQ(text(v), expected);
    rt_string_append(&v, rt_string_empty());
    EXPECT_EQ(v->length, 8192);
    rt_release(hdr(v));
}

TEST(String, ManyAppendsBuildTheWholeText) {
    StringObject* v = rt_string_empty();
    std::string expected;
    S piece("ab→");
    for (int i = 0; i < 5000; ++i) {
        rt_string_append(&v, piece);
        expected += "ab→";
    }
    EXPECT_EQ(text(v), expected);
    expectRoom(v, 32768); // 25,000 bytes
    rt_release(hdr(v));
}

// ---- comparison and hashing ----

TEST(String, CompareIsBytewiseWithShorterFirst) {
    struct Case {
        const char *a, *b;
        int64_t expected;
    } cases[] = {{"ab", "abc", -1}, {"abc", "ab", 1}, {"b", "abc", 1}, {"", "", 0},
                 {"é", "z", 1},     {"a", "a", 0},    {"", "a", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(rt_string_compare(S(c.a), S(c.b)), c.expected) << c.a << " " << c.b;
}

TEST(String, HashIsFnv1a64) {
    EXPECT_EQ(rt_string_hash(S("")), 0xcbf29ce484222325ull);
    EXPECT_EQ(rt_string_hash(S("a")), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(rt_string_hash(S("foobar")), 0x85944171f73967e8ull);
}

TEST(String, EmptyStringIsImmortal) {
    StringObject* e = rt_string_empty();
    EXPECT_EQ(e, rt_string_empty());
    EXPECT_EQ(e->length, 0);
    EXPECT_LT(e->header.count, 0);
    rt_release(hdr(e));
    EXPECT_EQ(e->header.count, -1);
}

// ---- outside text ----

TEST(String, Utf8ValidityRejectsOverlongsSurrogatesAndTruncation) {
    struct Case {
        std::string bytes;
        bool valid;
        std::string lossy;
    } cases[] = {
        {"", true, ""},
        {"abc", true, "abc"},
        {"é日𝄞", true, "é日𝄞"},
        {"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
        {"\xC0\xAF", false, "\uFFFD\uFFFD"},
        {"\xE0\x80\xAF", false, "\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", false, "\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", false, "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a\xF1\x80\x80"
         "b",
         false, "a\uFFFDb"}, // one truncated sequence: one replacement
        {"\xE2\x82", false, "\uFFFD"},
        {"\xE2\x82\x41", false, "\uFFFDA"},
        {"\x80x\xFF", false, "\uFFFDx\uFFFD"},
        {std::string("long ascii run then ") + "\xC3", false, "long ascii run then \uFFFD"},
    };
    for (const Case& c : cases) {
        auto n = static_cast<int64_t>(c.bytes.size());
        EXPECT_EQ(rt_utf8_valid(c.bytes.data(), n), c.valid) << c.lossy;
        EXPECT_EQ(take(rt_string_from_bytes_lossy(c.bytes.data(), n)), c.lossy);
    }
}

} // namespace
