#pragma once
// The failure results that the file readers and writers (record, route, project and network files)
// share. Each function says which of them it gives and whether it has shown a message; success is a
// count, a version or 1, and every failure is negative, so callers test `< 0` first.

namespace ondrava {

// The file could not be opened, read or created (or there was no path or reader); nothing was read
// or written.
inline constexpr int kCannotOpen = -1;
// The file is short or damaged (or larger than a file of the program can be): nothing of it is kept.
inline constexpr int kDamaged = -4;
// Memory ran out: the object is left as the function says (most are unchanged or cleared).
inline constexpr int kNoMemory = -5;
// The file was written by a version older than this reader accepts: it is not read.
inline constexpr int kTooOld = -7;
// The file was written by a newer version of the program: it is not read.
inline constexpr int kTooNew = -8;
// The save could not be committed: the file on disk stays exactly as it was.
inline constexpr int kCommitFailed = -9;
// A route section holds a record in an older stored form that is not converted: it is not read.
inline constexpr int kOlderForm = -10;
// A name or value the file could not keep as given: nothing is written; the caller asks for another.
inline constexpr int kNameRefused = -11;

} // namespace ondrava
