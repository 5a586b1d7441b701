#pragma once
// Sending a file into a calculator's storage memory and fetching one from it over the packet link
// (calc_link.h).
//
// Each transfer has a starting step on the user-interface thread (CalcSendFile, CalcReceiveFile:
// checks, the request, the calculator's first answer; their messages and questions go through the
// message sink) and a worker thread that moves the blocks (CalcSendFileThread,
// CalcReceiveFileThread). From its start until it reports its end (kCalcCancelled, kCalcFinished or
// kCalcFailed) the worker owns the link and the transfer's data; the window touches nothing but the
// cancel flag meanwhile. The worker shows nothing: its failure text stays in the transfer's end,
// which the window reads after Join. After Join the link is the caller's again; a cancelled or
// failed transfer leaves the calculator for the caller to end (terminate, then command "00").
//
// Nothing the calculator sends is taken on trust: a block is accepted only by an ACK, a received
// file only when its packets are numbered 1 to n under one total and its bytes add up to the size
// announced. A received file replaces the local one only then, whole (platform/atomic_file.h); a
// failed or cancelled receive leaves the local file as it was.
//
// Texts: calculator folders, names and device texts are GBK bytes; local paths are UTF-8.

#include "calclink/calc_packet.h"
#include "calclink/calc_progress.h"

#include <cstdint>
#include <span>
#include <string>
#include <thread>

namespace ondrava {

// Bytes of a file in one data packet.
inline constexpr std::size_t kCalcBlockBytes = 1024;
// The longest calculator file name, in GBK bytes (four Chinese characters or eight and an extension).
inline constexpr std::size_t kCalcMaxNameBytes = 12;
// A file goes in blocks numbered up to 0xFFFF: a file of 0xFFFF blocks or more does not fit.
inline constexpr std::uint64_t kCalcMaxSendBytes = std::uint64_t{kCalcMaxBlocks - 1} * kCalcBlockBytes - 1;
// The largest file announced to be received (64 MiB); a larger announcement is damage.
inline constexpr std::uint64_t kCalcMaxReceiveBytes = std::uint64_t{64} << 20;

// How a worker's exchange ended.
struct CalcTransferEnd {
    int code = 0;            // kCalcCancelled, kCalcFinished or kCalcFailed; 0 while none
    std::int64_t value = 0;  // the code's value as reported
    std::string message;     // UTF-8; for kCalcFailed what the user is to be told
};

// One transfer: what its starting step hands to its worker, the worker's thread, its end, and the
// cancel flag. One transfer object serves any number of transfers one after the other.
class CalcTransfer {
public:
    // `progress` gets the worker's reports, on the worker's thread; it may be empty.
    explicit CalcTransfer(CalcProgressSink progress = {});
    // Cancels and joins a worker still running.
    ~CalcTransfer();
    CalcTransfer(const CalcTransfer&) = delete;
    CalcTransfer& operator=(const CalcTransfer&) = delete;

    // From any thread: the worker stops at its next look, after the block in hand.
    void Cancel() { cancel_.store(true); }
    // A worker was started and is not yet joined.
    bool Running() const { return thread_.joinable(); }
    // Waits for the worker (nothing when none runs). Then the end may be read and the link used.
    void Join();
    // The end of the last worker, once joined.
    const CalcTransferEnd& End() const { return end_; }

private:
    friend int CalcSendFile(CalcTransfer&, const std::string&, const std::string&, const std::string&, bool);
    friend int CalcReceiveFile(CalcTransfer&, const std::string&, const std::string&, const std::string&,
                               const std::string&);
    friend void CalcSendFileThread(CalcTransfer*);
    friend void CalcReceiveFileThread(CalcTransfer*);

    // Starts `worker` on a thread of its own; false when no thread could be made.
    bool Start(void (*worker)(CalcTransfer*));
    // Keeps the end and reports it; the worker's last act.
    void Finish(CalcTransferEnd end);

    const CalcProgressSink progress_;
    CalcCancelFlag cancel_{false};
    std::thread thread_;
    CalcTransferEnd end_;
    CalcBytes bytes_;        // send: the file; receive: what came
    std::string localPath_;  // receive: the file to replace
};

// The starting steps. Each returns 1 when its worker was started, 0 when the transfer ended there (a
// message was shown, or the user declined). A worker still running on `transfer` is joined first.
//
// Sends the local file `localPath` as `name` (empty: the local file name, in GBK) into `folder`
// (empty: the root) of the storage memory; `forceOverwrite` replaces a file of that name without
// asking.
int CalcSendFile(CalcTransfer& transfer, const std::string& localPath, const std::string& folder,
                 const std::string& name, bool forceOverwrite);
// Fetches `name` from `folder` of `device` (empty: the storage memory "fls0") into `localPath`.
int CalcReceiveFile(CalcTransfer& transfer, const std::string& folder, const std::string& name,
                    const std::string& localPath, const std::string& device);

// The workers, as the starting steps start them.
void CalcSendFileThread(CalcTransfer* transfer);
void CalcReceiveFileThread(CalcTransfer* transfer);

// The workers' exchanges on the calling thread, without files; they report progress but not their
// end. CalcSendBlocks sends `bytes` after the calculator accepted command "45" for them;
// CalcReceiveBlocks fetches into `bytes` (emptied first; emptied again unless finished) after the
// calculator accepted a request.
CalcTransferEnd CalcSendBlocks(std::span<const unsigned char> bytes, const CalcCancelFlag& cancel,
                               const CalcProgressSink& progress);
CalcTransferEnd CalcReceiveBlocks(CalcBytes* bytes, const CalcCancelFlag& cancel, const CalcProgressSink& progress);

} // namespace ondrava
