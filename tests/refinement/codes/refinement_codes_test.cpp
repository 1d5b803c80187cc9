// Decoding, automatic numbering and composition of refinement codes on small models.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "../../common/unit_lines.h"
#include "codes/code_arithmetic.h"
#include "codes/halved_multipliers.h"
#include "codes/refinement_codes.h"
#include "model_fixture.h"
#include "pcr/pcr_writer_lines.h"
#include "system/format_engine.h"
#include "system/units.h"

using namespace codes_test;
namespace fs = quellix::strings;

namespace {

class Codes : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Model(); }
};

float& Atom_Code(int atom, int k) { return PCR_Atoms[atom].Atom_Codes[k]; }
int Atom_Number(int atom, int k) { return static_cast<int>(PCR_Atoms[atom].Atom_Aux[k]); }
float& Glb_Code(int k, int p = 1) { return PCR_Patterns[p].GLB_Code[k]; }
int Glb_Number(int k, int p = 1) { return static_cast<int>(PCR_Patterns[p].GLB_Aux[k]); }

}  // namespace

TEST(CodeArithmetic, NumberAndMultiplierOfTheListedCodes) {
  struct Case {
    float code;
    int number;
    float multiplier;
  };
  const std::vector<Case> cases = {{11.0f, 1, 1.0f},   {-21.0f, 2, -1.0f}, {30.5f, 3, 0.5f}, {20.0f, 2, 0.0f},
                                   {0.0f, 0, 0.0f},    {1.0f, 0, 1.0f},    {-0.0f, 0, 0.0f}, {9.99f, 0, 9.99f},
                                   {-30.5f, 3, -0.5f}, {605.0f, 60, 5.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(Code_Number(c.code), c.number) << c.code;
    EXPECT_NEAR(Code_Multiplier(c.code), c.multiplier, 1e-4f) << c.code;
  }
  EXPECT_FLOAT_EQ(Compose_Code(3, 0.5f), 30.5f);
  EXPECT_FLOAT_EQ(Compose_Code(3, -1.0f), -31.0f);
  EXPECT_FLOAT_EQ(Compose_Code(2, 0.0f), 20.0f);
  // A code no integer holds is refused by any run rather than truncated.
  EXPECT_GT(Code_Number(1.0e12f), 100000000);
  EXPECT_GT(Code_Number(std::nanf("")), 100000000);
}

TEST_F(Codes, SharedParameterSeededByItsFirstPositiveItem) {
  const int a1 = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f);
  const int a2 = Add_Atom(1, "O1", "O", 0, 0.4f, 0.5f, 0.6f);
  Atom_Code(a1, 1) = -30.5f;  // negative multiplier: never seeds
  Atom_Code(a2, 1) = 31.0f;
  Atom_Code(a2, 2) = 9.99f;  // no number
  Decode_Refinement_Codes();
  EXPECT_TRUE(Codes_Decoded);
  EXPECT_EQ(fs::FindFMT_Error_Code, 0);
  EXPECT_EQ(Atom_Number(a1, 1), 3);
  EXPECT_NEAR(Atom_Code(a1, 1), -0.5f, 1e-5f);
  EXPECT_EQ(Atom_Number(a2, 1), 3);
  EXPECT_FLOAT_EQ(VALX(3), 0.4f);
  EXPECT_EQ(Atom_Number(a2, 2), 0);
  EXPECT_NEAR(Atom_Code(a2, 2), 9.99f, 1e-4f);
  EXPECT_EQ(Maximum_Lcode, 3);
}

TEST_F(Codes, AutomaticNumberingTakesTheGapsThenCompacts) {
  PCR.Aut = true;
  const int a = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f, 0.7f);
  Atom_Code(a, 1) = 11.0f;
  Atom_Code(a, 2) = 21.0f;
  Atom_Code(a, 3) = 51.0f;
  PCR_Patterns[1].GLB[1] = -0.05f;
  Glb_Code(1) = 1.0f;       // marked, to be numbered
  Atom_Code(a, 4) = 9.99f;  // numbered too, multiplier 8.99
  Decode_Refinement_Codes();
  ASSERT_EQ(fs::FindFMT_Error_Code, 0);
  // The global slot comes first in the numbering walk and takes the gap 3; Biso takes 4; the
  // number 5 has no gap left to move to.
  EXPECT_EQ(Glb_Number(1), 3);
  EXPECT_FLOAT_EQ(VALX(3), -0.05f);
  EXPECT_EQ(Atom_Number(a, 4), 4);
  EXPECT_NEAR(Atom_Code(a, 4), 8.99f, 1e-4f);
  EXPECT_EQ(Atom_Number(a, 3), 5);
  EXPECT_EQ(PCR.Num_Refined, 5);
  EXPECT_EQ(Maximum_Lcode, 5);
}

