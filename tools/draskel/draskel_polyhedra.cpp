// Bond-length distributions by species pair and the distortion of coordination polyhedra, from
// the neighbours of the program's distance search.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "draskel.h"
#include "draskel_internal.h"
#include "geometry/coordination.h"
#include "math/sorting.h"
#include "math3d/polyhedra.h"
#include "math3d/primitives.h"
#include "spacegroups/operator_algebra.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/value_sigma_format.h"
#include "system/format_engine.h"

namespace draskel {

using namespace quellix;

namespace {

// Two listings are built here from geometry::Coordination_Info, so the distance search must have
// filled it first. One sorts the distances of each ordered species pair into groups of nearly
// equal length. The other rebuilds the images of an atom's oppositely charged neighbours in
// Cartesian axes, takes them as vertices of a polyhedron and compares its shape and volume with an
// ideal one. Both write straight to the unit they are given and return no status, so a limit or a
// geometry error shows as a line of text.
constexpr int Max_Species = 20;
constexpr int Max_Distances = 8000;

// Row by column product. With Cr_Orth_cel it takes fractional coordinates to Cartesian ones, with
// Orth_Cr_cel back again.
Vec3f Times(const Mat3f& m, const Vec3f& x) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2];
  return r;
}

float Distance(const Vec3f& a, const Vec3f& b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A count right-aligned in `width` characters, widened to hold every digit: a bond distance that
// a thousand bonds share was listed as "***".
std::string Count_Field(int count, int width) {
  // The width is a minimum: a count of 12 in width 3 is written with (i3), a count of 1000 with
  // (i4).
  const int digits = static_cast<int>(std::to_string(count).size());
  return system::Write_Format("(i" + std::to_string(std::max(width, digits)) + ")", count);
}

}  // namespace

void Write_Bond_Distributions(const atoms::Atom_List_Type& list, float dmax, int unit) {
  if (list.Natoms < 1) return;
  Put(unit, "");
  Put(unit, "  ---------------------------------------------");
  Put(unit, system::Write_Format("(a,f6.3,a)", "  {--- BONDS DISTRIBUTIONS (UP TO ", dmax, " ) ---}"));
  Put(unit, "  ---------------------------------------------");
  std::vector<std::string> species;
  std::vector<int> of(list.Natoms);
  for (int i = 0; i < list.Natoms; ++i) {
    // The species key ignores case, so atoms written "Ca" and "CA" fall under one index.
    const std::string s = strings::Fit_Text(strings::Make_Upper_Case(list.Atom[i].Chem), 2);
    auto it = std::find(species.begin(), species.end(), s);
    if (it == species.end()) {
      // The limit is tested only when a new species turns up, so 20 species pass and the 21st ends
      // the listing with the headings alone.
      if (static_cast<int>(species.size()) == Max_Species) {
        Put(unit, "");
        Put(unit, "Overflow the number of different species the program can use");
        return;
      }
      species.push_back(s);
      // push_back may move the vector's storage and leave the old iterator dangling, so it is set
      // again before the index is taken from it.
      it = species.end() - 1;
    }
    of[i] = static_cast<int>(it - species.begin());
  }
  const auto& c = geometry::Coordination_Info;
  const int ns = static_cast<int>(species.size());
  // The smaller of the two counts keeps i inside both `of` and the coordination table.
  const int natoms = std::min(list.Natoms, c.Atom_Count);
  Matrix<int> count(ns, ns, 0);
  for (int i = 0; i < natoms; ++i)
    for (int j = 0; j < c.Coordination_Number[i]; ++j) {
      const int si = of[i], sj = of[c.Neighbour_Atom(i, j)];
      // Each bond is entered both ways round, so a bond within one species adds 2. The matrix
      // serves only to pass over pairs without bonds; the number printed is the size of d.
      ++count(si, sj);
      ++count(sj, si);
    }
  std::vector<float> d;
  std::vector<int> index;
  d.reserve(Max_Distances);
  // The pairs are ordered: Sr - O takes its distances from the neighbours of Sr, O - Sr from those
  // of O, and each has its own block.
  for (int u = 0; u < ns; ++u)
    for (int w = 0; w < ns; ++w) {
      if (count(u, w) == 0) continue;
      d.clear();
      for (int i = 0; i < natoms; ++i) {
        if (of[i] != u) continue;
        for (int j = 0; j < c.Coordination_Number[i]; ++j) {
          if (of[c.Neighbour_Atom(i, j)] != w) continue;
          // d is cleared for each pair, so the limit holds per pair, but reaching it ends the
          // whole listing and the later pairs are not written.
          if (static_cast<int>(d.size()) == Max_Distances) {
            Put(unit, system::Write_Format("(a,i6,/)",
                                           "Overflow the number of distances the program can handle: ", Max_Distances));
            Put(unit, "");
            return;
          }
          d.push_back(c.Neighbour_Distance(i, j));
        }
      }
      // The count is symmetric and the search below is not: a pair seen only from the other side
      // has a count above zero and no distances here.
      if (d.empty()) continue;
      math::SORT(d, static_cast<int>(d.size()), index);
      Put(unit, "");
      Put(unit, " Bond type: " + species[u] + " - " + species[w] +
                    "      Num: " + Count_Field(static_cast<int>(d.size()), 4));
      Put(unit, "  Num. Bonds         Distance");
      float reference = d[index[0]];
      int members = 0;
      for (std::size_t k = 0; k < d.size(); ++k) {
        const float v = d[index[k]];
        // A length is compared with the first of its group, not with the one before it, so a slow
        // drift cannot chain into one group. Of 2.0000, 2.0006 and 2.0012 the third opens a new
        // group, being 0.0012 from the reference.
        if (members > 0 && std::fabs(v - reference) > 0.001f) {
          Put(unit, "   " + Count_Field(members, 3) + system::Write_Format("(12x,f12.4)", reference));
          reference = v;
          members = 0;
        }
        ++members;
      }
      // The loop writes a group only when the next one begins, so the last is written here.
      Put(unit, "   " + Count_Field(members, 3) + system::Write_Format("(12x,f12.4)", reference));
    }
}

