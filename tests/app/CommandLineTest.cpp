/*
 * Checks the command-line parser, which turns an argument list into one alternative of the Command
 * variant (Launch, Help, Version, Resume, Pause, Remind or UsageError); each check reads the
 * chosen alternative and its fields back with std::holds_alternative and std::get. One test covers
 * lines that mean something, one covers lines refused with the exact message each gets, and one
 * checks that the help and version texts name what they must. The tests share no state.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

using namespace vantorel;
using namespace vantorel::CommandLine;

namespace {

// Splits on single spaces and drops empty pieces, so "pause  30" gives two words; quoting is not
// understood, which is why arguments holding spaces are written out as lists instead.
QStringList words(const char* line)
{
    return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
}

TEST(CommandLineTest, VerbsAndOptions)
{
    // An empty list launches the application with nothing to pass on.
    EXPECT_TRUE(std::holds_alternative<Launch>(parse({})));
    EXPECT_TRUE(std::holds_alternative<Help>(parse(words("--help"))));
    EXPECT_TRUE(std::holds_alternative<Help>(parse(words("-h"))));
    EXPECT_TRUE(std::holds_alternative<Version>(parse(words("--version"))));
    EXPECT_TRUE(std::holds_alternative<Resume>(parse(words("resume"))));

    const struct {
        const char* line;
        qint64 minutes;
    } pauses[] = {
        { "pause", 60 }, { "pause 30", 30 }, { "pause 1", 1 }, { "pause 1440", 1440 },
    };
    // A bare "pause" takes 60 minutes; 1 and 1440 are the bounds accepted, matched by the usage
    // errors below for 0 and 1441.
    for (const auto& row : pauses) {
        const Command command = parse(words(row.line));
        ASSERT_TRUE(std::holds_alternative<Pause>(command)) << row.line;
        EXPECT_EQ(std::get<Pause>(command).minutes, row.minutes) << row.line;
    }

    const struct {
        QStringList arguments;
        QString title;
        QString when;
    } reminders[] = {
        { { "remind", "Call the bank", "--at", "2030-01-02T09:00:00+01:00" }, "Call the bank", "2030-01-02T09:00:00+01:00" },
        { { "remind", "--at", "2030-01-02T09:00Z", "Stretch" }, "Stretch", "2030-01-02T09:00Z" },
        { { "remind", "--at=2030-01-02T09:00Z", "Stretch" }, "Stretch", "2030-01-02T09:00Z" },
        { { "remind", "--at", "2030-01-02T09:00Z", "--", "--not-an-option" }, "--not-an-option", "2030-01-02T09:00Z" },
    };
    // --at works before or after the title, as the next word or joined with "=", and "--" ends
    // options so a title starting with dashes is kept; `when` stays the text given, not a parsed
    // time.
    for (const auto& row : reminders) {
        const Command command = parse(row.arguments);
        ASSERT_TRUE(std::holds_alternative<Remind>(command)) << row.arguments.join(u' ').toStdString();
        EXPECT_EQ(std::get<Remind>(command).title, row.title);
        EXPECT_EQ(std::get<Remind>(command).when, row.when);
    }

    // A URL-like argument and toolkit options such as "-platform offscreen" are not verbs: they
    // make a Launch that carries them on unchanged.
    const Command redirect = parse({ QStringLiteral("vantorel://auth?state=s&code=c") });
    ASSERT_TRUE(std::holds_alternative<Launch>(redirect));
    EXPECT_EQ(std::get<Launch>(redirect).arguments, QStringList { QStringLiteral("vantorel://auth?state=s&code=c") });
    const Command toolkit = parse(words("-platform offscreen"));
    ASSERT_TRUE(std::holds_alternative<Launch>(toolkit));
    EXPECT_EQ(std::get<Launch>(toolkit).arguments, words("-platform offscreen"));
}

TEST(CommandLineTest, WhatMeansNothingIsAUsageError)
{
    struct Extra {
        QStringList arguments;
        QString message;
    };
    // Rows whose arguments or messages are built at run time, since the fixed table below holds
    // literal messages only.
    QList<Extra> extraRows;
    const struct {
        QStringList arguments;
        const char* message;
    } rows[] = {
        { words("--frobnicate"), "unknown option \"--frobnicate\"" },
        { words("-x"), "unknown option \"-x\"" },
        { words("--help now"), "--help takes no arguments" },
        { words("--version --help"), "--version takes no arguments" },
        { words("pause 10 20"), "pause takes at most one number of minutes" },
        { words("pause --for 10"), "pause takes at most one number of minutes" },
        { words("pause --quiet"), "unknown option \"--quiet\"" },
        { words("resume now"), "resume takes no arguments" },
        { words("remind"), "remind needs a title" },
        { words("remind Lunch"), "remind needs --at WHEN" },
        { words("remind Lunch --at"), "--at needs a date and time" },
        { words("remind Lunch --at 1 --at 2"), "--at is given twice" },
        { words("remind Lunch break --at 1"), "remind takes one title; quote a title of several words" },
        { { "remind", "  ", "--at", "2030-01-02T09:00Z" }, "remind needs a title" },
        { words("remind Lunch --at 1 --soon"), "unknown option \"--soon\"" },
        { words("paws"), "unknown command \"paws\"" },
        { words("vantorel://auth --frobnicate"), "unknown option \"--frobnicate\"" },
        { words("-platform"), "-platform needs a value" },
    };
    // A value that is not what the verb takes is named, with the form it takes.
    const QString minutesForm = QStringLiteral(": MINUTES is a whole number from 1 to 1440, such as \"pause 30\"");
    // Each value out of range or not a whole number, "99999999999" included, is quoted back with
    // the accepted form after it: {"pause","0"} gives pause "0": MINUTES is a whole number from 1
    // to 1440, such as "pause 30".
    for (const char* value : { "0", "1441", "-5", "99999999999", "half", "1.5", "abc" })
        extraRows.append({ { "pause", value }, QStringLiteral("pause \"%1\"").arg(QLatin1String(value)) + minutesForm });
    const QString whenForm = QStringLiteral(
        " is not a date and time: give WHEN as 2026-05-04T09:30:00+02:00 (a date, \"T\", a time, and Z or an offset from UTC)");
    // A time with no date, or with no Z or offset such as "2030-01-02T09:00", is refused with the
    // form WHEN takes.
    for (const char* value : { "15:30", "x", "2030-01-02T09:00", "tomorrow" })
        extraRows.append({ { "remind", "Test", "--at", value }, QStringLiteral("--at \"%1\"").arg(QLatin1String(value)) + whenForm });
    // A 201-character value ending in an escape character is quoted as its first 80 characters and
    // an ellipsis, so the escape is never echoed.
    extraRows.append({ { "pause", QString(200, u'9') + u'\x1b' },
        QStringLiteral("pause \"%1\u2026\"").arg(QString(80, u'9')) + minutesForm });
    for (const auto& row : extraRows) {
        const Command command = parse(row.arguments);
        ASSERT_TRUE(std::holds_alternative<UsageError>(command)) << row.arguments.join(u' ').toStdString();
        EXPECT_EQ(std::get<UsageError>(command).message, row.message);
    }
    for (const auto& row : rows) {
        const Command command = parse(row.arguments);
        ASSERT_TRUE(std::holds_alternative<UsageError>(command)) << row.arguments.join(u' ').toStdString();
        EXPECT_EQ(std::get<UsageError>(command).message, QString::fromUtf8(row.message));
    }
}

TEST(CommandLineTest, HelpListsTheVerbs)
{
    const QString help = helpText();
    // Each verb must appear in the help text with its argument form.
    for (const char* verb : { "pause [MINUTES]", "resume", "remind TITLE --at WHEN", "--help", "--version" })
        EXPECT_TRUE(help.contains(QLatin1String(verb))) << verb;
    // A pause ends on a whole minute, up to a minute past the span asked for: said where it is asked.
    EXPECT_TRUE(help.contains(QStringLiteral("to the first whole minute at or after that span")));
    // The version text starts with the program's name and a space.
    EXPECT_TRUE(versionText().startsWith(QStringLiteral("vantorel ")));
}

} // namespace
