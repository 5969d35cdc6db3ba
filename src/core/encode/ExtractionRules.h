#pragma once
#include <QString>
#include <optional>

// The texts and numbers the extraction shows while a job runs.

// The save folder as stored and used: ends in "/" (an empty text becomes
// the root folder "/").
QString SaveFolderWithSeparator(const QString& folder);

// prgtrack's value: the part of the track done, in percent, rounded to the
// nearest whole number with halves going to the even neighbour. A track of
// length 0 gives no value (the bar stays as it was).
std::optional<int> TrackPercent(long position, long trackFirst, long trackEnd);

// "Elapsed: " shows whole seconds as a 16-bit number: the absolute value, or
// 0 when it does not fit.
int ElapsedSecondsShown(long long seconds);

// Status panel 4 during a job: "Track 07     1:02.10 / 3:45.00".
QString TrackProgressText(int track, const QString& done, const QString& length);
