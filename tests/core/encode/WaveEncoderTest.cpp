#include "core/encode/WaveEncoder.h"
#include "support/DiscTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sndfile.h>

TEST(WaveEncoder, WritesPcmAndInfoTags) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Song.wav");
    TrackTags tags;
    tags.title = "Song";
    tags.trackNumber = 7;
    tags.album = "Album";
    tags.artist = "Artist";
    tags.year = "1999";
    tags.genre = "Rock";
    std::vector<int16_t> pcm(2 * 1000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(i * 37 - 20000);
    {
        WaveEncoder encoder;
        auto session = encoder.open(path, tags);
        session->write(pcm.data(), 600);
        session->write(pcm.data() + 1200, 400);
        session->finish();
    }
    const QByteArray data = TestSupport::readWavPcm(path);
    ASSERT_EQ(data.size(), 4000);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(pcm.data()), 4000), data);

    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_STREQ(sf_get_string(f, SF_STR_TITLE), "Song");
    EXPECT_STREQ(sf_get_string(f, SF_STR_TRACKNUMBER), "7");
    EXPECT_STREQ(sf_get_string(f, SF_STR_ALBUM), "Album");
    EXPECT_STREQ(sf_get_string(f, SF_STR_ARTIST), "Artist");
    EXPECT_STREQ(sf_get_string(f, SF_STR_DATE), "1999");
    EXPECT_STREQ(sf_get_string(f, SF_STR_GENRE), "Rock");
    sf_close(f);
}
