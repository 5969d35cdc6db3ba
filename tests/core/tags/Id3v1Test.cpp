// The ID3v1 codec and its three file changes, checked against mp3info,
// eyeD3 and mutagen.
#include "support/TagTestFiles.h"
#include "core/tags/Id3v1.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace TagTestFiles;

namespace {

// A small stand-in for audio: bytes that are no tag and would show any shift.
QByteArray audioBytes(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    return bytes;
}

// 128 bytes of a tag built field by field.
QByteArray tagBlock(const QByteArray& marker, const QByteArray& title, const QByteArray& artist,
                    const QByteArray& album, const QByteArray& year, const QByteArray& comment, int genre) {
    auto field = [](const QByteArray& text, int width) { return text.leftJustified(width, '\0', true); };
    QByteArray block = marker + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) +
                       field(comment, 30);
    block.append(static_cast<char>(genre));
    return block;
}

TEST(Id3v1Genres, HoldTheProgramsListOfNames) {
    const QStringList& names = Id3v1::genreNames();
    ASSERT_EQ(names.size(), 149);
    const std::vector<std::pair<int, const char*>> spot = {
        {0, "Blues"}, {8, "Jazz+Funk"}, {29, "JPop"}, {30, "Fussion"}, {79, "Hard Rock"}, {115, "Floklore"},
        {118, "Rhytmic Soul"}, {126, "Goe"}, {146, "Jazz"}, {148, "Turbo Folk"}};
    for (const auto& [number, name] : spot)
        EXPECT_EQ(names[number], QString::fromLatin1(name)) << number;
    EXPECT_EQ(Id3v1::genreName(149), QString());
    EXPECT_EQ(Id3v1::genreName(255), QString());
    EXPECT_EQ(Id3v1::genreNumber(QStringLiteral("rhytmic soul")), 118);
    EXPECT_EQ(Id3v1::genreNumber(QStringLiteral("Rhythmic Soul")), -1);
    QStringList unique = names;
    EXPECT_EQ(unique.removeDuplicates(), 0);
}

struct ParseCase {
    std::string name;
    QByteArray block;
    bool tagged;
    Id3v1::Tag expected;
};

std::vector<ParseCase> parseCases() {
    const Id3v1::Tag plain{"Title", "Artist", "Album", "1999", "Comment", 17};
    return {
        {"upper_case_marker", tagBlock("TAG", "Title", "Artist", "Album", "1999", "Comment", 17), true, plain},
        {"lower_case_marker", tagBlock("tag", "Title", "Artist", "Album", "1999", "Comment", 17), true, plain},
        {"mixed_case_marker", tagBlock("TaG", "Title", "Artist", "Album", "1999", "Comment", 17), true, plain},
        {"blank_padding",
         QByteArray("TAG") + QByteArray("Title").leftJustified(30, ' ') + QByteArray("Artist").leftJustified(30, ' ') +
             QByteArray("Album").leftJustified(30, ' ') + "1999" + QByteArray("Comment").leftJustified(30, ' ') + '\x11',
         true, plain},
        {"leading_blanks_and_blank_before_nul",
         tagBlock("TAG", "  Title ", " Artist", "Album  ", "1999", "Comment \0junk", 17), true, plain},
        {"id3v1_1_track_byte",
         tagBlock("TAG", "Title", "Artist", "Album", "1999", QByteArray("Comment").leftJustified(28, '\0') + '\0' + '\x07', 17),
         true, plain},
        {"latin1_text", tagBlock("TAG", "Caf\xE9 \xDF", "", "", "", "", 255), true,
         {QStringLiteral("Café ß"), "", "", "", "", 255}},
        {"windows_1252_text", tagBlock("TAG", "5\x80 \x93quoted\x94 \x96 \x85", "\x8A\x9F\x99", "\x81\x9D", "", "", 255),
         true, {QStringLiteral("5€ “quoted” – …"), QStringLiteral("ŠŸ™"), QStringLiteral("\u0081\u009D"), "", "", 255}},
        {"genre_above_list", tagBlock("TAG", "", "", "", "", "", 200), true, {"", "", "", "", "", 200}},
        {"no_marker", tagBlock("TAX", "Title", "", "", "", "", 1), false, {}},
        {"all_ff", QByteArray(128, '\xFF'), false, {}},
    };
}

// Test names and failure messages show the case by its name.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class Id3v1Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Id3v1Parse, ReadsTheFields) {
    const ParseCase& c = GetParam();
    ASSERT_EQ(c.block.size(), 128);
    const std::optional<Id3v1::Tag> tag = Id3v1::parse(c.block);
    ASSERT_EQ(tag.has_value(), c.tagged);
    if (tag) {
        EXPECT_EQ(*tag, c.expected) << tag->title.toStdString() << "|" << tag->comment.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, Id3v1Parse, ::testing::ValuesIn(parseCases()),
                         [](const auto& info) { return info.param.name; });

