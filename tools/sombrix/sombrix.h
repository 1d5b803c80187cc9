// Sombrix: the propagation vector k of a modulated structure from the positions of satellite
// peaks of a powder pattern, given the parent cell and lattice centring. The keyword input file
// (.sat) is read into the run settings and the observations; the search tries 90 special
// vectors, then a regular grid of k, keeping the best solutions by R-factor; everything is
// reported in the results file (.kup) and on the screen.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sombrix {

inline constexpr int Max_Observations = 80;
inline constexpr int Max_Parents = 50000;
inline constexpr int Max_Candidates = 24;
inline constexpr int Max_Solutions = 6000;
// Points of the grid of general k-vectors searched at most (about 270 divisions on each axis).
inline constexpr long long Max_Grid_Points = 20000000;
inline constexpr int Special_Vector_Count = 90;

enum class Output_Level { Long, Short, None };

struct Satellite_Search_Type {
  std::string title = std::string(132, ' ');
  int solutions_kept = 10;  // NSOL
  float wavelength = 1.0f;
  float tolerance = 0.3f;
  float dtt1 = 0.0f;
  bool constant_wavelength = true;
  bool time_of_flight = false;
  int harmonic = 0;
  int lattice = 1;  // 1 P, 2 R, 3 F, 4 I, 5 C, 6 A, 7 B
  std::array<float, 6> cell{};
  std::array<float, 6> k_range{0, 1, 0, 1, 0, 1};
  std::array<int, 3> divisions{200, 200, 200};
  Output_Level output = Output_Level::Short;
  bool commensurate_only = false;
};

// Observations 1..n at index 0..n-1.
struct Satellite_List_Type {
  int n = 0;
  std::array<float, Max_Observations> value{};
  std::array<float, Max_Observations> x_obs{};
  std::array<float, Max_Observations> S_obs{};
  std::array<float, Max_Observations> dS{};
  float expected_R = 0.0f;
  float threshold = 0.0f;
};

struct Solution {
  std::array<float, 3> k{};
  float R = 30.0f;
};

// ---- module state --------------------------------------------------------------------------
inline Satellite_Search_Type Search;
inline Satellite_List_Type Satellites;
inline std::string Input_File;  // without trailing blanks
inline std::string Results_File;
inline constexpr int Screen_Unit = 6;
inline constexpr int Results_Unit = 2;

// Parents (generation order), calculated positions (2 x Max_Parents places, for a harmonic
// block), candidate table, best list and the saved best: sized once, never in the search loops.
struct Search_State {
  int parents = 0;
  std::array<int, 3> hkl_max{};
  std::vector<std::array<int, 3>> hkl;
  std::vector<float> h, k, l;  // the parents as reals, for the length loop
  std::vector<float> S_cal;
  std::array<int, Max_Observations> count{};
  std::array<std::array<int, Max_Candidates>, Max_Observations> candidate{};
  std::vector<Solution> best;
  bool saved = false;
  std::array<int, Max_Observations> saved_count{};
  std::array<std::array<int, Max_Candidates>, Max_Observations> saved_candidate{};
  std::vector<float> saved_S_cal;
  long long found = 0, accepted = 0, visited = 0;
  int short_counter = 0;
  int best_special = 0;
  float best_special_R = 30.0f;
  // Reciprocal metric for lengths.
  float G11 = 0, G22 = 0, G33 = 0, G12 = 0, G13 = 0, G23 = 0;
};
inline Search_State State;

extern const std::array<std::array<float, 3>, Special_Vector_Count> Special_Vectors;

// Input and results names from the first argument (empty: asked on the screen).
void Set_File_Names(std::string_view argument);

// Reads Input_File; error is 0 on success, 1 when an error was reported on the screen. Writes
// the input summary to the results unit.
void Read_Satellite_Input(int& error);

// Sets the reciprocal metric and the parent reflections of the cell and lattice code.
void Generate_Parents();
// S_cal of every parent for the trial k, and with harmonic order m != 0 a second block for m k.
void Calc_Satellite_Positions(const std::array<float, 3>& k, int m);
// The candidate table for the first `positions` calculated positions; false when an
// observation has none.
bool Match_Satellites(int positions);
// R-factor in percent over the first n observations.
float Calc_Satellite_R_Factor(int n);
// Inserts a solution into the best list; strict_first asks for R below the first entry's R to
// take the first place (special vectors), otherwise not above it (grid points).
void Insert_Best_Solution(const std::array<float, 3>& k, float R, bool strict_first, int positions);
// Clears the best list and the counters.
void Reset_Search();

void Search_Propagation_Vector();

int Sombrix_Main(int argc, char** argv);

}  // namespace sombrix
