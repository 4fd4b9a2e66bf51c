// MTEXT: its format codes read into styled runs, and the runs laid out into placed pieces.
//
// The contents string carries in-line codes (font, height, width, slant, tracking, colour,
// decorations, alignment, breaks, tabs, stacked fractions). mtextRuns reads it into runs, each a
// piece of plain text (or a break, tab or fraction) with the complete style in force; layoutMtext
// measures, wraps, stacks, aligns and places them in the MTEXT's own frame (origin at the
// insertion point, x along the text, y up):
//
//     annot::MTextBlock b = annot::layoutMtext(drawing, mtextPayload);
//     for (const annot::MTextPiece& p : b.pieces) draw(p.text, p.x, p.y, p.height);
//     // b.width, b.depth: the block's size; b.lineBaselines: one per line
//
// The loaded stroke fonts are handed in (the drawing keeps only their names); without them every
// font is drawn and measured as TrueType.
#pragma once

#include "core/drawing_types.hpp"
#include "shx/parse.hpp"

#include <optional>

namespace zed::annot {

enum MTextRunKind : int64_t { RunText = 0, RunLineBreak = 1, RunColumnBreak = 2, RunStacked = 3, RunTab = 4 };

struct MTextRunStyle {
    double height = 1.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    double tracking = 1.0;
    rt::Str font;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool overline = false;
    bool strikethrough = false;
    std::optional<core::Color> color;
    int64_t paragraphAlign = 0; // 0 none, 1 left, 2 centre, 3 right, 4 justified, 5 distributed
    int64_t verticalAlign = 0;  // 0 bottom, 1 centre, 2 top
    double shxWidthFactor = 1.0;
    rt::Str shxKey;
    rt::Str bigFontKey;
    std::optional<shx::ShxFont> shxSource;
    std::optional<shx::ShxFont> bigFontSource;
    double descentRatio = 0.0;
    bool operator==(const MTextRunStyle&) const = default;
};

struct MTextRun {
    int64_t kind = RunText;
    rt::Str text;
    double height = 1.0;
    double width = 1.0; // the style's width factor times its stroke-font compensation
    double oblique = 0.0;
    double tracking = 1.0;
    rt::Str font;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool overline = false;
    bool strikethrough = false;
    std::optional<core::Color> color;
    int64_t paragraphAlign = 0;
    int64_t verticalAlign = 0;
    rt::Str numerator;
    rt::Str denominator;
    rt::Str separator;
    rt::Str shxKey;
    rt::Str bigFontKey;
    std::optional<shx::ShxFont> shxSource;
    std::optional<shx::ShxFont> bigFontSource;
    double descentRatio = 0.0;
    bool operator==(const MTextRun&) const = default;
};

// The text style as the layout uses it.
struct TextStyleFont {
    rt::Str name;
    rt::Str fontFile = "arial.ttf";
    rt::Str bigFontFile;
    double fixedHeight = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    bool vertical = false;
    bool backward = false;
    bool upsideDown = false;
    bool annotative = false;
    int64_t handle = 0;
    bool operator==(const TextStyleFont&) const = default;
};

struct MTextWord {
    MTextRun run;
    rt::Str text;
    double advance = 0.0;      // with trailing blanks
    double trimmedWidth = 0.0; // without trailing white space
    bool blank = false;
    bool operator==(const MTextWord&) const = default;
};

struct MTextLine {
    rt::List<MTextWord> words;
    double width = 0.0;
    double height = 0.0;
    int64_t paragraphAlign = 0;
    double baseline = 0.0;
    bool columnBreak = false;
    bool operator==(const MTextLine&) const = default;
};

// One placed piece: a string in one style, its baseline starting at (x, y).
struct MTextPiece {
    rt::Str text;
    double x = 0.0;
    double y = 0.0;
    double height = 0.0;
    double rotation = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    rt::Str font;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool overline = false;
    bool strikethrough = false;
    std::optional<core::Color> color;
    double reserved1 = 0.0;
    double width = 0.0; // drawn width of the piece
    rt::Str shxKey;
    rt::Str bigFontKey;
    double descentRatio = 0.0;
    double reserved2 = 0.0;
    bool operator==(const MTextPiece&) const = default;
};

struct MTextBlock {
    rt::List<MTextPiece> pieces;
    double xOffset = 0.0; // shift applied for the attachment point
    double yOffset = 0.0;
    double width = 0.0;   // block width
    double depth = 0.0;   // from the top of the block to the last baseline
    rt::List<int64_t> pieceLines;
    rt::List<double> lineBaselines;
    rt::List<double> lineHeights;
    rt::List<bool> columnBreaks;
    int64_t lineCount = 0;
    bool operator==(const MTextBlock&) const = default;
};

struct FontFace {
    rt::Str family;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontFace&) const = default;
};

// ---- format codes ----

rt::List<MTextRun> mtextRuns(const rt::Str& contents, double height, const rt::Str& styleName,
                             const rt::Str& fontFile, const rt::Str& bigFontFile, double styleHeight,
                             double widthFactor, double oblique, const shx::ShxFontMap* shxFonts);
// Applies one parameter code (letter and argument) to the top of the style stack.
void applyMtextCode(rt::List<MTextRunStyle>& styles, const rt::Str& code, const rt::Str& argument,
                    const MTextRunStyle& baseStyle, const shx::ShxFontMap* shxFonts);
FontFace styleFontFace(const rt::Str& fontFile);
// Whether a font name stands for a stroke font rather than a TrueType one.
bool isShxFont(const rt::Str& fontName);
double shxWidthFactor(const rt::Str& fontName);
rt::Str installedFamily(const rt::Str& name);
struct ScaleValue {
    bool ok = false;
    bool relative = false;
    double value = 0.0;
};
ScaleValue parseScaleValue(const rt::Str& argument);
void setShxSources(rt::List<MTextRunStyle>& styles, const shx::ShxFontMap* shxFonts, const rt::Str& fontName,
                   const rt::Str& bigFontName);
MTextRun makeRun(const MTextRunStyle& style, int64_t kind, const rt::Str& text);
// The runs' texts joined, line breaks as new lines: the plain text of MTEXT contents.
rt::Str mtextPlainText(const rt::Str& contents);

// ---- layout ----

TextStyleFont textStyleFont(const core::Drawing& drawing, const rt::Str& styleName);
MTextBlock layoutMtext(const core::Drawing& drawing, const core::MTextData& payload,
                       const shx::ShxFontMap* shxFonts = nullptr);
MTextBlock layoutRuns(const rt::List<MTextRun>& runs, double height, double width, int64_t attachment,
                      double lineSpacing);
// The unscaled width of the text in the run's font at that height.
double measureRun(const MTextRun& run, const rt::Str& text, double height);
struct StackedSize {
    double width = 0.0;
    double textHeight = 0.0;
};
StackedSize stackedSize(const MTextRun& run);
double lineWidth(const rt::List<MTextWord>& words);

// Width and height of the laid-out MTEXT (the block width and its depth), for dimension text.
struct MTextExtents {
    double width = 0.0;
    double height = 0.0;
    MTextBlock block;
};
MTextExtents mtextExtents(const core::Drawing& drawing, const core::MTextData& payload,
                          const shx::ShxFontMap* shxFonts = nullptr);

} // namespace zed::annot
