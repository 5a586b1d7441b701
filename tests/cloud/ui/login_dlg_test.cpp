// The QR code login dialog against the fake server: its result handlers as one table, the countdown
// driven tick by tick with its six polls, a login and a logout through the server, the drawn code
// read back module by module and by zbarimg, and a dialog closed while a poll is in flight.

#include "cloud/ui/login_dlg.h"

#include "cloud/cloud_client.h"

#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <qrcodegen.hpp>

#include <ctime>
#include <functional>
#include <regex>
#include <string>

#include "tests/cloud/ui/cloud_dialog_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

// Checks the login dialog in two ways: results are handed straight to OnCloudResult, or the
// dialog's own requests go to the fake server and the test pumps the event loop until the answers
// are in. Once a ticket has arrived the real timer is stopped and ticks are passed to OnTimer by
// hand, so sixty ticks take no minute and no stray tick joins those counted. The drawn code is
// compared, module by module, with one encoded by the test itself. The fixture supplies the
// server, an empty session and the recorded messages, so what a test scripts or confirms has to be
// set before the request that needs it.
CloudResult Result(CloudResultCode code, CloudResult::Value value) {
    CloudResult result;
    result.code = code;
    result.value = std::move(value);
    return result;
}

LoginOutput Login(const std::string& token, const std::string& account) {
    LoginOutput login;
    login.accessToken = token;
    login.userAccount = account;
    return login;
}

// A ticket script: the server hands out `ticket` as the next ticket.
EndpointScript TicketAnswer(const std::string& ticket) {
    EndpointScript script;
    // The result is JSON text, so the ticket gets its own quotes here. It is not escaped: a ticket
    // with a quote or backslash in it would break the reply.
    script.envelopeCode = 200;
    script.resultJson = "\"" + ticket + "\"";
    return script;
}

class LoginDlgTest : public CloudDialogTest {
protected:
    // A dialog opened as the program opens it, its ticket arrived; the countdown is driven by hand.
    void OpenWithTicket(CLoginDlg& dialog) {
        dialog.OnInitDialog();
        // The ticket comes from a request whose result is delivered through the event loop, so it
        // has to be pumped for. A failed ASSERT returns from this helper but not from the test
        // that called it.
        ASSERT_TRUE(PumpUntil([&] { return !dialog.m_strTicket.isEmpty(); }));
        // The arriving ticket starts the timer, so it can be stopped only after the wait. Stopping
        // the QTimer leaves m_nTimerId set, and with it the dialog goes on counting the ticks a
        // test passes to OnTimer.
        dialog.CountdownTimer()->stop();
        ASSERT_EQ(dialog.m_nTimerId, CLoginDlg::kCountdownTimerId);
    }
};

// ---- Result handlers -----------------------------------------------------------------------------

struct HandlerCase {
    const char* name;
    bool codeShown; // a ticket arrived before the result
    CloudResult result;
    QString ticket;
    bool valid;
    // 0 stands for no countdown; the loop also derives from it whether the QTimer must be active.
    int timerId;
    bool refreshEnabled;
    bool expiredShown;
    std::vector<std::string> messages;
};

