// Presentation graphics: the plot frame and its units, sets and styles, axes, titles, legends,
// curves, bars, polar and pie plots, contour lines, filled contours with their key, surfaces and
// reliefs in an orthographic view, and inverse-distance gridding.
#include "presentation.h"

#include <QFontMetricsF>
#include <QTransform>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "contours.h"
#include "display_list.h"
#include "graphics.h"
#include "kit_state.h"
#include "strings/trimming.h"
#include "system/format_engine.h"

namespace kit {

using namespace detail;

namespace {

struct Set_Style {
  int Symbol = 0, Fill = 0, Join = 1, Colour1 = 0, Colour2 = 0;
};

struct Pg_State {
  float Area[4] = {0.15f, 0.15f, 0.85f, 0.85f};
  double Units[4] = {0, 0, 1, 1};
  double Z[2] = {0, 1};
  double Radius = 1;
  bool X_Log = false, Y_Log = false;
  int Kind = 1;
  int Option = 0, Setup = 0;         // the plot's style code and set-up value
  int Granularity = Graded_Colours;  // graded colours of graded fills and surfaces
  int Fill_Option = 0;               // 10: levels are the bottoms of their bands
  bool Three_D = false;              // a 3-D view: the x and y scales follow the box's floor
  std::vector<Set_Style> Styles = std::vector<Set_Style>(1);
  double Elevation = 30, Azimuth = 45;
  float Grid_Radius = 0;
  float Grid_Half[2] = {0, 0};    // half-widths of a rectangular search in x and y (0: the radius)
  float Grid_Empty = 0;           // the value of a node that no point reaches
  std::vector<float> Key_Levels;  // levels of the last filled contours
  std::vector<int> Key_Colours;   // and their bands' colours
  bool Clip = true;               // curves and bars kept inside the plot area
  int Decimals = -1;              // decimals of the scales' numbers (-1: as short as they go)
  bool Right_Axis = false;        // the right y axis placed at an x value
  double Right_Value = 0;
  std::vector<float> Pie_Shares;  // per cent of each slice of the last pie
  float Number_Angle[3] = {0, 0, 0};
  // Gaps between the plot area (or axis) and the title, x title, y title, x numbers and y numbers
  // in character heights (negative: the kit's own places); tick lengths as factors; the sizes of
  // the scales' numbers, the axis titles and the z numbers as factors of the current font.
  float Spacing[5] = {-1, -1, -1, -1, -1};
  float Tick_Factor[2] = {1, 1};
  float Char_Scale[3] = {1, 1, 1};  // text angle of the numbers of the x, y and z axes
  bool Walls = false;               // walls of the 3-D box (option 4) in three colours
  int Wall_Colours[3] = {0x808080, 0xA0A0A0, 0xC0C0C0};
  float Key_Area[4] = {1, 1, 0, 0};  // x1 > x2: the default key place, right of the plot area
  bool Axis_At[2] = {false, false};  // x axis placed at a y value, y axis at an x value
  double Axis_Value[2] = {0, 0};
  std::vector<Contour_Segment> Segments;  // reused between calls
};

Pg_State& Pg() {
  static Pg_State s;
  return s;
}

const Set_Style& Style(int set) {
  auto& styles = Pg().Styles;
  if (set < 1) set = 1;
  if (set > static_cast<int>(styles.size())) return styles.back();
  return styles[set - 1];
}

double Axis(double v, bool log) { return log ? std::log10(std::max(v, 1e-300)) : v; }
double Unaxis(double v, bool log) { return log ? std::pow(10.0, v) : v; }

// Plot units to fractions of the target (y upwards).
void To_Fraction(double x, double y, double& fx, double& fy) {
  const Pg_State& s = Pg();
  const double x1 = Axis(s.Units[0], s.X_Log), x2 = Axis(s.Units[2], s.X_Log);
  const double y1 = Axis(s.Units[1], s.Y_Log), y2 = Axis(s.Units[3], s.Y_Log);
  fx = s.Area[0] + (Axis(x, s.X_Log) - x1) / (x2 - x1) * (s.Area[2] - s.Area[0]);
  fy = s.Area[1] + (Axis(y, s.Y_Log) - y1) / (y2 - y1) * (s.Area[3] - s.Area[1]);
}

// Fractions of the target to its graphics units and pixels.
void Fraction_To_Graphics(const Drawing_Target& t, double fx, double fy, double& gx, double& gy) {
  const double ax = (fx - t.Area[0]) / (t.Area[2] - t.Area[0]), ay = (fy - t.Area[1]) / (t.Area[3] - t.Area[1]);
  gx = t.Units[0] + ax * (t.Units[2] - t.Units[0]);
  gy = t.Units[1] + ay * (t.Units[3] - t.Units[1]);
}

QPointF Fraction_Pixel(const Drawing_Target& t, double fx, double fy) {
  return QPointF(fx * t.Image->width(), (1.0 - fy) * t.Image->height());
}

QPointF Plot_Pixel(const Drawing_Target& t, double x, double y) {
  double fx, fy;
  To_Fraction(x, y, fx, fy);
  return Fraction_Pixel(t, fx, fy);
}

QColor Rgb(int c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

// The colour a value names (palette slot or packed), as IGrColourN takes it. The caller's current
// colour is kept: presentation calls draw in their sets' colours without changing it.
int Colour_Of(int value) {
  const int kept = Current_Colour();
  IGrColourN(value);
  const int named = Current_Colour();
  IGrColourN(kept | 0x1000000);
  return named;
}

// Lines and filled pieces in pixels, drawn with one painter and recorded for hard copies.
class Batch {
 public:
  explicit Batch(const Drawing_Target& t) : t_(t), painter_(t.Image) {}
  ~Batch() {
    painter_.end();
    if (t_.Shown) t_.Shown();
  }
  void Colour(int rgb) {
    rgb_ = rgb;
    painter_.setPen(QPen(Rgb(rgb), width_));
    painter_.setBrush(Rgb(rgb));
  }
  // Lines from here on this many pixels wide (1 at the start), drawn and recorded.
  void Width(float pixels) {
    width_ = pixels;
    painter_.setPen(QPen(Rgb(rgb_), width_));
  }
  void Line(QPointF a, QPointF b) {
    painter_.drawLine(a, b);
    if (Recording().Open) Record_Rgb(Display_Item::Line, QPolygonF() << a << b);
  }
  void Polyline(const QPolygonF& p) {
    painter_.drawPolyline(p);
    if (Recording().Open) Record_Rgb(Display_Item::Line, p);
  }
  void Fill(const QPointF* p, int n) {
    painter_.drawConvexPolygon(p, n);
    if (Recording().Open) Record_Rgb(Display_Item::Area, QPolygonF(QList<QPointF>(p, p + n)));
  }
  void Fill_No_Edge(const QPointF* p, int n) {
    painter_.setPen(Qt::NoPen);
    Fill(p, n);
    painter_.setPen(QPen(Rgb(rgb_), width_));
  }
  QPainter& Painter() { return painter_; }

 private:
  // The recorder takes the pen's colour: the batch's colour for the item, the caller's after it.
  void Record_Rgb(int kind, const QPolygonF& p) {
    const int kept = Current_Colour();
    const float kept_width = Pen_Width();
    IGrColourN(rgb_ | 0x1000000);  // a packed value whatever the mode
    if (width_ != 1) Set_Pen_Width(width_);
    // What the clip keeps off the screen stays out of the copy too.
    if (!painter_.hasClipping()) {
      Record_Pixels(kind, t_, p);
    } else if (kind == Display_Item::Line) {
      for (const QPolygonF& piece : Clip_Polyline(p, painter_.clipBoundingRect())) Record_Pixels(kind, t_, piece);
    } else if (const QPolygonF kept = Clip_Polygon(p, painter_.clipBoundingRect()); kept.size() >= 3) {
      Record_Pixels(kind, t_, kept);
    }
    IGrColourN(kept | 0x1000000);
    Set_Pen_Width(kept_width);
  }
  const Drawing_Target& t_;
  QPainter painter_;
  int rgb_ = 0;
  float width_ = 1;
};

void Text_At_Fraction(const Drawing_Target& t, double fx, double fy, std::string_view text) {
  double gx, gy;
  Fraction_To_Graphics(t, fx, fy, gx, gy);
  Draw_Text(gx, gy, text);
}

// The current font scaled by a factor for as long as it lives.
class Scaled_Font {
 public:
  explicit Scaled_Font(float factor) {
    Text_Font_Size(width_, height_);
    if (factor > 0 && factor != 1) WGrTextFont(0, -1, width_ * factor, height_ * factor);
  }
  ~Scaled_Font() { WGrTextFont(0, -1, width_, height_); }
  Scaled_Font(const Scaled_Font&) = delete;
  Scaled_Font& operator=(const Scaled_Font&) = delete;
  float Height() const {
    float w, h;
    Text_Font_Size(w, h);
    return h;
  }

 private:
  float width_ = 0, height_ = 0;
};

// The gap of spacing item k (from 0) in fractions of the target, or the kit's own when unset.
double Gap(int k, double own, float char_height) {
  const float spacing = Pg().Spacing[k];
  return spacing < 0 ? own : (spacing + 0.5) * char_height;
}

std::string Number_Text(double v) {
  char buffer[48];
  const int decimals = Pg().Decimals;
  if (decimals >= 0) {
    std::snprintf(buffer, sizeof buffer, "%.*f", std::min(decimals, 12), std::abs(v) < 1e-12 ? 0.0 : v);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.6g", std::abs(v) < 1e-12 ? 0.0 : v);
  }
  return buffer;
}

// Tick values of a linear axis: about five at a round step.
std::vector<double> Ticks(double a, double b) {
  std::vector<double> ticks;
  const double lo = std::min(a, b), hi = std::max(a, b), span = hi - lo;
  if (!(span > 0)) return ticks;
  const double raw = span / 5, p = std::pow(10.0, std::floor(std::log10(raw)));
  const double step = raw / p < 1.5 ? p : raw / p < 3.5 ? 2 * p : raw / p < 7.5 ? 5 * p : 10 * p;
  for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + 1e-9 * step; v += step) ticks.push_back(v);
  return ticks;
}

void Draw_Scale_3D(bool x_axis, const std::vector<double>& values, std::string_view option);

void Draw_Scale(bool x_axis, const std::vector<double>& values, std::string_view option) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const Pg_State& s = Pg();
  if (s.Three_D) {
    Draw_Scale_3D(x_axis, values, option);
    return;
  }
  const bool ticks = option.find_first_of("Tt") != std::string_view::npos || option.empty();
  const bool numbers = option.find_first_of("Nn") != std::string_view::npos || option.empty();
  const int colour = Current_Colour();
  // The axis line: the plot area's edge, or where the axis was placed.
  double base = x_axis ? s.Area[1] : s.Area[0];
  const int which = x_axis ? 0 : 1;
  if (s.Axis_At[which]) {
    double fx, fy;
    To_Fraction(x_axis ? s.Units[0] : s.Axis_Value[1], x_axis ? s.Axis_Value[0] : s.Units[1], fx, fy);
    base = x_axis ? fy : fx;
  }
  {
    Batch batch(t);
    batch.Colour(colour);
    const double length = 0.012 * s.Tick_Factor[which];
    for (double v : values) {
      double fx, fy;
      To_Fraction(x_axis ? v : s.Units[0], x_axis ? s.Units[1] : v, fx, fy);
      if (x_axis && ticks) batch.Line(Fraction_Pixel(t, fx, base), Fraction_Pixel(t, fx, base + length));
      if (!x_axis && ticks) batch.Line(Fraction_Pixel(t, base, fy), Fraction_Pixel(t, base + length, fy));
    }
  }
  if (!numbers) return;
  Text_Justify(x_axis ? 'C' : 'R');
  Text_Angle(s.Number_Angle[which]);
  const Scaled_Font font(s.Char_Scale[0]);
  const double gap = x_axis ? Gap(3, 0.035, font.Height()) : Gap(4, 0.01, font.Height());
  for (double v : values) {
    double fx, fy;
    To_Fraction(x_axis ? v : s.Units[0], x_axis ? s.Units[1] : v, fx, fy);
    if (x_axis) {
      Text_At_Fraction(t, fx, base - gap, Number_Text(v));
    } else {
      Text_At_Fraction(t, base - gap, fy, Number_Text(v));
    }
  }
  Text_Angle(0);
  Text_Justify('L');
}

// A marker of half-width `size` pixels about c. The symbols 221 to 227 are the markers of the
// programs' style lists: a circle, a square, a triangle, a diamond, a plus, a cross and a triangle
// pointing down; other numbers take a square, triangle, diamond or plus by their rest modulo 4.
void Draw_Marker(Batch& b, QPointF c, int symbol, double size, bool fill) {
  if (symbol <= 0) return;
  enum Shape { Circle, Square, Triangle, Diamond, Plus, Cross, Down_Triangle };
  static constexpr Shape By_Rest[4] = {Plus, Square, Triangle, Diamond};
  const Shape shape = symbol >= 221 && symbol <= 227 ? static_cast<Shape>(symbol - 221) : By_Rest[symbol % 4];
  QPointF p[16];
  int n = 0;
  switch (shape) {
    case Circle:
      n = 12;
      for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n;
        p[k] = c + QPointF(size * std::cos(a), size * std::sin(a));
      }
      break;
    case Square:
      p[0] = c + QPointF(-size, -size), p[1] = c + QPointF(size, -size), p[2] = c + QPointF(size, size),
      p[3] = c + QPointF(-size, size), n = 4;
      break;
    case Triangle:
      p[0] = c + QPointF(0, -size), p[1] = c + QPointF(size, size), p[2] = c + QPointF(-size, size), n = 3;
      break;
    case Down_Triangle:
      p[0] = c + QPointF(0, size), p[1] = c + QPointF(size, -size), p[2] = c + QPointF(-size, -size), n = 3;
      break;
    case Diamond:
      p[0] = c + QPointF(0, -size), p[1] = c + QPointF(size, 0), p[2] = c + QPointF(0, size),
      p[3] = c + QPointF(-size, 0), n = 4;
      break;
    case Plus:
      b.Line(c + QPointF(-size, 0), c + QPointF(size, 0));
      b.Line(c + QPointF(0, -size), c + QPointF(0, size));
      return;
    case Cross:
      b.Line(c + QPointF(-size, -size), c + QPointF(size, size));
      b.Line(c + QPointF(-size, size), c + QPointF(size, -size));
      return;
  }
  if (fill) {
    b.Fill(p, n);
  } else {
    QPolygonF poly(QList<QPointF>(p, p + n));
    poly << p[0];
    b.Polyline(poly);
  }
}

