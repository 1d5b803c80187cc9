// The atoms page of a phase refined through symmetry-mode amplitudes (dialog 115) without its
// window: the atom grids of the standard page, the phase's polarisation vectors and the mode
// amplitudes with their codes and output switches.
#pragma once

#include <string>
#include <vector>

#include "atoms_page.h"
#include "code_cells.h"

namespace tarnvale::editor {

inline constexpr int Symmetry_Modes_Dialog_Id = 115;
inline constexpr const char* Modes_Format = "(f11.6)";

struct Symmetry_Modes_Page {
  Atoms_Page Atoms;      // grids 1028 and 1064, as on the standard page
  int Vector_Count = 0;  // spinner 1062
  bool Vectors_Enabled = true;
  Code_Grid Vectors{1065, 7, 0};     // Nm, Atm, Irrep, Vx, Vy, Vz, Coeff (texts)
  int Amplitude_Count = 0;           // spinner 1061
  Code_Grid Amplitudes{1066, 4, 0};  // label, amplitude, box, ORX output
};

Symmetry_Modes_Page Fill_Symmetry_Modes_Page(int phase);
// Spinner 1356 changed: as on the standard page, and the vector grid is disabled.
void Symmetry_Modes_Count_Changed(Symmetry_Modes_Page& page, int phase, int count);
void Symmetry_Modes_Vectors_Changed(Symmetry_Modes_Page& page, int count);
void Symmetry_Modes_Amplitudes_Changed(Symmetry_Modes_Page& page, int count);
// "Refine Mode Amplitudes" (1060) / "Fix All" (1063) of the amplitude grid.
void Symmetry_Modes_Amplitude_Button(Symmetry_Modes_Page& page, int button);
// OK: the atoms, then the phase's own block of polarisation vectors (the other phases' blocks
// kept), then the amplitudes (Furth follows them). False, nothing stored, with "Some cells are
// undefined (II)", "(III)" or "(IV)" for an unreadable cell of the atoms, vectors or amplitudes.
// atoms_before is the number of atoms of the phases before this one, as for Read_Ref_Atoms.
bool Read_Ref_Atoms_Symmetry_Modes(int phase, int atoms_before, const Symmetry_Modes_Page& page, std::string& message);

}  // namespace tarnvale::editor
