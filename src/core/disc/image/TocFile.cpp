// cdrdao's TOC files, read strictly: what cdrdao accepts and can be laid
// out is read; anything else is refused with its line.
//
// A track is its statements' data one after another (PREGAP, SILENCE, ZERO,
// FILE/AUDIOFILE, DATAFILE), padded with zeros to whole sectors; START (or
// PREGAP) places index 01. Audio lengths are samples or MM:SS:FF, data
// lengths bytes or MM:SS:FF. Raw audio files hold big-endian samples (SWAP:
// little-endian); files ending in ".wav" are WAVE files.
#include "core/disc/image/DecodedAudio.h"
#include "core/disc/image/ImageFormats.h"

#include <QFileInfo>
#include <QList>
#include <QPair>
#include <algorithm>
#include <optional>

namespace DiscImage {

namespace {

// Passed to readWhole as the byte limit for the TOC text; 1 << 20 is 1,048,576 bytes.
constexpr qint64 kMaxTocBytes = 1 << 20;
// Nine decimal digits reach at most 999,999,999, which fits in any long, so toLong in number()
// cannot overflow. Ten digits are refused even when they are leading zeros, as in 0000000001.
constexpr int kMaxNumberDigits = 9;
// 256 * 12 = 3072, the most numbers one binary CD-Text item may list.
constexpr int kMaxBinaryItem = 256 * 12;
// Added to a mode's block size when RW or RW_RAW follows it. MODE1 RW, for example, takes 2048 +
// 96 = 2144 bytes a sector.
constexpr qint64 kSubChannelBytes = 96;

// One lexical unit, with the line it began on, so the parser can name that line when it refuses.
struct Token {
    enum class Kind { End, Word, Number, String, Symbol };
    Kind kind = Kind::End;
    QByteArray text;  // Word, String (unescaped), Symbol
    long value = 0;   // Number
    int line = 0;
};

// Keeps a reference to the text, so the text must outlive the lexer. tokens() lexes everything in
// one pass and always ends the list with an End token.
class TocLexer {
public:
    explicit TocLexer(const QByteArray& text) : m_text(text) {}
    std::vector<Token> tokens();

private:
    void skipBlankAndComments();
    Token string();
    Token number();
    Token word();
    // refuse does not return, so no caller needs a path after fail.
    [[noreturn]] void fail(const QString& what) const { refuse(QStringLiteral("line %1: %2").arg(m_line).arg(what)); }
    // Reads past the end as '\0', which matches no class the lexer tests, so lookahead at the end
    // of the text needs no bounds check.
    char at(qsizetype i) const { return i < m_text.size() ? m_text[i] : '\0'; }

    const QByteArray& m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
};

// Dispatches on the first character: quote, digit, letter or underscore, or one of the five
// symbols. Any other byte, such as '-' or '.', is refused. "01:02:03" lexes as Number, Symbol,
// Number, Symbol, Number.
std::vector<Token> TocLexer::tokens() {
    std::vector<Token> tokens;
    for (;;) {
        skipBlankAndComments();
        if (m_pos >= m_text.size())
            break;
        const char c = m_text[m_pos];
        if (c == '"')
            tokens.push_back(string());
        else if (c >= '0' && c <= '9')
            tokens.push_back(number());
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
            tokens.push_back(word());
        else if (QByteArray("{}:,#").contains(c))
            tokens.push_back({Token::Kind::Symbol, QByteArray(1, m_text[m_pos++]), 0, m_line});
        else
            fail(QStringLiteral("unexpected character (code %1)").arg(uchar(c)));
    }
    // The End token carries the last line, so errors about a missing token at the end report where
    // the text stops.
    tokens.push_back({Token::Kind::End, {}, 0, m_line});
    return tokens;
}

// Only '\n' advances m_line. A // comment stops before its newline, so the next pass counts that
// line. A lone '/' returns here and is then refused as an unexpected character.
void TocLexer::skipBlankAndComments() {
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos];
        if (c == '\n') {
            ++m_line;
            ++m_pos;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++m_pos;
        } else if (c == '/' && at(m_pos + 1) == '/') {
            while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                ++m_pos;
        } else {
            return;
        }
    }
}

