// The six built-in colour shaders.
#include "shader/builtin_shaders.h"

#include <new>

#include "core/cexception.h"
#include "core/startup_order.h"

// Built at start-up to complete the shader design; no frame draws with them.
MORVA_STARTUP(MORVA_ORDER_BUILTIN_SHADERS) BuiltinShaders builtinShaders;

namespace {

void addColor(Shader& shader, float r, float g, float b)
{
    ColorLayer* layer = guarded(new (std::nothrow) ColorLayer);
    layer->setColor(r, g, b, 0.0f);
    shader.addLayer(layer);
}

}  // namespace

BuiltinShaders::BuiltinShaders() { build(); }

void BuiltinShaders::build()
{
    if (built_)
        return;
    built_ = true;
    addColor(red, 1.0f, 0.0f, 0.0f);
    addColor(green, 0.0f, 1.0f, 0.0f);
    addColor(blue, 0.0f, 0.0f, 1.0f);
    addColor(white, 1.0f, 1.0f, 1.0f);
    addColor(grey, 0.5f, 0.5f, 0.5f);
    addColor(yellow, 1.0f, 1.0f, 0.0f);
}
