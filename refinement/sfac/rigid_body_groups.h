// Rigid-body groups of a rigid-body phase (Jbt 4): the groups formed from the atom labels, their
// frames, rotations and derivatives, the regenerated coordinates of their atoms, TLS tensors,
// centres of mass and the Z-matrix groups; the set-up run once per phase and cycle, its lighter
// twin of the global search, and the set-up listings.
//
// Angles are held in radians, Cartesian quantities in angstrom; matrices are m[row][column].
// Atoms, groups and phases keep the refinement's 1-based numbering (entry 0 unused).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "math/small_types.h"
#include "system/one_based.h"

namespace tarnvale {

using quellix::Mat3f;
using quellix::Vec3f;

inline constexpr int RB_Max_Atoms = 830;
inline constexpr int RB_Max_Groups = 90;
inline constexpr int RB_Max_Phases = 16;
inline constexpr int RB_Max_PAR = 1800;

// One rigid-body group; groups are numbered through all phases in order.
struct Rigid_Body_Group_Type {
  int Option = 0;            // nearest integer of P6 (0 made 1), -5..5; negative asks for listings
  std::string Label = "  ";  // Group_Label of the first atom
  int IPG = 0;               // 1: keep the centre of mass; a satellite's reference group
  int Ref_Group = 0, Ref_Atom1 = 0, Ref_Atom2 = 0;
  int First_Atom = 0;  // the atom (number in the run) that starts the group
  float Theta = 0.0f, Phi = 0.0f, Chi = 0.0f;
  Mat3f Rot{}, Rot_Chi{}, Full_Rot{};
  Mat3f D_Rot_Theta{}, D_Rot_Phi{}, D_Rot_Chi{};
  Mat3f Frame{};  // the frame of an option-3 group (columns x, y, z)
  Vec3f Origin{}, Ref_Pos1{}, Ref_Pos2{};
  float Mass = 0.0f;
  Vec3f Centre{};
  std::array<float, 6> T{}, L{};
  std::array<float, 9> S{};
  int Tls = 0;
  int TLS_Base = 0;  // k0 of the group's 21 phase parameters k0+1..k0+21 (TLS groups)
  int Z_Slot = 0;    // entry of Z_Group_List (Z-matrix groups)
};

// Z-matrix groups (|option| 4), numbered through all phases: first atom and atom count.
struct Z_Group_Entry {
  int First_Atom = 0;
  int Atom_Count = 0;
};

// The groups of the rigid-body phases and what their set-up derives for their atoms and phases.
struct Rigid_Body_State_Type {
  quellix::Slots<Rigid_Body_Group_Type, RB_Max_Groups> Rigid_Body_Groups{};

  // Per atom of the run.
  quellix::Slots<std::string, RB_Max_Atoms> Group_Label{};
  quellix::Slots<int, RB_Max_Atoms> Group_Position{};
  quellix::Slots<Vec3f, RB_Max_Atoms> Group_Cartesian{};
  quellix::Slots<Vec3f, RB_Max_Atoms> Group_Spherical{};
  // The atomic weight with which an atom entered its group's centre of mass (0 when it did not),
  // and the group whose centre it entered.
  quellix::Slots<float, RB_Max_Atoms> RB_Atom_Weight{};
  quellix::Slots<int, RB_Max_Atoms> RB_Atom_Centre_Group{};

  // Per phase: cumulative group count of phases 1..p, Z-matrix group count of p.
  quellix::Slots<int, RB_Max_Phases> Phase_Group_Count{};
  quellix::Slots<int, RB_Max_Phases> Phase_Z_Group_Count{};
  // Per phase, the cell matrices of the rigid-body frame (x along a): fractional to Cartesian
  // and its inverse, taken at each set-up from the phase's cell.
  quellix::Slots<Mat3f, RB_Max_Phases> RB_Cr_Orth{};
  quellix::Slots<Mat3f, RB_Max_Phases> RB_Orth_Cr{};

  // Z-matrix groups (|option| 4), numbered through all phases.
  quellix::Slots<Z_Group_Entry, RB_Max_Groups> Z_Group_List{};

  int TLS_Parameter_Base = 97;

  // The ".ort" listing of each phase: open on unit Orientation_Unit(phase) from the phase's first
  // set-up of a run until the structure factor has written it once.
  quellix::Slots<bool, RB_Max_Phases> Orientation_File_Open{};
  quellix::Slots<bool, RB_Max_Phases> Orientation_File_Written{};
};

inline Rigid_Body_State_Type Rigid_Body_State;

// Per phase, set once its rigid-body set-up has run.
inline quellix::Slots<int, RB_Max_Phases> Setup_Done_Flag{};

// Atomic weights of the centre-of-mass option (generated table).
struct Atomic_Weight_Entry {
  const char* Symbol;
  float Weight;
};
extern const std::array<Atomic_Weight_Entry, 98> Atomic_Weight_Table;

// The label's characters before its first digit (two, blank-padded; the first two characters
// when it has none) and the integer read list-directed from the first digit on (0 without a
// digit). Returns false when those characters do not read as an integer (number 0).
[[nodiscard]] bool Read_Number_Field(std::string_view text, std::string& prefix, int& number);

// Weight of a two-character symbol (upper-cased in place); not_found 1 when it is not listed.
void Get_Atomic_Weight(std::string& symbol, float& weight, int& not_found);

// The set-up of a rigid-body phase for its structure factors, once per phase and cycle.
// Every error stops the run with its message.
void Setup_TLS_Constraints(int pattern, int phase, int nat, int offset);

// The lighter set-up of the global search: groups, frames and regenerated coordinates of
// standard and satellite groups only.
void Check_Rigid_Body_Groups(int phase, int nat, int offset);

// The eigenvalues and eigenvectors of 100 T and of L in degree^2 of a group, to unit (and in
// the last cycle, value1 = value2, to unit2).
void List_TL_Diagonalization(std::string_view label, const std::array<float, 6>& t, const std::array<float, 6>& l,
                             int group, int unit, int unit2, int value1, int value2);

// Derivatives of the Cartesian offset of group atom a of group g with respect to the group's
// theta, phi, chi and the atom's three internal coordinates of its kind: d[p + 6 j], p = 0..5,
// j = 0..2 the Cartesian component.
void Get_Group_Atom_Derivative_Matrix(int g, int a, std::array<float, 18>& d);

// Rotations of a group from its angles: rot = Rz(phi) Ry(theta), rot_chi = Rz(chi), full_rot
// and its three derivatives.
void Build_Group_Rotations(Rigid_Body_Group_Type& group);

// Forgets what the previous run left: set-up flags, group counts and the ".ort" files.
void Reset_Rigid_Body_Run();

}  // namespace tarnvale
