// Symbolic names of the refinable values of the model (X_Fe1_ph1, Scale_ph1_pat1, Bck_12_pat3,
// Kx_1_ph1 ...): the builders of each family and the naming of every refined parameter in NAMPAR.
//
// A builder writes a name of the caller's length (20 characters in NAMPAR, 30 in the list of all
// names), returned without its trailing blanks. A name that does not fit is cut and ends in
// " ..?" within that length.
#pragma once

#include <cstddef>
#include <string>

namespace tarnvale {

inline constexpr std::size_t Parameter_Name_Length = 20;

// Parameter k of an atom (its number among the atoms of all phases) of a phase.
void Get_Atom_Parameter_Name(int atom, int k, int phase, std::string& name, std::size_t length = Parameter_Name_Length);
// Component 1..3 (x, y, z) of propagation vector `vector` of a phase.
void Get_Kvector_Parameter_Name(int phase, int vector, int component, std::string& name,
                                std::size_t length = Parameter_Name_Length);
// Population (component 1) or chiral population (2) of a magnetic domain of a phase.
void Get_Domain_Parameter_Name(int phase, int component, int domain, std::string& name,
                               std::size_t length = Parameter_Name_Length);
// Profile or phase parameter `index` (1..1800) of a phase in a pattern.
void Get_Profile_Parameter_Name(int phase, int index, int pattern, std::string& name,
                                std::size_t length = Parameter_Name_Length);
// Global parameter `index` (1..400) of a pattern.
void Get_Global_Parameter_Name(int index, int pattern, std::string& name, std::size_t length = Parameter_Name_Length);
// The format that writes a base name, n, "_pat" and the pattern without blanks: "(a,i1,a,i1)"
// ... "(a,i3,a,i2)", the widths those of n and of the pattern.
void Format_Index_Suffix(int n, int pattern, std::string& format);

// NAMPAR(n) for every parameter 1..count that a coded item carries: the name of its first item
// in the walking order (phases: atoms, vectors, domains; then patterns: profile, global).
void Set_Parameter_Names(int count);

}  // namespace tarnvale
