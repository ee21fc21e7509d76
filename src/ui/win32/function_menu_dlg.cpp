/*
 * Runs the two-level skinned menu of the main window: opens it for a function button, paints it
 * from skin images and turns pointer, keyboard and accessibility input into a chosen function. The
 * first level's selection and the open flags live in program.menu, while Menus() owns the window
 * objects. Painting the first level also rebuilds the second, so selecting a group row means
 * setting menuHover and repainting. Choices end in the OnLButtonUp handlers, which may destroy the
 * window they run in; such objects are retired and freed later by PurgeRetired.
 */
#include "ui/win32/function_menu_dlg.h"

#include <algorithm>
#include <memory>

#include <oleacc.h>

#include "base/program.h"
#include "base/win32/resource.h"
#include "ui/win32/dpi.h"
#include "ui/win32/image_cache.h"
#include "ui/win32/main_renderer.h"
#include "ui/win32/warning_dlg.h"

namespace kdx::win {

namespace {

// The skin images do not change while the program runs, and the second level
// is rebuilt on every repaint of the first: decode once. Never freed, so no
// GDI call runs during static destruction.
ImageCache& PopupImages() {
    static ImageCache* images = new ImageCache;
    return *images;
}

// The open menu windows. A window destroyed inside one of its own handlers
// (a choice closes the menu it was made in) keeps its object until that
// handler has returned.
struct MenuWindows {
    // Set when a menu is opened, so that a choice in the second level can have the main window
    // repainted at once.
    HWND mainWindow = nullptr;
    std::unique_ptr<CMenuDlg> first;
    std::unique_ptr<CSubMenuDlg> sub;
    std::vector<std::unique_ptr<CSkinnedPopup>> retired;
};

MenuWindows& Menus() {
    static MenuWindows* menus = new MenuWindows;
    return *menus;
}

template <typename T>
void Retire(std::unique_ptr<T>& popup) {
    if (!popup) return;
    // The window is destroyed while its slot in Menus() still holds the object, so messages sent
    // during the destruction find it there. The move afterwards leaves the slot null. The end of
    // the menu is announced first, while the window handle is still valid.
    if (popup->GetSafeHwnd() != nullptr) {
        popup->AnnounceMenuGone();
        popup->DestroyWindow();
    }
    Menus().retired.push_back(std::move(popup));
}

void PurgeRetired() {
    auto& retired = Menus().retired;
    retired.erase(std::remove_if(retired.begin(), retired.end(),
                                 [](const std::unique_ptr<CSkinnedPopup>& p) {
                                     // Both conditions are needed. Freed while one of its handlers
                                     // runs, the object would be gone when WindowProc comes back
                                     // to lower m_depth.
                                     return !p->InHandler() && p->GetSafeHwnd() == nullptr;
                                 }),
                  retired.end());
}

void DestroySubMenu(Program& program) {
    Retire(Menus().sub);
    program.menu.subMenuOpen = 0;
}

// The second level has the keyboard once one of its rows is selected (by
// the arrows or the pointer); until then the first level has it.
bool SubMenuHasKeyboard(const Program& program) {
    const auto& sub = Menus().sub;
    // A group without rows still has a second-level window, but nothing in it can be selected, so
    // the first level keeps the keyboard.
    return sub && sub->GetSafeHwnd() != nullptr && sub->hover != HOVER_NONE && program.menu.subItemCount > 0;
}

// The menus work like the system's menus: they never take the activation
// from the main window, neither when shown nor when clicked. A menu that
// took it would have to give it back when the main window is clicked, and
// under a system that withdraws activated windows through the window
// manager (Wine) taking the menu down then waits for it, so the press on the
// main window would be acted on only seconds later.
void MakeNonActivating(HWND hwnd) {
    ::SetWindowLongW(hwnd, GWL_EXSTYLE, ::GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
}

// Cuts the visible shape to the size of the skin picture; the window itself is given a fixed size,
// scaled by DPI, when it is shown.
void ShapeToRect(HWND hwnd, int32_t width, int32_t height) {
    HRGN shape = ::CreateRectRgn(0, 0, width, height);
    // The system owns the region once it is set.
    if (shape != nullptr && ::SetWindowRgn(hwnd, shape, TRUE) == 0) ::DeleteObject(shape);
}

}  // namespace

LRESULT CSkinnedPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Counts nested calls: a message sent to this window from one of its own handlers makes it 2,
    // and it is back at 0 only when the outermost handler has returned.
    ++m_depth;
    LRESULT result = 0;
    if (message == WM_GETOBJECT) result = m_anchor.OnGetObject(m_hWnd, m_access, wParam, lParam);
    // Clients are cut off while the window still exists, as m_access reads members of this object
    // that must not be used after it has gone.
    if (message == WM_DESTROY) {
        AnnounceMenuGone();
        m_anchor.Disconnect();
    }
    // A result of 0 from the anchor means the request was for some other object, and the dialog's
    // default handling answers it.
    if (result == 0) result = fw::CDialog::WindowProc(message, wParam, lParam);
    --m_depth;
    return result;
}

void CSkinnedPopup::AnnounceMenuShown() {
    // The flag pairs each start event with one end event. The end may be announced from OnCancel,
    // Retire and WM_DESTROY in turn, and only the first of them sends it.
    if (m_menuShown) return;
    m_menuShown = true;
    NotifyClient(EVENT_SYSTEM_MENUPOPUPSTART, m_hWnd);
}

void CSkinnedPopup::AnnounceMenuGone() {
    if (!m_menuShown) return;
    m_menuShown = false;
    NotifyClient(EVENT_SYSTEM_MENUPOPUPEND, m_hWnd);
}

void ClearPopupImages() { PopupImages().Clear(); }

void SkinImageSize(const std::wstring& path, int32_t* width, int32_t* height, int32_t num, int32_t den) {
    // A null dc marks a picture that could not be had; its size is then reported as 0 by 0.
    const ImageCache::Image& image = PopupImages().Get(path, num, den);
    *width = image.dc != nullptr ? image.width : 0;
    *height = image.dc != nullptr ? image.height : 0;
}

// Draws everything on an off-screen canvas and copies it to the target in one go, so no half-drawn
// menu shows. The layers go on in order: black, the normal picture, the pieces of the over and
// down pictures, then the texts.
void PaintSkinned(HDC target, int32_t width, int32_t height, const std::wstring& skinsDir,
                  const SkinnedPicture& images, const std::vector<AreaCopy>& copies,
                  const std::vector<FrameText>& texts, HFONT font, int32_t num, int32_t den) {
    if (width <= 0 || height <= 0) return;
    HDC canvas = ::CreateCompatibleDC(target);
    // Made to match the target, not the canvas: a new memory DC holds a monochrome bitmap, and one
    // made to match it would have no colours.
    HBITMAP bitmap = ::CreateCompatibleBitmap(target, width, height);
    if (canvas == nullptr || bitmap == nullptr) {
        // Either of the two may have been created without the other, so each is freed on its own.
        if (canvas != nullptr) ::DeleteDC(canvas);
        if (bitmap != nullptr) ::DeleteObject(bitmap);
        return;
    }
    HGDIOBJ previousBitmap = ::SelectObject(canvas, bitmap);
    const auto image = [&](const wchar_t* name) -> const ImageCache::Image* {
        if (name == nullptr) return nullptr;
        const ImageCache::Image& found = PopupImages().Get(skinsDir + L"\\" + name, num, den);
        return found.dc != nullptr ? &found : nullptr;
    };

    ::PatBlt(canvas, 0, 0, width, height, BLACKNESS);
    // Copies no more than both sides have: of a picture 200 wide, a canvas of 180 takes 180, while
    // a canvas of 250 takes 200 and stays black to the right.
    if (const ImageCache::Image* normal = image(images.normal))
        ::BitBlt(canvas, 0, 0, std::min(width, normal->width), std::min(height, normal->height), normal->dc, 0, 0,
                 SRCCOPY);
    for (const AreaCopy& copy : copies) {
        const ImageCache::Image* source = image(copy.image == FrameImage::Down ? images.down : images.over);
        // A missing picture costs only its own pieces; the rest of the menu is still drawn.
        if (source == nullptr) continue;
        ::BitBlt(canvas, copy.destX, copy.destY, copy.width, copy.height, source->dc, copy.sourceX, copy.sourceY,
                 SRCCOPY);
    }

    // The font has to be selected before the loop, because the texts are measured with it as well
    // as drawn.
    HGDIOBJ previousFont = font != nullptr ? ::SelectObject(canvas, font) : nullptr;
    ::SetBkMode(canvas, TRANSPARENT);
    for (const FrameText& text : texts) {
        if (text.text.empty()) continue;
        const int length = static_cast<int>(text.text.size());
        SIZE extent{};
        ::GetTextExtentPoint32W(canvas, text.text.c_str(), length, &extent);
        const TextOrigin at = PlaceText(text, extent.cx, extent.cy);
        ::SetTextColor(canvas, RGB(text.colour.r, text.colour.g, text.colour.b));
        ::TextOutW(canvas, at.x, at.y, text.text.c_str(), length);
    }
    // The font belongs to the caller, which deletes it after this call. GDI objects should not be
    // deleted while selected, so it is taken out first, as the bitmap is below.
    if (previousFont != nullptr) ::SelectObject(canvas, previousFont);

    ::BitBlt(target, 0, 0, width, height, canvas, 0, 0, SRCCOPY);
    ::SelectObject(canvas, previousBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(canvas);
}

namespace {

void PaintMenu(HWND hwnd, Program& program, const MenuPaintPlan& plan, const MenuImageNames& names) {
    PAINTSTRUCT ps;
    // BeginPaint also marks the window as painted. Without it and EndPaint, WM_PAINT would keep
    // coming even when nothing could be drawn.
    HDC dc = ::BeginPaint(hwnd, &ps);
    HFONT font = CreateFrameFont(dc, program.skin.dpi, *program.language.Get());
    PaintSkinned(dc, plan.width, plan.height, SkinSetDir(program), {names.normal, names.over, names.down},
                 plan.copies, plan.texts, font, program.skin.scaleNum, program.skin.scaleDen);
    if (font != nullptr) ::DeleteObject(font);
    ::EndPaint(hwnd, &ps);
}

}  // namespace

// ---------------------------------------------------------------------------
// Entry points of the main window.

void OpenFunctionMenu(Program& program, HWND mainWindow, int slot) {
    if (!IsFunctionSlot(slot)) return;
    // An open menu goes first, so every early return below leaves both menu flags at 0.
    DestroyFunctionMenu(program);
    MenuWindows& menus = Menus();
    menus.mainWindow = mainWindow;
    FunctionMenuState& state = program.menu;
    state.menuSlot = slot;
    RECT window{};
    ::GetWindowRect(mainWindow, &window);
    // Places the menu relative to the main window's corner and the button of this slot. It is
    // stored in the shared state because FunctionMenusFollowSkin may replace it while the warning
    // is open.
    const Point at = FirstLevelOrigin(program.skin.mainButtons[static_cast<size_t>(slot)], {window.left, window.top});
    state.menuX = at.x;
    state.menuY = at.y;

    if (WarningNeeded(program, slot)) {
        WarningDlg warning(program);
        // A dialog that cannot be shown (-1) counts as confirmed.
        if (warning.DoModal(mainWindow) == WARNING_CANCEL) return;
    }

    auto first = std::make_unique<CMenuDlg>(program);
    if (!first->Create(mainWindow)) return;
    HWND hwnd = first->GetSafeHwnd();
    // Handed over before the window is shown: painting looks into Menus() and may add a second
    // level there.
    menus.first = std::move(first);
    state.functionMenuOpen = 1;
    // The scale and position are read only now, after the warning, since the skin may have changed
    // while that dialog was open.
    const UINT dpi = static_cast<UINT>(program.skin.dpi);
    ::MoveWindow(hwnd, state.menuX, state.menuY, AtDpi(FIRST_LEVEL_WINDOW_WIDTH, dpi),
                 AtDpi(FIRST_LEVEL_WINDOW_HEIGHT, dpi), TRUE);
    ::ShowWindow(hwnd, SW_SHOWNA);
    menus.first->AnnounceMenuShown();
}

void DestroyFunctionMenu(Program& program) {
    MenuWindows& menus = Menus();
    // The second level is owned by the first and would go with it; taking it
    // down first keeps the flags in step.
    DestroySubMenu(program);
    Retire(menus.first);
    program.menu.functionMenuOpen = 0;
    // A menu that is closing itself from its own handler survives this and is freed by a later
    // call.
    PurgeRetired();
}

void FunctionMenusFollowSkin(Program& program, HWND mainWindow) {
    // The menus are sized for the old skin and are simply closed. An open warning is kept, moved
    // to the button's new place and reshaped.
    DestroyFunctionMenu(program);
    WarningDlg* warning = WarningDlg::Open();
    if (warning == nullptr || !IsFunctionSlot(program.menu.menuSlot)) return;
    RECT window{};
    ::GetWindowRect(mainWindow, &window);
    const Point at = FirstLevelOrigin(program.skin.mainButtons[static_cast<size_t>(program.menu.menuSlot)],
                                      {window.left, window.top});
    program.menu.menuX = at.x;
    program.menu.menuY = at.y;
    warning->Reshape();
}

void HandleCloseMenuRequest(Program& program) {
    // The exchange reads and clears the request in one step, so it is carried out once although
    // both the main window and the second level's release handler ask.
    if (program.menu.closeMenuRequest.exchange(0) != 0) DestroyFunctionMenu(program);
}

HWND FunctionMenuWindow() {
    const auto& first = Menus().first;
    return first ? first->GetSafeHwnd() : nullptr;
}

HWND SubMenuWindow() {
    const auto& sub = Menus().sub;
    return sub ? sub->GetSafeHwnd() : nullptr;
}

IDispatch* FunctionMenuFocus(const Program& program) {
    MenuWindows& menus = Menus();
    // Closing the first level only hides it at first, and a hidden menu must not answer for the
    // focus.
    if (!menus.first || menus.first->GetSafeHwnd() == nullptr || !::IsWindowVisible(menus.first->GetSafeHwnd()))
        return nullptr;
    if (SubMenuHasKeyboard(program)) return menus.sub->AccessibleInterface();
    return menus.first->AccessibleInterface();
}

bool FunctionMenuKey(Program& program, const KeyInput& key) {
    MenuWindows& menus = Menus();
    if (!menus.first || menus.first->GetSafeHwnd() == nullptr) return false;
    CMenuDlg& first = *menus.first;
    CSubMenuDlg* sub = menus.sub && menus.sub->GetSafeHwnd() != nullptr ? menus.sub.get() : nullptr;
    // A copy, which is compared with the window's own value after the decision to see whether the
    // selection moved. The first level's selection lives in program.menu and needs no such step.
    int32_t subHover = sub != nullptr ? sub->hover : HOVER_NONE;
    const int32_t subRows = sub != nullptr ? program.menu.subItemCount : 0;
    const MenuKeyResult r = DecideMenuKey(program.menu, subHover, subRows, key);
    if (!r.handled) return false;
    if (sub != nullptr && sub->hover != subHover) {
        // Both values move together. If lastSubHover stayed behind, the next pointer move would be
        // compared with a row that is no longer selected.
        sub->hover = subHover;
        program.menu.lastSubHover = subHover;
    }
    // Chosen through the windows' own release handlers, so that a choice
    // takes the pointer's path; sent, so the windows may go inside them.
    if (r.chooseFirst) {
        ::SendMessageW(first.GetSafeHwnd(), WM_LBUTTONUP, 0, 0);
        // Returns at once: the release may have closed both levels, so neither first nor sub may
        // be touched after it.
        return true;
    }
    if (r.chooseSub && sub != nullptr) {
        ::SendMessageW(sub->GetSafeHwnd(), WM_LBUTTONUP, 0, 0);
        return true;
    }
    if (r.close) {
        DestroyFunctionMenu(program);
        return true;
    }
    if (r.repaintFirst) first.SelectionMoved();
    if (r.repaintSub && sub != nullptr) {
        sub->SelectionMoved();
        // Leaving the second level puts the focus back on its group row.
        if (subHover == HOVER_NONE) first.SelectionMoved();
    }
    return true;
}

// ---------------------------------------------------------------------------
// First level.

KDX_BEGIN_MESSAGE_MAP(CMenuDlg, CSkinnedPopup)
    KDX_ON_MESSAGE(WM_MOUSEACTIVATE, OnMouseActivate)
    KDX_ON_MESSAGE(WM_ACCESSIBLE_ACTION, OnAccessibleAction)
    KDX_ON_WM_PAINT()
    KDX_ON_WM_ERASEBKGND()
    KDX_ON_WM_MOUSEMOVE()
    KDX_ON_WM_LBUTTONDOWN()
    KDX_ON_WM_LBUTTONUP()
    KDX_ON_WM_CLOSE()
KDX_END_MESSAGE_MAP()

CMenuDlg::CMenuDlg(Program& program) : CSkinnedPopup(IDD_MENU_DIALOG), m_program(program) {
    m_access.name = m_program.language.Text(TextId::AccFunctionMenu);
    m_access.role = ROLE_SYSTEM_MENUPOPUP;
    m_access.children = [this] {
        // The last argument tells the tree whether this level has the keyboard, so a row here and
        // a row of the second level are not both shown as focused.
        return FirstLevelMenuTree(m_program, itemWidth, itemHeight, !SubMenuHasKeyboard(m_program));
    };
    m_access.action = [this](int index) {
        // Rows count from 1, so index 0 is posted as row 1. The result says only that the message
        // was queued, not that the action has been done.
        return ::PostMessageW(m_hWnd, WM_ACCESSIBLE_ACTION, static_cast<WPARAM>(index + 1), 0) != FALSE;
    };
}

LRESULT CMenuDlg::OnAccessibleAction(WPARAM row, LPARAM) {
    FunctionMenuState& state = m_program.menu;
    state.menuHover = static_cast<int32_t>(row);
    // Kept equal to menuHover, so a pointer already on this row does not cause another repaint.
    state.lastMenuHover = state.menuHover;
    // A group opens its second level; a function row is chosen as by a release.
    SelectionMoved();
    if (!IsGroupRow(state.menuHover)) OnLButtonUp(0, POINT{});
    return 0;
}

// Paints at once instead of waiting for the queue. The paint replaces the second level, and only
// after that does SubMenuHasKeyboard give the answer that fits the new row.
void CMenuDlg::SelectionMoved() {
    Invalidate();
    ::UpdateWindow(m_hWnd);
    const int32_t row = m_program.menu.menuHover;
    if (row >= 1 && row != HOVER_NONE && !SubMenuHasKeyboard(m_program))
        NotifyChild(EVENT_OBJECT_FOCUS, m_hWnd, row - 1);
}

MenuGeometry CMenuDlg::Geometry() const {
    // Starts from the fixed parts of the layout; the sizes that depend on the skin were worked out
    // in OnInitDialog and are put in over them.
    MenuGeometry g = FirstLevelGeometry(0, 0);
    g.itemWidth = itemWidth;
    g.itemHeight = itemHeight;
    g.windowHeight = windowHeight;
    return g;
}

BOOL CMenuDlg::OnInitDialog() {
    SetWindowText(FIRST_LEVEL_TITLE);
    int32_t maskWidth = 0, maskHeight = 0;
    // The mask picture gives the menu its size. If it is missing, both values are 0 and
    // FirstLevelGeometry has to do without them.
    SkinImageSize(SkinSetDir(m_program) + L"\\" + FIRST_LEVEL_IMAGES.mask, &maskWidth, &maskHeight,
                  m_program.skin.scaleNum, m_program.skin.scaleDen);
    const MenuGeometry g = FirstLevelGeometry(maskWidth, maskHeight);
    itemWidth = g.itemWidth;
    itemHeight = g.itemHeight;
    windowHeight = g.windowHeight;
    ShapeToRect(m_hWnd, itemWidth, windowHeight);
    // Nothing is selected at first, so the first row the pointer meets counts as a change and is
    // painted.
    m_program.menu.menuHover = HOVER_NONE;
    m_program.menu.lastMenuHover = HOVER_NONE;
    MakeNonActivating(m_hWnd);
    // FALSE: the dialog manager must not give this window the focus, which
    // would activate it.
    return FALSE;
}

void CMenuDlg::OnCancel() {
    // Only hides the window. The object and functionMenuOpen stay until DestroyFunctionMenu, which
    // lets the second level finish its release handler after it has closed this one.
    AnnounceMenuGone();
    ::ShowWindow(m_hWnd, SW_HIDE);
}

void CMenuDlg::OnPaint() {
    FunctionMenuState& state = m_program.menu;
    PaintMenu(m_hWnd, m_program,
              FirstLevelPaint(Geometry(), state.menuHover, state.menuPressed != 0, m_program.skin.functionNames),
              FIRST_LEVEL_IMAGES);
    // Frees second levels retired by earlier repaints, which would otherwise pile up while the
    // pointer travels over the groups. This window is inside its own handler and is not affected.
    PurgeRetired();
    // Every repaint rebuilds the second level: moving onto a row that is no
    // group closes it.
    if (state.subMenuOpen != 0) DestroySubMenu(m_program);
    if (IsGroupRow(state.menuHover)) RebuildSubMenu();
}

void CMenuDlg::RebuildSubMenu() {
    FunctionMenuState& state = m_program.menu;
    auto sub = std::make_unique<CSubMenuDlg>(m_program);
    // Creating the window runs its OnInitDialog, which takes the group from menuHover and fills in
    // subItemCount, used at the end of this function.
    if (!sub->Create(m_hWnd)) return;
    HWND hwnd = sub->GetSafeHwnd();
    // Stored before the window is shown, since its accessible tree asks Menus() which level has
    // the keyboard.
    Menus().sub = std::move(sub);
    state.subMenuOpen = 1;
    RECT mine{};
    ::GetWindowRect(m_hWnd, &mine);
    const Point at =
        SecondLevelOrigin(state.menuHover, {mine.left, mine.top}, itemWidth, itemHeight, MenuMacroCount(m_program));
    const UINT dpi = static_cast<UINT>(m_program.skin.dpi);
    ::MoveWindow(hwnd, at.x, at.y, AtDpi(SECOND_LEVEL_WINDOW_WIDTH, dpi), AtDpi(SECOND_LEVEL_WINDOW_HEIGHT, dpi), TRUE);
    // Not activated, as the first level is not.
    ::ShowWindow(hwnd, SW_SHOWNA);
    // An empty macro group shows nothing.
    if (state.subItemCount > 0) Menus().sub->AnnounceMenuShown();
}

void CMenuDlg::OnMouseMove(UINT, POINT point) {
    FunctionMenuState& state = m_program.menu;
    state.menuHover = MenuRowAt(Geometry(), {point.x, point.y});
    // Repaints only when the row changes. As each repaint rebuilds the second level, repainting on
    // every pointer move within a group row would keep tearing it down.
    if (state.menuHover != state.lastMenuHover) {
        Invalidate();
        state.lastMenuHover = state.menuHover;
    }
}

void CMenuDlg::OnLButtonDown(UINT, POINT) {
    m_program.menu.menuPressed = 1;
    Invalidate();
}

void CMenuDlg::OnLButtonUp(UINT, POINT) {
    FunctionMenuState& state = m_program.menu;
    state.menuPressed = 0;
    Invalidate();
    const std::optional<int32_t> code = FirstLevelChoice(state.menuHover);
    // No code means the row is not a choice in itself; the menu stays open and is merely repainted
    // unpressed.
    if (!code) return;
    ChooseFunction(m_program, state.menuSlot, *code);
    // Retires this very object. It stays valid until the handler returns, because WindowProc is
    // still counted in m_depth.
    DestroyFunctionMenu(m_program);
}

// ---------------------------------------------------------------------------
// Second level.

KDX_BEGIN_MESSAGE_MAP(CSubMenuDlg, CSkinnedPopup)
    KDX_ON_MESSAGE(WM_MOUSEACTIVATE, OnMouseActivate)
    KDX_ON_MESSAGE(WM_ACCESSIBLE_ACTION, OnAccessibleAction)
    KDX_ON_WM_PAINT()
    KDX_ON_WM_ERASEBKGND()
    KDX_ON_WM_MOUSEMOVE()
    KDX_ON_WM_LBUTTONDOWN()
    KDX_ON_WM_LBUTTONUP()
KDX_END_MESSAGE_MAP()

CSubMenuDlg::CSubMenuDlg(Program& program) : CSkinnedPopup(IDD_SUBMENU_DIALOG), m_program(program) {
    m_access.name = m_program.language.Text(TextId::AccFunctionMenu);
    m_access.role = ROLE_SYSTEM_MENUPOPUP;
    m_access.children = [this] {
        return SecondLevelMenuTree(m_program, m_group, m_program.menu.subItemCount, hover, itemWidth, itemHeight,
                                   SubMenuHasKeyboard(m_program));
    };
    m_access.action = [this](int index) {
        return ::PostMessageW(m_hWnd, WM_ACCESSIBLE_ACTION, static_cast<WPARAM>(index + 1), 0) != FALSE;
    };
}

// This level opens nothing further, so a row goes straight to the release handler. It arrives as a
// posted message, after the client's call has returned.
LRESULT CSubMenuDlg::OnAccessibleAction(WPARAM row, LPARAM) {
    hover = static_cast<int32_t>(row);
    m_program.menu.lastSubHover = hover;
    OnLButtonUp(0, POINT{});
    return 0;
}

void CSubMenuDlg::SelectionMoved() {
    Invalidate();
    ::UpdateWindow(m_hWnd);
    if (hover >= 1 && hover != HOVER_NONE) NotifyChild(EVENT_OBJECT_FOCUS, m_hWnd, hover - 1);
}

MenuGeometry CSubMenuDlg::Geometry() const {
    MenuGeometry g;
    g.itemWidth = itemWidth;
    g.itemHeight = itemHeight;
    g.windowHeight = windowHeight;
    // The row count comes from the shared state, set in OnInitDialog, so the hit test and the
    // painting agree on the rows.
    g.rows = m_program.menu.subItemCount;
    return g;
}

BOOL CSubMenuDlg::OnInitDialog() {
    FunctionMenuState& state = m_program.menu;
    // Keeps its own copy of the group, as menuHover follows the pointer and may already name
    // another row before this window is replaced.
    m_group = state.menuHover;
    int32_t maskWidth = 0, maskHeight = 0;
    SkinImageSize(SkinSetDir(m_program) + L"\\" + SECOND_LEVEL_IMAGES.mask, &maskWidth, &maskHeight,
                  m_program.skin.scaleNum, m_program.skin.scaleDen);
    // The count comes before the geometry, whose height depends on it.
    state.subItemCount = SubItemCount(m_group, MenuMacroCount(m_program));
    const MenuGeometry g = SecondLevelGeometry(maskWidth, maskHeight, state.subItemCount);
    itemWidth = g.itemWidth;
    itemHeight = g.itemHeight;
    windowHeight = g.windowHeight;
    ShapeToRect(m_hWnd, itemWidth, windowHeight);
    hover = HOVER_NONE;
    state.lastSubHover = HOVER_NONE;
    // Clears a request left from an earlier menu, which would otherwise close this one at the main
    // window's next paint.
    state.closeMenuRequest = 0;
    pressed = 0;
    MakeNonActivating(m_hWnd);
    return FALSE;
}

void CSubMenuDlg::OnPaint() {
    const std::vector<std::wstring> labels =
        SecondLevelLabels(m_program, m_group, m_program.menu.subItemCount);
    PaintMenu(m_hWnd, m_program, SecondLevelPaint(Geometry(), hover, pressed != 0, labels), SECOND_LEVEL_IMAGES);
}

void CSubMenuDlg::OnMouseMove(UINT, POINT point) {
    hover = MenuRowAt(Geometry(), {point.x, point.y});
    // The last row is kept in the shared state, where FunctionMenuKey updates it too, so pointer
    // and keys work from the same selection.
    if (hover != m_program.menu.lastSubHover) {
        Invalidate();
        m_program.menu.lastSubHover = hover;
    }
}

void CSubMenuDlg::OnLButtonDown(UINT, POINT) {
    pressed = 1;
    Invalidate();
}

void CSubMenuDlg::OnLButtonUp(UINT, POINT) {
    FunctionMenuState& state = m_program.menu;
    pressed = 0;
    const std::optional<int32_t> code = SecondLevelChoice(m_group, hover, state.subItemCount);
    // A release outside the rows chooses nothing and leaves both levels open.
    if (!code) return;
    ChooseFunction(m_program, state.menuSlot, *code);
    // Set before the main window is updated below, because its paint handler is what looks for the
    // request.
    state.closeMenuRequest = 1;
    Invalidate();

    // The first level hides now; the main window's paint takes it down, and
    // this level with it.
    if (HWND first = FunctionMenuWindow()) ::SendMessageW(first, WM_CLOSE, 0, 0);
    HWND main = Menus().mainWindow;
    if (main != nullptr && ::IsWindow(main)) ::UpdateWindow(main);
    // A main window that had nothing to paint has not seen the request.
    HandleCloseMenuRequest(m_program);
    ::Sleep(10);
    // A null handle means the request was carried out and this window has gone; the object itself
    // lasts until WindowProc returns.
    if (m_hWnd == nullptr) return;
    // If a repaint of the first level has meanwhile put another second level in the slot,
    // DestroySubMenu would take down that one, so this window then destroys only itself.
    if (Menus().sub.get() == this)
        DestroySubMenu(m_program);
    else
        DestroyWindow();
}

}  // namespace kdx::win
