#pragma once
// A line-by-line check of a CUE sheet before libcue reads it. libcue (2.2)
// trusts its input: an over-long word writes past its buffer, a command
// without its value leaves its scanner in a state that swallows the next
// line, and a FILE line between a track's INDEX 00 and INDEX 01 gives the
// following track the wrong file. So every line must be one well-formed
// command; the check also keeps what libcue does not report: the type of
// each FILE, the file each index lies in, and a track's PREGAP.
#include <QByteArray>
#include <QString>
#include <vector>

namespace DiscImage {

struct CueFile {
    QString name;
    QByteArray type;  // BINARY, MOTOROLA, WAVE, AIFF, FLAC or MP3
};

struct CueTrackLines {
    int number = 0;
    QByteArray mode;       // AUDIO, MODE1/2352, ...
    int file = -1;         // index into CueSheetScan::files of the file INDEX 01 lies in
    int gapFile = -1;      // the file INDEX 00 lies in (-1 without INDEX 00)
    long index00 = -1;     // sectors into gapFile
    long index01 = -1;     // sectors into file
    long pregap = 0;       // PREGAP: silence before index 01
    long postgap = 0;      // POSTGAP: silence after the track
    int line = 0;          // of the TRACK command
    bool audio() const { return mode == "AUDIO"; }
    long sectorBytes() const;  // bytes a sector of the mode takes in a file
};

struct CueSheetScan {
    std::vector<CueFile> files;
    std::vector<CueTrackLines> tracks;
    QByteArray libcueText;  // the sheet as libcue is to read it (REM lines emptied)
};

// Checks the sheet's text; throws ImageRefusal naming the first bad line.
CueSheetScan scanCueSheet(const QByteArray& text);

}  // namespace DiscImage
