// Moment-operator texts, their action on Fourier components, and form-factor labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "magnetic/magnetic_form_label.h"
#include "magnetic/moment_operators.h"
#include "strings/fixed_text.h"

using namespace quellix;
using namespace quellix::magnetic;

// Checks how moment operators are written as text, how they act on complex Fourier components, and
// how ion names become form-factor labels. The text tests cover both the mx,my,mz and the u,v,w
// notation, first from an operator text and then from matrices. The tests share no state and can
// run in any order.
TEST(MomentOperatorText, BothNotations) {
  struct Case {
    std::string text, mx, uvw;
  };
  // Lower-case x, y and z are replaced, while upper-case letters pass through unchanged. Blanks
  // inside the text are dropped, as "x, y, z" shows.
  const std::vector<Case> cases = {
      {"x,-y,z", "mx,-my,mz", "u,-v,w"},
      {"-x+y,-x,z", "-mx+my,-mx,mz", "-u+v,-u,w"},
      {"x, y, z", "mx,my,mz", "u,v,w"},
      {"X,Y,Z", "X,Y,Z", "X,Y,Z"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string field = strings::Fit_Text(c.text, 20);
    EXPECT_EQ(Format_Moment_Operator_Text(field, true), strings::Fit_Text(c.mx, 20));
    EXPECT_EQ(Format_Moment_Operator_Text(field, false), strings::Fit_Text(c.uvw, 20));
  }
  // The result keeps the input's length.
  EXPECT_EQ(Format_Moment_Operator_Text("x,y,z", true), "mx,my");
  EXPECT_EQ(Format_Moment_Operator_Text("   ", false), "   ");
}

TEST(MomentOperatorText, WholeOperatorTexts) {
  const Mat3i rot{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  std::string op, moment;
  Magnetic_Operator_Texts(rot, rot, {0.5f, 0.5f, 0}, true, op, moment);
  EXPECT_EQ(op, "-x+1/2,y+1/2,-z");
  EXPECT_EQ(moment, "-mx,my,-mz");
  // The two matrices differ here, which shows that the moment text follows its own matrix and not
  // the rotation.
  Magnetic_Operator_Texts(rot, Mat3i{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {}, false, op, moment);
  EXPECT_EQ(op, "-x,y,-z");
  EXPECT_EQ(moment, "u,-v,w");
}

TEST(ApplyMomentOperator, PhaseFactors) {
  Moment_Operator_Type op;
  // The matrix swaps the first two components and negates the third, so (1+2i, 3, -i) becomes (3,
  // 1+2i, i) before the phase is applied.
  op.Rot = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  const std::array<std::complex<float>, 3> v = {std::complex<float>(1, 2), {3, 0}, {0, -1}};
  const std::array<std::complex<float>, 3> product = {std::complex<float>(3, 0), {1, 2}, {0, 1}};
  struct Case {
    float phase;
    std::complex<float> factor;
  };
  // The phase is in fractions of a full turn, with factor exp(2 pi i phase): 0.25 gives i, 0.5
  // gives -1 and -0.25 gives -i.
  for (const Case& c : std::vector<Case>{{0.0f, {1, 0}}, {0.5f, {-1, 0}}, {0.25f, {0, 1}}, {-0.25f, {0, -1}}}) {
    SCOPED_TRACE(c.phase);
    op.Phase = c.phase;
    const auto w = Apply_Moment_Operator(op, v);
    for (int i = 0; i < 3; ++i) {
      const std::complex<float> want = product[i] * c.factor;
      EXPECT_NEAR(w[i].real(), want.real(), 1e-6f);
      EXPECT_NEAR(w[i].imag(), want.imag(), 1e-6f);
    }
  }
}

TEST(MagneticFormFactorLabel, IonLabels) {
  struct Case {
    std::string ion, label;
  };
  // Labels are six characters wide and padded with blanks. An element given without a charge gets
  // a default one: "Fe" becomes MFE2 and "Gd" becomes JGD3.
  const std::vector<Case> cases = {
      {"Fe3+", "MFE3  "}, {"Mn2+", "MMN2  "}, {"Fe", "MFE2  "},   {"Ho3+", "JHO3  "}, {"Gd", "JGD3  "},
      {"Ce4+", "JCE4  "}, {"V3+", "MV3   "},  {"FE3+", "MFE3  "}, {"fe3+", "MFE3  "}, {"Cu1+", "MCU1  "},
      {"Fe+3", "MF  33"}, {"Yb", "JYB3  "},   {"+", "M3    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ion);
    EXPECT_EQ(Get_Magnetic_Form_Factor_Label(c.ion), c.label);
  }
}
