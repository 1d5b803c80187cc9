// The control-file writer's blocks of a phase in a pattern (scale or domain fractions,
// extinction, profile, cell, asymmetry, time-of-flight shape, phase shifts, multi-axial
// orientation, second-wavelength widths, shape lines, peak-shift tables), the microstructure
// lines, TLS and special reflections, the symmetry-mode blocks, and the phase's closing blocks.
#include <algorithm>
#include <cmath>
#include <vector>

#include "data/resolution_file.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_writer_lines.h"
#include "strings/fixed_text.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale::pcr_writer {

namespace qs = quellix::strings;
using quellix::system::Write_Format;

namespace {

// Collects the values, or with codes set the codes, of the listed slots of pattern p in the order
// of the list. The caller gives the same list for the value line and the code line, and that is
// what keeps each code under its value.
std::vector<float> Slots(const PCR_Phase_Type& f, int p, std::initializer_list<int> slots, bool codes) {
  std::vector<float> v;
  for (int k : slots) v.push_back(codes ? f.PAR_Code(k, p) : f.PAR(k, p));
  return v;
}
// The same for n slots that follow one another from first. The order of the parameters in the slot
// numbering is therefore the order of the columns in the file, and renumbering slots would change
// what is written under each heading.
std::vector<float> Run(const PCR_Phase_Type& f, int p, int first, int n, bool codes) {
  std::vector<float> v;
  for (int k = first; k < first + n; ++k) v.push_back(codes ? f.PAR_Code(k, p) : f.PAR(k, p));
  return v;
}
// The six scale factors of scale line l.
std::vector<float> Scale_Line(const PCR_Phase_Type& f, int p, int l, bool codes) {
  std::vector<float> v;
  for (int k : par::Scale_Line(l)) v.push_back(codes ? f.PAR_Code(k, p) : f.PAR(k, p));
  return v;
}
// The codes of the same fields.
Code_List Slot_Codes(const PCR_Phase_Type& f, int p, std::initializer_list<int> slots) {
  return {Slots(f, p, slots, true)};
}
// The Code_List type is what tells codes from plain values in the argument list of Put, so a run
// of codes has to go through this helper and not through Run alone.
Code_List Run_Codes(const PCR_Phase_Type& f, int p, int first, int n) { return {Run(f, p, first, n, true)}; }
Code_List Scale_Codes(const PCR_Phase_Type& f, int p, int l) { return {Scale_Line(f, p, l, true)}; }

// Writes the scale and the fractions as alternating value and code lines. The stored fractions are
// 1 to n - 1; number n is computed here and gets no code, so the line that ends the block has one
// code fewer than values.
void Write_Domain_Fractions(const PCR_Phase_Type& f, int p) {
  Line("!  Scale Factor + Domain Fractions ");
  const int n = f.N_Domains;
  // The count is used to size fr and to index Scale_Slots, so a count out of range ends the block
  // after its title.
  if (n < 1 || n > Max_Domains) return;
  // Fraction i sits in scale slot i + 1; the last one follows from the others.
  quellix::Slot_Vector<float> fr(n);
  float sum = 0.0f;
  for (int i = 1; i < n; ++i) {
    fr[i] = f.PAR(par::Scale_Slots[i + 1], p);
    sum += fr[i];
  }
  // With n = 3 and stored fractions 0.5 and 0.3 the third is written as 0.2.
  fr[n] = 1.0f - sum;
  auto fraction_code = [&](int i) { return f.PAR_Code(par::Scale_Slots[i + 1], p); };
  auto header = [&](int from, int to) {
    std::string h = from == 1 ? "!    Scale   " : "!";
    for (int i = from; i <= to; ++i)
      h += from == 1 ? Write_Format("(A,I1)", "        Dom", i) : Write_Format("(A,I2)", "       Dom", i);
    Line(h);
  };
  auto values = [&](int from, int to) {
    std::vector<float> v;
    for (int i = from; i <= to; ++i) v.push_back(fr[i]);
    return v;
  };
  auto codes = [&](int from, int to) {
    std::vector<float> v;
    // Fraction n has no code of its own, so a 0 holds its place and the callers take it off the
    // end again. It also keeps fraction_code from being asked for the slot after the last stored
    // fraction.
    for (int i = from; i <= to; ++i) v.push_back(i == n ? 0.0f : fraction_code(i));
    return v;
  };
  // Group 1: the scale with Dom1 .. Dom5 (or all of up to six).
  const int last1 = n <= 6 ? n : 5;
  header(1, last1);
  // The scale's code leads the first code line, as the scale leads the value line. With n = 6 that
  // makes seven values, but six codes once the computed fraction's place is removed, which is what
  // the 6F12.2 format holds.
  Code_List c1{{f.PAR_Code(par::Scale, p)}};
  for (float c : codes(1, last1)) c1.values.push_back(c);
  if (last1 == n) c1.values.pop_back();  // the last fraction has no code
  Put("(1X,E12.4,6F12.6)", f.PAR(par::Scale, p), values(1, last1));
  Put("(1X,6F12.2)", c1);
  // Later groups of six; the last group takes up to seven (the computed fraction last).
  for (int from = last1 + 1; from <= n;) {
    // For n = 13 the groups are 1-5, 6-11 and 12-13; for n = 12 they are 1-5 and 6-12. Letting the
    // last group grow to seven means that no group consists of the computed fraction alone, which
    // would leave a value line without any code to follow it.
    const int to = n - from + 1 <= 7 ? n : from + 5;
    header(from, to);
    Put("(1X,7F12.6)", values(from, to));
    std::vector<float> c;
    // A group starts at 18 only when n is 19 or more, after 1-5, 6-11 and 12-17. Its code line
    // takes the six codes of fractions 18 to 23 whatever n is, so nothing is removed from the end
    // here.
    if (from == 18) {
      for (int i = 18; i <= 23; ++i) c.push_back(fraction_code(i));
    } else {
      c = codes(from, to);
      if (to == n) c.pop_back();
    }
    if (!c.empty()) Put("(1X,6F12.2)", Code_List{c});
    from = to + 1;
  }
}

void Write_Scale_Factors(const PCR_Phase_Type& f, int p) {
  // The count decides how many blocks of six follow: the first is written in any case, the others
  // from 7, 13 and 19 on. A block is written whole, so a count of 8 also writes Sc9 to Sc12 with
  // their codes.
  const int n = f.Num_ScaleFact[p];
  Line("!  Scale Factors ");
  if (n == 0) {
    Line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6");
    // The slash in the format starts a new record, so one Put writes the values and, below them,
    // the codes. With a count of 0 the line carries no count field, and its heading names none.
    Put("(6E12.4,/,6F12.2)", Scale_Line(f, p, 1, false), Scale_Codes(f, p, 1));
    return;
  }
  Line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact");
  Put("(6E12.4,I6,/,6F12.2)", Scale_Line(f, p, 1, false), n, Scale_Codes(f, p, 1));
  if (n >= 7) {
    Line("!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ");
    Put("(6E12.4,/,6F12.2)", Scale_Line(f, p, 2, false), Scale_Codes(f, p, 2));
  }
  if (n >= 13) {
    Line("!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  ");
    Put("(6E12.4,/,6F12.2)", Scale_Line(f, p, 3, false), Scale_Codes(f, p, 3));
  }
  if (n >= 19) {
    Line("!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  ");
    Put("(6E12.4,/,6F12.2)", Scale_Line(f, p, 4, false), Scale_Codes(f, p, 4));
  }
}

void Write_Shift_Tables(const PCR_Phase_Type& f, int p) {
  // One entry for each ModS that has a table: the heading and count of the quadratic terms, then
  // the quartic lines. A heading is only text, so its labels have to agree in number and order
  // with the slots counted beside it.
  struct Table {
    int mods;
    const char* quadratic;
    std::vector<const char*> quartic;
    int n2;
    // Runs parallel to quartic: n4[r] is the number of coefficients under heading r, and the loop
    // below indexes both with r.
    std::vector<int> n4;
  };
  static const std::vector<Table> tables = {
      {-102,
       "!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)",
       {"!   D4_400      D4_040      D4_004      D4_220      D4_202", "!   D4_022      D4_112      D4_310      D4_130"},
       4,
       {5, 4}},
      {101,
       "!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)",
       {"!   D4_400      D4_040      D4_004      D4_220      D4_202",
        "!   D4_022      D4_211      D4_121      D4_112      D4_310",
        "!   D4_301      D4_130      D4_103      D4_013      D4_031"},
       6,
       {5, 5, 5}},
      {102,
       "!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ",
       {"!   D4_400      D4_040      D4_004      D4_220      D4_202", "!   D4_022      D4_121      D4_301      D4_103"},
       4,
       {5, 4}},
      {103,
       "!   D2_200      D2_020      D2_002    (Laue:mmm)",
       {"!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022"},
       3,
       {6}},
      {104, "!   D2_200      D2_002     (Laue:4/m)", {"!   D4_400      D4_004      D4_220      D4_202 "}, 2, {4}},
      {105, "!   D2_200      D2_002     (Laue:4/mmm) ", {"!   D4_400      D4_004      D4_220      D4_202 "}, 2, {4}},
      {106, "!   D2_200      D2_002     (Laue:-3 R)  ", {"!   D4_400      D4_004      D4_112      D4_211"}, 2, {4}},
      {107, "!   D2_200      D2_002     (Laue:-3m R)", {"!   D4_400      D4_004      D4_112      D4_211"}, 2, {4}},
      {108, "!   D2_200      D2_002     (Laue:-3 H)", {"!   D4_400      D4_004      D4_112"}, 2, {3}},
      {109, "!   D2_200      D2_002     (Laue:-3m1)", {"!   D4_400      D4_004      D4_112"}, 2, {3}},
      {110, "!   D2_200      D2_002     (Laue:-31m)", {"!   D4_400      D4_004      D4_112"}, 2, {3}},
      {111, "!   D2_200      D2_002     (Laue:6/m)", {"!   D4_400      D4_004      D4_112"}, 2, {3}},
      {112, "!   D2_200      D2_002     (Laue:6/mmm)", {"!   D4_400      D4_004      D4_112"}, 2, {3}},
      {113, "!   D2_200     (Laue: m3)", {"!   D4_400      D4_220    "}, 1, {2}},
      {114, "!   D2_200     (Laue: m3m)", {"!   D4_400      D4_220    "}, 1, {2}},
  };
  for (const Table& t : tables) {
    // A ModS without an entry matches nothing, so no line at all is written for it. This covers
    // the value 0, which Write_Phase_Pattern_Block also sends here.
    if (t.mods != f.ModS) continue;
    Line(t.quadratic);
    Put("(6F12.5)", Run(f, p, par::D2_Shf1, t.n2, false));
    Put("(6F12.2)", Run_Codes(f, p, par::D2_Shf1, t.n2));
    // The quartic lines share one run of slots, and each line goes on where the one before ended.
    // For ModS 102 the first line takes D4_Shf1 to D4_Shf1 + 4 and the second the four slots after
    // them.
    int slot = par::D4_Shf1;
    for (std::size_t r = 0; r < t.quartic.size(); ++r) {
      Line(t.quartic[r]);
      Put("(6F12.5)", Run(f, p, slot, t.n4[r], false));
      Put("(6F12.2)", Run_Codes(f, p, slot, t.n4[r]));
      slot += t.n4[r];
    }
  }
}

// Chooses the rows of the strain model, then writes them from one run of slots that begins at
// Str1. The flag harmonics selects the Y and K tables in place of the S_hkl ones; both use the
// same slots, so only one of the two sets can be present in a phase.
void Write_Strain_Table(const PCR_Phase_Type& f, int p, bool harmonics) {
  struct Row {
    const char* header;
    // The number of slots the row takes, which also becomes the repeat count of its format. It has
    // to equal the number of labels in the header.
    int count;
  };
  // Signed: 2 and -2 are different models, with different S terms in their second row.
  const int m = f.Strain_Model;
  std::vector<Row> rows;
  if (!harmonics) {
    switch (m) {
      case 1:
        rows = {{"!   S_400         S_040         S_004         S_220         S_202", 5},
                {"!   S_022         S_211         S_121         S_112         S_310", 5},
                {"!   S_301         S_130         S_103         S_013         S_031", 5}};
        break;
      case 2:
        rows = {{"!   S_400         S_040         S_004         S_220         S_202", 5},
                {"!       S_022         S_121         S_301         S_103", 4}};
        break;
      case -2:
        rows = {{"!       S_400         S_040         S_004         S_220         S_202", 5},
                {"!       S_022         S_112         S_310         S_130", 4}};
        break;
      case 3: rows = {{"!      S_400        S_040        S_004        S_220        S_202        S_022", 6}}; break;
      case 4:
      // Models that share a case have the same independent terms and so the same row; the file
      // tells them apart by the model number on the profile line.
      case 5: rows = {{"!       S_400         S_004         S_220         S_202", 4}}; break;
      case 6:
      case 7: rows = {{"!       S_400         S_004         S_112         S_211", 4}}; break;
      case 8:
      case 9:
      case 10:
      case 11:
      case 12: rows = {{"!       S_400         S_004         S_112", 3}}; break;
      case 13:
      case 14: rows = {{"!       S_400         S_220", 2}}; break;
      // An unknown model leaves rows empty, and the loop at the end then writes nothing.
      default: break;
    }
  } else {
    switch (m) {
      case 1:
        rows = {{"!     Y00           Y20          Y21+          Y21-          Y22+  (Strain)", 5},
                {"!     Y22-                                                         (Strain)", 1}};
        break;
      case 2:
        rows = {{"!       Y00           Y20           Y22+          Y22-          Y40  (Strain)", 5},
                {"!       Y42+          Y42-          Y44+          Y44-               (Strain)", 4}};
        break;
      case -2:
        rows = {{"!     Y00           Y20          Y22+          Y22-           Y40  (Strain)", 5},
                {"!     Y42+          Y42-         Y44+          Y44-                (Strain)", 4}};
        break;
      case 3:
        rows = {{"!      Y00          Y20          Y22+         Y40          Y42+         Y44+  (Strain)", 6}};
        break;
      case 4:
        rows = {{"!       Y00           Y20           Y40           Y44+  (Strain)", 4},
                {"!       Y44-          Y60           Y64+          Y64-  (Strain)", 4}};
        break;
      case 5:
        rows = {{"!       Y00           Y20           Y40           Y44+   (Strain)", 4},
                {"!       Y60           Y64+                               (Strain)", 2}};
        break;
      case 6:
      case 8:
        rows = {{"!       Y00           Y20           Y40           Y43+   (Strain)", 4},
                {"!       Y43-                                             (Strain)", 1}};
        break;
      case 7:
      case 9:
      case 10:
        rows = {{"!       Y00           Y20           Y40           Y43-  (Strain)", 4},
                {"!       Y60           Y63-          Y66+                (Strain)", 3}};
        break;
      case 11:
        rows = {{"!       Y00           Y20           Y40           Y60     (Strain)", 4},
                {"!       Y66+          Y66-                                (Strain)", 2}};
        break;
      case 12:
        rows = {{"!       Y00           Y20           Y40           Y60      (Strain)", 4},
                {"!       Y66+                                               (Strain)", 1}};
        break;
      case 13: rows = {{"!         K00            K41           K61           K62           K81   (Strain)", 5}}; break;
      case 14: rows = {{"!          K00           K41           K61           K81   (Strain)", 4}}; break;
      default: break;
    }
  }
  // The first three of these slots are the Str1 to Str3 of the profile line.
  // Write_Phase_Pattern_Block therefore puts zeros there when a table is in use, and the true
  // values appear only here.
  int slot = par::Str1;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int n = rows[r].count;
    Line(rows[r].header);
    // Model 3 has six columns in its row: at 13 characters they take 78, at 14 they would take 84.
    const std::string w = m == 3 ? "F13" : "F14";
    Put("(" + std::to_string(n) + w + ".6)", Run(f, p, slot, n, false));
    // Codes have two decimals except in the first S row of model 2, which has six: that row gives
    // "(5F14.6)" and the one after it "(4F14.2)".
    Put("(" + std::to_string(n) + w + (m == 2 && r == 0 && !harmonics ? ".6)" : ".2)"), Run_Codes(f, p, slot, n));
    slot += n;
  }
}