Token TocLexer::string() {
    Token t{Token::Kind::String, {}, 0, m_line};
    for (++m_pos;; ++m_pos) {
        const char c = at(m_pos);
        if (m_pos >= m_text.size() || c == '\n' || c == '\t')
            fail(QStringLiteral("a string is not closed on its line"));
        if (c == '"') {
            ++m_pos;
            return t;
        }
        if (c != '\\') {
            t.text += c;
        } else if (at(m_pos + 1) == '"' || at(m_pos + 1) == '\\') {
            // The pre-increment steps over the backslash; the loop's increment then steps over the
            // escaped byte.
            t.text += m_text[++m_pos];
        } else {
            const QByteArray digits = m_text.mid(m_pos + 1, 3);
            bool ok = digits.size() == 3 && std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '7'; });
            const int value = ok ? digits.toInt(&ok, 8) : 0;
            if (!ok || value > 255)
                fail(QStringLiteral("a backslash in a string is not followed by \\\", \\\\ or three octal digits"));
            t.text += char(value);
            // Moves onto the third digit; the loop's increment passes it.
            m_pos += 3;
        }
    }
}

// Takes digits only, with no sign. Numbers therefore never come out negative, which is why the
// parser checks only upper bounds.
Token TocLexer::number() {
    const qsizetype begin = m_pos;
    while (at(m_pos) >= '0' && at(m_pos) <= '9')
        ++m_pos;
    if (m_pos - begin > kMaxNumberDigits)
        fail(QStringLiteral("a number is too large"));
    return {Token::Kind::Number, {}, m_text.mid(begin, m_pos - begin).toLong(), m_line};
}

// Digits may follow the first letter, so MODE2_FORM1 or RW_RAW is one word. Keywords are matched
// later with case, so "audio" is not AUDIO.
Token TocLexer::word() {
    const qsizetype begin = m_pos;
    auto wordChar = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; };
    while (wordChar(at(m_pos)))
        ++m_pos;
    return {Token::Kind::Word, m_text.mid(begin, m_pos - begin), 0, m_line};
}

// Block sizes of the track modes, in the files that hold them.
std::optional<qint64> blockBytes(const QByteArray& mode) {
    // MODE0 stays in this table even though track() refuses it as a track mode, because ZERO may
    // still name its block size. Names are compared exactly, and an unknown name gives nullopt.
    static const QList<QPair<QByteArray, qint64>> sizes = {
        {"AUDIO", 2352}, {"MODE0", 2336},       {"MODE1", 2048},       {"MODE1_RAW", 2352},      {"MODE2", 2336},
        {"MODE2_RAW", 2352}, {"MODE2_FORM1", 2048}, {"MODE2_FORM2", 2324}, {"MODE2_FORM_MIX", 2336}};
    for (const auto& [name, bytes] : sizes) {
        if (name == mode)
            return bytes;
    }
    return std::nullopt;
}

// The parts of one track as they are laid out, and where its index 01 lies.
struct TocTrack {
    // Audio parts go to the builder at once as frames. A data track only adds up dataBytes, and
    // finishTrack appends that data as whole sectors.
    bool audio = true;
    qint64 block = kSectorBytes;  // bytes a sector takes in the files, sub-channel data included
    // Set by RW or RW_RAW. In such tracks FILE and SILENCE are refused, and byte lengths count
    // whole blocks of `block` bytes.
    bool subChannel = false;
    qint64 dataBytes = 0;         // data tracks: bytes so far
    std::optional<long> start;    // sectors after the track's beginning
    // Line of the TRACK keyword, which finishTrack reports because the track's tokens are already
    // consumed by then.
    int line = 0;
};

// Recursive descent over the token vector, with m_pos as the cursor. It feeds m_builder as it
// goes: beginTrack, then the track's parts, then finishTrack pads the track and marks index 01.
// The first rule broken refuses with its line.
class TocParser {
public:
    // File names in the TOC are opened through this folder object, which is built from the TOC's
    // own path.
    TocParser(const OpenedFile& toc, std::vector<Token> tokens) : m_folder(toc.path), m_tokens(std::move(tokens)) {}
    Layout parse();

private:
    void header();
    void track();
    void trackFlags();
    void trackPart(TocTrack& t);
    void audioFile(TocTrack& t);
    void dataFile(TocTrack& t);
    void silence(TocTrack& t);
    void zero(TocTrack& t);
    void start(TocTrack& t);
    void endOfTrackData();
    void finishTrack(TocTrack& t);
    void indexes(long trackStart, long trackLength);
    TrackText cdText(bool global);
    void cdTextLanguageMap();
    void cdTextBlock(TrackText* text);
    void cdTextItem(TrackText* text);

