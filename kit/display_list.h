// The display list that hard copies replay: every primitive drawn while a hard copy is open, in
// fractions of the target (x to the right, y upwards, 0 to 1), with its pen, fill and text.
// Internal to kit/.
#pragma once

#include <QFont>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <string>
#include <vector>

class QPainter;

namespace kit::detail {

struct Display_Item {
  enum Kind { Line, Area, Text } What = Line;
  QPolygonF Points;      // a polyline (Line) or a polygon (Area); the anchor of a Text
  int Colour = 0;        // packed R + 256 G + 65536 B
  float Width = 1.f;     // line width in pixels of the target
  int Dash = 0;          // line style
  std::string Words;     // text
  float Height = 0.02f;  // character height as a fraction of the target's height
  float Angle = 0.f;     // degrees anticlockwise
  char Justify = 'L';
  int Family = 101, Style = 0;
};

struct Display_List {
  bool Open = false;
  int Width = 800, Height = 600;  // pixels of the target the drawing was made on
  std::vector<Display_Item> Items;
};

Display_List& Recording();

// The parts of a polyline inside a rectangle (each piece a polyline of its own), and a polygon
// cut to a rectangle (empty when nothing of it is inside): what a drawing clipped to the
// rectangle shows, so that a hard copy holds no more than the screen.
std::vector<QPolygonF> Clip_Polyline(const QPolygonF& line, const QRectF& box);
QPolygonF Clip_Polygon(const QPolygonF& polygon, const QRectF& box);

struct Drawing_Target;
// Pixel of a point in the target's user units; a path in pixels recorded (kind: Display_Item's)
// with the current pen while a hard copy is open.
QPointF Target_Pixel(const Drawing_Target& t, double x, double y);
void Record_Pixels(int kind, const Drawing_Target& t, const QPolygonF& pixels);
// The pen's width in pixels, which drawing and recording take (Line_Style sets it with a style).
float Pen_Width();
void Set_Pen_Width(float width);

// The kit's fonts and its one way of placing text (centred vertically on the point).
QFont Kit_Font(int family, int style, double pixel_height);
void Draw_Text_At(QPainter& p, QPointF at, const std::string& text, const QFont& font, char justify, float angle);

// Replays a display list onto a painter whose device is width by height units (y downwards).
void Replay(const Display_List& list, QPainter& painter, double width, double height);

}  // namespace kit::detail
