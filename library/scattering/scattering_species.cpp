/*
 * Reads extra scattering data from keyword lines into a species list and evaluates X-ray form
 * factors from their coefficients. Parsed lines first go into a fixed array of entries; the list
 * is sized and filled only once every line has been read and the count checked, so a failure
 * leaves it empty with ok false and a message. Each accepted line becomes its own entry, even when
 * a symbol repeats. One allocation routine both resets the list and keeps its parallel arrays
 * equally long, so that index k means the same species in each.
 */
#include "scattering/scattering_species.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace quellix::scattering {

namespace {

// Values of one species line before the list is built.
struct Species_Entry {
  std::string symbol;  // 4 characters, blank-padded
  float br = 0.0f, bi = 0.0f, dfp = 0.0f, dfpp = 0.0f;
  std::array<float, 4> a{}, b{};
  float c = 0.0f;
};

// Only the line is raised to upper case, so the keyword must be passed in upper case. The cast is
// needed because toupper is undefined for negative char values.
bool starts_with_keyword(std::string_view line, std::string_view keyword) {
  if (line.size() < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(line[i])) != keyword[i]) return false;
  return true;
}

void clear_list(Scattering_Species_Type& list) { Allocate_Scattering_Species(0, list); }

}  // namespace

void Allocate_Scattering_Species(int n, Scattering_Species_Type& list) {
  // Without the max, a negative n would convert to an enormous unsigned size.
  const std::size_t size = std::max(n, 0);
  list.Num_Species = n;
  list.Symb.assign(size, std::string(6, ' '));
  list.Br.assign(size, 0.0f);
  list.Bi.assign(size, 0.0f);
  list.Dfp.assign(size, 0.0f);
  list.Dfpp.assign(size, 0.0f);
  list.Xcoef.assign(size, Xray_Form_Factor_Type{});
}

void Read_Scattering_Species(const structures::File_Lines_Type& lines, Scattering_Species_Type& list, bool& ok,
                             std::string& mess) {
  ok = true;
  mess.clear();
  clear_list(list);
  const int n_lines = std::min<int>(lines.NLines, static_cast<int>(lines.Line.size()));
  // Empty input is no error: ok is already true and the list empty.
  if (n_lines <= 0) return;

  std::array<Species_Entry, Max_Read_Species> entries{};
  int count = 0;
  for (int i = 0; i < n_lines; ++i) {
    std::string_view raw = lines.Line[i];
    const std::size_t first = raw.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    std::string_view line = raw.substr(first);
    // Text beyond 132 characters is dropped before parsing, so values there are not read and do
    // not appear in an error message.
    if (line.size() > 132) line = line.substr(0, 132);

    enum class Kind { Length, Anomalous, Coefficients } kind;
    std::size_t keyword_length = 0;
    if (starts_with_keyword(line, "XCOEFF_")) {
      kind = Kind::Coefficients;
      keyword_length = 7;
    } else if (starts_with_keyword(line, "DELT_")) {
      kind = Kind::Anomalous;
      keyword_length = 5;
    } else if (starts_with_keyword(line, "B_")) {
      kind = Kind::Length;
      keyword_length = 2;
    } else {
      continue;
    }
    std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) blank = line.size();
    // The subtraction cannot go below zero: the line begins with the keyword, which contains no
    // blank. For "B_Fe 0.945 0.0" the keyword length is 2 and the blank is at 4, giving "Fe" and
    // the rest " 0.945 0.0".
    const std::string_view symbol = line.substr(keyword_length, std::min<std::size_t>(blank - keyword_length, 4));
    const std::string_view rest = line.substr(blank);

    // Values that this kind of line does not carry stay 0, which Merge_Added_Species takes as
    // "keep the table value".
    Species_Entry entry;
    entry.symbol = strings::Fit_Text(symbol, 4);
    int status = 0;
    const char* failure = "";
    switch (kind) {
      case Kind::Length:
        status = system::Read_List(rest, entry.br, entry.bi);
        failure = "Error reading scattering length on line containing: ";
        break;
      case Kind::Anomalous:
        status = system::Read_List(rest, entry.dfp, entry.dfpp);
        failure = "Error reading anomalous scattering terms on line containing: ";
        break;
      case Kind::Coefficients:
        // The line gives all four a values first, then the four b values and c, not the
        // alternating a, b pairs of the printed listing.
        status = system::Read_List(rest, entry.a[0], entry.a[1], entry.a[2], entry.a[3], entry.b[0], entry.b[1],
                                   entry.b[2], entry.b[3], entry.c);
        failure = "Error reading X-ray scattering coefficients on line containing: ";
        break;
    }
    if (status != 0) {
      ok = false;
      mess = std::string(failure) + std::string(strings::Trim_Right(line));
      clear_list(list);
      return;
    }
    // Entries beyond the limit are counted but not stored, so the array is not overrun and the
    // check after the loop can still report the excess.
    if (count < Max_Read_Species) entries[count] = entry;
    ++count;
  }
  if (count > Max_Read_Species) {
    ok = false;
    mess = "The number of additional scattering factors is limited to " +
           system::Write_Format("(i3)", Max_Read_Species) + " !!!";
    clear_list(list);
    return;
  }
  if (count == 0) return;

  Allocate_Scattering_Species(count, list);
  for (int k = 0; k < count; ++k) {
    const Species_Entry& e = entries[k];
    // Two blanks bring the symbol to six characters, the width Set_Scattering_Species also stores;
    // the merge compares whole strings and depends on it.
    list.Symb[k] = e.symbol + "  ";
    list.Br[k] = e.br;
    list.Bi[k] = e.bi;
    list.Dfp[k] = e.dfp;
    list.Dfpp[k] = e.dfpp;
    Xray_Form_Factor_Type& x = list.Xcoef[k];
    x.Label = e.symbol;
    x.Z = 0;
    x.a = e.a;
    x.b = e.b;
    x.c = e.c;
  }
}

float Calc_Xray_Form_Factor(float s, const std::array<float, 4>& a, const std::array<float, 4>& b, float c) {
  // This function takes s and squares it itself, while Magnetic_J0 expects the square. At s = 0
  // each exponential is 1 and the result is the sum of the a values plus c.
  const float q = s * s;
  return ((a[0] * std::exp(-b[0] * q) + a[1] * std::exp(-b[1] * q)) + a[2] * std::exp(-b[2] * q)) +
         a[3] * std::exp(-b[3] * q) + c;
}

}  // namespace quellix::scattering
