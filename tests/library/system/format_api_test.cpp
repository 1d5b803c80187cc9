// The format engine's interface: faulty formats, the cache, argument lists, records on units,
// list-directed reading beyond the reference table, and the list-directed text of a real.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"

namespace quellix::system {
namespace {

TEST(Format_Api, FaultyFormatsAreRefusedWithAMessage) {
  const std::vector<std::string> faulty = {
      "i5",   "(i5",    "(i5,'x)", "(q5)",    "(i5) x", "(en12.4)", "(2(i3)",  "(i)",     "(l)",   "(-2i3)", "(0i3)",
      "(a0)", "(e0.3)", "(t0,i2)", "(3'ab')", "(f5.)",  "(i2.5)",   "(i1001)", "(bq,i2)", "(2hab", "()x",    "(0(i2))",
  };
  for (const auto& text : faulty) {
    SCOPED_TRACE(text);
    const Parsed_Format& format = Get_Format(text);
    EXPECT_EQ(format.status, IO_Format_Syntax);
    EXPECT_FALSE(format.message.empty());
    std::vector<std::string> records;
    const Format_Value values[] = {Format_Value(1)};
    EXPECT_EQ(Write_Format_Records(records, format, values), IO_Format_Syntax);
    int target = 0;
    EXPECT_EQ(Read_Format("1", text, target), IO_Format_Syntax);
  }
  std::string deep = "(";
  for (int k = 0; k < 40; ++k) deep += "(";
  deep += "i1";
  for (int k = 0; k < 41; ++k) deep += ")";
  EXPECT_EQ(Get_Format(deep).status, IO_Format_Syntax);
}

TEST(Format_Api, CacheKeysIgnoreTrailingBlanks) {
  // Formats built into fixed-length texts arrive blank-padded beyond their parenthesis.
  const Parsed_Format& a = Get_Format("(i2,f4.0,tr2,a2,i3)");
  const Parsed_Format& b = Get_Format(std::string("(i2,f4.0,tr2,a2,i3)") + std::string(60, ' '));
  const Parsed_Format& c = Get_Format("(I2, F4.0, TR2, A2, I3)");
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.items.size(), a.items.size());
}

TEST(Format_Api, ValuesThatDoNotSuitTheirDescriptor) {
  struct Case {
    const char* format;
    std::vector<Format_Value> values;
    int status;
  };
  const std::vector<Case> cases = {
      {"(a5)", {Format_Value(3)}, IO_Format_Mismatch},
      {"(i5)", {Format_Value(1.5f)}, IO_Format_Mismatch},
      {"(f6.2)", {Format_Value("text")}, IO_Format_Mismatch},
      {"(l2)", {Format_Value(2.0)}, IO_Format_Mismatch},
      {"(e10.0)", {Format_Value(2.0)}, IO_Format_Mismatch},  // no digit to show
      {"(g10)", {Format_Value(2.0)}, IO_Format_Mismatch},    // a real needs Gw.d
      {"('only')", {Format_Value(1)}, IO_No_Data_Descriptor},
      // The reverted part takes no value: refused instead of writing for ever.
      {"(i2,('x'))", {Format_Value(1), Format_Value(2)}, IO_No_Data_Descriptor},
  };
  std::vector<std::string> records;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(Write_Format_Records(records, c.format, c.values), c.status);
  }
}

