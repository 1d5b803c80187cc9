// The per-cycle listing: shifts reaching the model with their recorded values, the listing and
// summary lines of the atoms, the guards of the profile parameters, the refined wavelength of a
// doublet, propagation vectors shared by patterns, linear restraints of many terms, the global
// parameters of a Laue pattern, the scale factors of integrated intensities, and the principal
// axes of anisotropic atoms against numpy.
#include "output/cycle_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cycle/restraints.h"
#include "listing_fixture.h"
#include "metrics/cell.h"
#include "cycle/shift_limits.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_statistics.h"
#include "base/parameter_slots.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "model/pcr_codes.h"

namespace tarnvale {
namespace {

// The match is exact, blanks included, so the padded texts the tests pass in check the column
// widths and decimals of a line as well as its wording.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The shifts of a cycle and their listing, as the run's cycles do them.
void Shift_And_List(int cycle, Cycle_Pass pass) {
  // Apply_Cycle_Shifts moves the model and fills Cycle_Shifts. The listing below prints from that
  // record, so reversing the two calls would list the state of the previous cycle.
  Apply_Cycle_Shifts(cycle, pass, false, PCR, PCR_Patterns, PCR_Phases, PCR_Atoms, Refined_Params, Pattern_Arrays,
                     Magnetic_Domains, Mode_Tables, Setup_State, Pattern_Statistics, Moment_Store, Cycle_Shifts,
                     Cycle_Work);
  List_Cycle_Shifts(Cycle_Shifts);
}

// One cubic phase of two atoms in one refined pattern; parameter 1 moves x of the first atom and,
// with multiplier -1, x of the second; parameter 2 moves y of the second atom with multiplier -1
// only; parameter 3 is the scale factor.
class Cycle_Listing : public ::testing::Test {
 protected:
  // Several tests call this again between their cases, so it has to put back every value a case
  // may have changed, such as a halved multiplier or a shifted coordinate.
  void SetUp() override {
    testing::Make_Listing_Run(2, 50, 50, 40);
    PCR.NPATT = 1;
    PCR.Pattern_Refined[1] = 1;
    // With a single cycle, cycle 1 is also the last one, so a plain Shift_And_List(1, ...) gives
    // the final listing with its summary. Tests of middle cycles raise NCY to 5.
    PCR.NCY = 1;
    PCR.Nph = 1;
    // Parameters 1 to 3 are tied to slots below. Numbers 4 and 5 stay free for the tests to attach
    // to slots of their own, and tests that need more raise this count first.
    PCR.Num_Refined = 5;
    PCR.Rpa = 1;
    auto& ph = PCR_Phases[1];
    ph.Phase_Name = "Test phase";
    ph.Nat = 2;
    ph.Jbt = 0;
    ph.Contrib[1] = 1;
    ph.Magnetic.SpG_Symbol = "P m -3 m";
    ph.Magnetic.Laue = 14;
    quellix::metrics::Set_Cell_From_Parameters({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, ph.Phase_Cell, "A");
    for (int p = 1; p <= 2; ++p) {
      for (int n = 1; n <= 3; ++n) ph.Cell_Pattern(n, p) = 4.0f;
      for (int n = 4; n <= 6; ++n) ph.Cell_Pattern(n, p) = 90.0f;
      // Slots 6 to 8 hold 1/a², which is 1/16 for the cubic edge of 4. They have to agree with
      // Cell_Pattern and Phase_Cell, because the tests expect a cell of 4.00000 with no change.
      for (int k = 6; k <= 8; ++k) PAR(1, k, p) = 1.0f / 16.0f;
      PAR(1, 1, p) = 1.0f;
    }
    PCR_Atoms[1].Atom = "O1";
    PCR_Atoms[2].Atom = "Fe2";
    for (int a = 1; a <= 2; ++a) {
      PCR_Atoms[a].Atom_Par = {};
      // A zero in Atom_Aux means that no parameter drives the slot. Slots that are not passed to
      // Refine_Atom therefore keep their value and list a zero shift and deviation.
      PCR_Atoms[a].Atom_Aux = {};
      PCR_Atoms[a].Atom_Codes = {};
      // Slots 4 and 5 supply the 0.50000 and 1.00000 that follow the coordinates in the expected
      // atom lines. They stay unrefined.
      PCR_Atoms[a].Atom_Par[4] = 0.5f;
      PCR_Atoms[a].Atom_Par[5] = 1.0f;
    }
    Refine_Atom(1, 1, 1, 1.0f, 0.25f);
    Refine_Atom(2, 1, 1, -1.0f, 0.75f);
    Refine_Atom(2, 2, 2, -1.0f, 0.5f);
    auto& rp = Refined_Params;
    // Parameter 1 moves by 0.01, so x goes from 0.25 to 0.26 in the first atom and from 0.75 to
    // 0.74 in the second. The diagonal of RJAC is a variance, so 1.0e-6 gives a deviation of
    // 0.001.
    rp.VX[1] = 0.01f;
    rp.RJAC(1, 1) = 1.0e-6f;
    // With the multiplier -1, y of the second atom goes from 0.5 to 0.48. Its deviation is the
    // root of 4.0e-6, which is 0.002.
    rp.VX[2] = 0.02f;
    rp.RJAC(2, 2) = 4.0e-6f;
    // PAR_Aux holds the parameter number and PAR_Code the multiplier, the same pairing as Atom_Aux
    // and Atom_Codes. The scale goes from 1.0 to 1.5 with a deviation of 0.01.
    PAR_Aux(1, 1, 1) = 3.0f;
    PAR_Code(1, 1, 1) = 1.0f;
    rp.VX[3] = 0.5f;
    rp.RJAC(3, 3) = 1.0e-4f;
  }
  // Ties one atom slot to a parameter: its number goes into Atom_Aux, stored as a float, and its
  // multiplier into Atom_Codes. The shift a slot receives is the multiplier times VX[number].
  static void Refine_Atom(int a, int slot, int number, float m, float value) {
    auto& atom = PCR_Atoms[a];
    atom.Atom_Par[slot] = value;
    atom.Atom_Aux[slot] = static_cast<float>(number);
    atom.Atom_Codes[slot] = m;
  }
};

TEST_F(Cycle_Listing, ShiftsReachTheModelAndTheirValuesAreRecorded) {
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[1], 0.26f);
  EXPECT_FLOAT_EQ(PCR_Atoms[2].Atom_Par[1], 0.74f);
  EXPECT_FLOAT_EQ(PCR_Atoms[2].Atom_Par[2], 0.48f);
  const auto& rp = Refined_Params;
  // Parameter 1: the value of the atom with the positive multiplier, whichever came first.
  EXPECT_FLOAT_EQ(rp.VALX[1], 0.26f);
  EXPECT_FLOAT_EQ(rp.SVALX[1], 0.001f);
  EXPECT_FLOAT_EQ(rp.DVX[1], 0.01f);
  // Parameter 2 is held by a negative multiplier only: its first value is recorded all the same.
  EXPECT_FLOAT_EQ(rp.VALX[2], 0.48f);
  // The deviation stays positive although the multiplier is -1, while the shift in DVX takes the
  // sign of the multiplier: 0.02 becomes -0.02.
  EXPECT_FLOAT_EQ(rp.SVALX[2], 0.002f);
  EXPECT_FLOAT_EQ(rp.DVX[2], -0.02f);
  EXPECT_FLOAT_EQ(PAR(1, 1, 1), 1.5f);
  EXPECT_FLOAT_EQ(rp.VALX[3], 1.5f);
  // Unit 7 is the listing, unit 8 the summary and unit 2 the results file. The same shifts are
  // checked in all three, since each writes them in its own format.
  const std::string out = files.Text(7), sum = files.Text(8), rpa = files.Text(2);
  EXPECT_TRUE(Contains(out, " => CYCLE No.:    1"));
  EXPECT_TRUE(Contains(out, " => Phase  1 Name: Test phase"));
  EXPECT_TRUE(Contains(out,
                       "\n O1       0.26000 0.01000 0.00100  0.00000 0.00000 0.00000  0.00000 0.00000 0.00000 "
                       " 0.50000 0.00000 0.00000  1.00000 0.00000 0.00000\n"))
      << out;
  // The shift column leaves no blank before a minus sign, so a negative shift touches the value in
  // front of it. Code that splits these lines at blanks would read the two as one field.
  EXPECT_TRUE(Contains(out, " Fe2      0.74000-0.01000 0.00100  0.48000-0.02000 0.00200"));
  EXPECT_TRUE(Contains(sum, " ==> RESULTS OF REFINEMENT:"));
  // The summary gives deviations in units of the last printed digit: 0.001 beside a value of five
  // decimals is 100 units of 0.00001, hence 0.26000( 100).
  EXPECT_TRUE(Contains(sum, " O1      0.26000( 100)  0.00000(   0)  0.00000(   0)  0.500(  0)  1.000(  0)    0"))
      << sum;
  EXPECT_TRUE(Contains(sum, " => Cell parameters      :")) << sum;
  EXPECT_TRUE(Contains(sum, "                              4.00000   0.00000"));
  EXPECT_TRUE(Contains(rpa, "PHAS1 Test phase"));
  EXPECT_TRUE(Contains(rpa, "ATOM O1       0.26000   0.00000   0.00000   0.50000   1.00000  0  0    0"));
  EXPECT_TRUE(Contains(rpa, "CELL    4.00000   4.00000   4.00000  90.00000  90.00000  90.00000"));
  EXPECT_TRUE(Contains(rpa, "SCAL    1.500000000   0.010000000"));
  EXPECT_TRUE(Contains(out, " ==> GLOBAL PARAMETERS FOR PATTERN#  1"));
  EXPECT_TRUE(Contains(out, " => Global user-weigthed Chi2 (Bragg contrib.): "));
}

TEST_F(Cycle_Listing, ShiftsAreAppliedBeforeTheListingWhichOnlyReadsTheirRecord) {
  // The listing is left out here on purpose, so whatever the checks find in the model and in the
  // record is the work of the shifts alone.
  Apply_Cycle_Shifts(1, Cycle_Pass::Cycle, false, PCR, PCR_Patterns, PCR_Phases, PCR_Atoms, Refined_Params,
                     Pattern_Arrays, Magnetic_Domains, Mode_Tables, Setup_State, Pattern_Statistics, Moment_Store,
                     Cycle_Shifts, Cycle_Work);
  const Cycle_Shift_Record& rec = Cycle_Shifts;
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[1], 0.26f);
  EXPECT_FLOAT_EQ(PCR_Atoms[2].Atom_Par[2], 0.48f);
  EXPECT_FLOAT_EQ(PAR(1, 1, 1), 1.5f);
  EXPECT_FLOAT_EQ(Refined_Params.VALX[1], 0.26f);
  struct Slot_Case {
    int atom, slot;
    float value, shift, sigma;
  };
  // The last case is an unrefined slot. The record must still carry its value of 0.5, with zero
  // shift and deviation, because the listing takes its printed values from the record.
  for (const Slot_Case c : {Slot_Case{1, 1, 0.26f, 0.01f, 0.001f}, Slot_Case{2, 1, 0.74f, -0.01f, 0.001f},
                            Slot_Case{2, 2, 0.48f, -0.02f, 0.002f}, Slot_Case{1, 4, 0.5f, 0.0f, 0.0f}}) {
    const Atom_Slot_Changes& a = rec.Atoms[c.atom].Main;
    EXPECT_FLOAT_EQ(a.Value[c.slot], c.value) << c.atom << " " << c.slot;
    EXPECT_FLOAT_EQ(a.Shift[c.slot], c.shift) << c.atom << " " << c.slot;
    EXPECT_FLOAT_EQ(a.Sigma[c.slot], c.sigma) << c.atom << " " << c.slot;
  }
  const Profile_Shifts* pair = rec.Pair(1, 1);
  // This has to be an ASSERT, since the lines below dereference the pointer and a null pair would
  // crash the test program instead of failing one test.
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(rec.Pair(1, 2), nullptr);  // pattern 2 is not refined
  EXPECT_FLOAT_EQ(pair->Value[1], 1.5f);
  EXPECT_FLOAT_EQ(pair->PAR_SHIFT[1], 0.5f);
  EXPECT_FLOAT_EQ(pair->PAR_SIG[1], 0.01f);
  EXPECT_FLOAT_EQ(pair->NEW_CELL[1], 4.0f);
  // The listing writes the record and leaves the model as the shifts left it.
  const PCR_Atom_Type first = PCR_Atoms[1], second = PCR_Atoms[2];
  // These copies are taken after the shifts and before the listing. The comparisons below are
  // exact, without a tolerance, because a listing that only reads leaves every bit as it was.
  const float scale = PAR(1, 1, 1), valx = Refined_Params.VALX[1];
  testing::Unit_Files files;
  List_Cycle_Shifts(rec);
  for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k) {
    EXPECT_EQ(PCR_Atoms[1].Atom_Par[k], first.Atom_Par[k]) << k;
    EXPECT_EQ(PCR_Atoms[2].Atom_Par[k], second.Atom_Par[k]) << k;
  }
  EXPECT_EQ(PAR(1, 1, 1), scale);
  EXPECT_EQ(Refined_Params.VALX[1], valx);
  const std::string out = files.Text(7);
  EXPECT_TRUE(Contains(out, " O1       0.26000 0.01000 0.00100")) << out;
  EXPECT_TRUE(Contains(out, " Fe2      0.74000-0.01000 0.00100  0.48000-0.02000 0.00200")) << out;
}

