#include "core/skin/SkinSettings.h"

#include "core/settings/Registry.h"
#include "support/DiscTestSupport.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class SkinSettingsTest : public ::testing::Test {
protected:
    void Write(const QString& name, const QString& text) {
        SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, name, text);
    }
    std::optional<QString> Read(const QString& name) {
        return SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, name);
    }
    TestSupport::TempDataFolders folders;
};

TEST_F(SkinSettingsTest, SkinSettingNamesTheFileToLoad) {
    const QString installed = QDir(folders.installDir()).filePath("skins/default.skn");
    EXPECT_EQ(SkinSettings::SkinFileFor("new"), installed);
    EXPECT_EQ(SkinSettings::SkinFileFor("/home/me/skins/blue.skn"), "/home/me/skins/blue.skn");
    EXPECT_EQ(SkinSettings::SkinFileFor("none"), std::nullopt);
    EXPECT_EQ(SkinSettings::SkinFileFor(""), std::nullopt);
    EXPECT_TRUE(SkinSettings::IsNoSkin("none"));
    EXPECT_FALSE(SkinSettings::IsNoSkin("None"));
    EXPECT_FALSE(SkinSettings::IsNoSkin("new"));

    // A per-user copy of the default skin comes first.
    ASSERT_TRUE(QDir(folders.userDir()).mkpath("skins"));
    QFile own(QDir(folders.userDir()).filePath("skins/default.skn"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    EXPECT_EQ(SkinSettings::SkinFileFor("new"), own.fileName());
}

TEST_F(SkinSettingsTest, SkinsFolderIsTheUsersWhenThereIsOne) {
    EXPECT_EQ(SkinSettings::SkinsFolder(), QDir(folders.installDir()).filePath("skins"));
    ASSERT_TRUE(QDir(folders.userDir()).mkpath("skins"));
    EXPECT_EQ(SkinSettings::SkinsFolder(), QDir(folders.userDir()).filePath("skins"));
}

TEST_F(SkinSettingsTest, HueReadsAsAWholeNumberOrNone) {
    const std::vector<std::pair<std::optional<QString>, std::optional<int>>> cases = {
        {std::nullopt, 0},       {QString(""), std::nullopt},   {QString("120"), 120},
        {QString(" 42 "), 42},   {QString("-30"), -30},         {QString("abc"), std::nullopt},
        {QString("12.5"), std::nullopt},                        {QString("2147483647"), 2147483647},
        {QString("2147483648"), std::nullopt},                  {QString("0x10"), std::nullopt},
    };
    for (const auto& [text, hue] : cases)
        EXPECT_EQ(SkinSettings::HueOfText(text), hue) << text.value_or("<missing>").toStdString();

    EXPECT_EQ(SkinSettings::ReadHue(), 0) << "missing reads as 0";
    Write("hue1", "200");
    EXPECT_EQ(SkinSettings::ReadHue(), 200);
}

TEST_F(SkinSettingsTest, CommandsWriteTheirSettings) {
    Write("skin", "new");
    Write("hue1", "77");
    EXPECT_EQ(SkinSettings::ReadSkin(), "new");

    SkinSettings::SaveNoSkin();
    EXPECT_EQ(Read("skin"), "none");
    EXPECT_EQ(Read("hue1"), "77") << "None keeps the hue";

    SkinSettings::SaveChosenSkin("/home/me/skins/blue.skn");
    EXPECT_EQ(Read("skin"), "/home/me/skins/blue.skn");
    EXPECT_EQ(Read("hue1"), "") << "Change Skin empties the hue";
    EXPECT_EQ(SkinSettings::ReadHue(), std::nullopt);

    SkinSettings::SaveHue(301);
    EXPECT_EQ(Read("hue1"), "301");
}

TEST_F(SkinSettingsTest, MissingSkinReadsEmpty) { EXPECT_EQ(SkinSettings::ReadSkin(), ""); }

}  // namespace
