// Sizes of texts, controls and media views, and the inner parts of pickers, colour pickers, fields
// and disclosure groups.
#include "ui/view/controls.hpp"
#include "ui/text/highlight.hpp"
#include "ui/view/layout_internal.hpp"
#include "ui/view/mod.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ui {

using namespace lay;

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr std::string_view kBullet = "\xE2\x80\xA2";

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Keeps the first `limit` lines of a layout.
svc::TextLayout firstLines(const svc::TextLayout& layout, int64_t limit) {
    std::vector<svc::TextLine> lines;
    double width = 0;
    for (int64_t i = 0; i < limit && i < layout.lineCount(); ++i) {
        lines.push_back(layout.line(i));
        width = std::max(width, layout.line(i).width);
    }
    double height = layout.lineHeight() * static_cast<double>(lines.size());
    return svc::TextLayout::make(width, height, layout.lineHeight(), lines.data(),
                                 static_cast<int64_t>(lines.size()));
}

} // namespace

svc::TextLayoutRequest ui_text_request(std::string_view text, const ViewTextStyle& style, bool wrap,
                                       double width) {
    svc::TextLayoutRequest r;
    r.text = text;
    r.style = svc::TextBaseStyle{style.family, style.size, style.weight, style.italic};
    r.colour = style.colour;
    r.wrap = wrap && std::isfinite(width);
    r.wrapWidth = width;
    r.alignment = style.textAlignment;
    return r;
}

svc::TextLayout ui_layout_label(const svc::TextService& service, std::string_view text,
                                const ViewTextStyle& style, bool wrap, double width) {
    return svc::ui_text_layout(service, ui_text_request(text, style, wrap, width));
}

svc::TextLayout ui_layout_ellipsized_prefix(const svc::TextService& service, std::string_view text,
                                            size_t prefixBytes, const ViewTextStyle& style, bool wrap,
                                            double width) {
    std::string cut(text.substr(0, std::min(prefixBytes, text.size())));
    cut += kEllipsis;
    return ui_layout_label(service, cut, style, wrap, width);
}

TextResult ui_layout_text(const svc::TextService& service, std::string_view text, const ViewTextStyle& style,
                          bool wrap, double width) {
    TextResult result;
    result.layout = ui_layout_label(service, text, style, wrap, width);
    int64_t limit = style.lineLimit;
    if (limit <= 0 || result.layout.lineCount() <= limit) return result;

    const svc::TextLine& last = result.layout.line(limit - 1);
    std::vector<size_t> candidates;
    candidates.push_back(static_cast<size_t>(last.start));
    for (int64_t i = last.start + 1; i < last.end; ++i)
        if (!isContinuation(static_cast<unsigned char>(text[static_cast<size_t>(i)])))
            candidates.push_back(static_cast<size_t>(i));
    if (last.end > last.start) candidates.push_back(static_cast<size_t>(last.end));

    svc::TextLayout current = ui_layout_ellipsized_prefix(service, text, candidates[0], style, wrap, width);
    bool fittedBeyondFirst = false;
    size_t lo = 0, hi = candidates.size() - 1;
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        svc::TextLayout attempt =
            ui_layout_ellipsized_prefix(service, text, candidates[mid], style, wrap, width);
        if (attempt.lineCount() > limit) {
            hi = mid - 1;
        } else {
            current = std::move(attempt);
            lo = mid;
            fittedBeyondFirst = true;
        }
    }
    if (!fittedBeyondFirst && current.lineCount() > limit) current = firstLines(current, limit);
    result.layout = std::move(current);
    result.truncated = true;
    return result;
}

