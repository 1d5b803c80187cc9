// Density peaks of the map: the search for the extrema of the largest magnitude in the order of
// their heights, each listed once at its site with its site-occupancy factor, the peaks file and
// the summary blocks of the listing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "densitymaps/rho_peaks.h"
#include "fourier_state.h"
#include "fourier_threads.h"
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

// Sorts `keys` into ascending order a byte at a time from the lowest, passing over the bytes that
// are the same in every key; `scratch` is its buffer. Its cost grows as the number of keys, where
// a sort by comparisons of keys without order among them (the places of seeds taken by height)
// spends most of its time on mispredicted branches.
void Radix_Sort(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& scratch) {
  if (keys.size() < 2) return;
  std::array<std::array<std::size_t, 256>, 8> counts{};
  for (const std::uint64_t k : keys)
    for (std::size_t b = 0; b < 8; ++b) ++counts[b][(k >> (8 * b)) & 255];
  scratch.resize(keys.size());
  for (std::size_t b = 0; b < 8; ++b) {
    const unsigned shift = static_cast<unsigned>(8 * b);
    if (counts[b][(keys[0] >> shift) & 255] == keys.size()) continue;
    std::array<std::size_t, 256> start{};
    for (std::size_t d = 1; d < 256; ++d) start[d] = start[d - 1] + counts[b][d - 1];
    for (const std::uint64_t k : keys) scratch[start[(k >> shift) & 255]++] = k;
    keys.swap(scratch);
  }
}

// The key by which values never negative go from the largest down and, of equal ones, by their
// index: the bits of the value (which order as the values do) turned over, then the index.
std::uint64_t Descending_Key(float magnitude, std::size_t index) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  return static_cast<std::uint64_t>(~bits) << 32 | static_cast<std::uint32_t>(index);
}

// Points of the cell (fractions of it) in boxes at least `reach` angstrom across along each axis,
// so that every point within `reach` of a place lies in the box of that place or in one beside
// it (the cell repeating); the boxes are fewer where that would make too many. Points are taken
// out in the reverse of the order they came in.
class Cell_Boxes {
 public:
  Cell_Boxes(const quellix::metrics::Cell_Type& cell, float reach) : cell_(cell) {
    // A point within `reach` of x differs from it along axis a by at most reach a* in fractions.
    constexpr std::int64_t Most_Boxes = std::int64_t{1} << 21;
    std::int64_t total = 1;
    for (int a = 0; a < 3; ++a) {
      const double across = double{reach} * cell.Rec_Lengths[a];
      n_[a] = across > 0 && across < 1 ? static_cast<int>(std::min(1.0 / across, 4096.0)) : 1;
      total *= n_[a];
    }
    while (total > Most_Boxes) {
      const int a = static_cast<int>(std::max_element(n_.begin(), n_.end()) - n_.begin());
      total /= n_[a];
      n_[a] = std::max(1, n_[a] / 2);
      total *= n_[a];
    }
    head_.assign(static_cast<std::size_t>(total), -1);
  }
  void Push(const Vec3f& x, int id) {
    const std::size_t box = Box(x);
    items_.push_back({x, id, head_[box], box});
    head_[box] = static_cast<int>(items_.size()) - 1;
  }
  void Pop() {
    head_[items_.back().box] = items_.back().next;
    items_.pop_back();
  }
  void Clear() {
    while (!items_.empty()) Pop();
  }
  // Whether a point held, for which accept(id) holds, lies within `distance` (at most the reach) of
  // x, through the nearest lattice translation.
  template <class Accept>
  bool Near(const Vec3f& x, float distance, const Accept& accept) const {
    // Along each axis the boxes that the points within `distance` of x along it reach: at most
    // three (all of them along an axis of three or fewer), two or one for the shorter distances.
    int box[3][3], count[3];
    for (int a = 0; a < 3; ++a) {
      const double f = double{x[a]} - std::floor(double{x[a]}), across = double{distance} * cell_.Rec_Lengths[a];
      const int lo = static_cast<int>(std::floor((f - across) * n_[a]));
      const int hi = static_cast<int>(std::floor((f + across) * n_[a]));
      count[a] = std::min({n_[a], hi - lo + 1, 3});
      for (int m = 0; m < count[a]; ++m) box[a][m] = count[a] == n_[a] ? m : Wrap(lo + m, n_[a]);
    }
    for (int k = 0; k < count[2]; ++k)
      for (int j = 0; j < count[1]; ++j)
        for (int i = 0; i < count[0]; ++i) {
          const int b[3] = {box[0][i], box[1][j], box[2][k]};
          for (int p = head_[Index(b)]; p >= 0; p = items_[p].next) {
            const Item& item = items_[p];
            Vec3f d{};
            for (int a = 0; a < 3; ++a) d[a] = item.x[a] - x[a] - std::round(item.x[a] - x[a]);
            if (quellix::geometry::Calc_Distance_Cell(Vec3f{}, d, cell_) <= distance && accept(item.id)) return true;
          }
        }
    return false;
  }

