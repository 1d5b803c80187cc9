/*
 * Finds the propagation vector k that explains a list of observed satellite peaks, by shifting
 * generated parent reflections by trial vectors and comparing the resulting 1/d with the observed
 * ones. Sombrix_Main opens the results file, Read_Satellite_Input fills Search and Satellites from
 * a keyword file, and Search_Propagation_Vector tries a table of special vectors and then, unless
 * told otherwise, a grid. A trial passes through Calc_Satellite_Positions, Match_Satellites and
 * Calc_Satellite_R_Factor in that order, since they hand results on through the shared State.
 * Insert_Best_Solution ranks it and copies the leader's tables, from which Final_Listing prints.
 */
#include "sombrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "strings/fixed_text.h"
#include "strings/keyword_readers.h"
#include "strings/string_utilities.h"
#include "structures/structure_file_frame.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "system/paths.h"

namespace sombrix {

using namespace quellix;

// Components are fractions of the reciprocal axes. The position of a vector matters:
// State.best_special holds it, counted from 1, and Final_Listing looks the vector up again.
// Generate_Parents also scans the table for the longest vector, so a longer entry enlarges the
// list of parents.
const std::array<std::array<float, 3>, Special_Vector_Count> Special_Vectors = {{
    {0, 0, 0},
    {0.5f, 0, 0},
    {0, 0.5f, 0},
    {0, 0, 0.5f},
    {0.5f, 0.5f, 0},
    {0.5f, 0, 0.5f},
    {0, 0.5f, 0.5f},
    {0.5f, 0.5f, 0.5f},
    {0.25f, 0, 0},
    {0, 0.25f, 0},
    {0, 0, 0.25f},
    {0.25f, 0.25f, 0},
    {0.25f, 0, 0.25f},
    {0, 0.25f, 0.25f},
    {0.25f, 0.25f, 0.25f},
    {0.5f, 0.25f, 0.25f},
    {0.25f, 0.5f, 0.25f},
    {0.25f, 0.25f, 0.5f},
    {0.5f, 0.5f, 0.25f},
    {0.25f, 0.5f, 0.5f},
    {0.5f, 0.25f, 0.5f},
    {0.5f, 0, 0.25f},
    {0, 0.5f, 0.25f},
    {0.5f, 0.25f, 0},
    {0, 0.25f, 0.5f},
    {0.25f, 0, 0.5f},
    {0.25f, 0.5f, 0},
    {1.5f, 0, 0},
    {0, 1.5f, 0},
    {0, 0, 1.5f},
    {1, 0, 0},
    {0, 1, 0},
    {0, 0, 1},
    {0.33333f, 0, 0},
    {0, 0.33333f, 0},
    {0, 0, 0.33333f},
    {0.33333f, 0.33333f, 0},
    {0.33333f, 0, 0.33333f},
    {0, 0.33333f, 0.33333f},
    {0.33333f, 0.33333f, 0.33333f},
    {0.33333f, 0.66667f, 0},
    {0.66667f, 0.33333f, 0},
    {0.66667f, 0.66667f, 0},
    {0.66667f, 0, 0.66667f},
    {0, 0.66667f, 0.66667f},
    {0.66667f, 0.33333f, 0.66667f},
    {0.66667f, 0.66667f, 0.33333f},
    {0.33333f, 0.66667f, 0.66667f},
    {0.125f, 0, 0},
    {0, 0.125f, 0},
    {0, 0, 0.125f},
    {0.125f, 0.125f, 0},
    {0.125f, 0, 0.125f},
    {0, 0.125f, 0.125f},
    {0.125f, 0.125f, 0.125f},
    {0.125f, 0.25f, 0},
    {0.125f, 0, 0.25f},
    {0, 0.125f, 0.25f},
    {0.25f, 0.125f, 0},
    {0.25f, 0, 0.125f},
    {0, 0.25f, 0.125f},
    {0.25f, 0.25f, 0.125f},
    {0.25f, 0.125f, 0.25f},
    {0.125f, 0.25f, 0.25f},
    {0.125f, 0.25f, 0.125f},
    {0.125f, 0.125f, 0.25f},
    {0, 0.5f, 0.125f},
    {0.5f, 0, 0.125f},
    {0.5f, 0.125f, 0},
    {0, 0.125f, 0.5f},
    {0.125f, 0, 0.5f},
    {0.125f, 0.5f, 0},
    {0.125f, 0.5f, 0.5f},
    {0.5f, 0.125f, 0.5f},
    {0.5f, 0.5f, 0.125f},
    {0.5f, 0.125f, 0.125f},
    {0.125f, 0.5f, 0.125f},
    {0.125f, 0.125f, 0.5f},
    {0.33333f, 0.5f, 0},
    {0.33333f, 0, 0.5f},
    {0, 0.33333f, 0.5f},
    {0.5f, 0.33333f, 0},
    {0.5f, 0, 0.33333f},
    {0, 0.5f, 0.33333f},
    {0.5f, 0.33333f, 0.5f},
    {0.5f, 0.5f, 0.33333f},
    {0.33333f, 0.5f, 0.5f},
    {0.33333f, 0.5f, 0.33333f},
    {0.33333f, 0.33333f, 0.5f},
    {0.5f, 0.33333f, 0.33333f},
}};

namespace {

// Deg turns degrees into radians; Half_Deg is half of it, for tolerances that are given in 2theta
// but act on theta.
constexpr float Deg = 0.017453292f;
constexpr float Half_Deg = 0.008726646f;
constexpr float Two_Pi = 6.2831855f;

// Screen works from the start, whereas File needs Results_Unit, which Sombrix_Main opens before it
// reads the input.
void Screen(std::string_view text) { system::Write_Record(Screen_Unit, text); }
void File(std::string_view text) { system::Write_Record(Results_Unit, text); }
void Both(std::string_view text) {
  Screen(text);
  File(text);
}

template <class... Args>
std::string F(std::string_view format, const Args&... values) {
  return system::Write_Format(format, values...);
}

// Writes without a line end, so the answer is typed on the same line. The flush is needed because
// a buffered text without a newline might not appear before the program waits for input.
void Prompt(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// A failed read, such as the end of the input, counts as an empty line. File name questions then
// take their defaults and the final pause ends at once.
std::string Keyboard_Line() {
  std::string line;
  if (system::Read_Record(system::Standard_Input_Unit, line) != 0) line.clear();
  return line;
}

const char* const Credit = "   Tarnvale crystallographic suite, January 2009";

void Screen_Banner() {
  Screen("");
  Screen("");
  const std::string stars = "   " + std::string(43, '*');
  Screen(stars);
  Screen("   *" + std::string(13, ' ') + "PROGRAM SOMBRIX" + std::string(13, ' ') + "*");
  Screen(stars);
  Screen(Credit);
  Screen("");
}

void File_Banner() {
  File("");
  File("");
  const std::string stars = "   " + std::string(45, '*');
  File(stars);
  File("   *" + std::string(12, ' ') + "PROGRAM SOMBRIX" + std::string(16, ' ') + "*");
  File(stars);
  File(Credit);
  File("");
}

// Any count other than 1, 2 or 3 reads six values, so v must have room for six in that case. False
// means that at least one value was missing or unreadable.
bool Read_Reals(std::string_view text, float* v, int n) {
  switch (n) {
    case 1: return system::Read_List(text, v[0]) == 0;
    case 2: return system::Read_List(text, v[0], v[1]) == 0;
    case 3: return system::Read_List(text, v[0], v[1], v[2]) == 0;
    default: return system::Read_List(text, v[0], v[1], v[2], v[3], v[4], v[5]) == 0;
  }
}

// A plain function for float, because the overloaded std::isfinite cannot be passed by name to
// std::all_of.
bool Finite(float x) { return std::isfinite(x); }

// A '/' ends a keyword line's numbers ("CELL 5 5 5 90 90 120/2" was a gamma of 120, "CWTOL 1.5
// 0.3/2" a tolerance of 0.3): true, with the line's error and its number on the screen.
bool Slash_Ends_Numbers(std::string_view text, std::string_view error, int line) {
  if (!system::Slash_Hides_Values(text)) return false;
  Screen(std::string(error) + ": a '/' ends its numbers at line " + std::to_string(line));
  return true;
}

// Positive finite lengths and finite angles that make a cell of positive volume.
bool Usable_Cell(const std::array<float, 6>& c) {
  for (int k = 0; k < 3; ++k)
    if (!Finite(c[k]) || c[k] <= 0.0f) return false;
  double cosines[3];
  for (int k = 0; k < 3; ++k) {
    const float angle = c[k + 3];
    if (!Finite(angle) || angle <= 0.0f || angle >= 180.0f) return false;
    cosines[k] = std::cos(angle * Deg);
  }
  // This is the squared cell volume divided by (abc) squared. Three right angles give 1; angles of
  // 60, 60 and 130 give about -0.23, since such axes cannot close a cell. A value near 0 is a flat
  // cell, and Generate_Parents divides by this quantity.
  const double volume2 = 1.0 - cosines[0] * cosines[0] - cosines[1] * cosines[1] - cosines[2] * cosines[2] +
                         2.0 * cosines[0] * cosines[1] * cosines[2];
  return volume2 > 1.0e-8;
}

// Reads and converts one list; false after an error line on the screen.
bool Read_List_Block(const std::vector<std::string>& lines, int i, const std::string& keyword, int n) {
  const int total = static_cast<int>(lines.size());
  if (n < 1 || n > Max_Observations) {
    Screen(" => The number of observations in " + keyword + " should be between 1 and " +
           std::to_string(Max_Observations));
    return false;
  }
  // The last observation sits at index i + n, which must lie inside the file. With the keyword at
  // index 4 and 3 observations, index 7 is needed and the file must have at least 8 lines.
  if (i + n >= total) {
    Screen(" => The file ends before the " + std::to_string(n) + " observations of " + keyword);
    return false;
  }
  const bool tof_list = keyword == "TOF_LIST";
  // Times of flight convert through dtt1, which would be a zero divisor. A TOF_LIST needs it in
  // either mode, while a 2THETA_LIST does not use it.
  if ((tof_list || Search.time_of_flight) && keyword != "2THETA_LIST" && Search.dtt1 == 0.0f) {
    Screen(" => Times of flight need a non-zero dtt1: give TOFTOL before " + keyword);
    return false;
  }
  auto& s = Satellites;
  s.n = n;
  for (int j = 0; j < n; ++j) {
    float v = 0;
    // A '/' ends the number: "20/2" was an observation at 20.
    if (system::Slash_Hides_Values(lines[i + 1 + j])) {
      Screen(" => Error reading observation " + std::to_string(j + 1) + " of " + keyword +
             ": a '/' ends its number at line " + std::to_string(i + 2 + j));
      return false;
    }
    if (system::Read_List(lines[i + 1 + j], v) != 0 || !Finite(v)) {
      Screen(" => Error reading observation " + std::to_string(j + 1) + " of " + keyword);
      return false;
    }
    s.value[j] = v;
  }
  // Brings the list into the order of rising 1/d. Angles, D* and Q rise with 1/d, while d and time
  // of flight fall, so d values 5, 10 become 10, 5. The two end values alone decide, and the list
  // is turned round, not sorted.
  const bool rising_x = keyword == "2THETA_LIST" || keyword == "D*_LIST" || keyword == "Q_LIST";
  const bool reverse = rising_x ? s.value[0] > s.value[n - 1] : s.value[n - 1] > s.value[0];
  if (reverse) std::reverse(s.value.begin(), s.value.begin() + n);
  const float lambda = Search.wavelength, tol = Search.tolerance, dtt1 = Search.dtt1;
  for (int j = 0; j < n; ++j) {
    const std::size_t q = j;
    const float v = s.value[q];
    float S = 0, x = 0, dS = 0;
    if (keyword == "2THETA_LIST") {
      // S is 2 sin(theta)/lambda: 2theta = 60 with lambda = 2 gives 0.5. Its tolerance is the
      // derivative times the tolerance in theta, which is half of that in 2theta; the factor 2
      // cancels the half. A tolerance of 0.3 degrees gives about 0.0023 here.
      const float theta = 0.5f * v * Deg;
      S = 2.0f * std::sin(theta) / lambda;
      x = v;
      dS = std::cos(theta) * tol * Deg / lambda;
    } else if (tof_list) {
      // From t = dtt1 * d follows S = dtt1/t, and the derivative gives the tolerance. With dtt1 =
      // 5000, t = 10000 and a tolerance of 20, S is 0.5 and dS is 0.001.
      S = dtt1 / v;
      x = v;
      dS = tol * S * S / dtt1;
    } else {
      // D* is already 1/d, Q carries a factor of 2 pi, and a d value is inverted. The peak
      // position is then calculated back from S, so the listings can show it in the units of the
      // measurement.
      S = keyword == "D*_LIST" ? v : keyword == "Q_LIST" ? v / Two_Pi : 1.0f / v;
      if (Search.time_of_flight) {
        x = dtt1 / S;
        dS = tol * S * S / dtt1;
      } else {
        // When lambda * S exceeds 2 no angle exists: asin gives NaN and the finite test below
        // refuses the observation. The root equals 2 cos(theta), so dS agrees with the one of the
        // 2THETA_LIST branch.
        x = 2.0f * std::asin(lambda * S / 2.0f) / Deg;
        dS = std::sqrt(4.0f - (lambda * S) * (lambda * S)) * tol * Half_Deg / lambda;
      }
    }
    // The spacing d = 1/S is listed too: a 1/d too small for its inverse (a 2theta of 1e-40)
    // gave "Infinity" in the listing.
    if (!Finite(S) || S <= 0.0f || !Finite(1.0f / S) || !Finite(dS) || !Finite(x)) {
      Screen(" => Observation " + std::to_string(j + 1) + " of " + keyword +
             " gives no positive 1/d within reach of the wavelength");
      return false;
    }
    s.S_obs[q] = S;
    s.x_obs[q] = x;
    s.dS[q] = dS;
  }
  return true;
}

// Runs at the end of Read_Satellite_Input, after expected_R has been worked out, because it prints
// that value.
void Write_Summary() {
  const auto& t = Search;
  const auto& s = Satellites;
  File_Banner();
  File(" => Title: " + t.title);
  File(F("(a,i5)", " => NO. of observations:", s.n));
  if (t.constant_wavelength) File(F("(a,f8.4)", " => Angular tolerance (degrees 2theta):", t.tolerance));
  else File(F("(a,f12.4)", " => TOF tolerance (micro-seconds):", t.tolerance));
  File(" => Cell parameters");
  File(F("(a,f10.4,a,f10.4,a,f10.4)", "              a=", t.cell[0], "    b=", t.cell[1], "      c=", t.cell[2]));
  File(F("(a,f10.4,a,f10.4,a,f10.4)", "          alpha=", t.cell[3], " beta=", t.cell[4], "  gamma=", t.cell[5]));
  if (t.constant_wavelength) File(F("(a,f8.5)", "     Wavelength=", t.wavelength));
  else File(F("(a,f12.3)", "     TOF = dtt1 * d,  dtt1=", t.dtt1));
  File("");
  File(F("(a,i2)", " => Number of solutions to be retained: ", t.solutions_kept));
  File(" => Input superstructure reflections:");
  File("");
  File(t.constant_wavelength ? "     2*Theta      Dstar      Error(Dstar)"
                             : "             TOF       Dstar      Error(Dstar)");
  for (int i = 0; i < s.n; ++i) {
    const std::size_t q = i;
    File(F(t.constant_wavelength ? "(5x,f7.3,4x,f7.4,4x,f7.4,i5)" : "(5x,f12.3,4x,f7.4,4x,f7.4,i5)", s.x_obs[q],
           s.S_obs[q], s.dS[q], i + 1));
  }
  File("");
  File(" => The R_factor used below is defined as:");
  File("    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d");
  File(F("(a,i3,a)", "    (where the sum is extended to", s.n, " terms)"));
  const std::string expected = F("(a,f10.4)", " => The expected maximum R-factor for a solution is: ", s.expected_R);
  File(expected);
  Screen(expected);
  File("");
  File(F("(a,i2,a,i2)", " => Lattice = ", t.lattice, " => Harmonic index = ", t.harmonic));
  static const char* const Lattice_Lines[] = {" => Primitive lattice",  " => Rhombohedral lattice on hexagonal indices",
                                              " => F-Centered lattice", " => I-Centered lattice",
                                              " => C-Centered lattice", " => A-Centered lattice",
                                              " => B-Centered lattice"};
  // The lattice number indexes this table directly, so it must stay within 1 to 7, in the order P,
  // R, F, I, C, A, B that SPGR assigns.
  File(Lattice_Lines[t.lattice - 1]);
  if (!t.commensurate_only) {
    File("");
    File(" => Propagation vector to be searched between:");
    File(F("(a,2f8.4,a)", "     (Kxmin, Kxmax) =  (", t.k_range[0], t.k_range[1], ")"));
    File(F("(a,2f8.4,a)", "     (Kymin, Kymax) =  (", t.k_range[2], t.k_range[3], ")"));
    File(F("(a,2f8.4,a)", "     (Kzmin, Kzmax) =  (", t.k_range[4], t.k_range[5], ")"));
    File("");
  }
  Both("");
  Both(" => Writing partial results ...");
  Both("");
}

}  // namespace

void Set_File_Names(std::string_view argument) {
  std::string arg(strings::Trim_Right(argument));
  if (!arg.empty() && arg.find_first_not_of(' ') != std::string::npos) {
    // Only a dot of the file name itself starts an extension, not one of a directory.
    const std::size_t slash = arg.find_last_of("/\\");
    const std::size_t dot = arg.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
      Input_File = arg + ".sat";
      Results_File = arg + ".kup";
    } else {
      Input_File = arg;
      Results_File = arg.substr(0, dot) + ".kup";
    }
    return;
  }
  Prompt(" => Name of the  input file: ");
  std::string answer(strings::Trim_Right(Keyboard_Line().substr(0, 1024)));
  // A blank answer takes the default name; a typed one is used as it is, without an extension
  // being added.
  Input_File = answer.find_first_not_of(' ') == std::string::npos ? "sombrix.sat" : answer;
  Prompt(" => Name of the output file: ");
  answer = std::string(strings::Trim_Right(Keyboard_Line().substr(0, 1024)));
  Results_File = answer.find_first_not_of(' ') == std::string::npos ? "sombrix.kup" : answer;
}

// Sets error to 1 at once and to 0 at the very end, so every early return reports a failure. The
// results unit has to be open, because a successful reading ends by writing the summary.
void Read_Satellite_Input(int& error) {
  error = 1;
  if (!system::File_Exists(Input_File)) {
    // A folder or a device is named as what it is, not as a file that is not there.
    const std::string problem = system::Input_File_Problem(Input_File);
    Screen(problem == "does not exist" ? " => Warning! ... File: " + Input_File + ", not found! "
                                       : " => Warning! ... File: " + Input_File + " " + problem + "! ");
    return;
  }
  int count = 0;
  strings::Count_File_Lines(Input_File, count);
  if (count == 0) {
    Screen(" => The file " + Input_File + " contains nothing");
    return;
  }
  std::vector<std::string> lines(count);
  strings::Read_File_Lines(Input_File, count, lines);
  for (auto& l : lines)
    if (l.size() > 132) l.resize(132);

  // Starts from default values, so keywords absent from this file do not keep settings from an
  // earlier reading.
  Search = Satellite_Search_Type{};
  Satellites = Satellite_List_Type{};
  bool have_cell = false, have_list = false;
  for (int i = 0; i < count; ++i) {
    // The whole line is put in upper case, titles included, and padded to 132 characters. Keywords
    // may therefore be written in either case and may be indented.
    std::string line = strings::Fit_Text(strings::Make_Upper_Case(lines[i]), 132);
    strings::Adjust_Left(line);
    const std::size_t blank = line.find(' ');
    // An empty line gives an empty word. That word, like any unknown one, matches no branch and is
    // passed over without a message.
    const std::string word = line.substr(0, std::min<std::size_t>(blank, 15));
    const std::string text = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    auto& t = Search;
    if (word == "TITLE") {
      t.title = strings::Fit_Text(text, 132);
    } else if (word == "SPGR") {
      const std::size_t c = text.find_first_not_of(' ');
      const std::string_view codes = "PRFICAB";
      // The first letter that is not blank decides, by its place in the code string: "F M 3 M" has
      // F in third place and gives lattice 3. Any other letter leaves the lattice unchanged.
      if (c != std::string::npos && codes.find(text[c]) != std::string_view::npos)
        t.lattice = static_cast<int>(codes.find(text[c])) + 1;
    } else if (word == "LONG-OUTPUT") {
      t.output = Output_Level::Long;
    } else if (word == "NO-OUTPUT") {
      t.output = Output_Level::None;
    } else if (word == "SHORT-OUTPUT") {
      t.output = Output_Level::Short;
    } else if (word == "NSOL") {
      int n = 10;
      // An NSOL that cannot be read keeps 10 solutions, one with a '/' after its number as well,
      // and the screen says so: nan, inf or 2147483648 read as no count.
      if (Slash_Ends_Numbers(text, " => Error reading NSOL (10 solutions are retained)", i + 1)) {
        n = 10;
      } else if (system::Read_List(text, n) != 0) {
        Screen(" => Error reading NSOL (10 solutions are retained): no whole number at line " + std::to_string(i + 1));
        n = 10;
      }
      // A number that was read but lies out of range stops the program, unlike an unreadable one,
      // which falls back to 10. The count becomes the size of the list of best solutions.
      if (n < 1 || n > Max_Solutions) {
        Screen(" => The number of solutions to be retained (NSOL) should be between 1 and " +
               std::to_string(Max_Solutions));
        return;
      }
      t.solutions_kept = n;
    } else if (word == "K_COMMENSURATE") {
      t.commensurate_only = true;
    } else if (word == "CWTOL" || word == "TOFTOL") {
      float v[2] = {0, 0};
      if (Slash_Ends_Numbers(text, " => Error reading the values of " + word, i + 1)) return;
      if (!Read_Reals(text, v, 1)) {
        Screen(" => Error reading the values of " + word);
        return;
      }
      // The second number is optional, so the pair is tried after the first alone has been read.
      // "CWTOL 1.54" gives a wavelength of 1.54 with a tolerance of 0.3 degrees; TOFTOL without a
      // tolerance takes 20.
      const bool both = Read_Reals(text, v, 2);
      // A wavelength or dtt1 and a tolerance are positive finite numbers (a zero dtt1 is refused
      // where a list needs it).
      if (!Finite(v[0]) || v[0] < 0.0f || (word == "CWTOL" && v[0] == 0.0f) ||
          (both && !(Finite(v[1]) && v[1] > 0.0f))) {
        Screen(" => The values of " + word + " should be positive finite numbers");
        return;
      }
      // The two flags are set as opposites, so the later of CWTOL and TOFTOL decides the mode.
      t.constant_wavelength = word == "CWTOL";
      t.time_of_flight = !t.constant_wavelength;
      if (t.constant_wavelength) t.wavelength = v[0];
      else t.dtt1 = v[0];
      t.tolerance = both ? v[1] : (t.constant_wavelength ? 0.3f : 20.0f);
    } else if (word == "CELL") {
      if (Slash_Ends_Numbers(text, " => Error reading the cell parameters", i + 1)) return;
      if (!Read_Reals(text, t.cell.data(), 6)) {
        Screen(" => Error reading the cell parameters");
        return;
      }
      if (!Usable_Cell(t.cell)) {
        Screen(" => The cell parameters should be positive lengths and angles making a cell");
        return;
      }
      // An edge beyond a million angstroms fills the listing's fields with stars and the
      // reflection list to its capacity, and the search runs for many minutes.
      if (const int edge = structures::Edge_Beyond_Bound({t.cell[0], t.cell[1], t.cell[2]}); edge >= 0) {
        Screen(" => The cell parameters should be positive lengths and angles making a cell: " +
               structures::Edge_Bound_Message(edge, t.cell[edge]) + " at line " + std::to_string(i + 1));
        return;
      }
      have_cell = true;
    } else if (word == "HARMONIC") {
      if (Slash_Ends_Numbers(text, " => Error reading the HARMONIC value", i + 1)) return;
      if (system::Read_List(text, t.harmonic) != 0) {
        Screen(" => Error reading the HARMONIC value");
        return;
      }
    } else if (word == "2THETA_LIST" || word == "D*_LIST" || word == "Q_LIST" || word == "D_LIST" ||
               word == "TOF_LIST") {
      int n = 0;
      if (system::Slash_Hides_Values(text)) {
        Screen(" => Error reading the number of observation in " + word + ": a '/' ends it at line " +
               std::to_string(i + 1));
        return;
      }
      if (system::Read_List(text, n) != 0) {
        Screen(" => Error reading the number of observation in " + word);
        return;
      }
      // The index i is not moved past the observations. The main loop meets those lines again, and
      // as numbers are no keywords it passes over them.
      if (!Read_List_Block(lines, i, word, n)) return;
      have_list = true;
    } else if (word == "K_RANGE") {
      if (Slash_Ends_Numbers(text, " => Error reading the k-vectors range values", i + 1)) return;
      // The six values are minimum and maximum for x, then y, then z. A maximum below its minimum
      // is accepted here, and the search then holds that axis at the minimum.
      if (!Read_Reals(text, t.k_range.data(), 6) || !std::all_of(t.k_range.begin(), t.k_range.end(), Finite)) {
        Screen(" => Error reading the k-vectors range values");
        return;
      }
    } else if (word == "K_DIV") {
      if (Slash_Ends_Numbers(text, " => Error reading number of divisions of k-vector ranges", i + 1)) return;
      if (system::Read_List(text, t.divisions[0], t.divisions[1], t.divisions[2]) != 0) {
        Screen(" => Error reading number of divisions of k-vector ranges");
        return;
      }
      // The grid step is the range divided by these numbers, so a zero must not get through.
      if (*std::min_element(t.divisions.begin(), t.divisions.end()) < 1) {
        Screen(" => The numbers of divisions of the k-vector ranges should be positive");
        return;
      }
    }
  }
  // Checked after the loop, because the cell may stand anywhere in the file, before or after the
  // list.
  if (!have_cell) {
    Screen(" => No unit cell parameters have been provided!");
    return;
  }
  if (!have_list) {
    Screen(" => No list of satellite peak positions has been provided!");
    return;
  }
  if (!Search.commensurate_only) {
    // Counted in double, since a product of large divisions could overflow an integer. Both ends
    // of a range are searched, so 10 divisions on three axes make 11 * 11 * 11 = 1331 points; a
    // range narrower than 1e-6 adds no factor, by the same rule as in Search_Propagation_Vector.
    double points = 1.0;
    for (int a = 0; a < 3; ++a) {
      const std::size_t k = a;
      if (Search.k_range[2 * k + 1] - Search.k_range[2 * k] >= 1.0e-6f) points *= Search.divisions[k] + 1.0;
    }
    if (points > static_cast<double>(Max_Grid_Points)) {
      Screen(" => The grid of general k-vectors (K_RANGE, K_DIV) would hold " +
             system::Write_Format("(es10.3)", points) + " points: at most " + std::to_string(Max_Grid_Points) +
             " are searched");
      return;
    }
  }
  auto& s = Satellites;
  // Adds up the relative tolerances, which is the R-factor of a trial whose satellites all miss by
  // their full tolerance. Two observations with 1 % each give an expected R of 2 and a threshold
  // of 4. S_obs is positive here because Read_List_Block refuses anything else.
  float sum = 0;
  for (int i = 0; i < s.n; ++i) sum += s.dS[i] / s.S_obs[i];
  s.expected_R = 100.0f * sum;
  s.threshold = 2.0f * s.expected_R;
  error = 0;
  Write_Summary();
}

// Must come before any trial: it gives the best list its fixed length and the position tables
// their room. In the counters, found means that all observations were matched and accepted that R
// was also within the threshold.
void Reset_Search() {
  auto& st = State;
  st.best.assign(Search.solutions_kept, Solution{});
  st.saved = false;
  st.found = st.accepted = st.visited = 0;
  st.short_counter = 0;
  // Zero means that no special vector leads; table positions are stored counted from 1.
  st.best_special = 0;
  st.best_special_R = 30.0f;
  // Room for two blocks of parents, one for k and one for its harmonic. The tables are allocated
  // anew when their size differs, so a further search reuses them.
  if (st.S_cal.size() != 2u * Max_Parents) st.S_cal.assign(2u * Max_Parents, 0.0f);
  if (st.saved_S_cal.size() != 2u * Max_Parents) st.saved_S_cal.assign(2u * Max_Parents, 0.0f);
}

namespace {

// Reciprocal length of k, in the metric of the search.
double K_Length(const std::array<float, 3>& k) {
  const auto& s = State;
  const double q = s.G11 * k[0] * k[0] + s.G22 * k[1] * k[1] + s.G33 * k[2] * k[2] + 2.0 * s.G12 * k[0] * k[1] +
                   2.0 * s.G13 * k[0] * k[2] + 2.0 * s.G23 * k[1] * k[2];
  return std::sqrt(std::max(q, 0.0));
}

// In a primitive lattice whole-number shifts are reciprocal lattice vectors, so (1.5, 0, 0)
// repeats (0.5, 0, 0), and vectors with a component above 0.51 are left out. A centred lattice
// lacks some of those shifts, so the full table is tried there.
bool Special_Tried(const std::array<float, 3>& k) {
  return Search.lattice != 1 || (k[0] <= 0.51f && k[1] <= 0.51f && k[2] <= 0.51f);
}

}  // namespace

// Works out the reciprocal metric, the index limits and then the list of parents allowed by the
// lattice. The metric comes first because the limits need K_Length. The reflection 0 0 0 stays in
// the list, as its satellite lies at k itself.
void Generate_Parents() {
  auto& st = State;
  const auto& c = Search.cell;
  const float ca = std::cos(c[3] * Deg), cb = std::cos(c[4] * Deg), cg = std::cos(c[5] * Deg);
  const float sa = std::sin(c[3] * Deg), sb = std::sin(c[4] * Deg), sg = std::sin(c[5] * Deg);
  // The same relative squared volume that Usable_Cell tests, and a divisor of all six metric
  // terms. The mixed terms are stored once, so whoever forms a squared length has to double them.
  const float K = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  const float a = c[0], b = c[1], cc = c[2];
  st.G11 = sa * sa / (a * a * K);
  st.G22 = sb * sb / (b * b * K);
  st.G33 = sg * sg / (cc * cc * K);
  st.G12 = (ca * cb - cg) / (a * b * K);
  st.G13 = (ca * cg - cb) / (a * cc * K);
  st.G23 = (cb * cg - ca) / (b * cc * K);

  // |h| = |H . a| <= |H| a, and a satellite |H - k| <= S_max means |H| <= S_max + |k|: the
  // limits hold every parent whose satellite can reach an observation, for any cell.
  double s_max = 0;
  for (int i = 0; i < Satellites.n; ++i)
    s_max = std::max(s_max, static_cast<double>(Satellites.S_obs[i]) + Satellites.dS[i]);
  double k_max = 0;
  // Vectors that will be skipped are left out here too, so they do not enlarge the index limits.
  for (const auto& k : Special_Vectors)
    if (Special_Tried(k)) k_max = std::max(k_max, K_Length(k));
  if (!Search.commensurate_only) {
    const auto& r = Search.k_range;
    // The harmonic lies |harmonic| times as far out as k. The minimum of 1 keeps k itself in the
    // estimate when no harmonic is set.
    const double m = std::max(1, std::abs(Search.harmonic));
    // The length of a vector is a convex function, so over a box it is largest at a corner, and
    // eight corners are enough. The bits of the counter choose minimum or maximum on the three
    // axes.
    for (int corner = 0; corner < 8; ++corner) {
      const std::array<float, 3> k{r[(corner & 1) ? 1 : 0], r[(corner & 2) ? 3 : 2], r[(corner & 4) ? 5 : 4]};
      k_max = std::max(k_max, m * K_Length(k));
    }
  }
  const double reach = s_max + k_max;
  // With a reach of 0.55 and an axis of 10 the limit is 5. The small addition keeps a product that
  // rounding left just under a whole number from losing an index; limits stop at 1000, and a value
  // that is not finite gives 0.
  auto limit = [&](double axis) {
    const double v = reach * axis + 1.0e-4;
    return std::isfinite(v) && v >= 0 ? static_cast<int>(std::min(v, 1000.0)) : 0;
  };
  st.hkl_max = {limit(a), limit(b), limit(cc)};

  st.hkl.clear();
  st.hkl.reserve(Max_Parents);
  const int L = Search.lattice;
  for (int h = -st.hkl_max[0]; h <= st.hkl_max[0]; ++h)
    for (int k = -st.hkl_max[1]; k <= st.hkl_max[1]; ++k)
      for (int l = -st.hkl_max[2]; l <= st.hkl_max[2]; ++l) {
        bool ok = true;
        // The numbers are those SPGR assigns, and lattice 1 has no condition. For F, h+k and k+l
        // even make h+l even too, so 1 1 1 stays and 1 1 0 goes. Negative sums do no harm, since
        // the remainder is compared with zero alone.
        switch (L) {
          case 2: ok = (-h + k + l) % 3 == 0; break;
          case 3: ok = (h + k) % 2 == 0 && (k + l) % 2 == 0; break;
          case 4: ok = (h + k + l) % 2 == 0; break;
          case 5: ok = (h + k) % 2 == 0; break;
          case 6: ok = (k + l) % 2 == 0; break;
          case 7: ok = (h + l) % 2 == 0; break;
          default: break;
        }
        if (!ok) continue;
        // A full list ends the generation and leaves all three loops at once. As h runs upwards
        // from its negative limit, the parents that are then absent are those with the highest h.
        if (static_cast<int>(st.hkl.size()) >= Max_Parents) goto done;
        st.hkl.push_back({h, k, l});
      }
done:
  st.parents = static_cast<int>(st.hkl.size());
  // Float copies of the indices in separate arrays let the inner loop of Calc_Satellite_Positions
  // run over plain contiguous numbers; the whole-number list remains for the listing.
  st.h.resize(st.hkl.size());
  st.k.resize(st.hkl.size());
  st.l.resize(st.hkl.size());
  for (std::size_t p = 0; p < st.hkl.size(); ++p) {
    st.h[p] = static_cast<float>(st.hkl[p][0]);
    st.k[p] = static_cast<float>(st.hkl[p][1]);
    st.l[p] = static_cast<float>(st.hkl[p][2]);
  }
}

// Writes |H - k| for all parents into the first n places of S_cal and, for a harmonic m, |H - m k|
// into the next n. With m = 0 the second block keeps old values, so the caller must then match
// over n positions and not 2n.
void Calc_Satellite_Positions(const std::array<float, 3>& kv, int m) {
  auto& st = State;
  const int n = st.parents;
  const float g11 = st.G11, g22 = st.G22, g33 = st.G33, g12 = 2 * st.G12, g13 = 2 * st.G13, g23 = 2 * st.G23;
  const float* __restrict h = st.h.data();
  const float* __restrict k = st.k.data();
  const float* __restrict l = st.l.data();
  float* __restrict S = st.S_cal.data();
  // __restrict promises the compiler that the output does not overlap the indices. The two calls
  // keep to that, since they write to S and S + n, apart from h, k and l.
  auto block = [&](float kx, float ky, float kz, float* __restrict out) {
    for (int p = 0; p < n; ++p) {
      const float dh = h[p] - kx, dk = k[p] - ky, dl = l[p] - kz;
      out[p] = std::sqrt(g11 * dh * dh + g22 * dk * dk + g33 * dl * dl + g12 * dh * dk + g13 * dh * dl + g23 * dk * dl);
    }
  };
  block(kv[0], kv[1], kv[2], S);
  if (m != 0) {
    const float fm = static_cast<float>(m);
    block(fm * kv[0], fm * kv[1], fm * kv[2], S + n);
  }
}

// Collects for each observation the positions within its tolerance: with S = 0.500 and dS = 0.002,
// a position of 0.499 counts and 0.503 does not. The first observation without a partner ends the
// trial, and the rows after it still hold an earlier trial's data, so they may be used after a
// true result alone.
bool Match_Satellites(int positions) {
  auto& st = State;
  const auto& s = Satellites;
  const float* S = st.S_cal.data();
  for (int i = 0; i < s.n; ++i) {
    const std::size_t q = i;
    const float so = s.S_obs[q], ds = s.dS[q];
    int c = 0;
    auto& row = st.candidate[q];
    for (int p = 0; p < positions; ++p) {
      if (std::fabs(S[p] - so) <= ds) {
        row[c++] = p;
        // A full row keeps the candidates met first, in the order of the parents, and looks no
        // further.
        if (c == Max_Candidates) break;
      }
    }
    st.count[q] = c;
    if (c == 0) return false;
  }
  return true;
}

// Adds the relative distance to the closest candidate of each observation, in percent; it is a sum
// and not a mean. An observation at 0.5 with its closest position at 0.499 adds 0.2. To be called
// after Match_Satellites returned true, when every row has a candidate to replace the starting
// 1.0e30.
float Calc_Satellite_R_Factor(int n) {
  const auto& st = State;
  const auto& s = Satellites;
  float sum = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t q = i;
    float r = 1.0e30f;
    for (int c = 0; c < st.count[q]; ++c) {
      const int p = st.candidate[q][c];
      r = std::min(r, std::fabs(s.S_obs[q] - st.S_cal[p]) / s.S_obs[q]);
    }
    sum += r;
  }
  return 100.0f * sum;
}

