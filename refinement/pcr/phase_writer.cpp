// The control-file writer's phase head (name, commands, flag lines, bond-valence lines, space
// group, operators, time reversal), the atom lines of every form, the symmetry-mode blocks and
// the multiple-cell transformation.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_writer.h"
#include "pcr/pcr_writer_lines.h"
#include "pcr/phase_readers.h"
#include "base/run_statistics.h"
#include "spacegroups/point_rotations.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "model/pcr_codes.h"

namespace tarnvale::pcr_writer {

namespace qs = quellix::strings;

namespace {

// The rule is 80 columns wide, the exclamation mark and 79 dashes, and stands before and after the
// R_Bragg lines in Write_Phase_Head.
const std::string Separator = "!" + std::string(79, '-');

// The model holds twice the count when Nvk_Negative is 'Y'. The file then takes half of it with a
// minus sign: a held Nvk of 4 is written as -2, and without the mark as 4. Both layouts of
// Write_Flag_Lines go through here, so the sign rule has one home.
int Written_Nvk(const PCR_Phase_Type& f) { return f.Nvk_Negative == 'Y' ? -(f.Nvk / 2) : f.Nvk; }

// Repeats the stored command lines as they were read, except that the values of the
// magnetic-domain lines are replaced by the present populations and codes. The n-th such line that
// has a colon takes domain n of the phase's set, so the order of the command lines decides which
// domain each one describes.
void Write_Commands(int ph) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  // Without commands the block leaves out its opening and closing keywords too.
  if (f.Ncommands < 1) return;
  Line("COMMANDS");
  const int set = f.Magnetic.MagDom_Set;
  // A set number outside 1 to Max_Domain_Sets gives no set, and the domain lines then go out with
  // their stored text.
  const MagDom_Set_Type* d = set >= 1 && set <= Max_Domain_Sets ? &Magnetic_Domains.Sets[set] : nullptr;
  int domain = 0;
  for (int i = 1; i <= std::min(f.Ncommands, Max_Command_Lines); ++i) {
    std::string text = f.Command_Text[i];
    // The upper-case copy serves the keyword search alone. The line written keeps the case it was
    // read with.
    const std::string upper = qs::Make_Upper_Case(text);
    const std::size_t colon = text.find(':');
    // The domain count is tested before it is raised, so the index used below stays within 1 to
    // Max_Domains even when N_Dom is larger. Domain lines beyond the count keep their stored
    // values.
    if (d != nullptr && upper.find("MAGDOM") != std::string::npos && colon != std::string::npos &&
        domain < std::clamp(d->N_Dom, 0, Max_Domains)) {
      ++domain;
      const std::size_t k = domain;
      // The last population follows from the others: it is written fixed.
      const bool last = domain == d->N_Dom;
      // With N_Dom = 3 the first two lines carry their own codes and the third gets code 0. A
      // chiral domain has two populations, so on its last line only the second is fixed and the
      // first keeps its code.
      std::string values;
      if (d->Dom_Chiral)
        values =
            pcr_writer::Format("(2F10.5,2F8.2,4X,A)", d->Dom_Pop[k][1], d->Dom_Pop[k][2], Code{d->Dom_Pop_Code[k][1]},
                               Code{last ? 0.0f : d->Dom_Pop_Code[k][2]}, d->Dom_Twin ? "TWIN" : "    ");
      else
        values = pcr_writer::Format("(F10.5,F8.2,4X,A)", d->Dom_Pop[k][1], Code{last ? 0.0f : d->Dom_Pop_Code[k][1]},
                                    d->Dom_Twin ? "TWIN" : "    ");
      // Everything up to and including the colon is kept, and whatever followed it is dropped, so
      // old populations cannot remain after the new ones.
      text = text.substr(0, colon + 1) + values;
    }
    Line(text);
  }
  Line("END COMMANDS");
}

// The preferred-orientation direction of a phase in a pattern, each component with three
// decimals while their sum stays 0.01 or more in magnitude as written: the reader takes a
// smaller sum for no direction, and the axis c.
std::string Direction_Format(int ph, int p) {
  // Two sums are formed, one of the values as held and one of the values after a trip through F7.3
  // text, since rounding each component can push the sum under the limit although the model's own
  // sum is above it.
  const float pr[] = {Pr1(ph, p), Pr2(ph, p), Pr3(ph, p)};
  float written = 0.0f, held = 0.0f;
  for (float v : pr) {
    held += std::fabs(v);
    written += std::fabs(std::strtof(quellix::system::Write_Format("(F7.3)", v).c_str(), nullptr));
  }
  // Three components of 0.0034 sum to 0.0102, but each is written 0.003 and the sum read back is
  // 0.009. The five-decimal form is then used, which gives 0.00340 in the same seven columns. A
  // direction whose held sum is already below 0.01 stays in the short form, since it means no
  // direction in either case.
  return written < 0.01f && !(held < 0.01f) ? "3F7.5" : "3F7.3";
}

// A Brindley coefficient below 1e-15 is read as 1, as is an absorption of an integrated-intensity
// phase below 1e-5: values above them keep their digits.
Above Brindley(const PCR_Phase_Type& f, int p) { return {f.Brind[p], 1.0e-15f}; }
Above Absorption(const PCR_Phase_Type& f, int p) { return {f.Rmua[p], 1.0e-5f}; }

// Writes the flags in one of two layouts. The single layout puts the values of pattern 1 on the
// phase's own lines. The other gives the flags common to the phase, then the list of
// contributions, then two pairs of heading and values for each contributing pattern. The phase is
// taken by non-const reference because an Irf may be changed on the way.
void Write_Flag_Lines(int ph) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  if (Writer_State.Single_Layout) {
    Put("(A,A)", "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt", " Irf Isy Str Furth       ATZ    Nvk Npr More");
    Put("(3I4," + Direction_Format(ph, 1) + ",5I4,F15.3,3I4)", f.Nat, f.Dis, f.Ang, Pr1(ph, 1), Pr2(ph, 1), Pr3(ph, 1),
        f.Jbt, f.Irf[1], f.Isy, f.Str, f.Furth, f.ATZ, Written_Nvk(f), f.Npr[1], f.More);
    Line("!");
    // The extra line exists only when More is not 0. More itself ends the line just written, so
    // the flag in the file and the presence of this line agree.
    if (f.More != 0) {
      Put("(A,A)", "!Jvi Jdi Hel Sol Mom Ter  Brind", "   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains");
      Put("(6I4,4F8.4,I5,3I7)", f.Jvi, f.Jdi, f.Hel, f.Sol, f.Mom, f.Ter, Brindley(f, 1), Absorption(f, 1), f.Rmub[1],
          f.Rmuc[1], f.Jtyp[1], f.Nsp_Ref[1], f.Ph_Shift[1], f.N_Domains);
      Line("!");
    }
    return;
  }
  Line("!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More");
  Put("(7I4,F16.4,2I4)", f.Nat, f.Dis, f.Ang, f.Jbt, f.Isy, f.Str, f.Furth, f.ATZ, Written_Nvk(f), f.More);
  if (f.More != 0) {
    Line("!Jvi Jdi Hel Sol Mom Ter  N_Domains");
    Put("(6I4,I7)", f.Jvi, f.Jdi, f.Hel, f.Sol, f.Mom, f.Ter, f.N_Domains);
  }
  Put("(A,I3,A)", "!Contributions (0/1) of this phase to the", PCR.NPATT, " patterns");
  std::vector<int> contributions;
  // The list has one entry for each pattern, zeros included, because an entry's place in it gives
  // the pattern number.
  for (int p = 1; p <= PCR.NPATT; ++p) contributions.push_back(f.Contrib[p]);
  Put("(90I2)", contributions);
  for (int p = 1; p <= PCR.NPATT; ++p) {
    const std::size_t q = p;
    // A pattern marked 0 in the list above gets no lines of its own, so the blocks that follow
    // must be matched to patterns through that list.
    if (f.Contrib[q] == 0) continue;
    // This sets Irf in the model and not only in the text, so whatever uses the phase afterwards
    // sees 2 as well. A phase that reads a list of structure factors (Irf_List_F) keeps its value,
    // and so does every phase while Kept_State is set.
    if (std::abs(f.Jbt) == Jbt_Profile_Fixed_Scale && f.Irf[q] != Irf_List_F && !Writer_State.Kept_State) f.Irf[q] = 2;
    Put("(A,I3)", "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#", p);
    Put("(2I4,I5,2I7)", f.Irf[q], f.Npr[q], f.Jtyp[q], f.Nsp_Ref[q], f.Ph_Shift[q]);
    Put("(A,I3)", "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#", p);
    Put("(" + Direction_Format(ph, p) + ",4F7.3)", Pr1(ph, p), Pr2(ph, p), Pr3(ph, p), Brindley(f, p), Absorption(f, p),
        f.Rmub[q], f.Rmuc[q]);
  }
  Line("!");
}

