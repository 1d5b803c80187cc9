// Drawings checked as pixels of the rendered image: lines along their length, filled and outline
// figures, the exclusive-or mode, palette slots, text in its box, bitmaps as repaint source and
// picture controls as targets.
#include <gtest/gtest.h>

#include <vector>

#include "graphics_fixture.h"
#include "pictures.h"

namespace {

using namespace kit;
using namespace kit_test;
namespace kt = kit::testing;

class Drawing : public Drawing_Test {};

TEST_F(Drawing, LineHasItsColourAlongItsLengthAndNowhereElse) {
  IGrColourN(Red);
  Line_Style(0, 3);
  Join_Points(10, 20, 90, 20);
  for (double x = 12; x <= 88; x += 4) EXPECT_EQ(At(x, 20), Red) << x;
  EXPECT_EQ(At(5, 20), White);
  EXPECT_EQ(At(95, 20), White);
  EXPECT_EQ(At(50, 30), White);
  // Move-to and line-to: a vertical blue line.
  IGrColourN(Blue);
  Move_To(50, 40);
  Line_To(50, 80);
  for (double y = 42; y <= 78; y += 6) EXPECT_EQ(At(50, y), Blue) << y;
  // A polyline is open: its two legs drawn, no closing leg back to the start.
  IGrColourN(Green);
  Polyline({10, 30, 30}, {60, 60, 90}, 3);
  for (double x = 12; x <= 28; x += 4) EXPECT_EQ(At(x, 60), Green) << x;
  for (double y = 62; y <= 88; y += 6) EXPECT_EQ(At(30, y), Green) << y;
  EXPECT_EQ(At(20, 75), White);
}

TEST_F(Drawing, UnitsAndPixelsConvertOverTheGraphicsArea) {
  // The right half of the lower half, x from 0 to 10 and y from -5 to 5.
  IGrArea(0.5f, 0.f, 1.f, 0.5f);
  IGrUnits(0, -5, 10, 5);
  struct Case {
    double Gx, Gy;
  };
  for (const Case& c : {Case{0, -5}, Case{10, 5}, Case{2.5, 0}, Case{7.5, 2.5}}) {
    const double want_x = (0.5 + 0.5 * c.Gx / 10) * width_;
    const double want_y = height_ - 0.5 * (c.Gy + 5) / 10 * height_;
    int px = 0, py = 0;
    Units_To_Pixels(c.Gx, c.Gy, px, py);
    EXPECT_NEAR(px, want_x, 1.0) << c.Gx;
    EXPECT_NEAR(py, want_y, 1.0) << c.Gy;
    float gx = 0, gy = 0;
    Pixels_To_Units(px, py, gx, gy);
    EXPECT_NEAR(gx, c.Gx, 10.0 / (0.5 * width_) + 1e-4) << c.Gx;
    EXPECT_NEAR(gy, c.Gy, 10.0 / (0.5 * height_) + 1e-4) << c.Gy;
  }
  // Drawing lands where the conversion says.
  Fill_Style(4);
  IGrColourN(Red);
  IGrRectangle(7, 1, 8, 2);
  int px = 0, py = 0;
  Units_To_Pixels(7.5, 1.5, px, py);
  EXPECT_EQ(kt::Pixel(0, px, py), Red);
  EXPECT_EQ(kt::Pixel(0, px, py - static_cast<int>(0.1 * height_)), White);
}

TEST_F(Drawing, FiguresFilledOrOutlined) {
  struct Case {
    const char* Name;
    std::function<void()> Draw;
    double Inside_X, Inside_Y;    // a point well inside
    double Outside_X, Outside_Y;  // a point outside but close
  };
  const std::vector<Case> cases = {
      {"rectangle", [] { IGrRectangle(10, 10, 30, 40); }, 20, 25, 35, 25},
      {"circle", [] { IGrCircle(70, 30, 10); }, 70, 30, 81, 30},
      {"ellipse", [] { IGrEllipse(30, 75, 15, 0.5); }, 30, 75, 46, 75},
      {"triangle", [] { IGrTriangle(60, 60, 90, 60, 60, 90); }, 65, 65, 85, 85},
      {"polygon",
       [] {
         IGrPolygonSimple({80, 95, 95, 80}, {5, 5, 15, 15}, 4);
       },
       87, 10, 87, 18},
      // A filled arc is a sector: the quarter from +x anticlockwise to +y, not the next quarter.
      {"sector", [] { IGrArc(50, 50, 12, 0, 90); }, 54, 54, 46, 54},
  };
  Fill_Style(4);
  IGrColourN(Green);
  for (const Case& c : cases) c.Draw();
  for (const Case& c : cases) {
    EXPECT_EQ(At(c.Inside_X, c.Inside_Y), Green) << c.Name;
    EXPECT_EQ(At(c.Outside_X, c.Outside_Y), White) << c.Name;
  }
  // Outlined: the inside stays, the edge takes the colour.
  Window_Clear(White);
  Fill_Style(0);
  IGrColourN(Blue);
  IGrRectangle(10, 10, 30, 40);
  EXPECT_EQ(At(20, 25), White);
  EXPECT_EQ(kt::Pixel(0, Px(20), Py(10)), Blue);
}

TEST_F(Drawing, MarkersArrowsJustificationCodesAndTheUnitsQuery) {
  // The units query, as a plot saves and restores them around a label.
  EXPECT_EQ(Graphics_Info(11), 0);
  EXPECT_EQ(Graphics_Info(14), 100);
  IGrUnits(-1, 2, 3, 4);
  const std::vector<double> units = {Graphics_Info(11), Graphics_Info(12), Graphics_Info(13), Graphics_Info(14)};
  EXPECT_EQ(units, (std::vector<double>{-1, 2, 3, 4}));
  IGrUnits(0, 0, 100, 100);

  // Markers of the character height (0.1 of the area: arms of half that, 20 pixels here).
  WGrTextFont(101, 0, 0.02f, 0.1f);
  IGrColourN(Black);
  Draw_Marker(30, 50, 1);
  Draw_Marker(70, 50, 2);
  const int arm = static_cast<int>(0.05 * height_);
  struct Probe {
    int Dx, Dy;
    int Plus, Cross;  // the colour expected there around each marker
  };
  // One-pixel strokes: the colour found within a pixel of the probe (black wins).
  auto near = [&](int x, int y) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (kt::Pixel(0, x + dx, y + dy) == Black) return Black;
    return White;
  };
  for (const Probe& p : {Probe{arm / 2, 0, Black, White}, Probe{0, -arm / 2, Black, White},
                         Probe{arm / 3, arm / 3, White, Black}, Probe{arm + 4, 0, White, White}}) {
    EXPECT_EQ(near(Px(30) + p.Dx, Py(50) + p.Dy), p.Plus) << p.Dx << " " << p.Dy;
    EXPECT_EQ(near(Px(70) + p.Dx, Py(50) + p.Dy), p.Cross) << p.Dx << " " << p.Dy;
  }

