// Reader of the magnetic-structure block of keyword structure files.
#include "magnetic/magnetic_structure_xtd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "math/vector_matrix.h"
#include "math3d/rotations.h"
#include "scattering/magnetic_form_tables.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/one_based.h"
#include "system/units.h"

namespace quellix::magnetic {

namespace {

// The text from 0-based position `from`, empty when the line is shorter.
std::string_view from(std::string_view text, std::size_t start) {
  // The test avoids the exception substr throws for a start beyond the end. The result is a view
  // into the caller's text, so that text must outlive it.
  return start < text.size() ? text.substr(start) : std::string_view();
}
// The working form of a line: left-adjusted, lower case, 132 characters.
std::string work_line(std::string_view raw) {
  // Keyword tests and column offsets rely on this form: "  KVECT 0 0 0.5" becomes "kvect 0 0 0.5"
  // and its numbers start after position 5. Case is lost here, so names and labels are taken from
  // the raw line instead.
  return strings::Make_Lower_Case(std::string(strings::Trim_Left_Blanks_Tabs(raw))).substr(0, 132);
}
bool starts(std::string_view text, std::string_view key) { return text.substr(0, key.size()) == key; }
bool comment(std::string_view line) { return !line.empty() && (line[0] == '!' || line[0] == '#'); }
std::string i_format(std::string_view f, int n) { return system::Write_Format(f, n); }

// The keyword a working line starts with, in the order of the dispatch; empty for none.
std::string keyword_of(std::string_view line) {
  // The keys are matched as prefixes, so "magdomt" is also reported as "magdom" and Read_Domain
  // tells the two apart.
  static const char* const keys[] = {"magmod", "mag_field", "lattice", "spherical", "magcent", "kvect",
                                     "magdom", "irreps",    "icomp",   "shubnikov", "symm",    "msym",
                                     "basr",   "basi",      "matom",   "skp",       "chi",     "bfcoef"};
  for (const char* k : keys)
    if (starts(line, k)) return k;
  return {};
}

// Only records the error. The caller must still return false itself to stop the reading.
void fail(std::string_view text) { Set_Error_Magnetic(text); }

// Reads n reals in free format from a text; false when they are not there.
bool read_reals(std::string_view text, float* values, int n) {
  std::vector<system::Format_Target> targets;
  targets.reserve(n);
  for (int i = 0; i < n; ++i) {
    // Each slot starts at zero, so one that the free-format read leaves untouched never holds a
    // stray value.
    values[i] = 0.0f;
    targets.emplace_back(values[i]);
  }
  if (system::Read_List(text, std::span<const system::Format_Target>(targets)) != 0) return false;
  // Refuses NaN and infinity, which a free-format read may accept as reals and which would upset
  // every later comparison.
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

// Reads whole numbers, first as reals so that a huge value never reaches an integer.
bool read_ints(std::string_view text, int* values, int n, int lo = -1000000, int hi = 1000000) {
  std::vector<float> r(n);
  if (!read_reals(text, r.data(), n)) return false;
  for (int i = 0; i < n; ++i) {
    // A value such as 2.5 differs from its nearest whole number and is refused. The default limits
    // of one million lie well inside the range where a float holds whole numbers exactly, so the
    // cast loses nothing.
    if (r[i] != std::nearbyint(r[i]) || r[i] < static_cast<float>(lo) || r[i] > static_cast<float>(hi)) return false;
    values[i] = static_cast<int>(r[i]);
  }
  return true;
}

// Writes a rotation as moment-operator text by renaming the axes and adding a zero phase:
// "-x,-y,z" becomes "-u,-v,w, 0.0". The result has the form that Parse_Operators later hands to
// the moment parser.
std::string moment_text_of(const Mat3i& rotation) {
  std::string t = spacegroups::Format_Operator_Text(rotation, Vec3f{});
  for (char& c : t) {
    if (c == 'x') c = 'u';
    else if (c == 'y') c = 'v';
    else if (c == 'z') c = 'w';
  }
  return t + ", 0.0";
}

// States of the line groups: closed, open (its opener seen), running (its lines being read).
enum class Group { Closed, Open, Running };

// One reading of the block: the records it fills and the counters its keyword lines move.
struct Xtd_Reading {
  // The records are held by reference, so each line is stored straight into the caller's objects.
  // After an error they keep what was read up to that point.
  const structures::File_Lines_Type& lines;
  Magnetic_Symmetry_K_Type& mag_sym;
  atoms::Mag_Atom_List_Type& atoms;
  Shubnikov_Group_Type* shubnikov;
  Magnetic_Domain_Type* domains;
  const metrics::Cell_Type* cell;
  int nlines = 0;
  int n_end = 0;  // the "end_mag" line
  // These are counts of what has been read, so the current operator or atom is at count minus one.
  // num_msym_op and irrep_of_op restart at each "symm" line, and sets restarts at each "matom"
  // line.
  int num_k = 0, num_ops = 0, num_msym_op = 0, irrep_of_op = 0, atom = 0, sets = 0, num_dom = 0, dom_label = 0;
  bool have_shubnikov = false;
  bool spherical = false;
  // Propagation vectors may come at any time, so kvect starts open. The other groups wait for a
  // line or an argument that opens them: "symm" for msym and basr, "matom" for skp and bfcoef,
  // "irreps" for icomp, and the domains argument for magdom.
  Group kvect = Group::Open, magdom = Group::Closed, icomp = Group::Closed;
  Group msym = Group::Closed, basr = Group::Closed, skp = Group::Closed, bfcoef = Group::Closed;
  int icomp_rep = 0;
  bool echo_bfcoef = false;

  // Line numbers count from 1 throughout the reader; this is where they are turned into list
  // positions.
  std::string_view line_at(int n) const { return lines.Line[n - 1]; }
};

// Finds the block within n_ini..n_end and narrows them to its first and last line; false (with
// the error set) when there is none.
bool Locate_Block(const Xtd_Reading& x, int& n_ini, int& n_end) {
  // Zero for either limit means the start or the end of the file. The end is also cut to the
  // number of lines, so a limit that is too large does no harm.
  if (n_ini == 0) n_ini = 1;
  if (n_end == 0) n_end = x.nlines;
  n_end = std::min(n_end, x.nlines);
  if (n_ini < 1 || n_end < n_ini) {
    n_ini = n_end = 0;
    fail(" No magnetic phase found in file!");
    return false;
  }
  int i_ini = 0, i_end = 0;
  for (int i = n_ini; i <= n_end; ++i) {
    const std::string_view raw = x.line_at(i);
    if (comment(raw)) continue;
    const std::string line = work_line(raw);
    // A later "mag_structure" line replaces an earlier one until the first "end_mag". With openers
    // at 10 and 20 and the end at 30, the block is 20 to 30. An "end_mag" that comes before any
    // opener ends the search and counts as no block.
    if (starts(line, "mag_structure")) i_ini = i;
    if (starts(line, "end_mag")) {
      i_end = i;
      break;
    }
  }
  if (i_end == 0 || i_ini == 0) {
    n_ini = i_ini;
    n_end = 0;
    fail(" No magnetic phase found in file!");
    return false;
  }
  n_ini = i_ini;
  n_end = i_end;
  return true;
}

// Counts the operators, moment operators and atoms of the block and sizes the records for them.
bool Size_Records(Xtd_Reading& x, int n_ini) {
  int n_symm = 0, n_msym = 0, n_matom = 0;
  for (int i = n_ini; i <= x.n_end; ++i) {
    const std::string line = work_line(x.line_at(i));
    if (starts(line, "symm")) {
      // Moment operators are counted only in the unbroken run of up to eight "msym" lines after
      // the first "symm". That number sizes the list of every operator, and Read_Symmetry_Line
      // refuses a line that would exceed it.
      if (++n_symm == 1)
        for (int j = i + 1; j <= std::min(i + 8, x.n_end) && starts(work_line(x.line_at(j)), "msym"); ++j) ++n_msym;
    }
    if (starts(line, "matom")) ++n_matom;
  }
  if (n_symm > Max_K_Operators) {
    fail(" Too many symmetry operators, the maximum allowed is 48! ");
    return false;
  }
  auto& mag_sym = x.mag_sym;
  if (n_symm >= 1) {
    // Twice the number of operators is reserved so that a centric group has room for its inverted
    // copies: with 24 operators, slots 24 to 47 are filled by Add_Inverted_Operators.
    mag_sym.Symop_Symb.assign(2 * n_symm, std::string());
    mag_sym.Symop.assign(2 * n_symm, spacegroups::Symmetry_Operator_Type{});
    if (n_msym >= 1) {
      mag_sym.MSymop_Symb.assign(2 * n_symm, std::vector<std::string>(n_msym));
      mag_sym.MSymop.assign(2 * n_symm, std::vector<Moment_Operator_Type>(n_msym));
    }
  }
  atoms::Allocate_Mag_Atom_List(n_matom, x.atoms);
  if (x.domains) {
    // The default is a single domain, the identity with population 1. The counter num_dom still
    // stands at zero, so the first "magdom" line overwrites it rather than adding to it.
    x.domains->Num_Domains = 1;
    x.domains->Domain_Matrix[0] = Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    x.domains->Population[0][0] = 1.0f;
    for (auto& pair : x.domains->Label) pair = {std::string(), std::string()};
  }
  return true;
}

// "magdom" / "magdomt": one S-domain operator (with its translation for "magdomt") and its
// population(s).
bool Read_Domain(Xtd_Reading& x, const std::string& line) {
  Magnetic_Domain_Type* domains = x.domains;
  if (x.num_dom >= Max_Magnetic_Domains) {
    fail(" Too many magnetic S-domains, the maximum allowed is 24! ");
    return false;
  }
  const std::size_t colon = line.find(':');
  const bool with_translation = starts(line, "magdomt");
  // The operator text starts after the keyword and one separator, hence 8 or 7, and runs up to the
  // colon. The test below requires at least one character between them, which also keeps the
  // length from wrapping below zero.
  const std::size_t start = with_translation ? 8 : 7;
  if (colon == std::string::npos || colon <= start) {
    fail(" Error reading magnetic S-domains");
    return false;
  }
  if (line.find("twin") != std::string::npos) domains->Twin = true;
  std::string op = line.substr(start, colon - start);
  float chirality = 0.0f;
  const int d = x.num_dom;
  if (with_translation) {
    // Three commas mean that a chirality value follows the operator. In "magdomt x,y,z+1/2,1 : 0.6
    // 0.4" the 1 is split off, "x,y,z+1/2" goes to the operator parser, and two populations are
    // read.
    if (std::count(op.begin(), op.end(), ',') == 3) {
      const std::size_t third = op.rfind(',');
      if (!read_reals(op.substr(third + 1), &chirality, 1)) {
        fail(" Error reading magnetic S-domains");
        return false;
      }
      op = op.substr(0, third);
    }
    Vec3f t{};
    spacegroups::Parse_Operator_Text(op, 0, domains->Domain_Matrix[d], &t, false);
    // The translation of the operator is kept with the domain.
    domains->Domain_Translation[d] = t;
    domains->Translation = true;
  } else {
    // Domain operators are written in x, y, z as often as in u, v, w.
    for (char& ch : op) {
      if (ch == 'x') ch = 'u';
      else if (ch == 'y') ch = 'v';
      else if (ch == 'z') ch = 'w';
    }
    spacegroups::Parse_Magnetic_Operator_Text(op, domains->Domain_Matrix[d], chirality);
    domains->Domain_Translation[d] = Vec3f{};
    domains->Translation = false;
  }
  if (spacegroups::Symmetry_Error_Flag) {
    fail(" Error reading magnetic S-domains");
    return false;
  }
  domains->Chirality = chirality > 0.001f;
  // The chirality must be known before the populations are read, because it decides whether one or
  // two numbers have to follow the colon.
  const int npop = domains->Chirality ? 2 : 1;
  float pop[2] = {0.0f, 0.0f};
  if (!read_reals(line.substr(colon + 1), pop, npop)) {
    fail(" Error reading magnetic S-domains");
    return false;
  }
  for (int p = 0; p < npop; ++p) {
    domains->Population[d][p] = pop[p];
    // The label number runs on across all domains: two chiral domains get magdom01 and magdom02,
    // then magdom03 and magdom04.
    domains->Label[d][p] = "magdom" + system::Write_Format("(i2.2)", ++x.dom_label);
  }
  domains->Num_Domains = ++x.num_dom;
  return true;
}

// "irreps": the number of representations and the basis functions of each.
bool Read_Irreps(Xtd_Reading& x, const std::string& line) {
  int n = 0;
  // The line is read twice because the count tells how many numbers follow. For "irreps 2 3 -3"
  // the first read gives n = 2 and the second gives 2, 3, -3, so Num_Basis becomes 3 and -3.
  if (!read_ints(from(line, 6), &n, 1)) {
    fail(" Error reading number of irreducible representations");
    return false;
  }
  if (n < 0 || n > Max_K_Irreps) {
    fail(" Too many irreducible representations, the maximum allowed is 4! ");
    return false;
  }
  quellix::Slot_Vector<int> v(n);  // slot 0 reads the count again
  if (!read_ints(from(line, 6), v.data(), n + 1)) {
    fail(" Error reading number of basis functions of irreducible representations");
    return false;
  }
  x.mag_sym.Num_Irreps = n;
  for (int r = 0; r < n; ++r) {
    // The limit applies to the absolute value, because the sign only marks complex functions.
    // Later code sizes its fixed arrays by this check.
    if (std::abs(v[r + 1]) > Max_K_Basis) {
      fail(" Too many basis functions, the maximum allowed is 12! ");
      return false;
    }
    x.mag_sym.Num_Basis[r] = v[r + 1];
  }
  // The "icomp" lines depend on these counts, so their group opens only here and starts again with
  // the first representation.
  x.icomp = Group::Open;
  x.icomp_rep = 0;
  return true;
}

// "basr" (and the "basi" line that follows it for complex functions): the basis functions of
// the next representation for the current operator. Moves i past a "basi" line.
bool Read_Basis_Functions(Xtd_Reading& x, const std::string& line, int& i) {
  auto& mag_sym = x.mag_sym;
  // The representation is not named on the line; it follows from the order of the "basr" lines
  // after a "symm". With two representations a third "basr" line for the same operator is an
  // error.
  const int r = x.irrep_of_op;
  const std::string numbers = i_format("(i3)", r + 1) + " for symmetry operator # " + i_format("(i3)", x.num_ops);
  if (r >= mag_sym.Num_Irreps || r >= Max_K_Irreps) {
    fail(" Error reading basis fuctions (BASR) of irrep " + numbers);
    return false;
  }
  const int b = mag_sym.Num_Basis[r];
  const int nb = std::abs(b);
  // Each function takes three numbers. The imaginary parts start at zero and stay so for real
  // functions, so both kinds are stored in the same way below.
  std::vector<float> re(3 * nb), im(3 * nb, 0.0f);
  if (!read_reals(from(line, 4), re.data(), 3 * nb)) {
    fail(" Error reading basis fuctions (BASR) of irrep " + numbers);
    return false;
  }
  // Complex functions need their "basi" line directly after the "basr" line, with no comment or
  // blank between them.
  if (b < 0) {
    const std::string next = i + 1 <= x.n_end ? work_line(x.line_at(i + 1)) : std::string();
    if (!starts(next, "basi")) {
      fail(" Lacking BASI keyword of irrep " + numbers);
      return false;
    }
    // i is the loop counter of the caller, so this step keeps the "basi" line from being read a
    // second time.
    ++i;
    if (!read_reals(from(next, 4), im.data(), 3 * nb)) {
      fail(" Error reading basis fuctions (BASI) of irrep " + numbers);
      return false;
    }
  }
  // Function k takes numbers 3k to 3k + 2, so the second function starts at re[3]. Basis is
  // indexed by representation, operator, function and component.
  for (int k = 0; k < nb; ++k)
    for (int c = 0; c < 3; ++c) mag_sym.Basis[r][x.num_ops - 1][k][c] = {re[3 * k + c], im[3 * k + c]};
  ++x.irrep_of_op;
  return true;
}

// "matom": label, form-factor label, position, Biso and occupancy of the next magnetic atom.
bool Read_Magnetic_Atom(Xtd_Reading& x, std::string_view raw) {
  ++x.atom;
  atoms::Mag_Atom_Type& a = x.atoms.Atom[x.atom - 1];
  // Taken from the raw line, not the lower-case one, so that the label and form-factor symbol keep
  // their case.
  const std::string text(from(std::string(strings::Trim_Left_Blanks_Tabs(raw)), 5));
  std::string label, sfac;
  float v[5];
  // Label and form-factor label are the first two words; the five numbers follow.
  std::size_t p = text.find_first_not_of(' ');
  // Cuts the next blank-separated word and moves p to the start of the following one. After the
  // last word p is npos, which the test below reads as missing numbers.
  auto word = [&](std::string& out) {
    if (p == std::string::npos) return false;
    const std::size_t e = text.find(' ', p);
    out = text.substr(p, e == std::string::npos ? std::string::npos : e - p);
    p = e == std::string::npos ? std::string::npos : text.find_first_not_of(' ', e);
    return true;
  };
  if (!word(label) || !word(sfac) || p == std::string::npos || !read_reals(std::string_view(text).substr(p), v, 5)) {
    fail(" Error reading magnetic atom #" + i_format("(i4)", x.atom));
    return false;
  }
  a.Label = label.substr(0, 10);
  a.Sfac_Symbol = sfac.substr(0, 4);
  a.X = {v[0], v[1], v[2]};
  a.Biso = v[3];
  a.Occ = v[4];
  // A new atom starts with no sets and opens both kinds of coefficient lines. These lines must
  // therefore follow the atom they belong to.
  x.sets = 0;
  x.skp = Group::Open;
  x.bfcoef = Group::Open;
  return true;
}

// "skp": one set of Fourier coefficients of the current atom, turned from spherical form into
// crystallographic components when the block asked for it.
bool Read_Fourier_Coefficients(Xtd_Reading& x, const std::string& line) {
  if (x.sets >= 12) {
    fail(" Too many Fourier Coefficients, the maximum allowed is 12! ");
    return false;
  }
  ++x.sets;
  float v[9];
  int head[2];
  // The same numbers are read twice, first the two leading ones as checked whole numbers, then all
  // nine as reals. In "skp 1 1 0 0 3 0 0 0 0.25" the set and matrix number are 1 and 1, the real
  // part is (0, 0, 3), the imaginary part is zero and the phase is 0.25.
  if (!read_ints(from(line, 3), head, 2) || !read_reals(from(line, 3), v, 9)) {
    fail(" Error reading Fourier Coefficient #" + i_format("(i3)", x.sets));
    return false;
  }
  const int j = head[0];
  // The set number selects the slot of fixed arrays, so it is checked before the first store.
  if (j < 1 || j > 12) {
    fail(" Error reading Fourier Coefficient #" + i_format("(i3)", x.sets) + ": set number out of range 1 to 12");
    return false;
  }
  atoms::Mag_Atom_Type& a = x.atoms.Atom[x.atom - 1];
  a.N_Sk = x.sets;
  a.Imat[j - 1] = head[1];
  Vec3f rk{v[2], v[3], v[4]}, ik{v[5], v[6], v[7]};
  // The spherical values are kept beside the converted ones. The cell cannot be null here, because
  // the "spherical" line is refused without one. The flag affects only "skp" lines that come after
  // that line.
  if (x.spherical) {
    a.Spher_Rk[j - 1] = rk;
    a.Spher_Ik[j - 1] = ik;
    const metrics::Cell_Type* cell = x.cell;
    // modulus, phi, theta -> Cartesian -> crystallographic components in units of the axes.
    auto crystal = [&](const Vec3f& s) {
      Vec3f cart;
      // The stored order is modulus, phi, theta but the call takes theta before phi, hence s[2]
      // before s[1].
      math3d::Spherical_to_Cartesian_Point(s[0], s[2], s[1], cart, "D");
      Vec3f c3{};
      for (int r = 0; r < 3; ++r) {
        // The matrix gives fractions of the axes, and the axis length turns them into components
        // along unit axes. In an orthogonal cell with a = 4, a Cartesian x of 2 becomes 0.5 and
        // then 2 again.
        for (int c = 0; c < 3; ++c) c3[r] += cell->Orth_Cr_cel[r][c] * cart[c];
        c3[r] *= cell->Lengths[r];
      }
      return c3;
    };
    rk = crystal(rk);
    ik = crystal(ik);
  }
  a.Rk[j - 1] = rk;
  a.Ik[j - 1] = ik;
  a.Mphask[j - 1] = v[8];
  return true;
}

// "chi": the local susceptibility of the current atom.
bool Read_Susceptibility(Xtd_Reading& x, const std::string& line) {
  // The tensor goes to the last atom read. Without one the index below would be -1, so the line is
  // an error and not skipped.
  if (x.atom == 0) {
    fail(" Local Susceptibility given before any magnetic atom (MATOM)");
    return false;
  }
  float v[6];
  if (!read_reals(from(line, 3), v, 6)) {
    fail(" Error reading Local Susceptibility Coefficient for atom #" + i_format("(i3)", x.atom));
    return false;
  }
  atoms::Mag_Atom_Type& a = x.atoms.Atom[x.atom - 1];
  std::copy(v, v + 6, a.Chi.begin());
  // The tensor counts as isotropic when its three diagonal terms agree within 1.0e-5 and the
  // off-diagonal terms together stay below the same limit. (2, 2, 2, 0, 0, 0) is "isotr"; (2, 2,
  // 2, 0.1, 0, 0) is "aniso".
  const bool equal =
      std::abs(v[0] - v[1]) < 1.0e-5f && std::abs(v[0] - v[2]) < 1.0e-5f && std::abs(v[1] - v[2]) < 1.0e-5f;
  a.Chi_Type = equal && std::abs(v[3]) + std::abs(v[4]) + std::abs(v[5]) < 1.0e-5f ? "isotr" : "aniso";
  return true;
}

// "bfcoef": one set of basis-function coefficients of the current atom.
bool Read_Basis_Coefficients(Xtd_Reading& x, const std::string& line) {
  if (x.sets >= 12) {
    fail(" Too many sets of Coefficients, the maximum allowed is 12! ");
    return false;
  }
  ++x.sets;
  const std::string message = " Error reading Coefficient of Basis Functions #" + i_format("(i3)", x.sets);
  int head[2];
  // Set and representation come first on their own, because the number of coefficients that follow
  // depends on the representation.
  if (!read_ints(from(line, 6), head, 2)) {
    fail(message);
    return false;
  }
  const int j = head[0], r = head[1];
  if (j < 1 || j > 12 || r < 1 || r > Max_K_Irreps) {
    fail(message + ": set or representation number out of range");
    return false;
  }
  // With three basis functions six numbers are read: set, representation, three coefficients from
  // v[2], and the phase at v[5]. The "irreps" line must come before, as it supplies Num_Basis.
  const int nb = std::abs(x.mag_sym.Num_Basis[r - 1]);
  std::vector<float> v(nb + 3);
  if (!read_reals(from(line, 6), v.data(), nb + 3)) {
    fail(message);
    return false;
  }
  atoms::Mag_Atom_Type& a = x.atoms.Atom[x.atom - 1];
  a.N_Sk = x.sets;
  a.Imat[j - 1] = r;
  for (int b = 0; b < nb; ++b) a.Coef_BasF[b][j - 1] = v[2 + b];
  a.Mphask[j - 1] = v[2 + nb];
  return true;
}

// The header lines of the block: model name, field, lattice, frame, centre, vectors, the
// representations' component kinds, the Shubnikov group and the operators.
bool Read_Symmetry_Line(Xtd_Reading& x, const std::string& key, std::string_view raw, const std::string& line) {
  // Handles the keywords that describe symmetry. Names and group symbols come from the raw line to
  // keep their case; numbers and operators come from the working line.
  auto& mag_sym = x.mag_sym;
  if (key == "magmod") {
    const std::string name = std::string(strings::Trim_Right(std::string(strings::Trim_Left_Blanks_Tabs(
                                             from(std::string(strings::Trim_Left_Blanks_Tabs(raw)), 7)))))
                                 .substr(0, 50);
    if (name.empty()) {
      fail(" Error reading magnetic model name in magnetic phase");
      return false;
    }
    mag_sym.Model_Name = name.substr(0, 31);
  } else if (key == "mag_field") {
    float v[4];
    if (!read_reals(from(line, 9), v, 4)) {
      fail(" Error reading magnetic field in magnetic phase");
      return false;
    }
    x.atoms.Applied_Field = v[0];
    x.atoms.Field_Direction = {v[1], v[2], v[3]};
    // A field above 1.0e-4 in size marks the structure as field-induced, which later makes the
    // space-group operators replace those of the block.
    x.atoms.Field_Induced = std::abs(v[0]) > 1.0e-4f;
  } else if (key == "lattice") {
    // At most two characters are kept: an optional minus sign for a centric structure and the
    // lattice letter. "-c" gives Centred = 2 and Lattice = 'C'; a lone minus sign is an error.
    const std::string symbol = std::string(strings::Trim_Left_Blanks_Tabs(from(line, 8))).substr(0, 2);
    if (symbol.empty() || (symbol[0] == '-' && symbol.size() < 2)) {
      fail(" Error reading lattice type in magnetic phase");
      return false;
    }
    mag_sym.Centred = symbol[0] == '-' ? 2 : 1;
    // The cast matters because toupper is undefined for negative values, which a plain char may
    // hold.
    mag_sym.Lattice =
        static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[0] == '-' ? symbol[1] : symbol[0])));
  } else if (key == "spherical") {
    if (!x.cell) {
      // Without the cell the components could not be turned into crystallographic ones.
      fail(" Cell argument is needed when Spherical components are used for Fourier Coefficients!");
      return false;
    }
    x.spherical = true;
    mag_sym.Moment_Frame = "Spherical_Frame";
  } else if (key == "magcent") {
    // Tells Add_Inverted_Operators to copy the moment operators without changing their sign. It
    // has no effect there unless the structure is also centric.
    mag_sym.MCentred = 2;
  } else if (key == "kvect") {
    // Vectors must stand on consecutive lines. Once another keyword has closed the group, further
    // "kvect" lines are passed over without an error.
    if (x.kvect == Group::Closed) return true;
    x.kvect = Group::Running;
    if (x.num_k >= Max_K_Vectors) {
      fail(" Too many propagation vectors, the maximum allowed is 12! ");
      return false;
    }
    float v[3];
    if (!read_reals(from(line, 5), v, 3)) {
      fail(" Error reading propagation vectors");
      return false;
    }
    mag_sym.Kv[x.num_k++] = {v[0], v[1], v[2]};
  } else if (key == "icomp") {
    if (x.icomp == Group::Closed) return true;
    x.icomp = Group::Running;
    if (x.icomp_rep >= mag_sym.Num_Irreps) return true;  // more lines than representations
    // The number of indicators comes from the "irreps" line, and successive "icomp" lines serve
    // successive representations.
    const int n = std::abs(mag_sym.Num_Basis[x.icomp_rep]);
    int v[Max_K_Basis];
    if (!read_ints(from(line, 5), v, n)) {
      fail(" Error reading real/imaginary indicators of BF coeff. of irreducible representations");
      return false;
    }
    for (int b = 0; b < n; ++b) mag_sym.Basis_Kind[x.icomp_rep][b] = v[b];
    ++x.icomp_rep;
  } else if (key == "shubnikov") {
    const std::string symbol =
        std::string(strings::Trim_Left_Blanks_Tabs(from(std::string(strings::Trim_Left_Blanks_Tabs(raw)), 9)))
            .substr(0, 50);
    // The record read so far stays: the group is built on a copy.
    Magnetic_Symmetry_K_Type scratch = mag_sym;
    Shubnikov_Group_Type group;
    Set_Shubnikov_Group(symbol, group, scratch);
    if (Err_Magnetic) return false;
    if (x.shubnikov) *x.shubnikov = group;
    // From here on "symm", "msym" and "basr" lines are ignored, because the group symbol has taken
    // over the description of the symmetry.
    x.have_shubnikov = true;
  } else if (key == "symm") {
    if (x.have_shubnikov) return true;
    ++x.num_ops;
    // Only the text is stored, at most 40 characters of it. Parse_Operators turns all texts into
    // matrices once the whole block has been read.
    mag_sym.Symop_Symb[x.num_ops - 1] = std::string(strings::Trim_Right(std::string(
        strings::Trim_Left_Blanks_Tabs(from(line, 4).substr(0, std::min<std::size_t>(40, from(line, 4).size()))))));
    // A new operator starts again with its first moment operator and first representation, and
    // accepts "msym" and "basr" lines once more.
    x.num_msym_op = 0;
    x.irrep_of_op = 0;
    x.msym = Group::Open;
    x.basr = Group::Open;
  } else if (key == "msym") {
    if (x.have_shubnikov || x.msym == Group::Closed) return true;
    x.msym = Group::Running;
    // All operators have lists of one length, so the first list gives the limit. It is the number
    // counted by Size_Records, or zero when no moment operators were found.
    if (x.num_msym_op >= static_cast<int>(mag_sym.MSymop_Symb.empty() ? 0 : mag_sym.MSymop_Symb[0].size())) {
      fail(" Too many magnetic operators (MSYM) for symmetry operator #" + i_format("(i3)", x.num_ops));
      return false;
    }
    const std::string_view text = from(line, 4);
    mag_sym.MSymop_Symb[x.num_ops - 1][x.num_msym_op++] = std::string(strings::Trim_Right(
        std::string(strings::Trim_Left_Blanks_Tabs(text.substr(0, std::min<std::size_t>(40, text.size()))))));
  }
  return true;
}

