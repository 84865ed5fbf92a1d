// Window classes and windows: creation and destruction, the window tree and z-order, styles,
// text, geometry, visibility, enabling and the default window procedure.
#include "windows/gdiapi.h"
#include "windows/menuapi.h"
#include "windows/sysparams.h"
#include "windows/wndinternal.h"

#include <algorithm>
#include <atomic>
#include <cwctype>

// Holds the window classes and windows of the process in one State behind a recursive lock, and
// implements the calls that create, arrange, query and destroy them. Handles are the links between
// windows; a Window pointer from Find is good only while the lock is held. Calls that change a
// window typically edit the record under the lock, release it, send the messages, and look the
// handle up again, because a procedure may have destroyed the window meanwhile. Focus and
// activation live in the thread's queue under its own mutex, foreground and capture in
// process-wide atomics. Geometry rests on NonClientInsets, which the client, screen and hit-test
// functions share.
void PlvRegisterStandardControls();

namespace plv::wnd {
namespace {

// The map owns the Window records; the z-order lists and parent links hold bare handles that have
// to be looked up. The order of classes matters too, since FindClass searches from the front.
struct State {
    std::recursive_mutex lock;
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevel;  // z-order, topmost first
    std::vector<std::shared_ptr<WindowClass>> classes;
    // Handles start above the 16-bit range and grow by 4 (0x10000, 0x10004, ...), so they do not
    // collide with small special values such as HWND_BOTTOM, and a destroyed window's handle is
    // not handed out again.
    uintptr_t nextHandle = 0x10000;
    ATOM nextAtom = 0xC000;
};

State& S()
{
    static State* s = new State;  // outlives every thread, so late destruction finds it intact
    return *s;
}

// These sizes feed both the layout in NonClientInsets and the answers of GetSystemMetrics, so
// programs that compute layouts from the metrics agree with the real windows.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kCaptionHeight = 20;
constexpr int kMenuHeight = 20;
constexpr int kScrollBarSize = 17;

// Folds character by character under the C locale in force, so the length stays the same.
std::wstring Lower(const std::wstring& s)
{
    std::wstring r = s;
    for (auto& c : r)
        c = (wchar_t)std::towlower(c);
    return r;
}

// Gives the form in which names are compared: lower case for strings, an empty key for null. Atom
// 0xC001 becomes the character 1 followed by "49153", which FindClass parses back. Window
// properties use the same keys.
std::wstring ClassKey(LPCWSTR name)
{
    if (!name)
        return L"";
    // Class atoms get a key that no class name can have.
    if (IS_INTRESOURCE(name))
        return L"\x01" + std::to_wstring((ULONG_PTR)name);
    return Lower(name);
}

// The style bit, not the parent handle, decides which z-order list holds a window. Changing
// WS_CHILD without moving the handle between lists would leave it in the wrong one.
bool IsTopLevel(const Window& w)
{
    return !(w.style & WS_CHILD);
}

// Set per thread, so a dialog being created on one thread does not mark a window made on another.
// The next window created on the thread consumes it.
thread_local bool t_creatingDialog = false;

// Must run while the style and parent still describe the old place, because they choose the list
// to remove from.
void DetachFromTree(Window& w)
{
    auto remove = [&](std::vector<HWND>& v) {
        v.erase(std::remove(v.begin(), v.end(), w.handle), v.end());
    };
    if (IsTopLevel(w)) {
        remove(S().topLevel);
    } else if (Window* p = Find(w.parent)) {
        remove(p->children);
    }
}

// Returns the live list, so callers reorder the real z-order through it and must hold the lock
// while they use the reference.
std::vector<HWND>& SiblingsOf(Window& w)
{
    if (IsTopLevel(w))
        return S().topLevel;
    Window* p = Find(w.parent);
    static std::vector<HWND> none;
    return p ? p->children : none;
}

bool OnOwnerThread(const Window& w)
{
    return w.queue == CurrentQueue();
}

// Sends on the owning thread; from another thread the notice is delivered asynchronously, so
// that a state change made by a worker never waits for a busy owner.
void Notify(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    SendNotifyMessageW(hWnd, msg, wParam, lParam);
}

// Appends the descendants, not h itself, with a parent ahead of its children. DestroyWindow relies
// on this order: read backwards, it gives children before their parents.
void CollectDescendants(HWND h, std::vector<HWND>& out)
{
    Window* w = Find(h);
    if (!w)
        return;
    for (HWND c : w->children) {
        out.push_back(c);
        CollectDescendants(c, out);
    }
}

}  // namespace

// The lock is recursive because functions here call one another while holding it, as
// SetClassLongPtrW does with GetClassLongPtrW.
std::recursive_mutex& Lock()
{
    return S().lock;
}

void SetCreatingDialog(bool creating)
{
    t_creatingDialog = creating;
}

// Gives null for an unknown or already destroyed handle. The pointer must not be kept past the
// lock, since destruction on another thread frees the record.
Window* Find(HWND hWnd)
{
    auto it = S().windows.find(hWnd);
    return it == S().windows.end() ? nullptr : it->second.get();
}

std::vector<HWND>& TopLevel()
{
    return S().topLevel;
}

// Expects a key made by ClassKey: only the stored names are lowered here, so a name with capitals
// would not match. The caller must hold the lock.
std::shared_ptr<WindowClass> FindClass(const std::wstring& name, HINSTANCE instance)
{
    std::wstring key = name;
    std::shared_ptr<WindowClass> any;
    ATOM atom = 0;
    // The length test makes sure that there are digits to parse after the marker.
    if (key.size() > 1 && key[0] == L'\x01')
        atom = (ATOM)std::stoul(key.substr(1));
    for (auto& c : S().classes) {
        if (atom ? c->atom != atom : Lower(c->name) != key)
            continue;
        if (c->instance == instance)
            return c;
        // A class of the asking instance wins at once. Otherwise the first match is the fallback,
        // replaced by later matches that are system or global classes.
        if (!any || c->system || (c->style & CS_GLOBALCLASS))
            any = c;
    }
    return any;
}

// Computes the space between the window's edge and its client area on the four sides. A sizing
// frame, caption, menu and client edge give 4 + 2 = 6 at the sides and 6 + 20 + 20 = 46 at the
// top.
RECT NonClientInsets(const Window& w)
{
    RECT r{0, 0, 0, 0};
    int frame = 0;
    // The frame kinds exclude each other, the widest first. WS_CAPTION contains WS_DLGFRAME, so a
    // captioned window without a sizing frame gets the dialog frame. DS_MODALFRAME is tested for
    // dialogs alone, since the low style bits mean other things in other classes.
    if (w.style & WS_THICKFRAME)
        frame = GetSystemMetrics(SM_CXFRAME);
    else if ((w.style & WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME) ||
             (w.isDialog && (w.style & DS_MODALFRAME)))
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (w.style & WS_BORDER)
        frame = 1;
    if (w.exStyle & WS_EX_CLIENTEDGE)
        frame += 2;
    if (w.exStyle & WS_EX_STATICEDGE)
        frame += 1;
    r.left = r.top = r.right = r.bottom = frame;
    if ((w.style & WS_CAPTION) == WS_CAPTION)
        r.top += kCaptionHeight;
    // For a top-level window id holds the menu handle, so nonzero means a menu strip; for a child
    // it is a control id and takes no space.
    if (IsTopLevel(w) && w.id)
        r.top += kMenuHeight;
    // The style permits a scroll bar, but it takes up space only while it is shown.
    if ((w.style & WS_VSCROLL) && w.scroll[SB_VERT].shown)
        r.right += kScrollBarSize;
    if ((w.style & WS_HSCROLL) && w.scroll[SB_HORZ].shown)
        r.bottom += kScrollBarSize;
    return r;
}

RECT ClientRectOf(const Window& w)
{
    RECT in = NonClientInsets(w);
    int cx = (w.rect.right - w.rect.left) - in.left - in.right;
    int cy = (w.rect.bottom - w.rect.top) - in.top - in.bottom;
    // A window smaller than its frame gets an empty client area instead of a negative one: with
    // insets of 23 and 3, a height of 20 gives 0, not -6.
    return RECT{0, 0, std::max(0, cx), std::max(0, cy)};
}

// Scroll bars do not shift this origin, as they sit at the right and bottom.
POINT ClientOriginInWindow(const Window& w)
{
    RECT in = NonClientInsets(w);
    return POINT{in.left, in.top};
}

// Works up the tree together with ScreenOriginOfClient, since a child's rectangle is relative to
// its parent's client area. With a parent at (100, 100) and insets of 4 and 24, a child at (10,
// 10) lies at (114, 134) on the screen.
POINT ScreenOriginOfWindow(const Window& w)
{
    POINT p{w.rect.left, w.rect.top};
    if (!IsTopLevel(w)) {
        if (Window* parent = Find(w.parent)) {
            POINT o = ScreenOriginOfClient(*parent);
            p.x += o.x;
            p.y += o.y;
        }
    }
    return p;
}

POINT ScreenOriginOfClient(const Window& w)
{
    POINT p = ScreenOriginOfWindow(w);
    POINT c = ClientOriginInWindow(w);
    return POINT{p.x + c.x, p.y + c.y};
}

// One hidden ancestor hides the window. A child whose parent cannot be found counts as hidden too.
bool IsVisibleChain(const Window& w)
{
    const Window* cur = &w;
    while (cur) {
        if (!(cur->style & WS_VISIBLE))
            return false;
        if (IsTopLevel(*cur))
            return true;
        cur = Find(cur->parent);
    }
    return false;
}

// maxCount includes the terminator: "Hello" with a count of 4 stores "Hel" and returns 3. With a
// null buffer or no room nothing is written, not even a terminator.
int CopyText(const std::wstring& text, LPWSTR buffer, int maxCount)
{
    if (!buffer || maxCount <= 0)
        return 0;
    int n = std::min<int>((int)text.size(), maxCount - 1);
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

bool SameTextNoCase(const std::wstring& a, const std::wstring& b)
{
    // Lowering keeps the length, so the cheap size test can rule out most pairs first.
    return a.size() == b.size() && Lower(a) == Lower(b);
}

}  // namespace plv::wnd

using namespace plv::wnd;

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    std::lock_guard<std::recursive_mutex> g(Lock());
    std::wstring key = ClassKey(wc->lpszClassName);
    // A name may be registered once per instance. System classes are left out of the test, so a
    // module can define its own class with the name of a standard control.
    for (auto& c : S().classes)
        if (Lower(c->name) == key && c->instance == wc->hInstance && !c->system)
            return 0;
    auto c = std::make_shared<WindowClass>();
    // A class named by an atom stores the key text, so later comparisons of lowered names still
    // work for it.
    c->name = IS_INTRESOURCE(wc->lpszClassName) ? key : std::wstring(wc->lpszClassName);
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->iconSmall = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // A menu given by resource number is not kept; just a name string is.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName))
        c->menuName = wc->lpszMenuName;
    c->atom = S().nextAtom++;
    // A class registered later with the same name wins over a system class of that name.
    S().classes.insert(S().classes.begin(), c);
    return c->atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc)
{
    if (!wc)
        return 0;
    // The fields are filled by position: the structure size comes first and the small icon, which
    // the older structure lacks, is null.
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                   wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                   wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExW(&ex);
}

