#include "core/disc/image/DecodedAudio.h"

#include "core/disc/image/ImageLayout.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <sndfile.h>

namespace DiscImage {

// The file as libsndfile sees it: the shared descriptor and a position of the decoder's own.
struct DecodedSource {
    int fd = -1;
    qint64 size = 0;
    qint64 position = 0;
};

namespace {

DecodedSource& sourceOf(void* user) { return *static_cast<DecodedSource*>(user); }

sf_count_t sourceLength(void* user) { return sourceOf(user).size; }

sf_count_t sourceSeek(sf_count_t offset, int whence, void* user) {
    auto& s = sourceOf(user);
    const qint64 base = whence == SEEK_CUR ? s.position : whence == SEEK_END ? s.size : 0;
    if (offset < -base || offset > std::numeric_limits<qint64>::max() - base)
        return -1;
    s.position = base + offset;
    return s.position;
}

sf_count_t sourceRead(void* out, sf_count_t count, void* user) {
    auto& s = sourceOf(user);
    const qint64 n = std::max<qint64>(0, std::min<qint64>(count, s.size - s.position));
    if (n > 0 && !readAt(s.fd, static_cast<char*>(out), n, s.position))
        return 0;
    s.position += n;
    return n;
}

sf_count_t sourceWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t sourceTell(void* user) { return sourceOf(user).position; }

// Whether the file begins like a container that holds PCM (WAVE, AIFF,
// FLAC, Wave64, CAF, AU). Other files are not handed to libsndfile: its MPEG
// decoder, trying any unknown bytes, prints its complaints to stderr.
bool looksLikePcmContainer(const OpenedFile& file) {
    char magic[4] = {};
    if (file.size < 12 || !readAt(file.fd(), magic, 4, 0))
        return false;
    const QByteArray head(magic, 4);
    return QList<QByteArray>{"RIFF", "RIFX", "RF64", "BW64", "FORM", "fLaC", "riff", "caff", ".snd", "dns."}.contains(
        head);
}

// What keeps the file from being CD audio ("" when nothing does).
QString unfitness(const SF_INFO& info) {
    QStringList problems;
    if (info.samplerate != 44100)
        problems << QStringLiteral("%1 Hz").arg(info.samplerate);
    if (info.channels != 2)
        problems << QStringLiteral("%1 channel(s)").arg(info.channels);
    if ((info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16)
        problems << QStringLiteral("not 16-bit PCM");
    return problems.join(QStringLiteral(", "));
}

}  // namespace

DecodedAudio::DecodedAudio(const OpenedFile& file) : m_source(new DecodedSource{file.fd(), file.size, 0}) {
    if (!looksLikePcmContainer(file))
        refuse(QStringLiteral("\"%1\" is no audio file that can be read: not a WAVE, AIFF or FLAC file").arg(file.name));
    SF_VIRTUAL_IO io{sourceLength, sourceSeek, sourceRead, sourceWrite, sourceTell};
    SF_INFO info{};
    m_file = sf_open_virtual(&io, SFM_READ, &info, m_source.get());
    if (!m_file)
        refuse(QStringLiteral("\"%1\" is no audio file that can be read: %2")
                   .arg(file.name, QString::fromLocal8Bit(sf_strerror(nullptr))));
    const QString problems = unfitness(info);
    if (!problems.isEmpty()) {
        sf_close(m_file);
        refuse(QStringLiteral("\"%1\" is %2; only 44100 Hz stereo 16-bit audio can be read as CD audio")
                   .arg(file.name, problems));
    }
    m_frames = info.frames;
    m_next = 0;
}

DecodedAudio::~DecodedAudio() { sf_close(m_file); }

bool DecodedAudio::read(qint64 first, qint64 count, int16_t* out) {
    if (first < 0 || count < 0 || first > m_frames - count)
        return false;
    if (first != m_next && sf_seek(m_file, first, SEEK_SET) != first) {
        m_next = -1;
        return false;
    }
    const sf_count_t got = sf_readf_short(m_file, out, count);
    m_next = first + got;
    return got == count;
}

qint64 probeDecodedAudio(const OpenedFile& file) {
    const DecodedAudio audio(file);
    if (audio.frames() <= 0 || audio.frames() > kMaxDiscSectors * kFramesPerSector)
        refuse(QStringLiteral("\"%1\" holds no audio a disc could hold").arg(file.name));
    return audio.frames();
}

}  // namespace DiscImage
