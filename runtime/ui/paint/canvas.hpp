// The canvas: drawing closures record lists of CanvasCommand that the back end paints later.
//
// Application code draws from inside a closure run by ui_canvas_record; every canvas operation
// appends to (or changes) the thread's current CanvasState, and the finished state becomes a
// CanvasRecording. While no canvas is being drawn every operation does nothing. Points are turned
// into page units when they are recorded, so commands made here carry the identity as their path
// transform; other producers (the view painter, SVG pictures) may record other transforms.
//
//     ui::CanvasRecording rec = ui::ui_canvas_record(
//         [](double w, double h) {
//             ui::ui_canvas_fill_rect(0, 0, w, h, ui::CanvasColor::theme(17), 0);
//             ui::ui_canvas_line(0, 0, w, h, ui::CanvasColor::rgb(255, 0, 0), 2);
//         },
//         200, 100, false);
//     // rec.commands holds a Fill and a Stroke.
//
// Commands share their heavy payloads (laid-out texts, decoded images, nested lists, SVG pictures)
// through ui::Ref; they own their paths, dash lists and stop lists.
#pragma once

#include "rt/rt.hpp"
#include "ui/paint/canvas_ref.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace ui {

struct TextLayout;   // ui/text.hpp
struct DecodedImage; // ui/render.hpp
struct SvgPicture;   // below
struct CommandList;  // below

// ---- geometry and colour ----

// A 2D affine matrix in row-vector order: (x, y) maps to (x*m11 + y*m21 + dx, x*m12 + y*m22 + dy).
struct Affine2D {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    bool operator==(const Affine2D&) const = default;

    static Affine2D translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine2D scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine2D rotation(double angle);
};

struct CanvasPoint {
    double x = 0, y = 0;
    bool operator==(const CanvasPoint&) const = default;
};

// The product that applies a first and then b.
Affine2D affineThen(const Affine2D& a, const Affine2D& b);
CanvasPoint affineApply(const Affine2D& m, double x, double y);
bool affineIsFinite(const Affine2D& m);

// A colour with straight alpha. As a little-endian 32-bit number: A<<24 | B<<16 | G<<8 | R.
struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
    uint32_t packed() const {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }
    static Rgba8 fromPacked(uint32_t v) {
        return {uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF), uint8_t((v >> 16) & 0xFF), uint8_t(v >> 24)};
    }
};

// ---- paths, strokes and gradients ----

enum class PathKind : uint8_t { Move = 0, Line = 1, Quad = 2, Cubic = 3, Close = 4 };

// A path element and up to three points: Move and Line use (x0, y0); Quad has its control point in
// (x0, y0) and its end in (x1, y1); Cubic has controls (x0, y0), (x1, y1) and its end in (x2, y2).
struct PathElement {
    PathKind kind = PathKind::Move;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const PathElement&) const = default;

    static PathElement move(double x, double y) { return {PathKind::Move, x, y}; }
    static PathElement line(double x, double y) { return {PathKind::Line, x, y}; }
    static PathElement quad(double cx, double cy, double x, double y) {
        return {PathKind::Quad, cx, cy, x, y};
    }
    static PathElement cubic(double c1x, double c1y, double c2x, double c2y, double x, double y) {
        return {PathKind::Cubic, c1x, c1y, c2x, c2y, x, y};
    }
    static PathElement close() { return {PathKind::Close}; }
    // The number of points the kind uses.
    int pointCount() const;
};

using CanvasPath = rt::List<PathElement>;

inline constexpr uint8_t kJoinBevel = 0, kJoinMiter = 1, kJoinRound = 2;
inline constexpr uint8_t kCapButt = 0, kCapSquare = 1, kCapRound = 2;

struct StrokeStyle {
    double width = 1;
    uint8_t join = kJoinMiter;
    double miterLimit = 4;
    uint8_t startCap = kCapButt;
    uint8_t endCap = kCapButt;
    rt::List<double> dashes; // empty: a solid line
    double dashOffset = 0;
    bool operator==(const StrokeStyle&) const = default;
};

struct GradientStop {
    float offset = 0;
    Rgba8 color;
    bool operator==(const GradientStop&) const = default;
};

enum class GradientKind : uint8_t { Linear = 0, Radial = 1 };

// Linear: from (x0, y0) to (x1, y1). Radial: centre (x0, y0) and radius.
struct GradientBrush {
    GradientKind kind = GradientKind::Linear;
    rt::List<GradientStop> stops; // offsets never decrease
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double radius = 0;
    bool operator==(const GradientBrush&) const = default;
};

