// Loading pattern data files.
#include "data_file_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "main_commands.h"
#include "messages/message_boxes.h"
#include "patterns/isis_patterns.h"
#include "patterns/pattern_file.h"
#include "patterns/pattern_text.h"
#include "plotter_state.h"
#include "prf_reader.h"
#include "profile_file_commands.h"
#include "profile_records.h"
#include "xspace.h"
#include "strings/trimming.h"

namespace vistrell {

namespace qm = quellix::messages;
namespace qp = quellix::patterns;

namespace {

// The checks of a read pattern; blank when it is usable.
std::string Point_Check(const Diffraction_Pattern& p) {
  if (p.x_min >= p.x_max) return "xmin value >= xmax value";
  if (p.n_points < 1) return "npts<1";
  if (p.x.empty() || p.x.front() >= p.x[p.n_points - 1]) return "x(1)>=x(npts)";
  return {};
}

// Record, x-space check and recent file of a pattern now in slot k; false when refused.
bool Accept(int k, const std::string& directory, const std::string& file, const std::string& path, int code,
            bool data_only) {
  Plotter_State& s = State();
  Diffraction_Pattern& pat = s.PAT[k];
  Profile_PRF_Type& prf = s.Prf_Profiles[k];
  if (pat.n_points != static_cast<int>(pat.x.size())) Reallocate_Pattern_Arrays(pat);
  Clear_Prf_Profile(prf);
  prf.file_name = Fit_Field(file, 250);
  prf.directory = Fit_Field(directory, 250);
  prf.kind = "DATA";
  s.Profile_Has_Ycalc[k] = s.Profile_Has_Background[k] = 0;
  if (!data_only && k <= 20) {
    double sum = 0;
    for (std::size_t i = 1; i < 10 && i < pat.calc.size(); ++i) sum += pat.calc[i];
    if (sum > 1.0e-4) {
      prf.kind = "RIETV";
      s.Profile_Has_Ycalc[k] = 1;
      if (code == 15) s.Profile_Has_Background[k] = 1;
    }
  }
  prf.format_name = Pattern_Format_Names[code];
  prf.refl_code = std::vector<int>();
  prf.refl_kvec = std::vector<int>();
  prf.refl_pos = std::vector<float>();
  prf.refl_label = std::vector<std::string>();
  bool refused = true;
  std::string message;
  Check_Xspace_Loaded_Profile(pat, prf, refused, message);
  if (refused) {
    qm::Show_Error_Box(Fit_Field(message, 200));
    return false;
  }
  Insert_Recent_File(path);
  if (Recent_Loaders().update_recent_files) Recent_Loaders().update_recent_files();
  return true;
}

// The profiles from slot first on came from one file: a file that gave a single bank needs no
// bank named.
void Forget_Single_Bank(int first) {
  Plotter_State& s = State();
  if (s.nperfiles == first) s.Prf_Profiles[first].bank = 0;
}

}  // namespace

int Format_Code_For_Extension(std::string_view extension) {
  std::string e(extension.substr(0, std::min<std::size_t>(extension.size(), 10)));
  for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (e == ".CSV" || e == ".UDF" || e == ".JCP" || e == ".XRDML") return 12;
  if (e == ".XY" || e == ".XYS" || e == ".XYE") return 9;
  if (e == ".UXD") return 8;
  if (e == ".SIM" || e == ".MDI") return 1;
  if (e == ".CIF") return 15;
  return 0;
}

int Format_Code_Suggested_By(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  std::string e = dot == std::string::npos ? std::string() : path.substr(dot);
  for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (e == ".ISIS") return 14;
  if (e != ".GSA" && e != ".GSS") return 0;
  // A GSAS file: constant wavelength, unless it holds more than one bank or its bins are not
  // constant steps (TIME_MAP, SLOG, RALF are time of flight). Time of flight in GSAS's x-y-sigma
  // layout (FXYE) is read as the banks of an ISIS file. Only its head is looked at.
  std::ifstream in(path);
  std::string line;
  qp::GSAS_Bank_Header first;
  int banks = 0;
  for (int n = 0; n < 100000 && std::getline(in, line); ++n) {
    if (!line.starts_with("BANK")) continue;
    if (++banks == 1) qp::Read_GSAS_Bank_Line(line, first);
    if (banks > 1) break;
  }
  if (banks == 0) return 0;
  if (banks == 1 && (first.bintyp == "CONST" || first.bintyp == "CONS")) return 10;
  return first.dattyp == "FXYE" ? 14 : 11;
}

Data_Load_Dialogs& Data_Dialogs() {
  static Data_Load_Dialogs dialogs;
  return dialogs;
}

Chosen_Files Split_Chosen_Files(std::string_view answer, char separator) {
  Chosen_Files chosen;
  if (const std::size_t nul = answer.find('\0'); nul != std::string_view::npos) {
    chosen.directory = answer.substr(0, nul);
    std::size_t start = nul + 1;
    while (start <= answer.size()) {
      const std::size_t end = std::min(answer.find('\0', start), answer.size());
      if (end > start) chosen.names.emplace_back(answer.substr(start, end - start));
      start = end + 1;
    }
  } else if (const std::size_t at = answer.rfind(separator); at != std::string_view::npos) {
    chosen.directory = answer.substr(0, at);
    chosen.names.emplace_back(answer.substr(at + 1));
  } else {
    chosen.names.emplace_back(answer);
  }
  return chosen;
}

void Load_Data_File(std::string_view names_in) {
  Plotter_State& s = State();
  std::string list(names_in);
  if (quellix::strings::Trim_Blanks_Tabs(list).empty()) {
    if (!Data_Dialogs().choose_files || !Data_Dialogs().choose_files(list)) return;
  }
  while (!list.empty() && (list.back() == '\0' || list.back() == ' ')) list.pop_back();
  const char sep = s.Dir_Separator.empty() ? '/' : s.Dir_Separator[0];
  // One path is taken without its blanks; a bare name is in the current directory.
  const bool one_path = list.find('\0') == std::string::npos;
  const std::string_view answer = one_path ? quellix::strings::Trim_Blanks_Tabs(list) : std::string_view(list);
  auto [directory, files] = Split_Chosen_Files(answer, sep);
  if (one_path && answer.find(sep) == std::string_view::npos) {
    std::error_code ec;
    directory = std::filesystem::current_path(ec).string();
  }
  if (files.empty()) return;
  // One format for all, from the last name.
  const std::string& last = files.back();
  const std::size_t dot = last.rfind('.');
  int code =
      Format_Code_For_Extension(dot == std::string::npos ? std::string_view() : std::string_view(last).substr(dot));
  if (code == 0) {
    // The dialog starts on the format the file suggests (an ISIS or GSAS file), else on the last.
    code = Format_Code_Suggested_By(std::string(quellix::strings::Trim_Blanks_Tabs(directory)) + sep +
                                    std::string(quellix::strings::Trim_Blanks_Tabs(last)));
    if (!Data_Dialogs().choose_format || !Data_Dialogs().choose_format(code) || code < 1 || code > 15) return;
  }
  s.Data_Format_Code = code;
  const int before = s.nperfiles;
  // From the last name to the first.
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    const std::string file = Fit_Field(*it, 200);
    if (s.nperfiles + 1 > Max_Profiles) {
      qm::Show_Error_Box("The maximum number of profiles has been attained!");
      break;
    }
    const std::string path = std::string(quellix::strings::Trim_Blanks_Tabs(directory)) + sep +
                             std::string(quellix::strings::Trim_Blanks_Tabs(file));
    qp::Reset_Pattern_Error();
    if (code == 11) {
      // GSAS time of flight: every bank of the file, one profile each, until a bank number is not
      // in the file.
      const int first = s.nperfiles + 1;
      for (int bank = 1; bank <= 9; ++bank) {
        if (s.nperfiles + 1 > Max_Profiles) {
          qm::Show_Error_Box("The maximum number of profiles has been attained!");
          break;
        }
        const int k = ++s.nperfiles;
        Diffraction_Pattern& pat = s.PAT[k];
        pat = Diffraction_Pattern{};
        qp::Reset_Pattern_Error();
        qp::Read_Pattern_File(path, pat, std::string(Pattern_Format_Names[code]) + std::to_string(bank));
        if (qp::Pattern_Error) {
          --s.nperfiles;
          if (bank > 1 && qp::Pattern_Error_Message.find("BANK number") != std::string::npos) break;
          qm::Show_Error_Box("ERROR in file: " + file + "\r" +
                             std::string(quellix::strings::Trim_Blanks_Tabs(qp::Pattern_Error_Message)));
          return;
        }
        if (const std::string fault = Point_Check(pat); !fault.empty()) {
          qm::Show_Error_Box("ERROR Opening file: " + file + "\r" + fault);
          --s.nperfiles;
          return;
        }
        if (!Accept(k, directory, file, path, code, false)) --s.nperfiles;
        else s.Prf_Profiles[k].bank = bank;
      }
      Forget_Single_Bank(first);
      continue;
    }
    if (code != 14) {
      const int k = ++s.nperfiles;
      Diffraction_Pattern& pat = s.PAT[k];
      // A reader keeps what its file does not give (a free-format file without a title keeps the
      // record's): the slot starts empty, not with what a refused file left in it.
      pat = Diffraction_Pattern{};
      qp::Read_Pattern_File(path, pat, Pattern_Format_Names[code]);
      if (qp::Pattern_Error) {
        qm::Show_Error_Box("ERROR in file: " + file + "\r" +
                           std::string(quellix::strings::Trim_Blanks_Tabs(qp::Pattern_Error_Message)));
        --s.nperfiles;
        return;
      }
      if (const std::string fault = Point_Check(pat); !fault.empty()) {
        qm::Show_Error_Box("ERROR Opening file: " + file + "\r" + fault);
        --s.nperfiles;
        return;
      }
      if (!Accept(k, directory, file, path, code, false)) --s.nperfiles;
      continue;
    }
    // ISIS: up to seven banks, as many as the list still holds.
    static std::array<Diffraction_Pattern, 7> banks;
    int n = 7;
    qp::Read_ISIS_Pattern_File(path, banks, n, "ISIS");
    if (qp::Pattern_Error) {
      qm::Show_Error_Box("ERROR in file: " + file + "\r" +
                         std::string(quellix::strings::Trim_Blanks_Tabs(qp::Pattern_Error_Message)));
      continue;
    }
    const int first = s.nperfiles + 1;
    for (int b = 0; b < n; ++b) {
      if (s.nperfiles + 1 > Max_Profiles) {
        qm::Show_Error_Box("The maximum number of profiles has been attained!");
        break;
      }
      const int k = ++s.nperfiles;
      Diffraction_Pattern& pat = s.PAT[k];
      Copy_Diffraction_Pattern(banks[b], pat);
      pat.file_name = Fit_Field(file, 512);
      const std::string fault = Point_Check(pat);
      if (!fault.empty()) {
        qm::Show_Error_Box((fault == "npts<1" ? "ERROR in file: " : "ERROR Opening file: ") + file + "\r" + fault);
        --s.nperfiles;
        continue;
      }
      if (!Accept(k, directory, file, path, code, true)) --s.nperfiles;
      else s.Prf_Profiles[k].bank = b + 1;
    }
    Forget_Single_Bank(first);
  }
  if (s.nperfiles >= 1) qp::Release_Pattern_Arrays(s.PAT[s.nperfiles], s.nperfiles > 20 ? "DATA" : "RIETV");
  s.Uniform_Profiles = before == 0 && s.nperfiles > 1;
}

