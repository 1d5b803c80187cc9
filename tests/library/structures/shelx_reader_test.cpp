// SHELX instruction and result files: item readers, atom codes and whole structures.
#include "structures/shelx_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "structure_test_lines.h"
#include "structures/structure_file_frame.h"

namespace quellix::structures {
namespace {

using testing::Split_Lines;

// 8 pi^2, the factor between the two displacement measures: B = 8 pi^2 U. A U of 0.05 gives a B of
// about 3.948.
constexpr float B_Per_U = 78.95683f;

std::vector<std::string> Data_File(const std::string& name) {
  File_Lines_Type file;
  Reset_Error_Formats();
  Load_File_Lines(std::string(TARNVALE_TEST_DATA) + "/structures/" + name, file);
  EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
  return file.Line;
}

struct Crystal {
  metrics::Cell_Type cell;
  spacegroups::Spg_Type spg;
  atoms::Atom_List_Type atm;
};

// Clears the shared error flag before the reading, so a test has to check Err_Formats before it
// calls Read again.
Crystal Read(const std::vector<std::string>& lines) {
  Crystal c;
  Reset_Error_Formats();
  Read_SHELX_Crystal(lines, static_cast<int>(lines.size()), c.cell, c.spg, c.atm);
  return c;
}

// U_eq and betas of the anisotropic atoms, computed independently by scripts/reference/make_shelx_reference.py.
std::map<std::string, std::array<float, 7>> Reference() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/structures/shelx_reference.txt");
  std::map<std::string, std::array<float, 7>> table;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string file, label;
    // The first number is U_eq and the next six are the betas, so tests use r[0] and r[1 + k]. The
    // array starts at zero, and a row with too few numbers keeps zeros at its end.
    std::array<float, 7> v{};
    row >> file >> label;
    for (float& x : v) row >> x;
    // Labels such as C1 and O1 recur between files, so the file name is part of the key, for
    // example "quartz_p3221.ins O1".
    table[file + " " + label] = v;
  }
  return table;
}

// The pointer leads into c.atm and is valid only while that crystal lives unchanged, so c must not
// be a temporary. An unknown label gives null, and the first of several equal labels wins.
const atoms::Atom_Type* Find(const Crystal& c, const std::string& label) {
  for (const atoms::Atom_Type& a : c.atm.Atom)
    if (a.Label == label) return &a;
  return nullptr;
}

TEST(ShelxItems, InstructionsOfAResultFile) {
  const auto lines = Data_File("disordered_p21c.res");
  const int last = static_cast<int>(lines.size()) - 1;
  // The item readers take n as the line to start from and may move it to the line they found. It
  // is set back to 0 before each one, so that no test depends on the order of the instructions in
  // the file.
  int n = 0;
  std::array<float, 6> cell{}, sd{};
  float lambda = 0;
  int z = 0;
  Read_SHELX_Cell(lines, n, last, cell, &sd, &lambda, &z);
  EXPECT_FLOAT_EQ(lambda, 0.71073f);
  EXPECT_FLOAT_EQ(cell[4], 104.125f);
  EXPECT_FLOAT_EQ(sd[0], 0.0008f);
  EXPECT_EQ(z, 4);
  EXPECT_EQ(n, 2);  // moved to the ZERR line

  n = 0;
  int n_elements = 0;
  // The caller sizes the lists and the reader returns the used length separately. Entries beyond
  // that length are checked to be zero.
  std::vector<std::string> elements(15);
  std::vector<float> units(15);
  Read_SHELX_Sfac(lines, n, last, n_elements, elements, &units);
  ASSERT_EQ(n_elements, 5);
  // The symbol stays in capitals as the file has it. The atom's Chem is put into the usual form
  // later, where CL1 gives Cl.
  EXPECT_EQ(elements[4], "CL");
  EXPECT_FLOAT_EQ(units[1], 40.0f);
  EXPECT_FLOAT_EQ(units[5], 0.0f);

  n = 0;
  int n_fvar = 0;
  std::vector<float> fvar(15);
  Read_SHELX_Fvar(lines, n, last, n_fvar, fvar);
  ASSERT_EQ(n_fvar, 2);
  EXPECT_FLOAT_EQ(fvar[1], 0.6301f);
  EXPECT_FLOAT_EQ(fvar[2], 0.0f);

  n = 0;
  int latt = 0;
  Read_SHELX_Latt(lines, n, last, latt);
  EXPECT_EQ(latt, 1);
  n = 0;
  int n_symm = 0;
  std::vector<std::string> symm;
  Read_SHELX_Symm(lines, n, last, n_symm, symm);
  ASSERT_EQ(n_symm, 1);
  // The operator is returned as text, blanks and capitals included, and is not interpreted at this
  // stage.
  EXPECT_EQ(symm[0], "-X, 0.5+Y, 0.5-Z");
  n = 0;
  std::string title;
  Read_SHELX_Title(lines, n, last, title);
  EXPECT_EQ(title, "disordered_p21c in P2(1)/c");

  // Defaults when the instructions are absent.
  const auto bare = Split_Lines("TITL nothing here\n");
  n = 0;
  Read_SHELX_Fvar(bare, n, 0, n_fvar, fvar);
  EXPECT_EQ(n_fvar, 1);
  // The list held no 1 at this position before, so the reader itself has filled it. One free
  // variable is reported even though the file names none.
  EXPECT_FLOAT_EQ(fvar[3], 1.0f);
  Read_SHELX_Latt(bare, n, 0, latt);
  EXPECT_EQ(latt, 1);
  Read_SHELX_Cell(bare, n, 0, cell, &sd, &lambda, &z);
  // The array still held the edges of the first file. Zero shows that the reader clears it instead
  // of leaving old values when CELL is absent.
  EXPECT_EQ(cell[0], 0.0f);
}

