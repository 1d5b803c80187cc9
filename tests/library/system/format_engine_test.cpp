// The format engine against the Fortran run time: every row of the reference table (made by
// gfortran, see scripts/reference/make_format_reference.py) written or read through the engine.
#include "system/format_engine.h"
#include "system/list_directed.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quellix::system {
namespace {

// Empty parts are kept, so positions stay aligned with the table's columns: "a;;b" gives "a", ""
// and "b", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// The separator is the two characters backslash and n, not a line break, because a table row must
// stay on one line. That is why the search resumes two characters on.
std::vector<std::string> Split_Records(const std::string& text) {
  std::vector<std::string> records;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find("\\n", start);
    records.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return records;
    start = at + 2;
  }
}

// Drops the first and last character whatever they are, so blanks at the ends of a text survive in
// the table. The text must not be empty, as substr(1) would then throw.
std::string Unbracket(const std::string& text) { return text.substr(1, text.size() - 2); }

// Only the sign of a status is compared, so the engine's own error numbers need not equal those in
// the table: above zero is an error, below zero an end condition.
int Expected_Sign(int ios) { return ios > 0 ? 1 : (ios < 0 ? -1 : 0); }

// The fields by position are the row kind (W, R or L), the format, the types, the values or input
// records, the expected status and, for reads, the expected values.
struct Reference_Case {
  std::vector<std::string> fields;
  std::vector<std::string> records;  // writes: the records gfortran wrote
  int line = 0;
};

std::vector<Reference_Case> Load_Reference() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/system/format_reference.txt");
  // A missing table does not stop the loading. The caller then gets no cases, and its final count
  // check fails as well.
  EXPECT_TRUE(in.good()) << "reference table missing";
  std::vector<Reference_Case> cases;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Comments and blank lines are counted too, so the number shown in a trace is the real line in
    // the table.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    // A line starting with '|' belongs to the row above it. The table must therefore have a row
    // before the first such line, since back() on an empty vector is undefined.
    if (line[0] == '|') {
      cases.back().records.push_back(Unbracket(line));
      continue;
    }
    cases.push_back(Reference_Case{Split(line, '\t'), {}, number});
  }
  return cases;
}

TEST(Format_Engine, WritesAsTheFortranRunTime) {
  int compared = 0;
  std::vector<std::string> records;
  for (const auto& c : Load_Reference()) {
    if (c.fields[0] != "W") continue;
    const std::string& format = c.fields[1];
    SCOPED_TRACE("line " + std::to_string(c.line) + ": " + format + " " + c.fields[3]);
    const auto types = Split(c.fields[2], ' ');
    const auto texts = Split(c.fields[3], ';');
    ASSERT_EQ(types.size(), texts.size());
    // Sized once before the loop because the values hold views into these strings. Growing the
    // vector later could move the characters and leave the views dangling.
    std::vector<std::string> strings(types.size());
    std::vector<Format_Value> values;
    for (std::size_t k = 0; k < types.size(); ++k) {
      const std::string& t = types[k];
      if (t == "i") {
        values.emplace_back(std::stoi(texts[k]));
      } else if (t == "r") {
        // Reals are stored as hexadecimal bit patterns, so no decimal conversion can alter the
        // input: 3f800000 is exactly 1.0f.
        values.emplace_back(std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(texts[k], nullptr, 16))));
      } else if (t == "d") {
        values.emplace_back(std::bit_cast<double>(static_cast<std::uint64_t>(std::stoull(texts[k], nullptr, 16))));
      } else if (t == "l") {
        values.emplace_back(texts[k] == "T");
      } else {
        strings[k] = Unbracket(texts[k]);
        values.emplace_back(std::string_view(strings[k]));
      }
    }
    const int ios = std::stoi(c.fields[4]);
    const int status = Write_Format_Records(records, format, values);
    ++compared;
    EXPECT_EQ(Expected_Sign(status), Expected_Sign(ios)) << "status " << status;
    if (ios == 0 && status == 0) {
      EXPECT_EQ(records, c.records);
    }
  }
  // Guards against a pass that compared next to nothing, for example after the row letters
  // changed.
  EXPECT_GT(compared, 100);
}

