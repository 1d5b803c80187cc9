// Test-side group records: a Spg_Type filled from a Hall symbol the way a build fills it
// (reduced operators, their inversion products, then the centring copies).
#pragma once

#include <string>
#include <vector>

#include "math/vector_matrix.h"
#include "spacegroups/hall_symbol.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/spg_types.h"

namespace testgroups {

// Parses the symbol into work arrays, then builds the operator list in layers: the parsed
// operators, their products with the inversion, and the whole set repeated per centring vector.
// With 4 reduced operators, a centre and 2 centrings, Multiplicity becomes 4 * 2 * 2 = 16.
inline quellix::spacegroups::Spg_Type From_Hall(const std::string& hall) {
  namespace qs = quellix::spacegroups;
  using quellix::Mat3i;
  using quellix::Vec3f;
  std::vector<Mat3i> rot(qs::Max_Work_Operators);
  std::vector<Vec3f> tra(qs::Max_Work_Operators);
  int system = 0, centre_code = 0, index = 0, count = 0, generators = 0;
  std::string symbol;
  Vec3f centre{};
  qs::Parse_Hall_Symbol(system, centre_code, index, count, rot, tra, symbol, centre, generators, hall);
  qs::Spg_Type g;
  g.Hall_Symbol = hall;
  g.Lattice_Type = symbol[1];
  g.Lattice_Symbol = symbol;
  g.Centre_Code = centre_code;
  g.Centre_Coord = centre;
  g.Num_Reduced_Ops = count;
  // The centring count and vectors come from namespace-level variables, not from arguments of the
  // parse call, so they are copied after it and before another symbol is parsed.
  g.Num_Centrings = qs::Current_Num_Centrings;
  g.Centring_Vectors.assign(qs::Current_Centring_Vectors.begin(),
                            qs::Current_Centring_Vectors.begin() + qs::Current_Num_Centrings);
  std::vector<qs::Symmetry_Operator_Type> reduced;
  for (int k = 0; k < count; ++k) reduced.push_back({rot[k], tra[k]});
  if (centre_code != 1) {
    for (int k = 0; k < count; ++k) {
      // A copy is needed because push_back may reallocate the vector being read; the loop stops at
      // count so the products are not inverted again.
      qs::Symmetry_Operator_Type op = reduced[k];
      for (auto& row : op.Rotation)
        for (int& x : row) x = -x;
      // Inversion through a centre c takes x to 2c - x, so Rx + t becomes -Rx + (2c - t). With c =
      // 1/4 and t = 1/2 the new translation is 0.
      for (int c = 0; c < 3; ++c) op.Translation[c] = 2 * centre[c] - op.Translation[c];
      op.Translation = quellix::math::Reduce_Vector_Modulo_One(op.Translation);
      reduced.push_back(op);
    }
  }
  // Operators are stored through this loop alone, so the centring list has to hold the null vector
  // for the uncentred ones to appear. Each vector yields one contiguous block in the order of the
  // reduced list.
  for (const Vec3f& c : g.Centring_Vectors)
    for (qs::Symmetry_Operator_Type op : reduced) {
      for (int i = 0; i < 3; ++i) op.Translation[i] += c[i];
      op.Translation = quellix::math::Reduce_Vector_Modulo_One(op.Translation);
      g.Operators.push_back(op);
      g.Operator_Texts.push_back(qs::Format_Operator_Text(op.Rotation, op.Translation));
    }
  g.Multiplicity = static_cast<int>(g.Operators.size());
  return g;
}

}  // namespace testgroups
