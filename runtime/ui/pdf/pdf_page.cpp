// The content of one PDF page: every command of a recorded page turned into content operators, and
// the objects the content refers to (graphics states, shadings, images, transparency groups) made on
// the way. Texts become real PDF text: each glyph shown by its CID in the document's subset of its
// font file, placed by its own text matrix.
#include "rt/codec.hpp"
#include "ui/pdf/pdf_writer.hpp"
#include "ui/paint/render.hpp"
#include "ui/text/text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace ui {

namespace {

// A clip that lets nothing on the page show: a unit square off the page's corner (a clip of no area
// at all is drawn as a hairline by some readers).
constexpr std::string_view kEmptyClip = "-2 -2 1 1 re W n\n";


constexpr int kMaxDepth = 200;

const char* const kBlendNames[16] = {
    "Normal",    "Multiply",  "Screen",     "Overlay",   "Darken", "Lighten",    "ColorDodge", "ColorBurn",
    "HardLight", "SoftLight", "Difference", "Exclusion", "Hue",    "Saturation", "Color",      "Luminosity"};

bool isBlend(uint8_t blend) {
    return blend >= 1 && blend <= 15;
}

std::string rgb(Rgba8 c) {
    return pdf_numbers({c.r / 255.0, c.g / 255.0, c.b / 255.0});
}

std::string matrix(const Affine2D& m) {
    return pdf_numbers({m.m11, m.m12, m.m21, m.m22, m.dx, m.dy});
}

uint32_t floatBits(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// An opacity as the writer keeps it: 0..1, and 0 for a value that is not a number.
float opacityOf(double v) {
    return std::isnan(v) ? 0.0f : static_cast<float>(std::clamp(v, 0.0, 1.0));
}

CanvasPath mapPath(const CanvasPath& path, const Affine2D& m) {
    CanvasPath out;
    for (PathElement e : path) {
        CanvasPoint a = affineApply(m, e.x0, e.y0), b = affineApply(m, e.x1, e.y1),
                    c = affineApply(m, e.x2, e.y2);
        e.x0 = a.x, e.y0 = a.y, e.x1 = b.x, e.y1 = b.y, e.x2 = c.x, e.y2 = c.y;
        out.push(e);
    }
    return out;
}

PdfContentFrame& top(PdfWriterState& state) {
    return state.frames.back();
}

void put(PdfWriterState& state, std::string_view text) {
    top(state).content += text;
}

// The functions and shading of a brush, made as objects; none for a brush without stops.
std::optional<int32_t> shadingObject(PdfWriterState& state, const GradientBrush& brush) {
    if (brush.stops.empty()) return std::nullopt;
    std::vector<GradientStop> stops;
    for (GradientStop s : brush.stops) {
        // Offsets outside 0..1 would make the stitching bounds unreadable.
        s.offset = std::isnan(s.offset) ? 0.0f : std::clamp(s.offset, 0.0f, 1.0f);
        stops.push_back(s);
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.offset < b.offset; });
    if (stops.front().offset > 0) stops.insert(stops.begin(), GradientStop{0, stops.front().color});
    if (stops.back().offset < 1) stops.push_back(GradientStop{1, stops.back().color});

    auto exponential = [](Rgba8 a, Rgba8 b) {
        return "<< /FunctionType 2 /Domain [0 1] /C0 [" + rgb(a) + "] /C1 [" + rgb(b) + "] /N 1 >>";
    };
    int32_t function = state.take();
    if (stops.size() == 2) {
        state.objects.object(function, exponential(stops[0].color, stops[1].color));
    } else {
        std::string parts, bounds, encode;
        for (size_t i = 0; i + 1 < stops.size(); ++i) {
            int32_t part = state.take();
            state.objects.object(part, exponential(stops[i].color, stops[i + 1].color));
            parts += (i ? " " : "") + std::to_string(part) + " 0 R";
            if (i > 0) bounds += (i > 1 ? " " : "") + pdf_numbers({stops[i].offset});
            encode += i ? " 0 1" : "0 1";
        }
        state.objects.object(function, "<< /FunctionType 3 /Domain [0 1] /Functions [" + parts +
                                           "] /Bounds [" + bounds + "] /Encode [" + encode + "] >>");
    }
    int32_t shading = state.take();
    std::string coords =
        brush.kind == GradientKind::Linear
            ? pdf_numbers({brush.x0, brush.y0, brush.x1, brush.y1})
            : pdf_numbers({brush.x0, brush.y0, 0, brush.x0, brush.y0, std::fabs(brush.radius)});
    state.objects.object(shading, "<< /ShadingType " +
                                      std::string(brush.kind == GradientKind::Linear ? "2" : "3") +
                                      " /Coords [" + coords + "] /ColorSpace /DeviceRGB /Function " +
                                      std::to_string(function) + " 0 R /Extend [true true] >>");
    return shading;
}

// ---- command kinds ----

void fill(PdfWriterState& state, const CanvasCommand::Fill& c, const Affine2D& base) {
    if (c.color.a == 0 || c.path.empty()) return;
    PdfContentFrame path;
    if (!pdf_path(path, mapPath(c.path, affineThen(c.pathTransform, base)))) return;
    put(state, "q\n");
    pdf_graphics_state(state, c.color.a / 255.0f, 1, kBlendNormal);
    put(state, rgb(c.color) + " rg\n" + path.content + (c.evenOdd ? "f*" : "f") + "\nQ\n");
}

// Width, cap, join, miter limit and dashes; none when the width can't be drawn.
std::optional<std::string> strokeStyle(const StrokeStyle& s) {
    if (!std::isfinite(s.width) || s.width < 0) return std::nullopt;
    static constexpr int kJoins[3] = {2, 0, 1}; // bevel, miter, round
    static constexpr int kCaps[3] = {0, 2, 1};  // butt, square, round
    std::string out = pdf_numbers({s.width}) + " w\n" + std::to_string(kCaps[std::min<int>(s.startCap, 2)]) +
                      " J\n" + std::to_string(kJoins[std::min<int>(s.join, 2)]) + " j\n" +
                      pdf_numbers({std::isfinite(s.miterLimit) ? std::max(1.0, s.miterLimit) : 4.0}) + " M\n";
    // A dash array with a negative or endless entry, or with nothing but gaps, is drawn solid.
    double total = 0;
    bool valid = true;
    for (double d : s.dashes) {
        valid = valid && std::isfinite(d) && d >= 0;
        total += valid ? d : 0;
    }
    if (!s.dashes.empty() && valid && total > 0) {
        out += "[";
        bool first = true;
        for (double d : s.dashes) {
            out += (first ? "" : " ") + pdf_numbers({d});
            first = false;
        }
        out += "] " + pdf_numbers({s.dashOffset}) + " d\n";
    }
    return out;
}

void stroke(PdfWriterState& state, const CanvasCommand::Stroke& c, const Affine2D& base) {
    if (c.color.a == 0 || c.path.empty()) return;
    Affine2D m = affineThen(c.pathTransform, base);
    std::optional<std::string> style = strokeStyle(c.style);
    PdfContentFrame path;
    if (!style || !affineIsFinite(m) || !pdf_path(path, c.path)) return;
    put(state, "q\n");
    pdf_graphics_state(state, 1, c.color.a / 255.0f, kBlendNormal);
    put(state, matrix(m) + " cm\n" + *style + rgb(c.color) + " RG\n" + path.content + "S\nQ\n");
}

void fillGradient(PdfWriterState& state, const CanvasCommand::FillGradient& c, const Affine2D& base) {
    Affine2D m = affineThen(c.pathTransform, base);
    pdf_fill_shading(state, mapPath(c.path, m), c.evenOdd != 0, c.brush, affineThen(c.brushTransform, m));
}

// A gradient along a stroke: the stroke is painted with a shading pattern, so that its width, joins,
// caps and dashes come out as those of a plain stroke.
void strokeGradient(PdfWriterState& state, const CanvasCommand::StrokeGradient& c, const Affine2D& base) {
    Affine2D m = affineThen(c.pathTransform, base);
    std::optional<std::string> style = strokeStyle(c.style);
    PdfContentFrame path;
    if (c.path.empty() || !style || !affineIsFinite(m) || !pdf_path(path, c.path)) return;
    // A pattern lives in the default space of the stream that uses it: the unflipped page, or the
    // page space of a group form.
    Affine2D placed = affineThen(c.brushTransform, m);
    if (state.frames.size() == 1) placed = affineThen(placed, Affine2D{1, 0, 0, -1, 0, state.pageHeight});
    if (!affineIsFinite(placed)) return;
    std::optional<int32_t> shading = shadingObject(state, c.brush);
    if (!shading) return;
    int32_t pattern = state.take();
    state.objects.object(pattern, "<< /PatternType 2 /Shading " + std::to_string(*shading) +
                                      " 0 R /Matrix [" + matrix(placed) + "] >>");
    std::string name = "P" + std::to_string(state.patterns.size());
    state.patterns.push_back({name, pattern});
    put(state,
        "q\n" + matrix(m) + " cm\n" + *style + "/Pattern CS /" + name + " SCN\n" + path.content + "S\nQ\n");
}

void pushLayer(PdfWriterState& state, const CanvasCommand::PushLayer& c, const Affine2D& base) {
    CanvasPath mask = mapPath(c.mask, affineThen(c.pathTransform, base));
    if (c.opacity >= 1 && !isBlend(c.blend)) {
        PdfContentFrame clip;
        put(state, "q\n");
        // An empty mask clips everything away, as on screen; one that cannot be written (points
        // beyond any page) leaves the layer unclipped, as on screen too.
        if (mask.empty())
            put(state, kEmptyClip);
        else if (pdf_clip_path(clip, mask, c.evenOdd != 0))
            put(state, clip.content);
        ++top(state).openClips;
        return;
    }
    PdfContentFrame group;
    group.group = true;
    group.mask = mask;
    group.opacity = opacityOf(c.opacity);
    group.evenOdd = c.evenOdd != 0;
    group.blend = isBlend(c.blend) ? c.blend : uint8_t(kBlendNormal);
    state.frames.push_back(std::move(group));
}

// ---- text ----

PdfFontUsage& fontUsage(PdfWriterState& state, const Ref<FontFileEntry>& entry) {
    std::string key(entry->key.view());
    auto found = state.fonts.find(key);
    if (found != state.fonts.end()) return found->second;
    PdfFontUsage usage;
    usage.name = "F" + std::to_string(state.fonts.size());
    usage.entry = entry;
    usage.cids[0] = 0; // CID 0 is always glyph 0
    usage.glyphs.push_back(0);
    state.fontOrder.push_back(key);
    return state.fonts.emplace(key, std::move(usage)).first->second;
}

void text(PdfWriterState& state, const CanvasCommand::DrawText& c, const Affine2D& base) {
    if (!c.layout || !state.backend || !state.backend->positionedGlyphs || !state.backend->fonts) return;
    Affine2D m = affineThen(c.transform, base);
    if (!affineIsFinite(m)) return;
    rt::List<PositionedGlyph> glyphs = state.backend->positionedGlyphs(*state.backend->fonts, *c.layout);
    std::vector<PdfGlyphItem> items;
    for (const PositionedGlyph& g : glyphs) {
        if (!g.font) continue;
        PdfFontUsage& usage = fontUsage(state, g.font);
        auto [at, added] = usage.cids.try_emplace(g.glyph, static_cast<uint16_t>(usage.glyphs.size()));
        if (added) {
            if (usage.glyphs.size() > 0xFFFF) {
                usage.cids.erase(at);
                continue; // a face can't show more glyphs than CIDs can name
            }
            usage.glyphs.push_back(g.glyph);
        }
        uint16_t cid = at->second;
        float width = g.emSize > 0 ? g.advance / g.emSize * 1000 : 0;
        PdfGlyphEntry& entry = usage.table.try_emplace(cid, PdfGlyphEntry{width, {}}).first->second;
        if (entry.text.empty() && !g.text.empty()) entry.text = std::string(g.text.view());
        items.push_back(PdfGlyphItem{usage.name, cid, g});
    }
    if (items.empty()) return;
    put(state, "q\n" + matrix(m) + " cm\n");
    if (c.hasOutline && std::isfinite(c.outlineWidth) && c.outlineWidth >= 0)
        pdf_show_glyphs(top(state), items, c.outlineColor, PdfTextMode::Stroke, c.outlineWidth);
    pdf_show_glyphs(top(state), items, c.fill, PdfTextMode::Fill, 0);
    put(state, "Q\n");
}

// ---- images ----

void image(PdfWriterState& state, const CanvasCommand::DrawImage& c, const Affine2D& base) {
    if (!c.image || !state.backend || !state.backend->imagePixels) return;
    Affine2D m = affineThen(c.transform, base);
    if (!affineIsFinite(m)) return;
    const void* identity = c.image.get();
    auto found = state.images.find(identity);
    if (found == state.images.end()) {
        std::optional<PdfImagePixels> pixels = state.backend->imagePixels(*c.image);
        if (!pixels || pixels->width == 0 || pixels->height == 0 ||
            pixels->rgba.size() != size_t(pixels->width) * pixels->height * 4)
            return;
        int32_t n = state.take();
        std::string colour, alpha;
        colour.reserve(pixels->rgba.size() / 4 * 3);
        alpha.reserve(pixels->rgba.size() / 4);
        bool translucent = false;
        for (size_t i = 0; i < pixels->rgba.size(); i += 4) {
            colour.append(reinterpret_cast<const char*>(&pixels->rgba[i]), 3);
            alpha.push_back(static_cast<char>(pixels->rgba[i + 3]));
            translucent = translucent || pixels->rgba[i + 3] != 255;
        }
        std::string head = "/Type /XObject /Subtype /Image /Width " + std::to_string(pixels->width) +
                           " /Height " + std::to_string(pixels->height) + " /BitsPerComponent 8";
        std::string dict = head + " /ColorSpace /DeviceRGB";
        if (translucent) {
            int32_t mask = state.take();
            state.objects.stream(mask, head + " /ColorSpace /DeviceGray", alpha);
            dict += " /SMask " + std::to_string(mask) + " 0 R";
        }
        state.objects.stream(n, dict, colour);
        PdfImageObject named{"I" + std::to_string(state.images.size()), n, pixels->width, pixels->height};
        state.xobjects.push_back({named.name, n});
        found = state.images.emplace(identity, named).first;
    }
    double w = found->second.width, h = found->second.height;
    put(state, "q\n");
    pdf_graphics_state(state, opacityOf(c.opacity), opacityOf(c.opacity), kBlendNormal);
    // The image fills the unit square with its first row at the top: map that onto its pixels.
    put(state,
        pdf_numbers({w * m.m11, w * m.m12, -h * m.m21, -h * m.m22, m.dx + h * m.m21, m.dy + h * m.m22}) +
            " cm\n/" + found->second.name + " Do\nQ\n");
}

} // namespace

