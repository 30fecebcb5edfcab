#!/usr/bin/env python3
"""Writes a calendar folder shaped like a busy work calendar as sync tools store it.

Usage: calendar-folder.py <folder> <events> [todos] [quiet seconds] [weeks of history]

One sub-folder "work" with one .ics file per event, about 4 KB each: the zone definition the
file's times refer to, a unique agenda with a meeting link in its notes, an organizer and
attendees (the user among them), an alarm. One event in five repeats (weekly on set days, or
every working day) with one or two cancelled dates and, for half of them, one moved instance in
the same file. The events start from the weeks of history ago (156 unless given: a calendar
gathers its events over years) to one week ahead. Most repeating events end after two to
twenty-six weeks, one in ten goes on. With three weeks of history instead, the coming week (the
window the application reads) holds about a third of the single events and every repeating one:
a stress case rather than a user's calendar. A sub-folder "tasks" holds the to-dos, most with a
due date around the coming week.
Nothing falls due from now to the end of the quiet time given (an alert on screen is not idle):
no single event or to-do starts then, and the repeating events fall at other times of the day.
The output depends only on the arguments and the current hour.
"""

import datetime
import os
import random
import sys

USER = "me@example.com"

# Zone definitions as calendar applications write them.
ZONES = {
    "Europe/Berlin": ("+0100", "+0200", "CET", "CEST", "-1SU", "3", "-1SU", "10"),
    "America/New_York": ("-0500", "-0400", "EST", "EDT", "2SU", "3", "1SU", "11"),
    "Europe/London": ("+0000", "+0100", "GMT", "BST", "-1SU", "3", "-1SU", "10"),
    "America/Los_Angeles": ("-0800", "-0700", "PST", "PDT", "2SU", "3", "1SU", "11"),
    "Australia/Sydney": ("+1000", "+1100", "AEST", "AEDT", "1SU", "10", "1SU", "4"),
}

TITLES = [
    "Weekly sync", "Design review", "1:1", "Sprint planning", "Customer call", "Interview",
    "Budget review", "Standup", "Retro", "Architecture forum", "Roadmap", "Hiring debrief",
    "Quarterly business review", "Lunch & learn", "Incident review", "Onboarding",
]
WORDS = (
    "agenda status risks milestones budget hiring customers release quality metrics roadmap "
    "dependencies staffing feedback launch migration security compliance backlog priorities "
    "décisions Übergabe review estimates follow-up owners timeline scope demo partners contract "
    "infrastructure latency capacity onboarding documentation incidents postmortem goals"
).split()
PEOPLE = ["Alex Kim", "Maria Rossi", "Jonas Weber", "Priya Nair", "Tom Becker", "Lena Fischer",
          "Sam O'Neil", "Yuki Tanaka", "Carlos Díaz", "Fatima Zahra"]


def fold(line):
    """Folds a content line at 75 octets, never inside a UTF-8 sequence."""
    data = line.encode()
    out = []
    limit = 75
    while len(data) > limit:
        cut = limit
        while cut > 0 and (data[cut] & 0xC0) == 0x80:
            cut -= 1
        out.append(data[:cut])
        data = data[cut:]
        limit = 74  # the continuation's leading blank counts
    out.append(data)
    return b"\r\n ".join(out) + b"\r\n"


def escape(text):
    return text.replace("\\", "\\\\").replace(";", "\\;").replace(",", "\\,").replace("\n", "\\n")


def vtimezone(name):
    std, dst, std_name, dst_name, dst_day, dst_month, std_day, std_month = ZONES[name]
    return [
        "BEGIN:VTIMEZONE", f"TZID:{name}", f"X-LIC-LOCATION:{name}",
        "BEGIN:DAYLIGHT", f"TZOFFSETFROM:{std}", f"TZOFFSETTO:{dst}", f"TZNAME:{dst_name}",
        "DTSTART:19700329T020000", f"RRULE:FREQ=YEARLY;BYMONTH={dst_month};BYDAY={dst_day}",
        "END:DAYLIGHT",
        "BEGIN:STANDARD", f"TZOFFSETFROM:{dst}", f"TZOFFSETTO:{std}", f"TZNAME:{std_name}",
        "DTSTART:19701025T030000", f"RRULE:FREQ=YEARLY;BYMONTH={std_month};BYDAY={std_day}",
        "END:STANDARD", "END:VTIMEZONE",
    ]


