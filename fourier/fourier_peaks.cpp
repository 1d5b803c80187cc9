// Density peaks of the map: the search for the highest maxima, their site-occupancy factors, the
// peaks file and the summary blocks of the listing.
#include <algorithm>
#include <cmath>

#include "densitymaps/rho_peaks.h"
#include "fourier_state.h"
#include "spacegroups/orbits.h"
#include "system/format_engine.h"
#include "system/checked_files.h"

namespace fourier {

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
  for (int p = 1; p <= n; ++p) peaks.push_back({list(1, p), list(2, p), list(3, p), list(4, p), 0.0f});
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
  out << Write_Format("(t8,a,f12.3,t38,a,f12.3)", "Average Den: ", f.Rho_Average, "  Sigma Den: ", f.Rho_Sigma) << '\n';
}

}  // namespace fourier