// Keeps the list in rising R at a fixed length, so an insertion pushes the last entry out. With
// 1.2, 2.0, 3.5 in the list, 1.5 gives 1.2, 1.5, 2.0. For an R equal to the leader's, strict_first
// decides: true leaves the leader in front, false puts the newcomer there.
void Insert_Best_Solution(const std::array<float, 3>& k, float R, bool strict_first, int positions) {
  auto& st = State;
  auto& best = st.best;
  const std::size_t n = best.size();
  if (n == 0) return;
  if (strict_first ? R < best[0].R : R <= best[0].R) {
    std::move_backward(best.begin(), best.end() - 1, best.end());
    best[0] = {k, R};
    st.saved = true;
    // The next trial overwrites candidates and positions, so the tables of a new leader are copied
    // now for the satellite table of Final_Listing. The positions count must cover both blocks
    // when a harmonic was calculated.
    st.saved_count = st.count;
    st.saved_candidate = st.candidate;
    std::copy(st.S_cal.begin(), st.S_cal.begin() + positions, st.saved_S_cal.begin());
    return;
  }
  for (std::size_t i = 1; i < n; ++i) {
    // The strict comparison places a newcomer behind entries with the same R. One that is better
    // than no entry is dropped.
    if (best[i].R > R) {
      std::move_backward(best.begin() + static_cast<std::ptrdiff_t>(i), best.end() - 1, best.end());
      best[i] = {k, R};
      return;
    }
  }
}

