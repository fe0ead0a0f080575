// The one writer of every picture: what it replaces, where links lead it, and that a failure at
// any step leaves the old file as it was and nothing beside it.
#include "output/OutputFile.h"

#include "tests/support/ReadWholeFile.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What a folder holds: each name with its kind and a regular file's bytes.
std::vector<std::string> Listing(const fs::path& folder)
{
    // Entries are sorted because directory_iterator yields them in no set order; a link's line
    // shows its target without following it, so a changed link also shows.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::string line = entry.path().filename().string();
        if (entry.is_symlink())
            line += " -> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            line += ": " + ReadWholeFile(entry.path());
        names.push_back(line);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The message expected for a system failure: the quoted path, then strerror's text for the error.
std::string ReasonOf(const fs::path& out, int error)
{
    return "Cannot write file \"" + out.string() + "\". " + std::strerror(error);
}

// Only the permission, setuid, setgid and sticky bits; the stat result is not checked, so a
// missing file reads as mode 0 from the zeroed struct.
int Mode(const fs::path& file)
{
    struct stat status {};
    ::stat(file.c_str(), &status);
    return static_cast<int>(status.st_mode & 07777);
}

TEST(OutputFile, AFailureAtAnyStepLeavesTheOldFileAndNothingBeside)
{
    using Calls = OutputSystemCalls;
    // Each row swaps one call of the OutputSystemCalls seam for one that fails with a chosen
    // errno, and names the error the thrown message must report.
    const struct {
        const char* step;
        void (*breakStep)(Calls&);
        int error;
    } steps[] = {
        {"temporary creation", [](Calls& c) { c.openUnnamed = [](int) { return errno = EMFILE, -1; }; }, EMFILE},
        {"named temporary creation",
         [](Calls& c) {
             // The named temporary is only tried after the unnamed one is refused as unsupported,
             // so both are broken and the named one's EDQUOT is the error reported.
             c.openUnnamed = [](int) { return errno = EOPNOTSUPP, -1; };
             c.openNamed = [](int, const char*) { return errno = EDQUOT, -1; };
         },
         EDQUOT},
        {"naming the temporary", [](Calls& c) { c.link = [](int, int, const char*) { return errno = EMLINK, -1; }; }, EMLINK},
        {"write", [](Calls& c) { c.write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; }; }, ENOSPC},
        {"sync", [](Calls& c) { c.syncData = [](int) { return errno = EIO, -1; }; }, EIO},
        {"rename", [](Calls& c) { c.rename = [](int, const char*, const char*, unsigned) { return errno = EXDEV, -1; }; }, EXDEV},
        {"folder sync", [](Calls& c) { c.syncFolder = [](int) { return errno = EIO, -1; }; }, EIO},
    };
    // Each step fails once on the way to an unnamed temporary and once to a named one, replacing a
    // file and making a new one.
    for (const bool unnamed : {true, false}) {
        // Every step runs against an existing file, whose bytes and mode must survive, and against
        // a missing one, which must stay missing.
        for (const bool replacing : {true, false}) {
            for (const auto& step : steps) {
                // A named temporary has its name from the start.
                if (!unnamed && step.breakStep == steps[2].breakStep)
                    continue;
                // The trace names the step and both flags, so a failure among the 26 runs (14
                // unnamed, 12 named without the naming step) points to its run.
                SCOPED_TRACE(std::string(step.step) + (unnamed ? ", unnamed" : ", named") + (replacing ? ", replacing" : ", new"));
                // A fresh folder for each run, so nothing one run leaves behind can hide in the
                // next.
                TemporaryDirectory directory;
                const fs::path out = directory.path() / "chart.png";
                if (replacing) {
                    directory.write("chart.png", "old");
                    ::chmod(out.c_str(), 0640);
                }
                const std::vector<std::string> before = Listing(directory.path());
                // Starts from the real calls and breaks only what the row and the unnamed flag
                // ask, so every other step really runs.
                Calls calls = SystemOutputCalls();
                // Refusing the unnamed open with EOPNOTSUPP steers the write onto a named
                // temporary.
                if (!unnamed)
                    calls.openUnnamed = [](int) { return errno = EOPNOTSUPP, -1; };
                step.breakStep(calls);
                try {
                    WriteOutputFile(out, "new", {}, calls);
                    // Reaching here means the broken step went unnoticed.
                    ADD_FAILURE() << "written";
                } catch (const OutputError& e) {
                    EXPECT_EQ(e.reason(), OutputError::Reason::System);
                    EXPECT_EQ(std::string(e.what()), ReasonOf(out, step.error));
                }
                // The listing, bytes included, must match exactly: no leftover temporary and no
                // replaced file.
                EXPECT_EQ(Listing(directory.path()), before);
                if (replacing) {
                    // The mode set before the write still reads 0640, so the old file itself is
                    // the one still there.
                    EXPECT_EQ(Mode(out), 0640);
                }
            }
        }
    }
}

