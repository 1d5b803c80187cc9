/*
 * Turns the scene held in the shared model objects into keyword lines and saves them as a scene
 * file. Scene_File_Lines builds the whole text in memory from those objects and the orientation
 * passed in, calling the atom, bond, magnetic and polyhedra writers in turn, each of which appends
 * to the same list. Write_Scene_File turns down a file that is open in the program, then builds
 * the lines, and only then opens the file and writes them. The space group is saved as its symbol
 * where that gives the same operators back, and otherwise as operator texts.
 */
#include "scene_writer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "quaternions.h"
#include "scene_model.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace orrimex {

namespace qs = quellix::strings;
namespace sys = quellix::system;
using sys::Write_Format;

namespace {

// Both results are ten characters long, so a line has the same length whether or not the object is
// hidden.
std::string Hidden_Flag(bool hidden) { return hidden ? " NODISPLAY" : "          "; }
std::string Name_10(std::string_view name) { return qs::Fit_Text(name, 10); }
std::string Species_2(std::string_view species) { return qs::Fit_Text(species, 2); }

// Rotations must match exactly, while translations are compared modulo whole lattice steps.
bool Same_Operator(const quellix::spacegroups::Symmetry_Operator_Type& a,
                   const quellix::spacegroups::Symmetry_Operator_Type& b) {
  if (a.Rotation != b.Rotation) return false;
  for (int i = 0; i < 3; ++i) {
    const float d = a.Translation[i] - b.Translation[i];
    // Taking off the nearest whole number leaves the fractional difference: 0.75 against -0.25
    // gives d = 1, which leaves 0 and counts as equal, while 0.5 against 0.25 leaves 0.25 and does
    // not. The tolerance absorbs rounded thirds such as 0.3333.
    if (std::fabs(d - std::nearbyint(d)) > 1e-3f) return false;
  }
  return true;
}

// Values the scene file gives (cell, box, k, bond limits, radii, moment scales) in fields of
// `width` columns with `decimals`, each with the few more decimals that give it back to a
// millionth of itself where the field would round it, and always after a blank: a k of 0.12345 in
// four decimals was saved 0.1235, a cell edge of 5.43102 as 5.4310 and a bond limit of 2.4125 as
// 2.413, so that a scene read and saved moved them, and a limit of 10 filled its field and ran into
// the one before it.
std::string Kept_Fields(std::initializer_list<float> values, int width, int decimals) {
  return quellix::system::Write_Fixed_Fields_Within_A_Millionth(values, width, decimals);
}

// x, y and z in F9.5; a coordinate too wide for it (a molecule far from the origin) is written
// in full after a blank instead of as asterisks, so that it reads back. The positions are those
// the viewer placed, which carry the float noise of their operators (0.1000004), so that they keep
// the field's decimals, as the magnetic components and the orientation do.
std::string Coordinates(const Vec3f& x) {
  std::string text;
  for (int i = 0; i < 3; ++i) {
    std::string field = Write_Format("(f9.5)", x[i]);
    // F9.5 holds 999.99999 at most; 1000.0 needs ten columns and comes back as asterisks, so it is
    // written again as a blank and "1000.00000".
    if (field.find('*') != std::string::npos) field = Write_Format("(1x,f0.5)", x[i]);
    text += field;
  }
  return text;
}

}  // namespace

// Tells whether the symbol alone is enough to save the space group. It builds a group from the
// symbol and compares it with the scene's; false means that the operators themselves have to be
// written, and also covers a scene with no group.
bool Symbol_Rebuilds_Group() {
  if (!Scene_Space_Group) return false;
  const auto& g = *Scene_Space_Group;
  const std::string symbol(qs::Trim_Right(g.HM_Symbol));
  // A blank symbol, or "unknown" in any letter case, names no group to build from.
  if (symbol.empty() || qs::Equal_Trimmed(qs::Make_Lower_Case(symbol), "unknown")) return false;
  quellix::spacegroups::Spg_Type rebuilt;
  quellix::spacegroups::Set_SpaceGroup(symbol, rebuilt);
  if (rebuilt.Multiplicity != g.Multiplicity || rebuilt.Operators.size() != g.Operators.size()) return false;
  // The order of the operators may differ, so each one is searched for in the whole rebuilt list.
  // As the counts are already equal, looking in this one direction is enough when the operators
  // are distinct.
  for (const auto& op : g.Operators) {
    if (std::none_of(rebuilt.Operators.begin(), rebuilt.Operators.end(),
                     [&](const auto& r) { return Same_Operator(op, r); }))
      return false;
  }
  return true;
}

