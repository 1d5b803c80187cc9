// The copy of a phase: a copied phase written by the control-file writer reads back as a second
// phase equal to the first, its soft constraints on its own atoms; the two limits of the copy.
#include <string>
#include <vector>

#include "../phases/phase_texts.h"
#include "model/phase_copy.h"
#include "base/screen_messages.h"
#include "writer_fixture.h"

namespace tarnvale {
namespace {

using testing_support::Phase_Line;
using testing_support::Profile_Block;

// Runs Copy_Phase on the shared phase model and checks what it leaves there. One test takes a
// one-phase text through reading, copying, writing and reading again and compares the two phases;
// another fills the per-phase tables by hand; the third goes through the limits with a table of
// cases. They share the global model behind PCR and PCR_Phases, which the last two put back with
// Reset_Phase_Model. Screen messages are collected in lines_, where two of the tests expect either
// silence or one exact text.
const std::string Head =
    "COMM copied phase\n!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
    "   0   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
    "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
    "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0\n"
    "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
    " 1.540560 1.540560  0.00000   40.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000\n"
    "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
    "  5  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   110.0000   0.000   0.000\n"
    "      4    !Number of refined parameters\n"
    "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n"
    "  1.0 2.0 3.0 4.0 5.0 6.0\n  0 0 0 0 0 0\n";

// The 3 at the front of Phase_Line agrees with the three atoms, and the closing 2 and 1 with the
// two distance lines and the one angle line, so these numbers must change together with the text.
// The constraints name atoms by label, which the reader turns into atom numbers.
const std::string Phase = "PbO anglesite part\n" + Phase_Line(3, 0, 0, 0, 0, 0, 0, 0, 2, 1) +
                          "P n m a              <--Space group symbol\n"
                          "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
                          "Pb     PB       0.18784  0.25000  0.16700  1.42000   0.50000   0   0   0    0\n"
                          "                  11.00     0.00    21.00    31.00      0.00\n"
                          "S      S        0.06250  0.25000  0.68400  0.40000   0.50000   0   0   0    0\n"
                          "                   0.00     0.00     0.00     0.00      0.00\n"
                          "O1     O        0.90830  0.25000  0.59530  1.93000   0.50000   0   0   0    0\n"
                          "                   0.00     0.00    41.00     0.00      0.00\n" +
                          Profile_Block("   8.479610   5.397550   6.958585  90.000000  90.000000  90.000000") +
                          "! Soft distance constraints:\n"
                          "Pb  O1   1  0.0 0.0 0.0  2.61  0.01\n"
                          "S   O1   1  0.0 0.0 0.0  1.47  0.01\n"
                          "! Soft angle constraints:\n"
                          "Pb  O1  S  1 2 0.0 0.0 0.0 0.0 0.0 1.0 109.47 0.125\n";

// The lines of the field listing that belong to phase ph, without its numbered first line.
std::string Phase_Section(const std::string& listing, int ph) {
  // The line break at the end keeps "phase 1" from also matching "phase 10"; the one put in front
  // by the search ties the match to the start of a line.
  const std::string start = "phase " + std::to_string(ph) + "\n";
  std::size_t a = listing.find("\n" + start);
  // The number is part of the returned text, so two missing phases give different strings and
  // cannot pass as equal sections.
  if (a == std::string::npos) return "<no phase " + std::to_string(ph) + ">";
  a += 1 + start.size();
  // A section ends at the next phase heading or, for the last phase, at the N_SASH line, since
  // what follows there is not part of the phase. If neither is found, substr runs to the end of
  // the listing.
  std::size_t b = listing.find("\nphase ", a);
  if (b == std::string::npos) b = listing.find("\nN_SASH", a);
  return listing.substr(a, b - a);
}

class Phase_Copy : public testing_support::Writer_Round_Trip {
 protected:
  void SetUp() override {
    Writer_Round_Trip::SetUp();
    // The line arrives as a string_view and is stored as a string of its own, so it stays valid
    // after the call.
    Set_Screen_Line_Writer([this](std::string_view line) { lines_.emplace_back(line); });
  }
  void TearDown() override {
    // The installed lambda holds this, so it has to be removed before the fixture and its lines_
    // are destroyed.
    Set_Screen_Line_Writer(nullptr);
    Writer_Round_Trip::TearDown();
  }
  std::vector<std::string> lines_;
};

TEST_F(Phase_Copy, ACopiedPhaseIsWrittenAndReadBackAsASecondEqualPhase) {
  Round_Trip_Changed("copy", Head + Phase, [] {
    // An ASSERT inside the lambda leaves only the lambda. If the copy fails, Nph stays 1 and the
    // ASSERT on Nph after the round trip ends the test.
    ASSERT_TRUE(Copy_Phase(1));
    EXPECT_EQ(PCR.Nph, 1);
    // Copy_Phase fills the slot after the last phase but leaves the count alone; the caller has to
    // raise it for the copy to count as a phase.
    PCR.Nph = 2;
    // The copy's constraints name the copied atoms 4..6, not the source's 1..3.
    const PCR_Phase_Type& copy = PCR_Phases[2];
    // The first index is the place within the constraint, the second the constraint. The source
    // has three atoms, so each number moves up by 3: Pb-O1 goes from 1, 3 to 4, 6, and the angle
    // Pb-O1-S from 1, 3, 2 to 4, 6, 5.
    EXPECT_EQ(copy.Dist_Atom(1, 1), 4);
    EXPECT_EQ(copy.Dist_Atom(2, 1), 6);
    EXPECT_EQ(copy.Dist_Atom(1, 2), 5);
    EXPECT_EQ(copy.Ang_Atom(1, 1), 4);
    EXPECT_EQ(copy.Ang_Atom(2, 1), 6);
    EXPECT_EQ(copy.Ang_Atom(3, 1), 5);
    EXPECT_EQ(PCR_Phases[1].Dist_Atom(1, 1), 1);
    EXPECT_EQ(PCR_Atoms[6].Atom, "O1");
  });
  // What was read back: two phases with equal fields, atoms and constraints.
  ASSERT_EQ(PCR.Nph, 2);
  const std::string listing = testing_support::Model_Listing();
  EXPECT_EQ(Phase_Section(listing, 2), Phase_Section(listing, 1));
  // Both phases now hold an atom labelled O1, so the label in the second phase must be resolved
  // among that phase's own atoms: 6, not 3.
  EXPECT_EQ(PCR_Phases[2].Dist_Atom(2, 1), 6);
  // P n m a has 8 general positions. The fixed number matters because comparing the two phases
  // alone would also pass if both were empty.
  EXPECT_EQ(PCR_Phases[2].Magnetic.SpG.Multiplicity, 8);
  EXPECT_EQ(PCR_Phases[2].Magnetic.SpG.Operator_Texts, PCR_Phases[1].Magnetic.SpG.Operator_Texts);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(Phase_Copy, TheModeAndSpecialReflectionTablesGetAColumnForTheCopy) {
  Reset_Phase_Model();
  PCR.Nph = 1;
  PCR_Phases[1].Nat = 0;
  // Tables made, as the reader makes them, with one column for the one phase read.
  Mode_Tables.Vector_Modes = quellix::Table2<Vector_Mode_Type, 0, 0>(3, 2);
  // The first index is the mode and the second the phase, so the copy of phase 1 is expected in
  // column 2 of the same row.
  Mode_Tables.Vector_Modes(2, 1).Atm = "Ti1";
  Mode_Tables.Vector_Modes(2, 1).Vz = 0.5f;
  Mode_Tables.Scalar_Modes = quellix::Table2<Scalar_Mode_Type, 0, 0>(2, 2);
  Mode_Tables.Scalar_Modes(1, 1).Irrep = "GM1+";
  Special_Reflection_Table& t = Sp_Ref_Hkl;
  t.Resize(3, 1, 2);
  // The entry sits at the highest index in each direction, and the phase is the middle one.
  // Growing the table for the copy must therefore keep this entry reachable under its old indices.
  t(3, 1, 2) = {1, 0, 1, 2};
  ASSERT_TRUE(Copy_Phase(1));
  // ASSERT rather than EXPECT, since the next lines would index a column that does not exist.
  ASSERT_GE(Mode_Tables.Vector_Modes.Last2(), 2);
  EXPECT_EQ(Mode_Tables.Vector_Modes(2, 2).Atm, "Ti1");
  EXPECT_FLOAT_EQ(Mode_Tables.Vector_Modes(2, 2).Vz, 0.5f);
  EXPECT_EQ(Mode_Tables.Vector_Modes(2, 1).Atm, "Ti1");
  EXPECT_EQ(Mode_Tables.Scalar_Modes(1, 2).Irrep, "GM1+");
  // No magnetic modes were read: that table stays without columns.
  EXPECT_TRUE(Mode_Tables.Magnetic_Modes.values.empty());
  ASSERT_GE(Sp_Ref_Hkl.n2, 2);
  EXPECT_EQ(Sp_Ref_Hkl(3, 2, 2), (std::array<int, 4>{1, 0, 1, 2}));
  EXPECT_EQ(Sp_Ref_Hkl(3, 1, 2), (std::array<int, 4>{1, 0, 1, 2}));
  Sp_Ref_Hkl = Special_Reflection_Table{};
  Reset_Phase_Model();
}

TEST_F(Phase_Copy, TheLimitsOfPhasesAndAtomsAreTestedPhasesFirst) {
  struct Case {
    int nph;
    int nat_first;   // atoms of phase 1
    int nat_source;  // atoms of the last phase, the one copied
    bool copied;
    const char* message;
  };
  // The atom limit is 830 with the copy included: 800 + 15 + 15 = 830 passes, 800 + 16 + 16 = 832
  // does not. The third case breaks both limits and must report the phases. The empty messages of
  // the successful cases are not compared.
  const Case cases[] = {
      {15, 10, 5, true, ""},
      {16, 10, 5, false, " => Error copying the Phase. You already have the maximum number of phases allowed!"},
      {16, 800, 30, false, " => Error copying the Phase. You already have the maximum number of phases allowed!"},
      {2, 800, 15, true, ""},
      {2, 800, 16, false, " => Error copying the Phase. The maximum number of atoms allowed was superada!"},
      {2, 10, 0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Nph " + std::to_string(c.nph) + ", atoms " + std::to_string(c.nat_first) + " + " +
                 std::to_string(c.nat_source));
    lines_.clear();
    PCR.Nph = c.nph;
    for (int ph = 1; ph <= 16; ++ph) PCR_Phases[ph].Nat = 0;
    PCR_Phases[1].Nat = c.nat_first;
    PCR_Phases[c.nph].Nat = c.nat_source;
    PCR_Phases[c.nph].Phase_Name = "source";
    const int used = c.nat_first + (c.nph > 1 ? c.nat_source : 0);
    // Each slot gets its own number as label, so a moved or overwritten atom shows up by name.
    for (int a = 1; a <= 830; ++a) PCR_Atoms[a].Atom = "A" + std::to_string(a);
    if (c.nph < 16) PCR_Phases[c.nph + 1].Phase_Name = "free";
    EXPECT_EQ(Copy_Phase(c.nph), c.copied);
    EXPECT_EQ(PCR.Nph, c.nph);
    if (c.copied) {
      EXPECT_TRUE(lines_.empty());
      EXPECT_EQ(PCR_Phases[c.nph + 1].Phase_Name, "source");
      // With 10 + 5 atoms used is 15, so slots 16 to 20 must carry the labels A11 to A15.
      for (int k = 1; k <= c.nat_source; ++k)
        EXPECT_EQ(PCR_Atoms[used + k].Atom, "A" + std::to_string(used - c.nat_source + k));
      // Slots past the copy are untouched (with no atoms to copy, none changes).
      if (used + c.nat_source < 830) {
        EXPECT_EQ(PCR_Atoms[used + c.nat_source + 1].Atom, "A" + std::to_string(used + c.nat_source + 1));
      }
    } else {
      // Exactly one message is wanted, also when both limits are broken; the ASSERT protects
      // lines_[0] as well.
      ASSERT_EQ(lines_.size(), 1u);
      EXPECT_EQ(lines_[0], c.message);
      if (c.nph < 16) {
        EXPECT_EQ(PCR_Phases[c.nph + 1].Phase_Name, "free");
      }
      // With 800 + 30 atoms there is no slot 831, so the last slot, 830, is looked at instead.
      EXPECT_EQ(PCR_Atoms[std::min(used + 1, 830)].Atom, "A" + std::to_string(std::min(used + 1, 830)));
    }
  }
  Reset_Phase_Model();
}

}  // namespace
}  // namespace tarnvale
