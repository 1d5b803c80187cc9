// CIF reading: crystals of files written in the styles of databases and refinement programs,
// compared with an independent reader (gemmi, scripts/reference/make_cif_reference.py), R groups on
// rhombohedral cells among them; item readers; the block numbering; broken files.
#include "structures/cif_reader.h"
#include "structures/cif_syntax.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <gemmi/numb.hpp>
#include <gemmi/small.hpp>

#include "metrics/displacements.h"
#include "structures/block_location.h"
#include "structures/cif_atoms.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/string_utilities.h"
#include "structures/structure_file_frame.h"

namespace qs = quellix::structures;
namespace qa = quellix::atoms;
namespace qm = quellix::metrics;
namespace qg = quellix::spacegroups;

namespace {

const std::string Data_Folder = std::string(TARNVALE_TEST_DATA) + "/structures/";

struct Reference_Atom {
  std::string label, element;
  double x[3], occ, u_iso, u[6];
  int mult = 0;
};

struct Reference_Block {
  std::string file, name;
  int number = 0;
  double cell[6];
  std::vector<std::array<int, 12>> ops;  // rotation by rows, then translation in 24ths
  std::vector<Reference_Atom> atoms;
};

std::vector<Reference_Block> Load_Reference() {
  std::ifstream in(Data_Folder + "cif_reference.txt");
  std::vector<Reference_Block> blocks;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "block") {
      blocks.emplace_back();
      words >> blocks.back().file >> blocks.back().number >> blocks.back().name;
    } else if (key == "cell") {
      for (double& v : blocks.back().cell) words >> v;
    } else if (key == "op") {
      std::array<int, 12> op{};
      for (int& v : op) words >> v;
      blocks.back().ops.push_back(op);
    } else if (key == "atom") {
      Reference_Atom a;
      words >> a.label >> a.element >> a.x[0] >> a.x[1] >> a.x[2] >> a.occ >> a.u_iso;
      for (double& v : a.u) words >> v;
      words >> a.mult;
      blocks.back().atoms.push_back(a);
    }
  }
  return blocks;
}

bool Has_Operator(const qg::Spg_Type& g, const std::array<int, 12>& op) {
  for (const qg::Symmetry_Operator_Type& s : g.Operators) {
    bool same = true;
    for (int i = 0; i < 3 && same; ++i)
      for (int j = 0; j < 3 && same; ++j) same = s.Rotation[i][j] == op[3 * i + j];
    for (int i = 0; i < 3 && same; ++i) {
      const long t = std::lround(s.Translation[i] * 24.0f);
      same = ((t % 24) + 24) % 24 == op[9 + i];
    }
    if (same) return true;
  }
  return false;
}

std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A block of a cubic cell and one atom, with room for the part under test.
std::string Cubic(const std::string& symmetry, const std::string& atoms = "") {
  return "data_t\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n"
         "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n" +
         symmetry + "\n" +
         (atoms.empty() ? "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                          "Na1 0 0 0\n"
                        : atoms);
}

}  // namespace

TEST(ReadCifCrystal, AgreesWithAnIndependentReaderOnFilesOfManyStyles) {
  const std::vector<Reference_Block> reference = Load_Reference();
  ASSERT_GE(reference.size(), 8u);
  for (const Reference_Block& ref : reference) {
    SCOPED_TRACE(ref.file + " block " + std::to_string(ref.number) + " " + ref.name);
    qs::Reset_Error_Formats();
    qs::File_Lines_Type file;
    qs::Load_File_Lines(Data_Folder + "cif/" + ref.file, file);
    ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
    qm::Cell_Type cell;
    qg::Spg_Type spg;
    qa::Atom_List_Type atm;
    qs::Read_CIF_Crystal(file.Line, file.NLines, cell, spg, atm, std::nullopt, ref.number);
    ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;

    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(cell.Lengths[k], ref.cell[k], 1e-4);
      EXPECT_NEAR(cell.Angles[k], ref.cell[3 + k], 1e-4);
    }
    EXPECT_EQ(spg.Multiplicity, static_cast<int>(ref.ops.size()));
    for (const auto& op : ref.ops) EXPECT_TRUE(Has_Operator(spg, op));

    ASSERT_EQ(atm.Natoms, static_cast<int>(ref.atoms.size()));
    for (int i = 0; i < atm.Natoms; ++i) {
      const qa::Atom_Type& a = atm.Atom[i];
      const Reference_Atom& r = ref.atoms[i];
      SCOPED_TRACE(r.label);
      EXPECT_EQ(a.Label, r.label);
      EXPECT_EQ(a.Chem, r.element);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.X[k], r.x[k], 1e-5);
      // The reader holds the occupancy per general position: occupancy x multiplicity / G.
      EXPECT_EQ(a.Mult, r.mult);
      ASSERT_GT(a.Mult, 0);
      EXPECT_NEAR(a.Occ * static_cast<float>(spg.Multiplicity) / static_cast<float>(a.Mult), r.occ, 1e-4);
      EXPECT_NEAR(a.Ueq, r.u_iso, 1e-5);
      const bool aniso = r.u[0] != 0 || r.u[1] != 0 || r.u[2] != 0;
      EXPECT_EQ(a.Thermal_Type, aniso ? "aniso" : "isotr");
      if (aniso) {
        ASSERT_EQ(a.U_Type, "beta");
        const qm::Aniso u = qm::Convert_Beta_to_U(a.U, cell);
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(u[k], r.u[k], 1e-6) << k;
      } else {
        EXPECT_NEAR(a.Biso, 78.95683 * r.u_iso, 1e-4);
      }
    }
  }
}

TEST(ReadCifCrystal, KeepsStandardUncertaintiesAndWholeLabels) {
  qs::Reset_Error_Formats();
  qs::File_Lines_Type file;
  qs::Load_File_Lines(Data_Folder + "cif/cod_monoclinic.cif", file);
  qm::Cell_Type cell;
  qg::Spg_Type spg;
  qa::Atom_List_Type atm;
  qs::Read_CIF_Crystal(file.Line, file.NLines, cell, spg, atm);
  ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
  EXPECT_NEAR(cell.Lengths_Sigma[0], 0.0011f, 1e-7);
  EXPECT_NEAR(cell.Angles_Sigma[1], 0.03f, 1e-6);
  EXPECT_EQ(spg.Group_Number, 14);
  // Si101 and Si102 each get their own row of the anisotropic loop.
  const qm::Aniso u101 = qm::Convert_Beta_to_U(atm.Atom[2].U, cell);
  const qm::Aniso u102 = qm::Convert_Beta_to_U(atm.Atom[3].U, cell);
  EXPECT_NEAR(u101[0], 0.0059f, 1e-6);
  EXPECT_NEAR(u102[0], 0.0101f, 1e-6);
  EXPECT_NEAR(atm.Atom[0].Ueq, 0.0127f, 1e-7);
  EXPECT_NEAR(atm.Atom[0].X_Std[1], 0.0001f, 1e-8);
}

