// The six settings the launcher remembers between runs, and the ready check.
#pragma once

#include "text.h"

#include <string>

struct LauncherSettings {
    std::wstring iso;         // disc image path; empty = none chosen
    int picture = 0;          // brightness, -50..50; 0 = the game's own picture
    int scale = 2;            // resolution factor, 1..3
    bool async = true;        // graphics chip on its own thread
    std::wstring saves;       // save folder; empty = the default folder
    bool fullscreen = false;  // also the window's current mode
};

extern LauncherSettings launcher_settings;

// The brightness brought into its range, -50..50.
int clamp_picture(int picture);

// Applies the settings file's values, with their clamps, over the current settings.
void apply_settings_values(LauncherSettings& settings, const KeyValues& values);

void load_settings();
// The six lines of the settings file for these settings.
std::string settings_file_text(const LauncherSettings& settings);
// Replaces the whole settings file with the settings in memory; callers change a
// setting first. The file is written on a thread of its own, right after the
// call (up to about a second later while another program holds the file, and
// up to two while it keeps the file from being written in place as well); on
// failure the old file stays and the launcher log says so.
void save_settings();
// Rewrites the file where it lies, as a save does when another program keeps
// the file from being replaced: a crash at any moment leaves the old text or
// the new one.
bool write_in_place(const std::wstring& path, const std::string& text);
// Returns once every save asked for so far is in the file (or has failed):
// before the launcher ends or starts its next copy.
void wait_for_settings_saved();

// The saves setting, or the data folder's "saves" when it is empty.
std::wstring effective_saves_folder();

// Why the work folder does not hold the build of the iso setting with the
// tools in place: the first of the ready marker, the tools' VERSION and the
// game module that does not match, as one UTF-8 sentence naming the path or
// the two values that differ; empty when the build is ready.
std::string build_not_ready_reason();

// True when the ready marker, the tools' VERSION and the game module match the iso setting.
bool is_build_ready();