// ---- commands ----

enum class CanvasCommandKind : uint8_t {
    Fill = 0,
    Stroke = 1,
    FillGradient = 2,
    StrokeGradient = 3,
    PushLayer = 4,
    PopLayer = 5,
    DrawText = 6,
    DrawImage = 7,
    SizedPicture = 8,
    Picture = 9,
};

// Blend modes of PushLayer: 0 normal, then these; 16 and above count as normal.
enum BlendMode : uint8_t {
    kBlendNormal = 0,
    kBlendMultiply,
    kBlendScreen,
    kBlendOverlay,
    kBlendDarken,
    kBlendLighten,
    kBlendColorDodge,
    kBlendColorBurn,
    kBlendHardLight,
    kBlendSoftLight,
    kBlendDifference,
    kBlendExclusion,
    kBlendHue,
    kBlendSaturation,
    kBlendColor,
    kBlendLuminosity,
};

struct CanvasCommand {
    struct Fill {
        CanvasPath path;
        Affine2D pathTransform;
        Rgba8 color;
        uint8_t evenOdd = 0;
        bool operator==(const Fill&) const = default;
    };
    struct Stroke {
        StrokeStyle style;
        CanvasPath path;
        Affine2D pathTransform;
        Rgba8 color;
        bool operator==(const Stroke&) const = default;
    };
    struct FillGradient {
        CanvasPath path;
        GradientBrush brush;
        Affine2D brushTransform;
        Affine2D pathTransform;
        uint8_t evenOdd = 0;
        bool operator==(const FillGradient&) const = default;
    };
    struct StrokeGradient {
        StrokeStyle style;
        CanvasPath path;
        GradientBrush brush;
        Affine2D brushTransform;
        Affine2D pathTransform;
        bool operator==(const StrokeGradient&) const = default;
    };
    struct PushLayer {
        CanvasPath mask;
        Affine2D pathTransform;
        float opacity = 1;
        uint8_t evenOdd = 0;
        uint8_t blend = kBlendNormal;
        bool operator==(const PushLayer&) const = default;
    };
    struct PopLayer {
        bool operator==(const PopLayer&) const = default;
    };
    struct DrawText {
        bool hasOutline = false;
        Rgba8 outlineColor;
        double outlineWidth = 0; // a stroke centred on the glyph outlines
        Ref<TextLayout> layout;
        Affine2D transform;        // layout coordinates to the page
        std::optional<Rgba8> fill; // none: the layout's own colours
        bool operator==(const DrawText&) const = default;
    };
    struct DrawImage {
        Ref<DecodedImage> image;
        Affine2D transform; // image pixels to the page
        float opacity = 1;
        bool operator==(const DrawImage&) const = default;
    };
    struct SizedPicture {
        Ref<SvgPicture> picture;
        Affine2D transform;
        bool operator==(const SizedPicture&) const = default;
    };
    struct Picture {
        Ref<CommandList> list;
        Affine2D transform;
        bool operator==(const Picture&) const = default;
    };

    std::variant<Fill, Stroke, FillGradient, StrokeGradient, PushLayer, PopLayer, DrawText, DrawImage,
                 SizedPicture, Picture>
        payload;

    CanvasCommandKind kind() const { return static_cast<CanvasCommandKind>(payload.index()); }
    bool operator==(const CanvasCommand&) const = default;
};

// A shared, immutable command list (the payload of a Picture command).
struct CommandList {
    rt::List<CanvasCommand> commands;
};

// An SVG document turned into commands, with the document's size.
struct SvgPicture {
    rt::List<CanvasCommand> commands;
    double width = 0;
    double height = 0;
};

// A Picture command that shares the list, drawn under the matrix.
CanvasCommand ui_picture_command(const rt::List<CanvasCommand>& commands, const Affine2D& transform);

// ---- recording ----

struct SavedCanvasState {
    Affine2D transform;
    double lineScale = 1;
    int64_t openLayers = 0;
    bool operator==(const SavedCanvasState&) const = default;
};

struct CanvasPage {
    rt::List<CanvasCommand> commands;
    double width = 0;
    double height = 0;
    bool operator==(const CanvasPage&) const = default;
};

