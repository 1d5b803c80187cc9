// The space group as translational coset representatives, the little group of k, a composition
// series of generators and the operations on Seitz operators they use.
#include "little_group.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "settings/group_reports.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_elements.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "wendral.h"

namespace wendral {

namespace sys = quellix::system;
namespace sg = quellix::spacegroups;
using quellix::Mat3i;
using quellix::Vec3f;

namespace {

// The result is exactly width characters: longer text is cut, shorter text is filled with blanks,
// so table columns stay aligned. Callers that need no padding trim it again.
std::string Fit(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

// Compares the 3x3 rotation part only and ignores the translation column. Two operators that
// differ just by a translation therefore count as the same coset representative, which is what
// makes closing a space group finite here.
bool Same_Rotation(const Seitz& a, const Seitz& b) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (a[r][c] != b[r][c]) return false;
  return true;
}

// Leaves out the fourth diagonal entry, which belongs to the 4x4 form. The value identifies the
// rotation: 3 for the identity, 0 for a three-fold, -1 for a two-fold axis, -3 for the inversion.
int Trace(const Seitz& s) { return s[0][0] + s[1][1] + s[2][2]; }

int Determinant(const Seitz& s) {
  return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) - s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
         s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
}

// Full 4x4 product. With the last row 0 0 0 1 on both sides, column 3 becomes R_a·t_b + t_a. Both
// translations are in 24ths, so the result is too and needs no rescaling; it is not reduced into
// the cell.
Seitz Multiply(const Seitz& a, const Seitz& b) {
  Seitz c{};
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col) {
      int sum = 0;
      for (int l = 0; l < 4; ++l) sum += a[r][l] * b[l][col];
      c[r][col] = sum;
    }
  return c;
}

std::string Operator_Text(const Seitz& s) { return sg::Format_Operator_Text(Seitz_Rotation(s), Seitz_Translation(s)); }

}  // namespace

Seitz Seitz_Identity() {
  Seitz s{};
  // The fourth diagonal entry must be 1 as well, otherwise Multiply would drop the translation of
  // the left factor.
  for (int i = 0; i < 4; ++i) s[i][i] = 1;
  return s;
}

// Translations are stored as integers in 24ths of a cell edge, so 1/2 becomes 12, 1/3 becomes 8
// and 1/4 becomes 6. Rounding absorbs the error of a float such as 0.3333, and products stay exact
// integers.
Seitz Seitz_Of(const Mat3i& rotation, const Vec3f& translation) {
  Seitz s = Seitz_Identity();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) s[r][c] = rotation[r][c];
    s[r][3] = Nint(24.0 * static_cast<double>(translation[r]));
  }
  return s;
}

Mat3i Seitz_Rotation(const Seitz& s) {
  Mat3i m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = s[r][c];
  return m;
}

// Undoes the scaling of Seitz_Of: 8 comes back as 0.3333, 18 as 0.75. Values outside 0 to 23 give
// fractions outside the cell.
Vec3f Seitz_Translation(const Seitz& s) {
  return {static_cast<float>(s[0][3]) / 24.0f, static_cast<float>(s[1][3]) / 24.0f,
          static_cast<float>(s[2][3]) / 24.0f};
}

// Multiply returns a finished copy before the slot is written, so c may be the same table as a or
// b, and q the same slot as i or j.
void Seitz_Product(const Seitz_Table& a, int i, const Seitz_Table& b, int j, Seitz_Table& c, int q) {
  c[q] = Multiply(a[i], b[j]);
}

// Phase k·(t_a - t_b) in 24ths of a full turn, brought into 0 to below 24. With k = (0.5, 0, 0)
// and a difference of 12 the result is 6, a quarter turn; with a difference of -12, fmod leaves -6
// and the result is 18.
float K_Phase(const Vec3f& k, const Seitz_Table& a, int ia, const Seitz_Table& b, int ib) {
  float d = 0.0f;
  for (int r = 0; r < 3; ++r) {
    d += k[r] * static_cast<float>(a[ia][r][3] - b[ib][r][3]);
  }
  float x = std::fmod(d, 24.0f);
  if (x < 0.0f) x += 24.0f;
  // A full turn equals no turn. Float error can leave 23.99999 where 0 is meant, and this snaps it
  // back so that equal phases compare and print alike.
  if (24.0f - x < 0.0001f) return 0.0f;
  return x;
}

