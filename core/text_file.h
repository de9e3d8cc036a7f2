// Text-file helpers shared by the scene's loaders: opening only regular
// files, and line reading with the carriage-return rule of text mode, so
// that files written with CR LF line ends read as they were meant.
//
// A name is opened without waiting and only then judged, by the descriptor
// it gave: a FIFO, device or directory named in a data file, or swapped in
// for a file at any moment (between a look at the name and its opening
// included), is refused at once instead of stalling the thread that opens
// it, and with it the start-up that joins that thread.
#pragma once

#include <cstddef>
#include <cstdio>
#include <iosfwd>
#include <string>

// The mode every data file (scene, pools) is opened with: its bytes as they
// are on every system. Windows' text mode would turn CR LF into LF and end
// the file at the first 0x1A byte, so one file would parse differently
// there; readLine drops the CR of a CR LF itself.
constexpr char kDataFileMode[] = "rb";

// fopen for reading, but only for regular files (symbolic links followed):
// null, with errno set, for anything else or a name that cannot be opened.
// The mode is fopen's ("r", "rb", "rt").
FILE* openRegularFile(const char* name, const char* mode);

// The first `limit` bytes of a regular file (all of a shorter one), read
// through openRegularFile; false for anything else or a failed read.
bool readRegularFileStart(const char* name, std::string& text, size_t limit);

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
