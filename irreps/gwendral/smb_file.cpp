// The .smb input file of the irreducible-representation program: writer and reader.
#include "smb_file.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "irreps_block.h"
#include "pir_database.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/checked_files.h"

namespace gwendral {

namespace sy = quellix::system;
namespace st = quellix::strings;

Smb_Input_Type Smb_Input;

namespace {

// Three values in fields of `width` with `decimals`, or with the few more decimals a value needs to
// come back to a millionth of itself (an incommensurate k of 0.12345, a coordinate of 0.123456).
std::string Fixed_Fields(const quellix::Vec3f& v, int width, int decimals) {
  std::string text;
  for (const float x : v) text += sy::Write_Fixed_Within_A_Millionth(x, width, decimals);
  return text;
}

std::string Left(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

// The words of a text separated by blanks.
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    const std::size_t end = s.find(' ', i);
    const std::size_t stop = end == std::string_view::npos ? s.size() : end;
    words.emplace_back(s.substr(i, stop - i));
    i = stop;
  }
  return words;
}

// The numbers GETNUM reads from a text; count -1 when a word is not a number.
int Numbers(std::string_view text, std::vector<float>& reals) {
  std::vector<int> ints(16);
  reals.assign(16, 0.0f);
  int count = 0;
  st::String_Error_Flag = false;
  st::GETNUM(text, reals, ints, count);
  if (st::String_Error_Flag) {
    st::String_Error_Flag = false;
    return -1;
  }
  return count;
}

// The base of a label: the text before its first "_", blank when it has none.
std::string Base_Of(std::string_view label) {
  const std::size_t u = label.find('_');
  return u == std::string_view::npos ? std::string() : std::string(label.substr(0, u));
}

// The comment line before an irreps block, as the database's block has it.
constexpr std::string_view Irreps_Comment = "! Put the number of operators, irreps and dimensions of each irrep   ";

// The block of irreps the file gave goes back with the group and k it belongs to: the space-group
// text as read and k within the 5 decimals the dialog shows of it.
bool Given_Irreps_Belong(const Smb_Input_Type& input) {
  if (input.Given_Irreps.empty()) return false;
  if (st::Trim_Blanks(input.Spg_Text) != st::Trim_Blanks(input.Given_Irreps_Spg)) return false;
  for (int c = 0; c < 3; ++c)
    if (std::fabs(input.Kvec[c] - input.Given_Irreps_Kvec[c]) > 1e-5f) return false;
  return true;
}

}  // namespace

void Reset_Smb_Data(Smb_Input_Type& input) {
  input.Error_Mark = false;
  input.Title.clear();
  input.Spg_Text.clear();
  input.Zone_Label.clear();
  input.Polar = 1;
  input.Cell = 0;
  input.Kvec = {};
  input.Code_With_Directory.clear();
  input.File_Code.clear();
  input.Working_Directory.clear();
  input.Atom_Count = 0;
  for (auto& a : input.Atoms) a = Smb_Atom{};
  input.Given_Irreps.clear();
  input.Given_Irreps_Spg.clear();
  input.Given_Irreps_Kvec = {};
}

std::vector<std::string> Smb_File_Lines(const Smb_Input_Type& input, std::string_view database_directory, bool& loaded,
                                        std::string& block_error) {
  std::vector<std::string> lines;
  block_error.clear();
  lines.push_back("TITLE " + std::string(st::Trim_Right(input.Title)));
  if (input.Short_Output) lines.push_back("SHORT_OUTPUT");
  if (input.Spg_Text.find(',') != std::string::npos)
    lines.push_back("GEN  " + std::string(st::Trim_Right(input.Spg_Text)));
  else lines.push_back("SPGR  " + std::string(st::Trim_Right(input.Spg_Text)));
  if (input.Full || input.Extended) {
    bool written = false;
    const std::string text = st::Fit_Text(input.Spg_Text, 80);
    if (input.Full) Write_Irreps_Block(lines, database_directory, text, input.Kvec, loaded, written);
    else Write_Irreps_Block(lines, database_directory, text, input.Kvec, loaded, written, "Extended_Little_Group");
    if (!written) {
      lines.push_back("! Warning! The writing of the Irreps from the database PIR_data failed! ");
      if (PIR_Error_Flag) block_error = PIR_Error_Message;
    }
  } else if (Given_Irreps_Belong(input)) {
    lines.push_back(std::string(Irreps_Comment) + std::string(st::Trim_Right(input.Spg_Text)));
    lines.insert(lines.end(), input.Given_Irreps.begin(), input.Given_Irreps.end());
  }
  std::string zone = " ";
  zone += st::Fit_Text(input.Zone_Label, 2);
  lines.push_back("KVEC " + Fixed_Fields(input.Kvec, 8, 4) + zone);
  std::string basir = "BASIR";
  if (!input.Polar) basir += " AXIAL";
  if (input.Cell) basir += " CEL";
  lines.push_back(basir);
  const int n = std::min(input.Atom_Count, Max_Smb_Atoms);
  if (n >= 1 && !input.Sublattice) {
    for (int i = 1; i <= n; ++i) {
      const auto& a = input.Atoms[i];
      const std::string label = st::Fit_Text(a.Label, 4);
      lines.push_back("ATOM " + label + " " + label + Fixed_Fields(a.X, 9, 5));
    }
  } else if (n >= 1) {
    // Runs of adjacent atoms with the same base form one group each.
    int i = 1;
    while (i <= n) {
      const std::string base = Base_Of(st::Fit_Text(input.Atoms[i].Label, 4));
      int j = i;
      while (j + 1 <= n && st::Equal_Trimmed(Base_Of(st::Fit_Text(input.Atoms[j + 1].Label, 4)), base)) ++j;
      lines.push_back(sy::Write_Format("(A,A,I6)", "SUBL ", st::Fit_Text(base, 4), j - i + 1));
      for (int m = i; m <= j; ++m) {
        const auto& x = input.Atoms[m].X;
        lines.push_back("At   " + Fixed_Fields(x, 9, 5));
      }
      i = j + 1;
    }
  }
  return lines;
}

