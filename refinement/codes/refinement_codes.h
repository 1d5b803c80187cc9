// Refinement codes of the control-file model: decoding into parameter numbers and multipliers
// (with the seeding of VALX, automatic numbering and compaction, the helix perpendicularity
// constraint), composition back into codes, and the phases without refined atom parameters.
//
// Every coded value of the model belongs to one of five families, each item a value, a code
// slot and a parallel number slot (the model's third table: Atom_Aux, the propagation-vector
// numbers, Dom_Pop_Par, PAR_Aux, GLB_Aux). Decoded, the code slot holds the multiplier and the
// number slot the parameter number; composed, the code slot holds the code.
#pragma once

namespace tarnvale {

// True from a decoding until the next composition: the code slots hold multipliers.
inline bool Codes_Decoded = false;
// The highest parameter number in use, set by a decoding without error (before automatic
// numbering) and by the automatic symmetry constraints, which raise it as they number codes.
inline int Maximum_Lcode = 0;

// The whole decoding: phase flags, every family in walking order with the seeding of VALX,
// the helix constraint, automatic numbering when Aut is on. A code beyond MaxPARAM is reported
// in the line decoder's state (error code 100 and two message lines).
void Decode_Refinement_Codes();
// Phase flags and all families, without automatic numbering; `highest` is the largest number met.
void Decode_All_Codes(int& highest);
// The largest trunc(|c|/10) over the code slots of all families (meaningful while composed).
void Get_Maximum_Lcode(int& highest);
// The atom family of one phase (atoms offset + 1 .. offset + count); `clear` sets every code to
// 0 first. Raises `highest`.
void Decode_Phase_Atom_Codes(int phase, int count, int offset, int& highest, bool clear);
// Automatic numbering of the items marked with a multiplier but no number, then compaction of
// the numbering to 1..Refined_Param_Count.
void Number_Free_Codes(int highest);
// Numbering of a file that numbers its parameters itself (Aut off): the items marked with a
// multiplier but no number take the numbers after `highest` in walking order (the atoms of
// profile-matching phases, never decoded, left out); no number moves. A count of refined
// parameters that is not 0 rises to the last number given.
void Number_New_Codes(int highest);

// Every decoded item back into a code; Codes_Decoded becomes false.
void Compose_Refinement_Codes();
// Marks the phases none of whose atom parameters (nor, for rigid-body and symmetry-mode phases,
// further parameters) carries a parameter number.
void Flag_Phases_Without_Atom_Codes();

}  // namespace tarnvale
