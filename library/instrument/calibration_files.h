// Detector calibration files of the powder instruments KA7, KC7, KD7 and KL7: the angular
// position of each detector, the efficiency of each point along it and which points are used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quellix::instrument {

struct Calibration_Detector_Type {
  std::string name;  // "KA7", "KC7", "KD7" or "KL7"
  int n_det = 0;
  int n_points_det = 0;
  std::vector<float> pos_x;          // n_det angles in degrees
  std::vector<float> effic;          // (n_points_det, n_det), point fastest
  std::vector<std::uint8_t> active;  // (n_points_det, n_det), 1 = point used

  bool allocated() const { return !pos_x.empty(); }
  // Point p of detector d, both from 0.
  float& efficiency(int p, int d) { return effic[p + n_points_det * d]; }
  float efficiency(int p, int d) const { return effic[p + n_points_det * d]; }
  bool is_active(int p, int d) const { return active[p + n_points_det * d] != 0; }
  void set_active(int p, int d, bool on) { active[p + n_points_det * d] = on ? 1 : 0; }
};

// True once a calibration reader has finished without error; false from the start of every reader.
inline bool Calibration_Read = false;
// KL7: the cells (from 0) in order of increasing position, set by the KL7 reader only.
inline std::vector<int> Calibration_Cell_Order;

// Picks the reader by the instrument name (any case); another name is an error.
void Read_Calibration_File(const std::string& file_name, const std::string& instrument,
                           Calibration_Detector_Type& calibration);
void Read_Calibration_KA7(const std::string& file_name, Calibration_Detector_Type& calibration);
void Read_Calibration_KC7(const std::string& file_name, Calibration_Detector_Type& calibration);
void Read_Calibration_KD7(const std::string& file_name, Calibration_Detector_Type& calibration);
void Read_Calibration_KL7(const std::string& file_name, Calibration_Detector_Type& calibration);

}  // namespace quellix::instrument
