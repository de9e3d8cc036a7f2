// A small scene written by a test into a fresh temporary Windows directory:
// one bright 64 x 64 texture and a pool of additive, texture-mapped shaders.
#pragma once

#include <string>

// Writes "###morva!_data###/caustics.kvd" and the files it names under a new
// temporary directory and returns that directory, or an empty string when a
// file cannot be written. shaderCount 0 writes a shader pool file that loads
// but holds no shader.
std::string writeFixtureScene(int shaderCount);
