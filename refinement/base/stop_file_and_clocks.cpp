// The stop file, the run clock, the date stamp, random seeds and the integer formats of names.
#include "base/stop_file_and_clocks.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "random/random_deviates.h"
#include "base/shell_state.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

// Lets a text file on disk steer a run from outside, and supplies elapsed time, date stamps, seeds
// and number formats. Check_Stop_File builds the file's name, copies its first record into the
// shared Stop_File state and acts on that copy, by a stop or by moving the caller's cycle counter.
// Report_CPU_Time needs a call with mode 1 before one with mode 2, because the two share
// Run_Clock.
constexpr int Stop_File_Unit = 66;

// A steady clock measures elapsed time, so resetting the system time during a run does not disturb
// the result.
std::chrono::steady_clock::time_point Run_Clock{};

std::string Stop_File_Name() {
  const char* env = std::getenv("TARNVALE");
  std::string directory = env ? env : "";
  // An unset, empty or all-blank variable gives the bare name, which resolves in the working
  // directory.
  if (directory.find_first_not_of(' ') == std::string::npos) return "tarnvale.tmp";
  while (!directory.empty() && directory.back() == ' ') directory.pop_back();
  return directory + (Run_Place.Platform_Code == "WIN" ? "\\" : "/") + "tarnvale.tmp";
}

// A request read from a stop file that nobody removed finishes or stops every later run; the
// user is told where it came from, on the screen and in the listing.
void Report_Request(const std::string& name, std::string_view request) {
  const std::string line = " => Stop file " + name + " asks: " + std::string(request);
  const std::string remark = " => The stop file stays in place and acts on every later run until it is removed";
  Write_Screen_Message(line);
  Write_Screen_Message(remark);
  if (quellix::system::Is_Unit_Connected(Listing_Unit)) {
    quellix::system::Write_Record(Listing_Unit, line);
    quellix::system::Write_Record(Listing_Unit, remark);
  }
}

}  // namespace

// Leaves cycle alone unless a finish is requested. The text must match exactly, capitals included,
// once the blanks around it are removed.
void Check_Stop_File(int& cycle, int last_cycle) {
  const std::string name = Stop_File_Name();
  if (!quellix::system::File_Exists(name)) return;
  quellix::system::Open_Options options;
  options.status = quellix::system::File_Status::Old;
  options.action = quellix::system::File_Action::Read;
  quellix::system::Close_Unit(Stop_File_Unit);
  if (quellix::system::Open_Unit(Stop_File_Unit, name, options) == 0) {
    std::string line;
    // A failed read keeps the line of the previous check.
    if (quellix::system::Read_Record(Stop_File_Unit, line) == 0) Stop_File.Line = line.substr(0, 256);
    quellix::system::Close_Unit(Stop_File_Unit);
  }
  // The request comes from the kept state, so after a failed open or read the line of the previous
  // check is judged again.
  std::string request = Stop_File.Line;
  quellix::strings::Adjust_Left(request);
  const std::string_view trimmed = quellix::strings::Trim_Right(request);
  if (trimmed == "TARNVALE STOP REQUIRED") {
    Report_Request(name, trimmed);
    // Set before the warning is shown, so the flag already stands if that call does not return.
    Stop_File.Stop_Asked_By_User = true;
    Show_Stop_Warning("TARNVALE INTERRUPTED", 1);
  } else if (trimmed == "TARNVALE FINISH REQUIRED") {
    Report_Request(name, trimmed);
    // Puts the counter just past the end: with last_cycle 20, cycle becomes 21.
    cycle = last_cycle + 1;
  }
}

void Report_CPU_Time(int mode) {
  if (mode == 1) {
    Run_Clock = std::chrono::steady_clock::now();
    return;
  }
  // A mode other than 1 or 2 does nothing.
  if (mode != 2) return;
  const float seconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - Run_Clock).count();
  const std::string line = quellix::system::Write_Format("('              CPU Time:',f10.3,' seconds')", seconds);
  const std::string minutes = quellix::system::Write_Format("(23x,f10.3,' minutes')", seconds / 60.0f);
  Write_Screen_Message("");
  Write_Screen_Message("");
  Write_Screen_Message(line);
  Write_Screen_Message(minutes);
  for (int unit : {Listing_Unit, Summary_Unit}) {
    if (!quellix::system::Is_Unit_Connected(unit)) continue;
    quellix::system::Write_Record(unit, "");
    quellix::system::Write_Record(unit, " ");
    quellix::system::Write_Record(unit, line);
    quellix::system::Write_Record(unit, minutes);
  }
}

void Write_Date_Time(std::string& date, std::string& time) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Taken from the same reading as the seconds; the remainder by 1000 keeps only the fraction, 0
  // to 999.
  const int millis =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  date = quellix::system::Write_Format("(i4.4,i2.2,i2.2,'  ')", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  time = quellix::system::Write_Format("(3i2.2,'.',i3.3)", local.tm_hour, local.tm_min, local.tm_sec, millis);
  // Cut by position from the strings just written, so their formats and these offsets must change
  // together: time "142530.125" becomes "14:25:30.125".
  const std::string stamp = "    Date: " + date.substr(6, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 4) +
                            "  Time: " + time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 6);
  Date_Time_Stamp = quellix::strings::Fit_Text(stamp, 70);
}

void Set_Random_Seed(std::span<const int> seeds) {
  if (seeds.empty() || seeds[0] == 0) {
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    // Splits the tick count into its low 31 bits and the next 31; the masks keep both seeds from
    // being negative.
    quellix::random::Set_Random_Seed(
        {static_cast<int>(ticks & 0x7fffffff), static_cast<int>((ticks >> 31) & 0x7fffffff)});
    return;
  }
  // A single seed is completed with 0, so it still gives a repeatable sequence.
  quellix::random::Set_Random_Seed({seeds[0], seeds.size() > 1 ? seeds[1] : 0});
}

void Get_Int_Format_Width(int n, std::string& format, int& width) {
  width = 9;
  int limit = 10;
  for (int digits = 1; digits <= 8; ++digits, limit *= 10) {
    // Tests one decade per pass: 250 fails 1 to 9 and 10 to 99, then fits 100 to 999, giving width
    // 3 and "(a,i3)". Without a match the preset 9 stands.
    if (n >= limit / 10 && n < limit) {
      width = digits;
      break;
    }
  }
  if (n < 1) width = 9;
  format = quellix::strings::Fit_Text("(a,i" + std::to_string(width) + ")", 10);
}

void Get_Int_Format(int n, std::string& format) {
  int width = 0;
  Get_Int_Format_Width(n, format, width);
}

}  // namespace tarnvale
