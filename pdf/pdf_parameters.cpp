// The refinable parameters of a Pelgrin run and the cell constraints.
#include "pdf_parameters.h"

#include <cmath>

#include "metrics/cell.h"
#include "metrics/displacements.h"
#include "pdf_model.h"
#include "phase_structure.h"
#include "refinement_codes/atom_codes.h"
#include "refinement_codes/back_substitution.h"
#include "refinement_codes/listings.h"
#include "refinement_codes/models.h"
#include "refinement_codes/nonatomic_codes.h"
#include "refinement_codes/parameter_list.h"
#include "refinement_codes/restraints.h"
#include "restraint_costs.h"
#include "run_state.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"

namespace pelgrin {

namespace sys = quellix::system;
namespace rc = quellix::refinement_codes;

namespace {

// The double literal makes the product and the cosine double; only the result is rounded to float.
// A right angle therefore gives about 6e-17, not an exact zero.
float Cos_Deg(float a) { return static_cast<float>(std::cos(a * 3.14159265358979323846 / 180.0)); }
float Sin_Deg(float a) { return static_cast<float>(std::sin(a * 3.14159265358979323846 / 180.0)); }

void Write(int unit, const std::string& text) { sys::Write_Record(unit, text); }

// Refreshes the phase's row of both tables from Phase_Cell, so it has to follow a change of that
// cell. The tables must already have a slot for the phase, as nothing is resized here.
void Store_Angles(int phase) {
  const auto& angles = Phase_Cell[phase].Angles;
  for (int a = 0; a < 3; ++a) {
    Cell_Angle_Cos[phase][a] = Cos_Deg(angles[a]);
    Cell_Angle_Sin[phase][a] = Sin_Deg(angles[a]);
  }
}

// Fills the first 3 N_Patterns + 11 N_Phases entries (names and values), codes 0.
void Fill_NonAtomic_List(int n) {
  // Starting from an empty list drops the codes, multipliers and sigmas of an earlier reading, so
  // the codes have to be read after this.
  NonAtomic_Params = rc::NonAtomic_Parameter_List_Type{};
  // A negative n gives an empty list. The entries below are written without a bounds check: one
  // pattern and two phases need 3 + 22 = 25 of them.
  NonAtomic_Params.Par.assign(std::max(n, 0), rc::NonAtomic_Parameter_Type{});
  // Sized before the loop, since Store_Angles writes straight into the slot of its phase.
  Cell_Angle_Cos.Resize(N_Phases, {});
  Cell_Angle_Sin.Resize(N_Phases, {});
  for (int k = 1; k <= N_Phases; ++k) Store_Angles(k);
  // Takes the 1-based index that Phase_Entry gives and stores at index - 1. The number is written
  // with two digits, so stem "Scalef_" and pattern 1 give "Scalef_01".
  auto set = [&](int index, const std::string& stem, int number, float value) {
    rc::NonAtomic_Parameter_Type& e = NonAtomic_Params.Par[index - 1];
    e.Name = sys::Write_Format("(a,i2.2)", stem, number);
    e.Value = value;
  };
  for (int p = 1; p <= N_Patterns; ++p) {
    const PDF_Pattern_Type& pt = PDF_Patterns[p];
    set(3 * (p - 1) + 1, "Scalef_", p, pt.Scale);
    set(3 * (p - 1) + 2, "Qdamp_", p, pt.Qdamp);
    set(3 * (p - 1) + 3, "Qbroad_", p, pt.Qbroad);
  }
  // Sum of the fractions of the phases before the last, which takes what is left of 1. With 0.5
  // and 0.3 for the first two of three phases the third gets 0.2, and a single phase gets 1,
  // whatever its Conc holds.
  double others = 0.0;
  for (int k = 1; k <= N_Phases; ++k) {
    const PDF_Phase_Type& ph = PDF_Phases[k];
    const auto& cell = Phase_Cell[k];
    const float conc = k == N_Phases ? static_cast<float>(1.0 - others) : ph.Conc;
    if (k < N_Phases) others += ph.Conc;
    set(Phase_Entry(k, 1, N_Patterns), "xfract_", k, conc);
    set(Phase_Entry(k, 2, N_Patterns), "delta1_", k, ph.Delta1);
    set(Phase_Entry(k, 3, N_Patterns), "delta2_", k, ph.Delta2);
    set(Phase_Entry(k, 4, N_Patterns), "Cell-a_", k, cell.Lengths[0]);
    set(Phase_Entry(k, 5, N_Patterns), "Cell-b_", k, cell.Lengths[1]);
    set(Phase_Entry(k, 6, N_Patterns), "Cell-c_", k, cell.Lengths[2]);
    set(Phase_Entry(k, 7, N_Patterns), "Cell-alpha_", k, cell.Angles[0]);
    set(Phase_Entry(k, 8, N_Patterns), "Cell-beta_", k, cell.Angles[1]);
    set(Phase_Entry(k, 9, N_Patterns), "Cell-gamma_", k, cell.Angles[2]);
    set(Phase_Entry(k, 10, N_Patterns), "Size_", k, ph.Size);
    set(Phase_Entry(k, 11, N_Patterns), "Sharpf_", k, ph.Sharpf);
  }
  // NPar counts the entries filled here, while Par keeps the n entries asked for and may be
  // longer.
  NonAtomic_Params.NPar = 3 * N_Patterns + 11 * N_Phases;
}

// System and setting joined by one blank, as in "Monoclinic b", which the non-atomic code reader
// receives as its last text argument.
std::string Crystal_System_Key(int phase) {
  const auto& g = Phase_SpG[phase];
  return std::string(quellix::strings::Trim_Line(g.Crystal_System)) + " " +
         std::string(quellix::strings::Trim_Line(g.Setting_Choice));
}

// Reads the value after a conditions keyword; a value that cannot be read ends the run, and so
// does one that a '/' ends ("maxfun 20/2" was 20).
template <class T>
T Condition_Value(const std::string& line, std::size_t after, const char* keyword) {
  // The slash test comes before the reading because a list-directed read takes '/' as the end of
  // its input and would accept the digits before it without an error.
  T value{};
  if (sys::Slash_Hides_Values(std::string_view(line).substr(after)))
    Stop_Program(std::string("The value of \"") + keyword +
                 "\" cannot be read in the lsq_conditions line: a '/' ends " +
                 "its number: " + std::string(quellix::strings::Trim_Line(line)));
  // An infinite or NaN value is refused like an unreadable one. The cast to double lets one test
  // serve both the int and the float keywords.
  if (sys::Read_List(line.substr(after), value) != 0 || !std::isfinite(static_cast<double>(value)))
    Stop_Program(std::string("The value of \"") + keyword +
                 "\" cannot be read in the lsq_conditions line: " + std::string(quellix::strings::Trim_Line(line)));
  return value;
}

}  // namespace

// Gives other files access to the list builder. It leaves the entries without codes, so a call
// after the codes are read loses them.
void Build_NonAtomic_Parameter_List(int n) { Fill_NonAtomic_List(n); }

// Works in a fixed order: defaults, parameter list, one scan of the file for conditions and
// instruction lines, restraint lists, then the codes, which need both the list and the restraint
// lists in place. The number of free parameters is taken after that, and the listing comes last
// because it shows the codes.
void Read_Codes_And_Conditions(bool& refine, std::optional<int> unit, int* n_vary,
                               std::vector<std::string>* vary_lines) {
  refine = false;
  Fit_Conditions = Fit_Conditions_Type{};
  Fit_Conditions.box_constraints = false;
  Fit_Conditions.corr_limit = 50;
  // Zero stands for "not given"; the lower limit of 5 is applied after the codes are read.
  Fit_Conditions.max_cycles = 0;
  Fit_Conditions.n_free = 0;
  Fit_Conditions.tolerance = 1.0e-5f;
  Fit_Conditions.max_drift_percent = 0.0f;
  N_GVary = N_Vary = 0;
  GVary_Lines.clear();
  Vary_Lines.clear();

  int total_atoms = 0;
  for (int k = 1; k <= N_Phases; ++k) total_atoms += Phase_Atoms[k].Natoms;
  // Eleven places per atom hold the occupancy, Biso, x, y, z and six U values. One pattern and one
  // phase of 4 atoms make 3 + 11 + 44 = 58.
  rc::Allocate_Refinable_Parameters(3 * N_Patterns + 11 * N_Phases + 11 * total_atoms);
  Fill_NonAtomic_List(3 * N_Patterns + 11 * N_Phases);

  bool conditions = false, gvary = false;
  const int nlines = XTD_Lines.NLines;
  for (int l = 1; l <= nlines; ++l) {
    std::string line = XTD_Lines.Line[l - 1];
    // Keywords are matched in lower case and only within the first 132 characters; the stored
    // GVARY and VARY lines are this shortened lower-case text.
    line = quellix::strings::Make_Lower_Case(line.substr(0, std::min<std::size_t>(line.size(), 132)));
    const std::string prepared(quellix::strings::Trim_Line(line));
    if (prepared.rfind("lsq_conditions", 0) == 0) {
      // The block is at most the six lines after the keyword, cut short by an "end" at the start
      // of a line or by the end of the file.
      for (int b = l + 1; b <= std::min(l + 6, nlines); ++b) {
        std::string bl = XTD_Lines.Line[b - 1];
        bl = quellix::strings::Make_Lower_Case(bl.substr(0, std::min<std::size_t>(bl.size(), 132)));
        if (bl.rfind("end", 0) == 0) break;
        std::size_t at = std::string::npos;
        // One keyword is taken per line, the first that matches in the order of these tests, and
        // it may stand anywhere in the line. Its value is read from the character after it, hence
        // the offset equal to the keyword's length.
        if ((at = bl.find("boxp")) != std::string::npos) {
          Fit_Conditions.max_drift_percent = Condition_Value<float>(bl, at + 4, "boxp");
          // The box is on only for a percentage strictly between 0 and 300: 20 turns it on, 0 and
          // 300 leave it off.
          Fit_Conditions.box_constraints =
              Fit_Conditions.max_drift_percent > 0.0f && Fit_Conditions.max_drift_percent < 300.0f;
        } else if ((at = bl.find("corrmax")) != std::string::npos) {
          Fit_Conditions.corr_limit = Condition_Value<int>(bl, at + 7, "corrmax");
        } else if ((at = bl.find("maxfun")) != std::string::npos) {
          Fit_Conditions.max_cycles = Condition_Value<int>(bl, at + 6, "maxfun");
        } else if ((at = bl.find("maxcyc")) != std::string::npos) {
          // "maxcyc" and "maxfun" set the same limit, so the later line in the block wins.
          Fit_Conditions.max_cycles = Condition_Value<int>(bl, at + 6, "maxcyc");
        } else if ((at = bl.find("tol")) != std::string::npos) {
          Fit_Conditions.tolerance = Condition_Value<float>(bl, at + 3, "tol");
        }
      }
      // The keyword alone counts, even when the block gives no values.
      conditions = true;
    }
    if (prepared.rfind("gvary", 0) == 0) {
      ++N_GVary;
      if (N_GVary > Max_Instruction_Lines) Stop_Program("ERROR! Too many (>50) GVARY lines! ");
      GVary_Lines.push_back(prepared);
      gvary = true;
    }
    // The test is on the start of the line, so a "gvary" line is not taken for a "vary" line as
    // well.
    if (prepared.rfind("vary", 0) == 0) {
      // The stored lines are listed; codes are read from the file lines whatever their number.
      if (N_Vary < Max_Instruction_Lines) {
        ++N_Vary;
        Vary_Lines.push_back(prepared);
      }
    }
  }

  // One active phase is enough to build the restraint lists for the whole run.
  const bool any_restraints = [] {
    for (int k = 1; k <= N_Phases; ++k)
      if (Restr_Active[k]) return true;
    return false;
  }();
  N_Dfix_Phase.fill(0);
  N_Afix_Phase.fill(0);
  N_Tfix_Phase.fill(0);
  if (any_restraints) {
    // Slot 0 of Restr_Lines is unused and left out here, so files[0] belongs to phase 1 and the
    // counts go back to slot f + 1.
    std::vector<quellix::structures::File_Lines_Type> files(Restr_Lines.begin() + 1, Restr_Lines.end());
    std::vector<int> nd(files.size()), na(files.size()), nt(files.size());
    rc::Allocate_Restraint_Lists_Args(files, nd, na, nt);
    for (std::size_t f = 0; f < files.size(); ++f) {
      N_Dfix_Phase[f + 1] = nd[f];
      N_Afix_Phase[f + 1] = na[f];
      N_Tfix_Phase[f + 1] = nt[f];
    }
  } else {
    // Clears the lists of an earlier call, which would otherwise still be counted by begin_phase
    // and end_phase.
    rc::Restraint_Lists = rc::Restraint_Lists_Type{};
  }

  // Shows a reading error on the screen and clears it, so the run goes on and the next report does
  // not repeat the message.
  auto report = [] {
    if (rc::Refcodes_Error) Screen(" => " + std::string(quellix::strings::Trim_Line(rc::Refcodes_Error_Message)));
    rc::Reset_Refcodes_Error();
  };
  rc::Reset_Refcodes_Error();
  // The restraints each phase's reading adds to the module lists.
  Dist_First.fill(1);
  // First 1 with count 0 is an empty range, the state before a phase adds restraints.
  Dist_Count.fill(0);
  Angle_First.fill(1);
  Angle_Count.fill(0);
  // begin_phase and end_phase must enclose the readings of one phase, as the range is the growth
  // of the lists between them. With 4 distances present and 3 added, the first is 5 and the count
  // 7 + 1 - 5 = 3.
  auto begin_phase = [](int f) {
    Dist_First[f] = rc::Restraint_Lists.N_Dist_Restr + 1;
    Angle_First[f] = rc::Restraint_Lists.N_Angle_Restr + 1;
  };
  auto end_phase = [](int f) {
    Dist_Count[f] = rc::Restraint_Lists.N_Dist_Restr + 1 - Dist_First[f];
    Angle_Count[f] = rc::Restraint_Lists.N_Angle_Restr + 1 - Angle_First[f];
  };
  // With one pattern and one phase the whole file is read for both, and no pattern or phase number
  // is passed to the non-atomic reader.
  if (N_Patterns == 1 && N_Phases == 1) {
    begin_phase(1);
    rc::Reset_Refinement_Codes(&Phase_Atoms[1]);
    rc::Read_Refinement_Codes_NonAtomic(XTD_Lines, 1, nlines, NonAtomic_Params, Crystal_System_Key(1));
    report();
    rc::Read_Refinement_Codes_Atoms(XTD_Lines, 1, nlines, Phase_Atoms[1], Phase_SpG[1]);
    report();
    // The phase's restraint file goes through the same atom reader after the main file, inside the
    // begin and end calls so that its restraints are counted for this phase.
    if (Restr_Active[1] && Restr_Lines[1].NLines > 0) {
      rc::Read_Refinement_Codes_Atoms(Restr_Lines[1], 1, Restr_Lines[1].NLines, Phase_Atoms[1], Phase_SpG[1]);
      report();
    }
    end_phase(1);
  } else {
    for (int p = 1; p <= N_Patterns; ++p) {
      // A block ends on the line before the next one starts, so the table needs an entry after the
      // last pattern too. The limit keeps the range within the file.
      const int last = std::min(Pattern_First_Line[p + 1] - 1, nlines);
      rc::Read_Refinement_Codes_NonAtomic(XTD_Lines, Pattern_First_Line[p], last, NonAtomic_Params,
                                          Crystal_System_Key(1), p);
      rc::Reset_Refcodes_Error();
    }
    for (int f = 1; f <= N_Phases; ++f) {
      const std::size_t u = f;
      const int first = Phase_First_Line[u];
      const int last = std::min(Phase_First_Line[u + 1] - 1, nlines);
      begin_phase(f);
      rc::Reset_Refinement_Codes(&Phase_Atoms[u]);
      rc::Read_Refinement_Codes_NonAtomic(XTD_Lines, first, last, NonAtomic_Params, Crystal_System_Key(f), f);
      report();
      rc::Read_Refinement_Codes_Atoms(XTD_Lines, first, last, Phase_Atoms[u], Phase_SpG[u]);
      report();
      if (Restr_Active[u] && Restr_Lines[u].NLines > 0) {
        rc::Read_Refinement_Codes_Atoms(Restr_Lines[u], 1, Restr_Lines[u].NLines, Phase_Atoms[u], Phase_SpG[u]);
        report();
      }
      end_phase(f);
    }
  }

  // Complete only now, as the readings above add the free parameters.
  Fit_Conditions.n_free = rc::Refinable_Parameter_List.Param_Count;
  // At least 5 cycles: "maxcyc 3" and a missing value both become 5, while 20 stays 20.
  Fit_Conditions.max_cycles = std::max(Fit_Conditions.max_cycles, 5);
  // Set by an lsq_conditions block or a GVARY line; VARY lines do not enter into it.
  refine = conditions || gvary;

  if (unit) {
    const int u = *unit;
    Write(u, "");
    Write(u, " => CONDITIONS of refinement:");
    Write(u, sys::Write_Format("(a,i4)", "      Number of free parameters:", Fit_Conditions.n_free));
    Write(u, sys::Write_Format("(a,i4,a)", "      Output correlations higher than ", Fit_Conditions.corr_limit, "%"));
    Write(u, sys::Write_Format("(a,e12.5)", "      Tolerance for convergence: ", Fit_Conditions.tolerance));
    Write(u, sys::Write_Format("(a,i6)", "      Number of cycles/function evaluations: ", Fit_Conditions.max_cycles));
    if (Fit_Conditions.box_constraints)
      Write(u, sys::Write_Format("(a,f6.1,a)", "      Box constraints applied for a percentage +/-",
                                 Fit_Conditions.max_drift_percent, " of the initial values"));
    else Write(u, "      NO Box constraints applied ");
    Write(u, "");
    Write(u, sys::Write_Format("(a,i3)", " => GVARY instructions read (Non-atomic parameters): ", N_GVary));
    if (N_GVary >= 1) {
      for (const std::string& g : GVary_Lines) Write(u, "       " + g);
      rc::Write_Refinement_Info_NonAtomic(NonAtomic_Params, u);
    }
    Write(u, "");
    Write(u, sys::Write_Format("(a,i3)", " => VARY instructions read (Atomic parameters): ", N_Vary));
    if (N_Vary >= 1) {
      for (const std::string& v : Vary_Lines) Write(u, "       " + v);
      for (int f = 1; f <= N_Phases; ++f) rc::Write_Refinement_Info_Atoms(Phase_Atoms[f], Phase_SpG[f], u);
    }
  }
  // The VARY results are handed over only when both pointers are given.
  if (n_vary && vary_lines) {
    *n_vary = N_Vary;
    *vary_lines = Vary_Lines;
  }
  // This call also fills Free_NonAtomic and Free_Atoms, so without a unit this function leaves
  // those flags as they were.
  if (unit) Write_All_Parameters(*unit);
}

// First works out the free flags and keeps them in the module, then prints the list from them; a
// caller that needs fresh flags after a change of codes gets them here.
void Write_All_Parameters(int unit) {
  const int n_non = 3 * N_Patterns + 11 * N_Phases;
  Free_NonAtomic.Resize(n_non, 1);
  Free_Atoms.Resize(N_Phases, {});
  // A parameter is free when it carries a code that no earlier parameter of its group carries.
  auto mark = [](std::vector<int>& seen, int code) {
    // Code 0 marks a fixed parameter. Codes 3, 3, 0, 4 give the flags true, false, false, true:
    // the second 3 is tied to the first.
    if (code == 0) return false;
    for (int c : seen)
      if (c == code) return false;
    seen.push_back(code);
    return true;
  };
  std::vector<int> seen;
  for (int e = 1; e <= n_non; ++e) Free_NonAtomic[e] = mark(seen, NonAtomic_Params.Par[e - 1].Code);
  for (int f = 1; f <= N_Phases; ++f) {
    const auto& atm = Phase_Atoms[f];
    Atom_Free_Flags_Type& flags = Free_Atoms[f];
    flags.Natoms = atm.Natoms;
    flags.Flags.assign(atm.Natoms, {});
    // The lists start anew for each phase and are separate for occupancy, Biso, positions and U. A
    // code shared by an x and a U11 therefore flags both as free, while one shared by two
    // coordinates flags only the first.
    std::vector<int> occ, biso, xyz, u;
    for (int a = 0; a < atm.Natoms; ++a) {
      const auto& at = atm.Atom[a];
      auto& fl = flags.Flags[a];
      fl[0] = mark(occ, at.Occ_Code);
      fl[1] = mark(biso, at.Biso_Code);
    }
    for (int a = 0; a < atm.Natoms; ++a)
      for (int c = 0; c < 3; ++c) flags.Flags[a][2 + c] = mark(xyz, atm.Atom[a].X_Code[c]);
    for (int a = 0; a < atm.Natoms; ++a)
      for (int c = 0; c < 6; ++c) flags.Flags[a][5 + c] = mark(u, atm.Atom[a].U_Code[c]);
  }

  const std::string hyphens = " " + std::string(71, '-');
  Write(unit, "");
  Write(unit, hyphens);
  Write(unit, " LIST OF ALL PARAMETERS OF THE MODEL TOGETHER WITH CODES AND FREE STATUS");
  Write(unit, hyphens);
  Write(unit, "");
  Write(unit, "    N   Parameter Name          Value      L-code Multiplier   Free");
  for (int e = 1; e <= n_non; ++e) {
    const auto& p = NonAtomic_Params.Par[e - 1];
    Write(unit, sys::Write_Format("(i5,3x,a20,e14.5,i5,f10.4,a7)", e, p.Name, p.Value, p.Code, p.Multiplier,
                                  Free_NonAtomic[e] ? std::string("T") : std::string("F")));
  }
  static const char* const set_names[] = {"", "Restr_Dist", "Intra_Dist", "All_Dist"};
  for (int f = 1; f <= N_Phases; ++f) {
    const int set = Sharp_Dist_Set[f];
    Write(unit, "");
    // A set number outside 1 to 3 prints no set name, which also keeps the index within the table.
    Write(unit, " => Model and type of Sharpening: " + std::string(quellix::strings::Trim_Line(Sharp_Model[f])) + "  " +
                    std::string(set >= 1 && set <= 3 ? set_names[set] : ""));
    Write(unit, "");
  }
  for (int f = 1; f <= N_Phases; ++f) {
    const auto& atm = Phase_Atoms[f];
    Write(unit, "");
    Write(unit, sys::Write_Format("(a,i3.3,2x,a)", " => PHASE #", f,
                                  std::string(quellix::strings::Trim_Line(PDF_Phases[f].Title))));
    Write(unit, "");
    Write(
        unit,
        "       Label        ScattFact          X           Y           Z         Biso         Occ         U(11)       "
        "U(22)       U(33)       U(12)       U(13)       U(23)");
    // An atom takes three lines: values, codes and free flags, in the same order of columns.
    for (int a = 0; a < atm.Natoms; ++a) {
      const auto& at = atm.Atom[a];
      const auto& fl = Free_Atoms[f].Flags[a];
      // Number, label and symbol fill 5 + 2 + 20 + 4 = 31 columns, so the first value ends in
      // column 43. The codes and flags start at column 31 in fields of 12 and end one column to
      // its left.
      Write(unit, sys::Write_Format("(i5,2x,a20,a4,4f12.6,7f12.5)", a + 1, at.Label, at.Sfac_Symbol, at.X[0], at.X[1],
                                    at.X[2], at.Biso, at.Occ, at.U[0], at.U[1], at.U[2], at.U[3], at.U[4], at.U[5]));
      const std::vector<int> codes = {at.X_Code[0], at.X_Code[1], at.X_Code[2], at.Biso_Code, at.Occ_Code, at.U_Code[0],
                                      at.U_Code[1], at.U_Code[2], at.U_Code[3], at.U_Code[4], at.U_Code[5]};
      Write(unit, sys::Write_Format("(t31,11i12)", codes));
      // Flags in the listing's order x, y, z, Biso, occupancy, U11 .. U23.
      const int order[11] = {2, 3, 4, 1, 0, 5, 6, 7, 8, 9, 10};
      // The stored flags begin with occupancy and Biso, so the table picks 2, 3, 4 for x, y, z,
      // then 1 and 0 for Biso and occupancy.
      std::vector<std::string> free;
      for (int c : order) free.push_back(fl[c] ? "T" : "F");
      Write(unit, sys::Write_Format("(t31,11a12)", free));
    }
  }
}

// Ties the six cell records to the crystal system, writes them back, and builds the super-cell,
// the unit cell and the angle tables from them. The model changes only if the metrics accept the
// new cell.
void Apply_Cell_Constraints_Phase(int k) {
  const std::size_t u = k;
  auto rec = [&](int e) -> rc::NonAtomic_Parameter_Type& {
    return NonAtomic_Params.Par[Phase_Entry(k, e, N_Patterns) - 1];
  };
  const auto& g = Phase_SpG[u];
  const std::string system(quellix::strings::Trim_Line(g.Crystal_System));
  // The values are worked on as copies, while the records keep their sigmas for the cell below. A
  // system not named in the tests, such as a triclinic one, keeps all six values.
  float a = rec(4).Value, b = rec(5).Value, c = rec(6).Value;
  float al = rec(7).Value, be = rec(8).Value, ga = rec(9).Value;
  if (system == "Monoclinic") {
    // The first of b, c, a found in the setting names the angle left free: with 'b', beta keeps
    // its value and the other two become 90. A setting with none of these letters leaves the three
    // angles as they are.
    const std::string setting = g.Setting_Choice;
    if (setting.find('b') != std::string::npos) {
      al = ga = 90.0f;
    } else if (setting.find('c') != std::string::npos) {
      al = be = 90.0f;
    } else if (setting.find('a') != std::string::npos) {
      be = ga = 90.0f;
    }
  } else if (system == "Orthorhombic") {
    al = be = ga = 90.0f;
  } else if (system == "Tetragonal") {
    // The a record leads: a = 5.0 with b = 5.1 gives 5.0 for both, and a shift applied to b alone
    // is lost.
    b = a;
    al = be = ga = 90.0f;
  } else if (system == "Trigonal" && !g.Hexagonal_Axes) {
    // A rhombohedral group on rhombohedral axes: one length and one angle.
    b = c = a;
    be = ga = al;
  } else if (system == "Trigonal" || system == "Hexagonal") {
    b = a;
    al = be = 90.0f;
    ga = 120.0f;
  } else if (system == "Cubic") {
    al = be = ga = 90.0f;
    b = c = a;
  }
  // The tied values go back to the records so that later listings show the cell in use. This
  // happens before the cell is checked, which is why the rejection below has to restore them.
  rec(5).Value = b;
  rec(6).Value = c;
  rec(7).Value = al;
  rec(8).Value = be;
  rec(9).Value = ga;
  rec(4).Value = a;
  // Lengths are those of the phase's (super-)cell; the unit cell follows them.
  quellix::metrics::Cell_Type trial;
  const quellix::Vec3f lengths{a, b, c}, angles{al, be, ga};
  const quellix::Vec3f length_su{rec(4).Sigma, rec(5).Sigma, rec(6).Sigma};
  const quellix::Vec3f angle_su{rec(7).Sigma, rec(8).Sigma, rec(9).Sigma};
  // Clears an older error, which the test after the call would otherwise take for a rejection of
  // this cell.
  quellix::metrics::Reset_Metrics_Error();
  // Built in a local cell so that Phase_Cell still holds the last good one if the new values fail.
  quellix::metrics::Set_Cell_From_Parameters(lengths, angles, trial, "", &length_su, &angle_su);
  // Written as a negated comparison so that a NaN volume is rejected along with zero and negative
  // ones; the last test catches an infinite volume.
  if (quellix::metrics::Metrics_Error_State.Flag || !(trial.Volume > 0.0f) || !std::isfinite(trial.Volume)) {
    // A cell the metrics reject keeps the model's cell; the records go back to it.
    quellix::metrics::Reset_Metrics_Error();
    const auto& cell = Phase_Cell[u];
    // Restores the six values but not the sigmas. The return then leaves the unit cell and the
    // angle tables matching the cell that was kept.
    for (int e = 0; e < 3; ++e) {
      rec(4 + e).Value = cell.Lengths[e];
      rec(7 + e).Value = cell.Angles[e];
    }
    return;
  }
  Phase_Cell[u] = trial;
  PDF_Phase_Type& ph = PDF_Phases[u];
  // Each length is divided by the number of cells along its axis: a = 12 with 3 cells gives 4. The
  // numbers must not be zero; the angles are shared by both cells.
  const quellix::Vec3f unit_lengths{a / static_cast<float>(ph.Supcel[0]), b / static_cast<float>(ph.Supcel[1]),
                                    c / static_cast<float>(ph.Supcel[2])};
  quellix::metrics::Set_Cell_From_Parameters(unit_lengths, angles, ph.Unit_Cell);
  // The tables are sized when the parameter list is built; a call before that skips the update.
  if (Cell_Angle_Cos.size() > u) Store_Angles(k);
}

// Moves the vector into the records first, then from the records into the patterns, phases, cells
// and atoms. Within a phase the cell precedes the atoms, because the U values and the super-cell
// atoms depend on it.
void Apply_Cell_Constraints(std::optional<std::string_view> mode_in) {
  const std::string mode(mode_in.value_or("s"));
  rc::Vector_To_NonAtomic(NonAtomic_Params, mode);
  for (int p = 1; p <= N_Patterns; ++p) {
    PDF_Pattern_Type& pt = PDF_Patterns[p];
    // Par counts from 0 here, so pattern 2 uses entries 3, 4 and 5.
    const auto& s = NonAtomic_Params.Par[3 * (p - 1)];
    const auto& d = NonAtomic_Params.Par[3 * (p - 1) + 1];
    const auto& q = NonAtomic_Params.Par[3 * (p - 1) + 2];
    // Only a parameter with a code is copied; one with code 0 keeps the model's value and sigma.
    if (s.Code != 0) {
      pt.Scale = s.Value;
      pt.Sig_Scale = s.Sigma;
    }
    if (d.Code != 0) {
      // The model takes the size of the value, so a step to -0.03 is used as 0.03; the record
      // keeps its sign.
      pt.Qdamp = std::fabs(d.Value);
      pt.Sig_Qdamp = d.Sigma;
    }
    if (q.Code != 0) {
      pt.Qbroad = std::fabs(q.Value);
      pt.Sig_Qbroad = q.Sigma;
    }
  }
  double others = 0.0;
  for (int k = 1; k <= N_Phases; ++k) {
    const std::size_t u = k;
    PDF_Phase_Type& ph = PDF_Phases[u];
    auto rec = [&](int e) -> rc::NonAtomic_Parameter_Type& {
      return NonAtomic_Params.Par[Phase_Entry(k, e, N_Patterns) - 1];
    };
    if (k == N_Phases) {
      // The last phase takes the rest, so the fractions add up to 1: 0.6 and 0.3 before it leave
      // 0.1. Its own record is not consulted.
      ph.Conc = static_cast<float>(1.0 - others);
    } else {
      if (rec(1).Code != 0) {
        ph.Conc = rec(1).Value;
        ph.Sig_Conc = rec(1).Sigma;
      }
      // Added for uncoded phases too, as the rest depends on every earlier fraction.
      others += ph.Conc;
    }
    if (rec(2).Code != 0) {
      ph.Delta1 = rec(2).Value;
      ph.Sig_Delta1 = rec(2).Sigma;
    }
    if (rec(3).Code != 0) {
      ph.Delta2 = rec(3).Value;
      ph.Sig_Delta2 = rec(3).Sigma;
    }
    bool cell_refined = false;
    // One coded cell parameter is enough to rebuild the cell, since the constraints may carry its
    // change to the others.
    for (int e = 4; e <= 9; ++e) cell_refined = cell_refined || rec(e).Code != 0;
    if (cell_refined) Apply_Cell_Constraints_Phase(k);
    if (rec(10).Code != 0) {
      ph.Size = rec(10).Value;
      ph.Sig_Size = rec(10).Sigma;
    }
    if (rec(11).Code != 0) {
      ph.Sharpf = rec(11).Value;
      ph.Sig_Sharpf = rec(11).Sigma;
    }
    rc::Vector_To_Atoms(Phase_Atoms[u], mode);
    // Isotropic atoms keep the U_ij of their Biso, which pairs with anisotropic atoms use.
    for (auto& atom : Phase_Atoms[u].Atom)
      if (atom.Thermal_Type == "isotr")
        atom.U = quellix::metrics::Convert_Beta_to_U(quellix::metrics::Get_Betas_From_Biso(atom.Biso, ph.Unit_Cell),
                                                     ph.Unit_Cell);
    // Comes after the new cell, the atom values and the isotropic U have been set, so that the
    // super-cell is generated from the updated phase.
    Generate_Supercell_Atoms(k);
    // Without DNS the number density follows the cell and the occupancies.
    if (ph.Dns < 0.0f && ph.Unit_Cell.Volume > 0.0f) ph.Num_Dens = Unit_Cell_Atom_Count(k) / ph.Unit_Cell.Volume;
  }
}

}  // namespace pelgrin
