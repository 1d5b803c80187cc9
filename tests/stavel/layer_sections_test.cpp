// The LAYER sections of the control file and the fraction reader.
#include <gtest/gtest.h>

#include "control_file.h"
#include "engine_fixture.h"
#include "layer_sections.h"

using namespace stavel;
using namespace stavel_test;

namespace {
// Wraps the body in a minimal control file: three fixed lines before it and a STACKING line after
// it, so the LAYER lines lie between STRUCTURAL and STACKING. The return value is the reader's
// verdict; callers look for the reason in Reader.err_flts_mess or on the captured screen.
bool Read_Layers(int n_layers, const std::vector<std::string>& body) {
  // Model and reader are both reset because the refusals table calls this once per row, and an
  // error flag left by one row would change the checks of the next.
  Reset_Layer_Stack_Model();
  Reader = Reader_State();
  std::vector<std::string> lines = {"TITLE", "INSTRUMENTAL", "STRUCTURAL"};
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("STACKING");
  Set_Control_Lines(lines);
  Find_Sections();
  // The number of types is set directly, not taken from the text, so a case can declare 4 types
  // and list 5.
  Model.n_layers = n_layers;
  return Read_Layer_Sections();
}
}  // namespace

TEST(LayerSections, TypesEquivalencesAndAtoms) {
  // Each ATOM line holds label, number, x, y, z, Biso and occupancy, and is followed by a line of
  // five refinement codes. Type 2 has no atoms of its own, only the equivalence.
  ASSERT_TRUE(Read_Layers(2, {"LAYER 1", "LSYM centrosymmetric extra", "ATOM ni 1 1/3 2/3 0.1 0.5 1/2", "0 0 0 0 0",
                              "atom O 2 0 0 0.3 0.8 1", "0 0 11.0 0 0", "LAYER 2 = 1"}))
      << Reader.err_flts_mess;
  EXPECT_EQ(Model.n_unique_layers, 1);
  EXPECT_FALSE(Model.l_unique[2]);
  EXPECT_EQ(Model.l_equal_to[2], 1);
  EXPECT_EQ(Model.fundamental_of[2], 1);
  EXPECT_EQ(Model.layer_sym_code[1], 1);
  EXPECT_EQ(Model.layer_atom_count[1], 2);
  // The label was written in lower case, as was the second atom keyword: case does not matter in
  // the input and labels are stored in upper case.
  EXPECT_EQ(Model.atom_label[1][1], "NI");
  EXPECT_FLOAT_EQ(Model.atom_x[1][1], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(Model.atom_occ[1][1], 0.5f);
  // Indices are parameter, layer, atom: the third code of the second atom belongs to its z.
  EXPECT_FLOAT_EQ(Codes.atom_mult[3][1][2], 11.0f);
  // Centrosymmetric: the z extent becomes symmetric about the origin.
  EXPECT_FLOAT_EQ(Model.high_z[1], 0.3f);
  // The atoms lie at z = 0.1 and 0.3, so without the symmetry the lower bound could not be
  // negative.
  EXPECT_FLOAT_EQ(Model.low_z[1], -0.3f);
}

TEST(LayerSections, RefusalsTable) {
  Screen_Capture screen;
  const std::string atom = "ATOM O 1 0 0 0 0.5 1";
  // A refusal arrives by one of two routes, and each row names the one it expects: the exact
  // stored message, or text on the screen with the error flag left clear.
  struct Case {
    int n;
    std::vector<std::string> body;
    const char* message;  // err_flts_mess, or nullptr for a screen-only failure
    const char* screen;
  };
  // Several rows sit just beside accepted input. LAYER 2=1 differs from the valid LAYER 2 = 1 only
  // in its blanks, and an occupation of 1.0001 is just above the limit of 1. The count is tried
  // from both sides: five LAYER lines for 4 types, two for 3.
  const std::vector<Case> cases = {
      {2, {"LAYER 1", "LSYM NONE", atom, "0 0 0 0 0", "LAYER 2=1"}, "ERROR reading layer equivalencies", nullptr},
      {2, {"LAYER 1", "LSYM NONE", atom, "0 0 0 0 0", "LAYER 1 = 2"}, nullptr, "cannot be equal to layer"},
      {1, {"LAYER 1", "LSYM CENTRO", atom, "0 0 0 0 0"}, "ERROR: error reading layer symmetry", nullptr},
      {1,
       {"LAYER 1", "LSYM NONE", "ATOM O 1 0 0 0 0.5 1.0001", "0 0 0 0 0"},
       "ERROR reading atomic parameters. Occupation must be between 0 and 1",
       nullptr},
      {1, {"LAYER 1", "LSYM NONE", "ATOM O 1 0 0 0 xx 1", "0 0 0 0 0"}, "ERROR reading atomic parameters", nullptr},
      // An atom number given as nan was taken as 0.
      {1,
       {"LAYER 1", "LSYM NONE", "ATOM O nan 0 0 0 0.5 1", "0 0 0 0 0"},
       "ERROR reading atomic parameters: \"NAN\" holds a number that is not finite",
       nullptr},
      {1, {"LAYER 1", "LSYM NONE", atom, ""}, "ERROR reading atomic parameters refinement codes", nullptr},
      {1, {"LAYER 1", "LSYM NONE", "ATOM O 1 0 0 0 0.5", "0 0 0 0 0"}, nullptr, "Parameter missing in atom 1"},
      {1,
       {"LAYER 1", "LSYM NONE", "ATOM O 1 1/x 0 0 0.5 1", "0 0 0 0 0"},
       nullptr,
       " Error reading the denominator of a fraction! -> X"},
      {1,
       {"LAYER 1", "ATOM O 1 0 0 0 0.5 1", "0 0 0 0 0"},
       "ERROR: layer symmetry or layer atomic parameters missing!",
       nullptr},
      {4,
       {"LAYER 1", "LSYM NONE", atom, "0 0 0 0 0", "LAYER 2", "LAYER 3", "LAYER 4", "LAYER 5"},
       "ERROR with the number of layer types.",
       nullptr},
      {3, {"LAYER 1", "LSYM NONE", atom, "0 0 0 0 0", "LAYER 2"}, "ERROR with the number of layer types.", nullptr},
      // A layer type is its place among the LAYER lines: one numbered otherwise was taken there.
      {2,
       {"LAYER 1", "LSYM NONE", atom, "0 0 0 0 0", "LAYER 3"},
       "ERROR: LAYER 3 is the layer type 2 (layer types are numbered in the order of their LAYER lines)",
       nullptr},
      {2,
       {"LAYER 1", "LSYM NONE", atom, "0 0 0 0 0", "LAYER 1"},
       "ERROR: LAYER 1 is the layer type 2 (layer types are numbered in the order of their LAYER lines)",
       nullptr},
      {3,
       {"LAYER 1", "LSYM NONE", atom, "0 0 0 0 0", "LAYER 3 = 1", "LAYER 2 = 1"},
       "ERROR: LAYER 3 is the layer type 2 (layer types are numbered in the order of their LAYER lines)",
       nullptr},
      {1,
       {"LAYER nan", "LSYM NONE", atom, "0 0 0 0 0"},
       "ERROR reading the number of a LAYER line: \"NAN\" holds a number that is not finite",
       nullptr},
  };
  for (const auto& c : cases) {
    // The capture is shared by all rows; without clearing, text from an earlier row could satisfy
    // a later one.
    screen.lines.clear();
    EXPECT_FALSE(Read_Layers(c.n, c.body)) << c.body.back();
    if (c.message) {
      EXPECT_TRUE(Reader.err_flts) << c.message;
      EXPECT_EQ(Reader.err_flts_mess, c.message);
    } else {
      // The flag must stay clear here, so a caller that looked only at it would miss these
      // failures; the return value covers both routes.
      EXPECT_FALSE(Reader.err_flts) << c.screen;
      EXPECT_TRUE(screen.Has(c.screen)) << c.screen << "\n" << screen.All();
    }
  }
}

TEST(LayerSections, FractionReader) {
  float v = 0;
  std::string message;
  EXPECT_TRUE(Read_Real_Or_Fraction("1/3", v, message));
  EXPECT_FLOAT_EQ(v, 0.33333334f);
  EXPECT_TRUE(Read_Real_Or_Fraction("-2/3", v, message));
  EXPECT_FLOAT_EQ(v, -2.0f / 3.0f);
  EXPECT_TRUE(Read_Real_Or_Fraction("0.25", v, message));
  EXPECT_FLOAT_EQ(v, 0.25f);
  // A marker value: all four refusals below must leave it alone, which the last line of the test
  // checks.
  v = 7;
  EXPECT_FALSE(Read_Real_Or_Fraction("1/0", v, message));
  // The denominator is not zero, but 1/1e-40 is 1e40, beyond the largest float of about 3.4e38, so
  // the quotient has to be checked as well as the divisor.
  EXPECT_FALSE(Read_Real_Or_Fraction("1/1e-40", v, message));
  EXPECT_EQ(message, " Error reading a fraction: 1/1e-40 is no finite number");
  EXPECT_FALSE(Read_Real_Or_Fraction("abc", v, message));
  EXPECT_EQ(message, " Error reading a real number! ");
  EXPECT_FALSE(Read_Real_Or_Fraction("x/2", v, message));
  // The offending part is quoted in the case it was given.
  EXPECT_EQ(message, " Error reading the numerator of a fraction! -> x");
  EXPECT_EQ(v, 7.0f);
}
