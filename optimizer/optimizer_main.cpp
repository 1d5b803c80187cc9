// The run sequence of the optimizer.
#include "optimizer_main.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <sstream>
#include <type_traits>

#include "anneal.h"
#include "atoms/atom_listing.h"
#include "bondvalence/bv_sums.h"
#include "cost_functions.h"
#include "exchange/vesta_file.h"
#include "metrics/cell_io.h"
#include "observations.h"
#include "optimizer_state.h"
#include "refinement_codes/atom_codes.h"
#include "refinement_codes/back_substitution.h"
#include "refinement_codes/listings.h"
#include "refinement_codes/models.h"
#include "refinement_codes/parameter_list.h"
#include "refinement_codes/restraints.h"
#include "profile_points.h"
#include "result_files.h"
#include "scattering/structure_factors.h"
#include "settings/group_reports.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "structures/cif_template.h"
#include "structures/structure_dispatch.h"
#include "structures/xtd_writer.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/paths.h"
#include "system/units.h"

namespace varcosin {

namespace {

namespace sys = quellix::system;
namespace rc = quellix::refinement_codes;
namespace st = quellix::structures;

constexpr int Listing_Unit = 1;

std::string Left(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string Before_Bang(std::string_view s) {
  const auto bang = s.find('!');
  return std::string(bang == std::string_view::npos ? s : s.substr(0, bang));
}

void Console(std::string_view text) { sys::Write_Record(sys::Standard_Output_Unit, text); }

// The first input line whose left-adjusted, upper-cased text begins with the keyword: its index,
// or -1. The value of the keyword is the rest of that left-adjusted line, cut at "!", so that an
// indented keyword gives the same value.
int Find_Keyword(const st::File_Lines_Type& lines, std::string_view key) {
  for (int i = 0; i < lines.NLines; ++i)
    if (quellix::strings::Make_Upper_Case(Left(lines.Line[i])).compare(0, key.size(), key) == 0) return i;
  return -1;
}
std::string Keyword_Value(const st::File_Lines_Type& lines, int i, std::string_view key) {
  const std::string left = Before_Bang(Left(lines.Line[i]));
  return std::string(
      quellix::strings::Trim_Blanks_Tabs(left.size() > key.size() ? left.substr(key.size()) : std::string()));
}

// A keyword whose value cannot be read keeps what it keeps when absent, which the screen and the
// listing say with the line, where it was kept without a word.
void Say_Unread(const st::File_Lines_Type& lines, int i, std::string_view kept) {
  const std::string note = " => The value of \"" +
                           std::string(quellix::strings::Trim_Blanks(lines.Line[i])).substr(0, 80) +
                           "\" cannot be read: " + std::string(kept);
  Console(note);
  sys::Write_Record(Listing_Unit, note);
}

bool Selected(int t) { return Cost_Function_Parameters.Term_Selected[t] != 0; }

void Switch_Off(std::initializer_list<int> terms) {
  for (int t : terms) {
    Cost_Function_Parameters.Term_Selected[t] = 0;
    Cost_Function_Parameters.Term_Weight[t] = 0.0f;
  }
}

// The first word of `text` (words end at blanks, commas and semicolons) that reads whole as a
// number that is not finite ("nan", "inf", "1e999"); empty when there is none.
std::string Word_Not_Finite(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" ,;\t", at);
    if (start == std::string::npos) break;
    std::size_t end = text.find_first_of(" ,;\t", start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    char* stop = nullptr;
    const double v = std::strtod(word.c_str(), &stop);
    if (stop == word.c_str() + word.size() && !std::isfinite(v)) return word;
    at = end;
  }
  return {};
}

[[noreturn]] void Fail(std::string_view first, std::string_view second = {}) {
  Console(first);
  if (!second.empty()) Console(second);
  sys::Close_Unit(Listing_Unit);
  Press_Enter_To_Finish(1);
}

const char* const Banner[8] = {
    "                                         V A R C O S I N",
    "                     ------ Global Optimization by Simulated Annealing ------",
    "                             ------  of Crystal Structures  ------",
    "                              ---- Version 0.5 February-2015 ----",
    "    ****************************************************************************************",
    "    * Optimizes X-tal structures against combined cost functions described in a *.XTD file *",
    "    ****************************************************************************************",
    "                     (Tarnvale suite, created February-2015, updated December-2026)",
};

double Processor_Seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

void Press_Enter_To_Finish(int status) {
  sys::Write_Format_To_Unit(sys::Standard_Output_Unit, "(/,a)", " => Press <Enter> to finish ...");
  std::cout.flush();
  std::fflush(stdout);
  std::string answer;
  std::getline(std::cin, answer);
  sys::Close_All_Units();
  std::exit(status);
}

namespace {

// The code of the structure file, from the command line or asked for (an empty answer ends the
// program), without its extension.
std::string Ask_Code(int argc, char** argv) {
  std::string code;
  if (argc > 1) code = argv[1];
  const auto cut_extension = [](std::string& c) {
    if (const auto at = c.find(".xtd"); at != std::string::npos) c.resize(at);
  };
  cut_extension(code);
  sys::Write_Format_To_Unit(sys::Standard_Output_Unit, "(/,/,7(a,/))", Banner[0], Banner[1], Banner[2], Banner[3],
                            Banner[4], Banner[5], Banner[6], Banner[7]);
  Console("");
  if (argc <= 1) {
    std::cout << " => Code of the file xx.xtd (give xx): " << std::flush;
    if (!std::getline(std::cin, code)) code.clear();
    code = std::string(quellix::strings::Trim_Blanks_Tabs(code));
    if (code.empty()) {
      sys::Close_All_Units();
      std::exit(1);
    }
    cut_extension(code);
  }
  return code;
}

// Opens the listing and reads the structure file: cell, group, atoms, and its lines for the
// keywords that follow.
st::File_Lines_Type Read_Structure(const std::string& code) {
  if (sys::Open_Unit(Listing_Unit, code + ".out", {sys::File_Status::Replace, sys::File_Action::Write}) != 0)
    Fail(" => Error opening the file: " + code + ".out");
  sys::Write_Format_To_Unit(Listing_Unit, "(/,/,6(a,/))", Banner[0], Banner[1], Banner[2], Banner[3], Banner[4],
                            Banner[5], Banner[6], Banner[7]);
  if (!sys::File_Exists(code + ".xtd")) {
    const std::string problem = sys::Input_File_Problem(code + ".xtd");
    Fail(problem == "does not exist" ? " File: " + code + ".cif (or .xtd) does'nt exist!"
                                     : " File: " + code + ".xtd " + problem + "!");
  }
  st::File_Lines_Type lines;
  st::Reset_Error_Formats();
  st::Read_Structure_File(code + ".xtd", Cell, SpG, A, "XTD", std::nullopt, nullptr, &lines);
  if (st::Err_Formats) Fail(st::Err_Formats_Mess);
  const int lu = Listing_Unit;
  quellix::metrics::Write_Cell_Info(Cell, &lu);
  quellix::settings::Report_SpaceGroup(SpG, Listing_Unit);
  quellix::atoms::Write_Atom_List(A, 0, Listing_Unit);
  return lines;
}

// The lines of the restraint file a RESTR_FILE line names (none without one).
struct Restraint_File {
  bool Read = false;
  st::File_Lines_Type Lines;
};

// Restraints: the lists are sized from the input and from the restraint file together, since
// the restraint lines of both are read.
Restraint_File Prepare_Restraints(const st::File_Lines_Type& lines) {
  Restraint_File restraints;
  if (!(Selected(2) || Selected(3) || Selected(4))) return restraints;
  if (const int i = Find_Keyword(lines, "RESTR_FILE"); i >= 0) {
    const std::string name = Keyword_Value(lines, i, "RESTR_FILE");
    st::Reset_Error_Formats();
    st::Load_File_Lines(name, restraints.Lines);
    if (st::Err_Formats) Fail(st::Err_Formats_Mess);
    restraints.Read = true;
  }
  std::vector<st::File_Lines_Type> files{lines};
  if (restraints.Read) files.push_back(restraints.Lines);
  std::vector<int> nd(files.size()), na(files.size()), nt(files.size());
  rc::Allocate_Restraint_Lists_Args(files, nd, na, nt);
  return restraints;
}

// The atoms a BVS_RESTR line marks for the bond-valence terms.
void Mark_BVS_Atoms(const st::File_Lines_Type& lines) {
  if (!Selected(5)) return;
  const int i = Find_Keyword(lines, "BVS_RESTR");
  if (i < 0 || A.Natoms <= 0) return;
  std::vector<int> marks(A.Natoms, 0);
  if (sys::Read_List(Keyword_Value(lines, i, "BVS_RESTR"), marks) != 0) {
    Say_Unread(lines, i, "no atom is left out of the bond-valence terms");
    return;
  }
  for (int k = 0; k < A.Natoms; ++k) {
    A.Atom[k].Free_Value[4] = static_cast<float>(marks[k]);
    if (k < Ac.Num_Atoms) Ac.Atom[k].Free_Value[4] = static_cast<float>(marks[k]);
  }
}

// The refinement codes of the atoms, from the input and the restraint file.
// The reader's message is shown; true when an instruction could not be read.
bool Read_Atom_Codes(const st::File_Lines_Type& lines, const Restraint_File& restraints) {
  bool failed = false;
  rc::Reset_Refinement_Codes(&A);
  rc::Reset_Refcodes_Error();
  rc::Read_Refinement_Codes_Atoms(lines, 1, lines.NLines, A, SpG);
  if (rc::Refcodes_Error) Console(rc::Refcodes_Error_Message);
  failed = failed || rc::Refcodes_Error;
  if (restraints.Read) {
    rc::Reset_Refcodes_Error();
    rc::Read_Refinement_Codes_Atoms(restraints.Lines, 1, restraints.Lines.NLines, A, SpG);
    if (rc::Refcodes_Error) Console(rc::Refcodes_Error_Message);
    failed = failed || rc::Refcodes_Error;
  }
  return failed;
}

// The search runs between the limits of each free parameter: within a million (beyond it a
// coordinate keeps no fraction and its cell index leaves the integers of the neighbour
// search), the lower one below the upper, and a step of zero or more.
void Check_Search_Limits() {
  const auto& list = rc::Refinable_Parameter_List;
  const auto usable = [](float v) { return std::fabs(v) <= 1.0e6f; };
  for (int n = 1; n <= list.Param_Count && n < static_cast<int>(list.Param_Bounds.size()); ++n) {
    const auto& b = list.Param_Bounds[n];
    if (usable(b[0]) && usable(b[1]) && usable(b[2]) && b[0] < b[1] && b[2] >= 0.0f) continue;
    Fail(" => The search limits of parameter " + std::string(quellix::strings::Trim_Right(list.Param_Name[n])) +
             " are unusable",
         sys::Write_Format(
             "(a,3g14.5)",
             "    (they must be finite within 1.0E+06, the lower below the upper, the step not negative):", b[0], b[1],
             b[2]));
  }
}

void List_Anti_Bump_Relations() {
  const auto& cp = Cost_Function_Parameters;
  if (cp.N_Bump <= 0) return;
  sys::Write_Format_To_Unit(Listing_Unit, "(/,a,i5)", " =>   Anti-Bump relations: ", cp.N_Bump);
  sys::Write_Record(Listing_Unit, " => Repulsion of the form: (dmin/d)**power ");
  sys::Write_Record(Listing_Unit, "");
  sys::Write_Record(Listing_Unit, "   N.A-Bump   Minimal-Distance   Power    Species1  Species2");
  sys::Write_Record(Listing_Unit, " ===========================================================");
  for (int r = 0; r < cp.N_Bump; ++r)
    sys::Write_Format_To_Unit(Listing_Unit, "(i7,8x,f8.4,i11,9x,a,9x,a)", r + 1, cp.Bump_Dmin[r], cp.Bump_Power[r],
                              cp.Bump_Species1[r], cp.Bump_Species2[r]);
}

// The commands an ORX_CMD line gives the viewers (Wanted is false without one).
struct Viewer_Request {
  std::string Commands;
  bool Wanted = false;
};

Viewer_Request Read_Viewer_Request(const st::File_Lines_Type& lines) {
  Viewer_Request v;
  if (const int i = Find_Keyword(lines, "ORX_CMD"); i >= 0) {
    v.Commands = Keyword_Value(lines, i, "ORX_CMD");
    v.Wanted = true;
    // The commands go to the viewers as written: a distance there that is no finite number
    // would only be refused by the viewer, after the search.
    if (const std::string word = Word_Not_Finite(v.Commands); !word.empty())
      Fail(" => The viewer commands (ORX_CMD) hold a number that is not finite: " + word);
  }
  return v;
}

// Keeps the reflections (and in a powder the groups) out to the resolution dmin and sums the
// observations left. Returns the count of reflections kept.
int Cut_To_Resolution(float dmin) {
  const float smax = 1.01f * 0.5f / dmin;
  int kept = Hkl.Nref;
  for (int k = 0; k < Hkl.Nref; ++k) {
    if (Hkl.Ref[k].S > smax) {
      kept = k + 1;
      break;
    }
  }
  Hkl.Nref = kept;
  Hkl.Ref.resize(kept);
  if (Selected(7)) {
    int groups = Obs_Groups.NGroups;
    for (int g = 0; g < Obs_Groups.NGroups; ++g) {
      const auto& grp = Obs_Groups.Group[g];
      if (grp.N > 0 && *std::max_element(grp.P.begin(), grp.P.end()) >= kept) {
        groups = g;
        break;
      }
    }
    Obs_Groups.NGroups = groups;
    Obs_Groups.Group.resize(groups);
    double s = 0;
    for (const auto& grp : Obs_Groups.Group) s += grp.Gobs;
    Sum_Obs = static_cast<float>(s);
  } else {
    double s = 0;
    for (const auto& r : Hkl.Ref) s += std::fabs(r.Fo);
    Sum_Obs = static_cast<float>(s);
  }
  const std::string text = sys::Write_Format("(/,a,i5,/,a,f8.4)", " => Number of reflections to consider: ", Hkl.Nref,
                                             "    Resolution: ", dmin);
  Console(text);
  sys::Write_Record(Listing_Unit, text);
  if (Selected(7)) {
    const std::string t2 = sys::Write_Format("(a,i5)", " => Number of Observations to consider: ", Obs_Groups.NGroups);
    Console(t2);
    sys::Write_Record(Listing_Unit, t2);
  }
  return kept;
}

// The observed profile a PROFILE-OBS line names, with the weighting a WEIGHT line before it sets;
// without it the profile terms are switched off.
void Read_Profile_Observations(const st::File_Lines_Type& lines, int reflections_kept) {
  std::string profile_name;
  bool found = false;
  Weighted_Profile = false;
  Weight_Scheme = 0;
  for (int k = 0; k < lines.NLines; ++k) {
    const std::string up = quellix::strings::Make_Upper_Case(Left(lines.Line[k]));
    if (up.compare(0, 6, "WEIGHT") == 0) {
      Weighted_Profile = true;
      const std::string value = Keyword_Value(lines, k, "WEIGHT");
      if (sys::Read_List(value, Weight_Scheme) != 0) {
        Weight_Scheme = 0;
        if (!value.empty()) Say_Unread(lines, k, "the profile takes the weight scheme 0");
      }
    } else if (up.compare(0, 11, "PROFILE-OBS") == 0) {
      profile_name = Keyword_Value(lines, k, "PROFILE-OBS");
      found = true;
      break;
    }
  }
  std::string existing = profile_name;
  if (sys::Extension_Point(existing) == std::string::npos) existing += ".spr";
  if (!found || !sys::File_Exists(existing)) {
    Console(" => No profile-file (or wrong name!) has been provided! ");
    Switch_Off({10, 11});
    return;
  }
  Read_Profile_Points_File(profile_name, reflections_kept);
  if (Obs_Read_Error) Fail(" => Error reading powder profile file", Obs_Read_Message);
  const std::string why = Profile_Points_Unusable(rc::Refinable_Parameter_List.Param_Count, Hkl.Nref);
  if (!why.empty()) Fail(why);
}

// The Debye-Waller factor exp(-B s^2) of a negative B grows with sin(theta)/lambda: at the
// largest s of the observations it must keep the squared structure factors well within the
// numbers (exp(64)), or the search ran on NaN costs (B = -1000 gave "Final Cost: NaN"). An atom
// beyond is refused with its ATOM line before the search.
void Check_Displacements(const st::File_Lines_Type& lines) {
  float s_max = 0.0f;
  for (const auto& r : Hkl.Ref) s_max = std::max(s_max, r.S);
  if (!(s_max > 0.0f)) return;
  const double lowest = -32.0 / (static_cast<double>(s_max) * s_max);
  for (int n = 0; n < A.Natoms; ++n) {
    const quellix::atoms::Atom_Type& a = A.Atom[n];
    if (a.Thermal_Type != "isotr" || a.Biso >= lowest) continue;
    const std::string label(quellix::strings::Trim_Blanks(a.Label));
    std::string written;
    for (int k = 0; k < lines.NLines && written.empty(); ++k) {
      std::istringstream words(quellix::strings::Make_Upper_Case(lines.Line[k]));
      std::string keyword, name;
      words >> keyword >> name;
      if (keyword == "ATOM" && name == quellix::strings::Make_Upper_Case(label))
        written = "line " + std::to_string(k + 1) + ": " + std::string(quellix::strings::Trim_Blanks(lines.Line[k]));
    }
    const auto text = [](const char* format, float v) {
      return std::string(quellix::strings::Trim_Blanks(sys::Write_Format(format, v)));
    };
    Fail(" => The Biso of atom " + label + " is below " + text("(f12.2)", static_cast<float>(lowest)) +
             ", where exp(-B s^2) overflows at the largest sin(theta)/lambda of the observations, " +
             text("(f10.4)", s_max),
         "    (" + written + ")");
  }
}

// The observations of the terms that need them (reflections, powder groups, profile) and the
// structure factors of the starting model.
void Read_Observations(const st::File_Lines_Type& lines) {
  const auto& cp = Cost_Function_Parameters;
  std::string hkl_name;
  const int i = Find_Keyword(lines, "HKL-OBS");
  if (i >= 0) hkl_name = Keyword_Value(lines, i, "HKL-OBS");
  if (i < 0 || !sys::File_Exists(hkl_name)) {
    Console(" => No hkl-file (or wrong name!) has been provided! ");
    Switch_Off({1, 7, 10, 11});
  }
  int reflections_kept = 0;
  float dmin = 0;
  if (const int k = Find_Keyword(lines, "MIN-DSPACING"); k >= 0) {
    const std::string value = Keyword_Value(lines, k, "MIN-DSPACING");
    if (sys::Read_List(value, dmin) != 0 || !std::isfinite(dmin)) {
      dmin = 0;
      if (!value.empty()) Say_Unread(lines, k, "every reflection is kept");
    }
  }
  Obs_Read_Error = false;
  Obs_Lambda = 0.0f;
  if (Selected(7)) {
    Read_Powder_Observations(hkl_name, Cell, SpG, true, Obs_Groups, Hkl);
  } else {
    Read_Reflection_Observations(hkl_name, Cell, SpG, true, Hkl);
  }
  if (Obs_Read_Error) Fail(" => Error reading observations", Obs_Read_Message);
  // The wavelength of an ".int" file replaces the one of the "wave" line; other files give none.
  if ((Selected(7) || Selected(10) || Selected(11)) && Obs_Lambda > 0.0f)
    Cost_Function_Parameters.Cost_Lambda = Obs_Lambda;
  if (dmin > 0.001f) reflections_kept = Cut_To_Resolution(dmin);
  // The structure-factor terms are normalised by the sum of the observations.
  const bool empty = Selected(7) ? Obs_Groups.NGroups == 0 : Hkl.Nref == 0;
  if (empty || !(Sum_Obs > 0.0f))
    Fail(" => No usable observations in the file: " + hkl_name, "    (no reflection read, or all observations zero)");
  if (Selected(10) || Selected(11)) Read_Profile_Observations(lines, reflections_kept);
  Check_Displacements(lines);
  namespace sf = quellix::scattering;
  sf::SF_Error = false;
  const auto lambda = cp.Cost_Lambda > 0.0f ? std::optional<float>(cp.Cost_Lambda) : std::nullopt;
  sf::Init_Structure_Factors(Hkl, A, SpG, cp.Rad_Type, lambda, Listing_Unit);
  if (!sf::SF_Error) sf::Calc_Structure_Factors(A, SpG, Hkl, cp.Rad_Type, lambda);
  if (sf::SF_Error) Fail(" => Error in Structure factor calculations", sf::SF_Error_Message);
}

// Writes a solution as a keyword structure file.
void Write_Solution(const std::string& file, const quellix::atoms::Atom_List_Type& solution, const std::string& title) {
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  if (sys::Open_Unit(unit, file, {sys::File_Status::Replace, sys::File_Action::Write}) != 0)
    Fail(" => Error opening the file: " + file);
  st::Write_XTD(unit, Cell, SpG, solution, title);
  sys::Close_Unit(unit);
}

// The simulated annealing over the free parameters, one configuration or several, with the best
// solutions written as structure files.
void Run_Search(const std::string& code, Anneal_Conditions_Type& conditions, const Viewer_Request& viewer,
                bool local_opt) {
  const auto& list = rc::Refinable_Parameter_List;
  const int np = list.Param_Count;
  // Entries 1 .. np of the parameter list (absent arrays when the structure has no atom).
  const auto from_one = [np](const auto& array) {
    using T = std::remove_cvref_t<decltype(*array.data())>;
    return array.size() > static_cast<std::size_t>(np) && np > 0 ? std::span<const T>(array.data() + 1, np)
                                                                 : std::span<const T>();
  };
  const std::span<const int> bcond = from_one(list.Param_Condition);
  const std::span<const std::array<float, 3>> bounds = from_one(list.Param_Bounds);
  const std::span<const std::string> names = from_one(list.Param_Name);
  const std::span<const float> values = from_one(list.Param_Value);
  std::optional<std::string> request;
  if (viewer.Wanted) request = code + ".orx  " + viewer.Commands;
  const std::optional<std::string_view> fst = request ? std::optional<std::string_view>(*request) : std::nullopt;
  Set_Anneal_Scene_Writer([](std::string_view r, std::span<const float> v, float c) { Write_ORX(r, v, c); });
  const Anneal_Cost_Function model = [](std::span<const float> v, float& c) { Optimizer_Cost(v, c); };
  Reset_Optimizer_Cost();

  quellix::atoms::Atom_List_Type solution;
  if (conditions.num_conf == 1) {
    auto vs = std::make_unique<Anneal_State_Vector_Type>();
    Set_Anneal_State_Vector(np, bcond, bounds, names, values, *vs);
    if (Err_Anneal != 0) Fail(" => Error setting Simulated Annealing State Vector", Err_Anneal_Mess);
    Write_Anneal_State_Vector(Listing_Unit, *vs, "INITIAL STATE");
    Simanneal_Gen(model, conditions, *vs, Listing_Unit, std::nullopt, fst);
    if (Err_Anneal != 0) Fail(" => Error setting Simulated Annealing State Vector", Err_Anneal_Mess);
    Write_Anneal_State_Vector(Listing_Unit, *vs, "FINAL STATE");
    quellix::atoms::Copy_Atom_List(A, solution);
    Write_Solution(code + "_sol.xtd", solution,
                   sys::Write_Format("(a,f12.2)", "  Best Configuration found by Simanneal_Gen,  cost=", vs->cost));
    return;
  }
  auto vs = std::make_unique<Anneal_MultiState_Vector_Type>();
  Set_Anneal_MultiState_Vector(np, conditions.num_conf, bcond, bounds, names, values, *vs);
  if (Err_Anneal != 0) Fail(" => Error setting Simulated Annealing State Vector", Err_Anneal_Mess);
  Write_Anneal_MultiState_Vector(Listing_Unit, *vs, "INITIAL STATE");
  if (local_opt) {
    SimAnneal_MultiConf_LocalOpt(model, conditions, *vs, Listing_Unit, std::nullopt, fst);
  } else {
    SimAnneal_MultiConf(model, conditions, *vs, Listing_Unit, std::nullopt, fst);
  }
  if (Err_Anneal != 0) Fail(" => Error setting Simulated Annealing State Vector", Err_Anneal_Mess);
  Write_Anneal_MultiState_Vector(Listing_Unit, *vs, "FINAL STATE", true);
  quellix::atoms::Copy_Atom_List(A, solution);
  auto& plist = rc::Refinable_Parameter_List;
  for (int n = 1; n <= conditions.num_conf; ++n) {
    const std::string file = sys::Write_Format("(a,i2.2,a)", code + "_sol", n, ".xtd");
    for (int i = 1; i <= np; ++i) plist.Param_Value[i] = vs->state[n - 1][i - 1];
    rc::Vector_To_Atoms(solution, "V");
    Write_Solution(file, solution,
                   sys::Write_Format("(a,i2,a,f12.2)", "  Configuration #", n,
                                     " found by SimAnneal_MultiConf,  cost=", vs->cost[n - 1]));
  }
}

// The final costs and observed/calculated lists, the CIF template and the VESTA file.
void Write_Results(const std::string& code, const Viewer_Request& viewer) {
  const auto& cp = Cost_Function_Parameters;
  List_Final_Costs(Listing_Unit);
  quellix::atoms::Write_Atom_List(A, 0, Listing_Unit);
  if (Selected(1)) Write_Reflections_ObsCalc(Listing_Unit, Hkl, cp.Rad_Type);
  if (Selected(7)) Write_Groups_ObsCalc(Listing_Unit, Obs_Groups, Hkl, cp.Rad_Type);
  if (Selected(2) || Selected(3) || Selected(4)) rc::Write_Restraints_ObsCalc(A, Listing_Unit);
  if (Selected(5) || Selected(6)) quellix::bondvalence::Calc_BVS(Ac, Listing_Unit);
  if (Selected(10) || Selected(11)) Write_Optimizer_PRF(code);

  if (st::Write_CIF_Template(code + "_gen.cif", 2, " CIF file generated by Varcosin ", Cell, SpG, A) != 0)
    Fail(" => Error writing the file: " + code + "_gen.cif");
  namespace ex = tarnvale::exchange;
  std::vector<std::string> commands;
  if (!viewer.Commands.empty()) commands.push_back(viewer.Commands);
  if (ex::Write_Viewer_VESTA(ex::Optimizer_VESTA_Names(code), " CIF file generated by Varcosin ", commands) != 0)
    Fail(" => Error writing the file: " + code + ".vesta");
}

}  // namespace

int Optimizer_Main(int argc, char** argv) {
  const std::string code = Ask_Code(argc, argv);
  const st::File_Lines_Type lines = Read_Structure(code);
  rc::Allocate_Refinable_Parameters(11 * A.Natoms);
  Readn_Set_CostFunctPars(lines);
  if (Cost_Function_Parameters.Error) Fail(Cost_Function_Parameters.Message);
  List_Cost_Terms(Listing_Unit);
  const Restraint_File restraints = Prepare_Restraints(lines);
  Mark_BVS_Atoms(lines);
  const bool codes_failed = Read_Atom_Codes(lines, restraints);
  Check_Search_Limits();
  // An instruction that could not be read (a VARY line whose limits or step are no numbers)
  // would leave its parameters out of the search: the run stops after the reader's message.
  if (codes_failed) Fail(" => A refinement instruction cannot be read: the search would leave its parameters out");
  List_Anti_Bump_Relations();
  rc::Write_Refinement_Info_Atoms(A, SpG, Listing_Unit);
  const Viewer_Request viewer = Read_Viewer_Request(lines);
  const bool local_opt = Find_Keyword(lines, "LOCAL_OPT") >= 0;
  if (Selected(0) || Selected(1) || Selected(7) || Selected(10) || Selected(11)) Read_Observations(lines);
  // The terms whose observations are missing are switched off: with none left the search would
  // move every parameter at a cost of 0 and end normally.
  bool any_term = false;
  for (int t = 0; t < N_Cost_Terms; ++t) any_term = any_term || Selected(t);
  if (!any_term) Fail(" => No cost term is left: the observations of the terms selected are missing");

  Anneal_Conditions_Type conditions;
  Err_Anneal = 0;
  Set_Anneal_Conditions(lines, conditions);
  if (Err_Anneal != 0) Fail(" => Error setting Simulated Annealing conditions", Err_Anneal_Mess);
  // A seed that cannot be read keeps the clock's, as 0 does: the run could not be repeated.
  if (!conditions.seed_unread.empty()) {
    const std::string note =
        " => The seed of \"" + conditions.seed_unread + "\" cannot be read: the run takes one from the clock";
    Console(note);
    sys::Write_Record(Listing_Unit, note);
  }
  // A threshold that cannot be read keeps 25, below which a configuration is locally optimised.
  if (!conditions.threshold_unread.empty()) {
    const std::string note =
        " => The threshold of \"" + conditions.threshold_unread + "\" cannot be read: the run takes 25.0";
    Console(note);
    sys::Write_Record(Listing_Unit, note);
  }
  Write_Anneal_Conditions(Listing_Unit, conditions);
  const double t0 = Processor_Seconds();
  Run_Search(code, conditions, viewer, local_opt);
  Write_Results(code, viewer);

  Console(" Normal End of: PROGRAM FOR OPTIMIZING X-TAL STRUCTURES ");
  Console(" Results in File: " + code + ".out");
  const float t = static_cast<float>(Processor_Seconds() - t0);
  Console(sys::Write_Format("(a,f10.2,a)", "  CPU-Time: ", t, " seconds"));
  Console(sys::Write_Format("(a,f10.2,a)", "  CPU-Time: ", t / 60.0f, " minutes"));
  sys::Write_Format_To_Unit(Listing_Unit, "(/,a,f10.2,a)", "  CPU-Time: ", t, " seconds");
  sys::Close_Unit(Listing_Unit);
  Press_Enter_To_Finish(0);
}

}  // namespace varcosin
