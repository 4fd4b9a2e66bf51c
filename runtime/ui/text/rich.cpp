// Rich text runs: normalisation, covering, replacing and restyling ranges, typing style, the JSON
// form, run colours and the layout of styled runs.
#include "ui/text/rich.hpp"

#include "rt/json.hpp"
#include "ui/host/services.hpp"
#include "ui/paint/uicolor.hpp"
#include "ui/view/context.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace rt::literals;

namespace ui {

namespace {

bool isBoundary(std::string_view text, uint64_t offset) {
    if (offset > text.size()) return false;
    if (offset == text.size()) return true;
    return (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

void checkOffset(std::string_view text, uint64_t offset, const char* what) {
    if (!isBoundary(text, offset))
        rt::raise(std::string("the ") + what + " offset " + std::to_string(offset) +
                  " is not on a character boundary of a text of " + std::to_string(text.size()) + " bytes");
}

void checkRange(std::string_view text, uint64_t from, uint64_t to) {
    checkOffset(text, from, "start");
    checkOffset(text, to, "end");
    if (from > to)
        rt::raise("the range " + std::to_string(from) + ".." + std::to_string(to) +
                  " of a rich text is reversed");
}

std::vector<uint64_t> charTable(std::string_view text) {
    std::vector<uint64_t> out;
    out.reserve(text.size() + 1);
    for (uint64_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) out.push_back(i);
    out.push_back(text.size());
    return out;
}

struct Layer {
    uint64_t start;
    uint64_t end;
    const RichStyle* style;
};

// Paints the layers in order over the text (a later layer wins where they overlap) and normalises.
// One sweep over the boundaries, so many layers cost n log n rather than a pass over the runs each.
RichText paintLayers(const rt::Str& text, const std::vector<Layer>& layers) {
    struct Event {
        uint64_t pos;
        bool start;
        size_t layer;
    };
    std::vector<Event> events;
    events.reserve(layers.size() * 2);
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].start >= layers[i].end) continue;
        events.push_back({layers[i].start, true, i});
        events.push_back({layers[i].end, false, i});
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.pos < b.pos; });
    rt::List<RichRun> runs;
    std::set<size_t> active;
    size_t e = 0;
    while (e < events.size()) {
        uint64_t pos = events[e].pos;
        for (; e < events.size() && events[e].pos == pos; ++e) {
            if (events[e].start)
                active.insert(events[e].layer);
            else
                active.erase(events[e].layer);
        }
        if (e == events.size() || active.empty()) continue;
        uint64_t next = events[e].pos;
        const RichStyle& s = *layers[*active.rbegin()].style;
        if (s.plain()) continue;
        if (!runs.empty() && runs[runs.size() - 1].end == pos && runs[runs.size() - 1].style == s) {
            runs.update(runs.size() - 1, [&](RichRun& r) { r.end = next; });
            continue;
        }
        runs.push(RichRun{pos, next, s});
    }
    return RichText{text, std::move(runs)};
}

struct PendingStyle {
    bool set = false;
    uint64_t view = 0;
    uint64_t position = 0;
    RichStyle style;
};

PendingStyle& pendingStyle() {
    return ui_context_part<PendingStyle>(ContextPart::RichPendingStyle);
}

constexpr std::string_view kThemeNames[18] = {
    "primary", "secondary", "gray",  "red",   "orange",    "yellow",  "green",     "blue",      "purple",
    "pink",    "white",     "black", "clear", "lightGray", "sidebar", "highlight", "separator", "background"};

