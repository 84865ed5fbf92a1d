// Menus, accelerator tables and their resource text.
#include "windows/menuapi.h"

#include "windows/gdiapi.h"
#include "windows/resource.h"
#include "windows/wndinternal.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Implements menus, popup tracking and accelerator tables, and parses both menus and tables from
// resource text. Handles are addresses of objects held in maps under g_mutex, and popups hang from
// items by handle, so a menu bar is a tree that FindItem searches and DestroyTree frees. Loading
// runs from resource bytes through Lines and Words to a parser. Choosing a menu command first lets
// the window update its items, then checks their state, and then delivers the command. Messages
// are sent with g_mutex released, since window procedures may call back into these functions.
struct MenuItem {
    UINT type = MFT_STRING;  // MFT_STRING or MFT_SEPARATOR (and MF_OWNERDRAW)
    UINT state = 0;          // MFS_GRAYED, MFS_CHECKED, MFS_DEFAULT
    UINT id = 0;
    // Destroyed along with this menu by DestroyTree, but not by RemoveMenu.
    HMENU sub = nullptr;
    std::wstring text;
    ULONG_PTR data = 0;
};

struct Menu {
    std::vector<MenuItem> items;
    bool popup = false;
};

struct AccelTable {
    std::vector<ACCEL> entries;
};

// Recursive because a holder may call another public function, as GetMenuState does with
// GetMenuItemCount.
std::recursive_mutex g_mutex;
// Handles map to the menus they own. The map is allocated once and not deleted, so it stays usable
// during static destruction.
std::map<HMENU, std::unique_ptr<Menu>>& Menus()
{
    static auto* m = new std::map<HMENU, std::unique_ptr<Menu>>;
    return *m;
}
std::map<HACCEL, std::unique_ptr<AccelTable>>& Accels()
{
    static auto* m = new std::map<HACCEL, std::unique_ptr<AccelTable>>;
    return *m;
}
// The function that stands in for the popup's user interface: it receives the menu and owner and
// returns the chosen command, or 0 for none.
std::function<UINT(HMENU, HWND)>& PopupHandler()
{
    static auto* h = new std::function<UINT(HMENU, HWND)>;
    return *h;
}

// Takes no lock itself; the caller must hold g_mutex for as long as it uses the pointer. Unknown
// and null handles give null.
Menu* Get(HMENU h)
{
    auto it = Menus().find(h);
    return it == Menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup)
{
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    HMENU h = (HMENU)m.get();
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    Menus()[h] = std::move(m);
    return h;
}

// Finds an item by command (searching popups too) or by position; the lock is held.
MenuItem* FindItem(HMENU h, UINT item, UINT flags, HMENU* owner = nullptr, int* index = nullptr)
{
    Menu* m = Get(h);
    if (!m)
        return nullptr;
    // owner and index are written only on success. A position refers to this menu alone; no popup
    // is searched.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return nullptr;
        if (owner)
            *owner = h;
        if (index)
            *index = (int)item;
        return &m->items[item];
    }
    // Depth first, in item order, and the first match wins. MF_BYCOMMAND is 0, so flags without
    // MF_BYPOSITION end up here. Items that open popups and plain separators do not match by
    // command; they can be addressed only by position.
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (!it.sub && it.type != MFT_SEPARATOR && it.id == item) {
            if (owner)
                *owner = h;
            if (index)
                *index = (int)i;
            return &it;
        }
        if (it.sub)
            if (MenuItem* found = FindItem(it.sub, item, flags, owner, index))
                return found;
    }
    return nullptr;
}

// Builds a fresh item from the flags of the insert and modify calls. With MF_POPUP the value is a
// menu handle, otherwise a command id. Needs g_mutex held because it looks the popup up.
MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
    MenuItem it;
    it.type = flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP);
    it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
    if (flags & MF_POPUP) {
        it.sub = (HMENU)idOrPopup;
        if (Menu* sub = Get(it.sub))
            sub->popup = true;
    } else {
        it.id = (UINT)idOrPopup;
    }
    // For the other types the argument need not be a string, so it is not read.
    if (!(flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP)) && text)
        it.text = text;
    return it;
}

