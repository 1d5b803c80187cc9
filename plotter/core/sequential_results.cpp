// The results file of a sequential refinement and the generic graph made of it.
#include "sequential_results.h"

#include <algorithm>
#include <cmath>

#include "generic_graph.h"
#include "messages/message_boxes.h"
#include "strings/keyword_readers.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"

namespace vistrell {

namespace qs = quellix::strings;
namespace qm = quellix::messages;

namespace {

// The quantities are numbered from 1: the temperature or file order, the global chi-squared, three
// rows a phase, then the refined parameters. The choice vectors use the same numbers.
Sequential_Results results;
int x_quantity = 1;  // the x row taken at OK; 0: none ticked, the order number is used

// Line numbers start at 1. A number outside the file gives a blank line, so callers may step past
// the end without a check of their own.
const std::string& Line(int l) {
  static const std::string blank;
  const Generic_Reading_State& r = Generic_Reading();
  return l >= 1 && l <= r.N_Lines ? r.File_Lines[l - 1] : blank;
}

// The first four words of a line (missing ones blank) and the line's word count.
int Words(const std::string& line, std::vector<std::string>& words) {
  std::vector<std::string> found;
  std::size_t from = 0;
  while (true) {
    from = line.find_first_not_of(' ', from);
    if (from == std::string::npos) break;
    const std::size_t end = std::min(line.find(' ', from), line.size());
    found.push_back(line.substr(from, end - from));
    from = end;
  }
  // Four slots are filled whatever the line holds, so callers can index them freely. The returned
  // count covers the whole line, which lets Parse refuse a line of five words.
  words.assign(4, std::string());
  for (std::size_t w = 0; w < 4 && w < found.size(); ++w) words[w] = found[w];
  return static_cast<int>(found.size());
}

// A word as a real; 0 for a word that is not one.
float To_Real(const std::string& word) {
  std::vector<float> reals(1);
  std::vector<int> integers(1);
  int count = 0;
  qs::GETNUM(word, reals, integers, count);
  // The reader's error state is cleared here, so a word that is not a number leaves no error
  // behind for later string calls.
  qs::Reset_String_Error();
  return count == 1 && std::isfinite(reals[0]) ? reals[0] : 0.0f;
}

// The one number after a keyword searched from line `from` to `last`; the keyword's line, or 0
// when it is missing or not followed by exactly one number (a count within 0..1e6).
int Keyword_Count(int from, int last, std::string_view keyword, int& value) {
  std::string text;
  const int line = Generic_Keyword_Line(from, last, keyword, text);
  if (line == 0) return 0;
  std::vector<float> reals(2);
  std::vector<int> integers(2);
  int count = 0;
  qs::GETNUM(text, reals, integers, count);
  qs::Reset_String_Error();
  // The range is checked before the conversion to int, and value is left alone on failure. The
  // upper limit also keeps three times the phase count within an int.
  if (count != 1 || !std::isfinite(reals[0]) || reals[0] < 0.0f || reals[0] > 1.0e6f) return 0;
  value = static_cast<int>(reals[0]);
  return line;
}

// Returning false lets Parse show the message, set the status and leave in one statement.
bool Fail(std::string_view message, int& status) {
  qm::Show_Error_Box(message);
  status = 1;
  return false;
}

// The tables are built in a local object and moved into results at the end, so a refused file does
// not leave them half filled.
bool Parse(std::string_view file_name, int& status) {
  Load_Generic_Lines(file_name);
  const Generic_Reading_State& r = Generic_Reading();
  if (r.N_Lines < 1) return Fail("No lines could be read", status);

  std::vector<int> starts;
  for (int l = 1; l <= r.N_Lines; ++l) {
    std::string head = qs::Make_Lower_Case(std::string(qs::Trim_Blanks(Line(l))));
    if (head.rfind("new_ref", 0) == 0) starts.push_back(l);
  }
  if (starts.empty()) return Fail("No Sequential Blocks were found!", status);
  Sequential_Results parsed;
  parsed.N_Refinements = static_cast<int>(starts.size());
  parsed.Refinement_Lines.Resize(parsed.N_Refinements, {0, 0});
  // A block runs to the line before the next start, the last one to the end of the file. Starts at
  // 3 and 40 in a file of 60 lines give 3 to 39 and 40 to 60.
  for (std::size_t b = 0; b < starts.size(); ++b)
    parsed.Refinement_Lines[static_cast<int>(b) + 1] = {starts[b],
                                                        b + 1 < starts.size() ? starts[b + 1] - 1 : r.N_Lines};

  // The names and counts come from the first block alone. Sequential_Value applies them to the
  // other blocks, which must therefore have the same layout.
  const auto [first, last] = parsed.Refinement_Lines[1];
  Generic_Graph_Type& g = Generic_Graph();
  // A title already set is kept. Otherwise it is the header line without its first word, or blank
  // when that word stands alone.
  if (qs::Trim_Blanks(g.Title).empty()) {
    // The text names the refinement's data file: kept whole, however long its path.
    std::string text(qs::Trim_Blanks(Whole_Generic_Line(first)));
    const std::size_t cut = text.find(' ');
    g.Title = cut == std::string::npos ? std::string() : std::string(qs::Trim_Blanks(text.substr(cut)));
  }

  int numpar = 0, npatt = 0;
  // Each search starts at the line of the keyword before it, so NUMPAR, N_PATT and NPHASE must
  // come in this order. The number of patterns is checked but not stored.
  const int numpar_line = Keyword_Count(first, last, "NUMPAR", numpar);
  if (numpar_line == 0) return Fail("Error reading the number of Parameters!", status);
  const int npatt_line = Keyword_Count(numpar_line, last, "N_PATT", npatt);
  if (npatt_line == 0) return Fail("Error reading the number of Patterns!", status);
  const int nphase_line = Keyword_Count(npatt_line, last, "NPHASE", parsed.N_Phases);
  if (nphase_line == 0) return Fail("Error reading the number of Phases!", status);
  std::string text;
  int chi_line = Generic_Keyword_Line(nphase_line, last, "GLOBAL_CHI_2", text);
  // Without the keyword, the line after NPHASE is taken as the chi-squared line, since the phase
  // rows are counted from it.
  if (chi_line == 0) chi_line = nphase_line + 1;

  // Parameter lines that cannot all stand in the block are refused before any room is made.
  if (numpar > last - first) return Fail("Error reading the Plot Parameters!", status);
  // Three lines a phase (R_Bragg, cell volume, weight fraction); with more than one phase each
  // name carries its phase number, as the refined parameters' names do.
  const int phase_rows = 3 * parsed.N_Phases;
  if (phase_rows > last - first) return Fail("Error reading the Phase Parameters!", status);
  if (numpar > last - first) return Fail("Error reading the Plot Parameters!", status);
  // Two phases and five parameters give 2 + 6 + 5 = 13 names.
  parsed.N_Param_Names = 2 + phase_rows + numpar;
  parsed.Param_Names.Resize(parsed.N_Param_Names);
  parsed.Param_Names[1] = "Temperature/File Order";
  parsed.Param_Names[2] = "Global Chi**2";
  std::vector<std::string> words;
  for (int p = 1; p <= phase_rows; ++p) {
    if (chi_line + p > last || Words(Line(chi_line + p), words) != 4)
      return Fail("Error reading the Phase Parameters!", status);
    // The name ends before a colon, if there is one. With two phases, row 4 gets (4 - 1) / 3 + 1 =
    // 2 and so the ending "_ph2".
    std::string name = words[1].substr(0, words[1].find(':'));
    if (parsed.N_Phases > 1) name += "_ph" + std::to_string((p - 1) / 3 + 1);
    parsed.Param_Names[2 + p] = std::move(name);
  }
  const int params = chi_line + phase_rows;
  for (int p = 1; p <= numpar; ++p) {
    if (params + p > last || Words(Line(params + p), words) != 4)
      return Fail("Error reading the Plot Parameters!", status);
    parsed.Param_Names[2 + phase_rows + p] = words[1].substr(0, 50);
  }
  for (auto* choice : {&parsed.X_Choice, &parsed.Y_Choice, &parsed.E_Choice, &parsed.M_Choice, &parsed.L_Choice})
    choice->Resize(parsed.N_Param_Names, 0);
  parsed.X_Choice[1] = 1;
  results = std::move(parsed);
  x_quantity = 1;
  status = 0;
  return true;
}

// The dialog's vector may be shorter or longer than the list of quantities. The result has the
// length of the list, with 0 for rows not supplied and 1 for a nonzero tick.
quellix::Slot_Vector<int> Fitted(const quellix::Slot_Vector<int>& choice) {
  quellix::Slot_Vector<int> out(results.N_Param_Names, 0);
  for (int q = 1; q <= out.Last() && q <= choice.Last(); ++q) out[q] = choice[q] != 0 ? 1 : 0;
  return out;
}

}  // namespace

Sequential_Results& Sequential() { return results; }

void Parse_Sequential_Refinements(std::string_view file_name, int& status) { Parse(file_name, status); }

// The x quantity is a single choice, so the other ticks are cleared first. Unticking the chosen
// row leaves none, which Accept_Sequential_Choices turns into the order number.
void Sequential_Tick_X(quellix::Slot_Vector<int>& x_choice, int row, int state) {
  for (int q = 1; q <= x_choice.Last(); ++q) x_choice[q] = 0;
  if (row >= 1 && row <= x_choice.Last()) x_choice[row] = state;
}

bool Sequential_Tick_Curve(quellix::Slot_Vector<int>& y_choice, int row, int state) {
  if (row < 1 || row > y_choice.Last()) return false;
  y_choice[row] = state;
  // The count includes the new tick, and slot 0 is skipped because it is no quantity. One tick too
  // many is taken back.
  const auto ticked = std::count_if(y_choice.begin() + 1, y_choice.end(), [](int c) { return c != 0; });
  if (ticked > Max_Sequential_Curves) {
    qm::Show_Info_Box("Maximum number of curves attained!");
    y_choice[row] = 0;
    return false;
  }
  return true;
}

std::pair<float, float> Sequential_Value(int q, int r) {
  if (r < 1 || r > results.N_Refinements || q < 0 || q > results.N_Param_Names) return {0.0f, 0.0f};
  // Values sit at fixed distances from the block's first line: quantity 1 at first + 4, quantity 2
  // at first + 5, the first phase row at first + 6.
  const int first = results.Refinement_Lines[r].first;
  std::vector<std::string> words;
  if (q == 0) {
    // The refinement's order number.
    Words(Line(first + 4), words);
    return {To_Real(words[1]), 0.0f};
  }
  // PARVAL, GLOBAL_CHI_2, three lines a phase, then the refined parameters.
  Words(Line(first + q + 3), words);
  float value = 0.0f;
  // The third word is the value unless it is blank or exactly "0.0000"; then the second word, the
  // order number, stands in. "PARVAL 3 295.0" gives 295 and "PARVAL 3 0.0000" gives 3.
  if (q == 1) value = To_Real(words[2] == "0.0000" || words[2].empty() ? words[1] : words[2]);
  else if (q == 2) value = To_Real(words[1]);
  else value = To_Real(words[2]);
  // The word beside R_Bragg is the phase's R_F, not a deviation of R_Bragg.
  const float sigma = q >= 3 && (q > 2 + 3 * results.N_Phases || (q - 3) % 3 != 0) ? To_Real(words[3]) : 0.0f;
  // With two phases, quantities 3 and 6 carry no deviation, while 4, 5, 7, 8 and those from 9 on
  // take it from the fourth word.
  return {value, sigma};
}

void Accept_Sequential_Choices(const Sequential_Dialog_Result& result) {
  Generic_Graph_Type& g = Generic_Graph();
  g.Plot_Type = result.Plot_Type;
  g.Title = result.Title;
  g.Legend_X = result.Legend_X;
  g.Legend_Y = result.Legend_Y;
  results.X_Choice = Fitted(result.X_Choice);
  // Zero stays when no x row is ticked, and Sequential_Value then returns the order number. With
  // several ticks the first row wins.
  x_quantity = 0;
  for (int q = 1; q <= results.N_Param_Names; ++q)
    if (results.X_Choice[q] != 0) {
      x_quantity = q;
      break;
    }
  results.L_Choice = Fitted(result.L_Choice);
  // Other plot types leave the marker and error-bar choices as they were.
  if (g.Plot_Type == "polyl") {
    results.M_Choice = Fitted(result.M_Choice);
    results.E_Choice = Fitted(result.E_Choice);
  }
  results.Y_Choice = Fitted(result.Y_Choice);
  int ticked = 0;
  for (int q = 1; q <= results.N_Param_Names; ++q) {
    int& c = results.Y_Choice[q];
    // Ticks beyond the limit are dropped in row order, so the first ones remain.
    if (c != 0 && ++ticked > Max_Sequential_Curves) c = 0;
  }
  // With nothing ticked the graph would be empty, so row 4 is shown, the first phase's cell volume
  // when there is a phase.
  if (ticked == 0 && results.N_Param_Names >= 4) results.Y_Choice[4] = 1;
  Fill_Sequential_Graph();
}

void Fill_Sequential_Graph() {
  Generic_Graph_Type& g = Generic_Graph();
  const int n = results.N_Refinements;
  int plots = 0;
  for (int q = 1; q <= results.N_Param_Names; ++q) plots += results.Y_Choice[q] != 0;
  plots = std::min(plots, Max_Generic_Plots);
  g.N_Plots = plots;
  g.N_Points.fill(0);
  for (int i = 1; i <= Max_Generic_Plots; ++i) g.N_Points[i] = n;
  // The arrays must be sized for n points and the final number of plots before the loops below
  // write to them.
  g.Allocate(n, plots);
  g.Show_Legend.fill(false);
  g.Markers.fill(false);
  g.Error_Bars.fill(false);
  for (int r = 1; r <= n; ++r) {
    const float x = Sequential_Value(x_quantity, r).first;
    for (int i = 1; i <= plots; ++i) g.X(r, i) = x;
  }
  int j = 0;
  // Here q runs over the quantities and j over the curves: ticks at rows 4 and 7 fill curves 1 and
  // 2. The flags and names must therefore be read by q and stored by j.
  for (int q = 1; q <= results.N_Param_Names && j < plots; ++q) {
    const std::size_t s = q;
    if (results.Y_Choice[s] == 0) continue;
    ++j;
    const std::size_t p = j;
    g.Show_Legend[p] = results.L_Choice[s] != 0;
    g.Markers[p] = results.M_Choice[s] != 0;
    g.Error_Bars[p] = results.E_Choice[s] != 0;
    g.Plot_Name[p] = results.Param_Names[s].substr(0, 40);
    for (int r = 1; r <= n; ++r) {
      const auto [value, sigma] = Sequential_Value(q, r);
      g.Y(r, j) = value;
      g.Sigma(r, j) = sigma;
    }
  }
}

}  // namespace vistrell
