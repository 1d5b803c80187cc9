// The control-file reader's driver and global section: title, pattern count and weights, global
// flags, weighting models, data and resolution file names, output switches, wavelengths, cycle
// control and ranges, background points, excluded regions, scattering factors and plot range.
#include "pcr/pcr_reader.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "codes/code_arithmetic.h"
#include "codes/code_items.h"
#include "codes/symmetry_constraints.h"
#include "data/resolution_file.h"
#include "pcr/pcr_lines.h"
#include "pcr/phase_readers.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/vary_fix_keywords.h"
#include "sgtables/space_group_info.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

inline constexpr float Relaxation_Factor_Limit = 2.0f;  // largest relaxation factor of a shift
inline constexpr float MuR_Limit = 100.0f;              // largest absorption muR (either sign)

using quellix::strings::FindFMT_Error_Code;

bool Failed() { return FindFMT_Error_Code != 0; }

bool Begins_With_Comment(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first != std::string_view::npos && line[first] == '!';
}

// Splits "name.ext" after the last directory separator at the first dot; without a dot the
// extension is empty.
void Split_Name(const std::string& text, std::string& name, std::string& ext) {
  const std::size_t separator = text.find_last_of("/\\");
  const std::size_t dot = text.find('.', separator == std::string::npos ? 0 : separator + 1);
  if (dot == std::string::npos) {
    name = text;
    ext.clear();
  } else {
    name = text.substr(0, dot);
    ext = text.substr(dot, 6);
  }
}

void Set_Job_Ilo_Flag(PCR_Pattern_Type& p) {
  p.Job_Ilo_Flag = p.Job == Job_Neutron || p.Job == Job_Neutron_Calc || p.Ilo == Ilo_Synchrotron_Debye_Scherrer ||
                   p.Ilo == Ilo_Debye_Scherrer_Xray;
  // The same rule under the name the data readers and the set-up use.
  p.Debye_Scherrer = p.Job_Ilo_Flag;
}

// The WGHT lines of pattern i: each line "WGHT w1 .. w6 [word]" sets the model; the first line
// that is neither a comment nor a weighting line is stepped back over.
void Read_Weighting_Lines(int i) {
  std::string line;
  while (Read_Raw_Line(line)) {
    const std::string adjusted(quellix::strings::Trim_Blanks(line));
    if (!adjusted.empty() && adjusted[0] == '!') {
      Keep_Raw_Line(line);
      continue;
    }
    const std::string head = line.substr(0, 4);
    if (head != "WGHT" && head != "Wght" && head != "wght") {
      Step_Back_Line();
      return;
    }
    Keep_Raw_Line(line);
    Weighting_Record_Type& w = WGHT(i);
    quellix::Slots<float, 6> values{};
    const std::string rest = line.size() > 4 ? line.substr(4) : std::string();
    // The six reals must be there; the word after them is optional.
    if (quellix::system::Read_List(rest, values[1], values[2], values[3], values[4], values[5], values[6]) != 0) {
      // Numbers that cannot be read leave the model's one default record.
      w = Weighting_Record_Type{};
      continue;
    }
    std::string word(6, ' ');
    float skip[6];
    const bool has_word =
        quellix::system::Read_List(rest, skip[0], skip[1], skip[2], skip[3], skip[4], skip[5], word) == 0;
    w.W = values;
    w.Refine = has_word && quellix::strings::Trim_Right(word) == "refine";
  }
}

void Refuse_Unrefined_Patterns(int line_number) {
  Set_PCR_Error_At(
      100, line_number,
      {" No pattern is refined: every flag of the NPATT line is 0", " At least one pattern must be refined"});
}

// Reads Th1/Th2 and the pattern to plot from the line after "Pattern to plot".
void Read_Plot_Range() {
  PCR.Pattern_to_plot = 1;
  PCR_Patterns[1].Th1_TOF1 = PCR_Patterns[1].Thmin;
  PCR_Patterns[1].Th2_TOF2 = PCR_Patterns[1].Thmax;
  std::string line;
  bool found = false;
  while (Read_Raw_Line(line)) {
    Keep_Raw_Line(line);
    if (line.find("Pattern to plot") != std::string::npos) {
      found = true;
      break;
    }
  }
  bool read = false;
  bool have = false;
  // The values come on the next line that holds data.
  while (found && Read_Raw_Line(line)) {
    Keep_Raw_Line(line);
    if (!Is_Comment_Or_Blank(line)) {
      have = true;
      break;
    }
  }
  if (have) {
    float th1 = 0, th2 = 0;
    int pattern = 0;
    const int status = quellix::system::Read_List(line, th1, th2, pattern);
    // A line that ends early keeps the defaults; a field that is no number of its kind is refused.
    if (status != 0 && status != quellix::system::IO_End_Of_File) {
      Set_PCR_Error_At(100, quellix::strings::FindFMT_Line_Number,
                       {" The plot range and the pattern to plot are not two numbers and a pattern number:",
                        std::string(quellix::strings::Trim_Right(line.substr(0, 130)))});
      return;
    }
    if (status == 0) {
      if (!std::isfinite(th1) || !std::isfinite(th2)) {
        Set_PCR_Error_At(100, quellix::strings::FindFMT_Line_Number,
                         {" The plot range is not a pair of finite numbers:",
                          std::string(quellix::strings::Trim_Right(line.substr(0, 130)))});
        return;
      }
      // A pattern number outside the run's patterns names no pattern: the plot shows pattern 1.
      if (pattern >= 1 && pattern <= PCR.NPATT) {
        PCR.Pattern_to_plot = pattern;
        PCR_Patterns[pattern].Th1_TOF1 = th1;
        PCR_Patterns[pattern].Th2_TOF2 = th2;
        read = true;
      } else {
        PCR.Pattern_to_plot = pattern == 0 ? 0 : 1;
      }
    }
  }
  if (PCR.NPATT == 1) {
    if (read) PCR.Pattern_to_plot = 1;
    int& ls2 = PCR_Patterns[1].Ls2;
    if (PCR.Cry == Cry_Profile) {
      for (int ph = 1; ph <= PCR.Nph; ++ph) {
        if (PCR_Phases[ph].Irf[1] == Irf_Integrated) ls2 = 0;
      }
    } else if (PCR_Phases[1].Irf[1] == Irf_Generated) {
      ls2 = 4;
    }
  }
  if (PCR.Pattern_to_plot == 0) PCR.Pattern_to_plot = 1;
  if (PCR_Patterns[PCR.Pattern_to_plot].Ls2 == 0) PCR_Patterns[PCR.Pattern_to_plot].Ls2 = 4;
}

}  // namespace

