// Atom and magnetic-atom records, the lists that hold them, and the atoms module's error state.
//
// Texts hold their text without trailing blanks; their fixed widths (in brackets) apply where
// they are written to files. Tensor components are in the order 11, 22, 33, 12, 13, 23.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "math/small_types.h"
#include "metrics/cell.h"
#include "system/error_state.h"

namespace quellix::atoms {

struct Atom_Type {
  std::string Label;        // [20]
  std::string Chem;         // [2] chemical symbol
  std::string Sfac_Symbol;  // [4] scattering-factor symbol
  char Wyckoff = '.';       // Wyckoff letter, "." when unknown
  bool Active = true;       // inactive atoms are left out of the expansion into the cell
  int Z = 0;
  int Mult = 0;
  Vec3f X{}, X_Std{}, X_Multiplier{};
  Vec3i X_Code{};
  float Occ = 0, Occ_Std = 0, Occ_Multiplier = 0;
  int Occ_Code = 0;
  float Biso = 0, Biso_Std = 0, Biso_Multiplier = 0;
  int Biso_Code = 0;
  std::string U_Type = "none";         // [4] "beta", "u_ij", "b_ij" or "none"
  std::string Thermal_Type = "isotr";  // [5] "isotr" or "aniso"
  std::array<float, 6> U{}, U_Std{};
  float Ueq = 0;
  std::array<float, 6> U_Multiplier{};
  std::array<int, 6> U_Code{};
  float Charge = 0;
  float Moment = 0;
  std::array<int, 5> Aux_Index{};  // kept for callers
  int Aux_Count = 0;
  std::array<float, 25> Free_Value{}, Free_Value_Multiplier{};
  std::array<int, 25> Free_Value_Code{};
  std::string Info = "None";  // [40]
};

struct Atom_List_Type {
  int Natoms = 0;
  std::vector<Atom_Type> Atom;  // entries 0 .. Natoms-1 in use
};

// Sets of Fourier coefficients of a magnetic atom: 12 sets of three components.
using Fourier_Sets = std::array<Vec3f, 12>;
using Fourier_Codes = std::array<Vec3i, 12>;

struct Mag_Atom_Type {
  std::string Label;  // [10]
  std::string Chem;
  std::string Sfac_Symbol;
  char Wyckoff = '.';
  bool Active = true;
  int Z = 0;
  int Mult = 1;
  Vec3f X{}, X_Std{}, X_Multiplier{};
  Vec3i X_Code{};
  float Occ = 0, Occ_Std = 0, Occ_Multiplier = 0;
  int Occ_Code = 0;
  float Biso = 0, Biso_Std = 0, Biso_Multiplier = 0;
  int Biso_Code = 0;
  std::string U_Type = "none";
  std::string Thermal_Type = "isotr";
  std::array<float, 6> U{}, U_Std{};
  float Ueq = 0;
  std::array<float, 6> U_Multiplier{};
  std::array<int, 6> U_Code{};
  float Charge = 0;
  float Moment = 0;
  std::array<int, 5> Aux_Index{};  // entry 1 (0-based): record of the <j0> form factor
  int Aux_Count = 0;
  std::array<float, 25> Free_Value{}, Free_Value_Multiplier{};
  std::array<int, 25> Free_Value_Code{};
  std::string Info;  // [40], blank by default
  int N_Sk = 0;      // Fourier-coefficient sets in use, 0 to 12
  std::array<int, 12> Imat{};
  Fourier_Sets Rk{}, Rk_Std{}, Rk_Derived{}, Rk_Derived_Std{}, Rk_Multiplier{};
  Fourier_Codes Rk_Code{};
  Fourier_Sets Ik{}, Ik_Std{}, Ik_Derived{}, Ik_Derived_Std{}, Ik_Multiplier{};
  Fourier_Codes Ik_Code{};
  // Spherical components (modulus, phi, theta in degrees) as read in a spherical moment frame.
  Fourier_Sets Spher_Rk{}, Spher_Ik{};
  std::array<float, 12> Mphask{}, Mphask_Std{}, Mphask_Multiplier{};
  std::array<int, 12> Mphask_Code{};
  // Basis-function coefficients, [coefficient][set].
  std::array<std::array<float, 12>, 12> Coef_BasF{}, Coef_BasF_Std{}, Coef_BasF_Multiplier{};
  std::array<std::array<int, 12>, 12> Coef_BasF_Code{};
  std::string Chi_Type = "none";  // [5]
  std::array<float, 6> Chi{}, Chi_Std{};
  float Chi_Eq = 0;
  std::array<float, 6> Chi_Multiplier{};
  std::array<float, 6> Chi_Code{};  // refinement codes held as reals
};

struct Mag_Atom_List_Type {
  int Natoms = 0;
  bool Field_Induced = false;
  float Applied_Field = 0;  // tesla
  Vec3f Field_Direction{0, 0, 1};
  std::vector<Mag_Atom_Type> Atom;
};

inline bool Atoms_Error = false;
inline std::string Atoms_Error_Message;
inline void Reset_Atoms_Error() { Clear_Error(Atoms_Error, Atoms_Error_Message); }

void Init_Atom(Atom_Type& a);
void Init_Mag_Atom(Mag_Atom_Type& a);
// Fresh list of n initialised atoms (Natoms = n as given, max(n, 0) records). The list's storage
// is filled again in place when it holds the records without being more than twice their size
// (a list read again), else it is given back and allocated anew. When the records cannot be
// allocated the list is left empty, and *fail is set; without fail the std::bad_alloc goes on to
// the caller, which would otherwise fill records that are not there.
void Allocate_Atom_List(int n, Atom_List_Type& list, bool* fail = nullptr);
// An empty list (Natoms 0, no records) that keeps its storage for the next Allocate_Atom_List.
void Clear_Atom_List(Atom_List_Type& list);
void Allocate_Mag_Atom_List(int n, Mag_Atom_List_Type& list, const float* field = nullptr,
                            const Vec3f* direction = nullptr);
// Releases the array; Natoms is left as it was.
void Deallocate_Atom_List(Atom_List_Type& list);
void Deallocate_Mag_Atom_List(Mag_Atom_List_Type& list);
void Copy_Atom_List(const Atom_List_Type& source, Atom_List_Type& target);
// Ueq of every atom from its six U values taken as U_ij.
void Set_Ueq_Of_Atoms(const metrics::Cell_Type& cell, Atom_List_Type& list);

// Binary atom-list block: the count, then 599 bytes per atom (no Wyckoff letter).
void Write_Atom_List_Binary(const Atom_List_Type& list, int unit);
// ok false at a read error or a count beyond what a block can hold.
void Read_Atom_List_Binary(Atom_List_Type& list, int unit, bool& ok);

}  // namespace quellix::atoms
