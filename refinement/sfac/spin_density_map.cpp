// Spin-density maps by Fourier synthesis of the magnetic structure factors.
#include "sfac/spin_density_map.h"

#include <cmath>
#include <complex>
#include <fstream>
#include <new>

#include "export/grid_export.h"
#include "fft/density_fft.h"
#include "reflections/reflection_generators.h"
#include "sfac/magnetic_form_factors.h"
#include "base/run_dimensions.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/checked_files.h"

namespace tarnvale {

namespace {

using quellix::system::Write_Format;

// The stored name is padded on the right, and the suffixes are appended straight after it, so
// without the trim the blanks would land in the middle of every file name of the map.
std::string Code() { return std::string(quellix::strings::Trim_Right(Shell_Files.Names[1])); }

// The density on the grid n from the reflections of the list: each coefficient expanded over
// the group, F'(h') at h' and its conjugate at -h', traced in trace_name and transformed. False,
// with its screen line, when a grid cannot be allocated or the transform refuses it.
bool Calc_Spin_Density_Fourier(const std::vector<quellix::reflections::Reflection_Type>& list,
                               const quellix::spacegroups::Spg_Type& spg, const quellix::metrics::Cell_Type& cell,
                               const std::array<int, 3>& n, const std::string& trace_name, std::vector<float>& rho,
                               int& left_out) {
  const std::size_t points = static_cast<std::size_t>(n[0]) * n[1] * n[2];
  std::vector<std::complex<float>> coeff;
  try {
    // Both arrays are sized before the trace file is opened, so a failed allocation leaves an
    // existing trace as it was.
    rho.assign(points, 0.0f);
  } catch (const std::bad_alloc&) {
    Write_Screen_Message(" => Error Allocating memory for RHO array");
    return false;
  }
  try {
    coeff.assign(points, {0.0f, 0.0f});
  } catch (const std::bad_alloc&) {
    Write_Screen_Message(" => Error Allocating memory for Re[RHO]");
    return false;  // no map is exported
  }
  quellix::system::Checked_Ofstream trace(trace_name, std::ios::trunc);
  // A cell without a positive volume gives zero coefficients, and so a flat map, instead of a
  // division by zero.
  const double inv_v = cell.Volume > 0 ? 1.0 / cell.Volume : 0.0;
  // Negative indices wrap to the upper end of the axis, as a discrete transform expects: -3 on 64
  // points goes to ((-3 % 64) + 64) % 64 = 61. The first axis runs fastest, the same column-major
  // order in which the finished map is exported.
  auto index = [&](int i, int j, int k) {
    auto wrap = [](int v, int m) { return ((v % m) + m) % m; };
    return static_cast<std::size_t>(wrap(i, n[0])) +
           static_cast<std::size_t>(n[0]) *
               (static_cast<std::size_t>(wrap(j, n[1])) + static_cast<std::size_t>(n[1]) * (wrap(k, n[2])));
  };
  left_out = 0;
  for (const auto& r : list) {
    const double A = r.Aux[1] * inv_v, B = r.Aux[2] * inv_v;
    // A reflection whose copies do not all fit in half the grid would alias: it is left out.
    bool fits = true;
    // The test runs over all operators before anything is written, so a reflection enters with its
    // whole set of copies or not at all. On 64 points an index of 31 passes and 32 fails, because
    // 32 and -32 share one cell.
    for (const auto& op : spg.Operators) {
      for (int c = 0; c < 3 && fits; ++c) {
        int v = 0;
        for (int i = 0; i < 3; ++i) v += r.H[i] * op.Rotation[i][c];
        if (2 * std::abs(v) >= n[c]) fits = false;
      }
    }
    if (!fits) {
      ++left_out;
      continue;
    }
    for (const auto& op : spg.Operators) {
      int hp[3] = {};
      double th = 0.0;
      for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 3; ++i) hp[c] += r.H[i] * op.Rotation[i][c];
        // The index is multiplied as a row vector from the left, h' = h R, while the phase uses
        // the original h with the translation. For h = (1,0,0) and a translation of (1/2,0,0), th
        // is 0.5 and phi is -pi, so the copy changes sign.
        th += op.Translation[c] * r.H[c];
      }
      const double phi = -2.0 * 3.141592653589793 * th;
      const std::complex<double> F = std::complex<double>(A, B) * std::polar(1.0, phi);
      trace << Write_Format("(3i4,4f12.4)", hp[0], hp[1], hp[2], r.Aux[1], r.Aux[2], static_cast<float>(F.real()),
                            static_cast<float>(F.imag()))
            << '\n';
      // Coefficients are assigned, not added: operators that give the same h' overwrite one cell
      // instead of counting it several times. The conjugate at -h' makes the synthesis real, which
      // is why only the real part is read after the transform.
      coeff[index(hp[0], hp[1], hp[2])] = std::complex<float>(F);
      coeff[index(-hp[0], -hp[1], -hp[2])] = std::complex<float>(std::conj(F));
    }
  }
  if (left_out > 0)
    Write_Screen_Message(Write_Format("(a,i7,a)", " => ", left_out,
                                      " reflections reach beyond the 128-point grid and are left out of the map"));
  {
    std::vector<float> re;
    re.reserve(10);
    // The trace lists the real parts of the coefficients before the transform, ten to a line. The
    // test on the last point flushes a shorter final line.
    for (std::size_t p = 0; p < points; ++p) {
      re.push_back(coeff[p].real());
      if (re.size() == 10 || p + 1 == points) {
        trace << Write_Format("(10e11.4)", re) << '\n';
        re.clear();
      }
    }
  }
  Write_Screen_Message(" => Entering HFFT !");
  int ifail = 0;
  // The transform works in place, so coeff holds coefficients before this call and density values
  // after it; the trace above has to be written first.
  quellix::fft::HFFT(coeff, n, -1, ifail);
  Write_Screen_Message(" => Out of HFFT !");
  if (ifail != 0) return false;
  for (std::size_t p = 0; p < points; ++p) rho[p] = static_cast<float>(points) * coeff[p].real();
  return true;
}

}  // namespace

