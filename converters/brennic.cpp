// brennic: the molecules of a keyword structure file as rigid-body templates. `brennic code`
// reads up to ten molecule blocks of code.xtd, converts each into the other three coordinate
// descriptions and lists every form on the screen and in the template listing code.tpcr.
#include <array>
#include <cmath>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "messages/console_messages.h"
#include "metrics/cell.h"
#include "molecules/molecule_blocks.h"
#include "molecules/molecule_conversions.h"
#include "molecules/molecule_reports.h"
#include "molecules/molecule_types.h"
#include "molecules/torsion_sides.h"
#include "strings/fixed_text.h"
#include "strings/keyword_readers.h"
#include "strings/string_utilities.h"
#include "structures/structure_file_frame.h"
#include "structures/xtd_reader.h"
#include "system/units.h"
#include "system/guarded_main.h"

namespace {

namespace qm = quellix::messages;
namespace qmol = quellix::molecules;
namespace qsys = quellix::system;

constexpr int Max_Molecules = 10;

// The code without an .xtd extension; only the file name's own last "." counts.
std::string Code_Of(const std::string& argument) {
  const std::filesystem::path p(argument);
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".xtd") return (p.parent_path() / p.stem()).string();
  return argument;
}

bool Opens_Block(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos || line.size() - first < 4) return false;
  std::string word = line.substr(first, 4);
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word == "MOLE";
}

// The cell of the file's CELL line, when it has one. A CELL line that gives no cell leaves
// refusal with the reader's reason, naming its line: such a file is not one without a cell.
std::optional<quellix::metrics::Cell_Type> Read_Cell(const std::string& path, std::string& refusal) {
  refusal.clear();
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.empty()) return std::nullopt;
  const int last = static_cast<int>(lines.size()) - 1;
  quellix::metrics::Cell_Type cell;
  quellix::structures::Read_XTD_Cell_Record(lines, 0, last, cell);
  if (!quellix::structures::Err_Formats) return cell;
  int at = -1;
  std::string text;
  quellix::strings::Get_Keyword_Text(lines, at, last, "cell", text);
  if (at >= 0)
    refusal = "The CELL line of " + path +
              " gives no cell:" + std::string(quellix::strings::Trim_Right(quellix::structures::Err_Formats_Mess)) +
              (quellix::structures::Err_Formats_Mess.find("(line ") == std::string::npos
                   ? " (line " + std::to_string(at + 1) + ")"
                   : std::string()) +
              ": no fractional coordinates";
  return std::nullopt;
}

// Every listing line goes to the screen and to the template.
void Report(const qmol::Molecule_Type& m, int listing) {
  qmol::Write_Molecule_Report(m);
  qmol::Write_Molecule_Report(m, &listing);
}

void Both_Info(const std::string& text, int listing) {
  qm::Info_Message(text);
  qm::Info_Message(text, listing);
}

// Says, for every torsion of the Z-matrix z that also turns atoms on the near side of its bond
// (the side of its N2), which ones: a search or a refinement of such a torsion swings part of
// the rest of the molecule with it and tears the molecule apart. The cure is the order of the
// atoms: every atom on the near side of a bond that is to turn before the first atom beyond it.
void Warn_Torsions_Turning_Both_Sides(const qmol::Molecule_Type& z, int listing) {
  qmol::Molecule_Type copy = z, cartesian;
  qmol::Reset_Error_Molecules();
  qmol::Zmatrix_to_Cartesian(copy, &cartesian);
  if (qmol::Molecule_Error) {
    qmol::Reset_Error_Molecules();
    return;
  }
  const auto label = [&](int i) {
    return std::string(quellix::strings::Trim_Right(z.Atom_Label[static_cast<std::size_t>(i)]));
  };
  for (int i = 3; i < z.N_Atoms; ++i) {
    const std::vector<int> near = qmol::Near_Side_Atoms_Turned(z.Atom_Conn, z.Atom_Species, cartesian.Atom_Coord, i);
    if (near.empty()) continue;
    const quellix::Vec3i& p = z.Atom_Conn[static_cast<std::size_t>(i)];
    std::string atoms;
    for (int j : near) atoms += " " + label(j);
    Both_Info("Warning: the torsion of " + label(i) + " about " + label(p[0] - 1) + "-" + label(p[1] - 1) +
                  " also turns" + atoms + ", on the side of " + label(p[1] - 1) +
                  ": refined or searched, it moves both sides of the bond. Put every atom on that side before the "
                  "first atom beyond the bond (none of them may take an atom beyond it as N2 or N3)",
              listing);
  }
}

}  // namespace

