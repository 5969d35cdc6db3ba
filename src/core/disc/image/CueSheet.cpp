// CUE sheets: checked line by line, parsed by libcue, laid out on the disc
// from the files their FILE lines name.
//
// The disc is the sheet's files one after another, whole, with PREGAP and
// POSTGAP silence put in where the sheet says. A track's area begins at its
// INDEX 00 (which may lie at the end of the file before, as rippers write
// "gaps appended" sheets) or, without one, at its INDEX 01 or where its
// file begins. INDEX times count sectors of the track's mode in the file.
#include "core/disc/image/CueSheetScan.h"
#include "core/disc/image/DecodedAudio.h"
#include "core/disc/image/ImageFormats.h"

#include <dlfcn.h>
#include <libcue/libcue.h>
#include <map>
#include <mutex>
#include <set>

namespace DiscImage {

namespace {

constexpr qint64 kMaxSheetBytes = 256 * 1024;

struct CdDeleter {
    void operator()(Cd* cd) const { cd_delete(cd); }
};
using CdPointer = std::unique_ptr<Cd, CdDeleter>;

CdPointer parseWithLibcue(const QByteArray& text) {
    // libcue keeps its parser in globals: one sheet at a time. The leading
    // REM line ends any state an earlier sheet left its scanner in.
    static std::mutex libcue;
    const QByteArray input = "REM\n" + text;
    const std::lock_guard lock(libcue);
    return CdPointer(cue_parse_string(input.constData()));
}

// libcdio exports a cdtext_get() of its own, with other arguments; in a
// program that links both libraries the name can resolve to libcdio's. So
// libcue's is looked up in libcue's own object.
using CdtextGet = const char* (*)(enum Pti, const Cdtext*);

CdtextGet libcueCdtextGet() {
    static const CdtextGet get = [] {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(&cue_parse_string), &info) || !info.dli_fname)
            return CdtextGet(nullptr);
        void* libcue = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        const auto found = libcue ? reinterpret_cast<CdtextGet>(dlsym(libcue, "cdtext_get")) : nullptr;
        if (libcue)
            dlclose(libcue);  // libcue stays loaded: the program links it
        return found;
    }();
    return get;
}

TrackText textOf(const Cdtext* cdtext) {
    auto field = [cdtext](Pti pti) {
        const CdtextGet get = libcueCdtextGet();
        const char* value = cdtext && get ? get(pti, cdtext) : nullptr;
        return value ? decodeCdText(QByteArray(value)) : QString();
    };
    return {field(PTI_TITLE), field(PTI_PERFORMER)};
}

// A track as libcue read it, beside what only the line check knows.
struct CueTrack {
    CueTrackLines lines;
    bool audio = true;
    long index00 = -1;
    long index01 = -1;
    long postgap = 0;
    TrackText text;
};

std::vector<CueTrack> tracksOf(const Cd* cd, const CueSheetScan& scan) {
    if (cd_get_ntrack(cd) != static_cast<int>(scan.tracks.size()))
        refuse(QStringLiteral("libcue reads %1 tracks in a sheet of %2").arg(cd_get_ntrack(cd)).arg(scan.tracks.size()));
    std::vector<CueTrack> tracks;
    for (std::size_t i = 0; i < scan.tracks.size(); ++i) {
        const Track* t = cd_get_track(cd, static_cast<int>(i) + 1);
        CueTrack track;
        track.lines = scan.tracks[i];
        track.audio = track_get_mode(t) == MODE_AUDIO;
        track.index00 = track_get_index(t, 0);
        track.index01 = track_get_index(t, 1);
        track.postgap = std::max(0L, track_get_zero_post(t));
        track.text = textOf(track_get_cdtext(t));
        const CueTrackLines& l = track.lines;
        if (track.audio != l.audio() || track.index00 != l.index00 || track.index01 != l.index01 ||
            track.postgap != l.postgap)
            refuse(QStringLiteral("line %1: libcue reads the track differently").arg(l.line));
        tracks.push_back(track);
    }
    return tracks;
}

// Lays the tracks out, file by file.
class CueLayout {
public:
    CueLayout(const OpenedFile& sheet, const CueSheetScan& scan) : m_folder(sheet.path), m_scan(scan) {}
    Layout build(const std::vector<CueTrack>& tracks, TrackText discText);

private:
    void enterTrack(const std::vector<CueTrack>& tracks, std::size_t i);
    void leaveTrack(const CueTrack& t);
    void beginTrack(const CueTrack& t);
    int open(int sheetFile);
    void startRun(int file);
    void emitTo(long position, const CueTrack& owner);
    void emitRest(const CueTrack& owner);
    void emitGap(long sectors, const CueTrack& owner);
    [[noreturn]] void fail(const CueTrack& t, const QString& what) const;

    ImageFolder m_folder;
    const CueSheetScan& m_scan;
    LayoutBuilder m_builder;
    std::map<int, int> m_opened;        // sheet FILE -> builder file
    std::map<int, ByteOrder> m_orders;  // builder file -> how it stores raw samples
    std::set<int> m_finished;           // builder files whose run has ended
    int m_file = -1;                    // the file being laid out
    long m_position = 0;                // sectors of it laid out
    qint64 m_byte = 0;                  // bytes of it laid out (raw files)
};

Layout CueLayout::build(const std::vector<CueTrack>& tracks, TrackText discText) {
    m_builder.setDiscText(std::move(discText));
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        enterTrack(tracks, i);
        emitTo(tracks[i].index01, tracks[i]);
        emitGap(tracks[i].lines.pregap, tracks[i]);
        m_builder.markTrackStart();
    }
    leaveTrack(tracks.back());
    return m_builder.finish();
}

