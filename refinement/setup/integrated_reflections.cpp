// Reflections of integrated-intensity runs.
#include "setup/integrated_reflections.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/integrated_intensities.h"
#include "data/sx_factors.h"
#include "math/trigonometry.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "reflections/hkl_symmetry.h"
#include "reflections/reflection_generators.h"
#include "reflections/reflection_types.h"
#include "base/reflection_code.h"
#include "pcr/pcr_lines.h"
#include "setup/reflection_lists.h"
#include "setup/reflection_sort.h"
#include "base/setup_output.h"
#include "base/run_arrays.h"
#include "base/screen_messages.h"
#include "spacegroups/set_spacegroup.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

using quellix::Vec3f;
namespace qr = quellix::reflections;

// The scattering vectors already entered, found again under the group's rotations within the
// index tolerance: each vector is filed under its cell of a grid coarser than the tolerance, and
// an image is looked for in its own cell and the neighbouring ones.
class Recorded_Vectors {
 public:
  explicit Recorded_Vectors(const quellix::spacegroups::Spg_Type& g) : group_(g) {}
  std::size_t Size() const { return vectors_.size(); }
  void Add(const Vec3f& h) {
    vectors_.push_back(h);
    cells_.emplace(Key(Cell(h[0]), Cell(h[1]), Cell(h[2])), vectors_.size() - 1);
  }
  // Whether some recorded r satisfies Is_Hkl_Equivalent_Real(h, r): an image h R equal to r.
  bool Has_Equivalent(const Vec3f& h) const {
    const int n =
        std::min(std::max(group_.Centre_Code, 1) * group_.Num_Reduced_Ops, static_cast<int>(group_.Operators.size()));
    for (int i = 0; i < n; ++i) {
      const Vec3f g = qr::Hkl_Times_Matrix_Real(h, group_.Operators[i].Rotation);
      const long c0 = Cell(g[0]), c1 = Cell(g[1]), c2 = Cell(g[2]);
      for (long a = -1; a <= 1; ++a)
        for (long b = -1; b <= 1; ++b)
          for (long c = -1; c <= 1; ++c) {
            const auto range = cells_.equal_range(Key(c0 + a, c1 + b, c2 + c));
            for (auto it = range.first; it != range.second; ++it)
              if (qr::Hkl_Equal_Real(g, vectors_[it->second])) return true;
          }
    }
    return false;
  }

 private:
  static constexpr float Grid = 4.0f * qr::Hkl_Tolerance;
  static long Cell(float x) { return std::lround(std::floor(x / Grid)); }
  static std::uint64_t Key(long a, long b, long c) {
    const auto part = [](long v) { return static_cast<std::uint64_t>(v + (1L << 20)) & ((1ULL << 21) - 1); };
    return (part(a) << 42) | (part(b) << 21) | part(c);
  }
  const quellix::spacegroups::Spg_Type& group_;
  std::vector<Vec3f> vectors_;
  std::unordered_multimap<std::uint64_t, std::size_t> cells_;
};

}  // namespace

