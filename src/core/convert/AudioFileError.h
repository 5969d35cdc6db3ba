#pragma once
#include <QString>

// The codes an AudioFile reports through its AudioFileError signal. A failed
// open leaves LastResult at the negated code. The README lists them with
// their meaning for users.
namespace AudioFileCode {
enum : int {
    // Reading
    SourceMissing = 1,     // the source file does not exist (or vanished)
    SourceUnreadable = 2,  // the source exists but cannot be opened for reading
    SourceNotAudio = 3,    // not an audio file this program reads (or empty)
    SourceNoDecoder = 4,   // audio in a codec that no decoder here reads
    SourceReadFailed = 5,  // reading or decoding stopped in the middle
    SourceTruncated = 6,   // the source ends well before the length its header gives

    // Writing
    TargetExists = 10,       // a file of the output's name exists; it is never replaced
    TargetUnwritable = 11,   // the output file cannot be created in its folder
    FormatNotWritable = 12,  // nothing here encodes the ACM sample's codec
    SampleUnusable = 13,     // the ACM sample file is missing or not a readable audio file
    SettingRefused = 14,     // the encoder refused the settings (kept the previous ones)
    EncodeFailed = 15,       // the encoder failed on the audio
    WriteFailed = 16,        // writing the output failed (disk full, I/O error)
    NotReady = 17,           // an operation that needs an open file or source was called without one
};
}

// A failure inside the component: its code and a sentence for people.
struct AudioFileFailure {
    int code = 0;
    QString text;
};

// The meaning of a code, one short sentence.
QString audioFileErrorMeaning(int code);
