// The installation's settings store and what each user's start takes from it.
#include "core/settings/Installation.h"
#include "core/settings/Registry.h"
#include "core/startup/StartupRules.h"
#include "support/DiscTestSupport.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString kMachineStore = QStringLiteral("machine.sqlite");

class InstallationStore : public ::testing::Test {
protected:
    void installProperly() {
        ASSERT_TRUE(Installation::WriteMachineStore(QDir(folders.installDir()).filePath(kMachineStore),
                                                    folders.installDir(), "/usr/bin"));
    }
    TestSupport::TempDataFolders folders;
};

TEST_F(InstallationStore, TheInstallationStoreCarriesTheMachineValueAndUserDefaults) {
    installProperly();
    EXPECT_EQ(SettingsStore::ReadText(HKEY_LOCAL_MACHINE, InstallationKey, "directory"), folders.installDir());
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "skin"), std::nullopt);

    Installation::CopyUserDefaults();
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "skin"), QStringLiteral("new"));
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "path"), QStringLiteral("/usr/bin"));
    EXPECT_FALSE(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "skin2").value_or("").isEmpty());
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, InstallationKey, "directory"), std::nullopt)
        << "the machine value is not copied";
}

TEST_F(InstallationStore, TheUsersOwnValuesOutliveTheDefaults) {
    installProperly();
    SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "skin", QStringLiteral("none"));
    Installation::CopyUserDefaults();
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "skin"), QStringLiteral("none"));
    EXPECT_TRUE(StartupRules::SkinSettingsPresent());
}

TEST_F(InstallationStore, ReinstallingReplacesTheInstallationStore) {
    const QString store = QDir(folders.installDir()).filePath(kMachineStore);
    ASSERT_TRUE(Installation::WriteMachineStore(store, "/old/share", "/old/bin"));
    ASSERT_TRUE(Installation::WriteMachineStore(store, "/new/share", "/new/bin"));
    EXPECT_EQ(SettingsStore::ReadText(HKEY_LOCAL_MACHINE, InstallationKey, "directory"),
              QStringLiteral("/new/share"));
    EXPECT_FALSE(QFile::exists(store + ".new"));
}

TEST_F(InstallationStore, FurtherMachineValuesAreWrittenAndNeverCopiedToTheUser) {
    const QString store = QDir(folders.installDir()).filePath(kMachineStore);
    ASSERT_TRUE(Installation::WriteMachineStore(store, "/share", "/bin",
                                                {{"MakerSite", "https://example.org"}, {"SupportAddress", "s@x"}}));
    EXPECT_EQ(SettingsStore::ReadText(HKEY_LOCAL_MACHINE, InstallationKey, "MakerSite"),
              QStringLiteral("https://example.org"));
    EXPECT_EQ(SettingsStore::ReadText(HKEY_LOCAL_MACHINE, InstallationKey, "SupportAddress"), QStringLiteral("s@x"));
    Installation::CopyUserDefaults();
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, InstallationKey, "MakerSite"), std::nullopt);
}

TEST_F(InstallationStore, AMachineValueNamedTwiceLeavesNoStore) {
    const QString store = QDir(folders.installDir()).filePath(kMachineStore);
    EXPECT_FALSE(Installation::WriteMachineStore(store, "/share", "/bin", {{"directory", "/elsewhere"}}));
    EXPECT_FALSE(QFile::exists(store));
    EXPECT_FALSE(QFile::exists(store + ".new"));
}

TEST_F(InstallationStore, AnInstallationStoreThatCannotBeWrittenIsReported) {
    const QString file = QDir(folders.installDir()).filePath("plain-file");
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    EXPECT_FALSE(Installation::WriteMachineStore(file + "/machine.sqlite", "/share", "/bin"));
}

}  // namespace
