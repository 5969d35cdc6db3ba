#pragma once
#include <QString>
#include <QStringList>

// What a disc's CD-Text says: the disc's title and performer and each
// track's title; "" wherever it says nothing (and everywhere on a disc
// without CD-Text).
struct CdText {
    QString title;
    QString performer;
    QStringList trackTitles;  // track k is trackTitles[k - 1]

    QString trackTitle(int track) const { return trackTitles.value(track - 1); }
    bool operator==(const CdText&) const = default;
};
