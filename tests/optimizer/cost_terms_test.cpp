// The cost terms: their selection from the input lines, the structure-factor terms at the
// published CaTiO3 structure against python3-gemmi's structure factors, the restraint terms
// against gemmi's geometry, the anti-bump sum of a hand-counted cell, and the incremental path
// of the combined cost against the full one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <cmath>
#include <limits>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "cost_functions.h"
#include "geometry/coordination.h"
#include "metrics/cell.h"
#include "observations.h"
#include "profile_points.h"
#include "optimizer_state.h"
#include "refinement_codes/atom_codes.h"
#include "refinement_codes/models.h"
#include "refinement_codes/parameter_list.h"
#include "refinement_codes/restraints.h"
#include "scattering/structure_factors.h"
#include "spacegroups/set_spacegroup.h"
#include "structures/structure_dispatch.h"

// Every allocation of the test program is counted, for the hot-path test below.
namespace {
// Only the replaced operator new forms below raise this count and nothing lowers it, so a test
// takes the difference of two readings. It is atomic because any thread of the program may
// allocate.
std::atomic<long> Allocations{0};
long New_Count() { return Allocations.load(); }
}  // namespace
// malloc(0) may return null, which would look like exhausted memory, so a request for zero bytes
// asks for one. The count goes up before the attempt, so a failed request is counted too.
void* operator new(std::size_t n) {
  ++Allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  ++Allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow forms report failure by returning null, as their callers expect, and still count the
// request.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  ++Allocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  ++Allocations;
  return std::malloc(n ? n : 1);
}
// Memory from the replaced operator new comes from malloc, so each form of delete has to hand it
// to free; leaving one to the library could mix two allocators.
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace varcosin;
namespace fs = std::filesystem;
namespace rc = quellix::refinement_codes;
namespace st = quellix::structures;

// TARNVALE_TEST_DATA is a macro that has to be defined as a path string when the tests are
// compiled.
const fs::path Data = fs::path(TARNVALE_TEST_DATA) / "varcosin";

// Gives the lines without going through a file. A final line without a newline is kept, and a
// newline at the very end adds no empty line. NLines has to agree with the size of Line.
st::File_Lines_Type Lines(const std::string& text) {
  st::File_Lines_Type f;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) f.Line.push_back(line);
  f.NLines = static_cast<int>(f.Line.size());
  return f;
}

// Reads the structure and every set-up the run makes before its search: cost terms, restraint
// lists, refinement codes, observations and structure factors.
st::File_Lines_Type Set_Up(const std::string& text, const fs::path& hkl = {}) {
  // The process id keeps test programs running side by side from overwriting each other's input.
  // Within one process the name is reused, as the file is removed right after reading.
  const fs::path file = fs::temp_directory_path() / ("varcosin_cost_" + std::to_string(::getpid()) + ".xtd");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the reader opens it.
  std::ofstream(file) << text;
  st::File_Lines_Type lines;
  // The tests share these globals, so selections and weights left by an earlier test have to be
  // cleared before new lines are read.
  Cost_Function_Parameters = {};
  Ac = {};
  st::Reset_Error_Formats();
  st::Read_Structure_File(file.string(), Cell, SpG, A, "XTD", std::nullopt, nullptr, &lines);
  fs::remove(file);
  EXPECT_FALSE(st::Err_Formats) << st::Err_Formats_Mess;
  // The size depends on the number of atoms, so this has to follow the reading of the structure.
  rc::Allocate_Refinable_Parameters(11 * A.Natoms);
  Readn_Set_CostFunctPars(lines);
  EXPECT_FALSE(Cost_Function_Parameters.Error) << Cost_Function_Parameters.Message;
  std::vector<st::File_Lines_Type> files{lines};
  std::vector<int> n1(1), n2(1), n3(1);
  // The restraint lists get their room here, before the refinement codes are read from the same
  // lines. The three vectors hold one entry per input file, and there is one file.
  rc::Allocate_Restraint_Lists_Args(files, n1, n2, n3);
  rc::Reset_Refinement_Codes(&A);
  // The line range counts from 1 and includes the last line.
  rc::Read_Refinement_Codes_Atoms(lines, 1, lines.NLines, A, SpG);
  EXPECT_FALSE(rc::Refcodes_Error) << rc::Refcodes_Error_Message;
  // Without a reflection file Hkl is left as the previous test had it, so inputs that select
  // structure-factor or profile terms have to pass one.
  if (!hkl.empty()) {
    Obs_Read_Error = false;
    Read_Reflection_Observations(hkl.string(), Cell, SpG, true, Hkl);
    EXPECT_FALSE(Obs_Read_Error);
    auto& p = Cost_Function_Parameters;
    // Uses the radiation type set by Readn_Set_CostFunctPars and the reflections just read, and
    // has to come before the calculation of the structure factors.
    quellix::scattering::Init_Structure_Factors(Hkl, A, SpG, p.Rad_Type, std::nullopt);
    quellix::scattering::Calc_Structure_Factors(A, SpG, Hkl, p.Rad_Type);
    EXPECT_FALSE(quellix::scattering::SF_Error) << quellix::scattering::SF_Error_Message;
  }
  // Comes last, once the atoms, parameter list and reflections that the cost works on have been
  // replaced.
  Reset_Optimizer_Cost();
  return lines;
}

