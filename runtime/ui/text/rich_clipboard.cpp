// The clipboard forms of rich text: slicing and inserting fragments, the HTML written on copy (the
// JSON form in a data-rovir-rich attribute plus styled spans), and the forgiving reader of HTML
// that other programs put on the clipboard.
//
// The reader is a single pass over bytes it is given; it fetches nothing (no script, style sheet,
// image or link is followed) and keeps its element stack to a fixed depth, so hostile markup costs
// time and memory in proportion to its length.
#include "ui/input/edit.hpp"
#include "ui/text/rich.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace rt::literals;

namespace ui {

namespace {

// Open elements beyond this depth push no entry of their own; their text takes the innermost style.
constexpr size_t kMaxStackDepth = 256;
// The most HTML read from the clipboard, far beyond any styled text an editor holds.
constexpr size_t kMaxHtmlBytes = size_t{64} << 20;

bool asciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = lower(c);
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Decodes one code point at i (the text is valid UTF-8), advancing i.
char32_t decode(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + len > s.size()) len = 1;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    return c;
}

bool whiteSpace(char32_t c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

// Trims Unicode white space at both ends.
std::string_view trim(std::string_view s) {
    size_t start = 0;
    while (start < s.size()) {
        size_t i = start;
        if (!whiteSpace(decode(s, i))) break;
        start = i;
    }
    size_t end = s.size();
    while (end > start) {
        size_t b = end - 1;
        while (b > start && (static_cast<unsigned char>(s[b]) & 0xC0) == 0x80)
            --b;
        size_t i = b;
        if (!whiteSpace(decode(s, i))) break;
        end = b;
    }
    return s.substr(start, end - start);
}

std::optional<double> readNumber(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (p != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small to hold: the nearest value (an infinity or zero) is what it reads as.
        std::string copy(s);
        v = std::strtod(copy.c_str(), nullptr);
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    if (std::isnan(v)) return std::nullopt;
    return v;
}

std::optional<char32_t> readCodePoint(std::string_view digits, int base) {
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && lower(c) >= 'a' && lower(c) <= 'f')
            d = lower(c) - 'a' + 10;
        else
            return std::nullopt;
        v = v * base + d;
        if (v > 0x10FFFF) return std::nullopt;
    }
    if (v >= 0xD800 && v <= 0xDFFF) return std::nullopt;
    return static_cast<char32_t>(v);
}

std::optional<char32_t> entity(std::string_view name) {
    if (name == "lt") return U'<';
    if (name == "gt") return U'>';
    if (name == "amp") return U'&';
    if (name == "quot") return U'"';
    if (name == "apos") return U'\'';
    if (name == "nbsp") return U'\u00A0';
    if (name.size() >= 2 && name[0] == '#') {
        if (name[1] == 'x' || name[1] == 'X') return readCodePoint(name.substr(2), 16);
        return readCodePoint(name.substr(1), 10);
    }
    return std::nullopt;
}

std::string colorJson(int r, int g, int b) {
    return "{\"rgb\":{\"red\":" + std::to_string(r) + ",\"green\":" + std::to_string(g) +
           ",\"blue\":" + std::to_string(b) + "}}";
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string shortestDecimal(double v) {
    char buf[400];
    auto [p, ec] = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buf, p);
}

const char* hex2(uint32_t byte, char* out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out[0] = kHex[(byte >> 4) & 0xF];
    out[1] = kHex[byte & 0xF];
    return out;
}

// ---- reading HTML ----

struct StackEntry {
    std::string name;
    RichStyle style;
};

struct Segment {
    std::string text;
    RichStyle style;
};

bool isBlock(std::string_view name) {
    static constexpr std::string_view kBlocks[] = {"p",  "div", "blockquote", "li", "tr", "h1",
                                                   "h2", "h3",  "h4",         "h5", "h6", "pre"};
    return std::find(std::begin(kBlocks), std::end(kBlocks), name) != std::end(kBlocks);
}

void applyDeclarations(RichStyle& style, std::string_view css) {
    size_t pos = 0;
    while (pos <= css.size()) {
        size_t semi = css.find(';', pos);
        std::string_view decl =
            css.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos);
        pos = semi == std::string_view::npos ? css.size() + 1 : semi + 1;
        size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        std::string prop = lowerCopy(trim(decl.substr(0, colon)));
        std::string_view value = trim(decl.substr(colon + 1));
        while (value.size() >= 10 && equalsIgnoreCase(value.substr(value.size() - 10), "!important"))
            value = trim(value.substr(0, value.size() - 10));
        std::string v = lowerCopy(value);
        if (prop == "color") {
            if (std::optional<rt::Str> c = ui_css_color(value)) style.color = c;
        } else if (prop == "font-size") {
            if (v.size() >= 2 && (v.ends_with("px") || v.ends_with("pt")))
                if (std::optional<double> n = readNumber(trim(std::string_view(v).substr(0, v.size() - 2))))
                    if (*n > 1 && *n < 1000) style.size = std::floor(*n * 2 + 0.5) / 2;
        } else if (prop == "font-style") {
            style.italic = v == "italic" || v == "oblique";
        } else if (prop == "font-weight") {
            std::optional<double> n = readNumber(v);
            style.bold = v == "bold" || v == "bolder" || (n && *n >= 600);
        } else if (prop == "font-family") {
            if (std::optional<rt::Str> f = ui_css_font_family(value)) style.font = f;
        } else if (prop == "text-decoration" || prop == "text-decoration-line") {
            if (v.empty()) continue;
            if (v.find("underline") != std::string::npos) style.underline = true;
            if (v.find("line-through") != std::string::npos) style.strikethrough = true;
            if (v == "none") style.underline = style.strikethrough = false;
        }
    }
}

