// Signed rotation orders, Laue classes and point groups of operator lists.
#include "spacegroups/rotation_classes.h"

#include <algorithm>

#include "math/vector_matrix.h"
#include "math3d/primitives.h"
#include "spacegroups/point_rotations.h"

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

namespace {

// Counts of the signed orders 1, 2, 3, 4, 6, -1, -2, -3, -4, -6.
struct Order_Counts {
  int n[13] = {};  // index order + 6
  int& operator()(int order) { return n[order + 6]; }
  int operator()(int order) const { return n[order + 6]; }
};

// Signed entry of the first operator of the order among the hexagonal (true) or cubic entries,
// as a position in the operation list of those axes; 0 when there is no such operator.
int First_Position(const Spg_Type& group, int order, bool hexagonal) {
  for (int k = 0; k < group.Num_Reduced_Ops; ++k) {
    const Mat3i& r = group.Operators[k].Rotation;
    if (Find_Rotation_Order(r) != order) continue;
    int f = 0;
    if (hexagonal) {
      Search_Point_Operator(r, 25, 36, f);
      return f < 0 ? -f - 12 : f;
    }
    Search_Point_Operator(r, 1, 24, f);
    return f < 0 ? -f + 24 : f;
  }
  return 0;
}

}  // namespace

void Deduce_Laue_And_Point_Group(const Spg_Type& group, std::string& laue_class, std::string& point_group) {
  laue_class.clear();
  point_group.clear();
  Reset_Error_Symmetry();
  if (group.Num_Reduced_Ops == 0) {
    Set_Symmetry_Error(" No symmetry operators are given");
    return;
  }
  const int n_ops = std::min<int>(group.Num_Reduced_Ops, static_cast<int>(group.Operators.size()));
  Order_Counts N;
  for (int k = 0; k < n_ops; ++k) {
    const int o = Find_Rotation_Order(group.Operators[k].Rotation);
    if (o == 0) {
      Set_Symmetry_Error(" Rotation Not Determined");
      return;
    }
    ++N(o);
  }
  const int c = std::max(n_ops, 0);
  const bool acentric = group.Centre_Code == 1;
  std::string laue, pg;

  if (N(3) + N(-3) == 8) {
    if (c == 12) {
      pg = acentric ? "23" : "m-3";
      laue = "m-3";
    } else if (c == 24) {
      if (!acentric) pg = "m-3m";
      else if (N(4) == 6) pg = "432";
      else if (N(-4) == 6) pg = "-43m";
      laue = "m-3m";
    }
  } else if (N(6) + N(-6) == 2) {
    if (c == 6) {
      if (!acentric) pg = "6/m";
      else if (N(6) == 2) pg = "6";
      else if (N(-6) == 2) pg = "-6";
      laue = "6/m";
    } else if (c == 12) {
      if (!acentric) {
        pg = "6/mmm";
      } else {
        // Twofold axes along a, b, a+b (entries 31..33) make -62m, along the other three -6m2.
        if (N(-6) == 2) {
          const int f = First_Position(group, 2, true);
          pg = f >= 31 && f <= 33 ? "-62m" : "-6m2";
        }
        if (N(6) == 2 && N(2) == 7) pg = "622";
        if (N(6) == 2 && N(-2) == 6) pg = "6mm";
      }
      laue = "6/mmm";
    }
  } else if (N(3) + N(-3) == 2) {
    if (c == 3) {
      pg = acentric ? "3" : "-3";
      laue = "-3";
    } else if (c == 6 && group.Hexagonal_Axes) {
      if (!acentric) {
        // The mirror tells the orientation; a reduced list of the proper rotations holds the
        // twofold axis normal to it instead, whose negative is that mirror.
        int mirror = 0;
        if (N(-2) > 0) mirror = First_Position(group, -2, true);
        else if (N(2) > 0) mirror = First_Position(group, 2, true) - 12;
        // Mirrors at positions 22..24 are normal to the twofold axes 34..36 of 312.
        if (mirror != 0) pg = laue = mirror >= 22 && mirror <= 24 ? "-31m" : "-3m";
      } else if (N(2) == 3) {
        const int f = First_Position(group, 2, true);
        const bool diagonal = f >= 34 && f <= 36;
        pg = diagonal ? "312" : "32";
        laue = diagonal ? "-31m" : "-3m";
      } else if (N(-2) == 3) {
        const int f = First_Position(group, -2, true);
        const bool diagonal = f >= 22 && f <= 24;
        pg = diagonal ? "31m" : "3m";
        laue = diagonal ? "-31m" : "-3m";
      }
    } else if (c == 6) {
      if (!acentric) pg = "-3m";
      else if (N(2) == 3) pg = "32";
      else if (N(-2) == 3) pg = "3m";
      laue = "-3m";
    }
  } else if (N(4) + N(-4) == 2) {
    if (c == 4) {
      if (!acentric) pg = "4/m";
      else if (N(4) == 2) pg = "4";
      else if (N(-4) == 2) pg = "-4";
      laue = "4/m";
    } else if (c == 8) {
      if (!acentric) {
        pg = "4/mmm";
      } else {
        // Mirrors normal to a or b (positions 28, 27) make -4m2, diagonal ones -42m.
        if (N(-4) == 2) {
          const int f = First_Position(group, -2, false);
          pg = f == 27 || f == 28 ? "-4m2" : "-42m";
        }
        if (N(4) == 2 && N(2) == 5) pg = "422";
        if (N(4) == 2 && N(-2) == 4) pg = "4mm";
      }
      laue = "4/mmm";
    }
  } else if (N(2) + N(-2) == 3) {
    if (!acentric) {
      pg = "mmm";
    } else if (N(2) == 3) {
      pg = "222";
    } else if (N(-2) == 2) {
      const int f = First_Position(group, 2, false);
      pg = f == 4 ? "2mm" : f == 3 ? "m2m" : "mm2";
    }
    laue = "mmm";
  } else if (N(2) + N(-2) == 1) {
    if (!acentric) pg = "2/m";
    else if (N(2) == 1) pg = "2";
    else if (N(-2) == 1) pg = "m";
    laue = "2/m";
  } else if (c == 1) {
    pg = acentric ? "1" : "-1";
    laue = "-1";
  }
  // The orientation searches only read the table: what they report is not the caller's failure.
  Reset_Error_Symmetry();
  laue_class = laue;
  point_group = pg;
}

}  // namespace quellix::spacegroups
