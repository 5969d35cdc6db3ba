// The header reader against hand-made byte sequences, read from real files.
#include "support/TagTestFiles.h"
#include "core/tags/MpegHeader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The texts in display order, joined so one string states a whole result.
std::string describe(const MpegInfo& info) {
    return QStringList{info.MpegVersion, info.Layer, info.SampleRate, info.Bitrate, info.Channels,
                       info.Crc, info.Copyright, info.Original, info.EmphasisMode, info.Length,
                       info.Size}
        .join(u'|')
        .toStdString();
}

struct Bytes {
    qint64 offset;
    QByteArray data;
};

struct HeaderCase {
    std::string name;
    std::vector<Bytes> content;  // written over a file of zeros
    qint64 fileLength;
    std::string expected;        // describe() of the result; "" when an error is expected
    bool headerFound = true;
};

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (int value : values)
        result.append(static_cast<char>(value));
    return result;
}

// A Xing header at distance 36 of a header at 0, with the frame count's
// high byte set to show that only the three low bytes count.
std::vector<Bytes> xingFile(int frames, const char* marker = "Xing", qint64 at = 36) {
    return {{0, bytes({255, 251, 144, 100})},
            {at, QByteArray(marker)},
            {at + 8, bytes({0x7F, (frames >> 16) & 255, (frames >> 8) & 255, frames & 255})}};
}

const std::string CbrAt128 = "MPEG 1.0|layer 3|44100 Hz|128Kbit| Joint Stereo|No| No| Yes| None|";

std::vector<HeaderCase> headerCases() {
    const QByteArray standard = bytes({255, 251, 144, 100});
    std::vector<HeaderCase> cases = {
        {"cbr_4000000_bytes_at_128", {{0, standard}}, 4000000, CbrAt128 + "250 seconds|4000000 bytes"},
        {"crc_yes_on_even_second_byte", {{0, bytes({255, 250, 144, 100})}}, 4000000,
         "MPEG 1.0|layer 3|44100 Hz|128Kbit| Joint Stereo|Yes| No| Yes| None|250 seconds|4000000 bytes"},
        {"mpeg2_index_9", {{0, bytes({255, 243, 144, 100})}}, 4000000,
         "MPEG 2.0|layer 3|22050 Hz|80Kbit| Joint Stereo|No| No| Yes| None|400 seconds|4000000 bytes"},
        {"layer2_uses_the_same_table", {{0, bytes({255, 253, 144, 0})}}, 16000,
         "MPEG 1.0|layer 2|44100 Hz|128Kbit| Stereo|No| No| No| None|1 seconds|16000 bytes"},
        {"layer1_with_crc", {{0, bytes({255, 254, 0x94, 0x4F})}}, 16000,
         "MPEG 1.0|layer 1|48000 Hz|128Kbit| Joint Stereo|Yes| Yes| Yes| CITT j. 17|1 seconds|16000 bytes"},
        {"mpeg2_layer2_rate_index_4", {{0, bytes({255, 245, 0xF5, 0x81})}}, 22000,
         "MPEG 2.0|layer 2|24000 Hz|176Kbit| 2 Channel|No| No| No| 50/15 microsec|1 seconds|22000 bytes"},
        {"rate_index_8_with_padding_bits", {{0, bytes({255, 251, 0xEB, 0xC2})}}, 40000,
         "MPEG 1.0|layer 3|32000 Hz|320Kbit| Mono|No| No| No| invalid|1 seconds|40000 bytes"},
        {"reserved_rate_index_12", {{0, bytes({255, 242, 0xDC, 0xC8})}}, 36000,
         "MPEG 2.0|layer 3|16000 Hz|144Kbit| Mono|Yes| Yes| No| None|2 seconds|36000 bytes"},
        {"mpeg1_free_format_index_0", {{0, bytes({255, 251, 0x00, 0x44})}}, 9000,
         "MPEG 1.0|layer 3|44100 Hz|24Kbit| Joint Stereo|No| No| Yes| None|3 seconds|9000 bytes"},
        {"header_at_byte_4092_is_found", {{4091, standard}}, 4000000, CbrAt128 + "250 seconds|4000000 bytes"},
        {"header_at_byte_4093_is_not", {{4092, standard}}, 4000000, "||||||||||4000000 bytes", false},
        {"large_front_data", {{0, QByteArray(5000, 'x')}, {5000, standard}}, 10000, "||||||||||10000 bytes", false},
        {"empty_file", {}, 0, "||||||||||0 bytes", false},
        {"only_ff_bytes", {{0, QByteArray(4096, '\xFF')}}, 4096,
         "MPEG 1.0|layer 1|32000 Hz|320Kbit| Mono|No| Yes| Yes| CITT j. 17|0 seconds|4096 bytes"},
        {"truncated_header", {{0, bytes({255, 251})}}, 2,
         "MPEG 1.0|layer 3|44100 Hz|24Kbit| Stereo|No| No| No| None|0 seconds|2 bytes"},
        {"xing_58_frames", xingFile(58), 10000,
         "MPEG 1.0|layer 3|44100 Hz|80 Kbit (VBR)| Joint Stereo|No| No| Yes| None|1 seconds|10000 bytes"},
        {"xing_172_frames", xingFile(172), 30000,
         "MPEG 1.0|layer 3|44100 Hz|80 Kbit (VBR)| Joint Stereo|No| No| Yes| None|3 seconds|30000 bytes"},
        {"xing_173_frames", xingFile(173), 30000,
         "MPEG 1.0|layer 3|44100 Hz|60 Kbit (VBR)| Joint Stereo|No| No| Yes| None|4 seconds|30000 bytes"},
        {"xing_300_seconds_5000000_bytes", xingFile(57 + 300 * 38 + 100), 5000000,
         "MPEG 1.0|layer 3|44100 Hz|133 Kbit (VBR)| Joint Stereo|No| No| Yes| None|300 seconds|5000000 bytes"},
        {"xing_largest_file", xingFile(58), 268435455,
         "MPEG 1.0|layer 3|44100 Hz|2147483 Kbit (VBR)| Joint Stereo|No| No| Yes| None|1 seconds|268435455 bytes"},
        {"xing_in_lower_case_is_not_seen", xingFile(58, "xing"), 4000000, CbrAt128 + "250 seconds|4000000 bytes"},
        {"xing_at_distance_21_is_not_seen", xingFile(58, "Xing", 21), 4000000, CbrAt128 + "250 seconds|4000000 bytes"},
        {"xing_past_the_searched_bytes_is_not_seen",
         {{4091, standard}, {4091 + 36, QByteArray("Xing")}, {4091 + 47, bytes({58})}}, 4000000,
         CbrAt128 + "250 seconds|4000000 bytes"},
        {"error_mpeg2_bitrate_0", {{0, bytes({255, 243, 0x00, 100})}}, 4000, ""},
        {"error_xing_57_frames", xingFile(57), 10000, ""},
        {"error_xing_0_frames", xingFile(0), 10000, ""},
        {"error_xing_file_of_2_pow_28_bytes", xingFile(58), 268435456, ""},
    };
    // Reserved layers and MPEG 2.5 are passed over; the header behind them counts.
    for (int second : {240, 241, 248, 249, 226, 227, 231})
        cases.push_back({"skips_255_" + std::to_string(second), {{0, bytes({255, second, 144, 100})}, {100, standard}},
                         4000000, CbrAt128 + "250 seconds|4000000 bytes"});
    return cases;
}

