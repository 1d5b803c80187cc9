// The records of an indexing run: run parameters, observed lines, the dichotomy work area, the
// solution store and the settings, one instance each for the whole run; and the run's stop.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "system/checked_files.h"
#include "system/one_based.h"

namespace pravik {

// File units of the run.
inline constexpr int Input_Unit = 7;
inline constexpr int Listing_Unit = 8;
inline constexpr int Table_Unit = 22;

// Single-precision constants of the program.
inline constexpr float Rad_To_Deg = 57.29578f;
inline constexpr float Deg_To_Rad = 0.01745329f;

// Thrown to end the run: status 0 for an orderly end (the store is full), non-zero for a fatal
// input or file error. The main routine turns it into the exit status.
struct Run_Stop {
  int status = 1;
};

// Run parameters under their input names, and the run state of the passes.
struct Indexing_Options_Type {
  std::string title;  // 64 characters
  int instrument_code = -99;
  bool wave_line_given = false;
  float lambda1 = 0, lambda2 = 0, ratio = 0;
  int N = 0, ITYPE = 0, JC = 0, JT = 0, JH = 0, JO = 0, JM = 0, JTR = 0;
  float AMAX = 0, BMAX = 0, CMAX = 0, VOLMIN = 0, VOLMAX = 0, BEMIN = 0, BEMAX = 0;
  float WAVE = 0, POIMOL = 0, DENS = 0, DELDEN = 0;
  float EPS = 0, FOM = 0;
  int N_IMP = 0;
  float ZERO_search = 0;
  int ZERO_refinement = 0, PRAVIK06_OPTION = 0, ISUP = 0;
  bool per_line_errors = false;  // EPS was 1.0: every data line gives its own error

  // Run state, set by the passes.
  int T = 1;
  float V_low = 0, V_high = 0, V_cap = 0;
  bool stepwise_tolerance = false;
  int density_mode = 1;
  int Z = 0;
  float first_parameter_start = 0, second_parameter_start = 0;
  int second_line_flag = 1;
  int monoclinic_first_stage = 1;
  float monoclinic_a_limit = 0;
  std::array<float, 3> previous_stage_limits{};
};

// The observed lines. Tables are 1-based (entry 0 unused) and hold every line read.
struct Powder_Lines_Type {
  int N_read = 0, N_all = 0, N = 0, M = 0;
  quellix::Slot_Vector<float> position_read, extra_2;                              // file order
  quellix::Slot_Vector<float> d, d_error, two_theta, two_theta_error, Q, Q_error;  // sorted order
  quellix::Slot_Vector<std::int32_t> Q_scaled, Q_window_scaled;
  float mean_two_theta_error = 0;
  float max_two_theta_error = 0;
  float volume_estimate = 0;
};

// One candidate index triplet.
struct Triple {
  int h = 0, k = 0, l = 0;
  bool operator==(const Triple&) const = default;
};

inline constexpr int Levels = 8;                // levels 1..7 of the searches, 8 the refinement's copy
inline constexpr int Initial_List_Slots = 200;  // a list grows beyond this when a line needs it

// The work area shared by all searches and the refinement. Candidate lists keep their capacity
// from box to box, so a search allocates only when a line needs more room than any before.
struct Dichotomy_Work_Type {
  int lines = 0;                                  // lines the lists have room for
  quellix::Table2<std::vector<Triple>> lists;     // (line, level): lines 1..lines, levels 1..8
  quellix::Slots<int, Levels> unindexed_count{};  // 0..8
  std::array<float, 4> remembered_cell{};
  quellix::Slots<float, Levels - 1> level_step{};
  // index_limit[axis][set]: axis 0 a (h), 1 b (k), 2 c (l); set 0 lines 1-5, 1 lines 1..M, 2 all
  int index_limit[3][3] = {};
  float q_scale = 1e8f;

  std::vector<Triple>& list(int line, int level) { return lists(line, level); }
  int count(int line, int level) { return static_cast<int>(lists(line, level).size()); }
};

// A solution as kept for the repeat test and the ordered listing.
struct Cell_Solution_Type {
  std::array<float, 6> cell{};
  float merit = 0;
  long long block_start = 0, block_end = 0;
  // Its row of the solution table, the n of its files <name>_n.pcr, <name>_n.cry (the table and
  // the files keep the order of listing; the ordered listing names the row of each block).
  int table_row = 0;
  int system = 0;  // 1 cubic, 2 tetragonal, 3 hexagonal, 4 orthorhombic, 5 monoclinic, 6 triclinic
};

// The solution table's words of the crystal systems 1..6.
inline constexpr const char* System_Words[7] = {"",         "Cubic   ", "Tetrag. ", "Hexag.  ",
                                                "Orthorh.", "Monocl. ", "Tricl.  "};

inline constexpr int Max_Solutions = 100;

struct Solution_Store_Type {
  int count = 0;
  quellix::Slots<Cell_Solution_Type, Max_Solutions> entry{};
  long long block_start0 = 0;
  long long closing_start = 0, closing_end = 0;
};

// The settings of the settings file.
struct Indexing_Settings_Type {
  std::string settings_path;
  bool create_PCR_input_file = false;
  bool pcr_choice_given = false;
  std::string irf_file;
  bool create_CRY_input_file = false;
  bool create_expo_input_file = false;
  std::string space_group, structure, cell_content;
};

// Module-level records of the run.
inline Indexing_Options_Type Options;
inline Powder_Lines_Type Lines;
inline thread_local Dichotomy_Work_Type Work;  // each thread its own: the triclinic search refines on its threads
inline Solution_Store_Type Solution_Store;
inline Indexing_Settings_Type Settings;

// Names of the run.
inline std::string Input_Name;  // as given
inline std::string Base_Name;   // the input name up to its last "." in the file-name part
// The listing, the table and the ordered listing, written under temporary names and put in
// place when the run ends with status 0, or with its ordered listing written (the early end of
// too many tolerated lines): a run stopped by an input or file error leaves those of an earlier
// run as they were.
inline quellix::system::Pending_Outputs Run_Outputs;
inline bool Run_Outputs_Complete = false;

// Screen lines are dropped while set (benchmarks).
inline bool Quiet_Screen = false;

// Refinement outcome and counters shared with the searches.
inline float candidate_merit = 0;
inline int accepted_solutions = 0;
inline int system_solution_count = 0;
inline bool unrefined_flag = false;
inline bool final_level_flag = true;

// Monotonic clock of the run: seconds since the lines were read and ordered.
inline std::chrono::steady_clock::time_point Start_Time = std::chrono::steady_clock::now();
float Elapsed_Seconds();

// Puts every record back to its state at program start (tests run several runs in one process).
void Reset_Run_State();

// Sizes the work area for `lines` lines (keeps lists already sized).
void Size_Work_Area(int lines);

}  // namespace pravik
