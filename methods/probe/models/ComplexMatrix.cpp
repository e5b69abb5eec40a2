/*
 * Inverts small complex matrices by reducing a working copy, set beside an identity, until its
 * left half is the identity and its right half the inverse. The copy lives on the stack and its
 * rows are reached through pointers, so pivoting never moves elements. The product is a separate
 * row-by-column sum that shares only the size limit.
 */
#include "methods/probe/models/ComplexMatrix.h"

#include <array>
#include <cfloat>
#include <utility>

namespace velloran::probe {

namespace {

using Row = std::array<CComplex, 2 * kMaxMatrixOrder>;

// row -= f * pivot over the first width entries.
void SubtractScaled(Row& row, CComplex f, const Row& pivot, int width) {
    for (int k = 0; k < width; ++k)
        row[k] = CComplex::Sub(row[k], CComplex::Mul(f, pivot[k]));
}

// The pivot is passed by value because it is an element of row: by reference it would turn into 1
// partway through the loop.
void DivideRow(Row& row, CComplex pivot, int width) {
    for (int k = 0; k < width; ++k)
        row[k] = CComplex::Div(row[k], pivot);
}

} // namespace

int MatrixInverse(const CComplex* a, CComplex* out, int n) {
    if (n < 1 || n > kMaxMatrixOrder)
        return -1;
    const int width = 2 * n;
    // The input is read only while this copy is filled and out is written only at the end, so the
    // two may be the same array.
    std::array<Row, kMaxMatrixOrder> work{};
    std::array<Row*, kMaxMatrixOrder> rows{};
    double scale = 0.0;
    for (int i = 0; i < n; ++i) {
        rows[i] = &work[i];
        for (int j = 0; j < n; ++j) {
            work[i][j] = a[i * n + j];
            const double m = CComplex::Abs(a[i * n + j]);
            if (m > scale)
                scale = m;
        }
        for (int j = 0; j < n; ++j)
            work[i][n + j] = CComplex(i == j ? 1.0 : 0.0, 0.0);
    }
    // A pivot at or below this is rounding noise of elements of the matrix's size.
    const double resolution = n * DBL_EPSILON * scale;
    // Also refuses a matrix with a NaN pivot, which no comparison finds above the resolution.
    const auto singular = [resolution](CComplex pivot) {
        return !(CComplex::Abs(pivot) > resolution);
    };

    // Stops before the last column, which has no rows below to choose from or clear; its pivot is
    // tested and divided after the loop.
    for (int c = 0; c < n - 1; ++c) {
        int chosen = c;
        for (int r = n - 1; r > c; --r) {
            if (CComplex::Abs((*rows[r])[c]) > CComplex::Abs((*rows[chosen])[c]))
                chosen = r;
        }
        std::swap(rows[c], rows[chosen]);
        const CComplex pivot = (*rows[c])[c];
        if (singular(pivot))
            return -1;
        DivideRow(*rows[c], pivot, width);
        for (int r = n - 1; r > c; --r) {
            const CComplex f = (*rows[r])[c];
            SubtractScaled(*rows[r], f, *rows[c], width);
        }
    }
    const CComplex last = (*rows[n - 1])[n - 1];
    if (singular(last))
        return -1;
    DivideRow(*rows[n - 1], last, width);
    // Clears above the diagonal from the last column back, so row m is already a unit row on its
    // left half when it is used.
    for (int m = n - 1; m >= 1; --m) {
        for (int r = m - 1; r >= 0; --r) {
            const CComplex f = (*rows[r])[m];
            SubtractScaled(*rows[r], f, *rows[m], width);
        }
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            out[i * n + j] = (*rows[i])[n + j];
    return 0;
}

int MatrixMultiply(const CComplex* a, int rowsA, int colsA, const CComplex* b, int rowsB, int colsB,
                   CComplex* c) {
    // Equality of colsA and rowsB lets the limit on rowsB bound colsA too; colsB has no upper
    // limit.
    if (colsA != rowsB || rowsA < 1 || colsA < 1 || colsB < 1 || rowsA > kMaxMatrixOrder ||
        rowsB > kMaxMatrixOrder)
        return -1;
    for (int i = 0; i < rowsA; ++i) {
        for (int j = 0; j < colsB; ++j) {
            CComplex sum(0.0, 0.0);
            for (int k = 0; k < colsA; ++k)
                sum = CComplex::Add(sum, CComplex::Mul(a[i * colsA + k], b[k * colsB + j]));
            c[i * colsB + j] = sum;
        }
    }
    return 0;
}

} // namespace velloran::probe
