// The listing of one cycle from the record of its shifts: its order and the atom blocks of each
// phase.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cycle/restraints.h"
#include "math/integer_arithmetic.h"
#include "math/trigonometry.h"
#include "math3d/symmetric_diagonalisation.h"
#include "output/cycle_listing.h"
#include "output/cycle_moments.h"
#include "cycle/r_factors.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

using quellix::strings::Fit_Text;
using quellix::system::Write_Format_To_Unit;

namespace {

// Turns radians into degrees for the listed rigid-body angles. The stored parameters stay in
// radians, because the factor is applied only to the numbers handed to the format.
constexpr double Degrees_Per_Radian = 57.29577951308232;

// Listing sigma of the atom block: a deviation of 1 or more is shown as 0.999999.
float Listing_Sigma(float s) { return s >= 1.0f ? 0.999999f : s; }

// Built once and reused. It holds one string per dash because the summary heading uses 78A1, which
// takes a separate item for each column.
const std::vector<std::string>& Dashes78() {
  static const std::vector<std::string> dashes(78, "-");
  return dashes;
}

// Decides whether List_Cycle_Shifts leaves out the moment listing of a phase. The sign of Jbt
// plays no part. Codes 1 and 5 and Shubnikov input are never nuclear, while codes 10 and 15 stay
// nuclear as long as MagMat is 0, so a code 10 phase with MagMat 1 gets its moments listed.
bool Phase_Is_Nuclear(const PCR_Phase_Type& ph) {
  const int j = std::abs(ph.Jbt);
  if (j == 1 || j == 5 || ph.Magnetic.Shubnikov_Input) return false;
  if ((j == 10 || j == 15) && ph.Magnetic.MagMat != 0) return false;
  return true;
}

// Shift and deviation of one slot as the beta listing takes them.
struct Slot_Shift {
  // The zero defaults matter for the beta case, which fills six of the seven slots that Beta_Block
  // reserves.
  float shift = 0.0f;
  float sigma = 0.0f;
};

// Patterns are numbered from 1, so slot 0 is not read, and the answer is false when NPATT is 0. It
// gates the angle lines and headings of the rigid-body parameters as well as the beta headings.
bool Any_Pattern_Refined() {
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (PCR.Pattern_Refined[n] != 0) return true;
  }
  return false;
}

// Writes the column headings that the rows of Atom_Block are lined up under, so a change of field
// width there has to be repeated here. It must run before Atom_Block for the same phase. With
// listed_atoms false only the phase title, reflection counts and phase records come out, with no
// atom headings.
void Phase_Header(int p, const PCR_Phase_Type& ph, const Cycle_Flags& f, bool listed_atoms) {
  if (f.List) {
    Write_Format_To_Unit(Listing_Unit, "(' ',87('-'),/,A,I2,A,A70,/,' ',87('-'))", " => Phase ", p,
                         " Name: ", Fit_Text(ph.Phase_Name, 164));
    if (listed_atoms) {
      if (std::abs(ph.Jbt) == Jbt_Rigid_Bodies) {
        Write_Format_To_Unit(Listing_Unit, "(A,/,/,2A,/,3A,/)", " => New parameters, shifts, and standard deviations",
                             " Atom        x1     dx1     sx1       y2     dy2     sy2       ",
                             "z3     dz3     sz3       b4     db4     sb4     o5     do5     so5",
                             "          Thet7     dP7     sT7     Phi8     dP8     sP8", "", "");
      } else {
        Write_Format_To_Unit(Listing_Unit, "(A,/,/,3A,/)", " => New parameters, shifts, and standard deviations",
                             " Atom        x       dx      sx       y       dy      sy       ",
                             "z       dz      sz       B       dB      sB", "      occ.    docc.   socc.");
      }
    }
  }
  if (f.Final) {
    Write_Format_To_Unit(Summary_Unit, "(/,78A1,/,A,I2,1X,A40,A20,/,78A1,/)", Dashes78(), " => Phase No. ", p,
                         Fit_Text(ph.Phase_Name, 164), Fit_Text(ph.Magnetic.SpG_Symbol, 20), Dashes78());
    for (int n = 1; n <= PCR.NPATT; ++n) {
      if (!Pattern_Refined(n, PCR) || !Phase_In_Pattern(p, n, PCR_Phases)) continue;
      const auto& pat = PCR_Patterns[n];
      // The mark "/2" goes after the count when the pattern has two distinct wavelengths. The
      // small tolerance keeps equal float values from counting as different: 1.5406 and 1.5444
      // give "/2", two equal wavelengths give blanks that hold the column.
      const char* tag = std::fabs(pat.Lambda1 - pat.Lambda2) > 1.0e-6f ? "/2" : "  ";
      Write_Format_To_Unit(Summary_Unit, "(A,I3,A,I6,A,/)", " =>  No. of reflections for pattern#: ", n, ":",
                           Phase_Reflections(p, n), tag);
    }
    // These records open the phase on Rpa_Unit. Atom_Block appends its ATOM and SIGM records after
    // them under the same two conditions, Final and a positive Rpa, so the two tests must stay in
    // step.
    if (PCR.Rpa > 0) {
      // Full phase numbers: phases 10 to 16 keep their two digits.
      Write_Format_To_Unit(Rpa_Unit, "(A,I0,1X,A30)", "PHAS", p, Fit_Text(ph.Phase_Name, 164));
      Write_Format_To_Unit(Rpa_Unit, "(A,A20)", "SPGR ", Fit_Text(ph.Magnetic.SpG_Symbol, 20));
      Write_Format_To_Unit(Rpa_Unit, "(A,I4)", "NATM ", ph.Nat);
      Write_Format_To_Unit(Rpa_Unit, "(A,4I4)", "COND ", ph.Jbt, ph.Atom_Parameter_Kind, ph.Str, ph.Furth);
    }
    if (listed_atoms) {
      if (std::abs(ph.Jbt) == Jbt_Rigid_Bodies) {
        Write_Format_To_Unit(Summary_Unit, "(/,A,/)", "   ==> ATOM PARAMETERS (Rigid Body description) :");
        Write_Format_To_Unit(Summary_Unit, "(A)",
                             "  Name      x1      sx1     y2    sy2      z3    sz3     b4  sb4    o5   so5   Mult");
        Write_Format_To_Unit(Summary_Unit, "(A)", "            Thet7   sT7    Phi8   sP8");
      } else {
        Write_Format_To_Unit(Summary_Unit, "(/,A,/)", " ==> ATOM PARAMETERS:");
        Write_Format_To_Unit(Summary_Unit, "(A)",
                             "  Name      x     sx       y     sy       z      sz      B   sB   occ. socc.  Mult");
      }
    }
  }
}

