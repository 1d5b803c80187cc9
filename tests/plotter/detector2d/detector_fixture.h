// Shared set-up of the 2-D viewer tests: a fresh viewer state, the numors of the test data
// loaded as the panel loads them, and the reference of the Gaussian-spot numor.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "detector_state.h"
#include "diffractometer/area_detector.h"
#include "instrument/instrument_description.h"
#include "instrument/numor_paths.h"
#include "instrument/sxtal_numors.h"
#include "plotter_state.h"

namespace detector2d_test {

namespace d2 = vistrell::detector2d;
namespace qi = quellix::instrument;
namespace qd = quellix::diffractometer;

inline std::string Data_Dir() { return std::string(TARNVALE_SOURCE_DIR) + "/tests/data/plotter_detector2d"; }
inline std::string Numor_Fixture(const std::string& name) {
  return std::string(TARNVALE_SOURCE_DIR) + "/tests/data/instrument/numors/" + name;
}

inline void Set_Detector(float dist, float gap_w, float gap_h, int nc, int nr, int code) {
  qd::Set_Diffractometer_Settings(&dist, &gap_w, &gap_h, &nc, &nr, &code);
}

// The numor file read into record 1 of the list and shown, its UB and wavelength made current.
inline void Load_Single_Numor(const std::string& path, const std::string& instrument) {
  d2::Detector2D_State& d = d2::Detector_State();
  const int zero = 0;
  qi::Allocate_SXTAL_Numors(1, &zero, &zero, &zero, d.SXTAL_Numors);
  qi::Reset_Instrm_Data_Error();
  qi::Read_SXTAL_Numor(path, instrument, d.SXTAL_Numors[0]);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  d.N_Numors = 1;
  d.Current_Numor_Index = 1;
  d.Current_Numor = d.SXTAL_Numors[0].numor;
  d.Last_Frame = d.SXTAL_Numors[0].n_frames;
  d.Current_Frame = 1;
  quellix::Mat3f ub{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ub[i][j] = d.SXTAL_Numors[0].ub[i][j];
  qi::Combine_UB_Setting_Matrices(d.SXTAL_Numors[0].wavelength, ub, nullptr);
}

// "key values..." lines of the spot reference; the volume after its "volume" line.
struct Spot_Reference {
  std::map<std::string, std::vector<double>> rows;
  std::vector<double> volume;

  const std::vector<double>& operator[](const std::string& key) const { return rows.at(key); }
};

inline Spot_Reference Read_Spot_Reference() {
  Spot_Reference ref;
  std::ifstream in(Data_Dir() + "/spot_reference.txt");
  std::string line;
  bool volume = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    if (volume) {
      double v;
      while (s >> v) ref.volume.push_back(v);
      continue;
    }
    std::string key;
    s >> key;
    if (key == "volume") {
      volume = true;
      continue;
    }
    double v;
    while (s >> v) ref.rows[key].push_back(v);
  }
  return ref;
}

class Detector2D_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    d2::Reset_Detector_State();
    vistrell::Reset_Plotter_State();
    qi::Reset_Instrm_Data_Error();
  }
};

}  // namespace detector2d_test
