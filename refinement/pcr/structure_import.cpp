// Filling the control-file model from crystal structures read by the structure-file readers.
#include "pcr/structure_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "metrics/cell.h"
#include "metrics/displacements.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/identify_spacegroup.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/keyword_readers.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "structures/cif_atoms.h"
#include "structures/cif_reader.h"
#include "structures/shelx_reader.h"
#include "structures/structure_file_frame.h"

namespace tarnvale {

namespace {

// 8 pi^2: Biso of an equivalent isotropic U.
constexpr float U_To_B = 78.956825f;

std::string Cut(const std::string& text, std::size_t width) {
  std::string t = text.substr(0, std::min(width, text.size()));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// The run arrays from the dimensions file, sized for npatt patterns, when they do not exist.
void Ensure_Run_Arrays(int npatt) {
  if (Run_Array_State.Allocated) return;
  PCR.NPATT = std::max(PCR.NPATT, npatt);
  Read_Dimensions_File();
  Allocate_Dynamic_Arrays(PCR.NPATT);
}

bool File_Exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

// The lines of a file, each cut to width characters; false (message set) when it has none.
bool Read_Lines(const std::string& name, std::size_t width, std::vector<std::string>& lines) {
  int n = 0;
  quellix::strings::Count_File_Lines(name, n);
  if (n <= 0) {
    Import_Error_Message = "No lines could be read";
    return false;
  }
  lines.assign(n, std::string());
  quellix::strings::Read_File_Lines(name, n, lines);
  for (std::string& l : lines) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() > width) l.resize(width);
  }
  return true;
}

// The cell of phase 1 in pattern 1 and the cell record made from it.
quellix::metrics::Cell_Type Set_Phase_Cell(const std::array<float, 6>& v) {
  PCR_Phase_Type& f = PCR_Phases[1];
  for (int k = 1; k <= 6; ++k) f.Cell_Pattern(k, 1) = v[k - 1];
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell);
  return cell;
}

// What keeps six numbers from being a cell, empty when they are one: an edge that is not a
// positive length within 1.0E+06 angstroms, or angles that make no cell. The imports refuse
// such a cell before the model is touched (a negative edge went into the control file, which
// the refinement then refused).
std::string Cell_Problem(const std::array<float, 6>& v) {
  namespace qs = quellix::structures;
  if (const int edge = qs::Edge_Beyond_Bound({v[0], v[1], v[2]}); edge >= 0)
    return qs::Edge_Bound_Message(edge, v[edge]);
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell);
  const std::string problem(quellix::strings::Trim_Blanks(quellix::metrics::Metrics_Error_State.Message));
  quellix::metrics::Reset_Metrics_Error();
  return problem;
}

// A file without a title names the phase after the file: a blank phase-name line would be
// skipped by the control-file reader, which then fails on the next line.
void Set_Titles(const std::string& title, bool phase_name, const std::string& file_code = "") {
  if (phase_name) {
    std::string name(quellix::strings::Trim_Blanks(title));
    if (name.empty()) name = std::filesystem::path(file_code).filename().string();
    PCR_Phases[1].Phase_Name = Cut(name, 164);
  }
  PCR.Title = Cut("COMM " + title, 150);
}

// How the atoms of a file become the atoms of phase 1.
enum class Atom_Style { Shelx, Cif };

