// The atom block of a phase: dispatch by phase kind, the magnetic-moment line form, the sanity
// warnings every form shares, the multiple-cell transformation and the connectivity hints.
#include <cmath>
#include <cstdlib>

#include "pcr/atom_line_support.h"
#include "model/pcr_phase_model.h"
#include "pcr/phase_line_input.h"
#include "pcr/phase_readers.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace qs = quellix::strings;

namespace {

constexpr std::size_t Comment_Length = 80;

// The label takes six columns whatever its length, and the whole message is cut to 80, so a long
// `second` loses its end rather than running past the screen line.
void Warn(std::string_view first, int a, std::string_view second) {
  const std::string line = std::string(first) + qs::Fit_Text(PCR_Atoms[a].Atom, 6) + std::string(second);
  Write_Screen_Message(qs::Fit_Text(line, 80));
}

// Connectivity hints after "CONN": the first two element symbols get the case of a chemical
// symbol and a charge written right after one is blanked with the character after it. The scan
// treats positions past the end of the comment as blank and never writes there.
void Normalise_Connectivity(std::string& comment) {
  // Working on a copy of exactly 80 characters lets positions count from 1 and lets `at` and `put`
  // turn any position outside 1 to 80 into a blank or a no-op.
  std::string c = qs::Fit_Text(comment, Comment_Length);
  const int n_c = static_cast<int>(Comment_Length);
  auto at = [&](int p) { return p >= 1 && p <= n_c ? c[p - 1] : ' '; };
  auto put = [&](int p, char ch) {
    if (p >= 1 && p <= n_c) c[p - 1] = ch;
  };
  auto upper = [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; };
  auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
  auto sign = [](char ch) { return ch == '+' || ch == '-'; };

  // The search for the keyword ignores case through `up`, which has the same length as `c`, so the
  // position found holds in both. The edits go to `c` alone and leave the case of the other text
  // as typed.
  std::string up = c;
  for (char& ch : up) ch = upper(ch);
  const std::size_t found = up.find("CONN");
  // Without the keyword the comment is left exactly as it was, not even cut or trimmed.
  if (found == std::string::npos) return;
  const int p0 = static_cast<int>(found) + 1;
  // `j` is the last position already dealt with, at first the final N of CONN, so the scan begins
  // at `p0 + 4`. With nothing after the keyword there is nothing to do.
  int j = p0 + 3;
  int n = 0;
  const int last = qs::Len_Trim(c);
  if (last < p0 + 4) return;
  // This is the number of characters after the keyword. A step moves `j` on by at least one, so
  // the bound is enough to reach the end even when the text holds fewer than two symbols.
  const int steps = last - p0 - 3;
  // Example: in "#CONN FE+3 o-2" p0 is 2, j starts at 5 and last is 14, which allows 9 steps.
  // Position 6 is blank; at 7 "FE" becomes "Fe", the "+3" at 9 and 10 is blanked and j goes to 11;
  // at 12 "o" becomes "O" and its "-2" is blanked. The result is "#CONN Fe   O", and n = 2 ends
  // the loop.
  for (int step = 0; step < steps && n < 2; ++step) {
    const int p = j + 1;
    if (at(p) == ' ') {
      j = p;
    } else if (at(p + 1) == ' ') {
      put(p, upper(at(p)));
      ++n;
      // A one-letter symbol followed by a blank; the blank itself is passed in the next step.
      j = p;
    } else if (sign(at(p + 1))) {
      // A one-letter symbol with its charge: the sign and the character after it go, so a charge
      // of two digits would keep its second digit.
      put(p + 1, ' ');
      put(p + 2, ' ');
      put(p, upper(at(p)));
      ++n;
      j = p + 2;
    } else {
      put(p, upper(at(p)));
      put(p + 1, lower(at(p + 1)));
      if (sign(at(p + 2))) {
        put(p + 2, ' ');
        put(p + 3, ' ');
        j = p + 4;
      } else {
        j = p + 1;
      }
      ++n;
    }
  }
  comment = std::string(qs::Trim_Right(c));
}

}  // namespace

// ---- Shared pieces -------------------------------------------------------------------------------

