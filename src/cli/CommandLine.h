#pragma once
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// What sonvale-cli's commands end with.
enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

// Prints "sonvale-cli: <text>" as one line on stderr and returns code.
int failWith(int code, const QString& text);

// A progress line on stderr, rewritten in place while stderr is a terminal
// (nothing is shown otherwise). end() finishes it before other output.
class ProgressLine {
public:
    void show(const QString& text);
    void end();

private:
    bool open_ = false;
};

// The command line of one command ("sonvale-cli rip ..."): its options and
// operands, read by QCommandLineParser. Options may come before or after the
// operands; "--help" shows the command's usage.
class CommandLine {
public:
    // operandsSyntax: how the operands read in the usage ("[IMAGE]", "FILE...").
    CommandLine(const QString& command, const QString& operandsSyntax, const QString& description);

    // Adds an option that takes a value named valueName.
    void addValueOption(const QString& name, const QString& valueName, const QString& description);
    // Adds an option that takes no value.
    void addFlagOption(const QString& name, const QString& description);

    // Reads the arguments after the command name. False when the command is
    // to end at once: *exitCode is then UsageError (the parser's complaint
    // was printed) or Success (the usage was printed for --help).
    bool parse(const QStringList& args, int* exitCode);

    QStringList operands() const;
    bool isSet(const QString& name) const { return parser_.isSet(name); }
    QString value(const QString& name) const { return parser_.value(name); }
    // Every value of an option given more than once, in order.
    QStringList values(const QString& name) const { return parser_.values(name); }
    // The usage, as --help shows it.
    QString helpText() const { return parser_.helpText(); }

private:
    QString command_;
    QCommandLineParser parser_;
    QCommandLineOption help_;
};
