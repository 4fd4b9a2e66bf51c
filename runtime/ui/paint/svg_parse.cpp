// The SVG reader: GMarkup builds a small element tree, which is then resolved into the drawable
// tree of ui/svg.hpp (shapes and path data into segments, transforms into one absolute matrix per
// path, presentation attributes and style declarations into fills and strokes).
//
// Only the five XML entities and character references are known (GMarkup reads no DTD), and
// references ("url(#id)", "href") are looked up inside the document only.
#include "ui/paint/svg.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {

namespace {

// ---- the element tree ----

struct Element {
    std::string name; // without a namespace prefix
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::pair<std::string, std::string>> style; // declarations of the style attribute
    std::vector<int> children;
    int parent = -1;
};

struct Builder {
    std::vector<Element> elements;
    std::vector<int> open;
    bool rootSeen = false;
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void parseStyle(std::string_view text, std::vector<std::pair<std::string, std::string>>& out) {
    while (!text.empty()) {
        size_t semi = text.find(';');
        std::string_view decl = text.substr(0, semi);
        text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
        size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = trim(decl.substr(0, colon));
        std::string_view value = trim(decl.substr(colon + 1));
        if (value.size() >= 10 && lower(value.substr(value.size() - 10)) == "!important")
            value = trim(value.substr(0, value.size() - 10));
        if (!name.empty()) out.emplace_back(lower(name), std::string(value));
    }
}

void startElement(GMarkupParseContext*, const gchar* name, const gchar** names, const gchar** values,
                  gpointer data, GError** error) {
    auto* b = static_cast<Builder*>(data);
    if (b->open.empty() && b->rootSeen) {
        g_set_error_literal(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT, "two root elements");
        return;
    }
    if (b->open.size() >= static_cast<size_t>(kSvgMaxDepth) || b->elements.size() >= kSvgMaxElements) {
        g_set_error_literal(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT, "too large");
        return;
    }
    Element e;
    std::string_view n = name;
    if (size_t colon = n.find(':'); colon != std::string_view::npos) {
        // Elements of other vocabularies keep their prefix, so that nothing draws them.
        if (n.substr(0, colon) == "svg") n = n.substr(colon + 1);
    }
    e.name = std::string(n);
    for (size_t i = 0; names[i]; ++i) {
        if (std::strcmp(names[i], "style") == 0)
            parseStyle(values[i], e.style);
        else
            e.attributes.emplace_back(names[i], values[i]);
    }
    int index = static_cast<int>(b->elements.size());
    b->elements.push_back(std::move(e));
    if (!b->open.empty()) {
        b->elements[static_cast<size_t>(b->open.back())].children.push_back(index);
        b->elements.back().parent = b->open.back();
    }
    b->open.push_back(index);
    b->rootSeen = true;
}

void endElement(GMarkupParseContext*, const gchar*, gpointer data, GError**) {
    auto* b = static_cast<Builder*>(data);
    if (!b->open.empty()) b->open.pop_back();
}

bool readElements(std::string_view text, Builder& b) {
    static constexpr GMarkupParser parser = {startElement, endElement, nullptr, nullptr, nullptr};
    GMarkupParseContext* context =
        g_markup_parse_context_new(&parser, static_cast<GMarkupParseFlags>(0), &b, nullptr);
    GError* error = nullptr;
    bool ok = g_markup_parse_context_parse(context, text.data(), static_cast<gssize>(text.size()), &error) &&
              g_markup_parse_context_end_parse(context, &error);
    if (error) g_error_free(error);
    g_markup_parse_context_free(context);
    return ok && b.rootSeen;
}

// ---- numbers, lengths, lists ----

struct Scanner {
    std::string_view s;
    size_t i = 0;

