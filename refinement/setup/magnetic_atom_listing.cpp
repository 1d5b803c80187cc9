// Initial-parameter listing of the atoms of magnetic phases and of their form-factor models.
#include "setup/magnetic_atom_listing.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/setup_output.h"
#include "base/setup_state.h"
#include "setup/site_symmetry.h"
#include "strings/fixed_text.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

using quellix::strings::Fit_Text;

// Writes the starting values and refinement codes of a magnetic phase's atoms to the listing.
// List_Magnetic_Atoms prints the heading of the phase's model, then has each atom's site values
// stored and hands the atom to the writer for its Jbt: moments, displacement waves or form
// factors. The writers take runs of consecutive slots from Atom_Par and Atom_Codes, so a line of
// codes stands under the values it belongs to. The form-factor writers also look up records in the
// shared Form_Factor_Records by the atom's Spc.
std::vector<float> Values(const PCR_Atom_Type& a, int first, int n) {
  return {a.Atom_Par.begin() + first, a.Atom_Par.begin() + first + n};
}
// Takes the same first slot and count as Values, which keeps codes and values in step. first + n
// must stay within the array, as nothing is checked here.
std::vector<float> Codes(const PCR_Atom_Type& a, int first, int n) {
  return {a.Atom_Codes.begin() + first, a.Atom_Codes.begin() + first + n};
}

// The keywords whose Spc points into Multipole_Records; SASH is absent because it has a table of
// its own.
bool Is_Model_Keyword(const std::string& key) {
  return key == "MULT" || key == "DIPO" || key == "QUAD" || key == "HXAP" || key == "DISP";
}

void Heading(const PCR_Phase_Type& ph) {
  const int jbt = ph.Jbt;
  const char* const initial = " => Initial parameters ==>";
  // The order of the tests matters: the special cases (Hel = 2 for -Jbt_Magnetic, basis functions
  // for Jbt_Magnetic) come before the general test of the same Jbt, which would otherwise take
  // them. A Jbt that matches nothing gets no heading.
  if (jbt == Jbt_Conical || jbt == -Jbt_Conical) {
    List_Line("(/,a,/,a,/,a)", initial,
              " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ",
              "                            THETA       PHI       P11       P13       P14       P15       P12");
  } else if (jbt == -Jbt_Magnetic && ph.Hel == 2) {
    List_Line("(/,a,/,a,/,a)", initial,
              " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi",
              "                            Phi       Theta    unused       b11       b22      b33    Mag-Phase");
  } else if (jbt == -Jbt_Magnetic) {
    List_Line("(/,a,/,a,/,a)", initial,
              " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr",
              "                             Moi       Phi       Thi       b11       b22      b33    Magnetic Phase");
  } else if (jbt == Jbt_Magnetic && ph.Isy == Isy_Basis_Functions) {
    List_Line("(/,a,/,a,/,a)", " => Initial parameters (Ci-> Coefficients of basis vectors) ==>",
              " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 ",
              "                              C4        C5        C6        C7        C8       C9     MagPhase");
  } else if (jbt == Jbt_Magnetic) {
    List_Line("(/,a,/,a,/,a)", initial,
              " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr",
              "                             Mxi       Myi       Mzi       b11       b22      b33    Magnetic Phase");
  } else if (jbt == Jbt_Nuclear_Magnetic || jbt == -Jbt_Nuclear_Magnetic) {
    List_Line("(/,a,/,a)", initial,
              " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult");
  } else if (jbt == Jbt_Modulated || jbt == -Jbt_Modulated) {
    List_Line("(/,a,/,a)", initial,
              " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult ");
  }
}

