// Existence probabilities of the layer types, explicit and random layer sequences, the
// layer-pair factors and the binary digits of the finite-crystal exponent.
#pragma once

#include <cstdint>
#include <functional>

#include "engine_state.h"

namespace stavel {

// Solves g_i = sum_j alpha(i, j) g_j with sum g = 1 into layer_prob. Refuses more layer types
// than the engine holds and probabilities whose system is singular (a reducible stacking).
bool GET_G();

// Completes stack_sequence up to nint(l_cnt) layers, drawing every empty position from the
// stacking probabilities (the first from the existence probabilities).
bool GETLAY();

// Seed of the generator of GETLAY (the system clock unless a source is installed).
void Set_Sequence_Seed_Source(std::function<std::uint64_t()> source);

// A uniform deviate in (0, 1) of the sequence generator.
double Draw_Sequence_Deviate();

// Every pair_factor entry of the n_layers block becomes 0.999.
void Set_Layer_Pair_Factors();

// Binary digits of trunc(x) into pow_bits and n_pow_digits; false beyond ten digits.
bool BINPOW(float x);

// Random stacking probabilities, every column summing to one.
bool Randomize_Stacking_Probabilities();

}  // namespace stavel