void Warn_Coordinates(int ph, int a, bool honour_layer_axis, bool misspelt) {
  // The layer-axis exemption covers all three coordinates, not just the one along the axis.
  if (honour_layer_axis && PCR_Phases[ph].Layer_Axis != 0) return;
  const PCR_Atom_Type& atom = PCR_Atoms[a];
  // The test is made per coordinate, so one atom can give up to three identical warnings; exactly
  // 1.2 gives none.
  for (int k = apar::X; k <= apar::Z; ++k)
    if (std::fabs(atom.Atom_Par[k]) > 1.2f)
      Warn(misspelt ? " Warning!!, Fractional coordidate of atom " : " Warning!!, Fractional coordinate of atom ", a,
           " exceeds 1.2!");
}

// These are warnings alone and reading goes on: a Biso of -0.5 passes silently, -1.5 is reported.
// Refusal is left to Check_Biso_And_Occupation.
void Warn_Biso_And_Occupation(int a) {
  const PCR_Atom_Type& atom = PCR_Atoms[a];
  if (atom.Atom_Par[apar::Biso] < -1.0f)
    Warn(" Warning!!, Isotropic temperature factor of atom ", a, " is strongly negative !");
  if (atom.Atom_Par[apar::Occ] < 0.0f) Warn(" Warning!!, Occupation factor of atom ", a, " is negative !");
}

// The warning does not name the component, so an atom with several large ones repeats the same
// text.
void Warn_Moments(int a) {
  for (int k = apar::Rx; k <= apar::Iz; ++k)
    if (std::fabs(PCR_Atoms[a].Atom_Par[k]) > 14.0f)
      Warn(" Warning!!, Some magnetic moment component of atom ", a, " exceeds 14 muB!");
}

namespace {

bool Within_Limit(int a, int k, float limit, std::string_view quantity, int line) {
  const float v = PCR_Atoms[a].Atom_Par[k];
  // Written as "within" rather than "beyond" so that a NaN, for which any comparison is false, is
  // refused too.
  if (std::fabs(v) <= limit) return true;
  Set_PCR_Error_At(
      100, line,
      {" The " + std::string(quantity) + " of atom " + std::string(qs::Trim_Right(PCR_Atoms[a].Atom)) + " (no." +
           Int_Text(a, 4) + ") is " + quellix::system::Write_Format("(g12.5)", v),
       "   which is beyond the magnitude its quantity can have: " + Int_Text(static_cast<long long>(limit), 1)});
  return false;
}

}  // namespace

// The warnings come first and therefore appear even for a value that is then refused. The Biso
// test short-circuits the occupancy test, so one error is set for the line, not two.
bool Check_Biso_And_Occupation(int a, int line) {
  Warn_Biso_And_Occupation(a);
  return Within_Limit(a, apar::Biso, Biso_Limit, "isotropic displacement factor (Biso)", line) &&
         Within_Limit(a, apar::Occ, Occupancy_Limit, "occupancy", line);
}

bool Check_Moments(int a, int line) {
  Warn_Moments(a);
  // The error counts components from 1, Rx being 1 and Iz 6, and the first one beyond the limit
  // ends the check.
  for (int k = apar::Rx; k <= apar::Iz; ++k)
    if (!Within_Limit(a, k, Moment_Limit, "magnetic moment component " + std::to_string(k - apar::Rx + 1), line))
      return false;
  return true;
}

void Warn_Betas(int a) {
  for (int k = apar::bet11; k <= apar::bet23; ++k)
    if (std::fabs(PCR_Atoms[a].Atom_Par[k]) > 0.5f)
      Warn(" Warning!!, Some anisotropic Beta of atom ", a, " exceeds 0.5!");
}

// The decoder's line must still be the atom's first line, so callers take the comment before they
// read the next one. The "#" is kept as part of the text, and an atom whose line has none keeps
// the comment it had.
void Take_Atom_Comment(int a) {
  const std::size_t hash = PCR_Decoder.Line.find('#');
  if (hash == std::string::npos) return;
  PCR_Atoms[a].Comment = std::string(qs::Trim_Right(std::string_view(PCR_Decoder.Line).substr(hash, Comment_Length)));
}