class HtmlReader {
public:
    RichText read(std::string_view html) {
        stack_.push_back({"", {}});
        size_t i = 0;
        while (i < html.size()) {
            std::string_view rest = html.substr(i);
            if (rest.starts_with("<!--")) {
                size_t close = rest.find("-->", 4);
                if (close == std::string_view::npos) break;
                i += close + 3;
            } else if (rest[0] == '<') {
                size_t close = rest.find('>', 1);
                if (close == std::string_view::npos) {
                    tag(rest.substr(1));
                    break;
                }
                tag(rest.substr(1, close - 1));
                i += close + 1;
            } else {
                size_t lt = rest.find('<');
                std::string_view text = rest.substr(0, lt);
                this->text(text);
                i += text.size();
            }
        }
        return assemble();
    }

private:
    std::vector<StackEntry> stack_;
    std::vector<Segment> segments_;
    int skip_ = 0;
    int pre_ = 0;
    bool space_ = true;

    void append(std::string text, const RichStyle& style) {
        if (!segments_.empty() && segments_.back().style == style)
            segments_.back().text += text;
        else
            segments_.push_back({std::move(text), style});
    }

    bool endsWithLineFeed() const {
        for (auto it = segments_.rbegin(); it != segments_.rend(); ++it)
            if (!it->text.empty()) return it->text.back() == '\n';
        return false;
    }

    void ensureBreak() {
        if (!segments_.empty() && !endsWithLineFeed()) append("\n", {});
        space_ = true;
    }

    void text(std::string_view raw) {
        if (skip_ > 0) return;
        rt::Str decoded = ui_html_unescape(raw);
        std::string_view d = decoded.view();
        std::string out;
        if (pre_ > 0) {
            out = d;
        } else {
            size_t i = 0;
            while (i < d.size()) {
                size_t at = i;
                char32_t c = decode(d, i);
                if (c == U'\u00A0') {
                    out += ' ';
                    space_ = false;
                } else if (whiteSpace(c)) {
                    if (!space_) out += ' ';
                    space_ = true;
                } else {
                    out.append(d.substr(at, i - at));
                    space_ = false;
                }
            }
        }
        if (!out.empty()) append(std::move(out), stack_.back().style);
    }

