// The cell-atom list and label-pair keys.
#include "atoms/cell_atoms.h"

#include <algorithm>
#include <cmath>

#include "math/vector_matrix.h"
#include "spacegroups/operator_algebra.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::atoms {
namespace {

// Only an empty vector takes the length n; a filled one keeps its length and just has its elements
// reset. To change the number of atoms, call Deallocate_Cell_Atom_List first.
template <class T>
void Size_Or_Clear(std::vector<T>& v, std::size_t n, const T& blank) {
  if (v.empty()) {
    v.assign(n, blank);
  } else {
    std::fill(v.begin(), v.end(), blank);
  }
}

// The part before the first underscore, whatever its length, or the first four characters without
// one: "Fe1_12" gives "Fe1" and "Oxygen" gives "Oxyg".
std::string_view Stem(std::string_view label) {
  const std::size_t bar = label.find('_');
  return bar == std::string_view::npos ? label.substr(0, 4) : label.substr(0, bar);
}

bool Is_Integer_Vector(const Vec3f& v) {
  for (float x : v)
    if (std::fabs(x - std::round(x)) > 1.0e-4f) return false;
  return true;
}

void Print_Row(int unit, const std::string& name, const Vec3f& x, float moment, float charge) {
  system::Write_Format_To_Unit(unit, "(7x,a,2x,3f10.5,a,f6.3,a,f6.3)", strings::Fit_Text(name, 5), x[0], x[1], x[2],
                               "   M = ", moment, " Q = ", charge);
}

}  // namespace

// Sizes the arrays for n * mult atoms, with m neighbour places for each. With n = 4, mult = 8 and
// dmax = 5.5, r is 5, the estimate is 0.74048 * 125 rounded to 93, and m is the larger of 93 and
// 32. The pair arrays then hold 93 * 32 = 2976 entries.
void Allocate_Cell_Atom_List(int n, int mult, float dmax, Cell_Atom_List_Type& list) {
  const int atoms = std::max(n * mult, 0);
  const float r = dmax / 1.1f;
  const int estimate = static_cast<int>(std::lround(0.74048f * r * r * r));
  const int m = std::max({estimate, atoms, 0});
  // The cast comes before the product, so it is formed in size_t and not in int.
  const std::size_t na = atoms, nm = static_cast<std::size_t>(m) * na;
  Size_Or_Clear(list.Names, na, std::string());
  Size_Or_Clear(list.Positions, na, Vec3f{});
  Size_Or_Clear(list.Charges, na, 0.0f);
  Size_Or_Clear(list.Moments, na, 0.0f);
  Size_Or_Clear(list.Free_Values, na, std::array<float, 10>{});
  Size_Or_Clear(list.N_Neighbours, na, 0);
  // The blank is itself a vector of m entries, so resetting an outer vector that is already filled
  // still gives its inner lists the new length m.
  Size_Or_Clear(list.Neighbours, na, std::vector<int>(m, 0));
  Size_Or_Clear(list.Distances, na, std::vector<float>(m, 0.0f));
  Size_Or_Clear(list.Translations, na, std::vector<Vec3f>(m, Vec3f{}));
  Size_Or_Clear(list.Distinct_Distances, nm, 0.0f);
  Size_Or_Clear(list.Pair_Keys, nm, std::string());
  // This is the room provided; Fill_Cell_Atom_List later replaces it with the number of atoms
  // stored.
  list.Natoms = atoms;
}

// Everything returns to its defaults except N_Distinct, which is carried across the reset.
void Deallocate_Cell_Atom_List(Cell_Atom_List_Type& list) {
  const int distinct = list.N_Distinct;
  list = Cell_Atom_List_Type{};
  list.N_Distinct = distinct;
}

