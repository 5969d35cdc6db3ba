// Extraction through the CD engine from disc images: the files, the events
// and their order, cancelling and failures.
#include "core/disc/CdioEngine.h"
#include "support/DiscTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <thread>

using namespace TestSupport;
using Kind = EngineEvent::Kind;

namespace {

// An encoder for tests: writes raw PCM, optionally slowly, optionally failing
// after some frames; removes its file when unfinished, as the contract says.
class TestEncoder : public EncoderObject {
public:
    std::atomic<int> delayMsPerWrite{0};
    std::atomic<long> failAfterFrames{-1};
    std::atomic<int> opened{0};
    std::atomic<int> active{0};
    std::atomic<int> maxActive{0};

    std::unique_ptr<EncoderSession> open(const QString& path, const TrackTags& tags) override;
};

class TestSession : public EncoderSession {
public:
    TestSession(TestEncoder& enc, const QString& path) : enc_(enc), file_(path) {
        if (!file_.open(QIODevice::WriteOnly))
            throw EncoderError(QStringLiteral("cannot create \"%1\"").arg(path).toStdString());
        const int now = ++enc_.active;
        int prev = enc_.maxActive;
        while (now > prev && !enc_.maxActive.compare_exchange_weak(prev, now)) {
        }
    }
    ~TestSession() override {
        --enc_.active;
        file_.close();
        if (!finished_)
            file_.remove();
    }
    void write(const int16_t* pcm, std::size_t frames) override {
        if (enc_.delayMsPerWrite > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(enc_.delayMsPerWrite));
        frames_ += static_cast<long>(frames);
        if (enc_.failAfterFrames >= 0 && frames_ > enc_.failAfterFrames)
            throw EncoderError(QStringLiteral("cannot write \"%1\": disk full").arg(file_.fileName()).toStdString());
        file_.write(reinterpret_cast<const char*>(pcm), static_cast<qint64>(frames * 4));
    }
    void finish() override {
        file_.close();
        finished_ = true;
    }
    QString writtenPath() const override { return file_.fileName(); }

private:
    TestEncoder& enc_;
    QFile file_;
    long frames_ = 0;
    bool finished_ = false;
};

std::unique_ptr<EncoderSession> TestEncoder::open(const QString& path, const TrackTags&) {
    ++opened;
    return std::make_unique<TestSession>(*this, path);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Checks the event sequence of a job that ran to its end: Started; per queued
// track (given by tag) TrackStarted with the TOC's start and end, progress
// within the track, then TrackFinished (or TrackFailed); Finished last.
void expectWellOrdered(const EventRecorder& rec, CdioEngine& engine, const std::vector<int>& tracks,
                       const std::vector<int>& failing = {}) {
    SCOPED_TRACE(rec.summary().toStdString());
    const auto& ev = rec.events;
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev.front().kind, Kind::Started);
    EXPECT_EQ(ev.back().kind, Kind::Finished);
    EXPECT_EQ(rec.count(Kind::Started), 1);
    EXPECT_EQ(rec.count(Kind::Finished), 1);
    size_t i = 1;
    for (int track : tracks) {
        ASSERT_LT(i, ev.size());
        ASSERT_EQ(ev[i].kind, Kind::TrackStarted);
        EXPECT_EQ(ev[i].tag, track);
        const long start = engine.TrackStart(track);
        const long end = start + engine.TrackLength(track);
        EXPECT_EQ(ev[i].start, start);
        EXPECT_EQ(ev[i].end, end);
        ++i;
        long last = start;
        int statuses = 0;
        while (i < ev.size() && ev[i].kind == Kind::Status) {
            EXPECT_EQ(ev[i].code, 7);
            EXPECT_GE(ev[i].position, last);
            EXPECT_LE(ev[i].position, end);
            last = ev[i].position;
            ++statuses;
            ++i;
        }
        ASSERT_LT(i, ev.size());
        if (std::find(failing.begin(), failing.end(), track) != failing.end()) {
            EXPECT_EQ(ev[i].kind, Kind::TrackFailed);
            EXPECT_EQ(ev[i].tag, track);
        } else {
            EXPECT_EQ(ev[i].kind, Kind::TrackFinished);
            EXPECT_GE(statuses, 1);
            EXPECT_EQ(last, end);  // the last progress is the track's end
        }
        ++i;
    }
    EXPECT_EQ(i, ev.size() - 1);
    for (const auto& e : ev)
        EXPECT_TRUE(e.onEngineThread);
}

class Extraction : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.ok());
        cue = makeImage(folders.userImages(), "disc.cue",
                        {"tone:440:2", "noise:1.5", "silence:1", "tone:1234.5:2.2", "data:1"}, &writer);
        ASSERT_FALSE(cue.isEmpty());
        ASSERT_TRUE(selectByName(engine, "disc.cue"));
        ASSERT_TRUE(engine.DiscReady());
        out = folders.scratch();
    }

    static bool selectByName(CdioEngine& e, const QString& name) {
        for (int i = 0; i < e.DriveCount(); ++i)
            if (e.DriveInfoC(i) == name)
                return e.SelectDrive(i);
        return false;
    }

    QString outPath(const QString& name) const { return QDir(out).filePath(name); }

    TempDataFolders folders;
    DiscImageWriter writer;
    QString cue;
    QString out;
    CdioEngine engine;
};