    qint64 trackLength(const TocTrack& t) const;  // in the track's own units: frames or bytes
    long sectorsSoFar(const TocTrack& t) const;
    void appendAudioZeros(TocTrack& t, qint64 bytes);
    qint64 samples();
    qint64 dataLength(qint64 block);
    long msf();
    OpenedFile openFile(const QByteArray& name, int line);

    // The End token is never consumed, because every accept and expect needs a Word, Symbol,
    // Number or String. peek therefore never runs past the vector.
    const Token& peek() const { return m_tokens[m_pos]; }
    bool peekWord(const char* word) const { return peek().kind == Token::Kind::Word && peek().text == word; }
    bool acceptWord(const char* word);
    bool acceptSymbol(char symbol);
    void expectSymbol(char symbol);
    QByteArray expectWord();
    long expectNumber();
    QByteArray expectString();
    // Reports the line of the token at the cursor. failAt is used where the token at fault is
    // already consumed, such as a file's FILE keyword.
    [[noreturn]] void fail(const QString& what) const { failAt(peek().line, what); }
    [[noreturn]] void failAt(int line, const QString& what) const;

    ImageFolder m_folder;
    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
    LayoutBuilder m_builder;
    // finishTrack divides this by kSectorBytes to find the track's first sector; sectorsSoFar
    // measures the audio laid since it.
    qint64 m_trackBegin = 0;  // disc byte where the current track begins
};

// The grammar is a header, an optional disc CD_TEXT, one or more TRACKs (each also taking its
// INDEX lines), then End. A file with no TRACK, or with stray tokens after the last track, is
// refused.
Layout TocParser::parse() {
    header();
    if (peekWord("CD_TEXT"))
        m_builder.setDiscText(cdText(true));
    if (!peekWord("TRACK"))
        fail(QStringLiteral("a TRACK is expected"));
    while (peekWord("TRACK"))
        track();
    if (peek().kind != Token::Kind::End)
        fail(QStringLiteral("\"%1\" is not expected here").arg(QString::fromLatin1(peek().text.left(32))));
    return m_builder.finish();
}

// CATALOG and the disc-type words may come in any order and may repeat; FIRST_TRACK_NO may come
// only after them. All of them are checked and then discarded.
void TocParser::header() {
    for (;;) {
        if (acceptWord("CATALOG")) {
            const QByteArray catalog = expectString();
            if (catalog.size() != 13 || !std::all_of(catalog.begin(), catalog.end(), [](char c) { return c >= '0' && c <= '9'; }))
                fail(QStringLiteral("CATALOG takes 13 digits"));
        } else if (!acceptWord("CD_DA") && !acceptWord("CD_ROM") && !acceptWord("CD_ROM_XA") && !acceptWord("CD_I")) {
            break;
        }
    }
    if (acceptWord("FIRST_TRACK_NO")) {
        const long first = expectNumber();
        if (first < 1 || first > kMaxTracks)
            fail(QStringLiteral("FIRST_TRACK_NO takes a number from 1 to 99"));
    }
}

// The order is mode, optional RW or RW_RAW, flags, optional CD_TEXT, optional PREGAP, then at
// least one part. A TRACK followed directly by another TRACK is refused by trackPart. Parts
// continue until INDEX, TRACK or End.
void TocParser::track() {
    TocTrack t;
    t.line = peek().line;
    acceptWord("TRACK");
    const QByteArray mode = expectWord();
    const std::optional<qint64> block = blockBytes(mode);
    // MODE0 is refused here even though blockBytes knows it.
    if (!block || mode == "MODE0")
        fail(QStringLiteral("unknown track mode \"%1\"").arg(QString::fromLatin1(mode.left(32))));
    t.audio = mode == "AUDIO";
    t.subChannel = acceptWord("RW") || acceptWord("RW_RAW");
    t.block = *block + (t.subChannel ? kSubChannelBytes : 0);
    trackFlags();
    const TrackText text = peekWord("CD_TEXT") ? cdText(false) : TrackText();
    m_builder.beginTrack(t.audio);
    m_builder.setTrackText(text);
    // Taken after beginTrack and before PREGAP, so the pre-gap counts in the track's length and in
    // its start offset.
    m_trackBegin = m_builder.discByte();
    if (acceptWord("PREGAP")) {
        const long sectors = msf();
        if (sectors == 0)
            fail(QStringLiteral("PREGAP is zero"));
        // For example, PREGAP 0:2:0 is 150 sectors. A MODE1 track gets 150 * 2048 = 307200 zero
        // bytes, an audio track 150 sectors of silence, and index 01 is set at sector 150.
        appendAudioZeros(t, sectors * t.block);
        t.start = sectors;
    }
    trackPart(t);
    while (!peekWord("INDEX") && !peekWord("TRACK") && peek().kind != Token::Kind::End)
        trackPart(t);
    finishTrack(t);
}

