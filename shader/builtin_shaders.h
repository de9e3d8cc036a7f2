// The six built-in colour shaders, built once at start-up: each has an empty
// name and one ColorLayer (alpha 0). The scene draws with the shader pool's
// shaders; these are plain single-colour materials for anything else, and
// nothing in the saver draws with them at run time.
#pragma once

#include "shader/shader.h"

class BuiltinShaders {
public:
    BuiltinShaders();
    // Adds the colour layers; a second call does nothing.
    void build();

    Shader red;
    Shader green;
    Shader blue;
    Shader white;
    Shader grey;
    Shader yellow;

private:
    bool built_ = false;
};

extern BuiltinShaders builtinShaders;
