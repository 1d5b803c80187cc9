/*
 * Moves the reduction settings between the record Red_Input and the plain texts that the dialog
 * shows. Red_Dialog_From_Record only reads the record it is given, while Record_From_Dialog writes
 * straight into the global Red_Input as it checks each field. Matrices, cell and propagation
 * vector travel as one line of numbers, and Numbers_In decides on the way back whether the count
 * is right.
 */
#include "red_dialog.h"

#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace wsorbane {
namespace {

namespace sy = quellix::system;

std::string Nine(const Matrix9& m, int width) { return Fixed_Text(m, width, 4); }

// The matrix changes only when the text holds exactly nine numbers, so a rejected text leaves the
// old values in place.
bool Read_Nine(const std::string& text, Matrix9& m) {
  std::vector<float> numbers;
  if (Numbers_In(text, numbers) != 9) return false;
  for (std::size_t i = 0; i < 9; ++i) m[i] = numbers[i];
  return true;
}

}  // namespace

// The position carries the meaning: item i describes HKL_T=i, and the dialog's option is i + 1.
// Reordering the texts would make the list select the wrong code.
const char* const Format_Items[10] = {
    "h, k, l, F^2, sigma(F^2) (Shelx Format, HKL_T=0)",
    "h, k, l, Int, Sigma (Free Format, HKL_T=1)",
    "Numor, h, k, l, Int, Sigma, Gamma, Nu, Phi (PF5 - KQ7,Two lines/reflection, HKL_T=2)",
    "h, k, l, Int, Sigma, Code, 2Theta, Omega, Chi, Phi (Tarnvale,HKL_T=3)",
    "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (TRES5 - hkl Integers, HKL_T=4)",
    "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (TRES5 - hkl reals, HKL_T=5)",
    "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (TRES5 - PD5, HKL_T=6)",
    "h, k, l, F^2, Sigma(F^2), Code,  Lambda, 2Theta, Absorpt, Tbar (SXD-ISIS, HKL_T=7)",
    "Flipping Ratios - KM7 (HKL_T=8)",
    "Numor,h,k,l,F2,SF2,Gamma,Omega,Chi,Phi (Tresk, HKL_T=9)",
};

// The vector is sized to 30 before the call, so use the returned count, not the vector's size, to
// tell how many numbers were found.
int Numbers_In(const std::string& text, std::vector<float>& numbers) {
  // Room for more numbers than any field takes, so that a longer text counts as wrong.
  std::vector<int> integers(30);
  int count = 0;
  numbers.assign(30, 0.0f);
  // Characters past 120 are not looked at. Nine numbers in columns of 12 take 108, so a full
  // matrix still fits.
  quellix::strings::GETNUM(text.substr(0, 120), numbers, integers, count);
  return count;
}

// Values whose Given flag is off are shown blank, whatever number the record still holds. The
// scale is the exception and is shown as 1.
Red_Dialog_Values Red_Dialog_From_Record(const Red_Input_Type& d, bool domain_shown) {
  Red_Dialog_Values v;
  v.Code = d.File_Code;
  v.Title = d.Title;
  v.Powder = d.Powder;
  const auto& c = d.Cell;
  std::string cell;
  // Two more blanks set the angles apart from the lengths; lengths ask for six decimals and angles
  // for four, as in the CELL line of the saved file.
  for (int i = 0; i < 6; ++i)
    cell +=
        (i == 3 ? "  " : "") + sy::Write_Fixed_Within_A_Millionth(c[static_cast<std::size_t>(i)], 12, i < 3 ? 6 : 4);
  v.Cell = d.Cell_Given ? std::string(quellix::strings::Trim_Blanks(cell)) : "";
  v.Spg = d.Spg_Text;
  v.Wavelength = d.Wave_Given ? Fixed_Text(std::span(&d.Wavelength, 1), 12, 5) : "";
  v.Input_File = d.Input_File;
  v.Format_Option = d.Format_Code + 1;
  v.Transf = d.Transf_Given ? Nine(d.Transf, 12) : "";
  v.Friedel = d.Friedel;
  v.Scale = std::string(quellix::strings::Trim_Blanks(Scale_Text(d.Scale_Given ? d.Scale : 1.0f)));
  v.Kvec = d.Kvec_Given ? Fixed_Text(d.Kvec, 10, 4) : "";
  v.Domain = !d.Domain ? false : (d.Kvec_Given ? true : domain_shown);
  v.Twin = d.Twin;
  v.Twin_Name = d.Twin_Name;
  v.Diffractometer = d.Diffractometer;
  v.Twin_Type_Option = d.Twin_Type;
  v.Twin_Spg = d.Twin_Spg_Given ? d.Twin_Spg : "";
  v.UB = d.UB_Given ? Nine(d.UB, 10) : "";
  v.UB_Transf = d.UB_Transf_Given ? Nine(d.UB_Transf, 10) : "";
  v.Domains = d.Domains;
  for (int i = 0; i < d.Domains; ++i) v.Domain_Cells.push_back(Nine(d.Domain_Matrices[i], 10));
  return v;
}