void DestroyTree(HMENU h)
{
    auto found = Menus().find(h);
    if (found == Menus().end())
        return;
    // Taken out of the map before the popups are visited, so a handle that turns up again inside
    // its own tree is not found and the recursion ends.
    std::unique_ptr<Menu> m = std::move(found->second);
    Menus().erase(found);
    for (auto& it : m->items)
        if (it.sub)
            DestroyTree(it.sub);
}

// ---- resource text ----

std::wstring FromUtf8(const std::string& s)
{
    std::wstring out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        uint32_t cp;
        int n;
        // The lead byte's high bits give the sequence length and its low bits the first part of
        // the code point. E2 82 AC has length 3 and builds 2, 0x82, then 0x20AC.
        if (c < 0x80)
            cp = c, n = 1;
        else if ((c >> 5) == 6)
            cp = c & 0x1F, n = 2;
        else if ((c >> 4) == 14)
            cp = c & 0x0F, n = 3;
        else
            cp = c & 0x07, n = 4;
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | ((unsigned char)s[i + k] & 0x3F);
        out += (wchar_t)cp;
        i += n;
    }
    return out;
}

// Splits a statement into its words: quoted strings (with "" for a quote and \t for a tab) and
// the words between commas and blanks.
bool Words(const std::wstring& line, std::vector<std::wstring>& out, std::vector<bool>& quoted)
{
    // out and quoted grow together, so quoted[i] tells whether word i was text in quotes. MENUITEM
    // "&Open\tCtrl+O", 101 gives three words with false, true, false. Returns false for a quote
    // left open, with the earlier words already stored.
    size_t i = 0;
    while (i < line.size()) {
        wchar_t c = line[i];
        if (std::iswspace(c) || c == L',') {
            ++i;
            continue;
        }
        if (c == L'/' && i + 1 < line.size() && line[i + 1] == L'/')
            break;
        if (c == L'"') {
            std::wstring w;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == L'"') {
                    if (i + 1 < line.size() && line[i + 1] == L'"') {
                        w += L'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (line[i] == L'\\' && i + 1 < line.size()) {
                    // Any other character after a backslash stands for itself, so \" puts a quote
                    // in the text without closing it.
                    w += line[i + 1] == L't' ? L'\t' : line[i + 1];
                    i += 2;
                    continue;
                }
                w += line[i++];
            }
            if (!closed)
                return false;
            out.push_back(w);
            quoted.push_back(true);
            continue;
        }
        size_t start = i;
        while (i < line.size() && !std::iswspace(line[i]) && line[i] != L',')
            ++i;
        out.push_back(line.substr(start, i - start));
        quoted.push_back(false);
    }
    return true;
}

// Reads a known key or command name, or a whole number in decimal or 0x hex: "0x1F" gives 31 and
// "010" gives 10.
bool Number(const std::wstring& w, long& v)
{
    static const std::map<std::wstring, long> kNames = {
        {L"VK_DELETE", VK_DELETE}, {L"VK_INSERT", VK_INSERT},     {L"VK_RETURN", VK_RETURN},
        {L"VK_ESCAPE", VK_ESCAPE}, {L"VK_TAB", VK_TAB},           {L"VK_F1", VK_F1},
        {L"VK_F2", VK_F2},         {L"VK_BACK", VK_BACK},         {L"VK_SPACE", VK_SPACE},
        {L"VK_ADD", VK_ADD},       {L"VK_SUBTRACT", VK_SUBTRACT}, {L"IDOK", IDOK},
        {L"IDCANCEL", IDCANCEL}};
    auto it = kNames.find(w);
    if (it != kNames.end()) {
        v = it->second;
        return true;
    }
    if (w.empty())
        return false;
    try {
        size_t used = 0;
        bool hex = w.size() > 2 && w[0] == L'0' && (w[1] == L'x' || w[1] == L'X');
        v = std::stol(w, &used, hex ? 16 : 10);
        // stol stops at the first odd character, so "12ab" uses 2 of 4 and is refused; v has
        // changed by then.
        return used == w.size();
    } catch (...) {
        return false;
    }
}

