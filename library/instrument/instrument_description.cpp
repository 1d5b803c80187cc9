// The current instrument and its orientation.
#include "instrument/instrument_description.h"

#include <cmath>

#include "instrument/numor_records.h"
#include "math3d/primitives.h"

namespace quellix::instrument {

namespace {

constexpr Mat3f Identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Sums in double and rounds once per element, which keeps cancellation between the terms from
// costing single-precision digits.
Mat3f Product(const Mat3f& a, const Mat3f& b) {
  Mat3f p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += static_cast<double>(a[i][k]) * b[k][j];
      p[i][j] = static_cast<float>(s);
    }
  return p;
}

// Singular within single precision, whatever the scale of the rows: |det| against the product
// of the row lengths (a cell of any volume has a UB of any size).
bool Singular(const Mat3f& m) {
  // The product of the row lengths is the largest value |det| can reach, so the ratio lies between
  // 0 and 1. A diagonal matrix of 0.01 has det 1e-6 and scale 1e-6, ratio 1, and passes despite
  // its small determinant.
  double scale = 1.0;
  for (const auto& row : m)
    scale *= std::sqrt(double(row[0]) * row[0] + double(row[1]) * row[1] + double(row[2]) * row[2]);
  const double det = std::fabs(static_cast<double>(math3d::Determinant_Real3(m)));
  // Written as a negation so that a NaN scale counts as singular too, along with a zero row.
  return !(scale > 0.0) || det < 1.0e-5 * scale;
}

}  // namespace

void Combine_UB_Setting_Matrices(float wave, const Mat3f& ub, const Mat3f* setting) {
  const Mat3f s = setting != nullptr ? *setting : Identity;
  // Stored ahead of the singularity test, so the setting is replaced even when the call fails.
  Current_Orientation.setting = s;
  const Mat3f p = Product(s, ub);
  if (Singular(p)) {
    Set_Instrm_Data_Error("Singular UB or Setting Matrix");
    return;
  }
  // Reached with a regular product only, so wave, ub and ub_inv change together and the inverse
  // belongs to the stored S x UB, not to the bare UB.
  Current_Orientation.wave = wave;
  Current_Orientation.ub = p;
  Current_Orientation.is_set = true;
  Current_Orientation.ub_inv = math3d::Invert_Matrix3_Or_Zero(p);
}

void Set_UB_Orientation(float wave, const Mat3f& ub) { Combine_UB_Setting_Matrices(wave, ub, nullptr); }

// Overwrites Current_Instrm in place. wave_limits affects the Laue band alone; the orientation's
// wavelength stays at 2.0 there.
void Load_Default_Diffractometer(bool laue, const std::array<float, 2>* wave_limits) {
  Diffractometer_Type& d = Current_Instrm;
  float wave = 0.0f;
  if (laue) {
    d.info = "Default Laue diffractrometer";
    d.name = "LaueDiff";
    d.geom = "Laue";
    d.geom_code = 3;
    d.lambda_min = wave_limits != nullptr ? (*wave_limits)[0] : 0.7f;
    d.lambda_max = wave_limits != nullptr ? (*wave_limits)[1] : 5.5f;
    wave = 2.0f;
    d.horiz_size = 256.0f;
    d.vert_size = 198.0f;
    d.horiz_pxel = 2560;
    d.vert_pxel = 1980;
    d.anode_gap = 0.0f;
    d.cathode_gap = 0.0f;
  } else {
    d.info = "Default 4-cercles diffractrometer";
    d.name = "4C-Diff";
    // The cut to 15 characters leaves "4C-Diff High-Ch".
    d.geom = std::string("4C-Diff High-Chi, Eulerian cradle").substr(0, 15);
    d.geom_code = 2;
    wave = 0.71f;
    d.horiz_size = 64.0f;
    d.vert_size = 64.0f;
    d.horiz_pxel = 32;
    d.vert_pxel = 32;
    d.anode_gap = 2.0f;
    d.cathode_gap = 2.0f;
  }
  d.dist_sdetr = 488.0f;
  d.bl_frame = "z-up";
  d.dist_units = "mm";
  d.angl_units = "deg";
  d.det_type = "Flat_rect";
  d.ipsd = 2;
  d.e1 = {1, 0, 0};
  d.e2 = {0, 1, 0};
  d.e3 = {0, 0, 1};
  // Clears the full arrays, as a former instrument may have had more motors than the four named
  // below.
  for (auto& n : d.ang_names) n.clear();
  for (auto& n : d.disp_names) n.clear();
  d.ang_limits = {};
  d.disp_limits = {};
  d.disp_offsets = {};
  d.det_offset = {};
  d.number_ang = 4;
  d.number_disp = 0;
  d.ang_names[0] = laue ? "Gamma" : "2Theta";
  d.ang_limits[0] = {2.0f, laue ? 175.0f : 130.0f};
  d.ang_names[1] = "Omega";
  d.ang_limits[1] = {1.0f, 49.0f};
  d.ang_names[2] = "Chi";
  d.ang_limits[2] = {77.0f, 202.0f};
  d.ang_names[3] = "Phi";
  d.ang_limits[3] = {-180.0f, 180.0f};
  d.alphas_horiz = d.horiz_pxel;
  d.alphas_vert = d.vert_pxel;
  // The grid must have as many cells as the detector has pixels, or the image routine refuses to
  // apply it: 32 x 32 = 1024 ones for the four-circle instrument.
  d.det_alphas.assign(static_cast<std::size_t>(d.horiz_pxel) * d.vert_pxel, 1.0f);
  Set_UB_Orientation(wave, Default_UB);
  Current_Instrm_Set = true;
}

}  // namespace quellix::instrument
