#pragma once

// Runs one step of a load whose failure must not stop the load. Swallowing every failure here is
// deliberate: one unreadable or unplottable line costs that line, never the rest of the file, and
// a failed blank-line removal leaves the summary to be computed from the lines that remain.
template<typename Step>
void SwallowFailures(Step&& step) noexcept
{
    try {
        step();
    } catch (...) {
    }
}