// Registers a class of the platform itself (static, button, dialog ...).
ATOM PlvRegisterSystemClass(const WNDCLASSEXW* wc)
{
    // Registers the class like any other and then finds it again by its atom to mark and move it.
    // In between it is still an ordinary class at the front of the list.
    ATOM a = RegisterClassExW(wc);
    if (!a)
        return 0;
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (auto& c : S().classes)
        if (c->atom == a) {
            c->system = true;
            // System classes are found after the classes of modules.
            auto keep = c;
            // keep holds its own reference because c refers to the list slot being erased. The
            // loop must end after this, as erasing invalidates its iterators.
            S().classes.erase(std::find(S().classes.begin(), S().classes.end(), c));
            S().classes.push_back(keep);
            break;
        }
    return a;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    std::wstring key = ClassKey(className);
    for (auto it = S().classes.begin(); it != S().classes.end(); ++it) {
        if (Lower((*it)->name) == key && (*it)->instance == instance && !(*it)->system) {
            // A class with living windows stays registered. Name and instance must both match, and
            // system classes cannot be removed this way.
            for (auto& [h, w] : S().windows)
                if (w->cls == *it)
                    return FALSE;
            S().classes.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    auto c = FindClass(ClassKey(className), instance);
    if (!c || !wc)
        return FALSE;
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->clsExtra;
    wc->cbWndExtra = c->wndExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hIconSm = c->iconSmall;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->lpszMenuName = nullptr;
    // Hands back the caller's own pointer, so no string of the class record escapes from the lock.
    wc->lpszClassName = className;
    // The nonzero atom doubles as TRUE.
    return c->atom;
}

int GetClassNameW(HWND hWnd, LPWSTR buffer, int maxCount)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w)
        return 0;
    return CopyText(w->cls->name, buffer, maxCount);
}

ULONG_PTR GetClassLongPtrW(HWND hWnd, int index)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w)
        return 0;
    switch (index) {
    case GCL_STYLE:
        return w->cls->style;
    case GCLP_WNDPROC:
        return (ULONG_PTR)w->cls->proc;
    case GCLP_HBRBACKGROUND:
        return (ULONG_PTR)w->cls->background;
    case GCLP_HCURSOR:
        return (ULONG_PTR)w->cls->cursor;
    case GCLP_HICON:
        return (ULONG_PTR)w->cls->icon;
    case GCLP_HICONSM:
        return (ULONG_PTR)w->cls->iconSmall;
    default:
        return 0;
    }
}

