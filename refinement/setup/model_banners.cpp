// Refinement-model banners of a phase.
#include "setup/model_banners.h"

#include <cstdlib>
#include <string>

#include "model/pcr_phase_model.h"
#include "base/setup_output.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

// The listing line, then the summary line with the phase number.
void Banner(const std::string& listing, const std::string& summary, int phase) {
  List_Line("(a)", listing);
  Summary_Line("(a,i2)", summary, phase);
}

}  // namespace

// More switches the note on and Jvi chooses the text. The default branch returns, so note points
// at a text whenever the output line is reached. For Jvi 11 and 12 the sign makes no difference to
// the note.
void Write_Phase_File_Note(int phase) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  if (ph.More == 0) return;
  const char* note = nullptr;
  switch (ph.Jvi) {
    case 1: note = " => Schakal File (*.sch) is output for phase:"; break;
    case 2: note = " => STRUPLO File (*.sch) is output for phase:"; break;
    case 11:
    case -11:
    case 12:
    case -12: note = " => Clusters of overlapped reflections is output for phase:"; break;
    default: return;
  }
  Both_Lines("(a,i2)", note, phase);
}

// Besides printing, this changes the phase. Str belongs to the phase and not to one pattern, so a
// single pattern with such an Irf sets it for the whole phase. List_Size_Strain_Models reads the
// same field, so calling it before or after this method can change what it lists.
void Write_Integrated_Observations_Note(int phase, int pattern) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  const int irf = ph.Irf[pattern];
  if (irf != Irf_Integrated && irf != -Irf_Integrated) return;
  ph.Str = 0;
  Both_Lines("(a,i2)", " => Integrated intensities or Flipping Ratios as observations for phase:", phase);
  // The sign of Irf tells the two cases apart: both signs get the note above, and the negative one
  // adds that the partial structure factors come from the file.
  if (irf == -Irf_Integrated) Both_Lines("(a)", "    Partial Structure Factors, Fp = A + iB, read from file");
}

// Write_Model_Banners calls this between the listing banner and the summary line of a conical
// phase, so the comments reach the listing and the summary stays short.
void Write_Conical_Model_Comments(int phase) {
  List_Line("(a,i3)", " ==> Comments on Magnetic Refinement of phase:", phase);
  for (const char* line :
       {"    Magnetic structure factor calculated for a conical", "    structure following the reference:", " ",
        "    D.H. Lyons, T.A. Kaplan, K. Dwight and N. Menyuk, Phys. Rev. 126 (1962) 540", " ",
        "  -> P6 is the magnetic moment of the atom (in Bohr magnetons)",
        "  -> P7 is the half-angle cone of the atom (degrees)", "  -> P8 is the magnetic phase of the atom ",
        "  -> P9    of the first atom correspond to Phi", "  -> P10   of the first atom correspond to Theta",
        "  (Phi,Theta) are the spherical angles(degrees) of the cone axis", " "})
    List_Line("(a)", line);
  // One call prints five lines: each slash in the format starts a new one, so the number of "a"
  // items must equal the number of strings.
  List_Line("(a,/,a,/,a,/,a,/,a)", "   It is recommended to generate the reflections using L-1 as ",
            "   Space group symbol and use for conical structures the value",
            "   IRF=0 (Generates satellites+ fundamentals). For a pure helix",
            "   IFR=-1 (only satellites are generated)",
            "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)");
  List_Line("(a,/)", "   ");
}