// The tests that run both ways an image can be read: each encoder thread
// reading its own track, and one reader in queue order, as a CD drive is read.
class ExtractionBothWays : public Extraction, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        Extraction::SetUp();
        engine.setImageReadInOrder(GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Reads, ExtractionBothWays, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "InQueueOrder" : "TrackByTrack";
                         });

}  // namespace

TEST_P(ExtractionBothWays, WaveFilesAreBitIdenticalInEveryJitterMode) {
    for (int mode = 0; mode <= 2; ++mode) {
        SCOPED_TRACE(mode);
        engine.setJitterMode(JitterCorrection(mode));
        EXPECT_EQ(engine.JitterMode(), JitterCorrection(mode));
        EXPECT_FALSE(engine.EncodeEnabled());
        engine.ClearQueue();
        for (int t = 1; t <= 4; ++t)
            ASSERT_TRUE(engine.QueueTrack(t, outPath(QStringLiteral("m%1-%2.wav").arg(mode).arg(t)), t));
        EventRecorder rec(engine);
        ASSERT_TRUE(engine.StartExtraction());
        ASSERT_TRUE(waitForExtraction(rec)) << rec.summary().toStdString();
        expectWellOrdered(rec, engine, {1, 2, 3, 4});
        for (int t = 1; t <= 4; ++t) {
            QString error;
            const QByteArray pcm = readWavPcm(outPath(QStringLiteral("m%1-%2.wav").arg(mode).arg(t)), &error);
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_TRUE(pcm == trackPcmBytes(writer, t)) << "track " << t;
        }
    }
}

TEST_F(Extraction, WaveFilesMatchCdParanoia) {
    if (!haveCdParanoia())
        GTEST_SKIP() << "cd-paranoia is not installed";
    // Mode 0 against cd-paranoia without paranoia (-Z), modes 1 and 2 against
    // its default full paranoia. (cd-paranoia -Y, "overlap checking only"
    // without verification, returns wrong sectors for synthetic tones, so it is
    // no reference.)
    const QStringList paranoiaFlags[] = {{"-Z"}, {}, {}};
    for (int mode = 0; mode <= 2; ++mode) {
        SCOPED_TRACE(mode);
        engine.setJitterMode(JitterCorrection(mode));
        engine.ClearQueue();
        for (int t : {1, 2, 4})
            ASSERT_TRUE(engine.QueueTrack(t, outPath(QStringLiteral("p%1-%2.wav").arg(mode).arg(t)), t));
        EventRecorder rec(engine);
        ASSERT_TRUE(engine.StartExtraction());
        ASSERT_TRUE(waitForExtraction(rec));
        for (int t : {1, 2, 4}) {
            const QString ref = outPath(QStringLiteral("ref%1-%2.wav").arg(mode).arg(t));
            QString error;
            ASSERT_TRUE(runCdParanoia(cue, t, ref, paranoiaFlags[mode], &error)) << error.toStdString();
            const QByteArray expected = readWavPcm(ref);
            ASSERT_FALSE(expected.isEmpty());
            EXPECT_TRUE(readWavPcm(outPath(QStringLiteral("p%1-%2.wav").arg(mode).arg(t))) == expected)
                << "track " << t;
        }
    }
}

