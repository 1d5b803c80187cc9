// The head of a phase block: name, commands, phase lines with the contributions to the patterns,
// bond-valence lines, and the space-group line with the group or magnetic group it gives.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "base/screen_messages.h"
#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_group_closure.h"
#include "magnetic/magnetic_group_family.h"
#include "magnetic/magnetic_lookup.h"
#include "magnetic/magnetic_pcr.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/phase_line_input.h"
#include "pcr/phase_readers.h"
#include "scattering/element_table.h"
#include "spacegroups/class_names.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/list_directed.h"
#include "system/paths.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace qs = quellix::strings;
namespace sys = quellix::system;
namespace sg = quellix::spacegroups;
namespace mg = quellix::magnetic;

namespace {

constexpr std::size_t Phase_Name_Length = 164;
constexpr std::size_t Command_Length = 132;
constexpr std::size_t Symmetry_Line_Length = 256;
// The largest distance and the largest bond of the angles that a phase's listings may ask for
// (Max_dst and its angle term, in angstrom).
constexpr float Max_Listed_Distance = 10.0f;
constexpr float Max_Listed_Angle_Bond = 5.0f;

std::string Cut(std::string_view text, std::size_t length) {
  return std::string(qs::Trim_Right(text.substr(0, std::min(length, text.size()))));
}

// " Too many <what> for Phase: nnn # limited to: lll" when the count exceeds the limit, a negative
// count named likewise; false (with the error set) when the count is refused.
// The lines of the current phase that give its counts: the first phase line (atoms, propagation
// vectors), the line of the domains, and the line of each pattern (special reflections).
struct Count_Lines {
  int first = 0, more = 0;
  std::array<int, PCR_Max_Patterns + 1> pattern{};
};
Count_Lines Phase_Count_Lines;

// The message names the line that gave the count (the line last read when `line` is 0).
bool Count_Accepted(int count, int limit, std::string_view what, int ph, int line = 0) {
  const std::string check = Check_Line_Message(line > 0 ? line : qs::FindFMT_Line_Number);
  if (count > limit) {
    Set_Reader_Error(
        " Too many " + std::string(what) + " for Phase: " + Int_Text(ph, 3) + " # limited to: " + Int_Text(limit, 3),
        check);
    return false;
  }
  if (count < 0) {
    Set_Reader_Error(" Negative number of " + std::string(what) + " for Phase: " + Int_Text(ph, 3), check);
    return false;
  }
  return true;
}

// The text after the first occurrence of keyword in the upper-case copy of the line.
std::string After_Keyword(const std::string& line, const std::string& upper, std::string_view keyword) {
  const std::size_t at = upper.find(keyword);
  return at == std::string::npos ? std::string() : line.substr(at + keyword.size());
}

// ---- Commands ----

void Read_Content_Command(int ph, const std::string& line) {
  PCR_Phase_Type& phase = PCR_Phases[ph];
  // Pairs of an element symbol and a count, as many as the table holds.
  std::string pattern;
  for (int i = 0; i < Max_Content_Entries; ++i) pattern += "2i";
  const std::string text = line.size() > 7 ? line.substr(7) : std::string();
  // A text that does not fit the pattern stores nothing and is no error of the reading.
  const int saved_code = qs::FindFMT_Error_Code;
  const qs::FindFMT_Messages_Type saved_messages = qs::FindFMT_Messages;
  std::array<std::string, Max_Content_Entries> symbols;
  std::array<int, Max_Content_Entries> counts{};
  bool ok = Check_Data_Text(text, pattern);
  if (ok) {
    std::vector<sys::Format_Target> targets;
    for (int i = 0; i < Max_Content_Entries; ++i) {
      targets.emplace_back(symbols[i]);
      targets.emplace_back(counts[i]);
    }
    ok = sys::Read_Format(PCR_Decoder.Line, PCR_Decoder.Format, std::span<const sys::Format_Target>(targets)) == 0;
  }
  qs::FindFMT_Error_Code = saved_code;
  qs::FindFMT_Messages = saved_messages;
  if (!ok) return;
  int n = 0;
  while (n < Max_Content_Entries && counts[n] != 0) ++n;
  Phase_Contents.N_Entries = n;
  for (int i = 1; i <= n; ++i) {
    std::string symbol;
    int z = 0;
    quellix::scattering::Lookup_Element_Symbol(symbols[i - 1], symbol, &z);
    Phase_Contents.Symbol[i] = std::string(qs::Trim_Right(symbol));
    Phase_Contents.Count[i] = counts[i - 1];
    Phase_Contents.Z[i] = z;
  }
  phase.Has_Content = true;
}

// One MAGDOM or MAGDOMT command filling domain set s.
bool Read_Domain_Command(int ph, int s, const std::string& line, const std::string& upper) {
  PCR_Phase_Type& phase = PCR_Phases[ph];
  MagDom_Set_Type& set = Magnetic_Domains.Sets[s];
  const std::string fail = " Error reading population of magnetic domains. Phase: " + Int_Text(ph, 3);
  phase.Magnetic.MagDom_Set = s;
  if (set.N_Dom >= Max_Domains) {
    Set_Reader_Error(" Too many magnetic domains for Phase: " + Int_Text(ph, 3) +
                     " # limited to: " + Int_Text(Max_Domains, 3));
    return false;
  }
  const int n = ++set.N_Dom;
  if (upper.find("TWIN") != std::string::npos) set.Dom_Twin = true;
  const bool with_translation = upper.find("MAGDOMT") != std::string::npos;
  const std::size_t key = upper.find(with_translation ? "MAGDOMT" : "MAGDOM") + (with_translation ? 7 : 6);
  const std::size_t colon = line.find(':', key);
  if (colon == std::string::npos) {
    Set_Reader_Error(fail);
    return false;
  }
  const std::string op(qs::Trim_Blanks(line.substr(key, std::min<std::size_t>(colon - key, 30))));
  if (with_translation) {
    Mat3i r{};
    Vec3f t{};
    sg::Parse_Operator_Text(op, 0, r, &t);
    if (sg::Symmetry_Error_Flag) {
      sg::Reset_Error_Symmetry();
      Set_Reader_Error(fail);
      return false;
    }
    set.Dom_Rot[n] = r;
    set.Dom_Trans[n] = t;
    set.Dom_Trans_Given = true;
  } else {
    Mat3i r{};
    float value = 0.0f;
    sg::Parse_Magnetic_Operator_Text(op, r, value);
    if (sg::Symmetry_Error_Flag) {
      sg::Reset_Error_Symmetry();
      Set_Reader_Error(fail);
      return false;
    }
    set.Dom_Rot[n] = r;
    set.Dom_Trans[n] = Vec3f{};
    if (value > 0.001f) set.Dom_Chiral = true;
  }
  auto& pop = set.Dom_Pop[n];
  auto& code = set.Dom_Pop_Code[n];
  const std::string populations = line.substr(colon + 1);
  const int status = set.Dom_Chiral ? sys::Read_List(populations, pop[1], pop[2], code[1], code[2])
                                    : sys::Read_List(populations, pop[1], code[1]);
  if (status != 0) {
    Set_Reader_Error(fail);
    return false;
  }
  return true;
}

// Reads the command block after the phase name; false on an error of the reading.
bool Read_Commands(int ph, int domain_set) {
  PCR_Phase_Type& phase = PCR_Phases[ph];
  std::string line;
  // The line after the name is only looked at: the debug echo gets it once, from its reader.
  if (!Peek_Noncomment_Line(line)) {
    Set_Reader_Error(" Error reading the command lines of Phase: " + Int_Text(ph, 3));
    Report_Control_File_End("the line of phase " + std::to_string(ph) + " after its name");
    return false;
  }
  if (!qs::Make_Upper_Case(std::string(qs::Trim_Blanks(line))).starts_with("COMMANDS")) return true;
  (void)Read_Whole_Line(line);  // the line peeked at above, stepped back over: it is there
  Keep_Raw_Line(line);
  int k = 0;
  while (true) {
    if (!Read_Whole_Line(line)) {
      Set_Reader_Error(" Error reading the command lines of Phase: " + Int_Text(ph, 3));
      Report_Control_File_End("the next command line of phase " + std::to_string(ph) + " (up to END COMMANDS)");
      return false;
    }
    Keep_Raw_Line(line);
    // Blank and comment lines inside the block are passed over, as everywhere in the file.
    if (Is_Comment_Or_Blank(line)) continue;
    if (qs::Make_Upper_Case(std::string(qs::Trim_Blanks(line))).starts_with("END")) break;
    if (k >= Max_Command_Lines) {
      Set_Reader_Error(" Too many command lines for Phase: " + Int_Text(ph, 3) +
                       " # limited to: " + Int_Text(Max_Command_Lines, 3));
      return false;
    }
    // Kept whole: a command may name a file (FILE_HKL), whose path must not be cut; the
    // keywords are looked for in its first 132 characters.
    phase.Command_Text[++k] = std::string(qs::Trim_Right(line));
  }
  phase.Ncommands = k;

  for (int i = 1; i <= k; ++i) {
    const std::string text = qs::Fit_Text(phase.Command_Text[i], Command_Length);
    const std::string upper = qs::Make_Upper_Case(text);
    if (upper.find("CONTENT") != std::string::npos) Read_Content_Command(ph, text);
    if (upper.find("NN_GRID") != std::string::npos) {
      auto& g = phase.NN_Grid;
      if (sys::Read_List(After_Keyword(text, upper, "NN_GRID"), g[1], g[2], g[3]) != 0) {
        Set_Reader_Error(" Error reading the grid for density map in phase number: " + Int_Text(ph, 3));
        return false;
      }
    }
    int axis = 0;
    for (int a = 1; a <= 3 && axis == 0; ++a)
      if (upper.find(std::string("LAYER_") + "ABC"[a - 1]) != std::string::npos) axis = a;
    if (axis != 0) {
      phase.Layer_Axis = axis;
      if (sys::Read_List(After_Keyword(text, upper, std::string("LAYER_") + "ABC"[axis - 1]), phase.Layer_Order) != 0) {
        Set_Reader_Error(" Error reading the order of the supercell in layered structure. Phase: " + Int_Text(ph, 3));
        return false;
      }
    } else if (upper.find("MAG_MERGE") != std::string::npos) {
      phase.Magnetic.Mag_Merge = true;
    } else if (upper.find("EFF_MOMENT") != std::string::npos) {
      phase.Magnetic.Eff_Moment = true;
    } else if (upper.find("SAVE_MAG_STRF") != std::string::npos) {
      phase.Magnetic.Save_Mag_Strf = true;
    } else if (upper.find("MAG_ONLY") != std::string::npos) {
      phase.Magnetic.Mag_Only = true;
    } else if (upper.find("MAGDOM") != std::string::npos && domain_set <= Max_Domain_Sets) {
      if (!Read_Domain_Command(ph, domain_set, text, upper)) return false;
    }
  }
  return true;
}

// ---- Phase lines ----

void Without_Atoms_Error(int ph, int p) {
  std::string first =
      "  ERROR: You are trying to perform a calculation of intensities without atoms for phase " + Int_Text(ph, 2);
  if (p > 0) first += " and pattern #" + Int_Text(p, 2);
  Set_Reader_Error(first,
                   "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!! ",
                   Check_Line_Message());
}

// The profile functions are numbered 0 (the pattern's) to 13: another number would stop the
// run in the middle of the calculation.
constexpr int Last_Profile_Function = Npr_TOF_Ikeda_Carpenter;

bool Profile_Function_Known(int ph, int npr) {
  if (npr >= Npr_Of_Pattern && npr <= Last_Profile_Function) return true;
  Set_Reader_Error(" Illegal profile function (Npr = " + std::to_string(npr) + ") for Phase: " + Int_Text(ph, 3) +
                       " # from 0 to " + std::to_string(Last_Profile_Function),
                   Check_Line_Message());
  return false;
}

bool Read_Phase_Lines(int ph) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  Phase_Count_Lines = {};
  if (PCR.NPATT == 1 && PCR.Single_Pattern_Form) {
    if (!Read_Data_Line("iiifffiiiiifiii", f.Nat, f.Dis, f.Ang, Pr1(ph, 1), Pr2(ph, 1), Pr3(ph, 1), f.Jbt, f.Irf[1],
                        f.Isy, f.Str, f.Furth, f.ATZ, f.Nvk, f.Npr[1], f.More))
      return false;
    Phase_Count_Lines.first = Phase_Count_Lines.more = qs::FindFMT_Line_Number;
    Phase_Count_Lines.pattern[1] = qs::FindFMT_Line_Number;
    if (!Profile_Function_Known(ph, f.Npr[1])) return false;
    f.Jtyp[1] = PCR_Patterns[1].Job;
    if (std::abs(f.Jbt) == Jbt_Profile_Fixed_Scale && f.Irf[1] == Irf_Generated && PCR_Patterns[1].Job >= 2) {
      Without_Atoms_Error(ph, 0);
      return false;
    }
    if (f.More != 0) {
      if (!Read_Data_Line("iiiiiiffffiiii", f.Jvi, f.Jdi, f.Hel, f.Sol, f.Mom, f.Ter, f.Brind[1], f.Rmua[1], f.Rmub[1],
                          f.Rmuc[1], f.Jtyp[1], f.Nsp_Ref[1], f.Ph_Shift[1], f.N_Domains))
        return false;
      Phase_Count_Lines.more = Phase_Count_Lines.pattern[1] = qs::FindFMT_Line_Number;
      if (f.N_Domains != 0) Magnetic_Domains.Any = true;
      f.Jtyp[1] = PCR_Patterns[1].Job;
    }
    f.Contrib[1] = 1;
    return true;
  }
  if (!Read_Data_Line("iiiiiiifii", f.Nat, f.Dis, f.Ang, f.Jbt, f.Isy, f.Str, f.Furth, f.ATZ, f.Nvk, f.More))
    return false;
  Phase_Count_Lines.first = Phase_Count_Lines.more = qs::FindFMT_Line_Number;
  if (f.More != 0) {
    if (!Read_Data_Line("iiiiiii", f.Jvi, f.Jdi, f.Hel, f.Sol, f.Mom, f.Ter, f.N_Domains)) return false;
    Phase_Count_Lines.more = qs::FindFMT_Line_Number;
    if (f.N_Domains != 0) Magnetic_Domains.Any = true;
  }
  const int npatt = std::clamp(PCR.NPATT, 1, PCR_Max_Patterns);
  {
    std::vector<sys::Format_Target> targets;
    for (int p = 1; p <= npatt; ++p) targets.emplace_back(f.Contrib[p]);
    if (!Read_Data_Line(std::string(82, 'i'), targets)) return false;
  }
  for (int p = 1; p <= npatt; ++p)
    if (f.Contrib[p] != 0 && f.Contrib[p] != 1) {
      Set_Reader_Error(" The contribution of Phase: " + Int_Text(ph, 3) + " to pattern " + Int_Text(p, 0) + " is " +
                           Int_Text(f.Contrib[p], 0) + " # 0 or 1",
                       Check_Line_Message());
      return false;
    }
  for (int p = 1; p <= npatt; ++p) {
    if (f.Contrib[p] == 0) continue;
    const std::size_t q = p;
    if (!Read_Data_Line("iiiii", f.Irf[q], f.Npr[q], f.Jtyp[q], f.Nsp_Ref[q], f.Ph_Shift[q])) return false;
    Phase_Count_Lines.pattern[q] = qs::FindFMT_Line_Number;
    if (!Profile_Function_Known(ph, f.Npr[q])) return false;
    if (std::abs(f.Jbt) == Jbt_Profile_Fixed_Scale && f.Irf[q] == Irf_Generated && PCR_Patterns[q].Job >= 2) {
      Without_Atoms_Error(ph, p);
      return false;
    }
    f.Jtyp[q] = PCR_Patterns[q].Job;
    if (!Read_Data_Line("fffffff", Pr1(ph, p), Pr2(ph, p), Pr3(ph, p), f.Brind[q], f.Rmua[q], f.Rmub[q], f.Rmuc[q]))
      return false;
  }
  return true;
}

