// The least-squares model routine of the PDF fit.
#include "pdf_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pdf_compute.h"
#include "pdf_derivatives.h"
#include "pdf_model.h"
#include "pdf_parameters.h"
#include "refinement_codes/parameter_list.h"
#include "restraint_costs.h"
#include "run_state.h"
#include "system/format_engine.h"

namespace pelgrin {

namespace sys = quellix::system;
namespace rc = quellix::refinement_codes;

namespace {

bool Any_Active() {
  for (int p = 1; p <= N_Patterns; ++p)
    if (Pattern_Active[p] && PDF_Patterns[p].Npts > 0) return true;
  return false;
}

void Put_Values(std::span<const float> x) {
  auto& list = rc::Refinable_Parameter_List;
  for (std::size_t k = 0; k < x.size(); ++k) list.Param_Value[k + 1] = x[k];
  Apply_Cell_Constraints("v");
}

std::vector<float> Saved;

}  // namespace

int Restraint_Rows() {
  int rows = 0;
  for (int f = 1; f <= N_Phases; ++f)
    if (Restr_Active[f]) rows += Dist_Count[f] + Angle_Count[f];
  return rows;
}

Restraint_Kinds Active_Restraint_Kinds() {
  Restraint_Kinds kinds;
  for (int f = 1; f <= N_Phases; ++f) {
    if (!Restr_Active[f]) continue;
    kinds.active = true;
    kinds.distances = kinds.distances || Dist_Count[f] > 0;
    kinds.angles = kinds.angles || Angle_Count[f] > 0;
  }
  return kinds;
}

Fit_Progress_Lines Fit_Progress(int iteration, float r_factor, float chi2, float rd, float ra, Restraint_Kinds kinds) {
  if (!kinds.active) {
    const std::string rest = sys::Write_Format("(i3,a,f8.3,a,g11.4)", iteration,
                                               "  R-F(Sum(|Gobs-Gcal|)/Sum|Gobs|): ", r_factor, "  Chi2=", chi2);
    return {"    Iteration: " + rest, " => Iteration: " + rest};
  }
  if (!kinds.distances && !kinds.angles) return {};
  std::string rest = sys::Write_Format("(i3,a,f8.3,a,g11.4)", iteration, "  R-F(Sum(|Gobs-Gcal|)/Sum|Gobs|):", r_factor,
                                       "  Chi2=", chi2);
  if (kinds.distances) rest += sys::Write_Format("(a,g11.4)", "  Rest_dist:", rd);
  if (kinds.angles) rest += sys::Write_Format("(a,g11.4)", "  Rest_ang:", ra);
  const std::string listing = "    Iteration: " + rest;
  return {kinds.distances && kinds.angles ? "    Iteration:" + rest : listing, listing};
}

namespace {

// The restraint rows from `row` on: residuals, or with fjac the Jacobian; the sums of squares of
// the distance and angle residuals.
void Restraint_Pass(int row, std::span<float> fvec, std::span<float> fjac, int m, double& rd, double& ra) {
  rd = ra = 0.0;
  for (int f = 1; f <= N_Phases; ++f) {
    const std::size_t u = f;
    if (!Restr_Active[u]) continue;
    float s = 0.0f;
    if (Dist_Count[u] > 0) {
      Distance_Restraints_Cost(Dist_First[u], Dist_First[u] + Dist_Count[u] - 1, row, Phase_Cell[u], Phase_Atoms[u],
                               Phase_SpG[u], fvec, &s, fjac, m);
      rd += s;
      row += Dist_Count[u];
    }
    if (Angle_Count[u] > 0) {
      Angle_Restraints_Cost(Angle_First[u], Angle_First[u] + Angle_Count[u] - 1, row, Phase_Cell[u], Phase_Atoms[u],
                            Phase_SpG[u], fvec, &s, fjac, m);
      ra += s;
      row += Angle_Count[u];
    }
  }
}

}  // namespace

int Fit_Rows() {
  int rows = 0;
  for (int p = 1; p <= N_Patterns; ++p)
    if (Pattern_Active[p]) rows += PDF_Patterns[p].Npts;
  return rows;
}

void PDF_Fit_Cost(int m, int n, std::span<const float> x, std::span<float> fvec, std::span<float> fjac, int& iflag) {
  auto& list = rc::Refinable_Parameter_List;
  if (iflag == 1) {
    Saved.assign(list.Param_Value.begin() + 1, list.Param_Value.begin() + 1 + n);
    for (int k = 0; k < n; ++k) list.Param_Shift[k + 1] = x[k] - Saved[k];
    Put_Values(x);
    if (Any_Active()) Compute_PDF_Patterns();
    int row = 0;
    double s = 0.0, rf = 0.0;
    for (int p = 1; p <= N_Patterns; ++p) {
      if (!Pattern_Active[p]) continue;
      const PDF_Pattern_Type& pt = PDF_Patterns[p];
      double d = 0.0;
      for (int j = 0; j < pt.Npts; ++j) {
        const std::size_t u = j;
        const double diff = static_cast<double>(pt.Y[u]) - pt.Ycalc[u];
        const float r = static_cast<float>(diff * pt.Weight / pt.Sigma[u]);
        if (row < m) fvec[row] = r;
        ++row;
        s += static_cast<double>(r) * r;
        d += std::fabs(diff);
      }
      // A pattern of zero observed G has no R-F.
      if (pt.Sum_Abs_Gobs > 0.0f) rf += pt.Weight * 100.0 * d / pt.Sum_Abs_Gobs;
    }
    double rd = 0.0, ra = 0.0;
    Restraint_Pass(row, fvec.subspan(0, std::min<std::size_t>(fvec.size(), m)), {}, m, rd, ra);
    s += rd + ra;
    row += Restraint_Rows();
    // chi2 per degree of freedom; no degree of freedom leaves the plain sum.
    const int dof = row - n;
    const float chi2 = static_cast<float>(dof > 0 ? s / dof : s);
    if (!(chi2 < Best_Chi2)) {
      for (int k = 0; k < n; ++k) {
        list.Param_Value[k + 1] = Saved[k];
        list.Param_Shift[k + 1] = 0.0f;
      }
      Apply_Cell_Constraints("v");
      return;
    }
    ++Fit_Conditions.n_function_calls;
    const int it = Fit_Conditions.n_function_calls;
    const Fit_Progress_Lines lines = Fit_Progress(it, static_cast<float>(rf), chi2, static_cast<float>(rd),
                                                  static_cast<float>(ra), Active_Restraint_Kinds());
    if (!lines.screen.empty()) Screen(lines.screen);
    if (!lines.listing.empty()) Listing(lines.listing);
    Best_Chi2 = chi2;
  } else if (iflag == 2) {
    std::fill(fjac.begin(), fjac.end(), 0.0f);
    if (Any_Active()) Compute_PDF_And_Derivatives(m, n, fjac);
    int row = 0;
    for (int p = 1; p <= N_Patterns; ++p) {
      if (!Pattern_Active[p]) continue;
      const PDF_Pattern_Type& pt = PDF_Patterns[p];
      for (int j = 0; j < pt.Npts; ++j, ++row) {
        if (row >= m) continue;
        const float factor = -pt.Weight / pt.Sigma[j];
        for (int k = 0; k < n; ++k) fjac[static_cast<std::size_t>(k) * m + row] *= factor;
      }
    }
    double rd = 0.0, ra = 0.0;
    Restraint_Pass(row, {}, fjac, m, rd, ra);
    ++Fit_Conditions.n_jacobian_calls;
  }
}

}  // namespace pelgrin
