// The plot's scattering variable (x space): the check of a newly loaded profile against it, the
// conversion of every loaded profile to another space, the per-profile conversions between
// 2theta, time of flight, d, Q and s, and the axis titles with the X space menu marks.
//
// The questions and grid dialogs and the menu marks belong to the window; the window installs
// them in Xspace_Ui(). Without them a question counts as cancelled and the marks are skipped.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_ids.h"
#include "plotter_state.h"

namespace vistrell {

// One row of the constants grid (dialogs 129 and 135): file name, first and second constant.
struct Constant_Row {
  std::string file_name;
  float first = 0.0f;
  float second = 0.0f;
};

struct Xspace_Services {
  // Menu item state: kind 1 enabled, 2 checked; value 0 or 1.
  std::function<void(int item, int kind, int value)> menu_state;
  // Dialog 124: shows the file name and the wavelength, returns false on Cancel; the typed value
  // is stored either way.
  std::function<bool(const std::string& file_name, float& lambda)> ask_lambda;
  // Dialog 134: the same with DTT1 and DTT2.
  std::function<bool(const std::string& file_name, float& dtt1, float& dtt2)> ask_dtt;
  // Grid dialog 129 (tof false) or 135 (tof true) over the rows; false on Cancel (rows then
  // unchanged).
  std::function<bool(bool tof, std::vector<Constant_Row>& rows)> constants_grid;
  // The error box (carriage returns break lines).
  std::function<void(const std::string& text)> error_box;
};
Xspace_Services& Xspace_Ui();

// Menu items of the X space menu.
inline constexpr int Item_2Theta = cmd::To_Two_Theta, Item_TOF = cmd::To_TOF, Item_D_Space = cmd::To_D_Space,
                     Item_Q_Space = cmd::To_Q_Space, Item_S_Space = cmd::To_S_Space,
                     Item_Change_Wavelength = cmd::Change_Wavelength, Item_Change_DTT = cmd::Change_DTT1_DTT2;

// Makes xspace the plot's x space: Xspace, the menu marks and the axis titles. Only the
// presence of marker matters (the .prf openers pass "PRF").
void Set_Plot_Xspace(std::string_view xspace, std::optional<std::string_view> marker = std::nullopt,
                     std::optional<std::string_view> x_text = std::nullopt,
                     std::optional<std::string_view> y_text = std::nullopt);

// Accepts, converts or refuses a newly loaded profile (err false when accepted).
void Check_Xspace_Loaded_Profile(Diffraction_Pattern& profile, Profile_PRF_Type& prf, bool& err, std::string& message);
void Check_Lambda_Positive(const Diffraction_Pattern& profile, const Profile_PRF_Type& prf, bool& err,
                           std::string& message);
void Check_DTT1_Positive(const Diffraction_Pattern& profile, const Profile_PRF_Type& prf, bool& err,
                         std::string& message);

// Converts every loaded profile to target ("2theta", "TOF", "d-space", "q-space", "s-space").
void Convert_X_Space(std::string_view target, bool& err, std::string& message);

// Before a conversion out of 2theta (or time of flight): every profile needs a positive first
// constant, else the grid dialog lets the user fill them in.
void Check_All_Wavelengths(bool& err, std::string& message);
void Check_All_DTT1(bool& err, std::string& message);
// The grid dialogs unconditionally; err true when cancelled.
void Change_Wavelength(bool& err);
void Change_DTT1_DTT2(bool& err);

// Per-profile conversions, in place: points, reflection positions and excluded regions.
void Convert_2Theta_To_D(Diffraction_Pattern& profile, Profile_PRF_Type& prf);
void Convert_TOF_To_D(Diffraction_Pattern& profile, Profile_PRF_Type& prf);
void Convert_D_To_TOF(Diffraction_Pattern& profile, Profile_PRF_Type& prf);
void Convert_D_To_2Theta(Diffraction_Pattern& profile, Profile_PRF_Type& prf);
void Convert_D_To_Q(Diffraction_Pattern& profile, Profile_PRF_Type& prf);
void Convert_Q_To_D(Diffraction_Pattern& profile, Profile_PRF_Type& prf);
void Convert_D_To_S(Diffraction_Pattern& profile, Profile_PRF_Type& prf);
void Convert_S_To_D(Diffraction_Pattern& profile, Profile_PRF_Type& prf);
void Convert_S_To_Q(Diffraction_Pattern& profile, Profile_PRF_Type& prf);
void Convert_Q_To_S(Diffraction_Pattern& profile, Profile_PRF_Type& prf);

// Reverses the order of the points: every per-point array of the profile.
void Reverse_Pattern_Points(Diffraction_Pattern& profile);

// The d of a time of flight t for the instrument constants dtt1, dtt2 (positive root; 0 for t 0).
float Tof_To_D(float t, float dtt1, float dtt2);

}  // namespace vistrell
