// The PDF program's input written from the plotter's fields reads back through the library's
// structure reader; the real PDF program runs on it in calculation mode and its distance
// profile loads as a new profile with its pair labels.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../common/tool_process.h"
#include "pdf_program_input.h"
#include "patterns/pattern_file.h"
#include "plotter_state.h"
#include "prf_reader.h"
#include "structures/structure_dispatch.h"
#include "structures/structure_file_frame.h"

namespace fs = std::filesystem;
using namespace vistrell;
using quellix::testing_support::Read_Text_File;

namespace {

class PDF_Program_Input : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Plotter_State();
    State().Dir_Separator = "/";
    dir = quellix::testing_support::Fresh_Tool_Folder("vistrell_pdf",
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    PDF_Input_State() = PDF_Input_State_Type{};
    PDF_Input_State_Type& st = PDF_Input_State();
    st.cell_text = "3.524 3.524 3.524 90 90 90";
    st.symbol_text = "F m -3 m";
    // The last line has no line end: it is read too.
    st.atom_text = "Atom Ni1  Ni  0.0 0.0 0.0 0.4 1.0\r\nAtom Ni2  Ni  0.5 0.5 0.5 0.4 0.001";
    st.output_name = (dir / "ni_plot.xtd").string();
  }
  fs::path dir;
};

TEST_F(PDF_Program_Input, WrittenFileReadsBackWithItsKeywords) {
  std::string error;
  PDF_Input_State().radiation = 2;
  ASSERT_TRUE(Write_PDF_Xtd_File(error)) << error;
  const std::string text = Read_Text_File(dir / "ni_plot.xtd");
  EXPECT_NE(text.find("PDF_RANGE    0.5000   0.0100  20.0000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("JOBTYPE X-rays\n"), std::string::npos);
  EXPECT_NE(text.find("Title   XTD-file created by Vistrell-2006:\n"), std::string::npos);
  EXPECT_NE(text.find("DELTAS   0.1000   0.2000"), std::string::npos);
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type group;
  quellix::atoms::Atom_List_Type atoms;
  quellix::structures::Reset_Error_Formats();
  quellix::structures::Read_Structure_File((dir / "ni_plot.xtd").string(), cell, group, atoms, "XTD");
  ASSERT_FALSE(quellix::structures::Err_Formats) << quellix::structures::Err_Formats_Mess;
  EXPECT_NEAR(cell.Lengths[0], 3.524f, 1e-4);
  ASSERT_EQ(atoms.Natoms, 2);
  EXPECT_NEAR(atoms.Atom[1].X[0], 0.5f, 1e-5);
  // The fields of the structure read back.
  PDF_Input_State().cell = cell;
  PDF_Input_State().group = group;
  PDF_Input_State().atoms = atoms;
  Put_Structure_Fields();
  EXPECT_EQ(PDF_Input_State().cell_text.substr(0, 12), "     3.52400");
  EXPECT_EQ(PDF_Input_State().atom_text.substr(0, 21), "Atom Ni1  Ni    0.000");
}

// The structure shown in the dialog and the run's values keep the digits their fields would round:
// the file written from a structure put in the fields, read back and put in the fields again, is
// the same file, with an occupancy of 1/48 (the fields gave it in five decimals, 0.02083), a cell
// edge of 5.431025 and a position of 0.123456 as they were, and a DAMP of 0.03125 and a negative
// DELTAS of -0.00125 as typed (four decimals wrote them 0.0312 and -0.0013).
TEST_F(PDF_Program_Input, AStructurePutInTheFieldsIsWrittenWithItsDigits) {
  PDF_Input_State_Type& st = PDF_Input_State();
  st.cell_text = "5.431025 5.431025 123456.789 90 90 105.125";
  st.symbol_text = "P 1";
  st.atom_text = "Atom Ni1  Ni  0.123456 0.00004 -0.0035 0.4 0.0208333";
  st.values[5] = 0.03125f;
  st.values[6] = -0.00125f;
  std::string error;
  ASSERT_TRUE(Write_PDF_Xtd_File(error)) << error;
  Put_Structure_Fields();
  ASSERT_TRUE(Write_PDF_Xtd_File(error)) << error;
  const std::string first = Read_Text_File(dir / "ni_plot.xtd");
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type group;
  quellix::atoms::Atom_List_Type atoms;
  quellix::structures::Reset_Error_Formats();
  quellix::structures::Read_Structure_File((dir / "ni_plot.xtd").string(), cell, group, atoms, "XTD");
  ASSERT_FALSE(quellix::structures::Err_Formats) << quellix::structures::Err_Formats_Mess;
  ASSERT_EQ(atoms.Natoms, 1);
  const auto near = [](float got, float want) { EXPECT_NEAR(got, want, 1.0e-6f * std::fabs(want)) << want; };
  near(cell.Lengths[0], 5.431025f);
  near(cell.Lengths[2], 123456.789f);
  near(cell.Angles[2], 105.125f);
  near(atoms.Atom[0].X[0], 0.123456f);
  near(atoms.Atom[0].X[1], 0.00004f);
  near(atoms.Atom[0].X[2], -0.0035f);
  near(atoms.Atom[0].Occ, 0.0208333f);
  std::istringstream lines(first);
  float damp = 0, delta1 = 0, delta2 = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("DAMP", 0) == 0) std::istringstream(line.substr(4)) >> damp;
    if (line.rfind("DELTAS", 0) == 0) std::istringstream(line.substr(6)) >> delta1 >> delta2;
  }
  near(damp, 0.03125f);
  near(delta1, -0.00125f);
  // Put in the fields from the file read back, the structure writes the same file again.
  st.cell = cell;
  st.atoms = atoms;
  Put_Structure_Fields();
  ASSERT_TRUE(Write_PDF_Xtd_File(error)) << error;
  EXPECT_EQ(Read_Text_File(dir / "ni_plot.xtd"), first);
}

