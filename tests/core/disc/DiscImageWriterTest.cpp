#include "core/disc/DiscImageWriter.h"
#include "support/DiscTestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace TestSupport;

TEST(DiscImageWriter, WritesCueAndBinOfWholeSectors) {
    QTemporaryDir dir;
    DiscImageWriter w;
    const QString cue = makeImage(dir.path(), "t.cue", {"tone:440:3", "silence:1", "noise:2", "data:2"}, &w);
    ASSERT_FALSE(cue.isEmpty());
    ASSERT_EQ(w.tracks().size(), 4u);
    EXPECT_EQ(w.trackStart(1), 0);
    EXPECT_EQ(w.trackStart(2), 225);
    EXPECT_EQ(w.trackStart(3), 300);
    EXPECT_EQ(w.trackStart(4), 450);
    EXPECT_EQ(w.leadOut(), 600);

    QFile cueFile(cue);
    ASSERT_TRUE(cueFile.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(cueFile.readAll());
    EXPECT_TRUE(text.startsWith("FILE \"t.bin\" BINARY\n"));
    EXPECT_TRUE(text.contains("TRACK 01 AUDIO\n    INDEX 01 00:00:00"));
    EXPECT_TRUE(text.contains("TRACK 02 AUDIO\n    INDEX 01 00:03:00"));
    EXPECT_TRUE(text.contains("TRACK 04 MODE1/2352\n    INDEX 01 00:06:00"));

    QFile bin(dir.filePath("t.bin"));
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    const QByteArray all = bin.readAll();
    ASSERT_EQ(all.size(), 600 * 2352);
    for (int t = 1; t <= 3; ++t) {
        const QByteArray pcm = trackPcmBytes(w, t);
        EXPECT_EQ(pcm.size(), w.tracks()[t - 1].sectors * 2352);
        EXPECT_EQ(all.mid(w.trackStart(t) * 2352, pcm.size()), pcm) << "track " << t;
    }
    // Track 2 is silence, track 3 noise (not silent), the data track has a sync pattern.
    EXPECT_EQ(trackPcmBytes(w, 2), QByteArray(75 * 2352, '\0'));
    EXPECT_NE(trackPcmBytes(w, 3), QByteArray(150 * 2352, '\0'));
    EXPECT_TRUE(w.trackPcm(4).empty());
    EXPECT_EQ(all.mid(450 * 2352, 12), QByteArray::fromHex("00ffffffffffffffffffff00"));
}

TEST(DiscImageWriter, IsDeterministic) {
    QTemporaryDir a, b;
    const QStringList items{"tone:1000:1", "noise:1", "tone:261.63:0.5"};
    ASSERT_FALSE(makeImage(a.path(), "x.cue", items).isEmpty());
    ASSERT_FALSE(makeImage(b.path(), "x.cue", items).isEmpty());
    auto hash = [](const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    EXPECT_EQ(hash(a.filePath("x.bin")), hash(b.filePath("x.bin")));
    EXPECT_EQ(hash(a.filePath("x.cue")), hash(b.filePath("x.cue")));
}

TEST(DiscImageWriter, ToneChannelsDiffer) {
    DiscImageWriter w;
    w.addTone(441, 1);
    const auto pcm = w.trackPcm(1);
    ASSERT_EQ(pcm.size(), 75u * 588 * 2);
    EXPECT_EQ(pcm[0], 0);                    // sin(0)
    EXPECT_NEAR(pcm[1], 16384, 1);           // cos(0) at half scale
    EXPECT_NEAR(pcm[2 * 25], 16384, 1);      // a quarter period of 441 Hz is 25 frames
}

TEST(DiscImageWriter, RejectsBadDescriptions) {
    DiscImageWriter w;
    QString error;
    EXPECT_FALSE(w.addFromDescription("tone:440", &error));
    EXPECT_TRUE(error.contains("tone:440"));
    EXPECT_FALSE(w.addFromDescription("tone:abc:2"));
    EXPECT_FALSE(w.addFromDescription("silence:-1"));
    EXPECT_FALSE(w.addFromDescription("wobble:3"));
    EXPECT_FALSE(w.addFromDescription("tone:30000:1"));
    EXPECT_TRUE(w.addFromDescription("DATA2048:1"));
    EXPECT_EQ(w.tracks().back().kind, DiscImageWriter::Kind::Data2048);
    QTemporaryDir dir;
    EXPECT_FALSE(DiscImageWriter().write(dir.filePath("empty.cue"), &error));
    EXPECT_FALSE(w.write(dir.filePath("no/such/folder/x.cue"), &error));
    EXPECT_TRUE(error.contains("no/such/folder"));
}