// ISRC, NO COPY, COPY and the other flags may repeat in any order. ISRC is checked only for
// length, and none of the flags is kept.
void TocParser::trackFlags() {
    for (;;) {
        if (acceptWord("ISRC")) {
            const QByteArray isrc = expectString();
            if (isrc.size() != 12)
                fail(QStringLiteral("ISRC takes 12 characters"));
        } else if (acceptWord("NO")) {
            if (!acceptWord("COPY") && !acceptWord("PRE_EMPHASIS"))
                fail(QStringLiteral("NO is followed by COPY or PRE_EMPHASIS"));
        } else if (!acceptWord("COPY") && !acceptWord("PRE_EMPHASIS") && !acceptWord("TWO_CHANNEL_AUDIO") &&
                   !acceptWord("FOUR_CHANNEL_AUDIO")) {
            return;
        }
    }
}

void TocParser::trackPart(TocTrack& t) {
    if (peekWord("FILE") || peekWord("AUDIOFILE"))
        audioFile(t);
    else if (peekWord("DATAFILE"))
        dataFile(t);
    else if (peekWord("SILENCE"))
        silence(t);
    else if (peekWord("ZERO"))
        zero(t);
    else if (peekWord("START"))
        start(t);
    else if (acceptWord("END"))
        endOfTrackData();
    else if (peekWord("FIFO"))
        fail(QStringLiteral("FIFO is not read: a disc image reads only files"));
    else
        fail(QStringLiteral("\"%1\" is not expected here").arg(QString::fromLatin1(peek().text.left(32))));
}

// The syntax is FILE "name" [SWAP] [#offset] start [length]. It is refused in data tracks and in
// sub-channel tracks. A length of 0, or none at all, takes the rest of the file.
void TocParser::audioFile(TocTrack& t) {
    const int line = m_tokens[m_pos++].line;
    if (!t.audio || t.subChannel)
        fail(QStringLiteral("FILE belongs in an audio track without sub-channel data"));
    const QByteArray name = expectString();
    const bool swapped = acceptWord("SWAP");
    const qint64 offset = acceptSymbol('#') ? expectNumber() : 0;
    const qint64 first = samples();
    const qint64 length = peek().kind == Token::Kind::Number ? samples() : 0;
    OpenedFile file = openFile(name, line);
    // WAVE is recognised by suffix, in any case. A WAVE file gets its frame count from
    // probeDecodedAudio and may not take a # offset.
    const bool wave = QFileInfo(file.name).suffix().toLower() == QLatin1String("wav");
    if (wave && offset != 0)
        failAt(line, QStringLiteral("a byte offset (#) is for raw audio files only"));
    if (wave)
        file.frames = probeDecodedAudio(file);
    // For raw files, what follows the offset is cut to whole frames. An offset past the end leaves
    // 0 frames available, so any start above 0 is refused.
    const qint64 available = wave ? file.frames : std::max<qint64>(0, file.size - offset) / kFrameBytes;
    if (first > available)
        failAt(line, QStringLiteral("\"%1\" is shorter than the start given").arg(file.name));
    // For example, with 1000 frames available, start 250 and no length, 750 frames are used.
    const qint64 frames = length > 0 ? length : available - first;
    const int index = m_builder.addFile(std::move(file));
    if (wave)
        m_builder.appendDecoded(index, first, frames, swapped);
    else
        m_builder.appendRaw(index, offset + first * kFrameBytes, frames, swapped ? ByteOrder::Little : ByteOrder::Big);
}

