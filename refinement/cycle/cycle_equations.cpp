// The normal equations of a least-squares cycle: cleared, the restraints added and listed, solved
// with the shifts damped where they oscillate, and the stop on a singular matrix with the state
// it keeps.
#include "cycle/cycle_equations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/parameter_slots.h"
#include "base/run_arrays.h"
#include "base/run_statistics.h"
#include "base/run_units.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "codes/code_items.h"
#include "cycle/normal_matrix.h"
#include "cycle/restraints.h"
#include "math/eigen.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace tarnvale {

namespace {

// Row p of RJAC (upper triangle as accumulated) and VX(p), one record per parameter, in the
// format of NPAR reals of g10.3 and one of g14.3.
void List_Normal_Equations(const Refined_Params_Type& params, int npar) {
  const std::string fmt = "(" + quellix::system::Write_Format("(i3)", npar) + "g10.3,g14.3)";
  std::vector<float> row(npar);
  for (int p = 1; p <= npar; ++p) {
    for (int q = 1; q <= npar; ++q) row[q - 1] = params.RJAC(p, q);
    Listing_Line(quellix::system::Write_Format(fmt, row, params.VX[p]));
  }
}

// Why the matrix of the cycle is singular when a peak width went negative in its sweep: where a
// width is clamped no point depends on its parameters.
void List_Singular_Cause(const PCR_Control_Type& pcr, const PCR_Phase_List& phases, const Cycle_State& st) {
  for (int n = 1; n <= pcr.NPATT; ++n) {
    const std::uint8_t flags = st.last_negative[n];
    if (flags == 0) continue;
    const std::string line = quellix::system::Write_Format("(a,a,a,i3)", " ==> The matrix is singular because the ",
                                                           (flags & 1) ? "GAUSSIAN FWHM^2" : "LORENTZIAN FWHM",
                                                           " went negative in pattern", n) +
                             ((flags & 1) ? Pattern_Widths(pcr, phases, n) : std::string()) +
                             ": a width fixed at 1e-10 does not depend on its parameters";
    Listing_Line(line);
    Write_Screen_Message(line);
  }
}

// A run that stops on a singular matrix at cycle c keeps a state in <code>.new, which
// write_state writes from the model as it stands, the control file read staying as it was: the
// state it solved from (the start values, or the parameters after the shifts of cycle c - 1),
// unless a peak width of that state went negative; then the last state whose widths were all
// physical, when there was one. The kept state's Chi2 stands in stats while it is written.
void Keep_Last_Good_State(const PCR_Control_Type& pcr, Run_Statistics_Type& stats, const Shell_Files_Type& files, int c,
                          Cycle_State& st, const std::function<bool()>& write_state) {
  if (pcr.Pcr == 0 || !write_state) return;
  const bool earlier = Negative_Width(pcr, st) && st.physical_cycle > 0;
  const float chi2 = stats.Chi2_Current;
  if (earlier) {
    Swap_Refined_Values(st.physical_values);
    stats.Chi2_Current = st.physical_chi2;
  }
  const bool written = write_state();
  if (earlier) {
    Swap_Refined_Values(st.physical_values);
    stats.Chi2_Current = chi2;
  }
  if (!written) return;
  const std::string file = std::string(quellix::strings::Trim_Right(files.Names[1])) + ".new";
  const std::string line =
      earlier ? quellix::system::Write_Format("(a,i4,a,a)", " => The parameters of cycle", st.physical_cycle,
                                              " (before its shifts), the last with physical peak widths, are saved in ",
                                              file)
              : quellix::system::Write_Format("(a,i4,a,a)", " => The parameters of cycle", c,
                                              " (before its shifts) are saved in ", file);
  Listing_Line(line);
  Write_Screen_Message(line);
}

// The width combination the cycles met, named after the singular stop's own lines when it is
// the likely cause: widths that move the pattern alike (one of them a combination of the others),
// or almost alike in a run whose Chi2 rose since its best cycle, where their shifts ran away and
// left some parameter without effect (the stop names that one, often the cell).
void List_Width_Dependence(const Refined_Params_Type& params, const Cycle_State& st) {
  const Width_Dependence& widths = st.widths;
  const bool exact = widths.eigenvalue < Width_Dependence_Exact;
  const bool diverged = st.chi2_last > 2.0f * st.chi2_lowest;
  if (widths.cycle == 0 || !(exact || diverged)) return;
  std::string names;
  for (std::size_t i = 0; i < widths.parameters.size(); ++i)
    names += (i == 0                              ? ""
              : i + 1 == widths.parameters.size() ? " and "
                                                  : ", ") +
             Trimmed_Name(params, widths.parameters[i]);
  const auto number = [](float v) {
    std::string text = quellix::system::Write_Format("(g12.4)", v);
    quellix::strings::Adjust_Left(text);
    return std::string(quellix::strings::Trim_Right(text));
  };
  const std::string why = exact ? std::string(": one is a combination of the others; fix one of them")
                                : ": refined together their shifts ran away (the Chi2 of all points from " +
                                      number(st.chi2_lowest) + " to " + number(st.chi2_last) +
                                      "); refine fewer of them at once";
  const std::string line =
      quellix::system::Write_Format("(a,a,a,i2,a,i3,a,1p,e9.2,a,i4,a)", " ==> The peak widths ", names, " of phase",
                                    widths.phase, " in pattern", widths.pattern,
                                    " move the calculated pattern almost alike (the smallest eigenvalue of the "
                                    "correlations of their columns is",
                                    std::max(0.0f, widths.eigenvalue), " at cycle", widths.cycle, ")") +
      why;
  Listing_Line(line);
  Write_Screen_Message(line);
}

}  // namespace

