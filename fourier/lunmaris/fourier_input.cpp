// The Fourier control file: directives read case-insensitively with the values kept in the
// case they have, and the writer of the layout that the console program reads.
#include "fourier_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "fourier_text.h"
#include "scattering/element_table.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/checked_files.h"
#include "system/paths.h"

namespace lunmaris {

namespace {

namespace fs = std::filesystem;
using fourier::Read_Number;
using fourier::Read_Numbers;
using fourier::Rest_After_First_Word;

constexpr std::size_t Line_Length = 120;
constexpr std::size_t Console_Line_Length = 80;

std::string Key4(std::string_view text) {
  std::string k(text.substr(0, std::min<std::size_t>(4, text.size())));
  k.resize(4, ' ');
  return quellix::strings::Make_Lower_Case(k);
}

std::string First_Word(const std::vector<std::string>& words, std::size_t i) {
  return i < words.size() ? words[i] : std::string{};
}

bool Whole_Count(float v) { return v >= 0 && v < 2147483648.0f && std::floor(v) == v; }

// The continuation rows of a transformation matrix; false when one cannot be read or does not
// hold exactly three numbers.
bool Read_Matrix_Rows(std::istream& in, int rows) {
  std::array<float, 15> v{};
  for (int r = 0; r < rows; ++r) {
    std::string row;
    if (!std::getline(in, row)) return false;
    if (row.size() > Line_Length) row.resize(Line_Length);
    if (quellix::strings::Split_Words_At(row, quellix::strings::Blanks_Tabs_CR).size() != 3 ||
        Read_Numbers(row, v) != 3)
      return false;
  }
  return true;
}

void Set_Cell(const std::array<float, 15>& v) {
  auto& cell = Input.Inp_Cell;
  cell = quellix::metrics::Cell_Type{};
  cell.Lengths = {v[0], v[1], v[2]};
  cell.Angles = {v[3], v[4], v[5]};
  quellix::metrics::Reset_Metrics_Error();
  quellix::metrics::Cell_Type made;
  quellix::metrics::Set_Cell_From_Parameters(cell.Lengths, cell.Angles, made);
  if (!quellix::metrics::Metrics_Error_State.Flag) cell = made;
  quellix::metrics::Reset_Metrics_Error();
}

// "ATOM label x y z [occupancy]": an atom beyond the room of the list is passed over.
bool Read_Atom_Directive(const std::vector<std::string>& words, const std::string& after_label,
                         std::vector<quellix::atoms::Atom_Type>& scratch) {
  std::array<float, 15> v{};
  float dummy = 0;
  if (words.empty() || Read_Number(words[0], dummy)) return false;
  const int n = Read_Numbers(after_label, v);
  if (n < 3) return false;
  if (static_cast<int>(scratch.size()) >= Max_Input_Atoms) return true;
  quellix::atoms::Atom_Type atom;
  quellix::atoms::Init_Atom(atom);
  atom.Label = words[0].substr(0, 4);
  std::string chem;
  if (quellix::scattering::Lookup_Element_Symbol(atom.Label, chem)) atom.Chem = chem;
  atom.Active = true;
  atom.X = {v[0], v[1], v[2]};
  atom.Occ = n == 4 ? v[3] : 0.0f;
  scratch.push_back(atom);
  return true;
}

// "FOUR FOBS|FCAL|DIFF|AABB|USER|PATT FOSQ|FCSQ": the kind of the synthesis.
void Read_Four_Directive(const std::string& sub, const std::vector<std::string>& words) {
  auto& f = Input;
  if (sub == "fobs") f.Synthesis_Kind = 1;
  else if (sub == "fcal") f.Synthesis_Kind = 2;
  else if (sub == "diff") f.Synthesis_Kind = 3;
  else if (sub == "aabb" || sub == "user") f.Synthesis_Kind = 6;
  else if (sub == "patt") {
    const std::string kind = Key4(First_Word(words, 1));
    if (kind == "fosq") f.Synthesis_Kind = 4;
    else if (kind == "fcsq") f.Synthesis_Kind = 5;
  }
}

// "REFL SRAN smin smax", "REFL SMAX|SMIN|SIGM value".
bool Read_Refl_Directive(const std::string& sub, const std::string& after_sub) {
  auto& f = Input;
  std::array<float, 15> v{};
  const int n = Read_Numbers(after_sub, v);
  if (sub == "sran") {
    if (n != 2) return false;
    f.S_Min = std::min(v[0], v[1]);
    f.S_Max = std::max(v[0], v[1]);
  } else if (sub == "smax" || sub == "smin" || sub == "sigm") {
    if (n != 1) return false;
    (sub == "smax" ? f.S_Max : sub == "smin" ? f.S_Min : f.Sigma_Cut) = v[0];
  }
  return true;
}

// "FORM h k l fo ...": the columns of the quantities, by the first two letters of each word.
bool Read_Form_Directive(const std::vector<std::string>& words) {
  auto& f = Input;
  if (words.empty()) return false;
  static const char* names[9] = {"h ", "k ", "l ", "fo", "fc", "sf", "ph", "a ", "b "};
  f.Column_Pos = {};
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string two = quellix::strings::Make_Lower_Case(words[i].substr(0, std::min<std::size_t>(2, words[i].size())));
    two.resize(2, ' ');
    for (int j = 0; j < 9; ++j)
      if (two == names[j]) f.Column_Pos[j] = static_cast<int>(i) + 1;
  }
  return true;
}

// "FILE BIN|FOU|ATOM [name]".
void Read_File_Directive(const std::string& sub, const std::vector<std::string>& words) {
  auto& f = Input;
  const std::string word = quellix::strings::Make_Lower_Case(First_Word(words, 0));
  const std::string name = First_Word(words, 1);
  if (word == "bin") {
    f.Binary_Output = true;
    if (!name.empty())
      State.Bin_File = quellix::system::Extension_Point(name) == std::string::npos ? name + ".bin" : name;
  } else if (word == "fou") {
    f.Refl_File = name;
  } else if (sub == "atom") {
    f.Atoms_File = name;
  }
}

// "LIST ATOM", "LIST DIST [dmin dmax [angle]]".
bool Read_List_Directive(const std::string& sub, const std::string& after_sub) {
  auto& f = Input;
  std::array<float, 15> v{};
  if (sub == "atom") {
    f.List_Kind = (f.List_Kind == 0 || f.List_Kind == 1) ? 1 : 3;
  } else if (sub == "dist") {
    const int n = Read_Numbers(after_sub, v);
    // The third number is the distance out to which angles are listed, which fourier refuses
    // negative.
    if (n == 1 || n > 3 || (n == 3 && !(v[2] >= 0.0f))) return false;
    f.List_Kind = (f.List_Kind == 0 || f.List_Kind == 2) ? 2 : 3;
    if (n >= 2) {
      f.Dist_Min = std::min(v[0], v[1]);
      f.Dist_Max = std::max(v[0], v[1]);
      f.Angle_Dist_Max = n == 3 ? v[2] : f.Dist_Max;
    }
  }
  return true;
}

// One directive; false on an error that ends the reading.
bool Read_Directive(std::istream& in, const std::string& raw, bool& stop,
                    std::vector<quellix::atoms::Atom_Type>& scratch) {
  auto& f = Input;
  std::array<float, 15> v{};
  const std::string key = Key4(raw);
  const std::string rest = Rest_After_First_Word(raw);
  const auto words = quellix::strings::Split_Words_At(rest, quellix::strings::Blanks_Tabs_CR);
  const std::string sub = Key4(First_Word(words, 0));
  const std::string after_sub = Rest_After_First_Word(rest);
  // A '/' before a number ends a line's numbers, as the console program refuses it: "atom o1 0 0 0
  // 1/2" lost its occupancy.
  if ((key == "cell" || key == "f000" || key == "atom" || key == "refl" || key == "grid" || key == "scan" ||
       key == "list" || key == "tran") &&
      quellix::system::Slash_Hides_Values(rest)) {
    Show_Error("A '/' ends the numbers of the " + std::string(quellix::strings::Trim_Right(key)) + " line: " + raw);
    return false;
  }
  if (key == "titl") {
    f.Inp_Title = rest.empty() ? Default_Title : rest.substr(0, std::min<std::size_t>(80, rest.size()));
  } else if (key == "cell") {
    if (Read_Numbers(rest, v) == 6) Set_Cell(v);
  } else if (key == "f000") {
    const int n = Read_Numbers(rest, v);
    // A word that is no number (nan, inf) is refused as the console program refuses it, not read
    // as 0.
    if (n < 2 && static_cast<int>(words.size()) > n) {
      Show_Error("F000 Parameters in Input File: " + std::string(n == 0 ? "F000" : "the scale") + " = " + words[n] +
                 " is not a finite number");
      return false;
    }
    if (n <= 2) {
      f.F000 = n >= 1 ? v[0] : 0.0f;
      if (n == 2) f.Inp_Scale = v[1];
    }
  } else if (key == "spgr") {
    std::string symbol = rest.substr(0, std::min<std::size_t>(12, rest.size()));
    for (auto& c : symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    f.Inp_SpG = std::string(quellix::strings::Trim_Right(symbol));
  } else if (key == "atom") {
    return Read_Atom_Directive(words, after_sub, scratch);
  } else if (key == "four") {
    Read_Four_Directive(sub, words);
  } else if (key == "tran") {
    if (sub == "matr") {
      const int n = Read_Numbers(after_sub, v);
      if (n == 0 || n == 3 || n == 9) {
        if (!Read_Matrix_Rows(in, n == 9 ? 0 : n == 3 ? 2 : 3)) return false;
      }
    }
  } else if (key == "refl") {
    return Read_Refl_Directive(sub, after_sub);
  } else if (key == "grid") {
    if (Read_Numbers(rest, v) != 3) return false;
    for (int i = 0; i < 3; ++i)
      if (!Whole_Count(v[i])) return false;
    f.Inp_Grid = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])};
  } else if (key == "form") {
    return Read_Form_Directive(words);
  } else if (key == "file") {
    Read_File_Directive(sub, words);
  } else if (key == "scan") {
    if (Read_Numbers(rest, v) != 1 || !Whole_Count(v[0])) return false;
    f.Peak_Count = static_cast<int>(v[0]);
    f.Scan_Peaks = true;
  } else if (key == "list") {
    return Read_List_Directive(sub, after_sub);
  } else if (key == "end ") {
    stop = true;
  }
  return true;
}

}  // namespace

