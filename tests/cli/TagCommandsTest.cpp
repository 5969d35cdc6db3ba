// sonvale-cli's mpeginfo and tag commands, run as a program.
#include "support/QtPrinters.h"
#include "support/TagTestFiles.h"
#include "core/tags/Id3v1.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace TagTestFiles;

namespace {

class TagCli : public ::testing::Test {
protected:
    // Runs the program with the caller's environment unchanged; the tag commands need no data
    // folder.
    ToolRun cli(const QStringList& args) { return runTool(cliPath(), args); }
    // A 4000-byte file: four header bytes followed by zeros, plus an optional tail such as an
    // ID3v1 tag at the end. The untagged size is the 4000 that mpeginfo prints and the offset
    // where a tag is added.
    QString mp3(const QString& name, const QByteArray& tail = QByteArray()) {
        QByteArray bytes(4000, '\0');
        bytes.replace(0, 4, QByteArray("\xFF\xFB\x90\x64", 4));
        const QString path = dir.filePath(name);
        writeBytes(path, bytes + tail);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(TagCli, MpegInfoPrintsTheElevenTexts) {
    const QString path = mp3("a.mp3");
    const ToolRun run = cli({"mpeginfo", path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The output must match exactly, including the double blanks after some colons.
    EXPECT_EQ(run.out, ("File: " + path +
                        "\nBitrate: 128Kbit\nChannels:  Joint Stereo\nCopyright:  No\nCrc: No\n"
                        "EmphasisMode:  None\nSampleRate: 44100 Hz\nLayer: layer 3\nLength: 0 seconds\n"
                        "MpegVersion: MPEG 1.0\nOriginal:  Yes\nSize: 4000 bytes\n")
                           .toUtf8());
}

// Each bad file or misused command must fail with 1 and exactly one stderr line. set and remove
// need an existing tag, and add refuses a file that already has one.
TEST_F(TagCli, BadFilesGiveOneLineOnStderrAndFailure) {
    const QString empty = dir.filePath("empty.mp3");
    writeBytes(empty, QByteArray());
    const QString bitrate0 = dir.filePath("zero.mp3");
    writeBytes(bitrate0, QByteArray("\xFF\xF3\x00\x64", 4));
    const std::vector<QStringList> runs = {
        {"mpeginfo", empty},
        {"mpeginfo", bitrate0},
        {"mpeginfo", dir.path()},
        {"mpeginfo", dir.filePath("missing.mp3")},
        {"tag", "show", empty},
        {"tag", "show", dir.path()},
        {"tag", "set", mp3("untagged.mp3"), "--title", "x"},
        {"tag", "remove", mp3("untagged2.mp3")},
        {"tag", "add", mp3("tagged.mp3", Id3v1::emptyTagBytes())},
    };
    for (const QStringList& args : runs) {
        const ToolRun run = cli(args);
        EXPECT_EQ(run.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    }
    // The line says why the empty file was refused.
    EXPECT_TRUE(cli({"mpeginfo", empty}).err.contains("Not a MP3 file..."));
}

// Unknown names, out-of-range genres, a missing value and an unknown option all exit with 2. Genre
// 200 is accepted elsewhere but 256 is not.
TEST_F(TagCli, BadArgumentsAreUsageErrors) {
    const QString path = mp3("t.mp3", Id3v1::emptyTagBytes());
    const QByteArray before = readBytes(path);
    for (const QStringList& args : std::vector<QStringList>{{"tag"},
                                                             {"tag", "frob", path},
                                                             {"tag", "set", path, "--genre", "Polka Dots"},
                                                             {"tag", "set", path, "--genre", "256"},
                                                             {"tag", "set", path, "--title"},
                                                             {"tag", "set", path, "--color", "red"},
                                                             {"mpeginfo"}}) {
        EXPECT_EQ(cli(args).exitCode, 2) << args.join(' ').toStdString();
    }
    // Usage errors are caught before anything is written.
    EXPECT_EQ(readBytes(path), before);
}

TEST_F(TagCli, AddSetShowRemove) {
    const QString path = mp3("song.mp3");
    const QByteArray original = readBytes(path);
    // An untagged file is not an error for show; it prints this line.
    ASSERT_EQ(cli({"tag", "show", path}).out, "This MP3 doesn't contain ID3 Tag\n");
    ASSERT_EQ(cli({"tag", "add", path, "--title", "First"}).exitCode, 0);
    const ToolRun set = cli({"tag", "set", path, "--artist", "Band", "--album", "LP", "--year", "2001",
                             "--comment", "ok", "--genre", "floklore"});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    // The genre name "floklore" is stored as the number 115. Fields not given to set keep their
    // values, as the title "First" does.
    EXPECT_EQ(Id3v1::readFile(path).tag, (Id3v1::Tag{"First", "Band", "LP", "2001", "ok", 115}));
    EXPECT_EQ(cli({"tag", "set", path, "--genre", "200"}).exitCode, 0);
    // A genre number without a name is shown as the bare number.
    EXPECT_EQ(cli({"tag", "show", path}).out,
              "Title: First\nArtist: Band\nAlbum: LP\nYear: 2001\nComment: ok\nGenre: 200\n");
    EXPECT_EQ(cli({"tag", "set", path, "--genre", "17"}).exitCode, 0);
    EXPECT_TRUE(cli({"tag", "show", path}).out.endsWith("Genre: 17 (Rock)\n"));
    ASSERT_EQ(cli({"tag", "remove", path}).exitCode, 0);
    // Removing the tag gives back the exact original bytes.
    EXPECT_EQ(readBytes(path), original);
}

TEST_F(TagCli, SeveralFilesInOneCallEachFailureReported) {
    const QString first = mp3("first.mp3", Id3v1::emptyTagBytes());
    const QString untagged = mp3("untagged.mp3");
    const QString last = mp3("last.mp3", Id3v1::emptyTagBytes());
    const QByteArray untaggedBefore = readBytes(untagged);

    // The untagged file cannot be set, but the files on either side of it are still written. The
    // exit code is 1, with one stderr line naming that file.
    const ToolRun set = cli({"tag", "set", first, untagged, last, "--artist", "Band", "--genre", "17"});
    EXPECT_EQ(set.exitCode, 1) << "one file failed";
    EXPECT_EQ(set.err.count('\n'), 1) << set.err.toStdString();
    EXPECT_TRUE(set.err.contains(untagged)) << set.err.toStdString();
    for (const QString& path : {first, last})
        EXPECT_EQ(Id3v1::readFile(path).tag, (Id3v1::Tag{"", "Band", "", "", "", 17})) << path.toStdString();
    EXPECT_EQ(readBytes(untagged), untaggedBefore);

    const ToolRun show = cli({"tag", "show", first, untagged});
    EXPECT_EQ(show.exitCode, 0) << show.err.toStdString();
    // With several files, each file's output starts with a "File:" line.
    EXPECT_EQ(show.out, ("File: " + first +
                         "\nTitle: \nArtist: Band\nAlbum: \nYear: \nComment: \nGenre: 17 (Rock)\n"
                         "File: " + untagged + "\nThis MP3 doesn't contain ID3 Tag\n")
                            .toUtf8());

    EXPECT_EQ(cli({"tag", "remove", first, last}).exitCode, 0);
    EXPECT_EQ(Id3v1::readFile(last).status, Id3v1::ReadResult::Status::Untagged);
    EXPECT_EQ(cli({"tag", "add", first, last, "--title", "New"}).exitCode, 0);
    EXPECT_EQ(Id3v1::readFile(first).tag.title, "New");
}

TEST_F(TagCli, AWrongOptionTouchesNoneOfTheFiles) {
    const QString a = mp3("a.mp3", Id3v1::emptyTagBytes());
    const QString b = mp3("b.mp3", Id3v1::emptyTagBytes());
    const QByteArray before = readBytes(a);
    // A bad option on a multi-file call is a usage error, and none of the files are touched.
    EXPECT_EQ(cli({"tag", "set", a, b, "--title", "x", "--genre", "Polka Dots"}).exitCode, 2);
    // remove takes no field options.
    EXPECT_EQ(cli({"tag", "remove", a, b, "--title", "x"}).exitCode, 2);
    EXPECT_EQ(readBytes(a), before);
    EXPECT_EQ(readBytes(b), before);
}

// Tag texts are Windows-1252: "€" is stored as 0x80; a character it cannot
// hold is written as "?", and the command says so.
TEST_F(TagCli, SetStoresWindows1252AndNamesWhatTheTagCannotHold) {
    const QString path = mp3("w.mp3", Id3v1::emptyTagBytes());
    const ToolRun run = cli({"tag", "set", path, "--title", QStringLiteral("5€ ☃")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // right(128) is the tag at the file's end, and mid(3, 6) skips the "TAG" marker to reach the
    // start of the title. Blanks follow the text.
    EXPECT_EQ(readBytes(path).right(128).mid(3, 6), QByteArray("5\x80 ?  "));
    EXPECT_EQ(run.err.count('\n'), 1);
    // The one warning line names the character that was replaced.
    EXPECT_TRUE(run.err.contains(QStringLiteral("☃"))) << run.err.toStdString();
}

// Anything that is not a regular file (a FIFO would wait for a writer for
// ever, a folder cannot be read as one) is refused at once with one line
// naming it; mpeginfo goes on with the next file and fails in the end.
TEST_F(TagCli, WhatIsNotARegularFileIsRefusedAtOnce) {
    const QString fifo = dir.filePath("pipe.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("x.mp3");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString song = mp3("song.mp3");
    // A 10-second limit, so a blocking open of the FIFO fails the test instead of hanging it.
    const auto cliQuickly = [](const QStringList& args) {
        return runTool(cliPath(), args, QProcessEnvironment::systemEnvironment(), 10000);
    };

    const ToolRun info = cliQuickly({"mpeginfo", fifo, folder, song});
    EXPECT_EQ(info.exitCode, 1);
    // One complaint per refused path; the trailing newline gives no empty entry.
    const QStringList complaints = info.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(complaints.size(), 2) << info.err.toStdString();
    EXPECT_TRUE(complaints[0].contains(fifo) && complaints[0].contains("FIFO")) << info.err.toStdString();
    EXPECT_TRUE(complaints[1].contains(folder) && complaints[1].contains("folder")) << info.err.toStdString();
    // The real file after the two refused ones is still reported.
    EXPECT_TRUE(info.out.startsWith("File: " + song.toUtf8() + "\nBitrate: 128Kbit\n")) << info.out.toStdString();

    for (const QString& path : {fifo, folder}) {
        for (const QStringList& args : std::vector<QStringList>{{"tag", "show", path},
                                                                 {"tag", "set", path, "--title", "x"},
                                                                 {"tag", "add", path},
                                                                 {"tag", "remove", path}}) {
            const ToolRun run = cliQuickly(args);
            EXPECT_EQ(run.exitCode, 1) << args.join(' ').toStdString();
            EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(path)) << run.err.toStdString();
        }
    }
}

// The writes a command makes to files, as strace sees them (writes to its
// standard output and error, to pipes and to devices left out): "pwrite64
// 128 4000" for 128 bytes at 4000, several joined by " | ".
QString fileWrites(const QStringList& args, const QString& log) {
    // LeakSanitizer cannot work under a tracer: a sanitized build's program
    // runs without it here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString asanOptions = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // Keeps any options the environment already sets, joined by ':'.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asanOptions.isEmpty() ? QString() : asanOptions + ':') + QStringLiteral("detect_leaks=0"));
    // -f follows child processes, -y shows the path behind each descriptor, and -o sends the trace
    // to the log instead of stderr. Only the write system calls are traced.
    const ToolRun run = runTool(QStringLiteral("strace"),
                                QStringList{"-f", "-qq", "-y", "-o", log, "-e",
                                            "trace=write,writev,pwrite64,pwritev,pwritev2", cliPath()} + args,
                                environment);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile file(log);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // "pwrite64(3</tmp/x/one.mp3>, "TAG"..., 128, 4000) = 128": the file
    // the descriptor names, the count, and the offset where there is one.
    static const QRegularExpression call(R"((\w+)\((\d+)<([^>]*)>, .*, (\d+)\) += -?\d+$)");
    // For positioned writes, this takes the count and the offset from the last two arguments.
    static const QRegularExpression positioned(R"(, (\d+), (\d+)\) += -?\d+$)");
    QStringList writes;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        const QRegularExpressionMatch match = call.match(text);
        const QString target = match.captured(3);
        // Leaves out stdout and stderr, targets that are not paths (such as pipes), and devices.
        if (!match.hasMatch() || match.captured(2) == "1" || match.captured(2) == "2" || !target.startsWith('/') ||
            target.startsWith("/dev/"))
            continue;
        const QRegularExpressionMatch at = positioned.match(text);
        // "pwrite64(3</tmp/x/one.mp3>, "TAG"..., 128, 4000) = 128" becomes "pwrite64 128 4000",
        // while a plain write becomes its name and count.
        writes << (match.captured(1).startsWith('p') && at.hasMatch()
                       ? QStringList{match.captured(1), at.captured(1), at.captured(2)}.join(' ')
                       : QStringList{match.captured(1), match.captured(4)}.join(' '));
    }
    return writes.join(" | ");
}

// A tag is added or saved in one write of its 128 bytes, so that an
// interruption (kill -9, a crash) leaves the old state or the new one.
TEST_F(TagCli, TagIsWrittenInOneWrite) {
    // Skips where strace cannot trace even a trivial program, rather than failing.
    if (runTool(QStringLiteral("strace"), {"-o", "/dev/null", "true"}).exitCode != 0)
        GTEST_SKIP() << "strace cannot trace here";
    const QString path = mp3("one.mp3");
    const QString log = dir.filePath("strace.log");
    // The untagged file is 4000 bytes long, so the tag is added at offset 4000 with one 128-byte
    // write.
    EXPECT_EQ(fileWrites({"tag", "add", path, "--title", "T", "--genre", "17"}, log), "pwrite64 128 4000");
    EXPECT_EQ(Id3v1::readFile(path).tag, (Id3v1::Tag{"T", "", "", "", "", 17}));
    EXPECT_EQ(fileWrites({"tag", "set", path, "--artist", "A"}, log), "pwrite64 128 4000");
    EXPECT_EQ(Id3v1::readFile(path).tag, (Id3v1::Tag{"T", "A", "", "", "", 17}));
    // Removal makes no traced write at all.
    EXPECT_EQ(fileWrites({"tag", "remove", path}, log), "");
    // After removal the file is 4000 bytes again, so the tag goes back to the same offset.
    EXPECT_EQ(fileWrites({"tag", "add", path}, log), "pwrite64 128 4000");
}

}  // namespace
