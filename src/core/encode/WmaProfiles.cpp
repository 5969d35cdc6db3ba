#include "core/encode/WmaProfiles.h"

#include <algorithm>
#include <iterator>

namespace {

// The usual constant-bit-rate profiles of WMA encoders: the CBR formats of
// the Windows Media Audio 9 codec's format list (as its encoders and
// players list them: "128 kbps, 44 kHz, stereo CBR", ...), at the bit rates
// of the rate list (5 to 160 kbit/s) and the sample rates of the
// sample-rate list (8000 to 48000 Hz; "44 kHz" is 44100 Hz, "22 kHz"
// 22050 Hz, "11 kHz" 11025 Hz). High rates are stereo at 32 to 48 kHz; the
// low rates are the low sample rates, mono at the lowest.
constexpr WmaCbrProfile kWmaCbrProfiles[] = {
    {5, 8000, false},
    {6, 8000, false},
    {8, 8000, false},    {8, 11025, false},
    {10, 11025, false},  {10, 16000, false},
    {12, 8000, true},    {12, 16000, false},
    {16, 16000, false},  {16, 16000, true},  {16, 22050, false},
    {20, 16000, true},   {20, 22050, true},
    {22, 22050, true},
    {32, 22050, true},   {32, 32000, true},  {32, 44100, true},
    {40, 32000, true},
    {48, 32000, true},   {48, 44100, true},
    {64, 44100, true},   {64, 48000, true},
    {80, 44100, true},
    {96, 44100, true},   {96, 48000, true},
    {128, 44100, true},  {128, 48000, true},
    {160, 44100, true},  {160, 48000, true},
};

}  // namespace

bool IsWmaCbrProfile(int kbps, int sampleRate, bool stereo) {
    return std::any_of(std::begin(kWmaCbrProfiles), std::end(kWmaCbrProfiles), [&](const WmaCbrProfile& profile) {
        return profile.kbps == kbps && profile.sampleRate == sampleRate && profile.stereo == stereo;
    });
}
