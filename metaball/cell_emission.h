// The output side of marching cubes, shared by both polygonisers: a cell's
// triangles in the triangle table's order, one texture coordinate and one
// vertex per emitted vertex, either straight to GL in immediate mode or
// into a SurfaceMesh that is sent to GL the same way later.
#pragma once

#include <GL/gl.h>

#include "metaball/marching_cubes.h"
#include "metaball/surface_mesh.h"

// points[e] is the iso crossing on edge e (only crossed edges are read);
// texCoordOf(point, e) gives its (s, t, .). The caller has checked that the
// mask's edge-table entry is not 0, so the row holds at least one triangle.
template <typename TexCoordOf>
void emitCellTriangles(uint8_t mask, const Vector3 points[kCellEdgeCount], TexCoordOf texCoordOf)
{
    glBegin(GL_TRIANGLES);
    const int32_t* row = kTriangleTable[mask];
    for (int i = 0; row[i] != -1; i += 3)
        for (int v = 0; v < 3; ++v) {
            const int e = row[i + v];
            const Vector3 st = texCoordOf(points[e], e);
            glTexCoord2f(st.x, st.y);
            glVertex3f(points[e].x, points[e].y, points[e].z);
        }
    glEnd();
}

// The same vertices into the mesh, as one cell; texCoords[e] is edge e's.
// Left out (the mesh says truncated) when the mesh cannot grow.
inline void appendCellTriangles(uint8_t mask, const Vector3 points[kCellEdgeCount],
                                const Vector3 texCoords[kCellEdgeCount], SurfaceMesh& mesh)
{
    MeshVertex* out = mesh.beginCell();
    if (out == nullptr)
        return;
    const int32_t* row = kTriangleTable[mask];
    uint32_t count = 0;
    for (; row[count] != -1; ++count) {
        const int e = row[count];
        out[count] = {texCoords[e].x, texCoords[e].y, points[e].x, points[e].y, points[e].z};
    }
    mesh.endCell(count);
}