// Block D: coordinates, displacement and occupancy of every atom of the phase.
void Atom_Block(int p, const PCR_Phase_Type& ph, const Cycle_Flags& f, const Cycle_Shift_Record& rec,
                const std::array<float, 6>& factor) {
  // Atoms of all phases share one array numbered from 1, and Atom_Offset gives the number that
  // come before phase p. With an offset of 12 and Nat of 5 the loop runs over atoms 13 to 17, and
  // with Nat of 0 it does nothing. The same index addresses PCR_Atoms, rec.Atoms and
  // Site_Multiplicity.
  const int first = Atom_Offset(p) + 1;
  const bool rigid = std::abs(ph.Jbt) == Jbt_Rigid_Bodies;
  for (int a = first; a < first + ph.Nat; ++a) {
    const PCR_Atom_Type& atom = PCR_Atoms[a];
    const Atom_Slot_Changes& c = rec.Atoms[a].Main;
    // Indexed by the apar slot itself, so X to PhRGB must all stay below 9. The cap is applied to
    // the stored sigma before any scaling: with a listing factor of 10 a capped deviation prints
    // as 9.99999, not as 0.999999.
    std::array<float, 9> s{};
    for (int k = apar::X; k <= apar::PhRGB; ++k) s[k] = Listing_Sigma(c.Sigma[k]);
    const std::string label = Fit_Text(atom.Atom, 6);
    const auto& v = c.Value;
    // The Rpa records carry coordinates and sigmas as stored, without the listing factors, so for
    // a phase with a layer axis they differ from the numbers in the listing and the summary.
    if (f.Final && PCR.Rpa > 0) {
      Write_Format_To_Unit(Rpa_Unit, "(A,A,5F10.5,2I3,I5)", "ATOM ", label, v[apar::X], v[apar::Y], v[apar::Z],
                           v[apar::Biso], v[apar::Occ], atom.In, atom.Fin, atom.Spc);
      Write_Format_To_Unit(Rpa_Unit, "(A,5F10.5)", "SIGM     ", s[apar::X], s[apar::Y], s[apar::Z], s[apar::Biso],
                           s[apar::Occ]);
    }
    // Value, shift and sigma of a parameter are multiplied by the same factor, which keeps the
    // three columns in one unit. The result is five groups of three, in the order of the heading.
    if (f.List) {
      Write_Format_To_Unit(
          Listing_Unit, "(1X,A,2X,5(3F8.5,1X))", label, v[apar::X] * factor[apar::X],
          c.Shift[apar::X] * factor[apar::X], s[apar::X] * factor[apar::X], v[apar::Y] * factor[apar::Y],
          c.Shift[apar::Y] * factor[apar::Y], s[apar::Y] * factor[apar::Y], v[apar::Z] * factor[apar::Z],
          c.Shift[apar::Z] * factor[apar::Z], s[apar::Z] * factor[apar::Z], v[apar::Biso] * factor[apar::Biso],
          c.Shift[apar::Biso] * factor[apar::Biso], s[apar::Biso] * factor[apar::Biso],
          v[apar::Occ] * factor[apar::Occ], c.Shift[apar::Occ] * factor[apar::Occ], s[apar::Occ] * factor[apar::Occ]);
      // Rigid-body atoms get a second line with the two orientation angles. Vek below 1 prints
      // them as stored with five decimals; otherwise they are turned into degrees and three
      // decimals are enough.
      if (rigid && Any_Pattern_Refined()) {
        if (atom.Vek < 1) {
          Write_Format_To_Unit(Listing_Unit, "(1X,8X,2(3F8.5,1X))", v[apar::ThRGB], c.Shift[apar::ThRGB],
                               s[apar::ThRGB], v[apar::PhRGB], c.Shift[apar::PhRGB], s[apar::PhRGB]);
        } else {
          const double d = Degrees_Per_Radian;
          Write_Format_To_Unit(Listing_Unit, "(1X,8X,2(3F8.3,1X))", v[apar::ThRGB] * d, c.Shift[apar::ThRGB] * d,
                               s[apar::ThRGB] * d, v[apar::PhRGB] * d, c.Shift[apar::PhRGB] * d, s[apar::PhRGB] * d);
        }
      }
    }
    if (f.Final) {
      // Expresses a sigma in units of the last printed decimal of its value, to stand in
      // parentheses behind it. The scale therefore has to match the format: 1.0e5 goes with F8.5
      // and 1.0e3 with F6.3. A sigma of 0.002 on an occupancy becomes about 2, read as two
      // thousandths.
      auto digits = [](float x, double scale) { return quellix::math::Saturated_Int(x * scale); };
      Write_Format_To_Unit(Summary_Unit, "(1X,A,1X,3(F8.5,'(',I4,') '),2(F6.3,'(',I3,') '),I4)", label,
                           v[apar::X] * factor[apar::X], digits(s[apar::X] * factor[apar::X], 1.0e5),
                           v[apar::Y] * factor[apar::Y], digits(s[apar::Y] * factor[apar::Y], 1.0e5),
                           v[apar::Z] * factor[apar::Z], digits(s[apar::Z] * factor[apar::Z], 1.0e5), v[apar::Biso],
                           digits(s[apar::Biso], 1.0e3), v[apar::Occ], digits(s[apar::Occ], 1.0e3),
                           Setup_State.Site_Multiplicity[a]);
      if (rigid) {
        if (atom.Vek < 1) {
          Write_Format_To_Unit(Summary_Unit, "(A,2(F8.5,A,I4,A))", "        ", v[apar::ThRGB], "(",
                               digits(s[apar::ThRGB], 1.0e5), ") ", v[apar::PhRGB], "(", digits(s[apar::PhRGB], 1.0e5),
                               ") ");
        } else {
          // The scale 57295.78 is degrees per radian times 1000: it converts the sigma and counts
          // it in thousandths of a degree in one step, to suit F8.3. A sigma of 0.001 radian is
          // 0.0573 degrees and prints as 57.
          Write_Format_To_Unit(Summary_Unit, "(A,2(F8.3,A,I4,A))", "        ", v[apar::ThRGB] * Degrees_Per_Radian, "(",
                               digits(s[apar::ThRGB], 57295.77951308232), ") ", v[apar::PhRGB] * Degrees_Per_Radian,
                               "(", digits(s[apar::PhRGB], 57295.77951308232), ") ");
        }
      }
    }
  }
}

