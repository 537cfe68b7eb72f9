#pragma once

#include "core/FileDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>

// Tells the next run whether this one ended by Exit. While the program runs, a mark of its run
// lies in the recovery folder, locked; Exit removes it. A mark that nobody holds locked is left by
// a run that was killed, crashed or lost its power; another instance running holds its own mark,
// so it never counts as one.
class RunMarker {
public:
    // Looks in `folder`, which must be the user's own (RecoveryFolder::prepare), for marks of runs
    // that did not end, removes them, and marks this run. Does nothing for an empty folder, or
    // one it cannot write in.
    explicit RunMarker(const std::string& folder);

    // When the earliest of the runs that did not end began, in nanoseconds since 1970; none when
    // every earlier run ended by end().
    std::optional<std::int64_t> unendedRunSince() const { return m_unendedSince; }

    // This run ends as it should: its mark goes. Leaving without it, as a killed run does, keeps
    // the mark, which the lock no longer guards.
    void end();

private:
    void lookForUnendedRuns();
    void markThisRun();

    std::string m_folder;
    std::string m_mark;
    Fd m_lock;
    std::optional<std::int64_t> m_unendedSince;
};