Spin_Density_Files Spin_Density_File_Names(int phase, int pattern) {
  std::string base = Code() + "_dens";
  if (PCR.Nph > 1) base += "_ph" + std::to_string(phase);
  if (PCR.NPATT > 1) base += "_pat" + std::to_string(pattern);
  return {base + ".fou", base, base + "_fft.inf"};
}

// The result is either 64 or 128. An edge of 10 at step 0.2 gives 50 and is raised to 64; 15 gives
// 75 and then 128; 40 gives 200, then 256, and is cut to 128. That cut can break the 2 hm + 1
// rule, and the Fourier step then leaves out the reflections that no longer fit.
int Spin_Density_Grid_Points(float edge, float step, int hm) {
  int n = static_cast<int>(edge / step + 0.5f);
  if (n <= 2 * hm) n = 2 * hm + 1;
  if (n < 64) n = 64;
  else
    for (int p = 64; p <= 4096; p *= 2)
      if (p >= n) {
        n = p;
        break;
      }
  return std::min(n, 128);
}

void Calc_Spin_Density_Map(int pattern, int phase, int first, int natoms) {
  // The last map is emptied before any work, so each early return below leaves it empty and later
  // steps cannot take an older map for this one.
  Last_Spin_Density = Spin_Density_Grid{};
  const Spin_Density_Files files = Spin_Density_File_Names(phase, pattern);
  const PCR_Phase_Type& model = PCR_Phases[phase];
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  const quellix::metrics::Cell_Type& cell = ph.Cell[pattern];
  const quellix::spacegroups::Spg_Type& spg = model.Magnetic.SpG;
  quellix::system::Checked_Ofstream fou(files.Reflections, std::ios::trunc);

  const int capacity = Run_Dimensions.MaxREFLX > 0 ? Run_Dimensions.MaxREFLX : Standard_MaxREFLX;
  std::vector<quellix::reflections::Reflection_Type> list(capacity);
  int num = 0, status = -1;
  quellix::reflections::Generate_Reflections_Into_Array(cell, spg, true, 0.0f, 1.0f, "s", num, list, false, &status);
  if (status == 0) {
    Write_Screen_Message(
        Write_Format("(a,i7)", " => Maximum number or reflections attained! Increase MaxREFLX above ", num));
    Write_Screen_Message(" => Spin Density not calculated!");
    return;
  }
  // The list was allocated at full capacity; cutting it to the number generated keeps unused
  // entries out of the loops below.
  list.resize(num);
  const int icent = ph.Cen == 2 ? 2 : 1;
  bool has_origin = false;
  for (auto& r : list) {
    const Vec3f h{static_cast<float>(r.H[0]), static_cast<float>(r.H[1]), static_cast<float>(r.H[2])};
    has_origin = has_origin || (r.H[0] == 0 && r.H[1] == 0 && r.H[2] == 0);
    std::array<float, 2> result{}, ab{};
    Calc_Spin_Density_SF(pattern, phase, ph.Nsym, natoms, first, icent, h, r.S * r.S, result, &ab);
    r.Fo = r.Fc = result[0];
    r.Aux[0] = result[1] * 57.29578f;
    r.Aux[1] = ab[0];
    r.Aux[2] = ab[1];
    fou << Write_Format("(3i4,3f12.4)", r.H[0], r.H[1], r.H[2], r.Fo, r.Fc, r.Aux[0]) << '\n';
  }
  // The mean density: F(000) when the list does not hold it.
  if (!has_origin) {
    // This term is appended after the reflection file has been written, so it enters the map but
    // has no line in that file.
    quellix::reflections::Reflection_Type r;
    std::array<float, 2> result{}, ab{};
    Calc_Spin_Density_SF(pattern, phase, ph.Nsym, natoms, first, icent, {0, 0, 0}, 0.0f, result, &ab);
    r.Fo = r.Fc = result[0];
    r.Aux[1] = ab[0];
    r.Aux[2] = ab[1];
    list.push_back(r);
  }

  // Grid.
  const auto& nn = model.NN_Grid;
  const Vec3f edges = cell.Lengths;
  float step = 0.2f;
  // The finest spacing requested on one axis serves all three: edges 10, 20, 30 with 50, 50, 100
  // points give 0.2, 0.4 and 0.3, so 0.2 is used. If no entry is positive the step stays huge, and
  // the sizes follow from the largest indices and the minimum of 64.
  if (nn[1] != 0 || nn[2] != 0 || nn[3] != 0) {
    step = 1e30f;
    for (int j = 0; j < 3; ++j)
      if (nn[j + 1] > 0) step = std::min(step, edges[j] / static_cast<float>(nn[j + 1]));
  }
  Write_Screen_Message(Write_Format("(a,3i5)", " => Input Grid: ", nn[1], nn[2], nn[3]));
  std::array<int, 3> hm{};
  for (const auto& r : list)
    for (int j = 0; j < 3; ++j) hm[j] = std::max(hm[j], std::abs(r.H[j]));
  std::array<int, 3> n{};
  for (int j = 0; j < 3; ++j) n[j] = Spin_Density_Grid_Points(edges[j], step, hm[j]);
  Write_Screen_Message(Write_Format("(a,3i5)", " => Modified Grid: ", n[0], n[1], n[2]));

  std::vector<float> rho;
  int left_out = 0;
  if (!Calc_Spin_Density_Fourier(list, spg, cell, n, files.Trace, rho, left_out)) return;
  quellix::exports::Export_Grid_Binary(quellix::exports::Grid_View<float>::Column_Major(rho, n[0], n[1], n[2]), cell,
                                       "Spin Density Generated by Tarnvale", files.Grid_Base, "P");
  // The density is moved away here, so the export, which reads rho, has to come first.
  Last_Spin_Density = {n[0], n[1], n[2], std::move(rho), left_out};
}

}  // namespace tarnvale
