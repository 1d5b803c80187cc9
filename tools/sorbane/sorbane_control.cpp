// The control file of a reduction run: input and output names, then keyword lines.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string_view>

#include "messages/console_messages.h"
#include "sorbane.h"
#include "strings/trimming.h"
#include "structures/structure_file_frame.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/stream_lines.h"
#include "system/units.h"

namespace sorbane {

namespace {

// Columns count from 1 and the result stops at column 132, so first_column 7 takes substr(6, 126).
// A line shorter than first_column gives an empty string; without that test substr could throw for
// a start beyond the end.
std::string Columns_From(const std::string& line, std::size_t first_column) {
  if (line.size() < first_column) return {};
  return line.substr(first_column - 1, 132 - (first_column - 1));
}

// A physical quantity that only a positive finite number describes.
bool Positive_Finite(float v) { return std::isfinite(v) && v > 0.0f; }

template <typename... Values>
bool All_Finite(const Values&... v) {
  return (std::isfinite(v) && ...);
}

}  // namespace

namespace {

// The three lines of the head: the title, the input file and the output code.
bool Read_Control_Head(const std::vector<std::string>& head, const std::string& name, Reduction_Control_Type& ctl) {
  // Returns false only after writing its own message, so the caller adds none. With fewer than
  // three lines ctl is left untouched.
  if (head.size() < 3) {
    quellix::messages::Write_Info_Window(" => The control file " + name +
                                         " must give a title, the input file and the output code");
    return false;
  }
  // The cut at 132 comes first, so the loop below only has to strip a carriage return that falls
  // inside those columns.
  ctl.title = head[0].substr(0, 132);
  while (!ctl.title.empty() && ctl.title.back() == '\r') ctl.title.pop_back();
  // Columns 1 to 6 of the second and third lines are skipped without being checked, so a name has
  // to start at column 7 or later.
  ctl.input_file = std::string(quellix::strings::Trim_Line(Columns_From(head[1], 7)));
  ctl.output_code = std::string(quellix::strings::Trim_Line(Columns_From(head[2], 7)));
  quellix::messages::Write_Info_Window(std::string(" => Name of the input file: ") + ctl.input_file);
  quellix::messages::Write_Info_Window(std::string(" => Code of the output file: ") + ctl.output_code);
  if (ctl.input_file.empty() || ctl.output_code.empty()) {
    quellix::messages::Write_Info_Window(" => The input file and the output code must not be blank");
    return false;
  }
  return true;
}

// The CELL line (values after the keyword, text the whole line); status is that of the reading
// of its numbers, false when they give no cell.
bool Read_Cell_Line(const std::string& values, const std::string& text, int& status, Reduction_Control_Type& ctl) {
  using quellix::system::Read_List;
  Vec3f lengths{}, angles{};
  // Failure leaves by two ways. Numbers that cannot be read set status and the function still
  // returns true, so the caller writes its general message; numbers that are read but give no cell
  // are reported here and return false. The tests below therefore all ask for status == 0.
  status = Read_List(values, lengths[0], lengths[1], lengths[2], angles[0], angles[1], angles[2]);
  if (status == 0 && !(Positive_Finite(lengths[0]) && Positive_Finite(lengths[1]) && Positive_Finite(lengths[2]) &&
                       Positive_Finite(angles[0]) && Positive_Finite(angles[1]) && Positive_Finite(angles[2]))) {
    quellix::messages::Write_Info_Window(" => Error in the cell parameters: they must be positive finite numbers: " +
                                         text);
    return false;
  }
  // An edge beyond a million angstroms fills the listing's fields with stars.
  if (const int edge = quellix::structures::Edge_Beyond_Bound(lengths); status == 0 && edge >= 0) {
    quellix::messages::Write_Info_Window(" => Error in the cell parameters: " +
                                         quellix::structures::Edge_Bound_Message(edge, lengths[edge]) + ": " + text);
    return false;
  }
  if (status == 0) {
    // The error state is shared outside this function, so it is cleared first; a flag left by an
    // earlier call would otherwise reject a good cell.
    quellix::metrics::Reset_Metrics_Error();
    quellix::metrics::Set_Cell_From_Parameters(lengths, angles, ctl.cell);
    if (quellix::metrics::Metrics_Error_State.Flag) {
      quellix::messages::Write_Info_Window(
          std::string(" => Error in the cell parameters:") +
          std::string(quellix::strings::Trim_Right(quellix::metrics::Metrics_Error_State.Message)) + ": " + text);
      return false;
    }
    // Set last, once the positive, bound and metric tests have passed; Read_Reflections relies on
    // this flag before it uses ctl.cell.
    ctl.cell_given = true;
  }
  return true;
}

}  // namespace

// Reads three head lines, then one keyword per line until the stream ends. Values go straight into
// ctl as they are read, so after a false return ctl may be partly filled. A repeated keyword
// overwrites the values of the earlier line.
bool Read_Control_File(const std::string& name, Reduction_Control_Type& ctl) {
  using quellix::system::Read_List;
  std::ifstream in(name);
  if (!in) {
    quellix::messages::Write_Info_Window(
        quellix::system::Write_Format("(3a,i5,a)", " => (1)File: ", name, " not found! (Err:", 2, ")"));
    return false;
  }
  std::string line;
  std::vector<std::string> head;
  int number = 0;
  // A line longer than any record (a file without line ends) stops the reading with its number.
  auto next_line = [&]() {
    const int status = quellix::system::Read_Stream_Line(in, line);
    // Only a line read in full is counted, which is why the message for an overlong line adds 1.
    if (status == 0) ++number;
    if (status == quellix::system::IO_Record_Too_Long) {
      quellix::messages::Write_Info_Window(" => Line " + std::to_string(number + 1) + " of the control file " + name +
                                           " is longer than " + std::to_string(quellix::system::Max_Record_Length) +
                                           " characters");
    }
    return status;
  };
  int status = 0;
  // The test on i comes before the read, so the loop takes no fourth line from the stream. A file
  // that ends early just leaves head short, and Read_Control_Head reports it.
  for (int i = 0; i < 3 && (status = next_line()) == 0; ++i) head.push_back(line);
  // next_line has already written the message for this case; going on would add a second one about
  // a missing head.
  if (status == quellix::system::IO_Record_Too_Long) return false;
  if (!Read_Control_Head(head, name, ctl)) return false;

  while ((status = next_line()) == 0) {
    // Columns are counted in the trimmed text from here on, so a keyword may be indented.
    const std::string text(quellix::strings::Trim_Line(line.substr(0, std::min<std::size_t>(line.size(), 132))));
    if (text.empty() || text[0] == '!') continue;
    std::string key = text.substr(0, 5);
    // Padding makes a bare "CELL" equal to "CELL ", so a four-letter keyword without values still
    // matches and then fails in the reading of its numbers.
    key.resize(5, ' ');
    // The cast to unsigned char is needed because toupper is undefined for a negative char other
    // than EOF.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string values = Columns_From(text, 6);
    // A '/' ends a line's numbers: "KVEC 0 0 1/2" was the vector (0, 0, 1), "CELL 5 6 7 90/2 90
    // 90" a cell with the last two angles 0.
    static constexpr std::string_view numbers_keys[] = {"KVEC ", "TRANS", "SCALE", "EPSIL",
                                                        "CELL ", "WAVE ", "HKL_T", "WARN "};
    // Only keywords followed by numbers are tested. SPGR is not in the list, because a space group
    // symbol such as P 2/m holds a '/' of its own.
    if (std::find(std::begin(numbers_keys), std::end(numbers_keys), key) != std::end(numbers_keys) &&
        quellix::system::Slash_Hides_Values(values)) {
      quellix::messages::Write_Info_Window(" => Line " + std::to_string(number) + " of the control file " + name +
                                           " holds a '/' that ends the numbers of the keyword " +
                                           std::string(quellix::strings::Trim_Right(key)) + ": " + text);
      return false;
    }
    // This status hides the outer one on purpose of scope: it belongs to the values of one line,
    // while the outer one belongs to the reading of lines and is tested after the loop.
    int status = 0;
    if (key == "KVEC ") {
      if (Read_List(values, ctl.k[0], ctl.k[1], ctl.k[2]) != 0 || !All_Finite(ctl.k[0], ctl.k[1], ctl.k[2])) {
        quellix::messages::Write_Info_Window(" => Error reading the propagation vector");
        return false;
      }
      ctl.kvec_given = true;
      continue;
    } else if (key == "TRANS") {
      auto& m = ctl.M;
      status = Read_List(Columns_From(text, 7), m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1],
                         m[2][2]);
      // Numbers that were read but are not finite are turned into a failed status, so the shared
      // message at the end of the loop covers them too.
      if (status == 0 && !All_Finite(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]))
        status = 1;
      // The flag stays set once a line has set it, and a failed reading does not set it.
      ctl.trans_given = ctl.trans_given || status == 0;
    } else if (key == "SCALE") {
      status = Read_List(values, ctl.scale);
      if (status == 0 && !Positive_Finite(ctl.scale)) {
        quellix::messages::Write_Info_Window(" => The scale factor (SCALE) must be a positive finite number: " + text);
        return false;
      }
      ctl.scale_given = ctl.scale_given || status == 0;
    } else if (key == "STATI") {
      ctl.statistics = true;
    } else if (key == "SPGR ") {
      ctl.spg_symbol = std::string(quellix::strings::Trim_Line(values)).substr(0, 20);
    } else if (key == "EPSIL") {
      status = Read_List(values, ctl.epsilon);
      if (status == 0 && !Positive_Finite(ctl.epsilon)) {
        quellix::messages::Write_Info_Window(" => The tolerance (EPSIL) must be a positive finite number: " + text);
        return false;
      }
      ctl.epsilon_given = ctl.epsilon_given || status == 0;
    } else if (key == "NFRDL") {
      ctl.friedel = false;
    } else if (key == "CELL ") {
      // A false return has had its message; a failed reading comes back through status and is
      // reported below.
      if (!Read_Cell_Line(values, text, status, ctl)) return false;
    } else if (key == "WAVE ") {
      status = Read_List(values, ctl.lambda);
      if (status == 0 && !Positive_Finite(ctl.lambda)) {
        quellix::messages::Write_Info_Window(" => The wavelength (WAVE) must be a positive finite number: " + text);
        return false;
      }
      ctl.wave_given = ctl.wave_given || status == 0;
    } else if (key == "HKL_T") {
      status = Read_List(values, ctl.format_code);
    } else if (key == "WARN ") {
      status = Read_List(values, ctl.warning);
    } else if (key == "POWDE") {
      ctl.powder = true;
    } else if (key == "TWIN ") {
      // The block is read from the same stream, so the loop goes on from wherever Read_Twin_Law
      // stops.
      Read_Twin_Law(in, ctl.twin);
      ctl.twin_given = true;
      // The angle test of the domains uses the wavelength known when the block is read.
      if (ctl.twin.has_UB) ctl.twin.lambda = ctl.lambda;
    } else if (key == "DOMAI") {
      ctl.domain_averaging = true;
    }
    // Keywords without numbers, and words that match no branch, arrive here with status 0 and
    // pass.
    if (status != 0) {
      quellix::messages::Write_Info_Window(std::string(" => Error reading the values of the keyword ") + key +
                                           " in the line: " + text);
      return false;
    }
  }
  // The loop ends on any status but 0. The normal end of the file gives true; an overlong line,
  // already reported, gives false.
  return status != quellix::system::IO_Record_Too_Long;
}

}  // namespace sorbane
