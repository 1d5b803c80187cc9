// Normalised pseudo-Voigt peak of constant-wavelength powder diffraction, optionally made
// asymmetric by the axial divergence of the beam.
//
// The asymmetric shape is the average of pseudo-Voigt peaks centred at every apparent peak
// position between the far end of the divergence range and the true position 2theta0, weighted
// by the axial-divergence weight function of the source and detector widths (S_L and D_L, both
// over the detector distance), and evaluated by Gauss-Legendre quadrature in the square root of
// the distance from the peak, which takes out the weight's singularity there, so that the
// profile is a smooth function of the peak position and the widths. Angles are 2theta in
// degrees; the FWHM is in degrees; every profile integrates to 1 over 2theta.
#pragma once

#include <array>
#include <span>

namespace quellix::profiles {

// Point counts of the stored Gauss-Legendre rules, from 6 to 1000 points.
inline constexpr std::array<int, 14> Quadrature_Point_Counts = {6,   10,  20,  40,  60,  80,  100,
                                                                150, 200, 300, 400, 600, 800, 1000};
// Rule i keeps its positive nodes at positions First_Index[i] + 1 to First_Index[i] + N[i]/2.
inline constexpr std::array<int, 14> Quadrature_First_Index = {0,   3,   8,   18,  38,  68,  108,
                                                               158, 233, 333, 483, 683, 983, 1383};
// Position 0 holds 0; positions 1 to 1883 hold the positive nodes (ascending within a rule) and
// their weights, which sum to 1 over one rule's positive half.
inline std::array<float, 1884> Quadrature_Nodes{};
inline std::array<float, 1884> Quadrature_Weights{};
// True once Init_Quadrature_Tables has filled the two tables.
inline bool Quadrature_Tables_Ready = false;

// The most values a set-up's table holds: five arrays of the largest rule's 1000 abscissae.
inline constexpr int Axial_Table_Floats_Max = 5 * 1000;

// Set-up of the divergence weight function for one peak, kept between calls: it depends only
// on the key (peak position, both asymmetry parameters and the parameter convention). Keys
// within 1.0e-6 of each other share one set-up. The one-point and array forms use one such
// set-up per thread (Axial_Asymmetry_Cache); a caller that sums many peaks at once keeps one per
// peak and passes it in. Its table lies in storage the owner gives it: an
// Axial_Asymmetry_Cache_Type holds storage for every rule, a set-up of a caller's own storage
// holds at least Axial_Asymmetry_Table_Floats of its key before it is set up.
struct Axial_Asymmetry_Setup {
  bool filled = false;          // false until the first set-up: an empty cache matches nothing
  bool sum_difference = false;  // convention of the key: S = (asym1 - asym2)/2, D = (asym1 + asym2)/2
  float two_theta0 = 0.0f;      // key: peak position, degrees
  float asym1 = 0.0f;           // key: first asymmetry parameter
  float asym2 = 0.0f;           // key: second asymmetry parameter
  float cos_two_theta0 = 0.0f;
  float S = 0.0f;          // S_L in use
  float D = 0.0f;          // D_L in use
  float A = 0.0f;          // S + D
  float einfl = 0.0f;      // inflection angle of the weight function, degrees
  float cos_einfl = 0.0f;  // its cosine as first determined, before the reset for S = D
  float emin = 0.0f;       // far end of the divergence range, degrees
  int points = 0;          // point count of the chosen rule
  int half_points = 0;     // points / 2: nodes actually stored
  int node_offset = 0;     // the rule's First_Index
  // The rule's abscissae (both signs of each stored node) with what the weight function gives
  // them; none of it depends on the profile point, so every point of the peak reuses it. The five
  // arrays lie one after another in table, each of `abscissae` values: a set-up writes (and a
  // caller keeping one per peak touches) only what its rule needs. The table is not cleared; the
  // arrays are valid once a set-up has filled them.
  int abscissae = 0;       // points actually in use
  float* table = nullptr;  // table_floats values of the owner's storage
  int table_floats = 0;
  float* delta() { return table; }            // apparent peak position, degrees
  float* w_G() { return table + abscissae; }  // quadrature weight times t (the Jacobian) times G
  // The derivatives by S and D hold the move of the abscissae with emin (emin follows S + D):
  // w_dG_dS and w_dG_dD include the weight's change at the moving abscissa, w_G_move is the
  // factor of the shape's slope there.
  float* w_dG_dS() { return table + 2 * abscissae; }   // quadrature weight times dG/dS
  float* w_dG_dD() { return table + 3 * abscissae; }   // quadrature weight times dG/dD
  float* w_G_move() { return table + 4 * abscissae; }  // quadrature weight times G d(delta)/dS
  const float* delta() const { return table; }
  const float* w_G() const { return table + abscissae; }
  const float* w_dG_dS() const { return table + 2 * abscissae; }
  const float* w_dG_dD() const { return table + 3 * abscissae; }
  const float* w_G_move() const { return table + 4 * abscissae; }
  // Sums of w_G, w_dG_dS and w_dG_dD over the abscissae in use, in their order.
  float sum_w_G = 0.0f, sum_w_dG_dS = 0.0f, sum_w_dG_dD = 0.0f;
  // The lowest and highest abscissa in use; NaN when one is not finite.
  float delta_low = 0.0f, delta_high = 0.0f;
};

// A set-up with storage of its own for the table of every rule (not cleared); a copy takes the
// other's key and table into its own storage.
struct Axial_Asymmetry_Cache_Type : Axial_Asymmetry_Setup {
  Axial_Asymmetry_Cache_Type() { Own_Table(); }
  Axial_Asymmetry_Cache_Type(const Axial_Asymmetry_Cache_Type& other) : Axial_Asymmetry_Setup(other) { Copy(other); }
  Axial_Asymmetry_Cache_Type& operator=(const Axial_Asymmetry_Cache_Type& other) {
    if (this == &other) return *this;
    Axial_Asymmetry_Setup::operator=(other);
    Copy(other);
    return *this;
  }

