/*
 * Captures the application's own log lines with a Qt message handler. The lines and the previous
 * handler live in file-scope state, so every LogCapture object shares one list.
 */
#include "support/LogCapture.h"

namespace vantorel::test {

namespace {

QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Messages in a category starting with "vantorel." are kept; any other goes on to the handler
    // that was installed before.
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    if (category.startsWith(u"vantorel."))
        g_lines.append(category + QStringLiteral(": ") + message);
    else if (g_previous)
        g_previous(type, context, message);
}

} // namespace

LogCapture::LogCapture()
{
    g_lines.clear();
    g_previous = qInstallMessageHandler(record);
    // Turns on warnings and criticals of the application's categories, which the test programs
    // otherwise keep off.
    QLoggingCategory::setFilterRules(QStringLiteral("vantorel.*.warning=true\nvantorel.*.critical=true"));
}

LogCapture::~LogCapture()
{
    // The silent rules come back before the earlier handler is put back.
    silenceApplication();
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    g_lines.clear();
}

const QStringList& LogCapture::lines() const { return g_lines; }

QStringList LogCapture::containing(const QString& text) const
{
    QStringList out;
    for (const QString& line : g_lines)
        if (line.contains(text)) out.append(line);
    return out;
}

void LogCapture::silenceApplication() { QLoggingCategory::setFilterRules(QStringLiteral("vantorel.*=false")); }

} // namespace vantorel::test
