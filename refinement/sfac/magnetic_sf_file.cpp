// The magnetic structure-factor file, the merged magnetic reflection list and the listing of
// Fourier coefficients.
#include "sfac/magnetic_sf_file.h"

#include <cmath>
#include <cstdlib>

#include "sfac/magnetic_sf_common.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"

namespace tarnvale {
namespace {

namespace qs = quellix::system;

// Reports magnetic results of one phase from the reflection arrays and the atom list.
// Write_Magnetic_SF_File picks the phase's reflections by unpacking their codes, optionally writes
// structure factors and interaction vectors to a file of their own, then merges equivalent
// reflections into a list with an agreement factor. List_Magnetic_Fourier_Coefficients prints the
// moments along the cell axes and keeps some of them, with standard deviations, in
// Fourier_Moment_Lists. The reflection arrays must be filled before the first of these is called.
struct Unpacked_Code {
  int phase, h, k, l;
};

// The packed code: s (2^27 P + 2^24 + 65536 (h + 128) + 256 (k + 128) + (l + 128)); phases 9 to
// 16 stored with P = phase + 24 and s = -1, whose field then reads negative.
Unpacked_Code Unpack(std::int32_t code) {
  // Division truncates toward zero, so the lower fields do not disturb the phase: a quotient of -1
  // gives phase 9 and -8 gives 16.
  const int v = code / 134217728;
  // Widened to 64 bits first, since the absolute value of the smallest 32-bit integer does not fit
  // in 32 bits.
  const std::int64_t m = std::llabs(static_cast<std::int64_t>(code));
  // The remainder by 256 removes the phase and the 2^24 term from the h field. Stored fields 129,
  // 128 and 125 give h, k, l = 1, 0, -3.
  return {v < 0 ? 8 - v : v, static_cast<int>((m / 65536) % 256) - 128, static_cast<int>((m / 256) % 256) - 128,
          static_cast<int>(m % 256) - 128};
}

// Evaluates 1/d^2 as the quadratic form of h: with 1/16 on the diagonal of GR and zeros elsewhere,
// (2, 0, 0) gives 0.25 and d = 2. A null vector returns 0 instead of dividing by zero.
float D_Spacing(const quellix::metrics::Cell_Type& cell, const Vec3f& h) {
  float q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += h[i] * cell.GR[i][j] * h[j];
  return q > 0 ? 1.0f / std::sqrt(q) : 0.0f;
}

struct Entry {
  // Indices, position and reflection multiplicity of a merged entry are read from this reflection.
  int r;  // last member
  float f2obs, f2calc;
  // Counts the members while merging and is then multiplied by the reflection multiplicity.
  int mult;
};

}  // namespace

std::string Magnetic_SF_File_Name(int phase) {
  std::string name = quellix::strings::Remove_Blanks(Data_File(0) + "_ph" + qs::Write_Format("(I2)", phase) + ".mstf");
  // Cuts trailing blanks; a name made of blanks alone becomes empty.
  const auto end = name.find_last_not_of(' ');
  name.resize(end == std::string::npos ? 0 : end + 1);
  return name;
}

// Removes the part of m along the scattering vector, working in Cartesian axes, where a plain dot
// product is valid. With e along z, a Cartesian moment (1, 2, 3) becomes (1, 2, 0), which is then
// converted back to cell axes.
Vec3f Interaction_Vector(const quellix::metrics::Cell_Type& cell, const Vec3f& h, const Vec3f& m) {
  // Cartesian moment from unit cell-axis components; the scattering vector from the reciprocal
  // basis (rows of the Cartesian-to-crystal matrix).
  Vec3f mc{}, e{};
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < 3; ++i) {
      // Dividing by the length undoes the scaling of Cartesian_To_Cell_Axes.
      mc[a] += cell.Cr_Orth_cel[a][i] * m[i] / cell.Lengths[i];
      e[a] += cell.Orth_Cr_cel[i][a] * h[i];
    }
  const float n = std::sqrt(Dot(e, e));
  // A null scattering vector has no direction to project on, so the moment is returned whole.
  if (n <= 0) return m;
  for (auto& x : e) x /= n;
  const float p = Dot(e, mc);
  Vec3f perp{};
  for (int a = 0; a < 3; ++a) perp[a] = mc[a] - e[a] * p;
  return Cartesian_To_Cell_Axes(cell.Orth_Cr_cel, cell.Lengths, perp);
}

