// The transfer dialog against the simulated calculator and simulated drives: how each end of a
// transfer leaves the dialog (buttons, bar, messages, link), and Cancel while a worker runs: the
// calculator's side is ended only after the worker's last packet, never in between.

#include "calclink/calc_link.h"
#include "calclink/calc_progress.h"
#include "calclink/ui/casio_com_dlg.h"
#include "platform/message_sink.h"
#include "platform/ui/my_pro_ctrl.h"

#include "tests/calclink/ui/dialog_script.h"
#include "tests/calclink/holding_transport.h"
#include "tests/calclink/sim_calculator.h"
#include "tests/calclink/simulated_drives.h"
#include "tests/support/atomic_file_calls.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// The space at the end belongs to the message; the tests compare the whole text.
constexpr char kSucceeded[] = "传输文件成功. ";

// The first term repeats every 256 bytes, and i / 256 shifts each such block by one: byte 0 is 0,
// byte 256 is 3329 mod 256 = 1. A lost, repeated or swapped block therefore changes the content,
// which a plain counter would hide. The whole pattern repeats only after 65536 bytes, more than
// these tests send.
CalcBytes Pattern(std::size_t count) {
    CalcBytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i * 13 + i / 256);
    return bytes;
}

std::string AsText(const CalcBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Bytes that do not parse as a packet count as no match.
bool IsPacket(const CalcBytes& packet, unsigned char type, std::string_view subtype) {
    const auto view = ViewCalcPacket(packet);
    return view && view->Is(type, subtype);
}

// The packets the program sent after the last one of `type` and `subtype`.
std::vector<CalcBytes> SentAfterLast(const SimCalculator& calc, unsigned char type, std::string_view subtype) {
    const std::vector<CalcBytes> sent = calc.Received();
    // Starts at the end, so the result is empty when no packet matches. With matches at 1 and 3
    // among five packets, after ends as 4 and only the last packet is returned. An empty result
    // never equals kEndOfCalculatorSide, so a missing packet kind fails those checks too.
    std::size_t after = sent.size();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (IsPacket(sent[i], type, subtype)) after = i + 1;
    }
    return after > sent.size() ? std::vector<CalcBytes>{} : std::vector<CalcBytes>(sent.begin() + after, sent.end());
}

int CountSent(const SimCalculator& calc, unsigned char type, std::string_view subtype) {
    int count = 0;
    for (const CalcBytes& packet : calc.Received()) count += IsPacket(packet, type, subtype) ? 1 : 0;
    return count;
}

// Terminate, then command "00": how the dialog ends the calculator's side.
const std::vector<CalcBytes> kEndOfCalculatorSide = {CalcTerminatePacket(), MakeCalcShortCommand("00")};

// Throws std::bad_cast when some other dialog was opened, so a script cannot go on with the wrong
// one.
CCasioComDlg& AsTransfer(QDialog& dialog) { return dynamic_cast<CCasioComDlg&>(dialog); }

class TransferDialogTest : public ::testing::Test {
protected:
    // The first text is the source and the second the destination, so the local path and the
    // calculator's name change places with the direction. The drive model is left at its default;
    // tests for a drive set it afterwards.
    void SetDialog(CCasioComDlg& dialog, int mode, const std::string& name) {
        dialog.m_mode = mode;
        dialog.m_folder = "ROAD";
        if (mode == CCasioComDlg::kSend) {
            dialog.m_firstText = local_;
            dialog.m_secondText = name;
        } else {
            dialog.m_firstText = name;
            dialog.m_secondText = local_;
        }
        dialog.m_title = QStringLiteral("传送设计文件<A.rod>");
    }

    SimCalculator calc_;
    MessageRecorder messages_;
    TempFolder folder_;
    // Needs folder_ to be built already, so it has to stay declared below it. The file itself is
    // not created here: sending tests write it, and receiving tests check that it is absent.
    std::string local_ = (folder_.Path() / "A.rod").string();
};

