// The fixed placeholder text of the CIF publication template: every section but the crystal
// data and the atom sites, as lines added to a list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quellix::structures {

// Lines of a file being composed, in the line kinds the template uses.
struct Template_Lines {
  std::vector<std::string> Lines;
  void Line(std::string_view text) { Lines.emplace_back(text); }
  void Blank() { Lines.emplace_back(" "); }
  void Rule() { Lines.emplace_back("#" + std::string(77, '=')); }
  // Item names followed by the placeholder "?" in the given column.
  void Unknown(std::initializer_list<std::string_view> names, int column = 38);
  // A text field with the placeholder: the name, "; ?" and ";".
  void Field(std::string_view name);
};

// Kinds of form: the journal's single-crystal form, the powder form, structural data only.
inline constexpr int Single_Crystal_Form = 0;
inline constexpr int Powder_Form = 1;
inline constexpr int Structure_Only_Form = 2;

void Template_Header(Template_Lines& out, int form_kind);
void Template_Global_Block(Template_Lines& out);
void Template_Chemical_Data(Template_Lines& out);
void Template_Crystal_Data_Rest(Template_Lines& out, int form_kind);
void Template_Experimental_Data(Template_Lines& out, int form_kind);
void Template_Refinement_Data(Template_Lines& out, int form_kind);
void Template_Geometry_And_Trailer(Template_Lines& out);
// The four lines that test the character set of a file sent by mail.
void Template_Character_Set_Lines(Template_Lines& out);

}  // namespace quellix::structures
