/*
 * Lets the user name a disc image and starts the build from it. The path lives in disc_path_input,
 * filled by typing or by the Windows dialog, and is tested only on "Continue". A refusal is kept
 * in disc_screen_error and drawn each frame until it is replaced or cleared. An accepted path goes
 * into the settings, and begin_build then switches the screen.
 */
#include "screens.h"

#include "build_job.h"
#include "disc_check.h"
#include "log.h"
#include "look.h"
#include "settings.h"
#include "text.h"
#include "window.h"

#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <cstring>

// UTF-8 text that ImGui edits in place, at most 2047 bytes and the closing NUL.
char disc_path_input[2048];
std::string disc_screen_error;

// Replaces the field's text with a file chosen in the Windows dialog; the
// file is checked only on "Continue".
static void browse_for_disc_image()
{
    // Must start out empty, because the dialog reads this buffer as its initial file name.
    wchar_t file[1040] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = frame_window;
    // Pairs of label and pattern, each ended by a NUL. The literal's own terminator adds the
    // second NUL that closes the list.
    dialog.lpstrFilter = L"Xbox disc image (*.iso)\0*.iso\0All files\0*.*\0";
    dialog.nFilterIndex = 0;
    dialog.lpstrFile = file;
    dialog.nMaxFile = 1040;
    dialog.lpstrTitle = L"Choose your Drovane disc image";
    // OFN_NOCHANGEDIR keeps browsing from changing the process's current directory, on which
    // relative paths depend.
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog))
        return;
    std::string chosen = wide_to_utf8(file);
    // The dialog's 1039 UTF-16 units can need over 3000 bytes in UTF-8, so the copy is limited to
    // the field, with one byte kept for the NUL.
    size_t length = std::min(chosen.size(), sizeof disc_path_input - 1);
    memcpy(disc_path_input, chosen.data(), length);
    disc_path_input[length] = '\0';
    disc_screen_error.clear();
}

// The check's message is also its verdict: empty means accepted. On a refusal the settings stay as
// they were and no build starts.
static void continue_with_disc_image()
{
    std::wstring path = trim(utf8_to_wide(disc_path_input));
    disc_screen_error = check_disc_image(path);
    if (!disc_screen_error.empty())
        return;
    launcher_settings.iso = absolute_path(path);
    // Saved before the build starts, so the settings name the image being built.
    save_settings();
    log_line("disc image chosen: %s", wide_to_utf8(launcher_settings.iso).c_str());
    begin_build();
}

void draw_disc_screen()
{
    if (begin_fullscreen_window("##iso")) {
        const float s = ui_scale;
        const float width = ImGui::GetWindowWidth();
        const float height = ImGui::GetWindowHeight();
        const float row_width = std::min(640 * s, width - 80 * s);

        ImGui::SetCursorPosY(0.2f * height);
        draw_logo(color_grey);
        vertical_space(36);
        text_centered("To begin, choose your Drovane (USA) Xbox disc image (.iso).", color_white);
        text_centered("The game is rebuilt from your own disc on this computer. Nothing is downloaded.",
                      color_grey, font_small);
        vertical_space(20);

        ImGui::SetCursorPosX((width - row_width) / 2);
        // Of the 640 * s row, 510 * s goes to the field and 120 * s to the button, leaving 10 * s
        // for the gap between them.
        ImGui::SetNextItemWidth(row_width - 130 * s);
        ImGui::InputTextWithHint("##isopath", "C:\\path\\to\\Drovane (USA).iso", disc_path_input,
                                 sizeof disc_path_input);
        ImGui::SameLine(0, -1);
        if (ImGui::Button("Browse...", ImVec2(120 * s, 0)))
            browse_for_disc_image();

        vertical_space(14);
        ImGui::SetCursorPosX((width - 220 * s) / 2);
        if (ImGui::Button("Continue", ImVec2(220 * s, 0)))
            continue_with_disc_image();

        // After "Continue", so a refusal shows in the frame of the click.
        if (!disc_screen_error.empty()) {
            vertical_space(8);
            text_centered(disc_screen_error, color_error_red);
        }
    }
    // Outside the condition, since ImGui needs End whether or not the window was drawn.
    ImGui::End();
}
