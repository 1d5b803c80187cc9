// The magnetic space-group database: tables, text-file reader and binary cache.
//
// The text file and the cache hold the same items in the same order; one walk over that order
// serves the text reader, the cache reader and the cache writer, and checks every count against
// the bounds of the tables before the items it governs are stored.
#include "magnetic/magnetic_database.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <type_traits>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/binary_layout.h"
#include "system/list_directed.h"
#include "system/paths.h"
#include "system/units.h"
#include "system/checked_files.h"

namespace quellix::magnetic {
namespace {

// One value of an item: an integer, or a text of a declared width.
struct Slot {
  // Exactly one of i and s is set, by whichever constructor ran, and the ports test i first. A
  // slot holds only a pointer, so the variable behind it must outlive the Item call; width has a
  // meaning for texts alone.
  int* i = nullptr;
  std::string* s = nullptr;
  std::size_t width = 0;
  // Left implicit so that a braced item list can mix plain integers with Slot(text, width).
  Slot(int& v) : i(&v) {}
  Slot(std::string& v, std::size_t w) : s(&v), width(w) {}
};

// Cuts the message at 256 characters and only ever raises the flag; the public loaders and the
// cache writer lower it on entry.
void Set_DB_Error(std::string_view text) {
  Err_MagDB = true;
  Err_MagDB_Mess.assign(text.substr(0, MagDB_Message_Length));
}

// Matrices travel as 9 integers, the first index fastest.
void Flatten(const Mat3i& m, std::array<int, 9>& a) {
  // With the first index fastest, m[1][0] lands in a[1] and m[0][1] in a[3]. Unflatten must keep
  // the same index formula, or matrices come back transposed.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) a[i + 3 * j] = m[i][j];
}
void Unflatten(const std::array<int, 9>& a, Mat3i& m) {
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) m[i][j] = a[i + 3 * j];
}

// Reads list-directed items from a unit, each item starting on a new record.
struct Text_Source {
  int unit;
  // Kept between calls so that its storage is reused; Item empties it first because the pointers
  // of the previous item are stale.
  std::vector<system::Format_Target> targets;
  bool Item(std::span<const Slot> slots) {
    targets.clear();
    for (const Slot& s : slots) {
      if (s.i) {
        targets.emplace_back(*s.i);
      } else {
        // The old text is dropped before the read, so a value that the read leaves untouched ends
        // up empty and not with its former content.
        s.s->clear();
        targets.emplace_back(*s.s);
      }
    }
    if (system::Read_List_Unit(unit, targets) != 0) return false;
    // The cut to the declared width follows the read, so the tables hold no text longer than the
    // field the cache writer gives it.
    for (const Slot& s : slots)
      if (s.s && s.s->size() > s.width) s.s->resize(s.width);
    return true;
  }
};

// Reads the items from a byte block: 4-byte little-endian integers, texts at their widths.
struct Byte_Source {
  // Only a reference: the byte block must stay alive and unchanged while the source is in use. The
  // offset after the walk tells the caller how much of the block was consumed.
  const std::vector<unsigned char>& bytes;
  std::size_t offset = 0;
  bool Item(std::span<const Slot> slots) {
    for (const Slot& s : slots) {
      if (s.i) {
        std::int32_t v = 0;
        if (!system::Get_Little_Endian(bytes, offset, v)) return false;
        *s.i = v;
      } else {
        // The bound is tested before the bytes are touched, so a block that ends inside a text
        // makes the item fail instead of reading past its end.
        if (offset + s.width > bytes.size()) return false;
        s.s->assign(reinterpret_cast<const char*>(bytes.data() + offset), s.width);
        // Trailing blanks are padding of the fixed-width field and are removed; an all-blank field
        // becomes an empty text.
        s.s->resize(strings::Len_Trim(*s.s));
        offset += s.width;
      }
    }
    return true;
  }
};

// Writes the items into a byte block.
struct Byte_Sink {
  std::vector<unsigned char> bytes;
  bool Item(std::span<const Slot> slots) {
    for (const Slot& s : slots) {
      if (s.i) {
        system::Put_Little_Endian(bytes, static_cast<std::int32_t>(*s.i));
      } else {
        // The text must fill exactly s.width bytes, because Byte_Source steps over the field by
        // that same width and no length is stored.
        const std::string f = strings::Fit_Text(*s.s, s.width);
        bytes.insert(bytes.end(), f.begin(), f.end());
      }
    }
    return true;
  }
};

// The walk over all items. Returns an empty text on success, else the fault.
template <class Port>
class Database_Walk {
 public:
  Database_Walk(Port& port, Magnetic_Database_Tables& tables) : port_(port), t_(tables) {}