TEST_F(LoginDlgTest, ResultHandlers) {
    // Lowercase letters force byte mode, which at that version and level ends at 1273 bytes. The
    // letter matters: 3000 digits would still fit, as numeric mode holds 3057.
    const std::string overlong(3000, 'a'); // beyond version 40 at level High
    const HandlerCase cases[] = {
        {"ticket", false, Result(kCloudLoginTicket, std::string("ticket-9")), "ticket-9", true, 1, false, false, {}},
        {"empty ticket changes nothing", false, Result(kCloudLoginTicket, std::string()), "", true, 0, true, false, {}},
        {"empty ticket keeps a shown code", true, Result(kCloudLoginTicket, std::string()), "shown", true, 1, false,
         false, {}},
        {"error while a code shows", true, Result(kCloudFailed, std::string("\xCD\xF8\xC2\xE7\xB4\xED")), "shown",
         false, 0, true, true, {"网络错"}},
        {"login not confirmed yet", true, Result(kCloudLoginUser, Login("", "")), "shown", true, 1, false, false, {}},
        {"other code ignored", true, Result(kCloudUserDatas, std::vector<UserDataOut>{}), "shown", true, 1, false,
         false, {}},
        {"ticket too long for any code", false, Result(kCloudLoginTicket, overlong), QString::fromStdString(overlong),
         false, 0, true, true, {}},
    };
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own recorder and dialog, so neither a text nor a running countdown
        // carries over to the next row.
        MessageRecorder recorder;
        CLoginDlg dialog;
        // Brings the dialog to the state with a code by the same handler: ticket "shown", code
        // valid, countdown id 1. Rows that expect "shown" afterwards prove that the second result
        // left the ticket in place.
        if (c.codeShown) dialog.OnCloudResult(Result(kCloudLoginTicket, std::string("shown")));
        dialog.OnCloudResult(c.result);
        EXPECT_EQ(dialog.m_strTicket, c.ticket);
        EXPECT_EQ(dialog.m_bCodeValid, c.valid);
        EXPECT_EQ(dialog.m_nTimerId, c.timerId);
        EXPECT_EQ(dialog.CountdownTimer()->isActive(), c.timerId != 0);
        EXPECT_EQ(dialog.RefreshButton()->isEnabled(), c.refreshEnabled);
        // The dialog is not shown here, so isVisible() would be false whatever its state.
        // isVisibleTo() tells whether the label would appear if the dialog were shown.
        EXPECT_EQ(dialog.ExpiredStatic()->isVisibleTo(&dialog), c.expiredShown);
        EXPECT_EQ(recorder.Texts(), c.messages);
        // An invalid code must have its progress back at 0; for a valid one the value is left to
        // the countdown test.
        if (!c.valid) {
            EXPECT_EQ(dialog.m_progress->value(), 0);
        }
    }
}

TEST_F(LoginDlgTest, CompletedLoginShowsTheAccountAndCloses) {
    CLoginDlg dialog;
    dialog.OnCloudResult(Result(kCloudLoginTicket, std::string("ticket-1")));
    // The result is handed over by hand, so the test has to do the endpoint's part first.
    setLoginSession(Login("token-1", "acc")); // the endpoint stores the session before the result
    dialog.OnCloudResult(Result(kCloudLoginUser, Login("token-1", "acc")));
    EXPECT_EQ(dialog.m_nTimerId, 0);
    EXPECT_FALSE(dialog.CountdownTimer()->isActive());
    EXPECT_EQ(dialog.m_strPrompt, QStringLiteral("acc  已登录.\n"));
    EXPECT_EQ(dialog.RefreshButton()->text(), QStringLiteral("注销"));
    // A completed login also leaves Rejected, so the dialog's result code does not tell whether
    // somebody logged in; the session does.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    const auto shown = messages.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "acc  已登录.\n");
    EXPECT_EQ(shown[0].type, MB_OK | MB_ICONINFORMATION);
}

// ---- The countdown and the server ----------------------------------------------------------------

