// 2-D drawing on the selected target under its user units: colours and the palette, pens and
// fills, the exclusive-or mode, figures, text and numbers, bitmaps; each primitive is also
// recorded in the display list while a hard copy is open.
#include "graphics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <array>
#include <cctype>
#include <cmath>

#include "display_list.h"
#include "kit_state.h"
#include "testing.h"
#include "system/format_engine.h"

namespace kit {

using namespace detail;

namespace {

// The drawing attributes, kept once for all targets: selecting another window, bitmap or field
// changes none of them, so a colour or font set for one target still holds on the next.
struct Pen_State {
  int Mode = 8;
  // Colours are packed with red in the low byte, then green, then blue: 0x0000FF is red.
  std::array<int, 256> Palette{};
  // The resolved colour, not a palette slot, so changing a slot later does not change the colour
  // already chosen.
  int Colour = 0;
  int Line = 0;
  float Width = 1.f;
  bool Solid_Fill = false;
  bool Exclusive_Or = false;
  double Cx = 0, Cy = 0;  // current point of move-to and line-to, user units
  int Family = 101, Style = 0;
  // Fractions of the graphics area's height for Char_Height; it alone sets the size of drawn text,
  // while Char_Width is stored and handed back by Text_Font_Size.
  float Char_Width = 0.01f, Char_Height = 0.02f;
  char Justify = 'L';
  float Angle = 0.f;
};

Pen_State& Pen() {
  // The lambda runs once, on the first call, so the palette is ready before any drawing and later
  // changes to it last.
  static Pen_State pen = [] {
    Pen_State p;
    // Slot 0 the background, then a few named colours, then a rainbow.
    const int named[] = {0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00};
    for (int k = 0; k < 256; ++k) {
      if (k < 8) {
        p.Palette[k] = named[k];
      } else {
        // The hue runs from 0 at slot 8 through 150 at slot 132 to 298 at slot 255, stopping short
        // of 360, where red would come round again.
        const QColor c = QColor::fromHsv((k - 8) * 300 / 248, 255, 255);
        p.Palette[k] = c.red() + 256 * c.green() + 65536 * c.blue();
      }
    }
    return p;
  }();
  return pen;
}

// Unpacks red from the low byte: 0x00A5FF becomes red 255, green 165, blue 0, the orange of the
// named colours.
QColor Qt_Colour(int rgb) { return QColor(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255); }

}  // namespace

// Pixel coordinates of a point in the target's user units.
std::vector<QPolygonF> detail::Clip_Polyline(const QPolygonF& line, const QRectF& box) {
  std::vector<QPolygonF> pieces;
  // A single point has no segment for the loop below, so it is kept or dropped as a whole; an
  // empty line gives no pieces.
  if (line.size() == 1) {
    if (box.contains(line.front())) pieces.push_back(line);
    return pieces;
  }
  QPolygonF piece;
  for (qsizetype k = 1; k < line.size(); ++k) {
    // Liang-Barsky: the part t0..t1 of the segment a + t (b - a) inside the box.
    const QPointF a = line[k - 1], b = line[k];
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    bool inside = true;
    // One entry for each side: left, right, top, bottom. A negative p means the segment heads in
    // across that side and can raise t0; a positive p means it heads out and can lower t1. From
    // (-5,5) to (5,5) in a box 0..10, the left side gives r = -5 / -10 = 0.5, so the kept part
    // starts at (0,5).
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
    for (int e = 0; e < 4 && inside; ++e) {
      // The segment runs parallel to this side, or has no length: there is no crossing to divide
      // for, and it is out only if it lies beyond the side.
      if (p[e] == 0) {
        inside = q[e] >= 0;
      } else {
        const double r = q[e] / p[e];
        if (p[e] < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        inside = t0 <= t1;
      }
    }
    // A segment wholly outside ends the piece being built, so the parts before and after it are
    // not joined by a false line.
    if (!inside) {
      if (piece.size() > 1) pieces.push_back(piece);
      piece.clear();
      continue;
    }
    const QPointF from(a.x() + t0 * dx, a.y() + t0 * dy), to(a.x() + t1 * dx, a.y() + t1 * dy);
    // A new piece starts when none is open or when the segment enters from outside. Otherwise its
    // start is already the last point of the piece and is not added twice.
    if (piece.isEmpty() || t0 > 0) {
      if (piece.size() > 1) pieces.push_back(piece);
      piece.clear();
      piece << from;
    }
    piece << to;
    // The segment leaves the box before its end, so the piece is finished at the border and the
    // next segment has to open its own.
    if (t1 < 1) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (piece.size() > 1) pieces.push_back(piece);
  return pieces;
}

QPolygonF detail::Clip_Polygon(const QPolygonF& polygon, const QRectF& box) {
  // Sutherland-Hodgman, edge by edge of the box.
  QPolygonF out = polygon;
  // Each pass cuts the result of the pass before against one more side; once nothing is left the
  // remaining sides are skipped.
  for (int edge = 0; edge < 4 && !out.isEmpty(); ++edge) {
    const auto in = [&](const QPointF& v) {
      switch (edge) {
        case 0: return v.x() >= box.left();
        case 1: return v.x() <= box.right();
        case 2: return v.y() >= box.top();
        default: return v.y() <= box.bottom();
      }
    };
    // Called only for a pair with one point inside and one outside this side, so the two differ
    // along the axis tested and the divisor cannot be zero. From x = -5 to x = 5 with the left
    // side at 0, t is 0.5.
    const auto cut = [&](const QPointF& a, const QPointF& b) {
      const double bound = edge == 0 ? box.left() : edge == 1 ? box.right() : edge == 2 ? box.top() : box.bottom();
      const double t = edge < 2 ? (bound - a.x()) / (b.x() - a.x()) : (bound - a.y()) / (b.y() - a.y());
      return QPointF(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()));
    };
    const QPolygonF given = out;
    out.clear();
    for (qsizetype k = 0; k < given.size(); ++k) {
      // The point before the first is the last, so the closing edge of the polygon is clipped like
      // the others.
      const QPointF current = given[k], previous = given[(k + given.size() - 1) % given.size()];
      if (in(current)) {
        // The crossing goes in before the point itself, which keeps the corners in their order
        // round the polygon.
        if (!in(previous)) out << cut(previous, current);
        out << current;
      } else if (in(previous)) {
        out << cut(previous, current);
      }
    }
  }
  return out;
}

QPointF detail::Target_Pixel(const Drawing_Target& t, double x, double y) {
  // Area holds fractions of the image as left, bottom, right, top, counted from the bottom, while
  // pixel rows count from the top; hence the 1 - Area[3]. On a 200 by 100 image with the full area
  // and units 0..10 both ways, the point (5, 2.5) lands on pixel (100, 75). The image must not be
  // null.
  const double w = t.Image->width(), h = t.Image->height();
  const double x0 = t.Area[0] * w, width = (t.Area[2] - t.Area[0]) * w;
  const double y0 = (1.0 - t.Area[3]) * h, height = (t.Area[3] - t.Area[1]) * h;
  const double dx = t.Units[2] - t.Units[0], dy = t.Units[3] - t.Units[1];
  // An empty unit range would divide by zero; each point then falls on the left or top edge of the
  // area instead.
  return {x0 + (dx != 0 ? (x - t.Units[0]) / dx : 0.0) * width, y0 + (dy != 0 ? (t.Units[3] - y) / dy : 0.0) * height};
}

namespace {

QPointF To_Pixels(const Drawing_Target& t, double x, double y) { return Target_Pixel(t, x, y); }

// Pixels per user unit along x (for radii).
double X_Scale(const Drawing_Target& t) {
  const double dx = t.Units[2] - t.Units[0];
  // The absolute value keeps radii positive on an axis that runs backwards. An area 500 pixels
  // wide showing -10..10 gives 25 pixels per unit.
  return dx != 0 ? (t.Area[2] - t.Area[0]) * t.Image->width() / std::abs(dx) : 1.0;
}

Qt::PenStyle Dash_Of(int style) {
  switch (style) {
    case 1: return Qt::DotLine;
    case 2: return Qt::DashLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

// Brings the shared pen state onto a painter; a painter starts with its own defaults, so this is
// needed for each new one.
void Set_Up(QPainter& p, bool fill) {
  const Pen_State& s = Pen();
  QPen pen(Qt_Colour(s.Colour));
  pen.setWidthF(std::max(1.f, s.Width));
  pen.setStyle(Dash_Of(s.Line));
  if (s.Width <= 1.f) pen.setCosmetic(true);
  p.setPen(pen);
  p.setBrush(fill ? QBrush(Qt_Colour(s.Colour)) : Qt::NoBrush);
  // Under exclusive-or, drawing the same figure a second time gives the pixels their old values
  // back, which is how a figure can be taken away again.
  if (s.Exclusive_Or) p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
}

}  // namespace

float detail::Pen_Width() { return Pen().Width; }
// Takes the width as it is, where Line_Style ignores zero or less; Set_Up still draws at least one
// pixel wide.
void detail::Set_Pen_Width(float width) { Pen().Width = width; }

void detail::Record_Pixels(int kind, const Drawing_Target& t, const QPolygonF& pixels) {
  Display_List& list = Recording();
  // Nothing is kept unless a hard copy is open, so callers may record without asking first.
  if (!list.Open) return;
  Display_Item item;
  item.What = static_cast<Display_Item::Kind>(kind);
  item.Colour = Pen().Colour;
  item.Width = Pen().Width;
  item.Dash = Pen().Line;
  const double w = t.Image->width(), h = t.Image->height();
  // Points are stored as fractions of the image with y upwards, free of the screen's size: pixel
  // (50, 25) of a 200 by 100 image becomes (0.25, 0.75).
  for (const QPointF& q : pixels) item.Points << QPointF(q.x() / w, 1.0 - q.y() / h);
  list.Width = t.Image->width();
  list.Height = t.Image->height();
  list.Items.push_back(std::move(item));
}

namespace {

void Record(Display_Item::Kind kind, const Drawing_Target& t, const QPolygonF& pixels) {
  Record_Pixels(kind, t, pixels);
}

// Draws one path (a polyline, or a polygon when closed) given in pixels.
void Draw_Pixels(const QPolygonF& pixels, bool closed) {
  // The target is looked up again here, so the pixels passed in must have been worked out for the
  // target that is selected now.
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr || pixels.isEmpty()) return;
  // Only closed figures can be filled; an open line ignores the fill setting.
  const bool fill = closed && Pen().Solid_Fill;
  {
    // The inner block ends the painter before Shown runs, so the image is no longer being painted
    // on when it is handed to the screen.
    QPainter p(t.Image);
    Set_Up(p, fill);
    if (closed) {
      p.drawPolygon(pixels);
    } else {
      p.drawPolyline(pixels);
    }
  }
  QPolygonF outline = pixels;
  // The painter closes an outline by itself, but it is recorded as a plain line, so the first
  // point has to be repeated for the last side to appear.
  if (closed && !fill) outline << pixels.front();
  Record(fill ? Display_Item::Area : Display_Item::Line, t, outline);
  // Shown is empty for bitmap targets, which have nothing on the screen to refresh.
  if (t.Shown) t.Shown();
}

QPolygonF Ellipse_Pixels(const Drawing_Target& t, double x, double y, double rx_pixels, double ry_pixels, double start,
                         double sweep, bool sector) {
  const QPointF c = To_Pixels(t, x, y);
  // About one step for every 3 degrees, but at least 16: a full circle gets 120 steps, and a sweep
  // of 45 degrees gets 16 rather than 15.
  const int steps = std::max(16, static_cast<int>(std::abs(sweep) / 3.0));
  QPolygonF poly;
  // Starting at the centre turns the arc into a pie slice once the polygon is closed.
  if (sector) poly << c;
  for (int k = 0; k <= steps; ++k) {
    const double a = (start + sweep * k / steps) * M_PI / 180.0;
    // The sine is subtracted because pixel rows grow downwards; positive angles therefore run
    // counterclockwise on the screen.
    poly << QPointF(c.x() + rx_pixels * std::cos(a), c.y() - ry_pixels * std::sin(a));
  }
  return poly;
}

}  // namespace

namespace detail {

Drawing_Target Current_Target() {
  // The target is put together afresh on each call from the selection in the kit's state, with
  // pointers into the records there, so it is for use at once and not for keeping. When the
  // selected thing cannot be drawn on, Image stays null, and the drawing calls test for that.
  Kit_State& s = State();
  Drawing_Target t;
  if (s.Target.Kind == 2) {
    auto it = s.Bitmaps.find(s.Target.Handle);
    if (it == s.Bitmaps.end()) return t;
    t.Image = &it->second.Image;
    t.Area = it->second.Area;
    t.Units = it->second.Units;
    return t;
  }
  if (s.Target.Kind == 3) {
    // The field is looked up in the dialog that was current when it was selected, so selecting
    // another dialog since then does not divert the drawing.
    Dialog_Record* d = Find_Dialog(s.Target_Dialog);
    if (d == nullptr) return t;
    auto it = d->Fields.find(s.Target.Handle);
    if (it == d->Fields.end()) return t;
    Field& f = it->second;
    auto* label = qobject_cast<QLabel*>(f.Widget);
    if (label == nullptr) return t;
    const QSize size(std::max(1, label->width()), std::max(1, label->height()));
    // The image follows the label's size. After a resize a new white one replaces it, and what was
    // drawn before is gone.
    if (!f.Drawing || f.Drawing->size() != size) {
      f.Drawing = std::make_shared<QImage>(size, QImage::Format_RGB32);
      f.Drawing->fill(Qt::white);
    }
    t.Image = f.Drawing.get();
    t.Area = f.Area;
    t.Units = f.Units;
    // The callback holds a guarded pointer and a share of the image, so it stays valid if the
    // label is destroyed or the field gets a new image.
    QPointer<QLabel> shown(label);
    std::shared_ptr<QImage> image = f.Drawing;
    t.Shown = [shown, image]() {
      if (shown) shown->setPixmap(QPixmap::fromImage(*image));
    };
    return t;
  }
  Window_Record* w = Find_Window(s.Target.Handle);
  // A window that no longer exists is replaced by the current one, so drawing goes on there
  // instead of being lost.
  if (w == nullptr) w = &Current_Window();
  if (w->Draw == nullptr) return t;
  w->Draw->Ensure_Image();
  t.Image = &w->Draw->Image;
  t.Area = w->Area;
  t.Units = w->Units;
  Canvas* c = w->Draw;
  t.Shown = [c]() { c->update(); };
  return t;
}

}  // namespace detail

// Chooses where the drawing calls go: kind 2 is a bitmap, 3 a field of the current dialog, 1 a
// window. An unknown bitmap or window is reported and the earlier target stays.
void IGrSelect(int kind, int handle) {
  Kit_State& s = State();
  if (kind == 2 && s.Bitmaps.find(handle) == s.Bitmaps.end()) {
    Kit_Error(30, "no bitmap " + std::to_string(handle));
    return;
  }
  // Window 0 is accepted without being looked up.
  if (kind == 1 && Find_Window(handle) == nullptr && handle != 0) {
    Kit_Error(1, "no window " + std::to_string(handle));
    return;
  }
  s.Target = {kind, handle};
  if (kind == 3) s.Target_Dialog = s.Current_Dialog;
  // Selecting a window to draw on also makes it the current window, which WBitmapGet and
  // WBitmapPut work on.
  if (kind == 1) s.Current_Window = handle;
}

void Colour_Mode(int bits) { Pen().Mode = bits; }
void Palette_Colour(int slot, int rgb) {
  // A slot outside 0..255 is ignored without a message. Slot 0 is also the colour Clear_Area
  // paints with.
  if (slot >= 0 && slot < 256) Pen().Palette[slot] = rgb & 0xFFFFFF;
}
int Palette_Get(int slot) { return slot >= 0 && slot < 256 ? Pen().Palette[slot] : 0; }

void IGrColourN(int value) {
  Pen_State& s = Pen();
  // In mode 24 the value is the colour itself. Otherwise 0..255 picks a slot and anything else is
  // still taken as a colour: 2 gives the red of slot 2 in the starting palette, while 256 gives
  // the dark green 0x000100.
  s.Colour = (s.Mode == 24 || value > 255 || value < 0) ? (value & 0xFFFFFF) : s.Palette[value];
}

void IGrColour(std::string_view name) {
  std::string n;
  // Blanks and case do not count, so "Ma Genta" finds magenta.
  for (char c : name)
    if (c != ' ') n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  struct Named {
    const char* Name;
    int Rgb;
  };
  static const Named colours[] = {
      {"black", 0x000000},  {"white", 0xFFFFFF}, {"red", 0x0000FF},     {"green", 0x00FF00}, {"blue", 0xFF0000},
      {"yellow", 0x00FFFF}, {"cyan", 0xFFFF00},  {"magenta", 0xFF00FF}, {"gray", 0x808080},  {"grey", 0x808080},
      {"orange", 0x00A5FF}, {"brown", 0x2A2AA5}, {"purple", 0x800080}};
  for (const Named& c : colours)
    if (n == c.Name) {
      Pen().Colour = c.Rgb;
      return;
    }
  // An unknown name leaves the colour as it was.
  Kit_Error(31, "no colour named " + std::string(name));
}

int Current_Colour() { return Pen().Colour; }

void Line_Style(int style, float width) {
  Pen().Line = style;
  // A width of zero or less means keep the present one, so the style can be changed alone.
  if (width > 0) Pen().Width = width;
}

void Fill_Style(int style, int) { Pen().Solid_Fill = style != 0; }
// Mode 3 turns exclusive-or on; any other mode returns to plain painting.
void Plot_Mode(int mode) { Pen().Exclusive_Or = mode == 3; }

void Clear_Area() {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const double w = t.Image->width(), h = t.Image->height();
  // The area's upper edge is 1 - Area[3] in rows from the top: an area from 0.25 to 0.75 on an
  // image 400 high covers rows 100 to 300. Pixels outside the area keep what they show.
  const QRectF area(t.Area[0] * w, (1.0 - t.Area[3]) * h, (t.Area[2] - t.Area[0]) * w, (t.Area[3] - t.Area[1]) * h);
  {
    QPainter p(t.Image);
    p.fillRect(area, Qt_Colour(Pen().Palette[0]));
  }
  Display_List& list = Recording();
  if (list.Open) list.Items.clear();  // a cleared page starts afresh
  if (t.Shown) t.Shown();
}

// The point is kept in user units and turned into pixels only when a line is drawn, so units
// changed in between apply to it.
void Move_To(double x, double y) {
  Pen().Cx = x;
  Pen().Cy = y;
}

void Line_To(double x, double y) {
  // Drawn before the move, since the old current point is the start of the line. The point moves
  // even when there is nothing to draw on.
  Join_Points(Pen().Cx, Pen().Cy, x, y);
  Move_To(x, y);
}

void Join_Points(double x1, double y1, double x2, double y2) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  Draw_Pixels(QPolygonF() << To_Pixels(t, x1, y1) << To_Pixels(t, x2, y2), false);
}

void Polyline(const std::vector<double>& x, const std::vector<double>& y, int n) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  // The count is held to the shorter of the two vectors, so a larger n cannot read past them; a
  // negative n gives no points, and Draw_Pixels returns on an empty line.
  const int count = std::min<int>(n, static_cast<int>(std::min(x.size(), y.size())));
  QPolygonF poly;
  for (int k = 0; k < count; ++k) poly << To_Pixels(t, x[k], y[k]);
  Draw_Pixels(poly, false);
}

void Draw_Marker(double x, double y, int symbol) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  // Half the current character height, in pixels of the target.
  const double h = std::max(2.0, 0.5 * Pen().Char_Height * (t.Area[3] - t.Area[1]) * t.Image->height());
  const QPointF c = To_Pixels(t, x, y);
  // The diagonal cross uses h times the sine of 45 degrees, so its arms are as long as those of
  // the upright one: h = 10 gives offsets of 7.07 each way.
  const double d = symbol == 2 ? h * 0.7071 : 0;
  const double e = symbol == 2 ? d : h;
  if (symbol == 2) {
    Draw_Pixels(QPolygonF() << c + QPointF(-d, -d) << c + QPointF(d, d), false);
    Draw_Pixels(QPolygonF() << c + QPointF(-d, d) << c + QPointF(d, -d), false);
  } else {
    Draw_Pixels(QPolygonF() << c + QPointF(-e, 0) << c + QPointF(e, 0), false);
    Draw_Pixels(QPolygonF() << c + QPointF(0, -e) << c + QPointF(0, e), false);
  }
}

