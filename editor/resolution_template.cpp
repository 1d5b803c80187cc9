/*
 * Converts between the values of an instrumental resolution template and the keyword text of a
 * .irf file. Both directions work block by block through one flag per keyword: the writer emits a
 * block whose flag is set, and the reader sets the flag once the block's values could be read.
 * Writing builds the complete text in memory before the file is opened, and reading fills a fresh
 * record that replaces the caller's values only after the last check, so a refusal changes
 * neither. The kind decides which blocks are written, while the reader accepts each known keyword
 * whatever the kind.
 */
#include "resolution_template.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "data/resolution_file.h"
#include "messages/message_boxes.h"
#include "base/shell_state.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/checked_files.h"

namespace tarnvale::editor {

namespace {

using quellix::system::Write_Format;

// A value in a right-aligned fixed field; a value too wide for it is written in full rather than
// as asterisks, and one its decimals would round with the few more that give it back to a
// millionth of itself (a wavelength of 1.540598 was written 1.5406, a U of 0.001234 0.00123, so
// that a file opened in the template and saved moved them). A blank always stands before the
// value: one that fills its field exactly would otherwise join the field before it, and the two
// would read back as one number.
std::string Fixed(double value, int width, int decimals) {
  // The test is relative. For 1.540598 the text 1.5406 is off by 2.0e-6, more than the 1.54e-6
  // allowed, so another decimal is tried. Text that does not start with a number, such as a field
  // of asterisks, fails at once.
  const auto gives_back = [value](const std::string& t) {
    char* end = nullptr;
    const double read = std::strtod(t.c_str(), &end);
    return end != t.c_str() && std::fabs(read - value) <= 1.0e-6 * std::fabs(value);
  };
  const std::string format = "(F" + std::to_string(width) + "." + std::to_string(decimals) + ")";
  std::string text = Write_Format(format, value);
  // Width 0 lets the field grow to whatever the value needs, which gives up the column alignment
  // but keeps the digits.
  if (text.find('*') != std::string::npos) text = Write_Format("(F0." + std::to_string(decimals) + ")", value);
  // With 4 decimals asked for, 1.540598 fails at 4 and 5 and is accepted at 6. Nine decimals is
  // the ceiling even if the text still differs. Infinite and NaN values skip the loop, as no
  // number of decimals could make them compare equal.
  for (int more = decimals + 1; more <= 9 && std::isfinite(value) && !gives_back(text); ++more) {
    text = Write_Format("(F" + std::to_string(width) + "." + std::to_string(more) + ")", value);
    if (text.find('*') != std::string::npos) text = Write_Format("(F0." + std::to_string(more) + ")", value);
  }
  if (text.empty() || text.front() != ' ') text.insert(text.begin(), ' ');
  return text;
}

// Count must not exceed N, since the index is not checked. No separator is added because Fixed
// puts a blank before each value.
template <std::size_t N>
std::string Fixed_Values(const std::array<double, N>& values, int count, int width, int decimals) {
  std::string text;
  for (int i = 0; i < count; ++i) text += Fixed(values[i], width, decimals);
  return text;
}

// A number word: the whole word must be a number.
bool Number_Word(const std::string& word, double& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  // The parse has to end exactly at the end of the word, so 12abc is refused. The finite test
  // turns away inf and nan, which strtod itself accepts.
  return end == word.c_str() + word.size() && std::isfinite(value);
}

// A run of separators gives no empty words, so "1,,2" yields two words and a blank text none. The
// carriage return counts as a separator so that Windows line ends do not stick to the last word.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The leading numbers of a text, up to the first word that is not a number.
std::vector<double> Leading_Numbers(const std::string& text) {
  std::vector<double> numbers;
  for (const std::string& word : Words(text)) {
    double v = 0.0;
    if (!Number_Word(word, v)) break;
    numbers.push_back(v);
  }
  return numbers;
}

// n values read free-format from the text; false when fewer can be read.
template <std::size_t N>
bool Read_Values(const std::string& text, int n, std::array<double, N>& out) {
  // Numbers beyond the n wanted are ignored. With too few, out stays untouched, so a short line
  // cannot overwrite half a block.
  const std::vector<double> numbers = Leading_Numbers(text);
  if (static_cast<int>(numbers.size()) < n) return false;
  for (int i = 0; i < n; ++i) out[i] = numbers[i];
  return true;
}

bool Read_One(const std::string& text, double& out) {
  std::array<double, 1> v{};
  if (!Read_Values(text, 1, v)) return false;
  out = v[0];
  return true;
}

// The column counts from 1, so column 5 is the first character after a four-letter keyword. The
// length test matters because substr throws when its start lies past the end.
std::string Rest_From(const std::string& line, std::size_t column) {
  return line.size() >= column ? line.substr(column - 1) : std::string();
}

}  // namespace

namespace {

// The lines of a time-of-flight template.
void Write_TOF_Lines(const IRF_Template_Type& v, std::ostringstream& out) {
  if (v.Twoth)
    out << "!     TwoThetaBank\n"
        << "TWOTH " << Fixed(v.Twoth_Value, 14, 5) << '\n';
  if (v.Tofrg)
    out << "!         Tof_min       Step        Tof_max\n"
        << "TOFRG " << Fixed_Values(v.Range, 3, 12, 4) << '\n';
  if (v.D2tof) {
    // Kind 5 carries two values here and kind 6 only the first. Read_IRF_Template asks for the
    // same number by kind, so the two places must change together.
    if (v.Kind == 5) {
      out << "!      Dtt1_i         Dtt2_i\n"
          << "D2TOF " << Fixed_Values(v.Dtt, 2, 14, 5) << '\n';
    } else {
      out << "!      Dtt1_i\n"
          << "D2TOF " << Fixed(v.Dtt[0], 14, 5) << '\n';
    }
  }
  if (v.Sigma)
    out << "!      Sig2_i        Sig1_i        Sig0_i\n"
        << "SIGMA " << Fixed_Values(v.Sigma_Values, 3, 14, 5) << '\n';
  if (v.Gamma)
    out << "!      Gamma2_i      Gamma1_i      Gamma0_i\n"
        << "GAMMA " << Fixed_Values(v.Gamma_Values, 3, 14, 5) << '\n';
  if (v.D2tot) {
    out << "!      Dtt1t_i       Dtt2t_i       Xcross_i      Wcross_i\n"
        << "D2TOT " << Fixed_Values(v.D2tot_Values, 4, 14, 5) << '\n';
  }
  if (v.Alfbe) {
    out << "!      Alpha0_i      Beta0_i       Alfa1_i       Beta1_i\n"
        << "ALFBE " << Fixed_Values(v.Alfbe_Values, 4, 14, 5) << '\n';
  }
  if (v.Alfbt) {
    out << "!      Alpha0t_i     Beta0t_i      Alfa1t_i      Beta1t_i\n"
        << "ALFBT " << Fixed_Values(v.Alfbt_Values, 4, 14, 5) << '\n';
  }
}

}  // namespace

std::string IRF_Template_Text(const IRF_Template_Type& v, std::string& message) {
  // The message doubles as the failure signal that Write_IRF_Template tests, so one left from an
  // earlier call must not survive.
  message.clear();
  const bool tof = v.Kind == 5 || v.Kind == 6;
  const bool cw = v.Kind == -1 || (v.Kind >= 1 && v.Kind <= 3);
  // Instrument items 1 to 4 go with constant wavelength, 5 and 6 with time of flight. Kind 2 with
  // item 5 (TOF) is refused, and so is kind 5 with item 3 (NEUT). Kinds 0 and 4 are not tested,
  // nor is item 0, which means no instrument.
  if (v.Jobt && v.Instrument != 0 && ((cw && v.Instrument >= 5) || (tof && v.Instrument <= 4))) {
    message = "JOBT and IRESO are incompatibles!";
    return {};
  }
  if (v.Kind == 4 && static_cast<int>(v.Points.size()) > IRF_Max_Points) {
    message = "The template holds at most 60 points";
    return {};
  }
  std::string title = v.Title;
  while (!title.empty() && title.back() == ' ') title.pop_back();
  if (title.find("ireso") == std::string::npos) {
    // The appended kind stays within the line length the readers take.
    const std::string kind = " ireso " + Write_Format("(I4)", v.Kind);
    // The appended text takes 11 characters, 7 for the word with its blanks and 4 for the number.
    // A title longer than 139 is therefore cut, so that the kind is never what falls off the end.
    if (title.size() + kind.size() > IRF_Line_Length) title.resize(IRF_Line_Length - kind.size());
    title += kind;
  } else if (title.size() > IRF_Line_Length) {
    title.resize(IRF_Line_Length);
  }
  std::ostringstream out;
  out << title << '\n';
  if (v.Jobt && v.Kind != 4) {
    out << "!       JOBT\n";
    if (v.Instrument >= 1 && v.Instrument <= 6) out << "JOBT " << IRF_Instrument_Words[v.Instrument] << '\n';
  }
  if (cw) {
    if (v.Prof) {
      out << "!      Profile      Shape_1     Shape_2     Shape_3\n"
          << "PROF " << Write_Format("(I6)", v.Npr) << "   " << Fixed_Values(v.Shape, 3, 12, 4) << '\n';
    }
    if (v.Wave)
      out << "!         Lambda_1    Lambda_2    Ratio\n"
          << "WAVE " << Fixed_Values(v.Wavelengths, 3, 12, 4) << '\n';
    if (v.Geom) {
      out << "!   Geometry Type\n";
      if (v.Geometry >= 1 && v.Geometry <= 6) {
        const std::string word = IRF_Geometry_Words[v.Geometry];
        // Only these geometries are followed by a value. The reader tests for the same three
        // words, so a change here needs the same change there.
        const bool valued = word == "SYNC" || word == "PSD" || word == "TRMF";
        out << "GEOM " << word;
        if (valued) out << ' ' << Fixed(v.Geometry_Value, 12, 4);
        out << '\n';
      }
    }
    if (v.Thrg)
      out << "!         Th_min       Step        Th_max\n"
          << "THRG " << Fixed_Values(v.Range, 3, 12, 4) << '\n';
    if (v.Cthm)
      out << "!       Cos(TwoThetaMonochromator)^2\n"
          << "CTHM " << Fixed(v.Cthm_Value, 12, 4) << '\n';
    if (v.Rkk)
      out << "!     Polarization factor\n"
          << "RKK " << Fixed(v.Rkk_Value, 12, 4) << '\n';
    if (v.Asym)
      out << "!         S_L         S_D\n"
          << "ASYM " << Fixed_Values(v.Asym_Values, 2, 12, 4) << '\n';
    // These lines have no keyword: the reader knows them by their six numbers. All six are
    // therefore written for each kind, although the heading for kind -1 names five.
    if (v.Uvw_Lines > 0) {
      out << (v.Kind == -1 ? "!    U-inst      V-inst      W-inst      Eta-inst   X-inst\n"
                           : "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst\n");
      for (int r = 0; r < std::min(v.Uvw_Lines, 2); ++r) out << Fixed_Values(v.Uvw[r], 6, 12, 5) << '\n';
    }
  } else if (v.Kind == 4) {
    // The number of points stands alone on its line, because a lone number is what the reader
    // takes for the count.
    out << "!   Points\n"
        << Write_Format("(I4)", static_cast<int>(v.Points.size())) << '\n'
        << "!     2-Theta     Gaussian-HW   Lorentzian-HW\n";
    for (const auto& p : v.Points) out << Fixed(p[0], 15, 4) << Fixed(p[1], 15, 6) << Fixed(p[2], 15, 6) << '\n';
  } else if (tof) {
    Write_TOF_Lines(v, out);
  }
  return out.str();
}

bool Write_IRF_Template(const std::string& name, const IRF_Template_Type& values, std::string& message) {
  const std::string text = IRF_Template_Text(values, message);
  // This has to come before the stream is made, since opening with trunc empties an existing file.
  if (!message.empty()) return false;
  quellix::system::Checked_Ofstream out(name + ".irf", std::ios::binary | std::ios::trunc);
  out << text;
  // Buffered text may not have reached the disk yet. Without the flush, a write that fails late
  // would show up only after the test below.
  out.flush();
  if (!out) {
    message = "The IRF file could not be written: " + name + ".irf";
    return false;
  }
  return true;
}

namespace {

// A line of numbers only: the count of points (one number), a point (three) or a line of the
// instrumental widths (six).
bool Read_Numbers_Line(const std::string& line, IRF_Template_Type& r, int& point_count, std::string& message) {
  // How many leading numbers a line has is all that classifies it. A line with none, two, four,
  // five or more than six is passed over and still counts as success.
  const std::vector<double> n = Leading_Numbers(line);
  if (n.size() == 1) {
    // Converting a double outside the range of int is undefined, so a count beyond a million is
    // ignored instead of cast.
    if (!(std::fabs(n[0]) <= 1.0e6)) return true;
    point_count = static_cast<int>(n[0]);
  } else if (n.size() == 3) {
    // Tested before adding, so 60 points are accepted and the 61st ends the read.
    if (static_cast<int>(r.Points.size()) == IRF_Max_Points) {
      message = "The IRF file holds more than 60 points: the template shows at most 60";
      return false;
    }
    r.Points.push_back({n[0], n[1], n[2]});
  } else if (n.size() == 6) {
    if (r.Uvw_Lines == 2) {
      message = "The IRF file holds more than two lines of six numbers";
      return false;
    }
    for (std::size_t i = 0; i < 6; ++i) r.Uvw[r.Uvw_Lines][i] = n[i];
    ++r.Uvw_Lines;
  }
  return true;
}

}  // namespace

bool Read_IRF_Template(const std::string& name, int kind, IRF_Template_Type& v, std::string& message) {
  message.clear();
  std::ifstream in(name + ".irf", std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) {
    message = "Error reading IRF File! ";
    return false;
  }
  IRF_Template_Type r;
  if (line.size() > IRF_Line_Length) line.resize(IRF_Line_Length);
  // The stream is binary, so getline leaves the carriage return of a Windows line end in the text.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::size_t first = line.find_first_not_of(' ');
  r.Title = first == std::string::npos ? std::string() : line.substr(first);
  r.Kind = kind;
  int point_count = 0;
  while (std::getline(in, line)) {
    if (line.size() > IRF_Line_Length) line.resize(IRF_Line_Length);
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    line = line.substr(start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // Five characters hold the longest keywords, and the cut at a blank reduces "RKK 1" to RKK and
    // "WAVE " to WAVE. D2TOF and D2TOT differ only in the fifth letter, so fewer would not do.
    std::string key = line.substr(0, 5);
    if (const std::size_t blank = key.find(' '); blank != std::string::npos) key.resize(blank);
    key = quellix::strings::Make_Upper_Case(key);
    const std::string rest4 = Rest_From(line, 5), rest6 = Rest_From(line, 6);
    if (key == "JOBT") {
      const std::vector<std::string> w = Words(rest4);
      if (w.empty()) continue;
      // The longest instrument words have four letters, and only four are compared, so NEUTRON is
      // taken as NEUT.
      const std::string word = quellix::strings::Make_Upper_Case(w[0].substr(0, 4));
      for (int i = 1; i <= 6; ++i) {
        if (word == IRF_Instrument_Words[i]) {
          r.Instrument = i;
          r.Jobt = true;
        }
      }
    } else if (key == "PROF") {
      const std::vector<double> n = Leading_Numbers(rest4);
      if (n.empty() || std::fabs(n[0]) > 1000.0) continue;
      r.Npr = static_cast<int>(n[0]);
      // The profile number alone is enough for the block to count as read. Shapes missing from the
      // line keep what r holds, zero unless an earlier PROF line set them.
      for (std::size_t i = 0; i < 3 && i + 1 < n.size(); ++i) r.Shape[i] = n[i + 1];
      r.Prof = true;
    } else if (key == "THRG") {
      if (Read_Values(rest4, 3, r.Range)) r.Thrg = true;
    } else if (key == "TOFRG") {
      if (Read_Values(rest6, 3, r.Range)) r.Tofrg = true;
    } else if (key == "WAVE") {
      if (Read_Values(rest4, 3, r.Wavelengths)) r.Wave = true;
    } else if (key == "GEOM") {
      const std::vector<std::string> w = Words(rest4);
      if (w.empty()) continue;
      const std::string word = quellix::strings::Make_Upper_Case(w[0]);
      for (int i = 1; i <= 6; ++i) {
        if (word == IRF_Geometry_Words[i]) {
          r.Geometry = i;
          r.Geom = true;
          if (word == "SYNC" || word == "PSD" || word == "TRMF") {
            // The word is looked up as typed, not in its upper-case copy, so that a lower-case
            // entry is found too. What follows it is the value, and without one Geometry_Value
            // stays as it is.
            const std::size_t at = rest4.find(w[0]);
            Read_One(rest4.substr(at + w[0].size()), r.Geometry_Value);
          }
        }
      }
    } else if (key == "CTHM") {
      if (Read_One(rest4, r.Cthm_Value)) r.Cthm = true;
    } else if (key == "RKK") {
      // The keyword has three letters, so its values start one column earlier than those of the
      // four-letter ones.
      if (Read_One(Rest_From(line, 4), r.Rkk_Value)) r.Rkk = true;
    } else if (key == "ASYM") {
      if (Read_Values(rest4, 2, r.Asym_Values)) r.Asym = true;
    } else if (key == "D2TOF") {
      if (Read_Values(rest6, kind == 5 ? 2 : 1, r.Dtt)) r.D2tof = true;
    } else if (key == "TWOTH") {
      if (Read_One(rest6, r.Twoth_Value)) r.Twoth = true;
    } else if (key == "D2TOT") {
      if (Read_Values(rest6, 4, r.D2tot_Values)) r.D2tot = true;
    } else if (key == "ALFBE") {
      if (Read_Values(rest6, 4, r.Alfbe_Values)) r.Alfbe = true;
    } else if (key == "ALFBT") {
      if (Read_Values(rest6, 4, r.Alfbt_Values)) r.Alfbt = true;
    } else if (key == "SIGMA") {
      if (Read_Values(rest6, 3, r.Sigma_Values)) r.Sigma = true;
    } else if (key == "GAMMA") {
      // Lines that match no keyword end up in the next branch. An unknown word has no leading
      // number and is skipped there, so only an excess of points or width lines stops the read.
      if (Read_Values(rest6, 3, r.Gamma_Values)) r.Gamma = true;
    } else if (!Read_Numbers_Line(line, r, point_count, message)) {
      return false;
    }
  }
  // The announced count is tested separately from the points stored: a file that announces 80 is
  // refused even if fewer points follow.
  if (point_count > IRF_Max_Points) {
    message = "The IRF file holds more than 60 points: the template shows at most 60";
    return false;
  }
  v = r;
  return true;
}

int IRESO_Of_Title(const std::string& title) {
  const std::size_t at = title.find("ireso");
  // The search is case-sensitive. For "PbO ireso 5" the cut falls at the blank after the word and
  // 5 is returned. "ireso5" has no blank after it and gives 0.
  if (at == std::string::npos) return 0;
  // The word holding "ireso" is cut off, then the leading numbers of the rest are read.
  std::size_t end = title.find(' ', at);
  const std::vector<double> n = Leading_Numbers(end == std::string::npos ? std::string() : title.substr(end));
  // Exactly one leading number is accepted: "ireso 5 neutrons" gives 5, while "ireso 5 2" gives 0.
  if (n.size() != 1 || !(std::fabs(n[0]) < 1.0e6)) return 0;
  return static_cast<int>(n[0]);
}

int Get_IRESO_From_File(const std::string& name) {
  // The name is used with its extension, unlike in Read_IRF_Template, which adds .irf itself.
  // Trailing blanks would otherwise count as part of the file name.
  std::string file = name;
  while (!file.empty() && file.back() == ' ') file.pop_back();
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) return 0;
  if (line.size() > IRF_Line_Length) line.resize(IRF_Line_Length);
  return IRESO_Of_Title(line);
}

std::string IRF_Name_From_Chosen(const std::string& chosen, char separator) {
  const std::size_t slash = chosen.rfind(separator);
  const std::size_t dot = chosen.rfind('.');
  // A dot before the last separator belongs to a directory, so data.v2/lab comes back whole while
  // data.v2/lab.irf loses only .irf.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return chosen;
  return chosen.substr(0, dot);
}

}  // namespace tarnvale::editor
