// Absences, equivalence, multiplicities and equivalent lists of reflections.
#include "reflections/hkl_symmetry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace quellix::reflections {

using spacegroups::Spg_Type;
using spacegroups::Symmetry_Operator_Type;

namespace {

constexpr int Max_Images = 48;

int Operator_Count(const Spg_Type& spg, int n) { return std::clamp(n, 0, static_cast<int>(spg.Operators.size())); }

// A phase is integral when within the tolerance of its nearest integer (halves away from zero).
bool Integral_Phase(float phase) { return std::fabs(phase - std::round(phase)) <= Hkl_Tolerance; }

float Dot(const Vec3i& h, const Vec3f& t) {
  return static_cast<float>(h[0]) * t[0] + static_cast<float>(h[1]) * t[1] + static_cast<float>(h[2]) * t[2];
}
float Dot(const Vec3f& h, const Vec3f& t) { return h[0] * t[0] + h[1] * t[1] + h[2] * t[2]; }

Vec3i Minus(const Vec3i& v) { return {-v[0], -v[1], -v[2]}; }
Vec3f Minus(const Vec3f& v) { return {-v[0], -v[1], -v[2]}; }

bool Same(const Vec3i& a, const Vec3i& b) { return Hkl_Equal(a, b); }
bool Same(const Vec3f& a, const Vec3f& b) { return Hkl_Equal_Real(a, b); }

Vec3i Image(const Vec3i& h, const Mat3i& r) { return Hkl_Times_Matrix(h, r); }
Vec3f Image(const Vec3f& h, const Mat3i& r) { return Hkl_Times_Matrix_Real(h, r); }

bool Absent_Over(const Vec3i& h, std::span<const Symmetry_Operator_Type> ops, int n) {
  n = std::clamp(n, 0, static_cast<int>(ops.size()));
  for (int i = 0; i < n; ++i) {
    if (!Hkl_Equal(Hkl_Times_Matrix(h, ops[i].Rotation), h)) continue;
    if (!Integral_Phase(Dot(h, ops[i].Translation))) return true;
  }
  return false;
}

// Distinct images of h under the first n operators, an image equal to the negative of a listed
// one not counted again; at most Max_Images are kept.
template <class V>
int Distinct_Images_Listed(const V& h, std::span<const Symmetry_Operator_Type> ops, int n);
template <class V>
int Distinct_Images(const V& h, std::span<const Symmetry_Operator_Type> ops, int n) {
  return Distinct_Images_Listed(h, ops, n);
}

// Of g and -g, the one whose first non-zero index is positive, packed into one number (indices
// within +-2^20): two images are equal or opposite exactly when their numbers are equal.
inline long long Sign_Free_Key(const Vec3i& g) {
  const bool flip = g[0] < 0 || (g[0] == 0 && (g[1] < 0 || (g[1] == 0 && g[2] < 0)));
  const long long a = flip ? -g[0] : g[0], b = flip ? -g[1] : g[1], c = flip ? -g[2] : g[2];
  return ((a + (1LL << 20)) << 42) | ((b + (1LL << 20)) << 21) | (c + (1LL << 20));
}

inline bool Packable(const Vec3i& g) {
  constexpr int Limit = (1 << 20) - 1;
  return g[0] >= -Limit && g[0] <= Limit && g[1] >= -Limit && g[1] <= Limit && g[2] >= -Limit && g[2] <= Limit;
}

template <>
int Distinct_Images<Vec3i>(const Vec3i& h, std::span<const Symmetry_Operator_Type> ops, int n) {
  if (!Packable(h)) return Distinct_Images_Listed(h, ops, n);
  std::array<long long, Max_Images> list;
  list[0] = Sign_Free_Key(h);
  int count = 1;
  for (int i = 1; i < n && count < Max_Images; ++i) {
    const Vec3i image = Image(h, ops[i].Rotation);
    if (!Packable(image)) return Distinct_Images_Listed(h, ops, n);
    const long long g = Sign_Free_Key(image);
    bool listed = false;
    for (int j = 0; j < count && !listed; ++j) listed = list[j] == g;
    if (!listed) list[count++] = g;
  }
  return count;
}

template <class V>
int Distinct_Images_Listed(const V& h, std::span<const Symmetry_Operator_Type> ops, int n) {
  std::array<V, Max_Images> list;
  list[0] = h;
  int count = 1;
  for (int i = 1; i < n && count < Max_Images; ++i) {
    const V g = Image(h, ops[i].Rotation);
    const V minus = Minus(g);
    bool listed = false;
    for (int j = 0; j < count && !listed; ++j) listed = Same(list[j], g) || Same(list[j], minus);
    if (!listed) list[count++] = g;
  }
  return count;
}

// A centric group holds the inversion, at the origin (centre code 2) or away from it (code 0).
bool Centric(const Spg_Type& spg) { return spg.Centre_Code != 1; }

// Whether -h is an image h R under the first n operators.
template <class V>
bool Negative_Is_Image(const V& h, std::span<const Symmetry_Operator_Type> ops, int n) {
  const V minus = Minus(h);
  for (int i = 0; i < n; ++i)
    if (Same(Image(h, ops[i].Rotation), minus)) return true;
  return false;
}

// The class sizes: 2n images counted in pairs h, -h when Friedel's law holds or the group is
// centric; without them, an acentric group's class is the n images, doubled when -h is one (the
// null reflection aside).
template <class V>
int Multiplicity(const V& h, const Spg_Type& spg, bool friedel) {
  const int nred = Operator_Count(spg, spg.Num_Reduced_Ops);
  const int n = Distinct_Images(h, spg.Operators, nred);
  if (friedel || Centric(spg)) return 2 * n;
  // The null reflection is its own negative and stays a class of one.
  if (Same(h, Minus(h))) return n;
  return Negative_Is_Image(h, spg.Operators, nred) ? 2 * n : n;
}

template <class V>
bool Equivalent(const V& h1, const V& h2, const Spg_Type& spg, bool friedel) {
  // The reduced operators and, for a centric group, their inverted copies that follow them.
  const int n = Operator_Count(spg, (Centric(spg) ? 2 : 1) * spg.Num_Reduced_Ops);
  const V minus = Minus(h2);
  for (int i = 0; i < n; ++i) {
    const V k = Image(h1, spg.Operators[i].Rotation);
    if (Same(k, h2)) return true;
    if (friedel && Same(k, minus)) return true;
  }
  return false;
}

template <class V>
void Equivalent_List(const V& h, const Spg_Type& spg, bool friedel, int& count, std::vector<V>& list) {
  const int nred = Operator_Count(spg, spg.Num_Reduced_Ops);
  list.assign(std::max(2 * spg.Num_Reduced_Ops, 2), V{});
  const bool with_negatives = friedel || Centric(spg);
  list[0] = h;
  int n = 1;
  for (int i = 1; i < nred; ++i) {
    const V g = Image(h, spg.Operators[i].Rotation);
    const V minus = Minus(g);
    bool listed = false;
    for (int j = 0; j < n && !listed; ++j) listed = Same(list[j], g) || (with_negatives && Same(list[j], minus));
    if (!listed) list[n++] = g;
  }
  if (with_negatives) {
    for (int j = 0; j < n; ++j) list[n + j] = Minus(list[j]);
    n *= 2;
  }
  count = n;
}

template <class V>
Vec3f Unit_Cartesian(const V& h, const metrics::Cell_Type& cell) {
  Vec3f q{};
  for (int i = 0; i < 3; ++i)
    q[i] = cell.GR[i][0] * static_cast<float>(h[0]) + cell.GR[i][1] * static_cast<float>(h[1]) +
           cell.GR[i][2] * static_cast<float>(h[2]);
  Vec3f v{};
  for (int i = 0; i < 3; ++i)
    v[i] = cell.Cr_Orth_cel[i][0] * q[0] + cell.Cr_Orth_cel[i][1] * q[1] + cell.Cr_Orth_cel[i][2] * q[2];
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(length > 0.0f)) return {0, 0, 0};  // the null vector has no direction
  return {v[0] / length, v[1] / length, v[2] / length};
}

}  // namespace

