// Space-group record: initial value, descriptive texts and the binary block.
#include "spacegroups/spg_types.h"

#include <algorithm>
#include <cstdint>

#include "strings/fixed_text.h"
#include "system/binary_layout.h"
#include "system/units.h"

namespace quellix::spacegroups {
namespace {

// Holds the fixed descriptive texts of a space-group record, its reset, the shared storage of its
// Wyckoff orbits and its binary form. Saving gathers the fields in one byte buffer and writes it
// in a single call; loading resets the record and reads the same fields in the same order, so both
// sides must agree on order and widths. Resetting clears the Wyckoff orbits, which keep their
// storage when no other set shares them. Loading then writes into those orbits through non-const
// access, while saving reads them through const access and leaves shared ones shared.
constexpr std::string_view Centring_Texts[8] = {
    "  P: { 000 }",
    "  A: { 000;  0  1/2 1/2 }+",
    "  B: { 000; 1/2  0  1/2 }+",
    "  C: { 000; 1/2 1/2  0  }+",
    "  I: { 000; 1/2 1/2 1/2 }+",
    "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+",
    "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+",
    "  Z: { 000;  Unconventional Z-centering vectors  }+",
};

constexpr std::string_view Centre_Texts[3] = {"Centric (-1 not at origin)", "Acentric", "Centric (-1 at origin)"};

// ---- writing

struct Block_Writer {
  std::vector<unsigned char> bytes;
  void Int(int32_t v) { system::Put_Little_Endian(bytes, v); }
  void Real(float v) { system::Put_Little_Endian(bytes, v); }
  // Stored as a 4-byte integer: true is -1, with all bits set, so the lowest-bit test in
  // Block_Reader::Logical gives true again.
  void Logical(bool v) { Int(v ? -1 : 0); }
  void Text(std::string_view text, std::size_t width) {
    const std::string fixed = strings::Fit_Text(text, width);
    bytes.insert(bytes.end(), fixed.begin(), fixed.end());
  }
  void Vector(const Vec3f& v) {
    for (float x : v) Real(x);
  }
};

// ---- reading: every read reports success; the first failure ends the load

struct Block_Reader {
  int unit;
  bool Int(int& v) {
    unsigned char b[4];
    if (system::Read_Bytes(unit, b, 4) != 0) return false;
    int32_t x = 0;
    std::vector<unsigned char> block(b, b + 4);
    std::size_t off = 0;
    system::Get_Little_Endian(block, off, x);
    v = x;
    return true;
  }
  bool Real(float& v) {
    unsigned char b[4];
    if (system::Read_Bytes(unit, b, 4) != 0) return false;
    std::vector<unsigned char> block(b, b + 4);
    std::size_t off = 0;
    return system::Get_Little_Endian(block, off, v);
  }
  bool Logical(bool& v) {
    int x = 0;
    if (!Int(x)) return false;
    v = (x & 1) != 0;  // only the lowest bit is tested
    return true;
  }
  bool Text(std::string& text, std::size_t width) {
    std::string buffer(width, ' ');
    if (system::Read_Bytes(unit, buffer.data(), width) != 0) return false;
    // Only trailing blanks go, so the two leading blanks of the centring texts survive a save and
    // load.
    text.assign(strings::Trim_Right(buffer));
    return true;
  }
  // The && chain reads x, y, z in stored order and stops at the first failure, leaving the later
  // components as they were.
  bool Vector(Vec3f& v) { return Real(v[0]) && Real(v[1]) && Real(v[2]); }
};

}  // namespace

std::string_view Centring_Text_Of(int lattice_index) {
  return lattice_index >= 1 && lattice_index <= 8 ? Centring_Texts[lattice_index - 1] : std::string_view();
}

// Unlike the lattice index this code is 0-based, so 0 is a valid code with its own text, and the
// initial Centre_Code of a record reads as centric.
std::string_view Centre_Text_Of(int centre_code) {
  return centre_code >= 0 && centre_code <= 2 ? Centre_Texts[centre_code] : std::string_view();
}

void Reset_Spg(Spg_Type& group) {
  // Field by field, so that the texts of the Wyckoff part keep their storage between builds.
  group.Group_Number = 0;
  for (std::string* text : {&group.HM_Symbol, &group.Hall_Symbol, &group.Gen_Hall_Symbol, &group.Crystal_System,
                            &group.Laue_Class, &group.Point_Group, &group.Setting_Choice, &group.Setting_Type,
                            &group.Lattice_Symbol, &group.Centring_Text, &group.Centre_Text})
    text->clear();
  group.Hexagonal_Axes = false;
  group.Lattice_Type = ' ';
  group.Num_Centrings = 0;
  group.Centring_Vectors.clear();
  group.Centre_Code = 0;
  group.Centre_Coord = {0, 0, 0};
  group.Num_Reduced_Ops = 0;
  group.Multiplicity = 0;
  group.Num_Generators = 0;
  group.Operators.clear();
  group.Operator_Texts.clear();
  group.Wyckoff.Num_Orbits = 0;
  group.Wyckoff.Orbits.Clear();
  group.Asym_Unit = {};
}

void Wyckoff_Orbit_Array::Realise() const {
  // Emptying source_ keeps Read and Write from coming here again for this set; the local pointer
  // keeps the source alive until its orbits are taken.
  const std::shared_ptr<const Source> source = std::move(source_);
  source_.reset();
  if (!source->filled_) {
    // Orbits of this set alone, cleared when the source was given, lend their storage.
    Wyckoff_Orbit_Array made;
    // Storage is lent only when no other set holds it, since Fill writes into it. With a copy of
    // the set still around the use count is 2, and the orbits are made in fresh storage.
    if (data_ && data_.use_count() == 1) made.data_ = std::move(data_);
    data_.reset();
    source->Fill(made);
    // Fill may itself hand over another source instead of orbits; that one is resolved here, so
    // that made_ receives finished orbits.
    if (made.source_) made.Realise();
    source->made_ = std::move(made.data_);
    // A flag of its own is needed because made_ stays null when Fill writes nothing; the set then
    // reads as default orbits, and Fill is not run again.
    source->filled_ = true;
  }
  // The source holds these orbits too, so while it lives the use count is above 1 and a later
  // Write copies them instead of changing what other sets will take.
  data_ = source->made_;
}

void Wyckoff_Orbit_Array::Make_From(std::shared_ptr<const Source> source) {
  // Clear must come first, because it also drops source_. It leaves blanked storage in data_,
  // which Realise can lend to Fill.
  Clear();
  source_ = std::move(source);
}

// Don't keep the returned reference across a copy of the set: the copy shares the same array, and
// a write through the old reference would change both.
Wyckoff_Orbit_Array::Array& Wyckoff_Orbit_Array::Write() {
  if (source_) Realise();
  if (!data_) data_ = std::make_shared<Array>();
  else if (data_.use_count() > 1) data_ = std::make_shared<Array>(*data_);
  return *data_;
}

void Wyckoff_Orbit_Array::Clear() {
  source_.reset();
  if (!data_) return;
  // Other holders still need these texts, so the set just lets go of them and reads as default
  // orbits from then on.
  if (data_.use_count() > 1) {
    data_.reset();
    return;
  }
  for (Wyckoff_Orbit_Type& orbit : *data_) {
    // Texts past Num_Positions are blank (see Wyckoff_Orbit_Type): only the listed ones are
    // cleared, and the storage of every text is kept for the next build.
    const int listed = std::clamp(orbit.Num_Positions, 0, Max_Orbit_Positions);
    for (int p = 0; p < listed; ++p) orbit.Positions[p].clear();
    orbit.Multiplicity = 0;
    orbit.Num_Positions = 0;
    orbit.Representative.clear();
  }
}

const Wyckoff_Orbit_Array::Array& Wyckoff_Orbit_Array::Default_Orbits() {
  static const Array orbits{};
  return orbits;
}

void Save_SpaceGroup_Binary(const Spg_Type& g, int unit) {
  Block_Writer w;
  w.Int(g.Group_Number);
  w.Text(g.HM_Symbol, 20);
  w.Text(g.Hall_Symbol, 16);
  w.Text(g.Crystal_System, 12);
  w.Text(g.Laue_Class, 5);
  w.Text(g.Point_Group, 5);
  w.Text(g.Setting_Choice, 5);
  w.Text(g.Setting_Type, 90);
  w.Logical(g.Hexagonal_Axes);
  w.Text(std::string_view(&g.Lattice_Type, 1), 1);
  w.Text(g.Lattice_Symbol, 2);
  w.Int(g.Num_Centrings);
  for (int i = 0; i < g.Num_Centrings && i < static_cast<int>(g.Centring_Vectors.size()); ++i)
    w.Vector(g.Centring_Vectors[i]);
  // The F and Z texts are exactly 51 characters long and fill this field; a longer centring text
  // would need a wider field here and in the load.
  w.Text(g.Centring_Text, 51);
  w.Text(g.Centre_Text, 80);
  w.Int(g.Centre_Code);
  w.Vector(g.Centre_Coord);
  w.Int(g.Num_Reduced_Ops);
  w.Int(g.Multiplicity);
  w.Int(g.Num_Generators);
  for (int i = 0; i < g.Multiplicity && i < static_cast<int>(g.Operators.size()); ++i) {
    const Symmetry_Operator_Type& op = g.Operators[i];
    // Rotations are stored column by column: [0][0], [1][0], [2][0], then [0][1] and so on. An
    // operator takes 9 x 4 + 3 x 4 + 50 = 98 bytes with its text.
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) w.Int(op.Rotation[r][c]);
    w.Vector(op.Translation);
    w.Text(i < static_cast<int>(g.Operator_Texts.size()) ? std::string_view(g.Operator_Texts[i]) : "", 50);
  }
  w.Vector(g.Asym_Unit[0]);
  w.Vector(g.Asym_Unit[1]);
  const int orbits = std::min(g.Wyckoff.Num_Orbits, Max_Wyckoff_Orbits);
  w.Int(g.Wyckoff.Num_Orbits);
  for (int k = 0; k < orbits; ++k) {
    const Wyckoff_Orbit_Type& o = g.Wyckoff.Orbits[k];
    const int p = std::min(o.Num_Positions, Max_Orbit_Positions);
    // The orbit's Multiplicity is not part of the block, so it is 0 in a loaded record.
    w.Int(o.Num_Positions);
    w.Text(o.Representative, 40);
    for (int j = 0; j < p; ++j) w.Text(o.Positions[j], 40);
  }
  system::Write_Bytes(unit, w.bytes.data(), w.bytes.size());
}

