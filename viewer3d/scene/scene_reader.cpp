/*
 * Reads a scene file into the module state of the viewer. Read_Scene_File resets the settings,
 * loads the records, clears the old objects and runs a Scene_Reader over the lines. Each line
 * passes Line_Flags first, because the colour, radius and visibility found there are used by the
 * later steps; Space_Group, Records and, inside a magnetic block, Magnetic_Block follow. Keywords
 * that open a list read ahead and give back the line that ends it. Refused input is reported in
 * Scene_Read_Messages and reading goes on.
 */
#include "scene_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "atoms.h"
#include "bonds.h"
#include "element_table.h"
#include "magnetic.h"
#include "math/trigonometry.h"
#include "math3d/rotations.h"
#include "metrics/cell.h"
#include "polyhedra.h"
#include "quaternions.h"
#include "scene_geometry.h"
#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "system/list_directed.h"
#include "system/units.h"

namespace orrimex {

namespace qs = quellix::strings;
namespace sys = quellix::system;

namespace {

constexpr std::size_t Line_Length = 256;
constexpr std::size_t Work_Length = 132;
constexpr std::size_t Text_Length = 80;

// Kept from one read to the next.
Colour Current_Colour{0.5f, 0.5f, 0.5f, 1.0f};

// The free-format items of a text: blanks and commas separate them.
std::vector<std::string_view> Items(std::string_view text) {
  // The items are views into the text, which must outlive them. Neighbouring separators count as
  // one, so "1,,2" gives two items and not an empty one between them.
  std::vector<std::string_view> items;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
    if (i >= text.size()) break;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != ',') ++i;
    items.push_back(text.substr(start, i - start));
  }
  return items;
}

// The value changes only on success, and callers rely on this to keep earlier defaults. Infinities
// and NaN count as unread.
bool Read_Real(std::string_view item, float& value) {
  float v = 0;
  if (sys::Read_List(item, v) != 0 || !std::isfinite(v)) return false;
  value = v;
  return true;
}
bool Read_Integer(std::string_view item, int& value) {
  int v = 0;
  if (sys::Read_List(item, v) != 0) return false;
  value = v;
  return true;
}

// Reads up to n reals from the text into values, in order; stops at the first item that is not
// a number. Returns how many were read (those keep their new values, the rest their old ones).
int Read_Reals(std::string_view text, float* values, int n) {
  const auto items = Items(text);
  int got = 0;
  for (; got < n && got < static_cast<int>(items.size()); ++got)
    if (!Read_Real(items[got], values[got])) break;
  return got;
}

// The whole file in memory, so that a list reader can look at the next line and give it back.
struct Line_Source {
  std::vector<std::string> lines;
  std::size_t next = 0;
  bool Get(std::string& line) {
    if (next >= lines.size()) return false;
    line = lines[next++];
    return true;
  }
  // Takes back the last line got, so that the main loop sees it with its own keywords.
  void Again() {
    if (next > 0) --next;
  }
};

// One line as the keywords see it.
struct Scene_Line {
  std::string text;   // left-adjusted, cut at 256
  std::string upper;  // its upper-case twin
  // The keyword matches anywhere in the line, also inside a longer word: EDGE is found in EDGECOL
  // and ATOM in MATOM. A new keyword that contains an old one triggers both.
  bool Has(std::string_view keyword) const { return upper.find(keyword) != std::string::npos; }
  // The text after the first occurrence, in its original case. The position is found in the
  // upper-case twin, so both strings must keep the same length; the view is valid only while the
  // line is unchanged.
  std::string_view After(std::string_view keyword) const {
    const std::size_t p = upper.find(keyword);
    if (p == std::string::npos) return {};
    return std::string_view(text).substr(p + keyword.size());
  }
};

// Makes the line; false for a blank line or a comment.
bool Prepare(const std::string& raw, Scene_Line& line) {
  line.text = std::string(qs::Trim_Left(std::string_view(raw).substr(0, std::min(raw.size(), Line_Length))));
  line.text = std::string(qs::Trim_Right(line.text));
  if (line.text.empty() || line.text[0] == '!' || line.text[0] == '#') return false;
  line.upper = qs::Make_Upper_Case(line.text);
  return true;
}

std::string Work_Line(std::string_view after) {
  // Blanks bracketed parts such as an uncertainty, so 0.1234(5) reads as 0.1234.
  return Blank_Parenthesised(after.substr(0, std::min(after.size(), Work_Length)));
}

// The element symbol of a species word: its first two characters, the second dropped when it is
// not a letter (O-2, Fe3+ and Ti4 name the elements O, Fe and Ti).
std::string Species_Of(const std::string& word) {
  std::string s = word.substr(0, 2);
  if (s.size() == 2 && !std::isalpha(static_cast<unsigned char>(s[1]))) s.resize(1);
  return s;
}