 private:
  struct Item {
    Vec3f x;
    int id, next;
    std::size_t box;
  };
  static int Wrap(int i, int n) { return ((i % n) + n) % n; }
  int Box_Along(float v, int a) const {
    const double f = double{v} - std::floor(double{v});
    return std::min(static_cast<int>(f * n_[a]), n_[a] - 1);
  }
  std::size_t Index(const int b[3]) const {
    return static_cast<std::size_t>(b[0]) +
           static_cast<std::size_t>(n_[0]) * (static_cast<std::size_t>(b[1]) + static_cast<std::size_t>(n_[1]) * b[2]);
  }
  std::size_t Box(const Vec3f& x) const {
    const int b[3] = {Box_Along(x[0], 0), Box_Along(x[1], 1), Box_Along(x[2], 2)};
    return Index(b);
  }
  const quellix::metrics::Cell_Type& cell_;
  std::array<int, 3> n_{1, 1, 1};
  std::vector<int> head_;
  std::vector<Item> items_;
};

// The extrema found and the entries of the peak list they give: from the highest |height| down
// (of equal heights the one found first), each at its image in the asymmetric unit unless it lies
// within the merging distance of an image of an entry before it (the same extremum, reached from
// another cell or at another image), up to `wanted` entries. The entries are made again from all
// the extrema found when the search asks for the last of them and enough were found since they
// were last made (a quarter more), or whenever it asks for the exact value; so the list costs a
// few sorts of the extrema, whatever their number and whatever order they come in.
class Peak_Entries {
 public:
  // `reach` (angstrom): the farthest Near_Found looks.
  Peak_Entries(int wanted, const Group& spg, const quellix::metrics::Cell_Type& cell, float reach)
      : wanted_(static_cast<std::size_t>(wanted)),
        spg_(spg),
        cell_(cell),
        found_boxes_(cell, std::max(reach, quellix::densitymaps::Rho_Peak_Merge_Distance)),
        image_boxes_(cell, quellix::densitymaps::Rho_Peak_Merge_Distance) {}
  // The |height| of the last of `wanted` entries; -1 while there are fewer. The value of the
  // entries last made, unless `exact` or a quarter more extrema were found since.
  float Last(bool exact) {
    if (found_.size() < wanted_) return -1.0f;  // fewer extrema than entries wanted
    const std::size_t since = found_.size() - made_from_;
    if (since > 0 && (exact || since >= std::max<std::size_t>(16, made_from_ / 4))) Make_Entries();
    return last_;
  }
  // An extremum found; the same extremum again (within 0.01 A of an image of one found, its
  // height the same to 1e-4) adds nothing.
  void Add(const Interpolated_Peak& e) {
    const float h = std::fabs(e.height);
    const auto same_height = [&](int id) {
      const float g = std::fabs(found_[static_cast<std::size_t>(id)].height);
      return g >= h * (1 - 1e-4f) && g <= h * (1 + 1e-4f);
    };
    for (const auto& op : spg_.Operators)
      if (found_boxes_.Near(quellix::spacegroups::Apply_Symmetry_Operator(op, Vec3f{e.x[0], e.x[1], e.x[2]}), 0.01f,
                            same_height))
        return;
    found_boxes_.Push({e.x[0], e.x[1], e.x[2]}, static_cast<int>(found_.size()));
    found_.push_back(e);
    exact_.push_back(0);
  }
  // Whether an image of x lies within `distance` (at most the reach) of an extremum found whose
  // |height| is at least `least`.
  bool Near_Found(const std::array<float, 3>& x, float distance, double least = 0) const {
    const auto high = [&](int id) { return std::fabs(found_[static_cast<std::size_t>(id)].height) >= least; };
    for (const auto& op : spg_.Operators)
      if (found_boxes_.Near(quellix::spacegroups::Apply_Symmetry_Operator(op, Vec3f{x[0], x[1], x[2]}), distance, high))
        return true;
    return false;
  }
  // The entries, made from every extremum found. With `exact` given, each extremum that would enter
  // is first taken to the map's own extremum by it (dropped where it has none), from the first
  // entry down as far as the budget allows (each costs `exact_cost`), and the entries made again
  // until every one of them within the budget was.
  void Finish(const Peak_Search_Options& options, Block_Threads& threads) {
    Make_Entries();
    if (!options.exact) return;
    const double cost = std::max(options.exact_cost, 0.0);
    double left = options.exact_budget;
    bool prepared = false;
    std::vector<std::size_t> next;
    std::vector<Interpolated_Peak> exact;
    std::vector<char> kept;
    for (;;) {
      next.clear();
      for (std::size_t i : taken_)
        if (exact_[i] == 0) {
          if (static_cast<double>(next.size() + 1) * cost > left) break;
          next.push_back(i);
        }
      if (next.empty()) break;
      if (!prepared) {
        if (options.prepare && !options.prepare()) return;
        prepared = true;
      }
      left -= static_cast<double>(next.size()) * cost;
      exact.resize(next.size());
      kept.resize(next.size());
      threads.Run(next.size(), 1, [&](std::size_t from, std::size_t to) {
        for (std::size_t j = from; j < to; ++j) {
          exact[j] = found_[next[j]];
          kept[j] = options.exact(exact[j]) ? 1 : 0;
        }
      });
      for (std::size_t j = 0; j < next.size(); ++j) {
        exact_[next[j]] = kept[j] ? 1 : 2;
        if (kept[j]) found_[next[j]] = exact[j];
      }
      image_boxes_.Clear();
      taken_.clear();
      taken_rank_.clear();
      placed_.clear();
      Make_Entries(true);
    }
  }
  std::size_t Size() const { return taken_.size(); }
  const Interpolated_Peak& Entry(std::size_t i) const { return found_[taken_[i]]; }
  const Vec3f& Placed(std::size_t i) const { return placed_[i]; }

