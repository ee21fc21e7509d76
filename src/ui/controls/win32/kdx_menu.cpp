#include "ui/controls/win32/kdx_menu.h"

#include "ui/win32/dpi.h"

namespace kdx::win {

namespace {

COLORREF Ref(const Rgb& c) { return RGB(c.r, c.g, c.b); }

}  // namespace

CKdxMenu::~CKdxMenu() {
    if (m_font != nullptr) ::DeleteObject(m_font);
}

void CKdxMenu::MakeOwnerDrawn(HMENU menu) {
    const int count = ::GetMenuItemCount(menu);
    for (int p = 0; p < count; ++p) {
        // Items past the record array keep the system's look.
        if (m_itemCount >= MENU_RECORD_CAPACITY) return;
        OwnerDrawnItem& item = m_items[m_itemCount];
        MenuItemRecord& record = item.record;
        wchar_t text[128] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(p), text, 128, MF_BYPOSITION);
        record.text = text;
        item.source = text;
        item.menu = menu;
        item.position = static_cast<UINT>(p);
        item.access.dwMSAASignature = static_cast<DWORD>(MSAA_MENU_SIG);
        item.access.cchWText = static_cast<DWORD>(record.text.size());
        item.access.pszWText = record.text.data();
        HMENU sub = ::GetSubMenu(menu, p);
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID;
        ::GetMenuItemInfoW(menu, static_cast<UINT>(p), TRUE, &info);
        const bool separator = (info.fType & MFT_SEPARATOR) != 0;
        record.id = sub != nullptr ? -1 : separator ? 0 : static_cast<int32_t>(info.wID);

        MENUITEMINFOW owner{};
        owner.cbSize = sizeof owner;
        owner.fMask = MIIM_FTYPE | MIIM_DATA;
        owner.fType = MFT_OWNERDRAW | (separator ? MFT_SEPARATOR : 0);
        owner.dwItemData = reinterpret_cast<ULONG_PTR>(&item);
        ::SetMenuItemInfoW(menu, static_cast<UINT>(p), TRUE, &owner);
        ++m_itemCount;
        if (sub != nullptr) MakeOwnerDrawn(sub);
    }
}

void CKdxMenu::SetLook(const std::wstring& face, int charWidth) {
    m_charWidth = charWidth > 0 ? charWidth : MENU_CHAR_WIDTH;
    if (face == m_face) return;
    m_face = face;
    if (m_font != nullptr) ::DeleteObject(m_font);
    m_font = nullptr;
}

void CKdxMenu::Retext(const std::function<std::optional<std::wstring>(const std::wstring&, int32_t)>& textFor) {
    for (int i = 0; i < m_itemCount; ++i) {
        OwnerDrawnItem& item = m_items[i];
        const std::optional<std::wstring> text = textFor(item.source, item.record.id);
        if (!text || *text == item.record.text) continue;
        item.record.text = *text;
        item.access.cchWText = static_cast<DWORD>(item.record.text.size());
        item.access.pszWText = item.record.text.data();
        // Setting the item again drops the size the system measured for it.
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        if (::GetMenuItemInfoW(item.menu, item.position, TRUE, &info))
            ::SetMenuItemInfoW(item.menu, item.position, TRUE, &info);
    }
}

bool CKdxMenu::BuildPopup(const std::vector<std::pair<UINT, std::wstring>>& items) {
    if (m_hMenu != nullptr) return false;
    m_hMenu = ::CreatePopupMenu();
    if (m_hMenu == nullptr) return false;
    for (const auto& [id, text] : items) ::AppendMenuW(m_hMenu, MF_STRING, id, text.c_str());
    MakeOwnerDrawn(m_hMenu);
    return true;
}

const MenuItemRecord* CKdxMenu::RecordOf(ULONG_PTR data) {
    return data != 0 ? &reinterpret_cast<const OwnerDrawnItem*>(data)->record : nullptr;
}

void CKdxMenu::MeasureItem(MEASUREITEMSTRUCT* item) {
    if (item->CtlType != ODT_MENU || item->itemData == 0) return;
    const MenuItemSize size = MeasureMenuItem(*RecordOf(item->itemData), m_charWidth);
    // The system draws the text in the menu font of the monitor's scale:
    // the items grow with it. A separator stays one pixel.
    POINT at{};
    ::GetCursorPos(&at);
    m_dpi = MonitorDpi(::MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST));
    item->itemWidth = static_cast<UINT>(AtDpi(size.width, m_dpi));
    item->itemHeight = static_cast<UINT>(size.height > 1 ? AtDpi(size.height, m_dpi) : size.height);
}