// "VARY xyz" blanked out of the name of a symmetry-mode phase, "FIX xyz" written in.
void Fix_Mode_Phase_Name(std::string& name) {
  std::string text = qs::Fit_Text(name, Phase_Name_Length);
  if (const std::size_t at = text.find("VARY xyz"); at != std::string::npos) text.replace(at, 8, 8, ' ');
  if (text.find("FIX xyz") == std::string::npos) {
    const std::size_t length = qs::Len_Trim(text);
    const std::size_t at = length < 31 ? 31 : length + 1;
    if (at + 7 <= Phase_Name_Length) text.replace(at, 7, "FIX xyz");
  }
  name = std::string(qs::Trim_Right(text));
}

// FILE_HKL commands of a phase whose reflections come from files.
bool Read_Reflection_File_Commands(int ph) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  for (int i = 1; i <= f.Ncommands; ++i) {
    const std::string& text = f.Command_Text[i];
    if (!qs::Make_Upper_Case(text).starts_with("FILE_HKL")) continue;
    const std::string rest = text.size() > 8 ? text.substr(8) : std::string();
    int p = 1;
    int phase_number = 1;
    if (sys::Read_List(rest, p, phase_number) != 0) {
      phase_number = 1;
      p = 1;
      if (sys::Read_List(rest, p) != 0) p = 1;
    }
    if (p < 1 || p > PCR.NPATT) {
      Set_Reader_Error(" Wrong pattern number in the FILE_HKL command of Phase: " + Int_Text(ph, 3));
      return false;
    }
    f.Hkl_File_Phase = phase_number;
    const std::string trimmed(qs::Trim_Right(text));
    f.Hkl_File[p] = trimmed.substr(trimmed.rfind(' ') + 1);
  }
  return true;
}

