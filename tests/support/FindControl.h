#pragma once

#include <QObject>
#include <QString>

#include <cstdio>
#include <cstdlib>

// The one way tests reach into a window: the child of `root` of type T named `name` (its
// objectName, the control's described name), or with no name the only child of that type.
// A missing control ends the test program with its name, so a renamed control is found at once.
template <typename T>
T* findControl(const QObject& root, const char* name = nullptr)
{
    T* child = name ? root.findChild<T*>(QString::fromLatin1(name)) : root.findChild<T*>();
    if (!child)
        qFatal("no control %s", name ? name : T::staticMetaObject.className());
    return child;
}
