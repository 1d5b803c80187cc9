// Analysis of the operators of a magnetic space group read as a flat list.
#include "magnetic/magnetic_operator_analysis.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "magnetic/moment_operators.h"
#include "math/comparisons.h"
#include "math/sorting.h"
#include "math/vector_matrix.h"
#include "system/format_engine.h"

namespace quellix::magnetic {

namespace {

constexpr Mat3i Identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Mat3i Minus_Identity{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
// Translations beyond this many per list mean the operator list is not a magnetic space group.
constexpr std::size_t Max_Translations = 192;

float Translation_Key(const Vec3f& t) { return std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]); }
bool Null_Translation(const Vec3f& t) { return Translation_Key(t) < 1.0e-4f; }
int Reversal_Sign(const Moment_Operator_Type& m) { return static_cast<int>(std::lround(m.Phase)); }

Mat3i Negated(const Mat3i& m) {
  Mat3i n{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) n[i][j] = -m[i][j];
  return n;
}

Vec3f Sum(const Vec3f& a, const Vec3f& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3f Difference(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

void Swap_Operators(Magnetic_Space_Group_Type& g, std::size_t i, std::size_t j) {
  std::swap(g.Symop[i], g.Symop[j]);
  std::swap(g.MSymop[i], g.MSymop[j]);
  std::swap(g.Symop_Symb[i], g.Symop_Symb[j]);
  std::swap(g.MSymop_Symb[i], g.MSymop_Symb[j]);
}

// Puts operator i where operator `place` stood and writes the fixed operator into `place`.
void Move_To(Magnetic_Space_Group_Type& g, std::size_t i, std::size_t place, const Mat3i& r, int sign, const char* text,
             const char* moment_text) {
  Swap_Operators(g, i, place);
  g.Symop[place].Rotation = r;
  g.Symop[place].Translation = Vec3f{};
  g.MSymop[place].Rot = r;  // det(r) r, times -1 for the time reversal of the inversion
  g.MSymop[place].Phase = static_cast<float>(sign);
  g.Symop_Symb[place] = text;
  g.MSymop_Symb[place] = moment_text;
}

bool In_Either_List(const Vec3f& v, const std::vector<Vec3f>& a, const std::vector<Vec3f>& b) {
  int position = -1;
  return Is_In_Translation_List(v, a, static_cast<int>(a.size()), position) ||
         Is_In_Translation_List(v, b, static_cast<int>(b.size()), position);
}

bool Is_Time_Reversal(const Symmetry_Operator_Type& op, const Moment_Operator_Type& m) {
  return math::Equal_Integer_Matrices(op.Rotation, Identity, 3) && math::Is_Integer_Vector(op.Translation) &&
         Reversal_Sign(m) < 0;
}

// A grey group: its list holds 1' (the identity with time reversal, up to a lattice translation).
bool Holds_Time_Reversal(const Magnetic_Space_Group_Type& g) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(g.Multip); ++i)
    if (Is_Time_Reversal(g.Symop[i], g.MSymop[i])) return true;
  return false;
}

bool Same_Operation(const Symmetry_Operator_Type& a, const Symmetry_Operator_Type& b) {
  return math::Equal_Integer_Matrices(a.Rotation, b.Rotation, 3) &&
         math::Is_Integer_Vector(Difference(a.Translation, b.Translation));
}

void Analyse_Grey_Operators(Magnetic_Space_Group_Type& g);

}  // namespace

bool Is_In_Translation_List(const Vec3f& v, const std::vector<Vec3f>& list, int n, int& position) {
  position = -1;
  if (math::Is_Integer_Vector(v)) return true;
  n = std::min(n, static_cast<int>(list.size()));
  for (int k = 0; k < n; ++k) {
    if (math::Is_Integer_Vector(Difference(list[k], v))) {
      position = k;
      return true;
    }
  }
  return false;
}

