// The VESTA file that opens a structure file of the suite in the outside viewer VESTA (its text
// format, version 3.1.9): the structures to import, the drawing box, the bond search and the
// style, with the optional density import and vector arrows of the symmetry-mode files.
#pragma once

#include <string>
#include <vector>

namespace tarnvale::exchange {

// One SBOND entry: "A  B   dmin dmax" (species and distance limits) and whether its first species
// is the centre of a polyhedron.
struct VESTA_Bond {
  std::string Text;
  bool Polyhedron = false;
};

struct VESTA_File_Spec {
  std::string Title;
  std::vector<std::string> Imports;  // IMPORT_STRUCTURE names
  bool Import_Density = false;       // "IMPORT_DENSITY 1"
  std::string Bound;                 // the box text; empty gives the default box
  std::vector<VESTA_Bond> Bonds;
  bool Polyhedra = false;  // POLYS switch
  // Vector arrows (symmetry-mode files): VECTR entries already laid out, VECTT lines, the scale.
  bool Vectors = false;
  std::vector<std::string> Vector_Lines;
  std::vector<std::string> Vector_Types;
  double Vector_Scale = 0.0;
};

// One arrow of the VECTR block: its number, components, the kind flag VESTA reads after them and
// the atom (its number in the imported structure) it is drawn at.
struct VESTA_Vector {
  int Number = 0;
  double Components[3] = {0.0, 0.0, 0.0};
  int Flag = 0;
  int Atom = 0;
};
// The VECTR entry of an arrow: the number, components and flag, the atom record and its
// terminator (three lines). The atom number is written as a number of its own whatever its size.
std::vector<std::string> VESTA_Vector_Entry(const VESTA_Vector& v);

// The default box of the drawing.
inline constexpr const char* Default_VESTA_Bound = "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ";

// The bond text of a "CONN" instruction (the text after CONN): the first two characters of its
// first word, two blanks, the second word and a blank, two blanks and the rest.
std::string VESTA_Bond_Text(const std::string& after_conn);

// Reads viewer commands (ORX_CMD texts, each possibly holding several commands separated by
// ";"): the text after "BOX" of the first command holding it is the box, each "CONN" command a
// bond, each "POLY" command a polyhedron centre (its first two characters) and the POLYS switch.
// The commands are read from a copy: the caller's text is left as it was.
void Read_VESTA_Commands(const std::vector<std::string>& commands, VESTA_File_Spec& spec);

// The lines of the file.
std::vector<std::string> VESTA_Lines(const VESTA_File_Spec& spec);

// Writes the file (replacing it); returns the I/O status, 0 when written.
int Write_VESTA(const std::string& file_name, const VESTA_File_Spec& spec);

// The VESTA file of a program and the structure file it imports.
struct VESTA_Names {
  std::string Vesta;
  std::string Structure;
};
// The stacking-faults program: <stem>_flts.vesta on <stem>_flts.cif, the stem being the base name
// when files are replaced, else the file code.
VESTA_Names Stacking_VESTA_Names(const std::string& base_name, const std::string& file_code, bool replace_files);
// The structure optimizer: <code>.vesta on <code>_gen.cif.
VESTA_Names Optimizer_VESTA_Names(const std::string& code);
// The molecular PDF program: <base>.vesta on <base>.cif.
VESTA_Names PDF_VESTA_Names(const std::string& base_name);

// The VESTA file of a program from its title and its viewer commands (read from a copy; the
// caller's text stays for later calls); returns the I/O status, which the caller reports.
int Write_Viewer_VESTA(const VESTA_Names& names, const std::string& title, const std::vector<std::string>& commands);

}  // namespace tarnvale::exchange
