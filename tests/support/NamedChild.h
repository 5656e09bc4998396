#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

// The child of `parent` with the object name `name`, as the windows name their
// widgets after the design. A missing one stops the test at once: every later
// check would only fail on a null pointer.
template <typename T = QWidget>
T *namedChild(const QObject *parent, const char *name)
{
    T *child = parent->findChild<T *>(QString::fromLatin1(name));
    if (!child)
        qFatal("no widget %s", name);
    return child;
}