// The two flags change the heading text only: one adds the line that names the columns, the other
// a blank at the end of the title. The numbers are the six slots from Size1 in either case.
void Write_Quadratic_Size(const PCR_Phase_Type& f, int p, bool column_header, bool trailing_blank) {
  Line(trailing_blank ? "! Generalised size parameters (quadratic form): "
                      : "! Generalised size parameters (quadratic form):");
  if (column_header) Line("!      h2           k2           l2          2hk          2hl          2kl");
  Put("(6E13.5)", Run(f, p, par::Size1, 6, false));
  Put("(6F13.2)", Run_Codes(f, p, par::Size1, 6));
}

// Starts three slots after Str1, because the first three strain parameters have their place on the
// profile line. The twelve are written as two groups of six, each followed at once by its codes.
void Write_Twelve_Strain(const PCR_Phase_Type& f, int p, const char* title) {
  Line(title);
  Put("(6E13.5)", Run(f, p, par::Str1 + 3, 6, false));
  Put("(6F13.2)", Run_Codes(f, p, par::Str1 + 3, 6));
  Put("(6E13.5)", Run(f, p, par::Str1 + 9, 6, false));
  Put("(6F13.2)", Run_Codes(f, p, par::Str1 + 9, 6));
}

// The A_MODES line in a form the reader maps back to the same flags: the flags themselves
// whenever the reader reads them so (a first flag of size 2 at most and not every flag 0),
// else the counted forms.
std::string Amplitude_Selection_Line(const PCR_Phase_Type& f) {
  const int n = f.N_Amplitudes;
  std::vector<int> flags;
  // Amp_State counts from 1 and flags from 0, so the flag of amplitude i is flags[i - 1] from here
  // on.
  for (int i = 1; i <= std::min(n, Max_Amplitude_Switches); ++i) flags.push_back(f.Amp_State[i]);
  auto all = [&](int v) { return std::all_of(flags.begin(), flags.end(), [v](int x) { return x == v; }); };
  // The head ends in four blanks after the count, and each form below appends its numbers to it.
  // For five amplitudes all 0 the line is the keyword, 5 and then -5.
  const std::string head = pcr_writer::Format("(A,I4,4X)", "A_MODES ", n);
  if (n >= 1 && n <= 100 && !all(0)) return head + pcr_writer::Format("(100I3)", flags);
  // This test has to come before the forms for more than 100 amplitudes, since it also serves
  // them: a long list that is all 0 ends here.
  if (n >= 3 && all(0)) return head + pcr_writer::Format("(I5)", -n);
  if (n > 100) {
    // Over 100 amplitudes the flags no longer fit the 100 fields of the plain form. The forms are
    // tried from the shortest to the longest: the count when all are 1, -3 when all are -1, the
    // first flag alone when it is 2 or -2, and else a list of numbers.
    if (all(1)) return head + pcr_writer::Format("(I5)", n);
    if (all(-1)) return head + pcr_writer::Format("(I2)", -3);
    if (std::abs(flags[0]) == 2) return head + pcr_writer::Format("(I2)", flags[0]);
    // The list names only the amplitudes whose flag is 1, as i, or 0, as -i; those with another
    // flag are left out. Flags 1, 0 and then -1 for all the rest give 2 1 -2, where the leading 2
    // is the length of the list.
    std::vector<int> list;
    for (int i = 1; i <= n; ++i) {
      const int v = flags[i - 1];
      if (v == 1) list.push_back(i);
      else if (v == 0) list.push_back(-i);
    }
    list.insert(list.begin(), static_cast<int>(list.size()));
    return head + pcr_writer::Format("(100I5)", list);
  }
  // One or two amplitudes all 0: no form of the line gives them back; the flags are written.
  return head + pcr_writer::Format("(100I3)", flags);
}

}  // namespace

