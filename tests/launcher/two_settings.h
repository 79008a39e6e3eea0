// Two sets of settings whose files differ in length, so that each save over
// the other makes the file longer or shorter.
#pragma once

#include "settings.h"

inline LauncherSettings long_settings()
{
    LauncherSettings settings;
    settings.iso = L"D:\\Spiele\\Sammlung der Originale\\Dr\u00f6vane (USA) - Erstausgabe.iso";
    settings.picture = -50;
    settings.scale = 3;
    settings.async = false;
    settings.saves = L"E:\\Spielst\u00e4nde\\Drovane";
    settings.fullscreen = true;
    return settings;
}

inline LauncherSettings short_settings()
{
    LauncherSettings settings;
    settings.iso = L"C:\\d.iso";
    settings.picture = 7;
    return settings;
}