TEST_F(Codes, CompactionMovesTheTopNumbersIntoTheGaps) {
  // The listed case: numbers 1, 2 and 5 in use and one item marked 1.00 in the first global
  // slot: the item takes 3 and 5 moves to 4.
  PCR.Aut = true;
  const int a = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f, 0.7f);
  Atom_Code(a, 1) = 11.0f;
  Atom_Code(a, 2) = 21.0f;
  Atom_Code(a, 4) = 51.0f;
  Glb_Code(1) = 1.0f;
  Decode_Refinement_Codes();
  EXPECT_EQ(Glb_Number(1), 3);
  EXPECT_EQ(Atom_Number(a, 4), 4);
  EXPECT_FLOAT_EQ(VALX(4), 0.7f);
  EXPECT_EQ(PCR.Num_Refined, 4);
}

TEST_F(Codes, AutomaticNumberingLeavesNoGaps) {
  // Models with scattered numbers and marks: after decoding, the numbers in use are 1..count.
  const std::vector<std::vector<float>> layouts = {
      {0, 71, 0, 1.0f, 31, -31, 2.5f, 0.5f, 191, 0, 1.0f},
      {121, 1.0f, 1.0f, 0, 0, 41.5f, 41, 1.0f, 0, 0, 0},
      {1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0},
      {11, 21, 31, 41, 51, 61, 71, 81, 91, 101, 1.0f},
  };
  for (const auto& layout : layouts) {
    Reset_Model();
    PCR.Aut = true;
    const int a = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f);
    for (std::size_t i = 0; i < 5; ++i) Atom_Code(a, static_cast<int>(i) + 1) = layout[i];
    for (std::size_t i = 5; i < layout.size(); ++i) Glb_Code(static_cast<int>(i) + 10) = layout[i];
    Decode_Refinement_Codes();
    ASSERT_EQ(fs::FindFMT_Error_Code, 0);
    std::set<int> used;
    for (int k = 1; k <= 5; ++k)
      if (Atom_Number(a, k) > 0) used.insert(Atom_Number(a, k));
    for (int k = 15; k < 10 + static_cast<int>(layout.size()) + 5; ++k)
      if (Glb_Number(k) > 0) used.insert(Glb_Number(k));
    ASSERT_FALSE(used.empty());
    EXPECT_EQ(*used.begin(), 1);
    EXPECT_EQ(*used.rbegin(), static_cast<int>(used.size()));
    EXPECT_EQ(PCR.Num_Refined, static_cast<int>(used.size()));
  }
}

TEST_F(Codes, CodesBeyondTheParametersAreRefused) {
  const int a = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f);
  Atom_Code(a, 1) = 609.0f;  // 10 MaxPARAM + 9: number 60 is accepted
  Decode_Refinement_Codes();
  EXPECT_EQ(fs::FindFMT_Error_Code, 0);
  EXPECT_EQ(Atom_Number(a, 1), 60);

  Reset_Model();
  const int b = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f);
  Atom_Code(b, 2) = 610.0f;
  Atom_Code(b, 3) = 31.0f;  // after the faulty one: left as it was
  Glb_Code(1) = 11.0f;      // another family: still decoded
  Maximum_Lcode = 17;
  Decode_Refinement_Codes();
  EXPECT_TRUE(Codes_Decoded);
  EXPECT_EQ(fs::FindFMT_Error_Code, 100);
  ASSERT_EQ(fs::FindFMT_Messages.Count, 2);
  EXPECT_EQ(fs::FindFMT_Messages.Lines[0], "                        Error in a code:       610.00");
  EXPECT_EQ(fs::FindFMT_Messages.Lines[1], "    The maximum number of parameters is:   60");
  EXPECT_FLOAT_EQ(Atom_Code(b, 3), 31.0f);
  EXPECT_EQ(Glb_Number(1), 1);
  EXPECT_EQ(Maximum_Lcode, 17);

  // Outside the atoms the first faulty code ends the decoding.
  Reset_Model();
  Glb_Code(2) = 700.0f;
  Glb_Code(3) = 11.0f;
  Decode_Refinement_Codes();
  EXPECT_EQ(fs::FindFMT_Error_Code, 100);
  EXPECT_FLOAT_EQ(Glb_Code(3), 11.0f);
}

