#include "search/configuration_blocks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "search/annealing_moves.h"
#include "codes/code_items.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_writer.h"
#include "pcr/pcr_writer_lines.h"
#include "pcr/phase_readers.h"
#include "sfac/rigid_body_sf.h"
#include "base/run_arrays.h"
#include "base/shell_state.h"
#include "spacegroups/point_rotations.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"

namespace tarnvale {
namespace {

namespace sys = quellix::system;
namespace qs = quellix::strings;

constexpr int Unit = 50;

void Line(std::string_view text) { sys::Write_Record(Unit, text); }
// Each line of a text ('\n' between the lines).
void Lines(std::string_view text) {
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    Line(text.substr(from, end - from));
    from = end + 1;
  }
}
// The records the values give through the format, every number apart from its neighbours as the
// control file's writer puts them: a number that fills its field would be read with the one
// before it.
template <class... Args>
void Put(std::string_view format, const Args&... values) {
  Lines(pcr_writer::Format(format, values...));
}

// The code of an item as the control file writes it: sign(m) (10 np + |m|), or m alone when the
// item is not refined.
float Composed(float number, float multiplier) {
  const int np = Number_Of(number);
  if (np <= 0) return multiplier;
  const float m = std::fabs(multiplier);
  return (multiplier < 0.0f ? -1.0f : 1.0f) * (10.0f * static_cast<float>(np) + m);
}

float Code_Of(const PCR_Atom_Type& a, int k) { return Composed(a.Atom_Aux[k], a.Atom_Codes[k]); }

std::vector<float> Slots(const PCR_Atom_Type& a, std::initializer_list<int> ks, bool codes) {
  std::vector<float> v;
  for (int k : ks) v.push_back(codes ? Code_Of(a, k) : a.Atom_Par[k]);
  return v;
}

// The lines the control file's writer makes for `write`, put into the block.
void Put_Writer_Lines(const std::function<void()>& write) {
  const pcr_writer::Writer_State_Type held = pcr_writer::Writer_State;
  pcr_writer::Writer_State.Text.clear();
  write();
  const std::string text = std::move(pcr_writer::Writer_State.Text);
  pcr_writer::Writer_State = held;
  Lines(text);
}

// The SASH and multipole records the reader made for an atom, which its Spc numbers.
const SASH_Record* SASH_Of(const PCR_Atom_Type& a) {
  const auto& r = Form_Factor_Records;
  return a.Typ == "SASH" && a.Spc >= 1 && a.Spc <= r.N_SASH ? &r.SASH_Records[a.Spc] : nullptr;
}
const Multipole_Record* Multipole_Of(const PCR_Atom_Type& a) {
  const auto& r = Form_Factor_Records;
  return a.Typ != "SASH" && a.Spc >= 1 && a.Spc <= r.N_Multipole ? &r.Multipole_Records[a.Spc] : nullptr;
}

// The SASH lines of an atom of that species, which the reader takes after its form factors.
void Write_SASH_Of(const PCR_Atom_Type& a) {
  if (const SASH_Record* r = SASH_Of(a)) Put_Writer_Lines([r] { pcr_writer::Write_SASH_Record(*r); });
}

// The lines after the codes of an atom of form-factor type 4, 5 or -5 in a phase of nuclear and
// magnetic atoms, as the control file's writer gives them, with the configuration's values and
// the codes composed.
void Write_Form_Factor_Lines_Of(const PCR_Atom_Type& a) {
  PCR_Atom_Type coded = a;
  for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k) coded.Atom_Codes[k] = Code_Of(a, k);
  Put_Writer_Lines([&] {
    pcr_writer::Write_Form_Factor_Lines(
        coded, [&] { return Multipole_Of(a); }, [&] { return SASH_Of(a); });
  });
}

// The number of mode amplitudes a phase's block gives (0 for a phase without modes): its
// parameters from slot Default_PAR_Last_Used + 1 on.
int Mode_Amplitudes(const PCR_Phase_Type& f) {
  if (std::abs(f.Jbt) != Jbt_Modes) return 0;
  const int magnetic = f.Jbt == -Jbt_Modes ? std::max(f.N_Mag_Amplitudes, 0) : 0;
  const int occupational = f.N_scalar_modes >= 1 ? std::max(f.N_Occ_Amplitudes, 0) : 0;
  return std::clamp(std::max(f.N_Amplitudes, 0) + magnetic + occupational, 0, Max_Further_Parameters);
}