  std::string Run() {
    // The order is fixed: 48 point operators, 24 hexagonal ones, then groups 1 to 1651. While the
    // point operators are walked group_ is still 0, so Fail passes their message on without a
    // group number.
    if (!Point_Ops(std::span<DB_Point_Op>(t_.Point_Op), "nonhexagonal")) return fault_;
    if (!Point_Ops(std::span<DB_Point_Op>(t_.Hex_Point_Op), "hexagonal")) return fault_;
    // A writer walks the loaded groups: sizing the table again would clear them.
    if (t_.Groups.Last() != MagDB_Num_Groups) t_.Groups.Resize(MagDB_Num_Groups);
    for (int g = 1; g <= MagDB_Num_Groups; ++g)
      if (!Group(g, t_.Groups[g])) return fault_;
    return {};
  }

 private:
  Port& port_;
  Magnetic_Database_Tables& t_;
  std::string fault_;
  // Number of the group being walked, 0 before the first; used for the fault text alone.
  int group_ = 0;

  // Returns false in every case, so that a check can end with "return Fail(...)". A type of 5 in
  // group 7 gives " => Error in the magnetic data base, group 7: type 5 outside 1 to 4".
  bool Fail(std::string_view what) {
    fault_ = group_ == 0
                 ? std::string(what)
                 : " => Error in the magnetic data base, group " + std::to_string(group_) + ": " + std::string(what);
    return false;
  }
  bool Read(std::initializer_list<Slot> slots) {
    if (port_.Item(std::span<const Slot>(slots.begin(), slots.size()))) return true;
    return Fail("a value cannot be read or the data end early");
  }
  // The value passes through the port first and is checked afterwards, so a reader judges what it
  // has just read and a writer what it has just written. Callers size their lists only after this
  // returns true, which keeps a damaged count from causing a huge allocation.
  bool Count(int& n, int low, int high, std::string_view what) {
    if (!Read({n})) return false;
    if (n < low || n > high)
      return Fail(std::string(what) + " " + std::to_string(n) + " outside " + std::to_string(low) + " to " +
                  std::to_string(high));
    return true;
  }
  // Shifts are later divided by this value, so zero and negative denominators stop the walk.
  bool Denominator(int d) { return d > 0 || Fail("a denominator is not positive"); }

  bool Point_Ops(std::span<DB_Point_Op> ops, std::string_view kind) {
    for (std::size_t i = 0; i < ops.size(); ++i) {
      // Preset to the expected number: a writer emits it as it stands, while a reader overwrites
      // it and the comparison below then finds a missing or misplaced entry. Entry i = 0 must
      // carry number 1.
      int number = static_cast<int>(i) + 1;
      std::array<int, 9> a{};
      // Flattening before the item serves the writer and unflattening after it serves the readers;
      // for the other direction each step merely puts back the same values. The other matrices in
      // the walk are handled the same way.
      Flatten(ops[i].Matrix, a);
      if (!port_.Item(std::initializer_list<Slot>{number, Slot(ops[i].Label, 8), Slot(ops[i].Xyz, 10), a[0], a[1], a[2],
                                                  a[3], a[4], a[5], a[6], a[7], a[8]}))
        return Fail("Error reading the " + std::string(kind) + " point operators");
      Unflatten(a, ops[i].Matrix);
      if (number != static_cast<int>(i) + 1)
        return Fail("Error in numbering of " + std::string(kind) + " point operators");
    }
    return true;
  }

  bool Operators(DB_Group& g, std::vector<DB_Operator>& ops) {
    // The first BNS part chooses the table that Point indexes, for the OG operators as well, so it
    // must be read before this call. For 167 the limit is 24 and point operator 30 is refused; for
    // 200 the limit is 48 and 30 passes.
    const bool hex = g.BNS_Parts[0] >= 143 && g.BNS_Parts[0] <= 194;
    const int max_point = hex ? MagDB_Num_Hex_Point_Ops : MagDB_Num_Point_Ops;
    // A reader gets its empty list sized here; for a writer the list already has Op_Count entries
    // and keeps its content.
    ops.resize(g.Op_Count);
    for (DB_Operator& op : ops) {
      if (!Read({op.Point, op.Shift[0], op.Shift[1], op.Shift[2], op.Denom, op.Reversal})) return false;
      if (op.Point < 1 || op.Point > max_point) return Fail("a point-operator number is out of range");
      if (!Denominator(op.Denom)) return false;
      if (op.Reversal != 1 && op.Reversal != -1) return Fail("a time reversal is neither 1 nor -1");
    }
    return true;
  }