// One line of the block (line i, which a "basr" line may move past its "basi" line); false when
// the reading ends on an error.
bool Read_Block_Line(Xtd_Reading& x, int& i) {
  const std::string_view raw = x.line_at(i);
  const std::string line = work_line(raw);
  // Blank and comment lines leave before the groups are touched, so they may stand between the
  // lines of one group without closing it.
  if (line.empty() || comment(line)) return true;
  if (x.echo_bfcoef)
    system::Write_Record(system::Standard_Output_Unit,
                         i_format("(i6)", i) + "  -> " +
                             std::string(strings::Trim_Right(std::string(strings::Trim_Left_Blanks_Tabs(raw)))));
  const std::string key = keyword_of(line);
  // A group ends at the first line of another keyword ("basi" lines belong to "basr").
  auto end_group = [&](Group& g, std::string_view name) {
    if (g == Group::Running && key != name) g = Group::Closed;
  };
  end_group(x.kvect, "kvect");
  end_group(x.magdom, "magdom");
  end_group(x.icomp, "icomp");
  end_group(x.msym, "msym");
  // A "msym" line may stand between "basr" lines of the same operator without ending their group.
  if (key != "basi" && key != "msym") end_group(x.basr, "basr");
  end_group(x.skp, "skp");
  end_group(x.bfcoef, "bfcoef");
  x.echo_bfcoef = false;

  if (key == "magdom") {
    // The group is closed from the start when the caller passed no domain record, so Read_Domain
    // never meets a null pointer.
    if (x.magdom == Group::Closed) return true;
    x.magdom = Group::Running;
    return Read_Domain(x, line);
  }
  if (key == "irreps") return Read_Irreps(x, line);
  if (key == "basr") {
    if (x.have_shubnikov || x.basr == Group::Closed) return true;
    x.basr = Group::Running;
    return Read_Basis_Functions(x, line, i);
  }
  if (key == "matom") return Read_Magnetic_Atom(x, raw);
  if (key == "skp") {
    // Coefficients without an atom are passed over here, unlike a "chi" line, which is reported as
    // an error.
    if (x.skp == Group::Closed || x.atom == 0) return true;
    x.skp = Group::Running;
    return Read_Fourier_Coefficients(x, line);
  }
  if (key == "chi") return Read_Susceptibility(x, line);
  if (key == "bfcoef") {
    if (x.bfcoef == Group::Closed || x.atom == 0) return true;
    x.bfcoef = Group::Running;
    x.echo_bfcoef = true;
    return Read_Basis_Coefficients(x, line);
  }
  // An empty key matches none of the branches there, so unknown words are ignored and the reading
  // goes on.
  return Read_Symmetry_Line(x, key, raw, line);
}