void Draw_Arrow(double x1, double y1, double x2, double y2, int style, double size) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const QPointF a = To_Pixels(t, x1, y1), b = To_Pixels(t, x2, y2);
  Draw_Pixels(QPolygonF() << a << b, false);
  const double dx = b.x() - a.x(), dy = b.y() - a.y(), len = std::hypot(dx, dy);
  // Without a length there is no direction for the head to point in, and the divisions below would
  // be by zero.
  if (len <= 0) return;
  // The head: size as a fraction of the graphics area's width, 30 degrees to each side.
  const double head = std::max(2.0, size * (t.Area[2] - t.Area[0]) * t.Image->width());
  const double ux = dx / len, uy = dy / len;
  const double c30 = 0.8660254, s30 = 0.5;
  // The two barbs go back from the tip along the shaft's direction turned 30 degrees each way. For
  // an arrow pointing right with head 10 they lie 8.66 pixels behind the tip, 5 above and 5 below.
  const QPointF l(b.x() - head * (ux * c30 - uy * s30), b.y() - head * (uy * c30 + ux * s30));
  const QPointF r(b.x() - head * (ux * c30 + uy * s30), b.y() - head * (uy * c30 - ux * s30));
  if (style == 1) {
    // The filled head needs solid fill whatever the caller has set, so the setting is put back
    // straight after.
    const bool solid = Pen().Solid_Fill;
    Pen().Solid_Fill = true;
    Draw_Pixels(QPolygonF() << b << l << r, true);
    Pen().Solid_Fill = solid;
  } else {
    Draw_Pixels(QPolygonF() << l << b << r, false);
  }
}

