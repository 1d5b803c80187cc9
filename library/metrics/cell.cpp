// Construction of the cell record and the bare metric helpers.
#include "metrics/cell.h"

#include <cmath>

#include "math/trigonometry.h"
#include "math3d/primitives.h"

namespace quellix::metrics {
namespace {

using math::Arccos_Deg;
using math::Cos_Deg;
using math::Sin_Deg;

bool Frame_A(std::string_view frame) { return !frame.empty() && (frame[0] == 'A' || frame[0] == 'a'); }

Mat3f Transpose(const Mat3f& m) {
  Mat3f t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

// 1 - ca^2 - cb^2 - cg^2 + 2 ca cb cg: (V / abc)^2.
float Volume_Radicand(float ca, float cb, float cg) { return 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg; }

// Three angles form a cell when each is below the sum of the other two and the three sum to
// less than 360 degrees (all of them strictly between 0 and 180).
bool Angles_Form_A_Cell(const Vec3f& ang) {
  const float a = ang[0], b = ang[1], g = ang[2];
  return a > 0 && b > 0 && g > 0 && a < 180 && b < 180 && g < 180 && a < b + g && b < a + g && g < a + b &&
         a + b + g < 360.0f;
}

}  // namespace

void Get_Cr_Orth_Cel(const Vec3f& lengths, const Vec3f& angles, Mat3f& m, std::string_view frame) {
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  const float ca = Cos_Deg(angles[0]), cb = Cos_Deg(angles[1]), cg = Cos_Deg(angles[2]);
  const float sa = Sin_Deg(angles[0]), sb = Sin_Deg(angles[1]), sg = Sin_Deg(angles[2]);
  m = Mat3f{};
  if (Frame_A(frame)) {
    const float cas = (cg * cb - ca) / (sg * sb);
    m[0][0] = a;
    m[0][1] = b * cg;
    m[1][1] = b * sg;
    m[0][2] = c * cb;
    m[1][2] = -c * sb * cas;
    m[2][2] = c * sb * std::sqrt(1.0f - cas * cas);
  } else {
    const float cgs = (ca * cb - cg) / (sa * sb);
    m[0][0] = a * sb * std::sqrt(1.0f - cgs * cgs);
    m[1][0] = -a * sb * cgs;
    m[2][0] = a * cb;
    m[1][1] = b * sa;
    m[2][1] = b * ca;
    m[2][2] = c;
  }
}

Mat3f Get_Metric_Tensor(const Vec3f& l, const Vec3f& ang) {
  Mat3f g{};
  g[0][0] = l[0] * l[0];
  g[1][1] = l[1] * l[1];
  g[2][2] = l[2] * l[2];
  g[0][1] = g[1][0] = l[0] * l[1] * Cos_Deg(ang[2]);
  g[0][2] = g[2][0] = l[0] * l[2] * Cos_Deg(ang[1]);
  g[1][2] = g[2][1] = l[1] * l[2] * Cos_Deg(ang[0]);
  return g;
}

void Get_Reciprocal_Cell(const Vec3f& l, const Vec3f& ang, Vec3f& rl, Vec3f& ra, float& volume, float& rec_volume) {
  const float ca = Cos_Deg(ang[0]), cb = Cos_Deg(ang[1]), cg = Cos_Deg(ang[2]);
  const float sa = Sin_Deg(ang[0]), sb = Sin_Deg(ang[1]), sg = Sin_Deg(ang[2]);
  volume = l[0] * l[1] * l[2] * std::sqrt(std::fabs(Volume_Radicand(ca, cb, cg)));
  rec_volume = 1.0f / volume;
  rl = {l[1] * l[2] * sa / volume, l[2] * l[0] * sb / volume, l[0] * l[1] * sg / volume};
  ra = {Arccos_Deg((cb * cg - ca) / (sb * sg)), Arccos_Deg((ca * cg - cb) / (sa * sg)),
        Arccos_Deg((ca * cb - cg) / (sa * sb))};
}

namespace {

// The smallest (V / abc)^2 a cell may have: below it the single precision of the cosines (1e-7)
// leaves the volume a fraction of rounding, and the reciprocal cell infinite or meaningless (an
// angle of 0.0005 degrees beside two right ones gives 8e-17).
constexpr double Smallest_Volume_Radicand = 1.0e-6;

// (V / abc)^2 of three angles in degrees, in double precision.
double Volume_Radicand_Of(const Vec3f& angles) {
  constexpr double degree = 3.14159265358979323846 / 180.0;
  const double ca = std::cos(angles[0] * degree), cb = std::cos(angles[1] * degree), cg = std::cos(angles[2] * degree);
  return 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
}

// Whether a built record describes a cell: a positive finite volume and a finite reciprocal cell.
bool Has_Volume(const Cell_Type& cell) {
  if (!(cell.Volume > 0.0f) || !std::isfinite(cell.Volume) || !std::isfinite(cell.Rec_Volume)) return false;
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(cell.Rec_Lengths[i]) || !std::isfinite(cell.Rec_Angles[i])) return false;
  return true;
}

// Builds the record; false when the angles form no cell at all (then nothing else is built).
bool Build_Cell(const Vec3f& lengths, const Vec3f& angles, Cell_Type& cell, std::string_view frame,
                const Vec3f* length_su, const Vec3f* angle_su) {
  if (length_su != nullptr && angle_su != nullptr) {
    cell.Lengths_Sigma = *length_su;
    cell.Angles_Sigma = *angle_su;
  } else {
    cell.Lengths_Sigma = {0, 0, 0};
    cell.Angles_Sigma = {0, 0, 0};
    cell.Lengths_Aux = {0, 0, 0};
    cell.Angles_Aux = {0, 0, 0};
  }
  cell.Lengths = lengths;
  // An angle of zero stands for a right one; a negative angle stays, and makes no cell.
  for (int i = 0; i < 3; ++i) cell.Angles[i] = std::fabs(angles[i]) < 1.0e-5f ? 90.0f : angles[i];

  // A triple of angles that no cell can have would give square roots of negative numbers
  // further on: it is rejected here.
  if (!Angles_Form_A_Cell(cell.Angles)) {
    Set_Metrics_Error(" Bad cell parameters: the three cell angles cannot form a cell ");
    return false;
  }

  Get_Reciprocal_Cell(cell.Lengths, cell.Angles, cell.Rec_Lengths, cell.Rec_Angles, cell.Volume, cell.Rec_Volume);
  if (frame.empty()) {
    Get_Cr_Orth_Cel(cell.Lengths, cell.Angles, cell.Cr_Orth_cel);
    cell.Cart_Frame = 'C';
  } else {
    Get_Cr_Orth_Cel(cell.Lengths, cell.Angles, cell.Cr_Orth_cel, frame);
    cell.Cart_Frame = frame[0];
  }
  int ifail = 0;
  math3d::Invert_Matrix3(cell.Cr_Orth_cel, cell.Orth_Cr_cel, ifail);
  if (ifail != 0) {
    Set_Metrics_Error(" Bad cell parameters ");
    return true;
  }
  cell.GD = Get_Metric_Tensor(cell.Lengths, cell.Angles);
  // Lengths so long that their squares overflow (1e30) leave no usable metric.
  for (const auto& row : cell.GD)
    for (float g : row)
      if (!std::isfinite(g)) {
        Set_Metrics_Error(" Bad cell parameters: the metric tensor of these lengths is not finite ");
        return true;
      }
  const Vec3f& r = cell.Rec_Lengths;
  const float car = Cos_Deg(cell.Rec_Angles[0]), cbr = Cos_Deg(cell.Rec_Angles[1]), cgr = Cos_Deg(cell.Rec_Angles[2]);
  cell.GR = Mat3f{};
  cell.GR[0][0] = r[0] * r[0];
  cell.GR[1][1] = r[1] * r[1];
  cell.GR[2][2] = r[2] * r[2];
  cell.GR[0][1] = cell.GR[1][0] = r[0] * r[1] * cgr;
  cell.GR[0][2] = cell.GR[2][0] = r[0] * r[2] * cbr;
  cell.GR[1][2] = cell.GR[2][1] = r[1] * r[2] * car;

  if (cell.Cart_Frame == 'C') {
    // In frame C the Busing-Levy frame (x along a*, z along c) is the Cartesian frame itself.
    cell.BL_M = Transpose(cell.Orth_Cr_cel);
    cell.BL_Minv = Transpose(cell.Cr_Orth_cel);
    return true;
  }
  const float sgr = Sin_Deg(cell.Rec_Angles[2]), sbr = Sin_Deg(cell.Rec_Angles[1]);
  cell.BL_M = Mat3f{{{r[0], r[1] * cgr, r[2] * cbr},
                     {0, r[1] * sgr, -r[2] * sbr * Cos_Deg(cell.Angles[0])},
                     {0, 0, 1.0f / cell.Lengths[2]}}};
  math3d::Invert_Matrix3(cell.BL_M, cell.BL_Minv, ifail);
  if (ifail != 0) Set_Metrics_Error(" Bad cell parameters ");
  return true;
}

}  // namespace

void Set_Cell_From_Parameters(const Vec3f& lengths, const Vec3f& angles, Cell_Type& cell, std::string_view frame,
                              const Vec3f* length_su, const Vec3f* angle_su) {
  Reset_Metrics_Error();
  if (!Build_Cell(lengths, angles, cell, frame, length_su, angle_su)) return;
  // The record is filled as far as it can be, for callers that look no further; the flag says
  // that it is no cell, and why.
  const bool edges = lengths[0] > 0.0f && lengths[1] > 0.0f && lengths[2] > 0.0f;
  if (!edges) {
    Set_Metrics_Error(" Bad cell parameters: a cell edge is not a positive length ");
  } else if (!(Volume_Radicand_Of(cell.Angles) >= Smallest_Volume_Radicand) || !Has_Volume(cell)) {
    Set_Metrics_Error(" Bad cell parameters: the cell angles leave the cell no volume ");
  }
}

void Get_Volume_With_Sigma(const Vec3f& l, const Vec3f& ang, const Vec3f& lsu, const Vec3f& asu, float& volume,
                           float& volume_su) {
  volume = 0.0f;
  volume_su = 0.0f;
  const float c[3] = {Cos_Deg(ang[0]), Cos_Deg(ang[1]), Cos_Deg(ang[2])};
  const float s[3] = {Sin_Deg(ang[0]), Sin_Deg(ang[1]), Sin_Deg(ang[2])};
  const float root = std::sqrt(Volume_Radicand(c[0], c[1], c[2]));
  volume = l[0] * l[1] * l[2] * root;
  const float lsum = std::fabs(lsu[0]) + std::fabs(lsu[1]) + std::fabs(lsu[2]);
  const float asum = std::fabs(asu[0]) + std::fabs(asu[1]) + std::fabs(asu[2]);
  if (lsum < 1.0e-5f && asum < 1.0e-5f) return;
  const float t1 = l[1] * l[2] * root * lsu[0], t2 = l[0] * l[2] * root * lsu[1], t3 = l[0] * l[1] * root * lsu[2];
  const float lterm = t1 * t1 + t2 * t2 + t3 * t3;
  double rterm = 0.0;
  const double abc = static_cast<double>(l[0]) * l[1] * l[2];
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const double t = (3.141592653589793 / 180.0) * asu[i] * abc * s[i] * (c[i] - c[j] * c[k]) / root;
    rterm += t * t;
  }
  volume_su = std::sqrt(static_cast<float>(lterm + rterm));
}

