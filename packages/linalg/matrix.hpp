// Dense matrices of reals, stored row by row.
#pragma once

#include "rt/rt.hpp"

#include <cstdint>

namespace linalg {

// The element of row i and column j (both from 0) is data[i × cols + j].
struct Matrix {
    int64_t rows = 0;
    int64_t cols = 0;
    rt::List<double> data;
    bool operator==(const Matrix&) const = default;
};

} // namespace linalg
