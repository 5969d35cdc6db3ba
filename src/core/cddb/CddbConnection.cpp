#include "core/cddb/CddbConnection.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qsizetype kMaxHttpHeaderBytes = 16 * 1024;
const QByteArray kQueryPath = "/~cddb/cddb.cgi";
const QByteArray kSubmitPath = "/~cddb/submit.cgi";
constexpr int kProtocolLevel = 6;

QString serverText(const CddbEndpoint& server) { return QStringLiteral("%1 port %2").arg(server.host).arg(server.port); }

QString secondsText(std::chrono::milliseconds timeout) {
    const QString number = QString::number(timeout.count() / 1000.0);
    return number + (timeout.count() == 1000 ? QStringLiteral(" second") : QStringLiteral(" seconds"));
}

// A TCP connection with one deadline for everything done on it.
class Link {
public:
    explicit Link(const CddbEndpoint& server)
        : server_(server),
          deadline_(server.deadline.isForever() ? QDeadlineTimer(server.timeout.count()) : server.deadline) {}
    ~Link() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool open(QString* error);
    bool send(const QByteArray& bytes, QString* error);
    // Appends what arrives to buffer(). False at the end of the stream
    // (*error empty) or on a failure (*error set).
    bool receive(QString* error);
    QByteArray& buffer() { return buffer_; }

    // Reads until buffer() holds a complete reply from `from` on, and takes
    // it (and what came before it) out of the buffer.
    std::optional<CddbReply> readReply(qsizetype from, QString* error);

    QString timeoutText() const {
        return QStringLiteral("The CDDB server %1 did not answer within %2.")
            .arg(serverText(server_), secondsText(server_.timeout));
    }
    QString cutShortText() const {
        return QStringLiteral("The CDDB server %1 closed the connection before its answer was complete.")
            .arg(serverText(server_));
    }

private:
    bool wait(short events, QString* error);
    bool connectTo(const addrinfo& address, int* failure);

    const CddbEndpoint& server_;
    QDeadlineTimer deadline_;
    int fd_ = -1;
    qsizetype received_ = 0;
    QByteArray buffer_;
};

bool Link::wait(short events, QString* error) {
    for (;;) {
        const qint64 remaining = deadline_.remainingTime();
        if (remaining == 0) {
            *error = timeoutText();
            return false;
        }
        pollfd p{fd_, events, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<qint64>(remaining, 60000)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR) {
            *error = QStringLiteral("Waiting for the CDDB server %1 failed: %2.")
                         .arg(serverText(server_), QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
}

bool Link::connectTo(const addrinfo& address, int* failure) {
    fd_ = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd_ < 0) {
        *failure = errno;
        return false;
    }
    if (::connect(fd_, address.ai_addr, address.ai_addrlen) == 0)
        return true;
    if (errno == EINPROGRESS) {
        QString ignored;
        if (wait(POLLOUT, &ignored)) {
            int status = 0;
            socklen_t size = sizeof status;
            if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &status, &size) == 0 && status == 0)
                return true;
            *failure = status;
        } else {
            *failure = ETIMEDOUT;
        }
    } else {
        *failure = errno;
    }
    ::close(fd_);
    fd_ = -1;
    return false;
}

