// What one polygonisation writes besides its mesh: the node ring its tree is
// built from, the tree, the per-level blob lists and the cells under work.
// Each thread that polygonises has a scratch of its own, so polygonisations
// of one surface (for different views) or of different surfaces may run at
// once; the surface itself is only read. A scratch keeps its arrays from one
// polygonisation to the next, so frames allocate nothing once it is sized.
#pragma once

#include <cstdint>

#include "core/bounds.h"
#include "metaball/field_kernel.h"
#include "metaball/marching_cubes.h"
#include "metaball/octree.h"

// A blob's bounds as the cell tests read them: the squared radius is the
// product BoundingBox::touchesSphere forms, so the octree's test decides as
// it does; the widened one decides a place in a cell's list.
struct BlobReach {
    Vector3 centre;
    float radiusSquared = 0;
    float listedSquared = 0;
};

// Per level of the tree, the blobs that may reach the cell being visited
// there: their terms for the field kernel and their index in the surface's
// array. Grown when depth or blob count need more, never per frame.
struct LevelLists {
    BlobTerm* terms = nullptr;
    uint32_t* indices = nullptr;
    BlobReach* reach = nullptr;       // per blob
    uint32_t stride = 0;              // entries per level: the blob count
    uint32_t capacity = 0;            // entries in terms and indices

    LevelLists() = default;
    LevelLists(const LevelLists&) = delete;
    LevelLists& operator=(const LevelLists&) = delete;
    ~LevelLists() { release(); }
    void release();
    // Room for levels lists of blobCount entries; false, with none, when it
    // cannot be had.
    bool fit(uint32_t levels, uint32_t blobCount);
};

struct PolygoniserScratch {
    NodePool* nodes;    // the ring the tree is built from
    Octree* tree;       // its root is null when the last frame built none
    LevelLists lists;
    // The leaf cell handed to triangulation, and the octant under test,
    // whose lastPlane carries the frustum's plane cache from one octant to
    // the next.
    GridCell cell;
    BoundingBox childBox;
    BoundingBox rootBox;  // the surface's bounds, with the root's plane cache

    PolygoniserScratch(NodePool& ring, Octree& octree) : nodes(&ring), tree(&octree) {}
    PolygoniserScratch(const PolygoniserScratch&) = delete;
    PolygoniserScratch& operator=(const PolygoniserScratch&) = delete;
};

// A scratch with a ring and a tree of its own, for a thread other than the
// one that draws through MetaballSurface::polygonise.
struct OwnPolygoniserScratch : PolygoniserScratch {
    NodePool ownNodes;
    Octree ownTree;
    OwnPolygoniserScratch() : PolygoniserScratch(ownNodes, ownTree) {}
};
