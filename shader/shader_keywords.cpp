// The keyword table of the shader pool file and the words of each field.
#include "shader/shader_keywords_internal.h"

#include <cstring>

#include <GL/gl.h>
#include <GL/glext.h>  // GL_CLAMP_TO_EDGE is GL 1.2, past what some gl.h declare

// Translates between shader pool words and GL values in both directions. Parsers pass a token to
// findKeyword with the list for one field and use the returned index to fetch the GL value here;
// wordForValue goes from value back to word. The lists hold row numbers, so rows must keep the
// order of ShaderKeywordIndex. A row left out at the end would still compile, with a null word.
const ShaderKeyword kShaderKeywords[kShaderKeywordCount] = {
    {"texture", 0},
    {"nearest", GL_NEAREST},
    {"linear", GL_LINEAR},
    {"nearest_mipmap_nearest", GL_NEAREST_MIPMAP_NEAREST},
    {"nearest_mipmap_linear", GL_NEAREST_MIPMAP_LINEAR},
    {"linear_mipmap_nearest", GL_LINEAR_MIPMAP_NEAREST},
    {"linear_mipmap_linear", GL_LINEAR_MIPMAP_LINEAR},
    {"clamp", GL_CLAMP},
    {"clamp_to_edge", GL_CLAMP_TO_EDGE},
    {"repeat", GL_REPEAT},
    {"replace", GL_REPLACE},
    {"modulate", GL_MODULATE},
    {"decal", GL_DECAL},
    {"blend", GL_BLEND},
    {"blend", 0},
    {"zero", GL_ZERO},
    {"one", GL_ONE},
    {"dst_color", GL_DST_COLOR},
    {"one_minus_dst_color", GL_ONE_MINUS_DST_COLOR},
    {"src_alpha", GL_SRC_ALPHA},
    {"one_minus_src_alpha", GL_ONE_MINUS_SRC_ALPHA},
    {"dst_alpha", GL_DST_ALPHA},
    {"one_minus_dst_alpha", GL_ONE_MINUS_DST_ALPHA},
    {"src_alpha_saturate", GL_SRC_ALPHA_SATURATE},
    {"src_color", GL_SRC_COLOR},
    {"one_minus_src_color", GL_ONE_MINUS_SRC_COLOR},
    {"bool", 0},
    {"true", 0},
    {"false", 0},
    {"multitexture", 0},
    {"color", 0},
};

namespace {

const int kMinFilterIndices[] = {kWordNearest, kWordLinear, kWordNearestMipmapNearest,
                                 kWordNearestMipmapLinear, kWordLinearMipmapNearest,
                                 kWordLinearMipmapLinear};
const int kMagFilterIndices[] = {kWordNearest, kWordLinear};
const int kWrapIndices[] = {kWordClamp, kWordClampToEdge, kWordRepeat};
// Picks row 13, whose "blend" carries GL_BLEND; row 14 spells the same word with value 0 for the
// layer keyword.
const int kEnvModeIndices[] = {kWordReplace, kWordModulate, kWordDecal, kWordBlendEnv};
const int kSrcFactorIndices[] = {kWordZero, kWordOne, kWordDstColor, kWordOneMinusDstColor,
                                 kWordSrcAlpha, kWordOneMinusSrcAlpha, kWordDstAlpha,
                                 kWordOneMinusDstAlpha, kWordSrcAlphaSaturate};
const int kDstFactorIndices[] = {kWordZero, kWordOne, kWordSrcColor, kWordOneMinusSrcColor,
                                 kWordSrcAlpha, kWordOneMinusSrcAlpha, kWordDstAlpha,
                                 kWordOneMinusDstAlpha};

// Takes N from the array, so a list's count follows its contents. The result points at the array
// without copying it, so the array must outlive the list.
template <int N>
constexpr KeywordList listOf(const int (&indices)[N])
{
    return {indices, N};
}

}  // namespace

const KeywordList kMinFilterWords = listOf(kMinFilterIndices);
const KeywordList kMagFilterWords = listOf(kMagFilterIndices);
const KeywordList kWrapWords = listOf(kWrapIndices);
const KeywordList kEnvModeWords = listOf(kEnvModeIndices);
const KeywordList kSrcFactorWords = listOf(kSrcFactorIndices);
const KeywordList kDstFactorWords = listOf(kDstFactorIndices);

int findKeyword(const KeywordList& list, const char* token)
{
    for (int i = 0; i < list.count; ++i) {
        // The whole word must match, case included: "Linear" or "linear_mipmap" finds nothing.
        if (std::strcmp(kShaderKeywords[list.indices[i]].word, token) == 0)
            return list.indices[i];
    }
    return -1;
}

const char* wordForValue(const KeywordList& list, int32_t value)
{
    for (int i = 0; i < list.count; ++i) {
        // Searching just the field's list keeps shared values apart: 0 among the source factors
        // gives "zero", though "texture" also has value 0.
        if (kShaderKeywords[list.indices[i]].value == value)
            return kShaderKeywords[list.indices[i]].word;
    }
    return nullptr;
}