// A list read into again, after a longer, a shorter or an equal one, holds what a fresh list
// holds: nothing of the atoms it held before is left in it.
TEST(ReadCifCrystal, AListReadIntoAgainHoldsOnlyTheNewAtoms) {
  const auto read = [](const std::string& name, qa::Atom_List_Type& atm) {
    qs::Reset_Error_Formats();
    qs::File_Lines_Type file;
    qs::Load_File_Lines(Data_Folder + "cif/" + name, file);
    qm::Cell_Type cell;
    qg::Spg_Type spg;
    qs::Read_CIF_Crystal(file.Line, file.NLines, cell, spg, atm);
    ASSERT_FALSE(qs::Err_Formats) << name << qs::Err_Formats_Mess;
  };
  qa::Atom_List_Type reused;
  for (const std::string name : {"cod_monoclinic.cif", "icsd_spinel.cif", "gsas_caf2.cif", "gsas_caf2.cif",
                                 "zeolite_pmmn_origin_1_loop.cif", "cod_monoclinic.cif"}) {
    SCOPED_TRACE(name);
    qa::Atom_List_Type fresh;
    read(name, fresh);
    read(name, reused);
    ASSERT_EQ(reused.Natoms, fresh.Natoms);
    ASSERT_EQ(reused.Atom.size(), fresh.Atom.size());
    for (std::size_t i = 0; i < fresh.Atom.size(); ++i) {
      const qa::Atom_Type &a = reused.Atom[i], &b = fresh.Atom[i];
      EXPECT_EQ(a.Label, b.Label);
      EXPECT_EQ(a.Chem, b.Chem);
      EXPECT_EQ(a.Mult, b.Mult);
      EXPECT_EQ(a.X, b.X);
      EXPECT_EQ(a.X_Std, b.X_Std);
      EXPECT_EQ(a.Occ, b.Occ);
      EXPECT_EQ(a.Biso, b.Biso);
      EXPECT_EQ(a.U, b.U);
      EXPECT_EQ(a.U_Std, b.U_Std);
      EXPECT_EQ(a.Thermal_Type, b.Thermal_Type);
      EXPECT_EQ(a.U_Type, b.U_Type);
    }
  }
}

// The reader keeps the records of its symbol readings from one file to the next, to fill their
// storage again: a file read after all the others gives the group, the multiplicities and the
// words that a reading of it alone gives, in a thread of its own that has read nothing before.
// The files of the tests, and a pair where a reading left from the file before would hide a
// disagreement: P n n n of two origins, then P 2 2 2 beside the Hall symbol of P n n n:1.
TEST(ReadCifCrystal, AFileReadAfterOthersGivesWhatItGivesAlone) {
  struct Reading {
    qg::Spg_Type spg;
    std::vector<int> mult;
    std::string words;  // the warnings, or the error of a file refused
  };
  const auto read = [](const std::vector<std::string>& lines) {
    Reading r;
    qs::Reset_Error_Formats();
    qm::Cell_Type cell;
    qa::Atom_List_Type atm;
    qs::Read_CIF_Crystal(lines, static_cast<int>(lines.size()), cell, r.spg, atm);
    r.words = qs::Err_Formats ? qs::Err_Formats_Mess : qs::Structure_Warning;
    for (const qa::Atom_Type& a : atm.Atom) r.mult.push_back(a.Mult);
    qs::Reset_Error_Formats();
    return r;
  };
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Data_Folder + "cif"))
    if (entry.path().extension() == ".cif") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 10u);
  std::vector<std::vector<std::string>> files;
  for (const std::string& name : names) {
    qs::File_Lines_Type file;
    qs::Load_File_Lines(Data_Folder + "cif/" + name, file);
    files.emplace_back(file.Line.begin(), file.Line.begin() + file.NLines);
  }
  names.insert(names.end(), {"P n n n", "P 2 2 2 beside P 2 2 -1n"});
  files.push_back(Lines_Of(Cubic("_symmetry_space_group_name_H-M 'P n n n'")));
  files.push_back(
      Lines_Of(Cubic("_symmetry_space_group_name_H-M 'P 2 2 2'\n_symmetry_space_group_name_Hall 'P 2 2 -1n'")));
  std::vector<Reading> alone;
  for (const std::vector<std::string>& lines : files) std::thread([&] { alone.push_back(read(lines)); }).join();
  EXPECT_NE(alone.back().words.find("'P 2 2 2' names"), std::string::npos) << alone.back().words;
  // Every file after the others, forwards and then backwards.
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t n = 0; n < files.size(); ++n) {
      const std::size_t k = pass == 0 ? n : files.size() - 1 - n;
      SCOPED_TRACE(names[k]);
      const Reading r = read(files[k]);
      const Reading& a = alone[k];
      EXPECT_EQ(r.words, a.words);
      EXPECT_EQ(r.mult, a.mult);
      EXPECT_EQ(r.spg.HM_Symbol, a.spg.HM_Symbol);
      EXPECT_EQ(r.spg.Hall_Symbol, a.spg.Hall_Symbol);
      EXPECT_EQ(r.spg.Setting_Type, a.spg.Setting_Type);
      EXPECT_EQ(r.spg.Num_Generators, a.spg.Num_Generators);
      EXPECT_EQ(r.spg.Group_Number, a.spg.Group_Number);
      EXPECT_EQ(r.spg.Wyckoff.Num_Orbits, a.spg.Wyckoff.Num_Orbits);
      ASSERT_EQ(r.spg.Multiplicity, a.spg.Multiplicity);
      for (int i = 0; i < a.spg.Multiplicity; ++i) EXPECT_EQ(r.spg.Operator_Texts[i], a.spg.Operator_Texts[i]) << i;
    }
}

TEST(ReadCifCrystal, SpaceGroupFromSymbolsInEveryForm) {
  struct Case {
    std::string symmetry;
    int number, multiplicity;
  };
  const std::vector<Case> cases = {
      {"_symmetry_space_group_name_H-M 'P m -3 m'", 221, 48},
      {"_symmetry_space_group_name_H-M Pm-3m", 221, 48},
      {"_symmetry_space_group_name_H-M P4_2/mnm", 136, 16},
      {"_space_group_name_H-M_alt\n'F d -3 m :1'", 227, 192},
      {"_symmetry_space_group_name_H-M 'F d -3 m S'", 227, 192},
      {"_symmetry_space_group_name_H-M 'R -3 m H'", 166, 36},
      {"_symmetry_space_group_name_H-M 'R -3 m R'", 166, 12},
      {"_symmetry_space_group_name_H-M ?\n_symmetry_space_group_name_Hall '-P 4 2 3'", 221, 48},
      {"_space_group_name_Hall\n'-P 2ac 2n'", 62, 8},
      {"loop_\n_space_group_symop_operation_xyz\nx,y,z -x,-y,-z", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symmetry);
    qs::Reset_Error_Formats();
    const std::vector<std::string> lines = Lines_Of(Cubic(c.symmetry));
    qm::Cell_Type cell;
    qg::Spg_Type spg;
    qa::Atom_List_Type atm;
    qs::Read_CIF_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
    ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
    EXPECT_EQ(spg.Group_Number, c.number);
    EXPECT_EQ(spg.Multiplicity, c.multiplicity);
  }
  // Origin choice 1 puts the atom at 0,0,0 on the 8-fold site -43m, choice 2 on a 16-fold site.
  for (const auto& [suffix, multiplicity] : std::vector<std::pair<std::string, int>>{{"S", 8}, {"Z", 16}}) {
    SCOPED_TRACE(suffix);
    qs::Reset_Error_Formats();
    const std::vector<std::string> lines = Lines_Of(Cubic("_symmetry_space_group_name_H-M 'F d -3 m " + suffix + "'"));
    qm::Cell_Type cell;
    qg::Spg_Type spg;
    qa::Atom_List_Type atm;
    qs::Read_CIF_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
    ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
    EXPECT_EQ(atm.Atom[0].Mult, multiplicity);
  }
}

// A suffix that names no setting of the group is refused through the file too, as the builder
// refuses it, unless an operator loop gives the group.
TEST(ReadCifCrystal, SuffixesThatNameNoSettingAreRefused) {
  for (const char* symbol : {"Pm-3n:2", "P 4/m m m:H", "P 21/c:", "P 21/c:1"}) {
    SCOPED_TRACE(symbol);
    qs::Reset_Error_Formats();
    const std::vector<std::string> lines =
        Lines_Of(Cubic(std::string("_symmetry_space_group_name_H-M '") + symbol + "'"));
    qm::Cell_Type cell;
    qg::Spg_Type spg;
    qa::Atom_List_Type atm;
    qs::Read_CIF_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
    EXPECT_TRUE(qs::Err_Formats);
    EXPECT_NE(qs::Err_Formats_Mess.find("names no setting"), std::string::npos) << qs::Err_Formats_Mess;
  }
}

