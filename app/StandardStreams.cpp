#include "app/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

ClosedStandardStreams OccupyClosedStandardStreams()
{
    bool closed[3] = {};
    for (int stream = 0; stream < 3; ++stream)
        closed[stream] = ::fcntl(stream, F_GETFD) < 0 && errno == EBADF;
    for (int stream = 0; stream < 3; ++stream) {
        if (!closed[stream])
            continue;
        // Not closed on exec: the window's and the picture's programs, which the command starts in
        // its place, find the numbers taken too. The lower streams are open by now, so the lowest
        // free number is this one; where it is not, the copy puts /dev/null there all the same.
        const int opened = ::open("/dev/null", stream == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != stream) {
            ::dup2(opened, stream);
            ::close(opened);
        }
    }
    return {closed[0], closed[1], closed[2]};
}
