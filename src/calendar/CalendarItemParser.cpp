#include "calendar/CalendarItemParser.h"

#include "calendar/ContentLines.h"

#include "platform/CalendarStore.h"

#include <QHash>
#include <QLocale>
#include <QRandomGenerator>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <libical/ical.h>
#include <memory>

namespace vantorel::CalendarItemParser {

namespace {

struct ComponentDeleter {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

std::optional<QString> text(const char* value)
{
    if (!value || !*value) return std::nullopt;
    return QString::fromUtf8(value); // invalid UTF-8 becomes U+FFFD, the rest is kept
}

class EntryReader {
public:
    // `pastBound` names the line that stands for an entry's values left out past a bound.
    EntryReader(CalendarTimeZones& zones, const QHash<QByteArray, icalcomponent*>& definitions,
        const QSet<QString>& userAddresses, const QByteArray& pastBound = {})
        : m_zones(zones)
        , m_definitions(definitions)
        , m_user(userAddresses)
        , m_pastBound(pastBound)
    {
    }

    std::optional<ItemTime> time(icalproperty* property) const
    {
        icalvalue* value = icalproperty_get_value(property);
        if (!value) return std::nullopt;
        switch (icalvalue_isa(value)) {
        case ICAL_DATETIME_VALUE:
            return time(icalvalue_get_datetime(value), property);
        case ICAL_DATE_VALUE:
            return time(icalvalue_get_date(value), property);
        case ICAL_DATETIMEPERIOD_VALUE: {
            const icaldatetimeperiodtype p = icalvalue_get_datetimeperiod(value);
            return time(icaltime_is_null_time(p.time) ? p.period.start : p.time, property);
        }
        case ICAL_PERIOD_VALUE:
            return time(icalvalue_get_period(value).start, property);
        default:
            return std::nullopt;
        }
    }

    // The period an extra date names, if it names one.
    std::optional<ItemPeriod> period(icalproperty* property) const
    {
        icalvalue* value = icalproperty_get_value(property);
        if (!value) return std::nullopt;
        icalperiodtype p;
        if (icalvalue_isa(value) == ICAL_PERIOD_VALUE) {
            p = icalvalue_get_period(value);
        } else if (icalvalue_isa(value) == ICAL_DATETIMEPERIOD_VALUE) {
            const icaldatetimeperiodtype d = icalvalue_get_datetimeperiod(value);
            if (!icaltime_is_null_time(d.time)) return std::nullopt;
            p = d.period;
        } else {
            return std::nullopt;
        }
        auto start = time(p.start, property);
        if (!start || start->isDate) return std::nullopt;
        ItemPeriod out { *start, std::nullopt, 0 };
        if (!icaltime_is_null_time(p.end)) {
            out.end = time(p.end, property);
            if (!out.end) return std::nullopt;
        } else if (!icaldurationtype_is_bad_duration(p.duration)) {
            out.seconds = std::max(0, icaldurationtype_as_int(p.duration));
        }
        return out;
    }

    // The names of zones read as floating, for the caller to report.
    QList<QByteArray>& unknownZones() const { return m_unknown; }
    // The bound the entry read last passed, if it passed one.
    std::optional<Overflow> takeOverflow() const { return std::exchange(m_overflow, std::nullopt); }

