#pragma once

// The window and the picture are drawn by programs of their own, which load Qt; the command starts
// them in its place with the same arguments, so that it loads no Qt itself. Each program is found
// installed beside this one's folder tree, or in the build tree next to this one. These return only
// when the program cannot be started, after one line on standard error, with ExitFailure's status.

// The window's program, quellbrook-statistics-window.
int StartTheWindowProgram(char* argv[]);

// The picture's program, quellbrook-statistics-picture, for --export and --export-png.
int StartThePictureProgram(char* argv[]);
