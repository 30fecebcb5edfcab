/*
 * Grabs global shortcuts on an X11 display through a separate xcb connection opened by install.
 * registerHotKey maps a key position and stored modifiers to an X11 keycode and mask, grabs that
 * combination on the root window once, and counts the registrations that share it;
 * unregisterHotKey releases the grab with the last of them. A socket notifier drives readEvents,
 * which drops auto-repeats, tracks held keys and passes fresh presses to keyPressed. keyPressed
 * emits pressed for the newest matching registration. remove ungrabs everything and closes the
 * connection.
 */
#include "platform/linux/X11KeyGrabber.h"

#include "platform/linux/KeyPositions.h"

#include <QSocketNotifier>
#include <X11/keysym.h>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// The XKB header names a member `explicit`, which C++ reserves.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
// Renames the member only while the XKB header is read, so the keyword works again afterwards.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

namespace vantorel {

namespace {

// The modifier bit that a key carrying `keysym` sets, or `fallback` when no key carries it.
quint16 modifierMaskFor(xcb_connection_t* connection, xcb_key_symbols_t* symbols, xcb_keysym_t keysym, quint16 fallback)
{
    // A list of keycodes that produce the keysym, ended by XCB_NO_SYMBOL and owned by the caller,
    // which frees it at the end.
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    if (!codes) return fallback;
    quint16 mask = 0;
    auto* reply = xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (reply) {
        const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        // Scans the server's eight modifier rows in order and stops at the first row that holds
        // one of those keycodes; for example, Super_L listed under Mod4 (row 6) yields 1 << 6 =
        // 0x40.
        for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
            for (int i = 0; i < perModifier && !mask; ++i) {
                const xcb_keycode_t code = map[modifier * perModifier + i];
                if (code == XCB_NO_SYMBOL) continue;
                for (const xcb_keycode_t* c = codes; *c != XCB_NO_SYMBOL; ++c)
                    if (*c == code) mask = quint16(1u << modifier);
            }
        }
        std::free(reply);
    }
    std::free(codes);
    return mask ? mask : fallback;
}

// Asks the server to report a held key as repeated presses without the release between them, so
// that a repeat never depends on a release and its press arriving in one read.
void askForDetectableRepeat(xcb_connection_t* connection)
{
    auto* use = xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
    // Without the XKB extension the flag is not set, and readEvents pairs each release with its
    // matching press to drop repeats on its own.
    const bool supported = use && use->supported;
    std::free(use);
    if (!supported) return;
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    std::free(xcb_xkb_per_client_flags_reply(
        connection, xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
}

} // namespace

X11KeyGrabber::X11KeyGrabber(QString display, QObject* parent)
    : KeyGrabber(parent)
    , m_display(std::move(display))
{
}

X11KeyGrabber::~X11KeyGrabber()
{
    remove();
}

bool X11KeyGrabber::install()
{
    if (m_connection) return true;
    const QByteArray name = m_display.toLocal8Bit();
    // An empty name passes null, so xcb uses $DISPLAY. xcb_connect returns an object even when it
    // fails, and that object must still be disconnected.
    m_connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
    if (!screen.rem) {
        disconnect();
        return false;
    }
    m_root = screen.data->root;

    // If the key symbol table cannot be allocated, the three masks keep their usual defaults.
    if (xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection)) {
        m_superMask = modifierMaskFor(m_connection, symbols, XK_Super_L, XCB_MOD_MASK_4);
        m_altMask = modifierMaskFor(m_connection, symbols, XK_Alt_L, XCB_MOD_MASK_1);
        m_numLockMask = modifierMaskFor(m_connection, symbols, XK_Num_Lock, XCB_MOD_MASK_2);
        xcb_key_symbols_free(symbols);
    }
    askForDetectableRepeat(m_connection);

    // From here on, readEvents runs whenever the connection's socket has data.
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11KeyGrabber::readEvents);
    return true;
}

void X11KeyGrabber::remove()
{
    // Releases each grabbed combination once, whatever its count, before the connection closes,
    // since ungrab needs the connection.
    for (auto it = m_grabCounts.cbegin(); it != m_grabCounts.cend(); ++it)
        ungrab(it.key().first, it.key().second);
    m_grabCounts.clear();
    m_registrations.clear();
    m_held.clear();
    disconnect();
}

void X11KeyGrabber::disconnect()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_connection) {
        xcb_flush(m_connection);
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
}

quint16 X11KeyGrabber::x11Modifiers(quint32 modifiers) const
{
    quint16 mask = 0;
    if (modifiers & controlKey) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & shiftKey) mask |= XCB_MOD_MASK_SHIFT;
    // Option and Command use the masks found at install, because Alt and Super may sit on any
    // modifier row.
    if (modifiers & optionKey) mask |= m_altMask;
    if (modifiers & commandKey) mask |= m_superMask;
    return mask;
}

