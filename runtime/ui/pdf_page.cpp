// The PDF writer: recorded canvas pages turned into a small PDF 1.4 document of our own objects.
//
// Paths, strokes and gradients become PDF path operators and shadings; layers become clips, and
// transparency groups when they have an opacity or a blend mode; images are embedded as deflated
// RGB with a soft mask for their alpha. Texts are drawn as the outlines of their glyphs, so no font
// is embedded and the page looks the same everywhere (the text is not selectable).
#include "rt/codec.hpp"
#include "rt/files.hpp"
#include "ui/desktop.hpp"
#include "ui/render.hpp"
#include "ui/services.hpp"
#include "ui/text.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ui {

namespace {

constexpr int kMaxDepth = 200;

// A PDF number: fixed notation (PDF has no exponents), at most four decimals, no trailing zeros.
void num(std::string& out, double v) {
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, -1e9, 1e9);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s(buf);
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0" || s.empty()) s = "0";
    out += s;
}

std::string nums(std::initializer_list<double> values) {
    std::string s;
    for (double v : values) {
        if (!s.empty()) s += ' ';
        num(s, v);
    }
    return s;
}

std::string matrix(const Affine2D& m) {
    return nums({m.m11, m.m12, m.m21, m.m22, m.dx, m.dy});
}

bool finite(const Affine2D& m) {
    return affineIsFinite(m);
}

std::string rgb(Rgba8 c) {
    return nums({c.r / 255.0, c.g / 255.0, c.b / 255.0});
}

// The objects of one document, numbered in the order they are reserved.
struct Writer {
    std::string out;
    std::vector<size_t> offsets{0}; // entry 0 is the free list head

    int reserve() {
        offsets.push_back(0);
        return static_cast<int>(offsets.size() - 1);
    }
    void object(int n, std::string_view body) {
        offsets[static_cast<size_t>(n)] = out.size();
        out += std::to_string(n) + " 0 obj\n";
        out += body;
        out += "\nendobj\n";
    }
    // A stream compressed with zlib; `dict` holds the entries other than its length and filter.
    void stream(int n, std::string_view dict, std::string_view data) {
        rt::Bytes packed = rt::compress(rt::Bytes::of(data), rt::Str("zlib"));
        std::string body = "<< ";
        body += dict;
        body += " /Filter /FlateDecode /Length " + std::to_string(packed.view().size()) + " >>\nstream\n";
        body += packed.view();
        body += "\nendstream";
        object(n, body);
    }
};

const char* const kBlendNames[16] = {
    "Normal",    "Multiply",  "Screen",     "Overlay",   "Darken", "Lighten",    "ColorDodge", "ColorBurn",
    "HardLight", "SoftLight", "Difference", "Exclusion", "Hue",    "Saturation", "Color",      "Luminosity"};

// What the pages of one document share: one resource dictionary, filled while the pages are built.
struct Resources {
    std::map<std::string, std::string> states; // ExtGState body -> name
    std::map<const DecodedImage*, std::string> images;
    std::string xobjects; // "/Name n 0 R ..." entries
    std::string shadings; // "/Name << ... >> ..." entries
    std::string patterns;
    int forms = 0;
    int shadingCount = 0;
    int patternCount = 0;
};

class PageBuilder {
public:
    PageBuilder(Writer& w, Resources& r, int resourcesObject, double width, double height)
        : w_(w), res_(r), resourcesObject_(resourcesObject), width_(width), height_(height) {}

    std::string build(const rt::List<CanvasCommand>& commands) {
        // Canvas units are points with y downwards: flip the page once.
        content_ = "1 0 0 -1 0 " + nums({height_}) + " cm\n";
        replay(commands, Affine2D{}, 0);
        while (!layers_.empty())
            popLayer();
        return std::move(content_);
    }

private:
    struct Layer {
        bool group = false;
        std::string outer; // the enclosing content while a group is being drawn
        std::string clip;  // the mask as clip operators, empty for none
        std::string state; // the graphics state name of the group's opacity and blend
    };

