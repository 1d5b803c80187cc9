// The generic graph record and the generic data file (.gdf) reader.
#include "generic_graph.h"

#include <algorithm>
#include <cmath>

#include "messages/message_boxes.h"
#include "strings/keyword_readers.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"

namespace vistrell {

namespace qs = quellix::strings;
namespace qm = quellix::messages;

namespace {

Generic_Graph_Type graph;
Generic_Reading_State reading;

constexpr std::size_t Line_Length = 132;
constexpr std::size_t Name_Length = 40;

// The cut comes before the trimming, so that blanks exposed at the new end are removed too.
std::string Cut(std::string text, std::size_t length) {
  if (text.size() > length) text.resize(length);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The numbers of a text read from the left up to the first word that is not a number.
int Leading_Numbers(std::string_view text, std::vector<float>& reals) {
  std::vector<int> integers(reals.size());
  int count = 0;
  // Callers rely on the count alone to tell a good text from a bad one, so the string error state
  // is cleared afterwards: a word that is not a number is an ordinary end here, not an error to
  // carry on.
  qs::GETNUM(text, reals, integers, count);
  qs::Reset_String_Error();
  return count;
}

// A count read as a real: its integer value when it lies in 0..limit, else -1.
int Count_In_Range(float value, int limit) {
  // The range is tested on the real because converting a NaN or an oversized float to int is
  // undefined. A fraction is dropped: 12.7 gives 12.
  if (!std::isfinite(value) || value < 0.0f || value > static_cast<float>(limit)) return -1;
  return static_cast<int>(value);
}

}  // namespace

int Generic_Keyword_Line(int first, int last, std::string_view keyword, std::string& text) {
  text.clear();
  const std::string key = qs::Make_Lower_Case(keyword);
  // The range is clipped to the loaded lines, so callers may pass first + 1 and last - 1 of a
  // block without checking them; an empty range simply finds nothing.
  for (int l = std::max(first, 1); l <= std::min(last, reading.N_Lines); ++l) {
    const std::string& line = reading.File_Lines[l - 1];
    const std::string head(qs::Trim_Left(line));
    if (head.empty() || head[0] == '!') continue;
    // The keyword may stand anywhere in the line, also inside a longer word, and the first such
    // line wins.
    if (qs::Make_Lower_Case(line).find(key) == std::string::npos) continue;
    // Both positions name line l counted from 0, which confines the text search to the line just
    // matched.
    int index = l - 1;
    qs::Get_Keyword_Text(reading.File_Lines, index, l - 1, keyword, text);
    return l;
  }
  return 0;
}

namespace {

// The numbers of the text after the keyword, read up to its first word that is not a number;
// the matching line or 0.
int Keyword_Numbers(int first, int last, std::string_view keyword, std::vector<float>& reals, int& count) {
  // The vector is reused from call to call, so old numbers are wiped before a search that may find
  // nothing.
  std::fill(reals.begin(), reals.end(), 0.0f);
  std::string text;
  const int line = Generic_Keyword_Line(first, last, keyword, text);
  count = line == 0 ? 0 : Leading_Numbers(text, reals);
  return line;
}

std::string Keyword_Text(int first, int last, std::string_view keyword) {
  std::string text;
  Generic_Keyword_Line(first, last, keyword, text);
  return text;
}

// The option named by the first 7 characters of a line (left-adjusted, lower-cased, trailing
// blanks ignored), or blank.
std::string Option_Word(std::string_view line) {
  std::string head = qs::Make_Lower_Case(std::string(qs::Trim_Left(line)));
  // Cutting to 7 before trimming decides what matches: "marker 3" becomes "marker " and then
  // "marker", while "markers" stays whole and is refused. "scatter" fills all 7 characters, so a
  // longer word that begins with it matches as well.
  if (head.size() > 7) head.resize(7);
  head = std::string(qs::Trim_Blanks(head));
  if (head == "marker" || head == "scatter" || head == "errbar" || head == "legend") return head;
  return {};
}

// Returns false so that a reader can report, empty the record and leave in one statement.
bool Fail(std::string_view message, int& status) {
  qm::Show_Error_Box(message);
  graph.N_Plots = 0;
  status = 1;
  return false;
}

namespace {

// Block scan: the first and last line of each block. A 41st opening line or a closing line
// before any opening one has no entry to go to: such files are refused, and so are those whose
// blocks are not the plots the file gives.
bool Scan_Blocks(int n_lines, int& status) {
  auto& blocks = reading.Block_Table;
  // Entries left from an earlier file would otherwise be counted as blocks of this one.
  blocks.fill({0, 0});
  int current = 0;
  for (int l = 1; l <= n_lines; ++l) {
    const std::string line(qs::Trim_Left(reading.File_Lines[l - 1]));
    if (line.rfind("{/", 0) == 0) {
      if (current == Max_Generic_Plots) return Fail("More than 40 plot blocks in the file!", status);
      blocks[++current].first = l;
    } else if (line.rfind("/}", 0) == 0) {
      if (current == 0) return Fail("Block end \"/}\" found before the first block!", status);
      // A further closing line before the next opening one overwrites the entry, so the last one
      // counts.
      blocks[current].second = l;
    }
  }
  int n_blocks = 0;
  for (int b = 1; b <= Max_Generic_Plots; ++b) {
    const auto [first, last] = blocks[b];
    if (first == 0 && last == 0) break;
    // Blocks fill the table from slot 1 without gaps, so the first empty slot ends the count. A
    // block never closed keeps 0 as its last line and is not counted.
    if (first < last) ++n_blocks;
  }
  if (n_blocks != graph.N_Plots) return Fail("Plot information incompatible with the number of curves!", status);
  return true;
}

}  // namespace

// The order of the steps matters: N_PLOTS must be known before Scan_Blocks compares it with the
// blocks, and the block table before the points are counted. The largest count sizes the arrays,
// and only then are the blocks read a second time for their data.
bool Read_Data_File(int& status) {
  const int n_lines = reading.N_Lines;
  if (n_lines < 1) return Fail("No lines could be read", status);

  graph.Title = Cut(Keyword_Text(1, n_lines, "TITLE"), Line_Length);

  std::vector<float> reals(3);
  int count = 0;
  Keyword_Numbers(1, n_lines, "N_PLOTS", reals, count);
  if (count != 1) return Fail("Error reading the number of Plots!", status);
  // Both bounds are tested on the real, before the conversion to int and before N_Plots is used to
  // index the per-plot slots.
  if (!std::isfinite(reals[0]) || reals[0] < 1.0f) return Fail("Number of plots to draw is zero!", status);
  if (reals[0] > static_cast<float>(Max_Generic_Plots))
    return Fail("Plot information incompatible with the number of curves!", status);
  graph.N_Plots = static_cast<int>(reals[0]);

  graph.Legend_X = Cut(Keyword_Text(1, n_lines, "LEGEND_X"), Line_Length);
  graph.Legend_Y = Cut(Keyword_Text(1, n_lines, "LEGEND_Y"), Line_Length);

  std::string type = Keyword_Text(1, n_lines, "PLOT_TYPE");
  if (type.size() > 7) type.resize(7);
  type = std::string(qs::Trim_Blanks(type));
  // Without a PLOT_TYPE text the record keeps the type it already had. Otherwise the text is
  // reduced to the five-letter form that the record uses: "Histogram" becomes "Histogr", then
  // "histo".
  if (!type.empty()) {
    type = qs::Make_Lower_Case(type);
    if (type.size() > 5) type.resize(5);
    graph.Plot_Type = type;
  }

  if (!Scan_Blocks(n_lines, status)) return false;
  const auto& blocks = reading.Block_Table;

  // Largest point count; a count beyond the lines of the file cannot be followed by its data.
  int max_points = 0;
  for (int i = 1; i <= graph.N_Plots; ++i) {
    const auto [first, last] = blocks[i];
    // Searched in the lines that the block's own reading searches (a count standing on the
    // opening line would otherwise give a maximum that the block's points exceed).
    if (Keyword_Numbers(first + 1, last - 1, "N_POINTS", reals, count) == 0 || count != 1) continue;
    const int n = Count_In_Range(reals[0], n_lines);
    if (n < 0) return Fail("Error in the number of points for this data set", status);
    max_points = std::max(max_points, n);
  }
  if (max_points == 0) return Fail("Error reading the maximum points for curves!", status);
  const bool pie = graph.Plot_Type == "piech";
  // Slice labels are stored in Plot_Name, one slot per slice, so the number of slots limits the
  // slices.
  if (pie && max_points > Max_Generic_Plots) return Fail("A pie chart cannot have more than 40 slices!", status);

  graph.Allocate(max_points, graph.N_Plots);

  for (int i = 1; i <= graph.N_Plots; ++i) {
    const auto [first, last] = blocks[i];
    // The search starts on the opening line itself, where "{/" stands, so the name is the text
    // that follows the mark.
    graph.Plot_Name[i] = Cut(Keyword_Text(first, last - 1, "{/"), Name_Length);
    const int np_line = Keyword_Numbers(first + 1, last - 1, "N_POINTS", reals, count);
    if (np_line == 0 || count != 1) return Fail("Error in the number of points for this data set", status);
    const int n = Count_In_Range(reals[0], n_lines);
    if (n < 0) return Fail("Error in the number of points for this data set", status);
    if (np_line + n > n_lines) return Fail("Fewer data lines in the file than N_POINTS gives!", status);
    if (n > graph.Max_Points()) return Fail("Error in the number of points for this data set", status);
    graph.N_Points[i] = n;
    for (int k = 1; k <= n; ++k) {
      const std::string& line = reading.File_Lines[np_line + k - 1];
      if (pie) {
        std::vector<std::string> words(3);
        int n_words = 0;
        qs::Split_Into_Words(line, words, n_words);
        qs::Reset_String_Error();
        std::vector<float> value(1);
        // A slice needs two numbers, each read from a word of its own; the third word is its
        // optional label, which replaces the name stored in slot k.
        if (n_words < 2 || Leading_Numbers(words[0], value) != 1) return Fail("Error reading data!", status);
        graph.X(k, i) = value[0];
        if (Leading_Numbers(words[1], value) != 1) return Fail("Error reading data!", status);
        graph.Y(k, i) = value[0];
        graph.Plot_Name[k] = n_words >= 3 ? Cut(words[2], Name_Length) : std::string();
      } else {
        // The columns are x, y and sigma. Only x is required, and a missing y or sigma stays at
        // the 0 that Allocate put there.
        const int found = Leading_Numbers(line, reals);
        if (found < 1) return Fail("Error reading data!", status);
        graph.X(k, i) = reals[0];
        if (found >= 2) graph.Y(k, i) = reals[1];
        if (found >= 3) graph.Sigma(k, i) = reals[2];
      }
    }
    for (int l = first + 1; l <= last - 1; ++l) {
      // The N_POINTS line and its data are left out; options may stand before or after them. Flags
      // are only switched on here, so one set by an earlier load lasts until Reset_Generic_Graph.
      if (l >= np_line && l <= np_line + n) continue;
      const std::string option = Option_Word(reading.File_Lines[l - 1]);
      const std::size_t s = i;
      if (option == "legend") graph.Show_Legend[s] = true;
      if (option == "errbar") graph.Error_Bars[s] = true;
      if (option == "marker") graph.Markers[s] = true;
      if (option == "scatter") graph.Markers[s] = graph.Scatter[s] = true;
    }
  }
  status = 0;
  return true;
}

}  // namespace

void Generic_Graph_Type::Allocate(int points, int plots) {
  X_Values.Resize(points, plots, 0.0f);
  Y_Values.Resize(points, plots, 0.0f);
  Sigma_Values.Resize(points, plots, 0.0f);
}

bool Generic_Graph_Type::Drawable() const {
  // N_Plots is checked first because it bounds the loop over the N_Points slots. Testing the size
  // of X_Values alone is enough as long as the three arrays are resized together, as Allocate
  // does.
  if (N_Plots < 1 || N_Plots > Max_Generic_Plots) return false;
  if (X_Values.values.size() != static_cast<std::size_t>(Max_Points()) * N_Plots) return false;
  for (int i = 1; i <= N_Plots; ++i)
    if (N_Points[i] < 0 || N_Points[i] > Max_Points()) return false;
  return true;
}

Generic_Graph_Type& Generic_Graph() { return graph; }

void Reset_Generic_Graph() {
  // The window outlives the data shown in it, so its id is carried over the reset.
  const int window = graph.Window_Id;
  graph = Generic_Graph_Type{};
  graph.Window_Id = window;
}

Generic_Reading_State& Generic_Reading() { return reading; }

void Load_Generic_Lines(std::string_view file_name) {
  // Everything is emptied first, so each early return leaves a state with no lines, which
  // Read_Data_File refuses.
  reading.File_Lines.clear();
  reading.Whole_Long_Lines.clear();
  reading.N_Lines = 0;
  int count = 0;
  qs::Count_File_Lines(file_name, count);
  if (count < 1) return;
  std::vector<std::string> lines(count);
  qs::Read_File_Lines(file_name, count, lines);
  if (qs::String_Error_Flag) {
    qs::Reset_String_Error();
    return;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    // The carriage return of a CR LF line end goes before the length test; otherwise a line of
    // exactly 132 characters would be taken for a long one.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > Line_Length) {
      reading.Whole_Long_Lines.emplace(static_cast<int>(i) + 1, line);
      line.resize(Line_Length);
    }
  }
  reading.File_Lines = std::move(lines);
  reading.N_Lines = count;
}

// l must lie in 1..N_Lines, as it is not checked. The reference points into the reading state and
// ends with the next load.
const std::string& Whole_Generic_Line(int l) {
  const auto whole = reading.Whole_Long_Lines.find(l);
  return whole != reading.Whole_Long_Lines.end() ? whole->second : reading.File_Lines[l - 1];
}

void Read_Generic_Data_File(std::string_view file_name, int& status) {
  // A failed load needs no test here: it leaves N_Lines at 0, and Read_Data_File then shows the
  // error box and sets status.
  Load_Generic_Lines(file_name);
  Read_Data_File(status);
}

}  // namespace vistrell
