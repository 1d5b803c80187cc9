// Every number field the control-file writer formats holds every value the reader takes, at the
// limits of its width, its precision and its meaning: each number of an example's written file
// is replaced in turn by values that fill its field exactly and by values one digit wider, of
// both signs, and (a field with decimals) by values its decimals round to 0, to the next
// multiple of ten or to 2 (a refinement code's multiplier carried into the next parameter, a
// value the reader takes for "use the default", a bank angle read as 2 sin(theta)). Every
// changed file that the reader takes is written, and the written file must read back to the
// same model (within the field's decimals for a value they round, with the same parameter and
// multiplier for a code) and write the same text again; a file the reader refuses must be
// refused at the line that was changed. A number that fills its field with no blank before it
// would be read glued to its neighbour, one wider than its field would be written as asterisks.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "writer_fixture.h"

namespace tarnvale {
namespace {

class Writer_Field_Widths : public testing_support::Writer_Round_Trip,
                            public ::testing::WithParamInterface<std::string> {};

std::filesystem::path Examples() {
  return std::filesystem::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples";
}

// Every control file of the examples, by its code.
std::vector<std::string> Example_Codes() {
  std::vector<std::string> codes;
  for (const auto& entry : std::filesystem::directory_iterator(Examples()))
    if (entry.path().extension() == ".pcr") codes.push_back(entry.path().stem().string());
  std::sort(codes.begin(), codes.end());
  return codes;
}

// A number of the written text: where it stands, and the width and decimals of its field
// (the writer right-justifies a number in its field, so the field reaches back to the end of the
// text before it; a token with an exponent is an E field, decimals -1).
struct Written_Number {
  std::size_t at = 0;
  std::size_t length = 0;
  int width = 0;
  int decimals = 0;  // -1 for an E field; 0 and no point for an integer field
  bool integer = false;
  int mantissa_digits = 0;  // of an E field
};

bool Data_Line(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos || line[first] == '!' || line[first] == '#') return false;
  // Space-group lines hold symbols, not numbers. The weights of the patterns are normalised to
  // a sum of 1 as they are read, so a weight does not come back as typed.
  return line.find("<--Space group symbol") == std::string_view::npos && line.rfind("W_PAT", 0) != 0;
}

std::vector<Written_Number> Numbers(const std::string& text) {
  static const std::regex number(R"((^|[ ])([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)(?=[ ]|$))");
  std::vector<Written_Number> out;
  std::size_t start = text.find('\n') + 1;  // after the title
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (Data_Line(line)) {
      std::size_t previous_end = 0;
      for (auto m = std::sregex_iterator(line.begin(), line.end(), number); m != std::sregex_iterator(); ++m) {
        const std::size_t at = static_cast<std::size_t>((*m)[2].first - line.begin()),
                          length = static_cast<std::size_t>(m->length(2));
        const std::string token = m->str(2);
        Written_Number n;
        n.at = start + at;
        n.length = length;
        n.width = static_cast<int>(at + length - previous_end);
        const std::size_t point = token.find('.');
        n.integer = point == std::string::npos && !(*m)[4].matched;
        n.decimals = (*m)[4].matched ? -1 : point == std::string::npos ? 0 : static_cast<int>(length - point - 1);
        if ((*m)[4].matched && point != std::string::npos)
          n.mantissa_digits = static_cast<int>(token.size() - (*m)[4].length() - point - 1);
        out.push_back(n);
        previous_end = at + length;
      }
    }
    start = end + 1;
  }
  return out;
}

std::string Power_Of_Ten_Less_One(int digits) { return std::string(static_cast<std::size_t>(digits), '9'); }
std::string Power_Of_Ten(int digits) { return "1" + std::string(static_cast<std::size_t>(digits), '0'); }

