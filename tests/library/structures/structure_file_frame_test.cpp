/*
 * Checks how Load_File_Lines fills File_Lines_Type from disk and reports trouble through the
 * shared Err_Formats flag and message. Each test writes its own temporary file, clears the error
 * state before loading and removes the file at the end.
 */
#include "structures/structure_file_frame.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "../../common/temp_path.h"
#include "../../common/module_message.h"

using ::testing_support::Module_Message;

namespace qs = quellix::structures;
using quellix::testing_support::Unique_Temp_Path;

TEST(LoadFileLines, EmptyAndMissingFilesReportNothingToRead) {
  const std::string empty = Unique_Temp_Path("x", ".xtd");
  { std::ofstream out(empty); }
  for (const std::string& name : {empty, empty + "_missing"}) {
    SCOPED_TRACE(name);
    qs::Reset_Error_Formats();
    qs::File_Lines_Type lines;
    // Stale content goes in first to show that a failed load empties both the count and the lines.
    lines.NLines = 3;
    lines.Line = {"a", "b", "c"};
    // The trailing blanks are dropped from the name, as the expected message shows.
    qs::Load_File_Lines(name + "   ", lines);
    EXPECT_TRUE(qs::Err_Formats);
    EXPECT_EQ(qs::Err_Formats_Mess, Module_Message("The file " + name + " contains nothing"));
    EXPECT_EQ(lines.NLines, 0);
    EXPECT_TRUE(lines.Line.empty());
  }
  qs::Reset_Error_Formats();
  EXPECT_FALSE(qs::Err_Formats);
  EXPECT_TRUE(qs::Err_Formats_Mess.empty());
  std::remove(empty.c_str());
}

TEST(LoadFileLines, KeepsOrderAndCutsLongLines) {
  const std::string name = Unique_Temp_Path("lines", ".cif");
  const std::string long_line(300, 'q');
  {
    std::ofstream out(name);
    out << "data_one\n" << long_line << "\n\n_last  1\n";
  }
  qs::Reset_Error_Formats();
  qs::File_Lines_Type lines;
  qs::Load_File_Lines(name, lines);
  ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
  ASSERT_EQ(lines.NLines, 4);
  ASSERT_EQ(lines.Line.size(), 4u);
  EXPECT_EQ(lines.Line[0], "data_one");
  // Cut at 256 characters; the 44 beyond do not become a line of their own.
  EXPECT_EQ(lines.Line[1], std::string(256, 'q'));
  EXPECT_EQ(lines.Line[2], "");
  EXPECT_EQ(lines.Line[3], "_last  1");
  std::remove(name.c_str());
}