// Changes the class record that its windows share, so a new background or cursor shows up in
// existing windows as well. The procedure is different: windows copy it when created, so a new one
// affects later windows only.
ULONG_PTR SetClassLongPtrW(HWND hWnd, int index, LONG_PTR value)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w)
        return 0;
    ULONG_PTR old = GetClassLongPtrW(hWnd, index);
    switch (index) {
    case GCL_STYLE:
        w->cls->style = (UINT)value;
        break;
    case GCLP_WNDPROC:
        w->cls->proc = (WNDPROC)value;
        break;
    case GCLP_HBRBACKGROUND:
        w->cls->background = (HBRUSH)value;
        break;
    case GCLP_HCURSOR:
        w->cls->cursor = (HCURSOR)value;
        break;
    case GCLP_HICON:
        w->cls->icon = (HICON)value;
        break;
    case GCLP_HICONSM:
        w->cls->iconSmall = (HICON)value;
        break;
    default:
        return 0;
    }
    return old;
}

// Builds the record and links it into the tree under the lock, then sends WM_NCCREATE, WM_CREATE,
// WM_SIZE and WM_MOVE without it, and finally shows the window. The procedure can destroy the
// window during these messages, so the handle is checked again along the way and null is returned
// when it is gone.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param)
{
    // Comes before the class lookup so that classes registered by it can be found there.
    PlvRegisterStandardControls();
    HWND handle;
    bool child = (style & WS_CHILD) != 0;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        auto cls = FindClass(ClassKey(className), instance);
        if (!cls)
            return nullptr;
        if (child && !Find(parent))
            return nullptr;
        // A message-only window is kept as an ordinary top-level window without an owner. As a
        // child's parent, HWND_MESSAGE has already been refused above.
        if (parent == HWND_MESSAGE)
            parent = nullptr;
        if (!child && parent && !Find(parent))
            return nullptr;
        auto w = std::make_unique<Window>();
        handle = (HWND)S().nextHandle;
        S().nextHandle += 4;
        w->handle = handle;
        w->cls = cls;
        w->proc = cls->proc;
        // The window starts hidden even if WS_VISIBLE was asked for; ShowWindow at the end sets
        // the bit, so that the change to visible is noticed and its messages are sent.
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        w->instance = instance;
        // Rounds the extra bytes up to whole slots: with 8-byte slots, 12 bytes give (12 + 7) / 8
        // = 2. The slots start at zero.
        w->extra.assign((cls->wndExtra + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR), 0);
        w->queue = CurrentQueue();
        w->isDialog = t_creatingDialog || Lower(cls->name) == L"#32770";
        // Cleared at once, so that controls created from the dialog's own messages are not taken
        // for dialogs.
        t_creatingDialog = false;
        // A default x sets y to 0 as well, and a default width also sets the height, so the window
        // starts with no size.
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
        w->rect = RECT{x, y, x + width, y + height};
        if (child) {
            w->parent = parent;
            w->id = (LONG_PTR)menu;
            // A new child goes to the bottom of its siblings, so z-order is creation order (the
            // order of a dialog's tab stops).
            Find(parent)->children.push_back(handle);
        } else {
            // Ownership is raised to the root: a dialog opened with a button as its parent is
            // owned by the button's top-level window.
            w->owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
            w->id = (LONG_PTR)menu;
            auto& top = S().topLevel;
            // A normal window goes just below the leading run of topmost ones, a topmost window to
            // the very front. With T1 and T2 topmost, the list T1, T2, A becomes T1, T2, N, A.
            auto pos = top.begin();
            if (!(exStyle & WS_EX_TOPMOST))
                while (pos != top.end() && Find(*pos) && (Find(*pos)->exStyle & WS_EX_TOPMOST))
                    ++pos;
            top.insert(pos, handle);
        }
        w->frameNeeded = true;
        // The map owns the record from here on and w is empty; the code below works through the
        // handle.
        S().windows[handle] = std::move(w);
    }
    // The style passed here still has WS_VISIBLE if the caller gave it, although the record does
    // not have it yet.
    CREATESTRUCTW cs{param, instance, menu,        parent,     height,    width,
                     y,     x,        (LONG)style, windowName, className, exStyle};
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Find(handle)->created = true;
    }
    // Zero from WM_NCCREATE or -1 from WM_CREATE refuses the window. DestroyWindow then unlinks it
    // and sends the destruction messages, so what the procedure has allocated can be freed.
    if (!SendMessageW(handle, WM_NCCREATE, 0, (LPARAM)&cs)) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (SendMessageW(handle, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (!IsWindow(handle))
        return nullptr;
    RECT cr;
    GetClientRect(handle, &cr);
    SendMessageW(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right, cr.bottom));
    RECT wr;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(handle);
        if (!w)
            return nullptr;
        POINT o = ClientOriginInWindow(*w);
        wr = w->rect;
        wr.left += o.x;
        wr.top += o.y;
    }
    // Reports the client area's origin: the window's rectangle moved by the frame, caption and
    // menu.
    SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(wr.left, wr.top));
    if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, (WORD)(LONG_PTR)menu),
                     (LPARAM)handle);
    if (style & WS_VISIBLE)
        ShowWindow(handle, child ? SW_SHOWNA : SW_SHOW);
    return IsWindow(handle) ? handle : nullptr;
}