// With an applied field the operators come from the first space-group line of the file, each
// with the moment operator of its rotation (a field-induced structure keeps the nuclear
// symmetry). False on a symbol that names no group.
bool Take_Space_Group_Operators(Xtd_Reading& x) {
  auto& mag_sym = x.mag_sym;
  // Searches the whole file from its first line, not just the magnetic block, and stops after the
  // first match. Without such a line it returns true and leaves the operators read from the block
  // in place.
  for (int i = 1; i <= x.nlines; ++i) {
    const std::string line = work_line(x.line_at(i));
    if (!starts(line, "spg") && !starts(line, "spaceg")) continue;
    const std::string raw(strings::Trim_Left_Blanks_Tabs(x.line_at(i)));
    const std::size_t blank = raw.find(' ');
    const std::string symbol =
        blank == std::string::npos ? std::string() : std::string(strings::Trim_Left_Blanks_Tabs(raw.substr(blank)));
    spacegroups::Spg_Type group;
    spacegroups::Set_SpaceGroup(std::string(strings::Trim_Right(symbol)), group);
    if (spacegroups::Symmetry_Error_Flag) {
      fail(" Error reading symmetry: " + std::string(strings::Trim_Right(spacegroups::Symmetry_Error_Text)));
      return false;
    }
    // A centre away from the origin cannot be added by negating operators: such a group
    // brings its inverted operators along and counts as acentric here.
    const int reduced = std::min<int>(group.Num_Reduced_Ops, static_cast<int>(group.Operators.size()));
    // Example: a group of 4 reduced operators whose centre lies off the origin takes 8 operators
    // from the list, if that many are there. In the other cases it takes 4, and a centre at the
    // origin is added later by Add_Inverted_Operators.
    const int count =
        group.Centre_Code == 0 ? std::min<int>(2 * reduced, static_cast<int>(group.Operators.size())) : reduced;
    mag_sym.Centred = group.Centre_Code == 2 ? 2 : 1;
    // Overrides a "magcent" line. The inverted operators then get negated moment operators.
    mag_sym.MCentred = 1;
    mag_sym.Lattice = group.Lattice_Type;
    // The counters from the block are replaced so that the steps after the reading see one moment
    // operator for each operator and one propagation vector.
    x.num_ops = count;
    x.num_msym_op = 1;
    x.num_k = 1;
    // Twice the count for the same reason as in Size_Records: the second half takes the inverted
    // operators.
    mag_sym.Symop_Symb.assign(2 * count, std::string());
    mag_sym.Symop.assign(2 * count, spacegroups::Symmetry_Operator_Type{});
    mag_sym.MSymop_Symb.assign(2 * count, std::vector<std::string>(1));
    mag_sym.MSymop.assign(2 * count, std::vector<Moment_Operator_Type>(1));
    for (int k = 0; k < count; ++k) {
      mag_sym.Symop_Symb[k] =
          spacegroups::Format_Operator_Text(group.Operators[k].Rotation, group.Operators[k].Translation);
      mag_sym.MSymop_Symb[k][0] = moment_text_of(group.Operators[k].Rotation);
    }
    break;
  }
  return true;
}

