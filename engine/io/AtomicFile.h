// Whole-file reads and crash-safe whole-file writes (temporary file, flush to disk, rename).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace knead {

// Replaces the file at `path` with `bytes` so that a crash or power cut at any moment leaves
// either the old file or the new one whole: the bytes go to a fresh temporary file in the same
// folder ("<path>.tmp.XXXXXX"), are flushed to disk, renamed over `path`, and the folder entry
// is flushed too. A new file is readable by the owner only; a replaced file keeps its
// permission bits. On failure the target is untouched, the temporary file is removed, and
// `error` (when given) says what failed; returns whether the new contents are in place.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error);

// The whole contents of the file at `path`, or nothing when it cannot be opened or read
// (then `error`, when given, says why).
std::optional<std::string> ReadFile(const std::string& path, std::string* error = nullptr);

// Opens one of the game's own files for writing, with open(2) `flags` and `mode`, without
// following a symbolic link in its place: a link there would make the game create, append to
// or cut short whatever it points at, outside the data folder. Returns the descriptor, or -1
// with `error` (when given) saying why; a link is named as such.
int OpenOwnFile(const std::string& path, int flags, unsigned mode, std::string* error);

// Removes temporary files that an interrupted WriteFileAtomic(path, ...) left behind. Only call
// it when no other writer of `path` can be running. Returns how many files it removed.
int RemoveStaleTempFiles(const std::string& path);

}  // namespace knead
