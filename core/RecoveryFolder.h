#pragma once

#include "core/EntryList.h"
#include "core/FileDescriptor.h"
#include "core/PrivateFolder.h"
#include "core/TextCharset.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A copy of a list kept against a crash or a slip, and what its notes say of it.
struct RecoveryCopy {
    // The name without its folder or ending; the copy is <name>.srt, its notes <name>.info.
    std::string name;
    // When the copy was last written, in seconds since 1970.
    std::int64_t writtenAt = 0;
    // The same in nanoseconds, which orders copies written within one second.
    std::int64_t writtenAtNanoseconds = 0;
    int entries = 0;
    // The first entry's first line, in UTF-8.
    std::string firstLine;
    // The file the list came from; empty for a list typed from scratch.
    std::string source;
    // The list's character set.
    std::string charset;
};

// The folder of recovery copies: each a list as readRecoveryCopy() gives it back, beside a short
// text of notes. The folder and the files are the user's alone (0700, 0600), and only files of
// ours (isOurFile) in a folder of the user's own are written, read or removed: a folder that is
// not one is never used, and a link, another user's file or a file with another name that
// stands in it is left alone.
class RecoveryFolder {
public:
    static constexpr int kKeptNewest = 10;
    static constexpr std::int64_t kKeptSeconds = 7 * 24 * 3600;

    // $XDG_STATE_HOME/vantrel/recovery, or ~/.local/state/vantrel/recovery; empty when neither
    // variable holds an absolute folder.
    static std::string location(const char* stateHome, const char* home);
    static std::string locationFromEnvironment();

    explicit RecoveryFolder(std::string path) : m_path(std::move(path)) {}
    const std::string& path() const { return m_path; }
    std::string copyFile(const std::string& name) const { return m_path + '/' + name + ".srt"; }

    // Makes the folder and the folders above it that are missing. False when it cannot be used.
    bool prepare() const;
    // A name no other copy has, made of the time and the process.
    std::string newName(std::int64_t now);
    // Writes the list, while it stays at `version`, as the copy called `name`, with its notes.
    // Where something that is not a file of ours stands under the copy's name or its notes', it
    // is left alone, and the copy goes under a fresh name instead of `name`, whose files of ours
    // go. Returns the name the copy was written under; none, leaving the copy as it was, when the
    // list changed meanwhile. Raises IoError, also when the folder is not one of the user's own.
    std::optional<std::string> write(const std::string& name, const EntryList& list,
                                     std::uint64_t version, const TextCharset& charset,
                                     const std::string& source);
    void remove(const std::string& name) const;
    // The copy called `name`, open for reading from its start, when it is a file of ours in a
    // folder of the user's own. Raises IoError: "File access denied" for anything else.
    Fd openCopy(const std::string& name) const;
    // The copies, newest first; none in a folder that is not one of the user's own. What the
    // notes say is taken only from notes of ours written for the copy as it stands: without
    // such notes, the copy itself says what it holds.
    std::vector<RecoveryCopy> copies() const;
    // Removes every copy that is neither among the ten newest nor written in the last seven
    // days.
    void prune(std::int64_t now) const;

private:
    // The copy called `name` with its times, and with what it holds when `withNotes`; nothing
    // when it is not a file of ours.
    std::optional<RecoveryCopy> copyNamed(const PrivateFolder& folder, const std::string& name,
                                          bool withNotes) const;
    std::vector<RecoveryCopy> listed(bool withNotes) const;

    std::string m_path;
    // Written to by the thread that writes copies as well as by the one that names them.
    std::atomic<int> m_written{0};
};
