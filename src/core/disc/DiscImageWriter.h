#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// Writes a CUE/BIN disc image from a description: audio tracks of sine tones,
// silence or white noise, and data tracks. Used by the tests, the benchmarks
// and the build (the bundled demo disc).
//
// Audio tracks are raw native little-endian int16 stereo PCM at 44100 Hz in
// the BIN, 2352 bytes (588 stereo frames) per sector. The PCM is generated
// deterministically, so trackPcm() gives exactly what the BIN holds.
//
// All tracks share one BIN named after the cue ("disc.cue" -> "disc.bin").
// A MODE1/2352 data track holds raw sectors (sync, header, user data, zeroed
// EDC/ECC); a MODE1/2048 track holds 2048 bytes a sector, and the INDEX times
// count sectors. (libcdio's BIN/CUE driver assumes 2352-byte sectors when it
// sizes the last track and positions audio reads, so a MODE1/2048 track reads
// correctly in TOC order only as the last track, with its length taken from
// the BIN size; MODE1/2352 has no such limit.)
class DiscImageWriter {
public:
    enum class Kind { Tone, Silence, Noise, Data2352, Data2048 };

    struct Track {
        Kind kind = Kind::Silence;
        long sectors = 0;        // length in CD sectors (75 per second)
        double frequency = 0;    // Tone: Hz
        double amplitude = 0.5;  // Tone, Noise: 0..1 of full scale
        bool isAudio() const { return kind == Kind::Tone || kind == Kind::Silence || kind == Kind::Noise; }
    };

    static constexpr int kSectorBytes = 2352;
    static constexpr int kFramesPerSector = 588;  // stereo frames per sector
    static constexpr int kSectorsPerSecond = 75;

    // Lengths in seconds are rounded to whole sectors (at least one).
    void addTone(double frequency, double seconds, double amplitude = 0.5);
    void addSilence(double seconds);
    void addNoise(double seconds, double amplitude = 0.5);
    void addData(double seconds, bool mode2048 = false);
    void addTrack(const Track& track) { tracks_.push_back(track); }

    // Parses one description item: "tone:HZ:SECONDS", "silence:SECONDS",
    // "noise:SECONDS", "data:SECONDS" (MODE1/2352) or "data2048:SECONDS".
    // Returns false (and sets *error) on a malformed item.
    bool addFromDescription(const QString& item, QString* error = nullptr);

    const std::vector<Track>& tracks() const { return tracks_; }

    // Interleaved stereo int16 PCM of track `index` (1-based) exactly as
    // written into the BIN; empty for a data track or a bad index.
    std::vector<int16_t> trackPcm(int index) const;

    // Start sector (LSN) of track `index` (1-based) on the disc, and the
    // disc's lead-out sector.
    long trackStart(int index) const;
    long leadOut() const;

    // Writes the cue and its BIN file(s). Returns false and sets *error when a
    // file cannot be written.
    bool write(const QString& cuePath, QString* error = nullptr) const;

    // The files write() creates for cuePath, the cue first.
    QStringList files(const QString& cuePath) const;

private:
    std::vector<Track> tracks_;
};
