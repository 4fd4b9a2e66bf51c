// Feature control frames: a TOLERANCE's text parsed into rows, compartments and runs ("^J" ends a
// row, "%%v" a compartment, "{\Fgdt;j}" a GD&T symbol), laid out in cells two text heights tall and
// drawn as frame lines, TEXT values and symbols.
//
//     rt::List<core::Entity> parts = annot::toleranceGeometry(drawing, toleranceEntity);
//     rt::List<geom::Point2> box = annot::toleranceOutline(drawing, data);   // 4 corners
#pragma once

#include "annot/arrows.hpp"

namespace zed::annot {

using namespace rt::literals;

struct ToleranceStyle {
    const core::Drawing* drawing = nullptr;
    geom::Point2 origin;
    geom::Point2 xAxis{1.0, 0.0};
    geom::Point2 yAxis{0.0, 1.0};
    double textHeight = 2.5;
    double gap = 0.625;
    rt::Str textStyle = "Standard"_s;
    CurrentProperties lineProps;
    CurrentProperties textProps;
};

struct TolerancePiece {
    rt::Str text;
    bool symbol = false;
    bool operator==(const TolerancePiece&) const = default;
};

using ToleranceCompartment = rt::List<TolerancePiece>;
using ToleranceRow = rt::List<ToleranceCompartment>;

struct ToleranceCell {
    int64_t row = 0;
    double start = 0.0;
    double end = 0.0;
    ToleranceCompartment pieces;
    bool operator==(const ToleranceCell&) const = default;
};

ToleranceStyle toleranceStyle(const core::Drawing& drawing, const rt::Str& text, double x, double y,
                              double dirX, double dirY, double height, const rt::Str& dimStyle);
rt::List<ToleranceRow> parseToleranceCodes(const rt::Str& text);
double tolerancePieceWidth(const ToleranceStyle& setup, const rt::Str& text, bool symbol);
rt::List<ToleranceCell> toleranceCells(const ToleranceStyle& setup, const rt::List<ToleranceRow>& rows);
// Appends the entities of one GD&T symbol centred on the frame point (u, v).
void gdtSymbolEntities(const ToleranceStyle& setup, const rt::Str& symbol, double u, double v,
                       rt::List<core::Entity>& out);

rt::List<core::Entity> toleranceGeometry(const core::Drawing& drawing, const core::Entity& entity);
// The outline of the frame: bottom left, bottom right, top right, top left.
rt::List<geom::Point2> toleranceOutline(const core::Drawing& drawing, const core::ToleranceData& data);

// The width of a single-line text at a height in a text style.
double styledTextWidth(const core::Drawing& drawing, const rt::Str& text, double height,
                       const rt::Str& style);

} // namespace zed::annot