// Moment or Fourier-component atoms (Jbt 1, -1, 5, -5).
void Moment_Atom(const PCR_Phase_Type& ph, const PCR_Atom_Type& a) {
  // Eight consecutive slots from X fill the columns from x to the third moment component; the
  // other seven parameters follow on a second pair of lines.
  List_Line("(1x,a,1x,a,3x,i4,2x,i2,1x,8f10.5)", Fit_Text(a.Atom, 6), Fit_Text(a.Typ, 4), a.Mag, a.Vek,
            Values(a, apar::X, 8));
  List_Line("(17x,a,8f10.2)", "Codes: ", Codes(a, apar::X, 8));
  // Each label is seven characters wide, like "Codes: ", so the numbers of both lines stay in the
  // same columns. The conical label wins over the blank one.
  std::string label = " Imm-> ";
  if (ph.Jbt == Jbt_Conical || ph.Jbt == -Jbt_Conical) label = "P9-15->";
  else if (ph.Isy == Isy_Basis_Functions || ph.Hel == 2) label = "       ";
  const auto& p = a.Atom_Par;
  const auto& c = a.Atom_Codes;
  // These seven slots are named one by one, so the line doesn't depend on Iz, bet33 and Mphas
  // being neighbours in the array.
  List_Line("(17x,a,7f10.5)", label, p[apar::Ix], p[apar::Iy], p[apar::Iz], p[apar::bet11], p[apar::bet22],
            p[apar::bet33], p[apar::Mphas]);
  List_Line("(17x,a,7f10.5)", "Codes: ", c[apar::Ix], c[apar::Iy], c[apar::Iz], c[apar::bet11], c[apar::bet22],
            c[apar::bet33], c[apar::Mphas]);
}

// Block k starts 7(k - 1) slots after FF1: the second at FF1 + 7, and five blocks run to FF1 + 34.
void Form_Factor_Blocks(const PCR_Atom_Type& a, int blocks) {
  for (int k = 1; k <= blocks; ++k) {
    List_Line("(17x,a,7f10.5)", "Formf: ", Values(a, apar::FF1 + 7 * (k - 1), 7));
    List_Line("(17x,a,7f10.5)", "Codes: ", Codes(a, apar::FF1 + 7 * (k - 1), 7));
  }
}

void Moment_Lines(const PCR_Atom_Type& a) {
  List_Line("(16x,a,7f10.5)", "Mag Par ", Values(a, apar::Rx, 7));
  List_Line("(17x,a,7f10.2)", "Codes: ", Codes(a, apar::Rx, 7));
}

void Beta_Lines(const PCR_Atom_Type& a) {
  List_Line("(17x,a,6f10.5)", "Betas: ", Values(a, apar::bet11, apar::Beta_Count));
  List_Line("(17x,a,6f10.2)", "Codes: ", Codes(a, apar::bet11, apar::Beta_Count));
}

// Atoms with displacement waves (Jbt 15, -15).
void Modulated_Atom(const PCR_Atom_Type& a, int multiplicity) {
  List_Line("(1x,a,1x,a,3x,i4,2x,i2,1x,5f10.5,2i4,i5)", Fit_Text(a.Atom, 6), Fit_Text(a.Typ, 4), a.Mag, a.Vek,
            Values(a, apar::X, 5), a.N_t, a.Nki, multiplicity);
  List_Line("(17x,a,5f10.2)", "Codes: ", Codes(a, apar::X, 5));
  // N_t selects a single kind of extra lines here, so 3 and 5 give moments alone. Form_Factor_Atom
  // reads the same numbers differently, and the two must not be merged.
  if (a.N_t == 4) Form_Factor_Blocks(a, 2);
  else if (a.N_t == 1 || a.N_t == 3 || a.N_t == 5) Moment_Lines(a);
  else if (a.N_t == 2) Beta_Lines(a);
  // The atom line shows Nki as stored, but the loop is held to the wave table, since w indexes
  // Dep, Dvek and the wave slots. Zero or a negative count prints no waves.
  for (int w = 1; w <= std::clamp(a.Nki, 0, Max_Modulation_Waves); ++w) {
    List_Line("(17x,a,7f10.5,2i4)", "depla: ", Values(a, apar::Wave_First(w), apar::Wave_Slot_Count), a.Dep[w],
              a.Dvek[w]);
    List_Line("(17x,a,7f10.2)", "Codes: ", Codes(a, apar::Wave_First(w), apar::Wave_Slot_Count));
  }
}

