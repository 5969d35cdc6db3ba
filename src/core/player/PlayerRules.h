#pragma once
#include <QString>

// Rules of the player panel that need no window.

// Positions before the end of a track at which the next track starts.
constexpr int kEndMargin = 12;
// True when the slider's value is within the end margin of its maximum.
bool ReachedTrackEnd(int value, int maximum);

// The volume slider's caption: the first three characters of the value,
// then "%" ("100%", "7%").
QString VolumeCaption(int value);

// A transport button's caption: its Webdings letter when that font exists,
// else a symbol any font can show.
struct TransportCaption {
    QString text;
    QString fontFamily;  // empty: the window's own font
};
TransportCaption TransportButtonCaption(const QString& webdingsLetter, bool haveWebdings);
