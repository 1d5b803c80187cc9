// The results file of a sequential refinement (.seq): one block of lines per refinement, read by
// line position from the first block's layout; the quantities it offers, the choices of the
// plot dialog, and the generic graph filled from them.
//
// Arrays are 1-based (slot 0 unused); lines are numbered from 1 as in Generic_Reading().
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/one_based.h"

namespace vistrell {

inline constexpr int Max_Sequential_Curves = 40;

struct Sequential_Results {
  int N_Refinements = 0;
  quellix::Slot_Vector<std::pair<int, int>> Refinement_Lines;  // first and last line of each block
  int N_Phases = 0;
  int N_Param_Names = 0;
  // Temperature/order, chi-square, three a phase (named <quantity>_ph<k> when there are more
  // phases than one), then the refined parameters; 50 characters each.
  quellix::Slot_Vector<std::string> Param_Names;
  // Check boxes per quantity (1 ticked): x quantity, drawn as a curve, error bars, markers,
  // legend.
  quellix::Slot_Vector<int> X_Choice, Y_Choice, E_Choice, M_Choice, L_Choice;
};

Sequential_Results& Sequential();

// Reads and analyses the file: its blocks, the first block's counts and the names of the
// quantities; the choices cleared with the order/temperature as x. A blank Title of the generic
// graph takes the NEW_REFINEMENT text. status 0, or 1 after an error box.
void Parse_Sequential_Refinements(std::string_view file_name, int& status);

// What the plot dialog gives at OK: the plot type ("polyl", "histo" or "polar"), the three
// texts, and the choices read back (the markers and error bars only for "polyl").
struct Sequential_Dialog_Result {
  std::string Plot_Type = "polyl";
  std::string Title, Legend_X, Legend_Y;
  quellix::Slot_Vector<int> X_Choice, Y_Choice, E_Choice, M_Choice, L_Choice;
};

// A change of the x grid's tick in row: that row is the only one left ticked (it keeps the
// state given).
void Sequential_Tick_X(quellix::Slot_Vector<int>& x_choice, int row, int state);
// A tick of a curve in row: refused (false, the tick removed) when it would be the 41st.
bool Sequential_Tick_Curve(quellix::Slot_Vector<int>& y_choice, int row, int state);

// Takes the dialog's result into the choices and the generic graph, then fills the graph's
// values: x from the x quantity (the order number when no x row is ticked), one curve per
// ticked quantity (the cell volume when none is).
void Accept_Sequential_Choices(const Sequential_Dialog_Result& result);
void Fill_Sequential_Graph();

// Value and standard deviation of quantity q in refinement r (0 for a missing line).
std::pair<float, float> Sequential_Value(int q, int r);

}  // namespace vistrell
