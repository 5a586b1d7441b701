// By hand, with a calculator of the USB-device kind plugged in and set to receive: connects, prints
// the device information and the free space of the storage memory, lists its folders and files.
// Exit status 0 when the calculator answered every step.

#include "calclink/calc_link.h"

#include <cctype>
#include <cstdio>
#include <string>

using namespace ondrava;

namespace {

void PrintBytes(const CalcBytes& bytes) {
    std::string text;
    for (unsigned char c : bytes) text += std::isprint(c) ? static_cast<char>(c) : '.';
    std::printf("  %zu bytes: %s\n", bytes.size(), text.c_str());
}

} // namespace

int main() {
    if (CalcConnect() != 1) {
        std::printf("no calculator answered the check\n");
        return 1;
    }
    CalcBytes info;
    if (CalcRequestDeviceInfo(&info) == 0) {
        std::printf("no device information\n");
        CalcClose();
        return 1;
    }
    std::printf("device information:\n");
    PrintBytes(info);
    std::printf("  complete: %s, fx-9750GII: %s, fx-9750: %s\n", CalcDeviceInfoComplete(info) ? "yes" : "no",
                CalcIsFx9750GII(info) ? "yes" : "no", CalcIsFx9750(info) ? "yes" : "no");
    std::printf("free space of fls0: %lld bytes\n", static_cast<long long>(GetFlashCapacity(kCalcStorageMemory)));

    std::printf("listing of fls0:\n");
    CalcBytes packet;
    int status = 1;
    if (CalcListFiles() == 1 && CalcRead(&packet) == CalcReadStatus::kPacket && packet[0] == kCalcAck) {
        CalcSendRoleSwap();
        while (CalcRead(&packet) == CalcReadStatus::kPacket) {
            const auto view = ViewCalcPacket(packet);
            const auto fields = ParseCalcCommand(packet);
            if (!view || !view->Is(kCalcCommand, "4E") || !fields) break;
            if (fields->texts[1].empty()) {
                std::printf("  folder %s\n", fields->texts[0].c_str());
            } else {
                std::printf("  %s\\%s %u bytes\n", fields->texts[0].c_str(), fields->texts[1].c_str(), fields->fileSize);
            }
            CalcSendAck();
        }
        status = 0;
    } else {
        std::printf("  the list request was not answered\n");
    }
    CalcSendCommand00();
    CalcClose();
    return status;
}
