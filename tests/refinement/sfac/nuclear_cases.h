// Real structures for the nuclear structure factors and gemmi's structure-factor calculator as
// their oracle (X-ray with f' and f'', neutron, electron by Mott-Bethe), the same coefficient
// table (IT92, Neutron92) loaded into the structure-factor store.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

#include "sf_fixture.h"

#include <gemmi/it92.hpp>
#include <gemmi/neutron92.hpp>
#include <gemmi/sfcalc.hpp>
#include <gemmi/small.hpp>

namespace sfac_test {

// Describes small crystal structures once and feeds each description to two calculations that are
// meant to agree. Load_Structure writes a case into the global structure-factor store, turning U
// values into B and betas, while Gemmi_F builds the same structure in gemmi and returns its
// complex F(h). Both take the same Radiation, so coefficients and anomalous terms are switched
// alike. S2_Of reads the reciprocal metric of the loaded phase, so Load_Structure has to run
// first.
struct Site_Case {
  const char* element;
  double x, y, z, occ;
  // A site in the table has either u_iso or u_aniso non-zero. gemmi ignores u_iso once the tensor
  // is non-zero, whereas Load_Structure stores both, so filling in both would make the two sides
  // differ.
  double u_iso;
  std::array<double, 6> u_aniso;  // U11 U22 U33 U12 U13 U23 (zero: isotropic)
  float fp, fpp;
};

struct Structure_Case {
  const char* name;
  const char* symbol;
  Vec3f lengths, angles;
  std::vector<Site_Case> sites;
};

// The tests pick entries by position, so a new structure belongs at the end; inserting one earlier
// would shift the indices they use.
inline const std::vector<Structure_Case> Structures = {
    {"rock salt",
     "F m -3 m",
     {5.6402f, 5.6402f, 5.6402f},
     {90, 90, 90},
     {{"Na", 0, 0, 0, 1, 0.012, {}, 0.13f, 0.12f}, {"Cl", 0.5, 0.5, 0.5, 1, 0.010, {}, 0.35f, 0.70f}}},
    {"GaAs acentric with f' f''",
     "F -4 3 m",
     {5.6533f, 5.6533f, 5.6533f},
     {90, 90, 90},
     {{"Ga", 0, 0, 0, 1, 0.008, {}, -1.28f, 0.78f}, {"As", 0.25, 0.25, 0.25, 1, 0.007, {}, -0.98f, 1.01f}}},
    {"monoclinic with betas",
     "P 1 21/c 1",
     {7.12f, 9.53f, 6.61f},
     {90, 104.3f, 90},
     {{"Fe", 0.121, 0.237, 0.318, 1, 0, {0.011, 0.008, 0.013, 0.002, 0.003, -0.001}, 0.3f, 3.2f},
      {"O", 0.412, 0.073, 0.181, 0.8, 0.015, {}, 0.05f, 0.03f},
      {"C", 0.734, 0.401, 0.902, 1, 0, {0.020, 0.015, 0.011, -0.003, 0.004, 0.002}, 0.0f, 0.0f}}},
    {"body-centred acentric",
     "I 41 m d",
     {6.05f, 6.05f, 9.71f},
     {90, 90, 90},
     {{"Ba", 0.0, 0.0, 0.0, 1, 0.009, {}, -0.5f, 3.0f},
      {"Ti", 0.0, 0.0, 0.51, 1, 0.007, {}, 0.2f, 0.4f},
      {"O", 0.21, 0.0, 0.27, 1, 0.012, {}, 0.01f, 0.01f}}},
    {"face-centred, centre away from the origin",
     "F d -3 m:1",
     {8.08f, 8.08f, 8.08f},
     {90, 90, 90},
     {{"Mg", 0.0, 0.0, 0.0, 1, 0.006, {}, 0.17f, 0.18f},
      {"O", 0.387, 0.387, 0.387, 1, 0.008, {}, 0.05f, 0.03f},
      {"Al", 0.625, 0.612, 0.641, 0.4, 0.007, {}, 0.2f, 0.25f}}},
};

enum class Radiation { Xray, Neutron, Electron };

// Sets the store from a structure case: one species row per site.
inline void Load_Structure(const Structure_Case& sc, Radiation rad) {
  Reset_Store(8, 40);
  Set_Phase_Group(1, sc.symbol, sc.lengths, sc.angles);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Nat = static_cast<int>(sc.sites.size());
  // Neutron cases share type 0 with X-rays: with all a(j) set to zero below, the Gaussian sum
  // reduces to the constant c, the scattering length. Electron cases keep the X-ray coefficients,
  // which type 4 has converted by Mott-Bethe.
  ph.Jtyp[1] = rad == Radiation::Electron ? 4 : 0;
  const quellix::metrics::Cell_Type& cell = ph.Cell[1];
  for (std::size_t i = 0; i < sc.sites.size(); ++i) {
    const Site_Case& s = sc.sites[i];
    // The store counts atoms and species from 1. Giving each site its own species row lets f' and
    // f'' differ between sites of one element.
    const int iat = static_cast<int>(i) + 1;
    gemmi::Element el(s.element);
    const auto& coef = gemmi::IT92<double>::get(el.elem);
    double a[4], b[4];
    for (int j = 0; j < 4; ++j) {
      a[j] = rad == Radiation::Neutron ? 0.0 : coef.a(j);
      b[j] = coef.b(j);
    }
    const double c = rad == Radiation::Neutron ? gemmi::Neutron92<double>::get(el.elem).c() : coef.c();
    const bool anomalous = rad == Radiation::Xray;
    Set_Species(iat, a, b, c, el.atomic_number(), anomalous ? s.fp : 0.0f, anomalous ? s.fpp : 0.0f);
    SF_Data.Atom_Species(iat, 1, 1) = iat;
    PCR_Atom_Type& at = PCR_Atoms[iat];
    at.Atom_Par[1] = static_cast<float>(s.x);
    at.Atom_Par[2] = static_cast<float>(s.y);
    at.Atom_Par[3] = static_cast<float>(s.z);
    // B = 8 pi^2 U: the Na value 0.012 becomes about 0.947.
    at.Atom_Par[4] = static_cast<float>(8.0 * M_PI * M_PI * s.u_iso);
    at.Atom_Par[5] = static_cast<float>(s.occ);
    // beta_ij = 2 pi^2 a*_i a*_j U_ij
    const double r[3] = {cell.Rec_Lengths[0], cell.Rec_Lengths[1], cell.Rec_Lengths[2]};
    // Follows the order of u_aniso, so p = 3 takes U12 with a* b* into slot 16. For Fe, a* is
    // about 0.1449 and U11 = 0.011, which gives beta11 of about 0.00456. The off-diagonal terms
    // are stored without a factor of 2.
    const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    for (int p = 0; p < 6; ++p)
      at.Atom_Par[13 + p] = static_cast<float>(2.0 * M_PI * M_PI * r[pairs[p][0]] * r[pairs[p][1]] * s.u_aniso[p]);
  }
}

// gemmi's F(h) for the whole cell, f'' added as i f'' with the same geometry.
inline std::complex<double> Gemmi_F(const Structure_Case& sc, Radiation rad, std::array<int, 3> hkl) {
  gemmi::SmallStructure small;
  small.cell.set(sc.lengths[0], sc.lengths[1], sc.lengths[2], sc.angles[0], sc.angles[1], sc.angles[2]);
  small.spacegroup_hm = sc.symbol;
  // The symmetry images carry the sum over the whole cell; without them only the listed sites
  // would scatter.
  small.cell.set_cell_images_from_spacegroup(gemmi::find_spacegroup_by_name(sc.symbol));
  for (const Site_Case& s : sc.sites) {
    gemmi::SmallStructure::Site site;
    site.element = gemmi::Element(s.element);
    site.fract = gemmi::Fractional(s.x, s.y, s.z);
    site.occ = s.occ;
    site.u_iso = s.u_iso;
    site.aniso = {s.u_aniso[0], s.u_aniso[1], s.u_aniso[2], s.u_aniso[3], s.u_aniso[4], s.u_aniso[5]};
    small.sites.push_back(site);
  }
  gemmi::Miller m{{hkl[0], hkl[1], hkl[2]}};
  const double stol2 = small.cell.calculate_stol_sq(m);
  std::complex<double> f = 0.0;
  if (rad == Radiation::Xray) {
    gemmi::StructureFactorCalculator<gemmi::IT92<double>> calc(small.cell);
    // Stores s^2 in the calculator, which its isotropic displacement factor and its Mott-Bethe
    // factor both read. It must come before the per-atom calls.
    calc.set_stol2_and_scattering_factors(m);
    for (std::size_t i = 0; i < small.sites.size(); ++i) {
      const auto& site = small.sites[i];
      const double f0 = gemmi::IT92<double>::get(site.element.elem).calculate_sf(stol2);
      f += calc.calculate_sf_from_atom_sf(site.fract, site, m, f0 + sc.sites[i].fp);
      // The per-atom call takes a real scattering factor, so the f'' part is summed separately and
      // turned by i as a whole. This is what makes |F(h)| and |F(-h)| differ in an acentric
      // structure.
      f += std::complex<double>(0.0, 1.0) * calc.calculate_sf_from_atom_sf(site.fract, site, m, sc.sites[i].fpp);
    }
  } else if (rad == Radiation::Neutron) {
    gemmi::StructureFactorCalculator<gemmi::Neutron92<double>> calc(small.cell);
    f = calc.calculate_sf_from_small_structure(small, m);
  } else {
    gemmi::StructureFactorCalculator<gemmi::IT92<double>> calc(small.cell);
    calc.set_stol2_and_scattering_factors(m);
    for (const auto& site : small.sites) {
      const double fx = gemmi::IT92<double>::get(site.element.elem).calculate_sf(stol2);
      f += calc.calculate_sf_from_atom_sf(site.fract, site, m,
                                          calc.mott_bethe_factor() * (fx - site.element.atomic_number()));
    }
  }
  return f;
}

// Returns (sin(theta)/lambda)^2 = 1/(4 d^2) from the reciprocal metric GR. For h = (1,0,0) in a
// cubic cell of 10 angstrom, q = 0.01 and the result is 0.0025.
inline float S2_Of(const SF_Phase_Type& ph, const Vec3f& h) {
  const auto& gr = ph.Cell[1].GR;
  float q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += h[i] * gr[i][j] * h[j];
  return 0.25f * q;
}

}  // namespace sfac_test