// Builds each atom's orbit from its own position and the images under operators 1 to nops - 1,
// storing every position not yet seen. The list must have been sized by Allocate_Cell_Atom_List.
// Inactive atoms are expanded too, and each atom's Mult is overwritten in the input list.
void Fill_Cell_Atom_List(int unit, bool print, bool conventional, const spacegroups::Spg_Type& spg,
                         Atom_List_Type& atoms, Cell_Atom_List_Type& list) {
  const int total = static_cast<int>(spg.Operators.size());
  // The primitive set is the reduced operators and, in every centric group (the centre at the
  // origin or away from it), their products with the inversion.
  const int nops = std::min(
      conventional ? spg.Multiplicity : (spg.Centre_Code == 1 ? spg.Num_Reduced_Ops : 2 * spg.Num_Reduced_Ops), total);
  if (print) {
    system::Write_Record(unit, "");
    if (conventional) {
      system::Write_Record(unit, "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
      system::Write_Record(unit, "     =============================================== ");
    } else {
      system::Write_Record(unit, "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ");
      system::Write_Record(unit, "     =========================================== ");
    }
    system::Write_Record(unit, "");
  }
  const std::string lattice(1, spg.Lattice_Type);
  // The length of Names stands for the room in Positions, Charges and Moments as well, so all four
  // must be sized alike.
  const std::size_t room = list.Names.size();
  int c = 0;
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(atoms.Natoms, 0)), atoms.Atom.size());
  std::vector<Vec3f> positions;
  for (std::size_t i = 0; i < n; ++i) {
    Atom_Type& a = atoms.Atom[i];
    const std::string label(strings::Trim_Right(a.Label));
    // The first position is kept as given, not reduced to the cell. That does not disturb the
    // search: with x = 1.2 an image at 0.2 differs by a whole translation and is recognised.
    positions.assign(1, a.X);
    if (print) {
      system::Write_Record(unit, "");
      system::Write_Record(unit, " => Equivalent positions of atom: " + label.substr(0, 5));
    }
    auto store = [&](const Vec3f& x, int p) {
      if (static_cast<std::size_t>(c) >= room) return;  // the caller sized the list too small
      // The number is the position's place in the orbit, as in "Fe1_1" and "Fe1_2". Stem cuts at
      // this underscore, and Match_Label_Pair accepts only labels that have one.
      list.Names[c] = label + "_" + std::to_string(p);
      list.Positions[c] = x;
      list.Charges[c] = a.Charge;
      list.Moments[c] = a.Moment;
      if (print) Print_Row(unit, list.Names[c], x, a.Moment, a.Charge);
      ++c;
    };
    store(a.X, 1);
    // Operator 0 is taken to be the identity, whose image is the atom already stored.
    for (int k = 1; k < nops; ++k) {
      const Vec3f image = math::Reduce_Vector_Modulo_One(spacegroups::Apply_Symmetry_Operator(spg.Operators[k], a.X));
      bool seen = false;
      for (const Vec3f& q : positions) {
        const Vec3f d{image[0] - q[0], image[1] - q[1], image[2] - q[2]};
        // In a body-centred group, (0.1, 0.2, 0.3) and (0.6, 0.7, 0.8) are two atoms of the
        // conventional cell but one of the primitive cell, as they differ by a centring vector.
        seen =
            conventional ? Is_Integer_Vector(d) : spacegroups::Is_Lattice_Translation(d, lattice, spg.Centring_Vectors);
        if (seen) break;
      }
      if (seen) continue;
      positions.push_back(image);
      store(image, static_cast<int>(positions.size()));
    }
    // The count comes from positions, not from the stored entries, so it is complete even when the
    // list ran out of room.
    a.Mult = static_cast<int>(positions.size());
  }
  list.Natoms = c;
  if (print) system::Write_Record(unit, "");
}

// Copies into arrays the caller has already sized. Natoms is taken over whole even if fewer
// entries fit, and Charges and Moments are not set.
void Atom_List_To_Cell_Atom_List(const Atom_List_Type& atoms, Cell_Atom_List_Type& list) {
  list.Natoms = atoms.Natoms;
  const std::size_t n =
      std::min({static_cast<std::size_t>(std::max(atoms.Natoms, 0)), atoms.Atom.size(), list.Names.size()});
  for (std::size_t i = 0; i < n; ++i) {
    list.Names[i] = atoms.Atom[i].Label;
    list.Positions[i] = atoms.Atom[i].X;
    // Only the first 10 of an atom's 25 free values have a place in the cell list.
    for (int k = 0; k < 10; ++k) list.Free_Values[i][k] = atoms.Atom[i].Free_Value[k];
  }
}

// Fills records that must already exist in atoms. Fields not assigned here, such as the tensors
// and refinement codes, keep their earlier values.
void Cell_Atom_List_To_Atom_List(const Cell_Atom_List_Type& list, Atom_List_Type& atoms) {
  atoms.Natoms = list.Natoms;
  const std::size_t n =
      std::min({static_cast<std::size_t>(std::max(list.Natoms, 0)), atoms.Atom.size(), list.Names.size()});
  for (std::size_t i = 0; i < n; ++i) {
    Atom_Type& a = atoms.Atom[i];
    a.Label = list.Names[i];
    // The symbol is the first two characters of the name, so "Fe1_2" gives "Fe"; a shorter name is
    // taken whole.
    a.Chem = list.Names[i].substr(0, 2);
    a.X = list.Positions[i];
    a.Occ = 1.0f;
    a.Biso = 0.0f;
    a.Z = 0;
    a.Mult = 1;
    for (int k = 0; k < 10; ++k) a.Free_Value[k] = list.Free_Values[i][k];
    a.Charge = list.Charges[i];
    a.Moment = list.Moments[i];
  }
}

// Each stem fills a four-character half, padded with blanks: "Fe1_1" and "O2_3" give "Fe1 O2  ".
// The order of the labels is kept, so swapping them gives another key.
std::string Get_Label_Pair_Key(std::string_view label1, std::string_view label2) {
  std::string key(8, ' ');
  // A stem cut at an underscore may be longer than four characters and would run past its half,
  // hence the second cut.
  const std::string_view s1 = Stem(label1).substr(0, 4), s2 = Stem(label2).substr(0, 4);
  key.replace(0, s1.size(), s1);
  key.replace(4, s2.size(), s2);
  return key;
}

bool Match_Label_Pair(std::string_view label1, std::string_view label2, std::string_view key) {
  if (label1.find('_') == std::string_view::npos || label2.find('_') == std::string_view::npos) return false;
  // Padding to eight characters lets a short key be split into two halves; substr would throw if
  // the key ended before position 4.
  const std::string padded = strings::Fit_Text(key, 8);
  const std::string_view first = std::string_view(padded).substr(0, 4), second = std::string_view(padded).substr(4, 4);
  const std::string_view s1 = Stem(label1), s2 = Stem(label2);
  // The stem only has to begin the half, so "O1" matches both "O1  " and "O12 ", and a stem of
  // more than four characters matches nothing.
  auto begins = [](std::string_view half, std::string_view stem) {
    return stem.size() <= half.size() && half.substr(0, stem.size()) == stem;
  };
  // Both orders are tried: "Fe1_1" with "O2_3" also matches the key "O2  Fe1 ".
  return (begins(first, s1) && begins(second, s2)) || (begins(second, s1) && begins(first, s2));
}

}  // namespace quellix::atoms