bool Read_Beta_Block(int a, std::string_view code_pattern) {
  auto& p = PCR_Atoms[a].Atom_Par;
  auto& c = PCR_Atoms[a].Atom_Codes;
  if (!Read_Data_Line("ffffff", p[apar::bet11], p[apar::bet22], p[apar::bet33], p[apar::bet12], p[apar::bet13],
                      p[apar::bet23]))
    return false;
  // Warned before the codes are read, so a suspicious beta is reported even if its code line then
  // fails.
  Warn_Betas(a);
  return Read_Data_Line(code_pattern, c[apar::bet11], c[apar::bet22], c[apar::bet33], c[apar::bet12], c[apar::bet13],
                        c[apar::bet23]);
}

bool Read_Form_Factor_Rounds(int a, int rounds) {
  auto& p = PCR_Atoms[a].Atom_Par;
  auto& c = PCR_Atoms[a].Atom_Codes;
  for (int r = 1; r <= rounds; ++r) {
    // Round 1 starts at FF1 and round 2 seven slots later, values and codes sharing the same
    // index. The file alternates value line and code line within a round, so the two reads cannot
    // be grouped by kind.
    const std::size_t k = apar::FF1 + 7 * (r - 1);
    if (!Read_Data_Line("fffffff", p[k], p[k + 1], p[k + 2], p[k + 3], p[k + 4], p[k + 5], p[k + 6])) return false;
    if (!Read_Data_Line("fffffff", c[k], c[k + 1], c[k + 2], c[k + 3], c[k + 4], c[k + 5], c[k + 6])) return false;
  }
  return true;
}

bool Mark_Magnetic_Vector(int ph, int a, int line) {
  const PCR_Atom_Type& atom = PCR_Atoms[a];
  const Magnetic_Phase_Model& m = PCR_Phases[ph].Magnetic;
  // The matrix number picks the moment matrices of every operator (or the representation): a
  // phase that lists none has the one set of its group.
  const int sets = std::max(1, std::abs(m.MagMat));
  if (atom.Mag < 0 || atom.Mag > sets) {
    Set_PCR_Error_At(100, line,
                     {" Wrong magnetic matrix number (Mag) " + Int_Text(atom.Mag, 0) + " of atom " + atom.Atom +
                      " in Phase: " + Int_Text(ph, 3) + " # from 0 to " + Int_Text(sets, 0) + " (MagMat)"});
    return false;
  }
  // An atom with Mag 0 uses no vector, so its Vek is neither checked nor marked.
  if (atom.Mag == 0) return true;
  const int k = atom.Vek == 0 ? 1 : atom.Vek;
  // `k` indexes Mag_K_Used just below, hence the refusal before the write.
  if (k < 1 || k > Max_Vector_Slots) {
    Set_PCR_Error_At(100, line,
                     {" Wrong propagation vector number (Vek) of atom " + atom.Atom + " in Phase: " + Int_Text(ph, 3)});
    return false;
  }
  PCR_Phases[ph].Magnetic.Mag_K_Used[k] = 1;
  return true;
}

// ---- Magnetic-moment form ---------------------------------------------------------------------------

