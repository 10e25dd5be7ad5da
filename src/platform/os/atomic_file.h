// atomic_file.h - a file replaced whole or not at all.
//
// What a writer puts in a stream takes the place of the file at a path in
// one step: it goes to a new file in the target's folder, reaches the disk,
// and only then is renamed over the target. A reader of the path sees the
// old file or the new one, never a part of either, whatever happens on the
// way: a full disk, a crash, or the program stopped by a signal.
#pragma once

#include <cstdio>      // FILE
#include <functional>  // the writer
#include <string>      // paths, bytes and error texts

// Puts the file's contents into `stream`; false, with `error`, when it
// cannot. It need not flush: the caller does, and reports a failed flush.
using StreamWriter = std::function<bool(FILE* stream, std::string& error)>;

// Writes what `write` gives to `path` whole or not at all, as a regular file
// and nothing else. A symbolic link is followed to the file it names, which
// gets the contents while the link stays. The new file takes the old one's
// permission bits (and owner and group, where the process may keep them); a
// new name gets what any new file gets. In a folder whose permissions
// forbid a new file, an existing file that may be written is written in
// place instead, its contents made first and its room reserved, so that
// only the disk can fail it.
//
// Refused, touching nothing: a path that holds anything but a regular file
// ("not a regular file (a folder)", "... (a FIFO)", ...), a dangling link,
// a path through something that is not a folder ("not a folder") or
// through one that is missing ("no such folder"). On any failure what was
// at the path stays as it was, no new file is left behind, and `error`
// says why.
//
// SIGINT, SIGTERM, SIGHUP and SIGQUIT, unless ignored or blocked already,
// abandon the write, as cp and rsync do: the new file is removed, the path
// keeps what it had, and the signal is then let through, also while the
// disk holds up a sync (the sync goes on in a process of its own, which
// the signal does not wait for). With a handler that returns, the result is
// false, "interrupted by a signal (...)". A signal that has come by the
// time the new file takes the path's place (the rename itself included:
// the two are exchanged, and exchanged back) still abandons it, where the
// file system can exchange two names; one that comes after is let through
// once the new file is in place; one
// during a write in place is let through once the bytes are written, as
// the old contents are gone by then. A write past the file size limit
// fails like any other; its SIGXFSZ is taken back.
bool ReplaceFile(const std::string& path, const StreamWriter& write, std::string& error);

// What `write` gives, in memory.
bool WriteToMemory(const StreamWriter& write, std::string& bytes, std::string& error);