// ---- numbers and objects ----

void pdf_number(std::string& out, double v) {
    float f = std::isfinite(v) ? static_cast<float>(v) : 0.0f;
    if (!std::isfinite(f)) f = 0; // beyond the range of a 32-bit real
    if (f == 0) f = 0;            // no "-0"
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    out.append(buf, ec == std::errc() ? end : buf);
}

std::string pdf_numbers(std::initializer_list<double> values) {
    std::string s;
    for (double v : values) {
        if (!s.empty()) s += ' ';
        pdf_number(s, v);
    }
    return s;
}

void PdfObjects::object(int32_t n, std::string_view body) {
    if (n <= 0) return;
    if (offsets.size() <= size_t(n)) offsets.resize(size_t(n) + 1, 0);
    offsets[size_t(n)] = out.size();
    out += std::to_string(n) + " 0 obj\n";
    out += body;
    out += "\nendobj\n";
}

void PdfObjects::stream(int32_t n, std::string_view dict, std::string_view data) {
    rt::Bytes packed = rt::compress(rt::Bytes::of(data), rt::Str("zlib"));
    std::string body = "<< ";
    body += dict;
    if (!dict.empty()) body += ' ';
    body += "/Filter /FlateDecode /Length " + std::to_string(packed.view().size()) + " >>\nstream\n";
    body += packed.view();
    body += "\nendstream";
    object(n, body);
}