TEST_F(Extraction, WaveFilesCarryTitleAndTrackNumber) {
    TrackTags tags;
    tags.title = "First Tone";
    tags.trackNumber = 1;
    tags.album = "Demo";
    tags.artist = "Sonvale";
    tags.year = "2024";
    tags.genre = "Test";
    ASSERT_TRUE(engine.QueueTrack(1, outPath("First Tone.wav"), 1, tags));
    ASSERT_TRUE(engine.QueueTrack(4, outPath("Fourth.wav"), 4));
    EventRecorder rec(engine);
    ASSERT_TRUE(engine.StartExtraction());
    ASSERT_TRUE(waitForExtraction(rec));
    auto check = [](const QString& path, const char* title, const char* number, const char* album) {
        SF_INFO info{};
        SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << path.toStdString();
        EXPECT_STREQ(sf_get_string(f, SF_STR_TITLE), title);
        EXPECT_STREQ(sf_get_string(f, SF_STR_TRACKNUMBER), number);
        if (album) {
            EXPECT_STREQ(sf_get_string(f, SF_STR_ALBUM), album);
        } else {
            EXPECT_EQ(sf_get_string(f, SF_STR_ALBUM), nullptr);
        }
        sf_close(f);
    };
    check(outPath("First Tone.wav"), "First Tone", "1", "Demo");
    check(outPath("Fourth.wav"), "Fourth", "4", nullptr);
}

TEST_F(Extraction, QueueAndStartRefuseWhatCannotBeDone) {
    EXPECT_FALSE(engine.StartExtraction());  // empty queue
    EXPECT_FALSE(engine.QueueTrack(5, outPath("data.wav"), 5));  // data track
    EXPECT_FALSE(engine.QueueTrack(0, outPath("x.wav"), 0));
    EXPECT_FALSE(engine.QueueTrack(6, outPath("x.wav"), 6));
    EXPECT_FALSE(engine.QueueTrack(1, "", 1));
    ASSERT_TRUE(engine.QueueTrack(1, outPath("1.wav"), 1));
    engine.ClearQueue();
    EXPECT_FALSE(engine.StartExtraction());

    // Encoding enabled without an encoder: not started.
    ASSERT_TRUE(engine.QueueTrack(1, outPath("1.wav"), 1));
    engine.setEncodeEnabled(true);
    EXPECT_FALSE(engine.StartExtraction());
    engine.setEncodeEnabled(false);

    // A second job while one runs: not started. The queue is handed to the job.
    TestEncoder slow;
    slow.delayMsPerWrite = 30;
    engine.AttachEncoder(&slow);
    engine.setEncodeEnabled(true);
    EventRecorder rec(engine);
    ASSERT_TRUE(engine.StartExtraction());
    EXPECT_TRUE(engine.ExtractionRunning());
    EXPECT_FALSE(engine.StartExtraction());
    ASSERT_TRUE(engine.QueueTrack(2, outPath("2.wav"), 2));
    EXPECT_FALSE(engine.StartExtraction());
    ASSERT_TRUE(waitForExtraction(rec));
    EXPECT_FALSE(engine.ExtractionRunning());
    EXPECT_TRUE(QFile::exists(outPath("1.wav")));
    EXPECT_FALSE(QFile::exists(outPath("2.wav")));
    engine.setJitterMode(JitterCorrection(3));  // no such mode: ignored
    EXPECT_EQ(engine.JitterMode(), JitterCorrection::Never);
}

TEST_P(ExtractionBothWays, EncoderAttachedAndOneTrackEncodedPerCoreAtOnce) {
    TestEncoder enc;
    enc.delayMsPerWrite = 15;
    engine.AttachEncoder(&enc);
    engine.setEncodeEnabled(true);
    engine.setJitterMode(JitterCorrection::Always);
    for (int t = 1; t <= 4; ++t)
        ASSERT_TRUE(engine.QueueTrack(t, outPath(QStringLiteral("%1.raw").arg(t)), 100 + t));
    EventRecorder rec(engine);
    ASSERT_TRUE(engine.StartExtraction());
    ASSERT_TRUE(waitForExtraction(rec));
    // Tags are reported as queued.
    std::vector<int> tags;
    for (const auto& e : rec.events)
        if (e.kind == Kind::TrackStarted)
            tags.push_back(e.tag);
    EXPECT_EQ(tags, (std::vector<int>{101, 102, 103, 104}));
    EXPECT_EQ(enc.opened, 4);
    EXPECT_EQ(enc.maxActive, std::clamp(int(std::thread::hardware_concurrency()), 1, 4));
    for (int t = 1; t <= 4; ++t)
        EXPECT_TRUE(readAll(outPath(QStringLiteral("%1.raw").arg(t))) == trackPcmBytes(writer, t)) << t;
}

