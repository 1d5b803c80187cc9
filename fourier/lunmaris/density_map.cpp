// The binary density map of release 04.06, as the graphic program reads it block by block, its
// closed grid for the sections, and ASCII density maps turned into binary maps.
#include "density_map.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "densitymaps/rho_statistics.h"
#include "metrics/cell_io.h"
#include "fourier_state.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "structures/structure_dispatch.h"
#include "structures/structure_file_frame.h"
#include "system/binary_layout.h"
#include "system/one_based.h"
#include "system/units.h"

namespace lunmaris {

namespace {

namespace fs = std::filesystem;
namespace sys = quellix::system;

// One unit number serves both the reading and the writing of maps, so Open_For_Reading and
// Write_Binary_Map each close it first if it is still connected.
constexpr int Map_Unit = 27;
// An absolute tolerance, applied alike to fractions of a cell edge, to offsets counted in grid
// steps and to angles in degrees.
constexpr float Tol = 1.0e-4f;

// An empty message raises the flag without showing anything. The void functions return through
// this call; those that give a bool call it and then return false themselves.
void Fail(const std::string& message) {
  if (!message.empty()) Show_Error(message);
  State.Error_Flag = true;
}

// A short read counts as a failure, so after true the block holds exactly the n bytes that the
// field readers then walk through.
bool Read_Block(int unit, std::vector<unsigned char>& block, std::size_t n) {
  block.assign(n, 0);
  std::size_t got = 0;
  return sys::Read_Bytes(unit, block.data(), n, &got) == 0 && got == n;
}

// Fixed-width text loses its trailing blanks here. The result is a copy because the callers refill
// the same block for the next record.
std::string Text_Of(const std::vector<unsigned char>& block, std::size_t from, std::size_t n) {
  return std::string(
      quellix::strings::Trim_Right(std::string_view(reinterpret_cast<const char*>(block.data()) + from, n)));
}

bool Open_For_Reading(const std::string& name) {
  if (sys::Is_Unit_Connected(Map_Unit)) sys::Close_Unit(Map_Unit);
  sys::Open_Options options;
  options.status = sys::File_Status::Old;
  options.action = sys::File_Action::Read;
  options.form = sys::File_Form::Unformatted;
  return sys::Open_Unit(Map_Unit, name, options) == 0;
}

// The bytes of the file open on a unit's name, for the grid check.
std::uintmax_t File_Size(const std::string& name) {
  // A size that cannot be had becomes 0, and with it Read_Map_Header refuses the grid, since even
  // one point needs 4 bytes.
  std::error_code ec;
  const auto size = fs::file_size(name, ec);
  return ec ? 0 : size;
}

}  // namespace

std::string Change_Extension(const std::string& name, const std::string& extension) {
  const auto dot = name.rfind('.');
  const auto slash = name.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: "run.1/map" with "bin" gives "run.1/map.bin",
  // while "a.b.asc" gives "a.b.bin".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + "." + extension;
  return name.substr(0, dot + 1) + extension;
}

// The records are read strictly in sequence, with no seeking, so their order and sizes have to
// match Write_Binary_Map field for field. Values go straight into Input, Map and State as they
// arrive: after a failure the earlier fields already hold the new map's values, and the callers go
// by State.Error_Flag.
void Read_Map_Header(int unit, std::uintmax_t file_bytes) {
  auto& f = Input;
  auto& m = Map;
  std::vector<unsigned char> block;
  if (!Read_Block(unit, block, 80)) return Fail("Error reading the binary file...(Title)");
  f.Inp_Title = Text_Of(block, 0, 80);
  if (!Read_Block(unit, block, 5)) return Fail("Version of Fourier-Lunmaris NOT FOUND in the binary file");
  m.Map_Version = Text_Of(block, 0, 5);
  bool ok = false;
  quellix::metrics::Read_Cell_Binary(f.Inp_Cell, unit, ok);
  if (!ok) return Fail("Error reading the binary file...(Cell...)");
  quellix::spacegroups::Load_SpaceGroup_Binary(m.Map_SpG, unit, ok);
  if (!ok) return Fail("Error reading the binary file...(Symmetry...)");
  f.Inp_SpG = std::string(quellix::strings::Trim_Right(m.Map_SpG.HM_Symbol));
  quellix::atoms::Read_Atom_List_Binary(f.Inp_Atoms, unit, ok);
  if (!ok) return Fail("Error reading the binary file...(Number of Atoms ...)");

  // 652 bytes: four names of 150, ten integers (nine columns and the list kind) and three
  // distances.
  if (!Read_Block(unit, block, 4 * 150 + 10 * 4 + 3 * 4)) return Fail("Error reading the binary file...(Files...)");
  std::array<std::string, 4> names;
  for (int i = 0; i < 4; ++i) names[i] = Text_Of(block, 150 * i, 150);
  // A blank name in the map leaves the one in State standing, as with converted maps, whose first
  // name is written blank. The reflection and atom file names below are taken even when blank.
  State.Inp_File = names[0].empty() ? State.Inp_File : names[0];
  State.Bin_File = names[1].empty() ? State.Bin_File : names[1];
  f.Refl_File = names[2];
  f.Atoms_File = names[3];
  // The numbers start behind the four names, 4 * 150 = 600. From here on the calls depend on `at`
  // moving forward with each value taken.
  std::size_t at = 600;
  std::int32_t n = 0;
  for (auto& c : f.Column_Pos) {
    sys::Get_Little_Endian(block, at, n);
    c = n;
  }
  sys::Get_Little_Endian(block, at, n);
  f.List_Kind = n;
  sys::Get_Little_Endian(block, at, f.Dist_Min);
  sys::Get_Little_Endian(block, at, f.Dist_Max);
  sys::Get_Little_Endian(block, at, f.Angle_Dist_Max);

  if (!Read_Block(unit, block, 7 * 4)) return Fail("Error reading the binary file...(Variables...)");
  at = 0;
  sys::Get_Little_Endian(block, at, f.F000);
  sys::Get_Little_Endian(block, at, f.Inp_Scale);
  sys::Get_Little_Endian(block, at, n);
  f.Synthesis_Kind = n;
  sys::Get_Little_Endian(block, at, f.S_Min);
  sys::Get_Little_Endian(block, at, f.S_Max);
  sys::Get_Little_Endian(block, at, f.Sigma_Cut);
  // This count also tells Read_Map_Peaks whether a peak list follows the density values.
  sys::Get_Little_Endian(block, at, n);
  f.Peak_Count = n;

  const char* grid_message = "Error reading the binary file...(Grid size of FFT...)";
  // 56 bytes: three divisions, the lowest and highest density, three pairs of limits and three
  // steps.
  if (!Read_Block(unit, block, 3 * 4 + 2 * 4 + 6 * 4 + 3 * 4)) return Fail(grid_message);
  at = 0;
  std::array<std::int32_t, 3> grid{};
  for (auto& g : grid) sys::Get_Little_Endian(block, at, g);
  sys::Get_Little_Endian(block, at, m.Rho_Min);
  sys::Get_Little_Endian(block, at, m.Rho_Max);
  for (float* v : {&m.Xlim[0], &m.Xlim[1], &m.Ylim[0], &m.Ylim[1], &m.Zlim[0], &m.Zlim[1]})
    sys::Get_Little_Endian(block, at, *v);
  for (auto& s : m.Map_Step) sys::Get_Little_Endian(block, at, s);
  // A grid the console program could not have written, or whose values the file cannot hold,
  // is refused before anything is allocated for it.
  std::int64_t points = 1;
  // Each axis is tested before it enters the product; a test of the product alone would let -2 x
  // -3 x 4 = 24 through.
  for (int g : grid) {
    if (g < 1 || g > fourier::Max_Grid_Axis) return Fail(grid_message);
    points *= g;
  }
  // Each value takes 4 bytes, so a grid of 100 x 100 x 100 needs a file of at least 4,000,000
  // bytes. The header's own bytes are not counted, which leaves a slightly short file to be caught
  // by the full-length read in Read_Map_Density.
  if (points > fourier::Max_Grid_Points || static_cast<std::uintmax_t>(points) * 4 > file_bytes)
    return Fail(grid_message);
  // The grid is stored after it has passed the tests, because Allocate_Density_Arrays takes its
  // sizes from here.
  f.Inp_Grid = {grid[0], grid[1], grid[2]};

  if (!Read_Block(unit, block, 8)) return Fail("");
  at = 0;
  sys::Get_Little_Endian(block, at, m.Rho_Ave);
  sys::Get_Little_Endian(block, at, m.Rho_Sigma);
}

bool Allocate_Density_Arrays() {
  const auto& g = Input.Inp_Grid;
  const int na = std::max(0, g[0]), nb = std::max(0, g[1]), nc = std::max(0, g[2]);
  auto fit = [](quellix::densitymaps::Rho_Grid& r, int a, int b, int c) {
    // An array that is kept still holds the values of the previous map; Read_Map_Density and
    // Build_Extended_Map then write over them.
    if (r.n1 == a && r.n2 == b && r.n3 == c && r.values.size() == static_cast<std::size_t>(a) * b * c) return;
    r = quellix::densitymaps::Rho_Grid(a, b, c);
  };
  try {
    fit(Map.Rho, na, nb, nc);
    // One more point on each axis closes the grid: 4 x 4 x 4 values in Rho go with 5 x 5 x 5 in
    // Rho_Ext.
    fit(Map.Rho_Ext, na + 1, nb + 1, nc + 1);
  } catch (const std::bad_alloc&) {
    // Both arrays are emptied, so that no pair of unequal extents remains and the memory already
    // obtained is given back. The flag is raised without a message.
    Map.Rho = {};
    Map.Rho_Ext = {};
    State.Error_Flag = true;
    return false;
  }
  return true;
}

// Needs Allocate_Density_Arrays to have run for the present Input.Inp_Grid: the size of Rho is
// compared with the grid before 4 bytes a value are read in one block.
void Read_Map_Density(int unit) {
  auto& rho = Map.Rho;
  const std::size_t n = rho.values.size();
  std::vector<unsigned char> block;
  if (n != static_cast<std::size_t>(std::max(0, Input.Inp_Grid[0])) * std::max(0, Input.Inp_Grid[1]) *
               std::max(0, Input.Inp_Grid[2]) ||
      !Read_Block(unit, block, 4 * n))
    return Fail("Error reading the binary file...(Density Map...)");
  std::size_t at = 0;
  for (auto& v : rho.values) sys::Get_Little_Endian(block, at, v);
  // This also replaces the Rho_Min and Rho_Max that the header brought with those of the closed
  // grid.
  Build_Extended_Map();
}

// The unit must stand just behind the density values. The peaks are read into a list of their own
// and then take the place of the atoms from the header, so a failed read leaves those atoms as
// they were.
void Read_Map_Peaks(int unit) {
  if (Input.Peak_Count < 1) return;
  bool ok = false;
  quellix::atoms::Atom_List_Type peaks;
  quellix::atoms::Read_Atom_List_Binary(peaks, unit, ok);
  if (!ok) return Fail("Error reading the binary file...( Peaks data...)");
  Input.Inp_Atoms = std::move(peaks);
}

namespace {

// Lower and upper corner (1-based, wrapped) and the offset of a coordinate on an axis of n
// divisions, as the closed grid samples it.
struct Axis_Sample {
  // Grid point i lies at (i - 1) / n, and `offset` is the way from `lower` towards `upper` in grid
  // steps.
  int lower = 1, upper = 2;
  float offset = 0;
};

// With n = 4, x = 0.3 falls in division 2 (0.25 to 0.5), giving lower 2, upper 3 and offset (0.3 -
// 0.25) * 4 = 0.2. For x = 0.9 the result is lower 4 and upper 1, since the point after the last
// is the first of the next cell.
Axis_Sample Sample_Axis(float x, int n) {
  // Rounding in start + step * index can leave x just beside 0 or 1; it is snapped before the
  // comparisons below. Otherwise one cell length at most is added or taken off, which folds
  // coordinates between -1 and 2 into the cell.
  if (std::fabs(x) <= Tol) x = 0;
  else if (std::fabs(x - 1) <= Tol) x = 1;
  else if (x < 0) x += 1;
  else if (x > 1) x -= 1;
  int cell = n + 1;
  if (x == 0) {
    cell = 1;
  } else {
    // The divisions are open below and closed above, so x = 0 belongs to none of them and is dealt
    // with beforehand.
    for (int i = 1; i <= n; ++i)
      if ((i - 1) / static_cast<float>(n) < x && x <= i / static_cast<float>(n)) {
        cell = i;
        break;
      }
  }
  // A coordinate on the upper edge of its division moves to the next one, so that it reads its
  // grid point with an offset near 0. With n = 4, x = 0.25 is first found in division 1 and ends
  // as lower 2, offset 0.
  if (cell <= n && std::fabs(x - cell / static_cast<float>(n)) <= Tol) ++cell;
  Axis_Sample s;
  float u = (x - (cell - 1) / static_cast<float>(n)) * n;
  if (std::fabs(u) <= Tol) u = 0;
  // Maps n + 1 and n + 2 both to 1. For x = 1 and n = 4, cell is 5, so lower and upper are both 1
  // with offset 0.
  auto wrap = [n](int i) {
    const int r = i % (n + 1);
    return r == 0 ? 1 : r;
  };
  s.lower = wrap(cell);
  s.upper = wrap(cell + 1);
  s.offset = u;
  return s;
}

bool Whole_Cell(const std::array<float, 2>& lim) { return std::fabs(lim[0]) <= Tol && std::fabs(lim[1] - 1) <= Tol; }

}  // namespace

// Rho spans one whole cell. If the mapped region is that cell too, its values are copied;
// otherwise each of the n + 1 points an axis has in the region is interpolated from the cell's
// grid.
void Build_Extended_Map() {
  auto& m = Map;
  const auto& rho = m.Rho;
  auto& ext = m.Rho_Ext;
  const int na = rho.n1, nb = rho.n2, nc = rho.n3;
  if (ext.n1 != na + 1 || ext.n2 != nb + 1 || ext.n3 != nc + 1)
    ext = quellix::densitymaps::Rho_Grid(na + 1, nb + 1, nc + 1);
  if (na > 0 && nb > 0 && nc > 0) {
    if (Whole_Cell(m.Xlim) && Whole_Cell(m.Ylim) && Whole_Cell(m.Zlim)) {
      // The density repeats from cell to cell, so the plane at 1 equals the plane at 0: with na =
      // 4, ext(5, j, k) is rho(1, j, k).
      for (int k = 1; k <= nc + 1; ++k)
        for (int j = 1; j <= nb + 1; ++j)
          for (int i = 1; i <= na + 1; ++i) ext(i, j, k) = rho(i <= na ? i : 1, j <= nb ? j : 1, k <= nc ? k : 1);
    } else {
      // A sample depends on one axis alone, so each is worked out once per axis position instead
      // of once per grid point.
      std::array<quellix::Slot_Vector<Axis_Sample>, 3> axes;  // points 1..n + 1 of each axis
      const std::array<int, 3> n{na, nb, nc};
      const std::array<float, 3> start{m.Xlim[0], m.Ylim[0], m.Zlim[0]};
      for (int a = 0; a < 3; ++a) {
        axes[a].Resize(n[a] + 1);
        // The step is a fraction of the cell edge. With a start of 0, a step of 0.125 and n = 4,
        // point 2 lies at 0.125, halfway between points 1 and 2 of Rho, and point 5 at 0.5.
        for (int p = 1; p <= n[a] + 1; ++p) axes[a][p] = Sample_Axis((p - 1) * m.Map_Step[a] + start[a], n[a]);
      }
      for (int q = 1; q <= nc + 1; ++q) {
        const auto& z = axes[2][q];
        for (int p = 1; p <= nb + 1; ++p) {
          const auto& y = axes[1][p];
          for (int o = 1; o <= na + 1; ++o) {
            const auto& x = axes[0][o];
            const float u = x.offset, v = y.offset, w = z.offset;
            // The eight weights add up to 1, and with all offsets 0 the value is that of the lower
            // corner. The upper corners are read even when their weight is 0, so their indices
            // must be valid too, which the wrapping in Sample_Axis sees to.
            ext(o, p, q) =
                (1 - w) * ((1 - v) * ((1 - u) * rho(x.lower, y.lower, z.lower) + u * rho(x.upper, y.lower, z.lower)) +
                           v * ((1 - u) * rho(x.lower, y.upper, z.lower) + u * rho(x.upper, y.upper, z.lower))) +
                w * ((1 - v) * ((1 - u) * rho(x.lower, y.lower, z.upper) + u * rho(x.upper, y.lower, z.upper)) +
                     v * ((1 - u) * rho(x.lower, y.upper, z.upper) + u * rho(x.upper, y.upper, z.upper)));
          }
        }
      }
    }
  }
  // The search starts from the ends of the float range. It runs over Rho_Ext, so for a partial map
  // the limits are those of the mapped region and not of the cell.
  m.Rho_Min = 3.4028235e38f;
  m.Rho_Max = -3.4028235e38f;
  for (float v : ext.values) {
    m.Rho_Min = std::min(m.Rho_Min, v);
    m.Rho_Max = std::max(m.Rho_Max, v);
  }
  const auto& angles = Input.Inp_Cell.Angles;
  // The flags follow the third, first and second angle in that order. They are only raised here: a
  // right angle leaves its flag as it was.
  if (std::fabs(angles[2] - 90) > Tol) m.Oblique[0] = 1;
  if (std::fabs(angles[0] - 90) > Tol) m.Oblique[1] = 1;
  if (std::fabs(angles[1] - 90) > Tol) m.Oblique[2] = 1;
}

namespace {

// The grid of an ascii map from its "GRID" line: three whole sizes, tested as reals before they
// become integers, within the limits of a map. False after the message.
bool Read_Ascii_Grid(std::istream& in, std::array<int, 3>& grid) {
  std::string line;
  bool found = false;
  std::array<double, 9> numbers{};
  while (std::getline(in, line)) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, 4, "GRID") != 0) continue;
    std::istringstream words(line.substr(first + 4, 76));
    int count = 0;
    while (count < 9 && words >> numbers[count]) ++count;
    // All nine numbers must be there, though just the first three, the divisions, are used.
    if (count < 9) {
      Fail("Opening the Ascii File in MAP format (Grid Dimensions)");
      return false;
    }
    found = true;
    break;
  }
  if (!found) {
    Fail("Opening the Ascii File in MAP format: no GRID line");
    return false;
  }
  std::int64_t points = 1;
  for (int i = 0; i < 3; ++i) {
    // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
    // The range comes before the cast because converting a real too large for an int is undefined.
    if (!(numbers[i] >= 1 && numbers[i] <= fourier::Max_Grid_Axis) || std::floor(numbers[i]) != numbers[i]) {
      Fail("Opening the Ascii File in MAP format (Grid Dimensions)");
      return false;
    }
    grid[i] = static_cast<int>(numbers[i]);
    points *= grid[i];
  }
  if (points > fourier::Max_Grid_Points) {
    Fail("Opening the Ascii File in MAP format (Grid Dimensions)");
    return false;
  }
  return true;
}

