#pragma once
// Inside the codec module: what each of its sources gives the module's entry
// point (CodecModuleEntry.cpp). Nothing outside the module calls these.
#include "core/codecs/CodecModule.h"
#include "core/convert/WriterFormat.h"

// convert/SourceDecoder.cpp
std::unique_ptr<SourceDecoder> openFfmpegSource(const QString& path);
AcmSampleFormat readFfmpegSampleFormat(const QString& path);
// convert/PcmConverter.cpp
std::unique_ptr<PcmConverter> makeSwrConverter(int inRate, int inChannels, int outRate, int outChannels);
// convert/FfmpegSink.cpp
std::unique_ptr<EncodedSink> makeFfmpegSink(const FfmpegOutput& output, const QString& path);
void checkFfmpegEncoder(const FfmpegOutput& output);
// encode/WmaSession.cpp
bool wmaEncoderAccepts(const WmaOutput& output);
std::unique_ptr<EncoderSession> openWmaSession(const WmaOutput& output, std::unique_ptr<ByteOutput> file,
                                               const TrackTags& tags);
