/*
 * Passes the arguments after the program name to summariseFile, writing to stdout and stderr.
 */
#include "bench/logic/SummariseFile.h"

#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return summariseFile(arguments, stdout, stderr);
}
