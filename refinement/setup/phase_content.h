// Chemical content of a phase's cell: site multiplicities, normalised site occupations, the
// mass of the cell content, the ATZ value of quantitative phase analysis and the density.
#pragma once

#include <string>

namespace tarnvale {

struct PCR_Atom_Type;
struct PCR_Phase_Type;

// Two-letter element symbol of an atom, upper case, a second character that is no letter blank.
std::string Atom_Element_Symbol(const PCR_Atom_Type& a);

// For the phase: the first-site factor f (the first site, or the first two atoms sharing it,
// fully occupied), every atom's site multiplicity m_i and normalised occupation
// n_i = Occ_i/(m_i/M)/f (kept in the set-up state), the content sum S = sum m_i n_i mass_i in
// atomic mass units and the suggested ATZ = f^2 S. With the listing flag one line per atom
// goes to unit 7. An empty first site cannot normalise: f is then taken as 1.
void Calc_Cell_Content(int phase, float& content_sum, float& atz, bool listing = true);

// The ATZ f^2 S of the phase's current content, the set-up state left as it is.
float Phase_ATZ(int phase);

// Whether the set-up lists the content of the phase and derives its ATZ from it (crystal,
// magnetic, rigid-body, symmetry-mode and nuclear-and-magnetic phases).
bool ATZ_From_Content(const PCR_Phase_Type& ph);

// Density in g/cm3 of a cell content of S atomic mass units in a cell of volume v (A^3).
inline float Phase_Density(float content_sum, float volume) {
  return volume > 0.0f ? 1.66058f * content_sum / volume : 0.0f;
}

}  // namespace tarnvale
