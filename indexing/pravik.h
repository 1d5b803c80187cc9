// The routines of the powder indexing program, by area.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "indexing_state.h"
#include "system/format_engine.h"

namespace pravik {

// ---- run sequence and screen (run_indexing.cpp)
// The whole run; `args` are the command-line arguments after the program name. The exit status.
int Run_Indexing(int argc, char** argv);
// Opens Input_Name for reading and the listing (.ind) and table (.ucp) of Base_Name for writing;
// a file that cannot be opened ends the run with its error report.
void Open_Run_Files();
// One screen line without its trailing blanks (an empty line for a blank text).
void Write_Screen_Line(std::string_view text);
// Listing output: one formatted write, and one list-directed record (a leading blank).
template <class... Args>
void Write_Listing(std::string_view format, const Args&... values) {
  quellix::system::Write_Format_To_Unit(Listing_Unit, format, values...);
}
void Write_Listing_List(std::string_view text);
// The listing position: the number of characters the listing file holds now.
long long Listing_Position();
// The total-time line and the closing block at the end of a run, with their positions.
void Write_Closing_Block();

// ---- text, file-name and error-report utilities (text_utils.cpp)
// The first non-comment line from the current position that holds the key (any case); the
// key is lower-cased, the line left-adjusted and lower-cased (`original`, when given, gets the
// left-adjusted line in its own case). False at the end of the file.
bool Find_Key_Line(int unit, std::string& key, std::string& line, std::string* original = nullptr);
// Directory (with its final separator, "/" or "\") and file name of a path.
void Split_Path(std::string_view path, std::string& file_name, std::string& directory);
// Left-adjusts the text in place; the number of blank-separated words (1 for a blank text).
int Count_Words(std::string& text);
// Shows the open (line 0) or read error of a file and ends the run with a non-zero status.
[[noreturn]] void Report_File_Error(std::string_view name, int line, const std::string* content = nullptr);
// A '/' before a number ends a record's values in free format, where "0.5/2" was 0.5 and the
// numbers after a lone '/' kept what they held: when `numbers` (the part of the record read as
// numbers) holds one, the run stops as above, naming the line and showing the record.
void Refuse_Hidden_Values(std::string_view name, int line, std::string_view numbers, std::string_view record);
// Ends the run with a non-zero status after showing the message.
[[noreturn]] void Fatal_Error(std::string_view message);
// The file name (without folder) of solution n of the table with its extension (".pcr"): the
// input's file name up to its first ".", "_" and n.
std::string Solution_File_Name(int n, std::string_view extension);

// ---- input (input_reader.cpp)
// The largest cell edge (AMAX, BMAX, CMAX) and volume (VOLMAX) a search takes, in A and A**3.
inline constexpr float Max_Cell_Edge = 200.0f;
inline constexpr float Max_Cell_Volume = 1.0e6f;
// The lowest figure of merit a printed solution needs is below what the listing's F5.1 field
// holds; one beyond any figure makes the search go through every system asked for in vain.
inline constexpr float Max_Figure_Of_Merit = 1000.0f;
// The searches take at most this many lines (N above it is lowered to it), so no more unindexed
// lines than that can be tolerated: a larger |N_IMP| is refused where it is read.
inline constexpr int Max_Search_Lines = 50;
void Read_Indexing_Input();
void Prepare_Observed_Lines();
// The 2-theta error of a line from its d error (kinds 3 and 4), degrees.
float Two_Theta_Error_From_D(float d, float d_error, float wave);
// Stops the run when line j is too short (or its error too wide) for the integer form of 1/d^2
// the search uses.
void Check_Scaled_Line(int j);
void Recompute_Line_Statistics();

// ---- solution table (solution_table.cpp)
void Write_Table_Title_Lines();
void Write_Table_Instrument_Line();
void Write_Table_Wave_Line();
void Write_Table_Headings();
// A solution row: the cell values, the system word, volume, zero shift, M, F, n and the lines of
// the figures of merit left unindexed.
void Write_Table_Row(const float cell[6], std::string_view word, float volume, float zero_shift, float merit_m,
                     float merit_f, int n, int imp);
int Show_Solution_Table();

// ---- zero point and passes (zero_shift.cpp)
struct Triclinic_Cursor;  // search sequence, below
struct Pass_Plan {
  int zero_mode = 0;
  int passes = 1;
  // 1..2, degrees 2-theta; a third pass, without shift, follows a search whose passes found no
  // cell inside the volume range (a list with no zero error gives pairs of chance near-ratios
  // only, whose shift is wrong).
  float shift[4] = {0, 0, 0, 0};
  // The pairs of lines in integer ratio of d that the shift of the passes fits (the larger
  // cluster's members) and those that fit without a shift (their own shift within EPS). When
  // no shift fits as many pairs, pass 1 searches the lines as they are and the shifts follow as
  // `deferred_passes` passes 2.. only when it lists no cell inside the volume range.
  int shift_pairs = 0, unshifted_pairs = 0;
  // Of the unshifted pairs, those exact to 1e-4 degree without a shift: with one, the lines as
  // they are come first whatever the clusters hold.
  int exact_pairs = 0;
  int deferred_passes = 0;
  int current = 1;  // the pass being searched
  // While a pass is begun: an earlier pass is set aside, its search not ended.
  bool others_set_aside = false;
  // The shift of the pass that found each row of the solution table, in row order: the table
  // gives only the shift refined from the shifted lines.
  std::vector<float> row_pass_shift;
  // The rows of the table whose cell volume lies inside VOLMIN..VOLMAX.
  int rows_in_volume_range = 0;
};
inline Pass_Plan Passes;
// Checks ZERO_search while the input is read (a too big value ends the run).
void Check_Zero_Search_Value();
void Search_Zero_Shift();
// The passes of a zero-point search all join the plan: after pass 1 without a shift, the deferred
// passes of the shifts found; after passes that all have a shift, one more without a shift (the
// shift of a list without a zero error fits chance near-ratios only).
void Plan_Search_Passes();
// A pass from its beginning: the input's limits, the lines as prepared with the pass's shift,
// then its searches, the triclinic windows within a share of boxes (0: all of them); true when
// the pass has ended.
bool Start_Search_Pass(int pass, long long triclinic_share, Triclinic_Cursor& triclinic);
// A whole pass.
void Run_Search_Pass(int pass);
// The passes of the run (search_passes.cpp). A single pass runs whole. The passes of a zero-point
// search take turns: each takes a share of its triclinic search's boxes, doubled at every round,
// and is set aside to be taken up again; the first pass that lists a cell inside VOLMIN..VOLMAX
// ends the search, and a pass that ends is not taken up again. A wrong shift, whose triclinic
// windows take minutes without a solution, thus costs the right one no more than its own share.
void Run_Search_Passes();
// The boxes of a pass's first share.
inline long long First_Share_Boxes = 1LL << 22;
// The listing's lines of the pass's zero-point shift.
void Write_Zero_Shift_Lines(int pass);

// ---- search sequence (search_sequence.cpp)
// A share of the triclinic search of one volume shell, for searches that take turns: its
// level-1 steps from `first_step` on, until the boxes walked reach `box_share` (0: no bound). A
// share ends only between steps and never once the shell has a solution. `iterations` and
// `final_level` carry the counters of the hypothesis under way from one share to the next.
struct Triclinic_Share {
  long long first_step = 0;
  long long box_share = 0;
  int iterations[9] = {};
  bool final_level = true;
  // Left by the search: whether it stopped at the end of its share (the shell not done), the
  // step to take up next, and the boxes walked.
  bool paused = false;
  long long next_step = 0;
  long long boxes = 0;
};
// The triclinic system of a pass: its volume windows in the order they are searched and how far
// the search of them has gone, for passes that take turns.
struct Triclinic_Window {
  float low = 0, high = 0;
  int Z = 0;  // the formula units of a window of density mode
};
struct Triclinic_Cursor {
  std::vector<Triclinic_Window> windows;
  std::size_t next = 0;   // the window under way, or the next to start
  Triclinic_Share share;  // of that window (its first step 0: the window not started)
  float cap_before = 0;   // the volume cap when that window started
};
// The searches of a pass: the harmonic check of its lines, its limits on the listing, the systems
// from cubic to monoclinic, then the triclinic windows within a share of boxes (0: all of them).
// True when the pass has ended; otherwise `triclinic` holds where Continue_Triclinic_Search takes
// it up.
bool Search_Crystal_Systems(int pass, long long triclinic_share, Triclinic_Cursor& triclinic);
bool Continue_Triclinic_Search(long long triclinic_share, Triclinic_Cursor& triclinic);
// The Q windows added to the Q of line M and of line N_all by the review of the lines.
inline float Review_Window_M = 0, Review_Window_All = 0;

// ---- progress lines (search/progress_lines.cpp)
void Print_Search_Heading(std::string_view name);
void Print_System_Heading(std::string_view name);
void Print_Search_Time(float time, std::string_view name);
void Print_Volume_Domain(float lower, float upper);
void Print_Monoclinic_Limits(float a, float b, float c);
void Print_Monoclinic_Extension(float a, float b, float c);
void Print_Iteration_Counts(const int* counts, int first, int last);
// Progress of the triclinic search within a volume window (shown at once): the hypothesis taken
// up, its rank in the order and the tolerance; the share of its first-level steps done.
void Print_Triclinic_Hypothesis(int hypothesis, int rank, int tolerance);
void Print_Triclinic_Progress(int hypothesis, int percent);
// The run's time, when the triclinic search has shown nothing for 10 s.
void Print_Triclinic_Still_Searching(int hypothesis, float seconds);
void Print_Solution_Line(float volume, int n, float m, float f, float mean_2t, int n_calc);

// ---- searches (search/)
void Search_Cubic(float a_start, float a_end, int n_steps);
void Search_Tetragonal_Hexagonal(float x_start, int n_a_steps, int n_c_steps, int sign);
void Search_Orthorhombic(float a_start, float b_start, float c_start, int n_a_steps, int n_b_steps, int n_c_steps);
// beta_max and beta_min in radians; windows 0..n of each length (a negative count gives none).
void Search_Monoclinic(float A_start, int nA, int nB, float C_start, int nC, float beta_max, float beta_min,
                       float b_start);
// One volume shell of the triclinic search; V_high is lowered to the volume cap (unless the
// exhaustive option is set). With a share, only that share of it.
void Search_Triclinic(float V_low, float& V_high, Triclinic_Share* share = nullptr);
// The volume test of a triclinic box (lower and upper bounds of A..F) for a shell and a cap.
bool Triclinic_Volume_Passes(const float lo[6], const float hi[6], float shell_low, float shell_high, float cap);
float Triclinic_Arc_Cosine(float x);
// The listing's separator after an accepted cell and the counter block at the end of a search.
void Write_Separator();
void Write_Iteration_Block(const int* counts);

// ---- refinement (refine/)
void Refine_Candidate_Cell(int system, int k, float unused);
// p holds k parameters (a* .. or a ..) in p[1..k]; writes the other description into cell[1..k].
// False on divergence.
bool Direct_From_Reciprocal(int system, int k, const float* p, float* cell);
void Reduce_Cell(float a, float b, float c, float alpha, float beta, float gamma, float& a_r, float& b_r, float& c_r,
                 float& alpha_r, float& beta_r, float& gamma_r, float& v_r);
// What the forecast below reads of the search's records, taken on the main thread so that
// forecasts can run while it refines: the index limits of the search and the cells of the store
// as its repeat test compares them. The store only grows during a search, so a forecast that
// rejects a cell with an earlier copy rejects it with the store as it is.
struct Forecast_Records {
  int index_limits[3][3] = {};
  std::vector<std::array<float, 6>> stored_cells;
};
Forecast_Records Current_Forecast_Records();
// The first pass of a triclinic cell's refinement tried on the calling thread's own records,
// writing nothing: `lists` (lines 1..N) are the candidates, T the count of unindexed lines that
// rejects the cell. For a cell that is not [0], or is [1], the system's first solution: whether
// the pass rejects the cell without a trace (no listing, nothing stored) and the unrefined flag it
// then leaves (-1 none).
struct Refinement_Forecast {
  bool rejected[2] = {false, false};
  int unrefined[2] = {-1, -1};
};
Refinement_Forecast Forecast_Triclinic_First_Pass(const float cell[6],
                                                  const quellix::Slot_Vector<std::vector<Triple>>& lists,
                                                  const Forecast_Records& records, int T);
// The records a refinement that rejects the cell in its first pass leaves, without running it.
void Take_Rejected_Refinement(int unrefined);
// Triclinic search cell handed back by the refinement.
inline float Search_D = 0, Search_E = 0, Search_F = 0;
inline float triclinic_direct_cell[6] = {0, 0, 0, 0, 0, 0};

// ---- solution store (refine/solution_store.cpp)
void Write_Ordered_Listing();
// The entries 1..count of the store in decreasing order of M, as the ordered listing takes them
// (the exchange sort of the listing's own order, equal values of M as it leaves them).
std::vector<int> Solutions_By_Merit();
// After the solution table on the screen: the solution of the highest figure of merit, by its
// row of the table (whose files carry its number); nothing without a stored solution.
void Show_Best_Solution();
// The row of the table of the solution of the highest figure of merit; 0 when none is stored.
int Best_Solution_Row();
// Of the solutions of a higher crystal system than that one, the row of the highest figure of
// merit among those of the highest symmetry; 0 when there is none.
int Higher_Symmetry_Row();
// The crystal system's word (trimmed) of the solution of a row of the table.
std::string Solution_System_Word(int table_row);
// The ordered listing's name for an input name.
std::string Ordered_Listing_Name(std::string_view input_name);
// `base` of an input name: up to the last "." of its file-name part.
std::string Base_Of(std::string_view input_name);

// ---- cell summaries for other programs (outputs/cell_summaries.cpp)
// One row of the solution table, read by its columns.
struct Table_Row {
  float cell[6] = {0, 0, 0, 0, 0, 0};
  std::string system;
  float volume = 0, zero_shift = 0, merit_m = 0, merit_f = 0;
  int n = 0;
  // Not in the table: the shift of the search pass that found the solution (Passes).
  float pass_shift = 0;
};
// False when the row's fields cannot be read or its system word is not one of the table's.
bool Read_Table_Row(const std::string& record, Table_Row& row);
// Passes over the table's header (six or seven lines); an unreadable header ends the run.
void Skip_Table_Header(int unit, const std::string& table);
// The summary file and the cell files of the solutions; `code` is the input name without its
// extension. Nothing when create_CRY_input_file is off.
void Write_Cell_Summaries(const std::string& code);
void Write_Solution_Cry_File(const std::string& path, int n, const Table_Row& row, const std::string& symbol);

// ---- control files of the solutions (outputs/control_files.cpp)
struct IRF_Data_Type {
  int radiation = 0, geometry = 0, profile = 0;
  std::array<float, 3> shape{}, asymmetry{}, wave{}, range{};
  std::array<float, 5> uvwxy{};
  float cthm = 0, psd = 0;
  bool resolution_line_read = false;
  bool opened = false;  // the file named could be opened
};
struct User_Resolution_Type {
  float U = 0, V = 0, W = 0;
  bool obtained = false;
};
struct PCR_Template_Type {
  int Job = 0, Npr = 0, Ilo = 0;
  float lambda1 = 0, Lambda2 = 0, Ratio = 0, Wdt = 0, Cthm = 0, AsyLim = 30.0f;
  float Scale = 0, Shape1 = 0, U = 0, V = 0, W = 0, X = 0, Y = 0, Asy3 = 0, Asy4 = 0;
};
inline IRF_Data_Type IRF_Data;
inline User_Resolution_Type User_Resolution;
void Read_IRF_File();
void Get_User_Resolution();
// The control files of the solutions; `code` is the input name without its extension. The
// question and the menu take their answers from the standard input (end of input: blank).
void Create_Solution_Input_Files(const std::string& code);
// False when the file cannot be created (the screen says so).
bool Write_Solution_PCR_File(const std::string& path, bool neutron_radiation, int instrument_choice,
                             const Table_Row& row, const std::string& space_group);

// One answer typed on the console after the question (on its line when `same_line`); end of
// input reads as a blank answer.
std::string Console_Answer(std::string_view question, bool same_line);
// The EXPO input file of a solution, after its dialogue (structure, space group, cell content).
void Write_EXPO_Input_File(const std::string& path, int instrument_choice, const Table_Row& row,
                           const std::string& symbol);

// ---- settings (outputs/settings_file.cpp)
void Locate_Settings_File();
void Read_Settings_File();
// False when the file cannot be written.
bool Write_Settings_File();

}  // namespace pravik