bool Write_Smb_File(const Smb_Input_Type& input, std::string_view database_directory, bool& loaded,
                    std::string& block_error) {
  const std::vector<std::string> lines = Smb_File_Lines(input, database_directory, loaded, block_error);
  const std::string name = std::string(st::Trim_Right(input.File_Code)) + ".smb";
  std::ofstream out(name, std::ios::trunc);
  for (const auto& l : lines) out << l << '\n';
  if (!quellix::system::Close_Written_Stream(out, name)) {
    block_error = "The file " + name + " cannot be written";
    return false;
  }
  return true;
}

void Set_Codes_From_Name(Smb_Input_Type& input, std::string_view name, char separator) {
  const std::string trimmed(st::Trim_Right(name));
  std::size_t sep = trimmed.find_last_of(std::string("/") + separator);
  const std::size_t file_start = sep == std::string::npos ? 0 : sep + 1;
  const std::size_t dot = trimmed.rfind('.');
  const std::string code = dot != std::string::npos && dot >= file_start ? trimmed.substr(0, dot) : trimmed;
  input.Code_With_Directory = code;
  sep = code.find_last_of(std::string("/") + separator);
  input.File_Code = sep == std::string::npos ? code : code.substr(sep + 1);
}

namespace {

// A reading of a symmetry file in progress: the input it fills and the messages it leaves.
struct Smb_Reading {
  Smb_Input_Type& input;
  std::vector<std::string>& messages;
  bool told_full = false;
};

void Add_Atom(Smb_Reading& r, const std::string& label, const quellix::Vec3f& x) {
  if (r.input.Atom_Count >= Max_Smb_Atoms) {
    if (!r.told_full) r.messages.push_back("Only 10 atoms can be given: the atoms after the tenth are not read");
    r.told_full = true;
    return;
  }
  ++r.input.Atom_Count;
  r.input.Atoms[r.input.Atom_Count] = Smb_Atom{label, x};
}

// "KVEC kx ky kz [label]": the propagation vector and the label of its zone point.
void Read_Kvec(const std::string& rest, Smb_Input_Type& input) {
  const std::vector<std::string> items = Words(rest);
  if (items.size() != 3 && items.size() != 4) return;
  std::vector<float> reals;
  const std::string numbers = items[0] + " " + items[1] + " " + items[2];
  if (Numbers(numbers, reals) != 3) return;
  input.Kvec = {reals[0], reals[1], reals[2]};
  input.Zone_Label = items.size() == 4 ? items[3].substr(0, 2) : std::string();
}

// "ATOM label species x y z": an atom of at most four characters in its label.
void Read_Atom(const std::vector<std::string>& words, Smb_Reading& r) {
  r.input.Sublattice = 0;
  if (words.size() < 3) return;
  if (words[1].size() > 4) {
    r.messages.push_back("The atom label " + words[1] + " is longer than 4 characters: the atom is not read");
    return;
  }
  std::vector<float> reals;
  std::string numbers;
  for (std::size_t w = 3; w < words.size(); ++w) numbers += words[w] + " ";
  if (Numbers(numbers, reals) != 3) return;
  Add_Atom(r, words[1], {reals[0], reals[1], reals[2]});
}

// "SUBL base n" and the n lines after it (j moves past them): the atoms base_1 .. base_n of a
// sublattice.
void Read_Sublattice(const std::vector<std::string>& words, const std::vector<std::string>& lines, std::size_t& j,
                     Smb_Reading& r) {
  r.input.Sublattice = 1;
  const std::string base = words.size() >= 2 ? words[1] : std::string();
  std::string numbers;
  for (std::size_t w = 2; w < words.size(); ++w) numbers += words[w] + " ";
  std::vector<int> ints(16);
  std::vector<float> reals(16, 0.0f);
  int count = 0;
  st::String_Error_Flag = false;
  st::GETNUM(numbers, reals, ints, count);
  st::String_Error_Flag = false;
  const int n = count >= 1 && reals[0] > 0 && reals[0] < 1000 ? static_cast<int>(reals[0]) : 0;
  for (int member = 1; member <= n && j + 1 < lines.size(); ++member) {
    const std::string& at = lines[++j];
    const std::string label = base + "_" + std::to_string(member);
    quellix::Vec3f x{};
    const std::string coords = at.size() > 4 ? at.substr(4) : std::string();
    // A '/' ends the numbers in free format: "0 0 1/2" was the position 0 0 1.
    if (sy::Slash_Hides_Values(coords)) {
      r.messages.push_back("The position of " + label +
                           " cannot be read (a '/' ends its numbers): the atom is not read");
      continue;
    }
    if (sy::Read_List(coords, x[0], x[1], x[2]) != 0) {
      r.messages.push_back("The position of " + label + " cannot be read: the atom is not read");
      continue;
    }
    if (label.size() > 4) {
      r.messages.push_back("The label " + label + " would be longer than 4 characters: the atom is not read");
      continue;
    }
    Add_Atom(r, label, x);
  }
}

// The lines of the LITTLE_GROUP block whose header is lines[j], counted as the irreps program
// reads them: per operator its line and one line per irrep, two for a complex irrep (a negative
// dimension). A header that program refuses is kept alone, and a file ending early keeps the
// lines it has.
std::vector<std::string> Given_Irreps_Block(const std::vector<std::string>& lines, std::size_t j) {
  // The irreps program's limits: 48 operators, 24 irreps of dimension 48 at most.
  constexpr int most_operators = 48, most_irreps = 24, largest_dimension = 48;
  std::vector<std::string> block{lines[j]};
  const std::size_t blank = lines[j].find(' ');
  const std::string header = blank == std::string::npos ? std::string() : lines[j].substr(blank);
  int operators = 0, irreps = 0;
  if (sy::Read_List(header, operators, irreps) != 0 || operators < 1 || operators > most_operators || irreps < 0 ||
      irreps > most_irreps)
    return block;
  std::vector<int> values(2 + static_cast<std::size_t>(irreps), 0);
  if (sy::Read_List(header, values) != 0) return block;
  std::size_t per_operator = 1;
  for (std::size_t y = 2; y < values.size(); ++y) {
    if (values[y] == 0 || std::abs(values[y]) > largest_dimension) return block;
    per_operator += values[y] < 0 ? 2 : 1;
  }
  const std::size_t count = per_operator * static_cast<std::size_t>(operators);
  for (std::size_t k = 1; k <= count && j + k < lines.size(); ++k) block.push_back(lines[j + k]);
  return block;
}

}  // namespace

