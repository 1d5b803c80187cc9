// The observation readers (single-crystal plain and ".int" forms, powder groups) with their
// listings, and the two result files: the scene file and the profile file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "metrics/cell.h"
#include "observations.h"
#include "optimizer_state.h"
#include "refinement_codes/atom_codes.h"
#include "refinement_codes/models.h"
#include "refinement_codes/parameter_list.h"
#include "result_files.h"
#include "scattering/structure_factors.h"
#include "spacegroups/set_spacegroup.h"
#include "structures/structure_dispatch.h"
#include "system/units.h"
#include "../common/tool_process.h"

namespace {

using namespace varcosin;
namespace fs = std::filesystem;
using quellix::testing_support::Read_Text_File;
namespace sys = quellix::system;

fs::path Folder() {
  const fs::path dir = fs::temp_directory_path() / ("varcosin_obs_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

fs::path Write_File(const std::string& name, const std::string& text) {
  const fs::path p = Folder() / name;
  std::ofstream(p) << text;
  return p;
}

void Tetragonal() {
  quellix::metrics::Set_Cell_From_Parameters({4.6f, 4.6f, 2.96f}, {90, 90, 90}, Cell);
  quellix::spacegroups::Set_SpaceGroup("P 42/m n m", SpG);
}

TEST(ObservationReaders, SingleCrystalForms) {
  Tetragonal();
  struct Case {
    const char* what;
    const char* name;
    std::string text;
    std::vector<std::array<int, 3>> order;  // indices in list order
    std::vector<float> fo;
  };
  const Case cases[] = {
      {"plain form, sorted by sin(theta)/lambda",
       "a.hkl",
       "2 0 0 10 1\n1 1 0 20 1\n0 0 1 -5 1\n",
       {{1, 1, 0}, {0, 0, 1}, {2, 0, 0}},
       {20, -5, 10}},
      {"int form keeps the file order",
       "a.int",
       "title\nformat\n1.5406 0 0\n2 0 0 10 1 0 0 0 39.2\n1 1 0 -20 1 0 0 0 27.4\n",
       {{2, 0, 0}, {1, 1, 0}},
       {10, 1.0e-5f}},
      {"capital INT is the plain form: its header ends the data",
       "b.INT",
       "title\nformat\n1.5406 0 0\n2 0 0 10 1 0 0 0 39.2\n",
       {},
       {}},
      {"data end at the first unreadable line", "c.hkl", "1 1 0 20 1\n1 0 x 3 1\n2 0 0 10 1\n", {{1, 1, 0}}, {20}},
  };
  for (const auto& c : cases) {
    Obs_Read_Error = false;
    Read_Reflection_Observations(Write_File(c.name, c.text).string(), Cell, SpG, true, Hkl);
    EXPECT_FALSE(Obs_Read_Error) << c.what;
    ASSERT_EQ(Hkl.Nref, static_cast<int>(c.order.size())) << c.what;
    double sum = 0;
    for (int k = 0; k < Hkl.Nref; ++k) {
      EXPECT_EQ(Hkl.Ref[k].H, (quellix::Vec3i{c.order[k][0], c.order[k][1], c.order[k][2]})) << c.what << " " << k;
      EXPECT_FLOAT_EQ(Hkl.Ref[k].Fo, c.fo[k]) << c.what << " " << k;
      sum += std::fabs(c.fo[k]);
    }
    EXPECT_NEAR(Sum_Obs, sum, 1e-4) << c.what;
  }
  // The ".int" form: wavelength and 2theta; sin(theta)/lambda from them.
  Read_Reflection_Observations(Write_File("d.int", "t\nf\n1.5406 0 0\n2 0 0 10 1 0 0 0 39.2\n").string(), Cell, SpG,
                               true, Hkl);
  EXPECT_FLOAT_EQ(Obs_Lambda, 1.5406f);
  ASSERT_EQ(Obs_Two_Theta.size(), 1u);
  EXPECT_NEAR(Hkl.Ref[0].S, std::sin(19.6 * M_PI / 180) / 1.5406, 1e-5);
  EXPECT_EQ(Hkl.Ref[0].Mult, 4);
  Read_Reflection_Observations((Folder() / "missing.hkl").string(), Cell, SpG, true, Hkl);
  EXPECT_TRUE(Obs_Read_Error);
  EXPECT_EQ(Obs_Read_Message, "  Error opening the file: " + (Folder() / "missing.hkl").string());
}

// An index beyond a thousand, or an observation that is not a finite number, stops the reading
// with the file's line: the phases of the structure factors would leave their integers.
TEST(ObservationReaders, IndicesAndObservationsBeyondTheirRangeNameTheirLine) {
  Tetragonal();
  struct Case {
    const char* name;
    std::string text;
    bool powder;
    std::string message;
  };
  const Case cases[] = {
      {"i.hkl", "1 1 0 20 1\n2147483647 0 0 10 1\n", false, " at line 2: its indices must lie within -1000 and 1000"},
      {"f.hkl", "1 1 0 inf 1\n", false, " at line 1: its numbers must be finite"},
      {"s.int", "t\nf\n1.5406 0 0\n2 0 0 10 nan 0 0 0 39.2\n", false, " at line 4: its numbers must be finite"},
      // An index given as nan or inf, which no integer reads, ended the list there.
      {"h.hkl", "1 1 0 20 1\nnan 0 0 10 1\n2 0 0 10 1\n", false, " at line 2: its numbers must be finite"},
      {"k.int", "t\nf\n1.5406 0 0\n2 inf 0 10 1 0 0 0 39.2\n", false, " at line 4: its numbers must be finite"},
      {"c.hkl", "1 1 0 50.0 2.0 1\n2 0 0 30.0 1.5 -Infinity\n", true, " at line 2: its numbers must be finite"},
      {"g.hkl", "1 1 0 50.0 2.0 1\n0 -1001 0 30.0 1.5 1\n", true,
       " at line 2: its indices must lie within -1000 and 1000"},
      // A '/' ends a line's numbers: "20/2" was read as 20, the sigma (or the group code) after it as 0.
      {"a.hkl", "1 1 0 20/2 1\n2 0 0 10 1\n", false, " at line 1: a '/' ends its numbers"},
      {"b.int", "t\nf\n1.5406 0 0\n2 0 0 10 1/2 0 0 0 39.2\n", false, " at line 4: a '/' ends its numbers"},
      {"d.hkl", "1 1 0 50.0 2.0 1\n2 0 0 30.0/2 1.5 1\n", true, " at line 2: a '/' ends its numbers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obs_Read_Error = false;
    const std::string file = Write_File(c.name, c.text).string();
    if (c.powder) Read_Powder_Observations(file, Cell, SpG, true, Obs_Groups, Hkl);
    else Read_Reflection_Observations(file, Cell, SpG, true, Hkl);
    EXPECT_TRUE(Obs_Read_Error);
    EXPECT_EQ(Obs_Read_Message, "  Error reading the file " + file + c.message);
    // Nothing of the refused file is left: no reflection, and no group naming one.
    EXPECT_EQ(Hkl.Nref, 0);
    EXPECT_TRUE(Hkl.Ref.empty());
    if (c.powder) {
      EXPECT_EQ(Obs_Groups.NGroups, 0);
    }
  }
}

TEST(ObservationReaders, PowderGroupsShareEquivalentReflections) {
  Tetragonal();
  // Group 1: 1 1 0 alone. Group 2: 2 0 0 and 0 2 0 (equivalent: one entry). Group 3: 1 0 1,
  // closed by its last line. The line after the last positive G belongs to no group.
  const std::string text =
      "1 1 0 50.0 2.0 1\n2 0 0 0.0 0.0 1\n0 2 0 30.0 1.5 1\n1 0 1 0 0 1\n0 1 1 12.0 1.0 1\n3 0 0 0 0 1\n";
  Obs_Read_Error = false;
  Read_Powder_Observations(Write_File("p.hkl", text).string(), Cell, SpG, true, Obs_Groups, Hkl);
  EXPECT_FALSE(Obs_Read_Error);
  ASSERT_EQ(Obs_Groups.NGroups, 3);
  EXPECT_FLOAT_EQ(Sum_Obs, 92.0f);
  EXPECT_EQ(Obs_Groups.Group[0].N, 1);
  EXPECT_EQ(Obs_Groups.Group[1].N, 2);
  EXPECT_EQ(Obs_Groups.Group[1].P[0], Obs_Groups.Group[1].P[1]);  // 2 0 0 and 0 2 0: one entry
  EXPECT_EQ(Obs_Groups.Group[2].P[0], Obs_Groups.Group[2].P[1]);  // 1 0 1 and 0 1 1 as well
  ASSERT_EQ(Hkl.Nref, 3);
  for (int k = 1; k < Hkl.Nref; ++k) EXPECT_LT(Hkl.Ref[k - 1].S, Hkl.Ref[k].S);
  // Listing with |Fc| = 1: the scale is Sum_Obs / 3 and the R-factor follows.
  for (auto& r : Hkl.Ref) r.Fc = 1.0f;
  const fs::path out = Folder() / "groups.out";
  ASSERT_EQ(sys::Open_Unit(61, out.string(), {sys::File_Status::Replace, sys::File_Action::Write}), 0);
  Write_Groups_ObsCalc(61, Obs_Groups, Hkl, "NUC");
  sys::Close_Unit(61);
  const std::string listing = Read_Text_File(out);
  EXPECT_NE(listing.find("    LIST OF OBSERVATIONS Gobs=Sum{|Fo|} AND STRUCTURE FACTORS(NEUTRONS)\n    ===="),
            std::string::npos);
  EXPECT_FLOAT_EQ(Scale_Factor, 92.0f / 3.0f);
  // Gobs/s = 1.630, 0.978, 0.391 against F = 1, 2, 2: R = 100 (0.630 + 1.022 + 1.609) / 3.
  EXPECT_NE(listing.find("  =>  R-Factor(%) (Sum {|Gobs-Sum{|Fc|}}/Sum{Gobs} =    108.69565"), std::string::npos)
      << listing;
}

TEST(ObservationListings, SingleCrystalDeltaInUnitsOfFo) {
  Tetragonal();
  Read_Reflection_Observations(Write_File("l.hkl", "1 1 0 10.0 0.5\n2 0 0 6.0 0.0\n").string(), Cell, SpG, true, Hkl);
  ASSERT_EQ(Hkl.Nref, 2);
  Hkl.Ref[0].Fc = 4.0f;
  Hkl.Ref[1].Fc = 3.5f;
  Scale_Factor = 2.0f;
  const fs::path out = Folder() / "single.out";
  ASSERT_EQ(sys::Open_Unit(62, out.string(), {sys::File_Status::Replace, sys::File_Action::Write}), 0);
  Write_Reflections_ObsCalc(62, Hkl);
  sys::Close_Unit(62);
  const std::string text = Read_Text_File(out);
  // Without a radiation code: the X-ray title without the empty lines before it.
  EXPECT_EQ(text.rfind("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)\n    =====", 0), 0u) << text;
  // |Fobs| = Fo / s, Delta = Fo - s Fc, Delta / max(SFo, 1e-4); no Delta/Sigma without a sigma.
  EXPECT_NE(text.find("   1   1   0    4     0.15372     5.00000     0.50000     4.00000     2.00000     4.00000"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   2   0   0    4     0.21739     3.00000     0.00000     3.50000    -1.00000\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  =>  R-Factor(%) (Sum {|Fo-Fc|}/Sum{|Fo|} =     18.75000"), std::string::npos);
}

// An observation of sigma 0 has no Delta/Sigma: its line ends after Delta, where Delta / 1e-4
// overflowed the column into asterisks; a positive sigma keeps its ratio. Fc of 6 and 143.4174
// against observations of 143.4174 and 6 make the scale 1.
TEST(ObservationListings, NoDeltaOverSigmaWithoutSigma) {
  Tetragonal();
  struct Case {
    const char* what;
    bool groups;
    const char* file;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"single crystal",
       false,
       "1 1 0 143.4174 0.0\n2 0 0 6.0 0.5\n",
       {"   1   1   0    4     0.15372   143.41740     0.00000     6.00000   137.41740\n",
        "   2   0   0    4     0.21739     6.00000     0.50000   143.41740  -137.41740  -274.83481\n"}},
      {"powder groups",
       true,
       "1 1 0 143.4174 0.0 1\n2 0 0 6.0 0.5 1\n",
       {std::string(29, ' ') + "   143.41740     0.00000     6.00000   137.41740\n",
        std::string(29, ' ') + "     6.00000     0.50000   143.41740  -137.41740  -274.83481\n"}},
  };
  for (const Case& c : cases) {
    const fs::path in = Write_File("nosigma.hkl", c.file);
    Obs_Read_Error = false;
    if (c.groups) Read_Powder_Observations(in.string(), Cell, SpG, true, Obs_Groups, Hkl);
    else Read_Reflection_Observations(in.string(), Cell, SpG, true, Hkl);
    ASSERT_FALSE(Obs_Read_Error) << c.what;
    ASSERT_EQ(Hkl.Nref, 2) << c.what;
    Hkl.Ref[0].Fc = 6.0f;
    Hkl.Ref[1].Fc = 143.4174f;
    Scale_Factor = 1.0f;
    const fs::path out = Folder() / "nosigma.out";
    ASSERT_EQ(sys::Open_Unit(63, out.string(), {sys::File_Status::Replace, sys::File_Action::Write}), 0);
    if (c.groups) Write_Groups_ObsCalc(63, Obs_Groups, Hkl, "NUC");
    else Write_Reflections_ObsCalc(63, Hkl);
    sys::Close_Unit(63);
    const std::string text = Read_Text_File(out);
    EXPECT_FLOAT_EQ(Scale_Factor, 1.0f) << c.what;
    EXPECT_EQ(text.find('*'), std::string::npos) << c.what << "\n" << text;
    for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << c.what << "\n" << text;
  }
}

TEST(ResultFiles, SceneFileDrawsTheConfigurationPassedAndLeavesTheModelAlone) {
  const fs::path xtd = Write_File("scene.xtd",
                                  "CELL 4.6 4.6 2.96 90 90 90\nSPGR P 42/m n m\nATOM Ti1 Ti 0 0 0 0.4 0.125\n"
                                  "ATOM O1 O 0.3 0.3 0 0.6 0.25\nVARY xyz O1 0 0.5 0.05 0\n");
  quellix::structures::File_Lines_Type lines;
  quellix::structures::Read_Structure_File(xtd.string(), Cell, SpG, A, "XTD", std::nullopt, nullptr, &lines);
  namespace rc = quellix::refinement_codes;
  rc::Allocate_Refinable_Parameters(22);
  rc::Reset_Refinement_Codes(&A);
  rc::Read_Refinement_Codes_Atoms(lines, 1, lines.NLines, A, SpG);
  ASSERT_EQ(rc::Refinable_Parameter_List.Param_Count, 1);
  struct Case {
    std::string commands;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"CONN Si O 0 2.1;POLY Si", {"CONN Si O 0 2.1", "POLY Si"}},
      {"", {""}},
      {"CONN Ti O 0 2.2 and a command longer than thirty", {"CONN Ti O 0 2.2 and a command"}},
  };
  for (const auto& c : cases) {
    const std::string request = (Folder() / "scene.orx").string() + "  " + c.commands;
    const float v[1] = {0.3123f};
    Write_ORX(request, v, 1.0f);
    const std::string text = Read_Text_File(Folder() / "scene.orx");
    EXPECT_NE(text.find("Atom O1                  O        0.31230     0.31230     0.00000    None"), std::string::npos)
        << text;
    std::string tail;
    for (const auto& e : c.expected) tail += e + "\n";
    EXPECT_NE(text.find("None                                    \n" + tail + "!\n"), std::string::npos) << c.commands;
  }
  EXPECT_FLOAT_EQ(rc::Refinable_Parameter_List.Param_Value[1], 0.3f);
  EXPECT_FLOAT_EQ(A.Atom[1].X[0], 0.3f);
}

TEST(ResultFiles, ProfileFileColumnsAndScale) {
  struct Case {
    float ymax;
    float factor;
    const char* first_line;
  };
  const Case cases[] = {
      {5.0e4f, 1.0f,
       "     10.0000\t 50000.0\t 25000.0\t 12500.0\t     0.0\n     10.0200\t     0.0\t     0.0\t-12500.0"},
      {5.0e5f, 1.0f, "     10.0000\t 500000.\t 250000.\t 125000.\t      0.\n"},
      // Two passes: the factor 0.01 brings the largest intensity to 2e5, written without decimals.
      {2.0e7f, 0.01f,
       "     10.0000\t 200000.\t 100000.\t  50000.\t      0.\n     10.0200\t      0.\t      0.\t -50000."},
  };
  quellix::metrics::Set_Cell_From_Parameters({4.6f, 4.6f, 2.96f}, {90, 90, 90}, Cell);
  for (const auto& c : cases) {
    Profile_Points.assign(2, {});
    Profile_Points[0].Yobs = c.ymax;
    Profile_Points[0].Ycal = 0.5f * c.ymax;
    Profile_Points[0].Two_Theta = 10.0f;
    Profile_Points[1].Yobs = 0.0f;
    Profile_Points[1].Two_Theta = 10.02f;
    Obs_Lambda = 1.5406f;
    Hkl = {};
    Hkl.Ref.push_back({});
    Hkl.Ref[0].H = {1, 1, 0};
    Hkl.Ref[0].S = std::sin(27.4f / 2 * static_cast<float>(M_PI) / 180) / 1.5406f;
    Hkl.Nref = 1;
    const std::string code = (Folder() / "profile").string();
    ASSERT_EQ(Write_Optimizer_PRF(code), 0);
    const std::string text = Read_Text_File(code + ".prf");
    EXPECT_NE(text.find("  1      2     1.54060     1.54060     0.00000     0.00000     0.00000    0\n"),
              std::string::npos);
    (void)c.factor;
    // The difference column is f (yobs - ycal) - y/4, with y = f ymax.
    EXPECT_NE(text.find(c.first_line), std::string::npos) << c.ymax << "\n" << text;
    EXPECT_NE(text.find("     27.4000\t        \t        \t        \t        \t       0\t(  1  1  0)\t  0  1"),
              std::string::npos)
        << text;
  }
  Profile_Points.clear();
}

}  // namespace

namespace {

// Lines of indices that the lattice centring forbids, as a hand-made file may hold them, get the
// structure factor 0 that the lattice gives them, beside the others' (one Fe at the origin of
// F m -3 m: F = 4 b for h, k, l all even or all odd).
TEST(ObservationReaders, LatticeForbiddenLinesGetZeroStructureFactors) {
  quellix::metrics::Set_Cell_From_Parameters({3.6f, 3.6f, 3.6f}, {90, 90, 90}, Cell);
  quellix::spacegroups::Set_SpaceGroup("F m -3 m", SpG);
  Read_Reflection_Observations(Write_File("fcc.hkl", "1 0 0 0.0 1\n1 1 1 14.3 1\n2 1 0 0.0 1\n2 0 0 14.3 1\n").string(),
                               Cell, SpG, true, Hkl);
  ASSERT_EQ(Hkl.Nref, 4);
  quellix::atoms::Atom_List_Type fe;
  fe.Atom.resize(1);
  fe.Natoms = 1;
  fe.Atom[0].Label = fe.Atom[0].Chem = fe.Atom[0].Sfac_Symbol = "Fe";
  fe.Atom[0].Occ = 1.0f / 48.0f;  // the site's share of the general position
  namespace sf = quellix::scattering;
  sf::Init_Structure_Factors(Hkl, fe, SpG, "NUC");
  ASSERT_FALSE(sf::SF_Error) << sf::SF_Error_Message;
  sf::Calc_Structure_Factors(fe, SpG, Hkl, "NUC");
  ASSERT_FALSE(sf::SF_Error) << sf::SF_Error_Message;
  for (const auto& r : Hkl.Ref) {
    SCOPED_TRACE(testing::Message() << r.H[0] << " " << r.H[1] << " " << r.H[2]);
    const bool allowed = (r.H[0] + r.H[1]) % 2 == 0 && (r.H[1] + r.H[2]) % 2 == 0;
    if (allowed) EXPECT_NEAR(r.Fc, 4 * 0.945f, 0.01f);
    else EXPECT_EQ(r.Fc, 0.0f);
  }
}

}  // namespace