// The values after the "DENSITY_MAP" line, as many as the grid holds. False after the message.
bool Read_Ascii_Values(std::istream& in, quellix::densitymaps::Rho_Grid& values) {
  std::string line;
  if (!std::getline(in, line) || line.compare(0, 11, "DENSITY_MAP") != 0) {
    Fail("Keyword DENSITY_MAP not provided!");
    return false;
  }
  std::size_t read = 0;
  while (read < values.values.size() && std::getline(in, line)) {
    const char* p = line.c_str();
    while (read < values.values.size()) {
      char* end = nullptr;
      const float v = std::strtof(p, &end);
      // Nothing converted means the end of the line or a word that is no number; the test after
      // the loop tells the two apart.
      if (end == p) break;
      values.values[read++] = v;
      p = end;
    }
    // Leftover text is an error while values are still missing. For a grid of 4 values, "1 2 x" is
    // refused, but after "1 2 3" the line "4 end" is accepted, because the grid is full when "end"
    // is reached.
    const auto rest = std::string_view(p).find_first_not_of(" \t\r");
    if (rest != std::string_view::npos && read < values.values.size()) {
      Fail("Error reading the Ascii File in MAP format (data)");
      return false;
    }
  }
  if (read < values.values.size()) {
    Fail("Error reading the Ascii File in MAP format (data)");
    return false;
  }
  return true;
}