TEST_F(LoginDlgTest, SixPollsThenTheCodeExpires) {
    CLoginDlg dialog;
    OpenWithTicket(dialog);
    EXPECT_EQ(dialog.m_strTicket, "ticket-1");
    EXPECT_EQ(dialog.m_progress->value(), 1);
    EXPECT_EQ(dialog.m_progress->maximum(), 60);
    for (int tick = 1; tick <= 60; ++tick) {
        dialog.OnTimer(CLoginDlg::kCountdownTimerId);
        ASSERT_EQ(dialog.m_progress->value(), tick);
        if (tick % 10 == 0) {
            // One ticket request plus one poll for each ten ticks: tick 10 needs 2 requests in
            // all, tick 60 needs 7. Waiting here pins each poll to its tick, since a late one
            // would stop the loop at that tick.
            ASSERT_TRUE(server.WaitForRequests(1 + tick / 10, std::chrono::seconds(20))) << "tick " << tick;
        }
    }
    dialog.OnTimer(2); // not the countdown's id: nothing
    EXPECT_EQ(dialog.m_nTicks, 60);
    dialog.OnTimer(CLoginDlg::kCountdownTimerId); // the 61st expires without a poll
    // Lets every poll end before they are counted, so that a seventh one sent by the 61st tick
    // would be seen.
    ASSERT_TRUE(SettleCloudCalls());
    const auto polls = server.Requests(CloudEndpoint::loginUser);
    ASSERT_EQ(polls.size(), 6u);
    for (const auto& poll : polls) {
        EXPECT_EQ(poll.path, "/api/pcLogin/pcLoginUser/ticket-1");
    }
    EXPECT_FALSE(dialog.m_bCodeValid);
    EXPECT_EQ(dialog.m_nTimerId, 0);
    EXPECT_EQ(dialog.m_progress->value(), 0);
    EXPECT_TRUE(dialog.RefreshButton()->isEnabled());
    EXPECT_TRUE(dialog.ExpiredStatic()->isVisibleTo(&dialog));
    EXPECT_TRUE(messages.Texts().empty());
    dialog.OnTimer(CLoginDlg::kCountdownTimerId); // no timer runs any more
    // The 61st tick was counted as it expired the code, the one after it was not: without a
    // countdown id OnTimer leaves the count alone.
    EXPECT_EQ(dialog.m_nTicks, 61);

    // 刷新 asks for a new code, which the phone confirms; the next poll logs in.
    dialog.RefreshButton()->click();
    ASSERT_TRUE(PumpUntil([&] { return dialog.m_strTicket == "ticket-2"; }));
    // The new ticket has started the timer again, so it is stopped a second time before ticks are
    // driven by hand.
    dialog.CountdownTimer()->stop();
    EXPECT_TRUE(dialog.m_bCodeValid);
    EXPECT_FALSE(dialog.ExpiredStatic()->isVisibleTo(&dialog));
    // Has to come before the tenth tick below, which sends the poll that is to find the ticket
    // confirmed.
    server.ConfirmTicket("ticket-2", "acc");
    // Ten ticks give one poll, which also shows that the count began anew with this ticket: going
    // on from 61 would have expired the code.
    for (int tick = 1; tick <= 10; ++tick) dialog.OnTimer(CLoginDlg::kCountdownTimerId);
    ASSERT_TRUE(PumpUntil([&] { return !messages.Texts().empty(); }));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"acc  已登录.\n"});
    EXPECT_EQ(currentLogin().userAccount, "acc");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(LoginDlgTest, TwoConfirmedPollsLogInOnce) {
    CLoginDlg dialog;
    OpenWithTicket(dialog);
    server.ConfirmTicket("ticket-1", "acc");
    // Two polls out before either answer is handled (a slow network).
    for (int tick = 1; tick <= 20; ++tick) dialog.OnTimer(CLoginDlg::kCountdownTimerId);
    ASSERT_TRUE(server.WaitForRequests(3, std::chrono::seconds(20))); // the ticket and two polls

    // The message runs its own event loop, long enough for the other poll's answer to come.
    std::vector<std::string> shown;
    // Settling inside the handler pumps events while the first message is still open, so the
    // second confirmed answer reaches the dialog in the middle of handling the first. A dialog
    // that did not guard against this would add a second text to `shown`.
    const MessageHandler previous = InstallMessageHandler([&](const MessageRequest& request) {
        shown.push_back(request.text);
        SettleCloudCalls();
        return IDOK;
    });
    const bool arrived = PumpUntil([&] { return !shown.empty(); });
    // Gives an answer still under way its chance to show a second message while the handler is
    // there to catch it.
    SettleCloudCalls();
    // The handler refers to local variables, so it must be gone before they are. It is put back
    // ahead of the ASSERT because a failing ASSERT leaves the test at once.
    InstallMessageHandler(previous);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(shown, std::vector<std::string>{"acc  已登录.\n"});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(LoginDlgTest, LoggedInShowsTheAccountAndLogsOutToANewCode) {
    // The session must exist before OnInitDialog, which chooses by it between showing the account
    // and asking for a ticket.
    LogIn("acc");
    CLoginDlg dialog;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.PromptStatic()->text(), QStringLiteral("acc  已登录.\n"));
    EXPECT_EQ(dialog.RefreshButton()->text(), QStringLiteral("注销"));
    EXPECT_TRUE(dialog.RefreshButton()->isEnabled());
    EXPECT_FALSE(dialog.m_progress->isVisibleTo(&dialog));
    EXPECT_TRUE(server.Requests().empty());

    // The same button serves both states: with a session it logs out and then asks for a code,
    // without one it only asks for a code.
    dialog.RefreshButton()->click();
    ASSERT_TRUE(PumpUntil([&] { return !dialog.m_strTicket.isEmpty(); }));
    const auto requests = server.Requests();
    // The order counts: the session is ended at the server before the ticket for the next login is
    // requested.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].endpoint, CloudEndpoint::logout);
    EXPECT_EQ(requests[1].endpoint, CloudEndpoint::loginTicket);
    EXPECT_EQ(requests[1].path, "/api/pcLogin/pcLoginData/" + dialog.m_clientId);
    EXPECT_TRUE(currentLogin().userAccount.empty());
    EXPECT_EQ(dialog.PromptStatic()->text(), QStringLiteral("打开OndravaAPP，扫一扫登录"));
    EXPECT_EQ(dialog.RefreshButton()->text(), QStringLiteral("刷新"));
    EXPECT_TRUE(dialog.m_progress->isVisibleTo(&dialog));
}