double Graphics_Info(int item) {
  Drawing_Target t = Current_Target();
  switch (item) {
    case 11:
    case 12:
    case 13:
    // Items 11 to 14 are the four unit limits in their stored order, left, bottom, right, top.
    case 14: return t.Units != nullptr ? t.Units[item - 11] : 0.0;
    case 91: return 2480;  // a printer page of A4 at 300 dots per inch, portrait
    case 92: return 3508;
    case 101:
    case 102: return File_Device_Size;
    default: return 0.0;
  }
}

void IGrRectangle(double x1, double y1, double x2, double y2) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  Draw_Pixels(
      QPolygonF() << To_Pixels(t, x1, y1) << To_Pixels(t, x2, y1) << To_Pixels(t, x2, y2) << To_Pixels(t, x1, y2),
      true);
}

void IGrCircle(double x, double y, double r) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  // The radius is scaled along x and used both ways, so the circle stays round when the two axes
  // have different scales.
  const double rp = r * X_Scale(t);
  Draw_Pixels(Ellipse_Pixels(t, x, y, rp, rp, 0, 360, false), true);
}

void IGrArc(double x, double y, double r, double start, double sweep) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const double rp = r * X_Scale(t);
  // With solid fill the arc becomes a filled pie slice; otherwise it stays an open curve without
  // the lines to the centre.
  const bool sector = Pen().Solid_Fill;
  Draw_Pixels(Ellipse_Pixels(t, x, y, rp, rp, start, sweep, sector), sector);
}

