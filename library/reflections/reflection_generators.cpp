// Generators of reflection lists over boxes of Miller indices.
#include "reflections/reflection_generators.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "math/sorting.h"
#include "reflections/asymmetric_units.h"
#include "reflections/hkl_symmetry.h"
#include "strings/fixed_text.h"

namespace quellix::reflections {

using metrics::Cell_Type;
using spacegroups::Spg_Type;

namespace {

struct Shell {
  float smin = 0;
  float smax = 0;
  bool empty = false;  // d-spacing limits that are not positive describe no shell
};

Shell Shell_Of(float value1, float value2, std::string_view mode) {
  Shell shell{std::min(value1, value2), std::max(value1, value2)};
  if (!mode.empty() && (mode[0] == 'r' || mode[0] == 'R')) {
    if (!(shell.smin > 0.0f)) return {0, 0, true};  // 1/(2d) of d <= 0 is no limit at all
    const float dmin = shell.smin, dmax = shell.smax;
    shell.smin = 1.0f / (2.0f * dmax);
    shell.smax = 1.0f / (2.0f * dmin);
  }
  return shell;
}

// hmax, kmax, lmax = NINT(2 a smax + 1) ...; false when smax gives no finite box.
bool Index_Maxima(const Cell_Type& cell, float smax, Vec3i& maxima) {
  for (int i = 0; i < 3; ++i) {
    const float x = 2.0f * cell.Lengths[i] * smax + 1.0f;
    if (!std::isfinite(x) || std::fabs(x) > 1.0e6f) return false;
    maxima[i] = static_cast<int>(std::lround(x));
  }
  return true;
}

bool Is_31m_Number(int n) { return n == 149 || n == 151 || n == 153 || n == 157 || n == 159 || n == 162 || n == 163; }

// Lower bounds of the box, chosen so that it holds the asymmetric unit of the group's class, the
// unit given (one that fits the group).
Vec3i Lower_Bounds(const Spg_Type& spg, Reciprocal_Unit unit, const Vec3i& max) {
  const int n = spg.Group_Number;
  // On rhombohedral axes the members of the unit, decided in the hexagonal frame, take indices of
  // any sign: the whole box; so does a group no unit fits, whose members are found by their orbits.
  if (unit == Reciprocal_Unit::Unknown || Has_Rhombohedral_Axes(spg)) return {-max[0], -max[1], -max[2]};
  if (n == 1 || n == 2) return {-max[0], -max[1], 0};
  if (unit == Reciprocal_Unit::L2m_b || unit == Reciprocal_Unit::L2m_c) return {-max[0], 0, 0};
  if (unit == Reciprocal_Unit::L2m_a) return {0, -max[1], 0};
  if (n >= 143 && n <= 148) return {0, -max[1], 0};
  if (Is_31m_Number(n)) return {0, 0, -max[2]};
  if (n >= 16 && n <= 230) return {0, 0, 0};
  // Unnumbered groups of class -31m take the box of the numbered ones, which holds a member of
  // every class of equivalents.
  if (strings::Trim_Right(spg.Laue_Class) == "-31m") return {0, 0, -max[2]};
  return {-max[0], -max[1], 0};
}

// The largest square q with 0.5 sqrt(q) <= smax in single precision: since the root is monotonic,
// every larger q gives s > smax. Infinite when smax sets no finite bound.
float Largest_Square_Within(float smax) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  if (!std::isfinite(smax) || !(smax > 0.0f)) return inf;
  const float two = 2.0f * smax;
  float c = two * two;
  if (!std::isfinite(c)) return inf;
  while (c > 0.0f && 0.5f * std::sqrt(c) > smax) c = std::nextafter(c, 0.0f);
  while (std::isfinite(c) && 0.5f * std::sqrt(std::nextafter(c, inf)) <= smax) c = std::nextafter(c, inf);
  return c;
}

// The range of l, for given h and k, outside which h GR h exceeds the cut however it is rounded:
// the scan leaves out only indices it would have passed over. The quadratic in l is solved in
// double precision for a cut raised by far more than the single-precision sum can err by (a few
// units in the last place of its largest terms), and the range is widened by one index more.
class L_Window {
 public:
  L_Window(const Cell_Type& cell, float q_cut, int l_low, int l_high) {
    const auto& g = cell.GR;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) g_[i][j] = static_cast<double>(g[i][j]);
    bool finite = std::isfinite(q_cut);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) finite = finite && std::isfinite(g_[i][j]);
    active_ = finite && g_[2][2] > 0.0;
    q_cut_ = static_cast<double>(q_cut);
    l_extent_ = std::max(std::abs(static_cast<double>(l_low)), std::abs(static_cast<double>(l_high)));
  }
  // Narrows [first, last] to the l that may lie within the cut; first > last when none may.
  void Clip(int h, int k, int& first, int& last) const {
    if (!active_) return;
    const double x = h, y = k, z = l_extent_;
    const double b = g_[0][2] * x + g_[1][2] * y;
    const double c = g_[0][0] * x * x + g_[1][1] * y * y + 2.0 * g_[0][1] * x * y;
    const double size = std::abs(g_[0][0]) * x * x + std::abs(g_[1][1]) * y * y + g_[2][2] * z * z +
                        2.0 * (std::abs(g_[0][1] * x * y) + std::abs(g_[0][2] * x) * z + std::abs(g_[1][2] * y) * z);
    const double cut = q_cut_ + 1.0e-5 * (size + q_cut_);
    const double disc = b * b - g_[2][2] * (c - cut);
    if (!(disc >= 0.0)) {
      last = first - 1;
      return;
    }
    const double root = std::sqrt(disc);
    const double low = std::floor((-b - root) / g_[2][2]) - 1.0;
    const double high = std::ceil((-b + root) / g_[2][2]) + 1.0;
    if (low > static_cast<double>(first)) first = low > static_cast<double>(last) ? last + 1 : static_cast<int>(low);
    if (high < static_cast<double>(last)) last = high < static_cast<double>(first) ? first - 1 : static_cast<int>(high);
  }

 private:
  double g_[3][3]{};
  double q_cut_ = 0.0;
  double l_extent_ = 0.0;
  bool active_ = false;
};