    void tag(std::string_view t) {
        bool closing = !t.empty() && t[0] == '/';
        bool selfClosing = !t.empty() && t.back() == '/';
        size_t a = t.find_first_not_of('/');
        std::string_view body = a == std::string_view::npos ? std::string_view() : t.substr(a);
        size_t b = body.find_last_not_of('/');
        body = b == std::string_view::npos ? std::string_view() : body.substr(0, b + 1);
        size_t ws = 0;
        while (ws < body.size() && !asciiSpace(body[ws]))
            ++ws;
        std::string name = lowerCopy(body.substr(0, ws));

        if (name == "br") {
            append("\n", {});
            space_ = true;
            return;
        }
        if (name == "head" || name == "style" || name == "title" || name == "script") {
            if (closing)
                skip_ = std::max(0, skip_ - 1);
            else if (!selfClosing)
                ++skip_;
            return;
        }
        bool block = isBlock(name);
        if (closing) {
            for (size_t k = stack_.size(); k-- > 1;)
                if (stack_[k].name == name) {
                    stack_.resize(k);
                    break;
                }
            if (name == "pre") pre_ = std::max(0, pre_ - 1);
            if (block) ensureBreak();
            return;
        }
        if (block) ensureBreak();
        if (name == "pre") ++pre_;
        if (selfClosing || name == "hr" || name == "img" || name == "meta" || name == "link" ||
            name == "input")
            return;
        if (stack_.size() >= kMaxStackDepth) return;
        RichStyle s = stack_.back().style;
        if (name == "b" || name == "strong" || name == "h1" || name == "h2" || name == "h3" || name == "th")
            s.bold = true;
        else if (name == "i" || name == "em")
            s.italic = true;
        else if (name == "u" || name == "ins")
            s.underline = true;
        else if (name == "s" || name == "strike" || name == "del")
            s.strikethrough = true;
        if (name == "font") {
            if (std::optional<rt::Str> c = ui_html_attribute(t, "color"))
                if (std::optional<rt::Str> v = ui_css_color(c->view())) s.color = v;
            if (std::optional<rt::Str> f = ui_html_attribute(t, "face"))
                if (std::optional<rt::Str> v = ui_css_font_family(f->view())) s.font = v;
        }
        if (std::optional<rt::Str> css = ui_html_attribute(t, "style")) applyDeclarations(s, css->view());
        stack_.push_back({std::move(name), std::move(s)});
    }

    RichText assemble() {
        std::string text;
        rt::List<RichRun> runs;
        for (const Segment& seg : segments_) {
            uint64_t start = text.size();
            text += seg.text;
            if (!seg.style.plain()) runs.push(RichRun{start, text.size(), seg.style});
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        uint64_t n = text.size();
        rt::List<RichRun> clamped;
        for (const RichRun& r : runs)
            clamped.push(RichRun{std::min(r.start, n), std::min(r.end, n), r.style});
        return ui_rich_normalize(rt::Str(text), clamped);
    }
};

} // namespace

// ---- fragments ----

RichText ui_rich_slice(const RichText& rich, uint64_t from, uint64_t to) {
    std::string_view t = rich.text.view();
    if (from > to || to > t.size() ||
        ((from < t.size()) && (static_cast<unsigned char>(t[from]) & 0xC0) == 0x80) ||
        ((to < t.size()) && (static_cast<unsigned char>(t[to]) & 0xC0) == 0x80))
        rt::raise("the range " + std::to_string(from) + ".." + std::to_string(to) +
                  " is not a range of character boundaries of a text of " + std::to_string(t.size()) +
                  " bytes");
    rt::List<RichRun> runs;
    for (const RichRun& r : rich.runs) {
        uint64_t s = std::max(r.start, from), e = std::min(r.end, to);
        if (s < e) runs.push(RichRun{s - from, e - from, r.style});
    }
    return RichText{rt::Str(t.substr(from, to - from)), std::move(runs)};
}

