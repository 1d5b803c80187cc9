// Atom lines of nuclear phases and of nuclear-and-magnetic phases, with the form-factor blocks of
// symmetry-adapted spherical harmonics (SASH) and of multipolar or orbital magnetic models.
#include <cmath>
#include <cstdlib>

#include "pcr/atom_line_support.h"
#include "model/pcr_phase_model.h"
#include "pcr/phase_line_input.h"
#include "pcr/phase_readers.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace qs = quellix::strings;
namespace sys = quellix::system;

namespace {

constexpr int Index_Fields = 36;           // integers on the index line
constexpr int Writer_Pairs_Per_Line = 11;  // "klj" pairs the writer puts on one line

bool Is_Multipole_Type(const std::string& typ) {
  return typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP";
}

// Reads `count` integers of an index line into values (1-based), continuing on the next line
// when the first one is the writer's full line of "klj" pairs.
bool Read_Index_Integers(quellix::Slot_Vector<int>& values, int count, bool pairs) {
  values.Resize(count, 0);
  const int first = std::min(count, Index_Fields);
  std::vector<sys::Format_Target> targets;
  for (int i = 1; i <= first; ++i) targets.emplace_back(values[i]);
  if (!Read_Data_Line(std::string(Index_Fields, 'i'), targets)) return false;
  const int full = 2 * Writer_Pairs_Per_Line;
  if (!pairs || count <= full || Field_Count(qs::Trim_Right(PCR_Decoder.Line)) != full) return true;
  targets.clear();
  for (int i = full + 1; i <= count; ++i) targets.emplace_back(values[i]);
  return Read_Data_Line(std::string(count - full, 'i'), targets);
}

// The multipole block of atom a: radial exponents and the local frame.
bool Read_Multipole_Block(int ph, int a) {
  PCR_Atom_Type& atom = PCR_Atoms[a];
  if (Form_Factor_Records.N_Multipole >= Max_Form_Factor_Records) {
    Set_Reader_Error(" Too many atoms with multipolar form factors at atom " + atom.Atom +
                         " of Phase: " + Int_Text(ph, 3) + " # limited to: " + Int_Text(Max_Form_Factor_Records, 3),
                     Check_Line_Message());
    return false;
  }
  atom.Spc = ++Form_Factor_Records.N_Multipole;
  Multipole_Record& rec = Form_Factor_Records.Multipole_Records[Form_Factor_Records.N_Multipole];
  auto& e = rec.Exponents;
  if (!Read_Data_Line("iiiiii", e[1], e[2], e[3], e[4], e[5], e[6])) return false;
  // Angle and axis of the rotation to the local frame, or the neighbours that define it.
  if (Read_Data_Line("ffff", rec.Local_Angle, rec.Local_Axis[0], rec.Local_Axis[1], rec.Local_Axis[2])) {
    rec.Neighbour_Frame = false;
    rec.Neighbour_Line.clear();
  } else {
    // Only a line of the wrong field kinds is tried as a frame of neighbours.
    if (qs::FindFMT_Error_Code < 1 || qs::FindFMT_Error_Code > 12) return false;
    qs::FindFMT_Error_Code = 0;
    const std::string line = PCR_Decoder.Line;
    if (!Check_Data_Text(line, "ii6666")) return false;
    rec.Neighbour_Frame = true;
    rec.Neighbour_Line = std::string(qs::Trim_Right(std::string_view(line).substr(0, 80)));
  }
  if (std::fabs(rec.Local_Axis[0]) + std::fabs(rec.Local_Axis[1]) + std::fabs(rec.Local_Axis[2]) <= 1.0e-7f)
    rec.Local_Axis = Vec3f{0.0f, 0.0f, 1.0f};
  return true;
}

}  // namespace

void Read_SASH_Block(int a) {
  PCR_Atom_Type& atom = PCR_Atoms[a];
  if (Form_Factor_Records.N_SASH >= Max_Form_Factor_Records) {
    Set_Reader_Error(
        " Too many SASH form factors at atom " + atom.Atom + " # limited to: " + Int_Text(Max_Form_Factor_Records, 3),
        Check_Line_Message());
    return;
  }
  atom.Spc = ++Form_Factor_Records.N_SASH;
  SASH_Record& rec = Form_Factor_Records.SASH_Records[Form_Factor_Records.N_SASH];
  float v[9] = {};
  if (!Read_Data_Line("4ifffffffff", rec.SASH_Type, rec.N_Terms, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]))
    return;
  // The nine values fill the matrix column by column.
  float sum = 0.0f;
  for (int k = 0; k < 9; ++k) {
    rec.Rotation[k % 3][k / 3] = v[k];
    sum += std::fabs(v[k]);
  }
  // Tested as a real: a sum beyond the int range (or not a number) is no unit matrix.
  if (sum < 1.0f)
    for (std::size_t k = 0; k < 3; ++k) rec.Rotation[k][k] = 1.0f;
  for (auto& group : rec.Indices) group = {0, 0, 0};
  qs::Change_To_Lower_Case(rec.SASH_Type);
  if (rec.N_Terms < 0 || rec.N_Terms > Max_SASH_Terms) {
    Set_Reader_Error(
        " Wrong number of SASH terms for atom " + atom.Atom + " # limited to: " + Int_Text(Max_SASH_Terms, 3),
        Check_Line_Message());
    return;
  }
  const bool ylmp = rec.SASH_Type == "ylmp";
  const bool klj = rec.SASH_Type == "klj";
  if (!ylmp && !klj) {
    Set_Reader_Error(" Error in the type of SASH! allowed types: ylmp or klj ! ");
    return;
  }
  const int per_term = ylmp ? 3 : 2;
  quellix::Slot_Vector<int> values;
  if (!Read_Index_Integers(values, per_term * rec.N_Terms, klj)) return;
  for (int t = 1; t <= rec.N_Terms; ++t)
    for (int k = 0; k < per_term; ++k) rec.Indices[t][k] = values[per_term * (t - 1) + k + 1];
}

