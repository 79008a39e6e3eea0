// The frame and render windows, the Direct3D 11 device and the Dear ImGui set-up.
#pragma once

#include <windows.h>

#include <d3d11.h>
#include <dxgi.h>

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
