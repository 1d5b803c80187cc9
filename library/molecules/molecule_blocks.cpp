// Reading of MOLE and MOLEX blocks; one parser serves both the unit and the in-memory reader.
#include "molecules/molecule_blocks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "molecules/orientation.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"
#include "system/list_directed.h"
#include "system/units.h"

namespace quellix::molecules {
namespace {

using strings::Fit_Text;
using strings::Make_Upper_Case;
using strings::Trim_Right;

constexpr std::size_t Line_Length = 150;
constexpr std::size_t Word_Length = 20;
constexpr std::size_t Max_Words = 10;
// One slot more than a line may usefully hold, so that a line with too many numbers is seen.
constexpr std::size_t Number_Room = 11;

// The text from the first "!" on becomes blanks.
void Cut_Comment(std::string& line) {
  const std::size_t bang = line.find('!');
  if (bang != std::string::npos) std::fill(line.begin() + static_cast<std::ptrdiff_t>(bang), line.end(), ' ');
}

// Lines of one block, taken from a unit.
struct Unit_Source {
  int unit;
  std::string record;
  static constexpr std::string_view not_found = "Molecule not found in file! ";
  static constexpr std::string_view bad_header =
      "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! ";

  // Only the first 150 characters of a record count; they are then moved left.
  bool Take(std::string& line) {
    if (system::Read_Record(unit, record) != 0) return false;
    line = Fit_Text(record, Line_Length);
    strings::Adjust_Left(line);
    return true;
  }
  // The lines after the one last taken, counted up to `limit`, and the number of that line.
  long long Lines_Left(long long limit) const { return system::Unit_Records_Left(unit, limit); }
  int Line_Number() const { return system::Unit_Line_Number(unit); }
};

// Lines of one block, taken from an array; index is the caller's own variable.
struct Lines_Source {
  const std::vector<std::string>& lines;
  int& index;
  int last;
  static constexpr std::string_view not_found = "Not found Molecule";
  static constexpr std::string_view bad_header =
      "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ";

  // A line is moved left first and then seen through 150 characters. Indices outside the
  // array count as lines that are not there.
  bool Take(std::string& line) {
    ++index;
    if (index > last || index < 0 || index >= std::ssize(lines)) return false;
    line = lines[index];
    strings::Adjust_Left(line);
    line = Fit_Text(line, Line_Length);
    return true;
  }
  long long Lines_Left(long long limit) const {
    const long long end = std::min<long long>(last, std::ssize(lines) - 1);
    return std::clamp<long long>(end - index, 0, limit);
  }
  int Line_Number() const { return index + 1; }
};

template <class Source>
class Block_Reader {
 public:
  Block_Reader(Source& source, Molecule_Type& molecule)
      : source_(source), mol_(molecule), words_(Max_Words), reals_(Number_Room), integers_(Number_Room) {}

  void Read();

 private:
  bool Fail(std::string_view text) {
    Set_Molecule_Error(text);
    return false;
  }
  bool Fail_Named(std::string_view text) { return Fail(std::string(text) + std::string(Trim_Right(mol_.Name))); }
  // The next line of the block that is not a comment line, its trailing comment removed.
  bool Fetch(std::string_view message, bool named = false) {
    while (true) {
      if (!source_.Take(line_)) return named ? Fail_Named(message) : Fail(message);
      if (line_[0] == '!') continue;
      Cut_Comment(line_);
      return true;
    }
  }
  int Split(std::string_view text) {
    std::fill(words_.begin(), words_.end(), std::string());
    int count = 0;
    strings::Split_Into_Words(text, words_, count);
    for (std::string& w : words_)
      if (w.size() > Word_Length) w.resize(Word_Length);
    return count;
  }
  int Numbers(std::string_view text) {
    int count = 0;
    strings::GETNUM(text, reals_, integers_, count);
    return count;
  }
  // A line of exactly `count` numbers into `values` (count of them).
  template <class Store>
  bool Read_Values(int count, std::string_view message, Store store) {
    if (!Fetch("Error reading Molecule information! ")) return false;
    if (Numbers(line_) != count) return Fail_Named(message);
    for (int k = 0; k < count; ++k) store(k, reals_[k]);
    return true;
  }
  bool Read_Header();
  bool Read_Placement();
  bool Read_Atom(int i);