std::string Record_From_Dialog(const Red_Dialog_Values& v) {
  Red_Input_Type& d = Red_Input;
  std::vector<float> n;
  d.File_Code = std::string(quellix::strings::Trim_Blanks(v.Code)).substr(0, 40);
  d.Title = v.Title.substr(0, 80);
  d.Powder = v.Powder;
  // The cell is the one numeric field that must be filled: a blank text does not give six numbers
  // and ends the reading here, before the later fields are taken over.
  if (Numbers_In(v.Cell, n) != 6) {
    d.Cell_Given = false;
    return "Bad Cell Parameters were introduced!";
  }
  for (std::size_t i = 0; i < 6; ++i) d.Cell[i] = n[i];
  d.Cell_Given = true;
  d.Spg_Text = std::string(quellix::strings::Trim_Blanks(v.Spg)).substr(0, 60);
  float wave = 0;
  // A wavelength that cannot be read raises no message; it counts as not given, just like a blank
  // one.
  d.Wave_Given = !quellix::strings::Trim_Blanks(v.Wavelength).empty() && sy::Read_List(v.Wavelength, wave) == 0;
  if (d.Wave_Given) d.Wavelength = wave;
  d.Input_File = std::string(quellix::strings::Trim_Blanks(v.Input_File)).substr(0, 256);
  d.Format_Code = v.Format_Option - 1;
  if (quellix::strings::Trim_Blanks(v.Transf).empty()) {
    d.Transf_Given = false;
  } else {
    if (!Read_Nine(v.Transf, d.Transf)) {
      d.Transf_Given = false;
      return "Incorrect Transformation Matrix!";
    }
    d.Transf_Given = true;
  }
  d.Friedel = v.Friedel;
  float scale = 0;
  d.Scale_Given = !quellix::strings::Trim_Blanks(v.Scale).empty() && sy::Read_List(v.Scale, scale) == 0;
  if (d.Scale_Given) d.Scale = scale;
  // The domain flag is taken from the dialog only together with a valid vector. With a blank
  // vector the record's flag stays as it was.
  if (quellix::strings::Trim_Blanks(v.Kvec).empty()) {
    d.Kvec_Given = false;
  } else {
    if (Numbers_In(v.Kvec, n) != 3) {
      d.Kvec_Given = false;
      return "Incorrect Propagation Vector!";
    }
    for (std::size_t i = 0; i < 3; ++i) d.Kvec[i] = n[i];
    d.Kvec_Given = true;
    d.Domain = v.Domain;
  }
  // With the box off the other twin fields of the record are left alone; Red_File_Lines writes
  // them only while Twin is on.
  if (!v.Twin) {
    d.Twin = false;
    return "";
  }
  d.Twin_Name = v.Twin_Name.substr(0, 80);
  d.Diffractometer = std::string(quellix::strings::Trim_Blanks(v.Diffractometer)).substr(0, 20);
  d.Twin_Spg_Given = !quellix::strings::Trim_Blanks(v.Twin_Spg).empty();
  d.Twin_Spg =
      d.Twin_Spg_Given ? std::string(quellix::strings::Trim_Blanks(v.Twin_Spg.substr(0, 120))).substr(0, 40) : "";
  d.Twin_Type = v.Twin_Type_Option;
  // Checked before the count is stored, because the loop below and the file writer use it to index
  // Domain_Matrices.
  if (v.Domains > Max_Domains) return "More than 24 domains in the TWIN law!";
  d.Domains = v.Domains;
  for (int i = 0; i < d.Domains; ++i) {
    Matrix9& m = d.Domain_Matrices[i];
    // A domain without a text is treated like a blank one and gets a zero matrix: with Domains 3
    // and two texts, the third matrix is all zeros.
    const std::string cell = i < static_cast<int>(v.Domain_Cells.size()) ? v.Domain_Cells[i] : "";
    if (quellix::strings::Trim_Blanks(cell).empty()) {
      m = Matrix9{};
    } else if (!Read_Nine(cell, m)) {
      return "Bad TWIN Matrix parameters!";
    }
  }
  if (quellix::strings::Trim_Blanks(v.UB).empty()) {
    d.UB = Matrix9{};
    d.UB_Given = false;
  } else {
    if (!Read_Nine(v.UB, d.UB)) return "Bad UB Matrix parameters!";
    d.UB_Given = true;
  }
  if (quellix::strings::Trim_Blanks(v.UB_Transf).empty()) {
    d.UB_Transf = Matrix9{};
    d.UB_Transf_Given = false;
  } else {
    if (!Read_Nine(v.UB_Transf, d.UB_Transf)) return "Bad UB-Tranf Vector parameters!";
    d.UB_Transf_Given = true;
  }
  // Set only after every twin check has passed, so a failed check leaves the flag at its earlier
  // value.
  d.Twin = true;
  return "";
}

}  // namespace wsorbane
