// The JSON document tree, its JSON text (reader and writer) and its MessagePack form (writer and
// reader).
//
// The readers take outside data: they never trust a count or a length before checking it against
// the bytes that are left, they limit nesting, and every fault becomes a null result with a sentence
// in the thread's last error. The writers produce the exact text that lands in the users' files.
#include "rt/json.hpp"

#include "rt/files.hpp"
#include "rt/string.hpp"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <locale.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

using rt::JsonNode;
using rt::ObjectHeader;
using rt::StringObject;

namespace {

constexpr uint8_t kNull = 0, kBool = 1, kInt = 2, kFloat = 3, kString = 4, kBinary = 5, kArray = 6,
                  kObject = 7;
// Arrays and objects may nest this deep in every form. The two readers and the two writers share the
// one limit, so that whatever is read in one form can be written in the other and read back, and no
// writer produces a document that its own reader refuses.
constexpr int kNestingLimit = 127;
constexpr const char* kTooDeep =
    "this value can't be written: arrays and objects nest deeper than 127 levels";

// ---- nodes ----

JsonNode* newBox(uint8_t tag) {
    auto* box = static_cast<JsonNode*>(rt_alloc(sizeof(JsonNode)));
    std::memset(static_cast<void*>(box), 0, sizeof(JsonNode));
    box->tag = tag;
    return box;
}

void setBytes(JsonNode& node, uint8_t tag, const char* p, int64_t n) {
    std::memset(static_cast<void*>(&node), 0, sizeof(JsonNode));
    node.tag = tag;
    if (n > 0) {
        node.bytes.data = static_cast<char*>(rt_alloc(static_cast<uint64_t>(n)));
        std::memcpy(node.bytes.data, p, static_cast<size_t>(n));
        node.bytes.capacity = n;
        node.bytes.length = n;
    }
}

void freeContent(JsonNode& node) {
    switch (node.tag) {
    case kString:
    case kBinary:
        rt_free(node.bytes.data);
        break;
    case kArray:
        for (int64_t i = 0; i < node.items.length; ++i)
            freeContent(node.items.data[i]);
        rt_free(node.items.data);
        break;
    case kObject:
        for (int64_t i = 0; i < 2 * node.entries.length; ++i)
            freeContent(node.entries.data[i]);
        rt_free(node.entries.data);
        break;
    default:
        break;
    }
    node.tag = kNull;
}

// Moves the node out of its box into `into` and frees the box block.
void unbox(JsonNode* box, JsonNode& into) {
    std::memcpy(static_cast<void*>(&into), box, sizeof(JsonNode));
    rt_free(box);
}

void freeBox(JsonNode* box) {
    if (!box) return;
    freeContent(*box);
    rt_free(box);
}

// Room for `more` further slots of `per` nodes each in an array or entry list.
void growNodes(rt::JsonArray<JsonNode>& a, int64_t per) {
    if (a.length < a.capacity) return;
    int64_t capacity = a.capacity < 4 ? 4 : a.capacity * 2;
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(uint64_t(capacity), uint64_t(per) * sizeof(JsonNode), &bytes))
        rt_fatal_out_of_memory();
    a.data = static_cast<JsonNode*>(rt_realloc(a.data, bytes));
    a.capacity = capacity;
}

std::string_view bytesOf(const JsonNode& node) {
    return {node.bytes.data ? node.bytes.data : "", static_cast<size_t>(node.bytes.length)};
}

std::string_view viewOf(const StringObject* s) {
    return s ? std::string_view(s->bytes(), static_cast<size_t>(s->length)) : std::string_view();
}

StringObject* newString(std::string_view v) {
    return rt_string_from_bytes(v.data(), static_cast<int64_t>(v.size()));
}

// ---- number texts ----

int writeInt(char* out, int64_t v) {
    return static_cast<int>(std::to_chars(out, out + 24, v).ptr - out);
}

// The JSON float text: shortest digits, positional from 1e-5 up to 1e16 with at least one decimal,
// scientific otherwise ("1e16", "1.5e-7"). Needs 32 bytes.
int writeJsonFloat(char* out, double v) {
    char* o = out;
    if (std::signbit(v)) *o++ = '-';
    double m = std::fabs(v);
    if (m == 0) {
        std::memcpy(o, "0.0", 3);
        return static_cast<int>(o + 3 - out);
    }
    char sci[32];
    char* end = std::to_chars(sci, sci + sizeof sci, m, std::chars_format::scientific).ptr;
    char digits[20];
    int nd = 0;
    const char* p = sci;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') digits[nd++] = *p;
    int e = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, e);
    if (e >= -5 && e < 16) {
        if (e >= 0) {
            for (int i = 0; i <= e; ++i)
                *o++ = i < nd ? digits[i] : '0';
            *o++ = '.';
            if (nd > e + 1) {
                std::memcpy(o, digits + e + 1, static_cast<size_t>(nd - e - 1));
                o += nd - e - 1;
            } else {
                *o++ = '0';
            }
        } else {
            *o++ = '0';
            *o++ = '.';
            for (int i = 0; i < -e - 1; ++i)
                *o++ = '0';
            std::memcpy(o, digits, static_cast<size_t>(nd));
            o += nd;
        }
    } else {
        *o++ = digits[0];
        if (nd > 1) {
            *o++ = '.';
            std::memcpy(o, digits + 1, static_cast<size_t>(nd - 1));
            o += nd - 1;
        }
        *o++ = 'e';
        o = std::to_chars(o, o + 8, e).ptr;
    }
    return static_cast<int>(o - out);
}

