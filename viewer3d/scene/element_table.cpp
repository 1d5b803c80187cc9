/*
 * Looks up an atom's default radius and colour through one shared row search, falling back to
 * fixed values when no row matches.
 */
#include "element_table.h"

#include <cctype>
#include <string>

#include "element_table_data.h"

namespace orrimex {
namespace {

const Element_Appearance_Row* Find_Row(std::string_view symbol) {
  std::string key(symbol.substr(0, 2));
  key.resize(2, ' ');
  for (const auto& row : Element_Appearance_Table) {
    std::string own(row.symbol);
    own.resize(2, ' ');
    if (key == own) return &row;
    // An upper-case second letter is accepted, so FE finds a row holding Fe; the first letter must
    // match exactly, so fe does not.
    if (own[1] != ' ' && key[0] == own[0] && key[1] == static_cast<char>(std::toupper(own[1]))) return &row;
  }
  return nullptr;
}

}  // namespace

float Element_Radius(std::string_view symbol) {
  const auto* row = Find_Row(symbol);
  return row ? row->radius : 1.0f;
}

Colour Element_Colour(std::string_view symbol) {
  const auto* row = Find_Row(symbol);
  if (!row) return {0.5f, 0.5f, 0.5f, 1.0f};
  return {row->red, row->green, row->blue, 1.0f};
}

}  // namespace orrimex
