// Reading of cell, space group and atoms from the keyword structure file.
#include "structures/xtd_reader.h"

#include <algorithm>
#include <cmath>

#include "metrics/displacements.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "strings/keyword_readers.h"
#include "strings/setting_transformations.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"
#include "structures/structure_file_frame.h"

namespace quellix::structures {
namespace {

using strings::Adjust_Left;
using strings::Fit_Text;
using strings::Make_Lower_Case;
using strings::Make_Upper_Case;
using strings::Trim_Right;

constexpr std::string_view Bad_Cell = " Bad Cell Parameters...";
// Read_XTD_Crystal compares the error message with this text to tell a missing symbol from a later
// failure, so it must pass through Set_Error_Formats unchanged, within the 150 characters kept.
constexpr std::string_view Bad_Symbol = " Problems reading the Space Group symbol/number";
// Taken for both wavelengths when the wave line gives no number.
constexpr float Default_Wavelength = 1.54056f;
// Room for the numbers of a line: more than any line of the format needs, so that a line with
// too many is seen as such.
constexpr std::size_t Number_Room = 32;
constexpr std::size_t Info_Length = 40;
constexpr std::size_t Label_Length = 20;
constexpr std::size_t Operator_Length = 40;
// The limit is also written out in the message of Build_Group_From_Operator_Lines; change both
// together.
constexpr int Max_Operator_Lines = 192;

std::string Moved_Left(std::string_view line) {
  std::string text(line);
  Adjust_Left(text);
  return text;
}

// The first n characters of the line moved left, in lower case (blank-padded to n).
std::string Head_Lower(std::string_view line, std::size_t n) { return Make_Lower_Case(Fit_Text(Moved_Left(line), n)); }

// Ranges here are inclusive and 0-based. The bound is cut to the lines really held; with no lines
// it is -1, so the loops over it do not run.
int Last_Index(const std::vector<std::string>& lines, int last) {
  return std::min(last, static_cast<int>(lines.size()) - 1);
}

// Numbers with uncertainties after the keyword of the first line of first..last holding it.
int Keyword_Values(const std::vector<std::string>& lines, int first, int last, std::string_view keyword,
                   std::vector<float>& values, std::vector<float>& sigmas, int* line = nullptr) {
  // Both arrays get their full size before the call and return with Number_Room entries, so
  // callers may index the first six once the count has been checked.
  values.assign(Number_Room, 0.0f);
  sigmas.assign(Number_Room, 0.0f);
  int count = 0;
  int index = first;
  strings::Get_Keyword_Numbers_Sigma(lines, index, last, keyword, values, sigmas, count);
  // The index starts at first and comes back from the search; Read_XTD_Cell_Record adds 1 to it to
  // name the line in its messages.
  if (line != nullptr) *line = index;
  // A word that is not a number, or too many numbers, makes the line unusable.
  if (strings::String_Error_Flag) return -1;
  return count;
}

// One digit of the species word at 1-based position pos: a blank reads as 0, anything else
// that is not a digit fails.
bool Digit_At(std::string_view s, std::size_t pos, int& value) {
  // A position past the end of the word counts as a blank, so short words need no check by the
  // caller.
  const char c = pos - 1 < s.size() ? s[pos - 1] : ' ';
  if (c == ' ') {
    value = 0;
    return true;
  }
  if (c < '0' || c > '9') return false;
  value = c - '0';
  return true;
}

// Walks the ATOM lines of first..last, each followed when asked by its anisotropic line, and
// hands every atom read to `store`. Atoms that fail are not stored; the message of the first
// failure is returned (empty when every atom was read).
template <class Store>
std::string Walk_Atom_Lines(const std::vector<std::string>& lines, int first, int last, bool with_aniso, Store store) {
  // Read_XTD_Atom and Read_XTD_Aniso clear the error state as they start, so a failure must be
  // saved here or the next atom would wipe it out.
  std::string first_failure;
  const int end = Last_Index(lines, last);
  const int total = static_cast<int>(lines.size());
  atoms::Atom_Type atom;
  for (int i = std::max(first, 0); i <= end; ++i) {
    const std::string& line = lines[i];
    if (Head_Lower(line, 4) != "atom") continue;
    Read_XTD_Atom(Moved_Left(line), atom);
    // The look-ahead is bounded by the whole file and not by the range, so an anisotropic line
    // just after the last line of the range still belongs to its atom. A failed ATOM line skips
    // this step, which would otherwise clear its error.
    if (!Err_Formats && with_aniso && i + 1 < total) {
      const std::string next = Make_Upper_Case(Head_Lower(lines[i + 1], 4));
      if (next == "U_IJ") Read_XTD_Aniso(Moved_Left(lines[i + 1]), atom, "u_ij");
      if (next == "B_IJ") Read_XTD_Aniso(Moved_Left(lines[i + 1]), atom, "b_ij");
      if (next == "BETA") Read_XTD_Aniso(Moved_Left(lines[i + 1]), atom, "beta");
    }
    // This catches a failure of either line: an atom with good coordinates but a bad anisotropic
    // line is left out as well.
    if (Err_Formats) {
      // A bad atom is not dropped in silence: the first failure is what the caller hears.
      if (first_failure.empty()) first_failure = Err_Formats_Mess + " (line " + std::to_string(i + 1) + ")";
      continue;
    }
    store(atom);
  }
  // The state is lowered even after failures; the returned text is the only trace, and the callers
  // raise it again once they have set their counts.
  Reset_Error_Formats();
  return first_failure;
}

// Builds the group from the gen (or else symm) lines of the block; false when there are none.
bool Build_Group_From_Operator_Lines(const std::vector<std::string>& lines, int first, int last,
                                     spacegroups::Spg_Type& spg) {
  // Both kinds are collected in one pass, because a gen line may come after symm lines and still
  // take precedence over them.
  std::vector<std::string> gens, symms;
  const int end = Last_Index(lines, last);
  for (int i = std::max(first, 0); i <= end; ++i) {
    const std::string moved = Moved_Left(lines[i]);
    const std::string head = Make_Lower_Case(Fit_Text(moved, 4));
    if (head.substr(0, 3) == "gen") {
      // The operator text starts after the three-letter keyword and one separator; for symm, one
      // character further on.
      std::string text = moved.size() > 4 ? moved.substr(4) : std::string();
      Adjust_Left(text);
      gens.emplace_back(Trim_Right(Fit_Text(text, Operator_Length)));
    } else if (head == "symm") {
      std::string text = moved.size() > 5 ? moved.substr(5) : std::string();
      Adjust_Left(text);
      symms.emplace_back(Trim_Right(Fit_Text(text, Operator_Length)));
    }
  }
  // One gen line is enough for the symm lines to be ignored. The choice also sets the mode passed
  // on: "gen" for generators to be expanded, "fix" for a list taken as complete.
  const bool use_gen = !gens.empty();
  std::vector<std::string>& texts = use_gen ? gens : symms;
  if (texts.empty()) return false;
  if (static_cast<int>(texts.size()) > Max_Operator_Lines) {
    Set_Error_Formats(" Too many gen/symm lines: at most 192 are read");
    // True means that operator lines were found, not that the group is good; the caller must look
    // at the error states to learn that.
    return true;
  }
  spacegroups::Set_SpaceGroup(" ", spg, &texts, static_cast<int>(texts.size()), use_gen ? "gen" : "fix");
  return true;
}

}  // namespace

// The charge is read from the sign and a digit beside it, within the first five characters. The
// place of the sign tells which side the digit is on: "O-2" and "O2-" both give -2, "Fe3+" and
// "Fe+3" both give 3. A word without a sign, or with its sign elsewhere, gives 0.
float Charge_Of_Species(std::string_view species) {
  const std::string s = Fit_Text(species, 5);
  int sign = 1;
  std::size_t p = s.find('+');
  if (p == std::string::npos) {
    p = s.find('-');
    sign = -1;
  }
  if (p == std::string::npos) return 0.0f;
  const std::size_t pos = p + 1;
  int value = 0;
  bool ok = false;
  // With the sign second or fourth, the digit is third: after the sign in "O-2", before it in
  // "Fe3+".
  if (pos == 2 || pos == 4) {
    ok = Digit_At(s, 3, value);
  } else if (pos == 3) {
    // With the sign third, the second character is tried first, as in "O2-". In "Fe+3" that is a
    // letter and fails, so the fourth is read.
    ok = Digit_At(s, 2, value) || Digit_At(s, 4, value);
  }
  return ok ? static_cast<float>(sign * value) : 0.0f;
}

void Locate_XTD_Phase_Block(const std::vector<std::string>& lines, int nlines, std::optional<int> phase_number,
                            int& first, int& last) {
  const int n = std::min(nlines, static_cast<int>(lines.size()));
  std::vector<int> starts;
  for (int i = 0; i < n; ++i)
    if (Head_Lower(lines[i], 6) == "phase_") starts.push_back(i);
  // A file without phase_ lines is one phase that starts at its first line. When there are such
  // lines, what stands before the first of them belongs to no phase.
  if (starts.empty()) starts.push_back(0);
  // Numbers below 1 are taken as phase 1.
  const int p = std::max(phase_number.value_or(1), 1);
  const int last_line = std::max(n - 1, 0);
  if (p > static_cast<int>(starts.size())) {
    // A phase that the file does not hold: the empty range at its end.
    first = last = last_line;
    return;
  }
  first = starts[p - 1];
  // The range is inclusive and ends on the header of the next phase. With headers at indices 3 and
  // 20 in a file of 30 lines, phase 1 is 3 to 20 and phase 2 is 20 to 29.
  last = p < static_cast<int>(starts.size()) ? starts[p] : last_line;
}

// The order of the steps matters: the site multiplicities need the group, and the conversion to
// beta needs the cell, so the atoms come last. The atom list and the group are emptied at the
// start, while the cell is replaced only by a good one. The outcome is left in Err_Formats.
void Read_XTD_Crystal(const std::vector<std::string>& lines, int nlines, metrics::Cell_Type& cell,
                      spacegroups::Spg_Type& spg, atoms::Atom_List_Type& atm,
                      std::optional<std::string_view> cartesian_frame, std::optional<int> phase_number,
                      Job_Info_Type* job_info) {
  if (job_info) *job_info = Job_Info_Type{};
  atm = atoms::Atom_List_Type{};
  spacegroups::Reset_Spg(spg);

  int first = 0, last = 0;
  Locate_XTD_Phase_Block(lines, nlines, phase_number, first, last);
  // Done before the cell, so the job information is filled even when the cell turns out to be bad.
  if (job_info) Read_XTD_Job_Info(lines, first, last, *job_info);

  // Cell.
  Read_XTD_Cell_Record(lines, first, last, cell, cartesian_frame);
  if (Err_Formats) return;

  // Space group: a symbol, or else generators, or else the complete operator list.
  Reset_Error_Formats();
  std::string symbol;
  Read_XTD_Spgr(lines, first, last, symbol);
  // A symbol that was read decides alone: if no group can be built from it, the operator lines are
  // not tried.
  if (!Err_Formats) {
    spacegroups::Set_SpaceGroup(symbol, spg);
    if (spacegroups::Symmetry_Error_Flag) {
      Set_Error_Formats(" Problems building the space group " + symbol + ": " + spacegroups::Symmetry_Error_Text);
      return;
    }
  } else {
    // Without operator lines the error raised for the missing symbol still stands, and the caller
    // sees that one.
    if (!Build_Group_From_Operator_Lines(lines, first, last, spg)) return;
    // The flag is still up from the missing symbol at this point. Only a different message, such
    // as that of too many operator lines, is a new failure.
    if (Err_Formats && Err_Formats_Mess != Bad_Symbol) return;
    if (spacegroups::Symmetry_Error_Flag) {
      Set_Error_Formats(" Problems building the space group from the operator lines: " +
                        spacegroups::Symmetry_Error_Text);
      return;
    }
    // The group was built from the operators, so the missing symbol no longer counts as an error.
    Reset_Error_Formats();
  }

  // Atoms.
  const int end = Last_Index(lines, last);
  int n = 0;
  for (int i = std::max(first, 0); i <= end; ++i)
    if (Head_Lower(lines[i], 4) == "atom") ++n;
  // A phase without atoms is no error; the list stays empty.
  if (n == 0) return;
  atoms::Allocate_Atom_List(n, atm);
  int stored = 0;
  // The list was sized with the same test for "atom" lines that the walk uses, so stored cannot
  // pass n. Atoms that fail leave spare entries at the end, which the resize below removes.
  const std::string failure =
      Walk_Atom_Lines(lines, first, last, true, [&](const atoms::Atom_Type& a) { atm.Atom[stored++] = a; });
  atm.Natoms = stored;
  atm.Atom.resize(stored);
  // On failure the atoms that could be read stay in the list, but without the multiplicities,
  // default occupancies and beta values set by the loop below.
  if (!failure.empty()) {
    Set_Error_Formats(failure);
    return;
  }

  for (atoms::Atom_Type& a : atm.Atom) {
    a.Mult = spacegroups::Get_Site_Multiplicity(a.X, spg);
    // An occupancy under 0.00001, a written zero included, becomes the full occupancy of the site
    // as a fraction of the general position: a site of multiplicity 4 in a group of multiplicity 8
    // gets 0.5. The multiplicity must therefore be set first.
    if (a.Occ < 0.00001f && spg.Multiplicity > 0)
      a.Occ = static_cast<float>(a.Mult) / static_cast<float>(spg.Multiplicity);
    if (a.Thermal_Type == "aniso") {
      // The uncertainties go through the same linear map (its factors are positive), so that
      // they stay those of the values now held.
      if (a.U_Type == "u_ij") {
        a.U = metrics::Convert_U_to_Beta(a.U, cell);
        a.U_Std = metrics::Convert_U_to_Beta(a.U_Std, cell);
      }
      if (a.U_Type == "b_ij") {
        a.U = metrics::Convert_B_to_Beta(a.U, cell);
        a.U_Std = metrics::Convert_B_to_Beta(a.U_Std, cell);
      }
      // Whatever form the file used, anisotropic atoms leave here as beta. The type is changed
      // after both tests so that they see the one read.
      a.U_Type = "beta";
    }
  }
}

// Reads atoms without any cell or group, so anisotropic values stay in the form of the file, named
// by U_Type. The list grows when needed but is not shortened: Natoms, not the size of Atom, tells
// how many entries are valid.
void Read_XTD_Atoms(const std::vector<std::string>& lines, int first, int last, atoms::Atom_List_Type& atm) {
  Reset_Error_Formats();
  std::size_t stored = 0;
  const std::string failure = Walk_Atom_Lines(lines, first, last, true, [&](const atoms::Atom_Type& a) {
    if (stored >= atm.Atom.size()) atm.Atom.resize(stored + 1);
    atm.Atom[stored++] = a;
  });
  atm.Natoms = static_cast<int>(stored);
  if (!failure.empty()) Set_Error_Formats(failure);
}

// Anisotropic lines are not looked at here, so a bad one does not cost the point. The three arrays
// grow together and keep their size when fewer points are read; Count gives the valid part.
void Read_XTD_Atom_Points(const std::vector<std::string>& lines, int first, int last, Labelled_Points_Type& points) {
  Reset_Error_Formats();
  points.Count = 0;
  const std::string failure = Walk_Atom_Lines(lines, first, last, false, [&](const atoms::Atom_Type& a) {
    const std::size_t k = points.Count++;
    if (points.Label.size() <= k) points.Label.resize(k + 1);
    if (points.Index.size() <= k) points.Index.resize(k + 1);
    if (points.Coord.size() <= k) points.Coord.resize(k + 1);
    points.Label[k] = std::string(Trim_Right(Fit_Text(a.Label, 12)));
    points.Index[k] = 0;
    points.Coord[k] = a.X;
  });
  if (!failure.empty()) Set_Error_Formats(failure);
}

void Read_XTD_Atom(std::string_view line, atoms::Atom_Type& atom) {
  Reset_Error_Formats();
  // The walk reuses one atom for all lines, so it is reset here to keep values of the previous
  // atom out of columns that this line leaves off.
  atoms::Init_Atom(atom);
  std::string text = Moved_Left(line);
  const std::size_t hash = text.find('#');
  if (hash != std::string::npos) {
    // Moved left, so that the "# " the writer puts before the text does not pile up blanks.
    std::string info = Fit_Text(std::string_view(text).substr(hash + 1), Info_Length);
    Adjust_Left(info);
    atom.Info = std::string(Trim_Right(info));
    // The text after the hash is cut off before the numbers are read, since digits in a remark
    // would otherwise be taken as parameters.
    text.resize(hash);
  }

  std::string word;
  strings::Cut_First_Word(text, nullptr, &word);
  if (Make_Upper_Case(Fit_Text(word, 4)) != "ATOM") {
    Set_Error_Formats(" Error reading the ATOM keyword");
    return;
  }
  strings::Cut_First_Word(text, nullptr, &word);
  atom.Label = std::string(Trim_Right(Fit_Text(word, Label_Length)));
  strings::Cut_First_Word(text, nullptr, &word);
  // Padding to five characters makes the fixed positions read below valid even for a one-letter or
  // absent species word.
  const std::string species = Fit_Text(word, 5);
  const char first_letter = static_cast<char>(std::toupper(static_cast<unsigned char>(species[0])));
  const char second = species[1];
  // A digit or sign in second place means a one-letter element: "O2-" gives "O", while "FE3+"
  // gives "Fe". For a plain "C" the second character is a blank, which is trimmed away.
  const bool bare = std::string_view("0123456789+-").find(second) != std::string_view::npos;
  atom.Chem = bare ? std::string(1, first_letter)
                   : std::string(Trim_Right(std::string{
                         first_letter, static_cast<char>(std::tolower(static_cast<unsigned char>(second)))}));
  atom.Sfac_Symbol = std::string(Trim_Right(species.substr(0, 4)));

  std::vector<float> v(Number_Room, 0.0f), s(Number_Room, 0.0f);
  int count = 0;
  strings::Get_Numbers_Sigma(text, v, s, count);
  if (count == 0 || strings::String_Error_Flag) {
    Set_Error_Formats("Error reading parameters of atom:" + atom.Label);
    return;
  }
  if (count < 3) {
    Set_Error_Formats("Error reading Coordinates of atom:" + atom.Label);
    return;
  }
  // Beyond a million cells a fractional coordinate keeps no fraction and its lattice index
  // leaves the integers of the neighbour search.
  for (int m = 0; m < 3; ++m)
    if (!(std::fabs(v[m]) <= Largest_Coordinate)) {
      Set_Error_Formats("Error reading Coordinates of atom:" + atom.Label + " (not a finite number within 1.0E+06)");
      return;
    }
  atom.X = {v[0], v[1], v[2]};
  atom.X_Std = {s[0], s[1], s[2]};
  // The columns after the coordinates are optional and positional: a value can be given only if
  // those before it are. A column left off keeps what Init_Atom set.
  if (count > 3) {
    atom.Biso = v[3];
    atom.Biso_Std = s[3];
  }
  if (count > 4) {
    // An occupancy is a fraction of the site (or, written with the site multiplicity, of the
    // general position): a hundred leaves room for any convention, and keeps the sums of
    // occupancy-weighted terms far from overflowing.
    if (!(std::fabs(v[4]) <= Largest_Occupancy)) {
      Set_Error_Formats("Error reading Occupancy of atom:" + atom.Label + " (not a finite number within 1.0E+02)");
      return;
    }
    atom.Occ = v[4];
    atom.Occ_Std = s[4];
  }
  if (count > 5) atom.Moment = v[5];
  if (count > 6) atom.Charge = v[6];
  // A charge column wins over the species word; the word is used when the column is absent or
  // practically zero.
  if (std::fabs(atom.Charge) < 0.00001f) atom.Charge = Charge_Of_Species(species);
}

void Read_XTD_Aniso(std::string_view line, atoms::Atom_Type& atom, std::string_view aniso_type) {
  Reset_Error_Formats();
  // The type is set before the numbers are checked, but Thermal_Type turns to "aniso" only at the
  // end, so a failed line does not mark the atom as anisotropic.
  atom.U_Type = std::string(aniso_type);
  std::string text = Moved_Left(line);
  strings::Cut_First_Word(text);
  std::vector<float> v(Number_Room, 0.0f), s(Number_Room, 0.0f);
  int count = 0;
  strings::Get_Numbers_Sigma(text, v, s, count);
  // Exactly six values are required; they are stored in the order of the line, with their
  // uncertainties beside them.
  if (count != 6 || strings::String_Error_Flag) {
    Set_Error_Formats("  Error reading the anisotropic thermal parameters of atom:" + atom.Label);
    return;
  }
  for (std::size_t k = 0; k < 6; ++k) {
    atom.U[k] = v[k];
    atom.U_Std[k] = s[k];
  }
  atom.Thermal_Type = "aniso";
}

void Read_XTD_Cell(const std::vector<std::string>& lines, int first, int last, std::array<float, 6>& cell_parameters) {
  Reset_Error_Formats();
  std::vector<float> v, s;
  // Fewer or more than six numbers, an unreadable word (-1) and a missing keyword all end here,
  // and cell_parameters keeps its old values.
  if (Keyword_Values(lines, first, last, "cell", v, s) != 6) {
    Set_Error_Formats(Bad_Cell);
    return;
  }
  std::copy_n(v.begin(), 6, cell_parameters.begin());
}

void Read_XTD_Cell_Record(const std::vector<std::string>& lines, int first, int last, metrics::Cell_Type& cell,
                          std::optional<std::string_view> cartesian_frame) {
  Reset_Error_Formats();
  std::vector<float> v, s;
  int line = first;
  if (Keyword_Values(lines, first, last, "cell", v, s, &line) != 6) {
    Set_Error_Formats(Bad_Cell);
    return;
  }
  const Vec3f lengths{v[0], v[1], v[2]}, angles{v[3], v[4], v[5]};
  // The edges are checked before the metric is built, so that the message can name the offending
  // edge and its line.
  if (const int edge = Edge_Beyond_Bound(lengths); edge >= 0) {
    Set_Error_Formats(std::string(Bad_Cell) + " " + Edge_Bound_Message(edge, lengths[edge]) + " (line " +
                      std::to_string(line + 1) + ")");
    return;
  }
  const Vec3f length_su{s[0], s[1], s[2]}, angle_su{s[3], s[4], s[5]};
  // Built apart and copied at the end, so that a failure leaves the caller's cell as it was.
  metrics::Cell_Type built;
  metrics::Set_Cell_From_Parameters(lengths, angles, built, cartesian_frame.value_or("A"), &length_su, &angle_su);
  // A cell whose metric cannot be built (angles that make no cell) is no cell.
  if (metrics::Metrics_Error_State.Flag || !(built.Volume > 0.0f) || !std::isfinite(built.Volume)) {
    Set_Error_Formats(std::string(Bad_Cell) + std::string(strings::Trim_Right(metrics::Metrics_Error_State.Message)) +
                      " (line " + std::to_string(line + 1) + ")");
    // The message has been copied into this module's error by now; clearing the metrics state
    // keeps the failure from being taken for one of a later calculation.
    metrics::Reset_Metrics_Error();
    return;
  }
  cell = built;
}

void Read_XTD_Cell_Line(std::string_view line, std::array<float, 6>& cell_parameters) {
  Reset_Error_Formats();
  std::string text = Moved_Left(line);
  std::string word;
  strings::Cut_First_Word(text, nullptr, &word);
  // The whole word must match here, unlike the ATOM keyword, of which only the first four
  // characters are compared.
  if (Make_Upper_Case(word) != "CELL") {
    Set_Error_Formats(" Error reading the CELL keyword");
    return;
  }
  std::vector<float> v(Number_Room, 0.0f), s(Number_Room, 0.0f);
  int count = 0;
  strings::Get_Numbers_Sigma(text, v, s, count);
  if (count != 6 || strings::String_Error_Flag) {
    Set_Error_Formats(" Error reading the Cell Parameters");
    return;
  }
  std::copy_n(v.begin(), 6, cell_parameters.begin());
}

void Read_XTD_Wave(const std::vector<std::string>& lines, int first, int last, float& lambda1, float& lambda2,
                   float& ratio) {
  Reset_Error_Formats();
  std::vector<float> reals(Number_Room, 0.0f);
  std::vector<int> integers(Number_Room, 0);
  int count = 0;
  int index = first;
  strings::Find_Keyword_Numbers(lines, index, last, "wave", reals, integers, count);
  // The count of numbers decides the meaning: one is a single wavelength with ratio 0, two are a
  // pair with ratio 0.5, three give the ratio as well.
  switch (count) {
    case 0:
      lambda1 = lambda2 = Default_Wavelength;
      ratio = 0.0f;
      break;
    case 1:
      lambda1 = lambda2 = reals[0];
      ratio = 0.0f;
      break;
    case 2:
      lambda1 = reals[0];
      lambda2 = reals[1];
      ratio = 0.5f;
      break;
    case 3:
      lambda1 = reals[0];
      lambda2 = reals[1];
      ratio = reals[2];
      break;
    default:
      lambda1 = Default_Wavelength;
      ratio = 0.0f;
      break;
  }
}

void Read_XTD_Rngsl(const std::vector<std::string>& lines, int first, int last, float& stl_min, float& stl_max) {
  Reset_Error_Formats();
  std::vector<float> reals(Number_Room, 0.0f);
  std::vector<int> integers(Number_Room, 0);
  int count = 0;
  int index = first;
  strings::Find_Keyword_Numbers(lines, index, last, "rngsl", reals, integers, count);
  // No number gives the range 0 to 1, and a single one is the upper limit: "rngsl 0.6" means 0 to
  // 0.6. With more than two, both limits keep the caller's values.
  if (count == 0) {
    stl_min = 0.0f;
    stl_max = 1.0f;
  } else if (count == 1) {
    stl_min = 0.0f;
    stl_max = reals[0];
  } else if (count == 2) {
    stl_min = reals[0];
    stl_max = reals[1];
  }
}

void Read_XTD_Spgr(const std::vector<std::string>& lines, int first, int last, std::string& symbol, bool subgroup) {
  Reset_Error_Formats();
  int index = first;
  std::string text;
  strings::Get_Keyword_Text(lines, index, last, subgroup ? "subg" : "spgr", text);
  if (Trim_Right(text).empty()) {
    // The first search may have moved the index, so the second keyword is looked for again from
    // the start of the range. The fallback applies to a subgroup request too.
    index = first;
    strings::Get_Keyword_Text(lines, index, last, "spaceg", text);
  }
  symbol = std::string(Trim_Right(Fit_Text(text, 20)));
  // The flag raised here is what sends Read_XTD_Crystal on to the operator lines.
  if (symbol.empty()) Set_Error_Formats(Bad_Symbol);
}

void Read_XTD_Trans(const std::vector<std::string>& lines, int first, int last, Mat3f& matrix, Vec3f& origin) {
  Reset_Error_Formats();
  std::vector<float> reals(Number_Room, 0.0f);
  std::vector<int> integers(Number_Room, 0);
  int count = 0;
  int index = first;
  std::string text;
  strings::Find_Keyword_Numbers(lines, index, last, "trans", reals, integers, count, '#', &text);
  // Twelve numbers are the matrix row by row and then the origin, so matrix[1][2] is the sixth
  // number, reals[5]. Anything else falls through to the symbolic form, read from the text of the
  // same line.
  if (count == 12 && !strings::String_Error_Flag) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) matrix[i][j] = reals[3 * i + j];
    origin = {reals[9], reals[10], reals[11]};
    return;
  }
  const std::string setting(Trim_Right(Fit_Text(Make_Lower_Case(text), 80)));
  if (setting.empty()) {
    Set_Error_Formats(" Bad matrix/origin setting...");
    return;
  }
  // Parsed into local values, so that a bad setting leaves the caller's matrix and origin
  // untouched.
  Mat3f m{};
  Vec3f o{};
  strings::Parse_Setting_Transformation(setting, m, o);
  if (strings::String_Error_Flag) {
    Set_Error_Formats(" Bad matrix/origin setting in string: " + setting + " -> " +
                      std::string(Trim_Right(strings::String_Error_Message)));
    return;
  }
  matrix = m;
  origin = o;
}

}  // namespace quellix::structures
