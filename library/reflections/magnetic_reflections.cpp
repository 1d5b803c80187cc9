// Magnetic extinction and the generation of classified magnetic reflection lists.
#include "reflections/magnetic_reflections.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "math/sorting.h"
#include "math/vector_matrix.h"
#include "reflections/hkl_symmetry.h"

namespace quellix::reflections {
namespace {

// Reflections within this of one another in sin(theta)/lambda are compared for equivalence.
constexpr float Same_S = 1.0e-6f;

double Phase(const Vec3i& h, const Vec3f& t) {
  return static_cast<double>(h[0]) * t[0] + static_cast<double>(h[1]) * t[1] + static_cast<double>(h[2]) * t[2];
}

double Cosine(const Vec3i& h, const Vec3f& t) { return std::cos(2.0 * std::numbers::pi * Phase(h, t)); }

bool Same_Translation(const Vec3f& a, const Vec3f& b) {
  for (int i = 0; i < 3; ++i) {
    const float d = a[i] - b[i];
    if (std::fabs(d - std::round(d)) > Hkl_Tolerance) return false;
  }
  return true;
}

// The trace of the projection of a moment onto what the operators that keep h allow:
// sum over them of exp(2 pi i h.t) M, whose trace is real, so the cosines suffice. It is the
// number of those operators times the dimension of the allowed moments: zero, or at least one.
// The cosines are taken exactly; rounded to integers they would count a 6_1 axis at 0 0 2
// (cos = -1/2) as allowing a moment that it forbids. moment(i) is the moment matrix of operator i.
template <class Moment>
double Moment_Trace(const Vec3i& h, std::span<const spacegroups::Symmetry_Operator_Type> operators, int n,
                    const Vec3f* anti, const Moment& moment) {
  double total = 0;
  for (int i = 0; i < n; ++i) {
    if (!Hkl_Equal(Hkl_Times_Matrix(h, operators[i].Rotation), h)) continue;
    const double trace = math::Trace_Integer_Matrix(moment(i));
    total += Cosine(h, operators[i].Translation) * trace;
    if (anti != nullptr) {
      const Vec3f& t = operators[i].Translation;
      total -= Cosine(h, {t[0] + (*anti)[0], t[1] + (*anti)[1], t[2] + (*anti)[2]}) * trace;
    }
  }
  return total;
}

// The extinction test over the first n operators, whatever holds their moment matrices.
template <class Moment>
bool Magnetically_Absent(const Vec3i& h, int magnetic_type,
                         std::span<const spacegroups::Symmetry_Operator_Type> operators, int n,
                         std::span<const Vec3f> anti_centrings, const Moment& moment) {
  switch (magnetic_type) {
    case 1:
    case 3: return std::fabs(Moment_Trace(h, operators, n, nullptr, moment)) < 0.5;
    case 2: return true;
    case 4: {
      // The anti-centring translations alone do not decide: the other operators can forbid a
      // moment too (the two-fold axis along a and the mirrors of P 4/m m m leave none at 1 0 0
      // whatever the anti-translation (1/2,1/2,0) allows), so the same projection is used over
      // the whole group. When the operators do not hold the anti-translated copies, they are
      // added with the first anti-centring translation.
      if (anti_centrings.empty()) return true;
      const Vec3f& a = anti_centrings[0];
      bool listed = false;
      for (int i = 0; i < n && !listed; ++i)
        listed = operators[i].Rotation == Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}} &&
                 Same_Translation(operators[i].Translation, a);
      return std::fabs(Moment_Trace(h, operators, n, listed ? nullptr : &a, moment)) < 0.5;
    }
    default: return false;
  }
}

template <class T>
std::span<const T> First(const std::vector<T>& v, int n) {
  return std::span<const T>(v.data(), std::clamp(n, 0, static_cast<int>(v.size())));
}

int Positive_Indices(const Vec3i& h) { return (h[0] > 0) + (h[1] > 0) + (h[2] > 0); }

}  // namespace

bool Is_Mag_Hkl_Absent(const Vec3i& h, int magnetic_type,
                       std::span<const spacegroups::Symmetry_Operator_Type> operators,
                       std::span<const Mat3i> moment_rotations, int general_multiplicity,
                       std::span<const Vec3f> anti_centrings) {
  const int n =
      std::clamp(general_multiplicity, 0, static_cast<int>(std::min(operators.size(), moment_rotations.size())));
  return Magnetically_Absent(h, magnetic_type, operators, n, anti_centrings,
                             [&](int i) -> const Mat3i& { return moment_rotations[i]; });
}

bool Is_Mag_Hkl_Absent(const Vec3i& h, const magnetic::Magnetic_Space_Group_Type& mg) {
  const int n = std::clamp(mg.Multip, 0, static_cast<int>(std::min(mg.Symop.size(), mg.MSymop.size())));
  return Magnetically_Absent(h, mg.Mag_Type, mg.Symop, n, First(mg.Anti_Latt, mg.Num_ALat),
                             [&](int i) -> const Mat3i& { return mg.MSymop[i].Rot; });
}

