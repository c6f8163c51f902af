// The COM object Tessarine: the dual interface _Tessarine over the class Tessarine.
#pragma once

#include <windows.h>

namespace tessarine::com {

// Makes a new object and asks it for `riid`; the object lives as long as that reference.
HRESULT CreateTessarine(REFIID riid, void** object) noexcept;

}  // namespace tessarine::com
