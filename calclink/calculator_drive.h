#pragma once
// The calculators that show themselves as a USB drive (fx-9860GIII, fx-CG20/CG50): finding the drive
// and copying a file onto it as a plain file, on a worker thread that reports to the transfer window.
//
// Calculator folder and file names are GBK, as everywhere on the calculator side (their lengths are
// counted in GBK bytes); they become UTF-8 only in the path under the mount folder. Local paths are
// UTF-8.
//
// The copy writes the file in place: the calculator may have no room for a second copy. Every write
// is checked and the file and its folder are flushed before the copy counts as done, so that the user
// may unplug the calculator then; a copy that fails removes what it wrote.

#include "calclink/calc_progress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ondrava {

// The folder the calculator's drive is mounted on, or none. Drives are tried in the order of the
// installed DriveProbe; a removable drive whose identity is vendor "CASIO" with product "ColorGraph"
// or "Calculator" and that is mounted is the calculator. A drive whose identity cannot be read is
// passed over.
std::optional<std::string> FindCalculatorDrive();

// Kept for the callers that close the drive after a search: the search holds nothing open.
void UsbDriveClose();

// What a drive copy works on: prepared by CopyToCalculatorDrive and owned by its worker until the
// worker has sent its end code.
struct DriveCopyJob {
    std::vector<unsigned char> bytes; // the source file as it was when the copy started
    std::string destination;          // UTF-8 path of the file on the drive
    CalcProgressSink progress;        // may be empty: then nothing is reported
    std::string message;              // UTF-8, for the user: set by a worker that failed, before its end code
};

// Checks what the user asked for, shows what is wrong (a message, or the overwrite question) and
// starts the copy worker. `localPath` is UTF-8; `folder` (empty for the drive's top) and `name` are
// GBK. Returns 1 when the worker was started, 0 when the copy ended here.
int CopyToCalculatorDrive(const std::string& localPath, const std::string& folder, const std::string& name,
                          CalcProgressSink progress, bool forceOverwrite);

// Waits for the worker the last CopyToCalculatorDrive started and returns the message it left for
// the user ("" when none, or when no worker ran). The window calls it once the worker has sent
// kCalcCancelled or kCalcFinished, and shows the message.
std::string JoinCalculatorDriveCopy();

// The worker's body: writes job.bytes to job.destination in blocks of 4096 bytes, reporting
// (kCalcProgress, percent) before each block, then (kCalcFinished, 1); an empty file gives
// (kCalcFinished, 0). A file that cannot be created, written or flushed is removed and gives
// (kCalcCancelled, -1) with job.message set. The writes go through the installed AtomicFileCalls.
void CopyToCalculatorDriveThread(DriveCopyJob& job);

} // namespace ondrava