std::vector<std::wstring> Lines(const std::string& utf8)
{
    std::wstring text = FromUtf8(utf8);
    std::vector<std::wstring> lines;
    size_t pos = 0;
    // Equality is allowed so that the part after a final newline is returned too, as an empty
    // line. The result is thus never empty, which PlvParseMenu relies on for its last line number.
    while (pos <= text.size()) {
        size_t nl = text.find(L'\n', pos);
        std::wstring line =
            text.substr(pos, nl == std::wstring::npos ? std::wstring::npos : nl - pos);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        lines.push_back(line);
        if (nl == std::wstring::npos)
            break;
        pos = nl + 1;
    }
    return lines;
}

}  // namespace

HMENU CreateMenu()
{
    return NewMenu(false);
}
HMENU CreatePopupMenu()
{
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU menu)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    if (!Get(menu))
        return FALSE;
    DestroyTree(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    return Get(menu) != nullptr;
}

// A position of -1 appends in either mode, and a position beyond the end is brought back to it. By
// command, the new item goes in front of the one found, in whichever popup holds that one.
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    Menu* m = Get(menu);
    if (!m)
        return FALSE;
    size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        if (position != (UINT)-1)
            at = std::min<size_t>(position, m->items.size());
    } else if (position != (UINT)-1) {
        HMENU owner = nullptr;
        int index = -1;
        if (!FindItem(menu, position, MF_BYCOMMAND, &owner, &index))
            return FALSE;
        Menu* om = Get(owner);
        om->items.insert(om->items.begin() + index, MakeItem(flags, idOrPopup, text));
        return TRUE;
    }
    m->items.insert(m->items.begin() + at, MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
    return InsertMenuW(menu, (UINT)-1, flags | MF_BYPOSITION, idOrPopup, text);
}

// Replaces the whole item: state, data and popup handle do not carry over. flags both locate the
// item and describe the new one.
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    MenuItem* it = FindItem(menu, position, flags);
    if (!it)
        return FALSE;
    *it = MakeItem(flags, idOrPopup, text);
    return TRUE;
}

// Detaches the item but leaves its popup alive, so the caller can attach it elsewhere or must
// destroy it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    HMENU owner = nullptr;
    int index = -1;
    if (!FindItem(menu, position, flags, &owner, &index))
        return FALSE;
    Menu* m = Get(owner);
    m->items.erase(m->items.begin() + index);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    HMENU owner = nullptr;
    int index = -1;
    MenuItem* it = FindItem(menu, position, flags, &owner, &index);
    if (!it)
        return FALSE;
    // The handle is copied first because erasing the item invalidates the pointer to it.
    HMENU sub = it->sub;
    Menu* m = Get(owner);
    m->items.erase(m->items.begin() + index);
    if (sub)
        DestroyTree(sub);
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    Menu* m = Get(menu);
    return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    Menu* m = Get(menu);
    if (!m || position < 0 || position >= (int)m->items.size())
        return (UINT)-1;
    const MenuItem& it = m->items[position];
    return it.sub ? (UINT)-1 : it.id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    Menu* m = Get(menu);
    if (!m || position < 0 || position >= (int)m->items.size())
        return nullptr;
    return m->items[position].sub;
}