    CalendarEntry read(icalcomponent* c) const
    {
        CalendarEntry e;
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
            switch (icalproperty_isa(p)) {
            case ICAL_SUMMARY_PROPERTY:
                if (!e.summary) e.summary = text(icalproperty_get_summary(p));
                break;
            case ICAL_LOCATION_PROPERTY:
                if (!e.location) e.location = text(icalproperty_get_location(p));
                break;
            case ICAL_DESCRIPTION_PROPERTY:
                if (!e.description) {
                    // Kept as UTF-8 until the text is made: the same text as decoding it now.
                    const char* value = icalproperty_get_description(p);
                    if (value && *value) e.description = CompactText::plain(QByteArray(value));
                }
                break;
            case ICAL_URL_PROPERTY:
                if (!e.url) {
                    if (auto t = text(icalproperty_get_url(p))) e.url = Url::parse(t->trimmed());
                }
                break;
            case ICAL_DTSTART_PROPERTY:
                if (!e.start) e.start = time(p);
                break;
            case ICAL_DTEND_PROPERTY:
                if (!e.end) e.end = time(p);
                break;
            case ICAL_DUE_PROPERTY:
                if (!e.due) e.due = time(p);
                break;
            case ICAL_RECURRENCEID_PROPERTY:
                if (!e.recurrenceId) {
                    e.recurrenceId = time(p);
                    icalparameter* range = icalproperty_get_first_parameter(p, ICAL_RANGE_PARAMETER);
                    e.thisAndFuture = range && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
                }
                break;
            case ICAL_SEQUENCE_PROPERTY:
                e.sequence = icalproperty_get_sequence(p);
                break;
            case ICAL_DTSTAMP_PROPERTY:
            case ICAL_LASTMODIFIED_PROPERTY: {
                icalvalue* v = icalproperty_get_value(p);
                if (v && icalvalue_isa(v) == ICAL_DATETIME_VALUE) {
                    const icaltimetype t = icalvalue_get_datetime(v);
                    if (!icaltime_is_null_time(t) && !t.is_date) {
                        // Written in UTC; a time without a zone is read as UTC too.
                        const qint64 seconds = qint64(icaltime_as_timet_with_zone(t, nullptr));
                        e.stamp = std::max(e.stamp, seconds);
                    }
                }
                break;
            }
            case ICAL_DURATION_PROPERTY:
                if (!e.durationSeconds) {
                    const icaldurationtype d = icalproperty_get_duration(p);
                    if (!icaldurationtype_is_bad_duration(d))
                        e.durationSeconds = std::max(0, icaldurationtype_as_int(d));
                }
                break;
            case ICAL_RRULE_PROPERTY:
                if (e.rule.isEmpty()) {
                    if (const char* rule = icalproperty_get_value_as_string(p)) {
                        const QByteArray text(rule);
                        if (text.size() > maximumRuleBytes)
                            m_overflow = Overflow::rule;
                        else
                            e.rule = text;
                    }
                }
                break;
            case ICAL_RDATE_PROPERTY:
                if (e.extraDates.size() + e.extraPeriods.size() >= maximumExtraDates) {
                    m_overflow = Overflow::extraDates;
                    break;
                }
                if (auto period = this->period(p))
                    e.extraPeriods.append(*period);
                else if (auto t = time(p))
                    e.extraDates.append(*t);
                break;
            case ICAL_EXDATE_PROPERTY:
                if (auto t = time(p)) {
                    if (e.excludedDates.size() >= maximumExcludedDates)
                        m_overflow = Overflow::excludedDates;
                    else
                        e.excludedDates.append(*t);
                }
                break;
            case ICAL_STATUS_PROPERTY:
                switch (icalproperty_get_status(p)) {
                case ICAL_STATUS_CONFIRMED:
                    e.status = EventStatus::confirmed;
                    break;
                case ICAL_STATUS_TENTATIVE:
                    e.status = EventStatus::tentative;
                    break;
                case ICAL_STATUS_CANCELLED:
                    e.status = EventStatus::cancelled;
                    e.cancelled = true;
                    break;
                case ICAL_STATUS_COMPLETED:
                    e.completed = true;
                    break;
                default:
                    break;
                }
                break;
            case ICAL_COMPLETED_PROPERTY:
                e.completed = true;
                break;
            case ICAL_TRANSP_PROPERTY:
                e.availability = icalproperty_get_transp(p) == ICAL_TRANSP_TRANSPARENT
                    ? EventAvailability::free
                    : EventAvailability::busy;
                break;
            case ICAL_ORGANIZER_PROPERTY:
                if (isUser(icalproperty_get_organizer(p))) e.organizerIsCurrentUser = true;
                break;
            case ICAL_ATTENDEE_PROPERTY:
                if (isUser(icalproperty_get_attendee(p))) e.currentUserStatuses.append(participation(p));
                break;
            case ICAL_X_PROPERTY:
                if (const char* name = icalproperty_get_x_name(p);
                    name && !m_pastBound.isEmpty() && m_pastBound == name) {
                    const char* value = icalproperty_get_x(p);
                    m_overflow = value && std::strcmp(value, "RDATE") == 0 ? Overflow::extraDates
                                                                           : Overflow::excludedDates;
                }
                break;
            default:
                break;
            }
        }
        e.hasAlarms = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT) != nullptr;
        return e;
    }

private:
    std::optional<ItemTime> time(icaltimetype t, icalproperty* property) const
    {
        if (icaltime_is_null_time(t)) return std::nullopt;
        ItemTime result;
        result.date = QDate(t.year, t.month, t.day);
        result.isDate = t.is_date != 0;
        result.time = result.isDate ? QTime(0, 0) : QTime(t.hour, t.minute, std::min(t.second, 59));
        if (!result.date.isValid() || !result.time.isValid()) return std::nullopt;
        if (result.isDate) return result;
        if (icaltime_is_utc(t)) {
            result.zone = m_zones.utc();
        } else if (icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER)) {
            const char* name = icalparameter_get_tzid(tzid);
            const QByteArray key = name ? QByteArray(name) : QByteArray();
            result.zone = m_zones.zone(key, m_definitions.value(key));
            // Neither the system nor the file knows it: floating, as its writer most likely meant.
            if (!result.zone && !m_unknown.contains(key) && m_unknown.size() < 16) m_unknown.append(key);
        }
        return result;
    }