// Block E: the displacement-modulation waves of every atom of the phase.
void Modulation_Block(int p, const PCR_Phase_Type& ph, const Cycle_Flags& f, const Cycle_Shift_Record& rec) {
  // Each wave takes seven consecutive slots, written as two lines: the first three slots, then the
  // remaining four, which are the imaginary components and the phase. The headings are written
  // even if no atom of the phase has a wave.
  if (f.List) {
    Write_Format_To_Unit(
        Listing_Unit, "(/,/,A,/,/,A)", " => Atomic Displacement parameters, shifts, and standard deviations",
        " Atom      Dx     dDx    sDx     Dy     dDy    sDy     Dz     dDz    sDz         DPhas  dDPhas sDPhas");
  }
  if (f.Final) {
    Write_Format_To_Unit(Summary_Unit, "(/,A,/,/,A,/)", " ==> Atomic Displacement parameters:",
                         "  Name     Dx    sDx    Dy    sDy    Dz    sDz    sD     DPhas   sDPhas");
  }
  const int first = Atom_Offset(p) + 1;
  for (int a = first; a < first + ph.Nat; ++a) {
    const PCR_Atom_Type& atom = PCR_Atoms[a];
    const Atom_Slot_Changes& c = rec.Atoms[a].Main;
    // Nki comes from the model and is held between 0 and Max_Modulation_Waves before it drives the
    // loop. Atoms without waves leave no line.
    const int waves = std::clamp(atom.Nki, 0, Max_Modulation_Waves);
    if (waves < 1) continue;
    const std::string label = Fit_Text(atom.Atom, 6);
    const auto& v = c.Value;
    // A reference to a buffer shared between calls, not a fresh vector. Every record has to begin
    // with clear(), or the items of the record before it would be printed again.
    auto& values = quellix::system::detail::Value_Scratch();
    for (int w = 1; w <= waves; ++w) {
      const int k0 = apar::Wave_First(w);
      // Slots k0 to k0 + 6 are read below, so a wave whose last slot would pass the end of the
      // parameter array ends the loop before anything of it is written.
      if (k0 + 6 > PCR_Max_Atom_Parameters) break;
      auto triple = [&](int k) {
        values.emplace_back(v[k]);
        values.emplace_back(c.Shift[k]);
        values.emplace_back(Listing_Sigma(c.Sigma[k]));
      };
      // The summary has no shift column, so a slot gives two items here: the value and its capped
      // sigma in units of the fifth decimal, matching F8.5 with I4.
      auto pair = [&](int k) {
        values.emplace_back(v[k]);
        values.emplace_back(quellix::math::Saturated_Int(Listing_Sigma(c.Sigma[k]) * 1.0e5f));
      };
      if (f.List) {
        values.clear();
        // The listing names the atom on its first wave only; later waves put blanks in that place
        // and use a format without the leading 1X and trailing 2X, so that the columns still line
        // up.
        if (w == 1) values.emplace_back(label);
        else values.emplace_back("         ");
        for (int k = k0; k < k0 + 3; ++k) triple(k);
        quellix::system::Write_Format_Unit(Listing_Unit, w == 1 ? "(1X,A,2X,3(3F8.5,1X))" : "(A,3(3F8.5,1X))", values);
        values.clear();
        values.emplace_back(w == 1 ? "    " : "         ");
        // Four slots of three items each make the 12 numbers of 4(3F8.5,1X), and the closing text
        // is the last A item. Adding or dropping a slot means changing both formats below.
        for (int k = k0 + 3; k < k0 + 7; ++k) triple(k);
        values.emplace_back("  <-- imaginary component+phase");
        quellix::system::Write_Format_Unit(Listing_Unit, w == 1 ? "(1X,A,2X,4(3F8.5,1X),A)" : "(A,4(3F8.5,1X),A)",
                                           values);
      }
      if (f.Final) {
        values.clear();
        values.emplace_back(label);
        for (int k = k0; k < k0 + 3; ++k) pair(k);
        quellix::system::Write_Format_Unit(Summary_Unit, "(1X,A,2X,3(F8.5,'(',I4,') '))", values);
        values.clear();
        values.emplace_back(w == 1 ? "      " : "    ");
        for (int k = k0 + 3; k < k0 + 7; ++k) pair(k);
        values.emplace_back(" <-- imaginary components");
        quellix::system::Write_Format_Unit(Summary_Unit, "(1X,A,2X,4(F8.5,'(',I4,') '),A)", values);
      }
    }
  }
}

