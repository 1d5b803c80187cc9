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

inline int Wrap(int h, int n) {
  const int r = h % n;
  return r < 0 ? r + n : r;
}

// The inversion centre x0 of a centrosymmetric group (its operator -x + t fixes x0 = t/2), or
// false for an acentric one.
bool Inversion_Centre(const quellix::spacegroups::Spg_Type& g, std::array<double, 3>& x0) {
  for (const auto& op : g.Operators) {
    bool inversion = true;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) inversion = inversion && op.Rotation[i][j] == (i == j ? -1 : 0);
    if (!inversion) continue;
    for (int i = 0; i < 3; ++i) x0[i] = 0.5 * op.Translation[i];
    return true;
  }
  return false;
}

// The centrosymmetric part of a coefficient of a group with its inversion centre at x0: the
// structure factor of a centrosymmetric density is exp(2 pi i h.x0) times a real number, and
// anomalous scattering adds a part at right angles to it (the imaginary f'' of every atom),
// which no centrosymmetric map holds. True when that part was more than rounding.
bool Keep_Centrosymmetric_Part(const Fourier_Reflection& r, const std::array<double, 3>& x0, float& a, float& b) {
  const double theta = 2.0 * Pi * (r.H * x0[0] + r.K * x0[1] + r.L * x0[2]);
  const std::complex<double> turn = std::polar(1.0, theta);
  const std::complex<double> c(a, b);
  const std::complex<double> along = c / turn;
  const std::complex<double> kept = turn * along.real();
  a = static_cast<float>(kept.real());
  b = static_cast<float>(kept.imag());
  return std::fabs(along.imag()) > 1.0e-4 * std::abs(c);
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

// A centrosymmetric group's map is made from the centrosymmetric part of its coefficients, so
// that the map keeps the group's symmetry when the structure factors carry anomalous terms
// (otherwise a Friedel mate and the inversion's image of one reflection would give one grid
// place two different terms).
void Keep_Centrosymmetric_Coefficients() {
  auto& f = Fourier;
  std::array<double, 3> centre{};
  if (Inversion_Centre(f.Fourier_SpG, centre)) {
    int changed = 0;
    for (auto& r : f.Fourier_Reflections)
      if (Keep_Centrosymmetric_Part(r, centre, r.Aa, r.Bb)) ++changed;
    if (changed > 0)
      Fourier_Info_Message("The structure factors of " + std::to_string(changed) +
                           " reflections have a part that no centrosymmetric density gives (anomalous "
                           "scattering): the map of the centrosymmetric group is made from their "
                           "centrosymmetric part");
  }
}

// Each coefficient is spread over its equivalents h R with the phase factor exp(-2 pi i h.t),
// and each equivalent's Friedel mate -h R receives the conjugate, so the sum runs over the whole
// sphere of reflections and the map's mean is F000/V; of each pair the member in the stored
// half is kept (both when h = 0).
void Spread_Coefficients(std::vector<quellix::fft::Complex>& grid, int half_x, float inv_v, bool patterson) {
  auto& f = Fourier;
  const int nx = f.Grid_Divisions[0], ny = f.Grid_Divisions[1], nz = f.Grid_Divisions[2];
  const auto& ops = f.Fourier_SpG.Operators;
  const auto store = [&](int h, int k, int l, quellix::fft::Complex t) {
    const int i = Wrap(h, nx);
    if (i >= half_x) return;
    grid[i + static_cast<std::size_t>(half_x) * (Wrap(k, ny) + static_cast<std::size_t>(ny) * Wrap(l, nz))] = t;
  };
  for (const auto& r : f.Fourier_Reflections) {
    if (r.S < f.S_Min || r.S > f.S_Max || f.Sigma_Cutoff * r.SFo > r.Fo) continue;
    ++f.Reflections_Used;
    const quellix::fft::Complex c(r.Aa * inv_v, r.Bb * inv_v);
    for (const auto& op : ops) {
      const auto& R = op.Rotation;
      const int h1 = r.H * R[0][0] + r.K * R[1][0] + r.L * R[2][0];
      const int h2 = r.H * R[0][1] + r.K * R[1][1] + r.L * R[2][1];
      const int h3 = r.H * R[0][2] + r.K * R[1][2] + r.L * R[2][2];
      quellix::fft::Complex t = c;
      if (!patterson) {
        const float arg = r.H * op.Translation[0] + r.K * op.Translation[1] + r.L * op.Translation[2];
        const float theta = static_cast<float>(-2.0 * Pi * arg);
        t = c * quellix::fft::Complex(std::cos(theta), std::sin(theta));
      }
      store(h1, h2, h3, t);
      store(-h1, -h2, -h3, std::conj(t));
    }
  }
}

}  // namespace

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
  f.Grid_Steps = {1.0f / nx, 1.0f / ny, 1.0f / nz};
  const std::size_t total = static_cast<std::size_t>(nx) * ny * nz;

  const float volume = f.Fourier_Cell.Volume;
  if (!(volume > 0)) {
    Fourier_Error_Message("Cell volume is not positive");
    return;
  }
  const float inv_v = 1.0f / volume;
  const bool patterson = f.Map_Kind == 4 || f.Map_Kind == 5;

  Set_Map_Coefficients();
  if (!patterson) Keep_Centrosymmetric_Coefficients();
  try {
    f.Rho.assign(total, 0.0f);
  } catch (const std::bad_alloc&) {
    Fourier_Error_Message("Allocating memory for RHO array");
    return;
  }
  // The map is real, so its coefficients are Hermitian: half of them (h = 0 to nx/2 along a)
  // hold them all, and the transform to the real map takes half the work.
  const int half_x = nx / 2 + 1;
  std::vector<quellix::fft::Complex> grid;
  try {
    grid.assign(static_cast<std::size_t>(half_x) * ny * nz, quellix::fft::Complex(0, 0));
  } catch (const std::bad_alloc&) {
    Fourier_Error_Message("Allocating memory for Re[RHO]");
    return;
  }

  Spread_Coefficients(grid, half_x, inv_v, patterson);

  int ifail = 0;
  quellix::fft::HFFT_Hermitian_To_Real(grid, {nx, ny, nz}, f.Rho, ifail);
  if (ifail != 0) {
    Fourier_Error_Message("The FFT refused the grid of the map");
    return;
  }
  grid = {};
  const float f000 = f.F000_Value * inv_v;
  for (std::size_t i = 0; i < total; ++i) f.Rho[i] = f.Map_Scale * (f.Rho[i] + f000);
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
    out << " !----\n !----  FOURIER  PROGRAM " << Version_Text << '\n'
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
