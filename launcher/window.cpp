#include "window.h"

#include "frame_mirror.h"
#include "log.h"
#include "look.h"
#include "settings.h"
#include "under_wine.h"

#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <imgui_impl_win32.h>

#include <algorithm>

// Navigation, focus, the progress bar and the font defaults behave as this
// version has them; another version needs the screens checked again.
static_assert(IMGUI_VERSION_NUM == 19180, "the launcher is written against Dear ImGui 1.91.8");

// The backend's header keeps this declaration behind a comment.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

HWND frame_window = nullptr;
HWND render_window = nullptr;
float ui_scale = 1.0f;
bool ui_alive = false;
ID3D11Device* d3d_device = nullptr;
ID3D11DeviceContext* d3d_context = nullptr;
IDXGISwapChain* swap_chain = nullptr;
ID3D11RenderTargetView* render_target_view = nullptr;

static WINDOWPLACEMENT empty_placement()
{
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    return placement;
}

static WINDOWPLACEMENT windowed_placement = empty_placement();

// The screen's DPI scale, kept for systems whose user32 cannot tell a window's DPI.
static float screen_scale = 1.0f;

static const wchar_t* const window_title = L"Drovane Recompilation";

ClientSize start_client_size(int logpixelsx, int work_area_height)
{
    float scale = logpixelsx / 96.0f;
    int height = std::min((9 * work_area_height) / 10, static_cast<int>(720.0f * scale));
    return {(4 * height) / 3, height};
}

float interface_scale(unsigned dpi)
{
    return std::min(dpi / 96.0f, 5.0f);
}

FullscreenKey fullscreen_key(UINT message, WPARAM wparam, LPARAM lparam)
{
    bool f11 = message == WM_KEYDOWN && wparam == VK_F11;
    bool alt_enter = message == WM_SYSKEYDOWN && wparam == VK_RETURN && (lparam & (1 << 29));
    if (!f11 && !alt_enter)
        return FullscreenKey::NotAKey;
    bool repeat = lparam & (1 << 30);
    return repeat ? FullscreenKey::Swallow : FullscreenKey::Switch;
}

static void show_startup_failure()
{
    MessageBoxW(nullptr, L"Drovane could not open its window (Direct3D 11 is required).", L"Drovane", MB_ICONERROR);
}

void letterbox_render_window()
{
    if (!render_window)
        return;
    RECT client;
    GetClientRect(frame_window, &client);
    std::optional<PixelRect> place = letterbox_rect(client.right - client.left, client.bottom - client.top);
    // Under Wine, a move that keeps the render window's old bits makes Wine copy
    // them through an X drawable the render window lacks and then wait for that
    // copy forever (with the frame mirrored, at nearly every move). The next
    // frame draws over them anyway.
    UINT discard_bits = running_under_wine() ? SWP_NOCOPYBITS : 0;
    if (place)
        SetWindowPos(render_window, nullptr, place->x, place->y, place->width, place->height,
                     SWP_NOZORDER | SWP_NOACTIVATE | discard_bits);
}

void create_render_target()
{
    ID3D11Texture2D* back_buffer = nullptr;
    if (FAILED(swap_chain->GetBuffer(0, IID_PPV_ARGS(&back_buffer))))
        return;
    d3d_device->CreateRenderTargetView(back_buffer, nullptr, &render_target_view);
    back_buffer->Release();
}

bool wait_for_query(const std::function<HRESULT()>& answer, unsigned limit_ms)
{
    const ULONGLONG deadline = GetTickCount64() + limit_ms;
    while (answer() == S_FALSE) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(1);
    }
    return true;
}

// Under Wine, Direct3D runs on a worker thread of its own and presents into an
// X drawable of the render window, which a change of the frame's style and
// place replaces. A present still copying into the old drawable then meets an
// X error while the UI thread waits inside Xlib for the window change, and the
// two threads wait for each other for good. Letting the device finish the
// frames it has queued first keeps the two apart; on Windows it only waits for
// frames already drawn. While the game runs the launcher has no device, and
// nothing is waited for. A device that never answers must not hold the
// window for good: after a second the switch goes ahead.
static void finish_queued_frames()
{
    if (!d3d_device)
        return;
    D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT, 0};
    ID3D11Query* done = nullptr;
    if (FAILED(d3d_device->CreateQuery(&desc, &done)))
        return;
    d3d_context->End(done);
    d3d_context->Flush();
    const unsigned limit_ms = 1000;
    if (!wait_for_query([done] { return d3d_context->GetData(done, nullptr, 0, 0); }, limit_ms))
        log_line("full screen: the device did not finish its frames within %u ms; switching anyway", limit_ms);
    done->Release();
}