  bool Lattice(int& count, std::vector<DB_Translation>& lat) {
    // The lower limit is 3 because the three basis translations are always listed, ahead of the
    // centrings.
    if (!Count(count, 3, MagDB_Max_Lattice, "lattice-translation count")) return false;
    lat.resize(count);
    for (DB_Translation& v : lat) {
      if (!Read({v.Shift[0], v.Shift[1], v.Shift[2], v.Denom})) return false;
      if (!Denominator(v.Denom)) return false;
    }
    return true;
  }

  bool Positions(DB_Site& site, std::vector<DB_Position>& list) {
    // Relies on the Positions value that Site_Header has just checked. Each entry is one item of
    // 22 integers: three numerators, the denominator and two matrices of nine, which makes 88
    // bytes in the cache.
    list.resize(site.Positions);
    for (DB_Position& p : list) {
      std::array<int, 9> c{}, m{};
      Flatten(p.Coord, c);
      Flatten(p.Moment, m);
      if (!Read({p.Shift[0], p.Shift[1], p.Shift[2], p.Denom, c[0], c[1], c[2], c[3], c[4], c[5], c[6],
                 c[7],       c[8],       m[0],       m[1],    m[2], m[3], m[4], m[5], m[6], m[7], m[8]}))
        return false;
      Unflatten(c, p.Coord);
      Unflatten(m, p.Moment);
      if (!Denominator(p.Denom)) return false;
    }
    return true;
  }

  // Site header; in the OG block it must repeat the BNS header.
  bool Site_Header(DB_Site& site, bool og) {
    // The header travels through copies that start with the stored values. A writer therefore
    // emits the stored header, and in the OG pass a reader can compare the new values with those
    // of the BNS pass before anything is overwritten.
    int p = site.Positions, mult = site.Multiplicity;
    std::string letter(1, site.Letter);
    if (!Read({p, mult, Slot(letter, 1)})) return false;
    if (p < 1 || p > MagDB_Max_Positions) return Fail("position count outside 1 to 96");
    if (mult < 1) return Fail("a site multiplicity is not positive");
    // A blank letter comes back from the cache as an empty text, since trailing blanks are removed
    // there; it is turned into a blank again.
    const char l = letter.empty() ? ' ' : letter[0];
    if (og && (p != site.Positions || mult != site.Multiplicity || l != site.Letter))
      return Fail("the OG block repeats another site header");
    site.Positions = p;
    site.Multiplicity = mult;
    site.Letter = l;
    return true;
  }

  // The order of the items here is the layout of both the text file and the cache. A change to it
  // makes existing caches unreadable although their checksum still fits, so MagDB_Cache_Version
  // has to change with it.
  bool Group(int number, DB_Group& g) {
    group_ = number;
    // The writer is left out because it takes its values from g, which the reset would wipe.
    if constexpr (!std::is_same_v<Port, Byte_Sink>) g = DB_Group{};  // a new reading starts clean
    if (!Read({g.BNS_Parts[0], g.BNS_Parts[1], Slot(g.BNS_Number, 12), Slot(g.BNS_Symbol, 14), g.OG_Parts[0],
               g.OG_Parts[1], g.OG_Parts[2], Slot(g.OG_Number, 12), Slot(g.OG_Symbol, 14)}))
      return false;
    if (!Count(g.Mag_Type, 1, 4, "type")) return false;
    // Only type 4 carries the transformation, an item of 13 integers; for types 1 to 3 the matrix
    // stays zero and the denominator 1.
    if (g.Mag_Type == 4) {
      std::array<int, 9> a{};
      Flatten(g.BNS_To_OG_Matrix, a);
      Vec3i& v = g.BNS_To_OG_Shift;
      if (!Read({a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], v[0], v[1], v[2], g.BNS_To_OG_Denom}))
        return false;
      Unflatten(a, g.BNS_To_OG_Matrix);
      if (!Denominator(g.BNS_To_OG_Denom)) return false;
    }
    if (!Count(g.Op_Count, 1, MagDB_Max_Ops, "operator count")) return false;
    if (!Operators(g, g.BNS_Ops)) return false;
    if (!Lattice(g.BNS_Lat_Count, g.BNS_Lat)) return false;
    if (!Count(g.Site_Count, 1, MagDB_Max_Sites, "site count")) return false;
    g.Sites.resize(g.Site_Count);
    // The header comes before the positions of its site because it supplies their number.
    for (DB_Site& site : g.Sites)
      if (!Site_Header(site, false) || !Positions(site, site.BNS)) return false;
    // Types 1 to 3 end here, so their OG lists stay empty and must not be indexed by Op_Count or
    // Positions.
    if (g.Mag_Type != 4) return true;
    // The repeated count goes through a copy, so that a differing value is reported and does not
    // replace the count by which the BNS lists were sized.
    int n = g.Op_Count;
    if (!Read({n})) return false;
    if (n != g.Op_Count) return Fail("the OG block repeats another operator count");
    if (!Operators(g, g.OG_Ops)) return false;
    if (!Lattice(g.OG_Lat_Count, g.OG_Lat)) return false;
    int s = g.Site_Count;
    if (!Read({s})) return false;
    if (s != g.Site_Count) return Fail("the OG block repeats another site count");
    for (DB_Site& site : g.Sites)
      if (!Site_Header(site, true) || !Positions(site, site.OG)) return false;
    return true;
  }
};