struct Found {
  Vec3i h;
  int mult;
  float s;
};

// Storage of the scans, kept between calls so that a generation allocates only its result.
Absence_Rules& Scan_Rules() {
  thread_local Absence_Rules rules;
  return rules;
}
std::vector<Found>& Scan_Found() {
  thread_local std::vector<Found> found;
  return found;
}
std::vector<int>& Scan_Order() {
  thread_local std::vector<int> order;
  return order;
}

// Keeps, in their scanning order, the capacity entries of lowest s (the first scanned among equal
// s): a list cut short must hold the innermost reflections, not those its scan met first.
void Keep_Lowest(std::vector<Found>& found, int capacity) {
  std::vector<int> index(found.size());
  for (std::size_t i = 0; i < index.size(); ++i) index[i] = static_cast<int>(i);
  const auto by_s = [&](int l, int r) { return found[l].s < found[r].s || (found[l].s == found[r].s && l < r); };
  std::nth_element(index.begin(), index.begin() + capacity, index.end(), by_s);
  index.resize(capacity);
  std::sort(index.begin(), index.end());
  for (std::size_t i = 0; i < index.size(); ++i) found[i] = found[index[i]];
  found.resize(capacity);
}

// Scans the asymmetric-unit box, h outermost; found receives at most capacity entries, those of
// lowest s. Returns false when the shell holds more reflections than the capacity. The unit holds
// one member of each class of the Laue class; without Friedel's law an acentric group splits the
// class of a member r whose negative is not an image of it in two, and -r stands for the second.
bool Scan_Asymmetric_Box(const Cell_Type& cell, const Spg_Type& spg, bool friedel, const Shell& shell, int capacity,
                         std::vector<Found>& found) {
  found.clear();
  Vec3i max{};
  if (shell.empty || !Index_Maxima(cell, shell.smax, max)) return true;
  // The class's unit and the group's absence rules are fixed for the whole scan; the cheap tests
  // (shell, unit) come before the absence test, which then meets only the unit's reflections. A
  // group whose class has no rule on its axes takes the member of each orbit.
  const Reciprocal_Unit unit = Fitting_Unit_Of(spg);
  const bool by_orbit = unit == Reciprocal_Unit::Unknown;
  const Vec3i lo = Lower_Bounds(spg, unit, max);
  // A box that meets both mates of a member passes over the one that is not the member.
  const bool rhombohedral = Has_Rhombohedral_Axes(spg);
  const bool split_classes = !friedel && spg.Centre_Code == 1;
  Absence_Rules& rules = Scan_Rules();
  Prepare_Absence_Rules(spg, rules);
  const float q_cut = Largest_Square_Within(shell.smax);
  const L_Window window(cell, q_cut, lo[2], max[2]);
  for (int h = lo[0]; h <= max[0]; ++h)
    for (int k = lo[1]; k <= max[1]; ++k) {
      int l_first = lo[2], l_last = max[2];
      window.Clip(h, k, l_first, l_last);
      for (int l = l_first; l <= l_last; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const Vec3i c{h, k, l};
        const float q = Get_Hkl_Metric_Square(c, cell);
        if (q > q_cut) continue;  // s > smax, known without the root
        const Vec3i r = by_orbit       ? Asym_Unit_Hkl_Of_Orbit(c, spg)
                        : rhombohedral ? Asym_Unit_Hkl_Rhombohedral(c, unit)
                                       : Asym_Unit_Hkl_In(c, unit);
        if (r[0] == 0 && r[1] == 0 && r[2] == 0) continue;
        const float s = 0.5f * std::sqrt(q);
        if (s > shell.smax || s < shell.smin) continue;
        if (r[0] == -h && r[1] == -k && r[2] == -l) continue;
        if (Is_Hkl_Absent(c, rules)) continue;
        const int mult = Get_Hkl_Multiplicity(r, spg, friedel);
        found.push_back({r, mult, s});
        const Vec3i minus{-r[0], -r[1], -r[2]};
        if (split_classes && !Is_Hkl_Equivalent(r, minus, spg, false)) found.push_back({minus, mult, s});
      }
    }
  if (static_cast<int>(found.size()) <= capacity) return true;
  Keep_Lowest(found, capacity);
  return false;
}