 private:
  // Puts the extrema [first, last) of the order into the order of `higher` below (from the largest
  // |height| down, of equal ones the first found first) by a sort of their keys.
  void By_Height(std::vector<std::size_t>::iterator first, std::vector<std::size_t>::iterator last) {
    keys_.clear();
    for (auto i = first; i != last; ++i) keys_.push_back(Descending_Key(std::fabs(found_[*i].height), *i));
    Radix_Sort(keys_, scratch_);
    for (const std::uint64_t k : keys_) *first++ = static_cast<std::uint32_t>(k);
  }
  // The extrema found since the entries were last made go into the order by |height|; the
  // entries before the first of them stay, and the greedy pass goes on from it. `again`: made
  // anew from all of them (heights changed).
  void Make_Entries(bool again = false) {
    const auto higher = [&](std::size_t a, std::size_t b) {
      const float ha = std::fabs(found_[a].height), hb = std::fabs(found_[b].height);
      return ha > hb || (ha == hb && a < b);
    };
    std::size_t from = 0;  // the first rank of the order that changed
    if (again) {
      order_.clear();
      for (std::size_t i = 0; i < found_.size(); ++i)
        if (exact_[i] != 2) order_.push_back(i);  // none where the map has no extremum
      By_Height(order_.begin(), order_.end());
    } else {
      const std::size_t old = order_.size();
      for (std::size_t i = made_from_; i < found_.size(); ++i) order_.push_back(i);
      By_Height(order_.begin() + static_cast<std::ptrdiff_t>(old), order_.end());
      from = order_.size();
      if (old < order_.size()) {
        const auto middle = order_.begin() + static_cast<std::ptrdiff_t>(old);
        from = static_cast<std::size_t>(std::upper_bound(order_.begin(), middle, *middle, higher) - order_.begin());
        std::inplace_merge(order_.begin(), middle, order_.end(), higher);
      }
    }
    made_from_ = found_.size();
    // The entries from rank `from` on are taken again.
    while (!taken_rank_.empty() && taken_rank_.back() >= from) {
      for (std::size_t k = 0; k < spg_.Operators.size(); ++k) image_boxes_.Pop();
      taken_.pop_back();
      taken_rank_.pop_back();
      placed_.pop_back();
    }
    if (taken_.size() < wanted_) {
      const auto any = [](int) { return true; };
      quellix::densitymaps::Rho_Peak_List one(4, 1);
      for (std::size_t r = from; r < order_.size() && taken_.size() < wanted_; ++r) {
        const std::size_t i = order_[r];
        const Interpolated_Peak& f = found_[i];
        if (image_boxes_.Near({f.x[0], f.x[1], f.x[2]}, quellix::densitymaps::Rho_Peak_Merge_Distance, any)) continue;
        int none = 0;  // the library's step of an empty list places the point in the asymmetric unit
        quellix::densitymaps::Add_Rho_Peak({f.x[0], f.x[1], f.x[2], f.height}, spg_, cell_, none, one);
        placed_.push_back({one(1, 1), one(2, 1), one(3, 1)});
        taken_.push_back(i);
        taken_rank_.push_back(r);
        for (const auto& op : spg_.Operators)
          image_boxes_.Push(quellix::spacegroups::Apply_Symmetry_Operator(op, placed_.back()), 0);
      }
    }
    last_ = taken_.size() == wanted_ ? std::fabs(found_[taken_.back()].height) : -1.0f;
  }
  std::size_t wanted_;
  const Group& spg_;
  const quellix::metrics::Cell_Type& cell_;
  std::vector<Interpolated_Peak> found_;
  std::vector<char> exact_;  // per extremum found: 1 taken to the map's own, 2 no extremum of the map
  Cell_Boxes found_boxes_, image_boxes_;
  std::vector<std::size_t> order_, taken_, taken_rank_;  // taken_: the entries' indices in found_, at ranks of order_
  std::vector<Vec3f> placed_;
  std::vector<std::uint64_t> keys_, scratch_;  // By_Height's
  std::size_t made_from_ = 0;                  // the extrema found when the entries were last made
  float last_ = -1.0f;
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
  // The 27 cells about the cell of x and of each of its images.
  void Mark_Images_Around(const std::array<float, 3>& x, const Group& spg) {
    for (const auto& op : spg.Operators) {
      const Vec3f y = quellix::spacegroups::Apply_Symmetry_Operator(op, Vec3f{x[0], x[1], x[2]});
      const std::array<int, 3> c = Cell_Of({y[0], y[1], y[2]}, grid_);
      for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) Mark({c[0] + dx, c[1] + dy, c[2] + dz});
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
      // Within a turn of the cell, as the searches give them, without a division.
      const int n = grid_[a];
      int o = corner[a] - region_.first[a];
      if (o < 0) o += n;
      if (o >= n) o -= n;
      if (o < 0 || o >= n) o = ((o % n) + n) % n;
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

namespace {

// The slab of the region at its c index z (the z-th from its first).
Scan_Region Slab_Of(const Scan_Region& region, std::size_t z) {
  Scan_Region slab = region;
  slab.first[2] = region.first[2] + static_cast<int>(z);
  slab.count[2] = 1;
  return slab;
}

// The order in which the items of a batch, each at grid point `point_of`(i), are computed: by their
// c, b and a indices, so that the spline coefficients an item reads are mostly those the items
// before it read, held in the processor's caches. Each is computed alone and the results are taken
// up in the batch's own order, so the order changes nothing but the time. The order is that of
// keys made of the three indices (from the least of each in the batch) and i, which compare as the
// indices in turn, where the keys fit 64 bits (every grid a map can be held on); otherwise that of
// a comparison of the indices.
template <class Point_Of>
void Order_By_Place(std::size_t count, const Point_Of& point_of, std::vector<std::size_t>& order,
                    std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& scratch) {
  order.resize(count);
  if (count == 0) return;
  std::array<int, 3> low = point_of(0), high = low;
  for (std::size_t i = 1; i < count; ++i)
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], point_of(i)[a]);
      high[a] = std::max(high[a], point_of(i)[a]);
    }
  std::array<std::uint64_t, 3> span{};
  std::uint64_t total = count;
  bool fits = true;
  for (int a = 0; a < 3; ++a) {
    span[a] = static_cast<std::uint64_t>(static_cast<std::int64_t>(high[a]) - low[a]) + 1;
    fits = fits && span[a] <= std::numeric_limits<std::uint64_t>::max() / total;
    if (fits) total *= span[a];
  }
  if (!fits) {
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const std::array<int, 3>&pa = point_of(a), &pb = point_of(b);
      if (pa[2] != pb[2]) return pa[2] < pb[2];
      if (pa[1] != pb[1]) return pa[1] < pb[1];
      if (pa[0] != pb[0]) return pa[0] < pb[0];
      return a < b;
    });
    return;
  }
  keys.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::array<int, 3>& p = point_of(i);
    const auto from_low = [&](int a) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(p[a]) - low[a]); };
    keys[i] = ((from_low(2) * span[1] + from_low(1)) * span[0] + from_low(0)) * count + i;
  }
  Radix_Sort(keys, scratch);
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::size_t>(keys[i] % count);
}

}  // namespace

