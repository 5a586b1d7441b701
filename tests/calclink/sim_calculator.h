#pragma once
// A simulated calculator of the USB-device kind (fx-9860, fx-9750GII, fx-9750) for tests: it
// implements CalcTransport in-process and plays the calculator's side of every exchange of the
// program: check, device information, free space, file send and receive, listing, delete, optimise,
// terminate. Its storage holds files per device and folder; knobs make it answer wrongly at any
// step; it records every packet both ways. Its clock moves only when the link waits on it, so a
// time-out costs no real time.
//
// Typical use:
//   SimCalculator calc;                                  // an fx-9860 with an empty storage memory
//   calc.PutFile("ROAD", "DESIGN.rod", bytes);
//   calc.AddRule({SimStep::kSendData, 2, SimAction::kSilence});  // says nothing to data block 2
//   ScopedCalcTransport use(calc);                       // the link talks to it
//   ... run the code under test ...
//   calc.File("ROAD", "DESIGN.rod"); calc.Log(); calc.Errors();
//
// SimCalculatorOnSocket runs a calculator on a thread of its own behind a socket pair, reached
// through CalcDescriptorTransport: real bytes over a real stream.
//
// Every member may be called from any thread; what a test reads after the code under test joined
// its worker is complete.

#include "calclink/calc_packet.h"
#include "calclink/calc_transport.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace ondrava::test {

enum class SimModel { k9860, k9750GII, k9750 };

// The calculator's answers, each named by the packet of the program it answers.
enum class SimStep {
    kCheck,            // check: ACK
    kDeviceInfo,       // command "01": ACK with the device information
    kCapacityRequest,  // command "4B": ACK
    kCapacity,         // role swap after "4B": command "4B" with the free space
    kCapacityEnd,      // ACK after that: role swap
    kSendCommand,      // command "45": ACK, or NAK when the file exists
    kOverwriteAnswer,  // ACK "01" or NAK "03" after a NAK for an existing file: ACK
    kSendData,         // data packet (index: its number): ACK
    kRequestFile,      // command "44" or "24": ACK, or NAK when there is no such file
    kAnnounce,         // role swap after the request: command "45" announcing the file
    kReceiveData,      // ACK after the announcement or a data packet: the next data packet (index:
                       // its number), or the role swap after the last (index: the last number + 1)
    kList,             // command "4D": ACK
    kListEntry,        // role swap or ACK while listing: the next entry (command "4E"), or role swap
    kDelete,           // command "46": NAK (asks to confirm) when the file exists, else NAK "04"
    kDeleteConfirm,    // ACK "01" after that: ACK
    kOptimize,         // command "51": ACK
};

enum class SimAction {
    kSilence,     // no answer at all
    kBadChecksum, // the answer with its checksum spoilt
    kReplace,     // `bytes` instead of the answer (any bytes: a NAK, a terminate, garbage)
};

// A wrong answer. `index` picks which answer of the step: for kSendData and kReceiveData the data
// packet's number, for the others the how-manieth answer of that step (1 the first); 0 every one.
// A rule acts `times` times (-1 without end).
struct SimRule {
    SimStep step;
    int index = 0;
    SimAction action = SimAction::kSilence;
    CalcBytes bytes = {};
    int times = -1;
};

// How the calculator's bytes come out of reads.
enum class SimOutput {
    kWhole,  // one packet a read
    kSplit,  // reads of at most splitBytes bytes
    kJoined, // one read takes everything waiting
};

// A directory entry as the calculator lists it: a folder (empty name) or a file with its size.
CalcBytes SimDirectoryEntry(const std::string& folder, const std::string& name, std::uint32_t size);

struct SimFile {
    std::string device; // "fls0", "crd0", ...
    std::string folder; // "" for the root
    std::string name;
    CalcBytes bytes;
};

class SimCalculator : public CalcTransport {
public:
    explicit SimCalculator(SimModel model = SimModel::k9860);
    ~SimCalculator() override;

