// Molecular crystal initialisation and the reading of free atoms.
#include <gtest/gtest.h>

#include "../../common/temp_path.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "molecules/molecular_crystal.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::molecules;
namespace qs = quellix::system;

// Counts, arrays, cell volume and multiplicity are first given values unlike the defaults, so a
// member that Init_Molecular_Crystal left alone would show up in the checks.
TEST(MolecularCrystal, InitEmptiesAndSizes) {
  Molecular_Crystal_Type crystal;
  crystal.N_Mol = 3;
  crystal.Mol.resize(3);
  for (auto& m : crystal.Mol) Allocate_Molecule_Arrays(m, 12);
  crystal.N_Free = 5;
  crystal.Atm.resize(5);
  crystal.Reserved_1 = 7;
  crystal.Cell.Volume = 100;
  crystal.SpG.Multiplicity = 4;
  Set_Molecule_Error("left from before");

  Init_Molecular_Crystal(crystal);
  EXPECT_EQ(crystal.N_Mol, 0);
  EXPECT_EQ(crystal.N_Free, 0);
  EXPECT_EQ(crystal.Reserved_1, 0);
  EXPECT_TRUE(crystal.Mol.empty());
  EXPECT_TRUE(crystal.Atm.empty());
  EXPECT_EQ(crystal.Cell.Volume, 0.0f);
  EXPECT_EQ(crystal.SpG.Multiplicity, 0);
  EXPECT_TRUE(Molecule_Error);  // the error state is not touched
  // The error state is shared by the whole program, so the one planted above is cleared by hand
  // here; otherwise it would outlive this test.
  Reset_Error_Molecules();

  struct Case {
    // An absent count acts as zero and a negative one is raised to zero: {-1, -3} must end with
    // N_Free = 0, N_Mol = 0 and both arrays empty.
    std::optional<int> n_free, n_mol;
    std::size_t atoms, molecules;
  };
  const std::vector<Case> cases = {{std::nullopt, 2, 0, 2}, {4, 0, 4, 0}, {-1, -3, 0, 0}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    // Packs both sizes into one number for the trace: 4 atoms and 0 molecules print 40, no atoms
    // and 2 molecules print 2.
    SCOPED_TRACE(c.atoms * 10 + c.molecules);
    // Nine atoms beforehand exceed the size expected in any case, so the call has to shrink the
    // array as well as fill it.
    crystal.Atm.resize(9);
    Init_Molecular_Crystal(crystal, c.n_free, c.n_mol);
    EXPECT_EQ(crystal.N_Free, static_cast<int>(c.atoms));
    EXPECT_EQ(crystal.N_Mol, static_cast<int>(c.molecules));
    ASSERT_EQ(crystal.Atm.size(), c.atoms);
    ASSERT_EQ(crystal.Mol.size(), c.molecules);
    for (const auto& m : crystal.Mol) {
      // Names are blank-filled to a fixed width of 80, so a comparison with an empty string would
      // fail.
      EXPECT_EQ(m.Name, std::string(80, ' '));
      EXPECT_EQ(m.Coordinates_Type, " ");
      EXPECT_EQ(m.N_Atoms, 0);
      EXPECT_TRUE(m.Atom_Coord.empty());
    }
    for (const auto& a : crystal.Atm) {
      EXPECT_EQ(a.U_Type, "none");
      EXPECT_EQ(a.Thermal_Type, "isotr");
      EXPECT_EQ(a.Info, "None");
      EXPECT_EQ(a.Wyckoff, '.');
    }
  }
}

namespace {

constexpr int Unit = 85;

// Passes the text through a real file because Read_Free_Atoms takes a unit number. The unit is
// closed and the file removed before returning; the outcome stays in n and the global error state.
// `room` is the list's length before reading.
std::vector<atoms::Atom_Type> Read(const std::string& text, int& n, std::size_t room = 4) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_free_atoms");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the unit opens it.
  std::ofstream(path) << text;
  qs::Open_Unit(Unit, path, {qs::File_Status::Old, qs::File_Action::Read});
  std::vector<atoms::Atom_Type> list(room);
  Read_Free_Atoms(Unit, list, n);
  qs::Close_Unit(Unit);
  std::filesystem::remove(path);
  return list;
}

}  // namespace