TEST_F(Cycle_Listing, MiddleCyclesWithShortOutputListNothingButStillShift) {
  // Cycle 2 of 5 is neither the first nor the last, which together with Sho lets the listing stay
  // silent. With the NCY of 1 from SetUp the cycle would count as final.
  PCR.NCY = 5;
  PCR.Sho = 1;
  {
    // The inner block ends the life of these files before the convergence pass opens its own, so
    // the empty texts checked here and the full ones below cannot mix.
    testing::Unit_Files files;
    Shift_And_List(2, Cycle_Pass::Cycle);
    EXPECT_EQ(files.Text(7), "");
    EXPECT_EQ(files.Text(8), "");
    EXPECT_EQ(files.Text(2), "");
  }
  // Silence concerns the output only: the atom has moved from 0.25 to 0.26 although nothing was
  // written.
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[1], 0.26f);
  // The convergence pass lists everything as final, with its two lines, whatever Sho says.
  for (int i = 1; i <= 5; ++i) Refined_Params.VX[i] = 0.0f;
  testing::Unit_Files files;
  // Cycle 3 of 5 would be a silent middle cycle as well, so it is the pass argument that brings
  // out the full listing here.
  Shift_And_List(3, Cycle_Pass::Convergence);
  const std::string out = files.Text(7);
  EXPECT_TRUE(Contains(out, " =>  Convergence reached at this CYCLE !!!!\n =>  Parameter shifts set to zero\n"));
  // The shift prints as zero but the deviation stays 0.00100, because clearing VX leaves RJAC as
  // it was.
  EXPECT_TRUE(Contains(out, " O1       0.26000 0.00000 0.00100"));
  EXPECT_TRUE(Contains(files.Text(8), " ==> RESULTS OF REFINEMENT:"));
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[1], 0.26f);
}