    bool isUser(const char* address) const
    {
        return address && !m_user.isEmpty() && m_user.contains(normalizedAddress(QString::fromUtf8(address)));
    }

    static ParticipantStatus participation(icalproperty* attendee)
    {
        icalparameter* p = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
        if (!p) return ParticipantStatus::pending; // the default participation is NEEDS-ACTION
        switch (icalparameter_get_partstat(p)) {
        case ICAL_PARTSTAT_NEEDSACTION:
            return ParticipantStatus::pending;
        case ICAL_PARTSTAT_ACCEPTED:
            return ParticipantStatus::accepted;
        case ICAL_PARTSTAT_DECLINED:
            return ParticipantStatus::declined;
        case ICAL_PARTSTAT_TENTATIVE:
            return ParticipantStatus::tentative;
        case ICAL_PARTSTAT_DELEGATED:
            return ParticipantStatus::delegated;
        case ICAL_PARTSTAT_COMPLETED:
            return ParticipantStatus::completed;
        case ICAL_PARTSTAT_INPROCESS:
            return ParticipantStatus::inProcess;
        default:
            return ParticipantStatus::unknown;
        }
    }

    CalendarTimeZones& m_zones;
    const QHash<QByteArray, icalcomponent*>& m_definitions;
    const QSet<QString>& m_user;
    const QByteArray m_pastBound;
    mutable QList<QByteArray> m_unknown;
    mutable std::optional<Overflow> m_overflow;
};

// The VCALENDARs of the parsed text: the root itself, or each calendar of a file holding several.
// None when the text holds anything else at its top.
QList<icalcomponent*> calendarsOf(icalcomponent* root)
{
    const icalcomponent_kind kind = icalcomponent_isa(root);
    if (kind == ICAL_VCALENDAR_COMPONENT) return { root };
    if (kind != ICAL_XROOT_COMPONENT) return {};
    QList<icalcomponent*> found;
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT)) {
        if (icalcomponent_isa(c) != ICAL_VCALENDAR_COMPONENT) return {};
        found.append(c);
    }
    return found;
}

// The items of some components, in the order their first entries stand: one per UID (each
// entry without a UID is an item of its own), of the kind its first entry has.
class ItemGatherer {
public:
    explicit ItemGatherer(const EntryReader& reader)
        : m_reader(reader)
    {
    }