// The binary map file of the converted map: title, cell, group and atoms, the settings, the
// grid with its limits and statistics, and the values.
void Write_Binary_Map(const std::array<int, 3>& grid, const quellix::densitymaps::Rho_Grid& values) {
  auto& f = Input;
  auto& m = Map;
  if (sys::Is_Unit_Connected(Map_Unit)) sys::Close_Unit(Map_Unit);
  sys::Open_Options options;
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  options.form = sys::File_Form::Unformatted;
  if (sys::Open_Unit(Map_Unit, State.Bin_File, options) != 0) return Fail("Opening the Binary File");
  std::vector<unsigned char> block;
  auto text = [&block](std::string_view t, std::size_t n) {
    const std::string fixed = quellix::strings::Fit_Text(t, n);
    block.insert(block.end(), fixed.begin(), fixed.end());
  };
  text(f.Inp_Title, 80);
  text(fourier::Release_Text, 5);
  // Title and version go out now because the cell, group and atom writers put their records on the
  // unit themselves; gathering them further would break the order.
  int status = sys::Write_Bytes(Map_Unit, block.data(), block.size());
  quellix::metrics::Write_Cell_Binary(f.Inp_Cell, Map_Unit);
  quellix::spacegroups::Save_SpaceGroup_Binary(m.Map_SpG, Map_Unit);
  quellix::atoms::Write_Atom_List_Binary(f.Inp_Atoms, Map_Unit);
  // Without this the title and version would be written a second time.
  block.clear();
  text("", 150);
  text(State.Bin_File, 150);
  text("", 150);
  text(f.Atoms_File, 150);
  for (int c : f.Column_Pos) sys::Put_Little_Endian(block, static_cast<std::int32_t>(c));
  sys::Put_Little_Endian(block, static_cast<std::int32_t>(f.List_Kind));
  for (float v : {f.Dist_Min, f.Dist_Max, f.Angle_Dist_Max}) sys::Put_Little_Endian(block, v);
  // F000, the scale and the synthesis kind, with the same values that Convert_Ascii_Map puts in
  // Input.
  sys::Put_Little_Endian(block, 0.0f);
  sys::Put_Little_Endian(block, 1.0f);
  sys::Put_Little_Endian(block, std::int32_t{1});
  for (float v : {f.S_Min, f.S_Max, f.Sigma_Cut}) sys::Put_Little_Endian(block, v);
  // No peaks: on reading back, Read_Map_Peaks returns at once and looks for no list after the
  // values.
  sys::Put_Little_Endian(block, std::int32_t{0});
  for (int g : grid) sys::Put_Little_Endian(block, static_cast<std::int32_t>(g));
  for (float v : {m.Rho_Min, m.Rho_Max, m.Xlim[0], m.Xlim[1], m.Ylim[0], m.Ylim[1], m.Zlim[0], m.Zlim[1], m.Map_Step[0],
                  m.Map_Step[1], m.Map_Step[2], m.Rho_Ave, m.Rho_Sigma})
    sys::Put_Little_Endian(block, v);
  block.reserve(block.size() + 4 * values.values.size());
  for (float v : values.values) sys::Put_Little_Endian(block, v);
  if (status == 0) status = sys::Write_Bytes(Map_Unit, block.data(), block.size());
  // The unit is closed even after a failed write, and a failure on closing counts as well, since
  // data may not reach the file until then.
  const int closed = sys::Close_Unit(Map_Unit);
  if (status != 0 || closed != 0) Fail("Opening the Binary File");
}

}  // namespace