// Writes the mode tables first and the amplitudes after them, both in the order displacive,
// magnetic, occupational. Magnetic blocks depend on the sign of Jbt and occupational ones on
// N_scalar_modes, and each test is made the same way in both halves, so a table is never written
// without its amplitude block.
void Write_Mode_Blocks(int ph) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  // The reader takes the blocks of a mode phase whatever its atom count.
  auto vector_modes = [&](auto& table, int count, const char* comment, const char* keyword, const char* columns) {
    Line(comment);
    Put("(A,I4)", keyword, count);
    Line(columns);
    // The keyword line carries the full count, while the rows also stop at the last one the table
    // can hold.
    for (int i = 1; i <= count && i <= table.Last1(); ++i) {
      const auto& m = table(i, ph);
      // The lambda serves two row types. The test is made when it is compiled: a row with a Vx
      // member is written from Vx, Vy and Vz, the other type from Mx, My and Mz, in the same
      // columns.
      if constexpr (requires { m.Vx; })
        Put("(I4,2(2X,A),2X,3F10.6,F12.6)", m.Nm, qs::Fit_Text(m.Atm, 6), qs::Fit_Text(m.Irrep, 12), m.Vx, m.Vy, m.Vz,
            m.Coeff);
      else
        Put("(I4,2(2X,A),2X,3F10.6,F12.6)", m.Nm, qs::Fit_Text(m.Atm, 6), qs::Fit_Text(m.Irrep, 12), m.Mx, m.My, m.Mz,
            m.Coeff);
    }
  };
  vector_modes(Mode_Tables.Vector_Modes, f.N_vector_modes, "! Polarisation Vectors of Symmetry Modes for each atom ",
               "V_MODES ", "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff");
  if (f.Jbt == -Jbt_Modes)
    vector_modes(Mode_Tables.Magnetic_Modes, f.N_magnetic_modes,
                 "! Basis Vectors of Magnetic Symmetry Modes for each atom ", "M_MODES ",
                 "! Nm  Atm     Irrep               Mx        My        Mz         Coeff");
  if (f.N_scalar_modes >= 1) {
    Line("! Basis functions of Occupational Symmetry Modes for each atom ");
    Put("(A,I4)", "O_MODES ", f.N_scalar_modes);
    Line("! No  Atm     Irrep          Occ_funct");
    for (int i = 1; i <= f.N_scalar_modes && i <= Mode_Tables.Scalar_Modes.Last1(); ++i) {
      const Scalar_Mode_Type& m = Mode_Tables.Scalar_Modes(i, ph);
      Put("(I4,2(2X,A),2X,F10.6)", m.No, qs::Fit_Text(m.Atm, 6), qs::Fit_Text(m.Irrep, 12), m.Occ_funct);
    }
  }
  auto amplitude = [&](int n, const char* format) {
    // Amplitudes lie directly after the default parameters, numbered through all three kinds. They
    // belong to the phase and not to a pattern, so value and code are taken from pattern 1.
    const int slot = Default_PAR_Last_Used + n;
    Put(format, "      " + qs::Fit_Text(f.Furth_Name[n], 14), f.PAR(slot, 1), Code{f.PAR_Code(slot, 1)});
  };
  Line("! Amplitudes of Symmetry Modes  ");
  Line(Amplitude_Selection_Line(f));
  if (f.Max_Amplitude_Given) Put("(A,F9.4)", "Max_Amplitude ", f.Max_Amplitude);
  for (int i = 1; i <= f.N_Amplitudes; ++i) amplitude(i, "(A,2F14.6)");
  const int na = f.N_Amplitudes;
  // The number of magnetic amplitudes that take up slots. It is 0 for a phase without magnetic
  // modes, and a negative count also becomes 0, so that it cannot pull the occupational slots back
  // over the displacive ones.
  const int nm = f.Jbt == -Jbt_Modes ? std::max(f.N_Mag_Amplitudes, 0) : 0;
  if (f.Jbt == -Jbt_Modes) {
    Line("! Amplitudes of Magnetic Symmetry Modes  ");
    Put("(A,I4)", "MA_MODES ", f.N_Mag_Amplitudes);
    if (f.Max_Mag_Amplitude_Given) Put("(A,F9.4)", "Max_Amplitude ", f.Max_Mag_Amplitude);
    for (int i = 1; i <= nm; ++i) amplitude(na + i, "(A,2F18.6)");
  }
  if (f.N_scalar_modes >= 1) {
    Line("! Amplitudes of Occupational Symmetry Modes ");
    Put("(A,I4)", "OA_MODES ", f.N_Occ_Amplitudes);
    Line("! No  Atm     Irrep               Occ_funct       ");
    // With 4 displacive and 2 magnetic amplitudes the first occupational one is number 7. Leaving
    // nm out would write magnetic values under the occupational names.
    for (int i = 1; i <= f.N_Occ_Amplitudes; ++i) amplitude(na + nm + i, "(A,2F14.6)");
  }
}