// Fixed-point output agrees with the C library's %#f (exact rounding, ties to even) for single
// and double values across the magnitudes, exact ties and the decimal counts the suite writes.
TEST(Format_Engine, FixedPointIsTheExactlyRoundedValue) {
  // Stepping the bit pattern of a positive float walks upward through the floats. A step of 4093
  // takes about 2049 samples between one power of two and the next.
  std::vector<double> values;
  for (std::uint32_t bits = std::bit_cast<std::uint32_t>(1.0e-4f); bits < std::bit_cast<std::uint32_t>(2.0e7f);
       bits += 4093)
    values.push_back(std::bit_cast<float>(bits));
  // For m up to 6 the fraction is an odd j over 2^m, which binary holds exactly and whose last
  // decimal is a 5. With m = 3 and j = 1 it is 0.125, a tie at two decimals that must give 0.12.
  for (int n = 0; n < 40; ++n)  // exact ties at one to six decimals
    for (int m = 1; m <= 20; ++m)
      for (int j = 1; j < 64; j += 2)
        values.push_back(n + j / static_cast<double>(1 << std::min(m, 6)) / (m > 6 ? 5 * (m - 6) : 1));
  // A fixed seed gives the same values on every run. It must not be zero, because these shifts and
  // xors would then yield zero for ever.
  std::uint64_t seed = 88172645463325252ull;
  for (int i = 0; i < 20000; ++i) {  // doubles of every magnitude up to 10^9
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    // The top 53 bits fill a double's mantissa exactly and give a number in [0, 1), which is then
    // scaled by a power from 10^-5 to 10^8.
    values.push_back(std::ldexp(static_cast<double>(seed >> 11), -53) * std::pow(10.0, i % 14 - 5));
  }
  std::string text;
  char expected[64];
  int wrong = 0;
  for (int d = 0; d <= 9; ++d) {
    const std::string format = "(F30." + std::to_string(d) + ")";
    for (const double v : values)
      for (const double x : {v, -v}) {
        const std::vector<Format_Value> one{Format_Value(x)};
        ASSERT_EQ(Write_Format_Text(text, format, one), 0);
        std::snprintf(expected, sizeof expected, "%#30.*f", d, x);  // F30.0 keeps its point
        // Every mismatch is counted but only the first nine are printed. The order of the test
        // matters: ++wrong runs only when the texts differ.
        if (text != expected && ++wrong < 10)
          ADD_FAILURE() << format << " " << x << ": " << text << " not " << expected;
      }
  }
  EXPECT_EQ(wrong, 0);
}

// Formatted reads (R rows) and list-directed reads (L rows).
TEST(Format_Engine, ReadsAsTheFortranRunTime) {
  int compared = 0;
  for (const auto& c : Load_Reference()) {
    const bool list_directed = c.fields[0] == "L";
    if (c.fields[0] != "R" && !list_directed) continue;
    const std::string& format = c.fields[1];
    SCOPED_TRACE("line " + std::to_string(c.line) + ": " + format + " '" + c.fields[3] + "'");
    const auto types = Split(c.fields[2], ' ');
    const auto expected = Split(c.fields[5], ';');
    ASSERT_EQ(types.size(), expected.size());
    const auto record_texts = Split_Records(c.fields[3]);
    // These views point into record_texts, which must stay alive and unchanged until the read is
    // done.
    std::vector<std::string_view> records(record_texts.begin(), record_texts.end());
    // Targets start as the Fortran program's did: zero, false or blank.
    std::vector<int> ints(types.size(), 0);
    std::vector<float> singles(types.size(), 0.0f);
    std::vector<double> doubles(types.size(), 0.0);
    // A plain array, because the elements of a std::vector<bool> are not bool objects that a
    // target could refer to. It limits a row to 16 types.
    bool logical_store[16] = {};
    std::vector<std::string> texts(types.size());
    std::vector<Format_Target> targets;
    for (std::size_t k = 0; k < types.size(); ++k) {
      const std::string& t = types[k];
      if (t == "i") targets.emplace_back(ints[k]);
      else if (t == "r") targets.emplace_back(singles[k]);
      else if (t == "d") targets.emplace_back(doubles[k]);
      else if (t == "l") targets.emplace_back(logical_store[k]);
      else {
        // The number after the type letter is the length of the text, so a5 starts as five blanks.
        texts[k].assign(std::stoi(t.substr(1)), ' ');
        targets.emplace_back(texts[k]);
      }
    }
    const int ios = std::stoi(c.fields[4]);
    const int status =
        list_directed ? Read_List_Records(records, targets) : Read_Format_Records(records, Get_Format(format), targets);
    ++compared;
    EXPECT_EQ(Expected_Sign(status), Expected_Sign(ios)) << "status " << status;
    // Rows with a negative status go on to the comparison, so what an end condition leaves in the
    // targets is checked too.
    if (ios > 0) continue;  // what a failed read leaves behind is not compared
    for (std::size_t k = 0; k < types.size(); ++k) {
      SCOPED_TRACE("target " + std::to_string(k));
      const std::string& t = types[k];
      if (t == "i") {
        EXPECT_EQ(std::to_string(ints[k]), expected[k]);
      } else if (t == "r") {
        // Comparing bits tells -0.0 from 0.0 and lets a NaN match itself, neither of which ==
        // would do.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(singles[k]),
                  static_cast<std::uint32_t>(std::stoul(expected[k], nullptr, 16)));
      } else if (t == "d") {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(doubles[k]),
                  static_cast<std::uint64_t>(std::stoull(expected[k], nullptr, 16)));
      } else if (t == "l") {
        EXPECT_EQ(logical_store[k] ? "T" : "F", expected[k]);
      } else {
        EXPECT_EQ(texts[k], Unbracket(expected[k]));
      }
    }
  }
  EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace quellix::system
