// The registry of every layer ever added to a shader.
#include "shader/layer_registry.h"

#include <new>

#include "core/cexception.h"
#include "core/startup_order.h"
#include "shader/shader_layer.h"

MORVA_STARTUP(MORVA_ORDER_LAYER_REGISTRY) LayerRegistry layerRegistry;

LayerRegistry::~LayerRegistry() { deleteLayersAfter(0); }

void LayerRegistry::forgetConfigured()
{
    for (Node* node = head; node != nullptr; node = node->next) {
        ShaderLayer* layer = node->layer;
        if (layer->kind() == kTextureLayerKind)
            static_cast<TextureLayer*>(layer)->configured = false;
        else if (layer->kind() == kMultitextureLayerKind)
            static_cast<MultitextureLayer*>(layer)->configured = false;
    }
}

// Append a layer once only: duplicates are not checked, and each node deletes its layer.
void LayerRegistry::append(ShaderLayer* layer)
{
    Node* node = guarded(new (std::nothrow) Node{layer, nullptr});
    if (tail != nullptr)
        tail->next = node;
    else
        head = node;
    tail = node;
    ++count;
}

void LayerRegistry::deleteLayersAfter(uint32_t keep)
{
    // This also covers the empty list, and ensures the walk below never steps past the tail.
    if (keep >= count)
        return;
    // With 5 layers and keep 2, last ends on the second node and node on the third, so three are
    // deleted. With keep 0, last stays null and the list becomes empty.
    Node* last = nullptr;  // the last node kept
    Node* node = head;
    for (uint32_t i = 0; i < keep; ++i) {
        last = node;
        node = node->next;
    }
    while (node != nullptr) {
        // Read before the node is deleted, as its link is gone afterwards.
        Node* next = node->next;
        delete node->layer;
        delete node;
        node = next;
    }
    if (last != nullptr)
        last->next = nullptr;
    else
        head = nullptr;
    // The tail must move back too, or the next append would write through a deleted node.
    tail = last;
    count = keep;
}