// Block F: betas (or the rigid-body parameters) of every atom of the phase.
void Beta_Block(int p, const PCR_Phase_Type& ph, const Cycle_Flags& f, const Cycle_Shift_Record& rec,
                const std::array<float, 6>& factor) {
  const bool rigid = std::abs(ph.Jbt) == Jbt_Rigid_Bodies;
  // Both parameter sets are read as one unbroken run of slots: seven from Dm_In to ChRGB for a
  // rigid body, six from bet11 to bet23 otherwise. Rows are filled by position, so the order of
  // the apar slots is also the order of the columns.
  const int k0 = rigid ? apar::Dm_In : apar::bet11, k1 = rigid ? apar::ChRGB : apar::bet23;
  if (rigid && Any_Pattern_Refined()) {
    if (f.List) {
      Write_Format_To_Unit(Listing_Unit, "(/,2A,/,2A,/,A,/)", " Atom        r9       dr9       sr9",
                           "     the10      dt10      st10     phi11      dP11      sP11",
                           "           Xo12      dX12      sX12      Yo13      dY13      sY13",
                           "      Zo14      dZ14      sZ14", "          Chi15      dC15      sC15");
    }
    if (f.Final) {
      Write_Format_To_Unit(Summary_Unit, "(/,A,/,/,A,/,A,/)",
                           " =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):",
                           " Name     r9     the10     phi11      Xo12      Yo13      Zo14     Chi15",
                           "         sr9      sr10      sp11      sX12      sY13      sZ14      sC15");
    }
  }
  if (!rigid && Any_Pattern_Refined()) {
    if (f.List) {
      Write_Format_To_Unit(Listing_Unit, "(/,2A,/,2A)", " Atom         B11      DB11      SB11       B22      DB22",
                           "      SB22       B33      DB33      SB33", "              B12      DB12      ",
                           "SB12       B13      DB13      SB13       B23      DB23      SB23");
    }
    if (f.Final) {
      Write_Format_To_Unit(Summary_Unit, "(/,A,/,/,A,/,A,/)", " =>   Anisotropic Betas*1E04",
                           " Name        B11     B22     B33     B12     B13     B23  ",
                           "            sB11    sB22    sB33    sB12    sB13    sB23  ");
    }
  }
  const int first = Atom_Offset(p) + 1;
  for (int a = first; a < first + ph.Nat; ++a) {
    const PCR_Atom_Type& atom = PCR_Atoms[a];
    const Atom_Slot_Changes& changes = rec.Atoms[a].Main;
    std::array<Slot_Shift, 7> c{};
    // Position 0 is the first slot of the chosen run, so c[k] below belongs to v[k0 + k]. The
    // sigmas are taken as they are, without the cap that Atom_Block and Modulation_Block apply.
    for (int k = k0; k <= k1; ++k) c[k - k0] = {changes.Shift[k], changes.Sigma[k]};
    const std::string label = Fit_Text(atom.Atom, 6);
    const auto& v = changes.Value;
    if (rigid) {
      auto& values = quellix::system::detail::Value_Scratch();
      // With Vek below 1 the seven parameters are printed as stored: no degrees and no layer
      // factor. The continue keeps such an atom away from the scaled rows and from the beta rows
      // further down.
      if (atom.Vek < 1) {
        if (f.List) {
          values.clear();
          values.emplace_back(label);
          // Value, shift and sigma of seven parameters make 21 numbers, which the format spreads
          // as 9, 9 and 3 over three lines.
          for (int k = 0; k < 7; ++k) {
            values.emplace_back(v[apar::Dm_In + k]);
            values.emplace_back(c[k].shift);
            values.emplace_back(c[k].sigma);
          }
          quellix::system::Write_Format_Unit(Listing_Unit, "(1X,A,9F10.6,/,7X,9F10.6,/,7X,9F10.6,/,7X,9F10.6)", values);
        }
        if (f.Final) {
          values.clear();
          values.emplace_back(label);
          for (int k = 0; k < 7; ++k) {
            values.emplace_back(v[apar::Dm_In + k]);
            values.emplace_back(c[k].sigma);
          }
          quellix::system::Write_Format_Unit(Summary_Unit, "(1X,A,6(1X,F9.5),/,7X,8(1X,F9.5))", values);
        }
        continue;
      }
      // Angles in degrees: the10 and phi11 for coordinate kinds 0 and 3, the10 alone for kind 2,
      // none for kind 1; Chi15 always. Xo, Yo, Zo take the listing factors of x, y, z.
      std::array<double, 7> scale{1, 1, 1, factor[apar::X], factor[apar::Y], factor[apar::Z], Degrees_Per_Radian};
      if (atom.Mag == 0 || atom.Mag == 3) scale[1] = scale[2] = Degrees_Per_Radian;
      if (atom.Mag == 2) scale[1] = Degrees_Per_Radian;
      if (f.List) {
        values.clear();
        values.emplace_back(label);
        for (int k = 0; k < 7; ++k) {
          values.emplace_back(v[apar::Dm_In + k] * scale[k]);
          values.emplace_back(c[k].shift * scale[k]);
          values.emplace_back(c[k].sigma * scale[k]);
        }
        // The field widths follow the parameters: 3F10.6 for r9, 6F10.3 for the10 and phi11,
        // 9F10.6 for the three origin coordinates and 3F10.3 for Chi15. The three-decimal fields
        // stay in place even for a coordinate kind whose the10 or phi11 is not turned into
        // degrees.
        quellix::system::Write_Format_Unit(Listing_Unit,
                                           "(1X,A,3F10.6,6F10.3,/,7X,9F10.6,/,7X,3F10.3,6F10.6,/,7X,9F10.6)", values);
      }
      if (f.Final) {
        values.clear();
        values.emplace_back(label);
        // Fourteen numbers: r9 and its sigma in F9.5, the10 and phi11 with theirs in F9.3, then on
        // the second line six for the origin in F9.5 and two for Chi15 in F9.3.
        for (int k = 0; k < 7; ++k) {
          values.emplace_back(v[apar::Dm_In + k] * scale[k]);
          values.emplace_back(c[k].sigma * scale[k]);
        }
        quellix::system::Write_Format_Unit(Summary_Unit, "(1X,A,2(1X,F9.5),4(1X,F9.3),/,7X,6(1X,F9.5),2(1X,F9.3))",
                                           values);
      }
      continue;
    }
    if (f.List) {
      Write_Format_To_Unit(Listing_Unit, "(1X,A,9F10.6,/,7X,9F10.6)", label, v[apar::bet11], c[0].shift, c[0].sigma,
                           v[apar::bet22], c[1].shift, c[1].sigma, v[apar::bet33], c[2].shift, c[2].sigma,
                           v[apar::bet12], c[3].shift, c[3].sigma, v[apar::bet13], c[4].shift, c[4].sigma,
                           v[apar::bet23], c[5].shift, c[5].sigma);
    }
    if (f.Final) {
      std::array<float, 6> b{}, sb{};
      for (int k = 0; k < 6; ++k) {
        // Betas are small, so the summary shows them times 10000, as its heading says: 0.0025
        // prints as 25.0. The scaled array b is also what List_U_Eigenvalues expects, which takes
        // the 10000 out again at its end.
        b[k] = v[apar::bet11 + k] * 1.0e4f;
        sb[k] = c[k].sigma * 1.0e4f;
      }
      Write_Format_To_Unit(Summary_Unit, "(1X,A,1X,6F8.1,/,8X,6F8.1)", label, b[0], b[1], b[2], b[3], b[4], b[5], sb[0],
                           sb[1], sb[2], sb[3], sb[4], sb[5]);
      // Uses the cell held in the record for this phase. The table goes to the listing, not the
      // summary; this is consistent because List_Cycle_Shifts sets List whenever Final is set.
      List_U_Eigenvalues(rec.Phase[p].Cell, b);
    }
  }
}

