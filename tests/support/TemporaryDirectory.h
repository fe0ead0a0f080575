#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

// A fresh directory of its own under the system's temporary folder, removed with everything in
// it when the object goes. Throws std::runtime_error when it cannot be made or written to.
class TemporaryDirectory {
public:
    TemporaryDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quellbrook-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("Cannot make a temporary directory from " + pattern);
        m_path = pattern;
    }
    ~TemporaryDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Writes `bytes` as the whole of file `name` in the directory and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path file = m_path / name;
        std::ofstream stream(file, std::ios::binary);
        stream << bytes;
        stream.close();
        if (!stream)
            throw std::runtime_error("Cannot write " + file.string());
        return file;
    }

private:
    std::filesystem::path m_path;
};