// Writes what phase ph has in pattern p, in the order the lines have in the file. Three layouts
// share the frame: integrated intensities, constant wavelength and time of flight. The test for
// integrated comes first each time, so it wins when the pattern is also a time-of-flight one.
// Write_Microstructure_Lines holds the coefficients that this block leaves out of its shared
// slots.
void Write_Phase_Pattern_Block(int ph, int p) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const std::size_t q = p;
  const int npr = f.Npr[q];
  const bool integrated = std::abs(f.Irf[q]) == Irf_Integrated || PCR.Cry == Cry_All_Integrated;
  const bool tof = pat.Uni == Uni_TOF;
  const IRF_Type& irf = IRF[q];
  Put("(A,I3)",
      integrated ? "!-------> Scale, Extinction and  Cell Parameters for Pattern #"
                 : "!-------> Profile Parameters for Pattern #",
      p);

  // Str1..Str3 belong to the line only for the models that use them; LorSiz likewise.
  const bool str_kept = f.Str == Str_Profile_Strain || f.Str == Str_Quadratic_Size_General_Strain ||
                        (f.Str == Str_Quartic_Strain && f.Strain_Model == 0);
  // For a Size_Model of 15 or more, or from -9 to -2, the slot Size1 is the first of a set of size
  // coefficients and not LorSiz. Value and code are then both written as 0: model 18 gives zeros,
  // model 1 keeps the stored pair.
  const bool lorsiz_kept = !(f.Size_Model >= 15 || (f.Size_Model >= -9 && f.Size_Model <= -2));
  auto v = [&](int k) { return f.PAR(k, p); };
  auto c = [&](int k) { return Code{f.PAR_Code(k, p)}; };
  // A shift as its data field gives it, for the comments that add it to the instrument's value.
  auto shift = [&](int k, int decimals) { return As_Written(f.PAR(k, p), decimals); };
  // Where str_kept is false the strain slots hold the coefficients of another model, which have
  // lines of their own. A 0 keeps the column in place, and strc does the same for the codes so
  // that no code is left beside a value that was blanked.
  auto strv = [&](int k) { return str_kept ? v(k) : 0.0f; };
  auto strc = [&](int k) { return Code{str_kept ? f.PAR_Code(k, p) : 0.0f}; };
  const float lor = lorsiz_kept ? v(par::Size1) : 0.0f;
  // The reader takes the shape as 0 for the profile functions that have none (below 4, and 7).
  const float shape = npr < Npr_Triple_PV || npr == Npr_TCH ? 0.0f : v(par::Shape1);
  const Code lorc{lorsiz_kept ? f.PAR_Code(par::Size1, p) : 0.0f};
  // Widths that all read back as 0 are refused without a resolution file: each keeps its digits.
  auto width = [&](int k) { return Beyond{v(k)}; };

  if (integrated) {
    // Domain fractions are stored in the scale slots after the first, so a phase has one reading
    // of these slots or the other, chosen by whether N_Domains is 0.
    if (f.N_Domains != 0) Write_Domain_Fractions(f, p);
    else Write_Scale_Factors(f, p);
    Line("!  Extinction Parameters ");
    Put("(A,A)", "! Ext1       Ext2       Ext3       Ext4", "       Ext5       Ext6       Ext7   Ext-Model");
    // The arguments follow the format through the slash: seven values, the model number, then
    // seven codes. A value added on one side has to be added on the other and in the format as
    // well, or the numbers after it move into the wrong fields.
    Put("(7E11.4,I4,/,7F11.2)", Run(f, p, par::Ext1, par::Extinction_Count, false), f.Ext_Model,
        Run_Codes(f, p, par::Ext1, par::Extinction_Count));
  } else if (!tof) {
    Put("(A,A)", "!  Scale        Shape1      Bov      Str1", "      Str2      Str3   Strain-Model");
    Put("(E12.5,5F10.5,I8,/,F12.5,5F10.3)", v(par::Scale), shape, v(par::Bover), strv(par::Str1), strv(par::Str1 + 1),
        strv(par::Str1 + 2), f.Strain_Model, c(par::Scale), c(par::Shape1), c(par::Bover), strc(par::Str1),
        strc(par::Str1 + 1), strc(par::Str1 + 2));
    // For the split profile this line describes the left side, hence the names Ul, Vl and Wl, but
    // the slots are the same ones as for the other profiles.
    if (npr == Npr_Split_PV)
      Put("(A,A)", "!       Ul        Vl         Wl          Xl  ", "       Y        GauSiz    LorSiz Size-Model");
    else Put("(A,A)", "!       U         V          W           X   ", "       Y        GauSiz   LorSiz Size-Model");
    Put("(7F11.6,I5,/,7F11.3)", width(par::U), width(par::V), width(par::W), width(par::X), width(par::Y),
        width(par::G_Size), Beyond{lor}, f.Size_Model, c(par::U), c(par::V), c(par::W), c(par::X), c(par::Y),
        c(par::G_Size), lorc);
    // The right side of the split profile has its own five slots in a row from U_Rght, with a
    // value line and a code line directly below the left side.
    if (npr == Npr_Split_PV) {
      Line("!       Ur        Vr         Wr        Etar0       Xr   ");
      Put("(5F11.6,/,5F11.2)", Run(f, p, par::U_Rght, 5, false), Run_Codes(f, p, par::U_Rght, 5));
    }
  } else {
    // The time-of-flight line differs from the constant-wavelength one in its second column, where
    // the extinction takes the place of the shape.
    Put("(A,A)", "!  Scale       Extinc      Bov     Str1", "     Str2     Str3    Strain-Model");
    Put("(E12.5,5F9.4,I8,/,F12.5,5F9.2)", v(par::Scale), v(par::ExtTOF), v(par::Bover), strv(par::Str1),
        strv(par::Str1 + 1), strv(par::Str1 + 2), f.Strain_Model, c(par::Scale), c(par::ExtTOF), c(par::Bover),
        strc(par::Str1), strc(par::Str1 + 1), strc(par::Str1 + 2));
    Put("(A,A)", "!     Sig-2      Sig-1      Sig-0        Xt  ", "       Yt         Z1      Z0      Size-Model");
    // With an instrument file the totals are added as a remark that starts with "!". They are for
    // the person reading the file; the data line below still holds only the shifts. Where the file
    // gives a table there is no single instrument value to add to, so a fixed text is written.
    if (pat.Res != 0) {
      if (irf.SigGam_Table)
        Line("!  Instrumental Sigma interpolated from list in IRF file (Only sample contribution is refined)");
      else
        Put("(A,F10.3,2F11.3,A)", "!", irf.Sig2_i + shift(par::Sig_2, 3), irf.Sig1_i + shift(par::Sig_1, 3),
            irf.Sig0_i + shift(par::Sig_0, 3), " <- Instr. par. + shifts. Only shifts are refined");
    }
    // Xt and Yt use the same slots X and Y as the constant-wavelength widths, and the column
    // headed Z0 holds Size1, with the same blanking as LorSiz above.
    Put("(7F11.3,I4,/,7F11.2)", width(par::Sig_2), width(par::Sig_1), width(par::Sig_0), width(par::X), width(par::Y),
        width(par::Z1), Beyond{lor}, f.Size_Model, c(par::Sig_2), c(par::Sig_1), c(par::Sig_0), c(par::X), c(par::Y),
        c(par::Z1), lorc);
    Put("(A,A)", "!    Gam-2     Gam-1     Gam-0     LStr", "       LSiz  ");
    if (pat.Res != 0) {
      if (irf.SigGam_Table)
        Line("!  Instrumental Gamma interpolated from list in IRF file (Only sample contribution is refined)");
      else
        Put("(A,F9.3,2F10.3,A)", "!", irf.Gamma2_i + shift(par::Gam_2, 3), irf.Gamma1_i + shift(par::Gam_1, 3),
            irf.Gamma0_i + shift(par::Gam_0, 3), " <- Instr. par. + shifts. Only shifts are refined");
    }
    // The five columns are one run from Gam_2, so LStr and LSiz are the two slots that follow
    // Gam_0.
    Put("(5F10.3,/,5F10.2)", Run(f, p, par::Gam_2, 5, false), Run_Codes(f, p, par::Gam_2, 5));
  }

  // Cell.
  Put("(A,A)", "!     a          b         c        alpha", "      beta       gamma      #Cell Info");
  // The reader refuses a cell value of 0 or less: each keeps the digits that keep it above 0.
  const auto cell = [&](int k) { return Above{f.Cell_Pattern(k, p)}; };
  // The values come from Cell_Pattern, while the codes come from the parameter slots that start at
  // Cell_A. The text Cell_Info ends the value line after three blanks.
  Put("(6F11.6,3X,A,/,6F11.5)", cell(1), cell(2), cell(3), cell(4), cell(5), cell(6), f.Cell_Info,
      Run_Codes(f, p, par::Cell_A, 6));

  if (integrated) {
    Line("! x-Lambda/2  +          Not yet used parameters");
    Put("(5F12.5,/,5F12.2)", Run(f, p, par::x_Lamb1_2, 5, false), Run_Codes(f, p, par::x_Lamb1_2, 5));
  } else if (!tof) {
    // This profile has two more columns, S_L and D_L, on the same line. The profiles that reach
    // the block for additional parameters further down write the same two slots there instead.
    if (npr == Npr_TCH) {
      Line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
      Put("(8F9.5,/,8F9.2)",
          Slots(f, p,
                {par::Pref1, par::Pref2, par::Asym1, par::Asym2, par::Asym3, par::Asym4, par::SL_asym, par::DL_asym},
                false),
          Slot_Codes(
              f, p,
              {par::Pref1, par::Pref2, par::Asym1, par::Asym2, par::Asym3, par::Asym4, par::SL_asym, par::DL_asym}));
    } else {
      Line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ");
      Put("(6F9.5,/,6F9.2)",
          Slots(f, p, {par::Pref1, par::Pref2, par::Asym1, par::Asym2, par::Asym3, par::Asym4}, false),
          Slot_Codes(f, p, {par::Pref1, par::Pref2, par::Asym1, par::Asym2, par::Asym3, par::Asym4}));
    }
  } else {
    // The sixth column is the slot Asym4 under either heading; only its name depends on the
    // profile.
    Line(npr == Npr_TOF_Ikeda_Carpenter ? "!      Pref1      Pref2        alph0       beta0       alph1       Kappa"
                                        : "!      Pref1      Pref2        alph0       beta0       alph1       beta1");
    if (pat.Res != 0) {
      if (irf.AlfBet_Table)
        Line("!  Instrumental alpha & beta interpolated from list in IRF file (Only shifts can be refined)");
      else
        Put("(A,4F12.6,A)", "!  Instr. par. + shifts:", irf.Alpha0_i + shift(par::Alpha0, 6),
            irf.Beta0_i + shift(par::Beta0, 6), irf.Alpha1_i + shift(par::Alpha1, 6),
            irf.Beta1_i + shift(par::Beta1, 6), " <- Only shifts are refined");
    }
    // The columns alph0 to beta1 are taken from the slots Asym1 to Asym4, so the layout of values
    // and codes is the same as for the other profiles, with wider fields.
    Put("(6F12.6,/,6F12.2)",
        Slots(f, p, {par::Pref1, par::Pref2, par::Asym1, par::Asym2, par::Asym3, par::Asym4}, false),
        Slot_Codes(f, p, {par::Pref1, par::Pref2, par::Asym1, par::Asym2, par::Asym3, par::Asym4}));
    // This profile needs a second set of four, one run from Alph0t. The remark with the
    // instrument's share is made as above, but without a case for tables.
    if (npr == Npr_TOF_Epithermal) {
      Line("!     alph0t      beta0t      alph1t      beta1t");
      if (pat.Res != 0)
        Put("(A,4F12.6,A)", "!  Instr. par. + shifts:", irf.Alpha0t_i + shift(par::Alph0t, 6),
            irf.Beta0t_i + shift(par::Beta0t, 6), irf.Alpha1t_i + shift(par::Alph1t, 6),
            irf.Beta1t_i + shift(par::Beta1t, 6), " <- Only shifts are refined");
      Put("(4F12.6,/,4F12.2)", Run(f, p, par::Alph0t, 4, false), Run_Codes(f, p, par::Alph0t, 4));
    }
  }
  if (!integrated) {
    if (f.Ph_Shift[q] != 0) {
      Line("!      Zero_ph      SyCos_ph      SySin_ph ");
      Put("(3F14.6)", Run(f, p, par::phZero, 3, false));
      // These codes have six decimals like the values above them, so both lines can use one
      // format.
      Put("(3F14.6)", Run_Codes(f, p, par::phZero, 3));
    }
    // The reader takes the axes for Nor 2 and 3 only.
    if (pat.Nor == Nor_Multi_Axial || pat.Nor == Nor_Multi_Axial_Wright) {
      if (pat.Nor == Nor_Multi_Axial) {
        Line("!  March-Dollase multi-axial model for preferred orientation (naxes)");
        Put("(I6)", f.naxes[q]);
      } else {
        Line("!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, N_Int_steps)");
        // The second model also needs the number of integration steps, on the line that gives the
        // number of axes.
        Put("(2I6)", f.naxes[q], f.N_Int_steps[q]);
      }
      Line("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
      // The count is clamped because it indexes Pref_hkl: a negative count gives no axis line, and
      // one that is too large stops at Max_Preferred_Axes.
      for (int j = 1; j <= std::clamp(f.naxes[q], 0, Max_Preferred_Axes); ++j) {
        const auto& h = f.Pref_hkl(j, p);
        // The March parameters and the fractions of the axes alternate in the slots, so each moves
        // on by two per axis: axis 1 is at PO_MDol_1 and PO_Frac_1, axis 3 four slots further on.
        const int r = par::PO_MDol_1 - 2 + 2 * j, fraction = par::PO_Frac_1 - 2 + 2 * j;
        Put("(3F6.2,2(F12.4,F9.3))", h[1], h[2], h[3], v(r), c(r), v(fraction), c(fraction));
      }
    }
  }
  // The widths for the second wavelength follow only when Ratio_Negative is 1. The remark stands
  // after the third number on the value line, and the slash puts the codes on a line of their own.
  if (pat.Ratio_Negative == 1) {
    Line("!Additional U,V,W parameters for Lambda2");
    Put("(3F11.6,A,/,3F11.6)", v(par::U_Lam2), v(par::V_Lam2), v(par::W_Lam2), "   <--  U2,V2,W2 for lambda(2) ",
        c(par::U_Lam2), c(par::V_Lam2), c(par::W_Lam2));
  }
  // This test looks at the profile alone and not at the layout, so the block is also reached for
  // integrated intensities with such a profile.
  if (npr == Npr_Triple_PV || npr >= Npr_Numerical) {
    if (pat.Job == Job_Neutron_TOF) {
      Line("!Absorption correction parameters");
      // Each value is followed by its code on the same line, unlike the blocks above. The names
      // after them are literal text inside the format and use no argument.
      Put("(2(F10.5,F8.2),'            ABS: ABSCOR1  ABSCOR2')", v(par::TOF_Abs1), c(par::TOF_Abs1), v(par::TOF_Abs2),
          c(par::TOF_Abs2));
    } else {
      Line(npr == Npr_PV_Axial ? "!Additional asymmetry parameters (S_L, D_L)" : "!Additional shape parameters");
      Put("(2(F10.5,F8.2),'            Shape: Shp1 CShp1 & Shp2 CShp2')", v(par::SL_asym), c(par::SL_asym),
          v(par::DL_asym), c(par::DL_asym));
    }
  }
  // The reader takes the peak-shift lines of a phase whose Sol is 1.
  if (f.Sol == 1) {
    Line("!   Shift1    Shift2    Shift3    ModS");
    // The model number ModS ends the value line, because it decides which of the three kinds of
    // shift lines comes next.
    Put("(3F10.5,i8/3F10.2)", v(par::Shift1), v(par::Shift2), v(par::Shift3), f.ModS, c(par::Shift1), c(par::Shift2),
        c(par::Shift3));
    if (std::abs(f.ModS) == 1) {
      Put("(3F8.4,12X,A)", f.Shift_Axis[1], f.Shift_Axis[2], f.Shift_Axis[3], " Shift-cos(1) or Shift-sin(-1) axis");
    } else if (f.ModS < -1 && f.ModS != -102) {
      // For other values below -1 the size of ModS is the number of conditions: -3 gives three
      // lines, with the shifts in Shf1 to Shf1 + 2. The value -102 is kept out of this branch
      // because it names a table.
      Line("! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ");
      for (int i = 1; i <= std::min(-f.ModS, Max_Shift_Conditions); ++i)
        Put("(13X,5I7,F12.5,F10.3)", f.Shift_Cond(1, i), f.Shift_Cond(2, i), f.Shift_Cond(3, i), f.Shift_Cond(4, i),
            f.Shift_Cond(5, i), v(par::Shf1 - 1 + i), c(par::Shf1 - 1 + i));
    } else {
      Write_Shift_Tables(f, p);
    }
  }
}

