// Twin laws of a reduction run: the TWIN block, its listing and the indices of every domain.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "math/small_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace sorbane {

struct Twin_Law_Type {
  bool read = false;  // the block ended with TWIN_end or the end of the file
  std::string name;
  int type = 0;
  int N = 0;                      // number of domain matrices
  std::vector<quellix::Mat3f> D;  // D[n-1]: matrix of domain n, the final direct one once prepared
  std::vector<quellix::Mat3f> Dinv;
  std::vector<quellix::Vec3f> axis;
  std::vector<float> angle;
  bool has_T = false;
  quellix::Mat3f T{};
  bool has_UB = false;
  quellix::Mat3f UB{}, UBinv{};
  std::string machine;
  bool has_spg = false;
  std::string spg_symbol;
  float lambda = 0.0f;
  int geometry = 0;
};

// Reads the block after a TWIN line, up to TWIN_end. Reading errors end the block without the read
// flag, with an error message on the screen.
void Read_Twin_Law(std::istream& in, Twin_Law_Type& twin);

// Lists the law and prepares the final direct and inverse matrices (nothing without the read flag).
void Report_Twin_Law(std::ostream& lst, const quellix::metrics::Cell_Type* cell, Twin_Law_Type& twin);

// Indices of every domain for the reflection h and one flag per domain: 1 contributes, 0 does not,
// -1 forbidden in the domains' space group. angles: 2theta, ang2, ang3, ang4, or null.
void Get_Domain_Indices(const Twin_Law_Type& twin, const quellix::Vec3f& h, std::vector<quellix::Vec3f>& hn,
                        std::vector<int>& flags, const float* angles, const quellix::spacegroups::Spg_Type* domain_spg);

// 2theta, theta, chi and phi of h for the UB matrix in the normal four-circle geometry (code 0).
void Calc_Four_Circle_Angles(const quellix::Mat3f& UB, const quellix::Vec3f& h, float lambda, int geometry, float& tth,
                             float& theta, float& chi, float& phi);

}  // namespace sorbane