// The library's list counts from 1, while the vector given to Optimizer_Cost counts from 0:
// element i here is Param_Value[i + 1].
std::vector<float> Values() {
  const auto& list = rc::Refinable_Parameter_List;
  return std::vector<float>(list.Param_Value.begin() + 1, list.Param_Value.begin() + 1 + list.Param_Count);
}

// Published CaTiO3 (occupancies: multiplicity / 8).
std::string CaTiO3(const std::string& species, const std::string& terms) {
  // Any word other than "ions" gives neutral atoms. Tests with bond-valence or Coulomb terms ask
  // for ions, whose charges appear in the species names.
  const bool ions = species == "ions";
  // The VARY lines free seven parameters: x and y of Ca1, x and y of O1, and x, y, z of O2. Index
  // 4 of Values() is therefore x of O2. The tests rely on this count and order.
  return std::string("TITLE CaTiO3\nCELL 5.3796 5.4423 7.6401 90 90 90\nSPGR P b n m\n") + "ATOM Ca1 " +
         (ions ? "Ca+2" : "Ca") + " 0.99351 0.03466 0.25 0.55 0.5\n" + "ATOM Ti1 " + (ions ? "Ti+4" : "Ti") +
         " 0.0 0.5 0.0 0.35 0.5\n" + "ATOM O1 " + (ions ? "O-2" : "O") + " 0.07110 0.48314 0.25 0.55 0.5\n" +
         "ATOM O2 " + (ions ? "O-2" : "O") + " 0.71086 0.28904 0.03712 0.55 1.0\n" +
         "VARY xyz Ca1 0.9 1.1 0.02 0\nVARY xyz O1 -0.1 0.2 0.02 0\nVARY xyz O2 0.6 0.8 0.02 0\n" + terms;
}

// ---- selection

