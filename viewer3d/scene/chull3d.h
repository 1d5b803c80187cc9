// Three-dimensional convex hull by the incremental method: a double triangle, then one point
// at a time (the faces it sees are removed and a cone of new faces is raised on the horizon).
// The hull is left in module state; its faces and true edges come back as a drawable shape.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "scene_model.h"

namespace orrimex {

struct Hull_Vertex_Type {
  float x = 0, y = 0, z = 0;
  int number = 0;  // 1-based index of the point in the input
  bool on_hull = false;
  bool processed = false;
  int duplicate_edge = -1;
  int previous = -1, next = -1;
};

struct Hull_Edge_Type {
  int adjacent_face[2] = {-1, -1};
  int end_point[2] = {-1, -1};
  int new_face = -1;
  bool removed = false;
  int previous = -1, next = -1;
};

struct Hull_Face_Type {
  int edge[3] = {-1, -1, -1};
  int vertex[3] = {-1, -1, -1};
  bool visible = false;
  int previous = -1, next = -1;
};

// Records live in pools addressed by index; each list is circular, known by its head (-1 when
// empty), new records going in just before the head.
struct Hull_Lists_Type {
  std::vector<Hull_Vertex_Type> vertex_pool;
  std::vector<Hull_Edge_Type> edge_pool;
  std::vector<Hull_Face_Type> face_pool;
  int vertices = -1, edges = -1, faces = -1;
};

struct Hull_Error_Type {
  bool flag = false;
  std::string message = "No error in chull3D";
};

inline Hull_Lists_Type Hull_Lists;
inline Hull_Error_Type Hull_Error;

// The most distinct points a hull is built of (points within 1e-5 of one another count once).
inline constexpr std::size_t Max_Hull_Points = 256;

// Builds the hull of the points (coordinates first: point i is points[dimension*i ..]) and
// returns its faces and its true edges in shape; on a failed check the error is set and the
// shape is empty. Faces of zero area are left out of the shape, with their edges.
void chull3D(std::span<const float> points, int dimension, Hull_Shape_Type& shape);
void chull3D(const std::vector<Vec3f>& points, Hull_Shape_Type& shape);

// The module's steps.
bool Read_Hull_Vertices(std::span<const float> points, int dimension);
bool Make_Double_Triangle();
// False with the error set when the hull grows beyond the faces or edges a closed hull of its
// points can have (points that rounding cannot place on one side of a face).
bool Construct_Hull();
bool Add_Hull_Point(int p);
int Make_Cone_Face(int e, int p);
void Orient_Cone_Face(int f, int e, int p);
void Clean_Hull(int& next_vertex);
void Clean_Hull_Edges();
void Clean_Hull_Faces();
void Clean_Hull_Vertices(int& next_vertex);
int Make_Hull_Face(int a, int b, int c, int fold);
bool Collinear_Points(int a, int b, int c);
double Signed_Volume(int face, int p);
int Make_Hull_Vertex();
int Make_Hull_Edge();
int Make_Hull_Face_Record();
void Delete_Hull_Edge(int e);
void Delete_Hull_Face(int f);
void Free_Hull();

// Face list in order as the input numbers (1-based) of its vertices.
std::vector<std::array<int, 3>> Hull_Face_Numbers();

}  // namespace orrimex
