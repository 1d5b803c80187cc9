// The refinement-code services of the editor's constraint and restraint dialogs: a code split
// into parameter number and multiplier, the lists of the names of the coded values of one
// family ("glb", "xl", "par", "nvk"), and the code a symbolic name stands for.
#pragma once

#include <string>
#include <vector>

namespace tarnvale::editor {

inline constexpr int Group_Name_Length = 20;

// n = nint(|code|) div 10 and m = mod(code, 10), m with the sign of the code (1.0 gives 0 and 1.0).
// A code too large for an integer gives number 0.
void Split_Refinement_Code(float code, int& n, float& m);

// The family of a group word: its first two letters in lower case, "gl", "xl", "pa" or "nv";
// 0 for any other word, else 'g', 'x', 'p' or 'n'.
char Group_Family(const std::string& word);

// Counts the values of the word's family whose code has a non-zero parameter number and makes
// the family's list of their 20-character names (replacing an earlier list). Global: patterns,
// then all 400 slots (background points included); atomic: phases, atoms, parameters 1..64;
// profile: patterns, phases, parameters; propagation: phases, vectors, components 1..3. 0 for a
// word of no family.
int Count_Codes_In_Group(const std::string& word);
// The family's list: names 1..count (slot 0 unused), empty before a count or after a release.
const std::vector<std::string>& Group_Parameter_List(const std::string& word);
void Free_Group_Parameter_Lists();

// The code of the value a symbolic name stands for (blanks and anything from "Factor:" on
// ignored), or nullptr when the name resolves to no value of the model.
float* Parameter_Code(const std::string& name);
// The parameter number of that code; 0 when the name resolves to none or carries no number.
int Parameter_Number_Of(const std::string& name);

}  // namespace tarnvale::editor