TEST(CostSelection, OptiLinesWeightsAndOptions) {
  struct Case {
    const char* what;
    std::string lines;
    std::vector<std::pair<int, float>> weights;  // selected terms and normalised weights
  };
  // Weights are divided by their sum: 2.0 and a missing number, read as 1, give 2/3 and 1/3. Of
  // several opti lines only the last counts, so 3 and 1 give 0.75 and 0.25 and fobs-fcal is not
  // selected. Coordination without a COORDINATION line is dropped and takes no share of the
  // weight.
  const Case cases[] = {
      {"weight read or 1", "OPTI fobs-fcal 2.0 dis-restr", {{1, 2.0f / 3}, {2, 1.0f / 3}}},
      {"bvs_coulomb weights C5 and C6", "opti bvs_coulomb 0.5 0.5", {{6, 0.5f}}},
      {"the last opti line decides", "opti fobs-fcal\n  Opti ang-restr 3 tor-restr 1", {{3, 0.75f}, {4, 0.25f}}},
      {"coordination without expected numbers", "opti coordination 1.0 dis-restr 1", {{2, 1.0f}}},
      {"coordination after a coor line",
       "COORDINATION 6 3\nopti bond-valence 1 coordination 1.0",
       {{5, 0.5f}, {8, 0.5f}}},
  };
  for (const auto& c : cases) {
    Set_Up(
        "CELL 4.6 4.6 2.96 90 90 90\nSPGR P 42/m n m\nATOM Ti1 Ti+4 0 0 0 0.4 0.125\n"
        "ATOM O1 O-2 0.3 0.3 0 0.6 0.25\n" +
        c.lines + "\n");
    const auto& p = Cost_Function_Parameters;
    std::array<float, N_Cost_Terms> expected{};
    std::array<int, N_Cost_Terms> selected{};
    for (auto [t, w] : c.weights) {
      expected[t] = w;
      selected[t] = 1;
    }
    // bvs_coulomb carries two weights but flags only C6 as selected; C5 gets its weight without
    // its flag. The table lists C6 alone, so the C5 weight is filled in here.
    if (selected[6]) expected[5] = 0.5f;
    // Comparing the whole array also catches a term that was selected without being asked for.
    EXPECT_EQ(p.Term_Selected, selected) << c.what;
    for (int t = 0; t < N_Cost_Terms; ++t) EXPECT_NEAR(p.Term_Weight[t], expected[t], 1e-6f) << c.what << " C" << t;
  }
  Set_Up(
      "CELL 4.6 4.6 2.96 90 90 90\nSPGR P 42/m n m\nATOM Ti1 Ti+4 0 0 0 0.4 0.125\n"
      "ATOM O1 O-2 0.3 0.3 0 0.6 0.25\nopti anti_bump\nradiation x-rays\nwave 1.5406\ndmax 2.9\n"
      "DAMIN Ti O 1.8 12\ndamin Ti O x 12\nCOORDINATION 6 3\n");
  const auto& p = Cost_Function_Parameters;
  // Two DAMIN lines are given, but the second has no readable distance and must not be counted.
  EXPECT_EQ(p.N_Bump, 1);
  EXPECT_EQ(p.Bump_Species1[0], "Ti");
  // Species names are held two characters wide, so a one-letter symbol carries a trailing blank.
  EXPECT_EQ(p.Bump_Species2[0], "O ");
  EXPECT_FLOAT_EQ(p.Bump_Dmin[0], 1.8f);
  EXPECT_EQ(p.Bump_Power[0], 12);
  EXPECT_EQ(p.Rad_Type, "XRA");
  EXPECT_FLOAT_EQ(p.Cost_Lambda, 1.5406f);
  EXPECT_FLOAT_EQ(p.Dmax, 2.9f);
  // The numbers after COORDINATION go to the atoms in input order: 6 to Ti1 and 3 to O1, which is
  // atom 1 counted from 0.
  EXPECT_FLOAT_EQ(A.Atom[1].Free_Value[3], 3.0f);
}

TEST(CostSelection, InputsThatWouldGiveNoFiniteCostAreRefused) {
  struct Case {
    const char* what;
    std::string lines;
    std::string message;
  };
  // Weights that sum to zero would make the normalisation divide by zero, and so would expected
  // coordination numbers that sum to zero. The nan case matters because every ordered comparison
  // with nan is false, so a check that only looks for values outside the range would let it
  // through.
  const Case cases[] = {
      {"no term", "opti nothing", " => No cost term selected"},
      {"zero weights", "opti fobs-fcal 0.0", " => No cost term selected"},
      {"coordination alone", "COORDINATION 6 3\nopti coordination", " => The coordination term needs bond-valence"},
      {"expected numbers all zero", "COORDINATION 0 0\nopti bond-valence coordination",
       " => The expected coordination numbers sum to zero"},
      {"huge sphere", "opti anti_bump\nDMAX 300", " => DMAX must lie above 0 and not above 10 angstrom"},
      {"no sphere", "opti bond-valence\ndmax -1", " => DMAX must lie above 0 and not above 10 angstrom"},
      {"sphere not a number", "opti bond-valence\ndmax nan", " => DMAX must lie above 0 and not above 10 angstrom"},
  };
  for (const auto& c : cases) {
    // The bare opti line in front is overridden by the case's own, since the last one decides.
    const auto lines = Lines("opti\n" + c.lines);
    Cost_Function_Parameters = {};
    // No structure is read here; two blank atoms are enough to give the two COORDINATION numbers a
    // place.
    A = {};
    A.Natoms = 2;
    A.Atom.resize(2);
    Readn_Set_CostFunctPars(lines);
    EXPECT_TRUE(Cost_Function_Parameters.Error) << c.what;
    // Only the beginning is compared, so the message may go on with further detail.
    EXPECT_EQ(Cost_Function_Parameters.Message.substr(0, c.message.size()), c.message) << c.what;
  }
}

// ---- structure-factor terms

