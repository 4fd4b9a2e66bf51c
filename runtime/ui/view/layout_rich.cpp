// The rich text editor's layout: every run of the document with its own family, size, weight,
// slant and colour, an input-method composition shown in place, wrapped at the editor's width.
#include "ui/input/input_keys.hpp"
#include "ui/view/layout_internal.hpp"
#include "ui/text/rich.hpp"

#include <vector>

namespace ui::lay {

namespace {

bool onBoundary(std::string_view text, int64_t at) {
    return at >= static_cast<int64_t>(text.size()) ||
           (static_cast<unsigned char>(text[static_cast<size_t>(at)]) & 0xC0) != 0x80;
}

// The document as shown: a composition in progress replaces the editor's selection, in the style
// of the text before it.
RichText shownDocument(const LayoutContext& ctx, const ViewNode& node) {
    RichText doc = ui_rich_document_of(node).value_or(RichText{});
    if (ctx.compositionOwner != node.key || !ctx.compositionText) return doc;
    int64_t start = ctx.compositionStart, end = ctx.compositionEnd;
    std::string_view text = doc.text.view();
    if (!(0 <= start && start <= end && end <= static_cast<int64_t>(text.size()))) return doc;
    if (!onBoundary(text, start) || !onBoundary(text, end)) return doc;
    RichStyle style = ui_rich_style_at(doc, static_cast<uint64_t>(start));
    ui_rich_replace(doc, static_cast<uint64_t>(start), static_cast<uint64_t>(end),
                    ctx.compositionText->view(), style);
    return doc;
}

svc::TextLayout layoutAt(LayoutContext& ctx, const ViewNode& node, double width) {
    RichText doc = shownDocument(ctx, node);
    std::vector<svc::StyleRun> runs;
    for (const RichRun& r : doc.runs) {
        const RichStyle& s = r.style;
        svc::StyleRun run;
        run.start = static_cast<int64_t>(r.start);
        run.end = static_cast<int64_t>(r.end);
        if (s.font) {
            run.hasFamily = true;
            run.family = svc::ui_font_family(s.font->view());
        }
        run.size = s.size.value_or(node.style.size);
        run.weight = s.bold ? std::max(node.style.weight, 700.0f) : node.style.weight;
        run.italic = (s.italic || node.style.italic) ? 1 : 0;
        if (s.color)
            if (std::optional<uint32_t> c = ui_rich_color_rgba(*s.color)) {
                run.hasColour = true;
                run.colour = *c;
            }
        runs.push_back(run);
    }
    svc::TextLayoutRequest request = ui_text_request(doc.text.view(), node.style, true, width);
    request.styleRuns = runs.data();
    request.styleRunCount = static_cast<int64_t>(runs.size());
    return svc::ui_text_layout(*ctx.text, request);
}

} // namespace

Size measureRichEditor(LayoutContext& ctx, ViewNode& node, double iw, double ih) {
    double W = finite(iw) ? std::max(iw, 80.0) : 320;
    node.layout.text = layoutAt(ctx, node, W);
    node.layout.extraHeight = node.layout.text.height() + 12;
    return {W, finite(ih) ? std::max(ih, 60.0) : 200};
}

void placeRichEditor(LayoutContext& ctx, ViewNode& node) {
    node.layout.text = layoutAt(ctx, node, std::max(node.layout.content.width, 1.0));
    node.layout.extraHeight = node.layout.text.height() + 12;
}

} // namespace ui::lay