void Read_Fourier_Input(std::istream& in) {
  auto& f = Input;
  f.Inp_Cell = quellix::metrics::Cell_Type{};
  f.Inp_SpG.clear();
  f.Synthesis_Kind = 1;
  f.Inp_Grid = {0, 0, 0};
  f.F000 = 0;
  f.Inp_Scale = 1;
  f.S_Min = f.S_Max = f.Sigma_Cut = 0;
  f.Column_Pos = {};
  f.Scan_Peaks = false;
  f.Peak_Count = 0;
  f.List_Kind = 0;
  f.Dist_Min = f.Dist_Max = f.Angle_Dist_Max = 0;
  f.Atoms_File.clear();
  f.Refl_File.clear();
  f.Binary_Output = false;
  State.Error_Flag = false;
  std::vector<quellix::atoms::Atom_Type> scratch;
  scratch.reserve(Max_Input_Atoms);
  std::string raw;
  bool stop = false;
  while (!stop && std::getline(in, raw)) {
    if (raw.size() > Line_Length) raw.resize(Line_Length);
    for (auto& c : raw)
      if (c == '\t' || c == '\r') c = ' ';
    const auto first = raw.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    raw.erase(0, first);
    while (!raw.empty() && raw.back() == ' ') raw.pop_back();
    if (raw[0] == '!') continue;
    if (!Read_Directive(in, raw, stop, scratch)) {
      State.Error_Flag = true;
      break;
    }
  }
  if (in.bad()) {
    Show_Error("Reading instructions on Input File");
    State.Error_Flag = true;
  }
  if (!scratch.empty()) {
    quellix::atoms::Allocate_Atom_List(static_cast<int>(scratch.size()), f.Inp_Atoms);
    for (std::size_t i = 0; i < scratch.size(); ++i) f.Inp_Atoms.Atom[i] = scratch[i];
    f.Inp_Atoms.Natoms = static_cast<int>(scratch.size());
  }
}

