// Text-file helpers shared by the texture side's loaders: opening only
// regular files (a FIFO or terminal named in a data file must not stall the
// saver at start-up), and line reading with the carriage-return rule of text
// mode, so that files written with CR LF line ends read as they were meant.
#pragma once

#include <cstddef>
#include <cstdio>
#include <iosfwd>
#include <string>

// True when name exists and is a regular file (symbolic links followed).
bool isRegularFile(const char* name);

// The mode every data file (scene, pools) is opened with: its bytes as they
// are on every system. Windows' text mode would turn CR LF into LF and end
// the file at the first 0x1A byte, so one file would parse differently
// there; readLine drops the CR of a CR LF itself.
constexpr char kDataFileMode[] = "rb";

// fopen, but only for regular files; null (errno set) otherwise.
FILE* openRegularFile(const char* name, const char* mode);

// Reads one line the way fgets does into a buffer of size bytes (size >= 2):
// at most size - 1 characters, the newline kept when it fits, the rest of a
// longer line left for the next call. A carriage return right before a
// newline is dropped. False when nothing could be read (end of file or error).
bool readLine(FILE* stream, char* buffer, size_t size);

// The same for an input stream, but like istream::getline: the newline is
// consumed and not stored. False when nothing could be read.
bool readLine(std::istream& stream, char* buffer, size_t size);

// A name as a data file writes it, made into a path below directory: a name
// that is absolute, or an empty directory, leaves the name as it is.
std::string pathBelow(const std::string& directory, const char* name);