namespace {

// What the conversions of a run refused: descriptions of a molecule that could not be made from
// its block (a Z-matrix whose partners are wrong, coordinates that are no numbers).
struct Refusals {
  int refused = 0;
  bool not_finite = false;
};

// Lists molecule k (as read, m) in the coordinates of the given kind, or the reason it cannot be
// made in its place. A molecule not placed in a crystal has no fractional form: that is said, and
// is no refusal of the molecule; any other failure is counted in refusals.
void List_Converted(const qmol::Molecule_Type& m, std::size_t k, char kind,
                    const std::optional<quellix::metrics::Cell_Type>& cell, int listing, Refusals& refusals) {
  // Each form starts from the molecule as read: a conversion may renumber its input.
  qmol::Molecule_Type work = m;
  qmol::Molecule_Type result;
  qmol::Reset_Error_Molecules();
  qmol::Change_Molecule_Coordinates(work, std::string(1, kind), cell ? &*cell : nullptr, &result);
  // Numbers of the block too large for the conversion (a distance of 1e30 squared) give
  // coordinates that are no numbers: refused, not listed.
  bool finite = !qmol::Molecule_Error;
  for (int a = 0; finite && a < result.N_Atoms && a < static_cast<int>(result.Atom_Coord.size()); ++a)
    for (float x : result.Atom_Coord[a]) finite = finite && std::isfinite(x);
  if (!qmol::Molecule_Error && !finite) {
    qmol::Molecule_Error = true;
    qmol::Molecule_Error_Message = "Molecule " + std::to_string(k + 1) +
                                   ": the conversion gives coordinates that are not finite numbers; check the "
                                   "numbers of its block";
    refusals.not_finite = true;
  }
  if (qmol::Molecule_Error) {
    qm::Error_Message(qmol::Molecule_Error_Message);
    qm::Error_Message(qmol::Molecule_Error_Message, listing);
    if (!(kind == 'F' && !m.In_Crystal)) ++refusals.refused;
    return;
  }
  Report(result, listing);
  if (kind == 'Z') Warn_Torsions_Turning_Both_Sides(result, listing);
}

// The molecule blocks of the open file one after another, up to ten: the reader starts on the
// header line found here. A first block that does not read stops the run; a later one ends the
// list, the molecules before it kept, and its reason is returned (empty when no block failed).
std::string Read_Molecule_Blocks(int unit, std::vector<qmol::Molecule_Type>& molecules) {
  std::string line;
  while (static_cast<int>(molecules.size()) < Max_Molecules && qsys::Read_Record(unit, line) == 0) {
    if (!Opens_Block(line)) continue;
    qsys::Backspace_Unit(unit);
    qmol::Molecule_Type m;
    qmol::read_molecule(unit, m);
    if (qmol::Molecule_Error) {
      if (molecules.empty()) {
        qm::Error_Message("  Error in read_molecule: " + qmol::Molecule_Error_Message);
        qm::Stop_Converter(1);
      }
      return "Molecule " + std::to_string(molecules.size() + 1) + " is not read: " + qmol::Molecule_Error_Message;
    }
    molecules.push_back(std::move(m));
  }
  return {};
}

// Why the templates are incomplete, empty when they are whole.
std::string Incompleteness(const Refusals& refusals, bool unread) {
  std::string why;
  const auto add = [&why](const std::string& part) { why += (why.empty() ? "" : "; ") + part; };
  if (refusals.not_finite) add("a conversion gave no finite coordinates");
  if (refusals.refused > 0)
    add(std::to_string(refusals.refused) + " description(s) refused, the reasons in their places");
  if (unread) add("a molecule block does not read");
  return why;
}

// The run; it ends the program itself (Stop_Converter).
int Run(int argc, char** argv) {
  if (argc < 2) {
    qm::Error_Message("Usage: brennic code (the molecules are read from code.xtd)");
    qm::Stop_Converter(1);
  }
  const std::string code = Code_Of(argv[1]);
  const std::string input = code + ".xtd";
  const std::string output = code + ".tpcr";

  int in_unit = 0;
  quellix::strings::Get_Free_Logical_Unit(in_unit);
  qsys::Open_Options read_only;
  read_only.status = qsys::File_Status::Old;
  read_only.action = qsys::File_Action::Read;
  if (qsys::Open_Unit(in_unit, input, read_only) != 0) {
    qm::Error_Message("The file " + input + " cannot be opened");
    qm::Stop_Converter(1);
  }

  std::vector<qmol::Molecule_Type> molecules;
  const std::string unread = Read_Molecule_Blocks(in_unit, molecules);
  qsys::Close_Unit(in_unit);
  if (molecules.empty()) {
    qm::Error_Message("No molecule block (MOLE or MOLEX) in " + input);
    qm::Stop_Converter(1);
  }
  std::string cell_refusal;
  const std::optional<quellix::metrics::Cell_Type> cell = Read_Cell(input, cell_refusal);

  int listing = 0;
  quellix::strings::Get_Free_Logical_Unit(listing);
  qsys::Open_Options replace;
  replace.status = qsys::File_Status::Replace;
  replace.action = qsys::File_Action::Write;
  if (qsys::Open_Unit(listing, output, replace) != 0) {
    qm::Error_Message("The file " + output + " cannot be written");
    qm::Stop_Converter(1);
  }

  Refusals refusals;
  for (std::size_t k = 0; k < molecules.size(); ++k) {
    qmol::Molecule_Type& m = molecules[k];
    Both_Info("Molecule " + std::to_string(k + 1) + " as read", listing);
    Report(m, listing);
    if (m.Coordinates_Type == "Z") Warn_Torsions_Turning_Both_Sides(m, listing);
    for (const char kind : std::string("CFSZ")) {
      if (m.Coordinates_Type == std::string(1, kind)) continue;
      Both_Info("Molecule " + std::to_string(k + 1) + " in " +
                    (kind == 'C'   ? "Cartesian"
                     : kind == 'F' ? "fractional"
                     : kind == 'S' ? "spherical"
                                   : "Z-matrix") +
                    " coordinates",
                listing);
      if (kind == 'F' && !cell) {
        const std::string why =
            cell_refusal.empty() ? "No CELL line in " + input + ": no fractional coordinates" : cell_refusal;
        qm::Error_Message(why);
        qm::Error_Message(why, listing);
        if (!cell_refusal.empty()) ++refusals.refused;
        continue;
      }
      List_Converted(m, k, kind, cell, listing, refusals);
    }
  }
  // The block that ended the list, after the molecules before it.
  if (!unread.empty()) {
    qm::Error_Message(unread);
    qm::Error_Message(unread, listing);
  }
  if (qsys::Close_Unit(listing) != 0) {
    qm::Error_Message("The file " + output + " could not be written whole");
    qm::Stop_Converter(1);
  }
  if (const std::string why = Incompleteness(refusals, !unread.empty()); !why.empty()) {
    qm::Error_Message("The templates of " + output + " are incomplete: " + why);
    qm::Stop_Converter(1);
  }
  qm::Info_Message("Rigid-body templates written to " + output);
  // The fractional form of a molecule not placed in a crystal, which cannot be made, is said in
  // its place; the run has still finished.
  qm::Stop_Converter(0);
}

}  // namespace

int main(int argc, char** argv) {
  return quellix::system::Run_Guarded_Main([&] { return Run(argc, argv); });
}
