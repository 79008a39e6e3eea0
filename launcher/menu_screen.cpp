/*
 * Draws the launcher's menu inside one full-window Dear ImGui window: a main page with the large
 * buttons, an options page and an about page. menu_page picks the page on each frame, so a click
 * that changes it shows its effect on the next frame. The main page only leaves requests behind,
 * namely play_requested, the Restart screen or a quit message, and the main loop acts on them once
 * the frame is done. The options page writes straight into launcher_settings and saves after a
 * change. Back, Escape and the gamepad button share one way back to the main page.
 */
#include "screens.h"

#include "game_host.h"
#include "lifecycle.h"
#include "log.h"
#include "look.h"
#include "paths.h"
#include "screen.h"
#include "settings.h"
#include "speed_lines.h"
#include "text.h"
#include "window.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

MenuPage menu_page = MenuPage::Main;
// False until the main page has placed the keyboard focus; go_to_main_page clears it so that each
// return places it anew.
bool menu_focus_done = false;

// Dear ImGui lets go of a held control, and closes an open list, when Escape
// comes, before the page is drawn; what was in use at the end of the previous
// frame still counts as in use.
static bool control_in_use_last_frame = false;

// Entry i stands for scale i + 1, so the order matters, and the count must match the 3 handed to
// the combo box.
static const char* const resolution_items[3] = {
    "1x  (640 x 480, the Xbox's own)",
    "2x  (1280 x 960)",
    "3x  (1920 x 1440)",
};

// A control is in use while it is held or edited, and while a list of it is open.
static bool control_in_use()
{
    // The two flags make the popup query ignore both the id and the depth in the popup stack, so a
    // list opened by any control counts.
    return ImGui::IsAnyItemActive() || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

// Both lines belong together: without the cleared flag the main page would come back with no
// button focused.
static void go_to_main_page()
{
    menu_page = MenuPage::Main;
    menu_focus_done = false;
}

// Places the logo at a share of the window height and the footer at a fixed distance from the
// bottom edge; the buttons flow down between them. The first button depends on whether the game
// module gave a run entry point.
static void draw_main_page(const ImGuiViewport* viewport, float height)
{
    const float s = ui_scale;
    ImGui::SetCursorPosY(0.14f * height);
    const float band_top = ImGui::GetCursorScreenPos().y;
    // The band spans the whole width, from 16 s above the logo's top to 170 s below it. A draw
    // list paints in order, so it must be added before the logo, or it would dim it.
    ImGui::GetWindowDrawList()->AddRectFilled(
        ImVec2(viewport->WorkPos.x, band_top - 16 * s),
        ImVec2(viewport->WorkPos.x + viewport->WorkSize.x, band_top + 170 * s),
        ImGui::GetColorU32(ImVec4(0.06f, 0.06f, 0.08f, 0.82f)));
    draw_logo(color_orange);
    vertical_space(30);

    ImGui::PushFont(font_buttons);
    // Without an entry point there is nothing to start, so the reason and a rebuild button take
    // the place of Play Game.
    if (game_entry_points.run) {
        if (button_centered("Play Game", 320, 58))
            play_requested = true;
    } else {
        // The small font is pushed on top of the button font, and its pop brings the button font
        // back for the label below.
        ImGui::PushFont(font_small);
        text_centered(game_error_text, color_error_red);
        ImGui::PopFont();
        vertical_space(10);
        if (button_centered("Rebuild the game", 320, 58)) {
            // Without the marker the restarted launcher finds the build not ready.
            DeleteFileW(launcher_paths.ready_marker_file.c_str());
            DeleteFileW(join_path(launcher_paths.work_folder, L"stamps\\build.json").c_str());
            // The main loop sees this value after the frame is presented, starts a new launcher
            // and ends this one.
            current_screen = Screen::Restart;
        }
    }
    // Must directly follow the Play or Rebuild button, since -1 means the item submitted just
    // before. It runs once per visit: repeated on every frame, it would pull the focus back and
    // the arrow keys could not leave the button.
    if (!menu_focus_done) {
        ImGui::SetItemDefaultFocus();
        ImGui::SetKeyboardFocusHere(-1);
        menu_focus_done = true;
    }
    vertical_space(8);
    if (button_centered("Options", 320, 58))
        menu_page = MenuPage::Options;
    vertical_space(8);
    if (button_centered("About", 320, 58))
        menu_page = MenuPage::About;
    vertical_space(8);
    // The quit message ends the main loop, after which wWinMain calls exit_launcher.
    if (button_centered("Exit", 320, 58))
        PostQuitMessage(0);
    ImGui::PopFont();

    // The footer keeps its place whatever stands above it.
    ImGui::SetCursorPosY(height - 70 * s);
    vertical_space(18);
    text_centered("v" DROVANE_VERSION "  -  rebuilt from your own disc; no game data is included.", color_grey,
                  font_small);
}

// The wrap position is measured from the window's left edge, not from the cursor, hence x +
// column. The text goes through "%s" so that a percent sign in it is not read as a format.
static void wrapped_help(const char* text, float x, float column)
{
    ImGui::SetCursorPosX(x);
    ImGui::PushTextWrapPos(x + column);
    ImGui::TextColored(color_grey, "%s", text);
    ImGui::PopTextWrapPos();
}

// Names the control beneath it: the slider and the combo box have ids starting with "##", which
// Dear ImGui does not display.
static void label(const char* text, float x)
{
    ImGui::SetCursorPosX(x);
    ImGui::TextColored(color_white, "%s", text);
}

// Blocks until the dialog closes, so the menu draws no frames meanwhile. The setting changes only
// when a folder was picked and has a file system path.
static void choose_saves_folder()
{
    // The new dialog style needs COM initialised on this thread as a single-threaded apartment.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    BROWSEINFOW browse = {};
    browse.hwndOwner = frame_window;
    browse.lpszTitle = L"Choose the folder for your Drovane saved games";
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse);
    // Null means the user cancelled; there is then no item to free.
    if (!item)
        return;
    wchar_t folder[MAX_PATH + 1] = {};
    if (SHGetPathFromIDListW(item, folder)) {
        launcher_settings.saves = absolute_path(folder);
        save_settings();
        log_line("save folder chosen: %s", wide_to_utf8(launcher_settings.saves).c_str());
    }
    // The caller owns the returned item, so it is freed whether or not it gave a path.
    CoTaskMemFree(item);
}