// Allowed in audio and data tracks alike. In a data track only the byte count is kept here, and
// finishTrack appends the sectors. An MSF length counts blocks of this track's mode.
void TocParser::dataFile(TocTrack& t) {
    const int line = m_tokens[m_pos++].line;
    const QByteArray name = expectString();
    const qint64 offset = acceptSymbol('#') ? expectNumber() : 0;
    const qint64 given = peek().kind == Token::Kind::Number ? dataLength(t.block) : 0;
    OpenedFile file = openFile(name, line);
    if (offset > file.size)
        failAt(line, QStringLiteral("\"%1\" is shorter than the offset given").arg(file.name));
    // The offset was checked against the file size above, so the rest of the file is never
    // negative.
    const qint64 bytes = given > 0 ? given : file.size - offset;
    const int index = m_builder.addFile(std::move(file));
    if (!t.audio) {
        if (bytes > m_builder.file(index).size - offset)
            failAt(line, QStringLiteral("\"%1\" is shorter than the length given").arg(m_builder.file(index).name));
        t.dataBytes += bytes;
    } else if (t.subChannel ? bytes % t.block != 0 : bytes % kFrameBytes != 0) {
        failAt(line, QStringLiteral("the audio in \"%1\" does not come in whole %2").arg(m_builder.file(index).name,
                 t.subChannel ? QStringLiteral("sectors") : QStringLiteral("samples")));
    } else {
        const qint64 frames = t.subChannel ? bytes / t.block * kFramesPerSector : bytes / kFrameBytes;
        m_builder.appendRaw(index, offset, frames, ByteOrder::Big, t.subChannel ? t.block : kSectorBytes);
    }
}

// SILENCE takes samples or MM:SS:FF; a zero length is refused.
void TocParser::silence(TocTrack& t) {
    ++m_pos;
    if (!t.audio || t.subChannel)
        fail(QStringLiteral("SILENCE belongs in an audio track without sub-channel data"));
    const qint64 frames = samples();
    if (frames == 0)
        fail(QStringLiteral("SILENCE is zero"));
    m_builder.appendSilence(frames);
}

// An optional mode word, with RW or RW_RAW, replaces the block size for an MSF length only; byte
// counts ignore it. ZERO MODE1 0:0:10 is 10 * 2048 = 20480 bytes. In an audio track these bytes
// must divide into whole samples.
void TocParser::zero(TocTrack& t) {
    ++m_pos;
    qint64 block = t.block;
    if (peek().kind == Token::Kind::Word && blockBytes(peek().text)) {
        block = *blockBytes(expectWord());
        if (acceptWord("RW") || acceptWord("RW_RAW"))
            block += kSubChannelBytes;
    }
    const qint64 bytes = dataLength(block);
    if (bytes == 0)
        fail(QStringLiteral("ZERO is zero"));
    if (t.audio)
        appendAudioZeros(t, bytes);
    else
        t.dataBytes += bytes;
}

// START with MM:SS:FF counts from the track's beginning, pre-gap included. Without a number it
// takes the position reached so far, rounded up to whole sectors. After PREGAP, which already set
// the start, START is refused.
void TocParser::start(TocTrack& t) {
    ++m_pos;
    if (t.start)
        fail(QStringLiteral("the track's start (end of its pre-gap) is given twice"));
    t.start = peek().kind == Token::Kind::Number ? msf() : sectorsSoFar(t);
}

// END [MM:SS:FF] marks where a post-gap begins; the disc's layout does not need it.
void TocParser::endOfTrackData() {
    if (peek().kind == Token::Kind::Number)
        msf();
}

// Data bytes are rounded up to whole blocks: 5000 bytes in MODE1 give (5000 + 2047) / 2048 = 3
// sectors. The start defaults to 0 and must lie inside the track; index 01 is marked as an
// absolute sector.
void TocParser::finishTrack(TocTrack& t) {
    if (t.audio)
        m_builder.padToSector();
    else
        m_builder.appendData((t.dataBytes + t.block - 1) / t.block);
    const long begin = static_cast<long>(m_trackBegin / kSectorBytes);
    const long length = m_builder.sector() - begin;
    const long start = t.start.value_or(0);
    if (start >= length)
        failAt(t.line, QStringLiteral("the track's start lies at or behind its end"));
    m_builder.markTrackStart(begin + start);
    indexes(start, length);
}

