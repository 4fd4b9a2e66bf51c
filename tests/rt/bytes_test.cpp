// Byte buffers: bounds-checked reads with byte order, slices, text and list conversions, base64,
// packing of numbers, and the in-place append shared with strings.
#include "rt/bytes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace rt::literals;

namespace {

rt::Bytes bytesOf(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return rt::Bytes::of(s);
}

std::vector<int64_t> vec(const rt::List<int64_t>& l) {
    return std::vector<int64_t>(l.begin(), l.end());
}

const rt::LocationRecord kWhere = {"./app_io.kld", 7, 3};

TEST(Bytes, ReadsIntegersInBothByteOrders) {
    struct Case {
        rt::Bytes data;
        int64_t (*read)(const rt::StringObject*, int64_t, uint8_t, const rt::LocationRecord*);
        bool bigEndian;
        int64_t expected;
    };
    const Case cases[] = {
        {bytesOf({1, 2}), rt_bytes_read_uint16, false, 513},
        {bytesOf({1, 2}), rt_bytes_read_uint16, true, 258},
        {bytesOf({0xFF, 0xFF}), rt_bytes_read_int16, false, -1},
        {bytesOf({0xFF, 0xFF}), rt_bytes_read_uint16, false, 65535},
        {bytesOf({0xFF, 0xFF, 0xFF, 0xFF}), rt_bytes_read_uint32, false, 4294967295},
        {bytesOf({0xFF, 0xFF, 0xFF, 0xFF}), rt_bytes_read_int32, true, -1},
        {bytesOf({0x80, 0, 0, 0}), rt_bytes_read_int32, true, INT32_MIN},
        {bytesOf({1, 2, 3, 4, 5, 6, 7, 0x88}), rt_bytes_read_int64, false, int64_t(0x8807060504030201ull)},
        {bytesOf({1, 2, 3, 4, 5, 6, 7, 8}), rt_bytes_read_int64, true, 0x0102030405060708},
        {bytesOf({0xAB}), rt_bytes_read_uint8, true, 0xAB},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read(c.data.raw(), 0, c.bigEndian, &kWhere), c.expected);
    rt::Bytes b = bytesOf({1, 2, 0xFF, 0xFF});
    EXPECT_EQ(b.readUint16(0), 513);
    EXPECT_EQ(b.readUint16(0, true), 258);
    EXPECT_EQ(b.readInt16(2), -1);
    EXPECT_EQ(b.at(3), 255);
}

TEST(Bytes, ReadsFloatsWidenedFromSingle) {
    rt::Bytes single = rt::Bytes::fromList(rt::floatToBytes(1.5, 4, true));
    EXPECT_EQ(rt_bytes_read_float32(single.raw(), 0, 1, &kWhere), 1.5);
    rt::Bytes dbl = rt::Bytes::fromList(rt::floatToBytes(-2.25, 8, false));
    EXPECT_EQ(rt_bytes_read_float64(dbl.raw(), 0, 0, &kWhere), -2.25);
    EXPECT_EQ(dbl.readFloat64(0), -2.25);
}

TEST(Bytes, ReadOutsideTheBufferIsALocatedRuntimeError) {
    rt::Bytes five = bytesOf({1, 2, 3, 4, 5});
    rt::Bytes three = bytesOf({1, 2, 3});
    EXPECT_EXIT(rt_bytes_read_int32(five.raw(), 2, 0, &kWhere), testing::ExitedWithCode(101),
                "error: bytes 2 to 5 are out of range for data with 5 bytes\n --> ./app_io.kld:7:3");
    EXPECT_EXIT(rt_bytes_at(three.raw(), -1, &kWhere), testing::ExitedWithCode(101),
                "error: index -1 is out of range for data with 3 bytes\n --> ./app_io.kld:7:3");
    EXPECT_EXIT(rt_bytes_read_uint8(three.raw(), 3, 0, &kWhere), testing::ExitedWithCode(101),
                "error: bytes 3 to 3 are out of range for data with 3 bytes");
    EXPECT_EXIT(
        (void)five.readInt64(INT64_MAX), testing::ExitedWithCode(101),
        "error: bytes 9223372036854775807 to 9223372036854775807 are out of range for data with 5 bytes\n"
        " --> ./tests/rt/bytes_test.cpp:");
    EXPECT_EXIT((void)three.at(3), testing::ExitedWithCode(101),
                "index 3 is out of range for data with 3 bytes");
}

TEST(Bytes, SliceClampsBothEnds) {
    rt::Bytes ten = bytesOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    struct Case {
        int64_t start, end;
        std::vector<int64_t> expected;
    };
    const Case cases[] = {
        {-5, 3, {0, 1, 2}},
        {8, 4, {}},
        {2, 100, {2, 3, 4, 5, 6, 7, 8, 9}},
        {INT64_MIN, INT64_MAX, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vec(ten.slice(c.start, c.end).toList()), c.expected) << c.start;
}

TEST(Bytes, TextConversions) {
    EXPECT_EQ(bytesOf({0x41, 0xE9, 0x00, 0x42}).toTextLatin1(), "A\u00e9"_s);
    EXPECT_EQ(bytesOf({0xFF, 0x80}).toTextLatin1(), "\u00ff\u0080"_s);
    EXPECT_EQ(bytesOf({0x00, 0xAB, 0xFF}).toHex(), "00abff"_s);
    EXPECT_EQ(rt::Bytes().toHex(), ""_s);
    EXPECT_EQ(rt::Bytes::of("h\xc3\xa9").toStr(), std::optional<rt::Str>("h\u00e9"_s));
    EXPECT_EQ(bytesOf({0xFF, 0xFE}).toStr(), std::nullopt);
    EXPECT_EQ(rt::Bytes::fromStr("abc"_s).view(), "abc");
}

TEST(Bytes, ListConversions) {
    rt::List<int64_t> list = bytesOf({0, 127, 255}).toList();
    EXPECT_EQ(vec(list), (std::vector<int64_t>{0, 127, 255}));
    EXPECT_GE(list.raw()->capacity, 4);
    EXPECT_EQ(rt::Bytes::fromList({256, -1, 65, 0x1234}).view(), std::string_view("\x00\xff\x41\x34", 4));
    EXPECT_TRUE(rt::Bytes::fromList({}).empty());
}

TEST(Bytes, Base64DecodingFollowsTheAlphabetAndIgnoresPadding) {
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"QUJD", "ABC"},     {"QUI=", "AB"},      {"QUI", "AB"},
        {"QQ", "A"},         {"Q", ""},           {"QU JD", std::nullopt},
        {"-", std::nullopt}, {"_", std::nullopt}, {"QQ=A", std::nullopt},
        {"  QUJD\n", "ABC"}, {"QUJD====", "ABC"}, {"", ""},
        {"YWJj", "abc"},
    };
    for (const Case& c : cases) {
        auto got = rt::Bytes::fromBase64(rt::Str(c.text));
        if (!c.expected) {
            EXPECT_FALSE(got) << c.text;
        } else {
            ASSERT_TRUE(got) << c.text;
            EXPECT_EQ(got->view(), *c.expected) << c.text;
        }
    }
}

