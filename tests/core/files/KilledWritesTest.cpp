// A process killed outright (SIGKILL) in the middle of writing the title
// cache, a setting or a tag leaves the old or the new version whole, and
// what was written before it intact.
#include "support/KilledWrites.h"
#include "support/DiscTestSupport.h"
#include "support/FileContents.h"
#include "core/disc/TitleCache.h"
#include "core/settings/Registry.h"

#include <QDir>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace {

using TestSupport::contentOf;
using TestSupport::writeFile;

constexpr int kKills = 12;

// Runs write-loop with `args` kKills times, killing it at a different moment
// of its writes each time, and calls `check` on what each run left.
void killRepeatedly(const QStringList& args, const std::function<void()>& check) {
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        QProcess writer;
        writer.start(QStringLiteral(SONVALE_WRITE_LOOP_PATH), args);
        ASSERT_TRUE(writer.waitForReadyRead(30000)) << writer.readAllStandardError().toStdString();
        ASSERT_EQ(writer.readLine().trimmed(), "ready");
        QThread::usleep(static_cast<unsigned long>(kill) * 1700);
        ASSERT_EQ(::kill(writer.processId(), SIGKILL), 0);
        ASSERT_TRUE(writer.waitForFinished(10000));
        EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
        check();
    }
}

class KilledWriter : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folders.ok()); }
    TestSupport::TempDataFolders folders;
};

TEST_F(KilledWriter, TheTitleCacheIsTheOldOrTheNewFileAndTheOtherDiscsKeepTheirs) {
    const QString earlier = TitleCacheFile("0a0b0c0d");
    const QString file = TitleCacheFile("11223344");
    ASSERT_TRUE(QDir().mkpath(TitleCacheFolder()));
    ASSERT_TRUE(WriteTitleCacheFile(earlier, {"Kept", "As", "Written"}));
    const QByteArray earlierBytes = contentOf(earlier);
    killRepeatedly({"titles", file}, [&] {
        QStringList rows(99);
        ASSERT_TRUE(ReadTitleCacheFile(file, rows));
        EXPECT_TRUE(rows == KilledWrites::titles(0) || rows == KilledWrites::titles(1)) << rows.first().toStdString();
        EXPECT_EQ(contentOf(earlier), earlierBytes);
    });
}

TEST_F(KilledWriter, ASettingIsTheOldOrTheNewTextAndTheOtherSettingsStay) {
    SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "skin", "midnight");
    killRepeatedly({"setting", folders.userDir(), "Big"}, [&] {
        const std::optional<QString> text = SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "Big");
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(*text == KilledWrites::settingText(0) || *text == KilledWrites::settingText(1))
            << text->left(20).toStdString();
        EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "skin"), QStringLiteral("midnight"));
    });
}

TEST_F(KilledWriter, ATagIsTheOldOrTheNewTagAndTheAudioStays) {
    const QByteArray audio(200000, '\x55');
    const QString mp3 = QDir(folders.scratch()).filePath("song.mp3");
    writeFile(mp3, audio + Id3v1::emptyTagBytes());
    killRepeatedly({"tag", mp3}, [&] {
        const Id3v1::ReadResult read = Id3v1::readFile(mp3);
        ASSERT_EQ(read.status, Id3v1::ReadResult::Status::Tagged) << read.error.toStdString();
        EXPECT_TRUE(read.tag == KilledWrites::tag(0) || read.tag == KilledWrites::tag(1))
            << read.tag.title.toStdString();
        const QByteArray bytes = contentOf(mp3);
        EXPECT_EQ(bytes.size(), audio.size() + Id3v1::TagSize);
        EXPECT_TRUE(bytes.left(audio.size()) == audio);
    });
}

}  // namespace
