// The guard around a run: an exception that reaches it ends the program with its reason on the
// screen and at the end of the listing and summary, and the status of a run without its final
// output.
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "reader_fixture.h"
#include "base/run_units.h"
#include "base/shell_state.h"
#include "driver/run_refinement.h"
#include "messages/message_boxes.h"
#include "system/units.h"

namespace tarnvale {
namespace {

using testing_support::Work_Directory;
using Run_Guard = Work_Directory;

void Boxes_To_Stderr() {
  quellix::messages::Message_Backend b = quellix::messages::Console_Backend();
  b.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  };
  quellix::messages::Set_Message_Backend(b);
}

void Open_Listing_And_Summary() {
  quellix::system::Open_Options o;
  o.status = quellix::system::File_Status::Replace;
  o.action = quellix::system::File_Action::Write;
  quellix::system::Open_Unit(Listing_Unit, "run.out", o);
  quellix::system::Open_Unit(Summary_Unit, "run.sum", o);
  quellix::system::Write_Record(Listing_Unit, " => the listing so far");
  quellix::system::Write_Record(Summary_Unit, " => the summary so far");
}

TEST_F(Run_Guard, AnExceptionEndsTheRunWithItsReasonInTheListingAndSummary) {
  // The child is a fork of this process: it writes the files in this test's folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  const struct {
    const char* name;
    void (*thrown)();
    std::string reason;
  } cases[] = {
      {"allocation", [] { throw std::bad_alloc(); },
       " => The run stops: not enough memory for it (an allocation failed)"},
      {"length", [] { std::vector<double>(static_cast<std::size_t>(-1) / 4); },
       " => The run stops: it asked for a size no memory holds ("},
      {"other", [] { throw std::runtime_error("a broken table"); },
       " => The run stops on an unexpected error: a broken table"},
      {"unknown", [] { throw 7; }, " => The run stops on an unexpected error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          Boxes_To_Stderr();
          Open_Listing_And_Summary();
          Run_Guarded(c.thrown);
        },
        ::testing::ExitedWithCode(Exit_Run_Incomplete), "The run stops");
    const std::string listing = Read("run.out"), summary = Read("run.sum");
    EXPECT_EQ(listing.rfind(" => the listing so far\n", 0), 0u) << listing;
    EXPECT_NE(listing.find("\n" + c.reason), std::string::npos) << listing;
    EXPECT_EQ(summary.rfind(" => the summary so far\n", 0), 0u) << summary;
    EXPECT_NE(summary.find("\n" + c.reason), std::string::npos) << summary;
  }
  // A run that returns passes the guard with nothing said.
  int runs = 0;
  Run_Guarded([&runs] { ++runs; });
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tarnvale