// The count must come from the indented lower-case "atoms 4" line: "Title ATOM" has the keyword in
// second place and no number after it.
TEST(FreeAtoms, AtomLinesCodesAndDefaults) {
  const std::string text =
      "Title ATOM\n"
      "! comment\n"
      "   atoms 4\n"
      "O1 O 0.1 0.2\n"
      "Carbon12 Carb 0.1 0.2 0.3 1.5\n"
      "Fe1 Fe 0 0 0 0.5 1 vary anything 5 6\n"
      "! skipped before the codes\n"
      "1 1 1 0.5 0.25\n"
      "n2 N 0.5 0.5 0.5 1 0.8 VARY\n"
      "1 0 1\n";
  int n = 0;
  const auto list = Read(text, n);
  ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
  ASSERT_EQ(n, 4);
  EXPECT_EQ(list[0].Label, "O1");
  EXPECT_EQ(list[0].X, Vec3f{});  // two numbers are not coordinates
  EXPECT_EQ(list[0].Biso, 0.0f);
  EXPECT_EQ(list[0].Occ, 1.0f);
  // Labels are cut to six characters and chemical symbols to two: "Carbon12" becomes "Carbon",
  // "Carb" becomes "Ca".
  EXPECT_EQ(list[1].Label, "Carbon");
  EXPECT_EQ(list[1].Chem, "Ca");
  EXPECT_EQ(list[1].X, (Vec3f{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(list[1].Biso, 1.5f);
  EXPECT_EQ(list[1].Occ, 1.0f);
  // What follows "vary" on the atom line is ignored, so the trailing 5 and 6 reach neither Biso
  // nor Occ.
  EXPECT_EQ(list[2].Biso, 0.5f);
  EXPECT_EQ(list[2].Occ, 1.0f);
  EXPECT_EQ(list[2].X_Multiplier, (Vec3f{1, 1, 1}));
  EXPECT_EQ(list[2].Biso_Multiplier, 0.5f);
  EXPECT_EQ(list[2].Occ_Multiplier, 0.25f);
  EXPECT_EQ(list[3].Label, "n2");  // case kept
  EXPECT_EQ(list[3].X_Multiplier, (Vec3f{1, 0, 1}));
  // A codes line may hold three numbers, for the coordinates alone, or five; with three the Biso
  // multiplier stays zero.
  EXPECT_EQ(list[3].Biso_Multiplier, 0.0f);
}

TEST(FreeAtoms, Failures) {
  struct Case {
    std::string text, message;
    // The count handed back on failure: zero while no valid count was read, otherwise the number
    // from the header, even if the atoms or codes after it are missing.
    int n;
  };
  const std::vector<Case> cases = {
      {"nothing here\n", "Atoms Information not found in file!", 0},
      {"ATOM\n", "Number of Free atoms not found in file!", 0},
      {"ATOM 2 3\n", "Number of Free atoms not found in file!", 0},
      {"ATOM 2\nO1 O 0 0 0\n", "Free atoms Information was incomplete", 2},
      // A count beyond the lines of the file is refused before the list is sized for it.
      {"ATOM 2000000000\nO1 O 0 0 0\n", "Free atoms Information was incomplete", 2000000000},
      {"ATOM 1\nO1 O 0 0 0 VARY\n! only a comment\n", "Error reading the refinement codes of free atoms", 1},
      {"ATOM 1\nO1 O 0 0 0 VARY\n1 1 1 1\n", "Error reading the refinement codes of free atoms", 1},
      {"ATOM 1\nO1 O 0 0 0 VARY\n1 1 1 1 1 1\n", "Error reading the refinement codes of free atoms", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from -9 shows that n is written on the failing paths too.
    int n = -9;
    Read(c.text, n);
    EXPECT_TRUE(Molecule_Error);
    EXPECT_EQ(Molecule_Error_Message, c.message);
    EXPECT_EQ(n, c.n);
  }
}

TEST(FreeAtoms, CountsWithoutAtomsAndArrayGrowth) {
  int n = 5;
  // A count of zero or less ends the reading without an error: the X1 line is not read, and -3
  // comes back unchanged.
  Read("ATOM 0\nX1 X 1 1 1\n", n);
  EXPECT_FALSE(Molecule_Error);
  EXPECT_EQ(n, 0);
  Read("ATOM -3\n", n);
  EXPECT_FALSE(Molecule_Error);
  EXPECT_EQ(n, -3);
  // A comment among the atom lines is read as an atom; an array too short grows.
  const auto list = Read("Atom_list 3\nA1 A 1 2 3\n! note\nB1 B 4 5 6 7 8 9\n", n, 1);
  ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
  ASSERT_EQ(list.size(), 3u);
  // "! note" splits into label "!" and symbol "note", cut to "no". It uses up one of the three
  // records, so B1 is the third.
  EXPECT_EQ(list[1].Label, "!");
  EXPECT_EQ(list[1].Chem, "no");
  EXPECT_EQ(list[2].X, (Vec3f{4, 5, 6}));
  EXPECT_EQ(list[2].Biso, 7.0f);
  // At most five numbers are taken from an atom line: of 4 5 6 7 8 9 the last is dropped.
  EXPECT_EQ(list[2].Occ, 8.0f);
}
