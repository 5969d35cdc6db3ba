// What sonvale-cli prints and the file names it takes: names that are not
// UTF-8 work as arguments and in folder listings, and outside text holding
// control characters cannot drive the terminal.
#include "core/tags/Id3v1.h"
#include "support/DiscTestSupport.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

// Writes `bytes` to the file whose name is the bytes `path`.
void writeRaw(const QByteArray& path, const QByteArray& bytes) {
    // A raw open with the byte path skips Qt's name decoding, so a 0xFF byte lands in the file
    // name as it is. ASSERTs here return only from this helper.
    const int fd = ::open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

QByteArray mp3Bytes(const QByteArray& tag) {
    // A 4000-byte body begins with a fixed four-byte header and is zeros after it. The tag bytes
    // follow, or nothing when the tag is empty.
    QByteArray audio(4000, '\0');
    audio.replace(0, 4, QByteArray("\xFF\xFB\x90\x64", 4));
    return audio + tag;
}

class CliOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid() && dir.isValid());
        // Holds dir's path as bytes in the local file-name encoding, so raw names can be built by
        // appending bytes.
        folder = QFile::encodeName(dir.path());
    }
    QProcessEnvironment environment(const QString& lang) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL is removed so that LANG alone picks the locale, under which names must still pass
        // through.
        env.remove("LC_ALL");
        env.insert("LANG", lang);
        env.insert("XDG_DATA_HOME", home.path());
        return env;
    }
    // A disc image "<images>/disc<0xFF>.cue" with its BIN under a name that
    // is not UTF-8 either; returns the cue's name as bytes.
    QByteArray imageWithByteFF() {
        const QString images = QDir(home.path()).filePath("sonvale/images");
        EXPECT_FALSE(makeImage(images, "disc.cue", {"tone:440:1", "tone:550:1"}).isEmpty());
        // The image is built normally first. Then the BIN is renamed with ::rename on raw bytes,
        // and the sheet's reference is rewritten to the new name.
        const QByteArray base = QFile::encodeName(images) + "/disc";
        QFile cue(images + "/disc.cue");
        EXPECT_TRUE(cue.open(QIODevice::ReadOnly));
        const QByteArray sheet = cue.readAll().replace("disc.bin", "disc\xff.bin");
        cue.close();
        EXPECT_EQ(::rename((base + ".bin").constData(), (base + "\xff.bin").constData()), 0);
        writeRaw(base + "\xff.cue", sheet);
        // The original sheet is removed so the drive list holds only the image whose name has the
        // 0xFF byte.
        QFile::remove(images + "/disc.cue");
        return base + "\xff.cue";
    }

    QTemporaryDir home, dir;
    QByteArray folder;
};

TEST_F(CliOutput, NamesThatAreNotUtf8WorkAsArgumentsAndInTheDriveList) {
    const QByteArray song = folder + "/song\xff.mp3";
    writeRaw(song, mp3Bytes(Id3v1::encode({"T", "", "", "", "", 1})));
    const QByteArray cue = imageWithByteFF();
    // Each check runs under a UTF-8 locale and under C, where these name bytes cannot be decoded
    // as text.
    for (const QString lang : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(lang.toStdString());
        const QProcessEnvironment env = environment(lang);
        const ToolRun info = runCliWithBytes({"mpeginfo", song}, env);
        ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
        // Into a pipe, mpeginfo prints the path byte for byte.
        EXPECT_TRUE(info.out.startsWith("File: " + song + "\nBitrate: 128Kbit\n")) << info.out.toStdString();
        EXPECT_EQ(runCliWithBytes({"tag", "set", song, "--artist", "A"}, env).exitCode, 0);
        EXPECT_TRUE(runCliWithBytes({"tag", "show", song}, env).out.startsWith("Title: T\nArtist: A\n"));

        const ToolRun drives = runCliWithBytes({"drives"}, env);
        ASSERT_EQ(drives.exitCode, 0) << drives.err.toStdString();
        const QList<QByteArray> lines = drives.out.split('\n');
        // A drive's number is its line's index, as in the disc tests.
        qsizetype listed = -1;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].endsWith(": Image disc\xff.cue"))
                listed = i;
        ASSERT_GE(listed, 0) << drives.out.toStdString();
        const ToolRun byDrive = runCliWithBytes({"toc", "--drive", QByteArray::number(listed)}, env);
        ASSERT_EQ(byDrive.exitCode, 0) << byDrive.err.toStdString();
        const ToolRun byName = runCliWithBytes({"toc", cue}, env);
        ASSERT_EQ(byName.exitCode, 0) << byName.err.toStdString();
        // Asking by drive number and by name must give the same output: the disc id and two track
        // lines.
        EXPECT_EQ(byName.out, byDrive.out);
        EXPECT_EQ(byName.out.count('\n'), 3);
    }
}