// Each name takes four columns and a blank, so a full line of 16 names is 80 columns wide.
void Write_Names(const quellix::Slots<std::string, Max_Bond_Valence_Ions>& names, int n) {
  std::string line;
  for (int i = 1; i <= std::clamp(n, 0, Max_Bond_Valence_Ions); ++i) {
    line += qs::Fit_Text(names[i], 4) + " ";
    // A full line is written here only when more names follow. With 16 names the single line comes
    // from the call after the loop, and with 17 there is a line of 16 and a line of 1. With no
    // names that last call still writes one empty line, so the line count does not drop to zero.
    if (i % 16 == 0 && i < n) {
      Line(line);
      line.clear();
    }
  }
  Line(line);
}

// These lines belong to the file only for Jdi 3 or 4. The bond-valence part follows when the
// calculation is BVS, compared without regard to case or trailing blanks.
void Write_Distance_Lines(int ph) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  if (f.Jdi != 3 && f.Jdi != 4) return;
  Line("! Max_dst(dist) (angles)  Bond-Valence Calc.");
  Put("(2F12.4,8X,A3)", f.Max_dst, f.Max_Ang, qs::Fit_Text(f.BV_Calc, 3));
  if (qs::Make_Upper_Case(std::string(qs::Trim_Right(f.BV_Calc))) == "BVS") {
    Line("!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions");
    Put("(2(I8,4X),8X,F8.2)", f.N_cations, f.N_anions, f.Tolerance);
    // Cations come before anions, in the order of their counts on the line above, since nothing in
    // the name lines tells one list from the other.
    Write_Names(f.Cation_Name, f.N_cations);
    Write_Names(f.Anion_Name, f.N_anions);
    Line("!");
  }
}

// The matrix of a signed entry of the point-rotation table (a negative entry: the matrix times -1).
Mat3i Signed_Rotation(int index) {
  // Entries count from 1 while the table counts from 0, and the sign is a factor for the whole
  // matrix: entry -5 is element 4 with all nine values negated. An entry of 0 or beyond 36 gives
  // the zero matrix.
  const int n = std::abs(index);
  Mat3i r{};
  if (n >= 1 && n <= 36) {
    r = quellix::spacegroups::Point_Rotation_Matrices[n - 1];
    if (index < 0)
      for (auto& row : r)
        for (int& v : row) v = -v;
  }
  return r;
}

// The nine elements run along the rows, followed by the phase. The DepMat and MagMat matrices of
// an operator share this form.
void Write_Matrix(int index, float phase) {
  const Mat3i r = Signed_Rotation(index);
  Put("(9I4,F12.6)", r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1], r[2][2], phase);
}

// One value is written for each operator, and one more when Cen is other than 1: with Nsym = 8 the
// list has 8 or 9 entries. The bound of Max_Operators + 1 leaves room for that extra entry.
void Write_Time_Reversal(const PCR_Phase_Type& f) {
  const Magnetic_Phase_Model& m = f.Magnetic;
  Line("! Time Reversal Operations on Crystal Space Group");
  std::vector<int> values;
  const int count = m.Nsym + (m.Cen != 1 ? 1 : 0);
  for (int i = 1; i <= std::min(count, Max_Operators + 1); ++i) values.push_back(m.Time_Rev[i]);
  Put("(25I3)", values);
}

// The operator entries of a symmetry block given as text: its stored operator lines. The reader
// keeps an operator that repeats another by a centring once, so Nsym can be fewer.
int Text_Entries(const Magnetic_Phase_Model& m) {
  // The stored lines are counted from 1 and size() includes the unused element 0, hence the test
  // with "less than". When no line begins with the keyword, the count falls back to Nsym.
  int n = 0;
  for (int i = 1; i <= m.N_Mag_Group_Text && i < static_cast<int>(m.Mag_Group_Text.size()); ++i) {
    const std::string& line = m.Mag_Group_Text[i];
    // Leading blanks are skipped before the first four letters are compared in upper case, so "
    // symm x,y,z" counts as an operator. A blank line has no first character and is passed over.
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && qs::Make_Upper_Case(line.substr(first, 4)) == "SYMM") ++n;
  }
  return n > 0 ? n : m.Nsym;
}