TEST(Format_Api, WrittenFieldsNameTheirRecordColumnsAndValues) {
  // Literals and positions are no fields; "/" starts a new record; T moves back over a field.
  const Format_Value values[] = {Format_Value(7), Format_Value(1.5f), Format_Value("ab"), Format_Value(-12),
                                 Format_Value(2.25)};
  std::vector<std::string> records;
  std::vector<Written_Field> fields;
  ASSERT_EQ(Write_Format_Records(records, Get_Format("('x=',i3,2x,f6.2,/,a,t1,i4,(f5.1))"), values, fields), 0);
  ASSERT_EQ(records, (std::vector<std::string>{"x=  7    1.50", " -12  2.2"}));
  struct Expected {
    std::size_t record, begin, width, value;
    Edit edit;
    int digits;
  };
  const Expected expected[] = {{0, 2, 3, 0, Edit::I, -1},
                               {0, 7, 6, 1, Edit::F, 2},
                               {1, 0, 2, 2, Edit::A, -1},
                               {1, 0, 4, 3, Edit::I, -1},
                               {1, 4, 5, 4, Edit::F, 1}};
  ASSERT_EQ(fields.size(), std::size(expected));
  for (std::size_t k = 0; k < fields.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(fields[k].record, expected[k].record);
    EXPECT_EQ(fields[k].begin, expected[k].begin);
    EXPECT_EQ(fields[k].width, expected[k].width);
    EXPECT_EQ(fields[k].value, expected[k].value);
    EXPECT_EQ(fields[k].edit, expected[k].edit);
    EXPECT_EQ(fields[k].digits, expected[k].digits);
  }
}

TEST(Format_Api, VariadicWritesAndReads) {
  EXPECT_EQ(Write_Format("(i5,f8.3,1x,a,l2)", 42, 3.14159, "Fe", true), "   42   3.142 Fe T");
  EXPECT_EQ(Write_Format("(3f6.2)", std::vector<float>{1.0f, 2.5f, -0.125f}), "  1.00  2.50 -0.12");
  EXPECT_EQ(Write_Format("(2i3)", 1, 2, 3), "  1  2\n  3");
  EXPECT_EQ(Write_Format("(i3)", 1.5), "");  // a failed write gives no text
  EXPECT_EQ(Write_Format("(' none')"), " none");

  // A line and the format the free-format decoder builds for it.
  int i = 0, j = 0;
  float x = 0.0f;
  std::string symbol;
  EXPECT_EQ(Read_Format("12 3.5  Fe  7", "(i2,f4.0,tr2,a2,i3)", i, x, symbol, j), 0);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(x, 3.5f);
  EXPECT_EQ(symbol, "Fe");
  EXPECT_EQ(j, 7);
  // Missing fields at the end of the line read as 0 (the decoder's i1/f1.0 fill-ins).
  i = j = -1;
  x = -1.0f;
  EXPECT_EQ(Read_Format("5", "(i1,i1,f1.0)", i, j, x), 0);
  EXPECT_EQ(i, 5);
  EXPECT_EQ(j, 0);
  EXPECT_EQ(x, 0.0f);

  std::vector<double> values(3, 0.0);
  long long big = 0;
  EXPECT_EQ(Read_Format("1.5 2.5 3.5 12345678", "(3f4.0,i9)", values, big), 0);
  EXPECT_EQ(values, (std::vector<double>{1.5, 2.5, 3.5}));
  EXPECT_EQ(big, 12345678);
  std::string rest;
  EXPECT_EQ(Read_Format("ab  cd", "(a)", rest), 0);
  EXPECT_EQ(rest, "ab  cd") << "an empty text takes the rest of the record";
}

TEST(Format_Api, RecordsOnAUnit) {
  const auto path = std::filesystem::temp_directory_path() / "quellix_format_unit_test.txt";
  Open_Options write;
  write.status = File_Status::Replace;
  write.action = File_Action::Write;
  ASSERT_EQ(Open_Unit(31, path.string(), write), 0);
  EXPECT_EQ(Write_Format_To_Unit(31, "(a,i3/2f6.2)", "n=", 7, 1.25f, -2.5), 0);
  EXPECT_EQ(Write_Format_To_Unit(31, "(a)", "1 2, 3"), 0);
  EXPECT_EQ(Write_Format_To_Unit(31, "(a)", "4 /"), 0);
  EXPECT_EQ(Close_Unit(31), 0);

  Open_Options read;
  read.status = File_Status::Old;
  read.action = File_Action::Read;
  ASSERT_EQ(Open_Unit(31, path.string(), read), 0);
  std::string label;
  int n = 0;
  float a = 0.0f;
  double b = 0.0;
  EXPECT_EQ(Read_Format_From_Unit(31, "(a2,i3/2f6.2)", label, n, a, b), 0);
  EXPECT_EQ(label, "n=");
  EXPECT_EQ(n, 7);
  EXPECT_EQ(a, 1.25f);
  EXPECT_EQ(b, -2.5);
  std::vector<int> list(5, -1);
  EXPECT_EQ(Read_List_From_Unit(31, list), 0) << "values spanning two records, ended by /";
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4, -1}));
  EXPECT_EQ(Read_List_From_Unit(31, n), IO_End_Of_File);
  EXPECT_EQ(Close_Unit(31, true), 0);
}

