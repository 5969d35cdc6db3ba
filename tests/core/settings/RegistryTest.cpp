#include "core/files/AppPaths.h"
#include "support/DiscTestSupport.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("Software\\Ambrel\\Sonvale");

QByteArray bytes(const char* data, int size) { return QByteArray(data, size); }

class RegistryTest : public ::testing::Test {
protected:
    TestSupport::TempDataFolders folders;
};

struct TextCase {
    const char* what;
    RegType type;
    QByteArray stored;
    std::optional<QString> expected;
};

class ReadTextOfStoredValue : public RegistryTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ReadTextOfStoredValue, ReadsAsTheRegistryDoes) {
    const TextCase& c = GetParam();
    SettingsStore::WriteRaw(HKEY_CURRENT_USER, kKey, "value", RawValue{c.type, c.stored});
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, kKey, "value"), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Types, ReadTextOfStoredValue,
    ::testing::Values(
        TextCase{"string with its NUL", REG_SZ, bytes("abc\0", 4), QStringLiteral("abc")},
        TextCase{"string without terminating NUL", REG_SZ, bytes("abc", 3), QStringLiteral("abc")},
        TextCase{"embedded NUL cuts the text", REG_SZ, bytes("ab\0cd\0", 6), QStringLiteral("ab")},
        TextCase{"empty string is not missing", REG_SZ, bytes("\0", 1), QStringLiteral("")},
        TextCase{"zero-length string", REG_SZ, QByteArray(), QStringLiteral("")},
        TextCase{"expandable string", REG_EXPAND_SZ, bytes("abc\0", 4), std::nullopt},
        TextCase{"number", REG_DWORD, bytes("\x01\0\0\0", 4), std::nullopt},
        TextCase{"binary", REG_BINARY, bytes("abc\0", 4), std::nullopt}));

struct NumberCase {
    const char* what;
    RegType type;
    QByteArray stored;
    int32_t expected;
};

class ReadNumberOfStoredValue : public RegistryTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(ReadNumberOfStoredValue, ReadsOnlyFourByteNumbers) {
    const NumberCase& c = GetParam();
    SettingsStore::WriteRaw(HKEY_CURRENT_USER, kKey, "n", RawValue{c.type, c.stored});
    EXPECT_EQ(SettingsStore::ReadNumber(HKEY_CURRENT_USER, kKey, "n"), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Types, ReadNumberOfStoredValue,
    ::testing::Values(NumberCase{"little-endian number", REG_DWORD, bytes("\x2a\x01\0\0", 4), 298},
                      NumberCase{"negative number", REG_DWORD, bytes("\xfe\xff\xff\xff", 4), -2},
                      NumberCase{"decimal text", REG_SZ, bytes("5\0", 2), 0},
                      NumberCase{"binary of four bytes", REG_BINARY, bytes("\x05\0\0\0", 4), 0},
                      NumberCase{"short number", REG_DWORD, bytes("\x05\0", 2), 0}));

TEST_F(RegistryTest, TextRoundTripsThroughTheStore) {
    for (const QString& text : {QStringLiteral("C:/Music/"), QStringLiteral("Grüße – ♪"), QString()}) {
        SettingsStore::WriteText(HKEY_CURRENT_USER, kKey, "Save", text);
        EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, kKey, "Save"), text);
        EXPECT_EQ(SettingsStore::ReadRaw(HKEY_CURRENT_USER, kKey, "Save")->bytes, text.toUtf8() + '\0');
    }
}

TEST_F(RegistryTest, WriteTextReplacesAValueOfAnotherType) {
    SettingsStore::WriteNumber(HKEY_CURRENT_USER, kKey, "hue1", 40);
    SettingsStore::WriteText(HKEY_CURRENT_USER, kKey, "hue1", "120");
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, kKey, "hue1"), QStringLiteral("120"));
    EXPECT_EQ(SettingsStore::ReadNumber(HKEY_CURRENT_USER, kKey, "hue1"), 0);
}

TEST_F(RegistryTest, NumbersAreFourByteDwords) {
    SettingsStore::WriteNumber(HKEY_CURRENT_USER, kKey, "flag", -123456);
    EXPECT_EQ(SettingsStore::ReadNumber(HKEY_CURRENT_USER, kKey, "flag"), -123456);
    EXPECT_EQ(SettingsStore::ReadRaw(HKEY_CURRENT_USER, kKey, "flag"),
              (RawValue{REG_DWORD, bytes("\xc0\x1d\xfe\xff", 4)}));
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, kKey, "flag"), std::nullopt);
}

