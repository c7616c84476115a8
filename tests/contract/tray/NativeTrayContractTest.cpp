#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/FileSystem.h"
#include "core/services/AppPaths.h"
#include "support/TempDataRoot.h"
#include "tracker/NativeTray.h"
#include "tracker/WindowsValues.h"

namespace quorvane {
namespace {

constexpr char ClassName[] = "QvNativeTrayContract";
// The class keeps a pointer to its name for the life of the process.
constexpr char16_t ClassNameUtf16[] = u"QvNativeTrayContract";
constexpr std::uint32_t VkF12 = 0x7B;

struct Received {
    TrayHwnd Hwnd;
    std::uint32_t Message;
    TrayWparam WParam;
    TrayLparam LParam;
    bool operator==(const Received&) const = default;
};

void PrintTo(const Received& received, std::ostream* out) {
    *out << "{" << received.Hwnd << ", " << received.Message << ", " << received.WParam << ", " << received.LParam
         << "}";
}

// One window class for the program: Windows keeps one procedure for it. Each test gets a
// window of its own, destroyed at its end.
class NativeTrayContract : public TempDataRoot {
protected:
    static void SetUpTestSuite() {
        static const WndProc procedure = [](TrayHwnd hwnd, std::uint32_t message, TrayWparam wParam,
                                            TrayLparam lParam) -> TrayLresult {
            // Windows sends messages of its own as the window is made; these are the test's.
            if (message == Wm::Destroy || message >= Wm::User) received_.push_back({hwnd, message, wParam, lParam});
            return NativeTray::DefWindowProc(hwnd, message, wParam, lParam);
        };
        firstRegistration_ = NativeTray::RegisterClassEx(ClassWith(procedure));
        secondRegistration_ = NativeTray::RegisterClassEx(ClassWith(procedure));
    }

    static WNDCLASSEX ClassWith(const WndProc& procedure) {
        WNDCLASSEX windowClass;
        windowClass.cbSize = sizeof(WNDCLASSEX);
        windowClass.lpfnWndProc = &procedure;
        windowClass.hInstance = NativeTray::GetModuleHandle(nullptr);
        windowClass.lpszClassName = ClassNameUtf16;
        return windowClass;
    }

    void SetUp() override {
        TempDataRoot::SetUp();
        received_.clear();
        window_.reset(NewWindow());
        ASSERT_TRUE(static_cast<bool>(window_));
    }

    // The messages the loop finds until the quit, dispatched; the quit's exit code last.
    static std::vector<Received> PumpUntilQuit(std::int32_t& exitCode) {
        std::vector<Received> fetched;
        MSG message;
        std::int32_t result = 0;
        while ((result = NativeTray::GetMessage(&message, 0, 0, 0)) > 0) {
            if (message.message >= Wm::User) {
                fetched.push_back({message.hwnd, message.message, message.wParam, message.lParam});
            }
            NativeTray::DispatchMessage(&message);
        }
        EXPECT_EQ(0, result);
        EXPECT_EQ(Wm::Quit, message.message);
        exitCode = static_cast<std::int32_t>(message.wParam);
        return fetched;
    }

    static TrayHwnd NewWindow() {
        return NativeTray::CreateWindowEx(0, ClassName, "Contract", 0, 0, 0, 0, 0, 0, 0,
                                          NativeTray::GetModuleHandle(nullptr), 0);
    }
    TrayHwnd Window() const { return window_.get(); }

