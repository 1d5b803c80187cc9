// The engine's console dialogues (the intensity at chosen reciprocal points, the intensity
// integrated along l between chosen limits) and two small operations: the test for a sharp spot
// along a rod and a file name with a new suffix. The program's run modes do not start them.
#pragma once

#include <iostream>
#include <string>

#include "rod_integration.h"

namespace stavel {

// Asks for h, k, l and lists the angle, spacing, layer form factors, wavefunctions and the
// intensity, until the answer to "Another point? (y/n)" is not y. ok false after a failed
// calculation or when the input ends before a point was given.
void POINT(bool& ok, std::istream& in = std::cin);

// The dialogue of integrals along l: adaptive or fixed quadrature, then one interval at a time.
// The end of the input ends the dialogue (ok false when it ends before an interval was done).
void Run_L_Integration(bool& ok, std::istream& in = std::cin);

// One interval: asks for h, k, l0, l1 until they are usable, integrates and writes the result.
void Integrate_Along_L(Rod_Integrator integrator, bool& ok, std::istream& in = std::cin);

// Whether the intensity along the rod (h, k) rises to a sharp spot: the first l (in steps d_l
// from 0) with an intensity of at least 1e-4 against a point a little further along.
bool Test_Sharp_Spot(int h, int k, double d_l);

// The name before its first "." (else its first blank; else its first 30 characters when it has
// 31 or more), then "." and the suffix up to its first blank.
std::string Make_Suffixed_Name(const std::string& name, const std::string& suffix);

}  // namespace stavel
