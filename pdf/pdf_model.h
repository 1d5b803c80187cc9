// The PDF model: patterns, phases, their structures and the job switches of a Pelgrin run,
// read from one keyword file by Read_PDF_Input.
//
// Per-pattern and per-phase tables are numbered from 1 as the keyword file numbers its blocks
// (N + 1 entries, entry 0 unused); the fixed tables hold 21 phase and 11 pattern entries.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"
#include "structures/structure_file_frame.h"
#include "system/one_based.h"

namespace pelgrin {

inline constexpr int Max_Phases = 20;
inline constexpr int Max_Patterns = 10;
inline constexpr int Max_ORX_Commands = 15;

// One observed (or calculated) G(r) pattern. The arrays hold at least Npts elements.
struct PDF_Pattern_Type {
  std::string Title;       // [180]
  std::string Pdf_File;    // [140]
  std::string Pdf_Format;  // [140]
  int Npts = 0;
  int Radiation = 0;  // 0 X-rays, 1 neutrons
  float Weight = 1.0f;
  std::array<float, 3> Modif{0.95f, 10.0f, 0.0f};
  float Qbroad = 0, Qdamp = 0, Sig_Qbroad = 0, Sig_Qdamp = 0;
  float Qmax = 0;
  float Rmin = 0.1f, Rmax = 20.0f, Step = 0.01f;
  float Ymin = 0, Ymax = 0;
  float Scale = 1.0f, Sig_Scale = 0;
  float Sum_Abs_Gobs = 0;
  std::vector<float> X, Y, Ycalc, Sigma;
  bool Qmax_Large = false;
  bool Modif_Given = false;
};

// The PDF settings of one phase.
struct PDF_Phase_Type {
  std::string Title;       // [140]
  std::string Pairs_File;  // [140]
  std::string Debug_File;  // [140]
  std::string Formula;     // [140]
  int N_Pairs = 0;
  int Debug_Unit = 6;
  int Size_N = 0;
  std::array<int, 3> Supcel{1, 1, 1};
  float Conc = 1.0f, Sig_Conc = 0;
  float Dns = -1.0f;
  float Num_Dens = 0;
  quellix::Slot_Vector<float> Mean_Scatt;  // per pattern, entry 0 unused
  float Delta1 = 0, Delta2 = 0;
  float Rcut = 0;
  float Sratio = 1.0f;
  float Sig_Delta1 = 0, Sig_Delta2 = 0;
  float Size = 0, Sig_Size = 0;
  float Sharpf = 1.0f, Sig_Sharpf = 0;
  bool Pairs_Out = false;
  bool Debug = false;
  // The unit cell the super-cell was built from (the phase's cell before SUPCEL).
  quellix::metrics::Cell_Type Unit_Cell;
};

// ---- module state of the PDF program

inline int Lun_Out = 1;
inline quellix::structures::File_Lines_Type XTD_Lines;
inline int N_Patterns = 0;
inline int N_Phases = 0;
// Line numbers (from 1) of the block starts; the entry after the last block holds the number
// of lines + 1, so that every block ends at the line before the next entry and the last block
// ends at the last line of the file.
inline quellix::Slots<int, Max_Patterns + 1> Pattern_First_Line{};  // 1..N_Patterns + 1
inline quellix::Slots<int, Max_Phases + 1> Phase_First_Line{};      // 1..N_Phases + 1
// Per pattern (from 1) whether it takes part in the run: 1 or 0, a char so that each flag is a
// real reference.
inline quellix::Slot_Vector<char> Pattern_Active;
inline quellix::Slot_Vector<PDF_Pattern_Type> PDF_Patterns;
inline float R_Min_All = 0.0f, R_Max_All = 0.0f;
inline int Max_Global_Iter = 1;
inline bool No_Write_Sigma = false;
inline bool Just_Calc = false;
inline quellix::Slot_Vector<quellix::metrics::Cell_Type> Phase_Cell;
inline quellix::Slot_Vector<quellix::spacegroups::Spg_Type> Phase_SpG;
inline quellix::Slot_Vector<quellix::atoms::Atom_List_Type> Phase_Atoms;
inline quellix::Slot_Vector<quellix::atoms::Atom_List_Type> Supercell_Atoms;
// Per phase and generated atom: the operator (1 = identity) that produced the unit-cell atom it
// copies, and the asymmetric-unit atom (from 1) it descends from.
inline quellix::Slot_Vector<quellix::Slot_Vector<int>> Supercell_Op;
inline quellix::Slot_Vector<quellix::Slot_Vector<int>> Supercell_Parent;
inline quellix::Slot_Vector<PDF_Phase_Type> PDF_Phases;
inline quellix::Slots<std::string, Max_Phases> Sharp_Model;
inline quellix::Slots<int, Max_Phases> Sharp_Dist_Set{};
inline quellix::Slots<bool, Max_Phases> Sharpf_Given{};
inline bool Write_Dist_Sharp = false;
inline quellix::Slots<std::string, Max_Phases> Restr_File;
inline quellix::Slots<bool, Max_Phases> Restr_Active{};
inline quellix::Slots<quellix::structures::File_Lines_Type, Max_Phases> Restr_Lines;
inline quellix::Slots<bool, Max_Phases> NoRest_Angl{}, NoRest_Dist{};
inline int N_ORX_Cmd = 0;
inline quellix::Slots<std::string, Max_ORX_Commands> ORX_Cmd;
inline bool List_Supercell = false;

// Returns the model to the state of a program start.
void Reset_PDF_Model();

// Reads code + ".xtd" into the model; ok is false when the model could not be read (the
// structure-file module's message tells why). Unusable input ends the run through Stop_Program.
void Read_PDF_Input(std::string_view code, std::string_view mode, bool& ok);

// Total of Multip x occupancy over the asymmetric-unit atoms: the atoms of one unit cell.
float Unit_Cell_Atom_Count(int phase);

}  // namespace pelgrin
