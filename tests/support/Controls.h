#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

// A window's controls are its own: a test finds one by its object name, as the window named it. A control that is
// missing, of another type or named twice fails the test at once, saying which one and in which window, instead
// of handing the test a null pointer.
template <class T> T *child(const QObject &window, const QString &name)
{
    const QList<T *> found = window.findChildren<T *>(name);
    if (found.size() == 1)
        return found.first();
    const std::string problem = (found.isEmpty() ? "no " : "more than one ")
        + std::string(T::staticMetaObject.className()) + " named \"" + name.toStdString() + "\" in "
        + window.metaObject()->className();
    ADD_FAILURE() << problem;
    throw std::logic_error(problem);
}
