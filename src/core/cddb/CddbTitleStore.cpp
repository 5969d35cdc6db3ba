#include "core/cddb/CddbTitleStore.h"

#include "core/cddb/CddbXmcd.h"
#include "core/disc/DiscTracks.h"
#include "core/disc/TitleCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// An album file holds four short lines; anything longer is not one the
// program wrote.
constexpr qint64 kMaxAlbumFileBytes = 64 * 1024;

const QLatin1StringView kArtist("artist"), kTitle("title"), kYear("year"), kGenre("genre");

// A disc id names files in the title cache folder: letters and digits only
// (the engine's ids are 8 hex digits; an empty id gives ".db").
bool isFileSafeDiscId(const QString& discId) {
    static const QRegularExpression safe(QStringLiteral("^[0-9A-Za-z]{0,32}$"));
    return safe.match(discId).hasMatch();
}

QString unsafeIdError(const QString& discId) {
    return QStringLiteral("The disc id \"%1\" cannot name a title cache file.").arg(CleanCddbField(discId).left(40));
}

QString notWritten(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("The title cache folder \"%1\" does not exist.").arg(folder);
    return QStringLiteral("\"%1\" could not be written.").arg(path);
}

}  // namespace

QString AlbumDataFile(const QString& discId) {
    return QDir(TitleCacheFolder()).filePath(discId + QStringLiteral(".album"));
}

bool WriteAlbumData(const QString& discId, const AlbumData& album, QString* error) {
    if (!isFileSafeDiscId(discId)) {
        *error = unsafeIdError(discId);
        return false;
    }
    const QString path = AlbumDataFile(discId);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        for (const auto& [key, value] :
             {std::pair{kArtist, album.artist}, {kTitle, album.title}, {kYear, album.year}, {kGenre, album.genre}})
            file.write(QString(key).toUtf8() + '=' + CleanCddbField(value).toUtf8() + '\n');
        if (file.commit())
            return true;
    }
    *error = notWritten(path);
    return false;
}

AlbumData ReadAlbumData(const QString& discId) {
    AlbumData album;
    if (!isFileSafeDiscId(discId))
        return album;
    QFile file(AlbumDataFile(discId));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxAlbumFileBytes)
        return album;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = QString::fromUtf8(line.left(eq)).trimmed();
        const QString value = CleanCddbField(QString::fromUtf8(line.mid(eq + 1)).remove(QLatin1Char('\r')));
        if (key == kArtist)
            album.artist = value;
        else if (key == kTitle)
            album.title = value;
        else if (key == kYear)
            album.year = value;
        else if (key == kGenre)
            album.genre = value;
    }
    return album;
}

AlbumData AlbumDataFor(const QString& discId, const CdText& cdText) {
    const AlbumData stored = ReadAlbumData(discId);
    if (stored != AlbumData())
        return stored;
    AlbumData album;
    album.artist = cdText.performer;
    album.title = cdText.title;
    return album;
}

MatchImport ImportMatch(const CddbDisc& disc, DiscTracks& tracks) {
    QStringList titles = tracks.titles();
    const MatchImport import = ImportMatch(disc, titles);
    for (int number = 1; number <= tracks.count(); ++number)
        tracks.setTitle(number, titles[number - 1]);
    return import;
}

bool SaveImportedTitles(const QString& discId, const DiscTracks& tracks, const AlbumData& album, QString* error) {
    if (!isFileSafeDiscId(discId)) {
        *error = unsafeIdError(discId);
        return false;
    }
    if (!tracks.writeTitleCache(discId)) {
        *error = notWritten(TitleCacheFile(discId));
        return false;
    }
    return WriteAlbumData(discId, album, error);
}
