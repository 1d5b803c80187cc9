// Distance, angle and torsion restraints: residuals, their Jacobian rows against central
// differences, the pairs the sharpening factor's restraint mode takes, and a refinement on the
// restraints alone run as a process.
#include <gtest/gtest.h>

#include <sstream>

#include "pdf_fit.h"
#include "pdf_parameters.h"
#include "pelgrin_model.h"
#include "refinement_codes/parameter_list.h"
#include "refinement_codes/restraints.h"
#include "restraint_costs.h"
#include "sharpening.h"

namespace {

using namespace pelgrin_test;
using namespace pelgrin;

const std::string Molecule =
    "PHASE_1 1.0\nCELL 8.0 9.0 10.0 90 100 90\nSPGR P 1 21/c 1\n"
    "ATOM C1 C 0.10 0.20 0.30 1.0 1.0\nATOM C2 C 0.25 0.22 0.31 1.0 1.0\nATOM O1 O 0.30 0.10 0.35 1.0 1.0\n"
    "VARY xyz C1 C2 O1\n";

std::vector<float> Residuals(const std::vector<float>& x, int rows) {
  auto& list = quellix::refinement_codes::Refinable_Parameter_List;
  for (std::size_t k = 0; k < x.size(); ++k) list.Param_Value[k + 1] = x[k];
  Apply_Cell_Constraints("v");
  std::vector<float> f(rows);
  float s = 0;
  Distance_Restraints_Cost(Dist_First[1], Dist_First[1] + Dist_Count[1] - 1, 0, Phase_Cell[1], Phase_Atoms[1],
                           Phase_SpG[1], f, &s);
  Angle_Restraints_Cost(Angle_First[1], Angle_First[1] + Angle_Count[1] - 1, Dist_Count[1], Phase_Cell[1],
                        Phase_Atoms[1], Phase_SpG[1], f, &s);
  return f;
}

TEST(PelgrinRestraints, JacobianRowsAgreeWithCentralDifferences) {
  const fs::path dir = Fresh_Folder("restraints_jac_files");
  Write(dir / "mol.rst",
        "DFIX 1.40 0.01 C1 C2\nDFIX 2.90 0.02 O1 C1_2.555\nAFIX 120.0 0.5 C1 C2 O1\nAFIX 100.0 1.0 O1 C1 C2_2.556\n");
  ASSERT_TRUE(Load_Model("restraints_jac", Molecule + "RESTR_FILE " + (dir / "mol.rst").string() + "\n"));
  bool refine = false;
  Read_Codes_And_Conditions(refine);
  ASSERT_EQ(Dist_Count[1], 2);
  ASSERT_EQ(Angle_Count[1], 2);
  auto& list = quellix::refinement_codes::Refinable_Parameter_List;
  const int n = list.Param_Count, m = 4;
  ASSERT_EQ(n, 9);
  std::vector<float> x(list.Param_Value.begin() + 1, list.Param_Value.begin() + 1 + n);
  const std::vector<float> f0 = Residuals(x, m);
  // The first distance: C1-C2 of the given coordinates.
  const auto& r = quellix::refinement_codes::Restraint_Lists.Dist_Restraints[Dist_First[1]];
  EXPECT_NEAR(f0[0], (1.40f - r.Calc) / 0.01f, 1e-3);
  std::vector<float> fjac(m * n);
  float s = 0;
  Distance_Restraints_Cost(Dist_First[1], Dist_First[1] + 1, 0, Phase_Cell[1], Phase_Atoms[1], Phase_SpG[1], {}, &s,
                           fjac, m);
  Angle_Restraints_Cost(Angle_First[1], Angle_First[1] + 1, 2, Phase_Cell[1], Phase_Atoms[1], Phase_SpG[1], {}, &s,
                        fjac, m);
  for (int k = 0; k < n; ++k) {
    std::vector<float> t = x;
    const float h = 1e-3f;
    t[k] = x[k] + h;
    const std::vector<float> plus = Residuals(t, m);
    t[k] = x[k] - h;
    const std::vector<float> minus = Residuals(t, m);
    for (int i = 0; i < m; ++i) {
      const double fd = (static_cast<double>(plus[i]) - minus[i]) / (2 * h);
      EXPECT_NEAR(fjac[k * m + i], fd, 2e-3 * std::max(1.0, std::fabs(fd))) << "column " << k << " row " << i;
    }
  }
  Residuals(x, m);
}

TEST(PelgrinRestraints, TorsionDifferencesAreTakenOnTheCircle) {
  const fs::path dir = Fresh_Folder("restraints_torsion");
  const std::string four =
      "PHASE_1 1.0\nCELL 10 10 10 90 90 90\nSPGR P 1\n"
      "ATOM A B 0.0 0.1 0.0 1.0 1.0\nATOM B B 0.0 0.0 0.0 1.0 1.0\n"
      "ATOM C B 0.1 0.0 0.0 1.0 1.0\nATOM D B 0.1 -0.0999 0.001 1.0 1.0\n";
  // The four points make a torsion of about +-179.4 degrees; targets of 179 and -179 are both close.
  for (const char* target : {"179.0", "-179.0"}) {
    Write(dir / "t.rst", std::string("TFIX ") + target + " 1.0 A B C D\n");
    ASSERT_TRUE(Load_Model(std::string("torsion_") + target, four + "RESTR_FILE " + (dir / "t.rst").string() + "\n"));
    bool refine = false;
    Read_Codes_And_Conditions(refine);
    ASSERT_EQ(quellix::refinement_codes::Restraint_Lists.N_Torsion_Restr, 1);
    float sum = 0;
    Torsion_Restraints_Cost(Phase_Cell[1], Phase_Atoms[1], Phase_SpG[1], sum);
    EXPECT_LT(sum, 4.0f) << target << " calc " << quellix::refinement_codes::Restraint_Lists.Torsion_Restraints[1].Calc;
  }
}

// The restraint mode of the sharpening factor on a three-atom molecule in P 1 (C1-C2 1.40 A,
// C2-O1 1.20 A along one line): the pairs that a distance restraint names within 0.5 A of its
// target are marked and listed, in the order of their atoms; with no distance restraint in the
// file the mode lists nothing after the file's headings.
TEST(PelgrinSharpening, RestraintModeTakesThePairsOfTheDistanceRestraints) {
  struct Pair {
    int restraint, i, j;
    double target, d;
  };
  struct Case {
    const char* name;
    std::string restraints;  // the restraint file, none when empty
    bool headings;
    std::vector<Pair> pairs;
  };
  const std::vector<Case> cases = {
      {"no restraint file", "", false, {}},
      {"an angle restraint only", "AFIX 180.0 1.0 C1 C2 O1\n", false, {}},
      {"two bonds",
       "DFIX 1.20 0.01 C2 O1\nDFIX 1.45 0.01 C1 C2\n",
       true,
       {{2, 1, 2, 1.45, 1.40}, {1, 2, 3, 1.20, 1.20}}},
      {"a target 0.5 A away", "DFIX 1.90 0.01 C1 C2\n", true, {}},
  };
  const std::string heading = " DISTANCES TO WHICH A SHARPENING FACTOR IS APPLIED\n " + std::string(49, '=') + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Fresh_Folder("sharpening_restraints");
    std::string file =
        "PHASE_1 1.0\nCELL 10.0 10.0 10.0 90 90 90\nSPGR P 1\n"
        "ATOM C1 C 0.10 0.20 0.30 1.0 1.0\nATOM C2 C 0.24 0.20 0.30 1.0 1.0\nATOM O1 O 0.36 0.20 0.30 1.0 1.0\n"
        "SHARPF 0.8\nMODEL_SHARPF exponent restr_dist list\n";
    if (!c.restraints.empty()) {
      Write(dir / "mol.rst", c.restraints);
      file += "RESTR_FILE " + (dir / "mol.rst").string() + "\n";
    }
    ASSERT_TRUE(Load_Model("sharpening_model", file));
    bool refine = false;
    Read_Codes_And_Conditions(refine);
    ASSERT_TRUE(Write_Dist_Sharp);
    Write_Distance_Restraints_List(Sharp_Dist_Set, (dir / "mol").string(), true);
    const std::string listing = Read(dir / "mol_dist_sharp.out");
    ASSERT_EQ(listing.rfind(heading, 0), 0u) << listing;
    std::istringstream lines(listing.substr(heading.size()));
    std::vector<std::string> rest;
    for (std::string line; std::getline(lines, line);) rest.push_back(line);
    ASSERT_EQ(rest.size(), c.headings ? 3 + c.pairs.size() : 0u) << listing;
    int marked = 0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) marked += Is_Sharpened(1, j, i) ? 1 : 0;
    EXPECT_EQ(marked, static_cast<int>(c.pairs.size()));
    if (!c.headings) continue;
    EXPECT_EQ(rest[0], "Mode  :Restr_Dist");
    EXPECT_EQ(rest[1], "Model :EXPONENT  ");
    EXPECT_EQ(rest[2].rfind("   Ndist  N_rest   Num(i)  Num(j) Numr(i1) Numr(i2)  Atm(i)-Lab", 0), 0u);
    const char* labels[] = {"", "C1", "C2", "O1"};
    for (std::size_t k = 0; k < c.pairs.size(); ++k) {
      const Pair& want = c.pairs[k];
      std::istringstream row(rest[3 + k]);
      int count = 0, restraint = 0, i = 0, j = 0, r1 = 0, r2 = 0;
      std::string l1, l2, word1, word2;
      double target = 0, d = 0, factor = 0;
      row >> count >> restraint >> i >> j >> r1 >> r2 >> l1 >> l2 >> target >> d >> word1 >> word2 >> factor;
      EXPECT_EQ(count, static_cast<int>(k) + 1);
      EXPECT_EQ(restraint, want.restraint);
      EXPECT_EQ(i, want.i);
      EXPECT_EQ(j, want.j);
      EXPECT_EQ(r1, want.i);
      EXPECT_EQ(r2, want.j);
      EXPECT_TRUE(Is_Sharpened(1, j, i));
      EXPECT_EQ(l1, labels[want.i]);
      EXPECT_EQ(l2, labels[want.j]);
      EXPECT_NEAR(target, want.target, 1e-4);
      EXPECT_NEAR(d, want.d, 1e-4);
      EXPECT_NEAR(factor, 1.0 - std::exp(-0.8 * want.d), 1e-5);
    }
  }
}

