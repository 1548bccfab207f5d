#pragma once

// SIGTERM, SIGHUP and SIGINT taken into the editor's event loop, so that it
// can write its recovery file and end cleanly: the handler only writes the
// signal's number into a pipe, whose read end the loop watches. If a second
// one comes before the program has ended (the loop is stuck), the song work
// folders are removed at once and the signal ends the program.
namespace ShutdownSignals {

// The pipe's read end (non-blocking), or -1 when no pipe can be made (the
// signals then keep their default action).
int Install();
// The number of a signal waiting in the pipe, or 0.
int Take(int fd);

} // namespace ShutdownSignals