// Step 9 of the header: the per-pattern settings that follow from the run and the phase kind.
void Complete_Pattern_Settings(int ph) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  for (int p = 1; p <= std::min(PCR.NPATT, PCR_Max_Patterns); ++p) {
    const std::size_t q = p;
    PCR_Pattern_Type& pattern = PCR_Patterns[q];
    if (pattern.Int) f.Irf[q] = 4;
    if (std::abs(f.Irf[q]) == Irf_Integrated || PCR.Cry == Cry_All_Integrated) PCR.Any_Irf4 = true;
    if (PCR.Cry != Cry_Profile && PCR.Cry != Cry_All_Integrated && std::abs(f.Irf[q]) != Irf_Integrated) f.Irf[q] = 4;
    if (f.Irf[q] == -Irf_Integrated && std::abs(f.Jbt) == Jbt_Magnetic) f.Irf[q] = 4;
    if (std::fabs(Pr1(ph, p)) + std::fabs(Pr2(ph, p)) + std::fabs(Pr3(ph, p)) < 0.01f) Pr3(ph, p) = 1.0f;
    if (f.Sol == 1 && f.Irf[q] == Irf_List) pattern.Fou = 0;
    if (std::abs(f.Irf[q]) == Irf_Integrated || PCR.Cry == Cry_All_Integrated) {
      f.Sol = 0;
      if (std::abs(f.Irf[q]) == Irf_Integrated && f.Rmua[q] < 1.0e-5f) f.Rmua[q] = 1.0f;
    }
    if (f.Brind[q] < 1.0e-15f) f.Brind[q] = 1.0f;
    if (f.Npr[q] == Npr_Of_Pattern) f.Npr[q] = pattern.Npr;
    if (f.Jtyp[q] == 0 && f.More == 0) f.Jtyp[q] = pattern.Job;
  }
}

