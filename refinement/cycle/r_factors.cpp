// Agreement factors of a powder pattern and their per-cycle listing.
#include "cycle/r_factors.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cycle/sweep_threads.h"
#include "model/pcr_model.h"
#include "base/run_arrays.h"
#include "system/format_engine.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

// The test also fails for a NaN divisor, so an empty point set or one without weights gives
// factors of 0, not NaN or infinity.
double Quotient(double a, double b) { return b > 0.0 ? a / b : 0.0; }

// Points a block of the threaded passes over a pattern takes.
constexpr int Block = 512;

// Takes the smaller of NPTS and the extent of Y, so loops over 1..npts stay within the stored
// points. The result can be 0 or less when NPTS is, which the callers' buffer sizing allows for.
int Point_Count(int n, const PCR_Pattern_List& patterns, const Pattern_Arrays_Type& points) {
  const int npts = patterns[n].NPTS;
  const auto extent = points.Y.n1;
  return static_cast<int>(std::min<std::int64_t>(npts, extent));
}

// The weighted residual of point i of pattern n, of the Durbin-Watson statistic.
double Weighted_Residual(int i, int n, bool yc_holds_background, const Pattern_Arrays_Type& pa) {
  const double yc = yc_holds_background ? pa.YC(i, n) : pa.YC(i, n) + pa.BK(i, n);
  const double var = pa.VAR(i, n);
  // A point without a positive variance yields 0 but still takes its place in the series, so its
  // neighbours are differenced against 0.
  return var > 0.0 ? (pa.Y(i, n) - yc) / std::sqrt(var) : 0.0;
}

// Points 1..npts of pattern n: weighted residuals of each at [i - 1] (the run's thread only).
std::vector<double> Residuals;

// The sums of the Durbin-Watson statistic over the weighted residuals of the points in order.
struct Serial_Sums {
  double num = 0.0, den = 0.0, previous = 0.0;
  bool first = true;
  void Add(double delta) {
    // The first point has no predecessor and adds only to den. Residuals 1, 1, -1 give num = 0 + 4
    // = 4 and den = 3.
    if (!first) num += (delta - previous) * (delta - previous);
    den += delta * delta;
    previous = delta;
    first = false;
  }
};

// The Durbin-Watson statistic and SCOR of pattern n from its sums.
void Set_Serial_Correlation(int n, const Serial_Sums& sums, Pattern_Statistics_Type& stats) {
  const double num = sums.num, den = sums.den;
  const double d = Quotient(num, den);
  // With den = 0 the quotient d is 0, which would read as full correlation (rho = 1); rho is set
  // to 0 instead.
  const double rho = den > 0.0 ? 1.0 - 0.5 * d : 0.0;
  double scor = 1.0;
  // The upper bound keeps the divisor above zero: a single nonzero residual gives d = 0, rho = 1
  // and SCOR stays 1. With num = 4 and den = 3, d = 1.333, rho = 0.333 and SCOR = sqrt(1.333 /
  // 0.667) = 1.414.
  if (rho > 0.0 && rho < 1.0) scor = std::sqrt((1.0 + rho) / (1.0 - rho));
  stats.Durbin_Watson[n] = static_cast<float>(d);
  stats.SCOR[n] = static_cast<float>(scor);
}

// The Durbin-Watson statistic and SCOR of pattern n from Residuals, in the order of the points.
void Serial_Correlation_Of_Residuals(int n, int npts, const Pattern_Arrays_Type& pa, Pattern_Statistics_Type& stats) {
  Serial_Sums sums;
  // A skipped point does not reset the sums, so the first point after a gap is differenced against
  // the last one used before it.
  for (int i = 1; i <= npts; ++i)
    if (!Point_Skipped(pa.KR(i, n))) sums.Add(Residuals[static_cast<std::size_t>(i - 1)]);
  Set_Serial_Correlation(n, sums, stats);
}

}  // namespace