    void add(icalcomponent* c)
    {
        const icalcomponent_kind kind = icalcomponent_isa(c);
        if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT) return;
        const char* uidText = nullptr;
        if (icalproperty* uid = icalcomponent_get_first_property(c, ICAL_UID_PROPERTY))
            uidText = icalproperty_get_uid(uid);
        const QString uid = uidText ? QString::fromUtf8(uidText) : QString();
        const auto known = uid.isEmpty() ? m_byUid.cend() : m_byUid.constFind(uid);
        if (known == m_byUid.cend()) {
            CalendarItemRecord record;
            record.isTodo = kind == ICAL_VTODO_COMPONENT;
            record.uid = uid;
            if (!uid.isEmpty()) m_byUid.insert(uid, items.size());
            items.append(std::move(record));
            items.back().add(m_reader.read(c));
            noteOverflow(items.size() - 1);
            return;
        }
        CalendarItemRecord& record = items[*known];
        if ((kind == ICAL_VTODO_COMPONENT) != record.isTodo) return;
        record.add(m_reader.read(c));
        noteOverflow(*known);
    }

    QList<CalendarItemRecord> items;
    QHash<qsizetype, Overflow> overflowing; // the items an entry of which passed a bound, by index

private:
    void noteOverflow(qsizetype item)
    {
        if (const auto overflow = m_reader.takeOverflow(); overflow && !overflowing.contains(item))
            overflowing.insert(item, *overflow);
    }

    const EntryReader& m_reader;
    QHash<QString, qsizetype> m_byUid;
};

// Writers copy the texts of the series into each moved instance: keep one copy of each.
void shareSeriesTexts(CalendarItemRecord& record)
{
    if (!record.main) return;
    const CalendarEntry& m = *record.main;
    for (CalendarEntry& o : record.overrides) {
        if (o.summary == m.summary) o.summary = m.summary;
        if (o.location == m.location) o.location = m.location;
        if (o.description == m.description) o.description = m.description;
        if (o.url == m.url) o.url = m.url;
    }
}

// libical keeps at most this many values of one content line and drops the rest without a word,
// while writers put every exception of a series on one EXDATE line.
constexpr qsizetype valuesKeptPerLine = 500;

// An EXDATE or RDATE line written again as several lines of the same name and parameters that
// libical keeps whole, each ended by `lineBreak`. Nothing when its values do not begin anywhere.
std::optional<QByteArray> splitValues(const ContentLines& lines, QByteArrayView lineBreak)
{
    const QByteArray line = lines.unfolded();
    const auto valuesBegin = ContentLines::valuesStart(line);
    if (!valuesBegin) return std::nullopt;
    const QByteArrayView head(line.constData(), *valuesBegin);
    QByteArray out;
    out.reserve(line.size() + line.size() / 8);
    qsizetype from = *valuesBegin;
    while (from <= line.size()) {
        qsizetype to = from;
        for (qsizetype values = 0; to < line.size(); ++to) {
            if (line[to] == ',' && ++values == valuesKeptPerLine) break;
        }
        out += head;
        out += QByteArrayView(line.constData() + from, to - from);
        out += lineBreak;
        from = to + 1;
    }
    return out;
}

// The text for libical's parser: every EXDATE and RDATE line split where libical would drop
// values, and the values of an entry past its bound never handed over. Those values are counted
// in the text, before libical makes a property of each (hundreds of bytes apiece): an entry past
// a bound gets a line named `marker` instead, its value the name of the bound it passed.
struct PreparedText {
    QByteArray text;
    bool cut = false; // values were left out
};

