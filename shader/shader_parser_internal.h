// Internals of the shader pool reader: the shared line buffer, the token
// scanner over it and the four layer parsers. Shader::parse reads the lines;
// the layer parsers only continue cutting tokens from the current line.
// Internal to shader/ (and its tests).
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>

#include "shader/shader_status.h"

class Shader;

// One buffer for all parsing, made with the first Shader; a line is read up
// to and including its line feed, at most kLineBufferSize - 1 characters, and
// a longer line comes in pieces that are each handled as a line.
constexpr int kLineBufferSize = 16384;

// Separator sets: the space separates, the tab does not.
extern const char kNameSeparators[];          // " \n"
extern const char kKeywordSeparators[];       // " :,\n"
extern const char kScalarSeparators[];        // ", \n"
extern const char kUnitColorSeparators[];     // "<> ,\n"
extern const char kColorLineSeparators[];     // "<>, \n"

// Creates the line buffer if it does not exist yet.
void ensureLineBuffer();

// Reads the next line (or piece) into the line buffer, CR LF read as LF, and
// starts tokenising it from its first character. `first`, unless EOF, is a
// character already taken from the stream that begins the line. False when
// nothing could be read (end of file or a read error).
bool readLine(FILE* stream, int first = EOF);
// Reads one character, CR LF read as LF; EOF at the end.
int readChar(FILE* stream);

// Cuts the next token of the current line: skips characters of `separators`,
// takes the run outside them and terminates it. Continues where the previous
// scan stopped, whatever set that scan used; null when the line has no more.
char* nextToken(const char* separators);

// Decimal integer at the start of a token (sign and digits; 0 without
// digits), saturated to the 32-bit range.
int32_t parseInteger(const char* token);
// Decimal floating-point number at the start of a token; 0 without one.
float parseFloat(char* token);

// The layer parsers: kShaderOk after adding a layer, kShaderUnknownParameter
// for a word outside its list, kShaderParameterCount for a missing
// parameter. `log` is passed along and not written.
ShaderPoolStatus parseTextureLayer(Shader& shader, std::ostream* log);
ShaderPoolStatus parseMultitextureLayer(Shader& shader, std::ostream* log);
ShaderPoolStatus parseBlendLayer(Shader& shader, std::ostream* log);
ShaderPoolStatus parseColorLayer(Shader& shader, std::ostream* log);
