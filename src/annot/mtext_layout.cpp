// MTEXT layout: runs measured, cut into words, broken into lines at the reference width, stacked,
// aligned and placed at the attachment point, in the MTEXT's own frame.
#include "annot/mtext.hpp"

#include "annot/text.hpp"
#include "core/tables.hpp"
#include "shx/text.hpp"

#include <algorithm>
#include <cmath>

namespace zed::annot {

using namespace rt::literals;

namespace {

bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimEnd(std::string_view s) {
    while (!s.empty() && isWhite(s.back())) s.remove_suffix(1);
    return s;
}

bool sameStyle(const MTextRun& a, const MTextRun& b) {
    return a.height == b.height && a.width == b.width && a.oblique == b.oblique && a.tracking == b.tracking &&
           a.font == b.font && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.overline == b.overline && a.strikethrough == b.strikethrough && a.color == b.color &&
           a.verticalAlign == b.verticalAlign && a.shxKey == b.shxKey && a.bigFontKey == b.bigFontKey;
}

MTextPiece pieceOf(const MTextRun& run, const rt::Str& text, double x, double y, double height, double widthFactor,
                   double width) {
    MTextPiece p;
    p.text = text;
    p.x = x;
    p.y = y;
    p.height = height;
    p.widthFactor = widthFactor;
    p.oblique = run.oblique;
    p.font = run.font;
    p.bold = run.bold;
    p.italic = run.italic;
    p.underline = run.underline;
    p.overline = run.overline;
    p.strikethrough = run.strikethrough;
    p.color = run.color;
    p.width = width;
    p.shxKey = run.shxKey;
    p.bigFontKey = run.bigFontKey;
    p.descentRatio = run.descentRatio;
    return p;
}

struct LayoutState {
    rt::List<MTextLine> lines;
    rt::List<MTextWord> current;
    int64_t align = 0;
    double height = 0;

