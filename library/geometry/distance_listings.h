// Distance and angle listings of an atom list: every image of every atom within a distance of
// each atom, by operator, lattice translation and centring vector, with the angles between pairs
// of neighbours, written on a unit the caller has opened.
#pragma once

#include <optional>
#include <string>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace quellix::geometry {

// Fills Coordination_Info (counts, atoms, operators among the reduced ones, distances and
// translations with the centring vector) and, with a listing unit above 0, lists the distances
// and, when Angle_Distance > 0.001, the angles between neighbours closer than Angle_Distance.
// More neighbours around one atom than the record holds, a failed allocation of their rows and
// a distance limit that Search_Distance_Fits refuses stop the call with the error state set.
void List_Distances_Angles(float Max_Distance, float Angle_Distance, const metrics::Cell_Type& cell,
                           const spacegroups::Spg_Type& spg, const atoms::Atom_List_Type& atoms,
                           std::optional<int> Listing_Unit = std::nullopt);

// Lists on lun every image within dmax of every atom with its operator and translation; stores
// nothing and reports nothing, but a dmax that Search_Distance_Fits refuses, which lists nothing
// and sets the error state.
void List_Distances(int lun, float dmax, const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
                    const atoms::Atom_List_Type& atoms);

// The same search with standard uncertainties of every distance and angle, all fields of
// Coordination_Info, and on request a listing, the restraint help file (opened, written and
// closed on Restraint_Unit; "QXLM_Restraints.tpcr" unless named) and the CIF geometry blocks on
// Cif_Unit (left open). The restraint limits default to Max_Distance and 45 degrees.
void List_Distances_Angles_Restraints(float Max_Distance, float Angle_Distance, const metrics::Cell_Type& cell,
                                      const spacegroups::Spg_Type& spg, const atoms::Atom_List_Type& atoms,
                                      std::optional<int> Listing_Unit = std::nullopt,
                                      std::optional<int> Restraint_Unit = std::nullopt,
                                      std::optional<int> Cif_Unit = std::nullopt,
                                      std::optional<std::string> Restraint_File = std::nullopt,
                                      std::optional<float> Restraint_Max_Distance = std::nullopt,
                                      std::optional<float> Restraint_Min_Angle = std::nullopt);

}  // namespace quellix::geometry
