// Run sizes of the refinement, read from the dimensions file tarnvale.dim, and its fixed limits.
#pragma once

#include <cstdint>

namespace tarnvale {

struct Run_Dimensions_Type {
  // Run sizes: 0 until the first reading of the dimensions file, then set by every reading.
  std::int32_t MaxPOINT = 0;  // points (integrated intensities included) of one pattern
  std::int32_t MaxREFLX = 0;  // reflections of one pattern
  std::int32_t MaxPARAM = 0;  // refinable parameters
  std::int32_t MaxOVERL = 0;  // reflections that contribute to one point

  // Fixed limits.
  static constexpr int NPATT = 80;    // powder patterns
  static constexpr int NATS = 830;    // atoms of the asymmetric unit, all phases
  static constexpr int MPAR = 1800;   // non-atomic parameters per phase
  static constexpr int IEXCL = 30;    // excluded regions
  static constexpr int IBACP = 377;   // background points for interpolation
  static constexpr int NPHT = 16;     // phases
  static constexpr int NMAGM = 8;     // sets of rotation matrices of a magnetic structure
  static constexpr int NBASIS = 12;   // basis functions of one atom
  static constexpr int NIREPS = 9;    // irreducible representations combined
  static constexpr int N_EQ = 384;    // user-given symmetry operators or propagation vectors
  static constexpr int NGL = 400;     // global parameters per pattern
  static constexpr int N_LINC = 30;   // global linear restraints
  static constexpr int NAT_P = 64;    // parameters per atom
  static constexpr int NCONST = 500;  // slack constraints per phase
  static constexpr int N_SPE = 30;    // chemical species
  static constexpr int N_FORM = 60;   // scattering-factor values of a table
  static constexpr int NPR = 150;     // points of a numerical profile
  static constexpr int INPR = 25;     // numerical peak shapes
  static constexpr int NPRC = 150;    // terms of the intensity-correction table
  static constexpr int NSOL = 10;     // solutions kept by the Monte Carlo searches
};

// Standard run sizes, used when the file is absent or a value cannot be read.
inline constexpr std::int32_t Standard_MaxPOINT = 70000;
inline constexpr std::int32_t Standard_MaxREFLX = 20000;
inline constexpr std::int32_t Standard_MaxPARAM = 500;
inline constexpr std::int32_t Standard_MaxOVERL = 2024;
// Largest run size accepted from the file; a larger one is refused with a warning and takes its
// standard value (the arrays it sizes are products of two sizes, counted in 64 bits).
inline constexpr std::int32_t Largest_Run_Size = 100000000;

// The process's one instance.
inline Run_Dimensions_Type Run_Dimensions;

// Finds tarnvale.dim (working directory first, then the suite directory named by TARNVALE) and
// sets the four run sizes from it, warning on the screen about a value that cannot be used.
void Read_Dimensions_File();

}  // namespace tarnvale
