#pragma once

namespace vantorel::DescriptorLimit {

// Raises this process's soft limit on open descriptors to 1,024 where it is lower and the hard
// limit allows, and returns the soft limit now in force. Never past 1,024: libraries the
// application loads (GLib, Xlib, the sound server's client) still wait with select(), which
// cannot watch a descriptor numbered beyond that and ends the process when asked to.
long raise();

} // namespace vantorel::DescriptorLimit