float Get_Volume_Sigma(const Cell_Type& cell) {
  const Vec3f &l = cell.Lengths, &ls = cell.Lengths_Sigma, &as = cell.Angles_Sigma;
  const float lsum = std::fabs(ls[0]) + std::fabs(ls[1]) + std::fabs(ls[2]);
  const float asum = std::fabs(as[0]) + std::fabs(as[1]) + std::fabs(as[2]);
  if (lsum < 1.0e-5f && asum < 1.0e-5f) return 0.0f;
  float r = (ls[0] / l[0]) * (ls[0] / l[0]) + (ls[1] / l[1]) * (ls[1] / l[1]) + (ls[2] / l[2]) * (ls[2] / l[2]);
  if (asum > 1.0e-5f) {
    const float c[3] = {Cos_Deg(cell.Angles[0]), Cos_Deg(cell.Angles[1]), Cos_Deg(cell.Angles[2])};
    const float s[3] = {Sin_Deg(cell.Angles[0]), Sin_Deg(cell.Angles[1]), Sin_Deg(cell.Angles[2])};
    const float a2 = Volume_Radicand(c[0], c[1], c[2]);
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3, k = (i + 2) % 3;
      const double f = (3.141592653589793 / 180.0) * as[i];
      const float factor = static_cast<float>(f * f / a2);
      const float g = s[i] * (c[i] - c[j] * c[k]);
      r += factor * g * g;
    }
  }
  return cell.Volume * std::sqrt(r);
}

}  // namespace quellix::metrics
