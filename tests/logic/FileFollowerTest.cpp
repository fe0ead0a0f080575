#include "logic/FileFollower.h"

#include "logic/StatisticsError.h"
#include "logic/StatisticsLoad.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the window shows of a file: its points (the figure's bits and the figure text) and the
// three texts beneath, or the error of its load.
struct Shown {
    std::vector<std::pair<std::uint64_t, std::string>> points;
    std::string texts;
    bool operator==(const Shown&) const = default;
};

void AppendPoints(Shown& shown, const ReducedFile& reduced)
{
    for (std::size_t i = 0; i < reduced.lines.count(); ++i) {
        if (const std::optional<double> figure = reduced.figure(i))
            shown.points.emplace_back(std::bit_cast<std::uint64_t>(*figure), reduced.lines.line(i));
    }
}

std::string TextsOf(const LoadOutcome& outcome)
{
    return outcome.texts.average + "|" + outcome.texts.total + "|" + outcome.texts.days;
}

// A fresh load of the file as it stands.
Shown FreshLoad(const std::filesystem::path& file)
{
    Shown shown;
    try {
        const ReducedFile reduced = LoadReducedFile(file, ',');
        AppendPoints(shown, reduced);
        shown.texts = TextsOf(FinishLoad(reduced.lines, reduced.figures, ','));
    } catch (const StatisticsError& e) {
        shown = {{}, std::string("error: ") + e.what()};
    }
    return shown;
}

// The follower and what it has shown; failures are collected as the window reports them.
struct Follow {
    explicit Follow(const std::filesystem::path& file) : follower(file, ',')
    {
        apply(follower.readAgain());
    }
    void apply(const FileFollower::Update& update)
    {
        if (update.change == FileFollower::Change::Nothing)
            return;
        if (update.change == FileFollower::Change::ReadAgain)
            shown.points.clear();
        AppendPoints(shown, update.lines);
        shown.texts = TextsOf(update.outcome);
    }
    void poll(bool quiet)
    {
        try {
            apply(follower.poll(quiet));
        } catch (const StatisticsError& e) {
            errors.emplace_back(e.what());
        }
    }

    FileFollower follower;
    Shown shown;
    std::vector<std::string> errors;
};