bool Is_Hkl_Absent(const Vec3i& h, const Spg_Type& spg) { return Absent_Over(h, spg.Operators, spg.Multiplicity); }

// A rotation of entries -1, 0 or 1 as one number (others, which no space group has, give -1).
int Rotation_Key(const Mat3i& r) {
  int key = 0;
  for (const auto& row : r)
    for (int v : row) {
      if (v < -1 || v > 1) return -1;
      key = 3 * key + (v + 1);
    }
  return key;
}

void Prepare_Absence_Rules(const Spg_Type& spg, Absence_Rules& rules) {
  rules.Rotations.clear();
  rules.First.clear();
  rules.Translations.clear();
  const int n = Operator_Count(spg, spg.Multiplicity);
  // Distinct rotations in order of first appearance, each operator with a non-zero translation
  // tagged with the place of its rotation; then the translations bucketed by rotation. A rotation
  // with entries in -1..1 finds its place through its key (the places of this call are those
  // stamped with its count), any other by comparison with the rotations seen.
  constexpr int Keys = 19683;  // 3^9
  thread_local std::vector<int> place_of(Keys, -1);
  thread_local std::vector<unsigned> stamp_of(Keys, 0);
  thread_local unsigned stamp = 0;
  if (++stamp == 0) {
    std::fill(stamp_of.begin(), stamp_of.end(), 0u);
    stamp = 1;
  }
  thread_local std::vector<std::pair<int, int>> tagged;  // rotation place, operator
  tagged.clear();
  auto place_for = [&](const Mat3i& rotation) {
    const int key = Rotation_Key(rotation);
    if (key >= 0) {
      if (stamp_of[key] == stamp) return place_of[key];
      stamp_of[key] = stamp;
      place_of[key] = static_cast<int>(rules.Rotations.size());
    } else {
      for (std::size_t j = 0; j < rules.Rotations.size(); ++j)
        if (Rotation_Key(rules.Rotations[j]) < 0 && rules.Rotations[j] == rotation) return static_cast<int>(j);
    }
    rules.Rotations.push_back(rotation);
    return static_cast<int>(rules.Rotations.size()) - 1;
  };
  // The identity leads when it carries centring translations: it decides most absent reflections
  // of a centred group at once.
  const Mat3i identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int i = 0; i < n; ++i) {
    const Symmetry_Operator_Type& op = spg.Operators[i];
    if (op.Rotation != identity) continue;
    if (op.Translation[0] == 0.0f && op.Translation[1] == 0.0f && op.Translation[2] == 0.0f) continue;
    place_for(identity);
    break;
  }
  for (int i = 0; i < n; ++i) {
    const Symmetry_Operator_Type& op = spg.Operators[i];
    if (op.Translation[0] == 0.0f && op.Translation[1] == 0.0f && op.Translation[2] == 0.0f) continue;
    tagged.emplace_back(place_for(op.Rotation), i);
  }
  // The tagged operators by place, in their order within each place.
  thread_local std::vector<int> first, by_place;
  const std::size_t places = rules.Rotations.size();
  first.assign(places + 1, 0);
  for (const auto& [place, i] : tagged) ++first[place + 1];
  for (std::size_t r = 0; r < places; ++r) first[r + 1] += first[r];
  by_place.resize(tagged.size());
  {
    thread_local std::vector<int> next;
    next.assign(first.begin(), first.end() - 1);
    for (const auto& [place, i] : tagged) by_place[next[place]++] = i;
  }
  for (std::size_t r = 0; r < places; ++r) {
    rules.First.push_back(static_cast<int>(rules.Translations.size()));
    for (int q = first[r]; q < first[r + 1]; ++q) {
      const Vec3f& t = spg.Operators[by_place[q]].Translation;
      if (std::find(rules.Translations.begin() + rules.First.back(), rules.Translations.end(), t) ==
          rules.Translations.end())
        rules.Translations.push_back(t);
    }
  }
  rules.First.push_back(static_cast<int>(rules.Translations.size()));
}