// Extends the group H in slots 1 to m-1 by the generator source[g], appending whole cosets g·H,
// g²·H and so on until a power of g is already present. On entry n equals m, the first free slot,
// and slot 1 must be the identity. On return n is again the first free slot. The result is a group
// only if g maps H onto itself, so the order of the generators matters.
void Close_Group_With_Generator(const Seitz_Table& source, int g, Seitz_Table& list, int& n, int m) {
  const int s0 = n;
  list[s0] = source[g];
  bool first = true;
  for (;;) {
    // The first pass tests the generator itself, already placed in slot s0; later passes test the
    // next power of it.
    int c = s0;
    if (!first) {
      c = ((n - 1) % 48) + 1;
      // Slot n - m + 1 is the head of the coset appended last, so the heads run g, g², g³. For a
      // three-fold axis on the identity alone, m = 2: slot 2 gets g, slot 3 gets g², then g³
      // matches slot 1 and the loop ends with n = 4, three elements.
      list[c] = Multiply(list[s0], list[n - m + 1]);
    }
    first = false;
    bool present = false;
    for (int t = 1; t <= n - 1 && !present; ++t) present = Same_Rotation(list[c], list[t]);
    // A generator that the group already contains returns here on the first pass with n unchanged,
    // so it adds no elements.
    if (present) return;
    // A new coset c·H: it must fit the 48 elements of a crystallographic point group.
    if (n + m - 2 > Max_Ops)
      Stop_Run(" => The group generated exceeds 48 elements: the operators given are no crystallographic group!");
    if (c != n) list[n] = list[c];
    // Starts at 2 because the coset's head, its product with the identity, is already in slot n.
    // The elements of H stand on the right, which gives the left coset c·H in the same order as H
    // itself.
    for (int t = 2; t <= m - 1; ++t) {
      list[n + t - 1] = Multiply(list[n], list[t]);
    }
    n = n + m - 1;
  }
}

// With n = 3 only the rotations are compared, with n = 4 the translations too. These are compared
// as stored, so 0 and 24 count as different unless reduced first.
bool Equal_Seitz_Blocks(int n, const Seitz_Table& a, int i, const Seitz_Table& b, int j) {
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      if (a[i][r][c] != b[j][r][c]) return false;
  return true;
}

// Expects generator i in slot 49 - i, the first one in slot 48, and returns the group in slots 1
// to count. first[i] is the slot where the elements added by generator i begin; for a redundant
// generator nothing was added there.
void Generate_Seitz_Group(quellix::Slot_Vector<int>& first, int n_gen, int& count, Seitz_Table& list) {
  if (list.Last() < Max_Group_Slots) list.Resize_Keeping(Max_Group_Slots, Seitz_Identity());
  // The generators are copied aside first: the group grows upwards into the slots that held them.
  Seitz_Table generators(n_gen, Seitz_Identity());
  for (int i = 1; i <= n_gen; ++i) generators[i] = list[49 - i];
  list[1] = Seitz_Identity();
  first.Resize(n_gen, 0);
  // Without generators the group is the identity alone, so the order is 1.
  if (n_gen < 1) {
    count = 1;
    return;
  }
  // Inside the loop count is the next free slot, not the order; the subtraction after the loop
  // turns it into the number of elements.
  count = 2;
  for (int i = 1; i <= n_gen; ++i) {
    first[i] = count;
    Close_Group_With_Generator(generators, i, list, count, first[i]);
  }
  count -= 1;
}

void Reduce_Seitz_Translations(const Seitz_Table& a, Seitz_Table& b, int n) {
  if (b.Last() < n) b.Resize_Keeping(n, Seitz_Identity());
  for (int r = 1; r <= n; ++r) {
    b[r] = a[r];
    // Brings translations into 0 to 23: -6 becomes 18 and 30 becomes 6. Adding 24 before the
    // remainder keeps the result non-negative for entries from -24 upwards.
    for (int m = 0; m < 3; ++m) b[r][m][3] = (a[r][m][3] + 24) % 24;
  }
}

