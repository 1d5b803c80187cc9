// Lines of streams read in blocks: the same lines, line ends and refusals as the line-by-line
// reader, wherever the blocks happen to cut the text.
#include "system/stream_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "system/units.h"

namespace quellix::system {
namespace {

// Lines accepted before the stop, together with the reason for it; status 0 means the whole text
// was read.
struct Read_Result {
  std::vector<std::string> lines;
  int status = 0;
};

// The line-by-line reader over the whole text: the lines it gives and how it stops.
Read_Result One_By_One(const std::string& text) {
  std::istringstream in(text);
  Read_Result r;
  std::string line;
  while ((r.status = Read_Stream_Line(in, line)) == 0) r.lines.push_back(line);
  // Reaching the end is the normal way out of the loop, so it becomes 0 and compares equal to a
  // block reader's success; other codes stay.
  if (r.status == IO_End_Of_File) r.status = 0;
  return r;
}

Read_Result Cut_In_Blocks(const std::string& text, std::size_t block) {
  Read_Result r;
  // Carried from call to call, so a line split between blocks can be completed: in blocks of 7,
  // "abc\r\ndef\r\n" arrives as "abc\r\nde" and "f\r\n".
  std::string pending;
  for (std::size_t at = 0;; at += block) {
    // True already for the block that reaches the last character, and at once for an empty text,
    // which still gets one call.
    const bool at_end = at + block >= text.size();
    if (!Cut_Record_Lines(std::string_view(text).substr(std::min(at, text.size()), block), pending, at_end, r.lines)) {
      // Lines cut before the refusal stay in the result, since the test compares them on failure
      // too.
      r.status = IO_Record_Too_Long;
      return r;
    }
    if (at_end) return r;
  }
}

TEST(StreamLines, BlocksGiveTheLinesOfTheLineByLineReader) {
  const std::string limit(Max_Record_Length, 'x');
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"one line without its end", "abc"},
      {"one line", "abc\n"},
      {"Windows ends", "abc\r\ndef\r\n"},
      {"two carriage returns", "abc\r\r\n"},
      {"empty lines", "\n\n\nx"},
      {"carriage return inside", "a\rb\nc"},
      {"a line at the limit", "a\n" + limit + "\nb\n"},
      {"at the limit with a Windows end", limit + "\r\nb"},
      {"at the limit, carriage return at the end", "a\n" + limit + "\r"},
      {"one over the limit", "a\nb\n" + limit + "y\nc\n"},
      {"one over the limit at the end", "a\n" + limit + "y"},
      {"carriage return then more", limit + "\ry\n"},
      {"far over the limit, no end", std::string(3 * Max_Record_Length, 'z')},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const Read_Result expected = One_By_One(text);
    std::istringstream in(text);
    Read_Result whole;
    whole.status = Read_Stream_Lines(in, whole.lines);
    EXPECT_EQ(whole.status, expected.status);
    EXPECT_EQ(whole.lines, expected.lines);
    // Blocks of 1 part every "\r" from its "\n"; blocks of Max_Record_Length put the "\r" after a
    // line at the limit first in the next block.
    for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{7}, Max_Record_Length}) {
      const Read_Result cut = Cut_In_Blocks(text, block);
      EXPECT_EQ(cut.status, expected.status) << "blocks of " << block;
      EXPECT_EQ(cut.lines, expected.lines) << "blocks of " << block;
    }
  }
}

}  // namespace
}  // namespace quellix::system
