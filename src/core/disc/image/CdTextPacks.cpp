#include "core/disc/image/CdTextPacks.h"

#include <QList>

namespace DiscImage {

namespace {

constexpr int kPackBytes = 18;
constexpr int kPackTextBytes = 12;
constexpr uchar kTitlePack = 0x80;
constexpr uchar kPerformerPack = 0x81;

// The texts of one pack type, in order, and the track the first belongs to.
struct TextRun {
    int firstTrack = -1;
    QByteArray bytes;
};

void assign(CdTextTitles& titles, int track, uchar type, const QString& text) {
    TrackText& target = track == 0 ? titles.disc : titles.tracks[track];
    (type == kTitlePack ? target.title : target.performer) = text;
}

void assignRun(CdTextTitles& titles, uchar type, const TextRun& run) {
    if (run.firstTrack < 0)
        return;
    QList<QByteArray> texts = run.bytes.split('\0');
    texts.removeLast();  // what follows the last NUL is unfinished
    QString previous;
    int track = run.firstTrack;
    for (const QByteArray& text : texts) {
        if (track > kMaxTracks)
            break;
        const QString value = text == "\t" ? previous : decodeCdText(text);
        assign(titles, track++, type, value);
        previous = value;
    }
}

}  // namespace

CdTextTitles decodeCdTextPacks(const QByteArray& packs) {
    TextRun titles, performers;
    for (qsizetype at = 0; at + kPackBytes <= packs.size(); at += kPackBytes) {
        const auto* p = reinterpret_cast<const uchar*>(packs.constData() + at);
        const bool firstBlock = ((p[3] >> 4) & 7) == 0;
        const bool doubleByte = (p[3] & 0x80) != 0;
        if ((p[0] != kTitlePack && p[0] != kPerformerPack) || !firstBlock || doubleByte)
            continue;
        TextRun& run = p[0] == kTitlePack ? titles : performers;
        if (run.firstTrack < 0)
            run.firstTrack = p[1] & 0x7F;
        run.bytes.append(reinterpret_cast<const char*>(p + 4), kPackTextBytes);
    }
    CdTextTitles result;
    assignRun(result, kTitlePack, titles);
    assignRun(result, kPerformerPack, performers);
    return result;
}

}  // namespace DiscImage