std::optional<uint32_t> colorOf(rt::JsonRef v, bool dark) {
    if (!v) return std::nullopt;
    if (v.tag() == rt::JsonTag::String) {
        std::optional<rt::Str> s = v.asString();
        for (int32_t i = 0; i < 18; ++i)
            if (s && s->view() == kThemeNames[i]) return themeColour(i, dark);
        return std::nullopt;
    }
    if (v.tag() != rt::JsonTag::Object || v.count() < 1) return std::nullopt;
    std::optional<rt::Str> first = v.key(0);
    bool rgba = first && first->view() == "rgba";
    if (!first || (!rgba && first->view() != "rgb")) return std::nullopt;
    rt::JsonRef body = v[0];
    auto channel = [&](const char* name) -> uint32_t {
        rt::JsonRef c = body.tag() == rt::JsonTag::Object ? body.get(rt::Str(name)) : rt::JsonRef();
        if (!c || c.tag() != rt::JsonTag::Integer) return 0;
        return static_cast<uint32_t>(std::clamp<int64_t>(*c.asInt(), 0, 255));
    };
    uint32_t r = channel("red"), g = channel("green"), b = channel("blue"), a = 255;
    if (rgba) {
        double opacity = 1;
        rt::JsonRef o = body.tag() == rt::JsonTag::Object ? body.get(rt::Str("opacity")) : rt::JsonRef();
        if (o && (o.tag() == rt::JsonTag::Integer || o.tag() == rt::JsonTag::Float))
            opacity = o.asFloat().value_or(1);
        if (std::isnan(opacity)) opacity = 0;
        double scaled = std::floor(std::clamp(opacity, 0.0, 1.0) * 255 + 0.5);
        a = static_cast<uint32_t>(std::clamp(scaled, 0.0, 255.0));
    }
    return r | (g << 8) | (b << 16) | (a << 24);
}

} // namespace

// ---- runs ----

RichText ui_rich_normalize(rt::Str text, const rt::List<RichRun>& runs) {
    rt::List<RichRun> out;
    for (const RichRun& r : runs) {
        if (r.start >= r.end || r.style.plain()) continue;
        if (!out.empty()) {
            const RichRun& last = out[out.size() - 1];
            if (last.end == r.start && last.style == r.style) {
                uint64_t end = r.end;
                out.update(out.size() - 1, [&](RichRun& l) { l.end = end; });
                continue;
            }
        }
        out.push(r);
    }
    return RichText{std::move(text), std::move(out)};
}

rt::List<RichRun> ui_rich_cover_runs(const RichText& rich) {
    rt::List<RichRun> out;
    uint64_t cursor = 0;
    for (const RichRun& r : rich.runs) {
        if (r.start > cursor) out.push(RichRun{cursor, r.start, {}});
        out.push(r);
        cursor = r.end;
    }
    uint64_t n = rich.text.view().size();
    if (cursor < n) out.push(RichRun{cursor, n, {}});
    return out;
}

void ui_rich_replace(RichText& rich, uint64_t from, uint64_t to, std::string_view text,
                     const RichStyle& style) {
    std::string_view old = rich.text.view();
    checkRange(old, from, to);
    uint64_t c = text.size();
    rt::List<RichRun> emitted;
    bool inserted = c == 0;
    auto insertNew = [&] {
        if (!inserted) emitted.push(RichRun{from, from + c, style});
        inserted = true;
    };
    for (const RichRun& r : ui_rich_cover_runs(rich)) {
        uint64_t head = std::min(from, r.end);
        if (r.start < head) {
            if (r.start >= from) insertNew();
            emitted.push(RichRun{r.start, head, r.style});
        }
        uint64_t tail = std::max(to, r.start);
        if (tail < r.end) {
            // tail + d and end + d, with d = from + c - to, computed without going negative.
            uint64_t s = tail - to + from + c, e = r.end - to + from + c;
            if (s >= from) insertNew();
            emitted.push(RichRun{s, e, r.style});
        }
    }
    insertNew();
    std::string next;
    next.reserve(old.size() - (to - from) + c);
    next.append(old.substr(0, from)).append(text).append(old.substr(to));
    rich = ui_rich_normalize(rt::Str(next), emitted);
}

void ui_rich_overlay(RichText& rich, uint64_t from, uint64_t to, const RichStyle& style) {
    std::string_view t = rich.text.view();
    from = std::min<uint64_t>(from, t.size());
    to = std::min<uint64_t>(to, t.size());
    rt::List<RichRun> cover = ui_rich_cover_runs(rich);
    std::vector<Layer> layers;
    layers.reserve(cover.size() + 1);
    for (const RichRun& r : cover)
        layers.push_back({r.start, r.end, &r.style});
    layers.push_back({from, to, &style});
    rich = paintLayers(rich.text, layers);
}

