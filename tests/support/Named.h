#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace vantorel::test {

// The descendant of `parent` of type W named `name`, as a test reaches a window's parts. One that
// is missing fails the test with its name (GoogleTest reports the exception) instead of crashing.
// `parent` is any pointer to a QObject: raw, owning or guarded.
template <class W, class Parent> W* named(const Parent& parent, const QString& name)
{
    const QObject* object = parent ? &*parent : nullptr;
    W* found = object ? object->findChild<W*>(name) : nullptr;
    if (!found)
        throw std::runtime_error(
            std::string("no ") + W::staticMetaObject.className() + " named " + name.toStdString());
    return found;
}

} // namespace vantorel::test