bool Link::open(QString* error) {
    static const QRegularExpression plainHost(QStringLiteral("^[^\\s/?#@]+$"));
    if (!plainHost.match(server_.host).hasMatch()) {
        *error = server_.host.isEmpty()
                     ? QStringLiteral("No CDDB server is set.")
                     : QStringLiteral("\"%1\" is not the name of a CDDB server.").arg(server_.host.left(80));
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = QUrl::toAce(server_.host);
    const int lookup = ::getaddrinfo(host.isEmpty() ? server_.host.toUtf8().constData() : host.constData(),
                                     QByteArray::number(server_.port).constData(), &hints, &found);
    if (lookup != 0) {
        *error = QStringLiteral("The CDDB server \"%1\" could not be found (%2).")
                     .arg(server_.host, QString::fromLocal8Bit(gai_strerror(lookup)));
        return false;
    }
    int failure = 0;
    for (const addrinfo* a = found; a && fd_ < 0 && deadline_.remainingTime() != 0; a = a->ai_next)
        connectTo(*a, &failure);
    ::freeaddrinfo(found);
    if (fd_ >= 0)
        return true;
    if (failure == ETIMEDOUT || deadline_.hasExpired())
        *error = timeoutText();
    else if (failure == ECONNREFUSED)
        *error = QStringLiteral("The CDDB server %1 refused the connection.").arg(serverText(server_));
    else
        *error = QStringLiteral("The CDDB server %1 could not be reached: %2.")
                     .arg(serverText(server_), QString::fromLocal8Bit(std::strerror(failure)));
    return false;
}

bool Link::send(const QByteArray& bytes, QString* error) {
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd_, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!wait(POLLOUT, error))
                return false;
        } else {
            *error = QStringLiteral("The connection to the CDDB server %1 broke while sending: %2.")
                         .arg(serverText(server_), QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return true;
}

bool Link::receive(QString* error) {
    for (;;) {
        if (!wait(POLLIN, error))
            return false;
        char chunk[65536];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            received_ += n;
            if (received_ > CddbConnection::kMaxCddbReplyBytes + kMaxHttpHeaderBytes) {
                *error = QStringLiteral("The CDDB server %1 sent more than %2 KB; its answer was not read.")
                             .arg(serverText(server_))
                             .arg(CddbConnection::kMaxCddbReplyBytes / 1024);
                return false;
            }
            buffer_.append(chunk, n);
            return true;
        }
        if (n == 0) {
            error->clear();
            return false;
        }
        if (errno == ECONNRESET) {
            *error = cutShortText();
            return false;
        }
        if (errno != EAGAIN && errno != EINTR) {
            *error = QStringLiteral("Reading from the CDDB server %1 failed: %2.")
                         .arg(serverText(server_), QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
}

std::optional<CddbReply> Link::readReply(qsizetype from, QString* error) {
    for (;;) {
        const QByteArrayView data = QByteArrayView(buffer_).sliced(from);
        const qsizetype length = CddbReplyLength(data);
        if (length != 0) {
            auto reply = ParseCddbReply(data, error);
            buffer_.remove(0, from + std::max<qsizetype>(length, 0));
            return reply;
        }
        if (!receive(error)) {
            if (error->isEmpty())
                *error = cutShortText();
            return std::nullopt;
        }
    }
}

QByteArray percentEncodedWords(const QStringList& words) {
    QByteArrayList encoded;
    for (const QString& word : words)
        encoded.append(QUrl::toPercentEncoding(word));
    return encoded.join('+');
}

QByteArray helloWords(const CddbEndpoint& server) {
    return percentEncodedWords({server.user, server.userHost, CddbClientName, CddbClientVersion});
}

QByteArray hostHeader(const CddbEndpoint& server) {
    QByteArray host = QUrl::toAce(server.host);
    if (host.isEmpty())
        host = server.host.toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    return server.port == 80 ? host : host + ':' + QByteArray::number(server.port);
}

QByteArray httpHead(const CddbEndpoint& server, const QByteArray& requestLine) {
    return requestLine + " HTTP/1.0\r\nHost: " + hostHeader(server) + "\r\nUser-Agent: " +
           CddbClientName.toUtf8() + '/' + CddbClientVersion.toUtf8() +
           "\r\nAccept: text/plain\r\nConnection: close\r\n";
}

// The HTTP answer's status and headers, then the CDDB reply in its body.
std::optional<CddbReply> readHttpReply(Link& link, QString* error) {
    static const QRegularExpression statusLine(QStringLiteral("^HTTP/\\d\\.\\d\\s+(\\d{3})\\b"));
    QByteArray& data = link.buffer();
    qsizetype bodyStart = -1;
    while (bodyStart < 0) {
        if (data.size() >= 5 && !data.startsWith("HTTP/")) {
            *error = QStringLiteral("The CDDB server sent something that is not an HTTP answer: \"%1\".")
                         .arg(PrintableExcerpt(data));
            return std::nullopt;
        }
        const qsizetype crlf = data.indexOf("\r\n\r\n");
        const qsizetype lf = data.indexOf("\n\n");
        if (crlf >= 0 || lf >= 0)
            bodyStart = (crlf >= 0 && (lf < 0 || crlf < lf)) ? crlf + 4 : lf + 2;
        else if (data.size() > kMaxHttpHeaderBytes) {
            *error = QStringLiteral("The CDDB server's HTTP header does not end.");
            return std::nullopt;
        } else if (!link.receive(error)) {
            if (error->isEmpty())
                *error = link.cutShortText();
            return std::nullopt;
        }
    }
    const QString head = QString::fromLatin1(data.first(bodyStart));
    const QString firstLine = head.section(QLatin1Char('\n'), 0, 0).trimmed();
    const auto status = statusLine.match(firstLine);
    if (!status.hasMatch()) {
        *error = QStringLiteral("The CDDB server sent something that is not an HTTP answer: \"%1\".")
                     .arg(PrintableExcerpt(data));
        return std::nullopt;
    }
    if (status.captured(1) != QLatin1String("200")) {
        *error = QStringLiteral("The CDDB server answered \"%1\".").arg(PrintableExcerpt(firstLine.toLatin1()));
        return std::nullopt;
    }
    static const QRegularExpression chunked(QStringLiteral("^transfer-encoding:\\s*chunked"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::MultilineOption);
    if (chunked.match(head).hasMatch()) {
        *error = QStringLiteral("The CDDB server sent its answer in HTTP chunks, which CDDB over HTTP/1.0 does not use.");
        return std::nullopt;
    }
    return link.readReply(bodyStart, error);
}

std::optional<CddbReply> httpCommand(const CddbEndpoint& server, const QString& command, QString* error) {
    Link link(server);
    if (!link.open(error))
        return std::nullopt;
    const QByteArray target = kQueryPath + "?cmd=" + percentEncodedWords(command.split(QLatin1Char(' '))) +
                              "&hello=" + helloWords(server) + "&proto=" + QByteArray::number(kProtocolLevel);
    if (!link.send(httpHead(server, "GET " + target) + "\r\n", error))
        return std::nullopt;
    return readHttpReply(link, error);
}

// One exchange of the line protocol: sends the line, reads the reply and
// checks its code against those that let the conversation go on.
std::optional<CddbReply> exchange(Link& link, const QByteArray& line, std::initializer_list<int> accepted,
                                  const QString& refusal, QString* error) {
    if (!line.isEmpty() && !link.send(line + "\r\n", error))
        return std::nullopt;
    auto reply = link.readReply(0, error);
    if (reply && accepted.size() > 0 && std::find(accepted.begin(), accepted.end(), reply->code) == accepted.end()) {
        *error = refusal.arg(UnexpectedReplyDescription(*reply));
        return std::nullopt;
    }
    return reply;
}

std::optional<CddbReply> cddbpCommand(const CddbEndpoint& server, const QString& command, QString* error) {
    Link link(server);
    if (!link.open(error))
        return std::nullopt;
    const QString refused = QStringLiteral("The CDDB server %1 refused the connection. %2").arg(serverText(server));
    const QByteArray hello =
        QStringList{QStringLiteral("cddb hello"), server.user, server.userHost, CddbClientName, CddbClientVersion}
            .join(QLatin1Char(' '))
            .toUtf8();
    const QByteArray proto = "proto " + QByteArray::number(kProtocolLevel);
    if (!exchange(link, {}, {200, 201}, refused, error) || !exchange(link, hello, {200, 402}, refused, error) ||
        !exchange(link, proto, {200, 201, 502}, refused, error))
        return std::nullopt;
    auto reply = exchange(link, command.toUtf8(), {}, {}, error);
    if (reply) {
        QString ignored;
        link.send("quit\r\n", &ignored);
    }
    return reply;
}

}  // namespace

bool IsCddbpPort(int port) { return port == 8880 || port == 888; }

namespace CddbConnection {

std::optional<CddbReply> Command(const CddbEndpoint& server, const QString& command, QString* error) {
    return server.cddbp ? cddbpCommand(server, command, error) : httpCommand(server, command, error);
}

std::optional<CddbReply> Submit(const CddbEndpoint& server, const QList<QPair<QByteArray, QByteArray>>& headers,
                                const QByteArray& body, QString* error) {
    QByteArray request = httpHead(server, "POST " + kSubmitPath);
    for (const auto& [name, value] : headers) {
        if (value.contains('\r') || value.contains('\n')) {
            *error = QStringLiteral("The submission's %1 cannot be sent: it holds a line break.")
                         .arg(QString::fromLatin1(name));
            return std::nullopt;
        }
        request += name + ": " + value + "\r\n";
    }
    request += "Content-Type: text/plain; charset=UTF-8\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    Link link(server);
    if (!link.open(error) || !link.send(request, error))
        return std::nullopt;
    return readHttpReply(link, error);
}

}  // namespace CddbConnection
