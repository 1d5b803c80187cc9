// The group of a propagation vector, its star and coset decomposition, and their listing.
#include "reflections/propagation_vector.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "math/comparisons.h"
#include "reflections/hkl_symmetry.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::reflections {
namespace {

// Entries of the arms' columns of Co used while Set_Group_K runs.
std::array<int, Max_Star_Arms> Arm_Counters{};

int Operator_Count(const spacegroups::Spg_Type& g) {
  return std::min<int>(g.Multiplicity, static_cast<int>(g.Operators.size()));
}

// Only the rotation part acts on a vector of reciprocal space; the operator's translation has no
// influence on the star or the little group. op is 0-based and is not checked here.
Vec3f Image(const Vec3f& k, const spacegroups::Spg_Type& g, int op) {
  return Hkl_Times_Matrix_Real(k, g.Operators[op].Rotation);
}

Vec3f Negated(const Vec3f& k) { return {-k[0], -k[1], -k[2]}; }

std::string_view Letter_Of(const spacegroups::Spg_Type& g) { return std::string_view(&g.Lattice_Type, 1); }

std::string Operator_Text(const spacegroups::Spg_Type& g, int op) {
  if (op < 0 || op >= std::ssize(g.Operator_Texts)) return std::string();
  return std::string(strings::Trim_Right(g.Operator_Texts[op]));
}

// Operators are listed by their 1-based numbers, as users count them.
int Number(int op) { return op + 1; }

}  // namespace

// Operators are 0-based here, so 0 is a real entry (the identity) and -1 has to mark the free
// ones; loops over a column of Co stop at the first negative value.
Group_K_Type Default_Group_K() {
  Group_K_Type gk;
  gk.P.fill(-1);
  for (auto& column : gk.Co) column.fill(-1);
  return gk;
}

// Two vectors are equivalent when their difference is a reciprocal lattice vector: integer
// components that also pass the reflection condition of the centring. With k1 = (-1/2,0,0) and k2
// = (1/2,0,0) the difference is (-1,0,0), which is accepted for P but refused for C, since -1 + 0
// is odd.
bool Is_K_Equivalent(const Vec3f& k1, const Vec3f& k2, std::string_view lattice) {
  const Vec3f d{k1[0] - k2[0], k1[1] - k2[1], k1[2] - k2[2]};
  if (!math::Is_Integer_Vector(d)) return false;
  // Nearest integers, halves away from zero.
  const long n1 = std::lround(d[0]), n2 = std::lround(d[1]), n3 = std::lround(d[2]);
  // A lower-case letter counts as its capital. An empty text or an unknown letter reaches the
  // default and gives false, even for two equal vectors.
  const char c = lattice.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(lattice[0])));
  switch (c) {
    case 'P': return true;
    case 'A': return (n2 + n3) % 2 == 0;
    case 'B': return (n1 + n3) % 2 == 0;
    case 'C': return (n1 + n2) % 2 == 0;
    case 'I': return (n1 + n2 + n3) % 2 == 0;
    case 'R': return (n2 + n3 - n1) % 3 == 0;
    case 'F': return (n1 + n2) % 2 == 0 && (n2 + n3) % 2 == 0 && (n1 + n3) % 2 == 0;
    default: return false;
  }
}

bool Is_K_Equiv_Minus_K(const Vec3f& k, std::string_view lattice) {
  return Is_K_Equivalent({2 * k[0], 2 * k[1], 2 * k[2]}, {0, 0, 0}, lattice);
}

