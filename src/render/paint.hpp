// The painter: a display list sent to the toolkit canvas under a view (centre, scale, size), with
// the paint-time colour and width rules of the surface, strokes batched by look into few large
// paths, fills painted at once over the strokes before them.
//
//     render::PaintArgs args;                   // drawing-view defaults
//     args.centerX = 50; args.centerY = 50; args.scale = 2; args.width = 200; args.height = 200;
//     render::PaintStats stats = render::paint(list, args);   // inside a canvas recording
//     rt::Bytes rgba = render::paintToRgba(list, args);        // or offscreen, 200 x 200 RGBA
#pragma once

#include "render/display_types.hpp"
#include "rt/bytes.hpp"

namespace zed::render {

enum ColorMode : int64_t { Normal = 0, Grayscale = 1, Monochrome = 2 };

// The part of the painter's arguments that the colour and width rules read.
struct PaintSurface {
    int64_t background = 0x000000;
    bool plotMode = false;
    int64_t colorMode = Normal;
    double baseLineWidth = 1.0;
    bool showLineweights = false;
    double pixelsPerMm = 3.78;
    double plotLineweightScale = 1.0;
    bool fastMode = false;
    bool operator==(const PaintSurface&) const = default;
};

struct PaintArgs {
    double centerX = 0.0;
    double centerY = 0.0;
    double scale = 1.0; // output units per drawing unit
    double width = 0.0;
    double height = 0.0;
    int64_t background = 0x000000;
    bool fillBackground = false;
    double baseLineWidth = 1.0;
    bool showLineweights = false;
    double pixelsPerMm = 3.78;
    bool plotMode = false;
    int64_t colorMode = Normal;
    bool fastMode = false;
    rt::Set<int64_t> selected;
    rt::Set<int64_t> hovered;
    int64_t highlightColor = 0x4AA3FF;
    double minEntityPixels = 0.35;
    double minTextFactor = 1.0;
    double plotLineweightScale = 1.0;
    double greekPixels = 3.0;
    bool outlineText = false;
    bool operator==(const PaintArgs&) const = default;
};

struct PaintStats {
    int64_t entitiesVisited = 0;
    int64_t itemsPainted = 0;
    int64_t textsDrawn = 0;
    int64_t itemsSkipped = 0;
    int64_t drawCalls = 0;
    double millis = 0.0;
    bool operator==(const PaintStats&) const = default;
};

double luminance(int64_t rgb);
int64_t contrastColor(int64_t background);
int64_t paintColor(int64_t color, const PaintSurface& surface);
// The stroke width in output units of an item with this lineweight.
double strokeWidth(int64_t lineweight, const PaintSurface& surface);

// Paints into the canvas being recorded; the canvas transform and clip are left as found.
PaintStats paint(const DisplayList& list, const PaintArgs& args);
// Paints offscreen into width x height straight RGBA pixels (empty when the picture cannot be made).
rt::Bytes paintToRgba(const DisplayList& list, const PaintArgs& args);

} // namespace zed::render
