// KL7 numors of the newer layout.
#include "instrument/sectioned_numors.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "instrument/numor_blocks.h"
#include "instrument/numor_records.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/paths.h"
#include "system/units.h"

namespace quellix::instrument {

namespace {

using Lines = std::vector<std::string>;

// Characters c1 to c2, counted from 1, shortened to the text's length. c1 must be at least 1, as
// c1 - 1 is unsigned: characters 33 to 48 of a 43-character line give the last 11.
std::string_view Chars(std::string_view text, std::size_t c1, std::size_t c2) {
  if (c1 > text.size()) return {};
  return text.substr(c1 - 1, std::min(c2, text.size()) - (c1 - 1));
}

// Turns F block j into parallel lists of labels and values. A missing block, a failed read or a
// block without values leaves the section as it was, which is empty for a fresh record.
void Fill_Section(const Lines& lines, int j, Param_Section_Type& section) {
  int start = 0, end = 0;
  if (!Numor_Block_Lines(Block_F, j, start, end)) return;
  Read_F_Block(lines, start, end);
  if (Err_Instrm_Data || N_Block_Reals < 1) return;
  const int n = N_Block_Reals;
  section.n = n;
  // The labels get the length of the values before any is filled in, so both lists can be indexed
  // together and a value without a label has a blank one.
  section.labels.assign(n, std::string());
  section.values.assign(Numor_Block_Reals.begin(), Numor_Block_Reals.begin() + n);
  // Text lines 2 on: five labels of 16 characters each; labels past the values are dropped.
  for (int t = 2; t <= N_Block_Text; ++t) {
    const std::string& text = Numor_Block_Text[t - 1];
    for (int k = 0; k < 5; ++k) {
      const int i = 5 * (t - 2) + k;
      if (i >= n) break;
      section.labels[i] = std::string(strings::Trim_Right(Chars(text, 16 * k + 1, 16 * k + 16)));
    }
  }
}

}  // namespace

void Read_Numor_KL7_Sections(const std::string& filename, Sectioned_Numor_Type& num) {
  num = Sectioned_Numor_Type{};
  Err_Instrm_Data = false;
  const std::string path(strings::Trim_Right(filename));
  Lines lines;
  {
    std::ifstream in(system::Native_Path(path));
    std::string line;
    // A file that cannot be opened skips the loop and leaves no lines, so it ends in the same
    // error as an empty file.
    while (in && std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > 80) line.resize(80);
      lines.push_back(line);
    }
  }
  if (lines.empty()) {
    Set_Instrm_Data_Error(" Problems trying to read the numor for KL7 Instrument in file " + path);
    return;
  }
  Count_Numor_Blocks(lines, static_cast<int>(lines.size()));
  // The powder reader of KL7 accepts the same block counts, so both can read one file; this one
  // keeps the labelled sections instead of single values.
  if (Numor_Block_Counts != std::array<int, N_Numor_Block_Types>{1, 2, 1, 6, 0, 1, 0}) {
    Set_Instrm_Data_Error("This numor: " + path + " does not correspond with KL7 Format");
    return;
  }
  Locate_Numor_Blocks(lines, static_cast<int>(lines.size()));
  int start = 0, end = 0, third = 0;
  if (Numor_Block_Lines(Block_R, 1, start, end)) Read_R_Block(lines, start, end, num.numor, third);
  std::string text(1024, ' ');
  int c = 0;
  if (Numor_Block_Lines(Block_A, 1, start, end)) {
    Read_A_Block(lines, start, end, c, text);
    if (!Err_Instrm_Data && c >= 1) {
      num.instrument = std::string(strings::Trim_Right(Chars(text, 1, 4)));
      num.experiment_name = std::string(strings::Trim_Right(Chars(text, 5, 14)));
      num.date = std::string(strings::Trim_Right(Chars(text, 15, 32)));
    }
  }
  // Count and text are cleared so that the header of the first A block is not taken for sample
  // information when the second is missing. After a failed read, c = 0 makes both branches below
  // do nothing.
  c = 0;
  text.assign(1024, ' ');
  if (Numor_Block_Lines(Block_A, 2, start, end)) {
    Read_A_Block(lines, start, end, c, text);
    if (Err_Instrm_Data) c = 0;
  }
  // A text of at most 80 characters is taken as one item, the sample name; the other three labels
  // get empty texts.
  if (c >= 1 && c <= 80) {
    const std::string item(strings::Trim_Right(text));
    num.sample_info.n = 4;
    num.sample_info.labels = {"Name", "Local Contact", "Experimentalist", "Proposal Number"};
    num.sample_info.texts = {item.substr(0, 80), "", "", ""};
    num.information = item.substr(0, 80);
  } else if (c > 80) {
    // Rounds up to whole lines of 80 characters: 81 and 160 give 2, 161 gives 3. This is the limit
    // for the number of items, which the tabs separate; entries that are not reached stay blank.
    const int n = (c + 79) / 80;
    num.sample_info.n = n;
    num.sample_info.labels.assign(n, std::string());
    num.sample_info.texts.assign(n, std::string());
    std::string rest = text;
    for (int i = 0; i < n; ++i) {
      const std::size_t tab = rest.find('\t');
      // An item is complete when a tab closes it; without a further tab the loop ends.
      if (tab == std::string::npos) break;
      // The line ends that join the block's lines are no part of an item.
      std::string item = rest.substr(0, tab);
      rest.erase(0, tab + 1);
      item.erase(std::remove(item.begin(), item.end(), '\n'), item.end());
      const std::size_t first = item.find_first_not_of(' ');
      // Leading blanks go first, then the item is limited to 80 characters, so the blanks do not
      // use up that length.
      item = first == std::string::npos ? std::string() : item.substr(first, 80);
      const std::size_t colon = item.find(':');
      if (colon == std::string::npos) {
        num.sample_info.texts[i] = std::string(strings::Trim_Right(item));
      } else {
        // The first colon divides label and text, with at most 40 characters of label: "Time:
        // 10:30" gives "Time" and " 10:30". An item without a colon becomes a text with a blank
        // label.
        num.sample_info.labels[i] = item.substr(0, std::min<std::size_t>(colon, 40));
        num.sample_info.texts[i] = std::string(strings::Trim_Right(std::string_view(item).substr(colon + 1)));
      }
    }
  }
  // The order is the file's: entry j - 1 receives F block j. Moving an entry would put values
  // under the wrong section without any error.
  Param_Section_Type* sections[] = {&num.optics,   &num.monochromator, &num.diffractometer,
                                    &num.detector, &num.acquisition,   &num.sample_status};
  for (int j = 1; j <= 6; ++j) Fill_Section(lines, j, *sections[j - 1]);
  if (Numor_Block_Lines(Block_J, 1, start, end)) {
    Read_J_Block(lines, start, end);
    if (!Err_Instrm_Data && N_Block_Ints >= 1) {
      num.counts_info.n = N_Block_Ints;
      num.counts_info.labels = {" N. of Counts"};
      num.counts_info.counts.assign(Numor_Block_Ints.begin(), Numor_Block_Ints.begin() + N_Block_Ints);
    }
  }
  // Failures inside a block leave its section empty and are not the reader's.
  Err_Instrm_Data = false;
}

