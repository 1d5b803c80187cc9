// Listings of one group of the magnetic database.
#include "magnetic/magnetic_algebra.h"
#include "magnetic/magnetic_database_listing.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "magnetic/magnetic_database.h"
#include "math/vector_matrix.h"
#include "math3d/primitives.h"
#include "spacegroups/magnetic_operator_text.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"
#include "strings/setting_transformations.h"
#include "system/binary_layout.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::magnetic {
namespace {

// Must keep the same range as the reader's operator check, which by it allows 24 or 48
// point-operator numbers: 194 still counts as hexagonal, 195 does not.
bool Hexagonal(const DB_Group& g) { return g.BNS_Parts[0] >= 143 && g.BNS_Parts[0] <= 194; }

// The point-operator labels follow the group's axes.
std::string Operator_Name(const DB_Group& g, const DB_Operator& op) {
  // The formatter takes the axes from this shared flag and not from an argument. The flag is set
  // for one call and put back afterwards, so that other users of it do not inherit the axes of
  // this group.
  const bool saved = spacegroups::Current_Hexagonal_Axes;
  spacegroups::Current_Hexagonal_Axes = Hexagonal(g);
  std::string text;
  spacegroups::Format_Point_Op_Name(op.Point, op.Reversal, Fraction_Vector(op.Shift, op.Denom), text);
  spacegroups::Current_Hexagonal_Axes = saved;
  return text.substr(0, 30);
}

std::string Translation_Name(const DB_Translation& v) {
  std::string text;
  spacegroups::Format_Translation_Text(Fraction_Vector(v.Shift, v.Denom), text);
  return text.substr(0, 30);
}

// A change of setting as "(a,b,c; 0,0,0)": the rows of `rows` are the new basis vectors in terms of
// the old ones. A matrix of integers is written by the operator formatter; one with fractions
// (the inverse of a setting that is not unimodular) keeps them, rather than being rounded to a
// setting it is not.
std::string Transformation_Name(const Mat3f& rows, const Vec3f& origin) {
  Mat3i integers{};
  bool integral = true;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Each entry is compared with its nearest integer: 0.99998 passes as 1, while 0.5 rounds to
      // 1, differs by 0.5 and sends the whole matrix to the fractional branch. One such entry is
      // enough.
      integers[i][j] = static_cast<int>(std::lround(rows[i][j]));
      integral = integral && std::fabs(rows[i][j] - static_cast<float>(integers[i][j])) < 1.0e-4f;
    }
  std::string text;
  if (integral) {
    spacegroups::Format_Transformation_Text(integers, origin, text, true);
    return text;
  }
  std::string shift = strings::Write_Fraction_Vector(origin);
  std::erase(shift, ' ');
  // The shift text loses its first and last characters, its own enclosing pair, because basis and
  // shift share one pair of parentheses here.
  return "(" + strings::Write_Setting_Transformation(rows, "abc") + "; " + shift.substr(1, shift.size() - 2) + ")";
}

// Texts are never cut: a position in another setting may be longer than its column.
std::string Position_Name(const Mat3i& coord, const Mat3i& moment, const Vec3f& t, bool mx) {
  std::string text;
  spacegroups::Format_Magnetic_Operator_Text(coord, moment, t, text, mx);
  return text;
}

// Right-aligned in `width` columns; a longer text is written whole.
std::string Right(std::string_view text, std::size_t width) {
  const std::string t(strings::Trim_Right(text));
  // The comparison comes before the subtraction because the sizes are unsigned and a longer text
  // would wrap around. With width 6, "x,y" gets three blanks in front.
  return t.size() >= width ? t : std::string(width - t.size(), ' ') + t;
}

std::string Numbered(int k, std::string_view text, std::size_t width) {
  // For k = 7 the item begins "   #  7: ", and the text follows right-aligned in its column.
  return system::Write_Format("(a,i3,a)", std::string("   #"), k, std::string(": ")) + Right(text, width);
}

