// The refinement run end to end, the updated keyword file read back into the same model, the
// parameter list with its conditions, and the cell constraints of each crystal system.
#include <gtest/gtest.h>

#include <regex>

#include "pdf_parameters.h"
#include "pelgrin_model.h"
#include "refinement_codes/parameter_list.h"
#include "xtd_update.h"

namespace {

using namespace pelgrin_test;
using namespace pelgrin;

// The value and deviation of a "value(deviation)" field after the keyword of a line.
std::pair<double, double> Value_After(const std::string& text, const std::string& key) {
  // The key goes into the pattern unescaped, and the search returns the first hit in the text, so
  // callers with several patterns must pass one block at a time. A number without a bracketed
  // deviation does not match.
  const std::regex re(key + R"(\s+(-?[0-9.]+)\(([0-9]+)\))");
  std::smatch m;
  // A deviation of -1 marks a field that was not found, which no real field can give.
  if (!std::regex_search(text, m, re)) return {0, -1};
  const std::string v = m[1];
  const std::size_t dot = v.find('.');
  // The bracket counts units of the last decimal: 0.8012(15) has 4 decimals, so the deviation is
  // 15 * 0.0001 = 0.0015.
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(v.size() - dot - 1);
  return {std::stod(v), std::stod(m[2]) * std::pow(10.0, -decimals)};
}

TEST(PelgrinRefinement, RecoversScaleDampingAndCellOfTheNoisyNickel) {
  const fs::path dir = Fresh_Folder("fit");
  // The run writes its results beside its input, so it works on copies in a folder of its own and
  // the examples stay untouched.
  for (const char* f : {"ni_fit.xtd", "ni_obs.gr"}) fs::copy_file(Example(f), dir / f);
  ASSERT_EQ(Run_Pelgrin(dir, {"ni_fit"}), 0) << Read(dir / "screen.txt");
  for (const char* f : {"ni_fit_new.xtd", "ni_fit.cif", "ni_fit.vesta", "ni_fit.prf", "ni_fit_pdf.out"})
    EXPECT_TRUE(fs::exists(dir / f)) << f;
  const std::string out = Read(dir / "ni_fit_new.xtd");
  EXPECT_NE(out.find("! => Current Chi2: "), std::string::npos);
  // The data were made with scale 0.8, Qdamp 0.03 and a = 3.524 (scripts/examples/make_pelgrin_example.py).
  const auto [scale, s_scale] = Value_After(out, "SCALE_FACTOR");
  const auto [damp, s_damp] = Value_After(out, "DAMP");
  const auto [a, s_a] = Value_After(out, "Cell");
  // Positive deviations are required first: they show that the fields were found and that these
  // parameters were really refined.
  ASSERT_GT(s_scale, 0);
  ASSERT_GT(s_damp, 0);
  ASSERT_GT(s_a, 0);
  // The tolerance is three times the deviation the fit itself reports, so this tests the error
  // estimate along with the value.
  EXPECT_NEAR(scale, 0.8, 3 * s_scale);
  EXPECT_NEAR(damp, 0.03, 3 * s_damp);
  EXPECT_NEAR(a, 3.524, 3 * s_a);
  EXPECT_NE(Read(dir / "ni_fit.vesta").find("IMPORT_STRUCTURE\nni_fit.cif"), std::string::npos);
  EXPECT_NE(Read(dir / "ni_fit.cif").find("_cell_length_a"), std::string::npos);

  // The updated file starts a run of its own that reads the same model: its code holds "_new",
  // so that run overwrites it and names its results from ni_fit.
  ASSERT_EQ(Run_Pelgrin(dir, {"ni_fit_new"}), 0) << Read(dir / "screen.txt");
  const std::string again = Read(dir / "ni_fit_new.xtd");
  // The second fit starts from the refined values and must stay there within the same error.
  EXPECT_NEAR(Value_After(again, "SCALE_FACTOR").first, scale, 3 * s_scale);
  EXPECT_NEAR(Value_After(again, "Cell").first, a, 3 * s_a);
}

// The updated file gives the range and the pattern's weight as held: a step of 0.005 and limits
// of three or four decimals in the fields of two that the range is written in were written 0.00
// and rounded, and a run of the updated file stopped on a step of 0 (" PDF_RANGE needs Rmin <
// Rmax and a positive step"); a weight of 0.125 was written 0.13 (or 0.12).
TEST(PelgrinRefinement, TheUpdatedFileKeepsARangeWithMoreDecimalsThanItsFields) {
  // The first pattern has more decimals than two-decimal fields can hold, in the weight, both
  // limits and the step. The second pattern is coarse, so the two kinds of range are written to
  // the same file.
  const std::string text =
      "PATTERN_1 0.125\nTITLE fine grid\nRADIATION N\nPDF_RANGE 1.505 0.005 19.9975\nSCALE_FACTOR 0.8\nQMAX 30\n"
      "PATTERN_2 0.875\nTITLE coarse grid\nRADIATION N\nPDF_RANGE 1.0 0.02 9.0\nSCALE_FACTOR 0.7\nQMAX 30\n"
      "PHASE_1 1.0\nCELL 3.524 3.524 3.524 90 90 90\nSPGR F m -3 m\nATOM Ni1 Ni 0 0 0 0.4 1.0\n";
  ASSERT_TRUE(Load_Model("range_in", text));
  // Held by value, because the next load replaces PDF_Patterns.
  const PDF_Pattern_Type held = PDF_Patterns[1];
  const fs::path written = Fresh_Folder("range_out") / "x.xtd";
  Write_Updated_XTD_File(written.string());
  const std::string file = Read(written);
  ASSERT_TRUE(Load_Model("range_back", file)) << file;
  // The tolerance is relative, near the resolution of a float; for the step of 0.005 it is 5e-9,
  // so a step rounded even in its sixth decimal would fail.
  EXPECT_NEAR(PDF_Patterns[1].Rmin, held.Rmin, 1e-6 * held.Rmin);
  EXPECT_NEAR(PDF_Patterns[1].Step, held.Step, 1e-6 * held.Step);
  EXPECT_NEAR(PDF_Patterns[1].Rmax, held.Rmax, 1e-6 * held.Rmax);
  // The number of points depends on all three range values, so a small shift in one of them can
  // show up here as a point gained or lost.
  EXPECT_EQ(PDF_Patterns[1].Npts, held.Npts);
  // The comparison with the held weight says something only if the first load really held 0.125.
  ASSERT_NEAR(held.Weight, 0.125, 1e-7);
  EXPECT_NEAR(PDF_Patterns[1].Weight, held.Weight, 1e-7);
  EXPECT_NEAR(PDF_Patterns[2].Weight, 0.875, 1e-7);
  // Written again from what it read, the file is the same.
  const fs::path again = Fresh_Folder("range_again") / "x.xtd";
  Write_Updated_XTD_File(again.string());
  EXPECT_EQ(Read(again), file);
}

TEST(PelgrinRefinement, TwoPatternsShareTheCell) {
  // The same noisy nickel seen twice, on two ranges, each pattern with its own scale and damping.
  const fs::path dir = Fresh_Folder("fit_two");
  fs::copy_file(Example("ni_obs.gr"), dir / "ni_obs.gr");
  // The input is renamed on copying, and the result files take their names from the new name.
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "pelgrin" / "ni_two_patterns.xtd", dir / "two.xtd");
  ASSERT_EQ(Run_Pelgrin(dir, {"two"}), 0) << Read(dir / "screen.txt");
  for (const char* f : {"two_NP01.prf", "two_NP02.prf", "two_new.xtd"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
  const std::string out = Read(dir / "two_new.xtd");
  // The writer numbers patterns with two digits, so PATTERN_2 is looked up as PATTERN_02.
  const std::size_t second = out.find("PATTERN_02");
  ASSERT_NE(second, std::string::npos);
  // Value_After stops at its first hit, so the text is cut at the second pattern to reach the
  // scale and damping of each.
  for (const std::string& block : {out.substr(0, second), out.substr(second)}) {
    const auto [scale, s_scale] = Value_After(block, "SCALE_FACTOR");
    const auto [damp, s_damp] = Value_After(block, "DAMP");
    // A field that was not found would bring a deviation of -1, and the negative tolerance then
    // fails this check.
    EXPECT_NEAR(scale, 0.8, 3 * s_scale);
    EXPECT_NEAR(damp, 0.03, 3 * s_damp);
  }
  // The cell belongs to the phase and is shared by both patterns, so it is searched in the whole
  // text.
  const auto [a, s_a] = Value_After(out, "Cell");
  EXPECT_NEAR(a, 3.524, 3 * s_a);
  // Each pattern kept its own range of the file's points, and the updated file says so.
  EXPECT_NE(out.substr(second).find("PDF_RANGE    3.00  0.01 15.00"), std::string::npos) << out;
  EXPECT_NE(Read(dir / "screen.txt").find("=> Data is limited to range:    3.000  15.000 for refinement"),
            std::string::npos);
}

TEST(PelgrinRefinement, NewNumberedFilesAndJustCalc) {
  const fs::path dir = Fresh_Folder("fit_new");
  for (const char* f : {"ni_fit.xtd", "ni_obs.gr"}) fs::copy_file(Example(f), dir / f);
  // "new": the updated file with chi2 and the first free numbered file without it.
  Write(dir / "ni_fit000.xtd", "taken\n");
  ASSERT_EQ(Run_Pelgrin(dir, {"ni_fit", "new"}), 0) << Read(dir / "screen.txt");
  EXPECT_NE(Read(dir / "ni_fit_new.xtd").find("! => Current Chi2: "), std::string::npos);
  // Number 000 is occupied, so the file must get 001, and the check after it shows that the
  // occupied file was left as it was.
  ASSERT_TRUE(fs::exists(dir / "ni_fit001.xtd"));
  EXPECT_EQ(Read(dir / "ni_fit000.xtd"), "taken\n");
  // Only the _new file carries the chi2 line; the numbered one is written without it.
  EXPECT_EQ(Read(dir / "ni_fit001.xtd").find("Current Chi2"), std::string::npos);
  // JUST_CALC: no fit, the result files of a refinement, and no chi2 that no fit produced.
  std::string text = Read(Example("ni_fit.xtd"));
  // Inserted before PHASE_1, the keyword lands in the part of the text that belongs to the
  // pattern.
  text.insert(text.find("PHASE_1"), "JUST_CALC\n");
  Write(dir / "just.xtd", text);
  ASSERT_EQ(Run_Pelgrin(dir, {"just"}), 0) << Read(dir / "screen.txt");
  EXPECT_NE(Read(dir / "screen.txt")
                .find("Levenberg-Marquardt Fit not applied because the keyword JUST_CALC has been provided"),
            std::string::npos);
  ASSERT_TRUE(fs::exists(dir / "just_new.xtd"));
  EXPECT_EQ(Read(dir / "just_new.xtd").find("Current Chi2"), std::string::npos);
  // The keyword itself must survive in the updated file, or a run of that file would start to fit.
  EXPECT_NE(Read(dir / "just_new.xtd").find("JUST_CALC"), std::string::npos);
}

TEST(PelgrinRefinement, UpdatedFileReadsBackIntoTheSameModel) {
  // The text mixes what the writer generates from the model with what it has to carry over as
  // text: comments, the conditions block and code lines. It also holds a scale with a deviation in
  // brackets, a second phase without a title, and a last line without a line end.
  const std::string text =
      "! job comment\n"
      "lsq_conditions\n"
      "  maxfun 50\n"
      "end\n"
      "PATTERN_1 0.5\nTITLE first\nRADIATION N\nPDF_RANGE 1.0 0.02 9.0\nSCALE_FACTOR 0.7(1)\nDAMP 0.02\nBROAD 0.01\n"
      "MODIF 0.9 8 0\nQMAX 22\nGLOBAL_ITERATIONS 4\n# kept comment\nVARY xyz O1\n"
      "PATTERN_2 1.5\nJOBTYPE X\nPATT_NOACTIVE\nNO_WRITE_SIGMA\n"
      "PHASE_1 0.6\nTITLE rutile\nCELL 4.5937 4.5937 2.9587 90 90 90\nSPGR P 42/m n m\n"
      "ATOM Ti1 Ti 0 0 0 0.4 1.0\nATOM O1 O 0.3048 0.3048 0 0.6 2.0\n"
      "SUPCEL 2 1 1 n\nDELTAS 0.2 0.1\nSHARPF 0.8\nMODEL_SHARPF exponent all_dist\nSPHSIZE 5 40\nRCUT 3.0\nSRATIO 0.8\n"
      "DNS 4.25\nDEBUG dbg.txt\nORX_CMD BOX -0.2 1.2 -0.2 1.2 -0.2 1.2\n"
      "PHASE_2 0.4\nCELL 3.524 3.524 3.524 90 90 90\nSPGR F m -3 m\nATOM Ni1 Ni 0 0 0 0.4 1.0\nCHEM_FORM Ni\nSHARPF 0.9";
  ASSERT_TRUE(Load_Model("writer_in", text));
  // Holds the globals by value, since reading the written file back overwrites them. A new member
  // needs its global at the same place in the initializer, which is filled by position.
  struct Snapshot {
    decltype(PDF_Patterns) patterns;
    decltype(PDF_Phases) phases;
    decltype(Phase_Atoms) atoms;
    decltype(Phase_Cell) cells;
    decltype(Pattern_Active) active;
    int iter;
    bool no_sigma;
    decltype(Sharp_Model) sharp;
    int orx;
  };
  const Snapshot before{PDF_Patterns,    PDF_Phases,     Phase_Atoms, Phase_Cell, Pattern_Active,
                        Max_Global_Iter, No_Write_Sigma, Sharp_Model, N_ORX_Cmd};
  const fs::path written = Fresh_Folder("writer_out") / "x.xtd";
  Write_Updated_XTD_File(written.string());
  const std::string file = Read(written);
  EXPECT_EQ(file.find("Current Chi2"), std::string::npos);  // no fit, no chi2
  // Each of these lines must appear exactly once: neither lost, nor both copied from the input and
  // generated from the model.
  for (const char* line : {"# kept comment", "VARY xyz O1", "  maxfun 50", "MODIF 0.9 8 0", "RADIATION N",
                           "DEBUG dbg.txt", "NO_WRITE_SIGMA", "PATT_NOACTIVE", "ORX_CMD BOX"}) {
    const std::size_t at = file.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    // If the line was not found at all, at + 1 wraps round to 0 and the search covers the whole
    // file again without a hit, so only the check above reports it.
    EXPECT_EQ(file.find(line, at + 1), std::string::npos) << "twice: " << line;
  }
  // From here on the globals describe the model read back, and before is the only record of the
  // first one.
  ASSERT_TRUE(Load_Model("writer_back", file));
  ASSERT_EQ(N_Patterns, 2);
  ASSERT_EQ(N_Phases, 2);
  EXPECT_EQ(Max_Global_Iter, before.iter);
  EXPECT_EQ(No_Write_Sigma, before.no_sigma);
  EXPECT_EQ(N_ORX_Cmd, before.orx);
  for (int p = 1; p <= 2; ++p) {
    const auto& a = before.patterns[p];
    const auto& b = PDF_Patterns[p];
    SCOPED_TRACE(p);
    EXPECT_EQ(b.Title, a.Title);
    EXPECT_EQ(b.Radiation, a.Radiation);
    // Values pass through decimal text, so they are compared within a tolerance; titles and
    // integer fields must match exactly.
    EXPECT_NEAR(b.Weight, a.Weight, 1e-5);
    EXPECT_NEAR(b.Scale, a.Scale, 1e-5);
    EXPECT_NEAR(b.Qdamp, a.Qdamp, 1e-5);
    EXPECT_NEAR(b.Qbroad, a.Qbroad, 1e-5);
    EXPECT_NEAR(b.Qmax, a.Qmax, 1e-5);
    EXPECT_EQ(b.Modif, a.Modif);
    EXPECT_NEAR(b.Rmin, a.Rmin, 1e-5);
    EXPECT_NEAR(b.Step, a.Step, 1e-5);
    EXPECT_NEAR(b.Rmax, a.Rmax, 1e-5);
    EXPECT_EQ(Pattern_Active[p], before.active[p]);
  }
  for (int f = 1; f <= 2; ++f) {
    const auto& a = before.phases[f];
    const auto& b = PDF_Phases[f];
    SCOPED_TRACE(f);
    EXPECT_EQ(b.Title, a.Title);
    EXPECT_NEAR(b.Conc, a.Conc, 1e-5);
    // The multipliers and the cell lengths below belong together. Phase 1 holds a doubled a of
    // 9.1874, so the file must give the single cell, or reading it would double the length once
    // more.
    EXPECT_EQ(b.Supcel, a.Supcel);
    EXPECT_NEAR(b.Delta1, a.Delta1, 1e-5);
    EXPECT_NEAR(b.Delta2, a.Delta2, 1e-5);
    EXPECT_NEAR(b.Sharpf, a.Sharpf, 1e-5);
    EXPECT_EQ(b.Size_N, a.Size_N);
    EXPECT_NEAR(b.Size, a.Size, 1e-4);
    EXPECT_NEAR(b.Rcut, a.Rcut, 1e-5);
    EXPECT_NEAR(b.Sratio, a.Sratio, 1e-5);
    EXPECT_NEAR(b.Dns, a.Dns, 1e-5);
    // The first phase has its formula built from its atoms and the second has it given by
    // CHEM_FORM; both ways must come back with the same text.
    EXPECT_EQ(b.Formula, a.Formula);
    EXPECT_NEAR(b.Num_Dens, a.Num_Dens, 1e-6);
    EXPECT_EQ(b.Debug_File, a.Debug_File);
    EXPECT_EQ(Sharp_Model[f], before.sharp[f]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(Phase_Cell[f].Lengths[c], before.cells[f].Lengths[c], 1e-4);
    }
    const auto& atoms_a = before.atoms[f];
    const auto& atoms_b = Phase_Atoms[f];
    // The loop below indexes both lists with one counter, so the counts must agree before it
    // starts.
    ASSERT_EQ(atoms_b.Natoms, atoms_a.Natoms);
    for (int k = 0; k < atoms_a.Natoms; ++k) {
      const auto& x = atoms_a.Atom[k];
      const auto& y = atoms_b.Atom[k];
      EXPECT_EQ(y.Label, x.Label);
      EXPECT_NEAR(y.Occ, x.Occ, 1e-5);
      EXPECT_NEAR(y.Biso, x.Biso, 1e-5);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(y.X[c], x.X[c], 1e-5);
    }
  }
}

TEST(PelgrinRefinement, ParameterListConditionsAndFreeStatus) {
  const std::string ni = "CELL 3.524 3.524 3.524 90 90 90\nSPGR F m -3 m\nATOM Ni1 Ni 0 0 0 0.4 1.0\n";
  ASSERT_TRUE(Load_Model("codes_one", "PHASE_1 1.0\n" + ni + "GVARY scalef\n"));
  bool refine = false;
  const fs::path listing = Fresh_Folder("codes_listing") / "list.txt";
  quellix::system::Open_Options out;
  out.status = quellix::system::File_Status::Replace;
  out.action = quellix::system::File_Action::Write;
  // The listing goes to a numbered unit, which has to be open before the codes are read.
  quellix::system::Open_Unit(77, listing.string(), out);
  Read_Codes_And_Conditions(refine, 77);
  // Closed before the file is read back below, so that the text is complete on disk.
  quellix::system::Close_Unit(77);
  EXPECT_TRUE(refine);
  // One pattern contributes 3 entries (scale, damping, broadening) and one phase 11 (fraction, two
  // deltas, six cell records, size, sharpening): 3 + 11 = 14.
  ASSERT_EQ(NonAtomic_Params.NPar, 14);
  EXPECT_EQ(NonAtomic_Params.Par[0].Name, "Scalef_01");
  EXPECT_EQ(NonAtomic_Params.Par[13].Name, "Sharpf_01");
  EXPECT_FLOAT_EQ(NonAtomic_Params.Par[3].Value, 1.0f);  // xfract_01
  // The code is the number of the free parameter, counted from 1; scalef is the only one freed
  // here.
  EXPECT_EQ(NonAtomic_Params.Par[0].Code, 1);
  EXPECT_EQ(Fit_Conditions.n_free, 1);
  // No conditions block was given, so this is the default number of cycles.
  EXPECT_EQ(Fit_Conditions.max_cycles, 5);
  const std::string text = Read(listing);
  for (const char* line :
       {"      Output correlations higher than   50%", "      Tolerance for convergence:  0.10000E-04",
        "      Number of cycles/function evaluations:      5", "      NO Box constraints applied ",
        " LIST OF ALL PARAMETERS OF THE MODEL TOGETHER WITH CODES AND FREE STATUS"})
    EXPECT_NE(text.find(line), std::string::npos) << line;

  // Conditions block: one keyword a line, "boxp" searched first; VARY lines alone refine nothing.
  ASSERT_TRUE(Load_Model("codes_box", "lsq_conditions\nmaxfun 200 boxp 10\ncorrmax 70\nend\nPHASE_1 1.0\n" + ni));
  Read_Codes_And_Conditions(refine);
  // This text has a conditions block but neither GVARY nor VARY lines, and the run still counts as
  // a refinement.
  EXPECT_TRUE(refine);
  EXPECT_TRUE(Fit_Conditions.box_constraints);
  EXPECT_FLOAT_EQ(Fit_Conditions.max_drift_percent, 10.0f);
  // maxfun 200 stands on the same line as boxp, which is found first and uses up the line, so the
  // cycles stay at the default 5 and not 200.
  EXPECT_EQ(Fit_Conditions.max_cycles, 5);
  EXPECT_EQ(Fit_Conditions.corr_limit, 70);
  ASSERT_TRUE(Load_Model("codes_vary", "PHASE_1 1.0\n" + ni + "VARY biso Ni1\n"));
  Read_Codes_And_Conditions(refine);
  EXPECT_FALSE(refine);
  // A 51st GVARY line stops the run; 60 VARY lines keep 50 stored lines.
  std::string many;
  for (int i = 0; i < 51; ++i) many += "GVARY scalef\n";
  // The load itself accepts the surplus lines; the limit takes effect only when the codes are
  // read.
  ASSERT_TRUE(Load_Model("codes_gvary", "PHASE_1 1.0\n" + ni + many));
  EXPECT_THROW(Read_Codes_And_Conditions(refine), Program_Stopped);
  std::string vary;
  for (int i = 0; i < 60; ++i) vary += "VARY biso Ni1\n";
  ASSERT_TRUE(Load_Model("codes_vary60", "PHASE_1 1.0\n" + ni + vary));
  int n_vary = 0;
  std::vector<std::string> lines;
  // An empty unit means no listing is written; the two pointers hand back the number of VARY lines
  // and their text.
  Read_Codes_And_Conditions(refine, std::nullopt, &n_vary, &lines);
  EXPECT_EQ(n_vary, 50);
  // The returned lines must match the count, without empty spare entries.
  EXPECT_EQ(lines.size(), 50u);
  // Two patterns, three phases: 39 entries, the last phase's fraction the rest.
  const std::string two = "PATTERN_1 1\nPATTERN_2 1\nPHASE_1 0.5\n" + ni + "PHASE_2 0.3\n" + ni + "PHASE_3 0.2\n" + ni;
  ASSERT_TRUE(Load_Model("codes_many", two));
  Read_Codes_And_Conditions(refine);
  // Two patterns with 3 entries and three phases with 11 give 6 + 33 = 39.
  ASSERT_EQ(NonAtomic_Params.NPar, 39);
  // Entry 1 of a phase is its fraction, and the last argument is the number of patterns, whose
  // entries come before those of the phases. The expected rest is 1 - 0.5 - 0.3 = 0.2.
  EXPECT_NEAR(NonAtomic_Params.Par[Phase_Entry(3, 1, 2) - 1].Value, 0.2f, 1e-6);
}

// One crystal system: cell and spgr are pasted into the CELL and SPGR lines, and both arrays hold
// the three lengths followed by the three angles in degrees.
struct Cell_Case {
  const char* name;
  std::string cell, spgr;
  std::array<float, 6> trial;     // the six cell records before the ties
  std::array<float, 6> expected;  // after them
};

TEST(PelgrinRefinement, CellConstraintsKeepEachSystemsMetric) {
  // Apart from the triclinic row, the trials break ties the system demands. Tied lengths follow
  // the first one, as 5.1, 5.3, 5.4 become 5.1 three times in the cubic row, and fixed angles
  // return to 90 or 120. Rhombohedral axes take all angles from the first, the monoclinic rows
  // keep only their unique angle free, and the triclinic row must pass unchanged. The R group
  // appears on both kinds of axes because they need different ties.
  const std::vector<Cell_Case> cases = {
      {"cubic", "5 5 5 90 90 90", "F m -3 m", {5.1f, 5.3f, 5.4f, 91, 92, 93}, {5.1f, 5.1f, 5.1f, 90, 90, 90}},
      {"tetragonal",
       "4.6 4.6 2.9 90 90 90",
       "P 42/m n m",
       {4.7f, 4.5f, 3.0f, 91, 92, 93},
       {4.7f, 4.7f, 3.0f, 90, 90, 90}},
      {"hexagonal", "3 3 5 90 90 120", "P 63/m m c", {3.1f, 3.2f, 5.1f, 91, 92, 110}, {3.1f, 3.1f, 5.1f, 90, 90, 120}},
      {"rhombohedral", "5 5 5 60 60 60", "R -3 m:R", {5.1f, 5.2f, 5.3f, 61, 62, 63}, {5.1f, 5.1f, 5.1f, 61, 61, 61}},
      {"hexagonal_axes_r",
       "3 3 10 90 90 120",
       "R -3 m",
       {3.1f, 3.2f, 10.1f, 91, 92, 110},
       {3.1f, 3.1f, 10.1f, 90, 90, 120}},
      {"monoclinic_c",
       "5 6 7 90 90 100",
       "P 1 1 21/b",
       {5.1f, 6.1f, 7.1f, 91, 92, 101},
       {5.1f, 6.1f, 7.1f, 90, 90, 101}},
      {"monoclinic_b",
       "5 6 7 90 100 90",
       "P 1 21/c 1",
       {5.1f, 6.1f, 7.1f, 91, 101, 93},
       {5.1f, 6.1f, 7.1f, 90, 101, 90}},
      {"orthorhombic", "5 6 7 90 90 90", "P n m a", {5.1f, 6.1f, 7.1f, 91, 92, 93}, {5.1f, 6.1f, 7.1f, 90, 90, 90}},
      {"triclinic", "5 6 7 80 85 95", "P -1", {5.1f, 6.1f, 7.1f, 81, 86, 96}, {5.1f, 6.1f, 7.1f, 81, 86, 96}},
  };
  for (const Cell_Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Load_Model(std::string("cell_") + c.name,
                           "PHASE_1 1.0\nCELL " + c.cell + "\nSPGR " + c.spgr + "\nATOM A1 Ni 0.1 0.2 0.3 0.4 1.0\n"));
    bool refine = false;
    Read_Codes_And_Conditions(refine);
    // The cell records are entries 4 to 9 of the phase, so the trial values are put straight into
    // the parameter table and not into the refinement vector.
    for (int e = 0; e < 6; ++e) NonAtomic_Params.Par[Phase_Entry(1, 4 + e, 1) - 1].Value = c.trial[e];
    Apply_Cell_Constraints_Phase(1);
    const auto& cell = Phase_Cell[1];
    for (int e = 0; e < 3; ++e) {
      EXPECT_NEAR(cell.Lengths[e], c.expected[e], 1e-5) << e;
      EXPECT_NEAR(cell.Angles[e], c.expected[3 + e], 1e-4) << e;
      // The cosines are stored separately from the angles, so they must follow every change of the
      // cell, or later distances would use the old metric.
      EXPECT_NEAR(Cell_Angle_Cos[1][e], std::cos(c.expected[3 + e] * M_PI / 180), 1e-6);
    }
  }
  // A cell the metrics reject does not enter the model.
  ASSERT_TRUE(Load_Model("cell_bad", "PHASE_1 1.0\nCELL 5 6 7 80 85 95\nSPGR P -1\nATOM A1 Ni 0.1 0.2 0.3 0.4 1.0\n"));
  bool refine = false;
  Read_Codes_And_Conditions(refine);
  // Three angles of 170 degrees add up to 510, more than the 360 a cell can have, so no real
  // volume exists.
  for (int e = 0; e < 6; ++e) NonAtomic_Params.Par[Phase_Entry(1, 4 + e, 1) - 1].Value = e < 3 ? 5.0f : 170.0f;
  Apply_Cell_Constraints_Phase(1);
  // The old b of 6 and alpha of 80 show that the whole trial was refused: a partly accepted one
  // would have left 5 or 170.
  EXPECT_NEAR(Phase_Cell[1].Lengths[1], 6.0f, 1e-6);
  EXPECT_NEAR(Phase_Cell[1].Angles[0], 80.0f, 1e-5);
}

TEST(PelgrinRefinement, ConcentrationsAndDampingFromTheVector) {
  const std::string ni = "CELL 3.524 3.524 3.524 90 90 90\nSPGR F m -3 m\nATOM Ni1 Ni 0 0 0 0.4 1.0\n";
  // Three parameters are freed, the damping and the fractions of phases 1 and 2. The fraction of
  // phase 3 is left without a code because it follows from the others.
  ASSERT_TRUE(Load_Model("conc", "PATTERN_1 1\nGVARY qdamp\nPHASE_1 0.5\n" + ni + "GVARY xfract\nPHASE_2 0.3\n" + ni +
                                     "GVARY xfract\nPHASE_3 0.2\n" + ni));
  bool refine = false;
  Read_Codes_And_Conditions(refine);
  auto& list = quellix::refinement_codes::Refinable_Parameter_List;
  // The assignments below rely on this count and on the pattern's parameter coming before those of
  // the phases.
  ASSERT_EQ(list.Param_Count, 3);
  list.Param_Value[1] = -0.05f;  // Qdamp
  list.Param_Value[2] = 0.6f;    // xfract_01
  list.Param_Value[3] = 0.1f;    // xfract_02
  Apply_Cell_Constraints("v");
  // A negative damping in the vector enters the model with its sign dropped, -0.05 as 0.05.
  EXPECT_FLOAT_EQ(PDF_Patterns[1].Qdamp, 0.05f);
  EXPECT_FLOAT_EQ(PDF_Phases[1].Conc, 0.6f);
  EXPECT_FLOAT_EQ(PDF_Phases[2].Conc, 0.1f);
  // The last fraction is recomputed as 1 - 0.6 - 0.1 = 0.3, replacing the 0.2 given in the file.
  EXPECT_NEAR(PDF_Phases[3].Conc, 0.3f, 1e-6);
}

}  // namespace
