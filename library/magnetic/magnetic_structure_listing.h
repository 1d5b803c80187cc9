// The listing of a magnetic structure in the propagation-vector description: symmetry, the
// asymmetric unit with its Fourier coefficients, every atom of the primitive cell, the domains.
#pragma once

#include <array>
#include <string>

#include "atoms/atom_types.h"
#include "magnetic/magnetic_types.h"
#include "metrics/cell.h"

namespace quellix::magnetic {

inline constexpr int Max_Magnetic_Domains = 24;

// The magnetic domains of a structure: each a matrix with its population (two populations, of
// the two chiral domains, when Chirality is true).
struct Magnetic_Domain_Type {
  int Num_Domains = 0;
  bool Chirality = false;
  bool Translation = false;  // the domain operators carry translations (read from "magdomt")
  bool Twin = false;         // the domains are twin domains
  std::array<Mat3i, Max_Magnetic_Domains> Domain_Matrix{};
  std::array<Vec3f, Max_Magnetic_Domains> Domain_Translation{};
  std::array<std::array<float, 2>, Max_Magnetic_Domains> Population{};
  // Per domain, entry 0 the domain's population and entry 1 its chirality partner's: standard
  // deviation, refinement code and multiplier (code n: population = multiplier x parameter n),
  // and label ([10]).
  std::array<std::array<float, 2>, Max_Magnetic_Domains> Population_Std{};
  std::array<std::array<int, 2>, Max_Magnetic_Domains> Pop_Code{};
  std::array<std::array<float, 2>, Max_Magnetic_Domains> Pop_Multiplier{};
  // Left without "{}": clang 14 crashes on a value-initialised nested array of strings when
  // building with the sanitizers.
  std::array<std::array<std::string, 2>, Max_Magnetic_Domains> Label;
};

// Writes the listing on an open unit. The domains are listed when given; the cell, when given,
// turns a field-induced structure's primitive-cell list into induced moments.
void Write_Magnetic_Structure(int unit, const Magnetic_Symmetry_K_Type& symmetry,
                              const atoms::Mag_Atom_List_Type& atoms, const Magnetic_Domain_Type* domains = nullptr,
                              const metrics::Cell_Type* cell = nullptr);

}  // namespace quellix::magnetic
