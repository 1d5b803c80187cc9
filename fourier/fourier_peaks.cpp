// Density peaks of the map: the search for the highest maxima, their site-occupancy factors, the
// peaks file and the summary blocks of the listing.
#include <algorithm>
#include <cmath>

#include "densitymaps/rho_peaks.h"
#include "fourier_state.h"
#include "geometry/basic_measures.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "system/format_engine.h"
#include "system/checked_files.h"

namespace fourier {

namespace {

using quellix::Vec3f;

// Value of a column-major map of n points per axis at the periodic grid indices (from 0).
float At(const std::vector<float>& rho, const std::array<int, 3>& n, int i, int j, int k) {
  const auto wrap = [](int v, int m) { return ((v % m) + m) % m; };
  return rho[wrap(i, n[0]) +
             static_cast<std::size_t>(n[0]) * (wrap(j, n[1]) + static_cast<std::size_t>(n[1]) * wrap(k, n[2]))];
}

// The density of a peak in ten columns with four decimals, or in as many more as it needs to keep
// a blank before it (a Patterson map's densities reach 10^5 and more), so that every line reads
// as six words.
std::string Density_Field(float v) {
  for (int width = 10; width < 60; ++width) {
    std::string text = quellix::system::Write_Format("(f" + std::to_string(width) + ".4)", v);
    if (text[0] == ' ') return text;
  }
  return " " + quellix::system::Write_Format("(es12.4)", v);
}

}  // namespace

namespace {

// The quadratic through the map's logarithms (or values) at grid point c and its face and edge
// neighbours, as a Taylor expansion by central differences: c0 + g.d + d.H.d / 2. False when a
// value has the wrong sign for the logarithm and the values are not asked for.
struct Local_Fit {
  double c0 = 0, g[3] = {}, H[3][3] = {};
};
bool Fit_At(const std::vector<float>& rho, const std::array<int, 3>& n, const int c[3], double sign, bool logs,
            Local_Fit& fit) {
  bool ok = true;
  const auto f = [&](int dx, int dy, int dz) {
    const double v = sign * At(rho, n, c[0] + dx, c[1] + dy, c[2] + dz);
    if (!logs) return v;
    if (!(v > 0)) {
      ok = false;
      return 0.0;
    }
    return std::log(v);
  };
  static constexpr int E[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  fit.c0 = f(0, 0, 0);
  for (int a = 0; a < 3; ++a) {
    const double up = f(E[a][0], E[a][1], E[a][2]), down = f(-E[a][0], -E[a][1], -E[a][2]);
    fit.g[a] = (up - down) / 2;
    fit.H[a][a] = up + down - 2 * fit.c0;
    for (int b = a + 1; b < 3; ++b) {
      const int p[3] = {E[a][0] + E[b][0], E[a][1] + E[b][1], E[a][2] + E[b][2]};
      const int m[3] = {E[a][0] - E[b][0], E[a][1] - E[b][1], E[a][2] - E[b][2]};
      fit.H[a][b] = fit.H[b][a] =
          (f(p[0], p[1], p[2]) - f(m[0], m[1], m[2]) - f(-m[0], -m[1], -m[2]) + f(-p[0], -p[1], -p[2])) / 4;
    }
  }
  return ok;
}

// The stationary point d of a fit with a maximum there (H negative definite), by Cramer's rule.
bool Fit_Maximum(const Local_Fit& fit, double d[3]) {
  const auto& H = fit.H;
  const double det = H[0][0] * (H[1][1] * H[2][2] - H[1][2] * H[2][1]) -
                     H[0][1] * (H[1][0] * H[2][2] - H[1][2] * H[2][0]) +
                     H[0][2] * (H[1][0] * H[2][1] - H[1][1] * H[2][0]);
  if (!(H[0][0] < 0 && H[0][0] * H[1][1] - H[0][1] * H[1][0] > 0 && det < 0)) return false;
  const double b[3] = {-fit.g[0], -fit.g[1], -fit.g[2]};
  for (int col = 0; col < 3; ++col) {
    double m[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = j == col ? b[i] : H[i][j];
    d[col] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
              m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
             det;
  }
  return std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]);
}

}  // namespace

Interpolated_Peak Interpolate_Peak(const std::vector<float>& rho, const std::array<int, 3>& n,
                                   const std::array<float, 3>& x) {
  int c[3];
  for (int a = 0; a < 3; ++a) c[a] = static_cast<int>(std::lround(x[a] * n[a]));
  const float centre = At(rho, n, c[0], c[1], c[2]);
  const double sign = centre < 0 ? -1.0 : 1.0;
  Interpolated_Peak peak;
  for (int a = 0; a < 3; ++a) peak.x[a] = static_cast<float>(((c[a] % n[a]) + n[a]) % n[a]) / n[a];
  peak.height = centre;
  // A peak of Gaussian shape is a quadratic in the logarithm; where a neighbour has the other
  // sign the values themselves are fitted. A maximum more than half a step away is fitted again
  // around the grid point nearest it.
  for (int pass = 0; pass < 3; ++pass) {
    Local_Fit fit;
    bool logs = Fit_At(rho, n, c, sign, true, fit);
    if (!logs) Fit_At(rho, n, c, sign, false, fit);
    double d[3];
    if (!Fit_Maximum(fit, d) || std::fabs(d[0]) > 2 || std::fabs(d[1]) > 2 || std::fabs(d[2]) > 2) return peak;
    const int step[3] = {static_cast<int>(std::lround(d[0])), static_cast<int>(std::lround(d[1])),
                         static_cast<int>(std::lround(d[2]))};
    if (pass < 2 && (step[0] != 0 || step[1] != 0 || step[2] != 0)) {
      for (int a = 0; a < 3; ++a) c[a] += step[a];
      continue;
    }
    if (std::fabs(d[0]) > 1 || std::fabs(d[1]) > 1 || std::fabs(d[2]) > 1) return peak;
    for (int a = 0; a < 3; ++a) {
      const double v = (c[a] + d[a]) / n[a];
      peak.x[a] = static_cast<float>(v - std::floor(v));
      if (peak.x[a] >= 1.0f) peak.x[a] = 0.0f;
    }
    const double top = fit.c0 + 0.5 * (fit.g[0] * d[0] + fit.g[1] * d[1] + fit.g[2] * d[2]);
    peak.height = static_cast<float>(sign * (logs ? std::exp(top) : top));
    return peak;
  }
  return peak;
}

std::array<float, 3> Nearest_Site(const std::array<float, 3>& x, const quellix::spacegroups::Spg_Type& spg,
                                  const quellix::metrics::Cell_Type& cell, float tolerance) {
  Vec3f site{x[0], x[1], x[2]};
  // The images within the tolerance are the site-symmetry group's; their mean is the point of
  // the site nearest x. Twice over, for a point that first meets only part of that group.
  for (int pass = 0; pass < 2; ++pass) {
    Vec3f sum{};
    int count = 0;
    for (const auto& op : spg.Operators) {
      Vec3f y = quellix::spacegroups::Apply_Symmetry_Operator(op, site);
      Vec3f d{};
      for (int a = 0; a < 3; ++a) {
        y[a] -= std::round(y[a] - site[a]);
        d[a] = y[a] - site[a];
      }
      if (quellix::geometry::Calc_Distance_Cell(Vec3f{}, d, cell) > tolerance) continue;
      for (int a = 0; a < 3; ++a) sum[a] += y[a];
      ++count;
    }
    if (count == 0) break;
    for (int a = 0; a < 3; ++a) site[a] = sum[a] / count;
  }
  std::array<float, 3> result{};
  for (int a = 0; a < 3; ++a) {
    float v = site[a] - std::floor(site[a]);
    if (std::fabs(v) < 1.0e-6f || std::fabs(1.0f - v) < 1.0e-6f) v = 0.0f;
    result[a] = v;
  }
  return result;
}

bool Patterson_Group(const quellix::spacegroups::Spg_Type& spg, quellix::spacegroups::Spg_Type& patterson) {
  namespace sg = quellix::spacegroups;
  std::vector<std::string> generators;
  const auto add = [&](const quellix::Mat3i& r, const Vec3f& t) {
    const std::string text = sg::Format_Operator_Text(r, t);
    if (std::find(generators.begin(), generators.end(), text) == generators.end()) generators.push_back(text);
  };
  const quellix::Mat3i identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  add(identity, {});
  add(quellix::Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {});
  for (const auto& op : spg.Operators) add(op.Rotation, {});
  for (const auto& c : spg.Centring_Vectors) add(identity, c);
  sg::Reset_Error_Symmetry();
  sg::Set_SpaceGroup(" ", patterson, &generators, static_cast<int>(generators.size()), "GEN");
  const bool ok = !sg::Symmetry_Error_Flag && !patterson.Operators.empty();
  sg::Reset_Error_Symmetry();
  return ok;
}

const std::array<std::string, 6> Map_Kind_Names = {"Fourier Fo     ", "Fourier Fc     ", "Differ. (Fo-Fc)",
                                                   "Patterson (Fo) ", "Patterson (Fc) ", "Fourier (A,B)  "};

void Search_Density_Peaks(const std::vector<float>& rho, const std::array<int, 3>& grid,
                          const quellix::spacegroups::Spg_Type& spg, const quellix::metrics::Cell_Type& cell, int& n,
                          std::vector<std::array<float, 5>>& peaks) {
  peaks.clear();
  const int wanted = std::max(n, 0);
  n = 0;
  if (wanted == 0 || rho.empty() || rho.size() != static_cast<std::size_t>(grid[0]) * grid[1] * grid[2]) return;
  quellix::densitymaps::Rho_Grid map;
  map.n1 = grid[0], map.n2 = grid[1], map.n3 = grid[2];
  map.values = rho;
  quellix::densitymaps::Rho_Peak_List list(5, wanted);
  n = wanted;
  quellix::densitymaps::Search_Rho_Peaks(map, spg, cell, n, list, true);
  // Each peak where the map has it between the grid points, with its height there, moved onto
  // the site it lies on. A grid of powers of two holds no third of a cell, so the image of a peak
  // in the asymmetric unit can lie between grid points while another lies on them (a peak on a
  // three-fold axis of a hexagonal cell): the peak is interpolated at its image nearest to grid
  // points, and listed at the image of its site nearest to where the search put it.
  const auto& ops = spg.Operators;
  for (int p = 1; p <= n; ++p) {
    const Vec3f found{list(1, p), list(2, p), list(3, p)};
    Vec3f nearest_grid = found;
    double offset = 1e30;
    for (const auto& op : ops) {
      const Vec3f y = quellix::spacegroups::Apply_Symmetry_Operator(op, found);
      double e = 0;
      for (int a = 0; a < 3; ++a) {
        const double steps = y[a] * grid[a];
        e += (steps - std::round(steps)) * (steps - std::round(steps));
      }
      if (e < offset - 1e-9) offset = e, nearest_grid = y;
    }
    const Interpolated_Peak top = Interpolate_Peak(rho, grid, {nearest_grid[0], nearest_grid[1], nearest_grid[2]});
    const auto site = Nearest_Site(top.x, spg, cell, quellix::densitymaps::Rho_Peak_Merge_Distance);
    Vec3f listed{site[0], site[1], site[2]};
    double distance = 1e30;
    for (const auto& op : ops) {
      Vec3f y = quellix::spacegroups::Apply_Symmetry_Operator(op, Vec3f{site[0], site[1], site[2]});
      Vec3f d{};
      for (int a = 0; a < 3; ++a) {
        y[a] -= std::floor(y[a]);
        if (y[a] >= 1.0f - 1.0e-6f) y[a] = 0.0f;
        d[a] = y[a] - found[a];
        d[a] -= std::round(d[a]);
      }
      const double r = quellix::geometry::Calc_Distance_Cell(Vec3f{}, d, cell);
      if (r < distance - 1e-6) distance = r, listed = y;
    }
    peaks.push_back({listed[0], listed[1], listed[2], top.height, 0.0f});
  }
}

void Search_And_Write_Peaks() {
  auto& f = Fourier;
  f.Fourier_Error = false;
  f.Peak_List.clear();
  f.Peaks_Found = 0;
  if (f.Peak_Count <= 0) {
    Fourier_Error_Message(f.Peak_Count == 0 ? "Number of peaks to found is zero"
                                            : "Number of peaks to found is negative");
    return;
  }
  // A Patterson map has the symmetry of the Laue group with the lattice's centring, whatever the
  // translations of the crystal's group: its vectors are searched, and their sites counted, in it.
  quellix::spacegroups::Spg_Type patterson;
  const bool vectors = (f.Map_Kind == 4 || f.Map_Kind == 5) && Patterson_Group(f.Fourier_SpG, patterson);
  const auto& group = vectors ? patterson : f.Fourier_SpG;
  if (vectors)
    Fourier_Info_Message("The peaks of the Patterson map are searched in its own symmetry, " +
                         std::string(group.HM_Symbol == "Unknown" ? group.Laue_Class : group.HM_Symbol));
  int n = f.Peak_Count;
  Search_Density_Peaks(f.Rho, f.Grid_Divisions, group, f.Fourier_Cell, n, f.Peak_List);
  f.Peak_Count = f.Peaks_Found = n;
  for (auto& p : f.Peak_List) {
    p[4] = p[3];
    p[3] = quellix::spacegroups::Get_Occupancy_Factor({p[0], p[1], p[2]}, group);
  }
  std::ofstream out(f.Pks_File_Name, std::ios::out | std::ios::trunc);
  if (!out) {
    Fourier_Error_Message("Opening the Peaks Information File: " + f.Pks_File_Name);
    return;
  }
  Write_Peak_Table(out);
  if (!quellix::system::Close_Written_Stream(out, f.Pks_File_Name))
    Fourier_Error_Message("Writing the Peaks Information File: " + f.Pks_File_Name);
}

void Write_Peak_Table(std::ostream& out) {
  using quellix::system::Write_Format;
  const auto& f = Fourier;
  out << Write_Format("(t8,a,i5)", "Number of Peaks = ", f.Peaks_Found) << "\n \n";
  out << Write_Format("(t8,a,t16,a,t26,a,t36,a,t45,a,t54,a)", "Peak", "x/a", "y/b", "z/c", "Occ", "Density") << "\n \n";
  for (int i = 0; i < f.Peaks_Found; ++i) {
    const std::string label = "Pk_" + std::to_string(i + 1);
    const auto& p = f.Peak_List[i];
    out << std::string(11 - std::min<std::size_t>(11, label.size()), ' ') << label
        << Write_Format("(4f10.4)", p[0], p[1], p[2], p[3]) << Density_Field(p[4]) << '\n';
  }
}

void Write_Map_Summary(std::ostream& out) {
  using quellix::system::Write_Format;
  const auto& f = Fourier;
  const auto& g = f.Grid_Divisions;
  out << Write_Format("(t8,a,a)", "Type: ", Map_Kind_Names[std::clamp(f.Map_Kind, 1, 6) - 1]) << "\n \n";
  out << Write_Format("(t8,a,i4,t40,a,f6.3)", "Grid Dimensions:    Nx = ", g[0], "Dx = ", 1.0f / g[0]) << '\n';
  out << Write_Format("(t28,a,i4,t40,a,f6.3)", "Ny = ", g[1], "Dy = ", 1.0f / g[1]) << '\n';
  out << Write_Format("(t28,a,i4,t40,a,f6.3)", "Nz = ", g[2], "Dz = ", 1.0f / g[2]) << "\n \n";
  out << Write_Format("(t8,a,i8)", "Reflections used: ", f.Reflections_Used) << "\n \n";
  const char* names[3][2] = {{"H max = ", "H min = "}, {"K max = ", "K min = "}, {"L max = ", "L min = "}};
  for (int i = 0; i < 3; ++i)
    out << Write_Format("(t28,2(a,i4,a))", names[i][0], f.Hkl_Limits[2 * i + 1], "     ", names[i][1],
                        f.Hkl_Limits[2 * i], "     ")
        << '\n';
  out << " \n" << Write_Format("(t8,a,f10.3,t38,a,f10.3)", "F000 = ", f.F000_Value, "Scale = ", f.Map_Scale) << "\n \n";
  out << Write_Format("(t8,a,f12.3,t38,a,f12.3)", "Density Max: ", f.Rho_Max, "Density Min: ", f.Rho_Min) << '\n';
  out << Write_Format("(t8,a,f12.3,t38,a,f12.3)", "Average Den: ", f.Rho_Average, "  Sigma Den: ", f.Rho_Sigma) << '\n';
}

}  // namespace fourier
