#include "core/encode/WaveEncoder.h"

#include <QFile>
#include <sndfile.h>

namespace {

class WaveSession : public EncoderSession {
public:
    WaveSession(const QString& path, SNDFILE* file) : m_path(path), m_file(file) {}

    ~WaveSession() override {
        if (m_file)
            sf_close(m_file);
        if (!m_finished)
            QFile::remove(m_path);
    }

    void write(const int16_t* interleavedStereo, std::size_t frames) override {
        if (!m_file || m_finished)
            throw EncoderError(QStringLiteral("cannot write \"%1\": the file is closed").arg(m_path).toStdString());
        std::size_t done = 0;
        while (done < frames) {
            const sf_count_t n =
                sf_writef_short(m_file, interleavedStereo + 2 * done, static_cast<sf_count_t>(frames - done));
            if (n <= 0)
                throw EncoderError(QStringLiteral("cannot write \"%1\": %2")
                                       .arg(m_path, QString::fromLocal8Bit(sf_strerror(m_file)))
                                       .toStdString());
            done += static_cast<std::size_t>(n);
        }
    }

    void finish() override {
        if (!m_file || m_finished)
            return;
        sf_write_sync(m_file);
        const int err = sf_error(m_file);
        const QString reason = QString::fromLocal8Bit(sf_strerror(m_file));
        const int closeErr = sf_close(m_file);
        m_file = nullptr;
        if (err != SF_ERR_NO_ERROR || closeErr != 0)
            throw EncoderError(QStringLiteral("cannot write \"%1\": %2").arg(m_path, reason).toStdString());
        m_finished = true;
    }

private:
    QString m_path;
    SNDFILE* m_file;
    bool m_finished = false;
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