// ---- output buffer: builds the bytes of a string object in place ----

class Out {
public:
    Out() { grow(256); }
    ~Out() { rt_free(block_); }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;

    void reserve(size_t more) {
        if (length_ + more > capacity_) grow(length_ + more);
    }
    void put(char c) {
        reserve(1);
        data()[length_++] = c;
    }
    void putUnchecked(char c) { data()[length_++] = c; }
    void put(const void* p, size_t n) {
        if (n == 0) return;
        reserve(n);
        std::memcpy(data() + length_, p, n);
        length_ += n;
    }
    void put(std::string_view s) { put(s.data(), s.size()); }
    char* cursor() { return data() + length_; }
    void advance(size_t n) { length_ += n; }
    size_t size() const { return length_; }
    StringObject* finish() {
        return rt::text::finishPlain(std::exchange(block_, nullptr), static_cast<int64_t>(length_));
    }

private:
    char* data() { return block_->bytes(); }
    void grow(size_t needed) {
        size_t capacity = capacity_ ? capacity_ : 256;
        while (capacity < needed)
            capacity *= 2;
        block_ = static_cast<StringObject*>(rt_realloc(block_, sizeof(StringObject) + capacity));
        capacity_ = capacity;
    }
    StringObject* block_ = nullptr;
    size_t length_ = 0;
    size_t capacity_ = 0;
};

// ---- JSON writer ----

// The key text of a key node: what it is written as, and what rt_json_key returns.
void keyTextOf(const JsonNode& key, std::string& out) {
    char buffer[48];
    switch (key.tag) {
    case kNull:
        out = "null";
        break;
    case kBool:
        out = key.flag ? "true" : "false";
        break;
    case kInt:
        out.assign(buffer, static_cast<size_t>(writeInt(buffer, key.integer)));
        break;
    case kFloat: {
        StringObject* s = rt_float_to_text(key.number);
        out.assign(viewOf(s));
        rt_release(reinterpret_cast<ObjectHeader*>(s));
        break;
    }
    case kString:
        out.assign(bytesOf(key));
        break;
    case kBinary: {
        StringObject* s = rt_base64_encode(key.bytes.data, key.bytes.length);
        out.assign(viewOf(s));
        rt_release(reinterpret_cast<ObjectHeader*>(s));
        break;
    }
    default:
        out.clear();
        break;
    }
}

// Escapes for the bytes that can't stand for themselves in a JSON string: 0 none, else the letter
// after the backslash ('u' for the \u00XX form).
constexpr auto kEscapes = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[c] = 'u';
    t['\b'] = 'b';
    t['\t'] = 't';
    t['\n'] = 'n';
    t['\f'] = 'f';
    t['\r'] = 'r';
    t['"'] = '"';
    t['\\'] = '\\';
    return t;
}();

class JsonWriter {
public:
    explicit JsonWriter(bool pretty) : pretty_(pretty) {}