// The script watches the time between the full bar and the closing of the dialog, and the checks
// after DoModal cover what is left behind: cursor, message, file and link.
TEST_F(TransferDialogTest, SendThatGoesThroughFillsTheBarWaitsThenClosesTheLinkAndEndsWithOk) {
    ScopedCalcTransport use(calc_);
    const CalcBytes bytes = Pattern(2500);
    folder_.WriteFile("A.rod", AsText(bytes));
    bool waitedWithCursor = false;
    DialogScript script([&](QDialog& dialog) {
        CCasioComDlg& transfer = AsTransfer(dialog);
        EXPECT_EQ(transfer.windowTitle(), QStringLiteral("传送设计文件<A.rod>"));
        EXPECT_EQ(transfer.ProgressBar()->maximum(), 100);
        transfer.StartButton()->click();
        EXPECT_FALSE(transfer.StartButton()->isEnabled());
        ASSERT_TRUE(WaitFor([&] { return transfer.ProgressBar()->value() == 100; }));
        // The short wait runs on a timer under the wait cursor, the dialog still open.
        waitedWithCursor = QApplication::overrideCursor() != nullptr &&
                           QApplication::overrideCursor()->shape() == Qt::WaitCursor && transfer.result() == 0 &&
                           messages_.Texts().empty();
    });
    CCasioComDlg dialog;
    SetDialog(dialog, CCasioComDlg::kSend, "A.rod");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(waitedWithCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{kSucceeded});
    EXPECT_EQ(calc_.File("ROAD", "A.rod"), bytes);
    EXPECT_FALSE(CalcIsOpen());
    // A transfer that goes through sends no terminate packet; that belongs to the cancelled and
    // failed ends.
    EXPECT_EQ(CountSent(calc_, kCalcTerminate, "01"), 0);
}

// The refusal goes out as one NAK "03", after which the calculator's side is ended as for a
// cancel. The old 10-byte file must survive unchanged.
TEST_F(TransferDialogTest, DeclinedOverwriteClosesAsCancelled) {
    ScopedCalcTransport use(calc_);
    calc_.PutFile("ROAD", "A.rod", Pattern(10));
    folder_.WriteFile("A.rod", AsText(Pattern(2000)));
    // The answer has to be set before the transfer starts, since the question comes up while it
    // runs.
    messages_.Answer(IDNO);
    DialogScript script([](QDialog& dialog) { AsTransfer(dialog).StartButton()->click(); });
    CCasioComDlg dialog;
    SetDialog(dialog, CCasioComDlg::kSend, "A.rod");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"文件<A.rod>已经存在，是否覆盖？"});
    EXPECT_EQ(CountSent(calc_, kCalcNak, "03"), 1);
    EXPECT_EQ(SentAfterLast(calc_, kCalcNak, "03"), kEndOfCalculatorSide);
    EXPECT_EQ(calc_.File("ROAD", "A.rod"), Pattern(10));
    EXPECT_FALSE(CalcIsOpen());
}

// A failed transfer shows the worker's message, ends the calculator's side and offers another try.
TEST_F(TransferDialogTest, FailedSendShowsItsMessageAndOffersAnotherAttempt) {
    ScopedCalcTransport use(calc_);
    // The calculator stops answering at the second data packet, so the send breaks off after it
    // has begun and before the file is complete.
    calc_.AddRule({SimStep::kSendData, 2, SimAction::kSilence});
    folder_.WriteFile("A.rod", AsText(Pattern(5000)));
    DialogScript script([&](QDialog& dialog) {
        CCasioComDlg& transfer = AsTransfer(dialog);
        transfer.StartButton()->click();
        // Start coming back is the sign that the dialog has dealt with the failure; the checks
        // below would be too early before it.
        ASSERT_TRUE(WaitFor([&] { return transfer.StartButton()->isEnabled(); }));
        EXPECT_FALSE(transfer.TransferRunning());
        EXPECT_TRUE(transfer.CancelButton()->isEnabled());
        EXPECT_EQ(transfer.ProgressBar()->value(), 0);
        EXPECT_EQ(transfer.result(), 0); // still open
        EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"传输中断。"});
        // The last data packet is followed by the two closing packets and nothing else, so the
        // dialog did not try to go on sending.
        EXPECT_EQ(SentAfterLast(calc_, kCalcData, "45"), kEndOfCalculatorSide);
        transfer.CancelButton()->click();
    });
    CCasioComDlg dialog;
    SetDialog(dialog, CCasioComDlg::kSend, "A.rod");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The part that did arrive must not show up as a file.
    EXPECT_FALSE(calc_.File("ROAD", "A.rod"));
    EXPECT_FALSE(CalcIsOpen());
}