// A group of two origins named by its symbol alone is read in origin choice 2 with a warning that
// names it and the way to the other, in the same axes; a suffix, a Hall symbol or operators leave
// no warning, and neither does a group of one origin (whose table rows of another origin carry
// ":1" too).
TEST(ReadCifCrystal, OriginChoiceTakenForASymbolAloneIsNamed) {
  struct Case {
    std::string symmetry;
    bool warned;
    std::string hint = "";  // the origin-1 symbol the warning names
  };
  const std::vector<Case> cases = {
      {"_symmetry_space_group_name_H-M 'F d -3 m'", true, "F d -3 m:1"},
      {"_symmetry_space_group_name_H-M 'P n -3 n'", true, "P n -3 n:1"},
      {"_symmetry_space_group_name_H-M 'I 41/a m d'", true, "I 41/a m d:1"},
      {"_symmetry_space_group_name_H-M 'P n c b'", true, "P n c b:1"},
      {"_symmetry_space_group_name_H-M 'P c n a'", true, "P c n a:1"},
      {"_symmetry_space_group_name_H-M 'P n m m'", true, "P n m m:1"},
      {"_symmetry_space_group_name_H-M 'P m n m'", true, "P m n m:1"},
      {"_symmetry_space_group_name_H-M 'A b a a'", true, "A b a a:1"},
      {"_symmetry_space_group_name_H-M 'A c a a'", true, "A c a a:1"},
      {"_symmetry_space_group_name_H-M 'B b c b'", true, "B b c b:1"},
      {"_symmetry_space_group_name_H-M 'B b a b'", true, "B b a b:1"},
      {"_symmetry_space_group_name_H-M 'F d -3 m:1'", false},
      {"_symmetry_space_group_name_H-M 'F d -3 m:2'", false},
      {"_symmetry_space_group_name_H-M 'F d -3 m S'", false},
      {"_symmetry_space_group_name_H-M 'P m -3 m'", false},
      {"_symmetry_space_group_name_H-M 'P n m a'", false},
      {"_symmetry_space_group_name_H-M 'P m n b'", false},
      {"_symmetry_space_group_name_H-M 'C m c m'", false},
      {"_symmetry_space_group_name_H-M 'B m m b'", false},
      {"_symmetry_space_group_name_H-M 'C m c a'", false},
      {"_symmetry_space_group_name_H-M 'I b a m'", false},
      {"_symmetry_space_group_name_H-M 'F d -3 m'\n_symmetry_space_group_name_Hall '-F 4vw 2vw 3'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symmetry);
    qs::Reset_Error_Formats();
    const std::vector<std::string> lines = Lines_Of(Cubic(c.symmetry));
    qm::Cell_Type cell;
    qg::Spg_Type spg;
    qa::Atom_List_Type atm;
    qs::Structure_Warning = "left from before";
    qs::Read_CIF_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
    ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
    if (c.warned) {
      EXPECT_NE(qs::Structure_Warning.find("origin choice 2"), std::string::npos) << qs::Structure_Warning;
      EXPECT_NE(qs::Structure_Warning.find("write " + c.hint + " or give the symmetry operators"), std::string::npos)
          << qs::Structure_Warning;
      EXPECT_EQ(spg.Centre_Code, 2);
    } else {
      EXPECT_EQ(qs::Structure_Warning, "");
    }
  }
}

// The operator loop decides, else the Hall symbol, else the Hermann-Mauguin symbol; whatever the
// file says otherwise is reported: a symbol of another group, a loop that lists part of its group
// or gives none, an origin choice the file leaves open.
TEST(ReadCifCrystal, GroupTakenAndWhatIsSaidAboutIt) {
  const std::string p21c_loop = "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,y+1/2,-z+1/2\n-x,-y,-z\n";
  std::string pn3m_origin_1 = "loop_\n_space_group_symop_operation_xyz\n";
  {
    qg::Spg_Type g;
    qg::Set_SpaceGroup("P 4n 2 3 -1n", g, nullptr, -1, "HAL");
    for (int k = 0; k < g.Multiplicity; ++k) pn3m_origin_1 += "'" + g.Operator_Texts[k] + "'\n";
  }
  // Every operator of a group's Hall symbol, last first.
  const auto reversed_loop = [](const std::string& hall) {
    qg::Spg_Type g;
    qg::Set_SpaceGroup(hall, g, nullptr, -1, "HAL");
    std::string loop = "loop_\n_space_group_symop_operation_xyz\n";
    for (int k = g.Multiplicity - 1; k >= 0; --k) loop += "'" + g.Operator_Texts[k] + "'\n";
    return loop;
  };
  struct Case {
    std::string symmetry;
    std::string group;              // the Hall symbol of the group taken
    std::vector<std::string> said;  // parts of the warning, none when nothing is said
  };
  const std::vector<Case> cases = {
      {"_symmetry_space_group_name_H-M 'F d -3 m'\n_symmetry_space_group_name_Hall 'F 4d 2 3 -1d'", "F 4d 2 3 -1d", {}},
      {"_symmetry_space_group_name_H-M 'P n -3 n'\n_symmetry_space_group_name_Hall 'P 4 2 3 -1n'", "P 4 2 3 -1n", {}},
      {"_symmetry_space_group_name_H-M 'P n n n'\n_symmetry_space_group_name_Hall 'P 2 2 -1n'", "P 2 2 -1n", {}},
      // A bare symbol agrees with either origin of its own axes; a suffix names one origin, and
      // the other is reported in either direction, quoting the file's symbol.
      {"_symmetry_space_group_name_H-M 'P n c b'\n_symmetry_space_group_name_Hall 'P 2 2 -1bc'", "P 2 2 -1bc", {}},
      {"_symmetry_space_group_name_H-M 'A b a a'\n_symmetry_space_group_name_Hall 'A 2 2 -1ac'", "A 2 2 -1ac", {}},
      {"_symmetry_space_group_name_H-M 'P n n n:2'\n_symmetry_space_group_name_Hall 'P 2 2 -1n'",
       "P 2 2 -1n",
       {"Hermann-Mauguin symbol 'P n n n:2' names P n n n (Hall -P 2ab 2bc), not the group of the Hall symbol "
        "'P 2 2 -1n': P n n n:1 (Hall P 2 2 -1n) is taken"}},
      {"_symmetry_space_group_name_H-M 'P n n n:1'\n_symmetry_space_group_name_Hall '-P 2ab 2bc'",
       "-P 2ab 2bc",
       {"Hermann-Mauguin symbol 'P n n n:1' names P n n n:1 (Hall P 2 2 -1n), not the group of the Hall symbol "
        "'-P 2ab 2bc': P n n n (Hall -P 2ab 2bc) is taken"}},
      {"_symmetry_space_group_name_H-M 'P n c b:2'\n_symmetry_space_group_name_Hall 'P 2 2 -1bc'",
       "P 2 2 -1bc",
       {"Hermann-Mauguin symbol 'P n c b:2' names P n c b (Hall -P 2b 2bc), not the group of the Hall symbol"}},
      {"_symmetry_space_group_name_H-M 'P n n n Z'\n_symmetry_space_group_name_Hall 'P 2 2 -1n'",
       "P 2 2 -1n",
       {"Hermann-Mauguin symbol 'P n n n Z' names P n n n"}},
      {"_symmetry_space_group_name_H-M 'P 1 21/c 1'\n_symmetry_space_group_name_Hall '-P 2yn'",
       "-P 2yn",
       {"Hermann-Mauguin symbol 'P 1 21/c 1' names P 1 21/c 1", "Hall symbol '-P 2yn'", "P 1 21/n 1"}},
      // A symbol without a suffix names either origin; one of another group is reported.
      {"_symmetry_space_group_name_H-M 'P n 3 m'\n" + pn3m_origin_1, "P 4n 2 3 -1n", {}},
      {"_symmetry_space_group_name_H-M 'P m -3 m'\n" + pn3m_origin_1,
       "P 4n 2 3 -1n",
       {"'P m -3 m' names P m -3 m", "operator loop of line 9", "P n -3 m:1"}},
      {"_symmetry_space_group_name_H-M 'P 1 21/c 1'\n" + p21c_loop, "-P 2ybc", {"lists 3 of the 4 operators"}},
      // A space-group number that is not the type of the group taken is reported; one that is,
      // and a number of no type, say nothing.
      {"_space_group_IT_number 62\n_symmetry_space_group_name_H-M 'P 1 21/c 1'\n" + p21c_loop,
       "-P 2ybc",
       {"lists 3 of the 4 operators",
        "the space-group number 62 of line 8 is not that of the group taken, P 1 21/c 1 (Hall -P 2ybc), of type 14: "
        "the group is kept"}},
      {"_symmetry_Int_Tables_number 221\n" + pn3m_origin_1,
       "P 4n 2 3 -1n",
       {"the space-group number 221 of line 8 is not that of the group taken, P n -3 m:1 (Hall P 4n 2 3 -1n), of "
        "type 224"}},
      {"_symmetry_Int_Tables_number 14\n_symmetry_space_group_name_H-M 'P 1 21/c 1'", "-P 2ybc", {}},
      // Both numbers are compared, the older one too when the first agrees.
      {"_space_group_IT_number 14\n_symmetry_Int_Tables_number 62\n_symmetry_space_group_name_H-M 'P 1 21/c 1'",
       "-P 2ybc",
       {"the space-group number 62 of line 9 is not that of the group taken, P 1 21/c 1 (Hall -P 2ybc), of type 14"}},
      {"_space_group_IT_number 231\n_symmetry_space_group_name_H-M 'P 1 21/c 1'", "-P 2ybc", {}},
      // A loop of the whole group of a symbol, in any order.
      {"_symmetry_space_group_name_H-M 'F d -3 m:1'\n_symmetry_space_group_name_Hall '-F 4vw 2vw 3'\n" +
           reversed_loop("F 4d 2 3 -1d"),
       "F 4d 2 3 -1d",
       {"Hall symbol '-F 4vw 2vw 3' names F d -3 m (Hall -F 4vw 2vw 3), not the group of the operator loop",
        "F d -3 m:1 (Hall F 4d 2 3 -1d) is taken"}},
      {"_symmetry_space_group_name_Hall 'P 4n 2 3 -1n'\n" + reversed_loop("P 4n 2 3 -1n"), "P 4n 2 3 -1n", {}},
      {"_symmetry_space_group_name_H-M 'P n -3 m'\n_symmetry_space_group_name_Hall 'P 4n 2 3 -1n'\n" +
           reversed_loop("P 4n 2 3 -1n"),
       "P 4n 2 3 -1n",
       {}},
      {"_symmetry_space_group_name_H-M 'P 1 21/c 1'\nloop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,y+1/5,-z\n",
       "-P 2ybc",
       {"give no group", "-x,y+1/5,-z", "P 1 21/c 1 (Hall -P 2ybc) of the symbol is taken"}},
      {"_symmetry_space_group_name_H-M 'F d 3 m'", "-F 4vw 2vw 3", {"origin choice 2", "F d -3 m:1 or give"}},
      {"_symmetry_space_group_name_H-M 'F 41/d -3 2/m'", "-F 4vw 2vw 3", {"origin choice 2", "F d -3 m:1 or give"}},
      {"_symmetry_space_group_name_H-M 'P n -3 n'\n_symmetry_space_group_name_Hall 'P 4 2 3 -1q'",
       "-P 4a 2bc 3",
       {"'P 4 2 3 -1q' not accepted", "Hermann-Mauguin symbol 'P n -3 n' is taken"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symmetry);
    qs::Reset_Error_Formats();
    const std::vector<std::string> lines = Lines_Of(Cubic(c.symmetry));
    qm::Cell_Type cell;
    qg::Spg_Type spg, want;
    qa::Atom_List_Type atm;
    qs::Read_CIF_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
    ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
    qg::Set_SpaceGroup(c.group, want, nullptr, -1, "HAL");
    EXPECT_TRUE(qg::Same_Operator_Sets(spg, want)) << spg.HM_Symbol << " " << spg.Hall_Symbol;
    if (c.said.empty()) {
      EXPECT_EQ(qs::Structure_Warning, "");
    }
    for (const std::string& part : c.said)
      EXPECT_NE(qs::Structure_Warning.find(part), std::string::npos) << part << "\n" << qs::Structure_Warning;
  }
}

TEST(ReadCifCrystal, OccupanciesPerGeneralPosition) {
  // P 2/m (G 4): 0,0,0 has multiplicity 1, x,0,z 2, a general site 4.
  const std::string atoms =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_occupancy\nNa1 0.1 0 0.2 0.5\nNa2 0.1 0.2 0.3 0\nNa3 0 0 0 ?\n";
  const std::vector<std::string> lines = Lines_Of(Cubic("_symmetry_space_group_name_H-M 'P 1 2/m 1'", atoms));
  qs::Reset_Error_Formats();
  qm::Cell_Type cell;
  qg::Spg_Type spg;
  qa::Atom_List_Type atm;
  qs::Read_CIF_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
  ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
  ASSERT_EQ(spg.Multiplicity, 4);
  EXPECT_EQ(atm.Atom[0].Mult, 2);
  EXPECT_FLOAT_EQ(atm.Atom[0].Occ, 0.25f);
  EXPECT_FLOAT_EQ(atm.Atom[1].Occ, 1.0f);   // a zero occupancy counts as full
  EXPECT_FLOAT_EQ(atm.Atom[2].Occ, 0.25f);  // so does an unknown one
}

TEST(ReadCifCrystal, BlocksAreNumberedAsTheChooserListsThem) {
  int n = 0;
  std::vector<std::string> names;
  std::vector<std::array<int, 2>> ranges;
  qs::Find_CIF_Blocks(Data_Folder + "cif/multi_block.cif", n, names, ranges);
  ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
  ASSERT_EQ(n, 3);
  EXPECT_EQ(names, (std::vector<std::string>{"silicon", "magnesium", "rutile"}));
  qs::File_Lines_Type file;
  qs::Load_File_Lines(Data_Folder + "cif/multi_block.cif", file);
  EXPECT_EQ(ranges[0][0], 7);
  EXPECT_EQ(ranges[0][1], ranges[1][0] - 1);
  EXPECT_EQ(ranges[2][1], file.NLines - 1);
  const std::vector<std::string> first_atoms = {"Si", "Mg1", "Ti1"};
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    qs::Reset_Error_Formats();
    qm::Cell_Type cell;
    qg::Spg_Type spg;
    qa::Atom_List_Type atm;
    qs::Read_CIF_Crystal(file.Line, file.NLines, cell, spg, atm, std::nullopt, k);
    ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
    EXPECT_EQ(atm.Atom[0].Label, first_atoms[k - 1]);
    // The chooser's range holds the same block.
    int n_ini = ranges[k - 1][0], count = 0;
    qa::Atom_List_Type direct;
    qs::Read_CIF_Atoms(file.Line, n_ini, ranges[k - 1][1], count, direct);
    EXPECT_EQ(direct.Atom[0].Label, atm.Atom[0].Label);
  }
  qs::Reset_Error_Formats();
  qm::Cell_Type cell;
  qg::Spg_Type spg;
  qa::Atom_List_Type atm;
  qs::Read_CIF_Crystal(file.Line, file.NLines, cell, spg, atm, std::nullopt, 4);
  EXPECT_TRUE(qs::Err_Formats);
  EXPECT_EQ(qs::Err_Formats_Mess, " => Phase number 4 not found: the file holds 3 data blocks");
}

// The syntax reports the first fault of a range, save that a loop short of values yields to a
// fault of the tokens after it (a value missing at the end is the tokens' fault); a data name
// without a value, a loop without names or a value without a name are named at once. What
// precedes the fault is kept.
TEST(CifSyntax, FaultsInTheirOrderOfPrecedence) {
  struct Case {
    std::string text;
    std::size_t items, loops;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"loop_\n_a\n_b\n1 2 3\n_c 4\n", 0, 0,
       " => CIF syntax error in line 4: the loop of line 1 has 3 values for 2 data names"},
      {"loop_\n_a\n_b\n1 2 3\n_c 'x\n", 0, 0, " => CIF syntax error in line 5: quoted value not closed: 'x"},
      {"_a\n", 0, 0, " => CIF syntax error in line 1: data name _a has no value"},
      {"_a\n_b 'x\n", 0, 0, " => CIF syntax error in line 1: data name _a has no value"},
      {"_a 'x\n", 0, 0, " => CIF syntax error in line 1: quoted value not closed: 'x"},
      {"loop_\n", 0, 0, " => CIF syntax error in line 1: loop_ without data names"},
      {"loop_\n'x\n", 0, 0, " => CIF syntax error in line 1: loop_ without data names"},
      {"loop_\n_a\n_b\n1 2\nloop_\n_c\n1\n2\n_z 9\nv\n", 1, 2,
       " => CIF syntax error in line 10: value v without a data name"},
      {"_x 1\nloop_\n_a\n;\nnot closed\n", 1, 1,
       " => CIF syntax error in line 4: text field not closed by a line beginning with ';'"},
      {"_x 1\n_y 2\nfree\n_z 'a\n", 2, 0, " => CIF syntax error in line 3: value free without a data name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> lines = Lines_Of(c.text);
    qs::Cif_Block_Data data;
    std::string message;
    EXPECT_FALSE(qs::Parse_CIF_Lines(lines, 0, static_cast<int>(lines.size()) - 1, data, message));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(data.Items.size(), c.items);
    EXPECT_EQ(data.Loops.size(), c.loops);
  }
}

// A number is read as gemmi reads it (gemmi::cif::as_number, NaN for no number): the sign
// CIF allows before a value, a point without digits on one side, exponents of either case and an
// uncertainty in parentheses; the special words, commas, fractions and trailing letters are no
// numbers. Three readings differ by design and are left out: gemmi takes "+-1" for -1 (CIF allows
// one sign) and "1.5()" for 1.5 (CIF writes digits in the parentheses), and its doubles hold
// 1e39, which single precision does not.
TEST(CifSyntax, NumbersAreReadAsGemmiReadsThem) {
  const std::vector<std::string> words = {
      "6.2",      "+6.2",    "-6.2",  "+101.5",  "+0.5",    ".5",    "+.5",       "-.5e+2", "5.",     "5.e3",  "12",
      "+12",      "1e-6",    "1.5E2", "2.5e-03", "+1.5(3)", "12(3)", "0.2345(3)", "nan",    "NaN",    "inf",   "-inf",
      "Infinity", "abc",     "6,2",   "6.2x",    "1/2",     "1.5(3", "1.5e",      "1.5e+",  "1.5d2",  "1.2.3", "0x10",
      "1_000",    "1.5(3)x", ".",     "-",       "+",       ".e5",   "e5",        "--1",    "1.5(-3)"};
  for (const std::string& word : words) {
    SCOPED_TRACE(word);
    const double oracle = gemmi::cif::as_number(word);
    qs::Cif_Value value;
    value.Text = word;
    float number = 0;
    const bool read = qs::CIF_Number(&value, number);
    EXPECT_EQ(read, !std::isnan(oracle));
    EXPECT_EQ(qs::Is_CIF_Numeric_Text(word), !std::isnan(oracle));
    if (read && !std::isnan(oracle)) {
      EXPECT_FLOAT_EQ(number, static_cast<float>(oracle));
    }
  }
  // The unknown marks give no number, as gemmi's null values.
  for (const std::string mark : {"?", "."}) {
    qs::Cif_Value value;
    value.Text = mark;
    float number = 0;
    EXPECT_FALSE(qs::CIF_Number(&value, number)) << mark;
  }
}

// "?" and "." say a value is not given: an angle so given is a right angle and an occupancy
// full, as when the item is absent, while a plus sign is read as the number it signs.
TEST(ReadCifCrystal, UnknownMarksOfAnglesAndOccupanciesKeepTheirDefaults) {
  const std::vector<std::string> lines = Lines_Of(
      "data_t\n_cell_length_a +4.5\n_cell_length_b 5\n_cell_length_c 6\n_cell_angle_alpha ?\n_cell_angle_beta .\n"
      "_cell_angle_gamma +120\n_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
      "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\nNa1 +0.25 0 0 ?\nCl1 0.5 0.5 0.5 .\n");
  qs::Reset_Error_Formats();
  qm::Cell_Type cell;
  qg::Spg_Type spg;
  qa::Atom_List_Type atm;
  qs::Read_CIF_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
  ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
  EXPECT_FLOAT_EQ(cell.Lengths[0], 4.5f);
  EXPECT_FLOAT_EQ(cell.Angles[0], 90.0f);
  EXPECT_FLOAT_EQ(cell.Angles[1], 90.0f);
  EXPECT_FLOAT_EQ(cell.Angles[2], 120.0f);
  ASSERT_EQ(atm.Natoms, 2);
  EXPECT_FLOAT_EQ(atm.Atom[0].X[0], 0.25f);
  EXPECT_FLOAT_EQ(atm.Atom[0].Occ, 1.0f);
  EXPECT_FLOAT_EQ(atm.Atom[1].Occ, 1.0f);
}

TEST(ReadCifCrystal, BrokenFilesAreRejectedNamingTheLine) {
  const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  struct Case {
    std::string text, message;
  };
  const std::vector<Case> cases = {
      {Cubic("_symmetry_space_group_name_H-M 'P 1"), " => CIF syntax error in line 8: quoted value not closed: 'P 1"},
      {Cubic("_publ_section_title\n;\nno end"),
       " => CIF syntax error in line 9: text field not closed by a line beginning with ';'"},
      {Cubic("_symmetry_space_group_name_H-M 'P 1'", atoms + "Na1 0 0\nCl1 0.5 0.5 0.5\n"),
       " => CIF syntax error in line 15: the loop of line 9 has 7 values for 4 data names"},
      {Cubic("_symmetry_space_group_name_H-M\n_symmetry_Int_Tables_number 1"),
       " => CIF syntax error in line 8: data name _symmetry_space_group_name_H-M has no value"},
      {Cubic("_symmetry_space_group_name_H-M 'P 1' 'P -1'"),
       " => CIF syntax error in line 8: value P -1 without a data name"},
      {Cubic("loop_"), " => CIF syntax error in line 8: loop_ without data names"},
      {Cubic("_symmetry_space_group_name_H-M 'P 1'", "_atom_site_label Na1\n"), " Error reading atoms"},
      // Bounds of the atoms' numbers, as the keyword files have them.
      {Cubic("_symmetry_space_group_name_H-M 'P 1'", atoms + "Na1 0 0 0\nCl1 0.5 1e30 0.5\n"),
       " Error reading atoms: the coordinate of atom Cl1 at line 15 is not a finite number within 1.0E+06"},
      {Cubic("_symmetry_space_group_name_H-M 'P 1'", atoms + "_atom_site_occupancy\nNa1 0 0 0 2147483648\n"),
       " Error reading atoms: the occupancy of atom Na1 at line 15 is not a finite number within 1.0E+02"},
      // A cell edge must be a number and given; an angle that is no number is refused too.
      {"data_t\n_cell_length_a nan\n_cell_length_b 4\n_cell_length_c 4\n_symmetry_space_group_name_H-M 'P 1'\n" +
           atoms + "Na1 0 0 0\n",
       " => Invalid cell in the data block: _cell_length_a of line 2 is not a number ('nan')"},
      {"data_t\n_cell_length_b 4\n_cell_length_c 4\n_symmetry_space_group_name_H-M 'P 1'\n" + atoms + "Na1 0 0 0\n",
       " => Invalid cell in the data block: the data block of line 1 has no _cell_length_a"},
      {"data_t\n_cell_length_a 4\n_cell_length_b ?\n_cell_length_c 4\n_symmetry_space_group_name_H-M 'P 1'\n" + atoms +
           "Na1 0 0 0\n",
       " => Invalid cell in the data block: _cell_length_b of line 3 gives no length ('?')"},
      {"data_t\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 6,2\n_symmetry_space_group_name_H-M 'P 1'\n" +
           atoms + "Na1 0 0 0\n",
       " => Invalid cell in the data block: _cell_length_c of line 4 is not a number ('6,2')"},
      {"data_t\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n_cell_angle_beta 1/2\n"
       "_symmetry_space_group_name_H-M 'P 1'\n" +
           atoms + "Na1 0 0 0\n",
       " => Invalid cell in the data block: _cell_angle_beta of line 5 is not a number ('1/2')"},
      {"data_t\n_cell_length_a -5\n_cell_length_b 4\n_cell_length_c 4\n_symmetry_space_group_name_H-M 'P 1'\n" + atoms +
           "Na1 0 0 0\n",
       " => Invalid cell in the data block: the cell edge a of -5 angstroms is not a positive length (line 2)"},
      {"data_t\n_cell_length_a 4\n_cell_length_b 0\n_cell_length_c 4\n_symmetry_space_group_name_H-M 'P 1'\n" + atoms +
           "Na1 0 0 0\n",
       " => Invalid cell in the data block: the cell edge b of 0 angstroms is not a positive length (line 3)"},
      // So must a coordinate ("?" gives none), and an occupancy that is written.
      {Cubic("_symmetry_space_group_name_H-M 'P 1'", atoms + "Na1 0 6.2x 0\n"),
       " Error reading atoms: _atom_site_fract_y of atom Na1 at line 14 is not a number ('6.2x')"},
      {Cubic("_symmetry_space_group_name_H-M 'P 1'", atoms + "Na1 0 0 ?\n"),
       " Error reading atoms: _atom_site_fract_z of atom Na1 at line 14 gives no coordinate ('?')"},
      {Cubic("_symmetry_space_group_name_H-M 'P 1'", atoms + "_atom_site_occupancy\nNa1 0 0 0 inf\n"),
       " Error reading atoms: _atom_site_occupancy of atom Na1 at line 15 is not a number ('inf')"},
      {Cubic("_symmetry_Int_Tables_number 1"), " => No Space Group/No Symmetry information in this file"},
      {Cubic("loop_\n_symmetry_equiv_pos_as_xyz\nx,y\n"), " => The symmetry operators of line 8 give no group:"},
      // A shear is no operation of a crystal, and is said to be none.
      {Cubic("loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\nx+y,y,z\n"),
       " => The symmetry operators of line 8 give no group: The operator x+y,y,z is no crystallographic operation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    qs::Reset_Error_Formats();
    const std::vector<std::string> lines = Lines_Of(c.text);
    qm::Cell_Type cell;
    qg::Spg_Type spg;
    qa::Atom_List_Type atm;
    qs::Read_CIF_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
    ASSERT_TRUE(qs::Err_Formats);
    EXPECT_EQ(qs::Err_Formats_Mess.substr(0, c.message.size()), c.message);
    EXPECT_EQ(spg.Multiplicity, 0);
  }
  // A symbol that names no group, and a cell that cannot exist.
  for (const std::string& text :
       {Cubic("_symmetry_space_group_name_H-M 'Q 7 k'"),
        std::string("data_c\n_cell_angle_alpha 10\n_cell_angle_beta 10\n_cell_angle_gamma 170\n"
                    "_symmetry_space_group_name_H-M 'P 1'\n") +
            atoms + "Na1 0 0 0\n"}) {
    SCOPED_TRACE(text);
    qs::Reset_Error_Formats();
    const std::vector<std::string> lines = Lines_Of(text);
    qm::Cell_Type cell;
    qg::Spg_Type spg;
    qa::Atom_List_Type atm;
    qs::Read_CIF_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
    EXPECT_TRUE(qs::Err_Formats);
    EXPECT_FALSE(qs::Err_Formats_Mess.empty());
  }
}

TEST(CifItemReaders, SymbolSuffixesAreNormalised) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"F d -3 m S", "F d -3 m:1"},
      {"F d -3 m Z", "F d -3 m"},
      {"F d -3 m Z1", "F d -3 m:1"},
      {"F d -3 m :2", "F d -3 m"},
      {"F d -3 m:1", "F d -3 m:1"},
      {"R -3 c H", "R -3 c"},
      {"R -3 c R", "R -3 c:R"},
      {"R -3 c:R", "R -3 c:R"},
      {"R -3 m:H", "R -3 m"},
      {"R 3 R", "R 3:R"},
      {"R 3 :r", "R 3:R"},
      {"P 21/c", "P 21/c"},
      {"P 1", "P 1"},
      {"P 4/n m m Z", "P 4/n m m"},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    const std::vector<std::string> lines = {"data_x", "_symmetry_space_group_name_H-M '" + value + "'"};
    int n_ini = 0;
    std::string symbol;
    qs::Read_CIF_HM_Symbol(lines, n_ini, 1, symbol);
    EXPECT_EQ(symbol, expected);
    EXPECT_EQ(n_ini, 1);
    // The group builder takes every normalised symbol.
    qg::Reset_Error_Symmetry();
    qg::Spg_Type spg;
    qg::Set_SpaceGroup(symbol, spg);
    EXPECT_FALSE(qg::Symmetry_Error_Flag) << qg::Symmetry_Error_Text;
    EXPECT_GT(spg.Multiplicity, 0);
  }
}

