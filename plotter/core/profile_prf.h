// The companion record of a loaded profile: what a refinement profile file adds to its pattern.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "system/one_based.h"

namespace vistrell {

inline constexpr int Max_Excluded_Regions = 100;
inline constexpr int Max_Prf_Phases = 16;

// Names of the contribution codes 0..2 a profile file without propagation vectors gives in
// place of a vector number (9 characters each).
inline constexpr std::array<const char*, 3> Contribution_Names{"  Nuc.   ", "   Mag.  ", "Nuc.+Mag."};

// Texts are kept without trailing blanks; their declared lengths are given beside them.
// An array that is not allocated is an empty optional; an allocated one holds its elements,
// element 0 being the first phase or reflection.
struct Profile_PRF_Type {
  std::string file_name;    // 250: name without directory, or a marker such as "<copy>"
  std::string directory;    // 250: without the final separator
  std::string kind;         // 10: "PRF", "MONO", "RAW", "DATA", "RIETV", "SMOO", "SUMM", "AVER", "DIFF", "COPY"
  std::string format_name;  // 30: data format of a file loaded by the pattern loaders
  int bank = 0;             // the bank (from 1) of a file of several banks the profile was read from; 0 for none
  int n_phases = 0;
  int n_refl = 0;
  std::optional<std::vector<int>> n_kvec;  // propagation vectors of each phase
  // Propagation vectors (component 1..3, vector 1..largest count, phase 1..n_phases).
  std::optional<quellix::Table3<float>> kvec;
  std::optional<std::vector<int>> refl_code;           // packed code of each reflection
  std::optional<std::vector<int>> refl_kvec;           // vector number (or contribution code), 0 for none
  std::optional<std::vector<int>> refl_phase;          // phase 1..n_phases of each reflection
  std::optional<std::vector<float>> refl_pos;          // in the profile's x unit
  std::optional<std::vector<std::string>> refl_label;  // 80 characters each
  int n_excl = 0;                                      // 0..100
  std::array<float, Max_Excluded_Regions> excl_min{};
  std::array<float, Max_Excluded_Regions> excl_max{};

  // Component c (1..3) of vector v (1..) of phase p (1..), as the record numbers them.
  float Kvec(int c, int v, int p) const { return (*kvec)(c, v, p); }
};

}  // namespace vistrell