bool Search_Density_Peaks(const std::vector<float>& rho, const std::array<int, 3>& grid, const Group& spg,
                          const quellix::metrics::Cell_Type& cell, int& n, std::vector<std::array<float, 5>>& peaks,
                          const Peak_Search_Options& options) {
  peaks.clear();
  const int wanted = std::max(n, 0);
  n = 0;
  if (wanted == 0 || rho.empty() || rho.size() != static_cast<std::size_t>(grid[0]) * grid[1] * grid[2]) return true;
  Block_Threads threads(Peak_Search_Threads());
  std::vector<float> spline;
  if (!Map_Spline_Coefficients(rho, grid, spline, &threads)) return false;
  const Scan_Region region = Asymmetric_Scan_Region(grid, spg);
  // The cells searched or holding an extremum found (or an image of one), or beside a peak
  // narrower than the grid, on which the spline rings; those holding an extremum found; those
  // beside one; those of the saddle points climbed from.
  Known_Cells known(region, grid), holds_found(region, grid), beside_found(region, grid), climbed(region, grid);
  // A point within Seed_Reach grid steps of an extremum found shows that one; a shallow seed
  // within Shallow_Reach of one leads to it. The cells holding one (or an image) and those beside
  // them are marked, and a point in such a cell is measured.
  float step = 0;
  for (int a = 0; a < 3; ++a) step = std::max(step, cell.Lengths[a] / grid[a]);
  const float near = Seed_Reach * step, beside = Shallow_Reach * step;
  Peak_Entries entries(wanted, spg, cell, std::max(near, beside));
  const auto near_found = [&](const std::array<float, 3>& x) {
    return holds_found.Has(Cell_Of(x, grid)) && entries.Near_Found(x, near);
  };
  // The largest ratio of the |height| of an extremum that enters the list to the largest magnitude
  // of the map at the corners of the cell it lies in.
  float cell_rise = 1;
  const auto take = [&](const Interpolated_Peak& e) {
    const float corners = Corner_Magnitude(rho, grid, Cell_Of(e.x, grid));
    if (corners > 0 && std::fabs(e.height) >= entries.Last(false))
      cell_rise = std::max(cell_rise, std::fabs(e.height) / corners);
    entries.Add(e);
    known.Mark_Images(e.x, spg);
    holds_found.Mark_Images(e.x, spg);
    beside_found.Mark_Images_Around(e.x, spg);
  };
  // The work is done in batches, each computed on the threads from the state the batch began in
  // and taken up in order, the batches growing from 64 to 4096 items: the same for every number
  // of threads.
  const auto next_batch = [](std::size_t size) { return std::min<std::size_t>(2 * size, 4096); };

  // First the grid's extrema from the largest down, each moved to the map's extremum between the
  // grid points, which is at least as high, until the grid value, raised by the largest ratio of
  // height to grid value met so far (with a tenth to spare), stays below the last of `wanted`
  // entries: most of the highest extrema, found at little cost.
  std::vector<std::uint64_t> keys, scratch;  // the sort keys of the steps below
  std::vector<Grid_Extremum> points;
  {
    std::vector<std::vector<Grid_Extremum>> slabs(region.count[2]);
    threads.Run(slabs.size(), 1, [&](std::size_t from, std::size_t to) {
      for (std::size_t z = from; z < to; ++z) slabs[z] = Find_Grid_Extrema(rho, grid, Slab_Of(region, z));
    });
    std::vector<Grid_Extremum> found;
    for (auto& slab : slabs) found.insert(found.end(), slab.begin(), slab.end());
    // From the largest magnitude down, of equal ones in scan order: the order of a stable sort,
    // by a sort of their keys.
    keys.resize(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) keys[i] = Descending_Key(found[i].magnitude, i);
    Radix_Sort(keys, scratch);
    points.resize(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) points[i] = found[static_cast<std::uint32_t>(keys[i])];
  }
  float rise = 1;
  std::vector<Interpolated_Peak> refined;
  std::vector<std::size_t> by_place;  // the order in which a batch is computed
  bool below = false;
  for (std::size_t first = 0, size = 64; first < points.size() && !below; first += size, size = next_batch(size)) {
    const std::size_t last = std::min(points.size(), first + size);
    refined.resize(last - first);
    Order_By_Place(
        last - first, [&](std::size_t i) -> const std::array<int, 3>& { return points[first + i].point; }, by_place,
        keys, scratch);
    threads.Run(last - first, 8, [&](std::size_t from, std::size_t to) {
      for (std::size_t o = from; o < to; ++o) {
        const std::size_t i = by_place[o];
        refined[i] = Refine_Map_Extremum(rho, spline, grid, points[first + i].point, options.spline_is_map);
      }
    });
    for (std::size_t i = first; i < last; ++i) {
      const Grid_Extremum& g = points[i];
      const float bound = 1.1f * rise * g.magnitude;
      if ((below = bound < entries.Last(false) && bound < entries.Last(true))) break;
      const Interpolated_Peak& e = refined[i - first];
      if (!e.converged) continue;
      rise = std::max(rise, std::fabs(e.height) / g.magnitude);
      if (e.gaussian) known.Mark_Around(g.point);
      take(e);
    }
  }

  // Then the extrema without a grid extremum of their own: a shoulder on a peak's flank, one far
  // from the grid point it is seen from, one that curves little along one direction. From each
  // seed (Find_Extremum_Seeds) whose top lies in a cell neither searched nor holding an extremum
  // found (a shallow seed: whose point lies beside no such cell), and still does after a Newton
  // step on the spline, Newton's steps to the spline's extremum, or to the saddle point beside a
  // shallow one, which is climbed from; from the largest magnitude of the map at the seed down,
  // until that magnitude, raised by the largest ratio of an extremum's height to the corners of
  // its cell met so far (with a tenth to spare), stays below the last of `wanted` entries. The
  // seeds are gathered down to that bound as it stands; gathered again lower when every one was
  // taken and the ratio grew.
  const auto least = [&](bool exact) { return std::max(entries.Last(exact), 0.0f) / (1.1f * cell_rise); };
  // A run at x leads to an extremum found within Shallow_Reach of it that is at least as high as
  // `bound`, the magnitude the run is known to reach or, near its end, bound for (0 where neither
  // is known): one lower is not where it ends, and the higher of two extrema within the merging
  // distance, the one listed, is reached when the lower was found first.
  const auto leads_to_found = [&](const std::array<float, 3>& x, double bound) {
    return beside_found.Has(Cell_Of(x, grid)) && entries.Near_Found(x, beside, bound);
  };
  struct Run {
    std::vector<Interpolated_Peak> found;
    std::vector<std::array<float, 3>> climbs;
  };
  std::vector<Run> runs;
  std::vector<std::size_t> chosen;
  for (float gathered = cell_rise, gathered_to = -1;;) {
    // Gathered again only down to a lower bound: every seed above one gathered before was taken
    // or passed over for good (the cells known and the extrema found only grow).
    const float bound = least(true);
    if (gathered_to >= 0 && bound >= gathered_to) break;
    gathered_to = bound;
    std::vector<Extremum_Seed> seeds;
    {
      // No shallow seed beside an extremum found: its steps would lead to that one.
      const auto beside_one = [&](const std::array<int, 3>& g) {
        const std::array<float, 3> x = {static_cast<float>(g[0]) / grid[0], static_cast<float>(g[1]) / grid[1],
                                        static_cast<float>(g[2]) / grid[2]};
        return beside_found.Has(g) && entries.Near_Found(x, beside);
      };
      std::vector<std::vector<Extremum_Seed>> slabs(region.count[2]);
      threads.Run(slabs.size(), 1, [&](std::size_t from, std::size_t to) {
        for (std::size_t z = from; z < to; ++z)
          slabs[z] = Find_Extremum_Seeds(rho, grid, Slab_Of(region, z), bound, beside_one);
      });
      // From the largest magnitude down, of equal ones in scan order: the order of a stable sort,
      // by a sort of their keys. The keys are made, and the seeds copied into that order, on the
      // threads, each seed alone.
      std::vector<std::size_t> start(slabs.size() + 1, 0);
      for (std::size_t z = 0; z < slabs.size(); ++z) start[z + 1] = start[z] + slabs[z].size();
      std::vector<const Extremum_Seed*> found(start.back());
      keys.resize(found.size());
      threads.Run(slabs.size(), 1, [&](std::size_t from, std::size_t to) {
        for (std::size_t z = from; z < to; ++z)
          for (std::size_t i = 0; i < slabs[z].size(); ++i) {
            found[start[z] + i] = &slabs[z][i];
            keys[start[z] + i] = Descending_Key(slabs[z][i].magnitude, start[z] + i);
          }
      });
      Radix_Sort(keys, scratch);
      seeds.resize(found.size());
      threads.Run(seeds.size(), 1024, [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) seeds[i] = *found[static_cast<std::uint32_t>(keys[i])];
      });
    }
    below = false;
    const auto under = [&](const Extremum_Seed& s) { return s.magnitude < least(false) && s.magnitude < least(true); };
    for (std::size_t first = 0, size = 64; first < seeds.size() && !below; first += size, size = next_batch(size)) {
      const std::size_t last = std::min(seeds.size(), first + size);
      chosen.clear();
      for (std::size_t i = first; i < last; ++i) {
        const Extremum_Seed& s = seeds[i];
        if ((below = under(s))) break;
        const std::array<int, 3> at = Cell_Of(s.x, grid);
        if (known.Has(at) || near_found(s.x)) continue;
        known.Mark(at);
        chosen.push_back(i);
      }
      const float shallow = least(false);
      runs.assign(chosen.size(), Run{});
      Order_By_Place(
          chosen.size(), [&](std::size_t c) -> const std::array<int, 3>& { return seeds[chosen[c]].point; }, by_place,
          keys, scratch);
      threads.Run(chosen.size(), 4, [&](std::size_t from, std::size_t to) {
        for (std::size_t o = from; o < to; ++o) {
          const std::size_t c = by_place[o];
          const Extremum_Seed& s = seeds[chosen[c]];
          Run& run = runs[c];
          // One Newton step first: a top that then lies in a cell holding an extremum found is that
          // one, unless the step is short and points higher. A shallow seed's steps end at its
          // extremum: a saddle point they meet is not climbed from.
          std::array<double, 3> u = s.u;
          double bound = 0;
          if (!Newton_Step(spline, grid, u, &bound)) continue;
          const double moved = std::max({std::fabs(u[0] - s.u[0]), std::fabs(u[1] - s.u[1]), std::fabs(u[2] - s.u[2])});
          if (leads_to_found(Cell_Place(u, grid), moved < Bound_Step ? std::fabs(bound) : 0.0)) continue;
          const auto first_climb = [&](const std::array<float, 3>& x) {
            if (climbed.Has(Cell_Of(x, grid))) return false;
            run.climbs.push_back(x);
            return true;
          };
          Stationary_Extrema(spline, grid, u, shallow, first_climb, leads_to_found, run.found);
        }
      });
      for (std::size_t c = 0; c < chosen.size(); ++c) {
        if ((below = under(seeds[chosen[c]]))) break;
        for (const auto& x : runs[c].climbs) climbed.Mark_Images(x, spg);
        for (const auto& e : runs[c].found) take(e);
      }
    }
    if (below || cell_rise <= gathered) break;
    gathered = cell_rise;
  }
  // Each listed at the site it lies on, at the image nearest to its place in the asymmetric unit.
  entries.Finish(options, threads);
  n = static_cast<int>(entries.Size());
  peaks.resize(entries.Size());
  threads.Run(entries.Size(), 256, [&](std::size_t from, std::size_t to) {
    for (std::size_t p = from; p < to; ++p) {
      const Vec3f listed = Listed_Site(entries.Entry(p).x, entries.Placed(p), spg, cell);
      peaks[p] = {listed[0], listed[1], listed[2], entries.Entry(p).height, 0.0f};
    }
  });
  return true;
}