// The operators and moment operators from their texts; false (with the error set) on a text
// that is no operator.
bool Parse_Operators(Magnetic_Symmetry_K_Type& mag_sym, int num_ops, int num_msym_op) {
  // The parser's error state is shared, so it is cleared first; an error left by an earlier call
  // would otherwise stop the loop before its first operator.
  spacegroups::Reset_Error_Symmetry();
  for (int k = 0; k < num_ops && !spacegroups::Symmetry_Error_Flag; ++k) {
    spacegroups::Parse_Operator_Text(mag_sym.Symop_Symb[k], 0, mag_sym.Symop[k].Rotation,
                                     &mag_sym.Symop[k].Translation);
    if (spacegroups::Symmetry_Error_Flag) break;
    // The list may be shorter than the count, or missing altogether when the block has no moment
    // operators, so both sizes are checked before a slot is used.
    for (int m = 0; m < num_msym_op && k < static_cast<int>(mag_sym.MSymop.size()); ++m) {
      if (m >= static_cast<int>(mag_sym.MSymop[k].size())) break;
      spacegroups::Parse_Magnetic_Operator_Text(mag_sym.MSymop_Symb[k][m], mag_sym.MSymop[k][m].Rot,
                                                mag_sym.MSymop[k][m].Phase);
      if (spacegroups::Symmetry_Error_Flag) break;
    }
  }
  if (spacegroups::Symmetry_Error_Flag) {
    fail(" Error reading symmetry: " + std::string(strings::Trim_Right(spacegroups::Symmetry_Error_Text)));
    return false;
  }
  return true;
}

