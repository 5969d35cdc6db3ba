#include "gui/skin/SkinCommands.h"

#include "core/settings/Registry.h"
#include "core/skin/RandomHue.h"
#include "gui/controls/ButtonEx.h"
#include "gui/skin/ControlSets.h"
#include "gui/skin/Skin.h"
#include "gui/skin/SkinLook.h"
#include "InstalledSkins.h"
#include "support/DiscTestSupport.h"
#include "support/ModalAnswer.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A window with a label and one command twice: a standard button for the
// skins and an own-drawn one for the plain look.
struct Window : QWidget {
    Window() {
        auto* layout = new QVBoxLayout(this);
        label = new QLabel("Label");
        layout->addWidget(label);
        cmdplay = new QPushButton("Play");
        layout->addWidget(cmdplay);
        cmdplay1 = new ButtonEx;
        cmdplay1->setCaption("Play");
        layout->addWidget(cmdplay1);
        controls.AddSkinnable(cmdplay);
        controls.AddOwnDrawn(cmdplay1);
        resize(200, 120);
    }
    QColor text() const { return label->palette().color(QPalette::WindowText); }
    QLabel* label;
    QPushButton* cmdplay;
    ButtonEx* cmdplay1;
    ControlSets controls;
};

class SkinCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InstalledSkins::Install(folders.installDir()));
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    }

    QString Installed(const char* name) const { return InstalledSkins::PathOf(folders.installDir(), name); }
    static QColor TextOf(const QString& file, int hue = 0) { return InstalledSkins::TextOf(file, hue); }
    void Write(const QString& name, const QString& text) {
        SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, name, text);
    }
    std::optional<QString> Read(const QString& name) {
        return SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, name);
    }

    TestSupport::TempDataFolders folders;
    Window main;
    Skin skin{&main};
    const QColor plainText = QApplication::palette().color(QPalette::WindowText);
};

TEST_F(SkinCommandsTest, NewLoadsTheDefaultSkinOfTheInstallation) {
    Write("skin", "new");
    SkinCommands::RunMainWindowLoadSteps(skin, &main, main.controls);
    EXPECT_EQ(skin.LoadedFile(), Installed("default.skn"));
    EXPECT_TRUE(skin.Wears(&main));
    EXPECT_EQ(main.text(), TextOf(Installed("default.skn")));
    EXPECT_TRUE(main.cmdplay->isVisible());
    EXPECT_FALSE(main.cmdplay1->isVisible());
}

TEST_F(SkinCommandsTest, NoneShowsTheOwnDrawnControlsAndNoSkin) {
    Write("skin", "none");
    Write("hue1", "120");
    SkinCommands::RunMainWindowLoadSteps(skin, &main, main.controls);
    EXPECT_FALSE(skin.IsLoaded());
    EXPECT_FALSE(skin.Wears(&main));
    EXPECT_EQ(main.text(), plainText);
    EXPECT_FALSE(main.cmdplay->isVisible());
    EXPECT_TRUE(main.cmdplay1->isVisible());

    Window other;
    SkinCommands::RunWindowLoadSteps(skin, &other);
    EXPECT_FALSE(skin.Wears(&other));
    SkinCommands::ChooseControlSet(other.controls);
    EXPECT_TRUE(other.cmdplay->isHidden());
    EXPECT_FALSE(other.cmdplay1->isHidden());
}

TEST_F(SkinCommandsTest, StoredHueTurnsTheSkinAsTheWindowLoads) {
    const QString midnight = Installed("midnight.skn");
    Write("skin", midnight);
    const std::vector<std::pair<std::optional<QString>, int>> cases = {
        {QString("120"), 120}, {QString("400"), 40}, {std::nullopt, 0}, {QString(""), 0}, {QString("abc"), 0}};
    for (const auto& [stored, hue] : cases) {
        if (stored)
            Write("hue1", *stored);
        else
            SettingsStore::DeleteValue(HKEY_CURRENT_USER, ProgramKey, "hue1");
        Window window;
        SkinCommands::RunWindowLoadSteps(skin, &window);
        EXPECT_EQ(skin.HueControl().GetHue(), hue) << stored.value_or("<missing>").toStdString();
        EXPECT_EQ(window.text(), TextOf(midnight, hue)) << stored.value_or("<missing>").toStdString();
    }
}