void IGrEllipse(double x, double y, double r, double ratio) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const double rp = r * X_Scale(t);
  // The ratio is that of height to width in pixels; the y units play no part in it.
  Draw_Pixels(Ellipse_Pixels(t, x, y, rp, rp * ratio, 0, 360, false), true);
}

void IGrTriangle(double x1, double y1, double x2, double y2, double x3, double y3) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  Draw_Pixels(QPolygonF() << To_Pixels(t, x1, y1) << To_Pixels(t, x2, y2) << To_Pixels(t, x3, y3), true);
}

void IGrPolygonSimple(const std::vector<double>& x, const std::vector<double>& y, int n) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const int count = std::min<int>(n, static_cast<int>(std::min(x.size(), y.size())));
  if (count < 3) return;
  QPolygonF poly;
  for (int k = 0; k < count; ++k) poly << To_Pixels(t, x[k], y[k]);
  Draw_Pixels(poly, true);
}

void WGrTextFont(int family, int style, float width, float height) {
  Pen_State& s = Pen();
  // Each argument can be left out by itself: zero or less keeps the family, width or height, but
  // the style is kept only for a negative value, because 0 is the plain style.
  if (family > 0) s.Family = family;
  if (style >= 0) s.Style = style;
  if (width > 0) s.Char_Width = width;
  if (height > 0) s.Char_Height = height;
}