// The modes of phase p and its amplitudes, with their codes composed, as the control file's
// writer gives them.
void Write_Mode_Blocks_Of(int p) {
  PCR_Phase_Type& f = PCR_Phases[p];
  std::vector<float> held;
  const int amplitudes = Mode_Amplitudes(f);
  for (int slot = Default_PAR_Last_Used + 1; slot <= Default_PAR_Last_Used + amplitudes; ++slot) {
    held.push_back(f.PAR_Code(slot, 1));
    f.PAR_Code(slot, 1) = Composed(f.PAR_Aux(slot, 1), f.PAR_Code(slot, 1));
  }
  Put_Writer_Lines([p] { pcr_writer::Write_Mode_Blocks(p); });
  for (int slot = Default_PAR_Last_Used + 1; slot <= Default_PAR_Last_Used + amplitudes; ++slot)
    f.PAR_Code(slot, 1) = held[static_cast<std::size_t>(slot - Default_PAR_Last_Used - 1)];
}

// The atoms and domain populations of the phase set to entry j: the first item of a search
// parameter takes SOLUC(np, j), later items move by their multiplier times that shift.
void Set_Atoms_And_Domains(int pattern, int phase, int offset, int nat, int j) {
  auto& rp = Refined_Params;
  std::fill(rp.IANA.begin(), rp.IANA.end(), 0);
  const int rows = static_cast<int>(rp.SOLUC.n1);
  int atom_items = 0;
  for (int a = offset + 1; a <= std::min(offset + nat, PCR_Max_Atoms); ++a) atom_items += PCR_Max_Atom_Parameters;
  // The phase parameters stay, but for the amplitudes of a phase of symmetry modes, which its
  // block gives.
  const int amplitudes = Mode_Amplitudes(PCR_Phases[phase]);
  int seen = 0;
  Walk_SA_Items(pattern, phase, offset, nat, [&](Code_Item it) {
    ++seen;
    const int slot = seen - atom_items;
    if (slot >= 1 && slot <= PCR_Max_Profile_Parameters &&
        !(slot > Default_PAR_Last_Used && slot <= Default_PAR_Last_Used + amplitudes))
      return;
    const int np = Number_Of(it.number);
    if (np < 1 || np > rows || np >= static_cast<int>(rp.NUMPAR.size()) || rp.NUMPAR[np] == 0) return;
    if (rp.IANA[np] == 0) {
      rp.IANA[np] = 1;
      const float v = rp.SOLUC(np, j);
      rp.SHF[np] = v - it.value;
      it.value = v;
    } else {
      it.value += it.code * rp.SHF[np];
    }
  });
}

void Write_Commands(const PCR_Phase_Type& f) {
  if (f.Ncommands < 1) return;
  Line("COMMANDS");
  const int set = f.Magnetic.MagDom_Set;
  const MagDom_Set_Type* d = set >= 1 && set <= Max_Domain_Sets ? &Magnetic_Domains.Sets[set] : nullptr;
  int domain = 0;
  for (int i = 1; i <= std::min(f.Ncommands, Max_Command_Lines); ++i) {
    std::string text = qs::Fit_Text(f.Command_Text[i], 132);
    const std::size_t colon = text.find(':');
    if (d != nullptr && qs::Make_Upper_Case(text).find("MAGDOM") != std::string::npos && colon != std::string::npos &&
        domain < std::clamp(d->N_Dom, 0, Max_Domains)) {
      ++domain;
      const std::size_t k = domain;
      const std::string values = d->Dom_Chiral
                                     ? pcr_writer::Format("(2f10.5,2f8.2)", d->Dom_Pop[k][1], d->Dom_Pop[k][2],
                                                          Composed(d->Dom_Pop_Par[k][1], d->Dom_Pop_Code[k][1]),
                                                          Composed(d->Dom_Pop_Par[k][2], d->Dom_Pop_Code[k][2]))
                                     : pcr_writer::Format("(f10.5,f8.2)", d->Dom_Pop[k][1],
                                                          Composed(d->Dom_Pop_Par[k][1], d->Dom_Pop_Code[k][1]));
      text = text.substr(0, colon + 1) + values;
    }
    Line(qs::Trim_Right(text));
  }
  Line("END COMMANDS");
}

