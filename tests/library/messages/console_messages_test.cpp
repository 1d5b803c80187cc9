// Console message routines run in a child process whose screen and keyboard are files: the exact
// lines on the screen and on a listing unit, and the exit status of the stops.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "../../common/temp_path.h"
#include "messages/console_messages.h"
#include "system/units.h"

namespace qm = quellix::messages;
namespace qsys = quellix::system;

namespace {

constexpr int Listing_Unit = 21;
constexpr int Returned = 1000;  // the child's status when the call came back

struct Child_Result {
  int status = -1;      // exit status, or Returned
  std::string screen;   // standard output
  std::string listing;  // what unit 21 received
};

std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the call in a child with `keyboard` as standard input (nullopt: an empty input) and
// unit 21 open on a listing file.
Child_Result Run_Child(const std::function<void()>& call, std::optional<std::string> keyboard = std::nullopt) {
  const std::string base = quellix::testing_support::Unique_Temp_Path("console_messages", "");
  const std::string in_path = base + ".in", out_path = base + ".out", lst_path = base + ".lst";
  std::ofstream(in_path) << keyboard.value_or("");
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(in_path.c_str(), "r", stdin) || !std::freopen(out_path.c_str(), "w", stdout)) _exit(99);
    qsys::Open_Options opts;
    opts.status = qsys::File_Status::Replace;
    if (qsys::Open_Unit(Listing_Unit, lst_path, opts) != 0) _exit(98);
    call();
    qsys::Close_All_Units();
    std::fflush(stdout);
    _exit(77);  // a call that came back
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Child_Result r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  if (r.status == 77) r.status = Returned;
  r.screen = Read_File(out_path);
  r.listing = Read_File(lst_path);
  std::remove(in_path.c_str());
  std::remove(out_path.c_str());
  std::remove(lst_path.c_str());
  return r;
}

struct Case {
  const char* name;
  std::function<void()> call;
  int status;
  const char* screen;
  const char* listing;
};

TEST(ConsoleMessages, TextsOnScreenAndUnitAndExitStatus) {
  const Case cases[] = {
      {"info window trims", [] { qm::Write_Info_Window("  Cycle 3 done   "); }, Returned, "  Cycle 3 done\n", ""},
      {"info window blank", [] { qm::Write_Info_Window("     "); }, Returned, "\n", ""},
      {"info on screen", [] { qm::Info_Message("Reading file x.cif"); }, Returned, " => Reading file x.cif\n", ""},
      {"info on unit", [] { qm::Info_Message("Phase 1 written", Listing_Unit); }, Returned, "",
       " => Phase 1 written\n"},
      {"error on screen", [] { qm::Error_Message("Cell not found   "); }, Returned,
       " => Message Error: Cell not found\n", ""},
      {"error on unit with routine", [] { qm::Error_Message("No atoms", Listing_Unit, "Read_Cif_File  "); }, Returned,
       "", " => Error in Subroutine: Read_Cif_File\n => Message Error: No atoms\n"},
      {"error not fatal", [] { qm::Error_Message("Soft", Listing_Unit, std::nullopt, false); }, Returned, "",
       " => Message Error: Soft\n"},
      {"fatal on screen", [] { qm::Error_Message("Bad group", std::nullopt, "Set_Group", true); }, 1,
       " => Error in Subroutine: Set_Group\n => Message Error: Bad group\n"
       " => Fatal error: the program stops here.\n => Press <enter> to finish \n",
       ""},
      {"fatal on unit, prompt on screen", [] { qm::Error_Message("Bad group", Listing_Unit, std::nullopt, true, 3); },
       3, " => Press <enter> to finish \n", " => Message Error: Bad group\n => Fatal error: the program stops here.\n"},
      {"stop converter", [] { qm::Stop_Converter(); }, 0, "\n => Press <enter> to finish \n", ""},
      {"stop converter on error", [] { qm::Stop_Converter(2); }, 2, "\n => Press <enter> to finish \n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Child_Result r = Run_Child(c.call, std::string("\n"));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.screen, c.screen);
    EXPECT_EQ(r.listing, c.listing);
  }
}

// The stop waits for one line only, and an exhausted keyboard does not hold it up.
TEST(ConsoleMessages, StopsReadOneLineOrNoneAtEndOfInput) {
  const Child_Result ended = Run_Child([] { qm::Stop_Converter(4); });
  EXPECT_EQ(ended.status, 4);
  const Child_Result fatal = Run_Child([] { qm::Error_Message("x", std::nullopt, std::nullopt, true); });
  EXPECT_EQ(fatal.status, 1);

  // Lines written before the stop reach the screen ahead of the prompt.
  const Child_Result two = Run_Child(
      [] {
        qm::Info_Message("before");
        qm::Stop_Converter(5);
      },
      std::string("first\nsecond\n"));
  EXPECT_EQ(two.status, 5);
  EXPECT_EQ(two.screen, " => before\n\n => Press <enter> to finish \n");
}

}  // namespace