TEST_F(Cycle_Listing, NegativeScaleIsRepairedAndItsMultiplierHalved) {
  // The scale starts at 1.0, so this shift takes it to -0.5. The guard replaces the value by
  // 1.0e-10 and halves the multiplier from 1 to 0.5, which damps the next shift of the same slot.
  Refined_Params.VX[3] = -1.5f;
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  EXPECT_FLOAT_EQ(PAR(1, 1, 1), 1.0e-10f);
  EXPECT_FLOAT_EQ(PAR_Code(1, 1, 1), 0.5f);
  EXPECT_TRUE(Contains(files.Text(7), " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2"));
}

TEST_F(Cycle_Listing, PreferredOrientationFractionStaysWithinZeroAndOne) {
  struct Case {
    float start, shift, value;
  };
  // The unguarded sums are 1.3, -0.2 and 0.7: one above the range, one below it and one inside,
  // which must pass through unchanged.
  for (const Case c : {Case{0.5f, 0.8f, 1.0f}, Case{0.5f, -0.7f, 0.0f}, Case{0.5f, 0.2f, 0.7f}}) {
    // Each case starts afresh, because the guard in the previous one has halved the multiplier and
    // moved the value of slot 13.
    SetUp();
    PAR(1, 13, 1) = c.start;
    PAR_Aux(1, 13, 1) = 4.0f;
    PAR_Code(1, 13, 1) = 1.0f;
    Refined_Params.VX[4] = c.shift;
    testing::Unit_Files files;
    Shift_And_List(1, Cycle_Pass::Cycle);
    EXPECT_FLOAT_EQ(PAR(1, 13, 1), c.value);
    // The multiplier is halved only when the value had to be brought back into the range.
    // Comparing floats with == holds here because both sides come from the same literal, 0.7f.
    EXPECT_FLOAT_EQ(PAR_Code(1, 13, 1), c.value == 0.7f ? 1.0f : 0.5f);
  }
}

TEST_F(Cycle_Listing, RefinedWavelengthKeepsTheDoubletRatio) {
  auto& pat = PCR_Patterns[1];
  pat.Lambda1 = 1.5406f;
  pat.Lambda2 = 1.5444f;
  // Slot 9 is the refinable copy of the wavelength and must start equal to Lambda1. The shift is
  // applied through the slot and then has to reach both Lambda1 and Lambda2.
  pat.GLB[9] = 1.5406f;
  pat.GLB_Aux[9] = 4.0f;
  pat.GLB_Code[9] = 1.0f;
  Refined_Params.VX[4] = 0.001f;
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  EXPECT_FLOAT_EQ(pat.Lambda1, 1.5416f);
  // Keeping the ratio gives 1.5416 * 1.5444 / 1.5406, about 1.5454025. Adding the same 0.001 to
  // both lines would give 1.5454000, and the tolerance of 1e-6 is tight enough to tell the two
  // apart.
  EXPECT_NEAR(pat.Lambda2, 1.5416f * 1.5444f / 1.5406f, 1e-6);
  EXPECT_TRUE(Contains(files.Text(7), " => Refined wavelength:   1.541600  0.001000"));
}

TEST_F(Cycle_Listing, PropagationVectorMovesOncePerCycleWhateverThePatterns) {
  // Two refined patterns both use the phase, while the vector belongs to the phase and not to a
  // pattern. A shift applied inside the loop over patterns would move it twice.
  PCR.NPATT = 2;
  PCR.Pattern_Refined[2] = 1;
  auto& ph = PCR_Phases[1];
  ph.Contrib[2] = 1;
  ph.Nvk = 1;
  ph.Magnetic.Kvec[1] = {0.1f, 0.0f, 0.5f};
  // Kvec_Par holds a parameter number for each component and Kvec_Code its multiplier. Only the
  // first component is tied, to parameter 5, and the zeros leave the other two fixed.
  ph.Magnetic.Kvec_Par[1] = {5.0f, 0.0f, 0.0f};
  ph.Magnetic.Kvec_Code[1] = {1.0f, 0.0f, 0.0f};
  Refined_Params.VX[5] = 0.01f;
  Refined_Params.RJAC(5, 5) = 1.0e-6f;
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  // One cycle takes 0.1 to 0.11. A value of 0.12 here would mean that each of the two patterns had
  // added the shift.
  EXPECT_FLOAT_EQ(ph.Magnetic.Kvec[1][0], 0.11f);
  // A second cycle must move the vector again, to 0.12. This catches a marker for "already
  // shifted" that is not cleared between cycles.
  Shift_And_List(1, Cycle_Pass::Cycle);
  EXPECT_FLOAT_EQ(ph.Magnetic.Kvec[1][0], 0.12f);
  EXPECT_TRUE(Contains(files.Text(7), " => Propagation Vector  1 [K]=  0.1200  0.0100  0.0010"));
}

TEST_F(Cycle_Listing, LinearRestraintEquationOfTenTermsIsWrittenWhole) {
  PCR.NLI = 1;
  auto& s = PCR_Settings;
  s.LR_Name[1] = "SUMOCC";
  s.LR_Ncoef[1] = 10;
  s.LR_Value[1] = 1.0f;
  s.LR_Sigma[1] = 0.01f;
  for (int t = 1; t <= 10; ++t) {
    // The coefficients run from 0.1 to 1.0 and all ten terms use parameter 1, so the last term of
    // the equation is the 1.00000* looked for below.
    s.LR_Coef(t, 1) = 0.1f * t;
    s.LR_Par(t, 1) = 1;
  }
  // The listing prints this stored result and does not add up the terms, which would give 5.5 *
  // 0.25 = 1.375 instead of 0.99.
  Restraint_Results.Linear_Calc[1] = 0.99f;
  Run_Statistics.Chi2_Current = 0.0f;
  Restraint_Results.Chi2_Linear = 2.0f;
  // The chi-square and the residual total are zero while Chi2_Linear is not, so a ratio formed
  // without a guard could print an infinity or NaN in place of the figures expected below.
  Run_Statistics.Weighted_Residual_Total = 0.0f;
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  const std::string out = files.Text(7);
  std::istringstream lines(out);
  std::string equation;
  for (std::string line; std::getline(lines, line);) {
    if (Contains(line, "    - Equation# 1 -> ")) equation = line;
  }
  // Ten terms make the line longer than 256 characters, so a line buffer of that size would cut
  // it. The count of asterisks then shows that each term is there once.
  EXPECT_GT(equation.size(), 256u);
  EXPECT_EQ(std::count(equation.begin(), equation.end(), '*'), 10);
  // The term shows 0.25000, the value parameter 1 had before this cycle, although the model
  // already holds 0.26 by the time the equation is written.
  EXPECT_TRUE(Contains(equation, "   1.00000*   0.25000 =    0.99000        Obs:   1.00000"));
  // Zero chi-square and S2 do not divide.
  EXPECT_TRUE(Contains(out, "         Sum{W(Vobs-Vcal)**2}/  1 =   0.000E+00     LR/S2 =     0.00000"));
}

