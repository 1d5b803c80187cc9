// Percolation analysis of energy landscapes: isosurfaces of the periodic grid turned into a
// graph, its components inside the cell and across the cell faces, and the axes along which a
// component wraps around the cell; and the reader of stored grid files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "densitymaps/isosurface_mesh.h"
#include "draskel.h"
#include "draskel_internal.h"
#include "system/binary_layout.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace draskel {

using namespace quellix;

namespace {

struct Node {
  int class_code = 0;
  bool visited = false;
  int component = 0;                    // 1-based
  std::vector<int> interior, exterior;  // node indices, 0-based; as many as the surface gives
  std::array<double, 3> position{};
};

struct Component {
  bool visited = false;
  int final_component = 0;  // 1-based
  bool placed = false;
  std::vector<int> links;  // other components (0-based), each once
};

// Scratch kept from level to level of a call: sized by the largest level seen.
struct Percolation_Work {
  std::vector<int> node_of, next;
  std::unordered_map<std::int64_t, int> head;
  std::vector<Node> nodes;
  std::vector<Component> components;
  std::vector<int> stack;
};

std::int64_t Cell_Key(std::int64_t i, std::int64_t j, std::int64_t k) {
  return (i * 73856093) ^ (j * 19349663) ^ (k * 83492791);
}

void Line(int unit, std::string_view text) {
  if (unit > 0) system::Write_Record(unit, text);
}

// Points to nodes: point k joins the node of the most recent earlier point within the three
// tolerances (strictly), else opens a node. Earlier points are found through a hash of cells
// of the tolerances' size, which holds every point that can match.
int Merge_Points(const std::vector<densitymaps::Mesh_Vertex>& mesh, int npts, const std::array<float, 3>& tol,
                 Percolation_Work& w, std::vector<int>& first_points) {
  w.node_of.assign(npts, 0);
  w.next.assign(npts, -1);
  w.head.clear();
  w.head.reserve(npts);
  first_points.clear();
  int nodes = 0;
  for (int k = 0; k < npts; ++k) {
    const auto& p = mesh[k];
    std::array<std::int64_t, 3> c{};
    for (int a = 0; a < 3; ++a) c[a] = static_cast<std::int64_t>(std::floor(p[a] / tol[a]));
    int best = -1;
    for (int di = -1; di <= 1; ++di)
      for (int dj = -1; dj <= 1; ++dj)
        for (int dk = -1; dk <= 1; ++dk) {
          const auto it = w.head.find(Cell_Key(c[0] + di, c[1] + dj, c[2] + dk));
          if (it == w.head.end()) continue;
          // The chain runs from the most recent point back.
          for (int j = it->second; j > best; j = w.next[j]) {
            const auto& q = mesh[j];
            if (std::fabs(p[0] - q[0]) < tol[0] && std::fabs(p[1] - q[1]) < tol[1] && std::fabs(p[2] - q[2]) < tol[2]) {
              best = j;
              break;
            }
          }
        }
    if (best >= 0) {
      w.node_of[k] = w.node_of[best];
    } else {
      w.node_of[k] = nodes++;
      first_points.push_back(k);
    }
    auto [it, fresh] = w.head.try_emplace(Cell_Key(c[0], c[1], c[2]), k);
    if (!fresh) {
      w.next[k] = it->second;
      it->second = k;
    }
  }
  return nodes;
}

bool Contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

void Write_Percolation_Head(int unit) {
  Line(unit, "");
  Line(unit, "");
  for (const char* t :
       {"              =================================", "              ======== PERCOL_ANALYSIS ========",
        "              =================================",
        "       ***********************************************     ",
        "       * Percolation Analysis from Energy Landscapes *     ",
        "       ***********************************************     ",
        "         (Tarnvale crystallographic suite, version June 2017)"})
    Line(unit, t);
  Line(unit, "");
  Line(unit, " ");
}

// The nodes at the first point of each, with their class: the number of coordinates on a cell
// face (0 interior, 1 face, 2 edge, 3 vertex). Returns the count of each class.
std::array<int, 4> Store_Nodes(const std::vector<densitymaps::Mesh_Vertex>& mesh, int nnodes,
                               const std::vector<int>& first_points, Percolation_Work& w) {
  w.nodes.assign(nnodes, Node{});
  std::array<int, 4> by_class{};
  for (int n = 0; n < nnodes; ++n) {
    const auto& p = mesh[first_points[n]];
    Node& node = w.nodes[n];
    int cls = 0;
    for (int a = 0; a < 3; ++a) {
      node.position[a] = p[a];
      const double c = p[a];
      if (std::fabs(p[a]) < 1e-6f || std::fabs(c - 1.0) < 1e-6) ++cls;
    }
    node.class_code = cls;
    ++by_class[cls];
  }
  return by_class;
}

// Bonds, entered at both ends of every triangle edge: exterior when they cross more than half
// a cell along an axis (through a cell face), interior otherwise.
void Enter_Bonds(int npts, Percolation_Work& w, int& interior_bonds, int& exterior_bonds) {
  interior_bonds = exterior_bonds = 0;
  for (int t = 0; t + 2 < npts; t += 3) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        if (i == j) continue;
        const int P = w.node_of[t + i], Q = w.node_of[t + j];
        Node& np = w.nodes[P];
        if (Contains(np.interior, Q) || Contains(np.exterior, Q)) continue;
        const Node& nq = w.nodes[Q];
        bool across = false;
        for (int a = 0; a < 3; ++a)
          if (std::fabs(np.position[a] - nq.position[a]) > 0.5) across = true;
        if (across) {
          np.exterior.push_back(Q);
          ++exterior_bonds;
        } else {
          np.interior.push_back(Q);
          ++interior_bonds;
        }
      }
  }
}

