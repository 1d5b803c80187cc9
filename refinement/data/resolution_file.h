// The instrumental resolution of each pattern (IRF_Type), the reader of the resolution file,
// the instrumental widths of a reflection taken from it, and its listing.
//
// Arrays keep the refinement's 1-based numbering: Tab_X[1..N_Table], U[1] and U[2] for the two
// wavelengths (entry 0 unused).
#pragma once

#include <array>
#include <string>

#include "base/step_status.h"
#include "system/one_based.h"
#include "base/run_units.h"

namespace tarnvale {

inline constexpr int IRF_Table_Capacity = 400;

struct IRF_Type {
  bool Lambda_From_IRF = false;
  bool Range_From_IRF = false;
  bool Cthm_From_IRF = false;
  bool Geometry_From_IRF = false;
  bool Asym_From_IRF = false;
  bool Polar_From_IRF = false;
  bool AlfBet_Table = false;
  bool SigGam_Table = false;
  bool Shift_Table = false;
  // Constant-wavelength and energy-dispersive widths, per wavelength (1 and 2).
  std::array<float, 3> U{}, V{}, W{}, X{}, Y{}, Z{};
  float Dtt1_i = 0.0f, Dtt2_i = 0.0f, Zero_i = 0.0f;
  float TwoThetaBank = 0.0f;
  float Zerot_i = 0.0f, Dtt1t_i = 0.0f, Dtt2t_i = 0.0f, xcross_i = 0.0f, wcross_i = 0.0f;
  float Tofmin_i = 0.0f, Tofmax_i = 0.0f;
  float Sig2_i = 0.0f, Sig1_i = 0.0f, Sig0_i = 0.0f;
  float Gamma2_i = 0.0f, Gamma1_i = 0.0f, Gamma0_i = 0.0f;
  float Alpha0_i = 0.0f, Beta0_i = 0.0f, Alpha1_i = 0.0f, Beta1_i = 0.0f;
  float Alpha0t_i = 0.0f, Beta0t_i = 0.0f, Alpha1t_i = 0.0f, Beta1t_i = 0.0f;
  int N_Table = 0;
  quellix::Slots<float, IRF_Table_Capacity> Tab_X{}, Tab_G{}, Tab_L{}, Tab_SL{}, Tab_DL{}, Tab_Alpha{}, Tab_Beta{},
      Tab_Shift{};
  // The profile parameters of a PROF line, which go to every phase of the pattern (Shape1, X, Y)
  // once the phase model takes them; Prof_Given tells that the line had them.
  bool Prof_Given = false;
  float Prof_Shape1 = 0.0f, Prof_X = 0.0f, Prof_Y = 0.0f;
};

// The record of pattern p is IRF[p] (1..80).
inline quellix::Slots<IRF_Type, 80> IRF;
// What the reader keeps of the resolution files.
struct Resolution_Reader_Type {
  // The first line of the resolution file opened last (132 characters at most).
  std::string Title;
  // Set when pattern n left its resolution file open for pattern n + 1 (the same file).
  bool Keep_Open = false;
};
inline Resolution_Reader_Type Resolution_Reader;

// Reads the resolution file of pattern n into IRF[n] and the pattern's control data. Reads
// PCR_Patterns[n] (Res, Uni, Job), PCR.NPATT, the resolution file names of the catalogue
// (Resolution_File(n) and n + 1) and Keep_IRF_Open; writes IRF[n], Resolution_Title,
// Keep_IRF_Open and PCR_Patterns[n] (the wavelengths, range, geometry, profile and Job the file
// gives). Run_Error: the file could not be opened or read; Run_Error_Message says why (a lookup
// table cut short is listed as well), and the caller stops the run with it.
[[nodiscard]] Step_Status Read_Resolution_File(int n);
// Closes a resolution file that a reading which stopped before the next pattern left open for
// it: the next reading of a control file opens its resolution files afresh.
void Close_Resolution_File();

// Instrumental terms of reflection r of pattern n at wavelength k from the pattern's
// resolution: x the position (2theta in degrees or energy), t2, t1, c as tan^2, tan and cos of
// theta (2theta data) or E^2, E and 1 (energy data).
void Calc_Instrumental_Widths(int n, int k, int r, float x, float t2, float t1, float c);
// Time-of-flight terms of reflection r of pattern n at d-spacing d from the tables.
void Interpolate_Resolution_Table(int n, int r, float d);

// Lists the resolution of pattern n in the listing and zeroes the polynomial terms that a
// time-of-flight table replaces.
void Write_Resolution_Listing(int n);

}  // namespace tarnvale