// A finish for an empty file leaves Start disabled; Cancel then closes the dialog.
TEST_F(TransferDialogTest, FinishOfAnEmptyFileKeepsTheDialogOpenUntilCancel) {
    int dataPackets = 0;
    // Holding the first data packet keeps the worker from finishing before the script can hand the
    // dialog a finish of its own.
    HoldingTransport holding(calc_, [&](std::span<const unsigned char> packet) {
        return packet[0] == kCalcData && ++dataPackets == 1;
    });
    ScopedCalcTransport use(holding);
    folder_.WriteFile("A.rod", AsText(Pattern(1500)));
    DialogScript script([&](QDialog& dialog) {
        CCasioComDlg& transfer = AsTransfer(dialog);
        transfer.StartButton()->click();
        ASSERT_TRUE(WaitFor([&] { return holding.Held(); }));
        holding.Release();
        // Called directly, so it is handled before anything the released worker has queued. The 0
        // is the size of the supposedly finished file.
        transfer.OnCalcProgress(kCalcFinished, 0);
        EXPECT_FALSE(transfer.TransferRunning());
        // The condition never holds, so this just lets the time pass for queued events to arrive.
        WaitFor([] { return false; }, 50); // the worker's own end, queued meanwhile, comes too late to count
        EXPECT_FALSE(transfer.StartButton()->isEnabled());
        EXPECT_TRUE(transfer.CancelButton()->isEnabled());
        EXPECT_EQ(transfer.result(), 0);
        EXPECT_TRUE(messages_.Texts().empty());
        transfer.CancelButton()->click();
    });
    CCasioComDlg dialog;
    SetDialog(dialog, CCasioComDlg::kSend, "A.rod");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(CalcIsOpen());
}

// This combination is refused without a message or a change of the buttons. No packet reaches the
// calculator and no local file is made.
TEST_F(TransferDialogTest, ReceiveOnADriveModelStartsNothing) {
    ScopedCalcTransport use(calc_);
    DialogScript script([&](QDialog& dialog) {
        CCasioComDlg& transfer = AsTransfer(dialog);
        transfer.StartButton()->click();
        EXPECT_TRUE(transfer.StartButton()->isEnabled());
        EXPECT_TRUE(transfer.CancelButton()->isEnabled());
        EXPECT_EQ(transfer.result(), 0);
        transfer.CancelButton()->click();
    });
    CCasioComDlg dialog;
    SetDialog(dialog, CCasioComDlg::kReceive, "A.rod");
    dialog.m_driveModel = CCasioComDlg::kUsbDrive;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(calc_.Received().empty());
    EXPECT_FALSE(std::filesystem::exists(local_));
}

