// The JSON tree, its JSON text and its MessagePack form, read and written.
#include "rt/files.hpp"
#include "rt/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace rt::literals;
using rt::JsonValue;

namespace {

std::string hexOf(const rt::Bytes& b) {
    return b.toHex().str();
}

rt::Bytes fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return rt::Bytes::of(out);
}

std::string text(const JsonValue& v, bool pretty = false) {
    return v.toText(pretty).str();
}

JsonValue parsed(const char* s) {
    auto r = JsonValue::parse(rt::Str(s));
    EXPECT_TRUE(r) << s << ": " << r.error().str();
    if (!r) return JsonValue();
    return std::move(r.value());
}

// Structural equality of two trees (NaN equals NaN, floats compared by their bits).
bool same(const rt::JsonNode& a, const rt::JsonNode& b) {
    if (a.tag != b.tag) return false;
    switch (a.tag) {
    case 0:
        return true;
    case 1:
        return a.flag == b.flag;
    case 2:
        return a.integer == b.integer;
    case 3:
        return std::memcmp(&a.number, &b.number, 8) == 0;
    case 4:
    case 5:
        return a.bytes.length == b.bytes.length &&
               (a.bytes.length == 0 || std::memcmp(a.bytes.data, b.bytes.data, size_t(a.bytes.length)) == 0);
    case 6:
        if (a.items.length != b.items.length) return false;
        for (int64_t i = 0; i < a.items.length; ++i)
            if (!same(a.items.data[i], b.items.data[i])) return false;
        return true;
    default:
        if (a.entries.length != b.entries.length) return false;
        for (int64_t i = 0; i < 2 * a.entries.length; ++i)
            if (!same(a.entries.data[i], b.entries.data[i])) return false;
        return true;
    }
}

TEST(JsonTree, ReadingEntries) {
    JsonValue v = JsonValue::object();
    v.insert("k"_s, JsonValue::of(int64_t(1)));
    v.insert("k"_s, JsonValue::of(int64_t(2)));
    v.insert("s"_s, JsonValue::of("aGk="_s));
    v.insert("b"_s, JsonValue::of(rt::Bytes::of("xyz")));
    EXPECT_EQ(v.count(), 4);
    EXPECT_EQ(v.get("k"_s).asInt(), std::optional<int64_t>(1)); // the first of the two
    EXPECT_EQ(v[0].asInt(), std::optional<int64_t>(1));         // the value, not the key
    EXPECT_EQ(v.key(0), std::optional<rt::Str>("k"_s));
    EXPECT_EQ(v.key(4), std::nullopt);
    EXPECT_FALSE(v[-1]);
    EXPECT_FALSE(v[4]);
    EXPECT_EQ(v.get("s"_s).asBytes()->view(), "hi");
    EXPECT_EQ(v.get("b"_s).asString(), std::nullopt);
    EXPECT_EQ(v.get("b"_s).asBytes()->view(), "xyz");
    EXPECT_EQ(v.get("b"_s).kind(), rt::JsonKind::Binary);
    EXPECT_FALSE(v.get("missing"_s));
    EXPECT_EQ(JsonValue::of(int64_t(3)).kind(), rt::JsonKind::Number);
    EXPECT_EQ(JsonValue::of(3.5).kind(), rt::JsonKind::Number);
    EXPECT_EQ(JsonValue::of("x"_s).count(), -1);
}

TEST(JsonTree, NumberReadsConvertAsTheSettingsExpect) {
    EXPECT_TRUE(std::isnan(*JsonValue::null().asFloat())); // a missing number reads as NaN
    EXPECT_EQ(JsonValue::of(3.0).asInt(), std::optional<int64_t>(3));
    EXPECT_EQ(JsonValue::of(3.5).asInt(), std::nullopt);
    EXPECT_EQ(JsonValue::of(9.3e18).asInt(), std::nullopt);
    EXPECT_EQ(JsonValue::of(-9.1e18).asInt(), std::optional<int64_t>(-9100000000000000000));
    EXPECT_EQ(JsonValue::of(int64_t(7)).asFloat(), std::optional<double>(7.0));
    EXPECT_EQ(JsonValue::of(true).asInt(), std::nullopt);
    EXPECT_EQ(JsonValue::of(int64_t(1)).asBool(), std::nullopt);
    EXPECT_EQ(JsonValue::of("1"_s).asFloat(), std::nullopt);
    EXPECT_EQ(JsonValue::of("not base64!"_s).asBytes(), std::nullopt);
}