TEST_F(SkinCommandsTest, AHueThatIsNoNumberLeavesTheHueAlone) {
    Write("skin", Installed("ember.skn"));
    Write("hue1", "abc");
    SkinCommands::RunWindowLoadSteps(skin, &main);
    skin.HueControl().SetHue(50, false);
    SkinCommands::ApplyStoredHue(skin);
    EXPECT_EQ(skin.HueControl().GetHue(), 50);
}

TEST_F(SkinCommandsTest, TheCddbWindowLeavesTheHueToItsCommand) {
    Write("skin", Installed("ember.skn"));
    Write("hue1", "90");
    Window cddb;
    SkinCommands::RunWindowLoadSteps(skin, &cddb, false);
    EXPECT_EQ(cddb.text(), TextOf(Installed("ember.skn")));
    SkinCommands::ApplyStoredHue(skin);
    EXPECT_EQ(cddb.text(), TextOf(Installed("ember.skn"), 90));
}

TEST_F(SkinCommandsTest, ABadSkinFileLeavesTheWindowInTheSkinHeld) {
    Write("skin", "new");
    SkinCommands::RunMainWindowLoadSteps(skin, &main, main.controls);
    const QString empty = QDir(folders.scratch()).filePath("empty.skn");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString malformed = QDir(folders.scratch()).filePath("malformed.skn");
    QFile file(malformed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Skin]\nname = x\n[Window]\nbackground = nope\n");
    file.close();
    for (const QString& bad : {QDir(folders.scratch()).filePath("missing.skn"), empty, malformed}) {
        Write("skin", bad);
        Window window;
        SkinCommands::RunWindowLoadSteps(skin, &window);
        EXPECT_EQ(skin.LoadedFile(), Installed("default.skn")) << bad.toStdString();
        EXPECT_EQ(window.text(), TextOf(Installed("default.skn"))) << bad.toStdString();
    }
}

TEST_F(SkinCommandsTest, RandomHueSavesTheHueTheComponentReports) {
    Write("skin", "new");
    SkinCommands::RunMainWindowLoadSteps(skin, &main, main.controls);
    HueSequence fresh;  // the program's sequence starts unseeded in this process
    for (int i = 0; i < 3; ++i) {
        const int drawn = fresh.NextHue();
        SkinCommands::RandomHue(skin);
        EXPECT_EQ(skin.HueControl().GetHue(), drawn % 360);
        EXPECT_EQ(Read("hue1"), QString::number(skin.HueControl().GetHue()));
        EXPECT_EQ(main.text(), TextOf(Installed("default.skn"), drawn));
    }
}

TEST_F(SkinCommandsTest, NoneTakesTheSkinOffAndKeepsTheHue) {
    Write("skin", "new");
    Write("hue1", "33");
    SkinCommands::RunMainWindowLoadSteps(skin, &main, main.controls);
    Window other;
    SkinCommands::RunWindowLoadSteps(skin, &other);
    SkinCommands::NoSkin(skin, main.controls);
    EXPECT_EQ(Read("skin"), "none");
    EXPECT_EQ(Read("hue1"), "33");
    EXPECT_FALSE(skin.IsLoaded());
    EXPECT_EQ(main.text(), plainText);
    EXPECT_EQ(other.text(), plainText);
    EXPECT_TRUE(main.cmdplay->isHidden());
    EXPECT_FALSE(main.cmdplay1->isHidden());
}

using InstalledSkins::SkinFileAnswer;

TEST_F(SkinCommandsTest, ChangeSkinAsksForAFileAndWearsItOnTheMainWindow) {
    Write("skin", "new");
    Write("hue1", "60");
    SkinCommands::RunMainWindowLoadSteps(skin, &main, main.controls);
    Window other;
    SkinCommands::RunWindowLoadSteps(skin, &other);
    const QColor otherBefore = other.text();
    main.controls.UseOwnDrawnControls();

    const QString ember = Installed("ember.skn");
    SkinFileAnswer chooser(ember);
    SkinCommands::ChangeSkin(skin, &main, main.controls);
    ASSERT_TRUE(chooser.answer.seen());
    EXPECT_EQ(chooser.title, "Select a skin file...");
    EXPECT_EQ(chooser.filters, QStringList{"Skin files (*.skn)"});
    EXPECT_EQ(chooser.directory, QDir(folders.installDir()).filePath("skins"));
    EXPECT_EQ(chooser.fileMode, QFileDialog::ExistingFile);
    EXPECT_TRUE(chooser.plainDialog) << "the dialog wears no skin";

    EXPECT_EQ(Read("skin"), ember);
    EXPECT_EQ(Read("hue1"), "");
    EXPECT_EQ(main.text(), TextOf(ember)) << "the skin in its own colours";
    EXPECT_EQ(other.text(), otherBefore) << "other windows keep their look until opened again";
    EXPECT_FALSE(main.cmdplay->isHidden());
    EXPECT_TRUE(main.cmdplay1->isHidden());

    // Windows opened afterwards show the new skin in its own colours.
    Window later;
    SkinCommands::RunWindowLoadSteps(skin, &later);
    EXPECT_EQ(later.text(), TextOf(ember));
}