// Orthographic view of the 3-D units: plot x, y and z into the unit cube, turned by the azimuth
// about z and tilted by the elevation, then fitted into the plot area.
QPointF View_Pixel(const Drawing_Target& t, double x, double y, double z) {
  const Pg_State& s = Pg();
  const double u = (x - s.Units[0]) / (s.Units[2] - s.Units[0]) - 0.5;
  const double v = (y - s.Units[1]) / (s.Units[3] - s.Units[1]) - 0.5;
  const double w = (z - s.Z[0]) / (s.Z[1] - s.Z[0]) - 0.5;
  const double az = s.Azimuth * M_PI / 180, el = s.Elevation * M_PI / 180;
  const double xr = u * std::cos(az) - v * std::sin(az);
  const double yr = u * std::sin(az) + v * std::cos(az);
  const double sx = xr, sy = w * std::cos(el) + yr * std::sin(el);
  // The turned cube spans at most sqrt(2) across and sqrt(2)sin + cos high.
  const double fx = 0.5 + sx / 1.5, fy = 0.5 + sy / 1.7;
  return Fraction_Pixel(t, s.Area[0] + fx * (s.Area[2] - s.Area[0]), s.Area[1] + fy * (s.Area[3] - s.Area[1]));
}

double View_Depth(double x, double y) {
  const Pg_State& s = Pg();
  const double u = (x - s.Units[0]) / (s.Units[2] - s.Units[0]) - 0.5;
  const double v = (y - s.Units[1]) / (s.Units[3] - s.Units[1]) - 0.5;
  const double az = s.Azimuth * M_PI / 180;
  return u * std::sin(az) + v * std::cos(az);  // larger is farther from the viewer
}

// The floor edge of the 3-D box nearer the viewer along x (or y): a point on it at a value of
// the axis and the pixel direction pointing away from the box there.
struct Floor_Edge {
  bool X_Axis;
  double Fixed, Outward;  // the edge's fixed coordinate (y for the x axis) and the way out
  QPointF Point(const Drawing_Target& t, double v) const {
    const Pg_State& s = Pg();
    return X_Axis ? View_Pixel(t, v, Fixed, s.Z[0]) : View_Pixel(t, Fixed, v, s.Z[0]);
  }
  QPointF Out(const Drawing_Target& t, double v) const {
    const Pg_State& s = Pg();
    const QPointF a = Point(t, v);
    const QPointF b =
        X_Axis ? View_Pixel(t, v, Fixed + 0.1 * Outward, s.Z[0]) : View_Pixel(t, Fixed + 0.1 * Outward, v, s.Z[0]);
    const QPointF d = b - a;
    const double norm = std::hypot(d.x(), d.y());
    return norm > 1e-9 ? d / norm : QPointF(0, 1);
  }
};