// The recording state of one closure run; the thread's canvas slot holds the innermost one.
struct CanvasState {
    rt::List<CanvasCommand> commands; // of the current page
    CanvasPath path;                  // in page units
    rt::List<SavedCanvasState> saved;
    int64_t openLayers = 0; // the open-layer stack: only its length matters
    std::vector<CanvasPoint> scratchPoints;
    std::vector<CanvasPoint> scratchClipped;
    bool pagesOn = false;       // recording with pages on
    rt::List<CanvasPage> pages; // the finished pages (pages on only)
    double pageWidth = 0;
    double pageHeight = 0;
    Affine2D transform;
    double lineScale = 1;
    uint64_t fills = 0;
    uint64_t strokes = 0;
    uint64_t texts = 0;
    uint64_t images = 0;
};

struct CanvasRecording {
    rt::List<CanvasPage> pages;       // empty when pages were off
    rt::List<CanvasCommand> commands; // the last page
    double width = 0;
    double height = 0;
    uint64_t fills = 0;
    uint64_t strokes = 0;
    uint64_t texts = 0;
    uint64_t images = 0;
    bool operator==(const CanvasRecording&) const = default;
};

// What a canvas view paints: its recording's last page and the four counters.
struct CanvasPicture {
    rt::List<CanvasCommand> commands;
    uint64_t fills = 0;
    uint64_t strokes = 0;
    uint64_t texts = 0;
    uint64_t images = 0;
    bool operator==(const CanvasPicture&) const = default;
};

struct PictureCacheEntry {
    CanvasPicture picture;
    uint64_t dataKey = 0;
    double width = 0;
    double height = 0;
    bool dark = false;
    bool operator==(const PictureCacheEntry&) const = default;
};

using DrawingClosure = rt::Fn<void(double, double)>;

// Runs the closure on a fresh canvas of that size and returns what it drew. Recordings nest.
CanvasRecording ui_canvas_record(const DrawingClosure& closure, double width, double height, bool pages);
// The picture of one canvas view, from the thread's picture cache when cached and unchanged.
CanvasPicture ui_canvas_view_picture(uint64_t viewId, const DrawingClosure& closure, bool cached,
                                     uint64_t dataKey, double width, double height);

// The thread's current canvas, or null when none is being drawn.
CanvasState* ui_canvas_current();

// The thread's picture cache; the host keeps only the views of the last frame and clears it at the end.
rt::Map<uint64_t, PictureCacheEntry>& ui_picture_cache();
void ui_picture_cache_keep_only(const rt::Set<uint64_t>& drawnViews);
// Empties the picture cache and the image cache of this thread.
void ui_canvas_caches_clear();

// Appends a command to the current page and bumps its counter (no-op without a canvas).
void ui_canvas_append(CanvasCommand command);

void ui_canvas_save();
void ui_canvas_restore();
void ui_canvas_translate(double dx, double dy);
void ui_canvas_rotate(double angle);
void ui_canvas_scale(double s);
void ui_canvas_scale_xy(double sx, double sy);
void ui_canvas_begin_path();
void ui_canvas_move_to(double x, double y);
void ui_canvas_line_to(double x, double y);
void ui_canvas_close_path();
double ui_canvas_width(double fallback);
double ui_canvas_height(double fallback);
void ui_canvas_new_page(double width, double height);

// ---- colours ----

// A colour argument: a tag and, for tags 18 and 19, a UiColor record (red, green, blue, opacity).
// Tag 19 uses the opacity, tag 18 is opaque, any other tag is a theme colour index (clamped to 0..17).
struct CanvasColor {
    int32_t tag = 0;
    bool hasRecord = false;
    int64_t red = 0, green = 0, blue = 0;
    double opacity = 1;
    bool operator==(const CanvasColor&) const = default;

    static CanvasColor theme(int32_t index) { return {index}; }
    static CanvasColor rgb(int64_t r, int64_t g, int64_t b) { return {18, true, r, g, b, 1}; }
    static CanvasColor rgba(int64_t r, int64_t g, int64_t b, double opacity) {
        return {19, true, r, g, b, opacity};
    }
};

inline constexpr int kColorTableSize = 42;
// Entry 0..41 of the colour table in the light or dark row (0..17 are the theme colours).
Rgba8 ui_color_table(int index, bool dark);
// The theme colour names of entries 0..17 ("primary" ...).
std::string_view ui_theme_color_name(int index);
Rgba8 ui_color_resolve(const CanvasColor& color);
rt::List<Rgba8> ui_color_list(const rt::List<CanvasColor>& colors);

