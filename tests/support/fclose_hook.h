// A failing fclose for tests of what a loader does when closing its file
// fails. The hook's library defines fclose, so in a program linked with it
// every fclose call (ours and the image decoder's alike) lands here: the
// stream is always really closed, and while a FailingClose exists EOF is
// returned for the streams its predicate picks. The predicate sees the stream
// while it is still open, so it can ask which file it is.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

using StreamPredicate = std::function<bool(FILE*)>;

// Only one at a time; the hook is idle again when it goes.
class FailingClose {
public:
    explicit FailingClose(StreamPredicate picks);
    ~FailingClose();
    FailingClose(const FailingClose&) = delete;
    FailingClose& operator=(const FailingClose&) = delete;

private:
    StreamPredicate picks_;
};

// The stream of a file with this last path component, wherever it lies (for
// loaders that open their files under names of their own making).
StreamPredicate streamNamed(const std::string& baseName);

// The stream of the file at this path: the same device and inode, so another
// temporary file in the same folder never matches.
StreamPredicate streamOfFile(const std::string& path);