Floor_Edge Nearer_Floor_Edge(bool x_axis) {
  const Pg_State& s = Pg();
  const double mid_x = 0.5 * (s.Units[0] + s.Units[2]);
  if (x_axis) {
    const bool low = View_Depth(mid_x, s.Units[1]) <= View_Depth(mid_x, s.Units[3]);
    return {true, low ? s.Units[1] : s.Units[3], (low ? -1 : 1) * (s.Units[3] - s.Units[1])};
  }
  // The y scale keeps off the x edge of the upright z axis (at the lower x): seen from the front,
  // that floor edge runs up the same side of the picture as the z scale and their numbers would
  // overlap.
  return {false, s.Units[2], s.Units[2] - s.Units[0]};
}

// The x (or y) scale of a 3-D view along the floor edge of the box nearer the viewer: ticks
// pointing away from the box, numbers beyond them.
void Draw_Scale_3D(bool x_axis, const std::vector<double>& values, std::string_view option) {
  Drawing_Target t = Current_Target();
  const Pg_State& s = Pg();
  const bool ticks = option.find_first_of("Tt") != std::string_view::npos || option.empty();
  const bool numbers = option.find_first_of("Nn") != std::string_view::npos || option.empty();
  const Floor_Edge edge = Nearer_Floor_Edge(x_axis);
  auto point = [&](double v, double) { return edge.Point(t, v); };
  auto direction = [&](double v) { return edge.Out(t, v); };  // unit, in pixels
  const double length = 0.012 * s.Tick_Factor[x_axis ? 0 : 1] * t.Image->width();
  if (ticks) {
    Batch b(t);
    b.Colour(Current_Colour());
    for (double v : values) {
      const QPointF p = point(v, 0);
      b.Line(p, p + length * direction(v));
    }
  }
  if (!numbers) return;
  Text_Justify('C');
  Text_Angle(s.Number_Angle[x_axis ? 0 : 1]);
  const Scaled_Font font(s.Char_Scale[0]);
  for (double v : values) {
    const QPointF p = point(v, 0) + 2.5 * length * direction(v);
    Text_At_Fraction(t, p.x() / t.Image->width(), 1.0 - p.y() / t.Image->height(), Number_Text(v));
  }
  Text_Angle(0);
  Text_Justify('L');
}

// The height in pixels of a line of the current font.
double Font_Line_Pixels(const Drawing_Target& t) {
  float char_width = 0, char_height = 0;
  Text_Font_Size(char_width, char_height);
  return char_height * (t.Area[3] - t.Area[1]) * t.Image->height();
}

// The boxes (pixels) that the numbers of the x (or y) scale of a 3-D view take at the round
// ticks of the axis, placed as Draw_Scale_3D places them.
std::vector<QRectF> Scale_Number_Boxes(const Drawing_Target& t, bool x_axis, const Floor_Edge& edge) {
  const Pg_State& s = Pg();
  const double length = 0.012 * s.Tick_Factor[x_axis ? 0 : 1] * t.Image->width();
  const Scaled_Font font(s.Char_Scale[0]);
  const double height = Font_Line_Pixels(t);
  std::vector<QRectF> boxes;
  for (double v : x_axis ? Ticks(s.Units[0], s.Units[2]) : Ticks(s.Units[1], s.Units[3])) {
    const QPointF centre = edge.Point(t, v) + 2.5 * length * edge.Out(t, v);
    const double width = Text_Width_Fraction(Number_Text(v)) * t.Image->width();
    QTransform turned;
    turned.translate(centre.x(), centre.y());
    turned.rotate(-s.Number_Angle[x_axis ? 0 : 1]);
    boxes.push_back(turned.mapRect(QRectF(-width / 2, -height / 2, width, height)));
  }
  return boxes;
}

// The title of the x (or y) axis of a 3-D view: level, centred beyond the scale's numbers at a
// fraction along the nearer floor edge.
void Floor_Label(const Drawing_Target& t, bool x_axis, double along, std::string_view text) {
  const Pg_State& s = Pg();
  const Floor_Edge edge = Nearer_Floor_Edge(x_axis);
  const double v =
      x_axis ? s.Units[0] + along * (s.Units[2] - s.Units[0]) : s.Units[1] + along * (s.Units[3] - s.Units[1]);
  const QPointF out = edge.Out(t, v);
  QPointF p = edge.Point(t, v) + 0.012 * t.Image->width() * 6 * out;
  char justify = 'C';
  if (!x_axis && std::abs(out.x()) > 0.3) {
    // Beside a scale that goes sideways from the box: the title starts beyond its numbers.
    float char_width = 0, char_height = 0;
    Text_Font_Size(char_width, char_height);
    const double line = char_height * (t.Area[3] - t.Area[1]) * t.Image->height();
    double widest = 0;
    for (double n : Ticks(s.Units[1], s.Units[3]))
      widest = std::max(widest, QFontMetricsF(Kit_Font(0, 0, line * s.Char_Scale[0]))
                                    .horizontalAdvance(QString::fromStdString(Number_Text(n))));
    p = edge.Point(t, v) + (0.012 * t.Image->width() * 2.0 + widest + 0.2 * line) * out;
    justify = out.x() > 0 ? 'L' : 'R';
  }
  // Turned views bring the scale's numbers round beside the label's place: the label moves on
  // outwards until its box is clear of the boxes the numbers take.
  const std::vector<QRectF> numbers = Scale_Number_Boxes(t, x_axis, edge);
  const Scaled_Font font(s.Char_Scale[1]);
  const double width = Text_Width_Fraction(text) * t.Image->width();
  const double height = Font_Line_Pixels(t);
  auto box_at = [&](QPointF at) {
    const double left = justify == 'L' ? at.x() : justify == 'R' ? at.x() - width : at.x() - width / 2;
    return QRectF(left, at.y() - height / 2, width, height);
  };
  auto clear = [&](QPointF at) {
    const QRectF box = box_at(at);
    return std::none_of(numbers.begin(), numbers.end(), [&](const QRectF& n) { return n.intersects(box); });
  };
  for (int step = 0; step < 60 && !clear(p); ++step) p += 0.25 * height * out;
  Text_Justify(justify);
  Text_At_Fraction(t, p.x() / t.Image->width(), 1.0 - p.y() / t.Image->height(), text);
  Text_Justify('L');
}

bool Check_Grid(const std::vector<float>& z, int nx, int ny, const char* call) {
  if (nx < 2 || ny < 2 || static_cast<long>(z.size()) < static_cast<long>(nx) * ny) {
    Kit_Error(40, std::string(call) + ": the grid is smaller than nx by ny (at least 2 by 2)");
    return false;
  }
  return true;
}

}  // namespace

void Pg_Area(float x1, float y1, float x2, float y2) {
  Pg_State& s = Pg();
  s.Area[0] = x1, s.Area[1] = y1, s.Area[2] = x2, s.Area[3] = y2;
}

void Pg_New_Plot(int kind, int sets, int, int option, int setup) {
  Pg_State& s = Pg();
  s.Kind = kind;
  s.Option = option;
  s.Setup = setup;
  s.Styles.assign(std::clamp(sets, 1, Max_Sets), Set_Style{});
  s.X_Log = s.Y_Log = false;
  s.Axis_At[0] = s.Axis_At[1] = s.Right_Axis = false;  // the axes back on the plot area's edges
  s.Three_D = false;
}

void Pg_Style(int set, int symbol, int fill, int join, int colour1, int colour2) {
  auto& styles = Pg().Styles;
  if (set < 1 || set > Max_Sets) return;
  if (set > static_cast<int>(styles.size())) styles.resize(set);
  styles[set - 1] = {symbol, fill, join, colour1, colour2};
}

void Pg_Set_Marker(int set, int marker) {
  auto& styles = Pg().Styles;
  if (set < 1 || set > Max_Sets) return;
  if (set > static_cast<int>(styles.size())) styles.resize(set);
  styles[set - 1].Symbol = marker;
}

void Pg_Error_Bars(const std::vector<float>& x1, const std::vector<float>& y1, const std::vector<float>& x2,
                   const std::vector<float>& y2, int n) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const int count = std::min<int>(n, std::min({x1.size(), y1.size(), x2.size(), y2.size()}));
  Batch b(t);
  const double w = t.Image->width(), h = t.Image->height();
  const Pg_State& s = Pg();
  if (s.Clip)
    b.Painter().setClipRect(
        QRectF(s.Area[0] * w, (1 - s.Area[3]) * h, (s.Area[2] - s.Area[0]) * w, (s.Area[3] - s.Area[1]) * h));
  b.Colour(Current_Colour());
  for (int k = 0; k < count; ++k) b.Line(Plot_Pixel(t, x1[k], y1[k]), Plot_Pixel(t, x2[k], y2[k]));
}

void Pg_Log_Axes(bool x_log, bool y_log) {
  Pg().X_Log = x_log;
  Pg().Y_Log = y_log;
}

