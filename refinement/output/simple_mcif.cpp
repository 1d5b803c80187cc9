// The simple magnetic CIF in P1: the sites of the magnetic cell with their moments.
#include "output/simple_mcif.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "magnetic/magnetic_cif_writer.h"
#include "math/comparisons.h"
#include "math/trigonometry.h"
#include "output/orx_scene.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/shell_state.h"
#include "spacegroups/point_rotations.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"
#include "strings/string_utilities.h"
#include "strings/value_sigma_format.h"
#include "system/date_time.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"

namespace tarnvale {

using quellix::Mat3f;
using quellix::Mat3i;
using quellix::Vec3f;
using quellix::system::Write_Format_To_Unit;
namespace qs = quellix::strings;

namespace {

constexpr double Two_Pi = 6.283185307179586;

struct Site {
  Vec3f X{};
  Vec3f M{};
  std::string Label;
  std::string Species;
  int Atom = 0;             // the atom line that made the site
  std::vector<int> Merged;  // atom lines whose moment was added to it
  bool Keep = true;
};

// Components along the cell axes of a Cartesian vector.
Vec3f To_Cell_Axes(const Vec3f& u, const Mat3f& p, const Vec3f& abc) {
  Vec3f m{};
  for (int i = 0; i < 3; ++i) {
    float s = 0.0f;
    for (int j = 0; j < 3; ++j) s += p[i][j] * u[j];
    m[i] = abc[i] * s;
  }
  return m;
}

// Rz(phi) Ry(theta) v.
Vec3f Rotate_Zy(float phi, float theta, const Vec3f& v) {
  using quellix::math::Cos_Deg;
  using quellix::math::Sin_Deg;
  const float ct = Cos_Deg(theta), st = Sin_Deg(theta), cp = Cos_Deg(phi), sp = Sin_Deg(phi);
  const Vec3f y{ct * v[0] + st * v[2], v[1], -st * v[0] + ct * v[2]};
  return {cp * y[0] - sp * y[1], sp * y[0] + cp * y[1], y[2]};
}

// The non-zero centring translations of a lattice letter.
std::vector<Vec3f> Centring_Translations(char letter) {
  switch (letter) {
    case 'A': return {{0.0f, 0.5f, 0.5f}};
    case 'B': return {{0.5f, 0.0f, 0.5f}};
    case 'C': return {{0.5f, 0.5f, 0.0f}};
    case 'I': return {{0.5f, 0.5f, 0.5f}};
    case 'R': return {{2.0f / 3, 1.0f / 3, 1.0f / 3}, {1.0f / 3, 2.0f / 3, 2.0f / 3}};
    case 'F': return {{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}};
    default: return {};
  }
}

// The species as the atom loop writes it: a magnetic form-factor code MFE3 gives Fe; "?" when
// nothing is left.
std::string Species_Symbol(const std::string& typ) {
  std::string s(qs::Trim_Right(typ));
  if (s.size() >= 2 && (s[0] == 'M' || s[0] == 'J') && std::isdigit(static_cast<unsigned char>(s.back()))) {
    s = s.substr(1, s.size() - 2);
  }
  if (s.empty() || s[0] == ' ') return "?";
  s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if (s.size() >= 2) s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
  return s;
}

float Into_Cell(float x) {
  float r = x - std::floor(x);
  if (r >= 1.0f - 1.0e-5f || r < 0.0f) r = 0.0f;
  if (std::fabs(r) < 1.0e-6f) r = 0.0f;
  return r;
}

void Line(int unit, std::string_view text) { Write_Format_To_Unit(unit, "(a)", text); }

// The propagation vectors of the phase (from 1; Gamma for a phase without any) and their names;
// returns their count, the -k of each left out.
int Propagation_Vectors(const PCR_Phase_Type& ph, std::vector<std::string>& names, std::vector<Vec3f>& kv) {
  const Magnetic_Phase_Model& mg = ph.Magnetic;
  int nk = ph.Nvk_Negative == 'Y' ? ph.Nvk / 2 : ph.Nvk;
  kv.assign(1, Vec3f{});
  if (ph.Nvk == 0) {
    names.push_back("GM");
    kv.push_back(mg.Kvec[1]);
    return 1;
  }
  for (int j = 1; j <= nk; ++j) {
    names.push_back(std::string(qs::Trim_Right(qs::Remove_Blanks("Kv_" + quellix::system::Write_Format("(i2)", j)))));
    kv.push_back(mg.Kvec[j]);
  }
  return nk;
}

// Cell multipliers: the smallest n of each component that makes n k integer, combined over the
// vectors so that every vector repeats in the magnetic cell; or the multipliers given.
std::array<int, 3> Cell_Multipliers(const std::vector<Vec3f>& kv, int nk,
                                    std::optional<std::array<int, 3>> multipliers) {
  std::array<int, 3> N{1, 1, 1};
  if (multipliers) {
    for (int i = 0; i < 3; ++i) N[i] = std::max(1, (*multipliers)[i]);
    return N;
  }
  for (int j = 1; j <= nk; ++j) {
    for (int i = 0; i < 3; ++i) {
      int best = 1;
      for (int n = 1; n <= 8; ++n) {
        if (quellix::math::Is_Integer(static_cast<float>(n) * kv[j][i])) {
          best = n;
          break;
        }
      }
      N[i] = std::lcm(N[i], best);
    }
  }
  return N;
}

// The head of the file up to the magnetic group P1: its comments, the block, the citation and
// the parent group.
void Write_MCIF_Head(int unit, const PCR_Phase_Type& ph) {
  const auto line = [unit](std::string_view text) { Line(unit, text); };
  line("#  ---------------------------------------------");
  line("#  Magnetic CIF file generated by Tarnvale in P1");
  line("#  ---------------------------------------------");
  line("# This is a simple mCIF in P1 in the magnetic unit cell");
  line("# This is valid only for simple commensurate structures");
  line("# (waiting for a more appropriate tool in the future...)");
  line("# MagCIF file for: " + std::string(qs::Trim_Right(ph.Phase_Name)));
  std::string stamp;
  quellix::system::Write_Date_Time_Stamp(nullptr, &stamp);
  line(std::string(qs::Trim_Right(stamp)));
  line(" ");
  // The block is named after the run's code, without its folder.
  line("data_" + quellix::magnetic::MCIF_Block_Name(
                     std::filesystem::path(std::string(qs::Trim_Right(Shell_Files.Names[1]))).filename().string()));
  for (const char* t : {"_citation_journal_abbrev ?", "_citation_journal_volume ?", "_citation_page_first     ?",
                        "_citation_page_last      ?", "_citation_article_id     ?", "_citation_year           ?"})
    line(t);
  for (const char* t : {"loop_", "_citation_author_name", "?", ""}) line(t);
  line("_atomic_positions_source_database_code_ICSD  ?");
  line("_atomic_positions_source_other    .  ");
  line("");
  for (const char* t : {"_Neel_temperature  ?", "_magn_diffrn_temperature  ?",
                        "_exptl_crystal_magnetic_properties_details", ";", ";", " "})
    line(t);
  // The structure is given in P1 of the magnetic cell, the standard setting of that group.
  line("_parent_space_group.name_H-M_alt  \"" + std::string(qs::Trim_Right(ph.Magnetic.SpG_Symbol)) + "\"");
  line("_space_group_magn.transform_BNS_Pp_abc  'a,b,c;0,0,0'");
  line("");
  for (const char* t : {"_space_group_magn.number_BNS  1.1", "_space_group_magn.name_BNS    \"P1\"",
                        "_space_group_magn.number_OG   1.1.1", "_space_group_magn.name_OG     \"P1\"", "", ""})
    line(t);
}

// The magnetic cell (N times the cell), the propagation vectors, the one operator and the head
// of the atom loop.
void Write_MCIF_Cell(int unit, const quellix::metrics::Cell_Type& cell, const std::array<int, 3>& N,
                     const std::vector<std::string>& names, const std::vector<Vec3f>& kv, int nk) {
  const auto line = [unit](std::string_view text) { Line(unit, text); };
  std::array<std::string, 6> cell_text;
  for (int i = 0; i < 3; ++i) {
    const float f = static_cast<float>(N[i]);
    cell_text[i] =
        std::string(qs::Trim_Right(qs::Format_Value_Sigma(cell.Lengths[i] * f, cell.Lengths_Sigma[i] * f, 20)));
    cell_text[i + 3] = std::string(qs::Trim_Right(qs::Format_Value_Sigma(cell.Angles[i], cell.Angles_Sigma[i], 20)));
  }
  const char* cell_items[] = {"_cell_length_a    ", "_cell_length_b    ", "_cell_length_c    ",
                              "_cell_angle_alpha ", "_cell_angle_beta  ", "_cell_angle_gamma "};
  for (int i = 0; i < 6; ++i) line(std::string(cell_items[i]) + cell_text[i]);
  line("");
  line("loop_");
  line("_parent_propagation_vector.id");
  line("_parent_propagation_vector.kxkykz");
  for (int j = 1; j <= nk; ++j) {
    std::string f(qs::Trim_Right(qs::Write_Fraction_Vector(kv[j])));
    if (f.size() >= 2 && f.front() == '(' && f.back() == ')') f = f.substr(1, f.size() - 2);
    line(names[j - 1] + "  '" + f + "'");
  }
  line("");
  for (const char* t :
       {"loop_", "_space_group_symop_magn_operation.id", "_space_group_symop_magn_operation.xyz", "1   x,y,z,+1", ""})
    line(t);
  for (const char* t : {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                        "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_occupancy"})
    line(t);
}

// The lattice translations of the magnetic cell: its cells of the crystal and their centrings.
std::vector<Vec3f> Magnetic_Cell_Translations(const Magnetic_Phase_Model& mg, const std::array<int, 3>& N) {
  std::vector<Vec3f> T;
  const std::vector<Vec3f> centring = Centring_Translations(Phase_Lattice_Letter(mg));
  for (int i1 = 0; i1 < N[0]; ++i1)
    for (int i2 = 0; i2 < N[1]; ++i2)
      for (int i3 = 0; i3 < N[2]; ++i3) {
        const Vec3f t{static_cast<float>(i1), static_cast<float>(i2), static_cast<float>(i3)};
        T.push_back(t);
        for (const Vec3f& c : centring) T.push_back({t[0] + c[0], t[1] + c[1], t[2] + c[2]});
      }
  return T;
}

// The real and imaginary parts of an atom's moment along the cell axes, from its spherical or
// helical components where the phase gives them so; zero for a nuclear atom line.
void Atom_Moment(const PCR_Phase_Type& ph, const PCR_Atom_Type& a, bool basis, Vec3f& R, Vec3f& I) {
  const quellix::metrics::Cell_Type& cell = ph.Phase_Cell;
  const auto& p = a.Atom_Par;
  const bool magnetic_line = std::abs(ph.Jbt) != Jbt_Nuclear_Magnetic || (a.N_t & ~2) == 1;
  R = {p[apar::Rx], p[apar::Ry], p[apar::Rz]};
  I = {p[apar::Ix], p[apar::Iy], p[apar::Iz]};
  if (!basis) {
    if (ph.Hel == 2) {
      const float mr = p[apar::Mr], mi = p[apar::Mi], chi = p[apar::HChi], phi = p[apar::HPhi], theta = p[apar::HThet];
      const Vec3f r0 = Rotate_Zy(phi, theta, {quellix::math::Cos_Deg(chi), quellix::math::Sin_Deg(chi), 0.0f});
      const Vec3f i0 = Rotate_Zy(phi, theta, {-quellix::math::Sin_Deg(chi), quellix::math::Cos_Deg(chi), 0.0f});
      R = To_Cell_Axes({mr * r0[0], mr * r0[1], mr * r0[2]}, cell.Orth_Cr_cel, cell.Lengths);
      I = To_Cell_Axes({mi * i0[0], mi * i0[1], mi * i0[2]}, cell.Orth_Cr_cel, cell.Lengths);
    } else if (ph.Jbt == -Jbt_Magnetic || ph.Jbt == -Jbt_Nuclear_Magnetic) {
      R = Spherical_To_Crystal_Moment(p[apar::Rmom], p[apar::RPhi], p[apar::RThet], cell.Orth_Cr_cel, cell.Lengths);
      I = Spherical_To_Crystal_Moment(p[apar::Imon], p[apar::IPhi], p[apar::IThet], cell.Orth_Cr_cel, cell.Lengths);
    }
  }
  if (!magnetic_line) R = I = Vec3f{};
}

// The moment of operator s (from 1) on the atom by its magnetic matrices: the real and imaginary
// parts R, I turned by the matrix of the atom's set, and the phase of the operator; returns the
// phase in radians.
double Operator_Moment_By_Matrices(const Magnetic_Phase_Model& mg, const PCR_Atom_Type& a, int s, const Vec3f& R,
                                   const Vec3f& I, Vec3f& Rs, Vec3f& Is) {
  const int set = a.Mag;
  Mat3i M{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  int factor = 1;
  float phi_s = mg.MagMat_Phase(set >= 1 ? set : 1, s);
  if (set >= 1) {
    const int c = mg.MagMat_Index(set, s);
    factor = c > 0 ? 1 : (c < 0 ? -1 : 0);
    if (c != 0 && std::abs(c) <= 36) M = quellix::spacegroups::Point_Rotation_Matrices[std::abs(c) - 1];
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      Rs[i] += static_cast<float>(factor * M[i][j]) * R[j];
      Is[i] += static_cast<float>(factor * M[i][j]) * I[j];
    }
  }
  return Two_Pi * (a.Atom_Par[apar::Mphas] + phi_s);
}

// The moment of operator s (from 1) on the atom by the basis functions of its irrep (the phase's
// sets follow those of the phases before it), with the atom's coefficients; returns the phase in
// radians.
double Operator_Moment_By_Basis(const Magnetic_Phase_Model& mg, const PCR_Atom_Type& a, int s, int irrep_base,
                                Vec3f& Rs, Vec3f& Is) {
  const auto& p = a.Atom_Par;
  const float C[10] = {0.0f,        p[apar::C1], p[apar::C2], p[apar::C3], p[apar::C4],
                       p[apar::C5], p[apar::C6], p[apar::C7], p[apar::C8], p[apar::C9]};
  const int set = irrep_base + (a.Mag > 0 ? a.Mag : 1);
  std::complex<float> S[3];
  if (set >= 1 && set <= Irrep_Basis.Bas_Real.Last1() && s <= Irrep_Basis.Bas_Real.Last2()) {
    for (int b = 1; b <= mg.N_Bas && b <= 9; ++b) {
      const std::complex<float> cb =
          mg.Ci_Imag[b] == 1 ? std::complex<float>(0.0f, C[b]) : std::complex<float>(C[b], 0.0f);
      const Vec3f& br = Irrep_Basis.Bas_Real(set, s)[b];
      const Vec3f& bi = Irrep_Basis.Bas_Imag(set, s)[b];
      for (int c = 0; c < 3; ++c) S[c] += cb * std::complex<float>(br[c], bi[c]);
    }
  }
  Rs = {S[0].real(), S[1].real(), S[2].real()};
  Is = {S[0].imag(), S[1].imag(), S[2].imag()};
  return Two_Pi * p[apar::Mphas];
}

// The sites of every atom of the phase under every operator and translation of the magnetic
// cell, with their moments (crystal coordinates of the crystal's cell).
std::vector<Site> Magnetic_Cell_Sites(int phase, int atom_offset, const std::vector<Vec3f>& kv, int nk,
                                      const std::vector<Vec3f>& T) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const Magnetic_Phase_Model& mg = ph.Magnetic;
  const bool basis = ph.Isy == Isy_Basis_Functions;
  const int nsym = std::min<int>(mg.Nsym, static_cast<int>(mg.SpG.Operators.size()));
  int irrep_base = 0;
  for (int k = 1; k < phase; ++k) irrep_base += std::abs(PCR_Phases[k].Magnetic.MagMat);
  const bool centre = mg.Cen == 2;
  const bool flip = !basis && mg.Time_Rev[1] == 1 && mg.Time_Rev[std::min(nsym + 1, Max_Operators + 1)] == -1;
  std::vector<Site> sites;
  sites.reserve(static_cast<std::size_t>(std::max(ph.Nat, 0)) * (std::max(nsym, 1)) * 2 * T.size());
  for (int ia = 1; ia <= ph.Nat; ++ia) {
    const PCR_Atom_Type& a = PCR_Atoms[atom_offset + ia];
    if (basis && (a.N_t == 0 || a.N_t == 2)) continue;
    const auto& p = a.Atom_Par;
    Vec3f R, I;
    Atom_Moment(ph, a, basis, R, I);
    // The atom's own propagation vector.
    const int vk = std::clamp(std::abs(a.Vek), 1, nk);
    const Vec3f& k = kv[vk];
    const Vec3f r{p[apar::X], p[apar::Y], p[apar::Z]};
    for (int s = 1; s <= nsym; ++s) {
      const auto& op = mg.SpG.Operators[s - 1];
      Vec3f rs{};
      for (int i = 0; i < 3; ++i) {
        rs[i] = op.Translation[i];
        for (int j = 0; j < 3; ++j) rs[i] += static_cast<float>(op.Rotation[i][j]) * r[j];
      }
      Vec3f Rs{}, Is{};
      const double theta0 = basis ? Operator_Moment_By_Basis(mg, a, s, irrep_base, Rs, Is)
                                  : Operator_Moment_By_Matrices(mg, a, s, R, I, Rs, Is);
      for (const Vec3f& t : T) {
        const double theta = theta0 + Two_Pi * (k[0] * t[0] + k[1] * t[1] + k[2] * t[2]);
        const float c = static_cast<float>(std::cos(theta)), sn = static_cast<float>(std::sin(theta));
        const Vec3f m{Rs[0] * c + Is[0] * sn, Rs[1] * c + Is[1] * sn, Rs[2] * c + Is[2] * sn};
        Site site;
        site.X = {rs[0] + t[0], rs[1] + t[1], rs[2] + t[2]};
        site.M = m;
        site.Label = std::string(qs::Trim_Right(a.Atom));
        site.Species = a.Typ;
        site.Atom = ia;
        sites.push_back(site);
        if (centre) {
          site.X = {-rs[0] + t[0], -rs[1] + t[1], -rs[2] + t[2]};
          if (flip) site.M = {-m[0], -m[1], -m[2]};
          sites.push_back(site);
        }
      }
    }
  }
  return sites;
}

// Magnetic-cell coordinates, each site once in [0, 1). A site met again is dropped; when it comes
// from another atom line (another Fourier component of the same site), its moment is added to
// the site kept.
void Merge_Sites(std::vector<Site>& sites, const std::array<int, 3>& N) {
  for (Site& s : sites) {
    for (int i = 0; i < 3; ++i) s.X[i] = Into_Cell(s.X[i] / static_cast<float>(N[i]));
  }
  for (std::size_t n = 0; n < sites.size(); ++n) {
    if (!sites[n].Keep) continue;
    for (std::size_t q = n + 1; q < sites.size(); ++q) {
      if (!sites[q].Keep) continue;
      float d = 0.0f;
      for (int i = 0; i < 3; ++i) {
        float e = std::fabs(sites[n].X[i] - sites[q].X[i]);
        d += std::min(e, 1.0f - e);
      }
      if (d > 0.001f) continue;
      sites[q].Keep = false;
      const int atom = sites[q].Atom;
      bool seen = atom == sites[n].Atom;
      for (int m : sites[n].Merged) seen = seen || m == atom;
      if (!seen) {
        sites[n].Merged.push_back(atom);
        for (int i = 0; i < 3; ++i) sites[n].M[i] += sites[q].M[i];
      }
    }
  }
}

// Labels numbered per atom.
void Number_Site_Labels(std::vector<Site>& sites) {
  int counter = 0;
  std::string remembered = sites.empty() ? std::string() : sites.front().Label;
  for (Site& s : sites) {
    if (!s.Keep) continue;
    if (s.Label != remembered) {
      counter = 0;
      remembered = s.Label;
    }
    ++counter;
    s.Label = s.Label + "_" + std::to_string(counter);
  }
}

// The atom and moment loops; labels are written whole.
void Write_Site_Loops(int unit, const std::vector<Site>& sites) {
  auto label_field = [](const std::string& l) { return l.size() < 8 ? qs::Fit_Text(l, 8) : l + " "; };
  for (const Site& s : sites) {
    if (!s.Keep) continue;
    Write_Format_To_Unit(unit, "(a,a6,3f14.5,f8.4)", label_field(s.Label), Species_Symbol(s.Species), s.X[0], s.X[1],
                         s.X[2], 1.0f);
  }
  Line(unit, "");
  for (const char* t : {"loop_", "_atom_site_moment.label", "_atom_site_moment.crystalaxis_x",
                        "_atom_site_moment.crystalaxis_y", "_atom_site_moment.crystalaxis_z"})
    Line(unit, t);
  for (const Site& s : sites) {
    if (!s.Keep) continue;
    Write_Format_To_Unit(unit, "(a,3f14.5)", label_field(s.Label), s.M[0], s.M[1], s.M[2]);
  }
  Line(unit, "");
}

}  // namespace

