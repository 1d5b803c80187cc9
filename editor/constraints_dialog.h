// The Constraints dialog (129) without its window: the codes re-derived, the relations of the
// global, atomic, profile and propagation pages with their value lists, and the operations New,
// Modify, Add and Delete writing the changed codes into the model at once.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "constraint_relations.h"
#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Constraint_Pages = 4;  // global, atomic, profile, propagation
inline constexpr const char* Constraint_Page_Words[Constraint_Pages] = {"glb", "xl", "par", "nvk"};
inline constexpr int Constraint_Line_Length = 60;

struct Constraints_Session {
  bool Changed = false;
  int N_Refined = 0;
  quellix::Slot_Vector<std::string> Names;  // the parameter names 1..N_Refined
  std::array<Relation_Page, Constraint_Pages> Pages;
  std::array<quellix::Slot_Vector<std::string>, Constraint_Pages> Lists;  // value names 1.., slot 0 unused
  bool Vectors_Tab = false;                                               // some phase has propagation vectors
};

// One line of a page's tree: a relation title (identifier r) or a member line (1000 r + m).
struct Tree_Line {
  int Parent = 0;  // position from 1 of the title line of a member, 0 for a title
  int Identifier = 0;
  std::string Text;
};
std::vector<Tree_Line> Page_Tree(const Relation_Page& page);

// The model's codes derived (Derive_Model_Codes) and composed again.
void Rederive_Codes();
// The preparation of the dialog; the error text when no refined parameter is left (the dialog
// is then not shown), else empty.
std::string Open_Constraints(Constraints_Session& s);

// "Factor: " and the factor written (f12.4), trailing blanks removed.
std::string Factor_Text(float factor);
// The multiplier of the code of list entry `entry` of a page (1.0 when it resolves to none):
// the factor dialog 246 shows for a chosen entry.
float Entry_Factor(const Constraints_Session& s, int page, int entry);
// The entry Modify selects for a line: the first whose name occurs in the line's name, within
// the list (the last entry when none does); 0 for an empty list.
int Modify_Entry(const Constraints_Session& s, int page, int identifier);
// The multiplier of the value a line names.
float Line_Factor(const Constraints_Session& s, int page, int identifier);

// The operations on page 0..3 (the factor as typed in field 1444). Each returns the error
// text, empty when done; an error changes nothing.
std::string New_Constraint_Relation(Constraints_Session& s, int page, int entry, const std::string& factor);
std::string Modify_Constraint(Constraints_Session& s, int page, int identifier, const std::string& factor);
std::string Add_Constraint(Constraints_Session& s, int page, int identifier, int entry, const std::string& factor);
std::string Delete_Constraint(Constraints_Session& s, int page, int identifier);

// OK (re-derives the codes once more when an operation was done) or Cancel (codes written by
// the operations stay); both release the lists.
void Close_Constraints(Constraints_Session& s, bool ok);

}  // namespace tarnvale::editor