// Marks item s and every item its links reach, not yet visited, as visited with the number
// label; an explicit stack rather than recursion, so that a large grid cannot exhaust the call
// stack.
template <class Item>
void Visit_Linked(std::vector<Item>& items, std::vector<int>& stack, int s, int label, std::vector<int> Item::*links,
                  int Item::*number) {
  stack.assign(1, s);
  items[s].visited = true;
  items[s].*number = label;
  while (!stack.empty()) {
    const int m = stack.back();
    stack.pop_back();
    for (int q : items[m].*links) {
      Item& next = items[q];
      if (next.visited) continue;
      next.visited = true;
      next.*number = label;
      stack.push_back(q);
    }
  }
}

// Node n and the nodes its interior bonds reach get the component number label.
void Visit_Node(Percolation_Work& w, int n, int label) {
  Visit_Linked(w.nodes, w.stack, n, label, &Node::interior, &Node::component);
}

// Component s and the components its links across the cell faces reach get the final
// component number label.
void Visit_Component(Percolation_Work& w, int s, int label) {
  Visit_Linked(w.components, w.stack, s, label, &Component::links, &Component::final_component);
}

// The components inside the cell (interior bonds), numbered from 1 by the order of their first
// node. Returns their count.
int Cell_Components(Percolation_Work& w, int nnodes) {
  int ncomp = 0;
  for (int n = 0; n < nnodes; ++n)
    if (!w.nodes[n].visited) Visit_Node(w, n, ++ncomp);
  return ncomp;
}

// The components joined across the cell faces (exterior bonds), numbered from 1 by the order of
// their first component. Returns their count.
int Joined_Components(Percolation_Work& w, int ncomp) {
  w.components.assign(ncomp, Component{});
  for (const Node& node : w.nodes)
    for (int m : node.exterior) {
      const int other = w.nodes[m].component;
      if (other == node.component) continue;
      auto& links = w.components[node.component - 1].links;
      if (!Contains(links, other - 1)) links.push_back(other - 1);
    }
  int nfinal = 0;
  for (int s = 0; s < ncomp; ++s)
    if (!w.components[s].visited) Visit_Component(w, s, ++nfinal);
  return nfinal;
}

// The first component of each joined one stays where it is; every other is moved by whole cells
// next to a placed one through its exterior bonds.
void Place_Components(Percolation_Work& w, int nnodes, int ncomp, int nfinal) {
  std::vector<std::vector<int>> members(ncomp);
  for (int n = 0; n < nnodes; ++n) members[w.nodes[n].component - 1].push_back(n);
  for (int j = 1; j <= nfinal; ++j)
    for (auto& c : w.components)
      if (c.final_component == j) {
        c.placed = true;
        break;
      }
  for (int k = 1; k <= nfinal; ++k) {
    auto unplaced = [&] {
      for (const auto& c : w.components)
        if (c.final_component == k && !c.placed) return true;
      return false;
    };
    int idle = 0;
    for (int S = 0; unplaced() && idle <= ncomp; S = (S + 1) % ncomp) {
      Component& cs = w.components[S];
      ++idle;
      if (cs.final_component != k || cs.placed) continue;
      for (int n : members[S]) {
        for (int m : w.nodes[n].exterior) {
          const int cm = w.nodes[m].component - 1;
          if (!w.components[cm].placed) continue;
          std::array<double, 3> shift{};
          for (int a = 0; a < 3; ++a) {
            const double d = w.nodes[n].position[a] - w.nodes[m].position[a];
            shift[a] = d > 0.5 ? -1.0 : d < -0.5 ? 1.0 : 0.0;
          }
          cs.placed = true;
          idle = 0;
          for (int q : members[S])
            for (int a = 0; a < 3; ++a) w.nodes[q].position[a] += shift[a];
        }
      }
    }
  }
}

