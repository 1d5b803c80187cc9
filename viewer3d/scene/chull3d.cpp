/*
 * Builds the convex hull of a point set by adding one point at a time, and turns it into triangles
 * with normals and the edges between them. Vertices, edges and faces live in the pools of
 * Hull_Lists and are linked into rings by index, with -1 for none. chull3D empties the lists,
 * reads the points, starts from one triangle taken twice back to back, and lets Construct_Hull
 * replace the faces each new point sees by a cone. Clean_Hull must follow each point, as it resets
 * the marks the next one uses. The finished lists stay for Hull_Face_Numbers.
 */
#include "chull3d.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>
#include <utility>

#include "math3d/primitives.h"
#include "scene_geometry.h"

namespace orrimex {
namespace {

auto& L = Hull_Lists;

// The tail is the head's previous record, so linking needs no walk. Links are indices because
// emplace_back may move the pool's records and leave references dangling.
template <class Record>
void Link_At_Tail(std::vector<Record>& pool, int& head, int idx) {
  if (head < 0) {
    head = idx;
    pool[idx].next = pool[idx].previous = idx;
    return;
  }
  const int last = pool[head].previous;
  pool[idx].next = head;
  pool[idx].previous = last;
  pool[last].next = idx;
  pool[head].previous = idx;
}

// The record stays in the pool and its index is not used again until Free_Hull. A removed head
// hands its role to its successor; removing the last record sets the head to -1.
template <class Record>
void Unlink(std::vector<Record>& pool, int& head, int idx) {
  if (head == idx && pool[idx].next == idx) {
    head = -1;
    return;
  }
  pool[pool[idx].previous].next = pool[idx].next;
  pool[pool[idx].next].previous = pool[idx].previous;
  if (head == idx) head = pool[idx].next;
}

// A later error overwrites the message of an earlier one.
void Set_Hull_Error(const char* text) {
  Hull_Error.flag = true;
  Hull_Error.message = text;
}

Vec3f Position(int v) {
  const auto& r = L.vertex_pool[v];
  return {r.x, r.y, r.z};
}

// The length is twice the triangle's area and the direction follows the vertex order, so swapping
// two vertices turns the normal round.
Vec3f Face_Normal(int f) {
  const auto& face = L.face_pool[f];
  const Vec3f a = Position(face.vertex[0]), b = Position(face.vertex[1]), c = Position(face.vertex[2]);
  return quellix::math3d::Cross_Product_Real({b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                                             {c[0] - b[0], c[1] - b[1], c[2] - b[2]});
}

bool Is_Zero(const Vec3f& v) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

bool Face_Visible(int f) { return f >= 0 && L.face_pool[f].visible; }

}  // namespace

int Make_Hull_Vertex() {
  L.vertex_pool.emplace_back();
  const int idx = static_cast<int>(L.vertex_pool.size()) - 1;
  Link_At_Tail(L.vertex_pool, L.vertices, idx);
  return idx;
}

int Make_Hull_Edge() {
  L.edge_pool.emplace_back();
  const int idx = static_cast<int>(L.edge_pool.size()) - 1;
  Link_At_Tail(L.edge_pool, L.edges, idx);
  return idx;
}

int Make_Hull_Face_Record() {
  L.face_pool.emplace_back();
  const int idx = static_cast<int>(L.face_pool.size()) - 1;
  Link_At_Tail(L.face_pool, L.faces, idx);
  return idx;
}

// The slots of the neighbouring faces are set to -1 first, so that a face deleted later does not
// reach for an edge no longer in the ring.
void Delete_Hull_Edge(int e) {
  for (int f : L.edge_pool[e].adjacent_face) {
    if (f < 0) continue;
    for (int& slot : L.face_pool[f].edge)
      if (slot == e) slot = -1;
  }
  Unlink(L.edge_pool, L.edges, e);
}

void Delete_Hull_Face(int f) {
  for (int e : L.face_pool[f].edge) {
    if (e < 0) continue;
    for (int& slot : L.edge_pool[e].adjacent_face)
      if (slot == f) slot = -1;
  }
  Unlink(L.face_pool, L.faces, f);
}

void Free_Hull() {
  L.vertex_pool.clear();
  L.edge_pool.clear();
  L.face_pool.clear();
  L.vertices = L.edges = L.faces = -1;
}

// The limit on the cross product is absolute, so size counts as well as angle: a right angle with
// legs of 0.005 gives 0.000025 and passes as collinear.
bool Collinear_Points(int a, int b, int c) {
  const Vec3f pa = Position(a), pb = Position(b), pc = Position(c);
  const Vec3f n = quellix::math3d::Cross_Product_Real({pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]},
                                                      {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]});
  return std::fabs(n[0]) < 1e-4f && std::fabs(n[1]) < 1e-4f && std::fabs(n[2]) < 1e-4f;
}