// ---- content ----

bool pdf_path(PdfContentFrame& frame, const CanvasPath& elements) {
    std::string s;
    CanvasPoint current, start;
    for (const PathElement& e : elements) {
        for (double v : {e.x0, e.y0, e.x1, e.y1, e.x2, e.y2})
            if (!std::isfinite(v)) return false;
        switch (e.kind) {
        case PathKind::Move:
            s += pdf_numbers({e.x0, e.y0}) + " m\n";
            current = start = {e.x0, e.y0};
            break;
        case PathKind::Line:
            s += pdf_numbers({e.x0, e.y0}) + " l\n";
            current = {e.x0, e.y0};
            break;
        case PathKind::Quad: {
            // The cubic with the same curve: controls two thirds of the way to the quad's control.
            CanvasPoint c1{current.x + 2.0 / 3 * (e.x0 - current.x),
                           current.y + 2.0 / 3 * (e.y0 - current.y)};
            CanvasPoint c2{e.x1 + 2.0 / 3 * (e.x0 - e.x1), e.y1 + 2.0 / 3 * (e.y0 - e.y1)};
            s += pdf_numbers({c1.x, c1.y, c2.x, c2.y, e.x1, e.y1}) + " c\n";
            current = {e.x1, e.y1};
            break;
        }
        case PathKind::Cubic:
            s += pdf_numbers({e.x0, e.y0, e.x1, e.y1, e.x2, e.y2}) + " c\n";
            current = {e.x2, e.y2};
            break;
        case PathKind::Close:
            s += "h\n";
            current = start;
            break;
        }
    }
    frame.content += s;
    return true;
}