  Source& source_;
  Molecule_Type& mol_;
  std::string line_;
  std::vector<std::string> words_;
  std::vector<float> reals_;
  std::vector<int> integers_;
  bool molex_ = false;
};

template <class Source>
bool Block_Reader<Source>::Read_Header() {
  // The header is the first line opening with MOLE; lines before it are passed over unread.
  do {
    if (!source_.Take(line_)) return Fail(Source::not_found);
  } while (Make_Upper_Case(std::string_view(line_).substr(0, 4)) != "MOLE");
  molex_ = Make_Upper_Case(std::string_view(line_).substr(0, 5)) == "MOLEX";
  Cut_Comment(line_);
  if (Split(line_) != 4) return Fail(Source::bad_header);

  int n = 0;
  if (system::Read_List(words_[1], n) != 0 || n < 1)
    return Fail("Error reading the number of atoms in a molecule: " + std::string(Trim_Right(line_)));
  // Each atom takes a line of its own: a count beyond the lines left is refused before the
  // arrays are sized for it.
  const long long left = source_.Lines_Left(n);
  if (left < n)
    return Fail("The molecule at line " + std::to_string(source_.Line_Number()) + " gives " + std::to_string(n) +
                (n == 1 ? " atom" : " atoms") + " but only " + std::to_string(left) +
                (left == 1 ? " line follows" : " lines follow"));
  Allocate_Molecule_Arrays(mol_, n);
  mol_.Name = Fit_Text(words_[2], Molecule_Name_Length);
  const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(words_[3][0])));
  if (kind != 'C' && kind != 'F' && kind != 'S' && kind != 'Z') return Fail("Coordinates Type for Molecule Unknown! ");
  mol_.Coordinates_Type.assign(1, kind);
  return true;
}

template <class Source>
bool Block_Reader<Source>::Read_Placement() {
  constexpr std::string_view placement = "Error reading the position and angles of the molecule: ";
  if (!Fetch("Error reading Molecule information! ")) return false;
  if (Split(line_) != 8) return Fail_Named(placement);
  if (Numbers(words_[0] + "   " + words_[1] + "   " + words_[2]) != 3) return Fail_Named(placement);
  for (int k = 0; k < 3; ++k) mol_.Centre[k] = reals_[k];
  if (Numbers(words_[3] + "   " + words_[4] + "   " + words_[5]) != 3) return Fail_Named(placement);
  for (int k = 0; k < 3; ++k) mol_.Orient_Angles[k] = reals_[k];
  mol_.Angles_Type = Make_Upper_Case(words_[6]).substr(0, 1);
  mol_.Thermal_Type = Fit_Text(Make_Upper_Case(words_[7]), 3);

  if (!Read_Values(6, placement, [&](int k, float v) { (k < 3 ? mol_.Centre_Mult[k] : mol_.Orient_Mult[k - 3]) = v; }))
    return false;
  mol_.In_Crystal = true;
  if (mol_.Angles_Type != "E") mol_.Angles_Type = "P";
  Build_Orientation_Matrix(mol_.Angles_Type, mol_.Orient_Angles[0], mol_.Orient_Angles[1], mol_.Orient_Angles[2],
                           mol_.Euler_Matrix);
  mol_.Euler_Matrix_Set = true;

  if (mol_.Thermal_Type[0] == 'T') {
    if (!Read_Values(6, "Error reading the tensor T of the molecule: ", [&](int k, float v) { mol_.T_Tensor[k] = v; }))
      return false;
    if (!Read_Values(
            6, "Error reading the codes of tensor T of the molecule: ", [&](int k, float v) { mol_.T_Mult[k] = v; }))
      return false;
  }
  if (mol_.Thermal_Type[1] == 'L') {
    if (!Read_Values(6, "Error reading the tensor L of the molecule: ", [&](int k, float v) { mol_.L_Tensor[k] = v; }))
      return false;
    if (!Read_Values(6, "Error reading the codes of the tensor L of the molecule: ", [&](int k, float v) {
          mol_.L_Mult[k] = v;
        }))
      return false;
  }
  if (mol_.Thermal_Type[2] == 'S') {
    // Nine numbers row by row: S11 S12 S13 S21 ...
    if (!Read_Values(9, "Error reading the tensor S of the molecule: ", [&](int k, float v) {
          mol_.S_Tensor[k / 3][k % 3] = v;
        }))
      return false;
    if (!Read_Values(9, "Error reading the code of tensor S of the molecule: ", [&](int k, float v) {
          mol_.S_Mult[k / 3][k % 3] = v;
        }))
      return false;
  }
  return true;
}

// Partners of atom number `atom` (from 1) usable for internal coordinates: each precedes the
// atom, atom 3 has N1 and N2, later atoms have all three.
bool Obeys_Zmatrix_Rule(const Vec3i& partners, int atom) {
  for (int p : partners)
    if (p >= atom) return false;
  if (atom == 3) return partners[0] != 0 && partners[1] != 0;
  if (atom > 3) return partners[0] != 0 && partners[1] != 0 && partners[2] != 0;
  return true;
}

