// Round trips of control files in a test's own directory: a file read into the model, the model
// written back, the written file read again, and the two models compared field by field through
// a listing of every field the file carries.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "../reader_fixture.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_writer.h"
#include "base/run_arrays.h"
#include "base/run_statistics.h"

namespace tarnvale::testing_support {

// Every field of the model that a control file carries, one "name value" per line, each real
// with `digits` significant digits (9 tell every single-precision value apart).
std::string Model_Listing(int digits = 7);

class Writer_Round_Trip : public Work_Directory {
 protected:
  void SetUp() override {
    Work_Directory::SetUp();
    Run_Statistics.Chi2_Current = 0.0f;
  }
  // Reads the text as code.pcr, writes the model back, reads that and writes again: the two
  // models and the two written texts must agree. Returns the first written text.
  std::string Round_Trip(const std::string& code, const std::string& text);
  // Reads the text, changes the model, writes it: the changed model must come back from the
  // written file field by field, and a second write give the same bytes.
  std::string Round_Trip_Changed(const std::string& code, const std::string& text, const std::function<void()>& change);
};

}  // namespace tarnvale::testing_support