// 32-bit FNV-1a checksum of the cache's payload.
std::uint32_t Checksum(const unsigned char* data, std::size_t n) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < n; ++i) {
    // The byte is mixed in before the multiplication, and the product wraps modulo 2^32 by
    // unsigned arithmetic. With n = 0 the result is the start value 2166136261.
    h ^= data[i];
    h *= 16777619u;
  }
  return h;
}

constexpr char Cache_Magic[8] = {'Q', 'X', 'M', 'A', 'G', 'D', 'B', '\x1a'};
// 20 bytes: the mark (8), then version, payload size and checksum (4 each), in the order in which
// the writer puts them and the reader takes them.
constexpr std::size_t Cache_Header_Size = 8 + 4 + 4 + 4;

}  // namespace

void Create_Magnetic_Database_Tables() {
  // Existing groups are left alone, so a repeated call does not clear loaded tables.
  if (MagDB_Allocated) return;
  MagDB.Groups.Resize(MagDB_Num_Groups);
  MagDB_Allocated = true;
}

void Free_Magnetic_Database_Tables() {
  if (!MagDB_Allocated) return;
  MagDB = Magnetic_Database_Tables{};
  MagDB_Allocated = false;
  // Falls together with MagDB_Allocated: a later Load_Magnetic_Database would otherwise return at
  // once with empty tables.
  MagDB_Loaded = false;
}

void Load_Magnetic_Database_Text(std::optional<std::string_view> suite) {
  Err_MagDB = false;
  Err_MagDB_Mess.clear();
  // Lowered before the first possible failure, so every early return leaves the tables marked as
  // not loaded, even when an earlier load had succeeded.
  MagDB_Loaded = false;
  const char* env = std::getenv("TARNVALE");
  // A suite directory that is given wins over the environment variable even when it is blank; the
  // blank case then ends in the error below and not in a fallback.
  std::string root = suite ? std::string(suite->substr(0, 512)) : env ? std::string(env).substr(0, 512) : std::string();
  root.resize(strings::Len_Trim(root));
  // The message's line ends and the path's separator are the running system's.
#ifdef _WIN32
  constexpr std::string_view line_end = "\r\n";
  constexpr char separator = '\\';
#else
  constexpr std::string_view line_end = "\n";
  constexpr char separator = '/';
#endif
  if (root.find_first_not_of(' ') == std::string::npos) {
    Set_DB_Error(" => The TARNVALE environment variable is not defined! " + std::string(line_end) +
                 "    This is needed for localizing the data base: magnetic_data.txt" + std::string(line_end) +
                 "    that should be within the %TARNVALE%/Docs directory");
    return;
  }
  std::string path = root;
  // Past the blank test the path has at least one character, so back() is valid. Either slash
  // counts as a separator: both "/opt/suite" and "/opt/suite/" lead to
  // "/opt/suite/Docs/magnetic_data.txt" where the separator is "/".
  if (path.back() != '\\' && path.back() != '/') path += separator;
  path += "Docs" + std::string(1, separator) + "magnetic_data.txt";
  int unit = -1;
  strings::Get_Free_Logical_Unit(unit);
  if (unit < 0 || system::Open_Unit(unit, path, {system::File_Status::Old, system::File_Action::Read}) != 0) {
    Set_DB_Error("     Error opening the data base: " + path);
    return;
  }
  Create_Magnetic_Database_Tables();
  Err_MagDB = false;
  Text_Source source{unit, {}};
  const std::string fault = Database_Walk<Text_Source>(source, MagDB).Run();
  // Closed before the fault is looked at, so the unit is released on both outcomes.
  system::Close_Unit(unit);
  // After a fault the tables hold the groups read so far, mixed with empty or older ones; only
  // MagDB_Loaded tells users to keep away from them.
  if (!fault.empty()) {
    Set_DB_Error(fault);
    return;
  }
  MagDB_Loaded = true;
}

