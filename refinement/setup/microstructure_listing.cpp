// Size and strain model listings of the set-up.
#include "setup/microstructure_listing.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "model/pcr_phase_model.h"
#include "base/setup_output.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

// Prints the size and strain broadening models of a phase to the run listing.
// List_Size_Strain_Models drives the work: it takes the model numbers from the phase record,
// prints a heading, then calls a text writer for the description and, for the size harmonics,
// List_Size_Harmonics for the numbers. Size values and codes come from PAR and PAR_Code at slots
// counted from par::Size1, and the model number decides how many slots are read and how they are
// labelled. Nothing here changes the phase; what matters is that headings, descriptions and
// numbers leave in the right order.
void Lines(std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) List_Line("(a)", l);
}

// Literature reference of the symmetry-adapted harmonic expansions.
constexpr std::string_view Harmonics_Reference =
    "    Symmetry-adapted harmonics: H.J. Bunge, Texture Analysis in Materials Science (Butterworths, 1982)";

// The coefficient-name header of the size harmonics: names at the columns of the other headers.
std::string Header(std::initializer_list<std::string_view> names) {
  // Offsets counted from 0, one per name, so a header may hold at most seven names; an eighth
  // would index past the array.
  static constexpr int Columns[] = {4, 15, 27, 38, 50, 60, 70};
  std::string line;
  int i = 0;
  for (std::string_view n : names) {
    const std::size_t at = Columns[i++];
    // Pads with blanks up to the name's offset. With {"Y00", "Y20"} the line grows to 4 blanks,
    // then to length 7, is padded to 15 and ends at length 18. A name that would touch the one
    // before it is set apart by a single blank instead.
    if (line.size() < at) line.resize(at, ' ');
    else line += ' ';
    line += n;
  }
  return line;
}

// Values (F11.6) and codes (F11.4) of slots first .. first + count - 1.
void Coefficients(int k, int p, int first, int count) {
  // Both strings grow by one 11-character field per slot, so a value and its code stand in the
  // same column and any count fits the plain "(a)" format. Six slots give two lines of 66
  // characters.
  std::string values, codes;
  for (int j = 0; j < count; ++j) {
    values += quellix::system::Write_Format("(f11.6)", PAR(k, first + j, p));
    codes += quellix::system::Write_Format("(f11.4)", PAR_Code(k, first + j, p));
  }
  List_Line("(a)", values);
  List_Line("(a)", codes);
}

// The model must already be the absolute number, 15 to 22, as the caller passes it. Each case
// pairs a line of names with a Coefficients call whose count equals the number of names; adding a
// name without raising the count, or changing the order, would put labels over the wrong slots.
void List_Size_Harmonics(int k, int p, int model) {
  List_Line("(a)", model == 17 ? " => Coefficients of Cubic Harmonics for anisotropic size "
                               : " => Coefficients of Spherical Harmonics for anisotropic size ");
  switch (model) {
    case 15:
      List_Line("(a)", "    broadening for a monoclinic lattice (b-unique)");
      List_Line("(a)", Header({"Y00", "Y20", "Y22+", "Y22-", "Y40", "Y42+"}));
      Coefficients(k, p, par::Size1, 6);
      List_Line("(a)", Header({"Y42-", "Y44+", "Y44-"}));
      // The nine monoclinic coefficients do not fit one header, so the list is split: slots Size1
      // to Size1 + 5 come first, and this call goes on at Size1 + 6 for Y42-, Y44+ and Y44-.
      Coefficients(k, p, par::Size1 + 6, 3);
      break;
    case 16:
      List_Line("(a)", "    broadening for a trigonal lattice (hexagonal setting)");
      List_Line("(a)", "    Y00        Y20         Y40        Y43-        Y60       Y63       Y66+");
      Coefficients(k, p, par::Size1, 7);
      break;
    case 17:
      List_Line("(a)", "    broadening for a cubic lattice");
      List_Line("(a)", "    K00        K41         K61        K62         K81 ");
      // All five slots are listed whatever the Laue class, including K62, which the description of
      // model 17 gives as zero for m -3 m.
      Coefficients(k, p, par::Size1, 5);
      break;
    case 18:
      List_Line("(a)", "    broadening for an orthorhombic lattice ");
      List_Line("(a)", "    Y00        Y20         Y22+       Y40         Y42+      Y44+");
      Coefficients(k, p, par::Size1, 6);
      break;
    case 19:
      List_Line("(a)", "    broadening for a hexagonal lattice ");
      List_Line("(a)", "    Y00        Y20         Y40        Y60         Y66+      Y66-");
      Coefficients(k, p, par::Size1, 6);
      break;
    case 20:
      List_Line("(a)", "    broadening for a trigonal lattice (hexagonal setting)");
      List_Line("(a)", "    Y00        Y20         Y40        Y43+        Y43- ");
      Coefficients(k, p, par::Size1, 5);
      break;
    case 21:
      List_Line("(a)", "    broadening for a tetragonal lattice ");
      List_Line("(a)", "    Y00        Y20         Y40        Y44+        Y44-      Y60");
      Coefficients(k, p, par::Size1, 6);
      List_Line("(a)", "    Y64+       Y64-");
      // The second part of the tetragonal list: after six slots, Y64+ and Y64- are at Size1 + 6
      // and Size1 + 7.
      Coefficients(k, p, par::Size1 + 6, 2);
      break;
    // With the caller's limit of 15 to 22, the number that arrives here is 22, the triclinic model
    // with six coefficients up to second order.
    default:
      List_Line("(a)", "    broadening for a triclinic lattice ");
      List_Line("(a)", "    Y00        Y20         Y21+       Y21-        Y22+      Y22-");
      Coefficients(k, p, par::Size1, 6);
      break;
  }
}

}  // namespace

