// Solving L·Lᵀ·x = b with a supplied Cholesky factor.
#include "linalg/solve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

linalg::Matrix matrix(int64_t rows, int64_t cols, std::initializer_list<double> values) {
    linalg::Matrix m{rows, cols, {}};
    for (double v : values)
        m.data.push(v);
    return m;
}

TEST(SolveCholesky, SmallSystems) {
    EXPECT_TRUE(linalg::solveCholesky(matrix(0, 0, {}), {}).empty());
    EXPECT_EQ(linalg::solveCholesky(matrix(1, 1, {2}), {8}), (rt::List<double>{2}));
    EXPECT_EQ(linalg::solveCholesky(matrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), {4, -5, 6}),
              (rt::List<double>{4, -5, 6}));
    // A = [[4, 2], [2, 2]].
    EXPECT_EQ(linalg::solveCholesky(matrix(2, 2, {2, 0, 1, 1}), {6, 4}), (rt::List<double>{1, 1}));
}

TEST(SolveCholesky, ReadsOnlyTheLowerTriangleAndIgnoresCols) {
    // Junk above the diagonal, and a cols field that disagrees with rows.
    EXPECT_EQ(linalg::solveCholesky(matrix(2, 7, {2, 99, 1, 1}), {6, 4}), (rt::List<double>{1, 1}));
}

TEST(SolveCholesky, SolvesALargerSystemToRounding) {
    const int n = 6;
    std::vector<double> L(n * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            L[i * n + j] = i == j ? 2.0 + i : 0.3 * (i - j) - 0.1 * j;
    std::vector<double> x = {1, -2, 3.5, 0.25, -1, 7};
    // b = L·Lᵀ·x.
    std::vector<double> t(n, 0.0), b(n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = i; k < n; ++k)
            t[i] += L[k * n + i] * x[k];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            b[i] += L[i * n + j] * t[j];
    linalg::Matrix factor{n, n, {}};
    for (double v : L)
        factor.data.push(v);
    rt::List<double> rhs;
    for (double v : b)
        rhs.push(v);
    rt::List<double> solved = linalg::solveCholesky(factor, rhs);
    ASSERT_EQ(solved.size(), n);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(solved[i], x[i], 1e-12) << i;
}

TEST(SolveCholesky, AZeroPivotGivesNonFiniteValuesNotAFailure) {
    rt::List<double> x = linalg::solveCholesky(matrix(2, 2, {1, 0, 1, 0}), {1, 1});
    ASSERT_EQ(x.size(), 2);
    EXPECT_FALSE(std::isfinite(x[0]));
    EXPECT_FALSE(std::isfinite(x[1]));
}

TEST(SolveCholeskyDeathTest, TheRightHandSideMustFit) {
    linalg::Matrix L = matrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_EXIT(linalg::solveCholesky(L, {1, 2}), ::testing::ExitedWithCode(1),
                "^linalg: can't solve a 3×3 system with 2 values on the right: it needs 3\n$");
    EXPECT_EXIT(linalg::solveCholesky(L, {1, 2, 3, 4}), ::testing::ExitedWithCode(1),
                "^linalg: can't solve a 3×3 system with 4 values on the right: it needs 3\n$");
}

TEST(SolveCholeskyDeathTest, AFactorShorterThanItsRowsIsAProgramFault) {
    EXPECT_EXIT(linalg::solveCholesky(matrix(2, 2, {1, 0, 1}), {1, 1}), ::testing::ExitedWithCode(101),
                "index 3 is out of range");
}

} // namespace