    void skipSpace() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    }
    void skipSeparator() {
        skipSpace();
        if (i < s.size() && s[i] == ',') ++i;
        skipSpace();
    }
    bool done() {
        skipSpace();
        return i >= s.size();
    }
    // A number in SVG syntax; false (nothing consumed) when there is none or it is out of range.
    bool number(double& out) {
        skipSpace();
        size_t start = i;
        bool plus = i < s.size() && s[i] == '+';
        if (plus) ++i;
        const char* first = s.data() + i;
        const char* last = s.data() + s.size();
        if (i < s.size() && s[i] == '+') {
            i = start;
            return false;
        }
        auto [ptr, ec] = std::from_chars(first, last, out, std::chars_format::general);
        if (ec != std::errc() || !std::isfinite(out)) {
            i = start;
            return false;
        }
        i = static_cast<size_t>(ptr - s.data());
        return true;
    }
    bool flag(bool& out) {
        skipSeparator();
        if (i < s.size() && (s[i] == '0' || s[i] == '1')) {
            out = s[i] == '1';
            ++i;
            return true;
        }
        return false;
    }
};

std::optional<double> parseNumber(std::string_view text) {
    Scanner sc{trim(text)};
    double v = 0;
    if (!sc.number(v) || !sc.done()) return std::nullopt;
    return v;
}

enum class Axis { X, Y, Other };

struct Context; // forward

// ---- colours ----

struct Colour {
    uint8_t r = 0, g = 0, b = 0;
    float alpha = 1;
};

struct NamedColour {
    const char* name;
    uint8_t r, g, b;
};

constexpr NamedColour kNamedColours[] = {
    {"black", 0, 0, 0},          {"white", 255, 255, 255},      {"red", 255, 0, 0},
    {"green", 0, 128, 0},        {"blue", 0, 0, 255},           {"yellow", 255, 255, 0},
    {"cyan", 0, 255, 255},       {"aqua", 0, 255, 255},         {"magenta", 255, 0, 255},
    {"fuchsia", 255, 0, 255},    {"gray", 128, 128, 128},       {"grey", 128, 128, 128},
    {"silver", 192, 192, 192},   {"maroon", 128, 0, 0},         {"olive", 128, 128, 0},
    {"lime", 0, 255, 0},         {"navy", 0, 0, 128},           {"purple", 128, 0, 128},
    {"teal", 0, 128, 128},       {"orange", 255, 165, 0},       {"darkgray", 169, 169, 169},
    {"darkgrey", 169, 169, 169}, {"lightgray", 211, 211, 211},  {"lightgrey", 211, 211, 211},
    {"dimgray", 105, 105, 105},  {"dimgrey", 105, 105, 105},    {"gold", 255, 215, 0},
    {"brown", 165, 42, 42},      {"pink", 255, 192, 203},       {"darkred", 139, 0, 0},
    {"darkgreen", 0, 100, 0},    {"darkblue", 0, 0, 139},       {"crimson", 220, 20, 60},
    {"steelblue", 70, 130, 180}, {"tomato", 255, 99, 71},       {"indigo", 75, 0, 130},
    {"violet", 238, 130, 238},   {"whitesmoke", 245, 245, 245}, {"gainsboro", 220, 220, 220},
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint8_t clampByte(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(std::lround(v));
}

std::optional<Colour> parseColour(std::string_view text, const Colour& current) {
    text = trim(text);
    if (text.empty()) return std::nullopt;
    if (text[0] == '#') {
        std::string_view h = text.substr(1);
        for (char c : h)
            if (hexDigit(c) < 0) return std::nullopt;
        Colour c;
        if (h.size() == 3 || h.size() == 4) {
            c.r = static_cast<uint8_t>(hexDigit(h[0]) * 17);
            c.g = static_cast<uint8_t>(hexDigit(h[1]) * 17);
            c.b = static_cast<uint8_t>(hexDigit(h[2]) * 17);
            if (h.size() == 4) c.alpha = static_cast<float>(hexDigit(h[3]) * 17) / 255.0f;
            return c;
        }
        if (h.size() == 6 || h.size() == 8) {
            auto pair = [&](size_t i) {
                return static_cast<uint8_t>(hexDigit(h[i]) * 16 + hexDigit(h[i + 1]));
            };
            c.r = pair(0), c.g = pair(2), c.b = pair(4);
            if (h.size() == 8) c.alpha = static_cast<float>(pair(6)) / 255.0f;
            return c;
        }
        return std::nullopt;
    }
    std::string l = lower(text);
    if (l == "currentcolor") return current;
    if (l == "transparent") return Colour{0, 0, 0, 0};
    if (l.starts_with("rgb(") || l.starts_with("rgba(")) {
        if (l.back() != ')') return std::nullopt;
        size_t open = l.find('(');
        Scanner sc{std::string_view(l).substr(open + 1, l.size() - open - 2)};
        double v[4] = {0, 0, 0, 1};
        int n = 0;
        while (!sc.done() && n < 4) {
            double x = 0;
            if (!sc.number(x)) return std::nullopt;
            if (sc.i < sc.s.size() && sc.s[sc.i] == '%') {
                ++sc.i;
                x = n < 3 ? x * 255.0 / 100.0 : x / 100.0;
            }
            v[n++] = x;
            sc.skipSeparator();
            if (sc.i < sc.s.size() && sc.s[sc.i] == '/') ++sc.i; // rgb(r g b / a)
        }
        if (n < 3 || !sc.done()) return std::nullopt;
        Colour c{clampByte(v[0]), clampByte(v[1]), clampByte(v[2]), 1};
        c.alpha = static_cast<float>(std::clamp(v[3], 0.0, 1.0));
        return c;
    }
    for (const NamedColour& nc : kNamedColours)
        if (l == nc.name) return Colour{nc.r, nc.g, nc.b, 1};
    return std::nullopt;
}

// ---- transforms ----

Affine2D multiply(const Affine2D& first, const Affine2D& then) {
    return affineThen(first, then);
}

// A transform list; none when it does not read (the attribute is then ignored).
std::optional<Affine2D> parseTransform(std::string_view text) {
    Scanner sc{text};
    Affine2D total; // applies the list from its last item to its first
    while (true) {
        sc.skipSeparator();
        if (sc.i >= sc.s.size()) break;
        size_t start = sc.i;
        while (sc.i < sc.s.size() && std::isalpha(static_cast<unsigned char>(sc.s[sc.i])))
            ++sc.i;
        std::string_view name = sc.s.substr(start, sc.i - start);
        sc.skipSpace();
        if (sc.i >= sc.s.size() || sc.s[sc.i] != '(') return std::nullopt;
        ++sc.i;
        double a[6];
        int n = 0;
        while (true) {
            sc.skipSpace();
            if (sc.i < sc.s.size() && sc.s[sc.i] == ')') {
                ++sc.i;
                break;
            }
            if (n == 6 || !sc.number(a[n])) return std::nullopt;
            ++n;
            sc.skipSeparator();
        }
        Affine2D m;
        if (name == "matrix" && n == 6) {
            m = {a[0], a[1], a[2], a[3], a[4], a[5]};
        } else if (name == "translate" && (n == 1 || n == 2)) {
            m = Affine2D::translation(a[0], n == 2 ? a[1] : 0);
        } else if (name == "scale" && (n == 1 || n == 2)) {
            m = Affine2D::scale(a[0], n == 2 ? a[1] : a[0]);
        } else if (name == "rotate" && (n == 1 || n == 3)) {
            double r = a[0] * std::numbers::pi / 180.0;
            Affine2D rot{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
            if (n == 3)
                m = multiply(multiply(Affine2D::translation(-a[1], -a[2]), rot),
                             Affine2D::translation(a[1], a[2]));
            else
                m = rot;
        } else if (name == "skewX" && n == 1) {
            m = {1, 0, std::tan(a[0] * std::numbers::pi / 180.0), 1, 0, 0};
        } else if (name == "skewY" && n == 1) {
            m = {1, std::tan(a[0] * std::numbers::pi / 180.0), 0, 1, 0, 0};
        } else {
            return std::nullopt;
        }
        total = multiply(m, total);
    }
    if (!affineIsFinite(total)) return std::nullopt;
    return total;
}

// ---- path data ----

class PathBuilder {
public:
    explicit PathBuilder(size_t& budget) : budget_(budget) {}

    std::vector<SvgSegment> segments;
    bool overflow = false;

    void move(double x, double y) { add({SvgSegmentKind::MoveTo, f(x), f(y)}); }
    void line(double x, double y) { add({SvgSegmentKind::LineTo, f(x), f(y)}); }
    void quad(double cx, double cy, double x, double y) {
        add({SvgSegmentKind::QuadTo, f(cx), f(cy), f(x), f(y)});
    }
    void cubic(double c1x, double c1y, double c2x, double c2y, double x, double y) {
        add({SvgSegmentKind::CubicTo, f(c1x), f(c1y), f(c2x), f(c2y), f(x), f(y)});
    }
    void close() { add({SvgSegmentKind::Close}); }

    // An elliptical arc from (x0, y0) to (x, y), as cubic pieces of at most a quarter turn each.
    void arc(double x0, double y0, double rx, double ry, double angle, bool large, bool sweep, double x,
             double y) {
        if (x0 == x && y0 == y) return;
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        if (rx == 0 || ry == 0) {
            line(x, y);
            return;
        }
        double phi = angle * std::numbers::pi / 180.0;
        double cp = std::cos(phi), sp = std::sin(phi);
        double dx = (x0 - x) / 2, dy = (y0 - y) / 2;
        double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
        double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
        if (lambda > 1) {
            double s = std::sqrt(lambda);
            rx *= s;
            ry *= s;
        }
        double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        double co = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
        if (large == sweep) co = -co;
        double cx1 = co * rx * y1 / ry, cy1 = -co * ry * x1 / rx;
        double cx = cp * cx1 - sp * cy1 + (x0 + x) / 2, cy = sp * cx1 + cp * cy1 + (y0 + y) / 2;
        auto angleOf = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        double t1 = angleOf(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
        double dt = angleOf((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
        if (!sweep && dt > 0) dt -= 2 * std::numbers::pi;
        if (sweep && dt < 0) dt += 2 * std::numbers::pi;
        int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(dt) / (std::numbers::pi / 2) - 1e-9)));
        double step = dt / pieces;
        double k = 4.0 / 3.0 * std::tan(step / 4);
        auto point = [&](double t, double& px, double& py) {
            double ex = rx * std::cos(t), ey = ry * std::sin(t);
            px = cp * ex - sp * ey + cx;
            py = sp * ex + cp * ey + cy;
        };
        auto deriv = [&](double t, double& px, double& py) {
            double ex = -rx * std::sin(t), ey = ry * std::cos(t);
            px = cp * ex - sp * ey;
            py = sp * ex + cp * ey;
        };
        double t = t1;
        for (int i = 0; i < pieces; ++i) {
            double ax, ay, bx, by, dax, day, dbx, dby;
            point(t, ax, ay);
            point(t + step, bx, by);
            deriv(t, dax, day);
            deriv(t + step, dbx, dby);
            if (i == pieces - 1) bx = x, by = y;
            cubic(ax + k * dax, ay + k * day, bx - k * dbx, by - k * dby, bx, by);
            t += step;
        }
    }

private:
    static float f(double v) { return static_cast<float>(v); }
    void add(const SvgSegment& s) {
        if (budget_ == 0) {
            overflow = true;
            return;
        }
        --budget_;
        segments.push_back(s);
    }
    size_t& budget_;
};

// Reads path data; what follows the first error is left out, as SVG asks.
void readPathData(std::string_view d, PathBuilder& out) {
    Scanner sc{d};
    char command = 0;
    double cx = 0, cy = 0; // current point
    double sx = 0, sy = 0; // start of the subpath
    double qx = 0, qy = 0; // last control point, for the smooth forms
    char previous = 0;
    bool open = false;
    while (!out.overflow) {
        sc.skipSeparator();
        if (sc.i >= sc.s.size()) break;
        char c = sc.s[sc.i];
        bool letter = std::isalpha(static_cast<unsigned char>(c));
        if (letter) {
            command = c;
            ++sc.i;
        } else if (command == 0 || command == 'Z' || command == 'z') {
            // A closepath takes no numbers, so whatever follows it without a new command letter is
            // an error; taking the closepath again would consume nothing and never end.
            break;
        } else if (command == 'M') {
            command = 'L';
        } else if (command == 'm') {
            command = 'l';
        }
        bool rel = command >= 'a' && command <= 'z';
        char up = static_cast<char>(rel ? command - 'a' + 'A' : command);
        if (std::string_view("MLHVCSQTAZ").find(up) == std::string_view::npos) return;
        double ox = rel ? cx : 0, oy = rel ? cy : 0;
        double v[7];
        auto read = [&](int n) {
            for (int k = 0; k < n; ++k) {
                if (k > 0) sc.skipSeparator();
                if (!sc.number(v[k])) return false;
            }
            return true;
        };
        if (!open && up != 'M') {
            // Drawing before any moveto starts at the origin, as a moveto there would.
            if (up == 'Z') {
                previous = up;
                continue;
            }
            out.move(cx, cy);
            open = true;
        }
        switch (up) {
        case 'M':
            if (!read(2)) return;
            cx = ox + v[0], cy = oy + v[1];
            sx = cx, sy = cy;
            out.move(cx, cy);
            open = true;
            break;
        case 'L':
            if (!read(2)) return;
            cx = ox + v[0], cy = oy + v[1];
            out.line(cx, cy);
            break;
        case 'H':
            if (!read(1)) return;
            cx = ox + v[0];
            out.line(cx, cy);
            break;
        case 'V':
            if (!read(1)) return;
            cy = (rel ? cy : 0) + v[0];
            out.line(cx, cy);
            break;
        case 'C':
            if (!read(6)) return;
            out.cubic(ox + v[0], oy + v[1], ox + v[2], oy + v[3], ox + v[4], oy + v[5]);
            qx = ox + v[2], qy = oy + v[3];
            cx = ox + v[4], cy = oy + v[5];
            break;
        case 'S': {
            if (!read(4)) return;
            double c1x = cx, c1y = cy;
            if (previous == 'C' || previous == 'S') c1x = 2 * cx - qx, c1y = 2 * cy - qy;
            out.cubic(c1x, c1y, ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
            qx = ox + v[0], qy = oy + v[1];
            cx = ox + v[2], cy = oy + v[3];
            break;
        }
        case 'Q':
            if (!read(4)) return;
            out.quad(ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
            qx = ox + v[0], qy = oy + v[1];
            cx = ox + v[2], cy = oy + v[3];
            break;
        case 'T': {
            if (!read(2)) return;
            double c1x = cx, c1y = cy;
            if (previous == 'Q' || previous == 'T') c1x = 2 * cx - qx, c1y = 2 * cy - qy;
            out.quad(c1x, c1y, ox + v[0], oy + v[1]);
            qx = c1x, qy = c1y;
            cx = ox + v[0], cy = oy + v[1];
            break;
        }
        case 'A': {
            bool large = false, sweep = false;
            if (!sc.number(v[0])) return;
            sc.skipSeparator();
            if (!sc.number(v[1])) return;
            sc.skipSeparator();
            if (!sc.number(v[2])) return;
            if (!sc.flag(large) || !sc.flag(sweep)) return;
            sc.skipSeparator();
            if (!sc.number(v[3])) return;
            sc.skipSeparator();
            if (!sc.number(v[4])) return;
            double x = ox + v[3], y = oy + v[4];
            out.arc(cx, cy, v[0], v[1], v[2], large, sweep, x, y);
            cx = x, cy = y;
            break;
        }
        case 'Z':
            out.close();
            cx = sx, cy = sy;
            open = false;
            break;
        default:
            return;
        }
        previous = up;
    }
}

// ---- the resolver ----

enum class PaintSpec : uint8_t { None, Colour, Url };

struct PaintValue {
    PaintSpec spec = PaintSpec::None;
    Colour colour;
    std::string id;           // Url
    bool fallbackNone = true; // Url: a missing target draws nothing unless a colour follows
    Colour fallback;
};

// What elements inherit from their parents.
struct Inherited {
    PaintValue fill{PaintSpec::Colour, Colour{0, 0, 0, 1}};
    float fillOpacity = 1;
    bool evenOdd = false;
    PaintValue stroke;
    float strokeOpacity = 1;
    double strokeWidth = 1;
    double miterLimit = 4;
    SvgLineCap cap = SvgLineCap::Butt;
    SvgLineJoin join = SvgLineJoin::Miter;
    std::optional<std::vector<double>> dashes;
    double dashOffset = 0;
    bool visible = true;
    bool strokeFirst = false;
    Colour colour{0, 0, 0, 1};
    double fontSize = 12;
};

struct State {
    Affine2D ctm;
    double viewportWidth = 100;
    double viewportHeight = 100;
    Inherited in;
};

struct Context {
    const std::vector<Element>& elements;
    std::unordered_map<std::string, int> ids;
    size_t segmentBudget = kSvgMaxSegments;
    size_t visitBudget = kSvgMaxElements + 50000; // elements drawn, counting each reuse again
    std::vector<int> activeUses;                  // elements being drawn through a use, innermost last
    bool overflow = false;
};

const std::string* attr(const Element& e, std::string_view name) {
    for (const auto& [n, v] : e.style)
        if (n == name) return &v;
    for (const auto& [n, v] : e.attributes)
        if (n == name) return &v;
    return nullptr;
}

const std::string* plainAttr(const Element& e, std::string_view name) {
    for (const auto& [n, v] : e.attributes)
        if (n == name) return &v;
    return nullptr;
}

// A length in user units; none when it does not read.
std::optional<double> parseLength(std::string_view text, const State& st, Axis axis) {
    Scanner sc{trim(text)};
    double v = 0;
    if (!sc.number(v)) return std::nullopt;
    std::string unit = lower(sc.s.substr(sc.i));
    double out = v;
    if (unit.empty() || unit == "px") {
    } else if (unit == "%") {
        double base =
            axis == Axis::X ? st.viewportWidth
            : axis == Axis::Y
                ? st.viewportHeight
                : std::sqrt((st.viewportWidth * st.viewportWidth + st.viewportHeight * st.viewportHeight) /
                            2);
        out = v * base / 100;
    } else if (unit == "pt") {
        out = v * 4.0 / 3.0;
    } else if (unit == "pc") {
        out = v * 16;
    } else if (unit == "in") {
        out = v * 96;
    } else if (unit == "cm") {
        out = v * 96 / 2.54;
    } else if (unit == "mm") {
        out = v * 96 / 25.4;
    } else if (unit == "em") {
        out = v * st.in.fontSize;
    } else if (unit == "ex") {
        out = v * st.in.fontSize / 2;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(out)) return std::nullopt;
    return out;
}

double lengthOr(const Element& e, std::string_view name, const State& st, Axis axis, double fallback) {
    const std::string* v = plainAttr(e, name);
    if (!v) return fallback;
    return parseLength(*v, st, axis).value_or(fallback);
}

std::optional<float> parseOpacity(std::string_view text) {
    text = trim(text);
    bool percent = !text.empty() && text.back() == '%';
    if (percent) text.remove_suffix(1);
    std::optional<double> v = parseNumber(text);
    if (!v) return std::nullopt;
    double x = percent ? *v / 100 : *v;
    return static_cast<float>(std::clamp(x, 0.0, 1.0));
}

std::optional<PaintValue> parsePaint(std::string_view text, const Colour& current) {
    text = trim(text);
    if (text == "none") return PaintValue{};
    if (text.starts_with("url(")) {
        size_t close = text.find(')');
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view ref = trim(text.substr(4, close - 4));
        if (ref.size() >= 2 && (ref.front() == '\'' || ref.front() == '"') && ref.back() == ref.front())
            ref = ref.substr(1, ref.size() - 2);
        PaintValue p;
        p.spec = PaintSpec::Url;
        // Only references into this document count; anything else is never fetched.
        if (!ref.empty() && ref.front() == '#') p.id = std::string(ref.substr(1));
        std::string_view rest = trim(text.substr(close + 1));
        if (!rest.empty() && rest != "none") {
            if (std::optional<Colour> c = parseColour(rest, current)) {
                p.fallbackNone = false;
                p.fallback = *c;
            }
        }
        return p;
    }
    std::optional<Colour> c = parseColour(text, current);
    if (!c) return std::nullopt;
    return PaintValue{PaintSpec::Colour, *c};
}

// The stops of a gradient, following its href chain inside the document when it has none itself.
std::vector<SvgStop> gradientStops(Context& cx, int index, const Colour& current) {
    for (int hops = 0; hops < 16 && index >= 0; ++hops) {
        const Element& g = cx.elements[static_cast<size_t>(index)];
        std::vector<SvgStop> stops;
        for (int child : g.children) {
            const Element& s = cx.elements[static_cast<size_t>(child)];
            if (s.name != "stop") continue;
            SvgStop stop;
            if (const std::string* o = attr(s, "offset")) {
                std::string_view t = trim(*o);
                bool pct = !t.empty() && t.back() == '%';
                if (pct) t.remove_suffix(1);
                double v = parseNumber(t).value_or(0);
                stop.offset = static_cast<float>(std::clamp(pct ? v / 100 : v, 0.0, 1.0));
            }
            Colour c{0, 0, 0, 1};
            if (const std::string* sc = attr(s, "stop-color")) c = parseColour(*sc, current).value_or(c);
            float opacity = 1;
            if (const std::string* so = attr(s, "stop-opacity")) opacity = parseOpacity(*so).value_or(1);
            stop.r = c.r, stop.g = c.g, stop.b = c.b;
            stop.opacity = opacity * c.alpha;
            stops.push_back(stop);
        }
        if (!stops.empty()) return stops;
        const std::string* href = plainAttr(g, "href");
        if (!href) href = plainAttr(g, "xlink:href");
        if (!href || href->empty() || (*href)[0] != '#') break;
        auto it = cx.ids.find(href->substr(1));
        if (it == cx.ids.end()) break;
        const std::string& name = cx.elements[static_cast<size_t>(it->second)].name;
        if (name != "linearGradient" && name != "radialGradient") break;
        index = it->second;
    }
    return {};
}

// The paint of a fill or stroke, or none when nothing is to be drawn; `opacity` takes the colour's
// own alpha.
std::optional<SvgPaint> resolvePaint(Context& cx, const PaintValue& v, const Colour& current,
                                     float& opacity) {
    if (v.spec == PaintSpec::None) return std::nullopt;
    if (v.spec == PaintSpec::Colour) {
        opacity *= v.colour.alpha;
        return SvgPaint{SvgPaintKind::Color, v.colour.r, v.colour.g, v.colour.b, {}};
    }
    auto it = v.id.empty() ? cx.ids.end() : cx.ids.find(v.id);
    if (it != cx.ids.end()) {
        const std::string& name = cx.elements[static_cast<size_t>(it->second)].name;
        if (name == "linearGradient" || name == "radialGradient") {
            SvgPaint p;
            p.kind = name == "linearGradient" ? SvgPaintKind::LinearGradient : SvgPaintKind::RadialGradient;
            p.stops = gradientStops(cx, it->second, current);
            return p;
        }
        if (name == "pattern") return SvgPaint{SvgPaintKind::Pattern, 0, 0, 0, {}};
    }
    if (v.fallbackNone) return std::nullopt;
    opacity *= v.fallback.alpha;
    return SvgPaint{SvgPaintKind::Color, v.fallback.r, v.fallback.g, v.fallback.b, {}};
}

// Applies the element's own presentation attributes and style declarations to what it inherits.
void applyPresentation(const Element& e, State& st) {
    Inherited& in = st.in;
    if (const std::string* v = attr(e, "font-size")) {
        State parent = st;
        if (std::optional<double> fs = parseLength(*v, parent, Axis::Other); fs && *fs > 0) in.fontSize = *fs;
    }
    if (const std::string* v = attr(e, "color"))
        if (std::optional<Colour> c = parseColour(*v, in.colour)) in.colour = *c;
    if (const std::string* v = attr(e, "fill"))
        if (std::optional<PaintValue> p = parsePaint(*v, in.colour)) in.fill = *p;
    if (const std::string* v = attr(e, "stroke"))
        if (std::optional<PaintValue> p = parsePaint(*v, in.colour)) in.stroke = *p;
    if (const std::string* v = attr(e, "fill-opacity"))
        if (std::optional<float> o = parseOpacity(*v)) in.fillOpacity = *o;
    if (const std::string* v = attr(e, "stroke-opacity"))
        if (std::optional<float> o = parseOpacity(*v)) in.strokeOpacity = *o;
    if (const std::string* v = attr(e, "fill-rule")) {
        std::string_view t = trim(*v);
        if (t == "evenodd") in.evenOdd = true;
        if (t == "nonzero") in.evenOdd = false;
    }
    if (const std::string* v = attr(e, "stroke-width"))
        if (std::optional<double> w = parseLength(*v, st, Axis::Other)) in.strokeWidth = *w;
    if (const std::string* v = attr(e, "stroke-miterlimit"))
        if (std::optional<double> m = parseNumber(*v)) in.miterLimit = std::max(1.0, *m);
    if (const std::string* v = attr(e, "stroke-linecap")) {
        std::string_view t = trim(*v);
        if (t == "butt") in.cap = SvgLineCap::Butt;
        if (t == "round") in.cap = SvgLineCap::Round;
        if (t == "square") in.cap = SvgLineCap::Square;
    }
    if (const std::string* v = attr(e, "stroke-linejoin")) {
        std::string_view t = trim(*v);
        if (t == "miter" || t == "arcs") in.join = SvgLineJoin::Miter;
        if (t == "miter-clip") in.join = SvgLineJoin::MiterClip;
        if (t == "round") in.join = SvgLineJoin::Round;
        if (t == "bevel") in.join = SvgLineJoin::Bevel;
    }
    if (const std::string* v = attr(e, "stroke-dasharray")) {
        std::string_view t = trim(*v);
        if (t == "none") {
            in.dashes.reset();
        } else {
            std::vector<double> dashes;
            bool ok = true;
            double sum = 0;
            Scanner sc{t};
            while (ok && !sc.done()) {
                size_t start = sc.i;
                while (sc.i < sc.s.size() && sc.s[sc.i] != ',' && sc.s[sc.i] != ' ' && sc.s[sc.i] != '\t' &&
                       sc.s[sc.i] != '\n' && sc.s[sc.i] != '\r')
                    ++sc.i;
                std::optional<double> d = parseLength(sc.s.substr(start, sc.i - start), st, Axis::Other);
                if (!d || *d < 0 || dashes.size() >= 1024)
                    ok = false;
                else {
                    dashes.push_back(*d);
                    sum += *d;
                }
                sc.skipSeparator();
            }
            if (ok && sum > 0 && !dashes.empty()) {
                if (dashes.size() % 2 == 1) {
                    size_t n = dashes.size();
                    for (size_t i = 0; i < n; ++i)
                        dashes.push_back(dashes[i]);
                }
                in.dashes = std::move(dashes);
            } else {
                in.dashes.reset();
            }
        }
    }
    if (const std::string* v = attr(e, "stroke-dashoffset"))
        if (std::optional<double> o = parseLength(*v, st, Axis::Other)) in.dashOffset = *o;
    if (const std::string* v = attr(e, "visibility")) {
        std::string_view t = trim(*v);
        if (t == "hidden" || t == "collapse") in.visible = false;
        if (t == "visible") in.visible = true;
    }
    if (const std::string* v = attr(e, "paint-order")) {
        std::string_view t = trim(*v);
        if (t == "normal")
            in.strokeFirst = false;
        else {
            in.strokeFirst = t.starts_with("stroke") ||
                             (t.starts_with("markers") && trim(t.substr(7)).starts_with("stroke"));
        }
    }
}

// The viewBox mapping of an svg element into its viewport, or none without a usable viewBox.
std::optional<Affine2D> viewBoxTransform(const Element& e, double width, double height) {
    const std::string* vb = plainAttr(e, "viewBox");
    if (!vb) return std::nullopt;
    Scanner sc{*vb};
    double v[4];
    for (int i = 0; i < 4; ++i) {
        sc.skipSeparator();
        if (!sc.number(v[i])) return std::nullopt;
    }
    if (!(v[2] > 0) || !(v[3] > 0)) return std::nullopt;
    double sx = width / v[2], sy = height / v[3];
    std::string par = plainAttr(e, "preserveAspectRatio")
                          ? std::string(trim(*plainAttr(e, "preserveAspectRatio")))
                          : std::string("xMidYMid meet");
    if (par.starts_with("defer")) par = std::string(trim(std::string_view(par).substr(5)));
    if (par.starts_with("none")) return Affine2D{sx, 0, 0, sy, -v[0] * sx, -v[1] * sy};
    bool slice = par.find("slice") != std::string::npos;
    double s = slice ? std::max(sx, sy) : std::min(sx, sy);
    double fx = 0.5, fy = 0.5;
    if (par.size() >= 8) {
        std::string_view xa = std::string_view(par).substr(1, 3), ya = std::string_view(par).substr(5, 3);
        fx = xa == "Min" ? 0 : xa == "Max" ? 1 : 0.5;
        fy = ya == "Min" ? 0 : ya == "Max" ? 1 : 0.5;
    }
    double tx = (width - v[2] * s) * fx - v[0] * s;
    double ty = (height - v[3] * s) * fy - v[1] * s;
    return Affine2D{s, 0, 0, s, tx, ty};
}

SvgTransform toTransform(const Affine2D& m) {
    return {static_cast<float>(m.m11), static_cast<float>(m.m12), static_cast<float>(m.m21),
            static_cast<float>(m.m22), static_cast<float>(m.dx),  static_cast<float>(m.dy)};
}

bool segmentsFinite(const std::vector<SvgSegment>& segs) {
    for (const SvgSegment& s : segs)
        for (float v : {s.x0, s.y0, s.x1, s.y1, s.x2, s.y2})
            if (!std::isfinite(v)) return false;
    return true;
}

bool shapeSegments(Context& cx, const Element& e, const State& st, PathBuilder& pb) {
    const std::string& n = e.name;
    if (n == "path") {
        const std::string* d = plainAttr(e, "d");
        if (!d) return false;
        readPathData(*d, pb);
    } else if (n == "rect") {
        double x = lengthOr(e, "x", st, Axis::X, 0), y = lengthOr(e, "y", st, Axis::Y, 0);
        double w = lengthOr(e, "width", st, Axis::X, 0), h = lengthOr(e, "height", st, Axis::Y, 0);
        if (!(w > 0) || !(h > 0)) return false;
        std::optional<double> rx, ry;
        if (const std::string* v = plainAttr(e, "rx")) rx = parseLength(*v, st, Axis::X);
        if (const std::string* v = plainAttr(e, "ry")) ry = parseLength(*v, st, Axis::Y);
        if (rx && *rx < 0) rx.reset();
        if (ry && *ry < 0) ry.reset();
        if (!rx) rx = ry;
        if (!ry) ry = rx;
        double a = std::min(rx.value_or(0), w / 2), b = std::min(ry.value_or(0), h / 2);
        if (a > 0 && b > 0) {
            constexpr double k = 0.5522847498307936;
            pb.move(x + a, y);
            pb.line(x + w - a, y);
            pb.cubic(x + w - a + k * a, y, x + w, y + b - k * b, x + w, y + b);
            pb.line(x + w, y + h - b);
            pb.cubic(x + w, y + h - b + k * b, x + w - a + k * a, y + h, x + w - a, y + h);
            pb.line(x + a, y + h);
            pb.cubic(x + a - k * a, y + h, x, y + h - b + k * b, x, y + h - b);
            pb.line(x, y + b);
            pb.cubic(x, y + b - k * b, x + a - k * a, y, x + a, y);
            pb.close();
        } else {
            pb.move(x, y);
            pb.line(x + w, y);
            pb.line(x + w, y + h);
            pb.line(x, y + h);
            pb.close();
        }
    } else if (n == "circle" || n == "ellipse") {
        double ccx = lengthOr(e, "cx", st, Axis::X, 0), ccy = lengthOr(e, "cy", st, Axis::Y, 0);
        double rx, ry;
        if (n == "circle") {
            rx = ry = lengthOr(e, "r", st, Axis::Other, 0);
        } else {
            std::optional<double> a, b;
            if (const std::string* v = plainAttr(e, "rx")) a = parseLength(*v, st, Axis::X);
            if (const std::string* v = plainAttr(e, "ry")) b = parseLength(*v, st, Axis::Y);
            if (!a) a = b;
            if (!b) b = a;
            rx = a.value_or(0), ry = b.value_or(0);
        }
        if (!(rx > 0) || !(ry > 0)) return false;
        constexpr double k = 0.5522847498307936;
        pb.move(ccx + rx, ccy);
        pb.cubic(ccx + rx, ccy + k * ry, ccx + k * rx, ccy + ry, ccx, ccy + ry);
        pb.cubic(ccx - k * rx, ccy + ry, ccx - rx, ccy + k * ry, ccx - rx, ccy);
        pb.cubic(ccx - rx, ccy - k * ry, ccx - k * rx, ccy - ry, ccx, ccy - ry);
        pb.cubic(ccx + k * rx, ccy - ry, ccx + rx, ccy - k * ry, ccx + rx, ccy);
        pb.close();
    } else if (n == "line") {
        pb.move(lengthOr(e, "x1", st, Axis::X, 0), lengthOr(e, "y1", st, Axis::Y, 0));
        pb.line(lengthOr(e, "x2", st, Axis::X, 0), lengthOr(e, "y2", st, Axis::Y, 0));
    } else if (n == "polyline" || n == "polygon") {
        const std::string* pts = plainAttr(e, "points");
        if (!pts) return false;
        Scanner sc{*pts};
        int count = 0;
        while (!pb.overflow) {
            double x, y;
            sc.skipSeparator();
            if (!sc.number(x)) break;
            sc.skipSeparator();
            if (!sc.number(y)) break;
            if (count++ == 0)
                pb.move(x, y);
            else
                pb.line(x, y);
        }
        if (count < 2) return false;
        if (n == "polygon") pb.close();
    } else {
        return false;
    }
    (void)cx;
    return true;
}

void convertChildren(Context& cx, const Element& e, const State& st, SvgGroup& out, int depth);

void convertElement(Context& cx, int index, const State& parent, SvgGroup& out, int depth) {
    if (cx.overflow || depth > kSvgMaxDepth) return;
    if (cx.visitBudget == 0) {
        // Uses of uses can multiply a small text into an enormous drawing: such a text does not parse.
        cx.overflow = true;
        return;
    }
    --cx.visitBudget;
    const Element& e = cx.elements[static_cast<size_t>(index)];
    if (const std::string* d = attr(e, "display"); d && trim(*d) == "none") return;
    const std::string& n = e.name;
    bool container = n == "g" || n == "a" || n == "switch" || n == "svg" || n == "use";
    bool shape = n == "path" || n == "rect" || n == "circle" || n == "ellipse" || n == "line" ||
                 n == "polyline" || n == "polygon";
    bool image = n == "image";
    bool text = n == "text";
    if (!container && !shape && !image && !text) return; // defs, gradients, unknown elements, ...

    State st = parent;
    if (const std::string* t = plainAttr(e, "transform"))
        if (std::optional<Affine2D> m = parseTransform(*t)) st.ctm = multiply(*m, parent.ctm);
    if (!affineIsFinite(st.ctm)) return;
    applyPresentation(e, st);
    float opacity = 1;
    if (const std::string* o = attr(e, "opacity")) opacity = parseOpacity(*o).value_or(1);

    // An element with its own opacity becomes a group of that opacity.
    SvgGroup* target = &out;
    if (container || opacity < 1) {
        out.children.push_back(SvgNode{SvgGroup{opacity, {}}});
        target = &std::get<SvgGroup>(out.children.back().item);
    }

    if (n == "svg") {
        // A nested viewport.
        double x = lengthOr(e, "x", parent, Axis::X, 0), y = lengthOr(e, "y", parent, Axis::Y, 0);
        double w = lengthOr(e, "width", parent, Axis::X, parent.viewportWidth);
        double h = lengthOr(e, "height", parent, Axis::Y, parent.viewportHeight);
        if (!(w > 0) || !(h > 0)) return;
        Affine2D inner = Affine2D::translation(x, y);
        if (std::optional<Affine2D> vb = viewBoxTransform(e, w, h)) inner = multiply(*vb, inner);
        st.ctm = multiply(inner, st.ctm);
        st.viewportWidth = w, st.viewportHeight = h;
        convertChildren(cx, e, st, *target, depth + 1);
    } else if (n == "use") {
        // Only elements of this document can be reused; a use inside what it refers to, or one
        // reached again through other uses, is left out.
        const std::string* href = plainAttr(e, "href");
        if (!href) href = plainAttr(e, "xlink:href");
        if (!href || href->size() < 2 || (*href)[0] != '#') return;
        auto it = cx.ids.find(href->substr(1));
        if (it == cx.ids.end()) return;
        int ref = it->second;
        if (std::find(cx.activeUses.begin(), cx.activeUses.end(), ref) != cx.activeUses.end()) return;
        for (int up = index; up >= 0; up = cx.elements[static_cast<size_t>(up)].parent)
            if (up == ref) return;
        st.ctm = multiply(
            Affine2D::translation(lengthOr(e, "x", parent, Axis::X, 0), lengthOr(e, "y", parent, Axis::Y, 0)),
            st.ctm);
        cx.activeUses.push_back(ref);
        const Element& used = cx.elements[static_cast<size_t>(ref)];
        if (used.name == "symbol") {
            double w = lengthOr(e, "width", parent, Axis::X, parent.viewportWidth);
            double h = lengthOr(e, "height", parent, Axis::Y, parent.viewportHeight);
            if (w > 0 && h > 0) {
                State inner = st;
                if (std::optional<Affine2D> vb = viewBoxTransform(used, w, h))
                    inner.ctm = multiply(*vb, st.ctm);
                applyPresentation(used, inner);
                convertChildren(cx, used, inner, *target, depth + 1);
            }
        } else {
            convertElement(cx, ref, st, *target, depth + 1);
        }
        cx.activeUses.pop_back();
    } else if (container) {
        convertChildren(cx, e, st, *target, depth + 1);
    } else if (image) {
        // Pictures are never loaded: nothing is drawn for them.
        target->children.push_back(SvgNode{SvgImage{}});
    } else if (text) {
        target->children.push_back(SvgNode{SvgText{}});
    } else {
        PathBuilder pb(cx.segmentBudget);
        bool ok = shapeSegments(cx, e, st, pb);
        if (pb.overflow) {
            cx.overflow = true;
            return;
        }
        if (!ok || pb.segments.size() < 2 || !segmentsFinite(pb.segments)) return;
        SvgPath path;
        path.visible = st.in.visible;
        path.transform = toTransform(st.ctm);
        path.strokeFirst = st.in.strokeFirst;
        path.segments = std::move(pb.segments);
        float fillOpacity = st.in.fillOpacity;
        if (std::optional<SvgPaint> p = resolvePaint(cx, st.in.fill, st.in.colour, fillOpacity))
            path.fill = SvgFill{std::move(*p), fillOpacity, st.in.evenOdd};
        float strokeOpacity = st.in.strokeOpacity;
        if (st.in.strokeWidth > 0 && std::isfinite(static_cast<float>(st.in.strokeWidth))) {
            if (std::optional<SvgPaint> p = resolvePaint(cx, st.in.stroke, st.in.colour, strokeOpacity)) {
                SvgStroke s;
                s.paint = std::move(*p);
                s.opacity = strokeOpacity;
                s.width = static_cast<float>(st.in.strokeWidth);
                s.miterLimit = static_cast<float>(st.in.miterLimit);
                s.cap = st.in.cap;
                s.join = st.in.join;
                if (st.in.dashes) {
                    s.dashes.emplace();
                    for (double d : *st.in.dashes)
                        s.dashes->push_back(static_cast<float>(d));
                    s.dashOffset = static_cast<float>(st.in.dashOffset);
                }
                path.stroke = std::move(s);
            }
        }
        target->children.push_back(SvgNode{std::move(path)});
    }
}

void convertChildren(Context& cx, const Element& e, const State& st, SvgGroup& out, int depth) {
    for (int child : e.children) {
        convertElement(cx, child, st, out, depth);
        if (cx.overflow) return;
    }
}

} // namespace

std::optional<SvgTree> ui_svg_parse(std::string_view text, double fontSize) {
    if (text.size() > kSvgMaxTextBytes) return std::nullopt;
    Builder b;
    if (!readElements(text, b) || b.elements.empty()) return std::nullopt;
    const Element& root = b.elements[0];
    if (root.name != "svg") return std::nullopt;

    Context cx{b.elements, {}};
    for (size_t i = 0; i < b.elements.size(); ++i)
        if (const std::string* id = plainAttr(b.elements[i], "id")) cx.ids.emplace(*id, static_cast<int>(i));

    State st;
    st.in.fontSize = std::isfinite(fontSize) && fontSize > 0 ? fontSize : 12;
    // Percentages of the outermost size refer to the viewBox's size, or to 100 without one.
    if (const std::string* vb = plainAttr(root, "viewBox")) {
        Scanner sc{*vb};
        double v[4];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            sc.skipSeparator();
            ok = sc.number(v[i]);
        }
        if (ok && v[2] > 0 && v[3] > 0) st.viewportWidth = v[2], st.viewportHeight = v[3];
    }
    double width = st.viewportWidth, height = st.viewportHeight;
    if (const std::string* w = plainAttr(root, "width")) {
        std::optional<double> v = parseLength(*w, st, Axis::X);
        if (!v) return std::nullopt;
        width = *v;
    }
    if (const std::string* h = plainAttr(root, "height")) {
        std::optional<double> v = parseLength(*h, st, Axis::Y);
        if (!v) return std::nullopt;
        height = *v;
    }
    SvgTree tree;
    tree.width = static_cast<float>(width);
    tree.height = static_cast<float>(height);
    if (!(tree.width > 0) || !(tree.height > 0) || !std::isfinite(tree.width) || !std::isfinite(tree.height))
        return std::nullopt;

    State inner = st;
    if (std::optional<Affine2D> vb = viewBoxTransform(root, width, height)) inner.ctm = *vb;
    if (const std::string* t = plainAttr(root, "transform"))
        if (std::optional<Affine2D> m = parseTransform(*t)) inner.ctm = multiply(inner.ctm, *m);
    applyPresentation(root, inner);
    float opacity = 1;
    if (const std::string* o = attr(root, "opacity")) opacity = parseOpacity(*o).value_or(1);
    tree.root.opacity = opacity;
    if (!plainAttr(root, "viewBox") || !viewBoxTransform(root, width, height)) {
        inner.viewportWidth = width;
        inner.viewportHeight = height;
    }
    if (const std::string* d = attr(root, "display"); !(d && trim(*d) == "none"))
        convertChildren(cx, root, inner, tree.root, 1);
    if (cx.overflow) return std::nullopt;
    return tree;
}

} // namespace ui