// Block G: the form-factor and displacement coefficients 13..64 of the atoms; a shift beyond 10
// in magnitude is discarded for the cycle.
void Form_Factor_Block(int p, const PCR_Phase_Type& ph, const Cycle_Flags& f, const Cycle_Shift_Record& rec) {
  // Shifts were already discarded when the record was made; this block reports them and prints the
  // coefficients. It runs when the Form_Factors mark of the phase is set, and it can follow
  // Beta_Block for the same atoms.
  if (f.List) {
    Write_Format_To_Unit(Listing_Unit, "(/,A,/)", " =>Form-Factor Parameters and ADPs:");
    Write_Format_To_Unit(Listing_Unit, "(/,A)",
                         " Atom      f1,3..     df1,3..     sf1,3..      f2,4..     df2,4..     sf2,4..");
    Write_Format_To_Unit(Listing_Unit, "(/,A,/)",
                         " Atom      beta11    dbeta11    sbeta11   .... beta23    dbeta23      sbeta23");
  }
  if (f.Final) {
    Write_Format_To_Unit(Summary_Unit, "(/,A,/)", " =>Form-Factor Parameters and ADPs:");
    for (const char* h : {"Atom        f1        f2        f3        f4        f5        f6        f7",
                          "           sf1       sf2       sf3       sf4       sf5       sf6       sf7",
                          "            f8        f9       f10       f11       f12       f13       f14",
                          "           sf8       sf9      sf10      sf11      sf12      sf13      sf14",
                          "         bet11     bet22     bet33     bet12     bet13     bet23",
                          "        sbet11    sbet22    sbet33    sbet12    sbet13    sbet23"}) {
      Write_Format_To_Unit(Summary_Unit, "(A)", h);
    }
  }
  const int first = Atom_Offset(p) + 1;
  for (int a = first; a < first + ph.Nat; ++a) {
    const PCR_Atom_Type& atom = PCR_Atoms[a];
    // In a rigid-body phase an atom needs N_t of 4 or more to be listed here. The skip comes
    // before the warnings, so a passed-over atom reports no discarded shifts either.
    if (ph.Jbt == Jbt_Rigid_Bodies && atom.N_t < 4) continue;
    const Atom_Slot_Changes& c = rec.Atoms[a].Form_Factor;
    const auto& shift = c.Shift;
    const auto& sigma = c.Sigma;
    // The warning is repeated once for each discarded shift: a count of 3 writes it three times.
    // It goes to the listing whatever f.List says, so it also appears in cycles that are otherwise
    // not listed.
    for (int n = 0; n < rec.Atoms[a].Discarded_Form_Factor_Shifts; ++n) {
      Write_Format_To_Unit(Listing_Unit, "(/,A,/,A)",
                           " ----> Warning! Some form-factor parameter is undergoing a crazy variation!",
                           "       Program is fixing such parameter to its previous value (s.d. unreliable)");
    }
    const std::string label = Fit_Text(atom.Atom, 6);
    const auto& v = c.Value;
    auto& values = quellix::system::detail::Value_Scratch();
    auto triples = [&](int from, int to) {
      for (int k = from; k <= to; ++k) {
        values.emplace_back(v[k]);
        values.emplace_back(shift[k]);
        values.emplace_back(sigma[k]);
      }
    };
    // Writes all values of the range first and then all sigmas, unlike triples, which interleaves
    // them. A summary row thus holds either values or sigmas, and the ranges passed in must be as
    // long as a row of the format.
    auto values_sigmas = [&](int from, int to) {
      for (int k = from; k <= to; ++k) values.emplace_back(v[k]);
      for (int k = from; k <= to; ++k) values.emplace_back(sigma[k]);
    };
    if (f.List) {
      values.clear();
      values.emplace_back(label);
      triples(apar::bet11, apar::FF(14));
      quellix::system::Write_Format_Unit(Listing_Unit, "(1X,A,6F12.6,/,6(7X,6F12.6,/))", values);
    }
    if (f.Final) {
      values.clear();
      values.emplace_back(label);
      // Two ranges of seven coefficients give 28 numbers in four rows: f1 to f7, their sigmas, f8
      // to f14, their sigmas. That is the order of the first four heading lines.
      values_sigmas(apar::FF(1), apar::FF(7));
      values_sigmas(apar::FF(8), apar::FF(14));
      quellix::system::Write_Format_Unit(Summary_Unit, "(1X,A,7(1X,F9.5),/,3(7X,7(1X,F9.5),/))", values);
    }
    // The keyword is compared without its trailing blanks, so a padded type still matches "MULT"
    // or one of the other four names. Those names decide whether a moment line is written, and
    // MULT also brings the extra coefficients.
    const std::string keyword(quellix::strings::Trim_Right(atom.Typ));
    const bool multipole = keyword == "MULT";
    const bool moment = multipole || keyword == "DIPO" || keyword == "DISP" || keyword == "HXAP" || keyword == "QUAD";
    if (multipole) {
      if (f.List) {
        values.clear();
        // Coefficients 15 to 32 are 18 slots of three numbers, 54 in all, which fill the nine rows
        // of six exactly.
        triples(apar::FF(15), apar::FF(32));
        quellix::system::Write_Format_Unit(Listing_Unit, "(9(5X,6F12.6,/))", values);
      }
      if (f.Final) {
        values.clear();
        // The 18 coefficients are split as 7, 7 and 4. With their sigmas that makes four rows of
        // seven numbers and two rows of four, as the format lays them out.
        values_sigmas(apar::FF(15), apar::FF(21));
        values_sigmas(apar::FF(22), apar::FF(28));
        values_sigmas(apar::FF(29), apar::FF(32));
        quellix::system::Write_Format_Unit(Summary_Unit, "(4(5X,7(1X,F9.5),/),2(5X,4(1X,F9.5),/))", values);
      }
    }
    // For N_t equal to 5 the six betas get rows of their own: 18 interleaved numbers in the
    // listing, and a row of values above a row of sigmas in the summary.
    if (atom.N_t == 5) {
      if (f.List) {
        values.clear();
        values.emplace_back(label);
        triples(apar::bet11, apar::bet23);
        quellix::system::Write_Format_Unit(Listing_Unit, "(1X,A,6F12.6,/,6(7X,6F12.6,/))", values);
      }
      if (f.Final) {
        values.clear();
        values.emplace_back(label);
        values_sigmas(apar::bet11, apar::bet23);
        quellix::system::Write_Format_Unit(Summary_Unit, "(1X,A,6(1X,F9.5),/,3(5X,6(1X,F9.5),/))", values);
      }
    }
    if (moment) {
      // The moment is the first coefficient, and for MULT the sum of the first and third. The two
      // sigmas are added directly rather than in quadrature, so 0.03 and 0.04 give 0.07 and not
      // 0.05.
      const float m = multipole ? v[apar::FF(1)] + v[apar::FF(3)] : v[apar::FF(1)];
      const float sm = multipole ? sigma[apar::FF(1)] + sigma[apar::FF(3)] : sigma[apar::FF(1)];
      for (int unit : {Listing_Unit, Summary_Unit}) {
        // The loop handles both outputs with one body, and this test drops the one that is
        // switched off. The literals 7 and 8 have to agree with Listing_Unit and Summary_Unit;
        // Restraint_Block depends on the same numbers.
        if ((unit == 7 && !f.List) || (unit == 8 && !f.Final)) continue;
        Write_Format_To_Unit(unit, "(8X,A,F10.4,A,F10.4,A,/)", "Magnetic Moment: ", m, " (+/- ", sm,
                             ") Bohr magnetons");
      }
    }
  }
}

