// Values read from decoded lines through the format texts the decoder built for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strings/findfmt.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

using namespace quellix::strings;
namespace sys = quellix::system;

namespace {

// The values of one line in pattern order, by kind.
struct Values {
  std::vector<int> integers;
  std::vector<double> reals;
  std::vector<std::string> texts;
};

// Decodes the line (unit 0) and reads it through the format built, one target per pattern
// letter: an integer, a real, or a text of the field's k characters.
Values Decode_And_Read(const std::string& text, const std::string& pattern, int& status) {
  std::string line = Fit_Text(text, 200);
  std::string format(60, ' ');
  Reset_FindFMT_State();
  FindFMT(0, line, pattern, format);
  EXPECT_EQ(FindFMT_Error_Code, 0);

  Values v;
  v.integers.reserve(pattern.size());
  v.reals.reserve(pattern.size());
  v.texts.reserve(pattern.size());
  std::vector<sys::Format_Target> targets;
  for (char letter : pattern) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (c == 'I') {
      targets.emplace_back(v.integers.emplace_back(-999));
    } else if (c == 'F') {
      targets.emplace_back(v.reals.emplace_back(-999.0));
    } else {
      const std::size_t k = c <= '9' ? static_cast<std::size_t>(c - '0') : static_cast<std::size_t>(c - 'A' + 10);
      targets.emplace_back(v.texts.emplace_back(k, '?'));
    }
  }
  status = sys::Read_Format(line, format, std::span<const sys::Format_Target>(targets));
  for (std::string& t : v.texts) t = std::string(Trim_Right(t));
  return v;
}

}  // namespace

TEST(FindFMTRead, ValuesThroughTheBuiltFormat) {
  struct Case {
    std::string line;
    std::string pattern;
    Values expected;
  };
  const std::vector<Case> cases = {
      {"12 3.5  Fe  7", "if2i", {{12, 7}, {3.5}, {"Fe"}}},
      {"5", "iif", {{5, 0}, {0.0}, {}}},
      {"7", "i3f", {{7}, {0.0}, {""}}},
      {"  7", "i", {{7}, {}, {}}},
      {"1 2 3", "ii", {{1, 2}, {}, {}}},
      {"12-3", "ii", {{12, -3}, {}, {}}},
      {"1.5E-3", "f", {{}, {1.5e-3}, {}}},
      {"-1.5d+03 .5", "ff", {{}, {-1500.0, 0.5}, {}}},
      {"1.5-3", "ff", {{}, {1.5, -3.0}, {}}},
      {"1E5-3", "ff", {{}, {1.0e5, -3.0}, {}}},
      {"1\t2", "ii", {{1, 2}, {}, {}}},
      {"1\t\t2", "iii", {{1, 0, 2}, {}, {}}},
      {"1 \t2", "iii", {{1, 0, 2}, {}, {}}},
      {"5\tFe", "i2", {{5}, {}, {"Fe"}}},
      {"15\tFe", "i2", {{15}, {}, {"Fe"}}},
      {"1" + std::string(103, ' ') + "12", "ii", {{1, 12}, {}, {}}},
      {"Fe 0.25 Cu1  3", "Af4i", {{3}, {0.25}, {"Fe", "Cu1"}}},
      {"ABCDEFGHIJKLMN -2", "ei", {{-2}, {}, {"ABCDEFGHIJKLMN"}}},
      {"", "4if", {{0}, {0.0}, {""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line '" + c.line + "' pattern '" + c.pattern + "'");
    int status = -99;
    const Values v = Decode_And_Read(c.line, c.pattern, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(v.integers, c.expected.integers);
    ASSERT_EQ(v.reals.size(), c.expected.reals.size());
    for (std::size_t i = 0; i < v.reals.size(); ++i) EXPECT_DOUBLE_EQ(v.reals[i], c.expected.reals[i]);
    EXPECT_EQ(v.texts, c.expected.texts);
  }
}

// The decoder refuses these lines although the character-by-character rules alone would pass
// them: the format built from those rules does not read them.
TEST(FindFMTRead, RefusedLinesWouldNotReadThroughTheirFormats) {
  struct Case {
    std::string line;
    std::string pattern;
    std::string format;  // what the bare rules would build
    int code;            // the decoder's fault instead
  };
  const std::vector<Case> cases = {
      {"+-5", "i", "(i3)", 4},           {"5 -", "ii", "(i1,i2)", 12}, {"1E", "f", "(f2.0)", 11},
      {"1e 2", "ff", "(f2.0,f2.0)", 11}, {"1E5E3", "f", "(f5.0)", 4},  {"1Ee3", "f", "(f4.0)", 4},
      {"1E5.3", "f", "(f5.0)", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line '" + c.line + "' pattern '" + c.pattern + "'");
    int i1 = 0, i2 = 0;
    double x1 = 0, x2 = 0;
    int status = 0;
    if (c.pattern == "i") status = sys::Read_Format(c.line, c.format, i1);
    if (c.pattern == "ii") status = sys::Read_Format(c.line, c.format, i1, i2);
    if (c.pattern == "f") status = sys::Read_Format(c.line, c.format, x1);
    if (c.pattern == "ff") status = sys::Read_Format(c.line, c.format, x1, x2);
    EXPECT_GT(status, 0);

    std::string line = Fit_Text(c.line, 80);
    std::string format(60, ' ');
    Reset_FindFMT_State();
    FindFMT(0, line, c.pattern, format);
    EXPECT_EQ(FindFMT_Error_Code, c.code);
  }
}
