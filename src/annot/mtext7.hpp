// MTEXT in the drawing: column settings, the column layout, the placed pieces and text box of an
// MTEXT in drawing coordinates, and rescaling of the absolute height codes of its contents.
//
//     annot::MTextColumns c = annot::mtextColumns(entity);     // type 0 none, 1 static, 2 dynamic
//     rt::List<annot::MTextPiece> pieces = annot::mtextEntityPieces(drawing, entity);
//     rt::List<geom::Point2> box = annot::mtextEntityCorners(drawing, entity, payload);   // 4 corners
//     annot::mtextHeightCodes("\\H2.5;abc", 2);                 // "\\H5;abc"
#pragma once

#include "annot/mtext.hpp"

namespace zed::annot {

struct MTextColumns {
    int64_t type = 0; // 0 none, 1 static, 2 dynamic
    int64_t count = 1;
    double width = 0.0;
    double gutter = 0.0;
    rt::List<double> heights;
    bool autoHeight = true;
    bool flowReversed = false;
    bool operator==(const MTextColumns&) const = default;
};

// One column box: from (left, top) downward.
struct MTextColumnFrame {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    bool operator==(const MTextColumnFrame&) const = default;
};

struct MTextColumnLayout {
    rt::List<MTextPiece> pieces;
    rt::List<MTextColumnFrame> frames;
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    bool operator==(const MTextColumnLayout&) const = default;
};

// The extended-data key that can carry column settings as text ("2;3;40;5;60,60,30;0;1").
const rt::Str& mtextColumnsKey();

MTextColumns mtextColumns(const core::Entity& entity);
core::Entity setMtextColumns(core::Entity entity, int64_t type, int64_t count, double width, double gutter,
                             const rt::List<double>& heights, bool autoHeight, bool flowReversed);
MTextColumns scaleColumns(const MTextColumns& columns, double factor);
double columnHeight(const MTextColumns& columns, int64_t k);
MTextColumnLayout layoutColumns(const core::Drawing& drawing, const core::MTextData& payload,
                                const MTextColumns& columns, const shx::ShxFontMap* shxFonts = nullptr);

rt::List<MTextPiece> mtextPieces(const core::Drawing& drawing, const core::MTextData& payload,
                                 const shx::ShxFontMap* shxFonts = nullptr);
rt::List<geom::Point2> mtextCorners(const core::Drawing& drawing, const core::MTextData& payload,
                                    const shx::ShxFontMap* shxFonts = nullptr);
rt::List<MTextPiece> mtextEntityPieces(const core::Drawing& drawing, const core::Entity& entity,
                                       const shx::ShxFontMap* shxFonts = nullptr);
rt::List<geom::Point2> mtextEntityCorners(const core::Drawing& drawing, const core::Entity& entity,
                                          const core::MTextData& payload, const shx::ShxFontMap* shxFonts = nullptr);

rt::Str mtextHeightCodes(const rt::Str& contents, double factor);

} // namespace zed::annot
