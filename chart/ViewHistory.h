#pragma once

#include "chart/Viewport.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Wheel notches, touchpad scrolls or pinch events that arrive less than this far apart are one
// step of the history: five quick notches go back in one press, as they felt like one zoom.
inline constexpr std::int64_t StepBurstGapMs = 300;

// Whether an input at `nowMs` continues the burst whose last input came at `previousMs` (the
// events' own timestamps, in milliseconds). A clock that went backwards starts a new step.
bool continuesBurst(std::int64_t previousMs, std::int64_t nowMs);

// The views the user has had, oldest first, with the one shown now, for going back and forward
// as a browser does. Recording a view drops the views ahead of the current one; a view equal to
// the current one is not recorded. At most `maxLength` views (at least 1) are kept, the oldest
// going first.
class ViewHistory {
public:
    static constexpr std::size_t DefaultMaxLength = 100;

    explicit ViewHistory(const Viewport& start = {}, std::size_t maxLength = DefaultMaxLength);

    // Records `view` as the one now shown. With `continuesStep`, a view recorded by the same step
    // (the previous call, with no back or forward since) is replaced rather than followed, so a
    // burst of notches is one step.
    void record(const Viewport& view, bool continuesStep = false);
    // The view to show one step back or forward, which becomes the current one; nothing at the ends.
    std::optional<Viewport> back();
    std::optional<Viewport> forward();

    bool canGoBack() const { return m_position > 0; }
    bool canGoForward() const { return m_position + 1 < m_views.size(); }
    const Viewport& current() const { return m_views[m_position]; }
    std::size_t size() const { return m_views.size(); }
    std::size_t position() const { return m_position; }

private:
    std::vector<Viewport> m_views;
    std::size_t m_position = 0;
    std::size_t m_maxLength;
    // The current view was added by the last record, which a continuing step may replace.
    bool m_stepOpen = false;
};

// Which input changes the view next, so that a burst of it (wheel notches, a touchpad's scroll, a
// pinch's events, a right drag, the keyboard cursor's keys) is one step of the history rather than
// a step a notch.
class ViewSteps {
public:
    enum class Input { Single, Wheel, TouchpadScroll, Pinch, RightDrag, CursorKeys };

    // The next change of view comes from `input`, at the event's own `timestampMs`.
    void begin(Input input, std::int64_t timestampMs);
    // That input's change is done, or did not come: the next change is a step of its own.
    void end()
    {
        m_next = Input::Single;
        m_nextContinues = false;
    }
    // A press, or the start of a pinch: what follows is a new step, however soon it comes.
    void startNew() { m_last = Input::Single; }
    // Records `view` in `history` as a step, or as the next part of the burst before it.
    void record(ViewHistory& history, const Viewport& view);

private:
    Input m_next = Input::Single;
    bool m_nextContinues = false;
    Input m_last = Input::Single;
    std::int64_t m_lastMs = 0;
    // The burst of m_last has recorded a view already.
    bool m_burstRecorded = false;
};