// Builds {R|t}⁻¹ = {R⁻¹|-R⁻¹t} in a local operator and stores it last, so the result may overwrite
// its own source. The division is exact only because the determinant is 1 or -1.
void Invert_Seitz_Operator(const Seitz_Table& a, int i, Seitz_Table& b, int j) {
  const Seitz& s = a[i];
  const int det = Determinant(s);
  Seitz inv = Seitz_Identity();
  // Inverse of an integer rotation of determinant ±1: the adjugate divided by the determinant.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Taking the rows and columns cyclically builds the sign of each cofactor into the order of
      // its factors, so no alternating sign is needed. Row and column are swapped here, which
      // gives the adjugate rather than the cofactor matrix.
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      inv[r][c] = (s[r1][c1] * s[r2][c2] - s[r1][c2] * s[r2][c1]) / det;
    }
  for (int r = 0; r < 3; ++r) {
    int t = 0;
    for (int l = 0; l < 3; ++l) t += inv[r][l] * s[l][3];
    inv[r][3] = -t;
  }
  b[j] = inv;
}

// Positions count from 1 and unused slots are 0: for "a;b;c" and ';' the count is 2 with positions
// 2 and 4. The table grows when there are more matches than slots.
void Find_Char_Positions(std::string_view text, char c, int& count, quellix::Slot_Vector<int>& positions, int length) {
  std::fill(positions.begin(), positions.end(), 0);
  count = 0;
  const int n = std::min<int>(length, static_cast<int>(text.size()));
  for (int p = 1; p <= n; ++p) {
    if (text[p - 1] != c) continue;
    ++count;
    if (positions.Last() < count) positions.Resize_Keeping(count, 0);
    positions[count] = p;
  }
}

// Builds the space group in State from a generator list, a symbol or free text, in that order of
// preference, then extracts its generators as Seitz operators. error is 1 when the group could not
// be built or has too many generators; the outputs are then not usable.
void Get_SpaceGroup_Generators(int unit, std::string_view text, int& number, int& n_gen, Seitz_Table& generators,
                               int& error, bool generator_list, std::optional<std::string_view> symbol) {
  error = 0;
  auto& group = State.Space_Group;
  sg::Reset_Error_Symmetry();
  if (generator_list) {
    const std::string list(quellix::strings::Trim_Right(text));
    quellix::Slot_Vector<int> semis;
    int count = 0;
    Find_Char_Positions(list, ';', count, semis, static_cast<int>(list.size()));
    std::vector<std::string> pieces;
    int from = 1;
    for (int i = 1; i <= count + 1; ++i) {
      // Piece i ends just before its semicolon, the last one at the end of the list. In
      // "x,y,z;-x,-y,z" the semicolon is at 6, so the first piece is 1 to 5 and the next starts at
      // 5 + 2 = 7.
      const int to = i <= count ? semis[i] - 1 : static_cast<int>(list.size());
      const std::string piece = std::string(
          quellix::strings::Trim_Right(Fit(std::string_view(list).substr(from - 1, std::max(to - from + 1, 0)), 30)));
      // A ";" at the end of the list names no further generator.
      if (!piece.empty() && piece.find_first_not_of(' ') != std::string::npos) pieces.push_back(piece);
      from = to + 2;
    }
    sg::Set_SpaceGroup(list, group, &pieces, static_cast<int>(pieces.size()), "GEN");
  } else if (symbol) {
    sg::Set_SpaceGroup(*symbol, group, nullptr, -1, "ITC");
  } else {
    sg::Set_SpaceGroup(text, group, nullptr, -1, "", true);
  }
  if (sg::Symmetry_Error_Flag || group.Multiplicity < 1) {
    error = 1;
    return;
  }
  quellix::settings::Report_SpaceGroup(group, Listing_Unit, true);
  number = group.Group_Number;
  // The generators are entries 2..n_g+1 of the reduced set (a count that names the identity of
  // P1 as a generator holds no entry 2).
  const int ng = std::min(group.Num_Generators, group.Num_Reduced_Ops - 1);
  generators.Resize(9, Seitz_Identity());
  // At most 8 generators are accepted, which leaves one of the 9 slots for the inversion that may
  // be added below.
  if (ng + 1 > 9) {
    error = 1;
    return;
  }
  for (int i = 1; i <= ng; ++i) {
    const auto& op = group.Operators[i];
    generators[i] = Seitz_Of(op.Rotation, op.Translation);
  }
  n_gen = ng;
  const int nr = group.Num_Reduced_Ops;
  // For these two codes the inversion is not among the reduced operators but directly follows
  // them, at zero-based index nr, so it has to be added as a generator of its own.
  const bool centric = group.Centre_Code == 0 || group.Centre_Code == 2;
  if (centric && nr < static_cast<int>(group.Operators.size())) {
    const auto& inversion = group.Operators[nr];
    Seitz s = Seitz_Of(inversion.Rotation, inversion.Translation);
    // With code 2 the inversion is taken at the origin; with code 0 it keeps its translation.
    if (group.Centre_Code == 2) s[0][3] = s[1][3] = s[2][3] = 0;
    generators[++n_gen] = s;
  }
  sys::Write_Record(unit, "");
  sys::Write_Record(unit, sys::Write_Format("(a,i3)", " => Number of generators of space group: ", n_gen));
  sys::Write_Record(unit, "");
  auto op_text = [&](int index) {
    return index < static_cast<int>(group.Operator_Texts.size()) ? group.Operator_Texts[index] : std::string();
  };
  for (int i = 1; i <= ng; ++i) {
    sys::Write_Record(unit, " GEN(" + std::to_string(i % 10) + "): " + Fit(op_text(i), 50));
  }
  if (n_gen > ng) sys::Write_Record(unit, " GEN(" + std::to_string(n_gen % 10) + "): " + Fit(op_text(nr), 50));
}

