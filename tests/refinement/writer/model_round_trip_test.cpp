// Models changed after reading and written back: every microstructure and peak-shift form of
// the phase-and-pattern block, the integrated form with scale factors and 1 to 24 domains, and
// a property test that writes random values within the reader's limits and reads them back.
#include <random>
#include <string>
#include <vector>

#include "writer_fixture.h"

namespace tarnvale {
namespace {

using Writer_Model = testing_support::Writer_Round_Trip;

// One pattern and one phase of Npr 7 with no microstructure or shift terms: the tests below read
// this text and then switch a form on in the model, so each starts from the same plain phase.
// RandomModelsComeBackField cuts the text at the title "Profile phase", which therefore has to
// stay as it is and stand once.
const char* Base_Head = R"(COMM model
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.540560  0.00000   40.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  5  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   110.0000   0.000   0.000
      0    !Number of refined parameters
  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0
  1.0 2.0 3.0 4.0 5.0 6.0
  0 0 0 0 0 0
Profile phase
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   0   0   0 0.0 0.0 1.0   2   0   0   0   0     0.000   0   7   1
   0   0   0   0   0   0  1.0000  0.0000  0.0000  0.0000    0      0      0      0
P 4/m m m
  1.0 0.5 0.0 0.0 0.0 0.0 0
  0 0 0 0 0 0
  0.01 -0.01 0.01 0.0 0.01 0.0 0.0 0
  0 0 0 0 0 0 0
  4.0 4.0 6.0 90 90 90
  0 0 0 0 0 0
  0 0 0 0 0 0 0 0
  0 0 0 0 0 0 0 0
)";

// A value that every field of the block keeps exactly, and a code.
float Value(int k) { return static_cast<float>(((k * 37) % 900 + 50) / 1000.0); }
// Ten times the slot plus 1, so slot 18 gets 181 and slot 51 gets 511. No two slots share a code,
// and a code that comes back in a neighbour's place is noticed.
float Code(int k) { return static_cast<float>(10 * k + 1); }

// Puts a value and a code in pattern 1's column for the listed slots and leaves the others as the
// reader set them. A list has to hold just slots that the chosen form writes: what has no field in
// the text cannot come back.
void Fill(PCR_Phase_Type& f, const std::vector<int>& slots) {
  for (int k : slots) {
    f.PAR(k, 1) = Value(k);
    f.PAR_Code(k, 1) = Code(k);
  }
}

// Both ends are included: Range(18, 33) gives 16 slots. A first above the last gives an empty
// list.
std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int k = first; k <= last; ++k) v.push_back(k);
  return v;
}

// The three numbers go into Str, Size_Model and Strain_Model, which together choose the lines of
// the block; slots lists the parameters those lines carry.
struct Microstructure_Case {
  const char* name;
  int str, size, strain;
  std::vector<int> slots;
};