TEST(List_Directed, SeparatorsRepeatsAndTexts) {
  int i = 0, j = 0, k = 0;
  EXPECT_EQ(Read_List("1\t2 \t 3", i, j, k), 0) << "TABs separate like blanks";
  EXPECT_EQ(i + j + k, 6);
  std::string whole, cut(3, ' ');
  EXPECT_EQ(Read_List("'a b''c' abcdef", whole, cut), 0);
  EXPECT_EQ(whole, "a b'c") << "an empty text takes the value whole";
  EXPECT_EQ(cut, "abc");
  std::vector<float> v(2, -1.0f);
  EXPECT_EQ(Read_List("5*2.5", v), 0) << "a repeat larger than the list fills what there is";
  EXPECT_EQ(v, (std::vector<float>{2.5f, 2.5f}));
  EXPECT_EQ(Read_List("1 2", i, j, k), IO_End_Of_File);
  EXPECT_GT(Read_List("'Fe'", i), 0) << "a quoted text is no integer";
  EXPECT_GT(Read_List("99999999999", i), 0);
  long long big = 0;
  EXPECT_EQ(Read_List("99999999999", big), 0);
  EXPECT_EQ(big, 99999999999LL);
}

// A record of plain numbers is read as the full list-directed reader reads it, to the bit and
// with the same status, whatever the targets and whatever else the record holds; what the
// reader must judge itself (separators, repeats, other exponents, values out of range) too.
TEST(List_Directed, PlainNumbersReadAsTheFullReaderReadsThem) {
  const std::vector<std::string> records = {
      "1 2 3 100.25 9.5",
      "  -1 +2 0 -0.0 .5",
      "12 7 -3 1e3 2.5E-3 and more",
      "1 2 3 4",
      "1, 2, 3, 4.5, 6",
      "1 2 3 2*4.5",
      "1 2 3 1.5d2 1",
      "1 2 3 1.5-2 1",
      "1\t2 3 4 5",
      "1 2 3 4 5/",
      "1 2.0 3 4 5",
      "99999999999 2 3 4 5",
      "1 2 3 1e39 1",
      "1 2 3 1e-50 1",
      "1 2 3 3.40282356e38 1",
      "1 2 3 1. 5",
      "+ 2 3 4 5",
      "1 2 3 4.5e 6",
      "-2147483648 0 0 0.1 0.2",
      "2147483648 0 0 0 0",
      "1 2 3 0.30000001192092896 7",
  };
  for (const std::string& record : records) {
    SCOPED_TRACE(record);
    int h = -7, k = -7;
    long long l = -7;
    float f = -7.0f;
    double d = -7.0;
    int h2 = -7, k2 = -7;
    long long l2 = -7;
    float f2 = -7.0f;
    double d2 = -7.0;
    const std::vector<Format_Target> direct = {h, k, l, f, d}, full = {h2, k2, l2, f2, d2};
    const std::string_view one(record);
    EXPECT_EQ(Read_List(record, direct), Read_List_Records(std::span<const std::string_view>(&one, 1), full));
    EXPECT_EQ(h, h2);
    EXPECT_EQ(k, k2);
    EXPECT_EQ(l, l2);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(f2)) << f << " " << f2;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(d), std::bit_cast<std::uint64_t>(d2)) << d << " " << d2;
    float x[5] = {-7, -7, -7, -7, -7}, y[5] = {-7, -7, -7, -7, -7};
    EXPECT_EQ(Read_List(record, x[0], x[1], x[2], x[3], x[4]),
              Read_List_Records(std::span<const std::string_view>(&one, 1),
                                std::vector<Format_Target>{y[0], y[1], y[2], y[3], y[4]}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(std::bit_cast<std::uint32_t>(x[i]), std::bit_cast<std::uint32_t>(y[i]));
  }
}

