// Reading structure files through the dispatch: formats by mode, lines from the caller or the
// file, and molecular crystals.
#include "structures/structure_dispatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "../../common/temp_path.h"
#include "../../common/module_message.h"

namespace quellix::structures {
namespace {

using ::testing_support::Module_Message;

std::string Data(const std::string& name) { return std::string(TARNVALE_TEST_DATA) + "/structures/" + name; }

// Writes the text to a fresh file of the test's own and returns its name.
std::string Temp_File(const std::string& text, const std::string& extension) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("dispatch", extension);
  std::ofstream(path) << text;
  return path;
}

struct Crystal {
  metrics::Cell_Type cell;
  spacegroups::Spg_Type spg;
  atoms::Atom_List_Type atm;
};

const char* const Rutile_Xtd =
    "TITLE rutile\nCell 4.5937 4.5937 2.9587 90 90 90\nSpgr P 42/m n m\n"
    "Atom Ti1 Ti4+ 0 0 0 0.4\nAtom O1 O2- 0.3048 0.3048 0 0.5\nPATT_1 NEUT_2THE 1.594 0 0 10 150\n";

TEST(StructureDispatch, FormatsByMode) {
  struct Case {
    std::string file;
    std::optional<std::string_view> mode;
    int group;
    int natoms;
  };
  const std::string xtd = Temp_File(Rutile_Xtd, ".xtd");
  const std::vector<Case> cases{
      {xtd, std::nullopt, 136, 2},
      {xtd, "XTD", 136, 2},
      {xtd, "xtd", 136, 2},
      {xtd, " ", 136, 2},
      {Data("disordered_p21c.res"), "SHX", 14, 10},
      {Data("disordered_p21c.res"), "shelx", 14, 10},
      {Data("silicon_corundum.pcr"), "PCR", 227, 1},
      {Data("cif/icsd_spinel.cif"), "CIF", 227, -1},
      {Data("cif/icsd_spinel.cif"), "Cif", 227, -1},
      {Data("cif/icsd_spinel.cif"), "cif", 227, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file + " " + std::string(k.mode.value_or("(none)")));
    Crystal c;
    Job_Info_Type job;
    job.Title = "left over";
    Read_Structure_File(k.file, c.cell, c.spg, c.atm, k.mode, std::nullopt, &job);
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    EXPECT_EQ(c.spg.Group_Number, k.group);
    if (k.natoms >= 0) {
      EXPECT_EQ(c.atm.Natoms, k.natoms);
    }
    EXPECT_GT(c.atm.Natoms, 0);
    // The job section comes only from a keyword file; the others leave the defaults.
    const bool keyword_file = k.file == xtd;
    EXPECT_EQ(job.Num_Patterns, keyword_file ? 1 : 0);
    EXPECT_EQ(job.Title, keyword_file ? "RUTILE" : "");
  }
  std::remove(xtd.c_str());
}

TEST(StructureDispatch, LinesFromTheCallerOrTheFile) {
  // The caller's lines are used as they are: the named file need not exist.
  File_Lines_Type given;
  given.Line = {"cell 4 4 4 90 90 90", "spgr P m -3 m", "atom Cs1 Cs 0 0 0", "atom Cl1 Cl 0.5 0.5 0.5"};
  given.NLines = 4;
  Crystal c;
  Read_Structure_File("no/such/file.xtd", c.cell, c.spg, c.atm, "XTD", std::nullopt, nullptr, &given);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(c.atm.Natoms, 2);

  // Beyond column 132 a keyword line is not seen: the seventh cell number there is dropped.
  const std::string long_cell = "cell 4 4 4 90 90 90" + std::string(120, ' ') + "77";
  const std::string path = Temp_File(long_cell + "\nspgr P 1\natom A1 C 0 0 0\n", ".xtd");
  File_Lines_Type returned;
  Read_Structure_File(path, c.cell, c.spg, c.atm, std::nullopt, std::nullopt, nullptr, &returned);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  ASSERT_EQ(returned.NLines, 3);
  EXPECT_EQ(returned.Line[0].size(), 132u);
  std::remove(path.c_str());

  const std::string empty = Temp_File("", ".xtd");
  c.atm.Natoms = 5;
  Read_Structure_File(empty, c.cell, c.spg, c.atm);
  EXPECT_TRUE(Err_Formats);
  EXPECT_EQ(Err_Formats_Mess, Module_Message("The file " + empty + " contains nothing"));
  EXPECT_EQ(c.atm.Natoms, 0);
  EXPECT_EQ(c.spg.Group_Number, 0);
  std::remove(empty.c_str());
}

TEST(StructureDispatch, MolecularCrystal) {
  const std::string text =
      "cell 10 11 12 90 90 90\nspgr P 21 21 21\natom Na1 Na 0.1 0.2 0.3\n"
      "MOLE 2 first C\nC1 C 0 0 0\nC2 C 1.5 0 0\n"
      "MOLE 1 second C\nO1 O 0 0 0\n";
  const std::string path = Temp_File(text, ".xtd");
  molecules::Molecular_Crystal_Type mc;
  Read_Structure_File_Molecular(path, mc);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(mc.SpG.Group_Number, 19);
  ASSERT_EQ(mc.N_Free, 1);
  EXPECT_EQ(mc.Atm[0].Label, "Na1");
  ASSERT_EQ(mc.N_Mol, 2);
  // MOLE blocks carry no placement; a valid cell places them in the crystal.
  EXPECT_TRUE(mc.Mol[0].In_Crystal);
  EXPECT_TRUE(mc.Mol[1].In_Crystal);
  std::remove(path.c_str());

  // A bad free atom is not hidden by good molecules after it.
  const std::string bad =
      Temp_File("cell 10 11 12 90 90 90\nspgr P 1\natom Na1 Na 0.1\nMOLE 1 m C\nO1 O 0 0 0\n", ".xtd");
  Read_Structure_File_Molecular(bad, mc);
  EXPECT_TRUE(Err_Formats);
  EXPECT_EQ(Err_Formats_Mess.substr(0, 34), "Error reading Coordinates of atom:");
  EXPECT_EQ(mc.N_Free, 0);
  std::remove(bad.c_str());

  // Another format gives the free atoms only.
  Read_Structure_File_Molecular(Data("quartz_p3221.ins"), mc, "SHX");
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(mc.N_Free, 2);
  EXPECT_EQ(mc.N_Mol, 0);
}

}  // namespace
}  // namespace quellix::structures