// Fills cosets 1 to n_op with one operator per rotation, the lattice centrings left out. A failure
// ends the run here, so callers get no error value. A coset_switch of 1 suppresses only the table,
// not the calculation.
void List_Coset_Representatives(int unit, std::string_view text, int coset_switch,
                                quellix::Slot_Vector<int>& start_slots, int& n_gen, int& n_op, Seitz_Table& cosets,
                                bool generator_list, std::optional<std::string_view> symbol) {
  int number = 0, error = 0;
  n_gen = 0;
  Seitz_Table generators;
  Get_SpaceGroup_Generators(unit, text, number, n_gen, generators, error, generator_list, symbol);
  if (error != 0) {
    std::cout << " => Generators of the Space group: " << std::string(quellix::strings::Trim_Right(text))
              << " not determined!\n";
    std::cout << " => Please provide the generators in a XX.in file\n";
    Stop_Run(" => The space group cannot be built: " +
             std::string(quellix::strings::Trim_Right(sg::Symmetry_Error_Text)));
  }
  // The generators are kept in their own table rather than in the top slots of the coset table,
  // which a large group would overwrite before the last generator is used.
  cosets.Resize(Max_Group_Slots, Seitz_Identity());
  start_slots.Resize(n_gen, 0);
  // Slot 1 already holds the identity from the fill, so the first generator goes to slot 2.
  int n = 2;
  for (int i = 1; i <= n_gen; ++i) {
    start_slots[i] = n;
    Close_Group_With_Generator(generators, i, cosets, n, start_slots[i]);
  }
  n_op = n - 1;
  const auto& group = State.Space_Group;
  // The multiplicity counts the centring translations too: 192 positions with 4 centrings leave 48
  // representatives. A mismatch means the generators did not close to the whole group, and
  // everything later would rest on an incomplete one.
  const int expected = group.Multiplicity / std::max(group.Num_Centrings, 1);
  if (n_op != expected) {
    Stop_Run(" => The generators of the space group give " + std::to_string(n_op) +
             " coset representatives instead of " + std::to_string(expected));
  }
  if (coset_switch == 1) return;
  sys::Write_Record(unit, "");
  sys::Write_Record(unit, "  TRANSLATIONAL COSET REPRESENTATIVES OF SPACE GROUP: " + std::string(text));
  sys::Write_Record(unit, "");
  sys::Write_Record(unit, "  Num          Symmetry-Element                  Eqv. Positions ");
  sys::Write_Record(unit, " -------------------------------------------------------------- ");
  for (int i = 1; i <= n_op; ++i) {
    std::string element;
    if (i - 1 < static_cast<int>(group.Operator_Texts.size())) {
      sg::Describe_Operator_Text(group.Operator_Texts[i - 1], element);
    }
    const std::string rep = Fit(Operator_Text(cosets[i]), 30);
    sys::Write_Record(unit, sys::Write_Format("(a,i3,a)", " (", i, ")   ") + Fit(element, 40) +
                                std::string(quellix::strings::Trim_Right(rep)));
  }
  sys::Write_Record(unit, "");
}