def notes(rng, i, link):
    lines = [f"Agenda for meeting {i}:"]
    while sum(len(x) for x in lines) < 1500:
        lines.append("- " + " ".join(rng.choice(WORDS) for _ in range(rng.randint(6, 14))))
    lines += [
        "", "Join the meeting:", link, "",
        "Meeting ID: " + " ".join(str(rng.randint(100, 999)) for _ in range(3)),
        "Passcode: " + str(rng.randint(100000, 999999)),
        "", "Dial in by phone: +1 555 010 " + str(rng.randint(1000, 9999)) + ",,",
        "Find a local number: https://example.com/dial/" + str(rng.randint(10**8, 10**9)),
        "", "Please do not edit this section of the invitation.",
    ]
    return "\n".join(lines)


def local_stamp(moment, zone_offset_hours):
    # Written in the file's own zone; a whole-hour approximation of its offset is enough here.
    return (moment + datetime.timedelta(hours=zone_offset_hours)).strftime("%Y%m%dT%H%M%S")


def event_file(rng, i, start, now, in_quiet=lambda moment, repeating: False, dense=False):
    zone = rng.choice(list(ZONES))
    offset = int(ZONES[zone][0][:3])
    uid = f"{rng.getrandbits(64):016x}-{i}@example.com"
    title = f"{rng.choice(TITLES)} · {rng.choice(WORDS)} {i}"
    link_kind = rng.random()
    if link_kind < 0.4:
        link = f"https://zoom.us/j/{rng.randint(10**9, 10**10)}?pwd={rng.getrandbits(96):024x}"
    elif link_kind < 0.7:
        code = "-".join("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(n)) for n in (3, 4, 3))
        link = f"https://meet.google.com/{code}"
    else:
        link = ("https://teams.microsoft.com/l/meetup-join/19%3ameeting_"
                f"{rng.getrandbits(128):032x}%40thread.v2/0?context=%7b%22Tid%22%3a%22"
                f"{rng.getrandbits(64):016x}%22%7d")
    minutes = rng.choice([15, 30, 30, 45, 60, 60, 90])
    stamp = now.strftime("%Y%m%dT%H%M%SZ")
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Example Corp//Calendar 2.4//EN",
             "CALSCALE:GREGORIAN"]
    lines += vtimezone(zone)

    def body(begin, finish, extra):
        organizer = rng.choice(PEOPLE)
        out = [
            "BEGIN:VEVENT", f"UID:{uid}", f"DTSTAMP:{stamp}", f"CREATED:{stamp}",
            f"LAST-MODIFIED:{stamp}", f"SEQUENCE:{rng.randint(0, 4)}",
        ] + extra + [
            f"DTSTART;TZID={zone}:{local_stamp(begin, offset)}",
            f"DTEND;TZID={zone}:{local_stamp(finish, offset)}",
            "SUMMARY:" + escape(title),
            "LOCATION:" + escape(f"Room {rng.randint(1, 9)}.{rng.randint(1, 40)}; {link}"),
            "DESCRIPTION:" + escape(notes(rng, i, link)),
            f"ORGANIZER;CN={organizer}:mailto:{organizer.split()[0].lower()}@example.com",
        ]
        for person in rng.sample(PEOPLE, rng.randint(2, 6)):
            status = rng.choice(["ACCEPTED", "ACCEPTED", "TENTATIVE", "NEEDS-ACTION"])
            out.append(f"ATTENDEE;CN={person};ROLE=REQ-PARTICIPANT;PARTSTAT={status};RSVP=TRUE:"
                       f"mailto:{person.split()[0].lower()}@example.com")
        out.append(f"ATTENDEE;CN=Me;ROLE=REQ-PARTICIPANT;PARTSTAT="
                   f"{rng.choice(['ACCEPTED', 'ACCEPTED', 'TENTATIVE', 'NEEDS-ACTION'])}:mailto:{USER}")
        out += ["STATUS:CONFIRMED", "TRANSP:OPAQUE", "BEGIN:VALARM", "ACTION:DISPLAY",
                "DESCRIPTION:Reminder", "TRIGGER:-PT10M", "END:VALARM", "END:VEVENT"]
        return out

    repeating = rng.random() < 0.2
    while in_quiet(start, repeating):
        start += datetime.timedelta(hours=1)
    end = start + datetime.timedelta(minutes=minutes)
    if repeating:
        if rng.random() < 0.5:
            rule = "RRULE:FREQ=WEEKLY;BYDAY=" + ",".join(sorted(rng.sample(["MO", "TU", "WE", "TH", "FR"],
                                                                              rng.randint(1, 2))))
        else:
            rule = "RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"
        if dense and rng.random() < 0.5:
            rule += ";UNTIL=" + (now + datetime.timedelta(days=rng.randint(30, 365))).strftime("%Y%m%dT%H%M%SZ")
        elif not dense and rng.random() < 0.9:
            rule += ";UNTIL=" + (start + datetime.timedelta(weeks=rng.randint(2, 26))).strftime("%Y%m%dT%H%M%SZ")
        extra = [rule]
        for _ in range(rng.randint(1, 2)):
            skipped = start + datetime.timedelta(days=7 * rng.randint(1, 8))
            extra.append(f"EXDATE;TZID={zone}:{local_stamp(skipped, offset)}")
        lines += body(start, end, extra)
        if rng.random() < 0.5:
            moved = start + datetime.timedelta(days=7 * rng.randint(1, 4))
            shifted = moved + datetime.timedelta(hours=1)
            while in_quiet(shifted, False):
                shifted += datetime.timedelta(hours=1)
            lines += body(shifted, shifted + datetime.timedelta(minutes=minutes),
                          [f"RECURRENCE-ID;TZID={zone}:{local_stamp(moved, offset)}"])
    else:
        lines += body(start, end, [])
    lines.append("END:VCALENDAR")
    return b"".join(fold(line) for line in lines)