TEST_F(RegistryTest, NamesAndKeyPathsIgnoreCase) {
    SettingsStore::WriteText(HKEY_CURRENT_USER, kKey, "Save2", "/out/");
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, kKey, "save2"), QStringLiteral("/out/"));
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, "SOFTWARE\\ambrel\\SONVALE", "SAVE2"),
              QStringLiteral("/out/"));

    SettingsStore::WriteText(HKEY_CURRENT_USER, kKey, "SAVE2", "/other/");
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, kKey, "Save2"), QStringLiteral("/other/"));
    SettingsStore::DeleteValue(HKEY_CURRENT_USER, kKey, "save2");
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, kKey, "SAVE2"), std::nullopt);
}

TEST_F(RegistryTest, MissingIsDistinctFromEveryText) {
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, kKey, "email"), std::nullopt);
    SettingsStore::WriteText(HKEY_CURRENT_USER, kKey, "other", "x");
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, kKey, "email"), std::nullopt);
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, "Software\\Nobody", "email"), std::nullopt);
    EXPECT_EQ(SettingsStore::ReadNumber(HKEY_CURRENT_USER, kKey, "email"), 0);
}

TEST_F(RegistryTest, ReadingCreatesNothing) {
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, "A\\B\\C", "v"), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(SettingsStore::DatabaseFile(HKEY_CURRENT_USER)));

    SettingsStore::WriteText(HKEY_CURRENT_USER, kKey, "v", "x");
    EXPECT_EQ(SettingsStore::ReadNumber(HKEY_CURRENT_USER, "A\\B\\C", "v"), 0);
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, "A\\B\\C", "v"), std::nullopt);
    EXPECT_FALSE(SettingsStore::KeyExists(HKEY_CURRENT_USER, "A"));
    EXPECT_FALSE(SettingsStore::KeyExists(HKEY_CURRENT_USER, "A\\B\\C"));
}

TEST_F(RegistryTest, WritingCreatesTheKeyAndEveryParent) {
    SettingsStore::WriteText(HKEY_CURRENT_USER, "X\\Y\\Z", "v", "1");
    for (const char* key : {"X", "x\\y", "X\\Y\\Z"})
        EXPECT_TRUE(SettingsStore::KeyExists(HKEY_CURRENT_USER, key)) << key;
    EXPECT_FALSE(SettingsStore::KeyExists(HKEY_CURRENT_USER, "Y"));
}

TEST_F(RegistryTest, CreateKeyCreatesAnEmptyKeyWithItsParents) {
    SettingsStore::CreateKey(HKEY_CURRENT_USER, "P\\Q");
    EXPECT_TRUE(SettingsStore::KeyExists(HKEY_CURRENT_USER, "P"));
    EXPECT_TRUE(SettingsStore::KeyExists(HKEY_CURRENT_USER, "P\\Q"));
    SettingsStore::CreateKey(HKEY_CURRENT_USER, "P\\Q");
    EXPECT_TRUE(SettingsStore::KeyExists(HKEY_CURRENT_USER, "P\\Q"));
}

TEST_F(RegistryTest, DeleteKeyRemovesAKeyWithoutSubkeysAndItsValues) {
    SettingsStore::WriteText(HKEY_CURRENT_USER, "P\\Q", "v", "1");
    SettingsStore::DeleteKey(HKEY_CURRENT_USER, "P");
    EXPECT_TRUE(SettingsStore::KeyExists(HKEY_CURRENT_USER, "P")) << "a key with subkeys stays";

    SettingsStore::DeleteKey(HKEY_CURRENT_USER, "p\\q");
    EXPECT_FALSE(SettingsStore::KeyExists(HKEY_CURRENT_USER, "P\\Q"));
    EXPECT_TRUE(SettingsStore::KeyExists(HKEY_CURRENT_USER, "P"));
    SettingsStore::CreateKey(HKEY_CURRENT_USER, "P\\Q");
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, "P\\Q", "v"), std::nullopt)
        << "the values went with the key";
}

