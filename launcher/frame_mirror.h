// Showing the launcher's frames under Wine.
//
// Wine 8 keeps the Direct3D frames of a child window in an offscreen X window
// and never copies them to the screen: the frame window stays black. The
// frames of a top-level window do reach the screen. Under Wine the launcher
// therefore presents every frame a second time, through a swap chain on the
// frame window, with the render window's picture copied to the render
// window's own letterboxed place and the bars black. The render window stays
// as it is (focus, keys, mouse, the game's window); on Windows none of this runs.
#pragma once

#include "letterbox.h"

#include <windows.h>

#include <d3d11.h>
#include <dxgi.h>

#include <optional>

// After the device and the render window's swap chain exist; the mirror uses
// them until release_frame_mirror. Without a mirror the launcher runs on as before.
void create_frame_mirror(ID3D11Device* device, ID3D11DeviceContext* context, IDXGISwapChain* render_chain,
                         HWND frame);
// On every size change of the frame's client area.
void resize_frame_mirror();
// After a frame is drawn into the render window's back buffer and before its Present.
void present_frame_mirror();
void release_frame_mirror();

// Where the render window's picture lands in a mirror buffer: at the
// letterboxed place, cut to it, so that a back buffer not yet resized to the
// render window never spills into the bars. None when nothing can be copied.
std::optional<PixelRect> mirror_copy_rect(int mirror_width, int mirror_height, int source_width, int source_height);