// The file is read twice: once by the structure reader for cell, group and atoms, then as plain
// lines for title, grid and values.
void Convert_Ascii_Map() {
  auto& f = Input;
  auto& m = Map;
  namespace st = quellix::structures;
  st::Reset_Error_Formats();
  quellix::atoms::Atom_List_Type atoms;
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  st::Read_Structure_File(State.Asc_File, cell, spg, atoms, "XTD");
  if (st::Err_Formats) return Fail(st::Err_Formats_Mess);
  std::ifstream in(State.Asc_File);
  std::string line;
  if (!in) return Fail("Opening the Ascii File");
  if (!std::getline(in, line) || !std::getline(in, line))
    return Fail("Opening the Ascii File: the title lines are missing");
  // 80 characters is the width of the title in the binary map.
  std::string title = line.substr(0, std::min<std::size_t>(80, line.size()));
  while (!title.empty() && (title.back() == '\r' || title.back() == ' ')) title.pop_back();
  std::array<int, 3> grid{};
  if (!Read_Ascii_Grid(in, grid)) return;
  quellix::densitymaps::Rho_Grid values(grid[0], grid[1], grid[2]);
  if (!Read_Ascii_Values(in, values)) return;
  quellix::densitymaps::Rho_Statistics stats;
  quellix::densitymaps::Calc_Rho_Statistics(values, stats);
  in.close();

  // Input and Map are changed from here on, once the whole file has been read, so an ASCII map
  // that cannot be read leaves both as they were.
  f.Inp_Title = title;
  f.Inp_Cell = cell;
  m.Map_SpG = spg;
  f.Inp_Atoms = atoms;
  f.Inp_Grid = grid;
  f.Synthesis_Kind = 1;
  f.F000 = 0;
  f.Inp_Scale = 1;
  m.Rho_Max = stats.maximum;
  m.Rho_Min = stats.minimum;
  m.Rho_Ave = stats.average;
  m.Rho_Sigma = stats.sigma;
  // The converted map covers the whole cell, so Build_Extended_Map will copy it without
  // interpolation. The step is one division, 1 / 40 = 0.025 for an axis of 40.
  m.Xlim = m.Ylim = m.Zlim = {0, 1};
  m.Map_Step = {1.0f / grid[0], 1.0f / grid[1], 1.0f / grid[2]};
  Write_Binary_Map(grid, values);
}

