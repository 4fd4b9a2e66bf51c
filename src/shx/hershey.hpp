// Built-in substitutes for well-known stroke fonts, made from the public Hershey vector font sets,
// with Latin-1 signs, accented letters and (for the GD&T fonts) tolerance symbols, so that text in
// a stroke font whose file is missing still draws as strokes.
//
//     std::optional<shx::ShxFont> f = shx::standInFont("romans.shx"_s);   // unifont-like, above 21
//     shx::HersheyGlyph a = shx::parseHersheyGlyph("I[RFJ[ RRFZ[ RMTWT"_s);
#pragma once

#include "shx/parse.hpp"

#include <optional>

namespace zed::shx {

// Hershey units: y grows downwards; the Roman capitals run from y -12 to the baseline at 9.
struct HersheyGlyph {
    double left = -8.0;
    double right = 8.0;
    rt::List<rt::List<double>> strokes; // each a polyline, x and y alternating
    bool operator==(const HersheyGlyph&) const = default;
};

using HersheyTable = rt::Map<int64_t, HersheyGlyph>;

struct StrokeExtents {
    double minX = 1e9;
    double maxX = -1e9;
    double maxY = -1e9;
};

// The glyph strings of the 22 sets, 96 each from code 32 (the generated data files).
extern const char* const kHershey_rowmans[96];
extern const char* const kHershey_rowmand[96];
extern const char* const kHershey_timesr[96];
extern const char* const kHershey_rowmant[96];
extern const char* const kHershey_timesi[96];
extern const char* const kHershey_timesib[96];
extern const char* const kHershey_scripts[96];
extern const char* const kHershey_scriptc[96];
extern const char* const kHershey_greeks[96];
extern const char* const kHershey_greekc[96];
extern const char* const kHershey_gothiceng[96];
extern const char* const kHershey_gothicger[96];
extern const char* const kHershey_gothicita[96];
extern const char* const kHershey_cyrillic[96];
extern const char* const kHershey_cyrilc_1[96];
extern const char* const kHershey_astrology[96];
extern const char* const kHershey_markers[96];
extern const char* const kHershey_mathlow[96];
extern const char* const kHershey_mathupp[96];
extern const char* const kHershey_meteorology[96];
extern const char* const kHershey_music[96];
extern const char* const kHershey_symbolic[96];

// Set name -> its glyph strings.
const rt::Map<rt::Str, rt::List<rt::Str>>& shxHersheyData();
// The served names listed for the font dialogs.
const rt::List<rt::Str>& standInNames();

HersheyGlyph parseHersheyGlyph(const rt::Str& glyph);
StrokeExtents strokeExtents(const rt::List<rt::List<double>>& strokes);
rt::List<rt::List<double>> transformStrokes(const rt::List<rt::List<double>>& strokes, double sx, double sy,
                                            double dx, double dy);
rt::List<double> dotStroke(double x, double y);
rt::List<double> circleStroke(double cy, double r);

// The glyph table of one set, optionally with the Latin-1 extras and accented letters, and with
// the GD&T symbols laid over it.
HersheyTable hersheyGlyphs(const rt::Str& set, bool latinExtras, bool gdtOverlay);
// The GD&T symbol glyphs, circled letters taken from the given table.
HersheyTable gdtGlyphs(const HersheyTable& table);

// The substitute font for a stroke font name, or nothing for a name no substitute serves.
std::optional<ShxFont> standInFont(const rt::Str& name);

} // namespace zed::shx
