// The shader pool reader: the shared line buffer and its token scanner, the
// grammar of one shader (Shader::parse) and the four layer parsers.
//
// The reader is line- and token-oriented at once: names and layers are read
// a line at a time and cut into tokens, while the search for a shader's
// opening brace reads character by character across lines.
//
// Sections:
//   Separators and parameter readers
//   The shared line buffer and token scanner
//   The four layer parsers
//   One shader (Shader::parse)
#include "shader/shader_parser_internal.h"

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/cexception.h"
#include "shader/shader.h"
#include "shader/shader_keywords_internal.h"
#include "shader/shader_pool.h"

// ---- Separators and parameter readers ------------------------------------

const char kNameSeparators[] = " \n";
const char kKeywordSeparators[] = " :,\n";
const char kScalarSeparators[] = ", \n";
const char kUnitColorSeparators[] = "<> ,\n";
const char kColorLineSeparators[] = "<>, \n";

namespace {

char* sharedLine = nullptr;  // kLineBufferSize bytes, lives until the process ends
char* scanPosition = nullptr;  // where the next token scan of the line starts

// Multitexture layers beyond the units that shader application tracks are
// refused rather than half applied.
constexpr int32_t kMaxUnitCount = static_cast<int32_t>(kTrackedTextureUnits);

bool isSeparator(char c, const char* separators)
{
    return c != '\0' && std::strchr(separators, c) != nullptr;
}

// Length of the decimal number at the start of s: sign, digits, fraction,
// exponent. 0 when s does not start with one.
size_t decimalPrefixLength(const char* s)
{
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-')
        ++i;
    size_t digits = 0;
    while (s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (s[i] == '.') {
        ++i;
        while (s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (s[i] == 'e' || s[i] == 'E') {
        size_t j = i + 1;
        if (s[j] == '+' || s[j] == '-')
            ++j;
        if (s[j] >= '0' && s[j] <= '9') {
            while (s[j] >= '0' && s[j] <= '9')
                ++j;
            i = j;
        }
    }
    return i;
}

// One parameter word from `list`: 5 when the line has no more tokens, 4 when
// the token is not in the list, else 0 with the word's GL value.
ShaderPoolStatus readWord(const KeywordList& list, int32_t& value)
{
    const char* token = nextToken(kScalarSeparators);
    if (token == nullptr)
        return kShaderParameterCount;
    const int index = findKeyword(list, token);
    if (index < 0)
        return kShaderUnknownParameter;
    value = kShaderKeywords[index].value;
    return kShaderOk;
}

ShaderPoolStatus readInteger(int32_t& value)
{
    const char* token = nextToken(kScalarSeparators);
    if (token == nullptr)
        return kShaderParameterCount;
    value = parseInteger(token);
    return kShaderOk;
}

ShaderPoolStatus readColor(const char* separators, float color[4])
{
    for (int i = 0; i < 4; ++i) {
        char* token = nextToken(separators);
        if (token == nullptr)
            return kShaderParameterCount;
        color[i] = parseFloat(token);
    }
    return kShaderOk;
}

// The ten tokens of a texture line after its keyword, or of one unit of a
// multitexture line: index, min and mag filter, wrap s and t, environment
// mode and colour. Fields are stored as they are read.
template <typename TextureSettings>
ShaderPoolStatus readTextureParameters(TextureSettings& t)
{
    ShaderPoolStatus status = readInteger(t.textureIndex);
    if (status == kShaderOk)
        status = readWord(kMinFilterWords, t.minFilter);
    if (status == kShaderOk)
        status = readWord(kMagFilterWords, t.magFilter);
    if (status == kShaderOk)
        status = readWord(kWrapWords, t.wrapS);
    if (status == kShaderOk)
        status = readWord(kWrapWords, t.wrapT);
    if (status == kShaderOk)
        status = readWord(kEnvModeWords, t.envMode);
    if (status == kShaderOk)
        status = readColor(kUnitColorSeparators, t.envColor);
    return status;
}

// A body ends at the first line whose first token holds a '}': the line
// from its start up to the first terminator, which is the first token's end.
bool closesBody() { return std::strchr(sharedLine, '}') != nullptr; }

// The name is the name line up to its first space or line feed, even when
// that is its first character.
const char* takeName()
{
    const size_t length = std::strcspn(sharedLine, kNameSeparators);
    if (sharedLine[length] != '\0') {
        sharedLine[length] = '\0';
        scanPosition = sharedLine + length + 1;
    } else {
        scanPosition = sharedLine + length;
    }
    return sharedLine;
}

ShaderPoolStatus closingStatus(const Shader& shader)
{
    return shader.layerCount != 0 ? kShaderOk : kShaderEmptyWarning;
}

// Runs out of lines inside a body: a read error, or the end of the file,
// where what the line buffer still holds decides.
ShaderPoolStatus endOfLines(FILE* stream, const Shader& shader)
{
    if (!std::feof(stream))
        return kShaderReadError;
    return closesBody() ? closingStatus(shader) : kShaderMissingCloseBrace;
}

}  // namespace

// ---- The shared line buffer and token scanner ----------------------------

void ensureLineBuffer()
{
    if (sharedLine != nullptr)
        return;
    sharedLine = guarded(new (std::nothrow) char[kLineBufferSize]);
    sharedLine[0] = '\0';
    scanPosition = sharedLine;
}

int readChar(FILE* stream)
{
    const int c = std::getc(stream);
    if (c != '\r')
        return c;
    // Text mode: a carriage return before a line feed is dropped.
    const int next = std::getc(stream);
    if (next == '\n')
        return '\n';
    if (next != EOF)
        std::ungetc(next, stream);
    return '\r';
}

bool readLine(FILE* stream, int first)
{
    ensureLineBuffer();
    int length = 0;
    int c = first != EOF ? first : readChar(stream);
    while (c != EOF) {
        sharedLine[length++] = static_cast<char>(c);
        if (c == '\n' || length == kLineBufferSize - 1)
            break;
        c = readChar(stream);
    }
    // At the end of the file the buffer keeps the last line: the closing
    // test after the last line looks at it.
    if (length == 0)
        return false;
    sharedLine[length] = '\0';
    scanPosition = sharedLine;
    return !std::ferror(stream);
}

char* nextToken(const char* separators)
{
    char* p = scanPosition;
    while (isSeparator(*p, separators))
        ++p;
    if (*p == '\0') {
        scanPosition = p;
        return nullptr;
    }
    char* token = p;
    while (*p != '\0' && !isSeparator(*p, separators))
        ++p;
    if (*p != '\0') {
        *p = '\0';
        scanPosition = p + 1;
    } else {
        // The token ends the line: later scans find nothing, never the
        // bytes after the terminator.
        scanPosition = p;
    }
    return token;
}

int32_t parseInteger(const char* token)
{
    const char* p = token;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        if (value > INT64_C(1) << 32)
            value = INT64_C(1) << 32;  // saturated below
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

float parseFloat(char* token)
{
    const size_t length = decimalPrefixLength(token);
    if (length == 0)
        return 0.0f;
    // strtod alone would also take hexadecimal, "inf" and "nan".
    const char saved = token[length];
    token[length] = '\0';
    const double value = std::strtod(token, nullptr);
    token[length] = saved;
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

// ---- The four layer parsers ----------------------------------------------

ShaderPoolStatus parseTextureLayer(Shader& shader, std::ostream*)
{
    TextureLayer parsed;
    const ShaderPoolStatus status = readTextureParameters(parsed);
    if (status != kShaderOk)
        return status;
    shader.addLayer(guarded(new (std::nothrow) TextureLayer(parsed)));
    return kShaderOk;
}

ShaderPoolStatus parseMultitextureLayer(Shader& shader, std::ostream*)
{
    int32_t n = 0;
    ShaderPoolStatus status = readInteger(n);
    if (status != kShaderOk)
        return status;
    if (n < 0 || n > kMaxUnitCount)
        return kShaderUnknownParameter;
    std::unique_ptr<MultitextureLayer> layer(guarded(new (std::nothrow) MultitextureLayer));
    layer->setUnitCount(static_cast<uint32_t>(n));
    for (uint32_t i = 0; i < layer->unitCount; ++i) {
        status = readTextureParameters(layer->units[i]);
        if (status != kShaderOk)
            return status;
    }
    shader.addLayer(layer.release());
    return kShaderOk;
}

ShaderPoolStatus parseBlendLayer(Shader& shader, std::ostream*)
{
    int32_t src = 0;
    int32_t dst = 0;
    ShaderPoolStatus status = readWord(kSrcFactorWords, src);
    if (status == kShaderOk)
        status = readWord(kDstFactorWords, dst);
    if (status != kShaderOk)
        return status;
    BlendLayer* layer = guarded(new (std::nothrow) BlendLayer);
    layer->srcFactor = src;
    layer->dstFactor = dst;
    shader.addLayer(layer);
    return kShaderOk;
}

ShaderPoolStatus parseColorLayer(Shader& shader, std::ostream*)
{
    float color[4];
    const ShaderPoolStatus status = readColor(kColorLineSeparators, color);
    if (status != kShaderOk)
        return status;
    ColorLayer* layer = guarded(new (std::nothrow) ColorLayer);
    layer->setColor(color[0], color[1], color[2], color[3]);
    shader.addLayer(layer);
    return kShaderOk;
}

// ---- One shader (Shader::parse) ------------------------------------------

namespace {

// The four layer keywords, each with its parser and the shader flag a
// layer of that kind sets; a multitexture layer counts as texturing.
struct LayerKeyword {
    int word;  // index into kShaderKeywords
    ShaderPoolStatus (*parse)(Shader&, std::ostream*);
    bool Shader::*flag;
};

const LayerKeyword kLayerKeywords[] = {
    {kWordTexture, parseTextureLayer, &Shader::usesTexture},
    {kWordMultitexture, parseMultitextureLayer, &Shader::usesTexture},
    {kWordBlend, parseBlendLayer, &Shader::usesBlend},
    {kWordColor, parseColorLayer, &Shader::usesColor},
};

const LayerKeyword* findLayerKeyword(const char* token)
{
    for (const LayerKeyword& layer : kLayerKeywords)
        if (std::strcmp(token, kShaderKeywords[layer.word].word) == 0)
            return &layer;
    return nullptr;
}

}  // namespace

ShaderPoolStatus Shader::parse(FILE* stream, std::ostream* log)
{
    // The name line: the name is its first word, the rest (a '{' included)
    // is ignored.
    if (!readLine(stream))
        return kShaderNothingToLoad;
    name.assign(takeName());

    int c = readChar(stream);
    while (c != EOF && c != '{')
        c = readChar(stream);
    if (c == EOF)
        return std::ferror(stream) ? kShaderReadError : kShaderMissingOpenBrace;

    // The first body line starts at the first character after the brace
    // that is neither a space nor a line feed, on the brace's line or later.
    do
        c = readChar(stream);
    while (c == ' ' || c == '\n');
    if (c == EOF || !readLine(stream, c))
        return endOfLines(stream, *this);

    for (;;) {
        const char* keyword = nextToken(kKeywordSeparators);
        if (keyword != nullptr) {
            // A first word that is no layer keyword is ignored with its line.
            if (const LayerKeyword* layer = findLayerKeyword(keyword)) {
                const ShaderPoolStatus status = layer->parse(*this, log);
                if (status != kShaderOk)
                    return status;
                this->*layer->flag = true;
            }
            if (closesBody())
                return closingStatus(*this);
        }
        if (!readLine(stream))
            return endOfLines(stream, *this);
    }
}
