// The slots of the two refinable parameter tables of the control-file model, named once: a phase's
// profile and phase parameters PAR(k, p) (slot k of the phase in pattern p) and a pattern's global
// parameters GLB[k]. The names are the parameter names of the listings with '-' written '_'.
//
// A slot's meaning can depend on the pattern's x axis and on how the phase contributes: slot 3 is
// U for constant wavelength and energy-dispersive data and Sig_2 for time of flight; both names are
// enumerators of the same value. Write the name that the code at hand means.
#pragma once

#include <array>
#include <span>

namespace tarnvale {

namespace par {

// Slots of a phase's parameter table for one pattern (1..1800; slots 98 on hold the phase's
// further parameters and then the five parameters of each special reflection).
enum Slot : int {
  Scale = 1,
  Bover = 2,
  // Half-width terms: constant wavelength and energy dispersive / time of flight.
  U = 3,
  V = 4,
  W = 5,
  Sig_2 = 3,
  Sig_1 = 4,
  Sig_0 = 5,
  // Reciprocal-metric coefficients: 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk.
  Cell_A = 6,
  Cell_B = 7,
  Cell_C = 8,
  Cell_D = 9,
  Cell_E = 10,
  Cell_F = 11,
  Pref1 = 12,
  Pref2 = 13,
  // Slot 14: asymmetry (constant wavelength) / Alpha0 (time of flight).
  Asym1 = 14,
  Alpha0 = 14,
  X = 15,
  Y = 16,
  Shape1 = 17,
  EtaPV = 17,
  ExtTOF = 17,  // time of flight: the extinction parameter
  Str1 = 18,    // the first of Strain_Count strain parameters
  LorStr = 33,
  G_Size = 34,
  Z1 = 34,
  // Slots 35..37: asymmetry (constant wavelength) / exponential coefficients (time of flight).
  Asym2 = 35,
  Asym3 = 36,
  Asym4 = 37,
  Beta0 = 35,
  Alpha1 = 36,
  Beta1 = 37,
  Shift1 = 38,
  Shift2 = 39,
  Shift3 = 40,
  // Slots 41, 42: axial divergence (constant wavelength), the left and right terms of a split peak
  // or the further shape parameters of the other profiles (Shp1, Shp2; for the tripled
  // pseudo-Voigt the split shift and the tan(theta) term of the minus weight) / absorption (time
  // of flight).
  SL_asym = 41,
  DL_asym = 42,
  Shp1 = 41,
  Shp2 = 42,
  TOF_Abs1 = 41,
  TOF_Abs2 = 42,
  U_Lam2 = 43,
  V_Lam2 = 44,
  W_Lam2 = 45,
  // Slots 46..50: the right half of a split peak / the Lorentzian terms of time of flight.
  U_Rght = 46,
  V_Rght = 47,
  W_Rght = 48,
  EtaRght0 = 49,
  X_Rght = 50,
  Gam_2 = 46,
  Gam_1 = 47,
  Gam_0 = 48,
  LStr = 49,
  LSiz = 50,
  Size1 = 51,  // the first of Size_Count size parameters (L_Size, for time of flight Z0)
  L_Size = 51,
  Z0 = 51,
  Alph0t = 60,
  Beta0t = 61,
  Alph1t = 62,
  Beta1t = 63,
  Shf1 = 64,  // the first of Shift_Model_Count shift-model coefficients
  D2_Shf1 = 64,
  D4_Shf1 = 70,
  PO_MDol_1 = 85,
  PO_Frac_1 = 86,  // preferred-orientation direction k at 83 + 2k, 84 + 2k
  phZero = 95,
  phSyCos = 96,
  phSySin = 97,
  // A phase that gives integrated intensities: the extinction parameters, the fraction of lambda/2
  // contamination and, with a magnetic domain record, the chirality fraction (its scale factors and
  // domain fractions: Scale_Slots).
  Ext1 = 13,  // the first of Extinction_Count extinction parameters
  x_Lamb1_2 = 35,
  Chir_frac = 39,
};

inline constexpr int Cell_Count = 6;  // Cell_A .. Cell_F

inline constexpr int Strain_Count = 15;
inline constexpr int Size_Count = 9;
inline constexpr int Shift_Model_Count = 21;  // six quadratic (D2_Shf), then fifteen quartic (D4_Shf)
inline constexpr int Pref_Orientation_Count = 5;
inline constexpr int Extinction_Count = 7;

// The March-Dollase ratio and the fraction of preferred-orientation direction k (1..5).
constexpr int PO_MDol(int k) { return PO_MDol_1 + 2 * (k - 1); }
constexpr int PO_Frac(int k) { return PO_Frac_1 + 2 * (k - 1); }
// Reciprocal-metric coefficient n (1..6: A..F).
constexpr int Cell(int n) { return Cell_A - 1 + n; }
// Strain parameter j (1..Strain_Count), size parameter j (1..Size_Count) and shift-model
// coefficient j (1..Shift_Model_Count).
constexpr int Strain(int j) { return Str1 - 1 + j; }
constexpr int Size(int j) { return Size1 - 1 + j; }
constexpr int Shf(int j) { return Shf1 - 1 + j; }
// Further parameter e (e >= 1) of the phase.
constexpr int Further(int e) { return phSySin + e; }
// The amplitudes of a phase's symmetry modes are its further parameters: the displacive amplitudes
// first, then the magnetic ones, then the occupational ones (numbered from 1 within each kind).
constexpr int Mode_Amplitude(int n) { return Further(n); }
constexpr int Magnetic_Amplitude(int displacive, int m) { return Further(displacive + m); }
constexpr int Occupational_Amplitude(int displacive, int magnetic, int o) { return Further(displacive + magnetic + o); }

// Each special reflection of a phase owns a block of five slots after the phase's last used slot;
// the reflection's ICOD numbers the block's first slot from there (PAR_Last_Used + ICOD). These
// are the offsets of its parameters from that first slot.
enum Special_Offset : int {
  DHG2_ref = 0,  // added to the squared Gaussian width
  DHLo_ref = 1,  // added to the Lorentzian width
  Shft_ref = 2,
  DUS1_ref = 3,
  DYG2_ref = 4,
};

// Scale factor c (1..24) of a phase that gives integrated intensities: Scale1..Scale5 at 1..5,
// Scale6 at 12, Scale7..Scale21 at 20..34, Scale22..Scale24 at 36..38; entry 0 is Scale1. With a
// magnetic domain record the domain fractions Dom_x1..Dom_x23 take the slots of Scale2..Scale24.
inline constexpr int Scale_Count = 24;
inline constexpr std::array<int, Scale_Count + 1> Scale_Slots{1,  1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                              26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
// The scale factors of the control file's scale line l (1..Scale_Lines): Scale1..Scale6 on the first.
inline constexpr int Scale_Lines = Scale_Count / 6;
constexpr std::span<const int, 6> Scale_Line(int l) {
  return std::span<const int, 6>(Scale_Slots.data() + 6 * l - 5, 6);
}
// Domain fraction d (Dom_x d, 1..Scale_Count - 1), in the slot of scale factor d + 1.
constexpr int Dom_x(int d) { return Scale_Slots[d + 1]; }

}  // namespace par

namespace glb {

// Slots of a pattern's global parameters (1..400).
enum Slot : int {
  Zero = 1,
  // Slots 2, 3: constant wavelength / time of flight / energy dispersive.
  SyCos = 2,
  SySin = 3,
  Dtt1 = 2,
  Dtt2 = 3,
  StE1 = 2,
  StE2 = 3,
  // Epithermal time of flight.
  Zerot = 4,
  Dtt1t = 5,
  Dtt2t = 6,
  x_cross = 7,
  Width = 8,
  // Slot 9: the wavelength (constant wavelength) / the bank factor 2 sin(theta) of the detector.
  Lambda = 9,
  TOF_2Theta = 9,
  P0_mabs = 10,
  Cp_mabs = 11,
  Tau_mabs = 12,  // micro-absorption
  Lambda_rat = 13,
  Bck_0 = 14,  // background parameter j (1..400 - 13) in slot Bck_0 + j - 1
  // Laue data: detector efficiency, absorption and the incident spectrum.
  Laue_DEff_1 = 1,  // the first of Laue_DEff_Count detector-efficiency coefficients
  Laue_Abs_0 = 12,
  Laue_Abs_1 = 13,             // the exponential model's A, B, C, D, or the pseudo-spherical model's six
  Laue_Abs_Horizontal_1 = 17,  // the Chebychev coefficients of the horizontal variable
  Laue_Abs_Vertical_1 = 29,    // and of the vertical variable, Laue_Chebychev_Count each
  Laue_flux_0 = 40,            // flux point or Chebychev coefficient k (k >= 1) in slot Laue_flux_0 + k
};

// The efficiency polynomial takes slots 1..12, its last coefficient in the slot of Laue_Abs_0.
inline constexpr int Laue_DEff_Count = 12;
// A Chebychev flux has at most this many coefficients (the first zero one ends it).
inline constexpr int Laue_Flux_Term_Count = 60;
// The absorption's exponential model has four coefficients, its Chebychev model this many per variable.
inline constexpr int Laue_Exponential_Count = 4;
inline constexpr int Laue_Chebychev_Count = 12;

// Background parameter j (B_j, j >= 1) of the pattern.
constexpr int Background(int j) { return Bck_0 - 1 + j; }
// The coefficients of the additional background profiles follow the 377 coefficients or points.
inline constexpr int Background_Profile_1 = Background(378);

}  // namespace glb

}  // namespace tarnvale