// Builds the report as a list of lines, so it can be used without writing to a unit. The heading
// and sample lines are common; what follows depends on the instrument name, and a name other than
// KL7 or KB7 gets no further sections.
std::vector<std::string> Sectioned_Numor_Info_Lines(const Sectioned_Numor_Type& num) {
  using system::Write_Format;
  std::vector<std::string> out;
  out.push_back("#### Numor Information ####");
  // At least six digits with leading zeros: 1234 is written as 001234.
  out.push_back(Write_Format("(a,i6.6)", "Numor: ", num.numor));
  out.push_back(Write_Format("(a,a,t50,a,a)", "Instrument: ", std::string(strings::Trim_Right(num.instrument)),
                             "Date: ", std::string(strings::Trim_Right(num.date))));
  out.push_back("Experimental Name: " + std::string(strings::Trim_Right(num.experiment_name)));
  out.push_back(" ");
  out.push_back("#---- Sample Information ----#");
  for (int i = 0; i < num.sample_info.n && i < static_cast<int>(num.sample_info.texts.size()); ++i)
    out.push_back(std::string(strings::Trim_Right(num.sample_info.labels[i])) + ": " +
                  std::string(strings::Trim_Right(num.sample_info.texts[i])));
  out.push_back(" ");
  // Writes one section: heading, labelled values, closing blank line. Values with a blank label
  // are left out, and the heading appears even for an empty section. The labels must be at least
  // as long as the values, which Fill_Section ensures.
  const auto params = [&](const char* heading, const Param_Section_Type& s, const char* format) {
    out.push_back(heading);
    for (int i = 0; i < s.n && i < static_cast<int>(s.values.size()); ++i) {
      const std::string label(strings::Trim_Right(s.labels[i]));
      if (label.empty()) continue;
      out.push_back(Write_Format(format, label + ": ", s.values[i]));
    }
    out.push_back(" ");
  };
  const std::string instrument(strings::Trim_Right(num.instrument));
  // An exact comparison in upper case; the readers store the name as it is in the file.
  if (instrument == "KL7") {
    params("#---- Diffractometer Optics and Reactor Parameters ----#", num.optics, "(a,g15.8)");
    params("#---- Monochromator Motor Parameters ----#", num.monochromator, "(a,g15.8)");
    params("#---- Diffractometer Motor Parameters ----#", num.diffractometer, "(a,g15.8)");
    params("#---- Detector and DAS Parameters ----#", num.detector, "(a,g15.8)");
    params("#---- Data Acquisition Parameters ----#", num.acquisition, "(a,g15.8)");
    params("#---- Sample Status ----#", num.sample_status, "(a,g15.8)");
    out.push_back("#---- Counts Information ----#");
    const std::string label =
        num.counts_info.labels.empty() ? std::string() : std::string(strings::Trim_Right(num.counts_info.labels[0]));
    // Reports how many counts there are, not the counts themselves.
    out.push_back(Write_Format("(a,i8)", label + ": ", num.counts_info.n));
    out.push_back(" ");
  } else if (instrument == "KB7") {
    out.push_back("#---- Data Acquisition Flags ----#");
    const auto& flags = num.acquisition_flags;
    for (int i = 0;
         i < flags.n && i < static_cast<int>(flags.labels.size()) && i < static_cast<int>(flags.counts.size()); ++i) {
      const std::string label(strings::Trim_Right(flags.labels[i]));
      // Flags without a label are skipped, as in the parameter sections.
      if (!label.empty()) out.push_back(Write_Format("(a,i6)", label + ": ", flags.counts[i]));
    }
    out.push_back(" ");
    params("#---- Data Acquisition Parameters ----#", num.acquisition, "(a,g15.4)");
    out.push_back("#---- Counts Information ----#");
    // Three labelled counts, as far as the section holds them.
    const auto& counts = num.counts_info;
    for (int i = 0; i < 3 && i < static_cast<int>(counts.labels.size()) && i < static_cast<int>(counts.counts.size());
         ++i)
      out.push_back(Write_Format("(a,g15.4)", std::string(strings::Trim_Right(counts.labels[i])) + ": ",
                                 static_cast<float>(counts.counts[i])));
    out.push_back(" ");
  }
  return out;
}

// A null unit means standard output. Each line of the report becomes one record.
void Write_Sectioned_Numor_Info(const Sectioned_Numor_Type& num, const int* unit) {
  const int u = unit != nullptr ? *unit : system::Standard_Output_Unit;
  for (const auto& line : Sectioned_Numor_Info_Lines(num)) system::Write_Record(u, line);
}

}  // namespace quellix::instrument