// Takes down owned windows first, then hides this one, sends WM_DESTROY through its tree from the
// top and WM_NCDESTROY from the bottom, and frees the records. Procedures run between these steps,
// so records are looked up again each time.
BOOL DestroyWindow(HWND hWnd)
{
    std::vector<HWND> owned;
    HWND parent = nullptr;
    bool notifyParent = false;
    LONG_PTR id = 0;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        // The mark stops a second call from inside the destruction messages; without it a
        // WM_DESTROY handler that calls DestroyWindow would recurse.
        if (!w || w->destroying)
            return FALSE;
        // The messages below call procedures directly on this thread, so a window of another
        // thread is refused.
        if (!OnOwnerThread(*w))
            return FALSE;
        w->destroying = true;
        if (!IsTopLevel(*w)) {
            parent = w->parent;
            notifyParent = !(w->exStyle & WS_EX_NOPARENTNOTIFY);
            id = w->id;
        }
        // Handles are gathered first and destroyed after the lock is released, because destroying
        // a window edits the list being walked. Windows that these own in turn are handled by the
        // recursion.
        for (HWND t : S().topLevel)
            if (Window* o = Find(t); o && o->owner == hWnd)
                owned.push_back(t);
    }
    for (HWND o : owned)
        DestroyWindow(o);
    if (notifyParent && IsWindow(parent))
        SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, (WORD)id), (LPARAM)hWnd);
    bool wasVisible = false;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        wasVisible = w && (w->style & WS_VISIBLE);
    }
    // Hiding happens while the records and procedures are still there, so the window still gets
    // its position messages and a parent redraws the uncovered area.
    if (wasVisible)
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    std::vector<HWND> tree{hWnd};
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        CollectDescendants(hWnd, tree);
        // Marks the descendants too, so a handler cannot destroy one separately while the tree is
        // being taken down.
        for (HWND h : tree)
            if (Window* w = Find(h))
                w->destroying = true;
    }
    auto q = CurrentQueue();
    // Capture is released before the procedures go, so the window that had it still receives
    // WM_CAPTURECHANGED.
    if (GetCapture() && std::find(tree.begin(), tree.end(), GetCapture()) != tree.end())
        ReleaseCapture();
    {
        // Focus and activation are dropped silently: no WM_KILLFOCUS or WM_ACTIVATE is sent for
        // them here.
        std::lock_guard<std::mutex> g(q->m);
        for (HWND h : tree) {
            if (q->focus == h)
                q->focus = nullptr;
            if (q->active == h)
                q->active = nullptr;
        }
    }
    // WM_DESTROY goes to the parent before its children, WM_NCDESTROY to the children first.
    for (HWND h : tree)
        CallProc(h, WM_DESTROY, 0, 0);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        // Timers go before the last message, so none is left for a handle that is about to
        // disappear.
        RemoveTimersOf(*it);
        CallProc(*it, WM_NCDESTROY, 0, 0);
        // Declared outside the locked block, so the record's destructor runs after the lock has
        // been released.
        std::unique_ptr<Window> dead;
        {
            std::lock_guard<std::recursive_mutex> g(Lock());
            Window* w = Find(*it);
            if (!w)
                continue;
            // Children are removed first, so the parent's record still exists when its list is
            // edited.
            DetachFromTree(*w);
            DropSurface(*w);
            // A window's menu goes with it, as the platform's does.
            if (!(w->style & WS_CHILD) && w->id && IsMenu((HMENU)w->id))
                DestroyMenu((HMENU)w->id);
            if (w->ownsDialogFont && w->dialogFont)
                DeleteObject(w->dialogFont);
            auto node = S().windows.find(*it);
            dead = std::move(node->second);
            S().windows.erase(node);
        }
    }
    if (parent && IsWindow(parent))
        InvalidateRect(parent, nullptr, TRUE);
    return TRUE;
}

BOOL IsWindow(HWND hWnd)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    return Find(hWnd) != nullptr;
}

// Follows parents and stops at a top-level window, so being owned does not count. A window is not
// a child of itself.
BOOL IsChild(HWND parent, HWND hWnd)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent)
            return TRUE;
        w = Find(w->parent);
    }
    return FALSE;
}

BOOL IsWindowVisible(HWND hWnd)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    return w && IsVisibleChain(*w);
}

BOOL IsWindowEnabled(HWND hWnd)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    return w && !(w->style & WS_DISABLED);
}

// Returns whether the window was disabled before, not whether the call succeeded; an unknown
// window also gives FALSE.
BOOL EnableWindow(HWND hWnd, BOOL enable)
{
    bool wasDisabled;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    // Nothing changes when the old and new states agree: enabling an enabled window compares false
    // with false and returns without messages or a repaint.
    if (wasDisabled == !enable)
        return wasDisabled;
    if (!enable) {
        // The focus belongs to the window's own thread, whoever disables it.
        std::shared_ptr<ThreadQueue> q;
        {
            std::lock_guard<std::recursive_mutex> g(Lock());
            if (Window* w = Find(hWnd))
                q = w->queue;
        }
        // The queue pointer was copied under the manager's lock, and the queue's mutex is taken
        // after that is released, so the two are not held together here. The focus is cleared
        // without WM_KILLFOCUS.
        if (q) {
            std::lock_guard<std::mutex> g(q->m);
            if (q->focus == hWnd)
                q->focus = nullptr;
        }
    }
    Notify(hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    InvalidateRect(hWnd, nullptr, TRUE);
    return wasDisabled;
}

// Turns the command into SetWindowPos flags and returns whether the window was visible before.
// Commands without a case of their own, maximizing and restoring among them, simply show the
// window at its current size.
BOOL ShowWindow(HWND hWnd, int cmd)
{
    bool wasVisible;
    bool topLevel;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        topLevel = IsTopLevel(*w);
    }
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    bool activate = false;
    switch (cmd) {
    case SW_HIDE:
        flags |= SWP_HIDEWINDOW | SWP_NOACTIVATE;
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
    case SW_SHOWMINNOACTIVE:
        flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
        break;
    default:
        flags |= SWP_SHOWWINDOW;
        activate = topLevel;
        if (!topLevel)
            flags |= SWP_NOACTIVATE;
        break;
    }
    // WM_SHOWWINDOW announces a real change and goes out before the style bit is altered.
    if (cmd != SW_HIDE && !wasVisible)
        Notify(hWnd, WM_SHOWWINDOW, TRUE, 0);
    if (cmd == SW_HIDE && wasVisible)
        Notify(hWnd, WM_SHOWWINDOW, FALSE, 0);
    // The condition fails in one case: hiding a window that is already hidden. Showing a visible
    // window still goes through.
    if ((cmd == SW_HIDE) != !wasVisible || cmd != SW_HIDE)
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, flags);
    if (activate) {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        // SetActiveWindow works on the calling thread's queue, so a window of another thread must
        // not be activated from here.
        if (!w || !OnOwnerThread(*w))
            activate = false;
    }
    if (activate)
        SetActiveWindow(hWnd);
    if (cmd == SW_HIDE && wasVisible) {
        auto q = CurrentQueue();
        HWND active;
        {
            std::lock_guard<std::mutex> g(q->m);
            active = q->active;
        }
        // A hidden window does not stay active. The field is cleared without a message and no
        // other window is chosen.
        if (active == hWnd) {
            std::lock_guard<std::mutex> g(q->m);
            q->active = nullptr;
        }
    }
    return wasVisible;
}

BOOL IsIconic(HWND hWnd)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hWnd)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    return w && (w->style & WS_MAXIMIZE);
}

// A popup reports its owner; an overlapped window gives null even when it has an owner, which
// GetWindow with GW_OWNER still returns.
HWND GetParent(HWND hWnd)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w)
        return nullptr;
    if (w->style & WS_CHILD)
        return w->parent;
    if (w->style & WS_POPUP)
        return w->owner;
    return nullptr;
}

HWND SetParent(HWND child, HWND newParent)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(child);
    if (!w)
        return nullptr;
    HWND old = (w->style & WS_CHILD) ? w->parent : nullptr;
    // Checked before anything is detached, so a failed call leaves the tree as it was.
    if (newParent && !Find(newParent))
        return nullptr;
    DetachFromTree(*w);
    if (newParent && (w->style & WS_CHILD)) {
        w->parent = newParent;
        // The window becomes the topmost of its new siblings, whereas a newly created child goes
        // to the bottom.
        Find(newParent)->children.insert(Find(newParent)->children.begin(), child);
    } else {
        w->parent = nullptr;
        // The style bit follows the move: a child given no parent becomes top-level, and a
        // top-level window given a parent gains WS_CHILD. IsTopLevel and the two z-order lists
        // depend on this agreement.
        w->style &= ~WS_CHILD;
        if (newParent) {
            w->style |= WS_CHILD;
            w->parent = newParent;
            Find(newParent)->children.insert(Find(newParent)->children.begin(), child);
        } else {
            S().topLevel.insert(S().topLevel.begin(), child);
        }
    }
    return old;
}

