/*
 * Decides the bytes of every line the commands print. A terminal gets visible escapes for control
 * characters and kept file-name bytes; any other stream gets the bytes fileNameBytes returns for
 * the text.
 */
#include "cli/Output.h"

#include "core/files/FileNames.h"

#include <QStringList>
#include <unistd.h>

namespace {

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// A byte of a file name that is not UTF-8 (see FileNames).
bool isEscapedByte(char32_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// By UTF-16 units: a pair is one character, a lone surrogate a kept byte.
QString visible(const QString& text) {
    QString shown;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (QChar::isHighSurrogate(c) && at + 1 < text.size() && text[at + 1].isLowSurrogate())
            shown += text.mid(at++, 2);
        else if (c < 0x80 && isControl(c))
            shown += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else if (isControl(c))
            shown += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else if (isEscapedByte(c))
            shown += QStringLiteral("\\x%1").arg(uint(c - 0xDC00), 2, 16, QLatin1Char('0'));
        else
            shown += QChar(c);
    }
    return shown;
}

}  // namespace

QByteArray bytesFor(std::FILE* stream, const QString& text) {
    return isatty(fileno(stream)) ? visible(text).toUtf8() : fileNameBytes(text);
}

void printLine(std::FILE* stream, const QString& text) {
    const QByteArray bytes = bytesFor(stream, text) + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

void printText(std::FILE* stream, const QString& text) {
    // A text that ends in a line end leaves an empty last piece, so nothing follows the final
    // line. A text without a final line end has its tail written unterminated.
    QStringList lines = text.split(QLatin1Char('\n'));
    const QString last = lines.takeLast();  // after the last line end
    for (const QString& line : lines)
        printLine(stream, line);
    const QByteArray rest = bytesFor(stream, last);
    std::fwrite(rest.constData(), 1, std::size_t(rest.size()), stream);
}
