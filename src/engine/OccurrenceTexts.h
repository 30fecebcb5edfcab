#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/EventExclusionRule.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <utility>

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
        : m_raw { occurrence.title, QString(), occurrence.location.value_or(QString()) }
        , m_notes(occurrence.notes)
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
    const QString& raw(Field field)
    {
        if (field == Field::notes && m_notes) m_raw[qsizetype(field)] = std::exchange(m_notes, std::nullopt)->text();
        return m_raw[qsizetype(field)];
    }

    std::array<QString, 3> m_raw; // by Field
    std::optional<CompactText> m_notes; // made into text when a test first reads the notes
    std::array<std::optional<QString>, 6> m_whole;
    std::array<std::optional<Characters>, 6> m_characters;
};

} // namespace vantorel