TEST_F(LoginDlgTest, ClosedDuringAPollTakesNoResult) {
    CLoginDlg dialog;
    OpenWithTicket(dialog);
    server.ConfirmTicket("ticket-1", "acc");
    EndpointScript stall;
    stall.stall = true;
    server.Script(CloudEndpoint::loginUser, stall);
    for (int tick = 1; tick <= 10; ++tick) dialog.OnTimer(CLoginDlg::kCountdownTimerId);
    // Two requests are the ticket and the held poll. Cancelling earlier might close the dialog
    // before the poll is out, and nothing would be in flight.
    ASSERT_TRUE(server.WaitForRequests(2, std::chrono::seconds(20)));
    dialog.CancelButton()->click();
    server.ClearScript(CloudEndpoint::loginUser);
    server.ReleaseStalled();
    ASSERT_TRUE(SettleCloudCalls());
    // The ticket was confirmed, so a poll answer still taken by the closed dialog would show the
    // account message and turn the button to 注销.
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(dialog.m_strPrompt, QStringLiteral("打开OndravaAPP，扫一扫登录"));
    EXPECT_EQ(dialog.RefreshButton()->text(), QStringLiteral("刷新"));

    // Opened again, it takes the results of its new calls.
    setLoginSession(LoginOutput());
    // The dropped poll may have stored a session all the same, as the endpoint does so before the
    // result is delivered. The session was emptied above because with one the dialog would show
    // the account and request no ticket.
    dialog.OnInitDialog();
    ASSERT_TRUE(PumpUntil([&] { return dialog.m_strTicket == "ticket-2"; }));
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(LoginClientId, UtcDateAndTimeRunTogetherThenARandomNumber) {
    const std::string id = CLoginDlg::MakeClientId(std::time(nullptr));
    // The third group of four digits is day and hour with nothing between them, such as 1008 for
    // the 10th at 08 hours.
    EXPECT_TRUE(std::regex_match(id, std::regex(R"(^\d{4}-\d{2}-\d{4}:\d{2}:\d{2}_\d+$)"))) << id;
    // 2024-03-10 08:15:30 UTC.
    const std::string known = CLoginDlg::MakeClientId(1710058530);
    // Compares up to the underscore, since the number after it differs from call to call.
    EXPECT_EQ(known.substr(0, known.find('_')), "2024-03-1008:15:30");
}

// ---- The drawn code --------------------------------------------------------------------------------

// What zbarimg reads from `image` given a white margin, or the error.
std::string ReadWithZbar(const QImage& image) {
    TempFolder folder;
    // Adds 40 pixels on each side, because a QR reader needs a light margin of four modules. Even
    // the smallest code, 21 modules on 200 pixels, has modules of about 9.5 pixels, so 40 are
    // enough.
    QImage framed(image.width() + 80, image.height() + 80, QImage::Format_RGB32);
    framed.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) framed.setPixel(x + 40, y + 40, image.pixel(x, y));
    const QString file = QString::fromStdString((folder.Path() / "code.png").string());
    // Errors come back as text, so the caller's comparison fails and prints the reason.
    if (!framed.save(file)) return "cannot save";
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), file});
    // Also false when the program could not be started, for instance because zbarimg is not
    // installed.
    if (!zbar.waitForFinished(30000)) return "zbarimg did not finish";
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed().toStdString();
}