TEST_F(Codes, AutomaticNumberingStopsAtTheLastParameter) {
  Reset_Model(3);
  PCR.Aut = true;
  const int a = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f);
  Atom_Code(a, 1) = 31.0f;
  for (int k = 2; k <= 5; ++k) Atom_Code(a, k) = 1.0f;  // numbers 1 and 2, then none left
  Decode_Refinement_Codes();
  EXPECT_EQ(fs::FindFMT_Error_Code, 100);
  ASSERT_EQ(fs::FindFMT_Messages.Count, 2);
  EXPECT_EQ(fs::FindFMT_Messages.Lines[0], "                        Error in a code:        41.00");
  EXPECT_EQ(fs::FindFMT_Messages.Lines[1], "    The maximum number of parameters is:    3");
  EXPECT_EQ(Atom_Number(a, 2), 1);
  EXPECT_EQ(Atom_Number(a, 3), 2);
  EXPECT_EQ(Atom_Number(a, 4), 0);
  EXPECT_EQ(Refined_Params.VALX.size(), 4u);
}

TEST_F(Codes, ExcludedPatternClearsItsCodesAndAutIsRestored) {
  Reset_Model(60, 2, 1);
  PCR.Pattern_Refined[2] = 0;
  PCR_Phases[1].PAR_Code(1, 1) = 11.0f;
  PCR_Phases[1].PAR_Code(1, 2) = 21.0f;
  Glb_Code(1, 2) = 31.0f;
  Decode_Refinement_Codes();
  EXPECT_EQ(static_cast<int>(PCR_Phases[1].PAR_Aux(1, 1)), 1);
  EXPECT_EQ(static_cast<int>(PCR_Phases[1].PAR_Aux(1, 2)), 0);
  EXPECT_FLOAT_EQ(PCR_Phases[1].PAR_Code(1, 2), 0.0f);
  EXPECT_FLOAT_EQ(Glb_Code(1, 2), 0.0f);
  EXPECT_FALSE(PCR.Aut);
  EXPECT_EQ(PCR.Num_Refined, 0);
}

TEST_F(Codes, PhaseWithoutRefinedPatternLosesAtomAndVectorCodesOnly) {
  PCR_Phases[1].Contrib[1] = 0;
  PCR_Phases[1].Nvk = 1;
  PCR_Phases[1].Magnetic.Kvec_Code[1][0] = 21.0f;
  PCR_Phases[1].Magnetic.MagDom_Set = 1;
  Magnetic_Domains.Sets[1].N_Dom = 2;
  Magnetic_Domains.Sets[1].Dom_Pop_Code[1][1] = 41.0f;
  PCR_Phases[1].PAR_Code(1, 1) = 31.0f;
  const int a = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f);
  Atom_Code(a, 1) = 11.0f;
  Decode_Refinement_Codes();
  EXPECT_TRUE(PCR_Phases[1].Phase_Without_Refined_Pattern);
  EXPECT_EQ(Atom_Number(a, 1), 0);
  EXPECT_EQ(static_cast<int>(PCR_Phases[1].Magnetic.Kvec_Par[1][0]), 0);
  EXPECT_EQ(static_cast<int>(Magnetic_Domains.Sets[1].Dom_Pop_Par[1][1]), 4);
  EXPECT_EQ(static_cast<int>(PCR_Phases[1].PAR_Aux(1, 1)), 3);
}