// The order of the found entries: generation order, or ascending s by the index sort.
void Order_Of(const std::vector<Found>& found, bool no_order, std::vector<int>& order) {
  const int n = static_cast<int>(found.size());
  order.resize(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  if (no_order || n == 0) return;
  thread_local std::vector<float> s;
  s.resize(n);
  for (int i = 0; i < n; ++i) s[i] = found[i].s;
  math::SORT(s, n, order);
}

// Shared work of the members with a mode argument.
bool Generate_Sorted(const Cell_Type& cell, const Spg_Type& spg, bool friedel, float value1, float value2,
                     std::string_view mode, int capacity, bool no_order, int* status, std::vector<Found>& found,
                     std::vector<int>& order) {
  const Shell shell = Shell_Of(value1, value2, mode);
  if (status) *status = -1;
  const bool complete = Scan_Asymmetric_Box(cell, spg, friedel, shell, std::max(capacity, 0), found);
  if (!complete && status) *status = 0;
  Order_Of(found, no_order, order);
  return complete;
}

bool Valid_Order(const Vec3i& o) {
  std::array<bool, 3> seen{};
  for (int v : o) {
    if (v < 1 || v > 3 || seen[v - 1]) return false;
    seen[v - 1] = true;
  }
  return true;
}

// Scans a box in the given order for the range members; stops at the capacity.
void Scan_Range(const Cell_Type& cell, const Spg_Type& spg, float smin, float smax, const Vec3i& max,
                std::optional<Vec3i> order, std::optional<Hkl_Limits> limits, long long capacity,
                std::vector<Found>& found) {
  found.clear();
  Vec3i lo{-max[0], -max[1], -max[2]}, hi = max;
  if (limits) {
    lo = (*limits)[0];
    hi = (*limits)[1];
  }
  Vec3i o{3, 2, 1};
  if (order && Valid_Order(*order)) o = *order;
  Absence_Rules& rules = Scan_Rules();
  Prepare_Absence_Rules(spg, rules);
  const int outer = o[2] - 1, middle = o[1] - 1, inner = o[0] - 1;
  Vec3i c{};
  for (c[outer] = lo[outer]; c[outer] <= hi[outer]; ++c[outer])
    for (c[middle] = lo[middle]; c[middle] <= hi[middle]; ++c[middle])
      for (c[inner] = lo[inner]; c[inner] <= hi[inner]; ++c[inner]) {
        if (c[0] == 0 && c[1] == 0 && c[2] == 0) continue;
        const float s = Get_SinTheta_Lambda(c, cell);
        if (s > smax || s < smin) continue;
        if (Is_Hkl_Absent(c, rules)) continue;
        if (static_cast<long long>(found.size()) >= capacity) return;
        found.push_back({c, Get_Hkl_Multiplicity(c, spg, false), s});
      }
}

}  // namespace

