// The values of the data-reduction dialog (dialog 102) as texts, flags and option positions, made
// from Red_Input for showing, and read back into it with the dialog's checks. The window only
// moves these values into and out of its fields.
#pragma once

#include <string>
#include <vector>

#include "red_input.h"

namespace wsorbane {

struct Red_Dialog_Values {
  std::string Code, Title;
  bool Powder = false;
  std::string Cell, Spg, Wavelength;  // a blank wavelength is an unset one
  std::string Input_File;
  int Format_Option = 1;  // the format code + 1
  std::string Transf;
  bool Friedel = true;
  std::string Scale = "1.0000";
  std::string Kvec;
  bool Domain = false;
  bool Twin = false;
  std::string Twin_Name, Diffractometer, Twin_Spg;
  int Twin_Type_Option = 1;
  int Domains = 0;
  std::vector<std::string> Domain_Cells;  // one text of nine numbers per domain
  std::string UB, UB_Transf;
};

// The ten items of the "Format:" list.
extern const char* const Format_Items[10];

// The values shown for the record; the domain box keeps its shown state when the record's
// domain flag is on without a propagation vector.
Red_Dialog_Values Red_Dialog_From_Record(const Red_Input_Type& d, bool domain_shown);
// The values read into Red_Input with the checks, in the dialog's order: the first failing
// check's message (the record keeps what came before it), or blank when all pass.
std::string Record_From_Dialog(const Red_Dialog_Values& v);
// The count of numbers in a text as the dialog counts them, and the numbers.
int Numbers_In(const std::string& text, std::vector<float>& numbers);

}  // namespace wsorbane
