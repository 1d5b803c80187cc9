// Cell report and binary cell block.
#include "metrics/cell_io.h"

#include <vector>

#include "system/binary_layout.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::metrics {
namespace {

using system::Write_Format_To_Unit;

void Line(int unit, std::string_view text) { system::Write_Record(unit, text); }

// Three matrix rows: the left matrix in F12.<left_decimals>, six blanks, the right one.
void Matrix_Rows(int unit, const Mat3f& left, const Mat3f& right, bool left_wide) {
  // Direct quantities get four decimals and reciprocal ones six, on whichever side they stand: for
  // a right-angled cell with a 10 angstrom edge, GD shows 100.0000 beside GR 0.010000, which keeps
  // the small value's digits.
  const char* format = left_wide ? "(3f12.4,6x,3f12.6)" : "(3f12.6,6x,3f12.4)";
  for (int i = 0; i < 3; ++i)
    Write_Format_To_Unit(unit, format, left[i][0], left[i][1], left[i][2], right[i][0], right[i][1], right[i][2]);
}

template <class T>
void Put(std::vector<unsigned char>& block, const T& values) {
  // The values go out in index order, the order in which Get_Floats fills its array.
  for (float v : values) system::Put_Little_Endian(block, v);
}

// The column index runs in the outer loop, so m[1][0] is the second value written. Get_Matrix
// undoes exactly this order, and the two must change together.
void Put_Matrix(std::vector<unsigned char>& block, const Mat3f& m) {
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) system::Put_Little_Endian(block, m[i][j]);
}

// Reads `count` floats of the block into `out` (in block order); false at a short read.
bool Get_Floats(int unit, float* out, int count) {
  // Four bytes per value, fetched in one read: when it falls short, nothing has been decoded and
  // `out` keeps its old contents.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * 4);
  if (system::Read_Bytes(unit, bytes.data(), bytes.size()) != 0) return false;
  std::size_t offset = 0;
  for (int i = 0; i < count; ++i) system::Get_Little_Endian(bytes, offset, out[i]);
  return true;
}

bool Get_Vector(int unit, Vec3f& v) { return Get_Floats(unit, v.data(), 3); }

bool Get_Matrix(int unit, Mat3f& m) {
  // The nine values land in a local array first, so a failed read leaves m whole instead of half
  // replaced.
  float values[9];
  if (!Get_Floats(unit, values, 9)) return false;
  // Value 3*j + i belongs to row i of column j: the sixth value, index 5, has j = 1 and i = 2 and
  // goes to m[2][1].
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) m[i][j] = values[3 * j + i];
  return true;
}

}  // namespace

void Write_Cell_Info(const Cell_Type& c, const int* unit_arg) {
  const int u = unit_arg != nullptr ? *unit_arg : system::Standard_Output_Unit;
  Line(u, "");
  Line(u, "        Metric information:");
  Line(u, "        -------------------");
  Line(u, "");
  Line(u, " => Direct cell parameters:");
  Line(u, "");
  Write_Format_To_Unit(u, "(a,f12.4,a,f12.4,a,f12.4)", "         a = ", c.Lengths[0], "      b = ", c.Lengths[1],
                       "      c = ", c.Lengths[2]);
  Write_Format_To_Unit(u, "(a,f12.3,a,f12.3,a,f12.3)", "     alpha = ", c.Angles[0], "   beta = ", c.Angles[1],
                       "  gamma = ", c.Angles[2]);
  Write_Format_To_Unit(u, "(a,f12.4)", "                        Direct Cell Volume = ", c.Volume);
  Line(u, "");
  Line(u, " => Reciprocal cell parameters:");
  Line(u, "");
  Write_Format_To_Unit(u, "(a,f12.6,a,f12.6,a,f12.6)", "         a*= ", c.Rec_Lengths[0],
                       "      b*= ", c.Rec_Lengths[1], "      c*= ", c.Rec_Lengths[2]);
  Write_Format_To_Unit(u, "(a,f12.3,a,f12.3,a,f12.3)", "     alpha*= ", c.Rec_Angles[0], "   beta*= ", c.Rec_Angles[1],
                       "  gamma*= ", c.Rec_Angles[2]);
  Write_Format_To_Unit(u, "(a,f12.8)", "                    Reciprocal Cell Volume = ", c.Rec_Volume);
  Line(u, "");
  Line(u, " => Direct and Reciprocal Metric Tensors:");
  Line(u, "");
  Line(u, "                   GD                                       GR");
  Matrix_Rows(u, c.GD, c.GR, true);
  Line(u, "");
  // Both cases are tested because the cell constructor stores the frame letter as the caller gave
  // it.
  if (c.Cart_Frame == 'A' || c.Cart_Frame == 'a')
    Line(u, " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
  else Line(u, " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  Line(u, "");
  Line(u, "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  Line(u, "              Cr_Orth_cel                               Orth_Cr_cel  ");
  Matrix_Rows(u, c.Cr_Orth_cel, c.Orth_Cr_cel, true);
  Line(u, "");
  Line(u, "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  Line(u, "                BL_M                                      BL_Minv  ");
  // BL_M is built from reciprocal lengths, so here the six-decimal side is the left one.
  Matrix_Rows(u, c.BL_M, c.BL_Minv, false);
}

void Write_Cell_Binary(const Cell_Type& c, int unit) {
  std::vector<unsigned char> block;
  // Six triples take 72 bytes, six matrices 216, the two volumes 8 and the letter 1: 297 in all. A
  // field added to the block changes this sum and must also be added to Read_Cell_Binary.
  block.reserve(297);
  Put(block, c.Lengths);
  Put(block, c.Angles);
  Put(block, c.Lengths_Sigma);
  Put(block, c.Angles_Sigma);
  Put(block, c.Rec_Lengths);
  Put(block, c.Rec_Angles);
  for (const Mat3f* m : {&c.GD, &c.GR, &c.Cr_Orth_cel, &c.Orth_Cr_cel, &c.BL_M, &c.BL_Minv}) Put_Matrix(block, *m);
  system::Put_Little_Endian(block, c.Volume);
  system::Put_Little_Endian(block, c.Rec_Volume);
  block.push_back(static_cast<unsigned char>(c.Cart_Frame));
  system::Write_Bytes(unit, block.data(), block.size());
}

void Read_Cell_Binary(Cell_Type& c, int unit, bool& ok) {
  // The fields come in the order of Write_Cell_Binary, since the block carries no tags. The &&
  // chain stops at the first short read, so the later fields keep their old values.
  ok = Get_Vector(unit, c.Lengths) && Get_Vector(unit, c.Angles) && Get_Vector(unit, c.Lengths_Sigma) &&
       Get_Vector(unit, c.Angles_Sigma) && Get_Vector(unit, c.Rec_Lengths) && Get_Vector(unit, c.Rec_Angles) &&
       Get_Matrix(unit, c.GD) && Get_Matrix(unit, c.GR) && Get_Matrix(unit, c.Cr_Orth_cel) &&
       Get_Matrix(unit, c.Orth_Cr_cel) && Get_Matrix(unit, c.BL_M) && Get_Matrix(unit, c.BL_Minv) &&
       Get_Floats(unit, &c.Volume, 1) && Get_Floats(unit, &c.Rec_Volume, 1);
  if (!ok) return;
  // The letter is a single raw byte, so it is read apart from the floats, and Cart_Frame changes
  // only once that read has succeeded.
  unsigned char letter = 0;
  if (system::Read_Bytes(unit, &letter, 1) != 0) {
    ok = false;
    return;
  }
  c.Cart_Frame = static_cast<char>(letter);
}

}  // namespace quellix::metrics