// Replaces both bits at once; MF_ENABLED is 0 and clears them. An item that was checked and grayed
// stays checked, and MF_GRAYED is returned. A result of -1 means there is no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    MenuItem* it = FindItem(menu, item, flags);
    if (!it)
        return (UINT)-1;
    UINT old = it->state & (MF_GRAYED | MF_DISABLED);
    it->state = (it->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    MenuItem* it = FindItem(menu, item, flags);
    if (!it)
        return (DWORD)-1;
    DWORD old = it->state & MF_CHECKED;
    it->state = (it->state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    MenuItem* it = FindItem(menu, item, flags);
    if (!it)
        return (UINT)-1;
    UINT state = it->state | it->type;
    // A popup's item count goes above the low byte: 3 items give 0x300, and with MF_POPUP (0x10)
    // 0x310.
    if (it->sub)
        state |= MF_POPUP | ((UINT)GetMenuItemCount(it->sub) << 8);
    return state;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int maxCount, UINT flags)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    MenuItem* it = FindItem(menu, item, flags);
    if (!it)
        return 0;
    if (!text)
        return (int)it->text.size();
    return plv::wnd::CopyText(it->text, text, maxCount);
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    MenuItem* it = FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it || !info)
        return FALSE;
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        info->fType = it->type;
    if (info->fMask & MIIM_STATE)
        info->fState = it->state;
    if (info->fMask & MIIM_ID)
        info->wID = it->id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = it->sub;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = it->data;
    if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
        if (info->dwTypeData && info->cch)
            info->cch = (UINT)plv::wnd::CopyText(it->text, info->dwTypeData, (int)info->cch + 1);
        else
            info->cch = (UINT)it->text.size();
    }
    return TRUE;
}

// Changes only the fields named in fMask. The state is overwritten, not merged, so the caller
// passes the bits to keep as well.
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    MenuItem* it = FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it || !info)
        return FALSE;
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        it->type = info->fType & (MFT_SEPARATOR | MFT_OWNERDRAW);
    if (info->fMask & MIIM_STATE)
        it->state = info->fState;
    if (info->fMask & MIIM_ID)
        it->id = info->wID;
    if (info->fMask & MIIM_SUBMENU)
        it->sub = info->hSubMenu;
    if (info->fMask & MIIM_DATA)
        it->data = info->dwItemData;
    if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && info->dwTypeData)
        it->text = info->dwTypeData;
    return TRUE;
}

BOOL SetMenu(HWND hWnd, HMENU menu)
{
    if (menu && !IsMenu(menu))
        return FALSE;
    {
        std::lock_guard<std::recursive_mutex> g(plv::wnd::Lock());
        plv::wnd::Window* w = plv::wnd::Find(hWnd);
        if (!w || (w->style & WS_CHILD))
            return FALSE;
        // GetMenu reads the handle back from id. Child windows are refused because in Win32 their
        // menu value is a control id instead. Null removes the menu.
        w->id = (LONG_PTR)menu;
        w->frameNeeded = true;
    }
    RECT cr;
    GetClientRect(hWnd, &cr);
    // Sent after the window lock is released. The client area may have changed height with the
    // menu, so the window gets a chance to lay itself out again.
    SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right, cr.bottom));
    InvalidateRect(hWnd, nullptr, TRUE);
    return TRUE;
}

HMENU GetMenu(HWND hWnd)
{
    std::lock_guard<std::recursive_mutex> g(plv::wnd::Lock());
    plv::wnd::Window* w = plv::wnd::Find(hWnd);
    if (!w || (w->style & WS_CHILD))
        return nullptr;
    return (HMENU)w->id;
}