std::string Fixed_80(std::string_view text) { return qs::Fit_Text(std::string(qs::Trim_Left(text)), Text_Length); }

// The quaternion that turns the z axis onto the direction v; empty when v is zero or along z.
std::optional<Quaternion> View_Towards(const Vec3f& v) {
  const double len = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
  if (!(len > 1e-5)) return std::nullopt;
  const double nx = v[0] / len, ny = v[1] / len, nz = std::clamp(v[2] / len, -1.0, 1.0);
  const double theta = std::acos(nz);
  // The axis is z x v, which has no z component. For v = (1, 0, 0) it is (0, 1, 0) with an angle
  // of 90 degrees, giving (0.7071, 0, 0.7071, 0).
  double ax = -ny, ay = nx;
  const double alen = std::sqrt(ax * ax + ay * ay);
  // Along z, in either direction, the axis vanishes; the empty result makes the caller keep its
  // orientation.
  if (!(alen > 1e-5)) return std::nullopt;
  ax /= alen;
  ay /= alen;
  const double s = std::sin(theta / 2);
  return Quaternion{float(std::cos(theta / 2)), float(s * ax), float(s * ay), 0.0f};
}

// A MATOM line waiting for its SKP lines. It reaches the scene only through Fourier_Components,
// once its components have been gathered.
struct Pending_Magnetic_Atom {
  std::string label, species;
  Vec3f position{};
  bool hidden = false;
  bool group = false;
  bool envelope = false;
  bool edge = false;
  Colour edge_colour{0, 0, 0, 1};
  std::optional<Colour> envelope_colour;
  std::vector<Fourier_Component> components;
};

// The state of one read. Most members carry a value from the line that gives it to a later line
// that uses it, so the order of lines in the file matters.
class Scene_Reader {
 public:
  // The orientation may be null; the view keywords are then ignored.
  Scene_Reader(Line_Source& source, std::array<float, 4>* orientation) : in_(source), orientation_(orientation) {}
  void Run();

 private:
  void Refuse(std::string message) { Scene_Read_Messages.push_back(std::move(message)); }
  void Line_Flags(const Scene_Line& line);
  bool Space_Group(const Scene_Line& line);
  void Records(const Scene_Line& line);
  void Magnetic_Block(const Scene_Line& line);
  void Vector_List(const Scene_Line& first, std::string_view keyword, bool any_k);
  void Operator_List(const Scene_Line& first);
  void Magnetic_Atom(const Scene_Line& line);
  void Fourier_Components(const Scene_Line& first);
  bool Fourier_Line(const Scene_Line& line, Fourier_Component& component);
  void Take_In_Range(const Vec3f& x);
  // The list of texts after a keyword on this and the directly following lines.
  std::vector<std::string> Continued_Texts(const Scene_Line& first, std::string_view keyword, int capacity);

  Line_Source& in_;
  std::array<float, 4>* orientation_;
  // Last radius read or chosen. It also serves as the edge width of polyhedra and envelopes.
  float radius_ = 1.0f;
  bool hidden_ = false;
  float scale_ = 1.0f;
  bool group_ = false;
  // A symbol takes precedence: once given, later GENR and SYMM lines no longer define the group.
  bool symbol_given_ = false;
  bool generators_done_ = false;
  bool operators_done_ = false;
  bool in_block_ = false;
  bool centrosymmetric_ = false;
  bool list_form_ = false;
  bool spherical_ = false;
  bool setup_done_ = false;
  // True only directly after an accepted SYMM line of the block, so that MSYM lines attach to that
  // operator.
  bool operator_just_given_ = false;
  bool operator_list_read_ = false;
  int atom_count_ = 0;
  int magnetic_atom_count_ = 0;
  // Starts reversed, with the minimum above the maximum, by which Run knows that no atom was taken
  // in.
  Vec3f range_min_{2, 2, 2}, range_max_{-2, -2, -2};
  // The last coordinates read. An x or y that cannot be read falls back to these; an unreadable z
  // drops the atom.
  Vec3f last_xyz_{0, 0, 0};
  std::optional<quellix::metrics::Cell_Type> own_cell_;  // this file's CELL, for spherical components
  char lattice_ = 'P';
  std::vector<std::string> operators_;
  std::vector<std::vector<std::string>> magnetic_operators_;
  std::vector<Vec3f> k_vectors_;
  std::optional<Pending_Magnetic_Atom> pending_;
};

void Scene_Reader::Take_In_Range(const Vec3f& x) {
  for (int i = 0; i < 3; ++i) {
    range_min_[i] = std::min(range_min_[i], x[i]);
    range_max_[i] = std::max(range_max_[i], x[i]);
  }
}