void Analyse_Magnetic_Operators(Magnetic_Space_Group_Type& g) {
  const int multip = g.Multip;
  const std::size_t m = multip;
  g.Mag_Type = 1;
  if (multip < 1 || g.Symop.size() < m || g.MSymop.size() < m || g.Symop_Symb.size() < m || g.MSymop_Symb.size() < m) {
    Set_Error_Magnetic("The identity operator is not provided in the mCIF file");
    return;
  }
  if (Holds_Time_Reversal(g)) {
    Analyse_Grey_Operators(g);
    return;
  }

  // Order by the size of the translations, so that pure rotations come first.
  {
    std::vector<float> key(m);
    for (std::size_t i = 0; i < m; ++i) key[i] = Translation_Key(g.Symop[i].Translation);
    std::vector<int> index;
    math::SORT(key, multip, index);
    auto symop = g.Symop;
    auto msymop = g.MSymop;
    auto symb = g.Symop_Symb;
    auto msymb = g.MSymop_Symb;
    for (std::size_t i = 0; i < m; ++i) {
      const std::size_t k = index[i];
      g.Symop[i] = symop[k];
      g.MSymop[i] = msymop[k];
      g.Symop_Symb[i] = symb[k];
      g.MSymop_Symb[i] = msymb[k];
    }
  }

  // The identity first.
  if (!(math::Equal_Integer_Matrices(g.Symop[0].Rotation, Identity, 3) && Null_Translation(g.Symop[0].Translation))) {
    std::size_t found = 0;
    for (std::size_t i = 1; i < m && found == 0; ++i)
      if (math::Equal_Integer_Matrices(g.Symop[i].Rotation, Identity, 3) && Null_Translation(g.Symop[i].Translation))
        found = i;
    if (found == 0) {
      Set_Error_Magnetic("The identity operator is not provided in the mCIF file");
      return;
    }
    Move_To(g, found, 0, Identity, 1, "x,y,z", "mx,my,mz");
  }
  // An inversion with time reversal at the origin second.
  for (std::size_t i = 1; i < m; ++i) {
    if (math::Equal_Integer_Matrices(g.Symop[i].Rotation, Minus_Identity, 3) &&
        Null_Translation(g.Symop[i].Translation) && g.MSymop[i].Phase < 0) {
      if (m > 1) Move_To(g, i, 1, Minus_Identity, -1, "-x,-y,-z", "-mx,-my,-mz");
      break;
    }
  }
  Err_Magnetic = false;

  std::vector<bool> removed(m, false);
  std::vector<Vec3f> centring, anti_centring;
  for (std::size_t i = 1; i < m; ++i) {
    if (Reversal_Sign(g.MSymop[i]) < 0) g.Mag_Type = 3;
    if (!math::Equal_Integer_Matrices(g.Symop[i].Rotation, Identity, 3)) continue;
    std::vector<Vec3f>& list = Reversal_Sign(g.MSymop[i]) == 1 ? centring : anti_centring;
    if (list.size() >= Max_Translations) {
      Set_Error_Magnetic(" More than 192 centring or anti-centring translations: the operators are not a group");
      return;
    }
    list.push_back(g.Symop[i].Translation);
    removed[i] = true;
  }
  g.Num_Lat = 1 + static_cast<int>(centring.size());
  g.Latt.assign(1, Vec3f{});
  g.Latt.insert(g.Latt.end(), centring.begin(), centring.end());
  if (!anti_centring.empty()) {
    g.Mag_Type = 4;
    g.Num_ALat = static_cast<int>(anti_centring.size());
    g.Anti_Latt = anti_centring;
  }

  // Inversions without (list A) and with (list B) time reversal.
  std::vector<std::size_t> a_list, b_list;
  for (std::size_t i = 1; i < m; ++i) {
    if (!math::Equal_Integer_Matrices(g.Symop[i].Rotation, Minus_Identity, 3)) continue;
    (Reversal_Sign(g.MSymop[i]) == 1 ? a_list : b_list).push_back(i);
  }
  std::size_t inversion = 0;
  bool at_origin = false;
  int factor = 1;
  for (std::size_t i : a_list) {
    if (Null_Translation(g.Symop[i].Translation)) {
      inversion = i;
      removed[i] = true;
      at_origin = true;
      factor = 2;
      break;
    }
  }
  if (!at_origin && !a_list.empty()) inversion = a_list.front();
  for (std::size_t b : b_list)
    if (!Null_Translation(g.Symop[b].Translation) && In_Either_List(g.Symop[b].Translation, centring, anti_centring))
      removed[b] = true;

  // Operators that differ from an earlier one by a translation, or (with the centre at the
  // origin) by the inversion and a translation, are not representatives.
  for (std::size_t i = 1; i + 1 < m; ++i) {
    for (std::size_t j = i + 1; j < m; ++j) {
      if (removed[j]) continue;
      const Mat3i& ri = g.Symop[i].Rotation;
      const Mat3i& rj = g.Symop[j].Rotation;
      const Vec3f& ti = g.Symop[i].Translation;
      const Vec3f& tj = g.Symop[j].Translation;
      if (math::Equal_Integer_Matrices(rj, ri, 3)) {
        if (In_Either_List(Difference(tj, ti), centring, anti_centring)) removed[j] = true;
      } else if (at_origin && math::Equal_Integer_Matrices(rj, Negated(ri), 3)) {
        const Vec3f u = Difference(Difference(g.Symop[inversion].Translation, tj), ti);
        int position = -1;
        if (Reversal_Sign(g.MSymop[i]) == Reversal_Sign(g.MSymop[j])) {
          if (Is_In_Translation_List(u, centring, static_cast<int>(centring.size()), position)) removed[j] = true;
        } else if (Is_In_Translation_List(u, anti_centring, static_cast<int>(anti_centring.size()), position)) {
          removed[j] = true;
        }
      }
    }
  }
  int n = 0;
  for (std::size_t i = 0; i < m; ++i)
    if (!removed[i]) ++n;
  const int calculated = (g.Num_Lat + static_cast<int>(anti_centring.size())) * factor * n;
  if (calculated != multip) {
    Set_Error_Magnetic(
        system::Write_Format("(a,i4,a,i4)", " Warning! Multip=", multip, " Calculated Multip: ", calculated));
    return;
  }

  // Representatives to the front, in their present order.
  const Vec3f inversion_translation = g.Symop[inversion].Translation;
  {
    std::size_t place = 0;
    for (std::size_t i = 0; i < m; ++i) {
      if (removed[i]) continue;
      if (i != place) {
        g.Symop[place] = g.Symop[i];
        g.MSymop[place] = g.MSymop[i];
      }
      ++place;
    }
  }
  g.Num_Ops = n;
  if (at_origin) {
    g.Centred = 2;
    g.Centre_Text = "Centric (-1 at origin)";
  } else if (inversion != 0) {
    g.Centred = 0;
    g.Centre_Text = "Centric (-1 not at origin)";
    g.Centre_Coord = {0.5f * inversion_translation[0], 0.5f * inversion_translation[1],
                      0.5f * inversion_translation[2]};
  } else {
    g.Centred = 1;
    g.Centre_Text = "Acentric";
  }

  // The full list again: representatives, their inverses, anti-centring and centring copies.
  std::size_t count = n;
  auto append = [&](const Mat3i& r, const Vec3f& t, const Moment_Operator_Type& moment) {
    if (count < m) {
      g.Symop[count].Rotation = r;
      g.Symop[count].Translation = math::Reduce_Vector_Modulo_One(t);
      g.MSymop[count] = moment;
    }
    ++count;
  };
  if (at_origin)
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k)
      append(Negated(g.Symop[k].Rotation),
             Vec3f{-g.Symop[k].Translation[0], -g.Symop[k].Translation[1], -g.Symop[k].Translation[2]}, g.MSymop[k]);
  const std::size_t m0 = count;
  for (const Vec3f& a : anti_centring)
    for (std::size_t k = 0; k < m0; ++k) {
      Moment_Operator_Type moment{Negated(g.MSymop[k].Rot), -g.MSymop[k].Phase};
      append(g.Symop[k].Rotation, Sum(g.Symop[k].Translation, a), moment);
    }
  for (const Vec3f& c : centring)
    for (std::size_t k = 0; k < m0; ++k) append(g.Symop[k].Rotation, Sum(g.Symop[k].Translation, c), g.MSymop[k]);
  if (count != m) {
    Set_Error_Magnetic(system::Write_Format("(a,i3,a,i3)", " => Problem! the multiplicity ", multip,
                                            " has not been recovered, value of ng=", static_cast<int>(count)));
    return;
  }
  for (std::size_t i = 0; i < m; ++i)
    Magnetic_Operator_Texts(g.Symop[i].Rotation, g.MSymop[i].Rot, g.Symop[i].Translation, true, g.Symop_Symb[i],
                            g.MSymop_Symb[i]);
}