bool pdf_clip_path(PdfContentFrame& frame, const CanvasPath& elements, bool evenOdd) {
    if (!pdf_path(frame, elements)) return false;
    frame.content += evenOdd ? "W* n\n" : "W n\n";
    return true;
}

void pdf_graphics_state(PdfWriterState& state, float fillOpacity, float strokeOpacity, uint8_t blend) {
    if (!isBlend(blend)) blend = kBlendNormal;
    auto key = std::make_tuple(floatBits(fillOpacity), floatBits(strokeOpacity), blend);
    auto found = state.graphicsStates.find(key);
    if (found == state.graphicsStates.end()) {
        PdfNamedObject named{"G" + std::to_string(state.graphicsStates.size()), state.take()};
        std::string body =
            "<< /Type /ExtGState /ca " + pdf_numbers({fillOpacity}) + " /CA " + pdf_numbers({strokeOpacity});
        if (isBlend(blend)) body += " /BM /" + std::string(kBlendNames[blend]);
        state.objects.object(named.object, body + " >>");
        found = state.graphicsStates.emplace(key, named).first;
    }
    put(state, "/" + found->second.name + " gs\n");
}

void pdf_fill_shading(PdfWriterState& state, const CanvasPath& path, bool evenOdd, const GradientBrush& brush,
                      const Affine2D& matrixOfBrush) {
    PdfContentFrame clip;
    if (path.empty() || !affineIsFinite(matrixOfBrush) || !pdf_clip_path(clip, path, evenOdd)) return;
    std::optional<int32_t> shading = shadingObject(state, brush);
    if (!shading) return;
    std::string name = "S" + std::to_string(state.shadings.size());
    state.shadings.push_back({name, *shading});
    put(state, "q\n" + clip.content + matrix(matrixOfBrush) + " cm\n/" + name + " sh\nQ\n");
}