std::vector<std::string> Read_Smb_File(Smb_Input_Type& input) {
  std::vector<std::string> messages;
  if (st::Len_Trim(input.Code_With_Directory) == 0) return messages;
  const std::string name = std::string(st::Trim_Right(input.Code_With_Directory)) + ".smb";
  std::error_code ec;
  std::ifstream in(name);
  if (!std::filesystem::is_regular_file(name, ec) || !in) {
    messages.push_back("File not exists");
    return messages;
  }
  // The lines as the keywords read them, and whole for a block of irreps kept as read.
  std::vector<std::string> lines, whole;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    whole.push_back(Left(l));
    lines.push_back(Left(l.substr(0, 80)));
  }
  input.Given_Irreps.clear();
  input.Atom_Count = 0;
  input.Full = 0;
  input.Extended = 0;
  input.Short_Output = 0;
  Smb_Reading reading{input, messages};
  bool kvec_read = false;
  for (std::size_t j = 0; j < lines.size(); ++j) {
    const std::string& line = lines[j];
    const std::string key = st::Make_Upper_Case(line.substr(0, 4));
    std::string rest = line;
    st::Cut_First_Word(rest);
    rest = std::string(st::Trim_Right(rest));
    const std::vector<std::string> words = Words(line);
    if (key == "TITL") {
      input.Title = rest;
    } else if (!words.empty() && st::Make_Upper_Case(words[0]) == "SHORT_OUTPUT") {
      input.Short_Output = 1;
    } else if (key == "SPGR" || key == "GEN ") {
      input.Spg_Text = rest;
    } else if (key == "FULL") {
      input.Full = 1;
    } else if (key == "EXTE") {
      input.Extended = 1;
    } else if (!words.empty() && st::Make_Upper_Case(words[0]) == "LITTLE_GROUP") {
      // The irreps program takes the first block before KVEC only.
      if (!kvec_read && input.Given_Irreps.empty()) input.Given_Irreps = Given_Irreps_Block(whole, j);
    } else if (key == "KVEC") {
      Read_Kvec(rest, input);
      kvec_read = true;
    } else if (key == "BASI") {
      input.Polar = 1;
      input.Cell = 0;
      if (line.find("AXIAL") != std::string::npos) input.Polar = 0;
      if (line.find("CEL") != std::string::npos) input.Cell = 1;
    } else if (key == "ATOM") {
      Read_Atom(words, reading);
    } else if (key == "SUBL") {
      Read_Sublattice(words, lines, j, reading);
    }
  }
  if (!input.Given_Irreps.empty()) {
    input.Given_Irreps_Spg = input.Spg_Text;
    input.Given_Irreps_Kvec = input.Kvec;
  }
  return messages;
}

}  // namespace gwendral