// Two decisions follow one another: the form of the space-group line, and then whether a block of
// counts and operators comes after it. The second depends mostly on Isy, but a group given as
// Shubnikov text ends the output after its own lines whatever Isy is.
void Write_Symmetry(int ph) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  const Magnetic_Phase_Model& m = f.Magnetic;
  const int jbt = std::abs(f.Jbt);
  const std::string symbol = qs::Fit_Text(m.SpG_Symbol, 20);
  if (m.Shubnikov_Input) {
    for (int i = 1; i <= m.N_Mag_Group_Text && i < static_cast<int>(m.Mag_Group_Text.size()); ++i)
      Full_Line(qs::Fit_Text(m.Mag_Group_Text[i], 256));
  } else if (m.Mag_Below == 1) {
    Put("(A20,A)", symbol, " Magnetic symmetry below");
  } else if (m.SpG_Input_Kind == 1) {
    // The text read keeps its keyword: "HALL" and the Hall symbol.
    const std::string hall(qs::Trim_Right(m.SpG_Symbol));
    // The keyword has to appear exactly once. "HALL -P 2yb" goes out unchanged, and "-P 2yb"
    // becomes "HALL -P 2yb".
    Line(qs::Make_Upper_Case(hall.substr(0, 4)) == "HALL" ? hall : "HALL " + hall);
  } else {
    Line("!");
    Line(symbol + (jbt == Jbt_Magnetic || jbt == Jbt_Conical ? "     <--Space group symbol for hkl generation"
                                                             : "     <--Space group symbol"));
  }
  // The reader takes time reversal only from a phase of type 10 or 15 given by its symbol.
  const bool time_reversal = f.Isy == Isy_Symbol && (jbt == Jbt_Nuclear_Magnetic || jbt == Jbt_Modulated) &&
                             m.Mag_Below == 1 && !m.Shubnikov_Input;
  // With the symmetry given by a symbol or by the magnetic group's text, the operators follow from
  // it, so no count line may come here. The time-reversal list is the only addition.
  if (f.Isy == Isy_Symbol || m.Shubnikov_Input) {
    if (time_reversal) Write_Time_Reversal(f);
    return;
  }
  // The count is that of the entries written.
  const int entries = f.Isy == Isy_Operators ? m.Nsym : Text_Entries(m);
  // The count line differs by kind: DepMat appears only for the modulated type, and Ireps and
  // N_Bas only with basis functions. Nsym is replaced by the number of entries that really follow,
  // so that the count and the lines below it agree.
  if (jbt == Jbt_Modulated) {
    Line("!Nsym Cen Laue DepMat MagMat");
    Put("(5I4)", entries, m.Cen, m.Laue, m.DepMat, m.MagMat);
  } else if (f.Isy == Isy_Basis_Functions) {
    Line("! Nsym   Cen  Laue Ireps N_Bas");
    Put("(5I6)", entries, m.Cen, m.Laue, m.Ireps, m.N_Bas);
    Line("! Real(0)-Imaginary(1) indicator for Ci");
    std::vector<int> ci;
    // One indicator is written for each basis function, limited to the slots of the table.
    for (int i = 1; i <= std::clamp(m.N_Bas, 0, Max_Basis_Functions); ++i) ci.push_back(m.Ci_Imag[i]);
    Put("(12I3)", ci);
  } else {
    Line("!Nsym Cen Laue MagMat");
    Put("(4I4)", entries, m.Cen, m.Laue, m.MagMat);
  }
  // Operators that were given as text are repeated as text, since the stored lines hold them in
  // their original notation. Only Isy_Operators goes on to the numeric matrices.
  if (f.Isy != Isy_Operators) {
    Line("!");
    for (int i = 1; i <= m.N_Mag_Group_Text && i < static_cast<int>(m.Mag_Group_Text.size()); ++i)
      Line(m.Mag_Group_Text[i]);
    Line("!");
    return;
  }
  // A count of 0 on the line above already tells that no operator follows, so the column headings
  // are left out too.
  if (m.Nsym == 0) return;
  Put("(A,A)", "!S11 S12 S13     T1        S21 S22 S23     T2", "    S31 S32 S33       T3");
  if (m.MagMat != 0) Line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
  if (m.DepMat != 0) Line("!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph");
  // The operators kept by the reader: signed entry of the point-rotation table and translation.
  for (int k = 1; k <= std::min(m.Nsym, Max_Operators); ++k) {
    const Mat3i r = Signed_Rotation(m.Sym_Index[k]);
    const Vec3f& t = m.Sym_Trans[k];
    // Each row of the rotation is followed by its own translation component, which gives the order
    // S11 S12 S13 T1, then the second and third rows in the same way.
    Put("(3(3I4,F12.6))", r[0][0], r[0][1], r[0][2], t[0], r[1][0], r[1][1], r[1][2], t[1], r[2][0], r[2][1], r[2][2],
        t[2]);
    // Under each operator the modulated type has its DepMat matrices first and its MagMat matrices
    // after them. The order matters because both kinds share one line form and carry no mark of
    // their own.
    if (jbt == Jbt_Modulated)
      for (int j = 1; j <= std::min(m.DepMat, Max_Rotation_Sets); ++j)
        Write_Matrix(m.DepMat_Index(j, k), m.DepMat_Phase(j, k));
    if (jbt == Jbt_Magnetic || jbt == Jbt_Conical || jbt == Jbt_Nuclear_Magnetic || jbt == Jbt_Modulated)
      for (int j = 1; j <= std::min(m.MagMat, Max_Rotation_Sets); ++j)
        Write_Matrix(m.MagMat_Index(j, k), m.MagMat_Phase(j, k));
  }
}

// ---- Atoms -------------------------------------------------------------------------------------

// The next multipole and SASH records in writing order, nullptr when every one was written.
const Multipole_Record* Next_Multipole_Record() {
  // The position is kept in Writer_State and raised before use, so the records run from 1 and
  // carry on from one phase to the next. Each call uses up a record: it must be made once for each
  // atom that owns one, in the order in which the atoms are written.
  if (Writer_State.Next_Multipole >= Form_Factor_Records.N_Multipole) return nullptr;
  return &Form_Factor_Records.Multipole_Records[++Writer_State.Next_Multipole];
}
const SASH_Record* Next_SASH_Record() {
  // SASH records have a counter of their own, so taking one does not move the multipole position.
  if (Writer_State.Next_SASH >= Form_Factor_Records.N_SASH) return nullptr;
  return &Form_Factor_Records.SASH_Records[++Writer_State.Next_SASH];
}

void Write_SASH_Lines() {
  // Nothing is written once the records have run out.
  if (const SASH_Record* r = Next_SASH_Record()) Write_SASH_Record(*r);
}

// Parameters first .. first + n - 1 of an atom and their codes, values then codes.
std::vector<float> Values(const PCR_Atom_Type& a, int first, int n) {
  // The slots are taken as an unbroken run, so callers rely on the order of the apar indices: five
  // slots from X are X, Y, Z, Biso and Occ. The run must end inside the atom's table.
  return {a.Atom_Par.begin() + first, a.Atom_Par.begin() + first + n};
}
// The codes use the same slot numbers as the values, so equal arguments here and in Values give
// the code line that belongs under a value line.
Code_List Codes(const PCR_Atom_Type& a, int first, int n) {
  return {{a.Atom_Codes.begin() + first, a.Atom_Codes.begin() + first + n}};
}