TEST(OutputFile, AReplacedFileKeepsItsModeAndOwner)
{
    // Both the unnamed and the named temporary route must carry the old mode, and as root the old
    // owner, over to the new file.
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        OutputSystemCalls calls = SystemOutputCalls();
        if (!unnamed)
            calls.openUnnamed = [](int) { return errno = EOPNOTSUPP, -1; };
        TemporaryDirectory directory;
        const fs::path out = directory.write("chart.png", "old");
        ::chmod(out.c_str(), 0604);
        // Where the user may set the owner (as root), a file of another user stays that user's.
        const bool root = ::geteuid() == 0;
        if (root) {
            // 65534 serves only as a user id other than root's 0.
            ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
        }
        WriteOutputFile(out, "new", {}, calls);
        // Only chart.png is left, holding the new bytes, so the temporary took its place and
        // nothing stayed beside it.
        EXPECT_EQ(Listing(directory.path()), std::vector<std::string>{"chart.png: new"});
        EXPECT_EQ(Mode(out), 0604);
        if (root) {
            struct stat status {};
            ::stat(out.c_str(), &status);
            EXPECT_EQ(status.st_uid, 65534u);
            EXPECT_EQ(status.st_gid, 65534u);
        }
    }
}

TEST(OutputFile, AStickyFolderSaysWhyItRefuses)
{
    // chown to other users and switching the effective user both need root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "files and folders of another user are made as root; not tried";
    // The rename fails as the kernel fails it for a user the sticky bit holds back; root itself is
    // never held back, so the failure is the seam's.
    OutputSystemCalls calls = SystemOutputCalls();
    calls.rename = [](int, const char*, const char*, unsigned) { return errno = EPERM, -1; };
    // A non-root user id, the other user throughout this test.
    const uid_t other = 65534;
    // Only the first row has the shape the sticky bit refuses, a file and folder both of another
    // user, so only it is reported as OwnerOnlyFolder; the others keep the plain system error,
    // while systemError is EPERM in every row.
    const struct {
        const char* row;
        bool sticky;
        uid_t folderOwner;
        uid_t fileOwner;
        OutputError::Reason reason;
    } cases[] = {
        {"another user's file in another user's sticky folder", true, other, other, OutputError::Reason::OwnerOnlyFolder},
        {"a file of the folder's owner", true, 0, other, OutputError::Reason::System},
        {"the user's own file", true, other, 0, OutputError::Reason::System},
        {"a folder without the sticky bit", false, other, other, OutputError::Reason::System},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        TemporaryDirectory directory;
        const fs::path out = directory.write("shared.png", "old");
        ASSERT_EQ(::chown(out.c_str(), c.fileOwner, c.fileOwner), 0);
        ASSERT_EQ(::chown(directory.path().c_str(), c.folderOwner, c.folderOwner), 0);
        // 01777 is a folder writable by all with the sticky bit; 0777 is the same without it.
        ASSERT_EQ(::chmod(directory.path().c_str(), c.sticky ? 01777 : 0777), 0);
        try {
            WriteOutputFile(out, "new", {}, calls);
            ADD_FAILURE() << "written";
        } catch (const OutputError& e) {
            EXPECT_EQ(e.reason(), c.reason);
            EXPECT_EQ(e.systemError(), EPERM);
            // The System reason carries strerror's text; OwnerOnlyFolder says why in words of its
            // own.
            EXPECT_EQ(std::string(e.what()), c.reason == OutputError::Reason::System
                                                 ? ReasonOf(out, EPERM)
                                                 : "Cannot write file \"" + out.string()
                                                       + "\". It is in a folder where only its owner may replace it");
        }
        // However the refusal is reported, the old bytes stay and no temporary is left.
        EXPECT_EQ(Listing(directory.path()), std::vector<std::string>{"shared.png: old"});
    }

    // A user the bit holds back is refused when the target is checked, before anything is drawn.
    TemporaryDirectory directory;
    const fs::path out = directory.write("shared.png", "old");
    ASSERT_EQ(::chmod(out.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(directory.path().c_str(), 01777), 0);
    // The file and folder are root's, the file writable by all, so only the sticky folder stands
    // in the way of the other user the effective id switches to.
    ASSERT_EQ(::seteuid(other), 0);
    std::optional<OutputError::Reason> refused;
    try {
        CheckOutputTarget(out, {});
    } catch (const OutputError& e) {
        refused = e.reason();
    }
    // Root is restored before any expectation, since the catch above keeps the check's throw from
    // skipping this line.
    ASSERT_EQ(::seteuid(0), 0);
    EXPECT_EQ(refused, OutputError::Reason::OwnerOnlyFolder);
}

TEST(OutputFile, LinksAreFollowedAsTheShellFollowsThem)
{
    TemporaryDirectory directory;
    const fs::path& d = directory.path();
    const fs::path statistics = directory.write("stats.txt", "1 $ 2\n");
    // The statistics file is protected by its identity, so every name that leads to it, through
    // links or not, must be refused.
    const std::vector<FileIdentity> protectedFiles{*IdentityOfFile(statistics)};
    fs::create_directory(d / "sub");
    directory.write("sub/old.png", "old");
    fs::create_symlink("sub/old.png", d / "to-old.png");
    fs::create_symlink("to-old.png", d / "to-link.png");
    // dangling.png points to a file not yet made in an existing folder; into-missing.png points
    // into a folder that does not exist.
    fs::create_symlink("sub/new.png", d / "dangling.png");
    fs::create_symlink("nowhere/new.png", d / "into-missing.png");
    // loop-a.png and loop-b.png point at each other, so following them never ends and ELOOP is
    // reported.
    fs::create_symlink("loop-b.png", d / "loop-a.png");
    fs::create_symlink("loop-a.png", d / "loop-b.png");
    fs::create_symlink("stats.txt", d / "to-stats.png");
    // A relative link resolves from its own folder, so up.png in sub reaches stats.txt through
    // "..".
    fs::create_symlink("../stats.txt", d / "sub" / "up.png");
    const struct {
        const char* row;
        const char* out;
        std::optional<OutputError::Reason> refused;
        int error;
        const char* written;  // The file that holds the picture afterwards.
    } cases[] = {
        {"a link's file is replaced", "to-old.png", {}, 0, "sub/old.png"},
        {"through a link to a link", "to-link.png", {}, 0, "sub/old.png"},
        {"a dangling link gets its file", "dangling.png", {}, 0, "sub/new.png"},
        {"a link into a missing folder", "into-missing.png", OutputError::Reason::System, ENOENT, nullptr},
        {"a loop", "loop-a.png", OutputError::Reason::System, ELOOP, nullptr},
        {"a link to the statistics file", "to-stats.png", OutputError::Reason::IsProtected, 0, nullptr},
        {"a relative link from another folder", "sub/up.png", OutputError::Reason::IsProtected, 0, nullptr},
        {"the statistics file itself", "stats.txt", OutputError::Reason::IsProtected, 0, nullptr},
        {"a folder", "sub", OutputError::Reason::NotARegularFile, 0, nullptr},
    };
    // The rows share one folder, so each compares against listings taken just before it; a file an
    // earlier row wrote is part of the next row's before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        std::vector<std::string> before = Listing(d);
        const std::vector<std::string> subBefore = Listing(d / "sub");
        try {
            WriteOutputFile(d / c.out, "picture", protectedFiles);
            // A row that expects a refusal fails here if the write went through.
            EXPECT_FALSE(c.refused) << "written";
        } catch (const OutputError& e) {
            EXPECT_EQ(std::optional(e.reason()), c.refused) << e.what();
            if (c.error != 0) {
                EXPECT_EQ(e.systemError(), c.error);
            }
        }
        // Every link is left as it was; only the file written changes.
        EXPECT_EQ(Listing(d), before);
        // For a refused row, sub must be untouched too, since a link can lead a target there.
        if (c.written != nullptr) {
            EXPECT_EQ(ReadWholeFile(d / c.written), "picture");
        } else {
            EXPECT_EQ(Listing(d / "sub"), subBefore);
        }
    }
    // After all rows, the protected statistics bytes are unchanged.
    EXPECT_EQ(ReadWholeFile(statistics), "1 $ 2\n");
}

