// The baseline of scripts/bench-startup: the least a Dear ImGui program on
// Direct3D 11 does before its first frame. One top-level window of the
// launcher's client size, the default font, one line of text, cleared to the
// launcher's background colour so that the benchmark spots its first frame the same way.
#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <imgui_impl_win32.h>

#include <windows.h>

#include <d3d11.h>

// The Win32 backend's header leaves this declaration to the program, so that including it does not
// need windows.h.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Dear ImGui sees every message first; a nonzero result means it has dealt with the message,
    // and the default handling is skipped.
    if (ImGui_ImplWin32_WndProcHandler(window, message, wparam, lparam))
        return 1;
    // Closing the window reaches this through DefWindowProcW, which destroys it on WM_CLOSE; the
    // WM_QUIT posted here is what ends the frame loop.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_CLASSDC;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.lpszClassName = L"MinimalImGui";
    RegisterClassExW(&window_class);
    // 960 by 720 is the client area. AdjustWindowRect grows the rectangle outwards for frame and
    // title, which makes left and top negative, so the outer size must be taken as differences.
    RECT outer = {0, 0, 960, 720};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, L"MinimalImGui", L"Minimal Dear ImGui", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                  nullptr, instance, nullptr);

    // Width and height stay zero, which makes DXGI take the buffer size from the window's client
    // area; the window must therefore exist first.
    DXGI_SWAP_CHAIN_DESC desc = {};
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 2;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    IDXGISwapChain* swap_chain = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    if (FAILED(D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                             D3D11_SDK_VERSION, &desc, &swap_chain, &device, nullptr, &context)))
        return 1;
    ID3D11Texture2D* back_buffer = nullptr;
    swap_chain->GetBuffer(0, IID_PPV_ARGS(&back_buffer));
    ID3D11RenderTargetView* target = nullptr;
    device->CreateRenderTargetView(back_buffer, nullptr, &target);
    // The view holds its own reference to the texture, so this one can go.
    back_buffer->Release();

    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);

    ImGui::CreateContext();
    // Without a file name Dear ImGui neither reads nor writes its settings file, so no run depends
    // on the one before.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplWin32_Init(window);
    ImGui_ImplDX11_Init(device, context);

    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // The loop's only way out: the process ends here, and the system reclaims the device
            // and window.
            if (message.message == WM_QUIT)
                ExitProcess(0);
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Both backends go before ImGui::NewFrame, which needs the display size and frame time
        // that the Win32 one sets.
        ImGui_ImplDX11_NewFrame();
        ImGui_ImplWin32_NewFrame();
        ImGui::NewFrame();
        ImGui::Begin("Minimal");
        ImGui::Text("First frame");
        ImGui::End();
        ImGui::Render();
        const float clear[4] = {0.06f, 0.06f, 0.08f, 1.0f};
        context->OMSetRenderTargets(1, &target, nullptr);
        context->ClearRenderTargetView(target, clear);
        ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
        // Shows the frame; the interval of 1 waits for the vertical blank and so paces the loop.
        swap_chain->Present(1, 0);
    }
}