void Text_Font_Size(float& width, float& height) {
  width = Pen().Char_Width;
  height = Pen().Char_Height;
}

void Text_Justify(char justify) {
  // The letters, or the codes 0 left, 1 centre, 2 right.
  const char j = justify == 1   ? 'C'
                 : justify == 2 ? 'R'
                                : static_cast<char>(std::toupper(static_cast<unsigned char>(justify)));
  // Anything but centre and right, the code 0 included, means left.
  Pen().Justify = j == 'C' || j == 'R' ? j : 'L';
}

// Degrees counterclockwise: Draw_Text_At negates the angle because the painter turns clockwise.
void Text_Angle(float degrees) { Pen().Angle = degrees; }

namespace detail {
QFont Kit_Font(int family, int style, double pixel_height) {
  QFont font(family == 102 ? "Serif" : family == 103 ? "Monospace" : "Sans Serif");
  font.setStyleHint(family == 102 ? QFont::Serif : family == 103 ? QFont::TypeWriter : QFont::SansSerif);
  // A font needs a pixel size above zero, so very small text is held at one pixel.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_height))));
  font.setBold(style == 1 || style == 3);
  font.setItalic(style == 2 || style == 3);
  return font;
}

void Draw_Text_At(QPainter& p, QPointF at, const std::string& text, const QFont& font, char justify, float angle) {
  p.save();
  p.setFont(font);
  const QFontMetricsF m(font);
  const double width = m.horizontalAdvance(QString::fromStdString(text));
  // The shift lies along the text's own direction, as it is applied after the turn: centred text
  // 60 pixels wide starts 30 before the point at any angle.
  const double dx = justify == 'C' ? -width / 2 : justify == 'R' ? -width : 0.0;
  // Moving to the point first makes it the centre of the turn; the save and restore around this
  // keep the shift from reaching later drawing.
  p.translate(at);
  p.rotate(-angle);
  // The point is at the middle of the capitals' height.
  p.drawText(QPointF(dx, m.capHeight() / 2), QString::fromStdString(text));
  p.restore();
}
}  // namespace detail