void Write_Magnetic_SF_File(int pattern, int nref, int phase) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  const auto& cell = ph.Cell[pattern];
  auto position = [&](int r) { return Refl_Arrays.REFS(r, 2, pattern); };
  // Rebuilds the scattering vector as hkl plus propagation vector n, and returns n as well: (1, 0,
  // 0) with K = (0, 0, 0.5) gives (1, 0, 0.5). n stays 0 in a phase without propagation vectors.
  auto q_of = [&](int r, int& n) {
    const Unpacked_Code u = Unpack(Refl_Arrays.IREFS(r, pattern));
    Vec3f H{float(u.h), float(u.k), float(u.l)};
    n = 0;
    if (ph.Nvk != 0) {
      n = Refl_Arrays.IHKL(r, pattern);
      if (n > 0)
        for (int i = 0; i < 3; ++i) H[i] += ph.K[n][i];
    }
    return H;
  };
  auto of_phase = [&](int r) { return Unpack(Refl_Arrays.IREFS(r, pattern)).phase == phase; };

  if (ph.SAVE_MAG_STRF && pattern == 1) {
    int unit = -1;
    quellix::strings::Get_Free_Logical_Unit(unit);
    qs::Open_Options opt;
    opt.status = qs::File_Status::Replace;
    opt.action = qs::File_Action::Write;
    // If there is no free unit or the file cannot be opened, this output is skipped and the merged
    // list is still written.
    if (unit > 0 && qs::Open_Unit(unit, Magnetic_SF_File_Name(phase), opt) == 0) {
      qs::Write_Record(unit, "   Magnetic structure factor and Magnetic Interaction vector from Tarnvale  ");
      qs::Write_Record(unit,
                       "   They are calculated per a volume corresponding to the conventional crystallographic cell");
      qs::Write_Record(unit,
                       "                                                  Real-Magnetic Structure Factor      "
                       "Imag-Magnetic Structure Factor       Real-Magnetic Interaction Vector    "
                       "Imag-Magnetic Interaction Vector");
      qs::Write_Record(unit,
                       "   h   k   l   n      Qx       Qy       Qz        MRx         MRy         MRz         MIx"
                       "         MIy         MIz           MpRx        MpRy        MpRz        MpIx        MpIy"
                       "        MpIz        d-spacing");
      for (int r = 1; r <= nref; ++r) {
        if (!of_phase(r)) continue;
        const Unpacked_Code u = Unpack(Refl_Arrays.IREFS(r, pattern));
        int n = 0;
        const Vec3f H = q_of(r, n);
        // Reads three consecutive elements from here, so the component index of Mhv must be the
        // one that runs fastest in memory.
        const std::complex<float>* m = &Refl_Arrays.Mhv(1, r);
        const Vec3f mr{m[0].real(), m[1].real(), m[2].real()}, mi{m[0].imag(), m[1].imag(), m[2].imag()};
        const Vec3f pr = Interaction_Vector(cell, H, mr), pi = Interaction_Vector(cell, H, mi);
        qs::Write_Format_To_Unit(unit, "(4I4,2X,3F9.4,6F12.5,2X,6F12.5,2X,F12.5)", u.h, u.k, u.l, n, H[0], H[1], H[2],
                                 mr[0], mr[1], mr[2], mi[0], mi[1], mi[2], pr[0], pr[1], pr[2], pi[0], pi[1], pi[2],
                                 D_Spacing(cell, H));
      }
      qs::Close_Unit(unit);
    }
  }

  Open_Run_File(run_file::Phase_Reflections, pattern, phase);
  if (Run_Error) Show_Stop_Warning(Run_Error_Message, 1);
  const int u16 = 16;
  qs::Write_Format_To_Unit(u16, "(A,I3,A)", std::string("! Phase No.: "), phase, ph.Title);

  // Selection and groups of equal position.
  std::vector<int> sel;
  // Reflections with a calculated value below 0.001 are left out, which also keeps f1 + f2 above
  // zero in the merge test.
  for (int r = 1; r <= nref; ++r)
    if (of_phase(r) && Refl_Arrays.FF(r, pattern) >= 0.001f) sel.push_back(r);
  std::vector<int> sorted;
  // A group is a run of reflections within 0.001 of its first member, not of the previous one, so
  // a chain of small steps cannot stretch it.
  for (std::size_t i = 0; i < sel.size();) {
    std::size_t j = i + 1;
    while (j < sel.size() && std::fabs(position(sel[j]) - position(sel[i])) <= 0.001f) ++j;
    std::vector<int> group(sel.begin() + static_cast<std::ptrdiff_t>(i), sel.begin() + static_cast<std::ptrdiff_t>(j));
    // Descending calculated intensity puts nearly equal values next to each other, which the merge
    // below needs because it compares neighbours only.
    for (std::size_t a = 0; a < group.size(); ++a)
      for (std::size_t b = a + 1; b < group.size(); ++b)
        if (Refl_Arrays.FF(group[b], pattern) > Refl_Arrays.FF(group[a], pattern)) std::swap(group[a], group[b]);
    sorted.insert(sorted.end(), group.begin(), group.end());
    i = j;
  }
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < sorted.size();) {
    Entry e{sorted[i], Refl_Arrays.BSFA(sorted[i], pattern), Refl_Arrays.FF(sorted[i], pattern), 1};
    std::size_t j = i;
    while (j + 1 < sorted.size()) {
      const int a = sorted[j], b = sorted[j + 1];
      const float f1 = Refl_Arrays.FF(a, pattern), f2 = Refl_Arrays.FF(b, pattern);
      // Neighbours merge when their positions agree and their intensities differ by less than 0.1
      // percent of their mean: 100 and 100.05 merge, 100 and 101 do not.
      if (!(position(b) - position(a) < 0.001f && std::fabs(f1 - f2) * 200.0f / (f1 + f2) < 0.1f)) break;
      ++j;
      e.r = b;
      // Intensities are summed over the members, not averaged.
      e.f2calc += f2;
      e.f2obs += Refl_Arrays.BSFA(b, pattern);
      ++e.mult;
    }
    // The last member's multiplicity stands for the whole entry: three members with MLT = 2 give
    // 6.
    e.mult *= Refl_Arrays.MLT(e.r, pattern);
    entries.push_back(e);
    i = j + 1;
  }
  const SF_Pattern_Tables& t = SF_Data.Patterns[pattern];
  auto excluded = [&](int r) {
    const float x = position(r) + t.Zero_Shift;
    // The range limits themselves count as excluded, and so do the edges of the excluded regions
    // below.
    if (x >= t.Range_High || x <= t.Range_Low) return true;
    for (const auto& reg : t.Excluded)
      if (reg[0] <= x && x <= reg[1]) return true;
    return false;
  };
  double num = 0, den = 0;
  for (const Entry& e : entries)
    if (!excluded(e.r)) {
      // Merged sums are compared, not single reflections. Calculated 11 and 18 against observed 10
      // and 20 give 3 / 30, or 10 percent.
      num += std::fabs(e.f2calc - e.f2obs);
      den += e.f2obs;
    }
  // Avoids dividing by zero when no entry is left or the observed sum vanishes.
  if (den < 1e-20) den = 1;
  const float rf2 = static_cast<float>(100.0 * num / den);
  // The number of entries includes the excluded ones, which are still listed below with a remark.
  qs::Write_Format_To_Unit(u16, "(I8,I8,F8.2,A,F6.2)", static_cast<int>(entries.size()), t.List_Integer, t.List_Real,
                           std::string(" RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = "), rf2);
  if (ph.Nvk != 0) {
    qs::Write_Format_To_Unit(u16, "(A,I3)", std::string(" Number of propagation vectors:"), ph.Nvk);
    qs::Write_Record(u16, "          Kx        Ky        Kz ");
    for (int n = 1; n <= ph.Nvk; ++n)
      qs::Write_Format_To_Unit(u16, "(I3,2X,3F10.5)", n, ph.K[n][0], ph.K[n][1], ph.K[n][2]);
    qs::Write_Record(u16, "   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing");
  } else {
    qs::Write_Record(u16, "   h   k   k  Mult       F2(obs)      F2(calc)     d-spacing");
  }
  for (const Entry& e : entries) {
    const Unpacked_Code u = Unpack(Refl_Arrays.IREFS(e.r, pattern));
    const std::string remark = excluded(e.r) ? "Excluded from RF2" : "                 ";
    int n = 0;
    const Vec3f H = q_of(e.r, n);
    if (ph.Nvk != 0)
      qs::Write_Format_To_Unit(u16, "(4I4,I5,2F14.3,2X,3F8.4,F12.5,3X,A)", u.h, u.k, u.l, n, e.mult, e.f2obs, e.f2calc,
                               H[0], H[1], H[2], D_Spacing(cell, H), remark);
    else
      qs::Write_Format_To_Unit(u16, "(3I4,I5,2F14.3,F12.5,3X,A)", u.h, u.k, u.l, e.mult, e.f2obs, e.f2calc,
                               D_Spacing(cell, H), remark);
  }
}