// The description of an orbital or multipolar model and its local frame.
void Model_Description(const std::string& key, const Multipole_Record& r) {
  // Exponents is read from index 1: six entries for MULT, two for DISP, one for the others. The
  // last branch takes any remaining keyword as DISP, so callers must first filter with
  // Is_Model_Keyword.
  const auto& e = r.Exponents;
  if (key == "MULT") {
    for (const char* line :
         {" Scattering density approximated by multipolar development ",
          " List of 32 coefficients read:", "     A(00+), Zed(s1), B(00+), Zed(s2), A(11+), A(11-), A(10+)",
          "     Zed(1),  A(22+), A(22-),  A(21+), A(21-), A(20+), Zed(2)",
          "     A(33+),  A(33-), A(32+),  A(32-), A(31+), A(31-), A(30-)",
          "     Zed(3),  A(44+), A(44-),  A(43+), A(43-), A(42+), A(42-)", "     A(41+),  A(41-), A(40+),  Zed(4)"})
      List_Line("(2x,a)", line);
    List_Line("(2x,a,6i3)", " Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", e[1], e[2], e[3], e[4], e[5],
              e[6]);
  } else if (key == "DIPO") {
    for (const char* line : {" Scattering density from a p-orbital (l=1) ", " List of 6+1 coefficients read:",
                             "     Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff"})
      List_Line("(2x,a)", line);
    List_Line("(2x,a,i3)", " Radial Model (n):", e[1]);
  } else if (key == "QUAD") {
    for (const char* line : {" Scattering density from a d-orbital (l=2) ", " List of 10+1 coefficients read:",
                             "          Occ, A(22+),   A(22-), Phi(22-), A(21+), Phi(21+), A(21-)",
                             "     Phi(21-), A(20+), Phi(20+), Zeff"})
      List_Line("(2x,a)", line);
    List_Line("(2x,a,i3)", " Radial Model (n):", e[1]);
  } else if (key == "HXAP") {
    for (const char* line : {" Scattering density from a f-orbital (l=3) ", " List of 14+1 coefficients read:",
                             "     Occ,      A(33+),   A(33-), Phi(33-),   A(32+), Phi(32+),   A(32-)",
                             "     Phi(32-), A(31+), Phi(31+),   A(31-), Phi(31-),   A(30+), Phi(30+)", "     Zeff"})
      List_Line("(2x,a)", line);
    List_Line("(2x,a,i3)", " Radial Model (n):", e[1]);
  } else {  // DISP
    for (const char* line : {" Scattering density from a hybrid sp-orbital ", " List of 8+1 coefficients read:",
                             "          Occ,  A(11+),   A(11-), Phi(11-),   A(10+), Phi(10+),   A(00+)",
                             "     Phi(00+), Zeff(p),  Zeff(s)"})
      List_Line("(2x,a)", line);
    List_Line("(2x,a,2i3)", " Radial Model (np, ns):", e[1], e[2]);
  }
  // A frame defined through neighbouring atoms is shown as its stored input text; any other frame
  // is shown as a rotation angle and axis.
  if (r.Neighbour_Frame) {
    List_Line("(2x,a)", " Local cartesian axes obtained from the following info: ");
    List_Line("(2x,a)", " -> V1 V2  Atoms 1->4 : " + std::string(quellix::strings::Trim_Right(r.Neighbour_Line)));
  } else {
    List_Line("(2x,a)", " Rotation to local cartesian axes: ");
    List_Line("(15x,a,f8.4,a,3f8.4)", " -> Angle: ", r.Local_Angle, "    -> Axis: ", r.Local_Axis[0], r.Local_Axis[1],
              r.Local_Axis[2]);
  }
}

// Atoms of nuclear-and-magnetic phases (Jbt 10, -10).
void Form_Factor_Atom(const PCR_Atom_Type& a, int multiplicity) {
  List_Line("(1x,a,1x,a,3x,i4,2x,i2,1x,5f10.5,i8,2i5)", Fit_Text(a.Atom, 6), Fit_Text(a.Typ, 4), a.Mag, a.Vek,
            Values(a, apar::X, 5), a.N_t, a.Spc, multiplicity);
  List_Line("(17x,a,5f10.2)", "Codes: ", Codes(a, apar::X, 5));
  // The kinds overlap: 1 gives moments, 2 betas, 3 both, 4 form factors, 5 betas and form factors.
  // An atom with 5 thus skips the moment lines, prints its betas and goes on past the return to
  // the blocks.
  const int icod = a.N_t;
  if (icod == 1 || icod == 3) Moment_Lines(a);
  if (icod == 2 || icod == 3 || icod == 5) Beta_Lines(a);
  if (icod != 4 && icod != 5) return;
  const std::string key = Fit_Text(a.Typ, 4);
  // MULT has 32 coefficients and needs five blocks of seven, 35 slots; the other types show two
  // blocks, 14 slots.
  Form_Factor_Blocks(a, key == "MULT" ? 5 : 2);
  // The keyword decides which table Spc indexes. The range is tested here for the multipole
  // records because Model_Description receives a reference, while List_SASH_Block tests the number
  // itself.
  if (key == "SASH") {
    List_SASH_Block(a.Spc);
  } else if (Is_Model_Keyword(key) && a.Spc >= 1 && a.Spc <= Max_Form_Factor_Records) {
    Model_Description(key, Form_Factor_Records.Multipole_Records[a.Spc]);
  }
}

}  // namespace

