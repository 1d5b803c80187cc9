// Atom records and lists, and the binary atom-list block.
#include "atoms/atom_types.h"

#include <cstdint>
#include <new>

#include "metrics/displacements.h"
#include "strings/fixed_text.h"
#include "system/binary_layout.h"
#include "system/units.h"

namespace quellix::atoms {
namespace {

// Largest atom count a block may claim: beyond it the count can only come from a damaged file.
constexpr int Max_Block_Atoms = 1000000;

// Collects a block in memory as little-endian four-byte numbers and fixed-width texts, so that
// Write_Atom_List_Binary can hand it over in one Write_Bytes call. Reader takes the same kinds of
// item apart again.
struct Writer {
  std::vector<unsigned char> b;
  void Int(int32_t v) { system::Put_Little_Endian(b, v); }
  void Real(float v) { system::Put_Little_Endian(b, v); }
  // Fit_Text has to give exactly w characters here: the block holds no length marks, so one byte
  // more or less would shift every later field.
  void Text(std::string_view s, std::size_t w) {
    const std::string f = strings::Fit_Text(s, w);
    b.insert(b.end(), f.begin(), f.end());
  }
  template <class A>
  void Reals(const A& a) {
    for (float x : a) Real(x);
  }
  template <class A>
  void Ints(const A& a) {
    for (int x : a) Int(x);
  }
};

// Steps through a byte buffer at offset off; an item that does not fit in the remaining bytes
// returns false. It holds only a reference, so the buffer must outlive it.
struct Reader {
  const std::vector<unsigned char>& b;
  std::size_t off = 0;
  // Reading into a local int32_t first leaves v unchanged when too few bytes remain.
  bool Int(int& v) {
    int32_t x = 0;
    if (!system::Get_Little_Endian(b, off, x)) return false;
    v = x;
    return true;
  }
  bool Real(float& v) { return system::Get_Little_Endian(b, off, v); }
  // The padding is trimmed off again, so "Fe1" stored in 20 characters comes back as "Fe1". On
  // failure neither s nor off changes.
  bool Text(std::string& s, std::size_t w) {
    if (off + w > b.size()) return false;
    s.assign(strings::Trim_Right(std::string_view(reinterpret_cast<const char*>(b.data()) + off, w)));
    off += w;
    return true;
  }
  template <class A>
  bool Reals(A& a) {
    for (float& x : a)
      if (!Real(x)) return false;
    return true;
  }
  template <class A>
  bool Ints(A& a) {
    for (int& x : a)
      if (!Int(x)) return false;
    return true;
  }
};

// Sum of the fields as written: 75 bytes of text (20 + 2 + 4 + 4 + 5 + 40) and 131 four-byte
// numbers, 75 + 524 = 599. A change to the record must be made here, in the writer and in the
// reader together.
constexpr std::size_t Atom_Record_Bytes = 599;

}  // namespace

void Init_Atom(Atom_Type& a) { a = Atom_Type{}; }
void Init_Mag_Atom(Mag_Atom_Type& a) { a = Mag_Atom_Type{}; }

void Allocate_Atom_List(int n, Atom_List_Type& list, bool* fail) {
  const std::size_t count = static_cast<std::size_t>(n > 0 ? n : 0);
  // For 10 atoms a capacity of 21 is reused (21 / 2 = 10), while 22 is given back (11 > 10).
  // Releasing before the assign keeps the old and new arrays from existing side by side.
  if (list.Atom.capacity() < count || list.Atom.capacity() / 2 > count) {
    list.Atom.clear();
    list.Atom.shrink_to_fit();
  }
  list.Natoms = n;
  try {
    // The assign also overwrites reused records with defaults, so nothing of an earlier list
    // survives.
    list.Atom.assign(count, Atom_Type{});
  } catch (const std::bad_alloc&) {
    list.Natoms = 0;
    list.Atom.clear();
    if (fail == nullptr) throw;
    *fail = true;
    return;
  }
  if (fail != nullptr) *fail = false;
}

void Allocate_Mag_Atom_List(int n, Mag_Atom_List_Type& list, const float* field, const Vec3f* direction) {
  list.Natoms = n;
  // The pointer decides, not the value: a field of 0 tesla passed by address still marks the list
  // as field induced.
  list.Field_Induced = field != nullptr;
  list.Applied_Field = field != nullptr ? *field : 0.0f;
  list.Field_Direction = direction != nullptr ? *direction : Vec3f{0, 0, 1};
  list.Atom.clear();
  list.Atom.shrink_to_fit();
  try {
    list.Atom.assign(static_cast<std::size_t>(n > 0 ? n : 0), Mag_Atom_Type{});
  } catch (const std::bad_alloc&) {
    // No flag or exception tells the caller about the failure; a Natoms of 0 after asking for more
    // is the only sign.
    list.Natoms = 0;
    list.Atom.clear();
  }
}

void Clear_Atom_List(Atom_List_Type& list) {
  list.Natoms = 0;
  list.Atom.clear();
}

void Deallocate_Atom_List(Atom_List_Type& list) {
  list.Atom.clear();
  list.Atom.shrink_to_fit();
}

void Deallocate_Mag_Atom_List(Mag_Atom_List_Type& list) {
  list.Atom.clear();
  list.Atom.shrink_to_fit();
}

void Copy_Atom_List(const Atom_List_Type& source, Atom_List_Type& target) {
  // The target is emptied before the source is read, so the two must be different lists. If the
  // allocation fails the target stays empty and nothing is thrown.
  target = Atom_List_Type{};
  bool fail = false;
  Allocate_Atom_List(source.Natoms, target, &fail);
  if (fail) return;
  const std::size_t n = std::min(target.Atom.size(), source.Atom.size());
  for (std::size_t i = 0; i < n; ++i) target.Atom[i] = source.Atom[i];
}

void Set_Ueq_Of_Atoms(const metrics::Cell_Type& cell, Atom_List_Type& list) {
  // Natoms may be negative, or larger than the array after Deallocate_Atom_List, so the loop is
  // bounded by both.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(list.Natoms, 0)), list.Atom.size());
  for (std::size_t i = 0; i < n; ++i) list.Atom[i].Ueq = metrics::Get_U_Equiv(cell, list.Atom[i].U);
}

void Write_Atom_List_Binary(const Atom_List_Type& list, int unit) {
  Writer w;
  // The count is Natoms itself, while records follow only for entries that exist. The two must
  // agree for the block to read back.
  w.Int(list.Natoms);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(list.Natoms, 0)), list.Atom.size());
  w.b.reserve(4 + n * Atom_Record_Bytes);
  for (std::size_t i = 0; i < n; ++i) {
    const Atom_Type& a = list.Atom[i];
    w.Text(a.Label, 20);
    w.Text(a.Chem, 2);
    w.Text(a.Sfac_Symbol, 4);
    // A flag is stored as -1 or 0; the reader tests only the lowest bit, which is set in -1.
    w.Int(a.Active ? -1 : 0);
    w.Int(a.Z);
    w.Int(a.Mult);
    w.Reals(a.X);
    w.Reals(a.X_Std);
    w.Reals(a.X_Multiplier);
    w.Ints(a.X_Code);
    w.Real(a.Occ);
    w.Real(a.Occ_Std);
    w.Real(a.Occ_Multiplier);
    w.Int(a.Occ_Code);
    w.Real(a.Biso);
    w.Real(a.Biso_Std);
    w.Real(a.Biso_Multiplier);
    w.Int(a.Biso_Code);
    w.Text(a.U_Type, 4);
    w.Text(a.Thermal_Type, 5);
    w.Reals(a.U);
    w.Reals(a.U_Std);
    w.Real(a.Ueq);
    w.Reals(a.U_Multiplier);
    w.Ints(a.U_Code);
    w.Real(a.Charge);
    w.Real(a.Moment);
    w.Ints(a.Aux_Index);
    w.Int(a.Aux_Count);
    w.Reals(a.Free_Value);
    w.Reals(a.Free_Value_Multiplier);
    w.Ints(a.Free_Value_Code);
    w.Text(a.Info, 40);
  }
  system::Write_Bytes(unit, w.b.data(), w.b.size());
}

