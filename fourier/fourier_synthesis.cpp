// Fourier, difference and Patterson syntheses by the 3-D power-of-two FFT, and the map
// statistics.
#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <new>

#include "atoms/atom_listing.h"
#include "atoms/atoms_in_cell.h"
#include "densitymaps/rho_statistics.h"
#include "geometry/distance_listings.h"
#include "geometry/geometry_error.h"
#include "metrics/cell_io.h"
#include "settings/group_reports.h"
#include "fft/density_fft.h"
#include "fourier_state.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace fourier {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Index h of an axis of n points, n a power of two, brought into 0..n-1 (two's complement: -1
// becomes n - 1).
inline int Wrap(int h, int n) { return h & (n - 1); }

bool Power_Of_Two(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Whether the group holds an inversion (-x + t): a centrosymmetric group.
bool Has_Inversion(const quellix::spacegroups::Spg_Type& g) {
  for (const auto& op : g.Operators) {
    bool inversion = true;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) inversion = inversion && op.Rotation[i][j] == (i == j ? -1 : 0);
    if (inversion) return true;
  }
  return false;
}

}  // namespace

void Calc_Map_Statistics() {
  auto& f = Fourier;
  // The library's statistics of the map, on the map's own storage.
  quellix::densitymaps::Rho_Grid grid;
  grid.n1 = f.Grid_Divisions[0];
  grid.n2 = f.Grid_Divisions[1];
  grid.n3 = f.Grid_Divisions[2];
  grid.values = std::move(f.Rho);
  quellix::densitymaps::Rho_Statistics stats;
  quellix::densitymaps::Calc_Rho_Statistics(grid, stats);
  f.Rho = std::move(grid.values);
  f.Rho_Max = stats.maximum;
  f.Rho_Min = stats.minimum;
  f.Rho_Average = stats.average;
  f.Rho_Sigma = stats.sigma;
}