svc::TextLayout ui_layout_secure_text(const svc::TextService& service, std::string_view text,
                                      const ViewTextStyle& style) {
    std::string masked;
    std::vector<int64_t> realOffset; // bullet byte offset -> real byte offset
    for (size_t i = 0; i < text.size();) {
        size_t len = 1;
        while (i + len < text.size() && isContinuation(static_cast<unsigned char>(text[i + len])))
            ++len;
        for (size_t k = 0; k < kBullet.size(); ++k)
            realOffset.push_back(static_cast<int64_t>(i));
        masked += kBullet;
        i += len;
    }
    realOffset.push_back(static_cast<int64_t>(text.size()));
    svc::TextLayout shown = ui_layout_label(service, masked, style, false, 0);
    std::vector<svc::TextLine> lines;
    for (int64_t i = 0; i < shown.lineCount(); ++i) {
        svc::TextLine l = shown.line(i);
        auto map = [&](int64_t at) {
            return realOffset[static_cast<size_t>(
                std::clamp<int64_t>(at, 0, static_cast<int64_t>(masked.size())))];
        };
        lines.push_back({map(l.start), map(l.end), l.width});
    }
    return svc::TextLayout::make(shown.width(), shown.height(), shown.lineHeight(), lines.data(),
                                 static_cast<int64_t>(lines.size()));
}

std::string ui_layout_insert_preedit(const LayoutContext& ctx, uint64_t nodeKey, std::string_view text) {
    std::string out(text);
    if (ctx.compositionOwner != nodeKey || !ctx.compositionText) return out;
    int64_t start = ctx.compositionStart, end = ctx.compositionEnd, n = static_cast<int64_t>(text.size());
    if (!(0 <= start && start <= end && end <= n)) return out;
    auto boundary = [&](int64_t at) {
        return at == n || !isContinuation(static_cast<unsigned char>(text[static_cast<size_t>(at)]));
    };
    if (!boundary(start) || !boundary(end)) return out;
    out.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), ctx.compositionText->view());
    return out;
}

rt::Str ui_binding_text(const Closure& binding) {
    const auto* s = static_cast<const rt::Str*>(binding.address());
    return s ? *s : rt::Str();
}

