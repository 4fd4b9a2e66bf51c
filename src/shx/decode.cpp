#include "shx/decode.hpp"

#include "rt/module_const.hpp"

#include <cmath>
#include <numbers>
#include <vector>

namespace zed::shx {

namespace {

rt::List<double> makeDirX() {
    return {1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5, 0, 0.5, 1, 1};
}
rt::List<double> makeDirY() {
    return {0, 0.5, 1, 1, 1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5};
}
constinit rt::ModuleConst<rt::List<double>> cDirX{"shx.shxDirX", &makeDirX};
constinit rt::ModuleConst<rt::List<double>> cDirY{"shx.shxDirY", &makeDirY};

constexpr double kPi = std::numbers::pi;
constexpr int kMaxDepth = 8;

struct Run {
    const ShxFont& font;
    bool verticalMode = false;
    double x = 0, y = 0;
    bool penDown = true;
    double factor = 1.0;
    std::vector<double> stack;
    std::vector<double> current;
    rt::List<double> points;
    rt::List<int64_t> breaks;
    // Commands left for this glyph. A shape may call subshapes many times at each of its 8 levels,
    // so depth alone does not bound the work; past the budget the glyph ends where it stands.
    int64_t budget = 1 << 18;
};

// No glyph holds more numbers than this; a shape that would draw more ends where it stands.
constexpr size_t kMaxNumbers = size_t(1) << 20;

void penTo(Run& r, double x, double y) {
    if (r.current.size() + static_cast<size_t>(r.points.size()) > kMaxNumbers) {
        r.budget = -1;
        return;
    }
    if (r.penDown) {
        if (r.current.empty()) {
            r.current.push_back(r.x);
            r.current.push_back(r.y);
        }
        r.current.push_back(x);
        r.current.push_back(y);
    }
    r.x = x;
    r.y = y;
}

void endStroke(Run& r) {
    if (r.current.size() >= 4) {
        if (!r.points.empty()) r.breaks.push(r.points.size() / 2);
        for (double v : r.current) r.points.push(v);
    }
    r.current.clear();
}

int64_t chordCount(double sweep) {
    double n = std::ceil(std::fabs(sweep) / (kPi / 16));
    if (!(n >= 2)) n = 2;
    if (n > 64) n = 64; // a sweep is never above a full turn here; the cap only guards NaN-free bounds
    return static_cast<int64_t>(n);
}

void arcFromPen(Run& r, double radius, double a, double s, double sx, double sy) {
    double cx = r.x - radius * std::cos(a) * sx, cy = r.y - radius * std::sin(a) * sy;
    int64_t n = chordCount(s);
    for (int64_t i = 1; i <= n; ++i) {
        double t = a + static_cast<double>(i) * s / static_cast<double>(n);
        penTo(r, cx + radius * std::cos(t) * sx, cy + radius * std::sin(t) * sy);
    }
}

void bulgeArc(Run& r, double dx, double dy, int64_t bulge) {
    double ex = r.x + dx, ey = r.y + dy;
    if (bulge == 0 || (dx == 0 && dy == 0)) {
        penTo(r, ex, ey);
        return;
    }
    double theta = 4 * std::atan(static_cast<double>(bulge) / 127.0);
    double c = std::sqrt(dx * dx + dy * dy);
    double k = (c / 2) / std::tan(theta / 2);
    double cx = r.x + dx / 2 - (dy / c) * k, cy = r.y + dy / 2 + (dx / c) * k;
    double rho = std::hypot(r.x - cx, r.y - cy);
    double phi = std::atan2(r.y - cy, r.x - cx);
    int64_t n = chordCount(theta);
    for (int64_t i = 1; i < n; ++i) {
        double t = phi + static_cast<double>(i) * theta / static_cast<double>(n);
        penTo(r, cx + rho * std::cos(t), cy + rho * std::sin(t));
    }
    penTo(r, ex, ey);
}

int64_t signedByte(int64_t b) {
    return b > 127 ? b - 256 : b;
}

// The length in bytes of the command at i, for skipping it after a vertical-only prefix.
int64_t commandLength(const Run& r, const unsigned char* code, int64_t n, int64_t i) {
    int64_t v = code[i];
    if (v >= 16) return 1;
    switch (v) {
    case 3:
    case 4:
        return 2;
    case 7:
        if (r.font.kind == 0) return 2;
        if (r.font.kind == 2) return 3;
        return (i + 1 < n && code[i + 1] == 0) ? 8 : 3;
    case 8:
        return 3;
    case 9: {
        int64_t j = i + 1;
        while (j + 1 < n) {
            bool end = code[j] == 0 && code[j + 1] == 0;
            j += 2;
            if (end) break;
        }
        return j - i;
    }
    case 10:
        return 3;
    case 11:
        return 6;
    case 12:
        return 4;
    case 13: {
        int64_t j = i + 1;
        while (j + 1 < n) {
            if (code[j] == 0 && code[j + 1] == 0) {
                j += 2;
                break;
            }
            if (j + 2 >= n) {
                j += 2;
                break;
            }
            j += 3;
        }
        return j - i;
    }
    default:
        return 1;
    }
}

void runShapeCode(Run& r, int64_t shape, int depth, double sx, double sy) {
    if (depth > kMaxDepth) return;
    const rt::Bytes* bytes = r.font.shapes.find(shape);
    if (!bytes) return;
    rt::Bytes held = *bytes; // keeps the code alive while subshapes run
    const unsigned char* code = held.data();
    const int64_t n = held.size();
    const rt::List<double>& dirX = cDirX();
    const rt::List<double>& dirY = cDirY();
    int64_t i = 0;
    while (i < n) {
        if (--r.budget < 0) return;
        int64_t v = code[i];
        if (v >= 16) {
            double len = static_cast<double>(v >> 4) * r.factor;
            int64_t d = v & 15;
            penTo(r, r.x + dirX[d] * len * sx, r.y + dirY[d] * len * sy);
            ++i;
            continue;
        }
        switch (v) {
        case 0:
            return;
        case 1:
            r.penDown = true;
            ++i;
            break;
        case 2:
            endStroke(r);
            r.penDown = false;
            ++i;
            break;
        case 3:
        case 4: {
            if (i + 1 >= n) return;
            double f = code[i + 1];
            if (f > 0) r.factor = v == 3 ? r.factor / f : r.factor * f;
            i += 2;
            break;
        }
        case 5:
            r.stack.push_back(r.x);
            r.stack.push_back(r.y);
            ++i;
            break;
        case 6:
            if (r.stack.size() >= 2) {
                endStroke(r);
                r.y = r.stack.back();
                r.stack.pop_back();
                r.x = r.stack.back();
                r.stack.pop_back();
            }
            ++i;
            break;
        case 7: {
            if (r.font.kind == 0) {
                if (i + 1 >= n) return;
                runShapeCode(r, code[i + 1], depth + 1, sx, sy);
                i += 2;
            } else if (r.font.kind == 1 && i + 1 < n && code[i + 1] == 0) {
                if (i + 7 >= n) return;
                int64_t sub = code[i + 2] * 256 + code[i + 3];
                double ox = code[i + 4], oy = code[i + 5], w = code[i + 6], h = code[i + 7];
                double x0 = r.x, y0 = r.y;
                bool pen = r.penDown;
                endStroke(r);
                r.penDown = false;
                penTo(r, x0 + ox * r.factor * sx, y0 + oy * r.factor * sy);
                r.penDown = pen;
                double hh = r.font.above > 0 ? r.font.above : 1.0;
                runShapeCode(r, sub, depth + 1, w * sx / hh, h * sy / hh);
                endStroke(r);
                r.x = x0;
                r.y = y0;
                i += 8;
            } else {
                if (i + 2 >= n) return;
                runShapeCode(r, code[i + 1] * 256 + code[i + 2], depth + 1, sx, sy);
                i += 3;
            }
            break;
        }
        case 8: {
            if (i + 2 >= n) return;
            double dx = signedByte(code[i + 1]), dy = signedByte(code[i + 2]);
            penTo(r, r.x + dx * r.factor * sx, r.y + dy * r.factor * sy);
            i += 3;
            break;
        }
        case 9: {
            ++i;
            while (i + 1 < n) {
                int64_t dx = signedByte(code[i]), dy = signedByte(code[i + 1]);
                i += 2;
                if (dx == 0 && dy == 0) break;
                penTo(r, r.x + static_cast<double>(dx) * r.factor * sx, r.y + static_cast<double>(dy) * r.factor * sy);
                if (--r.budget < 0) return;
            }
            break;
        }
        case 10: {
            if (i + 2 >= n) return;
            double radius = static_cast<double>(code[i + 1]) * r.factor;
            int64_t o = code[i + 2];
            int64_t c = o & 7;
            if (c == 0) c = 8;
            double start = static_cast<double>((o >> 4) & 7) * kPi / 4;
            double sweep = static_cast<double>(c) * kPi / 4 * ((o & 0x80) ? -1.0 : 1.0);
            arcFromPen(r, radius, start, sweep, sx, sy);
            i += 3;
            break;
        }
        case 11: {
            if (i + 5 >= n) return;
            double so = code[i + 1], eo = code[i + 2];
            double radius = static_cast<double>(code[i + 3] * 256 + code[i + 4]) * r.factor;
            int64_t o = code[i + 5];
            double g = (o & 0x80) ? -1.0 : 1.0;
            double q = static_cast<double>((o >> 4) & 7);
            double c = static_cast<double>(o & 7);
            if (c == 0) c = 8;
            double a = (q + g * so / 256) * kPi / 4;
            double e = eo == 0 ? (q + g * c) * kPi / 4 : (q + g * (c - 1) + g * eo / 256) * kPi / 4;
            double s = e - a;
            if (g > 0) {
                while (s < 0) s += 2 * kPi;
                if (s == 0) s = 2 * kPi;
            } else {
                while (s > 0) s -= 2 * kPi;
                if (s == 0) s = -2 * kPi;
            }
            arcFromPen(r, radius, a, s, sx, sy);
            i += 6;
            break;
        }
        case 12: {
            if (i + 3 >= n) return;
            double dx = signedByte(code[i + 1]), dy = signedByte(code[i + 2]);
            bulgeArc(r, dx * r.factor * sx, dy * r.factor * sy, signedByte(code[i + 3]));
            i += 4;
            break;
        }
        case 13: {
            ++i;
            while (i + 1 < n) {
                int64_t dx = signedByte(code[i]), dy = signedByte(code[i + 1]);
                if (dx == 0 && dy == 0) {
                    i += 2;
                    break;
                }
                if (i + 2 >= n) return; // the bulge byte is missing
                bulgeArc(r, static_cast<double>(dx) * r.factor * sx, static_cast<double>(dy) * r.factor * sy,
                         signedByte(code[i + 2]));
                i += 3;
                if (--r.budget < 0) return;
            }
            break;
        }
        case 14:
            ++i;
            if (!r.verticalMode && i < n) i += commandLength(r, code, n, i);
            break;
        default:
            ++i;
            break;
        }
    }
}

} // namespace

const rt::List<double>& shxDirX() {
    return cDirX();
}
const rt::List<double>& shxDirY() {
    return cDirY();
}

std::optional<ShxGlyph> decodeShape(const ShxFont& font, int64_t code, bool verticalMode) {
    if (!font.shapes.contains(code)) return std::nullopt;
    Run r{font};
    r.verticalMode = verticalMode;
    runShapeCode(r, code, 0, 1.0, 1.0);
    endStroke(r);
    ShxGlyph g;
    g.points = std::move(r.points);
    g.breaks = std::move(r.breaks);
    g.advanceX = r.x;
    g.advanceY = r.y;
    return g;
}

} // namespace zed::shx