BOOL DrawMenuBar(HWND hWnd)
{
    return RedrawWindow(hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

HMENU GetSystemMenu(HWND, BOOL)
{
    return nullptr;
}

// Reads a name and MENU as header, then nested BEGIN and END blocks with POPUP and MENUITEM
// statements, one per line. stack holds the open menus, innermost last; pendingPopup is the menu
// whose BEGIN must come next. Returns a menu the caller owns, or null with the reason in error if
// that is given.
HMENU PlvParseMenu(const std::string& utf8, std::wstring* error)
{
    std::vector<std::wstring> lines = Lines(utf8);
    std::vector<HMENU> stack;
    HMENU root = nullptr;
    HMENU pendingPopup = nullptr;
    bool header = false;
    // Popups are attached as soon as they are made, so destroying root frees everything built so
    // far. Line numbers in the message start at 1.
    auto fail = [&](size_t line, const wchar_t* what) -> HMENU {
        if (error)
            *error = L"menu line " + std::to_wstring(line + 1) + L": " + what;
        if (root)
            DestroyMenu(root);
        else if (pendingPopup)
            DestroyMenu(pendingPopup);
        return nullptr;
    };
    for (size_t n = 0; n < lines.size(); ++n) {
        std::vector<std::wstring> w;
        std::vector<bool> q;
        if (!Words(lines[n], w, q))
            return fail(n, L"unterminated text");
        if (w.empty())
            continue;
        if (!header) {
            if (w.size() < 2 || w[1] != L"MENU" || q[0])
                return fail(n, L"expected MENU");
            header = true;
            root = CreateMenu();
            pendingPopup = root;
            continue;
        }
        // Tested before the empty-stack check, since the stack is still empty at the root's BEGIN.
        if (w[0] == L"BEGIN") {
            if (!pendingPopup)
                return fail(n, L"BEGIN without a menu or popup");
            stack.push_back(pendingPopup);
            pendingPopup = nullptr;
            continue;
        }
        if (stack.empty())
            return fail(n, L"text after the menu's END");
        if (w[0] == L"END") {
            if (pendingPopup)
                return fail(n, L"POPUP without BEGIN");
            stack.pop_back();
            continue;
        }
        if (pendingPopup)
            return fail(n, L"POPUP without BEGIN");
        if (w[0] == L"POPUP") {
            if (w.size() < 2 || !q[1])
                return fail(n, L"POPUP needs its text");
            HMENU popup = CreatePopupMenu();
            UINT flags = MF_POPUP;
            for (size_t k = 2; k < w.size(); ++k)
                flags |= w[k] == L"GRAYED" ? MF_GRAYED : 0;
            AppendMenuW(stack.back(), flags, (UINT_PTR)popup, w[1].c_str());
            pendingPopup = popup;
            continue;
        }
        if (w[0] == L"MENUITEM") {
            if (w.size() == 2 && w[1] == L"SEPARATOR") {
                AppendMenuW(stack.back(), MF_SEPARATOR, 0, nullptr);
                continue;
            }
            long id;
            if (w.size() < 3 || !q[1] || !Number(w[2], id))
                return fail(n, L"MENUITEM needs text and id");
            UINT flags = MF_STRING;
            for (size_t k = 3; k < w.size(); ++k) {
                if (w[k] == L"GRAYED")
                    flags |= MF_GRAYED;
                else if (w[k] == L"INACTIVE")
                    flags |= MF_DISABLED;
                else if (w[k] == L"CHECKED")
                    flags |= MF_CHECKED;
                else
                    return fail(n, L"unknown MENUITEM option");
            }
            AppendMenuW(stack.back(), flags, (UINT_PTR)id, w[1].c_str());
            continue;
        }
        return fail(n, L"unknown statement");
    }
    // Covers text with no header, a block left open, and a header or POPUP whose BEGIN never came.
    if (!header || !stack.empty() || pendingPopup)
        return fail(lines.size() - 1, L"missing END");
    return root;
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name)
{
    HRSRC res = FindResourceW(instance, name, RT_MENU);
    if (!res)
        return nullptr;
    const char* bytes = (const char*)LockResource(LoadResource(instance, res));
    DWORD size = SizeofResource(instance, res);
    if (!bytes || !size)
        return nullptr;
    return PlvParseMenu(std::string(bytes, size), nullptr);
}

void PlvSetPopupMenuHandler(std::function<UINT(HMENU, HWND)> handler)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    PopupHandler() = std::move(handler);
}

// The coordinates are not used; the handler set by PlvSetPopupMenuHandler makes the choice, and
// without one nothing is chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int, int, int, HWND owner, const RECT*)
{
    if (!IsMenu(menu))
        return FALSE;
    // Copied out so that it runs without g_mutex held and other threads can use menus meanwhile.
    std::function<UINT(HMENU, HWND)> handler;
    {
        std::lock_guard<std::recursive_mutex> g(g_mutex);
        handler = PopupHandler();
    }
    if (owner && !(flags & TPM_NONOTIFY)) {
        // WM_INITMENUPOPUP, sent next, lets the owner enable or gray items before the handler sees
        // the menu.
        SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageW(owner, WM_INITMENUPOPUP, (WPARAM)menu, 0);
    }
    UINT chosen = handler ? handler(menu, owner) : 0;
    if (chosen) {
        UINT state = GetMenuState(menu, chosen, MF_BYCOMMAND);
        if (state == (UINT)-1 || (state & (MF_GRAYED | MF_DISABLED)))
            chosen = 0;
    }
    if (owner && !(flags & TPM_NONOTIFY))
        SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
    // The caller asked for the command itself: it is returned and no WM_COMMAND is posted. Without
    // this flag TRUE comes back even if nothing was chosen.
    if (flags & TPM_RETURNCMD)
        return (BOOL)chosen;
    if (chosen && owner)
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, void*)
{
    return TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr);
}

