#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

// Gives the file under `fileName` new content, written by `write` into the descriptor it is
// handed (from its start; it raises IoError on failure). Raises IoError; the old content is then
// still there, whatever stands under the name and wherever the write stopped.
//
// - A symbolic link keeps pointing where it did; the file it leads to gets the content.
// - A regular file is replaced by a complete new one: written to a temporary file in its folder,
//   synced and renamed over it, so a failed or killed save leaves the old file. The new file
//   takes over owner, group, mode bits, ACLs and extended attributes.
// - Where renaming could not keep the file as it was (more than one hard link, an owner or
//   group the new file cannot be given, a folder that takes no new file), the file is written
//   in place behind a backup copy of its old content, which is put back if the write fails.
// - A character device is written to as it is (so /dev/null works); a FIFO, a socket or a block
//   device is refused, and a folder too, with "File access denied". Nothing here ever waits on
//   what stands under the name.
// - SIGXFSZ is ignored, if nobody has taken it over, so a file size limit fails the write
//   instead of killing the process with its unsaved work.
//
// Unnamed temporary files (O_TMPFILE) are used where the filesystem has them; `Named` makes the
// named ones that other filesystems get, for tests. A new file gets `newFileMode` less the umask.
enum class TempFiles { UnnamedWhereAvailable, Named };
void saveFile(const std::string& fileName, const std::function<void(int fd)>& write,
              TempFiles kind = TempFiles::UnnamedWhereAvailable, mode_t newFileMode = 0666);

// Ignores SIGXFSZ, if nobody has taken it over, so that a file size limit fails a write instead
// of killing the process with its unsaved work. saveFile() does it itself.
void ignoreFileSizeSignal();

// Whether anything stands under the name: also a file that cannot be read, a folder or a link
// that leads nowhere.
bool nameIsTaken(const std::string& fileName);

// Writes all of `bytes` to `fd`, going on after an interruption. Raises IoError naming
// `fileName`, with ENOSPC when the file takes no more bytes without saying why.
void writeAll(int fd, std::string_view bytes, const std::string& fileName);