// A '/' followed by a number on its record hides that number and the ones after it: the test
// says so, and the reader indeed leaves the targets after the '/' as they were; a '/' that only
// ends the record's values, or stands in a quoted text, is no fault.
TEST(List_Directed, SlashWithNumbersAfterItOnTheRecord) {
  struct Case {
    const char* record;
    bool hides;
  };
  const std::vector<Case> cases = {
      {"1 2 3", false},          {"1/2 3", true},
      {"0.5/3", true},           {"1 2 / 3", true},
      {"1,2/3", true},           {"1 2 /, -3", true},
      {"1 2 /.5", true},         {"1 2 /", false},
      {"1 2 /   ", false},       {"1 2 / comment", false},
      {"1 2 / ! 3 more", false}, {"1 2 ! ratio 1/2", false},
      {"'a/b' 1", false},        {"\"it''s 1/2\" 1 2", false},
      {"'a''/2' 1", false},      {"1,2/", false},
      {"1 2 / x 3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    EXPECT_EQ(Slash_Hides_Values(c.record), c.hides);
  }
  // The numbers a hiding '/' holds back are indeed not read.
  float a = -7.0f, b = -7.0f, d = -7.0f;
  EXPECT_EQ(Read_List("1/2 3", a, b, d), 0);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, -7.0f);
  EXPECT_EQ(d, -7.0f);
}

// The record a read from a unit ended in is the one the test is put to.
TEST(List_Directed, LastUnitRecordIsTheOneTheValuesEndedIn) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "quellix_last_list_record.dat";
  const int unit = 41;
  Open_Options write;
  write.status = File_Status::Replace;
  write.action = File_Action::Write;
  ASSERT_EQ(Open_Unit(unit, path.string(), write), 0);
  for (const char* line : {"1 2", "3/4 5", "6 7 8"}) EXPECT_EQ(Write_Format_To_Unit(unit, "(a)", line), 0);
  EXPECT_EQ(Close_Unit(unit), 0);
  Open_Options options;
  options.status = File_Status::Old;
  options.action = File_Action::Read;
  ASSERT_EQ(Open_Unit(unit, path.string(), options), 0);
  int i = 0, j = 0, k = 0;
  EXPECT_EQ(Read_List_From_Unit(unit, i, j, k), 0);
  EXPECT_EQ(Last_List_Unit_Record(), "3/4 5");
  EXPECT_TRUE(Slash_Hides_Values(Last_List_Unit_Record()));
  EXPECT_EQ(Read_List_From_Unit(unit, i, j, k), 0);
  EXPECT_EQ(Last_List_Unit_Record(), "6 7 8");
  EXPECT_FALSE(Slash_Hides_Values(Last_List_Unit_Record()));
  EXPECT_EQ(Close_Unit(unit, true), 0);
}

TEST(List_Directed, RealTextHasSevenSignificantDigits) {
  struct Case {
    float value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {1.23456f, "1.234560"},        {123456.7f, "123456.7"},  {0.5f, "0.5000000"},
      {5.4321f, "5.432100"},         {-2.0f, "-2.000000"},     {0.0f, "0.000000"},
      {0.1f, "0.1000000"},           {9999999.0f, "9999999."}, {1.0e7f, "0.1000000E+8"},
      {12345678.0f, "0.1234568E+8"}, {0.01f, "0.1000000E-1"},  {-1.0e-20f, "-0.1000000E-19"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(List_Directed_Real_Text(c.value), c.text);
  }
}

}  // namespace
}  // namespace quellix::system

