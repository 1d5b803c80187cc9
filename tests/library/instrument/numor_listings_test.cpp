// Listings of numor records: the opening lines, the fixed fields, the profile and frame lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "instrument/numor_listings.h"
#include "instrument/powder_numors.h"
#include "instrument/sxtal_numors.h"

namespace qi = quellix::instrument;
namespace fs = std::filesystem;

namespace {

// Joins the name to the numors directory below TARNVALE_TEST_DATA, a macro the build has to
// define; the parts are joined as paths, so the macro may end with or without a slash.
std::string Fixture(const char* name) {
  return (fs::path(TARNVALE_TEST_DATA) / "instrument" / "numors" / name).string();
}

// One blank and 75 dashes, 76 characters in all: the blank belongs to the expected line.
const std::string Dashes = " " + std::string(75, '-');

TEST(NumorListings, EmptyPowderRecord) {
  qi::Powder_Numor_Type num;
  qi::Init_Powder_Numor(num);
  const auto lines = qi::Numor_Header_Info_Lines(num);
  // Fatal on a wrong count, since the checks below index up to 16.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], Dashes);
  // The number is right-aligned in the seven characters after the colon, so 0 has six blanks
  // before it and 11001 has two; the empty instrument name leaves the closing blank.
  EXPECT_EQ(lines[1], " ---  Header Information about the NUMOR:      0 of instrument ");
  EXPECT_EQ(lines[4], "         HEADER: ");
  EXPECT_EQ(lines[8], "     SCAN_START:          0.000");
  EXPECT_EQ(lines[12], "    Temp-SETPNT:          0.000 Kelvin");
  EXPECT_EQ(lines[16], " ");
  const auto full = qi::Powder_Numor_Info_Lines(num);
  EXPECT_EQ(full.back(), "  Profile with all counts in detector: ");
}

TEST(NumorListings, PowderProfileTenToALine) {
  qi::Powder_Numor_Type num;
  qi::Read_Powder_Numor(Fixture("ka7_011001"), "KA7", num);
  ASSERT_FALSE(qi::Err_Instrm_Data);
  const auto lines = qi::Powder_Numor_Info_Lines(num);
  EXPECT_EQ(lines[1], " ---  Information about the NUMOR:  11001 of instrument KA7");
  EXPECT_EQ(lines[16], "      MONITOR:       1002.000");
  // Three frames of 25 cells: lines of ten, ten and five counts each.
  const auto profile = std::find(lines.begin(), lines.end(), "  Profile with all counts in detector: ");
  ASSERT_NE(profile, lines.end());
  // Three frames of three lines make nine. A frame starts on a line of its own, so the five counts
  // left over in profile[3] are not joined by the second frame, which opens profile[4].
  ASSERT_EQ(lines.end() - profile - 1, 9);
  EXPECT_EQ(profile[1], "     101     102     103     104     105     106     107     108     109     110");
  EXPECT_EQ(profile[3], "     121     122     123     124     125");
  EXPECT_EQ(profile[4], "     201     202     203     204     205     206     207     208     209     210");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  Number of pixels:     25"), lines.end());
}

TEST(NumorListings, SingleCrystalListings) {
  qi::SXTAL_Numor_Type num;
  qi::Read_SXTAL_Numor(Fixture("kh7_088008"), "KH7", num);
  ASSERT_FALSE(qi::Err_Instrm_Data);
  const auto info = qi::Numor_Info_Lines(num);
  EXPECT_EQ(info[8], "      HKL(Min.):    9.250   9.500   9.750");
  // A phi scan gives its scan in reciprocal-lattice units.
  EXPECT_EQ(info[10], "     SCAN_START:         18.000 r.l.u.");
  EXPECT_EQ(info[19], "       ORIENTATION MATRIX  UB");
  EXPECT_EQ(info[22], "    11.2500000  11.5000000  11.7500000");
  const auto full = qi::SXTAL_Numor_Info_Lines(num);
  // Frame lines: time, monitor, two angles, total counts, sum of the cells.
  ASSERT_GE(full.size(), 2u);
  EXPECT_EQ(full[full.size() - 2], "        1.00      501.00       20.10       20.10      77     945");
  EXPECT_EQ(full.back(), "        2.00      502.00       20.20       20.20     154    1845");
  // Changing the scan type alone takes the unit off the same value, and the blank before it stays
  // at the end of the line.
  num.scan_type = "omega";
  EXPECT_EQ(qi::Numor_Info_Lines(num)[10], "     SCAN_START:         18.000 ");
}

}  // namespace