TEST_F(RegistryTest, DeletingFromAnAbsentStoreCreatesNoStore) {
    SettingsStore::DeleteValue(HKEY_CURRENT_USER, kKey, "v");
    SettingsStore::DeleteKey(HKEY_CURRENT_USER, kKey);
    EXPECT_FALSE(QFileInfo::exists(SettingsStore::DatabaseFile(HKEY_CURRENT_USER)));
}

TEST_F(RegistryTest, TheMachineHiveIsReadOnlyAndApart) {
    SettingsStore::WriteText(HKEY_LOCAL_MACHINE, "SOFTWARE\\AMBREL\\Sonvale and Vudazo", "directory", "/x");
    EXPECT_EQ(SettingsStore::ReadText(HKEY_LOCAL_MACHINE, "SOFTWARE\\AMBREL\\Sonvale and Vudazo", "directory"),
              std::nullopt);
    SettingsStore::WriteText(HKEY_CURRENT_USER, "Shared", "v", "user");
    EXPECT_EQ(SettingsStore::ReadText(HKEY_LOCAL_MACHINE, "Shared", "v"), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(SettingsStore::DatabaseFile(HKEY_LOCAL_MACHINE)));
}

TEST_F(RegistryTest, AnUnwritableFolderLeavesReadsMissing) {
    // A folder below a regular file can never be made, not even by root.
    const QString file = QDir(folders.userDir()).filePath("plain-file");
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    AppPaths::setUserDataDir(file + "/sonvale");

    SettingsStore::WriteText(HKEY_CURRENT_USER, kKey, "Save", "/music/");
    SettingsStore::WriteNumber(HKEY_CURRENT_USER, kKey, "n", 3);
    SettingsStore::CreateKey(HKEY_CURRENT_USER, "K");
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, kKey, "Save"), std::nullopt);
    EXPECT_EQ(SettingsStore::ReadNumber(HKEY_CURRENT_USER, kKey, "n"), 0);
    EXPECT_FALSE(SettingsStore::KeyExists(HKEY_CURRENT_USER, "K"));
}

TEST_F(RegistryTest, ACorruptStoreReadsAsMissing) {
    QDir().mkpath(AppPaths::userDataDir());
    QFile store(SettingsStore::DatabaseFile(HKEY_CURRENT_USER));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write("this is not a database, just some text that is long enough");
    store.close();
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, kKey, "Save"), std::nullopt);
    EXPECT_FALSE(SettingsStore::KeyExists(HKEY_CURRENT_USER, kKey));
}

struct CddbDefaultCase {
    QString name;
    QString expected;
};

class CddbSettingDefault : public RegistryTest, public ::testing::WithParamInterface<CddbDefaultCase> {};

TEST_P(CddbSettingDefault, AbsentSettingReadsItsDefaultAndAStoredOneWins) {
    const CddbDefaultCase& c = GetParam();
    EXPECT_EQ(CddbSettings::Read(c.name), c.expected);
    CddbSettings::Save(c.name, "stored");
    EXPECT_EQ(CddbSettings::Read(c.name), QStringLiteral("stored"));
    EXPECT_EQ(GetAppSetting("Vazoz", "DezezEVE", c.name, "x"), QStringLiteral("stored"));
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, kKey, c.name), std::nullopt)
        << "CDDB settings live apart from the program key";
}

INSTANTIATE_TEST_SUITE_P(Table, CddbSettingDefault,
                         ::testing::Values(CddbDefaultCase{"CDDBServer", "gnudb.gnudb.org"},
                                           CddbDefaultCase{"CDDBPort", "80"},
                                           CddbDefaultCase{"EnableCDDB", "1"}));

TEST_F(RegistryTest, AppSettingsAreKeptPerApplicationAndSection) {
    SaveAppSetting("Vazoz", "DezezEVE", "CDDBPort", "8880");
    EXPECT_EQ(GetAppSetting("Vazoz", "Other", "CDDBPort", "d"), QStringLiteral("d"));
    EXPECT_EQ(GetAppSetting("Other", "DezezEVE", "CDDBPort"), QString());
    EXPECT_EQ(GetAppSetting("vazoz", "dezezeve", "cddbport"), QStringLiteral("8880"));
}

}  // namespace