TEST(JsonTree, BuildingOntoTheWrongKindFreesTheValue) {
    JsonValue s = JsonValue::of("text"_s);
    JsonValue child = JsonValue::array();
    child.push(JsonValue::of("x"_s));
    s.push(std::move(child)); // freed; the leak checker would notice otherwise
    s.insert("k"_s, JsonValue::of(int64_t(1)));
    s.insert(JsonValue::of(int64_t(5)), JsonValue::null());
    EXPECT_EQ(s.asString(), std::optional<rt::Str>("text"_s));
    rt_json_array_push(nullptr, rt_json_int(1));
}

TEST(JsonTree, ConstructorsTakeTheKindTheCallerMeans) {
    EXPECT_EQ(JsonValue::of("text").kind(), rt::JsonKind::String); // not a bool
    EXPECT_EQ(JsonValue::of(std::string("s")).kind(), rt::JsonKind::String);
    EXPECT_EQ(JsonValue::of(std::string_view("s")).kind(), rt::JsonKind::String);
    EXPECT_EQ(JsonValue::of(7).node()->tag, 2);
    EXPECT_EQ(JsonValue::of(7u).node()->tag, 2);
    EXPECT_EQ(JsonValue::of(7.0f).node()->tag, 3);
    EXPECT_EQ(JsonValue::of(true).node()->tag, 1);
}

TEST(JsonText, ThePartsExamples) {
    struct Case {
        const char* input;
        uint8_t tag;
        const char* written;
    };
    const Case cases[] = {
        {" {\"a\": 1} ", 7, "{\"a\":1}"},
        {"9223372036854775807", 2, "9223372036854775807"},
        {"-9223372036854775808", 2, "-9223372036854775808"},
        {"9223372036854775808", 3, "9.223372036854776e18"},
        {"1.0", 3, "1.0"},
        {"-0", 2, "0"},
        {"-0.0", 3, "-0.0"},
        {"1e400", 3, "null"},
        {"1e-400", 3, "0.0"},
        {"{\"k\":1,\"k\":2}", 7, "{\"k\":2}"},
        {"[\"\\u00e9\\ud83d\\ude00\\/\"]", 6, "[\"\u00e9\U0001F600/\"]"},
        {"\"\\b\\f\\n\\r\\t\\u0001\\u001f\\\"\\\\\"", 4, "\"\\b\\f\\n\\r\\t\\u0001\\u001f\\\"\\\\\""},
        {"[true,false,null,[],{}]", 6, "[true,false,null,[],{}]"},
    };
    for (const Case& c : cases) {
        JsonValue v = parsed(c.input);
        EXPECT_EQ(v.node()->tag, c.tag) << c.input;
        EXPECT_EQ(text(v), c.written) << c.input;
    }
    JsonValue dup = parsed("{\"k\":1,\"k\":2}");
    EXPECT_EQ(dup.count(), 2);
    EXPECT_EQ(parsed("-0").asInt(), std::optional<int64_t>(0));
}

