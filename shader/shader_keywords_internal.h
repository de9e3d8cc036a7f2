// The vocabulary of the shader pool file: one keyword table shared by the
// reader and the layer writer, and the lists of words allowed at each place.
// Internal to shader/.
#pragma once

#include <cstdint>

struct ShaderKeyword {
    const char* word;
    int32_t value;  // GL enumerant; 0 for layer keywords and unused words
};

// Index order is part of the format's definition; 13 and 14 are the same
// word as environment mode and as layer keyword.
enum ShaderKeywordIndex {
    kWordTexture = 0,
    kWordNearest,
    kWordLinear,
    kWordNearestMipmapNearest,
    kWordNearestMipmapLinear,
    kWordLinearMipmapNearest,
    kWordLinearMipmapLinear,
    kWordClamp,
    kWordClampToEdge,
    kWordRepeat,
    kWordReplace,
    kWordModulate,
    kWordDecal,
    kWordBlendEnv,
    kWordBlend,
    kWordZero,
    kWordOne,
    kWordDstColor,
    kWordOneMinusDstColor,
    kWordSrcAlpha,
    kWordOneMinusSrcAlpha,
    kWordDstAlpha,
    kWordOneMinusDstAlpha,
    kWordSrcAlphaSaturate,
    kWordSrcColor,
    kWordOneMinusSrcColor,
    kWordBool,
    kWordTrue,
    kWordFalse,
    kWordMultitexture,
    kWordColor,
    kShaderKeywordCount
};

extern const ShaderKeyword kShaderKeywords[kShaderKeywordCount];

// The words one field accepts, as indices into kShaderKeywords.
struct KeywordList {
    const int* indices;
    int count;
};

extern const KeywordList kMinFilterWords;
extern const KeywordList kMagFilterWords;
extern const KeywordList kWrapWords;
extern const KeywordList kEnvModeWords;
extern const KeywordList kSrcFactorWords;
extern const KeywordList kDstFactorWords;

// Index of the entry of `list` whose word equals `token` byte for byte, or -1.
int findKeyword(const KeywordList& list, const char* token);
// Word of the entry of `list` whose value is `value`, or null when none has.
const char* wordForValue(const KeywordList& list, int32_t value);
