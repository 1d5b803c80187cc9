// The magnetic space-group database: its tables (all 1651 Shubnikov groups in the BNS and, for
// groups with anti-translations, the OG setting), the reader of its text file, the binary cache
// and the listings of one group.
//
// The tables are held compactly: each group keeps lists sized by the counts of the file, the
// file's bounds (96 operators, 6 lattice translations, 27 sites of 96 positions) being checked
// on reading. Fractions are integer numerators over a common integer denominator; matrices are
// addressed m[row][column] (the file lists them column by column).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/small_types.h"
#include "system/one_based.h"

namespace quellix::magnetic {

inline constexpr int MagDB_Num_Groups = 1651;
inline constexpr int MagDB_Num_Point_Ops = 48;
inline constexpr int MagDB_Num_Hex_Point_Ops = 24;
inline constexpr int MagDB_Max_Ops = 96;
inline constexpr int MagDB_Max_Lattice = 6;
inline constexpr int MagDB_Max_Sites = 27;
inline constexpr int MagDB_Max_Positions = 96;

struct DB_Point_Op {
  std::string Label;  // [8]
  std::string Xyz;    // [10]
  Mat3i Matrix{};
  bool operator==(const DB_Point_Op&) const = default;
};

// One operator as listed: point operator, translation Shift/Denom, time reversal +1 or -1.
struct DB_Operator {
  int Point = 0;
  Vec3i Shift{};
  int Denom = 1;
  int Reversal = 1;
  bool operator==(const DB_Operator&) const = default;
};

struct DB_Translation {
  Vec3i Shift{};
  int Denom = 1;
  bool operator==(const DB_Translation&) const = default;
};

// One Wyckoff position: x = Coord (x,y,z) + Shift/Denom, moment = Moment (mx,my,mz).
struct DB_Position {
  Vec3i Shift{};
  int Denom = 1;
  Mat3i Coord{};
  Mat3i Moment{};
  bool operator==(const DB_Position&) const = default;
};

struct DB_Site {
  int Positions = 0;
  int Multiplicity = 0;
  char Letter = ' ';
  std::vector<DB_Position> BNS;
  std::vector<DB_Position> OG;  // type 4 only
  bool operator==(const DB_Site&) const = default;
};

struct DB_Group {
  std::array<int, 2> BNS_Parts{};
  std::string BNS_Number;  // [12]
  std::string BNS_Symbol;  // [14]
  std::array<int, 3> OG_Parts{};
  std::string OG_Number;  // [12]
  std::string OG_Symbol;  // [14]
  int Mag_Type = 0;
  // Type 4: x_OG = BNS_To_OG_Matrix x_BNS + BNS_To_OG_Shift / BNS_To_OG_Denom.
  Mat3i BNS_To_OG_Matrix{};
  Vec3i BNS_To_OG_Shift{};
  int BNS_To_OG_Denom = 1;
  int Op_Count = 0;  // shared by both settings
  std::vector<DB_Operator> BNS_Ops;
  std::vector<DB_Operator> OG_Ops;
  int BNS_Lat_Count = 0;  // the three basis translations first, then the centrings
  std::vector<DB_Translation> BNS_Lat;
  int OG_Lat_Count = 0;
  std::vector<DB_Translation> OG_Lat;
  int Site_Count = 0;  // the general position first
  std::vector<DB_Site> Sites;
  bool operator==(const DB_Group&) const = default;
};

struct Magnetic_Database_Tables {
  std::array<DB_Point_Op, MagDB_Num_Point_Ops> Point_Op;
  std::array<DB_Point_Op, MagDB_Num_Hex_Point_Ops> Hex_Point_Op;
  quellix::Slot_Vector<DB_Group> Groups;  // groups 1..MagDB_Num_Groups once the tables are loaded
  bool operator==(const Magnetic_Database_Tables&) const = default;
};

// ---- Module state ------------------------------------------------------------------------------
inline bool MagDB_Allocated = false;
// True only after a complete, validated load (text file or cache) into the tables.
inline bool MagDB_Loaded = false;
inline bool Err_MagDB = false;
inline std::string Err_MagDB_Mess;   // [256]
inline bool MxMyMz_Listing = false;  // listings write moment parts as mx,my,mz
inline Magnetic_Database_Tables MagDB;

inline constexpr std::size_t MagDB_Message_Length = 256;

// Creates the 1651 group entries (empty) when the tables do not exist yet.
void Create_Magnetic_Database_Tables();
// Releases the tables when they exist.
void Free_Magnetic_Database_Tables();

// Reads %TARNVALE%\Docs\magnetic_data.txt into the tables, or Docs/magnetic_data.txt of the
// suite directory given. Failures (no variable, no file, a numbering fault, a value that cannot
// be read, a count beyond the bounds, an early end) set Err_MagDB and its message and leave
// MagDB_Loaded false.
void Load_Magnetic_Database_Text(std::optional<std::string_view> suite = std::nullopt);

// The cache file: the tables in the byte layout of the text file, behind a version mark and a
// checksum. The default path is magnetic_data.bin in the working directory.
inline constexpr std::string_view MagDB_Cache_Name = "magnetic_data.bin";
inline constexpr int MagDB_Cache_Version = 1;
// Writes the loaded tables to the cache; failures set Err_MagDB.
void Write_Magnetic_Database_Cache(std::string_view path = MagDB_Cache_Name);
// Reads a cache into the tables (created when needed). A missing file, another version, a
// checksum or bound fault sets Err_MagDB and leaves MagDB_Loaded false.
void Read_Magnetic_Database_Cache(std::string_view path = MagDB_Cache_Name);
// Loads the tables once: nothing when they are loaded; else the cache when it is valid,
// otherwise the text file (then writing the cache when a cache path is given).
void Load_Magnetic_Database(std::optional<std::string_view> cache_path = std::nullopt);

}  // namespace quellix::magnetic
