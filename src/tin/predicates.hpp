// Exact orientation and in-circle predicates for the terrain mesh.
//
// Each predicate first evaluates its determinant in floating point and returns it when a proven
// forward error bound decides the sign; otherwise it evaluates the determinant exactly with
// floating-point expansions and returns -1.0, 0.0 or +1.0. The mesh keeps its coordinates as
// integers below 2^47 in magnitude, so every coordinate difference is exact and the exact stage
// is exact for the mesh.
//
//     double o = tin::orient2(0, 0, 1, 0, 0, 1);           // 1.0: counter-clockwise, the determinant
//     double c = tin::inCircle(0, 0, 2, 0, 2, 2, 0, 2);    // 0.0: four corners of a square
#pragma once

#include <vector>

namespace zed::tin {

// A value as a sum of non-overlapping components, smallest first; zero is the single component 0.
using Expansion = std::vector<double>;

Expansion growExpansion(const Expansion& e, double b);
Expansion expansionSum(const Expansion& e, const Expansion& f);
Expansion scaleExpansion(const Expansion& e, double b);
Expansion expansionProduct(const Expansion& e, const Expansion& f);
double expansionSign(const Expansion& e);
// a*d - b*c exactly.
Expansion crossDifference(double a, double b, double c, double d);

// Error bounds of the floating-point filters (eps = 2^-53). The in-circle bound is the proven one,
// (10 + 96 eps) eps: a bound of exactly 10 eps can let a wrong sign through.
inline constexpr double kEpsilon = 0x1p-53;
inline constexpr double kOrientBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
inline constexpr double kInCircleBound = (10.0 + 96.0 * kEpsilon) * kEpsilon;

// The exact stages: the sign as -1.0, 0.0 or +1.0 of the determinants of the coordinate differences.
double orientExact(double adx, double ady, double bdx, double bdy);
double inCircleExact(double adx, double ady, double bdx, double bdy, double cdx, double cdy);

// > 0 when (ax, ay), (bx, by), (cx, cy) run counter-clockwise, < 0 clockwise, 0 collinear.
inline double orient2(double ax, double ay, double bx, double by, double cx, double cy) {
    double adx = ax - cx, bdx = bx - cx, ady = ay - cy, bdy = by - cy;
    double left = adx * bdy, right = bdx * ady;
    double det = left - right;
    double bound = kOrientBound * (__builtin_fabs(left) + __builtin_fabs(right));
    if (det > bound || -det > bound) return det;
    return orientExact(adx, ady, bdx, bdy);
}

// > 0 when d lies inside the circle through a, b, c taken counter-clockwise, 0 on it.
inline double inCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                       double dy) {
    double adx = ax - dx, ady = ay - dy, bdx = bx - dx, bdy = by - dy, cdx = cx - dx, cdy = cy - dy;
    double alift = adx * adx + ady * ady;
    double blift = bdx * bdx + bdy * bdy;
    double clift = cdx * cdx + cdy * cdy;
    double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    double cdxady = cdx * ady, adxcdy = adx * cdy;
    double adxbdy = adx * bdy, bdxady = bdx * ady;
    double det = (alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy)) + clift * (adxbdy - bdxady);
    double permanent = ((__builtin_fabs(bdxcdy) + __builtin_fabs(cdxbdy)) * alift +
                        (__builtin_fabs(cdxady) + __builtin_fabs(adxcdy)) * blift) +
                       (__builtin_fabs(adxbdy) + __builtin_fabs(bdxady)) * clift;
    double bound = kInCircleBound * permanent;
    if (det > bound || -det > bound) return det;
    return inCircleExact(adx, ady, bdx, bdy, cdx, cdy);
}
// The exact sign (-1, 0, +1) of a*b + c*d.
int sumOfProductsSign(double a, double b, double c, double d);

} // namespace zed::tin