// h R = h, one component at a time.
inline bool Keeps(const Vec3i& h, const Mat3i& m) {
  if (h[0] * m[0][0] + h[1] * m[1][0] + h[2] * m[2][0] != h[0]) return false;
  if (h[0] * m[0][1] + h[1] * m[1][1] + h[2] * m[2][1] != h[1]) return false;
  return h[0] * m[0][2] + h[1] * m[1][2] + h[2] * m[2][2] == h[2];
}

bool Is_Hkl_Absent(const Vec3i& h, const Absence_Rules& rules) {
  const std::size_t nr = rules.Rotations.size();
  for (std::size_t i = 0; i < nr; ++i) {
    if (!Keeps(h, rules.Rotations[i])) continue;
    for (int j = rules.First[i]; j < rules.First[i + 1]; ++j)
      if (!Integral_Phase(Dot(h, rules.Translations[j]))) return true;
  }
  return false;
}

bool Is_Hkl_Absent_Real(const Vec3f& h, const Spg_Type& spg) {
  const int n = Operator_Count(spg, spg.Multiplicity);
  for (int i = 0; i < n; ++i) {
    if (!Hkl_Equal_Real(Hkl_Times_Matrix_Real(h, spg.Operators[i].Rotation), h)) continue;
    if (!Integral_Phase(Dot(h, spg.Operators[i].Translation))) return true;
  }
  return false;
}

bool Is_Hkl_Absent_In_Mag_Group(const Vec3i& h, std::span<const Symmetry_Operator_Type> operators,
                                int general_multiplicity) {
  return Absent_Over(h, operators, general_multiplicity);
}

bool Hkl_Equal_Real(const Vec3f& a, const Vec3f& b) {
  return std::fabs(a[0] - b[0]) <= Hkl_Tolerance && std::fabs(a[1] - b[1]) <= Hkl_Tolerance &&
         std::fabs(a[2] - b[2]) <= Hkl_Tolerance;
}

