#include "core/cddb/CddbXmcd.h"

#include <QMap>
#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr int kMaxTracks = 99;
constexpr int kMaxLineBytes = 256;
// A value gathered from continuation lines stops growing here; the cleaned
// field keeps far less (kMaxCddbFieldChars).
constexpr qsizetype kMaxRawValueChars = 4 * kMaxCddbFieldChars;

void appendCapped(QString& to, const QString& more) {
    if (to.size() < kMaxRawValueChars)
        to.append(more.left(kMaxRawValueChars - to.size()));
}

// The raw values of a record, continuation lines joined.
struct RawRecord {
    QList<int> offsets;
    int lengthSeconds = -1;
    int revision = 0;
    QString title, year, genre, extended;
    QMap<int, QString> trackTitles, trackExtended;
};

// "TTITLE12" with prefix "TTITLE" gives 12; -1 when the rest is not a track
// index of a record.
int trackIndex(const QString& key, QLatin1StringView prefix) {
    if (!key.startsWith(prefix))
        return -1;
    bool ok = false;
    const QString digits = key.mid(prefix.size());
    const int n = digits.toInt(&ok);
    if (!ok || digits.isEmpty() || digits.size() > 2 || !digits.front().isDigit() || n >= kMaxTracks)
        return -1;
    return n;
}