namespace {

// The coefficients of the map's kind for each reflection: Fo, Fc or Fo - Fc with the phase,
// Fo^2 or Fc^2 (Patterson maps), or A and B as read.
void Set_Map_Coefficients() {
  auto& f = Fourier;
  for (auto& r : f.Fourier_Reflections) {
    const double ph = r.Phase * Pi / 180.0;
    const float cs = static_cast<float>(std::cos(ph)), sn = static_cast<float>(std::sin(ph));
    switch (f.Map_Kind) {
      case 1:
        r.Aa = r.W * r.Fo * cs;
        r.Bb = r.W * r.Fo * sn;
        break;
      case 2:
        r.Aa = r.W * r.Fc * cs;
        r.Bb = r.W * r.Fc * sn;
        break;
      case 3:
        r.Aa = (r.Fo - r.Fc) * cs;
        r.Bb = (r.Fo - r.Fc) * sn;
        break;
      case 4:
        r.Aa = r.Fo * r.Fo;
        r.Bb = 0;
        break;
      case 5:
        r.Aa = r.Fc * r.Fc;
        r.Bb = 0;
        break;
      default:
        r.Aa = r.A;
        r.Bb = r.B;
        break;
    }
  }
}

// The place and phase factor of one equivalent of a reflection: h R and exp(-2 pi i h.t).
struct Equivalent {
  int h1, h2, h3;
  quellix::fft::Complex turn;
};

// Each coefficient is spread over its equivalents h R with the phase factor exp(-2 pi i h.t),
// and each equivalent's Friedel mate -h R receives the conjugate, so the sum runs over the whole
// sphere of reflections and the map's mean is F000/V; of each pair the member in the stored
// half is kept (both when h = 0). Where an operator maps h onto itself or onto -h (a centric
// zone, or every reflection of a centrosymmetric group) the symmetry gives the coefficient a
// second value, F(h) exp(-2 pi i h.t) or the conjugate of it; anomalous scattering (the
// imaginary f'' of every atom) makes it differ from F(h), and whichever were written last would
// win, breaking the map's symmetry. The coefficient is their mean, the part of F(h) that keeps
// the group's symmetry (in a centrosymmetric group the centrosymmetric part); returns the number
// of reflections whose coefficient that changed beyond rounding.
int Spread_Coefficients(std::vector<quellix::fft::Complex>& grid, const std::array<int, 3>& n, int half_x, float inv_v,
                        bool patterson, int& used) {
  const auto& f = Fourier;
  const int nx = n[0], ny = n[1], nz = n[2];
  const auto& ops = f.Fourier_SpG.Operators;
  const auto store = [&](int h, int k, int l, quellix::fft::Complex t) {
    const int i = Wrap(h, nx);
    if (i >= half_x) return;
    grid[i + static_cast<std::size_t>(half_x) * (Wrap(k, ny) + static_cast<std::size_t>(ny) * Wrap(l, nz))] = t;
  };
  std::vector<Equivalent> images(ops.size());
  int changed = 0;
  for (const auto& r : f.Fourier_Reflections) {
    if (r.S < f.S_Min || r.S > f.S_Max || f.Sigma_Cutoff * r.SFo > r.Fo) continue;
    ++used;
    const quellix::fft::Complex c(r.Aa * inv_v, r.Bb * inv_v);
    quellix::fft::Complex sum(0, 0);
    int routes = 0;
    for (std::size_t g = 0; g < ops.size(); ++g) {
      const auto& op = ops[g];
      const auto& R = op.Rotation;
      Equivalent& e = images[g];
      e.h1 = r.H * R[0][0] + r.K * R[1][0] + r.L * R[2][0];
      e.h2 = r.H * R[0][1] + r.K * R[1][1] + r.L * R[2][1];
      e.h3 = r.H * R[0][2] + r.K * R[1][2] + r.L * R[2][2];
      quellix::fft::Complex t = c;
      if (!patterson) {  // F squared of a Patterson map is the same on every equivalent
        const float arg = r.H * op.Translation[0] + r.K * op.Translation[1] + r.L * op.Translation[2];
        const float theta = static_cast<float>(-2.0 * Pi * arg);
        e.turn = quellix::fft::Complex(std::cos(theta), std::sin(theta));
        t = c * e.turn;
        if (e.h1 == r.H && e.h2 == r.K && e.h3 == r.L) {
          sum += t;
          ++routes;
        } else if (e.h1 == -r.H && e.h2 == -r.K && e.h3 == -r.L) {
          sum += std::conj(t);
          ++routes;
        }
      }
      store(e.h1, e.h2, e.h3, t);
      store(-e.h1, -e.h2, -e.h3, std::conj(t));
    }
    if (routes < 2) continue;
    // The places written again with the mean, unless it is F(h) to rounding.
    const quellix::fft::Complex mean = sum / static_cast<float>(routes);
    const float shift = std::abs(mean - c), size = std::abs(c);
    if (!(shift > 1.0e-6f * size)) continue;
    if (shift > 1.0e-4f * size) ++changed;
    for (const Equivalent& e : images) {
      const quellix::fft::Complex t = mean * e.turn;
      store(e.h1, e.h2, e.h3, t);
      store(-e.h1, -e.h2, -e.h3, std::conj(t));
    }
  }
  return changed;
}

// The listing's note of the reflections whose coefficient the symmetry changed.
void Report_Symmetric_Part(int changed) {
  if (changed == 0) return;
  if (Has_Inversion(Fourier.Fourier_SpG))
    Fourier_Info_Message("The structure factors of " + std::to_string(changed) +
                         " reflections have a part that no centrosymmetric density gives (anomalous "
                         "scattering): the map of the centrosymmetric group is made from their "
                         "centrosymmetric part");
  else
    Fourier_Info_Message("The structure factors of " + std::to_string(changed) +
                         " reflections have a part that the group's symmetry does not give them (anomalous "
                         "scattering, where a reflection's Friedel mate is also its equivalent): the map is "
                         "made from the part of each that keeps the group's symmetry");
}

}  // namespace

bool Map_Coefficient_Grid(const std::array<int, 3>& n, std::vector<quellix::fft::Complex>& half, int* used,
                          int* changed) {
  const auto& f = Fourier;
  // The map is real, so its coefficients are Hermitian: half of them (h = 0 to nx/2 along a)
  // hold them all, and the transform to the real map takes half the work.
  const int half_x = n[0] / 2 + 1;
  try {
    half.assign(static_cast<std::size_t>(half_x) * n[1] * n[2], quellix::fft::Complex(0, 0));
  } catch (const std::bad_alloc&) {
    return false;
  }
  int count = 0;
  const int symmetric =
      Spread_Coefficients(half, n, half_x, 1.0f / f.Fourier_Cell.Volume, f.Map_Kind == 4 || f.Map_Kind == 5, count);
  if (used) *used = count;
  if (changed) *changed = symmetric;
  return true;
}