std::vector<std::string> Scene_Reader::Continued_Texts(const Scene_Line& first, std::string_view keyword,
                                                       int capacity) {
  std::vector<std::string> texts;
  bool refused = false;
  auto take = [&](const Scene_Line& line) {
    // Lines beyond the capacity are still consumed, so they are not taken for something else, and
    // the message appears once per list.
    if (static_cast<int>(texts.size()) < capacity) {
      texts.push_back(Fixed_80(line.After(keyword)));
    } else if (!refused) {
      refused = true;
      Refuse("More than " + std::to_string(capacity) + " " + std::string(keyword) +
             " lines: the lines beyond are skipped");
    }
  };
  take(first);
  std::string raw;
  Scene_Line line;
  while (in_.Get(raw)) {
    if (!Prepare(raw, line)) {
      // A blank or comment line holds no keyword: it ends the list.
      in_.Again();
      break;
    }
    if (!line.Has(keyword)) {
      in_.Again();
      break;
    }
    take(line);
  }
  return texts;
}

void Scene_Reader::Line_Flags(const Scene_Line& line) {
  if (line.Has("MOLECULE")) Molecule_Mode = true;
  if (line.Has("U,V,W") || line.Has("MX,MY,MZ") || line.Has("SHUB")) list_form_ = true;
  if (line.Has("ARROW_DISP")) Arrow_Displacement = 0.0f;
  if (line.Has("SPHERICAL")) spherical_ = true;
  if (line.Has("GROUP")) group_ = true;
  // Assigned on every line, unlike the flags above, so NODISPLAY holds for its own line only.
  hidden_ = line.Has("NODISPLAY");
  // Fewer than four numbers change only the first components: three give a new colour with the
  // alpha of before.
  if (line.Has("COLOR")) Read_Reals(line.After("COLOR"), Current_Colour.data(), 4);
  if (line.Has("RADIUS")) Read_Reals(line.After("RADIUS"), &radius_, 1);
  if (line.Has("SCALE") && in_block_) Read_Reals(line.After("SCALE"), &scale_, 1);
  if (!orientation_) return;
  float v[4] = {0, 0, 0, 0};
  // The view keywords are tested in turn and each overwrites the orientation, so on one line the
  // last one tested wins.
  if (line.Has("VIEW") && Read_Reals(line.After("VIEW"), v, 3) == 3) {
    if (const auto q = View_Towards({v[0], v[1], v[2]})) *orientation_ = *q;
  }
  if (line.Has("ROTXYZ") && Read_Reals(line.After("ROTXYZ"), v, 3) == 3) {
    // The product below has qx on the right, so the turn about x is applied first, then y, then z.
    const Quaternion qx = Quaternion_From_Axis_Angle(v[0], {1, 0, 0});
    const Quaternion qy = Quaternion_From_Axis_Angle(v[1], {0, 1, 0});
    const Quaternion qz = Quaternion_From_Axis_Angle(v[2], {0, 0, 1});
    *orientation_ = Quaternion_Product(Quaternion_Product(qz, qy), qx);
  }
  if (line.Has("ROTAX") && Read_Reals(line.After("ROTAX"), v, 4) == 4) {
    *orientation_ = Quaternion_From_Axis_Angle(v[0], {v[1], v[2], v[3]});
  }
  if (line.Has("SPHER") && Read_Reals(line.After("SPHER"), v, 2) == 2) {
    namespace qm = quellix::math;
    // The first number is the angle from z and the second the azimuth, in degrees: 90 and 0 give
    // the direction (1, 0, 0).
    const Vec3f d{qm::Sin_Deg(v[0]) * qm::Cos_Deg(v[1]), qm::Sin_Deg(v[0]) * qm::Sin_Deg(v[1]), qm::Cos_Deg(v[0])};
    if (const auto q = View_Towards(d)) *orientation_ = *q;
  }
}

// Returns true when a list was read ahead, and Run then skips the remaining steps for the line. A
// symbol line returns false, so other records on it are still read.
bool Scene_Reader::Space_Group(const Scene_Line& line) {
  std::string_view symbol_after;
  if (line.Has("SPACEG")) {
    symbol_after = line.After("SPACEG");
  } else if (line.Has("SPGR")) {
    symbol_after = line.After("SPGR");
  }
  if (line.Has("SPACEG") || line.Has("SPGR")) {
    const std::string symbol(qs::Trim_Right(Fixed_80(symbol_after)));
    Set_Group_From_Symbol(symbol);
    symbol_given_ = true;
  }
  if (line.Has("GENR") && !generators_done_ && !symbol_given_) {
    const auto texts = Continued_Texts(line, "GENR", Max_Scene_Operators);
    Set_Group_From_Symbol("", &texts, false);
    generators_done_ = true;
    return true;
  }
  // Inside a magnetic block SYMM belongs to the magnetic operators and is left to Magnetic_Block.
  if (line.Has("SYMM") && !in_block_ && !symbol_given_ && !operators_done_) {
    const auto texts = Continued_Texts(line, "SYMM", Max_Scene_Operators);
    Set_Group_From_Symbol("", &texts, true);
    operators_done_ = true;
    return true;
  }
  return false;
}