namespace {

// Prints the ranked vectors, then the satellite table of the leader from the saved copies. With
// nothing accepted there is no leader to describe, so it stops after one message.
void Final_Listing() {
  const auto& t = Search;
  const auto& s = Satellites;
  auto& st = State;
  if (st.accepted == 0) {
    Both(F("(a,f12.4)", " => No solution found within the given tolerance: Error <", t.tolerance));
    return;
  }
  const std::string head =
      F("(a,i2,a,i2,a)", " => List of the best ", t.solutions_kept, " solutions for ", s.n, " satellites");
  Both("");
  Both(head);
  Both("");
  Both("       Kx          Ky          Kz         R-factor ");
  for (const auto& e : st.best) {
    // The list rises in R, so the first entry above 29 ends the table.
    if (e.R > 29.0f) break;
    Both(F("(3f12.6,f14.6)", e.k[0], e.k[1], e.k[2], e.R));
  }
  if (st.best_special > 0) {
    const auto& ks = Special_Vectors[st.best_special - 1];
    Both("");
    Both(F("(a,3f8.4,a)", " => A probable solution is the special kvector ks =(", ks[0], ks[1], ks[2], ")"));
    Both(F("(a,f12.4)", " => The corresponding R-factor is: ", st.best_special_R));
    Both("");
  }
  const auto& k = st.best[0].k;
  File("");
  File(" => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:");
  File("");
  File(F("(4x,a,f7.4,4x,a,f7.4,4x,a,f7.4)", "       Kx=", k[0], "Ky=", k[1], "Kz=", k[2]));
  File("");
  if (!st.saved) {
    File(" => No solution with an R-factor below 30 entered the list: no satellite table");
  } else {
    if (t.constant_wavelength) {
      File("     H  K  L   n     D*(cal)     D*(obs)    2Th(cal)    2Th(obs)  2Th(obs-cal) ");
      File("     " + std::string(73, '-') + " ");
    } else {
      File("     H  K  L   n      D*(cal)     D*(obs)     TOF(cal)      TOF(obs)  TOF(obs-cal) ");
      File("     " + std::string(77, '-') + " ");
    }
    for (int i = 0; i < s.n; ++i) {
      const std::size_t q = i;
      const int c = st.saved_count[q];
      if (c < 1) continue;
      const int p = st.saved_candidate[q][c - 1];
      // Candidate numbers run through both blocks of S_cal. With 500 parents, number 620 is parent
      // 120 shifted by the harmonic, and number 120 is the same parent shifted by k.
      const int parent = p >= st.parents ? p - st.parents : p;
      const int order = p >= st.parents ? t.harmonic : 1;
      const auto& H = st.hkl[parent];
      const float S = st.saved_S_cal[p];
      if (t.constant_wavelength) {
        // The factor is 2/Deg, so the arcsine becomes a 2theta in degrees, ready to compare with
        // the observed one.
        const float x = std::asin(0.5f * t.wavelength * S) * 114.59156f;
        File(F("(3x,3i3,i4,5(4x,f8.4))", H[0], H[1], H[2], order, S, s.S_obs[q], x, s.x_obs[q], s.x_obs[q] - x));
      } else {
        const float x = t.dtt1 / S;
        File(F("(3x,3i3,i4,2(4x,f8.4),3(2x,f12.3))", H[0], H[1], H[2], order, S, s.S_obs[q], x, s.x_obs[q],
               s.x_obs[q] - x));
      }
    }
  }
  File("");
  File(F("(a,f8.4,a)", " =>  Best R-factor:", st.best[0].R, " %  for propagation vector: "));
  File(F("(a,3f8.4,a)", "                                   k  = (", k[0], k[1], k[2], ") "));
  if (t.harmonic != 0) {
    const float m = static_cast<float>(t.harmonic);
    File(F("(a,i2,a,3f8.4,a)", "     and its harmonic of order ", t.harmonic, ", kn = (", m * k[0], m * k[1], m * k[2],
           ") "));
  }
}

// Tries the special k-vectors of the table, keeping the solutions within the threshold.
void Test_Special_Vectors() {
  const auto& s = Satellites;
  auto& st = State;
  Screen(" => Testing 90 internal k-vectors");
  for (int j = 0; j < Special_Vector_Count; ++j) {
    const auto& kv = Special_Vectors[j];
    if (!Special_Tried(kv)) continue;
    Calc_Satellite_Positions(kv, 0);
    if (!Match_Satellites(st.parents)) continue;
    const float R = Calc_Satellite_R_Factor(s.n);
    ++st.found;
    Screen(F("(a,i8,a,3f7.4,a,f8.4)", "     Solution:", st.found, " k =(", kv[0], kv[1], kv[2], ")  R-F: ", R));
    if (R > s.threshold) continue;
    ++st.accepted;
    File(F("(a,i8,a,3f7.4,a,f8.4)", "     Solution: ", st.found, "   k =(", kv[0], kv[1], kv[2], ")    R-Factor: ", R));
    // Has to stand before the insertion, which may change the R of the leader that is compared
    // here.
    if (R <= st.best[0].R) {
      st.best_special = j + 1;
      st.best_special_R = R;
    }
    Insert_Best_Solution(kv, R, true, st.parents);
  }
}

}  // namespace

