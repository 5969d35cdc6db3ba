#pragma once
// Owning pointers for FFmpeg's objects and its error texts.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <QString>
#include <memory>

struct FormatInputFree {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrFree {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

using FormatInputPtr = std::unique_ptr<AVFormatContext, FormatInputFree>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

QString ffmpegErrorText(int error);

// FFmpeg as the program uses it, set once: its own messages about damaged
// input would clutter the terminal (the component reports what matters
// itself), and no single allocation of its may exceed 256 MiB, so that a
// damaged header asking for gigabytes fails as a damaged file instead of
// exhausting the memory.
void setUpFfmpeg();
