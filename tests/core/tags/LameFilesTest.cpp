// The header reader on files encoded by lame, checked against what mp3info
// and ffprobe report where the reader's derivations and the standard agree.
#include "support/TagTestFiles.h"
#include "core/tags/MpegHeader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace TagTestFiles;

namespace {

struct Encoding {
    std::string name;
    int sampleRate;
    int channels;
    QStringList lameOptions;
    bool xingSeen;  // a Xing header at distance 36: MPEG-1 VBR with two channels
};

std::vector<Encoding> encodings() {
    return {
        {"mpeg1_joint_128", 44100, 2, {"-m", "j", "-b", "128"}, false},
        {"mpeg1_stereo_192_48k", 48000, 2, {"-m", "s", "-b", "192"}, false},
        {"mpeg1_mono_64_32k", 32000, 1, {"-m", "m", "-b", "64"}, false},
        {"mpeg2_joint_64_22k", 22050, 2, {"-m", "j", "-b", "64"}, false},
        {"mpeg2_dual_96_24k", 24000, 2, {"-m", "d", "-b", "96"}, false},
        {"mpeg2_mono_32_16k", 16000, 1, {"-m", "m", "-b", "32"}, false},
        {"crc_copyright_copy_emphasis", 44100, 2, {"-b", "112", "-p", "-c", "-o", "-e", "5"}, false},
        {"ccitt_emphasis", 44100, 2, {"-b", "160", "-e", "c"}, false},
        {"vbr_stereo", 44100, 2, {"-V", "2"}, true},
        {"vbr_mono_xing_elsewhere", 44100, 1, {"-V", "5", "-m", "m"}, false},
    };
}

// mp3info's own words for the header facts.
struct Mp3InfoFacts {
    QString version, layer, rate, mode, copyright, original, crc, emphasis;
};

Mp3InfoFacts mp3info(const QString& path) {
    const ToolRun run = runTool(QStringLiteral("mp3info"), {"-p", "%v|%L|%Q|%o|%C|%O|%E|%e", path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList f = QString::fromLatin1(run.out).split(u'|');
    EXPECT_EQ(f.size(), 8) << run.out.toStdString();
    if (f.size() != 8)
        return {};
    return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
}

QJsonObject ffprobe(const QString& path) {
    const ToolRun run = runTool(QStringLiteral("ffprobe"),
                                {"-v", "error", "-count_frames", "-select_streams", "a:0", "-show_entries",
                                 "stream=sample_rate,bit_rate,nb_read_frames:format=size,duration", "-of", "json",
                                 path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(run.out).object();
    QJsonObject facts = root[QStringLiteral("format")].toObject();
    const QJsonObject stream = root[QStringLiteral("streams")].toArray().first().toObject();
    for (auto it = stream.begin(); it != stream.end(); ++it)
        facts.insert(it.key(), it.value());
    return facts;
}

QString yesNo(const QString& mp3infoFlag) {
    return mp3infoFlag == u"Yes" ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Seconds for a Xing frame count, stated another way than the reader's loop:
// the fewest seconds whose frames (38 each, 39 every third) reach F - 57.
int xingSeconds(int frames) {
    const int needed = frames - 57;
    int seconds = static_cast<int>(std::ceil(needed * 3.0 / 115.0));
    while (seconds > 0 && 38 * (seconds - 1) + (seconds - 1) / 3 >= needed)
        --seconds;
    while (38 * seconds + seconds / 3 < needed)
        ++seconds;
    return seconds;
}

// Test names and failure messages show the case by its name.
void PrintTo(const Encoding& c, std::ostream* os) {
    *os << c.name;
}

class LameFiles : public ::testing::TestWithParam<Encoding> {};

TEST_P(LameFiles, AgreeWithMp3infoAndFfprobe) {
    const Encoding& e = GetParam();
    QTemporaryDir dir;
    const QString wav = makeWav(dir.path(), e.sampleRate, e.channels, 4);
    const QString mp3 = encodeWithLame(wav, dir.filePath(QStringLiteral("out.mp3")), e.lameOptions);

    MpegInfo info;
    ASSERT_TRUE(ReadMpegInfo(mp3, info));
    const Mp3InfoFacts facts = mp3info(mp3);
    const QJsonObject probe = ffprobe(mp3);

    EXPECT_EQ(info.MpegVersion, facts.version.startsWith(u"1.") ? "MPEG 1.0" : "MPEG 2.0");
    EXPECT_EQ(facts.layer, "III");
    EXPECT_EQ(info.Layer, "layer 3");
    EXPECT_EQ(info.SampleRate, facts.rate + " Hz");
    EXPECT_EQ(info.SampleRate, probe["sample_rate"].toString() + " Hz");
    const std::map<QString, QString> modes = {{"stereo", " Stereo"}, {"joint stereo", " Joint Stereo"},
                                              {"dual channel", " 2 Channel"}, {"mono", " Mono"}};
    EXPECT_EQ(info.Channels, modes.at(facts.mode));
    EXPECT_EQ(info.Crc, yesNo(facts.crc));
    EXPECT_EQ(info.Copyright, " " + yesNo(facts.copyright));
    EXPECT_EQ(info.Original, " " + yesNo(facts.original));
    const std::map<QString, QString> emphases = {{"none", " None"}, {"50/15 microsecs", " 50/15 microsec"},
                                                 {"CCITT J 17", " CITT j. 17"}};
    EXPECT_EQ(info.EmphasisMode, emphases.at(facts.emphasis));
    const qint64 size = probe["size"].toString().toLongLong();
    EXPECT_EQ(info.Size, QString::number(size) + " bytes");

    if (e.xingSeen) {
        const int seconds = xingSeconds(probe["nb_read_frames"].toString().toInt());
        EXPECT_EQ(info.Length, QString::number(seconds) + " seconds");
        EXPECT_EQ(info.Bitrate, QString::number(size * 8 / (seconds * 1000)) + " Kbit (VBR)");
    } else if (e.lameOptions.contains("-V")) {
        // The reader sees no Xing header and estimates from the first frame.
        EXPECT_TRUE(info.Bitrate.endsWith("Kbit") && !info.Bitrate.contains("VBR")) << info.Bitrate.toStdString();
    } else {
        EXPECT_EQ(info.Bitrate, QString::number(probe["bit_rate"].toString().toInt() / 1000) + "Kbit");
        const double duration = probe["duration"].toString().toDouble();
        EXPECT_NEAR(info.Length.section(u' ', 0, 0).toInt(), duration, 1.0);
        EXPECT_TRUE(info.Length.endsWith(" seconds"));
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, LameFiles, ::testing::ValuesIn(encodings()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
