// Atom lines of rigid-body phases: free atoms, first atoms of molecules and further molecule
// atoms told apart by their labels, with the conversions of internal coordinates and angle units.
#include <cmath>
#include <cstdlib>

#include "math3d/rotations.h"
#include "pcr/atom_line_support.h"
#include "model/pcr_phase_model.h"
#include "pcr/phase_line_input.h"
#include "pcr/phase_readers.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace tarnvale {

namespace qs = quellix::strings;
namespace sys = quellix::system;
namespace m3 = quellix::math3d;

namespace {

constexpr double Degrees_Per_Radian = 57.29577951308232;

bool Is_Nonzero_Digit(char c) { return c >= '1' && c <= '9'; }

float To_Degrees(float v) { return static_cast<float>(static_cast<double>(v) * Degrees_Per_Radian); }

// The internal coordinates of a molecule atom in the system its KIND asks for.
void Convert_Internal_Coordinates(PCR_Atom_Type& atom) {
  auto& p = atom.Atom_Par;
  const std::string_view mode = atom.Vek >= 1 ? "D" : "";
  Vec3f v{p[apar::Dm_In], p[apar::TheIn], p[apar::PhiIn]};
  Vec3f cart{};
  switch (atom.Mag) {
    case -1:
      m3::Spherical_to_Cartesian_Point(v[0], v[1], v[2], cart, mode);
      v = cart;
      break;
    case -2:
      m3::Spherical_to_Cartesian_Point(v[0], v[1], v[2], cart, mode);
      m3::Cartesian_to_Cylindrical_Point(cart, v[0], v[1], v[2], mode);
      break;
    case -10:
      cart = v;
      m3::Cartesian_to_Spherical_Point(cart, v[0], v[1], v[2], mode);
      break;
    case -12:
      cart = v;
      m3::Cartesian_to_Cylindrical_Point(cart, v[0], v[1], v[2], mode);
      break;
    case -20:
      m3::Cylindrical_to_Cartesian_Point(v[0], v[1], v[2], cart, mode);
      m3::Cartesian_to_Spherical_Point(cart, v[0], v[1], v[2], mode);
      break;
    case -21:
      m3::Cylindrical_to_Cartesian_Point(v[0], v[1], v[2], cart, mode);
      v = cart;
      break;
    default: return;
  }
  p[apar::Dm_In] = v[0];
  p[apar::TheIn] = v[1];
  p[apar::PhiIn] = v[2];
}

// Angles written in radians (negative DEG) turned into degrees: the orientation of a first atom,
// and the angles among the internal coordinates of the written KIND.
void Convert_Angle_Units(PCR_Atom_Type& atom, bool first_atom) {
  auto& p = atom.Atom_Par;
  if (first_atom) {
    p[apar::ThRGB] = To_Degrees(p[apar::ThRGB]);
    p[apar::PhRGB] = To_Degrees(p[apar::PhRGB]);
    p[apar::ChRGB] = To_Degrees(p[apar::ChRGB]);
  }
  switch (atom.Mag) {
    case -20:
    case -10:
    case 0:
    case 3:
      p[apar::TheIn] = To_Degrees(p[apar::TheIn]);
      p[apar::PhiIn] = To_Degrees(p[apar::PhiIn]);
      break;
    case -12:
    case -2:
    case 2: p[apar::TheIn] = To_Degrees(p[apar::TheIn]); break;
    default: break;
  }
}

// A Z-matrix group (P6 4 on its first atom) gives every atom a distance, a bond angle and a
// torsion angle, the spherical kind of internal coordinates (KIND 0 or 3), whose two angles DEG
// puts in degrees. Under the Cartesian or cylindrical KIND the angles would stay what the
// writer and the set-up take that KIND's values for, and the group would be built as another
// molecule (degrees taken as radians): such a group is refused where its KIND is read.
// KIND names the system of the internal coordinates, 0 to 3, or asks for a conversion between the
// first three on reading.
bool Kind_Is_Known(int kind) {
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case -1:
    case -2:
    case -10:
    case -12:
    case -20:
    case -21: return true;
    default: return false;
  }
}

