// Constraint relations read from the refinement codes of the control-file model: the code of a
// parameter number with a multiplier, and how many of the model's values share a code's number.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "system/one_based.h"

namespace tarnvale::editor {

// (-1 for m < 0, else +1) (10 n + |m|); a multiplier of 0 gives +10 n.
float Make_Refinement_Code(int n, float m);

// The parameter numbers (integer part of |code| / 10) of every coded value of the model: global
// values of each pattern (all 400 slots, background points included), atom values, profile and
// phase values of each phase and pattern, propagation-vector components. Sorted, so that one pass
// over the model serves every count a page needs.
struct Shared_Code_Counts {
  std::vector<int> Numbers;
};
Shared_Code_Counts Count_Model_Codes();

// For e = nint(|code|) div 10: -1 when e is 0, else the number of the model's values with
// number e, less one (for one of the model's own codes, the other values sharing its number).
int Count_Shared_Codes(const Shared_Code_Counts& counts, float code);
int Count_Shared_Codes(float code);

inline constexpr int Relation_Max_Members = 50;
inline constexpr int Relation_Line_Length = 50;
inline constexpr int Max_Relations_Per_Page = 999;

// One relation of a page: the title names the parameter (columns 1-29, "Factor:" and the
// multiplier from column 30), each member line another value with that number (columns 1-27,
// "Factor:" from column 28). Member m of relation r has identifier 1000 r + m.
struct Constraint_Relation {
  int Identifier = 0;
  std::string Title = std::string(Relation_Line_Length, ' ');
  int Members = 0;
  quellix::Slots<int, Relation_Max_Members> Member_Id{};  // members 1..Members
  quellix::Slots<std::string, Relation_Max_Members> Lines{};
};

struct Relation_Page {
  quellix::Slot_Vector<Constraint_Relation> Relations;  // 1..Count, slot 0 unused
  int Count = 0;
  std::string Message;  // what was left out, empty when nothing was
};

// The relations of the family named by word ("glb", "xl", "par", "nv..."; its first two letters
// in any case) from the model's codes; names(n) is the name the parameter naming gave number n.
// A number shared by more than 50 other values, or a relation past the 999th, is left out and
// named in Message. False, page untouched, for a word of no family.
bool Build_Constraint_Relations(const std::string& word, const quellix::Slot_Vector<std::string>& names,
                                Relation_Page& page);
// The member lines of relation r for number n: every value of the model with that number but
// the one that carries the number's own name.
void Fill_Relation_Lines(const quellix::Slot_Vector<std::string>& names, Constraint_Relation& relation, int n);

}  // namespace tarnvale::editor
