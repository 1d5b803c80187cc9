// Atom lines of commensurate modulated phases: position, form factor, betas or moment, and one
// pair of lines per modulation wave, with the propagation vectors the waves use.
#include <cctype>
#include <cstdlib>
#include <string>

#include "pcr/atom_line_support.h"
#include "model/pcr_phase_model.h"
#include "pcr/phase_line_input.h"
#include "pcr/phase_readers.h"

namespace tarnvale {

namespace {

// Types whose form factor is a complex multiplier with parameters from 19 on.
bool Is_Object_Or_SASH_Type(const std::string& typ) {
  std::string t = typ.substr(0, 4);
  for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return t == "SASH" || t == "SPHE" || t == "ELLI" || t == "CYLI" || t == "PARA";
}

}  // namespace

void Read_Modulated_Atom_Lines(int ph, int nat, int s) {
  Magnetic_Phase_Model& m = PCR_Phases[ph].Magnetic;
  const int f_nvk = PCR_Phases[ph].Nvk;
  m.Mod_K_Used[0] = 1;
  for (int i = 1; i <= nat; ++i) {
    const int a = s + i;
    PCR_Atom_Type& atom = PCR_Atoms[a];
    auto& p = atom.Atom_Par;
    auto& c = atom.Atom_Codes;
    // The label takes up to six characters, as the model and the writer hold it.
    if (!Read_Data_Line("64iifffffii", atom.Atom, atom.Typ, atom.Mag, atom.Vek, p[apar::X], p[apar::Y], p[apar::Z],
                        p[apar::Biso], p[apar::Occ], atom.N_t, atom.Nki))
      return;
    // The waves take the parameters from 19 on, which an object or SASH form factor also takes.
    if (atom.Nki > 0 && Is_Object_Or_SASH_Type(atom.Typ)) {
      Set_Reader_Error(" Atom " + atom.Atom + " of Phase: " + Int_Text(ph, 3) +
                           " cannot be both modulated and an object or SASH form factor",
                       Check_Line_Message());
      return;
    }
    if (atom.Nki > Max_Modulation_Waves) {
      Set_Reader_Error(" Too many modulation waves (Nki) for atom " + atom.Atom + " of Phase: " + Int_Text(ph, 3) +
                           " # limited to: " + Int_Text(Max_Modulation_Waves, 3),
                       Check_Line_Message());
      return;
    }
    const int first_line = quellix::strings::FindFMT_Line_Number;
    Take_Atom_Comment(a);
    Warn_Coordinates(ph, a, true);
    if (!Check_Biso_And_Occupation(a, first_line)) return;
    if (!Read_Data_Line("fffff", c[apar::X], c[apar::Y], c[apar::Z], c[apar::Biso], c[apar::Occ])) return;
    if (!Mark_Magnetic_Vector(ph, a, first_line)) return;
    const int nt = atom.N_t;
    if (nt == 4 || nt == 5) {
      if (!Read_Form_Factor_Rounds(a, 2)) return;
      if (nt == 5 && !Read_Beta_Block(a)) return;
    } else if (nt == 2) {
      if (!Read_Beta_Block(a)) return;
    } else if (nt != 0) {
      if (!Read_Data_Line("fffffff", p[apar::Rx], p[apar::Ry], p[apar::Rz], p[apar::Ix], p[apar::Iy], p[apar::Iz],
                          p[apar::Mphas]))
        return;
      if (!Check_Moments(a, quellix::strings::FindFMT_Line_Number)) return;
      if (!Read_Data_Line("fffffff", c[apar::Rx], c[apar::Ry], c[apar::Rz], c[apar::Ix], c[apar::Iy], c[apar::Iz],
                          c[apar::Mphas]))
        return;
    }
    for (int j = 1; j <= atom.Nki; ++j) {
      const std::size_t k = apar::Wave_First(j);
      const std::size_t w = j;
      if (!Read_Data_Line("fffffffii", p[k], p[k + 1], p[k + 2], p[k + 3], p[k + 4], p[k + 5], p[k + 6], atom.Dep[w],
                          atom.Dvek[w]))
        return;
      if (!Read_Data_Line("fffffff", c[k], c[k + 1], c[k + 2], c[k + 3], c[k + 4], c[k + 5], c[k + 6])) return;
      // A wave with Dep 0 displaces nothing. Any other wave needs a displacement-matrix set and
      // a propagation vector of the phase: the structure factor indexes both tables with them.
      if (atom.Dep[w] == 0) continue;
      const int vectors = f_nvk * (PCR_Phases[ph].Nvk_Negative == 'Y' ? 2 : 1);
      if (atom.Dep[w] < 1 || atom.Dep[w] > m.DepMat) {
        Set_Reader_Error(" Wrong displacement-matrix set (Dep) of atom " + atom.Atom + " in Phase: " + Int_Text(ph, 3) +
                             " # limited to: " + Int_Text(m.DepMat, 3),
                         Check_Line_Message());
        return;
      }
      if (atom.Dvek[w] < 1 || atom.Dvek[w] > vectors || atom.Dvek[w] > Max_Vector_Slots) {
        Set_Reader_Error(
            " Wrong propagation vector number (Dvek) of atom " + atom.Atom + " in Phase: " + Int_Text(ph, 3),
            Check_Line_Message());
        return;
      }
      m.Mod_K_Used[atom.Dvek[w]] = 1;
    }
  }
}

}  // namespace tarnvale
