// The "..." button's folder opener: xdg-open with the folder as its one
// argument, and a message when there is no program to open folders.
#include "core/files/FolderOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FolderOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8());
    }
    void TearDown() override { qputenv("PATH", savedPath); }
    // An xdg-open of its own: records its arguments, then ends with `status`.
    void installOpener(int status) {
        QFile script(QDir(bin.path()).filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\nexit %2\n")
                         .arg(argumentsFile())
                         .arg(status)
                         .toUtf8());
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    QString argumentsFile() const { return QDir(bin.path()).filePath("arguments"); }
    QByteArray arguments() const {
        QFile file(argumentsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<not run>");
    }
    // Opens the folder and waits for the opener to end.
    QList<QList<QVariant>> open(const QString& folder) {
        FolderOpener opener;
        QSignalSpy failures(&opener, &FolderOpener::failed);
        opener.open(folder);
        EXPECT_TRUE(QTest::qWaitFor([&] { return opener.findChildren<QProcess*>().isEmpty(); }, 10000));
        return failures;
    }

    // Next to the test program: a temporary folder may not allow programs.
    QTemporaryDir bin{QCoreApplication::applicationDirPath() + "/xdg-open-XXXXXX"};
    QByteArray savedPath;
};

TEST_F(FolderOpenerTest, TheFolderIsTheOpenersOneArgument) {
    installOpener(0);
    const QString folder = "/music/AC DC; rm -rf x $(id)/";
    EXPECT_TRUE(open(folder).isEmpty());
    EXPECT_EQ(arguments(), folder.toUtf8() + "\n");
}

TEST_F(FolderOpenerTest, WithoutAnOpenerTheUserIsTold) {
    const auto failures = open("/music/");
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0][0].toString(),
              "The folder \"/music/\" cannot be shown: no program to open folders was found. Please install "
              "xdg-open (package xdg-utils).");
}

TEST_F(FolderOpenerTest, AnOpenerThatFindsNoProgramIsReported) {
    installOpener(3);
    const auto failures = open("/music/");
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0][0].toString(),
              "The folder \"/music/\" cannot be shown: xdg-open found no program to open it (exit status 3).");
}

}  // namespace