HWND GetAncestor(HWND hWnd, UINT flags)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return (w->style & WS_CHILD) ? w->parent : nullptr;
    case GA_ROOT:
        // Climbs while the window is a child and stops at the last one found if a parent is
        // missing. A top-level window is its own root.
        while (w->style & WS_CHILD) {
            Window* p = Find(w->parent);
            if (!p)
                break;
            w = p;
        }
        return w->handle;
    case GA_ROOTOWNER: {
        HWND h = GetAncestor(hWnd, GA_ROOT);
        // Follows owners upwards from the root: for C owned by B and B owned by A the result is A.
        // An owner that no longer exists ends the walk.
        for (Window* r = Find(h); r && r->owner && Find(r->owner); r = Find(r->owner))
            h = r->owner;
        return h;
    }
    default:
        return nullptr;
    }
}

HWND GetWindow(HWND hWnd, UINT cmd)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w)
        return nullptr;
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER)
        return IsTopLevel(*w) ? w->owner : nullptr;
    // Lists run from topmost to bottom, so the next window is the one directly below and the
    // previous one lies above. At either end the answer is null.
    auto& sib = SiblingsOf(*w);
    auto it = std::find(sib.begin(), sib.end(), hWnd);
    if (it == sib.end())
        return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST:
        return sib.front();
    case GW_HWNDLAST:
        return sib.back();
    case GW_HWNDNEXT:
        return (it + 1) == sib.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == sib.begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hWnd)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (!hWnd)
        return S().topLevel.empty() ? nullptr : S().topLevel.front();
    return GetWindow(hWnd, GW_CHILD);
}

HWND GetDesktopWindow()
{
    // There is no desktop window. Null works in its place where a call takes it to mean the screen
    // or the top-level windows, as MapWindowPoints and GetTopWindow do.
    return nullptr;
}

// Works on a copy of the handles, so the callback runs without the lock and may create or destroy
// windows. Windows destroyed meanwhile are skipped and new ones are not visited. FALSE means that
// the callback stopped the walk.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    std::vector<HWND> all;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        if (parent)
            CollectDescendants(parent, all);
        else
            all = S().topLevel;
    }
    for (HWND h : all)
        if (IsWindow(h) && !proc(h, lParam))
            return FALSE;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    return EnumChildWindows(nullptr, proc, lParam);
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    std::vector<HWND> list;
    if (parent) {
        if (Window* p = Find(parent))
            list = p->children;
    } else {
        list = S().topLevel;
    }
    // The search begins after childAfter; if that window is not in the list, it never starts and
    // the result is null.
    bool started = childAfter == nullptr;
    for (HWND h : list) {
        if (!started) {
            started = h == childAfter;
            continue;
        }
        Window* w = Find(h);
        if (!w)
            continue;
        if (className && Lower(w->cls->name) != ClassKey(className))
            continue;
        // Titles must match exactly, including case, while class names are compared without case.
        // A null argument matches everything.
        if (windowName && w->text != windowName)
            continue;
        return h;
    }
    return nullptr;
}

HWND GetDlgItem(HWND dialog, int id)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(dialog);
    if (!w)
        return nullptr;
    // Looks at direct children only. When an id occurs twice, the one higher in the z-order is
    // found.
    for (HWND c : w->children)
        if (Window* cw = Find(c); cw && (int)cw->id == id)
            return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    // For a top-level window the id field holds a menu, so 0 is returned instead.
    return (w && (w->style & WS_CHILD)) ? (int)w->id : 0;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD processId)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (processId)
        *processId = 1;
    return w ? w->queue->threadId : 0;
}

LONG_PTR GetWindowLongPtrW(HWND hWnd, int index)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w)
        return 0;
    // The dialog slots come first because their indexes are small non-negative offsets that would
    // otherwise be read as extra bytes.
    if (w->isDialog) {
        if (index == DWLP_MSGRESULT)
            return w->dlgResult;
        if (index == DWLP_DLGPROC)
            return (LONG_PTR)w->dlgProc;
        if (index == DWLP_USER)
            return w->dlgUser;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return (LONG_PTR)w->proc;
    case GWLP_HINSTANCE:
        return (LONG_PTR)w->instance;
    case GWLP_HWNDPARENT:
        return (LONG_PTR)((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        // Passing through LONG keeps the sign of the 32-bit style: with WS_POPUP, the top bit, the
        // result is negative, as it is for callers that store it in a LONG.
        return (LONG_PTR)(LONG)w->style;
    case GWL_EXSTYLE:
        return (LONG_PTR)(LONG)w->exStyle;
    default:
        // The index is a byte offset and must hit the start of a slot: with 8-byte slots, 8 reads
        // slot 1 and 4 gives 0. The sign is tested first because the comparison with size() is
        // unsigned.
        if (index >= 0 && index % (int)sizeof(LONG_PTR) == 0 &&
            index / sizeof(LONG_PTR) < w->extra.size())
            return w->extra[index / sizeof(LONG_PTR)];
        return 0;
    }
}

// Most fields are swapped under the lock and the old value returned at once. The style fields
// leave the switch instead, so that WM_STYLECHANGED can be sent after the lock is released.
LONG_PTR SetWindowLongPtrW(HWND hWnd, int index, LONG_PTR value)
{
    bool styleChanged = false;
    LONG_PTR old = 0;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return 0;
        if (w->isDialog &&
            (index == DWLP_MSGRESULT || index == DWLP_DLGPROC || index == DWLP_USER)) {
            if (index == DWLP_MSGRESULT) {
                old = w->dlgResult;
                w->dlgResult = value;
                return old;
            }
            if (index == DWLP_DLGPROC) {
                old = (LONG_PTR)w->dlgProc;
                w->dlgProc = (DLGPROC)value;
                return old;
            }
            old = w->dlgUser;
            w->dlgUser = value;
            return old;
        }
        switch (index) {
        case GWLP_WNDPROC:
            old = (LONG_PTR)w->proc;
            w->proc = (WNDPROC)value;
            return old;
        case GWLP_HINSTANCE:
            old = (LONG_PTR)w->instance;
            w->instance = (HINSTANCE)value;
            return old;
        case GWLP_HWNDPARENT:
            // A child is refused, since changing its parent means moving it between lists, which
            // SetParent does. For other windows this index sets the owner.
            if (w->style & WS_CHILD)
                return 0;
            old = (LONG_PTR)w->owner;
            w->owner = (HWND)value;
            return old;
        case GWLP_USERDATA:
            old = w->userData;
            w->userData = value;
            return old;
        case GWLP_ID:
            old = w->id;
            w->id = value;
            return old;
        case GWL_STYLE:
            old = (LONG)w->style;
            // WS_CHILD cannot change here: SetParent moves windows between the trees.
            w->style = ((DWORD)value & ~WS_CHILD) | (w->style & WS_CHILD);
            w->frameNeeded = true;
            styleChanged = true;
            break;
        case GWL_EXSTYLE:
            old = (LONG)w->exStyle;
            w->exStyle = (DWORD)value;
            w->frameNeeded = true;
            styleChanged = true;
            break;
        default:
            if (index >= 0 && index % (int)sizeof(LONG_PTR) == 0 &&
                index / sizeof(LONG_PTR) < w->extra.size()) {
                old = w->extra[index / sizeof(LONG_PTR)];
                w->extra[index / sizeof(LONG_PTR)] = value;
            }
            return old;
        }
    }
    if (styleChanged)
        Notify(hWnd, WM_STYLECHANGED, index, 0);
    return old;
}