TEST(PelgrinRestraints, ProgressLinesFollowTheKindsOfRestraintsInUse) {
  // Iteration 7, R-F 12.3456, chi2 2.5, distance sum 0.0125, angle sum 123.4: F8.3 and G11.4
  // fields (fixed form and four blanks from 0.1 up, exponent form below). The iteration stands
  // in three columns right after the label: "    Iteration: " + "  7", or "    Iteration:" +
  // "  7" on the screen when both kinds of restraint have rows.
  struct Case {
    Restraint_Kinds kinds;
    std::string screen, listing;
  };
  const std::string head = "  7  R-F(Sum(|Gobs-Gcal|)/Sum|Gobs|):";
  const std::string fit = "  12.346  Chi2=  2.500    ";
  const std::string rd = "  Rest_dist: 0.1250E-01", ra = "  Rest_ang:  123.4    ";
  const Case cases[] = {
      {{false, false, false}, "    Iteration: " + head + " " + fit, " => Iteration: " + head + " " + fit},
      {{true, true, true}, "    Iteration:" + head + fit + rd + ra, "    Iteration: " + head + fit + rd + ra},
      {{true, true, false}, "    Iteration: " + head + fit + rd, "    Iteration: " + head + fit + rd},
      {{true, false, true}, "    Iteration: " + head + fit + ra, "    Iteration: " + head + fit + ra},
      {{true, false, false}, "", ""},
  };
  for (const Case& c : cases) {
    const Fit_Progress_Lines lines = Fit_Progress(7, 12.3456f, 2.5f, 0.0125f, 123.4f, c.kinds);
    EXPECT_EQ(lines.screen, c.screen);
    EXPECT_EQ(lines.listing, c.listing);
  }
}

