// The start-up checks that need no window: the skin settings and the
// hosted components.
#include "core/settings/Registry.h"
#include "core/startup/ComponentCheck.h"
#include "core/startup/StartupRules.h"
#include "support/DiscTestSupport.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

namespace {

struct SkinCase {
    const char* what;
    std::optional<QString> skin;
    std::optional<QString> skin2;
    bool passes;
};

class SkinCheck : public ::testing::TestWithParam<SkinCase> {
protected:
    void setSkin(const std::optional<QString>& skin, const std::optional<QString>& skin2) {
        if (skin)
            SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "skin", *skin);
        if (skin2)
            SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "skin2", *skin2);
    }
    TestSupport::TempDataFolders folders;
};

TEST_P(SkinCheck, OnlyAnEmptyOrMissingValueFails) {
    const SkinCase& c = GetParam();
    setSkin(c.skin, c.skin2);
    EXPECT_EQ(StartupRules::SkinSettingsPresent(), c.passes) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SkinCheck,
    ::testing::Values(SkinCase{"default skin", QStringLiteral("new"), QStringLiteral("1"), true},
                      SkinCase{"no skin chosen", QStringLiteral("none"), QStringLiteral("x"), true},
                      SkinCase{"a skin file", QStringLiteral("/skins/blue.skn"), QStringLiteral("x"), true},
                      SkinCase{"empty skin", QStringLiteral(""), QStringLiteral("x"), false},
                      SkinCase{"empty marker", QStringLiteral("new"), QStringLiteral(""), false},
                      SkinCase{"missing skin", std::nullopt, QStringLiteral("x"), false},
                      SkinCase{"missing marker", QStringLiteral("none"), std::nullopt, false}));

class ComponentCheck : public ::testing::Test {
protected:
    TestSupport::TempDataFolders folders;
};

TEST_F(ComponentCheck, TheComponentCheckFindsTheHostedLibraries) {
    QDir(folders.installDir()).mkpath("skins");
    ASSERT_TRUE(QFile::copy(SONVALE_SOURCE_DIR "/data/skins/default.skn",
                            QDir(folders.installDir()).filePath("skins/default.skn")));
    const std::vector<ComponentStatus> statuses = CheckComponents();
    QStringList names;
    for (const ComponentStatus& status : statuses) {
        names << status.component;
        EXPECT_TRUE(status.usable) << status.component.toStdString();
    }
    EXPECT_EQ(names, (QStringList{"audio files", "skin engine", "CDDB", "CD access", "MP3 encoder",
                                  "WMA encoder", "Ogg Vorbis encoder", "mixer"}));
}

TEST_F(ComponentCheck, AMissingSkinFileMakesTheSkinEngineUnusable) {
    for (const ComponentStatus& status : CheckComponents()) {
        if (status.component == "skin engine") {
            EXPECT_FALSE(status.usable);
        }
    }
}

}  // namespace
