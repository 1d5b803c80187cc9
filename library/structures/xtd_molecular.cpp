// Reading of the molecules of a keyword structure file.
#include "structures/xtd_molecular.h"

#include <algorithm>

#include "geometry/geometry_error.h"
#include "geometry/rotation_angles.h"
#include "molecules/molecule_blocks.h"
#include "molecules/orientation.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"
#include "structures/structure_file_frame.h"
#include "structures/xtd_reader.h"

namespace quellix::structures {
namespace {

// The line moved left and in upper case.
std::string Upper_Moved(const std::string& line) {
  std::string text = strings::Make_Upper_Case(line);
  strings::Adjust_Left(text);
  return text;
}

// A molecule header: a line that, moved left, opens with MOLE (MOLE or MOLEX), as the block
// reader itself recognises one.
bool Is_Header(const std::string& upper) { return upper.compare(0, 4, "MOLE") == 0; }

// XYZ_FRAME x1 y1 z1 x2 y2 z2 x3 y3 z3: the molecule's frame from three points; the third is
// its centre. A line without nine readable numbers is passed over.
void Apply_Frame(const std::string& upper, const metrics::Cell_Type& cell, molecules::Molecule_Type& mol) {
  std::vector<float> reals(10, 0.0f);
  std::vector<int> integers(10, 0);
  int count = 0;
  strings::GETNUM(upper.size() > 9 ? upper.substr(9) : std::string(), reals, integers, count);
  if (strings::String_Error_Flag || count != 9) return;
  const Vec3f p1{reals[0], reals[1], reals[2]}, p2{reals[3], reals[4], reals[5]}, p3{reals[6], reals[7], reals[8]};
  float phi = 0, theta = 0, chi = 0;
  Mat3f frame{};
  geometry::Reset_Error_Geometry();
  geometry::Get_Frame_Angles_From_Points(p1, p2, p3, cell.Cr_Orth_cel, phi, theta, chi, &frame, "D");
  if (geometry::Err_Geometry) {
    // Coincident or collinear points fix no frame.
    Set_Error_Formats("XYZ_FRAME of molecule " + std::string(strings::Trim_Right(mol.Name)) + ":" +
                      geometry::Err_Geometry_Mess);
    return;
  }
  mol.Orient_Angles = {phi, theta, chi};
  mol.Centre = p3;
  molecules::Build_Orientation_Matrix(mol.Angles_Type, phi, theta, chi, mol.Euler_Matrix);
  mol.In_Crystal = true;
  mol.Euler_Matrix_Set = true;
}

}  // namespace

void Read_XTD_Molecular_Crystal(const std::vector<std::string>& lines, int nlines,
                                molecules::Molecular_Crystal_Type& molcrys, std::optional<int> phase_number) {
  int first = 0, last = 0;
  Locate_XTD_Phase_Block(lines, nlines, phase_number, first, last);
  last = std::min(last, static_cast<int>(lines.size()) - 1);

  int headers = 0;
  for (int i = first; i <= last; ++i)
    if (Is_Header(Upper_Moved(lines[i]))) ++headers;
  if (headers == 0) return;

  molcrys.Mol.assign(headers, molecules::Molecule_Type{});
  molcrys.N_Mol = 0;
  int current = first;
  for (int k = 0; k < headers; ++k) {
    while (current <= last && !Is_Header(Upper_Moved(lines[current]))) ++current;
    if (current > last) break;
    molecules::Molecule_Type& mol = molcrys.Mol[k];
    molecules::Read_Molecule_Lines(lines, current, last, mol);
    if (molecules::Molecule_Error) {
      Set_Error_Formats(molecules::Molecule_Error_Message);
      return;
    }
    Reset_Error_Formats();
    molcrys.N_Mol = k + 1;
    // Up to the next header: an XYZ_FRAME line places this molecule.
    for (++current; current <= last; ++current) {
      const std::string upper = Upper_Moved(lines[current]);
      if (Is_Header(upper)) break;
      if (upper.compare(0, 9, "XYZ_FRAME") == 0) {
        Apply_Frame(upper, molcrys.Cell, mol);
        if (Err_Formats) return;
        ++current;
        break;
      }
    }
  }
}

}  // namespace quellix::structures