// Names of one bond-valence list, 16 to a line as the writer puts them.
bool Read_Ion_Names(int count, quellix::Slots<std::string, Max_Bond_Valence_Ions>& names) {
  for (int first = 1; first <= count; first += 16) {
    std::vector<sys::Format_Target> targets;
    for (int i = first; i <= std::min(count, first + 15); ++i) targets.emplace_back(names[i]);
    if (!Read_Data_Line("4444444444444444", targets)) return false;
  }
  return true;
}

bool Read_Bond_Valence_Lines(int ph) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  if (f.More == 0 || (f.Jdi != 3 && f.Jdi != 4)) return true;
  if (!Read_Data_Line("ff3", f.Max_dst, f.Max_Ang, f.BV_Calc)) return false;
  // Every atom's neighbours within the distances are listed, and every pair of its bonds for the
  // angles: beyond these the listings hold thousands of lines per atom.
  if (!(f.Max_dst >= 0.0f && f.Max_dst <= Max_Listed_Distance && f.Max_Ang >= 0.0f &&
        f.Max_Ang <= Max_Listed_Angle_Bond)) {
    Set_Reader_Error(" The largest distance " + Real_Text(f.Max_dst) + " or angle bond " + Real_Text(f.Max_Ang) +
                         " of Phase: " + Int_Text(ph, 3) + " # from 0 to " +
                         Int_Text(static_cast<long long>(Max_Listed_Distance), 0) + " and 0 to " +
                         Int_Text(static_cast<long long>(Max_Listed_Angle_Bond), 0) + " angstrom",
                     Check_Line_Message());
    return false;
  }
  qs::Change_To_Upper_Case(f.BV_Calc);
  if (f.BV_Calc != "BVS") return true;
  if (!Read_Data_Line("iif", f.N_cations, f.N_anions, f.Tolerance)) return false;
  if (!Count_Accepted(f.N_cations, Max_Bond_Valence_Ions, "bond-valence cations", ph)) return false;
  if (!Count_Accepted(f.N_anions, Max_Bond_Valence_Ions, "bond-valence anions", ph)) return false;
  return Read_Ion_Names(f.N_cations, f.Cation_Name) && Read_Ion_Names(f.N_anions, f.Anion_Name);
}