int Raw_Data_Cell_Count(std::string_view name) {
  int cells = 50;
  if (name.find(".pe5") != std::string_view::npos) cells = 70;
  if (name.find(".pa5o") != std::string_view::npos) cells = 20;
  return cells;
}

void Open_Raw_Data_File(std::string_view name_in, bool correct_efficiency) {
  Plotter_State& s = State();
  std::string name(name_in.substr(0, std::min<std::size_t>(name_in.size(), 250)));
  if (const std::size_t nul = name.find('\0'); nul != std::string::npos) {
    if (name.find_first_not_of(std::string(" \0", 2), nul) != std::string::npos) {
      qm::Show_Error_Box("Trying to select more than one file!");
      return;
    }
    name.resize(nul);
  }
  if (correct_efficiency) s.Use_Detector_Efficiencies = true;
  const int earlier = s.nperfiles;
  int n = s.nperfiles, ierr = -1;
  std::string message;
  Read_Raw_Detector_File(name, Raw_Data_Cell_Count(name), n, ierr, message, 200);
  if (ierr != 0) {
    qm::Show_Error_Box(message);
    s.nperfiles = earlier;
    return;
  }
  s.nperfiles = n;
  for (int k = earlier + 1; k <= n; ++k) {
    bool refused = true;
    std::string check;
    Check_Xspace_Loaded_Profile(s.PAT[k], s.Prf_Profiles[k], refused, check);
    if (refused) {
      qm::Show_Error_Box(Fit_Field(check, 200));
      s.nperfiles = earlier;
      return;
    }
  }
}

}  // namespace vistrell
