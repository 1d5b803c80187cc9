// Structure factors of a reflection list and of single reflections: the work tables (rotated
// indices, phase shifts, amplitudes, thermal factors and phase sums per atom and reflection),
// their set-up from the X-ray form-factor, anomalous-scattering and element tables, the sums,
// the partial updates after atoms moved, and single-reflection values with derivatives.
//
// Conventions: h' = h R (row vector); the phase of an atom under an operator is the single
// precision u = (x1 h'1 + x2 h'2) + x3 h'3 + h.t turned into 2 pi u in double precision and
// rounded to single; sums run over the reduced operators and, for a centre away from the origin,
// their images by that centre; the factor for the operators left out (2 for a centre at the
// origin, times the lattice points) sits in the amplitudes. Phases are in
// degrees from 0 to 360. Atoms and reflections are numbered from 0.
//
// Radiation codes: left-adjusted and upper-cased, "XRA" (or "X") X-rays, "ELE" (or "E")
// electrons, "NUC", "NEU" (or "N") neutrons; any other code is an error (SF_Error).
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "reflections/reflection_types.h"
#include "scattering/scattering_species.h"
#include "spacegroups/spg_types.h"

namespace quellix::scattering {

enum class Radiation_Kind { Xray, Electron, Neutron, Unknown };

// The radiation a code names; an absent code means X-rays.
Radiation_Kind Radiation_Of(std::optional<std::string_view> code);

// ---- Module state --------------------------------------------------------------------------------
inline bool SF_Error = false;
inline std::string SF_Error_Message;  // kept after a later success
// True once Init_Structure_Factors has built the work tables without error.
inline bool SF_Initialized = false;

// Work tables of the whole-list calculation, for one reflection list, atom list and group.
// The per-reflection tables hold Rows reflections from First on: the whole list when its tables
// take at most SF_Whole_Table_Bytes, otherwise blocks of about SF_Block_Bytes that the sums fill
// one after the other, so that the memory does not grow as atoms times reflections. Two-index
// tables hold atom j of reflection k at j + Natoms (k - First); HR and HTR hold operator o of
// reflection k at o + Nops (k - First). The amplitudes carry the symmetry factor (AFP only for
// neutrons).
struct Structure_Factor_Tables {
  int Natoms = 0, Nref = 0, Nops = 0;
  int First = 0, Rows = 0;
  std::vector<float> AF0;   // X-rays: f0 + f'; electrons: electron amplitude; neutrons: 0
  std::vector<float> AFP;   // X-rays: f' (unscaled); neutrons: scattering length
  std::vector<float> AFPP;  // X-rays: f''
  std::vector<Vec3i> HR;
  std::vector<float> HTR;
  std::vector<float> TH, Aj, Bj;
  std::vector<unsigned char> Allowed;  // per reflection: 0 when the lattice centring forbids it
  // What a block of AF0 is made from: the form-factor coefficients of the atoms' species (X-rays
  // and electrons), the species of each atom and the symmetry factor of the amplitudes.
  std::vector<int> Atom_Species;
  std::vector<std::array<float, 4>> Sp_A, Sp_B;
  std::vector<float> Sp_C, Sp_Z;
  float Amplitude_Scale = 1.0f;
  // What the tables were made for, so that the sums never run on tables of other lists.
  Radiation_Kind Radiation = Radiation_Kind::Unknown;
  std::optional<float> Lambda;
  int Centre_Code = -1, Num_Lattice = 0;
  std::vector<Vec3i> Hkl;
  std::vector<float> S;  // per reflection: sin(theta)/lambda at the set-up
  std::vector<spacegroups::Symmetry_Operator_Type> Ops;
  std::vector<std::string> Symbols;  // per atom: scattering symbol and chemical symbol
};
inline Structure_Factor_Tables SF_Tables;
// The largest whole-list tables (four floats per atom and reflection, an index triple and a
// phase shift per operator and reflection) and the size of one block beyond it, in bytes.
inline std::size_t SF_Whole_Table_Bytes = std::size_t{1} << 30;
inline std::size_t SF_Block_Bytes = std::size_t{1} << 21;
// True when the tables hold every reflection of their list (partial updates need them so).
bool SF_Tables_Whole();

// Unscaled amplitudes and per-species form-factor coefficients of one atom list, for the
// single-reflection routines (filled by Set_Scattering_Factors).
struct Species_Factor_Table {
  Radiation_Kind Radiation = Radiation_Kind::Unknown;
  std::vector<float> AFP;         // X-rays: f'; neutrons: scattering length
  std::vector<float> AFPP;        // X-rays: f''
  std::vector<int> Atom_Species;  // species index (from 0) of each atom
  int N_Species = 0;
  std::vector<std::array<float, 4>> Sp_A, Sp_B;
  std::vector<float> Sp_C, Sp_Z;
};
inline Species_Factor_Table SF_Species;

// True when h.t is integral for every centring vector t of the group: the reduced sum times the
// number of lattice points is then F; otherwise the lattice points cancel and F = 0, which every
// routine below gives for such indices (a list read from a file may hold them).
bool Centring_Allows(const Vec3i& h, const spacegroups::Spg_Type& grp);
bool Centring_Allows(const Vec3f& h, const spacegroups::Spg_Type& grp);

// ---- Work tables -----------------------------------------------------------------------------------
// Each fills the reflections the tables hold.
// HR and HTR of every reduced operator, and whether the centring allows each reflection.
void Set_Table_HR_HTR(const reflections::Reflection_List_Type& reflex, const spacegroups::Spg_Type& grp);
// TH = occupancy exp(-Biso s^2) of every atom and reflection.
void Set_Table_TH(const reflections::Reflection_List_Type& reflex, const atoms::Atom_List_Type& atm);
// Aj and Bj from HR and HTR (Bj zero for a centre at the origin).
void Set_Table_AjBj(const reflections::Reflection_List_Type& reflex, const atoms::Atom_List_Type& atm,
                    const spacegroups::Spg_Type& grp);

// ---- Set-up --------------------------------------------------------------------------------------
// Creates the work tables for the lists and the group and fills them through Set_Form_Factors.
void Init_Structure_Factors(const reflections::Reflection_List_Type& reflex, const atoms::Atom_List_Type& atm,
                            const spacegroups::Spg_Type& grp, std::optional<std::string_view> mode = std::nullopt,
                            std::optional<float> lambda = std::nullopt, std::optional<int> lun = std::nullopt);
// HR, HTR and the scaled amplitudes of the radiation; the tables must have their shapes.
void Set_Form_Factors(const reflections::Reflection_List_Type& reflex, const atoms::Atom_List_Type& atm,
                      const spacegroups::Spg_Type& grp, std::optional<std::string_view> mode = std::nullopt,
                      std::optional<float> lambda = std::nullopt, std::optional<int> lun = std::nullopt);
void Set_Xray_Form_Factors(const reflections::Reflection_List_Type& reflex, const atoms::Atom_List_Type& atm,
                           std::optional<float> lambda = std::nullopt, std::optional<int> lun = std::nullopt);
void Set_Electron_Form_Factors(const reflections::Reflection_List_Type& reflex, const atoms::Atom_List_Type& atm,
                               std::optional<int> lun = std::nullopt);
void Set_Fermi_Lengths(const atoms::Atom_List_Type& atm, std::optional<int> lun = std::nullopt);
// Electron amplitude 0.023934 (Z - f) / s^2 (Mott-Bethe), with the limit 0.023934 sum a_i b_i
// at s = 0.
float Mott_Bethe_Amplitude(float z, float f, float s2, const std::array<float, 4>& a, const std::array<float, 4>& b);

// ---- Sums and updates ------------------------------------------------------------------------------
void Sum_StrFactors_Xray(reflections::Reflection_List_Type& reflex, const atoms::Atom_List_Type& atm, int centring);
void Sum_StrFactors_Neutron(reflections::Reflection_List_Type& reflex, const atoms::Atom_List_Type& atm, int centring);
// Recomputes the phase sums ("CO", the default) or thermal factors ("TH") of the listed atoms
// and sums again; the radiation defaults to that of the tables. Tables made for other lists
// or another radiation set SF_Error and leave the reflections as they were. Tables held in
// blocks keep no phase sums from one call to the next: every atom is then taken as it stands.
void Update_StrFactors(reflections::Reflection_List_Type& reflex, const atoms::Atom_List_Type& atm,
                       const spacegroups::Spg_Type& grp, std::span<const int> list, int n,
                       std::optional<std::string_view> mode = std::nullopt,
                       std::optional<std::string_view> radiation = std::nullopt);

// ---- Whole list ----------------------------------------------------------------------------------
// |Fc|, phase, A and B of every reflection. The tables are set up again whenever they were not
// made for these reflections, atoms, group and radiation, or for a wavelength given here (an
// absent wavelength keeps that of the last set-up). The radiation defaults to that of the tables
// (X-rays when there are none).
void Calc_Structure_Factors(const atoms::Atom_List_Type& atm, const spacegroups::Spg_Type& grp,
                            reflections::Reflection_List_Type& reflex,
                            std::optional<std::string_view> mode = std::nullopt,
                            std::optional<float> lambda = std::nullopt);
void Write_Structure_Factors(int lun, const reflections::Reflection_List_Type& reflex,
                             std::optional<std::string_view> mode = std::nullopt);
void Init_Structure_Factors_Thermal(const reflections::Reflection_List_Type& reflex, const atoms::Atom_List_Type& atm,
                                    const spacegroups::Spg_Type& grp,
                                    std::optional<std::string_view> mode = std::nullopt,
                                    std::optional<float> lambda = std::nullopt, std::optional<int> lun = std::nullopt);

// ---- Single reflections ----------------------------------------------------------------------------
// Unscaled amplitudes and species coefficients of an atom list for the single-reflection routines.
void Set_Scattering_Factors(const atoms::Atom_List_Type& atm, std::optional<std::string_view> mode = std::nullopt,
                            std::optional<float> lambda = std::nullopt, std::optional<int> lun = std::nullopt);
void Set_Form_Factors_Xray_Electron(const atoms::Atom_List_Type& atm, std::optional<float> lambda, bool electron,
                                    std::optional<int> lun = std::nullopt);

// F2 = |F|^2 (mode "P": the mean over h and -h), optionally the complex F and derivatives of F2
// added to deriv[code - 1] for every refined atom parameter (the multiplier's sign applied).
// Mode and radiation are read from their first letter. An unknown radiation, or tables not made
// for the atom list, set SF_Error and give F2 = 0.
void Calc_Structure_Factors_Full(std::string_view mode, std::string_view radiation, const Vec3i& h, float s2,
                                 const atoms::Atom_List_Type& atm, const spacegroups::Spg_Type& grp, float& f2,
                                 std::span<float> deriv = {}, std::complex<float>* fc = nullptr);
// The same for reflection k of the tables, with its amplitudes, geometry and thermal factors
// (tables held in blocks take in the block of k, its thermal factors from the atoms as they stand).
void Calc_StrFactor_From_Tables(std::string_view mode, std::string_view radiation, int k, float s2,
                                const atoms::Atom_List_Type& atm, const spacegroups::Spg_Type& grp, float& f2,
                                std::span<float> deriv = {}, std::complex<float>* fc = nullptr);
// Neutron, X-ray and electron structure factors of h from a species list; the species of atom j
// is its Aux_Index[0] (from 1).
void Calc_Species_StrFactor(const Vec3f& h, float s2, const atoms::Atom_List_Type& atm,
                            const spacegroups::Spg_Type& grp, const Scattering_Species_Type& species,
                            std::complex<float>& fn, std::complex<float>& fx, std::complex<float>& fe);

}  // namespace quellix::scattering