  // Arrows to the right: a filled head (style 1) and an open one, 0.05 of the width long.
  Line_Style(0, 1);
  Draw_Arrow(10, 20, 60, 20, 1, 0.05);
  Draw_Arrow(10, 10, 60, 10, 2, 0.05);
  EXPECT_EQ(At(30, 20), Black);
  EXPECT_EQ(At(30, 10), Black);
  const int back = static_cast<int>(0.05 * width_ / 2);
  EXPECT_EQ(kt::Pixel(0, Px(60) - back, Py(20) - back / 4), Black) << "inside the filled head";
  EXPECT_EQ(kt::Pixel(0, Px(60) - back, Py(10) - back / 4), White) << "inside the open head";
  EXPECT_EQ(kt::Pixel(0, Px(60) + 4, Py(20)), White) << "nothing beyond the tip";

  // Justification by code: 2 right of the point ends there, 0 left starts there.
  auto ink = [&](int x1, int x2, double y) {
    int n = 0;
    for (int px = x1; px < x2; ++px)
      for (int py = Py(y) - 15; py <= Py(y) + 15; ++py) n += Channel_Distance(kt::Pixel(0, px, py), Black) < 120;
    return n;
  };
  WGrTextFont(101, 0, 0.03f, 0.06f);
  Text_Justify(2);
  Draw_Text(50, 80, "WWW");
  EXPECT_GT(ink(Px(50) - 100, Px(50) - 2, 80), 20);
  EXPECT_EQ(ink(Px(50) + 3, Px(50) + 100, 80), 0);
  Text_Justify(0);
  Draw_Text(50, 65, "WWW");
  EXPECT_EQ(ink(Px(50) - 100, Px(50) - 3, 65), 0);
  EXPECT_GT(ink(Px(50) + 2, Px(50) + 100, 65), 20);
}

TEST_F(Drawing, ExclusiveOrFigureDrawnTwiceVanishes) {
  Fill_Style(4);
  IGrColourN(Red);
  IGrRectangle(40, 40, 60, 60);
  const int before = At(50, 50), beside = At(70, 50);
  Plot_Mode(3);
  IGrColour("Yellow");
  Fill_Style(0);
  IGrRectangle(30, 30, 70, 70);  // a rubber band over both
  const int edge = kt::Pixel(0, Px(50), Py(30));
  EXPECT_NE(edge, White);
  IGrRectangle(30, 30, 70, 70);
  EXPECT_EQ(kt::Pixel(0, Px(50), Py(30)), White);
  EXPECT_EQ(At(50, 50), before);
  EXPECT_EQ(At(70, 50), beside);
  Plot_Mode(0);
}

