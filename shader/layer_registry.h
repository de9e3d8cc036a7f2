// LayerRegistry: the one owner of every shader layer. Shaders only hold
// references, and copies of shaders share layers, so no shader may delete
// one; the registry deletes them all at program end instead.
#pragma once

#include <cstdint>

class ShaderLayer;

class LayerRegistry {
public:
    LayerRegistry() = default;
    LayerRegistry(const LayerRegistry&) = delete;
    LayerRegistry& operator=(const LayerRegistry&) = delete;
    // Deletes every layer through its virtual destructor, then the nodes.
    ~LayerRegistry();

    // Takes ownership of a heap layer; it stays until the registry dies.
    void append(ShaderLayer* layer);

    // Deletes the layers appended after the first `keep` ones. For programs
    // that load many pools in one process (fuzzing, tests) once no shader
    // refers to those layers any more; the saver itself never calls it.
    void deleteLayersAfter(uint32_t keep);

    // A new context has none of the layers' texture set-ups: every texture
    // and multitexture layer sends its whole set-up again on its next apply.
    void forgetConfigured();

    struct Node {
        ShaderLayer* layer;
        Node* next;
    };

    uint32_t count = 0;
    Node* head = nullptr;
    Node* tail = nullptr;
};

extern LayerRegistry layerRegistry;