// The sign is part of the model number: 5 selects the HK0 reflections, while -5 announces five hkl
// conditions. Numbers with a text of their own are settled in the switch; the rest fall through to
// the range test below it, and a number outside that range prints nothing.
void Write_Size_Model_Info(int m) {
  switch (m) {
    case 1:
      Lines({" => Platelet-like size effect: Lorentzian FWHM",
             "    modeled as HL*cos(theta)=Y + e cos(Phi), Y is the isotropic part",
             "    e is the anisotropic component and Phi=[hkl]^[uvw]"});
      return;
    // The counterpart of model 1 with sin in place of cos. For a reflection along [uvw], Phi = 0,
    // the platelet form gives Y + e and the needle form gives Y; at Phi = 90 degrees the two
    // results change places.
    case -1:
      Lines({" => Needle-like size effect: Lorentzian FWHM",
             "    modeled as HL*cos(theta)=Y + e sin(Phi), Y is the isotropic part",
             "    e is the anisotropic component AND phi=[hkl]^[uvw]"});
      return;
    case 2: Lines({" => Only 00L reflections are broadened by size"}); return;
    case 3: Lines({" => Only 0K0 reflections are broadened by size"}); return;
    case 4: Lines({" => Only H00 reflections are broadened by size"}); return;
    case 5: Lines({" => Only HK0 reflections are broadened by size"}); return;
    case 6: Lines({" => Only H0L reflections are broadened by size"}); return;
    case 7: Lines({" => Only 0KL reflections are broadened by size"}); return;
    case 8: Lines({" => Only satellites are broadened by size effects"}); return;
    case 9: Lines({" => Only h=2n+1,k=2m+1 are broadened by size effects"}); return;
    case 10: Lines({" => Only (H0L) wiht H+L=2n are broadened by size effects"}); return;
    case 11: Lines({" => Only (HKL) with H<>K are broadened by size effects"}); return;
    case 12: Lines({" => Only (HKL) with h=2n+1 are broadened by size effects"}); return;
    case 13: Lines({" => Only (HKL) with h=2n, k=2n+1 are broadened by size effects"}); return;
    case 14: Lines({" => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects"}); return;
    case 15:
      Lines({" => Lorentzian broadening for Monoclinic with b-axis up to",
             "    4th-order (Laue class: 2/m, only lorentzian comp.)",
             "    Ylm's: Y00,Y22+,Y22-,Y20,Y44+,Y44-,Y42+,Y42-,Y40", Harmonics_Reference});
      return;
    case 16:
      Lines({" => Trigonal Anisotropic Broadening using Spherical Harmonics up",
             "    to 6-th order (Laue class: -3 m, hexagonal setting, only lorentzian comp.) ",
             "    Ylm's up to 6th order:  Y00,Y20,Y40,Y43-,Y60,Y63-,Y66+ ", Harmonics_Reference});
      return;
    case 17:
      Lines({" => Cubic Anisotropic Broadening using Cubic Harmonics up", "    to 8-th order (only lorentzian comp.) ",
             "    Klm's up to 8th order:  K00, K41, K61, K62, K81 ",
             "    K62 =0 for Laue class m -3 m (SPG:207-230)      ",
             "    No restrictions for Laue class m -3  (SPG:195-206)", Harmonics_Reference});
      return;
    case 18:
      Lines({" => Orthorhombic Anisotropic Broadening using Spherical Harmonics up",
             "    to 4-th order (Laue class: mmm, SPG:16-74, only lorentzian comp.)",
             "    Ylm's up to 4th order: Y00,Y20,Y22+,Y40,Y42+,Y44+ ", Harmonics_Reference});
      return;
    case 19:
      Lines({" => Hexagonal Anisotropic Broadening using Spherical Harmonics up",
             "    to 6-th order (only lorentzian comp.) ",
             "    Ylm's up to 6th order:  Y00, Y20, Y40, Y60, Y66+, Y66- ",
             "    Y66- =0 for Laue class 6/mmm (SPG:177-194)      ",
             "    No restrictions for Laue class 6/m  (SPG:168-176)", Harmonics_Reference});
      return;
    case 20:
      Lines({" => Trigonal Anisotropic Broadening using Spherical Harmonics up to 4-th order",
             "    (Laue class -3, SPG: 143-148, hexagonal setting, only lorentzian comp.) ",
             "    Ylm's up to 4th order:  Y00, Y20, Y40, Y43-, Y43+  ", Harmonics_Reference});
      return;
    case 21:
      Lines({" => Tetragonal Anisotropic Broadening using Spherical Harmonics up",
             "    to 6-th order (only lorentzian comp.) ",
             "    Ylm's up to 6th order:  Y00, Y20, Y40, Y44+, Y44-, Y60, Y64+, Y64-",
             "    Y44-=0 & Y64=0 for Laue class 4/mmm (SPG:89-142)      ",
             "    No restrictions for Laue class 4/m  (SPG:75-88)", Harmonics_Reference});
      return;
    case 22:
      Lines({" => Triclinic Anisotropic Broadening using Spherical Harmonics up",
             "    to 2-th order (only lorentzian comp.) ",
             "    Ylm s up to 2th order:  Y00, Y20, Y21+, Y21-, Y22+, Y22- ", Harmonics_Reference});
      return;
    case -14:
      Lines({" => Only (HKL) of the same parity are free from broadening effects (Cu3Au-Antiphase Domains) "});
      return;
    default: break;
  }
  // These numbers share one text because they differ in how many conditions follow: the caller
  // lists -m of them, two for -2 and nine for -9. The text ends with a colon-like promise of
  // conditions, so it has to be printed before that list; its last empty string leaves a blank
  // line between them.
  if (m >= -9 && m <= -2)
    Lines({" =>  Broadening of Bragg reflections according to the expressions: ",
           "     HL(size) =  SZ * (0.360/pi^2)*Lambda/CosTheta   (TwoTheta space)",
           "     HL(size) =  SZ * (2.0/pi) d^5* Dtt1 *1.E-03     (T.O.F.   space)",
           "     HL(size) =  SZ * 0.5* Dtt1/d        *1.E-03     (Energy   space)",
           "     SZ is the refined parameter for reflections with hkl satisfying the ",
           "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
           "     The presence of this type of broadening is typical of antiphase domains ", ""});
}

