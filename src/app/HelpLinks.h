#pragma once

#include "engine/Url.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace vantorel {

class UrlOpener;

// How a Help item (a page of the website, a new email message to support) is opened, from the
// tray's menu or a window's.
namespace HelpLinks {

// Hands `address` to the desktop. Until its application is at work the pointer shows that it is
// starting, as a slow mail program may take seconds to show itself; a failure is said in a
// LinkFailureDialog titled `item`, over `window` (none: on its own). `opener` outlives the task.
QCoro::Task<> open(UrlOpener& opener, QString item, Url address, QPointer<QWidget> window);

} // namespace HelpLinks

} // namespace vantorel
