// The crystal family of a magnetic space group given by its operators: its rotations, with time
// reversal and translations set aside, make the point group whose crystal system, Laue class and
// axes the cell of the group follows.
#pragma once

#include <string>

#include "magnetic/magnetic_types.h"

namespace quellix::magnetic {

struct Magnetic_Group_Family {
  std::string Crystal_System;  // "Hexagonal", as the space-group records name it
  std::string Laue_Class;      // "6/mmm"
  std::string Point_Group;     // of the rotations alone: "-6m2"
  std::string Setting_Choice;  // the unique axis of a monoclinic group ("b"), as the records give it
  bool Hexagonal_Axes = false;
};

// The family of the first Multip operators of the group. Empty texts when the rotations are no
// point group (the space-group module's error state then says why).
Magnetic_Group_Family Family_Of_Magnetic_Group(const Magnetic_Space_Group_Type& group);

// Fills what a group built from a list of operators (the control file's magnetic-group block)
// leaves blank: the crystal system of its rotations; the lattice symbol of its BNS symbol (its
// first letter, with the subscript of the anti-translations for a group that has them: "P_c")
// and the lattice type (that symbol and a blank, as the database writes it). Fields already set
// are kept; the group type is left as the block gave it (4 with anti-translations, else as it
// was), since the reflection generation tests magnetic absences by it.
void Complete_Magnetic_Group_Description(Magnetic_Space_Group_Type& group);

}  // namespace quellix::magnetic