bool Is_Hkl_Equivalent(const Vec3i& h1, const Vec3i& h2, const Spg_Type& spg, std::optional<bool> friedel) {
  return Equivalent(h1, h2, spg, friedel.value_or(false));
}

bool Is_Hkl_Equivalent_Real(const Vec3f& h1, const Vec3f& h2, const Spg_Type& spg, std::optional<bool> friedel) {
  return Equivalent(h1, h2, spg, friedel.value_or(false));
}

bool Is_Hkl_Equivalent_In_Mag_Group(const Vec3i& h1, const Vec3i& h2, std::span<const Symmetry_Operator_Type> operators,
                                    int num_reduced_ops) {
  const int n = std::clamp(num_reduced_ops, 0, static_cast<int>(operators.size()));
  const Vec3i minus = Minus(h2);
  for (int i = 0; i < n; ++i) {
    const Vec3i k = Hkl_Times_Matrix(h1, operators[i].Rotation);
    if (Hkl_Equal(k, h2) || Hkl_Equal(k, minus)) return true;
  }
  return false;
}

bool Is_Phase_Half_Integer(const Vec3i& h, std::span<const Vec3f> translations, int n) {
  if (n < 2 || translations.size() < 2) return false;
  const float p = 2.0f * Dot(h, translations[1]);
  const long nearest = std::lround(p);
  return nearest % 2 != 0;
}

int Get_Hkl_Multiplicity(const Vec3i& h, const Spg_Type& spg, bool friedel) { return Multiplicity(h, spg, friedel); }

int Get_Hkl_Multiplicity_Real(const Vec3f& h, const Spg_Type& spg, bool friedel) {
  return Multiplicity(h, spg, friedel);
}

int Get_Hkl_Multiplicity_In_Mag_Group(const Vec3i& h, std::span<const Symmetry_Operator_Type> operators,
                                      int num_reduced_ops) {
  const int n = std::clamp(num_reduced_ops, 0, static_cast<int>(operators.size()));
  return 2 * Distinct_Images(h, operators, n);
}

void Get_Equiv_Hkl_List(const Vec3i& h, const Spg_Type& spg, bool friedel, int& count, std::vector<Vec3i>& list) {
  Equivalent_List(h, spg, friedel, count, list);
}

void Get_Equiv_Hkl_List_Real(const Vec3f& h, const Spg_Type& spg, bool friedel, int& count, std::vector<Vec3f>& list) {
  Equivalent_List(h, spg, friedel, count, list);
}

Vec3f Hkl_Times_Matrix_Real(const Vec3f& h, const Mat3i& m) {
  Vec3f r{};
  for (int j = 0; j < 3; ++j)
    r[j] = h[0] * static_cast<float>(m[0][j]) + h[1] * static_cast<float>(m[1][j]) + h[2] * static_cast<float>(m[2][j]);
  return r;
}

float Get_SinTheta_Lambda_Real(const Vec3f& h, const metrics::Cell_Type& cell) {
  const auto& g = cell.GR;
  const float q = g[0][0] * h[0] * h[0] + g[1][1] * h[1] * h[1] + g[2][2] * h[2] * h[2] + 2.0f * g[0][1] * h[0] * h[1] +
                  2.0f * g[0][2] * h[0] * h[2] + 2.0f * g[1][2] * h[1] * h[2];
  return 0.5f * std::sqrt(q);
}

Vec3f Get_Unit_Hkl_Cartesian(const Vec3f& h, const metrics::Cell_Type& cell) { return Unit_Cartesian(h, cell); }
Vec3f Get_Unit_Hkl_Cartesian_Int(const Vec3i& h, const metrics::Cell_Type& cell) { return Unit_Cartesian(h, cell); }

int Get_Max_Num_Reflections(float smax, float volume, std::optional<float> smin, std::optional<int> multiplicity) {
  float bracket = 8.0f * smax * smax * smax * 1.05f;
  if (smin) bracket -= 8.0f * *smin * *smin * *smin;
  const double n =
      std::trunc(static_cast<double>(bracket) * 4.0 * 3.141592653589793 * static_cast<double>(volume) / 3.0);
  double result = n;
  if (multiplicity) {
    const long long m = *multiplicity < 2 ? 1 : *multiplicity;
    result = std::trunc(2.0 * n / static_cast<double>(m));
  }
  // A count beyond the integer range (or from a NaN input) cannot be returned as such.
  if (std::isnan(result)) return 0;
  if (result >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (result <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(result);
}

}  // namespace quellix::reflections
