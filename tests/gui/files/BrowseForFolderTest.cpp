#include "gui/files/BrowseForFolder.h"

#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using Icon = RecordingMessageBoxes::Icon;

const QString Question =
    QStringLiteral("The Path You Typed Does Not Exist!\nWould you like to create it?");

QLineEdit* PathBox(QWidget* chooser) { return chooser->findChild<QLineEdit*>(); }

void Press(QWidget* chooser, QDialogButtonBox::StandardButton which) {
    chooser->findChild<QDialogButtonBox*>()->button(which)->click();
}

class BrowseForFolderTest : public ::testing::Test {
protected:
    // Opens the chooser the way the "Save to" commands do and runs `drive` on
    // it once it is shown; returns what the chooser gave back.
    QString Browse(const std::function<void(QWidget*)>& drive) {
        QWidget owner;
        bool driven = false;
        QTimer::singleShot(0, [&] {
            QWidget* chooser = QApplication::activeModalWidget();
            ASSERT_NE(qobject_cast<FolderChooser*>(chooser), nullptr);
            driven = true;
            drive(chooser);
        });
        const QString chosen =
            BrowseForFolder(&owner, QStringLiteral("Select a folder to store your songs"), 64, messages);
        EXPECT_TRUE(driven);
        return chosen;
    }
    RecordingMessageBoxes messages;
};

TEST_F(BrowseForFolderTest, TypedMissingFolderIsMadeOnYesThenChosenWithOk) {
    QTemporaryDir root;
    const QString typed = root.filePath(QStringLiteral("New/Sub/"));

    const QString chosen = Browse([&](QWidget* chooser) {
        EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Select a folder to store your songs"));
        PathBox(chooser)->setText(typed);
        messages.answers = {true};
        Press(chooser, QDialogButtonBox::Ok);

        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, Question);
        EXPECT_EQ(messages.shown[0].icon, Icon::Question);
        EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("New/Sub"))).isDir());
        EXPECT_TRUE(chooser->isVisible()) << "the user confirms the new folder with OK";
        Press(chooser, QDialogButtonBox::Ok);
    });

    EXPECT_EQ(chosen, root.filePath(QStringLiteral("New/Sub")));
}

TEST_F(BrowseForFolderTest, AnsweringNoMakesNothingAndKeepsTheChooserOpen) {
    QTemporaryDir root;
    const QString typed = root.filePath(QStringLiteral("New/Sub"));

    const QString chosen = Browse([&](QWidget* chooser) {
        PathBox(chooser)->setText(typed);
        messages.answers = {false};
        Press(chooser, QDialogButtonBox::Ok);

        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, Question);
        EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("New"))));
        EXPECT_TRUE(chooser->isVisible());
        Press(chooser, QDialogButtonBox::Cancel);
    });

    EXPECT_EQ(chosen, QString());
}

TEST_F(BrowseForFolderTest, FolderThatCannotBeMadeIsReportedAndTheChooserStaysOpen) {
    QTemporaryDir root;
    const QString file = root.filePath(QStringLiteral("song.mp3"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    const QString chosen = Browse([&](QWidget* chooser) {
        PathBox(chooser)->setText(file + QStringLiteral("/Sub"));
        messages.answers = {true};
        Press(chooser, QDialogButtonBox::Ok);

        ASSERT_EQ(messages.shown.size(), 2);
        EXPECT_EQ(messages.shown[0].icon, Icon::Question);
        EXPECT_EQ(messages.shown[1].text, QStringLiteral("Could not Create Destination Folder."));
        EXPECT_EQ(messages.shown[1].icon, Icon::Warning);
        EXPECT_TRUE(QFileInfo(file).isFile());
        EXPECT_EQ(PathBox(chooser)->text(), file + QStringLiteral("/Sub"));
        EXPECT_TRUE(chooser->isVisible());
        Press(chooser, QDialogButtonBox::Cancel);
    });

    EXPECT_EQ(chosen, QString());
}

TEST_F(BrowseForFolderTest, EmptyTypedPathClosesWithNothingChosenOnYes) {
    const QString chosen = Browse([&](QWidget* chooser) {
        PathBox(chooser)->clear();
        messages.answers = {true};
        Press(chooser, QDialogButtonBox::Ok);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, Question);
    });
    EXPECT_EQ(chosen, QString());
}

TEST_F(BrowseForFolderTest, ExistingTypedFolderIsChosenWithoutQuestion) {
    QTemporaryDir root;
    struct Case {
        QString typed;
        QString chosen;
    };
    for (const Case& c : {Case{root.path() + QStringLiteral("/"), root.path()},
                          Case{root.path(), root.path()},
                          Case{QStringLiteral("/"), QStringLiteral("/")}}) {
        messages.answers = {false};
        const QString chosen = Browse([&](QWidget* chooser) {
            PathBox(chooser)->setText(c.typed);
            Press(chooser, QDialogButtonBox::Ok);
            if (chooser->isVisible())
                Press(chooser, QDialogButtonBox::Cancel);
        });
        EXPECT_TRUE(messages.shown.isEmpty()) << c.typed.toStdString();
        EXPECT_EQ(chosen, c.chosen) << c.typed.toStdString();
    }
}

TEST_F(BrowseForFolderTest, FolderSelectedInTheTreeIsShownAndChosen) {
    QTemporaryDir root;
    const QString chosen = Browse([&](QWidget* chooser) {
        auto* tree = chooser->findChild<QTreeView*>();
        auto* folders = qobject_cast<QFileSystemModel*>(tree->model());
        ASSERT_NE(folders, nullptr);
        tree->setCurrentIndex(folders->index(root.path()));
        EXPECT_EQ(PathBox(chooser)->text(), root.path());
        Press(chooser, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(chosen, root.path());
}

TEST_F(BrowseForFolderTest, CancelGivesNothing) {
    const QString chosen = Browse([](QWidget* chooser) {
        PathBox(chooser)->setText(QDir::homePath());
        Press(chooser, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(chosen, QString());
}

TEST(ReadTypedPath, GivesTheTextOfTheFirstEditBox) {
    QWidget chooser;
    EXPECT_EQ(ReadTypedPath(&chooser), QString());
    auto* first = new QLineEdit(QStringLiteral("/home/me/Rips"), &chooser);
    new QLineEdit(QStringLiteral("/other"), &chooser);
    EXPECT_EQ(ReadTypedPath(&chooser), first->text());
}

}  // namespace