// Six times the volume of the tetrahedron of the face and p, negative when p lies on the side the
// face's normal points to. For the face (0,0,0), (1,0,0), (0,1,0) and p = (0,0,1) it is -1.
// Add_Hull_Point relies on this sign.
double Signed_Volume(int face, int p) {
  const auto& f = L.face_pool[face];
  const Vec3f q = Position(p);
  double d[3][3];
  for (int i = 0; i < 3; ++i) {
    const Vec3f v = Position(f.vertex[i]);
    // Widened to double before subtracting, so that the sign for points near the face's plane
    // suffers less from rounding.
    for (int k = 0; k < 3; ++k) d[i][k] = double(v[k]) - q[k];
  }
  return d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) + d[0][1] * (d[1][2] * d[2][0] - d[1][0] * d[2][2]) +
         d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]);
}

int Make_Hull_Face(int a, int b, int c, int fold) {
  int e0, e1, e2;
  if (fold < 0) {
    e0 = Make_Hull_Edge();
    e1 = Make_Hull_Edge();
    e2 = Make_Hull_Edge();
  } else {
    // The folded face is the same triangle seen from behind and shares the edges of fold. Their
    // end points are rewritten below, but together they are still the triangle's three sides.
    e0 = L.face_pool[fold].edge[2];
    e1 = L.face_pool[fold].edge[1];
    e2 = L.face_pool[fold].edge[0];
  }
  L.edge_pool[e0].end_point[0] = a;
  L.edge_pool[e0].end_point[1] = b;
  L.edge_pool[e1].end_point[0] = b;
  L.edge_pool[e1].end_point[1] = c;
  L.edge_pool[e2].end_point[0] = c;
  L.edge_pool[e2].end_point[1] = a;
  const int f = Make_Hull_Face_Record();
  auto& face = L.face_pool[f];
  face.edge[0] = e0;
  face.edge[1] = e1;
  face.edge[2] = e2;
  face.vertex[0] = a;
  face.vertex[1] = b;
  face.vertex[2] = c;
  L.edge_pool[e0].adjacent_face[0] = L.edge_pool[e1].adjacent_face[0] = L.edge_pool[e2].adjacent_face[0] = f;
  return f;
}

