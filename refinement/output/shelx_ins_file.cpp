// The refined structure of the first phase as a SHELX instruction file <code>.ins.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "metrics/displacements.h"
#include "output/final_writers.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/setup_state.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "spacegroups/orbits.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

namespace qy = quellix::system;
namespace qs = quellix::strings;

// Gives the size of the LATT number only; the caller adds the sign that tells whether the group is
// centrosymmetric.
int SHELX_Lattice_Number(char lattice) {
  switch (lattice) {
    case 'P': return 1;
    case 'A': return 5;
    case 'B': return 6;
    case 'C': return 7;
    case 'I': return 2;
    case 'R': return 3;
    case 'F': return 4;
    default: return 1;  // a lattice given by its own centring vectors
  }
}

}  // namespace

// Only phase 1 is written; n selects the wavelength and the species list. Unit 21 is not opened
// here directly, so it has to be the unit Open_Run_File connects for Program_Input.
void Write_SHELX_Ins_File(int n) {
  constexpr int unit = 21;
  Open_Run_File(run_file::Program_Input);
  // Leaving here keeps the writes below from going to a unit that was not opened.
  if (Run_Error) {
    Show_Stop_Warning(Run_Error_Message, 1);
    return;
  }
  const PCR_Phase_Type& ph = PCR_Phases[1];
  const auto& group = ph.Magnetic.SpG;
  const auto& cell = ph.Phase_Cell;

  std::string title(qs::Trim_Right(PCR.Title));
  if (title.rfind("COMM", 0) == 0) title = title.substr(4);
  qy::Write_Format_To_Unit(unit, "(a,a)", "TITL ", title);

  float lambda = PCR_Patterns[n].Lambda1;
  // Integrated-intensity data take their wavelength from the run settings instead of the pattern.
  if (std::abs(ph.Irf[n]) == Irf_Integrated || PCR.Cry == Cry_All_Integrated) lambda = PCR_Settings.SX_Lambda;
  qy::Write_Format_To_Unit(unit, "(a,f8.4,6f10.4)", "CELL ", lambda, cell.Lengths[0], cell.Lengths[1], cell.Lengths[2],
                           cell.Angles[0], cell.Angles[1], cell.Angles[2]);
  qy::Write_Format_To_Unit(unit, "(a,i4,6f10.4)", "ZERR ", 1, 0.001f, 0.001f, 0.001f, 0.0f, 0.0f, 0.0f);

  const int cen = ph.Magnetic.Cen;
  const int latt = SHELX_Lattice_Number(group.Lattice_Type);
  // SHELX reads a negative LATT as a structure without a centre of symmetry: a C lattice gives -7
  // when Cen is 1 and 7 otherwise.
  qy::Write_Format_To_Unit(unit, "(a,i3)", "LATT ", cen == 1 ? -latt : latt);
  const int nsym = ph.Magnetic.Nsym;
  // SHELX takes the identity as given, so the list starts at operator 2. Operator_Texts counts
  // from zero, hence i - 1, and the second condition keeps the loop within the texts there are.
  for (int i = 2; i <= nsym && i <= static_cast<int>(group.Operator_Texts.size()); ++i)
    qy::Write_Format_To_Unit(unit, "(a,a)", "SYMM ", qs::Fit_Text(group.Operator_Texts[i - 1], 50));

  // Cell content per species: one counter for every species the pattern can hold.
  const int lattice_points = std::max(group.Num_Centrings, 1);
  quellix::Slots<float, Max_Species> counts{};
  quellix::Slots<bool, Max_Species> met{};
  std::string sfac = "SFAC";
  int distinct = 0;
  const int nat = ph.Nat;
  for (int k = 1; k <= nat; ++k) {
    const int s = std::abs(Species_Of_Atom(k, n));
    // The species number indexes the slot arrays, so a value outside their range must not get past
    // this point.
    if (s < 1 || s > Max_Species) continue;
    // Occ is scaled by the number of general positions in the cell. With cen = 2, two lattice
    // points, nsym = 4 and Occ = 0.25 the atom adds 16 * 0.25 = 4 to its species.
    counts[s] += static_cast<float>(cen * lattice_points * nsym) * PCR_Atoms[k].Atom_Par[apar::Occ];
    // A species shared by several atoms enters SFAC once, at its first atom, while its count goes
    // on growing.
    if (!met[s]) {
      met[s] = true;
      ++distinct;
      sfac = std::string(qs::Trim_Right(sfac)) + "  " + qs::Fit_Text(Setup_State.Species_Lists[n].Species[s].Name, 4);
    }
  }
  qy::Write_Format_To_Unit(unit, "(a)", std::string(qs::Trim_Right(sfac)));
  std::vector<int> units;
  for (int s = 1; s <= distinct; ++s) units.push_back(static_cast<int>(counts[s]));
  // Without species the keyword stands alone, because a repeat count of zero would not make a
  // usable format.
  if (units.empty()) qy::Write_Format_To_Unit(unit, "(a)", "UNIT ");
  else qy::Write_Format_To_Unit(unit, "(a," + std::to_string(units.size()) + "i4)", "UNIT ", units);

  for (const char* fixed : {"HKLF 3", "OMIT  ", "L.S.  3 ", "WGHT  0.000 ", "FMAP  2  -3  28  60  0 ",
                            "GRID -2  -2  -2   2   2   2", "FVAR  1.0"})
    qy::Write_Format_To_Unit(unit, "(a)", fixed);

  if (nat >= 1) {
    const PCR_Atom_Type& first = PCR_Atoms[1];
    const int m1 = quellix::spacegroups::Get_Site_Multiplicity(
        {first.Atom_Par[apar::X], first.Atom_Par[apar::Y], first.Atom_Par[apar::Z]}, group);
    // The factor makes the first atom's occupation its site multiplicity over the group's
    // multiplicity, and the other atoms keep their ratio to it. For a group multiplicity of 8, Occ
    // = 0.5 and m1 = 4, g_occ is 4 and f is 1.
    const float g_occ = static_cast<float>(group.Multiplicity) * first.Atom_Par[apar::Occ];
    // An empty first site cannot normalise: the occupations are then written as given.
    const float f = g_occ != 0.0f && m1 > 0 ? static_cast<float>(m1) / g_occ : 1.0f;
    const bool rigid = std::abs(ph.Jbt) == Jbt_Rigid_Bodies;
    for (int k = 1; k <= nat; ++k) {
      const PCR_Atom_Type& a = PCR_Atoms[k];
      const int s = std::abs(Species_Of_Atom(k, n));
      const std::string label = qs::Fit_Text(a.Atom, 6);
      // Adding 10 tells SHELX to hold the occupation fixed: 10.5 means 0.5, not refined.
      const float sof = 10.0f + f * a.Atom_Par[apar::Occ];
      // Anisotropic values are written only for atoms with N_t equal to 2, and not in a rigid-body
      // phase; all others get one isotropic value.
      if (a.N_t != 2 || rigid) {
        // The divisor is 8 pi squared, which turns B into U: Biso = 0.79 gives about 0.01.
        qy::Write_Format_To_Unit(unit, "(a,1x,i2,1x,5f12.5)", label, s, a.Atom_Par[apar::X], a.Atom_Par[apar::Y],
                                 a.Atom_Par[apar::Z], sof, a.Atom_Par[apar::Biso] / 78.95683f);
      } else {
        const quellix::metrics::Aniso beta{a.Atom_Par[apar::bet11], a.Atom_Par[apar::bet22], a.Atom_Par[apar::bet33],
                                           a.Atom_Par[apar::bet12], a.Atom_Par[apar::bet13], a.Atom_Par[apar::bet23]};
        const quellix::metrics::Aniso u = quellix::metrics::Convert_Beta_to_U(beta, cell);
        // The closing equals sign is SHELX's continuation mark, so the next record has to follow
        // at once.
        qy::Write_Format_To_Unit(unit, "(a,1x,i2,1x,6f12.5,a)", label, s, a.Atom_Par[apar::X], a.Atom_Par[apar::Y],
                                 a.Atom_Par[apar::Z], sof, u[0], u[1], " = ");
        // The tensor is held as 11, 22, 33, 12, 13, 23, while SHELX expects 23, 13, 12 after 33;
        // hence the indices 5, 4, 3.
        qy::Write_Format_To_Unit(unit, "(a,4f12.5)", "          ", u[2], u[5], u[4], u[3]);
      }
    }
  }
  qy::Write_Format_To_Unit(unit, "(a)", "END  ");
  qy::Close_Unit(unit);
}

}  // namespace tarnvale
