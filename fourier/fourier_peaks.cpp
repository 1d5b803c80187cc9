// Density peaks of the map: the search for the highest maxima, their site-occupancy factors, the
// peaks file and the summary blocks of the listing.
#include <algorithm>
#include <cmath>

#include "fourier_state.h"
#include "spacegroups/orbits.h"
#include "system/format_engine.h"

namespace fourier {

namespace {

// Squared distance in angstroms between two fractional positions, the difference taken to the
// nearest lattice vector.
double Distance2(const quellix::metrics::Cell_Type& cell, const std::array<double, 3>& a, const std::array<float, 3>& b) {
  double d[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = a[i] - b[i];
    d[i] -= std::round(d[i]);
  }
  double s = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += d[i] * cell.GD[i][j] * d[j];
  return s;
}

// Offset of the vertex of the parabola through (-1, m), (0, c), (1, p), in grid steps.
double Vertex(double m, double c, double p) {
  const double den = m - 2 * c + p;
  if (den >= 0) return 0;
  return std::clamp(0.5 * (m - p) / den, -0.5, 0.5);
}

}  // namespace

const std::array<std::string, 6> Map_Kind_Names = {"Fourier Fo     ", "Fourier Fc     ", "Differ. (Fo-Fc)",
                                                   "Patterson (Fo) ", "Patterson (Fc) ", "Fourier (A,B)  "};

void Search_Density_Peaks(const std::vector<float>& rho, const std::array<int, 3>& grid,
                          const quellix::spacegroups::Spg_Type& spg, const quellix::metrics::Cell_Type& cell, int& n,
                          std::vector<std::array<float, 5>>& peaks) {
  peaks.clear();
  const int wanted = std::max(n, 0);
  n = 0;
  const int nx = grid[0], ny = grid[1], nz = grid[2];
  if (wanted == 0 || rho.size() != static_cast<std::size_t>(nx) * ny * nz || rho.empty()) return;
  const auto at = [&](int i, int j, int k) {
    i = (i % nx + nx) % nx;
    j = (j % ny + ny) % ny;
    k = (k % nz + nz) % nz;
    return rho[static_cast<std::size_t>(i) + static_cast<std::size_t>(nx) * (j + static_cast<std::size_t>(ny) * k)];
  };
  struct Candidate {
    float value;
    std::array<double, 3> x;
  };
  std::vector<Candidate> maxima;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const float c = at(i, j, k);
        bool top = true;
        // Strictly above the neighbours that come earlier, not below the later ones: a flat top
        // counts once.
        for (int dk = -1; dk <= 1 && top; ++dk)
          for (int dj = -1; dj <= 1 && top; ++dj)
            for (int di = -1; di <= 1 && top; ++di) {
              if (di == 0 && dj == 0 && dk == 0) continue;
              const float v = at(i + di, j + dj, k + dk);
              const bool earlier = dk < 0 || (dk == 0 && (dj < 0 || (dj == 0 && di < 0)));
              if (earlier ? v >= c : v > c) top = false;
            }
        if (!top) continue;
        const double ox = Vertex(at(i - 1, j, k), c, at(i + 1, j, k));
        const double oy = Vertex(at(i, j - 1, k), c, at(i, j + 1, k));
        const double oz = Vertex(at(i, j, k - 1), c, at(i, j, k + 1));
        std::array<double, 3> x{(i + ox) / nx, (j + oy) / ny, (k + oz) / nz};
        for (auto& xi : x) xi -= std::floor(xi);
        maxima.push_back({c, x});
      }
  std::stable_sort(maxima.begin(), maxima.end(), [](const Candidate& a, const Candidate& b) { return a.value > b.value; });
  // One peak per symmetry-independent position: a maximum within 0.5 angstrom of an image of a
  // peak already kept is that peak.
  for (const auto& m : maxima) {
    if (n == wanted) break;
    bool known = false;
    for (const auto& p : peaks) {
      for (const auto& op : spg.Operators) {
        std::array<float, 3> img{};
        for (int r = 0; r < 3; ++r)
          img[r] = static_cast<float>(op.Rotation[r][0] * p[0] + op.Rotation[r][1] * p[1] + op.Rotation[r][2] * p[2] +
                                      op.Translation[r]);
        if (Distance2(cell, m.x, img) < 0.25) {
          known = true;
          break;
        }
      }
      if (known) break;
    }
    if (known) continue;
    peaks.push_back({static_cast<float>(m.x[0]), static_cast<float>(m.x[1]), static_cast<float>(m.x[2]), m.value, 0});
    ++n;
  }
}

void Search_And_Write_Peaks() {
  auto& f = Fourier;
  f.Fourier_Error = false;
  f.Peak_List.clear();
  f.Peaks_Found = 0;
  if (f.Peak_Count <= 0) {
    Fourier_Error_Message(f.Peak_Count == 0 ? "Number of peaks to found is zero" : "Number of peaks to found is negative");
    return;
  }
  int n = f.Peak_Count;
  Search_Density_Peaks(f.Rho, f.Grid_Divisions, f.Fourier_SpG, f.Fourier_Cell, n, f.Peak_List);
  f.Peak_Count = f.Peaks_Found = n;
  for (auto& p : f.Peak_List) {
    p[4] = p[3];
    p[3] = quellix::spacegroups::Get_Occupancy_Factor({p[0], p[1], p[2]}, f.Fourier_SpG);
  }
  std::ofstream out(f.Pks_File_Name, std::ios::out | std::ios::trunc);
  if (!out) {
    Fourier_Error_Message("Opening the Peaks Information File: " + f.Pks_File_Name);
    return;
  }
  Write_Peak_Table(out);
  out.close();
  if (!out) Fourier_Error_Message("Writing the Peaks Information File: " + f.Pks_File_Name);
}

void Write_Peak_Table(std::ostream& out) {
  using quellix::system::Write_Format;
  const auto& f = Fourier;
  out << Write_Format("(t8,a,i5)", "Number of Peaks = ", f.Peaks_Found) << "\n \n";
  out << Write_Format("(t8,a,t16,a,t26,a,t36,a,t45,a,t54,a)", "Peak", "x/a", "y/b", "z/c", "Occ", "Density")
      << "\n \n";
  for (int i = 0; i < f.Peaks_Found; ++i) {
    const std::string label = "Pk_" + std::to_string(i + 1);
    const auto& p = f.Peak_List[i];
    out << std::string(11 - std::min<std::size_t>(11, label.size()), ' ') << label
        << Write_Format("(5f10.4)", p[0], p[1], p[2], p[3], p[4]) << '\n';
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
  out << Write_Format("(t8,a,f12.3,t38,a,f12.3)", "Average Den: ", f.Rho_Average, "  Sigma Den: ", f.Rho_Sigma)
      << '\n';
}

}  // namespace fourier
