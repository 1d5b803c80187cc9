/*
 * Builds bond rules from two selections of atoms and finds the pairs of their images whose
 * distance lies within the rule's limits. The add functions gather copies of the matching atoms,
 * Search_Bonds fills one instance per atom pair, and the rule goes into Scene_Bonds together with
 * that result. Drawing takes the stored instances through Bond_Segments, which repeats them over
 * the box without searching again. Coordinates and colours in the instances are copies, so a later
 * change of the atoms reaches a rule only through a new search.
 */
#include "bonds.h"

#include <cmath>

#include "atoms.h"
#include "scene_geometry.h"
#include "strings/fixed_text.h"

namespace orrimex {
namespace {

float Squared(float x) { return x * x; }

void Add_Rule(std::string_view name1, std::string_view name2, const std::vector<Scene_Atom_Type>& a,
              const std::vector<Scene_Atom_Type>& b, float minimum, float maximum, float radius, bool hidden,
              bool by_species, const std::optional<Colour>& colour) {
  Scene_Bond_Type rule;
  Search_Bonds(a, b, minimum, maximum, by_species, colour, rule.instances);
  // A species is cut to two characters before the name is padded to ten, so "Fe1" given as a
  // species is stored as "Fe" and eight blanks.
  rule.first_name = by_species ? quellix::strings::Fit_Text(name1, 2) : quellix::strings::Fit_Text(name1, 10);
  rule.second_name = by_species ? quellix::strings::Fit_Text(name2, 2) : quellix::strings::Fit_Text(name2, 10);
  rule.first_name = quellix::strings::Fit_Text(rule.first_name, 10);
  rule.second_name = quellix::strings::Fit_Text(rule.second_name, 10);
  rule.minimum = minimum;
  rule.maximum = maximum;
  rule.by_species = by_species;
  rule.own_colour = colour.has_value();
  if (colour) rule.colour = *colour;
  rule.radius = radius;
  rule.hidden = hidden;
  Scene_Bonds.push_back(std::move(rule));
  ++Scene_Revision;
}

}  // namespace

void Search_Bonds(const std::vector<Scene_Atom_Type>& first, const std::vector<Scene_Atom_Type>& second, float minimum,
                  float maximum, bool by_species, const std::optional<Colour>& colour,
                  std::vector<Bond_Pair_Set_Type>& instances) {
  instances.clear();
  if (first.empty() || second.empty()) return;
  // The first atoms stand for their whole selections, so the caller must pass lists in which the
  // atoms share one label or one species.
  const bool same =
      by_species ? quellix::strings::Fit_Text(first[0].species, 2) == quellix::strings::Fit_Text(second[0].species, 2)
                 : Same_Name(first[0].label, second[0].label);
  // The conversion is taken once; the inner loops only multiply.
  Mat3_Column_Major m{1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Column-major: m[0] to m[2] are the Cartesian components of the first cell axis. Without a cell
  // the identity stays, and coordinates are taken as lengths.
  if (Scene_Cell) m = Scene_Cell->M;
  // A squared-length screen with a margin; the kept bonds are decided on the length itself.
  const float max2 = maximum * maximum * 1.0001f + 1e-6f;
  const int na = static_cast<int>(first.size());
  const int nb = static_cast<int>(second.size());
  // Three atoms searched against themselves give 6 instances, against three others 9.
  instances.reserve(same ? static_cast<std::size_t>(na) * (na + 1) / 2 : static_cast<std::size_t>(na) * nb);
  for (int i = 0; i < na; ++i) {
    // With equal selections j runs up to i itself, because the images of one site can be bonded to
    // each other.
    const int last = same ? i + 1 : nb;
    for (int j = 0; j < last; ++j) {
      const auto& ai = first[i];
      const auto& aj = second[j];
      Bond_Pair_Set_Type inst;
      const float sep2 = Squared(ai.position[0] - aj.position[0]) + Squared(ai.position[1] - aj.position[1]) +
                         Squared(ai.position[2] - aj.position[2]);
      const int ni = static_cast<int>(ai.orbit.size());
      const int nj = static_cast<int>(aj.orbit.size());
      // Two atoms at one place with one orbit give each bond twice, (p, q) and (q, p): the pairs
      // q <= p are enough. Orbits of different lengths (one atom given before the space group)
      // are not one orbit, and every pair of them is searched.
      const bool same_atom = sep2 <= 0.01f * 0.01f && ni == nj;
      for (int p = 0; p < ni; ++p) {
        const Vec3f& pi = ai.orbit[p];
        // The translation moves the second end only. With pi at 0.1, pj at 0.9 and t1 = -1, d0 is
        // 0.2 and the second end is stored at -0.1, outside the cell.
        for (int t1 = -1; t1 <= 1; ++t1)
          for (int t2 = -1; t2 <= 1; ++t2)
            for (int t3 = -1; t3 <= 1; ++t3) {
              const int qmax = same_atom ? p + 1 : nj;
              for (int q = 0; q < qmax; ++q) {
                const Vec3f& pj = aj.orbit[q];
                const float d0 = pi[0] - pj[0] - t1, d1 = pi[1] - pj[1] - t2, d2 = pi[2] - pj[2] - t3;
                const float x = m[0] * d0 + m[3] * d1 + m[6] * d2;
                const float y = m[1] * d0 + m[4] * d1 + m[7] * d2;
                const float z = m[2] * d0 + m[5] * d1 + m[8] * d2;
                const float l2 = x * x + y * y + z * z;
                if (l2 > max2) continue;
                const float l = std::sqrt(l2);
                // The bound of 0.01 drops an image paired with itself, even when minimum is 0.
                if (l < minimum || l > maximum || l <= 0.01f) continue;
                inst.ends.push_back({pi[0], pi[1], pi[2], pj[0] + t1, pj[1] + t2, pj[2] + t3});
              }
            }
      }
      // A pair without bonds keeps its place among the instances through a column of zeros. Its
      // two ends coincide, so Instance_Segments leaves it out by the length test.
      if (inst.ends.empty()) inst.ends.push_back({0, 0, 0, 0, 0, 0});
      if (colour) {
        inst.colour1 = inst.colour2 = *colour;
      } else {
        inst.colour1 = ai.colour;
        inst.colour2 = aj.colour;
      }
      instances.push_back(std::move(inst));
    }
  }
}

void Add_Bond_By_Labels(std::string_view label1, std::string_view label2, float minimum, float maximum, float radius,
                        bool hidden, const std::optional<Colour>& colour) {
  std::vector<Scene_Atom_Type> a, b;
  // A name that matches no atom leaves the scene as it was, with no rule and no new revision.
  if (!Find_Atoms_By_Label(label1, a) || !Find_Atoms_By_Label(label2, b)) return;
  Add_Rule(label1, label2, a, b, minimum, maximum, radius, hidden, false, colour);
}

void Add_Bond_By_Species(std::string_view species1, std::string_view species2, float minimum, float maximum,
                         float radius, bool hidden, const std::optional<Colour>& colour) {
  std::vector<Scene_Atom_Type> a, b;
  if (!Find_Atoms_By_Species(species1, a) || !Find_Atoms_By_Species(species2, b)) return;
  Add_Rule(species1, species2, a, b, minimum, maximum, radius, hidden, true, colour);
}

void Delete_Bond(int n) {
  ++Scene_Revision;
  if (n < 1 || n > static_cast<int>(Scene_Bonds.size())) return;
  Scene_Bonds.erase(Scene_Bonds.begin() + (n - 1));
}

void Delete_All_Bonds() {
  ++Scene_Revision;
  Scene_Bonds.clear();
}

void Set_Bonds_Display(bool hidden) {
  ++Scene_Revision;
  for (auto& b : Scene_Bonds) b.hidden = hidden;
}

// The entries table grows with the rules.
void Get_Bond_Entries(int& count, std::vector<std::string>& entries) {
  entries.clear();
  for (const auto& b : Scene_Bonds) {
    // The names are stored padded, so the blanks come off first; they would otherwise stand before
    // the dashes.
    std::string_view n1 = b.first_name, n2 = b.second_name;
    while (!n1.empty() && n1.back() == ' ') n1.remove_suffix(1);
    while (!n2.empty() && n2.back() == ' ') n2.remove_suffix(1);
    entries.push_back(quellix::strings::Fit_Text(std::string(n1) + "--" + std::string(n2), 22));
  }
  entries.push_back(quellix::strings::Fit_Text("-New bond-", 22));
  count = static_cast<int>(entries.size());
}

Bond_Properties Get_Bond_Properties(int n) {
  Bond_Properties p;
  if (n < 1 || n > static_cast<int>(Scene_Bonds.size())) {
    p.first_name = p.second_name = quellix::strings::Fit_Text("???", 10);
    return p;
  }
  const auto& b = Scene_Bonds[n - 1];
  p.first_name = b.first_name;
  p.second_name = b.second_name;
  p.minimum = b.minimum;
  p.maximum = b.maximum;
  p.radius = b.radius;
  p.by_species = b.by_species;
  p.own_colour = b.own_colour;
  p.hidden = b.hidden;
  // A rule without a colour of its own reports that of its first atom; with no instances the
  // default white stays.
  if (!b.instances.empty()) p.colour = b.instances[0].colour1;
  return p;
}

// The gathering table grows with the instances.
bool Get_Centre_Bonds(std::string_view name, std::vector<Bond_Pair_Set_Type>& instances) {
  instances.clear();
  bool found = false;
  for (const auto& b : Scene_Bonds) {
    // The name is compared one way only: a rule Fe--O is found for Fe but not for O, and Fe--Fe is
    // not found at all.
    if (!Same_Name(b.first_name, name) || Same_Name(b.second_name, name)) continue;
    if (!(b.minimum < Conn_Search_Distance)) continue;
    // Set by the rule alone: its instances may hold nothing but the column of zeros, so true does
    // not promise a bond.
    found = true;
    instances.insert(instances.end(), b.instances.begin(), b.instances.end());
  }
  return found;
}

void Instance_Segments(const Bond_Pair_Set_Type& inst, std::vector<std::array<Vec3f, 2>>& out) {
  if (!Scene_Box) Set_Default_Box();
  const auto& box = *Scene_Box;
  // Each range starts one cell below the truncated lower limit and ends at the truncated upper
  // one: with 0 and 1, a runs from -1 to 1.
  for (int a = Truncate_Limit(box[0]) - 1; a <= Truncate_Limit(box[1]); ++a)
    for (int b = Truncate_Limit(box[2]) - 1; b <= Truncate_Limit(box[3]); ++b)
      for (int c = Truncate_Limit(box[4]) - 1; c <= Truncate_Limit(box[5]); ++c)
        for (const auto& col : inst.ends) {
          const Vec3f e1{col[0] + a, col[1] + b, col[2] + c};
          const Vec3f e2{col[3] + a, col[4] + b, col[5] + c};
          // A bond with one end outside is left out whole, not cut at the box.
          if (!Point_In_Box(e1) || !Point_In_Box(e2)) continue;
          // The negated test drops a length that is not a number as well as zero.
          if (!(Vector_Length({e1[0] - e2[0], e1[1] - e2[1], e1[2] - e2[2]}) > 0)) continue;
          out.push_back({Frac_To_Cart(e1), Frac_To_Cart(e2)});
        }
}

std::vector<std::array<Vec3f, 2>> Bond_Segments(const Scene_Bond_Type& rule) {
  std::vector<std::array<Vec3f, 2>> out;
  // Instance_Segments appends without clearing, which is what lets the instances gather in one
  // list.
  for (const auto& inst : rule.instances) Instance_Segments(inst, out);
  return out;
}

}  // namespace orrimex