// The blocks test separate conditions one after another, so a phase can receive several banners,
// for instance a layered structure with rigid bodies and a helical description. Their order here
// is their order in the output. Where both signs of a Jbt code are tested, the sign either makes
// no difference or selects another wording. The phase is read and not changed.
void Write_Model_Banners(int phase, int /*pattern*/) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const int jbt = ph.Jbt;
  // Layered structures (the coordinate along the axis is converted with the atoms).
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    // The test on Layer_Axis above keeps the index within 0 to 2: axis 3 picks "c: z".
    static const char* const axis[] = {"a: x", "b: y", "c: z"};
    // The text ends with a blank so that "for phase:" can be joined to it for the summary line.
    const std::string text = std::string(" => Layered structure along ") + axis[ph.Layer_Axis - 1] +
                             "-coordinates in Angstroms trasformed to fractional ";
    Banner(text, text + "for phase:", phase);
  }
  if (jbt == Jbt_Rigid_Bodies || jbt == -Jbt_Rigid_Bodies) {
    Banner(" => Structural model: Rigid-Body refinement", " => Rigid-Body refinement for phase:", phase);
    List_Line("(/,/,a,i2)", " ==>  Rigid Body constraints for phase ", phase);
    List_Line("(a,/,a,/,a,/)", "==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <==",
              "                 See Tarnvale Manual for more informations",
              "                 =========================================");
  }
  if (jbt == Jbt_Modes) {
    Banner(" => Structural model: Refinement in terms of amplitudes of symmetry modes",
           " => Structural model: Refinement in terms of amplitudes of symmetry modes for phase:", phase);
  } else if (jbt == -Jbt_Modes) {
    // Kept in a variable so that the listing and the summary carry the same words, the summary
    // with the phase added.
    const std::string text =
        " => Structural & Magnetic model: Refinement in terms of amplitudes of structural/magnetic symmetry modes";
    Banner(text, text + " for phase:", phase);
  }
  if (jbt == Jbt_Magnetic)
    Banner(" => Magnetic Structure Refinement", " => Magnetic Structure Refinement for phase:", phase);
  if (jbt == -Jbt_Magnetic) {
    List_Line("(a)", " => Magnetic Structure Refinement (Spherical)");
    Summary_Line("(a,a,i2)", " => Magnetic Structure Refinement (Spherical)", " for phase:", phase);
  }
  if (jbt == Jbt_Nuclear_Magnetic || jbt == -Jbt_Nuclear_Magnetic || jbt == Jbt_Modulated || jbt == -Jbt_Modulated) {
    // The modulated codes get this extra line in the listing and then share the crystal and
    // magnetic wording below; the summary receives the shared wording alone.
    if (jbt == Jbt_Modulated || jbt == -Jbt_Modulated) List_Line("(a)", " => Modulated structure description");
    // Here the sign separates the plain form, positive, from the spherical one, negative, for all
    // four codes of this block.
    const std::string text = jbt > 0 ? " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement"
                                     : " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement";
    List_Line("(a)", text);
    Summary_Line("(a,a,i2)", text, " for phase:", phase);
  }
  // Hel is tested apart from Jbt, so its banner can follow any of the ones above. Values other
  // than 1 and 2 add no lines.
  if (ph.Hel == 1) {
    List_Line("(a,/,a)", " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0",
              "    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )");
    Summary_Line("(a,i2)", " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0", phase);
  } else if (ph.Hel == 2) {
    List_Line("(a,/,a,/,a,/,a,/,a)", " => Multi Helical structure described in real space",
              "    Parameters/atom: Mr, Mi, Chi, Phi, Theta, Phase (Chi & Phase should not be refined simultaneously)",
              "    Fourier coefficients: Sk=1/2 (Mr u + i Mi v) exp{-2pii Phase}",
              "    The angles Chi,Phi,Theta correspond to the orientation of the orthonormal frame (u,v,w)",
              "    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix");
    Summary_Line("(a,i2)", " => Multi Helical structure described in real space: Mr, Mi, Chi, Phi, Theta, Phase ",
                 phase);
  }
  // The listing order is banner, then comment block; the summary line is written last and does not
  // repeat the comments.
  if (jbt == Jbt_Conical || jbt == -Jbt_Conical) {
    List_Line("(a)", " => Magnetic model: conical spiral");
    Write_Conical_Model_Comments(phase);
    Summary_Line("(a,i2)", " => Magnetic model: conical spiral for phase:", phase);
  }
  if (ph.Magnetic.Time_Reversal_Given)
    List_Line("(a)", " => Time reversal operations used to describe magnetic symmetry");
}

}  // namespace tarnvale
