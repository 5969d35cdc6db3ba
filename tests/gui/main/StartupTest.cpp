#include "support/FakeCdEngine.h"
#include "support/RecordingMessageBoxes.h"
#include "core/files/AppPaths.h"
#include "support/DiscTestSupport.h"
#include "core/settings/Installation.h"
#include "core/settings/Registry.h"
#include "core/startup/StartupRules.h"
#include "gui/main/frmAbout.h"
#include "gui/main/frmMain.h"
#include "gui/main/frmresolution.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using Icon = RecordingMessageBoxes::Icon;
using Result = frmAbout::StartupResult;

const QString kMachineStore = QStringLiteral("machine.sqlite");

class Startup : public ::testing::Test {
protected:
    void installProperly() {
        ASSERT_TRUE(Installation::WriteMachineStore(QDir(folders.installDir()).filePath(kMachineStore),
                                                    folders.installDir(), "/usr/bin"));
    }
    void setSkin(const std::optional<QString>& skin, const std::optional<QString>& skin2) {
        if (skin)
            SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "skin", *skin);
        if (skin2)
            SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "skin2", *skin2);
    }

    TestSupport::TempDataFolders folders;
    FakeCdEngine engine;
    RecordingMessageBoxes messages;
};

TEST_F(Startup, AProperInstallationStartsTheMainWindow) {
    installProperly();
    frmAbout about(engine, messages);
    EXPECT_EQ(about.Form_Load(QSize(1024, 768)), Result::MainWindowShown);
    EXPECT_TRUE(messages.shown.isEmpty());
    ASSERT_NE(about.mainWindow(), nullptr);
    EXPECT_TRUE(about.mainWindow()->isVisible());
    EXPECT_FALSE(about.isVisible());
}

TEST_F(Startup, ABrokenInstallationEndsWithTheSkinMessage) {
    frmAbout about(engine, messages);
    EXPECT_EQ(about.Form_Load(QSize(1024, 768)), Result::SkinMissing);
    const RecordingMessageBoxes::Message expected{Icon::Warning, "Error",
                                                  "Skin not found. Please reinstall this software."};
    EXPECT_EQ(messages.shown, QList<RecordingMessageBoxes::Message>{expected});
    EXPECT_EQ(about.mainWindow(), nullptr);
}

TEST_F(Startup, SkinNoneStartsTheMainWindow) {
    setSkin(QStringLiteral("none"), QStringLiteral("x"));
    frmAbout about(engine, messages);
    EXPECT_EQ(about.Form_Load(QSize(800, 600)), Result::MainWindowShown);
}

struct ScreenCase {
    int width;
    int height;
    Result result;
};

class ScreenWidth : public Startup, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenWidth, ANarrowScreenOffersALargerMode) {
    installProperly();
    const ScreenCase& c = GetParam();
    frmAbout about(engine, messages);
    EXPECT_EQ(about.Form_Load(QSize(c.width, c.height)), c.result);
    if (c.result == Result::ResolutionOffered) {
        const QString text = QStringLiteral("Your current screen resolution is %1 by %2.  An higher resolution "
                                            "is required to run this software.")
                                 .arg(c.width)
                                 .arg(c.height);
        EXPECT_EQ(messages.shown, (QList<RecordingMessageBoxes::Message>{{Icon::Information, "Error", text}}));
        ASSERT_NE(about.resolutionWindow(), nullptr);
        EXPECT_TRUE(about.resolutionWindow()->isVisible());
        EXPECT_EQ(about.mainWindow(), nullptr);
    } else {
        EXPECT_TRUE(messages.shown.isEmpty());
        EXPECT_EQ(about.resolutionWindow(), nullptr);
        ASSERT_NE(about.mainWindow(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenWidth,
                         ::testing::Values(ScreenCase{799, 600, Result::ResolutionOffered},
                                           ScreenCase{640, 480, Result::ResolutionOffered},
                                           ScreenCase{800, 600, Result::MainWindowShown},
                                           ScreenCase{800, 200, Result::MainWindowShown}));

TEST_F(Startup, ANarrowScreenIsReportedBeforeTheSkinCheck) {
    frmAbout about(engine, messages);
    EXPECT_EQ(about.Form_Load(QSize(799, 600)), Result::ResolutionOffered);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.front().title, QStringLiteral("Error"));
    EXPECT_TRUE(messages.shown.front().text.startsWith("Your current screen resolution is 799 by 600."));
}

TEST_F(Startup, ASecondCopyIsRefusedWhileTheFirstRuns) {
    installProperly();
    auto first = std::make_unique<frmAbout>(engine, messages);
    ASSERT_EQ(first->Form_Load(QSize(1024, 768)), Result::MainWindowShown);

    frmAbout second(engine, messages);
    EXPECT_EQ(second.Form_Load(QSize(1024, 768)), Result::AlreadyRunning);
    EXPECT_EQ(messages.shown, (QList<RecordingMessageBoxes::Message>{
                                  {Icon::Information, "Sonvale", "A copy of this program is running."}}));
    EXPECT_EQ(second.mainWindow(), nullptr);
    EXPECT_TRUE(first->mainWindow()->isVisible()) << "the first copy is untouched";

    first.reset();
    frmAbout third(engine, messages);
    EXPECT_EQ(third.Form_Load(QSize(1024, 768)), Result::MainWindowShown) << "the lock goes with the program";
}

TEST_F(Startup, ChoosingAModeAsksForARestartAndEnds) {
    for (QPushButton* frmresolution::*button : {&frmresolution::cmd800, &frmresolution::cmd1024}) {
        RecordingMessageBoxes seen;
        frmresolution window(seen);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Change resolution"));
        EXPECT_EQ(window.Label1->text(), QStringLiteral("Select a screen solution to change"));
        window.show();
        (window.*button)->click();
        EXPECT_EQ(seen.shown, (QList<RecordingMessageBoxes::Message>{
                                  {Icon::Information, "Sonvale", "Done! Please restart this program."}}));
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(Startup, TheModeButtonsOfferTwoSizes) {
    frmresolution window(messages);
    EXPECT_EQ(window.cmd800->text(), QStringLiteral("800 by 600"));
    EXPECT_EQ(window.cmd1024->text(), QStringLiteral("1024 by 768"));
}

TEST_F(Startup, WithoutX11TheModeCannotBeChanged) {
    frmresolution window(messages);
    EXPECT_EQ(window.ChangeRes(1024, 768, 16), 0);
}

}  // namespace