TEST_P(ExtractionBothWays, EventsComeInQueueOrderEvenWhenALaterTrackIsQuicker) {
    TestEncoder enc;
    enc.delayMsPerWrite = 20;
    engine.AttachEncoder(&enc);
    engine.setEncodeEnabled(true);
    // Queue order differs from disc order; a long track first, then short ones.
    ASSERT_TRUE(engine.QueueTrack(4, outPath("a.raw"), 4));
    ASSERT_TRUE(engine.QueueTrack(3, outPath("b.raw"), 3));
    ASSERT_TRUE(engine.QueueTrack(1, outPath("c.raw"), 1));
    EventRecorder rec(engine);
    ASSERT_TRUE(engine.StartExtraction());
    ASSERT_TRUE(waitForExtraction(rec));
    expectWellOrdered(rec, engine, {4, 3, 1});
    EXPECT_TRUE(readAll(outPath("a.raw")) == trackPcmBytes(writer, 4));
    EXPECT_TRUE(readAll(outPath("b.raw")) == trackPcmBytes(writer, 3));
    EXPECT_TRUE(readAll(outPath("c.raw")) == trackPcmBytes(writer, 1));
}

TEST_P(ExtractionBothWays, SingleEncoderThreadAndTinyReadAheadStillWork) {
    engine.setEncoderThreads(1);
    engine.setReadAheadBytes(1);  // raised to the minimum inside
    for (int t = 1; t <= 4; ++t)
        ASSERT_TRUE(engine.QueueTrack(t, outPath(QStringLiteral("s%1.wav").arg(t)), t));
    EventRecorder rec(engine);
    ASSERT_TRUE(engine.StartExtraction());
    ASSERT_TRUE(waitForExtraction(rec));
    expectWellOrdered(rec, engine, {1, 2, 3, 4});
    for (int t = 1; t <= 4; ++t)
        EXPECT_TRUE(readWavPcm(outPath(QStringLiteral("s%1.wav").arg(t))) == trackPcmBytes(writer, t)) << t;
}

// Cancels at the first progress of the track tagged `cancelAt`, and checks
// the contract: code 14 on the track last started, then ExtractionFinished;
// the files of tracks reported finished are complete, and the interrupted
// track and every later one leave no file.
static void cancelAndCheck(CdioEngine& engine, const DiscImageWriter& writer, const QString& out, int threads,
                           int cancelAt, int* cancelledTrack) {
    TestEncoder enc;
    enc.delayMsPerWrite = 40;
    engine.AttachEncoder(&enc);
    engine.setEncodeEnabled(true);
    engine.setEncoderThreads(threads);
    auto path = [&](int t) { return QDir(out).filePath(QStringLiteral("c%1-%2.raw").arg(threads).arg(t)); };
    for (int t = 1; t <= 4; ++t)
        ASSERT_TRUE(engine.QueueTrack(t, path(t), t));
    EventRecorder rec(engine);
    int currentTag = 0;
    bool cancelled = false;
    rec.onEvent = [&](const EngineEvent& e) {
        if (e.kind == Kind::TrackStarted)
            currentTag = e.tag;
        if (e.kind == Kind::Status && e.code == 7 && currentTag == cancelAt && !cancelled) {
            cancelled = true;
            engine.CancelExtraction();
        }
    };
    ASSERT_TRUE(engine.StartExtraction());
    ASSERT_TRUE(waitForExtraction(rec)) << rec.summary().toStdString();
    SCOPED_TRACE(rec.summary().toStdString());
    ASSERT_TRUE(cancelled);
    const auto& ev = rec.events;
    ASSERT_GE(ev.size(), 4u);
    EXPECT_EQ(ev.back().kind, Kind::Finished);
    const EngineEvent& status = ev[ev.size() - 2];
    EXPECT_EQ(status.kind, Kind::Status);
    EXPECT_EQ(status.code, 14);
    EXPECT_EQ(rec.count(Kind::Finished), 1);
    int finished = 0;
    for (const auto& e : ev)
        if (e.kind == Kind::TrackFinished)
            ++finished;
    const int interrupted = currentTag;
    ASSERT_EQ(interrupted, finished + 1);
    EXPECT_GE(status.position, engine.TrackStart(interrupted));
    EXPECT_LE(status.position, engine.TrackStart(interrupted) + engine.TrackLength(interrupted));
    for (int t = 1; t <= 4; ++t) {
        if (t < interrupted) {
            EXPECT_TRUE(readAll(path(t)) == trackPcmBytes(writer, t)) << t;
        } else {
            EXPECT_FALSE(QFile::exists(path(t))) << t;
        }
    }
    EXPECT_FALSE(engine.ExtractionRunning());
    *cancelledTrack = interrupted;
}