void Generate_Integrated_Intensity_Reflections(int pattern, int max_reflections, int phase, const quellix::Mat3f* ub) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  Refl_Arrays_Type& ra = Refl_Arrays;
  const std::size_t ip = pattern;
  const float lambda = PCR_Settings.SX_Lambda > 0.0f ? PCR_Settings.SX_Lambda : pat.Lambda1;
  // 1. Limits in sin(theta)/lambda.
  const float deg = 3.14159265f / 180.0f;
  const float s_min = std::max(std::sin(0.5f * pat.Thmin * deg) / lambda, 0.001f);
  float s_max = std::sin(0.5f * pat.Thmax * deg) / lambda;
  const float d_user = ph.DLIM[ip];
  if (d_user > 0.001f) {
    List_Line("(a,f14.6,a)", " => Generation of reflections limited by user to d > dmin: ", d_user, " Angstroms");
    s_max = std::min(s_max, 0.5f / d_user);
  }
  const float d_max = 0.5f / s_min, d_min = 0.5f / s_max;
  // 2. The group.
  quellix::spacegroups::Spg_Type group;
  if (ph.Isy != Isy_Symbol) quellix::spacegroups::Set_SpaceGroup(ph.Magnetic.SpG_Symbol, group);
  else group = ph.Magnetic.SpG;
  List_Line("(/,a,a5,a,i3)", " => Laue symmetry ", group.Laue_Class, " will be used to generate HKL for pattern# ",
            pattern);
  // 3-4. Primary reflections.
  // The list keeps the reflections of lowest sin(theta)/lambda up to half the run's capacity; a
  // range of a thousand times as many would make the scan of the indices itself endless.
  Check_Generated_Count(pattern, phase, group, s_max, max_reflections, 1000.0, "the cell and the wavelength",
                        PCR_Settings.SX_Lambda > 0.0f ? Line_Read_Into(PCR_Settings.SX_Lambda) : 0);
  std::vector<qr::Hkl_Record_Type> records(std::max(max_reflections, 1));
  int num = 0;
  qr::Generate_Hkl_Records(ph.Phase_Cell, group, true, s_min, s_max, num, records);
  List_Line("(a,f8.4,a,f8.4,a)", " => Reflections generated between S(1/d)min:", 1.0f / d_max,
            " A-1 and S(1/d)max:", 1.0f / d_min, " A-1");
  List_Line("(a,f8.4,a,f8.4,a)", " =>                                    dmax:", d_max, " A   and      dmin:", d_min,
            " A");
  List_Line("(a,i6)", " => The number of primary reflections generated is: ", num);
  List_Line("(a,f10.4)", " => The maximum sinTheta/Lambda (gen.ref.) is: ", s_max);
  List_Line("(a,f10.4)", " => The wavelength used for getting limits is: ", lambda);

  // 5-6. The entries, after those of the earlier phases of the pattern.
  int offset = 0;
  for (int k = 1; k < phase; ++k) offset += PCR.Phase_Pattern_Count[ip][k];
  const int limit = max_reflections / 2 - 2;
  const int nvk = ph.Nvk;
  const bool plus_minus = ph.Nvk_Negative == 'Y';
  const auto& kvec = ph.Magnetic.Kvec;
  Recorded_Vectors recorded(group);
  int n = offset;
  const auto Enter = [&](const Vec3f& hr, int h, int k, int l, int mult, int vector, float s) {
    ++n;
    std::int32_t code = 0;
    Make_Reflection_Code(h, k, l, 1, phase, code);
    ra.IREFS(n, pattern) = code;
    ra.MLT(n, pattern) = mult;
    ra.IHKL(n, pattern) = vector;
    ra.REFS(n, 4, pattern) = s;
    ra.REFS(n, 2, pattern) = 2.0f * quellix::math::Arcsin_Deg(s * lambda);
    float gam = 1.0f;
    if (ub != nullptr) {
      Vec3f v{};
      for (int i = 0; i < 3; ++i) v[i] = (*ub)[i][0] * hr[0] + (*ub)[i][1] * hr[1] + (*ub)[i][2] * hr[2];
      const float v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
      gam = v2 > 0.0f ? 1.0f - v[2] * v[2] / v2 : 1.0f;
    }
    ra.GAM(n, pattern) = gam;
  };
  // A kept vector of a record's passes is recorded; false ends the pass (half capacity).
  const auto Try = [&](const Vec3f& hr, const qr::Hkl_Record_Type& rec, int sign, int vector) -> bool {
    if (nvk > 0 && recorded.Size() > 0 && recorded.Has_Equivalent(hr)) return true;
    const float s = qr::Get_SinTheta_Lambda_Real(hr, ph.Phase_Cell);
    if (s < s_min || s > s_max) return true;
    if (n + 1 > limit) return false;
    if (nvk > 0) {
      if (static_cast<int>(recorded.Size()) >= max_reflections) {
        Write_Message_Value(" Too many reflections", max_reflections, 0.0f, 1);
        Show_Stop_Warning(" Too many reflections ", 1);
      }
      recorded.Add(hr);
    }
    Enter(hr, sign * rec.H[0], sign * rec.H[1], sign * rec.H[2], rec.Mult, vector, s);
    return true;
  };
  for (int r = 0; r < num; ++r) {
    const qr::Hkl_Record_Type& rec = records[r];
    const Vec3f h{static_cast<float>(rec.H[0]), static_cast<float>(rec.H[1]), static_cast<float>(rec.H[2])};
    if (r == 0)
      for (int i = 1; i <= nvk; ++i) {
        const Vec3f& k = kvec[i];
        if (std::fabs(k[0]) + std::fabs(k[1]) + std::fabs(k[2]) < 1.0e-5f) continue;
        if (nvk > 0) recorded.Add(k);
        Enter(k, 0, 0, 0, plus_minus ? 1 : 2, i, qr::Get_SinTheta_Lambda_Real(k, ph.Phase_Cell));
      }
    // Indices the reflection code cannot hold, with either sign, are passed over, as the powder
    // lists pass them over.
    const auto codable = [](int i) { return Index_Fits_Code(i) && Index_Fits_Code(-i); };
    if (!codable(rec.H[0]) || !codable(rec.H[1]) || !codable(rec.H[2])) continue;
    bool open = true;
    if (ph.Irf[ip] != Irf_Generated_Satellites) open = Try(h, rec, 1, 0);
    for (int i = 1; i <= nvk && open; ++i) {
      const Vec3f& k = kvec[i];
      open = Try({h[0] + k[0], h[1] + k[1], h[2] + k[2]}, rec, 1, i);
    }
    const bool zero = rec.H[0] == 0 || rec.H[1] == 0 || rec.H[2] == 0;
    if (zero && nvk > 0) {
      open = true;
      for (int i = 1; i <= nvk && open; ++i) {
        const Vec3f& k = kvec[i];
        open = Try({-h[0] + k[0], -h[1] + k[1], -h[2] + k[2]}, rec, -1, i);
      }
    }
  }
  // 7. Count, order, and the copy at the top.
  const int count = n - offset;
  PCR.Phase_Pattern_Count[ip][phase] = count;
  Sort_Reflections(pattern, max_reflections, phase);
  // Under a Becker-Coppens model the calculated intensities take the extinction values of their
  // geometry, as the reader computes them for a file that asks for them: the argument factor and
  // the coefficients of the mosaic distribution (without them such a model simulated no extinction).
  const int ext_kind = ph.Ext_Model == 2 ? 1 : ph.Ext_Model == 3 ? 2 : 0;
  const bool cw = ph.Jtyp[ip] != -1 && ext_kind != 0;
  for (int i = offset + 1; i <= n; ++i) {
    const int t = max_reflections + 1 - i;
    ra.IREFS(t, pattern) = ra.IREFS(i, pattern);
    for (int j = 1; j <= 4; ++j) ra.REFS(t, j, pattern) = ra.REFS(i, j, pattern);
    if (cw) {
      std::array<float, 3> v{};
      // At 2theta = 0 or 180 degrees the argument is 0, as the reader of a file sets it.
      (void)Calc_Extinction_Values(ext_kind, lambda, ra.REFS(i, 4, pattern) * lambda, ph.Phase_Cell.Volume, v);
      for (int j = 1; j <= 3; ++j) ra.REFS(t, j, pattern) = v[j - 1];
    }
    ra.IHKL(t, pattern) = ra.IHKL(i, pattern);
    ra.MLT(t, pattern) = ra.MLT(i, pattern);
    ra.GAM(t, pattern) = ra.GAM(i, pattern);
    ra.ICOD(t, pattern) = 1;
    ra.SIGM(t, pattern) = 0.1f;
  }
  List_Line("(a,i6)", " => The final number of reflections is: ", count);
  Register_Simulated_Block(pattern, phase, offset, count);
}

}  // namespace tarnvale
