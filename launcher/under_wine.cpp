/*
 * Detects Wine by an extra export in its ntdll.dll.
 */
#include "under_wine.h"

#include <windows.h>

bool running_under_wine()
{
    // Looked up on the first call only.
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}
