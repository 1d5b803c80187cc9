// The molecule record with its per-atom arrays, its sizing, and the molecule module's error
// state shared by every routine that reads, converts or lists molecules.
//
// Texts are blank-padded to their fixed lengths (in brackets) once the record has been sized;
// a record that was never sized holds empty texts. Per-atom arrays are either all empty or all
// N_Atoms long, atom i at index i-1. Atom_Conn holds atom numbers counted from 1 (0: none).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "math/small_types.h"
#include "system/error_state.h"

namespace quellix::molecules {

inline constexpr std::size_t Molecule_Name_Length = 80;
inline constexpr std::size_t Atom_Label_Length = 20;
inline constexpr std::size_t Atom_Species_Length = 4;

struct Molecule_Type {
  std::string Name;  // [80]
  int N_Atoms = 0;
  bool In_Crystal = false;        // centre and orientation in a crystal are known
  bool Euler_Matrix_Set = false;  // Euler_Matrix was built from Angles_Type and Orient_Angles
  bool Connectivity_Set = false;  // Atom_Conn is a usable connectivity
  std::string Angles_Type;        // [1] "E" Euler, "P" polar
  std::string Coordinates_Type;   // [1] "C", "F", "S" or "Z"
  std::string Thermal_Type;       // [3] "T", "L", "S" in positions 1, 2, 3 when given
  Vec3f Centre{};                 // fractional
  Vec3f Centre_Mult{};
  Vec3i Centre_Code{};
  Vec3f Orient_Angles{};  // degrees
  Vec3f Orient_Mult{};
  Vec3i Orient_Code{};
  std::array<float, 6> T_Tensor{};  // 11, 22, 33, 12, 13, 23
  std::array<float, 6> T_Mult{};
  std::array<int, 6> T_Code{};
  std::array<float, 6> L_Tensor{};
  std::array<float, 6> L_Mult{};
  std::array<int, 6> L_Code{};
  Mat3f S_Tensor{};  // [i][j] is Sij
  Mat3f S_Mult{};
  Mat3i S_Code{};
  Mat3f Euler_Matrix{};  // orientation matrix, [row][column]

  std::vector<std::string> Atom_Label;    // [20]
  std::vector<std::string> Atom_Species;  // [4]
  std::vector<int> Atom_Aux_1;            // reserved, carried with the atom
  std::vector<std::array<int, 2>> Atom_Aux_2;
  std::vector<Vec3f> Atom_Coord;  // in the kind of Coordinates_Type
  std::vector<Vec3f> Atom_Coord_Mult;
  std::vector<Vec3i> Atom_Coord_Code;
  std::vector<float> Atom_Biso;
  std::vector<float> Atom_Biso_Mult;
  std::vector<int> Atom_Biso_Code;
  std::vector<float> Atom_Occ;
  std::vector<float> Atom_Occ_Mult;
  std::vector<int> Atom_Occ_Code;
  std::vector<int> Atom_Aux_3;
  std::vector<std::array<int, 10>> Atom_Aux_4;
  std::vector<std::array<int, 10>> Atom_Aux_5;
  std::vector<Vec3i> Atom_Conn;  // N1, N2, N3
};

// The module's error state: set by any failing routine, cleared only by Reset_Error_Molecules.
inline bool Molecule_Error = false;
inline std::string Molecule_Error_Message;

inline void Reset_Error_Molecules() { Clear_Error(Molecule_Error, Molecule_Error_Message); }
inline void Set_Molecule_Error(std::string_view text) { Set_Error(Molecule_Error, Molecule_Error_Message, text); }

// Empties the record to the blank record (texts blank, numbers zero, flags false, no atoms);
// with a positive count, sizes it for that many blank atoms (labels and species blank, every
// number zero).
void Allocate_Molecule_Arrays(Molecule_Type& molecule, int count = 0);

// Calls f on each of the seventeen per-atom arrays, so that code that reorders atoms moves
// every field of an atom together.
template <class Molecule, class F>
void For_Each_Atom_Array(Molecule& m, F&& f) {
  f(m.Atom_Label), f(m.Atom_Species), f(m.Atom_Aux_1), f(m.Atom_Aux_2), f(m.Atom_Coord), f(m.Atom_Coord_Mult);
  f(m.Atom_Coord_Code), f(m.Atom_Biso), f(m.Atom_Biso_Mult), f(m.Atom_Biso_Code), f(m.Atom_Occ);
  f(m.Atom_Occ_Mult), f(m.Atom_Occ_Code), f(m.Atom_Aux_3), f(m.Atom_Aux_4), f(m.Atom_Aux_5), f(m.Atom_Conn);
}

}  // namespace quellix::molecules