void Write_Magnetic_Database_Cache(std::string_view path) {
  Err_MagDB = false;
  Err_MagDB_Mess.clear();
  if (!MagDB_Loaded) {
    Set_DB_Error(" => The magnetic data base is not loaded: no cache written");
    return;
  }
  Byte_Sink sink;
  // The whole payload is gathered in memory first, because its size and checksum stand ahead of it
  // in the file.
  const std::string fault = Database_Walk<Byte_Sink>(sink, MagDB).Run();
  if (!fault.empty()) {
    Set_DB_Error(fault);
    return;
  }
  std::vector<unsigned char> file(std::begin(Cache_Magic), std::end(Cache_Magic));
  system::Put_Little_Endian(file, static_cast<std::int32_t>(MagDB_Cache_Version));
  system::Put_Little_Endian(file, static_cast<std::uint32_t>(sink.bytes.size()));
  system::Put_Little_Endian(file, Checksum(sink.bytes.data(), sink.bytes.size()));
  file.insert(file.end(), sink.bytes.begin(), sink.bytes.end());
  quellix::system::Checked_Ofstream out(system::Native_Path(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // Closing flushes what is still buffered, so the state is tested only after it; a full disk may
  // show no sooner.
  out.close();
  if (!out) Set_DB_Error(" => Error writing the magnetic data base cache: " + std::string(path));
}

void Read_Magnetic_Database_Cache(std::string_view path) {
  Err_MagDB = false;
  Err_MagDB_Mess.clear();
  MagDB_Loaded = false;
  std::ifstream in(system::Native_Path(path), std::ios::binary);
  if (!in) {
    Set_DB_Error(" => Error opening the magnetic data base cache: " + std::string(path));
    return;
  }
  std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Starts just behind the eight bytes of the mark; the three header reads then move it on to 12,
  // 16 and 20.
  std::size_t offset = 8;
  std::int32_t version = 0;
  std::uint32_t size = 0, sum = 0;
  // The size test must come first, since the comparison of the mark reads eight bytes of the file
  // unconditionally.
  const bool header = file.size() >= Cache_Header_Size &&
                      std::equal(std::begin(Cache_Magic), std::end(Cache_Magic), file.begin()) &&
                      system::Get_Little_Endian(file, offset, version) &&
                      system::Get_Little_Endian(file, offset, size) && system::Get_Little_Endian(file, offset, sum);
  if (!header || version != MagDB_Cache_Version) {
    Set_DB_Error(" => The magnetic data base cache has no valid version mark: " + std::string(path));
    return;
  }
  std::vector<unsigned char> payload(file.begin() + static_cast<std::ptrdiff_t>(Cache_Header_Size), file.end());
  // The stored size exposes a shortened or lengthened file and the checksum altered bytes. Up to
  // this point the table contents are untouched; the walk below starts to overwrite them.
  if (payload.size() != size || Checksum(payload.data(), payload.size()) != sum) {
    Set_DB_Error(" => The magnetic data base cache is damaged: " + std::string(path));
    return;
  }
  Create_Magnetic_Database_Tables();
  Byte_Source source{payload};
  const std::string fault = Database_Walk<Byte_Source>(source, MagDB).Run();
  if (!fault.empty()) {
    Set_DB_Error(fault);
    return;
  }
  // A walk that succeeds but leaves bytes over means that the payload does not have the expected
  // layout, so the load is refused.
  if (source.offset != payload.size()) {
    Set_DB_Error(" => The magnetic data base cache holds more than the tables: " + std::string(path));
    return;
  }
  MagDB_Loaded = true;
}

void Load_Magnetic_Database(std::optional<std::string_view> cache_path) {
  if (MagDB_Loaded) {
    Err_MagDB = false;
    Err_MagDB_Mess.clear();
    return;
  }
  if (cache_path && system::File_Exists(*cache_path)) {
    Read_Magnetic_Database_Cache(*cache_path);
    if (MagDB_Loaded) return;
  }
  // Also reached when the cache was refused; this loader starts by clearing the error that the
  // cache reader left. The cache is then rewritten below, which replaces the refused one.
  Load_Magnetic_Database_Text();
  if (MagDB_Loaded && cache_path) {
    Write_Magnetic_Database_Cache(*cache_path);
    Err_MagDB = false;  // an unwritable cache does not spoil the loaded tables
    Err_MagDB_Mess.clear();
  }
}

}  // namespace quellix::magnetic