// A centric group: the inverted operators after the given ones, their moment operators negated
// unless the centre is magnetic ("magcent").
void Add_Inverted_Operators(Magnetic_Symmetry_K_Type& mag_sym, int num_ops, int num_msym_op) {
  // Acentric groups leave here, and so does a record without room for the second half.
  if (mag_sym.Centred != 2 || static_cast<int>(mag_sym.Symop.size()) < 2 * num_ops) return;
  for (int l = 0; l < num_ops; ++l) {
    auto& inv = mag_sym.Symop[num_ops + l];
    const auto& op = mag_sym.Symop[l];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) inv.Rotation[r][c] = -op.Rotation[r][c];
    // Inversion negates the translation, which is then brought back into the cell: 0.25 becomes
    // -0.25 and then 0.75.
    inv.Translation = math::Reduce_Vector_Modulo_One(Vec3f{-op.Translation[0], -op.Translation[1], -op.Translation[2]});
    mag_sym.Symop_Symb[num_ops + l] = spacegroups::Format_Operator_Text(inv.Rotation, inv.Translation);
    for (int m = 0; m < num_msym_op && num_ops + l < static_cast<int>(mag_sym.MSymop.size()) &&
                    m < static_cast<int>(mag_sym.MSymop[l].size());
         ++m) {
      // Works on a copy, so the moment operator of the original operation keeps its sign.
      Moment_Operator_Type mo = mag_sym.MSymop[l][m];
      // MCentred = 1 means that the centre reverses the moments, so both the matrix and the phase
      // change sign.
      if (mag_sym.MCentred == 1) {
        for (auto& row : mo.Rot)
          for (int& v : row) v = -v;
        mo.Phase = -mo.Phase;
      }
      mag_sym.MSymop[num_ops + l][m] = mo;
    }
  }
}

