// The search parameters' model items: the walk over a phase's items, the cross-reference from
// search parameters to items, the move of one parameter, and the storing and restoring of
// configurations through the best list.
#pragma once

#include <string>
#include <vector>

#include "search/annealing_steps.h"
#include "codes/code_items.h"
#include "system/one_based.h"

namespace tarnvale {

// Room of the three lists (positions 1..n included).
inline constexpr int SA_Max_Atom_Items = 2490;
inline constexpr int SA_Max_Phase_Items = 830;
inline constexpr int SA_Max_Domain_Items = 830;

// For search parameter i: position i of a list holds its first item, its further items follow
// from position n + 1 on, parameter after parameter. Atom items are 65 g + s (global atom g,
// slot s), phase-parameter items their slot 1..1800, domain items d (population) or D + d
// (chiral population). Count(i) > 0: atom items; <= 0: minus the number of the other items.
struct SA_Cross_Reference {
  quellix::Slots<int, SA_Max_Atom_Items> Atom{};
  quellix::Slots<int, SA_Max_Phase_Items> Phase{};
  quellix::Slots<int, SA_Max_Domain_Items> Domain{};
  quellix::Slot_Vector<int> Count;
};

// Calls f(item) for the items of one phase in the walking order: its atoms' slots 1..64, its
// phase parameters 1..1800 for the pattern, then each domain's population and chiral population.
template <class F>
void Walk_SA_Items(int pattern, int phase, int offset, int nat, F&& f) {
  for (int a = offset + 1; a <= std::min(offset + nat, PCR_Max_Atoms); ++a)
    for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k) f(Atom_Item(a, k));
  for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k) f(Profile_Item(phase, k, pattern));
  if (MagDom_Set_Type* d = Domain_Record(phase))
    for (int i = 1; i <= Domains_Of(*d); ++i)
      for (int c = 1; c <= 2; ++c) f(Domain_Item(*d, i, c));
}

// The refusal of the first limits line whose parameter no item of the searched phases (those
// whose observations in the pattern are integrated intensities) refers to, naming the
// parameter by its number and name: a search would move a number the model does not hold and
// list it among its results. "" when every limited parameter is an item of the model.
std::string Search_Parameter_Outside_Model(int pattern);

// The refusal of the first limits line whose parameter starts outside its limits, for a search
// that starts from the control file's values (InitConf 1): its value in the first item of the
// searched phases that refers to it, the angles aside (they start from their equivalent within
// their limits). line is the control file's line of those limits (0 unknown). "" when every
// start lies within its limits.
std::string Search_Start_Outside_Limits(int pattern, int& line);

// Builds the cross-reference of search parameters ILI(1..n). Returns "" or, when the items do
// not fit the lists, the refusal message.
std::string Map_SA_Parameter_Items(int pattern, int phase, int offset, int nat, int n, SA_Cross_Reference& x);

// Moves every item of search parameter i by its multiplier times step; next (the running list
// position, n at the start of a cycle) advances past the further items. A domain population is
// compensated by the last domain's (chiral) population; corrected is -1 when step had to be
// reduced (0 when refused), else 0.
void Apply_SA_Move(int pattern, int phase, int i, int& next, SA_Cross_Reference& x, float& step, int& corrected);

// Divides every population and chiral population of the phase's domain record by the sum of
// all of them (nothing when the phase has no record or the sum is not positive).
void Normalise_Domain_Populations(int phase);

// The first item's value of every search parameter of the phase into values[np] (values sized
// to at least the highest parameter number + 1).
void Collect_SA_Configuration(int pattern, int phase, int offset, int nat, quellix::Slot_Vector<float>& values);
// Inserts the phase's current configuration with its cost at position of the best list.
void Store_SA_Configuration(SA_Best_List& list, int pattern, int position, int phase, int offset, int nat, float cost);
// Sets the phase's items from entry `entry` of the best list: the first item of np takes
// SOLUC(np, entry), later items move by their multiplier times that shift (SHF(np)).
void Set_SA_Configuration(int pattern, int phase, int offset, int nat, int entry = 1);

// Draws a random configuration of the phase: the first item of every search parameter np takes
// VLIM1 + (VLIM2 - VLIM1) r (r uniform of the seeded generator), later items move by their
// multiplier times that shift. Domain items are drawn too only when domains is set (the
// Monte-Carlo trials; the annealing's random start draws populations on its own).
void Draw_SA_Configuration(int pattern, int phase, int offset, int nat, bool domains = false);

}  // namespace tarnvale
