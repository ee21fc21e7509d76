/*
 * Paints the main window from decoded skin images through an off-screen canvas, and shapes the
 * window from the skin's mask. DecodeAhead may start the decoding early; ShapeWindow takes the
 * mask from it, or decodes it on the spot, and stores the mask size that Paint draws at. For each
 * frame DrawFrame composes a plan from a snapshot of the program and has DrawFramePlan carry it
 * out, then copies the canvas to the target. Canvas and font are made on demand, so dropping them
 * costs only time at the next frame.
 */
#include "ui/win32/main_renderer.h"

#include "base/program.h"
#include "ui/frame.h"
#include "ui/page_state.h"
#include "ui/skin/skin_scale.h"
#include "ui/skin/win32/mask_region.h"
#include "ui/win32/image_cache.h"
#include "ui/win32/image_prefetch.h"
#include "ui/win32/language_fonts.h"

namespace kdx::win {

namespace {

// The three looks depend on the page, while the knob and the previews are the same files on each
// page. A value outside the enumeration falls back to the normal look.
const wchar_t* ImageName(FrameImage image, const PageImageNames& page) {
    switch (image) {
        case FrameImage::Normal: return page.normal;
        case FrameImage::Over: return page.over;
        case FrameImage::Down: return page.down;
        case FrameImage::Knob: return KNOB_IMAGE;
        case FrameImage::PreviewBlue: return PREVIEW_BLUE_IMAGE;
        case FrameImage::PreviewGray: return PREVIEW_GRAY_IMAGE;
    }
    return page.normal;
}

// An off-screen surface kept across frames, rebuilt only when the size changes.
class Canvas {
public:
    ~Canvas() { Release(); }
    bool Held() const { return m_dc != nullptr; }
    // A kept canvas still shows the last frame, so the caller must paint over all of it. Null
    // means the surface could not be made and nothing is held.
    HDC Prepare(HDC reference, int width, int height) {
        if (m_dc != nullptr && width == m_width && height == m_height) return m_dc;
        Release();
        m_dc = ::CreateCompatibleDC(reference);
        // Made from the reference DC, not from m_dc: a new memory DC holds a monochrome bitmap,
        // and a bitmap compatible with it would be monochrome too. Sides of zero or less become 1.
        m_bitmap = ::CreateCompatibleBitmap(reference, width > 0 ? width : 1, height > 0 ? height : 1);
        if (m_dc == nullptr || m_bitmap == nullptr) {
            Release();
            return nullptr;
        }
        m_previous = ::SelectObject(m_dc, m_bitmap);
        m_width = width;
        m_height = height;
        return m_dc;
    }

