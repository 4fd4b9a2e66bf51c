// Plane vectors with operators, for the annotation builders' arithmetic on points and directions.
//
//     annot::V2 m = 0.5 * (a + b);   double side = annot::cross(u, p - a);
#pragma once

#include <cmath>

namespace zed::annot {

struct V2 {
    double x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline V2 operator-(V2 a, V2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline V2 operator*(double k, V2 a) {
    return {k * a.x, k * a.y};
}
inline double dot(V2 a, V2 b) {
    return a.x * b.x + a.y * b.y;
}
inline double cross(V2 a, V2 b) {
    return a.x * b.y - a.y * b.x;
}
inline double len(V2 a) {
    return std::hypot(a.x, a.y);
}
// The unit vector, or the fallback for a vector shorter than 1e-9 or not finite.
inline V2 unitOr(V2 a, V2 fallback) {
    const double l = len(a);
    return l >= 1e-9 && std::isfinite(l) ? V2{a.x / l, a.y / l} : fallback;
}
inline V2 dirOf(double a) {
    return {std::cos(a), std::sin(a)};
}

} // namespace zed::annot