// Each atom takes a line of values and a line of codes, and N_t decides what comes after them.
void Write_Nuclear_Atoms(int ph) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  const int s = Atom_Offset(ph);
  Put("(A,A)", "!Atom   Typ       X        Y        Z     Biso", "       Occ     In Fin N_t Spc /Codes");
  // The heading for the betas stands once above all atoms, so the whole list has to be looked
  // through before the first atom is written.
  bool betas = false;
  for (int i = 1; i <= f.Nat; ++i) {
    const int nt = PCR_Atoms[s + i].N_t;
    betas = betas || nt == 2 || nt == 3 || std::abs(nt) == 4 || std::abs(nt) == 5;
  }
  if (betas) Put("(A,A)", "!    beta11   beta22   beta33   beta12", "   beta13   beta23  /Codes");
  for (int i = 1; i <= f.Nat; ++i) {
    const PCR_Atom_Type& a = PCR_Atoms[s + i];
    const auto& p = a.Atom_Par;
    // Biso keeps a blank before it up to 99.
    Put("(a,1x,a,2x,3f9.5,f10.5,f10.5,3i4,i5,2x,a/13x,3f9.2,f10.2,f10.2)", qs::Fit_Text(a.Atom, 6),
        qs::Fit_Text(a.Typ, 4), p[apar::X] * Layer_Factor(f, 1), p[apar::Y] * Layer_Factor(f, 2),
        p[apar::Z] * Layer_Factor(f, 3), p[apar::Biso], p[apar::Occ], a.In, a.Fin, a.N_t, a.Spc, a.Comment,
        Codes(a, apar::X, 5));
    // Betas for N_t 2 and 3, form factors for |N_t| 4 and 5 with the betas after them for 5:
    // the lines the reader takes.
    if (a.N_t == 2 || a.N_t == 3)
      Put("(4X,5F9.5,F10.5,/,4X,5F9.2,F10.2)", Values(a, apar::bet11, apar::Beta_Count),
          Codes(a, apar::bet11, apar::Beta_Count));
    // The 14 form-factor parameters go out as two groups of seven, each followed by its codes. An
    // N_t of -4 or -5 also comes here, but the betas are added for +5 alone. The SASH record is
    // taken only for an atom of that type, which keeps records and atoms in step.
    if (std::abs(a.N_t) == 4 || std::abs(a.N_t) == 5) {
      Line("! Form-factor refinable parameters");
      Put("(7F10.4,/,7F10.2)", Values(a, apar::FF1, 7), Codes(a, apar::FF1, 7));
      Put("(7F10.4,/,7F10.2)", Values(a, apar::FF(8), 7), Codes(a, apar::FF(8), 7));
      if (a.Typ == "SASH") Write_SASH_Lines();
      if (a.N_t == 5)
        Put("(4X,5F9.5,F10.5,A,/,4X,5F9.2,F10.2)", Values(a, apar::bet11, apar::Beta_Count),
            " <- Betas 11,22,33,12,13,21", Codes(a, apar::bet11, apar::Beta_Count));
    }
  }
}

// The four lines of an atom have the same form in every case. Only the headings depend on Jbt, Isy
// and Hel, because the slots of the moment are used for Cartesian components, coefficients of
// basis functions, spherical components or cone parameters.
void Write_Magnetic_Atoms(int ph) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  const int s = Atom_Offset(ph);
  static const std::string head = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  // The tests run from the special to the general, so the last branch serves each type that is
  // neither plus nor minus Jbt_Magnetic.
  if (f.Jbt == Jbt_Magnetic && f.Isy != Isy_Basis_Functions) {
    Put("(A,A)", head, "   Biso    Occ      Rx      Ry      Rz");
    Put("(A,A)", "!     Ix     Iy     Iz    beta11  beta22  ", "beta33    MagPh");
  } else if (f.Jbt == Jbt_Magnetic) {
    Put("(A,A)", head, "   Biso    Occ      C1      C2      C3");
    Line("!     C4     C5     C6      C7      C8      C9      MagPh");
  } else if (f.Jbt == -Jbt_Magnetic && f.Hel != 2) {
    Put("(A,A)", head, "   Biso    Occ      Rm      Rphi  Rtheta");
    Line("!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh");
  } else if (f.Jbt == -Jbt_Magnetic) {
    Put("(A,A)", head, "   Biso    Occ      Mr       Mi     Chi");
    Line("!   Phi    Theta  unused  beta11  beta22  beta33    MagPh");
  } else {
    Put("(A,A)", head, "   Biso    Occ      Mom     Phic   Phase");
    Line("!   Phi & Theta  of Cone-axis + unused params");
  }
  for (int i = 1; i <= f.Nat; ++i) {
    const PCR_Atom_Type& a = PCR_Atoms[s + i];
    const auto& p = a.Atom_Par;
    // The second code line names its slots one by one. Its values have three betas between Iz and
    // Mphas, whereas a run of seven slots from Rx passes straight from Iz to Mphas, so Codes
    // cannot supply this order.
    const auto& c = a.Atom_Codes;
    // Biso in F9.5 keeps a blank before values up to 99.
    Put("(a,1x,a,i3,1x,i2,1x,3f8.5,f9.5,f9.5,3f8.3,2x,a/tr18,3f8.2,f9.2,f9.2,3f8.2/tr2,6f8.3,f9.5/tr2,6f8.2,f9.2)",
        qs::Fit_Text(a.Atom, 6), qs::Fit_Text(a.Typ, 4), a.Mag, a.Vek, p[apar::X] * Layer_Factor(f, 1),
        p[apar::Y] * Layer_Factor(f, 2), p[apar::Z] * Layer_Factor(f, 3), p[apar::Biso], p[apar::Occ], p[apar::Rx],
        p[apar::Ry], p[apar::Rz], a.Comment, Codes(a, apar::X, 8), p[apar::Ix], p[apar::Iy], p[apar::Iz],
        p[apar::bet11], p[apar::bet22], p[apar::bet33], p[apar::Mphas],
        Code_List{
            {c[apar::Ix], c[apar::Iy], c[apar::Iz], c[apar::bet11], c[apar::bet22], c[apar::bet33], c[apar::Mphas]}});
  }
}