// Each row reads Base_Head afresh, changes phase 1 in memory and makes the round trip, so nothing
// of one form is left over in the next.
TEST_F(Writer_Model, EveryMicrostructureFormComesBack) {
  // Slots 1..5, 14..16, 34 to 37, 41 and 42 are on every profile block (Npr 7).
  const std::vector<int> common = {1, 2, 3, 4, 5, 14, 15, 16, 34, 35, 36, 37, 41, 42};
  // Takes its list by value and appends the common slots to that copy: {33, 51} becomes 16 slots.
  // The order is of no matter, as Fill treats each slot by itself.
  auto with = [&](std::vector<int> extra) {
    extra.insert(extra.end(), common.begin(), common.end());
    return extra;
  };
  // A new row needs the slot list that belongs to its three selectors. The same slots come and go
  // with the form: 18 to 20 are in the isotropic row but not in the quadratic size form, which has
  // 51 to 56 alone beside the common ones.
  const std::vector<Microstructure_Case> cases = {
      {"isotropic", 0, 0, 0, with({18, 19, 20, 51})},
      {"size harmonics 2/m, axial strain", 0, 15, 7, with({18, 19, 20, 33, 51, 52, 53, 54, 55, 56, 57, 58, 59})},
      {"size harmonics -15", 0, -15, 0, with({18, 19, 20, 51, 52, 53, 54, 55, 56, 57, 58, 59})},
      {"cubic size harmonics", 0, 17, 0, with({18, 19, 20, 51, 52, 53, 54, 55, 56})},
      {"-3m harmonics", 0, 16, 0, with({18, 19, 20, 51, 52, 53, 54, 55, 56, 57, 58, 59})},
      {"4/m harmonics", 0, -21, 0, with({18, 19, 20, 51, 52, 53, 54, 55, 56, 57, 58, 59})},
      {"selective size, additional strain", 0, -3, 9, with({18, 19, 20, 21, 22, 23, 24, 25, 33, 51, 52, 53})},
      {"twelve general strain parameters", 1, 0, 0,
       with({18, 19, 20, 51, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32})},
      {"S_hkl of -3", 1, 0, 8, with({18, 19, 20, 33, 51})},
      {"S_hkl of triclinic", 1, 0, 1, with(Range(18, 33))},
      {"S_hkl of 2/m c with platelet", -1, 1, -2,
       with({18, 19, 20, 21, 22, 23, 24, 25, 26, 33, 51, 52, 53, 54, 55, 56})},
      {"quadratic size and S_hkl of 4/mmm", -1, 0, 5, with({18, 19, 20, 21, 33, 51, 52, 53, 54, 55, 56})},
      {"strain harmonics of 4/m", 4, 0, 4, with({18, 19, 20, 21, 22, 23, 24, 25, 33, 51})},
      {"strain harmonics of mmm", 4, 0, 3, with({18, 19, 20, 21, 22, 23, 33, 51})},
      {"no table beyond 14", 4, 0, 15, with({33, 51})},
      {"quadratic size form", 2, 30, 0, with({51, 52, 53, 54, 55, 56})},
      {"Str 2 with strain model: Lorentzian strain", 2, 0, 3, with({33, 51, 52, 53, 54, 55, 56})},
      {"Str 3", 3, 0, 0, with({18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 51, 52, 53, 54, 55, 56})},
  };
  for (const Microstructure_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Round_Trip_Changed("micro", Base_Head, [&] {
      PCR_Phase_Type& f = PCR_Phases[1];
      f.Str = c.str;
      f.Size_Model = c.size;
      f.Strain_Model = c.strain;
      Fill(f, c.slots);
      // Directions and conditions where the block has them.
      if (std::abs(c.size) == 1 && (c.str < 2 || c.str == 4)) f.Platelet_Vector = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
      if (c.str == 0 && c.strain == 7) f.Axial_Vector = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
      // A size model from -9 to -2 has as many conditions as its magnitude, so -3 gives three. The
      // lower bound keeps the harmonic models out: without it -15 and -21 would fill 15 and 21
      // conditions.
      for (int i = 1; i <= (c.size >= -9 && c.size <= -2 ? -c.size : 0); ++i) {
        // The first index differs from condition to condition, and the last coefficient too (0.25,
        // 0.5, 0.75), so that conditions written in the wrong order do not compare equal.
        f.Hkl_Cond(1, i) = i;
        f.Hkl_Cond(3, i) = 1;
        f.SelSize_Coeff(1, i) = 1.0f;
        f.SelSize_Coeff(4, i) = 0.25f * static_cast<float>(i);
      }
    });
  }
}

// mods goes into ModS; slots are the shift parameters that this ModS has on its lines.
struct Shift_Case {
  int mods;
  std::vector<int> slots;
};

// Slots 38 to 40 are in every row, and Sol is set for each; the rows differ in what ModS adds from
// slot 64 upwards. The rows 1 and -1 add no slot but an axis.
TEST_F(Writer_Model, EveryPeakShiftFormComesBack) {
  const std::vector<Shift_Case> cases = {
      {0, {38, 39, 40}},
      {1, {38, 39, 40}},
      {-1, {38, 39, 40}},
      {-3, {38, 39, 40, 64, 65, 66}},
      {-102, {38, 39, 40, 64, 65, 66, 67, 70, 71, 72, 73, 74, 75, 76, 77, 78}},
      {101, {38, 39, 40, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84}},
      {103, {38, 39, 40, 64, 65, 66, 70, 71, 72, 73, 74, 75}},
      {106, {38, 39, 40, 64, 65, 70, 71, 72, 73}},
      {110, {38, 39, 40, 64, 65, 70, 71, 72}},
      {114, {38, 39, 40, 64, 70, 71}},
      {50, {38, 39, 40}},
  };
  for (const Shift_Case& c : cases) {
    SCOPED_TRACE(c.mods);
    const std::string written = Round_Trip_Changed("shifts", Base_Head, [&] {
      PCR_Phase_Type& f = PCR_Phases[1];
      f.Sol = 1;
      f.ModS = c.mods;
      Fill(f, c.slots);
      if (std::abs(c.mods) == 1) f.Shift_Axis = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
      // A ModS below -1 counts conditions, so -3 gives three. -102 is kept out because it stands
      // for a form with parameters 64 to 78, not for 102 conditions; the positive rows give 0.
      for (int i = 1; i <= (c.mods < -1 && c.mods != -102 ? -c.mods : 0); ++i) {
        f.Shift_Cond(1, i) = i;
        f.Shift_Cond(4, i) = 2;
        // Runs 0, 1, 2 for ModS -3, so a zero is among the values that must come back.
        f.Shift_Cond(5, i) = i - 1;
      }
    });
    // A heading line holds no value of the model, so the comparison of models cannot tell a wrong
    // one; the text itself has to be searched.
    if (c.mods == 106) {
      EXPECT_NE(written.find("!   D2_200      D2_002     (Laue:-3 R)\n"), std::string::npos) << written;
    }
  }
}