// ---- Space group ----

// The group named on the line after the phase's "Phase No.:" line of a reflection file, when it
// differs from the symbol. False with the run error when the file could not be read.
bool Take_Group_From_Reflection_File(int ph, const std::string& file) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  std::string line;
  if (Reflection_File_Phase_Line(file, f.Hkl_File_Phase, "space group", line) != Step_Status::Done) return false;
  const std::size_t colon = line.find(':');
  const std::size_t semicolon = line.find(';');
  if (colon == std::string::npos || semicolon == std::string::npos || colon > semicolon) return true;
  const std::string between = line.substr(colon + 1, semicolon - colon - 1);
  const std::string symbol(qs::Trim_Right(f.Magnetic.SpG_Symbol));
  if (between.find(symbol) != std::string::npos) return true;
  f.Magnetic.SpG_Symbol = Cut(std::string(qs::Trim_Blanks(between)), 20);
  return true;
}

// The symbol from the "<" of the writer's remark on, left-adjusted, inner blanks single.
std::string Cleaned_Symbol(std::string_view raw) {
  std::string text(raw.substr(0, raw.find('<')));
  std::string out;
  for (char c : std::string(qs::Trim_Blanks(text))) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  return out;
}

// The magnetic database: that of the suite TARNVALE names, else that of the suite the program
// belongs to (the Docs folder of its install or build tree), as the window programs find it.
// False when neither holds it.
bool Magnetic_Database_Found() {
  if (mg::MagDB_Loaded) return true;
  mg::Load_Magnetic_Database();
  if (mg::MagDB_Loaded) return true;
  const std::string own = quellix::system::Find_Own_Suite_Directory("Docs/magnetic_data.txt");
  if (!own.empty()) mg::Load_Magnetic_Database_Text(own);
  mg::Err_MagDB = false;
  mg::Err_MagDB_Mess.clear();
  return mg::MagDB_Loaded;
}