// Writes the size coefficients before the strain coefficients. The three model numbers act
// together: Str chooses the kind of block, while Size_Model and Strain_Model choose the table
// within it. A combination that needs no further lines passes through without writing anything.
void Write_Microstructure_Lines(int ph, int p) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  const int S = f.Str, Z = f.Size_Model, M = f.Strain_Model;
  // The size lines are read only for Str -1, 0, 1 and 4.
  if (S < 2 || S == Str_Harmonic_Strain) {
    // A model of size 1 needs only the direction of the vector; its size parameter is already on
    // the profile line.
    if (std::abs(Z) == 1) {
      Put("(3F8.4,12X,A)", f.Platelet_Vector[1], f.Platelet_Vector[2], f.Platelet_Vector[3],
          " Platelet-Needle vector (Size)");
    } else if (Z >= -9 && Z <= -2) {
      Line("! Selective Size-Broadening:");
      Line("! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code");
      // The number of conditions is -Z, so a model of -4 writes four lines with the parameters
      // from Size1 to Size1 + 3. Each line has three integers, five coefficients, then the
      // parameter and its code.
      for (int i = 1; i <= -Z; ++i)
        Put("(3I3,4X,5F7.2,F12.5,F10.3)", f.Hkl_Cond(1, i), f.Hkl_Cond(2, i), f.Hkl_Cond(3, i), f.SelSize_Coeff(1, i),
            f.SelSize_Coeff(2, i), f.SelSize_Coeff(3, i), f.SelSize_Coeff(4, i), f.SelSize_Coeff(5, i),
            f.PAR(par::Size1 - 1 + i, p), Code{f.PAR_Code(par::Size1 - 1 + i, p)});
    } else if (std::abs(Z) > 14 && Z != 30) {
      // A harmonic table for every model beyond 14 in size: the reader takes six and, for the
      // classes with more, three more coefficients.
      static const char* headers[] = {
          "!   Y00        Y20         Y22+       Y22-        Y40       Y42+",   // 15
          "!   Y00        Y20         Y40        Y43-        Y60       Y63 ",   // 16
          "!   K00        K41         K61        K62         K81 ",             // 17
          "!   Y00        Y20         Y22+       Y40         Y42+      Y44+ ",  // 18
          "!   Y00        Y20         Y40        Y60         Y66+      Y66- ",  // 19
          "!   Y00        Y20         Y40        Y43+        Y43- ",            // 20
          "!   Y00        Y20         Y40        Y44+        Y44-      Y60 ",   // 21
          "!   Y00        Y20         Y21+       Y21-        Y22+      Y22- ",  // 22
      };
      const int a = std::abs(Z);
      // The headings start with model 15, hence the offset: model 18 takes headers[3]. A model
      // above 22 gets a general heading, so the array is never read past its end.
      Line(a >= 15 && a <= 22 ? headers[a - 15] : "!   Size harmonics");
      // Six numbers are written even under headings that name five, such as those of models 17 and
      // 20, because the length of the line does not depend on the model.
      Put("(6F11.6)", Run(f, p, par::Size1, 6, false));
      Put("(6F11.2)", Run_Codes(f, p, par::Size1, 6));
      if (a == 15 || a == 16 || a == 21) {
        Line(a == 15 ? "!   Y42-       Y44+        Y44-" : a == 16 ? "!   Y66+ " : "!   Y64+       Y64-+ ");
        // These follow the first six without a gap. Three are written for each of the three
        // models, also for 16, whose heading names only one.
        Put("(3F11.6)", Run(f, p, par::Size1 + 6, 3, false));
        Put("(3F11.2)", Run_Codes(f, p, par::Size1 + 6, 3));
      }
    }
  }
  if (S == Str_Profile_Strain) {
    // Model 7 needs a direction for the strain, and models above 8 five more parameters. The other
    // models have all they need in the three strain values of the profile line.
    if (M == 7) {
      Put("(3F8.4,12X,A)", f.Axial_Vector[1], f.Axial_Vector[2], f.Axial_Vector[3], " Axial vector for microstrains");
    } else if (M > 8) {
      Line("! 5 additional strain parameters (IstrainModel>8)");
      // The run starts after the three slots that the profile line has already written.
      Put("(5F14.5)", Run(f, p, par::Str1 + 3, 5, false));
      Put("(5F14.2)", Run_Codes(f, p, par::Str1 + 3, 5));
    }
  }
  // A Size_Model of 30 asks for the quadratic size block with any Str; its six coefficients begin
  // at Size1, which is why LorSiz is written as 0 for that model.
  if (S == Str_Quadratic_Size || Z == 30) Write_Quadratic_Size(f, p, true, true);
  if (std::abs(S) == Str_Quartic_Strain || S == Str_Harmonic_Strain) {
    if (M == 0) {
      // Without a strain model there is no table to choose, so the twelve remaining general
      // parameters are written as they are stored.
      Write_Twelve_Strain(f, p, "! 12 General strain parameters:");
    } else {
      // The negative form of this strain type has the quadratic size as well, and it has to stand
      // before the strain table. This happens only when a strain model is given.
      if (S == -Str_Quartic_Strain) Write_Quadratic_Size(f, p, false, false);
      Write_Strain_Table(f, p, S == Str_Harmonic_Strain);
    }
  }
  if (S == Str_Quadratic_Size_General_Strain) {
    // Size and strain are both in the general form here: six size coefficients, then the twelve
    // strain parameters that follow the three on the profile line.
    Write_Quadratic_Size(f, p, false, false);
    Write_Twelve_Strain(f, p, "! 12 Additional strain parameters:");
  }
  // The reader takes the Lorentzian strain only with a strain model.
  if (M != 0 && f.Npr[p] >= Npr_TCH) {
    Line("!  Lorentzian strain coeff.+ code ");
    // Value and code stand side by side on one line, so there is no code line after it.
    Put("(2F14.5)", f.PAR(par::LorStr, p), Code{f.PAR_Code(par::LorStr, p)});
  }
}

