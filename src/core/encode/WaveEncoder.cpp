#include "core/encode/WaveEncoder.h"

#include <QFile>
#include <sndfile.h>

namespace {

class WaveSession : public EncoderSession {
public:
    WaveSession(const QString& path, SNDFILE* file) : path_(path), file_(file) {}

    ~WaveSession() override {
        if (file_)
            sf_close(file_);
        if (!finished_)
            QFile::remove(path_);
    }

    void write(const int16_t* interleavedStereo, std::size_t frames) override {
        if (!file_ || finished_)
            throw EncoderError(QStringLiteral("cannot write \"%1\": the file is closed").arg(path_).toStdString());
        std::size_t done = 0;
        while (done < frames) {
            const sf_count_t n =
                sf_writef_short(file_, interleavedStereo + 2 * done, static_cast<sf_count_t>(frames - done));
            if (n <= 0)
                throw EncoderError(QStringLiteral("cannot write \"%1\": %2")
                                       .arg(path_, QString::fromLocal8Bit(sf_strerror(file_)))
                                       .toStdString());
            done += static_cast<std::size_t>(n);
        }
    }

    void finish() override {
        if (!file_ || finished_)
            return;
        sf_write_sync(file_);
        const int err = sf_error(file_);
        const QString reason = QString::fromLocal8Bit(sf_strerror(file_));
        const int closeErr = sf_close(file_);
        file_ = nullptr;
        if (err != SF_ERR_NO_ERROR || closeErr != 0)
            throw EncoderError(QStringLiteral("cannot write \"%1\": %2").arg(path_, reason).toStdString());
        finished_ = true;
    }

private:
    QString path_;
    SNDFILE* file_;
    bool finished_ = false;
};

}  // namespace

std::unique_ptr<EncoderSession> WaveEncoder::open(const QString& path, const TrackTags& tags) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const QByteArray name = QFile::encodeName(path);
    SNDFILE* file = sf_open(name.constData(), SFM_WRITE, &info);
    if (!file)
        throw EncoderError(QStringLiteral("cannot create \"%1\": %2")
                               .arg(path, QString::fromLocal8Bit(sf_strerror(nullptr)))
                               .toStdString());
    auto session = std::make_unique<WaveSession>(path, file);  // removes the file if we throw below

    auto set = [&](int kind, const QString& value) {
        if (!value.isEmpty())
            sf_set_string(file, kind, value.toUtf8().constData());
    };
    set(SF_STR_TITLE, tags.title);
    if (tags.trackNumber > 0)
        set(SF_STR_TRACKNUMBER, QString::number(tags.trackNumber));
    set(SF_STR_ALBUM, tags.album);
    set(SF_STR_ARTIST, tags.artist);
    set(SF_STR_DATE, tags.year);
    set(SF_STR_GENRE, tags.genre);
    return session;
}
