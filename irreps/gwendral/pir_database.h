// The database of physically irreducible representations (real matrix irreps of the 230 space
// groups, file PIR_data.txt): its tables, reader and fixed-column export, and the access to
// operator and irrep matrices (translation phases, lattice centring, multiplication-table test).
//
// Every failure sets PIR_Error_Flag and PIR_Error_Message and returns at once; callers test the
// flag right after the call. Records, operators and matrix rows and columns count from 1.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/one_based.h"

namespace gwendral {

inline constexpr int PIR_Max_Records = 10294;
inline constexpr int PIR_Max_Ops = 48;
inline constexpr int PIR_Max_Dim = 48;
// Capacities of the pools: 21875 k-vector arms, 125000 operators, 9 000 000 matrix entries.
inline constexpr std::size_t PIR_K_Pool_Capacity = 350000;
inline constexpr std::size_t PIR_Op_Pool_Capacity = 2000000;
inline constexpr std::size_t PIR_Code_Pool_Capacity = 9000000;

// A 4x4 operator matrix (d R | t ; 0 0 0 d), addressed m[row][column] from 0.
using PIR_Op_Matrix = std::array<std::array<int, 4>, 4>;
// A translation: numerators x, y, z and the denominator.
using PIR_Translation = std::array<int, 4>;
// Values of the free parameters of a k-vector.
using PIR_Parameters = std::array<double, 3>;

struct PIR_Database_Type {
  // Per record n (index n, entry 0 unused).
  quellix::Slot_Vector<int> Second_Integer, Dimension, Type_Code, Star_Size, K_Count, Op_Count, K_Offset;
  quellix::Slot_Vector<std::string> SG_Symbol, Irrep_Label;  // [10], [8]
  quellix::Slot_Vector<unsigned char> Special;
  // Per operator m and record n, both from 1: (m, n).
  quellix::Table2<int> Op_Offset, Code_Offset;
  quellix::Table2<PIR_Translation> Extra_Translation;
  // Pools in file order; the offsets above are 1-based starts in them.
  std::vector<std::int8_t> K_Pool, Op_Pool;
  std::vector<std::uint8_t> Code_Pool;
};
extern PIR_Database_Type PIR_Database;

inline bool PIR_Error_Flag = false;
inline std::string PIR_Error_Message;
inline void Reset_PIR_Error() {
  PIR_Error_Flag = false;
  PIR_Error_Message.clear();
}

// The values of the 17 matrix-entry codes (index 1..17).
extern const std::array<double, 18> PIR_Constants;

// Clears the tables (no record loaded).
void Clear_PIR_Database();

// Fills PIR_Database from PIR_data.txt, in `directory` (which ends with its separator) when
// given, else in the working directory. A missing file, an unreadable group after a header, an
// entry that is none of the constants, and records the tables cannot hold (number outside
// 1..10294, over 48 operators, dimension outside 1..48, no k-vector arm, an arm with a zero
// denominator of its constant part, a full pool) are errors: the tables are left cleared.
// End of file or an unreadable header group ends the load normally.
void Read_PIR_Data(std::optional<std::string_view> directory = std::nullopt);

// Writes the loaded records to PIR_data2.txt in the working directory, in fixed columns.
// Numbers that no record carried are left out, so that the file reads back.
void Write_PIR_Data2();

// The 4x4 matrix of operator `opnumber` of record `irnumber`.
void pir_data_unpack_operatormatrix(int irnumber, int opnumber, PIR_Op_Matrix& matrix);

// The stored matrix of the record for operator `opnumber` into the top-left d x d block of the
// nr x nr matrix (row-major, element (i, j) at (i-1)*nr + j-1); the rest is left unchanged.
void irr_data_unpack_irmatrix_pointoperator(int irnumber, int opnumber, double* matrix, int nr);

// Mode 1: x becomes the value of the code. Other modes: code becomes the first code whose value
// is within 1e-4 of x.
void pir_data_constant(int mode, std::uint8_t& code, double& x);

// The nr x nr phase matrix of the lattice translation `tvector` for the record.
void pir_data_get_irmatrix_translation(int irnumber, const PIR_Parameters& p, const PIR_Translation& tvector,
                                       double* matrix, int nr);

// The nr x nr matrix of the record's irrep for any operator of its space group.
void pir_data_get_irmatrix(int irnumber, const PIR_Parameters& p, const PIR_Op_Matrix& opmatrix, double* matrix,
                           int nr);

// Checks that the record's matrices multiply like its operators and three primitive lattice
// translations.
void pir_data_test_multiplication_table(int irnumber);

// The k-vector of arm `arm` (from 1) of a record for the parameters p; with `all_groups` every
// free-parameter group counts, a zero denominator taken as 1 in every group (the acceptance rule
// of the irreps block); without it only the constant part of a special irrep and the groups
// with a non-zero denominator of a general one (the phase rule).
std::array<double, 3> PIR_Arm_K_Vector(int irnumber, int arm, const PIR_Parameters& p, bool all_groups);

}  // namespace gwendral
