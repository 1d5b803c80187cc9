// What one read of a pattern file leaves behind: a GSAS read takes its bank header from its own
// file only, and the ISIS and background-point readers close their file on every path, good or
// broken (counted as the process's open descriptors).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pattern_support.h"
#include "patterns/background_points.h"
#include "patterns/isis_patterns.h"
#include "patterns/pattern_file.h"

namespace quellix::patterns {
namespace {

using pattern_tests::Fixture;
using pattern_tests::Write_Temp;

// The std.gsa fixture with its bank line's BINTYP and COEFFS replaced.
std::string Gsas_With_Bank(const std::string& items) {
  std::string text;
  for (const std::string& line : pattern_tests::File_Lines(Fixture("std.gsa")))
    text += (line.rfind("BANK", 0) == 0 ? "BANK 1 25 3 " + items : line) + "\n";
  return text;
}

int Open_Descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Each read in turn, in one process: every file gets the range of its own COEFFS, and a
// BINTYP that its DATTYP does not allow is refused even right after a file whose BINTYP was good.
TEST(Pattern_File_State, Each_Gsas_Read_Takes_Its_Own_Bank_Header) {
  struct Read {
    std::string path;
    bool refused;
    float x_min;
    float step;
    const char* message;
  };
  const std::vector<Read> reads = {
      {Fixture("std.gsa"), false, 10.0f, 0.05f, ""},
      {Write_Temp("wide", ".gsa", Gsas_With_Bank("CONST 2000 10 0 0 STD")), false, 20.0f, 0.10f, ""},
      {Write_Temp("ralfstd", ".gsa", Gsas_With_Bank("RALF 1500 7 0 0 STD")), true, 0.0f, 0.0f,
       " => Only BINTYP=CONST is allowed for standard data"},
      {Write_Temp("narrow", ".gsa", Gsas_With_Bank("CONST 500 2 0 0 STD")), false, 5.0f, 0.02f, ""},
      {Fixture("std.gsa"), false, 10.0f, 0.05f, ""},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.path);
    Diffraction_Pattern p;
    Read_Pattern_File(r.path, p, std::string_view("GSAS"));
    ASSERT_EQ(Pattern_Error, r.refused) << Pattern_Error_Message;
    if (r.refused) {
      EXPECT_EQ(Pattern_Error_Message, r.message);
      continue;
    }
    ASSERT_EQ(p.n_points, 25);
    EXPECT_FLOAT_EQ(p.x_min, r.x_min);
    EXPECT_FLOAT_EQ(p.step, r.step);
    EXPECT_NEAR(p.x[24], r.x_min + 24.0f * r.step, 1e-4);
    EXPECT_NEAR(p.x_max, r.x_min + 24.0f * r.step, 1e-4);
  }
}

// ALT data: a RALF bank read first must not make a later CONST bank binned, nor the reverse.
TEST(Pattern_File_State, Gsas_Alt_Binning_Follows_Each_File) {
  std::string text;
  for (const std::string& line : pattern_tests::File_Lines(Fixture("alt.gsa"))) text += line + "\n";
  const std::size_t at = text.find(" RALF ");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 6, " CONST ");
  const std::string constant = Write_Temp("altconst", ".gsa", text);
  for (const std::string& path : {Fixture("alt.gsa"), constant, Fixture("alt.gsa")}) {
    SCOPED_TRACE(path);
    const bool ralf = path != constant;
    Diffraction_Pattern p;
    Read_Pattern_File(path, p, std::string_view("GSASTOF"));
    ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
    EXPECT_EQ(p.n_points, ralf ? 24 : 25);
    EXPECT_EQ(p.constant_step, !ralf);
  }
}

struct Closing_Case {
  const char* what;
  const char* text;  // nullptr: a file that does not exist
  const char* mode;
  bool refused;
};

TEST(Pattern_File_State, Isis_Files_Are_Closed_On_Every_Path) {
  const std::vector<Closing_Case> cases = {
      {"good", "", "ISIS", false},
      {"missing", nullptr, "ISIS", true},
      {"other mode", "", "XYZ", true},
      {"no bank", "title\nfac_y 1.0\n   1000.0 100.0 10.0\n", "ISIS", true},
      {"too many banks",
       "title\nBANK 1\n1 2 3\n2 3 4\nBANK 2\n1 2 3\n2 3 4\nBANK 3\n1 2 3\n2 3 4\n"
       "BANK 4\n1 2 3\n2 3 4\n",
       "ISIS", true},
      {"one point", "title\nBANK 1 1 1\n   1000.00    100.000   10.000\n", "ISIS", true},
      {"bad fac_y", "title\nfac_y abc\nBANK 1\n1 2 3\n2 3 4\n", "ISIS", true},
      {"bad point", "title\nBANK 1\n1000.0 100.0 10.0\n1010.0 abc 10.0\n", "ISIS", true},
      {"ralf bin", "title\nBANK 1 RALF\n1000.0 100.0 10.0\n1000.0 100.0 10.0\n1010.0 100.0 10.0\n", "ISIS", true},
      {"bin of counts per bin", "title\n# with Y multiplied by the bin widths.\nBANK 1\n1000 1 1\n1010 1 1\n1005 1 1\n",
       "ISIS", true},
  };
  for (const Closing_Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = !c.text   ? testing_support::Unique_Temp_Path("absent", ".isis")
                             : *c.text ? Write_Temp("isis", ".isis", c.text)
                                       : Fixture("banks.isis");
    std::vector<Diffraction_Pattern> banks(3);
    int n = 3;
    const int before = Open_Descriptors();
    Read_ISIS_Pattern_File(file, banks, n, std::string_view(c.mode));
    EXPECT_EQ(Open_Descriptors(), before);
    EXPECT_EQ(Pattern_Error, c.refused) << Pattern_Error_Message;
  }
}

TEST(Pattern_File_State, Background_Point_Files_Are_Closed_On_Every_Path) {
  const std::vector<Closing_Case> cases = {
      {"interpolated", "", "INT", false},
      {"polynomial", "", "POL", false},
      {"missing", nullptr, "INT", true},
      {"other mode", "", "XYZ", true},
      {"bad line", "10.0 100\n10.5\n11.0 120\n", "INT", true},
      {"no points", "! only a remark\n\n", "INT", true},
  };
  for (const Closing_Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = !c.text   ? testing_support::Unique_Temp_Path("absent", ".bgr")
                             : *c.text ? Write_Temp("points", ".bgr", c.text)
                                       : Fixture("points.bgr");
    Diffraction_Pattern p;
    Allocate_Diffraction_Pattern(p, 25);
    for (int i = 0; i < 25; ++i) p.x[i] = 10.0f + 0.05f * static_cast<float>(i);
    p.x_min = p.x[0];
    p.x_max = p.x[24];
    const int before = Open_Descriptors();
    Load_Background_Points_File(file, c.mode, p);
    EXPECT_EQ(Open_Descriptors(), before);
    EXPECT_EQ(Pattern_Error, c.refused) << Pattern_Error_Message;
  }
  // An unallocated background array is refused after the file is read and closed.
  Diffraction_Pattern bare;
  bare.n_points = 25;
  const int before = Open_Descriptors();
  Load_Background_Points_File(Fixture("points.bgr"), "INT", bare);
  EXPECT_EQ(Open_Descriptors(), before);
  EXPECT_TRUE(Pattern_Error);
}

}  // namespace
}  // namespace quellix::patterns
