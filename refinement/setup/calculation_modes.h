// Calculation modes of the patterns, the set-up's closing choice of the cycle's fast paths, and
// the X-ray anode index of each pattern.
#pragma once

namespace tarnvale {

// Anode index 1..5 of a first wavelength (Cr, Fe, Cu, Mo, then shorter): the first reference
// wavelength below lambda + 0.1.
int Anode_From_Wavelength(float lambda);

// The listing line (unit 7) that names the tube line whose f', f'' stand in for a wavelength
// that is none of the anode's K-alpha lines (farther than Anode_Line_Tolerance from both);
// nothing for such a wavelength or for an index outside 1..5.
inline constexpr float Anode_Line_Tolerance = 0.005f;
void List_Anode_Choice(float lambda, int anode);

// Anode index of every pattern: X-ray and electron jobs (0, 2, 4, -4) by their first
// wavelength, 0 for the others.
void Set_Anode_Index();

// Kind of the phase in the pattern for the mode choice: 1 a plain nuclear phase seen by
// neutrons, 5 a plain phase seen by X-rays, other values the general kinds.
int Phase_Mode_Kind(int phase, int pattern);

// Chooses and lists (unit 7) the calculation mode of every pattern: a base of 10 when every
// contributing phase uses profile 7, plus 1 when every contributing phase is of kind 1, 5 when
// every one is of kind 5. With Opt off every pattern gets 0.
void Set_Calculation_Modes();

}  // namespace tarnvale
