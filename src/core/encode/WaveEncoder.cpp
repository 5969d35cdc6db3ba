#include "core/encode/WaveEncoder.h"

#include "core/encode/OutputFile.h"

#include <cstdio>
#include <sndfile.h>
#include <string>

namespace {

// libsndfile writes through an OutputFile; a failure of the file is kept
// and reported with the file's own reason once libsndfile returns.
class WaveSession : public EncoderSession {
public:
    WaveSession(const QString& path, const TrackTags& tags) : file_(path) {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SF_VIRTUAL_IO io{&WaveSession::length, &WaveSession::seek, &WaveSession::read, &WaveSession::writeTo,
                         &WaveSession::tell};
        sndfile_ = sf_open_virtual(&io, SFM_WRITE, &info, this);
        if (!sndfile_)
            fail(nullptr);
        setTags(tags);
    }

    ~WaveSession() override {
        if (sndfile_)
            sf_close(sndfile_);
    }

    void write(const int16_t* interleavedStereo, std::size_t frames) override {
        std::size_t done = 0;
        while (done < frames) {
            const sf_count_t n =
                sf_writef_short(sndfile_, interleavedStereo + 2 * done, static_cast<sf_count_t>(frames - done));
            if (n <= 0)
                fail(sndfile_);
            done += static_cast<std::size_t>(n);
        }
    }

    void finish() override {
        const int error = sf_error(sndfile_);
        SNDFILE* closing = sndfile_;
        sndfile_ = nullptr;
        if (sf_close(closing) != 0 || error != SF_ERR_NO_ERROR)
            fail(nullptr);
        file_.complete();
    }

    QString writtenPath() const override { return file_.path(); }

private:
    void setTags(const TrackTags& tags) {
        const auto set = [this](int kind, const QString& value) {
            if (!value.isEmpty())
                sf_set_string(sndfile_, kind, value.toUtf8().constData());
        };
        set(SF_STR_TITLE, tags.title);
        if (tags.trackNumber > 0)
            set(SF_STR_TRACKNUMBER, QString::number(tags.trackNumber));
        set(SF_STR_ALBUM, tags.album);
        set(SF_STR_ARTIST, tags.artist);
        set(SF_STR_DATE, tags.year);
        set(SF_STR_GENRE, tags.genre);
    }

    [[noreturn]] void fail(SNDFILE* sndfile) const {
        if (!fileError_.empty())
            throw EncoderError(fileError_);
        throw EncoderError(QStringLiteral("cannot write WAVE audio: %1")
                               .arg(QString::fromLocal8Bit(sf_strerror(sndfile)))
                               .toStdString());
    }

    // libsndfile's file operations, on the OutputFile.
    template <typename Operation>
    static sf_count_t onFile(void* session, Operation operation) {
        auto* self = static_cast<WaveSession*>(session);
        try {
            return operation(self->file_);
        } catch (const EncoderError& error) {
            self->fileError_ = error.what();
            return -1;
        }
    }
    static sf_count_t length(void* session) {
        return onFile(session, [](OutputFile& file) { return file.size(); });
    }
    static sf_count_t seek(sf_count_t offset, int whence, void* session) {
        return onFile(session, [=](OutputFile& file) { return file.seek(offset, whence); });
    }
    static sf_count_t read(void*, sf_count_t, void*) { return 0; }  // written only
    static sf_count_t writeTo(const void* data, sf_count_t count, void* session) {
        return onFile(session, [=](OutputFile& file) {
            file.write(data, static_cast<std::size_t>(count));
            return count;
        });
    }
    static sf_count_t tell(void* session) {
        return onFile(session, [](OutputFile& file) { return file.position(); });
    }

    OutputFile file_;
    SNDFILE* sndfile_ = nullptr;
    std::string fileError_;
};

}  // namespace

std::unique_ptr<EncoderSession> WaveEncoder::open(const QString& path, const TrackTags& tags) {
    return std::make_unique<WaveSession>(path, tags);
}