// Picks a menu bar command as a user would, without showing the menu. True means that WM_COMMAND
// was posted, not that it has been handled.
bool PlvChooseMenuCommand(HWND hWnd, UINT command)
{
    HMENU bar = GetMenu(hWnd);
    if (!bar)
        return false;
    HMENU holder = nullptr;
    int index = -1;
    {
        std::lock_guard<std::recursive_mutex> g(g_mutex);
        if (!FindItem(bar, command, MF_BYCOMMAND, &holder, &index))
            return false;
    }
    SendMessageW(hWnd, WM_INITMENU, (WPARAM)bar, 0);
    if (holder != bar) {
        // The position is that of the popup in the bar; for a popup nested deeper none matches and
        // 0 is sent.
        int position = 0;
        for (int i = 0; i < GetMenuItemCount(bar); ++i)
            if (GetSubMenu(bar, i) == holder)
                position = i;
        SendMessageW(hWnd, WM_INITMENUPOPUP, (WPARAM)holder, MAKELPARAM(position, FALSE));
    }
    // Read again after the messages, since their handlers may have grayed or removed the item.
    UINT state = GetMenuState(bar, command, MF_BYCOMMAND);
    if (state == (UINT)-1 || (state & (MF_GRAYED | MF_DISABLED)))
        return false;
    PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return true;
}

// ---- accelerators ----

HACCEL CreateAcceleratorTableW(LPACCEL accels, int count)
{
    if (!accels || count <= 0)
        return nullptr;
    auto t = std::make_unique<AccelTable>();
    t->entries.assign(accels, accels + count);
    HACCEL h = (HACCEL)t.get();
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    Accels()[h] = std::move(t);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    return Accels().erase(table) ? TRUE : FALSE;
}

int CopyAcceleratorTableW(HACCEL table, LPACCEL out, int count)
{
    std::lock_guard<std::recursive_mutex> g(g_mutex);
    auto it = Accels().find(table);
    if (it == Accels().end())
        return 0;
    const auto& e = it->second->entries;
    if (!out)
        return (int)e.size();
    int n = std::min<int>(count, (int)e.size());
    std::copy(e.begin(), e.begin() + n, out);
    return n;
}