bool Zmatrix_Kind_Fits(const PCR_Atom_Type& first) {
  if (std::abs(std::lround(first.Atom_Par[apar::P6])) != 4) return true;
  return first.Mag == 0 || first.Mag == 3;
}

}  // namespace

bool Check_No_Digits(std::string_view text, int length) {
  const std::string_view t = text.substr(0, std::min<std::size_t>(text.size(), std::max(length, 0)));
  const int last = qs::Len_Trim(t);
  for (int i = 0; i < last; ++i)
    if (Is_Nonzero_Digit(t[i])) return false;
  return true;
}

bool Check_Digit_One(std::string_view text, int length) {
  const std::string t =
      qs::Fit_Text(text.substr(0, std::min<std::size_t>(text.size(), std::max(length, 0))), std::max(length, 3));
  const int last = qs::Len_Trim(t);
  int start = 0;
  if (Is_Nonzero_Digit(t[1])) {
    start = 2;
  } else if (Is_Nonzero_Digit(t[2])) {
    start = 3;
  } else {
    return false;
  }
  if (last < start) return false;
  int number = 0;
  const std::string digits = t.substr(start - 1, last - start + 1);
  return sys::Read_List(digits, number) == 0 && number == 1;
}

void Read_Rigid_Body_Atom_Lines(int ph, int nat, int s) {
  int molecule = 0;  // entry of the first atom of the current molecule
  for (int i = 1; i <= nat; ++i) {
    const int a = s + i;
    PCR_Atom_Type& atom = PCR_Atoms[a];
    auto& p = atom.Atom_Par;
    auto& c = atom.Atom_Codes;
    atom.N_t = 0;
    if (!Read_Data_Line("64ffffffffi", atom.Atom, atom.Typ, p[apar::X], p[apar::Y], p[apar::Z], p[apar::Biso],
                        p[apar::Occ], p[apar::P6], p[apar::ThRGB], p[apar::PhRGB], atom.Spc))
      return;
    Take_Atom_Comment(a);
    const std::string label = qs::Fit_Text(atom.Atom, 8);
    const bool free_atom = Check_No_Digits(label, 8);
    const bool first_atom = !free_atom && Check_Digit_One(label, 8);
    if (free_atom) {
      // N_t is read as a real: one that rounds outside the integers is a bad value of the line.
      const double n_t = p[apar::P6];
      if (!(n_t > -2147483648.5 && n_t < 2147483647.5)) {
        Set_PCR_Error_At(
            100, qs::FindFMT_Line_Number,
            {" Error reading the values of the line:", std::string(qs::Trim_Right(PCR_Decoder.Line.substr(0, 130)))});
        return;
      }
      atom.N_t = static_cast<int>(std::lround(n_t));
      if (!Read_Data_Line("ffffff", c[apar::X], c[apar::Y], c[apar::Z], c[apar::Biso], c[apar::Occ])) return;
      if (atom.N_t == 2) {
        if (!Read_Beta_Block(a)) return;
      } else if (std::abs(atom.N_t) == 4 || std::abs(atom.N_t) == 5) {
        if (!Read_Form_Factor_Rounds(a, 2)) return;
        if (atom.Typ == "SASH") {
          Read_SASH_Block(a);
          if (Reading_Failed()) return;
        }
        if (atom.N_t == 5 && !Read_Beta_Block(a)) return;
      }
      atom.Vek = 0;
      atom.Mag = 0;
    } else if (first_atom) {
      if (!Read_Data_Line("ffffffff", c[apar::X], c[apar::Y], c[apar::Z], c[apar::Biso], c[apar::Occ], c[apar::P6],
                          c[apar::ThRGB], c[apar::PhRGB]))
        return;
      if (!Read_Data_Line("ffffffffii", p[apar::Dm_In], p[apar::TheIn], p[apar::PhiIn], p[apar::X_RGB], p[apar::Y_RGB],
                          p[apar::Z_RGB], p[apar::ChRGB], p[apar::P16], atom.Vek, atom.Mag))
        return;
      // Any other value names no system: its group is placed by spherical coordinates, as the
      // searches and the refinement alike place it, and the screen says so.
      if (!Kind_Is_Known(atom.Mag))
        Write_Screen_Message(" Warning!!, KIND " + std::to_string(atom.Mag) + " of the group of " +
                             std::string(qs::Trim_Right(atom.Atom)) + " names no system: taken as spherical!");
      if (!Zmatrix_Kind_Fits(atom)) {
        Set_Reader_Error(
            " The Z-matrix group of " + std::string(qs::Trim_Right(atom.Atom)) + " (P6 4) has KIND " +
                std::to_string(atom.Mag) +
                ", not 0 or 3: it holds distances, bond angles and torsion angles. Phase: " + Int_Text(ph, 3),
            Check_Line_Message());
        return;
      }
      molecule = a;
      if (!Read_Data_Line("fffffff", c[apar::Dm_In], c[apar::TheIn], c[apar::PhiIn], c[apar::X_RGB], c[apar::Y_RGB],
                          c[apar::Z_RGB], c[apar::ChRGB]))
        return;
    } else {
      if (molecule == 0) {
        Set_Reader_Error(" The molecule atom " + atom.Atom +
                             " comes before the first atom of its molecule. Phase: " + Int_Text(ph, 3),
                         Check_Line_Message());
        return;
      }
      atom.Mag = PCR_Atoms[molecule].Mag;
      atom.Vek = PCR_Atoms[molecule].Vek;
      // The three numbers after the occupancy are the atom's connectivity (the atoms a Z-matrix
      // places it from), atom numbers that the file gives as integers: 9.99949 was taken as 9
      // and written back as 10, the atom itself, which the next run refused.
      for (const int k : {apar::Connectivity_1, apar::Connectivity_2, apar::Connectivity_3}) {
        if (p[k] == std::nearbyint(p[k]) && std::fabs(p[k]) < 1.0e6f) continue;
        Set_Reader_Error(" The connectivity of the molecule atom " + std::string(qs::Trim_Right(atom.Atom)) + " (" +
                             sys::Write_Format("(f0.5)", p[k]) + ") is not an atom number. Phase: " + Int_Text(ph, 3),
                         Check_Line_Message());
        return;
      }
      if (!Read_Data_Line("ffffffff", c[apar::X], c[apar::Y], c[apar::Z], c[apar::Biso], c[apar::Occ])) return;
      if (!Read_Data_Line("ffffffff", p[apar::Dm_In], p[apar::TheIn], p[apar::PhiIn])) return;
      if (!Read_Data_Line("fffffff", c[apar::Dm_In], c[apar::TheIn], c[apar::PhiIn])) return;
    }
    Warn_Coordinates(ph, a, true);
    Warn_Biso_And_Occupation(a);
    if (!free_atom) {
      if (atom.Mag < 0) Convert_Internal_Coordinates(atom);
      if (atom.Vek < 0) Convert_Angle_Units(atom, first_atom);
    }
  }
  // The conversions are done: KIND names the system the coordinates are now in, DEG is positive.
  for (int i = 1; i <= nat; ++i) {
    PCR_Atom_Type& atom = PCR_Atoms[s + i];
    atom.Vek = std::abs(atom.Vek);
    switch (atom.Mag) {
      case -21:
      case -1: atom.Mag = 1; break;
      case -20:
      case -10: atom.Mag = 0; break;
      case -12:
      case -2: atom.Mag = 2; break;
      default: break;
    }
  }
}

}  // namespace tarnvale