std::string Column_Words(const std::array<int, 9>& column_pos) {
  static const char* words[9] = {"h", "k", "l", "fo", "fc", "sf", "ph", "a", "b"};
  std::string text;
  for (int i = 1; i <= 9; ++i)
    for (int q = 0; q < 9; ++q)
      if (column_pos[q] == i) text += std::string(words[q]) + " ";
  if (text.empty()) return "h k l fo fc phase";
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

namespace {

// The name as the console program, started in `directory`, finds it.
std::string Name_From(const std::string& directory, const std::string& name) {
  if (name.empty()) return name;
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(fs::absolute(directory.empty() ? "." : directory, ec), ec);
  const fs::path target = fs::weakly_canonical(fs::absolute(name, ec), ec);
  const fs::path rel = target.lexically_relative(base);
  return rel.empty() ? target.string() : rel.string();
}

// A number in the field its line gives it, or, when that field does not give the value back as
// the reader takes it, with the digits that do: a value written rounded would change the map (a
// limit would leave out the reflections between it and the value set) at every save.
std::string Kept(float value, int width, int decimals) {
  return quellix::system::Write_Fixed_Keeping_Value(value, width, decimals);
}

std::string Limit_Field(float value) { return Kept(value, 10, 4); }

}  // namespace

bool Fourier_Input_Lines(const std::string& directory, std::vector<std::string>& lines, std::string& message) {
  namespace sys = quellix::system;
  const auto& f = Input;
  lines.clear();
  // Each column of the reflection file names one quantity, from the first column on: the words
  // of the form line give positions by their order, so gaps or shared columns cannot be written.
  std::array<int, 10> used{};
  int highest = 0;
  for (int p : f.Column_Pos) {
    if (p < 0 || p > 9 || (p > 0 && used[p]++ > 0)) {
      message = "The columns of the reflection file must be numbered from 1 on, one quantity each";
      return false;
    }
    highest = std::max(highest, p);
  }
  for (int i = 1; i <= highest; ++i)
    if (!used[i]) {
      message = "The columns of the reflection file must be numbered from 1 on, one quantity each";
      return false;
    }
  // Limits of sin(theta)/lambda or a sigma cut-off take the upper limit with them: the console
  // program's window ends at 0 without it (a Srange of Smin 0.1 and Smax 0 it reads as 0 to 0.1).
  const bool range = std::fabs(f.S_Min) > 0.0001f || std::fabs(f.S_Max) > 0.0001f;
  if ((range || std::fabs(f.Sigma_Cut) > 0.0001f) && !(f.S_Max > f.S_Min)) {
    message =
        "The reflection limits need the upper limit Smax of sin(theta)/lambda above Smin, also for a sigma "
        "cut-off: the console program takes no reflection without it";
    return false;
  }
  if ((f.List_Kind == 2 || f.List_Kind == 3) && f.Dist_Max > 0 && !(f.Angle_Dist_Max >= 0.0f)) {
    message = "The distance out to which the list gives angles is negative: the console program refuses it";
    return false;
  }
  const auto& cell = f.Inp_Cell;
  lines.push_back(" !---- Title ----!");
  lines.push_back(" Title  " + quellix::strings::Fit_Text(f.Inp_Title, 80));
  lines.push_back(" ");
  lines.push_back(" !---- Cell Parameters ----!");
  lines.push_back(" Cell " + Kept(cell.Lengths[0], 8, 4) + Kept(cell.Lengths[1], 8, 4) + Kept(cell.Lengths[2], 8, 4) +
                  Kept(cell.Angles[0], 8, 2) + Kept(cell.Angles[1], 8, 2) + Kept(cell.Angles[2], 8, 2));
  lines.push_back(" ");
  lines.push_back(" !---- Space Group ----!");
  lines.push_back(" Spgr " + quellix::strings::Fit_Text(f.Inp_SpG, 20));
  lines.push_back(" ");
  if (!f.Atoms_File.empty()) {
    lines.push_back(" !---- Atoms file ----!");
    lines.push_back(" File atom " + Name_From(directory, f.Atoms_File));
    lines.push_back(" ");
  } else if (f.Inp_Atoms.Natoms > 0) {
    lines.push_back(" !---- Atoms list ----!");
    for (int i = 0; i < f.Inp_Atoms.Natoms; ++i) {
      const auto& a = f.Inp_Atoms.Atom[i];
      std::string line = " Atom  " +
                         quellix::strings::Fit_Text(a.Label.substr(0, std::min<std::size_t>(4, a.Label.size())), 4) +
                         Kept(a.X[0], 8, 4) + Kept(a.X[1], 8, 4) + Kept(a.X[2], 8, 4);
      if (a.Occ > 0) line += Kept(a.Occ, 8, 3);
      lines.push_back(line);
    }
    lines.push_back(" ");
  }
  lines.push_back(" !---- Fourier Calculations ----!");
  static const char* kinds[6] = {" Fourier fobs",           " Fourier fcalc",          " Fourier difference",
                                 " Fourier patterson fosq", " Fourier patterson fcsq", " Fourier aabb"};
  if (f.Synthesis_Kind >= 1 && f.Synthesis_Kind <= 6) lines.push_back(kinds[f.Synthesis_Kind - 1]);
  if (f.Inp_Grid[0] >= 1 && f.Inp_Grid[1] >= 1 && f.Inp_Grid[2] >= 1) {
    // I4 fields, with a blank before any value that fills its field, so that values stay apart.
    std::string line = " Grid ";
    for (int n : f.Inp_Grid) {
      std::string field = sys::Write_Format("(i4)", n);
      if (field[0] != ' ') field = " " + std::to_string(n);
      line += field;
    }
    lines.push_back(line);
  }
  lines.push_back(" F000 " + Kept(f.F000, 10, 4) + Kept(f.Inp_Scale, 10, 4));
  if (std::fabs(f.S_Min) > 0.0001f || std::fabs(f.S_Max) > 0.0001f)
    lines.push_back(" Reflec Srange " + Limit_Field(f.S_Min) + Limit_Field(f.S_Max));
  if (std::fabs(f.Sigma_Cut) > 0.0001f) lines.push_back(" Reflec Sigma " + Limit_Field(f.Sigma_Cut));
  lines.push_back(" ");
  lines.push_back(" !---- Files Information ----!");
  lines.push_back(" File fou " + Name_From(directory, f.Refl_File));
  // A map name read from the control file stays the one the console program writes.
  lines.push_back(" File bin " + (State.Input_Kind == 0 ? Name_From(directory, State.Bin_File) : std::string{}));
  lines.push_back(" Form " + Column_Words(f.Column_Pos));
  lines.push_back(" ");
  if (f.List_Kind != 0) {
    lines.push_back(" !---- Additional List ----!");
    // Without a range of its own ("list dist" alone) fourier takes its default distances.
    const std::string dist =
        f.Dist_Max > 0 ? " List dist " + Kept(f.Dist_Min, 7, 3) + Kept(f.Dist_Max, 7, 3) + Kept(f.Angle_Dist_Max, 7, 3)
                       : std::string(" List dist");
    if (f.List_Kind == 1 || f.List_Kind == 3) lines.push_back(" List atom");
    if (f.List_Kind == 2 || f.List_Kind == 3) lines.push_back(dist);
    lines.push_back(" ");
  }
  if (f.Peak_Count != 0) {
    lines.push_back(" !---- Search Peaks ----!");
    lines.push_back(" Scan " + sys::Write_Format("(i6)", f.Peak_Count));
    lines.push_back(" ");
  }
  lines.push_back(" !---- End of Directives ----!");
  lines.push_back(" End ");
  for (const auto& line : lines)
    if (quellix::strings::Len_Trim(line) > static_cast<int>(Console_Line_Length)) {
      message = "Line longer than 80 characters, which fourier cannot read:" +
                std::string(quellix::strings::Trim_Right(line));
      message.resize(std::min<std::size_t>(message.size(), 150));
      return false;
    }
  return true;
}

void Write_Fourier_Input() {
  auto& s = State;
  s.Dialog_Cancelled = false;
  std::string proposed;
  if (s.Input_Kind == 0) {
    proposed = s.Inp_File;
  } else if (s.Input_Kind == 1) {
    // The first point of the file's own name: a point in a folder's name is no extension.
    const std::string_view folder = quellix::system::Path_Directory(s.Bin_File);
    const auto dot = s.Bin_File.find('.', folder.empty() ? 0 : folder.size() + 1);
    proposed = (dot == std::string::npos ? s.Bin_File + "." : s.Bin_File.substr(0, dot + 1)) + "inp";
  }
  std::optional<std::string> chosen = proposed;
  if (Hooks.Save_File) chosen = Hooks.Save_File("Fourier Input File|*.inp|", "Save Input Data", proposed);
  if (!chosen || chosen->empty()) {
    s.Dialog_Cancelled = true;
    s.Input_Modified = false;
    return;
  }
  std::string name = *chosen;
  if (fs::path(name).filename().string().find('.') == std::string::npos) name += ".inp";
  s.Inp_File = name;
  if (Input.Refl_File.empty()) {
    std::optional<std::string> refl;
    if (Hooks.Open_File) refl = Hooks.Open_File("Fourier Reflections File|*.fou|", "Load Reflections File", "");
    // Without a reflection file the console program cannot run the input: the save is abandoned.
    if (!refl || refl->empty()) {
      s.Dialog_Cancelled = true;
      return;
    }
    std::string r = *refl;
    if (fs::path(r).filename().string().find('.') == std::string::npos) r += ".fou";
    Input.Refl_File = r;
  }
  const std::string directory = fs::path(name).parent_path().string();
  std::vector<std::string> lines;
  std::string message;
  if (!Fourier_Input_Lines(directory, lines, message)) {
    Show_Error(message);
    s.Error_Flag = true;
    return;
  }
  quellix::system::Checked_Ofstream out(name, std::ios::trunc);
  if (!out) {
    Show_Error("Cannot open the input file");
    s.Error_Flag = true;
    return;
  }
  for (const auto& line : lines) out << line << '\n';
  out.close();
  if (!out) {
    Show_Error("Cannot open the input file");
    s.Error_Flag = true;
  }
}

}  // namespace lunmaris