bool Map_From_Coefficients(std::vector<quellix::fft::Complex>& half, const std::array<int, 3>& n,
                           std::vector<float>& rho) {
  const auto& f = Fourier;
  const std::size_t total = static_cast<std::size_t>(n[0]) * n[1] * n[2];
  try {
    rho.resize(total);  // every value is written by the transform
  } catch (const std::bad_alloc&) {
    return false;
  }
  int ifail = 0;
  quellix::fft::HFFT_Hermitian_To_Real(half, n, rho, ifail);
  if (ifail != 0) return false;
  const float f000 = f.F000_Value * (1.0f / f.Fourier_Cell.Volume);
  for (std::size_t i = 0; i < total; ++i) rho[i] = f.Map_Scale * (rho[i] + f000);
  return true;
}

std::size_t Map_Term_Count() {
  const auto& f = Fourier;
  std::size_t terms = 0;
  std::vector<std::array<int, 3>> places;
  for (const auto& r : f.Fourier_Reflections) {
    if (r.S < f.S_Min || r.S > f.S_Max || f.Sigma_Cutoff * r.SFo > r.Fo) continue;
    // The places of the class of h: every h R and its Friedel mate, each pair once.
    places.clear();
    for (const auto& op : f.Fourier_SpG.Operators) {
      const auto& R = op.Rotation;
      std::array<int, 3> p{};
      for (int j = 0; j < 3; ++j) p[j] = r.H * R[0][j] + r.K * R[1][j] + r.L * R[2][j];
      places.push_back(p);
      places.push_back({-p[0], -p[1], -p[2]});
    }
    std::sort(places.begin(), places.end());
    terms += static_cast<std::size_t>(std::unique(places.begin(), places.end()) - places.begin()) / 2;
  }
  return terms;
}

void Calc_Fourier_Map_FFT() {
  auto& f = Fourier;
  f.Fourier_Error = false;
  f.Reflections_Used = 0;
  f.Map_Limits = {0, 1, 0, 1, 0, 1};
  const int nx = f.Grid_Divisions[0], ny = f.Grid_Divisions[1], nz = f.Grid_Divisions[2];
  if (nx < 8 || ny < 8 || nz < 8 || std::int64_t{nx} * ny * nz > Max_Grid_Points) {
    Fourier_Error_Message("Grid of the map out of range");
    return;
  }
  if (!Power_Of_Two(nx) || !Power_Of_Two(ny) || !Power_Of_Two(nz)) {
    Fourier_Error_Message("The FFT refused the grid of the map");
    return;
  }
  f.Grid_Steps = {1.0f / nx, 1.0f / ny, 1.0f / nz};
  if (!(f.Fourier_Cell.Volume > 0)) {
    Fourier_Error_Message("Cell volume is not positive");
    return;
  }
  Set_Map_Coefficients();
  try {
    f.Rho.assign(static_cast<std::size_t>(nx) * ny * nz, 0.0f);
  } catch (const std::bad_alloc&) {
    Fourier_Error_Message("Allocating memory for RHO array");
    return;
  }
  std::vector<quellix::fft::Complex> grid;
  int changed = 0;
  if (!Map_Coefficient_Grid(f.Grid_Divisions, grid, &f.Reflections_Used, &changed)) {
    Fourier_Error_Message("Allocating memory for Re[RHO]");
    return;
  }
  Report_Symmetric_Part(changed);
  if (!Map_From_Coefficients(grid, f.Grid_Divisions, f.Rho)) {
    Fourier_Error_Message("The FFT refused the grid of the map");
    return;
  }
  Calc_Map_Statistics();
}

