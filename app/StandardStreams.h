#pragma once

// The standard streams a program was started without. A descriptor opened later (the statistics
// file, the temporary file of a picture, Qt's event descriptors) takes the lowest free number:
// were 1 or 2 free, a picture meant for standard output, or a failure's line, would be written
// into it.

struct ClosedStandardStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Notes which of descriptors 0, 1 and 2 are closed and opens /dev/null on each of them, so that
// nothing opened later can take their numbers. Called first in main(), before anything opens a
// descriptor; a program that writes to a stream that was closed says so itself (for standard
// output, "Bad file descriptor").
ClosedStandardStreams OccupyClosedStandardStreams();
