// Peak lists of the detected peaks: the free peak file, the input of the indexing program Pravik
// (.prv), of the propagation-vector search Sombrix (.sat) and of the outside programs TREOR90 (.inp)
// and VER15 (.ito).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace vistrell {

// The values of dialog 150, with its initial values.
struct Pravik_Settings {
  std::string title;  // 30
  int lines_used = 0;
  int spacing = 2;                                // 1 theta, 2 two-theta, 3 d-spacing, 4 Q
  std::array<int, 6> symmetry{1, 1, 1, 1, 0, 0};  // cubic .. triclinic
  float amax = 25, bmax = 25, cmax = 25, bemin = 90, bemax = 125, volmin = 0, volmax = 2500;
  float wave = 0, poimol = 0, dens = 0, delden = 0, eps = 0.03f, fom = 10;
  int impurities = 0;
  bool zero_search = false, zero_refinement = true, pravik06 = false;
};

// The values of dialog 164 (texts as typed).
struct Sombrix_Settings {
  std::string title, lattice, cell, tolerance, k_range, k_divisions, wavelength;
  int output = 1;  // 1 short, 2 long, 3 none
  bool special_k = true;
};
// The initial values of dialog 164 from profile 1 (cell and lattice after "CELL:" and "SPGR:").
Sombrix_Settings Initial_Sombrix_Settings();
bool Write_Sombrix_File(const std::string& path, const Sombrix_Settings& settings, std::string& error);

// The values of dialogs 168 (TREOR90) and 167 (VER15).
struct Treor_Settings {
  std::string title;
  int spacing = 2;  // 1 theta, 2 two-theta, 3 d-spacing (CHOICE = spacing + 1)
  float cem = 20, vol = 1500, mono = 125, wave = 0, zero = 0, merit = 10;
};
struct Ito_Settings {
  std::string title;
  float wave = 0, zero = 0;
};
Treor_Settings Initial_Treor_Settings();
Ito_Settings Initial_Ito_Settings();
bool Write_Treor_File(const std::string& path, const Treor_Settings& settings, std::string& error);
bool Write_Ito_File(const std::string& path, const Ito_Settings& settings, std::string& error);

// The wavelength field and the "! WAVE:" values (lambda1, lambda2, ratio) for the peak type.
std::array<float, 4> Peak_Wavelengths(int peak_type, float lambda);
// The initial values of dialog 150 from profile 1 and the peak list.
Pravik_Settings Initial_Pravik_Settings();
// The stamp "d/ m/yyyy at hh:mm:ss" of the given time.
std::string Creation_Stamp(int day, int month, int year, int hour, int minute, int second);
// The name proposed for a file: the data file name of profile 1 with its extension replaced.
std::string Proposed_Name(std::string_view extension);

// The window's dialog 150 (false when cancelled) and save chooser.
struct Peak_List_Dialogs {
  std::function<bool(Pravik_Settings& settings)> pravik;
  std::function<bool(Sombrix_Settings& settings)> sombrix;
  std::function<bool(Treor_Settings& settings)> treor;
  std::function<bool(Ito_Settings& settings)> ito;
  std::function<bool(std::string_view filter, std::string_view title, std::string& name)> choose_save;
};
Peak_List_Dialogs& Peak_Dialogs();

// The writers (false with the error text when the file cannot be written).
bool Write_Free_Peak_File(const std::string& path, std::string& error);
bool Write_Pravik_File(const std::string& path, const Pravik_Settings& settings, std::string& error);

// The command: failed false with the file's name in message and file, else the reason
// ("Cancelled" when the user withdrew).
void Write_Indexing_Peak_List(std::string_view format, bool& failed, std::string& message, std::string* file = nullptr);

// EPS exactly 1 makes the indexing program read one more number per peak line than the file
// holds: dialog 150 refuses it with this text.
inline constexpr const char* Eps_One_Message =
    "EPS = 1 is not allowed: the indexing program would read a per-line error";

}  // namespace vistrell