// Each known model breaks out of the switch to share the closing blank line, while an unknown
// number returns at once and leaves no trace in the listing.
void Write_Strain_Model_Info(int m) {
  // These two views point at string literals, which live as long as the program, so handing them
  // on in an initializer list is sound. A change here reaches several models: p_line serves 5, 6
  // and 7, fw_line serves 8, 10 and 11.
  const std::string_view p_line = "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)";
  const std::string_view fw_line = " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}";
  switch (m) {
    case 1:
      // The difference H*H-K*K makes the width zero for reflections with H = K, while (200) gets
      // the factor 4 and (310) the factor 8.
      Lines({" => Orth. strain in a tetragonal lattice ", "    Gaussian FWHM=2.0*P*e*ABS(H*H-K*K)/(a*a)/SQ",
             "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    case 2:
      Lines({" => Strain along a-axis ", "    Gaussian FWHM=2.0*P*e*H*H/(a*a)/SQ",
             "         P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    case 3:
      Lines({" => Strain along [110] in a monoclinic P112/m lattice ",
             "    Gaussian FWHM=P*e*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
             "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    case 4:
      Lines({" => Strain along [1,1,0] and [1,-1,0] in a P112/m lattice ",
             "    Gaussian FWHM^2= D1^2 + D2^2,  where:", "      D1=P*e1*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
             "      D2=P*e2*{(H-K)/(b*sin(gam/2))}^2/(2.SQ)", "      P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    case 5:
      Lines({" => Strain along a and/or b in an orthorrombic lattice ",
             "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
             "       +2.corr(ab).sx.sy.(h/a)**2.(k/b)**2}/SQ.SQ ,  where:",
             "    the refined parameters are: sx,sy and corr(ab)", p_line});
      break;
    case 6:
      Lines({" => Strain along a, b and c in an orthorrombic lattice ",
             "    with corr(a,b) = corr(a,c) = -1 and corr(b,c)=0",
             "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
             "       +sz**2.(l/c)**4}/SQ.SQ ,  where:", "    the refined parameters are: sx,sy and sz", p_line});
      break;
    case 7:
      Lines({" => Uniaxial strain along a direction [S1,S2,S3] ", "    Gaussian FWHM= P.E.cos(Phi)",
             "    where E is the refined parameter and Phi=[hkl]^[S1,S2,S3]", p_line});
      break;
    case 8:
      // In the printed formula m^2 stands for h^2+k^2+hk. For (112) that is 3 and l^2 is 4, so
      // Var(SQ) = 9 Saa^2 + 16 Scc^2 + 24 Saa Scc Cac.
      Lines({" => Strain adapted for hexagonal lattices   ",
             "    3 strain parameters corresponding to: ", "    Saa=Sigma(A), Scc=Sigma(C) and Cac=Correl(A,C)",
             "  ->    SQ = A (h^2+k^2+hk) + C l^2 = A m^2 + C l^2",
             "  -> Var(SQ)= Saa^2 m^4 + Scc^2 l^4 + 2 Saa Scc Cac m^2 l^2 ", fw_line});
      break;
    case 9:
      // The four terms weigh reflections differently. For (002) the factor of Par(2) is 16/4 = 4
      // and those of Par(3) and Par(4) are 0; for (110) the factor of Par(2) is 0 and the other
      // two are 1/2.
      Lines({" => Strain adapted for compounds LaNi5-like. Formula by:  ",
             "    anisotropic strain of hexagonal AB5 hydrogen-storage compounds",
             "    Four param.: Gaussian FWHM=Sqrt(Sumj[S(j)]) tan(theta)",
             "    -> S(1) =                                   x   Par(1)",
             "    -> S(2) =  l^4             /(h^2+k^2+l^2)   x   Par(2)",
             "    -> S(3) = (h^2 k^2+k^2 l^2)/(h^2+k^2+l^2)   x   Par(3)",
             "    -> S(4) =  h^2 k^2         /(h^2+k^2+l^2)   x   Par(4)"});
      break;
    case 10:
      Lines({" => Strain adapted for Orthogonal lattices   ", "    6 strain parameters corresponding to :",
             "    Saa=Sigma(A), Sbb, Scc, Cab, Cac and Cbc=Correl(B,C) ", "  ->     SQ = A h^2+ B k^2 + C l^2 ",
             "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + ", "              2 Saa Sbb Cab h^2 k^2 +",
             "              2 Saa Scc Cac h^2 l^2 +", "              2 Sbb Scc Cbc k^2 l^2 ", fw_line});
      break;
    case 11:
      // The D hk term is what sets this model apart from the orthogonal model 10; it brings in Sdd
      // and the correlation Ccd, which makes eight parameters instead of six.
      Lines({" => Strain in Monoclinic lattices (001-> 2-fold axis)", "    8 strain parameters corresponding to :",
             "    Saa=Sigma(A), Sbb, Scc, Sdd, Cab, Cac, Cbc, Ccd=Corr(C,D)",
             "  ->     SQ = A h^2+ B k^2 + C l^2  + D hk ",
             "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + (Sdd hk)^2+", "              2 Saa Sbb Cab h^2 k^2 +",
             "              2 Saa Scc Cac h^2 l^2 +", "              2 Sbb Scc Cbc k^2 l^2 ",
             "              2 Scc Sdd Ccd h k l^2 ", fw_line});
      break;
    default: return;
  }
  List_Line("(a)", "");
}

void List_Size_Strain_Models(int k, int p) {
  PCR_Phase_Type& ph = PCR_Phases[k];
  // Lets Str -1, 0 and 1 through. Any other value leaves the listing without a size or strain
  // block, whatever models the phase holds.
  if (ph.Str >= 2 || ph.Str < -1) return;
  const int size = ph.Size_Model;
  if (size != 0) {
    List_Line("(a,i2,a,/)", " => The ", size, "th model for size is used");
    Write_Size_Model_Info(size);
    if (std::abs(size) == 1) {
      List_Line("(a,3f8.4,/)", " => Platelet(1) or Needle(-1) axis: ", ph.Platelet_Vector[1], ph.Platelet_Vector[2],
                ph.Platelet_Vector[3]);
    } else if (size >= -9 && size <= -2) {
      // With p = 1000/D, the factor 0.360/pi^2 of the description equals 360/(pi^2 D). For D =
      // 500, p is 2 and the width is about 0.0730 * Lambda/CosTheta.
      List_Line("(a)", " => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): ");
      // The negated model number is the count of conditions, and i counts from 1: model -3 lists
      // slots Size1, Size1 + 1 and Size1 + 2.
      for (int i = 1; i <= -size; ++i) {
        // Coefficients 1 to 3 multiply H, K and L, the fourth multiplies n and the fifth is the
        // offset. The values 1, 0, 1, 2, 1 select H + L = 2n + 1.
        const auto n = [&](int j) { return ph.SelSize_Coeff(j, i); };
        // The arguments have to follow the format item by item: five number and text pairs, the
        // size value with its label, the code with its label, and three integers of the additional
        // condition.
        List_Line("(3x,5(f6.2,a),a,f12.5,a,f10.3,a,3i3)", n(1), " H + ", n(2), " K + ", n(3), " L = ", n(4), " n +/- ",
                  n(5), " ; ", "   Size-param:", PAR(k, par::Size1 - 1 + i, p),
                  "  Code: ", PAR_Code(k, par::Size1 - 1 + i, p), "  Additional condition:", ph.Hkl_Cond(1, i),
                  ph.Hkl_Cond(2, i), ph.Hkl_Cond(3, i));
      }
    } else if (std::abs(size) >= 15 && std::abs(size) <= 22) {
      List_Size_Harmonics(k, p, std::abs(size));
    }
  }
  // The strain model is described for one value of Str alone. The size block above does not depend
  // on that value, so a phase may list a size model and no strain model.
  if (ph.Str == Str_Profile_Strain && ph.Strain_Model != 0) {
    List_Line("(a,i2,a,/)", " => The ", ph.Strain_Model, "th model for strain is used");
    Write_Strain_Model_Info(ph.Strain_Model);
    // The description of model 7 refers to [S1,S2,S3]; those components are printed here, after
    // it, because the text writer receives the model number and not the phase.
    if (ph.Strain_Model == 7)
      List_Line("(a,3f8.4,/)", " => Microstrain axis: ", ph.Axial_Vector[1], ph.Axial_Vector[2], ph.Axial_Vector[3]);
  }
}

}  // namespace tarnvale
