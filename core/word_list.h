// The one lookup of a name in a space-separated list, as GL, GLX and EGL
// give their extensions: whole words only, so that a longer name that merely
// starts with the one asked for does not count.
#pragma once

// Whether the list names word exactly; a null list names nothing.
bool listsWord(const char* list, const char* word);