void IPgUnits(float x1, float y1, float x2, float y2) {
  Pg_State& s = Pg();
  s.Units[0] = x1, s.Units[1] = y1, s.Units[2] = x2, s.Units[3] = y2;
  if (!(x1 != x2)) {
    Kit_Error(41, "IPgUnits: equal x limits, 0 to 1 used");
    s.Units[0] = 0, s.Units[2] = 1;
  }
  if (!(y1 != y2)) {
    Kit_Error(41, "IPgUnits: equal y limits, 0 to 1 used");
    s.Units[1] = 0, s.Units[3] = 1;
  }
}

void IPgUnitsZ(float z1, float z2) {
  Pg_State& s = Pg();
  s.Z[0] = z1, s.Z[1] = z2;
  if (!(z1 != z2)) {
    Kit_Error(41, "IPgUnitsZ: equal z limits, 0 to 1 used");
    s.Z[0] = 0, s.Z[1] = 1;
  }
}

void IPgUnitsPolar(float radius) {
  if (!(radius > 0)) {
    Kit_Error(41, "IPgUnitsPolar: radius not above 0, 1 used");
    radius = 1;
  }
  Pg().Radius = radius;
}

void Pg_To_Graphics(double x, double y, double& gx, double& gy) {
  Drawing_Target t = Current_Target();
  double fx, fy;
  To_Fraction(x, y, fx, fy);
  if (t.Area == nullptr) {
    gx = fx, gy = fy;
    return;
  }
  Fraction_To_Graphics(t, fx, fy, gx, gy);
}

void Graphics_To_Pg(double gx, double gy, double& x, double& y) {
  Drawing_Target t = Current_Target();
  const Pg_State& s = Pg();
  double fx = gx, fy = gy;
  if (t.Area != nullptr) {
    fx = t.Area[0] + (gx - t.Units[0]) / (t.Units[2] - t.Units[0]) * (t.Area[2] - t.Area[0]);
    fy = t.Area[1] + (gy - t.Units[1]) / (t.Units[3] - t.Units[1]) * (t.Area[3] - t.Area[1]);
  }
  const double x1 = Axis(s.Units[0], s.X_Log), x2 = Axis(s.Units[2], s.X_Log);
  const double y1 = Axis(s.Units[1], s.Y_Log), y2 = Axis(s.Units[3], s.Y_Log);
  x = Unaxis(x1 + (fx - s.Area[0]) / (s.Area[2] - s.Area[0]) * (x2 - x1), s.X_Log);
  y = Unaxis(y1 + (fy - s.Area[1]) / (s.Area[3] - s.Area[1]) * (y2 - y1), s.Y_Log);
}

void Pg_Border() {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const Pg_State& s = Pg();
  const int colour = Current_Colour();
  Batch b(t);
  b.Colour(colour);
  b.Polyline(QPolygonF() << Fraction_Pixel(t, s.Area[0], s.Area[1]) << Fraction_Pixel(t, s.Area[2], s.Area[1])
                         << Fraction_Pixel(t, s.Area[2], s.Area[3]) << Fraction_Pixel(t, s.Area[0], s.Area[3])
                         << Fraction_Pixel(t, s.Area[0], s.Area[1]));
}

void Pg_X_Scale(std::string_view option) { Draw_Scale(true, Ticks(Pg().Units[0], Pg().Units[2]), option); }
void Pg_Y_Scale(std::string_view option) { Draw_Scale(false, Ticks(Pg().Units[1], Pg().Units[3]), option); }

void Pg_Y_Scale_Right(std::string_view option) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  Pg_State& s = Pg();
  // The right axis: at its placed x value, else the plot area's right edge; ticks point inwards
  // (to the left) and the numbers stand right of it.
  double base = s.Area[2];
  if (s.Right_Axis) {
    double fx, fy;
    To_Fraction(s.Right_Value, s.Units[1], fx, fy);
    base = fx;
  }
  const bool ticks = option.find_first_of("Tt") != std::string_view::npos || option.empty();
  const bool numbers = option.find_first_of("Nn") != std::string_view::npos || option.empty();
  const std::vector<double> values = Ticks(s.Units[1], s.Units[3]);
  {
    Batch b(t);
    b.Colour(Current_Colour());
    for (double v : values) {
      double fx, fy;
      To_Fraction(s.Units[0], v, fx, fy);
      if (ticks) b.Line(Fraction_Pixel(t, base, fy), Fraction_Pixel(t, base - 0.012, fy));
    }
  }
  if (!numbers) return;
  Text_Angle(s.Number_Angle[1]);
  for (double v : values) {
    double fx, fy;
    To_Fraction(s.Units[0], v, fx, fy);
    Text_At_Fraction(t, base + 0.01, fy, Number_Text(v));
  }
  Text_Angle(0);
}

void Pg_Y_Axis_Positions(double left, double right) {
  Pg_Axis_Position(2, left);
  Pg().Right_Axis = true;
  Pg().Right_Value = right;
}

void Pg_Axes_Through(double x, double y) {
  Pg_Axis_Position(1, y);
  Pg_Axis_Position(2, x);
}

namespace {
bool Label_Place(std::string_view option, double position, double& along);
bool Upright_Place(std::string_view option, double position, double& along, char& turn);
void Upright_Text(const Drawing_Target& t, double fx, double fy, std::string_view text, char turn, double along);
}  // namespace

void Pg_Clipping(std::string_view option) { Pg().Clip = option.find_first_of("Pp") != std::string_view::npos; }

void Pg_Z_Label(std::string_view text, std::string_view option, double position) {
  Drawing_Target t = Current_Target();
  double along;
  if (t.Image == nullptr || !Label_Place(option, position, along)) return;
  const Pg_State& s = Pg();
  char turn = 'H';
  Upright_Place(option, position, along, turn);
  // Left of the box's upright edge at the lower x and y corner, clear of the z scale's numbers
  // there (their widest text at their size, a digit taken as 0.6 of a character's height);
  // level unless the option turns it.
  const QPointF p = View_Pixel(t, s.Units[0], s.Units[1], s.Z[0] + along * (s.Z[1] - s.Z[0]));
  float char_width = 0, char_height = 0;
  Text_Font_Size(char_width, char_height);
  const double line = char_height * (t.Area[3] - t.Area[1]) * t.Image->height();
  std::size_t widest = 0;
  for (double v : Ticks(s.Z[0], s.Z[1])) widest = std::max(widest, Number_Text(v).size());
  std::string widest_text;
  for (double v : Ticks(s.Z[0], s.Z[1]))
    if (Number_Text(v).size() == widest) widest_text = Number_Text(v);
  const double numbers =
      0.018 * t.Image->width() +
      std::max(
          0.6 * static_cast<double>(widest) * line * s.Char_Scale[2],
          QFontMetricsF(Kit_Font(0, 0, line * s.Char_Scale[2])).horizontalAdvance(QString::fromStdString(widest_text)));
  const double gap = numbers + (turn == 'H' ? 0.3 : 0.7) * line * s.Char_Scale[1];
  const Scaled_Font font(s.Char_Scale[1]);
  const double fx = (p.x() - gap) / t.Image->width(), fy = 1.0 - p.y() / t.Image->height();
  if (turn != 'H') {
    Upright_Text(t, fx, fy, text, turn, 0.5);
    return;
  }
  // A level text too long for the room left of the numbers stands centred over its place.
  const double length = 0.6 * static_cast<double>(text.size()) * line * s.Char_Scale[1];
  if (length <= p.x() - gap) {
    Text_Justify('R');
    Text_At_Fraction(t, fx, fy, text);
  } else {
    Text_Justify('C');
    Text_At_Fraction(t, p.x() / t.Image->width(), fy + 1.2 * char_height * s.Char_Scale[1] * (t.Area[3] - t.Area[1]),
                     text);
  }
  Text_Justify('L');
}

void Pg_Spacing(int item, float value) {
  if (item >= 1 && item <= 5) Pg().Spacing[item - 1] = value;
}

void Pg_Tick_Length(float x_factor, float y_factor) {
  Pg().Tick_Factor[0] = x_factor > 0 ? x_factor : 1;
  Pg().Tick_Factor[1] = y_factor > 0 ? y_factor : 1;
}

void Pg_Character_Sizes(float numbers, float titles, float third) {
  Pg().Char_Scale[0] = numbers > 0 ? numbers : 1;
  Pg().Char_Scale[1] = titles > 0 ? titles : 1;
  Pg().Char_Scale[2] = third > 0 ? third : 1;
}

void Pg_Scale_Decimals(int decimals) { Pg().Decimals = decimals < 0 ? -1 : decimals; }

void Pg_Grid_Lines(int axis, int option) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr || option == 0 || (axis != 1 && axis != 2)) return;
  const Pg_State& s = Pg();
  // Lines across the plot area at the scale's tick values, in the current colour.
  const std::vector<double> values = axis == 1 ? Ticks(s.Units[0], s.Units[2]) : Ticks(s.Units[1], s.Units[3]);
  Batch b(t);
  b.Colour(Current_Colour());
  for (double v : values) {
    double fx, fy;
    To_Fraction(axis == 1 ? v : s.Units[0], axis == 1 ? s.Units[1] : v, fx, fy);
    if (axis == 1) b.Line(Fraction_Pixel(t, fx, s.Area[1]), Fraction_Pixel(t, fx, s.Area[3]));
    if (axis == 2) b.Line(Fraction_Pixel(t, s.Area[0], fy), Fraction_Pixel(t, s.Area[2], fy));
  }
}

