// Molecules and molecular crystals handed over as atom lists, and their chemical formulas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "metrics/cell.h"
#include "molecules/chemical_formula.h"
#include "molecules/molecule_atom_lists.h"
#include "molecules/molecule_conversions.h"
#include "scattering/element_table.h"
#include "strings/fixed_text.h"

using namespace quellix;
using namespace quellix::molecules;

namespace {

// A placed Cartesian molecule with the given species; atom k (from 1) is labelled "Mk".
Molecule_Type Molecule(const std::vector<std::string>& species, char kind = 'C', bool placed = true) {
  Molecule_Type m;
  const int n = static_cast<int>(species.size());
  // The arrays must be sized before the loop below writes to them by index; an empty species list
  // gives a molecule of zero atoms.
  Allocate_Molecule_Arrays(m, n);
  m.Coordinates_Type.assign(1, kind);
  m.Angles_Type.assign(1, 'P');
  m.In_Crystal = placed;
  m.Orient_Angles = {10, 20, 30};
  m.Centre = {0.25f, 0.5f, 0.75f};
  for (int i = 0; i < n; ++i) {
    const std::string label = std::string(1, 'M').append(std::to_string(i + 1));
    // Replaces the leading characters in place rather than assigning, so a wider text field keeps
    // its length and trailing blanks.
    m.Atom_Label[i].replace(0, label.size(), label);
    m.Atom_Species[i].replace(0, species[i].size(), species[i]);
    // The squared term keeps any three atoms off a common line, so the angles needed for a
    // Z-matrix are well defined. The third atom, i = 2, lies at (2.8, 1.2, 0.2).
    m.Atom_Coord[i] = {1.4f * static_cast<float>(i), 0.3f * static_cast<float>(i * i), 0.1f * static_cast<float>(i)};
    m.Atom_Coord_Mult[i] = {1, 0, 0.5f};
    // Codes, multipliers and values differ from one another, so a copy into the wrong field is
    // noticed; this code also differs from atom to atom.
    m.Atom_Coord_Code[i] = {i + 1, 0, 0};
    m.Atom_Biso[i] = 1.25f;
    m.Atom_Biso_Mult[i] = 2;
    m.Atom_Biso_Code[i] = 9;
    m.Atom_Occ[i] = 0.5f;
    m.Atom_Occ_Mult[i] = 3;
    m.Atom_Occ_Code[i] = 8;
  }
  return m;
}

metrics::Cell_Type Cell() {
  metrics::Cell_Type cell;
  // With beta at 100 degrees the axes are not orthogonal, so fractional coordinates are more than
  // each Cartesian one divided by its edge.
  metrics::Set_Cell_From_Parameters({8, 9, 10}, {90, 100, 90}, cell);
  return cell;
}

atoms::Atom_Type Free_Atom(const std::string& label, const std::string& chem) {
  atoms::Atom_Type a;
  atoms::Init_Atom(a);
  a.Label = label;
  a.Chem = chem;
  a.X = {0.1f, 0.2f, 0.3f};
  // Differs from the multiplicity of 1 given to atoms that come from a molecule, which lets the
  // crystal test tell a whole copy from a rebuilt record.
  a.Mult = 4;
  return a;
}

}  // namespace

