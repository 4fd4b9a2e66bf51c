// Solving a symmetric positive-definite system from its Cholesky factor.
#pragma once

#include "linalg/matrix.hpp"

namespace linalg {

// x with L·Lᵀ·x = b, for the lower-triangular factor L (n = factor.rows; the elements above the
// diagonal and the cols field are not read). No pivoting and no tolerance: a zero on the diagonal
// gives infinite or not-a-number results. b must hold n values; any other count is the caller's
// fault: the message line goes to standard error and the process ends with exit code 1.
rt::List<double> solveCholesky(const Matrix& factor, const rt::List<double>& b);

} // namespace linalg