// Cry 4: one phase, every block in the integrated form.
const char* Single_Crystal_Head = R"(COMM single crystal
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   2   0   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  5  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   110.0000   0.000   0.000
      0    !Number of refined parameters
domains
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0   0   0   0   0   0     0.000   0   5   1
   0   0   0   0   0   0  1.0000  0.0000  0.0000  0.0000    0      0      0      1
P -1
A1 FE 0.1 0.2 0.3 0.5 1.0 0 0 0 0
 0 0 0 0 0
 1.0 1.0 0.0 0.0 0.0 0.0
 0 0 0 0 0 0
 0.01 0.02 0.03 0.04 0.05 0.06 0.07 0
 0 0 0 0 0 0 0
   5.0 6.0 7.0 80 85 95
 0 0 0 0 0 0
 0.5 0 0 0 0
 0 0 0 0 0
! Parameters for Single X-tal calculations
   1.5400       1       0   0.00000   0.00000    1
  1.0 0.0 0.0
  0.0 1.0 0.0
  0.0 0.0 1.0
)";

// The fractions share their slots with the scale factors of the integrated form. N_Domains tells
// the two uses apart, and the slots are filled here as the reader would leave them for that count.
TEST_F(Writer_Model, DomainFractionsFromOneToTwentyFourDomains) {
  // Position in the line against slot: entry 0 is the scale and entry i the slot of fraction i.
  // The slots are not consecutive (6 to 11, 13 to 19 and 35 are passed over), so they cannot be
  // computed from i. With 24 entries the last index is 23, the bound of the loop below.
  static constexpr int Scale_Slots[] = {1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                        26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
  // The counts lie on both sides of each multiple of six, where a new group of six begins. The
  // scale takes the first place, so fractions 1 to 5 end the first group and fraction 6 would
  // start the second.
  for (int n : {1, 2, 5, 6, 7, 11, 12, 13, 17, 18, 19, 20, 24}) {
    SCOPED_TRACE(n);
    const std::string written = Round_Trip_Changed("domains", Single_Crystal_Head, [&] {
      PCR_Phase_Type& f = PCR_Phases[1];
      f.N_Domains = n;
      // Runs over all 23 slots whatever n is, so that those beyond the last fraction are set to 0.
      for (int i = 1; i <= 23; ++i) {
        // Fraction i in the scale slot after the scale: 1/32 each, the last making the sum 1,
        // codes on all but the last (the 24th fraction has no slot).
        const int slot = Scale_Slots[i];
        // The last fraction of 6, 12 or 18 would open a group of its own: it is not read.
        const bool last_read = i == n && n % 6 != 0;
        // For n = 5 the first four are 0.03125 and the fifth is 1 - 0.125 = 0.875. For n = 6 the
        // first five are 0.03125 and slot 20 holds 0. A thirty-second is exact in binary and in
        // six decimals, so no rounding enters the comparison.
        f.PAR(slot, 1) = i < n ? 0.03125f : (last_read ? 1.0f - 0.03125f * static_cast<float>(n - 1) : 0.0f);
        f.PAR_Code(slot, 1) = i < n ? Code(slot) : 0.0f;
      }
      f.PAR(1, 1) = 2.5f;
      f.PAR_Code(1, 1) = 11.0f;
    });
    // With one domain the single fraction is also the last: its value 1 is written, but the code
    // line ends after the code of the scale.
    if (n == 1) {
      EXPECT_NE(written.find("!    Scale           Dom1\n   0.2500E+01    1.000000\n        11.00\n"),
                std::string::npos)
          << written;
    }
  }
}

// The counterpart of the test above: with N_Domains 0 the same slots hold scale factors, counted
// in Num_ScaleFact.
TEST_F(Writer_Model, ScaleFactorsOfTheIntegratedForm) {
  static constexpr int Scale_Slots[] = {1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                        26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
  for (int n : {0, 6, 8, 13, 19, 24}) {
    SCOPED_TRACE(n);
    Round_Trip_Changed("scales", Single_Crystal_Head, [&] {
      PCR_Phase_Type& f = PCR_Phases[1];
      f.N_Domains = 0;
      f.Num_ScaleFact[1] = n;
      // Whole groups of six are filled: integer division takes 8 to 12, 13 to 18 and 19 to 24, and
      // a count of 0 still has one group. The largest result, 24, is the length of Scale_Slots.
      const int written = n == 0 ? 6 : (n + 5) / 6 * 6;
      for (int i = 0; i < written; ++i) {
        // Eighths, from 0.125 to 3, are exact in binary and need three decimals, so they come back
        // unrounded.
        f.PAR(Scale_Slots[i], 1) = 0.125f * static_cast<float>(i + 1);
        f.PAR_Code(Scale_Slots[i], 1) = Code(i + 1);
      }
      // None of these slots is in Scale_Slots, so this leaves the scale factors just set
      // untouched.
      Fill(f, {13, 14, 15, 16, 17, 18, 19});
      f.Ext_Model = 2;
    });
  }
}

// Random values within the reader's limits, written and read back: each one comes back as
// written, for atom, profile and global parameters alike.
TEST_F(Writer_Model, RandomModelsComeBackField) {
  // The first and third atoms have 2 and 3 in the last column but one and therefore two more
  // lines, six values and their codes; the second has 0 and goes without. The random loop below
  // follows the same division through N_t.
  const std::string atoms_phase =
      "atoms\n"
      "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
      "   3   0   0 0.0 0.0 1.0   0   0   0   0   0     0.000   0   7   0\n"
      "P m -3 m\n"
      "A1 FE 0.1 0.2 0.3 0.5 1.0 0 0 2 0\n 0 0 0 0 0\n 0.001 0.001 0.001 0 0 0\n 0 0 0 0 0 0\n"
      "A2 O 0.5 0.5 0.5 0.5 1.0 0 0 0 0\n 0 0 0 0 0\n"
      "A3 O 0.5 0.5 0.0 0.5 1.0 0 0 3 0\n 0 0 0 0 0\n 0.001 0.001 0.001 0 0 0\n 0 0 0 0 0 0\n"
      "  1.0 0.5 0.0 0.0 0.0 0.0 0\n  0 0 0 0 0 0\n"
      "  0.01 -0.01 0.01 0.0 0.01 0.0 0.0 0\n  0 0 0 0 0 0 0\n"
      "  4.0 4.0 4.0 90 90 90\n  0 0 0 0 0 0\n"
      "  0 0 0 0 0 0 0 0\n  0 0 0 0 0 0 0 0\n";
  std::string text = Base_Head;
  // Everything before the phase title is kept and the phase with atoms put in its place. If the
  // title were not found, the whole head would stay and the atoms phase would follow it as a
  // second one.
  text = text.substr(0, text.find("Profile phase")) + atoms_phase;
  // The fixed seed repeats the same values on each run with one standard library; the
  // distributions may draw differently in another. All trials share this generator, so a trial's
  // values depend on the trials before it and it cannot be run alone.
  std::mt19937 random(20261219);
  std::uniform_int_distribution<int> thousandths(-999, 999), number(0, 60), sign(0, 1);
  for (int trial = 0; trial < 25; ++trial) {
    SCOPED_TRACE(trial);
    Round_Trip_Changed("random", text, [&] {
      auto value = [&] { return static_cast<float>(thousandths(random) / 1000.0); };
      // A draw of 0 gives no code; otherwise 7 gives 71 or -71, and the largest magnitude is 601.
      // Negative codes are included because the sign has to survive too.
      auto code = [&] {
        const int n = number(random);
        return n == 0 ? 0.0f : (sign(random) ? -1.0f : 1.0f) * static_cast<float>(10 * n + 1);
      };
      for (int a = 1; a <= 3; ++a) {
        PCR_Atom_Type& t = PCR_Atoms[a];
        for (int k = 1; k <= 5; ++k) {
          // The fourth parameter runs from 0 to 19.98 in steps of 0.02, the others from 0 to
          // 0.999. All are kept from being negative.
          t.Atom_Par[k] = k == 4 ? static_cast<float>(std::abs(thousandths(random)) / 50.0) : std::fabs(value());
          t.Atom_Codes[k] = code();
        }
        if (t.N_t == 2 || t.N_t == 3)
          for (int k = 13; k <= 18; ++k) {
            // At most 0.00999 in magnitude, with five decimals.
            t.Atom_Par[k] = static_cast<float>(thousandths(random) / 100000.0);
            t.Atom_Codes[k] = code();
          }
      }
      PCR_Phase_Type& f = PCR_Phases[1];
      for (int k : {2, 3, 4, 5, 14, 15, 16, 34, 35, 36, 37, 41, 42, 18, 19, 20, 51}) {
        f.PAR(k, 1) = value();
        f.PAR_Code(k, 1) = code();
      }
      // Between 1.000 and 1.999, unlike the slots in the list above, which may be 0 or negative.
      f.PAR(1, 1) = static_cast<float>((1000 + std::abs(thousandths(random))) / 1000.0);
      for (int k = 6; k <= 8; ++k) f.PAR_Code(k, 1) = 0.0f;
      PCR_Pattern_Type& p = PCR_Patterns[1];
      // Slots 14 to 19 are the six background coefficients that Base_Head's Nba of 0 calls for.
      for (int k : {1, 2, 3, 14, 15, 16, 17, 18, 19}) {
        p.GLB[k] = value();
        p.GLB_Code[k] = code();
      }
    });
  }
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

using Writer_Tof = testing_support::Writer_Round_Trip;

// The switches of the phase call for the lines at its end, so they must be changed together: a
// thermal line of five values after the profile parameters, a block for one orientation axis with
// 10 steps, and two special reflections.
const char* Tof_Head = R"(COMM TOF bank
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
  -1  10   1   0   0   0   3   0   0   0   0   0   0   0   0   1   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0
  5000.0   6.0   1
 15  0.10  1.00  1.00  1.00  1.00   1000.0   5.0  20000.0  0.0  0.0
      0    !Number of refined parameters
  -5.0   0.0  7000.0  0.0  -2.0  0.0  145.0  0.0   0
  1.0  6900.0  -1.5  0.3  0.02
  0.0  0.0  0.0  0.0  0.0
  1 2 3 4 5 6
  0 0 0 0 0 0
TOF phase
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   0   0   0 0.0 0.0 1.0   2   0   0   0   0     0.000   0  10   1
   0   0   0   0   0   0  1.0000  0.0000  0.0000  0.0000    0      2      1      0
P 1
  1.0 0.5 0.0 0.0 0.0 0.0 0
  0 0 0 0 0 0
  0.01 -0.01 0.01 0.0 0.01 0.0 0.0 0
  0 0 0 0 0 0 0
  0.1 0.2 0.3 0.4 0.5
  0 0 0 0 0
  5.0 5.0 5.0 90 90 90
  0 0 0 0 0 0
  0 0 0.01 0.02 0.03 0.04
  0 0 0 0 0 0
  0.001 0.002 0.003 0.004
  0 0 0 0
  0.0 0.0 0.0
  0 0 0
  1 10
  1.0 0.0 0.0  0.8 0.0 1.0 0.0
  0.1 0.2
   1   0   0    0  0.00100   0.000  0.20000   0.000  0.00000   0.000  0.00000   0.000  0.00000   0.000
   1   1   0    0  123.45600 41.000  0.00000   0.000  0.00000   0.000  0.00000   0.000  0.00000   0.000
)";

// The second special reflection, 123.456 with 41.000 beside it, is the one looked for, as its
// digits show which number format was used.
TEST_F(Writer_Tof, TimeOfFlightPhaseWithThermalShapeOrientationStepsAndSpecialReflections) {
  const std::string written = Round_Trip("tofphase", Tof_Head);
  // Time of flight writes the first value of a special reflection in fixed point.
  EXPECT_NE(written.find("   1   1   0    0     123.456      41.000"), std::string::npos) << written;
  EXPECT_NE(
      written.find(
          "!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, N_Int_steps)\n     1    10\n"),
      std::string::npos);
  // The same reflection in a 2theta pattern is written with G13.5.
  PCR_Patterns[1].Uni = 0;
  // Changing Uni alone in the model still in memory is enough to change the format: 0.00100
  // becomes 0.10000E-02. This text is searched but not read back, as its other lines still
  // describe a time-of-flight phase.
  EXPECT_NE(PCR_File_Text().find("   1   0   0    0  0.10000E-02"), std::string::npos) << PCR_File_Text();
}

}  // namespace
}  // namespace tarnvale