TEST(PelgrinRestraints, RefinementOnTheRestraintsAlone) {
  // The pattern is switched off: three distance restraints hold the free atom C2 between C1 and
  // O1, whose distance (2.6 A) the two targets 1.40 and 1.20 fill; the fit meets them.
  const fs::path dir = Fresh_Folder("restraints_only");
  fs::copy_file(Example("ni_obs.gr"), dir / "ni_obs.gr");
  Write(dir / "mol.rst", "DFIX 1.40 0.01 C1 C2\nDFIX 1.20 0.01 C2 O1\nDFIX 2.60 0.01 C1 O1\n");
  Write(dir / "mol.xtd",
        "PATTERN_1 1.0\nPDFGETFILE ni_obs.gr\nPDFFORMAT XYSIGMA\nPDF_RANGE 1.5 0.01 20.0\nPATT_NOACTIVE\n"
        "PHASE_1 1.0\nCELL 10.0 10.0 10.0 90 90 90\nSPGR P 1\n"
        "ATOM C1 C 0.10 0.20 0.30 1.0 1.0\nATOM C2 C 0.25 0.23 0.31 1.0 1.0\nATOM O1 O 0.36 0.20 0.30 1.0 1.0\n"
        "RESTR_FILE mol.rst\nVARY xyz C2\nlsq_conditions\nmaxfun 200\nend\n");
  ASSERT_EQ(Run_Pelgrin(dir, {"mol"}), 0) << Read(dir / "screen.txt");
  const std::string listing = Read(dir / "mol_pdf.out");
  EXPECT_NE(listing.find(" => Refinement to be performed ONLY on RESTRAINTS"), std::string::npos);
  // Distance restraints only: the progress lines carry the distance sum and no angle sum, on the
  // screen and in the listing alike.
  for (const std::string& text : {Read(dir / "screen.txt"), listing}) {
    std::istringstream lines(text);
    int progress = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("Chi2=") == std::string::npos) continue;
      ++progress;
      EXPECT_EQ(line.rfind("    Iteration: ", 0), 0u) << line;
      EXPECT_NE(line.find("  Rest_dist:"), std::string::npos) << line;
      EXPECT_EQ(line.find("Rest_ang:"), std::string::npos) << line;
    }
    EXPECT_GT(progress, 0) << text;
  }
  // C2 ends on the line C1-O1, 1.40 A from C1: x = 0.10 + 0.14 = 0.24, y = 0.20, z = 0.30.
  const std::string out = Read(dir / "mol_new.xtd");
  const std::size_t at = out.find("C2");
  ASSERT_NE(at, std::string::npos);
  std::istringstream line(out.substr(at + 2));
  std::string chem;
  double x = 0, y = 0, z = 0;
  line >> chem >> x >> y >> z;
  EXPECT_NEAR(x, 0.24, 2e-3);
  EXPECT_NEAR(y, 0.20, 2e-3);
  EXPECT_NEAR(z, 0.30, 2e-3);
}

}  // namespace
