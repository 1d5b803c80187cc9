// The kit's 3-D model module: a model of vertices and facets with materials, surfaces of
// revolution and 3-D texts placed by a transform, rendered with a light and an eye position onto
// the current OpenGL target (and, while a hard copy is open, into it as projected facets), and
// saved to and read from a model file.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// A new, empty model with room for the given numbers of vertices and facets (the third size,
// for texts, is accepted); the transform is reset.
void W3d_New_Model(int vertices = 0, int facets = 0, int texts = 0);
// Vertices appended to the model (numbered from 1 in the order given), through the transform.
void W3dVertices(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z, int n);
// A facet through n vertex numbers (a last number equal to the first closes it and is dropped).
void W3dFacet(const std::vector<int>& vertices, int n, int material);
// The current material, and a material's colour (packed R + 256 G + 65536 B).
void W3dMaterialN(int material);
void W3dMaterial(int material, int rgb);
// A surface of revolution of n profile points (radius, position along the local y axis) about
// that axis, in the current material, through the transform; the option is the number of
// segments around (below 3: 24).
void W3dRevolve(const std::vector<float>& radius, const std::vector<float>& position, int n, int option = 0);
// The transform that places revolved surfaces, texts and vertices: reset, rotation by degrees
// about axis 1 (x), 2 (y) or 3 (z), translation. Each call acts before the earlier ones on the
// model's points (the matrix is multiplied on the right).
void W3d_Transform_Reset();
void W3d_Rotate(float degrees, int axis);
void W3d_Translate(float x, float y, float z);
// The transform as a 4 by 4 matrix, column by column (elements 9 to 11 from 1 are the image of
// the z axis); setting it replaces the current one.
void W3d_Get_Transform(std::array<float, 16>& matrix);
void W3d_Set_Transform(const std::array<float, 16>& matrix);
// A 3-D text in the current material at the transform's origin, in its xy-plane; its character
// height (0.1 at the start).
void W3d_Text(std::string_view text);
float W3d_Text_Size();
void W3d_Set_Text_Size(float height);
void W3d_Light_Position(float x, float y, float z);
void W3d_Eye_Position(float x, float y, float z);
// The point the eye looks at (the origin until set).
void W3d_Target_Position(float x, float y, float z);
// Render methods: 1 wire frame, 2 hidden lines, 3 flat shading, 4 smooth shading, 5 flat with
// edges, 6 smooth with edges; edges in the current colour (IGrColourN), the background palette
// slot 0. The caller swaps the buffers.
void W3d_Render(int method);
// The model file: a text file of the model's vertices, materials, facets and texts.
bool W3dSave(std::string_view file);
bool W3d_Load(std::string_view file);

// The model as it stands (vertex numbers from 1).
int W3d_Vertex_Count();
int W3d_Facet_Count();
void W3d_Get_Vertex(int k, float& x, float& y, float& z);
void W3d_Get_Facet(int k, std::vector<int>& vertices, int& material);
int W3d_Material_Colour(int material);

}  // namespace kit