// The species list must be set before the call: Aux_Index[0] picks the atom's entry in Radius, and
// Radius_Tol widens the bond limit.
void Calc_Polyhedra_Distortion(const bondvalence::BV_Atom_List_Type& a, const spacegroups::Spg_Type& spg,
                               const metrics::Cell_Type& cell, int unit) {
  if (a.Num_Atoms < 1) return;
  Put(unit, "");
  Put(unit, "  -----------------------------------------------");
  Put(unit, "  ---- Distortion for Coordination Polyhedra ----");
  Put(unit, "  -----------------------------------------------");
  Put(unit, " ");
  // Entry n - 4 belongs to n vertices, from 4 to 12, and is multiplied by the cube of the mean
  // radius. Six vertices at R = 2 give 1.3333334 * 8 = 10.667.
  static const float k_table[9] = {0.5132002f, 0.8660254f, 1.3333334f, 1.58509f, 1.81571f,
                                   2.0437f,    2.24f,      2.4f,       2.5362f};
  const auto& c = geometry::Coordination_Info;
  std::vector<Vec3f> vertex;
  const int natoms = std::min(a.Num_Atoms, c.Atom_Count);
  // A charge of zero counts as positive, so a neutral neighbour is left out around a cation and
  // kept around an anion.
  auto sign = [&](int i) { return a.Atom[i].Charge < 0 ? -1 : 1; };
  auto radius = [&](int i) {
    const int s = a.Atom[i].Aux_Index[0];
    return s >= 0 && s < static_cast<int>(a.Radius.size()) ? a.Radius[s] : 0.0f;
  };
  for (int i = 0; i < natoms; ++i) {
    const int ci = c.Coordination_Number[i];
    // This tests the neighbours the search found; the number printed as the coordination number
    // counts those left after the filter below.
    if (ci < 3) continue;
    const auto& at = a.Atom[i];
    const Vec3f xc = Times(cell.Cr_Orth_cel, at.X);
    Put(unit,
        system::Write_Format("(a,5x,3f10.4,5x,3f10.4)",
                             " Central Atom (Fract. & Cartesian Coord.): " + std::string(strings::Trim_Right(at.Label)),
                             at.X[0], at.X[1], at.X[2], xc[0], xc[1], xc[2]));
    Put(unit, " Atoms around for which distances are calculated: " + Count_Field(ci, 3));
    Put(unit,
        " Label         Fract. Coord.          Symm. Operator             Traslation                     Ext. "
        "Coord.               Cartesian Coord.           Distance");
    vertex.clear();
    for (int j = 0; j < ci; ++j) {
      const int k = c.Neighbour_Atom(i, j);
      if (k < 0 || k >= a.Num_Atoms) continue;
      const float d = c.Neighbour_Distance(i, j);
      // A vertex needs the opposite sign and a distance within the widened sum of radii. Radii of
      // 1.2 and 1.4 with a tolerance of 30 give a limit of 2.6 * 1.3 = 3.38.
      if (sign(k) == sign(i) || d > (radius(i) + radius(k)) * (1.0f + a.Radius_Tol / 100.0f)) continue;
      const int op = c.Neighbour_Operator(i, j);
      const Vec3f T = c.Neighbour_Translation(i, j);
      const auto& xk = a.Atom[k].X;
      // The operator acts on the fractional coordinates and the translation is added after it;
      // this gives the image of atom k that is the neighbour, not the atom as listed.
      Vec3f xp = spacegroups::Apply_Symmetry_Operator(spg.Operators[op], xk);
      for (int q = 0; q < 3; ++q) xp[q] += T[q];
      const Vec3f v = Times(cell.Cr_Orth_cel, xp);
      vertex.push_back(v);
      const std::string text = op < static_cast<int>(spg.Operator_Texts.size())
                                   ? std::string(strings::Trim_Right(spg.Operator_Texts[op]))
                                   : std::string();
      Put(unit, system::Write_Format("(3x,a,t10,3f8.4,t38,a,t57,3f9.4,t90,3f8.4,5x,3f8.4,5x,f10.4)",
                                     strings::Fit_Text(a.Atom[k].Label, 20), xk[0], xk[1], xk[2], text, T[0], T[1],
                                     T[2], xp[0], xp[1], xp[2], v[0], v[1], v[2], d));
    }
    const int n = static_cast<int>(vertex.size());
    Put(unit, " Coordination number: " + Count_Field(n, 3));
    const float V = math3d::Get_Polyhedron_Volume(n, vertex, xc);
    Put(unit, system::Write_Format("(a,f8.3)", " Polyhedron volume: ", V));
    Vec3f C{}, B{};
    math3d::Get_Centroid_And_Plane(n, vertex, C, B);
    // The message goes to the screen and the listing, and the work goes on with the next atom; the
    // lines already written for this one stay.
    if (math3d::Math3D_Error_State.Flag) {
      const std::string m =
          system::Write_Format("(t10,a)", "=>" + std::string(strings::Trim_Right(math3d::Math3D_Error_State.Message)));
      Put(Screen_Unit, m);
      Put(unit, m);
      continue;
    }
    // R is the mean distance of the vertices from the centroid, not from the central atom, whose
    // own offset is dc.
    float R = 0;
    for (const auto& v : vertex) R += Distance(C, v);
    R /= static_cast<float>(n);
    float s2 = 0;
    for (const auto& v : vertex) s2 += (Distance(C, v) - R) * (Distance(C, v) - R);
    // Sample deviation, over n - 1. Distances of 2.0, 2.0, 2.1 and 2.1 give R = 2.05 and s =
    // sqrt(0.01 / 3) = 0.058.
    const float s = std::sqrt(s2 / static_cast<float>(n - 1));
    const float dc = Distance(C, xc);
    // e is 1 for a central atom on the centroid. With R = 2 and dc = 0.1 it is 0.95, and the
    // volume eccentricity 1 - e^3 is 0.143.
    const float e = (R - dc) / R;
    // With a vertex count outside the table the polyhedron is its own ideal, and the discrepancy
    // comes out as 0.
    const float Vid = n >= 4 && n <= 12 ? k_table[n - 4] * R * R * R : V;
    const Vec3f Cf = Times(cell.Orth_Cr_cel, C), Bf = Times(cell.Orth_Cr_cel, B);
    // Three vertices give no volume: the discrepancy is then 0, not 0/0.
    const float discrepancy = Vid != 0.0f ? (Vid - V) / Vid * 100.0f : 0.0f;
    Put(unit, system::Write_Format("(a,3f10.4)", " Centroid   coordinates: ", Cf[0], Cf[1], Cf[2]));
    Put(unit, system::Write_Format("(a,3f10.4)", " Baricenter coordinates: ", Bf[0], Bf[1], Bf[2]));
    Put(unit,
        " Average distance from Centroid: " + std::string(strings::Trim_Right(strings::Format_Value_Sigma(R, s, 40))));
    const std::pair<const char*, float> rows[] = {
        {" Distance of the central atom to Centroid: ", dc},
        {" Linear eccentricity: ", dc / R},
        {" Linear  asphericity: ", s / R},
        {" Linear   sphericity: ", 1.0f - s / R},
        {" Volume of  coordination Polyhedron: ", V},
        {" Volume of the idealized Polyhedron: ", Vid},
        {" Volume   discrepancy factor (v%)  : ", discrepancy},
        {" Volume eccentricity: ", 1.0f - e * e * e},
        {" Volume  asphericity: ", 3.0f * s / R},
        {" Volume   sphericity: ", 1.0f - 3.0f * s / R},
    };
    for (const auto& [label, value] : rows) Put(unit, system::Write_Format("(a,f10.3)", label, value));
    Put(unit, " ");
  }
}

}  // namespace draskel