void Read_Magnetic_Moment_Atom_Lines(int ph, int nat, int s) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  for (int i = 1; i <= nat; ++i) {
    const int a = s + i;
    PCR_Atom_Type& atom = PCR_Atoms[a];
    auto& p = atom.Atom_Par;
    auto& c = atom.Atom_Codes;
    // This form has no N_t field in its lines, so the value is set here instead of being read.
    atom.N_t = 1;
    if (!Read_Data_Line("64iiffffffff", atom.Atom, atom.Typ, atom.Mag, atom.Vek, p[apar::X], p[apar::Y], p[apar::Z],
                        p[apar::Biso], p[apar::Occ], p[apar::Rx], p[apar::Ry], p[apar::Rz]))
      return;
    // Saved now because the later reads move the line number, while the checks after them must
    // point to the atom's first line.
    const int first_line = qs::FindFMT_Line_Number;
    Take_Atom_Comment(a);
    // In a phase without propagation vectors whatever Vek the line gave is dropped, and a magnetic
    // atom then marks slot 1.
    if (f.Nvk == 0) atom.Vek = 0;
    if (!Read_Data_Line("ffffffff", c[apar::X], c[apar::Y], c[apar::Z], c[apar::Biso], c[apar::Occ], c[apar::Rx],
                        c[apar::Ry], c[apar::Rz]))
      return;
    if (!Read_Data_Line("fffffff", p[apar::Ix], p[apar::Iy], p[apar::Iz], p[apar::bet11], p[apar::bet22],
                        p[apar::bet33], p[apar::Mphas]))
      return;
    if (!Read_Data_Line("fffffff", c[apar::Ix], c[apar::Iy], c[apar::Iz], c[apar::bet11], c[apar::bet22],
                        c[apar::bet33], c[apar::Mphas]))
      return;
    if (!Mark_Magnetic_Vector(ph, a, first_line)) return;
    Warn_Coordinates(ph, a, true);
    if (!Check_Biso_And_Occupation(a, first_line)) return;
    // Other phase kinds that reach this form through the default case of Read_Atom_Lines skip both
    // the moment warnings and the moment limit.
    if (f.Jbt == Jbt_Magnetic && !Check_Moments(a, first_line)) return;
    Warn_Betas(a);
  }
}

// ---- The atom block ------------------------------------------------------------------------------

void Read_Atom_Lines(int ph, int nat) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  const int s = Atom_Offset(ph);
  // All phases share one atom table, and this phase fills s + 1 to s + nat. The check must precede
  // the readers, which index the table with those numbers; a sum equal to PCR_Max_Atoms still
  // fits.
  if (nat < 0 || s < 0 || s + nat > PCR_Max_Atoms) {
    Set_Reader_Error(" Too many atoms for Phase: " + Int_Text(ph, 3) + " # limited to: " + Int_Text(PCR_Max_Atoms, 3) +
                     " in all phases");
    return;
  }
  switch (f.Jbt) {
    case Jbt_Crystal:
    case Jbt_Profile_Fixed_Scale:
    case -Jbt_Profile_Fixed_Scale: Read_Nuclear_Atom_Lines(ph, nat, s); break;
    case Jbt_Modes:
      Read_Nuclear_Atom_Lines(ph, nat, s);
      // The atom readers return nothing, so failure is asked for here; otherwise the mode lines
      // would be read from the wrong place in the file.
      if (!Reading_Failed()) Read_Symmetry_Modes(ph);
      break;
    case -Jbt_Modes:
      Read_Nuclear_Magnetic_Atom_Lines(ph, nat, s);
      if (!Reading_Failed()) Read_Symmetry_Modes(ph);
      break;
    case Jbt_Rigid_Bodies:
    case -Jbt_Rigid_Bodies: Read_Rigid_Body_Atom_Lines(ph, nat, s); break;
    case Jbt_Nuclear_Magnetic:
    case -Jbt_Nuclear_Magnetic: Read_Nuclear_Magnetic_Atom_Lines(ph, nat, s); break;
    case Jbt_Modulated:
    case -Jbt_Modulated: Read_Modulated_Atom_Lines(ph, nat, s); break;
    default: Read_Magnetic_Moment_Atom_Lines(ph, nat, s); break;
  }
  if (Reading_Failed()) return;

  // The multiple-cell transformation: the unit cell unless three lines give it.
  Mat3f& m = f.Cell_Transformation;
  // Reset before the test on Jdi, so that a phase without the three lines gets the identity and a
  // zero origin rather than earlier values.
  m = Mat3f{};
  for (int r = 0; r < 3; ++r) m[r][r] = 1.0f;
  f.Cell_Origin = Vec3f{};
  if (std::abs(f.Jdi) == 2) {
    // A line gives one matrix row and the origin component of the same axis: "2 0 0 0.5" as the
    // first line sets row 0 to 2 0 0 and the first origin component to 0.5.
    for (std::size_t r = 0; r < 3; ++r)
      if (!Read_Data_Line("ffff", m[r][0], m[r][1], m[r][2], f.Cell_Origin[r])) return;
  }
  for (int i = 1; i <= nat; ++i) Normalise_Connectivity(PCR_Atoms[s + i].Comment);
}

}  // namespace tarnvale
