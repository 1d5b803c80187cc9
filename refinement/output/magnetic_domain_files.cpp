// Scene files of the 3-D viewer, one per magnetic domain of a phase: the refined moments (and,
// for domains given with translations, the positions) carried by each domain's operator.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>

#include "math/trigonometry.h"
#include "output/final_writers.h"
#include "output/orx_scene.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

namespace qy = quellix::system;
namespace qs = quellix::strings;

// The coefficients C1-C9 of a basis-function atom: slots 6-11 and 13-15.
constexpr int Max_Coefficients = 9;

// Gives the 1-based place of key in text, or 0 when it is absent, so a result above 0 means found
// and can serve directly as a bound for Slice.
std::size_t Position(const std::string& text, std::string_view key) {
  const std::size_t p = text.find(key);
  return p == std::string::npos ? 0 : p + 1;
}
// Cuts the characters from..to, both 1-based and inclusive. An upper bound past the end is pulled
// back, so callers can pass 80 for "the rest"; a from below 1 or a reversed range gives an empty
// string.
std::string Slice(const std::string& text, std::size_t from, std::size_t to) {
  if (to > text.size()) to = text.size();
  if (from < 1 || to < from) return {};
  return text.substr(from - 1, to - from + 1);
}

Vec3f Times(const Mat3i& d, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i] += static_cast<float>(d[i][j]) * v[j];
  return r;
}

// The instruction text of an atom as the control file gives it after "#".
std::string Instruction_Text(const std::string& comment) {
  std::string_view c = comment;
  // One leading # is dropped and no more, so a second one stays in the text, where Write_Header
  // looks for it.
  if (!c.empty() && c.front() == '#') c.remove_prefix(1);
  return qs::Fit_Text(c, 80);
}

struct Atom_Texts {
  std::string Colour;
  std::string Species;
};

// The colour text of the atom's SKP record; ENVELOP sets the group text of this atom and the
// ones after it.
Atom_Texts Texts_Of(const PCR_Atom_Type& a, std::string& group) {
  const std::string T = Instruction_Text(a.Comment);
  const std::size_t env = Position(qs::Make_Upper_Case(T), "ENVELOP");
  Atom_Texts t;
  if (env > 0) {
    group = Slice(T, env, 80);
    t.Colour = " ";
  } else {
    t.Colour = Atom_Style_Text(a.Comment, false);
  }
  t.Species = qs::Fit_Text(Normalise_Element_Symbol(a.Typ, true), 4);
  return t;
}

