#include "platform/files/WorkingDirectory.h"

#include "platform/core/NativePath.h"

#include <cstdlib>
#include <unistd.h>

QString WorkingDirectory()
{
    // getcwd with a null buffer allocates one of the length the path needs.
    char* path = getcwd(nullptr, 0);
    if (!path)
        return {};
    const QString result = PathFromNative(QByteArray(path));
    std::free(path);
    return result;
}