// Writes items `per_line` to a line; a full line ends in "  ". Finish ends a partial line the
// same way; with `always` it writes a line "  " after a full one too.
class Row_Writer {
 public:
  Row_Writer(int unit, int per_line) : unit_(unit), per_line_(per_line) {}
  void Add(const std::string& item) {
    line_ += item;
    // The count runs on over all lines, so a multiple of per_line marks a full one. With four to a
    // line, the fourth item writes the line at once and a sixth item leaves two waiting for
    // Finish.
    if (++count_ % per_line_ == 0) End();
  }
  void Finish(bool always) {
    // Without this call a partial last line would be lost. After 8 items at four to a line,
    // Finish(true) adds a line of two blanks and Finish(false) adds nothing.
    if (always || count_ % per_line_ != 0) End();
  }

 private:
  void End() {
    system::Write_Record(unit_, line_ + "  ");
    line_.clear();
  }
  int unit_, per_line_, count_ = 0;
  std::string line_;
};

struct Setting_Change {
  // While this is false, Q and A are zero matrices and must not be applied; the listing then uses
  // the stored setting.
  bool active = false;
  Mat3f Q{}, A{};  // new basis vectors as columns, and the inverse
  Vec3f origin{};
};

// A Wyckoff position brought to the new setting as an operator: (A C Q, A (t + C o - o)).
void Transform_Position(const Setting_Change& s, Mat3i& coord, Mat3i& moment, Vec3f& t) {
  // Forms the product A m Q in floating point and rounds it, since the result is held as integers;
  // a plain cast would turn 0.9999 into 0.
  auto transform = [&](const Mat3i& m) {
    Mat3i r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float v = 0;
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) v += s.A[i][a] * static_cast<float>(m[a][b]) * s.Q[b][j];
        r[i][j] = static_cast<int>(std::lround(v));
      }
    return r;
  };
  // Uses the matrix of the old setting, so this must run before coord is replaced below. With C =
  // -1 on every axis, t = 0 and an origin of 1/4 along x, u becomes 0 - 1/4 - 1/4 = -1/2 along x.
  Vec3f u = t;
  for (int i = 0; i < 3; ++i) {
    u[i] -= s.origin[i];
    for (int j = 0; j < 3; ++j) u[i] += static_cast<float>(coord[i][j]) * s.origin[j];
  }
  Vec3f w{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) w[i] += s.A[i][j] * u[j];
  // The translation is reduced modulo one only after A has been applied, because whole cells of
  // the old basis need not be whole cells of the new one.
  t = math::Reduce_Vector_Modulo_One(w);
  coord = transform(coord);
  // The moment matrix gets the same change of basis but no origin term, as a moment does not
  // depend on where the origin lies.
  moment = transform(moment);
}

void Write_Sites(int unit, bool one_per_line, const DB_Group& g, bool og, const Setting_Change& change) {
  for (int j = 0; j < g.Site_Count; ++j) {
    const DB_Site& site = g.Sites[j];
    system::Write_Record(unit, "  ");
    system::Write_Record(
        unit, system::Write_Format("(a,i3,a,2i4,a)", std::string("   Wyckoff site #"), j + 1, std::string(": "),
                                   site.Positions, site.Multiplicity, std::string(1, site.Letter)));
    Row_Writer rows(unit, 3);
    // The OG list is filled for type 4 alone, so og may be true only for such a group. Both lists
    // have site.Positions entries, because the reader demands equal headers in the two blocks.
    const std::vector<DB_Position>& list = og ? site.OG : site.BNS;
    for (int k = 0; k < site.Positions; ++k) {
      const DB_Position& p = list[k];
      // Copies: a change of setting alters what is printed, never the loaded tables.
      Mat3i coord = p.Coord, moment = p.Moment;
      Vec3f t = Fraction_Vector(p.Shift, p.Denom);
      if (change.active) Transform_Position(change, coord, moment, t);
      const std::string text = Position_Name(coord, moment, t, MxMyMz_Listing);
      if (one_per_line) {
        system::Write_Record(unit, system::Write_Format("(a,i3,a)", std::string("   #"), k + 1, std::string(": ")) +
                                       std::string(strings::Trim_Right(text)));
      } else {
        rows.Add(Numbered(k + 1, text, 35));
      }
    }
    if (!one_per_line) rows.Finish(false);
  }
}