    bool write(const JsonNode& node) { return value(node, 0); }
    StringObject* finish() { return out_.finish(); }

private:
    bool string(std::string_view s) {
        const auto* p = reinterpret_cast<const unsigned char*>(s.data());
        size_t n = s.size();
        out_.reserve(n + 2);
        out_.putUnchecked('"');
        bool ascii = true;
        size_t run = 0;
        for (size_t i = 0; i < n; ++i) {
            unsigned char c = p[i];
            ascii &= c < 0x80;
            char e = kEscapes[c];
            if (!e) continue;
            out_.put(p + run, i - run);
            run = i + 1;
            if (e == 'u') {
                static constexpr char hex[] = "0123456789abcdef";
                char u[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                out_.put(u, 6);
            } else {
                char esc[2] = {'\\', e};
                out_.put(esc, 2);
            }
        }
        out_.put(p + run, n - run);
        out_.put('"');
        // Text that is not UTF-8 would make the whole document unreadable: the writer fails instead.
        return ascii || rt_utf8_valid(s.data(), static_cast<int64_t>(n));
    }

    void newline(int depth) {
        out_.reserve(1 + 2 * static_cast<size_t>(depth));
        out_.putUnchecked('\n');
        for (int i = 0; i < depth; ++i) {
            out_.putUnchecked(' ');
            out_.putUnchecked(' ');
        }
    }

    bool object(const JsonNode& node, int depth) {
        int64_t n = node.entries.length;
        const JsonNode* e = node.entries.data;
        if (n == 0) {
            out_.put("{}", 2);
            return true;
        }
        // Key texts: string keys are read in place, other kinds are formed once.
        std::vector<std::string_view> keys(static_cast<size_t>(n));
        std::vector<std::string> formed;
        bool allStrings = true;
        for (int64_t i = 0; i < n; ++i)
            allStrings &= e[2 * i].tag == kString;
        if (!allStrings) formed.resize(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) {
            if (e[2 * i].tag == kString) {
                keys[i] = bytesOf(e[2 * i]);
            } else {
                keyTextOf(e[2 * i], formed[i]);
                keys[i] = formed[i];
            }
        }
        bool duplicates = false;
        if (n <= 8) {
            for (int64_t i = 1; i < n && !duplicates; ++i)
                for (int64_t j = 0; j < i; ++j)
                    if (keys[i] == keys[j]) {
                        duplicates = true;
                        break;
                    }
        } else {
            std::unordered_set<std::string_view> seen;
            seen.reserve(static_cast<size_t>(n));
            for (int64_t i = 0; i < n && !duplicates; ++i)
                duplicates = !seen.insert(keys[i]).second;
        }
        // With repeated keys each key is written once, at its first place, with its last value.
        std::vector<int64_t> valueOf;
        if (duplicates) {
            std::unordered_map<std::string_view, int64_t> first;
            valueOf.assign(static_cast<size_t>(n), -1);
            for (int64_t i = 0; i < n; ++i) {
                auto [it, fresh] = first.emplace(keys[i], i);
                valueOf[it->second] = i;
            }
        }
        out_.put('{');
        bool firstEntry = true;
        for (int64_t i = 0; i < n; ++i) {
            int64_t v = duplicates ? valueOf[i] : i;
            if (v < 0) continue;
            if (!firstEntry) out_.put(',');
            firstEntry = false;
            if (pretty_) newline(depth + 1);
            if (!string(keys[i])) return false;
            if (pretty_)
                out_.put(": ", 2);
            else
                out_.put(':');
            if (!value(e[2 * v + 1], depth + 1)) return false;
        }
        if (pretty_) newline(depth);
        out_.put('}');
        return true;
    }

    bool value(const JsonNode& node, int depth) {
        switch (node.tag) {
        case kNull:
            out_.put("null", 4);
            return true;
        case kBool:
            if (node.flag)
                out_.put("true", 4);
            else
                out_.put("false", 5);
            return true;
        case kInt:
            out_.reserve(24);
            out_.advance(static_cast<size_t>(writeInt(out_.cursor(), node.integer)));
            return true;
        case kFloat:
            if (!std::isfinite(node.number)) {
                out_.put("null", 4);
            } else {
                out_.reserve(32);
                out_.advance(static_cast<size_t>(writeJsonFloat(out_.cursor(), node.number)));
            }
            return true;
        case kString:
            return string(bytesOf(node));
        case kBinary: {
            StringObject* s = rt_base64_encode(node.bytes.data, node.bytes.length);
            out_.put('"');
            out_.put(viewOf(s));
            out_.put('"');
            rt_release(reinterpret_cast<ObjectHeader*>(s));
            return true;
        }
        case kArray: {
            if (depth >= kNestingLimit) return tooDeep();
            int64_t n = node.items.length;
            if (n == 0) {
                out_.put("[]", 2);
                return true;
            }
            out_.put('[');
            for (int64_t i = 0; i < n; ++i) {
                if (i) out_.put(',');
                if (pretty_) newline(depth + 1);
                if (!value(node.items.data[i], depth + 1)) return false;
            }
            if (pretty_) newline(depth);
            out_.put(']');
            return true;
        }
        case kObject:
            if (depth >= kNestingLimit) return tooDeep();
            return object(node, depth);
        default:
            return false;
        }
    }

    static bool tooDeep() {
        rt_set_last_error(newString(kTooDeep));
        return false;
    }

    Out out_;
    bool pretty_;
};

StringObject* writeText(const JsonNode* node, bool pretty) {
    JsonNode null{};
    JsonWriter writer(pretty);
    if (!writer.write(node ? *node : null)) return newString({});
    return writer.finish();
}

// ---- MessagePack writer ----

class MsgpackWriter {
public:
    bool write(const JsonNode& node, int depth = 0) {
        switch (node.tag) {
        case kNull:
            out_.put(char(0xc0));
            return true;
        case kBool:
            out_.put(char(node.flag ? 0xc3 : 0xc2));
            return true;
        case kInt:
            integer(node.integer);
            return true;
        case kFloat: {
            uint64_t bits;
            std::memcpy(&bits, &node.number, 8);
            out_.put(char(0xcb));
            big(bits, 8);
            return true;
        }
        case kString: {
            uint64_t n = static_cast<uint64_t>(node.bytes.length);
            if (n <= 31)
                out_.put(char(0xa0 | n));
            else if (n <= 0xff)
                head(0xd9, n, 1);
            else if (n <= 0xffff)
                head(0xda, n, 2);
            else if (n <= 0xffffffffu)
                head(0xdb, n, 4);
            else
                return false;
            out_.put(node.bytes.data, n);
            return true;
        }
        case kBinary: {
            uint64_t n = static_cast<uint64_t>(node.bytes.length);
            if (n <= 0xff)
                head(0xc4, n, 1);
            else if (n <= 0xffff)
                head(0xc5, n, 2);
            else if (n <= 0xffffffffu)
                head(0xc6, n, 4);
            else
                return false;
            out_.put(node.bytes.data, n);
            return true;
        }
        case kArray: {
            if (depth >= kNestingLimit) return tooDeep();
            uint64_t n = static_cast<uint64_t>(node.items.length);
            if (!container(0x90, 0xdc, 0xdd, n)) return false;
            for (uint64_t i = 0; i < n; ++i)
                if (!write(node.items.data[i], depth + 1)) return false;
            return true;
        }
        case kObject: {
            if (depth >= kNestingLimit) return tooDeep();
            uint64_t n = static_cast<uint64_t>(node.entries.length);
            if (!container(0x80, 0xde, 0xdf, n)) return false;
            for (uint64_t i = 0; i < 2 * n; ++i)
                if (!write(node.entries.data[i], depth + 1)) return false;
            return true;
        }
        default:
            return false;
        }
    }
    StringObject* finish() { return out_.finish(); }

private:
    static bool tooDeep() {
        rt_set_last_error(newString(kTooDeep));
        return false;
    }
    void big(uint64_t v, int width) {
        char b[8];
        for (int i = 0; i < width; ++i)
            b[i] = static_cast<char>(v >> (8 * (width - 1 - i)));
        out_.put(b, static_cast<size_t>(width));
    }
    void head(unsigned marker, uint64_t v, int width) {
        out_.put(static_cast<char>(marker));
        big(v, width);
    }
    bool container(unsigned fix, unsigned m16, unsigned m32, uint64_t n) {
        if (n <= 15)
            out_.put(static_cast<char>(fix | n));
        else if (n <= 0xffff)
            head(m16, n, 2);
        else if (n <= 0xffffffffu)
            head(m32, n, 4);
        else
            return false;
        return true;
    }
    void integer(int64_t v) {
        if (v >= 0) {
            uint64_t u = static_cast<uint64_t>(v);
            if (u <= 127)
                out_.put(static_cast<char>(u));
            else if (u <= 0xff)
                head(0xcc, u, 1);
            else if (u <= 0xffff)
                head(0xcd, u, 2);
            else if (u <= 0xffffffffu)
                head(0xce, u, 4);
            else
                head(0xcf, u, 8);
        } else {
            uint64_t u = static_cast<uint64_t>(v);
            if (v >= -32)
                out_.put(static_cast<char>(u & 0xff));
            else if (v >= -128)
                head(0xd0, u & 0xff, 1);
            else if (v >= -32768)
                head(0xd1, u & 0xffff, 2);
            else if (v >= INT32_MIN)
                head(0xd2, u & 0xffffffffu, 4);
            else
                head(0xd3, u, 8);
        }
    }
    Out out_;
};

StringObject* writeMsgpack(const JsonNode* node) {
    JsonNode null{};
    MsgpackWriter writer;
    if (!writer.write(node ? *node : null)) return rt_bytes_from_raw("", 0);
    return writer.finish();
}

// ---- JSON reader ----

locale_t cLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

inline uint64_t load64(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

inline uint64_t hasZeroByte(uint64_t w) {
    return (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
}

class JsonReader {
public:
    JsonReader(const char* p, int64_t n) : begin_(p), p_(p), end_(p + n) {}

    JsonNode* parse() {
        JsonNode root{};
        skipSpace();
        if (!value(root, 0)) return failed();
        skipSpace();
        if (p_ != end_) {
            freeContent(root);
            fault("unexpected text after the value");
            return failed();
        }
        auto* box = static_cast<JsonNode*>(rt_alloc(sizeof(JsonNode)));
        std::memcpy(static_cast<void*>(box), &root, sizeof(JsonNode));
        return box;
    }

private:
    JsonNode* failed() {
        for (JsonNode& n : stack_)
            freeContent(n);
        stack_.clear();
        // Line and column of the fault, counted from 1, the column in characters.
        int64_t line = 1;
        const char* lineStart = begin_;
        for (const char* q = begin_; q < errorAt_; ++q)
            if (*q == '\n') {
                ++line;
                lineStart = q + 1;
            }
        int64_t column = 1;
        for (const char* q = lineStart; q < errorAt_; ++q)
            column += (static_cast<unsigned char>(*q) & 0xC0) != 0x80;
        std::string message = "this isn't valid JSON: " + error_ + " at line " + std::to_string(line) +
                              ", column " + std::to_string(column);
        rt_set_last_error(newString(message));
        return nullptr;
    }

    bool fault(std::string what, const char* at = nullptr) {
        error_ = std::move(what);
        errorAt_ = at ? at : p_;
        return false;
    }

    bool unexpected() {
        if (p_ >= end_) return fault("the text ends too early");
        unsigned char c = static_cast<unsigned char>(*p_);
        if (c >= 0x20 && c < 0x7f) return fault(std::string("unexpected '") + static_cast<char>(c) + "'");
        return fault("unexpected character");
    }

    void skipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    bool literal(const char* word, size_t n) {
        if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return unexpected();
        p_ += n;
        return true;
    }

    bool value(JsonNode& out, int depth) {
        if (p_ >= end_) return unexpected();
        std::memset(static_cast<void*>(&out), 0, sizeof(JsonNode));
        switch (*p_) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"':
            out.tag = kString;
            return string(out);
        case 't':
            out.tag = kBool;
            out.flag = 1;
            return literal("true", 4);
        case 'f':
            out.tag = kBool;
            return literal("false", 5);
        case 'n':
            return literal("null", 4);
        default:
            return number(out);
        }
    }

    bool array(JsonNode& out, int depth) {
        auto item = [&] {
            JsonNode child;
            if (!value(child, depth)) return false;
            stack_.push_back(child);
            return true;
        };
        size_t base = stack_.size();
        if (!members(depth, ']', "expected ',' or ']'", item)) return false;
        out.tag = kArray;
        takeFromStack(out.items, base, 1);
        return true;
    }

    bool object(JsonNode& out, int depth) {
        auto entry = [&] {
            if (p_ >= end_ || *p_ != '"')
                return p_ >= end_ ? unexpected() : fault("expected a key in quotes");
            JsonNode key{};
            key.tag = kString;
            if (!string(key)) return false;
            stack_.push_back(key);
            skipSpace();
            if (p_ >= end_ || *p_ != ':') return p_ >= end_ ? unexpected() : fault("expected ':'");
            ++p_;
            skipSpace();
            JsonNode child;
            if (!value(child, depth)) return false;
            stack_.push_back(child);
            return true;
        };
        size_t base = stack_.size();
        if (!members(depth, '}', "expected ',' or '}'", entry)) return false;
        out.tag = kObject;
        takeFromStack(out.entries, base, 2);
        return true;
    }

    // The members of an array or an object from its opening bracket to `close`, separated by commas;
    // `member` reads one onto the stack.
    template <class Member> bool members(int depth, char close, const char* expected, Member member) {
        if (depth > kNestingLimit) return fault("arrays and objects nest deeper than 127 levels");
        ++p_;
        skipSpace();
        if (p_ < end_ && *p_ == close) {
            ++p_;
            return true;
        }
        for (;;) {
            if (!member()) return false;
            skipSpace();
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                skipSpace();
                continue;
            }
            if (p_ < end_ && *p_ == close) {
                ++p_;
                return true;
            }
            return p_ >= end_ ? unexpected() : fault(expected);
        }
    }

    // Moves the nodes above `base` on the stack into an exact-size array of `per`-node slots.
    void takeFromStack(rt::JsonArray<JsonNode>& a, size_t base, int per) {
        size_t nodes = stack_.size() - base;
        a.length = static_cast<int64_t>(nodes / static_cast<size_t>(per));
        a.capacity = a.length;
        a.data = nullptr;
        if (nodes) {
            a.data = static_cast<JsonNode*>(rt_alloc(nodes * sizeof(JsonNode)));
            std::memcpy(static_cast<void*>(a.data), &stack_[base], nodes * sizeof(JsonNode));
            stack_.resize(base);
        }
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool hex4(const char* at, uint32_t& v) {
        if (end_ - at < 4) return fault("a \\u escape needs four hexadecimal digits", at);
        v = 0;
        for (int i = 0; i < 4; ++i) {
            int h = hexValue(at[i]);
            if (h < 0) return fault("a \\u escape needs four hexadecimal digits", at);
            v = (v << 4) | static_cast<uint32_t>(h);
        }
        return true;
    }

    // A string starting at the opening quote, into a node whose tag is already set.
    bool string(JsonNode& out) {
        const char* open = p_;
        const char* q = ++p_;
        bool highBytes = false;
        // The plain run: eight bytes at a time while none is a quote, a backslash or a control byte.
        for (;;) {
            while (end_ - q >= 8) {
                uint64_t w = load64(q);
                uint64_t special = hasZeroByte(w ^ 0x2222222222222222ull) |
                                   hasZeroByte(w ^ 0x5c5c5c5c5c5c5c5cull) |
                                   ((w - 0x2020202020202020ull) & ~w & 0x8080808080808080ull);
                if (special) break;
                highBytes |= (w & 0x8080808080808080ull) != 0;
                q += 8;
            }
            if (q >= end_) {
                p_ = q;
                return fault("a string is not closed", open);
            }
            unsigned char c = static_cast<unsigned char>(*q);
            if (c == '"' || c == '\\' || c < 0x20) break;
            highBytes |= c >= 0x80;
            ++q;
        }
        if (*q == '"') {
            int64_t n = q - p_;
            if (highBytes && !rt_utf8_valid(p_, n))
                return fault("a string holds bytes that are not UTF-8", open);
            uint8_t tag = out.tag;
            setBytes(out, tag, p_, n);
            p_ = q + 1;
            return true;
        }
        // Escapes or a fault: decode into the scratch text.
        scratch_.assign(p_, static_cast<size_t>(q - p_));
        while (q < end_) {
            unsigned char c = static_cast<unsigned char>(*q);
            if (c == '"') break;
            if (c < 0x20) return fault("a string holds a control character", q);
            if (c != '\\') {
                highBytes |= c >= 0x80;
                scratch_ += static_cast<char>(c);
                ++q;
                continue;
            }
            if (end_ - q < 2) return fault("a string is not closed", open);
            char e = q[1];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                scratch_ += e;
                break;
            case 'b':
                scratch_ += '\b';
                break;
            case 'f':
                scratch_ += '\f';
                break;
            case 'n':
                scratch_ += '\n';
                break;
            case 'r':
                scratch_ += '\r';
                break;
            case 't':
                scratch_ += '\t';
                break;
            case 'u': {
                uint32_t cp;
                if (!hex4(q + 2, cp)) return false;
                if (cp >= 0xDC00 && cp <= 0xDFFF) return fault("a \\u escape holds an unpaired surrogate", q);
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    uint32_t low;
                    if (end_ - q < 12 || q[6] != '\\' || q[7] != 'u' || !hex4(q + 8, low) || low < 0xDC00 ||
                        low > 0xDFFF)
                        return fault("a \\u escape holds an unpaired surrogate", q);
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    q += 6;
                }
                rt::appendUtf8(scratch_, cp);
                q += 6;
                continue;
            }
            default:
                return fault("unknown escape", q);
            }
            q += 2;
        }
        if (q >= end_) return fault("a string is not closed", open);
        if (highBytes && !rt_utf8_valid(scratch_.data(), static_cast<int64_t>(scratch_.size())))
            return fault("a string holds bytes that are not UTF-8", open);
        uint8_t tag = out.tag;
        setBytes(out, tag, scratch_.data(), static_cast<int64_t>(scratch_.size()));
        p_ = q + 1;
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool number(JsonNode& out) {
        const char* start = p_;
        const char* q = p_;
        bool negative = false;
        if (*q == '-') {
            negative = true;
            ++q;
        }
        if (q >= end_ || !isDigit(*q)) return p_ == q ? unexpected() : fault("a number needs digits", start);
        uint64_t magnitude = 0;
        int digits = 0;
        if (*q == '0') {
            ++q;
            digits = 1;
            if (q < end_ && isDigit(*q)) return fault("a number can't begin with 0", start);
        } else {
            while (q < end_ && isDigit(*q)) {
                if (digits < 19) magnitude = magnitude * 10 + static_cast<uint64_t>(*q - '0');
                ++digits;
                ++q;
            }
        }
        bool isFloat = false;
        if (q < end_ && *q == '.') {
            ++q;
            if (q >= end_ || !isDigit(*q)) return fault("a number needs digits after the point", start);
            while (q < end_ && isDigit(*q))
                ++q;
            isFloat = true;
        }
        if (q < end_ && (*q == 'e' || *q == 'E')) {
            ++q;
            if (q < end_ && (*q == '+' || *q == '-')) ++q;
            if (q >= end_ || !isDigit(*q)) return fault("a number needs digits in its exponent", start);
            while (q < end_ && isDigit(*q))
                ++q;
            isFloat = true;
        }
        p_ = q;
        if (!isFloat && digits <= 19) {
            if (magnitude <= static_cast<uint64_t>(INT64_MAX)) {
                out.tag = kInt;
                out.integer = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
                return true;
            }
            if (negative && magnitude == uint64_t(1) << 63) {
                out.tag = kInt;
                out.integer = INT64_MIN;
                return true;
            }
        }
        double v = 0;
        auto [ptr, ec] = std::from_chars(start, q, v);
        if (ec != std::errc() || ptr != q) {
            // Beyond the float range: the nearest float is an infinity or zero.
            std::string text(start, q);
            v = strtod_l(text.c_str(), nullptr, cLocale());
        }
        out.tag = kFloat;
        out.number = v;
        return true;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    std::vector<JsonNode> stack_;
    std::string scratch_;
    std::string error_;
    const char* errorAt_ = nullptr;
};

// ---- MessagePack reader ----

class MsgpackReader {
public:
    MsgpackReader(const unsigned char* p, int64_t n) : begin_(p), p_(p), end_(p + n) {}

    JsonNode* read() {
        JsonNode root{};
        if (!value(root, 0)) {
            std::string message = "this isn't valid binary data: " + error_;
            rt_set_last_error(newString(message));
            return nullptr;
        }
        auto* box = static_cast<JsonNode*>(rt_alloc(sizeof(JsonNode)));
        std::memcpy(static_cast<void*>(box), &root, sizeof(JsonNode));
        return box;
    }

private:
    bool fault(const std::string& what, const unsigned char* at) {
        error_ = what + " at byte " + std::to_string(at - begin_);
        return false;
    }

    uint64_t left() const { return static_cast<uint64_t>(end_ - p_); }

    bool take(int width, uint64_t& v, const unsigned char* at) {
        if (left() < static_cast<uint64_t>(width)) return fault("the data ends inside a value", at);
        v = 0;
        for (int i = 0; i < width; ++i)
            v = (v << 8) | p_[i];
        p_ += width;
        return true;
    }

    bool bytes(JsonNode& out, uint64_t n, bool binary, const unsigned char* at) {
        if (n > left()) return fault("a length of " + std::to_string(n) + " bytes runs past the end", at);
        const char* s = reinterpret_cast<const char*>(p_);
        bool text = !binary && rt_utf8_valid(s, static_cast<int64_t>(n));
        setBytes(out, text ? kString : kBinary, s, static_cast<int64_t>(n));
        p_ += n;
        return true;
    }

    bool items(JsonNode& out, uint64_t count, bool map, int depth, const unsigned char* at) {
        if (depth + 1 > kNestingLimit) return fault("arrays and maps nest deeper than 127 levels", at);
        uint64_t nodes = map ? 2 * count : count;
        // Every value takes at least one byte: a count beyond the bytes left is damage, not a reason
        // to allocate.
        if (nodes > left())
            return fault("a count of " + std::to_string(count) + " is more than the data can hold", at);
        rt::JsonArray<JsonNode>& a = map ? out.entries : out.items;
        out.tag = map ? kObject : kArray;
        a.length = 0;
        a.capacity = static_cast<int64_t>(count);
        a.data = nodes ? static_cast<JsonNode*>(rt_alloc(nodes * sizeof(JsonNode))) : nullptr;
        for (uint64_t i = 0; i < nodes; ++i) {
            if (!value(a.data[i], depth + 1)) {
                for (uint64_t j = 0; j < i; ++j)
                    freeContent(a.data[j]);
                rt_free(a.data);
                out.tag = kNull;
                return false;
            }
        }
        a.length = static_cast<int64_t>(count);
        return true;
    }

    bool value(JsonNode& out, int depth) {
        std::memset(static_cast<void*>(&out), 0, sizeof(JsonNode));
        const unsigned char* at = p_;
        if (p_ >= end_) return fault("the data ends where a value should begin", at);
        unsigned char m = *p_++;
        uint64_t v = 0;
        if (m <= 0x7f) {
            out.tag = kInt;
            out.integer = m;
            return true;
        }
        if (m >= 0xe0) {
            out.tag = kInt;
            out.integer = static_cast<int8_t>(m);
            return true;
        }
        if (m >= 0xa0 && m <= 0xbf) return bytes(out, m & 0x1f, false, at);
        if (m >= 0x90 && m <= 0x9f) return items(out, m & 0x0f, false, depth, at);
        if (m >= 0x80 && m <= 0x8f) return items(out, m & 0x0f, true, depth, at);
        switch (m) {
        case 0xc0:
            return true;
        case 0xc2:
        case 0xc3:
            out.tag = kBool;
            out.flag = m == 0xc3;
            return true;
        case 0xcc:
        case 0xcd:
        case 0xce:
            if (!take(1 << (m - 0xcc), v, at)) return false;
            out.tag = kInt;
            out.integer = static_cast<int64_t>(v);
            return true;
        case 0xcf:
            if (!take(8, v, at)) return false;
            if (v <= static_cast<uint64_t>(INT64_MAX)) {
                out.tag = kInt;
                out.integer = static_cast<int64_t>(v);
            } else {
                out.tag = kFloat;
                out.number = static_cast<double>(v);
            }
            return true;
        case 0xd0:
            if (!take(1, v, at)) return false;
            out.tag = kInt;
            out.integer = static_cast<int8_t>(v);
            return true;
        case 0xd1:
            if (!take(2, v, at)) return false;
            out.tag = kInt;
            out.integer = static_cast<int16_t>(v);
            return true;
        case 0xd2:
            if (!take(4, v, at)) return false;
            out.tag = kInt;
            out.integer = static_cast<int32_t>(v);
            return true;
        case 0xd3:
            if (!take(8, v, at)) return false;
            out.tag = kInt;
            out.integer = static_cast<int64_t>(v);
            return true;
        case 0xca: {
            if (!take(4, v, at)) return false;
            uint32_t bits = static_cast<uint32_t>(v);
            float f;
            std::memcpy(&f, &bits, 4);
            out.tag = kFloat;
            out.number = f;
            return true;
        }
        case 0xcb:
            if (!take(8, v, at)) return false;
            out.tag = kFloat;
            std::memcpy(&out.number, &v, 8);
            return true;
        case 0xd9:
        case 0xda:
        case 0xdb:
            if (!take(1 << (m - 0xd9), v, at)) return false;
            return bytes(out, v, false, at);
        case 0xc4:
        case 0xc5:
        case 0xc6:
            if (!take(1 << (m - 0xc4), v, at)) return false;
            return bytes(out, v, true, at);
        case 0xdc:
        case 0xdd:
            if (!take(m == 0xdc ? 2 : 4, v, at)) return false;
            return items(out, v, false, depth, at);
        case 0xde:
        case 0xdf:
            if (!take(m == 0xde ? 2 : 4, v, at)) return false;
            return items(out, v, true, depth, at);
        case 0xc1:
            return fault("the marker 0xc1 is never used", at);
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            std::string code = "0x";
            code += hex[m >> 4];
            code += hex[m & 15];
            return fault("the extension type " + code + " isn't accepted", at);
        }
        }
    }

    const unsigned char* begin_;
    const unsigned char* p_;
    const unsigned char* end_;
    std::string error_;
};

} // namespace

