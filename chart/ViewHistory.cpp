#include "chart/ViewHistory.h"

#include <algorithm>
#include <iterator>

bool continuesBurst(std::int64_t previousMs, std::int64_t nowMs)
{
    return nowMs >= previousMs && nowMs - previousMs < StepBurstGapMs;
}

ViewHistory::ViewHistory(const Viewport& start, std::size_t maxLength)
    : m_views{start}
    , m_maxLength(std::max<std::size_t>(maxLength, 1))
{
}

void ViewHistory::record(const Viewport& view, bool continuesStep)
{
    if (continuesStep && m_stepOpen) {
        m_views[m_position] = view;
        // A burst that comes back to where it began leaves no step to go back over.
        if (m_position > 0 && m_views[m_position - 1] == view) {
            m_views.pop_back();
            --m_position;
            m_stepOpen = false;
        }
        return;
    }
    if (view == current()) {
        // The step changed nothing; the next continuing input starts a step of its own.
        m_stepOpen = false;
        return;
    }
    // Room is made before anything changes, so a failed allocation leaves the history as it was.
    m_views.reserve(m_position + 2);
    m_views.resize(m_position + 1);
    m_views.push_back(view);
    ++m_position;
    if (m_views.size() > m_maxLength) {
        const std::size_t dropped = m_views.size() - m_maxLength;
        m_views.erase(m_views.begin(), std::next(m_views.begin(), std::ptrdiff_t(dropped)));
        m_position -= dropped;
    }
    m_stepOpen = true;
}

std::optional<Viewport> ViewHistory::back()
{
    if (!canGoBack())
        return std::nullopt;
    m_stepOpen = false;
    return m_views[--m_position];
}

std::optional<Viewport> ViewHistory::forward()
{
    if (!canGoForward())
        return std::nullopt;
    m_stepOpen = false;
    return m_views[++m_position];
}

void ViewSteps::begin(Input input, std::int64_t timestampMs)
{
    // A right drag is one step however slowly it moves: its press starts a new one.
    const bool sameBurst = input == m_last && (input == Input::RightDrag || continuesBurst(m_lastMs, timestampMs));
    if (!sameBurst)
        m_burstRecorded = false;
    // Only a view this burst recorded is replaced: where its first inputs changed nothing (keys
    // that moved the cursor within the view, notches at a zoom limit), the view before it is
    // another step's.
    m_nextContinues = sameBurst && m_burstRecorded;
    m_next = input;
    m_last = input;
    m_lastMs = timestampMs;
}

void ViewSteps::record(ViewHistory& history, const Viewport& view)
{
    // A view shown by going back or forward is already the history's current one, so nothing is
    // added for it.
    history.record(view, m_nextContinues);
    m_burstRecorded = m_next != Input::Single;
    if (m_next == Input::Single)
        m_last = Input::Single;
    end();
}