// The group the phase's BNS symbol names, in the setting given, against the block: its BNS
// number and its operators. False with the reader's error when they differ; where the database
// or the symbol's group cannot be had, the screen says that no check was made.
bool Check_Against_Named_Group(int ph, const mg::Magnetic_Space_Group_Type& g) {
  const std::string phase = std::to_string(ph);
  const std::string symbol(qs::Trim_Blanks(g.BNS_Symbol));
  if (!Magnetic_Database_Found()) {
    Write_Screen_Message(
        " => Warning: the magnetic database (Docs/magnetic_data.txt of the suite) was not found: the "
        "operators and the BNS number of phase " +
        phase + " are not checked against " + symbol);
    return true;
  }
  std::string setting;
  for (const char c : std::string_view(g.Trn_To_Standard).substr(0, g.Trn_To_Standard.find_first_of("<!")))
    if (c != ' ' && c != '\t') setting += c;
  mg::Magnetic_Space_Group_Type named;
  mg::Lookup_Magnetic_Group(g.BNS_Symbol, setting, named, std::nullopt, g.MxMyMz_Notation, true);
  const bool known = !mg::Err_Magnetic;
  const std::string why(qs::Trim_Blanks(mg::Err_Magnetic_Mess));
  mg::Reset_Error_Magnetic();
  if (!known) {
    Write_Screen_Message(" => Warning: the magnetic database gives no group for " + symbol + " in the setting " +
                         setting + " (" + why + "): the operators and the BNS number of phase " + phase +
                         " are not checked");
    return true;
  }
  const std::string number(qs::Trim_Blanks(g.BNS_Number)), database(qs::Trim_Blanks(named.BNS_Number));
  if (!number.empty() && number != database) {
    Add_Reader_Error_Line(" The BNS number " + number + " of phase " + phase + " is not that of " + symbol + ", " +
                          database);
    return false;
  }
  if (const std::string missing = mg::Missing_Operator(g, named); !missing.empty()) {
    Add_Reader_Error_Line(" The magnetic operators of phase " + phase + " are not those of " + symbol + ": " + missing);
    return false;
  }
  return true;
}

bool Read_Shubnikov_Group(int ph) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  Magnetic_Phase_Model& m = f.Magnetic;
  std::string line;
  while (true) {
    if (!Read_Whole_Line(line)) {
      Add_Reader_Error_Line("Error trying to read Shubnikov Group information ");
      return false;
    }
    Keep_Raw_Line(line);
    if (line.find("Atom") != std::string::npos) break;
    if (static_cast<int>(m.Mag_Group_Text.size()) > Max_Symmetry_Lines) {
      Add_Reader_Error_Line(" Too many lines of the magnetic group for Phase: " + Int_Text(ph, 3) +
                            " # limited to: " + Int_Text(Max_Symmetry_Lines, 4));
      return false;
    }
    m.Mag_Group_Text.Push_Back(Cut(line, Symmetry_Line_Length));
  }
  m.N_Mag_Group_Text = static_cast<int>(m.Mag_Group_Text.size()) - 1;
  mg::Reset_Error_Magnetic();
  mg::Parse_Magnetic_Group_PCR(m.Mag_Group_Text.values, 1, m.N_Mag_Group_Text, m.Mag_Group, "PCR", "uvw");
  if (mg::Err_Magnetic) {
    Add_Reader_Error_Line(mg::Err_Magnetic_Mess);
    return false;
  }
  const mg::Magnetic_Space_Group_Type& g = m.Mag_Group;
  // The operators, with their time reversals, must form a group, and the group the symbol names
  // when the database knows it in the setting given.
  if (const std::string missing = mg::Missing_Product(g); !missing.empty()) {
    Add_Reader_Error_Line(" The magnetic operators of phase " + std::to_string(ph) + " are not a group: " + missing);
    return false;
  }
  if (!g.BNS_Symbol.empty() && !Check_Against_Named_Group(ph, g)) return false;
  // The crystal system, lattice and type the block does not state, and the Laue class of the
  // group's rotations, by which the cell is constrained (a hexagonal cell stays hexagonal).
  mg::Complete_Magnetic_Group_Description(m.Mag_Group);
  const mg::Magnetic_Group_Family family = mg::Family_Of_Magnetic_Group(g);
  sg::Reset_Error_Symmetry();
  m.Cen = std::max(1, g.Centred);
  const int t = g.Num_Lat + g.Num_ALat;
  m.Lattice_Factor = static_cast<float>(m.Cen * t);
  m.Lattice_Factor_Sq = (m.Cen * t) * (m.Cen * t);
  // The lattice translations of the run are those of the magnetic group, anti-translations included.
  sg::Current_Num_Centrings = std::min(t, sg::Max_Centring_Vectors);
  int k = 0;
  for (const Vec3f& v : g.Latt)
    if (k < sg::Max_Centring_Vectors) sg::Current_Centring_Vectors[k++] = v;
  for (const Vec3f& v : g.Anti_Latt)
    if (k < sg::Max_Centring_Vectors) sg::Current_Centring_Vectors[k++] = v;
  Copy_Magnetic_Group_Record(g, m.SpG);
  m.SpG.Laue_Class = family.Laue_Class;
  m.SpG.Point_Group = family.Point_Group;
  m.SpG.Setting_Choice = family.Setting_Choice;
  m.SpG.Hexagonal_Axes = family.Hexagonal_Axes;
  m.Laue = sg::Get_Laue_Class_Number(family.Laue_Class);
  sg::Current_Hexagonal_Axes = family.Hexagonal_Axes;
  m.Nsym = g.Num_Ops;
  return true;
}

}  // namespace