void Read_Vary_Fix_Lines(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  struct Target {
    const char* keyword;
    std::string* line;
    bool* flag;
  };
  for (const Target& t : {Target{"VARY", &p.Vary_Line, &p.Has_Vary}, Target{"FIX", &p.Fix_Line, &p.Has_Fix}}) {
    std::string line;
    bool have = false;
    while (Read_Raw_Line(line)) {
      if (Begins_With_Comment(line)) {
        Keep_Raw_Line(line);
        continue;
      }
      have = true;
      break;
    }
    if (!have) return;
    if (Has_Keyword(line, t.keyword)) {
      *t.line = std::string(quellix::strings::Trim_Right(line));
      *t.flag = true;
      Keep_Raw_Line(line);
    } else {
      Step_Back_Line();
    }
  }
}

namespace {

using quellix::strings::FindFMT_Line_Number;

// What the steps of the reading hand on to the later ones.
struct PCR_Reading {
  int counter = 1;                                        // the line the global flags follow
  bool single = false;                                    // one pattern in the single-pattern form
  std::vector<int> flag_lines = std::vector<int>(81, 0);  // the line of each pattern's flags
};

// The title, the comments after it (the Chi2 of the previous run among them) and the NPATT and
// W_PAT lines, or the data file's name asked for in the single-pattern form.
bool Read_First_Lines(PCR_Reading& r) {
  PCR.Opt = PCR.Aut = false;
  PCR.Single_Pattern_Form = true;
  PCR.NPATT = 1;
  PCR.W_PAT.fill(0.0f);
  PCR.W_PAT[1] = 1.0f;
  PCR.W_PAT_Given = PCR.W_PAT;
  PCR.Pattern_Refined.fill(1);
  PCR.Chi2_Previous = 1.0e8f;
  PCR.Phase_Work_Flags.fill(0);

  std::string line;
  if (!Read_Raw_Line(line)) {
    Set_PCR_Error(-2, {"  Error reading the *.PCR at the first line"});
    return false;
  }
  PCR.Title = std::string(quellix::strings::Trim_Right(line.substr(0, 150)));
  PCR.Print_PCR = quellix::strings::Make_Lower_Case(PCR.Title).find("print_pcr") != std::string::npos;
  if (PCR.Print_PCR) {
    quellix::system::Open_Options options;
    options.status = quellix::system::File_Status::Replace;
    options.action = quellix::system::File_Action::Read_Write;
    quellix::system::Close_Unit(PCR_Debug_Echo_Unit);
    if (quellix::system::Open_Unit(PCR_Debug_Echo_Unit, "debug_PCR.lst", options) == 0) {
      PCR_Decoder.Echo_Unit = PCR_Debug_Echo_Unit;
      quellix::system::Write_Record(PCR_Decoder.Echo_Unit, PCR.Title);
    }
  }
  auto echo = [](std::string_view text) {
    if (PCR_Decoder.Echo_Unit > 0)
      quellix::system::Write_Record(PCR_Decoder.Echo_Unit, quellix::strings::Trim_Right(text));
  };
  static const std::string Chi2_Phrase = "! Current global Chi2 (Bragg contrib.) = ";
  while (true) {
    if (!Read_Raw_Line(line)) {
      Set_PCR_End_Of_File("the first data line after the title (the NPATT line or the line of flags)");
      return false;
    }
    line = std::string(quellix::strings::Trim_Blanks(line));
    // Comments after the title; blank and "#" lines are passed over as the decoder does.
    if (!line.empty() && line[0] != '!' && line[0] != '#') break;
    ++r.counter;
    echo(line);
    const std::size_t at = line.find(Chi2_Phrase);
    if (at != std::string::npos) {
      float chi2 = 0;
      if (quellix::system::Read_List(line.substr(at + Chi2_Phrase.size()), chi2) == 0) PCR.Chi2_Previous = chi2;
    }
  }
  if (line.rfind("npatt", 0) == 0 || line.rfind("NPATT", 0) == 0) {
    ++r.counter;
    echo(line);
    const int npatt_line = r.counter;
    // The count first, then one flag per pattern, wherever the blanks put them.
    const std::string text = line.substr(5);
    int n = 0;
    if (quellix::system::Read_List(text, n) != 0 || n < 1 || n > PCR_Max_Patterns) {
      Set_PCR_Error_At(
          100, npatt_line,
          {Text_And_Number("         Number of patterns (NPATT): ", n),
           Text_And_Number(" Maximum Number of patterns: ", PCR_Max_Patterns), " Wrong number of patterns "});
      return false;
    }
    PCR.NPATT = n;
    // A flag is 0 (excluded) or 1 (refined); flags the line leaves out are 1, and the words
    // after the n flags are a comment.
    std::vector<int> flags(n, 1);
    {
      std::istringstream words(text);
      std::string word;
      words >> word;  // the count
      for (int i = 0; i < n && words >> word; ++i) {
        if (word == "0" || word == "1") {
          flags[i] = word[0] - '0';
          continue;
        }
        if (word.rfind("<-", 0) == 0 || word[0] == '!') break;
        Set_PCR_Error_At(100, npatt_line,
                         {" The flag of pattern " + std::to_string(i + 1) + " on the NPATT line is " + word,
                          " A flag is 0 (pattern excluded) or 1 (refined)"});
        return false;
      }
    }
    for (int i = 1; i <= n; ++i) PCR.Pattern_Refined[i] = flags[i - 1];
    if (!Read_Raw_Line(line)) {
      Set_PCR_End_Of_File("the line of the weights of the patterns (W_PAT)");
      return false;
    }
    ++r.counter;
    echo(line);
    std::vector<float> weights(n, 1.0f);
    if (line.size() <= 5 || quellix::system::Read_List(line.substr(5), weights) != 0) weights.assign(n, 1.0f);
    for (int i = 0; i < n; ++i) {
      if (std::isfinite(weights[i]) && weights[i] >= 0.0f && weights[i] <= 1.0e6f) continue;
      Set_PCR_Error_At(
          100, r.counter,
          {" The weight of pattern " + std::to_string(i + 1) + " on the W_PAT line is not a number from 0", " to 1e6"});
      return false;
    }
    for (int i = 1; i <= n; ++i) PCR.W_PAT[i] = PCR.W_PAT_Given[i] = weights[i - 1];
    PCR.Single_Pattern_Form = false;
  } else {
    Step_Back_Line();
    if (Data_File(1).empty()) {
      Write_Screen_Message("==> Give the name of data file (yy for yy.dat)  ");
      Write_Screen_Message("                           (yy.uxd, or yy.acq)  ");
      Write_Screen_Message("                 (<cr> =" + Data_File(0) + "): ");
      std::string answer;
      Read_User_Answer(answer, 0, 512);
      answer = std::string(quellix::strings::Trim_Blanks(answer));
      if (answer.empty()) {
        Data_File(1) = Data_File(0);
        Data_Ext(1).clear();
      } else {
        Split_Name(answer, Data_File(1), Data_Ext(1));
      }
    }
  }

  return true;
}

// The run's arrays allocated and set to their defaults, the patterns' weights normalised.
bool Prepare_Arrays(const PCR_Reading& r) {
  Deallocate_Dynamic_Arrays();
  Read_Dimensions_File();
  Allocate_Dynamic_Arrays(PCR.NPATT);
  Init_PCR_Defaults(true);
  for (PCR_Pattern_Type& p : PCR_Patterns) p.Dum_Factor = 0.0f;
  PCR.Divergence_Check = 1;
  PCR.Pattern_Work_Flags.fill(0);
  float sum = 0.0f;
  for (int i = 1; i <= PCR.NPATT; ++i) {
    if (PCR.Pattern_Refined[i] != 0) sum += PCR.W_PAT[i];
  }
  quellix::strings::Reset_FindFMT_State(r.counter);
  if (sum == 0.0f) {
    // Every pattern excluded (or weighted 0): the weights cannot be normalised.
    Refuse_Unrefined_Patterns(r.counter);
    return false;
  }
  for (int i = 1; i <= PCR.NPATT; ++i) PCR.W_PAT[i] /= sum;

  return true;
}

// The line of global flags and each pattern's flags, with their weighting lines.
bool Read_Global_Flags(PCR_Reading& r) {
  r.single = PCR.NPATT == 1 && PCR.Single_Pattern_Form;
  const bool single = r.single;
  std::vector<int>& flag_lines = r.flag_lines;
  auto check_pattern_counts = [](int p, int at) {
    const PCR_Pattern_Type& q = PCR_Patterns[p];
    if (std::abs(q.Nsc) > PCR_Max_Scattering_Sets) {
      Set_PCR_Error_At(
          100, at,
          {Text_And_Number("      Number of scattering-factor sets/pattern: ", std::abs(q.Nsc)),
           Text_And_Number("  Maximum number of scattering-factor sets/pattern: ", PCR_Max_Scattering_Sets),
           " Too many scattering-factor sets "});
      return false;
    }
    return true;
  };
  int nph_line = 0;
  if (single) {
    PCR_Pattern_Type& p = PCR_Patterns[1];
    int opt = 0, aut = 0;
    if (!Read_Data_Line("iiiiiiiiiiiiiiiiiii", p.Job, p.Npr, PCR.Nph, p.Nba, p.Nex, p.Nsc, p.Nor, PCR.Dum, p.Iwg, p.Ilo,
                        PCR.Ias, p.Res, p.Ste, PCR.Nre, PCR.Cry, p.Uni, p.Cor, opt, aut)) {
      return false;
    }
    flag_lines[1] = nph_line = FindFMT_Line_Number;
    PCR.Opt = opt == 1;
    PCR.Aut = aut == 1;
    if (p.Uni == Uni_Laue && PCR.Cry == Cry_Profile) PCR.Cry = 1;
    Set_Job_Ilo_Flag(p);
    if (!check_pattern_counts(1, flag_lines[1])) return false;
    if (p.Iwg == Iwg_Coefficients) Read_Weighting_Lines(1);
  } else {
    int opt = 0, aut = 0;
    if (!Read_Data_Line("iiiiiii", PCR.Nph, PCR.Dum, PCR.Ias, PCR.Nre, PCR.Cry, opt, aut)) return false;
    nph_line = FindFMT_Line_Number;
    PCR.Opt = opt == 1;
    PCR.Aut = aut == 1;
    for (int i = 1; i <= PCR.NPATT; ++i) {
      PCR_Pattern_Type& p = PCR_Patterns[i];
      int int_flag = 0;
      if (!Read_Data_Line("iiiiiiiiiiiiii", p.Job, p.Npr, p.Nba, p.Nex, p.Nsc, p.Nor, p.Iwg, p.Ilo, p.Res, p.Ste, p.Uni,
                          p.Cor, p.Anm, int_flag)) {
        return false;
      }
      flag_lines[i] = FindFMT_Line_Number;
      p.Int = int_flag != 0;
      Set_Job_Ilo_Flag(p);
      if (!check_pattern_counts(i, flag_lines[i])) return false;
      if (p.Iwg == Iwg_Coefficients) Read_Weighting_Lines(i);
    }
  }
  if (PCR.Nph > PCR_Max_Phases || PCR.Nph < 0) {
    Set_PCR_Error_At(100, nph_line,
                     {Text_And_Number("         Number of phases: ", PCR.Nph),
                      Text_And_Number(" Maximum Number of phases: ", PCR_Max_Phases), " Wrong number of phases "});
    return false;
  }
  // A single-crystal calculation takes no limits: its count is not read.
  if (PCR.Cry != Cry_All_Integrated && !Limits_Count_Accepted(nph_line)) return false;
  if (PCR.Cry >= 1) PCR_Patterns[1].Int = true;
  if (PCR.Cry == Cry_Annealing) Allocate_SimAnn_Arrays(PCR.NPATT);

  return true;
}

// The data-file names of the multi-pattern form.
bool Read_Data_File_Names() {
  std::string line;
  if (!PCR.Single_Pattern_Form) {
    for (int i = 1; i <= PCR.NPATT; ++i) {
      const bool reads_data = Job_Reads_Data(PCR_Patterns[i].Job);
      if (!Read_Name_Line(line)) {
        Set_PCR_End_Of_File(Text_And_Number("the name of the data file of pattern ", i));
        return false;
      }
      if (Shell_Modes.Sequential == 0 || Shell_Modes.Names_From_File) {
        Split_Name(line, Data_File(i), Data_Ext(i));
        if (Data_Ext(i).empty()) {
          Data_Ext(i) = ".dat";
          if (!quellix::system::File_Exists(Data_File(i) + Data_Ext(i))) Data_Ext(i) = ".int";
          // A calculated pattern reads no data: a name that no file has is kept as it stands.
          if (!reads_data && !quellix::system::File_Exists(Data_File(i) + Data_Ext(i))) Data_Ext(i).clear();
        }
      } else {
        Data_File(i) = Data_File(1);
        Data_Ext(i) = Data_Ext(1);
      }
      if (reads_data && !quellix::system::File_Exists(Data_File(i) + Data_Ext(i))) {
        Set_PCR_Error_At(
            100, FindFMT_Line_Number,
            {" The data file: " + Data_File(i) + Data_Ext(i) + Text_And_Number(" does not exist! -> Pattern#", i)});
        return false;
      }
    }
  }

  return true;
}

// The counts the flags gave checked and set by the run kind; the resolution files read.
bool Read_Counts_And_Resolution_Files(const PCR_Reading& r) {
  std::string line;
  for (int j = 1; j <= PCR_Max_Patterns; ++j) PCR_Patterns[j].Sc_Entries = std::abs(PCR_Patterns[j].Nsc);
  quellix::sgtables::Load_Space_Group_Info_Table();
  if (PCR.Cry != Cry_Profile) {
    PCR.NPATT = 1;
    for (int j = 1; j <= PCR_Max_Patterns; ++j) {
      PCR_Pattern_Type& p = PCR_Patterns[j];
      p.Npr = p.Nba = p.Nex = p.Res = p.Ste = 0;
    }
    PCR.Dum = 0;
  } else if (PCR.Dum == 3) {
    for (int j = 1; j <= PCR_Max_Patterns; ++j) PCR_Patterns[j].Dum_Factor = 1.0f;
  }
  if (PCR.Nph == 0) PCR.Nph = 1;
  for (int g = 1; g <= PCR.NPATT; ++g) {
    if (PCR_Patterns[g].Res == 0) continue;
    if (!Read_Name_Line(line)) {
      Set_PCR_Error_At(100, FindFMT_Line_Number,
                       {Text_And_Number(" Error reading the name of resolution file of pattern ", g)});
      return false;
    }
    Resolution_File(g) = line;
    if (!quellix::system::File_Exists(line)) {
      Set_PCR_Error_At(100, FindFMT_Line_Number,
                       {" The IRF file: " + line + Text_And_Number(" does not exist! -> Pattern#", g)});
      return false;
    }
  }
  // A reading stopped between two patterns of one resolution file (this process's last) may have
  // left it open.
  Close_Resolution_File();
  for (int o = 1; o <= PCR.NPATT; ++o) {
    PCR_Pattern_Type& p = PCR_Patterns[o];
    const int as_read = p.Nba;
    p.Nba_Sign = as_read < 0 ? -1 : 1;
    p.Nba = std::abs(as_read);
    p.Bkg_Special_Form = as_read == -3 || as_read == 1 || as_read == -2;
    const int at = r.flag_lines[o];
    if (p.Nba >= PCR_Max_Background_Points + 1) {
      Set_PCR_Error_At(100, at,
                       {Text_And_Number("         Number of backg. points/pattern:", p.Nba),
                        Text_And_Number(" Maximum Number of backg. points/pattern:", PCR_Max_Background_Points),
                        " Too many background points "});
      return false;
    }
    if (p.Nex >= PCR_Max_Excluded_Regions + 1 || p.Nex < 0) {
      Set_PCR_Error_At(100, at,
                       {Text_And_Number("          Number of excl. regions/pattern: ", p.Nex),
                        Text_And_Number("  Maximum number of excl. regions/pattern: ", PCR_Max_Excluded_Regions),
                        " Too many excluded regions "});
      return false;
    }
    if (p.Res != 0 && Read_Resolution_File(o) != Step_Status::Done) return false;
  }

  return true;
}

// The output switches of the run and of each pattern, and the *.spr file names.
bool Read_Output_Switches(const PCR_Reading& r, std::optional<int> option) {
  std::string line;
  if (r.single) {
    PCR_Pattern_Type& p = PCR_Patterns[1];
    if (!Read_Data_Line("iiiiiiiiiiiiiiiii", p.Ipr, p.Ppl, p.Ioc, PCR.Mat, PCR.Pcr, p.Ls1, p.Ls2, p.Ls3, PCR.NLI, p.Prf,
                        p.Ins, PCR.Rpa, PCR.Sym, p.Hkl, p.Fou, PCR.Sho, p.Ana)) {
      return false;
    }
    if (!Restraints_Count_Accepted(FindFMT_Line_Number)) return false;
  } else {
    if (!Read_Data_Line("iiiiii", PCR.Mat, PCR.Pcr, PCR.NLI, PCR.Rpa, PCR.Sym, PCR.Sho)) return false;
    if (!Restraints_Count_Accepted(FindFMT_Line_Number)) return false;
    for (int i = 1; i <= PCR.NPATT; ++i) {
      PCR_Pattern_Type& p = PCR_Patterns[i];
      if (!Read_Data_Line("iiiiiiiiiii", p.Ipr, p.Ppl, p.Ioc, p.Ls1, p.Ls2, p.Ls3, p.Prf, p.Ins, p.Hkl, p.Fou, p.Ana)) {
        return false;
      }
    }
  }
  for (int i = 1; i <= PCR.NPATT; ++i) {
    PCR_Pattern_Type& p = PCR_Patterns[i];
    if (p.Res != 0 && p.Ioc == 0) p.Ioc = 1;
    if (p.Ipr == -2) {
      if (!Read_Name_Line(line)) {
        Set_PCR_Error_At(100, FindFMT_Line_Number,
                         {Text_And_Number(" Error reading the name of *.spr file of pattern ", i)});
        return false;
      }
      p.Spr_File = line;
    } else if (p.Ipr == -1) {
      p.Spr_File = std::string(quellix::strings::Trim_Blanks(Data_File(0)));
    }
  }
  if (option) {
    // A pattern of code -4 is plotted too (and also reads the stop file): it keeps its code.
    bool any4 = false;
    for (int i = 1; i <= PCR.NPATT; ++i) any4 = any4 || std::abs(PCR_Patterns[i].Ls2) == 4;
    if (!any4 && *option == 1) PCR_Patterns[1].Ls2 = 4;
  }

  return true;
}

// The switches a run of integrated intensities or a sequential run does not use.
void Adjust_By_Run_Kind() {
  if (std::abs(PCR.Cry) >= 2) {
    for (int j = 1; j <= PCR_Max_Patterns; ++j) {
      PCR_Pattern_Type& p = PCR_Patterns[j];
      p.Ppl = p.Ls1 = p.Ls3 = p.Ana = p.Hkl = 0;
      p.Ioc = 1;
    }
    PCR.Mat = PCR.Sho = 0;
    if (PCR.Cry == Cry_All_Integrated) {
      PCR.Nph = 1;
      int& job = PCR_Patterns[1].Job;
      if (job == Job_Xray) job = 2;
      else if (job == Job_Neutron) job = 3;
      else if (job == Job_Electron) job = -4;
    }
  }
  if (Shell_Modes.Sequential != 0) {
    if (PCR.Rpa == Rpa_None) PCR.Rpa = Rpa_Sequence_Append;
    else if (PCR.Rpa == Rpa_CIF) PCR.Rpa = Rpa_Sequence_Append_CIF;
    PCR.Sym = 0;
    for (int j = 1; j <= PCR_Max_Patterns; ++j) {
      PCR_Pattern_Type& p = PCR_Patterns[j];
      p.Ipr = p.Ppl = p.Ls1 = p.Ls3 = p.Hkl = p.Fou = p.Ana = 0;
      p.Ioc = 1;
    }
    PCR.Mat = 0;
    PCR.Pcr = 1;
    PCR.Sho = 1;
  }
}

// Each pattern's wavelength (or TOF/energy) line and its VARY/FIX lines.
bool Read_Wavelength_Lines() {
  if (PCR.Cry != Cry_Profile && PCR_Patterns[1].Uni != Uni_Laue) {
    for (int j = 1; j <= PCR_Max_Patterns; ++j) PCR_Patterns[j].Ratio = {0.0f, 1.0f, 0.0f};
  } else {
    for (int u = 1; u <= PCR.NPATT; ++u) {
      PCR_Pattern_Type& p = PCR_Patterns[u];
      if (p.Int) {
        if (p.Uni == Uni_Laue) Read_Laue_Files(u);
      } else if (p.Uni == Uni_TOF || p.Uni == Uni_Energy) {
        if (!Read_Data_Line("ffi", p.Bkpos, p.Wdt, p.Iabscor)) return false;
        Read_Vary_Fix_Lines(u);
        p.Lambda1 = p.Lambda2 = p.Ratio[1] = p.Ratio[2] = 1.0f;
        if (p.Uni == Uni_TOF) {
          if (p.Job == Job_Neutron_Calc || p.Job == Job_Neutron_TOF_Calc || p.Prf == Prf_Eight_Columns)
            p.Prf = Prf_Plotter;
          if (p.Npr != Npr_TCH && p.Npr != Npr_TOF_Exp_PV && p.Npr != Npr_TOF_Epithermal &&
              p.Npr != Npr_TOF_Ikeda_Carpenter)
            p.Npr = 9;
        }
      } else if (p.Uni == Uni_Laue) {
        Read_Laue_Files(u);
      } else {
        float lambda1 = 0, lambda2 = 0, ratio = 0, cthm = 0, rpolarz = 0;
        if (!Read_Data_Line("ffffffffff", lambda1, lambda2, ratio, p.Bkpos, p.Wdt, cthm, p.muR[1], p.AsyLim, rpolarz,
                            p.muR[2])) {
          return false;
        }
        // Beyond a muR of 100 no diffracted beam leaves the sample.
        if (std::fabs(p.muR[1]) > MuR_Limit || std::fabs(p.muR[2]) > MuR_Limit) {
          Set_PCR_Error_At(100, FindFMT_Line_Number,
                           {" The absorption muR of pattern " + std::to_string(u) + " is not between -100 and 100:",
                            quellix::system::Write_Format("(2g12.5)", p.muR[1], p.muR[2])});
          return false;
        }
        // With a resolution file, the wavelengths, Cthm and polarisation it gave are kept.
        const IRF_Type& irf = IRF[u];
        const bool from_irf = p.Res != 0;
        if (!(from_irf && irf.Lambda_From_IRF)) {
          p.Lambda1 = lambda1;
          p.Lambda2 = lambda2;
          p.Ratio[2] = ratio;
        }
        // Every angle and d-spacing divides by the wavelength, and by the second one that has a share.
        // A wavelength of 0 stands in the file of a pattern the editor has just added, so only a
        // negative one or one that is not a number is refused here.
        const auto sound = [](float lambda) { return std::isfinite(lambda) && lambda >= 0.0f; };
        if (!sound(p.Lambda1) || (p.Ratio[2] != 0.0f && !sound(p.Lambda2))) {
          Set_PCR_Error_At(100, FindFMT_Line_Number,
                           {" The wavelengths of pattern " + std::to_string(u) +
                                " are negative or not numbers (Lambda1, and Lambda2 when Ratio is not 0):",
                            quellix::system::Write_Format("(3g12.5)", p.Lambda1, p.Lambda2, p.Ratio[2])});
          return false;
        }
        if (!(from_irf && irf.Cthm_From_IRF)) p.Cthm = cthm;
        if (!(from_irf && irf.Polar_From_IRF)) p.Rpolarz = rpolarz;
        p.Abs_Switch = 0;
        if (p.muR[1] < 0.0f) {
          p.Iabscor = 4;
          p.muR[1] = -p.muR[1];
          p.Abs_Switch = 4;
        } else if (p.muR[1] > 1.0e-4f) {
          p.Iabscor = p.Ilo == Ilo_Transmission ? 1 : 2;
          p.Abs_Switch = p.Iabscor;
        }
        if (p.Ratio[2] < 0.0f) {
          p.Ratio_Negative = 1;
          p.Ratio[2] = -p.Ratio[2];
        } else {
          p.Ratio_Negative = 0;
        }
        p.Ratio[1] = 1.0f;
        if (p.Ratio[2] > 0.0f && p.Ratio[2] < 1.0f && p.muR[2] < 1.0e-9f) p.muR[2] = p.muR[1];
        if (p.Wdt < 3.0f) p.Wdt = 3.0f;
        Read_Vary_Fix_Lines(u);
        if (p.Has_Vary && Has_Keyword(p.Vary_Line, "ratio")) {
          p.GLB[glb::Lambda_rat] = p.Ratio[2];
          p.GLB_Code[glb::Lambda_rat] = 1.0f;
        }
      }
      if (Failed()) return false;
    }
  }

  return true;
}

// A pattern calculated without data takes its points from its range: a step that is not
// positive, or a Thmax so far below Thmin that the range holds no point, is refused at its line.
// A calculation of integrated intensities takes its reflections from the angles of the range:
// a Thmax that is not above Thmin leaves it none.
bool Check_Calculated_Range(int n, int line_number) {
  const PCR_Pattern_Type& p = PCR_Patterns[n];
  if (p.Uni == Uni_Laue || std::abs(p.Job) <= 1 || p.Job == Job_Electron) return true;
  if (p.Int) {
    if (p.Thmax > p.Thmin) return true;
    Set_PCR_Error_At(
        100, line_number,
        {quellix::system::Write_Format("(a,f12.4,a,f12.4)", "         Thmin:", p.Thmin, "  Thmax:", p.Thmax),
         Text_And_Number(" The range holds no reflection: Thmax is not above Thmin in the calculated "
                         "pattern# ",
                         n)});
    return false;
  }
  const double points = (static_cast<double>(p.Thmax) - p.Thmin) / p.Step + 1.5;
  if (p.Step > 0.0f && points >= 1.0) return true;
  Set_PCR_Error_At(
      100, line_number,
      {quellix::system::Write_Format("(a,f12.4,a,f12.6,a,f12.4)", "         Thmin:", p.Thmin, "  Step:", p.Step,
                                     "  Thmax:", p.Thmax),
       Text_And_Number(p.Step > 0.0f ? " The range holds no point: Thmax is below Thmin in the calculated pattern# "
                                     : " The step must be positive in the calculated pattern# ",
                       n)});
  return false;
}

// The number of cycles, the relaxation factors and each pattern's range.
bool Read_Cycle_Control(const PCR_Reading& r) {
  auto store_range = [](PCR_Pattern_Type& p, const std::array<float, 5>& r) {
    float* fields[5] = {&p.Thmin, &p.Step, &p.Thmax, &p.PSD, &p.Sent0};
    for (int k = 0; k < 5; ++k) *fields[k] = p.Res != 0 ? std::max(r[k], *fields[k]) : r[k];
  };
  int ncy_line = 0;
  if (r.single) {
    std::array<float, 5> r{};
    if (!Read_Data_Line("iffffffffff", PCR.NCY, PCR.Eps, PCR.R_at, PCR.R_an, PCR.R_pr, PCR.R_gl, r[0], r[1], r[2], r[3],
                        r[4])) {
      return false;
    }
    ncy_line = FindFMT_Line_Number;
    if (PCR_Patterns[1].Uni != Uni_Laue) store_range(PCR_Patterns[1], r);
    if (!Check_Calculated_Range(1, ncy_line)) return false;
  } else {
    if (!Read_Data_Line("ifffff", PCR.NCY, PCR.Eps, PCR.R_at, PCR.R_an, PCR.R_pr, PCR.R_gl)) return false;
    ncy_line = FindFMT_Line_Number;
    for (int j = 1; j <= PCR.NPATT; ++j) {
      if (PCR_Patterns[j].Int) continue;
      std::array<float, 5> r{};
      if (!Read_Data_Line("fffff", r[0], r[1], r[2], r[3], r[4])) return false;
      store_range(PCR_Patterns[j], r);
      if (!Check_Calculated_Range(j, FindFMT_Line_Number)) return false;
    }
  }
  // A relaxation factor scales every shift of its family: a negative one turns the shifts round,
  // and one above 2 overshoots even a linear minimum by more than the step itself.
  for (const float factor : {PCR.R_at, PCR.R_an, PCR.R_pr, PCR.R_gl}) {
    if (factor >= 0.0f && factor <= Relaxation_Factor_Limit) continue;
    Set_PCR_Error_At(100, ncy_line,
                     {" A relaxation factor (R_at, R_an, R_pr, R_gl) is not between 0 and 2:",
                      quellix::system::Write_Format("(4g12.5)", PCR.R_at, PCR.R_an, PCR.R_pr, PCR.R_gl)});
    return false;
  }
  // The convergence factor is held at its limit; no cycle count below 1 means a calculation of
  // the pattern from the model without any cycle.
  if (PCR.Eps < 0.001f) PCR.Eps = 0.001f;
  if (PCR.NCY < 0) {
    const std::string warning = Text_And_Number(" => WARNING: a negative number of cycles, NCY = ", PCR.NCY) +
                                Text_And_Number(" at line ", ncy_line) +
                                ", is taken as 0: the pattern is calculated without any cycle";
    Write_Screen_Message(warning);
    quellix::system::Write_Record(Listing_Unit, warning);
    PCR.NCY = 0;
  }

  return true;
}

// Each profile pattern's background points and excluded regions.
bool Read_Background_And_Excluded_Regions() {
  if (PCR.Cry == Cry_Profile) {
    for (int u = 1; u <= PCR.NPATT; ++u) {
      PCR_Pattern_Type& p = PCR_Patterns[u];
      if (p.Bkpos <= 0.0f) p.Bkpos = (p.Thmax - p.Thmin) / 2.0f;
      if (p.Int) continue;
      if (p.Nba >= 2 && !p.Bkg_Special_Form && (p.Nba_Sign == 1 || (p.Nba >= 6 && p.Nba_Sign == -1))) {
        for (int k = 1; k <= p.Nba; ++k) {
          if (!Read_Data_Line("fff", p.Bkg_Pos[k], p.GLB[glb::Background(k)], p.GLB_Code[glb::Background(k)]))
            return false;
          if (std::abs(p.GLB_Code[glb::Background(k)]) > 0.5f) p.Bkg_Refined = true;
        }
      }
      for (int m = 1; m <= p.Nex; ++m) {
        if (!Read_Data_Line("ff", p.Excl_Low[m], p.Excl_High[m])) return false;
      }
      if (p.Has_Vary && Has_Keyword(p.Vary_Line, "backgd")) {
        for (int k = 1; k <= p.Nba; ++k) {
          bool excluded = false;
          for (int m = 1; m <= p.Nex; ++m)
            excluded = excluded || (p.Excl_Low[m] <= p.Bkg_Pos[k] && p.Bkg_Pos[k] <= p.Excl_High[m]);
          if (!excluded && std::abs(p.GLB_Code[glb::Background(k)]) < 0.05f) p.GLB_Code[glb::Background(k)] = 1.0f;
        }
        p.Bkg_Refined = true;
      }
      if (p.Has_Fix && Has_Keyword(p.Fix_Line, "backgd")) {
        for (int k = 1; k <= p.Nba; ++k) p.GLB_Code[glb::Background(k)] = 0.0f;
        p.Bkg_Refined = false;
      }
    }
  }
  return true;
}

// Each pattern's own scattering-factor sets: tables or coefficients.
bool Read_Scattering_Factors() {
  for (int v = 1; v <= PCR.NPATT; ++v) {
    PCR_Pattern_Type& p = PCR_Patterns[v];
    if (p.Nsc == 0) continue;
    for (int k = 1; k <= p.Sc_Entries; ++k) {
      std::string name(4, ' ');
      if (!Read_Data_Line("4ffi", name, p.Sc_Value1[k], p.Sc_Value2[k], p.Sc_Type[k])) return false;
      p.Sc_Name[k] = std::string(quellix::strings::Trim_Right(name));
      const bool xray = p.Job == Job_Neutron || p.Job == Job_Neutron_TOF || p.Job == Job_Neutron_Calc ||
                        p.Job == Job_Neutron_TOF_Calc;
      if (p.Sc_Type[k] == 0) {
        if (xray) continue;
        quellix::strings::Change_To_Lower_Case(p.Sc_Name[k]);
      }
      if (p.Sc_Type[k] == 2) continue;
      if (p.Nsc < 0) {
        int count = 0;
        while (count < PCR_Max_Scattering_Pairs) {
          Value_Pair pair;
          if (!Read_Data_Line("ff", pair.First, pair.Second)) return false;
          if (std::abs(pair.First + 100.0f) < 1.0e-4f) break;
          p.Sc_Table[k][++count] = pair;
        }
        p.Sc_Count[k] = count;
        // The interpolation needs strictly ascending abscissae: a table that does not ascend would
        // silently give every reflection the preset value.
        for (int j = 1; j < count; ++j)
          if (!(p.Sc_Table[k][j + 1].First > p.Sc_Table[k][j].First)) {
            Set_PCR_Error_At(100, quellix::strings::FindFMT_Line_Number,
                             {" The abscissae of a scattering-factor table must ascend "});
            return false;
          }
      } else {
        int pairs = 0;
        while (true) {
          Scattering_Coefficients c{};
          if (!Read_Data_Line("fffffffff", c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9])) return false;
          if (std::abs(c[3]) > 1.0e-6f) {
            p.Sc_Coeff[k] = c;
            break;
          }
          if (pairs == PCR_Max_Scattering_Pairs) {
            Set_PCR_Error_At(100, quellix::strings::FindFMT_Line_Number, {" Too many scattering factor entries "});
            return false;
          }
          p.Sc_Pairs[k][++pairs] = Value_Pair{c[1], c[2]};
        }
        p.Sc_Pair_Count[k] = pairs;
      }
    }
  }

