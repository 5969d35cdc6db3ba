#pragma once

// The constant-bit-rate formats a Windows Media Audio file is meant to have
// at each bit rate of the extraction's WMA rate list: what the WMA encoder
// offers, before asking whether the encoder on this system can write it.
// Without this table FFmpeg's encoder would say yes to almost any sample
// rate and channel count, and the lowest sample rate (8000 Hz) would be
// chosen for every rate.
struct WmaCbrProfile {
    int kbps;
    int sampleRate;  // Hz
    bool stereo;
};

// True when the table lists the combination.
bool IsWmaCbrProfile(int kbps, int sampleRate, bool stereo);
