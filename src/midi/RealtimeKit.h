#pragma once

// Asks RealtimeKit (rtkit, over the D-Bus system bus) to run the calling
// thread at SCHED_FIFO `priority`: how a desktop user without an rtprio limit
// gets real-time scheduling. Returns the priority granted (at most the one
// asked for and rtkit's maximum), 0 when refused or when there is no rtkit.
// Blocks for the round trip (at most about a second): call it before
// playing, never while.
int RequestRealtimeFromRtkit(int priority);