// A bond still spanning more than half a cell along an axis: the component wraps around it, and
// the axis percolates at this energy above the minimum.
void Find_Percolation(const Percolation_Work& w, int nfinal, float energy, std::array<bool, 3>& local,
                      std::array<float, 3>& perc_energy, int unit) {
  for (int k = 1; k <= nfinal; ++k) {
    if (unit > 0) Line(unit, system::Write_Format("(12x,a,i3)", "Analysing component ", k));
    for (const Node& node : w.nodes) {
      if (w.components[node.component - 1].final_component != k) continue;
      for (int m : node.exterior)
        for (int a = 0; a < 3; ++a) {
          if (local[a]) continue;
          if (std::fabs(node.position[a] - w.nodes[m].position[a]) > 0.5) {
            local[a] = true;
            Percolates[a] = true;
            perc_energy[a] = energy;
          }
        }
    }
  }
}

void Write_Graph_Counts(int unit, int nnodes, const std::array<int, 4>& by_class, int interior_bonds,
                        int exterior_bonds) {
  Line(unit, system::Write_Format("(12x,a,i6)", "Total    nodes: ", nnodes));
  const char* names[4] = {"Interior nodes: ", "Face     nodes: ", "Edge     nodes: ", "Vertex   nodes: "};
  for (int c = 0; c < 4; ++c) Line(unit, system::Write_Format("(12x,a,i6)", names[c], by_class[c]));
  Line(unit, system::Write_Format("(12x,a,i6)", "Interior bonds: ", interior_bonds));
  Line(unit, system::Write_Format("(12x,a,i6)", "Exterior bonds: ", exterior_bonds));
  Line(unit, "");
  Line(unit, system::Write_Format("(8x,a)", "Computing connected components (Depth First Search algorithm)...."));
  Line(unit, "");
}

void Write_Percolation_Result(int unit, const std::array<bool, 3>& local, const std::array<float, 3>& perc_energy) {
  const char* letters = "abc";
  Line(unit, "");
  for (int a = 0; a < 3; ++a) {
    const std::string head = std::string("Percolation along ") + letters[a];
    if (local[a])
      Line(unit, system::Write_Format("(12x,a,f6.2,a3)", head + ": Yes, Percolation energy: ", perc_energy[a], " eV"));
    else Line(unit, system::Write_Format("(12x,a)", head + ": No"));
  }
  Line(unit, "");
}

// The graph of the isosurface at one level: its nodes and bonds, the components inside the
// cell and across its faces, and the axes they wrap around (into local and Percolates).
void Analyse_Level(std::vector<densitymaps::Mesh_Vertex>& mesh, int npts, const std::array<float, 3>& tol, float energy,
                   Percolation_Work& w, std::array<bool, 3>& local, std::array<float, 3>& perc_energy, int unit) {
  if (unit > 0) {
    Line(unit, system::Write_Format("(8x,a)", "Extracting Graph from the Isosurface...."));
    Line(unit, "");
    Line(unit, system::Write_Format("(10x,a)", "Computing nodes...."));
  }
  for (int k = 0; k < npts; ++k)
    for (int a = 0; a < 3; ++a) {
      float& x = mesh[k][a];
      if (x < 0.0f) x += 1.0f;
      if (x > 1.0f) x -= 1.0f;
    }
  std::vector<int> first_points;
  const int nnodes = Merge_Points(mesh, npts, tol, w, first_points);
  if (unit > 0) Line(unit, system::Write_Format("(10x,a)", "Storing nodes...."));
  const std::array<int, 4> by_class = Store_Nodes(mesh, nnodes, first_points, w);
  if (unit > 0) {
    Line(unit, system::Write_Format("(10x,a)", "Computing bonds...."));
    Line(unit, "");
  }
  int interior_bonds = 0, exterior_bonds = 0;
  Enter_Bonds(npts, w, interior_bonds, exterior_bonds);
  if (unit > 0) Write_Graph_Counts(unit, nnodes, by_class, interior_bonds, exterior_bonds);
  const int ncomp = Cell_Components(w, nnodes);
  if (unit > 0)
    Line(unit, system::Write_Format(
                   "(12x,a,i6)", "Number of connected components found before applying boundary conditions: ", ncomp));
  const int nfinal = Joined_Components(w, ncomp);
  if (unit > 0) {
    Line(unit, system::Write_Format(
                   "(12x,a,i6)", "Number of connected components found after  applying boundary conditions: ", nfinal));
    Line(unit, "");
  }
  Place_Components(w, nnodes, ncomp, nfinal);
  if (unit > 0) {
    Line(unit, system::Write_Format("(8x,a)", "Percolation analysis...."));
    Line(unit, "");
  }
  Find_Percolation(w, nfinal, energy, local, perc_energy, unit);
  if (unit > 0) Write_Percolation_Result(unit, local, perc_energy);
  Last_Level_Counts = {npts, nnodes, interior_bonds, exterior_bonds, ncomp, nfinal, by_class};
}

}  // namespace