RichStyle ui_rich_style_at(const RichText& rich, uint64_t position) {
    // Runs are sorted and disjoint: the last run starting at or before the position is the only candidate.
    const rt::List<RichRun>& runs = rich.runs;
    int64_t lo = 0, hi = runs.size();
    while (lo < hi) {
        int64_t mid = (lo + hi) / 2;
        if (runs[mid].start <= position)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo > 0 && runs[lo - 1].end > position) return runs[lo - 1].style;
    return {};
}

RichStyle ui_rich_typing_style(uint64_t view, const RichText& rich, uint64_t start, uint64_t end) {
    std::string_view t = rich.text.view();
    checkOffset(t, start, "selection start");
    checkOffset(t, std::max(start, end), "selection end");
    const PendingStyle& pending = pendingStyle();
    if (end <= start && pending.set && pending.view == view && pending.position == start)
        return pending.style;
    uint64_t p = start;
    if (p > 0 && t[p - 1] != '\n') {
        --p;
        while (p > 0 && (static_cast<unsigned char>(t[p]) & 0xC0) == 0x80)
            --p;
    }
    return ui_rich_style_at(rich, p);
}

void ui_rich_set_pending_typing_style(uint64_t view, uint64_t position, const RichStyle& style) {
    pendingStyle() = PendingStyle{true, view, position, style};
}

void ui_rich_clear_pending_typing_style() {
    pendingStyle() = PendingStyle{};
}

rt::List<uint64_t> ui_rich_char_offsets(std::string_view text) {
    rt::List<uint64_t> out;
    for (uint64_t v : charTable(text))
        out.push(v);
    return out;
}

// ---- JSON form ----

RichText ui_rich_from_json(const rt::Str& json) {
    rt::Result<rt::JsonValue> parsed = rt::JsonValue::parse(json);
    if (!parsed || parsed->ref().tag() != rt::JsonTag::Object) return {};
    rt::JsonRef doc = parsed->ref();
    rt::Str text;
    if (rt::JsonRef t = doc.get("text"_s); t && t.tag() == rt::JsonTag::String) text = *t.asString();
    std::vector<uint64_t> table = charTable(text.view());
    const int64_t n = static_cast<int64_t>(table.size()) - 1;

    rt::JsonRef runs = doc.get("runs"_s);
    std::vector<RichStyle> styles;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    if (runs && runs.tag() == rt::JsonTag::Array) {
        int64_t count = runs.count();
        for (int64_t i = 0; i < count; ++i) {
            rt::JsonRef r = runs[i];
            if (r.tag() != rt::JsonTag::Object) continue;
            int64_t si = 0, ei = 0;
            if (rt::JsonRef s = r.get("start"_s); s && s.tag() == rt::JsonTag::Integer)
                si = std::clamp<int64_t>(*s.asInt(), 0, n);
            if (rt::JsonRef e = r.get("end"_s); e && e.tag() == rt::JsonTag::Integer && *e.asInt() >= 0)
                ei = std::min<int64_t>(*e.asInt(), n);
            uint64_t a = table[si], b = table[ei];
            if (a >= b) continue;
            auto flag = [&](rt::JsonRef f) { return f && f.tag() == rt::JsonTag::Bool && *f.asBool(); };
            RichStyle st;
            st.bold = flag(r.get("bold"_s));
            st.italic = flag(r.get("italic"_s));
            st.underline = flag(r.get("underline"_s));
            st.strikethrough = flag(r.get("strikethrough"_s));
            if (rt::JsonRef z = r.get("size"_s);
                z && (z.tag() == rt::JsonTag::Integer || z.tag() == rt::JsonTag::Float)) {
                double v = z.asFloat().value_or(0);
                if (std::isfinite(v) && v > 0) st.size = v;
            }
            if (rt::JsonRef c = r.get("color"_s); c && !c.isNull()) {
                bool primary = c.tag() == rt::JsonTag::String && c.asString()->view() == "primary";
                if (!primary) st.color = rt::Str::adopt(rt_json_write_text(c.node(), 0));
            }
            if (rt::JsonRef f = r.get("font"_s);
                f && f.tag() == rt::JsonTag::String && !f.asString()->empty())
                st.font = *f.asString();
            styles.push_back(std::move(st));
            ranges.push_back({a, b});
        }
    }
    std::vector<Layer> layers;
    layers.reserve(styles.size());
    for (size_t i = 0; i < styles.size(); ++i)
        layers.push_back({ranges[i].first, ranges[i].second, &styles[i]});
    return paintLayers(text, layers);
}

