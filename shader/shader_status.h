// The statuses of reading shaders (ShaderPool::load, Shader::parse), as one
// list: each status's name, its code and the text its log line shows.
// Positive codes are errors that stop loading; negative ones are warnings
// that are logged while loading goes on.
#pragma once

#include <cstddef>

// X(name, code, text)
#define MORVA_SHADER_POOL_STATUSES(X)                                                         \
    X(kShaderOk, 0, "ok")                                                                     \
    /* end of file before a shader's '{' */                                                   \
    X(kShaderMissingOpenBrace, 1, "error: missing '{'")                                       \
    /* end of file inside a body */                                                           \
    X(kShaderMissingCloseBrace, 2, "error: missing '}'")                                      \
    /* a line cannot be read before the end of file */                                        \
    X(kShaderReadError, 3, "error: read error")                                               \
    /* a word outside the ones allowed at its place */                                        \
    X(kShaderUnknownParameter, 4, "error: unknown parameter")                                 \
    /* a layer line ends before all its parameters */                                         \
    X(kShaderParameterCount, 5, "error: incorrect number of parameters")                      \
    X(kShaderCannotOpen, 6, "error: cannot open file")                                        \
    /* replaces whatever would have been returned */                                          \
    X(kShaderCannotClose, 7, "error: cannot close file")                                      \
    /* has a text; the loader never returns it */                                             \
    X(kShaderWriteError, 8, "error: write error")                                             \
    /* a body closed without a layer */                                                       \
    X(kShaderEmptyWarning, -1, "warning: empty shader")                                       \
    /* a shader's first line cannot be read */                                                \
    X(kShaderNothingToLoad, -2, "warning: nothing to load")

enum ShaderPoolStatus : int {
#define MORVA_SHADER_POOL_STATUS_VALUE(name, code, text) name = code,
    MORVA_SHADER_POOL_STATUSES(MORVA_SHADER_POOL_STATUS_VALUE)
#undef MORVA_SHADER_POOL_STATUS_VALUE
};

struct ShaderPoolStatusText {
    ShaderPoolStatus code;
    const char* text;
};

constexpr ShaderPoolStatusText kShaderPoolStatusTexts[] = {
#define MORVA_SHADER_POOL_STATUS_TEXT(name, code, text) {name, text},
    MORVA_SHADER_POOL_STATUSES(MORVA_SHADER_POOL_STATUS_TEXT)
#undef MORVA_SHADER_POOL_STATUS_TEXT
};

constexpr size_t kShaderPoolStatusCount = sizeof kShaderPoolStatusTexts / sizeof kShaderPoolStatusTexts[0];