TEST_P(ExtractionBothWays, CancelMidTrackGivesCode14ThenFinishedAndNoPartialFile) {
    // One encoder: the cancel lands in track 2 itself (two 40 ms chunks).
    int track = 0;
    cancelAndCheck(engine, writer, out, 1, 2, &track);
    EXPECT_EQ(track, 2);
    // Two encoders: the next track may be done already; whatever was
    // reported finished stays, the rest leaves nothing.
    cancelAndCheck(engine, writer, out, 2, 2, &track);
    EXPECT_GE(track, 2);

    // The engine takes a new job afterwards.
    engine.setEncodeEnabled(false);
    ASSERT_TRUE(engine.QueueTrack(3, outPath("again.wav"), 3));
    EventRecorder again(engine);
    ASSERT_TRUE(engine.StartExtraction());
    ASSERT_TRUE(waitForExtraction(again));
    expectWellOrdered(again, engine, {3});
}

TEST_F(Extraction, CancelRightAfterStartLeavesNoWaveFile) {
    DiscImageWriter longDisc;
    const QString longCue = makeImage(folders.scratch(), "long.cue", {"noise:30"}, &longDisc);
    ASSERT_TRUE(engine.SelectImage(longCue));
    ASSERT_TRUE(engine.QueueTrack(1, outPath("long.wav"), 1));
    EventRecorder rec(engine);
    ASSERT_TRUE(engine.StartExtraction());
    engine.CancelExtraction();
    ASSERT_TRUE(waitForExtraction(rec));
    SCOPED_TRACE(rec.summary().toStdString());
    ASSERT_GE(rec.events.size(), 4u);
    EXPECT_EQ(rec.events[0].kind, Kind::Started);
    EXPECT_EQ(rec.events[1].kind, Kind::TrackStarted);
    EXPECT_EQ(rec.events[rec.events.size() - 2].code, 14);
    EXPECT_EQ(rec.events.back().kind, Kind::Finished);
    EXPECT_EQ(rec.count(Kind::TrackFinished), 0);
    EXPECT_FALSE(QFile::exists(outPath("long.wav")));
}

TEST_F(Extraction, UncreatableFileIsReportedOnceAndTheJobGoesOn) {
    const QString bad = QDir(out).filePath("no/such/folder/1.wav");
    ASSERT_TRUE(engine.QueueTrack(1, bad, 1));
    ASSERT_TRUE(engine.QueueTrack(2, outPath("2.wav"), 2));
    EventRecorder rec(engine);
    ASSERT_TRUE(engine.StartExtraction());
    ASSERT_TRUE(waitForExtraction(rec));
    expectWellOrdered(rec, engine, {1, 2}, {1});
    ASSERT_EQ(rec.count(Kind::TrackFailed), 1);
    for (const auto& e : rec.events) {
        if (e.kind == Kind::TrackFailed) {
            EXPECT_EQ(e.tag, 1);
            EXPECT_EQ(e.text, bad);
            EXPECT_EQ(e.reason, QStringLiteral("cannot create a file in \"%1/no/such/folder/\": No such file or "
                                               "directory")
                                    .arg(QDir(out).path()));
        }
    }
    EXPECT_TRUE(readWavPcm(outPath("2.wav")) == trackPcmBytes(writer, 2));
}