void Track_Width_Dependence(const PCR_Control_Type& pcr, const PCR_Phase_List& phases, const quellix::Table2<float>& a,
                            int c, Width_Dependence& widths) {
  // The first cycle that meets such a combination is kept: the state the run started to go
  // astray from, not the matrix of widths that ran away.
  if (widths.cycle != 0) return;
  static constexpr int Slots[] = {par::U, par::V, par::W, par::X, par::Y, par::G_Size, par::L_Size};
  const auto at = [&a](int p, int q) { return static_cast<double>(p <= q ? a(p, q) : a(q, p)); };
  for (int k = 1; k <= std::min(pcr.Nph, PCR_Max_Phases); ++k)
    for (int n = 1; n <= pcr.NPATT; ++n) {
      const PCR_Phase_Type& ph = phases[k];
      if (ph.Contrib[n] == 0) continue;
      std::vector<int> numbers;
      for (const int s : Slots) {
        const int p = Number_Of(ph.PAR_Aux(s, n));
        if (p > 0 && std::find(numbers.begin(), numbers.end(), p) == numbers.end()) numbers.push_back(p);
      }
      const int m = static_cast<int>(numbers.size());
      if (m < 2) continue;
      quellix::Matrix<float> r(m, m);
      bool usable = true;
      for (int i = 0; i < m && usable; ++i)
        for (int j = 0; j < m; ++j) {
          const double d = at(numbers[i], numbers[i]) * at(numbers[j], numbers[j]);
          usable = usable && d > 0.0 && std::isfinite(d);
          if (usable) r(i, j) = static_cast<float>(at(numbers[i], numbers[j]) / std::sqrt(d));
        }
      if (!usable) continue;
      std::vector<float> values;
      quellix::Matrix<float> vectors;
      quellix::math::Diagonalize_SYMM(r, m, values, &vectors);
      const float smallest = values[m - 1];
      if (!(smallest < Width_Dependence_Limit) || (widths.phase != 0 && !(smallest < widths.eigenvalue))) continue;
      widths = {smallest, 0, k, n, {}};
      // The parameters with a share of the combination, in the order of their numbers.
      for (int i = 0; i < m; ++i)
        if (std::fabs(vectors(i, m - 1)) >= 0.25f) widths.parameters.push_back(numbers[i]);
      std::sort(widths.parameters.begin(), widths.parameters.end());
    }
  if (widths.phase != 0) widths.cycle = c;
}

