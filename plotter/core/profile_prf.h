// The companion record of a loaded profile: what a refinement profile file adds to its pattern.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vistrell {

inline constexpr int Max_Excluded_Regions = 100;

// Texts are kept without trailing blanks; their declared lengths are given beside them.
// An array that is not allocated is an empty optional; an allocated one holds its elements.
struct Profile_PRF_Type {
  // First scalar block.
  std::string file_name;  // 250: name without directory, or a marker such as "<copy>"
  std::string directory;  // 250
  std::string type_tag;   // 10: "PRF", "MONO", "RIETV", "DATA", "SMOO", "SUMM", "AVER", "DIFF", "COPY"
  std::string type_rest;  // 30 further characters
  int n_phases = 0;
  int n_reflections = 0;
  // Arrays, in record order.
  std::optional<std::vector<int>> refl_per_phase;   // one per phase
  std::optional<std::vector<int>> prop_vectors;     // flat, first extent 3 (see prop_extents)
  std::array<int, 3> prop_extents{};                // extents of prop_vectors
  std::optional<std::vector<int>> refl_code;        // one per reflection
  std::optional<std::vector<int>> refl_extra;       // one per reflection
  std::optional<std::vector<int>> refl_phase;       // phase 1..n_phases of each reflection
  std::optional<std::vector<float>> refl_position;  // in the profile's x unit
  std::optional<std::vector<std::string>> refl_label;  // 80 characters each
  // Second scalar block: excluded regions.
  int n_excluded = 0;  // 0..100
  std::array<float, Max_Excluded_Regions> excl_low{};
  std::array<float, Max_Excluded_Regions> excl_high{};
};

}  // namespace vistrell