// Two lines of position and codes open each atom. The blocks chosen by N_t follow, and then a pair
// of lines for each modulation wave.
void Write_Modulated_Atoms(int ph) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  const int s = Atom_Offset(ph);
  Put("(A,A,A,/,A)", "!Atom   Typ    Mag Vek      X         Y    ", "     Z       Biso      Occ    N_type", " Nki",
      "!Line below:Codes");
  if (f.Jbt == Jbt_Modulated)
    Put("(A,A,A,/,A)", "!       Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh", "  Dep  Dvek",
        "!Line below:Codes ");
  else
    Put("(A,A,A,/,A)", "!       Rm      Rphi   Rtheta        Im   ", "    Rphi     Rtheta      MagPh", "  Dep  Dvek",
        "!Line below:Codes");
  Put("(A,A)", "!      beta11   beta22   beta33   beta12", "   beta13   beta23  /Line below:Codes");
  for (int i = 1; i <= f.Nat; ++i) {
    const PCR_Atom_Type& a = PCR_Atoms[s + i];
    const auto& p = a.Atom_Par;
    Put("(A,1X,A,3X,I4,1X,I2,1X,5F10.5,2I5,2X,A)", qs::Fit_Text(a.Atom, 6), qs::Fit_Text(a.Typ, 4), a.Mag, a.Vek,
        p[apar::X] * Layer_Factor(f, 1), p[apar::Y] * Layer_Factor(f, 2), p[apar::Z] * Layer_Factor(f, 3),
        p[apar::Biso], p[apar::Occ], a.N_t, a.Nki, a.Comment);
    Put("(22X,5F10.2)", Codes(a, apar::X, 5));
    const int nt = a.N_t;
    // Only 4 and 5 lead to form factors. Among the other values 0 adds nothing, 2 adds the betas
    // and the rest add the seven moment parameters.
    if (nt == 4 || nt == 5) {
      // The reader takes both form-factor pairs, the betas for 5, then the waves.
      Put("(7F10.5,A)", Values(a, apar::FF1, 7), " <-FormFactor");
      Put("(7F10.2)", Codes(a, apar::FF1, 7));
      Put("(7F10.5)", Values(a, apar::FF(8), 7));
      Put("(7F10.2)", Codes(a, apar::FF(8), 7));
      if (nt == 5) {
        Put("(6F10.5,A)", Values(a, apar::bet11, apar::Beta_Count), " <-Betas");
        Put("(6F10.2)", Codes(a, apar::bet11, apar::Beta_Count));
      }
    } else {
      if (nt != 0 && nt != 2) {
        Put("(7F10.5,A)", Values(a, apar::Rx, 7), " <-MagPar");
        Put("(7F10.2)", Codes(a, apar::Rx, 7));
      }
      if (nt == 2) {
        Put("(6F10.5,A)", Values(a, apar::bet11, apar::Beta_Count), " <-Betas");
        Put("(6F10.2)", Codes(a, apar::bet11, apar::Beta_Count));
      }
    }
    // Each wave has its own run of slots, starting at Wave_First(j). Its Dep and Dvek flags end
    // the value line and have no codes below them.
    for (int j = 1; j <= std::clamp(a.Nki, 0, Max_Modulation_Waves); ++j) {
      Put("(7F10.5,2I5,A)", Values(a, apar::Wave_First(j), apar::Wave_Slot_Count), a.Dep[j], a.Dvek[j], " <-DepPar");
      Put("(7F10.2)", Codes(a, apar::Wave_First(j), apar::Wave_Slot_Count));
    }
  }
}

struct Model_Lines {
  const char* header;
  int count;
  const char* tail;
};

// Used for phases that mix nuclear and magnetic atoms, where N_t is read atom by atom. All
// possible headings are therefore written at the top, and each atom then carries just the lines
// that its own N_t calls for.
void Write_Form_Factor_Atoms(int ph) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  const int s = Atom_Offset(ph);
  Put("(A,A)", "!Atom   Typ    Mag Vek      X         Y    ",
      "     Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes");
  if (f.Jbt >= 0 || f.Jbt == -Jbt_Modes) {
    if (f.Isy == Isy_Basis_Functions)
      Put("(A,A)", "!       C1       C2        C3        C4   ", "     C5        C6      MagPh  / Line below:Codes");
    else Put("(A,A)", "!       Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh  / Line below:Codes");
  } else if (f.Hel == 2) {
    Put("(A,A)", "!       Mr       Mi        Chi        Phi   ", "   Theta   unused      MagPh  / Line below:Codes");
  } else {
    Put("(A,A)", "!       Rm      Rphi   Rtheta        Im   ", "    Rphi     Rtheta      MagPh  / Line below:Codes");
  }
  Put("(A,A)", "!      beta11   beta22   beta33   beta12", "   beta13   beta23  / Line below:Codes");
  for (int i = 1; i <= f.Nat; ++i) {
    const PCR_Atom_Type& a = PCR_Atoms[s + i];
    const auto& p = a.Atom_Par;
    Put("(A,1X,A,3X,I4,1X,I2,1X,5F10.5,2I5,2X,A)", qs::Fit_Text(a.Atom, 6), qs::Fit_Text(a.Typ, 4), a.Mag, a.Vek,
        p[apar::X] * Layer_Factor(f, 1), p[apar::Y] * Layer_Factor(f, 2), p[apar::Z] * Layer_Factor(f, 3),
        p[apar::Biso], p[apar::Occ], a.N_t, a.Spc, a.Comment);
    Put("(22X,5F10.2)", Codes(a, apar::X, 5));
    const int nt = a.N_t;
    // The lines the reader takes: moments for 1, 3 and -3, betas for 2 and 3, form factors for
    // 4, 5 and -5 with the betas after them for 5.
    if (nt == 1 || nt == 3 || nt == -3) {
      Put("(2X,7F10.5,A)", Values(a, apar::Rx, 7), " <-MagPar");
      Put("(2X,7F10.2)", Codes(a, apar::Rx, 7));
    }
    if (nt == 2 || nt == 3) {
      Put("(2X,6F10.5,A)", Values(a, apar::bet11, apar::Beta_Count), " <-Betas");
      Put("(2X,6F10.2)", Codes(a, apar::bet11, apar::Beta_Count));
    }
    // The two functions are handed over as sources, so the called writer takes records from the
    // shared positions only when the atom's type needs one. For -5 it writes the form factors
    // without betas.
    if (nt == 4 || nt == 5 || nt == -5) Write_Form_Factor_Lines(a, Next_Multipole_Record, Next_SASH_Record);
  }
}

