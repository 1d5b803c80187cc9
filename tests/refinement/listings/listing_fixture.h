// A small run for the cycle-listing and plot-file tests: the model at its defaults, run arrays
// for a few patterns, and the run's listing, summary, results and plot units on files of the
// test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "system/units.h"

namespace tarnvale::testing {

inline void Make_Listing_Run(int patterns = 1, int max_reflections = 200, int max_points = 500, int max_params = 40) {
  Init_PCR_Defaults();
  Reset_Setup_State();
  PCR.NPATT = patterns;
  PCR.Nph = 1;
  Run_Dimensions.MaxPOINT = max_points;
  Run_Dimensions.MaxREFLX = max_reflections;
  Run_Dimensions.MaxPARAM = max_params;
  Run_Dimensions.MaxOVERL = 50;
  Allocate_Dynamic_Arrays(PCR.NPATT);
}

// The units given, each on a file of its own; Text(unit) closes the unit and returns its text.
class Unit_Files {
 public:
  explicit Unit_Files(std::vector<int> units = {2, 7, 8}) : units_(std::move(units)) {
    for (int unit : units_) {
      const std::string path = quellix::testing_support::Unique_Temp_Path("listing_unit" + std::to_string(unit));
      paths_[unit] = path;
      quellix::system::Open_Unit(unit, path, {quellix::system::File_Status::Replace});
    }
  }
  ~Unit_Files() {
    for (int unit : units_) quellix::system::Close_Unit(unit);
    for (const auto& [unit, p] : paths_) std::filesystem::remove(p);
  }
  std::string Text(int unit) {
    quellix::system::Close_Unit(unit);
    std::ifstream in(paths_.at(unit));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Lines(int unit) {
    std::vector<std::string> lines;
    std::istringstream in(Text(unit));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::vector<int> units_;
  std::map<int, std::string> paths_;
};

}  // namespace tarnvale::testing

namespace tarnvale::testing {

// The lines of a section of the reference table made by scripts/reference/make_listing_reference.py: the
// header line "KIND NAME ..." and the lines up to the next header.
struct Reference_Section {
  std::vector<std::string> header;  // the header's words
  std::vector<std::string> lines;
};

inline std::vector<Reference_Section> Reference_Sections(const std::string& kind) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_listings/listing_reference.txt");
  std::vector<Reference_Section> out;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "rfactor" || first == "filter" || first == "ueigen") {
      inside = first == kind;
      if (inside) {
        out.push_back({});
        out.back().header.push_back(first);
        for (std::string w; words >> w;) out.back().header.push_back(w);
      }
      continue;
    }
    if (inside) out.back().lines.push_back(line);
  }
  return out;
}

}  // namespace tarnvale::testing
