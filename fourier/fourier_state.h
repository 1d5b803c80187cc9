// The Fourier-map program's settings, shared by its start, control-file reader, reflection
// reader, synthesis and listing: one run per process.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "atoms/atom_types.h"
#include "export/grid_export.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"
#include "system/unit_stream.h"

namespace fourier {

struct Fourier_Reflection {
  int H = 0, K = 0, L = 0, Mult = 0;
  float Fo = 0, Fc = 0, SFo = 0, S = 0, W = 1, Phase = 0, A = 0, B = 0, Aa = 0, Bb = 0;
};

inline constexpr int Max_Fourier_Reflections = 100000;
inline constexpr int Max_Fourier_Atoms = 800;
// Largest magnitude of Fo, Fc, sigma, phase, A or B a reflection may give: the square of such a
// value, summed over the most terms a map sums (Max_Fourier_Reflections reflections, each on up
// to 2 x 192 places: the equivalents and Friedel mates of the largest groups), stays within single
// precision (sqrt(3.4e38 / 3.84e7) is 3e15), so that no map or Patterson map overflows.
inline constexpr double Max_Reflection_Value = 1.0e15;
inline const std::string Max_Reflection_Value_Text = "1e15";
// Most peaks a search may be asked for (scan): the count sizes the peak list and the search's
// work, and is the most the graphic Fourier program's dialog offers.
inline constexpr int Max_Fourier_Peaks = 100000;
inline const std::string Release_Text = "04.06";
// Shown in the banner and the section headers of the listing (32 characters): the platform in the
// form the suite's other banners give it.
inline const std::string Version_Text = "(Linux-version)                 ";
// Largest grid a map may have: 2^20 points per axis, and in all the points the map files take
// (178956970), so that no map is computed that could not be written.
inline constexpr int Max_Grid_Axis = 1 << 20;
inline constexpr std::int64_t Max_Grid_Points = quellix::exports::Max_Grid_Export_Points;
// The message of a grid beyond these bounds.
inline const std::string Grid_Too_Large_Text = "The grid of the map is too large: at most " +
                                               std::to_string(Max_Grid_Axis) + " points per axis and " +
                                               std::to_string(Max_Grid_Points) + " in all";

// Indices of Keyword_Flags.
enum Fourier_Keyword : int {
  Flag_Title = 0,
  Flag_Cell,
  Flag_Spgr,
  Flag_Grid,
  Flag_Atoms,
  Flag_Four,
  Flag_Tran,
  Flag_Refl,
  Flag_Scan,
  Flag_Files,
  Flag_Bin,
  Flag_Form,
  Flag_List
};

struct Fourier_Settings {
  bool Fourier_Error = false;
  std::string Input_File_Name, Output_File_Name, Fou_File_Name, Atm_File_Name, Pks_File_Name, Bin_File_Name;
  std::string Export_Code, Mem_File_Name, Map_Title, Short_Title;
  std::array<int, 13> Keyword_Flags{};
  quellix::metrics::Cell_Type Fourier_Cell;
  quellix::spacegroups::Spg_Type Fourier_SpG;
  quellix::atoms::Atom_List_Type Fourier_Atoms;  // room for 800 atoms
  std::vector<Fourier_Reflection> Fourier_Reflections;
  int Map_Kind = 1;
  bool Msf_Input = false, Sf_List = false, Use_Mem_File = false;
  float F000_Value = 0, Map_Scale = 1;
  float S_Min = 0, S_Max = 0, Sigma_Cutoff = 0;
  bool S_Max_Given = false;  // a refl line gave the upper limit of the window (sran or smax)
  std::array<int, 3> Grid_Divisions{};
  std::array<int, 6> Hkl_Limits{};  // hmin, hmax, kmin, kmax, lmin, lmax
  std::array<int, 3> Hkl_Abs_Max{};
  std::array<std::array<float, 3>, 3> Transform_Matrix{};  // tran matr, stored for the graphic program
  std::array<int, 9> Column_Map{};                         // h k l fo fc sf ph a b
  int Peak_Count = 0, Peaks_Found = 0;
  std::vector<std::array<float, 5>> Peak_List;  // x, y, z, site-occupancy factor, density
  int List_Mode = 0;
  float Dist_Min = 1.0f, Dist_Max = 2.5f, Angle_Dist_Max = 0;
  std::vector<float> Rho;  // column-major (Nx, Ny, Nz)
  float Rho_Max = 0, Rho_Min = 0, Rho_Average = 0, Rho_Sigma = 0;
  int Reflections_Used = 0;
  std::array<float, 6> Map_Limits{};
  std::array<float, 3> Grid_Steps{};
  double Cpu_Start = 0, Cpu_End = 0;
  std::ifstream Control;                          // unit 21
  quellix::system::Unit_Text_Stream Listing{22};  // unit 22
  std::ifstream Fou_File;                         // unit 23
  std::ifstream Atm_File;                         // unit 24
};

inline Fourier_Settings Fourier;

// ---- start and files
void Init_Fourier_Settings();
// args: the command-line arguments without the program name.
void Get_Fourier_File_Names(const std::vector<std::string>& args);
void Open_Fourier_Files();
// The map and the peak list freed at the end of the run.
void Free_Fourier_Arrays();
// The files of the run still open: the control file, the reflections, the atoms, the listing last.
void Close_Fourier_Files();
void Write_Fourier_Banner(std::ostream& out);
void Write_Fourier_Closing(std::ostream& out);
// The whole run; the process status: 0 when it finished OK, 1 when it finished in error.
int Fourier_Main(const std::vector<std::string>& args);

// ---- control file, reflections, synthesis, listing
void Read_Fourier_Control_File();
void Read_Fourier_Reflections();
// The atoms file (label x y z [occupancy] per line) replaces the atoms of the control file.
bool Read_Fourier_Atoms_File();
// The grid rule: per axis from the cell length and the largest index, or the given grid when
// it holds twice the largest index; each raised to a power of two. False when an axis would
// exceed Max_Grid_Axis or the grid Max_Grid_Points; `asked` and `raised` receive the axes before
// and after the raising (an axis beyond 2^20 is not raised).
bool Set_Fourier_Grid(const std::array<float, 3>& lengths, const std::array<int, 3>& abs_max, bool given,
                      std::array<int, 3>& grid, bool* modified = nullptr, std::array<std::int64_t, 3>* asked = nullptr,
                      std::array<std::int64_t, 3>* raised = nullptr);
void Calc_Fourier_Map_FFT();
// The coefficients of the map of the reflections (their symmetric part spread over every
// equivalent and Friedel mate, divided by the volume) on the power-of-two grid n: the half h >= 0
// of their Hermitian spectrum, h from 0 to n[0]/2 along a, as the transform to the real map takes
// it; `used` receives the reflections inside the window and the sigma cut-off, `changed` those
// whose coefficient the symmetry changed. False when there is no memory for them.
bool Map_Coefficient_Grid(const std::array<int, 3>& n, std::vector<std::complex<float>>& half, int* used = nullptr,
                          int* changed = nullptr);
// The terms of the map's sum: the places of the half spectrum its reflections reach (about, where
// a class is listed twice).
std::size_t Map_Term_Count();
// The map on the grid n of the coefficient grid `half` (consumed by the transform): F(000)/V added
// and the map's scale applied. False when there is no memory for it.
bool Map_From_Coefficients(std::vector<std::complex<float>>& half, const std::array<int, 3>& n,
                           std::vector<float>& rho);
// The map from the maximum-entropy density file Mem_File_Name; refuses axes matrices that are
// not permutations, exchanged axes of unequal counts and upper limits not above 0.
void Read_Mem_Density();
// Rho_Max, Rho_Min, Rho_Average and Rho_Sigma of the map Rho on the grid Grid_Divisions.
void Calc_Map_Statistics();
// The listing of the run on a unit (the screen when none is given).
void Write_Fourier_Results(int unit = 6);
// A peak near x where a Gaussian has it: the maximum of sign x map (the sign of the map at the
// grid point nearest x) found from the quadratic through the logarithms of the map's magnitudes
// at a grid point and its 18 face and edge neighbours (central differences; the values
// themselves where one of them has the other sign), starting at the grid point nearest x: fitted
// again around the grid point nearest that maximum when it lies more than half a step and at most
// two steps away, and moved to the highest of the 26 neighbours when the fit has no maximum
// within two steps, at most six times; the fit's maximum within one step of its grid point and
// its value there, `converged`, and `gaussian` when the quadratic in the logarithms also gives
// the eight corner neighbours of that grid point, which it was not fitted to, to 0.1 %. Otherwise
// the grid point nearest x and its value, not converged.
struct Interpolated_Peak {
  std::array<float, 3> x{};
  float height = 0;
  bool converged = false, gaussian = false;
};
Interpolated_Peak Interpolate_Peak(const std::vector<float>& rho, const std::array<int, 3>& grid,
                                   const std::array<float, 3>& x);
// How the peak search takes its map. `spline_is_map`: the map is a Fourier sum with at least
// Search_Points_Per_Period grid points per period of its highest index along every axis, so that
// its quintic spline is the map between the grid points (to a part in 10^3 of its highest terms)
// and a peak narrower than the grid, on which the spline rings, cannot be. `exact`, when given:
// takes an extremum of the spline to the map's own near it (its place and height on the map's
// Fourier sum), false where the map has none (the spline's is no extremum of the map).
// `exact` takes the entries from the first down, each at `exact_cost`, as far as `exact_budget`
// reaches, after `prepare` (when given), which readies it (false when there is no memory for it).
struct Peak_Search_Options {
  bool spline_is_map = false;
  std::function<bool(Interpolated_Peak&)> exact;
  std::function<bool()> prepare;
  double exact_cost = 0, exact_budget = 0;
};
inline constexpr int Search_Points_Per_Period = 4;
// The n extrema of the map of the largest magnitude (deep minima count), by the heights where the
// map has them between the grid points (Refine_Map_Extremum, Stationary_Extrema, then `exact`), in
// the order of those magnitudes, each listed once in the given group: on entry n is the number
// wanted, on return the number found; each peak holds x, y, z and the density, x, y, z moved onto
// the site they lie on within the peaks' merging distance, at its image nearest to the asymmetric
// unit (the fifth value is left to the caller). An extremum within the merging distance of an
// image of a higher one is that one. False, with no peak, when there is no memory for the map's
// spline.
bool Search_Density_Peaks(const std::vector<float>& rho, const std::array<int, 3>& grid,
                          const quellix::spacegroups::Spg_Type& spg, const quellix::metrics::Cell_Type& cell, int& n,
                          std::vector<std::array<float, 5>>& peaks, const Peak_Search_Options& options = {});
// The coefficients of the quintic B-spline through the grid values of a periodic map (the map's
// interpolation between its grid points, to a part in 10^4 of a well-sampled Fourier map's own),
// on the map's grid; false when there is no memory for them.
class Block_Threads;
bool Map_Spline_Coefficients(const std::vector<float>& rho, const std::array<int, 3>& grid,
                             std::vector<float>& coefficients, Block_Threads* threads = nullptr);
// The spline's value, gradient and Hessian at u, in grid steps along each axis.
struct Spline_Point {
  double value = 0, gradient[3] = {}, hessian[3][3] = {};
};
Spline_Point Map_Spline_At(const std::vector<float>& coefficients, const std::array<int, 3>& grid,
                           const std::array<double, 3>& u);
// The extremum of the map that grid point g shows, where the map has it between the grid points:
// Interpolate_Peak's where a Gaussian gives the neighbours of g's grid point (a peak narrower than
// the grid, on which the spline rings), otherwise the extremum of sign x spline (the sign of the
// map at g) by Newton's steps from Interpolate_Peak's maximum (from g when it lies beyond g's
// neighbours), with the spline's value there, wherever the steps end; not converged when they
// meet no extremum (a saddle point, which a coarse grid shows as an extremum). Where the spline
// is the map (Peak_Search_Options), the spline's extremum by Newton's steps from g.
Interpolated_Peak Refine_Map_Extremum(const std::vector<float>& rho, const std::vector<float>& coefficients,
                                      const std::array<int, 3>& grid, const std::array<int, 3>& g,
                                      bool spline_is_map = false);
// A grid point where the map is positive and none of its 26 neighbours higher, or negative and none
// lower (of equal neighbours the first in scan order), with the magnitude of the map there.
struct Grid_Extremum {
  std::array<int, 3> point{};
  float magnitude = 0;
};
// The grid extrema of the map within the asymmetric unit of the group (a point to spare on each
// side), in scan order (first index fastest), their indices brought into the grid.
std::vector<Grid_Extremum> Find_Grid_Extrema(const std::vector<float>& rho, const std::array<int, 3>& grid,
                                             const quellix::spacegroups::Spg_Type& spg);
// The grid indices a search covers along each axis: `count` from `first` (which may be below 0 or
// reach beyond the grid: indices are taken modulo its points), the group's asymmetric unit with a
// point to spare on each side, or the whole axis where that would reach it.
struct Scan_Region {
  int first[3] = {0, 0, 0}, count[3] = {0, 0, 0};
};
Scan_Region Asymmetric_Scan_Region(const std::array<int, 3>& grid, const quellix::spacegroups::Spg_Type& spg);
// The grid extrema of the map in a region (the map's size checked by the caller).
std::vector<Grid_Extremum> Find_Grid_Extrema(const std::vector<float>& rho, const std::array<int, 3>& grid,
                                             const Scan_Region& region);
// The point u (grid steps) brought into the cell, as fractions from 0 to below 1.
std::array<float, 3> Cell_Place(const std::array<double, 3>& u, const std::array<int, 3>& grid);
// One Newton step on the spline towards where its gradient vanishes, at most half a grid step long
// along any axis, from u (grid steps); false where its Hessian is singular. `height`, when given:
// the spline's value where the whole step points, by its quadratic at u.
bool Newton_Step(const std::vector<float>& coefficients, const std::array<int, 3>& grid, std::array<double, 3>& u,
                 double* height = nullptr);
// The largest magnitude of the map at the eight corners of the cell from grid point `corner`.
float Corner_Magnitude(const std::vector<float>& rho, const std::array<int, 3>& grid, const std::array<int, 3>& corner);
// The extrema of the spline near the point `start` (grid steps), into `found`: by Newton's steps
// from it to where its gradient vanishes (at most Stationary_Steps), a maximum where the map is
// positive or a minimum where it is negative, wherever the steps end; none when they go beyond
// 1.5 steps from the start.
// Where they end at a saddle point of |height| `shallow` or more that has one direction up (down
// where the map is negative), the shallow extremum it meets, to which the steps do not lead, is
// climbed to (Refine_Map_Extremum's climb) from either side of it along that direction, unless
// `first_climb` of the saddle point's place says it was climbed from. Steps and climbs are given up
// where `leads_to_found` (when given) of their place and of the magnitude they are bound for says
// they have come to an extremum found at least as high: for a climb the magnitude it has reached,
// which it only exceeds; for Newton's steps, once a step is below Bound_Step, the spline's where
// they point by its quadratic, and 0 (any extremum found) before. So a higher extremum beside a
// lower one found first is reached, which an extremum found lower than the bound cannot be.
void Stationary_Extrema(const std::vector<float>& coefficients, const std::array<int, 3>& grid,
                        const std::array<double, 3>& start, float shallow,
                        const std::function<bool(const std::array<float, 3>&)>& first_climb,
                        const std::function<bool(const std::array<float, 3>&, double)>& leads_to_found,
                        std::vector<Interpolated_Peak>& found);
// A grid point of the map near which it may have a maximum (where it is positive) or a minimum
// (negative) without a grid extremum of its own: where sign x the map curves down along each axis
// (its second differences), the quadratic through the point and its 18 face and edge neighbours
// (central differences, Hessian H with eigenvalues e1 <= e2 <= e3) has its top within
// Seed_Offset grid steps along each axis; or, a shallow seed, where it curves down along two
// directions and little along the third (|e3| at most Shallow_Curvature |e2|), its slope along
// that third direction is at most Shallow_Slope |e2| and its top across it within Seed_Offset
// steps (an extremum that curves little along one direction, which the quadratic misplaces along
// it). With the magnitude there and the place of the top, in grid steps (u) and as fractions of
// the cell in [0, 1) (x); for a shallow seed the top across the third direction.
struct Extremum_Seed {
  std::array<int, 3> point{};
  float magnitude = 0;
  std::array<double, 3> u{};
  std::array<float, 3> x{};
  bool shallow = false;
};
inline constexpr float Seed_Offset = 0.75f, Seed_Far = 1.5f, Seed_Reach = 0.5f, Shallow_Reach = 1.0f;
inline constexpr double Shallow_Curvature = 0.5, Shallow_Slope = 0.5;
// The seeds of the region whose magnitude reaches `least`, in scan order, none shallow at a grid
// point for which `no_shallow` (when given) holds. Every grid extremum is one.
std::vector<Extremum_Seed> Find_Extremum_Seeds(const std::vector<float>& rho, const std::array<int, 3>& grid,
                                               const Scan_Region& region, float least,
                                               const std::function<bool(const std::array<int, 3>&)>& no_shallow = {});
// The most Newton's steps Stationary_Extrema takes.
inline constexpr int Stationary_Steps = 6;
// A Newton step on the spline below this (grid steps along each axis) is taken as near the
// stationary point the steps lead to, where their quadratic gives its height.
inline constexpr double Bound_Step = 0.1;
// The point of the special position x lies on: the mean of the images of x that lie within
// tolerance (angstrom, nearest lattice translation) of it; x itself, reduced to [0, 1), for a
// general position.
std::array<float, 3> Nearest_Site(const std::array<float, 3>& x, const quellix::spacegroups::Spg_Type& spg,
                                  const quellix::metrics::Cell_Type& cell, float tolerance);
// The symmetry of the group's Patterson map: its rotations, the inversion and its lattice's
// centring translations. False when the group cannot be built.
bool Patterson_Group(const quellix::spacegroups::Spg_Type& spg, quellix::spacegroups::Spg_Type& patterson);
// The map as the Fourier sum of its coefficients: the rows of terms of one k and l, h from 0 up
// (weighted 2 above h = 0, for the conjugate half), with F(000)/V and the map's scale.
struct Map_Sum_Row {
  int k = 0, l = 0, count = 0;
  std::size_t first = 0;
};
struct Map_Sum {
  std::vector<Map_Sum_Row> rows;
  std::vector<double> re, im;
  int h_last = 0, k_extent = 0, l_extent = 0;  // the largest |h|, |k|, |l| of a term
  std::size_t terms = 0;
  double constant = 0, scale = 1;
};
// The sum of the coefficient grid `half` of Map_Coefficient_Grid on the grid n.
Map_Sum Map_Sum_Of(const std::vector<std::complex<float>>& half, const std::array<int, 3>& n);
// The sum's value, gradient and Hessian at x (fractions of the cell; derivatives by them).
Spline_Point Map_Sum_At(const Map_Sum& sum, const std::array<double, 3>& x);
// The extremum of the sum that the extremum e of the map's spline shows, into e: by Newton's steps
// on the sum (in steps of the grid the peaks are searched on), a maximum of sign x the sum (the
// sign of e's height); false, e as it was, where the steps meet no such extremum within 1.5 steps
// (the spline's is no extremum of the map).
bool Map_Sum_Extremum(const Map_Sum& sum, const std::array<int, 3>& grid, Interpolated_Peak& e);
// The grid the peaks of a map of the grid `grid` are searched on: each axis doubled until it holds
// Search_Points_Per_Period points per period of the largest index along it (`extent`), within
// Max_Grid_Axis and Max_Grid_Points; then, while the grid stays within Fine_Search_Grid_Points,
// towards Fine_Search_Points_Per_Period, where the spline is the map to a far smaller part (the
// cost is small, and a shallow extremum beside a saddle point is kept apart from it).
inline constexpr int Fine_Search_Points_Per_Period = 8;
inline constexpr std::int64_t Fine_Search_Grid_Points = std::int64_t{1} << 18;
std::array<int, 3> Peak_Search_Grid(const std::array<int, 3>& grid, const std::array<int, 3>& extent);
// The most the map's own extrema (Map_Sum_Extremum) may cost: the entries taken to them times the
// terms of the sum within this many times the points of the grid searched (a few Newton steps
// each, about the work of the map's synthesis).
inline constexpr double Exact_Peak_Budget = 2;
// The peaks of the map into Peak_List and Peaks_Found (scan), without the peaks file; false, with
// the error written, when there is no memory for the search.
bool Find_Map_Peaks();
void Search_And_Write_Peaks();
void Write_Peak_Table(std::ostream& out);
void Write_Map_Summary(std::ostream& out);
extern const std::array<std::string, 6> Map_Kind_Names;
// The binary density-map file of release "04.06": title, version, cell, space group, atoms,
// files, settings, grid, statistics and the map. Sets Fourier_Error when it cannot be written.
void Write_Density_Map_Binary();

// Messages on the listing: " => Message Error: " + text (and Fourier_Error set), " => " + text.
// An error, and a detail of it (" => " + text), go to the screen too, so that a run from a console
// or a front end shows its reason without opening the listing.
void Fourier_Error_Message(std::string_view text);
void Fourier_Error_Detail(std::string_view text);
void Fourier_Info_Message(std::string_view text);

}  // namespace fourier
