#pragma once
// PartialPivLU's factorisation made in the storage the matrix is filled into: no copy of the
// matrix, and none of the 1-norm that only a condition estimate reads (a complex modulus per
// entry, a sixth of the cost of a factorisation of order 220). The factors and the row
// interchanges are those PartialPivLU::compute makes, to the bit; rcond() is not available.

#include <Eigen/LU>
#include <limits>

class InPlaceLU : public Eigen::PartialPivLU<Eigen::MatrixXcd> {
public:
    // The matrix to factorise: resize and fill it, then call factorise().
    Eigen::MatrixXcd& storage() { return m_lu; }

    void factorise() {
        eigen_assert(m_lu.rows() == m_lu.cols());
        m_rowsTranspositions.resize(m_lu.rows());
        TranspositionType::StorageIndex transpositions = 0;
        Eigen::internal::partial_lu_inplace(m_lu, m_rowsTranspositions, transpositions);
        m_det_p = (transpositions % 2) ? -1 : 1;
        m_p = m_rowsTranspositions;
        m_l1_norm = std::numeric_limits<double>::quiet_NaN();
        m_isInitialized = true;
    }
};
