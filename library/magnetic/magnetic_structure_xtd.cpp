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
#include "system/units.h"

namespace quellix::magnetic {

namespace {

// The text from 0-based position `from`, empty when the line is shorter.
std::string_view from(std::string_view text, std::size_t start) {
  return start < text.size() ? text.substr(start) : std::string_view();
}
// The working form of a line: left-adjusted, lower case, 132 characters.
std::string work_line(std::string_view raw) {
  return strings::Make_Lower_Case(std::string(strings::Trim_Left_Blanks_Tabs(raw))).substr(0, 132);
}
bool starts(std::string_view text, std::string_view key) { return text.substr(0, key.size()) == key; }
bool comment(std::string_view line) { return !line.empty() && (line[0] == '!' || line[0] == '#'); }
std::string i_format(std::string_view f, int n) { return system::Write_Format(f, n); }

// The keyword a working line starts with, in the order of the dispatch; empty for none.
std::string keyword_of(std::string_view line) {
  static const char* const keys[] = {"magmod", "mag_field", "lattice", "spherical", "magcent", "kvect",
                                     "magdom", "irreps",    "icomp",   "shubnikov", "symm",    "msym",
                                     "basr",   "basi",      "matom",   "skp",       "chi",     "bfcoef"};
  for (const char* k : keys)
    if (starts(line, k)) return k;
  return {};
}

void fail(std::string_view text) { Set_Error_Magnetic(text); }

// Reads n reals in free format from a text; false when they are not there.
bool read_reals(std::string_view text, float* values, int n) {
  std::vector<system::Format_Target> targets;
  targets.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    values[i] = 0.0f;
    targets.emplace_back(values[i]);
  }
  if (system::Read_List(text, std::span<const system::Format_Target>(targets)) != 0) return false;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

// Reads whole numbers, first as reals so that a huge value never reaches an integer.
bool read_ints(std::string_view text, int* values, int n, int lo = -1000000, int hi = 1000000) {
  std::vector<float> r(static_cast<std::size_t>(n));
  if (!read_reals(text, r.data(), n)) return false;
  for (int i = 0; i < n; ++i) {
    if (r[i] != std::nearbyint(r[i]) || r[i] < static_cast<float>(lo) || r[i] > static_cast<float>(hi)) return false;
    values[i] = static_cast<int>(r[i]);
  }
  return true;
}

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

}  // namespace

void Read_Magnetic_Structure_XTD(const structures::File_Lines_Type& lines, int& n_ini, int& n_end,
                                 Magnetic_Symmetry_K_Type& mag_sym, atoms::Mag_Atom_List_Type& atoms,
                                 Shubnikov_Group_Type* shubnikov, Magnetic_Domain_Type* domains,
                                 const metrics::Cell_Type* cell) {
  // ---- Start
  mag_sym = Magnetic_Symmetry_K_Type{};
  Clear_Magnetic_Symmetry_K(mag_sym);
  atoms = atoms::Mag_Atom_List_Type{};
  if (shubnikov) *shubnikov = Shubnikov_Group_Type{};
  if (domains) *domains = Magnetic_Domain_Type{};
  Reset_Error_Magnetic();

  const int nlines = std::min<int>(lines.NLines, static_cast<int>(lines.Line.size()));
  auto line_at = [&](int n) -> std::string_view { return lines.Line[static_cast<std::size_t>(n - 1)]; };
  if (n_ini == 0) n_ini = 1;
  if (n_end == 0) n_end = nlines;
  n_end = std::min(n_end, nlines);
  if (n_ini < 1 || n_end < n_ini) {
    n_ini = n_end = 0;
    fail(" No magnetic phase found in file!");
    return;
  }

  // ---- Locating the block
  int i_ini = 0, i_end = 0;
  for (int i = n_ini; i <= n_end; ++i) {
    const std::string_view raw = line_at(i);
    if (comment(raw)) continue;
    const std::string line = work_line(raw);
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
    return;
  }
  n_ini = i_ini;
  n_end = i_end;
  Clear_Magnetic_Symmetry_K(mag_sym);

  // ---- Sizing
  int n_symm = 0, n_msym = 0, n_matom = 0;
  for (int i = n_ini; i <= n_end; ++i) {
    const std::string line = work_line(line_at(i));
    if (starts(line, "symm")) {
      if (++n_symm == 1)
        for (int j = i + 1; j <= std::min(i + 8, n_end) && starts(work_line(line_at(j)), "msym"); ++j) ++n_msym;
    }
    if (starts(line, "matom")) ++n_matom;
  }
  if (n_symm > Max_K_Operators) {
    fail(" Too many symmetry operators, the maximum allowed is 48! ");
    return;
  }
  if (n_symm >= 1) {
    mag_sym.Symop_Symb.assign(static_cast<std::size_t>(2 * n_symm), std::string());
    mag_sym.Symop.assign(static_cast<std::size_t>(2 * n_symm), spacegroups::Symmetry_Operator_Type{});
    if (n_msym >= 1) {
      mag_sym.MSymop_Symb.assign(static_cast<std::size_t>(2 * n_symm), std::vector<std::string>(n_msym));
      mag_sym.MSymop.assign(static_cast<std::size_t>(2 * n_symm), std::vector<Moment_Operator_Type>(n_msym));
    }
  }
  atoms::Allocate_Mag_Atom_List(n_matom, atoms);
  if (domains) {
    domains->Num_Domains = 1;
    domains->Domain_Matrix[0] = Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    domains->Population[0][0] = 1.0f;
    for (auto& pair : domains->Label) pair = {std::string(), std::string()};
  }

  // ---- Reading
  int num_k = 0, num_ops = 0, num_msym_op = 0, irrep_of_op = 0, atom = 0, sets = 0, num_dom = 0, dom_label = 0;
  bool have_shubnikov = false;
  bool spherical = false;
  Group kvect = Group::Open, magdom = domains ? Group::Open : Group::Closed, icomp = Group::Closed;
  Group msym = Group::Closed, basr = Group::Closed, skp = Group::Closed, bfcoef = Group::Closed;
  int icomp_rep = 0;
  bool echo_bfcoef = false;

  for (int i = n_ini + 1; i <= n_end - 1; ++i) {
    const std::string_view raw = line_at(i);
    const std::string line = work_line(raw);
    if (line.empty() || comment(line)) continue;
    if (echo_bfcoef)
      system::Write_Record(system::Standard_Output_Unit,
                           i_format("(i6)", i) + "  -> " +
                               std::string(strings::Trim_Right(std::string(strings::Trim_Left_Blanks_Tabs(raw)))));
    std::string key = keyword_of(line);
    // A group ends at the first line of another keyword ("basi" lines belong to "basr").
    auto end_group = [&](Group& g, std::string_view name) {
      if (g == Group::Running && key != name) g = Group::Closed;
    };
    end_group(kvect, "kvect");
    end_group(magdom, "magdom");
    end_group(icomp, "icomp");
    end_group(msym, "msym");
    if (key != "basi" && key != "msym") end_group(basr, "basr");
    end_group(skp, "skp");
    end_group(bfcoef, "bfcoef");
    echo_bfcoef = false;

    if (key == "magmod") {
      const std::string name = std::string(strings::Trim_Right(std::string(strings::Trim_Left_Blanks_Tabs(
                                               from(std::string(strings::Trim_Left_Blanks_Tabs(raw)), 7)))))
                                   .substr(0, 50);
      if (name.empty()) {
        fail(" Error reading magnetic model name in magnetic phase");
        return;
      }
      mag_sym.Model_Name = name.substr(0, 31);
    } else if (key == "mag_field") {
      float v[4];
      if (!read_reals(from(line, 9), v, 4)) {
        fail(" Error reading magnetic field in magnetic phase");
        return;
      }
      atoms.Applied_Field = v[0];
      atoms.Field_Direction = {v[1], v[2], v[3]};
      atoms.Field_Induced = std::abs(v[0]) > 1.0e-4f;
    } else if (key == "lattice") {
      const std::string symbol = std::string(strings::Trim_Left_Blanks_Tabs(from(line, 8))).substr(0, 2);
      if (symbol.empty() || (symbol[0] == '-' && symbol.size() < 2)) {
        fail(" Error reading lattice type in magnetic phase");
        return;
      }
      mag_sym.Centred = symbol[0] == '-' ? 2 : 1;
      mag_sym.Lattice =
          static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[0] == '-' ? symbol[1] : symbol[0])));
    } else if (key == "spherical") {
      if (!cell) {
        // Without the cell the components could not be turned into crystallographic ones.
        fail(" Cell argument is needed when Spherical components are used for Fourier Coefficients!");
        return;
      }
      spherical = true;
      mag_sym.Moment_Frame = "Spherical_Frame";
    } else if (key == "magcent") {
      mag_sym.MCentred = 2;
    } else if (key == "kvect") {
      if (kvect == Group::Closed) continue;
      kvect = Group::Running;
      if (num_k >= Max_K_Vectors) {
        fail(" Too many propagation vectors, the maximum allowed is 12! ");
        return;
      }
      float v[3];
      if (!read_reals(from(line, 5), v, 3)) {
        fail(" Error reading propagation vectors");
        return;
      }
      mag_sym.Kv[num_k++] = {v[0], v[1], v[2]};
    } else if (key == "magdom") {
      if (magdom == Group::Closed) continue;
      magdom = Group::Running;
      if (num_dom >= Max_Magnetic_Domains) {
        fail(" Too many magnetic S-domains, the maximum allowed is 24! ");
        return;
      }
      const std::size_t colon = line.find(':');
      const bool with_translation = starts(line, "magdomt");
      const std::size_t start = with_translation ? 8 : 7;
      if (colon == std::string::npos || colon <= start) {
        fail(" Error reading magnetic S-domains");
        return;
      }
      if (line.find("twin") != std::string::npos) domains->Twin = true;
      std::string op = line.substr(start, colon - start);
      float chirality = 0.0f;
      const int d = num_dom;
      if (with_translation) {
        if (std::count(op.begin(), op.end(), ',') == 3) {
          const std::size_t third = op.rfind(',');
          if (!read_reals(op.substr(third + 1), &chirality, 1)) {
            fail(" Error reading magnetic S-domains");
            return;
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
        return;
      }
      domains->Chirality = chirality > 0.001f;
      const int npop = domains->Chirality ? 2 : 1;
      float pop[2] = {0.0f, 0.0f};
      if (!read_reals(line.substr(colon + 1), pop, npop)) {
        fail(" Error reading magnetic S-domains");
        return;
      }
      for (int p = 0; p < npop; ++p) {
        domains->Population[d][p] = pop[p];
        domains->Label[d][p] = "magdom" + system::Write_Format("(i2.2)", ++dom_label);
      }
      domains->Num_Domains = ++num_dom;
    } else if (key == "irreps") {
      int n = 0;
      if (!read_ints(from(line, 6), &n, 1)) {
        fail(" Error reading number of irreducible representations");
        return;
      }
      if (n < 0 || n > Max_K_Irreps) {
        fail(" Too many irreducible representations, the maximum allowed is 4! ");
        return;
      }
      std::vector<int> v(static_cast<std::size_t>(n) + 1);
      if (!read_ints(from(line, 6), v.data(), n + 1)) {
        fail(" Error reading number of basis functions of irreducible representations");
        return;
      }
      mag_sym.Num_Irreps = n;
      for (int r = 0; r < n; ++r) {
        if (std::abs(v[r + 1]) > Max_K_Basis) {
          fail(" Too many basis functions, the maximum allowed is 12! ");
          return;
        }
        mag_sym.Num_Basis[r] = v[r + 1];
      }
      icomp = Group::Open;
      icomp_rep = 0;
    } else if (key == "icomp") {
      if (icomp == Group::Closed) continue;
      icomp = Group::Running;
      if (icomp_rep >= mag_sym.Num_Irreps) continue;  // more lines than representations
      const int n = std::abs(mag_sym.Num_Basis[icomp_rep]);
      int v[Max_K_Basis];
      if (!read_ints(from(line, 5), v, n)) {
        fail(" Error reading real/imaginary indicators of BF coeff. of irreducible representations");
        return;
      }
      for (int b = 0; b < n; ++b) mag_sym.Basis_Kind[icomp_rep][b] = v[b];
      ++icomp_rep;
    } else if (key == "shubnikov") {
      const std::string symbol =
          std::string(strings::Trim_Left_Blanks_Tabs(from(std::string(strings::Trim_Left_Blanks_Tabs(raw)), 9)))
              .substr(0, 50);
      // The record read so far stays: the group is built on a copy.
      Magnetic_Symmetry_K_Type scratch = mag_sym;
      Shubnikov_Group_Type group;
      Set_Shubnikov_Group(symbol, group, scratch);
      if (Err_Magnetic) return;
      if (shubnikov) *shubnikov = group;
      have_shubnikov = true;
    } else if (key == "symm") {
      if (have_shubnikov) continue;
      ++num_ops;
      mag_sym.Symop_Symb[num_ops - 1] = std::string(strings::Trim_Right(std::string(
          strings::Trim_Left_Blanks_Tabs(from(line, 4).substr(0, std::min<std::size_t>(40, from(line, 4).size()))))));
      num_msym_op = 0;
      irrep_of_op = 0;
      msym = Group::Open;
      basr = Group::Open;
    } else if (key == "msym") {
      if (have_shubnikov || msym == Group::Closed) continue;
      msym = Group::Running;
      if (num_msym_op >= static_cast<int>(mag_sym.MSymop_Symb.empty() ? 0 : mag_sym.MSymop_Symb[0].size())) {
        fail(" Too many magnetic operators (MSYM) for symmetry operator #" + i_format("(i3)", num_ops));
        return;
      }
      const std::string_view text = from(line, 4);
      mag_sym.MSymop_Symb[num_ops - 1][num_msym_op++] = std::string(strings::Trim_Right(
          std::string(strings::Trim_Left_Blanks_Tabs(text.substr(0, std::min<std::size_t>(40, text.size()))))));
    } else if (key == "basr") {
      if (have_shubnikov || basr == Group::Closed) continue;
      basr = Group::Running;
      const int r = irrep_of_op;
      const std::string numbers = i_format("(i3)", r + 1) + " for symmetry operator # " + i_format("(i3)", num_ops);
      if (r >= mag_sym.Num_Irreps || r >= Max_K_Irreps) {
        fail(" Error reading basis fuctions (BASR) of irrep " + numbers);
        return;
      }
      const int b = mag_sym.Num_Basis[r];
      const int nb = std::abs(b);
      std::vector<float> re(static_cast<std::size_t>(3 * nb)), im(static_cast<std::size_t>(3 * nb), 0.0f);
      if (!read_reals(from(line, 4), re.data(), 3 * nb)) {
        fail(" Error reading basis fuctions (BASR) of irrep " + numbers);
        return;
      }
      if (b < 0) {
        const std::string next = i + 1 <= n_end ? work_line(line_at(i + 1)) : std::string();
        if (!starts(next, "basi")) {
          fail(" Lacking BASI keyword of irrep " + numbers);
          return;
        }
        ++i;
        if (!read_reals(from(next, 4), im.data(), 3 * nb)) {
          fail(" Error reading basis fuctions (BASI) of irrep " + numbers);
          return;
        }
      }
      for (int k = 0; k < nb; ++k)
        for (int c = 0; c < 3; ++c) mag_sym.Basis[r][num_ops - 1][k][c] = {re[3 * k + c], im[3 * k + c]};
      ++irrep_of_op;
    } else if (key == "matom") {
      ++atom;
      atoms::Mag_Atom_Type& a = atoms.Atom[atom - 1];
      const std::string text(from(std::string(strings::Trim_Left_Blanks_Tabs(raw)), 5));
      std::string label, sfac;
      float v[5];
      // Label and form-factor label are the first two words; the five numbers follow.
      std::size_t p = text.find_first_not_of(' ');
      auto word = [&](std::string& out) {
        if (p == std::string::npos) return false;
        const std::size_t e = text.find(' ', p);
        out = text.substr(p, e == std::string::npos ? std::string::npos : e - p);
        p = e == std::string::npos ? std::string::npos : text.find_first_not_of(' ', e);
        return true;
      };
      if (!word(label) || !word(sfac) || p == std::string::npos ||
          !read_reals(std::string_view(text).substr(p), v, 5)) {
        fail(" Error reading magnetic atom #" + i_format("(i4)", atom));
        return;
      }
      a.Label = label.substr(0, 10);
      a.Sfac_Symbol = sfac.substr(0, 4);
      a.X = {v[0], v[1], v[2]};
      a.Biso = v[3];
      a.Occ = v[4];
      sets = 0;
      skp = Group::Open;
      bfcoef = Group::Open;
    } else if (key == "skp") {
      if (skp == Group::Closed || atom == 0) continue;
      skp = Group::Running;
      if (sets >= 12) {
        fail(" Too many Fourier Coefficients, the maximum allowed is 12! ");
        return;
      }
      ++sets;
      float v[9];
      int head[2];
      if (!read_ints(from(line, 3), head, 2) || !read_reals(from(line, 3), v, 9)) {
        fail(" Error reading Fourier Coefficient #" + i_format("(i3)", sets));
        return;
      }
      const int j = head[0];
      if (j < 1 || j > 12) {
        fail(" Error reading Fourier Coefficient #" + i_format("(i3)", sets) + ": set number out of range 1 to 12");
        return;
      }
      atoms::Mag_Atom_Type& a = atoms.Atom[atom - 1];
      a.N_Sk = sets;
      a.Imat[j - 1] = head[1];
      Vec3f rk{v[2], v[3], v[4]}, ik{v[5], v[6], v[7]};
      if (spherical) {
        a.Spher_Rk[j - 1] = rk;
        a.Spher_Ik[j - 1] = ik;
        // modulus, phi, theta -> Cartesian -> crystallographic components in units of the axes.
        auto crystal = [&](const Vec3f& s) {
          Vec3f cart;
          math3d::Spherical_to_Cartesian_Point(s[0], s[2], s[1], cart, "D");
          Vec3f x{};
          for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) x[r] += cell->Orth_Cr_cel[r][c] * cart[c];
            x[r] *= cell->Lengths[r];
          }
          return x;
        };
        rk = crystal(rk);
        ik = crystal(ik);
      }
      a.Rk[j - 1] = rk;
      a.Ik[j - 1] = ik;
      a.Mphask[j - 1] = v[8];
    } else if (key == "chi") {
      if (atom == 0) {
        fail(" Local Susceptibility given before any magnetic atom (MATOM)");
        return;
      }
      float v[6];
      if (!read_reals(from(line, 3), v, 6)) {
        fail(" Error reading Local Susceptibility Coefficient for atom #" + i_format("(i3)", atom));
        return;
      }
      atoms::Mag_Atom_Type& a = atoms.Atom[atom - 1];
      std::copy(v, v + 6, a.Chi.begin());
      const bool equal =
          std::abs(v[0] - v[1]) < 1.0e-5f && std::abs(v[0] - v[2]) < 1.0e-5f && std::abs(v[1] - v[2]) < 1.0e-5f;
      a.Chi_Type = equal && std::abs(v[3]) + std::abs(v[4]) + std::abs(v[5]) < 1.0e-5f ? "isotr" : "aniso";
    } else if (key == "bfcoef") {
      if (bfcoef == Group::Closed || atom == 0) continue;
      bfcoef = Group::Running;
      echo_bfcoef = true;
      if (sets >= 12) {
        fail(" Too many sets of Coefficients, the maximum allowed is 12! ");
        return;
      }
      ++sets;
      const std::string message = " Error reading Coefficient of Basis Functions #" + i_format("(i3)", sets);
      int head[2];
      if (!read_ints(from(line, 6), head, 2)) {
        fail(message);
        return;
      }
      const int j = head[0], r = head[1];
      if (j < 1 || j > 12 || r < 1 || r > Max_K_Irreps) {
        fail(message + ": set or representation number out of range");
        return;
      }
      const int nb = std::abs(mag_sym.Num_Basis[r - 1]);
      std::vector<float> v(static_cast<std::size_t>(nb) + 3);
      if (!read_reals(from(line, 6), v.data(), nb + 3)) {
        fail(message);
        return;
      }
      atoms::Mag_Atom_Type& a = atoms.Atom[atom - 1];
      a.N_Sk = sets;
      a.Imat[j - 1] = r;
      for (int b = 0; b < nb; ++b) a.Coef_BasF[b][j - 1] = v[2 + b];
      a.Mphask[j - 1] = v[2 + nb];
    }
  }

  // ---- After the block
  num_k = std::max(num_k, 0);
  if (atoms.Field_Induced) {
    for (int i = 1; i <= nlines; ++i) {
      const std::string line = work_line(line_at(i));
      if (!starts(line, "spg") && !starts(line, "spaceg")) continue;
      const std::string raw(strings::Trim_Left_Blanks_Tabs(line_at(i)));
      const std::size_t blank = raw.find(' ');
      const std::string symbol =
          blank == std::string::npos ? std::string() : std::string(strings::Trim_Left_Blanks_Tabs(raw.substr(blank)));
      spacegroups::Spg_Type group;
      spacegroups::Set_SpaceGroup(std::string(strings::Trim_Right(symbol)), group);
      if (spacegroups::Symmetry_Error_Flag) {
        fail(" Error reading symmetry: " + std::string(strings::Trim_Right(spacegroups::Symmetry_Error_Text)));
        return;
      }
      // A centre away from the origin cannot be added by negating operators: such a group
      // brings its inverted operators along and counts as acentric here.
      const int reduced = std::min<int>(group.Num_Reduced_Ops, static_cast<int>(group.Operators.size()));
      const int count =
          group.Centre_Code == 0 ? std::min<int>(2 * reduced, static_cast<int>(group.Operators.size())) : reduced;
      mag_sym.Centred = group.Centre_Code == 2 ? 2 : 1;
      mag_sym.MCentred = 1;
      mag_sym.Lattice = group.Lattice_Type;
      num_ops = count;
      num_msym_op = 1;
      num_k = 1;
      mag_sym.Symop_Symb.assign(static_cast<std::size_t>(2 * count), std::string());
      mag_sym.Symop.assign(static_cast<std::size_t>(2 * count), spacegroups::Symmetry_Operator_Type{});
      mag_sym.MSymop_Symb.assign(static_cast<std::size_t>(2 * count), std::vector<std::string>(1));
      mag_sym.MSymop.assign(static_cast<std::size_t>(2 * count), std::vector<Moment_Operator_Type>(1));
      for (int k = 0; k < count; ++k) {
        mag_sym.Symop_Symb[k] =
            spacegroups::Format_Operator_Text(group.Operators[k].Rotation, group.Operators[k].Translation);
        mag_sym.MSymop_Symb[k][0] = moment_text_of(group.Operators[k].Rotation);
      }
      break;
    }
  }

  scattering::Load_Magnetic_Form_Tables();
  for (int k = 0; k < atoms.Natoms; ++k) {
    const int record =
        scattering::Find_Magnetic_Form_Factor(strings::Make_Upper_Case(atoms.Atom[k].Sfac_Symbol).substr(0, 4));
    if (record >= 0) atoms.Atom[k].Aux_Index[1] = record;
  }

  mag_sym.Num_MSym = num_msym_op;
  mag_sym.Num_Ops = num_ops;
  mag_sym.Num_Kv = num_k;

  spacegroups::Reset_Error_Symmetry();
  for (int k = 0; k < num_ops && !spacegroups::Symmetry_Error_Flag; ++k) {
    spacegroups::Parse_Operator_Text(mag_sym.Symop_Symb[k], 0, mag_sym.Symop[k].Rotation,
                                     &mag_sym.Symop[k].Translation);
    if (spacegroups::Symmetry_Error_Flag) break;
    for (int m = 0; m < num_msym_op && k < static_cast<int>(mag_sym.MSymop.size()); ++m) {
      if (m >= static_cast<int>(mag_sym.MSymop[k].size())) break;
      spacegroups::Parse_Magnetic_Operator_Text(mag_sym.MSymop_Symb[k][m], mag_sym.MSymop[k][m].Rot,
                                                mag_sym.MSymop[k][m].Phase);
      if (spacegroups::Symmetry_Error_Flag) break;
    }
  }
  if (spacegroups::Symmetry_Error_Flag) {
    fail(" Error reading symmetry: " + std::string(strings::Trim_Right(spacegroups::Symmetry_Error_Text)));
    return;
  }

  if (mag_sym.Centred == 2 && static_cast<int>(mag_sym.Symop.size()) >= 2 * num_ops) {
    for (int l = 0; l < num_ops; ++l) {
      auto& inv = mag_sym.Symop[num_ops + l];
      const auto& op = mag_sym.Symop[l];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) inv.Rotation[r][c] = -op.Rotation[r][c];
      inv.Translation =
          math::Reduce_Vector_Modulo_One(Vec3f{-op.Translation[0], -op.Translation[1], -op.Translation[2]});
      mag_sym.Symop_Symb[num_ops + l] = spacegroups::Format_Operator_Text(inv.Rotation, inv.Translation);
      for (int m = 0; m < num_msym_op && num_ops + l < static_cast<int>(mag_sym.MSymop.size()) &&
                      m < static_cast<int>(mag_sym.MSymop[l].size());
           ++m) {
        Moment_Operator_Type mo = mag_sym.MSymop[l][m];
        if (mag_sym.MCentred == 1) {
          for (auto& row : mo.Rot)
            for (int& v : row) v = -v;
          mo.Phase = -mo.Phase;
        }
        mag_sym.MSymop[num_ops + l][m] = mo;
      }
    }
  }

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
  mag_sym.Multip = num_ops * mag_sym.Num_Lat * (mag_sym.Centred == 2 ? 2 : 1);

  if (shubnikov && !have_shubnikov) fail(" Shubnikov Group has not been provided ");
}

}  // namespace quellix::magnetic