    Writer& w_;
    Resources& res_;
    int resourcesObject_;
    double width_, height_;
    std::string content_;
    std::vector<Layer> layers_;

    bool insideGroup() const {
        for (const Layer& l : layers_)
            if (l.group) return true;
        return false;
    }

    std::string state(float fillAlpha, float strokeAlpha, uint8_t blend) {
        std::string body = "<< /ca " + nums({fillAlpha}) + " /CA " + nums({strokeAlpha}) + " /BM /" +
                           kBlendNames[blend < 16 ? blend : 0] + " >>";
        auto [it, added] = res_.states.try_emplace(body, "");
        if (added) it->second = "/GS" + std::to_string(res_.states.size() - 1);
        return it->second;
    }

    void alpha(uint8_t a) {
        if (a < 255) content_ += state(a / 255.0f, a / 255.0f, kBlendNormal) + " gs\n";
    }

    // The path operators of a path whose points go through m; false when a point is not finite.
    static bool path(std::string& out, const CanvasPath& p, const Affine2D& m) {
        CanvasPoint current, start;
        std::string s;
        for (const PathElement& e : p) {
            CanvasPoint a = affineApply(m, e.x0, e.y0), b = affineApply(m, e.x1, e.y1),
                        c = affineApply(m, e.x2, e.y2);
            for (const CanvasPoint& q : {a, b, c})
                if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
            switch (e.kind) {
            case PathKind::Move:
                s += nums({a.x, a.y}) + " m\n";
                current = start = a;
                break;
            case PathKind::Line:
                s += nums({a.x, a.y}) + " l\n";
                current = a;
                break;
            case PathKind::Quad: {
                // The cubic with the same curve: controls two thirds of the way to the quad's control.
                CanvasPoint c1{current.x + 2.0 / 3 * (a.x - current.x),
                               current.y + 2.0 / 3 * (a.y - current.y)};
                CanvasPoint c2{b.x + 2.0 / 3 * (a.x - b.x), b.y + 2.0 / 3 * (a.y - b.y)};
                s += nums({c1.x, c1.y, c2.x, c2.y, b.x, b.y}) + " c\n";
                current = b;
                break;
            }
            case PathKind::Cubic:
                s += nums({a.x, a.y, b.x, b.y, c.x, c.y}) + " c\n";
                current = c;
                break;
            case PathKind::Close:
                s += "h\n";
                current = start;
                break;
            }
        }
        out += s;
        return true;
    }

    void fill(const CanvasCommand::Fill& c, const Affine2D& parent) {
        std::string p;
        if (c.path.empty() || !path(p, c.path, affineThen(c.pathTransform, parent))) return;
        content_ += "q\n";
        alpha(c.color.a);
        content_ += rgb(c.color) + " rg\n" + p + (c.evenOdd ? "f*" : "f") + "\nQ\n";
    }

    // Width, joins, caps and dashes; false when the stroke can't be drawn.
    bool strokeStyle(std::string& out, const StrokeStyle& s) {
        if (!std::isfinite(s.width)) return false;
        static constexpr int kJoins[3] = {2, 0, 1}; // bevel, miter, round
        static constexpr int kCaps[3] = {0, 2, 1};  // butt, square, round
        out += nums({std::fabs(s.width)}) + " w " + std::to_string(kJoins[std::min<int>(s.join, 2)]) + " j " +
               std::to_string(kCaps[std::min<int>(s.startCap, 2)]) + " J " +
               nums({std::isfinite(s.miterLimit) ? std::max(1.0, s.miterLimit) : 4.0}) + " M\n";
        std::vector<double> dashes;
        double total = 0;
        bool valid = true;
        for (double d : s.dashes) {
            if (!std::isfinite(d) || d < 0) valid = false;
            dashes.push_back(d);
            total += d;
        }
        if (valid && !dashes.empty() && total > 0) {
            out += "[";
            for (double d : dashes)
                out += nums({d}) + " ";
            out += "] " + nums({s.dashOffset}) + " d\n";
        }
        return true;
    }

