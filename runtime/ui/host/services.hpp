// What the view tree and its layout need from the neighbouring services: text layout and font
// families, pictures, SVG documents and the built-in icons, the Markdown layout, and the host's
// per-thread appearance and highlight state.
//
// Each service is reached through a small table of routines so that the real back ends (Pango
// text, the canvas's picture loader and SVG parser, the host's windows) can be put in place
// without the view code knowing them. Until then a simple deterministic measurer stands behind the
// text interface: every character advances half the font size, and a line is 1.2 times the font
// size high, rounded up. Tests rely on those numbers.
#pragma once

#include "rt/rt.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace ui::svc {

// Length of the UTF-8 sequence that starts with this byte (1 for stray bytes).
inline int utf8Length(unsigned char b) {
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 1;
}

// A font family handle: (0, 0) the default family, (1, 0) the monospaced family, otherwise a family
// named through ui_font_family.
struct FontFamily {
    uint32_t a = 0;
    uint32_t b = 0;
    bool operator==(const FontFamily&) const = default;
};

// One laid-out line: its bytes [start, end) in the text and its width.
struct TextLine {
    int64_t start = 0;
    int64_t end = 0;
    double width = 0;
    bool operator==(const TextLine&) const = default;
};

// The heap object behind a TextLayout handle. A back end may hang its own layout object on it; it
// is freed with the layout.
struct TextLayoutObject {
    rt::ObjectHeader header;
    double width;
    double height;
    double lineHeight;
    int64_t lineCount;
    TextLine* lines; // follows the object in the same block
    void* backend;
    void (*backendFree)(void* backend);
};

// A shared text layout: its lines in order and its size in layout units. The empty handle is the
// absent layout.
class TextLayout {
public:
    using RtHandle = void;

    TextLayout() noexcept = default;
    static TextLayout make(double width, double height, double lineHeight, const TextLine* lines,
                           int64_t count);
    TextLayout(const TextLayout& o) noexcept : p_(o.p_) { rt_retain(header()); }
    TextLayout(TextLayout&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    TextLayout& operator=(const TextLayout& o) noexcept {
        TextLayoutObject* old = p_;
        p_ = o.p_;
        rt_retain(header());
        rt_release(reinterpret_cast<rt::ObjectHeader*>(old));
        return *this;
    }
    TextLayout& operator=(TextLayout&& o) noexcept {
        if (this != &o) {
            TextLayoutObject* old = p_;
            p_ = o.p_;
            o.p_ = nullptr;
            rt_release(reinterpret_cast<rt::ObjectHeader*>(old));
        }
        return *this;
    }
    ~TextLayout() { rt_release(header()); }

    explicit operator bool() const { return p_ != nullptr; }
    double width() const { return p_ ? p_->width : 0; }
    double height() const { return p_ ? p_->height : 0; }
    double lineHeight() const { return p_ ? p_->lineHeight : 0; }
    int64_t lineCount() const { return p_ ? p_->lineCount : 0; }
    const TextLine& line(int64_t i) const { return p_->lines[i]; }
    TextLayoutObject* raw() const { return p_; }
    friend bool operator==(const TextLayout& a, const TextLayout& b) { return a.p_ == b.p_; }

private:
    rt::ObjectHeader* header() const { return reinterpret_cast<rt::ObjectHeader*>(p_); }
    TextLayoutObject* p_ = nullptr;
};

struct TextBaseStyle {
    FontFamily family;
    double size = 14.0;
    float weight = 400.0f;
    uint8_t italic = 0;
};

struct ColourRun {
    int64_t start = 0;
    int64_t end = 0;
    uint32_t colour = 0;
};

// A run with its own font over bytes [start, end) of a styled text: family (when set), size (0 keeps
// the base size), weight, slant and colour (when set).
struct StyleRun {
    int64_t start = 0;
    int64_t end = 0;
    bool hasFamily = false;
    FontFamily family;
    double size = 0;
    float weight = 400.0f;
    uint8_t italic = 0;
    bool hasColour = false;
    uint32_t colour = 0;
};

struct TextLayoutRequest {
    std::string_view text;
    TextBaseStyle style;
    uint32_t colour = 0xFF1F1D1D;
    const ColourRun* runs = nullptr;
    int64_t runCount = 0;
    bool fixedLineHeight = false;
    double lineHeight = 0;
    bool wrap = false;
    double wrapWidth = 0;
    uint8_t alignment = 0; // 0 leading, 1 centre, 2 trailing
    // Styled runs (rich text): a measurer that draws only one font may ignore them.
    const StyleRun* styleRuns = nullptr;
    int64_t styleRunCount = 0;
};

// The window's text layout service.
struct TextService {
    TextLayout (*layout)(void* self, const TextLayoutRequest& request) = nullptr;
    void* self = nullptr;
};

// Lays a text out through the service; never fails.
TextLayout ui_text_layout(const TextService& service, const TextLayoutRequest& request);

// The deterministic measurer described at the top of this file.
const TextService& simpleTextService();
TextLayout simpleTextLayout(void* self, const TextLayoutRequest& request);

// The family handle of a family name: (0, 0) for "" and "system", (1, 0) for "monospaced" in any
// letter case, otherwise a handle naming the family (the same name gives the same handle).
FontFamily ui_font_family(std::string_view name);
// The name behind a handle made by ui_font_family ("" for the default, "monospaced").
rt::Str fontFamilyName(FontFamily family);

// ---- pictures, SVG documents and icons ----

// A decoded picture, or a failure (ok false).
struct Picture {
    bool ok = false;
    int64_t pixelWidth = 0;
    int64_t pixelHeight = 0;
    uint64_t handle = 0; // the picture service's own reference, 0 for none
    bool operator==(const Picture&) const = default;
};
using PictureLoader = Picture (*)(std::string_view path);
// The picture loader; by default every picture fails to load.
Picture ui_picture_load(std::string_view path);
void setPictureLoader(PictureLoader loader);

// The natural size of a parsed SVG document.
struct SvgSize {
    double width = 0;
    double height = 0;
};
using SvgDocumentService = std::optional<SvgSize> (*)(std::string_view svg, uint32_t colour, double fontSize);
// Whether an SVG document service is installed, and its answer. Without one, nothing parses.
bool svgServiceInstalled();
std::optional<SvgSize> ui_svg_document(std::string_view svg, uint32_t colour, double fontSize);
void setSvgDocumentService(SvgDocumentService service);

// The built-in icon table: 107 entries of {name, SVG text}.
inline constexpr uint32_t kIconCount = 107;
struct BuiltinIcon {
    std::string_view name;
    std::string_view svg;
};
BuiltinIcon ui_builtin_icon(uint32_t index);
using IconSvgSource = std::string_view (*)(uint32_t index);
// Lets the drawing service supply the real icon documents; the stand-in draws a circle.
void setIconSvgSource(IconSvgSource source);
std::optional<rt::Str> ui_icon_svg_by_name(std::string_view name);

// ---- the host's per-thread state that views read ----

// The dark-appearance flag of the UI thread.
bool ui_is_dark();
void ui_set_dark(bool dark);

// The key of the view the pointer highlights (0 for none).
uint64_t ui_highlight_key();
void ui_set_highlight_key(uint64_t key);

} // namespace ui::svc