void Generate_Hkl_Records(const Cell_Type& cell, const Spg_Type& spg, bool friedel, float value1, float value2,
                          int& num, std::span<Hkl_Record_Type> hkl) {
  std::fill(hkl.begin(), hkl.end(), Hkl_Record_Type{});
  std::vector<Found>& found = Scan_Found();
  const Shell shell = Shell_Of(value1, value2, "");
  Scan_Asymmetric_Box(cell, spg, friedel, shell, static_cast<int>(hkl.size()), found);
  num = static_cast<int>(found.size());
  for (int i = 0; i < num; ++i) {
    hkl[i].H = found[i].h;
    hkl[i].Mult = found[i].mult;
    hkl[i].S = found[i].s;
  }
}

void Generate_Hkl_Records_By_Limits(const Cell_Type& cell, const Spg_Type& spg, bool friedel, float value1,
                                    float value2, std::string_view mode, int& num, std::span<Hkl_Record_Type> hkl,
                                    bool no_order, int* status) {
  std::fill(hkl.begin(), hkl.end(), Hkl_Record_Type{});
  std::vector<Found>& found = Scan_Found();
  std::vector<int>& order = Scan_Order();
  Generate_Sorted(cell, spg, friedel, value1, value2, mode, static_cast<int>(hkl.size()), no_order, status, found,
                  order);
  num = static_cast<int>(found.size());
  for (int i = 0; i < num; ++i) {
    const Found& f = found[order[i]];
    hkl[i].H = f.h;
    hkl[i].Mult = f.mult;
    hkl[i].S = f.s;
  }
}

void Generate_Reflections_Into_Array(const Cell_Type& cell, const Spg_Type& spg, bool friedel, float value1,
                                     float value2, std::string_view mode, int& num,
                                     std::span<Reflection_Type> reflections, bool no_order, int* status) {
  std::vector<Found>& found = Scan_Found();
  std::vector<int>& order = Scan_Order();
  Generate_Sorted(cell, spg, friedel, value1, value2, mode, static_cast<int>(reflections.size()), no_order, status,
                  found, order);
  num = static_cast<int>(found.size());
  for (int i = 0; i < num; ++i) {
    const Found& f = found[order[i]];
    reflections[i].H = f.h;
    reflections[i].Mult = f.mult;
    reflections[i].S = f.s;
  }
}