// Test names and failure messages show the case by its name.
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class MpegHeaderCases : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(MpegHeaderCases, GivesTheTextsOfTheFirstHeader) {
    const HeaderCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("case.mp3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(c.fileLength));  // sparse where the case writes nothing
    for (const Bytes& b : c.content) {
        ASSERT_TRUE(file.seek(b.offset));
        ASSERT_EQ(file.write(b.data), b.data.size());
    }
    file.close();
    ASSERT_EQ(QFile(path).size(), c.fileLength);

    MpegInfo info;
    info.Size = QStringLiteral("untouched");
    if (c.expected.empty()) {
        EXPECT_THROW((void)ReadMpegInfo(path, info), MpegInfoError);
        EXPECT_EQ(info.Size, QStringLiteral("untouched"));
        return;
    }
    EXPECT_EQ(ReadMpegInfo(path, info), c.headerFound);
    EXPECT_EQ(describe(info), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MpegHeaderCases, ::testing::ValuesIn(headerCases()),
                         [](const auto& info) { return info.param.name; });

TEST(MpegVbrInfo, CountsThirtyEightFramesASecondAndThirtyNineEveryThird) {
    struct Case {
        std::int32_t frames;
        qint64 length;
        const char* seconds;
        const char* bitrate;
    };
    for (const Case& c : {Case{58, 1000, "1 seconds", "8 Kbit (VBR)"}, Case{95, 1000, "1 seconds", "8 Kbit (VBR)"},
                          Case{96, 2000, "2 seconds", "8 Kbit (VBR)"}, Case{172, 3000, "3 seconds", "8 Kbit (VBR)"},
                          Case{173, 4000, "4 seconds", "8 Kbit (VBR)"}, Case{16777215, 100000000, "437665 seconds", "1 Kbit (VBR)"}}) {
        VbrInfo info;
        ReadVbrInfo(c.length, c.frames, info);
        EXPECT_EQ(info.Length, QString::fromLatin1(c.seconds)) << c.frames;
        EXPECT_EQ(info.Bitrate, QString::fromLatin1(c.bitrate)) << c.frames;
    }
}

TEST(MpegHelpers, IsThirdSecondAndInRange) {
    EXPECT_EQ(IsThirdSecond(0), 1);
    EXPECT_EQ(IsThirdSecond(3), 1);
    EXPECT_EQ(IsThirdSecond(4), 0);
    EXPECT_EQ(IsThirdSecond(299), 0);
    EXPECT_TRUE(InRange(242, 242, 247));
    EXPECT_TRUE(InRange(247, 242, 247));
    EXPECT_FALSE(InRange(248, 242, 247));
    EXPECT_FALSE(InRange(241, 242, 247));
}

TEST(MpegReadFailures, UnreadablePathsRaiseAnError) {
    QTemporaryDir dir;
    MpegInfo info;
    EXPECT_THROW((void)ReadMpegInfo(dir.path(), info), MpegInfoError);
    EXPECT_THROW((void)ReadMpegInfo(dir.filePath(QStringLiteral("missing.mp3")), info), MpegInfoError);
    EXPECT_TRUE(info.Size.isEmpty());
}

}  // namespace