TEST(U_Eigenvalues, EqualNumpysEigenDecompositionOfU) {
  for (const auto& s : testing::Reference_Sections("ueigen")) {
    testing::Make_Listing_Run();
    std::array<float, 6> cell{}, betas{};
    for (int k = 0; k < 6; ++k) {
      // The header keeps a name in field 1, the six cell parameters in fields 2 to 7 and the six
      // betas in fields 8 to 13.
      cell[k] = std::stof(s.header[k + 2]);
      betas[k] = std::stof(s.header[k + 8]);
    }
    quellix::metrics::Set_Cell_From_Parameters({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]},
                                               PCR_Phases[1].Phase_Cell, "A");
    testing::Unit_Files files({7});
    List_U_Eigenvalues(PCR_Phases[1].Phase_Cell, betas);
    const auto lines = files.Lines(7);
    std::vector<std::array<double, 4>> got;  // lambda and the angles with a, b, c
    std::vector<double> lambdas;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (Contains(lines[i], "U-Eigen Value")) {
        // The three lines after the heading carry one eigenvalue each as their first number. The
        // rest of each line is ignored here.
        for (int k = 1; k <= 3; ++k) {
          std::istringstream in(lines[i + k]);
          double l;
          in >> l;
          lambdas.push_back(l);
        }
      }
      if (Contains(lines[i], "R.M.S. in ANGSTROMS")) {
        for (int k = 1; k <= 3; ++k) {
          std::string text = lines[i + k];
          // A dash between the fields would stop the stream before the next number, so dashes
          // become blanks. No sign is lost, as amplitudes and angles from 0 to 180 degrees are not
          // negative.
          std::replace(text.begin(), text.end(), '-', ' ');
          std::istringstream in(text);
          std::array<double, 4> g{};
          in >> g[0] >> g[1] >> g[2] >> g[3];
          // The first number of such a row is the amplitude, that is the square root of the
          // eigenvalue, and it is compared as such further down. The other three are the angles.
          got.push_back(g);
        }
      }
    }
    // The loops below index three entries of both vectors, so a listing with fewer rows has to end
    // the test here.
    ASSERT_EQ(lambdas.size(), 3u) << s.header[1];
    ASSERT_EQ(got.size(), 3u) << s.header[1];
    std::vector<std::array<double, 7>> ref;
    for (const auto& line : s.lines) {
      std::istringstream in(line);
      // Column 0 of a reference row is the eigenvalue and columns 4 to 6 are the angles with a, b
      // and c. Columns 1 to 3 are read to keep the positions right but are not compared.
      std::array<double, 7> r{};
      for (double& v : r) in >> v;
      ref.push_back(r);
    }
    double sum = 0.0;
    // The sum of the eigenvalues is the trace of U. It is needed at the end for the equivalent
    // isotropic value.
    for (const auto& r : ref) sum += r[0];
    for (int k = 0; k < 3; ++k) {
      // Each listed axis is one of numpy's, with its eigenvalue.
      const double l = lambdas[k];
      std::size_t best = 0;
      // The listing and numpy need not order the eigenvalues alike, so each listed one is paired
      // with the nearest reference value and not with the one at the same index.
      for (std::size_t r = 1; r < 3; ++r) {
        if (std::fabs(ref[r][0] - l) < std::fabs(ref[best][0] - l)) best = r;
      }
      EXPECT_NEAR(l, ref[best][0], 2e-5) << s.header[1];
      EXPECT_NEAR(got[k][0], std::sqrt(ref[best][0]), 2e-5) << s.header[1];
      bool distinct = true;
      for (std::size_t r = 0; r < 3; ++r) {
        // When two eigenvalues nearly coincide, any pair of perpendicular axes in their plane is a
        // valid answer. The directions are then arbitrary and their angles are not compared.
        if (r != best && std::fabs(ref[r][0] - ref[best][0]) < 1e-4) distinct = false;
      }
      if (!distinct) continue;
      // Angles with a, b, c: the axis or its opposite.
      double plain = 0.0, flipped = 0.0;
      // Reversing an axis turns all three angles at once into 180 minus the angle, for example 30
      // into 150. The worst deviation is therefore taken over the whole axis for each sense before
      // the better sense is chosen; choosing angle by angle would accept a wrong axis.
      for (int j = 0; j < 3; ++j) {
        plain = std::max(plain, std::fabs(got[k][j + 1] - ref[best][4 + j]));
        flipped = std::max(flipped, std::fabs(got[k][j + 1] - (180.0 - ref[best][4 + j])));
      }
      EXPECT_LT(std::min(plain, flipped), 0.02) << s.header[1] << " axis " << k;
    }
    const std::string text = files.Text(7);
    (void)text;
    // Without this flag a missing Bequiv line would pass unnoticed, because the comparison inside
    // the loop would not run at all.
    bool found = false;
    for (const auto& line : lines) {
      if (Contains(line, "Bequiv(A**2): ")) {
        found = true;
        // Bequiv is 8 * pi² * Uequiv, with Uequiv a third of the trace and 9.869604 standing for
        // pi². Three eigenvalues of 0.01 give 0.01 * 78.9568 = 0.78957. The number is read from
        // the last eight characters of the line.
        EXPECT_NEAR(std::stod(line.substr(line.size() - 8)), sum / 3.0 * 8.0 * 9.869604, 1e-4) << s.header[1];
      }
    }
    EXPECT_TRUE(found);
  }
}

