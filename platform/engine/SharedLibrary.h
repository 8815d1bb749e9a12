#pragma once

// What the libraries loaded at run time (dlopen) share: the loader's reason for a failure,
// looking up one function, and loading a library's functions.

#include "platform/core/PlatformError.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

#include <dlfcn.h>

// Why the last dlopen or dlsym failed, in the loader's words.
inline QString LastLoaderError()
{
    const char* error = dlerror();
    return error ? QString::fromLocal8Bit(error) : QStringLiteral("неизвестная ошибка");
}

// Looks up one function of a loaded library; throws naming the function when the library lacks it.
template <typename Function>
void LookUp(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function)
        throw PlatformError(QStringLiteral("в ней нет функции %1").arg(QString::fromLatin1(name)));
}

// Loads the first of the named libraries that loads and has the functions lookUp looks up (it
// throws PlatformError for one that is missing), and returns them. The library found stays loaded
// until the program ends. Throws PlatformError otherwise: "<what> <first name> could not be loaded
// (<each name's reason>)".
template <typename Functions>
Functions LoadFunctions(std::initializer_list<const char*> names, const QString& what, Functions (*lookUp)(void*))
{
    QStringList failures;
    for (const char* name : names) {
        void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            failures << LastLoaderError();
            continue;
        }
        try {
            return lookUp(library);
        } catch (const PlatformError& error) {
            dlclose(library);
            failures << QStringLiteral("%1: %2").arg(QString::fromLatin1(name), error.Message());
        }
    }
    throw PlatformError(QStringLiteral("не удалось загрузить %1 %2 (%3)")
                            .arg(what, QString::fromLatin1(*names.begin()), failures.join(QStringLiteral("; "))));
}
