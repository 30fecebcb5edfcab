#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/EventExclusionRule.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace vantorel {

// An occurrence's title, notes and location in the forms the exclusion tests compare, each made
// at most once however many rules and words look at it. Absent notes or location are empty.
// Holds its own (shared) copies of the texts, so it may be kept for as long as the item stays.
class OccurrenceTexts {
public:
    using Field = EventExclusionRule::Field;

    // A text as user-perceived characters, each normalised on its own.
    class Characters {
    public:
        Characters(const QString& text, bool caseSensitive);
        qsizetype size() const { return m_ends.size(); }
        QStringView at(qsizetype i) const
        {
            const qsizetype start = i == 0 ? 0 : m_ends[i - 1];
            return QStringView(m_buffer).sliced(start, m_ends[i] - start);
        }
        bool same(qsizetype i, const Characters& other, qsizetype j) const
        {
            const QStringView a = at(i);
            const QStringView b = other.at(j);
            return a.size() == b.size() && (a.size() == 1 ? a[0] == b[0] : a == b);
        }

    private:
        void appendSegmented(QStringView stretch, bool caseSensitive);
        void appendNormalized(QStringView character, bool caseSensitive);
        QString m_buffer;
        QList<qsizetype> m_ends;
    };

    explicit OccurrenceTexts(const AlertOccurrence& occurrence)
        : m_raw { occurrence.title, occurrence.notes.value_or(QString()), occurrence.location.value_or(QString()) }
    {
    }

    // Case folded unless case-sensitive, then composed (NFC): canonically equivalent texts are equal.
    static QString normalized(const QString& text, bool caseSensitive);

    const QString& whole(Field field, bool caseSensitive);
    const Characters& characters(Field field, bool caseSensitive);


private:
    static qsizetype slot(Field field, bool caseSensitive)
    {
        return qsizetype(field) * 2 + (caseSensitive ? 1 : 0);
    }
    const QString& raw(Field field) const { return m_raw[qsizetype(field)]; }

    std::array<QString, 3> m_raw; // by Field
    std::array<std::optional<QString>, 6> m_whole;
    std::array<std::optional<Characters>, 6> m_characters;
};

} // namespace vantorel
