// MetaballSurface: the blob set, its summed field and the two polygonisers
// that turn the field's iso surface into textured triangles: polygonise()
// (the adaptive octree the frame uses, through a SurfaceMesh that can be
// filled away from the GL thread) and draw() (a fixed 16^3 lattice).
// The texture coordinate of every vertex follows the outward normal, so the
// caustics material stays fixed to the surface's orientation.
#pragma once

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/vector3.h"
#include "metaball/blob.h"
#include "core/bounds.h"
#include "metaball/marching_cubes.h"
#include "metaball/octree.h"
#include "metaball/polygoniser_scratch.h"
#include "metaball/scene_object.h"
#include "metaball/surface_mesh.h"

class Frustum;
class Shader;
struct BlobTerm;
struct SamplingGrid;
struct GridCellRef;

class MetaballSurface : public SceneObject {
public:
    // Owned; made by the first draw() (attachGrid), so a surface that is only
    // polygonised, as the saver's is, never carries the 16^3 lattice.
    SamplingGrid* grid = nullptr;
    uint32_t nodePoolCapacity = 50000;
    Octree octree;                   // the tree polygonise() built last
    SurfaceMesh mesh;                // the triangles polygonise() sent last
    Shader* shader = nullptr;        // not owned; must be set before polygonise()
    Blob* blobs = nullptr;           // owned, blobCount entries
    BoundingBox bounds;              // root cell of the octree
    uint32_t depth = 4;              // level at which cells are triangulated
    float isoLevel = 0.5f;
    uint32_t blobCount = 0;

    MetaballSurface();
    ~MetaballSurface() override;

    bool accepts(uint32_t argument) override;
    // Uniform-grid polygonisation: kept for the scene-object design, never
    // called by the saver, which draws through polygonise().
    void draw() override;
    int32_t typeCode() const override;
    void build() override;

    // Replaces the blob set with count blobs of radius 400 at the origin. If
    // the array cannot be allocated the surface is left with no blobs.
    void resizeBlobs(uint32_t count);
    float fieldAt(const Vector3& point) const
    {
        MORVA_PROBE(fieldSamples);
        float sum = 0.0f;
        for (uint32_t i = 0; i < blobCount; ++i)
            sum += blobs[i].falloff(point);
        return sum;
    }
    void refreshBlobBounds();

    // Draws the surface for this frame through the octree, culled against
    // the frustum of the view being drawn (each view of the scene has its
    // own), or nothing when the bounds are out of it: polygonises into
    // `mesh` with the node ring and `octree`, refreshes the blobs' bounds
    // (when in view) and submits the mesh. Without a frustum: the scene
    // camera's.
    void polygonise(const Frustum& frustum);
    void polygonise();
    // The polygonisation alone, with no GL call: the triangles the surface
    // shows through the frustum go into out. Reads only the surface (the
    // blobs' centres, radii and falloff factors, not their bounds), so
    // several may run at once, each with its own scratch and mesh, while
    // nothing changes the surface.
    void polygoniseInto(const Frustum& frustum, PolygoniserScratch& scratch,
                        SurfaceMesh& out) const;
    // polygoniseInto on the drawing thread, with the scratch polygonise()
    // uses: the node ring, `octree` and the surface's own blob lists.
    void polygoniseHere(const Frustum& frustum, SurfaceMesh& out) { polygoniseInto(frustum, drawingScratch, out); }
    // A polygonisation to GL: the shader (where the mesh says it was
    // reached), then the triangles. GL thread only.
    void submit(const SurfaceMesh& frame) const;

    // One marching-cubes cell to GL: false, with no GL call, when no edge is
    // crossed under mask.
    bool triangulateCell(const GridCell& cell, uint8_t mask) const;
    // The same triangles into a mesh, with the field summed over the given
    // blobs only: those that can reach the cell, in the blobs' order.
    bool triangulateCell(const GridCell& cell, uint8_t mask, const BlobTerm* terms,
                         uint32_t termCount, SurfaceMesh& out) const;
    void interpolateEdge(const Vector3& p1, const Vector3& p2, float v1, float v2,
                         Vector3& outPoint, float& outValue) const;
    // (s, t, n.z) from the outward normal at point; value is the field there.
    Vector3 surfaceTexCoord(const Vector3& point, float value) const;

    // Builds the grid over its fixed box unless the surface has one already;
    // false when it cannot be had (draw() then draws nothing, and the next
    // draw() asks again).
    bool attachGrid();
    // The grid's variants: no field evaluation on the edges, and the normal
    // taken blob by blob.
    bool triangulateGridCell(const GridCellRef& cell) const;
    static Vector3 interpolateGridEdge(const Vector3& p1, const Vector3& p2, float v1, float v2,
                                       float isoLevel);
    Vector3 gridTexCoord(const Vector3& point) const;

    // Bit n set when value n lies outside (below isoLevel, or not a number).
    uint8_t cornerMask(const float values[8]) const
    {
#ifdef __SSE2__
        // "Not greater or equal" is true for a NaN too, as !(v >= iso) is.
        const __m128 iso = _mm_set1_ps(isoLevel);
        const int low = _mm_movemask_ps(_mm_cmpnge_ps(_mm_loadu_ps(values), iso));
        const int high = _mm_movemask_ps(_mm_cmpnge_ps(_mm_loadu_ps(values + 4), iso));
        return uint8_t(low | (high << 4));
#else
        uint8_t mask = 0;
        for (int n = 0; n < 8; ++n)
            mask |= uint8_t(unsigned(!(values[n] >= isoLevel)) << n);
        return mask;
#endif
    }

private:
    // The drawing thread's scratch (workers have their own).
    PolygoniserScratch drawingScratch{nodePool, octree};

    void allocateBlobs(uint32_t count);
    void freeBlobs();
};

extern MetaballSurface surface;