void Pg_X_User_Scale(const std::vector<float>& values, int n, std::string_view option) {
  Draw_Scale(true, std::vector<double>(values.begin(), values.begin() + std::min<int>(n, values.size())), option);
}

void Pg_Y_User_Scale(const std::vector<float>& values, int n, std::string_view option) {
  Draw_Scale(false, std::vector<double>(values.begin(), values.begin() + std::min<int>(n, values.size())), option);
}

void Pg_Title(std::string_view text, char placement) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const Pg_State& s = Pg();
  const char p = static_cast<char>(std::toupper(static_cast<unsigned char>(placement)));
  if (p == 'N') return;  // no title
  Text_Justify(p == 'L' ? 'L' : p == 'R' ? 'R' : 'C');
  const double fx = p == 'L' ? s.Area[0] : p == 'R' ? s.Area[2] : (s.Area[0] + s.Area[2]) / 2;
  float w, h;
  Text_Font_Size(w, h);
  Text_At_Fraction(t, fx, s.Area[3] + Gap(0, 0.04, h), text);
  Text_Justify('L');
}

namespace {

// Where along an axis a label goes: an explicit fraction, else the option's letter (L the start,
// R the end, C or none the middle); N draws no label.
bool Label_Place(std::string_view option, double position, double& along) {
  if (option.find_first_of("Nn") != std::string_view::npos) return false;
  along = 0.5;
  if (option.find_first_of("Ll") != std::string_view::npos) along = 0.0;
  if (option.find_first_of("Rr") != std::string_view::npos) along = 1.0;
  if (position >= 0 && position <= 1) along = position;
  return true;
}

}  // namespace

void Pg_X_Label(std::string_view text, std::string_view option, double position) {
  Drawing_Target t = Current_Target();
  double along;
  if (t.Image == nullptr || !Label_Place(option, position, along)) return;
  const Pg_State& s = Pg();
  if (s.Three_D) {
    Floor_Label(t, true, along, text);
    return;
  }
  Text_Justify(along < 0.25 ? 'L' : along > 0.75 ? 'R' : 'C');
  const Scaled_Font font(s.Char_Scale[1]);
  Text_At_Fraction(t, s.Area[0] + along * (s.Area[2] - s.Area[0]), s.Area[1] - Gap(1, 0.08, font.Height()), text);
  Text_Justify('L');
}

namespace {

// The option of a label on an upright axis: "--" or "N" none; T, C or B its place (top, centre,
// bottom); V letters stacked, R turned a quarter clockwise, 9 a quarter anticlockwise (the kit's
// way when none is given: 'H' for level where the caller wants that).
bool Upright_Place(std::string_view option, double position, double& along, char& turn) {
  if (option.find_first_of("Nn-") != std::string_view::npos) return false;
  along = 0.5;
  if (option.find_first_of("Tt") != std::string_view::npos) along = 1.0;
  if (option.find_first_of("Bb") != std::string_view::npos) along = 0.0;
  if (position >= 0 && position <= 1) along = position;
  if (option.find_first_of("Vv") != std::string_view::npos) turn = 'V';
  if (option.find_first_of("Rr") != std::string_view::npos) turn = 'R';
  if (option.find('9') != std::string_view::npos) turn = '9';
  return true;
}

// Text along an upright line through (fx, fy), placed by along (0 its start at the point, 1 its
// end there): stacked letters, or the line turned either way.
void Upright_Text(const Drawing_Target& t, double fx, double fy, std::string_view text, char turn, double along) {
  float w, h;
  Text_Font_Size(w, h);
  if (turn == 'V') {
    const double step = 1.2 * h;
    const double top = fy + (1 - along) * step * static_cast<double>(text.size()) - step / 2;
    Text_Justify('C');
    for (std::size_t k = 0; k < text.size(); ++k) Text_At_Fraction(t, fx, top - step * k, text.substr(k, 1));
    Text_Justify('L');
    return;
  }
  // Turned anticlockwise the text reads upwards, so its start is at the bottom; clockwise downwards.
  const bool up = turn != 'R';
  const double a = up ? along : 1 - along;
  Text_Justify(a < 0.25 ? 'L' : a > 0.75 ? 'R' : 'C');
  Text_Angle(up ? 90.f : -90.f);
  Text_At_Fraction(t, fx, fy, text);
  Text_Angle(0);
  Text_Justify('L');
}

}  // namespace

void Pg_Y_Label(std::string_view text, std::string_view option, double position) {
  Drawing_Target t = Current_Target();
  double along;
  char turn = '9';
  if (t.Image == nullptr || !Upright_Place(option, position, along, turn)) return;
  const Pg_State& s = Pg();
  if (s.Three_D) {
    Floor_Label(t, false, along, text);
    return;
  }
  const Scaled_Font font(s.Char_Scale[1]);
  Upright_Text(t, s.Area[0] - Gap(2, 0.09, font.Height()), s.Area[1] + along * (s.Area[3] - s.Area[1]), text, turn,
               along);
}

void Pg_Axis_Position(int axis, double value) {
  if (axis != 1 && axis != 2) return;
  Pg().Axis_At[axis - 1] = true;
  Pg().Axis_Value[axis - 1] = value;
}

void Pg_Axis_Angle(int axis, float degrees, float) {
  if (axis >= 1 && axis <= 3) Pg().Number_Angle[axis - 1] = degrees;
}

void Pg_Key_Area(float x1, float y1, float x2, float y2) {
  float* k = Pg().Key_Area;
  k[0] = x1, k[1] = y1, k[2] = x2, k[3] = y2;
}

void Pg_Legend(const std::vector<std::string>& texts, int n, std::string_view option) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const Pg_State& s = Pg();
  const bool right = option.find_first_of("Rr") != std::string_view::npos;
  const bool shares = option.find_first_of("Pp") != std::string_view::npos;
  const int count = std::min<int>(n, texts.size());
  const float* a = s.Key_Area;
  const bool in_key = a[2] > a[0] && a[3] > a[1];
  // Entries from the top: inside the key area when one is set (on its right part with 'R'),
  // else at the upper right inside the plot area.
  const double step = in_key ? std::min(0.04, static_cast<double>(a[3] - a[1]) / std::max(1, count)) : 0.04;
  const double top = in_key ? a[3] : s.Area[3];
  // The texts without the blanks around them (a number written in a fixed field keeps its
  // leading ones), each after its line and marker.
  std::vector<std::string> shown(count);
  double widest = 0;
  for (int k = 0; k < count; ++k) {
    std::string& text = shown[k];
    text = std::string(quellix::strings::Trim_Blanks(texts[k]));
    if (shares && k < static_cast<int>(s.Pie_Shares.size()))
      text += " " + quellix::system::Write_Format("(F5.1)", static_cast<double>(s.Pie_Shares[k])) + "%";
    widest = std::max(widest, Text_Width_Fraction(text));
  }
  // The entries start where they are placed, moved left as far as their widest text needs to end
  // inside the key area (or the plot area, or the picture): a text past the edge is cut off.
  const double edge = std::min(1.0, in_key ? static_cast<double>(a[2]) : static_cast<double>(s.Area[2]));
  const double place = in_key ? (right ? a[2] - 0.12 : a[0]) : s.Area[2] - 0.25;
  const double fx = std::max(0.0, std::min(place, edge - 0.06 - widest - 0.005));
  for (int k = 0; k < count; ++k) {
    const double fy = top - step / 2 - 0.02 - step * k;
    {
      Batch b(t);
      b.Colour(Colour_Of(Style(k + 1).Colour1));
      b.Line(Fraction_Pixel(t, fx, fy), Fraction_Pixel(t, fx + 0.05, fy));
      Draw_Marker(b, Fraction_Pixel(t, fx + 0.025, fy), Style(k + 1).Symbol, 3, Style(k + 1).Fill != 0);
    }
    Text_At_Fraction(t, fx + 0.06, fy, shown[k]);
  }
}

