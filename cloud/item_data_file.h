#pragma once
// An item's data downloaded to a file without ever being held whole.
//
// The answer of the item-data endpoint is a JSON envelope whose "result" is the item's base64 text,
// as long as the item (up to 2 GiB less one byte) and a third more. The answer goes first into a
// spool, an unnamed file in the target's folder that vanishes with the process; it is then read
// back through a parser that hands the characters of "result" to a strict base64 decoder as they are
// parsed, and the bytes go into a temporary file beside the target. Only Commit puts that file in
// place, so that whoever takes the outcome decides (a window closed meanwhile does not), and the
// target is replaced whole or not at all.

#include "cloud/cloud_data_files.h"
#include "cloud/parse_result.h"
#include "cloud/restful_result.h"
#include "platform/atomic_file.h"

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrava {

// Gives the next bytes of an answer into `buffer` (at most `size`); 0 at its end.
using AnswerSource = std::function<std::size_t(char* buffer, std::size_t size)>;
// Takes the next characters of the data text.
using DataTextSink = std::function<void(std::string_view characters)>;

// Reads an item-data answer as parseResult reads a TextResult, from `source`: the envelope's members
// into `out` (texts GBK), but the characters of its "result" text go to `data` as they are parsed and
// `out.result` stays as it was. Any other text longer than `textLimit` makes the shape wrong. Gives
// the same judgement as fromJsonString on the whole answer; `out` is read only when kRead.
JsonBodyRead ReadItemDataAnswer(const AnswerSource& source, TextResult& out, const DataTextSink& data,
                                std::size_t textLimit);

class ItemDataFile {
public:
    // The file that the data is to replace (or create), a UTF-8 path.
    explicit ItemDataFile(std::string utf8Path);
    ~ItemDataFile(); // whatever is not committed is removed
    ItemDataFile(const ItemDataFile&) = delete;
    ItemDataFile& operator=(const ItemDataFile&) = delete;

    // Makes the spool in the target's folder; false when none can be made there (nothing could be
    // saved there either).
    bool OpenSpool();
    // Adds a piece of the answer to the spool; false when it cannot be written.
    bool Spool(const char* data, std::size_t size);
    bool SpoolFailed() const { return spoolFailed_; }

    // Reads the spooled answer into `out` as ReadItemDataAnswer does, and the data it holds, decoded,
    // into a temporary file beside the target, flushed to the disk.
    JsonBodyRead ReadAnswer(TextResult& out);

    // Puts the decoded file in place of the target, or says why not: kSaved; kNoData (the answer held
    // no data text, or an empty one: nothing is written); kBadData (the text is no strict base64);
    // kCannotWrite (the spool or the file could not be written, or not renamed into place). Only the
    // first call does anything; later ones say the same. Once the answer has been read.
    DownloadSave Commit();

private:
    void Decode(std::string_view characters);

    std::string path_;
    int spool_ = -1;
    bool spoolFailed_ = false;
    StrictBase64Decoder decoder_;
    std::vector<unsigned char> bytes_; // the bytes of the piece being decoded
    AtomicFileWriter writer_;
    bool writerOpened_ = false;
    bool writeFailed_ = false;
    std::optional<DownloadSave> outcome_; // once committed
};

// Fills `out` from the answer of an item-data download whose body went into `file`, as parseResult
// fills a TextResult (its result stays empty: the data went to the file). An answer refused for its
// length gives the wrong-shape message, unless the spool failed (`file` tells it).
void parseItemDataAnswer(TextResult& out, const httplib::Result& answer, ItemDataFile& file);

} // namespace ondrava