// Block H: distance and angle restraints of the phase.
void Restraint_Block(int p, const PCR_Phase_Type& ph, const Cycle_Flags& f) {
  // Both figures belong to the whole run, not to phase p, so the SM/S2 ratio sets the restraints
  // of one phase against the residual of all the data.
  const float chi2 = Run_Statistics.Chi2_Current;
  const float s2 = Run_Statistics.Weighted_Residual_Total;
  struct Kind {
    int count;
    const Restraint_Statistics* stats;
  };
  // Kind 0 is distances and kind 1 angles. Both share the statistics and the loop over restraints
  // and differ in labels, number formats and the arrays read. A phase without restraints of a kind
  // writes nothing for it.
  for (int kind = 0; kind < 2; ++kind) {
    const int count = kind == 0 ? ph.Dis : ph.Ang;
    if (count == 0) continue;
    const Restraint_Statistics& st = kind == 0 ? Restraint_Results.Distance_Stats[p] : Restraint_Results.Angle_Stats[p];
    const quellix::Slot_Vector<float>& calc =
        kind == 0 ? Restraint_Results.Distance_Calc[p] : Restraint_Results.Angle_Calc[p];
    const int n = st.Count;
    const float mean = st.Mean_Weighted_Square;
    // The mean times its count gives back the weighted sum, which is then scaled by chi2. With n
    // of 10, a mean of 0.5 and chi2 of 2, sm is 10; against an s2 of 1000 the ratio is 0.01. An s2
    // of zero gives a ratio of 0 instead of a division by zero.
    const float sm = static_cast<float>(n) * chi2 * mean;
    const float ratio = s2 > 0.0f ? sm / s2 : 0.0f;
    for (int unit : {Listing_Unit, Summary_Unit}) {
      if ((unit == 7 && !f.List) || (unit == 8 && !f.Final)) continue;
      if (kind == 0) {
        Write_Format_To_Unit(unit, "(/,A,/)", " => Distance  restraints:      Dobs     Dcalc  diff/sigma");
      } else {
        Write_Format_To_Unit(unit, "(/,A,/)", " => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    ");
      }
      for (int r = 1; r <= std::min(count, Max_Soft_Constraints); ++r) {
        // The calculated values may reach less far than the number of restraints; a restraint
        // beyond their end shows 0 as its calculated value. The loop itself stops at
        // Max_Soft_Constraints even if the phase states a larger count.
        const float c = r <= calc.Last() ? calc[r] : 0.0f;
        if (kind == 0) {
          const float obs = ph.Dist_Value[r];
          // The last column is the difference in units of this sigma: 1.54 observed, 1.52
          // calculated and a sigma of 0.01 give 2.0. A zero sigma prints 0 rather than dividing.
          const float sig = ph.Dist_Sigma[r];
          Write_Format_To_Unit(unit, "(A,A,A,A,A,2F10.5,F12.5)", "    (", Fit_Text(ph.Dist_Label(1, r), 6), " - ",
                               Fit_Text(ph.Dist_Label(2, r), 6), "):       ", obs, c,
                               sig != 0.0f ? (obs - c) / sig : 0.0f);
        } else {
          const float obs = ph.Ang_Value[r];
          const float sig = ph.Ang_Sigma[r];
          Write_Format_To_Unit(unit, "(3(A,A),A,2F10.2,F12.5)", "    (", Fit_Text(ph.Ang_Label(1, r), 6), " - ",
                               Fit_Text(ph.Ang_Label(2, r), 6), " - ", Fit_Text(ph.Ang_Label(3, r), 6), "):", obs, c,
                               sig != 0.0f ? (obs - c) / sig : 0.0f);
        }
      }
      if (kind == 0) {
        Write_Format_To_Unit(unit, "(/,A,/,A,I3,A,E12.3,4X,A,F12.5,/,A,E12.3,/,A,E12.3)",
                             " => Restraints(dist):", "         Sum{W(Dobs-Dcal)**2}/", n, " =", mean,
                             " SM/S2 =", ratio, "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =", sm,
                             "    S2=      Sum{w(yobs-ycal)**2} =", s2);
        Write_Format_To_Unit(unit, "(A,I3,A,F10.4)", "   Rms=Sqrt{Sum[Dobs-Dcal]**2/", n, "}=", st.Rms_Deviation);
      } else {
        Write_Format_To_Unit(unit, "(/,A,/,A,I3,A,E12.3,4X,A,F12.5,/,A,E12.3,/,A,E12.3)",
                             " => Restraints(Angles):", "         Sum{W(Angobs-Angcal)**2}/", n, " =", mean,
                             " SM/S2 =", ratio, "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =", sm,
                             "    S2=      Sum{w(yobs-ycal)**2}     =", s2);
        Write_Format_To_Unit(unit, "(A,I3,A,F10.4)", "   Rms=Sqrt{Sum[Angobs-Angcal]**2/", n, "}=", st.Rms_Deviation);
      }
    }
  }
}

}  // namespace

