// The passes of a run in turn: a single pass whole; the passes of a zero-point search each with a
// share of its triclinic search's boxes, set aside and taken up again, until one lists a cell
// inside the volume range or all have ended.
#include <algorithm>
#include <vector>

#include "pravik.h"
#include "strings/trimming.h"

namespace pravik {

namespace {

// Each round doubles the share of First_Share_Boxes: a triclinic list whose lines hold its cell
// gives it within a few million boxes (low albite's 22 lines: 1.8 million, a second of a core),
// while a wrong shift can walk billions without one.
constexpr long long Largest_Share = 1LL << 60;

// What a pass set aside keeps, to be taken up where its triclinic search stopped: its lines and
// run parameters as that search left them, and the records its refinement reads.
struct Pass_Set_Aside {
  bool started = false, ended = false;
  Powder_Lines_Type lines;
  Indexing_Options_Type options;
  float review_window_M = 0, review_window_all = 0;
  bool final_level = true, unrefined = false;
  int system_solutions = 0;
  Triclinic_Cursor triclinic;
};

void Set_Aside(Pass_Set_Aside& p) {
  p.lines = Lines;
  p.options = Options;
  p.review_window_M = Review_Window_M;
  p.review_window_all = Review_Window_All;
  p.final_level = final_level_flag;
  p.unrefined = unrefined_flag;
  p.system_solutions = system_solution_count;
}

void Take_Up(const Pass_Set_Aside& p, int pass) {
  Lines = p.lines;
  Options = p.options;
  Review_Window_M = p.review_window_M;
  Review_Window_All = p.review_window_all;
  final_level_flag = p.final_level;
  unrefined_flag = p.unrefined;
  system_solution_count = p.system_solutions;
  Passes.current = pass;
}

// A number in a fixed field without its leading blanks.
std::string Number(std::string_view format, float value) {
  return std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format(format, value)));
}

// The pass as the listing and the screen name it.
std::string Pass_Name(int pass) {
  const float shift = Passes.shift[pass];
  return "SEARCH No. " + std::to_string(pass) +
         (shift == 0.0f ? std::string(" (NO ZERO SHIFT)") : " (ZERO SHIFT " + Number("(F7.3)", shift) + " Deg.)");
}

// Where a pass's triclinic search stands: in a window after some of its level-1 steps.
std::string Window_Point(const Triclinic_Cursor& c) {
  const Triclinic_Window& w = c.windows[c.next];
  return " AFTER " + std::to_string(c.share.first_step) + " LEVEL-1 STEPS OF ITS WINDOW " + Number("(F10.2)", w.low) +
         " - " + Number("(F10.2)", w.high) + " A**3";
}

void Write_Both(const std::string& line) {
  quellix::system::Write_Record(Listing_Unit, line);
  Write_Screen_Line(line);
}

void Write_Set_Aside(int pass, const Triclinic_Cursor& c) {
  Write_Both("");
  if (c.share.first_step > 0) {
    Write_Both("  >>>>  " + Pass_Name(pass) + " SET ASIDE" + Window_Point(c));
  } else {
    Write_Both("  >>>>  " + Pass_Name(pass) + " SET ASIDE BEFORE ITS NEXT VOLUME WINDOW");
  }
  Write_Both("  >>>>  (THE OTHER SEARCHES TAKE THEIR SHARE OF THE TRICLINIC SEARCH, THEN IT IS TAKEN UP AGAIN)");
  Write_Both("");
}

void Write_Taken_Up(int pass, const Triclinic_Cursor& c) {
  Write_Both("");
  if (c.share.first_step > 0) {
    Write_Both("  >>>>  " + Pass_Name(pass) + " TAKEN UP AGAIN" + Window_Point(c));
  } else {
    Write_Both("  >>>>  " + Pass_Name(pass) + " TAKEN UP AGAIN AT ITS NEXT VOLUME WINDOW");
  }
  Write_Both("");
}

}  // namespace

void Run_Search_Passes() {
  Plan_Search_Passes();
  if (Passes.passes == 1) {
    Run_Search_Pass(1);
    return;
  }
  std::vector<Pass_Set_Aside> set_aside(static_cast<std::size_t>(Passes.passes) + 1);
  for (long long share = std::max(1LL, First_Share_Boxes);; share = std::min(2 * share, Largest_Share)) {
    bool open = false;
    for (int pass = 1; pass <= Passes.passes; ++pass) {
      Pass_Set_Aside& p = set_aside[static_cast<std::size_t>(pass)];
      if (p.ended) continue;
      const int rows_in_range = Passes.rows_in_volume_range;
      if (!p.started) {
        p.started = true;
        Passes.others_set_aside = open;
        // (The listing names the pass in its zero-shift lines.)
        Write_Screen_Line("");
        Write_Screen_Line("  >>>>  " + Pass_Name(pass) + ", " + std::to_string(pass) + " OF " +
                          std::to_string(Passes.passes));
        p.ended = Start_Search_Pass(pass, share, p.triclinic);
      } else {
        Take_Up(p, pass);
        Write_Taken_Up(pass, p.triclinic);
        p.ended = Continue_Triclinic_Search(share, p.triclinic);
      }
      // A cell inside the range: the search has its answer (a cell above VOLMAX, or below
      // VOLMIN, is no answer of its window either).
      if (Passes.rows_in_volume_range > rows_in_range) return;
      if (p.ended) continue;
      Set_Aside(p);
      Write_Set_Aside(pass, p.triclinic);
      open = true;
    }
    if (!open) return;
  }
}

}  // namespace pravik
