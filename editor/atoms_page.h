// The atoms page of a phase described atom by atom (dialog 174) without its window: labels,
// types, positions, Biso and occupancy with their codes, the kind of thermal factor, the betas
// or special form-factor terms of grid 1354, and the spherical-harmonic form factors of the
// "SASH" atoms (grid 1355) in the records the control-file reader numbered.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "code_cells.h"
#include "model/pcr_phase_model.h"
#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Atoms_Dialog_Id = 174;
inline constexpr int Atoms_Grid_Id = 1353;
inline constexpr int Atoms_Terms_Grid_Id = 1354;
inline constexpr int Atoms_Sash_Grid_Id = 1355;
inline constexpr int Atoms_Count_Spinner = 1356;
inline constexpr const char* Atoms_Format = "(f10.5)";
inline constexpr const char* Atoms_Matrix_Format = "(f8.4)";
inline constexpr const char* Atoms_Help_Topic = "dialog_refphaatm1.htm";
inline constexpr int Max_Page_Atoms = 500;
// Options of column 13 and the thermal-factor kinds they stand for.
inline constexpr std::array<const char*, 4> Thermal_Options{"Isotropic", "Anisotropic", "SpecFormFactor",
                                                            "BIso -> BAniso"};
inline constexpr std::array<int, 4> Thermal_Kinds{0, 2, 4, -2};

// The block of one "SASH" atom: kind option (1 "Spherical", 2 "Cubic"), matrix rows, the number
// of coefficients and their index rows, as texts.
struct Sash_Block {
  int Atom = 0;    // atom of the phase, 1..
  int Record = 0;  // its form-factor record (the number the reader stored in the atom)
  int Kind = 0;
  // The texts start empty; no brace initialiser on these nested arrays (clang 14's parser crashes
  // on one when a block is default-constructed).
  std::array<std::array<std::string, 3>, 3> Matrix;
  std::string Terms;
  std::array<std::array<std::string, 12>, 3> Indices;
};

struct Atoms_Page {
  std::string Title;
  int Atoms_Before = 0;  // atoms of the phases before this one, counted at opening
  int Count = 0;         // spinner 1356
  bool Atoms_Enabled = false, Terms_Enabled = false, Sash_Enabled = false;
  bool Species_Editable = false;
  // Columns 1, 2 texts, 3..12 value and box pairs (period 2), 13 the option, 14 the species;
  // the option (1..4, 0 none shown) and the species are kept beside the grid.
  Code_Grid Atoms{Atoms_Grid_Id, 14, 0};
  quellix::Slot_Vector<int> Option = quellix::Slot_Vector<int>(0), Species = quellix::Slot_Vector<int>(0);
  // Grid 1354: one row per atom with option 2 or 3, in atom order (Terms_Atom(row)).
  Code_Grid Terms{Atoms_Terms_Grid_Id, 28, 0};
  quellix::Slot_Vector<int> Terms_Atom = quellix::Slot_Vector<int>(0);
  std::array<std::string, 14> Terms_Labels{};
  int Last_Terms = 0, Last_Sash = 0;
  std::vector<Sash_Block> Sash;
};

Atoms_Page Fill_Atoms_Page(int phase);
// Spinner 1356 changed: rows added cleared, rows beyond removed; the other grids follow the
// options of the rows kept.
void Atoms_Count_Changed(Atoms_Page& page, int phase, int count);
// A change inside grid 1353: Biso of anisotropic atoms shown 0 and read-only; when the number of
// anisotropic plus form-factor atoms changed, grid 1354 laid out again from the model.
void Atoms_Grid_Changed(Atoms_Page& page, int phase);
// "Refine Positions" (1269), "Refine B_iso" (1509), "Refine B_aniso" (1510), "Fix All" (1343).
void Atoms_Button(Atoms_Page& page, int button);
// Whether the Biso cell of a row is shown read-only (anisotropic atoms).
bool Atoms_Biso_Read_Only(const Atoms_Page& page, int row);
// The OK read-back of the page of a phase whose atoms follow the atoms_before atoms of the phases
// before it in the shared list: Nat, every atom and its terms, the form-factor records. Atoms of
// the later phases move with a changed count. False, nothing stored, with "Some cells are
// undefined (II)" or "(III)" for an unreadable cell, or a message for more atoms than the 830 of
// the model, more than 12 coefficients, or an atoms_before that is not where the phase's atoms
// start.
bool Read_Ref_Atoms(int phase, int atoms_before, const Atoms_Page& page, std::string& message);

// The atoms 1..count of a phase replaced by the given ones (slots 1..count): the later phases'
// atoms move with a changed count. False, nothing changed, with a message when all phases
// together would pass the 830 atoms of the model.
bool Replace_Phase_Atoms(int phase, const quellix::Slot_Vector<PCR_Atom_Type>& atoms, std::string& message);

// Helpers of the atoms pages: the model's atom i of a phase (a blank one past its atoms), a cell's
// text without leading and trailing blanks, and a cell read as a whole integer (false when not one).
PCR_Atom_Type Phase_Model_Atom(int phase, int i);
std::string Trimmed_Cell(const std::string& text);
bool Cell_Integer(const std::string& text, int& value);

}  // namespace tarnvale::editor