  return true;
}

// False, with the reader's error naming the line the code was read from, when a code of the
// model just read names a parameter beyond MaxPARAM, or beyond the file's number of refined
// parameters where that number counts them: every later step numbers and composes codes from
// those numbers, and a parameter beyond the count would be shifted from a normal matrix that has
// no row for it. The count does not bound the codes when the program numbers the parameters
// itself (Aut, or a pattern excluded), when it is 0 (the codes are kept, nothing is refined) or
// when a search takes its parameters from the limits (Cry 2 and 3).
bool Check_Code_Numbers() {
  bool numbered_here = !PCR.Aut && PCR.Num_Refined > 0 && std::abs(PCR.Cry) < 2;
  for (int p = 1; p <= PCR.NPATT; ++p) numbered_here = numbered_here && PCR.Pattern_Refined[p] != 0;
  bool within = true;
  For_Every_Item([&](const Code_Item& item) {
    const int n = Code_Number(item.code);
    const bool beyond_count = numbered_here && n > PCR.Num_Refined;
    if (!within || (n <= Run_Dimensions.MaxPARAM && !beyond_count)) return;
    within = false;
    const std::string code =
        std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(g14.7)", item.code)));
    const std::string what = n > Run_Dimensions.MaxPARAM
                                 ? " The refinement code " + code + " names a parameter beyond the " +
                                       std::to_string(Run_Dimensions.MaxPARAM) + " of the run (MaxPARAM)"
                                 : " The refinement code " + code + " names parameter " + std::to_string(n) +
                                       ", beyond the " + std::to_string(PCR.Num_Refined) +
                                       " of the line \"Number of refined parameters\"";
    if (const int line = Line_Read_Into(item.code); line > 0) Set_PCR_Error_At(100, line, {what});
    else Set_PCR_Error(100, {what});
  });
  return within;
}