void PERCOL_ANALYSIS(const densitymaps::Rho_Grid& E, float ref, float e_start, float e_end, float step,
                     std::array<float, 3>& perc_energy, int axis, int unit) {
  if (unit > 0) Write_Percolation_Head(unit);
  const int na = E.n1, nb = E.n2, nc = E.n3;
  Percolates = {false, false, false};
  std::array<bool, 3> local{false, false, false};
  if (na < 1 || nb < 1 || nc < 1) return;
  // The point buffer holds what the isosurface builder may produce; it is made once and kept
  // for later calls (the analysis is not re-entrant anyway).
  static std::vector<densitymaps::Mesh_Vertex> mesh(densitymaps::Max_Points);
  std::array<int, 1> counts{0};
  std::array<float, 1> levels{e_start};
  const std::array<float, 3> tol{0.01f / static_cast<float>(na), 0.01f / static_cast<float>(nb),
                                 0.01f / static_cast<float>(nc)};
  Percolation_Work w;
  float level = e_start;
  while (true) {
    if (unit > 0) {
      Line(unit, system::Write_Format("(4x,a,f6.2,a3,/)", "Energy above the minimum = ", level - ref, " eV"));
      Line(unit, "");
      Line(unit, system::Write_Format("(8x,a)", "Computing Isosurface...."));
      Line(unit, "");
    }
    levels[0] = level;
    counts[0] = 0;
    densitymaps::Calc_Isosurface_Mesh(E, {na, nb, nc}, levels, "TR", counts, mesh);
    const int npts = std::clamp(counts[0], 0, static_cast<int>(mesh.size()));
    Analyse_Level(mesh, npts, tol, level - ref, w, local, perc_energy, unit);
    level += step;
    if (axis >= 1 && axis <= 3 && Percolates[axis - 1]) break;
    if (axis < 1 && local[0] && local[1] && local[2]) break;
    if (step > 0 ? level > e_end : level < e_end) break;
    if (step == 0.0f) break;  // a zero step would analyse the same level for ever
  }
}

bool Read_Binary_Grid(std::string_view file_name, int unit, densitymaps::Rho_Grid& E) {
  E = densitymaps::Rho_Grid{};
  if (system::Open_Unit(unit, file_name,
                        {system::File_Status::Old, system::File_Action::Read, system::File_Position::Rewind,
                         system::File_Form::Unformatted}) != 0)
    return false;
  auto read = [&](void* to, std::size_t n) {
    std::size_t got = 0;
    return system::Read_Bytes(unit, to, n, &got) == 0 && got == n;
  };
  auto i32 = [](const unsigned char* b) {
    return static_cast<int>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                            static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
  };
  auto f32 = [&](const unsigned char* b) {
    const std::uint32_t u = static_cast<std::uint32_t>(i32(b));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  };
  unsigned char h[152];
  bool ok = read(h, sizeof h);
  if (ok) {
    for (int i = 0; i < 4; ++i) Grid_Header.head[i] = i32(h + 4 * i);
    Grid_Header.title.assign(reinterpret_cast<const char*>(h + 16), 79);
    const int na = std::max(i32(h + 112), 0), nb = std::max(i32(h + 116), 0), nc = std::max(i32(h + 120), 0);
    for (int i = 0; i < 6; ++i) Grid_Header.cell[i] = f32(h + 128 + 4 * i);
    // The values must be in the file: the sizes are checked against what remains of it.
    const std::uint64_t count =
        static_cast<std::uint64_t>(na) * static_cast<std::uint64_t>(nb) * static_cast<std::uint64_t>(nc);
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::string(file_name), ec);
    if (ec || count > (size - sizeof h) / 4) {
      ok = false;
    } else {
      std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * 4);
      ok = read(bytes.data(), bytes.size());
      if (ok) {
        E = densitymaps::Rho_Grid(na, nb, nc);
        for (std::size_t i = 0; i < E.values.size(); ++i) E.values[i] = f32(bytes.data() + 4 * i);
      }
    }
  }
  system::Close_Unit(unit);
  return ok;
}

}  // namespace draskel
