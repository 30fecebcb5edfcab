#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace vantorel::test {

// The descendant of `parent` of type W named `name`, as a test reaches a window's parts. One that
// is missing fails the test with its name (GoogleTest reports the exception) instead of crashing.
template <class W> W* named(const QObject* parent, const char* name)
{
    W* found = parent ? parent->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        throw std::runtime_error(std::string("no ") + W::staticMetaObject.className() + " named " + name);
    return found;
}

} // namespace vantorel::test
