// The relation lists of the constraints dialog: a parameter name appended to a relation, one
// name removed (the relation with it when fewer than two would be left), a relation removed.
#pragma once

#include <string>

#include "constraint_relations.h"

namespace tarnvale::editor {

// Appends name (cut or blank-padded to 50 characters) as the last entry of relation n, with
// identifier 1000 n + k. False, list unchanged, when n is not a relation of the list or the
// relation already holds 50 entries.
bool Add_Relation_Entry(const std::string& name, int n, Relation_Page& list);

// Removes entry i of relation n, the later entries moving up (their identifiers stay 1000 n + 1
// on); a relation of fewer than two entries is removed whole, as by Remove_Relation. Nothing is
// done for an n outside the list or, in a relation of two or more, an i outside its entries.
void Remove_Relation_Entry(int n, int i, Relation_Page& list);

// Removes relation n: the later relations move down one place and are renumbered with their
// entries' identifiers; the count in use goes down by one.
void Remove_Relation(int n, Relation_Page& list);

}  // namespace tarnvale::editor