 private:
  void Own_Table() {
    table = storage.data();
    table_floats = Axial_Table_Floats_Max;
  }
  void Copy(const Axial_Asymmetry_Cache_Type& other) {
    Own_Table();
    const int used = 5 * abscissae;
    for (int j = 0; j < used && j < Axial_Table_Floats_Max; ++j) storage[j] = other.storage[j];
  }
  std::array<float, Axial_Table_Floats_Max> storage;
};
inline thread_local Axial_Asymmetry_Cache_Type Axial_Asymmetry_Cache;

// Fills Quadrature_Nodes and Quadrature_Weights and raises Quadrature_Tables_Ready.
void Init_Quadrature_Tables();

// Normalised Gaussian of FWHM fwhm at x about x0, with its derivatives by x0 and by fwhm;
// exactly 0 beyond 6 FWHM from x0.
void Calc_Gaussian_Peak(float x, float x0, float fwhm, float& d_x0, float& d_fwhm, float& value);
// Normalised Lorentzian of FWHM fwhm at x about x0, with its derivatives by x0 and by fwhm.
void Calc_Lorentzian_Peak(float x, float x0, float fwhm, float& d_x0, float& d_fwhm, float& value);
// eta * Lorentzian + (1 - eta) * Gaussian, with its derivatives by x0, fwhm and eta.
void Calc_Pseudo_Voigt_Peak(float x, float x0, float eta, float fwhm, float& d_x0, float& d_fwhm, float& d_eta,
                            float& value);

// Integral of the divergence weight's 1/sqrt(cos^2 psi - cos^2 2theta0) part up to psi (radians).
float Calc_Axial_Weight_Integral(float psi, float two_theta0);
// Integral of 1/(2 cos psi) up to psi (radians): (ln|1 + sin psi| - ln|sin psi - 1|) / 4.
float Calc_Axial_Log_Integral(float psi);

// One point of the (optionally asymmetric) pseudo-Voigt with its derivatives by 2theta0, the
// FWHM, eta, asym1 and asym2. With sum_difference true, asym1 = S_L + D_L and
// asym2 = D_L - S_L; otherwise asym1 = S_L and asym2 = D_L (and asym2 below 1.0e-6 is taken as
// the sum-difference form). Fills the quadrature tables on first need.
void Calc_Asymmetric_PV_With_Derivatives(float eta, float fwhm, float asym1, float asym2, float x, float two_theta0,
                                         float& d_two_theta0, float& d_fwhm, float& d_eta, float& d_asym1,
                                         float& d_asym2, float& value, bool use_asymmetry, bool sum_difference);

// The divergence set-up of a key into c, made afresh (no look-up; the quadrature tables must be
// filled).
void Set_Up_Axial_Asymmetry(Axial_Asymmetry_Setup& c, float two_theta0, float asym1, float asym2, bool sum_difference);
// The values of the table the set-up of a key fills: five arrays of its rule's abscissae, at most
// Axial_Table_Floats_Max.
int Axial_Asymmetry_Table_Floats(float two_theta0, float asym1, float asym2, bool sum_difference);

// The same with the caller's set-up of this peak, made again only when its key differs.
void Calc_Asymmetric_PV_With_Derivatives(float eta, float fwhm, float asym1, float asym2, float x, float two_theta0,
                                         float& d_two_theta0, float& d_fwhm, float& d_eta, float& d_asym1,
                                         float& d_asym2, float& value, bool use_asymmetry, bool sum_difference,
                                         Axial_Asymmetry_Setup& cache);
// The value alone (no derivatives), equal to the value of the form above.
float Calc_Asymmetric_PV_Value(float eta, float fwhm, float asym1, float asym2, float x, float two_theta0,
                               bool use_asymmetry, bool sum_difference, Axial_Asymmetry_Setup& cache);

// Results of the asymmetric pseudo-Voigt at one point.
struct Asymmetric_PV_Result {
  float value = 0.0f;
  float d_two_theta0 = 0.0f, d_fwhm = 0.0f, d_eta = 0.0f, d_asym1 = 0.0f, d_asym2 = 0.0f;
};

// The peak at several points at once, each result equal bit for bit to that of the one-point
// form with the caller's set-up at the same x: the quadrature takes the points side by side, one
// lane per point, abscissa by abscissa, each lane with the arithmetic and the order of sums of
// the one-point form. Writes min(x.size(), results.size()) results.
void Calc_Asymmetric_PV_Points(float eta, float fwhm, float asym1, float asym2, std::span<const float> x,
                               float two_theta0, bool use_asymmetry, bool sum_difference, Axial_Asymmetry_Setup& cache,
                               std::span<Asymmetric_PV_Result> results);
// The results of several points column by column: the result of point i at index i of each.
struct Asymmetric_PV_Columns {
  std::span<float> value, d_two_theta0, d_fwhm, d_eta, d_asym1, d_asym2;
};
// The same results by column; writes min(x.size(), the columns' sizes) results.
void Calc_Asymmetric_PV_Points(float eta, float fwhm, float asym1, float asym2, std::span<const float> x,
                               float two_theta0, bool use_asymmetry, bool sum_difference, Axial_Asymmetry_Setup& cache,
                               const Asymmetric_PV_Columns& results);
// The values alone at several points, each equal to Calc_Asymmetric_PV_Value at its x; writes
// min(x.size(), values.size()) values.
void Calc_Asymmetric_PV_Values(float eta, float fwhm, float asym1, float asym2, std::span<const float> x,
                               float two_theta0, bool use_asymmetry, bool sum_difference, Axial_Asymmetry_Setup& cache,
                               std::span<float> values);

// Values of the asymmetric pseudo-Voigt at every x; writes min(x.size(), values.size()) values.
// Asymmetry is used unless |asym1| + |asym2| < 1.0e-5; asym2 below 1.0e-5 selects the
// sum-difference convention.
void Calc_Asymmetric_PV_Profile(std::span<const float> x, std::span<float> values, float two_theta0, float eta,
                                float fwhm, float asym1, float asym2);

}  // namespace quellix::profiles