void Scene_Reader::Records(const Scene_Line& line) {
  // Set only when this line has COLOR, so a colour left from an earlier line is not passed on as
  // the object's own.
  const std::optional<Colour> colour = line.Has("COLOR") ? std::optional<Colour>(Current_Colour) : std::nullopt;
  if (line.Has("BKG")) Read_Reals(line.After("BKG"), Background_Colour.data(), 4);
  if (line.Has("BOX")) {
    float b[6];
    // Fewer than six numbers select the default box.
    if (Read_Reals(line.After("BOX"), b, 6) == 6) {
      Set_Box_Limits(b[0], b[1], b[2], b[3], b[4], b[5]);
    } else {
      Set_Default_Box();
    }
  }
  if (line.Has("CELL")) {
    const std::string work = Work_Line(line.After("CELL"));
    float p[6];
    bool set = false;
    if (Read_Reals(work, p, 6) == 6) {
      // The library's test of a cell first: the frame's own takes an angle beyond 180 (its
      // cosine that of one below) and draws the cell mirrored.
      quellix::metrics::Cell_Type cell;
      // The error state is shared, so it is cleared before the test to ignore an older error and
      // after it to leave none behind.
      quellix::metrics::Reset_Metrics_Error();
      quellix::metrics::Set_Cell_From_Parameters({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
      const bool no_cell = quellix::metrics::Metrics_Error_State.Flag;
      quellix::metrics::Reset_Metrics_Error();
      if (!no_cell && Set_Cell(p[0], p[1], p[2], p[3], p[4], p[5])) {
        // Kept only for a cell that both tests accept; the substitute cube never serves to convert
        // spherical components.
        own_cell_ = cell;
        set = true;
      }
    }
    if (!set) {
      // Edges that are not positive or angles that make no cell: the frame drawn is a cube of
      // 10 angstroms, which the user is told is not the file's.
      Refuse("Cell not read, a cube of 10 angstroms drawn: " + line.text);
      Set_Cell(10, 10, 10, 90, 90, 90);
    }
    // Scene_Cell exists by now, from the file's cell or from the cube.
    Scene_Cell->hidden = hidden_;
    Scene_Cell->multiple = line.Has("MULTIPLE");
    if (colour) Scene_Cell->colour = *colour;
    Cell_Changed = true;
  }
  // MATOM contains ATOM; the block test keeps those lines out.
  if (line.Has("ATOM") && !in_block_) {
    std::vector<std::string> words(10);
    int count = 0;
    // Words 0 and 1 are label and species, and words 2 to 4 the coordinates; fewer than five words
    // make no atom.
    qs::Split_Into_Words(Work_Line(line.After("ATOM")), words, count);
    count = std::min(count, 10);
    if (count >= 5) {
      Vec3f x = last_xyz_;
      Read_Real(words[2], x[0]);
      Read_Real(words[3], x[1]);
      const bool z_read = Read_Real(words[4], x[2]);
      last_xyz_ = x;
      if (z_read) {
        const std::string label = words[0].substr(0, 10), species = Species_Of(words[1]);
        ++atom_count_;
        Take_In_Range(x);
        // A RADIUS on the line has already been stored by Line_Flags; otherwise the element
        // decides, and not the radius of the atom before.
        if (!line.Has("RADIUS")) radius_ = Element_Radius(species);
        Add_Atom(label, species, x, radius_, hidden_, colour);
      }
    }
  }
  // BOND and CONN: two names and two distances.
  auto rule = [&](std::string_view keyword, std::size_t name_length, bool by_species) {
    const auto items = Items(line.After(keyword));
    float d[2];
    // CONN can only widen the search distance: 2.4 raises the initial 1.9, while 1.5 leaves it.
    if (keyword == "CONN" && items.size() >= 4 && Read_Real(items[3], d[1])) {
      Conn_Search_Distance = std::max(Conn_Search_Distance, d[1]);
    }
    if (items.size() < 4 || !Read_Real(items[2], d[0]) || !Read_Real(items[3], d[1])) return;
    if (!line.Has("RADIUS")) radius_ = 1.0f;
    const std::string n1(items[0].substr(0, name_length)), n2(items[1].substr(0, name_length));
    if (by_species) {
      Add_Bond_By_Species(n1, n2, d[0], d[1], radius_, hidden_, colour);
    } else {
      Add_Bond_By_Labels(n1, n2, d[0], d[1], radius_, hidden_, colour);
    }
  };
  if (line.Has("BOND")) rule("BOND", 10, false);
  if (line.Has("POLY")) {
    const auto items = Items(line.After("POLY"));
    if (!items.empty()) {
      Colour3 edge{0, 0, 0};
      // EDGECOL contains EDGE, so giving an edge colour also switches the edges on.
      if (line.Has("EDGECOL")) Read_Reals(line.After("EDGECOL"), edge.data(), 3);
      // The hulls are built at this moment, so the atoms and bond rules they need must stand
      // earlier in the file.
      Add_Polyhedron(std::string(items[0].substr(0, 10)), hidden_, colour, line.Has("EDGE"), edge, radius_);
    }
  }
  if (line.Has("CONN")) rule("CONN", 2, true);
  const bool start = line.Has("MAG_STRUCTURE") || line.text[0] == '{';
  const bool end = line.Has("END_MAG_STRUCTURE") || line.text[0] == '}';
  // END_MAG_STRUCTURE contains MAG_STRUCTURE, so an end line passes here too. The end test must
  // therefore come second, to leave the block closed.
  if (start) {
    in_block_ = true;
    operator_list_read_ = false;
    operator_just_given_ = false;
    operators_.clear();
    magnetic_operators_.clear();
  }
  if (end) {
    in_block_ = false;
    operators_.clear();
    magnetic_operators_.clear();
    k_vectors_.clear();
    operator_just_given_ = false;
  }
}

// Reads the first vector and those on the following lines. With any_k a following line needs only
// a K; otherwise the same keyword must be repeated. A vector without three numbers is reported and
// the list continues.
void Scene_Reader::Vector_List(const Scene_Line& first, std::string_view keyword, bool any_k) {
  bool refused = false;
  auto take = [&](const Scene_Line& line, std::string_view after) {
    float k[3] = {0, 0, 0};
    if (Read_Reals(after, k, 3) != 3) {
      Refuse("Propagation vector not read: " + line.text);
      return;
    }
    if (static_cast<int>(k_vectors_.size()) >= Max_Scene_K_Vectors) {
      if (!refused) Refuse("More than 24 propagation vectors: the vectors beyond are skipped");
      refused = true;
      return;
    }
    k_vectors_.push_back({k[0], k[1], k[2]});
  };
  take(first, first.After(keyword));
  std::string raw;
  Scene_Line line;
  while (in_.Get(raw)) {
    if (!Prepare(raw, line)) {
      in_.Again();
      break;
    }
    const std::string_view key = any_k ? std::string_view("K") : keyword;
    if (!line.Has(key)) {
      in_.Again();
      break;
    }
    take(line, line.After(key));
  }
}

// Reads operators written one per line as a first word that is not used, the operator and its
// moment part. The moment part may be in u,v,w, in mx,my,mz or a time reversal of 1 or -1; each is
// brought to u,v,w with a phase of 0.0. The list ends at a MATOM line, which is given back, or at
// the end of the file.
void Scene_Reader::Operator_List(const Scene_Line& first) {
  bool third_form = false;
  bool refused = false;
  in_.Again();  // the line that set the form is the first line of the list
  std::string raw;
  while (in_.Get(raw)) {
    if (raw.find("MATOM") != std::string::npos) {
      in_.Again();
      break;
    }
    std::string text(qs::Trim_Left(std::string_view(raw).substr(0, std::min(raw.size(), Line_Length))));
    if (text.empty() || text[0] == '!' || text[0] == '#') continue;
    const std::size_t bang = text.find('!');
    if (bang != std::string::npos) text.resize(bang);
    text = qs::Make_Lower_Case(text);
    std::vector<std::string> words(10);
    int count = 0;
    qs::Split_Into_Words(text, words, count);
    if (count < 3) continue;  // a heading without an operator and its moment part
    if (static_cast<int>(operators_.size()) >= Max_Scene_Operators) {
      if (!refused) Refuse("More than 384 operators: the operators beyond are skipped");
      refused = true;
      continue;
    }
    const std::string& op = words[1];
    const std::string& m = words[2];
    std::string msym;
    // Once a time reversal has been read, the rest of the list is held to that form.
    if (!third_form && m.find('u') != std::string::npos) {
      msym = m + ",0.0";
    } else if (!third_form && m.find("mx") != std::string::npos) {
      std::string t;
      // Dropping the m and renaming the axes turns -mx,-my,mz into -u,-v,w.
      for (char ch : m) {
        if (ch == 'm') continue;
        t += ch == 'x' ? 'u' : ch == 'y' ? 'v' : ch == 'z' ? 'w' : ch;
      }
      msym = qs::Remove_Blanks(t);
      msym = std::string(qs::Trim_Right(msym)) + ",0.0";
    } else {
      int t = 0;
      if (!Read_Integer(m, t) || (t != 1 && t != -1)) {
        Refuse("Time reversal not read: " + std::string(qs::Trim_Right(raw)));
        continue;
      }
      third_form = true;
      quellix::Mat3i R{};
      Vec3f tr{};
      quellix::spacegroups::Parse_Operator_Text(op, 0, R, &tr, false);
      // A moment is an axial vector: it turns with the determinant times R and changes sign with
      // time reversal.
      const int det = R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) -
                      R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
                      R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
      quellix::Mat3i M{};
      // For -x,-y,-z with t = 1 the determinant is -1, so M is the identity and the inversion
      // leaves the moment as it is.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) M[i][j] = det * t * R[i][j];
      std::string s = quellix::spacegroups::Format_Operator_Text(M, {0, 0, 0});
      for (char& ch : s) ch = ch == 'x' ? 'u' : ch == 'y' ? 'v' : ch == 'z' ? 'w' : ch;
      msym = std::string(qs::Trim_Right(s)) + ",0.0";
    }
    // Both lists grow together, since an operator and its magnetic texts share one index.
    operators_.push_back(qs::Fit_Text(op, Text_Length));
    magnetic_operators_.push_back({qs::Fit_Text(msym, Text_Length)});
  }
  (void)first;
  // Without ATOM lines so far, the magnetic atoms also become the drawn atoms, and their images
  // need these operators as the group.
  if (atom_count_ == 0 && !operators_.empty()) Set_Group_From_Symbol("", &operators_, true);
}

bool Scene_Reader::Fourier_Line(const Scene_Line& line, Fourier_Component& component) {
  const std::string work = Work_Line(line.After("SKP"));
  const auto items = Items(work);
  float c[7];
  int k = 0, q = 0;
  // Nine items are needed: vector number, operator set, three real parts, three imaginary parts
  // and the phase.
  bool ok = items.size() >= 9 && Read_Integer(items[0], k) && Read_Integer(items[1], q);
  for (int i = 0; ok && i < 7; ++i) ok = Read_Real(items[i + 2], c[i]);
  if (!ok) {
    Refuse("Fourier component not read: " + line.text);
    return false;
  }
  // Both numbers count from 1 and are checked against the description stored at the first MATOM
  // line, which precedes the components.
  const int nk = Magnetic_Setup ? static_cast<int>(Magnetic_Setup->propagation_vectors.size()) : 0;
  const int nset = Magnetic_Setup && !Magnetic_Setup->magnetic_operator_texts.empty()
                       ? static_cast<int>(Magnetic_Setup->magnetic_operator_texts[0].size())
                       : 0;
  if (k < 1 || k > nk || q < 1 || q > nset) {
    Refuse("Fourier component with propagation vector " + std::to_string(k) + " and operator set " + std::to_string(q) +
           " beyond those given (" + std::to_string(nk) + ", " + std::to_string(nset) + "): skipped");
    return false;
  }
  if (spherical_) {
    if (!own_cell_) {
      Refuse("Spherical Fourier component without a CELL in the file: skipped");
      return false;
    }
    // In spherical form each triple is a length, phi and theta, in the file's order; the library
    // call takes theta before phi. The cell then turns the Cartesian vector into components along
    // the crystal axes.
    auto to_axes = [&](float m, float phi, float theta) {
      Vec3f v{};
      quellix::math3d::Spherical_to_Cartesian_Point(m, theta, phi, v, "D");
      const auto& O = own_cell_->Orth_Cr_cel;
      Vec3f r{};
      for (int i = 0; i < 3; ++i) r[i] = own_cell_->Lengths[i] * (O[i][0] * v[0] + O[i][1] * v[1] + O[i][2] * v[2]);
      return r;
    };
    // Both parts are computed before c is overwritten in place by the loop below.
    const Vec3f re = to_axes(c[0], c[1], c[2]), im = to_axes(c[3], c[4], c[5]);
    for (int i = 0; i < 3; ++i) {
      c[i] = re[i];
      c[i + 3] = im[i];
    }
  }
  component.k_index = k;
  component.operator_set = q;
  for (int i = 0; i < 3; ++i) component.Sk[i] = {c[i], c[i + 3]};
  component.phase = c[6];
  // A component without its own COLOR takes the colour current at that point, set by an earlier
  // line or from the element at MATOM.
  component.colour = Current_Colour;
  return true;
}

// Gathers the SKP lines of the pending atom and then adds it to the scene. The lines must follow
// one another directly: a blank, comment or other line ends the list, and the atom is complete at
// that point.
void Scene_Reader::Fourier_Components(const Scene_Line& first) {
  bool refused = false;
  auto take = [&](const Scene_Line& line) {
    Fourier_Component component;
    if (!Fourier_Line(line, component)) return;
    if (static_cast<int>(pending_->components.size()) >= Max_Scene_Fourier_Lines) {
      if (!refused)
        Refuse("More than 24 Fourier components of " + pending_->label + ": the components beyond are skipped");
      refused = true;
      return;
    }
    pending_->components.push_back(component);
  };
  take(first);
  std::string raw;
  Scene_Line line;
  while (in_.Get(raw)) {
    if (!Prepare(raw, line) || !line.Has("SKP")) {
      in_.Again();
      break;
    }
    // These lines do not pass through Line_Flags, so their COLOR has to be read here.
    if (line.Has("COLOR")) Read_Reals(line.After("COLOR"), Current_Colour.data(), 4);
    take(line);
  }
  Envelope_Options envelope;
  envelope.envelope = pending_->envelope;
  envelope.envelope_colour = pending_->envelope_colour;
  envelope.edge = pending_->edge;
  envelope.edge_colour = pending_->edge_colour;
  envelope.edge_width = radius_;
  Add_Magnetic_Atom(pending_->label, pending_->species, pending_->position, pending_->components, scale_,
                    pending_->hidden, group_, envelope);
  // GROUP and SCALE hold for one magnetic atom, so both return to their defaults for the next.
  group_ = false;
  scale_ = 1.0f;
  pending_.reset();
}

void Scene_Reader::Magnetic_Atom(const Scene_Line& line) {
  // The description is handed over once, at the first MATOM line, so lattice, vectors and
  // operators must all stand before it.
  if (!setup_done_) {
    setup_done_ = true;
    if (centrosymmetric_) {
      // n is fixed first because the list grows inside the loop. Each operator gets its product
      // with the inversion: x+1/2,y,z adds -x-1/2,-y,-z.
      const std::size_t n = operators_.size();
      for (std::size_t i = 0; i < n && operators_.size() < 2 * static_cast<std::size_t>(Max_Scene_Operators); ++i) {
        quellix::Mat3i R{};
        Vec3f t{};
        quellix::spacegroups::Parse_Operator_Text(operators_[i], 0, R, &t, false);
        for (auto& row : R)
          for (int& v : row) v = -v;
        operators_.push_back(qs::Fit_Text(quellix::spacegroups::Format_Operator_Text(R, {-t[0], -t[1], -t[2]}), 80));
        // The inversion does not change an axial vector, so the new operator takes the same
        // magnetic texts.
        magnetic_operators_.push_back(magnetic_operators_[i]);
      }
    }
    // Every set must exist for every operator: the sets counted are those all operators have.
    std::size_t nset = magnetic_operators_.empty() ? 0 : magnetic_operators_[0].size();
    // With two MSYM texts on one operator and one on another, only one set counts.
    for (const auto& m : magnetic_operators_) nset = std::min(nset, m.size());
    Set_Magnetic_Description(lattice_, k_vectors_, operators_, magnetic_operators_, static_cast<int>(k_vectors_.size()),
                             static_cast<int>(operators_.size()), static_cast<int>(nset));
  }
  ++magnetic_atom_count_;
  std::vector<std::string> words(10);
  int count = 0;
  qs::Split_Into_Words(Work_Line(line.After("MATOM")), words, count);
  count = std::min(count, 10);
  if (count < 5) return;
  Vec3f x = last_xyz_;
  Read_Real(words[2], x[0]);
  Read_Real(words[3], x[1]);
  const bool z_read = Read_Real(words[4], x[2]);
  last_xyz_ = x;
  if (!z_read) return;
  Pending_Magnetic_Atom atom;
  atom.label = words[0].substr(0, 10);
  atom.species = Species_Of(words[1]);
  atom.position = x;
  const bool has_colour = line.Has("COLOR");
  // Becomes the default colour of the components that follow.
  if (!has_colour) Current_Colour = Element_Colour(atom.species);
  // A file without ATOM lines gets its plain atoms from here. The atom counter is not raised, so
  // this holds for every further MATOM line as well.
  if (atom_count_ == 0) {
    Take_In_Range(x);
    if (!line.Has("RADIUS")) radius_ = Element_Radius(atom.species);
    Add_Atom(atom.label, atom.species, x, radius_, hidden_,
             has_colour ? std::optional<Colour>(Current_Colour) : std::nullopt);
  }
  atom.hidden = hidden_;
  atom.envelope = line.Has("ENVELOP");
  atom.edge = line.Has("EDGE");
  if (line.Has("EDGECOL")) Read_Reals(line.After("EDGECOL"), atom.edge_colour.data(), 3);
  atom.edge_colour[3] = 1.0f;
  if (line.Has("ENVELOPCOL")) {
    Colour c{};
    // Needs all four numbers; otherwise the colour stays empty and the choice is left to
    // Add_Magnetic_Atom.
    if (Read_Reals(line.After("ENVELOPCOL"), c.data(), 4) == 4) atom.envelope_colour = c;
  }
  pending_ = std::move(atom);
}

// Runs for lines inside the block, after Records has seen them. Vector lists and the operator list
// consume the following lines and return at once, while MATOM and SKP are tested last.
void Scene_Reader::Magnetic_Block(const Scene_Line& line) {
  if (line.Has("LATTICE")) {
    const std::string t(qs::Trim_Left(line.After("LATTICE")));
    if (!t.empty()) {
      // A leading minus marks a centre of symmetry: -P sets the flag and the lattice P.
      if (t[0] == '-') {
        centrosymmetric_ = true;
        if (t.size() > 1) lattice_ = t[1];
      } else {
        lattice_ = t[0];
      }
    }
  }
  if (line.Has("MAGCENT")) centrosymmetric_ = true;
  if (line.Has("K ")) {
    Vector_List(line, "K ", true);
    return;
  }
  if (line.Has("KVECT")) {
    Vector_List(line, "KVECT", false);
    return;
  }
  if (line.Has("SYMM")) {
    if (static_cast<int>(operators_.size()) >= Max_Scene_Operators) {
      Refuse("More than 384 operators: skipped " + line.text);
      // Otherwise the MSYM lines of the skipped operator would replace those of the one before it.
      operator_just_given_ = false;
    } else {
      operators_.push_back(Fixed_80(line.After("SYMM")));
      // An empty entry keeps the two lists equally long until the MSYM lines fill it.
      magnetic_operators_.emplace_back();
      operator_just_given_ = true;
    }
  } else if (line.Has("MSYM")) {
    if (operator_just_given_ && !magnetic_operators_.empty()) {
      auto texts = Continued_Texts(line, "MSYM", Max_Scene_Magnetic_Operators);
      magnetic_operators_.back() = std::move(texts);
    }
    operator_just_given_ = false;
  } else {
    operator_just_given_ = false;
    // The list is read once per block, and never from its own end: a list without operators
    // would otherwise start again at the MATOM line that ended it.
    if (list_form_ && operators_.empty() && !operator_list_read_ && line.text.find("MATOM") == std::string::npos) {
      operator_list_read_ = true;
      Operator_List(line);
      return;
    }
  }
  // Tested before SKP, so that the atom is pending when its first component is read.
  if (line.Has("MATOM")) Magnetic_Atom(line);
  if (line.Has("SKP") && pending_) Fourier_Components(line);
}

void Scene_Reader::Run() {
  std::string raw;
  Scene_Line line;
  while (in_.Get(raw)) {
    if (!Prepare(raw, line)) continue;
    Line_Flags(line);
    if (Space_Group(line)) continue;
    Records(line);
    if (in_block_) Magnetic_Block(line);
  }
  // The box of a molecule is the range of its atoms, known only after the last line; this replaces
  // a BOX given in the file.
  if (Molecule_Mode && range_min_[0] <= range_max_[0])
    Set_Box_Limits(range_min_[0], range_max_[0], range_min_[1], range_max_[1], range_min_[2], range_max_[2]);
}

}  // namespace

