#pragma once
#include "core/convert/EncodedSink.h"

// A sink over a mono file writer with the interface
//   bool open(const QString& path, QString* error);
//   bool write(const int16_t* samples, qint64 count, QString* error);
//   bool finish(QString* error);
//   void abort();
// as the VOX and TrueSpeech writers have.
template <class File>
class FileWriterSink : public EncodedSink {
public:
    explicit FileWriterSink(const QString& path) {
        QString error;
        if (!file_.open(path, &error))
            throw AudioFileFailure{AudioFileCode::TargetUnwritable, error};
    }
    ~FileWriterSink() override {
        if (!finished_)
            file_.abort();
    }
    void write(const int16_t* samples, int frames) override {
        QString error;
        if (!file_.write(samples, frames, &error))
            throw AudioFileFailure{AudioFileCode::WriteFailed, error};
    }
    void finish() override {
        QString error;
        if (!file_.finish(&error))
            throw AudioFileFailure{AudioFileCode::WriteFailed, error};
        finished_ = true;
    }

private:
    File file_;
    bool finished_ = false;
};