bool Set_Phase_Atoms(const quellix::atoms::Atom_List_Type& atm, const quellix::metrics::Cell_Type& cell,
                     Atom_Style style) {
  PCR_Phase_Type& f = PCR_Phases[1];
  if (atm.Natoms > PCR_Max_Atoms) {
    f.Nat = 0;
    Import_Error_Message = "Too many atoms for the control file";
    return false;
  }
  f.Nat = atm.Natoms;
  for (int i = 1; i <= atm.Natoms; ++i) {
    const quellix::atoms::Atom_Type& a = atm.Atom[i - 1];
    PCR_Atom_Type& t = PCR_Atoms[i];
    t = PCR_Atom_Type{};
    t.Atom = Cut(a.Label, 6);
    for (int k = apar::X; k <= apar::Z; ++k) t.Atom_Par[k] = a.X[k - 1];
    const bool aniso = a.Thermal_Type == "aniso";
    if (style == Atom_Style::Shelx) {
      t.Typ = Cut(a.Chem, 4);
      // An anisotropic atom's betas carry its whole displacement, and Biso multiplies in beside
      // them: it is 0. An isotropic atom takes its U as B.
      float biso = aniso ? 0.0f : U_To_B * a.Ueq;
      if (biso < 0.0f) biso = 1.0f;
      t.Atom_Par[apar::Biso] = biso;
      t.Atom_Par[apar::Occ] = a.Occ;
    } else {
      // The scattering type without its charge: Fe3+ gives Fe, O2- gives O. The CIF reader has
      // scaled the occupancy by site over general multiplicity and made the betas.
      std::string typ;
      for (char c : a.Sfac_Symbol.substr(0, std::min<std::size_t>(4, a.Sfac_Symbol.size())))
        if (!(c >= '0' && c <= '9') && c != '+' && c != '-' && c != ' ') typ += c;
      t.Typ = typ;
      t.Atom_Par[apar::Occ] = a.Occ;
      t.Atom_Par[apar::Biso] = aniso ? 0.0f : a.Biso;
    }
    if (aniso) {
      t.N_t = 2;
      quellix::metrics::Aniso beta = a.U;
      if (a.U_Type == "u_ij") beta = quellix::metrics::Convert_U_to_Beta(a.U, cell);
      else if (a.U_Type == "b_ij") beta = quellix::metrics::Convert_B_to_Beta(a.U, cell);
      for (int k = 0; k < 6; ++k) t.Atom_Par[apar::bet11 + k] = beta[k];
    }
  }
  return true;
}

}  // namespace

void Structure_Import_Prologue(bool keep_aut) {
  Ensure_Run_Arrays(1);
  Init_PCR_Defaults();
  PCR.Single_Pattern_Form = true;
  if (!keep_aut) PCR.Aut = true;
  Data_File(1).clear();
  Data_Ext(1).clear();
  PCR.Nph = 1;
  PCR.NPATT = 1;
  PCR.Pcr = 1;
  PCR_Phases[1].Contrib[1] = 1;
}

