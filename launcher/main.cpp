// The launcher's entry: start-up in its fixed order, then the main loop.
#include "build_job.h"
#include "disc_check.h"
#include "frame_mirror.h"
#include "game_host.h"
#include "lifecycle.h"
#include "log.h"
#include "look.h"
#include "paths.h"
#include "screen.h"
#include "screens.h"
#include "settings.h"
#include "text.h"
#include "window.h"

#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <imgui_impl_win32.h>

#include <windows.h>

// Hybrid-graphics drivers look these up in the executable and then pick the fast GPU.
extern "C" {
__declspec(dllexport) DWORD NvOptimusEnablement = 1;
__declspec(dllexport) DWORD AmdPowerXpressRequestHighPerformance = 1;
}

// Looked up by name: older systems lack the call, and without it the launcher still runs.
static void enable_per_monitor_dpi_awareness()
{
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext");
    if (!found)
        return;
    auto set_context = reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(found));
    set_context(reinterpret_cast<HANDLE>(-4));  // per-monitor awareness, version 2
}

static Screen choose_start_screen()
{
    LauncherSettings& settings = launcher_settings;
    if (settings.iso.empty())
        return Screen::Disc;
    // A saved image that went missing is forgotten quietly: the user simply picks again.
    if (!check_disc_image(settings.iso).empty()) {
        settings.iso.clear();
        return Screen::Disc;
    }
    if (!is_build_ready())
        return Screen::Build;
    load_game_module();
    return Screen::Menu;
}

static void draw_frame()
{
    ImGui_ImplDX11_NewFrame();
    ImGui_ImplWin32_NewFrame();
    ImGui::NewFrame();

    push_theme();
    ImGui::PushFont(font_body);
    switch (current_screen) {
    case Screen::Disc:
        draw_disc_screen();
        break;
    case Screen::Build:
        draw_build_screen();
        break;
    case Screen::Menu:
        draw_menu_screen();
        break;
    case Screen::Restart:
        break;
    }
    ImGui::PopFont();
    pop_theme();
    ImGui::Render();

    // Without a back buffer (a resize that failed) there is nothing to draw into;
    // the frame still presents so that the loop keeps its pace.
    if (render_target_view) {
        const float clear[4] = {color_clear.x, color_clear.y, color_clear.z, 1.0f};
        d3d_context->OMSetRenderTargets(1, &render_target_view, nullptr);
        d3d_context->ClearRenderTargetView(render_target_view, clear);
        ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
    }
    present_frame_mirror();
    swap_chain->Present(1, 0);
}

static void run_main_loop()
{
    for (;;) {
        MSG message;
        if (game_running) {
            // The game draws on its own thread; only the windows need the UI thread now.
            if (GetMessageW(&message, nullptr, 0, 0) <= 0)
                return;
            TranslateMessage(&message);
            DispatchMessageW(&message);
            continue;
        }

        bool quit = false;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                quit = true;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (quit)
            return;
        if (IsIconic(frame_window)) {
            Sleep(50);
            continue;
        }

        draw_frame();
        if (current_screen == Screen::Restart) {
            restart_launcher();
            exit_launcher();
        }
        if (play_requested)
            start_game();
    }
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    enable_per_monitor_dpi_awareness();
    init_launcher_paths();
    create_launcher_folders();
    open_launcher_log(join_path(launcher_paths.logs_folder, L"launcher.log"));
    log_line("Drovane launcher %s; tools %s; data %s", DROVANE_VERSION,
             wide_to_utf8(launcher_paths.tools_folder).c_str(), wide_to_utf8(launcher_paths.data_folder).c_str());
    load_settings();
    current_screen = choose_start_screen();

    if (!create_windows(instance))
        return 1;
    if (!create_device())
        return 1;
    show_frame();
    init_ui();

    if (current_screen == Screen::Build)
        begin_build();
    if (current_screen == Screen::Menu && game_entry_points.run && get_env_wide(L"DROVANE_AUTOPLAY") == L"1")
        play_requested = true;

    run_main_loop();
    exit_launcher();
}