TEST(JsonText, FloatText) {
    struct Case {
        double value;
        const char* written;
    };
    const Case cases[] = {
        {1, "1.0"},
        {3, "3.0"},
        {0.25, "0.25"},
        {1e-5, "0.00001"},
        {1e-6, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {1e16, "1e16"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {123456.789, "123456.789"},
        {9999999999999998.0, "9999999999999998.0"},
        {1.2345678901234567e20, "1.2345678901234567e20"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
        {0.30000000000000004, "0.30000000000000004"},
        {-1e100, "-1e100"},
        {std::nan(""), "null"},
        {INFINITY, "null"},
        {-INFINITY, "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(JsonValue::of(c.value)), c.written) << c.written;
}

TEST(JsonText, KeysOfEveryKindAndRepeatedKeyTexts) {
    JsonValue v = JsonValue::object();
    v.insert(JsonValue::of(int64_t(5)), JsonValue::null());
    v.insert(JsonValue::of(2.0), JsonValue::of(int64_t(1)));
    v.insert(JsonValue::of(true), JsonValue::of(int64_t(2)));
    v.insert(JsonValue::null(), JsonValue::of(int64_t(3)));
    v.insert(JsonValue::of(rt::Bytes::of("abc")), JsonValue::of(int64_t(4)));
    v.insert(JsonValue::array(), JsonValue::of(int64_t(5)));
    v.insert("5"_s, JsonValue::of("last"_s)); // the same key text as the integer key 5
    EXPECT_EQ(text(v), "{\"5\":\"last\",\"2.0\":1,\"true\":2,\"null\":3,\"YWJj\":4,\"\":5}");
    EXPECT_EQ(v.key(1), std::optional<rt::Str>("2.0"_s));
    EXPECT_EQ(v.key(4), std::optional<rt::Str>("YWJj"_s));
    EXPECT_EQ(v.key(5), std::optional<rt::Str>(""_s));
}

TEST(JsonText, ManyRepeatedKeysInALargeObject) {
    JsonValue v = JsonValue::object();
    for (int i = 0; i < 50; ++i)
        v.insert(rt::Str("k" + std::to_string(i % 20)), JsonValue::of(int64_t(i)));
    JsonValue back = parsed(text(v).c_str());
    EXPECT_EQ(back.count(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(back.key(i), std::optional<rt::Str>(rt::Str("k" + std::to_string(i))));
        EXPECT_EQ(back[i].asInt(), std::optional<int64_t>(i < 10 ? 40 + i : 20 + i));
    }
}

TEST(JsonText, BinaryIsWrittenAsBase64) {
    EXPECT_EQ(text(JsonValue::of(rt::Bytes::of("abc"))), "\"YWJj\"");
    EXPECT_EQ(text(JsonValue::of(rt::Bytes())), "\"\"");
}

TEST(JsonText, PrettyLayout) {
    JsonValue v = parsed("{\"a\":[1,{\"b\":null}],\"e\":[],\"o\":{}}");
    EXPECT_EQ(text(v, true), "{\n"
                             "  \"a\": [\n"
                             "    1,\n"
                             "    {\n"
                             "      \"b\": null\n"
                             "    }\n"
                             "  ],\n"
                             "  \"e\": [],\n"
                             "  \"o\": {}\n"
                             "}");
    EXPECT_EQ(text(JsonValue::of(int64_t(1)), true), "1");
}

TEST(JsonText, TextThatIsNotUtf8CannotBeWritten) {
    JsonValue v = JsonValue::array();
    v.push(JsonValue::adopt(rt_json_string(rt::Bytes::of("\xff").raw())));
    EXPECT_EQ(text(v), "");
}

TEST(JsonText, FaultsNameTheLineAndColumn) {
    struct Case {
        const char* input;
        const char* ending;
    };
    const Case cases[] = {
        {"{\"a\":1} x", "at line 1, column 9"},
        {"{\"a\":\n  tru}", "at line 2, column 3"},
        {"[1,]", "at line 1, column 4"},
        {"", "at line 1, column 1"},
        {"[1", "at line 1, column 3"},
        {"\"\u00e9\u00e9\\x\"", "at line 1, column 4"},
        {"\"a\nb\"", "at line 1, column 3"},
        {"\"\\ud800\"", "at line 1, column 2"},
        {"\"\\udc00x\"", "at line 1, column 2"},
        {"\"\\u12g4\"", "at line 1, column 4"},
        {"01", "at line 1, column 1"},
        {"1.", "at line 1, column 1"},
        {"-", "at line 1, column 1"},
        {"1e+", "at line 1, column 1"},
        {"+1", "at line 1, column 1"},
        {"[NaN]", "at line 1, column 2"},
        {"{1:2}", "at line 1, column 2"},
        {"{\"a\" 1}", "at line 1, column 6"},
        {"\"open", "at line 1, column 1"},
        {"'single'", "at line 1, column 1"},
    };
    for (const Case& c : cases) {
        rt::clearLastError();
        EXPECT_EQ(rt_json_parse(rt::Str(c.input).raw()), nullptr) << c.input;
        std::string error = rt::lastError().str();
        EXPECT_EQ(error.rfind("this isn't valid JSON: ", 0), 0u) << error;
        EXPECT_TRUE(error.size() >= std::strlen(c.ending) &&
                    error.compare(error.size() - std::strlen(c.ending), std::string::npos, c.ending) == 0)
            << c.input << " -> " << error;
    }
}

TEST(JsonText, NestingIsLimitedTo127Levels) {
    std::string ok = std::string(127, '[') + std::string(127, ']');
    EXPECT_TRUE(JsonValue::parse(rt::Str(ok)));
    std::string deep = std::string(128, '[') + std::string(128, ']');
    auto r = JsonValue::parse(rt::Str(deep));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().str().find("column 128"), std::string::npos) << r.error().str();
    // Partial trees of a failed parse are freed (the leak checker sees the rest).
    EXPECT_FALSE(JsonValue::parse("{\"a\":[1,2,{\"b\":\"text\",\"c\":[3]}],\"d\":tru}"_s));
}

TEST(MessagePack, SmallestForms) {
    struct Case {
        JsonValue (*make)();
        const char* hex;
    };
    const Case cases[] = {
        {[] { return JsonValue::null(); }, "c0"},
        {[] { return JsonValue::of(false); }, "c2"},
        {[] { return JsonValue::of(true); }, "c3"},
        {[] { return JsonValue::of(int64_t(0)); }, "00"},
        {[] { return JsonValue::of(int64_t(127)); }, "7f"},
        {[] { return JsonValue::of(int64_t(128)); }, "cc80"},
        {[] { return JsonValue::of(int64_t(200)); }, "ccc8"},
        {[] { return JsonValue::of(int64_t(256)); }, "cd0100"},
        {[] { return JsonValue::of(int64_t(65536)); }, "ce00010000"},
        {[] { return JsonValue::of(int64_t(1) << 32); }, "cf0000000100000000"},
        {[] { return JsonValue::of(int64_t(-1)); }, "ff"},
        {[] { return JsonValue::of(int64_t(-32)); }, "e0"},
        {[] { return JsonValue::of(int64_t(-33)); }, "d0df"},
        {[] { return JsonValue::of(int64_t(-129)); }, "d1ff7f"},
        {[] { return JsonValue::of(int64_t(-32769)); }, "d2ffff7fff"},
        {[] { return JsonValue::of(int64_t(INT32_MIN) - 1); }, "d3ffffffff7fffffff"},
        {[] { return JsonValue::of(1.0); }, "cb3ff0000000000000"},
        {[] { return JsonValue::of("a"_s); }, "a161"},
        {[] { return JsonValue::of(rt::Str(std::string(32, 'x'))); }, nullptr},
        {[] { return JsonValue::of(rt::Bytes::of("ab")); }, "c4026162"},
        {[] { return JsonValue::array(); }, "90"},
        {[] { return JsonValue::object(); }, "80"},
        {[] {
             JsonValue o = JsonValue::object();
             o.insert(JsonValue::of(int64_t(5)), JsonValue::null());
             return o;
         },
         "8105c0"},
    };
    for (const Case& c : cases) {
        JsonValue v = c.make();
        if (c.hex) {
            EXPECT_EQ(hexOf(v.toMsgpack()), c.hex);
        }
    }
    EXPECT_EQ(hexOf(JsonValue::of(rt::Str(std::string(32, 'x'))).toMsgpack()).substr(0, 4), "d920");
    EXPECT_EQ(hexOf(JsonValue::of(rt::Str(std::string(256, 'x'))).toMsgpack()).substr(0, 6), "da0100");
    EXPECT_EQ(hexOf(JsonValue::of(rt::Str(std::string(65536, 'x'))).toMsgpack()).substr(0, 10), "db00010000");
    EXPECT_EQ(hexOf(JsonValue::of(rt::Bytes::of(std::string(256, 'x'))).toMsgpack()).substr(0, 6), "c50100");
    JsonValue wide = JsonValue::array();
    for (int i = 0; i < 16; ++i)
        wide.push(JsonValue::null());
    EXPECT_EQ(hexOf(wide.toMsgpack()).substr(0, 6), "dc0010");
    JsonValue wideMap = JsonValue::object();
    for (int i = 0; i < 16; ++i)
        wideMap.insert("k"_s, JsonValue::null()); // repeated keys all count
    EXPECT_EQ(hexOf(wideMap.toMsgpack()).substr(0, 6), "de0010");
    JsonValue o = JsonValue::object();
    o.insert(JsonValue::of(int64_t(5)), JsonValue::null());
    EXPECT_EQ(text(o), "{\"5\":null}");
}

TEST(MessagePack, ReadingThePartsExamples) {
    JsonValue nil = std::move(JsonValue::fromMsgpack(fromHex("c0")).value());
    EXPECT_TRUE(nil.ref().isNull());
    JsonValue arr = std::move(JsonValue::fromMsgpack(fromHex("9201a161")).value());
    EXPECT_EQ(text(arr), "[1,\"a\"]");
    JsonValue big = std::move(JsonValue::fromMsgpack(fromHex("cfffffffffffffffff")).value());
    EXPECT_EQ(big.node()->tag, 3);
    EXPECT_EQ(*big.asFloat(), 18446744073709551615.0);
    EXPECT_EQ(JsonValue::fromMsgpack(fromHex("cf7fffffffffffffff"))->node()->tag, 2);
    EXPECT_EQ(*JsonValue::fromMsgpack(fromHex("ca3fc00000"))->asFloat(), 1.5);
    // Text that is not UTF-8 comes back as binary data; bytes after the value are ignored.
    EXPECT_EQ(JsonValue::fromMsgpack(fromHex("a2fffe00"))->node()->tag, 5);

    struct Bad {
        const char* hex;
        const char* says;
    };
    const Bad bad[] = {
        {"d40000", "0xd4"},
        {"91", "at byte 0"},
        {"c1", "0xc1"},
        {"", "at byte 0"},
        {"dbffffffff61", "runs past the end"},
        {"ddffffffff", "more than the data can hold"},
        {"dfffffffff00", "more than the data can hold"},
        {"cd01", "ends inside a value"},
        {"82a16101a162", "at byte 6"},
    };
    for (const Bad& b : bad) {
        rt::clearLastError();
        auto r = JsonValue::fromMsgpack(fromHex(b.hex));
        ASSERT_FALSE(r) << b.hex;
        EXPECT_EQ(r.error().str().rfind("this isn't valid binary data: ", 0), 0u);
        EXPECT_NE(r.error().str().find(b.says), std::string::npos) << b.hex << " -> " << r.error().str();
        EXPECT_EQ(rt::lastError(), r.error());
    }
}

// Arrays nested `levels` deep around a null, alternating with objects so both kinds count.
JsonValue nested(int levels) {
    JsonValue v = JsonValue::null();
    for (int i = 0; i < levels; ++i) {
        JsonValue outer = i % 2 ? JsonValue::object() : JsonValue::array();
        if (i % 2)
            outer.insert("k"_s, std::move(v));
        else
            outer.push(std::move(v));
        v = std::move(outer);
    }
    return v;
}

TEST(MessagePack, NestingHasTheSameLimitAsJsonText) {
    EXPECT_TRUE(JsonValue::fromMsgpack(rt::Bytes::of(std::string(127, '\x91') + '\xc0')));
    for (int levels : {128, 1023, 1024}) {
        auto r = JsonValue::fromMsgpack(rt::Bytes::of(std::string(levels, '\x91') + '\xc0'));
        ASSERT_FALSE(r) << levels;
        EXPECT_NE(r.error().str().find("nest deeper than 127 levels"), std::string::npos) << r.error().str();
    }
}

// Whatever one reader accepts, the writers can write and the other reader can read back.
TEST(JsonRoundTrip, TheDeepestReadableTreeCrossesBothForms) {
    JsonValue deepest = nested(127);
    auto fromPack = JsonValue::fromMsgpack(deepest.toMsgpack());
    ASSERT_TRUE(fromPack) << fromPack.error().str();
    auto fromText = JsonValue::parse(fromPack->toText(true));
    ASSERT_TRUE(fromText) << fromText.error().str();
    EXPECT_TRUE(same(*deepest.node(), *fromText->node()));
}

TEST(JsonRoundTrip, WritersRefuseATreeDeeperThanTheReadersAccept) {
    JsonValue tooDeep = nested(128);
    const std::string says = "this value can't be written: arrays and objects nest deeper than 127 levels";
    rt::clearLastError();
    EXPECT_EQ(tooDeep.toText(), ""_s);
    EXPECT_EQ(rt::lastError().str(), says);
    rt::clearLastError();
    EXPECT_EQ(tooDeep.toText(true), ""_s);
    EXPECT_EQ(rt::lastError().str(), says);
    rt::clearLastError();
    EXPECT_EQ(tooDeep.toMsgpack().size(), 0);
    EXPECT_EQ(rt::lastError().str(), says);
    // Deep and wide are not the same: a long flat array is written whole.
    JsonValue wide = JsonValue::array();
    for (int i = 0; i < 1000; ++i)
        wide.push(nested(3));
    rt::clearLastError();
    EXPECT_TRUE(JsonValue::parse(wide.toText()));
    EXPECT_EQ(rt::lastError(), ""_s);
}

// A random tree; `textSafe` keeps to what JSON text can hold exactly (string keys, each once, finite
// numbers, no binary data).
JsonValue randomTree(std::mt19937& rng, int depth, bool textSafe) {
    int kind = std::uniform_int_distribution<int>(0, depth > 3 ? 5 : 7)(rng);
    switch (kind) {
    case 0:
        return JsonValue::null();
    case 1:
        return JsonValue::of(rng() % 2 == 0);
    case 2: {
        int64_t v = static_cast<int64_t>((uint64_t(rng()) << 32) | rng()) >> (rng() % 64);
        return JsonValue::of(v);
    }
    case 3: {
        double v;
        do {
            uint64_t bits = (uint64_t(rng()) << 32) | rng();
            std::memcpy(&v, &bits, 8);
        } while (textSafe && !std::isfinite(v));
        return JsonValue::of(rng() % 3 == 0 ? static_cast<double>(rng() % 1000) / 8.0 : v);
    }
    case 4: {
        std::string s;
        int n = rng() % 12;
        const char* pieces[] = {"a", "\u00e9", "\"", "\\", "\n", "\x01", "/", "\U0001F600", " ", "z"};
        for (int i = 0; i < n; ++i)
            s += pieces[rng() % 10];
        return JsonValue::of(rt::Str(s));
    }
    case 5: {
        if (textSafe) return JsonValue::of(rt::Str("b" + std::to_string(rng() % 100)));
        std::string s;
        for (int i = 0, n = rng() % 10; i < n; ++i)
            s += static_cast<char>(rng());
        return JsonValue::of(rt::Bytes::of(s));
    }
    case 6: {
        JsonValue a = JsonValue::array();
        for (int i = 0, n = rng() % 6; i < n; ++i)
            a.push(randomTree(rng, depth + 1, textSafe));
        return a;
    }
    default: {
        JsonValue o = JsonValue::object();
        for (int i = 0, n = rng() % 6; i < n; ++i) {
            if (textSafe || rng() % 2)
                o.insert(rt::Str("key" + std::to_string(i)), randomTree(rng, depth + 1, textSafe));
            else
                o.insert(randomTree(rng, 4, false), randomTree(rng, depth + 1, textSafe));
        }
        return o;
    }
    }
}

TEST(JsonRoundTrip, JsonTextGivesBackTheSameTree) {
    std::mt19937 rng(12345);
    for (int i = 0; i < 300; ++i) {
        JsonValue tree = randomTree(rng, 0, true);
        for (bool pretty : {false, true}) {
            std::string t = text(tree, pretty);
            JsonValue back = parsed(t.c_str());
            ASSERT_TRUE(same(*tree.node(), *back.node())) << t;
        }
    }
}

TEST(JsonRoundTrip, MessagePackGivesBackTheSameTree) {
    std::mt19937 rng(777);
    for (int i = 0; i < 300; ++i) {
        JsonValue tree = randomTree(rng, 0, false);
        rt::Bytes packed = tree.toMsgpack();
        auto back = JsonValue::fromMsgpack(packed);
        ASSERT_TRUE(back) << back.error().str();
        // Binary data that happens to be UTF-8 is still binary: MessagePack keeps the two apart.
        ASSERT_TRUE(same(*tree.node(), *back->node())) << hexOf(packed);
    }
}

TEST(JsonRoundTrip, TheConsumingEntriesFreeTheirBox) {
    rt::JsonNode* box = rt_json_array_new();
    rt_json_array_push(box, rt_json_string("x"_s.raw()));
    rt::Str t = rt::Str::adopt(rt_json_serialize(box, 0));
    EXPECT_EQ(t, "[\"x\"]"_s);
    rt::Bytes packed = rt::Bytes::adopt(rt_json_to_msgpack(rt_json_float(1.0)));
    EXPECT_EQ(hexOf(packed), "cb3ff0000000000000");
    rt_json_free(nullptr);
}

} // namespace