// What the file behind a descriptor holds, deleted or not, read through a descriptor of its own.
std::string ReadThrough(int fd)
{
    // Opening /proc/self/fd/N reaches the file even after its name is deleted, and reads it from
    // the start whatever the descriptor's offset.
    return ReadWholeFile("/proc/self/fd/" + std::to_string(fd));
}

TEST(OutputFile, AnOwnDescriptorIsWrittenThroughAtItsOffset)
{
    using Reason = OutputError::Reason;
    // What the descriptor was opened on, as a shell's redirection would have opened it.
    enum class Opened { ForWriting, ForAppending, ADeletedFile, ForReading, APipe, ATerminal, TheStatisticsFile, Nothing };
    // Each row names a descriptor through one of the per-process descriptor folders, directly or
    // through a link in the test folder, and says whether the picture goes through it or how it is
    // refused.
    const struct {
        const char* row;
        Opened opened;
        const char* name;  // %d is the descriptor; "link:" makes link.png a link to the rest.
        std::optional<Reason> refused;
        int error;
    } cases[] = {
        {"/proc/self/fd, opened as > opens it", Opened::ForWriting, "/proc/self/fd/%d", {}, 0},
        {"/dev/fd, opened as >> opens it", Opened::ForAppending, "/dev/fd/%d", {}, 0},
        {"/proc/thread-self/fd", Opened::ForWriting, "/proc/thread-self/fd/%d", {}, 0},
        {"a link to /proc/self/fd", Opened::ForWriting, "link:/proc/self/fd/%d", {}, 0},
        {"a link to /dev/fd, opened as >> opens it", Opened::ForAppending, "link:/dev/fd/%d", {}, 0},
        {"a file deleted since it was opened", Opened::ADeletedFile, "link:/proc/self/fd/%d", {}, 0},
        {"a pipe", Opened::APipe, "/proc/self/fd/%d", Reason::NotARegularFile, 0},
        {"a pipe through a link", Opened::APipe, "link:/dev/fd/%d", Reason::NotARegularFile, 0},
        {"a terminal", Opened::ATerminal, "/dev/fd/%d", Reason::NotARegularFile, 0},
        {"a file open only for reading", Opened::ForReading, "/dev/fd/%d", Reason::System, EBADF},
        {"the statistics file, opened as >> opens it", Opened::TheStatisticsFile, "link:/proc/self/fd/%d", Reason::IsProtected, 0},
        {"a descriptor that is not open", Opened::Nothing, "/proc/self/fd/%d", Reason::System, EBADF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        TemporaryDirectory directory;
        const fs::path& d = directory.path();
        const fs::path statistics = directory.write("stats.txt", "1 $ 2\n");
        const std::vector<FileIdentity> protectedFiles{*IdentityOfFile(statistics)};
        const fs::path log = directory.write("log.bin", "header\n");
        int fd = -1;
        int pipeEnds[2] = {-1, -1};
        switch (c.opened) {
        case Opened::ForWriting:
        case Opened::ADeletedFile:
            // Opened without O_APPEND and moved to the end, past the 7 bytes of "header\n", so the
            // picture must land at that offset and not over the header.
            fd = ::open(log.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_EQ(::lseek(fd, 0, SEEK_END), 7);
            if (c.opened == Opened::ADeletedFile)
                fs::remove(log);
            break;
        case Opened::ForAppending:
            fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            break;
        case Opened::ForReading:
            fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
            break;
        case Opened::APipe:
            // Non-blocking, so the read after the write attempt returns -1 at once instead of
            // waiting when nothing was written.
            ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK), 0);
            fd = pipeEnds[1];
            break;
        case Opened::ATerminal:
            // A pseudo-terminal stands for a terminal; where none can be opened the row is left
            // out rather than failed.
            fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) {
                std::fprintf(stderr, "No terminal can be opened here (%s): the row is not tried.\n", std::strerror(errno));
                continue;
            }
            break;
        case Opened::TheStatisticsFile:
            fd = ::open(statistics.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            break;
        case Opened::Nothing:
            // A number just given back, so nothing has it.
            fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            ::close(fd);
            break;
        }
        // Every row reaching here holds a number, open or, for Nothing, just closed.
        ASSERT_GE(fd, 0);
        std::string name = c.name;
        // The "link:" prefix is stripped, and the rest becomes the target of link.png in the test
        // folder.
        const bool throughLink = name.starts_with("link:");
        if (throughLink)
            name.erase(0, 5);
        char descriptorName[64];
        // The name holds exactly one %d, filled with the descriptor: descriptor 5 gives
        // /proc/self/fd/5.
        std::snprintf(descriptorName, sizeof descriptorName, name.c_str(), fd);
        fs::path out = descriptorName;
        if (throughLink) {
            fs::create_symlink(out, d / "link.png");
            out = d / "link.png";
        }
        // The names in the folder, and where each link leads; the file written through changes.
        const auto names = [&] {
            std::vector<std::string> listing = Listing(d);
            for (std::string& line : listing)
                if (line.starts_with("log.bin: "))
                    line = "log.bin";
            return listing;
        };
        const std::vector<std::string> before = names();

        // Each row is first only checked and then written, and both must give the same verdict
        // with the path as given in the error.
        for (const bool checkOnly : {true, false}) {
            SCOPED_TRACE(checkOnly ? "checked" : "written");
            try {
                if (checkOnly)
                    CheckOutputTarget(out, protectedFiles);
                else
                    WriteOutputFile(out, "picture", protectedFiles);
                EXPECT_FALSE(c.refused) << "not refused";
            } catch (const OutputError& e) {
                EXPECT_EQ(std::optional(e.reason()), c.refused) << e.what();
                // Rows without a system error list 0, so a refusal of another kind must carry
                // systemError 0.
                EXPECT_EQ(e.systemError(), c.error) << e.what();
                // The error names the path as given, not where a link or the descriptor leads.
                EXPECT_EQ(e.target(), out);
            }
        }
        // Nothing is renamed over, made or left beside: the name a deleted file had stays free.
        EXPECT_EQ(names(), before);
        EXPECT_EQ(ReadWholeFile(statistics), "1 $ 2\n");
        switch (c.opened) {
        case Opened::ForWriting:
        case Opened::ForAppending:
        case Opened::ADeletedFile:
            // What the shell writes next follows the picture in the same file.
            ASSERT_EQ(::write(fd, "footer\n", 7), 7);
            EXPECT_EQ(ReadThrough(fd), "header\npicturefooter\n");
            break;
        case Opened::ForReading:
            // Refused with EBADF, the read-only descriptor's file still holds just the header.
            EXPECT_EQ(ReadThrough(fd), "header\n");
            break;
        case Opened::APipe: {
            char byte = 0;
            // An empty non-blocking pipe read returns -1, showing nothing went into the pipe.
            EXPECT_EQ(::read(pipeEnds[0], &byte, 1), -1) << "the pipe was written into";
            ::close(pipeEnds[0]);
            break;
        }
        case Opened::ATerminal:
        case Opened::TheStatisticsFile:
        case Opened::Nothing:
            break;
        }
        // The Nothing row's descriptor was closed already, and a second close could hit a number
        // handed out since.
        if (c.opened != Opened::Nothing)
            ::close(fd);
    }
}