void Write_Scene_Atoms(std::vector<std::string>& lines) {
  for (const auto& a : Scene_Atoms) {
    std::string line = "ATOM " + Name_10(a.label) + " " + Species_2(a.species) + Coordinates(a.position);
    // COLOR appears only for an atom with a colour of its own; one coloured from the table is
    // saved without it.
    if (!a.colour_from_table)
      line += Write_Format("(a,4f6.3)", " COLOR", a.colour[0], a.colour[1], a.colour[2], a.colour[3]);
    line += " RADIUS" + Kept_Fields({a.radius}, 6, 3) + Hidden_Flag(a.hidden);
    lines.push_back(line);
  }
}

void Write_Scene_Bonds(std::vector<std::string>& lines) {
  for (const auto& b : Scene_Bonds) {
    // CONN introduces a bond rule between two species, BOND one between two named atoms.
    const std::string head =
        std::string(b.by_species ? "CONN " : "BOND ") + Name_10(b.first_name) + " " + Name_10(b.second_name);
    if (b.own_colour) {
      lines.push_back(head + Kept_Fields({b.minimum, b.maximum}, 7, 3) + " RADIUS" + Kept_Fields({b.radius}, 7, 3) +
                      Write_Format("(a,4f6.3)", " COLOR", b.colour[0], b.colour[1], b.colour[2], b.colour[3]) +
                      Hidden_Flag(b.hidden));
    } else {
      lines.push_back(head + Kept_Fields({b.minimum, b.maximum}, 6, 3) + " RADIUS" + Kept_Fields({b.radius}, 6, 3) +
                      Hidden_Flag(b.hidden));
    }
  }
}

// The braces are written even when there is nothing magnetic to put between them.
void Write_Scene_Magnetic(std::vector<std::string>& lines) {
  lines.emplace_back("{");
  if (Magnetic_Setup) {
    const auto& m = *Magnetic_Setup;
    if (m.lattice_symbol != ' ') lines.push_back(std::string("LATTICE ") + m.lattice_symbol);
    for (const auto& k : m.propagation_vectors) lines.push_back("K " + Kept_Fields({k[0], k[1], k[2]}, 8, 4));
    // Each SYMM line is followed directly by its own MSYM lines, which is what ties them together
    // in the file.
    if (!m.symmetry_operator_texts.empty() && !m.magnetic_operator_texts.empty()) {
      for (std::size_t s = 0; s < m.symmetry_operator_texts.size(); ++s) {
        lines.push_back("SYMM " + qs::Fit_Text(m.symmetry_operator_texts[s], 80));
        // The two lists may differ in length, so an operator beyond the end of the magnetic list
        // gets its SYMM line alone.
        if (s < m.magnetic_operator_texts.size())
          for (const auto& t : m.magnetic_operator_texts[s]) lines.push_back("MSYM " + qs::Fit_Text(t, 80));
      }
    }
  }
  for (const auto& a : Scene_Mag_Atoms) {
    std::string line = "MATOM " + Name_10(a.label) + " " + Species_2(a.species) + Coordinates(a.position) + " SCALE " +
                       Kept_Fields({a.scale}, 5, 2);
    line += a.group ? " GROUP" : "      ";
    // The edge is nested in the envelope: its keywords and the radius are written only for an atom
    // that has both.
    if (a.envelope) {
      const auto& e = a.envelope_colour;
      line += Write_Format("(a,4f5.2)", " ENVELOP ENVELOPCOL ", e[0], e[1], e[2], e[3]);
      if (a.edge) {
        const auto& c = a.edge_colour;
        line += Write_Format("(a,4f5.2,a,f5.2)", " EDGE EDGECOL ", c[0], c[1], c[2], c[3], " RADIUS ", a.radius);
      }
    }
    lines.push_back(line + Hidden_Flag(a.hidden));
    // The SKP lines follow the MATOM line they belong to. The seven F9.3 fields are the three real
    // parts of Sk, then the three imaginary parts, then the phase.
    for (const auto& f : a.fourier) {
      lines.push_back(Write_Format("(a,2i3,7f9.3,a,4f6.3)", "SKP ", f.k_index, f.operator_set, f.Sk[0].real(),
                                   f.Sk[1].real(), f.Sk[2].real(), f.Sk[0].imag(), f.Sk[1].imag(), f.Sk[2].imag(),
                                   f.phase, " COLOR ", f.colour[0], f.colour[1], f.colour[2], f.colour[3]));
    }
  }
  lines.emplace_back("}");
}