// Rigid-body phases: the set-up may hold the angles in radians; the file gives degrees.
void Write_Rigid_Body_Atoms(int ph) {
  // Labels sort the atoms into three forms: "C1" opens a molecule and carries its origin and
  // orientation, "C2" is a further atom of that molecule, and "Fe" is free.
  // Set_Rigid_Groups_As_Written repeats the units and decimals chosen here, so a change of format
  // must be made in both places.
  const PCR_Phase_Type& f = PCR_Phases[ph];
  const int s = Atom_Offset(ph);
  Line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  // One atom whose P6 rounds to 4 is enough to change the heading for the whole phase. The numbers
  // below it are the same either way.
  bool zmatrix = false;
  for (int i = 1; i <= f.Nat; ++i)
    zmatrix = zmatrix || std::lround(std::fabs(PCR_Atoms[s + i].Atom_Par[apar::P6])) == 4;
  Line(zmatrix ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
               : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  // The factor is about 57.29578 for angles held in radians and 1 otherwise, so the
  // multiplications below need no test of their own.
  const float to_degrees = f.Rigid_Angles_In_Radians ? static_cast<float>(180.0 / std::numbers::pi) : 1.0f;
  for (int i = 1; i <= f.Nat; ++i) {
    const PCR_Atom_Type& a = PCR_Atoms[s + i];
    // This is a copy on purpose: the conversion to degrees must not reach the model.
    auto p = a.Atom_Par;
    const int kind = a.Mag, deg = a.Vek;
    const bool first = Check_Digit_One(a.Atom, 6);
    const bool free = Check_No_Digits(a.Atom, 6);
    const std::string label = qs::Fit_Text(a.Atom, 6), typ = qs::Fit_Text(a.Typ, 4);
    // Conversion applies only when the atom's flag asks for degrees. The orientation angles belong
    // to the first atom of a molecule. Of the internal coordinates, kinds 0 and 3 have two angles,
    // kind 2 has only the first, and kind 1 has none, so its values stay as they are.
    if (deg > 0) {
      if (first) p[apar::ThRGB] *= to_degrees, p[apar::PhRGB] *= to_degrees, p[apar::ChRGB] *= to_degrees;
      if (kind == 0 || kind == 3) p[apar::TheIn] *= to_degrees, p[apar::PhiIn] *= to_degrees;
      if (kind == 2) p[apar::TheIn] *= to_degrees;
    }
    if (first) {
      // The layer scaling is undone for the origin of the molecule, which is a position in the
      // cell. The internal coordinates are left out of it.
      const float x0 = p[apar::X_RGB] * Layer_Factor(f, 1), y0 = p[apar::Y_RGB] * Layer_Factor(f, 2),
                  z0 = p[apar::Z_RGB] * Layer_Factor(f, 3);
      if (deg > 0 && kind >= 0 && kind <= 3) {
        Put("(A,1X,A,2X,6F9.5,2F9.3,I3,2X,A)", label, typ, p[apar::X], p[apar::Y], p[apar::Z], p[apar::Biso],
            p[apar::Occ], p[apar::P6], p[apar::ThRGB], p[apar::PhRGB], a.Spc, a.Comment);
        Put("(13X,8F9.2)", Codes(a, apar::X, 8));
        // Angles take three decimals and lengths five. An angle of 120.5 is 120.500 in F9.3 and
        // keeps a blank before it, while F9.5 would fill all nine columns and run into the value
        // on its left.
        const char* format = kind == 1   ? "(4X,6F9.5,2F9.3,2I6)"
                             : kind == 2 ? "(4X,F9.5,F9.3,4F9.5,2F9.3,2I6)"
                                         : "(4X,F9.5,2F9.3,3F9.5,2F9.3,2I6)";
        Put(format, p[apar::Dm_In], p[apar::TheIn], p[apar::PhiIn], x0, y0, z0, p[apar::ChRGB], p[apar::P16], deg,
            kind);
        // Seven codes stand below nine numbers: P16 is written without a code, and the degree flag
        // and the kind are plain integers.
        Put("(4X,7F9.2)", Codes(a, apar::Dm_In, 7));
      } else if (deg > 0) {
        // Another KIND with angles in degrees: every value in the plain form, with a blank before
        // each so that angles of 100 degrees and more stay apart.
        Put("(a,1x,a,2x,8(1x,f9.5),i3,2x,a/13x,8f9.2/4x,8(1x,f9.5),2i6/ 4x,7f9.2)", label, typ, p[apar::X], p[apar::Y],
            p[apar::Z], p[apar::Biso], p[apar::Occ], p[apar::P6], p[apar::ThRGB], p[apar::PhRGB], a.Spc, a.Comment,
            Codes(a, apar::X, 8), p[apar::Dm_In], p[apar::TheIn], p[apar::PhiIn], x0, y0, z0, p[apar::ChRGB],
            p[apar::P16], deg, kind, Codes(a, apar::Dm_In, 7));
      } else {
        // Angles held as given (radians): every value in the plain form.
        Put("(a,1x,a,2x,8f9.5,i3,2x,a/13x,8f9.2/4x,8f9.5,2i6/ 4x,7f9.2)", label, typ, p[apar::X], p[apar::Y],
            p[apar::Z], p[apar::Biso], p[apar::Occ], p[apar::P6], p[apar::ThRGB], p[apar::PhRGB], a.Spc, a.Comment,
            Codes(a, apar::X, 8), p[apar::Dm_In], p[apar::TheIn], p[apar::PhiIn], x0, y0, z0, p[apar::ChRGB],
            p[apar::P16], deg, kind, Codes(a, apar::Dm_In, 7));
      }
    } else if (free) {
      // The two zeros fill integer places between N_t and Spc that a free atom does not use.
      Put("(A,1X,A,2X,5F9.5,20X,4I3,2X,A,/,13X,5F9.2)", label, typ, p[apar::X], p[apar::Y], p[apar::Z], p[apar::Biso],
          p[apar::Occ], a.N_t, 0, 0, a.Spc, a.Comment, Codes(a, apar::X, 5));
      // The betas of a free atom of a rigid-body phase follow for N_t 2 alone, as its reader takes
      // them (an N_t of 3 reads no further line there, unlike the atoms of a plain nuclear phase).
      if (a.N_t == 2)
        Put("(4X,6F9.5,/,4X,6F9.2)", Values(a, apar::bet11, apar::Beta_Count), Codes(a, apar::bet11, apar::Beta_Count));
      if (std::abs(a.N_t) == 4 || std::abs(a.N_t) == 5) {
        Line("! Form-factor refinable parameters");
        Put("(7F10.4,/,7F10.2)", Values(a, apar::FF1, 7), Codes(a, apar::FF1, 7));
        Put("(7F10.4,/,7F10.2)", Values(a, apar::FF(8), 7), Codes(a, apar::FF(8), 7));
        if (a.Typ == "SASH") Write_SASH_Lines();
        if (a.N_t == 5)
          Put("(4X,5F9.5,F10.5,A,/,4X,5F9.2,F10.2)", Values(a, apar::bet11, apar::Beta_Count),
              " <- Betas 11,22,33,12,13,21", Codes(a, apar::bet11, apar::Beta_Count));
      }
    } else {
      // For a further atom of a molecule these three slots hold whole numbers kept as reals. They
      // are rounded, so that 2.9999998 gives 3 and not 2. The blanks and the integers fill 8 + 12
      // + 7 = 27 columns, the width of three real fields of a first atom, which keeps Spc in the
      // same columns.
      Put("(A,1X,A,2X,5F9.5,8X,3I4,7X,I3,2X,A)", label, typ, p[apar::X], p[apar::Y], p[apar::Z], p[apar::Biso],
          p[apar::Occ], static_cast<int>(std::lround(p[apar::P6])), static_cast<int>(std::lround(p[apar::ThRGB])),
          static_cast<int>(std::lround(p[apar::PhRGB])), a.Spc, a.Comment);
      // Another KIND with angles in degrees keeps a blank before each value.
      const char* format = deg > 0 && (kind < 0 || kind > 3)  ? "(13X,5F9.2,/,4X,3(1X,F9.5),/,4X,3F9.2)"
                           : deg <= 0 || kind < 0 || kind > 3 ? "(13X,5F9.2,/,4X,3F9.5,/,4X,3F9.2)"
                           : kind == 1                        ? "(13X,5F9.2,/,4X,3F9.5,/,4X,3F9.2)"
                           : kind == 2                        ? "(13X,5F9.2,/,4X,F9.5,F9.3,F9.5,/,4X,3F9.2)"
                                                              : "(13X,5F9.2,/,4X,F9.5,2F9.3,/,4X,3F9.2)";
      // All the forms take the arguments in one order: five codes, three internal coordinates and
      // their three codes. Only the width and decimals of the coordinates vary with the kind and
      // the degree flag.
      Put(format, Codes(a, apar::X, 5), p[apar::Dm_In], p[apar::TheIn], p[apar::PhiIn], Codes(a, apar::Dm_In, 3));
    }
  }
}

}  // namespace