void CKdxMenu::DrawItem(DRAWITEMSTRUCT* item) {
    // A change of selection is drawn too, or the selected look never shows
    // once the menu is open.
    if (item->CtlType != ODT_MENU || (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0 || item->itemData == 0)
        return;
    const MenuItemRecord& record = *RecordOf(item->itemData);
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Ref(MENU_TEXT));
    if (record.id == 0) {
        r.left += AtDpi(MENU_SEPARATOR_INDENT, m_dpi);
        HPEN light = ::CreatePen(PS_SOLID, 1, Ref(MENU_SEPARATOR_LIGHT));
        HPEN dark = ::CreatePen(PS_SOLID, 1, Ref(MENU_SEPARATOR_DARK));
        HGDIOBJ old = ::SelectObject(dc, light);
        ::MoveToEx(dc, r.left, r.bottom - 1, nullptr);
        ::LineTo(dc, r.left, r.top);
        ::LineTo(dc, r.right - 1, r.top);
        ::SelectObject(dc, dark);
        ::LineTo(dc, r.right - 1, r.bottom - 1);
        ::LineTo(dc, r.left - 1, r.bottom - 1);
        ::SelectObject(dc, old);
        ::DeleteObject(light);
        ::DeleteObject(dark);
        return;
    }
    if ((item->itemState & ODS_SELECTED) == 0) {
        HBRUSH brush = ::CreateSolidBrush(Ref(MENU_BACKGROUND));
        ::FillRect(dc, &r, brush);
        ::DeleteObject(brush);
    } else {
        ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
        ::InflateRect(&r, -1, -1);
        const int height = r.bottom - r.top;
        HGDIOBJ before = ::GetCurrentObject(dc, OBJ_PEN);
        for (int y = r.top; y < r.bottom; ++y) {
            HPEN pen = ::CreatePen(PS_SOLID, 1, Ref(MenuGradientRow(y, r.top, height)));
            HGDIOBJ old = ::SelectObject(dc, pen);
            ::MoveToEx(dc, r.left, y, nullptr);
            ::LineTo(dc, r.right, y);
            ::SelectObject(dc, old);
            ::DeleteObject(pen);
        }
        ::SelectObject(dc, before);
    }
    if ((item->itemState & ODS_CHECKED) != 0) {
        // A tick in the indent before the text, in the text's colour.
        HPEN pen = ::CreatePen(PS_SOLID, 2, Ref(MENU_TEXT));
        HGDIOBJ old = ::SelectObject(dc, pen);
        const int mid = (r.top + r.bottom) / 2;
        ::MoveToEx(dc, r.left + 1, mid, nullptr);
        ::LineTo(dc, r.left + 4, mid + 3);
        ::LineTo(dc, r.left + 9, mid - 4);
        ::SelectObject(dc, old);
        ::DeleteObject(pen);
    }
    r.left += AtDpi(MENU_TEXT_INDENT, m_dpi);
    if (!m_face.empty() && (m_font == nullptr || m_fontDpi != m_dpi)) {
        if (m_font != nullptr) ::DeleteObject(m_font);
        m_font = CreateMenuFont(m_face, m_dpi);
        m_fontDpi = m_dpi;
    }
    HGDIOBJ previousFont = m_font != nullptr ? ::SelectObject(dc, m_font) : nullptr;
    ::DrawTextW(dc, record.text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (previousFont != nullptr) ::SelectObject(dc, previousFont);
}

HFONT CreateMenuFont(const std::wstring& face, UINT dpi) {
    LOGFONTW font{};
    font.lfHeight = -::MulDiv(MENU_FONT_TENTHS, static_cast<int>(dpi), 720);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
    return ::CreateFontIndirectW(&font);
}

void TrackNotificationMenu(HWND owner, HMENU popup, POINT at) {
    ::SetForegroundWindow(owner);
    ::TrackPopupMenu(popup, 0, at.x, at.y, 0, owner, nullptr);
    ::PostMessageW(owner, WM_NULL, 0, 0);
}

}  // namespace kdx::win