// The arguments come as phase then pattern, but the table is indexed by pattern first. Swapping
// them at a call compiles and reads another entry.
int Phase_Reflections(int p, int n) { return PCR.Phase_Pattern_Count[n][p]; }

// Takes betas times 10000 in the order 11, 22, 33, 12, 13, 23. It divides them by two pi squared,
// carries the tensor to orthogonal axes and diagonalises it. In a cubic cell of 10 A, b11 = b22 =
// b33 = 50 with zero cross terms gives 50 * 0.05066 * 100 * 0.0001 = 0.0253 A**2 for each
// eigenvalue, and Bequiv of 2.0.
void List_U_Eigenvalues(const quellix::metrics::Cell_Type& cell, const std::array<float, 6>& betas) {
  const double f = 0.5 / 3.141592653589793 / 3.141592653589793;
  quellix::Mat3f b{};
  b[0][0] = static_cast<float>(betas[0] * f);
  b[1][1] = static_cast<float>(betas[1] * f);
  b[2][2] = static_cast<float>(betas[2] * f);
  b[0][1] = b[1][0] = static_cast<float>(betas[3] * f);
  b[0][2] = b[2][0] = static_cast<float>(betas[4] * f);
  b[1][2] = b[2][1] = static_cast<float>(betas[5] * f);
  // The cell matrix turns fractional components into orthogonal ones, so the tensor transforms as
  // m * b * transpose(m). Both index orders matter: m[j][l] in the sum is the transposed factor.
  const quellix::Mat3f& m = cell.Cr_Orth_cel;
  quellix::Mat3f t{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k) {
        for (int l = 0; l < 3; ++l) sum += m[i][k] * b[k][l] * m[j][l];
      }
      t[i][j] = sum;
    }
  }
  quellix::Vec3f lambda{};
  quellix::Mat3f e{};
  quellix::math3d::Diagonalize_Symmetric_Matrix3(t, lambda, e);
  // Takes out the 10000 carried by the incoming betas. Doing it after the diagonalisation changes
  // the eigenvalues alone; the directions do not depend on a common positive scale.
  for (float& l : lambda) l *= 1.0e-4f;
  Write_Format_To_Unit(Listing_Unit, "(/,A)", "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  for (int k = 0; k < 3; ++k) {
    // Eigenvectors are the columns of e, so the second index is k, the same as that of the
    // eigenvalue. The angle table below reads them the same way.
    Write_Format_To_Unit(Listing_Unit, "(1(5X,F10.5,A,3(1X,F10.5)))", lambda[k], "          ----", e[0][k], e[1][k],
                         e[2][k]);
  }
  bool positive = true;
  std::array<float, 3> amplitude{};
  for (int k = 0; k < 3; ++k) {
    // An eigenvalue of exactly zero is accepted and gives a zero amplitude. A negative one has no
    // real square root: the message is written for each such value, and the amplitude table is
    // left out.
    if (lambda[k] >= 0.0f) {
      amplitude[k] = std::sqrt(lambda[k]);
    } else {
      Write_Format_To_Unit(Listing_Unit, "(/,A)", "   -> Matrix U non-positive definite! ");
      positive = false;
    }
  }
  // The mean of the eigenvalues is a third of the trace of U. It is printed even when U has a
  // negative eigenvalue, as is Bequiv, which is 8 pi squared times it; 9.869604 is pi squared.
  const float uequiv = (lambda[0] + lambda[1] + lambda[2]) / 3.0f;
  Write_Format_To_Unit(Listing_Unit, "(/,A,F8.4)", "    Isotropic temperature factor Uequiv(A**2): ", uequiv);
  Write_Format_To_Unit(Listing_Unit, "(A,F8.4,/)",
                       "    Isotropic temperature factor Bequiv(A**2): ", uequiv * 8.0f * 9.869604f);
  if (!positive) return;
  Write_Format_To_Unit(Listing_Unit, "(A)", "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
  for (int k = 0; k < 3; ++k) {
    std::array<float, 3> angle{};
    for (int j = 0; j < 3; ++j) {
      const float length = cell.Lengths[j];
      // Column j of m is cell axis j in orthogonal coordinates, so the sum is its dot product with
      // eigenvector k. Dividing by the axis length leaves the cosine, given eigenvectors of unit
      // length.
      float c = (e[0][k] * m[0][j] + e[1][k] * m[1][j] + e[2][k] * m[2][j]) / length;
      // Rounding in float can leave the cosine of parallel directions just outside -1 to 1, where
      // the arc cosine has no value.
      c = std::clamp(c, -1.0f, 1.0f);
      angle[j] = quellix::math::Arccos_Deg(c);
    }
    Write_Format_To_Unit(Listing_Unit, "(1(5X,F10.5,A,3(1X,F10.3)))", amplitude[k], "          ----", angle[0],
                         angle[1], angle[2]);
  }
  Write_Format_To_Unit(Listing_Unit, "(A)", " ");
}