void readComment(const QString& line, bool& inOffsets, RawRecord& raw) {
    static const QRegularExpression offsetsHeading(QStringLiteral("^#\\s*Track frame offsets\\s*:?\\s*$"),
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression offset(QStringLiteral("^#\\s*(\\d{1,7})\\s*$"));
    static const QRegularExpression length(QStringLiteral("^#\\s*Disc length\\s*:\\s*(\\d{1,7})"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression revision(QStringLiteral("^#\\s*Revision\\s*:\\s*(\\d{1,7})"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (inOffsets) {
        const auto m = offset.match(line);
        if (m.hasMatch()) {
            if (raw.offsets.size() < kMaxTracks)
                raw.offsets.append(m.captured(1).toInt());
            return;
        }
        inOffsets = false;
    }
    if (offsetsHeading.match(line).hasMatch()) {
        inOffsets = true;
    } else if (const auto m = length.match(line); m.hasMatch()) {
        raw.lengthSeconds = m.captured(1).toInt();
    } else if (const auto m = revision.match(line); m.hasMatch()) {
        raw.revision = m.captured(1).toInt();
    }
}

void readValue(const QString& line, RawRecord& raw) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return;
    const QString key = line.left(eq).trimmed().toUpper();
    const QString value = line.mid(eq + 1);
    if (key == QLatin1String("DTITLE")) {
        appendCapped(raw.title, value);
    } else if (key == QLatin1String("DYEAR")) {
        appendCapped(raw.year, value);
    } else if (key == QLatin1String("DGENRE")) {
        appendCapped(raw.genre, value);
    } else if (key == QLatin1String("EXTD")) {
        appendCapped(raw.extended, value);
    } else if (const int n = trackIndex(key, QLatin1StringView("TTITLE")); n >= 0) {
        appendCapped(raw.trackTitles[n], value);
    } else if (const int n = trackIndex(key, QLatin1StringView("EXTT")); n >= 0) {
        appendCapped(raw.trackExtended[n], value);
    }
}

QString field(const QString& raw) { return CleanCddbField(UnescapeCddbValue(raw)); }

QString escapeValue(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            out += QLatin1Char(' ');
        else
            out += c;
    }
    return out;
}

// KEY=value lines of at most kMaxLineBytes bytes each, never splitting a
// character or an escape sequence.
void writeValue(QByteArray& out, const QString& key, const QString& text) {
    const QByteArray prefix = key.toUtf8() + '=';
    const QString escaped = escapeValue(text);
    QByteArray line = prefix;
    bool wroteLine = false;
    for (qsizetype i = 0; i < escaped.size();) {
        qsizetype len = escaped.at(i) == QLatin1Char('\\') ? 2 : (escaped.at(i).isHighSurrogate() ? 2 : 1);
        len = std::min(len, escaped.size() - i);
        const QByteArray piece = escaped.mid(i, len).toUtf8();
        if (line.size() + piece.size() > kMaxLineBytes - 1) {
            out += line + '\n';
            wroteLine = true;
            line = prefix;
        }
        line += piece;
        i += len;
    }
    if (!wroteLine || line.size() > prefix.size())
        out += line + '\n';
}

}  // namespace

QString CleanCddbField(const QString& text) {
    QString out = text.left(kMaxCddbFieldChars);
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    for (QChar& c : out) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return out;
}

QString UnescapeCddbValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(i + 1);
            if (next == QLatin1Char('n') || next == QLatin1Char('t') || next == QLatin1Char('\\')) {
                out += next == QLatin1Char('n') ? QLatin1Char('\n') : next == QLatin1Char('t') ? QLatin1Char('\t')
                                                                                             : QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString PlayingTimeText(int seconds) {
    seconds = std::max(seconds, 0);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

CddbDisc ParseCddbRecord(const QStringList& lines, const QString& category, const QString& discId) {
    RawRecord raw;
    bool inOffsets = false;
    for (const QString& text : lines) {
        QString line = text;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('#')))
            readComment(line, inOffsets, raw);
        else {
            inOffsets = false;
            readValue(line, raw);
        }
    }

    CddbDisc disc;
    disc.Genre = CleanCddbField(category);
    disc.CddbDiscId = CleanCddbField(discId);
    disc.FullTitle = field(raw.title);
    const qsizetype slash = disc.FullTitle.indexOf(QLatin1String(" / "));
    if (slash >= 0) {
        disc.DiscArtist = disc.FullTitle.left(slash);
        disc.DiscTitle = disc.FullTitle.mid(slash + 3);
    } else {
        // A title without " / " names a disc whose artist and title are the same.
        disc.DiscArtist = disc.DiscTitle = disc.FullTitle;
    }
    disc.DiscYear = field(raw.year);
    disc.ExtendedGenre = field(raw.genre);
    disc.ExtendedInfo = field(raw.extended);
    disc.Revision = raw.revision;
    disc.LengthSeconds = std::max(raw.lengthSeconds, 0);
    disc.PlayingTime = PlayingTimeText(disc.LengthSeconds);

    int count = static_cast<int>(raw.offsets.size());
    if (!raw.trackTitles.isEmpty())
        count = std::max(count, raw.trackTitles.lastKey() + 1);
    for (int n = 0; n < count; ++n) {
        CddbTrack track;
        track.Title = field(raw.trackTitles.value(n));
        track.ExtdInfo = field(raw.trackExtended.value(n));
        track.FrameOffset = raw.offsets.value(n);
        disc.Tracks.append(track);
    }
    return disc;
}

QByteArray WriteCddbRecord(const CddbDisc& disc, const QString& client) {
    QByteArray out = "# xmcd\n#\n# Track frame offsets:\n";
    for (const CddbTrack& track : disc.Tracks)
        out += "#\t" + QByteArray::number(track.FrameOffset) + '\n';
    out += "#\n# Disc length: " + QByteArray::number(disc.LengthSeconds) + " seconds\n#\n";
    out += "# Revision: " + QByteArray::number(disc.Revision) + '\n';
    out += "# Submitted via: " + CleanCddbField(client).toUtf8() + "\n#\n";
    writeValue(out, QStringLiteral("DISCID"), disc.CddbDiscId);
    writeValue(out, QStringLiteral("DTITLE"), disc.DiscArtist + QStringLiteral(" / ") + disc.DiscTitle);
    writeValue(out, QStringLiteral("DYEAR"), disc.DiscYear);
    writeValue(out, QStringLiteral("DGENRE"), disc.ExtendedGenre);
    for (int n = 0; n < disc.Tracks.size(); ++n)
        writeValue(out, QStringLiteral("TTITLE%1").arg(n), disc.Tracks[n].Title);
    writeValue(out, QStringLiteral("EXTD"), disc.ExtendedInfo);
    for (int n = 0; n < disc.Tracks.size(); ++n)
        writeValue(out, QStringLiteral("EXTT%1").arg(n), disc.Tracks[n].ExtdInfo);
    writeValue(out, QStringLiteral("PLAYORDER"), QString());
    return out;
}