TEST(CifItemReaders, ValuesInEveryForm) {
  const std::vector<std::string> lines = Lines_Of(
      "data_x\n"
      "_chemical_name_common ?\n"
      "_chemical_name_systematic\n;\n Glucose\n;\n"
      "_chemical_formula_sum O2\n"  // unquoted
      "_publ_section_title\n;\n Two lines\n of title\n;\n"
      "_diffrn_radiation_wavelength 1.5406(1)\n"
      "_diffrn_ambient_pressure 101.3\n"
      "_diffrn_ambient_temperature 100(2)\n"
      "_cell_formula_units_Z 4\n"
      "_cell_length_a 5.4307(2)\n_cell_length_b ?\n_cell_angle_gamma 120\n"
      "_space_group_name_Hall\n'-P 2ybc'\n");
  const int last = static_cast<int>(lines.size()) - 1;
  qs::Reset_Error_Formats();
  int n_ini = 0;
  std::string text;
  qs::Read_CIF_Chemical_Name(lines, n_ini, last, text);
  EXPECT_EQ(text, "Glucose");
  EXPECT_EQ(n_ini, 2);
  n_ini = 0;
  int n = 0;
  std::vector<std::string> elements;
  std::vector<float> counts;
  qs::Read_CIF_Formula(lines, n_ini, last, n, elements, &counts);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(elements[0], "O");
  EXPECT_FLOAT_EQ(counts[0], 2.0f);
  n_ini = 0;
  qs::Read_CIF_Title(lines, n_ini, last, text);
  EXPECT_EQ(text, "Two lines of title");
  n_ini = 0;
  float lambda = 0, p = 0, p_sd = 0, t = 0, t_sd = 0;
  qs::Read_CIF_Wavelength(lines, n_ini, last, lambda);
  EXPECT_FLOAT_EQ(lambda, 1.5406f);
  n_ini = 0;
  qs::Read_CIF_Pressure(lines, n_ini, last, p, p_sd);
  EXPECT_FLOAT_EQ(p, 1.013e-4f);
  n_ini = 0;
  qs::Read_CIF_Temperature(lines, n_ini, last, t, t_sd);
  EXPECT_FLOAT_EQ(t, 100.0f);
  EXPECT_FLOAT_EQ(t_sd, 2.0f);
  n_ini = 0;
  int z = 0;
  qs::Read_CIF_Z(lines, n_ini, last, z);
  EXPECT_EQ(z, 4);
  for (const char* huge : {"_cell_formula_units_Z 1.0e30", "_cell_formula_units_Z -3e9"}) {
    const std::vector<std::string> item = {"data_z", huge};
    int huge_ini = 0;
    z = 7;
    qs::Read_CIF_Z(item, huge_ini, 1, z);
    EXPECT_EQ(z, 0) << huge;
  }
  n_ini = 0;
  std::array<float, 6> cell{}, sd{};
  qs::Read_CIF_Cell(lines, n_ini, last, cell, &sd);
  EXPECT_FLOAT_EQ(cell[0], 5.4307f);
  EXPECT_NEAR(sd[0], 0.0002f, 1e-8);
  EXPECT_FLOAT_EQ(cell[5], 120.0f);
  EXPECT_EQ(lines[n_ini], "_cell_angle_gamma 120");
  // An edge of "?" has no length to take: the cell is refused, naming the item and its line.
  EXPECT_TRUE(qs::Err_Formats);
  EXPECT_EQ(qs::Err_Formats_Mess, " => Invalid cell: _cell_length_b of line 18 gives no length ('?')");
  qs::Reset_Error_Formats();
  n_ini = 0;
  qs::Read_CIF_Hall_Symbol(lines, n_ini, last, text);
  EXPECT_EQ(text, "-P 2ybc");
  EXPECT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;

  // Defaults of absent items; an absent item yields nothing even beside a quoted line.
  const std::vector<std::string> bare = {"data_y", "'P 1'"};
  qs::Reset_Error_Formats();
  n_ini = 0;
  qs::Read_CIF_Wavelength(bare, n_ini, 0, lambda);
  qs::Read_CIF_Temperature(bare, n_ini, 0, t, t_sd);
  qs::Read_CIF_Pressure(bare, n_ini, 0, p, p_sd);
  qs::Read_CIF_HM_Symbol(bare, n_ini, 0, text);
  EXPECT_FLOAT_EQ(lambda, 0.71073f);
  EXPECT_FLOAT_EQ(t, 298.0f);
  EXPECT_FLOAT_EQ(t_sd, 1.0f);
  EXPECT_FLOAT_EQ(p, 0.0f);
  EXPECT_FLOAT_EQ(p_sd, 1.0e-5f);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(n_ini, 0);
}

