// The structure-plot input file (.sch) of a phase.
#include "output/structure_plot_file.h"

#include <cctype>
#include <string>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;
namespace qs = quellix::strings;

namespace {

// Writes one phase's structure-plot input as text records on a single unit, in one of two keyword
// layouts picked by Jvi. Lattice_Index runs before either layout, because it sets the current
// lattice, and the second layout later reads that lattice's centring count. The first layout lets
// the space-group symbol carry the symmetry, while the second spells out operators and centring
// copies. The table below, indexed by lattice number, supplies the DUPL text for those copies;
// slot 0 is a filler so that P is 1.
const char* const Centring_Records[] = {"",
                                        "X, Y, Z            ",
                                        "X, 1/2+Y, 1/2+Z    ",
                                        "1/2+X, Y, 1/2+Z    ",
                                        "1/2+X, 1/2+Y, Z    ",
                                        "1/2+X, 1/2+Y, 1/2+Z"};

bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The lattice index (1 P .. 7 F, 8 other) and letter of a phase; sets the current lattice.
int Lattice_Index(const Magnetic_Phase_Model& m, char& letter) {
  // Has to run first: the error flag and the lattice index read next are results of this call. A
  // failed symbol gives 8, whose letter is Z; an index outside 1 to 8 falls back to P.
  quellix::spacegroups::Make_Centring_Vectors(std::string(1, Phase_Lattice_Letter(m)));
  const int index = quellix::spacegroups::Symmetry_Error_Flag ? 8 : quellix::spacegroups::Current_Lattice_Index;
  const char* letters = " PABCIRFZ";
  letter = index >= 1 && index <= 8 ? letters[index] : 'P';
  return index;
}

}  // namespace

void Write_Structure_Plot_File(int phase) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  Open_Run_File(run_file::Structure_Plot, 0, phase);
  if (Run_Error) {
    Show_Stop_Warning(Run_Error_Message, 1);
    return;
  }
  const int u = 18;
  // Atoms of all phases share one array, and i counts from 1, so the first atom of this phase is
  // at offset + 1.
  const int offset = Atom_Offset(phase);
  const std::string name70 = qs::Fit_Text(ph.Phase_Name, 70);
  const std::string symbol20 = qs::Fit_Text(ph.Magnetic.SpG_Symbol, 20);
  const auto& L = ph.Phase_Cell.Lengths;
  const auto& A = ph.Phase_Cell.Angles;
  char letter = 'P';
  // Called for both layouts: Jvi 2 needs the letter, the other one needs the index and the
  // centring count it leaves behind.
  const int index = Lattice_Index(ph.Magnetic, letter);
  if (ph.Jvi == 2) {
    // The title ends in the lattice letter of the phase itself.
    Write_Format_To_Unit(u, "(a)", "TITL " + name70 + "   " + std::string(1, letter));
    Write_Format_To_Unit(u, "(a,6f10.4)", "CELL ", L[0], L[1], L[2], A[0], A[1], A[2]);
    Write_Format_To_Unit(u, "(a)", "SPGR " + symbol20);
    for (const char* r :
         {"FORM 4", "VIEW 1 0 0", "XYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20", "OCTA 90 10 2.1 0.1", "TETR 109 10 1.7 0.36",
          "SHAD -1 ", "BZRR 3.25 !Put here the correct information", "PARA 1 1 1 1 1 1 1 3.3", "END"}) {
      Write_Format_To_Unit(u, "(a)", r);
    }
    for (int i = 1; i <= ph.Nat; ++i) {
      const PCR_Atom_Type& a = PCR_Atoms[offset + i];
      // The tests on l[1] and l[2] rely on the label being fitted to four characters.
      std::string l = qs::Fit_Text(a.Atom, 4);
      std::string element, number;
      // Splits a label into element and number. "O1" has a digit second, giving "O" and "1";
      // "Fe12" gives "Fe" and "12"; "Fe" has no digit, so its tail becomes " 1" and the atom is
      // numbered 1.
      if (Digit(l[1])) {
        element = l.substr(0, 1);
        number = l.substr(1, 3);
      } else {
        if (!Digit(l[2])) l.replace(2, 2, " 1");
        element = l.substr(0, 2);
        number = l.substr(2, 2);
      }
      Write_Format_To_Unit(u, "(a,3f10.5)", element + " " + number, a.Atom_Par[apar::X], a.Atom_Par[apar::Y],
                           a.Atom_Par[apar::Z]);
    }
  } else {
    Write_Format_To_Unit(u, "(a)", "TITL " + name70);
    Write_Format_To_Unit(u, "(a)", "Remark: " + symbol20);
    Write_Format_To_Unit(u, "(a,6f10.4)", "CELL ", L[0], L[1], L[2], A[0], A[1], A[2]);
    if (ph.Nat < 1) Write_Format_To_Unit(u, "(a)", "");
    for (int i = 1; i <= ph.Nat; ++i) {
      const PCR_Atom_Type& a = PCR_Atoms[offset + i];
      Write_Format_To_Unit(u, "(a,a,1x,3f10.5)", "ATOM ", qs::Fit_Text(a.Atom, 6), a.Atom_Par[apar::X],
                           a.Atom_Par[apar::Y], a.Atom_Par[apar::Z]);
    }
    const auto& ops = ph.Magnetic.SpG.Operators;
    // Takes the smaller of the declared count and the stored operators, so the loop cannot index
    // past the vector.
    const int nsym = ph.Magnetic.Nsym < static_cast<int>(ops.size()) ? ph.Magnetic.Nsym : static_cast<int>(ops.size());
    for (int s = 0; s < nsym; ++s) {
      const auto& op = ops[s];
      // Thirteen values in the order the format repeats them: the keyword, then for each row its
      // translation followed by three rotation terms.
      std::vector<quellix::system::Format_Value> v;
      v.emplace_back("SYMM ");
      for (int i = 0; i < 3; ++i) {
        v.emplace_back(op.Translation[i]);
        for (int j = 0; j < 3; ++j) v.emplace_back(op.Rotation[i][j]);
      }
      quellix::system::Write_Format_Unit(u, "(a,3(f12.6,3i4))", v);
    }
    if (ph.Magnetic.Cen == 2) Write_Format_To_Unit(u, "(a)", "DUPL  1-X,1-Y,1-Z");
    // Centring copies are written only for a non-primitive lattice. F (7) has three extra points,
    // which are the A, B and C records 2 to 4; R (6) has two of its own; index 8 gets none.
    if (quellix::spacegroups::Current_Num_Centrings > 1) {
      if (index >= 1 && index <= 5) {
        Write_Format_To_Unit(u, "(a)", std::string("DUPL ") + Centring_Records[index]);
      } else if (index == 6) {
        Write_Format_To_Unit(u, "(a)", "DUPL 1/3+X, 2/3+Y, 2/3+Z");
        Write_Format_To_Unit(u, "(a)", "DUPL 2/3+X, 1/3+Y, 1/3+Z");
      } else if (index == 7) {
        for (int r = 2; r <= 4; ++r) Write_Format_To_Unit(u, "(a)", std::string("DUPL ") + Centring_Records[r]);
      }
    }
    for (const char* r : {"BOX    0.05  0.05  0.05", "ADD", "END"}) Write_Format_To_Unit(u, "(a)", r);
  }
  quellix::system::Close_Unit(u);
}

}  // namespace tarnvale