void Write_Operators(int unit, const DB_Group& g, const std::vector<DB_Operator>& ops) {
  Row_Writer rows(unit, 4);
  // Op_Count serves the BNS and the OG list alike, the reader having refused a group whose two
  // counts differ.
  for (int j = 0; j < g.Op_Count; ++j) rows.Add(Numbered(j + 1, Operator_Name(g, ops[j]), 25));
  rows.Finish(true);
}

void Write_Lattice(int unit, bool one_per_line, const std::vector<DB_Translation>& lat) {
  Row_Writer rows(unit, 4);
  for (std::size_t j = 0; j < lat.size(); ++j) {
    const std::string text = Translation_Name(lat[j]);
    if (one_per_line) {
      const Vec3f v = Fraction_Vector(lat[j].Shift, lat[j].Denom);
      // In the one-per-line form the fractional text is followed by the numeric components, so a
      // shift of 1/3 also appears as 0.3333.
      system::Write_Record(unit, Numbered(static_cast<int>(j) + 1, text, 20) +
                                     system::Write_Format("(a,3f8.4)", std::string(4, ' '), v[0], v[1], v[2]));
    } else {
      rows.Add(Numbered(static_cast<int>(j) + 1, text, 20));
    }
  }
  if (!one_per_line) rows.Finish(true);
}

bool Loaded_Group(int number) {
  // The load flag is tested as well as the range, because after a failed load the tables may exist
  // and be partly filled. On success an earlier error stays as it was; it is not cleared here.
  if (!MagDB_Loaded || number < 1 || number > MagDB_Num_Groups) {
    Err_MagDB = true;
    Err_MagDB_Mess = " => The magnetic data base is not loaded or the group number is illegal";
    return false;
  }
  return true;
}

std::string Label(std::string_view head, const std::string& number, const std::string& symbol, bool trim_number) {
  std::string s(head);
  // Padding the number to 12 puts the symbols of both labels in the same column. Head 4, number
  // 12, blank 1 and symbol up to 14 give at most 31 characters, which fits the limit of 34.
  s += trim_number ? number : strings::Fit_Text(number, 12);
  s += ' ';
  s += strings::Trim_Right(symbol);
  return s.substr(0, 34);
}

// The change to the setting of matrix (rows: the new basis vectors) and origin, or, when not
// direct, to the setting that matrix and origin lead back from: basis Q^-1, origin -Q^-1 o. The
// listing is then in the setting its heading names. False when the matrix cannot be inverted.
bool Set_Setting_Change(const Mat3f& matrix, const Vec3f& origin, bool direct, Setting_Change& change) {
  Mat3f q{}, a{};
  // The argument has the new basis vectors as rows and Setting_Change wants them as columns, hence
  // the swapped indices.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q[i][j] = matrix[j][i];
  int fail = 0;
  math3d::Invert_Matrix3(q, a, fail);
  if (fail != 0) {
    // The failure goes to standard output even when the listing has a unit of its own; change
    // stays inactive and the caller stops before writing anything.
    system::Write_Record(system::Standard_Output_Unit, " => Inversion Matrix Failed in: write_magnetic_data!");
    return false;
  }
  change.active = true;
  if (direct) {
    change.Q = q, change.A = a, change.origin = origin;
    return true;
  }
  // The reverse of x_old = Q x_new + o is x_new = Q^-1 x_old - Q^-1 o, so basis and inverse change
  // places. With Q twice the identity and o = (1/2, 0, 0), the new basis is half the identity and
  // the new origin (-1/4, 0, 0).
  change.Q = a, change.A = q;
  for (int i = 0; i < 3; ++i) {
    change.origin[i] = 0.0f;
    for (int j = 0; j < 3; ++j) change.origin[i] -= a[i][j] * origin[j];
  }
  return true;
}