void pdf_show_glyphs(PdfContentFrame& frame, const std::vector<PdfGlyphItem>& items,
                     std::optional<Rgba8> color, PdfTextMode mode, double lineWidth) {
    std::string& out = frame.content;
    out += "BT\n";
    if (mode == PdfTextMode::Stroke)
        out += "1 Tr\n" + pdf_numbers({lineWidth}) + " w\n1 j\n";
    else
        out += "0 Tr\n";
    const PdfGlyphItem* previous = nullptr;
    uint32_t previousColor = 0;
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const PdfGlyphItem& item : items) {
        uint32_t packed = color ? color->packed() : item.glyph.color;
        if (!previous || previous->font != item.font || previous->glyph.emSize != item.glyph.emSize ||
            previousColor != packed) {
            out += rgb(Rgba8::fromPacked(packed)) + (mode == PdfTextMode::Stroke ? " RG\n" : " rg\n");
            out += "/" + item.font + " 1 Tf\n";
        }
        double s = item.glyph.emSize;
        out += pdf_numbers({s, 0, double(item.glyph.slant) * s, -s, item.glyph.x, item.glyph.y}) + " Tm\n<";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(item.cid >> shift) & 0xF];
        out += "> Tj\n";
        previous = &item;
        previousColor = packed;
    }
    out += "ET\n";
}