TEST_F(PDF_Program_Input, RefusesShortCellsUnknownSymbolsAndEmptyPanels) {
  struct Case {
    std::string cell, symbol, atoms, error;
  } cases[] = {
      {"3.5 3.5 3.5", "F m -3 m", "Atom Ni Ni 0 0 0", "The cell needs six numbers: a b c alpha beta gamma"},
      {"3.5 3.5 3.5 90 90 90", "Q x y z", "Atom Ni Ni 0 0 0", "Wrong space-group symbol: Q x y z"},
      {"3.5 3.5 3.5 90 90 90", "F m -3 m", "no atoms here", "Error reading the atoms panel!"},
  };
  for (const Case& c : cases) {
    PDF_Input_State().cell_text = c.cell;
    PDF_Input_State().symbol_text = c.symbol;
    PDF_Input_State().atom_text = c.atoms;
    std::string error;
    EXPECT_FALSE(Write_PDF_Xtd_File(error));
    EXPECT_EQ(error, c.error);
  }
  EXPECT_FALSE(fs::exists(dir / "ni_plot.xtd"));
}

TEST_F(PDF_Program_Input, ImportOfAMissingFileStillMarksTheTitle) {
  std::string error;
  EXPECT_FALSE(Import_PDF_Structure((dir / "none.cif").string(), "CIF", error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(PDF_Input_State().imported);
  ASSERT_TRUE(Write_PDF_Xtd_File(error)) << error;
  EXPECT_NE(
      Read_Text_File(dir / "ni_plot.xtd").find("Title   XTD-file imported from file:" + (dir / "none.cif").string()),
      std::string::npos);
}

TEST_F(PDF_Program_Input, LongAtomPanelIsWrittenWhole) {
  // 250 atoms make a panel of over 8000 characters; the last line has no line end.
  std::string panel;
  for (int k = 1; k <= 250; ++k) {
    panel += "Atom Ni" + std::to_string(k) + "  Ni  0.1 0.2 " + std::to_string(k / 1000.0).substr(0, 5) + " 0.4 1.0";
    if (k < 250) panel += "\r\n";
  }
  ASSERT_GT(panel.size(), 8000u);
  PDF_Input_State().symbol_text = "P 1";
  PDF_Input_State().atom_text = panel;
  std::string error;
  ASSERT_TRUE(Write_PDF_Xtd_File(error)) << error;
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type group;
  quellix::atoms::Atom_List_Type atoms;
  quellix::structures::Reset_Error_Formats();
  quellix::structures::Read_Structure_File((dir / "ni_plot.xtd").string(), cell, group, atoms, "XTD");
  ASSERT_FALSE(quellix::structures::Err_Formats) << quellix::structures::Err_Formats_Mess;
  ASSERT_EQ(atoms.Natoms, 250);
  EXPECT_NEAR(atoms.Atom[249].X[2], 0.25f, 1e-5);
}

TEST_F(PDF_Program_Input, ProfileOfTheRunIsFoundByItsBaseName) {
  const std::string distance =
      "Pair distribution\n# R  G(R)\n Number of points: 2\nh1\nh2\n"
      "1.0 0.1 0.01 0.09\n1.1 0.2 0.01 0.19\n";
  struct Case {
    std::string xtd, prf, text;
    bool loads;
    std::string error;
  } cases[] = {
      {"abc_new.xtd", "abc.prf", distance, true, ""},       // the "_new" ending is not in the result's name
      {"multi.xtd", "multi_NP01.prf", distance, true, ""},  // a run of several patterns
      {"plain.xtd", "plain.prf", distance, true, ""},
      {"other.xtd", "someone.prf", distance, false, "PRF File not found"},
      {"broken.xtd", "broken.prf", "t\n 1 2 3\n", false, "Unknown PRF Format"},
  };
  const std::time_t started = std::time(nullptr) - 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xtd);
    Reset_Plotter_State();
    State().Dir_Separator = "/";
    State().Xspace = "2theta";
    std::ofstream(dir / c.prf) << c.text;
    std::string error;
    EXPECT_EQ(Load_PDF_Profile((dir / c.xtd).string(), started, error), c.loads) << error;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(State().nperfiles, c.loads ? 1 : 0);
    // The x space follows the profile only when it was read.
    EXPECT_EQ(State().Xspace, c.loads ? "Distance" : "2theta");
  }
}