// The text of the setting the change leads to: the rows are the columns of Q.
std::string Setting_Name(const Setting_Change& change) {
  // Undoes the transposition made when the change was set up, since the text formatter expects
  // basis vectors as rows.
  Mat3f rows{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rows[i][j] = change.Q[j][i];
  return Transformation_Name(rows, change.origin);
}

}  // namespace

std::string OG_BNS_Transformation_Text(const DB_Group& g, bool basis_first) {
  // The matrix holds the BNS basis vectors in terms of the OG ones as its columns
  // (x_OG = M x_BNS + o): the text writes them as its rows.
  Mat3i rows{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rows[i][j] = g.BNS_To_OG_Matrix[j][i];
  std::string text;
  spacegroups::Format_Transformation_Text(rows, Fraction_Vector(g.BNS_To_OG_Shift, g.BNS_To_OG_Denom), text,
                                          basis_first);
  return text;
}

void write_magnetic_data(int number, std::optional<int> unit, std::optional<Mat3f> matrix, std::optional<Vec3f> origin,
                         std::optional<bool> direct, std::optional<std::string_view> setting) {
  if (!Loaded_Group(number)) return;
  const int u = unit.value_or(system::Standard_Output_Unit);
  // A unit that is passed in also selects the layout: one position or translation to a line there,
  // several to a line on standard output. The operators are written four to a line in both cases.
  const bool one_per_line = unit.has_value();
  const DB_Group& g = MagDB.Groups[number];
  Setting_Change change;
  // A change needs both matrix and origin; if only one is given it is ignored and the stored
  // setting is listed. A missing direct counts as true.
  if (matrix && origin && !Set_Setting_Change(*matrix, *origin, direct.value_or(true), change)) return;
  std::string which = "BNS";
  // Only type 4 has a second setting, so for other types the argument is ignored. The comparisons
  // below are exact: "OG" selects the OG sites, "BNS" the BNS sites, and any other text leaves out
  // both site lists.
  if (g.Mag_Type == 4 && setting) which = std::string(setting->substr(0, 3));
  const bool four = g.Mag_Type == 4;
  auto line = [&](const std::string& text) { system::Write_Record(u, text.empty() ? std::string(" ") : text); };
  auto with_int = [&](const std::string& label, int v, const char* format) {
    line(system::Write_Format(format, label, v));
  };

  line(" ");
  line(" ");
  with_int(" Group Ordering Number (BNS): ", number, "(a,i4)");
  with_int("         Magnetic Group type: ", g.Mag_Type, "(a,i4)");
  line("      Magnetic Group Symbols: " + strings::Fit_Text(Label("BNS:", g.BNS_Number, g.BNS_Symbol, false), 34) +
       strings::Fit_Text(Label(" OG:", g.OG_Number, g.OG_Symbol, false), 34));
  const std::string og_transformation = four ? OG_BNS_Transformation_Text(g) : std::string();
  auto transformation_line = [&] {
    line("   The operators are transformed from the standard setting to: " + Setting_Name(change));
  };

  // Without a change the operators and translations are written whatever setting was asked for;
  // the choice affects the site lists alone. With a change they are left out, and a heading with
  // the new setting stands in their place.
  if (!change.active) {
    if (four) line("       OG-BNS transformation: " + std::string(strings::Trim_Right(og_transformation)));
    if (four) {
      for (const char* t : {"", "   ----------------------------------- ", "   Belov-Neronova-Smirnova Description ",
                            "   ----------------------------------- ", ""})
        line(t);
      with_int("   Number of BNS operators: ", g.Op_Count, "(a,i3)");
    } else {
      for (const char* t :
           {"", "   ------------------------- ", "   Common BNS-OG Description ", "   ------------------------- ", ""})
        line(t);
      with_int("   Number of operators: ", g.Op_Count, "(a,i3)");
    }
    Write_Operators(u, g, g.BNS_Ops);
    with_int(four ? "  Number of BNS lattice translations: " : "  Number of lattice translations: ", g.BNS_Lat_Count,
             "(a,i3)");
    Write_Lattice(u, one_per_line, g.BNS_Lat);
  } else if (which == "BNS") {
    const char* dash = "   ----------------------------------------------------------- ";
    line("");
    line(dash);
    line(four ? "   Belov-Neronova-Smirnova Description in non-standard setting "
              : "   Common BNS/OG Description in non-standard setting ");
    line(dash);
    line("");
    transformation_line();
  }
  if (which == "BNS") {
    line("  ");
    with_int(four ? "  Number of BNS Wyckoff positions: " : "  Number of Wyckoff positions: ", g.Site_Count, "(a,i3)");
    Write_Sites(u, one_per_line, g, false, change);
  }
  // For types 1 to 3 the BNS block is the common description and there is nothing more to list.
  if (!four) return;
  if (!change.active) {
    for (const char* t : {"  ", "", "   ------------------------------- ", "   Opechowski-Guccione Description ",
                          "   ------------------------------- ", ""})
      line(t);
    with_int("   Number of OG operators: ", g.Op_Count, "(a,i3)");
    Write_Operators(u, g, g.OG_Ops);
    line("  ");
    with_int("  Number of OG lattice translations: ", g.OG_Lat_Count, "(a,i3)");
    Write_Lattice(u, one_per_line, g.OG_Lat);
  } else if (which == "OG") {
    const char* dash = "   --------------------------------------------------------- ";
    line("");
    line(dash);
    line("   Opechowski-Guccione Description in a non-standard setting ");
    line(dash);
    line("");
    transformation_line();
  }
  // Reached by type 4 alone, so the OG positions that Write_Sites indexes are present.
  if (which == "OG") {
    line("  ");
    with_int("  Number of OG Wyckoff positions: ", g.Site_Count, "(a,i3)");
    Write_Sites(u, one_per_line, g, true, change);
  }
  line("  ");
}

void Write_Magnetic_Data_Short(int number, int unit) {
  if (!Loaded_Group(number)) return;
  const DB_Group& g = MagDB.Groups[number];
  auto line = [&](const std::string& text) { system::Write_Record(unit, text); };
  line(system::Write_Format("(a,i5,a)", std::string("Group Number:"), number, std::string(" ")) +
       std::string(strings::Trim_Right(Label("BNS:", g.BNS_Number, g.BNS_Symbol, true))) + " " +
       std::string(strings::Trim_Right(Label(" OG:", g.OG_Number, g.OG_Symbol, true))));
  line(system::Write_Format("(a,i5)", std::string("Group Type:"), g.Mag_Type));
  if (g.Mag_Type == 4) line(OG_BNS_Transformation_Text(g));
  // Called with og true only for type 4; for other types the OG lists are empty and would not
  // match the counts printed here.
  auto block = [&](bool og) {
    line(system::Write_Format("(a,i4)", std::string(og ? "# Operators (OG) :" : "# Operators:"), g.Op_Count));
    for (const DB_Operator& op : og ? g.OG_Ops : g.BNS_Ops)
      line(std::string(strings::Trim_Right(Operator_Name(g, op))));
    const std::vector<DB_Translation>& lat = og ? g.OG_Lat : g.BNS_Lat;
    line(system::Write_Format("(a,i4)", std::string(og ? "# Lattice vectors (OG):" : "# Lattice vectors:"),
                              static_cast<int>(lat.size())));
    for (const DB_Translation& v : lat) line(std::string(strings::Trim_Right(Translation_Name(v))));
    line(system::Write_Format("(a,i4)", std::string(og ? "# Wyckoff sites (OG):" : "# Wyckoff sites:"), g.Site_Count));
    for (int j = 0; j < g.Site_Count; ++j) {
      const DB_Site& site = g.Sites[j];
      line(system::Write_Format("(a,i3,a,2i4,a)", std::string("Wyckoff site #"), j + 1, std::string(": "),
                                site.Positions, site.Multiplicity, std::string(1, site.Letter)));
      for (const DB_Position& p : og ? site.OG : site.BNS)
        line(std::string(
            strings::Trim_Right(Position_Name(p.Coord, p.Moment, Fraction_Vector(p.Shift, p.Denom), false))));
    }
  };
  block(false);
  if (g.Mag_Type == 4) block(true);
}

void Write_Magnetic_Data_Unformatted(int number, int unit) {
  if (!Loaded_Group(number)) return;
  const DB_Group& g = MagDB.Groups[number];
  std::vector<unsigned char> record;
  // Frames the gathered bytes as one sequential unformatted record, with the length as a 4-byte
  // integer before and after the data. The first record holds two integers, 8 bytes, and so takes
  // 16 bytes in the file.
  auto flush = [&] {
    std::vector<unsigned char> out;
    system::Put_Little_Endian(out, static_cast<std::int32_t>(record.size()));
    out.insert(out.end(), record.begin(), record.end());
    system::Put_Little_Endian(out, static_cast<std::int32_t>(record.size()));
    system::Write_Bytes(unit, out.data(), out.size());
    // Without this the next record would repeat the bytes of this one.
    record.clear();
  };
  auto put_int = [&](int v) { system::Put_Little_Endian(record, static_cast<std::int32_t>(v)); };
  auto put_text = [&](std::string_view t, std::size_t w) {
    // A width of 0 writes the text at its own length, which a reader must then take from the
    // record markers; other widths give fixed-length records.
    const std::string f = w ? strings::Fit_Text(t, w) : std::string(t);
    record.insert(record.end(), f.begin(), f.end());
  };
  put_int(number);
  put_int(g.Mag_Type);
  flush();
  put_text(Label("BNS:", g.BNS_Number, g.BNS_Symbol, false), 34);
  flush();
  put_text(Label(" OG:", g.OG_Number, g.OG_Symbol, false), 34);
  flush();
  if (g.Mag_Type == 4) {
    // The transformation record exists for type 4 only, so a reader needs the type from the first
    // record to know whether it follows.
    put_text(OG_BNS_Transformation_Text(g), 0);
    flush();
  }
  auto block = [&](bool og) {
    // Each count has a record of its own ahead of the entries it governs, so the file can be read
    // forward without looking ahead.
    put_int(g.Op_Count);
    flush();
    for (const DB_Operator& op : og ? g.OG_Ops : g.BNS_Ops) {
      put_text(Operator_Name(g, op), 30);
      flush();
    }
    const std::vector<DB_Translation>& lat = og ? g.OG_Lat : g.BNS_Lat;
    put_int(static_cast<int>(lat.size()));
    flush();
    for (const DB_Translation& v : lat) {
      put_text(Translation_Name(v), 30);
      flush();
    }
    put_int(g.Site_Count);
    flush();
    for (const DB_Site& site : g.Sites) {
      put_int(site.Positions);
      put_int(site.Multiplicity);
      // The letter follows the two integers without padding, which makes the site header a record
      // of 9 data bytes.
      put_text(std::string(1, site.Letter), 1);
      flush();
      for (const DB_Position& p : og ? site.OG : site.BNS) {
        // Positions are fitted to 35 characters, and the moment form is fixed to false,
        // independent of MxMyMz_Listing.
        put_text(Position_Name(p.Coord, p.Moment, Fraction_Vector(p.Shift, p.Denom), false), 35);
        flush();
      }
    }
  };
  block(false);
  if (g.Mag_Type == 4) block(true);
}

}  // namespace quellix::magnetic