// Reset_Search and Generate_Parents must both run before the first trial: one gives the tables
// their size, the other the parents and the metric. The special vectors go first, and with
// K_COMMENSURATE the search ends after them, with a listing or with advice on the input.
void Search_Propagation_Vector() {
  const auto& t = Search;
  const auto& s = Satellites;
  auto& st = State;
  Reset_Search();
  Generate_Parents();
  File("");
  File(F("(a,3i3)", " => Calculated H,K,L(MAX) =", st.hkl_max[0], st.hkl_max[1], st.hkl_max[2]));
  File(F("(a,i8)", " => Total number of generated parent reflections: ", st.parents));

  Test_Special_Vectors();
  if (st.found > 0) {
    Both(" => Special k-vector solutions found! ");
    if (!t.commensurate_only) Both("    Try these solutions before others with better R-factors!");
  }
  if (t.commensurate_only) {
    if (st.found == 0) {
      const char* a = " => No solutions found! for commensurate special k-vectors";
      const char* b = "    Remove the keyword K_COMMENSURATE in the input file and give k_range & k_ndiv!";
      Screen(a);
      Screen(b);
      File(a);
      File(b);
      return;
    }
    Final_Listing();
    return;
  }

  std::array<int, 3> steps{};
  // A range narrower than 1e-6, or one whose maximum is below its minimum, becomes a single point.
  // Otherwise the loops run from 0 to the number of divisions, both ends included.
  for (int a = 0; a < 3; ++a) steps[a] = t.k_range[2 * a + 1] - t.k_range[2 * a] < 1.0e-6f ? 0 : t.divisions[a];
  // The cast of the first factor makes the whole product 64 bits wide.
  const long long total = static_cast<long long>(steps[0] + 1) * (steps[1] + 1) * (steps[2] + 1);
  Screen(" => End special k-vectors test ... continuing with general k-vectors");
  const std::string total_line = F("(a,i12)", " =>  Total number of points in the grid :", total);
  Screen(total_line);
  File("");
  File(total_line);
  File("");
  const char* names[3] = {"I from", "J from", "K from"};
  const char* ranges[3] = {"  for (Kxmin, Kxmax) = (", "  for (Kymin, Kymax) = (", "  for (Kzmin, Kzmax) = ("};
  for (int a = 0; a < 3; ++a)
    File(F("(5x,a,i5,a,i9,a,2f8.4,a)", names[a], 0, " to", steps[a], ranges[a], t.k_range[2 * a], t.k_range[2 * a + 1],
           ")"));
  File("");

  // Calculates the component from its index instead of adding up steps, so rounding errors do not
  // pile up along an axis. A range of 0 to 0.5 in 10 divisions gives 0.15 for index 3.
  auto value = [&](int axis, int i) {
    const float lo = t.k_range[2 * axis], hi = t.k_range[2 * axis + 1];
    if (steps[axis] == 0) return lo;
    return lo + static_cast<float>(i) * (hi - lo) / static_cast<float>(t.divisions[axis]);
  };
  // Tells the matching and the saving how far S_cal is filled: two blocks with a harmonic, one
  // without.
  const int positions = t.harmonic != 0 ? 2 * st.parents : st.parents;
  for (int i = 0; i <= steps[0]; ++i) {
    for (int j = 0; j <= steps[1]; ++j) {
      for (int l = 0; l <= steps[2]; ++l) {
        const std::array<float, 3> kv{value(0, i), value(1, j), value(2, l)};
        ++st.visited;
        Calc_Satellite_Positions(kv, t.harmonic);
        if (!Match_Satellites(positions)) continue;
        const float R = Calc_Satellite_R_Factor(s.n);
        ++st.found;
        ++st.short_counter;
        const bool accept = R <= s.threshold;
        // Runs before the insertion below, so the best R it shows is the one from before this
        // solution.
        auto progress = [&] {
          Screen(F("(f7.2,a,i8,a,3f7.4,a,f8.4,a,f8.4)",
                   100.0f * static_cast<float>(st.visited) / static_cast<float>(total), "%  S:", st.found, " k =(",
                   kv[0], kv[1], kv[2], ")  R-F: ", R, "   R-best:", st.best[0].R));
        };
        auto solution = [&] {
          File(F("(a,i8,a,3f7.4,a,f8.4)", "  Solution: ", st.found, "   k =(", kv[0], kv[1], kv[2],
                 ")    R-Factor: ", R));
        };
        if (t.output == Output_Level::Long) {
          progress();
          if (accept) solution();
        } else if (t.output == Output_Level::Short) {
          // Short output shows one matched vector in a hundred: the counter goes up with each
          // match and starts again after the line at 100. An accepted vector met at a count of 99
          // goes to the file.
          if (st.short_counter == 100) {
            progress();
            st.short_counter = 0;
          }
          if (accept && st.short_counter == 99) solution();
        }
        if (!accept) continue;
        ++st.accepted;
        // With strict_first false, a grid vector whose R equals the leader's takes the first
        // place.
        Insert_Best_Solution(kv, R, false, positions);
      }
    }
  }
  Final_Listing();
}

