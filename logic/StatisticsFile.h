#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>

// The system calls a read of a statistics file makes, each replaceable so that a test can change
// the file between two of them. Each returns -1 and sets errno on a failure, as the system's do.
struct ReadingSystemCalls {
    ssize_t (*readAt)(int file, void* buffer, size_t count, off_t offset);
    int (*status)(int file, struct stat* status);
};
const ReadingSystemCalls& SystemReadingCalls();

// A statistics file opened for reading its bytes. Opening refuses what cannot be read as a regular
// file, and a file larger than the line store holds, before anything is read. Every failure is a
// StatisticsError whose text the user is shown: "Cannot open file "<full path>". <reason>", or
// "Text exceeds memo capacity". Other programs may go on reading and writing the file while it is
// open: read() reads it as one version of its text, whatever a writer does meanwhile.
class StatisticsFile {
public:
    explicit StatisticsFile(const std::filesystem::path& file, const ReadingSystemCalls& calls = SystemReadingCalls());
    ~StatisticsFile();
    StatisticsFile(const StatisticsFile&) = delete;
    StatisticsFile& operator=(const StatisticsFile&) = delete;

    // Which file it is: another file given the same name (a save by rename) has another.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const Identity&) const = default;
    };
    Identity identity() const { return m_identity; }

    // When the file's bytes and its status last changed, in nanoseconds since the epoch.
    struct Times {
        std::int64_t modifiedNs = 0;
        std::int64_t changedNs = 0;
        bool operator==(const Times&) const = default;
    };

    // One reading of the file from its start, which read() hands to its reader. What the reader
    // takes through readAt() is checked afterwards to be the file's text as it stood at one moment.
    class Version {
    public:
        // The file's size when this reading began: what the reading takes.
        std::size_t size() const { return m_size; }
        Times times() const { return m_times; }
        // Reads `count` bytes from `offset` into `buffer`. Safe to call from several threads at once.
        void readAt(char* buffer, std::size_t count, std::size_t offset) const;
        // Whether the file holds more than size() bytes now: a writer is appending to it. The load
        // then reads the file as it stood when this reading began, and leaves out an unfinished last
        // line, which its writer was in the middle of.
        bool grew() const;

    private:
        friend class StatisticsFile;
        // The first reading takes the file as it stood when it was opened; a reading again, as it
        // stands when that reading begins.
        Version(const StatisticsFile& file, bool first);

        // A range read, and the checksum of the bytes it gave.
        struct Taken {
            std::size_t offset = 0;
            std::size_t count = 0;
            std::uint64_t checksum = 0;
        };

        const StatisticsFile& m_file;
        std::size_t m_size = 0;
        Times m_times;
        // Whether the file changed so lately, when this reading began, that a change within the same
        // tick of the kernel's clock could leave its times as they are (file systems stamp times at
        // the tick, and older kernels do so even just after the times were read).
        bool m_changedLately = false;
        mutable std::mutex m_mutex;
        mutable std::vector<Taken> m_taken;
    };

    // Calls read(version) and returns what it returns, where the bytes the reader took are those of
    // one version of the file: the file did not change while it was read, or a writer only appended
    // to it, or it changed without changing those bytes. Where the file became shorter or its bytes
    // changed under the reader (a rewrite in place), the reading starts again from the start, up to
    // twice; then the file is refused: "The file changed while it was being read". A file whose
    // times did not move costs nothing more than its reading. The reader may be called more than
    // once, and what it throws goes to the caller.
    template<typename Read>
    auto read(Read&& read) const -> std::invoke_result_t<Read&, const Version&>
    {
        for (int reading = 0;; ++reading) {
            const Version version(*this, reading == 0);
            try {
                auto result = read(std::as_const(version));
                if (holds(version))
                    return result;
            } catch (const Changed&) {
            }
            if (reading == ReadingsBeforeRefusal - 1)
                refuseAsChanged();
        }
    }

    static constexpr int ReadingsBeforeRefusal = 3;

private:
    // Thrown inside a reading where the file turned out shorter than when the reading began.
    struct Changed { };

    struct stat status() const;
    // Whether what `version`'s reader took is still the file's text.
    bool holds(const Version& version) const;
    [[noreturn]] void refuseAsChanged() const;

    std::filesystem::path m_file;
    const ReadingSystemCalls& m_calls;
    int m_fd = -1;
    Identity m_identity;
    struct stat m_opened { };
};
