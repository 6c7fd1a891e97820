// Files that appear whole or not at all: a pending file is written where its final name does not
// show it, and takes that name only when complete. One implementation per OS (posix/, win32/).
//
// Usage:
//   std::string reason;
//   std::unique_ptr<TPendingFile> file = BeginPendingFile("out/map.png", &reason);   // null: reason
//   file->WriteBytes(png);                 // a TStream; a write that fails throws TStreamError
//   if (!file->Commit(&reason)) ...        // now out/map.png holds the bytes; else nothing changed
//
// Where the file waits:
//   Linux     an unnamed file in the target's folder (O_TMPFILE), given its name when complete: a
//             process that ends at any point, even by SIGKILL, leaves nothing behind.
//   elsewhere (or a file system without unnamed files) a hidden file beside the target,
//             ".NAME.fenxtool-XXXXXXXX.tmp" (NAME cut so that the whole stays within 255 bytes),
//             created private (0600). SIGTERM, SIGINT, SIGHUP and SIGXFSZ remove it before the
//             process ends; only SIGKILL (or a crash) can leave one, recognisable by its name.
// A file-size limit (SIGXFSZ) makes the write fail (EFBIG) instead of ending the process, unless
// the signal was already ignored, which has the same effect.
//
// Replacing: the new file takes the replaced file's permission bits, and its owner and group
// where the process may give them (root may; a user may keep a group of theirs). It is a new
// file: other hard links to the replaced file keep the old content. A symbolic link under the
// target's name is replaced by the file itself, never written through (callers that mean the
// link's target pass that path).
#pragma once

#include <memory>
#include <string>

#include "platform/stream.h"

namespace fenx {

// A file being written; the TStream writes (sequential: Seek and Read are not offered) go to it.
// Destroying it without Commit discards it.
class TPendingFile : public TStream {
 public:
  // Gives the file its final name, replacing what stands there (see above); false with the
  // reason when it cannot, the file then discarded and the target as it was.
  virtual bool Commit(std::string* reason) = 0;
  // Drops the file; the target stays as it was.
  virtual void Discard() = 0;
};

// Starts a file that will take the name `path` (UTF-8). Null with the reason when no file can be
// made there: the folder is missing or not writable, or the final name is longer than the
// folder's file system allows (checked here, so that a set of outputs can be refused before any
// of them is written).
std::unique_ptr<TPendingFile> BeginPendingFile(const std::string& path, std::string* reason);

// Whether the files of the folder may be unnamed while written (Linux's O_TMPFILE) when the file
// system has them; true unless a test chose the hidden temporary names, to check that path.
void UseUnnamedPendingFiles(bool use);

}  // namespace fenx
