// Every number field the control-file writer formats holds every value the reader takes: each
// number of an example's written file is replaced in turn by values that fill its field exactly
// and by values one digit wider, of both signs; every changed file that the reader takes is
// written, and the written file must read back to the same model and write the same text again.
// A number that fills its field with no blank before it would be read glued to its neighbour,
// one wider than its field would be written as asterisks.
#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "writer_fixture.h"

namespace tarnvale {
namespace {

class Writer_Field_Widths : public testing_support::Writer_Round_Trip,
                            public ::testing::WithParamInterface<const char*> {};

std::filesystem::path Examples() {
  return std::filesystem::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples";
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
// fill it, and those one digit wider.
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
  ASSERT_GT(numbers.size(), 40u);
  int taken = 0, failures = 0;
  for (const Written_Number& n : numbers) {
    for (const std::string& value : Values_For(n)) {
      std::string changed = written;
      changed.replace(n.at, n.length, value);
      Data_File(1).clear();
      Run_Error = false;
      if (Read_Control_File(code, changed) != 0 || Run_Error) continue;  // the reader refuses the value
      const std::string again = PCR_File_Text();
      // A switch or a count that changes which lines the file holds is no matter of its field.
      if (std::count(again.begin(), again.end(), '\n') != std::count(written.begin(), written.end(), '\n')) continue;
      ++taken;
      const std::string model = testing_support::Model_Listing();
      Data_File(1).clear();
      Run_Error = false;
      const int status = Read_Control_File(code, again);
      const std::string model_again = status == 0 ? testing_support::Model_Listing() : std::string();
      const bool same = status == 0 && model_again == model && PCR_File_Text() == again;
      if (!same && ++failures <= 5) {
        const std::size_t line_start = written.rfind('\n', n.at) + 1;
        ADD_FAILURE() << "line " << std::count(written.begin(), written.begin() + n.at, '\n') + 1 << " \""
                      << written.substr(line_start, written.find('\n', n.at) - line_start)
                      << "\": " << written.substr(n.at, n.length) << " (column " << n.at - line_start + 1 << ") -> "
                      << value
                      << (status != 0 ? " is written so that the reader refuses it:\n" + Messages()
                                      : " does not come back as read: " + First_Difference(model, model_again))
                      << "\n"
                      << again;
      }
    }
  }
  EXPECT_EQ(failures, 0);
  // Most of the values are taken: the sweep reaches the writer.
  EXPECT_GT(taken, static_cast<int>(numbers.size()));
}

// A file of each kind of pattern and phase: constant wavelength, magnetic, two patterns, single
// crystal, rigid bodies, time of flight, symmetry modes, Laue, annealing with limits.
INSTANTIATE_TEST_SUITE_P(Examples, Writer_Field_Widths,
                         ::testing::Values("si", "mag_k", "pnma_xn", "nacl_sx_start", "rigid_n", "tof_gsas",
                                           "modes_pto", "laue_nacl", "sa_pbo"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tarnvale
