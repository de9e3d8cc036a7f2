// Marching-cubes cell: the corner and edge numbering shared by both
// polygonisers and the two standard lookup tables (edge table and triangle
// table of the widely published "Polygonising a scalar field" form).
//
// Corners of a cell from (x0, y0, z0) to (x1, y1, z1); y separates the lower
// square 0-3 from the upper square 4-7:
//   0 (x0,y0,z0)  1 (x1,y0,z0)  2 (x1,y0,z1)  3 (x0,y0,z1)
//   4 (x0,y1,z0)  5 (x1,y1,z0)  6 (x1,y1,z1)  7 (x0,y1,z1)
// A corner mask has bit n set when corner n lies outside the surface (its
// value is below the iso level, or not a number).
#pragma once

#include <cstdint>

#include "core/vector3.h"

struct CellCorner {
    Vector3 position;
    float value = 0.0f;
};

struct GridCell {
    CellCorner corners[8];
};

constexpr int kCellCornerCount = 8;
constexpr int kCellEdgeCount = 12;

// Offset of corner n within its cell, each component 0 or 1.
constexpr uint8_t kCornerOffset[kCellCornerCount][3] = {
    {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};

// Edge e runs from kEdgeCorners[e][0] to kEdgeCorners[e][1]; interpolation
// starts at the first.
constexpr uint8_t kEdgeCorners[kCellEdgeCount][2] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4},
    {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Entry m has bit e set when edge e joins an inside and an outside corner
// under mask m.
extern const int32_t kEdgeTable[256];
// Row m: up to five triangles as triples of edge numbers, ended by -1.
extern const int32_t kTriangleTable[256][16];