TEST(ShelxCrystal, DisorderedResultFile) {
  const Crystal c = Read(Data_File("disordered_p21c.res"));
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_FLOAT_EQ(c.cell.Lengths[1], 9.8741f);
  EXPECT_FLOAT_EQ(c.cell.Angles_Sigma[1], 0.003f);
  EXPECT_EQ(c.spg.Group_Number, 14);
  // Identity and the one SYMM operator make two, and the centre implied by the positive LATT
  // number doubles them to 4.
  EXPECT_EQ(c.spg.Multiplicity, 4);
  // Instruction lines (REM, L.S., SIZE, TEMP, AFIX, PART) are not atoms, and the atom list ends
  // at HKLF: the difference peak listed after END is no atom.
  ASSERT_EQ(c.atm.Natoms, 10);
  const char* labels[] = {"CL1", "O1", "N1", "H1", "C1", "C2", "H2A", "C2'", "H2B", "C3"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(c.atm.Atom[i].Label, labels[i]);

  const auto reference = Reference();
  for (const char* label : {"CL1", "O1", "N1", "C1"}) {
    SCOPED_TRACE(label);
    const atoms::Atom_Type* a = Find(c, label);
    ASSERT_NE(a, nullptr);
    const auto& r = reference.at(std::string("disordered_p21c.res ") + label);
    EXPECT_EQ(a->Thermal_Type, "aniso");
    EXPECT_EQ(a->U_Type, "beta");
    EXPECT_NEAR(a->Ueq, r[0], 1e-6f);
    // Anisotropic atoms carry an equivalent B as well, derived from U_eq by the same factor as for
    // isotropic ones.
    EXPECT_NEAR(a->Biso, B_Per_U * r[0], 1e-4f);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(a->U[k], r[1 + k], 2e-7f);
    EXPECT_EQ(a->Mult, 4);
    EXPECT_FLOAT_EQ(a->Occ, 1.0f);
  }
  const atoms::Atom_Type& cl = *Find(c, "CL1");
  EXPECT_EQ(cl.Chem, "Cl");
  EXPECT_FLOAT_EQ(cl.X[0], 0.81234f);

  struct Iso {
    const char* label;
    const char* chem;
    float occ, ueq;
  };
  // H1 rides on an anisotropic atom, so its U is 1.2 times the equivalent U of N1, taken from the
  // independent table and not from the result under test.
  const float un1 = reference.at("disordered_p21c.res N1")[0];
  // The two disordered parts share the second free variable, 0.6301: C2 and H2A take it directly,
  // C2' and H2B take 1 - 0.6301 = 0.3699. Their hydrogens have 1.5 times the U of the carbon
  // before them. C3 lies on an inversion centre and has 2 of 4 positions, hence 0.5.
  const std::vector<Iso> iso{{"H1", "H", 1.0f, 1.2f * un1},          {"C2", "C", 0.6301f, 0.02651f},
                             {"H2A", "H", 0.6301f, 1.5f * 0.02651f}, {"C2'", "C", 0.3699f, 0.02810f},
                             {"H2B", "H", 0.3699f, 1.5f * 0.02810f}, {"C3", "C", 0.5f, 0.03012f}};
  for (const Iso& k : iso) {
    SCOPED_TRACE(k.label);
    const atoms::Atom_Type* a = Find(c, k.label);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Chem, k.chem);
    EXPECT_EQ(a->Thermal_Type, "isotr");
    EXPECT_NEAR(a->Occ, k.occ, 1e-6f);
    EXPECT_NEAR(a->Ueq, k.ueq, 1e-6f);
    EXPECT_NEAR(a->Biso, B_Per_U * k.ueq, 1e-5f);
  }
  // A fixed coordinate: 10.5 is 0.5; the inversion centre (1/2, 0, 0) has two images.
  EXPECT_FLOAT_EQ(Find(c, "C3")->X[0], 0.5f);
  EXPECT_EQ(Find(c, "C3")->Mult, 2);
}