void ui_rich_insert_fragment(RichText& rich, uint64_t from, uint64_t to, const RichText& fragment) {
    ui_rich_replace(rich, from, to, fragment.text.view(), RichStyle{});
    // The pasted bytes are now unstyled and no stored run reaches into them, so the fragment's runs
    // (moved to where it went) slot in between, in order; normalising joins equal neighbours.
    uint64_t length = fragment.text.view().size();
    rt::List<RichRun> merged;
    int64_t k = 0;
    const rt::List<RichRun>& own = fragment.runs;
    auto takeFragment = [&](uint64_t before) {
        for (; k < own.size() && own[k].start + from < before; ++k) {
            const RichRun& f = own[k];
            if (f.start < f.end && f.end <= length)
                merged.push(RichRun{f.start + from, f.end + from, f.style});
        }
    };
    for (const RichRun& r : rich.runs) {
        takeFragment(r.start + 1);
        merged.push(r);
    }
    takeFragment(UINT64_MAX);
    rich = ui_rich_normalize(rich.text, merged);
}

// ---- writing HTML ----

rt::Str ui_html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return rt::Str(out);
}

rt::Str ui_rich_to_html(const RichText& rich) {
    std::string out = "<meta charset=\"utf-8\"><div data-rovir-rich=\"";
    out += ui_html_escape(ui_rich_to_json(rich).view()).view();
    out += "\">";
    std::string_view t = rich.text.view();
    for (const RichRun& r : ui_rich_cover_runs(rich)) {
        const RichStyle& s = r.style;
        std::vector<std::string> decls;
        if (s.size) decls.push_back("font-size:" + shortestDecimal(*s.size) + "px");
        if (s.color)
            if (std::optional<uint32_t> c = ui_rich_color_rgba(*s.color)) {
                char h[6];
                hex2(*c & 0xFF, h);
                hex2((*c >> 8) & 0xFF, h + 2);
                hex2((*c >> 16) & 0xFF, h + 4);
                decls.push_back("color:#" + std::string(h, 6));
            }
        if (s.font) {
            std::string name(s.font->view());
            std::erase(name, '\'');
            decls.push_back("font-family:'" + name + "'");
        }
        std::vector<const char*> tags;
        if (s.bold) tags.push_back("b");
        if (s.italic) tags.push_back("i");
        if (s.underline) tags.push_back("u");
        if (s.strikethrough) tags.push_back("s");
        if (!decls.empty()) {
            out += "<span style=\"";
            for (size_t i = 0; i < decls.size(); ++i)
                out += (i ? ";" : "") + decls[i];
            out += "\">";
        }
        for (const char* tag : tags)
            out += std::string("<") + tag + ">";
        rt::Str escaped = ui_html_escape(t.substr(r.start, r.end - r.start));
        for (char c : escaped.view()) {
            if (c == '\n')
                out += "<br>";
            else
                out += c;
        }
        for (auto it = tags.rbegin(); it != tags.rend(); ++it)
            out += std::string("</") + *it + ">";
        if (!decls.empty()) out += "</span>";
    }
    out += "</div>";
    return rt::Str(out);
}

// ---- reading HTML ----

rt::Str ui_html_unescape(std::string_view text) {
    if (text.find('&') == std::string_view::npos) return rt::Str(text);
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        size_t semi = text.find(';', i + 1);
        if (semi != std::string_view::npos && semi - i <= 10 && semi - i - 1 >= 2) {
            if (std::optional<char32_t> c = entity(text.substr(i + 1, semi - i - 1))) {
                rt::appendUtf8(out, *c);
                i = semi + 1;
                continue;
            }
        }
        out += '&';
        ++i;
    }
    return rt::Str(out);
}

std::optional<rt::Str> ui_html_attribute(std::string_view text, std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::string hay = lowerCopy(text), needle = lowerCopy(name);
    size_t from = 0;
    while (from <= hay.size()) {
        size_t at = hay.find(needle, from);
        if (at == std::string::npos) return std::nullopt;
        from = at + 1;
        if (at > 0 && !asciiSpace(hay[at - 1])) continue;
        size_t i = at + needle.size();
        while (i < text.size() && asciiSpace(text[i]))
            ++i;
        if (i >= text.size() || text[i] != '=') continue;
        ++i;
        while (i < text.size() && asciiSpace(text[i]))
            ++i;
        std::string_view value;
        if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
            size_t close = text.find(text[i], i + 1);
            value =
                text.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
        } else {
            size_t end = i;
            while (end < text.size() && !asciiSpace(text[end]) && text[end] != '>')
                ++end;
            value = text.substr(i, end - i);
        }
        return ui_html_unescape(value);
    }
    return std::nullopt;
}

