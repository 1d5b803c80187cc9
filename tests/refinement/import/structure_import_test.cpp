// The editor's imports of SHELX, CIF and keyword structure files into a new one-phase model,
// without windows: files written in a temporary directory, the model checked field by field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/structure_import.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"

namespace fs = std::filesystem;

namespace {

class Structure_Import : public ::testing::Test {
 protected:
  fs::path dir, previous;
  void SetUp() override {
    dir = quellix::testing_support::Unique_Temp_Path("structure_import", "");
    fs::create_directories(dir);
    previous = fs::current_path();
    fs::current_path(dir);
    ::unsetenv("TARNVALE");
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  static void Write(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
  static const tarnvale::PCR_Phase_Type& Phase() { return tarnvale::PCR_Phases[1]; }
  // A model that an import must replace (or, when it fails early, leave alone).
  static void Previous_Model() {
    tarnvale::Begin_Structure_Import(2, 2, "earlier model");
    tarnvale::PCR_Phases[1].Nat = 7;
    tarnvale::PCR_Phases[1].Magnetic.SpG_Symbol = "P 1";
  }
};

constexpr const char* Shelx_Text =
    "TITL quartz test\n"
    "CELL 0.71073 4.9134 4.9134 5.4052 90 90 120\n"
    "ZERR 3 0.0001 0.0001 0.0001 0 0 0\n"
    "LATT -1\n"
    "SYMM -Y,X-Y,Z+2/3\n"
    "SYMM -X+Y,-X,Z+1/3\n"
    "SYMM Y,X,-Z\n"
    "SYMM X-Y,-Y,-Z+1/3\n"
    "SYMM -X,-X+Y,-Z+2/3\n"
    "SFAC Si O\n"
    "UNIT 3 6\n"
    "FVAR 1.0\n"
    "Si1 1 0.46990 0.00000 0.66667 10.50000 0.01\n"
    "O1 2 0.41350 0.26690 0.78560 11.00000 0.0170 0.0150 0.0120 -0.0030 -0.0020 0.0080\n"
    "HKLF 4\nEND\n";

TEST_F(Structure_Import, ShelxFileGivesTitleCellWavelengthGroupAndAtoms) {
  Previous_Model();
  Write("q.ins", Shelx_Text);
  std::string code = "q";
  ASSERT_TRUE(tarnvale::Import_SHELX_File(code)) << tarnvale::Import_Error_Message;
  EXPECT_EQ(code, "q");
  EXPECT_TRUE(tarnvale::Import_Error_Message.empty());
  EXPECT_EQ(tarnvale::PCR.Title, "COMM quartz test");
  EXPECT_EQ(Phase().Phase_Name, "quartz test");
  EXPECT_TRUE(tarnvale::PCR.Single_Pattern_Form);
  EXPECT_TRUE(tarnvale::PCR.Aut);
  EXPECT_EQ(tarnvale::PCR.Nph, 1);
  EXPECT_EQ(tarnvale::PCR.NPATT, 1);
  EXPECT_EQ(tarnvale::PCR.Pcr, 1);
  EXPECT_EQ(Phase().Contrib[1], 1);
  const float cell[6] = {4.9134f, 4.9134f, 5.4052f, 90, 90, 120};
  for (int k = 1; k <= 6; ++k) EXPECT_FLOAT_EQ(Phase().Cell_Pattern(k, 1), cell[k - 1]) << k;
  const tarnvale::PCR_Pattern_Type& p = tarnvale::PCR_Patterns[1];
  EXPECT_FLOAT_EQ(p.Lambda1, 0.71073f);
  EXPECT_FLOAT_EQ(p.Lambda2, 0.71073f);
  EXPECT_FLOAT_EQ(p.Ratio[1], 1.0f);
  EXPECT_FLOAT_EQ(p.Ratio[2], 1.0f);
  EXPECT_EQ(Phase().Magnetic.SpG_Symbol, "P 32 2 1");
  ASSERT_EQ(Phase().Nat, 2);
  // An isotropic atom: Biso from U, N_t 0.
  EXPECT_EQ(tarnvale::PCR_Atoms[1].Atom, "Si1");
  EXPECT_EQ(tarnvale::PCR_Atoms[1].Typ, "Si");
  EXPECT_EQ(tarnvale::PCR_Atoms[1].N_t, 0);
  EXPECT_NEAR(tarnvale::PCR_Atoms[1].Atom_Par[1], 0.4699f, 1e-6f);
  EXPECT_NEAR(tarnvale::PCR_Atoms[1].Atom_Par[4], 78.956825f * 0.01f, 1e-5f);
  // An anisotropic atom: N_t 2, betas, and Biso 0, since the betas carry the whole displacement.
  EXPECT_EQ(tarnvale::PCR_Atoms[2].Atom, "O1");
  EXPECT_EQ(tarnvale::PCR_Atoms[2].Typ, "O");
  EXPECT_EQ(tarnvale::PCR_Atoms[2].N_t, 2);
  EXPECT_EQ(tarnvale::PCR_Atoms[2].Atom_Par[4], 0.0f);
  for (int k = 13; k <= 15; ++k) EXPECT_GT(tarnvale::PCR_Atoms[2].Atom_Par[k], 0.0f) << k;
}

// The LATT number: inversion for positive numbers, centring translations by its size. The group
// is named from the space-group table (upper-case symbols).
TEST_F(Structure_Import, ShelxLatticeNumberAddsInversionAndCentring) {
  struct Case {
    int latt;
    std::string group;
  };
  const std::vector<Case> cases = {
      {-1, "P 2 2 2"}, {1, "P M M M"},  {-2, "I 2 2 2"}, {2, "I M M M"},  {-4, "F 2 2 2"},
      {4, "F M M M"},  {-5, "A 2 2 2"}, {-6, "B 2 2 2"}, {-7, "C 2 2 2"},
  };
  for (const Case& c : cases) {
    Write("latt.ins", "TITL latt\nCELL 1.5406 4 5 6 90 90 90\nLATT " + std::to_string(c.latt) +
                          "\nSYMM -X,-Y,Z\nSYMM -X,Y,-Z\nSFAC C\nC1 1 0.1 0.2 0.3 11.0 0.02\nEND\n");
    std::string code = "latt";
    ASSERT_TRUE(tarnvale::Import_SHELX_File(code)) << c.latt;
    EXPECT_EQ(Phase().Magnetic.SpG_Symbol, c.group) << "LATT " << c.latt;
  }
}

// With both x.ins and x.res present the .ins is read; .res alone is read too.
TEST_F(Structure_Import, ShelxInstructionFileWinsOverResultFile) {
  Write("x.res", "TITL from res\nCELL 1 3 3 3 90 90 90\nEND\n");
  std::string code = "x";
  ASSERT_TRUE(tarnvale::Import_SHELX_File(code));
  EXPECT_EQ(Phase().Phase_Name, "from res");
  Write("x.ins", "TITL from ins\nCELL 1 3 3 3 90 90 90\nEND\n");
  ASSERT_TRUE(tarnvale::Import_SHELX_File(code));
  EXPECT_EQ(Phase().Phase_Name, "from ins");
}

// A missing file blanks the code and an empty file does not; neither touches the model.
TEST_F(Structure_Import, MissingOrEmptyFilesLeaveTheModel) {
  Write("empty.ins", "");
  Write("empty.cif", "");
  Write("empty.xtd", "");
  struct Case {
    int kind;  // 0 SHELX, 1 CIF, 2 keyword file
    std::string code, message, code_after;
  };
  const std::vector<Case> cases = {
      {0, "absent", "The required input file wasn't found", ""},
      {0, "empty", "No lines could be read", "empty"},
      {1, "absent", "The required input file wasn't found", ""},
      {1, "empty", "No lines could be read", "empty"},
      {2, "absent.xtd", "No lines could be read", "absent.xtd"},
      {2, "empty.xtd", "No lines could be read", "empty.xtd"},
  };
  for (const Case& c : cases) {
    Previous_Model();
    std::string code = c.code;
    const bool ok = c.kind == 0   ? tarnvale::Import_SHELX_File(code)
                    : c.kind == 1 ? tarnvale::Import_CIF_File(code)
                                  : tarnvale::Import_XTD_File(code);
    EXPECT_FALSE(ok) << c.kind << ' ' << c.code;
    EXPECT_EQ(tarnvale::Import_Error_Message, c.message) << c.kind << ' ' << c.code;
    EXPECT_EQ(code, c.code_after) << c.kind << ' ' << c.code;
    EXPECT_EQ(tarnvale::PCR.Title, "earlier model");
    EXPECT_EQ(tarnvale::PCR.Nph, 2);
    EXPECT_EQ(Phase().Nat, 7);
  }
  std::string blank = "   ";
  EXPECT_FALSE(tarnvale::Import_CIF_File(blank));
  EXPECT_TRUE(tarnvale::Import_Error_Message.empty());
}

// A SHELX file whose atoms the reader refuses is refused with the reader's reason, and the
// model is the one before.
TEST_F(Structure_Import, RefusedShelxAtomsLeaveTheModel) {
  struct Case {
    const char* atoms;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"C1 3 0.1 0.2 0.3\n", "The SFAC number 3 of atom C1 is not in the SFAC list (line 4)"},
      {"C1 1 0.1 0.2 1e9\n",
       "Error reading atoms: the coordinate of atom C1 at line 4 is not a finite number within 1.0E+06"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atoms);
    Previous_Model();
    Write("bad.ins", std::string("TITL bad\nCELL 0.7 5 5 5 90 90 90\nSFAC C\n") + c.atoms + "END\n");
    std::string code = "bad";
    EXPECT_FALSE(tarnvale::Import_SHELX_File(code));
    EXPECT_EQ(tarnvale::Import_Error_Message, c.message);
    EXPECT_EQ(tarnvale::PCR.Title, "earlier model");
    EXPECT_EQ(tarnvale::PCR.Nph, 2);
    EXPECT_EQ(Phase().Nat, 7);
  }
}

constexpr const char* Cif_Head =
    "data_test\n_publ_section_title\n;\nA test structure\n;\n"
    "_cell_length_a 5.6402\n_cell_length_b 5.6402\n_cell_length_c 5.6402\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";

TEST_F(Structure_Import, CifGivesScaledOccupanciesTypesWithoutChargeAndBetas) {
  Previous_Model();
  Write("s.cif", std::string(Cif_Head) +
                     "_symmetry_space_group_name_H-M 'F m -3 m'\n"
                     "_symmetry_space_group_name_Hall '-F 4 2 3'\n"
                     "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                     "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n"
                     "Na1 Na1+ 0 0 0 0.0152 1\n"
                     "Cl1 Cl1- 0.5 0.5 0.5 0.0114 0.8\n"
                     "O1 O2- 0.11 0.23 0.37 0.02 1\n"
                     "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
                     "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
                     "Cl1 0.0114 0.0114 0.0114 0 0 0\n");
  std::string code = "s";
  ASSERT_TRUE(tarnvale::Import_CIF_File(code)) << tarnvale::Import_Error_Message;
  EXPECT_EQ(tarnvale::PCR.Title, "COMM A test structure");
  EXPECT_EQ(Phase().Phase_Name, "A test structure");
  EXPECT_EQ(tarnvale::PCR.Nph, 1);
  // Symbols of one group: the Hermann-Mauguin symbol names it, and nothing is reported.
  EXPECT_EQ(Phase().Magnetic.SpG_Symbol, "F m -3 m");
  EXPECT_EQ(tarnvale::Import_Warning_Message, "");
  for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(Phase().Cell_Pattern(k, 1), 5.6402f);
  ASSERT_EQ(Phase().Nat, 3);
  struct Want {
    std::string label, typ;
    float occ, biso;
    int n_t;
  };
  const Want want[3] = {{"Na1", "Na", 4.0f / 192, 78.9568f * 0.0152f, 0},
                        {"Cl1", "Cl", 0.8f * 4 / 192, 0.0f, 2},
                        {"O1", "O", 1.0f, 78.9568f * 0.02f, 0}};
  for (int i = 1; i <= 3; ++i) {
    const Want& w = want[i - 1];
    EXPECT_EQ(tarnvale::PCR_Atoms[i].Atom, w.label);
    EXPECT_EQ(tarnvale::PCR_Atoms[i].Typ, w.typ) << w.label;
    EXPECT_NEAR(tarnvale::PCR_Atoms[i].Atom_Par[5], w.occ, 1e-6f) << w.label;
    EXPECT_NEAR(tarnvale::PCR_Atoms[i].Atom_Par[4], w.biso, 1e-4f) << w.label;
    EXPECT_EQ(tarnvale::PCR_Atoms[i].N_t, w.n_t) << w.label;
  }
  // beta11 = 2 pi^2 U11 a*^2 for a cubic cell.
  const double beta = 2.0 * 9.8696044 * 0.0114 / (5.6402 * 5.6402);
  for (int k = 13; k <= 15; ++k) EXPECT_NEAR(tarnvale::PCR_Atoms[2].Atom_Par[k], beta, 1e-6) << k;
  for (int k = 16; k <= 18; ++k) EXPECT_NEAR(tarnvale::PCR_Atoms[2].Atom_Par[k], 0.0, 1e-9) << k;
}

// Without a symbol the group comes from the operator loop and is identified; a Hall symbol alone
// is used when there is no Hermann-Mauguin symbol. The control file names the group by the
// table's symbol.
TEST_F(Structure_Import, CifGroupFromHallSymbolOrOperators) {
  struct Case {
    std::string symmetry, group;
  };
  const std::vector<Case> cases = {
      {"_symmetry_space_group_name_Hall '-P 2ybc'\n", "P 1 21/c 1"},
      {"loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,y+1/2,-z+1/2\n-x,-y,-z\nx,-y+1/2,z+1/2\n", "P 1 21/c 1"},
      // A shifted Hall symbol too long for the field, by the shortest shift of the same operators.
      {"_symmetry_space_group_name_Hall '-P 2ya (10 11 10)'\n", "HALL -P 2ya (4 5 4)"},
      // A loop of P b 1 1 with the mirror at x = 5/12: the table's Hall symbol with the origin's shift.
      {"loop_\n_symmetry_equiv_pos_as_xyz\n'-x+5/6,y+1/2,z'\n'x,y,z'\n", "HALL P -2xb (5 0 0)"},
  };
  for (const Case& c : cases) {
    Write("g.cif", std::string(Cif_Head) + c.symmetry +
                       "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                       "_atom_site_B_iso_or_equiv\nC1 0.1 0.2 0.3 1.5\n");
    std::string code = "g";
    ASSERT_TRUE(tarnvale::Import_CIF_File(code)) << c.symmetry;
    EXPECT_EQ(Phase().Magnetic.SpG_Symbol, c.group) << c.symmetry;
    ASSERT_EQ(Phase().Nat, 1);
    EXPECT_NEAR(tarnvale::PCR_Atoms[1].Atom_Par[4], 1.5f, 1e-6f);
    EXPECT_NEAR(tarnvale::PCR_Atoms[1].Atom_Par[5], 1.0f, 1e-6f);
  }
}

// A group that no symbol of the control file holds is refused, named by its Hall symbol, with
// why: the operator in 24ths that no Hall symbol writes, the shortest Hall symbol when it is too
// long for the field, or no tabulated setting in any origin; the model is left as it was.
TEST_F(Structure_Import, CifGroupsNoControlFileSymbolHoldsAreRefusedNamingThem) {
  struct Case {
    std::string symmetry, named;
  };
  const std::vector<Case> cases = {
      {"_symmetry_space_group_name_Hall '-P 2ac 2n (1 5 7)'\n",
       "(Hall -P 2ac 2n (1 5 7); its shortest Hall symbol, -P 2ac 2n(1 5 1), has 16 characters, where the control "
       "file holds 15 after HALL)"},
      {"loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-y,x-y,z\nx+1/3,y+2/3,z+1/2\n",
       "(a setting no table holds; no tabulated setting gives its operators, in any origin)"},
      {"loop_\n_space_group_symop_operation_xyz\nx,y,z\nx,y,-z+1/8\n",
       "(a setting no table holds; its operator x,y,-z+1/8 moves by 24ths, where a Hall symbol writes twelfths)"},
      {"loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-y+7/8,x+1/8,z\n-x+3/4,-y,z\ny+7/8,-x+7/8,z\n",
       "(a setting of group 75 that no table holds; its operator -y+7/8,x+1/8,z moves by 24ths"},
  };
  for (const Case& c : cases) {
    Previous_Model();
    Write("r.cif", std::string(Cif_Head) + c.symmetry +
                       "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                       "O1 0.1 0.2 0.3\n");
    std::string code = "r";
    EXPECT_FALSE(tarnvale::Import_CIF_File(code)) << c.symmetry;
    EXPECT_NE(tarnvale::Import_Error_Message.find("The space group of the file " + c.named), std::string::npos)
        << tarnvale::Import_Error_Message;
    EXPECT_EQ(tarnvale::Import_Error_Message.find("()"), std::string::npos);
    EXPECT_EQ(Phase().Nat, 7);
  }
}

TEST_F(Structure_Import, KeywordFileAtomLinesTakeBisoAndOccupancyWhenGiven) {
  Previous_Model();
  Write("k.xtd",
        "! keywords in any case; atom lines before the cell line count too\n"
        "ATOM Fe1 Fe 0.1 0.2 0.3\n"
        "TITLE  iron sulphide  \n"
        "Cell 5.1 6.2 7.3 90 104.5 90\n"
        "spgr P 1 21/c 1\n"
        "atom Fe2 Fe3+ 0.1 0.2 0.3 0.5\n"
        "atom Sulphur1 S 0.1 0.2 0.3 0.5 0.25 9 9\n"
        "atom X1 C 0.1 0.2\n"
        "atom\n");
  ASSERT_TRUE(tarnvale::Import_XTD_File("k.xtd")) << tarnvale::Import_Error_Message;
  EXPECT_EQ(tarnvale::PCR.Title, "COMM iron sulphide");
  EXPECT_EQ(Phase().Magnetic.SpG_Symbol, "P 1 21/c 1");
  EXPECT_TRUE(Phase().Phase_Name.empty());
  const float cell[6] = {5.1f, 6.2f, 7.3f, 90, 104.5f, 90};
  for (int k = 1; k <= 6; ++k) EXPECT_FLOAT_EQ(Phase().Cell_Pattern(k, 1), cell[k - 1]) << k;
  ASSERT_EQ(Phase().Nat, 3);
  struct Want {
    std::string label, typ;
    float biso, occ;
  };
  const Want want[3] = {{"Fe1", "Fe", 1.0f, 1.0f}, {"Fe2", "Fe", 0.5f, 1.0f}, {"Sulphu", "S", 0.5f, 0.25f}};
  for (int i = 1; i <= 3; ++i) {
    const Want& w = want[i - 1];
    EXPECT_EQ(tarnvale::PCR_Atoms[i].Atom, w.label);
    EXPECT_EQ(tarnvale::PCR_Atoms[i].Typ, w.typ) << w.label;
    EXPECT_FLOAT_EQ(tarnvale::PCR_Atoms[i].Atom_Par[3], 0.3f) << w.label;
    EXPECT_FLOAT_EQ(tarnvale::PCR_Atoms[i].Atom_Par[4], w.biso) << w.label;
    EXPECT_FLOAT_EQ(tarnvale::PCR_Atoms[i].Atom_Par[5], w.occ) << w.label;
    EXPECT_EQ(tarnvale::PCR_Atoms[i].N_t, 0);
  }
}

// A cell line that does not give exactly six numbers stops the import before the model is
// touched: the earlier model stays. A title holding "cell" is no cell line: the cell line after it
// is read.
TEST_F(Structure_Import, KeywordFileCellMustHaveSixNumbers) {
  const std::vector<std::string> files = {
      "title seven\ncell 5 5 5 90 90 90 1\natom C1 C 0 0 0\n",
      "title five\ncell 5 5 5 90 90\natom C1 C 0 0 0\n",
      "title no cell\natom C1 C 0 0 0\n",
  };
  for (const std::string& text : files) {
    Previous_Model();
    Write("c.xtd", text);
    EXPECT_FALSE(tarnvale::Import_XTD_File("c.xtd")) << text;
    EXPECT_EQ(tarnvale::Import_Error_Message, "Cannot read Cell parameters!") << text;
    EXPECT_EQ(tarnvale::PCR.Title, "earlier model") << text;
    EXPECT_EQ(tarnvale::PCR.Nph, 2) << text;
    EXPECT_EQ(Phase().Nat, 7) << text;
  }
  Previous_Model();
  Write("c.xtd", "title cellulose\ncell 5 5 5 90 90 90\natom C1 C 0 0 0\n");
  EXPECT_TRUE(tarnvale::Import_XTD_File("c.xtd")) << tarnvale::Import_Error_Message;
  EXPECT_EQ(tarnvale::PCR.Title, "COMM cellulose");
  EXPECT_FLOAT_EQ(Phase().Cell_Pattern(1, 1), 5.0f);
}

// The model holds 830 atoms over all phases: a SHELX, CIF or keyword file with more is refused,
// without atoms; one with exactly as many is taken whole.
TEST_F(Structure_Import, ImportsBeyondTheAtomSlotsAreRefused) {
  enum class Kind { Shelx, Cif, Keyword };
  struct Case {
    const char* what;
    Kind kind;
  };
  const Case cases[] = {{"SHELX", Kind::Shelx}, {"CIF", Kind::Cif}, {"keyword file", Kind::Keyword}};
  for (const Case& c : cases) {
    for (int n : {tarnvale::PCR_Max_Atoms, tarnvale::PCR_Max_Atoms + 1}) {
      Previous_Model();
      std::string code = "many", text;
      switch (c.kind) {
        case Kind::Shelx:
          text = "TITL many\nCELL 1.5406 5 5 5 90 90 90\nLATT -1\nSFAC C\n";
          for (int i = 1; i <= n; ++i) text += "C" + std::to_string(i) + " 1 0.1 0.2 0.3 11.0 0.02\n";
          Write("many.ins", text + "HKLF 4\nEND\n");
          break;
        case Kind::Cif:
          text = std::string(Cif_Head) +
                 "_symmetry_space_group_name_H-M 'P 1'\n"
                 "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                 "_atom_site_fract_z\n_atom_site_B_iso_or_equiv\n";
          for (int i = 1; i <= n; ++i) text += "C" + std::to_string(i) + " C 0.1 0.2 0.3 1.5\n";
          Write("many.cif", text);
          break;
        case Kind::Keyword:
          text = "title many\ncell 5 5 5 90 90 90\n";
          for (int i = 1; i <= n; ++i) text += "atom C" + std::to_string(i) + " C 0.1 0.2 0.3\n";
          Write("many.xtd", text);
          break;
      }
      const bool ok = c.kind == Kind::Shelx ? tarnvale::Import_SHELX_File(code)
                      : c.kind == Kind::Cif ? tarnvale::Import_CIF_File(code)
                                            : tarnvale::Import_XTD_File("many.xtd");
      EXPECT_EQ(ok, n == tarnvale::PCR_Max_Atoms) << c.what << " " << n;
      EXPECT_EQ(Phase().Nat, ok ? n : 0) << c.what << " " << n;
      EXPECT_EQ(tarnvale::Import_Error_Message, ok ? "" : "Too many atoms for the control file") << c.what << " " << n;
      if (ok) {
        const std::string last = "C" + std::to_string(n);
        EXPECT_EQ(tarnvale::PCR_Atoms[n].Atom, last) << c.what;
        EXPECT_NEAR(tarnvale::PCR_Atoms[n].Atom_Par[3], 0.3f, 1e-6f) << c.what;
      }
    }
  }
}

// The reset before an import: run arrays created from the dimensions file, one phase in one
// pattern; the automatic numbering switched on unless the caller keeps what the reset leaves.
TEST_F(Structure_Import, PrologueCreatesTheArraysAndKeepsAutWhenAsked) {
  Previous_Model();
  EXPECT_TRUE(tarnvale::Run_Array_State.Allocated);
  EXPECT_GT(tarnvale::Run_Dimensions.MaxPOINT, 0);
  for (bool keep : {true, false}) {
    tarnvale::PCR.Aut = false;
    tarnvale::Structure_Import_Prologue(keep);
    EXPECT_EQ(tarnvale::PCR.Aut, !keep);
    EXPECT_EQ(tarnvale::PCR.Nph, 1);
    EXPECT_EQ(tarnvale::PCR.NPATT, 1);
    EXPECT_TRUE(tarnvale::PCR.Single_Pattern_Form);
    EXPECT_EQ(tarnvale::PCR.Pcr, 1);
    EXPECT_EQ(Phase().Contrib[1], 1);
    EXPECT_TRUE(tarnvale::Data_File(1).empty());
  }
}

}  // namespace