// What the reader's state says of the reading: the run error first, then the line decoder's.
Step_Status Reading_Status() {
  if (Run_Error) return Step_Status::Run_Error;
  if (FindFMT_Error_Code != 0) return Step_Status::Format_Error;
  return Step_Status::Done;
}

}  // namespace

Step_Status Read_PCR_File(std::optional<int> option) {
  FindFMT_Error_Code = 0;
  quellix::strings::Reset_FindFMT_State();
  PCR_Decoder.Echo_Unit = 0;
  PCR_Decoder.Record_Too_Long = false;
  Forget_Read_Lines();
  PCR_Reading r;
  if (!Read_First_Lines(r) || !Prepare_Arrays(r) || !Read_Global_Flags(r) || !Read_Data_File_Names() ||
      !Read_Counts_And_Resolution_Files(r) || !Read_Output_Switches(r, option))
    return Reading_Status();
  Adjust_By_Run_Kind();
  if (!Read_Wavelength_Lines() || !Read_Cycle_Control(r) || !Read_Background_And_Excluded_Regions() ||
      !Read_Scattering_Factors())
    return Reading_Status();

  // The pattern and phase blocks, the symmetry constraints and the plot range.
  Read_Pattern_And_Phase_Blocks();
  if (Failed() || Run_Error || !Check_Code_Numbers()) return Reading_Status();
  Apply_Symmetry_Constraints();
  if (Failed() || Run_Error) return Reading_Status();
  Read_Plot_Range();
  if (PCR_Decoder.Echo_Unit > 0) {
    quellix::system::Close_Unit(PCR_Decoder.Echo_Unit);
    PCR_Decoder.Echo_Unit = 0;
  }
  return Reading_Status();
}

}  // namespace tarnvale
