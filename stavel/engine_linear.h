// Linear algebra of the stacking-faults engine: complex LU factorisation and solve with their
// vector operations (column-oriented, as the classical LINPACK/BLAS routines), the real Crout
// LU of the existence-probability system, Neville interpolation of complex values, and the
// complex matrix products and power of the finite-crystal layer sum.
#pragma once

#include <span>

#include "engine_state.h"

namespace stavel {

// Size of a complex value for pivoting and zero tests: |re| + |im|.
inline double Complex_Size(const Complex& z) { return std::abs(z.real()) + std::abs(z.imag()); }

// y := y + a x over n elements (nothing when n <= 0 or a is zero).
void Add_Scaled_Complex_Vector(int n, Complex a, const Complex* x, int incx, Complex* y, int incy);
// Sum of conj(x_i) y_i; a negative stride starts at element (1 - n) s + 1.
Complex Dot_Conjugate_Complex(int n, const Complex* x, int incx, const Complex* y, int incy);
// x := a x.
void Scale_Complex_Vector(int n, Complex a, Complex* x, int incx);
// 1-based position of the first element of largest |re| + |im| (0 when n <= 0).
int Find_Max_Complex_Index(int n, const Complex* x, int incx);

// Gaussian elimination with partial pivoting of the column-stored n x n matrix a (leading
// dimension lda); pivots[1..n]; info = 0, or the index of the last zero pivot.
void Factor_Complex_LU(Complex* a, int lda, int n, int* pivots, int& info);
// Solves A x = b (job 0) or A^H x = b (job != 0) with the factors of Factor_Complex_LU.
void Solve_Complex_LU(const Complex* a, int lda, int n, const int* pivots, Complex* b, int job);

// Crout LU with implicit partial pivoting of the column-stored real matrix a (leading
// dimension np, n <= 100); indx[1..n]; d = +-1. False only when n > 100.
bool LUDCMP(double* a, int* indx, int n, int np, double& d);
// Forward and back substitution with the factors of LUDCMP; b[1..n].
void Solve_LU(const double* a, double* b, const int* indx, int n, int np);

// Neville's polynomial through (xa[m], ya[m]), m = 1..n, at x: y and the last correction dy.
// Two equal abscissae print the zero-denominator line and set ok false.
void POLINT(const double* xa, const Complex* ya, int n, double x, Complex& y, Complex& dy, bool& ok);

// a := a b, b := a a, and acc := T^E with T = stack_mat and E given by pow_bits.
void Multiply_Complex_Matrix(Complex_Matrix& a, const Complex_Matrix& b, int n);
void Square_Complex_Matrix(const Complex_Matrix& a, Complex_Matrix& b, int n);
bool Power_Complex_Matrix(Complex_Matrix& acc);

}  // namespace stavel
