// Reader of the scattering-factor file.
#include "scattering_factor_file.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine_routines.h"
#include "engine_state.h"

namespace stavel {

namespace {
// Links every atom of the layers to a numbered type and loads the scattering data of each type.
// Read_Scattering_Factor_File first collects the distinct names from the atom labels, then scans
// the data lines for them and stores the fields that the radiation in use needs. Labels and line
// names both pass through Upper4, which cuts or pads them to four upper-case characters, so they
// compare equal whatever their case or trailing blanks. Numbers, types and found flags are all
// left in Eng.
std::string Upper4(std::string_view s) {
  std::string name(s.substr(0, 4));
  name.resize(4, ' ');
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

std::string Path_Shown() { return Eng.sfc_path.substr(0, Get_Word_Length(Eng.sfc_path)); }

// Blanks are dropped wherever they stand, so "1 2" reads as 12. Anything left over after the
// digits makes the field invalid and leaves value untouched.
bool Read_Fixed_Integer(std::string_view field, double& value) {
  std::string digits;
  for (char c : field)
    if (c != ' ') digits += c;
  if (digits.empty()) {
    value = 0;
    return true;
  }
  char* end = nullptr;
  const long v = std::strtol(digits.c_str(), &end, 10);
  if (*end != '\0') return false;
  value = static_cast<double>(v);
  return true;
}
}  // namespace

bool Read_Fixed_Real(std::string_view field, double& value) {
  std::string text;
  for (char c : field)
    if (c != ' ') text += c;
  if (text.empty()) {
    value = 0;
    return true;
  }
  // Without a point the last six digits are decimals: 2310000 and 2.31 both give 2.31. An exponent
  // without a point, such as 1e5, goes to the integer reader and fails there.
  const bool point = text.find('.') != std::string::npos;
  char* end = nullptr;
  if (point) {
    value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value)) return false;
    return true;
  }
  double whole;
  if (!Read_Fixed_Integer(text, whole)) return false;
  value = whole * 1.0e-6;
  return true;
}

bool Read_Scattering_Factor_File() {
  Screen_Line(" => Reading scattering factor datafile'" + Path_Shown() + "'. . .");
  // Clears the names and flags of an earlier read, which would otherwise count as found.
  for (int k = 1; k <= Max_Atom_Types; ++k) {
    Eng.atom_type_name[k].assign(4, ' ');
    Eng.type_found[k] = false;
  }
  int m = 0;
  for (int i = 1; i <= Eng.n_fundamental; ++i) {
    for (int j = 1; j <= Eng.layer_atom_count[i]; ++j) {
      const std::string name = Upper4(Eng.atom_label[i][j]);
      int k = 0;
      // Types are numbered in order of first appearance: labels Si, O, si get types 1, 2, 1.
      for (int t = 1; t <= m; ++t)
        if (Eng.atom_type_name[t] == name) {
          k = t;
          break;
        }
      if (k == 0) {
        // Tested before the name is stored, so the type arrays are not written past their last
        // slot.
        if (++m > Max_Atom_Types) {
          Screen_Format("(1x,a,i2)", " => There are too many types of atoms in layer ", i);
          Screen_Line(" => Atoms recorded so far are:");
          for (int t = 1; t <= Max_Atom_Types; ++t)
            Screen_Format("(1x,a,i2,2a)", "       Atom type ", t, "   ", Eng.atom_type_name[t]);
          Screen_Format("(1x,a,i2)", " => Maximum number of types allowed is ", Max_Atom_Types);
          return false;
        }
        Eng.atom_type_name[m] = name;
        k = m;
      }
      Eng.atom_type_of[i][j] = k;
    }
  }
  Eng.n_atom_types = m;
  std::ifstream file(Eng.sfc_path, std::ios::binary);
  if (!file) {
    Screen_Line(" => Scattering factor file '" + Path_Shown() + "' cannot be opened.");
    return false;
  }
  std::string line;
  while (std::getline(file, line)) {
    // The stream is binary, so the carriage return of a CR LF line end has to be removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Makes every column offset below valid; the fields missing from a short line then read as
    // blank, that is 0.
    line.resize(120, ' ');
    const std::string name = Upper4(line);
    int k = 0;
    for (int t = 1; t <= m; ++t)
      if (Eng.atom_type_name[t] == name) {
        k = t;
        break;
      }
    bool all = m >= 1;
    for (int t = 1; t <= m; ++t) all = all && Eng.type_found[t];
    if (all) break;
    // The first line for a type wins and later ones are skipped unread.
    if (k == 0 || Eng.type_found[k]) continue;
    Eng.type_found[k] = true;
    bool fine = true;
    // Only the fields in use are parsed, so a malformed neutron length does not stop an X-ray run.
    // Offsets count from 0: coefficient c = 8 starts at 92, which is column 93.
    if (Eng.radiation_code == Neutron) {
      fine = Read_Fixed_Real(std::string_view(line).substr(103, 11), Eng.neutron_length[k]);
    } else {
      for (int c = 0; c < 9 && fine; ++c)
        fine = Read_Fixed_Real(std::string_view(line).substr(4 + 11 * c, 11), Eng.xray_coef[k][c]);
      if (fine && Eng.radiation_code != X_Ray)
        fine = Read_Fixed_Integer(std::string_view(line).substr(114, 3), Eng.atomic_number[k]);
    }
    if (!fine) {
      Screen_Line(" => ERROR reading scattering factor data.");
      return false;
    }
  }
  file.close();
  bool all = true;
  // Goes through all types before returning, so that every missing one is reported in a single
  // run.
  for (int k = 1; k <= m; ++k) {
    if (Eng.type_found[k]) continue;
    all = false;
    Screen_Line(" => ERROR: Data for atom '" + Eng.atom_type_name[k] + "' NOT FOUND IN FILE '" + Path_Shown() + "'");
    ATOMS();
  }
  if (all) Screen_Line(" => Scattering factor data read in.");
  return all;
}

}  // namespace stavel