// Entry point for one cycle: it sets the method labels, settles which outputs are on, writes the
// cycle heading, then goes through the phases and ends with the pattern parameters. The blocks
// print from the record and the model without changing either, and the order of the calls is the
// order of the text in the output.
void List_Cycle_Shifts(const Cycle_Shift_Record& rec) {
  const int cycle = rec.Cycle;
  // Fills the label of every pattern slot, including those past NPATT, which get "L.S."; the test
  // on n comes first so that nothing else is asked about an unused pattern.
  for (int n = 1; n <= PCR_Max_Patterns; ++n) {
    const bool ml = n <= PCR.NPATT && Pattern_Refined(n, PCR) && PCR_Patterns[n].Iwg == Iwg_Max_Likelihood;
    Pattern_Method_Label[n] = ml ? "M.L." : "L.S.";
  }
  Cycle_Flags f;
  f.Cycle = cycle;
  const bool closing = rec.Convergence_Pass || rec.Final_State_Pass;
  // Final is set at the last planned cycle or when a finish was asked for, unless a final-state
  // pass is still to come; in that case the closing pass writes the final blocks instead.
  f.Final = ((cycle == PCR.NCY || rec.Finish_Asked) && !rec.Final_State_Follows) || closing;
  // A run that converges at its last cycle has written the final blocks with that cycle: the
  // closing pass after convergence lists again but does not repeat them.
  static int final_cycle_listed = 0;
  // With NCY of 10, a run converging at cycle 10 has written its final blocks there, so the
  // closing pass for cycle 10 turns Final off. One converging at cycle 7 finds 0 stored and keeps
  // Final on. The mark outlives the call, and the closing pass clears it so that it cannot match
  // in a later run.
  if (closing) {
    if (final_cycle_listed == cycle) f.Final = false;
    final_cycle_listed = 0;
  } else {
    final_cycle_listed = f.Final ? cycle : 0;
  }
  // Must follow the adjustment of Final above. Final always brings the listing with it, and with
  // Sho at 0 every cycle is listed.
  f.List = f.Final || PCR.Sho == 0;

  if (f.List) Write_Format_To_Unit(Listing_Unit, "(' ',120('+'),/,/,A,I4)", " => CYCLE No.: ", cycle);
  // These notices do not depend on f.List. A positive Kept_Cycle means the run falls back to an
  // earlier best state, and the text names that cycle instead of reporting convergence.
  if (rec.Convergence_Pass && rec.Kept_Cycle > 0) {
    Write_Format_To_Unit(Listing_Unit, "(A,I4,/,A)", " =>  The state of the best cycle is kept: CYCLE No.",
                         rec.Kept_Cycle, " =>  Parameter shifts set to zero");
  } else if (rec.Convergence_Pass) {
    Write_Format_To_Unit(Listing_Unit, "(A,/,A)", " =>  Convergence reached at this CYCLE !!!!",
                         " =>  Parameter shifts set to zero");
  }
  if (rec.Final_State_Pass) {
    Write_Format_To_Unit(Listing_Unit, "(A,/,A)", " =>  The final parameters, their patterns calculated again",
                         " =>  Parameter shifts set to zero");
  }
  if (f.Final) {
    Write_Format_To_Unit(Summary_Unit, "(/,A,/)", " ==> RESULTS OF REFINEMENT:");
    Write_Format_To_Unit(Summary_Unit, "(/,A,I4,/)", " => No. of fitted parameters: ", PCR.Num_Refined);
  }
  for (int p = 1; p <= rec.Phases; ++p) {
    const PCR_Phase_Type& ph = PCR_Phases[p];
    const Phase_Shifts& shifts = rec.Phase[p];
    std::array<float, 6> factor{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    // A layer axis of 1 to 3 makes the coordinate along it print as a length: with axis 3 and a
    // cell edge of 12.5, a coordinate of 0.2 is listed as 2.5. Any other axis value leaves all
    // factors at 1. The factors are indexed by parameter slot, the cell lengths from 0.
    if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
      factor[ph.Layer_Axis] = shifts.Cell.Lengths[ph.Layer_Axis - 1];
    }
    const int j = std::abs(ph.Jbt);
    // Codes 2 and 3 of either sign have no atom blocks; their restraints, moments and profile
    // parameters below are still considered.
    const bool listed_atoms = j != 2 && j != 3;
    const bool nuclear = Phase_Is_Nuclear(ph);
    Phase_Header(p, ph, f, listed_atoms);
    if (listed_atoms) {
      Atom_Block(p, ph, f, rec, factor);
      if (j == 15 && ph.Magnetic.DepMat != 0) Modulation_Block(p, ph, f, rec);
      if (shifts.Betas) Beta_Block(p, ph, f, rec, factor);
      if (shifts.Form_Factors) Form_Factor_Block(p, ph, f, rec);
    }
    Restraint_Block(p, ph, f);
    if (!nuclear) List_Cycle_Moments(rec, p, f.List, f.Final);
    // The pairs of all phases are kept in one list, so it is scanned for each phase and only the
    // matching entries are printed, in the order in which the record holds them.
    for (const Profile_Shifts& w : rec.Pairs) {
      if (w.Phase == p) List_Cycle_Profile_Parameters(w, f.List, f.Final);
    }
  }
  List_Cycle_Pattern_Parameters(f, rec);
}

}  // namespace tarnvale
