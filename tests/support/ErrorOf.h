#pragma once

#include "platform/core/PlatformError.h"

#include <QString>

#include <functional>

// Runs fn and returns the text of the PlatformError it raised; empty when it raised none.
inline QString ErrorOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const PlatformError& error) {
        return error.Message();
    }
    return {};
}
