#pragma once

// Asks RealtimeKit (rtkit, over the D-Bus system bus) to run the calling
// thread at real-time `priority` (rtkit makes it SCHED_RR): how a desktop user without an rtprio limit
// gets real-time scheduling. Returns the priority granted (at most the one
// asked for and rtkit's maximum), 0 when refused or when there is no rtkit.
// Blocks for the round trip (at most about a second): call it before
// playing, never while. Bounds the process's real-time CPU time as rtkit
// requires, and a thread that runs past the soft limit without a pause is
// put back to normal scheduling (SIGXCPU, unless the process handles it
// already) before the hard limit would kill the process.
int RequestRealtimeFromRtkit(int priority);
// Called by a thread that asked, before it ends: its id may be reused.
void ForgetRealtimeThread();