TEST_F(Codes, DomainsWithoutChiralityKeepThePopulationsButTheLast) {
  PCR_Phases[1].Magnetic.MagDom_Set = 1;
  MagDom_Set_Type& d = Magnetic_Domains.Sets[1];
  d.N_Dom = 3;
  for (int i = 1; i <= 3; ++i) d.Dom_Pop_Code[i][1] = 10.0f * i + 1, d.Dom_Pop_Code[i][2] = 10.0f * (i + 3) + 1;
  Decode_Refinement_Codes();
  EXPECT_FLOAT_EQ(d.Dom_Pop_Par[1][1], 1.0f);
  EXPECT_FLOAT_EQ(d.Dom_Pop_Par[2][1], 2.0f);
  EXPECT_FLOAT_EQ(d.Dom_Pop_Code[3][1], 0.0f);
  for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(d.Dom_Pop_Code[i][2], 0.0f);

  Reset_Model();
  PCR_Phases[1].Magnetic.MagDom_Set = 1;
  Magnetic_Domains.Sets[1].N_Dom = 2;
  Magnetic_Domains.Sets[1].Dom_Chiral = true;
  Magnetic_Domains.Sets[1].Dom_Pop_Code[1][2] = 21.0f;
  Magnetic_Domains.Sets[1].Dom_Pop_Code[2][1] = 31.0f;
  Magnetic_Domains.Sets[1].Dom_Pop_Code[2][2] = 41.0f;
  Decode_Refinement_Codes();
  EXPECT_FLOAT_EQ(Magnetic_Domains.Sets[1].Dom_Pop_Par[1][2], 2.0f);
  EXPECT_FLOAT_EQ(Magnetic_Domains.Sets[1].Dom_Pop_Par[2][1], 3.0f);
  EXPECT_FLOAT_EQ(Magnetic_Domains.Sets[1].Dom_Pop_Code[2][2], 0.0f);
}

TEST_F(Codes, ProfileMatchingPhaseKeepsItsAtomsAndItsKind) {
  PCR_Phases[1].Jbt = 2;
  PCR_Phases[1].Atom_Parameter_Kind = 3;
  const int a = Add_Atom(1, "Fe1", "FE", 2, 0.1f, 0.2f, 0.3f);
  Atom_Code(a, 1) = 11.0f;
  Decode_Refinement_Codes();
  EXPECT_FLOAT_EQ(Atom_Code(a, 1), 11.0f);
  EXPECT_EQ(PCR_Phases[1].Atom_Parameter_Kind, 3);
  // Its codes reach the updated control file as they were read, even with Aut off.
  Compose_Refinement_Codes();
  EXPECT_FLOAT_EQ(Atom_Code(a, 1), 11.0f);
}

// The atoms of a profile-matching phase are not decoded, with automatic numbering too: a code of
// theirs is no mark to number, and a number left in a slot of theirs (a run before in the same
// program) is cleared, so that it neither holds a number from the others nor composes a code.
TEST_F(Codes, ProfileMatchingAtomsTakeNoNumberAndKeepNoStaleOne) {
  PCR.Aut = true;
  PCR_Phases[1].Jbt = 2;
  const int a = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f);
  Atom_Code(a, 1) = 11.0f;
  Atom_Code(a, 2) = 21.0f;
  PCR_Atoms[a].Atom_Aux[2] = 1.0f;  // left by an earlier run
  Glb_Code(1) = 1.0f;               // marked, to be numbered
  Decode_Refinement_Codes();
  ASSERT_EQ(fs::FindFMT_Error_Code, 0);
  EXPECT_EQ(Atom_Number(a, 1), 0);
  EXPECT_EQ(Atom_Number(a, 2), 0);
  EXPECT_EQ(Glb_Number(1), 1);
  EXPECT_EQ(PCR.Num_Refined, 1);
  Compose_Refinement_Codes();
  EXPECT_FLOAT_EQ(Atom_Code(a, 1), 11.0f);
  EXPECT_FLOAT_EQ(Atom_Code(a, 2), 21.0f);
  EXPECT_FLOAT_EQ(Glb_Code(1), 11.0f);
}