#ifdef PELGRIN_EXE
TEST_F(PDF_Program_Input, PdfProgramRunsOnTheFileAndItsProfileLoads) {
  std::string error;
  PDF_Input_State().values[1] = 6.0f;  // a short r range keeps the run quick
  ASSERT_TRUE(Write_PDF_Xtd_File(error)) << error;
  State().Suite_Directory = fs::path(PELGRIN_EXE).parent_path().string();
  State().Pdf_Program_Exe = fs::path(PELGRIN_EXE).filename().string();
  State().Console_Prefix = "";
  const std::vector<std::string> argv = PDF_Run_Argv(PDF_Input_State().output_name, error);
  ASSERT_EQ(argv, (std::vector<std::string>{PELGRIN_EXE, "ni_plot.xtd", "calcp"}));
  const std::time_t started = std::time(nullptr) - 1;
  quellix::testing_support::Run_Tool(dir, argv[0], {argv.begin() + 1, argv.end()});
  ASSERT_TRUE(Load_PDF_Profile(PDF_Input_State().output_name, started, error))
      << error << Read_Text_File(dir / "screen.txt");
  const Diffraction_Pattern& pat = State().PAT[1];
  const Profile_PRF_Type& prf = State().Prf_Profiles[1];
  EXPECT_EQ(pat.scat_var, "Distance");
  EXPECT_GT(pat.n_points, 100);
  ASSERT_GT(prf.n_refl, 0) << Read_Text_File(dir / "ni_plot.prf").substr(0, 400);
  EXPECT_EQ((*prf.refl_label)[0].substr(0, 3), " d=");
  EXPECT_NE((*prf.refl_label)[0].find(" mult="), std::string::npos);
  EXPECT_EQ(State().Xspace, "Distance");
}

// The PDF program's profile and calculated G(r) on a grid of five decimals read back, through the
// plotter's profile reader and the library's XY reader, on the grid of the run: the profile
// wrote its G(r) columns over r's fifth decimal (1.00125 was read as 1.0012) and the calculated
// G(r) over its fourth and fifth (1.01375 as 1.013).
TEST_F(PDF_Program_Input, PdfProgramFilesOnAFineStepReadBackOnTheirGrid) {
  std::ofstream(dir / "fine.xtd") << "PATTERN_1  1.0\n"
                                     "JOBTYPE  X-rays\n"
                                     "PDF_RANGE 1.00125 0.0125 1.50125\n"
                                     "PHASE_1  1.0\n"
                                     "TITLE  Ni fcc\n"
                                     "CELL  3.5240  3.5240  3.5240  90.0  90.0  90.0\n"
                                     "SPGR  F m -3 m\n"
                                     "ATOM  Ni1  Ni  0.00000  0.00000  0.00000  0.4000  1.0000\n";
  ASSERT_EQ(quellix::testing_support::Run_Tool(dir, PELGRIN_EXE, {"fine", "calcp"}), 0)
      << Read_Text_File(dir / "screen.txt");
  Diffraction_Pattern profile;
  Profile_PRF_Type prf;
  int ierr = 0;
  std::string message;
  Read_Prf_File((dir / "fine.prf").string(), profile, prf, ierr, message, 256);
  ASSERT_EQ(ierr, 0) << message;
  quellix::patterns::Diffraction_Pattern calculated;
  quellix::patterns::Reset_Pattern_Error();
  quellix::patterns::Read_Pattern_File((dir / "fine_cmp_gr.dat").string(), calculated, "XYSIGMA");
  ASSERT_FALSE(quellix::patterns::Pattern_Error) << quellix::patterns::Pattern_Error_Message;
  for (const Diffraction_Pattern* p : {&profile, &calculated}) {
    ASSERT_EQ(p->n_points, 41);
    for (int i = 0; i < p->n_points; ++i) {
      const float r = 1.00125f + static_cast<float>(i) * 0.0125f;
      EXPECT_NEAR(p->x[i], r, 1.0e-6f * r) << i;
    }
  }
}
#endif

}  // namespace
