#include "core/encode/OutputFormats.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct ListCase {
    const char* name;
    ChoiceList (*list)();
    int count;
    QString first;
    QString last;
    QString defaultText;
    int defaultItemData;
    int defaultPosition;
};
// Test names in the test list read as the case's name.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ChoiceLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(ChoiceLists, HaveTheirEntriesAndDefault) {
    const ListCase c = GetParam();
    const ChoiceList list = c.list();
    ASSERT_EQ(list.entries.size(), c.count);
    EXPECT_EQ(list.entries.first().text, c.first);
    EXPECT_EQ(list.entries.last().text, c.last);
    EXPECT_EQ(list.defaultIndex, c.defaultPosition);
    EXPECT_EQ(list.entries[list.defaultIndex], (ListEntry{c.defaultText, c.defaultItemData}));
    for (int i = 1; i < list.entries.size(); ++i)
        EXPECT_LT(list.entries[i - 1].itemData, list.entries[i].itemData) << "ascending at " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ChoiceLists,
    ::testing::Values(
        ListCase{"Formats", EncoderKinds, 4, "MPEG (*.mp3)", "Windows Media (*.wma)", "MPEG (*.mp3)", Mp3Kind, 0},
        ListCase{"Mp3", Mp3Bitrates, 14, "32kb/s - Low quality", "320kb/s - Perfect quality",
                 "CD quality (128kb/s)", 128, 8},
        ListCase{"Vorbis", VorbisBitrates, 15, "Default / Stereo", "320kb/s - High quality", "128kb/s", 128, 9},
        ListCase{"Wma", WmaBitrates, 16, "5kb/s - Low", "160kb/s - High quality", "128kb/s (CD quality)", 128, 14},
        ListCase{"ChannelModes", ChannelModes, 4, "Stereo", "Dual Channel", "Stereo", 0, 0}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(OutputFormats, ExtensionsFollowTheFormatList) {
    const QStringList extensions = {".mp3", ".wav", ".ogg", ".wma"};
    for (const ListEntry& format : EncoderKinds().entries)
        EXPECT_EQ(OutputExtension(static_cast<EncoderKind>(format.itemData)), extensions[format.itemData]);
}

TEST(OutputFormats, SampleRateCodes) {
    const QStringList texts = {"8000Hz", "11025Hz", "16000Hz", "22050Hz", "32000Hz", "44100Hz", "48000Hz"};
    for (int code = 0; code < WmaSampleRateCodeCount; ++code)
        EXPECT_EQ(SampleRateText(code), texts[code]);
    EXPECT_EQ(SampleRateHz(-1), 0);
    EXPECT_EQ(SampleRateHz(WmaSampleRateCodeCount), 0);
}

struct ChannelCase {
    bool stereoExists;
    bool monoExists;
    WmaChannelOptions expected;
};

class WmaChannelRule : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(WmaChannelRule, Decides) {
    const ChannelCase c = GetParam();
    const WmaChannelOptions got = DecideWmaChannelOptions(c.stereoExists, c.monoExists);
    EXPECT_EQ(got.changed, c.expected.changed);
    EXPECT_EQ(got.stereoEnabled, c.expected.stereoEnabled);
    EXPECT_EQ(got.monoEnabled, c.expected.monoEnabled);
    EXPECT_EQ(got.select, c.expected.select);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WmaChannelRule,
    ::testing::Values(ChannelCase{true, true, {true, true, true, WmaChannelOptions::KeepSelection}},
                      ChannelCase{false, true, {true, false, true, WmaChannelOptions::SelectMono}},
                      ChannelCase{true, false, {true, true, false, WmaChannelOptions::SelectStereo}},
                      ChannelCase{false, false, {false, false, false, WmaChannelOptions::KeepSelection}}));

}  // namespace
