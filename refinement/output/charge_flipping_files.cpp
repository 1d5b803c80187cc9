// Inputs of the outside charge-flipping program (<code>.spf) and of its density interpreter
// (edma.input) for the first phase.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "output/final_writers.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/setup_state.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "strings/substring_replacement.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

namespace qy = quellix::system;
namespace qs = quellix::strings;

// Writes the keyword inputs for Superflip and for EDMA, which interprets the density Superflip
// produces. Both writers take title, composition, cell and symmetry from the same helpers, so the
// two files agree on the crystal they describe. The crystal data come from phase 1, while the
// argument n selects the species list and the reflection file. A leading COMM is cut from the
// title.
std::string Title_Text() {
  std::string title(qs::Trim_Right(PCR.Title));
  if (title.rfind("COMM", 0) == 0) title = title.substr(4);
  return title;
}

// When no atom yields an element symbol, a line starting with # and holding a sample formula takes
// the place of the record, showing the user the form to fill in.
void Write_Composition_Record(int unit, int n) {
  const std::string text = Cell_Composition_Text(n);
  if (qs::Trim_Right(text).empty()) qy::Write_Format_To_Unit(unit, "(a)", "#composition C62 H46 N14 (cell content !)");
  else qy::Write_Format_To_Unit(unit, "(2a)", "composition ", std::string(qs::Trim_Right(text)));
}

void Write_Cell_And_Symmetry(int unit) {
  const PCR_Phase_Type& ph = PCR_Phases[1];
  const auto& cell = ph.Phase_Cell;
  qy::Write_Format_To_Unit(unit, "(a,6f10.4)", "cell ", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2],
                           cell.Angles[0], cell.Angles[1], cell.Angles[2]);
  qy::Write_Format_To_Unit(unit, "(a)", "");
  qy::Write_Format_To_Unit(unit, "(2a)", "# Space group  ", std::string(qs::Trim_Right(ph.Magnetic.SpG.HM_Symbol)));
  qy::Write_Format_To_Unit(unit, "(a)", "");
  qy::Write_Format_To_Unit(unit, "(a)", "symmetry");
  for (const std::string& op : ph.Magnetic.SpG.Operator_Texts)
    qy::Write_Format_To_Unit(unit, "(a)", Operator_Record_Text(op));
  qy::Write_Format_To_Unit(unit, "(a)", "endsymmetry");
}

}  // namespace

// Reads letters until the first other character or until two are taken, and fixes their case:
// "FE+3" gives "Fe" and "O2-" gives "O". A name that starts with a digit or sign gives an empty
// string, which the composition count skips.
std::string Species_Element_Symbol(std::string_view name) {
  const std::string t(qs::Trim_Left(qs::Trim_Right(name)));
  std::string s;
  for (char c : t) {
    // The cast matters: passing a negative char to the character tests is undefined.
    if (!std::isalpha(static_cast<unsigned char>(c)) || s.size() == 2) break;
    s += static_cast<char>(s.empty() ? std::toupper(static_cast<unsigned char>(c))
                                     : std::tolower(static_cast<unsigned char>(c)));
  }
  return s;
}

std::string Operator_Record_Text(std::string_view op) {
  // Each comma becomes two blanks, so the text grows by one character per comma, and that room is
  // reserved beforehand. "x,y,z" needs 5 + 2 = 7 and is padded to 48; an operator of 47 characters
  // with two commas gets 49.
  std::string text(qs::Trim_Right(op));
  const std::size_t commas = std::count(text.begin(), text.end(), ',');
  // The record is 48 characters, or as long as the operator needs once its commas are two blanks.
  text.resize(std::max<std::size_t>(48, text.size() + commas), ' ');
  std::string warning;
  qs::Replace_Substring(text, ",", "  ", warning);
  return text;
}