PreparedText prepared(const QByteArray& text, QByteArrayView marker)
{
    const QByteArrayView readableText = ContentLines::readable(text);
    const qsizetype offset = readableText.data() - text.constData();
    // What the innermost component holds so far: an entry's bounds apply to its own lines.
    struct Component {
        bool item = false; // an event or a to-do, whose reader hears of a bound passed
        qsizetype excluded = 0;
        qsizetype extra = 0;
        bool excludedCut = false;
        bool extraCut = false;
    };
    std::vector<Component> open { Component {} }; // the outermost stands for the text's top
    QByteArray out;
    qsizetype copied = 0; // the readable text before this is in `out`
    qsizetype growth = 0;
    bool cut = false;
    auto replace = [&](const ContentLines& lines, QByteArrayView with) {
        if (copied == 0 && out.isEmpty()) {
            out.reserve(text.size() + text.size() / 8);
            out += QByteArrayView(text).first(offset); // read past as before
        }
        out += readableText.sliced(copied, lines.begin() - copied);
        out += with;
        copied = lines.end();
    };
    ContentLines lines(readableText);
    while (lines.next()) {
        const auto name = lines.name();
        if (!name) continue;
        if (name->compare("BEGIN", Qt::CaseInsensitive) == 0) {
            const QByteArray line = lines.unfolded();
            const QByteArrayView kind = QByteArrayView(line).sliced(name->size() + 1).trimmed();
            open.push_back({ kind.compare("VEVENT", Qt::CaseInsensitive) == 0
                || kind.compare("VTODO", Qt::CaseInsensitive) == 0 });
            continue;
        }
        if (name->compare("END", Qt::CaseInsensitive) == 0) {
            if (open.size() > 1) open.pop_back();
            continue;
        }
        const bool excluding = name->compare("EXDATE", Qt::CaseInsensitive) == 0;
        if (!excluding && name->compare("RDATE", Qt::CaseInsensitive) != 0) continue;
        const auto valuesBegin = lines.valuesBegin();
        if (!valuesBegin) continue;
        const QByteArrayView valuesText = readableText.sliced(*valuesBegin, lines.end() - *valuesBegin);
        const qsizetype values = std::count(valuesText.begin(), valuesText.end(), ',') + 1;
        Component& component = open.back();
        qsizetype& counted = excluding ? component.excluded : component.extra;
        bool& wasCut = excluding ? component.excludedCut : component.extraCut;
        if (wasCut || counted + values > (excluding ? maximumExcludedDates : maximumExtraDates)) {
            cut = true;
            if (wasCut || !component.item || marker.isEmpty()) {
                replace(lines, {});
            } else {
                QByteArray line = marker.toByteArray() + (excluding ? ":EXDATE" : ":RDATE");
                line += lines.ends().breakAt(lines.begin());
                replace(lines, line);
            }
            wasCut = true;
            continue;
        }
        counted += values;
        if (values <= valuesKeptPerLine) continue;
        // The parts repeat the line's parameters: a line whose parameters outweigh its values (no
        // writer's) is left as it is rather than let the text grow past twice its size.
        const auto split = splitValues(lines, lines.ends().breakAt(lines.begin()));
        if (split && growth + split->size() - (lines.end() - lines.begin()) <= text.size()) {
            growth += split->size() - (lines.end() - lines.begin());
            replace(lines, *split);
        }
    }
    if (copied == 0) return { text, cut };
    out += readableText.sliced(copied);
    return { out, cut };
}

// The text's lines for libical's parser, split by LineEnds, a line ended by a carriage return
// handed over as ended by a line feed (and, unlike libical, past its buffer's length without
// losing a byte). libical looks for each line's end with a C string call, which the sanitizer
// build checks over the whole rest of the text: quadratic in the size of a large file. Here each
// break is found once.
class TextLines {
public:
    explicit TextLines(const QByteArray& text)
        : m_text(ContentLines::readable(text))
        , m_ends(m_text)
    {
    }

    ComponentPtr parse()
    {
        icalparser* parser = icalparser_new();
        icalparser_set_gen_data(parser, this);
        // As libical parses a string: malformed data marks the component instead of failing.
        const icalerrorstate state = icalerror_get_error_state(ICAL_MALFORMEDDATA_ERROR);
        icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, ICAL_ERROR_NONFATAL);
        ComponentPtr root(icalparser_parse(parser, &TextLines::next));
        icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, state);
        icalparser_free(parser);
        return root;
    }

private:
    // At most `size - 1` bytes of the current line, as libical asks for them.
    static char* next(char* out, size_t size, void* data)
    {
        auto* lines = static_cast<TextLines*>(data);
        if (lines->m_at == lines->m_text.size() || size < 2) return nullptr;
        if (lines->m_lineEnd == lines->m_at) lines->m_lineEnd = lines->m_ends.after(lines->m_at);
        const size_t length = std::min(size_t(lines->m_lineEnd - lines->m_at), size - 1);
        std::memcpy(out, lines->m_text.data() + lines->m_at, length);
        out[length] = '\0';
        lines->m_at += qsizetype(length);
        if (lines->m_at == lines->m_lineEnd && out[length - 1] == '\r') out[length - 1] = '\n';
        return out;
    }

    QByteArrayView m_text;
    LineEnds m_ends;
    qsizetype m_at = 0;
    qsizetype m_lineEnd = 0; // just past the break that ends the current line
};

} // namespace

