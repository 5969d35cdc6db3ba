/*
 * Drives the folder chooser that BrowseForFolder shows modally and checks what it returns. Browse
 * opens the chooser under a throwaway owner and hands it to a callback that plays the user. Each
 * MessageBoxAnswer created inside that callback answers the next message box the chooser raises.
 * The cases cover typing a path that is missing, that cannot be made, that is empty or that
 * already exists, and picking a folder in the tree. In every case the callback must leave the
 * chooser closed, or Browse would not return.
 */
#include "shell/modFolderBrowse.h"

#include "support/ModalAnswer.h"
#include "support/QtPrinters.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Compared word for word with the text of the box that OK raises for a missing path.
const QString Question =
    QStringLiteral("The Path You Typed Does Not Exist!\nWould you like to create it?");

QLineEdit* PathBox(QWidget* chooser) { return chooser->findChild<QLineEdit*>(); }

void Press(QWidget* chooser, QDialogButtonBox::StandardButton which) {
    chooser->findChild<QDialogButtonBox*>()->button(which)->click();
}

// Opens the chooser the way the "Save to" commands do and runs `drive` on it
// while it is open; returns what the chooser gave back.
QString Browse(const std::function<void(QWidget*)>& drive) {
    QWidget owner;
    ModalAnswer driver(drive);
    const QString chosen =
        BrowseForFolder(&owner, QStringLiteral("Select a folder to store your songs"), 64);
    // A false driver.seen() fails the test, so a BrowseForFolder that returns without running
    // drive cannot pass with an empty result.
    EXPECT_TRUE(driver.seen());
    return chosen;
}

TEST(BrowseForFolder, TypedMissingFolderIsMadeOnYesThenChosenWithOk) {
    QTemporaryDir root;
    // Typed with a trailing slash, while the result expected at the end has none.
    const QString typed = root.filePath(QStringLiteral("New/Sub/"));

    const QString chosen = Browse([&](QWidget* chooser) {
        EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Select a folder to store your songs"));
        PathBox(chooser)->setText(typed);
        MessageBoxAnswer yes(QMessageBox::Yes, chooser);
        Press(chooser, QDialogButtonBox::Ok);

        EXPECT_EQ(yes.text(), Question);
        EXPECT_EQ(yes.icon(), QMessageBox::Question);
        EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("New/Sub"))).isDir());
        // The first OK only makes the folder; the chooser stays open until the second OK, which
        // closes it with the path.
        EXPECT_TRUE(chooser->isVisible()) << "the user confirms the new folder with OK";
        Press(chooser, QDialogButtonBox::Ok);
    });

    EXPECT_EQ(chosen, root.filePath(QStringLiteral("New/Sub")));
}

TEST(BrowseForFolder, AnsweringNoMakesNothingAndKeepsTheChooserOpen) {
    QTemporaryDir root;
    const QString typed = root.filePath(QStringLiteral("New/Sub"));

    const QString chosen = Browse([&](QWidget* chooser) {
        PathBox(chooser)->setText(typed);
        MessageBoxAnswer no(QMessageBox::No, chooser);
        Press(chooser, QDialogButtonBox::Ok);

        EXPECT_EQ(no.text(), Question);
        // Not even New, the first missing level, may exist, so answering No makes no part of the
        // path.
        EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("New"))));
        EXPECT_TRUE(chooser->isVisible());
        Press(chooser, QDialogButtonBox::Cancel);
    });

    EXPECT_EQ(chosen, QString());
}

TEST(BrowseForFolder, FolderThatCannotBeMadeIsReportedAndTheChooserStaysOpen) {
    QTemporaryDir root;
    const QString file = root.filePath(QStringLiteral("song.mp3"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    const QString chosen = Browse([&](QWidget* chooser) {
        // No folder can be made below a regular file, so after Yes the chooser reports a failure
        // instead.
        PathBox(chooser)->setText(file + QStringLiteral("/Sub"));
        MessageBoxAnswer yes(QMessageBox::Yes, chooser);
        MessageBoxAnswer failure(QMessageBox::Ok, chooser);
        // The second answer waits for the box that comes after the question.
        Press(chooser, QDialogButtonBox::Ok);

        EXPECT_TRUE(yes.seen());
        EXPECT_EQ(failure.text(), QStringLiteral("Could not Create Destination Folder."));
        EXPECT_TRUE(QFileInfo(file).isFile());
        // The typed text stays in the box after the failure, and the chooser stays open with it.
        EXPECT_EQ(PathBox(chooser)->text(), file + QStringLiteral("/Sub"));
        EXPECT_TRUE(chooser->isVisible());
        Press(chooser, QDialogButtonBox::Cancel);
    });

    EXPECT_EQ(chosen, QString());
}

TEST(BrowseForFolder, EmptyTypedPathClosesWithNothingChosenOnYes) {
    const QString chosen = Browse([](QWidget* chooser) {
        PathBox(chooser)->clear();
        MessageBoxAnswer yes(QMessageBox::Yes, chooser);
        // Even an empty path raises the creation question; Yes then closes the chooser with an
        // empty result.
        Press(chooser, QDialogButtonBox::Ok);
        EXPECT_EQ(yes.text(), Question);
    });
    EXPECT_EQ(chosen, QString());
}

TEST(BrowseForFolder, ExistingTypedFolderIsChosenWithoutQuestion) {
    QTemporaryDir root;
    struct Case {
        QString typed;
        QString chosen;
    };
    // A trailing slash is dropped from the result, a path without one is kept as typed, and the
    // root stays "/".
    for (const Case& c : {Case{root.path() + QStringLiteral("/"), root.path()},
                          Case{root.path(), root.path()},
                          Case{QStringLiteral("/"), QStringLiteral("/")}}) {
        bool asked = false;
        const QString chosen = Browse([&](QWidget* chooser) {
            PathBox(chooser)->setText(c.typed);
            // Answers No so that, if the question did come, the chooser stays open and is
            // cancelled below rather than leaving Browse hanging.
            MessageBoxAnswer question(QMessageBox::No, chooser);
            Press(chooser, QDialogButtonBox::Ok);
            asked = question.seen();
            if (chooser->isVisible())
                Press(chooser, QDialogButtonBox::Cancel);
        });
        EXPECT_FALSE(asked) << c.typed.toStdString();
        EXPECT_EQ(chosen, c.chosen) << c.typed.toStdString();
    }
}

TEST(BrowseForFolder, FolderSelectedInTheTreeIsShownAndChosen) {
    QTemporaryDir root;
    const QString chosen = Browse([&](QWidget* chooser) {
        auto* tree = chooser->findChild<QTreeView*>();
        auto* folders = qobject_cast<QFileSystemModel*>(tree->model());
        ASSERT_NE(folders, nullptr);
        // Making a folder current in the tree must write its path into the path box.
        tree->setCurrentIndex(folders->index(root.path()));
        EXPECT_EQ(PathBox(chooser)->text(), root.path());
        Press(chooser, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(chosen, root.path());
}

TEST(BrowseForFolder, CancelGivesNothing) {
    const QString chosen = Browse([](QWidget* chooser) {
        PathBox(chooser)->setText(QDir::homePath());
        // Even a path that exists comes back as an empty result when Cancel is pressed.
        Press(chooser, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(chosen, QString());
}

}  // namespace