    // The earlier bitmap is selected back first, since GDI does not delete a bitmap that is still
    // selected into a DC. The handles are cleared, so a second call does nothing.
    void Release() {
        if (m_dc != nullptr) {
            ::SelectObject(m_dc, m_previous);
            ::DeleteDC(m_dc);
        }
        if (m_bitmap != nullptr) ::DeleteObject(m_bitmap);
        m_dc = nullptr;
        m_bitmap = nullptr;
    }
    HDC m_dc = nullptr;
private:
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    int m_width = 0, m_height = 0;
};

}  // namespace

std::wstring SkinSetDir(const Program& program) {
    return program.skin.setDir.empty() ? program.paths.skinsDir : program.skin.setDir;
}

HFONT CreateFrameFont(HDC dc, int dpi, const Language& language) {
    return CreateLanguageFont(language, LanguageFace::Window, dpi > 0 ? dpi : ::GetDeviceCaps(dc, LOGPIXELSY));
}

void DrawFramePlan(HDC canvas, int width, int height, const FramePlan& plan, const std::wstring& skinsDir,
                   ImageCache& images, HFONT font, int32_t num, int32_t den) {
    const PageImageNames names = PageImagesOf(plan.page);
    // Path, scale and shift together name a picture. DecodeAhead must build its requests with the
    // same values, or what it decoded will not be found here.
    const auto image = [&](FrameImage which) -> const ImageCache::Image& {
        // The knob is drawn a fixed 7 pixels right of its stop at every scale.
        const int32_t shift = which == FrameImage::Knob ? KNOB_OFFSET_X : 0;
        return images.Get(skinsDir + L"\\" + ImageName(which, names), num, den, shift);
    };

    // The bottom layer comes first and covers the whole canvas, which wipes the last frame. With
    // an image 380 wide on a canvas of 400, the strip from 380 to 400 is blackened separately
    // below.
    const ImageCache::Image& normal = image(FrameImage::Normal);
    if (normal.dc != nullptr)
        ::BitBlt(canvas, 0, 0, width, height, normal.dc, 0, 0, SRCCOPY);
    else
        ::PatBlt(canvas, 0, 0, width, height, BLACKNESS);
    // Parts of a canvas larger than its image stay black, not stale.
    if (normal.dc != nullptr && (normal.width < width || normal.height < height)) {
        ::PatBlt(canvas, normal.width, 0, width - normal.width, height, BLACKNESS);
        ::PatBlt(canvas, 0, normal.height, width, height - normal.height, BLACKNESS);
    }

    // Copied in the plan's order, so a later copy covers an earlier one where they overlap. A
    // missing image leaves what lies beneath it visible.
    for (const AreaCopy& copy : plan.copies) {
        const ImageCache::Image& source = image(copy.image);
        if (source.dc == nullptr) continue;
        ::BitBlt(canvas, copy.destX, copy.destY, copy.width, copy.height, source.dc, copy.sourceX, copy.sourceY,
                 SRCCOPY);
    }

    // The previous font is put back after the texts; otherwise the font would still be selected
    // into the canvas when its owner deletes it.
    HGDIOBJ previousFont = ::SelectObject(canvas, font);
    ::SetBkMode(canvas, TRANSPARENT);
    for (const FrameText& text : plan.texts) {
        if (text.text.empty()) continue;
        SIZE extent{};
        const int length = static_cast<int>(text.text.size());
        ::GetTextExtentPoint32W(canvas, text.text.c_str(), length, &extent);
        // The origin depends on the text's measured size, so the extent has to be taken with the
        // final font already selected.
        const TextOrigin at = PlaceText(text, extent.cx, extent.cy);
        ::SetTextColor(canvas, RGB(text.colour.r, text.colour.g, text.colour.b));
        ::TextOutW(canvas, at.x, at.y, text.text.c_str(), length);
    }
    ::SelectObject(canvas, previousFont);

    if (plan.focusRing) {
        const Rect& r = *plan.focusRing;
        const Colour& colour = plan.focusRingColour;
        HBRUSH ring = ::CreateSolidBrush(RGB(colour.r, colour.g, colour.b));
        if (ring != nullptr) {
            // A thick ring is made of one-pixel frames, each a pixel further in: a width of 2 on
            // left 10, right 30 draws 10 to 30 and then 11 to 29. Frames that have shrunk to
            // nothing are skipped.
            for (int inset = 0; inset < plan.focusRingWidth; ++inset) {
                const RECT edge{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
                if (edge.right > edge.left && edge.bottom > edge.top) ::FrameRect(canvas, &edge, ring);
            }
            ::DeleteObject(ring);
        }
    }
}

struct MainRenderer::Impl {
    Program& program;
    HRGN repaintRegion = nullptr;
    // Declared before the image cache, which holds a plain pointer to it: members are destroyed in
    // reverse order, so the cache goes first.
    std::unique_ptr<ImagePrefetch> prefetch;
    ImageCache images;
    Canvas canvas;
    HFONT font = nullptr;
    // The page of the last frame drawn; -1 matches no page, so the next frame starts by clearing
    // the cache.
    int lastPage = -1;

    ~Impl() {
        if (repaintRegion != nullptr) ::DeleteObject(repaintRegion);
        if (font != nullptr) ::DeleteObject(font);
    }
};

MainRenderer::MainRenderer(Program& program) : m_impl(new Impl{program}) {}

MainRenderer::~MainRenderer() = default;

void MainRenderer::DecodeAhead(const std::wstring& setDir, int32_t num, int32_t den) {
    // The mask heads the list because ShapeWindow needs it before anything is painted, and
    // requests are decoded in order.
    std::vector<ImagePrefetch::Request> requests = {{setDir + L"\\" + MAIN_MASK_IMAGE, num, den, 0, true}};
    // The first frame's (the main page without a hover: its normal and down
    // looks and the knob), then the look the first hover needs.
    const PageImageNames page = PageImagesOf(PAGE_MAIN);
    // The knob is told apart by its pointer, not by its text. Its shift has to equal the one
    // DrawFramePlan asks for.
    for (const wchar_t* name : {page.normal, page.down, KNOB_IMAGE, page.over})
        requests.push_back({setDir + L"\\" + name, num, den, name == KNOB_IMAGE ? KNOB_OFFSET_X : 0, false});
    // Replacing an earlier run waits for the decoding it has under way.
    DropDecodedAhead();
    m_impl->prefetch = std::make_unique<ImagePrefetch>(std::move(requests));
    m_impl->images.DecodeAheadIn(m_impl->prefetch.get());
}

void MainRenderer::DropDecodedAhead() {
    // The cache lets go of the pointer before the object behind it is destroyed.
    m_impl->images.DecodeAheadIn(nullptr);
    m_impl->prefetch.reset();
}

void MainRenderer::ShapeWindow(HWND hwnd) {
    SkinTables& skin = m_impl->program.skin;
    const std::wstring maskPath = SkinSetDir(m_impl->program) + L"\\" + MAIN_MASK_IMAGE;
    std::optional<DecodedMask> mask;
    // This waits if the mask is still being decoded. Nothing comes back when another path or scale
    // was requested or the mask was already taken, and then it is decoded here.
    if (m_impl->prefetch) mask = m_impl->prefetch->TakeMask(maskPath, skin.scaleNum, skin.scaleDen);
    if (!mask) mask = DecodeMask(maskPath, skin.scaleNum, skin.scaleDen);
    int width = mask->width, height = mask->height;
    HRGN shape = mask->decoded ? RegionFromRuns(mask->runs, width, height) : nullptr;
    HRGN repaint = nullptr;
    if (shape != nullptr) {
        // A copy of our own, made before SetWindowRgn takes the shape: after that call succeeds,
        // the handle is no longer ours to use or delete.
        repaint = ::CreateRectRgn(0, 0, 0, 0);
        ::CombineRgn(repaint, shape, nullptr, RGN_COPY);
        // The window is the mask's size in pixels, whatever the template's
        // dialog units came to.
        ::SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The system owns the region once it is set.
        if (::SetWindowRgn(hwnd, shape, TRUE) == 0) ::DeleteObject(shape);
    } else {
        RECT client{};
        ::GetClientRect(hwnd, &client);
        width = client.right;
        height = client.bottom;
        repaint = ::CreateRectRgn(0, 0, width, height);
    }
    // Paint takes these as the size of the frame; while they are zero it uses the client area
    // instead.
    skin.maskWidth = width;
    skin.maskHeight = height;
    // The advanced page's child controls paint themselves; countEditRect is
    // left in, as the page has always done.
    for (const Rect& r : {skin.nameEditRect, skin.eventListRect, skin.macroListRect, skin.fixedDelayEditRect,
                          skin.variationEditRect}) {
        // XOR removes a rectangle only where the region already covers it, so these must lie
        // inside the region and apart from each other. An empty rectangle, for a box the skin does
        // not place, changes nothing.
        HRGN cut = ::CreateRectRgn(r.left, r.top, r.right, r.bottom);
        ::CombineRgn(repaint, repaint, cut, RGN_XOR);
        ::DeleteObject(cut);
    }
    if (m_impl->repaintRegion != nullptr) ::DeleteObject(m_impl->repaintRegion);
    m_impl->repaintRegion = repaint;
}

// The renderer keeps ownership, and the next ShapeWindow deletes the region: ask again rather than
// store the handle. It is null before the first ShapeWindow.
HRGN MainRenderer::RepaintRegion() const { return m_impl->repaintRegion; }

void MainRenderer::Reload(HWND hwnd) {
    // Pictures decoded ahead were made for the old scale, so they go before ShapeWindow looks for
    // a mask.
    DropDecodedAhead();
    m_impl->images.Clear();
    if (m_impl->font != nullptr) ::DeleteObject(m_impl->font);
    m_impl->font = nullptr;
    ShapeWindow(hwnd);
}

void MainRenderer::LanguageChanged() {
    if (m_impl->font != nullptr) ::DeleteObject(m_impl->font);
    // Null is what makes DrawFrame create the font anew; images and canvas do not depend on the
    // language and stay.
    m_impl->font = nullptr;
}

void MainRenderer::ReleaseWhileHidden() {
    DropDecodedAhead();
    m_impl->images.Clear();
    m_impl->lastPage = -1;
    m_impl->canvas.Release();
    if (m_impl->font != nullptr) ::DeleteObject(m_impl->font);
    m_impl->font = nullptr;
}

size_t MainRenderer::ImageBytes() const { return m_impl->images.PixelBytes(); }

// True while either is held, hence false only when both are gone.
bool MainRenderer::HoldsCanvas() const { return m_impl->canvas.Held() || m_impl->font != nullptr; }

void MainRenderer::DrawFrame(HDC target, int width, int height) {
    HDC canvas = m_impl->canvas.Prepare(target, width, height);
    if (canvas == nullptr) return;
    const SkinTables& skin = m_impl->program.skin;
    // Made before the plan is drawn and kept for later frames until a change of language or scale,
    // or hiding, drops it.
    if (m_impl->font == nullptr) m_impl->font = CreateFrameFont(target, skin.dpi, *m_impl->program.language.Get());
    const FramePlan plan = ComposeFrame(TakeFrameSnapshot(m_impl->program));
    // Only the page shown keeps its images decoded: at 200 % one page's
    // three looks alone are 23 MB.
    if (plan.page != m_impl->lastPage) m_impl->images.Clear();
    m_impl->lastPage = plan.page;
    DrawFramePlan(canvas, width, height, plan, SkinSetDir(m_impl->program), m_impl->images, m_impl->font,
                  skin.scaleNum, skin.scaleDen);
    ::BitBlt(target, 0, 0, width, height, canvas, 0, 0, SRCCOPY);
}

void MainRenderer::Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    // A minimised window shows its icon, centred with halves rounded up: a client width of 35 and
    // an icon of 32 give x = 2.
    if (::IsIconic(hwnd)) {
        HICON icon = reinterpret_cast<HICON>(::SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
        if (icon != nullptr) {
            const int x = (client.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
            const int y = (client.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
            ::DrawIcon(dc, x, y, icon);
        }
    } else {
        const SkinTables& skin = m_impl->program.skin;
        // Before the window is shaped there is no mask size yet: fill the client area.
        const bool shaped = skin.maskWidth > 0 && skin.maskHeight > 0;
        DrawFrame(dc, shaped ? skin.maskWidth : client.right, shaped ? skin.maskHeight : client.bottom);
    }
    ::EndPaint(hwnd, &ps);
}

}  // namespace kdx::win