void Pg_XY_Plot(int set, const std::vector<float>& x, const std::vector<float>& y, int n) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const Set_Style& style = Style(set);
  const int count = std::min<int>(n, std::min(x.size(), y.size()));
  QPolygonF line;
  line.reserve(count);
  for (int k = 0; k < count; ++k) line << Plot_Pixel(t, x[k], y[k]);
  const int line_colour = Colour_Of(style.Colour1),
            marker_colour = Colour_Of(style.Colour2 != 0 ? style.Colour2 : style.Colour1);
  Batch b(t);
  const double w = t.Image->width(), h = t.Image->height();
  const Pg_State& s = Pg();
  if (s.Clip)
    b.Painter().setClipRect(
        QRectF(s.Area[0] * w, (1 - s.Area[3]) * h, (s.Area[2] - s.Area[0]) * w, (s.Area[3] - s.Area[1]) * h));
  b.Colour(line_colour);
  if (style.Join != 0 && count > 1) b.Polyline(line);
  b.Colour(marker_colour);
  if (style.Symbol <= 0) return;
  // Markers as wide as a character of the current size across the graphics area (a style's
  // marker size 5, a character width of 0.005, is 5 pixels on a 1000-pixel area).
  float char_width = 0, char_height = 0;
  Text_Font_Size(char_width, char_height);
  const double half = std::max(1.5, 0.5 * char_width * (t.Area[2] - t.Area[0]) * w);
  for (const QPointF& p : line) Draw_Marker(b, p, style.Symbol, half, style.Fill != 0);
}

void Pg_Histogram(int set, const std::vector<float>& values, int n) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const int count = std::min<int>(n, values.size());
  const Set_Style& style = Style(set);
  const int colour = Colour_Of(style.Colour1), edge = Colour_Of(style.Colour2);
  Batch b(t);
  for (int k = 0; k < count; ++k) {
    const QPointF p[4] = {Plot_Pixel(t, k + 0.6, 0), Plot_Pixel(t, k + 1.4, 0), Plot_Pixel(t, k + 1.4, values[k]),
                          Plot_Pixel(t, k + 0.6, values[k])};
    b.Colour(colour);
    if (style.Fill != 0) b.Fill_No_Edge(p, 4);
    b.Colour(edge);
    b.Polyline(QPolygonF(QList<QPointF>(p, p + 4)) << p[0]);
  }
}

void Pg_Polar_Plot(int set, const std::vector<float>& angles, const std::vector<float>& radii, int n) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const Pg_State& s = Pg();
  const int count = std::min<int>(n, std::min(angles.size(), radii.size()));
  const double cx = (s.Area[0] + s.Area[2]) / 2, cy = (s.Area[1] + s.Area[3]) / 2;
  // A round plot: the radius in pixels is the smaller half-side of the area.
  const double w = t.Image->width(), h = t.Image->height();
  const double rpix = std::min((s.Area[2] - s.Area[0]) * w, (s.Area[3] - s.Area[1]) * h) / 2;
  const QPointF centre = Fraction_Pixel(t, cx, cy);
  QPolygonF line;
  for (int k = 0; k < count; ++k) {
    const double a = angles[k] * M_PI / 180, r = radii[k] / s.Radius * rpix;
    line << centre + QPointF(r * std::cos(a), -r * std::sin(a));
  }
  const Set_Style& style = Style(set);
  Batch b(t);
  b.Colour(Colour_Of(style.Colour1));
  if (style.Join != 0) b.Polyline(line);
  for (const QPointF& p : line) Draw_Marker(b, p, style.Symbol, 3, style.Fill != 0);
}

void Pg_Pie_Chart(const std::vector<float>& values, int n, float start_angle, std::string_view explode) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  Pg_State& s = Pg();
  const int count = std::min<int>(n, values.size());
  double total = 0;
  for (int k = 0; k < count; ++k) total += std::max(0.f, values[k]);
  s.Pie_Shares.assign(count, 0.f);
  if (!(total > 0)) return;
  for (int k = 0; k < count; ++k) s.Pie_Shares[k] = static_cast<float>(std::max(0.f, values[k]) / total * 100);
  const double w = t.Image->width(), h = t.Image->height();
  const double rpix = std::min((s.Area[2] - s.Area[0]) * w, (s.Area[3] - s.Area[1]) * h) / 2;
  const QPointF centre0 = Fraction_Pixel(t, (s.Area[0] + s.Area[2]) / 2, (s.Area[1] + s.Area[3]) / 2);
  Batch b(t);
  double start = start_angle * M_PI / 180;
  for (int k = 0; k < count; ++k) {
    const double sweep = std::max(0.f, values[k]) / total * 2 * M_PI;
    const int steps = std::max(2, static_cast<int>(sweep / 0.05));
    // A slice whose flag is not blank is pulled out by a tenth of the radius along its middle.
    const bool out = k < static_cast<int>(explode.size()) && explode[k] != ' ';
    const double mid = start + sweep / 2;
    const QPointF centre = out ? centre0 + QPointF(0.1 * rpix * std::cos(mid), -0.1 * rpix * std::sin(mid)) : centre0;
    // A slice as convex pieces: fans of at most six edge points from the centre.
    b.Colour(Colour_Of(Style(k + 1).Colour1));
    for (int first = 0; first < steps; first += 5) {
      QPointF p[8];
      int m = 0;
      p[m++] = centre;
      for (int e = first; e <= std::min(steps, first + 5); ++e) {
        const double a = start + sweep * e / steps;
        p[m++] = centre + QPointF(rpix * std::cos(a), -rpix * std::sin(a));
      }
      b.Fill(p, m);
    }
    start += sweep;
  }
}

namespace {

// A colour k of n graded linearly from one packed colour to another.
int Graded(int from, int to, int k, int n) {
  const double f = n > 1 ? static_cast<double>(k) / (n - 1) : 0.0;
  int rgb = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = (from >> shift) & 255, b = (to >> shift) & 255;
    rgb |= static_cast<int>(std::lround(a + f * (b - a))) << shift;
  }
  return rgb;
}

void Contour_Lines(const std::vector<float>& z, int nx, int ny, const std::vector<float>& levels,
                   const std::vector<int>& colours) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr || !Check_Grid(z, nx, ny, "contour plot")) return;
  const Pg_State& s = Pg();
  const double sx = (s.Units[2] - s.Units[0]) / (nx - 1), sy = (s.Units[3] - s.Units[1]) / (ny - 1);
  auto& segments = Pg().Segments;
  Batch b(t);
  if (s.Option & Style_Smooth) b.Width(2);  // coarse lines
  for (std::size_t k = 0; k < std::min(levels.size(), colours.size()); ++k) {
    segments.clear();
    Contour_Segments(z.data(), nx, ny, levels[k], segments);
    b.Colour(colours[k]);
    for (const Contour_Segment& c : segments)
      b.Line(Plot_Pixel(t, s.Units[0] + c.X1 * sx, s.Units[1] + c.Y1 * sy),
             Plot_Pixel(t, s.Units[0] + c.X2 * sx, s.Units[1] + c.Y2 * sy));
  }
}

void Fill_Bands(const std::vector<float>& z, int nx, int ny, const std::vector<float>& levels,
                const std::vector<int>& colours, bool from_levels);

}  // namespace

void Pg_Contour_Plot(const std::vector<float>& z, int nx, int ny, const std::vector<float>& levels, int nlev) {
  const int n = std::max(0, std::min<int>(nlev, levels.size()));
  std::vector<int> colours(n);
  for (int k = 0; k < n; ++k) colours[k] = Colour_Of(Style(k + 1).Colour1);
  Contour_Lines(z, nx, ny, std::vector<float>(levels.begin(), levels.begin() + n), colours);
}

void Pg_Contour_Lines(const std::vector<float>& z, int nx, int ny) {
  // One level per data set, spread evenly inside the z units (neither end a level), in colours
  // graded from data set 1's to data set 2's.
  const Pg_State& s = Pg();
  const int n = static_cast<int>(s.Styles.size());
  std::vector<float> levels(n);
  std::vector<int> colours(n);
  const int low = Colour_Of(Style(1).Colour1), high = Colour_Of(Style(n > 1 ? 2 : 1).Colour1);
  for (int k = 0; k < n; ++k) {
    levels[k] = static_cast<float>(s.Z[0] + (s.Z[1] - s.Z[0]) * (k + 1) / (n + 1));
    colours[k] = Graded(low, high, k, n);
  }
  Contour_Lines(z, nx, ny, levels, colours);
}

void Pg_Filled_Contours(const std::vector<float>& z, int nx, int ny) {
  // Equal bands over the z units (as many as the granularity, or Smooth_Colours for a smooth
  // fill), graded from data set 1's colour to set 2's; each level the top of its band.
  const Pg_State& s = Pg();
  const int n = (s.Option & Style_Smooth) ? Smooth_Colours : s.Granularity;
  std::vector<float> levels(n);
  std::vector<int> colours(n);
  const int low = Colour_Of(Style(1).Colour1), high = Colour_Of(Style(s.Styles.size() > 1 ? 2 : 1).Colour1);
  for (int k = 0; k < n; ++k) {
    levels[k] = static_cast<float>(s.Z[0] + (s.Z[1] - s.Z[0]) * (k + 1) / n);
    colours[k] = Graded(low, high, k, n);
  }
  Fill_Bands(z, nx, ny, levels, colours, false);
}