// Treats the parameters as moduli and angles whatever the sign of Jbt. The phase's stored list is
// cleared first, so repeated calls do not pile up entries.
void List_Magnetic_Fourier_Coefficients(int pattern, int phase, int offset) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  const auto& L = ph.Cell[pattern].Lengths;
  const Mat3f& O = ph.Orth_Cr_cel;
  const int u7 = Sfac_Listing_Unit;
  qs::Write_Record(u7, " => Crystallographic components of Fourier Coefficients of Magnetic Moments");
  qs::Write_Record(u7, "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)");
  Listed_Moments& list = Fourier_Moment_Lists[phase];
  list.R.clear();
  list.Sigma.clear();
  // An unrefined parameter has code 0 and gets a standard deviation of 0, so it adds nothing to
  // the error.
  auto svalx = [&](int n) {
    const auto& s = Refined_Params.SVALX;
    return (n > 0 && n < static_cast<int>(s.size())) ? s[n] : 0.0f;
  };
  for (int j = 1; j <= ph.Nat; ++j) {
    const PCR_Atom_Type& a = PCR_Atoms[offset + j];
    const auto& x = a.Atom_Par;
    // The conversion of the structure factors: cell-axis components a_i (O m)_i.
    auto axes = [&](float m, float phi, float theta) {
      const float p = phi * Deg_To_Rad, t = theta * Deg_To_Rad;
      return Cartesian_To_Cell_Axes(O, L,
                                    {m * std::sin(t) * std::cos(p), m * std::sin(t) * std::sin(p), m * std::cos(t)});
    };
    const Vec3f R = axes(x[apar::Rmom], x[apar::RPhi], x[apar::RThet]),
                I = axes(x[apar::Imon], x[apar::IPhi], x[apar::IThet]);
    // Cut and padded to exactly six characters, so the number columns stay aligned.
    std::string label = a.Atom.substr(0, 6);
    label.resize(6, ' ');
    qs::Write_Format_To_Unit(u7, "(4X,A6,7F10.4)", label, R[0], R[1], R[2], I[0], I[1], I[2], x[apar::Mphas]);
    // Atoms that fail this test, or come after the list is full, are still printed but not stored.
    const bool keep = a.N_t == 1 || (a.N_t == 3 && (ph.Jbt == -Jbt_Magnetic || ph.Jbt == -Jbt_Nuclear_Magnetic));
    if (!keep || static_cast<int>(list.R.size()) >= Max_Listed_Moments) continue;
    // The angular deviations are turned into radians because dp and dt below are derivatives per
    // radian, unlike those in the structure-factor cache.
    const float sm = svalx(Npar(a, apar::Rmom)), sp = svalx(Npar(a, apar::RPhi)) * Deg_To_Rad,
                st = svalx(Npar(a, apar::RThet)) * Deg_To_Rad;
    const float p = x[apar::RPhi] * Deg_To_Rad, t = x[apar::RThet] * Deg_To_Rad, m = x[apar::Rmom];
    const Vec3f dm = Cartesian_To_Cell_Axes(O, L, {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)});
    const Vec3f dp =
        Cartesian_To_Cell_Axes(O, L, {-m * std::sin(t) * std::sin(p), m * std::sin(t) * std::cos(p), 0.0f});
    const Vec3f dt =
        Cartesian_To_Cell_Axes(O, L, {m * std::cos(t) * std::cos(p), m * std::cos(t) * std::sin(p), -m * std::sin(t)});
    Vec3f sigma{};
    // The three contributions add in quadrature, without correlations between modulus and angles:
    // parts of 0.3 and 0.4 give 0.5.
    for (int i = 0; i < 3; ++i)
      sigma[i] = std::sqrt(dm[i] * dm[i] * sm * sm + dp[i] * dp[i] * sp * sp + dt[i] * dt[i] * st * st);
    // Real part and deviation are appended together and share an index. That index is not the atom
    // number, since skipped atoms leave no gap.
    list.R.push_back(R);
    list.Sigma.push_back(sigma);
  }
}

}  // namespace tarnvale