void Read_Phase_Space_Group(int ph) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  Magnetic_Phase_Model& m = f.Magnetic;
  std::string line;
  if (!Read_Next_Noncomment_Line(line)) {
    Add_Reader_Error_Line("  Error reading the space group symbol of phase " + Int_Text(ph, 2));
    Report_Control_File_End("the line of the space group symbol of phase " + std::to_string(ph));
    return;
  }
  if (m.Shubnikov_Input) {
    m.Mag_Group_Text.Resize(0);
    m.Mag_Group_Text.Push_Back(Cut(line, Symmetry_Line_Length));
    m.N_Mag_Group_Text = 1;
  }
  const std::string raw = qs::Fit_Text(line, 30);
  m.SpG_Symbol = m.Shubnikov_Input ? Cut(raw, 20) : Cut(Cleaned_Symbol(raw.substr(0, 20)), 20);

  if (std::abs(f.Jbt) == Jbt_Profile_Variable_Scale) {
    for (int p = 1; p <= std::min(PCR.NPATT, PCR_Max_Patterns); ++p) {
      const std::string& file = f.Hkl_File[p];
      if (!file.empty() && !Take_Group_From_Reflection_File(ph, file)) return;
    }
  }
  if (std::abs(f.Jbt) == Jbt_Profile_Fixed_Scale) {
    PCR.Ias = 1;
    if (PCR.Dum == 0) PCR.Dum = 1;
  }
  m.Mag_Below = 0;
  if (std::abs(f.Jbt) == Jbt_Nuclear_Magnetic || std::abs(f.Jbt) == Jbt_Modulated || m.Shubnikov_Input) {
    const std::size_t at = raw.find("Mag", 20);
    if (at != std::string::npos && at <= 27) m.Mag_Below = 1;
  }

  if (f.Isy == Isy_Symbol) {
    sg::Reset_Error_Symmetry();
    if (qs::Make_Upper_Case(m.SpG_Symbol).starts_with("HALL")) {
      m.SpG_Input_Kind = 1;
      sg::Set_SpaceGroup(std::string(qs::Trim_Blanks(qs::Fit_Text(m.SpG_Symbol, 20).substr(4))), m.SpG, nullptr, -1,
                         "HAL");
    } else {
      m.SpG_Input_Kind = 0;
      sg::Set_SpaceGroup(m.SpG_Symbol, m.SpG);
    }
    if (sg::Symmetry_Error_Flag) {
      Add_Reader_Error_Line("  Error in the space group symbol of phase " + Int_Text(ph, 2) + ": " +
                            sg::Symmetry_Error_Text);
      Add_Reader_Error_Line(Check_Line_Message());
      sg::Reset_Error_Symmetry();
      return;
    }
    m.Nsym = m.SpG.Num_Reduced_Ops;
    if (m.Shubnikov_Input) return;
  } else if (m.Shubnikov_Input) {
    Read_Shubnikov_Group(ph);
    return;
  } else {
    m.SpG_Input_Kind = 2;
    // The listed operators make the group; the symbol gives their lattice and is echoed as the
    // group's name in every output, so it has to read as a space group itself.
    sg::Spg_Type named;
    sg::Reset_Error_Symmetry();
    sg::Set_SpaceGroup(m.SpG_Symbol, named);
    if (sg::Symmetry_Error_Flag) {
      Add_Reader_Error_Line("  Error in the space group symbol (for hkl generation) of phase " + Int_Text(ph, 2) +
                            ": " + sg::Symmetry_Error_Text);
      Add_Reader_Error_Line(Check_Line_Message());
      sg::Reset_Error_Symmetry();
      return;
    }
  }
  m.Lattice_Factor_Sq = 1;
  m.Lattice_Factor = 1.0f;
  Read_Symmetry_Block(ph, m.SpG_Symbol, Max_Rotation_Sets);
}