TEST_F(Drawing, PaletteSlotsTakeRgbValues) {
  Colour_Mode(8);
  Palette_Colour(197, 0x336699);
  Palette_Colour(0, 0x202020);
  Fill_Style(4);
  IGrColourN(197);
  IGrRectangle(10, 10, 20, 20);
  EXPECT_EQ(At(15, 15), 0x336699);
  Clear_Area();  // to slot 0
  EXPECT_EQ(At(15, 15), 0x202020);
  Colour_Mode(24);
  IGrColourN(255);  // in true colour a packed value: red
  IGrRectangle(10, 10, 20, 20);
  EXPECT_EQ(At(15, 15), Red);
  IGrColour("blue");
  EXPECT_EQ(Current_Colour(), Blue);
}

TEST_F(Drawing, TextIsPresentInItsBox) {
  WGrTextFont(101, 1, 0.03f, 0.08f);
  IGrColourN(Black);
  auto dark_in = [&](double x1, double y1, double x2, double y2) {
    int dark = 0;
    for (int px = Px(x1); px <= Px(x2); ++px)
      for (int py = Py(y2); py <= Py(y1); ++py)
        if (Channel_Distance(kt::Pixel(0, px, py), Black) < 100) ++dark;
    return dark;
  };
  Text_Justify('C');
  Draw_Text(50, 50, "TARNVALE");
  EXPECT_GT(dark_in(25, 45, 75, 55), 30);
  EXPECT_EQ(dark_in(0, 60, 100, 100), 0);
  EXPECT_EQ(dark_in(0, 0, 100, 40), 0);
  // Right-justified text ends at its point; a number written with a format.
  Window_Clear(White);
  Text_Justify('R');
  Draw_Number(50, 80, 3.14159, "(f6.2)");
  EXPECT_GT(dark_in(30, 75, 50, 85), 5);
  EXPECT_EQ(dark_in(52, 70, 100, 90), 0);
  Text_Justify('L');
  // Turned by 90 degrees the text runs upwards from its point.
  Window_Clear(White);
  Text_Angle(90);
  Draw_Text(50, 20, "VERTICAL");
  Text_Angle(0);
  EXPECT_GT(dark_in(45, 22, 55, 60), 30);
  EXPECT_EQ(dark_in(60, 0, 100, 100), 0);
}

TEST_F(Drawing, BitmapIsTheRepaintSourceOfTheWindow) {
  int bitmap = 0;
  WBitmapCreate(bitmap, width_, height_);
  ASSERT_GT(bitmap, 0);
  IGrSelect(2, bitmap);
  IGrArea(0, 0, 1, 1);
  IGrUnits(0, 0, 100, 100);
  Fill_Style(4);
  IGrColourN(Blue);
  IGrRectangle(0, 0, 50, 100);
  EXPECT_EQ(At(25, 50), White) << "drawn off screen only";
  IGrSelect(1, 0);
  WBitmapPut(bitmap, 0, 0, 0);
  EXPECT_EQ(At(25, 50), Blue);
  EXPECT_EQ(At(75, 50), White);
  // A bitmap taken from the window holds what it shows.
  int copy = 0;
  WBitmapGet(copy, 0);
  Window_Clear(White);
  WBitmapPut(copy);
  EXPECT_EQ(At(25, 50), Blue);
  WBitmapDestroy(bitmap);
  WBitmapDestroy(copy);
  EXPECT_EQ(bitmap, 0);
  WBitmapPut(7);  // no such bitmap: refused
}

TEST_F(Drawing, PictureControlOfADialogIsATarget) {
  WDialogLoad(104);
  WDialogShow(-1, -1, 0, Modeless);
  kt::Idle(20);
  IGrSelect(3, 1015);
  IGrArea(0, 0, 1, 1);
  IGrUnits(0, 0, 1, 1);
  Fill_Style(4);
  IGrColourN(Green);
  IGrRectangle(0, 0, 1, 0.5);
  const std::string saved = File("control.png");
  ASSERT_TRUE(IGrSaveImage(saved));
  const std::vector<int> rgb = Read_Pixels(saved, {{0.5, 0.75}, {0.5, 0.25}});
  ASSERT_EQ(rgb.size(), 2u);
  EXPECT_EQ(rgb[0], Green);
  EXPECT_EQ(rgb[1], White);
}

}  // namespace
