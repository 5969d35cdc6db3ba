// Encodes raw 8000 Hz mono 16-bit little-endian samples into a TrueSpeech
// WAVE file and reports how fast the encoding ran:
//   truespeech-encode <input.s16le> <output.wav>
// prints "<samples> samples in <seconds> s of CPU time: <multiple> x real time".
#include "core/convert/TrueSpeechWaveFile.h"

#include <QFile>
#include <QtEndian>

#include <cstdio>
#include <ctime>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <input.s16le> <output.wav>\n", argv[0]);
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = input.readAll();
    std::vector<int16_t> samples(size_t(bytes.size() / 2));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<int16_t>(bytes.constData() + 2 * i);

    TrueSpeechWaveFile output;
    QString error;
    const std::clock_t start = std::clock();
    const bool ok = output.open(QString::fromLocal8Bit(argv[2]), &error) &&
                    output.write(samples.data(), qint64(samples.size()), &error) && output.finish(&error);
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double audioSeconds = double(samples.size()) / 8000.0;
    std::printf("%zu samples in %.3f s of CPU time: %.1f x real time\n", samples.size(), seconds,
                seconds > 0 ? audioSeconds / seconds : 0.0);
    return 0;
}
