// Magnetic space-group records, the propagation-vector description of magnetic symmetry and the
// error state of the magnetic-symmetry code.
//
// Text fields hold their text without trailing blanks; their declared widths are given in
// brackets. Matrices are addressed m[row][column].
#pragma once

#include <array>
#include <complex>
#include <string>
#include <string_view>
#include <vector>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"
#include "system/error_state.h"

namespace quellix::magnetic {

using spacegroups::Symmetry_Operator_Type;

// The action of one magnetic operator on a moment.
struct Moment_Operator_Type {
  // Matrix applied to the moment components: for a group of the database the rotation times its
  // determinant (a moment is an axial vector), times -1 with time reversal.
  Mat3i Rot{};
  // Time-reversal sign (+1 or -1) for a magnetic space group; in the propagation-vector
  // description a phase in units of 2 pi applied to the Fourier component.
  float Phase = 0;
};

// One magnetic (Shubnikov) space group with its operators and what a magnetic CIF file adds.
struct Magnetic_Space_Group_Type {
  int Shubnikov_Number = 0;  // 1..1651 for a group of the database, else 0
  std::string BNS_Number;    // [15]
  std::string OG_Number;     // [15]
  std::string BNS_Symbol;    // [34]
  std::string OG_Symbol;     // [34]
  std::string PG_Symbol;     // [34] magnetic point group
  int Mag_Type = 0;          // 1 colourless, 2 grey, 3 black-white, 4 with anti-translations
  int Parent_Number = 0;
  std::string Parent_Symbol;  // [20]
  bool Standard_Setting = false;
  bool MxMyMz_Notation = false;  // moment texts as mx,my,mz instead of u,v,w
  bool Magnetic_Cell = true;
  bool Moment_Constraints = false;
  std::string Parent_Transform;   // [80] "a,b,c;0,0,0" form
  std::string Trn_From_Parent;    // [80]
  std::string Trn_To_Standard;    // [80]
  std::string Trn_From_Standard;  // [80]
  std::string Crystal_System;     // [12]
  std::string Lattice_Symbol;     // [3]
  std::string Lattice_Type;       // [4]
  int Num_Lat = 0;                // centring translations, the null one included
  int Num_ALat = 0;               // anti-centring translations
  std::vector<Vec3f> Latt;
  std::vector<Vec3f> Anti_Latt;
  std::string Centre_Text;  // [80]
  int Centred = 0;          // meaning depends on the routine that filled the record
  Vec3f Centre_Coord{};
  int Num_Ops = 0;  // coset representatives of the centring translations
  int Multip = 0;   // all operators
  int Num_Kv = 0;
  int Num_Irreps = 0;
  std::vector<int> Irrep_Dim;
  std::vector<int> Small_Irrep_Dim;
  std::vector<int> Irrep_Modes;
  std::vector<std::string> Irrep_Id;         // [15] each
  std::vector<std::string> Irrep_Direction;  // [20] each
  std::vector<std::string> Irrep_Action;     // [20] each
  std::vector<std::string> Kv_Label;         // [15] each
  std::vector<Vec3f> Kv;
  std::vector<std::string> Symop_Symb;  // [40] each, such as "-x+1/2,y,-z"
  std::vector<Symmetry_Operator_Type> Symop;
  std::vector<std::string> MSymop_Symb;  // [40] each, "mx,my,mz" or "u,v,w" form
  std::vector<Moment_Operator_Type> MSymop;
};

inline constexpr int Max_K_Irreps = 4;
inline constexpr int Max_K_Vectors = 12;
inline constexpr int Max_K_Basis = 12;
inline constexpr int Max_K_Operators = 48;
inline constexpr int Max_K_Centrings = 4;

// Basis functions of one irreducible representation: [operator][basis function][component].
using Basis_Block = std::array<std::array<std::array<std::complex<float>, 3>, Max_K_Basis>, Max_K_Operators>;

// Magnetic symmetry in the propagation-vector description.
struct Magnetic_Symmetry_K_Type {
  std::string Model_Name;    // [31]
  std::string Moment_Frame;  // [15] "Crystal_Frame" or "Spherical_Frame"
  std::string BNS_Number;    // [15]
  std::string OG_Number;     // [15]
  std::string BNS_Symbol;    // [34]
  std::string OG_Symbol;     // [34]
  int Mag_Type = 0;
  int Parent_Number = 0;
  std::string Parent_Symbol;  // [20]
  char Lattice = ' ';         // P, A, B, C, I, R or F
  int Num_Irreps = 0;         // 0: magnetic matrices; else basis functions
  std::array<int, Max_K_Irreps> Irrep_Dim{};
  std::array<int, Max_K_Irreps> Small_Irrep_Dim{};
  std::array<int, Max_K_Irreps> Irrep_Modes{};
  std::array<std::string, Max_K_Irreps> Irrep_Id;         // [15]
  std::array<std::string, Max_K_Irreps> Irrep_Direction;  // [20]
  std::array<std::string, Max_K_Irreps> Irrep_Action;     // [20]
  int Num_MSym = 0;                                       // magnetic matrices per crystallographic operator
  int Centred = 0;                                        // 2: centric crystallographic group with -1 at the origin
  int MCentred = 0;                                       // 2: centric magnetic structure
  int Num_Kv = 0;
  std::array<Vec3f, Max_K_Vectors> Kv{};
  int Num_Lat = 0;
  std::array<Vec3f, Max_K_Centrings> Ltr{};
  int Num_Ops = 0;
  int Multip = 0;
  // Basis functions per representation; negative: basis functions with imaginary parts.
  std::array<int, Max_K_Irreps> Num_Basis{};
  // [representation][basis function]: 0 real coefficient, 1 purely imaginary.
  std::array<std::array<int, Max_K_Basis>, Max_K_Irreps> Basis_Kind{};
  std::array<Basis_Block, Max_K_Irreps> Basis{};
  std::vector<std::string> Symop_Symb;  // [40] each
  std::vector<Symmetry_Operator_Type> Symop;
  // [operator][magnetic matrix]
  std::vector<std::vector<std::string>> MSymop_Symb;  // [40] each
  std::vector<std::vector<Moment_Operator_Type>> MSymop;
};

// ---- Module state ------------------------------------------------------------------------------
inline bool Err_Magnetic = false;
inline std::string Err_Magnetic_Mess;  // [150]

// Lowers the flag and blanks the message.
inline void Reset_Error_Magnetic() { Clear_Error(Err_Magnetic, Err_Magnetic_Mess); }
// Raises the flag with a message (cut at 150 characters).
inline void Set_Error_Magnetic(std::string_view text) { Set_Error(Err_Magnetic, Err_Magnetic_Mess, text); }

// Numbers, symbols, flags, transformation texts and Multip/Num_Kv to their cleared values;
// operators, centrings and the other counts stay as they were.
void Clear_Magnetic_Group(Magnetic_Space_Group_Type& group);
// Every scalar of the propagation-vector record to its initial value; the lists stay.
void Clear_Magnetic_Symmetry_K(Magnetic_Symmetry_K_Type& record);

}  // namespace quellix::magnetic
