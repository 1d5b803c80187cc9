// The 2-D viewer's control-panel logic: zones, instrument list, directory listing, reading a
// numor range, search, texts, UB text, zoom, read-out, drawn zone, contour key and surface.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "detector_fixture.h"
#include "detector_panel.h"
#include "detector_volume.h"
#include "series_grid.h"

namespace detector2d_test {
namespace {

namespace fs = std::filesystem;

// A scratch directory that the listing may enter; the working directory is restored after.
class Listing_Test : public Detector2D_Test {
 protected:
  // The base fixture's set-up runs first, and the data directory is set after it so that the
  // listing looks in the scratch directory.
  void SetUp() override {
    Detector2D_Test::SetUp();
    cwd = fs::current_path();
    // Process id and test name together keep test processes running side by side out of each
    // other's directory.
    dir = fs::temp_directory_path() / ("detector2d_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left by a broken run under the same process id would add files to the counts
    // expected below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    qi::Instrm_Data_Directory = dir.string() + "/";
  }
  // List_Numor_Files makes the data directory the working directory, so the test must step out of
  // it before deleting it.
  void TearDown() override {
    fs::current_path(cwd);
    fs::remove_all(dir);
  }
  // The stream is a temporary, closed at the end of the statement, so the file is complete on disk
  // when Touch returns.
  void Touch(const std::string& name) { std::ofstream(dir / name) << "x\n"; }
  fs::path cwd, dir;
};

TEST_F(Detector2D_Test, ViewZonesGiveAndTakeOnlyTheValuesAsked) {
  d2::Reset_View_Zone(2);
  float x1 = 0.1f, y2 = 0.8f, zmax = 50.0f;
  // Values pass through optional pointers: a field left out is null and its stored value stays as
  // it was. Here two area and plot edges and z_max change, the rest keep what Reset_View_Zone gave
  // them.
  d2::Set_View_Zone(2, {.area_x1 = &x1, .plot_y2 = &y2, .z_max = &zmax});
  // Minus one is none of the expected results, so a value that Get_View_Zone failed to write would
  // show.
  float a = -1, b = -1, c = -1, e = -1, z0 = -1;
  d2::Get_View_Zone(2, {.area_x1 = &a, .area_x2 = &b, .plot_y1 = &e, .plot_y2 = &c, .z_min = &z0});
  EXPECT_EQ(a, 0.1f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(c, 0.8f);
  EXPECT_EQ(e, 0.0f);
  EXPECT_EQ(z0, 0.0f);
  float untouched = 7.0f;
  d2::Get_View_Zone(2, {});
  EXPECT_EQ(untouched, 7.0f);
  EXPECT_EQ(d2::Detector_State().Zone_Table[2].pair[10][1], 50.0f);
  EXPECT_EQ(d2::Detector_State().Zone_Table[1].pair[10][1], 0.0f);  // another zone untouched

  auto& s = vistrell::State();
  s.X_Units_Min = 1, s.X_Units_Max = 32, s.Y_Units_Min = 1, s.Y_Units_Max = 16;
  // The limits themselves count as inside: both corners of the 1 to 32 by 1 to 16 range are
  // accepted, and 0.01 beyond an edge is refused.
  EXPECT_TRUE(d2::Point_In_Drawn_Limits(1.0f, 16.0f));
  EXPECT_TRUE(d2::Point_In_Drawn_Limits(32.0f, 1.0f));
  EXPECT_FALSE(d2::Point_In_Drawn_Limits(32.01f, 5.0f));
  EXPECT_FALSE(d2::Point_In_Drawn_Limits(5.0f, 0.99f));
}

TEST_F(Detector2D_Test, YearListHoldsEveryYearToTheCurrentOne) {
  d2::Detector2D_State& d = d2::Detector_State();
  // Entry 1 is the dashes and entry 2 is 1973, so a year stands at entry year - 1971: 2026 at 55,
  // 2100 at 129. The return value is the last entry used.
  EXPECT_EQ(d2::Fill_Year_List(2026), 55);
  EXPECT_EQ(d.Year_List[1], "----");
  EXPECT_EQ(d.Year_List[2], "1973");
  EXPECT_EQ(d.Year_List[55], "2026");
  // The entry after the last year is blank, so a shorter list does not run on into old text.
  EXPECT_EQ(d.Year_List[56], "    ");
  // Past 2071 the list grows instead of overflowing its 100 entries.
  EXPECT_EQ(d2::Fill_Year_List(2100), 129);
  EXPECT_EQ(d.Year_List[129], "2100");
  int year = 0, cycle = 0;
  d2::Fill_Year_List(2026);
  // Year entry 1 and cycle entry 8 mean no choice and give -1. A year comes back as its last two
  // digits: entry 44 is 44 + 1971 = 2015, hence 15. Choosing neither is allowed, choosing just one
  // of the two is not.
  struct Search_Case {
    int year_entry, cycle_entry;
    bool allowed;
    int year, cycle;
  };
  for (const Search_Case& c :
       {Search_Case{1, 8, true, -1, -1}, Search_Case{44, 3, true, 15, 3}, Search_Case{29, 3, false, 0, 3} /* 2000 */,
        Search_Case{44, 8, false, 15, -1}, Search_Case{1, 2, false, -1, 2}}) {
    // Year and cycle are written even when the search is refused, so they are checked in every
    // case.
    EXPECT_EQ(d2::Search_Year_Cycle(c.year_entry, c.cycle_entry, year, cycle), c.allowed) << c.year_entry;
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(cycle, c.cycle);
  }
  const std::string native(1, static_cast<char>(fs::path::preferred_separator));
  // The directory keeps its closing separator, so a file name can be appended directly; a bare
  // numor gives an empty directory.
  EXPECT_EQ(d2::Numor_Path_Directory("/data/153/ke7/040123"), "/data/153/ke7/");
  EXPECT_EQ(d2::Numor_Path_Directory("040123"), "");
  EXPECT_EQ(d2::Numor_Path_Directory("data" + native + "040123"), "data" + native);
}

TEST_F(Detector2D_Test, InstrumentListSetsNameAndDetector) {
  d2::Detector2D_State& d = d2::Detector_State();
  // Names are compared with their padding to 12 characters. Entries 3 and 4 share the name KE7 and
  // differ just in detector size, so the name alone does not identify an entry.
  struct Instrument_Case {
    int entry;
    const char* name;
    int columns, rows;
    bool geometry;
  };
  for (const Instrument_Case& c :
       {Instrument_Case{2, "KC7         ", 3200, 128, true}, Instrument_Case{3, "KE7         ", 32, 32, true},
        Instrument_Case{4, "KE7         ", 128, 128, true}, Instrument_Case{6, "KJ7         ", 640, 256, true},
        Instrument_Case{7, "KN7         ", 0, 0, false}, Instrument_Case{8, "2DMatrix    ", 0, 0, false}}) {
    d2::Select_Instrument(c.entry);
    EXPECT_EQ(d.Instrm_Name, c.name);
    EXPECT_EQ(d.Det_Columns, c.columns);
    EXPECT_EQ(d.Det_Rows, c.rows);
    EXPECT_EQ(d.Instrm_Geometry_Set, c.geometry);
    // An entry without a detector size leaves zero pixels per frame, which Read_Numor_Range later
    // refuses.
    EXPECT_EQ(d.Pixels_Per_Frame, c.columns * c.rows);
    if (c.columns > 0) {
      EXPECT_EQ(d.Image.n1, c.columns);
      // Image_X counts from 1, so index Det_Columns is the last pixel, and each pixel's coordinate
      // is its own number.
      EXPECT_EQ(d.Image_X[c.columns], static_cast<float>(c.columns));
      EXPECT_EQ(d.Zoom_Y_Max, static_cast<float>(c.rows));
    }
  }
  // KE7new keeps the name KE7 and gets its own 128-pixel, 1 mm detector.
  d2::Select_Instrument(4);
  qi::SXTAL_Numor_Type num;
  num.wavelength = 1.2f;
  // A diagonal UB makes the inverse easy to check: 1 / 0.1 = 10 here, and 1 / 0.2 = 5 for the
  // user's matrix below.
  num.ub = {{{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}};
  // The same numor is used for three instruments, so the differing detector settings come from the
  // entry selected before the call, not from the numor.
  d2::Set_Numor_Geometry(num);
  EXPECT_EQ(qd::Area_Detector_Settings.Nh, 128);
  EXPECT_EQ(qd::Area_Detector_Settings.Cgap, 1.0f);
  d2::Select_Instrument(3);
  d2::Set_Numor_Geometry(num);
  EXPECT_EQ(qd::Area_Detector_Settings.Nh, 32);
  EXPECT_EQ(qd::Area_Detector_Settings.Cgap, 2.0f);
  d2::Select_Instrument(6);
  d2::Set_Numor_Geometry(num);
  EXPECT_EQ(qd::Area_Detector_Settings.Nv, 256);
  EXPECT_EQ(qd::Area_Detector_Settings.Ipsd, 3);
  EXPECT_FLOAT_EQ(qi::Current_Orientation.ub_inv[0][0], 10.0f);
  // The user's matrix replaces the numor's.
  d.User_UB_Given = true;
  d.User_UB = {{{0.2f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}}};
  d2::Set_Numor_Geometry(num);
  EXPECT_FLOAT_EQ(qi::Current_Orientation.ub_inv[0][0], 5.0f);
}

TEST_F(Listing_Test, ListingOffersTheNumberedFilesAndTheMiddleOne) {
  for (const char* name : {"1000", "1002", "1001", "notes.txt", "012345.Z"}) Touch(name);
  fs::create_directory(dir / "1500");  // a folder is no numor
  d2::Numor_Listing l = d2::List_Numor_Files(false);
  const d2::Detector2D_State& d = d2::Detector_State();
  ASSERT_TRUE(l.listed);
  // The count takes in files without a usable number, notes.txt and 012345.Z, but not the folder
  // 1500. The first and last numor below come from the numbered files alone.
  EXPECT_EQ(d.N_Dir_Files, 5);
  EXPECT_EQ(l.initial, 1000);
  EXPECT_EQ(l.final, 1002);
  EXPECT_TRUE(l.range_enabled);
  EXPECT_TRUE(l.range_set);
  EXPECT_EQ(l.from, 1000);
  EXPECT_EQ(l.to, 1000);                 // entry 5 / 2 = 2 of the sorted listing (012345.Z first)
  EXPECT_EQ(d.Dir_File_Numbers[1], -1);  // a compressed numor is not offered
  EXPECT_EQ(fs::current_path(), fs::path(dir));
  // With true the files are listed again but no from and to numbers are proposed.
  l = d2::List_Numor_Files(true);
  EXPECT_FALSE(l.range_set);

  // The previous listing made this the working directory, so the process stands in a deleted
  // directory until the next listing enters the new one.
  fs::remove_all(dir);
  fs::create_directories(dir);
  Touch("077007");
  l = d2::List_Numor_Files(false);
  EXPECT_EQ(l.to, 77007);  // one file: its own number, not entry 0
  fs::remove(dir / "077007");
  Touch("notes.txt");
  l = d2::List_Numor_Files(false);
  // Files are present but none is numbered, so the search for the smallest and largest number
  // keeps its starting values. An empty directory, further down, gives 0 and 0 instead.
  EXPECT_EQ(l.initial, 2147483647);
  EXPECT_EQ(l.final, -1);
  EXPECT_FALSE(l.range_enabled);
  fs::remove(dir / "notes.txt");
  l = d2::List_Numor_Files(false);
  EXPECT_EQ(l.initial, 0);
  EXPECT_EQ(l.final, 0);
  qi::Instrm_Data_Directory.clear();
  EXPECT_FALSE(d2::List_Numor_Files(false).listed);
}

TEST_F(Listing_Test, ReadingARangeReadsEveryMatchingFileEachTime) {
  d2::Detector2D_State& d = d2::Detector_State();
  fs::copy_file(Numor_Fixture("ke7_066006"), dir / "066006");
  // 066006 and 66006 differ as file names but give the same number. Files are matched by number,
  // so both are read and the range holds three numors.
  fs::copy_file(Numor_Fixture("ke7_066006"), dir / "66006");  // the same number twice
  fs::copy_file(Data_Dir() + "/numors/040123", dir / "040123");
  Touch("notes.txt");
  // The instrument must be selected before reading, as it sets the pixels per frame that the read
  // requires to be non-zero.
  d2::Select_Instrument(3);
  d2::List_Numor_Files(false);
  d.Numor_First = 40000, d.Numor_Last = 70000;
  bool loaded = false;
  d2::Read_Result r = d2::Read_Numor_Range(loaded);
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(d.Numors_Read);
  EXPECT_EQ(d.N_Numors, 3);
  EXPECT_EQ(d.SXTAL_Numors.size(), 3u);
  // The first numor of the list becomes the current one; 040123 sorts ahead of both copies of
  // 66006.
  EXPECT_EQ(d.Current_Numor, 40123);
  // A read uses up the listing, which is why the next read has to look at the directory again.
  EXPECT_EQ(d.N_Dir_Files, 0);
  // A second Read lists the directory again and reads the files again.
  r = d2::Read_Numor_Range(loaded);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(d.N_Numors, 3);
  // Positions count from 1, and of two equal numbers the first is found: 40123 is at 1, the copies
  // of 66006 at 2 and 3.
  EXPECT_EQ(d2::Find_Numor_In_List(66006), 2);

  // Refusals keep the list.
  d.Numor_Last = d.Numor_First - 1;
  r = d2::Read_Numor_Range(loaded);
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.message, "No Numors for allocating are present!!!");
  EXPECT_FALSE(loaded);
  EXPECT_EQ(d.N_Numors, 3);
  d.Numor_Last = 70000;
  d.Pixels_Per_Frame = 0;
  r = d2::Read_Numor_Range(loaded);
  EXPECT_EQ(r.message, "Pixels by Frame is zero!!!");
  // KC7 numors go to the single-crystal list, whose reader does not know them.
  d2::Select_Instrument(2);
  r = d2::Read_Numor_Range(loaded);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.message.find("Not Implemented"), std::string::npos);
  // Unlike the refusals above, this failure comes after reading has begun: the three earlier
  // numors are gone and the count is 1.
  EXPECT_FALSE(d.Numors_Read);
  EXPECT_EQ(d.N_Numors, 1);
}

TEST_F(Detector2D_Test, NumorTextsAndTitles) {
  d2::Detector2D_State& d = d2::Detector_State();
  qi::SXTAL_Numor_Type num;
  num.numor = 123456;
  num.n_frames = 2;
  num.angles = {10.0f, 20.0f, 30.0f, 40.0f, 0.0f};
  num.hkl_min = {1.5f, -1.5f, 0.49f};
  num.hkl_max = {2.0f, -1.0f, 0.5f};
  num.tmc_angles.allocate(7, 2);
  // Column 1 is frame 2, and each row holds 100 plus its index, so a printed 103 shows that row 3
  // was taken.
  for (int r = 0; r < 7; ++r) num.tmc_angles(r, 1) = 100.0f + r;
  struct Angle_Case {
    const char* scan;
    const char* text;
  };
  // The header angles print in the order fourth, third, second, first. An omega scan replaces the
  // third and a phi scan the first with the frame's row 3, while a q-scan takes rows 3 to 6. The
  // scan name is case-sensitive: Omega leaves the header angles.
  for (const Angle_Case& c : {Angle_Case{"omega", "     40.0000    103.0000     20.0000     10.0000"},
                              Angle_Case{"Omega", "     40.0000     30.0000     20.0000     10.0000"},
                              Angle_Case{"phi", "     40.0000     30.0000     20.0000    103.0000"},
                              Angle_Case{"q-scan", "    103.0000    104.0000    105.0000    106.0000"}}) {
    num.scan_type = c.scan;
    EXPECT_EQ(d2::Frame_Angles_Text(num, 2), c.text) << c.scan;
  }
  num.scan_type = "omega";
  // A scan about one reflection shows hkl_min rounded to whole indices, halves away from zero: 1.5
  // gives 2, -1.5 gives -2 and 0.49 gives 0.
  EXPECT_EQ(d2::Reflection_Text(num), " ===> hkl: (   2  -2   0)");
  num.scan_type = "q-scan";
  EXPECT_EQ(d2::Reflection_Text(num), " => Q-scan: (  1.5 -1.5  0.5) --> (  2.0 -1.0  0.5)");

  d.SXTAL_Numors.assign(1, num);
  d.N_Numors = 1, d.Current_Numor_Index = 1, d.Current_Frame = 12;
  EXPECT_EQ(d2::Frame_Contour_Title(), "2D contour plot, Numor:  123456  Frame:  12");
  d.Current_Numor_Index = 0;  // nothing shown: numor 0, no record read
  EXPECT_EQ(d2::Frame_Contour_Title(), "2D contour plot, Numor:       0  Frame:  12");
  d.Projection_On = true;
  EXPECT_EQ(d2::Frame_Contour_Title(), "2D contour plot of projection for all frames");
  d.Reciprocal_Mode = true;
  d.View_L = false, d.View_K = true;
  EXPECT_EQ(d2::Frame_Contour_Title(), "Reciprocal Space contour plot projection along K:");
  d.Projection_On = false;
  // Element 0 is a filler because grid points count from 1, so cut 2 is at 1.25.
  d.Grid_K.values = {0.0f, -0.5f, 1.25f};
  d.Current_Frame = 2;
  EXPECT_EQ(d2::Frame_Contour_Title(), "Reciprocal Space contour plot cut at qK:   1.250");
  EXPECT_EQ(d2::X_Axis_Title(), " H-(r.l.u.)");
  EXPECT_EQ(d2::Y_Axis_Title(), " L-(r.l.u.)");
  // With neither K nor L chosen the view is along H, leaving K and L as the plane's axes.
  d.View_K = false;
  EXPECT_EQ(d2::X_Axis_Title(), " K-(r.l.u.)");
  EXPECT_EQ(d2::Y_Axis_Title(), " L-(r.l.u.)");
  d.View_L = true;
  EXPECT_EQ(d2::X_Axis_Title(), " H-(r.l.u.)");
  EXPECT_EQ(d2::Y_Axis_Title(), " K-(r.l.u.)");
  d.Reciprocal_Mode = false;
  EXPECT_EQ(d2::X_Axis_Title(), "X-Horizontal PIXEL");
  EXPECT_EQ(d2::Y_Axis_Title(), "Y-Vertical PIXEL");
}

TEST_F(Detector2D_Test, UBTextReadsAllThreeRowsOrNone) {
  const std::array<std::array<float, 3>, 3> start = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  EXPECT_EQ(d2::UB_Matrix_Text(start, "\n"),
            "  1.000000  2.000000  3.000000\n  4.000000  5.000000  6.000000\n"
            "  7.000000  8.000000  9.000000");
  struct UB_Case {
    const char* text;
    const char* separator;
    bool read;
    float a11, a33;
  };
  // Commas and blanks both separate numbers, and numbers after the third in a row are ignored. A
  // missing row, an empty row or a word in place of a number refuses the text.
  for (const UB_Case& c :
       {UB_Case{"0.1 0 0\n0 0.2 0\n0 0 0.3", "\n", true, 0.1f, 0.3f},
        UB_Case{"0.1,0,0,9\r\n0 0.2 0\r\n0 0 0.3 4", "\r\n", true, 0.1f, 0.3f},
        UB_Case{"0.1 0 0\n0 0.2 0", "\n", false, 1, 9}, UB_Case{"0.1 0 0\n0 x 0\n0 0 0.3", "\n", false, 1, 9},
        UB_Case{"0.1 0 0\n0 0.2 0\n", "\n", false, 1, 9}}) {
    auto ub = start;
    EXPECT_EQ(d2::Read_UB_Matrix_Text(c.text, c.separator, ub), c.read) << c.text;
    EXPECT_EQ(ub[0][0], c.a11);
    EXPECT_EQ(ub[2][2], c.a33);
    // In the text with the x the first row reads well, so comparing the whole matrix shows that no
    // row is stored before all three are read.
    if (!c.read) {
      EXPECT_EQ(ub, start);
    }
  }
}

TEST_F(Detector2D_Test, ZoomRangeAndReadOut) {
  d2::Detector2D_State& d = d2::Detector_State();
  auto& s = vistrell::State();
  d2::Select_Instrument(3);
  s.X_Units_Min = 0.5f, s.X_Units_Max = 32.5f, s.Y_Units_Min = 0.5f, s.Y_Units_Max = 32.5f;
  // The x values lie 0.01 apart, which counts as a click although y spans 15, and the range
  // becomes the full drawn limits.
  d2::Compute_Zoom_Range(10.0f, 5.0f, 10.01f, 20.0f);  // a click
  EXPECT_EQ(s.X_Plot_Min, 0.5f);
  EXPECT_EQ(s.Y_Plot_Max, 32.5f);
  // The corners may come in any order and are sorted: x 40 to 3 becomes 3 to 32.5.
  d2::Compute_Zoom_Range(40.0f, 20.0f, 3.0f, -4.0f);  // x cut at the drawn limits, y at row 1
  EXPECT_EQ(s.X_Plot_Min, 3.0f);
  EXPECT_EQ(s.X_Plot_Max, 32.5f);
  EXPECT_EQ(s.Y_Plot_Min, 1.0f);
  EXPECT_EQ(s.Y_Plot_Max, 20.0f);
  // A reset goes to the pixel centres, 1 to 32, not to the drawn limits of 0.5 to 32.5.
  d2::Reset_Zoom_Range();
  EXPECT_EQ(s.X_Plot_Max, 32.0f);
  EXPECT_EQ(s.Y_Plot_Min, 1.0f);

  d.Image(12, 30) = 123.456f;
  // The cursor is rounded to the nearest pixel: (12.4, 29.6) reads element (12, 30). The last
  // argument is the earlier hkl text, which stays when no geometry is set.
  auto parts = d2::Readout_Texts(12.4f, 29.6f, " old");
  EXPECT_EQ(parts[3], " X=    12.4000");
  EXPECT_EQ(parts[4], " Y=    29.6000");
  EXPECT_EQ(parts[2], " Int=     123.46");
  d.Instrm_Geometry_Set = false;
  EXPECT_EQ(d2::Readout_Texts(12.4f, 29.6f, " old")[1], " old");
  // Half a pixel past the image, inside the drawn limits: no element, all blank.
  parts = d2::Readout_Texts(32.5f, 10.0f, " old");
  EXPECT_EQ(parts[1], " ");
  EXPECT_EQ(parts[2], " ");
  parts = d2::Readout_Texts(40.0f, 10.0f, " old");
  EXPECT_EQ(parts[3], " ");

  // Reciprocal space: the grid point at or below the cursor and the cut as the third index.
  d.Reciprocal_Mode = true;
  d.Instrm_Geometry_Set = true;
  d.View_L = true;
  d.Grid_H.values = {0, 1.0f, 1.5f, 2.0f};
  d.Grid_K.values = {0, -1.0f, 0.0f};
  d.Grid_L.values = {0, 3.0f};
  d.Current_Frame = 1;
  d.Image.Resize(3, 2);
  d.Image(1, 2) = 5.0f;
  d.Image(2, 2) = 7.0f;
  s.X_Units_Min = 1.0f, s.X_Units_Max = 2.0f, s.Y_Units_Min = -1.0f, s.Y_Units_Max = 0.0f;
  // 1.25 lies between the H values 1.0 and 1.5, so column 1 is read; 0.0 is the last K value and
  // gives row 2. The third index is Grid_L at the current cut, 3.0.
  parts = d2::Readout_Texts(1.25f, 0.0f, "");
  EXPECT_EQ(parts[2], " Int=       5.00");
  EXPECT_EQ(parts[1], " Last (h,k,l)-real :     1.250     0.000     3.000");
  EXPECT_EQ(d2::Readout_Texts(1.5f, 0.0f, "")[2], " Int=       5.00");  // on an interior value: below
  // In reciprocal space y is cut at the drawn limits, -1 to 0, since a lower bound of row 1 has no
  // meaning there.
  d2::Compute_Zoom_Range(1.2f, -3.0f, 1.8f, 4.0f);
  EXPECT_EQ(s.Y_Plot_Min, -1.0f);
  EXPECT_EQ(s.Y_Plot_Max, 0.0f);

  d.Reciprocal_Mode = false;
  d.View_Mode = 1;
  d.Current_Numor = 40123;
  s.X_Units_Min = 1, s.X_Units_Max = 11, s.Y_Units_Min = 0, s.Y_Units_Max = 2e4f;
  // In the frame scan x gives the frame, 6.4 rounding to 6, and the intensity shown is the
  // cursor's own y value.
  parts = d2::Readout_Texts(6.4f, 17987.0f, "");
  EXPECT_EQ(parts[1], " Numor=    40123");
  EXPECT_EQ(parts[2], " Frame=    6");
  EXPECT_EQ(parts[3], " Int=   17987.00");
}

TEST_F(Detector2D_Test, DrawnZoneAndCustomContourSettings) {
  d2::Detector2D_State& d = d2::Detector_State();
  d2::Select_Instrument(3);
  // Limits round to the nearest pixel with a half going up: 10.5 gives 11 and 20.49 gives 20.
  d2::Image_Zone z = d2::Zone_Of_Limits(10.5f, 20.49f, 1.0f, 32.0f);
  EXPECT_EQ(z.ix1, 11);
  EXPECT_EQ(z.ix2, 20);
  z = d2::Zone_Of_Limits(40.0f, -3.0f, 5.0f, 2.0f);  // inverted, off the image: clamped
  EXPECT_EQ(z.ix1, 1);
  EXPECT_EQ(z.ix2, 32);
  EXPECT_EQ(z.iy1, 2);
  EXPECT_EQ(z.iy2, 5);
  // Both x limits lie past column 32, so the zone is empty rather than clamped to the last column.
  EXPECT_TRUE(d2::Zone_Of_Limits(40.0f, 50.0f, 1.0f, 2.0f).empty());
  const auto flat = d2::Block_Z_Range(z);
  EXPECT_EQ(flat[0], 0.0f);
  EXPECT_EQ(flat[1], 1.0f);  // a flat block gets a unit range
  // Element (3, 4) lies inside the zone of columns 1 to 32 and rows 2 to 5, so it sets the upper
  // end of the range.
  d.Image(3, 4) = 8.0f;
  EXPECT_EQ(d2::Block_Z_Range(z)[1], 8.0f);

  auto& s = vistrell::State();
  struct Clamp_Case {
    int levels, granularity, levels_out, granularity_out;
  };
  // Levels end between 4 and 20 and granularity between 3 and 50. A level count inside its range
  // can still change: 10 becomes 8, while 16 stays.
  for (const Clamp_Case& c :
       {Clamp_Case{10, 1, 8, 3}, Clamp_Case{2, 60, 4, 50}, Clamp_Case{25, 20, 20, 20}, Clamp_Case{16, 3, 16, 3}}) {
    s.Contour_Levels = c.levels, s.Contour_Granularity = c.granularity;
    vistrell::Clamp_Contour_Settings();
    EXPECT_EQ(s.Contour_Levels, c.levels_out);
    EXPECT_EQ(s.Contour_Granularity, c.granularity_out);
  }
}

TEST_F(Detector2D_Test, SurfaceZoneDistanceAndTurn) {
  d2::Detector2D_State& d = d2::Detector_State();
  auto& s = vistrell::State();
  d2::Select_Instrument(3);
  // The zoom range rounds to pixels, 4.6 to 5 and 7.4 to 7, and y is cut at row 1.
  s.X_Plot_Min = 4.6f, s.X_Plot_Max = 7.4f, s.Y_Plot_Min = -2.0f, s.Y_Plot_Max = 10.0f;
  d2::Surface_Zone z = d2::Surface_Zone_Of_Range();
  EXPECT_EQ(z.ix1, 5);
  EXPECT_EQ(z.ix2, 7);
  EXPECT_EQ(z.iy1, 1);
  EXPECT_TRUE(z.too_small());  // 3 by 10 pixels
  s.X_Plot_Max = 40.0f;
  EXPECT_EQ(d2::Surface_Zone_Of_Range().ix2, 32);
  EXPECT_FALSE(d2::Surface_Zone_Of_Range().too_small());
  // No positive values: the eye still stands 10 away.
  EXPECT_EQ(d2::Surface_Start_Distance(), 10.0f);
  d.Image(2, 2) = 20.0f;
  float dist = d2::Surface_Start_Distance();
  // The eye starts at three times the highest value: 3 * 20 = 60.
  EXPECT_EQ(dist, 60.0f);
  // Code 4 moves the eye nearer and code 5 away. The loops run long enough to reach the stops at
  // 10 and 500, where further steps change nothing.
  for (int i = 0; i < 20; ++i) dist = d2::Surface_Distance_Step(dist, 4);
  EXPECT_EQ(dist, 10.0f);
  for (int i = 0; i < 200; ++i) dist = d2::Surface_Distance_Step(dist, 5);
  EXPECT_EQ(dist, 500.0f);
  EXPECT_FLOAT_EQ(100 * d2::Surface_Angle_Factor(600), 30.0f);
}

}  // namespace
}  // namespace detector2d_test