// Writes the parameters that lie beyond the fixed slots: TLS values directly after the defaults,
// and special reflections after PAR_Last_Used. Both are taken from pattern p, unlike the mode
// amplitudes, which use pattern 1.
void Write_Pattern_Closing_Lines(int ph, int p) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  if (f.Furth != 0 && std::abs(f.Jbt) == Jbt_Rigid_Bodies) {
    Line("! TLS parameters: ");
    for (int i = 1; i <= f.Furth; ++i)
      Put("(A,F14.6,F14.6)", qs::Fit_Text(f.Furth_Name[i], 14), f.PAR(Default_PAR_Last_Used + i, p),
          Code{f.PAR_Code(Default_PAR_Last_Used + i, p)});
  }
  const int n = f.Nsp_Ref[p];
  // Without reflections, or with a table that was never filled, the heading is left out too.
  if (n <= 0 || Sp_Ref_Hkl.values.empty()) return;
  Line("! Special reflections: ");
  Line(
      "!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift    Del_U/sig1      Code     Del_Y/gam2     Code");
  // Each special reflection has five parameters, and the reflections of all phases in a pattern
  // are numbered in one sequence. The base therefore skips those of the phases before this one: if
  // phase 1 has two, phase 2 starts ten slots later.
  int base = f.PAR_Last_Used;
  for (int i = 1; i < ph; ++i) base += 5 * PCR_Phases[i].Nsp_Ref[p];
  const bool tof = PCR_Patterns[p].Uni == Uni_TOF;
  for (int r = 1; r <= n; ++r) {
    const auto& h = Sp_Ref_Hkl(r, ph, p);
    // Reflection r uses the slots j + 1 to j + 5. With a base of 100 the second one has 106 to
    // 110.
    const int j = base + 5 * (r - 1);
    // The two formats differ only in the first parameter: a fixed number with three decimals for
    // time of flight, else a general one that keeps five significant digits, which suits small
    // values. The fields after it are the same.
    Put(tof ? "(3i4,i5,2f12.3,4(f12.5,f12.3))" : "(3i4,i5,g13.5,f12.3,4(f12.5,f12.3))", h[0], h[1], h[2], h[3],
        f.PAR(j + 1, p), Code{f.PAR_Code(j + 1, p)}, f.PAR(j + 2, p), Code{f.PAR_Code(j + 2, p)}, f.PAR(j + 3, p),
        Code{f.PAR_Code(j + 3, p)}, f.PAR(j + 4, p), Code{f.PAR_Code(j + 4, p)}, f.PAR(j + 5, p),
        Code{f.PAR_Code(j + 5, p)});
  }
}