void IPgConFill2(const std::vector<float>& z, int nx, int ny, const std::vector<float>& levels) {
  std::vector<int> colours(levels.size());
  for (std::size_t k = 0; k < levels.size(); ++k) colours[k] = Colour_Of(Style(static_cast<int>(k) + 1).Colour1);
  Fill_Bands(z, nx, ny, levels, colours, Pg().Fill_Option == Fill_From_Levels);
}

void Pg_Fill_Option(int option) { Pg().Fill_Option = option; }

void Pg_Granularity(int colours) { Pg().Granularity = std::clamp(colours, 3, 50); }
int Pg_Granularity() { return Pg().Granularity; }

namespace {

// Levels as the tops of their bands (the boundaries are the levels but the last: the last band
// runs up to it and beyond), or as their bottoms (every level a boundary; nothing below the
// first).
void Fill_Bands(const std::vector<float>& z, int nx, int ny, const std::vector<float>& levels,
                const std::vector<int>& colours, bool from_levels) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr || !Check_Grid(z, nx, ny, "IPgConFill2") || levels.empty()) return;
  Pg_State& s = Pg();
  s.Key_Levels = levels;
  s.Key_Colours = colours;
  const int m = static_cast<int>(levels.size()) - (from_levels ? 0 : 1);
  const int shift = from_levels ? 1 : 0;  // band b takes colour b - shift
  // Grid steps to pixels once for all pieces: an affine map.
  const QPointF origin = Plot_Pixel(t, s.Units[0], s.Units[1]);
  const QPointF corner = Plot_Pixel(t, s.Units[2], s.Units[3]);
  const double px = (corner.x() - origin.x()) / (nx - 1), py = (corner.y() - origin.y()) / (ny - 1);
  Batch b(t);
  b.Painter().setPen(Qt::NoPen);
  int current = -1;
  QPointF pixels[8];
  Band_Pieces(z.data(), nx, ny, levels.data(), m, [&](const float* xy, int n, int band) {
    if (band < shift) return;
    if (band != current) {
      current = band;
      b.Colour(colours[band - shift]);
      b.Painter().setPen(Qt::NoPen);
    }
    for (int k = 0; k < n; ++k) pixels[k] = QPointF(origin.x() + xy[2 * k] * px, origin.y() + xy[2 * k + 1] * py);
    b.Fill(pixels, n);
  });
}

}  // namespace

namespace {

// The boxes of the last filled contours from the bottom up, in the key area (by default right of
// the plot area), each labelled at its top or its middle in the current colour.
void Draw_Colour_Key(const std::vector<std::string>& labels, bool at_tops) {
  Drawing_Target t = Current_Target();
  const Pg_State& s = Pg();
  if (t.Image == nullptr || s.Key_Colours.empty()) return;
  const int n = static_cast<int>(s.Key_Colours.size());
  const float* a = s.Key_Area;
  const bool in_key = a[2] > a[0] && a[3] > a[1];
  const double x0 = in_key ? a[0] : s.Area[2] + 0.02, x1 = x0 + 0.03;
  const double bottom = in_key ? a[1] : s.Area[1], height = ((in_key ? a[3] : s.Area[3]) - bottom) / n;
  const int text_colour = Current_Colour();
  for (int k = 0; k < n; ++k) {
    const double y0 = bottom + k * height;
    {
      Batch b(t);
      b.Colour(s.Key_Colours[k]);
      const QPointF p[4] = {Fraction_Pixel(t, x0, y0), Fraction_Pixel(t, x1, y0), Fraction_Pixel(t, x1, y0 + height),
                            Fraction_Pixel(t, x0, y0 + height)};
      b.Fill(p, 4);
    }
    IGrColourN(text_colour | 0x1000000);
    if (k < static_cast<int>(labels.size()))
      Text_At_Fraction(t, x1 + 0.005, at_tops ? y0 + height : y0 + 0.5 * height, labels[k]);
  }
  IGrColourN(text_colour | 0x1000000);
}

}  // namespace

void Pg_Colour_Key(std::string_view format) {
  const Pg_State& s = Pg();
  std::vector<std::string> labels;
  for (float level : s.Key_Levels) {
    std::string label = quellix::system::Write_Format(format, static_cast<double>(level));
    const auto first = label.find_first_not_of(' ');
    labels.push_back(first == std::string::npos ? std::string() : label.substr(first));
  }
  Draw_Colour_Key(labels, true);
}

void Pg_Colour_Key(const std::vector<std::string>& labels, int n, int length, std::string_view option) {
  std::vector<std::string> cut;
  for (int k = 0; k < std::min<int>(n, labels.size()); ++k) {
    std::string label = labels[k].substr(0, length > 0 ? static_cast<std::size_t>(length) : std::string::npos);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    cut.push_back(label);
  }
  Draw_Colour_Key(cut, option.find_first_of("Uu") != std::string_view::npos);
}

void Pg_View_Angles(float elevation, float azimuth) {
  // The tilt is kept within 0 to 45 degrees; a turn of a full circle or more either way counts
  // as none, and a negative one is taken the other way round.
  Pg().Three_D = true;
  Pg().Elevation = std::clamp(elevation, 0.f, 45.f);
  if (azimuth >= 360 || azimuth <= -360) azimuth = 0;
  if (azimuth < 0) azimuth += 360;
  Pg().Azimuth = azimuth;
}

void Pg_XYZ_Plot(int set, const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z,
                 int n) {
  Pg().Three_D = true;
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const int count = std::min<int>(n, std::min({x.size(), y.size(), z.size()}));
  QPolygonF line;
  line.reserve(count);
  for (int k = 0; k < count; ++k) line << View_Pixel(t, x[k], y[k], z[k]);
  Batch b(t);
  b.Colour(Colour_Of(Style(set).Colour1));
  if (count > 1) b.Polyline(line);
}

void Pg_Walls_3D(int option, int colour1, int colour2, int colour3) {
  Pg().Walls = option == 4;
  Pg().Wall_Colours[0] = colour1, Pg().Wall_Colours[1] = colour2, Pg().Wall_Colours[2] = colour3;
}

void Pg_Frame_3D() {
  Pg().Three_D = true;
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const Pg_State& s = Pg();
  const double x[2] = {s.Units[0], s.Units[2]}, y[2] = {s.Units[1], s.Units[3]}, z[2] = {s.Z[0], s.Z[1]};
  Batch b(t);
  if (s.Walls) {
    // The floor, then the two side walls away from the viewer.
    const int xb = View_Depth(x[0], 0.5 * (y[0] + y[1])) > View_Depth(x[1], 0.5 * (y[0] + y[1])) ? 0 : 1;
    const int yb = View_Depth(0.5 * (x[0] + x[1]), y[0]) > View_Depth(0.5 * (x[0] + x[1]), y[1]) ? 0 : 1;
    const QPointF floor[4] = {View_Pixel(t, x[0], y[0], z[0]), View_Pixel(t, x[1], y[0], z[0]),
                              View_Pixel(t, x[1], y[1], z[0]), View_Pixel(t, x[0], y[1], z[0])};
    const QPointF side_x[4] = {View_Pixel(t, x[xb], y[0], z[0]), View_Pixel(t, x[xb], y[1], z[0]),
                               View_Pixel(t, x[xb], y[1], z[1]), View_Pixel(t, x[xb], y[0], z[1])};
    const QPointF side_y[4] = {View_Pixel(t, x[0], y[yb], z[0]), View_Pixel(t, x[1], y[yb], z[0]),
                               View_Pixel(t, x[1], y[yb], z[1]), View_Pixel(t, x[0], y[yb], z[1])};
    b.Colour(Colour_Of(s.Wall_Colours[0]));
    b.Fill_No_Edge(floor, 4);
    b.Colour(Colour_Of(s.Wall_Colours[1]));
    b.Fill_No_Edge(side_x, 4);
    b.Colour(Colour_Of(s.Wall_Colours[2]));
    b.Fill_No_Edge(side_y, 4);
  }
  // The twelve edges of the box in the current colour.
  b.Colour(Current_Colour());
  for (int a = 0; a < 2; ++a)
    for (int c = 0; c < 2; ++c) {
      b.Line(View_Pixel(t, x[0], y[a], z[c]), View_Pixel(t, x[1], y[a], z[c]));
      b.Line(View_Pixel(t, x[a], y[0], z[c]), View_Pixel(t, x[a], y[1], z[c]));
      b.Line(View_Pixel(t, x[a], y[c], z[0]), View_Pixel(t, x[a], y[c], z[1]));
    }
}

