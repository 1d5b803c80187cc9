// The model function of the least-squares fit: a trial parameter vector becomes model values,
// the engine steps the refined kinds of quantity need are re-run, the spectrum is brought onto
// the observed abscissae when there are aberrations, and the residuals are formed; full
// evaluations keep the progress listing.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "system/one_based.h"

namespace stavel {

struct Fit_State {
  quellix::Slots<float, 300> x_prev{};   // per parameter, the last full evaluation's vector
  quellix::Slots<float, 300> shift{};    // per parameter
  quellix::Slots<float, 300> new_val{};  // one per occurrence
  int n_improved = -1;
  float best_chi2 = 1.0e35f;
  float chi2_cur = 1.0e35f;
  float r_factor = 0.0f;
  bool engine_failed = false;  // an engine step failed: the fit was stopped
  std::string input_file;      // named by the engine's messages
  std::ostream* listing = nullptr;
  int nprint = 0;
  int broad_type = -1;  // the engine's profile kind at the start of the fit (-1: not kept)
  // Spline work arrays of the resampling, sized once.
  std::vector<float> t, y, y2;
};

extern Fit_State Fit;

void Reset_Fit_State();

// The least-squares model function: iflag 1 a full evaluation, 2 a Jacobian column, 0 a
// progress report. A failed engine step sets iflag to -1, which stops the fit.
void LM_Model_Function(int m, int n, std::span<const float> x, std::span<float> fvec, int& iflag);

// The engine chain and the residuals for the given occurrence values (1-based); ok is the outcome.
void Evaluate_Model_Pattern(const quellix::Slot_Vector<float>& values, bool& ok);

// The broadened spectrum re-read at the observed abscissae shifted by the zero and the two
// aberration terms (a natural cubic spline through the computed grid).
void Resample_With_Aberrations();

// Without aberrations the spectrum is used point for point: true when the observed abscissae are
// the calculated grid (within a hundredth of a step); otherwise a message and false.
bool Check_Observed_Grid();

}  // namespace stavel