extern "C" {

JsonNode* rt_json_null(void) {
    return newBox(kNull);
}

JsonNode* rt_json_bool(uint8_t value) {
    JsonNode* b = newBox(kBool);
    b->flag = value != 0;
    return b;
}

JsonNode* rt_json_int(int64_t value) {
    JsonNode* b = newBox(kInt);
    b->integer = value;
    return b;
}

JsonNode* rt_json_float(double value) {
    JsonNode* b = newBox(kFloat);
    b->number = value;
    return b;
}

JsonNode* rt_json_string(const StringObject* text) {
    JsonNode* b = newBox(kString);
    std::string_view v = viewOf(text);
    setBytes(*b, kString, v.data(), static_cast<int64_t>(v.size()));
    return b;
}

JsonNode* rt_json_bytes(const StringObject* buffer) {
    JsonNode* b = newBox(kBinary);
    std::string_view v = viewOf(buffer);
    setBytes(*b, kBinary, v.data(), static_cast<int64_t>(v.size()));
    return b;
}

JsonNode* rt_json_array_new(void) {
    return newBox(kArray);
}

JsonNode* rt_json_object_new(void) {
    return newBox(kObject);
}

void rt_json_array_push(JsonNode* node, JsonNode* value) {
    if (!value) return;
    if (!node || node->tag != kArray) {
        freeBox(value);
        return;
    }
    growNodes(node->items, 1);
    unbox(value, node->items.data[node->items.length++]);
}

void rt_json_object_insert(JsonNode* node, const StringObject* key, JsonNode* value) {
    if (!node || node->tag != kObject) {
        freeBox(value);
        return;
    }
    rt_json_object_insert_value_key(node, rt_json_string(key), value);
}

void rt_json_object_insert_value_key(JsonNode* node, JsonNode* key, JsonNode* value) {
    if (!node || node->tag != kObject || !key || !value) {
        freeBox(key);
        freeBox(value);
        return;
    }
    growNodes(node->entries, 2);
    JsonNode* slot = node->entries.data + 2 * node->entries.length;
    unbox(key, slot[0]);
    unbox(value, slot[1]);
    ++node->entries.length;
}

int64_t rt_json_kind(const JsonNode* node) {
    static constexpr int64_t kinds[8] = {0, 1, 2, 2, 3, 6, 4, 5};
    return node && node->tag < 8 ? kinds[node->tag] : 0;
}

int64_t rt_json_count(const JsonNode* node) {
    if (!node) return -1;
    if (node->tag == kArray) return node->items.length;
    if (node->tag == kObject) return node->entries.length;
    return -1;
}

JsonNode* rt_json_item(const JsonNode* node, int64_t index) {
    if (!node || index < 0) return nullptr;
    if (node->tag == kArray) return index < node->items.length ? &node->items.data[index] : nullptr;
    if (node->tag == kObject)
        return index < node->entries.length ? &node->entries.data[2 * index + 1] : nullptr;
    return nullptr;
}

StringObject* rt_json_key(const JsonNode* node, int64_t index) {
    if (!node || node->tag != kObject || index < 0 || index >= node->entries.length) return nullptr;
    std::string text;
    keyTextOf(node->entries.data[2 * index], text);
    return newString(text);
}

JsonNode* rt_json_object_get(const JsonNode* node, const StringObject* key) {
    if (!node || node->tag != kObject) return nullptr;
    std::string_view k = viewOf(key);
    for (int64_t i = 0; i < node->entries.length; ++i) {
        const JsonNode& e = node->entries.data[2 * i];
        if (e.tag == kString && bytesOf(e) == k) return &node->entries.data[2 * i + 1];
    }
    return nullptr;
}

bool rt_json_as_bool(const JsonNode* node, bool* out) {
    if (!node || node->tag != kBool) return false;
    *out = node->flag != 0;
    return true;
}

bool rt_json_as_int(const JsonNode* node, int64_t* out) {
    if (!node) return false;
    if (node->tag == kInt) {
        *out = node->integer;
        return true;
    }
    if (node->tag == kFloat) {
        double v = node->number;
        if (std::fabs(v) < 9.2e18 && v == std::trunc(v)) {
            *out = static_cast<int64_t>(v);
            return true;
        }
    }
    return false;
}

bool rt_json_as_float(const JsonNode* node, double* out) {
    if (!node) return false;
    switch (node->tag) {
    case kNull:
        *out = std::nan("");
        return true;
    case kInt:
        *out = static_cast<double>(node->integer);
        return true;
    case kFloat:
        *out = node->number;
        return true;
    default:
        return false;
    }
}

StringObject* rt_json_as_string(const JsonNode* node) {
    if (!node || node->tag != kString) return nullptr;
    return newString(bytesOf(*node));
}

StringObject* rt_json_as_bytes(const JsonNode* node) {
    if (!node) return nullptr;
    if (node->tag == kBinary) return rt_bytes_from_raw(node->bytes.data, node->bytes.length);
    if (node->tag == kString)
        return rt_base64_decode_raw(node->bytes.data ? node->bytes.data : "", node->bytes.length);
    return nullptr;
}

void rt_json_free(JsonNode* box) {
    freeBox(box);
}

JsonNode* rt_json_parse(const StringObject* text) {
    std::string_view v = viewOf(text);
    JsonReader reader(v.data(), static_cast<int64_t>(v.size()));
    return reader.parse();
}

StringObject* rt_json_write_text(const JsonNode* node, uint8_t pretty) {
    return writeText(node, pretty != 0);
}

StringObject* rt_json_write_msgpack(const JsonNode* node) {
    return writeMsgpack(node);
}

StringObject* rt_json_serialize(JsonNode* box, uint8_t pretty) {
    StringObject* s = writeText(box, pretty != 0);
    freeBox(box);
    return s;
}

StringObject* rt_json_to_msgpack(JsonNode* box) {
    StringObject* s = writeMsgpack(box);
    freeBox(box);
    return s;
}

JsonNode* rt_msgpack_to_json(const StringObject* buffer) {
    std::string_view v = viewOf(buffer);
    MsgpackReader reader(reinterpret_cast<const unsigned char*>(v.data()), static_cast<int64_t>(v.size()));
    return reader.read();
}

} // extern "C"