bool Find_Map_Peaks() {
  auto& f = Fourier;
  f.Peak_List.clear();
  f.Peaks_Found = 0;
  // A Patterson map has the symmetry of the Laue group with the lattice's centring, whatever the
  // translations of the crystal's group: its vectors are searched, and their sites counted, in it.
  quellix::spacegroups::Spg_Type patterson;
  const bool vectors = (f.Map_Kind == 4 || f.Map_Kind == 5) && Patterson_Group(f.Fourier_SpG, patterson);
  const auto& group = vectors ? patterson : f.Fourier_SpG;
  if (vectors)
    Fourier_Info_Message("The peaks of the Patterson map are searched in its own symmetry, " +
                         std::string(group.HM_Symbol == "Unknown" ? group.Laue_Class : group.HM_Symbol));
  int n = f.Peak_Count;
  bool searched = false;
  if (f.Use_Mem_File) {
    searched = Search_Density_Peaks(f.Rho, f.Grid_Divisions, group, f.Fourier_Cell, n, f.Peak_List);
  } else {
    // A map of reflections is searched on a grid of Search_Points_Per_Period points per period of
    // its largest index along each axis, where its spline is the map; each extremum is then taken
    // to the map's own on the Fourier sum of its coefficients, where that costs no more than
    // about the map's synthesis.
    const std::array<int, 3> grid = Peak_Search_Grid(f.Grid_Divisions, f.Hkl_Abs_Max);
    std::vector<float> finer;
    std::vector<std::complex<float>> half;
    if (grid != f.Grid_Divisions) {
      if (!Map_Coefficient_Grid(grid, half) || !Map_From_Coefficients(half, grid, finer)) {
        Fourier_Error_Message("Allocating memory for the peak search");
        return false;
      }
      half = {};
      Fourier_Info_Message("The peaks are searched on a grid of " + std::to_string(grid[0]) + " x " +
                           std::to_string(grid[1]) + " x " + std::to_string(grid[2]) + ", " +
                           std::to_string(Search_Points_Per_Period) +
                           " points or more per period of the largest index along each axis");
    }
    Map_Sum sum;
    bool prepared = true;
    Peak_Search_Options options;
    options.spline_is_map = true;
    options.prepare = [&] {
      prepared = Map_Coefficient_Grid(f.Grid_Divisions, half);
      if (prepared) sum = Map_Sum_Of(half, f.Grid_Divisions);
      half = {};
      return prepared;
    };
    options.exact = [&](Interpolated_Peak& e) { return Map_Sum_Extremum(sum, grid, e); };
    options.exact_cost = static_cast<double>(Map_Term_Count());
    options.exact_budget = Exact_Peak_Budget * grid[0] * grid[1] * static_cast<double>(grid[2]);
    searched =
        Search_Density_Peaks(finer.empty() ? f.Rho : finer, grid, group, f.Fourier_Cell, n, f.Peak_List, options) &&
        prepared;
  }
  if (!searched) {
    Fourier_Error_Message("Allocating memory for the peak search");
    return false;
  }
  f.Peak_Count = f.Peaks_Found = n;
  for (auto& p : f.Peak_List) {
    p[4] = p[3];
    p[3] = quellix::spacegroups::Get_Occupancy_Factor({p[0], p[1], p[2]}, group);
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
  if (!Find_Map_Peaks()) return;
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
