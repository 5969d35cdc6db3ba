// MP3 output through LAME, with every setting of Mp3Settings.
#include "core/convert/EncodedSink.h"
#include "core/convert/LameSetup.h"

#include <QFile>
#include <cstdio>
#include <lame/lame.h>
#include <vector>

namespace {

using namespace AudioFileCode;

struct LameFree {
    void operator()(lame_t lame) const { lame_close(lame); }
};
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

class LameSink : public EncodedSink {
public:
    LameSink(const Mp3Settings& settings, int sampleRate, int channels, const QString& path)
        : channels_(channels), writeTag_(settings.WriteVbrHeader) {
        lame_.reset(lame_init());
        if (!lame_)
            throw AudioFileFailure{EncodeFailed, QStringLiteral("LAME cannot start")};
        if (!setUpLame(lame_.get(), settings, sampleRate, channels))
            throw AudioFileFailure{SettingRefused, QStringLiteral("LAME refuses these MP3 settings at %1 Hz").arg(sampleRate)};
        file_.reset(std::fopen(QFile::encodeName(path).constData(), "wb"));
        if (!file_)
            throw AudioFileFailure{TargetUnwritable, QStringLiteral("cannot write %1").arg(path)};
    }

    void write(const int16_t* interleaved, int frames) override {
        buffer_.resize(std::size_t(frames) * 5 / 4 + 7200);
        int bytes = 0;
        if (channels_ == 2) {
            bytes = lame_encode_buffer_interleaved(lame_.get(), const_cast<short*>(interleaved), frames, buffer_.data(),
                                                   int(buffer_.size()));
        } else {
            bytes = lame_encode_buffer(lame_.get(), interleaved, nullptr, frames, buffer_.data(), int(buffer_.size()));
        }
        if (bytes < 0)
            throw AudioFileFailure{EncodeFailed, QStringLiteral("LAME failed (%1)").arg(bytes)};
        put(buffer_.data(), std::size_t(bytes));
    }

    void finish() override {
        buffer_.resize(7200);
        const int bytes = lame_encode_flush(lame_.get(), buffer_.data(), int(buffer_.size()));
        if (bytes < 0)
            throw AudioFileFailure{EncodeFailed, QStringLiteral("LAME failed at the end (%1)").arg(bytes)};
        put(buffer_.data(), std::size_t(bytes));
        if (writeTag_)
            writeInfoTag();
        const int closed = std::fclose(file_.release());
        if (closed != 0)
            throw AudioFileFailure{WriteFailed, QStringLiteral("closing the MP3 file failed")};
    }

private:
    void put(const unsigned char* data, std::size_t size) {
        if (size > 0 && std::fwrite(data, 1, size, file_.get()) != size)
            throw AudioFileFailure{WriteFailed, QStringLiteral("writing the MP3 file failed")};
    }

    // LAME left room for its VBR/Info frame at the start; now that the
    // length is known it fills it in.
    void writeInfoTag() {
        std::vector<unsigned char> tag(2880);
        const std::size_t size = lame_get_lametag_frame(lame_.get(), tag.data(), tag.size());
        if (size == 0 || size > tag.size())
            return;
        if (std::fseek(file_.get(), 0, SEEK_SET) != 0)
            throw AudioFileFailure{WriteFailed, QStringLiteral("cannot seek in the MP3 file")};
        put(tag.data(), size);
    }

    std::unique_ptr<lame_global_flags, LameFree> lame_;
    std::unique_ptr<std::FILE, FileClose> file_;
    int channels_;
    bool writeTag_;
    std::vector<unsigned char> buffer_;
};

}  // namespace

std::unique_ptr<EncodedSink> makeLameSink(const Mp3Settings& settings, int sampleRate, int channels,
                                          const QString& path) {
    return std::make_unique<LameSink>(settings, sampleRate, channels, path);
}
