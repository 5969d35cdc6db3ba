#include "core/files/FileNames.h"
#include "core/files/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every byte string reads as a name that goes back to the very bytes; a
// valid UTF-8 name reads as Qt reads it.
TEST(FileNames, EveryNameGoesBackToItsBytes) {
    const struct {
        const char* name;
        QByteArray bytes;
        bool utf8;
    } cases[] = {
        {"ascii", "song.mp3", true},
        {"utf8", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", true},
        {"byte_ff", "x\xff.cue", false},
        {"latin1_name", "Caf\xe9.mp3", false},
        {"cut_sequence", "a\xc3", false},
        {"encoded_surrogate", "\xed\xa0\x80", false},
        {"overlong_slash", "\xc0\xaf", false},
        {"beyond_unicode", "\xf4\x90\x80\x80", false},
        {"all_high_bytes", QByteArray("\x80\x81\xfe\xff\xc3\xa9"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = fileNameFromBytes(c.bytes);
        EXPECT_EQ(fileNameBytes(name), c.bytes);
        EXPECT_EQ(name == QString::fromUtf8(c.bytes), c.utf8);
    }
    EXPECT_EQ(fileNameFromBytes("x\xff"), QString("x") + QChar(0xDCFF));
}

// A file whose name is not UTF-8 is listed, examined and opened.
TEST(FileNames, FolderEntriesKeepNamesThatAreNotUtf8) {
    QTemporaryDir dir;
    const QByteArray name("disc\xff.cue");
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "12345", 5), 5);
    ::close(fd);
    ASSERT_EQ(::mkdir((QFile::encodeName(dir.path()) + "/sub").constData(), 0755), 0);

    QStringList entries = folderEntries(dir.path());
    entries.sort();
    ASSERT_EQ(entries, (QStringList{fileNameFromBytes(name), "sub"}));
    const QString file = dir.path() + '/' + entries[0];
    const std::optional<FileFacts> facts = fileFacts(file);
    ASSERT_TRUE(facts.has_value());
    EXPECT_TRUE(facts->regular);
    EXPECT_EQ(facts->size, 5);
    EXPECT_TRUE(fileFacts(dir.path() + "/sub")->folder);
    EXPECT_FALSE(fileFacts(dir.path() + "/missing").has_value());

    EXPECT_EQ(absoluteFileName(file), file);
    EXPECT_TRUE(folderEntries(dir.path() + "/missing").isEmpty());
}

// What is not a regular file is refused at once, and the reason names it.
TEST(RegularFile, RefusesFoldersFifosAndDevicesAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {dir.path(), fifo, QStringLiteral("/dev/null"), dir.filePath("missing")}) {
        qint64 length = 0;
        QString error;
        EXPECT_EQ(openRegularFile(path, O_RDONLY, &length, &error), -1) << path.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
}

}  // namespace
