// The 3-D model of the loaded pattern series.
#include "model3d_geometry.h"

#include <algorithm>
#include <cmath>

#include "plotter_state.h"
#include "profile_smoothing.h"
#include "system/format_engine.h"

namespace vistrell {

namespace {

// Holds the view settings of the 3-D model and turns the pattern grid of Plotter_State into
// vertices, facets, axes and labels. Distance, elevation and rotation are the settings proper; the
// eye and light positions are derived from them, so a change of an angle or distance has to be
// followed by the matching update function. Model3D_Build reads both the grid and these settings,
// so smoothing the grid or changing a scale shows only after another build. The last functions
// prepare file names, mode numbers and the browser's arguments.
Model3D_State model_state;

constexpr double Degree = 3.14159265358979323846 / 180.0;

// Angles are in degrees: elevation rises from the x-z plane towards y, and rotation turns about y
// starting from z. A distance of 10 with both angles 0 gives (0, 0, 10); a rotation of 90 gives
// (10, 0, 0).
std::array<float, 3> Position(float distance, float elevation, float rotation) {
  const double e = elevation * Degree, r = rotation * Degree;
  return {static_cast<float>(distance * std::cos(e) * std::sin(r)), static_cast<float>(distance * std::sin(e)),
          static_cast<float>(distance * std::cos(e) * std::cos(r))};
}

// The first field tells the two kinds of step apart: true for a turn in degrees about an axis (1
// is x, 3 is z), false for a shift. In a list of steps the last one acts first on the local point.
W3d_Step Rotation(float angle, int axis) { return W3d_Step{true, angle, axis, {}}; }
W3d_Step Shift(float x, float y, float z) { return W3d_Step{false, 0.0f, 0, {x, y, z}}; }

// Width of a 3-D text of the kit's character height 0.1 (each character about 0.6 of it wide).
constexpr float Text_Height = 0.1f;
// An estimate from the character count, good enough for placing a label: "1234.5" has six
// characters and comes to 0.36.
float Text_Width(const std::string& text) { return 0.6f * Text_Height * static_cast<float>(text.size()); }

// A flat text whose start lies at the world point (x, y, z): the texts are turned -90 degrees
// about x, which takes the local point (a, b, c) to the world point (a, c, -b).
Model3D_Label Flat_Label(std::string text, float x, float y, float z, bool along_series) {
  Model3D_Label label{std::move(text), {Rotation(-90.0f, 1)}};
  if (along_series) {
    // A further -90 degrees about z: local (a, b, c) goes to (b, -a, c) before the turn about x,
    // so the world point (x, y, z) is reached from (-z, x, y).
    label.Steps.push_back(Rotation(-90.0f, 3));
    label.Steps.push_back(Shift(-z, x, y));
  } else {
    // The shift acts before the turn about x, so the local point (x, -z, y) ends up at the world
    // point (x, y, z).
    label.Steps.push_back(Shift(x, -z, y));
  }
  return label;
}

}  // namespace

Model3D_State& Model3D() { return model_state; }

void Model3D_Open_State() {
  Model3D_State fresh;
  // The spin step and the two colours survive a reopening; everything else returns to its
  // defaults.
  fresh.Spin_Step = model_state.Spin_Step;
  fresh.Model_Colour = model_state.Model_Colour;
  fresh.Edge_Colour = model_state.Edge_Colour;
  model_state = fresh;
  // Both positions are derived from the angles and distances just reset, so they are computed
  // after the assignment.
  Model3D_Eye_Update();
  Model3D_Light_Update();
}

void Model3D_Eye_Update() {
  Model3D_State& m = model_state;
  m.Eye_Position = Position(m.View_Distance, m.View_Elevation, m.View_Rotation);
}

void Model3D_Light_Update() {
  Model3D_State& m = model_state;
  m.Light_Position = Position(m.Light_Distance, m.Light_Elevation, m.Light_Rotation);
}

float Model3D_Clamp_Elevation(float elevation) {
  // At exactly 90 degrees the eye would stand on the y axis, where the rotation no longer moves
  // it; the limit stops just short of that.
  if (elevation >= 90.0f) return 89.9f;
  if (elevation <= -90.0f) return -89.9f;
  return elevation;
}

void Model3D_Turn(float x, float y, const std::array<float, 4>& units) {
  Model3D_State& m = model_state;
  const float width = units[2] - units[0], height = units[3] - units[1];
  // A drag over the full width turns the model by 180 degrees. With a width of 400, moving from
  // 100 to 300 changes the rotation by -90. A zero width or height is skipped to avoid the
  // division.
  if (width != 0.0f) {
    m.View_Rotation += (m.Drag_X - x) * 180.0f / width;
    while (m.View_Rotation > 180.0f) m.View_Rotation -= 360.0f;
    while (m.View_Rotation < -180.0f) m.View_Rotation += 360.0f;
  }
  if (height != 0.0f) m.View_Elevation = Model3D_Clamp_Elevation(m.View_Elevation + (m.Drag_Y - y) * 180.0f / height);
  // Each call measures from the previous position, so the drag point moves along. Before the first
  // move of a drag, Drag_X and Drag_Y must hold the point where it began.
  m.Drag_X = x;
  m.Drag_Y = y;
  Model3D_Eye_Update();
}

void Model3D_Spin() {
  Model3D_State& m = model_state;
  float rotation = m.View_Rotation + m.Spin_Step;
  // Past 180 the angle restarts one step on from -180: 178 with a step of 5 goes to -175. A
  // negative step is handled the same way at the other end.
  if (rotation > 180.0f) rotation = m.Spin_Step - 180.0f;
  if (rotation < -180.0f) rotation = m.Spin_Step + 180.0f;
  m.View_Rotation = rotation;
  Model3D_Eye_Update();
}

void Model3D_Wheel(int code) {
  Model3D_State& m = model_state;
  // Code 4 moves the eye away and code 5 brings it nearer, one unit at a time between 2 and 30;
  // other codes leave the distance alone.
  if (code == 4) m.View_Distance = std::min(m.View_Distance + 1.0f, 30.0f);
  if (code == 5) m.View_Distance = std::max(m.View_Distance - 1.0f, 2.0f);
  Model3D_Eye_Update();
}

void Model3D_Filter() {
  Plotter_State& s = State();
  const int nx = static_cast<int>(s.Grid_X.size()), ny = static_cast<int>(s.Grid_Y.size());
  if (nx < 1 || ny < 1 || s.Grid_Z.size() < static_cast<std::size_t>(nx) * ny) return;
  // Grid_Z is stored row by row with nx values per pattern. The first pass smooths along x with
  // neighbours 1 apart, the second across the patterns with neighbours nx apart. The shared grid
  // itself is changed, so every further call smooths more.
  for (int j = 0; j < ny; ++j) Smooth_Five_Points(s.Grid_Z.data() + static_cast<std::ptrdiff_t>(j) * nx, nx, 1);
  for (int i = 0; i < nx; ++i) Smooth_Five_Points(s.Grid_Z.data() + i, ny, nx);
}

void Model3D_Axis_Profile(const std::array<float, 5>& t, Model3D_Rod& rod) {
  // The rod is described by its radius along its length: thin with r0, widened to r1 at each tick.
  // The end ticks grow inwards, so the axis does not exceed t[0] to t[4]. The middle tick is fixed
  // around 0 and t[2] is not read, so the ticks must be laid out symmetrically about 0.
  const float r0 = 0.005f, r1 = 0.025f, w = 0.005f, h = 0.0025f;
  const std::array<std::array<float, 2>, 20> points{
      {{0.0f, t[0]},   {r1, t[0]},     {r1, t[0] + w}, {r0, t[0] + w}, {r0, t[1]},     {r1, t[1]},      {r1, t[1] + w},
       {r0, t[1] + w}, {r0, -h},       {r1, -h},       {r1, h},        {r0, h},        {r0, t[3]},      {r1, t[3]},
       {r1, t[3] - w}, {r0, t[3] - w}, {r0, t[4]},     {r1, t[4]},     {r1, t[4] - w}, {0.0f, t[4] - w}}};
  for (std::size_t p = 0; p < points.size(); ++p) {
    rod.Radius[p] = points[p][0];
    rod.Position[p] = points[p][1];
  }
}

std::string Model3D_Number(float value) {
  // One decimal is kept, so 12.34 becomes "12.3"; the blanks that fill the field of 20 would shift
  // the label and are removed.
  std::string text = quellix::system::Write_Format("(F20.1)", value);
  const std::size_t first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void Model3D_Build(Model3D_Geometry& model) {
  const Plotter_State& s = State();
  const Model3D_State& m = model_state;
  const int nx = static_cast<int>(s.Grid_X.size()), ny = static_cast<int>(s.Grid_Y.size());
  const std::size_t n = static_cast<std::size_t>(nx) * ny;
  // The arrays are sized and the lists emptied before the size test, so a grid too small for a
  // surface leaves zeros and no facets or labels.
  model.X.assign(n, 0.0f);
  model.Y.assign(n, 0.0f);
  model.Z.assign(n, 0.0f);
  model.Facets.clear();
  model.Labels.clear();
  // At least two points each way are needed, since nx - 1 and ny - 1 are divisors below.
  if (nx < 2 || ny < 2 || s.Grid_Z.size() < n) return;

  const auto [low, high] = std::minmax_element(s.Grid_Z.begin(), s.Grid_Z.begin() + static_cast<std::ptrdiff_t>(n));
  const float min = *low, range = *high - *low;
  const float sx = m.Scale_X, sy = m.Scale_Y, sz = m.Scale_Z;
  // A third of the full height 2.5 * sy lies below zero: with sy 1 the surface runs from about
  // -0.83 to 1.67.
  const float floor = 2.5f * sy / 3.0f;
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const std::size_t k = static_cast<std::size_t>(j - 1) * nx + (i - 1);
      // x spans -1.5 * sx to 1.5 * sx and the series -sz to sz, placed by index and not by the
      // grid's own x or series values.
      model.X[k] = static_cast<float>(i - 1) * 3.0f * sx / static_cast<float>(nx - 1) - 1.5f * sx;
      // A flat grid has no height range: its surface lies at the lowest height.
      model.Y[k] = range > 0.0f ? (s.Grid_Z[k] - min) * 2.5f * sy / range - floor : -floor;
      model.Z[k] = static_cast<float>(j - 1) * 2.0f * sz / static_cast<float>(ny - 1) - sz;
    }
  model.Vertex_Room = static_cast<int>(3 * n);
  model.Facet_Room = static_cast<int>(9 * n);

  model.Facets.reserve(static_cast<std::size_t>(nx - 1) * (ny - 1));
  for (int j = 1; j < ny; ++j)
    for (int i = 1; i < nx; ++i) {
      const int k = (j - 1) * nx + i;
      // Vertex numbers are 1-based and the first is repeated to close the outline. With nx 4, the
      // first facet is 1, 2, 6, 5, 1.
      model.Facets.push_back({k, k + 1, k + nx + 1, k + nx, k});
    }

  // The rod is built along its local y. It is shifted first and then turned about z, which lays it
  // along x at height -floor, in front of the surface.
  model.X_Axis.Steps = {Rotation(-90.0f, 3), Shift(floor, 0.0f, 1.1f * sz)};
  Model3D_Axis_Profile({-1.5f * sx, -0.75f * sx, 0.0f, 0.75f * sx, 1.5f * sx}, model.X_Axis);
  // The turn about x lays this rod along the series direction at height -floor, a little to the
  // left of the surface.
  model.Series_Axis.Steps = {Rotation(90.0f, 1), Shift(-1.65f * sx, 0.0f, floor)};
  Model3D_Axis_Profile({-sz, -0.5f * sz, 0.0f, 0.5f * sz, sz}, model.Series_Axis);

  // Numbers in front of the x axis at its five ticks, the legend further in front.
  const float x_first = s.Grid_X.front(), x_last = s.Grid_X.back();
  const std::array<float, 5> fractions{0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  const float front = 1.1f * sz + 0.1f;
  for (std::size_t t = 0; t < fractions.size(); ++t) {
    // The last tick takes x_last itself, so rounding in the interpolation cannot alter the end
    // label.
    const float value = t == 4 ? x_last : x_first + fractions[t] * (x_last - x_first);
    const std::string text = Model3D_Number(value);
    const float at = -1.5f * sx + 0.75f * sx * static_cast<float>(t);
    // Half the estimated width is taken off, which centres the number under its tick.
    model.Labels.push_back(Flat_Label(text, at - 0.5f * Text_Width(text), -floor, front + Text_Height, false));
  }
  std::string legend = s.X_Title;
  while (!legend.empty() && legend.back() == ' ') legend.pop_back();
  model.Labels.push_back(Flat_Label(legend, -0.5f * Text_Width(legend), -floor, front + 3.0f * Text_Height, false));

  // Series values left of the series axis: first and last, the inner three only from five
  // loaded profiles on.
  const auto series_label = [&](int j, float tick) {
    // j is a 1-based row number. The text width is subtracted in the next step, so that numbers of
    // different length end at the same distance from the axis.
    const std::string text = Model3D_Number(s.Grid_Y[j - 1]);
    model.Labels.push_back(
        Flat_Label(text, -1.65f * sx - 0.1f - Text_Width(text), -floor, tick + 0.5f * Text_Height, false));
  };
  series_label(1, -sz);
  if (s.nperfiles >= 5) {
    // Integer division picks the rows: ny 8 gives rows 2, 4 and 6. The lower bound of 1 is needed
    // because the condition tests nperfiles and not ny, and ny / 4 is 0 for fewer than four rows.
    series_label(std::max(ny / 4, 1), -0.5f * sz);
    series_label(std::max(ny / 2, 1), 0.0f);
    series_label(std::max(3 * ny / 4, 1), 0.5f * sz);
  }
  series_label(ny, sz);
  std::string title = s.Grid_Y_Title;
  while (!title.empty() && title.back() == ' ') title.pop_back();
  model.Labels.push_back(Flat_Label(title, -1.65f * sx - 0.9f, -floor, -0.5f * Text_Width(title), true));

  // The second entry takes Model_Colour as it stands at this call; the others are fixed.
  model.Materials = {0,
                     m.Model_Colour,
                     Pack_Colour(30, 212, 192),
                     Pack_Colour(192, 0, 0),
                     Pack_Colour(0, 192, 0),
                     Pack_Colour(0, 0, 192),
                     Pack_Colour(0, 0, 0)};
}

std::string Model3D_W3d_Name(std::string_view chosen) {
  std::string name(chosen);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = name.rfind('.');
  // A point counts as the start of an extension only behind the last slash: "run.1/model" becomes
  // "run.1/model.w3d", while "run.1/model.dat" becomes "run.1/model.w3d" by replacement.
  if (dot != std::string::npos && dot >= start) return name.substr(0, dot + 1) + "w3d";
  return name + ".w3d";
}

int Model3D_Return_Mode(std::string_view plot_mode) {
  std::string mode(plot_mode);
  while (!mode.empty() && mode.back() == ' ') mode.pop_back();
  // Names must match exactly once trailing blanks are gone; any other mode gives 0.
  if (mode == "multi") return 1;
  if (mode == "multi_log") return 2;
  if (mode == "graph2dcontour" || mode == "graph_2dcontour") return 3;
  if (mode == "graph2dcontour_log") return 4;
  if (mode == "graph3d") return 5;
  if (mode == "graph3dsurf") return 6;
  return 0;
}

std::vector<std::string> Model3D_Web_Arguments(std::string_view browser, std::string_view address) {
  // The browser's words: blank-separated, a run between double quotes kept as one word (a path
  // with blanks).
  std::vector<std::string> arguments;
  std::string word;
  // any records that a word has begun even if it is still empty, so a pair of quotes with nothing
  // between them yields an empty argument while a run of blanks yields none.
  bool quoted = false, any = false;
  for (const char c : browser) {
    // The quotes themselves are dropped: "C:/My Apps/b" -n in the browser text gives the two words
    // C:/My Apps/b and -n. A quote left open runs to the end of the text.
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) arguments.push_back(word);
      word.clear();
      any = false;
    } else {
      word.push_back(c);
      any = true;
    }
  }
  if (any) arguments.push_back(word);
  std::string web(address);
  const std::size_t first = web.find_first_not_of(' ');
  web = first == std::string::npos ? std::string() : web.substr(first);
  while (!web.empty() && web.back() == ' ') web.pop_back();
  // The address goes last as one argument and is not split at inner blanks; a blank address adds
  // nothing.
  if (!web.empty()) arguments.push_back(web);
  return arguments;
}

}  // namespace vistrell
