// Area-detector pixels and angles.
#include "diffractometer/area_detector.h"

#include <cmath>

#include "diffractometer/diffractometer_geometry.h"
#include "instrument/instrument_description.h"
#include "math/trigonometry.h"

namespace quellix::diffractometer {

namespace {

// Radians in one degree: multiplying goes to radians, dividing goes back to degrees.
constexpr double Degree = 3.14159265358979323846 / 180.0;

// Edge pixels belong to the detector, within the rounding of the angles they come from.
constexpr float Edge_Tolerance = 1.0e-3f;

bool On_Detector(float column, float row, int horiz, int vert) {
  return column >= -Edge_Tolerance && column <= static_cast<float>(horiz - 1) + Edge_Tolerance &&
         row >= -Edge_Tolerance && row <= static_cast<float>(vert - 1) + Edge_Tolerance;
}

// Pixel to angles: gamma, nu and the positions relative to the centre. False for an unknown type.
bool Pixel_To_Angles(const Area_Detector_Settings_Type& s, int type, float gamma_centre, float column, float row,
                     float& gamma, float& nu, float& horiz_pos, float& vert_pos) {
  const double d = s.Radius;
  // The centre lies between two pixels when the count is even: 128 columns give 63.5.
  const double xc = 0.5 * (s.Nh - 1);
  const double yc = 0.5 * (s.Nv - 1);
  double x = 0.0, y = 0.0, z = 0.0;
  // Columns below the centre have positive h, so gamma falls as the column number rises.
  const double h = s.Cgap * (xc - column);
  switch (type) {
    case 1: {
      // The row offset is a length along the curve. Divided by the radius it gives the angle a,
      // which places the pixel on a circle in the y-z plane before the offsets shift it.
      const double arc = s.Agap * (yc - row);
      const double a = arc / d;
      x = h + s.Xoff;
      y = d * std::cos(a) + s.Yoff;
      z = d * std::sin(a) + s.Zoff;
      vert_pos = static_cast<float>(arc);
      break;
    }
    case 2:
      x = h + s.Xoff;
      y = d + s.Yoff;
      // On the flat detector z rises with the row, whereas in types 1 and 3 it falls.
      // Convert_Pixel_Angles relies on the same signs when it goes back, so the two must change
      // together.
      z = s.Agap * (row - yc) + s.Zoff;
      vert_pos = static_cast<float>(s.Agap * (row - yc));
      break;
    case 3: {
      // Here h is an arc length in the horizontal plane, and the height is a straight distance.
      const double a = h / d;
      x = d * std::sin(a) + s.Xoff;
      y = d * std::cos(a) + s.Yoff;
      z = s.Agap * (yc - row) + s.Zoff;
      vert_pos = static_cast<float>(s.Agap * (yc - row));
      break;
    }
    // An unknown type returns before any output is written.
    default: return false;
  }
  horiz_pos = static_cast<float>(h);
  // The y axis points to gamma_centre, so x = y means 45 degrees added to it. nu is the elevation
  // above the horizontal plane, hence the division by the horizontal distance and not by y.
  gamma = gamma_centre + static_cast<float>(std::atan2(x, y) / Degree);
  nu = static_cast<float>(std::atan2(z, std::sqrt(x * x + y * y)) / Degree);
  return true;
}

}  // namespace

void Set_Diffractometer_Settings(const float* distance, const float* horiz_gap, const float* vert_gap,
                                 const int* horiz_pixels, const int* vert_pixels, const int* detector_type) {
  Area_Detector_Settings_Type& s = Area_Detector_Settings;
  // One missing pointer is enough to ignore the other five and take the instrument's values
  // instead.
  if (distance && horiz_gap && vert_gap && horiz_pixels && vert_pixels && detector_type) {
    s.Radius = *distance;
    s.Cgap = *horiz_gap;
    s.Agap = *vert_gap;
    s.Nh = *horiz_pixels;
    s.Nv = *vert_pixels;
    s.Ipsd = *detector_type;
    s.Xoff = s.Yoff = s.Zoff = 0.0f;
    return;
  }
  // The values are copied, so a later change of the current instrument needs another call to take
  // effect here.
  const instrument::Diffractometer_Type& d = instrument::Current_Instrm;
  s.Name_Inst = d.name;
  s.Xoff = d.det_offset[0];
  s.Zoff = d.det_offset[2];
  s.Radius = d.dist_sdetr;
  s.Yoff = d.det_offset[1];
  s.Cgap = d.cathode_gap;
  s.Agap = d.anode_gap;
  s.Nh = d.horiz_pxel;
  s.Nv = d.vert_pxel;
  s.Ipsd = d.ipsd;
}

void Convert_Pixel_Angles(int mode, float gamma_centre, float& gamma, float& nu, float& horiz_pos, float& vert_pos,
                          float& column, float& row, int& ierr) {
  const Area_Detector_Settings_Type& s = Area_Detector_Settings;
  ierr = 0;
  const int type = s.Ipsd;
  // Checking the type first means the result of Pixel_To_Angles can be ignored below, and it
  // leaves the outputs untouched on -2.
  if (type < 1 || type > 3) {
    ierr = -2;
    return;
  }
  if (mode >= 0) {
    Pixel_To_Angles(s, type, gamma_centre, column, row, gamma, nu, horiz_pos, vert_pos);
    return;
  }
  const double d = s.Radius;
  const double xc = 0.5 * (s.Nh - 1);
  const double yc = 0.5 * (s.Nv - 1);
  const double dg = (gamma - gamma_centre) * Degree;
  // g is x/y and n is z over the horizontal distance for the wanted direction, both measured from
  // the sample.
  const double g = std::tan(dg);
  const double n = std::tan(nu * Degree);
  const double xo = s.Xoff, yo = s.Yoff, zo = s.Zoff;
  double c = 0.0, r = 0.0, h = 0.0, p = 0.0;
  switch (type) {
    case 1: {
      // The horizontal distance is y * sqrt(1 + g * g), so m is z/y.
      const double m = n * std::sqrt(1.0 + g * g);
      // Solves d sin(a) + zo = m * (d cos(a) + yo) for the angle a along the curve. With zero
      // offsets the arcsine vanishes and the arc is d * atan(m).
      const double arc = d * (std::atan(m) + std::asin((m * yo - zo) / (d * std::sqrt(1.0 + m * m))));
      r = yc - arc / s.Agap;
      // The y of the point on the curve comes first, then x = g * y, less the offset.
      h = g * (yo + d * std::cos(arc / d)) - xo;
      c = xc - h / s.Cgap;
      p = arc;
      break;
    }
    case 2:
      h = g * (d + yo) - xo;
      // Dividing by cos(dg) turns the distance along y into the distance in the horizontal plane,
      // which nu refers to.
      p = n * (d + yo) / std::cos(dg) - zo;
      c = xc - h / s.Cgap;
      r = yc + p / s.Agap;
      break;
    case 3: {
      // The exact inverse of the horizontally curved detector: the arc from the horizontal
      // direction alone, the height from nu along the distance in the horizontal plane.
      const double arc = d * (std::atan(g) + std::asin((g * yo - xo) / (d * std::sqrt(1.0 + g * g))));
      c = xc - arc / s.Cgap;
      p = n * std::sqrt(1.0 + g * g) * (yo + d * std::cos(arc / d)) - zo;
      r = yc - p / s.Agap;
      h = arc;
      break;
    }
  }
  column = static_cast<float>(c);
  row = static_cast<float>(r);
  horiz_pos = static_cast<float>(h);
  vert_pos = static_cast<float>(p);
  // A direction that does not meet the curved detector gives the arcsine an argument beyond 1 and
  // so a NaN, which is reported as -1 too. The outputs have been written by then, so ierr must be
  // checked before they are used.
  if (!std::isfinite(column) || !std::isfinite(row) || !On_Detector(column, row, s.Nh, s.Nv)) ierr = -1;
}

void Convert_Pixel_Angles_Central(int mode, float& gamma, float& nu, float& column, float& row, int& ierr) {
  const Area_Detector_Settings_Type& s = Area_Detector_Settings;
  ierr = 0;
  if (mode >= 0) {
    float h = 0.0f, v = 0.0f;
    // gamma enters as the centre's angle and leaves as the pixel's.
    const float centre = gamma;
    Pixel_To_Angles(s, 1, centre, column, row, gamma, nu, h, v);
    return;
  }
  const double xc = 0.5 * (s.Nh - 1);
  const double yc = 0.5 * (s.Nv - 1);
  // This is the column where h + Xoff = 0, so that the beam stays in the vertical plane of the
  // centre. The negated test below also rejects a NaN.
  column = static_cast<float>(xc + s.Xoff / s.Cgap);
  if (!(column >= 0.0f && column <= static_cast<float>(s.Nh - 1))) {
    ierr = -1;
    return;
  }
  const double nu_r = nu * Degree;
  // With x = 0 the curve angle is nu less this correction, which is 0 without offsets. A radius of
  // 573, nu = 1 degree and a gap of 2 then put the row about 5 below yc in number.
  const double t = std::asin((s.Zoff * std::cos(nu_r) - s.Yoff * std::sin(nu_r)) / s.Radius);
  row = static_cast<float>(yc - s.Radius * (nu_r - t) / s.Agap);
  if (!(row >= 0.0f && row <= static_cast<float>(s.Nv - 1))) ierr = -1;
}

void Convert_Pixel_Angles_TOF(int mode, float gamma_centre, float& lambda, float& nu, float& gamma, float& horiz_pos,
                              float& vert_pos, float& column, float& time_channel, float& row, int& ierr) {
  const TOF_Detector_Settings_Type& s = TOF_Detector_Settings;
  ierr = 0;
  const double dy = s.distance + s.y_offset;
  const float half_h = static_cast<float>(s.horiz_pixels / 2);
  const float half_v = static_cast<float>(s.vert_pixels / 2);
  // Settings still at their defaults of 0 stop here, before any division by a size or a pixel
  // count.
  if (s.horiz_pixels < 1 || s.vert_pixels < 1 || !(s.width > 0.0f) || !(s.height > 0.0f)) {
    ierr = -1;
    return;
  }
  if (mode < 0) {
    const double dg = gamma - gamma_centre;
    // At 90 degrees or more from the centre the beam cannot meet the flat plane in front of the
    // sample, yet the tangent would still give a point.
    if (!(std::fabs(dg) < 90.0)) {
      ierr = -1;
      return;
    }
    const double t = std::tan(dg * Degree);
    const double x = t * dy;
    const double z = std::sqrt(1.0 + t * t) * dy * std::tan(nu * Degree);
    horiz_pos = static_cast<float>(x - s.x_offset);
    vert_pos = static_cast<float>(z - s.z_offset);
    // Columns count from the centre, so 100 pixels over a width of 200 put a position of 20 at
    // column 10.
    column = static_cast<float>((x - s.x_offset) * s.horiz_pixels / s.width);
    row = static_cast<float>((z - s.z_offset) * s.vert_pixels / s.height);
    if (!(std::fabs(column) <= half_h && std::fabs(row) <= half_v)) {
      ierr = -1;
      return;
    }
    // The time covers the primary path plus the path from sample to pixel. With a total path of
    // 10, lambda 2, factor 0.5 and offset 5 the channel is 10 * 2 / 0.5 - 5 = 35, and the other
    // direction returns (5 + 35) * 0.5 / 10 = 2.
    time_channel = static_cast<float>((std::sqrt(x * x + dy * dy + z * z) + s.primary_path) * lambda / s.time_factor -
                                      s.time_offset);
    return;
  }
  if (!(std::fabs(column) <= half_h && std::fabs(row) <= half_v)) {
    ierr = -1;
    return;
  }
  const double x = s.x_offset + column * s.width / s.horiz_pixels;
  const double z = s.z_offset + row * s.height / s.vert_pixels;
  gamma = gamma_centre + static_cast<float>(std::atan2(x, dy) / Degree);
  nu = static_cast<float>(std::atan2(z, std::sqrt(x * x + dy * dy)) / Degree);
  lambda = static_cast<float>((s.time_offset + time_channel) * s.time_factor /
                              (std::sqrt(x * x + dy * dy + z * z) + s.primary_path));
  horiz_pos = column * s.width / static_cast<float>(s.horiz_pixels);
  vert_pos = row * s.height / static_cast<float>(s.vert_pixels);
}

Vec3f Get_Frame_Angles(int row, int column, int frame, const instrument::SXTAL_Numor_Type& numor) {
  // These fixed angles stand for the circles the scan does not move, and for a frame number
  // outside the recorded ones.
  float phi = numor.angles[0], chi = numor.angles[1], omega = numor.angles[2], gamma = numor.angles[3];
  const int f = frame - 1;
  const auto& tmc = numor.tmc_angles;
  if (f >= 0 && f < tmc.cols) {
    const std::string& scan = numor.scan_type;
    // The row count is tested before reading, so a table too short for its scan type leaves the
    // fixed angles in place.
    if (scan == "omega" && tmc.rows >= 4) {
      omega = tmc(3, f);
    } else if (scan == "phi" && tmc.rows >= 4) {
      phi = tmc(3, f);
    } else if (scan == "q-scan" && tmc.rows >= 7) {
      gamma = tmc(3, f);
      omega = tmc(4, f);
      chi = tmc(5, f);
      phi = tmc(6, f);
    }
  }
  float g = 0.0f, nu = 0.0f, h = 0.0f, v = 0.0f;
  if (!Pixel_To_Angles(Area_Detector_Settings, Area_Detector_Settings.Ipsd, gamma, static_cast<float>(column),
                       static_cast<float>(row), g, nu, h, v))
    return Vec3f{0.0f, 0.0f, 0.0f};
  // The settings, the wavelength and the numor's angles must belong to the same measurement, as
  // the first two come from shared state and not from arguments.
  const Vec3f lab = Calc_Lab_Vector(instrument::Current_Orientation.wave, g, nu);
  return Calc_Phi_Vector_From_Lab(lab, omega, chi, phi);
}

}  // namespace quellix::diffractometer
