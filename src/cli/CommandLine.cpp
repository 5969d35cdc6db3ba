/*
 * Wraps QCommandLineParser for one subcommand and supplies shared error and progress output. A
 * command builds a CommandLine, adds its options and calls parse(); only after that does it read
 * operands and values.
 */
#include "cli/CommandLine.h"

#include "cli/Output.h"

#include <cstdio>
#include <unistd.h>

int failWith(int code, const QString& text) {
    printLine(stderr, QStringLiteral("sonvale-cli: ") + text);
    return code;
}

void ProgressLine::show(const QString& text) {
    if (!isatty(STDERR_FILENO))
        return;
    // The leading carriage return goes back to the start of the line, so each call overwrites the
    // previous text; open_ records that a line end is still owed.
    std::fprintf(stderr, "\r%s", bytesFor(stderr, text).constData());
    std::fflush(stderr);
    open_ = true;
}

// Prints a line end only when show() drew something, so repeated calls, or calls when stderr is
// not a terminal, print nothing.
void ProgressLine::end() {
    if (open_)
        std::fprintf(stderr, "\n");
    open_ = false;
}

CommandLine::CommandLine(const QString& command, const QString& operandsSyntax, const QString& description)
    : command_(command), help_({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help.")) {
    parser_.setApplicationDescription(description);
    parser_.addOption(help_);
    // The command's name stands first in the usage line, then its operands.
    parser_.addPositionalArgument(command, QString(), command + (operandsSyntax.isEmpty() ? QString() : QStringLiteral(" ") + operandsSyntax));
}

void CommandLine::addValueOption(const QString& name, const QString& valueName, const QString& description) {
    parser_.addOption(QCommandLineOption(name, description, valueName));
}

void CommandLine::addFlagOption(const QString& name, const QString& description) {
    parser_.addOption(QCommandLineOption(name, description));
}

bool CommandLine::parse(const QStringList& args, int* exitCode) {
    // QCommandLineParser takes the first element as the program name, so that name and the command
    // are put in front. The command then becomes positional argument 0, which operands() drops
    // with mid(1).
    if (!parser_.parse(QStringList{QStringLiteral("sonvale-cli"), command_} + args)) {
        *exitCode = failWith(UsageError, parser_.errorText());
        return false;
    }
    if (parser_.isSet(help_)) {
        printText(stdout, parser_.helpText());
        *exitCode = Success;
        return false;
    }
    return true;
}

QStringList CommandLine::operands() const { return parser_.positionalArguments().mid(1); }