void Calc_Pattern_Statistics(int n, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                             const Pattern_Arrays_Type& points, Pattern_Statistics_Type& stats,
                             bool yc_holds_background) {
  const Pattern_Arrays_Type& pa = points;
  const int npts = Point_Count(n, patterns, points);
  // Each point's terms and weighted residual, taken on the sweep's threads in blocks of points;
  // the sums then go through the points in order, as one pass over them would take them.
  struct Point_Terms {
    double yo, abs_net, w_d2, w_yo2, w_net2, abs_d;
  };
  static std::vector<Point_Terms> terms;  // the run's thread only
  // The buffer only grows, so entries past npts may be left from a longer pattern. Clamping at 0
  // keeps a negative count from turning into a huge unsigned size.
  if (terms.size() < static_cast<std::size_t>(std::max(npts, 0))) terms.resize(static_cast<std::size_t>(npts));
  // Both buffers must reach full size before the threaded pass, since its blocks write by index
  // and a resize could move the storage.
  if (Residuals.size() < terms.size()) Residuals.resize(terms.size());
  Run_Sweep_Ranges(1, npts, Block, [&](int from, int to) {
    for (int i = from; i <= to; ++i) {
      const double yo = pa.Y(i, n);
      const double b = pa.BK(i, n);
      const double yc = yc_holds_background ? pa.YC(i, n) : pa.YC(i, n) + b;
      const double var = pa.VAR(i, n);
      // Zero weight drops the point from the weighted sums only; it still counts in N, SumYobs and
      // the Rp sums.
      const double w = var > 0.0 ? 1.0 / var : 0.0;
      const double d = yo - yc;
      const double net = yo - b;
      terms[static_cast<std::size_t>(i - 1)] = {yo,          std::fabs(net), w * d * d,
                                                w * yo * yo, w * net * net,  std::fabs(d)};
      Residuals[static_cast<std::size_t>(i - 1)] = var > 0.0 ? d / std::sqrt(var) : 0.0;  // as Weighted_Residual
    }
  });
  Agreement_Factors all{}, bragg{};
  double abs_all = 0.0, abs_bragg = 0.0;
  auto add = [](Agreement_Factors& f, double& a, const Point_Terms& t) {
    ++f.N;
    f.SumYobs += t.yo;
    f.SumYnet += t.abs_net;
    f.Residual += t.w_d2;
    f.SumWYobs2 += t.w_yo2;
    f.SumWYnet2 += t.w_net2;
    a += t.abs_d;
  };
  // The serial correlation's sums in the same pass: each sum still takes the points in order.
  Serial_Sums serial;
  // Summing here rather than in the blocks keeps the floating-point rounding independent of how
  // the points were split.
  for (int i = 1; i <= npts; ++i) {
    const Point_Reflections r = pa.KR(i, n);
    if (Point_Skipped(r)) continue;
    const Point_Terms& t = terms[static_cast<std::size_t>(i - 1)];
    add(all, abs_all, t);
    // Order_Reflections leaves {0, 0} at a point that no reflection window holds; it counts in all
    // but not in bragg.
    if (!(r.First == 0 && r.Last == 0)) add(bragg, abs_bragg, t);
    serial.Add(Residuals[static_cast<std::size_t>(i - 1)]);
  }
  const int shared_by = std::max(pcr.NPATT, 1);
  // The share may be fractional: 25 refined parameters over 2 patterns take 12.5 from N in both
  // point sets.
  const double p = static_cast<double>(pcr.Num_Refined) / shared_by;
  for (int k = 0; k < 2; ++k) {
    Agreement_Factors& f = k == 0 ? all : bragg;
    const double a = k == 0 ? abs_all : abs_bragg;
    f.Dof = static_cast<double>(f.N) - p;
    // f.Dof keeps its sign for the listing while the factors use the clamped value: N = 10 with p
    // = 12.5 stores -2.5 and gives Rexp = 0 and Chi2 = 0.
    const double dof = std::max(f.Dof, 0.0);
    f.Rp = static_cast<float>(100.0 * Quotient(a, f.SumYobs));
    f.cRp = static_cast<float>(100.0 * Quotient(a, f.SumYnet));
    f.Rwp = static_cast<float>(100.0 * std::sqrt(Quotient(f.Residual, f.SumWYobs2)));
    f.cRwp = static_cast<float>(100.0 * std::sqrt(Quotient(f.Residual, f.SumWYnet2)));
    f.Rexp = static_cast<float>(100.0 * std::sqrt(Quotient(dof, f.SumWYobs2)));
    f.cRexp = static_cast<float>(100.0 * std::sqrt(Quotient(dof, f.SumWYnet2)));
    // Chi2 equals (Rwp / Rexp)^2 when the divisors are positive: Residual 200, SumWYobs2 20000 and
    // dof 50 give Rwp 10, Rexp 5 and Chi2 4.
    f.Chi2 = static_cast<float>(Quotient(f.Residual, dof));
  }
  stats.All[n] = all;
  stats.Bragg[n] = bragg;
  Set_Serial_Correlation(n, serial, stats);
}