// Sorts the operators by the image of k each gives: those giving k back form the little group (P
// from 0 up, and Co[0]), the others go to the column of the arm they reach, the first to reach an
// arm becoming its representative. P is used from both ends, the representatives going down from
// entry 191. Any value of ext, false included, asks for the extended group.
void Set_Group_K(const Vec3f& k, const spacegroups::Spg_Type& spg, Group_K_Type& gk, std::optional<bool> ext) {
  // The reset comes before the copy of spg, so spg must not be gk.G0 itself.
  gk = Default_Group_K();
  gk.G0 = spg;
  // Entry 0 of a column is kept for the representative, so further operators start at 1. The
  // counters are shared by the whole file, so two calls must not run at the same time.
  Arm_Counters.fill(1);
  gk.Ngk = 1;
  gk.P[0] = 0;
  gk.P[191] = 0;
  gk.Nk = 1;
  gk.Stark[0] = k;
  gk.K_Equiv_Minus_K = true;
  const std::string_view lattice = Letter_Of(gk.G0);
  const int nred = std::min(gk.G0.Num_Reduced_Ops, Operator_Count(gk.G0));
  const Vec3f minus_k = Negated(k);
  int last = 0;  // operators 1 .. last - 1 are scanned
  if (gk.G0.Centre_Code == 1) {
    // The identity counts too: a k with 2k in the reciprocal lattice is its own negative.
    gk.Minus_K = false;
    for (int i = 0; i < nred && !gk.Minus_K; ++i) gk.Minus_K = Is_K_Equivalent(Image(k, gk.G0, i), minus_k, lattice);
    // Both flags are equal in this branch, so the extension at the end is never reached for a
    // non-centrosymmetric group.
    gk.K_Equiv_Minus_K = gk.Minus_K;
    last = nred;
  } else {
    gk.Minus_K = true;
    last = std::min(2 * nred, Operator_Count(gk.G0));
    // Operator nred, the first after the reduced ones, is the inversion; when it gives k back, k
    // and -k are equivalent. The bound covers a record that lists nothing beyond the reduced
    // operators.
    gk.K_Equiv_Minus_K = nred < last && Is_K_Equivalent(Image(k, gk.G0, nred), k, lattice);
  }
  for (int q = 1; q < last; ++q) {
    const Vec3f kq = Image(k, gk.G0, q);
    if (Is_K_Equivalent(kq, k, lattice)) {
      if (gk.Ngk >= Max_Star_Arms) continue;
      gk.P[gk.Ngk] = q;
      gk.Co[0][gk.Ngk] = q;
      ++gk.Ngk;
      continue;
    }
    int arm = -1;
    for (int j = 0; j < gk.Nk && arm < 0; ++j)
      if (Is_K_Equivalent(kq, gk.Stark[j], lattice)) arm = j;
    if (arm >= 0) {
      int& used = Arm_Counters[arm];
      if (used < Max_Star_Arms) gk.Co[arm][used++] = q;
      continue;
    }
    if (gk.Nk >= Max_Star_Arms) continue;
    gk.Stark[gk.Nk] = kq;
    gk.Co[gk.Nk][0] = q;
    ++gk.Nk;
    // Nk is already raised, so arm j (from 0) keeps its representative in P[191 - j]: the third
    // arm, j = 2, writes P[192 - 3] = P[189]. Write_Group_K reads it back by the same rule.
    gk.P[192 - gk.Nk] = q;
  }
  if (!ext || gk.K_Equiv_Minus_K || !gk.Minus_K || gk.Nk < 2) return;
  for (int j = 1; j < gk.Nk; ++j) {
    if (!Is_K_Equivalent(gk.Stark[j], minus_k, lattice)) continue;
    const auto& column = gk.Co[j];
    // The operators taking k to -k follow the Ngk of the little group. In P -1 with a general k,
    // Ngk is 1, the inversion opens arm 1 with Co[1][0] = 1, and P[1] becomes 1: the extended
    // group is the identity and the inversion.
    for (std::size_t i = 0; i < column.size() && column[i] >= 0; ++i) gk.P[gk.Ngk + i] = column[i];
    return;
  }
}

bool Is_K_In_Star(const Vec3f& k, const Vec3f& k2, const Group_K_Type& gk, std::optional<bool> ext) {
  const bool with_minus = ext.value_or(false) && gk.G0.Centre_Code != 2 && gk.K_Equiv_Minus_K;
  for (int i = 0; i < gk.Ngk; ++i) {
    const int op = gk.P[i];
    if (op < 0 || op >= Operator_Count(gk.G0)) continue;
    const Vec3f v = Image(k, gk.G0, op);
    if (Hkl_Equal_Real(v, k2)) return true;
    if (with_minus && Hkl_Equal_Real(Negated(v), k2)) return true;
  }
  return false;
}

// Builds the group by handing operator texts and centring translations to Set_SpaceGroup as
// generators. For the extended group, gk must come from a Set_Group_K call that was given ext as
// well; otherwise the second half of the list in P holds only -1 and adds nothing.
void Set_Group_K_SpaceGroup(const Group_K_Type& gk, spacegroups::Spg_Type& spgk, std::optional<bool> ext) {
  spgk = spacegroups::Spg_Type{};
  const spacegroups::Spg_Type& g = gk.G0;
  std::vector<std::string> generators;
  // Every operator of G_k: those that follow the inversion in a centric group (mirrors and
  // other products with it) belong to the little group as much as the reduced ones.
  for (int i = 1; i < gk.Ngk; ++i) generators.push_back(Operator_Text(g, gk.P[i]));
  if (ext && !gk.K_Equiv_Minus_K)
    for (int i = gk.Ngk; i < 2 * gk.Ngk; ++i)
      if (gk.P[i] >= 0) generators.push_back(Operator_Text(g, gk.P[i]));
  switch (g.Lattice_Type) {
    case 'A': generators.emplace_back("x,y+1/2,z+1/2"); break;
    case 'B': generators.emplace_back("x+1/2,y,z+1/2"); break;
    case 'C': generators.emplace_back("x+1/2,y+1/2,z"); break;
    case 'I': generators.emplace_back("x+1/2,y+1/2,z+1/2"); break;
    case 'F':
      // Two face centrings are enough: their sum (1,1/2,1/2) is the third, (0,1/2,1/2), once the
      // whole cell is removed.
      generators.emplace_back("x+1/2,y+1/2,z");
      generators.emplace_back("x+1/2,y,z+1/2");
      break;
    case 'R': generators.emplace_back("x+2/3,y+1/3,z+1/3"); break;
    default: break;
  }
  spacegroups::Set_SpaceGroup(" ", spgk, &generators, static_cast<int>(generators.size()), "GEN");
}

