#pragma once

#include "logic/DayOfLine.h"
#include "logic/EarningsSummary.h"
#include "logic/StatisticsFile.h"
#include "logic/WorkingLines.h"
#include "memory/HugePageArray.h"
#include "memory/LargeSizes.h"

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>


// A statistics file read whole: every line reduced to its figure text by the record rule, the
// blank ones left out (after the record rule a line is blank exactly when it is empty), and every
// line's figure read once, in the lines' order. A figure is NaN where the line's figure text is no
// number: ReadFigure never gives NaN, so nothing else reads as that. Where the load was asked for
// them, `days` holds every line's day (DayOfLine(), NoDay where it has none); else it is empty.
struct ReducedFile {
    WorkingLines lines;
    HugePageArray<double> figures;
    HugePageArray<DayNumber> days;

    std::optional<double> figure(std::size_t index) const
    {
        const double value = figures[index];
        return std::isnan(value) ? std::nullopt : std::optional<double>(value);
    }
};

// The one load of a statistics file, for the window and the command line alike. Opens the file as
// StatisticsFile does (the same errors), reads one version of it (StatisticsFile::read()) as it stood
// when the reading began (when a writer appended to it meanwhile, without the line it was in the
// middle of), splits it into lines, applies the
// record rule and reads every figure. A large file is cut into chunks of about `chunkBytes` (0: one
// chunk per processor, none under ThreadedLoadChunkBytes of memory/LargeSizes.h), read and reduced
// on as many threads as there are processors; the result is the same byte for byte whatever the
// chunks. A failure on any thread reaches the caller, and nothing is returned. The lines' days are
// read only where `days` asks for them: the summary has no use for them.
enum class LineDays { Skip, Read };
ReducedFile LoadReducedFile(const std::filesystem::path& file, char decimalSeparator, std::size_t chunkBytes = 0,
                            LineDays days = LineDays::Skip);
// The same for a file opened already: one version of it as it stands now.
ReducedFile LoadReducedFile(const StatisticsFile& file, char decimalSeparator, std::size_t chunkBytes = 0,
                            LineDays days = LineDays::Skip);
// The same within a reading of the file that its caller has begun, for a caller that reads more of
// the same version.
ReducedFile LoadReducedFile(const StatisticsFile::Version& version, char decimalSeparator, std::size_t chunkBytes = 0,
                            LineDays days = LineDays::Skip);

// The load of the lines whose day (DayOfLine()) lies in `days`, exactly as LoadReducedFile() loads a
// file holding just those lines: a line without a day is left out.
ReducedFile LoadReducedFileWithin(const std::filesystem::path& file, DayRange days, char decimalSeparator,
                                  std::size_t chunkBytes = 0);

// The load of a text already in memory, `text`'s first `size` bytes, which the lines keep: as
// LoadReducedFile() loads a file holding that text, on the calling thread.
ReducedFile ReduceText(HugePageBuffer text, std::size_t size, char decimalSeparator, LineDays days = LineDays::Skip);

struct LoadOutcome {
    EarningsSummary summary;
    SummaryLines texts;
    // Of the summary's lines, those whose figure is at or above the goal it was asked about.
    std::size_t atOrAboveGoal = 0;
};
// The load's closing step, for the reduced `lines` and their `figures`: the running total of the
// figures, added in the lines' order from 0 by AddFigure(), then the summary over the lines and its
// texts. Throws StatisticsError when no line is left.
LoadOutcome FinishLoad(const WorkingLines& lines, std::span<const double> figures, char decimalSeparator);

// The summary of a statistics file, exactly as FinishLoad() gives it for LoadReducedFile() (or, with
// `days`, for LoadReducedFileWithin()), for a caller that shows only the summary: the file is read
// in windows of `windowBytes` into one buffer a thread, and its lines are not kept. A large file is
// cut into chunks as LoadReducedFile() cuts it, each summarised on a thread of its own. The same
// errors, the same reading of one version of a file that a writer changes meanwhile. With a `goal`,
// the lines whose figure is at or above it are counted too.
LoadOutcome SummariseStatisticsFile(const std::filesystem::path& file, char decimalSeparator,
                                    std::optional<DayRange> days = std::nullopt, std::optional<double> goal = std::nullopt,
                                    std::size_t windowBytes = SummaryWindowBytes, std::size_t chunkBytes = 0);

// The same for a file opened already: one version of it as it stands now.
LoadOutcome SummariseStatisticsFile(const StatisticsFile& file, char decimalSeparator,
                                    std::optional<DayRange> days = std::nullopt, std::optional<double> goal = std::nullopt,
                                    std::size_t windowBytes = SummaryWindowBytes, std::size_t chunkBytes = 0);