rt::Str ui_rich_to_json(const RichText& rich) {
    std::vector<uint64_t> table = charTable(rich.text.view());
    auto index = [&](uint64_t offset) {
        return static_cast<int64_t>(std::lower_bound(table.begin(), table.end(), offset) - table.begin());
    };
    rt::JsonValue doc = rt::JsonValue::object();
    doc.insert("text"_s, rt::JsonValue::of(rich.text));
    rt::JsonValue runs = rt::JsonValue::array();
    for (const RichRun& r : rich.runs) {
        rt::JsonValue o = rt::JsonValue::object();
        o.insert("start"_s, rt::JsonValue::of(index(r.start)));
        o.insert("end"_s, rt::JsonValue::of(index(r.end)));
        const RichStyle& s = r.style;
        if (s.bold) o.insert("bold"_s, rt::JsonValue::of(true));
        if (s.italic) o.insert("italic"_s, rt::JsonValue::of(true));
        if (s.underline) o.insert("underline"_s, rt::JsonValue::of(true));
        if (s.strikethrough) o.insert("strikethrough"_s, rt::JsonValue::of(true));
        if (s.size) o.insert("size"_s, rt::JsonValue::of(*s.size));
        if (s.color) {
            rt::Result<rt::JsonValue> c = rt::JsonValue::parse(*s.color);
            if (c)
                o.insert("color"_s, std::move(c.value()));
            else
                o.insert("color"_s, rt::JsonValue::null());
        }
        if (s.font) o.insert("font"_s, rt::JsonValue::of(*s.font));
        runs.push(std::move(o));
    }
    doc.insert("runs"_s, std::move(runs));
    return doc.toText();
}

// ---- colours ----

std::optional<uint32_t> ui_rich_color_rgba(const rt::Str& colorJson, bool dark) {
    rt::Result<rt::JsonValue> v = rt::JsonValue::parse(colorJson);
    if (!v) return std::nullopt;
    return colorOf(v->ref(), dark);
}

std::optional<uint32_t> ui_rich_color_rgba(const rt::Str& colorJson) {
    return ui_rich_color_rgba(colorJson, svc::ui_is_dark());
}

// ---- layout ----

rt::List<LayoutRun> ui_rich_layout_runs(const RichText& rich, const FontKey& base) {
    rt::List<LayoutRun> out;
    for (const RichRun& r : rich.runs) {
        const RichStyle& s = r.style;
        LayoutRun lr;
        lr.start = r.start;
        lr.end = r.end;
        FontFamilyRef family = s.font ? ui_font_family(s.font->view()) : base.family;
        lr.fontKind = family.kind;
        lr.fontIndex = family.index;
        lr.size = s.size.value_or(base.size);
        lr.weight = s.bold ? std::max(base.weight, 700.0f) : base.weight;
        lr.italic = (s.italic || base.italic) ? 1 : 0;
        if (s.color)
            if (std::optional<uint32_t> c = ui_rich_color_rgba(*s.color)) {
                lr.hasColor = 1;
                lr.color = *c;
            }
        out.push(lr);
    }
    return out;
}

TextLayout ui_rich_text_layout(TextFormatCache& cache, const RichText& rich, const FontKey& base,
                               uint32_t defaultColor, bool wrap, double wrapWidth) {
    rt::List<LayoutRun> runs = ui_rich_layout_runs(rich, base);
    std::vector<LayoutRun> v(runs.begin(), runs.end());
    return ui_text_layout(cache, rich.text.view(), base, defaultColor, v, 0, 0, wrap, wrapWidth, 0);
}

} // namespace ui