// The centring translations of the lattice symbol.
void Set_Lattice_Translations(Magnetic_Symmetry_K_Type& mag_sym) {
  // Num_Lat counts the null translation as well, and slot 0 is left to it; that is why an R
  // lattice has 3 but sets only two slots. Any letter not listed, P among them, is treated as
  // primitive.
  switch (mag_sym.Lattice) {
    case 'A':
      mag_sym.Num_Lat = 2;
      mag_sym.Ltr[1] = {0.0f, 0.5f, 0.5f};
      break;
    case 'B':
      mag_sym.Num_Lat = 2;
      mag_sym.Ltr[1] = {0.5f, 0.0f, 0.5f};
      break;
    case 'C':
      mag_sym.Num_Lat = 2;
      mag_sym.Ltr[1] = {0.5f, 0.5f, 0.0f};
      break;
    case 'I':
      mag_sym.Num_Lat = 2;
      mag_sym.Ltr[1] = {0.5f, 0.5f, 0.5f};
      break;
    case 'R':
      mag_sym.Num_Lat = 3;
      mag_sym.Ltr[1] = {2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f};
      mag_sym.Ltr[2] = {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f};
      break;
    case 'F':
      mag_sym.Num_Lat = 4;
      mag_sym.Ltr[1] = {0.0f, 0.5f, 0.5f};
      mag_sym.Ltr[2] = {0.5f, 0.0f, 0.5f};
      mag_sym.Ltr[3] = {0.5f, 0.5f, 0.0f};
      break;
    default: mag_sym.Num_Lat = 1; break;
  }
}

}  // namespace

