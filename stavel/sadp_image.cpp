// Selected-area diffraction image.
#include "sadp_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

#include "control_reader.h"
#include "engine_routines.h"
#include "layer_intensity.h"
#include "system/checked_files.h"
#include "system/one_based.h"

namespace stavel {

namespace {
// Builds a diffraction image in two stages that meet in Eng.spectrum and sad_scale. GETSAD
// integrates the intensity pixel by pixel along each rod, stores one block of values per rod and
// derives the scale; WRTSAD then places the rods as image columns and writes the rows. WRTSAD
// therefore has to follow a successful GETSAD and be given the l_up and n_rods that it left
// behind. Write_SADP_Image runs both in that order, while SMUDGE works alone on a row handed to
// it.
constexpr int Pixels = 256;
constexpr double Pixel_Max = Pixel_Max_16_Bit;
double sad_scale = 0.0;

// Number of spectrum values per rod: with symmetry the half from l = 0 upwards is enough, since
// WRTSAD mirrors it. Pixel p of rod r is at spectrum[1 + p + Block() * r].
int Block() { return Eng.sad_symmetric ? 128 : 256; }

// The origin pixel takes the brightness of its neighbourhood.
void Set_Origin_Pixel(int origin_position) {
  if (Eng.sad_symmetric) {
    Eng.spectrum[1] = 1.0001 * Eng.spectrum[2];
  } else {
    // The factor 1.0001 lifts the origin just above its brighter neighbour, so that for positive
    // intensities it passes the strict peak test of Scaling_Reference and the neighbour does not.
    Eng.spectrum[1 + origin_position] =
        1.0001 * std::max(Eng.spectrum[origin_position], Eng.spectrum[2 + origin_position]);
  }
}

// The largest peak of the image (the second largest when scaling is not 0) that scales it.
double Scaling_Reference(int E, int n_rods, int scaling) {
  // Peaks are sought within a rod and must exceed their neighbours strictly. With peaks 900, 400
  // and 100 a linear image is scaled by 400, so a single dominant spot saturates and does not
  // darken the rest. With one peak the linear reference is 0, which GETSAD reports as an error.
  double m1 = 0, m2 = 0;
  for (int r = 0; r <= n_rods; ++r)
    for (int q = 0; q < E - 1; ++q) {
      const double v = Eng.spectrum[1 + q + E * r];
      const bool peak = v > Eng.spectrum[2 + q + E * r] && (q == 0 || v > Eng.spectrum[q + E * r]);
      if (!peak) continue;
      if (v > m1) {
        m2 = m1;
        m1 = v;
      } else if (v > m2) {
        m2 = v;
      }
    }
  return scaling != 0 ? m2 : m1;
}

}  // namespace

void GETSAD(Rod_Integrator integrator, int view, double& l_up, int& n_rods, int scaling, double brightness,
            std::string_view input_name, bool& ok) {
  const double q_up = Eng.c0 * l_up * l_up;
  // Written as a negation so that a NaN is refused as well as zero.
  if (!(q_up > 0.0)) {
    Screen_Format("(1x,a,g12.5)", "ERROR: Illegal value in GETSAD: 1/d**2 = ", q_up);
    ok = false;
    return;
  }
  // Bragg's law with a sine of at most 1 limits 1/d**2 to 4/lambda**2. Solving c0 * l**2 = limit
  // gives the reduced bound; the small subtraction keeps it just inside.
  const double limit = 4.0 / (Eng.lambda * Eng.lambda);
  if (q_up > limit) {
    Screen_Line(" Upper bound exceeds 180 degrees!");
    l_up = 2.0 / (std::sqrt(Eng.c0) * Eng.lambda) - 1.0e-10;
    Screen_Format("(1x,a,g12.5)", "Upper bound reduced to ", l_up);
  }
  // Rod r lies as far out as l = r / sqrt(ratio), so the rods are counted up to the same distance
  // as l_up. With c0 = 1, a0 = 4 and l_up = 11, view 1 gives 5.5 and the last rod is r = 5.
  const double ratio = view == 1   ? Eng.c0 / Eng.a0
                       : view == 2 ? Eng.c0 / Eng.b0
                       : view == 3 ? Eng.c0 / (Eng.a0 + Eng.b0 + Eng.d0)
                       : view == 4 ? Eng.c0 / (Eng.a0 + Eng.b0 - Eng.d0)
                                   : -1.0;
  if (view < 1 || view > 4) {
    Screen_Format("(1x,a,i3)", "ERROR: Illegal view value in GETSAD", view);
    ok = false;
    return;
  }
  // Capped before the conversion, because a double too large for an int has no defined result.
  n_rods = static_cast<int>(std::min(l_up * std::sqrt(ratio), 1.0e6));
  const double dl = l_up / 128.0;
  // Half a pixel is taken off so that pixels are centred on multiples of dl. For l_up = 12.8, dl
  // is 0.1 and the bound becomes 12.75; the symmetric block starts at -0.05 and the full one at
  // -12.75.
  l_up -= 0.5 * dl;
  const int E = Block();
  double l_start;
  if (Eng.sad_symmetric) {
    l_start = -0.5 * dl;
    // Both caps end at the same storage, 1562 * 128 = 781 * 256 = 199936 values.
    if ((n_rods + 1) * 128 > Max_Spectrum) n_rods = 1561;
  } else {
    l_start = -l_up;
    if ((n_rods + 1) * 256 > Max_Spectrum) n_rods = 780;
  }
  if (n_rods < 0) {
    Screen_Format("(1x,a,i3)", "Error in GETSAD: loop counter is too small. cnt = ", 0);
    ok = false;
    return;
  }
  // l_up / dl is 127.5 here, so a progress line appears at every sixth pixel.
  const int progress = std::max<int>(1, static_cast<int>(Nint(l_up / (20.0 * dl))));
  const std::string shown(input_name.substr(0, Get_Word_Length(input_name)));
  const int per_rod = Eng.sad_symmetric ? 128 : 255;
  const int origin_position = Eng.sad_symmetric ? 0 : 128;  // block position of the pixel at l = 0
  for (int r = 0; r <= n_rods; ++r) {
    const int h = view == 1 ? r : view == 2 ? 0 : r;
    const int k = view == 1 ? 0 : view == 2 ? r : view == 3 ? r : -r;
    Screen_Format("(1x,a,i3,a,i3,10x,a)", "h = ", h, " k = ", k, "'" + shown + "'");
    // The integrator expects a prepared rod, so both calls come before the first pixel of each (h,
    // k).
    Set_HK_Phases(h, k);
    Set_HK_Stacking_Factors(h, k);
    const int base = 1 + E * r;
    int p = 0;
    // 255 pixels centred on l = 0 leave one of the 256 over; it is position 0 and stays blank,
    // which puts l = 0 at position 128.
    if (!Eng.sad_symmetric) Eng.spectrum[base + p++] = 0.0;
    for (int s = 0; s < per_rod; ++s, ++p) {
      const double lo = l_start + s * dl, hi = lo + dl;
      double x = 0.0;
      // The origin is left at 0 here and filled from its neighbours once all rods are done; pixels
      // beyond the limit stay 0.
      const bool origin = r == 0 && p == origin_position;
      if (!origin && Q2_At(h, k, hi) <= limit) {
        bool fine = true;
        x = integrator(h, k, lo, hi, fine);
        if (!fine) {
          Screen_Format("(1x,a,i3,a,i3,a,f10.5)", "ERROR in GETSAD at h = ", h, ", k = ", k, ", l = ", lo);
          ok = false;
          return;
        }
        if (Eng.radiation_code == X_Ray) {
          // Polarisation factor at the pixel centre. The limit was tested at hi, and for negative
          // l the centre lies farther out, so the sine is held at 1 to keep asin defined.
          const double th = std::asin(std::min(1.0, 0.5 * Eng.lambda * std::sqrt(Q2_At(h, k, lo + 0.5 * dl))));
          const double c = std::cos(2 * th);
          x *= 0.5 * (1 + c * c);
        }
      }
      if (s % progress == 0) {
        if (scaling != 0) {
          Screen_Format("(1x,a,f10.5,a,g12.5)", "l = ", lo, " intensity = ", x);
        } else {
          Screen_Format("(1x,a,f10.5,a,g12.5)", "l = ", lo, " log(intensity) = ", 1 + x > 0 ? std::log(1 + x) : 0.0);
        }
      }
      Eng.spectrum[base + p] = x;
    }
  }
  // Has to precede the logarithm and the peak search, since both read the origin pixel.
  Set_Origin_Pixel(origin_position);
  const int total = E * (n_rods + 1);
  if (scaling == 0)
    for (int i = 1; i <= total; ++i) Eng.spectrum[i] = 1 + Eng.spectrum[i] > 0 ? std::log(1 + Eng.spectrum[i]) : 0.0;
  const double reference = Scaling_Reference(E, n_rods, scaling);
  if (!(reference > 0.0)) {
    Screen_Format("(1x,a,g12.5)", "ERROR in intensity scaling in GETSAD. 'SCALE FACTOR' = ", reference);
    ok = false;
    return;
  }
  // With brightness 1 the reference peak maps to 32766. A reference of 8 gives 4095.75 per unit,
  // so a value of 4 becomes 16383.
  sad_scale = (Pixel_Max - 1.0) * brightness / reference;
}

void WRTSAD(const std::string& output_name, int view, double l_up, int n_rods, bool& ok) {
  Screen_Line(" Writing SADP data to file '" + output_name.substr(0, Get_Word_Length(output_name)) + "'. . .");
  const double ratio = view == 1   ? Eng.a0 / Eng.c0
                       : view == 2 ? Eng.b0 / Eng.c0
                       : view == 3 ? (Eng.a0 + Eng.b0 + Eng.d0) / Eng.c0
                                   : (Eng.a0 + Eng.b0 - Eng.d0) / Eng.c0;
  // Columns between neighbouring rods, chosen so that a pixel spans the same reciprocal distance
  // across as along l: l_up = 16 and a ratio of 4 give u = 16, with rods at columns 129, 145, 161
  // and so on.
  const double u = (128.0 / l_up) * std::sqrt(ratio);
  const int E = Block();
  std::ofstream out(output_name, std::ios::binary | std::ios::trunc);
  auto value = [&](int r, int p) { return std::min(Pixel_Max, sad_scale * Eng.spectrum[1 + p + E * r]); };
  std::array<unsigned char, 2 * Pixels> bytes{};
  auto write_row = [&](int j, bool mirror_rows) {
    quellix::Slots<double, Pixels> row{};
    for (int r = 0; r <= n_rods; ++r) {
      const long long c = Nint(u * r);
      // Columns 129 - c and 129 + c then stay within 2 to 256; column 1 has no mirror partner and
      // is blanked.
      if (c > 127) continue;
      row[129 + c] = value(r, j);
      row[129 - c] = (Eng.sad_symmetric || mirror_rows) ? value(r, j) : value(r, E - 1 - j);
    }
    row[1] = 0.0;
    for (int col = 1; col <= Pixels; ++col) {
      // Clamped to 16 bits and stored high byte first: 258 becomes the bytes 1 and 2.
      const auto v = static_cast<unsigned>(std::clamp<long long>(Nint(row[col]), 0, 65535));
      bytes[2 * (col - 1)] = static_cast<unsigned char>(v >> 8);
      bytes[2 * (col - 1) + 1] = static_cast<unsigned char>(v & 0xff);
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return static_cast<bool>(out);
  };
  bool fine = static_cast<bool>(out);
  for (int j = E - 1; j >= 0 && fine; --j) fine = write_row(j, false);
  if (Eng.sad_symmetric)
    for (int j = 1; j <= E - 1 && fine; ++j) fine = write_row(j, true);
  if (!fine) {
    Screen_Line(" ERROR: problems writing to binary SADP file.");
    quellix::system::Close_Written_Stream(out, output_name);
    ok = false;
    return;
  }
  if (!quellix::system::Close_Written_Stream(out, output_name)) {
    Screen_Line(" ERROR: problems closing binary SADP file.");
    ok = false;
    return;
  }
  Screen_Format("(1x,i4,a,i4,a,i2,a)", 256, " x ", 256, " pixels: ", 16, " bits deep.");
  Screen_Line(" (Caution: Because of a compiler-dependent issue");
  Screen_Line("  the true image width in pixels is found by");
  Screen_Line("  dividing the file size in bytes by 512.");
  Screen_Line("  The byte-order is big-endian.)");
}

// Without replace ok is not set here, and GETSAD and WRTSAD only lower it, so it must be true on
// entry.
void Write_SADP_Image(std::string_view input_name, std::string_view output_base, bool replace, const Sadp_Settings& s,
                      std::string& output_name, bool& ok) {
  if (replace) {
    ok = Make_Unique_File_Name(input_name, output_name, ".sadp", true);
  } else {
    std::string base(output_base);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    output_name = base + ".sadp";
  }
  if (!ok) return;
  Screen_Line(" ");
  Screen_Line(" File will be saved in unsigned 16-bit format.");
  // A copy, because GETSAD shortens the bound and WRTSAD needs the shortened value.
  double l_up = s.l_up;
  int n_rods = 0;
  GETSAD(AGLQ16, s.view, l_up, n_rods, s.scaling, s.brightness, input_name, ok);
  if (ok) WRTSAD(output_name, s.view, l_up, n_rods, ok);
}

bool SMUDGE(std::span<double> row, double sigma, double pixel_max) {
  if (row.size() > static_cast<std::size_t>(Pixels) || !(sigma >= 0.0) || !std::isfinite(sigma)) return false;
  if (sigma == 0.0) return true;
  const int n = static_cast<int>(row.size());
  std::array<double, Pixels> w{};
  for (int i = 0; i < n; ++i) {
    // The blur reads this clipped copy, as row is overwritten while later pixels still need their
    // neighbours' old values.
    w[i] = std::min(row[i], pixel_max);
    row[i] = 0.0;
  }
  // Half away from zero, as the image's pixel positions are rounded; beyond the row it adds nothing.
  const int m_max = 5.0 * sigma >= n ? n : static_cast<int>(std::lround(5.0 * sigma));
  const double k = 0.5 / (sigma * sigma);
  // Indexed by distance, which can reach 256, hence the extra slot. Slot 0 is unused: the centre
  // weight 1 is already in sum and v. For sigma = 1 the sum is about 2.507, so a lone 100 becomes
  // 39.9 with 24.2 on either side, and a constant row drops to about 70 percent at its ends.
  std::array<double, Pixels + 1> weight{};
  double sum = 1.0;
  for (int m = 1; m <= m_max; ++m) {
    weight[m] = std::exp(-k * m * m);
    sum += 2.0 * weight[m];
  }
  const double norm = 1.0 / sum;
  for (int i = 0; i < n; ++i) {
    double v = w[i];
    for (int m = 1; m <= m_max; ++m) {
      const double left = i - m >= 0 ? w[i - m] : 0.0;
      const double right = i + m < n ? w[i + m] : 0.0;
      v += weight[m] * (left + right);
    }
    row[i] = norm * v;
  }
  return true;
}

}  // namespace stavel