TEST(MoleculeToAtomList, FillsOneRecordPerAtom) {
  const metrics::Cell_Type cell = Cell();
  const Molecule_Type m = Molecule({"Fe3+", "O2-", "C", " N"});
  Molecule_Type expected = m;
  // The expected positions come from converting a separate copy directly; the list must match them
  // exactly, without a tolerance.
  Cartesian_to_Fractional(expected, cell);
  atoms::Atom_List_Type list;
  // An error left from earlier must be cleared by the call, or the assertion after it would fail.
  Set_Molecule_Error("left over");
  Molecule_To_Atom_List(m, list, std::nullopt, &cell);  // fractional by default
  ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
  ASSERT_EQ(list.Natoms, 4);
  ASSERT_EQ(list.Atom.size(), 4u);
  const std::vector<std::string> chem = {"Fe", "O", "C", "N"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const atoms::Atom_Type& a = list.Atom[i];
    EXPECT_EQ(a.Label, std::string(1, 'M').append(std::to_string(i + 1)));
    EXPECT_EQ(a.Chem, chem[i]);
    // The scattering symbol keeps the charge and any leading blank, losing only trailing ones,
    // while Chem is reduced to the element: "Fe3+" against "Fe", " N" against "N".
    EXPECT_EQ(a.Sfac_Symbol, std::string(strings::Trim_Right(m.Atom_Species[i])));
    EXPECT_EQ(a.X, expected.Atom_Coord[i]);
    EXPECT_EQ(a.X_Multiplier, m.Atom_Coord_Mult[i]);
    EXPECT_EQ(a.X_Code, m.Atom_Coord_Code[i]);
    EXPECT_EQ(a.Mult, 1);
    EXPECT_TRUE(a.Active);
    EXPECT_EQ(a.Thermal_Type, "isotr");
    EXPECT_EQ(a.U_Type, "none");
    EXPECT_EQ(a.Biso, 1.25f);
    EXPECT_EQ(a.Biso_Multiplier, 2.0f);
    EXPECT_EQ(a.Biso_Code, 9);
    EXPECT_EQ(a.Occ, 0.5f);
    EXPECT_EQ(a.Occ_Multiplier, 3.0f);
    EXPECT_EQ(a.Occ_Code, 8);
    EXPECT_EQ(a.X_Std, (Vec3f{0, 0, 0}));
  }
}