bool Import_SHELX_File(std::string& code_file) {
  Import_Error_Message.clear();
  const std::string code(quellix::strings::Trim_Blanks(code_file));
  if (code.empty()) return false;
  std::string name;
  if (File_Exists(code + ".ins")) name = code + ".ins";
  else if (File_Exists(code + ".res")) name = code + ".res";
  if (name.empty()) {
    Import_Error_Message = "The required input file wasn't found";
    code_file.clear();
    return false;
  }
  std::vector<std::string> lines;
  if (!Read_Lines(name, 80, lines)) return false;
  const int last = static_cast<int>(lines.size()) - 1;
  namespace qs = quellix::structures;
  int latt = 1;
  int i = 0;
  qs::Read_SHELX_Latt(lines, i, last, latt);
  int ngen = 0;
  std::vector<std::string> gen;
  i = 0;
  qs::Read_SHELX_Symm(lines, i, last, ngen, gen);
  gen.resize(std::max(ngen, 0));
  if (latt > 0) gen.emplace_back("-X,-Y,-Z");
  switch (latt < 0 ? -latt : latt) {
    case 2: gen.emplace_back("X+1/2,Y+1/2,Z+1/2"); break;
    case 3:
      gen.emplace_back("X+2/3,Y+1/3,Z+1/3");
      gen.emplace_back("X+1/3,Y+2/3,Z+2/3");
      break;
    case 4:
      gen.emplace_back("X,Y+1/2,Z+1/2");
      gen.emplace_back("X+1/2,Y,Z+1/2");
      gen.emplace_back("X+1/2,Y+1/2,Z");
      break;
    case 5: gen.emplace_back("X,Y+1/2,Z+1/2"); break;
    case 6: gen.emplace_back("X+1/2,Y,Z+1/2"); break;
    case 7: gen.emplace_back("X+1/2,Y+1/2,Z"); break;
    default: break;
  }
  // The generators are counted before the model is touched: a file with more than the group
  // construction takes is refused and leaves the model as it was.
  if (gen.size() > Max_Import_Generators) {
    Import_Error_Message =
        "Too many symmetry generators in the file (at most " + std::to_string(Max_Import_Generators) + ")";
    return false;
  }
  // So is the cell: a file without one, or with no cell in it, leaves the model as it was.
  std::array<float, 6> values{};
  float lambda = 0.0f;
  i = 0;
  qs::Read_SHELX_Cell(lines, i, last, values, nullptr, &lambda);
  if (const std::string problem = Cell_Problem(values); !problem.empty()) {
    int cell_line = -1;
    for (int k = 0; k <= last && cell_line < 0; ++k) {
      std::istringstream words(quellix::strings::Make_Upper_Case(lines[k]));
      std::string first;
      if (words >> first && first == "CELL") cell_line = k;
    }
    Import_Error_Message = "Invalid CELL instruction" +
                           (cell_line >= 0 ? " (line " + std::to_string(cell_line + 1) + ")" : std::string()) + ": " +
                           problem;
    return false;
  }
  // The atoms are read, and refused, before the model is touched.
  quellix::metrics::Cell_Type atoms_cell;
  quellix::metrics::Set_Cell_From_Parameters({values[0], values[1], values[2]}, {values[3], values[4], values[5]},
                                             atoms_cell);
  int nsfac = 0, nfvar = 0;
  std::vector<std::string> sfac;
  std::vector<float> fvar;
  i = 0;
  qs::Read_SHELX_Sfac(lines, i, last, nsfac, sfac);
  i = 0;
  qs::Read_SHELX_Fvar(lines, i, last, nfvar, fvar);
  quellix::atoms::Atom_List_Type atm;
  qs::Reset_Error_Formats();
  qs::Read_SHELX_Atoms(lines, 0, last, nfvar, fvar, sfac, atoms_cell, atm);
  if (qs::Err_Formats) {
    Import_Error_Message = std::string(quellix::strings::Trim_Blanks(qs::Err_Formats_Mess));
    qs::Reset_Error_Formats();
    return false;
  }
  Structure_Import_Prologue();

  i = 0;
  std::string title;
  qs::Read_SHELX_Title(lines, i, last, title);
  Set_Titles(title, true, code);

  const quellix::metrics::Cell_Type cell = Set_Phase_Cell(values);
  PCR_Pattern_Type& pattern = PCR_Patterns[1];
  pattern.Lambda1 = lambda;
  pattern.Lambda2 = lambda;
  pattern.Ratio[1] = 1.0f;
  pattern.Ratio[2] = 1.0f;

  quellix::spacegroups::Spg_Type spg;
  quellix::spacegroups::Set_SpaceGroup(" ", spg, &gen, static_cast<int>(gen.size()), "GEN");
  quellix::spacegroups::Identify_SpaceGroup(spg);
  PCR_Phases[1].Magnetic.SpG_Symbol = Cut(spg.HM_Symbol, 20);

  return Set_Phase_Atoms(atm, cell, Atom_Style::Shelx);
}

