// The optimizer run as a process: its command line and prompt, its ends on error, and the
// shipped rutile example from a random oxygen position, with its files read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"
#include "scattering/structure_factors.h"
#include "structures/structure_dispatch.h"
#include "observations.h"
#include "optimizer_state.h"
#include "../common/tool_process.h"

namespace {

namespace fs = std::filesystem;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

// Runs the optimizer as its own process in the folder dir, with the keyboard text as its input.
// The exit status comes back as the result and the console text ends up in dir/screen.txt, which
// the next tool run in that folder replaces, so a test has to read it before starting another.
int Varcosin(const fs::path& dir, const std::vector<std::string>& args, const std::string& keyboard = "") {
  return Run_Tool(dir, VARCOSIN_EXE, args, keyboard);
}

// The runs put their results beside the input, so the tests copy this example into a fresh folder
// or edit its text in memory; none of them runs on it in place.
const fs::path Example = fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/varcosin/rutile.xtd";

// Reads a structure back and takes x of its second atom, so it holds only for the two-atom rutile
// input with titanium listed first. The checks are EXPECT because an ASSERT cannot stand in a
// function that returns a value. With another atom count the result is -1, which avoids the index
// and lies outside every range the callers accept.
float Oxygen_X(const fs::path& xtd) {
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  quellix::atoms::Atom_List_Type atoms;
  quellix::structures::Read_Structure_File(xtd.string(), cell, spg, atoms, "XTD");
  EXPECT_FALSE(quellix::structures::Err_Formats) << quellix::structures::Err_Formats_Mess;
  EXPECT_EQ(atoms.Natoms, 2);
  return atoms.Natoms == 2 ? atoms.Atom[1].X[0] : -1.0f;
}

// The tolerance of 0.01 around 0.305 takes in both the minimum of the cost terms, 0.2995, and the
// published 0.3048, so the test asks for the right well and not for exact agreement with the
// measured structure.
TEST(VarcosinRun, RutileFromARandomOxygenPosition) {
  const fs::path dir = Fresh_Tool_Folder("varcosin", "rutile");
  fs::copy_file(Example, dir / "rutile.xtd");
  // The code is given here with its extension, while later tests leave it out; both forms have to
  // find the same file.
  ASSERT_EQ(Varcosin(dir, {"rutile.xtd"}), 0) << Read_Text_File(dir / "screen.txt");
  const std::string screen = Read_Text_File(dir / "screen.txt");
  EXPECT_NE(screen.find(" Normal End of: PROGRAM FOR OPTIMIZING X-TAL STRUCTURES "), std::string::npos);
  EXPECT_NE(screen.find(" => Press <Enter> to finish ..."), std::string::npos);
  // The two terms have their common minimum at x = 0.2995; the published position is 0.3048.
  EXPECT_NEAR(Oxygen_X(dir / "rutile_sol.xtd"), 0.305f, 0.01f);
  const std::string listing = Read_Text_File(dir / "rutile.out");
  for (const char* line : {"= Cost functions to be minimized =", "     =  SIMULATED ANNEALING CONDITIONS  =",
                           "     => SIMULATED ANNEALING STATE VECTOR: FINAL STATE",
                           "= Final Cost of minimized functions =", "  CPU-Time: "})
    EXPECT_NE(listing.find(line), std::string::npos) << line;
  // The scene file shows the best configuration, then the viewer commands.
  const std::string orx = Read_Text_File(dir / "rutile.orx");
  EXPECT_NE(orx.find("SPACEG P 42/m n m\n"), std::string::npos);
  // The search text spans line ends, so it also fixes the order: the two commands stand on
  // consecutive lines and the closing mark follows them at once.
  EXPECT_NE(orx.find("\nCONN Ti O 0 2.2\nPOLY Ti\n!\n"), std::string::npos);
  EXPECT_NE(Read_Text_File(dir / "rutile.vesta").find("rutile_gen.cif"), std::string::npos);
  // The CIF reads back through an independent reader with the solution's oxygen position.
  const std::string script =
      "import gemmi,sys; s=gemmi.read_small_structure(sys.argv[1]); "
      "print([round(site.fract.x,4) for site in s.sites if site.type_symbol.startswith('O')][0])";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // script before python opens it.
  std::ofstream(dir / "check.py") << script;
  // The reader's answer replaces the optimizer's screen, read above.
  ASSERT_EQ(Run_Tool(dir, "/usr/bin/python3", {"check.py", "rutile_gen.cif"}), 0);
  // The script prints x rounded to four decimals, an error of at most 0.00005, well inside the
  // tolerance of 0.001. The status check above comes first because stof throws when the screen
  // holds no number.
  EXPECT_NEAR(std::stof(Read_Text_File(dir / "screen.txt")), Oxygen_X(dir / "rutile_sol.xtd"), 1e-3f);
}

TEST(VarcosinRun, CaTiO3FromGemmiStructureFactors) {
  const fs::path dir = Fresh_Tool_Folder("varcosin", "catio3");
  const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/varcosin";
  // The reflection file goes into the run's folder together with the input, since the run works
  // there and not in the examples folder.
  for (const char* f : {"catio3.xtd", "catio3_xray_f2.hkl"}) fs::copy_file(examples / f, dir / f);
  ASSERT_EQ(Varcosin(dir, {"catio3"}), 0) << Read_Text_File(dir / "screen.txt");
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  quellix::atoms::Atom_List_Type atoms;
  quellix::structures::Read_Structure_File((dir / "catio3_sol.xtd").string(), cell, spg, atoms, "XTD");
  // An ASSERT, because the loops below index four atoms and would read past the end of a shorter
  // list.
  ASSERT_EQ(atoms.Natoms, 4);
  // R. H. Buttner & E. N. Maslen, Acta Cryst. B48 (1992) 644.
  const float published[4][3] = {
      {0.99351f, 0.03466f, 0.25f}, {0.0f, 0.5f, 0.0f}, {0.07110f, 0.48314f, 0.25f}, {0.71086f, 0.28904f, 0.03712f}};
  // Row i of the table belongs to atom i, so the atoms must keep the order of the input file. The
  // differences are taken as they stand, without cell translations or symmetry: an x of -0.0065 is
  // the same site as 0.9935 but would fail, so the search has to end at this very choice of
  // equivalent positions.
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(atoms.Atom[i].X[k], published[i][k], 0.01f) << atoms.Atom[i].Label << " " << k;
  const std::string listing = Read_Text_File(dir / "catio3.out");
  EXPECT_NE(
      listing.find(
          "  => Cost(F2obs-F2cal): Optimization of C0=Sum|F2obs-F2cal|/Sum|F2obs|, with weight:   1.0000  Final Cost: "),
      std::string::npos);
}

// A Biso whose Debye-Waller factor leaves the numbers at the largest sin(theta)/lambda of the
// observations is refused with its ATOM line before the search: -1000 once ran to "Final Cost:
// NaN" with status 0. One at the bound (-32 / s^2, -128.08 for s = 0.4999) still runs.
TEST(VarcosinRun, ADisplacementThatOverflowsAtTheDataIsRefused) {
  const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/varcosin";
  // The two values lie on either side of the bound: -1000 is far below -128.08 and must end with
  // status 1, while -128.0 is just above it and must run. They are kept as text because the
  // refusal quotes the ATOM line as it was written.
  for (const auto& [biso, status] : {std::pair<const char*, int>{"-1000", 1}, {"-128.0", 0}}) {
    SCOPED_TRACE(biso);
    const fs::path dir = Fresh_Tool_Folder("varcosin", "biso");
    std::string text = Read_Text_File(examples / "catio3.xtd");
    const std::string atom = "ATOM Ca1 Ca 0.95 0.0 0.25 0.55 0.5";
    const std::size_t at = text.find(atom);
    // Without this check a changed example would make the replace below throw on a position of
    // npos instead of failing with a clear message.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, atom.size(), std::string("ATOM Ca1 Ca 0.95 0.0 0.25 ") + biso + " 0.5");
    std::ofstream(dir / "catio3.xtd") << text;
    fs::copy_file(examples / "catio3_xray_f2.hkl", dir / "catio3_xray_f2.hkl");
    EXPECT_EQ(Varcosin(dir, {"catio3"}), status);
    const std::string screen = Read_Text_File(dir / "screen.txt");
    if (status == 1) {
      EXPECT_NE(screen.find(" => The Biso of atom Ca1 is below -128.08, where exp(-B s^2) overflows at the largest "
                            "sin(theta)/lambda of the observations, 0.4999\n    (line 6: ATOM Ca1 Ca 0.95 0.0 0.25 "
                            "-1000 0.5)"),
                std::string::npos)
          << screen;
    }
    // Checked for both values: the refused run must not list such a result, and the accepted one,
    // so close to the bound, must still give finite numbers.
    for (const char* word : {"NaN", "Infinity"})
      EXPECT_EQ(Read_Text_File(dir / "catio3.out").find(word), std::string::npos);
  }
}

TEST(VarcosinRun, RutileFromAPowderProfile) {
  // Neutron |F| of rutile at the published oxygen position, spread over a profile of 40 points
  // in the refinement program's profile-points layout.
  const fs::path dir = Fresh_Tool_Folder("varcosin", "profile");
  {
    // The inner block closes the stream before the file is read back below. The same file serves
    // twice: here for the calculated structure factors, later as the HKL-OBS file of the run.
    std::ofstream out(dir / "rutile.hkl");
    // Indices with k <= h and l >= 0 are enough for the tetragonal symmetry. There are 15 pairs h
    // k with three values of l, less 0 0 0, so 44 lines. Their Fo of 1.0 is only a filler, as the
    // intensities are put into the profile.
    for (int h = 0; h <= 4; ++h)
      for (int k = 0; k <= h; ++k)
        for (int l = 0; l <= 2; ++l)
          if (h + k + l > 0) out << h << " " << k << " " << l << " 1.0 0.1\n";
  }
  std::string text = Read_Text_File(Example);
  // The number 29 is the length of the text replaced and must change with it. Only truth.xtd gets
  // the published position; the input of the run is made later from the unchanged example, which
  // starts the oxygen at 0.1.
  text.replace(text.find("ATOM O1  O-2  0.10000 0.10000"), 29, "ATOM O1  O-2  0.30480 0.30480");
  std::ofstream(dir / "truth.xtd") << text;
  using namespace varcosin;
  // Cell, SpG, A and Hkl are globals of this test process. The cell and the space group must be
  // filled before the reflections are read, and the optimizer, being another process, sees none of
  // this except through the files written here.
  quellix::structures::Read_Structure_File((dir / "truth.xtd").string(), Cell, SpG, A, "XTD");
  // The plain form sorts the reflections by sin(theta)/lambda. The profile below names them by
  // their place in this sorted list, so its numbers are right only while the run reads the same
  // file into the same order.
  Read_Reflection_Observations((dir / "rutile.hkl").string(), Cell, SpG, true, Hkl);
  ASSERT_GT(Hkl.Nref, 20);
  // Neutron scattering here has to match the RADIATION line of the run's input, or the profile
  // would belong to other structure factors than those being fitted.
  quellix::scattering::Calc_Structure_Factors(A, SpG, Hkl, "NUC");
  {
    std::ofstream out(dir / "rutile.spr");
    const int n = 40;
    out << "! Npoi  Neff x-unit\n" << n << " " << Hkl.Nref << " 2theta\n! header\n! header\n";
    for (int i = 1; i <= n; ++i) {
      // Spreads overlapping pairs of neighbours over the list, numbered from 1. The product is
      // formed before the integer division: with 44 reflections the last point gives 39 * 42 / 40
      // = 40, so n1 = 41 and n2 = 42, inside the list, whereas dividing first would make every
      // step 1.
      const int n1 = 1 + (i - 1) * (Hkl.Nref - 2) / n, n2 = n1 + 1;
      double y = 0;
      // For each point y = 0.3 F1^2 + 0.5 F2^2, with r - 1 because the list itself counts from 0.
      for (int r = n1; r <= n2; ++r) y += (0.3 + 0.2 * (r - n1)) * Hkl.Ref[r - 1].Fc * Hkl.Ref[r - 1].Fc;
      // The intensity is written as 3 y, so the profile is not on the scale of the calculated F^2.
      // The positions run from 20.5 to 40.0 in steps of 0.5, and the first of them is looked for
      // in the .prf file below.
      out << i << " " << i << " " << n1 << " " << n2 << " " << 3.0 * y << " 1.0 0 0 " << 20.0 + 0.5 * i << "\n";
      // One share for each reflection from n1 to n2. They must equal the 0.3 and 0.5 used in the
      // sum above, or even the true structure would not reproduce the profile.
      out << std::string(24, ' ') << "      0.3000      0.5000\n";
    }
  }
  // Read afresh, so that the published position put into the truth file does not reach the run.
  text = Read_Text_File(Example);
  // The profile takes the place of both geometric terms, so the oxygen position can come from the
  // data alone.
  text.replace(text.find("OPTI bond-valence 1.0 anti_bump 5.0"), 35,
               "OPTI powder_profile\nRADIATION neutrons\nHKL-OBS rutile.hkl\nWEIGHT 0\nPROFILE-OBS rutile.spr");
  std::ofstream(dir / "rutile.xtd") << text;
  ASSERT_EQ(Varcosin(dir, {"rutile"}), 0) << Read_Text_File(dir / "screen.txt");
  // The limit is tighter than for the geometric terms because the data were computed from 0.3048
  // itself, and a perfect fit exists.
  EXPECT_NEAR(Oxygen_X(dir / "rutile_sol.xtd"), 0.3048f, 0.003f);
  const std::string prf = Read_Text_File(dir / "rutile.prf");
  EXPECT_EQ(prf.rfind(" Observed and calculated profiles at the end of Varcos\n", 0), 0u);
  EXPECT_NE(prf.find("\n  1     40"), std::string::npos);
  EXPECT_NE(prf.find(" 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n     20.5000\t"), std::string::npos);
  EXPECT_NE(Read_Text_File(dir / "rutile.out").find("  => Cost(Powder_Profile): Optimization of C10"),
            std::string::npos);
}

TEST(VarcosinRun, SeveralConfigurationsWriteOneSolutionEach) {
  const fs::path dir = Fresh_Tool_Folder("varcosin", "multi");
  std::string text = Read_Text_File(Example);
  // The second number of ALGOR_T is the count of configurations: 3 instead of 1, with the 40
  // cycles kept.
  text.replace(text.find("ALGOR_T 0 1 40"), 14, "ALGOR_T 0 3 40");
  std::ofstream(dir / "tio2.xtd") << text;
  ASSERT_EQ(Varcosin(dir, {"tio2"}), 0) << Read_Text_File(dir / "screen.txt");
  for (int n = 1; n <= 3; ++n) {
    // With several configurations the solutions are numbered in two digits, tio2_sol01 to
    // tio2_sol03, instead of the single _sol name. The literal 0 works only for counts below ten.
    const fs::path sol = dir / ("tio2_sol0" + std::to_string(n) + ".xtd");
    ASSERT_TRUE(fs::exists(sol)) << sol;
    EXPECT_NE(
        Read_Text_File(sol).find("  Configuration # " + std::to_string(n) + " found by SimAnneal_MultiConf,  cost="),
        std::string::npos);
    const float x = Oxygen_X(sol);
    // Only the limits of the VARY line are required, as a configuration may end in a local
    // minimum. The -1 that Oxygen_X returns for a wrong atom count fails here too.
    EXPECT_GE(x, 0.0f);
    EXPECT_LE(x, 0.5f);
  }
}

TEST(VarcosinRun, CodeAtThePromptAndTheEndsOfAFailedRun) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string keyboard;
    int status;
    std::string screen;  // a text the console must hold
  };
  // The limit is on the product of temperatures and cycles, not on either number: 30 temperatures
  // of 4,000,000 cycles make 1.2E+08 and are refused.
  const std::string too_many_cycles = " Too many Monte Carlo cycles: PROVIDE NUM_TEMPS x NM_CYCL up to 1.0E+08";
  // With empty args the code is typed at the prompt, and the second newline of the first row
  // answers the final request to press Enter. Rows may share one input to look for different
  // messages of the same run, as the two for weightword do.
  const Case cases[] = {
      {"code at the prompt", {}, "rutile.xtd\n\n", 0, " Normal End of: PROGRAM FOR OPTIMIZING X-TAL STRUCTURES "},
      {"end of input at the prompt", {}, "", 1, " => Code of the file xx.xtd (give xx): "},
      {"missing file", {"nothing"}, "", 1, " File: nothing.cif (or .xtd) does'nt exist!"},
      {"no annealing block", {"noblock"}, "", 1, " => No Simulated Annealing conditions in input file"},
      {"no cost term", {"noterm"}, "", 1, " => No cost term selected"},
      {"coordination alone", {"coordonly"}, "", 1, " => The coordination term needs bond-valence or bvs_coulomb"},
      {"no measured cycle", {"therm"}, "", 1, " Too many thermalization cycles"},
      {"observations missing", {"noobs"}, "", 1, " => Error reading observations"},
      {"31 configurations", {"conf31"}, "", 1, " => Error setting Simulated Annealing State Vector"},
      {"restraint file named in mixed case, keywords indented", {"restr"}, "", 0, " Normal End of: PROGRAM"},
      // A seed that no integer reads takes one from the clock, as 0 does, which the run now says.
      {"seed NaN",
       {"seednan"},
       "",
       0,
       " => The seed of \"SEEDVAL nan\" cannot be read: the run takes one from the clock"},
      {"seed beyond the integers",
       {"seedhuge"},
       "",
       0,
       " => The seed of \"SEEDVAL 2147483648\" cannot be read: the run takes one from the clock"},
      // A threshold that no number reads keeps 25, which the run now says.
      {"threshold a word",
       {"thrword"},
       "",
       0,
       " => The threshold of \"THRESHOLD high\" cannot be read: the run takes 25.0"},
      // A keyword value that cannot be read keeps what it keeps when absent, which the run now says.
      {"bond-valence marks a word",
       {"bvsword"},
       "",
       0,
       " => The value of \"BVS_RESTR 0 x\" cannot be read: no atom is left out of the bond-valence terms"},
      {"resolution a word",
       {"dminword"},
       "",
       1,
       " => The value of \"MIN-DSPACING fine\" cannot be read: every reflection is kept"},
      {"profile weight a word",
       {"weightword"},
       "",
       1,
       " => The value of \"WEIGHT sigma\" cannot be read: the profile takes the weight scheme 0"},
      // Its only term, switched off for want of a profile file, left a search at a cost of 0 that
      // ended normally.
      {"no term left",
       {"weightword"},
       "",
       1,
       " => No cost term is left: the observations of the terms selected are missing"},
      {"lower limit above the upper", {"limhigh"}, "", 1, " => The search limits of parameter X_O1 are unusable"},
      {"lower limit NaN", {"limnan"}, "", 1, " => The search limits of parameter X_O1 are unusable"},
      {"upper limit infinite", {"liminf"}, "", 1, " => The search limits of parameter X_O1 are unusable"},
      {"equal limits", {"limequal"}, "", 1, " => The search limits of parameter X_O1 are unusable"},
      {"upper limit beyond a million", {"limhuge"}, "", 1, " => The search limits of parameter X_O1 are unusable"},
      {"occupancy 1e30", {"occhuge"}, "", 1, "Error reading Occupancy of atom:O1 (not a finite number within 1.0E+02)"},
      {"contact distance NaN", {"daminnan"}, "", 1, " => DAMIN needs a distance above 0 and not above 10 angstrom"},
      {"contact distance 1e30", {"daminhuge"}, "", 1, " => DAMIN needs a distance above 0 and not above 10 angstrom"},
      {"viewer distance infinite",
       {"orxinf"},
       "",
       1,
       " => The viewer commands (ORX_CMD) hold a number that is not finite: inf"},
      {"initial temperature NaN", {"tnan"}, "", 1, " Wrong initial temperature"},
      {"initial temperature 1e30", {"thuge"}, "", 1, " Wrong initial temperature"},
      {"cooling factor 1e30", {"coolhuge"}, "", 1, " Wrong cooling factor"},
      {"acceptance infinite", {"accinf"}, "", 1, " Wrong minimum acceptance: PROVIDE a finite percentage up to 100"},
      {"search step NaN", {"stepnan"}, "", 1, " => A refinement instruction cannot be read"},
      {"threshold infinite", {"thrinf"}, "", 1, " Wrong threshold: PROVIDE a finite number for variable: THRESHOLD"},
      {"2^31 temperatures", {"tempmany"}, "", 1, too_many_cycles},
      // A last temperature whose specific heat leaves the numbers (once "Cp: Infinity").
      {"initial temperature 1e-40", {"ttiny"}, "", 1, " Wrong cooling: the last temperature, T_INI x ANNEAL^"},
      {"4e6 cycles at each of 30 temperatures", {"cyclmany"}, "", 1, too_many_cycles},
  };
  // All cases share this folder. Their results do not mix because each variant has its own code,
  // which names its output files.
  const fs::path dir = Fresh_Tool_Folder("varcosin", "ends");
  fs::copy_file(Example, dir / "rutile.xtd");
  const std::string text = Read_Text_File(Example);
  // Writes the example under a new name with the first occurrence of one text replaced. That text
  // must stand in the example exactly, blanks included: otherwise find gives npos and replace
  // throws, so rewording the example means adapting the calls below.
  const auto variant = [&](const std::string& name, const std::string& from, const std::string& to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    std::ofstream(dir / (name + ".xtd")) << t;
  };
  // The exclamation mark turns the line into a comment, so the annealing block is no longer found.
  variant("noblock", "SIM_ANN", "!IM_ANN");
  variant("noterm", "OPTI bond-valence 1.0 anti_bump 5.0", "OPTI nothing");
  variant("coordonly", "OPTI bond-valence 1.0 anti_bump 5.0", "COORDINATION 6 3\nOPTI coordination");
  // All 40 cycles are spent on thermalization, which leaves none to average over.
  variant("therm", "ALGOR_T 0 1 40 2", "ALGOR_T 0 1 40 40");
  variant("noobs", "OPTI bond-valence 1.0 anti_bump 5.0", "OPTI fobs-fcal");
  variant("conf31", "ALGOR_T 0 1 40", "ALGOR_T 0 31 40");
  // Both keywords are indented, and the file name must keep its capitals and lose the trailing
  // comment to match the file written below on a system that tells cases apart.
  variant("restr", "OPTI bond-valence 1.0 anti_bump 5.0",
          "  OPTI bond-valence 1.0 dis-restr 1.0\n   RESTR_FILE  Rutile_Restr.txt ! the restraints");
  variant("limhigh", "VARY xyz O1 0.0 0.5", "VARY xyz O1 1e30 0.5");
  variant("limnan", "VARY xyz O1 0.0 0.5", "VARY xyz O1 nan 0.5");
  variant("liminf", "VARY xyz O1 0.0 0.5", "VARY xyz O1 0.0 inf");
  variant("limequal", "VARY xyz O1 0.0 0.5", "VARY xyz O1 0.5 0.5");
  variant("limhuge", "VARY xyz O1 0.0 0.5", "VARY xyz O1 0.0 1e30");
  // The first number is the Biso and stays; the second, the occupancy, becomes too large. The
  // first match has to be on the oxygen's line, since the expected message names O1.
  variant("occhuge", "0.6000 0.2500", "0.6000 1e30");
  variant("daminnan", "DAMIN Ti O 2.1 24", "DAMIN Ti O nan 24");
  variant("daminhuge", "DAMIN Ti O 2.1 24", "DAMIN Ti O 1e30 24");
  variant("orxinf", "CONN Ti O 0 2.2", "CONN Ti O 0 inf");
  variant("tnan", "TEMPARM 1.0 0.9 30", "TEMPARM nan 0.9 30");
  variant("thuge", "TEMPARM 1.0 0.9 30", "TEMPARM 1e30 0.9 30");
  variant("coolhuge", "TEMPARM 1.0 0.9 30", "TEMPARM 1.0 1e30 30");
  variant("accinf", "ALGOR_T 0 1 40 2 0.01", "ALGOR_T 0 1 40 2 inf");
  variant("stepnan", "VARY xyz O1 0.0 0.5 0.05 0", "VARY xyz O1 0.0 0.5 nan 0");
  variant("thrinf", "SEEDVAL 1234", "THRESHOLD inf\nSEEDVAL 1234");
  variant("bvsword", "SEEDVAL 1234", "BVS_RESTR 0 x\nSEEDVAL 1234");
  // The unreadable resolution is only reported. The status of 1 comes from the observations, which
  // this input does not name, as in the noobs case.
  variant("dminword", "OPTI bond-valence 1.0 anti_bump 5.0", "OPTI fobs-fcal\nMIN-DSPACING fine");
  // The reflections are given but no PROFILE-OBS file, so the only term is switched off and the
  // run must stop instead of searching at a constant cost.
  variant("weightword", "OPTI bond-valence 1.0 anti_bump 5.0",
          "OPTI powder_profile\nHKL-OBS catio3_xray_f2.hkl\nWEIGHT sigma");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/varcosin/catio3_xray_f2.hkl",
                dir / "catio3_xray_f2.hkl");
  variant("thrword", "SEEDVAL 1234", "THRESHOLD high\nSEEDVAL 1234");
  variant("seednan", "SEEDVAL 1234", "SEEDVAL nan");
  // This is 2^31, one more than the largest 32-bit integer, so it cannot be read as a seed.
  variant("seedhuge", "SEEDVAL 1234", "SEEDVAL 2147483648");
  // The largest 32-bit integer can still be read, so this input gets past the reading and must be
  // stopped by the limit on the product, which itself would not fit into 32 bits.
  variant("tempmany", "TEMPARM 1.0 0.9 30", "TEMPARM 1.0 0.9 2147483647");
  // 1e-40 is below the normal range of a float but still above 0, so a test for a positive
  // temperature alone would let it through.
  variant("ttiny", "TEMPARM 1.0 0.9 30", "TEMPARM 1e-40 0.9 30");
  variant("cyclmany", "ALGOR_T 0 1 40 2 0.01", "ALGOR_T 0 1 4000000 2 0.01");
  std::ofstream(dir / "Rutile_Restr.txt") << "DFIX 1.95 0.01 Ti1 O1\n";
  for (const auto& c : cases) {
    // Taken before the run and compared after it: the optimizer must leave its input as it was,
    // whether it succeeds or refuses.
    const std::string input = c.args.empty() ? std::string() : Read_Text_File(dir / (c.args[0] + ".xtd"));
    EXPECT_EQ(Varcosin(dir, c.args, c.keyboard), c.status) << c.what;
    if (!c.args.empty()) {
      EXPECT_EQ(Read_Text_File(dir / (c.args[0] + ".xtd")), input) << c.what;
    }
    // A refused run leaves no number that is not one in its results (the listing may show the
    // value it refused).
    if (c.status != 0 && !c.args.empty()) {
      // The words are searched as plain text. For codes such as limnan the lower-case word also
      // matches the code itself, so a refused run that left a .vesta file naming its own CIF would
      // fail here as well.
      for (const char* ext : {".orx", ".vesta", "_sol.xtd", "_gen.cif"}) {
        for (const char* word : {"NaN", "Infinity", "nan"}) {
          EXPECT_EQ(Read_Text_File(dir / (c.args[0] + ext)).find(word), std::string::npos) << c.what << " " << ext;
        }
      }
    }
    EXPECT_NE(Read_Text_File(dir / "screen.txt").find(c.screen), std::string::npos)
        << c.what << "\n"
        << Read_Text_File(dir / "screen.txt");
  }
  // The restraint of the file was read: its calculated distance is listed.
  const std::string listing = Read_Text_File(dir / "restr.out");
  // The numbers are those of the DFIX line, 1.95 with sigma 0.01 between Ti1 and O1, so finding
  // them shows that the listing took them from the restraint file.
  EXPECT_NE(listing.find("     1     1.9500     0.010     Ti1      O1:"), std::string::npos);
  EXPECT_NE(listing.find("   Distance Restraints Cost = Sum{[(dobs-dcalc)/Sigma]^2} ="), std::string::npos);
}

}  // namespace