// CIF data names ignore case: a block whose names are written in capitals, or capitalised, is
// the block of lower-case names, items and loop columns alike, and a name is found in any case.
TEST(CifSyntax, DataNamesIgnoreCase) {
  const std::string lower =
      Cubic("_symmetry_space_group_name_H-M 'P m -3 m'\nloop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n",
            "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
            "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\nNa1 Na 0.1 0.2 0.3 0.02\nCl1 Cl 0.5 0.5 0.5 0.03\n");
  const auto written = [&lower](bool capitals) {
    std::string text = lower;
    bool in_name = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '_' && (i == 0 || text[i - 1] == '\n')) in_name = true;
      if (text[i] == ' ' || text[i] == '\n') in_name = false;
      if (in_name && (capitals || text[i - 1] == '_')) text[i] = quellix::strings::Upper_Case_Char(text[i]);
    }
    return text;
  };
  struct Crystal {
    quellix::Vec3f cell;
    std::string group;
    std::vector<std::string> labels;
    std::vector<float> biso;
  };
  const auto read = [](const std::string& text) {
    qs::Reset_Error_Formats();
    const std::vector<std::string> lines = Lines_Of(text);
    qm::Cell_Type cell;
    qg::Spg_Type spg;
    qa::Atom_List_Type atm;
    qs::Read_CIF_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
    EXPECT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
    Crystal c{cell.Lengths, spg.Hall_Symbol, {}, {}};
    for (const qa::Atom_Type& a : atm.Atom) {
      c.labels.push_back(a.Label);
      c.biso.push_back(a.Biso);
    }
    return c;
  };
  const Crystal reference = read(lower);
  ASSERT_EQ(reference.labels, (std::vector<std::string>{"Na1", "Cl1"}));
  for (const bool capitals : {true, false}) {
    SCOPED_TRACE(capitals ? "capitals" : "capitalised");
    const std::string text = written(capitals);
    ASSERT_NE(text, lower);
    const Crystal c = read(text);
    EXPECT_EQ(c.cell, reference.cell);
    EXPECT_EQ(c.group, reference.group);
    EXPECT_EQ(c.labels, reference.labels);
    EXPECT_EQ(c.biso, reference.biso);
    qs::Cif_Block_Data data;
    std::string message;
    ASSERT_TRUE(qs::Parse_CIF_Lines(Lines_Of(text), 0, 1000, data, message)) << message;
    for (const std::string_view name : {"_cell_length_b", "_CELL_LENGTH_B", "_Cell_Length_B"}) {
      const qs::Cif_Value* value = qs::Find_CIF_Value(data, name);
      ASSERT_NE(value, nullptr) << name;
      EXPECT_EQ(value->Text, "4");
    }
    const qs::Cif_Loop* atoms = qs::Find_CIF_Loop(data, "_Atom_Site_Fract_Y");
    ASSERT_NE(atoms, nullptr);
    EXPECT_EQ(atoms->Column("_ATOM_SITE_U_ISO_OR_EQUIV"), 5);
    EXPECT_EQ(atoms->Column("_atom_site_fract"), -1);  // a name is matched whole
  }
}