bool Pattern_In_Cycles(const PCR_Control_Type& pcr, int n) { return pcr.Pattern_Refined[n] != 0 || pcr.NPATT == 1; }

void Listing_Line(const std::string& line) {
  if (quellix::system::Is_Unit_Connected(Listing_Unit)) quellix::system::Write_Record(Listing_Unit, line);
}

std::string Trimmed_Name(const Refined_Params_Type& params, int p) {
  if (!Exists(params.NAMPAR) || p >= static_cast<int>(params.NAMPAR.size())) return std::to_string(p);
  // A parameter the naming leaves blank is still said to be one: "problem with parameter no.: 8".
  const std::string name(quellix::strings::Trim_Right(params.NAMPAR[p]));
  return name.empty() ? std::string("parameter") : name;
}

bool Pattern_Integrated(const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns, int n) {
  return patterns[n].Int || (n == 1 && pcr.Cry >= 1);
}

bool Negative_Width(const PCR_Control_Type& pcr, const Cycle_State& st) {
  for (int n = 1; n <= pcr.NPATT; ++n)
    if (st.last_negative[n] != 0) return true;
  return false;
}

void Keep_Refined_Values(std::vector<float>& values) {
  values.clear();
  For_Every_Item([&](const Code_Item& item) {
    if (Number_Of(item.number) != 0) values.push_back(item.value);
  });
}

void Swap_Refined_Values(std::vector<float>& values) {
  std::size_t j = 0;
  For_Every_Item([&](const Code_Item& item) {
    if (Number_Of(item.number) != 0 && j < values.size()) std::swap(item.value, values[j++]);
  });
}

std::string Pattern_Widths(const PCR_Control_Type& pcr, const PCR_Phase_List& phases, int n) {
  std::string text;
  for (int p = 1; p <= std::min(pcr.Nph, PCR_Max_Phases); ++p) {
    const PCR_Phase_Type& ph = phases[p];
    if (ph.Contrib[n] == 0) continue;
    text += quellix::system::Write_Format("(a,i2,a,3g12.4)", " (phase", p, ": U, V, W =", ph.PAR(par::U, n),
                                          ph.PAR(par::V, n), ph.PAR(par::W, n)) +
            ")";
  }
  return text;
}

void Clear_Normal_Equations(Refined_Params_Type& params, int npar) {
  const std::int64_t ld = params.RJAC.n1;
  for (int p = 1; p <= npar; ++p) {
    params.VX[p] = 0.0f;
    std::fill(params.RJAC.values.begin() + (p - 1) * ld, params.RJAC.values.begin() + (p - 1) * ld + npar, 0.0f);
  }
}

void Apply_Restraints(const Run_Model& model, Refined_Params_Type& params, Restraint_Results_Type& restraints, int c,
                      float chi2, int npar) {
  const PCR_Control_Type& pcr = model.pcr;
  if (pcr.Any_Soft_Constraints) Apply_Soft_Restraints(chi2, pcr, model.phases, model.atoms, params, restraints);
  if (pcr.Mat == 3 && npar > 0) {
    const std::string title = quellix::system::Write_Format(
        "(a,i4)", " => LSQ matrix and vector before applying restraints and inversion at cycle:", c);
    Listing_Line(title);
    Write_Screen_Message(title);
    List_Normal_Equations(params, npar);
  }
  if (pcr.NLI > 0) Apply_Linear_Restraints(chi2, pcr, model.settings, params, restraints);
  if (pcr.Mat == 3 && npar > 0) {
    Listing_Line(quellix::system::Write_Format("(a,i4)", " => LSQ matrix and vector before inversion at cycle:", c));
    List_Normal_Equations(params, npar);
  }
  if (pcr.Mat == 2 && npar > 0) {
    Listing_Line(quellix::system::Write_Format("(a,i4)", " => Diagonal of LSQ matrix before inversion at cycle:", c));
    std::string line;
    for (int p = 1; p <= npar; ++p) line += quellix::system::Write_Format("(i4,a,g12.4)", p, ":", params.RJAC(p, p));
    Listing_Line(line);
  }
}

