#include "core/convert/AudioFileError.h"

QString audioFileErrorMeaning(int code) {
    using namespace AudioFileCode;
    switch (code) {
    case SourceMissing: return QStringLiteral("the source file does not exist");
    case SourceUnreadable: return QStringLiteral("the source file cannot be opened for reading");
    case SourceNotAudio: return QStringLiteral("the source is not an audio file this program reads");
    case SourceNoDecoder: return QStringLiteral("no decoder here reads the source's audio");
    case SourceReadFailed: return QStringLiteral("reading the source failed in the middle");
    case SourceTruncated: return QStringLiteral("the source ends before the length its header gives");
    case TargetExists: return QStringLiteral("a file of the output's name already exists and is kept");
    case TargetUnwritable: return QStringLiteral("the output file cannot be created");
    case FormatNotWritable: return QStringLiteral("nothing here encodes the sample's codec");
    case SampleUnusable: return QStringLiteral("the sample file is missing or is no readable audio file");
    case SettingRefused: return QStringLiteral("the encoder refused the settings");
    case EncodeFailed: return QStringLiteral("encoding failed");
    case WriteFailed: return QStringLiteral("writing the output failed");
    case NotReady: return QStringLiteral("no file is open for this operation");
    default: return QStringLiteral("unknown error");
    }
}
