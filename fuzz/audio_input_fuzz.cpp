// Bytes as a file the File Converter is given: the first byte picks the
// file's extension among the converter's formats, the rest is the file.
// It is opened and decoded through FFmpeg as a conversion reads its source,
// and its samples go through the rate and channel conversion to CD audio.
// Whatever it holds ends in samples or in an AudioFileFailure.
#include "core/codecs/CodecParts.h"
#include "core/convert/FfmpegSupport.h"
#include "core/convert/PcmConverter.h"
#include "core/convert/SourceDecoder.h"
#include "fuzz_scratch.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

const std::array<const char*, 10> kExtensions = {".wav", ".mp3", ".mp2", ".ogg", ".wma",
                                                 ".vox", ".g723", ".g726", ".raw", ".au"};

// Enough of any input to pass through every stage several times.
constexpr int kMaxValuesRead = 1 << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    setUpFfmpeg();
    const QString name = QStringLiteral("input") + QLatin1String(kExtensions[data[0] % kExtensions.size()]);
    const QString path = FuzzScratch::write(name, FuzzScratch::bytesOf(data + 1, size - 1));
    try {
        const std::unique_ptr<SourceDecoder> opened = openFfmpegSource(path);
        SourceDecoder& source = *opened;
        require(source.sampleRate() > 0 && source.channels() > 0);
        const std::unique_ptr<PcmConverter> converter = makeSwrConverter(source.sampleRate(), source.channels(), 44100, 2);
        PcmConverter& toCd = *converter;
        int valuesRead = 0;
        while (valuesRead < kMaxValuesRead) {
            const std::vector<int16_t> samples = source.read(4096);
            if (samples.empty())
                break;
            require(samples.size() % std::size_t(source.channels()) == 0);
            valuesRead += int(samples.size());
            const std::vector<int16_t>& converted =
                toCd.convert(samples.data(), int(samples.size()) / source.channels());
            require(converted.size() % 2 == 0);
        }
        toCd.convert(nullptr, 0);
    } catch (const AudioFileFailure& failure) {
        require(failure.code != 0 && !failure.text.isEmpty());
    }
    return 0;
}
