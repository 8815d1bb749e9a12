#pragma once

// What the libraries loaded at run time (dlopen) share: the loader's reason for a failure, and
// looking up one function.

#include "platform/PlatformError.h"

#include <QString>

#include <dlfcn.h>

// Why the last dlopen or dlsym failed, in the loader's words.
inline QString LastLoaderError()
{
    const char* error = dlerror();
    return error ? QString::fromLocal8Bit(error) : QStringLiteral("unknown error");
}

// Looks up one function of a loaded library; throws naming the function when the library lacks it.
template <typename Function>
void LookUp(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function)
        throw PlatformError(QStringLiteral("it has no function %1").arg(QString::fromLatin1(name)));
}
