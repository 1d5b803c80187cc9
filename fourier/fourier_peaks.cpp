// Density peaks of the map: the search for the extrema of the largest magnitude in the order of
// their heights, each listed once at its site with its site-occupancy factor, the peaks file and
// the summary blocks of the listing.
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

namespace {

using Group = quellix::spacegroups::Spg_Type;

// Whether x lies within the peaks' merging distance of one of the images (nearest lattice
// translation).
bool Near_Any(const std::vector<Vec3f>& images, const std::array<float, 3>& x,
              const quellix::metrics::Cell_Type& cell) {
  for (const Vec3f& y : images) {
    Vec3f d{};
    for (int a = 0; a < 3; ++a) d[a] = y[a] - x[a] - std::round(y[a] - x[a]);
    if (quellix::geometry::Calc_Distance_Cell(Vec3f{}, d, cell) <= quellix::densitymaps::Rho_Peak_Merge_Distance)
      return true;
  }
  return false;
}

// The image of the site of x nearest to `found` (a place of the asymmetric unit).
Vec3f Listed_Site(const std::array<float, 3>& x, const Vec3f& found, const Group& spg,
                  const quellix::metrics::Cell_Type& cell) {
  const auto site = Nearest_Site(x, spg, cell, quellix::densitymaps::Rho_Peak_Merge_Distance);
  Vec3f listed{site[0], site[1], site[2]};
  double distance = 1e30;
  for (const auto& op : spg.Operators) {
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
  return listed;
}

// The extrema found, ordered by |height| (highest first), and the entries of the peak list they
// give: from the highest down, each at its image in the asymmetric unit unless it lies within the
// merging distance of an image of an entry before it (the same extremum, reached from another
// cell or at another image), up to `wanted` entries. An extremum added below the last of `wanted`
// entries leaves them as they are; one added above it makes the entries from it on again.
class Peak_Entries {
 public:
  Peak_Entries(int wanted, const Group& spg, const quellix::metrics::Cell_Type& cell)
      : wanted_(static_cast<std::size_t>(wanted)), spg_(spg), cell_(cell) {}
  // The |height| of the last of `wanted` entries; -1 while there are fewer.
  float Last() const { return taken_.size() == wanted_ ? std::fabs(found_[taken_.back()].height) : -1.0f; }
  std::size_t Size() const { return taken_.size(); }
  const Interpolated_Peak& Entry(std::size_t i) const { return found_[taken_[i]]; }
  const Vec3f& Placed(std::size_t i) const { return placed_[i]; }
  void Add(const Interpolated_Peak& e) {
    const float h = std::fabs(e.height);
    const auto at = std::upper_bound(found_.begin(), found_.end(), h,
                                     [](float v, const Interpolated_Peak& b) { return v > std::fabs(b.height); });
    // The same extremum again (its height to 1e-4 near an image of one found) adds nothing.
    for (auto same = at; same != found_.begin() && std::fabs((same - 1)->height) <= h * (1 + 1e-4f); --same)
      if (Same_Place(e.x, (same - 1)->x)) return;
    for (auto same = at; same != found_.end() && std::fabs(same->height) >= h * (1 - 1e-4f); ++same)
      if (Same_Place(e.x, same->x)) return;
    const std::size_t from = static_cast<std::size_t>(at - found_.begin());
    found_.insert(at, e);
    if (taken_.size() == wanted_ && from > taken_.back()) return;
    // The entries before it stay; those from it on are taken again.
    while (!taken_.empty() && taken_.back() >= from) {
      taken_.pop_back();
      placed_.pop_back();
      images_.resize(images_.size() - spg_.Operators.size());
    }
    quellix::densitymaps::Rho_Peak_List one(4, 1);
    for (std::size_t i = from; i < found_.size() && taken_.size() < wanted_; ++i) {
      const Interpolated_Peak& f = found_[i];
      if (Near_Any(images_, f.x, cell_)) continue;
      int none = 0;  // the library's step of an empty list places the point in the asymmetric unit
      quellix::densitymaps::Add_Rho_Peak({f.x[0], f.x[1], f.x[2], f.height}, spg_, cell_, none, one);
      placed_.push_back({one(1, 1), one(2, 1), one(3, 1)});
      taken_.push_back(i);
      for (const auto& op : spg_.Operators)
        images_.push_back(quellix::spacegroups::Apply_Symmetry_Operator(op, placed_.back()));
    }
  }

 private:
  // Whether x lies within 0.01 A of an image of y.
  bool Same_Place(const std::array<float, 3>& x, const std::array<float, 3>& y) const {
    for (const auto& op : spg_.Operators) {
      const Vec3f z = quellix::spacegroups::Apply_Symmetry_Operator(op, Vec3f{y[0], y[1], y[2]});
      Vec3f d{};
      for (int a = 0; a < 3; ++a) d[a] = z[a] - x[a] - std::round(z[a] - x[a]);
      if (quellix::geometry::Calc_Distance_Cell(Vec3f{}, d, cell_) <= 0.01f) return true;
    }
    return false;
  }
  std::size_t wanted_;
  const Group& spg_;
  const quellix::metrics::Cell_Type& cell_;
  std::vector<Interpolated_Peak> found_;
  std::vector<std::size_t> taken_;  // indices of the entries in found_
  std::vector<Vec3f> placed_, images_;
};

// The cell of the grid the point x (fractions of the cell) lies in: its lowest corner.
std::array<int, 3> Cell_Of(const std::array<float, 3>& x, const std::array<int, 3>& grid) {
  std::array<int, 3> corner{};
  for (int a = 0; a < 3; ++a) corner[a] = static_cast<int>(std::floor(double{x[a]} * grid[a]));
  return corner;
}

// The cells of a scan region already accounted for: searched, holding an extremum found (or an
// image of one), or beside a peak narrower than the grid, on which the spline rings.
class Known_Cells {
 public:
  Known_Cells(const Scan_Region& region, const std::array<int, 3>& grid)
      : region_(region),
        grid_(grid),
        known_(static_cast<std::size_t>(region.count[0]) * region.count[1] * region.count[2], false) {}
  bool Has(const std::array<int, 3>& corner) const {
    std::size_t at = 0;
    return Index(corner, at) && known_[at];
  }
  void Mark(const std::array<int, 3>& corner) {
    std::size_t at = 0;
    if (Index(corner, at)) known_[at] = true;
  }
  // The cells of the point x and of its images.
  void Mark_Images(const std::array<float, 3>& x, const Group& spg) {
    for (const auto& op : spg.Operators) {
      const Vec3f y = quellix::spacegroups::Apply_Symmetry_Operator(op, Vec3f{x[0], x[1], x[2]});
      Mark(Cell_Of({y[0], y[1], y[2]}, grid_));
    }
  }
  // The cells within two steps of grid point g.
  void Mark_Around(const std::array<int, 3>& g) {
    for (int dz = -2; dz <= 1; ++dz)
      for (int dy = -2; dy <= 1; ++dy)
        for (int dx = -2; dx <= 1; ++dx) Mark({g[0] + dx, g[1] + dy, g[2] + dz});
  }

 private:
  bool Index(const std::array<int, 3>& corner, std::size_t& at) const {
    std::size_t stride = 1;
    at = 0;
    for (int a = 0; a < 3; ++a) {
      const int n = grid_[a];
      const int o = (((corner[a] - region_.first[a]) % n) + n) % n;
      if (o >= region_.count[a]) return false;
      at += stride * static_cast<std::size_t>(o);
      stride *= static_cast<std::size_t>(region_.count[a]);
    }
    return true;
  }
  Scan_Region region_;
  std::array<int, 3> grid_;
  std::vector<bool> known_;
};

}  // namespace

bool Search_Density_Peaks(const std::vector<float>& rho, const std::array<int, 3>& grid, const Group& spg,
                          const quellix::metrics::Cell_Type& cell, int& n, std::vector<std::array<float, 5>>& peaks) {
  peaks.clear();
  const int wanted = std::max(n, 0);
  n = 0;
  if (wanted == 0 || rho.empty() || rho.size() != static_cast<std::size_t>(grid[0]) * grid[1] * grid[2]) return true;
  std::vector<float> spline;
  if (!Map_Spline_Coefficients(rho, grid, spline)) return false;
  const Scan_Region region = Asymmetric_Scan_Region(grid, spg);
  Known_Cells known(region, grid);
  Peak_Entries entries(wanted, spg, cell);
  // The largest ratio of the |height| of an extremum that enters the list to the largest magnitude
  // of the map at the corners of the cell it lies in.
  float cell_rise = 1;
  const auto take = [&](const Interpolated_Peak& e) {
    const float corners = Corner_Magnitude(rho, grid, Cell_Of(e.x, grid));
    if (corners > 0 && std::fabs(e.height) >= entries.Last())
      cell_rise = std::max(cell_rise, std::fabs(e.height) / corners);
    entries.Add(e);
    known.Mark_Images(e.x, spg);
  };
  // First the grid's extrema from the largest down, each moved to the map's extremum between the
  // grid points, which is at least as high, until the grid value, raised by the largest ratio of
  // height to grid value met so far (with a tenth to spare), stays below the last of `wanted`
  // entries: most of the highest extrema, found at little cost.
  std::vector<Grid_Extremum> points = Find_Grid_Extrema(rho, grid, spg);
  std::stable_sort(points.begin(), points.end(),
                   [](const Grid_Extremum& a, const Grid_Extremum& b) { return a.magnitude > b.magnitude; });
  float rise = 1;
  for (const Grid_Extremum& g : points) {
    if (1.1f * rise * g.magnitude < entries.Last()) break;
    const Interpolated_Peak e = Refine_Map_Extremum(rho, spline, grid, g.point);
    if (!e.converged) continue;
    rise = std::max(rise, std::fabs(e.height) / g.magnitude);
    if (e.gaussian) known.Mark_Around(g.point);
    take(e);
  }
  // Then every cell where the spline can have an extremum, from the largest magnitude of the map
  // at its corners down, each searched unless it holds one found, until that magnitude, raised by
  // the largest ratio of an extremum's height to the corners of its cell met so far (with a tenth
  // to spare), stays below the last of `wanted` entries. The cells are gathered down to that bound
  // as it stands; gathered again lower when every one was searched and the ratio grew.
  const auto least = [&] { return std::max(entries.Last(), 0.0f) / (1.1f * cell_rise); };
  // The cells of the saddle points climbed from (and of their images).
  Known_Cells climbed(region, grid);
  const auto first_climb = [&](const std::array<float, 3>& x) {
    if (climbed.Has(Cell_Of(x, grid))) return false;
    climbed.Mark_Images(x, spg);
    return true;
  };
  std::vector<Interpolated_Peak> found;
  for (float gathered = cell_rise;;) {
    std::vector<Extremum_Cell> cells = Cells_Reaching(rho, grid, region, least());
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Extremum_Cell& a, const Extremum_Cell& b) { return a.corners > b.corners; });
    bool below = false;
    for (const Extremum_Cell& c : cells) {
      if ((below = c.corners < least())) break;
      if (known.Has(c.corner)) continue;
      known.Mark(c.corner);
      if (!Cell_May_Hold_Extremum(spline, grid, c.corner)) continue;
      Cell_Extrema(spline, grid, c.corner, least(), first_climb, found);
      for (const auto& e : found) take(e);
    }
    if (below || cell_rise <= gathered) break;
    gathered = cell_rise;
  }
  // Each listed at the site it lies on, at the image nearest to its place in the asymmetric unit.
  n = static_cast<int>(entries.Size());
  for (std::size_t p = 0; p < entries.Size(); ++p) {
    const Vec3f listed = Listed_Site(entries.Entry(p).x, entries.Placed(p), spg, cell);
    peaks.push_back({listed[0], listed[1], listed[2], entries.Entry(p).height, 0.0f});
  }
  return true;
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
  if (!Search_Density_Peaks(f.Rho, f.Grid_Divisions, group, f.Fourier_Cell, n, f.Peak_List)) {
    Fourier_Error_Message("Allocating memory for the peak search");
    return;
  }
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
