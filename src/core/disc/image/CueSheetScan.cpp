#include "core/disc/image/CueSheetScan.h"

#include "core/files/FileNames.h"
#include "core/disc/image/ImageLayout.h"

#include <QList>
#include <algorithm>

namespace DiscImage {

namespace {

// libcue copies a word into a buffer of 1024 bytes; a line stays well below.
constexpr int kMaxLineBytes = 512;

const QList<QByteArray> kFileTypes = {"BINARY", "MOTOROLA", "AIFF", "WAVE", "MP3", "FLAC"};
const QList<QByteArray> kTrackModes = {"AUDIO",      "MODE1/2048", "MODE1/2352", "MODE2/2336",
                                       "MODE2/2048", "MODE2/2342", "MODE2/2332", "MODE2/2352"};
const QList<QByteArray> kFlags = {"DCP", "4CH", "PRE", "SCMS"};
// Commands that take one word or quoted text, anywhere in the sheet.
const QList<QByteArray> kTextCommands = {"TITLE",   "PERFORMER", "SONGWRITER", "COMPOSER",  "ARRANGER",
                                         "MESSAGE", "DISC_ID",   "GENRE",      "TOC_INFO1", "TOC_INFO2",
                                         "UPC_EAN", "SIZE_INFO"};
// Commands of the sheet's head, before the first TRACK.
const QList<QByteArray> kHeadCommands = {"CATALOG", "CDTEXTFILE"};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

struct Line {
    int number = 0;
    QList<QByteArray> words;  // quoted text without its quotes
};

class Scanner {
public:
    CueSheetScan run(const QByteArray& text);

private:
    Line split(const QByteArray& text, int number) const;
    void command(const Line& line);
    void file(const Line& line);
    void track(const Line& line);
    void index(const Line& line);
    void pregap(const Line& line);
    void postgap(const Line& line);
    void flags(const Line& line);
    void requireWords(const Line& line, int count) const;
    CueTrackLines& currentTrack(const Line& line);
    long number(const Line& line, const QByteArray& word, int maxDigits) const;
    long msf(const Line& line, const QByteArray& word) const;
    [[noreturn]] void fail(const Line& line, const QString& what) const;
    [[noreturn]] void fail(int number, const QString& what) const;

    CueSheetScan m_scan;
    int m_file = -1;       // the FILE in effect
    bool m_fileUnused = false;  // no TRACK has come since that FILE (after an INDEX 01)
    int m_lastIndex = -1;  // the last INDEX number of the current track
    long m_lastPosition = 0;
    bool m_postgapSeen = false;
};

CueSheetScan Scanner::run(const QByteArray& input) {
    QByteArray text = input;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const Line line = split(lines[i], i + 1);
        if (!line.words.isEmpty())
            command(line);
        m_scan.libcueText += line.words.value(0) == "REM" ? QByteArray("REM") : lines[i];
        m_scan.libcueText += '\n';
    }
    if (m_scan.tracks.empty())
        fail(lines.size(), QStringLiteral("the sheet has no TRACK"));
    if (m_scan.tracks.back().index01 < 0)
        fail(m_scan.tracks.back().line, QStringLiteral("the track has no INDEX 01"));
    return std::move(m_scan);
}

Line Scanner::split(const QByteArray& text, int number) const {
    Line line;
    line.number = number;
    if (text.size() > kMaxLineBytes)
        fail(number, QStringLiteral("the line is longer than %1 bytes").arg(kMaxLineBytes));
    if (std::any_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x20 && c != '\t' && c != '\r'; }))
        fail(number, QStringLiteral("the line holds a control character"));
    for (qsizetype i = 0; i < text.size();) {
        if (isBlank(text[i])) {
            ++i;
        } else if (text[i] == '"' || text[i] == '\'') {
            const qsizetype close = text.indexOf(text[i], i + 1);
            if (close < 0)
                fail(number, QStringLiteral("a quote is not closed"));
            line.words << text.mid(i + 1, close - i - 1);
            // libcue takes a backslash before a quote for an escaped quote
            // and reads on past the line.
            if (line.words.last().endsWith('\\'))
                fail(number, QStringLiteral("text in quotes ends with a backslash"));
            i = close + 1;
            if (i < text.size() && !isBlank(text[i]))
                fail(number, QStringLiteral("text follows a closing quote"));
        } else {
            qsizetype end = i;
            while (end < text.size() && !isBlank(text[end]))
                ++end;
            line.words << text.mid(i, end - i);
            i = end;
        }
    }
    return line;
}