    void stroke(const CanvasCommand::Stroke& c, const Affine2D& parent) {
        Affine2D m = affineThen(c.pathTransform, parent);
        std::string p, style;
        if (c.path.empty() || !finite(m) || !strokeStyle(style, c.style) || !path(p, c.path, Affine2D{}))
            return;
        content_ += "q\n" + matrix(m) + " cm\n";
        alpha(c.color.a);
        content_ += style + rgb(c.color) + " RG\n" + p + "S\nQ\n";
    }

    // A shading dictionary of the brush (stop colours; their alpha counts only when all stops share
    // it), or empty when the brush has no stops.
    static std::string shading(const GradientBrush& brush, uint8_t& sharedAlpha) {
        std::vector<GradientStop> stops;
        for (const GradientStop& s : brush.stops) {
            GradientStop t = s;
            t.offset = std::isfinite(s.offset) ? std::clamp(s.offset, 0.0f, 1.0f) : 0.0f;
            if (!stops.empty()) t.offset = std::max(t.offset, stops.back().offset);
            stops.push_back(t);
        }
        if (stops.empty()) return {};
        sharedAlpha = stops[0].color.a;
        for (const GradientStop& s : stops)
            if (s.color.a != sharedAlpha) sharedAlpha = 255;
        if (stops.front().offset > 0) stops.insert(stops.begin(), GradientStop{0, stops.front().color});
        if (stops.back().offset < 1) stops.push_back(GradientStop{1, stops.back().color});
        auto pair = [](Rgba8 a, Rgba8 b) {
            return "<< /FunctionType 2 /Domain [0 1] /N 1 /C0 [" + rgb(a) + "] /C1 [" + rgb(b) + "] >>";
        };
        std::string function;
        if (stops.size() == 1) {
            function = pair(stops[0].color, stops[0].color);
        } else {
            std::string parts, bounds, encode;
            for (size_t i = 0; i + 1 < stops.size(); ++i) {
                parts += pair(stops[i].color, stops[i + 1].color) + " ";
                if (i > 0) bounds += nums({stops[i].offset}) + " ";
                encode += "0 1 ";
            }
            function = "<< /FunctionType 3 /Domain [0 1] /Functions [" + parts + "] /Bounds [" + bounds +
                       "] /Encode [" + encode + "] >>";
        }
        std::string coords = brush.kind == GradientKind::Linear
                                 ? nums({brush.x0, brush.y0, brush.x1, brush.y1})
                                 : nums({brush.x0, brush.y0, 0, brush.x0, brush.y0, std::fabs(brush.radius)});
        return "<< /ShadingType " + std::string(brush.kind == GradientKind::Linear ? "2" : "3") +
               " /ColorSpace /DeviceRGB /Coords [" + coords + "] /Extend [true true] /Function " + function +
               " >>";
    }

    void fillGradient(const CanvasCommand::FillGradient& c, const Affine2D& parent) {
        Affine2D m = affineThen(c.pathTransform, parent);
        Affine2D brush = affineThen(c.brushTransform, m);
        uint8_t a = 255;
        std::string sh = shading(c.brush, a), p;
        if (sh.empty() || !finite(brush) || c.path.empty() || !path(p, c.path, m)) return;
        std::string name = "/Sh" + std::to_string(res_.shadingCount++);
        res_.shadings += name + " " + sh + "\n";
        content_ += "q\n";
        alpha(a);
        content_ += p + (c.evenOdd ? "W* n\n" : "W n\n") + matrix(brush) + " cm " + name + " sh\nQ\n";
    }

