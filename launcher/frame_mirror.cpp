/*
 * Shows each frame a second time through a swap chain on the frame window. create_frame_mirror
 * borrows the device, context and render chain and makes the mirror chain with a view of its back
 * buffer. Each present clears that buffer to black, copies the render window's back buffer into
 * the letterboxed place and presents. Without a view, presenting does nothing, so a failed
 * creation needs no handling by the caller.
 */
#include "frame_mirror.h"

#include "log.h"
#include "release.h"

#include <algorithm>

// The launcher's device and the render window's swap chain, borrowed.
static ID3D11Device* device = nullptr;
static ID3D11DeviceContext* context = nullptr;
static IDXGISwapChain* render_chain = nullptr;

static IDXGISwapChain* mirror_chain = nullptr;
static ID3D11RenderTargetView* mirror_view = nullptr;

std::optional<PixelRect> mirror_copy_rect(int mirror_width, int mirror_height, int source_width, int source_height)
{
    std::optional<PixelRect> place = letterbox_rect(mirror_width, mirror_height);
    if (!place || source_width <= 0 || source_height <= 0)
        return std::nullopt;
    // The copy doesn't scale, so a smaller source keeps its size at the place's top left corner. A
    // 1000x600 mirror has its place at x 100, 800x600; a 640x480 source cuts that to 640x480,
    // still at x 100.
    place->width = std::min(place->width, source_width);
    place->height = std::min(place->height, source_height);
    return place;
}

static void create_mirror_view()
{
    ID3D11Texture2D* buffer = nullptr;
    if (FAILED(mirror_chain->GetBuffer(0, IID_PPV_ARGS(&buffer))))
        return;
    device->CreateRenderTargetView(buffer, nullptr, &mirror_view);
    // The view holds its own reference to the buffer.
    buffer->Release();
}

void create_frame_mirror(ID3D11Device* launcher_device, ID3D11DeviceContext* launcher_context,
                         IDXGISwapChain* render_window_chain, HWND frame)
{
    device = launcher_device;
    context = launcher_context;
    render_chain = render_window_chain;
    IDXGIFactory* factory = nullptr;
    // The mirror chain comes from the same factory as the render chain.
    if (FAILED(render_chain->GetParent(IID_PPV_ARGS(&factory))))
        return;
    // The render window's description, sized by the frame's client area.
    DXGI_SWAP_CHAIN_DESC desc = {};
    render_chain->GetDesc(&desc);
    desc.BufferDesc.Width = 0;
    desc.BufferDesc.Height = 0;
    desc.OutputWindow = frame;
    HRESULT result = factory->CreateSwapChain(device, &desc, &mirror_chain);
    factory->Release();
    if (FAILED(result)) {
        mirror_chain = nullptr;
        log_line("frame mirror could not be created: 0x%08lX", static_cast<unsigned long>(result));
        return;
    }
    create_mirror_view();
}

void resize_frame_mirror()
{
    if (!mirror_chain)
        return;
    // ResizeBuffers fails while anything still refers to the back buffer, so the view goes first
    // and is made anew afterwards.
    release(mirror_view);
    // Zeros and UNKNOWN keep the buffer count and format and take the size from the frame's client
    // area.
    mirror_chain->ResizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN, 0);
    create_mirror_view();
}

void present_frame_mirror()
{
    if (!mirror_view)
        return;
    ID3D11Texture2D* source = nullptr;
    ID3D11Texture2D* target = nullptr;
    render_chain->GetBuffer(0, IID_PPV_ARGS(&source));
    mirror_chain->GetBuffer(0, IID_PPV_ARGS(&target));
    if (source && target) {
        D3D11_TEXTURE2D_DESC source_desc;
        D3D11_TEXTURE2D_DESC target_desc;
        source->GetDesc(&source_desc);
        target->GetDesc(&target_desc);
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // The copy covers only the letterboxed place; the clear blackens the bars and whatever a
        // smaller source leaves open.
        context->ClearRenderTargetView(mirror_view, black);
        std::optional<PixelRect> place = mirror_copy_rect(target_desc.Width, target_desc.Height,
                                                          source_desc.Width, source_desc.Height);
        if (place) {
            // Left, top, front, then right, bottom, back; the last three are exclusive.
            D3D11_BOX box = {0, 0, 0, static_cast<UINT>(place->width), static_cast<UINT>(place->height), 1};
            context->CopySubresourceRegion(target, 0, place->x, place->y, 0, source, 0, &box);
        }
    }
    release(source);
    release(target);
    // The render window's own Present keeps the pace.
    mirror_chain->Present(0, 0);
}

void release_frame_mirror()
{
    release(mirror_view);
    release(mirror_chain);
    device = nullptr;
    context = nullptr;
    render_chain = nullptr;
}