bool Read_Hull_Vertices(std::span<const float> points, int dimension) {
  Hull_Error.flag = false;
  if (dimension != 3) Set_Hull_Error(" Points not of dimension 3");
  const std::size_t n = dimension > 0 ? points.size() / dimension : 0;
  if (n < 4) Set_Hull_Error(" At least 4 points are required for 3D convex Hull");
  if (Hull_Error.flag) return false;
  // Points at one place (within 1e-5) add nothing to the hull but work, which grows with the
  // square of the points taken: each place is taken once, by the first of its points in the
  // order of x, so that the work is bounded by the distinct points. Points not finite are kept.
  auto x = [&](std::size_t i) { return points[3 * i]; };
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Points whose x is not a number go last; a plain < would not give the sort a consistent order
  // with them.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const bool nan_a = std::isnan(x(a)), nan_b = std::isnan(x(b));
    return nan_a != nan_b ? nan_b : (!nan_a && x(a) < x(b));
  });
  constexpr float Same_Place = 1e-5f;
  std::vector<bool> repeated(n, false);
  std::size_t distinct = 0;
  for (std::size_t a = 0; a < n; ++a) {
    const std::size_t i = order[a];
    if (repeated[i]) continue;
    ++distinct;
    // The order by x lets the scan stop at the first gap above 1e-5. Distances are taken from the
    // kept point, not from the neighbour: of x = 0, 0.000008 and 0.000016 with equal y and z, the
    // second is dropped and the third kept.
    for (std::size_t b = a + 1; b < n && x(order[b]) - x(i) <= Same_Place; ++b) {
      const std::size_t j = order[b];
      if (std::fabs(points[3 * j + 1] - points[3 * i + 1]) <= Same_Place &&
          std::fabs(points[3 * j + 2] - points[3 * i + 2]) <= Same_Place)
        repeated[j] = true;
    }
  }
  if (distinct < 4) {
    Set_Hull_Error(" At least 4 points are required for 3D convex Hull");
    return false;
  }
  // The work of the hull grows with the square of its points: beyond what any coordination
  // polyhedron has, the points are refused rather than worked through.
  if (distinct > Max_Hull_Points) {
    Set_Hull_Error(" More than 256 distinct points for a 3D convex Hull");
    return false;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (repeated[i]) continue;
    const int v = Make_Hull_Vertex();
    auto& r = L.vertex_pool[v];
    r.x = points[3 * i];
    r.y = points[3 * i + 1];
    r.z = points[3 * i + 2];
    // The point's place in the caller's list, from 1, which Hull_Face_Numbers returns; dropped
    // points leave gaps in the numbers.
    r.number = static_cast<int>(i) + 1;
  }
  return true;
}

bool Make_Double_Triangle() {
  int u = L.vertices;
  // Only three successive vertices of the ring are tried at a time, moving on by one while they
  // are collinear.
  while (Collinear_Points(u, L.vertex_pool[u].next, L.vertex_pool[L.vertex_pool[u].next].next)) {
    u = L.vertex_pool[u].next;
    if (L.vertex_pool[u].next == L.vertices) {
      Set_Hull_Error("All points are colinear.");
      return false;
    }
  }
  const int v = L.vertex_pool[u].next, w = L.vertex_pool[v].next;
  L.vertex_pool[u].processed = L.vertex_pool[v].processed = L.vertex_pool[w].processed = true;
  const int f0 = Make_Hull_Face(u, v, w, -1);
  const int f1 = Make_Hull_Face(w, v, u, f0);
  // The two faces share the same three edges, so after both loops each edge holds f1 in slot 0 and
  // f0 in slot 1.
  for (int e : L.face_pool[f0].edge) L.edge_pool[e].adjacent_face[1] = f1;
  for (int e : L.face_pool[f1].edge) L.edge_pool[e].adjacent_face[1] = f0;
  int p = L.vertex_pool[w].next;
  // A volume that is not a number fails the comparison too and is passed over like a coplanar
  // point.
  while (!(std::fabs(Signed_Volume(f0, p)) > 1e-5)) {
    p = L.vertex_pool[p].next;
    if (p == u) {
      Set_Hull_Error("The Hull is coplanar.");
      return false;
    }
  }
  // Makes p the first point Construct_Hull adds. Being off the plane, it sees one of the two faces
  // and replaces it by three, which gives a tetrahedron of 4 faces and 6 edges.
  L.vertices = p;
  return true;
}

