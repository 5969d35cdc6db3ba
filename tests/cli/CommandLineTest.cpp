// sonvale-cli's own options and its commands' usage.
#include "core/Version.h"
#include "support/ToolRun.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

// The expected text is joined with SONVALE_VERSION by literal concatenation, so the output must be
// exactly this one line with its trailing newline and nothing else.
TEST(CommandLine, VersionIsTheProjectsVersion) {
    QTemporaryDir home;
    const ToolRun r = runCli({"--version"}, home.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.outText(), QStringLiteral("sonvale-cli " SONVALE_VERSION "\n"));
}

TEST(CommandLine, HelpListsEveryCommand) {
    QTemporaryDir home;
    const ToolRun r = runCli({"--help"}, home.path());
    EXPECT_EQ(r.exitCode, 0);
    // Each name must appear as "\n  name ", at the start of a line after two spaces and followed
    // by a space. A name that turns up only inside a description or another word does not count.
    for (const char* command : {"drives", "toc", "rip", "cddb", "convert", "mpeginfo", "tag"})
        EXPECT_TRUE(r.outText().contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command)))) << command;
    EXPECT_TRUE(r.outText().contains("--version"));
}

TEST(CommandLine, ACommandsHelpListsItsOptions) {
    QTemporaryDir home;
    const ToolRun r = runCli({"rip", "--help"}, home.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.outText().contains("sonvale-cli [options] rip [IMAGE]")) << r.outText().toStdString();
    for (const char* option : {"--drive", "--format", "--bitrate", "--quality", "--channels", "--rate", "--tracks",
                               "--jitter", "--out"})
        EXPECT_TRUE(r.outText().contains(QLatin1String(option))) << option;
}

// Exit code 2 marks a usage error, apart from the 1 other tests expect for failures at run time.
// With no command the message names the COMMAND placeholder, while an unknown one gets its own
// prefixed line.
TEST(CommandLine, NoOrAnUnknownCommandIsAUsageError) {
    QTemporaryDir home;
    const ToolRun none = runCli({}, home.path());
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains("COMMAND")) << none.err.toStdString();
    const ToolRun unknown = runCli({"frobnicate"}, home.path());
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.startsWith("sonvale-cli: unknown command")) << unknown.err.toStdString();
}

}  // namespace