void pdf_pop_layer(PdfWriterState& state) {
    PdfContentFrame& frame = top(state);
    if (frame.openClips > 0) {
        frame.content += "Q\n";
        --frame.openClips;
        return;
    }
    if (state.frames.size() <= 1) return;
    PdfContentFrame group = std::move(state.frames.back());
    state.frames.pop_back();
    std::string_view content = group.content;
    if (!content.empty() && content.back() == '\n') content.remove_suffix(1);
    int32_t n = state.take();
    state.objects.stream(n,
                         "/Type /XObject /Subtype /Form /BBox [-100000 -100000 100000 100000] /Resources " +
                             std::to_string(PdfWriterState::resourcesObject) +
                             " 0 R /Group << /Type /Group /S /Transparency /I false /K false >>",
                         content);
    std::string name = "X" + std::to_string(state.xobjects.size());
    state.xobjects.push_back({name, n});
    put(state, "q\n");
    if (group.mask.empty())
        top(state).content += kEmptyClip;
    else
        pdf_clip_path(top(state), group.mask, group.evenOdd);
    pdf_graphics_state(state, group.opacity, group.opacity, group.blend);
    put(state, "/" + name + " Do\nQ\n");
}

namespace {

void writeCommands(PdfWriterState& state, const rt::List<CanvasCommand>& commands, const Affine2D& base,
                   int depth) {
    for (const CanvasCommand& command : commands) {
        switch (command.kind()) {
        case CanvasCommandKind::Fill:
            fill(state, std::get<CanvasCommand::Fill>(command.payload), base);
            break;
        case CanvasCommandKind::Stroke:
            stroke(state, std::get<CanvasCommand::Stroke>(command.payload), base);
            break;
        case CanvasCommandKind::FillGradient:
            fillGradient(state, std::get<CanvasCommand::FillGradient>(command.payload), base);
            break;
        case CanvasCommandKind::StrokeGradient:
            strokeGradient(state, std::get<CanvasCommand::StrokeGradient>(command.payload), base);
            break;
        case CanvasCommandKind::PushLayer:
            pushLayer(state, std::get<CanvasCommand::PushLayer>(command.payload), base);
            break;
        case CanvasCommandKind::PopLayer:
            pdf_pop_layer(state);
            break;
        case CanvasCommandKind::DrawText:
            text(state, std::get<CanvasCommand::DrawText>(command.payload), base);
            break;
        case CanvasCommandKind::DrawImage:
            image(state, std::get<CanvasCommand::DrawImage>(command.payload), base);
            break;
        case CanvasCommandKind::SizedPicture: {
            const auto& c = std::get<CanvasCommand::SizedPicture>(command.payload);
            if (c.picture && depth < kMaxDepth)
                writeCommands(state, c.picture->commands, affineThen(c.transform, base), depth + 1);
            break;
        }
        case CanvasCommandKind::Picture: {
            const auto& c = std::get<CanvasCommand::Picture>(command.payload);
            if (c.list && depth < kMaxDepth)
                writeCommands(state, c.list->commands, affineThen(c.transform, base), depth + 1);
            break;
        }
        }
    }
}

} // namespace

void pdf_write_commands(PdfWriterState& state, const rt::List<CanvasCommand>& commands,
                        const Affine2D& base) {
    if (state.frames.empty()) state.frames.push_back(PdfContentFrame{});
    writeCommands(state, commands, base, 0);
}

} // namespace ui
