/*
 * Plays the calculator's side of the packet exchange, so that the link code can run without a
 * device. A packet reaches State::Take through Write, or through Answer when a thread serves a
 * socket pair. Take logs it, acts by the current phase and returns the answers, which Emit may
 * first drop, damage or replace by a rule. Write queues them for Read, while the socket thread
 * sends them itself. The state is shared under one mutex, locked by SimCalculator's methods. Its
 * clock is simulated and advances when Read finds nothing.
 */
#include "tests/calclink/sim_calculator.h"

#include "calclink/calc_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace ondrava::test {

namespace {

// Where the current exchange stands. A role swap or an ACK does not say which request it belongs
// to, so Take needs the phase to choose the answer.
enum class Phase {
    kIdle,
    kCapacityAsked, // "4B" answered: waits for the role swap
    kCapacityTold,  // free space sent: waits for the ACK
    kSendAsked,     // "45" for an existing file: waits for ACK "01" or NAK "03"
    kSending,       // takes data packets
    kRequested,     // "44" or "24" answered: waits for the role swap
    kReceiving,     // sends data packets, one for each ACK
    kListing,       // sends directory entries, one for each ACK
    kDeleteAsked,   // "46" for an existing file: waits for ACK "01"
};

std::string Text(std::span<const unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace

// An empty name makes a folder entry, of data type "00"; a file has "80". The result is
// dereferenced without a check, so the texts must be ones that MakeCalcCommand accepts.
CalcBytes SimDirectoryEntry(const std::string& folder, const std::string& name, std::uint32_t size) {
    CalcCommandFields fields;
    fields.dataType = name.empty() ? "00" : "80";
    fields.fileSize = size;
    fields.texts[0] = folder;
    fields.texts[1] = name;
    fields.texts[4] = "fls0";
    return *MakeCalcCommand("4E", fields);
}

// Takes no lock itself: the methods of SimCalculator hold mutex_ while they use it. The Take
// functions handle a packet from the program, the Next functions produce the next item of a
// running transfer or listing.
struct SimCalculator::State {
    SimModel model = SimModel::k9860;
    std::vector<SimFile> files;
    std::vector<std::pair<std::string, std::string>> folders; // device, folder
    std::uint32_t freeSpace = 1500000;
    int optimizeCount = 0;

    std::vector<SimRule> rules;
    // How often a step has been answered, for the steps that bring no number of their own. Neither
    // Open nor ClearLog resets it, so a rule's index counts from the creation of the simulator.
    std::map<SimStep, int> stepCounts;
    SimOutput output = SimOutput::kWhole;
    // SetOutput keeps this at 1 or more; with 0, Read and the sending loop in Serve would make no
    // headway.
    std::size_t splitBytes = 7;
    bool present = true;
    bool open = false;
    // File bytes in one outgoing block, before escaping. It is a divisor in the block count, so
    // its setter does not let it fall below 1.
    std::size_t receiveBlockBytes = 1024;
    // When set, the "45" announcement gives this size, although the blocks still carry the file's
    // real bytes.
    std::optional<std::uint32_t> announcedSize;
    // When set, the data packets state this total, while NextData still stops by the real one in
    // outgoingTotal.
    std::optional<std::uint32_t> announcedTotal;
    // Block numbers start at 1, so 0 skips nothing. In the same way, 0 in endAfter sets no limit.
    std::uint32_t skippedNumber = 0;
    std::uint32_t endAfter = 0;

    std::vector<LoggedPacket> log;
    std::vector<std::string> errors;
    std::deque<CalcBytes> outbound;
    std::size_t frontOffset = 0; // bytes of outbound.front() already read
    std::chrono::steady_clock::time_point clock{};
    std::int64_t waitedMs = 0;

    Phase phase = Phase::kIdle;
    // A file coming from the program.
    SimFile incoming;
    std::uint32_t incomingSize = 0;
    std::uint32_t incomingTotal = 0;
    // 0 until the first block has come, which is why TakeData tests for it before it treats an
    // equal number as a repetition.
    std::uint32_t lastNumber = 0;
    // Length of incoming.bytes before the last block was added, so that a repeated block can be
    // cut off and taken anew.
    std::size_t lastBlockStart = 0;
    // A file going to the program.
    SimFile outgoing;
    std::uint32_t outgoingTotal = 0;
    std::uint32_t nextNumber = 1;
    // Counts the packets and not their numbers: after a skipped number it is smaller than
    // nextNumber - 1.
    std::uint32_t packetsSent = 0;
    // Directory entries still to list.
    std::deque<CalcBytes> entries;
    // The file a delete asks about.
    SimFile pendingDelete;

    // The pointer leads into the files vector, so it must not be kept across a call that adds or
    // erases a file. Returns nullptr when device, folder and name do not all match.
    SimFile* Find(const std::string& device, const std::string& folder, const std::string& name) {
        for (SimFile& file : files) {
            if (file.device == device && file.folder == folder && file.name == name) return &file;
        }
        return nullptr;
    }

    // An empty folder stands for the top of the memory and gets no entry. A known pair of device
    // and folder is not added again, since the listing would show it twice.
    void NoteFolder(const std::string& device, const std::string& folder) {
        if (folder.empty()) return;
        const auto entry = std::make_pair(device, folder);
        if (std::find(folders.begin(), folders.end(), entry) == folders.end()) folders.push_back(entry);
    }

    // The answer as it goes out after the first rule that matches this step.
    void Emit(std::vector<CalcBytes>* answers, SimStep step, CalcBytes answer, int number = 0) {
        // Data steps pass their block number, so a rule for index 2 concerns block 2 even when it
        // is sent again. The other steps pass nothing and are counted: index 2 is the second time
        // the step is answered.
        const int index = number > 0 ? number : ++stepCounts[step];
        for (SimRule& rule : rules) {
            // In a rule, index 0 fits any occurrence. A times of 0 means used up, a positive one
            // is counted down at a match, and a negative one lasts for good.
            if (rule.step != step || (rule.index != 0 && rule.index != index) || rule.times == 0) continue;
            if (rule.times > 0) --rule.times;
            switch (rule.action) {
            // The answer is lost, but the callers have already moved the phase and the counters.
            // The simulator has gone on while the program hears nothing.
            case SimAction::kSilence: return;
            case SimAction::kBadChecksum:
                // Changes the last character of the checksum to '1' if it was '0', and to '0'
                // otherwise, so the result differs from the right one in either case.
                answer[answer.size() - 1] = answer[answer.size() - 1] == '0' ? '1' : '0';
                break;
            case SimAction::kReplace: answer = rule.bytes; break;
            }
            // The breaks above leave the switch only; this one ends the search, so later rules
            // that also match are neither applied nor counted down.
            break;
        }
        answers->push_back(std::move(answer));
    }

    CalcBytes DeviceInfo() const {
        // The packet's own framing takes 10 bytes of the full length. The rest starts as 0xFF, and
        // the lines below fill in the parts that tell the models apart.
        CalcBytes data(kCalcDeviceInfoLength - 10, 0xFF);
        const char* hardware = model == SimModel::k9750GII ? "Gy362000" : model == SimModel::k9750 ? "Gy360000" : "Gy363000";
        const char* product = model == SimModel::k9750GII ? "fx9750G2" : model == SimModel::k9750 ? "fx-9750G" : "fx-9860G";
        // Both texts have exactly 8 characters and are copied without a terminating NUL, the
        // product directly behind the hardware name.
        std::memcpy(data.data(), hardware, 8);
        std::memcpy(data.data() + 8, product, 8);
        // 111 is a position in the whole packet, and the data begins after 8 bytes, so this is
        // byte 103 of the data.
        data[111 - 8] = model == SimModel::k9750 ? '7' : '9';
        return *MakeCalcPacket(kCalcAck, "00", data);
    }

    // Numbers start at 1; 0 would wrap around in the subtraction. With 2,500 bytes in blocks of
    // 1,024, block 3 goes from 2,048 to 2,500 and has 452 bytes, as min holds the end at the
    // file's size.
    CalcBytes DataPacket(std::uint32_t number) const {
        const std::size_t from = std::min(outgoing.bytes.size(), (number - 1) * receiveBlockBytes);
        const std::size_t to = std::min(outgoing.bytes.size(), from + receiveBlockBytes);
        CalcBytes escaped;
        // Escaped after the block is cut out, so the block size counts file bytes and the packet
        // may be longer than that.
        EscapeCalcData(std::span<const unsigned char>(outgoing.bytes.data() + from, to - from), &escaped);
        return *MakeCalcDataPacket("45", announcedTotal.value_or(outgoingTotal), number, escaped);
    }

    // Takes a snapshot of fls0: first the files at its top, then the folders, with a folder's own
    // files right behind it. Later changes to the files do not alter a listing that has begun.
    void ListEntries() {
        entries.clear();
        for (const SimFile& file : files) {
            if (file.device == "fls0" && file.folder.empty()) {
                entries.push_back(
                    SimDirectoryEntry("", file.name, static_cast<std::uint32_t>(file.bytes.size())));
            }
        }
        for (const auto& [device, folder] : folders) {
            if (device != "fls0") continue;
            // The folder entry comes even when the folder holds no files.
            entries.push_back(SimDirectoryEntry(folder, "", 0));
            for (const SimFile& file : files) {
                if (file.device == device && file.folder == folder) {
                    entries.push_back(
                        SimDirectoryEntry(folder, file.name, static_cast<std::uint32_t>(file.bytes.size())));
                }
            }
        }
    }

    void NextEntry(std::vector<CalcBytes>* answers) {
        if (entries.empty()) {
            phase = Phase::kIdle;
            // With no entries left, the role swap ends the listing and gives the turn back to the
            // program. An empty memory gets it at the very first request.
            Emit(answers, SimStep::kListEntry, CalcRoleSwapPacket());
            return;
        }
        CalcBytes next = std::move(entries.front());
        // The entry leaves the queue before Emit applies the rules, so one that is silenced is not
        // offered again at the next ACK.
        entries.pop_front();
        Emit(answers, SimStep::kListEntry, std::move(next));
    }

    void NextData(std::vector<CalcBytes>* answers) {
        // Leaves a gap in the numbers: with skippedNumber 2, block 1 is followed by block 3.
        if (nextNumber == skippedNumber) ++nextNumber;
        const bool ended = nextNumber > outgoingTotal || (endAfter > 0 && packetsSent >= endAfter);
        if (ended) {
            phase = Phase::kIdle;
            // The closing role swap goes out under the number the next block would have had, so
            // that a rule can aim at it. After three blocks that number is 4.
            Emit(answers, SimStep::kReceiveData, CalcRoleSwapPacket(), static_cast<int>(nextNumber));
            return;
        }
        ++packetsSent;
        const std::uint32_t number = nextNumber++;
        Emit(answers, SimStep::kReceiveData, DataPacket(number), static_cast<int>(number));
    }

    // Takes one block of an incoming file. Wrong numbers, totals or sizes are noted in errors, but
    // the block is still stored and acknowledged, so the exchange goes on and the test finds the
    // complaint in Errors.
    void TakeData(std::span<const unsigned char> packet, std::vector<CalcBytes>* answers) {
        const auto block = ParseCalcDataPacket(packet);
        // Without a total and a number the block has no place in the file, so it is neither stored
        // nor answered.
        if (!block) {
            errors.push_back("data packet without total and number");
            return;
        }
        if (block->number == lastNumber && lastNumber > 0) {
            incoming.bytes.resize(lastBlockStart); // sent again after a NAK: replaces the block
        } else if (block->number != lastNumber + 1) {
            errors.push_back("data packet " + std::to_string(block->number) + " after " + std::to_string(lastNumber));
        }
        if (block->total != incomingTotal) {
            errors.push_back("data packet total " + std::to_string(block->total) + ", announced " +
                             std::to_string(incomingTotal));
        }
        lastNumber = block->number;
        // Has to be noted before UnescapeCalcData appends the block's bytes to the file.
        lastBlockStart = incoming.bytes.size();
        if (!UnescapeCalcData(block->escaped, &incoming.bytes)) errors.push_back("data ends in a lone backslash");
        if (block->number >= block->total) {
            // The size can be judged at the last block only. It counts unescaped bytes, as the
            // announced size does.
            if (incoming.bytes.size() != incomingSize) {
                errors.push_back("file of " + std::to_string(incoming.bytes.size()) + " bytes, announced " +
                                 std::to_string(incomingSize));
            }
            // An existing file keeps its place in the list and gets the new bytes. Up to this
            // point the old contents were untouched, so a transfer that breaks off leaves them as
            // they were.
            if (SimFile* existing = Find(incoming.device, incoming.folder, incoming.name)) {
                existing->bytes = incoming.bytes;
            } else {
                NoteFolder(incoming.device, incoming.folder);
                files.push_back(incoming);
            }
            phase = Phase::kIdle;
        }
        // The number goes along so that a rule can spoil the ACK of one particular block. By now
        // the block is stored, whatever happens to the answer.
        Emit(answers, SimStep::kSendData, CalcAckPacket(), static_cast<int>(block->number));
    }

    // Starts the exchange a command asks for: sets the phase, keeps what later packets will need,
    // and gives the first answer. Commands without data are handled first, because
    // ParseCalcCommand is meant for those with fields.
    void TakeCommand(const CalcPacketView& view, std::span<const unsigned char> packet,
                     std::vector<CalcBytes>* answers) {
        const std::string subtype(view.subtype, 2);
        if (view.data.empty()) {
            if (subtype == "00") {
                // Ends the exchange in any phase and gets no answer.
                phase = Phase::kIdle;
            } else if (subtype == "01") {
                Emit(answers, SimStep::kDeviceInfo, DeviceInfo());
            } else {
                errors.push_back("command " + subtype + " without data");
            }
            return;
        }
        const auto fields = ParseCalcCommand(packet);
        if (!fields) {
            errors.push_back("command " + subtype + " with broken fields");
            return;
        }
        // The two references point into fields and are valid until the end of this function; what
        // has to last longer is copied into incoming or pendingDelete.
        const std::string& folder = fields->texts[0];
        const std::string& name = fields->texts[1];
        if (subtype == "4B") {
            // The ACK merely accepts the question. The figure itself follows after the program's
            // role swap.
            phase = Phase::kCapacityAsked;
            Emit(answers, SimStep::kCapacityRequest, CalcAckPacket());
        } else if (subtype == "45") {
            incoming = SimFile{fields->texts[4], folder, name, {}};
            incomingSize = fields->fileSize;
            // Rounded down plus one, so a size that is a multiple of 1,024 expects an empty last
            // block: 2,500 bytes make 3 blocks, 2,048 also make 3, and 0 makes 1.
            incomingTotal = incomingSize / 1024 + 1;
            lastNumber = 0;
            lastBlockStart = 0;
            if (Find(incoming.device, folder, name) != nullptr) {
                phase = Phase::kSendAsked;
                // Here NAK "00" means that the file exists and the program must decide. Everything
                // about the new file is already in incoming, so an ACK "01" is enough to go on.
                Emit(answers, SimStep::kSendCommand, MakeCalcPacket(kCalcNak, "00"));
            } else {
                phase = Phase::kSending;
                Emit(answers, SimStep::kSendCommand, CalcAckPacket());
            }
        } else if (subtype == "44" || subtype == "24") {
            // The two commands carry the device in different fields: "44" in the fifth text, "24"
            // in the third.
            const std::string& device = subtype == "44" ? fields->texts[4] : fields->texts[2];
            if (const SimFile* file = Find(device, folder, name)) {
                // Copies the file, so what happens to the list during the transfer does not change
                // the blocks.
                outgoing = *file;
                phase = Phase::kRequested;
                Emit(answers, SimStep::kRequestFile, CalcAckPacket());
            } else {
                phase = Phase::kIdle;
                Emit(answers, SimStep::kRequestFile, MakeCalcPacket(kCalcNak, "05"));
            }
        } else if (subtype == "4D") {
            ListEntries();
            phase = Phase::kListing;
            Emit(answers, SimStep::kList, CalcAckPacket());
        } else if (subtype == "46") {
            if (Find(fields->texts[4], folder, name) != nullptr) {
                // Remembers the names and no contents. The file stays in the list until the
                // program confirms with ACK "01".
                pendingDelete = SimFile{fields->texts[4], folder, name, {}};
                phase = Phase::kDeleteAsked;
                Emit(answers, SimStep::kDelete, MakeCalcPacket(kCalcNak, "00"));
            } else {
                phase = Phase::kIdle;
                Emit(answers, SimStep::kDelete, MakeCalcPacket(kCalcNak, "04"));
            }
        } else if (subtype == "51") {
            ++optimizeCount;
            phase = Phase::kIdle;
            Emit(answers, SimStep::kOptimize, CalcAckPacket());
        } else {
            errors.push_back("unknown command " + subtype);
        }
    }

    // Entry point for one packet from the program. It returns the answers in sending order; the
    // list is empty when the packet calls for none or a rule has silenced it.
    std::vector<CalcBytes> Take(std::span<const unsigned char> packet) {
        // Logged before it is examined, so damaged packets appear in the log too.
        log.push_back({true, CalcBytes(packet.begin(), packet.end())});
        std::vector<CalcBytes> answers;
        const auto view = ViewCalcPacket(packet);
        if (!view) {
            // A damaged packet changes no phase and gets no answer, which leaves the program to
            // its timeout.
            errors.push_back("damaged packet: " + Text(packet));
            return answers;
        }
        const std::string subtype(view->subtype, 2);
        switch (view->type) {
        case kCalcCheck: Emit(&answers, SimStep::kCheck, CalcAckPacket()); break;
        case kCalcCommand: TakeCommand(*view, packet, &answers); break;
        case kCalcRoleSwap:
            if (phase == Phase::kCapacityAsked) {
                CalcCommandFields fields;
                fields.fileSize = freeSpace;
                fields.texts[4] = "fls0";
                // Free space is told in five packets after the command: ACK, role swap from the
                // program, this figure, the program's ACK, and a closing role swap.
                phase = Phase::kCapacityTold;
                Emit(&answers, SimStep::kCapacity, *MakeCalcCommand("4B", fields));
            } else if (phase == Phase::kRequested) {
                CalcCommandFields fields;
                fields.dataType = "80";
                fields.fileSize = announcedSize.value_or(static_cast<std::uint32_t>(outgoing.bytes.size()));
                fields.texts[0] = outgoing.folder;
                fields.texts[1] = outgoing.name;
                fields.texts[4] = outgoing.device;
                // Rounds up, unlike the count for an incoming file: 2,500 bytes in blocks of 1,024
                // give 3, but 2,048 give 2. An empty file gives 0, so the first ACK is answered
                // with the closing role swap.
                const std::size_t blocks = (outgoing.bytes.size() + receiveBlockBytes - 1) / receiveBlockBytes;
                outgoingTotal = static_cast<std::uint32_t>(blocks);
                nextNumber = 1;
                packetsSent = 0;
                phase = Phase::kReceiving;
                Emit(&answers, SimStep::kAnnounce, *MakeCalcCommand("45", fields));
            } else if (phase == Phase::kListing) {
                NextEntry(&answers);
            } else {
                errors.push_back("role swap out of turn");
            }
            break;
        case kCalcAck:
            // The two branches that need "01" come first; those after them go by the phase and
            // accept an ACK of any subtype.
            if (subtype == "01" && phase == Phase::kSendAsked) {
                phase = Phase::kSending;
                Emit(&answers, SimStep::kOverwriteAnswer, CalcAckPacket());
            } else if (subtype == "01" && phase == Phase::kDeleteAsked) {
                files.erase(std::remove_if(files.begin(), files.end(),
                                           [&](const SimFile& f) {
                                               return f.device == pendingDelete.device &&
                                                      f.folder == pendingDelete.folder && f.name == pendingDelete.name;
                                           }),
                            files.end());
                phase = Phase::kIdle;
                Emit(&answers, SimStep::kDeleteConfirm, CalcAckPacket());
            } else if (phase == Phase::kCapacityTold) {
                phase = Phase::kIdle;
                Emit(&answers, SimStep::kCapacityEnd, CalcRoleSwapPacket());
            } else if (phase == Phase::kReceiving) {
                // One ACK fetches one block; the ACK for the announcement fetches the first.
                NextData(&answers);
            } else if (phase == Phase::kListing) {
                NextEntry(&answers);
            }
            // An ACK that fits no phase is passed over without an entry in errors, unlike a NAK, a
            // role swap or a data packet out of turn.
            break;
        case kCalcNak:
            if (subtype == "03" && phase == Phase::kSendAsked) {
                // The program declines to overwrite. The existing file has not been touched, so
                // going back to idle is enough.
                phase = Phase::kIdle;
                Emit(&answers, SimStep::kOverwriteAnswer, CalcAckPacket());
            } else {
                errors.push_back("NAK " + subtype + " out of turn");
            }
            break;
        case kCalcData:
            if (phase == Phase::kSending) {
                TakeData(packet, &answers);
            } else {
                errors.push_back("data packet out of turn");
            }
            break;
        case kCalcTerminate: phase = Phase::kIdle; break;
        default: errors.push_back("unknown packet type"); break;
        }
        // Logged after the rules were applied, so the log shows the answers as they go out:
        // damaged ones as damaged, silenced ones not at all.
        for (const CalcBytes& answer : answers) log.push_back({false, answer});
        return answers;
    }
};

SimCalculator::SimCalculator(SimModel model) : state_(std::make_unique<State>()) { state_->model = model; }
// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
SimCalculator::~SimCalculator() = default;

void SimCalculator::AddFolder(const std::string& folder, const std::string& device) {
    std::lock_guard lock(mutex_);
    state_->NoteFolder(device, folder);
}

void SimCalculator::PutFile(const std::string& folder, const std::string& name, CalcBytes bytes,
                            const std::string& device) {
    std::lock_guard lock(mutex_);
    state_->NoteFolder(device, folder);
    // Replaces the contents of a file of the same name, since Find returns the first match and a
    // second entry would stay hidden behind it.
    if (SimFile* existing = state_->Find(device, folder, name)) {
        existing->bytes = std::move(bytes);
    } else {
        state_->files.push_back(SimFile{device, folder, name, std::move(bytes)});
    }
}

std::optional<CalcBytes> SimCalculator::File(const std::string& folder, const std::string& name,
                                             const std::string& device) const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller does not depend on the list once the lock is released.
    if (const SimFile* file = state_->Find(device, folder, name)) return file->bytes;
    return std::nullopt;
}

std::vector<SimFile> SimCalculator::Files() const {
    std::lock_guard lock(mutex_);
    return state_->files;
}

void SimCalculator::SetFreeSpace(std::uint32_t bytes) {
    std::lock_guard lock(mutex_);
    state_->freeSpace = bytes;
}

int SimCalculator::OptimizeCount() const {
    std::lock_guard lock(mutex_);
    return state_->optimizeCount;
}

void SimCalculator::SetModel(SimModel model) {
    std::lock_guard lock(mutex_);
    state_->model = model;
}

void SimCalculator::AddRule(SimRule rule) {
    std::lock_guard lock(mutex_);
    state_->rules.push_back(std::move(rule));
}

void SimCalculator::SetOutput(SimOutput output, std::size_t splitBytes) {
    std::lock_guard lock(mutex_);
    state_->output = output;
    state_->splitBytes = std::max<std::size_t>(splitBytes, 1);
}

void SimCalculator::OutputMode(SimOutput* output, std::size_t* splitBytes) const {
    std::lock_guard lock(mutex_);
    *output = state_->output;
    *splitBytes = state_->splitBytes;
}

void SimCalculator::SetPresent(bool present) {
    std::lock_guard lock(mutex_);
    // Takes effect at the next Open; a connection that is already open stays open.
    state_->present = present;
}

void SimCalculator::SetReceiveBlockBytes(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    state_->receiveBlockBytes = std::max<std::size_t>(bytes, 1);
}

void SimCalculator::SetAnnouncedSize(std::optional<std::uint32_t> size) {
    std::lock_guard lock(mutex_);
    state_->announcedSize = size;
}

void SimCalculator::SetAnnouncedTotal(std::optional<std::uint32_t> total) {
    std::lock_guard lock(mutex_);
    state_->announcedTotal = total;
}

void SimCalculator::SetSkippedNumber(std::uint32_t number) {
    std::lock_guard lock(mutex_);
    state_->skippedNumber = number;
}

void SimCalculator::SetEndAfter(std::uint32_t packets) {
    std::lock_guard lock(mutex_);
    state_->endAfter = packets;
}

std::vector<SimCalculator::LoggedPacket> SimCalculator::Log() const {
    std::lock_guard lock(mutex_);
    return state_->log;
}

std::vector<CalcBytes> SimCalculator::Received() const {
    std::lock_guard lock(mutex_);
    std::vector<CalcBytes> received;
    for (const LoggedPacket& entry : state_->log) {
        if (entry.fromProgram) received.push_back(entry.bytes);
    }
    return received;
}

std::vector<std::string> SimCalculator::Errors() const {
    std::lock_guard lock(mutex_);
    return state_->errors;
}

// Empties the log and the errors and nothing else: the rules, their counts, the phase and the
// files remain.
void SimCalculator::ClearLog() {
    std::lock_guard lock(mutex_);
    state_->log.clear();
    state_->errors.clear();
}

std::int64_t SimCalculator::WaitedMs() const {
    std::lock_guard lock(mutex_);
    return state_->waitedMs;
}

// For a caller that carries the bytes itself. It does not look at whether the transport is open
// and puts nothing into the queue that Read serves.
std::vector<CalcBytes> SimCalculator::Answer(std::span<const unsigned char> packet) {
    std::lock_guard lock(mutex_);
    return state_->Take(packet);
}

bool SimCalculator::Open(std::string* name) {
    std::lock_guard lock(mutex_);
    state_->open = state_->present;
    // Answers left from an earlier connection are dropped along with the read position. The phase
    // is kept, so an exchange that was cut off is still pending.
    state_->outbound.clear();
    state_->frontOffset = 0;
    if (state_->open && name != nullptr) *name = "simulated calculator";
    return state_->open;
}

void SimCalculator::Close() {
    std::lock_guard lock(mutex_);
    state_->open = false;
}

bool SimCalculator::IsOpen() const {
    std::lock_guard lock(mutex_);
    return state_->open;
}

bool SimCalculator::Write(std::span<const unsigned char> packet) {
    std::lock_guard lock(mutex_);
    if (!state_->open) return false;
    // The answers are worked out within the write, so the next Read finds them without any
    // waiting.
    for (CalcBytes& answer : state_->Take(packet)) state_->outbound.push_back(std::move(answer));
    return true;
}

// Returns -1 when closed, 0 when nothing is waiting, and otherwise the number of bytes copied.
int SimCalculator::Read(std::span<unsigned char> buffer, std::chrono::milliseconds slice) {
    std::lock_guard lock(mutex_);
    State& s = *state_;
    if (!s.open) return -1;
    if (s.outbound.empty()) {
        // Nothing sleeps: an empty read adds the whole slice to the clock that Now reports, so the
        // program's timeouts run out at once in real time.
        s.clock += slice;
        s.waitedMs += slice.count();
        return 0;
    }
    std::size_t count = 0;
    // In split mode a 10-byte packet with splitBytes 7 comes out as 7 bytes and then 3. The
    // buffer's size remains the upper limit in any mode.
    const std::size_t limit = s.output == SimOutput::kSplit ? std::min(buffer.size(), s.splitBytes) : buffer.size();
    while (!s.outbound.empty() && count < limit) {
        const CalcBytes& front = s.outbound.front();
        const std::size_t take = std::min(limit - count, front.size() - s.frontOffset);
        std::memcpy(buffer.data() + count, front.data() + s.frontOffset, take);
        count += take;
        s.frontOffset += take;
        if (s.frontOffset == front.size()) {
            s.outbound.pop_front();
            s.frontOffset = 0;
            // Outside joined mode a read stops at the end of a packet, even when the buffer has
            // room for the next one.
            if (s.output != SimOutput::kJoined) break;
        }
    }
    return static_cast<int>(count);
}

void SimCalculator::Drain(std::chrono::milliseconds) {
    std::lock_guard lock(mutex_);
    state_->outbound.clear();
    // The offset belongs to the front packet, so it must be reset with the queue; otherwise the
    // next answer would lose its first bytes.
    state_->frontOffset = 0;
}

std::chrono::steady_clock::time_point SimCalculator::Now() {
    std::lock_guard lock(mutex_);
    return state_->clock;
}

// Keeps the transport that was installed before and puts it back at the end, so such scopes can be
// nested.
ScopedCalcTransport::ScopedCalcTransport(CalcTransport& transport) : previous_(InstallCalcTransport(&transport)) {}
ScopedCalcTransport::~ScopedCalcTransport() { InstallCalcTransport(previous_); }

SimCalculatorOnSocket::SimCalculatorOnSocket(SimCalculator& calculator) : calculator_(calculator) {
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0) {
        programFd_ = pair[0];
        calculatorFd_ = pair[1];
    }
    if (::pipe2(stopFd_, O_CLOEXEC) != 0) stopFd_[0] = stopFd_[1] = -1;
    // The thread starts last because Serve reads the descriptors set above. If one of them is
    // missing, Serve returns at once and the destructor can still join it.
    thread_ = std::thread([this] { Serve(); });
}

