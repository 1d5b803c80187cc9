/*
 * Keeps a tally, by parameter number, of the multipliers halved during a run, and raises a
 * multiplier too small to survive inside its code. Note_Halved_Multiplier fills the one map behind
 * Halvings(), Halved_Multiplier_Lines turns it into report text without emptying it, and
 * Clear_Halved_Multipliers has to come between two runs or their counts add up. Written_Multiplier
 * does not touch the map.
 */
#include "codes/halved_multipliers.h"

#include <cmath>
#include <map>

#include "base/run_arrays.h"
#include "base/run_units.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace tarnvale {
namespace {

struct Halving {
  int Times = 0;
  float First = 0.0f, Last = 0.0f;
};

// The halvings of the run, by parameter number (the run's thread only).
std::map<int, Halving>& Halvings() {
  static std::map<int, Halving> h;
  return h;
}

std::string Name_Of(int number) {
  const auto& names = Refined_Params.NAMPAR;
  // A number outside the name list, or a name that is all blanks, falls through to the generic
  // text below.
  if (number >= 1 && number <= names.Last()) {
    std::string name(quellix::strings::Trim_Right(names[number]));
    const std::size_t first = name.find_first_not_of(' ');
    if (first != std::string::npos) return name.substr(first);
  }
  return "parameter " + std::to_string(number);
}

}  // namespace

void Clear_Halved_Multipliers() { Halvings().clear(); }

void Note_Halved_Multiplier(int number, float before, float after) {
  if (number < 1) return;
  Halving& h = Halvings()[number];
  // A new map entry starts with Times 0, so First is set once and later calls move just Last.
  if (h.Times == 0) h.First = before;
  ++h.Times;
  h.Last = after;
}

std::vector<std::string> Halved_Multiplier_Lines() {
  std::vector<std::string> lines;
  if (Halvings().empty()) return lines;
  lines.emplace_back(" => Multipliers halved by the guards of their parameters (parameter, times, before, after):");
  for (const auto& [number, h] : Halvings())
    lines.push_back(quellix::system::Write_Format(
        "(4x,i5,2x,a20,i6,2g14.5)", number, quellix::strings::Fit_Text(Name_Of(number), 20), h.Times, h.First, h.Last));
  return lines;
}

float Written_Multiplier(int number, float multiplier) {
  // A multiplier of exactly 0 is the control file's own (kept as read); one the run made too
  // small is not.
  const float base = 10.0f * static_cast<float>(number);
  // For number 5 the base is 50, where neighbouring floats lie about 3.8e-6 apart: a multiplier of
  // 1e-6 vanishes in the sum and is raised to that step, while 1e-5 changes the sum and is
  // returned as it is.
  if (number < 1 || multiplier == 0.0f || base + std::fabs(multiplier) != base) return multiplier;
  const float smallest = std::nextafter(base, 2.0f * base) - base;
  const float written = multiplier < 0.0f ? -smallest : smallest;
  const std::string line = quellix::system::Write_Format(
      "(a,i5,a,a,a,g12.4,a,g12.4)", " => W A R N I N G: the multiplier of parameter", number, " (", Name_Of(number),
      ") is", multiplier, ", too small for its code: written as", written);
  Write_Screen_Message(line);
  if (quellix::system::Is_Unit_Connected(Listing_Unit))
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(a)", line);
  return written;
}

}  // namespace tarnvale