void Generate_Mag_Reflection_List(const metrics::Cell_Type& cell, int magnetic_type,
                                  std::span<const spacegroups::Symmetry_Operator_Type> operators,
                                  std::span<const Mat3i> moment_rotations, int num_reduced_ops,
                                  int general_multiplicity, std::span<const Vec3f> centrings,
                                  std::span<const Vec3f> anti_centrings, float smax, int& num,
                                  std::vector<Hkl_Record_Type>& hkl) {
  hkl.clear();
  num = 0;
  const int hmax = static_cast<int>(std::lround(2.0f * cell.Lengths[0] * smax + 1.0f));
  const int kmax = static_cast<int>(std::lround(2.0f * cell.Lengths[1] * smax + 1.0f));
  const int lmax = static_cast<int>(std::lround(2.0f * cell.Lengths[2] * smax + 1.0f));
  if (hmax < 0 || kmax < 0 || lmax < 0) return;
  const int nred = std::clamp(num_reduced_ops, 0, static_cast<int>(operators.size()));
  const int ncent = static_cast<int>(centrings.size());

  std::vector<Vec3i> index;
  std::vector<float> s;
  const std::size_t capacity = static_cast<std::size_t>(2 * hmax + 1) * (2 * kmax + 1) * (2 * lmax + 1);
  index.reserve(std::min<std::size_t>(capacity, 1u << 20));
  s.reserve(index.capacity());
  for (int h = -hmax; h <= hmax; ++h)
    for (int k = -kmax; k <= kmax; ++k)
      for (int l = -lmax; l <= lmax; ++l) {
        const Vec3i v{h, k, l};
        if (h == 0 && k == 0 && l == 0) continue;
        const float sv = Get_SinTheta_Lambda(v, cell);
        if (sv > smax) continue;
        if (Is_Phase_Half_Integer(v, centrings, ncent)) continue;
        index.push_back(v);
        s.push_back(sv);
      }
  const int n = static_cast<int>(index.size());
  if (n == 0) return;
  std::vector<int> order;
  math::SORT(s, n, order);

  // Classes of equivalents among neighbours in s; group[p] is the class of sorted entry p.
  std::vector<int> group(n, -1);
  std::vector<int> representative;  // sorted position of each class's representative
  for (int p = 0; p < n; ++p) {
    if (group[p] >= 0) continue;
    const int id = static_cast<int>(representative.size());
    group[p] = id;
    const Vec3i& hu = index[order[p]];
    const float su = s[order[p]];
    int best = p;
    for (int q = p + 1; q < n; ++q) {
      const std::size_t iq = order[q];
      if (std::fabs(s[iq] - su) > Same_S) break;
      if (group[q] >= 0) continue;
      if (!Is_Hkl_Equivalent_In_Mag_Group(hu, index[iq], operators, nred)) continue;
      group[q] = id;
      // Only members of the class compete: reflections of the same s in other classes can lie
      // between its first and last member in sorted order.
      if (Positive_Indices(index[iq]) > Positive_Indices(index[order[best]])) best = q;
    }
    representative.push_back(best);
  }

  hkl.reserve(representative.size());
  for (const int p : representative) {
    const std::size_t i = order[p];
    Vec3i h = index[i];
    if (h[0] < 0) h = {-h[0], -h[1], -h[2]};
    // For the nuclear structure an anti-centring translation is a lattice translation like any
    // other, whether or not its operators are in the list.
    bool nuclear_absent = Is_Hkl_Absent_In_Mag_Group(h, operators, general_multiplicity);
    for (const Vec3f& a : anti_centrings) {
      const double p = Phase(h, a);
      nuclear_absent = nuclear_absent || std::fabs(p - std::round(p)) > Hkl_Tolerance;
    }
    const bool magnetic_absent =
        Is_Mag_Hkl_Absent(h, magnetic_type, operators, moment_rotations, general_multiplicity, anti_centrings);
    if (nuclear_absent && magnetic_absent) continue;
    Hkl_Record_Type r;
    r.H = h;
    r.S = s[i];
    r.Code = nuclear_absent ? 1 : (magnetic_absent ? 0 : 2);
    r.Mult = Get_Hkl_Multiplicity_In_Mag_Group(h, operators, nred);
    hkl.push_back(r);
  }
  num = static_cast<int>(hkl.size());
}

void Generate_Mag_Reflection_List(const metrics::Cell_Type& cell, const magnetic::Magnetic_Space_Group_Type& mg,
                                  float smax, int& num, std::vector<Hkl_Record_Type>& hkl) {
  std::vector<Mat3i> moments;
  moments.reserve(mg.MSymop.size());
  for (const auto& m : mg.MSymop) moments.push_back(m.Rot);
  Generate_Mag_Reflection_List(cell, mg.Mag_Type, mg.Symop, moments, mg.Num_Ops, mg.Multip, First(mg.Latt, mg.Num_Lat),
                               First(mg.Anti_Latt, mg.Num_ALat), smax, num, hkl);
}

}  // namespace quellix::reflections
