#pragma once

#include "support/Named.h"

#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace vantorel::test {

// The rows of an alert times editor as shown, in order (the rows a change replaced are hidden
// until they go).
inline QList<QWidget*> alertTimeRows(const QWidget* editor)
{
    QList<QWidget*> rows;
    for (QWidget* row : editor->findChildren<QWidget*>(QStringLiteral("timeRow"), Qt::FindDirectChildrenOnly))
        if (!row->isHidden()) rows.append(row);
    return rows;
}

inline QStringList alertTimeTexts(const QWidget* editor)
{
    QStringList texts;
    for (const QWidget* row : alertTimeRows(editor))
        texts.append(named<QLabel>(row, QStringLiteral("time"))->text());
    return texts;
}

// The remove button of the row of `minutes`, or null when no row shows it.
inline QToolButton* alertTimeRemoveButton(const QWidget* editor, qint64 minutes)
{
    for (const QWidget* row : alertTimeRows(editor))
        if (row->property("minutes").toLongLong() == minutes) return named<QToolButton>(row, QStringLiteral("remove"));
    return nullptr;
}

} // namespace vantorel::test
