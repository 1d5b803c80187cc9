// Signed rotation orders, Laue classes and point groups of operator lists.
#include "spacegroups/rotation_classes.h"

#include "math/vector_matrix.h"
#include "math3d/primitives.h"

namespace quellix::spacegroups {

int Find_Rotation_Order(const Mat3i& rotation) {
  const int det = math3d::Determinant_Int3(rotation);
  const int trace = math::Trace_Integer_Matrix(rotation);
  if (det == 1) {
    switch (trace) {
      case 3: return 1;
      case 2: return 6;
      case 1: return 4;
      case 0: return 3;
      case -1: return 2;
      default: return 0;
    }
  }
  if (det == -1) {
    switch (trace) {
      case 1: return -2;
      case 0: return -3;
      case -1: return -4;
      case -2: return -6;
      case -3: return -1;
      default: return 0;
    }
  }
  return 0;
}

}  // namespace quellix::spacegroups