void Write_Fourier_Results(int unit) {
  using quellix::system::Write_Format;
  auto& f = Fourier;
  // Lines of this routine and the library's lists share the unit, record by record.
  quellix::system::Unit_Line_Buffer buffer(unit);
  std::ostream out(&buffer);
  const std::size_t m = std::min<std::size_t>(f.Map_Title.find_last_not_of(' ') + 1, 75);
  f.Short_Title = f.Map_Title.substr(0, f.Map_Title.empty() ? 0 : m);
  f.Short_Title.resize(80, ' ');
  if (m >= 73) f.Short_Title.replace(72, 8, "...     ");
  const auto header = [&](std::string_view title) {
    out << " !----\n !----  FOURIER  PROGRAM " << quellix::strings::Trim_Right(Version_Text) << '\n'
        << title << "\n !----  " << f.Short_Title.substr(0, f.Short_Title.find_last_not_of(' ') + 1) << "\n !----\n \n";
  };
  const auto trimmed = [](const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); };
  header(" !----     Files Information");
  const std::pair<const char*, const std::string*> on_disk[] = {{"  Input Data:  ", &f.Input_File_Name},
                                                                {" Output Data:  ", &f.Output_File_Name},
                                                                {" HKL- F Data:  ", &f.Fou_File_Name},
                                                                {"   Atom Data:  ", &f.Atm_File_Name}};
  for (const auto& [label, name] : on_disk) {
    std::error_code ec;
    const std::string file = trimmed(*name);
    if (!file.empty() && std::filesystem::is_regular_file(file, ec))
      out << Write_Format("(t8,a)", label + file) << '\n';
  }
  if (f.Keyword_Flags[Flag_Bin] == 1)
    out << Write_Format("(t8,a)", " Binary Data:  " + trimmed(f.Bin_File_Name)) << '\n';
  if (f.Keyword_Flags[Flag_Scan] == 1)
    out << Write_Format("(t8,a)", "  Peaks Data:  " + trimmed(f.Pks_File_Name)) << '\n';
  out << " \n";
  header(" !----     Cell parameters Information");
  quellix::metrics::Write_Cell_Info(f.Fourier_Cell, &unit);
  out << " \n";
  header(" !----     Space Group Information");
  quellix::settings::Report_SpaceGroup(f.Fourier_SpG, unit);
  out << " \n";
  header(" !----     FFT Information");
  Write_Map_Summary(out);
  out << " \n";
  if (!f.Fourier_Atoms.Atom.empty() && f.Fourier_Atoms.Natoms > 0) {
    header(" !----     Atoms Information");
    quellix::atoms::Write_Atom_List(f.Fourier_Atoms, 0, unit);
    out << " \n";
  }
  if (f.Peak_Count >= 1) {
    header(" !----     Scan Peaks Information");
    Write_Peak_Table(out);
    out << " \n";
  }
  if ((f.List_Mode == 1 || f.List_Mode == 3) && f.Fourier_Atoms.Natoms > 0) {
    header(" !----     Atoms List in the Unit Cell");
    quellix::atoms::Atom_List_Type cell_atoms;
    quellix::atoms::Expand_Atom_List_To_Cell(f.Fourier_SpG, f.Fourier_Atoms, cell_atoms, true);
    quellix::atoms::Write_Atom_List(cell_atoms, 0, unit);
    out << " \n";
  }
  if (f.Sf_List) {
    header(" !----     Structure factors list in the reflections file");
    out << " \n  LIST OF HKL AND STRUCTURE FACTORS READ FROM " << f.Fou_File_Name << '\n';
    out << "  ===================================================================== \n";
    out << " \n        H   K   L     Obs-SFactor   Calc-SFactor      Phase    2sinTheta/Lambda\n";
    for (const auto& r : f.Fourier_Reflections)
      out << Write_Format("(5x,3i4,3x,2f14.5,f14.3,f16.5)", r.H, r.K, r.L, r.Fo, r.Fc, r.Phase, r.S) << '\n';
    out << "\n\n\n";
  }
  if (f.List_Mode == 2 || f.List_Mode == 3) {
    header(" !----     List of Distance/Angles (Atoms - Peaks)");
    // The atoms with the number of a peak near them, then the peaks near no atom.
    std::vector<quellix::atoms::Peak_Type> peaks;
    peaks.reserve(f.Peak_List.size());
    for (const auto& p : f.Peak_List) peaks.push_back({p[0], p[1], p[2], p[4]});
    const int n_peaks = std::min<int>(f.Peaks_Found, static_cast<int>(peaks.size()));
    quellix::atoms::Atom_List_Type merged;
    quellix::atoms::Merge_Peaks_With_Atoms(f.Fourier_Cell, f.Fourier_Atoms, n_peaks, peaks, f.Fourier_SpG, merged);
    out << " \n   In the following list <Chem> corresponds to the number of the peak that \n"
           "   is close to a given atom, or to ** when no atom is close to the found peak\n";
    quellix::atoms::Write_Atom_List(merged, 0, unit);
    out << " \n";
    quellix::geometry::Reset_Error_Geometry();
    quellix::geometry::List_Distances_Angles(f.Dist_Max, f.Angle_Dist_Max, f.Fourier_Cell, f.Fourier_SpG, merged, unit);
    if (quellix::geometry::Err_Geometry)
      out << "\n" << quellix::geometry::Err_Geometry_Mess << "\n WARNING: Further distance calculations suppressed! \n";
    out << " \n";
  }
}

}  // namespace fourier
