// The viewer's model: everything the reciprocal-space viewer shows, kept as one body of
// module data for the whole run. The keyword-file reader fills the input part; the geometry
// routines (orientation.h) fill the cell axes and the layers of the plane view.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "atoms/atom_types.h"
#include "math/small_types.h"
#include "metrics/cell.h"
#include "reflections/reflection_types.h"
#include "spacegroups/spg_types.h"
#include "system/one_based.h"

namespace reciprocal {

// h, k, l (fractional indices allowed), a 3-vector set to zero when read, and the intensity.
struct Measured_Reflection_Type {
  std::array<float, 7> Values{};
};

// Horizontal detector angle (2theta or gamma), vertical detector angle nu, omega, chi, phi,
// horizontal and vertical spot position on an area detector, and the scattering vector.
struct Angle_Record_Type {
  std::array<float, 10> Values{};
};

// One measured electron-diffraction plane: the moduli of the two basis vectors u1 and u2 of
// its spot net (1/angstrom after scaling by the camera constant), the angle between them and
// the reference angle that places the plane in the common frame (degrees).
struct ED_Plane_Type {
  float U1_Modulus = 0.0f;
  float U2_Modulus = 0.0f;
  float Angle = 0.0f;
  float Reference_Angle = 0.0f;
  std::array<int, 6> Indices{};    // h, k, l of u1, then of u2: written by the cell search
  std::array<int, 3> Zone_Axis{};  // [uvw] of the plane: written by the cell search
  char Centring = 'P';
  bool Shown = false;
  int Spot_U1 = 0;  // spot numbers of u1 and u2 in the spot list: written by the ED spot generator
  int Spot_U2 = 0;
};

inline constexpr int Max_ED_Planes = 40;

// One point of the spot list that the 3-D view draws and the cell search indexes: Cartesian
// coordinates (1/angstrom) in the common frame, the value the views show, the d-spacing, whether
// it lies inside the limits box, and its indices.
struct Spot_Type {
  quellix::Vec3f X{};
  float Value = 0.0f;
  float D = 0.0f;
  bool Inside = false;
  quellix::Vec3i H{};
};

// One cell-axes block: the origin (0, 0, 0) and the Cartesian vectors a*, b*, c*.
using Cell_Axes_Block = std::array<float, 12>;

struct Viewer_Model_Type {
  std::string Input_File_Name;  // up to 150 characters
  int Read_Status = 0;          // 0 after a successful read, -1 after a failure
  std::string Model_Title;

  // Cell 1 is the main cell (the structure's); cells 2 and 3 are further cells to compare.
  std::array<quellix::metrics::Cell_Type, 3> Cells{};
  int N_Cells = 0;
  quellix::spacegroups::Spg_Type Space_Group{};
  quellix::atoms::Atom_List_Type Atoms{};
  std::string Laue_Class;
  std::string Radiation_Text;
  std::string Radiation_Code = "XRA";  // "XRA", "ELE" or "NUC"
  float D_Min = 1.0f;
  float D_Max = 50.0f;
  float Wavelength = 1.54056f;
  // x minimum, y minimum, z minimum, x maximum, y maximum, z maximum (1/angstrom).
  std::array<float, 6> XYZ_Limits{-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

  // Observed reflections; Aux[4] (Difference_Field) holds Fobs - Fc once the plane plot wrote it.
  quellix::reflections::Reflection_List_Type Obs_Reflections;
  int Intensity_Kind = 0;  // the value shown: 0 |Fobs|, 1 |Fc|, 2 Fobs - Fc
  // Nodes of the plane plot or of the 3-D lattice (S holds the d-spacing of plane nodes and the
  // reciprocal length of 3-D nodes) with their Cartesian coordinates (1/angstrom).
  quellix::reflections::Reflection_List_Type Plane_Reflections;
  std::vector<quellix::Vec3f> Plane_Coords;
  quellix::Slot_Vector<Measured_Reflection_Type> Measured_Reflections;
  int N_Measured = 0;
  float Det_Sample_Distance = 0.0f;
  int Diff_Geometry = -1;
  quellix::Slot_Vector<Angle_Record_Type> Angle_Records;
  int N_Angle_Records = 0;
  bool Angles_Loaded = false;
  bool ED_Planes_Loaded = false;

  // Electron-diffraction planes (plane n at entry n - 1) with their labels (80 characters),
  // and the settings of the ED plane file.
  std::array<ED_Plane_Type, Max_ED_Planes> ED_Planes{};
  int N_ED_Planes = 0;
  std::array<std::string, Max_ED_Planes> ED_Plane_Labels{};
  float Camera_Constant = 1.0f;
  float Angular_Tolerance = 0.5f;
  float Reciprocal_Length_Tolerance = 0.002f;
  int Max_Unindexed = 0;

  // The spot list (spot n at entry n - 1) and its count.
  std::vector<Spot_Type> Spots;
  int N_Spots = 0;

  // Cartesian reciprocal axes of each cell slot in its own frame, and the working copy that
  // the views draw and rescale.
  std::array<Cell_Axes_Block, 3> Cell_Axes{};
  std::array<Cell_Axes_Block, 3> View_Cell_Axes{};
  // Inverse orientation matrix of cell 1: frame coordinates back to indices.
  quellix::Mat3f Inverse_Orientation{};

  // Layers of the plane view for the view directions a*, b*, c* and a fourth slot (0-based
  // here: entry 0 is a*): the current layer and its range (minimum, maximum).
  std::array<int, 4> Current_Layer{};
  std::array<std::array<int, 2>, 4> Layer_Range{};
};

inline Viewer_Model_Type Viewer_Model;

}  // namespace reciprocal