TEST_P(ExtractionBothWays, WriteFailureMidTrackRemovesThePartialFileAndGoesOn) {
    TestEncoder enc;
    enc.failAfterFrames = 588 * 100;  // fails in the second chunk of a track
    engine.AttachEncoder(&enc);
    engine.setEncodeEnabled(true);
    engine.setEncoderThreads(1);
    ASSERT_TRUE(engine.QueueTrack(1, outPath("1.raw"), 1));  // 150 sectors: fails
    ASSERT_TRUE(engine.QueueTrack(3, outPath("3.raw"), 3));  // 75 sectors: fine
    EventRecorder rec(engine);
    ASSERT_TRUE(engine.StartExtraction());
    ASSERT_TRUE(waitForExtraction(rec));
    expectWellOrdered(rec, engine, {1, 3}, {1});
    EXPECT_EQ(rec.count(Kind::TrackFailed), 1);
    EXPECT_FALSE(QFile::exists(outPath("1.raw")));
    EXPECT_TRUE(readAll(outPath("3.raw")) == trackPcmBytes(writer, 3));
}

TEST_P(ExtractionBothWays, ImageGoneBeforeTheJobReadsFailsEachTrackOnce) {
    ASSERT_TRUE(engine.QueueTrack(1, outPath("1.wav"), 1));
    ASSERT_TRUE(engine.QueueTrack(2, outPath("2.wav"), 2));
    ASSERT_TRUE(QFile::rename(cue, cue + ".gone"));
    EventRecorder rec(engine);
    ASSERT_TRUE(engine.StartExtraction());
    ASSERT_TRUE(waitForExtraction(rec));
    expectWellOrdered(rec, engine, {1, 2}, {1, 2});
    EXPECT_FALSE(QFile::exists(outPath("1.wav")));
    EXPECT_FALSE(QFile::exists(outPath("2.wav")));
}

TEST_P(ExtractionBothWays, TruncatedBinDuringTheJobNeverCrashes) {
    for (int mode = 0; mode <= 2; ++mode) {
        SCOPED_TRACE(mode);
        DiscImageWriter w;
        const QString c = makeImage(folders.scratch(), QStringLiteral("t%1.cue").arg(mode), {"tone:440:2", "tone:660:2"}, &w);
        ASSERT_TRUE(engine.SelectImage(c));
        ASSERT_TRUE(engine.DiscReady());
        engine.setJitterMode(JitterCorrection(mode));
        ASSERT_TRUE(engine.QueueTrack(1, outPath(QStringLiteral("t%1-1.wav").arg(mode)), 1));
        ASSERT_TRUE(engine.QueueTrack(2, outPath(QStringLiteral("t%1-2.wav").arg(mode)), 2));
        // The BIN loses its second track after the TOC was read.
        QFile::resize(QDir(folders.scratch()).filePath(QStringLiteral("t%1.bin").arg(mode)), 2352 * 160);
        EventRecorder rec(engine);
        ASSERT_TRUE(engine.StartExtraction());
        ASSERT_TRUE(waitForExtraction(rec));
        EXPECT_EQ(rec.events.back().kind, Kind::Finished);
        EXPECT_EQ(rec.count(Kind::TrackStarted), 2);
        EXPECT_EQ(rec.count(Kind::TrackFinished) + rec.count(Kind::TrackFailed), 2);
        EXPECT_EQ(rec.count(Kind::TrackFailed), 1) << rec.summary().toStdString();
        EXPECT_TRUE(readWavPcm(outPath(QStringLiteral("t%1-1.wav").arg(mode))) == trackPcmBytes(w, 1));
    }
}

TEST_F(Extraction, EngineDestroyedWhileAJobRunsStopsCleanly) {
    auto other = std::make_unique<CdioEngine>();
    ASSERT_TRUE(other->SelectImage(cue));
    TestEncoder enc;
    enc.delayMsPerWrite = 50;
    other->AttachEncoder(&enc);
    other->setEncodeEnabled(true);
    ASSERT_TRUE(other->QueueTrack(1, outPath("d.raw"), 1));
    ASSERT_TRUE(other->StartExtraction());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    other.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(outPath("d.raw")));
}

