// The optimizer's model for the length of a run: the structure, the bond-valence atom list, the
// observations (reflections, powder groups, profile points), the cost-term selection and the
// by-products of the last cost evaluation, shared by the readers, the cost function and the
// writers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "atoms/atom_types.h"
#include "bondvalence/bv_atom_list.h"
#include "math/small_types.h"
#include "metrics/cell.h"
#include "reflections/reflection_types.h"
#include "spacegroups/spg_types.h"

namespace varcosin {

using quellix::Mat3f;
using quellix::Vec3f;
using quellix::Vec3i;

inline constexpr int N_Cost_Terms = 12;

// Selection, weights and settings of the twelve cost terms C0 .. C11.
struct Cost_Function_Parameters_Type {
  std::array<int, N_Cost_Terms> Term_Selected{};
  std::array<float, N_Cost_Terms> Term_Weight{};
  std::array<float, N_Cost_Terms> Term_Value{};
  float Dmax = 3.2f;
  float Coord_Norm = 0.0f;
  std::string Rad_Type = "NUC";
  float Cost_Lambda = 0.0f;
  int Max_Coor = 0;
  int N_Bump = 0;
  std::vector<std::string> Bump_Species1, Bump_Species2;  // [2] chemical symbols
  std::vector<float> Bump_Dmin;
  std::vector<int> Bump_Power;
  bool Error = false;
  std::string Message;  // [132]
};
inline Cost_Function_Parameters_Type Cost_Function_Parameters;

// One powder observation: Gobs = sum of |F| over its member reflections.
struct Observation_Group_Type {
  int N = 0;
  std::vector<Vec3i> H;   // indices as read
  std::vector<int> Code;  // sixth item of each line
  std::vector<int> P;     // position of each member in the reflection list (from 0)
  float Gobs = 0.0f;
  float SGobs = 0.0f;
};
struct Observation_List_Type {
  int NGroups = 0;
  std::vector<Observation_Group_Type> Group;
};

// One point of an observed powder profile with the reflections that reach it.
struct Profile_Point_Type {
  float Yobs = 0.0f;
  float Ycal = 0.0f;
  float Var = 0.0f;
  float Two_Theta = 0.0f;
  int H1 = 0;            // first contributing reflection (from 0)
  std::vector<float> F;  // one profile factor per contributing reflection
};

// ---- The structure --------------------------------------------------------------------------
inline quellix::metrics::Cell_Type Cell;
inline quellix::spacegroups::Spg_Type SpG;
inline quellix::atoms::Atom_List_Type A;
inline quellix::bondvalence::BV_Atom_List_Type Ac;

// ---- Observations ---------------------------------------------------------------------------
inline quellix::reflections::Reflection_List_Type Hkl;
inline Observation_List_Type Obs_Groups;
inline float Sum_Obs = 0.0f;
inline float Obs_Lambda = 0.0f;
inline std::vector<float> Obs_Two_Theta;
inline bool Obs_Read_Error = false;
inline std::string Obs_Read_Message;  // [256]
inline std::vector<Profile_Point_Type> Profile_Points;
inline int Profile_Points_Given = 0;  // points announced by the profile file
inline float Profile_Sum_Yobs = 0.0f;
inline float Profile_Mean_Var = 0.0f;
inline bool Weighted_Profile = false;
inline int Weight_Scheme = 0;

// ---- By-products of the last cost evaluation --------------------------------------------------
inline int Moved_Atom = -1;  // from 0; -1 after a full evaluation
inline float Scale_Factor = 1.0f;

}  // namespace varcosin
