// The head of a control file as the shells read it before a run: the Load command's reading
// (title, comments, NPATT and W_PAT lines, then the job code) and the command-line probe (ten
// lines, NPATT anywhere, the job code after "!Job").
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pcr/control_header.h"

namespace tarnvale {
namespace {

Header_Line_Source Lines_Of(std::istringstream& in) {
  return [&in](std::string& line) { return static_cast<bool>(std::getline(in, line)); };
}

struct Header_Case {
  const char* text;
  bool title_read, multi_pattern, job_read;
  int job;
};

TEST(Control_Header, TheLoadReadingPassesCommentsAndPatternLinesToTheJobCode) {
  const Header_Case cases[] = {
      {"title\n!comment\nNPATT 2 1 1\nW_PAT 1.0 1.0\n   2   5   1\n", true, true, true, 2},
      {"title\n!Job Npr\n  -3   5\n", true, false, true, -3},
      {"", false, false, false, 0},
      {"title\n! comments only\n", true, false, false, 0},
      {"title\nxx 5\n", true, false, false, 0},
      // A line of NPATT in other than the first five characters is the job line.
      {"title\n NPATT 2\n", true, false, false, 0},
  };
  for (const Header_Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    const Control_Header h = Read_Control_Header(Lines_Of(in));
    EXPECT_EQ(h.title_read, c.title_read);
    EXPECT_EQ(h.multi_pattern, c.multi_pattern);
    EXPECT_EQ(h.job_read, c.job_read);
    EXPECT_EQ(h.job, c.job);
  }
}

TEST(Control_Header, TheCommandLineProbeLooksAtTenLines) {
  const Header_Case cases[] = {
      {"COMM\n!Job Npr\n   3   5\n", true, false, true, 3},
      {"COMM\nx NPATT y\n!Job\n 0\n", true, true, false, 0},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\nNPATT\n", true, false, false, 0},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\nNPATT\n", true, true, false, 0},
      {"COMM\n!Job\nabc\n!Job\n  -2\n", true, false, true, -2},
      {"COMM\n!Job\n  0 5\n", true, false, true, 0},
      {"COMM\n!Job\n-2147483648\n", true, false, true, -2147483647 - 1},
  };
  for (const Header_Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    const Control_Header h = Probe_Control_Header(Lines_Of(in));
    EXPECT_EQ(h.multi_pattern, c.multi_pattern);
    EXPECT_EQ(h.job_read, c.job_read);
    EXPECT_EQ(h.job, c.job);
  }
}

}  // namespace
}  // namespace tarnvale
