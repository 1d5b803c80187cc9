// Generalised symbols of generator lists.
#include "settings/generalized_symbol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "spacegroups/lattice_centring.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/rotation_classes.h"
#include "spacegroups/spg_types.h"
#include "spacegroups/symmetry_elements.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"

namespace quellix::settings {
namespace {

namespace sg = spacegroups;

constexpr Mat3i Unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Mat3i Minus_Unit{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
constexpr Mat3i Zero{};

// The lattice part of a generator list: the whole text (blanks around it aside) is one lattice
// letter, optionally after "-". A search for the letters anywhere in the text would also find
// them in an upper-case operator text such as X,Y,Z.
std::optional<std::string> Lattice_Part(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != ' ') s.push_back(c);
  const std::string_view letters = "PABCIRFZ";
  if (s.size() == 1 && letters.find(s[0]) != std::string_view::npos) return s;
  if (s.size() == 2 && s[0] == '-' && letters.find(s[1]) != std::string_view::npos) return s;
  return std::nullopt;
}

// The short element symbol: kind and intrinsic translation, without the location.
std::string Element_Symbol(const Mat3i& rotation, const Vec3f& translation) {
  std::string description;
  sg::Describe_Symmetry_Element(rotation, translation, description);
  const std::size_t start = description.find_first_not_of(' ');
  if (start == std::string::npos) return std::to_string(sg::Find_Rotation_Order(rotation)) + "[]";
  std::string text = description.substr(start);
  const std::size_t close = text.find(')');
  if (close != std::string::npos) {
    // "4+ (0,0,1/4) 0,0,z" -> "4(0,0,1/4)": the positive sense is left implicit, "-" is kept.
    text.erase(close + 1);
    const std::size_t plus = text.find('+');
    if (plus != std::string::npos) text[plus] = ' ';
    std::string compact;
    for (char c : text)
      if (c != ' ') compact.push_back(c);
    return compact;
  }
  // "4+ 0,0,z" -> "4", "3- x,x,x" -> "3-", "m x,y,0" -> "m".
  text.erase(std::min(text.find(' '), text.size()));
  const std::size_t plus = text.find('+');
  if (plus != std::string::npos) text.erase(plus);
  return text;
}

struct Parsed_Operator {
  Mat3i rotation{};
  Vec3f translation{};
};

}  // namespace

std::string Get_Generalized_Symbol(const std::vector<std::string>& generators, int count) {
  count = std::clamp(count, 0, static_cast<int>(generators.size()));
  std::string symbol, inversion;
  char lat = 'P';

  const std::optional<std::string> lattice = count >= 1 ? Lattice_Part(generators[0]) : std::nullopt;
  if (lattice) {
    symbol = *lattice;
    lat = symbol.back();
  }
  const int first = lattice ? 1 : 0;
  if (!lattice && count < 1) symbol.assign(1, 'P');

  std::vector<Parsed_Operator> ops;
  for (int k = first; k < count; ++k) {
    Parsed_Operator op;
    sg::Parse_Operator_Text(generators[k], 0, op.rotation, &op.translation);
    ops.push_back(op);
  }

  if (!ops.empty()) {
    // Without a lattice part, pure translations among the generators are the centrings.
    if (!lattice) {
      std::array<Vec3f, sg::Max_Centring_Vectors> centrings{};
      int n = 0;
      for (auto& op : ops)
        if (op.rotation == Unit) {
          if (n < sg::Max_Centring_Vectors) centrings[n++] = op.translation;
          op.rotation = Zero;
        }
      if (n > 0) sg::Deduce_Lattice_Symbol(n, centrings, lat);
    }

    // An inversion at the origin joins the lattice part; one elsewhere is written last.
    const auto inv =
        std::find_if(ops.begin(), ops.end(), [](const Parsed_Operator& op) { return op.rotation == Minus_Unit; });
    if (inv != ops.end()) {
      inv->rotation = Zero;
      const Vec3f& t = inv->translation;
      if (std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) < 0.0002f) {
        symbol.assign(1, '-');
        symbol.push_back(lat);
      } else {
        inversion = "-1" + std::string(strings::Trim_Right(
                               strings::Write_Fraction_Vector(Vec3f{0.5f * t[0], 0.5f * t[1], 0.5f * t[2]})));
        if (!lattice) symbol.assign(1, lat);
      }
    } else if (!lattice) {
      symbol.assign(1, lat);
    }

    for (const auto& op : ops) {
      if (op.rotation == Zero) continue;
      symbol = std::string(strings::Trim_Right(symbol)) + " " + Element_Symbol(op.rotation, op.translation);
    }
  }
  symbol = std::string(strings::Trim_Right(symbol)) + " " + inversion;
  return std::string(strings::Trim_Right(symbol));
}

}  // namespace quellix::settings
