// The pieces of the annealing loop that hold no model: the check of the control values, the
// trial value of a move inside its limits, the Metropolis rule, the step adaptation, the
// acceptance of a temperature step, the best-configuration list, the domain-population move and
// the integrated-intensity cost of a range of slots.
#pragma once

#include <array>
#include <string>

#include "model/pcr_phase_model.h"
#include "system/one_based.h"

namespace tarnvale {

inline constexpr int SA_Max_Solutions = 10;           // room of the best list (columns of SOLUC)
inline constexpr float SA_Empty_Cost = 9.9999E34f;    // cost of an empty entry of the best list
inline constexpr float SA_Filled_Below = 9.9999E24f;  // the Monte-Carlo search's empty mark, the lower one
inline constexpr float SA_Exp_Limit = 88.7228f;       // above this Delta/T the move is refused outright

// Checks the control values of an annealing run with nre search parameters. Returns the refusal
// message ("" when the run can go on), and in refused (when given) the value it refuses, or
// nullptr for a refusal of no one value. An Nsolu above the list's room is set to it, and note
// then says so (else note is left empty).
std::string Check_SA_Controls(PCR_Run_Settings_Type& s, int nre, std::string& note, const void** refused = nullptr);

// The trial value x + (2u - 1) step, clamped to [lo, hi] (bound 0) or wrapped once by the range.
float SA_Trial_Value(float x, float step, float u, float lo, float hi, int bound);

// exp(-delta / t) for an uphill move (1 for delta <= 0, 0 when delta / t > SA_Exp_Limit).
float Metropolis_Probability(float delta, float t);
// The rule itself: a downhill move is accepted without a draw; an uphill one draws one uniform
// number of the seeded generator and is accepted when it falls below the probability.
bool Metropolis_Accept(float delta, float t);

// The step after a temperature step in which the parameter was accepted in `accepted` of `nc`
// cycles: widened above 60 %, narrowed below 40 % (factor c = 2), never above range.
float Adapt_SA_Step(float step, int accepted, int nc, float range);

// Acceptances of a temperature step, in percent: of all trials (moves and switches together)
// and of the real/imaginary switches alone, each over its own trials (0 with no trials).
struct SA_Acceptance {
  float All = 0.0f;
  float Switches = 0.0f;
};
SA_Acceptance SA_Step_Acceptance(int accepted_moves, int move_trials, int accepted_switches, int switch_trials);

// The best list: costs 1..Nsolu ascending and column s of SOLUC per entry. Insert shifts the
// entries from position on down by one (the last one is lost) and writes the given values of
// the search parameters (values[np], np = 1..nparam) into column position.
struct SA_Best_List {
  int Nsolu = 1;
  quellix::Slot_Vector<float> Cost{SA_Max_Solutions, SA_Empty_Cost};
  void Clear(int nsolu);
  // Entries that hold a configuration (cost below both searches' empty marks).
  int Filled() const;
  void Insert(int position, float cost, const quellix::Slot_Vector<float>& values, int nparam);
};

// The move of a magnetic-domain population by step, compensated by the population u of the
// domain that takes up the difference (multiplier m of the moved item): the step halves until
// u - m step lies in [0, 1]. When u is itself outside [0, 1] no step passes: the move is refused
// with step 0. Returns the corrected flag (-1 when the step changed, else 0); the caller adds
// m step to the moved item and takes it from the compensating one.
int SA_Domain_Step(float u, float m, float& step);

// Observations of an integrated-intensity cost over slots start down to end (1-based arrays):
// the calculated intensity of a slot is scale(slot) CORR FF; a group closes on a slot whose
// FOBS >= 0. Weights by Iwg as the chi-squared cost takes them.
struct SA_Intensity_Data {
  const float* FOBS = nullptr;
  const float* SIGM = nullptr;
  const float* Calc = nullptr;  // scale x CORR x FF of each slot
  const int* ICOD = nullptr;
  const float* Stl = nullptr;  // sin(theta)/lambda of each slot
  int Start = 0, End = 0;
  int Iwg = 0;
  float Constant_Variance = 1.0f;  // Iwg 1
  quellix::Slots<float, 6> W{};    // w1..w6 of Iwg 3
};
// The R-factor 100 sum|Fo - Fc| / sum_obs, or (chi2) sum q (Fo - Fc)^2 / sigma^2 / (nobs - npar).
// A denominator of the chi-squared <= 0 is taken as 1 and flagged in *denominator_flag.
float SA_Intensity_Cost(const SA_Intensity_Data& d, float sum_obs, bool chi2, int nobs, int npar,
                        bool* denominator_flag = nullptr);
// The sigma^2 of one group by Iwg (and q, the sin(theta)/lambda weight of Iwg 3).
float SA_Group_Variance(int iwg, float fobs, float calc, float sigm, float stl, float constant,
                        const quellix::Slots<float, 6>& w, float& q);

}  // namespace tarnvale