// Expects a name and ACCELERATORS as header, BEGIN, entries of key, command and options, and END;
// header, inside and done mark how far it has come. No table is created until the end, so a
// failure needs no cleanup. A table with no entries is an error.
HACCEL PlvParseAccelerators(const std::string& utf8, std::wstring* error)
{
    std::vector<ACCEL> entries;
    bool header = false, inside = false, done = false;
    std::vector<std::wstring> lines = Lines(utf8);
    for (size_t n = 0; n < lines.size(); ++n) {
        auto fail = [&](const wchar_t* what) -> HACCEL {
            if (error)
                *error = L"accelerator line " + std::to_wstring(n + 1) + L": " + what;
            return nullptr;
        };
        std::vector<std::wstring> w;
        std::vector<bool> q;
        if (!Words(lines[n], w, q))
            return fail(L"unterminated text");
        if (w.empty())
            continue;
        if (done)
            return fail(L"text after END");
        if (!header) {
            if (w.size() < 2 || w[1] != L"ACCELERATORS")
                return fail(L"expected ACCELERATORS");
            header = true;
            continue;
        }
        if (!inside) {
            if (w[0] != L"BEGIN")
                return fail(L"expected BEGIN");
            inside = true;
            continue;
        }
        if (w[0] == L"END") {
            done = true;
            continue;
        }
        if (w.size() < 2)
            return fail(L"an accelerator needs a key and a command");
        ACCEL a{0, 0, 0};
        long key = 0, cmd = 0;
        if (q[0]) {
            // Caret notation gives the control code: "^C" is 67 - 65 + 1 = 3. A single quoted
            // character stands for its own code.
            if (w[0].size() == 2 && w[0][0] == L'^')
                key = std::towupper(w[0][1]) - L'A' + 1;
            else if (w[0].size() == 1)
                key = w[0][0];
            else
                return fail(L"bad key");
        } else if (!Number(w[0], key)) {
            return fail(L"bad key");
        }
        if (!Number(w[1], cmd))
            return fail(L"bad command");
        for (size_t k = 2; k < w.size(); ++k) {
            if (w[k] == L"VIRTKEY")
                a.fVirt |= FVIRTKEY;
            else if (w[k] == L"CONTROL")
                a.fVirt |= FCONTROL;
            else if (w[k] == L"SHIFT")
                a.fVirt |= FSHIFT;
            else if (w[k] == L"ALT")
                a.fVirt |= FALT;
            else if (w[k] == L"NOINVERT")
                a.fVirt |= FNOINVERT;
            else if (w[k] != L"ASCII")
                return fail(L"unknown option");
        }
        // Virtual-key codes of letters equal their capitals, so "s" with VIRTKEY must be stored as
        // "S" (0x53) to match WM_KEYDOWN.
        if ((a.fVirt & FVIRTKEY) && q[0])
            key = std::towupper((wint_t)key);
        a.key = (WORD)key;
        a.cmd = (WORD)cmd;
        entries.push_back(a);
    }
    if (!done) {
        if (error)
            *error = L"accelerators: missing END";
        return nullptr;
    }
    if (entries.empty()) {
        if (error)
            *error = L"accelerators: no entry";
        return nullptr;
    }
    return CreateAcceleratorTableW(entries.data(), (int)entries.size());
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name)
{
    HRSRC res = FindResourceW(instance, name, RT_ACCELERATOR);
    if (!res)
        return nullptr;
    const char* bytes = (const char*)LockResource(LoadResource(instance, res));
    DWORD size = SizeofResource(instance, res);
    if (!bytes || !size)
        return nullptr;
    return PlvParseAccelerators(std::string(bytes, size), nullptr);
}

// Returns 1 once a command was sent; the message loop should then not translate or dispatch the
// message itself.
int TranslateAcceleratorW(HWND hWnd, HACCEL table, LPMSG msg)
{
    if (!msg || !hWnd)
        return 0;
    bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    std::vector<ACCEL> entries;
    {
        std::lock_guard<std::recursive_mutex> g(g_mutex);
        auto it = Accels().find(table);
        if (it == Accels().end())
            return 0;
        // Copied so that the lock is released before SendMessageW; the window procedure may even
        // destroy the table.
        entries = it->second->entries;
    }
    BYTE mods = (GetKeyState(VK_CONTROL) < 0 ? FCONTROL : 0) |
                (GetKeyState(VK_SHIFT) < 0 ? FSHIFT : 0) | (GetKeyState(VK_MENU) < 0 ? FALT : 0);
    for (const ACCEL& a : entries) {
        bool virt = (a.fVirt & FVIRTKEY) != 0;
        // Virtual-key entries react to key-down messages and character entries to WM_CHAR or
        // WM_SYSCHAR, so a key code is not compared with a character code.
        if (virt != keyDown)
            continue;
        if (virt) {
            // The modifiers must match exactly: Ctrl+Shift+S does not trigger an entry for Ctrl+S.
            // FNOINVERT is left out of the comparison.
            if (a.key != (WORD)msg->wParam || (a.fVirt & (FCONTROL | FSHIFT | FALT)) != mods)
                continue;
        } else if (a.key != (WORD)msg->wParam) {
            continue;
        }
        // A disabled command of the window's menu still reaches the window, as the platform's
        // accelerators do when the menu is not open.
        SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        // The first match wins. The 1 in the high word of wParam marks an accelerator; menu
        // choices send 0.
        return 1;
    }
    return 0;
}