TEST(CostTerms, StructureFactorTermsVanishAtThePublishedStructure) {
  struct Case {
    const char* what;
    std::string terms;
    const char* file;
    int term;
  };
  const Case cases[] = {
      {"X-rays, F squared", "OPTI f2obs-f2cal\nRADIATION x-rays\n", "catio3_xray_f2.hkl", 0},
      {"neutrons, F", "OPTI fobs-fcal\nRADIATION neutrons\n", "catio3_neutron_f.hkl", 1},
  };
  for (const auto& c : cases) {
    Set_Up(CaTiO3("neutral", c.terms), Data / c.file);
    // Stops the test if the data file was not read in full, since a low cost over fewer
    // reflections would prove little.
    ASSERT_EQ(Hkl.Nref, 127) << c.what;
    float cost = 0;
    Optimizer_Cost(Values(), cost);
    EXPECT_LT(Cost_Function_Parameters.Term_Value[c.term], 0.1f) << c.what;
    // A single selected term has the normalised weight 1, so the combined cost must equal the term
    // itself.
    EXPECT_NEAR(cost, Cost_Function_Parameters.Term_Value[c.term], 1e-6f) << c.what;
    // Moving the oxygen O2 by 0.02 in x raises the term well above that.
    std::vector<float> moved = Values();
    moved[4] += 0.02f;
    Optimizer_Cost(moved, cost);
    EXPECT_GT(cost, 2.0f) << c.what;
  }
}

TEST(CostTerms, NoCalculatedIntensityGivesScaleOneAndTheWholeSum) {
  Set_Up(CaTiO3("neutral", "OPTI f2obs-f2cal fobs-fcal\nRADIATION x-rays\n"), Data / "catio3_xray_f2.hkl");
  // With every Fc at zero the sum that would divide the scale is zero as well. The scale then
  // falls back to 1 and the difference is the whole observed sum, which is 100 on the percent
  // scale of these terms.
  for (auto& r : Hkl.Ref) r.Fc = 0.0f;
  float c0 = 0, c1 = 0;
  // The terms are called directly, because Optimizer_Cost would calculate the structure factors
  // anew and undo the zeros.
  Cost_F2obs_F2cal(c0);
  EXPECT_FLOAT_EQ(Scale_Factor, 1.0f);
  Cost_Fobs_Fcal(c1);
  EXPECT_NEAR(c0, 100.0f, 1e-3f);
  EXPECT_NEAR(c1, 100.0f, 1e-3f);
}

// ---- restraint terms

TEST(CostTerms, RestraintTermsMatchTheGeometryOfGemmi) {
  std::ifstream in(Data / "p1_geometry.txt");
  std::string word, line;
  std::vector<std::array<float, 3>> x;
  std::array<float, 6> cell{};
  float distance = 0, angle = 0, torsion = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    s >> word;
    if (word == "cell")
      for (float& v : cell) s >> v;
    if (word == "atom") x.push_back({}), s >> x.back()[0] >> x.back()[1] >> x.back()[2];
    if (word == "distance") s >> distance;
    if (word == "angle") s >> angle;
    if (word == "torsion") s >> torsion;
  }
  // Also stops the test when the data file is missing, before the coordinates are indexed below.
  ASSERT_EQ(x.size(), 4u);
  std::ostringstream text;
  text << "CELL " << cell[0] << " " << cell[1] << " " << cell[2] << " " << cell[3] << " " << cell[4] << " " << cell[5]
       << "\nSPGR P 1\n";
  for (int i = 0; i < 4; ++i)
    text << "ATOM C" << i + 1 << " C " << x[i][0] << " " << x[i][1] << " " << x[i][2] << " 1 1\n";
  // Targets off by 0.1 angstrom, 2 and 3 degrees with sigmas 0.05, 1 and 1.5: every term is 4.
  text << "DFIX " << distance + 0.1f << " 0.05 C1 C2_1.455\n"
       << "AFIX " << angle - 2.0f << " 1.0 C1 C2_1.455 C3_1.455\n"
       << "TFIX " << -torsion + 3.0f << " 1.5 C1 C2_1.455 C3_1.455 C4\n"
       << "VARY xyz C4 0 1 0.1 0\nOPTI dis-restr ang-restr tor-restr\n";
  Set_Up(text.str());
  // The lists count from 1, so one restraint sits at index 1; the count is checked before that
  // element is read.
  ASSERT_EQ(rc::Restraint_Lists.N_Dist_Restr, 1);
  ASSERT_EQ(rc::Restraint_Lists.N_Torsion_Restr, 1);
  float cost = 0;
  // The cost call fills in the Calc values of the restraints, so it has to come before they are
  // compared.
  Optimizer_Cost(Values(), cost);
  const auto& v = Cost_Function_Parameters.Term_Value;
  EXPECT_NEAR(rc::Restraint_Lists.Dist_Restraints[1].Calc, distance, 1e-4f);
  EXPECT_NEAR(rc::Restraint_Lists.Angle_Restraints[1].Calc, angle, 1e-3f);
  // The library's torsion angle has the opposite sign of gemmi's (IUPAC) convention.
  EXPECT_NEAR(rc::Restraint_Lists.Torsion_Restraints[1].Calc, -torsion, 1e-3f);
  EXPECT_NEAR(v[2], 4.0f, 2e-3f);
  EXPECT_NEAR(v[3], 4.0f, 2e-3f);
  EXPECT_NEAR(v[4], 4.0f, 2e-3f);
}