SimCalculatorOnSocket::~SimCalculatorOnSocket() {
    const char stop = 1;
    // Wakes the thread from a poll that has no timeout.
    if (stopFd_[1] >= 0) (void)!::write(stopFd_[1], &stop, 1);
    // Joined before the descriptors are closed, so the thread does not use a number that has been
    // closed or given to another file.
    thread_.join();
    for (int fd : {programFd_, calculatorFd_, stopFd_[0], stopFd_[1]}) {
        if (fd >= 0) ::close(fd);
    }
}

void SimCalculatorOnSocket::Serve() {
    if (calculatorFd_ < 0 || stopFd_[0] < 0) return;
    CalcPacketReader reader;
    std::vector<unsigned char> buffer(CalcPacketReader::kLargestAppend);
    // Repeats until all bytes are out, as a stream socket may accept fewer than offered.
    // MSG_NOSIGNAL turns a closed other end into an error here instead of a SIGPIPE that would end
    // the test program.
    auto send = [this](const unsigned char* data, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t written = ::send(calculatorFd_, data + done, size - done, MSG_NOSIGNAL);
            if (written <= 0) return;
            done += static_cast<std::size_t>(written);
        }
    };
    for (;;) {
        pollfd fds[2] = {{calculatorFd_, POLLIN, 0}, {stopFd_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // Looked at before the data, so a stop is obeyed even when more packets are waiting.
        if (fds[1].revents != 0) return;
        const ssize_t count = ::read(calculatorFd_, buffer.data(), buffer.size());
        if (count <= 0) return;
        reader.Append(std::span<const unsigned char>(buffer.data(), static_cast<std::size_t>(count)));
        // One read may bring several packets or part of one. The loop takes out what is complete,
        // and the reader keeps the rest for the next round.
        for (;;) {
            CalcBytes packet;
            const auto status = reader.Next(&packet);
            if (status == CalcPacketReader::Status::kIncomplete) break;
            // A damaged packet is answered as the calculator answers damage: it is logged, nothing more.
            const std::vector<CalcBytes> answers = calculator_.Answer(packet);
            SimOutput output;
            std::size_t splitBytes;
            // Read anew for the packet at hand, both values under one lock, so a test can change
            // the mode in the middle of a connection.
            calculator_.OutputMode(&output, &splitBytes);
            if (output == SimOutput::kJoined) {
                CalcBytes joined;
                for (const CalcBytes& answer : answers) joined.insert(joined.end(), answer.begin(), answer.end());
                send(joined.data(), joined.size());
            } else {
                for (const CalcBytes& answer : answers) {
                    const std::size_t step = output == SimOutput::kSplit ? splitBytes : answer.size();
                    for (std::size_t at = 0; at < answer.size(); at += step) {
                        send(answer.data() + at, std::min(step, answer.size() - at));
                        // The short pause makes it likely that the other end reads the pieces one
                        // by one; a stream socket would otherwise tend to run them together.
                        if (output == SimOutput::kSplit) std::this_thread::sleep_for(std::chrono::microseconds(200));
                    }
                }
            }
        }
    }
}

} // namespace ondrava::test
