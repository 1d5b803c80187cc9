// The keyword reader: every keyword of the pattern and phase blocks read into the model, the
// block ranges, the super-cell atoms with their parents, formulas and densities.
#include <gtest/gtest.h>

#include <functional>

#include "pelgrin_model.h"
#include "text_utilities.h"

namespace {

using namespace pelgrin_test;
using namespace pelgrin;

// Runs short keyword texts through Load_Model and compares the global model it fills with values
// worked out by hand. Pattern and phase arrays are indexed from 1, and a new load replaces what
// the previous one left, so checks have to follow directly after their own load. One test reads a
// corpus file with two patterns and two phases, and a table of variants reuses the nickel phase
// below. The rest check restraint switches, the formula and density helpers on a bare atom list,
// and a load that must fail.
const std::string Ni = "CELL 3.524 3.524 3.524 90 90 90\nSPGR F m -3 m\nATOM Ni1 Ni 0 0 0 0.4 1.0\n";

TEST(PelgrinInput, EveryKeywordOfATwoPatternTwoPhaseFile) {
  ASSERT_TRUE(Load_Model("two", Read(fs::path(TARNVALE_SOURCE_DIR) / "fuzz/corpus/pelgrin/rutile_two.xtd")));
  ASSERT_EQ(N_Patterns, 2);
  ASSERT_EQ(N_Phases, 2);
  const PDF_Pattern_Type& p1 = PDF_Patterns[1];
  EXPECT_FLOAT_EQ(p1.Weight, 0.25f);
  EXPECT_FLOAT_EQ(PDF_Patterns[2].Weight, 0.75f);
  EXPECT_EQ(p1.Title, "two patterns");
  EXPECT_EQ(p1.Radiation, 1);
  EXPECT_EQ(PDF_Patterns[2].Radiation, 0);
  EXPECT_EQ(p1.Pdf_File, "rut.gr");
  EXPECT_EQ(p1.Pdf_Format, "xysigma");
  EXPECT_FLOAT_EQ(p1.Rmin, 1.0f);
  EXPECT_FLOAT_EQ(p1.Step, 0.02f);
  EXPECT_FLOAT_EQ(p1.Rmax, 8.0f);
  // Both ends of the range are points: (8 - 1) / 0.02 = 350 steps give 351 points.
  EXPECT_EQ(p1.Npts, 351);
  EXPECT_FLOAT_EQ(p1.Scale, 1.2f);
  EXPECT_FLOAT_EQ(p1.Sig_Scale, 0.1f);
  EXPECT_FLOAT_EQ(p1.Qdamp, 0.03f);
  EXPECT_FLOAT_EQ(p1.Sig_Qdamp, 0.01f);
  EXPECT_FLOAT_EQ(p1.Qbroad, 0.01f);
  EXPECT_FLOAT_EQ(p1.Qmax, 25.0f);
  EXPECT_TRUE(p1.Qmax_Large);
  EXPECT_TRUE(p1.Modif_Given);
  EXPECT_FLOAT_EQ(p1.Modif[1], 8.0f);
  EXPECT_EQ(Max_Global_Iter, 3);
  EXPECT_TRUE(Pattern_Active[1]);
  EXPECT_FALSE(Pattern_Active[2]);
  EXPECT_FLOAT_EQ(R_Max_All, 20.0f);  // pattern 2 keeps the default range

  const PDF_Phase_Type& f1 = PDF_Phases[1];
  EXPECT_FLOAT_EQ(f1.Conc, 0.7f);
  EXPECT_FLOAT_EQ(PDF_Phases[2].Conc, 0.3f);
  EXPECT_EQ(f1.Title, "rutile");
  EXPECT_EQ(f1.Supcel, (std::array<int, 3>{2, 1, 1}));
  EXPECT_TRUE(List_Supercell);
  // The stored cell is already the super-cell: a = 2 * 4.5937 = 9.1874, while c keeps its single
  // length because SUPCEL is 2 1 1.
  EXPECT_NEAR(Phase_Cell[1].Lengths[0], 9.1874f, 1e-4);
  EXPECT_NEAR(Phase_Cell[1].Lengths[2], 2.9587f, 1e-5);
  EXPECT_FLOAT_EQ(f1.Delta1, 0.2f);
  EXPECT_FLOAT_EQ(f1.Delta2, 0.1f);
  EXPECT_FLOAT_EQ(f1.Sharpf, 0.8f);
  EXPECT_FLOAT_EQ(f1.Sig_Sharpf, 0.1f);
  EXPECT_TRUE(Sharpf_Given[1]);
  EXPECT_FALSE(Sharpf_Given[2]);
  EXPECT_EQ(Sharp_Model[1], "EXPONENT");
  EXPECT_EQ(Sharp_Dist_Set[1], 3);
  EXPECT_TRUE(Write_Dist_Sharp);
  EXPECT_EQ(f1.Size_N, 5);
  EXPECT_FLOAT_EQ(f1.Size, 40.0f);
  EXPECT_FLOAT_EQ(f1.Rcut, 3.0f);
  EXPECT_FLOAT_EQ(f1.Sratio, 0.8f);
  EXPECT_FLOAT_EQ(f1.Dns, 4.25f);
  EXPECT_EQ(N_ORX_Cmd, 1);
  EXPECT_EQ(ORX_Cmd[1], "BOX -0.2 1.2 -0.2 1.2 -0.2 1.2");
  EXPECT_EQ(f1.N_Pairs, 3);
  // Formula from the atoms, the count right after the symbol; DNS gives the number density.
  EXPECT_EQ(f1.Formula, "Ti2.000O4.000");
  // Number density is the mass density times 0.60221 over the mean atomic mass: 4.25 * 0.60221 /
  // 26.62 = 0.0961 atoms per cubic angstrom.
  EXPECT_NEAR(f1.Num_Dens, 4.25 * 0.60221 / ((47.867 + 2 * 15.999) / 3.0), 2e-4);
  EXPECT_EQ(PDF_Phases[2].Formula, "Ni");
  // Here the density follows from the cell content: 4 nickel atoms in 43.76 cubic angstroms give
  // 0.0914.
  EXPECT_NEAR(PDF_Phases[2].Num_Dens, 4.0 / (3.524 * 3.524 * 3.524), 1e-6);
  // Mean scattering weights: neutrons for pattern 1, X-rays for pattern 2.
  EXPECT_NEAR(f1.Mean_Scatt[1], (2 * -0.3438 + 4 * 0.5803) / 6.0, 1e-5);
  // The X-ray weights are the atomic numbers: (44 + 32) / 6 = 12.67.
  EXPECT_NEAR(f1.Mean_Scatt[2], (2 * 22 + 4 * 8) / 6.0, 1e-5);

  // Super-cell atoms: 6 per cell, two cells along a, each knowing its parent and operator.
  const auto& sc = Supercell_Atoms[1];
  ASSERT_EQ(sc.Natoms, 12);
  EXPECT_EQ(sc.Atom[0].Label, "Ti1_001_000000");
  EXPECT_EQ(sc.Atom[6].Label, "Ti1_001_010000");
  // Atoms 6 to 11 fill the second cell, so index 8 is its first oxygen: 0.3048 moves one cell
  // along a and is then divided by the doubled length, giving 0.6524.
  EXPECT_NEAR(sc.Atom[8].X[0], (1.0f + 0.3048f) / 2.0f, 1e-6);
  EXPECT_EQ(Supercell_Parent[1][1], 1);
  // Parents are numbered from 1 in atom-list order. Titanium fills two sites of the cell, so the
  // third entry already belongs to O1.
  EXPECT_EQ(Supercell_Parent[1][3], 2);
  EXPECT_EQ(Supercell_Op[1][1], 1);
  for (int m = 0; m < sc.Natoms; ++m) EXPECT_FLOAT_EQ(sc.Atom[m].Occ, 1.0f);
}

// One row of the table: the name labels both the failure trace and the loaded model, and check
// takes no arguments because it reads the global model left by the load.
struct Input_Case {
  const char* name;
  std::string file;
  std::function<void()> check;
};

TEST(PelgrinInput, KeywordVariants) {
  // Position decides which block a line belongs to: the cases put pattern keywords before this
  // text and phase keywords after it.
  const std::string ph = "PHASE_1 1.0\n" + Ni;
  std::string orx;
  // Sixteen commands, one more than the model keeps, each with its own last number so that the
  // survivor in the last slot can be told apart.
  for (int i = 1; i <= 16; ++i) orx += "ORX_CMD CONN Ni Ni 0 " + std::to_string(i) + "\n";
  // Several rows sit on either side of a limit: QMAX counts as large above 3.0 but not at it, and
  // SPHSIZE 2.5 rounds to 3 while 2.4 ends up as 5.
  const std::vector<Input_Case> cases = {
      {"range_defaults", "PDF_RANGE 1.0 0.02\n" + ph,
       [] {
         // Two numbers are not enough for a range, so the whole line is dropped and the defaults
         // stay: (20 - 0.1) / 0.01 + 1 = 1991 points.
         EXPECT_FLOAT_EQ(PDF_Patterns[1].Rmin, 0.1f);
         EXPECT_EQ(PDF_Patterns[1].Npts, 1991);
       }},
      {"range", "PDF_RANGE 1.0 0.02 30.0\n" + ph, [] { EXPECT_EQ(PDF_Patterns[1].Npts, 1451); }},
      {"qmax_3", "QMAX 3.0\n" + ph, [] { EXPECT_FALSE(PDF_Patterns[1].Qmax_Large); }},
      {"qmax_301", "QMAX 3.01\n" + ph, [] { EXPECT_TRUE(PDF_Patterns[1].Qmax_Large); }},
      {"jobtype", "JOBTYPE neutrons\n" + ph, [] { EXPECT_EQ(PDF_Patterns[1].Radiation, 1); }},
      {"format_comment", "PDFFORMAT ! nothing\nPDFGETFILE\n" + ph,
       [] {
         // A comment mark straight after the keyword leaves the format empty, whereas a missing
         // file name is replaced by a default one.
         EXPECT_EQ(PDF_Patterns[1].Pdf_Format, "");
         EXPECT_EQ(PDF_Patterns[1].Pdf_File, "pdf_pattern.dat");
       }},
      {"no_blocks", "TITLE one title\n" + Ni,
       [] {
         // Without PATTERN or PHASE lines the whole text serves as one pattern block and one phase
         // block, which is why a single TITLE reaches both.
         EXPECT_EQ(N_Patterns, 1);
         EXPECT_EQ(N_Phases, 1);
         EXPECT_EQ(PDF_Patterns[1].Title, "one title");
         EXPECT_EQ(PDF_Phases[1].Title, "one title");
       }},
      {"sharp_exponent", ph + "MODEL_SHARPF exponent\n",
       [] {
         EXPECT_EQ(Sharp_Model[1], "EXPONENT");
         EXPECT_EQ(Sharp_Dist_Set[1], 4);
         EXPECT_FALSE(Write_Dist_Sharp);
       }},
      {"sharp_gauss", ph + "MODEL_SHARPF gauss intra_dist\n",
       [] {
         // An unknown model word leaves the model at Factor, yet the distance word after it is
         // still read and selects set 2.
         EXPECT_EQ(Sharp_Model[1], "Factor");
         EXPECT_EQ(Sharp_Dist_Set[1], 2);
       }},
      {"size_25", ph + "SPHSIZE 2.5 40\n", [] { EXPECT_EQ(PDF_Phases[1].Size_N, 3); }},
      {"size_24", ph + "SPHSIZE 2.4 40\n", [] { EXPECT_EQ(PDF_Phases[1].Size_N, 5); }},
      {"orx_16", ph + orx,
       [] {
         // The count stops at 15 and the sixteenth command takes the place of the fifteenth.
         EXPECT_EQ(N_ORX_Cmd, 15);
         EXPECT_EQ(ORX_Cmd[15], "CONN Ni Ni 0 16");
       }},
      {"supcel_without_flag", ph + "SUPCEL 2 2 2\n",
       [] {
         // SUPCEL needs a word after its three numbers; without it the line has no effect and the
         // four atoms of the single F cell remain.
         EXPECT_EQ(PDF_Phases[1].Supcel, (std::array<int, 3>{1, 1, 1}));
         EXPECT_EQ(Supercell_Atoms[1].Natoms, 4);
       }},
      {"rcut_from_range", "BROAD 0.01\nPDF_RANGE 1 0.01 15\n" + ph, [] { EXPECT_FLOAT_EQ(PDF_Phases[1].Rcut, 15.0f); }},
      {"rcut_stays", ph, [] { EXPECT_FLOAT_EQ(PDF_Phases[1].Rcut, 0.0f); }},
      // The last line of the file belongs to the last phase block.
      {"last_line", ph + "DNS 8.9", [] { EXPECT_FLOAT_EQ(PDF_Phases[1].Dns, 8.9f); }},
      {"hydrate_formula", ph + "CHEM_FORM Ni (Ni)2\n", [] { EXPECT_EQ(PDF_Phases[1].Formula, "Ni (Ni)2"); }},
  };
  for (const Input_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed load ends the test here, since check would otherwise judge a model that was not
    // read properly.
    ASSERT_TRUE(Load_Model(std::string("variant_") + c.name, c.file));
    c.check();
  }
}

TEST(PelgrinInput, RestraintSwitchesFollowTheirFile) {
  const fs::path dir = Fresh_Folder("restraints_file");
  Write(dir / "ni.rst", "DFIX 2.49 0.01 Ni1 Ni1_1.556\n");
  const std::string rst = (dir / "ni.rst").string();
  // NOREST_DIST comes first here, and the later RESTR_FILE line switches it off again.
  ASSERT_TRUE(Load_Model("restr_before", "PHASE_1 1.0\n" + Ni + "NOREST_DIST\nRESTR_FILE " + rst + "\n"));
  EXPECT_TRUE(Restr_Active[1]);
  EXPECT_FALSE(NoRest_Dist[1]);
  EXPECT_EQ(Restr_Lines[1].NLines, 1);
  // In the opposite order the switch survives, so the later of the two lines decides.
  ASSERT_TRUE(Load_Model("restr_after", "PHASE_1 1.0\n" + Ni + "RESTR_FILE " + rst + "\nNOREST_DIST\n"));
  EXPECT_TRUE(NoRest_Dist[1]);
}

TEST(PelgrinInput, FormulaAndDensitiesOfAnAtomList) {
  // The list is still empty: the formula must be cleared, not left at its old text.
  quellix::atoms::Atom_List_Type atoms;
  std::string text = "x";
  Build_Chemical_Formula(atoms, 1, text);
  EXPECT_EQ(text, "");
  // Starting from -1 shows that an empty list makes the function assign zeros.
  float rho = -1, mass = -1;
  Calc_Densities(atoms, 1, 100.0f, rho, mass);
  EXPECT_EQ(rho, 0.0f);
  EXPECT_EQ(mass, 0.0f);
  quellix::atoms::Allocate_Atom_List(3, atoms);
  const char* chem[] = {"C", "O", "O"};
  for (int k = 0; k < 3; ++k) {
    atoms.Atom[k].Chem = chem[k];
    atoms.Atom[k].Occ = 1.0f;
  }
  // Neighbouring atoms of the same symbol are summed into one term, hence O2.000 for the two
  // oxygens.
  Build_Chemical_Formula(atoms, 1, text);
  EXPECT_EQ(text, "C1.000O2.000");
  // The second argument multiplies the content of the list: 2 * 3 atoms in a volume of 100 give
  // 0.06.
  Calc_Densities(atoms, 2, 100.0f, rho, mass);
  EXPECT_FLOAT_EQ(rho, 6.0f / 100.0f);
  EXPECT_NEAR(mass, 1.66058 * 2 * (12.011 + 2 * 15.999) / 100.0, 2e-3);
}

TEST(PelgrinInput, SpeciesMismatchFailsTheReader) {
  // The formula names oxygen, which the atom list does not have. The accepted Ni (Ni)2 case shows
  // that differing counts alone do not fail the load.
  EXPECT_FALSE(Load_Model("mismatch", "PHASE_1 1.0\n" + Ni + "CHEM_FORM NiO\n"));
}

}  // namespace