rt::Str ui_media_time_text(double seconds) {
    double s = std::isfinite(seconds) ? std::floor(std::max(seconds, 0.0)) : 0;
    int64_t total = static_cast<int64_t>(std::min(s, 9.0e15));
    char buffer[48];
    if (total < 3600)
        std::snprintf(buffer, sizeof(buffer), "%lld:%02lld", static_cast<long long>(total / 60),
                      static_cast<long long>(total % 60));
    else
        std::snprintf(buffer, sizeof(buffer), "%lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                      static_cast<long long>((total / 60) % 60), static_cast<long long>(total % 60));
    return rt::Str(buffer);
}

std::string ui_code_line_numbers(int64_t lineCount) {
    int64_t count = std::max<int64_t>(lineCount, 1);
    int digits = static_cast<int>(std::to_string(count).size());
    int d = std::max(digits, 2);
    std::string out;
    for (int64_t i = 1; i <= count; ++i) {
        std::string n = std::to_string(i);
        if (i > 1) out += '\n';
        out.append(static_cast<size_t>(d) - std::min<size_t>(n.size(), static_cast<size_t>(d)), ' ');
        out += n;
    }
    return out;
}

namespace {

svc::TextLayoutRequest codeRequest(std::string_view text, uint32_t colour, uint8_t alignment) {
    svc::TextLayoutRequest r;
    r.text = text;
    r.style = svc::TextBaseStyle{svc::ui_font_family("monospaced"), 13, 400, 0};
    r.colour = colour;
    r.fixedLineHeight = true;
    r.lineHeight = 20;
    r.alignment = alignment;
    return r;
}

} // namespace

svc::TextLayout ui_code_layout(const svc::TextService& service, std::string_view text) {
    std::vector<HighlightSpan> spans = ui_code_highlight(text);
    std::vector<svc::ColourRun> runs;
    runs.reserve(spans.size());
    for (const HighlightSpan& s : spans)
        runs.push_back({s.start, s.end, s.colour});
    svc::TextLayoutRequest r = codeRequest(text, svc::ui_is_dark() ? 0xFFF7F5F5u : 0xFF1F1D1Du, 0);
    r.runs = runs.data();
    r.runCount = static_cast<int64_t>(runs.size());
    return svc::ui_text_layout(service, r);
}

svc::TextLayout ui_code_gutter_layout(const svc::TextService& service, std::string_view numbers) {
    return svc::ui_text_layout(service,
                               codeRequest(numbers, svc::ui_is_dark() ? 0xFF736E6Eu : 0xFFA6A0A0u, 2));
}

namespace lay {

namespace {

std::string_view payloadText(const ViewNode& node) {
    if (const auto* t = node.as<TextPayload>()) return t->text.view();
    return {};
}

Size pictureSize(const ViewNode& node, double naturalW, double naturalH, double iw, double ih, bool svg) {
    naturalW = std::max(naturalW, 1.0);
    naturalH = std::max(naturalH, 1.0);
    double s = std::fmin(iw / naturalW, ih / naturalH);
    bool fixed = (node.width && !std::isnan(*node.width)) || (node.height && !std::isnan(*node.height));
    if (svg) {
        if (!fixed) s = 1;
    } else if (!fixed || !std::isfinite(s)) {
        s = std::fmin(s, 1.0);
    }
    if (!std::isfinite(s)) s = 1;
    return {naturalW * s, naturalH * s};
}

Size measureField(LayoutContext& ctx, ViewNode& node, double iw) {
    const auto* p = node.as<FieldPayload>();
    std::string text = ui_layout_insert_preedit(ctx, node.key, ui_binding_text(p->binding).view());
    LayoutResult& out = node.layout;
    out.empty = text.empty();
    if (p->lines <= 1) {
        out.text2 = ui_layout_label(*ctx.text, p->placeholder.view(), node.style, false, 0);
        out.text = p->secure ? ui_layout_secure_text(*ctx.text, text, node.style)
                             : ui_layout_label(*ctx.text, text, node.style, false, 0);
        double m = std::max(out.text.width(), out.text2.width());
        double e = p->search ? 34 : 0;
        double w = std::min(std::max(m + 16 + e, 120.0), std::max(iw, 60.0));
        return {w, std::max(out.text.height(), out.text2.height()) + 12};
    }
    double W = finite(iw) ? std::max(iw, 60.0) : 240;
    double wrapAt = std::max(W - 24, 1.0);
    out.text = ui_layout_label(*ctx.text, text, node.style, true, wrapAt);
    out.text2 = ui_layout_label(*ctx.text, p->placeholder.view(), node.style, true, wrapAt);
    svc::TextLayout x = ui_layout_label(*ctx.text, "X", node.style, false, 0);
    out.extraHeight = out.text.height() + 12;
    return {W, x.height() * static_cast<double>(p->lines) + 12};
}

Size measureStepper(LayoutContext& ctx, ViewNode& node) {
    const auto* p = node.as<StepperPayload>();
    double value = 0;
    if (const void* a = p->binding.address())
        value = p->integer ? static_cast<double>(*static_cast<const int64_t*>(a))
                           : *static_cast<const double*>(a);
    std::string text = formatDecimals(value, p->decimals);
    node.layout.text = ui_layout_label(*ctx.text, text, node.style, false, 0);
    return {std::max(node.layout.text.width() + 16, 36.0) + 52,
            std::max(node.layout.text.height() + 8, 24.0)};
}

Size measureCodeEditor(LayoutContext& ctx, ViewNode& node, double iw, double ih) {
    const auto* p = node.as<EditorPayload>();
    std::string text = ui_layout_insert_preedit(ctx, node.key, ui_binding_text(p->binding).view());
    LayoutResult& out = node.layout;
    out.text = ui_code_layout(*ctx.text, text);
    out.text2 =
        ui_code_gutter_layout(*ctx.text, ui_code_line_numbers(std::max<int64_t>(out.text.lineCount(), 1)));
    out.extraWidth = out.text2.width() + 22;
    out.extraHeight = out.text.height() + 20;
    return {finite(iw) ? std::max(iw, 160.0) : 480, finite(ih) ? std::max(ih, 80.0) : 320};
}

Size measureVideo(LayoutContext& ctx, ViewNode& node, double iw, double ih) {
    VideoInfo info;
    if (ctx.maps) {
        auto it = ctx.maps->videos.find(node.key);
        if (it != ctx.maps->videos.end()) info = it->second;
    }
    double nw = 320, nh = 180;
    if (info.naturalSize) {
        nw = info.naturalSize->first;
        nh = info.naturalSize->second;
    }
    ViewTextStyle small = node.style;
    small.size = 11;
    std::string label =
        ui_media_time_text(info.position).str() + " / " + ui_media_time_text(info.duration).str();
    node.layout.text = ui_layout_label(*ctx.text, label, small, false, 0);
    return pictureSize(node, nw, nh, iw, ih, false);
}

Size measureSvg(const ViewNode& node, double iw, double ih) {
    const auto* p = node.as<IconPayload>();
    std::optional<svc::SvgSize> natural =
        p ? svc::ui_svg_document(p->svg.view(), node.style.colour, node.style.size) : std::nullopt;
    if (!natural) return {16, 16};
    return pictureSize(node, natural->width, natural->height, iw, ih, true);
}

} // namespace

void relayoutText(LayoutContext& ctx, ViewNode& node, double width) {
    TextResult r = ui_layout_text(*ctx.text, payloadText(node), node.style, true, std::max(width, 0.0));
    node.layout.truncated = r.truncated;
    double lastWidth = r.layout.lineCount() > 0 ? r.layout.line(r.layout.lineCount() - 1).width : 0;
    node.layout.contentWidth = std::max(r.layout.width(), std::min(lastWidth, width));
    node.layout.contentHeight = r.layout.height();
    node.layout.text = std::move(r.layout);
}

Size measureLeaf(LayoutContext& ctx, ViewNode& node, double iw, double ih) {
    LayoutResult& out = node.layout;
    switch (node.kind) {
    case ViewKind::Text: {
        TextResult r = ui_layout_text(*ctx.text, payloadText(node), node.style, finite(iw), iw);
        out.truncated = r.truncated;
        double lastWidth = r.layout.lineCount() > 0 ? r.layout.line(r.layout.lineCount() - 1).width : 0;
        Size s{std::max(r.layout.width(), std::min(lastWidth, iw)), r.layout.height()};
        out.text = std::move(r.layout);
        return s;
    }
    case ViewKind::Button: {
        const auto* p = node.as<ButtonPayload>();
        out.text = ui_layout_label(*ctx.text, p ? p->title.view() : "", node.style, false, 0);
        return {out.text.width() + 28, out.text.height() + 12};
    }
    case ViewKind::Toggle: {
        const auto* p = node.as<TogglePayload>();
        if (!p || p->label.empty()) return {38, 22};
        out.text = ui_layout_label(*ctx.text, p->label.view(), node.style, false, 0);
        return {out.text.width() + 8 + 38, std::max(out.text.height(), 22.0)};
    }
    case ViewKind::TextField:
        return measureField(ctx, node, iw);
    case ViewKind::Divider:
        return {1, 1};
    case ViewKind::Icon: {
        const auto* p = node.as<IconPayload>();
        if (p && p->hasName) {
            double side = std::round(node.style.size * 1.15);
            return {side, side};
        }
        return measureSvg(node, iw, ih);
    }
    case ViewKind::Image: {
        const auto* p = node.as<ImagePayload>();
        if (!p || !p->picture.ok) return {64, 64};
        return pictureSize(node, static_cast<double>(p->picture.pixelWidth),
                           static_cast<double>(p->picture.pixelHeight), iw, ih, false);
    }
    case ViewKind::VideoPlayer:
        return measureVideo(ctx, node, iw, ih);
    case ViewKind::WebView:
    case ViewKind::Canvas:
    case ViewKind::Scene3D:
        return {finite(iw) ? iw : 300, finite(ih) ? ih : 150};
    case ViewKind::Slider:
        return {std::max(std::min(iw, 160.0), 60.0), 22};
    case ViewKind::Stepper:
        return measureStepper(ctx, node);
    case ViewKind::Swatch:
        return {18, 18};
    case ViewKind::Markdown: {
        double W = finite(iw) ? iw : 480;
        const auto* p = node.as<MarkdownPayload>();
        out.markdown = p ? ui_markdown_layout_hook(ctx, *p, node.style, W) : MarkdownLayout{};
        return {W, out.markdown.get().height};
    }
    case ViewKind::RichTextEditor:
        return measureRichEditor(ctx, node, iw, ih);
    case ViewKind::CodeEditor:
        return measureCodeEditor(ctx, node, iw, ih);
    default:
        // Kinds without content of their own (Spacer and any container laid out elsewhere).
        return {0, 0};
    }
}

void placeLeaf(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    if (node.kind == ViewKind::RichTextEditor) placeRichEditor(ctx, node);
    if (node.kind != ViewKind::TextField) return;
    const auto* p = node.as<FieldPayload>();
    if (!p || p->lines <= 1) return;
    std::string text = ui_layout_insert_preedit(ctx, node.key, ui_binding_text(p->binding).view());
    double wrapAt = std::max(node.layout.content.width - 24, 1.0);
    node.layout.text = ui_layout_label(*ctx.text, text, node.style, true, wrapAt);
    node.layout.text2 = ui_layout_label(*ctx.text, p->placeholder.view(), node.style, true, wrapAt);
    node.layout.extraHeight = node.layout.text.height() + 12;
    (void)inner;
}

// ---- pickers ----

namespace {

std::optional<size_t> selectedOption(const ViewNode& picker) {
    const auto* p = picker.as<PickerPayload>();
    void* selected = p ? p->selection.address() : nullptr;
    if (!selected) return std::nullopt;
    for (size_t i = 0; i < picker.children.size(); ++i) {
        const ViewNode& c = picker.children[i];
        if (c.extras && c.extras->tag.matches(selected)) return i;
    }
    return std::nullopt;
}

uint8_t pickerStyle(const ViewNode& node) {
    const auto* p = node.as<PickerPayload>();
    return p ? p->style : 0;
}

} // namespace

Size measurePicker(LayoutContext& ctx, ViewNode& node, double iw, double ih) {
    uint8_t style = pickerStyle(node);
    double w = 0, h = 0;
    size_t n = 0;
    if (style == 1) {
        eachChild(node, [&](ViewNode& c) {
            Size s = measureChild(ctx, c, std::max(iw - 22, 0.0), ih, node);
            w = maxOf(w, s.width);
            h += (n > 0 ? 6 : 0) + std::max(s.height, 16.0);
            ++n;
        });
        return {w + 22, h};
    }
    if (style == 2) {
        eachChild(node, [&](ViewNode& c) {
            Size s = measureChild(ctx, c, kInf, kInf, node);
            w = maxOf(w, s.width);
            h = maxOf(h, s.height);
        });
        return {w + 42, h + 12};
    }
    eachChild(node, [&](ViewNode& c) {
        Size s = measureChild(ctx, c, iw, ih, node);
        w += s.width + 24;
        h = maxOf(h, s.height + 10);
    });
    return {w + 4, h + 4};
}

void placePicker(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    uint8_t style = pickerStyle(node);
    std::vector<HitRect>& hits = node.layout.hitRects.edit();
    hits.clear();
    double x = inner.x, y = inner.y;
    if (style == 1) {
        double rowY = y;
        int64_t i = 0;
        eachChild(node, [&](ViewNode& c) {
            double rowH = std::max(c.layout.measuredHeight, 16.0);
            double w = std::min(c.layout.measuredWidth, std::max(inner.width - 22, 0.0));
            placeChild(ctx, c, x + 22, rowY + (rowH - c.layout.measuredHeight) / 2, w,
                       c.layout.measuredHeight);
            hits.push_back({x, rowY, w + 22, rowH, i++});
            rowY += rowH + 6;
        });
        return;
    }
    if (style == 2) {
        bool open = ctx.maps && ctx.maps->openPicker != 0 && ctx.maps->openPicker == node.key;
        if (open) {
            double largestW = 0, largestH = 0;
            size_t n = 0;
            eachChild(node, [&](ViewNode& c) {
                largestW = maxOf(largestW, c.layout.measuredWidth);
                largestH = maxOf(largestH, c.layout.measuredHeight);
                ++n;
            });
            double a = n > 0 ? std::max(20.0, largestH) + 4 : 24;
            double V = std::max(largestW + 42, inner.width);
            double menuH = static_cast<double>(n) * a + 8;
            double top = inner.y + inner.height + 4;
            if (top + menuH > ctx.windowHeight - 4) {
                double above = inner.y - 4 - menuH;
                if (above >= 4) top = above;
            }
            double left = std::max(std::min(inner.x, ctx.windowWidth - V - 4), 4.0);
            int64_t i = 0;
            eachChild(node, [&](ViewNode& c) {
                double rowTop = top + 4 + static_cast<double>(i) * a;
                hits.push_back({left + 4, rowTop, V - 8, a, i});
                placeChild(ctx, c, left + 26, rowTop + (a - c.layout.measuredHeight) / 2,
                           c.layout.measuredWidth, c.layout.measuredHeight);
                ++i;
            });
            return;
        }
        std::optional<size_t> selected = selectedOption(node);
        for (size_t i = 0; i < node.children.size(); ++i) {
            ViewNode& c = node.children[i];
            if (c.hidden) continue;
            if (selected && *selected == i)
                placeChild(ctx, c, inner.x + 10, inner.y + (inner.height - c.layout.measuredHeight) / 2,
                           c.layout.measuredWidth, c.layout.measuredHeight);
            else
                placeChild(ctx, c, inner.x, inner.y, 0, 0);
        }
        return;
    }
    double segX = x + 2;
    int64_t i = 0;
    eachChild(node, [&](ViewNode& c) {
        double cw = c.layout.measuredWidth, ch = c.layout.measuredHeight;
        placeChild(ctx, c, segX + 12, y + 2 + (inner.height - 4 - ch) / 2, cw, ch);
        hits.push_back({segX, y + 2, cw + 24, inner.height - 4, i++});
        segX += cw + 24;
    });
}

// ---- colour picker ----

Size measureColorPicker(LayoutContext& ctx, ViewNode& node, double, double) {
    eachChild(node, [&](ViewNode& c) { measureChild(ctx, c, kInf, kInf, node); });
    return {44, 24};
}

void placeColorPicker(LayoutContext& ctx, ViewNode& node) {
    if (node.children.empty() || node.children.front().hidden) return;
    ViewNode& panel = node.children.front();
    const Rect& f = node.layout.frame;
    double pw = panel.layout.measuredWidth, ph = panel.layout.measuredHeight;
    double x = std::max(std::min(f.x, ctx.windowWidth - pw - 4), 4.0);
    double y = f.y + f.height + 4;
    if (y + ph > ctx.windowHeight - 4) {
        y = f.y - 4 - ph;
        if (y < 4) y = std::max(ctx.windowHeight - 4 - ph, 4.0);
    }
    placeChild(ctx, panel, x, y, pw, ph);
}

// ---- disclosure group ----

Size measureDisclosure(LayoutContext& ctx, ViewNode& node, double iw, double ih) {
    const auto* p = node.as<DisclosurePayload>();
    node.layout.text = ui_layout_label(*ctx.text, p ? p->title.view() : "", node.style, false, 0);
    double headerW = node.layout.text.width() + 22;
    double J = std::max(node.layout.text.height(), 16.0) + 6;
    node.layout.hitRects.assign(1, HitRect{0, 0, headerW, J, 0});
    if (countChildren(node) == 0) return {headerW, J};
    Size s = ui_layout_measure_stack(ctx, node, 4, true, std::max(iw - 18, 0.0), std::max(ih - J - 4, 0.0),
                                     node.style);
    return {std::max(headerW, s.width + 18), J + s.height + 4};
}

void placeDisclosure(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    double J = std::max(node.layout.text.height(), 16.0) + 6;
    node.layout.hitRects.assign(1, HitRect{inner.x, inner.y, inner.width, J, 0});
    Rect body{inner.x + 18, inner.y + J + 4, std::max(inner.width - 18, 0.0),
              std::max(inner.height - J - 4, 0.0)};
    ui_layout_place_stack(ctx, node, 4, 0, true, body);
}

} // namespace lay
} // namespace ui
