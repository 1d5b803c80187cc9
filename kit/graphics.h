// 2-D drawing in user units on the selected target (a window, an off-screen bitmap or a picture
// control): colours and palette slots, line and fill styles, the exclusive-or mode, lines and
// figures, text with fonts, angles and justification, numbers at a point, and the bitmaps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Drawing target: kind 1 a window (handle), 2 an off-screen bitmap (handle), 3 a picture control
// of the current dialog (field). Selecting a window with Window_Select selects it here too.
void IGrSelect(int kind, int handle);

// Colour mode: 24 takes colour values as packed R + 256 G + 65536 B; any other mode takes them as
// palette slots 0 to 255 (values above 255 are packed colours in every mode).
void Colour_Mode(int bits);
// A palette slot receives a packed colour (slot 0 is the background that clearing uses).
void Palette_Colour(int slot, int rgb);
int Palette_Get(int slot);
void IGrColourN(int value);
// A colour by name: "Black", "White", "Red", "Green", "Blue", "Yellow", "Cyan", "Magenta",
// "Gray"/"Grey", "Orange", "Brown", "Purple" (case ignored; an unknown name keeps the colour).
void IGrColour(std::string_view name);
int Current_Colour();

// Line style 0 solid, 1 dotted, 2 dashed, 3 dash-dot, 4 dash-dot-dot; width in pixels (1 thin).
void Line_Style(int style, float width = 1.0f);
// Fill style 0 outline, anything else solid (density accepted).
void Fill_Style(int style, int density = 0);
// Plot mode 0 normal, 3 exclusive-or (a figure drawn twice at the same place vanishes).
void Plot_Mode(int mode);

// Clears the graphics area of the target to palette slot 0.
void Clear_Area();

void Move_To(double x, double y);
void Line_To(double x, double y);
void Join_Points(double x1, double y1, double x2, double y2);
void Polyline(const std::vector<double>& x, const std::vector<double>& y, int n);
void IGrRectangle(double x1, double y1, double x2, double y2);
// A circle of radius r in x units (round on the target whatever the units' aspect).
void IGrCircle(double x, double y, double r);
// An arc (or a sector when filled) from start through sweep, in degrees anticlockwise from +x.
void IGrArc(double x, double y, double r, double start, double sweep);
// An ellipse of x radius r and height-to-width ratio.
void IGrEllipse(double x, double y, double r, double ratio);
void IGrTriangle(double x1, double y1, double x2, double y2, double x3, double y3);
void IGrPolygonSimple(const std::vector<double>& x, const std::vector<double>& y, int n);
// Marker 1 a plus sign, 2 a cross, of the current character height, at a point.
void Draw_Marker(double x, double y, int symbol);
// A line from the first point to the second with a head there: style 1 a filled head, others an
// open one; size the head's length as a fraction of the graphics area's width.
void Draw_Arrow(double x1, double y1, double x2, double y2, int style, double size);
// Items 11 to 14 the current user units (x1, y1, x2, y2); 91 and 92 the printer page's width and
// height in its dots, 101 and 102 the largest drawing of a file device in its pixels (the sizes
// hard-copy options 1 and 2 take).
inline constexpr int File_Device_Size = 1024;
double Graphics_Info(int item);

// Text: font family (101 sans serif, 102 serif, 103 fixed pitch; others sans serif), style (0
// normal, 1 bold, 2 italic, 3 bold italic), character width and height as fractions of the
// graphics area (zero or negative keeps the value).
void WGrTextFont(int family = 0, int style = -1, float width = 0.f, float height = 0.f);
// The current character width and height (fractions of the graphics area).
void Text_Font_Size(float& width, float& height);
// Justification 'L', 'C' or 'R' (or 0, 1, 2) about the point; angle in degrees anticlockwise.
void Text_Justify(char justify);
void Text_Angle(float degrees);
// Text at a point in user units, vertically centred on it.
void Draw_Text(double x, double y, std::string_view text);
// The width of a text in the current font, as a fraction of the current target's width (0 with
// no target).
double Text_Width_Fraction(std::string_view text);
// A number at a point written with a format ("(f8.3)", "(I5)").
void Draw_Number(double x, double y, double value, std::string_view format);

// Off-screen bitmaps: a new white bitmap; a bitmap holding the current window's picture (option
// 0 the whole window); copying a bitmap into the current window (mode 0 at x, y pixels); freeing
// one (the handle becomes 0).
void WBitmapCreate(int& handle, int width, int height);
void WBitmapGet(int& handle, int option = 0);
void WBitmapPut(int handle, int mode = 0, int x = 0, int y = 0);
void WBitmapDestroy(int& handle);

// Width and height in pixels of the current target.
int Target_Width();
int Target_Height();

}  // namespace kit