// The rotation goes out column by column, unlike the matrices of Write_Matrix: the first three
// numbers are m[0][0], m[1][0] and m[2][0].
void Write_SASH_Record(const SASH_Record& r) {
  const Mat3f& m = r.Rotation;
  Put("(A,I3,9F8.4)", qs::Fit_Text(r.SASH_Type, 4), r.N_Terms, m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1],
      m[0][2], m[1][2], m[2][2]);
  std::vector<int> v;
  const int n = std::clamp(r.N_Terms, 0, Max_SASH_Terms);
  // The type decides how many indices a term has: three for "ylmp", with 12 terms to a line, and
  // two for "klj", with 11. Thirteen "ylmp" terms therefore take two lines. Another type ends
  // after its first line.
  if (r.SASH_Type == "ylmp") {
    for (int t = 1; t <= n; ++t)
      for (int k = 0; k < 3; ++k) v.push_back(r.Indices[t][k]);
    Put("(12(1X,3I3))", v);
  } else if (r.SASH_Type == "klj") {
    for (int t = 1; t <= n; ++t)
      for (int k = 0; k < 2; ++k) v.push_back(r.Indices[t][k]);
    Put("(11(2X,2I3))", v);
  }
}

// The atom's type selects the number of parameters and their headings, then come the record that
// belongs to the type and, for N_t 5, the betas. Records arrive through the two functions, so the
// caller decides where they come from. An empty pointer from either leaves out the record's lines.
void Write_Form_Factor_Lines(const PCR_Atom_Type& a, const std::function<const Multipole_Record*()>& next_multipole,
                             const std::function<const SASH_Record*()>& next_sash) {
  const std::string typ = a.Typ;
  // These are the types that own a multipole record, and each has a branch below that sets
  // `radial`. A type added to one list needs the other too, or its record would go out with no
  // exponents.
  const bool named = typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP";
  // The format is built from the number of values: n = 4 gives "(4F10.5,A)" for the values and
  // "(4F10.2)" for the codes. A null heading writes none.
  auto pair = [&](const char* header, int first, int n, const char* tail) {
    if (header != nullptr) Line(header);
    Put("(" + std::to_string(n) + "F10.5,A)", Values(a, first, n), tail);
    Put("(" + std::to_string(n) + "F10.2)", Codes(a, first, n));
  };
  // Counts the integers on the line of exponents. It stays 0 for a type without a multipole
  // record.
  int radial = 0;
  // Five groups of 7, 7, 7, 7 and 4 cover parameters 1 to 32. Each group has to start where the
  // one before it ended.
  if (typ == "MULT") {
    pair("!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   ", apar::FF1, 7, " <-Multipole");
    pair("!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  ", apar::FF(8), 7, "");
    pair("!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) ", apar::FF(15), 7, "");
    pair("!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) ", apar::FF(22), 7, "");
    pair("!   A(42+)    A(43+)    A(44+)    Zed(4)", apar::FF(29), 4, "");
    Line("! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):");
    radial = 6;
  } else if (typ == "DIPO") {
    pair("!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff", apar::FF1, 7, " <- p-orbital");
    pair(nullptr, apar::FF(8), 7, "");
    Line("! Exponent(n) & Radial Model :");
    // One exponent and the radial model make two integers. The DISP type has two exponents, for
    // its p and s parts, and so needs three.
    radial = 2;
  } else if (typ == "QUAD") {
    pair("!      Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)", apar::FF1, 7, " <- d-orbital");
    pair("! Phi(21-)    A(20+)  Phi(20+)      Zeff", apar::FF(8), 4, "");
    Line("! Exponent(n) & Radial Model :");
    radial = 2;
  } else if (typ == "HXAP") {
    pair("!      Occ    A(33+)    A(33-)  Phi(33-)    A(32+)  Phi(32+)    A(32-)", apar::FF1, 7, " <- f-orbital");
    pair("! Phi(32-)    A(31+)  Phi(31+)    A(31-)  Phi(31-)    A(30+)  Phi(30+)", apar::FF(8), 7, "");
    pair("!     Zeff", apar::FF(15), 1, "");
    Line("! Exponent(n) & Radial Model :");
    radial = 2;
  } else if (typ == "DISP") {
    // Ten parameters are used here, seven and then three.
    pair("!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)    A(00+) ", apar::FF1, 7,
         " <- sp-hybrid orbital");
    pair("! Phi(00+)   Zeff(p)   Zeff(s)", apar::FF(8), 3, "");
    Line("! Exponents(np, ns) & Radial Model :");
    radial = 3;
  } else {
    // A type with no named model, SASH among them, writes its 14 parameters without headings.
    pair(nullptr, apar::FF1, 7, " <-FormFactor");
    pair(nullptr, apar::FF(8), 7, "");
  }
  // The source is called only for a named type. Calling it for another would use up a record that
  // belongs to a later atom.
  if (const Multipole_Record* m = named ? next_multipole() : nullptr) {
    const Multipole_Record& r = *m;
    // Exponents are counted from 1, so element 0 is skipped and the next `radial` of them are
    // taken.
    std::vector<int> e(r.Exponents.begin() + 1, r.Exponents.begin() + 1 + radial);
    Put("(" + std::to_string(radial) + "I3)", e);
    if (r.Neighbour_Frame) {
      Line("! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame");
      // The neighbour description is repeated as the text that was stored, with no numbers
      // rebuilt.
      Line(r.Neighbour_Line);
    } else {
      Line("! Angle and axis of rotation matrix to local orthogonal frame");
      // An axis whose components are all near 0 is read as the axis c: each keeps its digits.
      Put("(F8.4,2X,3F8.4)", r.Local_Angle, Beyond{r.Local_Axis[0]}, Beyond{r.Local_Axis[1]}, Beyond{r.Local_Axis[2]});
    }
  }
  // As above, the test of the type comes before the call, so that no SASH record is used up by an
  // atom of another type.
  if (const SASH_Record* r = typ == "SASH" ? next_sash() : nullptr) Write_SASH_Record(*r);
  if (a.N_t == 5) {
    Line("! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)");
    Put("(6F10.5,A)", Values(a, apar::bet11, apar::Beta_Count), " <-Betas");
    Put("(6F10.2)", Codes(a, apar::bet11, apar::Beta_Count));
  }
}

// Gives the cell length of pattern 1 along the layer axis, and 1 for the other axes or an unscaled
// phase. Multiplying by it turns a held fraction into the length that the file gives: 0.25 with a
// cell edge of 20 is written as 5. Axes run from 1 to 3. Set_Rigid_Groups_As_Written also divides
// by this factor, so it must not be 0 there.
float Layer_Factor(const PCR_Phase_Type& f, int axis) {
  if (!f.Layer_Coordinates_Scaled || f.Layer_Axis != axis) return 1.0f;
  return f.Cell_Pattern(axis, 1);
}