TEST(Id3v1Encode, PadsWithBlanksCutsToWidthAndReplacesWhatWindows1252CannotHold) {
    Id3v1::Tag tag;
    tag.title = QString();
    tag.artist = QStringLiteral("Ünïcode €uro 🎵 end");
    tag.album = QString(40, u'a');
    tag.year = QStringLiteral("99");
    tag.comment = QStringLiteral("c");
    const QByteArray block = Id3v1::encode(tag);
    ASSERT_EQ(block.size(), 128);
    EXPECT_EQ(block.left(3), "TAG");
    EXPECT_EQ(block.mid(3, 30), QByteArray(30, ' '));
    EXPECT_EQ(block.mid(33, 30), QByteArray("\xDCn\xEF" "code \x80uro ? end").leftJustified(30, ' '));
    EXPECT_EQ(block.mid(63, 30), QByteArray(30, 'a'));
    EXPECT_EQ(block.mid(93, 4), "99  ");
    EXPECT_EQ(block.mid(97, 30), QByteArray("c").leftJustified(30, ' '));
    EXPECT_EQ(static_cast<unsigned char>(block[127]), 255);
}

// Every character of Windows-1252 goes back to its byte; what it cannot
// hold is named once, and only within the field's width.
TEST(Id3v1Encode, Windows1252RoundTripsAndNamesWhatItCannotHold) {
    QByteArray all;
    for (int byte = 0x21; byte <= 0xFF; ++byte)
        all.append(char(byte));
    for (int from = 0; from < all.size(); from += 30) {
        const QByteArray chunk = all.mid(from, 30);
        const Id3v1::Tag tag = *Id3v1::parse(tagBlock("TAG", chunk, "", "", "", "", 1));
        EXPECT_EQ(Id3v1::encode(tag).mid(3, chunk.size()), chunk);
        EXPECT_EQ(Id3v1::unwritableCharacters(tag), "");
    }
    const Id3v1::Tag tag{QStringLiteral("5€ ☃ and ☃ 🎵"), "", "", "", QString(30, u'x') + QStringLiteral("Ω"), 1};
    EXPECT_EQ(Id3v1::unwritableCharacters(tag), QStringLiteral("☃🎵"));
    EXPECT_EQ(Id3v1::encode(tag).mid(3, 16), QByteArray("5\x80 ? and ? ?").leftJustified(16, ' '));
}

TEST(Id3v1Encode, EmptyTagIsMarkerZerosAnd255) {
    const QByteArray block = Id3v1::emptyTagBytes();
    EXPECT_EQ(block, QByteArray("TAG") + QByteArray(124, '\0') + '\xFF');
}

class Id3v1Files : public ::testing::Test {
protected:
    QString makeFile(const QByteArray& bytes, const QString& name = QStringLiteral("song.mp3")) {
        const QString path = dir.filePath(name);
        writeBytes(path, bytes);
        return path;
    }
    QTemporaryDir dir;
    QString error;
};

TEST_F(Id3v1Files, AddThenRemoveGivesBackTheOriginalBytes) {
    const QByteArray audio = audioBytes(5000);
    const QString path = makeFile(audio);
    ASSERT_TRUE(Id3v1::addToFile(path, error)) << error.toStdString();
    EXPECT_EQ(readBytes(path), audio + Id3v1::emptyTagBytes());
    const Id3v1::ReadResult read = Id3v1::readFile(path);
    EXPECT_EQ(read.status, Id3v1::ReadResult::Status::Tagged);
    EXPECT_EQ(read.tag, (Id3v1::Tag{"", "", "", "", "", 255}));
    ASSERT_TRUE(Id3v1::removeFromFile(path, error)) << error.toStdString();
    EXPECT_EQ(readBytes(path), audio);
}

TEST_F(Id3v1Files, AddWithFieldsAppendsTheWholeTag) {
    const QByteArray audio = audioBytes(2000);
    const QString path = makeFile(audio);
    const Id3v1::Tag tag{"Title", "", "", "1999", "", 17};
    ASSERT_TRUE(Id3v1::addToFile(path, tag, error)) << error.toStdString();
    EXPECT_EQ(readBytes(path), audio + Id3v1::encode(tag));
}

TEST_F(Id3v1Files, RemoveKeepsTheFirstNMinus128Bytes) {
    const QByteArray original = audioBytes(3000) + tagBlock("tag", "x", "", "", "", "", 3);
    const QString path = makeFile(original);
    ASSERT_TRUE(Id3v1::removeFromFile(path, error)) << error.toStdString();
    EXPECT_EQ(readBytes(path), original.left(original.size() - 128));
}

