// The rules pass of every tick: eligibility of each upcoming item, then the deliveries of all,
// with invitation-sized notes, ten exclusion rules and twenty excluded words that rarely match.
#include "engine/AlertRules.h"
#include "engine/OccurrenceTexts.h"
#include "engine/Text.h"

#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

// One fixed zone for building the dates and for every rule pass, so work hours and wall times come
// out the same on any machine.
const QTimeZone zone(QByteArrayLiteral("Europe/Berlin"));

// Appends copies of the paragraph, each with `seed * 31 + i` filled in, until the UTF-8 size
// reaches `bytes`, so the result overshoots by up to one paragraph; the em dash, accents and emoji
// take several bytes each, so there are fewer characters than bytes. A `bytes` of zero or less
// gives an empty string.
QString invitationNotes(qsizetype bytes, int seed)
{
    const QString paragraph = QStringLiteral(
        "Hi all, please find the agenda for our review below. Dial-in: +49 30 1234 5678, PIN 4471#.\n"
        "Join online: https://meet.example.com/abc-defg-%1 \u2014 or use the room system.\n"
        "1. Status of the Q3 deliverables (Zo\u00eb, Ren\u00e9)\n2. Budget follow-up \u00b7 r\u00e9sum\u00e9 "
        "of actions\n"
        "3. Open questions \U0001F4CB and any other business.\nThis invitation was sent from a calendar. "
        "Learn more about joining with the app or from a browser.\n\n");
    QString notes;
    notes.reserve(bytes + paragraph.size());
    for (int i = 0; notes.toUtf8().size() < bytes; ++i)
        notes += paragraph.arg(seed * 31 + i);
    return notes;
}

QList<AlertOccurrence> upcoming(qsizetype count, qsizetype notesBytes)
{
    // A few distinct invitation texts, shared the way copies of one series share theirs.
    QList<QString> notes;
    // Eight texts; item i takes `notes[i % 8]`, so each text is shared by one item in eight.
    for (int i = 0; i < 8; ++i)
        notes.append(invitationNotes(notesBytes, i));
    const TimePoint monday = *TimePoints::wallTime(QDate(2026, 12, 14), QTime(8, 0), zone);
    QList<AlertOccurrence> items;
    items.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        AlertOccurrence o;
        // Seven in ten items are calendar events, two are reminders and one is custom: for
        // example, i = 17 gives kind 7 and the id "reminder:R17".
        const int kind = int(i % 10);
        o.id = (kind < 7   ? QStringLiteral("apple:EV%1")
                : kind < 9 ? QStringLiteral("reminder:R%1")
                           : QStringLiteral("custom:C%1"))
                   .arg(i);
        o.title = QStringLiteral("Project sync %1 \u00b7 weekly review").arg(i);
        // Quarter-hour steps that repeat every 600 items, so the dates span 600 × 900 s = 150
        // hours from the Monday.
        o.date = monday + double(i % 600) * 900.0;
        o.source = QStringLiteral("Work");
        o.calendarID = QStringLiteral("cal-%1").arg(i % 5);
        o.location = QStringLiteral("Room %1, Building B").arg(i % 40);
        o.notes = CompactText::from(notes[i % notes.size()]);
        o.attendance = QStringLiteral("accepted");
        o.availability = QStringLiteral("busy");
        o.hasAlarms = true;
        o.joinURL = Url::parse(QStringLiteral("https://meet.example.com/abc-defg-%1").arg(i));
        items.append(std::move(o));
    }
    return items;
}