void Write_Group_K(const Group_K_Type& gk, std::optional<int> unit) {
  const int u = unit.value_or(6);
  const spacegroups::Spg_Type& g = gk.G0;
  const std::string_view lattice = Letter_Of(g);
  auto vec = [](const Vec3f& v) { return system::Write_Format("(3f8.4)", v[0], v[1], v[2]); };
  system::Write_Record(u, "");
  system::Write_Record(u, "      PROPAGATION VECTOR GROUP INFORMATION");
  system::Write_Record(u, "      ====================================");
  system::Write_Record(u, "");
  system::Write_Record(u, " => The input propagation vector is: K=(" + vec(gk.Stark[0]) + " )");
  if (gk.K_Equiv_Minus_K) {
    system::Write_Record(u, " =>  K .. IS .. equivalent to -K, the extended little group is G(k) ");
  } else if (gk.Minus_K) {
    system::Write_Record(u, " =>  K .. IS NOT .. equivalent to -K, the extended little group is G(k,-k) ");
  } else {
    system::Write_Record(u, " => -K .. IS NOT .. in the star of k, the extended little group is G(k,-k)=G(k) ");
  }
  system::Write_Record(u, " => The operators following the k-vectors constitute the co-set decomposition G[Gk]");
  system::Write_Record(u, "    The list of equivalent k-vectors are also given on the right of operators.     ");

  const std::string opening = " => Numerals of the extended little group operators:  {";
  const int n = std::min<int>(gk.Ngk * (!gk.K_Equiv_Minus_K && gk.Minus_K ? 2 : 1), static_cast<int>(gk.P.size()));
  if (n >= 2) {
    // At most 48 numbers to a line, the rest continuing on the lines below.
    std::string line = opening;
    for (int i = 0; i < n; ++i) {
      line += system::Write_Format("(i3)", Number(gk.P[i]));
      if (i == n - 1) {
        line += " }";
      } else {
        line += ",";
        // The last number takes the closing brace instead, so a list of exactly 48 ends on its own
        // line and no empty line follows.
        if ((i + 1) % 48 == 0) {
          system::Write_Record(u, line);
          line.clear();
        }
      }
    }
    system::Write_Record(u, line);
  } else {
    system::Write_Record(u, opening + system::Write_Format("(i3)", Number(gk.P[0])) + "}");
  }
  system::Write_Record(
      u, " => The star of K is formed by the following " + system::Write_Format("(i3)", gk.Nk) + " vectors:");
  system::Write_Record(u, "");

  std::size_t width = 0;
  for (int i = 0; i < Operator_Count(g); ++i) width = std::max(width, Operator_Text(g, i).size());
  const Vec3f minus_k = Negated(gk.Stark[0]);
  for (int j = 0; j < gk.Nk; ++j) {
    const Vec3f& arm = gk.Stark[j];
    std::string prefix = Is_K_Equivalent(arm, minus_k, lattice) ? "  Eqv. -K: " : std::string(11, ' ');
    prefix += strings::Fit_Text("k_" + std::to_string(j + 1), 4) + " = (";
    const int rep = gk.P[191 - j];
    system::Write_Record(u, "");
    system::Write_Record(u, prefix + vec(arm) + " )    Op: (" + system::Write_Format("(i3)", Number(rep)) + ") " +
                                Operator_Text(g, rep));
    const auto& column = gk.Co[j];
    // Starts at 1 because entry 0 is the representative printed above. For arm 0 that entry stays
    // -1, so starting at 0 would end its listing at once.
    for (std::size_t i = 1; i < column.size() && column[i] >= 0; ++i) {
      const int op = column[i];
      system::Write_Record(u, "                                                 Op: (" +
                                  system::Write_Format("(i3)", Number(op)) + ") " +
                                  strings::Fit_Text(Operator_Text(g, op), width) + "  -> ( " +
                                  vec(Image(gk.Stark[0], g, op)) + " )");
    }
  }
  system::Write_Record(u, "");
  system::Write_Record(u, " => G_k has the following symmetry operators: ");
  system::Write_Record(u, "");
  // Only the little group is listed, by position and by operator number; operators of the
  // extension are left out.
  for (int i = 0; i < gk.Ngk; ++i) {
    const int op = gk.P[i];
    system::Write_Record(u, "    " + system::Write_Format("(i3)", i + 1) + " SYMM(" +
                                system::Write_Format("(i3)", Number(op)) + ") = " + Operator_Text(g, op));
  }
  if (!gk.K_Equiv_Minus_K && g.Centre_Code == 1) {
    system::Write_Record(u, "");
    system::Write_Record(u, " => The original space group is non-centrosymmetric and K is not equivalent to -K");
    system::Write_Record(u, "    If the vector k=-K does not appear within the arm of the K-vector, the propagation");
    system::Write_Record(u, "    vector k=-K should be included in applications where final vector components have ");
    system::Write_Record(u, "    to be real values.   ");
    system::Write_Record(u, "");
  }
}

}  // namespace quellix::reflections
