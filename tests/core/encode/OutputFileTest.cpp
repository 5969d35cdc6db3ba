// The output file of one track: written under a temporary name, given its
// final name only when complete, never replacing a file, cleaned up when
// given up; leftovers of killed jobs removed only when nobody owns them.
#include "core/encode/EncoderObject.h"
#include "core/encode/OutputFile.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using TestSupport::contentOf;
using TestSupport::writeFile;

class OutputFileTest : public ::testing::Test {
protected:
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(OutputFileTest, TheFileHasItsFinalNameOnlyOnceComplete) {
    OutputFile file(path("Song.mp3"));
    file.write("audio", 5);
    const QString temporary = QFileInfo(file.temporaryPath()).fileName();
    EXPECT_EQ(entries(), QStringList{temporary});
    EXPECT_TRUE(temporary.startsWith(QStringLiteral(".sonvale-rip-%1-").arg(::getpid())));
    EXPECT_TRUE(temporary.endsWith(".part"));
    file.complete();
    EXPECT_EQ(entries(), QStringList{"Song.mp3"});
    EXPECT_EQ(contentOf(path("Song.mp3")), "audio");
    EXPECT_EQ(file.path(), path("Song.mp3"));
}

TEST_F(OutputFileTest, ANameTakenMeanwhileIsNeverReplaced) {
    OutputFile file(path("Song.mp3"));
    file.write("ours", 4);
    writeFile(path("Song.mp3"), "theirs");
    writeFile(path("Song .mp3"), "theirs too");
    file.complete();
    EXPECT_EQ(file.path(), path("Song  .mp3"));
    EXPECT_EQ(contentOf(path("Song.mp3")), "theirs");
    EXPECT_EQ(contentOf(path("Song .mp3")), "theirs too");
    EXPECT_EQ(contentOf(path("Song  .mp3")), "ours");
    EXPECT_EQ(entries().size(), 3);
}

TEST_F(OutputFileTest, AFileGivenUpLeavesNothing) {
    writeFile(path("Song.mp3"), "keep me");
    {
        OutputFile file(path("Song.mp3"));
        file.write("half", 4);
    }
    EXPECT_EQ(entries(), QStringList{"Song.mp3"});
    EXPECT_EQ(contentOf(path("Song.mp3")), "keep me");
}

TEST_F(OutputFileTest, FailuresNameTheFolderAndTheSystemsReason) {
    writeFile(path("plain"), "");
    try {
        OutputFile file(path("plain/Song.mp3"));
        FAIL() << "a file was made under a regular file";
    } catch (const EncoderError& error) {
        EXPECT_STREQ(error.what(), qPrintable(QStringLiteral("cannot create a file in \"%1/\": Not a directory")
                                                  .arg(path("plain"))));
    }
}

// As root, too: a full disk is a write that fails.
TEST_F(OutputFileTest, AWriteThatFailsLeavesNothing) {
    const QByteArray block(64 * 1024, 'x');
    try {
        OutputFile file(path("Song.wav"));
        const TestSupport::FileSizeLimit limit(100 * 1024);
        for (int i = 0; i < 4; ++i)
            file.write(block.constData(), std::size_t(block.size()));
        file.complete();
        FAIL() << "the write beyond the limit succeeded";
    } catch (const EncoderError& error) {
        EXPECT_STREQ(error.what(),
                     qPrintable(QStringLiteral("cannot write to a file in \"%1/\": File too large").arg(dir.path())));
    }
    EXPECT_TRUE(entries().isEmpty()) << entries().join(", ").toStdString();
}

// A process that has ended: its number, as a killed job leaves it in a name.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(OutputFileTest, OnlyLeftoversNobodyOwnsAreRemoved) {
    const QString abandoned = QStringLiteral(".sonvale-rip-%1-abcd1234.part").arg(endedProcess());
    const QString ours = QStringLiteral(".sonvale-rip-%1-abcd1234.part").arg(::getpid());
    const QString lockedByAnother = QStringLiteral(".sonvale-rip-%1-wxyz5678.part").arg(endedProcess());
    for (const QString& name : {abandoned, ours, lockedByAnother, QStringLiteral(".sonvale-rip-notes.txt"),
                                QStringLiteral("Song.mp3")})
        writeFile(path(name), "x");
    // A job this process cannot see (another PID namespace) holds its lock.
    const int held = ::open(QFile::encodeName(path(lockedByAnother)).constData(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    RemoveAbandonedOutputFiles(dir.path());
    ::close(held);
    QStringList kept{ours, lockedByAnother, ".sonvale-rip-notes.txt", "Song.mp3"};
    kept.sort();
    QStringList left = entries();
    left.sort();
    EXPECT_EQ(left, kept);
}

}  // namespace