TEST_F(Id3v1Files, SaveWritesOverTheLast128BytesOnly) {
    const QByteArray audio = audioBytes(4000);
    const QString path = makeFile(audio + tagBlock("tag", "old", "old", "", "", "", 1));
    const Id3v1::Tag tag{"New", "Artist", "Album", "2024", "Comment", 17};
    ASSERT_TRUE(Id3v1::saveToFile(path, tag, error)) << error.toStdString();
    const QByteArray after = readBytes(path);
    EXPECT_EQ(after, audio + Id3v1::encode(tag));
    EXPECT_EQ(after.mid(after.size() - 128, 3), "TAG");
}

// Changes that would overwrite or cut audio, and paths that cannot be
// changed, leave the file as it was and say why.
TEST_F(Id3v1Files, RefusedChangesLeaveTheFileAlone) {
    const QByteArray untagged = audioBytes(1000);
    const QByteArray tagged = audioBytes(1000) + Id3v1::emptyTagBytes();
    const QByteArray shortFile = audioBytes(100);
    struct Case {
        const char* name;
        QByteArray content;
        std::function<bool(const QString&, QString&)> change;
    };
    const Id3v1::Tag tag{"t", "", "", "", "", 1};
    const std::vector<Case> cases = {
        {"save_untagged", untagged, [&](const QString& p, QString& e) { return Id3v1::saveToFile(p, tag, e); }},
        {"remove_untagged", untagged, Id3v1::removeFromFile},
        {"add_tagged", tagged, [](const QString& p, QString& e) { return Id3v1::addToFile(p, e); }},
        {"add_filled_to_tagged", tagged, [&](const QString& p, QString& e) { return Id3v1::addToFile(p, tag, e); }},
        {"save_short", shortFile, [&](const QString& p, QString& e) { return Id3v1::saveToFile(p, tag, e); }},
        {"remove_short", shortFile, Id3v1::removeFromFile},
    };
    for (const Case& c : cases) {
        const QString path = makeFile(c.content, QString::fromLatin1(c.name) + ".mp3");
        QString why;
        EXPECT_FALSE(c.change(path, why)) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
        EXPECT_EQ(readBytes(path), c.content) << c.name;
    }
    for (const QString& path : {dir.path(), dir.filePath(QStringLiteral("missing.mp3"))}) {
        QString why;
        EXPECT_FALSE(Id3v1::saveToFile(path, tag, why));
        EXPECT_FALSE(Id3v1::addToFile(path, why));
        EXPECT_FALSE(Id3v1::removeFromFile(path, why));
        EXPECT_EQ(Id3v1::readFile(path).status, Id3v1::ReadResult::Status::Failed);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.mp3"))));
}

TEST_F(Id3v1Files, ShortAndEmptyFilesCannotBeRead) {
    for (int size : {0, 1, 127}) {
        const Id3v1::ReadResult read = Id3v1::readFile(makeFile(QByteArray(size, 'T')));
        EXPECT_EQ(read.status, Id3v1::ReadResult::Status::Failed) << size;
        EXPECT_FALSE(read.error.isEmpty());
    }
    EXPECT_EQ(Id3v1::readFile(makeFile(QByteArray(128, '\xFF'))).status, Id3v1::ReadResult::Status::Untagged);
}

// A full disk while the tag is appended: the partial tag is taken back.
TEST_F(Id3v1Files, AddThatCannotCompleteLeavesTheAudioAsItWas) {
    const QByteArray audio = audioBytes(10000 + 64);
    const QString path = makeFile(audio);
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    limited.rlim_cur = audio.size() + 100;  // room for part of the tag only
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool added = Id3v1::addToFile(path, error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(added);
    EXPECT_EQ(readBytes(path), audio);
}

// --- independent tools -------------------------------------------------------

class Id3v1Tools : public Id3v1Files {
protected:
    QString encodedMp3() {
        const QString wav = makeWav(dir.path(), 44100, 2, 1);
        return encodeWithLame(wav, dir.filePath(QStringLiteral("tone.mp3")), {"-b", "128"});
    }
};

TEST_F(Id3v1Tools, TagWrittenHereReadsTheSameInMp3infoAndMutagen) {
    const QString path = encodedMp3();
    ASSERT_TRUE(Id3v1::addToFile(path, error)) << error.toStdString();
    const Id3v1::Tag tag{QStringLiteral("Caf\u00e9 Song"), "The Artist", "An Album", "1999",
                         QStringLiteral("A comment of 28 characters.."), 17};
    ASSERT_TRUE(Id3v1::saveToFile(path, tag, error)) << error.toStdString();

    const ToolRun mp3info = runTool(QStringLiteral("mp3info"), {"-p", "%t|%a|%l|%y|%c|%G", path});
    ASSERT_EQ(mp3info.exitCode, 0) << mp3info.err.toStdString();
    EXPECT_EQ(mp3info.out, "Caf\xE9 Song|The Artist|An Album|1999|A comment of 28 characters..|17");

    const QString script = QStringLiteral(
        "import json,sys\n"
        "from mutagen.id3 import ParseID3v1\n"
        "frames = ParseID3v1(open(sys.argv[1], 'rb').read()[-128:])\n"
        "print(json.dumps({k: str(v.text[0]) for k, v in frames.items()}))\n");
    const ToolRun mutagen = runTool(QStringLiteral("/usr/bin/python3"), {"-c", script, path});
    ASSERT_EQ(mutagen.exitCode, 0) << mutagen.err.toStdString();
    const QJsonObject frames = QJsonDocument::fromJson(mutagen.out).object();
    EXPECT_EQ(frames["TIT2"].toString(), tag.title);
    EXPECT_EQ(frames["TPE1"].toString(), tag.artist);
    EXPECT_EQ(frames["TALB"].toString(), tag.album);
    EXPECT_EQ(frames["TDRC"].toString(), tag.year);
    EXPECT_EQ(frames["COMM"].toString(), tag.comment);
    EXPECT_EQ(frames["TCON"].toString(), "17");
}

TEST_F(Id3v1Tools, TagsWrittenByMp3infoAndEyeD3ReadBack) {
    struct Case {
        const char* tool;
        QStringList args;
    };
    const std::vector<Case> cases = {
        {"mp3info", {"-t", "Tool Title", "-a", "Tool Artist", "-l", "Tool Album", "-y", "1987", "-c", "Tool comment",
                     "-n", "5", "-g", "17"}},
        {"eyeD3", {"-Q", "-1", "-t", "Tool Title", "-a", "Tool Artist", "-A", "Tool Album", "-Y", "1987", "-c",
                   "Tool comment", "-n", "5", "-G", "17"}},
    };
    const QString mp3 = encodedMp3();
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.tool) + ".mp3");
        ASSERT_TRUE(QFile::copy(mp3, path));
        const ToolRun run = runTool(QString::fromLatin1(c.tool), c.args + QStringList{path});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QByteArray last128 = readBytes(path).right(128);
        ASSERT_EQ(static_cast<int>(last128[126]), 5) << c.tool << ": expected an ID3v1.1 track byte";
        const Id3v1::ReadResult read = Id3v1::readFile(path);
        ASSERT_EQ(read.status, Id3v1::ReadResult::Status::Tagged) << c.tool;
        EXPECT_EQ(read.tag, (Id3v1::Tag{"Tool Title", "Tool Artist", "Tool Album", "1987", "Tool comment", 17}))
            << c.tool << ": " << read.tag.comment.toStdString();

        // The same tag with its marker in lower case.
        QByteArray bytes = readBytes(path);
        bytes.replace(bytes.size() - 128, 3, "tag");
        writeBytes(path, bytes);
        EXPECT_EQ(Id3v1::readFile(path).tag.title, "Tool Title") << c.tool;
    }
}