void Orient_Cone_Face(int f, int e, int p) {
  const auto& edge = L.edge_pool[e];
  // fv is the face about to be removed. The new face runs along e in the same direction as fv,
  // which keeps its normal pointing outward.
  const int fv = Face_Visible(edge.adjacent_face[0]) ? edge.adjacent_face[0] : edge.adjacent_face[1];
  auto& face = L.face_pool[f];
  int i = 0;
  while (i < 3 && L.face_pool[fv].vertex[i] != edge.end_point[0]) ++i;
  if (L.face_pool[fv].vertex[(i + 1) % 3] != edge.end_point[1]) {
    face.vertex[0] = edge.end_point[1];
    face.vertex[1] = edge.end_point[0];
  } else {
    face.vertex[0] = edge.end_point[0];
    face.vertex[1] = edge.end_point[1];
    // The side edges arrive as those from end points 0 and 1. A face running from 0 to 1 to p
    // meets the second one first, so they are swapped to follow the vertices.
    std::swap(face.edge[1], face.edge[2]);
  }
  face.vertex[2] = p;
}

int Make_Cone_Face(int e, int p) {
  int side[2];
  for (int i = 0; i < 2; ++i) {
    const int v = L.edge_pool[e].end_point[i];
    // The edge from v to p may already exist from the neighbouring cone face. Reusing it joins the
    // two faces; a second edge would leave the cone open there.
    side[i] = L.vertex_pool[v].duplicate_edge;
    if (side[i] < 0) {
      side[i] = Make_Hull_Edge();
      L.edge_pool[side[i]].end_point[0] = v;
      L.edge_pool[side[i]].end_point[1] = p;
      L.vertex_pool[v].duplicate_edge = side[i];
    }
  }
  const int f = Make_Hull_Face_Record();
  L.face_pool[f].edge[0] = e;
  L.face_pool[f].edge[1] = side[0];
  L.face_pool[f].edge[2] = side[1];
  Orient_Cone_Face(f, e, p);
  // The face takes the first empty slot of each side edge; the neighbouring cone face fills the
  // other.
  for (int s : side)
    for (int& slot : L.edge_pool[s].adjacent_face)
      if (slot < 0) {
        slot = f;
        break;
      }
  return f;
}

bool Add_Hull_Point(int p) {
  bool any = false;
  int f = L.faces;
  do {
    // A volume of 0 does not count as seen, so a point in the plane of a face leaves that face
    // standing.
    if (Signed_Volume(f, p) < 0) {
      L.face_pool[f].visible = true;
      any = true;
    }
    f = L.face_pool[f].next;
  } while (f != L.faces);
  if (!any) {
    // No face sees p, so it adds nothing to the hull. Having no edge, it is dropped by
    // Clean_Hull_Vertices.
    L.vertex_pool[p].on_hull = false;
    return false;
  }
  int e = L.edges;
  do {
    // Edges made by Make_Cone_Face join the ring at its tail and may be visited here too; their
    // faces are not visible, so they pass unchanged.
    const int following = L.edge_pool[e].next;
    const bool v0 = Face_Visible(L.edge_pool[e].adjacent_face[0]);
    const bool v1 = Face_Visible(L.edge_pool[e].adjacent_face[1]);
    // An edge between two seen faces disappears under the cone; one with a single seen face lies
    // on the horizon and becomes the base of a cone face.
    if (v0 && v1) L.edge_pool[e].removed = true;
    else if (v0 || v1) {
      const int cone = Make_Cone_Face(e, p);
      // Only noted here: the old adjacent faces must stay until Clean_Hull_Edges has looked up
      // which of them was visible.
      L.edge_pool[e].new_face = cone;
    }
    e = following;
  } while (e != L.edges);
  return true;
}

