// The restraint help file: lines for soft distance and angle constraints of a control file, and
// the same restraints as DFIX and AFIX lines of the keyword structure format, for every distance
// and angle the listing with standard uncertainties finds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::geometry {

// Signed index of the rotation of each operator of the last group written with a restraint file
// in the point-rotation table (entries 25 to 36 for hexagonal axes, else 1 to 24; 0 when not
// found), by 0-based operator index.
inline std::vector<int> Point_Rotation_Index;

// One neighbour as the restraint lines see it.
struct Restraint_Neighbour {
  std::string Label;    // 20-character label (distances) or the 6-character aligned label (angles)
  int Operator = 0;     // 0-based
  Vec3f Translation{};  // lattice translation T
  float Distance = 0, Sigma = 0;
};

// The state of one file between its opening and its end.
struct Restraint_File_Type {
  int Unit = 0;
  bool Open = false;
  bool Hexagonal = false;
  std::vector<Vec3f> Operator_Translations;
  std::vector<std::string> Distance_Lines;  // 132 characters each
  std::vector<std::string> Dfix_Lines;
  std::vector<std::string> Afix_Lines;
};

// Opens the file (replacing it) on unit, writes its header and fills Point_Rotation_Index.
// A file that cannot be opened sets the module's error state and leaves file.Open false.
void Open_Restraint_File(Restraint_File_Type& file, int unit, std::string_view name, const spacegroups::Spg_Type& spg);
// A distance from the centre (20-character label) to a neighbour, offered unless an equal one
// (same labels in either order, same printed distance and s.u.) is already there.
void Add_Distance_Restraint(Restraint_File_Type& file, std::string_view centre_label, const Restraint_Neighbour& j);
// "=> Help for possible angle restraints around atom " and the centre's label.
void Write_Angle_Restraint_Heading(Restraint_File_Type& file, std::string_view centre_label);
// The angles p-centre-q (at the centre), centre-p-q (at p) and centre-q-p (at q) of one triple,
// those of at least min_angle degrees: help lines at once, AFIX lines kept for the end.
void Add_Angle_Restraints(Restraint_File_Type& file, std::string_view centre_label, const Restraint_Neighbour& p,
                          const Restraint_Neighbour& q, const Vec3f& angles, const Vec3f& sigmas, float min_angle);
// The lists of distances, DFIX and AFIX lines; closes the file.
void Finish_Restraint_File(Restraint_File_Type& file);
// Closes the file after a failed search, with a line saying why the lists are missing.
void Abandon_Restraint_File(Restraint_File_Type& file, std::string_view reason);

}  // namespace quellix::geometry
