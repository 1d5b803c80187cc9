// The spin-density map of a phase after the refinement: the magnetic structure factors of its
// orbital and MPOL atoms up to sin(theta)/lambda = 1, expanded over the group into a Fourier
// grid and transformed into a real density grid, exported for a 3-D viewer.
#pragma once

#include <string>
#include <vector>

#include "sfac/sf_model.h"

namespace tarnvale {

// The three files of a phase's map of a pattern, from the run's file code: "<code>_dens.fou"
// (reflections), "<code>_dens" (grid base name) and "<code>_dens_fft.inf" (trace); in a run of
// several phases each name carries "_ph" and the phase number after "_dens", and in a run of
// several patterns then "_pat" and the pattern number, so that no map overwrites another.
struct Spin_Density_Files {
  std::string Reflections, Grid_Base, Trace;
};
Spin_Density_Files Spin_Density_File_Names(int phase, int pattern);

// The grid size of one axis: a/step rounded, at least 2 hm + 1, raised to a power of two
// (64 at least), at most 128.
int Spin_Density_Grid_Points(float edge, float step, int hm);

// Computes and writes the map of the phase (pattern for the form factors, first = atoms of the
// preceding phases). Reflections whose symmetry copies reach beyond half the grid are left
// out and counted on the screen; a grid that cannot be allocated exports nothing.
void Calc_Spin_Density_Map(int pattern, int phase, int first, int natoms);

// The density of the last map made (nx x ny x nz, x fastest) and its grid, for the run's
// later steps and the tests; emptied when a map fails.
struct Spin_Density_Grid {
  int Nx = 0, Ny = 0, Nz = 0;
  std::vector<float> Rho;
  int Left_Out = 0;  // reflections left out of the grid
};
inline Spin_Density_Grid Last_Spin_Density;

}  // namespace tarnvale
