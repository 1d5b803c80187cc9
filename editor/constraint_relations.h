// Constraint relations read from the refinement codes of the control-file model: the code of a
// parameter number with a multiplier, and how many of the model's values share a code's number.
#pragma once

#include <vector>

namespace tarnvale::editor {

// (-1 for m < 0, else +1) (10 n + |m|); a multiplier of 0 gives +10 n.
float Make_Refinement_Code(int n, float m);

// The parameter numbers (integer part of |code| / 10) of every coded value of the model: global
// values of each pattern (all 400 slots, background points included), atom values, profile and
// phase values of each phase and pattern, propagation-vector components. Sorted, so that one pass
// over the model serves every count a page needs.
struct Shared_Code_Counts {
  std::vector<int> Numbers;
};
Shared_Code_Counts Count_Model_Codes();

// For e = nint(|code|) div 10: -1 when e is 0, else the number of the model's values with
// number e, less one (for one of the model's own codes, the other values sharing its number).
int Count_Shared_Codes(const Shared_Code_Counts& counts, float code);
int Count_Shared_Codes(float code);

}  // namespace tarnvale::editor
