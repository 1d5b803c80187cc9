// Progress lines of the searches on the screen.
#include <cstdio>

#include "pravik.h"
#include "strings/trimming.h"

namespace pravik {

namespace strings = quellix::strings;

namespace sys = quellix::system;

void Print_Search_Heading(std::string_view name) {
  // The name is trimmed first because the row of asterisks takes its length from the heading:
  // CUBIC gives 10 + 5 + 12 = 27 of them, and trailing blanks would lengthen the row.
  const std::string heading = "SEARCH OF " + std::string(strings::Trim_Right_Blanks_Tabs_CR(name)) + " SOLUTION(S)";
  Write_Screen_Line("");
  Write_Screen_Line(std::string(18, ' ') + heading);
  Write_Screen_Line("");
  Write_Screen_Line(std::string(18, ' ') + std::string(heading.size(), '*'));
}

void Print_System_Heading(std::string_view name) {
  // The name is used as it comes, so trailing blanks would widen both the gap before SYSTEM and
  // the underline.
  const std::string heading = std::string(name) + " SYSTEM";
  Write_Screen_Line(std::string(8, ' ') + heading);
  Write_Screen_Line(std::string(8, ' ') + std::string(heading.size(), '-'));
}

void Print_Search_Time(float time, std::string_view name) {
  Write_Screen_Line("");
  Write_Screen_Line("  --- TIME FOR SEARCH DOWN TO " + std::string(name) +
                    " SYMMETRY:" + sys::Write_Format("(F10.3)", time) + " SEC.");
  Write_Screen_Line("");
}

void Print_Volume_Domain(float lower, float upper) {
  Write_Screen_Line("");
  Write_Screen_Line("  VOLUME DOMAIN BEING SCANNED :");
  Write_Screen_Line("  ===========================");
  Write_Screen_Line("");
  Write_Screen_Line(
      sys::Write_Format("(15X,'LOWER BOUND = ',F10.2,' A**3',5X,'HIGHER BOUND = ',F10.2,' A**3')", lower, upper));
  Write_Screen_Line("");
  // Flushed so that the domain is visible while the search that follows is still running, even
  // when the output is buffered.
  std::fflush(stdout);
}

void Print_Monoclinic_Limits(float a, float b, float c) {
  Write_Screen_Line("");
  Write_Screen_Line("   SEARCH OF MONOCLINIC SOLUTION(S) WITHIN THE LIMITS ON LINEAR PARAMETERS   ");
  // The 71 asterisks match the length of the heading text above without its blanks at either end;
  // a change of wording needs a new count.
  Write_Screen_Line("   " + std::string(71, '*'));
  Write_Screen_Line(
      sys::Write_Format("(3X,'(SLIGHT TOLERANCE ACCEPTED): A MAX=',F7.3,'   B MAX=',F7.3,'   C MAX=',F7.3)", a, b, c));
}

void Print_Monoclinic_Extension(float a, float b, float c) {
  Write_Screen_Line("");
  Write_Screen_Line(std::string(12, ' ') + "====> EXTENSION OF THE SEARCH OF MONOCLINIC SOLUTIONS(S)");
  Write_Screen_Line("");
  Write_Screen_Line(std::string(20, ' ') + "WITHIN THE LIMITS ON LINEAR PARAMETERS :");
  Write_Screen_Line("");
  Write_Screen_Line(sys::Write_Format("(14X,'A MAX =',F8.3,6X,'B MAX =',F8.3,6X,'C MAX =',F8.3)", a, b, c));
}

void Print_Iteration_Counts(const int* counts, int first, int last) {
  Write_Screen_Line(std::string(16, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY LEVEL:");
  std::string line;
  // Prints at most seven counts in columns of eight. The index is the level itself, so first = 1
  // and last = 7 read counts[1] to counts[7] and leave counts[0] out.
  for (int i = first; i <= last && i - first < 7; ++i) line += sys::Write_Format("(I8)", counts[i]);
  Write_Screen_Line(line);
}

void Print_Solution_Line(float volume, int n, float m, float f, float mean_2t, int n_calc) {
  Write_Screen_Line(
      sys::Write_Format("(2X,'=====>  CELL VOLUME = ',F9.1,' A**3','  M(',I2,') =',F6.1,'  F(',I2,')=',F6.1,"
                        "'(',F7.4,';',I3,')')",
                        volume, n, m, n, f, mean_2t, n_calc));
}

void Print_Triclinic_Hypothesis(int hypothesis, int rank, int tolerance) {
  // The tolerance is the number of unindexed lines at which a box is refused, so one less is
  // accepted: a tolerance of 3 prints 2.
  Write_Screen_Line(sys::Write_Format("(6X,'HYPOTHESIS',I3,' (',I2,' OF 14), UNINDEXED LINES ACCEPTED:',I3)",
                                      hypothesis, rank, tolerance - 1));
  std::fflush(stdout);
}

void Print_Triclinic_Progress(int hypothesis, int percent) {
  Write_Screen_Line(
      sys::Write_Format("(8X,'HYPOTHESIS',I3,':',I4,' % OF THE FIRST-LEVEL STEPS DONE')", hypothesis, percent));
  // Progress is useful only while the search runs, so it is pushed out at once.
  std::fflush(stdout);
}

void Print_Triclinic_Still_Searching(int hypothesis, float seconds) {
  Write_Screen_Line(sys::Write_Format("(8X,'HYPOTHESIS',I3,': STILL SEARCHING AT',F10.1,' SEC')", hypothesis, seconds));
  std::fflush(stdout);
}

void Write_Separator() { Write_Listing("(' ',35X,9('-'),/)"); }

void Write_Iteration_Block(const int* counts) {
  Write_Listing("(16X,'ITERATION NUMBER AT EACH DICHOTOMY LEVEL :')");
  // Entries 1 to 7 are read without a check, so the array needs at least eight elements.
  Write_Listing("(12X,7I8)", counts[1], counts[2], counts[3], counts[4], counts[5], counts[6], counts[7]);
}

}  // namespace pravik
