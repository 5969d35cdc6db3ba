#include "core/cddb/CddbReply.h"

#include "core/cddb/CddbXmcd.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace {

// A status line longer than this is not one.
constexpr qsizetype kMaxStatusLine = 1024;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the start of `data` can still become a status line "NNN text".
bool plausibleStatusStart(QByteArrayView data) {
    for (qsizetype i = 0; i < std::min<qsizetype>(3, data.size()); ++i) {
        if (!isDigit(data[i]))
            return false;
    }
    return data.size() < 4 || data[3] == ' ' || data[3] == '\r' || data[3] == '\n';
}

QString decode(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Servers answer in UTF-8 at protocol level 6; records from before keep
    // their Latin-1.
    return QString::fromLatin1(bytes);
}

QString statusText(const CddbReply& reply) { return reply.status.mid(3).trimmed(); }

std::optional<CddbMatch> parseMatch(const QString& line) {
    static const QRegularExpression form(QStringLiteral("^\\s*([A-Za-z0-9_-]{1,32})\\s+([0-9A-Fa-f]{8})(?:\\s+(.*))?$"));
    const auto m = form.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    return CddbMatch{m.captured(1).toLower(), m.captured(2).toLower(), CleanCddbField(m.captured(3))};
}

std::optional<CddbSite> parseSite(const QString& line) {
    static const QRegularExpression current(
        QStringLiteral("^\\s*(\\S+)\\s+([A-Za-z]\\S*)\\s+(\\d{1,5})\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s*(.*)$"));
    static const QRegularExpression older(QStringLiteral("^\\s*(\\S+)\\s+(\\d{1,5})\\s+(\\S+)\\s+(\\S+)\\s*(.*)$"));
    CddbSite site;
    QString port;
    if (const auto m = current.match(line); m.hasMatch()) {
        site.Site = m.captured(1);
        site.Protocol = m.captured(2);
        port = m.captured(3);
        site.Address = m.captured(4);
        site.Latitude = m.captured(5);
        site.Longitude = m.captured(6);
        site.Description = m.captured(7);
    } else if (const auto m = older.match(line); m.hasMatch()) {
        site.Site = m.captured(1);
        site.Protocol = QStringLiteral("cddbp");
        port = m.captured(2);
        site.Address = QStringLiteral("-");
        site.Latitude = m.captured(3);
        site.Longitude = m.captured(4);
        site.Description = m.captured(5);
    } else {
        return std::nullopt;
    }
    site.Port = port.toInt();
    if (site.Port > 65535)
        return std::nullopt;
    for (QString* text : {&site.Site, &site.Protocol, &site.Address, &site.Latitude, &site.Longitude,
                          &site.Description})
        *text = CleanCddbField(*text);
    return site;
}

QString notInList(const QString& what, const QString& line) {
    return QStringLiteral("The CDDB server's %1 holds a line that does not belong there: \"%2\".")
        .arg(what, CleanCddbField(line).left(80));
}

}  // namespace

qsizetype CddbReplyLength(QByteArrayView data) {
    if (!plausibleStatusStart(data))
        return -1;
    const qsizetype statusEnd = data.indexOf('\n');
    if (statusEnd < 0)
        return data.size() > kMaxStatusLine ? -1 : 0;
    if (statusEnd < 3)
        return -1;
    if (data[1] != '1')  // no data lines follow
        return statusEnd + 1;
    for (qsizetype start = statusEnd + 1; start < data.size();) {
        const qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            return 0;
        const QByteArrayView line = data.sliced(start, end - start);
        if (line == "." || line == ".\r")
            return end + 1;
        start = end + 1;
    }
    return 0;
}

std::optional<CddbReply> ParseCddbReply(QByteArrayView data, QString* error) {
    const qsizetype length = CddbReplyLength(data);
    if (length < 0) {
        *error = QStringLiteral("The CDDB server sent something that is not a CDDB answer: \"%1\".")
                     .arg(PrintableExcerpt(data));
        return std::nullopt;
    }
    if (length == 0) {
        *error = QStringLiteral("The CDDB server's answer ended before it was complete.");
        return std::nullopt;
    }
    QStringList lines = decode(data.first(length)).split(QLatin1Char('\n'));
    lines.removeLast();  // after the final line end
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    CddbReply reply;
    reply.status = lines.takeFirst();
    reply.code = reply.status.left(3).toInt();
    if (!lines.isEmpty())
        lines.removeLast();  // the "." that ends the data
    for (QString& line : lines) {
        if (line.startsWith(QLatin1String("..")))
            line.remove(0, 1);
    }
    reply.lines = lines;
    return reply;
}

std::optional<QList<CddbMatch>> ParseQueryReply(const CddbReply& reply, QString* error) {
    QStringList lines;
    switch (reply.code) {
    case 202:
        return QList<CddbMatch>();
    case 200:
        lines = QStringList{statusText(reply)};
        break;
    case 210:
    case 211:
        lines = reply.lines;
        break;
    default:
        *error = UnexpectedReplyDescription(reply);
        return std::nullopt;
    }
    QList<CddbMatch> matches;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const auto match = parseMatch(line);
        if (!match) {
            *error = notInList(QStringLiteral("list of matches"), line);
            return std::nullopt;
        }
        matches.append(*match);
    }
    return matches;
}

std::optional<QStringList> ParseGenreReply(const CddbReply& reply, QString* error) {
    if (reply.code != 210) {
        *error = UnexpectedReplyDescription(reply);
        return std::nullopt;
    }
    QStringList genres;
    for (const QString& line : reply.lines) {
        const QString genre = CleanCddbField(line).trimmed();
        if (!genre.isEmpty())
            genres.append(genre);
    }
    return genres;
}

std::optional<QList<CddbSite>> ParseSitesReply(const CddbReply& reply, QString* error) {
    if (reply.code != 210) {
        *error = UnexpectedReplyDescription(reply);
        return std::nullopt;
    }
    QList<CddbSite> sites;
    for (const QString& line : reply.lines) {
        if (line.trimmed().isEmpty())
            continue;
        const auto site = parseSite(line);
        if (!site) {
            *error = notInList(QStringLiteral("site list"), line);
            return std::nullopt;
        }
        sites.append(*site);
    }
    return sites;
}

std::optional<CddbDisc> ParseReadReply(const CddbReply& reply, const CddbMatch& match, QString* error) {
    if (reply.code == 401) {
        *error = QStringLiteral("The CDDB server listed the disc %1 in \"%2\" but has no entry for it.")
                     .arg(match.discId, match.category);
        return std::nullopt;
    }
    if (reply.code != 210) {
        *error = UnexpectedReplyDescription(reply);
        return std::nullopt;
    }
    CddbDisc disc = ParseCddbRecord(reply.lines, match.category, match.discId);
    if (disc.FullTitle.isEmpty())
        disc.FullTitle = match.title;
    return disc;
}

QString UnexpectedReplyDescription(const CddbReply& reply) {
    return QStringLiteral("The CDDB server answered \"%1\".").arg(CleanCddbField(reply.status).left(200));
}

QString PrintableExcerpt(QByteArrayView bytes) {
    QString out;
    for (const char c : bytes.first(std::min<qsizetype>(bytes.size(), 40))) {
        const auto u = static_cast<unsigned char>(c);
        out += (u >= 0x20 && u < 0x7f) ? QChar(u) : QChar(u'?');
    }
    return out.trimmed();
}