TEST(MoleculeToAtomList, KindsCellsAndEmptyMolecules) {
  const metrics::Cell_Type cell = Cell();
  struct Case {
    std::string what;
    Molecule_Type m;
    std::optional<std::string_view> kind;
    bool with_cell;
    std::string message;  // empty: success
    // True where the list must hold the molecule's coordinates unconverted. Where it is false, a
    // successful case is checked for its atom counts only.
    bool own_coordinates;
  };
  const Molecule_Type c = Molecule({"C", "C", "O", "H"});
  Molecule_Type lower = c;
  lower.Coordinates_Type.assign(1, 'c');
  Molecule_Type none = Molecule({});
  // A cell is required only when a conversion to or from fractional coordinates really takes
  // place. Lower-case kinds and an empty request convert nothing, and a molecule without atoms
  // succeeds, so these pass without one. An absent request means fractional and fails for lack of
  // a cell.
  const std::vector<Case> cases = {
      {"to Z-matrix without a cell", c, "Z", false, "", false},
      {"to spherical", c, "S", true, "", false},
      {"already Cartesian", c, "C", false, "", true},
      {"lower-case request", c, "f", false, "", true},
      {"empty request", c, "", false, "", true},
      {"lower-case molecule kind", lower, "F", false, "", true},
      {"no cell for fractional", c, std::nullopt, false, "You need the Cell_Type on this routine", false},
      {"no atoms", none, "F", false, "", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Molecule_Type before = k.m;
    atoms::Atom_List_Type list;
    atoms::Allocate_Atom_List(7, list);  // whatever it held goes
    Molecule_To_Atom_List(k.m, list, k.kind, k.with_cell ? &cell : nullptr);
    EXPECT_EQ(k.m.Atom_Coord, before.Atom_Coord);
    EXPECT_EQ(k.m.Connectivity_Set, before.Connectivity_Set);
    if (!k.message.empty()) {
      EXPECT_TRUE(Molecule_Error);
      EXPECT_EQ(Molecule_Error_Message, k.message);
      // A failure must also drop the seven records allocated above, so that no stale atoms remain.
      EXPECT_EQ(list.Natoms, 0);
      continue;
    }
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    ASSERT_EQ(list.Natoms, k.m.N_Atoms);
    ASSERT_EQ(std::ssize(list.Atom), k.m.N_Atoms);
    if (!k.own_coordinates) continue;
    for (int i = 0; i < k.m.N_Atoms; ++i) EXPECT_EQ(list.Atom[i].X, k.m.Atom_Coord[i]);
  }
}

TEST(MolecularCrystalToAtomList, FreeAtomsThenPlacedMolecules) {
  Molecular_Crystal_Type crystal;
  Init_Molecular_Crystal(crystal, 2, 3);
  crystal.Cell = Cell();
  crystal.Atm[0] = Free_Atom("Cu1", "Cu");
  crystal.Atm[1] = Free_Atom("Cl1", "Cl");
  crystal.Mol[0] = Molecule({"C", "O", "O"});
  crystal.Mol[1] = Molecule({"N", "H", "H", "H"}, 'C', false);  // not placed: left out
  crystal.Mol[2] = Molecule({"S", "O"});
  crystal.Mol[2].Coordinates_Type.assign(1, 'c');  // taken over as it stands
  atoms::Atom_List_Type list;
  atoms::Allocate_Atom_List(12, list);
  Set_Molecule_Error("left over");
  Convert_Molcrys_To_Atom_List(crystal, list);
  ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
  // Two free atoms, three from the first molecule and two from the third; the four of the unplaced
  // one are not counted.
  ASSERT_EQ(list.Natoms, 7);
  // Labels are taken over as they are, so M1 and M2 occur once per molecule and are not unique in
  // the list.
  const std::vector<std::string> labels = {"Cu1", "Cl1", "M1", "M2", "M3", "M1", "M2"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(list.Atom[i].Label, labels[i]);
  EXPECT_EQ(list.Atom[0].Mult, 4);  // free atoms are copied whole
  Molecule_Type f = crystal.Mol[0];
  Cartesian_to_Fractional(f, crystal.Cell);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.Atom[2 + i].X, f.Atom_Coord[i]);
  // Index 6 is 2 free atoms + 3 of the first molecule + 1. The lower-case kind makes these
  // Cartesian numbers pass through unconverted.
  EXPECT_EQ(list.Atom[6].X, crystal.Mol[2].Atom_Coord[1]);

  // A molecule that fails stops the loop; the records from there on keep their initial values.
  crystal.Mol[0].Coordinates_Type.assign(1, 'Z');
  crystal.Mol[0].Connectivity_Set = true;  // atom 3 of three atoms needs no torsion partner
  crystal.Mol[2].Coordinates_Type.assign(1, 'Z');
  crystal.Mol[2].Atom_Coord = {{0, 0, 0}, {1.5f, 0, 0}};
  // Each row holds distance, angle and torsion relative to earlier atoms; entries that have no
  // partner yet are zero.
  crystal.Mol[0].Atom_Coord = {{0, 0, 0}, {1.2f, 0, 0}, {1.2f, 120, 0}};
  // Now placed, so its four atoms count towards the list and its faulty connectivity is reached.
  crystal.Mol[1].In_Crystal = true;
  crystal.Mol[1].Coordinates_Type.assign(1, 'Z');
  // The fourth atom names itself, number 4, as its torsion partner, although only atoms before it
  // can be used. This is what makes the conversion fail for M4.
  crystal.Mol[1].Atom_Conn = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 4}};
  Convert_Molcrys_To_Atom_List(crystal, list);
  EXPECT_TRUE(Molecule_Error);
  EXPECT_EQ(Molecule_Error_Message, "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: M4");
  // The list is sized for all placed molecules before any is converted: 2 + 3 + 4 + 2 = 11,
  // whichever one fails.
  ASSERT_EQ(list.Natoms, 11);
  EXPECT_EQ(list.Atom[4].Label, "M3");
  // Index 5 is the first record of the failing molecule. Its atoms 1 to 3 are not written either,
  // whereas the molecule before it is complete up to index 4.
  EXPECT_TRUE(list.Atom[5].Label.empty());

  Init_Molecular_Crystal(crystal);
  Convert_Molcrys_To_Atom_List(crystal, list);
  EXPECT_FALSE(Molecule_Error);
  EXPECT_EQ(list.Natoms, 0);
  EXPECT_TRUE(list.Atom.empty());

  // N_Free and the length of Atm are separate members, and the atom array is empty here. The
  // mismatch must be reported, not read past the end.
  crystal.N_Free = 3;  // more than the crystal holds
  Convert_Molcrys_To_Atom_List(crystal, list);
  EXPECT_TRUE(Molecule_Error);
  EXPECT_EQ(list.Natoms, 0);
}