TEST_F(Codes, AtomParameterKind) {
  struct Case {
    int jbt;
    std::vector<int> n_t;
    float moment_imaginary;
    int kind;
  };
  const std::vector<Case> cases = {{0, {0, 0}, 0, 0}, {0, {0, 2}, 0, 1}, {1, {1}, 0.5f, 2},
                                   {4, {0}, 0.5f, 1}, {0, {4, 2}, 0, 3}, {-4, {0}, 0, 1}};
  for (const Case& c : cases) {
    Reset_Model();
    PCR_Phases[1].Jbt = c.jbt;
    for (int n : c.n_t) {
      const int a = Add_Atom(1, "A", "FE", n, 0.1f, 0.2f, 0.3f);
      PCR_Atoms[a].Atom_Par[10] = c.moment_imaginary;
    }
    Decode_Refinement_Codes();
    EXPECT_EQ(PCR_Phases[1].Atom_Parameter_Kind, c.kind) << "Jbt " << c.jbt;
  }
}

TEST_F(Codes, HelixImaginaryMomentKeptPerpendicular) {
  // Components along the cell axes, monoclinic angle beta.
  PCR_Phases[1].Jbt = 1;
  PCR_Phases[1].Hel = 1;
  PCR_Phases[1].PAR(9, 1) = 90.0f, PCR_Phases[1].PAR(10, 1) = 100.0f, PCR_Phases[1].PAR(11, 1) = 90.0f;
  const int a = Add_Atom(1, "Mn1", "MN", 1, 0, 0, 0);
  auto& p = PCR_Atoms[a].Atom_Par;
  p[6] = 1.0f, p[7] = 0.5f, p[8] = 2.0f, p[9] = 0.3f, p[10] = 1.5f, p[11] = 9.0f;
  Atom_Code(a, 8) = 11.0f;
  Atom_Code(a, 11) = 21.0f;
  Decode_Refinement_Codes();
  const float cb = std::cos(100.0f * 3.14159265f / 180.0f);
  // Real and imaginary parts perpendicular in the metric with a = b = c.
  const float dot = p[6] * p[9] + p[7] * p[10] + p[8] * p[11] + cb * (p[6] * p[11] + p[8] * p[9]);
  EXPECT_NEAR(dot, 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(Atom_Code(a, 11), 0.0f);
  EXPECT_EQ(Atom_Number(a, 11), 0);

  // Without the helix switch nothing changes.
  Reset_Model();
  PCR_Phases[1].Jbt = 1;
  const int b = Add_Atom(1, "Mn1", "MN", 1, 0, 0, 0);
  PCR_Atoms[b].Atom_Par[11] = 9.0f;
  Atom_Code(b, 8) = 11.0f;
  Atom_Code(b, 11) = 21.0f;
  Decode_Refinement_Codes();
  EXPECT_FLOAT_EQ(PCR_Atoms[b].Atom_Par[11], 9.0f);
  EXPECT_EQ(Atom_Number(b, 11), 2);
}

TEST_F(Codes, HelixConstraintWithoutARealPartIsSkippedAndListed) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("helix_listing");
  ASSERT_EQ(quellix::system::Open_Unit(7, path, {quellix::system::File_Status::Replace}), 0);
  PCR_Phases[1].Jbt = 1;
  PCR_Phases[1].Hel = 1;
  PCR_Phases[1].PAR(9, 1) = PCR_Phases[1].PAR(10, 1) = PCR_Phases[1].PAR(11, 1) = 90.0f;
  const int a = Add_Atom(1, "Mn1", "MN", 1, 0, 0, 0);
  PCR_Atoms[a].Atom_Par[9] = 1.0f;
  PCR_Atoms[a].Atom_Par[11] = 0.25f;
  Atom_Code(a, 8) = 11.0f;  // Rz refined, but the real part starts at zero
  Atom_Code(a, 11) = 21.0f;
  Decode_Refinement_Codes();
  quellix::system::Close_Unit(7);
  EXPECT_FLOAT_EQ(PCR_Atoms[a].Atom_Par[11], 0.25f);
  EXPECT_EQ(Atom_Number(a, 11), 2);
  const auto lines = quellix::testing_support::Read_Unit_Lines(path, 7);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("atom Mn1 not imposed"), std::string::npos);
}

