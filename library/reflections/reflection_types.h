// Reflection records and lists, the reflection module's error state, and the small routines the
// generators call per candidate: index equality, sin(theta)/lambda and multiplicity.
//
// A reflection h = (h, k, l) transforms as a row vector: h'_j = sum_i h_i R_ij.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "math/small_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"
#include "system/error_state.h"

namespace quellix::reflections {

struct Reflection_Type {
  Vec3i H{};
  int Mult = 0;
  float Fo = 0;                // observed |F|
  float Fc = 0;                // calculated |F|
  float SFo = 0;               // standard deviation of Fo
  float S = 0;                 // sin(theta)/lambda, 1/angstrom
  std::array<float, 6> Aux{};  // entry 1 phase, 2 real and 3 imaginary part of Fc (0-based)
};

// A counted list; Ref holds exactly Nref records.
struct Reflection_List_Type {
  int Nref = 0;
  std::vector<Reflection_Type> Ref;
};

struct Hkl_Record_Type {
  Vec3i H{};
  int Mult = 0;
  float S = 0;
  int Code = 0;  // 0 nuclear only, 1 magnetic only, 2 both
};

// ---- Module state, shared by every routine of the reflection module -----------------------------
inline bool Reflections_Error = false;
inline std::string Reflections_Error_Message;
inline void Reset_Reflections_Error() { Clear_Error(Reflections_Error, Reflections_Error_Message); }

inline bool Hkl_Equal(const Vec3i& a, const Vec3i& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// h GR h in single precision. The squares are the correctly rounded squares of the indices, as
// an integer square converted to a real would be, without overflowing for indices beyond 46340.
inline float Get_Hkl_Metric_Square(const Vec3i& h, const metrics::Cell_Type& cell) {
  const auto& g = cell.GR;
  const float h1 = static_cast<float>(h[0]), h2 = static_cast<float>(h[1]), h3 = static_cast<float>(h[2]);
  const float s1 = h1 * h1, s2 = h2 * h2, s3 = h3 * h3;
  return g[0][0] * s1 + g[1][1] * s2 + g[2][2] * s3 +
         2.0f * (g[0][1] * h1 * h2 + g[0][2] * h1 * h3 + g[1][2] * h2 * h3);
}

// s = 0.5 sqrt(h GR h).
inline float Get_SinTheta_Lambda(const Vec3i& h, const metrics::Cell_Type& cell) {
  return 0.5f * std::sqrt(Get_Hkl_Metric_Square(h, cell));
}

// The size of the class of h: n, the number of distinct images of h under the reduced operators
// (an image that is the negative of an earlier one counted once), doubled when friedel is true,
// when the group is centric (centre code 0 or 2), or when -h is one of the images.
int Get_Hkl_Multiplicity(const Vec3i& h, const spacegroups::Spg_Type& spg, bool friedel);

// Resets the list; with n given, Nref = n and max(n, 0) zeroed records.
void Init_Reflection_List(Reflection_List_Type& list, std::optional<int> n = std::nullopt);

// h R for the row vector h.
inline Vec3i Hkl_Times_Matrix(const Vec3i& h, const Mat3i& m) {
  return {h[0] * m[0][0] + h[1] * m[1][0] + h[2] * m[2][0], h[0] * m[0][1] + h[1] * m[1][1] + h[2] * m[2][1],
          h[0] * m[0][2] + h[1] * m[1][2] + h[2] * m[2][2]};
}

}  // namespace quellix::reflections