void Write_Scene_Polyhedra(std::vector<std::string>& lines) {
  for (const auto& p : Scene_Polyhedra) {
    // A group with no polyhedra built has no first one to take the colours from, and front() on an
    // empty vector is undefined.
    if (p.polyhedra.empty()) continue;
    // One POLY line stands for the whole group, so its colour, edges and edge width come from the
    // first polyhedron.
    const auto& first = p.polyhedra.front();
    std::string line =
        "POLY " + Name_10(p.label) +
        Write_Format("(a,4f6.3)", " COLOR", first.colour[0], first.colour[1], first.colour[2], first.colour[3]);
    if (first.draw_edges)
      line +=
          Write_Format("(a,3f6.3)", " EDGE EDGECOL", first.edge_colour[0], first.edge_colour[1], first.edge_colour[2]);
    line += Write_Format("(a,f6.3)", " RADIUS", first.edge_width);
    lines.push_back(line + Hidden_Flag(p.hidden));
  }
}

std::vector<std::string> Scene_File_Lines(const std::array<float, 4>& orientation) {
  std::vector<std::string> lines;
  const auto& k = Background_Colour;
  lines.push_back(Write_Format("(a,4f7.3)", "BKG", k[0], k[1], k[2], k[3]));
  if (Scene_Cell) {
    const auto& c = *Scene_Cell;
    lines.push_back("CELL " + Kept_Fields({c.a, c.b, c.c, c.alpha, c.beta, c.gamma}, 10, 4) +
                    Write_Format("(a,4f7.3)", " COLOR", c.colour[0], c.colour[1], c.colour[2], c.colour[3]) +
                    (c.multiple ? " MULTIPLE" : "         ") + Hidden_Flag(c.hidden));
  }
  if (Scene_Box) {
    const auto& b = *Scene_Box;
    lines.push_back("BOX" + Kept_Fields({b[0], b[1], b[2], b[3], b[4], b[5]}, 8, 3));
  }
  float angle = 0;
  Vec3f axis{};
  // The view is saved as a rotation angle and an axis, not as the four quaternion components.
  Quaternion_To_Axis_Angle(orientation, angle, axis);
  lines.push_back(Write_Format("(a,f9.3,3f9.5)", "ROTAX ", angle, axis[0], axis[1], axis[2]));
  if (Molecule_Mode) lines.emplace_back("MOLECULE");
  if (Arrow_Displacement == 0.0f) lines.emplace_back("ARROW_DISP");
  if (Scene_Space_Group) {
    const auto& g = *Scene_Space_Group;
    // One SPACEG line is enough if the symbol reproduces the group; otherwise each operator text
    // gets its own GENR line, so that a setting the symbol does not describe is kept.
    if (Symbol_Rebuilds_Group()) {
      lines.push_back("SPACEG " + qs::Fit_Text(qs::Trim_Right(g.HM_Symbol), 20));
    } else {
      for (const auto& t : g.Operator_Texts) lines.push_back("GENR " + std::string(qs::Trim_Right(t)));
    }
  }
  Write_Scene_Atoms(lines);
  Write_Scene_Bonds(lines);
  Write_Scene_Magnetic(lines);
  Write_Scene_Polyhedra(lines);
  return lines;
}

// Returns true only if every record and the close succeeded; otherwise message says why.
bool Write_Scene_File(std::string_view file_name, const std::array<float, 4>& orientation, std::string& message) {
  message.clear();
  // Only the first 512 characters of the name count, and trailing blanks are dropped before it is
  // compared or opened.
  const std::string name(qs::Trim_Right(file_name.substr(0, std::min<std::size_t>(file_name.size(), 512))));
  bool open_here = std::any_of(Files_Being_Edited.begin(), Files_Being_Edited.end(),
                               [&](const std::string& f) { return qs::Equal_Trimmed(f, name); });
  // Besides the list of edited files, units 1 to 499 are searched for one connected to this name;
  // the loop ends at the first match.
  for (int u = 1; u <= 499 && !open_here; ++u) open_here = sys::Is_Unit_Connected(u) && sys::Unit_File_Name(u) == name;
  if (open_here) {
    message = " The file is being edited! Please close the file before saving!";
    return false;
  }
  // The text is complete before the open, because opening with Replace discards the old contents.
  const std::vector<std::string> lines = Scene_File_Lines(orientation);
  int unit = -1;
  qs::Get_Free_Logical_Unit(unit);
  // The unit starts at -1, so a search that leaves it negative is reported as a failed open
  // without trying one.
  if (unit < 0 || sys::Open_Unit(unit, name, {sys::File_Status::Replace, sys::File_Action::Write}) != 0) {
    message = (" Error opening the file " + name).substr(0, 80);
    return false;
  }
  bool ok = true;
  // The write stands before "&& ok" so that it runs for every line; the other way round, the first
  // failure would skip the rest.
  for (const auto& l : lines) ok = sys::Write_Record(unit, l) == 0 && ok;
  // The close runs even after a failed write, so the unit is released, and its own failure counts
  // as well.
  ok = sys::Close_Unit(unit) == 0 && ok;
  if (!ok) message = (" Error writing the file " + name).substr(0, 80);
  return ok;
}

}  // namespace orrimex