void Read_Nuclear_Atom_Lines(int ph, int nat, int s) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  for (int i = 1; i <= nat; ++i) {
    const int a = s + i;
    PCR_Atom_Type& atom = PCR_Atoms[a];
    auto& p = atom.Atom_Par;
    auto& c = atom.Atom_Codes;
    if (!Read_Data_Line("64fffffiiii", atom.Atom, atom.Typ, p[apar::X], p[apar::Y], p[apar::Z], p[apar::Biso],
                        p[apar::Occ], atom.In, atom.Fin, atom.N_t, atom.Spc))
      return;
    Take_Atom_Comment(a);
    Warn_Coordinates(ph, a, true);
    if (!Check_Biso_And_Occupation(a, qs::FindFMT_Line_Number)) return;
    if (!Read_Data_Line("fffff", c[apar::X], c[apar::Y], c[apar::Z], c[apar::Biso], c[apar::Occ])) return;
    const int nt = atom.N_t;
    if (nt == 2 || nt == 3) {
      if (!Read_Beta_Block(a)) return;
    } else if (std::abs(nt) == 4 || std::abs(nt) == 5) {
      if (!Read_Form_Factor_Rounds(a, 2)) return;
      if (atom.Typ == "SASH") {
        Read_SASH_Block(a);
        if (Reading_Failed()) return;
      }
      if (nt == 5 && !Read_Beta_Block(a)) return;
    }
    // Atoms of profile-matching phases are never refined.
    if (std::abs(f.Jbt) == Jbt_Profile_Fixed_Scale || std::abs(f.Jbt) == Jbt_Profile_Variable_Scale)
      atom.Atom_Codes.fill(0.0f);
  }
}

void Read_Nuclear_Magnetic_Atom_Lines(int ph, int nat, int s) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  for (int i = 1; i <= nat; ++i) {
    const int a = s + i;
    PCR_Atom_Type& atom = PCR_Atoms[a];
    auto& p = atom.Atom_Par;
    auto& c = atom.Atom_Codes;
    if (!Read_Data_Line("64iifffffii", atom.Atom, atom.Typ, atom.Mag, atom.Vek, p[apar::X], p[apar::Y], p[apar::Z],
                        p[apar::Biso], p[apar::Occ], atom.N_t, atom.Spc))
      return;
    if (f.Nvk == 0) atom.Vek = 0;
    const int first_line = qs::FindFMT_Line_Number;
    Take_Atom_Comment(a);
    Warn_Coordinates(ph, a, false, false);
    if (!Check_Biso_And_Occupation(a, first_line)) return;
    if (!Read_Data_Line("fffff", c[apar::X], c[apar::Y], c[apar::Z], c[apar::Biso], c[apar::Occ])) return;
    const int nt = atom.N_t;
    if (nt == 1 || nt == 3 || nt == -3) {
      if (!Read_Data_Line("fffffff", p[apar::Rx], p[apar::Ry], p[apar::Rz], p[apar::Ix], p[apar::Iy], p[apar::Iz],
                          p[apar::Mphas]))
        return;
      if (!Read_Data_Line("fffffff", c[apar::Rx], c[apar::Ry], c[apar::Rz], c[apar::Ix], c[apar::Iy], c[apar::Iz],
                          c[apar::Mphas]))
        return;
    }
    if ((nt == 2 || nt == 3) && !Read_Beta_Block(a, "fffffff")) return;
    if (nt == 4 || nt == 5 || nt == -5) {
      const int rounds = atom.Typ == "MULT" ? 5 : atom.Typ == "HXAP" ? 3 : 2;
      if (!Read_Form_Factor_Rounds(a, rounds)) return;
      if (atom.Typ == "SASH") {
        Read_SASH_Block(a);
        if (Reading_Failed()) return;
      }
      if (Is_Multipole_Type(atom.Typ) && !Read_Multipole_Block(ph, a)) return;
      if (nt == 5 && !Read_Beta_Block(a)) return;
    }
    if (!Mark_Magnetic_Vector(ph, a, first_line)) return;
  }
}

}  // namespace tarnvale