// Writes the lines ahead of the atoms and leaves the scene's block open at "{";
// Write_Magnetic_Domain_ORX writes the closing brace after the last atom.
void Write_Header(int unit, const PCR_Phase_Type& ph, int m) {
  qy::Write_Format_To_Unit(unit, "(a,i2)", "!   FILE for Tarnvale Studio: Magnetic Domain #", m);
  qy::Write_Format_To_Unit(unit, "(a,a)", "!Title: ", qs::Fit_Text(ph.Phase_Name, 164));
  qy::Write_Format_To_Unit(unit, "(a,a)", "SPACEG ", qs::Fit_Text(ph.Magnetic.SpG_Symbol, 20));
  const std::string T = Instruction_Text(ph.Cell_Info);
  const std::string U = qs::Make_Upper_Case(T);
  const std::size_t box = Position(U, "BOX"), mult = Position(U, "MULTCELL"), hash = Position(U, "#");
  std::string tail, box_record;
  // Without BOX, the text between # and MULTCELL ends the CELL line, or " DISPLAY MULTIPLE" when
  // there is no #, and the box is the fixed -0.15 to 1.15.
  if (box == 0) {
    if (hash == 0) tail = " DISPLAY MULTIPLE";
    else tail = mult == 0 ? Slice(T, hash + 1, 80) : Slice(T, hash + 1, mult - 1);
    box_record = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";
  } else {
    // In "red BOX 0 1 0 1 0 1" BOX stands at 5 with no # or MULTCELL, so tail is characters 1 to 4
    // and box_record runs from 5 to the end. A MULTCELL part after BOX is left out of the record.
    tail = Slice(T, hash + 1, box - 1);
    box_record = mult == 0 ? Slice(T, box, 80) : Slice(T, box, mult - 1);
  }
  float c[7]{};
  // The six cell values share one source: pattern 1's cell when its first value is positive,
  // otherwise the phase's own cell.
  const bool from_pattern = ph.Cell_Pattern(1, 1) > 0.0f;
  for (int i = 1; i <= 6; ++i)
    c[i] = from_pattern ? ph.Cell_Pattern(i, 1) : (i <= 3 ? ph.Phase_Cell.Lengths[i - 1] : ph.Phase_Cell.Angles[i - 4]);
  qy::Write_Format_To_Unit(unit, "(a,3f12.6,3f9.4,2x,a)", "CELL ", c[1], c[2], c[3], c[4], c[5], c[6],
                           std::string(qs::Trim_Right(tail)));
  qy::Write_Format_To_Unit(unit, "(a)", box_record);
  qy::Write_Format_To_Unit(unit, "(a)", " ");
  qy::Write_Format_To_Unit(unit, "(a)", "{");
  const std::string symbol = qs::Fit_Text(ph.Magnetic.SpG_Symbol, 20);
  qy::Write_Format_To_Unit(unit, "(a,a)", "LATTICE ", symbol.substr(0, 1));
  if (ph.Nvk == 0) {
    qy::Write_Format_To_Unit(unit, "(a)", "K     0.00000   0.00000   0.00000");
  } else {
    // With Nvk_Negative 'Y' the first half of the vectors is written, so Nvk 4 gives K lines for
    // slots 1 and 2.
    const int n = ph.Nvk_Negative == 'Y' ? ph.Nvk / 2 : ph.Nvk;
    for (int k = 1; k <= n && k <= Max_Vector_Slots; ++k) {
      const Vec3f& v = ph.Magnetic.Kvec[k];
      qy::Write_Format_To_Unit(unit, "(a,3f10.5)", "K  ", v[0], v[1], v[2]);
    }
  }
  const auto& mg = ph.Magnetic;
  // A basis-function phase gets the identity alone because Write_Magnetic_Domain_ORX writes its
  // atoms already multiplied by the operators; further SYMM lines would multiply them again. A
  // phase without group texts takes the identity too.
  if (ph.Isy == Isy_Basis_Functions || mg.N_Mag_Group_Text <= 0) {
    qy::Write_Format_To_Unit(unit, "(a)", "SYMM  x,y,z");
    qy::Write_Format_To_Unit(unit, "(a)", "MSYM  u,v,w,0.0");
  } else {
    for (int i = 1; i <= mg.N_Mag_Group_Text && i < static_cast<int>(mg.Mag_Group_Text.size()); ++i)
      qy::Write_Format_To_Unit(unit, "(a)", std::string(qs::Trim_Right(Operator_Text_Squeeze(mg.Mag_Group_Text[i]))));
  }
}

}  // namespace

std::string Magnetic_Domain_File_Name(int phase, int domain) {
  // The numbers in full: phases and domains from 10 on get files of their own.
  return std::string(qs::Trim_Right(Shell_Files.Names[1])) + "_ph" + std::to_string(phase) + "_dom" +
         std::to_string(domain) + ".orx";
}

