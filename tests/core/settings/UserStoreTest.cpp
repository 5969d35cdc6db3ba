// The user's settings store at start-up: a damaged store is set aside and
// begun anew, an unwritable folder and a store in use are named, and the
// user's settings are kept in every case.
#include "core/files/AppPaths.h"
#include "core/settings/Installation.h"
#include "core/settings/Registry.h"
#include "core/settings/UserStore.h"
#include "support/FileContents.h"
#include "support/DiscTestSupport.h"
#include "support/QtPrinters.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using TestSupport::contentOf;
using TestSupport::writeFile;

using Outcome = UserStoreCheck::Outcome;
using namespace std::chrono_literals;

class UserStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Installation::WriteMachineStore(QDir(folders.installDir()).filePath("machine.sqlite"),
                                                    folders.installDir(), "/usr/bin"));
    }
    QString store() const { return SettingsStore::DatabaseFile(HKEY_CURRENT_USER); }
    QString setAsideName(int n = 1) const {
        const QString date = QDate::currentDate().toString(Qt::ISODate);
        return QDir(folders.userDir()).filePath(QStringLiteral("settings-%1-damaged%2.sqlite")
                                                    .arg(date, n == 1 ? QString() : QStringLiteral("-%1").arg(n)));
    }
    std::optional<QString> setting(const QString& name) const {
        return SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, name);
    }
    // The installation's values are there: the program can start.
    void expectInstallationValues() {
        EXPECT_EQ(setting("skin"), QStringLiteral("new"));
        EXPECT_EQ(setting("skin2"), QStringLiteral("installed"));
    }

    TestSupport::TempDataFolders folders;
};

TEST_F(UserStoreTest, ASoundStoreKeepsTheUsersSettings) {
    SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "skin", "none");
    SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "Save", "/music/");
    const UserStoreCheck check = PrepareUserStore(200ms);
    EXPECT_EQ(check.outcome, Outcome::Ready);
    EXPECT_EQ(UserStoreMessage(check), "");
    EXPECT_EQ(setting("skin"), QStringLiteral("none"));
    EXPECT_EQ(setting("Save"), QStringLiteral("/music/"));
    EXPECT_EQ(setting("skin2"), QStringLiteral("installed"));
}

TEST_F(UserStoreTest, AFirstStartGetsTheInstallationsValues) {
    EXPECT_EQ(PrepareUserStore(200ms).outcome, Outcome::Ready);
    expectInstallationValues();
}

// Random bytes, and a real store cut short: SQLite finds both damaged.
struct DamageCase {
    const char* name;
    QByteArray (*damage)(const QByteArray& sound);
};

class DamagedStore : public UserStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStore, IsSetAsideUntouchedAndBegunAnew) {
    for (int i = 0; i < 300; ++i)
        SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, QStringLiteral("value%1").arg(i), QString(100, 'v'));
    const QByteArray damaged = GetParam().damage(contentOf(store()));
    writeFile(store(), damaged);
    // A journal SQLite does not play back (its first byte is zero) goes with
    // the store: next to a new store it would be taken for that store's.
    const QByteArray journal = QByteArray(1, '\0') + "a journal left behind";
    writeFile(store() + "-journal", journal);

    const UserStoreCheck check = PrepareUserStore(200ms);
    ASSERT_EQ(check.outcome, Outcome::DamagedSetAside);
    EXPECT_EQ(check.setAsideAs, setAsideName());
    EXPECT_EQ(contentOf(setAsideName()), damaged) << "the damaged store is kept as it was";
    EXPECT_EQ(contentOf(setAsideName() + "-journal"), journal);
    EXPECT_FALSE(QFile::exists(store() + "-journal"));
    expectInstallationValues();
    EXPECT_EQ(UserStoreMessage(check),
              QStringLiteral("The settings file \"%1\" was damaged. It has been set aside as \"%2\", and the settings "
                             "start anew from the installation's values.")
                  .arg(store(), setAsideName()));

    // Told once: the next start finds the new store sound.
    EXPECT_EQ(PrepareUserStore(200ms).outcome, Outcome::Ready);
    // A second damaged store that day never replaces the first one set aside.
    writeFile(store(), damaged);
    EXPECT_EQ(PrepareUserStore(200ms).setAsideAs, setAsideName(2));
    EXPECT_EQ(contentOf(setAsideName()), damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedStore,
    ::testing::Values(DamageCase{"RandomBytes",
                                 [](const QByteArray&) {
                                     QByteArray bytes(40000, '\0');
                                     for (int i = 0; i < bytes.size(); ++i)
                                         bytes[i] = char((i * 7919 + 13) % 251);
                                     return bytes;
                                 }},
                      DamageCase{"CutShort", [](const QByteArray& sound) { return sound.left(sound.size() / 2); }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(UserStoreTest, AFolderThatCannotBeWrittenIsNamedWithTheReason) {
    writeFile(QDir(folders.scratch()).filePath("plain"), "");
    const QString folder = QDir(folders.scratch()).filePath("plain/sonvale");
    AppPaths::setUserDataDir(folder);
    const UserStoreCheck check = PrepareUserStore(200ms);
    AppPaths::setUserDataDir(folders.userDir());
    EXPECT_EQ(check.outcome, Outcome::FolderNotWritable);
    EXPECT_EQ(UserStoreMessage(check),
              QStringLiteral("The settings cannot be kept in the folder \"%1\": Not a directory.").arg(folder));
}

TEST_F(UserStoreTest, AStoreHeldByAnotherProgramIsNamedAndKept) {
    SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "Save", "/music/");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store()).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const UserStoreCheck check = PrepareUserStore(200ms);
    EXPECT_EQ(check.outcome, Outcome::InUse);
    EXPECT_EQ(UserStoreMessage(check),
              QStringLiteral("The settings are in use by another program, which holds the file \"%1\". Please close "
                             "it and start this program again.")
                  .arg(store()));

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(setting("Save"), QStringLiteral("/music/"));
    EXPECT_EQ(PrepareUserStore(200ms).outcome, Outcome::Ready);
}

}  // namespace