bool Solve_Normal_Equations(const Run_Model& model, Run_Arrays& arrays, const Shell_Files_Type& files, int c,
                            float covariance, int npar, Cycle_State& st, const std::function<bool()>& write_state) {
  const PCR_Control_Type& pcr = model.pcr;
  Refined_Params_Type& rp = arrays.params;
  if (npar == 0) {
    arrays.stats.Condition_Number = 0.0f;
    return true;
  }
  for (int p = 1; p <= npar; ++p)
    for (int q = p + 1; q <= npar; ++q) rp.RJAC(q, p) = rp.RJAC(p, q);
  Track_Width_Dependence(pcr, model.phases, rp.RJAC, c, st.widths);
  for (int p = 1; p <= npar; ++p) {
    if (rp.RJAC(p, p) < 1.0e-30f) {
      const std::string name = Trimmed_Name(rp, p);
      Listing_Line(quellix::system::Write_Format("(a,i4,a,a)", " ==> Singular matrix!!, problem with parameter no.:", p,
                                                 " ->", name));
      Write_Message_Value(" ==> Singular matrix!!, problem with " + name + " no.:", p, 0.0f, 1);
      if (Negative_Width(pcr, st)) {
        List_Singular_Cause(pcr, model.phases, st);
      } else {
        const std::string line =
            " ==> The matrix is singular because no calculated point depends on " + name + " (its derivatives are 0)";
        Listing_Line(line);
        Write_Screen_Message(line);
      }
      List_Width_Dependence(rp, st);
      Show_Stop_Warning(" Singular Matrix!! ", 0);
      Keep_Last_Good_State(pcr, arrays.stats, files, c, st, write_state);
      return false;
    }
  }
  if (const int p = Invert_Normal_Matrix(rp.RJAC, rp.VX, npar, arrays.stats.Condition_Number)) {
    // The column of parameter p depends on the others: name it with the one it goes with.
    const Column_Correlation with = Most_Correlated_Column(rp.RJAC, npar, p);
    const std::string line =
        with.q > 0 ? quellix::system::Write_Format("(a,a,a,a,a,f8.5)", " ==> Singular matrix!!, parameters ",
                                                   Trimmed_Name(rp, p), " and ", Trimmed_Name(rp, with.q),
                                                   ": correlation of their columns ", with.correlation)
                   : " ==> Singular matrix!!, problem with parameter " + Trimmed_Name(rp, p);
    Listing_Line(line);
    Write_Screen_Message(line);
    List_Singular_Cause(pcr, model.phases, st);
    List_Width_Dependence(rp, st);
    Show_Stop_Warning(" Singular Matrix!! ", 0);
    Keep_Last_Good_State(pcr, arrays.stats, files, c, st, write_state);
    return false;
  }
  for (int p = 1; p <= npar; ++p)
    for (int q = 1; q <= npar; ++q) rp.RJAC(p, q) *= covariance;
  if (pcr.Cry == Cry_Profile) Hold_TOF_Exponential_Shifts(model, arrays, npar);
  Damp_Oscillating_Shifts(rp.VX.data(), st.previous, st.accepted, npar);
  return true;
}

void Damp_Oscillating_Shifts(float* shifts, quellix::Slot_Vector<float>& previous, quellix::Slot_Vector<bool>& accepted,
                             int npar) {
  for (int p = 1; p <= npar; ++p) {
    const float s = shifts[p];
    const float q = previous[p];
    const bool same_sign = (s < 0.0f) == (q < 0.0f);
    if (!accepted[p] || q == 0.0f || same_sign || std::fabs(s) < 0.75f * std::fabs(q)) {
      previous[p] = s;
      accepted[p] = true;
    } else {
      shifts[p] = 0.5f * s;
    }
  }
}

}  // namespace tarnvale