// On a terminal every control character of outside text shows as an escape
// ("\x1b", "\u009b") and so does a byte of a name that is not UTF-8;
// into a pipe the bytes go out as they are.
TEST_F(CliOutput, ControlCharactersShowVisiblyOnATerminalOnly) {
    const QByteArray song = folder + "/evil.mp3";
    // The title holds an escape sequence and the artist a BEL byte.
    writeRaw(song, mp3Bytes(Id3v1::encode({"\x1b[2Jgone", "bell\x07", "", "", "", 1})));
    const QByteArray oddName = folder + "/odd\xff.mp3";
    writeRaw(oddName, mp3Bytes(QByteArray()));
    const QByteArray cue = imageWithByteFF();
    // The first toc line is the disc id, which names the cache file so that toc shows the titles
    // below.
    const QString id = runCliWithBytes({"toc", cue}, environment("C.UTF-8")).out.split('\n').first();
    const QString cacheFolder = QDir(home.path()).filePath("sonvale/CDDB");
    ASSERT_TRUE(QDir().mkpath(cacheFolder));
    // There are two titles: an escape sequence ended by BEL, and U+009B in UTF-8 followed by
    // "31mred".
    writeRaw(QFile::encodeName(cacheFolder + "/" + id + ".db"), "\x1b]0;owned\x07\r\n\xc2\x9b" "31mred\r\n");

    const QProcessEnvironment env = environment("C.UTF-8");
    // The true argument runs the command as on a terminal. Output read back from there has CRLF
    // line endings.
    const ToolRun tagOnTerminal = runCliWithBytes({"tag", "show", song}, env, true);
    EXPECT_EQ(tagOnTerminal.exitCode, 0) << tagOnTerminal.out.toStdString();
    EXPECT_TRUE(tagOnTerminal.out.startsWith("Title: \\x1b[2Jgone\r\nArtist: bell\\x07\r\n"))
        << tagOnTerminal.out.toStdString();
    const ToolRun tocOnTerminal = runCliWithBytes({"toc", cue}, env, true);
    EXPECT_EQ(tocOnTerminal.exitCode, 0) << tocOnTerminal.out.toStdString();
    EXPECT_TRUE(tocOnTerminal.out.contains("Audio  \\x1b]0;owned\\x07\r\n")) << tocOnTerminal.out.toStdString();
    EXPECT_TRUE(tocOnTerminal.out.contains("Audio  \\u009b31mred\r\n")) << tocOnTerminal.out.toStdString();
    const ToolRun infoOnTerminal = runCliWithBytes({"mpeginfo", oddName}, env, true);
    // The 0xFF byte of the name shows as the text "\xff".
    EXPECT_TRUE(infoOnTerminal.out.startsWith("File: " + folder + "/odd\\xff.mp3\r\n")) << infoOnTerminal.out.toStdString();
    // None of the raw control bytes, nor the 0xFF byte, may appear in any terminal output.
    for (const ToolRun* run : {&tagOnTerminal, &tocOnTerminal, &infoOnTerminal}) {
        for (const QByteArray raw : {"\x1b", "\x07", "\xc2\x9b", "\xff"})
            EXPECT_FALSE(run->out.contains(raw)) << run->out.toStdString();
    }

    // Without a terminal the same text goes out unchanged, with plain newline endings.
    const ToolRun tagIntoPipe = runCliWithBytes({"tag", "show", song}, env);
    EXPECT_TRUE(tagIntoPipe.out.startsWith("Title: \x1b[2Jgone\nArtist: bell\x07\n")) << tagIntoPipe.out.toStdString();
    EXPECT_TRUE(runCliWithBytes({"toc", cue}, env).out.contains("Audio  \xc2\x9b" "31mred\n"));
}

}  // namespace