TEST(ChemicalFormula, FormulasAndWeights) {
  struct Case {
    std::vector<std::string> species;
    std::string formula;
    // A negative weight means that the weight is not compared with a reference value.
    float weight;
  };
  // Standard atomic weights (IUPAC); the table agrees to 1 part in 10^4.
  const std::vector<Case> cases = {
      {{"O", "H", "H"}, "H2O1", 2 * 1.008f + 15.999f},
      {{"O", "C", "O"}, "C1O2", 12.011f + 2 * 15.999f},
      {{"Fe2+", "O2-", "O2-", "O2-", "FE3+", "Fe"}, "O3Fe3", 3 * 15.999f + 3 * 55.845f},
      {{"D", "O", "D"}, "O1D2", -1},  // the table's deuterium weight is not checked here
      {{"DU", "Xx"}, "", 0.0f},
      {{" cl", "Na"}, "Na1Cl1", 22.990f + 35.45f},
  };
  // The cases fix the formula's rules: counts are written even when 1, charges, case and leading
  // blanks are ignored (Fe2+, FE3+ and Fe add up to Fe3), and unknown species add neither text nor
  // weight. The order does not follow the input: O precedes Fe in "O3Fe3" although Fe comes first
  // in the list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const Molecule_Type m = Molecule(c.species);
    // Junk in both outputs shows that they are overwritten, not appended or added to.
    std::string formula = "junk";
    float weight = -1;
    Calc_Formula_Molecule(m, formula, &weight);
    EXPECT_EQ(formula, c.formula);
    if (c.weight >= 0) {
      // The tolerance is relative: for water, about 18.015, it allows 0.0018.
      EXPECT_NEAR(weight, c.weight, 1e-4f * c.weight);
    }
    // The atom list of the molecule names its elements by their chemical symbols.
    atoms::Atom_List_Type list;
    // Asking for the kind the molecule already has avoids a conversion, so no cell is needed.
    Molecule_To_Atom_List(m, list, "C");
    float list_weight = -1;
    Calc_Formula_Atom_List(list, formula, &list_weight);
    EXPECT_EQ(formula, c.formula);
    EXPECT_EQ(list_weight, weight);
  }
  std::string formula = "junk";
  float weight = -1;
  Calc_Formula_Molecule(Molecule({}), formula, &weight);
  EXPECT_TRUE(formula.empty());
  EXPECT_EQ(weight, 0.0f);
}

TEST(ChemicalFormula, CrystalsAtomListsAndTheElementTable) {
  Molecular_Crystal_Type crystal;
  Init_Molecular_Crystal(crystal, 2, 2);
  crystal.Atm[0] = Free_Atom("Cu1", "cu");
  crystal.Atm[1] = Free_Atom("Cu2", "Cu");
  crystal.Mol[0] = Molecule({"S6+", "O2-", "O2-", "O2-", "O2-"});
  crystal.Mol[1] = Molecule({"O", "H", "H"}, 'C', false);  // counted, placed or not
  std::string formula;
  float weight = 0;
  Calc_Formula_Molcrys(crystal, formula, &weight);
  // Oxygen sums to 4 + 1 = 5 over both molecules, and "cu" and "Cu" among the free atoms count as
  // one element.
  EXPECT_EQ(formula, "H2O5S1Cu2");
  const float cuso4_h2o = 2 * 1.008f + 5 * 15.999f + 32.06f + 2 * 63.546f;
  EXPECT_NEAR(weight, cuso4_h2o, 1e-4f * cuso4_h2o);

  // A count beyond five digits does not fit its field.
  atoms::Atom_List_Type big;
  atoms::Allocate_Atom_List(100000, big);
  for (atoms::Atom_Type& a : big.Atom) a.Chem = "C";
  Calc_Formula_Atom_List(big, formula);
  // 100000 has six digits, so the five-character count field is filled with asterisks while the
  // element symbol stays.
  EXPECT_EQ(formula, "C*****");

  // A table the caller loaded stays loaded; one the count loaded is released again.
  scattering::Free_Element_Table();
  Calc_Formula_Atom_List(big, formula);
  // The table was empty before the call, so the count had to load it for itself and must leave it
  // empty again.
  EXPECT_TRUE(scattering::Element_Table.empty());
  scattering::Load_Element_Table();
  Calc_Formula_Atom_List(big, formula);
  EXPECT_FALSE(scattering::Element_Table.empty());
}