QByteArray withEveryValueKept(const QByteArray& text)
{
    return prepared(text, {}).text;
}

bool nestingIsSound(const QByteArray& text)
{
    qsizetype depth = 0;
    ContentLines lines(ContentLines::readable(text));
    while (lines.next()) {
        const auto name = lines.name();
        if (!name) continue; // not a content line: the parser skips it too
        if (name->compare("BEGIN", Qt::CaseInsensitive) == 0) {
            ++depth;
        } else if (name->compare("END", Qt::CaseInsensitive) == 0) {
            if (depth == 0) return false;
            --depth;
        }
    }
    return true;
}

namespace {

// A DATE or DATE-TIME value as writers put it ("20240105", "20240105T093000", with or without a
// trailing 'Z'), as though its wall time were in UTC; none for any other form.
std::optional<TimePoint> writtenTime(QByteArrayView value)
{
    const qsizetype size = value.size();
    if (size != 8 && size != 15 && !(size == 16 && value[15] == 'Z')) return std::nullopt;
    if (size > 8 && value[8] != 'T') return std::nullopt;
    const auto number = [&](qsizetype at, qsizetype digits) {
        int n = 0;
        for (qsizetype i = at; i < at + digits; ++i) {
            if (value[i] < '0' || value[i] > '9') return -1;
            n = n * 10 + (value[i] - '0');
        }
        return n;
    };
    const int year = number(0, 4); // QDate takes a negative year: -1 must not pass for one
    const QDate date(year, number(4, 2), number(6, 2));
    const QTime time = size > 8 ? QTime(number(9, 2), number(11, 2), number(13, 2)) : QTime(0, 0);
    if (year < 0 || !date.isValid() || !time.isValid()) return std::nullopt;
    return TimePoints::fromDateTime(QDateTime(date, time, Qt::UTC));
}

// Whether the parameters between a line's name and its values (";NAME=VALUE...:") are each a
// name of letters, digits and dashes with a value of printable characters but quotes and
// backslashes: those libical reads as they are written.
bool plainParameters(QByteArrayView parameters)
{
    if (!parameters.startsWith(';') || !parameters.endsWith(':')) return false;
    const QByteArrayView list = parameters.sliced(1, parameters.size() - 2);
    for (qsizetype at = 0; at <= list.size();) {
        qsizetype next = list.indexOf(';', at);
        if (next < 0) next = list.size();
        const QByteArrayView parameter = list.sliced(at, next - at);
        at = next + 1;
        const qsizetype equals = parameter.indexOf('=');
        if (equals <= 0) return false;
        const auto nameChar = [](char c) { return std::isalnum(uchar(c)) || c == '-'; };
        if (!std::all_of(parameter.begin(), parameter.begin() + equals, nameChar)) return false;
        const auto valueChar = [](char c) { return uchar(c) >= ' ' && c != '\x7f' && c != '"' && c != '\\'; };
        if (!std::all_of(parameter.begin() + equals + 1, parameter.end(), valueChar)) return false;
    }
    return true;
}

// Whether the zone offset on the line is written "+HHMM" or "+HHMMSS" (or with a minus), its
// minutes and seconds under 60, and nothing else on the line: at most 99:59:59 hours.
bool offsetWithinMargin(const ContentLines& lines, QByteArrayView name)
{
    const QByteArray line = lines.unfolded();
    if (line.size() <= name.size() || line[name.size()] != ':') return false; // parameters: parsed
    const QByteArrayView value = QByteArrayView(line).sliced(name.size() + 1);
    if ((value.size() != 5 && value.size() != 7) || (value[0] != '+' && value[0] != '-')) return false;
    if (!std::all_of(value.begin() + 1, value.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    return value[3] < '6' && (value.size() == 5 || value[5] < '6');
}

} // namespace

std::optional<LoneEvent> loneEvent(const QByteArray& text)
{
    // Past the latest time the lines write, more than any zone can put its end: the furthest
    // offset a zone definition can give (99:59 hours), the last day of an all-day event, and the
    // two days a record's end keeps in hand.
    constexpr double margin = 10 * 86'400.0;
    const auto is = [](QByteArrayView a, QByteArrayView b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    std::vector<QByteArray> open; // the kinds of the components open, outermost first
    bool calendarClosed = false;
    bool sawEvent = false;
    std::optional<QByteArray> uid;
    std::optional<TimePoint> start;
    std::optional<TimePoint> end;
    ContentLines lines(ContentLines::readable(text));
    while (lines.next()) {
        const auto name = lines.name();
        if (!name) continue; // not a content line: the parser skips it too
        if (calendarClosed) return std::nullopt; // more follows the calendar
        const bool ending = is(*name, "END");
        if (ending || is(*name, "BEGIN")) {
            const QByteArray line = lines.unfolded();
            if (line.size() <= name->size() || line[name->size()] != ':') return std::nullopt;
            // Named by the whole value, as libical names a component: a line with blanks in it is
            // parsed.
            const QByteArray kind = QByteArrayView(line).sliced(name->size() + 1).toByteArray().toUpper();
            if (ending) {
                if (open.empty() || open.back() != kind) return std::nullopt;
                open.pop_back();
                calendarClosed = open.empty();
                continue;
            }
            const bool allowed = open.empty() ? kind == "VCALENDAR"
                : open.size() == 1            ? kind == "VTIMEZONE" || (kind == "VEVENT" && !std::exchange(sawEvent, true))
                : open[1] == "VTIMEZONE"      ? true // its observances
                                              : open.size() == 2 && kind == "VALARM";
            if (!allowed) return std::nullopt;
            open.push_back(kind);
            continue;
        }
        if (open.empty()) return std::nullopt; // a line outside any calendar
        if (open.size() > 2 && open[1] == "VTIMEZONE") {
            // libical takes any offset a zone gives, unchecked: the margin holds only for those
            // written as most zones write them.
            if ((is(*name, "TZOFFSETFROM") || is(*name, "TZOFFSETTO")) && !offsetWithinMargin(lines, *name))
                return std::nullopt;
            continue;
        }
        if (open.size() != 2 || open[1] != "VEVENT") continue;
        for (const char* series : { "RRULE", "RDATE", "EXRULE", "EXDATE", "RECURRENCE-ID", "DURATION" })
            if (is(*name, series)) return std::nullopt;
        const bool isUid = is(*name, "UID");
        const bool isStart = is(*name, "DTSTART");
        if (!isUid && !isStart && !is(*name, "DTEND")) continue;
        const QByteArray line = lines.unfolded();
        const auto valuesBegin = ContentLines::valuesStart(line);
        if (!valuesBegin) return std::nullopt;
        // Parameters are read by libical's own rules, which let a backslash keep a colon or a
        // quote from counting, and lose the value after one they cannot read: where they could,
        // the value it finds is not the one found here.
        const QByteArrayView parameters = QByteArrayView(line).sliced(name->size(), *valuesBegin - name->size());
        if (parameters.size() > 1 && (isUid || !plainParameters(parameters))) return std::nullopt;
        const QByteArrayView value = QByteArrayView(line).sliced(*valuesBegin);
        if (isUid) {
            // Taken as written: libical unescapes a text value and drops the blanks that end a
            // line, so one with a backslash, a blank or a control character is parsed.
            const bool plain = std::ranges::none_of(value, [](char c) { return uchar(c) <= ' ' || c == '\x7f' || c == '\\'; });
            if (uid || value.isEmpty() || !plain) return std::nullopt;
            uid = value.toByteArray();
            continue;
        }
        std::optional<TimePoint>& time = isStart ? start : end;
        if (time) return std::nullopt;
        time = writtenTime(value);
        if (!time) return std::nullopt;
    }
    if (!calendarClosed || !sawEvent || !uid || !start) return std::nullopt;
    return LoneEvent { QString::fromUtf8(*uid), std::max(*start, end.value_or(*start)) + margin };
}

QString normalizedAddress(const QString& address)
{
    QString a = address.trimmed();
    if (a.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) a = a.mid(7).trimmed();
    return a.toLower();
}

QString describe(Overflow overflow)
{
    const QLocale english(QLocale::English);
    switch (overflow) {
    case Overflow::excludedDates:
        return QStringLiteral("excludes more than %1 dates").arg(english.toString(maximumExcludedDates));
    case Overflow::extraDates:
        return QStringLiteral("adds more than %1 dates").arg(english.toString(maximumExtraDates));
    case Overflow::rule:
        return QStringLiteral("has a rule longer than %1 characters").arg(english.toString(maximumRuleBytes));
    }
    return {};
}

ParsedText parseText(const QByteArray& text)
{
    const PreparedText kept = prepared(text, {});
    return { TextLines(kept.text).parse().release(), kept.cut };
}

QHash<QByteArray, icalcomponent*> zoneDefinitions(const QList<icalcomponent*>& calendars)
{
    QHash<QByteArray, icalcomponent*> definitions;
    for (icalcomponent* calendar : calendars) {
        for (icalcomponent* z = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT); z;
             z = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
            if (icalproperty* id = icalcomponent_get_first_property(z, ICAL_TZID_PROPERTY)) {
                if (const char* name = icalproperty_get_tzid(id); name && !definitions.contains(name))
                    definitions.insert(QByteArray(name), z);
            }
        }
    }
    return definitions;
}

ParsedFile parse(
    const QByteArray& text, CalendarTimeZones& zones, const QSet<QString>& userAddresses, Notes notes)
{
    if (text.size() > maximumFileBytes || text.isEmpty() || !nestingIsSound(text)) return {};
    // A name no file holds, drawn once for the process: a line of the text cannot pass for it.
    static const QByteArray marker
        = "X-VANTOREL-PAST-BOUND-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    ComponentPtr root(TextLines(prepared(text, marker).text).parse());
    if (!root) return {};
    const QList<icalcomponent*> calendars = calendarsOf(root.get());
    if (calendars.isEmpty()) return {};

    const QHash<QByteArray, icalcomponent*> definitions = zoneDefinitions(calendars);
    const EntryReader reader(zones, definitions, userAddresses, marker);

    // An item's entries may stand in any calendar of the file.
    ItemGatherer gatherer(reader);
    for (icalcomponent* calendar : calendars) {
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT))
            gatherer.add(c);
    }
    ParsedFile out { {}, std::move(reader.unknownZones()), true, {} };
    out.items.reserve(gatherer.items.size() - gatherer.overflowing.size());
    for (qsizetype i = 0; i < gatherer.items.size(); ++i) {
        if (const auto overflow = gatherer.overflowing.constFind(i); overflow != gatherer.overflowing.cend())
            out.leftOut.append(*overflow);
        else
            out.items.append(std::move(gatherer.items[i]));
    }
    for (CalendarItemRecord& record : out.items) {
        shareSeriesTexts(record);
        if (notes == Notes::compact) record.compactNotes();
    }
    return out;
}

std::optional<CalendarItemRecord> read(const QList<icalcomponent*>& entries,
    const QHash<QByteArray, icalcomponent*>& zoneDefinitions, CalendarTimeZones& zones,
    const QSet<QString>& userAddresses, std::optional<Overflow>* leftOut)
{
    const EntryReader reader(zones, zoneDefinitions, userAddresses);
    ItemGatherer gatherer(reader);
    for (icalcomponent* c : entries)
        gatherer.add(c);
    if (gatherer.items.isEmpty()) return std::nullopt;
    if (const auto overflow = gatherer.overflowing.constFind(0); overflow != gatherer.overflowing.cend()) {
        if (leftOut) *leftOut = *overflow;
        return std::nullopt;
    }
    // The service hands over the entries of one UID: the first item is the one asked for.
    CalendarItemRecord record = std::move(gatherer.items.front());
    shareSeriesTexts(record);
    record.compactNotes();
    return record;
}

} // namespace vantorel::CalendarItemParser