template <class Source>
bool Block_Reader<Source>::Read_Atom(int i) {
  if (!Fetch("Error reading Molecule information! ")) return false;
  const std::size_t a = i;
  std::string rest = line_;
  std::string word;
  strings::Cut_First_Word(rest, nullptr, &word);
  mol_.Atom_Label[a] = Fit_Text(word, Atom_Label_Length);
  strings::Cut_First_Word(rest, nullptr, &word);
  mol_.Atom_Species[a] = Fit_Text(word, Atom_Species_Length);

  // A last word beginning with VARY announces a codes line; it is not part of the numbers.
  const int nw = Split(rest);
  bool vary = false;
  if (nw >= 1 && static_cast<std::size_t>(nw) <= Max_Words &&
      Make_Upper_Case(std::string_view(words_[nw - 1]).substr(0, 4)) == "VARY") {
    vary = true;
    const std::string_view text = Trim_Right(rest);
    const std::size_t blank = text.rfind(' ');
    if (blank == std::string_view::npos) return Fail("Error reading Molecule information (II)! ");
    rest = Fit_Text(text.substr(0, blank), Line_Length);
  }

  // A word that is no number (a letter, NaN, an infinity) ends the numbers: the line is refused,
  // not read as the numbers before it.
  const int k = Numbers(rest);
  if (k >= 9 || strings::String_Error_Flag) return Fail_Named("Error reading the atoms in the molecule: ");
  Vec3f coord{};
  Vec3i written{};
  for (int j = 0; j < 3; ++j) {
    if (k > j) coord[j] = reals_[j];
    if (k > 3 + j) written[j] = integers_[3 + j];
  }
  mol_.Atom_Biso[a] = k >= 7 ? reals_[6] : 0.5f;
  mol_.Atom_Occ[a] = k >= 8 ? reals_[7] : 1.0f;
  Vec3i partners = written;

  if (mol_.Coordinates_Type == "Z") {
    // Atom 2 without partners hangs on atom 1.
    if (i == 1 && written == Vec3i{}) partners[0] = 1;
    // Both readers bring a torsion into -180..180 however far outside it was written, so a
    // block gives the same molecule from a file and from lines in memory.
    coord[2] = std::remainder(coord[2], 360.0f);
    if (coord[2] == -180.0f) coord[2] = 180.0f;
    if (!Obeys_Zmatrix_Rule(written, i + 1))
      return Fail("The Z-matrix connectivity is wrong: " + std::string(Trim_Right(rest)));
  } else if (!Obeys_Zmatrix_Rule(written, i + 1)) {
    mol_.Connectivity_Set = false;
  }
  mol_.Atom_Coord[a] = coord;
  mol_.Atom_Conn[a] = partners;
  mol_.Atom_Coord_Mult[a] = {};
  mol_.Atom_Biso_Mult[a] = 0.0f;
  mol_.Atom_Occ_Mult[a] = 0.0f;

  if (vary) {
    constexpr std::string_view codes = "Error reading the refinement codes of atoms in the molecule: ";
    if (!Fetch(codes, true)) return false;
    const int c = Numbers(line_);
    if ((c != 3 && c != 5) || strings::String_Error_Flag) return Fail_Named(codes);
    for (int j = 0; j < 3; ++j) mol_.Atom_Coord_Mult[a][j] = reals_[j];
    if (c == 5) {
      mol_.Atom_Biso_Mult[a] = reals_[3];
      mol_.Atom_Occ_Mult[a] = reals_[4];
    }
  }
  return true;
}

template <class Source>
void Block_Reader<Source>::Read() {
  mol_ = Molecule_Type{};
  Reset_Error_Molecules();
  if (!Read_Header()) return;
  if (molex_ && !Read_Placement()) return;
  mol_.Connectivity_Set = true;
  for (int i = 0; i < mol_.N_Atoms; ++i)
    if (!Read_Atom(i)) return;
}

}  // namespace

void read_molecule(int unit, Molecule_Type& molecule) {
  Unit_Source source{unit, {}};
  Block_Reader<Unit_Source>(source, molecule).Read();
}

void Read_Molecule_Lines(const std::vector<std::string>& lines, int& index, int last, Molecule_Type& molecule) {
  --index;  // the first take is the start line itself
  Lines_Source source{lines, index, last};
  Block_Reader<Lines_Source>(source, molecule).Read();
}

}  // namespace quellix::molecules