namespace {

// What the choice of generators knows of an element of the little group: a diagonal rotation,
// trace 0, a two-fold rotation (trace -1, proper), not yet produced by the generators chosen,
// proper.
struct Element_Flags {
  // The classes may overlap: a two-fold axis along z has a diagonal rotation and is also rot2.
  // Only free changes later, when Choose_Generators finds the element among those produced.
  bool diag, tr0, rot2, free, proper;
};

// Whether k·R − k of a coset representative is a vector of the reciprocal lattice of the
// centring (the rhombohedral one when hr).
bool Keeps_K(const Vec3f& k, const Seitz& s, char centring, bool hr) {
  int z[3];
  for (int j = 0; j < 3; ++j) {
    float sum = 0.0f;
    // k multiplies the rotation from the left, as a row vector, because it is given in reciprocal
    // coordinates.
    for (int r = 0; r < 3; ++r) sum += k[r] * static_cast<float>(s[r][j]);
    const float dk = sum - k[j];
    z[j] = Nint(dk);
    // A difference that is not whole on some axis already excludes the operator, whatever the
    // centring.
    if (std::fabs(dk - static_cast<float>(z[j])) >= 0.0001f) return false;
  }
  // Whole numbers are not enough for a centred lattice, where only some of them are reciprocal
  // lattice vectors. For k = (0.5, 0, 0) and a two-fold axis along z the difference is (-1, 0, 0):
  // kept in a primitive lattice, rejected with C, since -1 is odd. The remainders are only
  // compared with 0, so negative indices do no harm.
  if (centring == 'A') return (z[1] + z[2]) % 2 == 0;
  if (centring == 'B') return (z[0] + z[2]) % 2 == 0;
  if (centring == 'C') return (z[0] + z[1]) % 2 == 0;
  if (hr) return (-z[0] + z[1] + z[2]) % 3 == 0;
  if (centring == 'F') return (z[0] + z[1]) % 2 == 0 && (z[1] + z[2]) % 2 == 0;
  if (centring == 'I') return (z[0] + z[1] + z[2]) % 2 == 0;
  return true;
}

// The little group: the coset representatives that keep k (from slot 1, the identity), with
// their flags; `inversion` gets the slot of the inversion. Returns the order.
int Collect_Little_Group(const Vec3f& k, std::string_view lattice, int n_op, const Seitz_Table& cosets,
                         Seitz_Table& members, std::vector<Element_Flags>& flags, int& inversion) {
  // The centring is the second letter of the lattice symbol and must be upper case. A missing or
  // other letter puts no further condition on k.
  const char centring = lattice.size() > 1 ? lattice[1] : ' ';
  const bool hr = lattice.substr(0, std::min<std::size_t>(2, lattice.size())) == "HR";
  // Slot 1 is the identity, which keeps every k, so it is counted without a test and the caller
  // must have put it in members.
  int n_members = 1;
  for (int i = 2; i <= n_op; ++i) {
    const Seitz& s = cosets[i];
    if (!Keeps_K(k, s, centring, hr)) continue;
    ++n_members;
    members[n_members] = s;
    const bool diag = s[0][1] == 0 && s[0][2] == 0 && s[1][0] == 0 && s[1][2] == 0 && s[2][0] == 0 && s[2][1] == 0;
    const int tr = Trace(s), det = Determinant(s);
    flags[n_members] = Element_Flags{diag, tr == 0, tr == -1 && det == 1, true, det >= 1};
    // If there is no inversion the caller's value stays, so it has to start at 0.
    if (tr == -3 && det == -1) inversion = n_members;
  }
  return n_members;
}

// Generators of the little group: the proper elements by class (diagonal, trace 0, two-fold,
// any) not produced by those chosen before, then the inversion or another element when the
// group is not closed yet. `list` gets the group in the order of the generators, gen the slots
// of the generators in it. Stops the run when they do not produce the whole group.
void Choose_Generators(const Seitz_Table& members, int n_members, int inversion, std::vector<Element_Flags>& flags,
                       Seitz_Table& list, std::array<int, 8>& gen, int& n_gen) {
  int n = 2, m = 2;
  auto has_class = [&](int j, int c) {
    const Element_Flags& f = flags[j];
    return c == 1 ? f.diag : c == 2 ? f.tr0 : c == 3 ? f.rot2 : true;
  };
  auto add_generator = [&](int j) {
    // gen has 8 entries with entry 0 reserved for the identity, so 7 generators are the limit.
    if (n_gen >= 7) Stop_Run(" => The little group needs more than 7 generators!");
    Close_Group_With_Generator(members, j, list, n, m);
    // Marks everything the enlarged group now contains, so that each later choice is an element
    // still missing. Only the new stretch of the list needs to be searched.
    for (int s = m - 1; s <= n - 1; ++s)
      for (int jj = 2; jj <= n_members; ++jj)
        if (Same_Rotation(list[s], members[jj])) {
          flags[jj].free = false;
        }
    // m is still the slot where this generator was placed; only afterwards does it move on to the
    // start of the next coset.
    gen[++n_gen] = m;
    m = n;
  };
  // The class order lets each generator extend a group it maps onto itself. For the full cubic
  // group two diagonal two-folds give 4 elements, a three-fold 12, another two-fold 24 and the
  // inversion 48, with the generators in slots 2, 3, 5, 13 and 25.
  for (int c = 1; c <= 4; ++c)
    for (int j = 2; j <= n_members; ++j) {
      const Element_Flags& f = flags[j];
      if (has_class(j, c) && f.free && f.proper) add_generator(j);
    }
  // Elements are missing only if some are improper. The proper ones are then exactly half of the
  // group, so a single improper element completes it: the inversion if present, otherwise the
  // first free element in class order.
  if (n - 1 != n_members) {
    int pick = 0;
    if (inversion > 0 && flags[inversion].free) {
      pick = inversion;
    } else {
      for (int c = 1; c <= 4 && pick == 0; ++c)
        for (int j = 2; j <= n_members && pick == 0; ++j)
          if (has_class(j, c) && flags[j].free) pick = j;
    }
    if (pick > 0) add_generator(pick);
  }
  if (n - 1 != n_members) {
    Stop_Run(" => The generators of the little group produce " + std::to_string(n - 1) + " of its " +
             std::to_string(n_members) + " elements: the group of k cannot be built!");
  }
}

}  // namespace