void Read_Phase_Header(int ph, int& nat) {
  nat = 0;
  PCR_Phase_Type& f = PCR_Phases[ph];
  Magnetic_Phase_Model& m = f.Magnetic;

  // The domain set this phase's MAGDOM commands fill: the one after the last set in use.
  int domain_set = 1;
  for (int i = 1; i < ph; ++i)
    if (PCR_Phases[i].Magnetic.MagDom_Set != 0) domain_set = PCR_Phases[i].Magnetic.MagDom_Set + 1;

  std::string line;
  if (!Read_Next_Noncomment_Line(line)) {
    Set_Reader_Error(" Error reading the phase name in PCR file. Phase: " + Int_Text(ph, 3));
    Report_Control_File_End("the line of the name of phase " + std::to_string(ph));
    return;
  }
  f.Phase_Name = Cut(line, Phase_Name_Length);
  if (qs::Make_Upper_Case(qs::Fit_Text(line, Command_Length)).find("MAG_ONLY") != std::string::npos) m.Mag_Only = true;

  if (!Read_Commands(ph, domain_set)) return;
  if (!Read_Phase_Lines(ph)) return;

  // Counts that size tables of the model.
  const Count_Lines& at = Phase_Count_Lines;
  if (f.Nat < 0 || f.Nat > PCR_Max_Atoms - Atom_Offset(ph)) {
    Set_Reader_Error(" Too many atoms in the phases up to Phase: " + Int_Text(ph, 3) +
                         " # limited to: " + Int_Text(PCR_Max_Atoms, 3),
                     Check_Line_Message(at.first));
    return;
  }
  if (!Count_Accepted(f.N_Domains, Max_Domains, "domains", ph, at.more)) return;
  if (!Count_Accepted(std::abs(f.Nvk), Max_Propagation_Vectors, "propagation vectors", ph, at.first)) return;
  for (int p = 1; p <= std::min(PCR.NPATT, PCR_Max_Patterns); ++p)
    if (!Count_Accepted(f.Nsp_Ref[p], PCR_Max_Profile_Parameters, "special reflections", ph, at.pattern[p])) return;
  if (!Count_Accepted(f.Dis, Max_Soft_Constraints, "soft distance constraints", ph, at.first) ||
      !Count_Accepted(f.Ang, Max_Soft_Constraints, "soft angle constraints", ph, at.first) ||
      !Count_Accepted(f.Mom, Max_Soft_Constraints, "soft moment constraints", ph, at.more))
    return;
  if (std::abs(f.Jbt) == Jbt_Rigid_Bodies && (f.Furth < 0 || f.Furth > Max_Further_Parameters)) {
    Set_Reader_Error(" Wrong number of TLS parameters (Furth) for Phase: " + Int_Text(ph, 3) +
                         " # limited to: " + Int_Text(Max_Further_Parameters, 4),
                     Check_Line_Message(at.first));
    return;
  }

  m.Shubnikov_Input = (std::abs(f.Jbt) == Jbt_Nuclear_Magnetic && f.Isy == Isy_Shubnikov) || f.Jbt == -Jbt_Modes;
  if (std::abs(f.Jbt) == Jbt_Modes) Fix_Mode_Phase_Name(f.Phase_Name);
  if (f.Isy == Isy_Basis_Functions && f.Jbt == -Jbt_Magnetic) f.Jbt = 1;
  // Profile-matching phases name their reflection files too (the file of the run that wrote the
  // control file, for the intensities of a phase with constant scale).
  if ((std::abs(f.Jbt) == Jbt_Profile_Variable_Scale || std::abs(f.Jbt) == Jbt_Profile_Fixed_Scale) &&
      !Read_Reflection_File_Commands(ph))
    return;
  Complete_Pattern_Settings(ph);
  if (f.Dis != 0 || f.Mom != 0 || f.Ang != 0) PCR.Any_Soft_Constraints = true;
  if (f.Nvk < 0) {
    f.Nvk = -f.Nvk;
    f.Nvk_Negative = 'Y';
  } else {
    f.Nvk_Negative = 'N';
  }
  if (!Read_Bond_Valence_Lines(ph)) return;
  nat = f.Nat;
  Read_Phase_Space_Group(ph);
}

}  // namespace tarnvale
