// A size or strain diagram as a closed surface on a 61 x 61 x 61 grid, written as a binary
// density map of release "04.06" for the map viewer and exported as a VTK grid and a grid file.
#include <cmath>
#include <string>
#include <vector>

#include "atoms/atom_types.h"
#include "export/grid_export.h"
#include "math3d/rotations.h"
#include "metrics/cell.h"
#include "metrics/cell_io.h"
#include "base/run_units.h"
#include "output/final_writers.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"
#include "system/binary_layout.h"
#include "system/units.h"

namespace tarnvale {

namespace {

namespace qy = quellix::system;

// Turns a table of radii by direction into a solid body on a cubic grid and writes that grid in
// three forms. Diagram_Density samples the body; Write_Diagram_Binary wraps the samples in a
// made-up cubic cell with one placeholder atom, writes the binary map through this unit, then
// hands the same samples to the two grid exporters. The binary part is a fixed sequence of fields
// without names, so the order and width of each write are the format.
constexpr int Unit = Microstructure_Unit;  // the microstructure file's unit

template <class T>
void Put(std::vector<unsigned char>& b, T v) {
  qy::Put_Little_Endian(b, v);
}

void Put_Text(std::vector<unsigned char>& b, const std::string& text, std::size_t length) {
  const std::string t = quellix::strings::Fit_Text(text, length);
  b.insert(b.end(), t.begin(), t.end());
}

}  // namespace

std::vector<float> Diagram_Density(const std::vector<float>& d) {
  constexpr int n = Diagram_Grid_Points;
  std::vector<float> rho(static_cast<std::size_t>(n) * n * n, 0.0f);
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        // Indices 0 to 60 map onto -1 to 1 along each axis, so index 30 is the centre; the table's
        // radii are compared on this scale.
        const quellix::Vec3f p{static_cast<float>(i) * 2.0f / 60.0f - 1.0f, static_cast<float>(j) * 2.0f / 60.0f - 1.0f,
                               static_cast<float>(k) * 2.0f / 60.0f - 1.0f};
        float r = 0.0f, theta = 0.0f, phi = 0.0f;
        quellix::math3d::Cartesian_to_Spherical_Point(p, r, theta, phi, "D");
        // The table covers only theta 0 to 90, so directions below the equator use the mirrored
        // angle at the same phi.
        if (theta > 90.0f) theta = 180.0f - theta;
        if (phi < 0.0f) phi += 360.0f;
        const int it = static_cast<int>(std::lround(theta)), ip = static_cast<int>(std::lround(phi));
        // Theta runs fastest, with 91 entries per degree of phi: theta 120 and phi -90 become 60
        // and 270, entry 60 + 91 * 270 = 24630. The table must hold 91 * 361 values.
        const float radius = d[std::min(it, 90) + 91 * std::min(ip, 360)];
        rho[i + n * (j + n * k)] = r <= radius ? 20.0f : 0.0f;
      }
  return rho;
}

void Write_Diagram_Binary(int iph, const std::vector<float>& d, const std::string& base, std::string_view kind) {
  const std::string name(quellix::strings::Trim_Right(base));
  const std::string title = kind == "size" ? "Average-Size Diagram" : " Micro-Strain Diagram";
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, cell, "A");
  quellix::atoms::Atom_List_Type atoms;
  quellix::atoms::Allocate_Atom_List(1, atoms);
  atoms.Atom[0].Label = "Fedum";
  atoms.Atom[0].Chem = "Fe";
  atoms.Atom[0].Sfac_Symbol = "Fe";
  const std::vector<float> rho = Diagram_Density(d);

  qy::Open_Options o;
  o.status = qy::File_Status::Replace;
  o.action = qy::File_Action::Write;
  o.form = qy::File_Form::Unformatted;
  if (qy::Open_Unit(Unit, name + ".bin", o) == 0) {
    std::vector<unsigned char> b;
    Put_Text(b, title, 80);
    Put_Text(b, "04.06", 5);
    // The buffer goes out before the library writers add their records to the same unit, and is
    // cleared below so that the heading is not written twice.
    qy::Write_Bytes(Unit, b.data(), b.size());
    quellix::metrics::Write_Cell_Binary(cell, Unit);
    quellix::spacegroups::Save_SpaceGroup_Binary(PCR_Phases[iph].Magnetic.SpG, Unit);
    quellix::atoms::Write_Atom_List_Binary(atoms, Unit);
    b.clear();
    for (int i = 0; i < 4; ++i) Put_Text(b, "", 150);
    for (int i = 0; i < 10; ++i) Put<std::int32_t>(b, 0);
    for (float v : {2.0f, 2.0f, 0.0f, 0.0f, 0.0f}) Put<float>(b, v);
    Put<std::int32_t>(b, 1);
    for (float v : {0.0f, 1.0f, 2.0f}) Put<float>(b, v);
    Put<std::int32_t>(b, 0);
    for (int i = 0; i < 3; ++i) Put<std::int32_t>(b, Diagram_Grid_Points);
    for (float v : {0.0f, 20.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}) Put<float>(b, v);
    // The step counts intervals, not points: 1/60 for 61 points.
    for (int i = 0; i < 3; ++i) Put<float>(b, 1.0f / static_cast<float>(Diagram_Grid_Points - 1));
    Put<float>(b, 5.0f);
    Put<float>(b, 0.0f);
    for (float v : rho) Put<float>(b, v);
    qy::Write_Bytes(Unit, b.data(), b.size());
    qy::Close_Unit(Unit);
  }
  // Column-major matches Diagram_Density, where i varies fastest. The exports run even when the
  // .bin file could not be opened.
  const auto view = quellix::exports::Grid_View<float>::Column_Major(rho, Diagram_Grid_Points, Diagram_Grid_Points,
                                                                     Diagram_Grid_Points);
  quellix::exports::Export_VTK_Grid(view, cell, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, name);
  quellix::exports::Export_Grid_Binary(view, cell, PCR.Title, name, "G");
}

}  // namespace tarnvale