    void strokeGradient(const CanvasCommand::StrokeGradient& c, const Affine2D& parent) {
        Affine2D m = affineThen(c.pathTransform, parent);
        uint8_t a = 255;
        std::string sh = shading(c.brush, a), p, style;
        if (sh.empty() || c.path.empty() || !finite(m) || !strokeStyle(style, c.style) ||
            !path(p, c.path, Affine2D{}))
            return;
        // A pattern is placed in the default space of the stream that uses it: the unflipped page,
        // or the canvas space inside a transparency group.
        Affine2D placed = affineThen(c.brushTransform, m);
        if (!insideGroup()) placed = affineThen(placed, Affine2D{1, 0, 0, -1, 0, height_});
        if (!finite(placed)) return;
        std::string name = "/P" + std::to_string(res_.patternCount++);
        res_.patterns +=
            name + " << /PatternType 2 /Matrix [" + matrix(placed) + "] /Shading " + sh + " >>\n";
        content_ += "q\n" + matrix(m) + " cm\n";
        alpha(a);
        content_ += style + "/Pattern CS " + name + " SCN\n" + p + "S\nQ\n";
    }

    void text(const CanvasCommand::DrawText& c, const Affine2D& parent) {
        if (!c.layout || !c.layout->layout) return;
        Affine2D m = affineThen(c.transform, parent);
        if (!finite(m)) return;
        std::string p;
        if (!path(p, ui_text_outline(*c.layout), Affine2D{}) || p.empty()) return;
        Rgba8 color = c.fill ? *c.fill : Rgba8::fromPacked(c.layout->defaultColor);
        content_ += "q\n" + matrix(m) + " cm\n";
        if (c.hasOutline && std::isfinite(c.outlineWidth) && c.outlineWidth > 0) {
            content_ += "q\n";
            alpha(c.outlineColor.a);
            content_ += nums({c.outlineWidth}) + " w 1 j 1 J " + rgb(c.outlineColor) + " RG\n" + p + "S\nQ\n";
        }
        alpha(color.a);
        content_ += rgb(color) + " rg\n" + p + "f\nQ\n";
    }