BOOL SetPropW(HWND hWnd, LPCWSTR name, HANDLE data)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w || !name)
        return FALSE;
    // The key folds case, so "Data" and "data" are the same property, and setting it again
    // replaces the value.
    w->props[ClassKey(name)] = data;
    return TRUE;
}

HANDLE GetPropW(HWND hWnd, LPCWSTR name)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(ClassKey(name));
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND hWnd, LPCWSTR name)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(ClassKey(name));
    if (it == w->props.end())
        return nullptr;
    // The handle goes back to the caller, who still has to free it; destroying a window drops its
    // remaining properties without freeing what they refer to.
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

// On the owning thread the text is asked for by message, so a control that keeps its own text can
// answer. From another thread the stored text is copied directly, which avoids waiting for a busy
// owner but bypasses the procedure.
int GetWindowTextW(HWND hWnd, LPWSTR buffer, int maxCount)
{
    bool own;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w) {
            if (buffer && maxCount > 0)
                buffer[0] = 0;
            return 0;
        }
        own = OnOwnerThread(*w);
        if (!own)
            return CopyText(w->text, buffer, maxCount);
    }
    return (int)SendMessageW(hWnd, WM_GETTEXT, maxCount, (LPARAM)buffer);
}

int GetWindowTextLengthW(HWND hWnd)
{
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return 0;
        if (!OnOwnerThread(*w))
            return (int)w->text.size();
    }
    return (int)SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0);
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR text)
{
    if (!IsWindow(hWnd))
        return FALSE;
    // Goes by message even from another thread, unlike reading, so the procedure sees the change.
    // Null is sent as an empty string.
    return (BOOL)SendMessageW(hWnd, WM_SETTEXT, 0, (LPARAM)(text ? text : L""));
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c) {
        if (buffer && maxCount > 0)
            buffer[0] = 0;
        return 0;
    }
    return (UINT)GetWindowTextW(c, buffer, maxCount);
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowTextW(c, text) : FALSE;
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    wchar_t buf[64];
    // Set to failure at the start, so that the early returns below report it. This flag is what
    // tells a real 0 from an error.
    if (translated)
        *translated = FALSE;
    if (!GetDlgItemTextW(dialog, id, buf, 64))
        return 0;
    wchar_t* end = nullptr;
    long long v = wcstoll(buf, &end, 10);
    // No digits were read. Further down, trailing spaces are accepted but other text is not: "12 "
    // gives 12 and "12x" fails.
    if (end == buf)
        return 0;
    while (*end == L' ')
        ++end;
    if (*end)
        return 0;
    if (!isSigned && v < 0)
        return 0;
    if (translated)
        *translated = TRUE;
    // A negative number comes back as its bit pattern: -5 is 0xFFFFFFFB, which the caller casts to
    // int.
    return (UINT)v;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The same bits are written in two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295"
    // otherwise.
    std::wstring s = isSigned ? std::to_wstring((int)value) : std::to_wstring(value);
    return SetDlgItemTextW(dialog, id, s.c_str());
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessageW(c, msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return FALSE;
    SendMessageW(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? (UINT)SendMessageW(c, BM_GETCHECK, 0, 0) : 0;
}

BOOL GetWindowRect(HWND hWnd, LPRECT rect)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w || !rect)
        return FALSE;
    // A child's own rectangle is relative to its parent, so only its size is used here, added to
    // the origin on the screen.
    POINT o = ScreenOriginOfWindow(*w);
    *rect =
        RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT rect)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w || !rect)
        return FALSE;
    *rect = ClientRectOf(*w);
    return TRUE;
}