TEST_F(Extraction, CdrdaoTocImageListsAndExtracts) {
    // A cdrdao TOC file over the first two tracks of the fixture's BIN, named
    // relative to the .toc's folder. Raw audio in a TOC file is big-endian
    // unless SWAP says otherwise; the BIN is little-endian.
    auto msf = [](long s) {
        return QStringLiteral("%1:%2:%3").arg(s / 4500, 2, 10, QChar('0')).arg(s / 75 % 60, 2, 10, QChar('0')).arg(s % 75, 2, 10, QChar('0'));
    };
    const long len1 = writer.tracks()[0].sectors, len2 = writer.tracks()[1].sectors;
    const QString toc = QDir(folders.userImages()).filePath("cdrdao.toc");
    {
        QFile f(toc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" SWAP 0 %1\nTRACK AUDIO\nFILE \"disc.bin\" SWAP %1 %2\n")
                    .arg(msf(len1), msf(len2))
                    .toUtf8());
    }
    CdioEngine e;
    ASSERT_TRUE(selectByName(e, "cdrdao.toc"));
    ASSERT_TRUE(e.DiscReady());
    ASSERT_EQ(e.TrackCount(), 2);
    EXPECT_EQ(e.TrackStart(2), len1);
    EXPECT_EQ(e.TrackLength(1), len1);
    EXPECT_EQ(e.TrackLength(2), len2);
    EXPECT_EQ(e.DriveState(), DriveStatus::DiscIdle);
    e.setJitterMode(JitterCorrection::Always);
    ASSERT_TRUE(e.QueueTrack(1, outPath("toc1.wav"), 1));
    ASSERT_TRUE(e.QueueTrack(2, outPath("toc2.wav"), 2));
    EventRecorder rec(e);
    ASSERT_TRUE(e.StartExtraction());
    ASSERT_TRUE(waitForExtraction(rec));
    expectWellOrdered(rec, e, {1, 2});
    EXPECT_TRUE(readWavPcm(outPath("toc1.wav")) == trackPcmBytes(writer, 1));
    EXPECT_TRUE(readWavPcm(outPath("toc2.wav")) == trackPcmBytes(writer, 2));
}

TEST_F(Extraction, NeroImageExtractsWithItsGapsAsSilence) {
    // A track-at-once image puts each later track after a 150-sector gap
    // that the image does not store: track 1 runs on through that gap,
    // which reads as silence, in every jitter mode.
    const QByteArray sectors = trackPcmBytes(writer, 1).left(75 * 2352) + trackPcmBytes(writer, 4).left(75 * 2352);
    const QString nrg = QDir(folders.scratch()).filePath("gap.nrg");
    {
        QFile f(nrg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(nrgImage(sectors, {75, 75}));
    }
    ASSERT_TRUE(engine.SelectImage(nrg));
    ASSERT_TRUE(engine.DiscReady());
    ASSERT_EQ(engine.TrackCount(), 2);
    EXPECT_EQ(engine.TrackStart(2), 225);

    // The stored part of the image comes out as it is.
    ASSERT_TRUE(engine.QueueTrack(2, outPath("n0.wav"), 2));
    EventRecorder plain(engine);
    ASSERT_TRUE(engine.StartExtraction());
    ASSERT_TRUE(waitForExtraction(plain));
    expectWellOrdered(plain, engine, {2});
    EXPECT_TRUE(readWavPcm(outPath("n0.wav")) == sectors.mid(75 * 2352));

    engine.setJitterMode(JitterCorrection::Always);
    ASSERT_TRUE(engine.QueueTrack(1, outPath("n1.wav"), 1));
    ASSERT_TRUE(engine.QueueTrack(2, outPath("n2.wav"), 2));
    EventRecorder rec(engine);
    ASSERT_TRUE(engine.StartExtraction());
    ASSERT_TRUE(waitForExtraction(rec)) << rec.summary().toStdString();
    expectWellOrdered(rec, engine, {1, 2});
    EXPECT_TRUE(readWavPcm(outPath("n1.wav")) == sectors.left(75 * 2352) + QByteArray(150 * 2352, '\0'));
    EXPECT_TRUE(readWavPcm(outPath("n2.wav")) == sectors.mid(75 * 2352));
}
