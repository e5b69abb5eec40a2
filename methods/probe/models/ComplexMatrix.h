#pragma once
// Inverse and product of small complex matrices, for the calibration's 3 x 3 solve. A matrix
// is a row-major array of CComplex: element (i, j) of an r x c matrix is at i * c + j.

#include "model/data/Complex.h"

namespace velloran::probe {

// Largest order MatrixInverse takes and largest row count of either MatrixMultiply operand.
inline constexpr int kMaxMatrixOrder = 4;

// Inverse of the n x n matrix a into out by Gauss-Jordan elimination with partial pivoting:
// in column c the candidate is row c; rows n-1 down to c+1 replace it only when strictly
// larger in magnitude (so the lowest of equal larger rows wins). 0 on success; -1, with out
// untouched, when n is outside 1 .. 4 or the matrix is singular: a pivot whose magnitude is
// not above the resolution of the arithmetic at the matrix's scale (n * DBL_EPSILON times its
// largest element's magnitude) counts as zero rather than being divided by.
int MatrixInverse(const CComplex* a, CComplex* out, int n);

// c = a * b for a of rowsA x colsA and b of rowsB x colsB; c has rowsA x colsB elements and
// must not overlap a or b. 0 on success; -1, with c untouched, when colsA differs from rowsB,
// a count is not positive, or either operand has more than 4 rows.
int MatrixMultiply(const CComplex* a, int rowsA, int colsA, const CComplex* b, int rowsB, int colsB,
                   CComplex* c);

} // namespace velloran::probe