// INDEX MM:SS:FF: positions after the track's start, rising, inside the track.
void TocParser::indexes(long trackStart, long trackLength) {
    long previous = 0;
    for (int count = 0; acceptWord("INDEX"); ++count) {
        const long index = msf();
        if (count >= 98 || index <= previous || index >= trackLength - trackStart)
            fail(QStringLiteral("INDEX must lie after the track's start, the one before, and inside the track"));
        previous = index;
    }
}

// Only the disc-level block may hold a LANGUAGE_MAP. The result is the text chosen by cdTextBlock
// from the LANGUAGE blocks that follow.
TrackText TocParser::cdText(bool global) {
    acceptWord("CD_TEXT");
    expectSymbol('{');
    if (global && peekWord("LANGUAGE_MAP"))
        cdTextLanguageMap();
    TrackText text;
    while (peekWord("LANGUAGE"))
        cdTextBlock(&text);
    expectSymbol('}');
    return text;
}

// Holds one or more "block : code" pairs with no separator, up to '}'. EN stands for code 9. The
// values are checked and then dropped.
void TocParser::cdTextLanguageMap() {
    acceptWord("LANGUAGE_MAP");
    expectSymbol('{');
    do {
        const long block = expectNumber();
        expectSymbol(':');
        const long code = acceptWord("EN") ? 9 : expectNumber();
        if (block > 7 || code > 255)
            fail(QStringLiteral("a language map takes blocks 0 to 7 and codes 0 to 255"));
    } while (!acceptSymbol('}'));
}

// The block number and the optional single encoding word are checked but not kept.
void TocParser::cdTextBlock(TrackText* text) {
    acceptWord("LANGUAGE");
    const long block = expectNumber();
    if (block > 7)
        fail(QStringLiteral("CD-Text blocks are numbered 0 to 7"));
    expectSymbol('{');
    for (const char* encoding : {"ENCODING_ISO_8859_1", "ENCODING_ASCII", "ENCODING_MS_JIS", "ENCODING_KOREAN",
                                 "ENCODING_MANDARIN"}) {
        if (acceptWord(encoding))
            break;
    }
    TrackText found;
    while (!acceptSymbol('}'))
        cdTextItem(&found);
    // The first block holds the text shown; the others are other languages.
    if (text->title.isEmpty() && text->performer.isEmpty())
        *text = found;
}

// Only TITLE and PERFORMER strings are kept; other strings and all binary items are checked and
// dropped. For binary data, "{1, 2}" reads 1, then a comma and 2, then the '}'. Empty braces are
// accepted.
void TocParser::cdTextItem(TrackText* text) {
    static const QList<QByteArray> items = {"TITLE",     "PERFORMER", "SONGWRITER", "COMPOSER",  "ARRANGER",
                                            "MESSAGE",   "DISC_ID",   "GENRE",      "TOC_INFO1", "TOC_INFO2",
                                            "RESERVED1", "RESERVED2", "RESERVED3",  "RESERVED4", "CLOSED",
                                            "UPC_EAN",   "ISRC",      "SIZE_INFO"};
    const QByteArray item = expectWord();
    if (!items.contains(item))
        fail(QStringLiteral("unknown CD-Text item \"%1\"").arg(QString::fromLatin1(item.left(32))));
    if (peek().kind == Token::Kind::String) {
        const QString value = decodeCdText(expectString());
        if (item == "TITLE")
            text->title = value;
        else if (item == "PERFORMER")
            text->performer = value;
        return;
    }
    expectSymbol('{');
    for (int count = 0; !acceptSymbol('}'); ++count) {
        if (count > 0)
            expectSymbol(',');
        // Short-circuit evaluation means no number is read once the count reaches the limit.
        if (count >= kMaxBinaryItem || expectNumber() > 255)
            fail(QStringLiteral("CD-Text binary data takes up to %1 numbers from 0 to 255").arg(kMaxBinaryItem));
    }
}

// Audio tracks count the bytes laid since m_trackBegin, and data tracks count dataBytes; both
// round up to whole sectors. For example, 4097 MODE1 bytes give 3.
long TocParser::sectorsSoFar(const TocTrack& t) const {
    const qint64 bytes = m_builder.discByte() - m_trackBegin;
    return static_cast<long>(t.audio ? (bytes + kSectorBytes - 1) / kSectorBytes : (t.dataBytes + t.block - 1) / t.block);
}