TEST(CostTerms, TorsionDifferencesAreReducedToHalfATurn) {
  struct Case {
    float obs, calc, difference;
  };
  // For 180 and -179 the plain difference is 359, and taking off a full turn leaves -1. For 170
  // and -170 it is 340, which becomes -20. Exactly half a turn, as for -90 and 90, stays at -180
  // and does not flip to +180.
  const Case cases[] = {{180, -179, -1}, {-179, 180, 1}, {10, 20, -10}, {170, -170, -20}, {-90, 90, -180}, {0, 0, 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(Reduced_Angle_Difference(c.obs, c.calc), c.difference, 1e-4f) << c.obs << " " << c.calc;
}

// ---- anti-bump

TEST(CostTerms, AntiBumpCountsEveryPairFromBothAtomsAndLikePairs) {
  // Si at the origin and O at (1/2,0,0) of a 3 angstrom cube: within 3.2 angstrom each atom has
  // two unlike neighbours at 1.5 and six like ones at 3.0; the relation Si-O also covers Si-Si
  // and O-O, so C9 = 2 x (2 (2/1.5)^2 + 6 (2/3)^2).
  Set_Up(
      "CELL 3 3 3 90 90 90\nSPGR P 1\nATOM Si1 Si+4 0 0 0 0.5 1\nATOM O1 O-2 0.5 0 0 0.5 1\n"
      "VARY xyz O1 0 1 0.1 0\nOPTI anti_bump\nDAMIN Si O 2.0 2\n");
  float cost = 0;
  Optimizer_Cost(Values(), cost);
  // This gives 2 x (3.556 + 2.667) = 12.44. The next unlike neighbours lie at sqrt(1.5^2 + 3^2) =
  // 3.35 angstrom, just outside the sphere, so a larger default DMAX would change the sum.
  const double expected = 2.0 * (2.0 * std::pow(2.0 / 1.5, 2) + 6.0 * std::pow(2.0 / 3.0, 2));
  EXPECT_NEAR(Cost_Function_Parameters.Term_Value[9], expected, 1e-3);
}

// Two atoms 0.03 angstrom apart with a power of 24: (2/0.03)^24 lies beyond the range of a float,
// and the cost is held at the largest float instead of an infinity that the listings would show.
TEST(CostTerms, AntiBumpBeyondTheRangeOfAFloatIsHeldAtTheLargest) {
  Set_Up(
      "CELL 3 3 3 90 90 90\nSPGR P 1\nATOM Si1 Si+4 0 0 0 0.5 1\nATOM O1 O-2 0.01 0 0 0.5 1\n"
      "VARY xyz O1 0 1 0.1 0\nOPTI anti_bump\nDAMIN Si O 2.0 24\n");
  float cost = 0;
  Optimizer_Cost(Values(), cost);
  // The ratio is about 66.7 and its 24th power about 10^43.8, against a largest float near 3.4 x
  // 10^38. As the only term it has weight 1, so the cost shows the same value.
  EXPECT_EQ(Cost_Function_Parameters.Term_Value[9], std::numeric_limits<float>::max());
  EXPECT_EQ(cost, std::numeric_limits<float>::max());
}

// ---- profile terms

// A profile-points file of the refinement program's layout: point i (from 1) takes reflections
// n1 .. n2 (from 1) with the given factors, and yobs = scale x sum of f |F|^2 at the structure.
void Write_Profile_File(const fs::path& file, float scale, float variance) {
  // Needs Hkl filled and its Fc calculated, so Set_Up has to run first.
  std::ofstream out(file);
  const int n = 30;
  out << "! Npoi  Neff x-unit\n" << n << " " << Hkl.Nref << " 2theta\n! header\n! header\n";
  for (int i = 1; i <= n; ++i) {
    // The ranges are spread over the list and n2 stays within Nref. With 32 reflections, point 1
    // takes 1 and 2, point 2 takes 2 and 3, and point 5 has n1 = 5 and n2 = 4, an empty range.
    const int n1 = 1 + (i - 1) * (Hkl.Nref - 2) / n, n2 = i % 5 == 0 ? n1 - 1 : n1 + 1;  // every fifth: none
    std::vector<float> f;
    double y = 0;
    for (int r = n1; r <= n2; ++r) {
      // These factors have two decimals, such as 0.21 and 0.31 for point 1, so writing them with
      // four loses nothing and the reader gets the factors that y was summed with.
      f.push_back(0.2f + 0.1f * (r - n1) + 0.01f * i);
      y += f.back() * static_cast<double>(Hkl.Ref[r - 1].Fc) * Hkl.Ref[r - 1].Fc;
    }
    out << i << " " << i << " " << n1 << " " << n2 << " " << scale * y << " " << variance << " 0 0 " << 10.0f + 0.5f * i
        << "\n";
    // Factors go eight to a row, each 12 characters wide after 24 blanks. A point without
    // reflections writes no row at all.
    for (std::size_t k = 0; k < f.size(); k += 8) {
      out << std::string(24, ' ');
      for (std::size_t j = k; j < std::min(f.size(), k + 8); ++j) {
        char field[16];
        std::snprintf(field, sizeof field, "%12.4f", f[j]);
        out << field;
      }
      out << "\n";
    }
  }
}

TEST(CostTerms, ProfileTermsVanishAtTheStructureThatMadeTheProfile) {
  const fs::path hkl = fs::temp_directory_path() / ("varcosin_profile_" + std::to_string(::getpid()) + ".hkl");
  {
    // The block around this stream closes the file before Set_Up reads it. The intensities are
    // mere fillers, as the profile term compares with the profile points instead.
    std::ofstream out(hkl);
    for (int h = 0; h <= 3; ++h)
      for (int k = 0; k <= h; ++k)
        for (int l = 0; l <= 2; ++l)
          if (h + k + l > 0) out << h << " " << k << " " << l << " 1.0 0.1\n";
  }
  // The first pass checks the unweighted form and the second the weighted one, each with a fresh
  // set-up.
  for (int weighted = 0; weighted < 2; ++weighted) {
    Set_Up(CaTiO3("neutral", "OPTI powder_profile\nRADIATION neutrons\n"), hkl);
    Weighted_Profile = weighted == 1;
    Weight_Scheme = 0;
    const fs::path spr = hkl.string() + ".spr";
    // Has to follow Set_Up, as yobs is built from the structure factors of the starting structure.
    Write_Profile_File(spr, 2.5f, 4.0f);
    int kept = 0;
    Obs_Read_Error = false;
    Read_Profile_Points_File(spr.string(), kept);
    ASSERT_FALSE(Obs_Read_Error) << Obs_Read_Message;
    EXPECT_EQ(kept, Hkl.Nref);
    ASSERT_EQ(Profile_Points.size(), 30u);
    EXPECT_EQ(Profile_Points_Unusable(7, Hkl.Nref), "");
    float cost = 0;
    Optimizer_Cost(Values(), cost);
    // yobs was written as 2.5 times the calculated sum, so the fitted scale must return that
    // factor.
    EXPECT_NEAR(Scale_Factor, 2.5f, 1e-4f);
    EXPECT_LT(Cost_Function_Parameters.Term_Value[10], 1e-3f);
    EXPECT_EQ(Profile_Points[4].Ycal, 0.0f);  // a point without reflections
    std::vector<float> moved = Values();
    moved[4] += 0.03f;
    Optimizer_Cost(moved, cost);
    EXPECT_GT(Cost_Function_Parameters.Term_Value[10], weighted ? 1.0f : 0.5f);
    // The weighted form: (sum of squares / variance) / (N - NP) by hand.
    if (weighted) {
      double chi = 0;
      for (const auto& p : Profile_Points) chi += (p.Yobs - p.Ycal) * (p.Yobs - p.Ycal) / 4.0;
      // The divisor is 30 points, empty ones included, less 7 parameters: 23. It would be zero
      // with as many parameters as points, which is why that case is refused below.
      EXPECT_NEAR(Cost_Function_Parameters.Term_Value[10], chi / (30 - 7), 1e-3 * chi);
      // Inputs that would give no finite weighted cost.
      EXPECT_EQ(Profile_Points_Unusable(30, Hkl.Nref),
                " => The weighted profile needs more points than refinable parameters");
      // A weight is the inverse of a variance, so a single zero among the points is enough to
      // refuse the profile.
      Profile_Points[3].Var = 0.0f;
      EXPECT_EQ(Profile_Points_Unusable(7, Hkl.Nref), " => The profile variances are not positive");
    }
    // In the weighted pass one variance is still zero here, so the expected message also shows
    // that the reflection range is judged before the variances.
    EXPECT_EQ(Profile_Points_Unusable(7, 3), " => The profile file refers to reflections beyond the observation list");
    for (auto& p : Profile_Points) p.Yobs = 0.0f;
    EXPECT_EQ(Profile_Points_Unusable(7, Hkl.Nref),
              " => The observed profile has no intensity (the sum of yobs is not positive)");
    fs::remove(spr);
  }
  int kept = 0;
  // The name is given without an ending and the message shows that .spr is added, while the name
  // used above already ended in it.
  Read_Profile_Points_File("/nonexistent_folder/none", kept);
  EXPECT_TRUE(Obs_Read_Error);
  EXPECT_EQ(Obs_Read_Message, " Error reading the profile intensity file: /nonexistent_folder/none.spr");
  // These globals outlive the test, so they are put back for the tests that follow.
  Weighted_Profile = false;
  Profile_Points.clear();
  fs::remove(hkl);
}

// ---- incremental against full

TEST(CombinedCost, RandomSingleMovesCostTheSameOnBothPaths) {
  Set_Up(CaTiO3("ions",
                "OPTI fobs-fcal 1 bond-valence 1 anti_bump 0.2 dis-restr 0.5\nRADIATION neutrons\n"
                "DAMIN O O 2.6 12\nDFIX 1.95 0.02 Ti1 O1\nDFIX 2.4 0.05 Ca1 O2\n"),
         Data / "catio3_neutron_f.hkl");
  const auto& list = rc::Refinable_Parameter_List;
  ASSERT_EQ(list.Param_Count, 7);
  std::vector<float> v = Values();
  float cost = 0;
  // The first call sets the state that the following single moves are measured against.
  Optimizer_Cost(v, cost);
  // The fixed seed makes a failing trial number repeatable.
  std::mt19937 random(2026);
  std::uniform_int_distribution<int> pick(0, list.Param_Count - 1);
  std::uniform_real_distribution<float> step(-0.01f, 0.01f);
  float worst = 0;
  for (int trial = 0; trial < 10000; ++trial) {
    const int i = pick(random);
    const float before = v[i];
    v[i] = std::clamp(v[i] + step(random), list.Param_Bounds[i + 1][0], list.Param_Bounds[i + 1][1]);
    // At a bound the clamp can give back the old value. An unchanged vector takes the full path,
    // so the assertion on Moved_Atom would fail without this skip.
    if (v[i] == before) continue;
    float incremental = 0, full = 0;
    Optimizer_Cost(v, incremental);
    // Moved_Atom holds the index of the one moved atom on the incremental path and -1 on the full
    // path. Without this check the test could compare the full path with itself.
    ASSERT_GE(Moved_Atom, 0) << "trial " << trial << " took the full path";
    Optimizer_Cost_Full_Only = true;
    Optimizer_Cost(v, full);
    Optimizer_Cost_Full_Only = false;
    // The difference is relative for costs above 1 and absolute below: 0.001 at a cost of 50
    // counts as 0.00002, while at a cost of 0.2 it stays 0.001.
    worst = std::max(worst, std::fabs(incremental - full) / std::max(1.0f, std::fabs(full)));
  }
  EXPECT_LT(worst, 1e-4f);
}

TEST(CombinedCost, BondValenceCountsOnceWithTheCoulombTerm) {
  // The 2.0 of bond-valence is dropped: only 1.0 and 3.0 are summed, giving 1/4 and 3/4. Counting
  // it as well would make the sum 6.
  Set_Up(CaTiO3("ions", "OPTI bond-valence 2.0 bvs_coulomb 1.0 3.0\n"));
  const auto& p = Cost_Function_Parameters;
  EXPECT_NEAR(p.Term_Weight[5], 0.25f, 1e-6f);  // bvs_coulomb gives the C5 weight
  EXPECT_NEAR(p.Term_Weight[6], 0.75f, 1e-6f);
  float cost = 0;
  Optimizer_Cost(Values(), cost);
  EXPECT_GT(p.Term_Value[5], 0.0f);
  // The absolute value keeps the tolerance positive if the Coulomb term makes the cost negative.
  EXPECT_NEAR(cost, p.Term_Weight[5] * p.Term_Value[5] + p.Term_Weight[6] * p.Term_Value[6], 1e-4f * std::fabs(cost));
}

TEST(CombinedCost, SeveralChangesOrAParameterSharedByAtomsTakeTheFullPath) {
  // EQUAL ties y of O1 to the x parameter of Ca1: that parameter moves two atoms.
  Set_Up(CaTiO3("neutral", "OPTI fobs-fcal\nRADIATION neutrons\nEQUAL X_Ca1 Y_O1 1.0\n"),
         Data / "catio3_neutron_f.hkl");
  // Seven parameters less the tied Y_O1 leave six.
  ASSERT_EQ(rc::Refinable_Parameter_List.Param_Count, 6);
  std::vector<float> v = Values();
  float cost = 0, full = 0;
  Optimizer_Cost(v, cost);
  v[1] += 0.01f;  // Y_Ca1: one atom
  Optimizer_Cost(v, cost);
  EXPECT_EQ(Moved_Atom, 0);
  v[0] += 0.01f;  // X_Ca1, shared with O1
  Optimizer_Cost(v, cost);
  EXPECT_EQ(Moved_Atom, -1);
  // Atoms count from 0, so atom 2 is O1 and X[1] its y, which must follow X_Ca1 with the factor
  // 1.0.
  EXPECT_FLOAT_EQ(A.Atom[2].X[1], v[0]);
  Optimizer_Cost_Full_Only = true;
  Optimizer_Cost(v, full);
  Optimizer_Cost_Full_Only = false;
  EXPECT_FLOAT_EQ(cost, full);
  // A float near these coordinates resolves steps far below 1e-6, so the change is not lost in
  // rounding.
  v[1] += 1e-6f;  // a tiny change still counts, and with another one goes the full path
  v[4] += 1e-6f;
  Optimizer_Cost(v, cost);
  EXPECT_EQ(Moved_Atom, -1);
  v[1] += 1e-6f;  // alone it is a move of one atom
  Optimizer_Cost(v, cost);
  EXPECT_EQ(Moved_Atom, 0);
  Optimizer_Cost(v, cost);  // the same vector: no change, full path
  EXPECT_EQ(Moved_Atom, -1);
}

}  // namespace

namespace {

// The annealing engines call the cost 10^5 to 10^6 times: after the first calls have sized
// every work array, neither path allocates.
TEST(CombinedCost, NeitherPathAllocatesAfterTheFirstCalls) {
  Set_Up(CaTiO3("ions",
                "OPTI fobs-fcal 1 bond-valence 1 anti_bump 0.2 dis-restr 0.5\nRADIATION neutrons\n"
                "DAMIN O O 2.6 12\nDFIX 1.95 0.02 Ti1 O1\nDFIX 2.4 0.05 Ca1 O2\n"),
         Data / "catio3_neutron_f.hkl");
  std::vector<float> v = Values();
  float cost = 0;
  for (int full = 0; full < 2; ++full) {
    Optimizer_Cost_Full_Only = full == 1;
    for (int t = 0; t < 20; ++t) {
      // One parameter changes per call, as the incremental path requires. Since 7 is odd, a
      // parameter's next turn has the opposite sign: index 0 gets +0.001 at t = 0 and -0.001 at t
      // = 7, so the structure stays near its start.
      v[t % 7] += t % 2 ? -0.001f : 0.001f;
      Optimizer_Cost(v, cost);
    }
    // Read only after 20 calls have touched each of the seven parameters at least twice, so
    // first-time sizing of work arrays is not counted.
    const long before = New_Count();
    for (int t = 0; t < 200; ++t) {
      v[t % 7] += t % 2 ? -0.001f : 0.001f;
      Optimizer_Cost(v, cost);
    }
    EXPECT_EQ(New_Count() - before, 0) << (full ? "full path" : "incremental path");
  }
  // The flag is global; left set, it would keep later tests off the incremental path.
  Optimizer_Cost_Full_Only = false;
}

}  // namespace
