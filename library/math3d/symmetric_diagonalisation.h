// Eigenvalues and eigenvectors of a real symmetric 3x3 matrix by the cyclic Jacobi method.
#pragma once

#include "math/small_types.h"

namespace quellix::math3d {

// Reads the upper triangle of a; eigenvalues in diagonal order (unsorted), column j of e the
// eigenvector of lambda[j]. Reports " Convergence not reached in diagonalization " through
// Math3D_Error_State after 50 sweeps.
void Diagonalize_Symmetric_Matrix3(const Mat3f& a, Vec3f& lambda, Mat3f& e);

}  // namespace quellix::math3d
