#pragma once

// Starts the window as the program of its own that holds it, with the same arguments, in place of
// this process: the program installed beside this one's folder tree, or in the build tree the one
// next to this one. Returns only when it cannot be started, after one line on standard error, with
// ExitFailure's status.
int StartTheWindowProgram(char* argv[]);