    // ---- storage ----------------------------------------------------------------------------
    // Folders appear in listings in the order they were first named; a file's folder is added.
    void AddFolder(const std::string& folder, const std::string& device = "fls0");
    void PutFile(const std::string& folder, const std::string& name, CalcBytes bytes,
                 const std::string& device = "fls0");
    // A file's bytes; none when there is no such file.
    std::optional<CalcBytes> File(const std::string& folder, const std::string& name,
                                  const std::string& device = "fls0") const;
    std::vector<SimFile> Files() const;
    // The free space reported for every device (default 1,500,000 bytes).
    void SetFreeSpace(std::uint32_t bytes);
    int OptimizeCount() const;

    // ---- knobs ------------------------------------------------------------------------------
    void SetModel(SimModel model);
    void AddRule(SimRule rule);
    void SetOutput(SimOutput output, std::size_t splitBytes = 7);
    void OutputMode(SimOutput* output, std::size_t* splitBytes) const;
    // Whether the device opens at all (default: yes).
    void SetPresent(bool present);
    // Receive: file bytes per data packet (default 1024).
    void SetReceiveBlockBytes(std::size_t bytes);
    // Receive: announce this size instead of the file's.
    void SetAnnouncedSize(std::optional<std::uint32_t> size);
    // Receive: put this total into every data packet instead of the right one.
    void SetAnnouncedTotal(std::optional<std::uint32_t> total);
    // Receive: leave out the data packet of this number (0: none).
    void SetSkippedNumber(std::uint32_t number);
    // Receive: send the closing role swap after this many data packets (0: after all).
    void SetEndAfter(std::uint32_t packets);

    // ---- what happened ----------------------------------------------------------------------
    struct LoggedPacket {
        bool fromProgram; // false: from the calculator (as it was put out, after the rules)
        CalcBytes bytes;
    };
    std::vector<LoggedPacket> Log() const;
    // The packets the program sent, in order.
    std::vector<CalcBytes> Received() const;
    // Packets from the program that broke the protocol as the calculator sees it (damaged, out of
    // turn, wrong numbers), one line each.
    std::vector<std::string> Errors() const;
    void ClearLog();
    // Simulated milliseconds that passed while the link waited.
    std::int64_t WaitedMs() const;

    // ---- the calculator's side, without a transport ---------------------------------------
    // Answers one whole packet of the program: the calculator's answers, as they go out (after the
    // rules; a silent answer is empty).
    std::vector<CalcBytes> Answer(std::span<const unsigned char> packet);

    // ---- CalcTransport ----------------------------------------------------------------------
    bool Open(std::string* name) override;
    void Close() override;
    bool IsOpen() const override;
    bool Write(std::span<const unsigned char> packet) override;
    int Read(std::span<unsigned char> buffer, std::chrono::milliseconds slice) override;
    void Drain(std::chrono::milliseconds limit) override;
    std::chrono::steady_clock::time_point Now() override;

private:
    struct State;
    std::vector<CalcBytes> AnswerLocked(std::span<const unsigned char> packet);
    mutable std::mutex mutex_;
    std::unique_ptr<State> state_;
};

// Installs a transport for the scope of a test and restores the previous one, closing the link.
class ScopedCalcTransport {
public:
    explicit ScopedCalcTransport(CalcTransport& transport);
    ~ScopedCalcTransport();
    ScopedCalcTransport(const ScopedCalcTransport&) = delete;
    ScopedCalcTransport& operator=(const ScopedCalcTransport&) = delete;

private:
    CalcTransport* previous_;
};

// A calculator on a thread of its own at one end of a socket pair. The program's end is reached
// through CalcDescriptorTransport(ProgramDescriptor()). The thread answers what arrives until the
// object is destroyed.
class SimCalculatorOnSocket {
public:
    explicit SimCalculatorOnSocket(SimCalculator& calculator);
    ~SimCalculatorOnSocket();
    SimCalculatorOnSocket(const SimCalculatorOnSocket&) = delete;
    SimCalculatorOnSocket& operator=(const SimCalculatorOnSocket&) = delete;

    int ProgramDescriptor() const { return programFd_; }

private:
    void Serve();
    SimCalculator& calculator_;
    int programFd_ = -1;
    int calculatorFd_ = -1;
    int stopFd_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace ondrava::test
