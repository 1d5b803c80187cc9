/*
 * Edits the relations of a page in place, keeping relations in slots 1 to Count and entries in
 * slots 1 to Members without gaps. An identifier encodes both positions, so each edit that shifts
 * or drops something also brings the identifiers back into step.
 */
#include "relation_lists.h"
#include "strings/fixed_text.h"

#include <algorithm>
#include <cstddef>

namespace tarnvale::editor {

namespace {

// Count could exceed the slots of the array, so n is tested against both before it serves as an
// index.
bool Held(const Relation_Page& list, int n) { return n >= 1 && n <= list.Count && n <= list.Relations.Last(); }

}  // namespace

bool Add_Relation_Entry(const std::string& name, int n, Relation_Page& list) {
  if (!Held(list, n)) return false;
  Constraint_Relation& rel = list.Relations[n];
  // The tree's item identifiers keep the entry in their last three digits: a 51st would not fit
  // the record and would be taken for another relation's.
  if (rel.Members < 0 || rel.Members >= Relation_Max_Members) return false;
  const int k = ++rel.Members;
  rel.Member_Id[k] = 1000 * n + k;
  rel.Lines[k] = quellix::strings::Fit_Text(name, Relation_Line_Length);
  return true;
}

void Remove_Relation_Entry(int n, int i, Relation_Page& list) {
  if (!Held(list, n)) return;
  Constraint_Relation& rel = list.Relations[n];
  if (rel.Members < 2) {
    Remove_Relation(n, list);
    return;
  }
  const int count = std::min(rel.Members, Relation_Max_Members);
  if (i < 1 || i > count) return;
  for (int k = i + 1; k <= count; ++k) rel.Lines[k - 1] = rel.Lines[k];
  rel.Lines[count] = std::string(Relation_Line_Length, ' ');
  // Identifiers follow position, not name, so only the last is cleared: 3001 to 3004 becomes 3001
  // to 3003 whichever entry went.
  rel.Member_Id[count] = 0;
  rel.Members = count - 1;
}

void Remove_Relation(int n, Relation_Page& list) {
  if (!Held(list, n)) return;
  const int last = list.Count;
  for (int r = n; r < last; ++r) list.Relations[r] = list.Relations[r + 1];
  list.Count = last - 1;
  // Earlier relations keep their numbers. A relation moved from 4 to 3 changes 4001 into 3001.
  for (int r = n; r <= list.Count; ++r) {
    Constraint_Relation& rel = list.Relations[r];
    rel.Identifier = r;
    for (int k = 1; k <= Relation_Max_Members; ++k) rel.Member_Id[k] = k <= rel.Members ? 1000 * r + k : 0;
  }
}

}  // namespace tarnvale::editor