// In data tracks zeros are only counted, so finishTrack includes them in the appended sectors.
void TocParser::appendAudioZeros(TocTrack& t, qint64 bytes) {
    if (!t.audio) {
        t.dataBytes += bytes;
        return;
    }
    // Lengths in bytes count the track's blocks, sub-channel data included.
    const qint64 frames = t.subChannel ? bytes / t.block * kFramesPerSector : bytes / kFrameBytes;
    if (bytes % (t.subChannel ? t.block : kFrameBytes) != 0)
        fail(QStringLiteral("a length does not come in whole samples"));
    m_builder.appendSilence(frames);
}

// A number followed by ':' begins MM:SS:FF and gives sectors times kFramesPerSector; otherwise the
// number is a sample count. Looking at m_pos + 1 stays inside the vector because the current token
// is a Number and End comes last.
qint64 TocParser::samples() {
    if (peek().kind != Token::Kind::Number)
        fail(QStringLiteral("a length or position (samples or MM:SS:FF) is expected"));
    if (m_tokens[m_pos + 1].kind == Token::Kind::Symbol && m_tokens[m_pos + 1].text == ":")
        return msf() * kFramesPerSector;
    return expectNumber();
}

// An MSF length here is sectors times the given block: 0:1:0 with MODE1 RW is 75 * 2144 = 160800
// bytes.
qint64 TocParser::dataLength(qint64 block) {
    if (peek().kind != Token::Kind::Number)
        fail(QStringLiteral("a length (bytes or MM:SS:FF) is expected"));
    if (m_tokens[m_pos + 1].kind == Token::Kind::Symbol && m_tokens[m_pos + 1].text == ":")
        return msf() * block;
    return expectNumber();
}

// Minutes go up to 99, seconds to 59 and frames to 74. 01:02:03 gives (1 * 60 + 2) * 75 + 3 = 4653
// sectors.
long TocParser::msf() {
    const long m = expectNumber();
    expectSymbol(':');
    const long s = expectNumber();
    expectSymbol(':');
    const long f = expectNumber();
    if (s > 59 || f > 74 || m > 99)
        fail(QStringLiteral("%1:%2:%3 is no time MM:SS:FF").arg(m).arg(s).arg(f));
    return (m * 60 + s) * 75 + f;
}

// A refusal from the folder is raised again with the TOC line of the statement that named the
// file.
OpenedFile TocParser::openFile(const QByteArray& name, int line) {
    if (name == "-")
        failAt(line, QStringLiteral("reading audio from standard input is not supported"));
    try {
        return m_folder.open(decodeText(name));
    } catch (const ImageRefusal& refusal) {
        failAt(line, refusal.reason);
    }
}

bool TocParser::acceptWord(const char* word) {
    if (!peekWord(word))
        return false;
    ++m_pos;
    return true;
}

bool TocParser::acceptSymbol(char symbol) {
    // Symbol tokens hold exactly one byte, so text[0] is the whole symbol.
    if (peek().kind != Token::Kind::Symbol || peek().text[0] != symbol)
        return false;
    ++m_pos;
    return true;
}

void TocParser::expectSymbol(char symbol) {
    if (!acceptSymbol(symbol))
        fail(QStringLiteral("\"%1\" is expected").arg(QLatin1Char(symbol)));
}

QByteArray TocParser::expectWord() {
    if (peek().kind != Token::Kind::Word)
        fail(QStringLiteral("a keyword is expected"));
    return m_tokens[m_pos++].text;
}

long TocParser::expectNumber() {
    if (peek().kind != Token::Kind::Number)
        fail(QStringLiteral("a number is expected"));
    return m_tokens[m_pos++].value;
}

QByteArray TocParser::expectString() {
    if (peek().kind != Token::Kind::String)
        fail(QStringLiteral("text in quotes is expected"));
    return m_tokens[m_pos++].text;
}

void TocParser::failAt(int line, const QString& what) const { refuse(QStringLiteral("line %1: %2").arg(line).arg(what)); }

}  // namespace

// The whole text is lexed before parsing starts, so a lexing error is reported before any grammar
// error. The local text outlives the lexer that refers to it.
Layout readTocFile(const OpenedFile& image) {
    const QByteArray text = readWhole(image, kMaxTocBytes);
    return TocParser(image, TocLexer(text).tokens()).parse();
}

}  // namespace DiscImage
