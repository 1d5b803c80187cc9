// The reflection file of a Fourier map: checks of the control file, the reflections, the index
// limits, the sin(theta)/lambda window and the grid.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "fourier_state.h"
#include "fourier_text.h"
#include "scattering/element_table.h"
#include "reflections/reflection_types.h"
#include "spacegroups/orbits.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "system/stream_lines.h"
#include "system/units.h"

namespace fourier {

namespace {

// N < 8 becomes 8, otherwise the smallest power of two not below N; 0 when above 2^20.
int Power_Of_Two_Axis(std::int64_t n) {
  if (n < 8) return 8;
  for (int k = 3; k <= 20; ++k)
    if ((std::int64_t{1} << k) >= n) return 1 << k;
  return 0;
}

std::int64_t Automatic_Axis(float length, int abs_max) {
  // Tested as a real first: an axis beyond the largest grid (or not a number) is refused as one.
  const double points = 4.0 * length + 0.5;
  if (!(points <= Max_Grid_Axis)) return std::int64_t{Max_Grid_Axis} + 1;
  std::int64_t n = static_cast<std::int64_t>(points);
  if (n <= 2 * std::int64_t{abs_max}) n = 2 * std::int64_t{abs_max} + 1;
  return n;
}

}  // namespace

bool Read_Fourier_Atoms_File() {
  auto& f = Fourier;
  auto& list = f.Fourier_Atoms;
  list.Natoms = 0;
  std::string line;
  std::array<float, 15> v{};
  bool ok = true;
  while (std::getline(f.Atm_File, line)) {
    if (line.size() > 80) line.resize(80);
    const auto words = quellix::strings::Split_Words_At(line, quellix::strings::Blanks_Tabs_CR);
    float dummy = 0;
    if (!words.empty() && Read_Number(words[0], dummy)) {
      Fourier_Error_Message("Name of the atom not found");
      ok = false;
      break;
    }
    const int n = words.empty() ? 0 : Read_Numbers(Rest_After_First_Word(line), v);
    if (n < 3) {
      Fourier_Error_Message("In coordinates of the atom");
      ok = false;
      break;
    }
    if (list.Natoms >= Max_Fourier_Atoms || list.Natoms >= static_cast<int>(list.Atom.size())) {
      Fourier_Info_Message("You have exceeded the maximum number of atoms");
      continue;
    }
    auto& atom = list.Atom[list.Natoms++];
    atom.Label = words[0].substr(0, 10);
    std::string chem;
    if (quellix::scattering::Lookup_Element_Symbol(atom.Label, chem)) atom.Chem = chem;
    atom.X = {v[0], v[1], v[2]};
    atom.Active = true;
    atom.Occ = n >= 4 ? v[3] : 0.0f;
  }
  if (ok && f.Atm_File.bad()) {
    Fourier_Error_Message("Reading the Atom File...");
    ok = false;
  }
  f.Atm_File.close();
  if (ok) f.Keyword_Flags[Flag_Atoms] = 1;
  return ok;
}

bool Set_Fourier_Grid(const std::array<float, 3>& lengths, const std::array<int, 3>& abs_max, bool given,
                      std::array<int, 3>& grid, bool* modified, std::array<std::int64_t, 3>* asked,
                      std::array<std::int64_t, 3>* raised) {
  if (modified) *modified = false;
  std::array<std::int64_t, 3> n{};
  bool automatic = !given;
  if (given) {
    for (int i = 0; i < 3; ++i)
      if (2 * std::int64_t{abs_max[i]} >= grid[i]) {
        automatic = true;
        if (modified) *modified = true;
        break;
      }
  }
  for (int i = 0; i < 3; ++i) n[i] = automatic ? Automatic_Axis(lengths[i], abs_max[i]) : grid[i];
  std::array<int, 3> result{};
  for (int i = 0; i < 3; ++i) result[i] = Power_Of_Two_Axis(n[i]);
  if (asked) *asked = n;
  if (raised)
    for (int i = 0; i < 3; ++i) (*raised)[i] = result[i] == 0 ? n[i] : result[i];
  std::int64_t total = 1;
  for (int i = 0; i < 3; ++i) {
    if (result[i] == 0) return false;
    total *= result[i];
  }
  if (total > Max_Grid_Points) return false;
  grid = result;
  return true;
}

namespace {

// The checks before the reflections are read, and the atoms file read; false when no
// reflection is to be read (after an error, or for a map from a density file).
bool Ready_For_Reflections() {
  auto& f = Fourier;
  if (!f.Keyword_Flags[Flag_Cell]) {
    Fourier_Error_Message("You must provide cell parameters");
    return false;
  }
  if (!f.Keyword_Flags[Flag_Spgr]) {
    Fourier_Error_Message("You must provide the symbol of the Space Group");
    return false;
  }
  if (f.Keyword_Flags[Flag_Files] == 2 || f.Keyword_Flags[Flag_Files] == 3) {
    if (!Read_Fourier_Atoms_File()) return false;
  }
  for (int i = 0; i < f.Fourier_Atoms.Natoms; ++i) {
    auto& atom = f.Fourier_Atoms.Atom[i];
    atom.Occ = quellix::spacegroups::Get_Occupancy_Factor(atom.X, f.Fourier_SpG);
  }
  if (!f.Keyword_Flags[Flag_Four]) {
    Fourier_Error_Message("You need give the type of Fourier synthesis");
    return false;
  }
  if (f.Use_Mem_File) return false;
  if (f.Keyword_Flags[Flag_Files] != 1 && f.Keyword_Flags[Flag_Files] != 3) {
    Fourier_Error_Message("You must provide a Reflections File");
    return false;
  }
  const auto& c = f.Column_Map;
  if (c[0] == 0 || c[1] == 0 || c[2] == 0) {
    Fourier_Error_Message("No defined HKL-index");
    f.Fou_File.close();
    return false;
  }
  return true;
}

// The value of quantity j (h, k, l, Fo, Fc, sigma, phase, A, B) on a line of numbers v: the
// number of its column, 0 when the file has none.
float Column_Value(const std::array<float, 15>& v, int j) {
  const auto& c = Fourier.Column_Map;
  return c[j] > 0 ? v[c[j] - 1] : 0.0f;
}

// The amplitudes and phase of a reflection from its line of numbers: Fc from A and B without
// its column, the phase from them, or from the sign of Fo for a magnetic structure-factor file.
void Set_Amplitudes(Fourier_Reflection& r, const std::array<float, 15>& v) {
  const auto& f = Fourier;
  const auto& c = f.Column_Map;
  const auto col = [&](int j) { return Column_Value(v, j); };
  r.Fo = col(3);
  r.Fc = col(4);
  r.SFo = col(5);
  r.Phase = col(6);
  r.A = col(7);
  r.B = col(8);
  if (c[4] == 0 && (r.A != 0 || r.B != 0)) r.Fc = std::sqrt(r.A * r.A + r.B * r.B);
  // The phase of A + iB, also where A is 0: F = +-i|B| has the phase +-90 degrees (the centric
  // reflections of screw axes and glides), not 0.
  if (c[6] == 0 && (r.A != 0 || r.B != 0))
    r.Phase = static_cast<float>(std::atan2(double{r.B}, double{r.A}) * 180.0 / 3.14159265358979323846);
  if (f.Msf_Input) {
    r.Phase = r.Fo >= 0 ? 0.0f : 180.0f;
    r.Fo = r.Fc = std::fabs(r.Fo);
    r.A = r.Phase == 0 ? r.Fo : -r.Fo;
    r.B = 0;
  }
}

// How a line of the reflection file reads.
enum class Line_Reading { Reflection, Not_A_Reflection, Refused };

// Ends the reading in error with the reflection file's line.
void Refuse_Line(const std::string& message, int line_number, const std::string& line) {
  const auto& f = Fourier;
  Fourier_Error_Message("The reflection file " + f.Fou_File_Name + " gives " + message);
  Fourier_Error_Detail("at line " + std::to_string(line_number) + " of " + f.Fou_File_Name + ": " + line);
}

// The numbers of a line (v, as Read_Numbers gives them). A line whose h, k and l are not all
// numbers is no reflection (a heading, a blank line), nor one with fewer than 5 numbers before its
// first word that is not one; a line of a reflection is refused, with its message, where a column
// of the layout holds a word that is no number, an Fo, Fc, sigma, phase, A or B that is not finite
// or beyond Max_Reflection_Value, or an index that is not an integer.
Line_Reading Read_Reflection_Line(const std::string& line, int line_number, std::array<float, 15>& v) {
  static const char* const names[9] = {"h", "k", "l", "Fo", "Fc", "sigma", "phase", "A", "B"};
  const auto& c = Fourier.Column_Map;
  const auto words = quellix::strings::Split_Words_At(line, quellix::strings::Blanks_Tabs_CR);
  const auto word = [&](int j) { return std::string(words[c[j] - 1]); };
  const auto present = [&](int j) { return c[j] > 0 && c[j] <= static_cast<int>(words.size()); };
  // A number, or a word the C library reads as one that is not finite (nan, inf, infinity).
  const auto number = [&](int j, double& v) {
    if (Read_Number_Text(word(j), v)) return true;
    const std::string text = word(j);
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && !std::isfinite(v);
  };
  double value[9] = {};
  for (int j = 0; j < 3; ++j)
    if (!present(j) || !number(j, value[j])) return Line_Reading::Not_A_Reflection;
  for (int j = 3; j < 9; ++j) {
    if (!present(j)) continue;
    if (!number(j, value[j])) {
      Refuse_Line(std::string(names[j]) + " = " + word(j) + ", not a number", line_number, line);
      return Line_Reading::Refused;
    }
    if (!(std::isfinite(value[j]) && std::fabs(value[j]) <= Max_Reflection_Value)) {
      Refuse_Line(std::string(names[j]) + " = " + word(j) + ", not a finite number or beyond " +
                      Max_Reflection_Value_Text + ", the most a map can take",
                  line_number, line);
      return Line_Reading::Refused;
    }
  }
  // The indices are kept in single precision, which holds every integer below 2^24 exactly (and
  // then turned into int): a larger one is no index a map can take.
  for (int j = 0; j < 3; ++j)
    if (!(std::fabs(value[j]) < 16777216.0 && value[j] == std::round(value[j]))) {
      Refuse_Line(std::string(names[j]) + " = " + word(j) + ", not an integer index", line_number, line);
      return Line_Reading::Refused;
    }
  return Read_Numbers(line, v) < 5 ? Line_Reading::Not_A_Reflection : Line_Reading::Reflection;
}

// The reflections of the file, up to the indices 0 0 0, a "Phase" line after the fifth line or
// the fourth line that is no reflection; a line with a field the map cannot take ends the reading
// in error, with its line, and a line that is no reflection after the first reflection is named.
void Read_Reflection_Lines() {
  auto& f = Fourier;
  f.Fourier_Reflections.clear();
  int bad = 0, data = 0, line_number = 0;
  std::string line;
  std::array<float, 15> v{};
  const auto col = [&](int j) { return Column_Value(v, j); };
  int line_status = 0;
  while ((line_status = quellix::system::Read_Stream_Line(f.Fou_File, line)) == 0) {
    ++line_number;
    if (line.size() > 80) line.resize(80);
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    ++data;
    if (data > 5 && line.find("Phase") != std::string::npos) break;
    const Line_Reading reading = Read_Reflection_Line(line, line_number, v);
    if (reading == Line_Reading::Refused) break;
    // A line that is no reflection is skipped, up to the fourth.
    if (reading == Line_Reading::Not_A_Reflection) {
      if (bad > 2) {
        Fourier_Error_Message("In the Reflections File...");
        Fourier_Error_Detail("at line " + std::to_string(line_number) + " of " + f.Fou_File_Name + ": " + line);
        break;
      }
      ++bad;
      if (!f.Fourier_Reflections.empty() && line.find_first_not_of(" \t\r") != std::string::npos)
        Fourier_Info_Message(
            "Line " + std::to_string(line_number) + " of " + f.Fou_File_Name +
            " is no reflection (no numbers for h, k and l, or fewer than five) and is left out: " + line);
      continue;
    }
    Fourier_Reflection r;
    r.H = static_cast<int>(col(0));
    r.K = static_cast<int>(col(1));
    r.L = static_cast<int>(col(2));
    if (r.H == 0 && r.K == 0 && r.L == 0) break;
    Set_Amplitudes(r, v);
    if (static_cast<int>(f.Fourier_Reflections.size()) >= Max_Fourier_Reflections) {
      Fourier_Info_Message("You have more than " + std::to_string(Max_Fourier_Reflections) + " reflections");
      break;
    }
    r.S = quellix::reflections::Get_SinTheta_Lambda({r.H, r.K, r.L}, f.Fourier_Cell);
    r.Mult = quellix::reflections::Get_Hkl_Multiplicity({r.H, r.K, r.L}, f.Fourier_SpG, false);
    r.W = 1;
    r.Phase = std::fmod(r.Phase + 3600.0f, 360.0f);
    if (r.Phase < 0) r.Phase += 360.0f;
    f.Fourier_Reflections.push_back(r);
  }
  if (f.Fou_File.bad()) Fourier_Error_Message("In the Reflections File");
  if (!f.Fourier_Error && f.Fourier_Reflections.empty())
    Fourier_Error_Message("The reflection file " + f.Fou_File_Name + " holds no reflection");
  if (line_status == quellix::system::IO_Record_Too_Long)
    Fourier_Error_Message("A line of the Reflections File is longer than " +
                          std::to_string(quellix::system::Max_Record_Length) + " characters");
  f.Fou_File.close();
}

// Index limits and the s window; with no reflection stored the limits are zero, so the grid
// follows the cell alone.
void Set_Index_Limits() {
  auto& f = Fourier;
  std::array<int, 6> lim{INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN};
  float smin = std::numeric_limits<float>::max(), smax = -std::numeric_limits<float>::max();
  for (const auto& r : f.Fourier_Reflections) {
    const int h[3] = {r.H, r.K, r.L};
    for (int i = 0; i < 3; ++i) {
      lim[2 * i] = std::min(lim[2 * i], h[i]);
      lim[2 * i + 1] = std::max(lim[2 * i + 1], h[i]);
    }
    smin = std::min(smin, r.S);
    smax = std::max(smax, r.S);
  }
  if (f.Fourier_Reflections.empty()) lim.fill(0);
  f.Hkl_Limits = lim;
  // The grid must hold every index the map is summed over, those of the equivalents h R of the
  // reflections (and their Friedel mates) too: a file of one of each class of a cubic group lists
  // h up to 5 where k reaches 8, and h R then reaches 8 along a, which a grid of 16 would fold onto
  // -8.
  f.Hkl_Abs_Max = {0, 0, 0};
  for (const auto& r : f.Fourier_Reflections)
    for (const auto& op : f.Fourier_SpG.Operators)
      for (int j = 0; j < 3; ++j)
        f.Hkl_Abs_Max[j] = std::max(
            f.Hkl_Abs_Max[j], std::abs(r.H * op.Rotation[0][j] + r.K * op.Rotation[1][j] + r.L * op.Rotation[2][j]));
  for (int i = 0; i < 3; ++i) f.Hkl_Abs_Max[i] = std::max({f.Hkl_Abs_Max[i], std::abs(lim[2 * i]), lim[2 * i + 1]});
  if (!f.Keyword_Flags[Flag_Refl]) {
    f.S_Min = smin;
    f.S_Max = smax;
  } else {
    f.S_Min = std::max(f.S_Min, smin);
    f.S_Max = std::min(f.S_Max, smax);
  }
}

}  // namespace

void Read_Fourier_Reflections() {
  auto& f = Fourier;
  f.Fourier_Error = false;
  if (!Ready_For_Reflections()) return;
  Read_Reflection_Lines();
  Set_Index_Limits();
  const bool keep_error = f.Fourier_Error;
  bool modified = false;
  const auto& len = f.Fourier_Cell.Lengths;
  std::array<std::int64_t, 3> asked{}, raised{};
  if (!Set_Fourier_Grid({len[0], len[1], len[2]}, f.Hkl_Abs_Max, f.Keyword_Flags[Flag_Grid] != 0, f.Grid_Divisions,
                        &modified, &asked, &raised)) {
    const auto axes = [](const std::array<std::int64_t, 3>& n) {
      return std::to_string(n[0]) + " x " + std::to_string(n[1]) + " x " + std::to_string(n[2]);
    };
    Fourier_Error_Message(Grid_Too_Large_Text + "; every axis is raised to a power of two, so the grid " + axes(asked) +
                          (asked == raised ? " stays as it is" : " becomes " + axes(raised)));
    return;
  }
  if (modified) Fourier_Info_Message("Modifying your Grid dimensions: Grid > 2 H max");
  f.Fourier_Error = keep_error;
}

}  // namespace fourier
