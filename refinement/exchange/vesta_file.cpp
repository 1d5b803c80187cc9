/*
 * Builds the text of a VESTA file from a spec and writes it. Write_Viewer_VESTA shows the usual
 * path: a fresh spec gets its title and structure name, Read_VESTA_Commands fills in box, bonds
 * and polyhedra from the viewer commands, and VESTA_Lines lays out the blocks in a fixed order.
 * Density import and vector arrows appear only when the spec asks for them, and the viewer
 * commands do not set them. The imported structure file is named here but not written.
 */
#include "exchange/vesta_file.h"

#include "exchange/cif_report.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"

namespace tarnvale::exchange {

namespace {

// Splits viewer-command texts at ";" into single commands.
std::vector<std::string> Single_Commands(const std::vector<std::string>& commands) {
  std::vector<std::string> out;
  for (const std::string& text : commands) {
    std::size_t start = 0;
    // The test lets start equal the text length, as happens after a closing ";". That last piece
    // is empty and is dropped, like the one between two adjacent semicolons.
    while (start <= text.size()) {
      const std::size_t end = text.find(';', start);
      const std::string piece(quellix::strings::Trim_Blanks(
          text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
      if (!piece.empty()) out.push_back(piece);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> VESTA_Vector_Entry(const VESTA_Vector& v) {
  using quellix::system::Write_Format;
  const std::string head =
      Write_Format("(i3,3f10.5,i3)", v.Number, static_cast<float>(v.Components[0]), static_cast<float>(v.Components[1]),
                   static_cast<float>(v.Components[2]), v.Flag);
  // Numbers from 1000 up do not fit a three-column field, so they are written at their full width
  // after a blank: 1234 starts the record as " 1234".
  const std::string atom = Write_Format(v.Atom < 1000 ? "(i3,a)" : "(1x,i0,a)", v.Atom, "  0  0  0  0");
  return {head + " ", atom, "  0  0  0  0  0"};
}

std::string VESTA_Bond_Text(const std::string& after_conn) {
  // "Ca O 0.0 2.5" splits into "Ca", "O" and "0.0 2.5" and comes back as "Ca  O   0.0 2.5". With
  // fewer than three words the missing parts are simply left out.
  const std::string r(quellix::strings::Trim_Blanks(after_conn));
  const std::size_t end1 = r.find(' ');
  const std::string w1 = r.substr(0, std::min<std::size_t>(2, end1 == std::string::npos ? r.size() : end1));
  const std::string r2 =
      end1 == std::string::npos ? std::string() : std::string(quellix::strings::Trim_Blanks(r.substr(end1)));
  const std::size_t b = r2.find(' ');
  if (b == std::string::npos) return w1 + "  " + r2;
  return w1 + "  " + r2.substr(0, b + 1) + "  " + r2.substr(b + 1);
}

void Read_VESTA_Commands(const std::vector<std::string>& commands, VESTA_File_Spec& spec) {
  std::vector<std::string> centres;
  std::vector<std::string> bonds;
  bool box_found = false;
  for (const std::string& c : Single_Commands(commands)) {
    // Keywords are searched in an upper-case copy, while the texts are cut from the original at
    // the same offsets, so species names keep their case.
    const std::string u = quellix::strings::Make_Upper_Case(c);
    std::size_t at = u.find("BOX");
    // The first BOX command wins, and its keyword must begin within the first 80 characters; later
    // boxes are ignored.
    if (at != std::string::npos && !box_found && at < 80) {
      spec.Bound = " " + std::string(quellix::strings::Trim_Blanks(c.substr(at + 3)));
      box_found = true;
    }
    at = u.find("CONN");
    if (at != std::string::npos) bonds.push_back(VESTA_Bond_Text(c.substr(at + 4)));
    at = u.find("POLY");
    if (at != std::string::npos) {
      centres.push_back(std::string(quellix::strings::Trim_Blanks(c.substr(at + 4))).substr(0, 2));
      spec.Polyhedra = true;
    }
  }
  // Bonds are matched after all commands have been read, so a POLY command may come before or
  // after the CONN command it belongs to.
  for (const std::string& text : bonds) {
    VESTA_Bond b;
    b.Text = text;
    const std::string first = text.substr(0, 2);
    // Both sides are trimmed because a one-letter species fills its two characters with a blank:
    // "O " from the bond text must equal "O" from the command. Case counts in this comparison.
    for (const std::string& centre : centres)
      if (quellix::strings::Trim_Blanks(centre) == quellix::strings::Trim_Blanks(first)) b.Polyhedron = true;
    spec.Bonds.push_back(b);
  }
}

std::vector<std::string> VESTA_Lines(const VESTA_File_Spec& spec) {
  using quellix::system::Write_Format;
  std::vector<std::string> out = {"#VESTA_FORMAT_VERSION 3.1.9",
                                  " ",
                                  " ",
                                  "CRYSTAL",
                                  "TITLE",
                                  "  " + std::string(quellix::strings::Trim_Blanks(spec.Title)),
                                  " "};
  out.push_back("IMPORT_STRUCTURE");
  for (const std::string& name : spec.Imports) out.push_back(name);
  out.push_back(" ");
  if (spec.Import_Density) {
    out.push_back("IMPORT_DENSITY 1");
    out.push_back(" ");
  }
  out.push_back("BOUND");
  out.push_back(spec.Bound.empty() ? std::string(Default_VESTA_Bound) : spec.Bound);
  out.push_back("  0   0   0   0  0");
  out.push_back("SBOND");
  int n = 0;
  for (const VESTA_Bond& b : spec.Bonds) {
    // Bonds are numbered from 1 in the order of the spec; the third of the five flags marks the
    // first species as a polyhedron centre.
    out.push_back(Write_Format("(I3,A,5I3)", ++n, "  " + std::string(quellix::strings::Trim_Right(b.Text)), 0, 1,
                               b.Polyhedron ? 1 : 0, 0, 1));
  }
  // A line of zeros closes the bond list, and it is written even when there are no bonds.
  out.push_back("  0 0 0 0");
  out.push_back(" ");
  if (spec.Vectors) {
    out.push_back("VECTR");
    // Entries laid out by VESTA_Vector_Entry already end in a zero line of their own; the one
    // after the loop closes the whole block.
    for (const std::string& v : spec.Vector_Lines) out.push_back(v);
    out.push_back("  0  0  0  0  0");
    out.push_back(" ");
    out.push_back("VECTT");
    for (const std::string& t : spec.Vector_Types) out.push_back(std::string(quellix::strings::Trim_Right(t)));
    out.push_back("  0  0  0  0  0");
    out.push_back(" ");
  }
  out.push_back("STYLE");
  out.push_back("MODEL   2  1  0");
  out.push_back("SURFS   0  1  1");
  out.push_back("SECTS  96  0");
  out.push_back(Write_Format("(A,I1)", "POLYS  ", spec.Polyhedra ? 1 : 0));
  if (spec.Vectors) out.push_back(Write_Format("(A,F10.5)", "VECTS  ", static_cast<float>(spec.Vector_Scale)));
  return out;
}

int Write_VESTA(const std::string& file_name, const VESTA_File_Spec& spec) {
  return Write_Text_Lines(file_name, VESTA_Lines(spec));
}

VESTA_Names Stacking_VESTA_Names(const std::string& base_name, const std::string& file_code, bool replace_files) {
  // Trailing blanks are removed before the suffix is added, otherwise they would end up inside the
  // file name.
  const std::string stem(quellix::strings::Trim_Right(replace_files ? base_name : file_code));
  return {stem + "_flts.vesta", stem + "_flts.cif"};
}

VESTA_Names Optimizer_VESTA_Names(const std::string& code) {
  const std::string stem(quellix::strings::Trim_Right(code));
  return {stem + ".vesta", stem + "_gen.cif"};
}

VESTA_Names PDF_VESTA_Names(const std::string& base_name) {
  const std::string stem(quellix::strings::Trim_Right(base_name));
  return {stem + ".vesta", stem + ".cif"};
}

int Write_Viewer_VESTA(const VESTA_Names& names, const std::string& title, const std::vector<std::string>& commands) {
  VESTA_File_Spec spec;
  spec.Title = title;
  spec.Imports = {names.Structure};
  // The spec starts empty here, which matters because reading commands appends bonds and switches
  // polyhedra on but does not clear either.
  Read_VESTA_Commands(commands, spec);
  return Write_VESTA(names.Vesta, spec);
}

}  // namespace tarnvale::exchange
