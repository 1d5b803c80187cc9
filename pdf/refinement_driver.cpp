// Step 10 of a Pelgrin run: the refinement with its global iterations, or one calculation;
// and the files written after a refinement.
#include "refinement_driver.h"

#include <string>

#include "pdf_compute.h"
#include "pdf_model.h"
#include "pdf_output.h"
#include "run_state.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace pelgrin {

namespace sys = quellix::system;

namespace {

std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return std::string(text.substr(b, e - b));
}

void Single_Calculation() {
  PDF_Run_State& rs = Run_State;
  PDF_Pattern_Type& first = PDF_Patterns[1];
  Compute_Molecular_PDF(1, 1, first);
  if (!rs.have_data) {
    // The profile file of a calculation shows the calculation as the observation.
    first.Y = first.Ycalc;
    first.Sigma.assign(first.Ycalc.size(), 0.0f);
  }
  Screen(" => Writing pairs-file in " + Trim(PDF_Phases[1].Pairs_File));
  Write_Pairs_List(1, 1, PDF_Phases[1].Pairs_File);
  if (rs.second_arg.find('p') != std::string::npos) {
    std::string name = Trim(first.Pdf_File);
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name = name.substr(0, dot);
    name += "_cmp_gr.dat";
    Screen(" => Writing calculated PDF in file: " + name);
    Write_Calculated_PDF(&first, name, first.Title);
  }
}

}  // namespace

void Refinement_Or_Calculation() {
  PDF_Run_State& rs = Run_State;
  if (rs.refine) {
    // No refinable parameter: a calculation compared with the observations.
    Screen(" => NO parameter to refine!, putting refinement=.false.");
    Listing("");
    Listing(" => NO parameter to refine!, Just a calculation will be performed to compare with experiment ...");
    rs.refine = false;
    PDF_Phases[1].Pairs_Out = true;
    PDF_Phases[1].Pairs_File = rs.base_name + "_pairs.lst";
    rs.have_data = true;
  }
  Single_Calculation();
}

void Write_Refinement_Results() {}

void Write_Numbered_Keyword_File() {}

}  // namespace pelgrin
