// The profile-points file (.spr) of a pattern: for the points under the reflections of the
// profile-matching phase, the observed, calculated and background values with the contribution
// of every reflection of that phase at the point.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycle/cycle_background.h"
#include "profile/peak_position.h"
#include "profile/peak_shapes.h"
#include "cycle/profile_derivatives.h"
#include "cycle/tof_profile.h"
#include "math/vector_matrix.h"
#include "output/final_writers.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/paths.h"
#include "system/units.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

namespace qy = quellix::system;
namespace qs = quellix::strings;

constexpr float Deg = 57.29578f;

// The record of a point, which the reader takes by the blanks between its numbers: the indices
// and the positions in their classic fields (I6, F12.3), every number apart from the one before
// it, and the observed, variance, calculated and background values, which the next run reads as
// its profile, each to a millionth of itself (Write_Fixed_Within_A_Millionth, or with an exponent
// below what nine decimals give back): an intensity of 1e7 filled its F12.3 field, its variance
// overflowed it as asterisks, and one of 1e-5 was 0.000, its variance 0.
std::string Point_Record(int k, int i, int nref1, int nref2, const std::array<float, 4>& values, float x, float t1,
                         float t2) {
  std::string record = qy::Write_Format("(4i6)", k, i, nref1, nref2);
  for (const float v : values) {
    std::string text = qy::Write_Fixed_Within_A_Millionth(v, 12, 3);
    if (std::isfinite(v) && std::fabs(std::strtof(text.c_str(), nullptr) - v) > 1.0e-6f * std::fabs(v))
      text = qy::Write_Format("(es14.6)", v);
    if (text.empty() || text.front() != ' ') record += ' ';
    record += text;
  }
  for (const float v : {x, t1, t2}) {
    std::string text = qy::Write_Format("(f12.3)", v);
    if (text.find('*') != std::string::npos) text = qy::Write_Fixed_Within_A_Millionth(v, 12, 3);
    if (text.empty() || text.front() != ' ') record += ' ';
    record += text;
  }
  return record;
}

}  // namespace

std::string Profile_Points_File_Name(int n) {
  std::string name(qs::Trim_Right(PCR_Patterns[n].Spr_File));
  if (qy::Extension_Point(name) == std::string::npos) name += ".spr";
  return name;
}

