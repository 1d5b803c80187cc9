// Solution of the normal equations of a cycle: Gauss-Jordan inversion with scaled partial
// pivoting in double precision, with the condition estimate of the matrix.
#pragma once

#include "base/run_arrays.h"

namespace tarnvale {

// A(1..n, 1..n), symmetric and complete, becomes its inverse; b(1..n) becomes the solution of
// A x = b; cond = ||A||_inf ||A^-1||_inf; returns 0. A pivot below 1e-40 on the equilibrated rows
// (a column that depends on the ones before it) writes " ==> Singular matrix!!, fix some
// parameters!" to the listing and the screen, leaves A and b as they were and returns the number
// of that column, so that the caller can name its parameters and keep the state it came from.
int Invert_Normal_Matrix(quellix::Table2<float>& a, quellix::Slot_Vector<float>& b, int n, float& cond);

// The column q other than p whose normal-matrix correlation A(p,q) / sqrt(A(p,p) A(q,q)) with
// column p is the largest in magnitude, and that correlation; q = 0 when there is none.
struct Column_Correlation {
  int q = 0;
  float correlation = 0.0f;
};
Column_Correlation Most_Correlated_Column(const quellix::Table2<float>& a, int n, int p);

}  // namespace tarnvale
