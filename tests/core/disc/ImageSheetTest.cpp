// The one reader of a disc image's FILE lines.
#include "core/disc/ImageSheet.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct SheetCase {
    const char* name;
    const char* fileName;
    QByteArray text;
    QStringList files;  // relative to the sheet's folder unless absolute
    int tracks;
    bool allRaw;
};
void PrintTo(const SheetCase& c, std::ostream* out) { *out << c.name; }

class ImageSheets : public ::testing::TestWithParam<SheetCase> {};

TEST_P(ImageSheets, NameTheirDataFilesAndTracks) {
    const SheetCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(c.fileName);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.text);
    file.close();

    const ImageSheet sheet = readImageSheet(path);
    ASSERT_TRUE(sheet.read);
    QStringList expected;
    for (const QString& name : c.files)
        expected << (QDir::isAbsolutePath(name) ? name : dir.filePath(name));
    EXPECT_EQ(sheet.files(), expected);
    EXPECT_EQ(sheet.tracks, c.tracks);
    EXPECT_EQ(sheet.allRaw, c.allRaw);
    // Each name stands in the text where the sheet says.
    for (const ImageSheet::FileReference& reference : sheet.references)
        EXPECT_EQ(sheet.text.mid(reference.at, reference.name.size()), reference.name);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, ImageSheets,
    ::testing::Values(
        SheetCase{"CueOneBin", "a.cue",
                  "FILE \"a.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n  TRACK 02 MODE1/2352\r\n", {"a.bin"}, 2, true},
        SheetCase{"CueUnquotedAndLowerCase", "b.cue",
                  "file b.bin BINARY\n  track 01 audio\nFILE b.bin BINARY\n", {"b.bin"}, 1, true},
        SheetCase{"Cue2048Track", "c.cue", "FILE \"c.bin\" BINARY\nTRACK 01 MODE1/2048\n", {"c.bin"}, 1, false},
        SheetCase{"CueTwoFilesOneAbsolute", "d.cue",
                  "FILE \"one.wav\" WAVE\nTRACK 01 AUDIO\nFILE \"/music/two.wav\" WAVE\nTRACK 02 AUDIO\n",
                  {"one.wav", "/music/two.wav"}, 2, true},
        SheetCase{"TocAudioAndDataFiles", "e.toc",
                  "CD_DA\nTRACK AUDIO\nFILE \"e.bin\" 0 00:02:00\nTRACK AUDIO\nAUDIOFILE \"f.wav\" 0\n"
                  "TRACK MODE1\nDATAFILE \"g.iso\"\n",
                  {"e.bin", "f.wav", "g.iso"}, 0, true},
        SheetCase{"TocNamesNoTracks", "h.toc", "CD_DA\nTRACK AUDIO\nFILE \"h.bin\" 0\n", {"h.bin"}, 0, true}),
    [](const ::testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });

TEST(ImageSheet, OnlyCueAndTocSheetsOfAtMostOneMebibyteAreRead) {
    QTemporaryDir dir;
    const QString nrg = dir.filePath("x.nrg");
    const QString big = dir.filePath("big.cue");
    QFile(nrg).open(QIODevice::WriteOnly);
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray((1 << 20) + 1, ' '));
    file.close();
    EXPECT_FALSE(readImageSheet(nrg).read);
    EXPECT_FALSE(readImageSheet(big).read);
    EXPECT_FALSE(readImageSheet(dir.filePath("missing.cue")).read);
}

}  // namespace