void Write_Profile_Blocks_SPR(int n, int npts) {
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  const Refl_Arrays_Type& ra = Refl_Arrays;
  const Pattern_Arrays_Type& pa = Pattern_Arrays;
  const int nph = std::min(PCR.Nph, PCR_Max_Phases);
  npts = static_cast<int>(std::clamp<std::int64_t>(npts, 0, pa.TXV.n1));
  const std::string name = Profile_Points_File_Name(n);
  int unit = -1;
  qs::Get_Free_Logical_Unit(unit);
  qy::Open_Options o;
  o.status = qy::File_Status::Replace;
  o.action = qy::File_Action::Write;
  if (unit < 0 || qy::Open_Unit(unit, name, o) != 0) {
    Write_Screen_Message(" => Error opening the file: " + name);
    return;
  }

  // 1. Phase-local numbers of the reflections and the points under them.
  int nreft = 0;
  for (int p = 1; p <= nph; ++p) nreft += PCR.Phase_Pattern_Count[n][p];
  nreft = static_cast<int>(std::clamp<std::int64_t>(nreft, 0, ra.IREFS.n1));
  quellix::Slot_Vector<int> local(nreft, 0);
  std::vector<int> list;
  list.reserve(std::max(npts, 0));
  int selected = 0;
  for (int p = 1; p <= nph; ++p) {
    if (PCR_Phases[p].Jbt != Jbt_Profile_Fixed_Scale) continue;
    selected = p;
    int c = 0;
    for (int j = 1; j <= nreft; ++j) {
      const Reflection_Code_Parts code = Decode_Reflection_Code(ra.IREFS(j, n));
      if (code.phase != p || code.iw != 1) continue;
      local[j] = ++c;
      if (pat.Uni != Uni_Angle && pat.Uni != Uni_TOF) continue;  // an energy pattern gets no point records
      const float x = Reflection_Peak_Position(n, j);
      if (x > pat.Thmax) continue;
      bool excluded = false;
      for (int e = 1; e <= pat.Nex && e < static_cast<int>(pat.Excl_Low.size()); ++e)
        if (pat.Excl_Low[e] <= x && x <= pat.Excl_High[e]) excluded = true;
      if (excluded) continue;
      int i = 0;
      if (pat.Constant_Step == 1 && pat.Step != 0.0f) {
        const float q = (x - pat.Thmin) / pat.Step + 1.5f;
        if (!(q >= 1.0f && q < static_cast<float>(npts) + 1.0f)) continue;
        i = static_cast<int>(q);
      } else {
        // The point at or below x (the search numbers the points from 0).
        i = quellix::math::Locate_In_Sorted_Array(std::span<const float>(&pa.TXV(1, n), npts), npts, x) + 1;
      }
      if (i < 1 || i > npts) continue;
      bool present = false;
      for (auto it = list.rbegin(); it != list.rend() && *it >= i; ++it)
        if (*it == i) {
          present = true;
          break;
        }
      if (!present) list.push_back(i);
    }
  }

  // 2. Header: the last selected point is not described.
  const int npoi = std::max(static_cast<int>(list.size()) - 1, 0);
  const int neff = npoi > 0 ? pa.KR(list[npoi - 1], n).Last : 0;
  qy::Write_Format_To_Unit(unit, "(a)", "! Npoi  Neff x-unit");
  qy::Write_Format_To_Unit(unit, "(3i6)", npoi, neff, pat.Uni);
  if (pat.Uni == Uni_Energy) {
    qy::Close_Unit(unit);
    return;
  }
  qy::Write_Format_To_Unit(unit, "(a,a)",
                           "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      ",
                           pat.Uni == Uni_Angle ? "2theta     2theta1     2theta2" : "   TOF        TOF1        TOF2");
  qy::Write_Format_To_Unit(unit, "(a)",
                           "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions");

  // 3. Point records.
  const int maxo = std::max(Run_Dimensions.MaxOVERL, 1);
  std::vector<float> b;
  b.reserve(maxo);
  int last_nref2 = 0;  // an empty range starts after the last range written
  Profile_Point_State_Type& st = Profile_Point_State;
  for (int k = 1; k <= npoi; ++k) {
    const int i = list[k - 1];
    const float back = Get_Background_Value(PCR_Patterns, Background_Modes, Pattern_Arrays, i, n);
    const float ynet = std::max(0.0f, pa.Y(i, n) - back);
    const float xi = pa.TXV(i, n);
    const int r1 = std::max(pa.KR(i, n).First, 1), r2 = std::min(pa.KR(i, n).Last, nreft);
    b.clear();
    int nref1 = 0, first_r = 0, last_r = 0;
    float s = 0.0f;
    for (int r = r1; r <= r2 && !Point_Skipped(pa.KR(i, n)); ++r) {
      const Reflection_Code_Parts code = Decode_Reflection_Code(ra.IREFS(r, n));
      if (code.phase != selected || (pat.Uni == Uni_Angle && code.iw != 1)) continue;
      if (b.empty()) {
        nref1 = local[r];
        first_r = r;
      }
      last_r = r;
      const int p = selected;
      float omega = 0.0f;
      const int nprof = PCR_Phases[p].Npr[n];
      float v = 0.0f;
      if (pat.Uni == Uni_Angle) {
        const float t = ra.REFS(r, 2, n);
        const float H = ra.REFS(r, 1, n);
        const float xr = Reflection_Peak_Position(n, r);
        const float delta = xi - xr;
        const float z2 = H > 0.0f ? (delta / H) * (delta / H) : 0.0f;
        st.Iph = p;
        st.X_Point = xi;
        st.T_Refl = xr;
        st.Delta = delta;
        st.Fwhm = H;
        st.Asym_On = t <= pat.AsyLim;
        Shape_Eta[p][n] = ra.GAM(r, n);
        st.SL_Eff = ra.SL_I(r, n) + PAR(p, par::SL_asym, n);
        st.DL_Eff = ra.DL_I(r, n) + PAR(p, par::DL_asym, n);
        float A = 1.0f;
        if (st.Asym_On && H > 0.0f) {
          float fa = 0.0f, fb = 0.0f;
          Calc_Asymmetry_Fa_Fb(delta / H, fa, fb);
          const float th = 0.5f * t / Deg;
          A = 1.0f - (PAR(p, par::Asym1, n) * fa + PAR(p, par::Asym2, n) * fb) / std::tan(th) -
              (PAR(p, par::Asym3, n) * fa + PAR(p, par::Asym4, n) * fb) / std::tan(2.0f * th);
          if (A <= 0.0f) A = 1.0e-4f;
        }
        omega = H > 0.0f ? Calc_Profile_Function(n, nprof, z2, xr) : 0.0f;
        v = omega * A * ra.REFS(r, 3, n) * ra.CORR(r, n);
      } else {
        const float delta = xi - Reflection_Peak_Position(n, r);
        // Profiles the time-of-flight sums do not know give no contribution.
        if (nprof == Npr_TOF_Exp_PV || nprof == Npr_TOF_Epithermal || nprof == Npr_TOF_Ikeda_Carpenter)
          omega = TOF_Peak_Value(PCR_Patterns, PCR_Phases, Refl_Arrays, IRF, n, r, delta);
        v = omega * ra.CORR(r, n) * ra.REFS(r, 3, n);
      }
      if (static_cast<int>(b.size()) < maxo) b.push_back(v);
      s += PAR(p, par::Scale, n) * v * ra.FF(r, n);
    }
    const int c = static_cast<int>(b.size());
    if (c == 0) nref1 = last_nref2 + 1;
    const int nref2 = nref1 + c - 1;
    last_nref2 = std::max(nref2, last_nref2);
    // The reflections' positions come from the pattern's list, by their own numbers there.
    const float t1 = c > 0 ? ra.REFS(first_r, 2, n) : xi;
    const float t2 = c > 0 ? ra.REFS(last_r, 2, n) : xi;
    const std::array<float, 4> values = pat.Uni == Uni_TOF && nph <= 1
                                            ? std::array<float, 4>{ynet, pa.VAR(i, n), pa.YC(i, n), back}
                                            : std::array<float, 4>{s, pa.VAR(i, n), ynet, back};
    qy::Write_Record(unit, Point_Record(k, i, nref1, nref2, values, xi, t1, t2));
    for (int q = 0; q < c; q += 8) {
      const int m = std::min(8, c - q);
      qy::Write_Format_To_Unit(unit, "(24x," + std::to_string(m) + "f12.4)",
                               std::vector<float>(b.begin() + q, b.begin() + q + m));
    }
  }
  qy::Close_Unit(unit);
}

}  // namespace tarnvale