TEST_F(SkinCommandsTest, CancellingChangeSkinChangesNothing) {
    Write("skin", "new");
    Write("hue1", "60");
    SkinCommands::RunMainWindowLoadSteps(skin, &main, main.controls);
    const QColor before = main.text();
    SkinFileAnswer chooser{QString()};
    SkinCommands::ChangeSkin(skin, &main, main.controls);
    ASSERT_TRUE(chooser.answer.seen());
    EXPECT_EQ(Read("skin"), "new");
    EXPECT_EQ(Read("hue1"), "60");
    EXPECT_EQ(main.text(), before);
    EXPECT_EQ(skin.LoadedFile(), Installed("default.skn"));
}

TEST_F(SkinCommandsTest, ChangeSkinToABadFileStopsWhereItFails) {
    Write("skin", "new");
    Write("hue1", "60");
    SkinCommands::RunMainWindowLoadSteps(skin, &main, main.controls);
    const QString broken = QDir(folders.installDir()).filePath("skins/broken.skn");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a skin\n");
    file.close();

    SkinFileAnswer chooser(broken);
    SkinCommands::ChangeSkin(skin, &main, main.controls);
    ASSERT_TRUE(chooser.answer.seen());
    EXPECT_EQ(main.text(), plainText) << "the former skin is off";
    EXPECT_FALSE(skin.IsLoaded());
    EXPECT_EQ(Read("skin"), "new") << "the setting still names the former skin";
    EXPECT_EQ(Read("hue1"), "60");
}

TEST(ControlSets, ShowOneSetAndHideTheOther) {
    QWidget window;
    auto* standard = new QPushButton(&window);
    auto* ownDrawn = new ButtonEx(&window);
    auto* gone = new QPushButton(&window);
    ControlSets sets;
    sets.AddSkinnable(standard);
    sets.AddSkinnable(gone);
    sets.AddOwnDrawn(ownDrawn);
    delete gone;
    sets.UseOwnDrawnControls();
    EXPECT_TRUE(standard->isHidden());
    EXPECT_FALSE(ownDrawn->isHidden());
    sets.UseSkinnableControls();
    EXPECT_FALSE(standard->isHidden());
    EXPECT_TRUE(ownDrawn->isHidden());
}

TEST(ControlSets, EitherSwitchHidesAHotImage) {
    QWidget window;
    auto* hot = new QLabel(&window);
    ControlSets sets;
    sets.AddHotImage(hot);
    for (const auto use : {&ControlSets::UseSkinnableControls, &ControlSets::UseOwnDrawnControls}) {
        hot->show();
        (sets.*use)();
        EXPECT_TRUE(hot->isHidden());
    }
}

// A second window's sets join the first's: one switch governs both, and the
// joined window's controls leave with it.
TEST(ControlSets, JoinedSetsSwitchTogether) {
    QWidget main;
    auto* mainButton = new QPushButton(&main);
    auto* mainTwin = new ButtonEx(&main);
    ControlSets program;
    program.AddSkinnable(mainButton);
    program.AddOwnDrawn(mainTwin);
    auto other = std::make_unique<QWidget>();
    auto* otherButton = new QPushButton(other.get());
    auto* otherTwin = new ButtonEx(other.get());
    ControlSets otherSets;
    otherSets.AddSkinnable(otherButton);
    otherSets.AddOwnDrawn(otherTwin);
    program.Add(otherSets);
    program.Add(otherSets);  // joining again changes nothing

    program.UseOwnDrawnControls();
    EXPECT_TRUE(mainButton->isHidden());
    EXPECT_TRUE(otherButton->isHidden());
    EXPECT_FALSE(otherTwin->isHidden());
    other.reset();
    program.UseSkinnableControls();
    EXPECT_FALSE(mainButton->isHidden());
    EXPECT_TRUE(mainTwin->isHidden());
}

}  // namespace