TEST(Bytes, Base64RoundTripsEveryRemainder) {
    std::string data;
    for (int n = 0; n < 40; ++n) {
        rt::Bytes b = rt::Bytes::of(data);
        rt::Str text = b.toBase64();
        EXPECT_EQ(text.byteSize() % 4, 0);
        auto back = rt::Bytes::fromBase64(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, b);
        data += static_cast<char>(n * 37 + 200);
    }
    EXPECT_EQ(rt::Bytes::of("abc").toBase64(), "YWJj"_s);
    EXPECT_EQ(rt::Bytes::of("hi").toBase64(), "aGk="_s);
}

TEST(Bytes, PackingIntegersAndFloats) {
    EXPECT_EQ(vec(rt::intToBytes(258, 2, false)), (std::vector<int64_t>{2, 1}));
    EXPECT_EQ(vec(rt::intToBytes(258, 2, true)), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(vec(rt::intToBytes(-1, 0, false)), (std::vector<int64_t>{255}));
    EXPECT_EQ(rt::intToBytes(1, 12, false).size(), 8);
    EXPECT_EQ(vec(rt::floatToBytes(1.0, 4, false)), (std::vector<int64_t>{0, 0, 128, 63}));
    EXPECT_EQ(vec(rt::floatToBytes(1.0, 8, true)), (std::vector<int64_t>{63, 240, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rt::floatToBytes(1.0, 5, false).size(), 8);
}

TEST(Bytes, AppendGrowsAGrowableStringInPlace) {
    rt::StringObject* s = rt_string_empty();
    std::string sixteen(16, 'x');
    rt_string_append_raw(&s, sixteen.data(), 16);
    EXPECT_EQ(s->header.free, rt_growable_free);
    rt::StringObject* before = s;
    rt_string_append_byte(&s, 'y'); // 17 bytes need capacity 32: the block may move, the count stays 1
    EXPECT_EQ(s->length, 17);
    EXPECT_EQ(s->header.count, 1);
    EXPECT_EQ(std::string_view(s->bytes(), 17), sixteen + "y");
    rt::StringObject* grown = s;
    rt_string_append_byte(&s, 'z'); // fits in 32: in place
    EXPECT_EQ(s, grown);
    (void)before;
    rt_release(&s->header);
}

TEST(Bytes, AppendNeverChangesAnotherHoldersValue) {
    rt::Str literal = "ab"_s;
    rt::StringObject* var = literal.raw();
    rt_string_append_byte(&var, 'c');
    EXPECT_EQ(literal, "ab"_s);
    EXPECT_EQ(std::string_view(var->bytes(), 3), "abc");
    // A second variable holding the same growable string: its append copies.
    rt::StringObject* other = var;
    rt_retain(&other->header);
    rt_string_append_byte(&other, 'd');
    EXPECT_EQ(std::string_view(var->bytes(), static_cast<size_t>(var->length)), "abc");
    EXPECT_EQ(std::string_view(other->bytes(), 4), "abcd");
    EXPECT_EQ(var->header.count, 1);
    rt_release(&var->header);
    rt_release(&other->header);
}

TEST(Bytes, AppendingAVariableToItselfDoublesIt) {
    rt::StringObject* s = rt_bytes_from_raw("ab", 2);
    rt_string_append_impl(&s, s);
    EXPECT_EQ(std::string_view(s->bytes(), static_cast<size_t>(s->length)), "abab");
    for (int i = 0; i < 4; ++i)
        rt_string_append_impl(&s, s); // crosses several capacities
    EXPECT_EQ(s->length, 64);
    rt_release(&s->header);

    rt::Bytes b = rt::Bytes::of("xy");
    b += b;
    EXPECT_EQ(b.view(), "xyxy");
}

TEST(Bytes, ConcatTwoAndEquality) {
    rt::StringObject* c = rt_string_concat_two("ab"_s.raw(), "cd"_s.raw());
    EXPECT_EQ(std::string_view(c->bytes(), 4), "abcd");
    EXPECT_EQ(c->header.free, rt_growable_free);
    rt_release(&c->header);
    EXPECT_TRUE(rt_string_eq(rt::Bytes::of("ab").raw(), "ab"_s.raw()));
    EXPECT_FALSE(rt_string_eq(rt::Bytes::of("ab").raw(), "abc"_s.raw()));
    EXPECT_TRUE(rt_string_is_empty(rt::Bytes().raw()));
    EXPECT_EQ(rt_bytes_count(rt::Bytes::of("abc").raw()), 3);
}

} // namespace
