// The Symmetry dialog (148) of a phase without its window: the symbol, the mode of the
// operators (generated from the symbol, typed by the user, or with basis functions), the three
// pages (operators, magnetic and displacement rotations, representations and basis functions)
// filled from the phase's symmetry lines or from the built group, and OK storing them.
#pragma once

#include <string>
#include <vector>

#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Laue_Items = 14;
inline constexpr int Symmetry_Mode_Items = 3;
inline constexpr int Basis_Function_Limit = 9;  // range of the field 1251
inline constexpr const char* Symmetry_Phase_Format = "(f8.3)";

const char* Laue_Text(int item);
const char* Symmetry_Mode_Text(int item);

// One operator cell of grid 1237, or one row of the rotation and basis-function grids. The
// text shown is kept beside the line it came from, so that a row left as shown stores its
// line unchanged.
struct Symmetry_Row {
  int Num = 0;
  std::string Text;
  std::string Phase;  // rotation grids: the phase column
  bool TR = false;    // operator cells: the time-reversal box
  std::string Original, Shown_Text, Shown_Phase;
};

struct Symmetry_Controls {
  int Phase = 0, Jbt = 0;
  // Working copies.
  std::string Symbol, Opening_Symbol;
  int Isy = 0, Nsym = 0, MagMat = 0, DepMat = 0;
  int Opening_Isy = 0;  // the phase's mode when the dialog opened
  int Mode_Item = 1;    // list 1236
  bool Automatic_Button = false;
  bool Operators_Tab = false, Rotations_Tab = false, Basis_Tab = false;
  // Page 145.
  int Laue_Item = 0;
  bool Centric = false;
  int Operator_Count = 0;  // field 1234
  bool Page_Fields = false, Operators_Grid = false, Operators_Read_Only = false;
  quellix::Slot_Vector<Symmetry_Row> Operators;  // operators 1..n, slot 0 unused
  bool TR_Enabled = false, Inversion_TR = false, Inversion_Enabled = false;
  // Page 149.
  bool Magnetic_Count_Enabled = false, Displacement_Count_Enabled = false;
  bool Magnetic_Grid = false, Displacement_Grid = false;
  quellix::Slot_Vector<Symmetry_Row> Magnetic, Displacement;  // rows 1.., slot 0 unused
  // Page 150.
  int Basis_Count = 0;                // field 1251
  quellix::Slot_Vector<int> Ci_Item;  // rows 1..: 1 "Real", 2 "Imaginary"
  bool Ci_Grid = false;
  int Irreps_Count = 0;  // field 1250
  bool Complex = false;  // box 1252
  bool Basis_Grid = false;
  quellix::Slot_Vector<Symmetry_Row> Basis;  // rows 1..: Real rows odd, Imag rows even
};

// The pages from the working copies (mode 1 and 2 of a file are shown as -1 and -2, their
// operators and matrices in text form).
void Show_Symmetry_Pages(Symmetry_Controls& c, int iph, int jbt, int isy, const std::string& symbol, int nsym,
                         int magmat, int depmat);
void Show_Symmetry_Operators(Symmetry_Controls& c, int iph, int jbt, int isy, const std::string& symbol);

Symmetry_Controls Open_Phase_Symmetry(int iph, int jbt);
// List 1236 changed to item 1..3 (the symbol as it stands in field 1233).
void Symmetry_Mode_Changed(Symmetry_Controls& c, int item, const std::string& symbol);
// "Symm.Op. Automatic".
void Symmetry_Automatic(Symmetry_Controls& c, const std::string& symbol);
// A count field changed: 1234, 1240, 1249, 1250, 1251 (rows added blank, kept rows kept), or
// the box 1252.
void Symmetry_Count_Changed(Symmetry_Controls& c, int field, int value);

// OK: everything checked first (an operator, rotation or basis function left blank or not
// readable gives "Symmetry Operators undefined"; a symbol the group cannot be built from, and
// more lines or operators than a phase holds, are named), then stored. Empty when stored.
std::string Store_Phase_Symmetry(const Symmetry_Controls& c);

}  // namespace tarnvale::editor