// Updates only Durbin_Watson and SCOR; All and Bragg keep their earlier values. It overwrites the
// shared Residuals, so it must not overlap another statistics call.
void Calc_Serial_Correlation(int n, const PCR_Pattern_List& patterns, const Pattern_Arrays_Type& points,
                             Pattern_Statistics_Type& stats, bool yc_holds_background) {
  const int npts = Point_Count(n, patterns, points);
  if (Residuals.size() < static_cast<std::size_t>(std::max(npts, 0))) Residuals.resize(static_cast<std::size_t>(npts));
  Run_Sweep_Ranges(1, npts, Block, [&](int from, int to) {
    for (int i = from; i <= to; ++i)
      Residuals[static_cast<std::size_t>(i - 1)] = Weighted_Residual(i, n, yc_holds_background, points);
  });
  Serial_Correlation_Of_Residuals(n, npts, points, stats);
}

// Returns 0 when the degrees of freedom were not positive, so 0 does not mean a perfect fit.
float Pattern_Chi2(int n, const Pattern_Statistics_Type& stats) { return stats.All[n].Chi2; }

void List_Cycle_R_Factors(int n, bool list, bool final, int cycle, const std::string& method,
                          const PCR_Control_Type& pcr, const Pattern_Statistics_Type& stats) {
  using quellix::system::Write_Format_To_Unit;
  const Agreement_Factors& all = stats.All[n];
  const Agreement_Factors& bragg = stats.Bragg[n];
  const float d = stats.Durbin_Watson[n];
  const float scor = stats.SCOR[n];
  for (int unit : {Listing_Unit, Summary_Unit}) {
    // The unit numbers are literals here and must agree with Listing_Unit and Summary_Unit for
    // list and final to select the right output.
    if ((unit == 7 && !list) || (unit == 8 && !final)) continue;
    Write_Format_To_Unit(unit, "(/,A,I3)", " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:", n);
    Write_Format_To_Unit(unit, "(/,A,I4,A,I4)", " => Cycle: ", cycle, "  => MaxCycle: ", pcr.NCY);
    Write_Format_To_Unit(unit, "(A,F12.2)", " => N-P+C: ", all.Dof);
    Write_Format_To_Unit(unit, "(A,I3)", " => R-factors (not corrected for background) for Pattern: ", n);
    // The arguments must follow the format: four label and value pairs, then two strings for the
    // spacer and the method.
    Write_Format_To_Unit(unit, "(4(A,F8.2),2A)", " => Rp: ", all.Rp, "  Rwp: ", all.Rwp, "  Rexp: ", all.Rexp,
                         "  Chi2: ", all.Chi2, "  ", method);
    Write_Format_To_Unit(unit, "(A,I3)", " => Conventional Rietveld R-factors for Pattern: ", n);
    // Chi2 repeats the value above because subtracting the background changes only the divisors of
    // the R-factors, not the residual.
    Write_Format_To_Unit(unit, "(4(A,F8.2))", " => cRp: ", all.cRp, "  cRwp: ", all.cRwp, "  cRexp: ", all.cRexp,
                         "  Chi2: ", all.Chi2);
    Write_Format_To_Unit(unit, "(A,F10.4)", " => Durbin-Watson Stat.: ", d);
    Write_Format_To_Unit(unit, "(A,F10.4)", " => SCOR (serial correlation): ", scor);
    Write_Format_To_Unit(unit, "(/,A,I3)",
                         " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:", n);
    Write_Format_To_Unit(unit, "(A,F12.2)", " => N-P+C: ", bragg.Dof);
    Write_Format_To_Unit(unit, "(4(A,F8.2))", " => Rp: ", bragg.Rp, "  Rwp: ", bragg.Rwp, "  Rexp: ", bragg.Rexp,
                         "  Chi2: ", bragg.Chi2);
    Write_Format_To_Unit(unit, "(4(A,F8.2))", " => cRp: ", bragg.cRp, "  cRwp: ", bragg.cRwp, "  cRexp: ", bragg.cRexp,
                         "  Chi2: ", bragg.Chi2);
  }
  // Stands outside the unit loop, so the records are written once per call, whatever list says.
  if (final && pcr.Rpa > 0) {
    Write_Format_To_Unit(Rpa_Unit, "(A,I3,4F10.3)", "RFAR ", n, all.Rp, all.Rwp, all.Rexp, all.Chi2);
    Write_Format_To_Unit(Rpa_Unit, "(A,I3,4F10.3)", "RFAC ", n, all.cRp, all.cRwp, all.cRexp, all.Chi2);
    Write_Format_To_Unit(Rpa_Unit, "(A,I3,2F10.4)", "SCOR ", n, d, scor);
  }
}

}  // namespace tarnvale