    static inline std::uint16_t firstRegistration_ = 0;
    static inline std::uint16_t secondRegistration_ = 0;
    static inline std::vector<Received> received_;
    UniqueTrayWindow window_;
};

TEST_F(NativeTrayContract, AClassRegistersOnceAndOnlyARegisteredClassMakesAWindow) {
    EXPECT_NE(0u, NativeTray::GetModuleHandle(nullptr));
    EXPECT_NE(0, firstRegistration_);
    EXPECT_EQ(0, secondRegistration_);
    EXPECT_EQ(0u, NativeTray::CreateWindowEx(0, "QvNoSuchClass", "Contract", 0, 0, 0, 0, 0, 0, 0,
                                             NativeTray::GetModuleHandle(nullptr), 0));
}

TEST_F(NativeTrayContract, ASecondRegistrationWithAnotherProcedureFailsAndTheClassKeepsItsFirst) {
    static std::vector<std::uint32_t> toTheOther;
    static const WndProc other = [](TrayHwnd hwnd, std::uint32_t message, TrayWparam wParam,
                                    TrayLparam lParam) -> TrayLresult {
        toTheOther.push_back(message);
        return NativeTray::DefWindowProc(hwnd, message, wParam, lParam);
    };

    EXPECT_EQ(0, NativeTray::RegisterClassEx(ClassWith(other)));

    const TrayHwnd hwnd = window_.release();
    EXPECT_NE(0, NativeTray::DestroyWindow(hwnd));
    EXPECT_EQ((std::vector<Received>{{hwnd, Wm::Destroy, 0, 0}}), received_);
    EXPECT_EQ(std::vector<std::uint32_t>{}, toTheOther);
}

TEST_F(NativeTrayContract, PostedMessagesArriveInOrderBeforeTheQuitAndPeekTakesOnlyItsRange) {
    const TrayHwnd hwnd = Window();
    const std::uint32_t request = Wm::App + 2;
    EXPECT_NE(0, NativeTray::PostMessage(hwnd, Wm::User, 7, -9));
    EXPECT_NE(0, NativeTray::PostMessage(hwnd, request, 0, 0));
    EXPECT_NE(0, NativeTray::PostMessage(hwnd, request, 1, 0));
    EXPECT_NE(0, NativeTray::PostMessage(hwnd, Wm::User + 1, 1, 2));
    NativeTray::PostQuitMessage(3);

    MSG peeked;
    EXPECT_NE(0, NativeTray::PeekMessage(&peeked, hwnd, request, request, 0));
    EXPECT_EQ((Received{hwnd, request, 0, 0}), (Received{peeked.hwnd, peeked.message, peeked.wParam, peeked.lParam}));
    std::vector<Received> taken;
    while (NativeTray::PeekMessage(&peeked, hwnd, request, request, Pm::Remove) != 0) {
        taken.push_back({peeked.hwnd, peeked.message, peeked.wParam, peeked.lParam});
    }
    // The pending quit passes the filter once no request is left.
    EXPECT_EQ((std::vector<Received>{{hwnd, request, 0, 0}, {hwnd, request, 1, 0}, {0, Wm::Quit, 3, 0}}), taken);
    NativeTray::PostQuitMessage(3);

    std::int32_t exitCode = -1;
    const std::vector<Received> fetched = PumpUntilQuit(exitCode);

    const std::vector<Received> expected = {{hwnd, Wm::User, 7, -9}, {hwnd, Wm::User + 1, 1, 2}};
    EXPECT_EQ(expected, fetched);
    EXPECT_EQ(expected, received_) << "each dispatched to the window procedure";
    EXPECT_EQ(3, exitCode);
}

TEST_F(NativeTrayContract, TheDefaultProcedureDestroysAWindowOnCloseAndADestroyedWindowTakesNothing) {
    // The close destroys the window, so the owner lets go of it.
    const TrayHwnd hwnd = window_.release();

    EXPECT_EQ(0, NativeTray::DefWindowProc(hwnd, Wm::Close, 0, 0));

    EXPECT_EQ((std::vector<Received>{{hwnd, Wm::Destroy, 0, 0}}), received_);
    EXPECT_EQ(0, NativeTray::DestroyWindow(hwnd));
    EXPECT_EQ(0, NativeTray::PostMessage(hwnd, Wm::User, 0, 0));
}

TEST_F(NativeTrayContract, DestroyingTheWindowSendsWmDestroyBeforeItReturns) {
    const TrayHwnd hwnd = window_.release();

    EXPECT_NE(0, NativeTray::DestroyWindow(hwnd));

    EXPECT_EQ((std::vector<Received>{{hwnd, Wm::Destroy, 0, 0}}), received_);
}

TEST_F(NativeTrayContract, AHotkeyCombinationHasOneHolderUntilItIsUnregisteredOrItsWindowGoes) {
    const TrayHwnd hwnd = Window();
    const std::uint32_t modifiers = Mod::Control | Mod::Alt | Mod::NoRepeat;

    EXPECT_NE(0, NativeTray::RegisterHotKey(hwnd, 1, modifiers, VkF12));
    EXPECT_EQ(0, NativeTray::RegisterHotKey(hwnd, 2, modifiers, VkF12));
    EXPECT_EQ(0, NativeTray::RegisterHotKey(hwnd, 3, Mod::Control | Mod::Alt, VkF12)) << "no repeat or not";
    EXPECT_NE(0, NativeTray::UnregisterHotKey(hwnd, 1));
    EXPECT_EQ(0, NativeTray::UnregisterHotKey(hwnd, 1));
    EXPECT_NE(0, NativeTray::RegisterHotKey(hwnd, 2, modifiers, VkF12));

    window_.reset();
    window_.reset(NewWindow());
    EXPECT_NE(0, NativeTray::RegisterHotKey(Window(), 2, modifiers, VkF12));
    EXPECT_NE(0, NativeTray::UnregisterHotKey(Window(), 2));
}

TEST_F(NativeTrayContract, APopupMenuTakesItemsUntilItIsDestroyed) {
    const TrayHmenu menu = NativeTray::CreatePopupMenu();
    ASSERT_NE(0u, menu);

    EXPECT_NE(0, NativeTray::AppendMenu(menu, Mf::String, 1, "Città ✓"));
    EXPECT_NE(0, NativeTray::AppendMenu(menu, Mf::Separator, 0, nullptr));
    EXPECT_NE(0, NativeTray::AppendMenu(menu, Mf::Grayed | Mf::Disabled, 2, "B"));
    EXPECT_NE(0, NativeTray::DestroyMenu(menu));
    EXPECT_EQ(0, NativeTray::DestroyMenu(menu));
    EXPECT_EQ(0, NativeTray::AppendMenu(menu, Mf::String, 3, "C"));
}

TEST_F(NativeTrayContract, TheIconIsAddedAndRemovedByItsRecord) {
    NOTIFYICONDATA icon{};
    icon.cbSize = sizeof(NOTIFYICONDATA);
    icon.hWnd = Window();
    icon.uID = 1;
    icon.uFlags = Nif::Message | Nif::Icon | Nif::Tip;
    icon.uCallbackMessage = Wm::App + 1;
    icon.hIcon = NativeTray::LoadIcon(0, IdiApplication);
    icon.szTip[0] = u'Q';

    EXPECT_NE(0u, icon.hIcon);
    EXPECT_NE(0, NativeTray::Shell_NotifyIcon(Nim::Add, &icon));
    EXPECT_NE(0, NativeTray::Shell_NotifyIcon(Nim::Delete, &icon));
}

TEST_F(NativeTrayContract, OnlyAnIconFileLoadsAsAnImage) {
    FileSystem::CreateDirectories(AppPaths::Root());
    const std::string notAnIcon = FileSystem::Join(AppPaths::Root(), "quorvane.ico");
    FileSystem::WriteAllBytes(notAnIcon, "not an icon");
    const std::uint32_t fromFile = Lr::LoadFromFile | Lr::DefaultSize;

    EXPECT_EQ(0u, NativeTray::LoadImage(0, notAnIcon, ImageIcon, 0, 0, fromFile));
    const std::string missing = FileSystem::Join(AppPaths::Root(), "missing.ico");
    EXPECT_EQ(0u, NativeTray::LoadImage(0, missing, ImageIcon, 0, 0, fromFile));
}

}  // namespace
}  // namespace quorvane