TEST(OutputFile, EveryLegalNameCanBeWritten)
{
    TemporaryDirectory directory;
    // 251 bytes plus ".png" make 255, the longest single name; one more byte makes 256, which must
    // fail with ENAMETOOLONG.
    const std::string longest = std::string(251, 'n') + ".png";
    WriteOutputFile(directory.path() / longest, "picture", {});
    EXPECT_EQ(ReadWholeFile(directory.path() / longest), "picture");
    // Replacing under the longest name works too and leaves only it, so no temporary stays beside
    // it.
    WriteOutputFile(directory.path() / longest, "again", {});
    EXPECT_EQ(Listing(directory.path()), std::vector<std::string>{longest + ": again"});
    try {
        WriteOutputFile(directory.path() / ("n" + longest), "picture", {});
        ADD_FAILURE() << "a name of 256 bytes was written";
    } catch (const OutputError& e) {
        EXPECT_EQ(e.systemError(), ENAMETOOLONG);
    }
}

TEST(OutputFile, TargetsAreCheckedBeforeAnythingIsDrawn)
{
    TemporaryDirectory directory;
    const fs::path input = directory.write("stats.txt", "1 $ 2\n");
    const std::vector<FileIdentity> protectedFiles{*IdentityOfFile(input)};
    const fs::path other = directory.write("other.png", "x");
    fs::create_symlink("stats.txt", directory.path() / "link.png");
    ::mkfifo((directory.path() / "fifo.png").c_str(), 0600);
    using Reason = OutputError::Reason;
    // Each target with the refusal CheckOutputTarget must give, or none; a fifo, a folder and a
    // device all count as not regular files, and a path through a missing folder is a system
    // error.
    const std::pair<fs::path, std::optional<Reason>> cases[] = {
        {directory.path() / "new.png", std::nullopt},
        {other, std::nullopt},
        {input, Reason::IsProtected},
        {directory.path() / "." / "stats.txt", Reason::IsProtected},
        {directory.path() / "link.png", Reason::IsProtected},
        {directory.path() / "fifo.png", Reason::NotARegularFile},
        {directory.path(), Reason::NotARegularFile},
        {"/dev/null", Reason::NotARegularFile},
        {directory.path() / "missing" / "new.png", Reason::System},
    };
    for (const auto& [out, expected] : cases) {
        SCOPED_TRACE(out.string());
        std::optional<Reason> refused;
        try {
            // CheckOutputTarget returns true only for other.png, the one allowed target that
            // exists already; new.png, not yet made, gives false.
            EXPECT_EQ(CheckOutputTarget(out, protectedFiles), out == other);
        } catch (const OutputError& e) {
            refused = e.reason();
        }
        EXPECT_EQ(refused, expected);
    }
}

}  // namespace
