// sonvale-cli drives and toc, run as the built program.
#include "core/disc/DiscToc.h"
#include "support/DiscTestSupport.h"
#include "support/ImageTestFiles.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace TestSupport;
using ImageTest::UserAlbum;

namespace {

// Gathers the start of each track from 1 to tracks().size(), then computes the CDDB disc id from
// those starts and the lead-out. toc prints this id as its first line.
QString cddbDiscIdForTest(const DiscImageWriter& w) {
    std::vector<long> starts;
    for (int t = 1; t <= static_cast<int>(w.tracks().size()); ++t)
        starts.push_back(w.trackStart(t));
    return cddbDiscId(starts, w.leadOut());
}

}  // namespace

TEST(DiscCli, TocOfAnImage) {
    QTemporaryDir home, dir;
    DiscImageWriter w;
    // Three tracks: a 3-second tone, 1.5 seconds of silence and 2 seconds of data. w receives the
    // layout that was written, for the expected disc id.
    const QString cue = makeImage(dir.path(), "cli.cue", {"tone:440:3", "silence:1.5", "data:2"}, &w);
    ASSERT_FALSE(cue.isEmpty());
    const ToolRun r = runCli({"toc", cue}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    const QStringList lines = r.outText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << r.outText().toStdString();
    EXPECT_EQ(lines[0], cddbDiscIdForTest(w));
    // simplified() collapses the column padding. The columns are number, start, length, type and
    // title: the 1.5-second silence shows as 0:01.38, and track 3 starts at 0:04.38, the sum of
    // the first two.
    EXPECT_EQ(lines[1].simplified(), "01 0:00.00 0:03.00 Audio Track 1");
    EXPECT_EQ(lines[2].simplified(), "02 0:03.00 0:01.38 Audio Track 2");
    EXPECT_EQ(lines[3].simplified(), "03 0:04.38 0:02.00 Data Track 3");

    // Titles the window saved for this disc show beside the tracks.
    QDir().mkpath(home.path() + "/sonvale/CDDB");
    // The cache file is named after the disc id with ".db" under home's sonvale/CDDB. It holds
    // CRLF-separated titles in track order, UTF-8 included. With only two titles, the data track
    // keeps "Track 3".
    QFile cache(home.path() + "/sonvale/CDDB/" + lines[0] + ".db");
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.write("Overture\r\nCaf\xc3\xa9\r\n");
    cache.close();
    const QStringList titled = runCli({"toc", cue}, home.path()).outText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(titled.size(), 4);
    // These lines are not simplified, so the two spaces after "Audio" and three after "Data" show
    // that the type column is padded to one width.
    EXPECT_TRUE(titled[1].endsWith("Audio  Overture"));
    EXPECT_TRUE(titled[2].endsWith(QString::fromUtf8("Audio  Caf\u00e9")));
    EXPECT_TRUE(titled[3].endsWith("Data   Track 3"));
}

// Sheets in home's sonvale/images are listed as drives after any physical ones, sorted by name, so
// a.cue comes first though made second.
TEST(DiscCli, DrivesListsTheUsersImagesAndTocTakesADriveNumber) {
    QTemporaryDir home;
    const QString images = QDir(home.path()).filePath("sonvale/images");
    ASSERT_FALSE(makeImage(images, "b.cue", {"tone:440:1", "tone:550:1"}).isEmpty());
    ASSERT_FALSE(makeImage(images, "a.cue", {"tone:440:1"}).isEmpty());
    const ToolRun r = runCli({"drives"}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.outText().split('\n', Qt::SkipEmptyParts);
    // Physical drives (if any) come first, then the per-user images by name.
    int first = -1;
    for (int i = 0; i < lines.size() && first < 0; ++i)
        if (lines[i].endsWith(": Image a.cue"))
            first = i;
    ASSERT_GE(first, 0) << r.outText().toStdString();
    ASSERT_LT(first + 1, lines.size());
    // A drive's number is its line's index, so the line at index first must start with that same
    // number.
    EXPECT_EQ(lines[first], QStringLiteral("%1: Image a.cue").arg(first));
    EXPECT_EQ(lines[first + 1], QStringLiteral("%1: Image b.cue").arg(first + 1));

    // Drive first+1 is b.cue, with two tracks: the disc id plus two track lines makes 3.
    const ToolRun toc = runCli({"toc", "--drive", QString::number(first + 1)}, home.path());
    ASSERT_EQ(toc.exitCode, 0) << toc.err.toStdString();
    EXPECT_EQ(toc.outText().split('\n', Qt::SkipEmptyParts).size(), 3);
}

TEST(DiscCli, BadInputExitsNonZeroWithOneLine) {
    QTemporaryDir home, dir;
    const QString broken = QDir(dir.path()).filePath("broken.cue");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("FILE \"missing.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    }
    // The cases are an out-of-range, a non-numeric and a missing drive number, an unknown option,
    // paths that do not exist, a sheet whose BIN is absent, two images, and an extra argument to
    // drives. Each must fail with nothing on stdout and one prefixed stderr line.
    const QList<QStringList> cases = {
        {"toc", "--drive", "99"},
        {"toc", "--drive", "x"},
        {"toc", "--drive"},
        {"toc", "--bogus"},
        {"toc", QDir(dir.path()).filePath("none.cue")},
        {"toc", QDir(dir.path()).filePath("file.txt")},
        {"toc", broken},
        {"toc", "a.cue", "b.cue"},
        {"drives", "extra"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun r = runCli(args, home.path());
        EXPECT_GT(r.exitCode, 0);
        EXPECT_EQ(r.outText(), "");
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("sonvale-cli: ")) << r.err.toStdString();
    }
}

TEST(DiscCli, LibcdioWarningsStayOffStderr) {
    // A BIN that is not a whole number of sectors is refused; the program's
    // own one-line message is all that reaches stderr.
    QTemporaryDir home, dir;
    ASSERT_FALSE(makeImage(dir.path(), "w.cue", {"tone:440:1", "tone:550:1"}).isEmpty());
    // 100 whole 2352-byte sectors plus 17 bytes gives the BIN a length that is not a whole number
    // of sectors.
    QFile::resize(QDir(dir.path()).filePath("w.bin"), 2352 * 100 + 17);
    const ToolRun r = runCli({"toc", QDir(dir.path()).filePath("w.cue")}, home.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("WARN")) << r.err.toStdString();
    // A cue sheet with a short track lists without a word on stderr.
    ASSERT_FALSE(makeImage(dir.path(), "p.cue", {"tone:440:1", "tone:550:0.5", "tone:660:1"}).isEmpty());
    const ToolRun ok = runCli({"toc", QDir(dir.path()).filePath("p.cue")}, home.path());
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.err, "");
}

namespace {

class AlbumLayouts : public ::testing::TestWithParam<UserAlbum::Layout> {};

TEST_P(AlbumLayouts, TocListsTheSheetsFilesWithTheirCdTextTitles) {
    QTemporaryDir home, dir;
    QString error;
    const QString sheet = UserAlbum::write(dir.path(), GetParam(), &error);
    ASSERT_FALSE(sheet.isEmpty()) << error.toStdString();
    const ToolRun r = runCli({"toc", sheet}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    const QStringList lines = r.outText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << r.outText().toStdString();
    // Track starts are running sums of the sector counts, and the lead-out adds the third track's
    // count to track 3's start.
    const long start2 = UserAlbum::kSectors[0], start3 = start2 + UserAlbum::kSectors[1];
    EXPECT_EQ(lines[0], ImageTest::discIdFromOffsets({0, start2, start3}, start3 + UserAlbum::kSectors[2]));
    EXPECT_EQ(lines[1].simplified(), "01 0:00.00 0:01.00 Audio Ouverture");
    EXPECT_EQ(lines[2].simplified(), QString::fromUtf8("02 0:01.00 0:00.40 Audio Caf\u00e9 Noir"));
    // Track 3 has no title on the sheet and shows its default name.
    EXPECT_EQ(lines[3].simplified(), "03 0:01.40 0:00.60 Audio Track 3");
}

INSTANTIATE_TEST_SUITE_P(Cli, AlbumLayouts,
                         ::testing::Values(UserAlbum::Layout::OtherBinName, UserAlbum::Layout::UpperCaseSheet,
                                           UserAlbum::Layout::Wave, UserAlbum::Layout::Flac));

// Writes `text` into `folder`/`name`.
void put(const QString& folder, const QString& name, const QByteArray& text) {
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Five images: a .toc with a bad track mode (x is its data file), a .cue whose only track is
// numbered 99, a .toc pointing outside the folder, and one good sheet. Drive offsets 0 to 3 are a,
// b, c and d in name order.
TEST(DiscCli, BadImagesAreDrivesWithNoReadableDiscAndNeverStopTheProgram) {
    QTemporaryDir home, tmp;
    const QString images = QDir(home.path()).filePath("sonvale/images");
    put(images, "a-three-lines.toc", "CD_DA\nTRACK\nFILE \"x\" 0\n");
    put(images, "x", QByteArray(2352 * 10, '\0'));
    put(images, "b-track99.bin", QByteArray(2352 * 75, '\1'));
    put(images, "b-track99.cue", "FILE \"b-track99.bin\" BINARY\nTRACK 99 AUDIO\nINDEX 01 00:00:00\n");
    put(images, "c-shadow.toc", "CD_DA\nTRACK AUDIO\nFILE \"../../../../etc/shadow\" 0\n");
    ASSERT_FALSE(makeImage(images, "d-good.cue", {"tone:440:1"}).isEmpty());

    // Every run with a temporary folder of its own, so that whatever a run
    // leaves behind there shows.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", home.path());
    // TMPDIR points at an empty folder, and the end of the test checks it is still empty.
    environment.insert("TMPDIR", tmp.path());
    auto run = [&](const QStringList& args) { return runTool(cliPath(), args, environment); };

    const QStringList drives = run({"drives"}).outText().split('\n', Qt::SkipEmptyParts);
    int first = -1;
    for (int i = 0; i < drives.size() && first < 0; ++i)
        if (drives[i].endsWith(": Image a-three-lines.toc"))
            first = i;
    ASSERT_GE(first, 0) << drives.join('\n').toStdString();
    // Exactly four images follow first: the sheets only, since x and the .bin are not listed as
    // drives.
    ASSERT_EQ(drives.size(), first + 4) << drives.join('\n').toStdString();
    const auto drive = [&](int image) { return QString::number(first + image); };

    struct Refused {
        int image;
        QString reason;
    };
    // For each refused image, toc and rip both exit 1 with nothing on stdout and one exact line
    // giving the drive and the parse reason with its line number. rip must not create its output
    // folder.
    for (const Refused& bad : {Refused{0, "line 3: unknown track mode \"FILE\""},
                               Refused{2, "line 3: \"../../../../etc/shadow\" lies outside the image's folder"}}) {
        for (const QString& command : {QStringLiteral("toc"), QStringLiteral("rip")}) {
            SCOPED_TRACE((command + " " + drives[first + bad.image]).toStdString());
            const QString out = QDir(home.path()).filePath("out");
            QStringList args{command, "--drive", drive(bad.image)};
            if (command == "rip")
                args << "--out" << out;
            const ToolRun r = run(args);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.outText(), "");
            EXPECT_EQ(r.err, QStringLiteral("sonvale-cli: no readable disc in drive %1: %2\n").arg(drive(bad.image), bad.reason));
            EXPECT_FALSE(QDir(out).exists());
        }
    }
    // A sheet whose first track is numbered 99 holds one track.
    const ToolRun track99 = run({"toc", "--drive", drive(1)});
    // The disc id plus one track line makes 2.
    ASSERT_EQ(track99.exitCode, 0) << track99.err.toStdString();
    EXPECT_EQ(track99.outText().split('\n', Qt::SkipEmptyParts).size(), 2);
    // The images beside the bad ones read as ever.
    const ToolRun good = run({"rip", "--drive", drive(3), "--format", "wav", "--out", QDir(home.path()).filePath("good")});
    ASSERT_EQ(good.exitCode, 0) << good.err.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(home.path()).filePath("good/Track 1.wav")));

    // No entry may remain in the private temporary folder, hidden ones included, after all the
    // runs.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
}

}  // namespace
