// The document's cloud commands: the login command runs the login dialog over the main window; the
// cloud data command logs in first when no session is held and opens the data only with one.

#include "cloud/cloud_client.h"
#include "cloud/ui/login_dlg.h"
#include "document/command_ids.h"
#include "document/ondrava_pc_doc.h"
#include "platform/docview/main_window.h"
#include "platform/docview/modal_dialog.h"

#include <QDialog>
#include <QStandardPaths>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "tests/cloud/ui/cloud_dialog_fixture.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

// The settings the document writes go to the test-mode store, never the user's.
const bool kSettingsInTestMode = [] {
    QStandardPaths::setTestModeEnabled(true);
    return true;
}();

// The modal dialogs of one test: each is recorded (its id and parent) and answered by `answer`
// (none: cancelled).
class CloudCommandsTest : public CloudDialogTest {
protected:
    CloudCommandsTest() {
        SetMainWindow(&mainWindow);
        previous_ = InstallModalDialogRunner([this](QDialog& dialog) {
            run.push_back(dialog.objectName().toStdString());
            parents.push_back(dialog.parentWidget());
            if (answer) answer(dialog);
            if (dialog.isVisible() || dialog.result() == 0) dialog.reject();
            return dialog.result();
        });
    }
    ~CloudCommandsTest() override {
        InstallModalDialogRunner(std::move(previous_));
        SetMainWindow(nullptr);
    }

    QWidget mainWindow;
    std::vector<std::string> run; // dialog ids, in order
    std::vector<QWidget*> parents;
    std::function<void(QDialog&)> answer;

private:
    ModalDialogRunner previous_;
};

TEST_F(CloudCommandsTest, LoginRunsTheLoginDialogOverTheMainWindow) {
    COndravaPcDoc doc;
    answer = [&](QDialog& dialog) {
        auto& login = dynamic_cast<CLoginDlg&>(dialog);
        EXPECT_FALSE(login.m_clientId.empty()); // initialised before it runs
        ASSERT_TRUE(PumpUntil([&] { return !login.m_strTicket.isEmpty(); }));
    };
    ASSERT_TRUE(doc.OnCmdMsg(kIdCloudLogin));
    EXPECT_EQ(run, std::vector<std::string>{"415"});
    EXPECT_EQ(parents, std::vector<QWidget*>{&mainWindow});
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(CloudCommandsTest, CloudDataLogsInFirstWithoutASession) {
    const struct {
        const char* name;
        bool sessionAtStart;
        bool loginGivesOne; // the login dialog ends with a session
        std::vector<std::string> run;
    } cases[] = {
        {"no session, none after the login: stops", false, false, {"415"}},
        {"no session, the login gives one", false, true, {"415", "398"}},
        {"a session: the data at once", true, false, {"398"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run.clear();
        parents.clear();
        setLoginSession(LoginOutput());
        if (c.sessionAtStart) LogIn();
        answer = [&](QDialog& dialog) {
            if (dialog.objectName() == "415" && c.loginGivesOne) LogIn();
        };
        COndravaPcDoc doc;
        ASSERT_TRUE(doc.OnCmdMsg(kIdCloudData));
        EXPECT_EQ(run, c.run);
        EXPECT_EQ(parents, std::vector<QWidget*>(c.run.size(), &mainWindow));
        ASSERT_TRUE(SettleCloudCalls());
        EXPECT_TRUE(messages.Texts().empty());
    }
}

} // namespace