// Writes one scene per domain, with the moments turned by that domain's operator. Phases with
// basis functions take a separate path, where moments are summed from coefficients and the
// symmetry copies are written out one by one.
void Write_Magnetic_Domain_ORX(int phase) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const int set = ph.Magnetic.MagDom_Set;
  if (set < 1 || set > Max_Domain_Sets) return;
  const MagDom_Set_Type& dom = Magnetic_Domains.Sets[set];
  if (dom.Dom_Twin) return;
  const Vec3f abc = ph.Phase_Cell.Lengths;
  const Mat3f P = ph.Phase_Cell.Orth_Cr_cel;
  const int offset = Atom_Offset(phase);
  const auto& mg = ph.Magnetic;
  const int ndom = std::min(dom.N_Dom, Max_Domains);
  for (int m = 1; m <= ndom; ++m) {
    const std::string name = Magnetic_Domain_File_Name(phase, m);
    int unit = -1;
    qs::Get_Free_Logical_Unit(unit);
    qy::Open_Options o;
    o.status = qy::File_Status::Replace;
    o.action = qy::File_Action::Write;
    // A failure ends the whole call: scenes of earlier domains stay on disk and later domains are
    // not tried.
    if (unit < 0 || qy::Open_Unit(unit, name, o) != 0) {
      Write_Screen_Message(" => Error opening the file: " + name);
      return;
    }
    Write_Header(unit, ph, m);
    const Mat3i& D = dom.Dom_Rot[m];
    const Vec3f& t = dom.Dom_Trans[m];
    // Starts blank in each domain's file. write_atom reads it by reference, so Texts_Of must run
    // for an atom before write_atom does.
    std::string group = " ";
    const auto position = [&](const PCR_Atom_Type& a) {
      Vec3f p{a.Atom_Par[apar::X], a.Atom_Par[apar::Y], a.Atom_Par[apar::Z]};
      // Without given translations the atoms stay at their own positions and just the moments
      // differ between the domains.
      if (dom.Dom_Trans_Given) {
        p = Times(D, p);
        for (int i = 0; i < 3; ++i) p[i] += t[i];
      }
      return p;
    };
    const auto write_atom = [&](const std::string& label, const Atom_Texts& tx, const Vec3f& p, int vek, int second,
                                const Vec3f& re, const Vec3f& im, float phase_value) {
      Write_Scene_Record(unit, "(a,a,2x,a,2x,3f9.5,a)", "MATOM ", label, tx.Species, p[0], p[1], p[2],
                         "  SCALE 1.0 GROUP " + std::string(qs::Trim_Right(group)));
      Write_Scene_Record(unit, "(a,2i3,3f9.5,2x,3f9.5,2x,f9.5,a)", "SKP         ", vek, second, re[0], re[1], re[2],
                         im[0], im[1], im[2], phase_value, "  " + std::string(qs::Trim_Right(tx.Colour)));
    };
    if (ph.Isy != Isy_Basis_Functions) {
      for (int i = 1; i <= ph.Nat; ++i) {
        const PCR_Atom_Type& a = PCR_Atoms[offset + i];
        const Vec3f p = position(a);
        const Atom_Texts tx = Texts_Of(a, group);
        const auto& s = a.Atom_Par;
        Vec3f re{s[apar::Rx], s[apar::Ry], s[apar::Rz]}, im{s[apar::Ix], s[apar::Iy], s[apar::Iz]};
        if (ph.Hel == 2) {
          using quellix::math::Cos_Deg;
          using quellix::math::Sin_Deg;
          const float chi = s[apar::HChi], phi = s[apar::HPhi], theta = s[apar::HThet];
          // e1 and e2 are perpendicular unit vectors set by the three angles; with the angles at
          // zero they are (1,0,0) and (0,1,0). Mr along e1 becomes the real part and Mi along e2
          // the imaginary part.
          const Vec3f e1{Cos_Deg(phi) * Cos_Deg(theta) * Cos_Deg(chi) - Sin_Deg(phi) * Sin_Deg(chi),
                         Sin_Deg(phi) * Cos_Deg(theta) * Cos_Deg(chi) + Cos_Deg(phi) * Sin_Deg(chi),
                         -Sin_Deg(theta) * Cos_Deg(chi)};
          const Vec3f e2{-Cos_Deg(phi) * Cos_Deg(theta) * Sin_Deg(chi) - Sin_Deg(phi) * Cos_Deg(chi),
                         Cos_Deg(phi) * Cos_Deg(chi) - Sin_Deg(phi) * Cos_Deg(theta) * Sin_Deg(chi),
                         Sin_Deg(theta) * Sin_Deg(chi)};
          for (int j = 0; j < 3; ++j) {
            float r = 0.0f, q = 0.0f;
            for (int k = 0; k < 3; ++k) {
              // P acts on Cartesian components, and the factor abc[j] below turns the result into
              // a moment along axis j. For a diagonal P holding 1/abc[j] the two cancel and the
              // moment keeps its size.
              r += P[j][k] * s[apar::Mr] * e1[k];
              q += P[j][k] * s[apar::Mi] * e2[k];
            }
            re[j] = abc[j] * r;
            im[j] = abc[j] * q;
          }
        } else if (ph.Jbt == -Jbt_Magnetic) {
          re = Spherical_To_Crystal_Moment(s[apar::Rmom], s[apar::RPhi], s[apar::RThet], P, abc);
          im = Spherical_To_Crystal_Moment(s[apar::Imon], s[apar::IPhi], s[apar::IThet], P, abc);
        }
        // Vek 0 is written as vector 1 and a negative Vek by its magnitude. D multiplies after the
        // conversions above because it acts on components along the cell axes.
        write_atom(qs::Fit_Text(a.Atom, 6), tx, p, std::max(std::abs(a.Vek), 1), a.Mag, Times(D, re), Times(D, im),
                   s[apar::Mphas]);
      }
    } else {
      int base = 0;
      // The basis tables hold the phases' matrices one after another, so the rows of earlier
      // phases are skipped. With MagMat 2 and -3 before it, phase 3 has base 5, and an atom with
      // Mag 1 reads row 6.
      for (int q = 1; q < phase; ++q) base += std::abs(PCR_Phases[q].Magnetic.MagMat);
      const int nsym = std::min<int>(mg.Nsym, static_cast<int>(mg.SpG.Operators.size()));
      // Only nine coefficients exist: basis functions past the ninth take no part.
      const int nci = std::clamp(mg.N_Bas, 0, Max_Coefficients);
      for (int i = 1; i <= ph.Nat; ++i) {
        const PCR_Atom_Type& a = PCR_Atoms[offset + i];
        // Skipped before Texts_Of runs, so an ENVELOP on such an atom does not change group for
        // later ones.
        if (a.N_t == 0 || a.N_t == 2) continue;
        const Vec3f p = position(a);
        const Atom_Texts tx = Texts_Of(a, group);
        const auto& s = a.Atom_Par;
        const float C[Max_Coefficients + 1] = {0.0f,        s[apar::C1], s[apar::C2], s[apar::C3], s[apar::C4],
                                               s[apar::C5], s[apar::C6], s[apar::C7], s[apar::C8], s[apar::C9]};
        const int u = base + a.Mag;
        for (int k = 1; k <= nsym; ++k) {
          const auto& op = mg.SpG.Operators[k - 1];
          Vec3f pk = Times(op.Rotation, p);
          for (int j = 0; j < 3; ++j) pk[j] += op.Translation[j];
          const std::string label =
              qs::Remove_Blanks(qy::Write_Format("(a,i3)", std::string(qs::Trim_Right(a.Atom)) + "_", k));
          std::complex<float> S[3];
          // Outside the tables the sum stays at zero, and the atom is still written, with a zero
          // moment.
          const bool in_table = u >= 1 && u <= Irrep_Basis.Bas_Real.Last1() && k <= Irrep_Basis.Bas_Real.Last2();
          for (int c = 1; c <= nci && in_table; ++c) {
            const float imag = static_cast<float>(mg.Ci_Imag[c]);
            // Ci_Imag 0 gives w = 1 and 1 gives w = i, so a real C[c] can act as an imaginary
            // coefficient: C 2 with flag 1 on a real basis vector (1,0,0) adds (2i,0,0), which
            // ends in im.
            const std::complex<float> w(1.0f - imag, imag);
            const Vec3f& br = Irrep_Basis.Bas_Real(u, k)[c];
            const Vec3f& bi = Irrep_Basis.Bas_Imag(u, k)[c];
            for (int j = 0; j < 3; ++j) S[j] += C[c] * w * std::complex<float>(br[j], bi[j]);
          }
          const Vec3f re{S[0].real(), S[1].real(), S[2].real()}, im{S[0].imag(), S[1].imag(), S[2].imag()};
          // The operator number is fixed at 1 because operator k is already in both pk and S, and
          // the header gives this kind of phase a single MSYM.
          write_atom(qs::Fit_Text(label, 10), tx, pk, std::max(std::abs(a.Vek), 1), 1, Times(D, re), Times(D, im),
                     s[apar::Mphas]);
        }
      }
    }
    qy::Write_Format_To_Unit(unit, "(a)", "}");
    qy::Close_Unit(unit);
  }
}

}  // namespace tarnvale