void Check_Ascii_Input() {
  const int kind = State.Input_Kind;
  if (kind != 2 && kind != 3) return;
  std::ifstream in(State.Asc_File);
  std::string first;
  // An empty file fails too, as it has no first line to give.
  if (!in || !std::getline(in, first)) Fail(kind == 2 ? "Error opening the ASC file" : "Error opening the MAP file");
}

// Each kind of input first settles State.Bin_File, and from there all take the same path: open,
// header, arrays, density, peaks. An ASCII density map is thus written out and read back like any
// other.
void Load_Density_Map() {
  auto& s = State;
  s.Error_Flag = false;
  switch (s.Input_Kind) {
    case 0: {
      // Taken before the program starts, to be compared with the time of the map file afterwards.
      const auto started = fs::file_time_type::clock::now();
      Run_Fourier_Program();
      if (s.Error_Flag) return;
      // The map named by the control file's "file bin" line, else the one named after it.
      const std::string dir = fs::path(s.Inp_File).parent_path().string();
      // Without a binary output in the control file, a name still held in State is replaced. A
      // relative name is joined to the control file's folder, since the program runs there.
      if (s.Bin_File.empty() || !Input.Binary_Output) s.Bin_File = Change_Extension(s.Inp_File, "bin");
      else if (fs::path(s.Bin_File).is_relative() && !dir.empty()) s.Bin_File = (fs::path(dir) / s.Bin_File).string();
      // A map left by an earlier run is not this run's (a control file without "File bin"
      // writes none).
      std::error_code ec;
      const auto written = fs::last_write_time(s.Bin_File, ec);
      // The two seconds allow for file times kept more coarsely than the clock. If the time cannot
      // be had, as for a file that does not exist, the opening below reports it.
      if (!ec && written + std::chrono::seconds(2) < started)
        return Fail("The Fourier program wrote no new binary map: " + s.Bin_File);
      break;
    }
    case 1: break;
    case 2: s.Bin_File = Change_Extension(s.Asc_File, "bin"); break;
    case 3:
      s.Bin_File = Change_Extension(s.Asc_File, "bin");
      Convert_Ascii_Map();
      if (s.Error_Flag) return;
      break;
    default: return Fail("Input file type is unknown");
  }
  if (!Open_For_Reading(s.Bin_File)) return Fail("Error opening the binary file");
  // Copies, because Read_Map_Header writes over both names in State, and over the settings in
  // Input that are saved in the next line.
  const std::string bin = s.Bin_File, inp = s.Inp_File;
  const Given_Settings given = Given_Settings_Of(Input);
  Init_Map_View();
  Read_Map_Header(Map_Unit, File_Size(bin));
  // The map's own record of its names does not replace the files this run has in hand.
  s.Bin_File = bin;
  if (s.Input_Kind == 0) s.Inp_File = inp;
  // The arrays take their size from the header's grid, and the peaks stand behind the density, so
  // each step needs the one before to have succeeded. The closing and the restoring below run
  // after a failure as well.
  if (!s.Error_Flag && Allocate_Density_Arrays()) {
    Read_Map_Density(Map_Unit);
    if (!s.Error_Flag) Read_Map_Peaks(Map_Unit);
  }
  sys::Close_Unit(Map_Unit);
  if (s.Input_Kind == 0) Keep_Given_Settings(given, Input);
}

// The values are matched to the members of Given_Settings by position, so their order has to
// follow the struct's.
Given_Settings Given_Settings_Of(const Fourier_Input& input) {
  return {input.Inp_Title, input.S_Min, input.S_Max, input.Sigma_Cut, input.Peak_Count};
}

void Keep_Given_Settings(const Given_Settings& given, Fourier_Input& input) {
  // fourier reads its input turned to lower case: a title it gave back so is the one written.
  if (quellix::strings::Equal_Ignoring_Case(quellix::strings::Trim_Right(input.Inp_Title),
                                            quellix::strings::Trim_Right(given.Title)))
    input.Inp_Title = given.Title;
  // The map holds the s range of the reflections it took (within the limits given) and the
  // number of peaks found: written back as limits, they would leave out the reflections at
  // either end of that range and search fewer peaks next time.
  input.S_Min = given.S_Min;
  input.S_Max = given.S_Max;
  input.Sigma_Cut = given.Sigma_Cut;
  input.Peak_Count = given.Peak_Count;
}

}  // namespace lunmaris