void Write_Symmetry(const PCR_Phase_Type& f) {
  const Magnetic_Phase_Model& m = f.Magnetic;
  const int jbt = std::abs(f.Jbt);
  if (m.Mag_Below == 0) Put("(a20,'     <--Space group symbol')", qs::Fit_Text(m.SpG_Symbol, 20));
  else Put("(a20,a)", qs::Fit_Text(m.SpG_Symbol, 20), " Magnetic symmetry below");
  if (f.Isy == Isy_Symbol) {
    if (jbt == Jbt_Nuclear_Magnetic && m.Mag_Below == 1) {
      Line("! Time Reversal Operations on Crystal Space Group");
      std::vector<int> v;
      for (int i = 1; i <= std::min(m.Nsym + (m.Cen != 1 ? 1 : 0), Max_Operators + 1); ++i) v.push_back(m.Time_Rev[i]);
      Put("(24i3)", v);
    }
    return;
  }
  Line("!Nsym Cen Laue MagMat");
  Put("(4i4)", m.Nsym, m.Cen, m.Laue, m.MagMat);
  if (f.Isy != Isy_Operators) {
    for (int i = 1; i <= m.N_Mag_Group_Text && i < static_cast<int>(m.Mag_Group_Text.size()); ++i)
      Line(qs::Trim_Right(m.Mag_Group_Text[i]));
    Line("!");
    return;
  }
  if (m.Nsym != 0) {
    Put("(a,a)", "!S11 S12 S13     T1        S21 S22 S23     T2", "    S31 S32 S33       T3");
    if (m.MagMat != 0) Line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
  }
  auto rotation = [](int index) {
    Mat3i r{};
    const int n = std::abs(index);
    if (n >= 1 && n <= 36) {
      r = quellix::spacegroups::Point_Rotation_Matrices[n - 1];
      if (index < 0)
        for (auto& row : r)
          for (int& v : row) v = -v;
    }
    return r;
  };
  for (int k = 1; k <= std::min(m.Nsym, Max_Operators); ++k) {
    const Mat3i r = rotation(m.Sym_Index[k]);
    const Vec3f& t = m.Sym_Trans[k];
    Put("(3(3i4,f12.6))", r[0][0], r[0][1], r[0][2], t[0], r[1][0], r[1][1], r[1][2], t[1], r[2][0], r[2][1], r[2][2],
        t[2]);
    if ((jbt == Jbt_Magnetic || jbt == Jbt_Conical || jbt == Jbt_Nuclear_Magnetic) && m.MagMat > 0)
      for (int j = 1; j <= std::min(m.MagMat, Max_Rotation_Sets); ++j) {
        // Row by row, the order in which the reader takes M11 M12 M13 M21 ...
        const Mat3i q = rotation(m.MagMat_Index(j, k));
        Put("(9i4,f12.6)", q[0][0], q[0][1], q[0][2], q[1][0], q[1][1], q[1][2], q[2][0], q[2][1], q[2][2],
            m.MagMat_Phase(j, k));
      }
  }
}

