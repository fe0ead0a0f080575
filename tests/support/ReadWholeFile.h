#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The whole of `file` as bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}