// Blanks replace the characters one for one, so the length stays the same. Each opening bracket
// runs to the next closing one, and one without a partner is left as it stands.
std::string Blank_Parenthesised(std::string_view text) {
  std::string out(text);
  std::size_t from = 0;
  while (true) {
    const std::size_t open = out.find('(', from);
    if (open == std::string::npos) break;
    const std::size_t close = out.find(')', open + 1);
    if (close == std::string::npos) break;
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(open), out.begin() + static_cast<std::ptrdiff_t>(close) + 1,
              ' ');
    from = close + 1;
  }
  return out;
}

// Returns 0 or the status of the failed open. The settings and the group are reset before the file
// is opened, but the old objects are deleted only after it has been read, so a failed open leaves
// them in place.
int Read_Scene_File(std::string_view file_name, std::array<float, 4>* orientation, bool retry) {
  Scene_Read_Messages.clear();
  Arrow_Displacement = -0.5f;
  Molecule_Mode = false;
  Conn_Search_Distance = 1.9f;
  Set_Group_From_Symbol("P 1");

  int unit = -1;
  qs::Get_Free_Logical_Unit(unit);
  if (unit < 0) return sys::IO_Open_Failed;
  const std::string name(qs::Trim_Right(file_name.substr(0, std::min<std::size_t>(file_name.size(), 512))));
  int status = 0;
  // With retry the open is tried up to ten times in a row, without a pause.
  for (int attempt = 0; attempt < (retry ? 10 : 1); ++attempt) {
    status = sys::Open_Unit(unit, name, {sys::File_Status::Old, sys::File_Action::Read});
    if (status == 0) break;
  }
  if (status != 0) return status;
  Line_Source source;
  std::string record;
  while (sys::Read_Record(unit, record) == 0) source.lines.push_back(record);
  sys::Close_Unit(unit);

  // The old objects must go before the reader runs, since it adds each new one as its line is met.
  Set_Default_Box();
  Delete_All_Atoms();
  Delete_All_Bonds();
  Delete_All_Magnetic_Atoms();
  Delete_All_Polyhedra();
  Clear_Magnetic_Description();
  if (orientation) *orientation = {1, 0, 0, 0};

  Scene_Reader reader(source, orientation);
  reader.Run();
  return 0;
}

}  // namespace orrimex