// Clears all records, finds the block, sizes the lists, reads the lines one by one, and then
// completes the symmetry from the collected texts. Errors are reported through the magnetic error
// state and end the reading early. On success n_ini and n_end hold the first and last line of the
// block.
void Read_Magnetic_Structure_XTD(const structures::File_Lines_Type& lines, int& n_ini, int& n_end,
                                 Magnetic_Symmetry_K_Type& mag_sym, atoms::Mag_Atom_List_Type& atoms,
                                 Shubnikov_Group_Type* shubnikov, Magnetic_Domain_Type* domains,
                                 const metrics::Cell_Type* cell) {
  mag_sym = Magnetic_Symmetry_K_Type{};
  Clear_Magnetic_Symmetry_K(mag_sym);
  atoms = atoms::Mag_Atom_List_Type{};
  if (shubnikov) *shubnikov = Shubnikov_Group_Type{};
  if (domains) *domains = Magnetic_Domain_Type{};
  Reset_Error_Magnetic();

  Xtd_Reading x{lines, mag_sym, atoms, shubnikov, domains, cell};
  // The stated number of lines is limited by the lines really held, so a wrong count cannot lead
  // past the end.
  x.nlines = std::min<int>(lines.NLines, static_cast<int>(lines.Line.size()));
  if (!Locate_Block(x, n_ini, n_end)) return;
  x.n_end = n_end;
  Clear_Magnetic_Symmetry_K(mag_sym);
  if (!Size_Records(x, n_ini)) return;

  x.magdom = domains ? Group::Open : Group::Closed;
  // The opening and closing lines are left out. i is passed by reference because a "basr" line may
  // also use up the line after it.
  for (int i = n_ini + 1; i <= n_end - 1; ++i)
    if (!Read_Block_Line(x, i)) return;

  x.num_k = std::max(x.num_k, 0);
  // Done after the loop, when the field line has been seen wherever it stood, and before the
  // counters are copied and the operator texts parsed, since it replaces both.
  if (atoms.Field_Induced && !Take_Space_Group_Operators(x)) return;

  scattering::Load_Magnetic_Form_Tables();
  for (int k = 0; k < atoms.Natoms; ++k) {
    // The form-factor symbol is looked up in upper case. A symbol that is not found gives no error
    // and leaves Aux_Index[1] as it was.
    const int record =
        scattering::Find_Magnetic_Form_Factor(strings::Make_Upper_Case(atoms.Atom[k].Sfac_Symbol).substr(0, 4));
    if (record >= 0) atoms.Atom[k].Aux_Index[1] = record;
  }

  mag_sym.Num_MSym = x.num_msym_op;
  mag_sym.Num_Ops = x.num_ops;
  mag_sym.Num_Kv = x.num_k;
  if (!Parse_Operators(mag_sym, x.num_ops, x.num_msym_op)) return;
  // Needs the parsed matrices, so it must follow Parse_Operators. Num_Ops is not raised: it still
  // counts only the operators given, and the inverted ones lie behind them.
  Add_Inverted_Operators(mag_sym, x.num_ops, x.num_msym_op);
  Set_Lattice_Translations(mag_sym);
  // The general multiplicity: 4 operators in a centric C lattice give 4 x 2 x 2 = 16. It uses
  // Num_Lat, so the lattice translations must be set first.
  mag_sym.Multip = x.num_ops * mag_sym.Num_Lat * (mag_sym.Centred == 2 ? 2 : 1);

  // Checked last, so a caller that asked for a Shubnikov group gets the error but also finds the
  // other records filled.
  if (shubnikov && !x.have_shubnikov) fail(" Shubnikov Group has not been provided ");
}

}  // namespace quellix::magnetic
