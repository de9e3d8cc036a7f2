// The read end of the pipe that the termination-signal handler writes to,
// for the waits of this folder to include (poll for reading). Internal to
// platform/; -1 before the signals are caught or when no pipe could be made.
#pragma once

int terminationWakeDescriptor();