void Scanner::command(const Line& line) {
    const QByteArray& name = line.words.first();
    if (name == "REM")
        return;
    if (name == "FILE")
        return file(line);
    if (name == "TRACK")
        return track(line);
    if (name == "INDEX")
        return index(line);
    if (name == "PREGAP")
        return pregap(line);
    if (name == "POSTGAP")
        return postgap(line);
    if (name == "FLAGS")
        return flags(line);
    if (name == "ISRC") {
        currentTrack(line);
        return requireWords(line, 2);
    }
    if (kHeadCommands.contains(name) && !m_scan.tracks.empty())
        fail(line, QStringLiteral("%1 belongs before the first TRACK").arg(QLatin1String(name)));
    if (kTextCommands.contains(name) || kHeadCommands.contains(name))
        return requireWords(line, 2);
    fail(line, QStringLiteral("unknown command \"%1\"").arg(QString::fromLatin1(name.left(32))));
}

void Scanner::file(const Line& line) {
    requireWords(line, 3);
    if (!kFileTypes.contains(line.words[2]))
        fail(line, QStringLiteral("unknown file type \"%1\"").arg(QString::fromLatin1(line.words[2].left(32))));
    // libcue takes a FILE for the next track when it comes before any track
    // or after the current one's INDEX 01; a second such FILE it cannot use.
    const bool forNextTrack = m_scan.tracks.empty() || m_scan.tracks.back().index01 >= 0;
    if (forNextTrack && m_fileUnused)
        fail(line, QStringLiteral("FILE follows a FILE that no TRACK uses"));
    m_fileUnused = forNextTrack;
    if (m_scan.files.size() >= 2 * static_cast<std::size_t>(kMaxTracks))
        fail(line, QStringLiteral("the sheet names more than %1 files").arg(2 * kMaxTracks));
    m_scan.files.push_back({fileNameFromBytes(line.words[1]), line.words[2]});
    m_file = static_cast<int>(m_scan.files.size() - 1);
}

void Scanner::track(const Line& line) {
    requireWords(line, 3);
    if (m_file < 0)
        fail(line, QStringLiteral("TRACK comes before any FILE"));
    if (!m_scan.tracks.empty() && m_scan.tracks.back().index01 < 0)
        fail(m_scan.tracks.back().line, QStringLiteral("the track has no INDEX 01"));
    const long n = number(line, line.words[1], 2);
    if (m_scan.tracks.empty() ? (n < 1 || n > kMaxTracks) : n != m_scan.tracks.back().number + 1)
        fail(line, QStringLiteral("track numbers must run from 1 to 99, one after another"));
    if (!kTrackModes.contains(line.words[2]))
        fail(line, QStringLiteral("unknown track mode \"%1\"").arg(QString::fromLatin1(line.words[2].left(32))));
    CueTrackLines t;
    t.number = static_cast<int>(n);
    t.mode = line.words[2];
    t.line = line.number;
    m_scan.tracks.push_back(t);
    m_lastIndex = -1;
    m_postgapSeen = false;
    m_fileUnused = false;
}