std::string Cell_Composition_Text(int n) {
  const PCR_Phase_Type& ph = PCR_Phases[1];
  const auto& group = ph.Magnetic.SpG;
  // The number of general positions in the cell: centre, centrings and operators multiplied. Two
  // iron atoms with Occ 0.5 and a factor of 8 add 4 each and are written as Fe8. A centring count
  // of 0 is taken as 1, so it cannot cancel the content.
  const float factor = static_cast<float>(ph.Magnetic.Cen * std::max(group.Num_Centrings, 1) * ph.Magnetic.Nsym);
  // Per element in the order the atoms first use it: the species of one element (ions of several
  // charges) count together.
  std::vector<std::pair<std::string, float>> content;
  for (int k = 1; k <= ph.Nat; ++k) {
    // The species number may carry a sign, so its magnitude is used as the index; numbers outside
    // 1 to Max_Species are passed over.
    const int s = std::abs(Species_Of_Atom(k, n));
    if (s < 1 || s > Max_Species) continue;
    const std::string symbol = Species_Element_Symbol(Setup_State.Species_Lists[n].Species[s].Name);
    if (symbol.empty()) continue;
    auto it = std::find_if(content.begin(), content.end(), [&](const auto& e) { return e.first == symbol; });
    if (it == content.end()) {
      content.emplace_back(symbol, 0.0f);
      // The iterator is fetched again because growing the vector can move its elements.
      it = content.end() - 1;
    }
    // Indexed by k with no offset, which holds only because the atoms of the first phase come
    // first in the list.
    it->second += factor * PCR_Atoms[k].Atom_Par[apar::Occ];
  }
  std::string text;
  for (const auto& [symbol, count] : content) {
    text += "  " + symbol + std::string(qs::Trim_Left(qy::Write_Format("(i4)", static_cast<int>(count))));
  }
  return text;
}

// The order of the calls is the order of the records in the file. The reflections are not copied
// in: the fbegin record names the Fourier file of pattern n, which must therefore be written by
// the time Superflip runs.
void Write_Superflip_File(int n) {
  constexpr int unit = Superflip_Unit;
  Open_Run_File(run_file::Superflip);
  // Returns before the first record, as the unit is not open after a failure.
  if (Run_Error) {
    Show_Stop_Warning(Run_Error_Message, 1);
    return;
  }
  const auto line = [](const char* text) { qy::Write_Format_To_Unit(unit, "(a)", text); };
  line("# Superflip input file from Tarnvale");
  line("");
  qy::Write_Format_To_Unit(unit, "(a,a)", "title ", Title_Text());
  for (const char* t :
       {"perform CF", "terminal yes", "# keywords describing the file output", "", "outputfile superflip.xplor",
        "outputformat xplor", "", "# keywords describing crystallographic data", "", "dimension 3", "realdimension 3",
        "voxel  AUTO"})
    line(t);
  Write_Cell_And_Symmetry(unit);
  for (const char* t :
       {"", "# keywords influencing the algorithm", "", "derivesymmetry yes", "searchsymmetry average", "delta AUTO",
        "weakratio   0.00", "biso        2.500", "randomseed  AUTO", "maxcycles 10000", "normalize no"})
    line(t);
  Write_Composition_Record(unit, n);
  for (const char* t :
       {"polish yes", "coverage yes", "convergencemode normal       0.80", "expandedlog no", "bestdensities 1",
        "repeatmode  1", "", "# Reflection list, as intensities (F**2)", "", "dataformat shelx"})
    line(t);
  // The Fourier reflection file the final output wrote for this pattern.
  qy::Write_Format_To_Unit(unit, "(2a)", "fbegin  ", Fourier_Reflection_File_Name(n));
  line("endf");
  qy::Close_Unit(unit);
}

// Its inputfile must stay the same name as the outputfile set in Write_Superflip_File, because
// that density map is what EDMA reads.
void Write_EDMA_Input(int n) {
  constexpr int unit = EDMA_Unit;
  Open_Run_File(run_file::EDMA);
  if (Run_Error) {
    Show_Stop_Warning(Run_Error_Message, 1);
    return;
  }
  const auto line = [](const char* text) { qy::Write_Format_To_Unit(unit, "(a)", text); };
  line("# EDMA input file from Tarnvale");
  line("");
  qy::Write_Format_To_Unit(unit, "(a,a)", "title ", Title_Text());
  for (const char* t : {"# keywords describing the file output", "", "inputfile superflip.xplor",
                        "outputbase superflip", "export edma.ins", "centerofcharge yes"})
    line(t);
  // Comes ahead of the keyword "numberofatoms composition", which refers to this record for the
  // atoms to look for.
  Write_Composition_Record(unit, n);
  for (const char* t :
       {"numberofatoms composition", "plimit 1.5 sigma", "", "# keywords describing crystallographic data"})
    line(t);
  Write_Cell_And_Symmetry(unit);
  qy::Close_Unit(unit);
}

}  // namespace tarnvale