def todo_file(rng, i, now, in_quiet=lambda moment, repeating: False):
    stamp = now.strftime("%Y%m%dT%H%M%SZ")
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Example Corp//Tasks 2.4//EN", "BEGIN:VTODO",
             f"UID:todo-{rng.getrandbits(64):016x}-{i}", f"DTSTAMP:{stamp}", f"CREATED:{stamp}",
             "SUMMARY:" + escape(f"Follow up on {rng.choice(WORDS)} {i}"),
             "DESCRIPTION:" + escape(" ".join(rng.choice(WORDS) for _ in range(rng.randint(20, 80))))]
    kind = rng.random()
    due = now + datetime.timedelta(hours=rng.randint(-24, 14 * 24))
    while in_quiet(due, False) or in_quiet(due.replace(hour=9, minute=0), False):
        due += datetime.timedelta(days=1)
    if kind < 0.6:
        lines.append("DUE:" + due.strftime("%Y%m%dT%H%M%SZ"))
    elif kind < 0.8:
        lines.append("DUE;VALUE=DATE:" + due.strftime("%Y%m%d"))
    if rng.random() < 0.1:
        lines += ["STATUS:COMPLETED", f"COMPLETED:{stamp}"]
    else:
        lines.append("STATUS:NEEDS-ACTION")
    lines += ["END:VTODO", "END:VCALENDAR"]
    return b"".join(fold(line) for line in lines)


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    todos = int(sys.argv[3]) if len(sys.argv) > 3 else 500
    quiet = datetime.timedelta(seconds=int(sys.argv[4]) if len(sys.argv) > 4 else 0)
    weeks = int(sys.argv[5]) if len(sys.argv) > 5 else 156
    dense = weeks <= 3
    clock = datetime.datetime.now(datetime.timezone.utc)
    now = clock.replace(minute=0, second=0, microsecond=0)
    # Alerts come up to an hour before a start (lead times); zones may be an hour off the
    # offsets written; a margin of two hours on either side covers both.
    margin = datetime.timedelta(hours=2)
    quiet_from, quiet_to = clock - margin, clock + quiet + margin

    def in_quiet(moment, repeating):
        if not quiet:
            return False
        if not repeating:
            return quiet_from <= moment <= quiet_to
        # Any day at that time of day.
        day = datetime.timedelta(days=1)
        shifted = moment + (quiet_from - moment).days * day  # on or after quiet_from minus a day
        while shifted < quiet_from:
            shifted += day
        return shifted <= quiet_to
    rng = random.Random(count * 7919 + todos)
    work = os.path.join(folder, "work")
    tasks = os.path.join(folder, "tasks")
    os.makedirs(work, exist_ok=True)
    os.makedirs(tasks, exist_ok=True)
    with open(os.path.join(work, "displayname"), "w") as f:
        f.write("Work")
    with open(os.path.join(tasks, "displayname"), "w") as f:
        f.write("Tasks")
    first = now - datetime.timedelta(weeks=weeks)
    span = (weeks + 1) * 7 * 24 * 4  # quarter hours
    for i in range(count):
        start = first + datetime.timedelta(minutes=15 * rng.randrange(span))
        with open(os.path.join(work, f"{i:06d}.ics"), "wb") as f:
            f.write(event_file(rng, i, start, now, in_quiet, dense))
    for i in range(todos):
        with open(os.path.join(tasks, f"todo-{i:05d}.ics"), "wb") as f:
            f.write(todo_file(rng, i, now, in_quiet))


if __name__ == "__main__":
    main()