// Returns the little group in list, ordered by its generators and not as in cosets, so the slots
// in gen are valid for list only. Phases in gen_phase are in 24ths of a turn.
void Little_Group_Generators(int unit, std::string_view lattice, std::string_view label, const Vec3f& k, int n_op,
                             const Seitz_Table& cosets, std::array<int, 8>& gen, int& n_gen_used, int& order,
                             int& n_gen, int& inversion, Seitz_Table& list, quellix::Slot_Vector<float>& gen_phase) {
  const std::string two = Fit(label, 2);
  sys::Write_Record(unit, " THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + two);
  sys::Write_Record(unit, "");
  Seitz_Table members(Max_Ops + 1, Seitz_Identity());
  std::vector<Element_Flags> flags(Max_Ops + 2, Element_Flags{true, false, false, true, true});
  const int n_members = Collect_Little_Group(k, lattice, n_op, cosets, members, flags, inversion);
  order = n_members;

  list.Resize(Max_Group_Slots, Seitz_Identity());
  gen.fill(0);
  gen[0] = 1;
  n_gen = 0;
  Choose_Generators(members, n_members, inversion, flags, list, gen, n_gen);
  n_gen_used = n_gen;
  // When only the identity keeps k, it stands in as the one generator, so the steps that follow
  // have something to work on. n_gen stays 0 and tells the two cases apart.
  if (n_gen == 0) {
    gen[1] = 1;
    n_gen_used = 1;
  }
  gen_phase.Resize(n_gen_used, 0.0f);
  for (int i = 1; i <= n_gen_used; ++i) gen_phase[i] = K_Phase(k, list, gen[i], list, 1);

  if (n_gen_used >= 2) {
    sys::Write_Record(
        unit, " The little group can be generated from the following " + std::to_string(n_gen % 10) + " elements:-");
  } else {
    sys::Write_Record(unit, " The little group can be generated from the following elements: ");
  }
  sys::Write_Record(unit, "");
  for (int i = 1; i <= n_gen_used; ++i) {
    sys::Write_Record(unit, "  => GENk(" + std::to_string(i % 10) +
                                "): " + std::string(quellix::strings::Trim_Right(Operator_Text(list[gen[i]]))));
  }
}

// Finds the little group of k, computes its irreps and copies both into State; the listing is
// secondary. Everything is indexed by the order of list, from 1.
void Little_Group_From_Cosets(int unit, const Vec3f& k, std::string_view label, std::string lattice, int n_op,
                              const Seitz_Table& cosets, int irreps_switch) {
  std::array<int, 8> gen{};
  int n_gen_used = 0, order = 0, n_gen = 0, inversion = 0;
  Seitz_Table list;
  quellix::Slot_Vector<float> gen_phase;
  // Collect_Little_Group compares with upper-case letters; a lower-case centring would be taken as
  // primitive and let in operators that do not keep k.
  lattice = quellix::strings::Make_Upper_Case(lattice);
  Little_Group_Generators(unit, lattice, label, k, n_op, cosets, gen, n_gen_used, order, n_gen, inversion, list,
                          gen_phase);

  // One table shared by all calls, so this function must not run twice at the same time.
  static Stage_Irreps irreps;
  int order_out = 0;
  Irreps_By_Zak_Method(k, gen, n_gen_used, order_out, n_gen, list, irreps);

  const std::string two = Fit(label, 2);
  sys::Write_Record(unit, "");
  sys::Write_Record(unit, " REPRESENTATIVE ELEMENTS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + two);
  sys::Write_Record(unit, "");
  for (int i = 1; i <= order; ++i) {
    sys::Write_Record(unit, sys::Write_Format("(a,i2,a)", "  Operator of Gk Number(", i, "): ") +
                                std::string(quellix::strings::Trim_Right(Operator_Text(list[i]))));
  }

  auto& s = State;
  // Tested before anything is copied, so the irrep tables in State are not written past their end.
  if (irreps.Count > Max_Irreps) {
    Stop_Run(" => The little group has more than 24 irreducible representations: the table cannot hold them!");
  }
  s.Num_Ops = order;
  s.Num_Irreps = irreps.Count;
  for (int i = 1; i <= order; ++i) {
    s.Op_Rot[i] = Seitz_Rotation(list[i]);
    s.Op_Trans[i] = Seitz_Translation(list[i]);
    // The phase goes from 24ths to a fraction of a full turn: 6 becomes 0.25.
    s.Phase_Factor[i] = K_Phase(k, list, i, list, 1) / 24.0f;
    s.Op_Label[i] = sys::Write_Format("(a,i2,a)", "SYMM_K(", i, ")");
  }
  for (int nu = 1; nu <= irreps.Count; ++nu) {
    const int d = irreps.Dim[nu];
    s.Irrep_Dim[nu] = d;
    for (int i = 1; i <= order; ++i) {
      // The pair holds modulus and phase, not real and imaginary part: this member gets the
      // modulus of the character and the next one its phase as a fraction of a turn.
      s.Irrep_Char_Re(nu, i) = irreps.Char_Mod[Stage_Irreps::At(nu, i)];
      s.Irrep_Char_Im(nu, i) = irreps.Char_Ph[Stage_Irreps::At(nu, i)] / 24.0f;
      for (int r = 1; r <= d; ++r)
        for (int c = 1; c <= d; ++c) {
          s.Irrep_Amp(r, c, nu, i) = irreps.Mod[Stage_Irreps::At(r, c, nu, i)];
          s.Irrep_Phase(r, c, nu, i) = irreps.Ph[Stage_Irreps::At(r, c, nu, i)] / 24.0f;
        }
    }
  }

  // State is complete at this point, so the switch affects only the printed matrices.
  if (irreps_switch != 1) return;
  sys::Write_Record(unit, "");
  sys::Write_Record(unit, " REPRESENTATIONS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + two);
  sys::Write_Record(unit, "");
  if (irreps.Count >= 1) {
    sys::Write_Record(unit, sys::Write_Format("(a,i2,a)", " There are ", irreps.Count,
                                              " little-group representations for this k-vector."));
    sys::Write_Record(unit, "");
    // The dimensions start at index 1, so entry 0 is skipped.
    std::vector<int> dims(irreps.Dim.begin() + 1, irreps.Dim.begin() + 1 + irreps.Count);
    sys::Write_Record(unit, sys::Write_Format("(a,40i2)", " The dimensions are, respectively: ", dims));
    sys::Write_Record(unit, " The representative matrices are given in pairs  Ir=(M, PH): ");
    sys::Write_Record(unit, " Where M has as components the modul of the components of Ir  ");
    sys::Write_Record(unit, " PH has as components the phase (in fraction of 2PI) of the components of Ir  ");
    sys::Write_Record(unit, "");
  }
  const std::string dashes = "  " + std::string(82, '-');
  for (int i = 1; i <= order; ++i) {
    const std::string text(quellix::strings::Trim_Right(Operator_Text(list[i])));
    sys::Write_Record(unit, "");
    sys::Write_Record(unit, dashes);
    sys::Write_Record(
        unit, sys::Write_Format("(a,i2,a)", "  REPRESENTATIVE MATRICES OF OPERATOR of Gk NUMBER(", i, "): ") + text);
    sys::Write_Record(unit, dashes);
    sys::Write_Record(unit, "");
    for (int nu = 1; nu <= irreps.Count; ++nu) {
      const int d = irreps.Dim[nu];
      sys::Write_Record(unit, "");
      sys::Write_Record(unit,
                        sys::Write_Format("(a,i2,a,i2,a)", "  IRREP Number(", nu, ") for operator(", i, "): ") + text);
      for (int r = 1; r <= d; ++r) {
        // A one-dimensional irrep is a single number, printed as modulus and phase on one short
        // line.
        if (d == 1) {
          sys::Write_Record(unit, sys::Write_Format("(21x,2f8.4)", irreps.Mod[Stage_Irreps::At(1, 1, nu, i)],
                                                    irreps.Ph[Stage_Irreps::At(1, 1, nu, i)] / 24.0f));
          continue;
        }
        // Row r is printed as one record, the moduli of all columns first and then their phases.
        std::vector<float> mods, phases;
        for (int c = 1; c <= d; ++c) {
          mods.push_back(irreps.Mod[Stage_Irreps::At(r, c, nu, i)]);
          phases.push_back(irreps.Ph[Stage_Irreps::At(r, c, nu, i)] / 24.0f);
        }
        sys::Write_Record(
            unit, "    " + sys::Write_Format("(12f10.6)", mods) + "    " + sys::Write_Format("(12f10.6)", phases));
      }
    }
  }
}

// Entry point for one k-vector: builds the representatives from the space group, then passes them
// on to the little group and its irreps.
void Little_Group_Irreps(int unit, const Vec3f& k, int coset_switch, std::string_view label, std::string_view text,
                         int irreps_switch, bool generator_list, std::optional<std::string_view> symbol) {
  sys::Write_Record(unit, "");
  sys::Write_Record(unit, "  ");
  quellix::Slot_Vector<int> start_slots;
  int n_gen = 0, n_op = 0;
  Seitz_Table cosets;
  List_Coset_Representatives(unit, text, coset_switch, start_slots, n_gen, n_op, cosets, generator_list, symbol);
  // Must follow the call above, which builds the space group in State that this symbol is read
  // from.
  const std::string lattice = Fit(State.Space_Group.Lattice_Symbol, 2);
  sys::Write_Record(unit, "");
  sys::Write_Record(unit, " => The lattice symbol is " + lattice);
  sys::Write_Record(unit, "");
  sys::Write_Record(unit, "");
  sys::Write_Record(unit, "  The conventional k-vector is");
  sys::Write_Record(unit, sys::Write_Format("(a,f9.5,a,f9.5,a,f9.5)", "   ", k[0], "   ", k[1], "   ", k[2]));
  sys::Write_Record(unit, "");
  Little_Group_From_Cosets(unit, k, label, lattice, n_op, cosets, irreps_switch);
}

}  // namespace wendral