// Writes what belongs to the phase as a whole, once after its pattern blocks: propagation vectors,
// chiral fractions and the soft constraints. Each list is limited to the size of its array, and
// its heading depends on its own count.
void Write_Phase_Closing_Lines(int ph) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  const Magnetic_Phase_Model& m = f.Magnetic;
  if (f.Nvk != 0) {
    Line("! Propagation vectors: ");
    // With Nvk_Negative set to 'Y' only the first half of the vectors is written, so Nvk = 4 gives
    // two.
    const int n = f.Nvk_Negative == 'Y' ? f.Nvk / 2 : f.Nvk;
    for (int i = 1; i <= std::min(n, Max_Vector_Slots); ++i) {
      const auto& k = m.Kvec[i];
      const auto& c = m.Kvec_Code[i];
      Put("(3F12.7,10X,A,I2)", k[0], k[1], k[2], "Propagation Vector ", i);
      Put("(3F12.6)", Code{c[0]}, Code{c[1]}, Code{c[2]});
    }
  }
  if (m.Chiral_Flag) {
    // The chiral fraction is a parameter of each pattern, so heading and value are repeated NPATT
    // times even though the flag belongs to the phase.
    for (int p = 1; p <= PCR.NPATT; ++p) {
      Line("! Chiral fraction + code");
      Put("(2F14.5)", f.PAR(par::Chir_frac, p), Code{f.PAR_Code(par::Chir_frac, p)});
    }
  }
  // A sigma below 1e-8 (below 1e-7 for an angle) is read as the default sigma.
  if (f.Dis != 0) {
    Line("! Soft distance constraints:");
    for (int i = 1; i <= std::min(f.Dis, Max_Soft_Constraints); ++i) {
      const std::size_t q = i;
      // Labels are fitted to six characters with a blank after each, so the symmetry number starts
      // in the same column in all lines. It is followed by the three translations, the distance
      // and its sigma.
      Put("(2(A,1X),I3,5(1X,F10.5))", qs::Fit_Text(f.Dist_Label(1, i), 6), qs::Fit_Text(f.Dist_Label(2, i), 6),
          f.Dist_Symop[q], f.Dist_Trans[q][0], f.Dist_Trans[q][1], f.Dist_Trans[q][2], f.Dist_Value[q],
          Above{f.Dist_Sigma[q], 1.0e-8f});
    }
  }
  if (f.Ang != 0) {
    Line("! Soft angle constraints:");
    for (int i = 1; i <= std::min(f.Ang, Max_Soft_Constraints); ++i) {
      const std::size_t q = i;
      // An angle has three atoms, and the second and third have a symmetry operation and a
      // translation each. Both operations are written first, then both translations.
      const Vec3f& t1 = f.Ang_Trans(1, i);
      const Vec3f& t2 = f.Ang_Trans(2, i);
      // The angle and its sigma keep a blank between them and three decimals.
      Put("(3(A,1X),I3,I4,2(1X,3F7.4),F8.2,1X,F7.3)", qs::Fit_Text(f.Ang_Label(1, i), 6),
          qs::Fit_Text(f.Ang_Label(2, i), 6), qs::Fit_Text(f.Ang_Label(3, i), 6), f.Ang_Symop(1, i), f.Ang_Symop(2, i),
          t1[0], t1[1], t1[2], t2[0], t2[1], t2[2], f.Ang_Value[q], Above{f.Ang_Sigma[q], 1.0e-7f});
    }
  }
  if (f.Mom != 0) {
    Line("! Soft moment constraints:");
    for (int i = 1; i <= std::min(f.Mom, Max_Soft_Constraints); ++i) {
      const std::size_t q = i;
      // The sigma of a moment is written as it is stored, without the lower bound that the
      // distance and angle sigmas have.
      Put("(A,F8.3,1X,F8.5)", qs::Fit_Text(f.Mom_Label[q], 6), f.Mom_Value[q], f.Mom_Sigma[q]);
    }
  }
}

}  // namespace tarnvale::pcr_writer
