// KL7 numors of the newer layout: sample items, labelled sections, counts, and the listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "instrument/numor_records.h"
#include "instrument/sectioned_numors.h"

namespace qi = quellix::instrument;
namespace fs = std::filesystem;

namespace {

// Read_Numor_KL7_Sections fills a record of labelled sections from a fixture, and
// Sectioned_Numor_Info_Lines turns such a record into text lines. The tests check the record
// first, then single lines of the listing by index. Failed reads are reported through the shared
// error flag and message.
std::string Fixture(const char* name) {
  return (fs::path(TARNVALE_TEST_DATA) / "instrument" / "numors" / name).string();
}

TEST(SectionedNumors, LabelledSections) {
  qi::Sectioned_Numor_Type num;
  qi::Read_Numor_KL7_Sections(Fixture("kl7_sections_055006"), num);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_EQ(num.numor, 55006);
  EXPECT_EQ(num.instrument, "KL7");
  // The single header text of the file is split here into the experiment name and the date.
  EXPECT_EQ(num.experiment_name, "usertest");
  EXPECT_EQ(num.date, "19-Dec-26 10:20:30");
  ASSERT_EQ(num.sample_info.n, 3);
  EXPECT_EQ(num.sample_info.labels, (std::vector<std::string>{"Name", "Local Contact", "Experimentalist"}));
  // The part after the colon without its trailing blanks.
  EXPECT_EQ(num.sample_info.texts, (std::vector<std::string>{" garnet powder", " nobody", " someone"}));
  // Twelve values and ten labels: labels 11 and 12 stay blank.
  ASSERT_EQ(num.optics.n, 12);
  EXPECT_EQ(num.optics.labels[0], "label 1.1");
  EXPECT_EQ(num.optics.labels[9], "label 1.10");
  EXPECT_EQ(num.optics.labels[10], "");
  // Value i of section s is s + i/8, which is exact in a float: the twelfth of section 1 is 1 +
  // 12/8 = 2.5.
  EXPECT_EQ(num.optics.values[11], 1.0f + 12 / 8.0f);
  EXPECT_EQ(num.sample_status.n, 3);
  EXPECT_EQ(num.sample_status.labels[2], "label 6.3");
  EXPECT_EQ(num.sample_status.values[0], 6.125f);
  EXPECT_EQ(num.acquisition_flags.n, 0);
  ASSERT_EQ(num.counts_info.n, 8);
  EXPECT_EQ(num.counts_info.labels[0], " N. of Counts");
  EXPECT_EQ(num.counts_info.counts[7], 41);

  const auto lines = qi::Sectioned_Numor_Info_Lines(num);
  EXPECT_EQ(lines[1], "Numor: 055006");
  EXPECT_EQ(lines[2], "Instrument: KL7" + std::string(34, ' ') + "Date: 19-Dec-26 10:20:30");
  // One of the two blanks comes from the listing, the other from the stored text, which keeps its
  // leading blank.
  EXPECT_EQ(lines[6], "Name:  garnet powder");
  EXPECT_EQ(lines[10], "#---- Diffractometer Optics and Reactor Parameters ----#");
  EXPECT_EQ(lines[11], "label 1.1:   1.1250000    ");
  EXPECT_EQ(lines.end()[-2], " N. of Counts:        8");
}

TEST(SectionedNumors, ShortSampleTextAndRefusals) {
  qi::Sectioned_Numor_Type num;
  qi::Read_Numor_KL7_Sections(Fixture("kl7_055005"), num);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_EQ(num.sample_info.n, 2);  // 160 characters without tabs: two empty entries
  EXPECT_EQ(num.sample_info.texts[0], "");
  qi::Read_Numor_KL7_Sections(Fixture("ka7_011001"), num);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, "This numor: " + Fixture("ka7_011001") + " does not correspond with KL7 Format");
  // The record was filled by the read before, so a refusal has to reset it.
  EXPECT_EQ(num.numor, 0);
  qi::Read_Numor_KL7_Sections("/nonexistent/1", num);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, " Problems trying to read the numor for KL7 Instrument in file /nonexistent/1");
  // Another instrument's record lists its header and sample section only.
  num = qi::Sectioned_Numor_Type{};
  // The lower-case name counts as another instrument, so this comparison is case-sensitive, unlike
  // the choice of reader in Read_Powder_Numor.
  num.instrument = "kl7";
  num.numor = 1234;
  const auto lines = qi::Sectioned_Numor_Info_Lines(num);
  // The numor is padded with zeros to six digits.
  EXPECT_EQ(lines[1], "Numor: 001234");
  EXPECT_EQ(lines.size(), 7u);
}

}  // namespace