// The atoms of a rigid-body phase by their labels: free atoms, first atoms of a group, and the
// group's further atoms; angles that the set-up turned into radians go back in degrees, as the
// control file gives them.
void Write_Rigid_Body_Atoms(const PCR_Phase_Type& f, int offset) {
  const std::vector<float> z5(5, 0.0f), z3(3, 0.0f), z6(6, 0.0f), z7(7, 0.0f), z8(8, 0.0f);
  const float to_degrees = f.Rigid_Angles_In_Radians ? static_cast<float>(180.0 / 3.14159265358979323846) : 1.0f;
  for (int i = 1; i <= f.Nat; ++i) {
    const PCR_Atom_Type& a = PCR_Atoms[offset + i];
    auto p = a.Atom_Par;
    const int kind = a.Mag, deg = a.Vek;
    const bool first = Check_Digit_One(a.Atom, 6);
    const bool free = Check_No_Digits(a.Atom, 6);
    // A group's origin along the layer axis of a layered phase in angstroms, as the file gives it.
    if (first)
      for (int axis = 1; axis <= 3; ++axis) p[apar::X_RGB - 1 + axis] *= pcr_writer::Layer_Factor(f, axis);
    if (deg > 0) {
      if (first) p[apar::ThRGB] *= to_degrees, p[apar::PhRGB] *= to_degrees, p[apar::ChRGB] *= to_degrees;
      if (kind == 0 || kind == 3) p[apar::TheIn] *= to_degrees, p[apar::PhiIn] *= to_degrees;
      if (kind == 2) p[apar::TheIn] *= to_degrees;
    }
    const std::string label = qs::Fit_Text(a.Atom, 6), species = qs::Fit_Text(a.Typ, 4);
    const std::string remark(qs::Trim_Right(a.Comment));
    auto slots = [&](int from, int to) {
      std::vector<float> v;
      for (int k = from; k <= to; ++k) v.push_back(p[k]);
      return v;
    };
    // A group of another KIND with its angles in degrees takes the lines the control file's
    // writer gives it, every value with a blank before it, so that the block reads back with its
    // atoms (it held no line for the group's first atom and no internal coordinates).
    if (first) {
      const char* format =
          deg < 1 ? "(a,1x,a,2x,8f9.5,i3,2x,a/13x,8f9.2/4x,8f9.5,2i6/ 4x,7f9.2)"
          : (kind == 0 || kind == 3)
              ? "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a,/,13x,8f9.2,/,4x,f9.5,2f9.3,3f9.5,2f9.3,2i6,/,4x,7f9.2)"
          : kind == 1 ? "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a,/,13x,8f9.2,/,4x,6f9.5,2f9.3,2i6,/,4x,7f9.2)"
          : kind == 2 ? "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a,/,13x,8f9.2,/,4x,f9.5,f9.3,4f9.5,2f9.3,2i6,/,4x,7f9.2)"
                      : "(a,1x,a,2x,8(1x,f9.5),i3,2x,a/13x,8f9.2/4x,8(1x,f9.5),2i6/ 4x,7f9.2)";
      Put(format, label, species, slots(apar::X, apar::PhRGB), a.Spc, remark, z8, slots(apar::Dm_In, apar::P16), deg,
          kind, z7);
    } else if (free) {
      Put("(a,1x,a,2x,5f9.5,20x,4i3,2x,a,/,13x,5f9.2)", label, species, slots(apar::X, apar::Occ), a.N_t, 0, 0, a.Spc,
          remark, z5);
      // The lines the reader takes after a free atom's codes: the betas for N_t 2, the form-factor
      // parameters for 4 and 5 (and the betas after them for 5), as the control file's writer
      // gives them.
      if (a.N_t == 2) Put("(4x,6f9.5,/,4x,6f9.2)", slots(apar::bet11, apar::bet23), z6);
      if (std::abs(a.N_t) == 4 || std::abs(a.N_t) == 5) {
        Line("! Form-factor refinable parameters");
        Put("(7f10.4,/,7f10.2)", slots(apar::FF1, apar::FF(7)), z7);
        Put("(7f10.4,/,7f10.2)", slots(apar::FF(8), apar::FF(14)), z7);
        Write_SASH_Of(a);
        if (a.N_t == 5)
          Put("(4x,5f9.5,f10.5,a,/,4x,5f9.2,f10.2)", slots(apar::bet11, apar::bet23), " <- Betas 11,22,33,12,13,21",
              z6);
      }
    } else {
      Put("(a,1x,a,2x,5f9.5,8x,3i4,7x,i3,2x,a)", label, species, slots(apar::X, apar::Occ),
          static_cast<int>(std::lround(p[apar::Connectivity_1])),
          static_cast<int>(std::lround(p[apar::Connectivity_2])),
          static_cast<int>(std::lround(p[apar::Connectivity_3])), a.Spc, remark);
      const char* format = deg < 1                    ? "(13x,5f9.2,/,4x,3f9.5,/,4x,3f9.2)"
                           : (kind == 0 || kind == 3) ? "(13x,5f9.2,/,4x,f9.5,2f9.3,/,4x,3f9.2)"
                           : kind == 1                ? "(13x,5f9.2,/,4x,3f9.5,/,4x,3f9.2)"
                           : kind == 2                ? "(13x,5f9.2,/,4x,f9.5,f9.3,f9.5,/,4x,3f9.2)"
                                                      : "(13x,5f9.2,/,4x,3(1x,f9.5),/,4x,3f9.2)";
      Put(format, z5, slots(apar::Dm_In, apar::PhiIn), z3);
    }
  }
}

