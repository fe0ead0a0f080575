/*
 * Implements the summarise-file command. parseArguments turns the arguments into Options, and
 * loadLikeTheWindow reads the file, keeping points only with --points. writeResult then prints,
 * through OutputBuffer, the three summary texts converted from Windows-1251 to UTF-8, the point
 * count and, optionally, one tab-separated line per point. summariseFile catches each
 * std::exception, prints usage errors together with the usage text, and returns 1; only a
 * completed run returns 0.
 */
#include "bench/logic/SummariseFile.h"

#include "bench/logic/LoadLikeTheWindow.h"
#include "logic/Windows1251.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

constexpr std::string_view Usage = "usage: summarise-file FILE [--separator C] [--points]\n";

struct Options {
    std::string_view file;
    char decimalSeparator = '.';
    bool points = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

char parseSeparator(std::string_view text)
{
    // A digit, a sign, a space or the exponent letter as separator would make figures ambiguous.
    const bool usable = text.size() == 1 && text[0] > ' ' && text[0] < 127
        && std::string_view("0123456789+-Ee").find(text[0]) == std::string_view::npos;
    if (!usable)
        throw UsageError("The separator must be one character other than a digit, a sign, a space or E, not \""
            + std::string(text) + "\"");
    return text[0];
}

Options parseArguments(std::span<const std::string_view> arguments)
{
    Options options;
    bool haveFile = false;
    // Options and the file may come in any order, e.g. "--points FILE --separator=,".
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--points") {
            options.points = true;
        } else if (argument == "--separator") {
            // The increment consumes the next argument as the separator; if there is none, the
            // option is incomplete.
            if (++i == arguments.size())
                throw UsageError("--separator needs a character");
            options.decimalSeparator = parseSeparator(arguments[i]);
        } else if (argument.starts_with("--separator=")) {
            options.decimalSeparator = parseSeparator(argument.substr(std::strlen("--separator=")));
        } else if (argument.starts_with("-") && argument != "-") {
            throw UsageError("Unknown option \"" + std::string(argument) + "\"");
        } else if (haveFile) {
            throw UsageError("Only one file can be summarised at a time");
        } else {
            // The view points into `arguments`, which outlives the Options within summariseFile.
            options.file = argument;
            haveFile = true;
        }
    }
    if (!haveFile)
        throw UsageError("No file given");
    return options;
}

// Collects the output in one buffer and writes it in large pieces; millions of points would
// otherwise spend their time in the stream.
class OutputBuffer {
public:
    explicit OutputBuffer(std::FILE* out)
        : m_out(out)
    {
    }

    void append(std::string_view text)
    {
        m_buffer += text;
        // The buffer is written out once it reaches 1 << 20 bytes (1 MiB).
        if (m_buffer.size() >= 1 << 20)
            flush();
    }

    template<typename Number>
    void appendNumber(Number value, auto... format)
    {
        char digits[64];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, format...);
        if (error != std::errc())
            throw std::runtime_error("Cannot write a number");
        append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }

    void flush()
    {
        // fflush pushes the stdio buffer out as well, so a failing output shows up here as an
        // exception rather than being lost at exit.
        if (!m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out) != m_buffer.size())
            throw std::runtime_error(std::string("Cannot write the output: ") + std::strerror(errno));
        m_buffer.clear();
        if (std::fflush(m_out) != 0 || std::ferror(m_out))
            throw std::runtime_error(std::string("Cannot write the output: ") + std::strerror(errno));
    }

private:
    std::FILE* m_out;
    std::string m_buffer;
};

void writeResult(const LoadResult& result, bool withPoints, std::FILE* out)
{
    OutputBuffer output(out);
    // Printed in the order average, total, days, each on its own line.
    for (const std::string* text : {&result.texts.average, &result.texts.total, &result.texts.days}) {
        output.append(Windows1251ToUtf8(*text));
        output.append("\n");
    }
    output.appendNumber(result.pointCount);
    output.append("\n");
    if (withPoints) {
        // x is the index among the points, not among the file's lines, so lines without a figure
        // leave no gap.
        for (std::size_t index = 0; index < result.points.size(); ++index) {
            const LoadedPoint& point = result.points[index];
            // 17 significant digits let each double round-trip exactly, so 0.1 prints as
            // 0.10000000000000001.
            output.appendNumber(static_cast<double>(index), std::chars_format::general, 17);
            output.append("\t");
            output.appendNumber(point.y, std::chars_format::general, 17);
            output.append("\t");
            output.append(Windows1251ToUtf8(result.label(point)));
            output.append("\n");
        }
    }
    // OutputBuffer has no destructor, so anything below 1 MiB is written only by this final flush.
    output.flush();
}

}

int summariseFile(std::span<const std::string_view> arguments, std::FILE* out, std::FILE* err)
{
    try {
        const Options options = parseArguments(arguments);
        // The view is copied into a std::string, from which the path is built.
        const LoadResult result = loadLikeTheWindow(std::string(options.file), options.decimalSeparator,
                                                    options.points ? KeepPoints::All : KeepPoints::CountOnly);
        writeResult(result, options.points, out);
        return 0;
    } catch (const UsageError& e) {
        // The usage text is printed by its length, so it needs no terminating null.
        std::fprintf(err, "%s\n%.*s", e.what(), static_cast<int>(Usage.size()), Usage.data());
    } catch (const std::bad_alloc&) {
        std::fputs("Out of memory\n", err);
    } catch (const std::exception& e) {
        std::fprintf(err, "%s\n", e.what());
    }
    return 1;
}