// A drive copy cannot be cancelled: Cancel stays disabled until the copy's end.
class DriveCopyTest : public TransferDialogTest {
protected:
    // Lays out one whole disk without partitions. The table line finds its device by number, so
    // 8:16 must be the same in Add and in Mount. The mount folder is an ordinary folder inside the
    // test's own, made with ROAD in it so that the copy has a place to go.
    DriveCopyTest() : drives_(folder_.Path()) {
        std::filesystem::create_directories(mount_ / "ROAD");
        FakeBlockDevice calculator{"sdb", "8:16"};
        // Padded as the kernel writes them: 5 + 3 = 8 characters here and 10 + 6 = 16 for the
        // model, each with its line end.
        calculator.vendor = "CASIO   \n";
        calculator.model = "ColorGraph      \n";
        drives_.Add(calculator);
        drives_.Mount("8:16", mount_.string());
        drives_.Install();
    }
    std::filesystem::path mount_ = folder_.Path() / "CASIO";
    SimulatedDrives drives_;
};

TEST_F(DriveCopyTest, CancelStaysDisabledWhileTheCopyRuns) {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    AtomicFileCalls calls;
    // Stops the copy at its first write. The wait gives the mutex up while it sleeps, so the
    // script can read held and set released. Since released stays true, later writes pass straight
    // through.
    calls.write = [&](int fd, const void* data, std::size_t size) {
        std::unique_lock lock(mutex);
        held = true;
        changed.wait(lock, [&] { return released; });
        return ::write(fd, data, size);
    };
    ScopedAtomicFileCalls holdWrites(calls);
    const CalcBytes bytes = Pattern(9000);
    folder_.WriteFile("A.rod", AsText(bytes));
    DialogScript script([&](QDialog& dialog) {
        CCasioComDlg& transfer = AsTransfer(dialog);
        transfer.StartButton()->click();
        ASSERT_TRUE(WaitFor([&] { std::lock_guard lock(mutex); return held; }));
        EXPECT_FALSE(transfer.CancelButton()->isEnabled());
        EXPECT_FALSE(transfer.StartButton()->isEnabled());
        transfer.reject(); // Escape does nothing either
        EXPECT_EQ(transfer.result(), 0);
        // The lock is kept until the script returns, and only then can the held write wake up and
        // go on. The two button checks and the reject above must stay before this.
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    });
    CCasioComDlg dialog;
    SetDialog(dialog, CCasioComDlg::kSend, "A.rod");
    dialog.m_driveModel = CCasioComDlg::kUsbDrive;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{kSucceeded});
    // Reads the copy back from the mounted folder, which shows that the held write went on to the
    // end of the file.
    std::ifstream copied(mount_ / "ROAD" / "A.rod", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), AsText(bytes));
}

TEST_F(DriveCopyTest, FailedCopyShowsItsMessageAndEnablesBothButtons) {
    AtomicFileCalls calls;
    // Fails the opening of the destination, so the copy ends before a byte is written. errno is
    // set as the real call would set it.
    calls.open = [](const char*, int, mode_t) {
        errno = EACCES;
        return -1;
    };
    ScopedAtomicFileCalls failOpen(calls);
    folder_.WriteFile("A.rod", AsText(Pattern(100)));
    DialogScript script([&](QDialog& dialog) {
        CCasioComDlg& transfer = AsTransfer(dialog);
        transfer.StartButton()->click();
        ASSERT_TRUE(WaitFor([&] { return transfer.StartButton()->isEnabled(); }));
        EXPECT_TRUE(transfer.CancelButton()->isEnabled());
        EXPECT_EQ(transfer.ProgressBar()->value(), 0);
        transfer.CancelButton()->click();
    });
    CCasioComDlg dialog;
    SetDialog(dialog, CCasioComDlg::kSend, "A.rod");
    dialog.m_driveModel = CCasioComDlg::kUsbDrive;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    const std::string destination = (mount_ / "ROAD" / "A.rod").string();
    // The message names the full path on the drive, not just the file, and ends with a space.
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"不能建立目标文件<" + destination + "> "});
    // A copy to a drive sends no packets, even when it fails.
    EXPECT_TRUE(calc_.Received().empty());
}

