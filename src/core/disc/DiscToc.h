#pragma once
#include "core/disc/CdText.h"

#include <QString>
#include <vector>

typedef struct _CdIo CdIo_t;

// The table of contents of a disc as the engine reports it. Positions are
// LSNs (CD frames from the start of the program area, 75 per second).
struct DiscToc {
    struct Track {
        long start = 0;
        long length = 0;  // start + length = end of the track
        bool audio = true;
    };
    bool valid = false;
    std::vector<Track> tracks;  // track k is tracks[k - 1]
    long leadOut = 0;
    QString discId;  // CDDB disc id, 8 lower-case hex digits
    CdText cdText;   // what a disc image's sheet says (a drive's disc: none)
};

// Reads the TOC from an open libcdio handle; an implausible TOC (no tracks,
// starts out of order, empty tracks) comes back invalid.
DiscToc readDiscToc(CdIo_t* cdio, bool physical);

// The standard CDDB (freedb) disc id of a TOC: starts and lead-out as LSNs.
QString cddbDiscId(const std::vector<long>& trackStarts, long leadOut);

// "m:ss.ff": minutes, seconds and frames of 75-frame seconds; negative values
// get a leading "-".
QString formatCdPosition(long frames);