TEST(CifItemReaders, FormulaWordsAndOperatorLoops) {
  const std::vector<std::string> lines = Lines_Of(
      "data_x\n_chemical_formula_sum 'C6 H12 O6 Fe2 Cl Ca0.5 N'\n"
      "loop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n"
      "1 'x, y, z'\n2 \"-x, -y, z\"\n3 -x,y,-z\n4 ?\n");
  const int last = static_cast<int>(lines.size()) - 1;
  qs::Reset_Error_Formats();
  int n_ini = 0, n = 0;
  std::vector<std::string> elements;
  std::vector<float> counts;
  qs::Read_CIF_Formula(lines, n_ini, last, n, elements, &counts);
  EXPECT_EQ(elements, (std::vector<std::string>{"C", "H", "O", "Fe", "Cl", "Ca", "N"}));
  EXPECT_EQ(counts, (std::vector<float>{6, 12, 6, 2, 1, 0.5f, 1}));
  n_ini = 0;
  std::vector<std::string> ops;
  qs::Read_CIF_Symmetry_Operators(lines, n_ini, last, n, ops);
  EXPECT_EQ(ops, (std::vector<std::string>{"x,y,z", "-x,-y,z", "-x,y,-z"}));
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(qs::Err_Formats);
}

TEST(ReadCifAtoms, SpeciesAndDisplacementForms) {
  const std::vector<std::string> lines = Lines_Of(
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n_atom_site_B_iso_or_equiv\n"
      "O1 O2- 0 0 0 1.5(1)\nCa1 Ca2+ 0.5 0.5 0.5 ?\n"
      "# a comment between rows\nFe3 . 0.1 -0.2(3) .3 0.5\n"
      "loop_\n_atom_site_aniso_label\n_atom_site_aniso_B_11\n_atom_site_aniso_B_22\n_atom_site_aniso_B_33\n"
      "_atom_site_aniso_B_12\n_atom_site_aniso_B_13\n_atom_site_aniso_B_23\nCa1 1 2 3 0.1 0.2 0.3\n"
      "Ca10 9 9 9 9 9 9\n"
      "_end_of_loops 0\n");
  qs::Reset_Error_Formats();
  int n_ini = 0, n = 0;
  qa::Atom_List_Type atm;
  qs::Read_CIF_Atoms(lines, n_ini, static_cast<int>(lines.size()) - 1, n, atm);
  ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
  ASSERT_EQ(n, 3);
  EXPECT_EQ(atm.Atom[0].Chem, "O");
  EXPECT_EQ(atm.Atom[0].Sfac_Symbol, "O2-");
  EXPECT_FLOAT_EQ(atm.Atom[0].Biso, 1.5f);
  EXPECT_FLOAT_EQ(atm.Atom[0].Biso_Std, 0.1f);
  EXPECT_EQ(atm.Atom[1].Chem, "Ca");
  EXPECT_EQ(atm.Atom[1].Thermal_Type, "aniso");
  EXPECT_EQ(atm.Atom[1].U_Type, "b_ij");
  EXPECT_FLOAT_EQ(atm.Atom[1].U[5], 0.3f);
  EXPECT_EQ(atm.Atom[2].Chem, "Fe");
  EXPECT_EQ(atm.Atom[2].Sfac_Symbol, "Fe");
  EXPECT_FLOAT_EQ(atm.Atom[2].X[1], -0.2f);
  EXPECT_FLOAT_EQ(atm.Atom[2].X_Std[1], 0.3f);
  EXPECT_FLOAT_EQ(atm.Atom[2].X[2], 0.3f);
  EXPECT_EQ(atm.Atom[2].Thermal_Type, "isotr");
  EXPECT_EQ(lines[n_ini], "_end_of_loops 0");

  // U 0.0127(3): B 1.0027 with s.u. 0.0237.
  const std::vector<std::string> iso = Lines_Of(
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_U_iso_or_equiv\nCa1 0 0 0 0.0127(3)\n");
  n_ini = 0;
  qs::Read_CIF_Atoms(iso, n_ini, static_cast<int>(iso.size()) - 1, n, atm);
  ASSERT_EQ(n, 1);
  EXPECT_FLOAT_EQ(atm.Atom[0].Ueq, 0.0127f);
  EXPECT_NEAR(atm.Atom[0].Biso, 1.0027f, 1e-4);
  EXPECT_NEAR(atm.Atom[0].Biso_Std, 0.0237f, 1e-4);
}

TEST(ReadCifAtoms, ElementsFromLabelsWithoutTypeSymbols) {
  // Without _atom_site_type_symbol the element is the label's first two letters when they name
  // one, else its first letter when that does; a label starting "Wat" is a water oxygen. When
  // none gives an element the read fails naming the atom. gemmi reads the labels whose first two
  // letters name no element ("OW1", "Ob1", "HN1") and the water labels to no element: its column
  // says so. cctbx and pymatgen (their elements in cif_label_elements.txt) agree with ours on
  // every label they read to an element, but for the water labels, which cctbx and pymatgen for
  // "WAT3" take for tungsten; a label is refused where neither reads an element.
  std::map<std::string, std::pair<std::string, std::string>> oracles;  // label: cctbx, pymatgen
  {
    std::ifstream in(Data_Folder + "cif_label_elements.txt");
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      std::string label, cctbx, pymatgen;
      if (row >> label >> cctbx >> pymatgen)
        oracles[label] = {cctbx == "-" ? "" : cctbx, pymatgen == "-" ? "" : pymatgen};
    }
  }
  struct Case {
    const char* label;
    const char* chem;   // empty: refused
    const char* gemmi;  // gemmi's element, empty for none
  };
  const std::vector<Case> cases{
      {"C(11)", "C", "C"}, {"CL1", "Cl", "Cl"}, {"Cl2A", "Cl", "Cl"}, {"Fe3", "Fe", "Fe"}, {"O", "O", "O"},
      {"N1'", "N", "N"},   {"SI", "Si", "Si"},  {"Ca1", "Ca", "Ca"},  {"O1w", "O", "O"},   {"H12B", "H", "H"},
      {"Co1", "Co", "Co"}, {"Hg1", "Hg", "Hg"}, {"OW1", "O", ""},     {"Ob1", "O", ""},    {"Oll", "O", ""},
      {"OH1", "O", ""},    {"HN1", "H", ""},    {"Hw1", "H", ""},     {"Wat1", "O", ""},   {"Wat12", "O", ""},
      {"WAT3", "O", ""},   {"Q1", "", ""},      {"1C", "", ""},       {"(C1)", "", ""},    {"Jx1", "", ""}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    const std::vector<std::string> lines =
        Lines_Of(std::string("loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n") +
                 k.label + " 0.1 0.2 0.3\n");
    qs::Reset_Error_Formats();
    int n_ini = 0, n = 0;
    qa::Atom_List_Type atm;
    qs::Read_CIF_Atoms(lines, n_ini, static_cast<int>(lines.size()) - 1, n, atm);
    ASSERT_TRUE(oracles.contains(k.label)) << "no row in cif_label_elements.txt";
    const bool water =
        std::string_view(k.label).substr(0, 3) == "Wat" || std::string_view(k.label).substr(0, 3) == "WAT";
    const auto& [cctbx, pymatgen] = oracles.at(k.label);
    for (const std::string& oracle : {cctbx, pymatgen}) {
      if (!oracle.empty() && !water) {
        EXPECT_EQ(oracle, k.chem);
      }
    }
    if (cctbx.empty() && pymatgen.empty()) {
      EXPECT_EQ(std::string(k.chem), "");
    }
    gemmi::SmallStructure::Site site;
    gemmi::split_element_and_charge(std::string(k.label), &site);
    EXPECT_EQ(site.element == gemmi::El::X ? std::string() : std::string(site.element.name()), k.gemmi);
    if (*k.chem == '\0') {
      EXPECT_TRUE(qs::Err_Formats);
      EXPECT_NE(qs::Err_Formats_Mess.find(std::string("atom ") + k.label + " is unknown"), std::string::npos)
          << qs::Err_Formats_Mess;
      continue;
    }
    ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
    ASSERT_EQ(n, 1);
    EXPECT_EQ(atm.Atom[0].Chem, k.chem);
    EXPECT_EQ(atm.Atom[0].Label, k.label);
  }
}

TEST(ReadCifCrystal, EveryTruncationIsReadOrRejectedWithAMessage) {
  for (const char* name : {"cod_monoclinic.cif", "refinement_program.cif", "multi_block.cif"}) {
    qs::File_Lines_Type file;
    qs::Reset_Error_Formats();
    qs::Load_File_Lines(Data_Folder + "cif/" + name, file);
    ASSERT_FALSE(qs::Err_Formats);
    for (int n = 1; n <= file.NLines; ++n) {
      SCOPED_TRACE(std::string(name) + " cut after line " + std::to_string(n));
      const std::vector<std::string> lines(file.Line.begin(), file.Line.begin() + n);
      qs::Reset_Error_Formats();
      qm::Cell_Type cell;
      qg::Spg_Type spg;
      qa::Atom_List_Type atm;
      qs::Read_CIF_Crystal(lines, n, cell, spg, atm);
      if (qs::Err_Formats) {
        EXPECT_FALSE(qs::Err_Formats_Mess.empty());
      } else {
        EXPECT_GT(spg.Multiplicity, 0);
        EXPECT_EQ(atm.Natoms, static_cast<int>(atm.Atom.size()));
      }
    }
  }
}
