// Solution of the normal equations of a cycle: Gauss-Jordan inversion with scaled partial
// pivoting in double precision, with the condition estimate of the matrix.
#pragma once

#include "shell/run_arrays.h"

namespace tarnvale {

// A(1..n, 1..n), symmetric and complete, becomes its inverse; b(1..n) becomes the solution of
// A x = b; cond = ||A||_inf ||A^-1||_inf. A pivot below 1e-40 on the equilibrated rows ends the
// run with " Singular Matrix!! ".
void Invert_Normal_Matrix(Run_Array<float>& a, Run_Array<float>& b, int n, float& cond);

}  // namespace tarnvale
