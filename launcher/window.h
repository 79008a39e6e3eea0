// The frame and render windows, the Direct3D 11 device and the Dear ImGui set-up.
#pragma once

#include <windows.h>

#include "letterbox.h"
#include "release.h"

#include <d3d11.h>
#include <dxgi.h>

#include <functional>

extern HWND frame_window;
extern HWND render_window;
extern float ui_scale;
extern bool ui_alive;
extern ID3D11Device* d3d_device;
extern ID3D11DeviceContext* d3d_context;
extern IDXGISwapChain* swap_chain;
extern ID3D11RenderTargetView* render_target_view;

// Start-up steps, in this order; the first two return false after showing
// the start-up message box.
bool create_windows(HINSTANCE instance);
bool create_device();
void show_frame();
void init_ui();

void set_fullscreen(bool on);
void letterbox_render_window();
void create_render_target();
// Releases Dear ImGui and every Direct3D object; only while ui_alive.
void shutdown_ui();

// The rules the glue above applies, kept apart so that they can be checked directly.

struct ClientSize {
    int width;
    int height;
};

// The windowed client area at start: 4:3, at most 720 lines at 96 DPI and
// at most nine tenths of the work area's height.
ClientSize start_client_size(int logpixelsx, int work_area_height);

// The interface scale for a DPI: the DPI over 96, at most 5 (480 DPI,
// Windows' largest setting). Every length and font size is scaled by it, and
// Dear ImGui's font atlas keeps its figures in ints, which a font drawn any
// larger could overflow.
float interface_scale(unsigned dpi);

enum class FullscreenKey {
    NotAKey,
    Switch,
    Swallow,  // an auto-repeat of a full-screen key
};

// F11, or Alt+Enter, as the render window receives them.
FullscreenKey fullscreen_key(UINT message, WPARAM wparam, LPARAM lparam);

// Polls a Direct3D query's `answer` (S_FALSE while the device is busy) until it
// gives anything else, true, or until `limit_ms` have passed, false. A lost
// device answers with an error, which ends the wait as well.
bool wait_for_query(const std::function<HRESULT()>& answer, unsigned limit_ms);
