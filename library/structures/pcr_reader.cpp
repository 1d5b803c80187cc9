// Reading of one phase of a refinement control file as a crystal structure.
#include "structures/pcr_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"
#include "structures/structure_file_frame.h"

namespace quellix::structures {
namespace {

using strings::Trim_Right;

constexpr std::size_t Line_Length = 132;
constexpr std::size_t Number_Room = 30;

// The line moved left, seen through 132 characters, without trailing blanks.
std::string Examined(const std::string& raw) {
  std::string line = raw;
  strings::Adjust_Left(line);
  line.resize(std::min(line.size(), Line_Length));
  return std::string(Trim_Right(line));
}

bool Is_Comment_Or_Blank(const std::string& line) { return line.empty() || line[0] == '!'; }

// Numbers of a text as GETNUM reads them; 0 when a word is not a number.
int Numbers_Of(std::string_view text, std::vector<float>& reals, std::vector<int>& integers) {
  reals.assign(Number_Room, 0.0f);
  integers.assign(Number_Room, 0);
  int count = 0;
  strings::GETNUM(Trim_Right(text), reals, integers, count);
  if (strings::String_Error_Flag) {
    strings::Reset_String_Error();
    return 0;
  }
  return count;
}

// A "#" after the first column starts a comment.
std::string Without_Comment(const std::string& line) {
  const std::size_t hash = line.find('#');
  return hash != std::string::npos && hash > 0 ? std::string(Trim_Right(line.substr(0, hash))) : line;
}

// Chemical symbol of a species word: its first letter in upper case, and its second letter in
// lower case when it is a letter (FE3+ gives Fe, O2- gives O).
std::string Chemical_Symbol(std::string_view species) {
  std::string chem;
  if (species.empty()) return chem;
  chem += static_cast<char>(std::toupper(static_cast<unsigned char>(species[0])));
  if (species.size() > 1 && std::isalpha(static_cast<unsigned char>(species[1])))
    chem += static_cast<char>(std::tolower(static_cast<unsigned char>(species[1])));
  return chem;
}

}  // namespace

void Locate_PCR_Phases(const std::vector<std::string>& lines, int n_lines, int& announced,
                       std::vector<int>& phase_lines) {
  announced = 0;
  phase_lines.clear();
  const int n = std::min(n_lines, static_cast<int>(lines.size()));
  std::vector<std::string> work(std::max(n, 0));
  for (int i = 0; i < n; ++i) work[i] = Examined(lines[i]);

  bool multi_pattern = false;
  // Trailing blanks are gone, so a keyword that ends a line gets its blank back.
  for (const std::string& line : work)
    if (!Is_Comment_Or_Blank(line) && (line + " ").find("NPATT ") != std::string::npos) multi_pattern = true;

  std::vector<float> reals;
  std::vector<int> integers;
  if (multi_pattern) {
    for (int i = 0; i + 1 < n && announced == 0; ++i)
      if (work[i].rfind("!Nph", 0) == 0 && Numbers_Of(work[i + 1], reals, integers) > 1) announced = integers[0];
  } else {
    for (int i = 1; i < n; ++i) {
      if (Is_Comment_Or_Blank(work[i])) continue;
      if (Numbers_Of(work[i], reals, integers) > 3) {
        announced = integers[2];
        break;
      }
    }
  }
  if (announced <= 0) {
    announced = 0;
    Set_Error_Formats(" No Phase information was found in this PCR file. Please, check it! ");
    return;
  }
  bool expecting = false;
  for (int i = 0; i < n && static_cast<int>(phase_lines.size()) < announced; ++i) {
    const std::string& line = work[i];
    if (!expecting) {
      expecting = line.find("Data for PHASE") != std::string::npos;
    } else if (line.empty() || line[0] != '!') {
      phase_lines.push_back(i);
      expecting = false;
    }
  }
  if (static_cast<int>(phase_lines.size()) != announced)
    Set_Error_Formats(" Locating Phases failed in this PCR. Please, check it!");
}

void Read_PCR_Crystal(const std::vector<std::string>& lines, int n_lines, metrics::Cell_Type& cell,
                      spacegroups::Spg_Type& spg, atoms::Atom_List_Type& atm,
                      std::optional<std::string_view> cartesian_frame, std::optional<int> phase_number) {
  atm = atoms::Atom_List_Type{};
  spacegroups::Reset_Spg(spg);
  const int n = std::min(n_lines, static_cast<int>(lines.size()));

  int announced = 0;
  std::vector<int> starts;
  const bool was_set = Err_Formats;
  Reset_Error_Formats();
  Locate_PCR_Phases(lines, n, announced, starts);
  if (Err_Formats) return;
  if (was_set) Set_Error_Formats(Err_Formats_Mess);

  const int p = std::max(phase_number.value_or(1), 1);
  if (p > static_cast<int>(starts.size())) {
    Set_Error_Formats(" Phase " + std::to_string(p) + " is not in this PCR file: it holds " +
                      std::to_string(starts.size()) + " phases");
    return;
  }
  const int first = starts[p - 1];
  const int last = p < static_cast<int>(starts.size()) ? starts[p] : n - 1;
  std::vector<std::string> work;
  for (int i = first; i <= last; ++i) work.push_back(Examined(lines[i]));
  const int m = static_cast<int>(work.size());
  auto find_line = [&](auto test, int from = 0) {
    for (int i = from; i < m; ++i)
      if (test(work[i])) return i;
    return -1;
  };
  auto data_line_after = [&](int i) {
    return i < 0 ? -1 : find_line([](const std::string& l) { return !Is_Comment_Or_Blank(l); }, i + 1);
  };
  std::vector<float> reals;
  std::vector<int> integers;

  // Cell: the line after the comment naming alpha ... gamma.
  const int titles = find_line([](const std::string& l) {
    return l.find("alpha") != std::string::npos && l.find("gamma") != std::string::npos;
  });
  const int cell_line = data_line_after(titles);
  if (cell_line >= 0) {
    if (Numbers_Of(Without_Comment(work[cell_line]), reals, integers) != 6) {
      Set_Error_Formats(" => Problems reading Cell Parameters on PCR file ");
      return;
    }
    if (const int edge = Edge_Beyond_Bound({reals[0], reals[1], reals[2]}); edge >= 0) {
      Set_Error_Formats(" => Problems reading Cell Parameters on PCR file: " + Edge_Bound_Message(edge, reals[edge]) +
                        " (line " + std::to_string(first + cell_line + 1) + ")");
      return;
    }
    metrics::Set_Cell_From_Parameters({reals[0], reals[1], reals[2]}, {reals[3], reals[4], reals[5]}, cell,
                                      cartesian_frame.value_or(""));
    if (metrics::Metrics_Error_State.Flag) {
      Set_Error_Formats(" => Problems reading Cell Parameters on PCR file (line " +
                        std::to_string(first + cell_line + 1) + "):" + metrics::Metrics_Error_State.Message);
      metrics::Reset_Metrics_Error();
      return;
    }
  }

  // Space group: the text before "<--Space".
  const int group_line = find_line(
      [](const std::string& l) { return !Is_Comment_Or_Blank(l) && l.find("<--Space") != std::string::npos; });
  if (group_line >= 0) {
    const std::string& l = work[group_line];
    std::string symbol = l.substr(0, l.find("<--Space"));
    strings::Adjust_Left(symbol);
    symbol = std::string(Trim_Right(strings::Fit_Text(symbol, 20)));
    if (symbol.empty()) {
      Set_Error_Formats(" => Problems reading Space group on PCR file ");
      return;
    }
    spacegroups::Set_SpaceGroup(symbol, spg);
    if (spacegroups::Symmetry_Error_Flag) {
      Set_Error_Formats(" => Problems reading Space group on PCR file: " + symbol + ": " +
                        spacegroups::Symmetry_Error_Text);
      return;
    }
  }

  // Number of atoms: the first number within the first five characters after "!Nat".
  int natoms = 0;
  const int count_line = data_line_after(find_line([](const std::string& l) { return l.rfind("!Nat", 0) == 0; }));
  if (count_line >= 0 && Numbers_Of(work[count_line].substr(0, 5), reals, integers) > 0) natoms = integers[0];
  if (natoms < 1) return;
  // Each atom takes a line of the phase after its count: a larger count is refused before the
  // list is sized from it.
  if (const int left = m - count_line - 1; natoms > left) {
    Set_Error_Formats(" => Problems reading atoms on PCR file: " + std::to_string(natoms) + " announced at line " +
                      std::to_string(first + count_line + 1) + ", but only " + std::to_string(left) +
                      " lines of the phase follow");
    return;
  }

  atoms::Allocate_Atom_List(natoms, atm);
  const int header = find_line(
      [](const std::string& l) { return l.find("!Atom") != std::string::npos && l.find("Typ") != std::string::npos; });
  int k = 0;
  if (header >= 0) {
    bool skip = false;
    for (int i = header + 1; i < m && k < natoms; ++i) {
      const std::string& raw = work[i];
      if (Is_Comment_Or_Blank(raw)) continue;
      // The line after an atom line holds its refinement codes.
      if (skip) {
        skip = false;
        continue;
      }
      std::string rest = Without_Comment(raw);
      std::string label, species;
      strings::Cut_First_Word(rest, nullptr, &label);
      strings::Cut_First_Word(rest, nullptr, &species);
      if (Numbers_Of(rest, reals, integers) < 5) {
        skip = true;
        continue;
      }
      atoms::Atom_Type& a = atm.Atom[k++];
      a.Label = std::string(Trim_Right(strings::Fit_Text(label, 20)));
      a.Chem = Chemical_Symbol(species);
      a.X = {reals[0], reals[1], reals[2]};
      a.Mult = spacegroups::Get_Site_Multiplicity(a.X, spg);
      a.Biso = reals[3];
      a.Occ = reals[4];
      a.Thermal_Type = "isotr";
      a.U_Type = "beta";
      // Flag 2 in the eighth number: the betas stand on the line after the codes line.
      if (integers[7] == 2 && i + 2 < m) {
        std::vector<float> betas;
        std::vector<int> unused;
        if (Numbers_Of(Without_Comment(work[i + 2]), betas, unused) >= 6) {
          std::copy_n(betas.begin(), 6, a.U.begin());
          a.Thermal_Type = "aniso";
        }
      }
      skip = true;
    }
  }
  // Atoms the phase does not hold are not handed on as atoms at the origin.
  atm.Natoms = k;
  atm.Atom.resize(k);
  if (k < natoms)
    Set_Error_Formats(" => Problems reading atoms on PCR file: " + std::to_string(natoms) + " announced, " +
                      std::to_string(k) + " found");
}

}  // namespace quellix::structures