    void finish() {
        MTextLine line;
        line.words = current;
        line.width = lineWidth(current);
        double h = 0;
        bool counted = false;
        for (const MTextWord& w : current) {
            bool counts = w.run.kind == RunStacked || w.run.kind == RunTab || !w.blank;
            if (counts) {
                h = std::max(h, w.run.height);
                counted = true;
            }
        }
        if (!counted || !(h > 0)) {
            h = height;
            for (const MTextWord& w : current) h = std::max(h, w.run.height);
        }
        line.height = h;
        line.paragraphAlign = align;
        lines.push(std::move(line));
        current = {};
    }
};

} // namespace

TextStyleFont textStyleFont(const core::Drawing& drawing, const rt::Str& styleName) {
    std::optional<core::TextStyle> s = core::getTextStyle(drawing, styleName);
    if (!s) s = core::getTextStyle(drawing, "Standard"_s);
    TextStyleFont out;
    if (!s) {
        out.name = styleName;
        return out;
    }
    out.name = s->name;
    out.fontFile = s->font;
    out.bigFontFile = s->bigFont;
    out.fixedHeight = s->height;
    out.widthFactor = s->widthFactor;
    out.oblique = s->oblique;
    out.vertical = s->vertical;
    out.backward = s->backward;
    out.upsideDown = s->upsideDown;
    out.annotative = s->annotative;
    out.handle = s->handle;
    return out;
}

double measureRun(const MTextRun& run, const rt::Str& text, double height) {
    if (run.shxSource) return shx::measureText(text, height, *run.shxSource, run.bigFontSource);
    return measureTextWidth(text, height, run.font, run.bold, run.italic);
}

StackedSize stackedSize(const MTextRun& run) {
    const bool diagonal = run.separator.view() == "#";
    const double h = run.height * (diagonal ? 1.0 : 0.7);
    const double wn = measureRun(run, run.numerator, h) * run.width;
    const double wd = measureRun(run, run.denominator, h) * run.width;
    if (diagonal) return {wn + measureRun(run, "/"_s, h) * run.width + wd, h};
    return {std::max(wn, wd), h};
}

double lineWidth(const rt::List<MTextWord>& words) {
    double w = 0;
    for (int64_t i = 0; i < words.size(); ++i)
        w += i + 1 == words.size() ? words[i].trimmedWidth : words[i].advance;
    return w;
}

MTextBlock layoutRuns(const rt::List<MTextRun>& runs, double height, double width, int64_t attachment,
                      double lineSpacing) {
    LayoutState st;
    st.height = height;
    const bool wrap = width > 0;
    for (const MTextRun& run : runs) {
        if (run.paragraphAlign != 0) st.align = run.paragraphAlign;
        if (run.kind == RunLineBreak || run.kind == RunColumnBreak) {
            if (!st.current.empty()) {
                st.finish();
            } else {
                MTextLine empty;
                empty.height = st.height;
                empty.paragraphAlign = st.align;
                st.lines.push(std::move(empty));
            }
            if (run.kind == RunColumnBreak)
                st.lines.update(st.lines.size() - 1, [](MTextLine& l) { l.columnBreak = true; });
            st.align = 0;
            continue;
        }
        st.height = run.height;
        rt::List<MTextWord> words;
        if (run.kind == RunTab) {
            words.push(MTextWord{run, rt::Str(), 4 * run.height, 0.0, true});
        } else if (run.kind == RunStacked) {
            double w = stackedSize(run).width;
            words.push(MTextWord{run, rt::Str(), w, w, false});
        } else {
            // Words end after their trailing spaces: split before a non-space that follows a space.
            std::string_view t = run.text.view();
            size_t start = 0;
            const double scale = run.width * run.tracking;
            for (size_t k = 1; k <= t.size(); ++k) {
                if (k < t.size() && !(t[k] != ' ' && t[k - 1] == ' ')) continue;
                std::string_view w = t.substr(start, k - start);
                start = k;
                rt::Str ws(w);
                double advance = measureRun(run, ws, run.height) * scale;
                std::string_view trimmed = trimEnd(w);
                double trimmedWidth =
                    trimmed.size() == w.size() ? advance : measureRun(run, rt::Str(trimmed), run.height) * scale;
                words.push(MTextWord{run, ws, advance, trimmedWidth, trimmed.empty()});
            }
        }
        for (const MTextWord& word : words) {
            if (wrap && !st.current.empty() && !word.blank) {
                const MTextWord& last = st.current.back();
                double w = lineWidth(st.current) + last.advance - last.trimmedWidth + word.trimmedWidth;
                if (w > width * 1.000001) st.finish();
            }
            if (st.current.empty() && word.blank && word.run.kind == RunText && wrap && !st.lines.empty()) continue;
            st.current.push(word);
        }
    }
    if (!st.current.empty() || st.lines.empty()) st.finish();

    // Baselines, block size and attachment.
    const double s = lineSpacing > 0 ? lineSpacing : 1.0;
    rt::List<double> baselines;
    double b = 0;
    for (int64_t i = 0; i < st.lines.size(); ++i) {
        b = i == 0 ? -st.lines[i].height : b - st.lines[i].height * 5.0 / 3.0 * s;
        baselines.push(b);
    }
    double W = width;
    if (!(W > 0)) {
        W = 0;
        for (const MTextLine& l : st.lines) W = std::max(W, l.width);
    }
    const double D = -baselines.back();
    const int64_t a = attachment >= 1 && attachment <= 9 ? attachment : 1;
    const int64_t col = (a - 1) % 3, row = (a - 1) / 3;
    MTextBlock block;
    block.xOffset = col == 0 ? 0 : col == 1 ? -W / 2 : -W;
    block.yOffset = row == 0 ? 0 : row == 1 ? D / 2 : D;
    block.width = W;
    block.depth = D;
    block.lineCount = st.lines.size();

    for (int64_t li = 0; li < st.lines.size(); ++li) {
        const MTextLine& line = st.lines[li];
        const double base = baselines[li] + block.yOffset;
        block.lineBaselines.push(base);
        block.lineHeights.push(line.height);
        block.columnBreaks.push(line.columnBreak);
        int64_t h = line.paragraphAlign >= 1 && line.paragraphAlign <= 3 ? line.paragraphAlign - 1 : col;
        double x = h == 0 ? block.xOffset : h == 1 ? block.xOffset + (W - line.width) / 2 : block.xOffset + W - line.width;
        const rt::List<MTextWord>& words = line.words;
        int64_t k = 0;
        while (k < words.size()) {
            const MTextWord& word = words[k];
            const MTextRun& run = word.run;
            if (run.kind == RunTab) {
                x += word.advance;
                ++k;
                continue;
            }
            if (run.kind == RunStacked) {
                StackedSize ss = stackedSize(run);
                const double hh = ss.textHeight, H = run.height;
                const double wn = measureRun(run, run.numerator, hh) * run.width;
                const double wd = measureRun(run, run.denominator, hh) * run.width;
                const std::string_view sep = run.separator.view();
                auto place = [&](const rt::Str& text, double px, double py, double w, bool underline) {
                    if (text.empty()) return;
                    MTextPiece p = pieceOf(run, text, px, py, hh, run.width, w);
                    p.underline = underline;
                    p.overline = false;
                    p.strikethrough = false;
                    block.pieces.push(std::move(p));
                    block.pieceLines.push(li);
                };
                if (sep == "#") {
                    const double ws = measureRun(run, "/"_s, hh) * run.width;
                    place(run.numerator, x, base + 0.35 * hh, wn, false);
                    place("/"_s, x + wn, base, ws, false);
                    place(run.denominator, x + wn + ws, base - 0.15 * hh, wd, false);
                } else if (sep == "^") {
                    place(run.numerator, x, base + 0.5 * H + 0.1 * hh, wn, false);
                    place(run.denominator, x, base + 0.5 * H - 0.1 * hh - hh, wd, false);
                } else {
                    place(run.numerator, x + (ss.width - wn) / 2, base + 0.5 * H + 0.1 * hh, wn, true);
                    place(run.denominator, x + (ss.width - wd) / 2, base + 0.5 * H - 0.1 * hh - hh, wd, false);
                }
                x += ss.width;
                ++k;
                continue;
            }
            // A group of text words of one style becomes one piece.
            int64_t end = k + 1;
            while (end < words.size() && words[end].run.kind == RunText && sameStyle(words[end].run, run)) ++end;
            std::string joined;
            double advance = 0;
            for (int64_t m = k; m < end; ++m) {
                joined += words[m].text.view();
                advance += words[m].advance;
            }
            const bool endsLine = end == words.size();
            if (endsLine) joined = std::string(trimEnd(joined));
            if (!joined.empty()) {
                double y = base;
                if (run.height < line.height) {
                    if (run.verticalAlign == 2) y += line.height - run.height;
                    else if (run.verticalAlign == 1) y += (line.height - run.height) / 2;
                }
                rt::Str text(joined);
                double w = endsLine ? measureRun(run, text, run.height) * run.width * run.tracking : advance;
                block.pieces.push(pieceOf(run, text, x, y, run.height, run.width * run.tracking, w));
                block.pieceLines.push(li);
            }
            x += advance;
            k = end;
        }
    }
    return block;
}

MTextBlock layoutMtext(const core::Drawing& drawing, const core::MTextData& payload, const shx::ShxFontMap* shxFonts) {
    const TextStyleFont style = textStyleFont(drawing, payload.style);
    double height = payload.height > 0 && std::isfinite(payload.height) ? payload.height
                    : style.fixedHeight > 0                             ? style.fixedHeight
                                                                        : drawing.header.textSize;
    rt::List<MTextRun> runs = mtextRuns(payload.contents, height, style.name, style.fontFile, style.bigFontFile,
                                        style.fixedHeight, style.widthFactor, style.oblique, shxFonts);
    const int64_t attachment = payload.attachment >= 1 && payload.attachment <= 9 ? payload.attachment : 1;
    return layoutRuns(runs, height, payload.refWidth, attachment, payload.lineSpacingFactor);
}

MTextExtents mtextExtents(const core::Drawing& drawing, const core::MTextData& payload,
                          const shx::ShxFontMap* shxFonts) {
    MTextExtents e;
    e.block = layoutMtext(drawing, payload, shxFonts);
    e.width = e.block.width;
    e.height = e.block.depth;
    return e;
}

} // namespace zed::annot