static void open_saves_folder()
{
    std::wstring folder = effective_saves_folder();
    // Makes a save folder that does not exist yet, so that there is something to open. For an
    // existing one the call merely fails, and the result is ignored.
    CreateDirectoryW(folder.c_str(), nullptr);
    ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

static void draw_options_page()
{
    const float s = ui_scale;
    const float width = ImGui::GetWindowWidth();
    // At scale 1, a window 1280 wide gives a column of 640 starting at x = 320; one 700 wide gives
    // 620 starting at 40, so a margin of 40 s stays on each side.
    const float column = std::min(640 * s, width - 80 * s);
    const float x = (width - column) * 0.5f;
    LauncherSettings& settings = launcher_settings;

    text_centered("Options", color_orange);
    vertical_space(18);

    label("Brightness", x);
    ImGui::SetCursorPosX(x);
    ImGui::SetNextItemWidth(column);
    // Zero shows as the word; other values carry their sign, so 12 reads "+12".
    const char* format = settings.picture == 0 ? "Original" : "%+d";
    // Ctrl+click turns the slider into a text field, which Dear ImGui leaves
    // unclamped unless told: a typed 1000 would be saved and reach the game.
    if (ImGui::SliderInt("##brightness", &settings.picture, -50, 50, format, ImGuiSliderFlags_AlwaysClamp))
        save_settings();
    wrapped_help("Original, in the middle, is the game's own picture. Move left for a darker picture, right to "
                 "brighten the dark parts.",
                 x, column);

    vertical_space(26);
    label("Resolution", x);
    ImGui::SetCursorPosX(x);
    ImGui::SetNextItemWidth(column);
    // The list counts from 0 and the setting from 1: scale 2 selects index 1, "2x". The box edits
    // this local copy, so the setting changes only on a pick.
    int resolution = settings.scale - 1;
    if (ImGui::Combo("##scale", &resolution, resolution_items, 3)) {
        settings.scale = resolution + 1;
        save_settings();
    }
    wrapped_help("Higher is sharper and needs a faster graphics card. 2x is the default.", x, column);

    vertical_space(26);
    ImGui::SetCursorPosX(x);
    if (ImGui::Checkbox("Run the graphics chip on its own thread", &settings.async))
        save_settings();
    wrapped_help("On by default, and much faster. Turn it off only if the game hangs or draws wrongly, and say so "
                 "in a bug report.",
                 x, column);

    vertical_space(26);
    ImGui::SetCursorPosX(x);
    if (ImGui::Checkbox("Full screen", &settings.fullscreen)) {
        set_fullscreen(settings.fullscreen);
        save_settings();
    }
    ImGui::SetCursorPosX(x);
    ImGui::TextColored(color_grey, "%s", "F11 or Alt+Enter switches at any time, in the game as well.");

    vertical_space(26);
    label("Saved games folder", x);
    const bool default_folder = settings.saves.empty();
    ImGui::SetCursorPosX(x);
    ImGui::PushTextWrapPos(x + column);
    ImGui::TextColored(default_folder ? color_grey : color_white, "%s%s",
                       wide_to_utf8(effective_saves_folder()).c_str(), default_folder ? "  (default)" : "");
    ImGui::PopTextWrapPos();

    vertical_space(6);
    ImGui::SetCursorPosX(x);
    if (ImGui::Button("Choose folder..."))
        choose_saves_folder();
    ImGui::SameLine();
    if (ImGui::Button("Open folder"))
        open_saves_folder();
    // Asks the setting again instead of using default_folder, because Choose folder may have
    // filled it earlier in this same frame.
    if (!settings.saves.empty()) {
        ImGui::SameLine();
        if (ImGui::Button("Use default")) {
            // An empty path stands for the default folder, which effective_saves_folder then
            // supplies.
            settings.saves.clear();
            save_settings();
        }
    }
    wrapped_help("Saves already made are not moved. To keep them, copy the contents of the old folder into the "
                 "new one.",
                 x, column);
}

static void about_entry(const char* name, const char* text)
{
    ImGui::TextColored(color_white, "%s", name);
    ImGui::Indent(18 * ui_scale);
    ImGui::TextColored(color_grey, "%s", text);
    ImGui::Unindent(18 * ui_scale);
    vertical_space(4);
}

static void about_heading(const char* heading)
{
    vertical_space(10);
    ImGui::TextColored(color_orange, "%s", heading);
    ImGui::Separator();
}

static void draw_about_page()
{
    const float s = ui_scale;
    const float width = ImGui::GetWindowWidth();
    text_centered("About Recompilation", color_orange);
    text_centered("v" DROVANE_VERSION, color_grey, font_small);
    vertical_space(10);

    const float region_width = std::min(760 * s, width - 60 * s);
    ImGui::SetCursorPosX((width - region_width) * 0.5f);
    // Keeps 90 s free below the region for the Back button: its 18 s gap and 46 s height take 64
    // s, and the rest covers item spacing.
    const float region_height = ImGui::GetContentRegionAvail().y - 90 * s;
    if (ImGui::BeginChild("##about", ImVec2(region_width, region_height), 0, 0)) {
        // Counted from the child region's own left edge. Wrapping 24 s early leaves the right edge
        // to the scrollbar that appears when the text is taller than the region.
        ImGui::PushTextWrapPos(region_width - 24 * s);
        about_heading("Work in progress");
        ImGui::TextColored(color_amber, "%s",
                           "This is an early recompilation and it has not been played through. Expect problems, "
                           "including ones that can block progress. Save often, and keep more than one save.");
        about_heading("Recompilation");
        about_entry("vendralith", "the Xbox static recompiler and runtime this is built on (MIT). This project uses "
                                  "a fork of it. Not affiliated with or endorsed by them.");
        about_heading("Original game");
        about_entry("Drovane", "All game code, assets and trademarks belong to their respective owners. This "
                               "launcher distributes none of them -- it rebuilds the game from the disc you already "
                               "own, on your own computer.");
        about_heading("Libraries and tools");
        about_entry("Dear ImGui", "(MIT) -- this launcher's interface");
        about_entry("Capstone", "disassembly framework (BSD) -- reads the game's code during the build");
        about_entry("Python", "by the Python Software Foundation (PSF License) -- runs the build");
        about_entry("Zig", "by the Zig Software Foundation (MIT) -- the C compiler for the build");
        about_entry("CMake and Ninja", "(BSD-3-Clause) and the Ninja authors (Apache-2.0)");
        vertical_space(8);
        ImGui::TextColored(color_grey, "%s",
                           "Licenses differ between components. See each project's own license for the terms "
                           "that apply to it.");
        ImGui::PopTextWrapPos();
    }
    // Dear ImGui requires this call even when BeginChild returned false, so it stands outside the
    // if.
    ImGui::EndChild();
}

static void draw_back_button()
{
    vertical_space(18);
    ImGui::PushFont(font_buttons);
    if (button_centered("Back", 200, 46))
        go_to_main_page();
    ImGui::PopFont();
}

void draw_menu_screen()
{
    if (begin_fullscreen_window("##splash")) {
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        // First, so that everything else on the menu is drawn over the streaks.
        speed_lines.update_and_draw(ImGui::GetWindowDrawList(), viewport->WorkPos, viewport->WorkSize);
        const float height = ImGui::GetWindowHeight();

        if (menu_page == MenuPage::Main) {
            draw_main_page(viewport, height);
        } else {
            // Dims the streaks so that the page's text stays readable; it has to come after them
            // and before the text.
            ImGui::GetWindowDrawList()->AddRectFilled(
                viewport->WorkPos, ImVec2(viewport->WorkPos.x + viewport->WorkSize.x,
                                          viewport->WorkPos.y + viewport->WorkSize.y),
                ImGui::GetColorU32(ImVec4(0.06f, 0.06f, 0.08f, 0.90f)));
            ImGui::SetCursorPosY(40 * ui_scale);
            if (menu_page == MenuPage::Options)
                draw_options_page();
            else
                draw_about_page();
            draw_back_button();

            // Escape or the gamepad's right face button, unless a control is in use.
            if (!control_in_use() && !control_in_use_last_frame &&
                (ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, false) || ImGui::IsKeyPressed(ImGuiKey_Escape, false)))
                go_to_main_page();
        }
        // Recorded after the page is drawn, for the next frame's Escape test. With the resolution
        // list open, the first Escape closes the list and this flag keeps the page; a second
        // Escape leaves it.
        control_in_use_last_frame = control_in_use();
    }
    // Needed even when the window was not begun as visible, since each Begin must have its End.
    ImGui::End();
}