// The parts follow the fixed order of a phase block, and each relies on counts or flags written by
// the ones before it, such as Jdi for the distance lines and Isy for the symmetry. Run it before
// Write_Atom_Lines.
void Write_Phase_Head(int ph) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  Line(Separator);
  for (int p = 1; p <= PCR.NPATT; ++p) {
    // The R_Bragg lines are comments for a person reading the file. Patterns that are not refined
    // are left out, and so, outside the single layout, are those to which the phase does not
    // contribute.
    if (PCR.Pattern_Refined[p] == 0) continue;
    if (!Writer_State.Single_Layout && f.Contrib[p] == 0) continue;
    Put("(A,I3,A,I3,A,F8.2)", "!  Data for PHASE number: ", ph, "  ==> Current R_Bragg for Pattern#", p, ": ",
        Run_Statistics.Bragg_R_Table[ph][p]);
  }
  Line(Separator);
  Line(f.Phase_Name);
  Line("!");
  Write_Commands(ph);
  Write_Flag_Lines(ph);
  Write_Distance_Lines(ph);
  Write_Symmetry(ph);
}

// The form is chosen by the signed Jbt, so the sign can matter: Jbt_Modes takes the nuclear lines
// and -Jbt_Modes the form-factor lines. Types not listed fall to the magnetic form. A phase
// without atoms writes no headings either.
void Write_Atom_Lines(int ph) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  if (f.Nat == 0) return;
  switch (f.Jbt) {
    case Jbt_Crystal:
    case Jbt_Profile_Fixed_Scale:
    case -Jbt_Profile_Fixed_Scale:
    case Jbt_Modes: Write_Nuclear_Atoms(ph); break;
    case -Jbt_Modes:
    case Jbt_Nuclear_Magnetic:
    case -Jbt_Nuclear_Magnetic: Write_Form_Factor_Atoms(ph); break;
    case Jbt_Rigid_Bodies:
    case -Jbt_Rigid_Bodies: Write_Rigid_Body_Atoms(ph); break;
    case Jbt_Modulated:
    case -Jbt_Modulated: Write_Modulated_Atoms(ph); break;
    default: Write_Magnetic_Atoms(ph); break;
  }
}

// Each of the three lines holds a row of the matrix and one component of the origin. The sign of
// Jdi changes only the comment that names the convention. The matrix goes out as stored in both
// cases.
void Write_Cell_Transformation(int ph) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  // The reader takes the three lines whenever |Jdi| is 2, with or without atoms.
  if (std::abs(f.Jdi) != 2) return;
  Line("! Multiple Cell Transformation (origin in old cell)");
  Line(f.Jdi == 2 ? "! IT convention : (a',b',c') = (a, b, c) . M "
                  : "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
  const Mat3f& m = f.Cell_Transformation;
  for (std::size_t r = 0; r < 3; ++r) Put("(3F6.1,F9.4)", m[r][0], m[r][1], m[r][2], f.Cell_Origin[r]);
}

}  // namespace tarnvale::pcr_writer

namespace tarnvale {

// Brings the rigid-body parameters of the model to the values that a reader of the written file
// would get. Each is converted, rounded and converted back with the units and decimals of
// Write_Rigid_Body_Atoms. Phases of another type and numbers out of range are left alone, and so
// are the codes, X, Y and Z.
void Set_Rigid_Groups_As_Written(int ph) {
  if (ph < 1 || ph > PCR_Max_Phases) return;
  const PCR_Phase_Type& f = PCR_Phases[ph];
  if (std::abs(f.Jbt) != Jbt_Rigid_Bodies) return;
  const int s = Atom_Offset(ph);
  const float to_degrees = f.Rigid_Angles_In_Radians ? static_cast<float>(180.0 / std::numbers::pi) : 1.0f;
  // A value through its field of Write_Rigid_Body_Atoms: written in `unit`, read back, held again
  // in the model's unit.
  const auto as_written = [](float& value, float unit, bool three_decimals) {
    // An angle held as 0.5236 radians is 30.00007 degrees, is written as 30.000 and comes back as
    // 0.5235988. Dividing by the same unit keeps the model in radians. The unit must not be 0.
    value = Value_As_Written(value * unit, three_decimals ? "(F9.3)" : "(F9.5)") / unit;
  };
  for (int i = 1; i <= f.Nat; ++i) {
    PCR_Atom_Type& a = PCR_Atoms[s + i];
    if (Check_No_Digits(a.Atom, 6)) continue;  // a free atom
    auto& p = a.Atom_Par;
    const int kind = a.Mag;
    const bool degrees = a.Vek > 0;
    // In degrees the angles of the first four kinds take three decimals, every other value five.
    const bool in_degrees = degrees && kind >= 0 && kind <= 3;
    // Without the degree flag the file gives the angles as held, so nothing is converted even in a
    // phase that holds radians.
    const float unit = degrees ? to_degrees : 1.0f;
    if (Check_Digit_One(a.Atom, 6)) {
      // The three orientation angles share one rule, as the formats of a first atom give all of
      // them the same decimals for the kinds 0 to 3.
      for (const int k : {apar::ThRGB, apar::PhRGB, apar::ChRGB}) as_written(p[k], unit, in_degrees);
      const int origin[3] = {apar::X_RGB, apar::Y_RGB, apar::Z_RGB};
      // The origin is rounded as the length that the file shows and then scaled back, so the layer
      // factor serves as its unit.
      for (int axis = 1; axis <= 3; ++axis) as_written(p[origin[axis - 1]], pcr_writer::Layer_Factor(f, axis), false);
    }
    as_written(p[apar::Dm_In], 1.0f, false);
    // The first internal coordinate is an angle for kinds 0, 2 and 3, and the second only for
    // kinds 0 and 3. For kind 2 the second is a length and keeps five decimals, which matches the
    // format with a single F9.3 after the first value.
    as_written(p[apar::TheIn], degrees && (kind == 0 || kind == 2 || kind == 3) ? unit : 1.0f, in_degrees && kind != 1);
    as_written(p[apar::PhiIn], degrees && (kind == 0 || kind == 3) ? unit : 1.0f,
               in_degrees && (kind == 0 || kind == 3));
  }
}

// Runs `place` on the rounded parameters and keeps only the X, Y and Z that it leaves. All other
// parameters return to full precision, including any that `place` changed. For a phase that is not
// of rigid bodies nothing is rounded, but `place` still runs. With a phase number out of range it
// is not called.
void Place_Rigid_Groups_As_Written(int ph, const std::function<void()>& place) {
  if (ph < 1 || ph > PCR_Max_Phases) return;
  // Offset and count are taken once, so `place` must not change the number of atoms of this phase
  // or of those before it.
  const int s = Atom_Offset(ph), nat = PCR_Phases[ph].Nat;
  std::vector<decltype(PCR_Atom_Type::Atom_Par)> held;
  // The copies have to be made before the rounding on the next step, or the full-precision values
  // would be lost.
  for (int i = 1; i <= nat; ++i) held.push_back(PCR_Atoms[s + i].Atom_Par);
  Set_Rigid_Groups_As_Written(ph);
  place();
  for (int i = 1; i <= nat; ++i) {
    auto& p = PCR_Atoms[s + i].Atom_Par;
    // The new position is read out first because the next assignment overwrites the whole
    // parameter table of the atom.
    const float x = p[apar::X], y = p[apar::Y], z = p[apar::Z];
    p = held[static_cast<std::size_t>(i - 1)];
    p[apar::X] = x, p[apar::Y] = y, p[apar::Z] = z;
  }
}

}  // namespace tarnvale
