// The run sequence of the indexing program, its screen lines and the listing's positions.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <utility>

#include "pravik.h"
#include "system/paths.h"
#include "system/units.h"
#include "strings/trimming.h"

namespace pravik {

namespace strings = quellix::strings;

namespace sys = quellix::system;

float Elapsed_Seconds() {
  const auto now = std::chrono::steady_clock::now();
  return std::chrono::duration<float>(now - Start_Time).count();
}

void Size_Work_Area(int lines) {
  if (lines <= Work.lines) return;
  // The larger table takes over the lists built so far with their capacity; the new lines' lists
  // start with room for Initial_List_Slots, those of the lines the searches take (the first
  // Max_Search_Lines) only: a list of a later line, which only the reviews of a solution fill,
  // grows when it is first filled, so that a file of many lines is not given the room of its
  // searches for every one of them.
  quellix::Table2<std::vector<Triple>> grown(lines, Levels);
  for (int level = 1; level <= Levels; ++level) {
    for (int j = 1; j <= Work.lines; ++j) grown(j, level) = std::move(Work.lists(j, level));
    for (int j = Work.lines + 1; j <= std::min(lines, Max_Search_Lines); ++j)
      grown(j, level).reserve(Initial_List_Slots);
  }
  Work.lists = std::move(grown);
  Work.lines = lines;
}

void Reset_Run_State() {
  sys::Discard_Pending_Outputs(Run_Outputs);
  Run_Outputs_Complete = false;
  Options = Indexing_Options_Type{};
  Lines = Powder_Lines_Type{};
  Work = Dichotomy_Work_Type{};
  Solution_Store = Solution_Store_Type{};
  Settings = Indexing_Settings_Type{};
  Passes = Pass_Plan{};
  IRF_Data = IRF_Data_Type{};
  User_Resolution = User_Resolution_Type{};
  Input_Name.clear();
  Base_Name.clear();
  candidate_merit = 0;
  accepted_solutions = 0;
  system_solution_count = 0;
  unrefined_flag = false;
  final_level_flag = true;
  Start_Time = std::chrono::steady_clock::now();
  float step = 0.4f;
  for (int level = 1; level <= 7; ++level) {
    Work.level_step[level] = step;
    step *= 0.5f;
  }
}

void Write_Screen_Line(std::string_view text) {
  if (Quiet_Screen) return;
  const std::string line = std::string(strings::Trim_Right_Blanks_Tabs_CR(text));
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

void Write_Listing_List(std::string_view text) { sys::Write_Record(Listing_Unit, " " + std::string(text)); }

long long Listing_Position() {
  sys::Flush_Unit(Listing_Unit);
  std::error_code error;
  const auto size = std::filesystem::file_size(sys::Native_Path(sys::Unit_File_Name(Listing_Unit)), error);
  return error ? 0 : static_cast<long long>(size);
}

void Write_Closing_Block() {
  Write_Listing("(/,2X,'REFERENCES ON THE METHOD :',/,2X,26('-'))");
  Write_Listing("(4X,'- Successive dichotomy: D. Louer and M. Louer, J. Appl. Cryst. 5 (1972) 271-275.')");
  Write_Listing("(4X,'- Figure of merit M(N): P. M. de Wolff, J. Appl. Cryst. 1 (1968) 108-113.')");
  Write_Listing("(4X,'- Figure of merit F(N): G. S. Smith and R. L. Snyder, J. Appl. Cryst. 12 (1979) 60-65.')");
}

std::string Base_Of(std::string_view input_name) {
  const std::string name = std::string(strings::Trim_Right_Blanks_Tabs_CR(input_name));
  const std::size_t separator = name.find_last_of("/\\");
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return name;
  return name.substr(0, dot);
}

namespace {

void Open_Output(int unit, const std::string& name) {
  sys::Open_Options options;
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  if (sys::Open_Unit(unit, sys::Add_Pending_Output(Run_Outputs, name), options) != 0) Report_File_Error(name, 0);
}

void Show_Banner() {
  Write_Screen_Line("");
  static const char* box[] = {
      "**********************************************", "**    Program PRAVIK06 (ver. 10 Nov. 2007)  **",
      "**   POWDER PATTERN INDEXING WITH THE       **", "**            DICHOTOMY METHOD              **",
      "**                                          **", "**                                          **",
      "**********************************************"};
  for (const char* line : box) Write_Screen_Line(std::string(7, ' ') + line);
  Write_Screen_Line("");
}

}  // namespace

void Open_Run_Files() {
  sys::Open_Options options;
  options.status = sys::File_Status::Old;
  options.action = sys::File_Action::Read;
  if (strings::Trim_Right_Blanks_Tabs_CR(Input_Name).empty() || !sys::File_Exists(Input_Name) ||
      sys::Open_Unit(Input_Unit, Input_Name, options) != 0) {
    // A folder or a device is named as what it is before the error of the opening.
    const std::string problem = sys::Input_File_Problem(Input_Name);
    if (!strings::Trim_Right_Blanks_Tabs_CR(Input_Name).empty() && problem != "does not exist" && !problem.empty())
      Write_Screen_Line(" => The input file " + Input_Name + " " + problem);
    Report_File_Error(Input_Name, 0);
  }
  Open_Output(Listing_Unit, Base_Name + ".ind");
  Open_Output(Table_Unit, Base_Name + ".ucp");
}

namespace {

int Run(int argc, char** argv) {
  // 1. The input name.
  if (argc >= 2) {
    std::string name = argv[1];  // a path, kept whole
    if (!name.empty() && (name.front() == '"' || name.back() == '"'))
      name = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string();
    Input_Name = name;
  } else {
    std::fputs(" => Please enter the name of the input file: ", stdout);
    std::fflush(stdout);
    std::string name;
    if (!std::getline(std::cin, name)) name.clear();
    Input_Name = std::string(strings::Trim_Right_Blanks_Tabs_CR(name));
  }
  // 2-3. Settings and banner.
  Locate_Settings_File();
  Show_Banner();
  // 4. Files.
  Base_Name = Base_Of(Input_Name);
  Open_Run_Files();
  // 5. Table title and screen names.
  Write_Table_Title_Lines();
  Write_Screen_Line("");
  Write_Screen_Line(" . input file        : " + Input_Name);
  Write_Screen_Line(" . output file       : " + Base_Name + ".ind");
  Write_Screen_Line(std::string(80, '-'));
  Write_Screen_Line("");
  Write_Screen_Line("");
  // 6-7. Store cleared, input read and prepared.
  Solution_Store.count = 0;
  accepted_solutions = 0;
  Read_Indexing_Input();
  Prepare_Observed_Lines();
  // 8-9. Passes.
  Search_Zero_Shift();
  Run_Search_Passes();
  // 10-11. Total time and closing block.
  const float time = Elapsed_Seconds();
  Write_Listing("(2X,'--- T O T A L   CALCULATION TIME : ',F10.3,' SEC')", time);
  Write_Screen_Line("");
  Write_Screen_Line(sys::Write_Format("(2X,'--- T O T A L   CALCULATION TIME : ',F10.3,' SEC')", time));
  Solution_Store.closing_start = Listing_Position();
  Write_Closing_Block();
  Solution_Store.closing_end = Listing_Position();
  // 12-13.
  Write_Ordered_Listing();
  sys::Close_Unit(Table_Unit);
  // 14.
  std::string file_name, directory;
  Split_Path(Input_Name, file_name, directory);
  Write_Screen_Line("");
  Write_Screen_Line(std::string(10, ' ') + " >>>>> PLEASE READ THE PRAVIK OUTPUT FILE: " + Base_Of(file_name) +
                    ".ind <<<<<");
  Write_Screen_Line("");
  Write_Screen_Line("");
  // 15-17.
  if (Show_Solution_Table() != 0) {
    Show_Best_Solution();
    if (Options.instrument_code >= 0) Create_Solution_Input_Files(Base_Name);
    Write_Cell_Summaries(Base_Name);
  }
  return Write_Settings_File() ? 0 : 1;
}

}  // namespace

int Run_Indexing(int argc, char** argv) {
  Reset_Run_State();
  const std::size_t failures = sys::Write_Failures().size();
  int status = 0;
  try {
    status = Run(argc, argv);
  } catch (const Run_Stop& stop) {
    status = stop.status;
  }
  std::fflush(stdout);
  // The listing and the tables are put in place only when everything of them was written.
  sys::Close_All_Units();
  const bool complete = status == 0 || Run_Outputs_Complete;
  if (complete && sys::Write_Failures().size() == failures && sys::Commit_Pending_Outputs(Run_Outputs)) return status;
  sys::Discard_Pending_Outputs(Run_Outputs);
  if (complete) {
    Write_Screen_Line(" ! ERROR WRITING THE OUTPUT FILES OF " + Base_Name +
                      ": THOSE OF AN EARLIER RUN ARE LEFT AS THEY WERE !");
    status = 1;
  }
  return status;
}

}  // namespace pravik