bool Import_CIF_File(std::string& code_file) {
  Import_Error_Message.clear();
  Import_Warning_Message.clear();
  const std::string code(quellix::strings::Trim_Blanks(code_file));
  if (code.empty()) return false;
  const std::string name = code + ".cif";
  if (!File_Exists(name)) {
    Import_Error_Message = "The required input file wasn't found";
    code_file.clear();
    return false;
  }
  // The lines whole: a CIF line may run well past 132 characters.
  std::vector<std::string> lines;
  if (!Read_Lines(name, std::string::npos, lines)) return false;
  const int last = static_cast<int>(lines.size()) - 1;
  namespace qs = quellix::structures;
  int i = 0;
  {
    // The operator loop is counted before the model is touched.
    int nops = 0;
    std::vector<std::string> ops;
    qs::Read_CIF_Symmetry_Operators(lines, i, last, nops, ops);
    if (nops > Max_Import_Operators) {
      Import_Error_Message =
          "Too many symmetry operators in the file (at most " + std::to_string(Max_Import_Operators) + ")";
      return false;
    }
  }
  // The crystal of the first data block as every program takes it from a CIF: the library's
  // reader decides the group (the operator loop, else the Hall symbol, else the Hermann-Mauguin
  // symbol) and scales the occupancies and converts the displacements.
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  quellix::atoms::Atom_List_Type atm;
  qs::Reset_Error_Formats();
  qs::Read_CIF_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
  if (qs::Err_Formats) {
    Import_Error_Message = std::string(quellix::strings::Trim_Blanks(qs::Err_Formats_Mess));
    qs::Reset_Error_Formats();
    return false;
  }
  const std::string symbol = Control_File_Group_Symbol(spg);
  if (symbol.empty()) {
    Import_Error_Message = "The space group of the file (" + Control_File_Group_Name(spg) +
                           ") has no symbol a control file can hold; give the structure in a tabulated setting";
    return false;
  }
  Import_Warning_Message = qs::Structure_Warning;
  Structure_Import_Prologue();

  i = 0;
  std::string title;
  qs::Read_CIF_Title(lines, i, last, title);
  Set_Titles(title, true, code);
  std::array<float, 6> values{};
  for (int k = 0; k < 3; ++k) {
    values[k] = cell.Lengths[k];
    values[k + 3] = cell.Angles[k];
  }
  Set_Phase_Cell(values);
  PCR_Phases[1].Magnetic.SpG_Symbol = symbol;
  PCR_Phases[1].Magnetic.SpG_Input_Kind = symbol.starts_with("HALL ") ? 1 : 0;
  return Set_Phase_Atoms(atm, cell, Atom_Style::Cif);
}

bool Import_XTD_File(const std::string& file_name) {
  Import_Error_Message.clear();
  std::vector<std::string> lines;
  if (!Read_Lines(file_name, 80, lines)) return false;
  const int last = static_cast<int>(lines.size()) - 1;
  namespace qstr = quellix::strings;

  // The cell is checked before the model is touched: a file without one leaves it as it was.
  std::vector<float> reals(10);
  std::vector<int> integers(10);
  int count = 0;
  int i = 0;
  qstr::Find_Keyword_Numbers(lines, i, last, "cell", reals, integers, count);
  if (count != 6) {
    Import_Error_Message = "Cannot read Cell parameters!";
    return false;
  }
  if (const std::string problem = Cell_Problem({reals[0], reals[1], reals[2], reals[3], reals[4], reals[5]});
      !problem.empty()) {
    Import_Error_Message = "Invalid cell (line " + std::to_string(i + 1) + "): " + problem;
    return false;
  }
  Structure_Import_Prologue();

  i = 0;
  std::string text;
  qstr::Get_Keyword_Text(lines, i, last, "title", text);
  PCR.Title = Cut("COMM " + Cut(std::string(quellix::strings::Trim_Blanks(text)), 80), 150);
  Set_Phase_Cell({reals[0], reals[1], reals[2], reals[3], reals[4], reals[5]});

  i = 0;
  qstr::Get_Keyword_Text(lines, i, last, "spgr", text);
  PCR_Phases[1].Magnetic.SpG_Symbol = Cut(std::string(quellix::strings::Trim_Blanks(text)), 20);

  int k = 0;
  for (int index = 0; index <= last; ++index) {
    // The search moves index to the line found (a search without a hit leaves it and a blank
    // text, which is skipped like a line with too few numbers).
    qstr::Get_Keyword_Text(lines, index, last, "atom", text);
    std::string label, species;
    qstr::Cut_First_Word(text, nullptr, &label);
    qstr::Cut_First_Word(text, nullptr, &species);
    qstr::GETNUM(text, reals, integers, count);
    if (count < 3) continue;
    if (k >= PCR_Max_Atoms) {
      PCR_Phases[1].Nat = 0;
      Import_Error_Message = "Too many atoms for the control file";
      return false;
    }
    ++k;
    PCR_Atom_Type& t = PCR_Atoms[k];
    t = PCR_Atom_Type{};
    t.Atom = Cut(label, 6);
    t.Typ = Cut(species, 2);
    for (int c = apar::X; c <= apar::Z; ++c) t.Atom_Par[c] = reals[c - 1];
    t.N_t = 0;
    t.Atom_Par[apar::Biso] = count >= 4 ? reals[3] : 1.0f;
    t.Atom_Par[apar::Occ] = count >= 5 ? reals[4] : 1.0f;
  }
  PCR_Phases[1].Nat = k;
  return true;
}