namespace {

// A grey group is its operators without time reversal, a group of type 1, and each of them times
// 1'. Time reversal alone is no anti-translation: the null translation with time reversal, taken
// as one, made the group type 4 (or 3), its list no group, or the multiplicity check refuse it,
// by the order of the operators. So the operators without time reversal are analysed as a group
// of their own, those with it must be exactly their products with 1', and the list is rebuilt
// with both: the representatives, the same times 1', their products with the inversion at the
// origin, then the centring copies of all these. No anti-centring translation is listed, as in a
// grey group of the database.
void Analyse_Grey_Operators(Magnetic_Space_Group_Type& g) {
  const std::size_t m = g.Multip;
  Magnetic_Space_Group_Type plain;
  std::vector<std::size_t> primed;
  for (std::size_t i = 0; i < m; ++i) {
    if (Reversal_Sign(g.MSymop[i]) < 0) {
      primed.push_back(i);
      continue;
    }
    plain.Symop.push_back(g.Symop[i]);
    plain.MSymop.push_back(g.MSymop[i]);
    plain.Symop_Symb.push_back(g.Symop_Symb[i]);
    plain.MSymop_Symb.push_back(g.MSymop_Symb[i]);
  }
  plain.Multip = static_cast<int>(plain.Symop.size());
  if (plain.Multip == 0) {
    g.Mag_Type = 1;
    Set_Error_Magnetic("The identity operator is not provided in the mCIF file");
    return;
  }
  Analyse_Magnetic_Operators(plain);
  if (Err_Magnetic) {
    Set_Error_Magnetic(" Grey group: the operators without time reversal are no group:" + Err_Magnetic_Mess);
    return;
  }
  // Each operator with time reversal is one without it times 1', each of those once.
  std::vector<bool> matched(plain.Multip, false);
  bool products = primed.size() == matched.size();
  for (std::size_t i : primed) {
    if (!products) break;
    products = false;
    for (std::size_t k = 0; k < matched.size() && !products; ++k) {
      if (matched[k] || !Same_Operation(g.Symop[i], plain.Symop[k]) || g.MSymop[i].Rot != Negated(plain.MSymop[k].Rot))
        continue;
      matched[k] = products = true;
    }
  }
  if (!products) {
    Set_Error_Magnetic(
        system::Write_Format("(a,i4,a,i4)", " Warning! Multip=", g.Multip, " Calculated Multip: ", 2 * plain.Multip) +
        ": the operators with time reversal are not those without it times 1'");
    return;
  }

  const std::size_t n = plain.Num_Ops;
  const bool at_origin = plain.Centred == 2;
  std::size_t count = 0;
  auto append = [&](const Symmetry_Operator_Type& op, const Moment_Operator_Type& moment) {
    if (count < m) {
      g.Symop[count] = {op.Rotation, math::Reduce_Vector_Modulo_One(op.Translation)};
      g.MSymop[count] = moment;
    }
    ++count;
  };
  auto primed_moment = [](const Moment_Operator_Type& mo) { return Moment_Operator_Type{Negated(mo.Rot), -mo.Phase}; };
  for (std::size_t k = 0; k < n; ++k) append(plain.Symop[k], plain.MSymop[k]);
  for (std::size_t k = 0; k < n; ++k) append(plain.Symop[k], primed_moment(plain.MSymop[k]));
  if (at_origin)
    for (std::size_t k = 0; k < 2 * n; ++k)
      append({Negated(g.Symop[k].Rotation),
              Vec3f{-g.Symop[k].Translation[0], -g.Symop[k].Translation[1], -g.Symop[k].Translation[2]}},
             g.MSymop[k]);
  const std::size_t m0 = count;
  for (int c = 1; c < plain.Num_Lat; ++c)
    for (std::size_t k = 0; k < m0; ++k)
      append({g.Symop[k].Rotation, Sum(g.Symop[k].Translation, plain.Latt[c])}, g.MSymop[k]);
  if (count != m) {
    Set_Error_Magnetic(system::Write_Format("(a,i3,a,i3)", " => Problem! the multiplicity ", g.Multip,
                                            " has not been recovered, value of ng=", static_cast<int>(count)));
    return;
  }
  g.Mag_Type = 2;
  g.Num_Lat = plain.Num_Lat;
  g.Latt = plain.Latt;
  g.Num_ALat = 0;
  g.Anti_Latt.clear();
  g.Num_Ops = static_cast<int>(2 * n);
  g.Centred = plain.Centred;
  g.Centre_Text = plain.Centre_Text;
  if (plain.Centred == 0) g.Centre_Coord = plain.Centre_Coord;
  for (std::size_t i = 0; i < m; ++i)
    Magnetic_Operator_Texts(g.Symop[i].Rotation, g.MSymop[i].Rot, g.Symop[i].Translation, true, g.Symop_Symb[i],
                            g.MSymop_Symb[i]);
}

}  // namespace

}  // namespace quellix::magnetic