// Every gate is on, and the ten exclusion rules cover five comparisons over title, notes and
// location, with only "PRIVATE" case-sensitive. None of the patterns occurs in the generated
// titles, notes or locations, so every rule is tested in full and no item is excluded by one.
AlertRules userRules()
{
    using F = EventExclusionRule::Field;
    using C = EventExclusionRule::Comparison;
    const struct {
        F field;
        C comparison;
        const char* pattern;
        bool caseSensitive;
    } shapes[] {
        { F::title, C::contains, "Out of office", false },
        { F::title, C::equals, "Busy", false },
        { F::title, C::prefix, "[Hold]", false },
        { F::title, C::suffix, "(optional)", false },
        { F::title, C::wildcard, "*block ??:??*", false },
        { F::notes, C::contains, "do not alert", false },
        { F::notes, C::contains, "PRIVATE", true },
        { F::notes, C::wildcard, "*cancel*ed*", false },
        { F::location, C::equals, "Home", false },
        { F::location, C::wildcard, "Gym*", false },
    };
    AlertRules rules;
    rules.leadMinutes = { 0, 5, 10 };
    rules.reminderLeadMinutes = 5;
    rules.useWorkHours = true;
    rules.acceptedOnly = true;
    rules.conferenceOnly = true;
    QList<EventExclusionRule> list;
    for (const auto& s : shapes) {
        EventExclusionRule rule;
        rule.field = s.field;
        rule.comparison = s.comparison;
        rule.pattern = QString::fromUtf8(s.pattern);
        rule.caseSensitive = s.caseSensitive;
        list.append(rule);
    }
    rules.exclusionRules = list;
    QStringList words;
    // Twenty lines padded with spaces and joined by newlines; "excluded phrase" occurs nowhere in
    // the generated texts.
    for (int i = 0; i < 20; ++i)
        words << QStringLiteral("  excluded phrase %1 ").arg(i);
    rules.excludedKeywords = words.join(u'\n');
    return rules;
}

void setCounters(benchmark::State& state, qsizetype count)
{
    state.counters["occurrences"] = double(count);
    state.counters["notes_bytes"] = double(state.range(1));
    // An inverted, iteration-invariant rate turns time per round into time per occurrence: 10 ms
    // per round over 1,000 items reads as 10 µs.
    state.counters["per_occurrence"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void eligibility(benchmark::State& state)
{
    const QList<AlertOccurrence> items = upcoming(state.range(0), state.range(1));
    const AlertRules rules = userRules();
    for (auto _ : state) {
        qsizetype filtered = 0;
        for (const AlertOccurrence& o : items)
            filtered += rules.eligibilityReason(o, zone).has_value();
        benchmark::DoNotOptimize(filtered);
    }
    setCounters(state, items.size());
}

void deliveries(benchmark::State& state)
{
    const QList<AlertOccurrence> items = upcoming(state.range(0), state.range(1));
    const AlertRules rules = userRules();
    // Unlike eligibility, one call takes the whole list, so whatever it does across items is timed
    // as well.
    for (auto _ : state)
        benchmark::DoNotOptimize(rules.deliveries(items, zone));
    setCounters(state, items.size());
}

// Folding one note as the case-insensitive tests see it: whole, and as characters.
void foldNote(benchmark::State& state)
{
    const QString notes = invitationNotes(state.range(0), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(Text::caseFolded(notes));
    // Bytes are counted in UTF-8, the same measure `invitationNotes` used for the size.
    state.SetBytesProcessed(state.iterations() * notes.toUtf8().size());
}

void foldNoteCharacters(benchmark::State& state)
{
    const QString notes = invitationNotes(state.range(0), 1);
    // Only the size of the built characters is kept.
    for (auto _ : state)
        benchmark::DoNotOptimize(OccurrenceTexts::Characters(notes, false).size());
    state.SetBytesProcessed(state.iterations() * notes.toUtf8().size());
}

// Two item counts by three note sizes, six argument pairs in all, each reported in milliseconds.
void sizes(benchmark::internal::Benchmark* b)
{
    for (qint64 count : { 1000, 10000 })
        for (qint64 bytes : { 2048, 4096, 8192 })
            b->Args({ count, bytes });
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(eligibility)->Apply(sizes);
BENCHMARK(deliveries)->Apply(sizes);
BENCHMARK(foldNote)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(foldNoteCharacters)->Arg(4096)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
