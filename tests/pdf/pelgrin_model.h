// In-process loading of a keyword file into Pelgrin's model for the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gr_files.h"
#include "pdf_compute.h"
#include "pdf_model.h"
#include "pdf_weights.h"
#include "pelgrin_fixture.h"
#include "run_state.h"
#include "system/units.h"

namespace pelgrin_test {

// Writes the keyword file x.xtd in a fresh folder and reads it into the model, with the
// listing on x_pdf.out; false when the reader reported failure.
inline bool Load_Model(const std::string& folder, const std::string& text) {
  namespace sys = quellix::system;
  const fs::path dir = Fresh_Folder(folder);
  Write(dir / "x.xtd", text);
  sys::Close_All_Units();
  sys::Open_Options out;
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  sys::Open_Unit(pelgrin::Lun_Out, (dir / "x_pdf.out").string(), out);
  pelgrin::Reset_PDF_Model();
  bool ok = false;
  pelgrin::Read_PDF_Input((dir / "x").string(), "XTD", ok);
  return ok;
}

// Loads the model and calculates G(r) of pattern 1, phase 1 on its PDF_RANGE grid.
inline const pelgrin::PDF_Pattern_Type& Calculate(const std::string& folder, const std::string& text) {
  EXPECT_TRUE(Load_Model(folder, text));
  pelgrin::Set_Radiation_Type();
  pelgrin::PDF_Pattern_Type& p = pelgrin::PDF_Patterns[1];
  p.Npts = static_cast<int>(std::lround((p.Rmax - p.Rmin) / p.Step)) + 1;
  pelgrin::Allocate_PDF_Pattern(p);
  for (int m = 0; m < p.Npts; ++m) p.X[m] = p.Rmin + static_cast<float>(m) * p.Step;
  pelgrin::Compute_Molecular_PDF(1, 1, p);
  return p;
}

}  // namespace pelgrin_test