void List_Structural_Atom_Extras(const PCR_Atom_Type& a) {
  // The sign of N_t is dropped, so -4 lists the same lines as 4. Kind 5 passes both tests and
  // prints betas before form factors; kinds 0 and 1 add nothing.
  const int kind = std::abs(a.N_t);
  if (kind == 2 || kind == 3 || kind == 5) Beta_Lines(a);
  if (kind != 4 && kind != 5) return;
  Form_Factor_Blocks(a, 2);
  if (Fit_Text(a.Typ, 4) == "SASH") List_SASH_Block(a.Spc);
}

void List_SASH_Block(int r) {
  if (r < 1 || r > Max_Form_Factor_Records) return;
  const SASH_Record& s = Form_Factor_Records.SASH_Records[r];
  List_Line("(2x,a,a,a,i3)", "Symmetry Adapted Spherical Harmonics: ", Fit_Text(s.SASH_Type, 4),
            "   Number of coefficients: ", s.N_Terms);
  List_Line("(2x,a)", "Transformation matrix to local cartesian axes: ");
  for (int i = 0; i < 3; ++i) List_Line("(15x,3f10.4)", s.Rotation[i][0], s.Rotation[i][1], s.Rotation[i][2]);
  // The heading shows the stored number of terms, whereas the index lines stop at the size of the
  // Indices table.
  const int n = std::clamp(s.N_Terms, 0, Max_SASH_Terms);
  // Trailing blanks would make the comparisons below fail, so they are cut off first.
  const std::string type(quellix::strings::Trim_Right(s.SASH_Type));
  // The indices are flattened term by term and the format regroups them: terms (2,0,1) and (2,2,1)
  // become 2 0 1 2 2 1 and print as two triples. klj uses just the first two indices of a term,
  // and another type prints no index line.
  std::vector<int> v;
  if (type == "ylmp") {
    for (int t = 1; t <= n; ++t)
      for (int j = 0; j < 3; ++j) v.push_back(s.Indices[t][j]);
    List_Line("(2x,a,12(3i3,2x))", "Indices of ylmp (l,m,p): ", v);
  } else if (type == "klj") {
    for (int t = 1; t <= n; ++t)
      for (int j = 0; j < 2; ++j) v.push_back(s.Indices[t][j]);
    List_Line("(2x,a,12(2i3,2x))", "Indices of Klj (l,j): ", v);
  }
}

void List_Magnetic_Atoms(int k) {
  PCR_Phase_Type& ph = PCR_Phases[k];
  Heading(ph);
  // Atoms of all phases share one array: with an offset of 12, the phase's first atom is
  // PCR_Atoms[13]. Setup_State uses the same number.
  const int offset = Atom_Offset(k);
  const int ajbt = std::abs(ph.Jbt);
  for (int i = 1; i <= ph.Nat; ++i) {
    const int atom = offset + i;
    const PCR_Atom_Type& a = PCR_Atoms[atom];
    // One of these calls has to run before the multiplicity is read below, because it stores that
    // value for the atom.
    if (ajbt == Jbt_Nuclear_Magnetic) List_Site_Symmetry(k, atom);
    else Store_Site_Values(k, atom);
    const int m = Setup_State.Site_Multiplicity[atom];
    if (ajbt == Jbt_Nuclear_Magnetic) {
      Form_Factor_Atom(a, m);
    } else if (ajbt == Jbt_Modulated) {
      Modulated_Atom(a, m);
    } else {
      Moment_Atom(ph, a);
      // As the reader marks it: an atom without a vector number uses the first vector.
      const int vector = a.Vek == 0 ? 1 : a.Vek;
      // An atom with Mag set and Vek = 0 marks vector 1; numbers outside the table mark nothing.
      // Marks are only set here, not cleared, and atoms of the nuclear-magnetic and modulated
      // branches don't reach this line.
      if (a.Mag != 0 && vector >= 1 && vector <= Max_Vector_Slots) ph.Magnetic.Mag_K_Used[vector] = 1;
    }
  }
}

}  // namespace tarnvale