void Read_Atom_List_Binary(Atom_List_Type& list, int unit, bool& ok) {
  ok = true;
  std::vector<unsigned char> head(4);
  // A failure here leaves the list as it was, since nothing has been assigned yet.
  if (system::Read_Bytes(unit, head.data(), 4) != 0) {
    ok = false;
    return;
  }
  int count = 0;
  Reader hr{head};
  hr.Int(count);
  list.Natoms = count;
  // An empty block returns before the array is touched, so records from earlier use may remain and
  // Natoms alone says that none are in use.
  if (count == 0) return;
  if (count > Max_Block_Atoms) {
    list.Natoms = 0;
    list.Atom.clear();
    ok = false;
    return;
  }
  bool fail = false;
  Allocate_Atom_List(count, list, &fail);
  if (fail) {
    ok = false;
    return;
  }
  std::vector<unsigned char> record(Atom_Record_Bytes);
  for (std::size_t i = 0; i < list.Atom.size(); ++i) {
    // A short read leaves the bytes that did arrive; the record takes the items they hold.
    std::size_t got = 0;
    system::Read_Bytes(unit, record.data(), Atom_Record_Bytes, &got);
    // Cutting the buffer to the bytes received makes Reader fail at the first incomplete item
    // instead of taking leftovers of the previous atom.
    record.resize(got);
    Atom_Type& a = list.Atom[i];
    Reader r{record};
    int active = -1;
    // The fields must stand in the order of Write_Atom_List_Binary. The && chain stops at the
    // first item that does not fit, so earlier fields are filled and later ones keep their
    // defaults; the comma expression sets Active without ending the chain.
    const bool whole = r.Text(a.Label, 20) && r.Text(a.Chem, 2) && r.Text(a.Sfac_Symbol, 4) && r.Int(active) &&
                       ((a.Active = (active & 1) != 0), true) && r.Int(a.Z) && r.Int(a.Mult) && r.Reals(a.X) &&
                       r.Reals(a.X_Std) && r.Reals(a.X_Multiplier) && r.Ints(a.X_Code) && r.Real(a.Occ) &&
                       r.Real(a.Occ_Std) && r.Real(a.Occ_Multiplier) && r.Int(a.Occ_Code) && r.Real(a.Biso) &&
                       r.Real(a.Biso_Std) && r.Real(a.Biso_Multiplier) && r.Int(a.Biso_Code) && r.Text(a.U_Type, 4) &&
                       r.Text(a.Thermal_Type, 5) && r.Reals(a.U) && r.Reals(a.U_Std) && r.Real(a.Ueq) &&
                       r.Reals(a.U_Multiplier) && r.Ints(a.U_Code) && r.Real(a.Charge) && r.Real(a.Moment) &&
                       r.Ints(a.Aux_Index) && r.Int(a.Aux_Count) && r.Reals(a.Free_Value) &&
                       r.Reals(a.Free_Value_Multiplier) && r.Ints(a.Free_Value_Code) && r.Text(a.Info, 40);
    if (!whole) {
      ok = false;
      return;
    }
    // The next read asks for a full record, so the buffer must have its full length again.
    record.resize(Atom_Record_Bytes);
  }
}

}  // namespace quellix::atoms