void Append(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

void Replace(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

constexpr const char* FirstLines = "01.03 $12345678901234567890 10.5\r\n02.03 $12345678901234567890 20\r\n";

// Writer scripts against a followed file. After every step the follower looks once, as on a
// watcher's signal; at the end it looks again once the file has been quiet, and then shows what a
// fresh load of the final file shows.
TEST(FileFollower, EveryWriterScriptEndsAsAFreshLoadOfTheFinalFile)
{
    using Step = std::function<void(const std::filesystem::path&)>;
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const auto append = [](std::string bytes) { return Step([=](const auto& file) { Append(file, bytes); }); };
    std::vector<Step> byteByByte;
    for (const char byte : std::string("03.03 $12345678901234567890 7.25\r\n04.03 $12345678901234567890 x\n"))
        byteByByte.push_back(append(std::string(1, byte)));
    const Case cases[] = {
        {"whole_lines", {append("03.03 $12345678901234567890 30\r\n"), append("04.03 $12345678901234567890 40\r\n")}},
        {"byte_by_byte", byteByByte},
        {"final_line_without_a_break", {append("03.03 $12345678901234567890 3"), append("0.75")}},
        {"cr_and_lf_in_two_writes", {append("03.03 $12345678901234567890 30\r"), append("\n\n04.03 $12345678901234567890 4\r")}},
        {"truncated_to_zero_then_written_anew",
         {[](const auto& file) { Replace(file, ""); }, append("05.03 $12345678901234567890 5\n")}},
        {"truncated_then_written_past_the_old_size",
         {[](const auto& file) { Replace(file, std::string(FirstLines) + "06.03 $12345678901234567890 6\n"); }}},
        {"rewritten_in_place_at_the_same_size",
         {[](const auto& file) { Replace(file, "01.03 $12345678901234567890 99.5\r\n02.03 $12345678901234567890 77\r\n"); }}},
        {"replaced_by_rename",
         {[](const auto& file) {
             const auto saved = file.parent_path() / "saved.tmp";
             Replace(saved, "07.03 $12345678901234567890 70\n");
             std::filesystem::rename(saved, file);
         }}},
        {"deleted_then_created_again",
         {[](const auto& file) { std::filesystem::remove(file); }, append("08.03 $12345678901234567890 8\n")}},
        {"a_nul_ends_the_text", {append(std::string("09.03 $12345678901234567890 9\n\0\n", 33)), append("10.03 $12345678901234567890 10\n")}},
        {"blank_lines_only", {append("\r\n\r\n   \n")}},
        {"permission_taken_away_and_given_back",
         {[](const auto& file) { ::chmod(file.c_str(), 0); }, append("11.03 $12345678901234567890 11\n"),
          [](const auto& file) { ::chmod(file.c_str(), 0644); }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory directory;
        const auto file = directory.write("followed.txt", FirstLines);
        Follow follow(file);
        for (const Step& step : c.steps) {
            step(file);
            follow.poll(false);
        }
        follow.poll(false);
        follow.poll(true);
        EXPECT_EQ(follow.shown, FreshLoad(file));
        // Only a reader that the permissions stop is told, once.
        const bool stopped = std::string(c.name).starts_with("permission") && ::geteuid() != 0;
        EXPECT_EQ(follow.errors.size(), stopped ? 1u : 0u);
    }
}

// Only the new bytes are read, with a few before them to see that the file is the one followed.
TEST(FileFollower, ReadsOnlyTheNewBytes)
{
    TemporaryDirectory directory;
    std::string lines;
    for (int i = 0; i < 1000; ++i)
        lines += "01.03 $12345678901234567890 " + std::to_string(i) + "\n";
    const auto file = directory.write("followed.txt", lines);
    Follow follow(file);
    const std::uint64_t afterLoad = follow.follower.bytesRead();
    const std::string added = "02.03 $12345678901234567890 1\n";
    Append(file, added);
    follow.poll(false);
    EXPECT_LE(follow.follower.bytesRead() - afterLoad, added.size() + 16);
    follow.poll(false);
    EXPECT_LE(follow.follower.bytesRead() - afterLoad, added.size() + 16) << "nothing new, nothing read";
    EXPECT_EQ(follow.shown, FreshLoad(file));
}

// A file grown past the line store is reported once, and what the chart shows stays.
TEST(FileFollower, AFileGrowingPastTheLineStoreIsReportedOnceAndChangesNothing)
{
    TemporaryDirectory directory;
    const auto file = directory.write("followed.txt", FirstLines);
    Follow follow(file);
    const Shown before = follow.shown;
    ASSERT_EQ(::truncate(file.c_str(), 0x80000000LL), 0);
    follow.poll(false);
    follow.poll(true);
    ASSERT_EQ(::truncate(file.c_str(), 0x80001000LL), 0);
    follow.poll(false);
    EXPECT_EQ(follow.errors, std::vector<std::string>{"Text exceeds memo capacity"});
    EXPECT_EQ(follow.shown, before);
}

// Random appends (whole lines and pieces of lines), truncations and renames, each quiet period
// ending with what a fresh load shows.
TEST(FileFollower, RandomWritersEndEachQuietPeriodAsAFreshLoad)
{
    const std::string pieces[] = {"01.03 $12345678901234567890 ", "12", ".5", "\r", "\n", "\r\n", "x", " ", "-3e1", "$", "short\n"};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        TemporaryDirectory directory;
        const auto file = directory.write("followed.txt", FirstLines);
        Follow follow(file);
        for (int period = 0; period < 8; ++period) {
            for (int step = static_cast<int>(random() % 12); step >= 0; --step) {
                switch (random() % 16) {
                case 0:
                    // A watcher tells of a truncation as it happens, before the writer goes on.
                    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
                    follow.poll(false);
                    break;
                case 1: {
                    const auto saved = directory.path() / "saved.tmp";
                    Replace(saved, FirstLines);
                    std::filesystem::rename(saved, file);
                    break;
                }
                default:
                    Append(file, pieces[random() % std::size(pieces)]);
                }
                if (random() % 2)
                    follow.poll(false);
            }
            follow.poll(false);
            follow.poll(true);
            // A file that loads with an error (no days left) leaves the chart as it was.
            const Shown fresh = FreshLoad(file);
            if (!fresh.texts.starts_with("error: ")) {
                ASSERT_EQ(follow.shown, fresh) << "period " << period;
            }
        }
    }
}

}  // namespace