    // The image's XObject name, embedding it the first time a page of the document draws it.
    std::string imageName(const DecodedImage& image) {
        auto found = res_.images.find(&image);
        if (found != res_.images.end()) return found->second;
        int w = cairo_image_surface_get_width(image.surface),
            h = cairo_image_surface_get_height(image.surface);
        std::vector<uint8_t> rgba = ui_image_rgba(image);
        std::string colour, alpha;
        colour.reserve(rgba.size() / 4 * 3);
        alpha.reserve(rgba.size() / 4);
        bool translucent = false;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            colour.append(reinterpret_cast<const char*>(&rgba[i]), 3);
            alpha.push_back(static_cast<char>(rgba[i + 3]));
            translucent = translucent || rgba[i + 3] != 255;
        }
        std::string size = "/Width " + std::to_string(w) + " /Height " + std::to_string(h);
        std::string dict =
            "/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
        if (translucent) {
            int mask = w_.reserve();
            w_.stream(mask,
                      "/Type /XObject /Subtype /Image " + size +
                          " /ColorSpace /DeviceGray /BitsPerComponent 8",
                      alpha);
            dict += " /SMask " + std::to_string(mask) + " 0 R";
        }
        int n = w_.reserve();
        w_.stream(n, dict, colour);
        std::string name = "/Im" + std::to_string(res_.images.size());
        res_.xobjects += name + " " + std::to_string(n) + " 0 R\n";
        res_.images.emplace(&image, name);
        return name;
    }

    void image(const CanvasCommand::DrawImage& c, const Affine2D& parent) {
        if (!c.image || !c.image->surface) return;
        Affine2D m = affineThen(c.transform, parent);
        if (!finite(m)) return;
        int w = cairo_image_surface_get_width(c.image->surface),
            h = cairo_image_surface_get_height(c.image->surface);
        if (w <= 0 || h <= 0) return;
        float opacity = std::isfinite(c.opacity) ? std::clamp(c.opacity, 0.0f, 1.0f) : 0.0f;
        std::string name = imageName(*c.image);
        content_ += "q\n" + matrix(m) + " cm\n";
        if (opacity < 1) content_ += state(opacity, opacity, kBlendNormal) + " gs\n";
        // The image fills the unit square with its first row at the top: map that onto its pixels.
        content_ += nums({double(w), 0, 0, -double(h), 0, double(h)}) + " cm " + name + " Do\nQ\n";
    }

    void pushLayer(const CanvasCommand::PushLayer& c, const Affine2D& parent) {
        Layer layer;
        std::string p;
        if (!c.mask.empty() && path(p, c.mask, affineThen(c.pathTransform, parent)))
            layer.clip = p + (c.evenOdd ? "W* n\n" : "W n\n");
        float opacity = std::isfinite(c.opacity) ? std::clamp(c.opacity, 0.0f, 1.0f) : 0.0f;
        uint8_t blend = c.blend < 16 ? c.blend : uint8_t(kBlendNormal);
        if (opacity < 1 || blend != kBlendNormal) {
            layer.group = true;
            layer.state = state(opacity, opacity, blend);
            layer.outer = std::move(content_);
            content_.clear();
        } else {
            content_ += "q\n" + layer.clip;
        }
        layers_.push_back(std::move(layer));
    }

    void popLayer() {
        if (layers_.empty()) return;
        Layer layer = std::move(layers_.back());
        layers_.pop_back();
        if (!layer.group) {
            content_ += "Q\n";
            return;
        }
        int n = w_.reserve();
        w_.stream(n,
                  "/Type /XObject /Subtype /Form /BBox [0 0 " + nums({width_, height_}) +
                      "] /Group << /S /Transparency >> /Resources " + std::to_string(resourcesObject_) +
                      " 0 R",
                  content_);
        std::string name = "/Fm" + std::to_string(res_.forms++);
        res_.xobjects += name + " " + std::to_string(n) + " 0 R\n";
        content_ = std::move(layer.outer);
        content_ += "q\n" + layer.clip + layer.state + " gs " + name + " Do\nQ\n";
    }

    void replay(const rt::List<CanvasCommand>& commands, const Affine2D& parent, int depth) {
        for (const CanvasCommand& command : commands) {
            switch (command.kind()) {
            case CanvasCommandKind::Fill:
                fill(std::get<CanvasCommand::Fill>(command.payload), parent);
                break;
            case CanvasCommandKind::Stroke:
                stroke(std::get<CanvasCommand::Stroke>(command.payload), parent);
                break;
            case CanvasCommandKind::FillGradient:
                fillGradient(std::get<CanvasCommand::FillGradient>(command.payload), parent);
                break;
            case CanvasCommandKind::StrokeGradient:
                strokeGradient(std::get<CanvasCommand::StrokeGradient>(command.payload), parent);
                break;
            case CanvasCommandKind::PushLayer:
                pushLayer(std::get<CanvasCommand::PushLayer>(command.payload), parent);
                break;
            case CanvasCommandKind::PopLayer:
                popLayer();
                break;
            case CanvasCommandKind::DrawText:
                text(std::get<CanvasCommand::DrawText>(command.payload), parent);
                break;
            case CanvasCommandKind::DrawImage:
                image(std::get<CanvasCommand::DrawImage>(command.payload), parent);
                break;
            case CanvasCommandKind::SizedPicture: {
                const auto& c = std::get<CanvasCommand::SizedPicture>(command.payload);
                if (c.picture && depth < kMaxDepth)
                    replay(c.picture->commands, affineThen(c.transform, parent), depth + 1);
                break;
            }
            case CanvasCommandKind::Picture: {
                const auto& c = std::get<CanvasCommand::Picture>(command.payload);
                if (c.list && depth < kMaxDepth)
                    replay(c.list->commands, affineThen(c.transform, parent), depth + 1);
                break;
            }
            }
        }
    }
};

