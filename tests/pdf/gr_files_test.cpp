// The observed G(r) readers (PDFgui, XYSIGMA, plain columns): the points kept, the grid taken
// from them, estimated deviations, and the files they refuse; the limits of a model.
#include <gtest/gtest.h>

#include <cmath>

#include "pelgrin_model.h"

namespace {

using namespace pelgrin_test;
using namespace pelgrin;

// n lines "r G [sigma]" from r0 with step dr, G = sin(r).
std::string Points(int n, double r0, double dr, bool sigma, double sig = 0.01) {
  std::string s;
  char line[80];
  for (int i = 0; i < n; ++i) {
    const double r = r0 + i * dr;
    if (sigma) std::snprintf(line, sizeof line, "%.4f %.6f %.4f\n", r, std::sin(r), sig);
    else std::snprintf(line, sizeof line, "%.4f %.6f\n", r, std::sin(r));
    s += line;
  }
  return s;
}

struct Reader_Case {
  const char* name;
  std::string format, data;
  float rmin, rmax;
  bool ok;
  int npts;
  float first, step;
};

TEST(PelgrinGrFiles, ReadersKeepTheRangeAndTakeTheGridFromThePoints) {
  const std::vector<Reader_Case> cases = {
      // PDFgui four-column: the range kept, ends included; grid from the points.
      {"pdfgui4", "pdfgui",
       "# header\n##### start data\n#L r G dr dG\n" +
           [] {
             std::string s;
             char line[80];
             for (int i = 0; i < 100; ++i) {
               std::snprintf(line, sizeof line, "%.3f %.5f 0.0 0.02\n", 1.0 + 0.01 * i, std::sin(1.0 + 0.01 * i));
               s += line;
             }
             return s;
           }(),
       1.2f, 1.5f, true, 31, 1.2f, 0.01f},
      // Two columns from the file's start when no header end is found.
      {"pdfgui2", "pdfgui", Points(60, 0.5, 0.02, false), 0.5f, 2.0f, true, 60, 0.5f, 0.02f},
      {"xysigma", "xysigma", "! G(r)\n" + Points(40, 1.0, 0.05, true), 0.0f, 10.0f, true, 40, 1.0f, 0.05f},
      {"xysigma_two", "xysigma", "! G(r)\n" + Points(40, 1.0, 0.05, false), 0.0f, 10.0f, true, 40, 1.0f, 0.05f},
      // XYSIGMA keeps the range too, ends included: every point of the file was taken.
      {"xysigma_range", "xysigma", "! G(r)\n" + Points(40, 1.0, 0.05, true), 1.2f, 1.5f, true, 7, 1.2f, 0.05f},
      {"xysigma_short", "xysigma", "! G(r)\n" + Points(29, 1.0, 0.05, true), 0.0f, 10.0f, false, 0, 0, 0},
      {"columns", "columns", "# r G s\nr G sigma\n" + Points(100, 0.5, 0.01, true), 0.7f, 1.0f, true, 31, 0.7f, 0.01f},
      {"columns_tabs", "columns",
       "r\tG\n" +
           [] {
             std::string s = Points(50, 0.5, 0.01, false);
             for (char& c : s)
               if (c == ' ') c = '\t';
             return s;
           }(),
       0.5f, 1.0f, true, 50, 0.5f, 0.01f},
      // Refused: a grid with a gap, points without a deviation, a range without points.
      {"gap", "xysigma", "! G\n" + Points(20, 1.0, 0.05, true) + Points(20, 3.0, 0.05, true), 0.0f, 10.0f, false, 0, 0,
       0},
      {"zero_sigma", "xysigma", "! G\n" + Points(40, 1.0, 0.05, true, 0.0), 0.0f, 10.0f, false, 0, 0, 0},
      {"equal_g", "columns",
       [] {
         std::string s;
         for (int i = 0; i < 40; ++i) s += std::to_string(1.0 + 0.05 * i) + " 2.0\n";
         return s;
       }(),
       0.0f, 10.0f, false, 0, 0, 0},
      {"empty_range", "columns", Points(40, 1.0, 0.05, true), 5.0f, 6.0f, false, 0, 0, 0},
      // A '/' ends a line's numbers: "0.01/2" was a deviation of 0.01, "0.5/2" a G of 0.5.
      {"slash_xysigma", "xysigma",
       "! G\n" + Points(20, 1.0, 0.05, true) + "2.0000 0.909297 0.01/2\n" + Points(19, 2.05, 0.05, true), 0.0f, 10.0f,
       false, 0, 0, 0},
      {"slash_pdfgui", "pdfgui", Points(30, 0.5, 0.02, false) + "1.1000 0.5/2\n" + Points(29, 1.12, 0.02, false), 0.5f,
       2.0f, false, 0, 0, 0},
      {"slash_columns", "columns",
       Points(20, 1.0, 0.05, true) + "2.0000 0.909297 0.01/2\n" + Points(19, 2.05, 0.05, true), 0.0f, 10.0f, false, 0,
       0, 0},
  };
  for (const Reader_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Fresh_Folder(std::string("reader_") + c.name);
    Write(dir / "data.gr", c.data);
    PDF_Patterns.Resize(1, PDF_Pattern_Type{});
    Pattern_Active.Resize(1, 1);
    N_Patterns = 1;
    PDF_Pattern_Type& p = PDF_Patterns[1];
    p.Pdf_File = (dir / "data.gr").string();
    p.Rmin = c.rmin;
    p.Rmax = c.rmax;
    bool ok = false;
    if (c.format == "pdfgui") {
      Read_PDF_Pattern_PDFgui(p, p.Rmin, p.Rmax, ok);
    } else if (c.format == "xysigma") {
      Read_PDF_Pattern_XYSigma(p, ok);
    } else {
      int rows = 0, cols = 0;
      Read_Column_Data_File(p.Pdf_File, Column_Data, rows, cols, ok);
      if (ok) ok = Prepare_Ascii_Pattern(1, rows, cols);
    }
    ASSERT_EQ(ok, c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(p.Npts, c.npts);
    EXPECT_NEAR(p.Rmin, c.first, 1e-5);
    EXPECT_NEAR(p.Step, c.step, 1e-5);
    EXPECT_NEAR(p.Rmax, c.first + c.step * static_cast<float>(c.npts - 1), 1e-4);
    for (int i = 0; i < p.Npts; ++i) {
      EXPECT_GT(p.Sigma[i], 0.0f);
      EXPECT_NEAR(p.Y[i], std::sin(p.X[i]), 1e-4);
    }
  }
}

TEST(PelgrinGrFiles, PlainColumnsKeepTheInactiveSwitchAndCalculationsUseOnlyTheFirstPattern) {
  const fs::path dir = Fresh_Folder("columns_inactive");
  Write(dir / "a.dat", Points(40, 1.0, 0.05, true));
  PDF_Patterns.Resize(1, PDF_Pattern_Type{});
  Pattern_Active.Resize(1, 0);
  N_Patterns = 1;
  PDF_Patterns[1].Pdf_File = (dir / "a.dat").string();
  PDF_Patterns[1].Rmin = 0.0f;
  PDF_Patterns[1].Rmax = 5.0f;
  int rows = 0, cols = 0;
  bool ok = false;
  Read_Column_Data_File(PDF_Patterns[1].Pdf_File, Column_Data, rows, cols, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(rows, 40);
  EXPECT_EQ(cols, 3);
  ASSERT_TRUE(Prepare_Ascii_Pattern(1, rows, cols));
  EXPECT_FALSE(Pattern_Active[1]);
  // A calculation: the first pattern's grid, the later patterns out of it.
  const std::string ni = "PHASE_1 1.0\nCELL 3.524 3.524 3.524 90 90 90\nSPGR F m -3 m\nATOM Ni1 Ni 0 0 0 0.4 1.0\n";
  ASSERT_TRUE(Load_Model("calc_two", "PATTERN_1 1\nPDF_RANGE 0.0 0.001 0.5\nPATTERN_2 1\n" + ni));
  Make_Calc_Grid("base");
  EXPECT_EQ(PDF_Patterns[1].Npts, 1991);
  EXPECT_FLOAT_EQ(PDF_Patterns[1].Rmin, 0.1f);
  EXPECT_FALSE(Pattern_Active[2]);
  EXPECT_EQ(PDF_Phases[1].Pairs_File, "base_pairs.lst");
}

TEST(PelgrinGrFiles, ModelLimitsAndTheOrigin) {
  const std::string ni = "PHASE_1 1.0\nCELL 3.524 3.524 3.524 90 90 90\nSPGR F m -3 m\nATOM Ni1 Ni 0 0 0 0.4 1.0\n";
  // 4 x 9 x 9 x 9 cell atoms do not fit the ten bits of a pair key.
  EXPECT_THROW(Load_Model("limit", ni + "SUPCEL 9 9 9 n\n"), Program_Stopped);
  // A grid point at r = 0 gives G = 0, not a division by zero.
  ASSERT_TRUE(Load_Model("origin", "PDF_RANGE 0.0 0.01 5.0\n" + ni));
  Set_Radiation_Type();
  PDF_Pattern_Type& p = PDF_Patterns[1];
  p.Npts = 501;
  Allocate_PDF_Pattern(p);
  for (int i = 0; i < p.Npts; ++i) p.X[i] = 0.01f * static_cast<float>(i);
  Compute_Molecular_PDF(1, 1, p);
  EXPECT_EQ(p.Ycalc[0], 0.0f);
  for (int i = 0; i < p.Npts; ++i) EXPECT_TRUE(std::isfinite(p.Ycalc[i]));
}

}  // namespace