void Load_SpaceGroup_Binary(Spg_Type& g, int unit, bool& ok) {
  Reset_Spg(g);
  // Stays false on every early return. A failed read sets no error text here; a count over its
  // limit also sets the symmetry error.
  ok = false;
  Block_Reader r{unit};
  std::string letter;
  if (!(r.Int(g.Group_Number) && r.Text(g.HM_Symbol, 20) && r.Text(g.Hall_Symbol, 16) && r.Text(g.Crystal_System, 12) &&
        r.Text(g.Laue_Class, 5) && r.Text(g.Point_Group, 5) && r.Text(g.Setting_Choice, 5) &&
        r.Text(g.Setting_Type, 90) && r.Logical(g.Hexagonal_Axes) && r.Text(letter, 1) && r.Text(g.Lattice_Symbol, 2) &&
        r.Int(g.Num_Centrings)))
    return;
  // Text trims trailing blanks, so a stored blank comes back as an empty string and is turned into
  // ' ' again.
  g.Lattice_Type = letter.empty() ? ' ' : letter[0];
  // A count beyond the record's limits can only come from a damaged block.
  if (g.Num_Centrings > Max_Centring_Vectors) {
    Set_Symmetry_Error("Load_SpaceGroup_Binary: number of centring vectors out of range in the binary block");
    return;
  }
  g.Centring_Vectors.assign(std::max(g.Num_Centrings, 0), Vec3f{});
  for (Vec3f& v : g.Centring_Vectors)
    if (!r.Vector(v)) return;
  if (!(r.Text(g.Centring_Text, 51) && r.Text(g.Centre_Text, 80) && r.Int(g.Centre_Code) && r.Vector(g.Centre_Coord) &&
        r.Int(g.Num_Reduced_Ops) && r.Int(g.Multiplicity) && r.Int(g.Num_Generators)))
    return;
  // Tested before the arrays are sized, so a stored count cannot ask for more than 48 x 192 = 9216
  // operators. A negative count passes and gives empty arrays.
  if (g.Multiplicity > Max_Group_Operators) {
    Set_Symmetry_Error("Load_SpaceGroup_Binary: number of operators out of range in the binary block");
    return;
  }
  const std::size_t m = std::max(g.Multiplicity, 0);
  g.Operators.assign(m, Symmetry_Operator_Type{});
  g.Operator_Texts.assign(m, std::string());
  for (std::size_t i = 0; i < m; ++i) {
    Symmetry_Operator_Type& op = g.Operators[i];
    for (int c = 0; c < 3; ++c)
      for (int rr = 0; rr < 3; ++rr)
        if (!r.Int(op.Rotation[rr][c])) return;
    if (!r.Vector(op.Translation) || !r.Text(g.Operator_Texts[i], 50)) return;
  }
  if (!(r.Vector(g.Asym_Unit[0]) && r.Vector(g.Asym_Unit[1]) && r.Int(g.Wyckoff.Num_Orbits))) return;
  if (g.Wyckoff.Num_Orbits > Max_Wyckoff_Orbits) {
    Set_Symmetry_Error("Load_SpaceGroup_Binary: number of Wyckoff orbits out of range in the binary block");
    return;
  }
  for (int k = 0; k < g.Wyckoff.Num_Orbits; ++k) {
    Wyckoff_Orbit_Type& o = g.Wyckoff.Orbits[k];
    // The count goes into the record before the texts, so if a later read fails, Clear still
    // blanks the positions already filled.
    if (!r.Int(o.Num_Positions)) return;
    if (o.Num_Positions > Max_Orbit_Positions) {
      Set_Symmetry_Error("Load_SpaceGroup_Binary: number of orbit positions out of range in the binary block");
      return;
    }
    if (!r.Text(o.Representative, 40)) return;
    for (int j = 0; j < o.Num_Positions; ++j)
      if (!r.Text(o.Positions[j], 40)) return;
  }
  ok = true;
}

}  // namespace quellix::spacegroups
