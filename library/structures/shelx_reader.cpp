// Reading of SHELX instruction and result files.
#include "structures/shelx_reader.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "metrics/displacements.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"
#include "structures/structure_file_frame.h"

namespace quellix::structures {
namespace {

using strings::Make_Upper_Case;
using strings::Trim_Right;

// B = 8 pi^2 U.
constexpr float B_Per_U = 78.95683f;
constexpr std::size_t Number_Room = 64;
constexpr std::size_t Min_Slots = 15;

// Instruction names of SHELX programs: a line opening with one of them is never an atom.
constexpr std::string_view Instruction_Names[] = {
    "TITL", "CELL", "ZERR", "LATT", "SYMM", "SFAC", "DISP", "UNIT", "LAUE", "REM",  "MORE", "TIME", "END",  "HKLF",
    "OMIT", "SHEL", "BASF", "TWIN", "TWST", "EXTI", "SWAT", "HOPE", "MERG", "SPEC", "RESI", "MOVE", "ANIS", "AFIX",
    "HFIX", "FRAG", "FEND", "EXYZ", "EADP", "EQIV", "CONN", "PART", "BIND", "FREE", "DFIX", "DANG", "BUMP", "SAME",
    "SADI", "CHIV", "FLAT", "DELU", "SIMU", "RIGU", "DEFS", "ISOR", "NCSY", "SUMP", "L.S.", "CGLS", "BLOC", "DAMP",
    "STIR", "WGHT", "FVAR", "BOND", "CONF", "MPLA", "RTAB", "HTAB", "LIST", "ACTA", "SIZE", "TEMP", "WPDB", "FMAP",
    "GRID", "PLAN", "MOLE", "NEUT", "ABIN", "ANSC", "ANSR", "XNPD", "WIGL", "PRIG", "TREF", "PATT", "INIT", "PSEE",
    "ESEL", "EGEN", "SPIN", "LONE", "NOTR", "BEDE", "PHAN", "VECT", "FIND", "SPAG", "TEXP"};

// The line with TABs as blanks and without its "!" comment, moved left.
std::string Clean_Line(const std::string& raw) {
  std::string line = raw;
  std::replace(line.begin(), line.end(), '\t', ' ');
  const std::size_t bang = line.find('!');
  if (bang != std::string::npos) line.resize(bang);
  strings::Adjust_Left(line);
  return std::string(Trim_Right(line));
}

std::vector<std::string> Words_Of(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// The instruction name a line opens with (the first four characters of its first word, in upper
// case), empty when the first word is no instruction name.
std::string_view Instruction_Of(const std::string& clean) {
  const std::size_t blank = clean.find(' ');
  const std::string head = Make_Upper_Case(std::string_view(clean).substr(0, std::min<std::size_t>(blank, 4)));
  for (std::string_view name : Instruction_Names)
    if (head == name) return name;
  return {};
}

// A logical line: the text from line `first` on, with every "=" that ends a line replaced by
// the next line of the range. `last_used` is the last physical line taken; `complete` is false
// when the range ends before a continuation.
std::string Logical_Line(const std::vector<std::string>& lines, int first, int end, int& last_used,
                         bool* complete = nullptr) {
  std::string text = Clean_Line(lines[first]);
  last_used = first;
  while (!text.empty() && text.back() == '=' && last_used < end) {
    text.pop_back();
    ++last_used;
    text += ' ' + Clean_Line(lines[last_used]);
  }
  if (complete) *complete = text.empty() || text.back() != '=';
  if (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

int End_Of(const std::vector<std::string>& lines, int n_end) {
  return std::min(n_end, static_cast<int>(lines.size()) - 1);
}

// The first instruction `name` in from..n_end: its line (-1 when there is none), the text
// after its name with continuations joined, and the last physical line it takes.
int Find_Instruction(const std::vector<std::string>& lines, int from, int n_end, std::string_view name,
                     std::string& text, int* last_used = nullptr) {
  const int end = End_Of(lines, n_end);
  text.clear();
  for (int i = std::max(from, 0); i <= end; ++i) {
    const std::string clean = Clean_Line(lines[i]);
    if (clean.empty() || Instruction_Of(clean) != name) continue;
    int used = i;
    std::string logical = Logical_Line(lines, i, end, used);
    strings::Cut_First_Word(logical);
    text = std::string(Trim_Right(logical));
    if (last_used) *last_used = used;
    return i;
  }
  return -1;
}

// Numbers of an instruction's text; -1 when a word is not a number.
int Numbers_Of(std::string_view text, std::vector<float>& reals, std::vector<int>& integers) {
  reals.assign(Number_Room, 0.0f);
  integers.assign(Number_Room, 0);
  int count = 0;
  strings::GETNUM(text, reals, integers, count);
  return strings::String_Error_Flag ? -1 : count;
}

bool Is_Number(std::string_view word, float& value) {
  std::vector<float> r(2, 0.0f);
  std::vector<int> n(2, 0);
  int count = 0;
  strings::GETNUM(word, r, n, count);
  if (strings::String_Error_Flag || count != 1) return false;
  value = r[0];
  return true;
}

// A fixed parameter is written as 10 + its value; a larger code 10m + p stands for p times
// free variable m. Values below 10 in magnitude are free parameters and stay as read.
float Decode_Fixed_Or_Free(float v, int n_fvar, const std::vector<float>& fvar) {
  if (!(v > 10.0f)) return v;
  // The free-variable number is tested as a real first: a huge code names no free variable.
  const float q = std::floor(v / 10.0f);
  if (!(q <= static_cast<float>(std::max(n_fvar, 1)))) return v;
  const int m = static_cast<int>(q);
  const float p = v - 10.0f * static_cast<float>(m);
  if (m == 1) return p;
  if (m <= n_fvar && static_cast<std::size_t>(m) <= fvar.size()) return p * fvar[m - 1];
  return v;
}

bool Is_Hydrogen(const std::string& chem) { return Make_Upper_Case(Trim_Right(chem)) == "H"; }

}  // namespace

void Read_SHELX_Cell(const std::vector<std::string>& lines, int& n_ini, int n_end, std::array<float, 6>& cell_values,
                     std::array<float, 6>* cell_sd, float* lambda, int* z) {
  cell_values.fill(0.0f);
  if (cell_sd) cell_sd->fill(0.0f);
  if (lambda) *lambda = 0.0f;
  if (z) *z = 0;
  std::vector<float> r;
  std::vector<int> k;
  std::string text;
  const int cell_line = Find_Instruction(lines, n_ini, n_end, "CELL", text);
  if (cell_line >= 0 && Numbers_Of(text, r, k) == 7) {
    if (lambda) *lambda = r[0];
    std::copy_n(r.begin() + 1, 6, cell_values.begin());
    n_ini = cell_line;
  }
  const int zerr_line = Find_Instruction(lines, n_ini, n_end, "ZERR", text);
  if (zerr_line >= 0 && Numbers_Of(text, r, k) == 7) {
    if (z) *z = k[0];
    if (cell_sd) std::copy_n(r.begin() + 1, 6, cell_sd->begin());
    n_ini = zerr_line;
  }
}

void Read_SHELX_Sfac(const std::vector<std::string>& lines, int& n_ini, int n_end, int& n_elements,
                     std::vector<std::string>& elements, std::vector<float>* units) {
  n_elements = 0;
  std::fill(elements.begin(), elements.end(), std::string());
  if (units) std::fill(units->begin(), units->end(), 0.0f);
  // Every SFAC line adds its symbols: the short form lists symbols, the long form gives one
  // symbol followed by its scattering-factor coefficients.
  std::string text;
  std::vector<std::string> found;
  int from = n_ini;
  int last_sfac = -1;
  for (int line = Find_Instruction(lines, from, n_end, "SFAC", text, &from); line >= 0;
       line = Find_Instruction(lines, from + 1, n_end, "SFAC", text, &from)) {
    last_sfac = line;
    float value = 0;
    for (const std::string& w : Words_Of(text))
      if (!Is_Number(w, value)) found.push_back(w);
  }
  if (last_sfac >= 0) n_ini = last_sfac;
  if (elements.size() < found.size()) elements.resize(found.size());
  std::copy(found.begin(), found.end(), elements.begin());
  n_elements = static_cast<int>(found.size());

  if (!units) return;
  std::vector<float> r;
  std::vector<int> k;
  const int unit_line = Find_Instruction(lines, n_ini, n_end, "UNIT", text);
  const int count = unit_line >= 0 ? Numbers_Of(text, r, k) : 0;
  if (count <= 0) return;
  units->assign(std::max<std::size_t>(Min_Slots, count), 0.0f);
  std::copy_n(r.begin(), count, units->begin());
  n_ini = unit_line;
}

void Read_SHELX_Fvar(const std::vector<std::string>& lines, int& n_ini, int n_end, int& n_fvar,
                     std::vector<float>& fvar) {
  std::fill(fvar.begin(), fvar.end(), 1.0f);
  n_fvar = 1;
  // FVAR may be given on several lines; their numbers follow one another.
  std::vector<float> values, r;
  std::vector<int> k;
  std::string text;
  int from = n_ini;
  int last_fvar = -1;
  for (int line = Find_Instruction(lines, from, n_end, "FVAR", text, &from); line >= 0;
       line = Find_Instruction(lines, from + 1, n_end, "FVAR", text, &from)) {
    const int count = Numbers_Of(text, r, k);
    if (count <= 0) break;
    last_fvar = line;
    values.insert(values.end(), r.begin(), r.begin() + count);
  }
  if (values.empty()) {
    if (fvar.size() < Min_Slots) fvar.resize(Min_Slots, 1.0f);
    return;
  }
  n_ini = last_fvar;
  n_fvar = static_cast<int>(values.size());
  fvar.assign(std::max(Min_Slots, values.size()), 0.0f);
  std::copy(values.begin(), values.end(), fvar.begin());
}

void Read_SHELX_Latt(const std::vector<std::string>& lines, int& n_ini, int n_end, int& lattice_number) {
  lattice_number = 1;
  std::vector<float> r;
  std::vector<int> k;
  std::string text;
  const int line = Find_Instruction(lines, n_ini, n_end, "LATT", text);
  if (line >= 0 && Numbers_Of(text, r, k) == 1) {
    lattice_number = k[0];
    n_ini = line;
  }
}

void Read_SHELX_Symm(const std::vector<std::string>& lines, int& n_ini, int n_end, int& n_symm,
                     std::vector<std::string>& symm) {
  n_symm = 0;
  std::fill(symm.begin(), symm.end(), std::string());
  std::string text;
  int from = n_ini;
  for (int line = Find_Instruction(lines, from, n_end, "SYMM", text, &from); line >= 0;
       line = Find_Instruction(lines, from + 1, n_end, "SYMM", text, &from)) {
    if (text.empty()) break;
    if (symm.size() <= static_cast<std::size_t>(n_symm)) symm.resize(n_symm + 1);
    symm[n_symm++] = text.substr(0, 80);
    n_ini = line + 1;
  }
}

void Read_SHELX_Title(const std::vector<std::string>& lines, int& n_ini, int n_end, std::string& title) {
  const int line = Find_Instruction(lines, n_ini, n_end, "TITL", title);
  if (line >= 0) n_ini = line;
}

void Read_SHELX_Atoms(const std::vector<std::string>& lines, int n_ini, int n_end, int n_fvar,
                      const std::vector<float>& fvar, const std::vector<std::string>& elements,
                      const metrics::Cell_Type& cell, atoms::Atom_List_Type& atm) {
  atm = atoms::Atom_List_Type{};
  const int end = End_Of(lines, n_end);
  std::vector<atoms::Atom_Type> found;
  std::vector<int> found_line;
  for (int i = std::max(n_ini, 0); i <= end; ++i) {
    const std::string clean = Clean_Line(lines[i]);
    if (clean.empty()) continue;
    // The atom list ends at HKLF, the file at END: what follows (the difference peaks a result
    // file lists after END, say) names no atom.
    const std::string_view instruction = Instruction_Of(clean);
    if (instruction == "HKLF" || instruction == "END") break;
    if (!instruction.empty()) continue;
    int used = i;
    bool complete = true;
    const std::vector<std::string> words = Words_Of(Logical_Line(lines, i, end, used, &complete));
    const std::size_t n = words.size();
    // A line whose continuation is missing (a cut file) gives no atom.
    if (!complete) continue;
    // label sfac x y z [sof [U [peak height]]], or label sfac x y z sof U11 U22 U33 U23 U13 U12.
    if (n < 5 || (n > 8 && n != 12)) continue;
    std::vector<float> v(n, 0.0f);
    bool numbers = true;
    for (std::size_t w = 1; w < n && numbers; ++w) numbers = Is_Number(words[w], v[w]);
    if (!numbers) continue;
    const int first_line = i + 1;
    i = used;

    atoms::Atom_Type a;
    atoms::Init_Atom(a);
    a.Label = std::string(Trim_Right(words[0].substr(0, 4)));
    // The SFAC number is checked as read, before it becomes an index: a huge or non-finite value
    // names no element.
    const bool in_list = v[1] >= 1.0f && v[1] < static_cast<float>(elements.size()) + 1.0f;
    const int s = in_list ? static_cast<int>(v[1]) : 0;
    if (!in_list || Trim_Right(elements[s - 1]).empty()) {
      Set_Error_Formats("The SFAC number " + words[1] + " of atom " + a.Label + " is not in the SFAC list (line " +
                        std::to_string(first_line) + ")");
      return;
    }
    const std::string& e = elements[s - 1];
    a.Chem = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(e[0]))));
    if (e.size() > 1 && std::isalpha(static_cast<unsigned char>(e[1])))
      a.Chem += static_cast<char>(std::tolower(static_cast<unsigned char>(e[1])));
    a.X = {v[2], v[3], v[4]};
    a.Occ = n >= 6 ? v[5] : 1.0f;
    a.Ueq = 0.05f;
    a.Thermal_Type = "isotr";
    if (n == 7 || n == 8) a.Ueq = v[6];
    if (n == 12) {
      a.U = {v[6], v[7], v[8], v[11], v[10], v[9]};
      a.Thermal_Type = "aniso";
    }
    a.U_Type = "u_ij";
    found.push_back(a);
    found_line.push_back(first_line);
  }