namespace rt {

std::optional<Str> JsonRef::key(int64_t i) const {
    StringObject* s = n_ ? rt_json_key(n_, i) : nullptr;
    if (!s) return std::nullopt;
    return Str::adopt(s);
}

std::optional<bool> JsonRef::asBool() const {
    bool v = false;
    if (!rt_json_as_bool(n_, &v)) return std::nullopt;
    return v;
}

std::optional<int64_t> JsonRef::asInt() const {
    int64_t v = 0;
    if (!rt_json_as_int(n_, &v)) return std::nullopt;
    return v;
}

std::optional<double> JsonRef::asFloat() const {
    double v = 0;
    if (!rt_json_as_float(n_, &v)) return std::nullopt;
    return v;
}

std::optional<Str> JsonRef::asString() const {
    StringObject* s = rt_json_as_string(n_);
    if (!s) return std::nullopt;
    return Str::adopt(s);
}

std::optional<Bytes> JsonRef::asBytes() const {
    StringObject* s = rt_json_as_bytes(n_);
    if (!s) return std::nullopt;
    return Bytes::adopt(s);
}

Result<JsonValue> JsonValue::parse(const Str& text) {
    JsonNode* box = rt_json_parse(text.raw());
    if (!box) return Result<JsonValue>::fail(lastError());
    return JsonValue::adopt(box);
}

Result<JsonValue> JsonValue::fromMsgpack(const Bytes& data) {
    JsonNode* box = rt_msgpack_to_json(data.raw());
    if (!box) return Result<JsonValue>::fail(lastError());
    return JsonValue::adopt(box);
}

} // namespace rt
