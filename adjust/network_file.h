#pragma once
// What the ".lev" and ".con" files share beyond the point file they start with: how their records
// are scrambled, and which names they cannot keep.
//
// A name run (12 bytes) is XORed with the version's mask and reversed from version 62 and stored
// plain below it, as the point records' names are. A number is reversed always (big-endian on disk)
// and XORed from version 62.

#include <cstddef>
#include <vector>

class CPointFile;

namespace ondrava {

void ScrambleNameRun(unsigned char* bytes, int version);
void ScrambleNumber(unsigned char* bytes, std::size_t size, int version);
bool AllBytesAre(const unsigned char* bytes, std::size_t count, unsigned char value);

// A section or station name that would end a network file where it starts a record: the loaders stop
// at a record whose first stored byte is 0 or whose stored bytes 4-7 are all 0xFF. At version 116
// these are a name whose 12th byte is 0xBF ("水准点东北部": 部 is B2 BF) and a name with "@@@@" at
// bytes 4-7. `name` is the 12-byte field as held in memory.
bool NameEndsNetworkFile(const char* name, int version);

// Writes a network file whose whole image (the point file's header and slots, then the network part)
// is already built: the point file's pending save at `path` (null: its own) is replaced by `image`
// and committed atomically, so nothing reaches the disk before all of it is made. 0, or the point
// file's failure code (the old file then untouched).
int CommitNetworkImage(CPointFile& file, const char* path, int version, std::vector<unsigned char> image);

} // namespace ondrava