// Ends the track before track i and begins track i's area: at its INDEX 00
// (in its own file or at the end of the file before), or where its file
// begins, or at its INDEX 01.
void CueLayout::enterTrack(const std::vector<CueTrack>& tracks, std::size_t i) {
    const CueTrack& t = tracks[i];
    const int file = open(t.lines.file);
    const int gapFile = t.index00 >= 0 ? open(t.lines.gapFile) : file;
    if (gapFile != file && (i == 0 || gapFile != m_file))
        fail(t, QStringLiteral("INDEX 00 lies in a file of its own"));
    if (gapFile != file) {
        emitTo(t.index00, tracks[i - 1]);
        emitGap(tracks[i - 1].postgap, tracks[i - 1]);
        beginTrack(t);
        emitRest(t);
        startRun(file);
    } else if (file != m_file) {
        if (i > 0)
            leaveTrack(tracks[i - 1]);
        beginTrack(t);
        startRun(file);
    } else {
        emitTo(t.index00 >= 0 ? t.index00 : t.index01, tracks[i - 1]);
        emitGap(tracks[i - 1].postgap, tracks[i - 1]);
        beginTrack(t);
    }
}

// The rest of the track's file and its POSTGAP.
void CueLayout::leaveTrack(const CueTrack& t) {
    emitRest(t);
    emitGap(t.postgap, t);
}

void CueLayout::beginTrack(const CueTrack& t) {
    m_builder.beginTrack(t.audio);
    m_builder.setTrackText(t.text);
}

int CueLayout::open(int sheetFile) {
    if (const auto it = m_opened.find(sheetFile); it != m_opened.end())
        return it->second;
    const CueFile& named = m_scan.files.at(sheetFile);
    OpenedFile file = m_folder.open(named.name);
    const bool raw = named.type == "BINARY" || named.type == "MOTOROLA";
    if (!raw)
        file.frames = probeDecodedAudio(file);
    const int index = m_builder.addFile(std::move(file));
    const ByteOrder order = named.type == "MOTOROLA" ? ByteOrder::Big : ByteOrder::Little;
    if (m_orders.count(index) && (m_orders[index] != order || m_builder.file(index).decoded() == raw))
        refuse(QStringLiteral("\"%1\" is named with two file types").arg(named.name));
    m_orders[index] = order;
    m_opened[sheetFile] = index;
    return index;
}

void CueLayout::startRun(int file) {
    if (m_file >= 0)
        m_finished.insert(m_file);
    if (m_finished.count(file))
        refuse(QStringLiteral("\"%1\" is named again after another file").arg(m_builder.file(file).name));
    m_file = file;
    m_position = 0;
    m_byte = 0;
}

void CueLayout::emitTo(long position, const CueTrack& owner) {
    if (position < m_position)
        fail(owner, QStringLiteral("an index lies before the end of what comes ahead of it"));
    const long sectors = position - m_position;
    const OpenedFile& f = m_builder.file(m_file);
    if (sectors > 0 && f.decoded()) {
        if (!owner.audio)
            fail(owner, QStringLiteral("a data track cannot lie in the audio file \"%1\"").arg(f.name));
        m_builder.appendDecoded(m_file, m_position * kFramesPerSector, sectors * kFramesPerSector, false);
    } else if (sectors > 0) {
        const qint64 bytes = sectors * owner.lines.sectorBytes();
        if (bytes > f.size - m_byte)
            refuse(QStringLiteral("\"%1\" is shorter than the sheet says").arg(f.name));
        if (owner.audio)
            m_builder.appendRaw(m_file, m_byte, sectors * kFramesPerSector, m_orders[m_file]);
        else
            m_builder.appendData(sectors);
        m_byte += bytes;
    }
    m_position = position;
}

void CueLayout::emitRest(const CueTrack& owner) {
    const OpenedFile& f = m_builder.file(m_file);
    if (f.decoded()) {
        const qint64 frames = f.frames - m_position * kFramesPerSector;
        if (frames < 0)
            refuse(QStringLiteral("\"%1\" is shorter than the sheet says").arg(f.name));
        if (frames > 0 && !owner.audio)
            fail(owner, QStringLiteral("a data track cannot lie in the audio file \"%1\"").arg(f.name));
        m_builder.appendDecoded(m_file, m_position * kFramesPerSector, frames, false);
        m_builder.padToSector();
        return;
    }
    const qint64 left = f.size - m_byte;
    if (left % owner.lines.sectorBytes() != 0)
        refuse(QStringLiteral("\"%1\" does not end on a whole sector").arg(f.name));
    if (left / owner.lines.sectorBytes() > kMaxDiscSectors)
        refuse(QStringLiteral("\"%1\" holds more than a disc can").arg(f.name));
    emitTo(m_position + static_cast<long>(left / owner.lines.sectorBytes()), owner);
}

void CueLayout::emitGap(long sectors, const CueTrack& owner) {
    if (owner.audio)
        m_builder.appendSilence(sectors * kFramesPerSector);
    else
        m_builder.appendData(sectors);
}

void CueLayout::fail(const CueTrack& t, const QString& what) const {
    refuse(QStringLiteral("line %1: track %2: %3").arg(t.lines.line).arg(t.lines.number).arg(what));
}

}  // namespace

Layout readCueSheet(const OpenedFile& image) {
    const CueSheetScan scan = scanCueSheet(readWhole(image, kMaxSheetBytes));
    const CdPointer cd = parseWithLibcue(scan.libcueText);
    if (!cd)
        refuse(QStringLiteral("libcue cannot read the sheet"));
    return CueLayout(image, scan).build(tracksOf(cd.get(), scan), textOf(cd_get_cdtext(cd.get())));
}

}  // namespace DiscImage
