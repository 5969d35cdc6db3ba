#include "core/tags/Id3v1.h"

#include "core/files/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Id3v1 {

namespace {

struct Field {
    int offset;
    int width;
};
constexpr Field TitleField{3, TextFieldWidth};
constexpr Field ArtistField{33, TextFieldWidth};
constexpr Field AlbumField{63, TextFieldWidth};
constexpr Field YearField{93, YearWidth};
constexpr Field CommentField{97, TextFieldWidth};
constexpr int GenreOffset = 127;

// Trims blanks only: the tag's padding byte, not every kind of white space.
QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

// Windows-1252, the Western Windows code page: ISO-8859-1 with printable
// characters at 0x80 to 0x9F. The five bytes it leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same
// value, as Windows reads them.
constexpr char16_t kCp1252From0x80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

char16_t fromCp1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kCp1252From0x80[byte - 0x80] : char16_t(byte);
}

// The byte of a character in Windows-1252, or nothing.
std::optional<char> toCp1252(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<char>(character);
    for (int i = 0; i < 32; ++i)
        if (kCp1252From0x80[i] == character)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

QString readField(const QByteArray& bytes, Field field) {
    QByteArray text = bytes.mid(field.offset, field.width);
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    QString decoded;
    for (const char byte : text)
        decoded.append(QChar(fromCp1252(static_cast<unsigned char>(byte))));
    return trimBlanks(decoded);
}

// The field's bytes: the text in Windows-1252, cut to the width, each
// character the code page cannot hold written as "?" and added to
// `*unwritable` (when given), then blanks up to the width.
QByteArray encodeField(const QString& text, int width, QString* unwritable = nullptr) {
    QByteArray bytes;
    for (const char32_t character : text.toUcs4()) {
        if (bytes.size() == width)
            break;
        const std::optional<char> byte = toCp1252(character);
        bytes.append(byte.value_or('?'));
        const QString shown = QString::fromUcs4(&character, 1);
        if (!byte && unwritable && !unwritable->contains(shown))
            unwritable->append(shown);
    }
    return bytes.leftJustified(width, ' ');
}

// The text fields in the tag's order, with their widths.
std::vector<std::pair<const QString*, int>> textFields(const Tag& tag) {
    return {{&tag.title, TextFieldWidth}, {&tag.artist, TextFieldWidth}, {&tag.album, TextFieldWidth},
            {&tag.year, YearWidth}, {&tag.comment, TextFieldWidth}};
}

QString systemError(const QString& what, const QString& path) {
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

// An open regular file, closed when it goes out of scope.
class TagFile {
public:
    TagFile(const QString& path, int flags) : path_(path) { fd_ = openRegularFile(path, flags, &length_, &error_); }
    ~TagFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TagFile(const TagFile&) = delete;
    TagFile& operator=(const TagFile&) = delete;

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    qint64 length() const { return length_; }

    // The last 128 bytes, or false when the file is shorter or unreadable.
    bool readLast128(QByteArray& bytes) {
        if (length_ < TagSize)
            return fail(QStringLiteral("%1 is shorter than %2 bytes").arg(path_).arg(TagSize));
        bytes.resize(TagSize);
        const ssize_t got = ::pread(fd_, bytes.data(), TagSize, length_ - TagSize);
        if (got != TagSize)
            return fail(systemError(QStringLiteral("cannot read"), path_));
        return true;
    }

    // The whole tag in one write, so that a crash leaves the old tag or the
    // new one, never part of each. A short write (a full disk) fails.
    bool writeAt(const QByteArray& bytes, qint64 position) {
        ssize_t written = 0;
        do
            written = ::pwrite(fd_, bytes.constData(), size_t(bytes.size()), position);
        while (written < 0 && errno == EINTR);
        if (written < 0)
            return fail(systemError(QStringLiteral("cannot write to"), path_));
        if (written != bytes.size())
            return fail(QStringLiteral("cannot write to %1: the disk is full").arg(path_));
        return true;
    }

    bool truncateTo(qint64 length) {
        if (::ftruncate(fd_, length) != 0)
            return fail(systemError(QStringLiteral("cannot shorten"), path_));
        return true;
    }

    // Makes the change durable and reports a late write failure.
    bool sync() {
        if (::fsync(fd_) != 0)
            return fail(systemError(QStringLiteral("cannot write to"), path_));
        return true;
    }

private:
    bool fail(const QString& error) {
        error_ = error;
        return false;
    }

    QString path_;
    int fd_ = -1;
    qint64 length_ = 0;
    QString error_;
};

// Opens `path` for writing and checks that its end carries a tag marker
// exactly when `wantTag` says so.
bool openForChange(TagFile& file, bool wantTag, const QString& path, QString& error) {
    QByteArray last128;
    const bool tagged = file.ok() && file.length() >= TagSize && file.readLast128(last128) &&
                        hasTagMarker(last128);
    if (!file.ok()) {
        error = file.error();
        return false;
    }
    if (tagged != wantTag) {
        error = wantTag ? QStringLiteral("%1 has no ID3v1 tag").arg(path)
                        : QStringLiteral("%1 already has an ID3v1 tag").arg(path);
        return false;
    }
    return true;
}

// Appends the 128 bytes to a file without a tag, in one write.
bool appendTag(const QString& path, const QByteArray& tagBytes, QString& error) {
    TagFile file(path, O_RDWR);
    if (!openForChange(file, false, path, error))
        return false;
    const qint64 audioLength = file.length();
    if (!file.writeAt(tagBytes, audioLength) || !file.sync()) {
        error = file.error();
        file.truncateTo(audioLength);  // take back a partly written tag
        return false;
    }
    return true;
}

}  // namespace

const QStringList& genreNames() {
    static const QStringList names = {
        "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop",
        "Jazz+Funk", "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock",
        "Techno", "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack",
        "Euro-House", "Ambient", "Trip-Hop", "Vocal", "JPop", "Fussion", "Trance", "Classical",
        "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "Alt. Rock",
        "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock",
        "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop/Funk",
        "Euro-Techno", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta Rap", "Top 40",
        "Christian Rap", "Pop-Folk", "Jungle", "Native American", "Cabaret", "New Wave",
        "Psychedelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk",
        "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Jazz", "Hard Rock", "Folk",
        "Folk/Rock", "National Folk", "Swing", "Fast-Fusion", "Bebob", "Latin", "Revival",
        "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock",
        "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus",
        "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music",
        "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam",
        "Club", "Tango", "Samba", "Floklore", "Ballad", "Power Ballad", "Rhytmic Soul",
        "Free Style", "Duet", "Punk Rock", "Drum Solo", "A Cappella", "Eurodance", "Dance Hall",
        "Goe", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie", "Britpop",
        "Negerpunk", "Polskpunk", "Beat", "Christian Gangsta", "Heavy Metal", "Black Metal",
        "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
        "Trash Metal", "Anime", "Jazz", "Synth Pop", "Turbo Folk"};
    return names;
}

QString genreName(int genre) {
    return genre >= 0 && genre < GenreCount ? genreNames()[genre] : QString();
}

int genreNumber(const QString& name) {
    const QStringList& names = genreNames();
    for (int genre = 0; genre < GenreCount; ++genre)
        if (names[genre].compare(name, Qt::CaseInsensitive) == 0)
            return genre;
    return -1;
}

bool hasTagMarker(const QByteArray& last128) {
    return last128.size() >= 3 && last128.left(3).toLower() == "tag";
}

std::optional<Tag> parse(const QByteArray& last128) {
    if (last128.size() != TagSize || !hasTagMarker(last128))
        return std::nullopt;
    Tag tag;
    tag.title = readField(last128, TitleField);
    tag.artist = readField(last128, ArtistField);
    tag.album = readField(last128, AlbumField);
    tag.year = readField(last128, YearField);
    tag.comment = readField(last128, CommentField);
    tag.genre = static_cast<unsigned char>(last128[GenreOffset]);
    return tag;
}

QByteArray encode(const Tag& tag) {
    QByteArray bytes("TAG");
    for (const auto& [text, width] : textFields(tag))
        bytes += encodeField(*text, width);
    bytes += static_cast<char>(tag.genre >= 0 && tag.genre <= 255 ? tag.genre : NoGenre);
    return bytes;
}

QString unwritableCharacters(const Tag& tag) {
    QString unwritable;
    for (const auto& [text, width] : textFields(tag))
        encodeField(*text, width, &unwritable);
    return unwritable;
}

QByteArray emptyTagBytes() {
    QByteArray bytes("TAG");
    bytes += QByteArray(TagSize - 4, '\0');
    bytes += static_cast<char>(NoGenre);
    return bytes;
}

ReadResult readFile(const QString& path) {
    ReadResult result;
    TagFile file(path, O_RDONLY);
    QByteArray last128;
    if (!file.ok() || !file.readLast128(last128)) {
        result.error = file.error();
        return result;
    }
    if (const std::optional<Tag> tag = parse(last128)) {
        result.status = ReadResult::Status::Tagged;
        result.tag = *tag;
    } else {
        result.status = ReadResult::Status::Untagged;
    }
    return result;
}

bool saveToFile(const QString& path, const Tag& tag, QString& error) {
    TagFile file(path, O_RDWR);
    if (!openForChange(file, true, path, error))
        return false;
    if (!file.writeAt(encode(tag), file.length() - TagSize) || !file.sync()) {
        error = file.error();
        return false;
    }
    return true;
}

bool addToFile(const QString& path, QString& error) { return appendTag(path, emptyTagBytes(), error); }

bool addToFile(const QString& path, const Tag& tag, QString& error) { return appendTag(path, encode(tag), error); }

bool removeFromFile(const QString& path, QString& error) {
    TagFile file(path, O_RDWR);
    if (!openForChange(file, true, path, error))
        return false;
    if (!file.truncateTo(file.length() - TagSize) || !file.sync()) {
        error = file.error();
        return false;
    }
    return true;
}

}  // namespace Id3v1