std::optional<rt::Str> ui_css_color(std::string_view value) {
    std::string_view v = trim(value);
    int rgb[3] = {0, 0, 0};
    if (v.starts_with("#")) {
        std::string_view h = v.substr(1);
        if (h.size() != 3 && h.size() != 6) return std::nullopt;
        for (char c : h)
            if (hexDigit(c) < 0) return std::nullopt;
        for (int k = 0; k < 3; ++k)
            rgb[k] = h.size() == 3 ? hexDigit(h[k]) * 17 : hexDigit(h[2 * k]) * 16 + hexDigit(h[2 * k + 1]);
    } else if (v.starts_with("rgb(") || v.starts_with("rgba(")) {
        std::string_view rest = v.substr(v.find('(') + 1);
        while (!rest.empty() && rest.back() == ')')
            rest.remove_suffix(1);
        int count = 0;
        size_t pos = 0;
        while (count < 3 && pos <= rest.size()) {
            size_t comma = rest.find(',', pos);
            std::string_view piece = trim(
                rest.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
            std::optional<double> n = readNumber(piece);
            if (!n) break;
            rgb[count++] = static_cast<int>(std::clamp(*n, 0.0, 255.0));
            if (comma == std::string_view::npos) break;
            pos = comma + 1;
        }
        if (count < 3) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (rgb[0] <= 29 && rgb[1] <= 29 && rgb[2] <= 29) return std::nullopt;
    return rt::Str(colorJson(rgb[0], rgb[1], rgb[2]));
}

std::optional<rt::Str> ui_css_font_family(std::string_view value) {
    std::string_view v = trim(value.substr(0, value.find(',')));
    while (!v.empty() && (v.front() == '\'' || v.front() == '"'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == '\'' || v.back() == '"'))
        v.remove_suffix(1);
    v = trim(v);
    if (v.empty() || v[0] == '.') return std::nullopt;
    static constexpr std::string_view kGeneric[] = {"serif",         "sans-serif", "monospace",
                                                    "cursive",       "fantasy",    "system-ui",
                                                    "-apple-system", "inherit",    "initial"};
    for (std::string_view g : kGeneric)
        if (equalsIgnoreCase(v, g)) return std::nullopt;
    return rt::Str(v);
}

RichText ui_rich_from_html(std::string_view html) {
    // Larger clipboard HTML is not read as rich text; the paste falls back to the plain text.
    if (html.size() > kMaxHtmlBytes) return {};
    // Clipboard text should be UTF-8 already; anything else is repaired rather than trusted.
    rt::Str checked = rt::Str::fromUtf8Lossy(html);
    std::string_view h = checked.view();
    if (std::optional<rt::Str> own = ui_html_attribute(h, "data-rovir-rich")) return ui_rich_from_json(*own);
    return HtmlReader().read(h);
}

// ---- copy and paste ----

namespace {
[[maybe_unused]] rt::Str textOf(const rt::Str& text) {
    return text;
}
rt::Str textOf(const std::optional<rt::Str>& text) {
    return text.value_or(rt::Str());
}
} // namespace

void ui_rich_copy(Clipboard& clipboard, const RichText& rich, uint64_t from, uint64_t to) {
    if (from >= to) return;
    RichText fragment = ui_rich_slice(rich, from, to);
    ui_clipboard_set_rich(clipboard, fragment.text, ui_rich_to_html(fragment));
}

uint64_t ui_rich_paste(const Clipboard& clipboard, uint64_t view, RichText& rich, uint64_t from,
                       uint64_t to) {
    if (std::optional<rt::Str> html = ui_clipboard_get_html(clipboard)) {
        RichText fragment = ui_rich_from_html(html->view());
        if (!fragment.text.empty()) {
            ui_rich_insert_fragment(rich, from, to, fragment);
            return from + fragment.text.view().size();
        }
    }
    rt::Str plain = textOf(ui_clipboard_get_text(clipboard));
    RichStyle style = ui_rich_typing_style(view, rich, from, to);
    ui_rich_replace(rich, from, to, plain.view(), style);
    return from + plain.view().size();
}

} // namespace ui