// A text string of the document information: UTF-16BE with its byte order mark, in hexadecimal,
// so that no character of the title needs escaping.
std::string infoText(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    auto unit = [&](uint32_t u) {
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(u >> shift) & 0xF];
    };
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        int len = svc::utf8Length(b);
        if (i + static_cast<size_t>(len) > utf8.size()) len = 1;
        uint32_t cp = len == 1 ? (b < 0x80 ? b : 0xFFFD) : b & (0x7F >> len);
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
        i += static_cast<size_t>(len);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out + ">";
}

} // namespace

rt::Bytes ui_pdf_document(const rt::Str& title, const rt::List<CanvasPage>& pages) {
    Writer w;
    w.out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    int catalog = w.reserve(), tree = w.reserve(), info = w.reserve(), resourcesObject = w.reserve();
    Resources res;
    std::string kids;
    for (const CanvasPage& page : pages) {
        double width = std::isfinite(page.width) && page.width > 0 ? page.width : 1;
        double height = std::isfinite(page.height) && page.height > 0 ? page.height : 1;
        PageBuilder builder(w, res, resourcesObject, width, height);
        std::string content = builder.build(page.commands);
        int contents = w.reserve();
        w.stream(contents, "", content);
        int pageObject = w.reserve();
        w.object(pageObject, "<< /Type /Page /Parent " + std::to_string(tree) + " 0 R /MediaBox [0 0 " +
                                 nums({width, height}) + "] /Resources " + std::to_string(resourcesObject) +
                                 " 0 R /Contents " + std::to_string(contents) + " 0 R >>");
        kids += std::to_string(pageObject) + " 0 R ";
    }
    std::string states;
    for (const auto& [body, name] : res.states)
        states += name + " " + body + "\n";
    w.object(resourcesObject, "<< /ProcSet [/PDF /ImageC /ImageB] /ExtGState << " + states +
                                  ">> /XObject << " + res.xobjects + ">> /Shading << " + res.shadings +
                                  ">> /Pattern << " + res.patterns + ">> >>");
    w.object(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    w.object(info, "<< /Title " + infoText(title.view()) + " /Producer (Rovir) >>");
    w.object(catalog, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");

    size_t xref = w.out.size();
    w.out += "xref\n0 " + std::to_string(w.offsets.size()) + "\n0000000000 65535 f \n";
    char entry[32];
    for (size_t i = 1; i < w.offsets.size(); ++i) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", w.offsets[i]);
        w.out += entry;
    }
    w.out += "trailer\n<< /Size " + std::to_string(w.offsets.size()) + " /Root " + std::to_string(catalog) +
             " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) +
             "\n%%EOF\n";
    return rt::Bytes::of(w.out);
}

bool ui_pdf_write(const rt::Str& path, const rt::Str& title, double width, double height,
                  const DrawingClosure& closure) {
    if (!(width >= 1 && width <= kPdfMaxPageSide) || !(height >= 1 && height <= kPdfMaxPageSide))
        return false;
    // Printed pages are always drawn in the light appearance.
    bool dark = svc::ui_is_dark();
    svc::ui_set_dark(false);
    CanvasRecording recording = ui_canvas_record(closure, width, height, false);
    svc::ui_set_dark(dark);

    rt::List<CanvasPage> pages;
    pages.push(CanvasPage{recording.commands, width, height});
    rt::Bytes bytes = ui_pdf_document(title, pages);
    ui_draw_list_drop(std::move(recording.commands));

    // The result is the only report: the caller's last error is left as it was.
    rt::Str before = rt::lastError();
    bool ok = static_cast<bool>(rt::fileWriteBytes(path, bytes));
    if (before.empty())
        rt::clearLastError();
    else
        rt_set_last_error(before.release());
    return ok;
}

} // namespace ui