// Returns 0 after a completed search, with or without a solution, and 1 when the results file
// cannot be opened or the input is refused.
int Sombrix_Main(int argc, char** argv) {
  const std::string argument = argc > 1 ? std::string(argv[1]) : std::string();
  Screen_Banner();
  Set_File_Names(argument);
  // Taken after the file names are known. std::clock counts processor time, so waiting at the
  // keyboard would hardly show in it.
  const double t0 = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  int status = 0;
  // Opened before the input is read, because the summary is written during the reading. An
  // existing results file is replaced, even if the input then turns out to be unusable.
  if (system::Open_Unit(Results_Unit, Results_File, {system::File_Status::Replace, system::File_Action::Write}) != 0) {
    Screen(" => Error opening the results file: " + Results_File);
    status = 1;
  } else {
    int error = 0;
    Read_Satellite_Input(error);
    if (error != 0) {
      Screen(" => Some errors have been found ");
      status = 1;
    } else {
      Search_Propagation_Vector();
      const double t = static_cast<double>(std::clock()) / CLOCKS_PER_SEC - t0;
      for (int unit : {Screen_Unit, Results_Unit}) {
        system::Write_Record(unit, "");
        system::Write_Record(unit, "                  Total CPU-Time ");
        system::Write_Record(unit, "");
        system::Write_Record(unit, F("(a,f14.2)", "             CPU-seconds: ", t));
        system::Write_Record(unit, F("(a,f14.2)", "             CPU-minutes: ", t / 60.0));
        system::Write_Record(unit, F("(a,f14.2)", "             CPU-hours  : ", t / 60.0 / 60.0));
      }
    }
    // Closed on the paths where it was opened, whether the input was accepted or not, and before
    // the pause, so the results are complete while the program waits.
    system::Close_Unit(Results_Unit);
  }
  Screen("");
  Prompt(" => Press <enter> to finish ");
  Keyboard_Line();
  return status;
}

}  // namespace sombrix