TEST_F(Codes, SphericalHelixBranches) {
  struct Case {
    float rtheta, itheta;
    float itheta_out, iphi_out;
  };
  // Rphi 30: the arccos branch; the other branch for |Rtheta - Itheta| > 90, on the axis and
  // where -cot cot lies outside [-1, 1].
  const float branch = 30.0f + std::acos(-(1.0f / std::tan(60.0f * 3.14159265f / 180.0f)) *
                                         (1.0f / std::tan(120.0f * 3.14159265f / 180.0f))) *
                                   57.2957795f;
  const std::vector<Case> cases = {
      {60, 120, 120, branch}, {10, 170, 100, 30}, {0, 90, 90, 30}, {90, 180, 180, 30}, {20, 30, 110, 30}};
  for (const Case& c : cases) {
    Reset_Model();
    PCR_Phases[1].Jbt = -1;
    PCR_Phases[1].Hel = 1;
    const int a = Add_Atom(1, "Mn1", "MN", 1, 0, 0, 0);
    auto& p = PCR_Atoms[a].Atom_Par;
    p[6] = 3.0f, p[7] = 30.0f, p[8] = c.rtheta, p[9] = 3.0f, p[10] = 5.0f, p[11] = c.itheta;
    Atom_Code(a, 7) = 11.0f;
    Atom_Code(a, 10) = 21.0f;
    Decode_Refinement_Codes();
    SCOPED_TRACE(c.rtheta);
    EXPECT_TRUE(std::isfinite(p[10]) && std::isfinite(p[11]));
    EXPECT_NEAR(p[11], c.itheta_out, 1e-3f);
    EXPECT_NEAR(p[10], c.iphi_out, 1e-3f);
    EXPECT_EQ(Atom_Number(a, 10), 0);
  }
}

TEST_F(Codes, ComposeThenDecodeGivesTheSameNumbersAndMultipliers) {
  const int a = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f);
  Atom_Code(a, 1) = 30.5f;
  Atom_Code(a, 2) = -31.0f;
  Atom_Code(a, 3) = 20.0f;
  Atom_Code(a, 4) = 1.0f;  // no number, Aut off: the mark is dropped
  PCR_Phases[1].PAR_Code(6, 1) = 41.0f;
  Glb_Code(1) = -50.25f;
  Decode_Refinement_Codes();
  Compose_Refinement_Codes();
  EXPECT_FALSE(Codes_Decoded);
  EXPECT_FLOAT_EQ(Atom_Code(a, 1), 30.5f);
  EXPECT_FLOAT_EQ(Atom_Code(a, 2), -31.0f);
  EXPECT_FLOAT_EQ(Atom_Code(a, 3), 20.0f);
  EXPECT_FLOAT_EQ(Atom_Code(a, 4), 0.0f);
  EXPECT_FLOAT_EQ(PCR_Phases[1].PAR_Code(6, 1), 41.0f);
  EXPECT_FLOAT_EQ(Glb_Code(1), -50.25f);
  // Decoding again restores the decoded state exactly.
  Decode_Refinement_Codes();
  EXPECT_EQ(Atom_Number(a, 1), 3);
  EXPECT_NEAR(Atom_Code(a, 1), 0.5f, 1e-5f);
  EXPECT_EQ(Atom_Number(a, 2), 3);
  EXPECT_NEAR(Atom_Code(a, 2), -1.0f, 1e-5f);
  EXPECT_EQ(Glb_Number(1), 5);
  EXPECT_NEAR(Glb_Code(1), -0.25f, 1e-4f);

  // With Aut on a mark survives composition; a number handed out becomes an ordinary code.
  Reset_Model();
  PCR.Aut = true;
  const int b = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f);
  Atom_Code(b, 1) = 61.0f;
  Atom_Code(b, 2) = 1.0f;
  Decode_Refinement_Codes();
  Compose_Refinement_Codes();
  EXPECT_FLOAT_EQ(Atom_Code(b, 2), 11.0f);  // the gap 1
  EXPECT_FLOAT_EQ(Atom_Code(b, 1), 21.0f);  // moved down from 6
}