std::string Simple_MCIF_Name(int phase) {
  return std::string(
      qs::Trim_Right(qs::Remove_Blanks(Shell_Files.Names[1] + quellix::system::Write_Format("(i2)", phase) + ".mcif")));
}

void Write_Simple_MCIF(int phase, int atom_offset, std::optional<std::array<int, 3>> multipliers) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  std::vector<std::string> names;
  std::vector<Vec3f> kv;
  const int nk = Propagation_Vectors(ph, names, kv);
  const std::array<int, 3> N = Cell_Multipliers(kv, nk, multipliers);

  const std::string name = Simple_MCIF_Name(phase);
  int unit = -1;
  qs::Get_Free_Logical_Unit(unit);
  if (unit < 1) return;
  quellix::system::Open_Options options;
  options.status = quellix::system::File_Status::Replace;
  options.action = quellix::system::File_Action::Write;
  if (quellix::system::Open_Unit(unit, name, options) != 0) return;
  Write_MCIF_Head(unit, ph);
  Write_MCIF_Cell(unit, ph.Phase_Cell, N, names, kv, nk);

  std::vector<Site> sites = Magnetic_Cell_Sites(phase, atom_offset, kv, nk, Magnetic_Cell_Translations(ph.Magnetic, N));
  Merge_Sites(sites, N);
  Number_Site_Labels(sites);
  Write_Site_Loops(unit, sites);
  quellix::system::Close_Unit(unit);
}

}  // namespace tarnvale
