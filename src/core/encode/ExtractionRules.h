#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The texts and numbers the extraction shows while a job runs.

// The save folder as stored and used: ends in "/". An empty text means the
// user's music folder (XDG_MUSIC_DIR, ~/Music when unset).
QString SaveFolderWithSeparator(const QString& folder);
QString MusicFolder();

// prgtrack's value: the part of the track done, in percent, rounded to the
// nearest whole number with halves going to the even neighbour. A track of
// length 0 gives no value (the bar stays as it was).
std::optional<int> TrackPercent(long position, long trackFirst, long trackEnd);

// "Elapsed: " shows whole seconds as a 16-bit number: the absolute value, or
// 0 when it does not fit.
int ElapsedSecondsShown(long long seconds);

// Status panel 4 during a job: "Track 07     1:02.10 / 3:45.00".
QString TrackProgressText(int track, const QString& done, const QString& length);

// A track of a job that was not written, and why.
struct FailedTrack {
    int track = 0;
    QString reason;
};
// What the user is told about the failed tracks of a job: one message per
// cause, naming the cause and its tracks, causes in the order first met
// ("Tracks #01, #02 and #05 could not be extracted: <reason>").
QStringList FailedTracksMessages(const QList<FailedTrack>& failed);