  for (std::size_t i = 0; i < found.size(); ++i) {
    atoms::Atom_Type& a = found[i];
    for (int k = 0; k < 3; ++k)
      if (a.X[k] >= 10.0f) a.X[k] -= 10.0f;
    float& o = a.Occ;
    if (o > 10.0f && o <= 20.0f) {
      o -= 10.0f;
    } else if (std::fabs(o) > 10.0f && n_fvar >= 2) {
      const float ao = std::fabs(o);
      for (int m = 2; m <= n_fvar && static_cast<std::size_t>(m) <= fvar.size(); ++m) {
        if (10.0f * m < ao && ao < 10.0f * (m + 1)) {
          const float fv = fvar[m - 1];
          o = o > 0.0f ? (ao - 10.0f * m) * fv : (1.0f - fv) * (ao - 10.0f * m);
          break;
        }
      }
    }
    // The bounds of the CIF and keyword files' atoms, on the values the codes give.
    const auto out_of_bounds = [&](const char* what, const char* bound) {
      Set_Error_Formats(" Error reading atoms: the " + std::string(what) + " of atom " + a.Label + " at line " +
                        std::to_string(found_line[i]) + " is not a finite number within " + bound);
      atm = atoms::Atom_List_Type{};
    };
    for (int k = 0; k < 3; ++k)
      if (!(std::fabs(a.X[k]) <= Largest_Coordinate)) return out_of_bounds("coordinate", "1.0E+06");
    if (!(std::fabs(o) <= Largest_Occupancy)) return out_of_bounds("occupancy", "1.0E+02");
    if (a.Thermal_Type == "aniso") {
      for (float& u : a.U) u = Decode_Fixed_Or_Free(u, n_fvar, fvar);
      a.Ueq = metrics::Get_U_Equiv(cell, a.U);
      a.Biso = B_Per_U * a.Ueq;
      continue;
    }
    const float f = -a.Ueq;
    if (f >= 0.5f && f <= 5.0f) {
      // A hydrogen riding on the atom before it: f times that atom's U.
      for (std::size_t j = i; j-- > 0;) {
        if (Is_Hydrogen(found[j].Chem)) continue;
        a.Ueq = f * found[j].Ueq;
        a.Biso = B_Per_U * a.Ueq;
        break;
      }
    } else {
      a.Ueq = Decode_Fixed_Or_Free(a.Ueq, n_fvar, fvar);
    }
  }
  atm.Natoms = static_cast<int>(found.size());
  atm.Atom = std::move(found);
}

void Read_SHELX_Crystal(const std::vector<std::string>& lines, int n_lines, metrics::Cell_Type& cell,
                        spacegroups::Spg_Type& spg, atoms::Atom_List_Type& atm,
                        std::optional<std::string_view> cartesian_frame) {
  // The reader answers for its own outcome: an earlier failure must not read as this one's.
  Reset_Error_Formats();
  atm = atoms::Atom_List_Type{};
  spacegroups::Reset_Spg(spg);
  const int last = std::min(n_lines, static_cast<int>(lines.size())) - 1;
  int s = 0;

  std::array<float, 6> values{}, sd{};
  Read_SHELX_Cell(lines, s, last, values, &sd);
  const Vec3f lengths{values[0], values[1], values[2]}, angles{values[3], values[4], values[5]};
  const Vec3f length_sd{sd[0], sd[1], sd[2]}, angle_sd{sd[3], sd[4], sd[5]};
  if (const int edge = Edge_Beyond_Bound(lengths); edge >= 0) {
    std::string text;
    const int cell_line = Find_Instruction(lines, 0, last, "CELL", text);
    if (cell_line < 0) {
      Set_Error_Formats("No valid CELL instruction (wavelength and six cell parameters) in the SHELX file");
      return;
    }
    Set_Error_Formats("No valid CELL instruction in the SHELX file: " + Edge_Bound_Message(edge, lengths[edge]) +
                      " (line " + std::to_string(cell_line + 1) + ")");
    return;
  }
  metrics::Set_Cell_From_Parameters(lengths, angles, cell, cartesian_frame.value_or("A"), &length_sd, &angle_sd);
  // Without a cell there are no displacement parameters to convert, nor distances to speak of.
  if (metrics::Metrics_Error_State.Flag || !(cell.Volume > 0.0f) || !std::isfinite(cell.Volume)) {
    Set_Error_Formats("No valid CELL instruction (wavelength and six cell parameters) in the SHELX file");
    return;
  }

  int latt = 1;
  Read_SHELX_Latt(lines, s, last, latt);
  int n_symm = 0;
  std::vector<std::string> ops;
  Read_SHELX_Symm(lines, s, last, n_symm, ops);
  ops.resize(n_symm);
  ops.insert(ops.begin(), "X,Y,Z");
  if (latt > 0) ops.emplace_back("-X,-Y,-Z");
  switch (std::abs(latt)) {
    case 2: ops.emplace_back("X+1/2,Y+1/2,Z+1/2"); break;
    case 3:
      ops.emplace_back("X+2/3,Y+1/3,Z+1/3");
      ops.emplace_back("X+1/3,Y+2/3,Z+2/3");
      break;
    case 4:
      ops.emplace_back("X,Y+1/2,Z+1/2");
      ops.emplace_back("X+1/2,Y,Z+1/2");
      ops.emplace_back("X+1/2,Y+1/2,Z");
      break;
    case 5: ops.emplace_back("X,Y+1/2,Z+1/2"); break;
    case 6: ops.emplace_back("X+1/2,Y,Z+1/2"); break;
    case 7: ops.emplace_back("X+1/2,Y+1/2,Z"); break;
    default: break;
  }
  spacegroups::Set_SpaceGroup(" ", spg, &ops, static_cast<int>(ops.size()), "gen");
  if (spacegroups::Symmetry_Error_Flag) {
    Set_Error_Formats("The LATT and SYMM instructions give no space group: " + spacegroups::Symmetry_Error_Text);
    return;
  }

  int n_elements = 0;
  std::vector<std::string> elements;
  Read_SHELX_Sfac(lines, s, last, n_elements, elements);
  for (std::string& e : elements) e = std::string(Trim_Right(e.substr(0, 2)));
  int n_fvar = 1;
  std::vector<float> fvar;
  Read_SHELX_Fvar(lines, s, last, n_fvar, fvar);

  Read_SHELX_Atoms(lines, s, last, n_fvar, fvar, elements, cell, atm);
  if (Err_Formats) return;

  for (atoms::Atom_Type& a : atm.Atom) {
    a.Mult = spacegroups::Get_Site_Multiplicity(a.X, spg);
    if (a.Thermal_Type == "aniso") {
      a.Ueq = metrics::Get_U_Equiv(cell, a.U);
      a.U = metrics::Convert_U_to_Beta(a.U, cell);
      a.U_Type = "beta";
    }
    a.Biso = B_Per_U * a.Ueq;
  }
}

}  // namespace quellix::structures