void Clean_Hull_Edges() {
  if (L.edges < 0) return;
  int e = L.edges;
  do {
    auto& edge = L.edge_pool[e];
    if (edge.new_face >= 0) {
      if (Face_Visible(edge.adjacent_face[0])) edge.adjacent_face[0] = edge.new_face;
      else edge.adjacent_face[1] = edge.new_face;
      edge.new_face = -1;
    }
    e = edge.next;
  } while (e != L.edges);
  while (L.edges >= 0 && L.edge_pool[L.edges].removed) Delete_Hull_Edge(L.edges);
  if (L.edges < 0) return;
  // The head is now an edge that stays, so it can mark the end of the round while others are
  // deleted.
  e = L.edge_pool[L.edges].next;
  while (e != L.edges) {
    const int following = L.edge_pool[e].next;
    if (L.edge_pool[e].removed) Delete_Hull_Edge(e);
    e = following;
  }
}

void Clean_Hull_Faces() {
  while (L.faces >= 0 && L.face_pool[L.faces].visible) Delete_Hull_Face(L.faces);
  if (L.faces < 0) return;
  int f = L.face_pool[L.faces].next;
  while (f != L.faces) {
    const int following = L.face_pool[f].next;
    if (L.face_pool[f].visible) Delete_Hull_Face(f);
    f = following;
  }
}

void Clean_Hull_Vertices(int& next_vertex) {
  if (L.edges >= 0) {
    int e = L.edges;
    do {
      // A vertex used by a remaining edge is on the hull; a processed one without an edge is not.
      for (int v : L.edge_pool[e].end_point) {
        L.vertex_pool[v].on_hull = true;
        L.vertex_pool[v].duplicate_edge = -1;
      }
      e = L.edge_pool[e].next;
    } while (e != L.edges);
  }
  // Points still waiting have no edges either, so the processed mark is what keeps them in the
  // ring.
  auto doomed = [](int v) { return L.vertex_pool[v].processed && !L.vertex_pool[v].on_hull; };
  while (L.vertices >= 0 && doomed(L.vertices)) {
    const int v = L.vertices;
    // Construct_Hull chose its next vertex before cleaning, so that index is moved on when its
    // vertex is removed.
    if (v == next_vertex) next_vertex = L.vertex_pool[v].next;
    Unlink(L.vertex_pool, L.vertices, v);
  }
  if (L.vertices >= 0) {
    int v = L.vertex_pool[L.vertices].next;
    while (v != L.vertices) {
      const int following = L.vertex_pool[v].next;
      if (doomed(v)) {
        if (v == next_vertex) next_vertex = following;
        Unlink(L.vertex_pool, L.vertices, v);
      }
      v = following;
    }
    v = L.vertices;
    do {
      // A leftover index would tie the next cone to an edge that leads to the point just added.
      L.vertex_pool[v].duplicate_edge = -1;
      L.vertex_pool[v].on_hull = false;
      v = L.vertex_pool[v].next;
    } while (v != L.vertices);
  }
}

// The order matters: the edges read the visible marks of faces that the second step removes, and
// the vertices are judged by the edges that remain.
void Clean_Hull(int& next_vertex) {
  Clean_Hull_Edges();
  Clean_Hull_Faces();
  Clean_Hull_Vertices(next_vertex);
}

namespace {

// The records of a list, counted up to one beyond `limit`.
template <class Record>
std::size_t Count_Up_To(const std::vector<Record>& pool, int head, std::size_t limit) {
  if (head < 0) return 0;
  std::size_t count = 0;
  int i = head;
  // Stopping at limit + 1 is enough to show the excess and bounds the walk: with a limit of 16 it
  // ends at 17.
  do {
    ++count;
    i = pool[i].next;
  } while (i != head && count <= limit);
  return count;
}

}  // namespace

