// Asymmetric units of reciprocal space, one rule per Laue class.
#include "reflections/asymmetric_units.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "strings/fixed_text.h"

namespace quellix::reflections {

namespace {

using Laue = Reciprocal_Unit;

// The Friedel mate whose first non-zero index, taken in the order o, is positive.
Vec3i Mate(const Vec3i& h, int o1, int o2, int o3) {
  for (int i : {o1, o2, o3}) {
    if (h[i] > 0) return h;
    if (h[i] < 0) return {-h[0], -h[1], -h[2]};
  }
  return h;
}

bool In_Unit(Laue laue, int h, int k, int l) {
  switch (laue) {
    case Laue::L_1: return true;
    case Laue::L2m_b: return k >= 0 && l >= 0 && (l != 0 || h >= 0);
    case Laue::L2m_c: return l >= 0 && k >= 0 && (k != 0 || h >= 0);
    case Laue::L2m_a: return h >= 0 && l >= 0 && (l != 0 || k >= 0);
    case Laue::Lmmm: return h >= 0 && k >= 0 && l >= 0;
    case Laue::L4m:
    case Laue::L6m: return l >= 0 && ((h > 0 && k > 0) || (h == 0 && k >= 0));
    case Laue::L4mmm:
    case Laue::L6mmm: return h >= k && k >= 0 && l >= 0;
    case Laue::L3: return (h + k > 0 && l > 0) || (h > 0 && k >= 0 && l == 0) || (h == 0 && k == 0 && l > 0);
    case Laue::L3m: return (h >= k && k >= 0) || (h >= 0 && h < k && l > 0);
    case Laue::L31m: return (h >= k && k > 0) || (k == 0 && h >= 0 && l >= 0);
    case Laue::Lm3: return l >= 0 && h >= l && (k == l || (h > l && k > l));
    case Laue::Lm3m: return h >= k && k >= l && l >= 0;
    case Laue::Unknown: return false;
  }
  return false;
}

Vec3i Test(const Vec3i& h, Laue laue) {
  if (laue == Laue::Unknown) return {0, 0, 0};
  Vec3i m;
  switch (laue) {
    case Laue::L_1: m = Mate(h, 2, 0, 1); break;
    case Laue::L2m_b:
    case Laue::L2m_c: m = Mate(h, 2, 1, 0); break;
    case Laue::L2m_a: m = Mate(h, 0, 2, 1); break;
    default: m = Mate(h, 0, 1, 2); break;
  }
  if (m[0] == 0 && m[1] == 0 && m[2] == 0) return m;
  return In_Unit(laue, m[0], m[1], m[2]) ? m : Vec3i{0, 0, 0};
}

// A rhombohedral group on rhombohedral axes has its unit decided in the obverse hexagonal frame,
// H = h - k, K = k - l, L = h + k + l, under the hexagonal rule of its class together with the
// bounds the hexagonal scan puts on it (H >= 0 and L >= 0, and K >= 0 for -3m): the two make one
// member of each class of equivalents. The member is brought back by h = (2H + K + L)/3,
// k = (-H + K + L)/3, l = (-H - 2K + L)/3, exact since every index of the frame has -H + K + L = 3n.
Vec3i Test_Rhombohedral(const Vec3i& h, Laue laue) {
  if (laue != Laue::L3 && laue != Laue::L3m) return {0, 0, 0};
  const Vec3i m = Test({h[0] - h[1], h[1] - h[2], h[0] + h[1] + h[2]}, laue);
  if (m[0] == 0 && m[1] == 0 && m[2] == 0) return m;
  if (m[0] < 0 || m[2] < 0 || (laue == Laue::L3m && m[1] < 0)) return {0, 0, 0};
  return {(2 * m[0] + m[1] + m[2]) / 3, (-m[0] + m[1] + m[2]) / 3, (-m[0] - 2 * m[1] + m[2]) / 3};
}

// The symbol left-adjusted, lower-cased and without trailing blanks.
std::string Normalised(std::string_view text) {
  std::string s(text);
  strings::Adjust_Left(s);
  s.resize(strings::Len_Trim(s));
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

Laue Monoclinic_Class(char letter) {
  if (letter == 'c') return Laue::L2m_c;
  if (letter == 'a') return Laue::L2m_a;
  return Laue::L2m_b;
}

}  // namespace

Reciprocal_Unit Reciprocal_Unit_Of(const spacegroups::Spg_Type& spg) {
  const int n = spg.Group_Number;
  switch (n) {
    case 149:
    case 151:
    case 153:
    case 157:
    case 159:
    case 162:
    case 163: return Laue::L31m;
    case 150:
    case 152:
    case 154:
    case 155:
    case 156:
    case 158:
    case 160:
    case 161:
    case 164:
    case 165:
    case 166:
    case 167: return Laue::L3m;
    default: break;
  }
  if (n >= 1 && n <= 2) return Laue::L_1;
  if (n >= 3 && n <= 15) {
    // The first two characters, left-adjusted; a leading minus sign is passed over.
    std::string s(spg.Setting_Choice);
    strings::Adjust_Left(s);
    char letter = s.size() > 0 ? s[0] : ' ';
    if (letter == '-') letter = s.size() > 1 ? s[1] : ' ';
    return Monoclinic_Class(letter);
  }
  if (n >= 16 && n <= 74) return Laue::Lmmm;
  if (n >= 75 && n <= 88) return Laue::L4m;
  if (n >= 89 && n <= 142) return Laue::L4mmm;
  if (n >= 143 && n <= 148) return Laue::L3;
  if (n >= 168 && n <= 176) return Laue::L6m;
  if (n >= 177 && n <= 194) return Laue::L6mmm;
  if (n >= 195 && n <= 206) return Laue::Lm3;
  if (n >= 207 && n <= 230) return Laue::Lm3m;
  // A group built from its operators: the Laue symbol exactly, trailing blanks aside.
  const std::string_view s = strings::Trim_Right(spg.Laue_Class);
  if (s == "-1") return Laue::L_1;
  if (s == "2/m") return Laue::L2m_b;
  if (s == "mmm") return Laue::Lmmm;
  if (s == "4/m") return Laue::L4m;
  if (s == "4/mmm") return Laue::L4mmm;
  if (s == "-3") return Laue::L3;
  if (s == "-3m") return Laue::L3m;
  if (s == "-31m") return Laue::L31m;
  if (s == "6/m") return Laue::L6m;
  if (s == "6/mmm") return Laue::L6mmm;
  if (s == "m-3") return Laue::Lm3;
  if (s == "m-3m") return Laue::Lm3m;
  return Laue::Unknown;
}

char Monoclinic_Axis_Letter(std::string_view setting) {
  if (setting.empty()) return ' ';
  if (setting[0] == '-') return setting.size() > 1 ? setting[1] : ' ';
  return setting[0];
}

bool Has_Rhombohedral_Axes(const spacegroups::Spg_Type& spg) {
  const int n = spg.Group_Number;
  const bool rhombohedral = n == 146 || n == 148 || n == 155 || n == 160 || n == 161 || n == 166 || n == 167;
  return rhombohedral && spg.Lattice_Type != 'R';
}

Vec3i Asym_Unit_Hkl_In(const Vec3i& h, Reciprocal_Unit unit) { return Test(h, unit); }

Vec3i Asym_Unit_Hkl_Rhombohedral(const Vec3i& h, Reciprocal_Unit unit) { return Test_Rhombohedral(h, unit); }

Vec3i Asym_Unit_Hkl_Triclinic(const Vec3i& h) { return Test(h, Laue::L_1); }

Vec3i Asym_Unit_Hkl_Monoclinic(const Vec3i& h, std::string_view axis) {
  const std::string s = Normalised(axis);
  const char letter = s.empty() ? 'b' : s[0];
  if (letter != 'a' && letter != 'b' && letter != 'c') return {0, 0, 0};
  return Test(h, Monoclinic_Class(letter));
}

Vec3i Asym_Unit_Hkl_Orthorhombic(const Vec3i& h) { return Test(h, Laue::Lmmm); }

Vec3i Asym_Unit_Hkl_Tetragonal(const Vec3i& h, std::string_view laue) {
  const std::string s = Normalised(laue);
  if (s == "4/m") return Test(h, Laue::L4m);
  if (s == "4/mmm") return Test(h, Laue::L4mmm);
  return {0, 0, 0};
}

Vec3i Asym_Unit_Hkl_Trigonal(const Vec3i& h, std::string_view laue) {
  const std::string s = Normalised(laue);
  if (s == "-3") return Test(h, Laue::L3);
  if (s == "-3m" || s == "-3m1") return Test(h, Laue::L3m);
  if (s == "-31m") return Test(h, Laue::L31m);
  return {0, 0, 0};
}

Vec3i Asym_Unit_Hkl_Hexagonal(const Vec3i& h, std::string_view laue) {
  const std::string s = Normalised(laue);
  if (s == "6/m") return Test(h, Laue::L6m);
  if (s == "6/mmm") return Test(h, Laue::L6mmm);
  return {0, 0, 0};
}

Vec3i Asym_Unit_Hkl_Cubic(const Vec3i& h, std::string_view laue) {
  const std::string s = Normalised(laue);
  if (s == "m-3" || s == "m3") return Test(h, Laue::Lm3);
  if (s == "m-3m" || s == "m3m") return Test(h, Laue::Lm3m);
  return {0, 0, 0};
}

Vec3i Get_Asym_Unit_Hkl(const Vec3i& h, const spacegroups::Spg_Type& spg) {
  if (Has_Rhombohedral_Axes(spg)) return Test_Rhombohedral(h, Reciprocal_Unit_Of(spg));
  return Test(h, Reciprocal_Unit_Of(spg));
}

Vec3i Get_Equiv_Hkl_In_Asym_Unit(const Vec3i& h, const spacegroups::Spg_Type& spg) {
  const Laue laue = Reciprocal_Unit_Of(spg);
  const bool rhombohedral = Has_Rhombohedral_Axes(spg);
  Vec3i result = h;
  const int nred = std::min<int>(spg.Num_Reduced_Ops, static_cast<int>(spg.Operators.size()));
  for (int i = 0; i < nred; ++i) {
    const Mat3i& r = spg.Operators[i].Rotation;
    result = {h[0] * r[0][0] + h[1] * r[1][0] + h[2] * r[2][0], h[0] * r[0][1] + h[1] * r[1][1] + h[2] * r[2][1],
              h[0] * r[0][2] + h[1] * r[1][2] + h[2] * r[2][2]};
    const Vec3i a = rhombohedral ? Test_Rhombohedral(result, laue) : Test(result, laue);
    if (a[0] != 0 || a[1] != 0 || a[2] != 0) return a;
  }
  return result;
}

}  // namespace quellix::reflections
