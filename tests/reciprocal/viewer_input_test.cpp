// The viewer's keyword-file reader on files written by the test: the keywords and their
// defaults, the area detector, the reflection files with their structure factors, measured
// reflections, angle files by geometry, and the failures with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "instrument/psd_detector.h"
#include "messages/message_boxes.h"
#include "scattering/structure_factors.h"
#include "viewer_input.h"

namespace fs = std::filesystem;

namespace {

// Writes keyword files into a temporary directory, runs Read_Viewer_Input on them and inspects the
// global Viewer_Model, the detector settings and the message boxes. The directory is named by
// process id and made once, on first use. read() installs a capturing backend, clears the
// collected texts, sets the input name and restores the console backend afterwards; with() appends
// lines to a fixed five-line structure. Read_Status is 0 after a good read and -1 after a refused
// one.
fs::path dir() {
  static const fs::path d = [] {
    fs::path p = fs::temp_directory_path() / ("sp44_viewer_" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return d;
}

std::string write(const std::string& name, const std::vector<std::string>& lines) {
  const fs::path p = dir() / name;
  // The stream closes when write returns, so the text is written out before the reader opens the
  // file.
  std::ofstream out(p);
  for (const auto& l : lines) out << l << "\n";
  return p.string();
}

std::vector<std::string> boxes;

void read(const std::vector<std::string>& xtd) {
  auto backend = quellix::messages::Console_Backend();
  backend.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view text) {
    boxes.emplace_back(text);
  };
  quellix::messages::Set_Message_Backend(backend);
  boxes.clear();
  reciprocal::Viewer_Model.Input_File_Name = write("model.xtd", xtd);
  reciprocal::Read_Viewer_Input();
  quellix::messages::Set_Message_Backend(quellix::messages::Console_Backend());
}

const std::vector<std::string> Structure = {"TITLE  NaCl for the viewer", "CELL 5.64 5.64 5.64 90 90 90",
                                            "SPGR F m -3 m", "ATOM Na1 Na 0 0 0 0.6 0.020833",
                                            "ATOM Cl1 Cl 0.5 0.5 0.5 0.8 0.020833"};

std::vector<std::string> with(std::vector<std::string> extra) {
  std::vector<std::string> all = Structure;
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}

}  // namespace

TEST(ViewerInput, KeywordsAndDefaults) {
  read(with({"CELL 4 5 6 90 90 90", "CELL 7 8 9 90 100 90", "CELL 1 1 1 90 90 90", "D_MIN 2.0", "DMIN 3.0",
             "LAMBDA 0.7 0.1", "RADIATION Neutrons", "psd_data", "! detector", "nh_nv_pixels 512 128",
             "name_inst  A long instrument name", "pixel_mm_hv 1.0 2.0"}));
  auto& m = reciprocal::Viewer_Model;
  ASSERT_EQ(m.Read_Status, 0) << (boxes.empty() ? "" : boxes[0]);
  EXPECT_EQ(m.Model_Title, "NaCl for the viewer");
  // The structure's own cell comes first and two more are kept; the fourth CELL line, 1 1 1, is
  // dropped.
  EXPECT_EQ(m.N_Cells, 3);
  EXPECT_FLOAT_EQ(m.Cells[1].Lengths[0], 4.0f);
  EXPECT_FLOAT_EQ(m.Cells[2].Angles[1], 100.0f);
  // D_MIN holds against the later DMIN line, and the limits follow as 1 / 2.0 = 0.5.
  EXPECT_FLOAT_EQ(m.D_Min, 2.0f);
  EXPECT_FLOAT_EQ(m.XYZ_Limits[3], 0.5f);
  EXPECT_FLOAT_EQ(m.Wavelength, 0.7f);
  EXPECT_EQ(m.Radiation_Code, "NUC");
  const auto& d = quellix::instrument::Psd_Detector;
  EXPECT_EQ(d.Nh, 512);
  EXPECT_EQ(d.Nv, 128);
  // The instrument name is cut to 12 characters.
  EXPECT_EQ(d.Name_Inst, "A long instr");
  EXPECT_FLOAT_EQ(d.Agap, 2.0f);
  EXPECT_FLOAT_EQ(d.Radius, 764.0f);
  // Generated reflections reach d = D_Min, not D_Min / 2, and carry |F|.
  ASSERT_GT(m.Obs_Reflections.Nref, 0);
  // The factors have to be set before Calc_Structure_Factors_Full, and for the same radiation as
  // in the file, or the comparison values would differ.
  quellix::scattering::Set_Scattering_Factors(m.Atoms, "NUC");
  for (const auto& r : m.Obs_Reflections.Ref) {
    // S is 1/(2d), so d = 2 gives the limit 0.25; the factor 1.0001 allows for rounding.
    ASSERT_LE(r.S, 0.5f / m.D_Min * 1.0001f);
    float f2 = 0.0f;
    quellix::scattering::Calc_Structure_Factors_Full("S", "N", r.H, r.S * r.S, m.Atoms, m.Space_Group, f2);
    // f2 is |F| squared. The 1 in the tolerance keeps it above zero for reflections whose
    // structure factor vanishes.
    ASSERT_NEAR(r.Fc, std::sqrt(f2), 1e-4f * (1.0f + std::sqrt(f2)));
  }

  // A second read without the extra keywords must bring back the defaults rather than keep values
  // of the first.
  read(Structure);
  EXPECT_EQ(m.Read_Status, 0);
  EXPECT_EQ(m.N_Cells, 1);
  EXPECT_FLOAT_EQ(m.D_Min, 1.0f);
  EXPECT_FLOAT_EQ(m.XYZ_Limits[0], -1.0f);
  EXPECT_FLOAT_EQ(m.Wavelength, 1.54056f);
  EXPECT_EQ(m.Radiation_Code, "XRA");
  EXPECT_EQ(m.Diff_Geometry, -1);
}

TEST(ViewerInput, ReflectionFiles) {
  // Five-item lines get a calculated Fc, while six-item lines give it as the fifth item, here 9.0.
  // The index too large for an int, the fractional index, the lines that are too short and the
  // empty line are passed over, which leaves three of eight.
  const std::string hkl = write("obs.hkl", {"2 0 0 10.0 0.5", "1 1 1 4.0 9.0 0.3", "bad line", "2 2",
                                            "299999999999999999 0 0 10.0 0.5", "0.5 0 0 1.0 0.1", "4 2 0 3.0 0.2", ""});
  // Four items are needed, so the lines of three and five are skipped; a fractional index is
  // accepted here, unlike in the HKLFIL file.
  const std::string ref = write("meas.ref", {"1 0 0", "1 0 0 55.0", "0.5 0 1 66.0", "1 2 3 4 5"});
  const std::string ang = write("angles.dat", {"10.0 2.0 30.0", "20.0 4.0 40.0"});
  read(with({"HKLFIL " + hkl, "REFFIL " + ref, "DIFGEOM 3", "ANGFIL " + ang, "WAVE 0.84"}));
  auto& m = reciprocal::Viewer_Model;
  ASSERT_EQ(m.Read_Status, 0) << (boxes.empty() ? "" : boxes[0]);
  ASSERT_EQ(m.Obs_Reflections.Nref, 3);  // lines of other counts or without whole indices are skipped
  EXPECT_EQ(m.Obs_Reflections.Ref[2].H, (quellix::Vec3i{4, 2, 0}));
  EXPECT_FLOAT_EQ(m.Obs_Reflections.Ref[1].Fc, 9.0f);  // given in the file
  quellix::scattering::Set_Scattering_Factors(m.Atoms, "XRA", 0.84f);
  float f2 = 0.0f;
  const auto& r0 = m.Obs_Reflections.Ref[0];
  quellix::scattering::Calc_Structure_Factors_Full("S", "X", r0.H, r0.S * r0.S, m.Atoms, m.Space_Group, f2);
  EXPECT_NEAR(r0.Fc, std::sqrt(f2), 1e-4f * std::sqrt(f2));  // |F|, not |F|^2
  EXPECT_FLOAT_EQ(r0.SFo, 0.5f);
  ASSERT_EQ(m.N_Measured, 2);
  // Measured reflections and angle records count from 1, unlike Obs_Reflections.Ref, so [2] is the
  // second accepted line.
  EXPECT_FLOAT_EQ(m.Measured_Reflections[2].Values[0], 0.5f);
  EXPECT_FLOAT_EQ(m.Measured_Reflections[2].Values[6], 66.0f);
  EXPECT_TRUE(m.Angles_Loaded);
  ASSERT_EQ(m.N_Angle_Records, 2);
  EXPECT_FLOAT_EQ(m.Angle_Records[2].Values[0], 20.0f);
  EXPECT_FLOAT_EQ(m.Angle_Records[2].Values[1], 4.0f);
  EXPECT_FLOAT_EQ(m.Angle_Records[2].Values[2], 40.0f);
}

TEST(ViewerInput, Failures) {
  // Three angles suit geometry 3 in the test above but are refused for geometry 1.
  const std::string ang = write("angles3.dat", {"10.0 2.0 30.0"});
  const std::string empty_ref = write("none.ref", {"1 2 3", "x"});
  struct Case {
    std::vector<std::string> extra;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"CELL 4 5 6 90 90"}, "The number of items for defining the Cell Parameters is wrong"},
      // The second and third cells are checked as the structure's own (line 6 and on: the
      // structure takes five lines).
      {{"CELL 0 5 6 90 90 90"},
       "The Cell Parameters of line 6 make no cell: the cell edge a of 0 angstroms is not a "
       "positive length"},
      {{"CELL 4 5 1e7 90 90 90"},
       "The Cell Parameters of line 6 make no cell: the cell edge c is not a length within 1.0E+06 angstroms"},
      {{"CELL 4 5 6 90 90 90", "CELL 4 5 6 60 60 150"},
       "The Cell Parameters of line 7 make no cell: Bad cell parameters: the three cell angles cannot form a cell"},
      {{"CELL 4 5 6 90 90 200"},
       "The Cell Parameters of line 6 make no cell: Bad cell parameters: the three cell angles cannot form a cell"},
      {{"WAVE 1.5 0.7"}, "Error reading the Wavelength"},
      {{"DETSAMP 1 2"}, "Error reading the Distance between Detector and Sample"},
      {{"DIFGEOM 1 2"}, "Error reading the Diffractometer Geometry"},
      {{"HKLFIL /nonexistent/file.hkl"}, "Reflection file not found. Please check it!"},
      {{"REFFIL " + empty_ref}, "No valid reflections information could be read for " + empty_ref},
      {{"ANGFIL " + ang}, "Diffractometer Geometry not known!"},
      {{"DIFGEOM 1", "ANGFIL " + ang}, "Error reading the angles for (4C+0D)"},
      {{"ELDFIL /nonexistent/planes.txt"}, "Electron diffraction file not found. Please check it!"},
      {{"D_MIN -1"}, "The resolution D_MIN must be positive"},
  };
  for (const Case& c : cases) {
    read(with(c.extra));
    EXPECT_EQ(reciprocal::Viewer_Model.Read_Status, -1) << c.message;
    // A failure is reported once, with no follow-on boxes; the ASSERT also guards the access to
    // boxes[0].
    ASSERT_EQ(boxes.size(), 1u) << c.message;
    EXPECT_EQ(boxes[0], c.message);
  }
  // A generated list beyond what the reader takes (a 5.64 x 546 x 564 cell at 1.5 angstrom
  // holds about two million reflections).
  reciprocal::Max_Generated_Reflections = 1.0e6;
  std::vector<std::string> big = Structure;
  // Replaces the structure's own CELL line. The volume is about 1.74e6 cubic angstroms; times 4.19
  // / (1.5 * 1.5 * 1.5) that is about 2.16e6 nodes, above the lowered limit of 1.0e6.
  big[1] = "CELL 5.64 546. 564. 90 90 90";
  big.push_back("D_MIN 1.5");
  read(big);
  EXPECT_EQ(reciprocal::Viewer_Model.Read_Status, -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Number of estimated reflections is too large!");
  // The limit is a global, so it is raised again for later reads.
  reciprocal::Max_Generated_Reflections = 5.0e6;
  // A name of blanks is refused as well, with no file written for it.
  reciprocal::Viewer_Model.Input_File_Name = "   ";
  reciprocal::Read_Viewer_Input();
  EXPECT_EQ(reciprocal::Viewer_Model.Read_Status, -1);
}