// Western taggers store "€" and curly quotes as the bytes 0x80 to 0x9F of
// Windows-1252. eyeD3 writes those bytes for the control characters of the
// same values; they read as the characters, and what is saved here decodes
// as Windows-1252 in Python.
TEST_F(Id3v1Tools, Windows1252BytesReadAsTheirCharactersAndSaveAsThem) {
    const QString path = encodedMp3();
    const ToolRun eyeD3 = runTool(QStringLiteral("eyeD3"), {"-Q", "-1", "-t", QStringLiteral("5\u0080 \u0093quoted\u0094"), path});
    ASSERT_EQ(eyeD3.exitCode, 0) << eyeD3.err.toStdString();
    ASSERT_EQ(readBytes(path).right(128).mid(3, 11), QByteArray("5\x80 \x93quoted\x94"));
    const Id3v1::ReadResult read = Id3v1::readFile(path);
    ASSERT_EQ(read.status, Id3v1::ReadResult::Status::Tagged);
    EXPECT_EQ(read.tag.title, QStringLiteral("5€ “quoted”"));

    Id3v1::Tag tag = read.tag;
    tag.title = QStringLiteral("€ – “ok” ™ …");
    tag.artist = QStringLiteral("Œuvre Šibenik");
    ASSERT_TRUE(Id3v1::saveToFile(path, tag, error)) << error.toStdString();
    const QString script = QStringLiteral(
        "import sys\n"
        "tag = open(sys.argv[1], 'rb').read()[-128:]\n"
        "texts = [tag[3:33], tag[33:63]]\n"
        "sys.stdout.buffer.write('|'.join(t.decode('cp1252').rstrip() for t in texts).encode('utf-8'))\n");
    const ToolRun python = runTool(QStringLiteral("/usr/bin/python3"), {"-c", script, path});
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(python.out), tag.title + "|" + tag.artist);
}

}  // namespace
