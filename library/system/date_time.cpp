// Date and time stamps from the system clock, and the work directory.
#include "system/date_time.h"

#include <chrono>
#include <ctime>

#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/paths.h"
#include "system/units.h"

namespace quellix::system {
namespace {

// "dd/mm/yyyy" and "hh:mm:ss.sss" of the local time now.
void Clock_Parts(std::string& date, std::string& time) {
  // One clock reading feeds both the seconds and the milliseconds, so all parts of the stamp
  // belong to the same instant.
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const int millis =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_mon counts from 0 and tm_year from 1900: day 5, month 2, year 124 gives 05/03/2024.
  date = Write_Format("(i2.2,'/',i2.2,'/',i4.4)", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  time = Write_Format("(i2.2,':',i2.2,':',i2.2,'.',i3.3)", local.tm_hour, local.tm_min, local.tm_sec, millis);
}

}  // namespace

void Write_Date_Time_Stamp(const int* unit, std::string* text) {
  if (unit == nullptr && text == nullptr) return;
  std::string date, time;
  Clock_Parts(date, time);
  if (unit != nullptr) {
    Write_Record(*unit, "");
    Write_Record(*unit, " => Date: " + date + "  Time: " + time);
  }
  if (text != nullptr) strings::Assign_Fixed(*text, "#   Date: " + date + "  Time: " + time);
}

bool Set_Work_Directory(std::string_view directory) {
  Work_Directory.assign(strings::Trim_Right(directory.substr(0, 512)));
  // The previous directory is already replaced at this point, so a blank argument leaves
  // Work_Directory empty.
  if (Work_Directory.empty()) return false;
  // "C:\run" becomes "C:\run\", while a name that already ends so is left as it is. The name stays
  // stored even when the check below returns false.
  if (Work_Directory.back() != '\\') Work_Directory.push_back('\\');
  return Directory_Exists(Work_Directory);
}

}  // namespace quellix::system