TEST(ShelxCrystal, CentredAndAcentricGroups) {
  struct Case {
    const char* file;
    int group;
    int multiplicity;
    int natoms;
    std::vector<std::pair<std::string, int>> site_multiplicities;
  };
  // The last column gives the images of a site in the cell. For FE1 these are 4 of 24, so the
  // occupancy expected below is 0.1667, although the site is full.
  const std::vector<Case> cases{
      {"organic_c2c.ins", 15, 8, 3, {{"N1", 8}, {"C1", 4}}},
      {"pyrite_pa3.ins", 205, 24, 2, {{"FE1", 4}, {"S1", 8}}},
      {"quartz_p3221.ins", 154, 6, 2, {{"Si1", 3}, {"O1", 6}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    const Crystal c = Read(Data_File(k.file));
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    EXPECT_EQ(c.spg.Group_Number, k.group);
    EXPECT_EQ(c.spg.Multiplicity, k.multiplicity);
    // Without FVAR the UNIT line (five words, all numbers but the first) is not an atom.
    EXPECT_EQ(c.atm.Natoms, k.natoms);
    for (const auto& [label, mult] : k.site_multiplicities) {
      const atoms::Atom_Type* a = Find(c, label);
      ASSERT_NE(a, nullptr) << label;
      EXPECT_EQ(a->Mult, mult) << label;
      // SHELX occupancies carry the site's share of the general position.
      EXPECT_NEAR(a->Occ, static_cast<float>(mult) / static_cast<float>(k.multiplicity), 1e-4f) << label;
    }
  }
  // The quartz atoms test the betas in a hexagonal cell, where the 120 degree angle enters the
  // conversion. The monoclinic result file does not cover that.
  const auto reference = Reference();
  const Crystal quartz = Read(Data_File("quartz_p3221.ins"));
  for (const char* label : {"Si1", "O1"}) {
    const auto& r = reference.at(std::string("quartz_p3221.ins ") + label);
    const atoms::Atom_Type& a = *Find(quartz, label);
    EXPECT_NEAR(a.Ueq, r[0], 1e-6f) << label;
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(a.U[k], r[1 + k], 2e-7f) << label;
  }
}

TEST(ShelxCrystal, LatticeNumbers) {
  struct Case {
    int latt;
    int multiplicity;
    int centrings;
  };
  // The size of the number selects the centring and its sign the inversion centre: positive
  // doubles the operators, negative does not. So 4 gives 4 x 2 = 8 and -4 gives 4 x 1 = 4. The
  // number 9 names no lattice type and is treated like 1, primitive with a centre. No SYMM line is
  // given, so nothing else adds to the multiplicity.
  for (const Case& k : std::vector<Case>{
           {1, 2, 1}, {-1, 1, 1}, {-4, 4, 4}, {4, 8, 4}, {5, 4, 2}, {-7, 2, 2}, {2, 4, 2}, {3, 6, 3}, {9, 2, 1}}) {
    SCOPED_TRACE(k.latt);
    const Crystal c =
        Read(Split_Lines("CELL 1.0 5 5 5 90 90 90\nLATT " + std::to_string(k.latt) + "\nSFAC C\nC1 1 0.1 0.2 0.3\n"));
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    EXPECT_EQ(c.spg.Multiplicity, k.multiplicity);
    EXPECT_EQ(c.spg.Num_Centrings, k.centrings);
    ASSERT_EQ(c.atm.Natoms, 1);
    // A five-word atom line: occupancy 1 and U 0.05.
    EXPECT_FLOAT_EQ(c.atm.Atom[0].Occ, 1.0f);
    EXPECT_FLOAT_EQ(c.atm.Atom[0].Biso, 0.05f * B_Per_U);
  }
}

TEST(ShelxAtoms, OccupancyAndDisplacementCodes) {
  metrics::Cell_Type cell;
  // A cubic cell keeps the expected values simple: with equal edges and right angles, U_eq is the
  // plain mean of the three diagonal terms.
  metrics::Set_Cell_From_Parameters({5, 5, 5}, {90, 90, 90}, cell, "A");
  const std::vector<std::string> elements{"C", "H"};
  struct Case {
    const char* line;
    int n_fvar;
    float occ;
  };
  // A code is 10 m + p. For m = 1 the value is fixed at p, so 10.5 is 0.5. For a larger m it is p
  // times free variable m, so 21.0 is 1.0 x 0.6 and 30.5 is 0.5 x 0.5 = 0.25. The code -21.0 means
  // 1.0 x (1 - 0.6) = 0.4. A plain 0.75 is used as it is. Codes with no variable to refer to,
  // -11.0 and 31.0 with one variable, stay as read.
  const std::vector<Case> cases{{"C1 1 0.1 0.2 0.3 11.0", 2, 1.0f},  {"C1 1 0.1 0.2 0.3 10.5", 2, 0.5f},
                                {"C1 1 0.1 0.2 0.3 21.0", 2, 0.6f},  {"C1 1 0.1 0.2 0.3 -21.0", 2, 0.4f},
                                {"C1 1 0.1 0.2 0.3 0.75", 2, 0.75f}, {"C1 1 0.1 0.2 0.3 -11.0", 2, -11.0f},
                                {"C1 1 0.1 0.2 0.3 31.0", 1, 31.0f}, {"C1 1 0.1 0.2 0.3 30.5", 3, 0.25f}};
  // The list has three entries in each case, and n_fvar says how many of them count. That is why
  // 31.0 finds no third variable when n_fvar is 1.
  const std::vector<float> fvar{1.0f, 0.6f, 0.5f};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    atoms::Atom_List_Type atm;
    Read_SHELX_Atoms(Split_Lines(k.line), 0, 0, k.n_fvar, fvar, elements, cell, atm);
    ASSERT_EQ(atm.Natoms, 1);
    EXPECT_NEAR(atm.Atom[0].Occ, k.occ, 1e-6f);
  }
  // Riding hydrogens take the U of the last atom before them that is not a hydrogen; a fixed U
  // is 10 + its value; a coordinate 10.25 is a fixed 0.25.
  atoms::Atom_List_Type atm;
  // The last line index of 99 lies beyond the text, and the reader is expected to stop at the real
  // end. The equals sign joins the next line to the C3 line, which gives the six U values of an
  // anisotropic atom.
  Read_SHELX_Atoms(Split_Lines("C1 1 10.25 0.2 0.3 11.0 0.02\nH1 2 0.1 0.2 0.3 11.0 -1.2\n"
                               "H2 2 0.1 0.2 0.3 11.0 -1.5\nC2 1 0.1 0.2 0.3 11.0 10.04\n"
                               "C3 1 0.1 0.2 0.3 11.0 0.01 0.02 =\n  0.03 0 0 0\nH3 2 0.1 0.2 0.3 11.0 -1.2\n"),
                   0, 99, 2, fvar, elements, cell, atm);
  ASSERT_EQ(atm.Natoms, 6);
  EXPECT_FLOAT_EQ(atm.Atom[0].X[0], 0.25f);
  // 1.2 x 0.02 from C1. H2 uses 1.5 x 0.02 = 0.03 from C1 too, and not 1.5 times the U of H1 in
  // between.
  EXPECT_NEAR(atm.Atom[1].Ueq, 0.024f, 1e-7f);
  EXPECT_NEAR(atm.Atom[1].Biso, 0.024f * B_Per_U, 1e-5f);
  EXPECT_NEAR(atm.Atom[2].Ueq, 0.03f, 1e-7f);
  EXPECT_NEAR(atm.Atom[3].Ueq, 0.04f, 1e-6f);
  EXPECT_EQ(atm.Atom[4].Thermal_Type, "aniso");
  // At this level the tensor still holds U as written. Read_SHELX_Crystal is the one that returns
  // betas, as its tests check through U_Type.
  EXPECT_FLOAT_EQ(atm.Atom[4].U[2], 0.03f);
  // C3 is anisotropic, so H3 takes 1.2 times its equivalent U, (0.01 + 0.02 + 0.03) / 3 = 0.02.
  EXPECT_NEAR(atm.Atom[5].Ueq, 1.2f * 0.02f, 1e-7f);
  // Codes far beyond any free variable stay as read, however large.
  Read_SHELX_Atoms(Split_Lines("C1 1 0.1 0.2 0.3 11.0 1.2E33\nC2 1 0.1 0.2 0.3 11.0 1.2E33 0.02 =\n  0.03 0 0 0\n"
                               "C3 1 0.1 0.2 0.3 11.0 20.5\n"),
                   0, 99, 2, fvar, elements, cell, atm);
  // The list held six atoms from the call before. Three shows that each reading replaces the list
  // and does not add to it.
  ASSERT_EQ(atm.Natoms, 3);
  EXPECT_FLOAT_EQ(atm.Atom[0].Ueq, 1.2e33f);
  EXPECT_FLOAT_EQ(atm.Atom[1].U[0], 1.2e33f);
  // The ordinary code 20.5 after the huge ones is still resolved through the second free variable:
  // 0.5 x 0.6 = 0.3.
  EXPECT_NEAR(atm.Atom[2].Ueq, 0.5f * 0.6f, 1e-6f);
  // Labels keep their first four characters.
  Read_SHELX_Atoms(Split_Lines("CARBON7 1 0.1 0.2 0.3\n"), 0, 0, 1, fvar, elements, cell, atm);
  ASSERT_EQ(atm.Natoms, 1);
  EXPECT_EQ(atm.Atom[0].Label, "CARB");
}

TEST(ShelxCrystal, MalformedFilesAreRejected) {
  struct Case {
    const char* text;
    const char* message;
  };
  const std::vector<Case> cases{
      {"TITL no cell\nSFAC C\nC1 1 0.1 0.2 0.3\n", "No valid CELL instruction"},
      {"CELL 0.7 5 5 5 90 90\nSFAC C\n", "No valid CELL instruction"},
      {"", "No valid CELL instruction"},
      {"TITL long\nCELL 0.7 5 5e16 5 90 90 90\nSFAC C\n",
       "No valid CELL instruction in the SHELX file: the cell edge b is not a length within 1.0E+06 angstroms (line 2)"},
      {"TITL t\nCELL 0.7 -5 -5 5 90 90 90\nSFAC C\n",
       "No valid CELL instruction in the SHELX file: the cell edge a of -5 angstroms is not a positive length (line 2)"},
      {"CELL 0.7 5 5 5 90 0.0005 90\nSFAC C\n", "No valid CELL instruction"},
      {"CELL 0.7 5 5 5 90 90 90\nSYMM Q, R, S\nSFAC C\n", "The LATT and SYMM instructions give no space group"},
      {"CELL 0.7 5 5 5 90 90 90\nSFAC C\nC1 3 0.1 0.2 0.3\n", "The SFAC number 3 of atom C1 is not in the SFAC list"},
      {"CELL 0.7 5 5 5 90 90 90\nC1 1 0.1 0.2 0.3\n", "The SFAC number 1 of atom C1 is not in the SFAC list"},
      {"CELL 0.7 5 5 5 90 90 90\nSFAC C\nC1 266666666666666666666666666666666666666 0.1 0.2 0.3\n",
       "The SFAC number 266666666666666666666666666666666666666 of atom C1 is not in the SFAC list"},
      {"CELL 0.7 5 5 5 90 90 90\nSFAC C\nC1 1.2e33 0.1 0.2 0.3\n",
       "The SFAC number 1.2e33 of atom C1 is not in the SFAC list"},
      // A coordinate or occupancy beyond the bounds of the other readers, once its code is taken.
      {"CELL 0.7 5 5 5 90 90 90\nSFAC C\nC1 1 0.1 0.2 0.3\nC2 1 0.1 1e7 0.3\n",
       " Error reading atoms: the coordinate of atom C2 at line 4 is not a finite number within 1.0E+06"},
      {"CELL 0.7 5 5 5 90 90 90\nSFAC C\nC1 1 0.1 0.2 =\n  0.3 1000 0.02\n",
       " Error reading atoms: the occupancy of atom C1 at line 3 is not a finite number within 1.0E+02"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // The crystal is dropped on purpose, since a rejected file is judged by the error flag and
    // message alone.
    Read(Split_Lines(k.text));
    EXPECT_TRUE(Err_Formats);
    EXPECT_EQ(Err_Formats_Mess.substr(0, std::string(k.message).size()), k.message);
  }
  // Lines that fit no atom pattern are passed over without a fault.
  const Crystal c =
      Read(Split_Lines("CELL 0.7 5 5 5 90 90 90\nSFAC C\nC1 1 0.1 0.2\nC2 1 x 0.2 0.3\n"
                       "C3 1 0.1 0.2 0.3 1 2 3 4 5\n=\nC4 1 0.1 0.2 0.3 11 0.1 0.1 =\n"));
  EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(c.atm.Natoms, 0);
}

TEST(ShelxCrystal, AtomsEndAtHklfAndTheFileAtEnd) {
  // A result file lists the difference peaks (Q labels, SFAC 1, peak heights) after END; an
  // instruction file may follow HKLF with more text. Neither gives atoms.
  struct Case {
    const char* tail;
    int atoms;
  };
  // The Q lines have the shape of real atoms and a valid SFAC number, so nothing but the stop at
  // HKLF or END keeps them out of the list. The lower-case end shows that the instruction is
  // recognised in either case.
  const std::vector<Case> cases{
      {"", 2},
      {"HKLF 4\nQ1 1 0.25 0.25 0.25 11.0 0.05 1.20\n", 2},
      {"END\nQ1 1 0.25 0.25 0.25 11.0 0.05 1.20\nQ2 1 0.1 0.3 0.2 11.0 0.05 0.90\n", 2},
      {"HKLF 4\nEND\nWGHT 0.1\nQ1 1 0.25 0.25 0.25 11.0 0.05 1.20\n", 2},
      {"end\nQ1 1 0.25 0.25 0.25 11.0 0.05 1.20\n", 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tail);
    // The structure before the tail is complete, so the expected two atoms are the same in each
    // case, and any extra atom can come only from the tail.
    const Crystal c = Read(Split_Lines(std::string("CELL 0.7 5 6 7 90 90 90\nSFAC C O\nFVAR 1.0\n"
                                                   "C1 1 0.1 0.2 0.3 11.0 0.02\nO1 2 0.4 0.1 0.2 11.0 0.03\n") +
                                       k.tail));
    EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
    ASSERT_EQ(c.atm.Natoms, k.atoms);
    EXPECT_EQ(c.atm.Atom[1].Label, "O1");
  }
}

}  // namespace
}  // namespace quellix::structures
