// Numbered file units: open statuses, records, backspace, append and byte streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "system/binary_layout.h"
#include "system/units.h"

namespace qs = quellix::system;

namespace {

// Drives the numbered file units against real files in a scratch directory that TempDir makes for
// the running test and removes afterwards. A typical test writes through one connection, closes
// it, opens the file again for reading and compares records, bytes and status codes, where 0 means
// success. The connections are state shared by the whole process, so a unit left open would change
// what a later test sees; the destructor of TempDir closes them all. Where line ends matter, the
// files are written with C stdio, so that the unit layer has no part in their bytes.
struct TempDir {
  std::filesystem::path path;
  // The test name keeps the directories of different tests apart. current_test_info() is null
  // outside a running test, so a TempDir has to be created inside a test body.
  TempDir() {
    path = std::filesystem::temp_directory_path() /
           ("tv_units_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(path);
  }
  // Runs also when a failed ASSERT leaves the test early with units still open. Closing comes
  // first, since some platforms refuse to remove a file that is open.
  ~TempDir() {
    qs::Close_All_Units();
    std::filesystem::remove_all(path);
  }
  // Builds the path and creates nothing, which the tests of missing files rely on.
  std::string file(const std::string& name) const { return (path / name).string(); }
};

}  // namespace

TEST(Units, StandardUnitsAreConnectedFromStart) {
  EXPECT_TRUE(qs::Is_Unit_Connected(5));
  EXPECT_TRUE(qs::Is_Unit_Connected(6));
  EXPECT_FALSE(qs::Is_Unit_Connected(1));
  // Closing unit 6 reports success but leaves it connected, as the next check shows.
  EXPECT_EQ(qs::Close_Unit(6), 0);
  EXPECT_TRUE(qs::Is_Unit_Connected(6)) << "standard output is never closed";
}

TEST(Units, OpenStatusesFollowFileExistence) {
  TempDir dir;
  const std::string f = dir.file("a.dat");
  // Old needs an existing file. The failed open must leave unit 10 free, because the same number
  // is opened again right below.
  EXPECT_EQ(qs::Open_Unit(10, f, {qs::File_Status::Old, qs::File_Action::Read}), qs::IO_File_Missing);
  EXPECT_FALSE(qs::Is_Unit_Connected(10));
  ASSERT_EQ(qs::Open_Unit(10, f, {qs::File_Status::New, qs::File_Action::Write}), 0);
  // A second open on a connected unit is refused and the first connection stays, so the unit still
  // reports its file name.
  EXPECT_EQ(qs::Open_Unit(10, f, {}), qs::IO_Already_Connected);
  EXPECT_EQ(qs::Unit_File_Name(10), f);
  ASSERT_EQ(qs::Close_Unit(10), 0);
  EXPECT_EQ(qs::Open_Unit(11, f, {qs::File_Status::New, qs::File_Action::Write}), qs::IO_File_Exists);
  EXPECT_EQ(qs::Open_Unit(11, f, {qs::File_Status::Replace, qs::File_Action::Write}), 0);
  EXPECT_EQ(qs::Open_Unit(-3, f, {}), qs::IO_Bad_Unit);
}

TEST(Units, AFailedOpenKeepsItsReason) {
  TempDir dir;
  const std::string f = dir.file("b.dat");
  // A directory stands at this path, so opening it for writing fails for another reason than a
  // missing file does.
  std::filesystem::create_directories(dir.file("folder"));
  // Two rows share IO_Open_Failed, a directory and a missing parent folder, and differ in the
  // reason text alone. The rows on unit 12 must all fail: an open that succeeded would turn the
  // next row into "already connected".
  const struct {
    int unit;
    std::string path;
    qs::Open_Options options;
    int status;
    std::string reason;
  } cases[] = {
      {12, f, {qs::File_Status::Old, qs::File_Action::Read}, qs::IO_File_Missing, "No such file or directory"},
      {12,
       dir.file("folder"),
       {qs::File_Status::Replace, qs::File_Action::Write},
       qs::IO_Open_Failed,
       "Is a directory"},
      {12,
       dir.file("none/b.dat"),
       {qs::File_Status::Replace, qs::File_Action::Write},
       qs::IO_Open_Failed,
       "No such file or directory"},
      {5, f, {}, qs::IO_Already_Connected, "unit already connected"},
      {-1, f, {}, qs::IO_Bad_Unit, "bad unit number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(qs::Open_Unit(c.unit, c.path, c.options), c.status);
    // The reason is asked for without a unit number, so it is read straight after the open it
    // belongs to.
    EXPECT_EQ(qs::Open_Failure_Reason(), c.reason);
  }
  // A file created first stands in the way of a new one of its name.
  ASSERT_EQ(qs::Open_Unit(12, f, {qs::File_Status::Replace, qs::File_Action::Write}), 0);
  // Without this close the next open would be refused for the connected unit, not for the existing
  // file.
  ASSERT_EQ(qs::Close_Unit(12), 0);
  EXPECT_EQ(qs::Open_Unit(12, f, {qs::File_Status::New, qs::File_Action::Write}), qs::IO_File_Exists);
  EXPECT_EQ(qs::Open_Failure_Reason(), "File exists");
}

TEST(Units, RecordsReadBackWithBackspaceRewindAndAppend) {
  TempDir dir;
  const std::string f = dir.file("rec.txt");
  ASSERT_EQ(qs::Open_Unit(20, f, {qs::File_Status::Replace, qs::File_Action::Write}), 0);
  for (const char* line : {"first", "", "  third  "}) ASSERT_EQ(qs::Write_Record(20, line), 0);
  ASSERT_EQ(qs::Close_Unit(20), 0);
  // Append puts the writing position behind the three records already there, so the file then
  // holds four.
  ASSERT_EQ(qs::Open_Unit(20, f, {qs::File_Status::Unknown, qs::File_Action::Write, qs::File_Position::Append}), 0);
  ASSERT_EQ(qs::Write_Record(20, "fourth"), 0);
  ASSERT_EQ(qs::Close_Unit(20), 0);

  ASSERT_EQ(qs::Open_Unit(21, f, {qs::File_Status::Old, qs::File_Action::Read}), 0);
  std::string r;
  EXPECT_EQ(qs::Backspace_Unit(21), 0) << "backspace at the start does nothing";
  ASSERT_EQ(qs::Read_Record(21, r), 0);
  EXPECT_EQ(r, "first");
  ASSERT_EQ(qs::Read_Record(21, r), 0);
  EXPECT_EQ(r, "");
  ASSERT_EQ(qs::Read_Record(21, r), 0);
  EXPECT_EQ(r, "  third  ");
  // The position is behind the third record; one step back makes the next reading return that
  // record again, with its outer blanks.
  ASSERT_EQ(qs::Backspace_Unit(21), 0);
  ASSERT_EQ(qs::Read_Record(21, r), 0);
  EXPECT_EQ(r, "  third  ") << "backspace steps back exactly one record";
  ASSERT_EQ(qs::Read_Record(21, r), 0);
  EXPECT_EQ(r, "fourth");
  EXPECT_EQ(qs::Read_Record(21, r), qs::IO_End_Of_File);
  // Reading on at the end gives the same status again, and the rewind below still brings the unit
  // back to the first record.
  EXPECT_EQ(qs::Read_Record(21, r), qs::IO_End_Of_File);
  ASSERT_EQ(qs::Rewind_Unit(21), 0);
  ASSERT_EQ(qs::Read_Record(21, r), 0);
  EXPECT_EQ(r, "first");
  EXPECT_EQ(qs::Write_Record(21, "x"), qs::IO_Wrong_Access);
  EXPECT_EQ(qs::Read_Record(99, r), qs::IO_Not_Connected);
}

TEST(Units, WindowsLineEndsAndSeparatorsAreAccepted) {
  TempDir dir;
  const std::string f = dir.file("crlf.txt");
  {
    // Binary mode keeps the carriage return and line feed exactly as given, on any platform.
    std::FILE* raw = std::fopen(f.c_str(), "wb");
    std::fputs("a b\r\nlast", raw);
    std::fclose(raw);
  }
  std::string windows_form = f;
  // With each slash turned into a backslash, the open succeeds only if the unit layer maps the
  // separators back.
  for (char& c : windows_form)
    if (c == '/') c = '\\';
  ASSERT_EQ(qs::Open_Unit(30, windows_form, {qs::File_Status::Old, qs::File_Action::Read}), 0);
  std::string r;
  ASSERT_EQ(qs::Read_Record(30, r), 0);
  EXPECT_EQ(r, "a b");
  ASSERT_EQ(qs::Read_Record(30, r), 0);
  EXPECT_EQ(r, "last") << "a last line without end of line is a record";
  EXPECT_EQ(qs::Read_Record(30, r), qs::IO_End_Of_File);
}

// A backspace steps back over exactly the record last read, whatever ended it: a Windows line
// end, a record at the limit with its carriage return, a last line without end (also after the
// end of the file was met), and a record too long for any, which the next reading meets again.
TEST(Units, BackspaceStepsOverTheRecordAsItEnded) {
  TempDir dir;
  const std::string f = dir.file("ends.txt");
  const std::string limit(qs::Max_Record_Length, 'x');
  {
    std::FILE* raw = std::fopen(f.c_str(), "wb");
    const std::string text = "one\r\n" + limit + "\r\ntwo\n" + limit + "yz\nlast";
    std::fwrite(text.data(), 1, text.size(), raw);
    std::fclose(raw);
  }
  ASSERT_EQ(qs::Open_Unit(31, f, {qs::File_Status::Old, qs::File_Action::Read}), 0);
  std::string r;
  for (const std::string& expected : {std::string("one"), limit, std::string("two")}) {
    ASSERT_EQ(qs::Read_Record(31, r), 0);
    ASSERT_EQ(qs::Backspace_Unit(31), 0);
    ASSERT_EQ(qs::Read_Record(31, r), 0);
    EXPECT_EQ(r, expected);
  }
  EXPECT_EQ(qs::Read_Record(31, r), qs::IO_Record_Too_Long);
  // The refused record counts as a line read: three good ones and this one give 4.
  EXPECT_EQ(qs::Unit_Line_Number(31), 4);
  ASSERT_EQ(qs::Backspace_Unit(31), 0);
  EXPECT_EQ(qs::Read_Record(31, r), qs::IO_Record_Too_Long) << "the same record again";
  qs::Close_Unit(31);
  {
    std::FILE* raw = std::fopen(f.c_str(), "wb");
    std::fputs("a\nlast", raw);
    std::fclose(raw);
  }
  ASSERT_EQ(qs::Open_Unit(31, f, {qs::File_Status::Old, qs::File_Action::Read}), 0);
  ASSERT_EQ(qs::Read_Record(31, r), 0);
  ASSERT_EQ(qs::Read_Record(31, r), 0);
  EXPECT_EQ(qs::Read_Record(31, r), qs::IO_End_Of_File);
  // The backspace after the end of file returns to the start of "last", not to an empty record
  // behind it.
  ASSERT_EQ(qs::Backspace_Unit(31), 0);
  ASSERT_EQ(qs::Read_Record(31, r), 0);
  EXPECT_EQ(r, "last");
  ASSERT_EQ(qs::Backspace_Unit(31), 0);
  // The second backspace in a row returns 0 but moves nothing; otherwise the next reading would
  // give "a".
  ASSERT_EQ(qs::Backspace_Unit(31), 0) << "one record only";
  ASSERT_EQ(qs::Read_Record(31, r), 0);
  EXPECT_EQ(r, "last");
  qs::Close_Unit(31);
}

TEST(Units, CloseWithDeleteRemovesTheFile) {
  TempDir dir;
  const std::string f = dir.file("tmp.txt");
  ASSERT_EQ(qs::Open_Unit(40, f, {qs::File_Status::Replace, qs::File_Action::Write}), 0);
  ASSERT_EQ(qs::Close_Unit(40, true), 0);
  EXPECT_FALSE(qs::File_Exists(f));
}

TEST(Units, LittleEndianByteBlocksRoundTrip) {
  TempDir dir;
  const std::string f = dir.file("blk.bin");
  std::vector<unsigned char> block;
  // Each call appends to the block: 4 + 4 + 8 bytes make 16, and the integer is stored as 04 03 02
  // 01.
  qs::Put_Little_Endian<int32_t>(block, 0x01020304);
  qs::Put_Little_Endian<float>(block, 1.5f);
  qs::Put_Little_Endian<double>(block, -2.25);
  ASSERT_EQ(block.size(), 16u);
  EXPECT_EQ(block[0], 0x04);
  EXPECT_EQ(block[3], 0x01);
  qs::Open_Options bin{qs::File_Status::Replace, qs::File_Action::Write, qs::File_Position::Rewind,
                       qs::File_Form::Unformatted};
  ASSERT_EQ(qs::Open_Unit(50, f, bin), 0);
  ASSERT_EQ(qs::Write_Bytes(50, block.data(), block.size()), 0);
  ASSERT_EQ(qs::Close_Unit(50), 0);
  bin.status = qs::File_Status::Old;
  bin.action = qs::File_Action::Read;
  ASSERT_EQ(qs::Open_Unit(50, f, bin), 0);
  std::vector<unsigned char> back(16);
  ASSERT_EQ(qs::Read_Bytes(50, back.data(), back.size()), 0);
  EXPECT_EQ(qs::Read_Bytes(50, back.data(), 1), qs::IO_End_Of_File);
  // Each successful call moves the offset on, 0 to 4 to 8 to 16, so the last call below finds no
  // bytes left.
  std::size_t off = 0;
  int32_t i = 0;
  float x = 0;
  double d = 0;
  ASSERT_TRUE(qs::Get_Little_Endian(back, off, i));
  ASSERT_TRUE(qs::Get_Little_Endian(back, off, x));
  ASSERT_TRUE(qs::Get_Little_Endian(back, off, d));
  EXPECT_EQ(i, 0x01020304);
  // 1.5 and -2.25 have exact binary forms, so plain equality is right here.
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(d, -2.25);
  EXPECT_FALSE(qs::Get_Little_Endian(back, off, i)) << "reading past the block fails";
}
