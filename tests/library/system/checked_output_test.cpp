// Failed writes are never lost: a unit remembers its first failure and the file joins the list of
// failed writes; whole-file replacements and pending outputs leave the old file whole when the
// new one cannot be written; records longer than the record limit are refused with their line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "system/checked_files.h"
#include "system/units.h"

namespace qs = quellix::system;
namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own, named by process id and test name, and an empty list of
// write failures, which the whole process shares. Tests declare it first, so it is destroyed last,
// after the size limits and pending outputs have gone.
struct Folder {
  fs::path path;
  Folder() {
    path = fs::temp_directory_path() / ("tv_checked_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
    qs::Clear_Write_Failures();
  }
  ~Folder() {
    // Closing comes first because a close can itself meet a failed write; clearing the list after
    // it keeps that failure from reaching the next test.
    qs::Close_All_Units();
    qs::Clear_Write_Failures();
    fs::remove_all(path);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

std::string Read(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed on return. It is a plain stream and adds nothing to the list of write failures.
void Write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// While it lives, no file this process writes grows beyond `bytes` (the write fails with EFBIG).
struct File_Size_Limit {
  struct rlimit saved {};
  // By default SIGXFSZ ends the process; when it is ignored, the write returns with EFBIG instead.
  // The signal stays ignored after the limit is gone.
  explicit File_Size_Limit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit low = saved;
    // Lowering the soft limit alone leaves the hard limit in place, so the destructor can raise
    // the soft one again without privileges.
    low.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &low);
  }
  ~File_Size_Limit() { ::setrlimit(RLIMIT_FSIZE, &saved); }
};

qs::Open_Options Replace_Write() {
  qs::Open_Options o;
  o.status = qs::File_Status::Replace;
  o.action = qs::File_Action::Write;
  return o;
}

}  // namespace

TEST(Checked_Output, AFailedWriteOfAUnitIsKeptUntilItsCloseAndNamesTheFile) {
  Folder dir;
  const std::string name = dir.file("listing.out");
  ASSERT_EQ(qs::Open_Unit(41, name, Replace_Write()), 0);
  int write_status = 0;
  {
    // Fifty records of 40 characters are at least 2000 bytes against a limit of 100, so the
    // failure must come in the loop or at the flush.
    const File_Size_Limit limit(100);
    // The buffer takes the records; the failure shows at the latest when they reach the file.
    for (int i = 0; i < 50 && write_status == 0; ++i) write_status = qs::Write_Record(41, std::string(40, 'x'));
    if (write_status == 0) {
      EXPECT_EQ(qs::Flush_Unit(41), qs::IO_Write_Failed);
    }
  }
  EXPECT_FALSE(qs::Unit_Write_Error(41).empty());
  // The limit is lifted by now, so the close reports the failure the unit remembered. The list
  // still holds one entry, though the failure was returned by a write or the flush and again by
  // the close.
  EXPECT_EQ(qs::Close_Unit(41), qs::IO_Write_Failed);
  ASSERT_EQ(qs::Write_Failures().size(), 1u);
  EXPECT_EQ(qs::Write_Failures()[0].path, name);
  EXPECT_EQ(qs::Write_Failures()[0].reason, std::strerror(EFBIG));
  EXPECT_EQ(qs::Write_Failure_Line(qs::Write_Failures()[0]), " => Error writing file: " + name + " (File too large)");
  // A unit written whole closes with 0 and adds nothing.
  ASSERT_EQ(qs::Open_Unit(42, dir.file("fine.out"), Replace_Write()), 0);
  EXPECT_EQ(qs::Write_Record(42, "a line"), 0);
  EXPECT_EQ(qs::Close_Unit(42), 0);
  EXPECT_EQ(qs::Write_Failures().size(), 1u);
}

TEST(Checked_Output, TheEndOfAProgramNamesEachFailedFileOnceAndFailsAFinishedRun) {
  Folder dir;
  ASSERT_EQ(qs::Open_Unit(43, dir.file("a.dat"), Replace_Write()), 0);
  qs::Report_Write_Failure(dir.file("b.dat"), ENOSPC);
  qs::Report_Write_Failure(dir.file("b.dat"), ENOSPC);
  {
    const File_Size_Limit limit(10);
    // The results of the write and the flush are not looked at here; the failure has to be found
    // by Finish_Output_Files.
    qs::Write_Record(43, std::string(200, 'y'));
    qs::Flush_Unit(43);
  }
  ::testing::internal::CaptureStderr();
  // The first argument is the status of the run and the second the one to use when a file failed:
  // 0 with failures gives 3, while 1 stays 1 below. Unit 43 is still open here and is closed by
  // the call.
  EXPECT_EQ(qs::Finish_Output_Files(0, 3), 3);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(" => Error writing file: " + dir.file("b.dat") + " (No space left on device)\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(" => Error writing file: " + dir.file("a.dat") + " (File too large)\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("b.dat", err.find("b.dat") + 1), std::string::npos) << "named once: " << err;
  EXPECT_FALSE(qs::Is_Unit_Connected(43));
  // A run that stopped keeps its own status; what was named once is not named again.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(qs::Finish_Output_Files(1, 3), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(Checked_Output, AReplacementThatCannotBeWrittenLeavesTheOldFileWhole) {
  Folder dir;
  const std::string name = dir.file("si.pcr");
  const std::string old_text = "the old control file\n";
  Write(name, old_text);
  std::string failure;
  {
    // The 1000 characters cannot fit in 64 bytes, so writing the .tmp file fails and the old file
    // is not replaced.
    const File_Size_Limit limit(64);
    EXPECT_FALSE(qs::Replace_File_Text(name, std::string(1000, 'z'), &failure));
  }
  EXPECT_EQ(Read(name), old_text);
  EXPECT_FALSE(fs::exists(name + ".tmp"));
  EXPECT_EQ(failure, name + ".tmp (File too large)");
  ASSERT_EQ(qs::Write_Failures().size(), 1u);
  EXPECT_EQ(qs::Write_Failures()[0].path, name + ".tmp");
  // Written whole, the new text replaces the file.
  EXPECT_TRUE(qs::Replace_File_Text(name, "new\n", &failure));
  EXPECT_EQ(Read(name), "new\n");
  EXPECT_FALSE(fs::exists(name + ".tmp"));
}

TEST(Checked_Output, PendingOutputsReplaceTheOldFilesOnlyWhenCommitted) {
  Folder dir;
  const std::string out = dir.file("run.out"), table = dir.file("run.int");
  Write(out, "old listing\n");
  Write(table, "old table\n");
  {
    qs::Pending_Outputs pending;
    // The text goes to the path that Add_Pending_Output returns, which is the .tmp file; run.out
    // is replaced at the commit. Leaving the block without one removes both .tmp files.
    Write(qs::Add_Pending_Output(pending, out), "new listing\n");
    Write(qs::Add_Pending_Output(pending, table), "half a tab");
    EXPECT_EQ(qs::Pending_Path(pending, out), out + ".tmp");
    // A path that was not added comes back unchanged.
    EXPECT_EQ(qs::Pending_Path(pending, dir.file("other")), dir.file("other"));
  }  // a run that failed: nothing committed
  EXPECT_EQ(Read(out), "old listing\n");
  EXPECT_EQ(Read(table), "old table\n");
  EXPECT_FALSE(fs::exists(out + ".tmp"));
  EXPECT_FALSE(fs::exists(table + ".tmp"));
  qs::Pending_Outputs pending;
  Write(qs::Add_Pending_Output(pending, out), "new listing\n");
  qs::Add_Pending_Output(pending, table);  // never written: the old file stays
  EXPECT_TRUE(qs::Commit_Pending_Outputs(pending));
  EXPECT_EQ(Read(out), "new listing\n");
  EXPECT_EQ(Read(table), "old table\n");
}

TEST(Checked_Output, AStreamThatGoesAfterAFailedWriteJoinsTheFailures) {
  Folder dir;
  const std::string name = dir.file("map.bin");
  {
    const File_Size_Limit limit(100);
    // The stream is declared after the limit and so destroyed before it: what is still buffered is
    // written while the limit holds.
    qs::Checked_Ofstream out(name, std::ios::binary);
    out << std::string(5000, 'm');
  }
  ASSERT_EQ(qs::Write_Failures().size(), 1u);
  EXPECT_EQ(qs::Write_Failures()[0].path, name);
  {
    qs::Checked_Ofstream fine(dir.file("fine.txt"));
    fine << "whole\n";
  }
  EXPECT_EQ(qs::Write_Failures().size(), 1u);
}

TEST(Checked_Output, ARecordLongerThanTheLimitIsRefusedAtItsLine) {
  Folder dir;
  const std::size_t max = qs::Max_Record_Length;
  struct Case {
    const char* name;
    std::string second_line;  // the file: "first", this line, "third"
    int status;
  };
  // With the carriage return the second line has max + 1 characters before its line feed and is
  // still accepted, as the return is not counted.
  const Case cases[] = {
      {"exactly the limit", std::string(max, 'a'), 0},
      {"the limit with a Windows line end", std::string(max, 'b') + "\r", 0},
      {"one character beyond", std::string(max + 1, 'c'), qs::IO_Record_Too_Long},
  };
  qs::Open_Options read;
  read.status = qs::File_Status::Old;
  read.action = qs::File_Action::Read;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(dir.file("in.txt"), "first\n" + c.second_line + "\nthird\n");
    ASSERT_EQ(qs::Open_Unit(44, dir.file("in.txt"), read), 0);
    std::string record;
    EXPECT_EQ(qs::Read_Record(44, record), 0);
    EXPECT_EQ(qs::Unit_Line_Number(44), 1);
    EXPECT_EQ(qs::Read_Record(44, record), c.status);
    EXPECT_EQ(qs::Unit_Line_Number(44), 2);
    // The size is the limit in all three cases: the carriage return is dropped, and the line that
    // is one character too long is cut to max.
    EXPECT_EQ(record.size(), max);
    if (c.status == 0) {
      EXPECT_EQ(qs::Read_Record(44, record), 0);
      EXPECT_EQ(record, "third");
    } else {
      // The unit reads no further than the line that overflows, until it is rewound.
      EXPECT_EQ(qs::Read_Record(44, record), qs::IO_Record_Too_Long);
      EXPECT_EQ(qs::Unit_Line_Number(44), 2);
      EXPECT_EQ(qs::Rewind_Unit(44), 0);
      EXPECT_EQ(qs::Read_Record(44, record), 0);
      EXPECT_EQ(record, "first");
    }
    qs::Close_Unit(44);
  }
  EXPECT_EQ(qs::IO_Status_Text(qs::IO_Record_Too_Long), "line longer than " + std::to_string(max) + " characters");
}
