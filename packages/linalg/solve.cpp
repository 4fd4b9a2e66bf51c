// Forward and back substitution with a Cholesky factor.
#include "linalg/solve.hpp"

#include <cstdio>
#include <cstdlib>

namespace linalg {

namespace {

[[noreturn]] void failCall(const rt::Str& message) {
    rt::Str line = rt::interp("linalg: ", message, "\n");
    std::fflush(stdout);
    std::fwrite(line.data(), 1, static_cast<size_t>(line.byteSize()), stderr);
    std::fflush(stderr);
    std::exit(1);
}

} // namespace

rt::List<double> solveCholesky(const Matrix& factor, const rt::List<double>& b) {
    const int64_t n = factor.rows;
    if (b.size() != n)
        failCall(rt::interp("can't solve a ", n, "×", n, " system with ", b.size(),
                            " values on the right: it needs ", n));
    // The factor must hold its n × n elements; a shorter data list is a fault of the program and the
    // bounds-checked reads below end it with the runtime's index error.
    const rt::List<double>& data = factor.data;
    auto L = [&](int64_t i, int64_t j) { return data[i * n + j]; };

    // L·y = b.
    rt::List<double> y = rt::List<double>::withCapacity(n);
    for (int64_t i = 0; i < n; ++i) {
        double sum = 0;
        for (int64_t j = 0; j < i; ++j)
            sum += L(i, j) * y[j];
        y.push((b[i] - sum) / L(i, i));
    }
    // Lᵀ·x = y, in place: y[k] for k > i already holds x[k].
    for (int64_t i = n - 1; i >= 0; --i) {
        double sum = 0;
        for (int64_t k = i + 1; k < n; ++k)
            sum += L(k, i) * y[k];
        y.set(i, (y[i] - sum) / L(i, i));
    }
    return y;
}

} // namespace linalg