// Resolves the request, lets the window adjust it, applies it under the lock, and then invalidates
// and notifies. The flags moved, sized, shown and hidden record what really changed, and the later
// steps depend on them.
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WINDOWPOS pos{hWnd, insertAfter, x, y, cx, cy, flags};
    bool own;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return FALSE;
        own = OnOwnerThread(*w);
        // Filling in the current place or size gives the WM_WINDOWPOSCHANGING handler a complete
        // rectangle, and the code below needs no special case for these flags.
        if (flags & SWP_NOMOVE) {
            pos.x = w->rect.left;
            pos.y = w->rect.top;
        }
        if (flags & SWP_NOSIZE) {
            pos.cx = w->rect.right - w->rect.left;
            pos.cy = w->rect.bottom - w->rect.top;
        }
    }
    // The handler may change the place, size and insertion point in pos, and these are used below.
    // Changes to the flags in pos have no effect on the steps here, which read the original
    // argument.
    if (own && !(flags & SWP_NOSENDCHANGING))
        SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
    bool moved = false, sized = false, shown = false, hidden = false;
    HWND parent = nullptr;
    RECT oldRect{};
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        // The handler may have destroyed the window, so the pointer found earlier cannot be
        // reused.
        if (!w)
            return FALSE;
        oldRect = w->rect;
        parent = (w->style & WS_CHILD) ? w->parent : nullptr;
        if (pos.cx < 0)
            pos.cx = 0;
        if (pos.cy < 0)
            pos.cy = 0;
        RECT nr{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
        moved = nr.left != w->rect.left || nr.top != w->rect.top;
        sized = (nr.right - nr.left) != (w->rect.right - w->rect.left) ||
                (nr.bottom - nr.top) != (w->rect.bottom - w->rect.top);
        w->rect = nr;
        // The flag is raised on a real change only, so showing a visible window does not count as
        // shown.
        if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
            w->style |= WS_VISIBLE;
            shown = true;
        }
        if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
            w->style &= ~WS_VISIBLE;
            hidden = true;
        }
        if (!(flags & SWP_NOZORDER)) {
            auto& sib = SiblingsOf(*w);
            // The handle is taken out first, so it cannot appear twice and the positions found
            // below belong to the remaining windows.
            sib.erase(std::remove(sib.begin(), sib.end(), hWnd), sib.end());
            if (pos.hwndInsertAfter == HWND_TOPMOST)
                w->exStyle |= WS_EX_TOPMOST;
            if (pos.hwndInsertAfter == HWND_NOTOPMOST)
                w->exStyle &= ~WS_EX_TOPMOST;
            if (pos.hwndInsertAfter == HWND_BOTTOM) {
                sib.push_back(hWnd);
            } else if (pos.hwndInsertAfter == HWND_TOP || pos.hwndInsertAfter == HWND_TOPMOST ||
                       pos.hwndInsertAfter == HWND_NOTOPMOST) {
                // A normal window asked to the top still stays below the topmost ones. HWND_TOP is
                // null, so a null insertAfter without SWP_NOZORDER ends up here.
                auto at = sib.begin();
                if (IsTopLevel(*w) && !(w->exStyle & WS_EX_TOPMOST))
                    while (at != sib.end() && Find(*at) && (Find(*at)->exStyle & WS_EX_TOPMOST))
                        ++at;
                sib.insert(at, hWnd);
            } else {
                auto after = std::find(sib.begin(), sib.end(), pos.hwndInsertAfter);
                // The window goes directly below the given sibling, or to the front when that is
                // not in the list.
                sib.insert(after == sib.end() ? sib.begin() : after + 1, hWnd);
            }
        }
        if (flags & SWP_FRAMECHANGED)
            w->frameNeeded = true;
        // The surface has the old size; SurfaceOf makes a new one on demand.
        if (sized)
            DropSurface(*w);
    }
    if (sized || shown || (flags & SWP_FRAMECHANGED)) {
        InvalidateRect(hWnd, nullptr, TRUE);
        std::lock_guard<std::recursive_mutex> g(Lock());
        if (Window* w = Find(hWnd))
            w->frameNeeded = true;
    }
    // oldRect is already in the parent's client coordinates, so it can be passed on as it is.
    if ((moved || sized || hidden) && parent) {
        // What the window covered must be drawn again by its parent.
        InvalidateRect(parent, &oldRect, TRUE);
    }
    if (moved || sized || shown || hidden || !(flags & SWP_NOZORDER)) {
        if (own) {
            // Sending on the owning thread returns after the message is handled, so a pointer to
            // the local record is valid. The default procedure derives WM_SIZE and WM_MOVE from
            // it.
            SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
        } else {
            // The record would not outlive this call; the owner learns the new place by itself.
            RECT cr;
            GetClientRect(hWnd, &cr);
            if (sized)
                Notify(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right, cr.bottom));
            if (moved)
                Notify(hWnd, WM_MOVE, 0, MAKELPARAM(pos.x, pos.y));
        }
    }
    // Showing activates a top-level window unless this is ruled out; activation is bound to the
    // calling thread's queue, hence the test of own.
    if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE) && own) {
        bool topLevel;
        {
            std::lock_guard<std::recursive_mutex> g(Lock());
            Window* w = Find(hWnd);
            topLevel = w && IsTopLevel(*w);
        }
        if (topLevel)
            SetActiveWindow(hWnd);
    }
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hWnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hWnd)
{
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* placement)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w || !placement)
        return FALSE;
    placement->flags = 0;
    placement->showCmd = (w->style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = w->rect;
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT point)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w || !point)
        return FALSE;
    // An unknown window leaves the point unchanged and returns FALSE.
    POINT o = ScreenOriginOfClient(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT point)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w || !point)
        return FALSE;
    POINT o = ScreenOriginOfClient(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    POINT a{0, 0}, b{0, 0};
    if (from) {
        Window* w = Find(from);
        if (!w)
            return 0;
        a = ScreenOriginOfClient(*w);
    }
    if (to) {
        Window* w = Find(to);
        if (!w)
            return 0;
        b = ScreenOriginOfClient(*w);
    }
    // A null window stands for the screen with origin (0, 0). From a client origin of (104, 124)
    // to one of (50, 50) the shift is (54, 74).
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift is packed as two signed 16-bit words, x in the low one. Zero is also the result
    // for an unknown window.
    return MAKELONG((WORD)(short)dx, (WORD)(short)dy);
}

namespace {

// A group box answers WM_NCHITTEST with HTTRANSPARENT: the mouse reaches the controls inside it.
bool IsGroupBox(const Window& w)
{
    return w.cls && SameTextNoCase(w.cls->name, L"Button") &&
           (w.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// Walks from the topmost window down and returns the deepest one that takes the point. Hidden and
// transparent windows and group boxes are passed over with their children. Disabled windows are
// still returned; PlvMouseTarget sorts them out.
HWND HitTestTree(const std::vector<HWND>& list, POINT screen)
{
    for (HWND h : list) {
        Window* w = Find(h);
        if (!w || !(w->style & WS_VISIBLE) || IsGroupBox(*w))
            continue;
        RECT r;
        POINT o = ScreenOriginOfWindow(*w);
        r = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left),
                 o.y + (w->rect.bottom - w->rect.top)};
        if (!PtInRect(&r, screen))
            continue;
        if (w->exStyle & WS_EX_TRANSPARENT)
            continue;
        // A window shaped by a region takes the points of its shape only.
        if (w->region && !PtInRegion(w->region, screen.x - o.x, screen.y - o.y))
            continue;
        POINT co = ScreenOriginOfClient(*w);
        RECT cr = ClientRectOf(*w);
        OffsetRect(&cr, co.x, co.y);
        // Children are searched inside the client area only, so a child reaching over its parent's
        // edge is not hit there. On the frame the window itself is the answer.
        if (PtInRect(&cr, screen)) {
            if (HWND c = HitTestTree(w->children, screen))
                return c;
        }
        return h;
    }
    return nullptr;
}

}  // namespace

HWND WindowFromPoint(POINT point)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    return HitTestTree(S().topLevel, point);
}

// Takes client coordinates, as the children's rectangles do, and tests direct children without
// regard to visibility. A point outside the client area gives null, one on no child gives the
// parent.
HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(parent);
    if (!w)
        return nullptr;
    RECT cr = ClientRectOf(*w);
    if (!PtInRect(&cr, point))
        return nullptr;
    for (HWND c : w->children) {
        Window* cw = Find(c);
        if (cw && PtInRect(&cw->rect, point))
            return c;
    }
    return parent;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    // A temporary Window lets the same function that lays out real windows compute the insets. Its
    // scroll bars are not shown, so they add nothing. A sizing frame, caption and menu turn (0, 0,
    // 200, 100) into (-4, -44, 204, 104).
    Window probe;
    probe.style = style;
    probe.exStyle = exStyle;
    probe.id = menu ? 1 : 0;
    RECT in = NonClientInsets(probe);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

// Moves the focus within the calling thread, activating the target's root first if needed. Returns
// the previous focus, or null when the target is unknown, disabled or belongs to another thread.
HWND SetFocus(HWND hWnd)
{
    auto q = CurrentQueue();
    if (hWnd) {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w || w->queue != q || (w->style & WS_DISABLED))
            return nullptr;
    }
    HWND old;
    {
        std::lock_guard<std::mutex> g(q->m);
        old = q->focus;
    }
    if (old == hWnd)
        return old;
    if (hWnd) {
        HWND root = GetAncestor(hWnd, GA_ROOT);
        HWND active;
        {
            std::lock_guard<std::mutex> g(q->m);
            active = q->active;
        }
        // Activation comes before the focus is stored, so a focus set by a WM_ACTIVATE handler is
        // replaced by the one asked for here.
        if (root != active)
            SetActiveWindow(root);
    }
    {
        std::lock_guard<std::mutex> g(q->m);
        // Stored before the messages go out, so a handler that calls GetFocus sees the new window.
        q->focus = hWnd;
    }
    if (old && IsWindow(old))
        SendMessageW(old, WM_KILLFOCUS, (WPARAM)hWnd, 0);
    if (hWnd && IsWindow(hWnd))
        SendMessageW(hWnd, WM_SETFOCUS, (WPARAM)old, 0);
    return old;
}