namespace {

// The origin shifts v (24ths) that leave every operator of the group where it is, but for a
// lattice vector: (R, t) moved by v is (R, t + (I - R) v), the same operator when (I - R) v is a
// whole translation or a centring vector. A Hall symbol's shift may be moved by any of them.
std::vector<std::array<int, 3>> Shifts_Keeping_Group(const quellix::spacegroups::Spg_Type& spg) {
  const auto mod24 = [](int x) { return ((x % 24) + 24) % 24; };
  std::vector<std::array<int, 3>> lattice{{0, 0, 0}};
  for (int c = 1; c < spg.Num_Centrings && c < static_cast<int>(spg.Centring_Vectors.size()); ++c) {
    const quellix::Vec3f& v = spg.Centring_Vectors[c];
    lattice.push_back({mod24(static_cast<int>(std::lround(24.0f * v[0]))),
                       mod24(static_cast<int>(std::lround(24.0f * v[1]))),
                       mod24(static_cast<int>(std::lround(24.0f * v[2])))});
  }
  std::vector<std::array<int, 3>> shifts;
  for (int x = 0; x < 24; ++x)
    for (int y = 0; y < 24; ++y)
      for (int z = 0; z < 24; ++z) {
        const int v[3] = {x, y, z};
        bool keeps = true;
        for (int k = 0; k < spg.Multiplicity && k < static_cast<int>(spg.Operators.size()) && keeps; ++k) {
          const quellix::Mat3i& r = spg.Operators[k].Rotation;
          std::array<int, 3> d{};
          for (int i = 0; i < 3; ++i) d[i] = mod24(v[i] - r[i][0] * v[0] - r[i][1] * v[1] - r[i][2] * v[2]);
          keeps = std::find(lattice.begin(), lattice.end(), d) != lattice.end();
        }
        if (keeps) shifts.push_back({x, y, z});
      }
  return shifts;
}

// The longest Hall text the control file's field holds after "HALL ".
constexpr std::size_t Hall_Field = 15;

// The Hall texts of a group in tabulated settings but for an origin shift, shortest first (a
// blank before the shift counted as none, and kept where it is the only difference), each once.
// For every row the group is in with an origin shift p (24ths, t = t' + (R - 1) p), the row's
// Hall symbol with its own shift O moved to O - p/2 in twelfths (Hall's shift V takes (R, t) to
// (R, t + (I - R) V)), for p and for p moved by each shift that keeps the group, as long as
// p/2 lies on the grid of twelfths (a centric group moved by (10 11 10) is also moved by
// (4 5 4)). A shift of zero is written as none; each component in 0..11 and in
// -5..6, with a blank before the shift and without.
std::vector<std::string> Shifted_Hall_Texts(const quellix::spacegroups::Spg_Type& spg,
                                            const std::vector<quellix::spacegroups::Tabulated_Origin_Shift>& rows) {
  namespace sg = quellix::spacegroups;
  if (rows.empty()) return {};
  const std::vector<std::array<int, 3>> keeping = Shifts_Keeping_Group(spg);
  std::vector<std::string> texts;
  for (const sg::Tabulated_Origin_Shift& found : rows) {
    const std::string table_hall(
        quellix::strings::Trim_Blanks(quellix::sgtables::Space_Group_Info_Table[found.Row].Hall_Symbol));
    const std::size_t open = table_hall.find(" (");
    std::array<int, 3> own{};
    if (open != std::string::npos) {
      std::istringstream words(table_hall.substr(open + 2));
      for (int& v : own) words >> v;
    }
    const std::string bare = table_hall.substr(0, open);
    std::set<std::array<int, 3>> shifts;
    for (const std::array<int, 3>& v : keeping) {
      std::array<int, 3> w{};
      bool twelfths = true;
      for (int i = 0; i < 3 && twelfths; ++i) {
        const int q = (found.Shift[i] + v[i]) % 24;
        twelfths = q % 2 == 0;
        w[i] = (((own[i] - q / 2) % 12) + 12) % 12;
      }
      if (twelfths) shifts.insert(w);
    }
    for (const std::array<int, 3>& w : shifts) {
      if (w == std::array<int, 3>{0, 0, 0}) {
        texts.push_back(bare);
        continue;
      }
      for (const bool centred_range : {false, true})
        for (const char* gap : {" ", ""}) {
          std::string moved = bare + gap;
          for (int i = 0; i < 3; ++i)
            moved += (i == 0 ? "(" : " ") + std::to_string(centred_range && w[i] > 6 ? w[i] - 12 : w[i]);
          texts.push_back(moved + ")");
        }
    }
  }
  const auto length = [](const std::string& t) { return t.size() - (t.find(" (") != std::string::npos ? 1 : 0); };
  std::sort(texts.begin(), texts.end(), [&](const std::string& a, const std::string& b) {
    if (length(a) != length(b)) return length(a) < length(b);
    if (a.size() != b.size()) return a.size() > b.size();
    return a < b;
  });
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

// The first of the texts that fits the control file's field and rebuilds the same operators,
// after "HALL"; empty when none does. Each text moves the origin to the group's own, so the first
// that fits is taken but for a fault of the table's symbols, which a few more tries pass over.
std::string Shifted_Hall_Text(const quellix::spacegroups::Spg_Type& spg, const std::vector<std::string>& texts) {
  namespace sg = quellix::spacegroups;
  constexpr std::size_t Max_Tries = 8;
  std::size_t tries = 0;
  for (std::size_t k = 0; k < texts.size() && tries < Max_Tries; ++k) {
    const std::string& moved = texts[k];
    if (moved.size() > Hall_Field) continue;
    ++tries;
    sg::Reset_Error_Symmetry();
    sg::Spg_Type rebuilt;
    sg::Set_SpaceGroup(moved, rebuilt, nullptr, -1, "HAL");
    const bool same = !sg::Symmetry_Error_Flag && sg::Same_Operator_Sets(rebuilt, spg);
    sg::Reset_Error_Symmetry();
    if (same) return "HALL " + moved;
  }
  return {};
}

}  // namespace

std::string Control_File_Group_Symbol(const quellix::spacegroups::Spg_Type& spg) {
  namespace sg = quellix::spacegroups;
  const std::string hm = std::string(quellix::strings::Trim_Blanks(spg.HM_Symbol)),
                    hall = std::string(quellix::strings::Trim_Blanks(spg.Hall_Symbol));
  struct Candidate {
    std::string text;  // as written in the control file
    std::string symbol;
    const char* mode;
  };
  std::vector<Candidate> candidates;
  if (!hm.empty() && hm != "Unknown" && hm.size() <= 20) candidates.push_back({hm, hm, ""});
  if (!hall.empty() && hall.size() <= Hall_Field) candidates.push_back({"HALL " + hall, hall, "HAL"});
  for (const Candidate& c : candidates) {
    sg::Reset_Error_Symmetry();
    sg::Spg_Type rebuilt;
    sg::Set_SpaceGroup(c.symbol, rebuilt, nullptr, -1, c.mode);
    const bool same = !sg::Symmetry_Error_Flag && sg::Same_Operator_Sets(rebuilt, spg);
    sg::Reset_Error_Symmetry();
    if (same) return c.text;
  }
  return Shifted_Hall_Text(spg, Shifted_Hall_Texts(spg, quellix::spacegroups::Find_Tabulated_Origin_Shifts(spg)));
}

std::string Control_File_Group_Name(const quellix::spacegroups::Spg_Type& spg) {
  const std::string hm(quellix::strings::Trim_Blanks(spg.HM_Symbol)),
      hall(quellix::strings::Trim_Blanks(spg.Hall_Symbol));
  std::string name;
  if (!hm.empty() && hm != "Unknown" && hm != "unknown") name = hm;
  else if (!hall.empty()) {
    // As Hall symbols are written: the lattice letter in capitals, the rest in small letters.
    std::string written = hall;
    const std::size_t letter = written.find_first_not_of("- ");
    for (std::size_t i = letter + 1; letter != std::string::npos && i < written.size(); ++i)
      if (written[i] >= 'A' && written[i] <= 'Z') written[i] = static_cast<char>(written[i] - 'A' + 'a');
    name = "Hall " + written;
  } else if (spg.Group_Number > 0)
    name = "a setting of group " + std::to_string(spg.Group_Number) + " that no table holds";
  else name = "a setting no table holds";
  // Hall's notation writes translations and origin shifts in twelfths: an operator in 24ths
  // (a mirror at z = 1/16) is why no Hall symbol holds the group.
  for (int k = 0; k < spg.Multiplicity && k < static_cast<int>(spg.Operators.size()); ++k) {
    const quellix::Vec3f& t = spg.Operators[k].Translation;
    if (std::all_of(t.begin(), t.end(),
                    [](float x) { return std::fabs(12.0f * x - std::nearbyint(12.0f * x)) < 1e-3f; }))
      continue;
    const std::string text = k < static_cast<int>(spg.Operator_Texts.size())
                                 ? std::string(quellix::strings::Trim_Blanks(spg.Operator_Texts[k]))
                                 : quellix::spacegroups::Format_Operator_Text(spg.Operators[k].Rotation, t);
    return name + "; its operator " + text + " moves by 24ths, where a Hall symbol writes twelfths";
  }
  // Else a tabulated setting with its origin moved is the group, but by a shift off the twelfths,
  // or its Hall symbol with the shift takes more characters than the field holds; or none is.
  const std::vector<quellix::spacegroups::Tabulated_Origin_Shift> rows =
      quellix::spacegroups::Find_Tabulated_Origin_Shifts(spg);
  if (rows.empty()) return name + "; no tabulated setting gives its operators, in any origin";
  const std::vector<std::string> texts = Shifted_Hall_Texts(spg, rows);
  if (texts.empty()) {
    // The row's symbol as the records write it (the letters after the lattice's in small
    // letters), and the origin o = -p of the group in its axes (t = t' + (I - R) o), the one
    // nearest the row's among those the shifts that keep the group give.
    std::string symbol(quellix::strings::Trim_Blanks(quellix::sgtables::Space_Group_Info_Table[rows[0].Row].HM_Symbol));
    for (std::size_t i = 1; i < symbol.size(); ++i)
      if (symbol[i] >= 'A' && symbol[i] <= 'Z') symbol[i] = static_cast<char>(symbol[i] - 'A' + 'a');
    std::array<int, 3> nearest{24, 24, 24};
    for (const std::array<int, 3>& v : Shifts_Keeping_Group(spg)) {
      std::array<int, 3> o{};
      for (int i = 0; i < 3; ++i) o[i] = (48 - rows[0].Shift[i] - v[i]) % 24;
      if (o[0] + o[1] + o[2] < nearest[0] + nearest[1] + nearest[2]) nearest = o;
    }
    std::string origin;
    for (int i = 0; i < 3; ++i) {
      const int o = nearest[i], g = std::gcd(o, 24);
      origin +=
          (i == 0 ? "(" : ",") + (o == 0 ? std::string("0") : std::to_string(o / g) + "/" + std::to_string(24 / g));
    }
    return name + "; it is " + symbol + " with its origin at " + origin +
           "), which a Hall symbol's shift in twelfths does not reach";
  }
  const std::string& shortest = *std::min_element(
      texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  if (shortest.size() > Hall_Field)
    return name + "; its shortest Hall symbol, " + shortest + ", has " + std::to_string(shortest.size()) +
           " characters, where the control file holds " + std::to_string(Hall_Field) + " after HALL";
  return name;
}

void Begin_Structure_Import(int nph, int npatt, const std::string& title) {
  Ensure_Run_Arrays(npatt);
  Init_PCR_Defaults();
  PCR.Title = Cut(title, 150);
  PCR.NPATT = npatt;
  PCR.Single_Pattern_Form = npatt == 1;
  PCR.Nph = nph;
  PCR.Aut = true;
  PCR.Pcr = 1;
  for (int p = 1; p <= npatt; ++p) {
    PCR.Pattern_Refined[p] = 1;
    PCR.W_PAT[p] = PCR.W_PAT_Given[p] = 1.0f;
    Data_File(p).clear();
    Data_Ext(p).clear();
    Resolution_File(p).clear();
  }
}

bool Import_Structure_Phase(int ph, const std::string& name, const quellix::metrics::Cell_Type& cell,
                            const quellix::spacegroups::Spg_Type& spg, const quellix::atoms::Atom_List_Type& atm) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  f.Phase_Name = Cut(name, 164);
  f.Magnetic.SpG_Symbol = Cut(spg.HM_Symbol, 20);
  for (int p = 1; p <= PCR.NPATT; ++p) {
    f.Contrib[p] = 1;
    // Every phase in every pattern starts from the reset's starting profile of the first phase in
    // the first pattern (scale, U, V, W, X and the profile kind), so that each can be calculated.
    f.Jtyp[p] = PCR_Phases[1].Jtyp[1];
    for (int k : {par::Scale, par::U, par::V, par::W, par::X}) f.PAR(k, p) = PCR_Phases[1].PAR(k, 1);
    for (int k = 1; k <= 3; ++k) {
      f.Cell_Pattern(k, p) = cell.Lengths[k - 1];
      f.Cell_Pattern(k + 3, p) = cell.Angles[k - 1];
    }
  }
  const int offset = Atom_Offset(ph);
  if (offset + atm.Natoms > PCR_Max_Atoms) {
    f.Nat = 0;
    return false;
  }
  f.Nat = atm.Natoms;
  for (int i = 1; i <= atm.Natoms; ++i) {
    const quellix::atoms::Atom_Type& a = atm.Atom[i - 1];
    PCR_Atom_Type& t = PCR_Atoms[offset + i];
    t = PCR_Atom_Type{};
    t.Atom = Cut(a.Label, 6);
    t.Typ = Cut(a.Chem.empty() ? a.Sfac_Symbol : a.Chem, 4);
    for (int k = apar::X; k <= apar::Z; ++k) t.Atom_Par[k] = a.X[k - 1];
    // An anisotropic atom's betas carry its whole displacement, and Biso multiplies in beside
    // them: it is 0. An isotropic atom takes its U (as B) when the reader gives one, else its Biso.
    const bool aniso = a.Thermal_Type == "aniso";
    float biso = aniso ? 0.0f : (a.Ueq != 0.0f ? U_To_B * a.Ueq : a.Biso);
    if (biso < 0.0f) biso = 1.0f;
    t.Atom_Par[apar::Biso] = biso;
    t.Atom_Par[apar::Occ] = a.Occ;
    if (aniso) {
      t.N_t = 2;
      quellix::metrics::Aniso beta = a.U;
      if (a.U_Type == "u_ij") beta = quellix::metrics::Convert_U_to_Beta(a.U, cell);
      else if (a.U_Type == "b_ij") beta = quellix::metrics::Convert_B_to_Beta(a.U, cell);
      for (int k = 0; k < 6; ++k) t.Atom_Par[apar::bet11 + k] = beta[k];
    }
  }
  return true;
}

}  // namespace tarnvale