void Generate_Reflection_List(const Cell_Type& cell, const Spg_Type& spg, bool friedel, float value1, float value2,
                              std::string_view mode, int max_ref, Reflection_List_Type& list, bool no_order,
                              int* status) {
  // The list's storage is reused: every entry is set back to its initial value.
  list.Nref = 0;
  std::vector<Found>& found = Scan_Found();
  std::vector<int>& order = Scan_Order();
  Generate_Sorted(cell, spg, friedel, value1, value2, mode, max_ref, no_order, status, found, order);
  const int num = static_cast<int>(found.size());
  list.Nref = num;
  list.Ref.clear();
  list.Ref.reserve(num);
  // The entries are read in the order of s, far apart in the scan: each is fetched ahead. Each
  // record is made in its place in the list (no clearing pass before, no copy through a
  // temporary record).
  constexpr int Ahead = 16;
  for (int i = 0; i < num; ++i) {
    if (i + Ahead < num) __builtin_prefetch(&found[order[i + Ahead]]);
    const Found& f = found[order[i]];
    Reflection_Type& r = list.Ref.emplace_back();
    r.H = f.h;
    r.Mult = f.mult;
    r.S = f.s;
  }
}

void Generate_Hkl_Records_In_Range(const Cell_Type& cell, const Spg_Type& spg, float smin, float smax, int& num,
                                   std::span<Hkl_Record_Type> hkl, std::optional<Vec3i> order,
                                   std::optional<Hkl_Limits> limits) {
  std::fill(hkl.begin(), hkl.end(), Hkl_Record_Type{});
  num = 0;
  Vec3i max{};
  if (!Index_Maxima(cell, smax, max) && !limits) return;
  std::vector<Found>& found = Scan_Found();
  Scan_Range(cell, spg, smin, smax, max, order, limits, static_cast<long long>(hkl.size()), found);
  num = static_cast<int>(found.size());
  for (int i = 0; i < num; ++i) {
    hkl[i].H = found[i].h;
    hkl[i].Mult = found[i].mult;
    hkl[i].S = found[i].s;
  }
}

void Generate_Hkl_List_In_Range(const Cell_Type& cell, const Spg_Type& spg, float smin, float smax, int& num,
                                Reflection_List_Type& list, std::optional<Vec3i> order,
                                std::optional<Hkl_Limits> limits) {
  list = Reflection_List_Type{};
  num = 0;
  Vec3i max{};
  if (!Index_Maxima(cell, smax, max)) return;
  long long capacity = 1;
  for (int m : max) capacity *= std::max(2LL * m + 1, 0LL);
  std::vector<Found>& found = Scan_Found();
  Scan_Range(cell, spg, smin, smax, max, order, limits, capacity, found);
  num = static_cast<int>(found.size());
  list.Nref = num;
  list.Ref.resize(num);
  for (int i = 0; i < num; ++i) {
    list.Ref[i].H = found[i].h;
    list.Ref[i].Mult = found[i].mult;
    list.Ref[i].S = found[i].s;
  }
}

void Apply_Operator_Hkl(const Vec3i& h, float phase, const spacegroups::Symmetry_Operator_Type& op, Vec3i& h_out,
                        float& phase_out) {
  const Vec3f& t = op.Translation;
  const float ht = static_cast<float>(h[0]) * t[0] + static_cast<float>(h[1]) * t[1] + static_cast<float>(h[2]) * t[2];
  h_out = Hkl_Times_Matrix(h, op.Rotation);
  phase_out = std::fmod(phase - 360.0f * ht + 3600.0f, 360.0f);
}

void Apply_Operator_Hkl_Real(const Vec3f& h, float phase, const spacegroups::Symmetry_Operator_Type& op, Vec3f& h_out,
                             float& phase_out) {
  const Vec3f& t = op.Translation;
  const float ht = h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
  h_out = Hkl_Times_Matrix_Real(h, op.Rotation);
  phase_out = std::fmod(phase - 360.0f * ht + 3600.0f, 360.0f);
}

}  // namespace quellix::reflections
