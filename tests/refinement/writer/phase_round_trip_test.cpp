// Round trips of phase blocks: nuclear phases with commands, bond-valence lines, betas and a
// SASH form factor; magnetic phases with text and numeric operators, domains, vectors, chiral
// fractions and time reversal; modulated, rigid-body and symmetry-mode phases; the profile block
// with its microstructure, shift and orientation forms; limits, search settings and restraints.
#include <cmath>
#include <string>

#include "../phases/phase_texts.h"
#include "writer_fixture.h"

namespace tarnvale {
namespace {

using Writer = testing_support::Writer_Round_Trip;
using testing_support::More_Line;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

// The lines before the first phase of a single-pattern file.
std::string Head(int job, int nph, int npr = 5, int nre = 0, int cry = 0, int nli = 0, int nor = 0) {
  // Right-justifies a number in four columns, 12 becoming two blanks and "12". The min keeps the
  // unsigned subtraction from wrapping when the number is longer than four characters; such a
  // number is appended without a blank in front.
  auto i4 = [](int v) {
    std::string s = std::to_string(v);
    return std::string(4 - std::min<std::size_t>(4, s.size()), ' ') + s;
  };
  // The values must stay in step with the 19 names of the heading: three arguments, three zeros,
  // Nor, six zeros, Nre, Cry and four zeros.
  std::string t = "COMM phases\n!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n" +
                  i4(job) + i4(npr) + i4(nph) + "   0   0   0" + i4(nor) + "   0   0   0   0   0   0" + i4(nre) +
                  i4(cry) + "   0   0   0   0\n";
  // NLI is the ninth of 17 values, which is why it stands between a group of eight and another
  // group of eight. It gives the number of linear restraint sets that the text has to supply
  // further down.
  t += "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n   0   0   1   0   1   0   4   0" +
       i4(nli) + "   1   0   0   0   0   0   0   0\n";
  // With a nonzero Cry the text has neither the wavelength lines here nor the two pairs of lines
  // at the end of this function. A test that passes Cry therefore gets a shorter head, not just
  // another number in the flag line.
  if (cry == 0)
    t += "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
         " 1.540560 1.540560  0.00000   40.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000\n";
  // These lines appear for every Cry value. The parameter count is written as 0, and a test that
  // needs another count replaces it in the finished text, so the spacing before "!Number" is
  // relied on elsewhere.
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
       "  5  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   110.0000   0.000   0.000\n"
       "      0    !Number of refined parameters\n";
  if (cry == 0)
    t += "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n"
         "  1.0 2.0 3.0 4.0 5.0 6.0\n  0 0 0 0 0 0\n";
  return t;
}

// Three different lengths with right angles, which suits the P n m a test as well as the triclinic
// groups P 1 and P -1 that share it.
const std::string Cell = "   5.000000   6.000000   7.000000  90.000000  90.000000  90.000000";

// One phase with many optional blocks, each called for by a number further up: Nat 3, Dis 1 and
// Ang 1 by the atoms and the constraints at the end, More 1 by the extra flag line, Jdi 3 by the
// bond-valence lines. N_t 2 gives Pb a pair of beta lines; N_t 5 gives O1 fourteen form-factor
// values, the ylmp record and betas. In the Pb betas -0.00032 touches the number before it, so
// splitting on blanks would yield five values instead of six.
const char* const Nuclear_Phase =
    "PbSO4 anglesite\n"
    "!\n"
    "COMMANDS\n"
    "CONTENT Pb 4 S 4 O 16\n"
    "NN_GRID 24 32 40\n"
    "END COMMANDS\n"
    "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
    "   3   1   1 0.0 0.0 0.0   0   0   0   0   0       1213.310   0   5   1\n"
    "!\n"
    "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
    "   0   3   0   0   0   0  0.0000  0.0000  0.0000  0.0000    0      0      0      0\n"
    "!\n"
    "! Max_dst(dist) (angles)  Bond-Valence Calc.\n"
    "      3.2000      2.8000        BVS\n"
    "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions\n"
    "       2           1                 20.00\n"
    "PB+2 S+6\n"
    "O-2\n"
    "!\n"
    "P n m a              <--Space group symbol\n"
    "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
    "Pb     PB       0.18784  0.25000  0.16700 11.42000   0.50000   0   0   2    0   # conn o pb+2\n"
    "                  11.00     0.00    21.00    31.00      0.00\n"
    "    0.00312 0.00451 0.00622 0.00000-0.00032 0.00000\n"
    "    41.00 51.00 61.00 0.00 71.00 0.00\n"
    "S      S        0.06250  0.25000  0.68400  0.40000   0.50000   0   0   0    0\n"
    "                   0.00     0.00     0.00     0.00      0.00\n"
    "O1     SASH     0.90830  0.25000  0.59530  1.93000   0.50000   0   0   5    7\n"
    "                   0.00     0.00     0.00     0.00      0.00\n"
    "! Form-factor refinable parameters\n"
    "    1.0000    2.0000    3.0000    4.0000    5.0000    6.0000    7.0000\n"
    "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
    "    8.0000    9.0000   10.0000   11.0000   12.0000   13.0000   14.0000\n"
    "      0.00      0.00      0.00      0.00      0.00      0.00     81.00\n"
    "ylmp  2  1.0000  0.0000  0.0000  0.0000  1.0000  0.0000  0.0000  0.0000  1.0000\n"
    "   0  0  0   2  1  1\n"
    "    0.00100 0.00200 0.00300 0.00000 0.00000 0.00000\n"
    "    0.00 0.00 0.00 0.00 0.00 0.00\n"
    "!-------> Profile Parameters for Pattern #  1\n"
    "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
    " 0.14430E-02   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
    "     91.00000     0.000     0.000     0.000     0.000     0.000\n"
    "!       U         V          W           X           Y        GauSiz   LorSiz Size-Model\n"
    "   0.153216  -0.423150   0.376465   0.000000   0.097070   0.000000   0.000000    0\n"
    "    101.000    111.000    121.000      0.000    131.000      0.000      0.000\n"
    "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
    "   8.479610   5.397550   6.958585  90.000000  90.000000  90.000000   #from the Pnma fit\n"
    "  141.00000  151.00000  161.00000    0.00000    0.00000    0.00000\n"
    "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
    "  0.50000  0.00000  0.10000  0.02000  0.00000  0.00000\n"
    "     0.00     0.00   171.00   181.00     0.00     0.00\n"
    "! Soft distance constraints:\n"
    "Pb  O1   1  0.0 0.0 0.0  2.61  0.01\n"
    "! Soft angle constraints:\n"
    "Pb  O1  S  1 2 0.0 0.0 0.0 0.0 0.0 1.0 109.47 0.125\n";

TEST_F(Writer, NuclearPhaseWithCommandsBondValenceBetasAndSash) {
  // Round_Trip hands back the text the writer produced, so the searches below look at layout that
  // equal values after reading back would not reveal. The input has one blank before 11.42000 and
  // the expected text has two, so the line has to be laid out afresh and not echoed.
  const std::string written = Round_Trip("pbso4", Head(0, 1) + Nuclear_Phase);
  // Biso from 10 up keeps a blank before it; the SASH record follows the form factors, the
  // betas of N_t 5 come after both.
  EXPECT_NE(written.find("  0.16700  11.42000"), std::string::npos) << written;
  EXPECT_NE(written.find("ylmp  2  1.0000"), std::string::npos) << written;
  // This label does not occur in the input, so finding it shows that the writer itself labels the
  // beta line.
  EXPECT_NE(written.find(" <- Betas 11,22,33,12,13,21"), std::string::npos);
  // The angle sigma keeps its third decimal.
  EXPECT_NE(written.find(" 109.47   0.125"), std::string::npos) << written;
  // The cations and the anions each keep a line of their own, in this order and with nothing
  // between them.
  EXPECT_NE(written.find("PB+2 S+6\nO-2\n"), std::string::npos) << written;
}

// Each atom takes four lines: position and first moment components, their codes, the remaining
// components with betas and phase, and their codes. Fe1 has moments and a phase of 0.125, while
// Fe2 has a beta of 0.600 and a Biso above 10. The first atom line also ends in a remark after
// "#".
const std::string Moment_Atoms =
    "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n"
    "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh\n"
    "Fe1    MFE3   1  1  0.10000 0.20000 0.30000 0.50000 1.00000   3.000   0.000  20.000  # moment along c\n"
    "                  0.00    0.00    0.00    0.00    0.00   11.00    0.00   21.00\n"
    "  0.500   0.000   0.000   0.000   0.000   0.000  0.12500\n"
    "  31.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
    "Fe2    MFE3   0  1  0.25000 0.00000 0.00000 12.5000 0.50000   1.000   1.000   1.000\n"
    "                  0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
    "  0.000   0.000   0.000   0.600   0.000   0.000  0.00000\n"
    "   0.00    0.00    0.00    0.00    0.00    0.00    0.00\n";

TEST_F(Writer, MagneticPhaseWithTextOperatorsDomainsVectorAndChiralFraction) {
  // The fourth argument of Phase_Line, -1, goes with one propagation vector followed by a chiral
  // fraction. The modulated test passes 2 and supplies two vectors without a fraction, so sign and
  // size both matter when this text is changed. Each SYMM line is followed by its own MSYM line,
  // in line with Nsym 2 and MagMat 1.
  const std::string phase =
      "Fe magnetic, incommensurate\n"
      "COMMANDS\n"
      "MAGDOM -u,-v,-w,+1 :   0.55000   0.45000   11.00   21.00    TWIN\n"
      "magdom u,v,w,-1:   0.60000   0.40000    0.00    0.00    TWIN\n"
      "END COMMANDS\n" +
      Phase_Line(2, 1, 3, -1, 1) + More_Line() +
      "P -1                 <--Space group symbol for hkl generation\n"
      "!Nsym Cen Laue MagMat\n"
      "   2   1   1   1\n"
      "!\n"
      "SYMM x,y,z\n"
      "MSYM u,v,w,0.0\n"
      "SYMM -x,-y,-z\n"
      "MSYM -u,-v,w,0.5\n" +
      Moment_Atoms + Profile_Block(Cell) +
      "!Propagation vectors:\n"
      "   0.1000000   0.0000000   0.0000000          Propagation Vector  1\n"
      "    0.000000    0.000000    0.000000\n"
      "! Chiral fraction + code\n"
      "   0.7500   41.00\n";
  const std::string written = Round_Trip("fe", Head(1, 1) + phase);
  // Populations are rewritten after the colon; the last domain's population is written fixed.
  EXPECT_NE(written.find("MAGDOM -u,-v,-w,+1 :   0.55000   0.45000   11.00   21.00    TWIN\n"), std::string::npos)
      << written;
  // Gives the last domain a nonzero code directly in the model, after the round trip. The next
  // write must still show 0.00 for both of its codes. The part before the colon is expected as it
  // was read, with the lower-case keyword and no blank before the colon.
  Magnetic_Domains.Sets[1].Dom_Pop_Code[2][2] = 31.0f;
  EXPECT_NE(PCR_File_Text().find("magdom u,v,w,-1:   0.60000   0.40000    0.00    0.00    TWIN\n"), std::string::npos);
}

TEST_F(Writer, MagneticPhaseWithNumericOperatorsAndMatrices) {
  // No atoms are listed, as the leading 0 says. Each of the two operators takes two lines:
  // rotation rows with their translations, then the nine matrix elements with a phase. The six
  // cell values all differ, so exchanging two of them would change the phase that is read back.
  const std::string phase = "numeric operators\n" + Phase_Line(0, -1, 1) +
                            "P 2                  <--Space group symbol for hkl generation\n"
                            "!Nsym Cen Laue MagMat\n"
                            "   2   1   2   1\n"
                            "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n"
                            "   1   0   0   0   1   0   0   0   1    0.000000\n"
                            "  -1   0   0    0.500000   0   1   0    0.000000   0   0  -1    0.500000\n"
                            "  -1   0   0   0  -1   0   0   0   1    0.250000\n" +
                            Profile_Block("   5.000000   6.000000   7.000000  80.000000  85.000000  95.000000");
  const std::string written = Round_Trip("numeric", Head(1, 1) + phase);
  // The search text spans both lines of the second operator, so it also fails if the matrix gets
  // separated from its rotation or if the translations 0.5 along x and z move to another row.
  EXPECT_NE(written.find("  -1   0   0    0.500000   0   1   0    0.000000   0   0  -1    0.500000\n"
                         "  -1   0   0   0  -1   0   0   0   1    0.250000\n"),
            std::string::npos)
      << written;
}

TEST_F(Writer, NuclearAndMagneticPhaseWithTimeReversal) {
  // N_type 3 gives the Mn atom both extra blocks, first the MagPar pair and then the Betas pair,
  // each a line of values followed by a line of codes. Dropping one pair without changing N_type
  // would shift the meaning of the lines after it.
  const std::string phase = "Pnma with time reversal\n" + Phase_Line(1, 10, 0) +
                            "P n m a              Magnetic symmetry below\n"
                            "! Time Reversal Operations on Crystal Space Group\n"
                            "  1 -1  1 -1 -1\n"
                            "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc\n"
                            "Mn     MMN3      1  0   0.00000   0.00000   0.00000   0.50000   1.00000    3    0\n"
                            "                      0.00      0.00      0.00      0.00      0.00\n"
                            "   1.00000   2.00000   3.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
                            "     11.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
                            "   0.00100   0.00200   0.00300   0.00000   0.00000   0.00000 <-Betas\n"
                            "      0.00      0.00      0.00      0.00      0.00      0.00\n" +
                            Profile_Block(Cell);
  const std::string written = Round_Trip("pnma", Head(1, 1) + phase);
  // The remark after the space group symbol has to survive, and the time reversal signs must
  // follow the symbol directly, with their heading. Searching for the three lines as one string
  // checks their order too.
  EXPECT_NE(written.find("P n m a              Magnetic symmetry below\n"
                         "! Time Reversal Operations on Crystal Space Group\n"
                         "  1 -1  1 -1 -1\n"),
            std::string::npos)
      << written;
}

TEST_F(Writer, ModulatedPhaseWithWavesAndFormFactorAtom) {
  // DepMat 1 and MagMat 1 mean one DSYM and one MSYM line after each SYMM line. The last number of
  // an atom line, Nki, counts its DepPar pairs: two for Fe, one for O. Fe with N_type 1 has a
  // MagPar pair first, whereas O with N_type 4 has two pairs of seven form-factor values instead.
  // The two propagation vectors at the end come without a heading and in free format.
  const std::string phase =
      "modulated\n" + Phase_Line(2, -15, 3, 2) +
      "P -1                 <--Space group symbol\n"
      "!Nsym Cen Laue DepMat MagMat\n"
      "   2   1   1   1   1\n"
      "SYMM x,y,z\n"
      "DSYM u,v,w,0.0\n"
      "MSYM u,v,w,0.0\n"
      "SYMM -x,-y,-z\n"
      "DSYM -u,-v,-w,0.5\n"
      "MSYM u,v,w,0.5\n"
      "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type Nki\n"
      "Fe_ab1 FE        1  2   0.10000   0.20000   0.30000   0.50000   1.00000    1    2\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "   1.00000   2.00000  15.00000   0.00000   0.00000   0.00000   0.25000 <-MagPar\n"
      "      0.00      0.00     11.00      0.00      0.00      0.00      0.00\n"
      "   0.10000   0.20000   0.30000   0.40000   0.50000   0.60000   0.70000    1    1 <-DepPar\n"
      "      0.00      0.00      0.00      0.00      0.00      0.00     21.00\n"
      "   1.10000   1.20000   1.30000   1.40000   1.50000   1.60000   1.70000    0    2 <-DepPar\n"
      "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "O      O         0  0   0.50000   0.50000   0.50000   0.50000   1.00000    4    1\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "   9.00000   9.00000   9.00000   9.00000   9.00000   9.00000   9.00000\n"
      "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "   8.00000   8.00000   8.00000   8.00000   8.00000   8.00000   8.00000\n"
      "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "   0.01000   0.02000   0.03000   0.04000   0.05000   0.06000   0.07000    1    1 <-DepPar\n"
      "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n" +
      Profile_Block(Cell) + "0.1 0.0 0.0\n0 0 0\n0.0 0.2 0.0\n0 0 0\n";
  // No single line is searched for here; the whole check lies in Round_Trip.
  Round_Trip("modulated", Head(1, 1) + phase);
}

TEST_F(Writer, RigidBodyPhaseWithGroupFreeAtomsAndTls) {
  // The atoms are given in free format with four different shapes. C1 opens the group with eight
  // codes and a long second line; C2 has five codes and a second line of three values. Ow carries
  // a 2.0 and therefore a pair of beta lines, Oz carries 0 in the same place and has none. The 2
  // at the end of Phase_Line matches the two TLS lines, T11 and T22.
  const std::string phase = "rigid\n" + Phase_Line(4, 4, 0, 0, 0, 0, 2) +
                            "P 1                  <--\n"
                            "C1 C 0.1 0.2 0.3 0.5 1.0 0 30.0 40.0 0\n 0 0 0 0 0 0 0 0\n"
                            "1.4 109.5 120.0 0.25 0.25 0.25 10.0 0 1 0\n 0 0 0 0 0 0 0\n"
                            "C2 C 0 0 0 0.5 1.0 1 0 0 0\n 0 0 0 0 0\n 1.5 110.0 180.0\n 0 0 0\n"
                            "Ow O 0.1 0.2 0.3 0.5 1.0 2.0 0 0 1\n 11 0 0 0 21 0\n"
                            "0.001 0.002 0.003 0 0 0\n 31 0 0 0 0 0\n"
                            "Oz O 0.1 0.2 0.3 0.5 1.0 0 0 0 1\n 0 0 0 0 0 0\n" +
                            Profile_Block(Cell) +
                            "! TLS parameters:\n"
                            "T11            0.010000      0.000000\n"
                            "T22            0.020000     51.000000\n";
  Round_Trip("rigid", Head(0, 1) + phase);
}

TEST_F(Writer, SymmetryModePhaseWithAmplitudeSwitches) {
  const std::string atoms =
      "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
      "Ti     TI       0.00000  0.00000  0.00000  0.50000   1.00000   0   0   0    0\n"
      "                   0.00     0.00     0.00     0.00      0.00\n"
      "O      O        0.50000  0.50000  0.00000  0.50000   1.00000   0   0   0    0\n"
      "                   0.00     0.00     0.00     0.00      0.00\n";
  // The three vectors are numbered through the phase and not per atom: mode 1 moves Ti, modes 2
  // and 3 move O. Their number has to agree with V_MODES, with the last argument of Phase_Line and
  // with the amplitudes A1 to A3.
  const std::string modes =
      "! Polarisation Vectors of Symmetry Modes for each atom\n"
      "V_MODES  3\n"
      "   1  Ti      GM4-        0.000000  0.000000  1.000000    1.000000\n"
      "   2  O       GM4-        0.000000  0.000000  1.000000    1.000000\n"
      "   3  O       GM4-        1.000000  0.000000  0.000000    0.500000\n";
  // The first number is the amplitude count and stays 3. The second is either 3 or -3 with nothing
  // after it, or 1 or -1 with two more numbers, so both forms are tried with both signs.
  for (const std::string flags : {"   3   3", "   3   1   0   1", "   3  -3", "   3  -1   1   0"}) {
    // Names the variant in a failure report, since the four passes run the same statements.
    SCOPED_TRACE(flags);
    // The flags carry no line break, so the one before Max_Amplitude ends the A_MODES line. Cell
    // lengths 4.0, 4.0 and 4.1 with right angles fit the tetragonal symbol P 4 m m.
    const std::string phase =
        "modes\n" + Phase_Line(2, 6, 0, 0, 0, 0, 3) + "P 4 m m\n" + atoms + modes +
        "! Amplitudes of Symmetry Modes\nA_MODES" + flags +
        "\nMax_Amplitude  1.5\n"
        "      A1  0.100000  11.000000\n      A2  0.200000  0.000000\n      A3  -0.300000  21.000000\n" +
        Profile_Block("   4.000000   4.000000   4.100000  90.000000  90.000000  90.000000");
    Round_Trip("modes", Head(0, 1) + phase);
  }
}

// Several blocks here announce their own length, and the text must follow it: ModS -2 by two shift
// rules, Size-Model -2 by two selective broadening lines, and the orientation block by its leading
// 2. The optional blocks also have a fixed order: phase shift, axes, shifts, selective size,
// S_hkl, special reflections. The four S_hkl names are the terms of the tetragonal group in use,
// so another space group would need another list.
TEST_F(Writer, ProfileBlockWithShiftsOrientationStrainAndSizeModels) {
  // Sol 1 with ModS -2 (two shift rules), a phase shift, two orientation axes, Str 1 with the
  // tetragonal S_hkl table and Lorentzian strain, a selective size model.
  const std::string phase =
      "profile forms\n" + Phase_Line(0, 2, 0, 0, 1, 0, 0, 1) + More_Line(0, 0, 1, 0, 1, 1) +
      "P 4/m m m\n"
      "!-------> Profile Parameters for Pattern #  1\n"
      "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
      " 0.10000E-01   0.50000   0.00000   0.00000   0.00000   0.00000       5\n"
      "     11.00000     0.000     0.000     0.000     0.000     0.000\n"
      "!       U         V          W           X           Y        GauSiz   LorSiz Size-Model\n"
      "   0.010000   0.000000   0.010000   0.000000   0.050000   0.000000   0.020000   -2\n"
      "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
      "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
      "   4.000000   4.000000   6.000000  90.000000  90.000000  90.000000\n"
      "      0 0 0 0 0 0\n"
      "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
      "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
      "     0.00     0.00     0.00     0.00     0.00     0.00\n"
      "!      Zero_ph      SyCos_ph      SySin_ph\n"
      "     0.010000      0.020000      0.000000\n"
      "    21.000000      0.000000      0.000000\n"
      "! axes\n     2     0\n"
      "  1.00  0.00  0.00      1.0000    0.000      0.6000    0.000\n"
      "  0.00  0.00  1.00      0.9000   31.000      0.4000    0.000\n"
      "!   Shift1    Shift2    Shift3    ModS\n"
      "   0.00100   0.00200   0.00300      -2\n"
      "      0.00      0.00      0.00\n"
      "             1      0      0      2      0     0.01000     0.000\n"
      "             0      0      1      2      1     0.02000    41.000\n"
      "! Selective Size-Broadening:\n"
      "  0  0  1     1.00   0.00   0.00   2.00   0.00     0.50000     0.000\n"
      "  1  0  0     1.00   1.00   0.00   2.00   1.00     0.25000    51.000\n"
      "!       S_400         S_004         S_220         S_202\n"
      "      0.100000      0.200000      0.300000      0.400000\n"
      "          0.00          0.00          0.00         61.00\n"

      "! Special reflections:\n"
      "   1   0   0    0    0.10000       0.000     0.20000       0.000     0.00000       0.000     0.00000       0.000     0.00000       0.000\n";
  // Npr 8 and Nor 2 are set in the head and not in the phase text, so the head and this phase
  // belong together and cannot be exchanged for those of another test.
  Round_Trip("profiles", Head(0, 1, 8, 0, 0, 0, 2) + phase);
}

TEST_F(Writer, LimitsSearchSettingsRestraintsAndPlotRange) {
  const std::string phase = "search\n" + Phase_Line(0, 2, 0) + "P 1\n" + Profile_Block(Cell);
  // Nre 2 asks for the two limit lines, NLI 1 for the one restraint set, and Cry 3 for the search
  // settings. Because Cry is not 0, the head has no wavelength or background lines.
  std::string text = Head(0, 1, 5, 2, 3, 1);
  // Overwrites the eight characters with the 0 by the same number with a 2, so the columns stay
  // aligned. If the head's spacing changed, find would return npos and replace would throw
  // std::out_of_range.
  text.replace(text.find("      0    !Number"), 8, "      2 ");
  // The blocks after the phase come in the order limits, search settings, restraints, plot range.
  // The restraint named Sum has 2 terms, given as pairs of coefficient and parameter number: 1.0
  // times parameter 1 plus 1.0 times parameter 2, with the value 1.0 and the sigma 0.01.
  text += phase +
          "! Limits for selected parameters (+ steps & BoundCond for SA):\n"
          "   1      0.0000      0.1000     -0.2000   1  Scale_ph1\n"
          "   2      4.0000      6.0000      0.1000   0  Cell_A_ph1\n"
          "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n"
          "  8.00000   0.9000 -0.10000        80       10        1          123\n"
          "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n"
          "    1000       1       1       1       0\n"
          "! ISwap     Var-Real/Imag\n"
          "       0       0\n"
          "!  Set of  1 linear restraints:\n"
          "Sum       2        1.000000        0.010000\n"
          "   1.0000  1   1.0000  2\n"
          "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
          "      12.000     100.000       1\n";
  const std::string written = Round_Trip("search", text);
  // The name is read as Scale_ph1 but expected as Scale_ph; the line break in the search text
  // makes sure that nothing follows it.
  EXPECT_NE(written.find("   1      0.0000      0.1000     -0.2000   1  Scale_ph\n"), std::string::npos) << written;
  EXPECT_NE(written.find("  8.00000   0.9000 -0.10000"), std::string::npos);
  // A rigid-group angle whose limits and step the set-up turned into radians is written in degrees.
  Refined_Params_Type& rp = Refined_Params;
  // From here on the model left by the round trip is edited in place, and each PCR_File_Text call
  // writes it anew. Parameter 2 takes the place of a rigid-group angle, recognised by its name
  // together with VL_Ch.
  rp.NAMPAR[2] = "ThRGB_1";
  rp.VL_Ch[2] = 1;
  const double to_radians = M_PI / 180.0;
  // The limits are held in radians: 30 degrees become 0.5236, 60 become 1.0472 and the step of 2
  // becomes 0.0349.
  rp.VLIM1[2] = static_cast<float>(30.0 * to_radians);
  rp.VLIM2[2] = static_cast<float>(60.0 * to_radians);
  rp.DVX[2] = static_cast<float>(2.0 * to_radians);
  // The last number before the name, the boundary condition 0, comes unchanged from the limit line
  // that was read.
  EXPECT_NE(PCR_File_Text().find("   2     30.0000     60.0000      2.0000   0  ThRGB_1\n"), std::string::npos)
      << PCR_File_Text();
  // Writing must not alter the model. If the limit were left at 60 after the first write, a second
  // one would convert it again and print about 3437.7.
  EXPECT_FLOAT_EQ(rp.VLIM2[2], static_cast<float>(60.0 * to_radians));
  // Not marked as converted: written as held.
  rp.VL_Ch[2] = 0;
  // The same values as before, so the flag alone decides between degrees and radians; the name
  // ThRGB_1 is not enough.
  EXPECT_NE(PCR_File_Text().find("   2      0.5236      1.0472      0.0349   0  ThRGB_1\n"), std::string::npos);
}

}  // namespace
}  // namespace tarnvale