void Write_Atom_Headers(const PCR_Phase_Type& f, int offset) {
  const int jbt = f.Jbt;
  if (std::abs(jbt) == Jbt_Rigid_Bodies) {
    Line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
    bool zmatrix = false;
    for (int i = 1; i <= f.Nat; ++i)
      zmatrix = zmatrix || std::lround(std::fabs(PCR_Atoms[offset + i].Atom_Par[apar::P6])) == 4;
    Line(zmatrix ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
                 : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
    return;
  }
  if (jbt == Jbt_Crystal || jbt == Jbt_Modes) {
    Put("(a,a)", "!Atom   Typ       X        Y        Z     Biso", "      Occ     In Fin N_t  /Codes");
    bool aniso = false;
    for (int i = 1; i <= f.Nat; ++i) {
      const int nt = std::abs(PCR_Atoms[offset + i].N_t);
      aniso = aniso || nt == 2 || nt == 3 || nt == 5;
    }
    if (aniso) Put("(a,a)", "!      beta11   beta22   beta33   beta12", "   beta13   beta23  /Codes");
  } else if (std::abs(jbt) == Jbt_Nuclear_Magnetic || jbt == -Jbt_Modes) {
    Put("(a,a,/,a)", "!Atom   Typ    Mag Vek      X         Y    ", "     Z       Biso      Occ    N_type",
        "!Line below:Codes");
    if (jbt < 0)
      Put("(a,a,/,a)", "!       Rm      Rphi   Rtheta        Im   ", "    Rphi     Rtheta      MagPh",
          "!Line below:Codes or...");
    else
      Put("(a,a,/,a)", "!       Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh",
          "!Line below:Codes or...");
    Put("(a,a)", "!    beta11   beta22   beta33   beta12", "   beta13   beta23  /Line below:Codes");
  } else if (jbt == Jbt_Magnetic && f.Isy == Isy_Basis_Functions) {
    Put("(a,a)", "!Atom   Typ  Mag Vek    X      Y      Z    ", "   Biso   Occ      C1      C2      C3");
    Put("(a,a)", "!       C4     C5     C6      C7      C8    ", "  C9     MagPh");
  } else if (jbt == Jbt_Magnetic) {
    Put("(a,a)", "!Atom   Typ  Mag Vek    X      Y      Z    ", "   Biso   Occ      Rx      Ry      Rz");
    Put("(a,a)", "!       Ix     Iy     Iz    beta11  beta22  ", "beta33   MagPh");
  } else if (jbt == -Jbt_Magnetic) {
    Put("(a,a)", "!Atom   Typ  Mag Vek    X      Y      Z    ", "   Biso   Occ      Rm      Rphi  Rtheta");
    Put("(a,a)", "!       Im   Iphi   Itheta  beta11  beta22  ", "beta33   MagPh");
  } else if (std::abs(jbt) != Jbt_Rigid_Bodies) {
    Put("(a,a)", "!Atom   Typ  Mag Vek    X      Y      Z    ", "   Biso   Occ      Mom     Phic   Phase");
    Line("!     Phi & Theta  of Cone-axis + unused params");
  }
}

void Write_Atoms(const PCR_Phase_Type& f, int offset) {
  const std::vector<float> six(6, 0.0f), seven(7, 0.0f);
  for (int i = 1; i <= f.Nat; ++i) {
    // The coordinate along the layer axis of a layered phase in angstroms, as the file gives it.
    PCR_Atom_Type a = PCR_Atoms[offset + i];
    for (int axis = 1; axis <= 3; ++axis) a.Atom_Par[apar::X - 1 + axis] *= pcr_writer::Layer_Factor(f, axis);
    const std::string label = qs::Fit_Text(a.Atom, 6), species = qs::Fit_Text(a.Typ, 4);
    if (f.Jbt == Jbt_Crystal || f.Jbt == Jbt_Modes) {
      Put("(a,1x,a,2x,5f9.5,3i4/13x,5f9.2)", label, species,
          Slots(a, {apar::X, apar::Y, apar::Z, apar::Biso, apar::Occ}, false), a.In, a.Fin, a.N_t,
          Slots(a, {apar::X, apar::Y, apar::Z, apar::Biso, apar::Occ}, true));
      // The lines the reader takes after the codes: betas for N_t 2 and 3, form factors for 4, 5,
      // -4 and -5 with the SASH record after them and, for 5 alone, the betas.
      const int nt = a.N_t;
      if (nt == 2 || nt == 3)
        Put("(4x,6f9.5,/,4x,6f9.2)",
            Slots(a, {apar::bet11, apar::bet22, apar::bet33, apar::bet12, apar::bet13, apar::bet23}, false), six);
      if (std::abs(nt) == 4 || std::abs(nt) == 5) {
        Line("! Form-factor refinable parameters");
        Put("(4x,7f9.5,/,4x,7f9.2)",
            Slots(a, {apar::FF(1), apar::FF(2), apar::FF(3), apar::FF(4), apar::FF(5), apar::FF(6), apar::FF(7)},
                  false),
            seven);
        Put("(4x,7f9.5,/,4x,7f9.2)",
            Slots(a, {apar::FF(8), apar::FF(9), apar::FF(10), apar::FF(11), apar::FF(12), apar::FF(13), apar::FF(14)},
                  false),
            seven);
        Write_SASH_Of(a);
        if (nt == 5)
          Put("(4x,6f9.5,/,4x,6f9.2)",
              Slots(a, {apar::bet11, apar::bet22, apar::bet33, apar::bet12, apar::bet13, apar::bet23}, false), six);
      }
    } else if (std::abs(f.Jbt) == Jbt_Nuclear_Magnetic || f.Jbt == -Jbt_Modes) {
      Put("(a,1x,a,3x,i4,1x,i2,1x,5f10.5,i5)", label, species, a.Mag, a.Vek,
          Slots(a, {apar::X, apar::Y, apar::Z, apar::Biso, apar::Occ}, false), a.N_t);
      Put("(22x,5f10.2)", Slots(a, {apar::X, apar::Y, apar::Z, apar::Biso, apar::Occ}, true));
      // Moments for N_t 1, 3 and -3, betas for 2 and 3, form factors for 4, 5 and -5: the lines
      // the reader takes.
      if (a.N_t == 1 || a.N_t == 3 || a.N_t == -3) {
        Put("(7f10.5,a)", Slots(a, {apar::Rx, apar::Ry, apar::Rz, apar::Ix, apar::Iy, apar::Iz, apar::Mphas}, false),
            " <-MagPar");
        Put("(7f10.2)", Slots(a, {apar::Rx, apar::Ry, apar::Rz, apar::Ix, apar::Iy, apar::Iz, apar::Mphas}, true));
      }
      if (a.N_t == 2 || a.N_t == 3) {
        Put("(6f10.5,a)",
            Slots(a, {apar::bet11, apar::bet22, apar::bet33, apar::bet12, apar::bet13, apar::bet23}, false),
            " <-Betas");
        Put("(6f10.2)", Slots(a, {apar::bet11, apar::bet22, apar::bet33, apar::bet12, apar::bet13, apar::bet23}, true));
      }
      if (a.N_t == 4 || a.N_t == 5 || a.N_t == -5) Write_Form_Factor_Lines_Of(a);
    } else if (std::abs(f.Jbt) == Jbt_Rigid_Bodies) {
      Write_Rigid_Body_Atoms(f, offset);
      return;
    } else {
      Put("(a,1x,a,i3,1x,i2,1x,5f8.5,3f8.3/18x,8f8.2/2x,6f8.3,f8.5/2x,7f8.2)", label, species, a.Mag, a.Vek,
          Slots(a, {apar::X, apar::Y, apar::Z, apar::Biso, apar::Occ, apar::Rx, apar::Ry, apar::Rz}, false),
          Slots(a, {apar::X, apar::Y, apar::Z, apar::Biso, apar::Occ, apar::Rx, apar::Ry, apar::Rz}, true),
          Slots(a, {apar::Ix, apar::Iy, apar::Iz, apar::bet11, apar::bet22, apar::bet33, apar::Mphas}, false),
          Slots(a, {apar::Ix, apar::Iy, apar::Iz, apar::bet11, apar::bet22, apar::bet33, apar::Mphas}, true));
    }
  }
}

void Write_Phase_Block(int pattern, int p, int offset, int j, float cost) {
  PCR_Phase_Type& f = PCR_Phases[p];
  const std::size_t ip = pattern;
  // The configuration first: its domain values go on the MAGDOM lines, its atoms below. The
  // atoms of a rigid group are placed by the group's parameters: they are regenerated from the
  // configuration's origin, angles and internal coordinates as the block gives them, rounded to
  // their fields, so that a run from the block places them where it has them.
  Set_Atoms_And_Domains(pattern, p, offset, f.Nat, j);
  if (std::abs(f.Jbt) == Jbt_Rigid_Bodies)
    Place_Rigid_Groups_As_Written(p, [&] { Regenerate_Rigid_Body_Positions(p, f.Nat, offset); });
  Line("!");
  Put("(a,i3,a,f8.2)", "!  Data for PHASE number: ", p, "  ==> Current R_Bragg: ", cost);
  if (std::abs(f.Jbt) == Jbt_Profile_Fixed_Scale && f.Irf[ip] != Irf_List_F) f.Irf[ip] = 2;
  Line(qs::Fit_Text(f.Phase_Name, 164));
  Line("!");
  Write_Commands(f);
  Put("(a,a)", "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt", " Irf Isy Str Furth     ATZ   Nvk Npr More");
  const int nvk = f.Nvk_Negative == 'Y' ? -(f.Nvk / 2) : f.Nvk;
  Put("(3i4,3f4.1,5i4,f12.2,3i4)", f.Nat, f.Dis, f.Ang, Pr1(p, pattern), Pr2(p, pattern), Pr3(p, pattern), f.Jbt, 0,
      f.Isy, f.Str, f.Furth, f.ATZ, nvk, f.Npr[ip], f.More);
  Line("!");
  if (f.More != 0) {
    Put("(a,a)", "!Jvi Jdi Hel Sol Mom Ter  Brind", "   RMua    RMub    RMuc   Jtyp");
    Put("(6i4,4f8.4,i4)", f.Jvi, f.Jdi, f.Hel, f.Sol, f.Mom, f.Ter, f.Brind[ip], f.Rmua[ip], f.Rmub[ip], f.Rmuc[ip],
        f.Jtyp[ip]);
    Line("!");
  }
  Write_Symmetry(f);
  Write_Atom_Headers(f, offset);
  Write_Atoms(f, offset);
  // The modes and the configuration's amplitudes, which the reader takes after the atoms.
  if (std::abs(f.Jbt) == Jbt_Modes) Write_Mode_Blocks_Of(p);
}

}  // namespace

std::string Configuration_File_Name(int j) {
  return Run_Place.Directory + std::string(qs::Trim_Right(Shell_Files.Names[1])) + std::to_string(j) + ".so";
}

void Write_Configuration_PCR(int& pattern, const SA_Best_List& best) {
  const int n = std::min({best.Nsolu, 9, best.Filled()});
  for (int j = n; j >= 1; --j) {
    if (sys::Is_Unit_Connected(Unit)) sys::Close_Unit(Unit);
    sys::Open_Options o;
    o.status = sys::File_Status::Unknown;
    o.action = sys::File_Action::Write;
    if (sys::Open_Unit(Unit, Configuration_File_Name(j), o) != 0) continue;
    int offset = 0;
    for (int p = 1; p <= PCR.Nph; offset += PCR_Phases[p].Nat, ++p)
      Write_Phase_Block(pattern, p, offset, j, best.Cost[j]);
    sys::Close_Unit(Unit);
  }
}

}  // namespace tarnvale