std::optional<quint64> X11KeyGrabber::registerHotKey(
    quint32 keyCode, quint32 modifiers, quint32 signature, quint32 id, const QString&)
{
    if (!m_connection) return std::nullopt;
    const auto keycode = KeyPositions::x11KeyCode(keyCode);
    if (!keycode) return std::nullopt;
    const quint16 mask = x11Modifiers(modifiers);
    const Combination combination { *keycode, mask };
    // Only the first registration of a combination grabs and later ones raise the count, so a
    // refused grab leaves neither a count nor a registration behind.
    auto count = m_grabCounts.find(combination);
    if (count == m_grabCounts.end()) {
        if (!grab(*keycode, mask)) return std::nullopt;
        count = m_grabCounts.insert(combination, 0);
    }
    ++*count;
    // References start at 1 and only increase, so a larger reference is a later registration.
    const quint64 reference = m_nextReference++;
    m_registrations.insert(reference, Registration { *keycode, mask, signature, id });
    return reference;
}

void X11KeyGrabber::unregisterHotKey(quint64 reference)
{
    const auto registration = m_registrations.constFind(reference);
    if (registration == m_registrations.constEnd()) return;
    const Combination combination { registration->keycode, registration->mask };
    m_registrations.erase(registration);
    auto count = m_grabCounts.find(combination);
    if (count == m_grabCounts.end()) return;
    // Other registrations still use this combination, so the grab stays.
    if (--*count > 0) return;
    m_grabCounts.erase(count);
    ungrab(combination.first, combination.second);
}

bool X11KeyGrabber::grab(quint8 keycode, quint16 mask)
{
    // Caps Lock and Num Lock change the event state, so each combination is grabbed four times:
    // for example, Ctrl+key with no lock, with Caps Lock, with Num Lock, and with both.
    const quint16 locks[] = { 0, XCB_MOD_MASK_LOCK, m_numLockMask, quint16(XCB_MOD_MASK_LOCK | m_numLockMask) };
    std::vector<xcb_void_cookie_t> cookies;
    for (const quint16 lock : locks)
        cookies.push_back(xcb_grab_key_checked(
            m_connection, 1, m_root, mask | lock, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    for (const auto cookie : cookies) {
        // All four requests are sent before any is checked, so their replies are waited for
        // together.
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            refused = true;
            std::free(error);
        }
    }
    // Any refusal undoes all four grabs, so no partial grab stays behind.
    if (refused) ungrab(keycode, mask);
    return !refused;
}

void X11KeyGrabber::ungrab(quint8 keycode, quint16 mask)
{
    if (!m_connection) return;
    const quint16 locks[] = { 0, XCB_MOD_MASK_LOCK, m_numLockMask, quint16(XCB_MOD_MASK_LOCK | m_numLockMask) };
    for (const quint16 lock : locks)
        xcb_ungrab_key(m_connection, keycode, m_root, mask | lock);
    // A round trip: once this returns, the keys are free for other clients.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void X11KeyGrabber::readEvents()
{
    if (!m_connection) return;
    std::vector<xcb_generic_event_t*> events;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
        events.push_back(event);
    // Events read before the error are still handled below; once the notifier is gone, readEvents
    // is no longer called.
    if (xcb_connection_has_error(m_connection)) {
        // The display went away: nothing more will arrive.
        delete m_notifier;
        m_notifier = nullptr;
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        // The high bit marks events sent by another client; masking it off keeps those as key
        // events.
        const quint8 type = events[i]->response_type & 0x7F;
        if (type == XCB_KEY_RELEASE) {
            const auto* release = reinterpret_cast<xcb_key_release_event_t*>(events[i]);
            // Where the server cannot leave them out, a held key repeats as a release and a press
            // with the same time: neither counts.
            if (i + 1 < events.size() && (events[i + 1]->response_type & 0x7F) == XCB_KEY_PRESS) {
                const auto* next = reinterpret_cast<xcb_key_press_event_t*>(events[i + 1]);
                // For example, a release of keycode 38 at time 1000 followed by a press of 38 at
                // time 1000 is skipped as a pair, so m_held keeps 38 and no new press fires.
                if (next->detail == release->detail && next->time == release->time) {
                    ++i;
                    continue;
                }
            }
            m_held.remove(release->detail);
        } else if (type == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<xcb_key_press_event_t*>(events[i]);
            // A press of a key that is still held, such as a repeat the server reports without
            // releases, is ignored.
            if (m_held.contains(press->detail)) continue;
            m_held.insert(press->detail);
            keyPressed(press->detail, press->state);
        }
    }
    for (auto* event : events)
        std::free(event);
}

void X11KeyGrabber::keyPressed(quint8 keycode, quint16 state)
{
    // Caps Lock and Num Lock bits are masked off, so the state matches the mask stored at
    // registration.
    const quint16 relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | m_altMask | m_superMask;
    const quint16 mask = state & relevant;
    // The latest registration of the combination speaks for it.
    const Registration* found = nullptr;
    quint64 foundReference = 0;
    for (auto it = m_registrations.cbegin(); it != m_registrations.cend(); ++it) {
        // Because foundReference starts at 0 and the test is >=, the first match is taken, then
        // any match with a higher reference.
        if (it->keycode == keycode && it->mask == mask && it.key() >= foundReference) {
            found = &*it;
            foundReference = it.key();
        }
    }
    if (found) emit pressed(found->signature, found->id);
}

} // namespace vantorel