void set_fullscreen(bool on)
{
    LONG_PTR style = GetWindowLongPtrW(frame_window, GWL_STYLE);
    bool windowed = style & WS_OVERLAPPEDWINDOW;
    if (on != windowed)
        return;

    finish_queued_frames();
    if (on) {
        GetWindowPlacement(frame_window, &windowed_placement);
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(frame_window, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& area = monitor.rcMonitor;
        SetWindowLongPtrW(frame_window, GWL_STYLE, (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
        SetWindowPos(frame_window, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
        SetWindowLongPtrW(frame_window, GWL_STYLE, (style & ~WS_POPUP) | WS_OVERLAPPEDWINDOW);
        SetWindowPlacement(frame_window, &windowed_placement);
        SetWindowPos(frame_window, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    }
    letterbox_render_window();
    SetFocus(render_window);
}

static LRESULT CALLBACK frame_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        letterbox_render_window();
        if (wparam != SIZE_MINIMIZED)
            resize_frame_mirror();
        return 0;
    case WM_SETFOCUS:
        if (render_window)
            SetFocus(render_window);
        return 0;
    case WM_CLOSE:
        if (render_window)
            SendMessageW(render_window, WM_CLOSE, 0, 0);
        DestroyWindow(window);
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return 1;
    }
    case WM_SYSCOMMAND:
        // Alt alone would otherwise park the keyboard in the window menu.
        if ((wparam & 0xFFF0) == SC_KEYMENU)
            return 0;
        break;
    case WM_DPICHANGED: {
        const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

static LRESULT CALLBACK render_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The full-screen keys work in game mode too, and Dear ImGui never sees them.
    switch (fullscreen_key(message, wparam, lparam)) {
    case FullscreenKey::Swallow:
        return 0;
    case FullscreenKey::Switch:
        launcher_settings.fullscreen = !launcher_settings.fullscreen;
        set_fullscreen(launcher_settings.fullscreen);
        save_settings();
        return 0;
    case FullscreenKey::NotAKey:
        break;
    }
    // Without this, Alt+Enter beeps.
    if (message == WM_SYSCHAR && wparam == VK_RETURN)
        return 0;
    if (ui_alive && ImGui_ImplWin32_WndProcHandler(window, message, wparam, lparam))
        return 1;

    switch (message) {
    case WM_SYSCOMMAND:
        if ((wparam & 0xFFF0) == SC_KEYMENU)
            return 0;
        break;
    case WM_MOUSEACTIVATE:
        SetFocus(window);
        break;
    case WM_SIZE:
        if (!swap_chain || wparam == SIZE_MINIMIZED)
            return 0;
        release(render_target_view);
        swap_chain->ResizeBuffers(0, LOWORD(lparam), HIWORD(lparam), DXGI_FORMAT_UNKNOWN, 0);
        create_render_target();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool create_windows(HINSTANCE instance)
{
    WNDCLASSEXW frame_class = {};
    frame_class.cbSize = sizeof frame_class;
    frame_class.lpfnWndProc = frame_wnd_proc;
    frame_class.hInstance = instance;
    frame_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    frame_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    frame_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    frame_class.lpszClassName = L"DrovaneFrame";
    RegisterClassExW(&frame_class);

    WNDCLASSEXW render_class = {};
    render_class.cbSize = sizeof render_class;
    render_class.style = CS_CLASSDC;
    render_class.lpfnWndProc = render_wnd_proc;
    render_class.hInstance = instance;
    render_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    render_class.lpszClassName = L"DrovaneLauncher";
    RegisterClassExW(&render_class);

    HDC screen = GetDC(nullptr);
    int logpixelsx = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    screen_scale = interface_scale((unsigned)logpixelsx);
    RECT work_area = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work_area, 0);
    ClientSize size = start_client_size(logpixelsx, work_area.bottom - work_area.top);

    RECT outer = {0, 0, size.width, size.height};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    // Under Wine the frame's mirrored picture covers the render window's place,
    // where clipping the children would cut it out.
    DWORD frame_style = WS_OVERLAPPEDWINDOW | (running_under_wine() ? 0 : WS_CLIPCHILDREN);
    frame_window = CreateWindowExW(0, L"DrovaneFrame", window_title, frame_style,
                                   CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top,
                                   nullptr, nullptr, instance, nullptr);
    if (frame_window)
        render_window = CreateWindowExW(0, L"DrovaneLauncher", window_title, WS_CHILD | WS_VISIBLE, 0, 0,
                                        size.width, size.height, frame_window, nullptr, instance, nullptr);
    if (!frame_window || !render_window) {
        show_startup_failure();
        return false;
    }
    letterbox_render_window();
    return true;
}

static HRESULT create_device_of_type(D3D_DRIVER_TYPE driver_type)
{
    DXGI_SWAP_CHAIN_DESC desc = {};
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 2;
    desc.OutputWindow = render_window;
    desc.Windowed = TRUE;
    desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;

    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
    D3D_FEATURE_LEVEL obtained;
    return D3D11CreateDeviceAndSwapChain(nullptr, driver_type, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &desc,
                                         &swap_chain, &d3d_device, &obtained, &d3d_context);
}

bool create_device()
{
    HRESULT result = create_device_of_type(D3D_DRIVER_TYPE_HARDWARE);
    // Machines without a hardware device may still have the software rasteriser.
    if (result == DXGI_ERROR_UNSUPPORTED)
        result = create_device_of_type(D3D_DRIVER_TYPE_WARP);
    if (FAILED(result)) {
        log_line("D3D11 device creation failed: 0x%08lX", static_cast<unsigned long>(result));
        show_startup_failure();
        return false;
    }

    // Full screen is the launcher's own borderless window, never DXGI's exclusive mode.
    IDXGIFactory* factory = nullptr;
    if (SUCCEEDED(swap_chain->GetParent(IID_PPV_ARGS(&factory)))) {
        factory->MakeWindowAssociation(render_window, DXGI_MWA_NO_ALT_ENTER);
        factory->Release();
    }
    create_render_target();
    if (running_under_wine())
        create_frame_mirror(d3d_device, d3d_context, swap_chain, frame_window);
    return true;
}

void show_frame()
{
    ShowWindow(frame_window, SW_SHOWDEFAULT);
    if (launcher_settings.fullscreen)
        set_fullscreen(true);
    UpdateWindow(frame_window);
    SetFocus(render_window);
}

// The frame's own DPI where user32 can tell it; older systems only know the screen's.
static float frame_dpi_scale()
{
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    if (!found)
        return screen_scale;
    auto get_dpi_for_window = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(found));
    return interface_scale(get_dpi_for_window(frame_window));
}

// The Win32 backend loads the first XInput DLL it finds and unloads it again
// in shutdown_ui. Wine's XInput leaves a thread of its own running after that
// unload, which then crashes the process (at the exit, or under the running
// game); pinned, the DLL stays for the life of the process.
static void keep_xinput_loaded()
{
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll", L"xinput1_2.dll", L"xinput1_1.dll"}) {
        HMODULE module;
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, name, &module))
            return;
    }
}

void init_ui()
{
    ui_scale = frame_dpi_scale();

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    // Escape (and the gamepad's back button) leaves the Options and About pages
    // and lets go of a held control; elsewhere it does nothing. By default
    // Dear ImGui would also drop the keyboard focus on it.
    io.ConfigNavEscapeClearFocusItem = false;

    load_fonts(ui_scale);
    ImGui::GetStyle().ScaleAllSizes(ui_scale);

    ImGui_ImplWin32_Init(render_window);
    keep_xinput_loaded();
    ImGui_ImplDX11_Init(d3d_device, d3d_context);
    ui_alive = true;
}

void shutdown_ui()
{
    ImGui_ImplDX11_Shutdown();
    ImGui_ImplWin32_Shutdown();
    ImGui::DestroyContext();
    ui_alive = false;

    release(render_target_view);
    if (d3d_context) {
        d3d_context->ClearState();
        d3d_context->Flush();
    }
    release_frame_mirror();
    release(swap_chain);
    release(d3d_context);
    release(d3d_device);
}
