// Orientation matrix of a molecule from polar or Euler angles.
#include "molecules/orientation.h"

#include "math/trigonometry.h"

namespace quellix::molecules {

void Build_Orientation_Matrix(std::string_view kind, float angle1, float angle2, float angle3, Mat3f& matrix) {
  float phi = angle1;
  const float theta = angle2;
  float chi = angle3;
  if (kind.substr(0, 1) == "E") {
    // Euler (alpha, beta, gamma) differ from the polar set by a quarter turn about z on each side.
    phi = angle1 + 90.0f;
    chi = angle3 - 90.0f;
  }
  const float cp = math::Cos_Deg(phi), sp = math::Sin_Deg(phi);
  const float ct = math::Cos_Deg(theta), st = math::Sin_Deg(theta);
  const float cc = math::Cos_Deg(chi), sc = math::Sin_Deg(chi);
  matrix[0] = {cp * ct * cc - sp * sc, -cp * ct * sc - sp * cc, cp * st};
  matrix[1] = {sp * ct * cc + cp * sc, -sp * ct * sc + cp * cc, sp * st};
  matrix[2] = {-st * cc, st * sc, ct};
}

}  // namespace quellix::molecules