void Scanner::index(const Line& line) {
    requireWords(line, 3);
    CueTrackLines& t = currentTrack(line);
    const long n = number(line, line.words[1], 2);
    const long position = msf(line, line.words[2]);
    const bool expected = n == m_lastIndex + 1 || (n == 1 && m_lastIndex < 0);
    if (!expected)
        fail(line, QStringLiteral("INDEX %1 is out of order").arg(n));
    if (n == 0 && t.pregap > 0)
        fail(line, QStringLiteral("a track with PREGAP cannot also have INDEX 00"));
    if (n == 0) {
        t.gapFile = m_file;
        t.index00 = position;
    } else if (n == 1) {
        t.file = m_file;
        t.index01 = position;
        if (t.gapFile == m_file && t.index00 > position)
            fail(line, QStringLiteral("INDEX 01 lies before INDEX 00"));
    } else if (m_file != t.file || position < m_lastPosition) {
        fail(line, QStringLiteral("INDEX %1 lies before the index ahead of it or in another file").arg(n));
    }
    m_lastIndex = static_cast<int>(n);
    m_lastPosition = position;
}

void Scanner::pregap(const Line& line) {
    requireWords(line, 2);
    CueTrackLines& t = currentTrack(line);
    if (m_lastIndex >= 0 || t.pregap > 0)
        fail(line, QStringLiteral("PREGAP belongs once before the track's INDEX lines"));
    t.pregap = msf(line, line.words[1]);
}

void Scanner::postgap(const Line& line) {
    requireWords(line, 2);
    CueTrackLines& t = currentTrack(line);
    if (t.index01 < 0 || m_postgapSeen)
        fail(line, QStringLiteral("POSTGAP belongs once after the track's INDEX 01"));
    t.postgap = msf(line, line.words[1]);
    m_postgapSeen = true;
}

void Scanner::flags(const Line& line) {
    currentTrack(line);
    for (int i = 1; i < line.words.size(); ++i) {
        if (!kFlags.contains(line.words[i]))
            fail(line, QStringLiteral("unknown flag \"%1\"").arg(QString::fromLatin1(line.words[i].left(32))));
    }
}

void Scanner::requireWords(const Line& line, int count) const {
    if (line.words.size() != count)
        fail(line, QStringLiteral("%1 takes %2 value(s) (text with blanks belongs in quotes)")
                       .arg(QLatin1String(line.words.first()))
                       .arg(count - 1));
}

CueTrackLines& Scanner::currentTrack(const Line& line) {
    if (m_scan.tracks.empty())
        fail(line, QStringLiteral("%1 comes before any TRACK").arg(QLatin1String(line.words.first())));
    return m_scan.tracks.back();
}

long Scanner::number(const Line& line, const QByteArray& word, int maxDigits) const {
    if (word.isEmpty() || word.size() > maxDigits ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        fail(line, QStringLiteral("\"%1\" is not a number of up to %2 digits").arg(QString::fromLatin1(word.left(32))).arg(maxDigits));
    return word.toLong();
}

long Scanner::msf(const Line& line, const QByteArray& word) const {
    const QList<QByteArray> parts = word.split(':');
    if (parts.size() != 3)
        fail(line, QStringLiteral("\"%1\" is no time mm:ss:ff").arg(QString::fromLatin1(word.left(32))));
    const long m = number(line, parts[0], 3), s = number(line, parts[1], 2), f = number(line, parts[2], 2);
    const long sectors = (m * 60 + s) * 75 + f;
    if (s >= 60 || f >= 75 || sectors >= kMaxDiscSectors)
        fail(line, QStringLiteral("\"%1\" is no time a disc can hold").arg(QString::fromLatin1(word)));
    return sectors;
}

void Scanner::fail(const Line& line, const QString& what) const { fail(line.number, what); }

void Scanner::fail(int number, const QString& what) const {
    refuse(QStringLiteral("line %1: %2").arg(number).arg(what));
}

}  // namespace

long CueTrackLines::sectorBytes() const {
    const qsizetype slash = mode.indexOf('/');
    return slash < 0 ? kSectorBytes : mode.mid(slash + 1).toLong();
}

CueSheetScan scanCueSheet(const QByteArray& text) { return Scanner().run(text); }

}  // namespace DiscImage