// ---- paths, shapes and paints ----

void ui_canvas_add_rect(double x, double y, double width, double height, double radius);
void ui_canvas_add_circle(double cx, double cy, double radius);
void ui_canvas_add_arc(double cx, double cy, double radius, double startAngle, double endAngle);
void ui_canvas_add_polyline(const rt::List<double>& coordinates, bool closed);
void ui_canvas_fill_path(const CanvasColor& color, bool evenOdd);
void ui_canvas_fill_rect(double x, double y, double width, double height, const CanvasColor& color,
                         double radius);
void ui_canvas_stroke_path(const CanvasColor& color, double width, const rt::List<double>& dashes);
void ui_canvas_stroke_rect(double x, double y, double width, double height, const CanvasColor& color,
                           double lineWidth, double radius);
void ui_canvas_line(double x1, double y1, double x2, double y2, const CanvasColor& color, double width);
void ui_canvas_fill_linear_gradient(double x0, double y0, double x1, double y1,
                                    const rt::List<CanvasColor>& colors, const rt::List<double>& positions,
                                    bool evenOdd);
void ui_canvas_fill_radial_gradient(double cx, double cy, double radius, const rt::List<CanvasColor>& colors,
                                    const rt::List<double>& positions, bool evenOdd);
void ui_canvas_clip_rect(double x, double y, double width, double height);
void ui_canvas_clip_path(bool evenOdd);

// Curve helpers shared with the painters: closed outlines made of cubic segments, appended to
// `out` with every point put through `m`.
void appendRoundedRect(CanvasPath& out, const Affine2D& m, double left, double top, double right,
                       double bottom, double radius);
// How an arc begins: a new subpath, a line from the open subpath, or straight on from the current point.
enum class ArcStart : uint8_t { Move, Join, Continue };
void appendArc(CanvasPath& out, const Affine2D& m, double cx, double cy, double radius, double start,
               double sweep, ArcStart how);

// ---- text and images ----

void ui_canvas_text(const rt::Str& text, double x, double y, double size, const CanvasColor& color,
                    int32_t weightIndex, int32_t anchor, double angle, const CanvasColor& outlineColor,
                    double outlineWidth, bool italic, const std::optional<rt::Str>& family, bool kerning,
                    double letterSpacing);
double ui_canvas_measure_text(const rt::Str& text, double size, int32_t weightIndex, bool italic,
                              const std::optional<rt::Str>& family, bool kerning, double letterSpacing);
void ui_canvas_add_text_path(const rt::Str& text, double x, double y, double size, int32_t weightIndex,
                             int32_t anchor, bool italic, const std::optional<rt::Str>& family, bool kerning,
                             double letterSpacing);
bool ui_canvas_image(const rt::Str& path, double x, double y, double width, double height, double opacity);
bool ui_canvas_pixels(const rt::List<int64_t>& pixels, int64_t pixelWidth, int64_t pixelHeight, double x,
                      double y, double width, double height, double opacity);
void ui_canvas_push_image(const Ref<DecodedImage>& image, double x, double y, double width, double height,
                          double opacity);

// The horizontal and vertical anchor factors (0, 1 or 2) of an anchor index (clamped to 0..8).
void ui_canvas_anchor_factors(int32_t anchor, int& fx, int& fy);
// Letter spacing limited to two decimals (non-finite: 0).
double ui_canvas_limit_spacing(double spacing);

// ---- the image cache ----

struct ImageCacheEntry {
    rt::Str key;
    std::optional<Ref<DecodedImage>> image; // none: the decode failed, remembered
    uint64_t stamp = 0;
    std::optional<int64_t> writeTime;
    bool operator==(const ImageCacheEntry&) const = default;
};

struct ImageCache {
    rt::Map<rt::Str, ImageCacheEntry> entries;
    uint64_t useCounter = 0;
    uint64_t totalBytes = 0;
};

using ImageDecoder = Ref<DecodedImage> (*)(std::string_view path);
// Fills the process-wide decoder slot once; later calls change nothing.
void ui_image_set_decoder(ImageDecoder decoder);
// Fills the slot with the toolkit's own file decoder if it is still empty.
void ui_image_ensure_decoder();
ImageCache& ui_image_cache();
std::optional<Ref<DecodedImage>> ui_image_cached(const rt::Str& path);
// The content hash of the first width x height pixel integers.
uint64_t ui_canvas_pixels_hash(const int64_t* pixels, int64_t count);

} // namespace ui
