// The space-group record, its operators and Wyckoff part, the module state of the space-group
// code and the binary block of a record.
//
// Text fields hold their text without trailing blanks; the binary block writes them at their
// fixed widths (in brackets below), blank-padded.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "math/small_types.h"
#include "system/error_state.h"

namespace quellix::spacegroups {

// Limits of the record and of the module's work storage.
inline constexpr int Max_Wyckoff_Orbits = 26;
inline constexpr int Max_Orbit_Positions = 48;
inline constexpr int Max_Centring_Vectors = 192;
inline constexpr int Max_Work_Operators = 384;
// Largest operator count a record can hold: 48 point operations times the most centrings.
inline constexpr int Max_Group_Operators = 48 * Max_Centring_Vectors;

// Maps a fractional position r to Rotation r + Translation.
struct Symmetry_Operator_Type {
  Mat3i Rotation{};
  Vec3f Translation{};
};

// The texts of Positions past Num_Positions are blank: whoever fills the list counts it in
// Num_Positions, and Reset_Spg clears only the listed texts.
struct Wyckoff_Orbit_Type {
  int Multiplicity = 0;                                    // Num_Positions x Num_Centrings
  int Num_Positions = 0;                                   // positions listed, centring copies excluded
  std::string Representative;                              // [40]
  std::array<std::string, Max_Orbit_Positions> Positions;  // [40] each; the first is the table's
};

// The Max_Wyckoff_Orbits orbits of a Wyckoff set, read and written like an array. The orbits
// (some 40 KB of texts) are shared between copies of a set until one of them is changed: the
// first access through a non-const set gives that set its own orbits. A set that has never
// been written holds default orbits. A set may be handed a source instead of orbits: the orbits
// are then made from it at the first access of any kind, once for all the copies that share it
// (so even a read may take the time of making them; as the rest of the module, not for use from
// several threads at once).
class Wyckoff_Orbit_Array {
 public:
  using Array = std::array<Wyckoff_Orbit_Type, Max_Wyckoff_Orbits>;

  // What makes the orbits of a set when they are first needed.
  class Source {
   public:
    virtual ~Source() = default;
    // Writes the orbits into a set holding default orbits.
    virtual void Fill(Wyckoff_Orbit_Array& orbits) const = 0;

   protected:
    // Forgets the orbits made, for a source given new inputs while no set holds it.
    void Reset() {
      filled_ = false;
      made_.reset();
    }

   private:
    friend class Wyckoff_Orbit_Array;
    mutable bool filled_ = false;
    mutable std::shared_ptr<Array> made_;
  };

  const Wyckoff_Orbit_Type& operator[](std::size_t i) const { return Read()[i]; }
  Wyckoff_Orbit_Type& operator[](std::size_t i) { return Write()[i]; }
  Array::const_iterator begin() const { return Read().begin(); }
  Array::const_iterator end() const { return Read().end(); }
  Array::iterator begin() { return Write().begin(); }
  Array::iterator end() { return Write().end(); }
  static constexpr std::size_t size() { return Max_Wyckoff_Orbits; }

  const Array& Read() const {
    if (source_) Realise();
    return data_ ? *data_ : Default_Orbits();
  }
  // The set's own orbits, copied from the shared ones first when another set holds them too.
  Array& Write();
  // Back to default orbits: orbits of this set alone keep their storage, their listed texts
  // (and every orbit's counts) cleared; shared orbits and a source are let go.
  void Clear();
  // The orbits are to be made from source at their first access (the set's own orbits, if
  // any, are cleared first).
  void Make_From(std::shared_ptr<const Source> source);

 private:
  static const Array& Default_Orbits();
  // Takes the orbits of the source, made now if no copy made them before.
  void Realise() const;
  mutable std::shared_ptr<Array> data_;
  mutable std::shared_ptr<const Source> source_;
};

struct Wyckoff_Set_Type {
  int Num_Orbits = 0;
  Wyckoff_Orbit_Array Orbits;
};

struct Spg_Type {
  int Group_Number = 0;
  std::string HM_Symbol;        // [20]
  std::string Hall_Symbol;      // [16]
  std::string Gen_Hall_Symbol;  // [90], not in the binary block
  std::string Crystal_System;   // [12]
  std::string Laue_Class;       // [5]
  std::string Point_Group;      // [5]
  std::string Setting_Choice;   // [5]
  std::string Setting_Type;     // [90]
  bool Hexagonal_Axes = false;
  char Lattice_Type = ' ';     // P, A, B, C, I, R, F or Z
  std::string Lattice_Symbol;  // [2]
  int Num_Centrings = 0;
  std::vector<Vec3f> Centring_Vectors;  // Num_Centrings entries, the first (0,0,0)
  std::string Centring_Text;            // [51]
  std::string Centre_Text;              // [80]
  int Centre_Code = 0;                  // 0 centric away from the origin, 1 acentric, 2 centric at origin
  Vec3f Centre_Coord{};
  int Num_Reduced_Ops = 0;
  int Multiplicity = 0;
  int Num_Generators = 0;
  std::vector<Symmetry_Operator_Type> Operators;  // Multiplicity entries, identity first
  std::vector<std::string> Operator_Texts;        // [50] each
  Wyckoff_Set_Type Wyckoff;
  std::array<Vec3f, 2> Asym_Unit{};  // lower limits of x, y, z; upper limits
};

// ---- Module state ------------------------------------------------------------------------------
inline bool Symmetry_Error_Flag = false;
inline std::string Symmetry_Error_Text;
// The current lattice, set by the parsers and the closure, read by the lattice tests.
inline int Current_Lattice_Index = 0;  // 1..8 for P, A, B, C, I, R, F, Z
inline char Current_Lattice_Letter = ' ';
inline int Current_Num_Centrings = 0;
inline std::array<Vec3f, Max_Centring_Vectors> Current_Centring_Vectors{};
inline bool Current_Hexagonal_Axes = false;

inline void Reset_Error_Symmetry() { Clear_Error(Symmetry_Error_Flag, Symmetry_Error_Text); }
inline void Set_Symmetry_Error(std::string_view text) { Set_Error(Symmetry_Error_Flag, Symmetry_Error_Text, text); }

// The centring texts of the lattice letters P, A, B, C, I, R, F, Z (index 1..8), and the
// centrosymmetry texts of centre codes 0, 1, 2.
std::string_view Centring_Text_Of(int lattice_index);
std::string_view Centre_Text_Of(int centre_code);

// Puts a record back to its initial value (texts blank, numbers 0, arrays empty).
void Reset_Spg(Spg_Type& group);

// Writes the binary block of the group on an unformatted unit.
void Save_SpaceGroup_Binary(const Spg_Type& group, int unit);
// Reads one block into a reset record; ok false at a failed read or when a stored count exceeds
// the record's limits (the record is then filled up to that point).
void Load_SpaceGroup_Binary(Spg_Type& group, int unit, bool& ok);

}  // namespace quellix::spacegroups