// Cancel while the worker is caught at a packet: the worker finishes that packet and stops; only then
// does the dialog send terminate and "00", once each, close the link and end as cancelled.
struct CancelCase {
    const char* name;
    int mode;
    unsigned char lastType;        // the worker's last packet
    const char* lastSubtype;
    int heldOccurrence;            // which packet of that kind the worker is caught at
};

// Runs one transfer in either direction up to a chosen packet, presses Cancel there, and then lets
// the worker go. The packet log is checked afterwards for what was sent after that point.
void CheckCancel(const CancelCase& c) {
    SCOPED_TRACE(c.name);
    SimCalculator calc;
    MessageRecorder messages;
    TempFolder folder;
    const std::string local = (folder.Path() / "B.rod").string();
    // 10247 bytes, so that much of the file is still to come when the worker is caught.
    const CalcBytes bytes = Pattern(10 * 1024 + 7);
    if (c.mode == CCasioComDlg::kSend) {
        folder.WriteFile("B.rod", AsText(bytes));
    } else {
        calc.PutFile("ROAD", "B.rod", bytes);
    }
    int seen = 0;
    HoldingTransport holding(calc, [&](std::span<const unsigned char> packet) {
        const auto view = ViewCalcPacket(packet);
        // Only packets of the wanted kind raise the count, and the worker is held at just one of
        // them. Later ones would still be counted, which is what the check of seen at the end
        // relies on.
        return view && view->Is(c.lastType, c.lastSubtype) && ++seen == c.heldOccurrence;
    });
    ScopedCalcTransport use(holding);
    DialogScript script([&](QDialog& dialog) {
        CCasioComDlg& transfer = AsTransfer(dialog);
        transfer.StartButton()->click();
        ASSERT_TRUE(WaitFor([&] { return holding.Held(); }));
        transfer.CancelButton()->click();
        EXPECT_TRUE(transfer.CancelPending());
        EXPECT_FALSE(transfer.CancelButton()->isEnabled());
        // The dialog must still be open here: the worker is held, so it cannot have ended yet.
        EXPECT_EQ(transfer.result(), 0); // waits for the worker
        holding.Release();
    });
    {
        // The inner scope destroys the dialog before the traffic is checked, so packets sent by
        // its destruction would be noticed as well. The link is checked inside, since DoModal
        // itself has to close it.
        CCasioComDlg dialog;
        dialog.m_mode = c.mode;
        dialog.m_folder = "ROAD";
        dialog.m_firstText = c.mode == CCasioComDlg::kSend ? local : "B.rod";
        dialog.m_secondText = c.mode == CCasioComDlg::kSend ? "B.rod" : local;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_FALSE(CalcIsOpen());
    }
    EXPECT_EQ(seen, c.heldOccurrence);
    // The held packet does arrive once released, and no other of its kind follows: 3 were seen and
    // 3 received.
    EXPECT_EQ(CountSent(calc, c.lastType, c.lastSubtype), c.heldOccurrence);
    EXPECT_EQ(SentAfterLast(calc, c.lastType, c.lastSubtype), kEndOfCalculatorSide);
    EXPECT_TRUE(messages.Texts().empty());
    if (c.mode == CCasioComDlg::kSend) {
        EXPECT_FALSE(calc.File("ROAD", "B.rod"));
    } else {
        // A cancelled receive must not leave a partly written file behind.
        EXPECT_FALSE(std::filesystem::exists(local));
    }
}

TEST(TransferDialogCancelTest, CancelWaitsForTheWorkerThenEndsTheCalculatorSide) {
    // The receive case is caught at ACK number 3 although it stands for data packet 2, because one
    // ACK with the same subtype goes out earlier.
    const CancelCase cases[] = {
        {"mid-send: caught at data packet 3", CCasioComDlg::kSend, kCalcData, "45", 3},
        {"mid-receive: caught at the ACK of data packet 2", CCasioComDlg::kReceive, kCalcAck, "00", 3},
    };
    for (const CancelCase& c : cases) CheckCancel(c);
}

} // namespace