double Text_Width_Fraction(std::string_view text) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr || t.Image->width() <= 0) return 0.0;
  const Pen_State& s = Pen();
  // The character height is a fraction of the graphics area, but the width returned is a fraction
  // of the whole image. The text angle is not taken into account.
  const double area_height = (t.Area[3] - t.Area[1]) * t.Image->height();
  const QFontMetricsF m(Kit_Font(s.Family, s.Style, s.Char_Height * area_height));
  return m.horizontalAdvance(QString::fromStdString(std::string(text))) / t.Image->width();
}

namespace {

// The record of the texts drawn, for tests (kit/testing.h); off unless a test turns it on.
struct Text_Record {
  bool On = false;
  std::vector<testing::Drawn_Text> Texts;
};
Text_Record& Drawn() {
  static Text_Record record;
  return record;
}

// The box of the ink of a text placed as Draw_Text_At places it, in the target's pixels.
testing::Drawn_Text Ink_Box(QPointF at, const std::string& text, const QFont& font, char justify, float angle) {
  // The placing here repeats the steps of Draw_Text_At and has to change along with it, or the
  // boxes would no longer match the drawn text.
  const QFontMetricsF m(font);
  const QString q = QString::fromStdString(text);
  const double width = m.horizontalAdvance(q);
  const double dx = justify == 'C' ? -width / 2 : justify == 'R' ? -width : 0.0;
  QTransform placed;
  placed.translate(at.x(), at.y());
  placed.rotate(-angle);
  // For turned text this is the upright box around the turned one; the edges are then rounded
  // outwards so that no ink falls outside it.
  const QRectF box = placed.mapRect(m.tightBoundingRect(q).translated(dx, m.capHeight() / 2));
  return {text, static_cast<int>(std::floor(box.left())), static_cast<int>(std::floor(box.top())),
          static_cast<int>(std::ceil(box.right())), static_cast<int>(std::ceil(box.bottom()))};
}

}  // namespace