// The values at and beyond the width of a field: the largest positive and negative numbers that
// fill it, and those one digit wider. For a field with decimals, the values of its meaning:
// values its decimals round to 0 (a Brindley coefficient read as 1, a sign that sets a switch),
// to the next multiple of ten (a code's multiplier carried into the next parameter number, of
// both signs), a code's parameter with a multiplier that rounds to 0, and a value that rounds to
// 2 (a bank angle read back as 2 sin(theta)).
std::vector<std::string> Values_For(const Written_Number& n) {
  if (n.decimals < 0) {
    // An E field: a negative mantissa of all its digits fills it; the exponent may reach 30.
    const std::string nines(static_cast<std::size_t>(n.mantissa_digits), '9');
    return {"-0." + nines, "-" + nines, "-1e30", "1e30"};
  }
  // The digits before the point that fill the field (the integer field has no point).
  const int room = n.integer ? n.width : n.width - n.decimals - 1;
  std::vector<std::string> values;
  if (room >= 1 && room <= 9) {
    values.push_back(Power_Of_Ten_Less_One(room));
    values.push_back(Power_Of_Ten(room));
  }
  if (room >= 2 && room <= 10) {
    values.push_back("-" + Power_Of_Ten_Less_One(room - 1));
    values.push_back("-" + Power_Of_Ten(room - 1));
  }
  if (n.decimals >= 1 && n.decimals <= 6) {
    const std::string zeros(static_cast<std::size_t>(n.decimals), '0');
    const std::string nines(static_cast<std::size_t>(n.decimals) + 1, '9');
    for (const std::string& v : {"0." + zeros + "4", "-0." + zeros + "4", "49." + nines, "-49." + nines,
                                 "10." + zeros + "4", "2." + zeros + "4"})
      values.push_back(v);
  }
  return values;
}

