// The cell record with its metric tensors and Cartesian matrices, its construction from six
// parameters, and the crystal-metrics module's error state.
//
// Lengths in angstrom, angles in degrees. Frame A: x along a, y in the ab-plane. Frame C (any
// other letter, or none): z along c, y in the bc-plane.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "math/small_types.h"
#include "system/error_state.h"

namespace quellix::metrics {

struct Cell_Type {
  Vec3f Lengths{};                       // a, b, c
  Vec3f Angles{};                        // alpha, beta, gamma
  std::array<int32_t, 3> Lengths_Aux{};  // for the callers' own use
  std::array<int32_t, 3> Angles_Aux{};
  Vec3f Lengths_Sigma{};
  Vec3f Angles_Sigma{};
  Vec3f Rec_Lengths{};  // a*, b*, c*
  Vec3f Rec_Angles{};   // alpha*, beta*, gamma*
  Mat3f GD{};           // direct metric tensor
  Mat3f GR{};           // reciprocal metric tensor
  Mat3f Cr_Orth_cel{};  // column j: Cartesian components of basis vector j
  Mat3f Orth_Cr_cel{};  // its inverse
  Mat3f BL_M{};         // Busing-Levy B: Hc = B H
  Mat3f BL_Minv{};
  float Volume = 0;
  float Rec_Volume = 0;
  char Cart_Frame = 'C';
};

struct Metrics_Error_State_Type {
  bool Flag = false;
  std::string Message;
};
inline Metrics_Error_State_Type Metrics_Error_State;

inline void Reset_Metrics_Error() { Clear_Error(Metrics_Error_State.Flag, Metrics_Error_State.Message); }
inline void Set_Metrics_Error(std::string_view text) {
  Set_Error(Metrics_Error_State.Flag, Metrics_Error_State.Message, text);
}

// Builds the whole record; the outcome is read from Metrics_Error_State. An empty frame text
// means no letter (frame C, stored as 'C'). The s.u. are used only when both are given.
void Set_Cell_From_Parameters(const Vec3f& lengths, const Vec3f& angles, Cell_Type& cell, std::string_view frame = "",
                              const Vec3f* length_su = nullptr, const Vec3f* angle_su = nullptr);

// Crystal-to-Cartesian matrix of frame A (letter starting with A or a) or frame C.
void Get_Cr_Orth_Cel(const Vec3f& lengths, const Vec3f& angles, Mat3f& matrix, std::string_view frame = "");
// Direct metric tensor of the parameters as given.
Mat3f Get_Metric_Tensor(const Vec3f& lengths, const Vec3f& angles);
void Get_Reciprocal_Cell(const Vec3f& lengths, const Vec3f& angles, Vec3f& rec_lengths, Vec3f& rec_angles,
                         float& volume, float& rec_volume);
void Get_Volume_With_Sigma(const Vec3f& lengths, const Vec3f& angles, const Vec3f& length_su, const Vec3f& angle_su,
                           float& volume, float& volume_su);
// Standard uncertainty of the cell's volume from its stored s.u.
float Get_Volume_Sigma(const Cell_Type& cell);

}  // namespace quellix::metrics
