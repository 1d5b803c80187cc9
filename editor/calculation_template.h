// The simple calculation template (dialog 213) without its window: what its two pages show of
// the model, the store of its OK (radiation, resolution source), and the zeroing of a phase's
// instrumental profile values once a resolution file supplies them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/parameter_slots.h"

namespace tarnvale::editor {

// The profile-parameter slots of a phase that hold the instrumental part of the peak shape:
// U, V, W, X, Y, GauSiz, Asy1..Asy4, the Lorentzian strain, U2, V2, W2, Ur, Vr, Wr, Etar0 and
// the time-of-flight shifts of alph0t, beta0t, alph1t, beta1t (in a time-of-flight pattern the
// first of them hold the instrumental sigma, gamma, alpha and beta shifts).
inline constexpr std::array<int, 22> Instrumental_Profile_Slots{
    par::U,      par::V,        par::W,      par::X,      par::Y,      par::G_Size, par::Asym1,  par::Asym2,
    par::Asym3,  par::Asym4,    par::LorStr, par::U_Lam2, par::V_Lam2, par::W_Lam2, par::U_Rght, par::V_Rght,
    par::W_Rght, par::EtaRght0, par::Alph0t, par::Beta0t, par::Alph1t, par::Beta1t};
// Sets those values of phase ph in pattern p to 0; their refinement codes are left alone.
void Zero_Instrumental_Profile_Values(int ph, int p);

// Radiation radios 1377, 1379, 1384 (1..3) and resolution radios 1245, 1450 (false, true).
struct Template_Controls {
  int Radiation = 1;
  bool Use_Resolution_File = false;
  std::string Resolution_Name;  // field 1370
};

struct Template_Atom_Row {
  std::string Name, Type;
  std::array<double, 5> Values{};  // X, Y, Z, B, Occ
};

// What the pages show of phase 1 (pattern 1): the cell, the group symbol and the atoms.
struct Template_View {
  std::array<double, 6> Cell{};
  std::string Symbol;
  std::vector<Template_Atom_Row> Atoms;
};
Template_View Show_Template_Model();

// The model an OK without an import starts from: a reset one-phase, one-pattern model in the
// single-pattern form, titled "COMM " when it has no title.
void Make_Minimal_Template_Model();

// OK: checks first (a blank resolution-file name: "Instrumental Resolution File is neccesary...";
// a named file that cannot be read), then, only when all passes, stores the minimal model when
// nothing was shown, New_Model, Ls2 4, Job and Uni, the resolution file with its kind and values
// (the instrumental profile values of phase 1 zeroed, Npr 9 or 10 for kinds 5 and 6) and Prf 3.
// False, with the model unchanged and the message set, when the OK is refused.
bool Store_Simple_Calculation(const Template_Controls& controls, bool shown, std::string& message);

// The name "Browse" gives for a chosen file: ".irf" appended when the file part has no ".".
std::string Template_Resolution_Name(const std::string& chosen);

}  // namespace tarnvale::editor
