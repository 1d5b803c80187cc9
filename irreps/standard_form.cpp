// The operators of the group in use in their standard form (translations in [0,1)), the irrep
// matrices corrected by the phase of the lattice shift, Seitz symbols, the numeric and the
// symbolic listings of the matrices, and the list of phase constants.
#include <cmath>
#include <numbers>

#include "math/comparisons.h"
#include "math3d/primitives.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/point_rotations.h"
#include "spacegroups/symmetry_elements.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "wendral.h"

namespace wendral {

namespace sys = quellix::system;
namespace sg = quellix::spacegroups;
using quellix::math::Is_Integer;
using quellix::math::Is_Zero;

namespace {

// Brings the operators to translations in [0,1), corrects the irrep phases for the lattice shifts
// this takes, and lists the result in numbers and in symbols. Standardise_And_List_Irreps drives
// the work: while it corrects the matrices it collects each phase that needs a symbol through
// Add_Constant, and Symbolic_Table can then look all of them up. The determinants and characters
// computed at the end are what the site representations use. Everything is read from and written
// back to State, where operators, irreps, rows and columns count from 1. Phases are in fractions
// of 2 pi throughout.
constexpr double Two_Pi = 2.0 * std::numbers::pi;
// Letters of the phase constants: the alphabet without i, j, l and x, y, z, then its capitals.
constexpr std::string_view Constant_Letters = "abcdefghkmnopqrstuvwABCDEFGHKMNOPQRSTUVW";
constexpr std::string_view Fractions[11] = {"1/2", "1/3", "2/3", "1/4", "3/4", "1/6",
                                            "5/6", "1/8", "3/8", "5/8", "7/8"};
// Matched by position with Fractions, so both must keep the same order and length: p stands for
// 1/2, q for 1/3, r for 2/3, and so on to z for 7/8.
constexpr std::string_view Fraction_Letters = "pqrstuvwxyz";

void Listing(std::string_view line) { sys::Write_Record(Listing_Unit, line); }

// Gives exactly width characters, cutting a longer text and padding a shorter one. Later substr
// calls and column positions count on this length.
std::string Fit(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

std::string I4(int v) { return sys::Write_Format("(i4)", v); }
std::string F84(float v) { return sys::Write_Format("(f8.4)", v); }

// The cell text of a matrix element in the numeric listing: " 1", "-1", " i", " 1-i",
// " 0.5000+0.8660i".
std::string Cell_Text(float re, float im) {
  std::string text;
  // Both parts are written as integers only when both are integral.
  const bool integral = Is_Integer(re) && Is_Integer(im);
  // A real element is written as an integer when it is one, otherwise with four decimals.
  if (Is_Zero(im)) {
    text = Is_Integer(re) ? "    " + I4(Nint(re)) : F84(re);
  } else if (im > 0.0f) {
    if (integral) {
      // A zero real part is left out, so 0 + 1i becomes i and not 0+i.
      if (Nint(re) != 0) text = std::string(quellix::strings::Trim_Blanks(I4(Nint(re)) + "+"));
      text += Nint(im) == 1 ? " i" : I4(Nint(im)) + "i";
    } else {
      text = std::string(quellix::strings::Trim_Blanks(F84(re) + "+")) + F84(im) + "i";
    }
  } else {
    if (integral) {
      if (Nint(re) != 0) text = I4(Nint(re));
      text += Nint(im) == -1 ? "-i" : I4(Nint(im)) + "i";
    } else {
      text = F84(re) + " " + F84(im) + "i";
    }
  }
  text = Without_Blanks(text);
  // A blank is put in front of a text that does not begin with a minus, to keep the signs in one
  // column: (1,-1) gives " 1-i" and (0,-1) gives "-i". A tiny negative real part that rounds to
  // zero counts as zero here, since no minus is printed for it.
  const bool re_zero = Nint(re) == 0 && Is_Zero(re);
  if ((im >= 0.0f || Is_Zero(im)) ? re >= 0.0f || re_zero : re > 0.0f && !re_zero) text = " " + text;
  return text;
}

// The index (1-based) of the phase constant within 0.001 of the phase; 0 when none.
int Find_Constant(float phase) {
  // The comparison is direct and not modulo 1, so the phases passed in must already be reduced as
  // Standardise_And_List_Irreps does it.
  const auto& list = State.Phase_Constants;
  for (std::size_t n = 0; n < list.size(); ++n)
    if (std::fabs(list[n] - phase) <= 0.001f) return static_cast<int>(n) + 1;
  return 0;
}

// Adds a phase to the list unless one within 0.001 is there, and gives it a two-character symbol
// of sign and letter. The two lists grow together, because the index from Find_Constant is used in
// both.
void Add_Constant(float phase) {
  auto& s = State;
  if (Find_Constant(phase) != 0) return;
  const std::size_t n = s.Phase_Constants.size();
  if (n >= Constant_Letters.size()) {
    Stop_Run(" => More than 40 distinct phase constants in the irrep matrices: no letters are left to name them!");
  }
  // The letter follows the position in the list, so a constant that ends up as i or as the
  // negative of another still uses up its letter: after a and -a comes c.
  std::string symbol = std::string(" ") + Constant_Letters[n];
  if (std::fabs(phase - 0.25f) < 0.001f) symbol = " i";
  if (std::fabs(phase - 0.75f) < 0.001f) symbol = "-i";
  // Phases half a turn apart differ by a factor -1, so the later one takes the symbol of the
  // earlier one with the sign reversed. If 0.125 is a, then 0.625 becomes -a; if 0.75 came first
  // as -i, then 0.25 becomes i.
  for (std::size_t m = 0; m < n; ++m) {
    if (std::fabs(std::fabs(s.Phase_Constants[m] - phase) - 0.5f) <= 0.001f) {
      const std::string& other = s.Phase_Symbols[m];
      symbol = std::string(other[0] == '-' ? " " : "-") + other[1];
      break;
    }
  }
  s.Phase_Constants.push_back(phase);
  s.Phase_Symbols.push_back(symbol);
}

// Turns the stored modulus and phase into real and imaginary parts, rho times exp(2 pi i theta).
void Element(int r, int c, int nu, int g, float& re, float& im) {
  const double rho = State.Irrep_Amp(r, c, nu, g);
  const double theta = State.Irrep_Phase(r, c, nu, g);
  re = static_cast<float>(rho * std::cos(Two_Pi * theta));
  im = static_cast<float>(rho * std::sin(Two_Pi * theta));
}

// The rows of irrep nu in the table: its matrix elements under every operator, a real value
// as a number, a complex one as its modulus and the symbol of its phase.
void List_Irrep_Rows(int nu) {
  auto& s = State;
  const int n_op = s.Num_Ops;
  Listing("");
  Listing("");
  // The dimension must be at least 1, because it divides the width.
  const int d = s.Irrep_Dim[nu];
  // The columns of one operator fill d * w + 2 places, which is 26 for dimensions 1, 2, 3, 4 and
  // 6, the width of the operator headings. For d = 2, w is 12 and f is 6, so an element ends near
  // the middle of its cell.
  const int w = 23 / d + 1;
  const int f = (23 / d) / 2 + 1;
  const std::string int_format = Without_Blanks("(i" + sys::Write_Format("(i3)", f) + ")");
  const std::string text_format = Without_Blanks("(a" + sys::Write_Format("(i3)", f) + ")");
  for (int row = 1; row <= d; ++row) {
    // Room for every operator (48 operators take 1248 columns), and for texts wider than
    // their field.
    std::string line(n_op * (d * w + 2) + 24, ' ');
    std::size_t c = 0;
    for (int g = 1; g <= n_op; ++g) {
      for (int col = 1; col <= d; ++col) {
        float re = 0, im = 0;
        Element(row, col, nu, g, re, im);
        std::string text;
        if (Is_Zero(im)) {
          text = Is_Integer(re) ? sys::Write_Format(int_format, Nint(re)) : sys::Write_Format("(f6.3)", re);
        } else {
          // The lookup works because the constants were collected from these same corrected
          // phases. A question mark appears when no entry is close enough.
          const int n = Find_Constant(s.Irrep_Phase(row, col, nu, g));
          const std::string symbol = n > 0 ? s.Phase_Symbols[n - 1] : " ?";
          const float rho = s.Irrep_Amp(row, col, nu, g);
          text = Is_Integer(rho) ? sys::Write_Format(text_format, symbol)
                                 : sys::Write_Format("(f4.1,a,a)", rho, ":", symbol);
        }
        // A text longer than its field takes the columns after it.
        if (c < line.size()) line.replace(c, std::min(text.size(), line.size() - c), text.substr(0, line.size() - c));
        c += w;
      }
      c += 2;
    }
    // Both starts are 11 characters wide, so all rows of an irrep line up.
    if (row == 1) {
      Listing(sys::Write_Format("(a,i2,a)", " IRrep(", nu, "):") + std::string(quellix::strings::Trim_Right(line)));
    } else {
      Listing("           " + std::string(quellix::strings::Trim_Right(line)));
    }
  }
}

// The propagation vector and the phase constants of the table with their values.
void List_Phase_Constants() {
  auto& s = State;
  Listing(" ");
  Listing(" ");
  Listing(" --------------------------------------------------------------");
  Listing(" List of constants and phase factors defined in the above table");
  Listing(" --------------------------------------------------------------");
  Listing(" ");
  Listing(sys::Write_Format("(a,f8.5,a,f8.5,a,f8.5,a)", " The propagation vector is k=(", s.Kvec[0], ",", s.Kvec[1],
                            ",", s.Kvec[2], ")"));
  for (std::size_t n = 0; n < s.Phase_Constants.size(); ++n) {
    const float c = s.Phase_Constants[n];
    std::string x = quellix::strings::Write_Real_As_Fraction(c);
    if (!x.empty() && x[0] == '+') x[0] = ' ';
    x = std::string(quellix::strings::Trim_Blanks(x));
    const std::string head = Fit("  Phase factor: " + s.Phase_Symbols[n] + " = exp{2.pi.i.", 32);
    Listing(head +
            sys::Write_Format("(f8.5,a,f8.5,a,f8.5,a)", c, "} = (", std::cos(Two_Pi * c), ",", std::sin(Two_Pi * c),
                              ")     Exponent(fraction 2pi) = ") +
            x);
  }
}

// The symbolic table of the irrep matrices and the list of the phase constants.
void Symbolic_Table() {
  auto& s = State;
  Listing("");
  Listing("");
  Listing("    =============================================================================");
  Listing("    Writing of Irreps matrices in symbolic form:  Module:Phase (fractions of 2pi)");
  Listing("    Numeric values of symbols a,b,c,d, ... are given at the end of the table     ");
  Listing("    =============================================================================");
  Listing("   ");
  Listing("   In this section the translations associated to Seitz symbols are simplified as");
  std::string fractions = "      ", letters = "      ";
  for (int i = 0; i < 11; ++i) {
    fractions += std::string(Fractions[i]) + "  ";
    letters += "  " + std::string(1, Fraction_Letters[i]) + "  ";
  }
  Listing(fractions);
  Listing(letters);
  Listing("   ");
  Listing("    The rotational part of Seitz symbols contains information about the orientation as ");
  Listing("    in the usual tables of irreducible representations; the international symbols may be truncated in");
  Listing("   the table below. The complete international symbols can be found in the previous list.");
  // The long output has already printed these two remarks ahead of the matrices, so they are added
  // here for the short one.
  if (!s.Long_Output) {
    Listing("    Symmetry elements are reduced to the standard form (positive translations < 1) ");
    Listing("    The matrices of IRreps have been multiplied by the appropriate phase factor");
    Listing("");
  }
  const int n_op = s.Num_Ops;
  const std::string dashes(25 * (n_op + 1), '-');
  Listing(dashes);
  Listing("  Ireps               Symmetry operators ->");
  std::string heads = "    v                ", seitz = "    v   ", numbers = "    v    ";
  for (int g = 1; g <= n_op; ++g) {
    // Every operator takes 26 columns in each of the three heading lines, to match the blocks in
    // List_Irrep_Rows.
    heads += Fit(s.Int_Symbol[g], 26);
    // The cut to 26 keeps the padding count below from going negative, which as an unsigned number
    // would become huge.
    const std::string sym = s.Seitz_Symbol[g].substr(0, 26);
    seitz += std::string(26 - sym.size(), ' ') + sym;
    numbers += sys::Write_Format("(a,i2,a)", "           Symm(", g, ")       ");
  }
  Listing(heads);
  Listing(seitz);
  Listing(numbers);
  Listing(dashes);
  for (int nu = 1; nu <= s.Num_Irreps; ++nu) List_Irrep_Rows(nu);
  List_Phase_Constants();
}

}  // namespace

// Builds the Seitz symbol from an operator text such as x,y,z+1/2: the start of the international
// symbol for the rotation, then one field per translation component. With an orientation text,
// that text replaces the rotation part and the blanks are removed. The international symbol,
// padded to 40 characters, is handed back if a string is given for it.
void Get_Seitz_Symbol(std::string_view op_text, std::string& seitz, std::optional<std::string_view> orientation,
                      std::string* int_symbol) {
  std::string symbol;
  sg::Describe_Operator_Text(op_text, symbol);
  // The padding makes the character and substr accesses below valid even for an empty symbol.
  symbol = Fit(std::string(quellix::strings::Trim_Blanks(symbol)), 40);
  if (int_symbol) *int_symbol = symbol;
  // A leading minus takes a place of its own, so the rotation is three characters wide with or
  // without it.
  const std::string rotation = symbol[0] == '-' ? symbol.substr(0, 3) : " " + symbol.substr(0, 2);
  // The translation part: a simple fraction of each component written as its letter.
  std::string fields[3] = {" 0", " 0", " 0"};
  const std::string text(op_text);
  const auto c1 = text.find(','), c2 = text.rfind(',');
  if (c1 != std::string::npos && c2 != c1) {
    const std::string parts[3] = {text.substr(0, c1), text.substr(c1 + 1, c2 - c1 - 1), text.substr(c2 + 1)};
    for (int m = 0; m < 3; ++m) {
      const auto slash = parts[m].find('/');
      // The fraction needs a sign and a digit before the slash. A component without a slash, or
      // with the fraction at its very start, keeps the field " 0".
      if (slash == std::string::npos || slash < 2) continue;
      // In z+1/2 the slash is at index 3, so the four characters from index 1 are +1/2. The last
      // three match Fractions[0] and the field becomes " p"; a minus would be kept as "-p".
      const std::string four = Fit(parts[m].substr(slash - 2, 4), 4);
      for (int f = 0; f < 11; ++f) {
        if (four.substr(1, 3) == Fractions[f]) {
          fields[m] = std::string(1, four[0] == '+' ? ' ' : four[0]) + Fraction_Letters[f];
        }
      }
    }
  }
  const std::string plain = "{" + rotation + "|" + fields[0] + fields[1] + fields[2] + "}";
  if (!orientation) {
    seitz = plain;
    return;
  }
  // The text is cut at the arrow, the first opening bracket becomes an underscore, and the closing
  // bracket and up to two commas become blanks that are removed later. An orientation 2(0,0,z)
  // thus turns into 2_00z, and with the translation of x,y,z+1/2 the symbol is {2_00z|00p}.
  std::string label(*orientation);
  const auto arrow = label.find("->");
  if (arrow != std::string::npos) label.erase(arrow);
  label = std::string(quellix::strings::Trim_Blanks(label));
  if (const auto p = label.find('('); p != std::string::npos) label[p] = '_';
  if (const auto p = label.find(')'); p != std::string::npos) label[p] = ' ';
  for (int i = 0; i < 2; ++i)
    if (const auto p = label.find(','); p != std::string::npos) label[p] = ' ';
  const std::string compact = Without_Blanks(plain);
  // The result is limited to 15 characters, so a long label can lose the end of its translation
  // part and the closing brace.
  seitz = ("{" + Without_Blanks(label) + compact.substr(compact.find('|'))).substr(0, 15);
}

// Changes the translations, operator texts and irrep phases of State in place. A second run would
// find the translations already in [0,1), so the shifts and phase corrections would be zero.
void Standardise_And_List_Irreps() {
  auto& s = State;
  const int n_op = s.Num_Ops, n_irr = s.Num_Irreps;
  Listing("");
  Listing(" ---------------------------------------------------------- ");
  if (s.Extended_Group_Irreps) {
    Listing(sys::Write_Format("(a,i4)", " => Number of elements of G_(k,-k): ", n_op));
    Listing(sys::Write_Format("(a,i4)", " => Number of physically irreducible representations of G_(k,-k): ", n_irr));
  } else if (s.Full_Group_Irreps) {
    Listing(sys::Write_Format("(a,i4)", " => Number of elements of G: ", n_op));
    Listing(sys::Write_Format("(a,i4)", " => Number of full physically irreducible representations of G: ", n_irr));
  } else {
    Listing(sys::Write_Format("(a,i4)", " => Number of elements of G_k: ", n_op));
    Listing(sys::Write_Format("(a,i4)", " => Number of irreducible representations of G_k: ", n_irr));
  }
  std::vector<int> dims(s.Irrep_Dim.begin() + 1, s.Irrep_Dim.begin() + 1 + std::max(n_irr, 0));
  Listing(sys::Write_Format("(a,20i3)", " => Dimensions of Ir(reps): ", dims));
  if (s.Long_Output) {
    Listing("");
    Listing(" => Symmetry elements of G_k and irreps:");
    Listing("    Symmetry elements reduced to the standard form (positive translations < 1) ");
    Listing("    The matrices of IRreps have been multiplied by the appropriate phase factor");
    Listing("");
  }
  // The constants belong to one set of matrices, and letters are given by position, so both lists
  // start empty.
  s.Phase_Constants.clear();
  s.Phase_Symbols.clear();
  for (int g = 1; g <= n_op; ++g) {
    auto& t = s.Op_Trans[g];
    float shift[3] = {0, 0, 0};
    for (int m = 0; m < 3; ++m) {
      // shift records the whole lattice steps added to the translation: -0.25 becomes 0.75 with
      // shift 1, and 1.5 becomes 0.5 with shift -1.
      while (t[m] < 0.0f) {
        t[m] += 1.0f;
        shift[m] += 1.0f;
      }
      while (t[m] >= 1.0f) {
        t[m] -= 1.0f;
        shift[m] -= 1.0f;
      }
    }
    // Shifting an operator by a lattice vector multiplies its matrices by a phase factor, here
    // k.shift in fractions of 2 pi. With k = (0.5,0,0) and a shift of 1 along the first axis it is
    // 0.5.
    s.Phase_Factor[g] = s.Kvec[0] * shift[0] + s.Kvec[1] * shift[1] + s.Kvec[2] * shift[2];
    s.Op_Text[g] = Fit(sg::Format_Operator_Text(s.Op_Rot[g], t), 30);
    std::string point;
    sg::Get_Point_Operator_Symbol(s.Op_Rot[g], point);
    point = Fit(point, 30);
    // The Seitz symbol is made from the rewritten text, so it shows the reduced translation and
    // not the one read in.
    Get_Seitz_Symbol(std::string(quellix::strings::Trim_Right(s.Op_Text[g])), s.Seitz_Symbol[g], point,
                     &s.Int_Symbol[g]);
    if (s.Long_Output) {
      Listing(" -> " + Fit(s.Op_Label[g], 10) + ":  " + s.Op_Text[g].substr(0, 25) + ": " +
              Fit(point + "  Int. symbol: ", 45) + std::string(quellix::strings::Trim_Right(s.Int_Symbol[g])));
      Listing(sys::Write_Format("(a,f8.4)", "    Phase factor for correcting input data:", s.Phase_Factor[g]));
    }
    const float pf = s.Phase_Factor[g];
    for (int nu = 1; nu <= n_irr; ++nu) {
      const int d = s.Irrep_Dim[nu];
      if (s.Long_Output) Listing(sys::Write_Format("(a,i2,a)", "    Matrix of IRrep(", nu, "):"));
      for (int row = 1; row <= d; ++row) {
        std::vector<std::string> items{std::string(20, ' ')};
        for (int col = 1; col <= d; ++col) {
          float& theta = s.Irrep_Phase(row, col, nu, g);
          // Adds the correction and reduces the phase to [0,1). A sum of 1.25 gives 1.25 - 11 + 10
          // = 0.25, and -0.25 gives -0.25 - 9 + 10 = 0.75.
          theta = theta + pf - std::floor(theta + pf + 10.0f) + 10.0f;
          float re = 0, im = 0;
          Element(row, col, nu, g, re, im);
          // Real elements are printed as numbers and need no symbol, and a zero element has no
          // imaginary part whatever its phase, so neither uses up a letter.
          if (std::fabs(im) > 0.001f) Add_Constant(theta);
          if (s.Long_Output) {
            items.push_back(" ");
            items.push_back(std::string(quellix::strings::Trim_Right(Cell_Text(re, im))));
            items.push_back(" ");
          }
        }
        // Nineteen items to a line, the indent and six elements on the first.
        for (std::size_t i = 0; s.Long_Output && i < items.size(); i += 19) {
          std::string line;
          for (std::size_t j = i; j < std::min(items.size(), i + 19); ++j) line += items[j];
          Listing(line);
        }
      }
    }
  }
  // The table comes after the loop over all operators, when the list of constants is complete and
  // every phase is corrected.
  Symbolic_Table();
  // The site calculation multiplies the rotations by these determinants when it treats axial
  // vectors.
  for (int g = 1; g <= n_op; ++g) s.Op_Determinant[g] = quellix::math3d::Determinant_Int3(s.Op_Rot[g]);
  for (int g = 1; g <= n_op; ++g)
    for (int nu = 1; nu <= n_irr; ++nu) {
      // The character is the sum of the diagonal elements, taken from the corrected phases so that
      // it belongs to the reduced translations. Diagonal phases 0.25 and 0.75 with modulus 1 give
      // i - i = 0.
      float re = 0, im = 0;
      for (int l = 1; l <= s.Irrep_Dim[nu]; ++l) {
        float a = 0, b = 0;
        Element(l, l, nu, g, a, b);
        re += a;
        im += b;
      }
      s.Irrep_Char_Re(nu, g) = re;
      s.Irrep_Char_Im(nu, g) = im;
    }
}

}  // namespace wendral