void Draw_Text(double x, double y, std::string_view text) {
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const Pen_State& s = Pen();
  const double area_height = (t.Area[3] - t.Area[1]) * t.Image->height();
  const QPointF at = To_Pixels(t, x, y);
  const std::string words(text);
  {
    QPainter p(t.Image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setPen(Qt_Colour(s.Colour));
    if (s.Exclusive_Or) p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QFont font = Kit_Font(s.Family, s.Style, s.Char_Height * area_height);
    Draw_Text_At(p, at, words, font, s.Justify, s.Angle);
    if (Drawn().On) Drawn().Texts.push_back(Ink_Box(at, words, font, s.Justify, s.Angle));
  }
  Display_List& list = Recording();
  if (list.Open) {
    Display_Item item;
    item.What = Display_Item::Text;
    item.Points << QPointF(at.x() / t.Image->width(), 1.0 - at.y() / t.Image->height());
    item.Colour = s.Colour;
    item.Words = words;
    // Turns the height from a fraction of the area into one of the whole image, to match the
    // recorded points: 0.02 in an area half as high as the image is stored as 0.01.
    item.Height = static_cast<float>(s.Char_Height * area_height / t.Image->height());
    item.Angle = s.Angle;
    item.Justify = s.Justify;
    item.Family = s.Family;
    item.Style = s.Style;
    list.Width = t.Image->width();
    list.Height = t.Image->height();
    list.Items.push_back(std::move(item));
  }
  if (t.Shown) t.Shown();
}

void Draw_Number(double x, double y, double value, std::string_view format) {
  std::string text = quellix::system::Write_Format(format, value);
  // A format that gives nothing for a real value is tried again with the value rounded to an
  // integer.
  if (text.empty()) text = quellix::system::Write_Format(format, static_cast<int>(std::lround(value)));
  // Leading blanks from a fixed-width format go, so that justification works on the digits alone:
  // "   3.50" is placed as "3.50".
  const auto first = text.find_first_not_of(' ');
  Draw_Text(x, y, first == std::string::npos ? std::string() : text.substr(first));
}

namespace testing {

void Record_Drawn_Texts(bool on) {
  Drawn().On = on;
  // Turning the record off clears it as well, so the texts must be fetched before that.
  Drawn().Texts.clear();
}

std::vector<Drawn_Text> Drawn_Texts() { return Drawn().Texts; }

}  // namespace testing

void WBitmapCreate(int& handle, int width, int height) {
  Kit_State& s = State();
  handle = s.Next_Bitmap++;
  Bitmap_Record& b = s.Bitmaps[handle];
  // A size below one is raised to one, so the bitmap always has an image to draw on. The new
  // bitmap does not become the target; that takes a call of IGrSelect.
  b.Image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  b.Image.fill(Qt::white);
}

void WBitmapGet(int& handle, int) {
  Window_Record& w = Current_Window();
  Kit_State& s = State();
  handle = s.Next_Bitmap++;
  Bitmap_Record& b = s.Bitmaps[handle];
  if (w.Draw != nullptr) {
    w.Draw->Ensure_Image();
    // A deep copy, so drawing in the window afterwards leaves the bitmap as it was taken.
    b.Image = w.Draw->Image.copy();
  } else {
    b.Image = QImage(1, 1, QImage::Format_RGB32);
    b.Image.fill(Qt::white);
  }
}

void WBitmapPut(int handle, int, int x, int y) {
  Kit_State& s = State();
  auto it = s.Bitmaps.find(handle);
  if (it == s.Bitmaps.end()) {
    Kit_Error(30, "no bitmap " + std::to_string(handle));
    return;
  }
  Window_Record& w = Current_Window();
  if (w.Draw == nullptr) return;
  w.Draw->Ensure_Image();
  {
    QPainter p(&w.Draw->Image);
    // The place is in pixels of the canvas from its top left corner, not in user units.
    p.drawImage(x, y, it->second.Image);
  }
  w.Draw->update();
}

void WBitmapDestroy(int& handle) {
  Kit_State& s = State();
  s.Bitmaps.erase(handle);
  // A destroyed bitmap cannot stay the target, so drawing returns to the current window. This has
  // to come before the caller's handle is set to 0, as it compares with it.
  if (s.Target.Kind == 2 && s.Target.Handle == handle) s.Target = {1, s.Current_Window};
  handle = 0;
}

int Target_Width() {
  Drawing_Target t = Current_Target();
  return t.Image != nullptr ? t.Image->width() : 0;
}

int Target_Height() {
  Drawing_Target t = Current_Target();
  return t.Image != nullptr ? t.Image->height() : 0;
}

}  // namespace kit
