// The window's icon as the window manager sees it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/device.h"
#include "tests/support/xvfb.h"

// Last: Xlib's macros would clash with the test framework's names.
#include <SDL.h>
#include <SDL_syswm.h>

namespace {

// A real window on the virtual X server, with the audio driver that needs no device.
class WindowIcon : public XvfbTest {
protected:
    static void SetUpTestSuite()
    {
        XvfbTest::SetUpTestSuite();
        if (!display.empty()) {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
    }
};

// The window manager gets the game's icon: the 64x64 picture of bricks, its
// ground clear, as the window's _NET_WM_ICON (width, height, then ARGB).
TEST_F(WindowIcon, CarriesTheGamesBricks)
{
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(SCREEN_DEVICE.open());
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 64 && window == nullptr; id++) {
        window = SDL_GetWindowFromID(id);
    }
    ASSERT_NE(window, nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE);
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    const Atom icon_atom = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display, info.info.x11.window, icon_atom, 0, 1 << 20, False, AnyPropertyType, &type,
                                 &format, &count, &left, &data),
              Success);
    std::vector<unsigned long> icon;
    if (data != nullptr) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        icon.assign(longs, longs + count);
        XFree(data);
    }
    SCREEN_DEVICE.close();
    ASSERT_EQ(icon.size(), 2u + 64 * 64) << "no icon of 64x64 on the window";
    EXPECT_EQ(icon[0], 64u);
    EXPECT_EQ(icon[1], 64u);
    int clear = 0;
    int bricks = 0;
    for (size_t i = 2; i < icon.size(); i++) {
        const unsigned long alpha = (icon[i] >> 24) & 0xFF;
        clear += alpha == 0 ? 1 : 0;
        bricks += alpha == 0xFF ? 1 : 0;
    }
    EXPECT_GT(clear, 0) << "the icon's ground is not clear";
    EXPECT_GT(bricks, 64 * 64 / 8) << "the icon holds almost no bricks";
}

}
