/*
 * Checks that a value saved under one application name can be read under the other.
 */
#include "platform/ui/settings.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

TEST(Settings, BothProgramsShareOneStore) {
    QStandardPaths::setTestModeEnabled(true);
    QString savedName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("Stavlin");
    ondrava::OpenSettings()->setValue("OndravaDir", "/opt/ondrava");
    // The store is opened anew after the change of name, so one chosen by application name would
    // lack the value.
    QCoreApplication::setApplicationName("OndravaPc");
    EXPECT_EQ(ondrava::OpenSettings()->value("OndravaDir").toString(), "/opt/ondrava");
    ondrava::OpenSettings()->remove("OndravaDir");
    QCoreApplication::setApplicationName(savedName);
}

} // namespace