TEST_F(LoginDlgTest, DrawnCodeIsTheTicketsQrCode) {
    const struct {
        const char* name;
        std::string ticket;
    } cases[] = {
        {"36 characters", "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {"120 characters", std::string(60, 'x') + "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set before the dialog opens, since opening it requests the ticket.
        server.Script(CloudEndpoint::loginTicket, TicketAnswer(c.ticket));
        CLoginDlg dialog;
        dialog.show();
        OpenWithTicket(dialog);
        ASSERT_EQ(dialog.m_strTicket.toStdString(), c.ticket);

        // The grids can agree only if the dialog encodes the same text at the same level, with
        // version and mask chosen as encodeText chooses them.
        const qrcodegen::QrCode expected = qrcodegen::QrCode::encodeText(c.ticket.c_str(), qrcodegen::QrCode::Ecc::HIGH);
        const int size = expected.getSize();
        // With at most 100 modules on 200 pixels each is at least two pixels wide, so the sampled
        // centre lies inside its module.
        ASSERT_LE(size, 100);
        const QRect square = dialog.CodeRect();
        EXPECT_EQ(square, QRect((dialog.width() - 200) / 2, (dialog.height() - 200) / 2 - 10, 200, 200));

        for (const bool expired : {false, true}) {
            SCOPED_TRACE(expired ? "expired" : "valid");
            // A failed call expires the code: its light modules turn grey while the dark ones stay
            // black.
            if (expired) dialog.OnCloudResult(Result(kCloudFailed, std::string("x")));
            const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage code = shot.copy(square);
            const QRgb light = expired ? qRgb(127, 127, 127) : qRgb(255, 255, 255);
            // Counted and not expected one by one, so a wrong drawing gives one failure and not
            // one for each module.
            int wrong = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    // Module x has its centre at 2x + 1 half modules. The 36 characters give 37
                    // modules, so x = 0 falls on pixel 200 / 74 = 2 and x = 36 on 73 * 200 / 74 =
                    // 197.
                    const QPoint centre((2 * x + 1) * 200 / (2 * size), (2 * y + 1) * 200 / (2 * size));
                    const QRgb want = expected.getModule(x, y) ? qRgb(0, 0, 0) : light;
                    if (qRgb(qRed(code.pixel(centre)), qGreen(code.pixel(centre)), qBlue(code.pixel(centre))) != want)
                        ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0);
            if (!expired) {
                EXPECT_EQ(ReadWithZbar(code), "QR-Code:" + c.ticket);
            }
        }
    }
}

} // namespace