bool Construct_Hull() {
  // A closed hull of n points has at most 2n - 4 faces and 3n - 6 edges. Points so close to one
  // another or to one plane that rounding decides their sides can make a hull that is not
  // closed, whose faces then grow with every point taken: the work is held to what a hull of
  // these points can have, and beyond it the construction stops with an error.
  const std::size_t points = L.vertex_pool.size();
  // For the 8 corners of a cube the limits are 16 faces and 24 edges, where a closed hull has at
  // most 12 and 18.
  const std::size_t face_limit = 2 * points, edge_limit = 3 * points;
  int v = L.vertices;
  do {
    int next_vertex = L.vertex_pool[v].next;
    // The corners of the starting triangle are already processed and are passed over.
    if (!L.vertex_pool[v].processed) {
      L.vertex_pool[v].processed = true;
      Add_Hull_Point(v);
      Clean_Hull(next_vertex);
      if (Count_Up_To(L.face_pool, L.faces, face_limit) > face_limit ||
          Count_Up_To(L.edge_pool, L.edges, edge_limit) > edge_limit) {
        Set_Hull_Error("The Hull cannot be closed: the points are too close to one another or to a plane.");
        return false;
      }
    }
    v = next_vertex;
  } while (L.vertices >= 0 && v != L.vertices);
  return true;
}

// On an error the shape stays empty and Hull_Error holds the reason.
void chull3D(std::span<const float> points, int dimension, Hull_Shape_Type& shape) {
  shape.faces.clear();
  shape.edges.clear();
  // Records of the previous call are dropped; the pools keep their storage.
  Free_Hull();
  if (!Read_Hull_Vertices(points, dimension)) return;
  if (!Make_Double_Triangle()) return;
  if (!Construct_Hull()) {
    // Drops the unclosed faces, so that Hull_Face_Numbers does not return them.
    Free_Hull();
    return;
  }
  if (L.faces < 0) return;
  int f = L.faces;
  do {
    const Vec3f n = Face_Normal(f);
    // Faces of zero area stay in the lists, so Hull_Face_Numbers can return more entries than
    // shape.faces has.
    if (!Is_Zero(n)) {
      const auto& face = L.face_pool[f];
      shape.faces.push_back({{Position(face.vertex[0]), Position(face.vertex[1]), Position(face.vertex[2])}, n});
    }
    f = L.face_pool[f].next;
  } while (f != L.faces);
  if (L.edges < 0) return;
  int e = L.edges;
  do {
    const auto& edge = L.edge_pool[e];
    if (edge.adjacent_face[0] >= 0 && edge.adjacent_face[1] >= 0) {
      const Vec3f n0 = Face_Normal(edge.adjacent_face[0]), n1 = Face_Normal(edge.adjacent_face[1]);
      // A face of zero area has no direction: its edges are not compared.
      if (!Is_Zero(n0) && !Is_Zero(n1)) {
        const Vec3f u0 = Unit_Vector(n0), u1 = Unit_Vector(n1);
        // An edge between two faces of one plane is only a seam of the triangulation: a cube has
        // 18 edges in the lists and 12 in the shape. A difference of 0.01 in a unit normal is
        // about 0.6 degrees.
        if (std::fabs(u0[0] - u1[0]) > 0.01f || std::fabs(u0[1] - u1[1]) > 0.01f || std::fabs(u0[2] - u1[2]) > 0.01f)
          shape.edges.push_back({Position(edge.end_point[0]), Position(edge.end_point[1])});
      }
    }
    e = edge.next;
  } while (e != L.edges);
}

void chull3D(const std::vector<Vec3f>& points, Hull_Shape_Type& shape) {
  // Reads the vector as one run of floats, which needs Vec3f to be three floats without padding.
  // An empty vector becomes an empty span and ends in the error for too few points.
  chull3D(std::span<const float>(points.empty() ? nullptr : points[0].data(), points.size() * 3), 3, shape);
}

// Works on what the last chull3D call left in the lists, so it has to come before the next call.
std::vector<std::array<int, 3>> Hull_Face_Numbers() {
  std::vector<std::array<int, 3>> out;
  if (L.faces < 0) return out;
  int f = L.faces;
  do {
    const auto& face = L.face_pool[f];
    out.push_back({L.vertex_pool[face.vertex[0]].number, L.vertex_pool[face.vertex[1]].number,
                   L.vertex_pool[face.vertex[2]].number});
    f = face.next;
  } while (f != L.faces);
  return out;
}

}  // namespace orrimex