TEST(U_Eigenvalues, NonPositiveTensorsListNoAmplitudes) {
  testing::Make_Listing_Run();
  quellix::metrics::Set_Cell_From_Parameters({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, PCR_Phases[1].Phase_Cell, "A");
  testing::Unit_Files files({7});
  // In a cubic cell without off-diagonal terms the principal axes are the cell axes, so the
  // eigenvalues keep the signs of the betas: two negative and one positive.
  List_U_Eigenvalues(PCR_Phases[1].Phase_Cell, {-40.0f, -20.0f, 30.0f, 0.0f, 0.0f, 0.0f});
  const std::string out = files.Text(7);
  std::size_t count = 0;
  for (std::size_t at = out.find("non-positive definite"); at != std::string::npos;
       at = out.find("non-positive definite", at + 1))
    ++count;
  // One message is written for each negative eigenvalue. The positive third one gets none, but it
  // does not bring back the table of amplitudes, which needs all three roots. The isotropic value
  // is still listed.
  EXPECT_EQ(count, 2u);
  EXPECT_FALSE(Contains(out, "R.M.S. in ANGSTROMS"));
  EXPECT_TRUE(Contains(out, "    Isotropic temperature factor Uequiv(A**2): "));
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

TEST_F(Cycle_Listing, InconsistentMultiAxialFractionsAreSharedEqually) {
  PCR_Patterns[1].Nor = 2;
  auto& ph = PCR_Phases[1];
  ph.naxes[1] = 3;
  // The two given fractions add up to 1.2, which leaves 1 - 1.2 = -0.2 for the third axis and
  // makes the set inconsistent.
  PAR(1, 86, 1) = 0.7f;  // fraction of axis 1
  PAR(1, 88, 1) = 0.5f;  // fraction of axis 2
  PAR(1, 85, 1) = 1.0f;
  PAR(1, 87, 1) = 1.0f;
  PAR(1, 89, 1) = 1.0f;
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  // Slot 84 + 2a is the fraction of axis a: 86, 88 and 90. The derived third fraction is written
  // back as well, so the three add up to 1 after the repair.
  for (int a = 1; a <= 3; ++a) EXPECT_FLOAT_EQ(PAR(1, 84 + 2 * a, 1), 1.0f / 3.0f);
  const std::string out = files.Text(7);
  EXPECT_TRUE(Contains(out, " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes"));
  // The table shows the last fraction as 1 - the others, before the repair.
  EXPECT_TRUE(Contains(out, "     Number of Preferred Orientation Directions:     3"));
  // These are slot 89 and the fraction of axis 3, each followed by its shift. The -0.2000 shows
  // that the table is built from the values before they are replaced by one third.
  EXPECT_TRUE(Contains(out, "     1.0000   0.0000     -0.2000   0.0000"));
}

TEST_F(Cycle_Listing, SmallUncertainAmplitudesAreMarkedAsCandidatesToNullify) {
  auto& ph = PCR_Phases[1];
  ph.Jbt = 6;
  ph.Furth = 3;
  // Furth counts three amplitudes and N_Amplitudes the first two, so the third falls under the
  // magnetic heading that is looked for below.
  ph.N_Amplitudes = 2;
  ph.Nat = 0;
  ph.Furth_Name[1] = "GM1";
  ph.Furth_Name[2] = "X3";
  ph.Furth_Name[3] = "mGM2";
  const float values[] = {0.05f, 0.05f, 0.08f};
  // GM1 stands at 0.05 / 0.03 = 1.7 deviations and is marked, while X3 at 2.5 is not. mGM2 at 0.8
  // is not marked either, so a low ratio alone does not make a candidate.
  const float sigmas[] = {0.03f, 0.02f, 0.1f};
  for (int e = 1; e <= 3; ++e) {
    PAR(1, 97 + e, 1) = values[e - 1];
    // The amplitudes in slots 98 to 100 take parameters 6 to 8, beyond the five that SetUp counts,
    // which is why Num_Refined is raised to 8 before the shifts.
    PAR_Aux(1, 97 + e, 1) = static_cast<float>(5 + e);
    PAR_Code(1, 97 + e, 1) = 1.0f;
    Refined_Params.VX[5 + e] = 0.0f;
    // The matrix holds variances, so the wanted deviations are squared here. The zero shifts above
    // keep the amplitudes at the values the marking is meant to judge.
    Refined_Params.RJAC(5 + e, 5 + e) = sigmas[e - 1] * sigmas[e - 1];
  }
  PCR.Num_Refined = 8;
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  const auto lines = files.Lines(8);
  int candidates = 0;
  bool magnetic_title = false;
  for (const auto& l : lines) {
    if (Contains(l, " => Amplitude candidate to be nullified")) {
      ++candidates;
      EXPECT_TRUE(Contains(l, "GM1"));
    }
    if (Contains(l, " => Amplitudes of magnetic symmetry modes ==>")) magnetic_title = true;
  }
  EXPECT_EQ(candidates, 1);
  EXPECT_TRUE(magnetic_title);
}

TEST_F(Cycle_Listing, IntegratedIntensityPhaseListsItsDomainFractions) {
  auto& ph = PCR_Phases[1];
  ph.Irf[1] = 4;
  ph.N_Domains = 3;
  // Two slots are enough for three domains. The last fraction is derived as 1 - 0.5 - 0.3 = 0.2,
  // and it must appear in both the listing and the summary although no slot was set for it.
  PAR(1, 2, 1) = 0.5f;
  PAR(1, 3, 1) = 0.3f;
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  const std::string out = files.Text(7), sum = files.Text(8);
  EXPECT_TRUE(Contains(out, " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#  1"));
  EXPECT_TRUE(Contains(out, " => Domain Fraction  (  3):         0.200000        0.000000"));
  EXPECT_TRUE(Contains(sum, " => Domain fraction (  3):          0.200000        0.000000"));
  EXPECT_TRUE(Contains(sum, " => Domain fraction (  1):          0.500000"));
  EXPECT_TRUE(Contains(out, " => Lambda/2 param: "));
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

TEST_F(Cycle_Listing, RigidBodyAnglesInDegreesForGroupsWithDegrees) {
  auto& ph = PCR_Phases[1];
  ph.Jbt = 4;
  ph.Atom_Parameter_Kind = 1;
  ph.Nat = 1;
  auto& atom = PCR_Atoms[1];
  atom.Vek = 1;  // angles given in degrees
  atom.Mag = 0;  // spherical internal coordinates: the10 and phi11 are angles
  atom.Atom_Par[9] = 1.5f;
  atom.Atom_Par[10] = 0.5f;   // radians
  atom.Atom_Par[15] = 0.25f;  // Chi15
  atom.Atom_Par[7] = 1.0f;    // Thet7
  {
    testing::Unit_Files files;
    Shift_And_List(1, Cycle_Pass::Cycle);
    const std::string out = files.Text(7), sum = files.Text(8);
    EXPECT_TRUE(Contains(
        out, " Atom        r9       dr9       sr9     the10      dt10      st10     phi11      dP11      sP11"));
    // Only the angles are converted: r9 stays 1.5, while 0.5 radians for the10 prints as 28.648
    // degrees. Angles also have three decimals where lengths have six.
    EXPECT_TRUE(Contains(out, " O1      1.500000  0.000000  0.000000    28.648     0.000     0.000"));
    EXPECT_TRUE(Contains(out, "          57.296   0.000   0.000"));  // Thet7 in degrees
    EXPECT_TRUE(Contains(sum, " O1       1.50000   0.00000    28.648     0.000"));
  }
  // In radians for a group flag below 1.
  atom.Vek = 0;
  // The degrees exist in the output only. The model still holds 1 radian after the first listing,
  // so the second one prints 1.00000, in the five-decimal format, and not 57.296.
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  EXPECT_TRUE(Contains(files.Text(7), "          1.00000 0.00000 0.00000"));
}

TEST_F(Cycle_Listing, ModulationWavesAreShiftedAndListed) {
  auto& ph = PCR_Phases[1];
  ph.Jbt = 15;
  ph.Magnetic.DepMat = 1;
  ph.Nat = 1;
  auto& atom = PCR_Atoms[1];
  atom.Nki = 2;
  atom.Atom_Par[26] = 0.01f;  // real Dx of wave 2
  atom.Atom_Aux[26] = 4.0f;
  atom.Atom_Codes[26] = 1.0f;
  Refined_Params.VX[4] = 0.002f;
  Refined_Params.RJAC(4, 4) = 1.0e-6f;
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  EXPECT_FLOAT_EQ(atom.Atom_Par[26], 0.012f);
  const auto lines = files.Lines(7);
  bool wave2 = false;
  for (const auto& l : lines) {
    // With a start position of 0, rfind can match only at the beginning of the line, so this tests
    // for a prefix. The numbers are 0.01 + 0.002, the shift and the root of 1.0e-6.
    if (l.rfind("          0.01200 0.00200 0.00100", 0) == 0) wave2 = true;
  }
  EXPECT_TRUE(wave2);
  EXPECT_TRUE(Contains(files.Text(8), " ==> Atomic Displacement parameters:"));
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

TEST_F(Cycle_Listing, StrainParametersOfTheLaueClassAreListedWithTheirRecords) {
  auto& ph = PCR_Phases[1];
  ph.Str = 1;
  ph.Strain_Model = 13;  // m-3: S_400 and S_220 in slots 18 and 19
  PAR(1, 18, 1) = 0.25f;
  PAR(1, 19, 1) = -0.5f;
  PAR_Aux(1, 18, 1) = 4.0f;
  PAR_Code(1, 18, 1) = 1.0f;
  // Only S_400 is refined, and it goes from 0.25 to 0.26 with a deviation of 0.01. S_220 keeps
  // -0.5 and lists zeros, which shows that each column takes the record of its own slot.
  Refined_Params.VX[4] = 0.01f;
  Refined_Params.RJAC(4, 4) = 1.0e-4f;
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  const std::string out = files.Text(7), sum = files.Text(8), rpa = files.Text(2);
  EXPECT_TRUE(Contains(out, " =>             S_400                        S_220\n"));
  EXPECT_TRUE(Contains(out, "     0.260000    0.010000    0.010000    -0.500000    0.000000    0.000000"));
  EXPECT_TRUE(Contains(sum, " =>    S_400       S_220\n    0.260000   -0.500000\n    0.010000    0.000000"));
  // The results file writes all the values on one line and all the deviations on the next, unlike
  // the listing, where value, shift and deviation stand side by side.
  EXPECT_TRUE(Contains(rpa, "GSTR     0.260000   -0.500000\nSIGM     0.010000    0.000000"));
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

TEST_F(Cycle_Listing, CrazyFormFactorShiftsAreDiscardedAndMultipoleMomentsListed) {
  auto& ph = PCR_Phases[1];
  ph.Atom_Parameter_Kind = 3;
  ph.Nat = 1;
  auto& atom = PCR_Atoms[1];
  atom.Typ = "MULT";
  atom.N_t = 4;
  atom.Atom_Par[19] = 2.0f;
  atom.Atom_Par[21] = 0.5f;
  atom.Atom_Aux[19] = 4.0f;
  atom.Atom_Codes[19] = 1.0f;
  atom.Atom_Aux[20] = 5.0f;
  atom.Atom_Codes[20] = 1.0f;
  Refined_Params.VX[4] = 25.0f;  // a crazy shift
  Refined_Params.RJAC(4, 4) = 1.0e-2f;
  Refined_Params.VX[5] = 0.5f;
  Refined_Params.RJAC(5, 5) = 1.0e-2f;
  PCR.NCY = 5;
  PCR.Sho = 1;
  {
    testing::Unit_Files files;
    Shift_And_List(2, Cycle_Pass::Cycle);  // a middle cycle with short output: the warning is written all the same
    EXPECT_TRUE(Contains(files.Text(7), " ----> Warning! Some form-factor parameter is undergoing a crazy variation!"));
  }
  // The shift of 25 is dropped whole, not cut to some limit, and the deviation recorded for
  // parameter 4 is zero. Slot 20 in the same atom still takes its normal shift of 0.5, so the
  // rejection is made slot by slot.
  EXPECT_FLOAT_EQ(atom.Atom_Par[19], 2.0f);
  EXPECT_FLOAT_EQ(atom.Atom_Par[20], 0.5f);
  EXPECT_FLOAT_EQ(Refined_Params.SVALX[4], 0.0f);
  // With a zero shift nothing is rejected in the last cycle, so the deviation of parameter 4 is
  // available again as the root of 1.0e-2, the 0.1000 printed with the moment.
  Refined_Params.VX[4] = 0.0f;
  testing::Unit_Files files;
  Shift_And_List(5, Cycle_Pass::Cycle);
  // The moment of 2.5 is the sum of slots 19 and 21, 2.0 + 0.5.
  EXPECT_TRUE(Contains(files.Text(8), "        Magnetic Moment:     2.5000 (+/-     0.1000) Bohr magnetons"));
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

TEST_F(Cycle_Listing, ShiftParametersOfTheLaueClassesAndOfConditions) {
  struct Case {
    int mods;
    const char* line;
  };
  for (const Case& c :
       {Case{113, " =>        D4_400                   D4_220\n   0.7000  0.0000  0.0000   0.7100  0.0000  0.0000\n"},
        Case{-2, "     1H +   0K +   0L =   2n +/-   1   Shift-param:     0.64000     0.00000     0.00000"},
        Case{2, "   0.3800  0.0000  0.0000   0.3900  0.0000  0.0000   0.4000  0.0000  0.0000"}}) {
    SetUp();
    auto& ph = PCR_Phases[1];
    ph.Sol = 1;
    ph.ModS = c.mods;
    // Every slot holds a hundredth of its own number, so a printed value names its slot: 0.7000
    // comes from slot 70, 0.64000 from slot 64 and 0.3800 from slot 38.
    for (int k = 38; k <= 84; ++k) PAR(1, k, 1) = 0.01f * k;
    // Entry 1 of the condition is the factor of H, entry 4 the factor of n and entry 5 the
    // remainder, which gives the printed 1H + 0K + 0L = 2n +/- 1.
    ph.Shift_Cond(1, 1) = 1;
    ph.Shift_Cond(4, 1) = 2;
    ph.Shift_Cond(5, 1) = 1;
    testing::Unit_Files files;
    Shift_And_List(1, Cycle_Pass::Cycle);
    const std::string out = files.Text(7);
    EXPECT_TRUE(Contains(out, " => Additional Shift Parameters")) << c.mods;
    // The mode and the start of the section are added to a failure message, since the three cases
    // share these two checks.
    EXPECT_TRUE(Contains(out, c.line)) << c.mods << "\n" << out.substr(out.find(" => Additional Shift"), 400);
  }
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

TEST_F(Cycle_Listing, SpecialReflectionsListTheirFiveParameters) {
  auto& ph = PCR_Phases[1];
  ph.Nsp_Ref[1] = 1;
  auto& t = Sp_Ref_Hkl;
  t.Resize(200, PCR_Max_Phases, PCR_Max_Patterns);
  t(1, 1, 1) = {1, 1, 1, 0};
  // The five parameters of a special reflection lie directly behind the slots the phase already
  // uses, so they are addressed from PAR_Last_Used and not by fixed numbers.
  const int base = ph.PAR_Last_Used;
  for (int k = 1; k <= 5; ++k) PAR(1, base + k, 1) = 0.1f * k;
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  // Each value is followed by its shift, so the zeros between 0.1, 0.2 and 0.3 are the shifts of
  // unrefined slots.
  EXPECT_TRUE(Contains(files.Text(7), "   1   1   1    0     0.10000     0.00000     0.20000     0.00000     0.30000"));
  // Sp_Ref_Hkl is shared by the whole test program, so the table is emptied again and later tests
  // do not find this reflection.
  t = {};
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

TEST_F(Cycle_Listing, LauePatternsListTheirSpectrumAbsorptionAndDetector) {
  auto& pat = PCR_Patterns[1];
  pat.Uni = 10;
  {
    testing::Unit_Files files;
    // No absorption model is set yet, so the pattern has no global parameters to list and a single
    // line says so. Setting Abs_Model below changes the answer for the same pattern.
    Shift_And_List(1, Cycle_Pass::Cycle);
    EXPECT_TRUE(Contains(files.Text(7),
                         " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS"));
  }
  pat.Abs_Model = 2;
  pat.GLB[13] = 0.5f;
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  const std::string out = files.Text(7);
  EXPECT_TRUE(Contains(out, " => Global parameters of Laue pattern"));
  EXPECT_TRUE(Contains(
      out, " -> Absorption Coefficients for pseudo-spherical correction \n\n Values:      0.50000     0.00000"));
  EXPECT_TRUE(Contains(out, " Shifts:      0.00000"));
  EXPECT_FALSE(Contains(files.Text(8), "pseudo-spherical"));  // the absorption lines go to the listing only
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

// A pattern whose second wavelength has half-widths of its own lists them after the main block,
// a refined W2 with its shift and deviation, in the listing and in the summary.
TEST_F(Cycle_Listing, HalfWidthsOfTheSecondWavelengthAreListedWithTheirShifts) {
  PCR_Patterns[1].Ratio_Negative = 1;
  PAR(1, 43, 1) = 0.02f;
  PAR(1, 44, 1) = -0.01f;
  PAR(1, 45, 1) = 0.01f;
  PAR_Aux(1, 45, 1) = 4.0f;
  PAR_Code(1, 45, 1) = 1.0f;
  // W2 goes from 0.01 to 0.012, and the variance of 4.0e-6 gives a deviation of 0.002, so the last
  // two columns of its line happen to be equal.
  Refined_Params.VX[4] = 0.002f;
  Refined_Params.RJAC(4, 4) = 4.0e-6f;
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  EXPECT_FLOAT_EQ(PAR(1, 45, 1), 0.012f);
  const std::string out = files.Text(7), sum = files.Text(8);
  EXPECT_TRUE(Contains(out,
                       "\n => U,V,W for Lambda(2): \n      0.02000 0.00000 0.00000\n     -0.01000 0.00000 0.00000\n"
                       "      0.01200 0.00200 0.00200\n"))
      << out;
  EXPECT_TRUE(Contains(sum, "\n => U,V,W for Lambda(2)  : \n" + std::string(27, ' ') + "   0.02000   0.00000\n" +
                                std::string(27, ' ') + "  -0.01000   0.00000\n" + std::string(27, ' ') +
                                "   0.01200   0.00200\n"))
      << sum;
  // Without its own half-widths the pattern lists none.
  PCR_Patterns[1].Ratio_Negative = 0;
  // Slots 43 to 45 still hold their values here, so it is the flag of the pattern, not nonzero
  // half-widths, that decides whether the block is written.
  testing::Unit_Files again;
  Shift_And_List(2, Cycle_Pass::Cycle);
  EXPECT_FALSE(Contains(again.Text(7), "Lambda(2)"));
  EXPECT_FALSE(Contains(again.Text(8), "Lambda(2)"));
}

TEST_F(Cycle_Listing, FurtherShapeParametersOfThePseudoVoigtWithAxialDivergence) {
  PCR_Phases[1].Npr[1] = 7;
  PAR(1, 41, 1) = 0.02f;
  PAR(1, 42, 1) = 0.03f;
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  EXPECT_TRUE(
      Contains(files.Text(7), " => Further shape parameters (S_L and D_L): \n       0.020000  0.000000  0.000000\n"));
  // The summary has a heading of its own and leaves out the deviation column, so a change to the
  // listing format does not carry over to this line.
  EXPECT_TRUE(
      Contains(files.Text(8), " => Add. shape parameters: \n                              0.02000   0.00000\n"));
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

// The exponential absorption model of a Laue pattern: A..D on one line, then its Chebychev
// coefficients in groups of six (values, shifts, deviations): the first horizontal group under
// the horizontal heading, the next twelve slots under the vertical one, the last six not listed.
TEST_F(Cycle_Listing, LaueExponentialAbsorptionListsItsCoefficientsInGroupsOfSix) {
  auto& pat = PCR_Patterns[1];
  pat.Uni = Uni_Laue;
  pat.Abs_Model = 1;
  // Each slot holds its own number in hundredths, so that a line shows which slots it lists.
  for (int k = glb::Laue_Abs_1; k <= glb::Laue_Abs_Vertical_1 + glb::Laue_Chebychev_Count - 1; ++k)
    pat.GLB[k] = 0.01f * static_cast<float>(k);
  // No parameter number is attached to the coefficients, so the lines of shifts and sigmas are
  // expected to be zero throughout.
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  const std::vector<std::string> lines = files.Lines(7);
  const auto head = std::find(lines.begin(), lines.end(), " ->  A, B, C, D coefficients (exponential) ");
  ASSERT_NE(head, lines.end());
  // The values identify the slots: 13 to 16 are A to D, 17 to 22 the horizontal group, and 23 to
  // 34 the two groups under the vertical heading.
  const std::vector<std::string> expected = {
      "     0.13000     0.14000     0.15000     0.16000",
      " -> Absorption Chebychev coefficients for horizontal variable ",
      "",
      " Values:      0.17000     0.18000     0.19000     0.20000     0.21000     0.22000",
      " Shifts:      0.00000     0.00000     0.00000     0.00000     0.00000     0.00000",
      " Sigmas:      0.00000     0.00000     0.00000     0.00000     0.00000     0.00000",
      " -> Absorption Chebychev coefficients for vertical variable ",
      "",
      " Values:      0.23000     0.24000     0.25000     0.26000     0.27000     0.28000",
      " Shifts:      0.00000     0.00000     0.00000     0.00000     0.00000     0.00000",
      " Sigmas:      0.00000     0.00000     0.00000     0.00000     0.00000     0.00000",
      "",
      " Values:      0.29000     0.30000     0.31000     0.32000     0.33000     0.34000",
      " Shifts:      0.00000     0.00000     0.00000     0.00000     0.00000     0.00000",
      " Sigmas:      0.00000     0.00000     0.00000     0.00000     0.00000     0.00000",
      " ",
  };
  // The expected lines start one after the heading, so that many lines plus the heading itself
  // must exist before head[1 + i] may be read.
  ASSERT_GE(lines.end() - head, static_cast<std::ptrdiff_t>(expected.size()) + 1);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(head[1 + i], expected[i]) << "line " << i;
}

// The guard of a phase that gives integrated intensities keeps each of its 24 scale factors
// positive; the warning on the screen numbers a factor by its slot, except the sixth (slot 12),
// which it numbers 6.
TEST_F(Cycle_Listing, NegativeScaleFactorsOfIntegratedIntensitiesAreRepairedAndNamed) {
  struct Case {
    int factor;
    const char* shown;  // the number as the warning writes it (I8)
  };
  // The chosen factors lie on both sides of the jumps in the slot table: factor 6 is slot 12, 7 is
  // slot 20, 21 is slot 34 and 22 is slot 36, so an offset by one at a jump would show.
  for (const Case c : {Case{2, "       2"}, Case{6, "       6"}, Case{7, "      20"}, Case{21, "      34"},
                       Case{22, "      36"}, Case{24, "      38"}}) {
    SetUp();
    PCR_Phases[1].Irf[1] = Irf_Integrated;
    // All factors are made positive first, so the one set negative below is the sole cause of a
    // warning.
    for (int f = 1; f <= par::Scale_Count; ++f) PAR(1, par::Scale_Slots[f], 1) = 0.5f;  // V is negative by default
    const int slot = par::Scale_Slots[c.factor];
    // The slot gets a multiplier but no parameter number. The guard therefore has to act on the
    // value itself, whether or not a shift has just changed it.
    PAR(1, slot, 1) = -0.5f;
    PAR_Code(1, slot, 1) = 1.0f;
    std::vector<std::string> screen;
    Message_Unit = 6;
    // The writer holds a reference to the local vector screen, so it must be taken out again
    // before the vector goes out of scope at the end of the case.
    Set_Screen_Line_Writer([&](std::string_view line) { screen.emplace_back(line); });
    {
      testing::Unit_Files files;
      Shift_And_List(1, Cycle_Pass::Cycle);
      EXPECT_TRUE(Contains(files.Text(7), " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2"));
    }
    Set_Screen_Line_Writer(nullptr);
    EXPECT_FLOAT_EQ(PAR(1, slot, 1), 1.0e-10f) << c.factor;
    EXPECT_FLOAT_EQ(PAR_Code(1, slot, 1), 0.5f) << c.factor;
    std::vector<std::string> warnings;
    std::copy_if(screen.begin(), screen.end(), std::back_inserter(warnings),
                 [](const std::string& l) { return Contains(l, "Negative Scale factor number"); });
    // Comparing whole vectors checks the count along with the text: exactly one warning, with no
    // second one for another factor.
    EXPECT_EQ(warnings, std::vector<std::string>{std::string(" => WARNING, Negative Scale factor number:") + c.shown})
        << c.factor;
  }
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

// The SyCos line names the factor the cycle multiplies SyCos by: cos 2theta under the
// Debye-Scherrer flag (neutrons, the Debye-Scherrer X-ray geometries), cos theta for
// Bragg-Brentano; the listing and the summary alike.
TEST_F(Cycle_Listing, DisplacementLineNamesTheFactorOfTheGeometry) {
  struct Case {
    bool debye_scherrer;
    const char* label;
    const char* other;
  };
  // Each case also names the label of the other geometry, so a listing that wrote both lines would
  // fail.
  for (const Case& c : {Case{true, " => Cos(2theta)-shift parameter : ", " => Cos( theta)-shift parameter : "},
                        Case{false, " => Cos( theta)-shift parameter : ", " => Cos(2theta)-shift parameter : "}}) {
    SetUp();
    PCR_Patterns[1].Uni = 0;
    PCR_Patterns[1].Debye_Scherrer = c.debye_scherrer;
    testing::Unit_Files files;
    // The convergence pass lists everything as final, which is needed here because the label is
    // checked in the summary as well.
    Shift_And_List(1, Cycle_Pass::Convergence);
    const std::string out = files.Text(7), sum = files.Text(8);
    EXPECT_TRUE(Contains(out, c.label)) << c.debye_scherrer << "\n" << out;
    EXPECT_TRUE(Contains(sum, c.label)) << c.debye_scherrer << "\n" << sum;
    EXPECT_FALSE(Contains(out, c.other)) << c.debye_scherrer;
    EXPECT_TRUE(Contains(out, " => Sin(2theta)-shift parameter : ")) << c.debye_scherrer;
  }
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

// The working conversion constants of a time-of-flight pattern (the pattern's slots plus the
// resolution file's) move with the shifts of their slots, those of the thermal regime too: a
// refined Dtt1t that left its total as read would change no calculated point.
TEST_F(Cycle_Listing, TimeOfFlightConversionTotalsMoveWithTheirSlots) {
  auto& pat = PCR_Patterns[1];
  pat.Uni = 1;
  const int slots[] = {glb::Dtt1, glb::Dtt2, glb::Dtt1t, glb::Dtt2t};
  // The pointers run parallel to the slots above: entry j of one belongs to entry j of the other,
  // and to parameter 4 + j.
  float* totals[] = {&pat.Dtt1_Total, &pat.Dtt2_Total, &pat.Dtt1t_Total, &pat.Dtt2t_Total};
  auto& rp = Refined_Params;
  PCR.Num_Refined = 8;
  for (int j = 0; j < 4; ++j) {
    pat.GLB[slots[j]] = 100.0f * static_cast<float>(j + 1);
    *totals[j] = pat.GLB[slots[j]] + 1.0f;  // the resolution file's 1
    pat.GLB_Aux[slots[j]] = static_cast<float>(4 + j);
    pat.GLB_Code[slots[j]] = 1.0f;
    // The four shifts differ, from 0.5 to 2.0, so a total moved by the shift of another slot would
    // be noticed.
    rp.VX[4 + j] = 0.5f * static_cast<float>(j + 1);
    rp.RJAC(4 + j, 4 + j) = 1.0e-4f;
  }
  testing::Unit_Files files;
  Shift_And_List(1, Cycle_Pass::Cycle);
  for (int j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    const float moved = 0.5f * static_cast<float>(j + 1);
    EXPECT_FLOAT_EQ(pat.GLB[slots[j]], 100.0f * static_cast<float>(j + 1) + moved);
    // For j = 2 the slot goes from 300 to 301.5 and its total from 301 to 302.5. The extra 1 must
    // survive, so the total has to take the shift and cannot simply be set equal to the slot.
    EXPECT_FLOAT_EQ(*totals[j], 100.0f * static_cast<float>(j + 1) + 1.0f + moved);
  }
}

}  // namespace
}  // namespace tarnvale