void Pg_Z_Scale(std::string_view option) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const Pg_State& s = Pg();
  const bool ticks = option.find_first_of("Tt") != std::string_view::npos || option.empty();
  const bool numbers = option.find_first_of("Nn") != std::string_view::npos || option.empty();
  const std::vector<double> values = Ticks(s.Z[0], s.Z[1]);
  // Along the upright edge at the lower x and y corner; ticks point away from the box.
  const double length = 0.012 * t.Image->width();
  {
    Batch b(t);
    b.Colour(Current_Colour());
    for (double v : values) {
      const QPointF p = View_Pixel(t, s.Units[0], s.Units[1], v);
      if (ticks) b.Line(p, p - QPointF(length, 0));
    }
  }
  if (!numbers) return;
  Text_Justify('R');
  Text_Angle(s.Number_Angle[2]);
  const Scaled_Font font(s.Char_Scale[2]);
  for (double v : values) {
    const QPointF p = View_Pixel(t, s.Units[0], s.Units[1], v);
    Text_At_Fraction(t, (p.x() - 1.5 * length) / t.Image->width(), 1.0 - p.y() / t.Image->height(), Number_Text(v));
  }
  Text_Angle(0);
  Text_Justify('L');
}

void IPgSurf3Data(const std::vector<float>& z, int nx, int ny) {
  Pg().Three_D = true;
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr || !Check_Grid(z, nx, ny, "IPgSurf3Data")) return;
  const Pg_State& s = Pg();
  const double sx = (s.Units[2] - s.Units[0]) / (nx - 1), sy = (s.Units[3] - s.Units[1]) / (ny - 1);
  // Cells from the farthest to the nearest, so nearer ones cover farther ones.
  std::vector<std::pair<double, int>> order;
  order.reserve(static_cast<std::size_t>(nx - 1) * (ny - 1));
  for (int j = 0; j + 1 < ny; ++j)
    for (int i = 0; i + 1 < nx; ++i)
      order.emplace_back(-View_Depth(s.Units[0] + (i + 0.5) * sx, s.Units[1] + (j + 0.5) * sy), i + nx * j);
  std::sort(order.begin(), order.end());
  // One data set: its colour with edges in its second colour. Several: each cell in the colour of
  // its mean height's band (two sets: Graded_Colours bands from set 1's colour to set 2's; more:
  // one band per set), the lattice in palette slot 0's colour.
  // The style code's surface bits choose first: uniform, smooth or graduated grading between sets
  // 1 and 2, or one band per set.
  const int sets = static_cast<int>(s.Styles.size());
  std::vector<int> bands;
  // n colours graded through the sets' colours in order (from set 1's to set 2's for two sets).
  auto graded = [&](int n) {
    const int stops = std::max(2, sets);
    if (stops == 2) {
      const int low = Colour_Of(Style(1).Colour1), high = Colour_Of(Style(sets > 1 ? 2 : 1).Colour1);
      for (int k = 0; k < n; ++k) bands.push_back(Graded(low, high, k, n));
      return;
    }
    for (int k = 0; k < n; ++k) {
      const double f = n > 1 ? static_cast<double>(k) * (stops - 1) / (n - 1) : 0.0;
      const int a = std::min(static_cast<int>(f), stops - 2);
      const int from = Colour_Of(Style(std::min(a + 1, sets)).Colour1),
                to = Colour_Of(Style(std::min(a + 2, sets)).Colour1);
      bands.push_back(Graded(from, to, static_cast<int>(std::lround((f - a) * 1000)), 1001));
    }
  };
  auto per_set = [&] {
    for (int k = 1; k <= sets; ++k) bands.push_back(Colour_Of(Style(k).Colour1));
  };
  if (s.Option & Style_Uniform) {
    bands.push_back(Colour_Of(Style(1).Colour1));
  } else if (s.Option & Style_Smooth) {
    graded(Smooth_Colours);
  } else if (s.Option & Style_Graduated) {
    if (sets == 2) {
      graded(s.Granularity);
    } else {
      per_set();
    }
  } else if (s.Option & Style_Graded) {
    per_set();
  } else if (sets == 2) {
    graded(s.Granularity);
  } else if (sets > 2) {
    per_set();
  }
  const int fill = Colour_Of(Style(1).Colour1 != 0 ? Style(1).Colour1 : 0xFFFFFF);
  const int edge = bands.empty() ? Colour_Of(Style(1).Colour2) : Palette_Get(0);
  const double z_span = s.Z[1] - s.Z[0];
  Batch b(t);
  for (const auto& [depth, cell] : order) {
    const int i = cell % nx, j = cell / nx;
    int colour = fill;
    if (!bands.empty()) {
      const double mean = 0.25 * (z[i + nx * j] + z[i + 1 + nx * j] + z[i + 1 + nx * (j + 1)] + z[i + nx * (j + 1)]);
      const double f = z_span != 0 ? (mean - s.Z[0]) / z_span : 0.0;
      const int n = static_cast<int>(bands.size());
      colour = bands[std::clamp(static_cast<int>(std::floor(f * n)), 0, n - 1)];
    }
    const QPointF p[4] = {View_Pixel(t, s.Units[0] + i * sx, s.Units[1] + j * sy, z[i + nx * j]),
                          View_Pixel(t, s.Units[0] + (i + 1) * sx, s.Units[1] + j * sy, z[i + 1 + nx * j]),
                          View_Pixel(t, s.Units[0] + (i + 1) * sx, s.Units[1] + (j + 1) * sy, z[i + 1 + nx * (j + 1)]),
                          View_Pixel(t, s.Units[0] + i * sx, s.Units[1] + (j + 1) * sy, z[i + nx * (j + 1)])};
    b.Colour(colour);
    b.Painter().setPen(Qt::NoPen);
    b.Painter().drawPolygon(p, 4);
    if (Recording().Open) Record_Pixels(Display_Item::Area, t, QPolygonF(QList<QPointF>(p, p + 4)));
    b.Colour(edge);
    b.Polyline(QPolygonF(QList<QPointF>(p, p + 4)) << p[0]);
  }
}

void Pg_Contour_Relief(const std::vector<float>& z, int nx, int ny, const std::vector<float>& levels, int nlev) {
  Pg().Three_D = true;
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr || !Check_Grid(z, nx, ny, "contour relief")) return;
  const Pg_State& s = Pg();
  const double sx = (s.Units[2] - s.Units[0]) / (nx - 1), sy = (s.Units[3] - s.Units[1]) / (ny - 1);
  auto& segments = Pg().Segments;
  Batch b(t);
  for (int k = 0; k < std::min<int>(nlev, levels.size()); ++k) {
    segments.clear();
    Contour_Segments(z.data(), nx, ny, levels[k], segments);
    b.Colour(Colour_Of(Style(k + 1).Colour1));
    for (const Contour_Segment& c : segments)
      b.Line(View_Pixel(t, s.Units[0] + c.X1 * sx, s.Units[1] + c.Y1 * sy, levels[k]),
             View_Pixel(t, s.Units[0] + c.X2 * sx, s.Units[1] + c.Y2 * sy, levels[k]));
  }
}

void Pg_Grid_Settings(float radius) {
  Pg().Grid_Radius = radius;
  Pg().Grid_Half[0] = Pg().Grid_Half[1] = 0;
}

void Pg_Grid_Search(float half_x, float half_y) {
  Pg().Grid_Half[0] = std::max(0.f, half_x);
  Pg().Grid_Half[1] = std::max(0.f, half_y);
}

void Pg_Grid_Empty(float value) { Pg().Grid_Empty = value; }

void Pg_Grid_Scattered(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z, int n,
                       int nx, int ny, std::vector<float>& grid) {
  const Pg_State& s = Pg();
  const int count = std::min<int>(n, std::min({x.size(), y.size(), z.size()}));
  grid.assign(static_cast<std::size_t>(std::max(0, nx)) * std::max(0, ny), 0.f);
  if (nx < 2 || ny < 2 || count == 0) return;
  const double r2 = static_cast<double>(s.Grid_Radius) * s.Grid_Radius;
  const bool box = s.Grid_Half[0] > 0 && s.Grid_Half[1] > 0;
  const double hx = s.Grid_Half[0], hy = s.Grid_Half[1];
  for (int j = 0; j < ny; ++j) {
    const double gy = s.Units[1] + (s.Units[3] - s.Units[1]) * j / (ny - 1);
    for (int i = 0; i < nx; ++i) {
      const double gx = s.Units[0] + (s.Units[2] - s.Units[0]) * i / (nx - 1);
      double sum = 0, weights = 0;
      bool exact = false;
      for (int k = 0; k < count; ++k) {
        const double d2 = (x[k] - gx) * (x[k] - gx) + (y[k] - gy) * (y[k] - gy);
        if (d2 < 1e-20) {
          grid[i + static_cast<std::size_t>(nx) * j] = z[k];
          exact = true;
          break;
        }
        if (box ? std::abs(x[k] - gx) > hx || std::abs(y[k] - gy) > hy : r2 > 0 && d2 > r2) continue;
        sum += z[k] / d2;
        weights += 1 / d2;
      }
      if (!exact)
        grid[i + static_cast<std::size_t>(nx) * j] = weights > 0 ? static_cast<float>(sum / weights) : s.Grid_Empty;
    }
  }
}

}  // namespace kit
