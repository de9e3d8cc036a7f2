// The frame's octree and the static ring of nodes it is built from. Nodes
// are handed out round-robin and never freed one by one: each polygonisation
// resets the ring and rebuilds the tree, so a frame allocates nothing.
#pragma once

#include <cstdint>

#include "core/bounds.h"

struct OctreeNode {
    // Child k is the octant at corner k of this cell; null where it was not
    // subdivided.
    OctreeNode* children[8] = {};
    BoundingBox box;
};

class NodePool {
public:
    uint32_t next = 0;            // index of the next node to hand out
    OctreeNode* entries = nullptr;
    uint32_t capacity = 0;

    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool();

    // Replaces the entries with n fresh nodes. When the allocation fails the
    // pool is left empty (capacity 0, entries null) and allocate() gives null.
    void resize(uint32_t n);
    void reset() { next = 0; }
    // Wraps to the first entry when the ring is exhausted; the node keeps
    // whatever it held from its last use.
    OctreeNode* allocate()
    {
        if (entries == nullptr)
            return nullptr;
        if (next == capacity)
            next = 0;
        return &entries[next++];
    }
};

extern NodePool nodePool;

struct Octree {
    int32_t maxDepth = 3;          // level of the leaf cells; the root is level 0
    OctreeNode* root = nullptr;
};

// Nodes a full tree of the given depth needs: 1 + 8 + ... + 8^depth.
constexpr uint32_t octreeNodesForDepth(uint32_t depth)
{
    return depth == 0 ? 1u : 1u + 8u * octreeNodesForDepth(depth - 1);
}