// A guard that halved a multiplier again and again leaves it smaller than the two decimals of a
// code field show: the code keeps it (its field takes the decimals that keep it), and one so
// small that the code cannot hold it is written with the smallest multiplier the code holds,
// never as a code of multiplier 0 (a parameter nothing depends on); the halvings are listed.
TEST_F(Codes, VanishedMultiplierIsWrittenAsTheSmallestTheCodeHoldsAndHalvingsAreListed) {
  const int a = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f);
  Atom_Code(a, 1) = 21.0f;
  PCR_Phases[1].PAR_Code(6, 1) = 11.0f;
  Glb_Code(1) = -31.0f;
  Decode_Refinement_Codes();
  Clear_Halved_Multipliers();
  float& m = PCR_Phases[1].PAR_Code(6, 1);
  for (int i = 0; i < 9; ++i) {
    const float before = m;
    m *= 0.5f;
    Note_Halved_Multiplier(1, before, m);
  }
  Glb_Code(1) = -0.001f;
  Atom_Code(a, 1) = 1.0e-9f;
  Compose_Refinement_Codes();
  struct Case {
    float code, shown;
  };
  for (const Case c : {Case{PCR_Phases[1].PAR_Code(6, 1), 10.0f + 1.0f / 512.0f}, Case{Glb_Code(1), -30.001f},
                       Case{Atom_Code(a, 1), std::nextafter(20.0f, 21.0f)}}) {
    EXPECT_FLOAT_EQ(c.code, c.shown);
    // As the code field writes it: the parameter and the multiplier read back, not 0.
    const std::string field = pcr_writer::Format("(f8.2)", pcr_writer::Code{c.code});
    EXPECT_EQ(Code_Number(std::stof(field)), Code_Number(c.code)) << field;
    EXPECT_NE(Code_Multiplier(std::stof(field)), 0.0f) << field;
  }
  const std::vector<std::string> lines = Halved_Multiplier_Lines();
  ASSERT_EQ(lines.size(), 2u);
  // Number, name, times, before, after.
  std::istringstream row(lines[1]);
  std::vector<std::string> words;
  for (std::string w; row >> w;) words.push_back(w);
  ASSERT_GE(words.size(), 5u) << lines[1];
  EXPECT_EQ(words.front(), "1");
  EXPECT_EQ(words[words.size() - 3], "9");
  EXPECT_FLOAT_EQ(std::stof(words[words.size() - 2]), 1.0f);
  EXPECT_NEAR(std::stof(words.back()), 1.0f / 512.0f, 1e-6f);
  Clear_Halved_Multipliers();
  EXPECT_TRUE(Halved_Multiplier_Lines().empty());
}

TEST_F(Codes, MaximumLcodeOverEveryFamily) {
  int highest = -1;
  Get_Maximum_Lcode(highest);
  EXPECT_EQ(highest, 0);
  PCR_Phases[1].Jbt = 3;  // atoms counted whatever the phase type
  const int a = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f);
  Atom_Code(a, 5) = 71.0f;
  PCR_Phases[1].Nvk = 1;
  PCR_Phases[1].Magnetic.Kvec_Code[1][2] = -91.0f;
  Glb_Code(400) = 81.0f;
  Get_Maximum_Lcode(highest);
  EXPECT_EQ(highest, 9);
  EXPECT_FLOAT_EQ(Atom_Code(a, 5), 71.0f);
}

TEST_F(Codes, PhasesWithoutAtomCodesAreFlagged) {
  Reset_Model(60, 1, 3);
  PCR_Phases[2].Jbt = 4;
  PCR_Phases[2].Furth = 2;
  PCR_Phases[3].PAR_Code(1, 1) = 11.0f;  // a nuclear phase with only its scale refined
  const int a = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f);
  Atom_Code(a, 1) = 21.0f;
  Add_Atom(2, "C1", "C", 0, 0.1f, 0.2f, 0.3f);
  PCR_Phases[2].PAR_Code(98, 1) = 31.0f;
  Add_Atom(3, "O1", "O", 0, 0.1f, 0.2f, 0.3f);
  Decode_Refinement_Codes();
  Flag_Phases_Without_Atom_Codes();
  EXPECT_FALSE(PCR_Phases[1].Phase_Without_Atom_Codes);
  EXPECT_FALSE(PCR_Phases[2].Phase_Without_Atom_Codes);
  EXPECT_TRUE(PCR_Phases[3].Phase_Without_Atom_Codes);
  // The flag is never lowered here.
  Atom_Code(3, 1) = 0.0f;
  PCR_Atoms[3].Atom_Aux[1] = 4.0f;
  Flag_Phases_Without_Atom_Codes();
  EXPECT_TRUE(PCR_Phases[3].Phase_Without_Atom_Codes);
}