// The first line of the field listing that differs, as read and as read again.
std::string First_Difference(const std::string& first, const std::string& second) {
  std::size_t at = 0;
  while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
  const std::size_t line = first.rfind('\n', at) == std::string::npos ? 0 : first.rfind('\n', at) + 1;
  const std::size_t lines_before = std::count(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(line), '\n');
  return "listing line " + std::to_string(lines_before + 1) + " \"" +
         first.substr(line, first.find('\n', line) - line) + "\" against \"" +
         second.substr(line, second.find('\n', line) - line) + "\"";
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool Number(const std::string& word, double& value) {
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return end != word.c_str() && *end == '\0';
}

// What the reader makes of a refinement code: parameter number, sign, a multiplier of 0, and
// without a number a multiplier that marks it for automatic numbering.
std::vector<int> Code_Reading(double code) {
  const float c = static_cast<float>(code), magnitude = std::fabs(c);
  const int number = static_cast<int>(magnitude / 10.0f);
  const float multiplier = magnitude - 10.0f * static_cast<float>(number);
  return {number, c < 0.0f, multiplier == 0.0f, number == 0 && multiplier > 0.001f};
}

// The index of a coded slot's line ("PAR(15) 0.018961 0"), 0 for any other line: the listing
// gives only the slots that hold a value or a code.
int Slot_Index(const std::string& name) {
  const std::size_t open = name.find('(');
  if (open == std::string::npos || name.back() != ')') return 0;
  const std::string family = name.substr(0, open);
  if (family != "GLB" && family != "PAR" && family != "P") return 0;
  return std::atoi(name.c_str() + open + 1);
}

// Whether two lines of the field listing agree, a number of either within `tolerance` of the
// other's (relatively, for a value derived from the field in another precision), and a code
// (the last number of a coded slot's line) read to the same parameter and multiplier.
bool Same_Line(const std::vector<std::string>& wa, const std::vector<std::string>& wb, double tolerance) {
  if (wa.size() != wb.size() || wa.empty() || wa[0] != wb[0]) return false;
  const std::string& name = wa[0];
  // Lines that hold a second value a thousand times over the first.
  const bool paired = name == "Excl" || name == "Sc_Value" || name == "Sc_Table" || name == "Sc_Pair" ||
                      name == "SelSize" || name == "Restraint_Value" || name == "Moment_Value";
  const double within = paired ? 1001.0 * tolerance : tolerance;
  const bool coded = Slot_Index(name) > 0 || name == "Kvec" || name == "Dom_Pop";
  for (std::size_t i = 1; i < wa.size(); ++i) {
    double x = 0.0, y = 0.0;
    if (!Number(wa[i], x) || !Number(wb[i], y)) {
      if (wa[i] != wb[i]) return false;
      continue;
    }
    if (std::fabs(x - y) > within + 1.0e-6 * std::max(std::fabs(x), std::fabs(y))) return false;
    if (coded && i + 1 == wa.size() && Code_Reading(x) != Code_Reading(y)) return false;
  }
  return true;
}

// Whether two field listings hold the same model, line by line (Same_Line); a coded slot that
// one listing gives and the other leaves out holds 0 and code 0 there.
bool Same_Model(const std::string& first, const std::string& second, double tolerance) {
  std::vector<std::vector<std::string>> a, b;
  std::istringstream in_a(first), in_b(second);
  for (std::string l; std::getline(in_a, l);) a.push_back(Words(l));
  for (std::string l; std::getline(in_b, l);) b.push_back(Words(l));
  std::size_t i = 0, j = 0;
  const auto zero = [](const std::vector<std::string>& w) { return std::vector<std::string>{w[0], "0", "0"}; };
  const auto family = [](const std::vector<std::string>& w) { return w[0].substr(0, w[0].find('(')); };
  while (i < a.size() || j < b.size()) {
    const int sa = i < a.size() && !a[i].empty() ? Slot_Index(a[i][0]) : 0;
    const int sb = j < b.size() && !b[j].empty() ? Slot_Index(b[j][0]) : 0;
    if (sa > 0 && (j >= b.size() || sb == 0 || (sb > sa && family(a[i]) == family(b[j])))) {
      if (!Same_Line(a[i], zero(a[i]), tolerance)) return false;
      ++i;
    } else if (sb > 0 && (i >= a.size() || sa == 0 || (sa > sb && family(a[i]) == family(b[j])))) {
      if (!Same_Line(zero(b[j]), b[j], tolerance)) return false;
      ++j;
    } else {
      if (i >= a.size() || j >= b.size() || !Same_Line(a[i], b[j], tolerance)) return false;
      ++i;
      ++j;
    }
  }
  return true;
}

TEST_P(Writer_Field_Widths, EveryValueTheReaderTakesComesBackFromTheWrittenFile) {
  const std::string code = GetParam();
  for (const auto& entry : std::filesystem::directory_iterator(Examples()))
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  Data_File(1).clear();
  ASSERT_EQ(Read_Control_File(code, Read(code + ".pcr")), 0) << Messages();
  const std::string written = PCR_File_Text();
  const std::vector<Written_Number> numbers = Numbers(written);
  ASSERT_GT(numbers.size(), 30u);
  int taken = 0, refused = 0, failures = 0;
  for (const Written_Number& n : numbers) {
    const std::size_t line_start = written.rfind('\n', n.at) + 1;
    const long line = std::count(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(n.at), '\n') + 1;
    const auto where = [&](const std::string& value) {
      return "line " + std::to_string(line) + " \"" +
             written.substr(line_start, written.find('\n', n.at) - line_start) +
             "\": " + written.substr(n.at, n.length) + " (column " + std::to_string(n.at - line_start + 1) + ") -> " +
             value;
    };
    for (const std::string& value : Values_For(n)) {
      std::string changed = written;
      changed.replace(n.at, n.length, value);
      Data_File(1).clear();
      Run_Error = false;
      if (Read_Control_File(code, changed) != 0 || Run_Error) {
        // The reader refuses the value, naming a line: the value's own, or the line at which a
        // count or a switch it changed left the file unreadable.
        ++refused;
        const std::string said = Messages() + Run_Error_Message;
        static const std::regex a_line(R"(\bline\b[: ]*\d+)");
        if (!std::regex_search(said, a_line) && ++failures <= 5)
          ADD_FAILURE() << where(value) << " is refused without a line:\n" << said;
        continue;
      }
      const std::string again = PCR_File_Text();
      // A switch or a count that changes which lines the file holds is no matter of its field.
      if (std::count(again.begin(), again.end(), '\n') != std::count(written.begin(), written.end(), '\n')) continue;
      ++taken;
      const std::string model = testing_support::Model_Listing();
      Data_File(1).clear();
      Run_Error = false;
      const int status = Read_Control_File(code, again);
      const std::string model_again = status == 0 ? testing_support::Model_Listing() : std::string();
      const std::string third = status == 0 ? PCR_File_Text() : std::string();
      // Within half the last digit of the field (a value a default or a conversion derives from
      // it keeps the field's precision).
      const double tolerance = 0.5000001 * std::pow(10.0, -std::max(n.decimals, 0));
      const bool same =
          status == 0 && (model_again == model || Same_Model(model, model_again, tolerance)) && third == again;
      if (!same && ++failures <= 5) {
        ADD_FAILURE() << where(value)
                      << (status != 0      ? " is written so that the reader refuses it:\n" + Messages()
                          : third != again ? " is written again otherwise: " + First_Difference(again, third)
                                           : " does not come back as read: " + First_Difference(model, model_again))
                      << "\n"
                      << again;
      }
    }
  }
  EXPECT_EQ(failures, 0);
  // Most of the values are taken: the sweep reaches the writer.
  EXPECT_GT(taken, static_cast<int>(numbers.size())) << refused << " refused";
}

// Every control file of the examples: each kind of pattern and phase they hold (constant
// wavelength, time of flight, energy dispersive, magnetic, several patterns, single crystal,
// Laue, rigid bodies, symmetry modes, profile matching, annealing with limits).
INSTANTIATE_TEST_SUITE_P(Examples, Writer_Field_Widths, ::testing::ValuesIn(Example_Codes()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tarnvale