// A text longer than any working buffer is written whole, not past the end of a buffer.
TEST(Format_Api, LongTextsAreWrittenWhole) {
  const std::string big(6000, 'x');
  EXPECT_EQ(quellix::system::Write_Format("(a)", big), big);
  EXPECT_EQ(quellix::system::Write_Format("(a,i3)", big, 7), big + "  7");
}

namespace quellix::system {
namespace {

// The field appenders write each field as the format does: reals of every magnitude, exact
// ties, negative zero, values that round to zero, that overflow their field, and infinities.
TEST(Format_Api, FieldAppendersWriteWhatTheFormatWrites) {
  std::vector<float> values = {0.0f,
                               -0.0f,
                               0.5f,
                               -0.5f,
                               0.125f,
                               -0.125f,
                               1.0e-7f,
                               -4.0e-7f,
                               5.0e-7f,
                               0.0000005f,
                               1.5f,
                               2.5f,
                               123.4567f,
                               -123.4567f,
                               99999.99f,
                               -9999.999f,
                               1.0e10f,
                               3.0e38f,
                               1.17e-38f,
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
  std::uint32_t seed = 12345;
  for (int n = 0; n < 4000; ++n) {
    seed = seed * 1664525u + 1013904223u;
    const float mantissa = static_cast<float>(seed >> 8) / 16777216.0f;
    const int exponent = static_cast<int>(seed % 23) - 11;
    values.push_back((seed & 1u ? -1.0f : 1.0f) * mantissa * std::pow(10.0f, static_cast<float>(exponent)));
  }
  for (const float v : values)
    for (const auto& [w, d] : std::vector<std::pair<int, int>>{{12, 6}, {8, 3}, {5, 0}, {3, 1}, {20, 12}, {10, 13}}) {
      const std::string format = "(f" + std::to_string(w) + "." + std::to_string(d) + ")";
      std::string single, twice;
      Append_Fixed_Field(single, v, w, d);
      Append_Fixed_Field(twice, static_cast<double>(v), w, d);
      const std::string expected = Write_Format(format, v);
      ASSERT_EQ(single, expected) << format << " " << v;
      ASSERT_EQ(twice, expected) << format << " " << v;
    }
  for (const long long v : {0LL, 7LL, -7LL, 99999LL, 100000LL, -9999LL, -10000LL, 123456789012LL}) {
    std::string text = "x";
    Append_Integer_Field(text, v, 5);
    EXPECT_EQ(text, "x" + Write_Format("(i5)", v)) << v;
  }
}

// A value given with more decimals than its field shows keeps them, written after a blank with
// the digits that read back as it; a value its field holds is written in the field as before.
TEST(Format_Api, FixedFieldsKeepTheValuesTheirDecimalsCannotShow) {
  struct Case {
    float value;
    int width, decimals;
    const char* text;
  };
  const Case cases[] = {
      {90.0f, 8, 2, "   90.00"},       {90.123f, 8, 2, "  90.123"},  {-0.5f, 8, 3, "  -0.500"},
      {0.020833f, 8, 3, " 0.020833"},  {3.2345f, 6, 3, " 3.2345"},   {100.0f, 6, 3, "  100."},
      {1234567.0f, 6, 3, " 1234567."}, {5.43102f, 8, 4, " 5.43102"}, {0.0f, 10, 4, "    0.0000"},
  };
  for (const Case& c : cases) {
    const std::string text = Write_Fixed_Keeping_Value(c.value, c.width, c.decimals);
    EXPECT_EQ(text, c.text) << c.value;
    float read = 0;
    ASSERT_EQ(Read_List(text, read), 0) << text;
    EXPECT_EQ(read, c.value) << text;
    EXPECT_EQ(Write_Fixed_Keeping_Value(read, c.width, c.decimals), text) << "written again";
  }
}

}  // namespace
}  // namespace quellix::system