HWND GetFocus()
{
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    return q->focus;
}

namespace {
// Shared by the whole process, unlike focus and activation, which belong to a thread. The handles
// may outlive their windows, so readers check them with IsWindow.
std::atomic<HWND> g_foreground{nullptr};
std::atomic<HWND> g_capture{nullptr};
}  // namespace

HWND SetActiveWindow(HWND hWnd)
{
    auto q = CurrentQueue();
    HWND old;
    {
        std::lock_guard<std::mutex> g(q->m);
        old = q->active;
        // Activating the active window sends nothing and leaves the foreground window as it is.
        if (old == hWnd)
            return old;
        // Set before the messages, so a handler that activates the same window again returns at
        // once instead of recursing.
        q->active = hWnd;
    }
    // The program is the one the user works with, so the window it activates comes to the
    // foreground, as it does for the foreground program of the real system.
    if (hWnd && IsWindow(hWnd))
        g_foreground = GetAncestor(hWnd, GA_ROOT);
    // The old window learns that it is inactive before the new one is activated.
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, (LPARAM)hWnd);
    }
    if (hWnd && IsWindow(hWnd)) {
        SendMessageW(hWnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(hWnd, WM_ACTIVATE, WA_ACTIVE, (LPARAM)old);
    }
    return old;
}

HWND GetActiveWindow()
{
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    return q->active;
}

BOOL SetForegroundWindow(HWND hWnd)
{
    if (!IsWindow(hWnd))
        return FALSE;
    g_foreground = GetAncestor(hWnd, GA_ROOT);
    // Raises the window in the z-order. These flags lack SWP_SHOWWINDOW, so SetWindowPos does not
    // activate it and the thread's active window stays the same.
    BringWindowToTop(g_foreground);
    return TRUE;
}

HWND GetForegroundWindow()
{
    HWND h = g_foreground;
    if (h && IsWindow(h))
        return h;
    // Without a valid foreground window, the topmost visible top-level window stands in for it.
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (HWND t : S().topLevel)
        if (Window* w = Find(t); w && (w->style & WS_VISIBLE))
            return t;
    return nullptr;
}

HWND SetCapture(HWND hWnd)
{
    // The exchange is atomic, so two threads cannot both see the same previous owner. Setting the
    // same window again sends no message.
    HWND old = g_capture.exchange(hWnd);
    if (old && old != hWnd && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, (LPARAM)hWnd);
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = g_capture.exchange(nullptr);
    if (old && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    HWND h = g_capture;
    // A window destroyed while it had the capture is treated as no capture.
    return (h && IsWindow(h)) ? h : nullptr;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hWnd, msg, wParam, lParam) : 0;
}

// The frame widths here are read back by NonClientInsets, so changing them changes the layout of
// windows. An unknown index gives 0, the same as a metric that is really 0.
int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        return kScreenWidth;
    case SM_CYSCREEN:
        return kScreenHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return kScrollBarSize;
    case SM_CYCAPTION:
        return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return kMenuHeight;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_SWAPBUTTON:
        return 0;
    case SM_CMONITORS:
        return 1;
    default:
        return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT winIni)
{
    switch (action) {
    case SPI_GETWORKAREA:
        if (!data)
            return FALSE;
        *(RECT*)data = RECT{0, 0, kScreenWidth, kScreenHeight - 40};
        return TRUE;
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW:
        if (!data)
            return FALSE;
        *(BOOL*)data = FALSE;
        return TRUE;
    default:
        return PlvUserParametersInfo(action, param, data, winIni);
    }
}

DWORD GetDoubleClickTime()
{
    return 500;
}

HMONITOR MonitorFromPoint(POINT, DWORD)
{
    // There is a single monitor, and this fixed handle is the one GetMonitorInfoW accepts.
    return (HMONITOR)1;
}
HMONITOR MonitorFromWindow(HWND, DWORD)
{
    return (HMONITOR)1;
}
HMONITOR MonitorFromRect(LPCRECT, DWORD)
{
    return (HMONITOR)1;
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info)
{
    if (monitor != (HMONITOR)1 || !info)
        return FALSE;
    info->rcMonitor = RECT{0, 0, kScreenWidth, kScreenHeight};
    // Asks the same function that programs use, so the monitor's work area and the system's cannot
    // differ.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &info->rcWork, 0);
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}

BOOL SetRect(LPRECT r, int l, int t, int rt, int b)
{
    if (!r)
        return FALSE;
    *r = RECT{l, t, rt, b};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT r)
{
    return SetRect(r, 0, 0, 0, 0);
}
BOOL CopyRect(LPRECT d, const RECT* s)
{
    if (!d || !s)
        return FALSE;
    *d = *s;
    return TRUE;
}
BOOL IsRectEmpty(const RECT* r)
{
    // A null or reversed rectangle counts as empty, as does one without width or height.
    return !r || r->left >= r->right || r->top >= r->bottom;
}
BOOL PtInRect(const RECT* r, POINT p)
{
    // Right and bottom are exclusive: a rectangle from 0 to 10 contains 9 but not 10, so
    // neighbours that share an edge do not both claim a point.
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL OffsetRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
BOOL InflateRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    // Both sides move, so the width changes by twice dx; negative values shrink the rectangle.
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b)
{
    if (!d || !a || !b)
        return FALSE;
    // Built in a local first, so d may be the same rectangle as a or b. Rectangles that merely
    // touch give an empty result, and d is zeroed.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(d);
        return FALSE;
    }
    *d = r;
    return TRUE;
}
BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b)
{
    if (!d || !a || !b)
        return FALSE;
    // An empty rectangle adds nothing, so its position does not stretch the union. If both are
    // empty, the result is FALSE.
    if (IsRectEmpty(a)) {
        *d = *b;
    } else if (IsRectEmpty(b)) {
        *d = *a;
    } else {
        *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                  std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(d);
}
BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // The product is formed in 64 bits, where two ints cannot overflow it.
    long long v = (long long)number * numerator;
    long long half = std::llabs(denominator) / 2;
    // Adding half the divisor to the magnitude rounds to nearest, with halves away from zero: 5 *
    // 1 / 2 gives (5 + 1) / 2 = 3 and -5 gives -3. For 10 * 96 / 72 it is (960 + 36) / 72 = 13.
    long long r = (v >= 0) == (denominator > 0)
                      ? (std::llabs(v) + half) / std::llabs(denominator)
                      : -((std::llabs(v) + half) / std::llabs(denominator));
    return (int)r;
}
