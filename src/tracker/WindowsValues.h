#pragma once

#include <cstdint>

// The Windows message numbers and flag values that pass through NativeTray, grouped by
// their Windows prefix: Wm::Hotkey is WM_HOTKEY, Mf::Separator is MF_SEPARATOR. The
// Windows names themselves are macros of windows.h, which would rewrite these; the Win32
// NativeTray checks every value here against them.
namespace quorvane {

namespace Wm {
inline constexpr std::uint32_t Null = 0x0000;
inline constexpr std::uint32_t Destroy = 0x0002;
inline constexpr std::uint32_t Close = 0x0010;
inline constexpr std::uint32_t Quit = 0x0012;
inline constexpr std::uint32_t ContextMenu = 0x007B;
inline constexpr std::uint32_t DisplayChange = 0x007E;
inline constexpr std::uint32_t Command = 0x0111;
inline constexpr std::uint32_t MouseMove = 0x0200;
inline constexpr std::uint32_t LButtonUp = 0x0202;
inline constexpr std::uint32_t LButtonDblClk = 0x0203;
inline constexpr std::uint32_t RButtonUp = 0x0205;
inline constexpr std::uint32_t Hotkey = 0x0312;
inline constexpr std::uint32_t User = 0x0400;
inline constexpr std::uint32_t App = 0x8000;
}  // namespace Wm

// Shell_NotifyIcon's messages and the record's flags.
namespace Nim {
inline constexpr std::uint32_t Add = 0;
inline constexpr std::uint32_t Modify = 1;
inline constexpr std::uint32_t Delete = 2;
}  // namespace Nim

namespace Nif {
inline constexpr std::uint32_t Message = 0x1;
inline constexpr std::uint32_t Icon = 0x2;
inline constexpr std::uint32_t Tip = 0x4;
}  // namespace Nif

// AppendMenu's and TrackPopupMenu's flags.
namespace Mf {
inline constexpr std::uint32_t String = 0x0000;
inline constexpr std::uint32_t Grayed = 0x0001;
inline constexpr std::uint32_t Disabled = 0x0002;
inline constexpr std::uint32_t Separator = 0x0800;
}  // namespace Mf

namespace Tpm {
inline constexpr std::uint32_t RightButton = 0x0002;
inline constexpr std::uint32_t ReturnCmd = 0x0100;
}  // namespace Tpm

// RegisterHotKey's modifiers.
namespace Mod {
inline constexpr std::uint32_t Alt = 0x0001;
inline constexpr std::uint32_t Control = 0x0002;
inline constexpr std::uint32_t NoRepeat = 0x4000;
}  // namespace Mod

namespace Pm {
inline constexpr std::uint32_t Remove = 0x0001;
}  // namespace Pm

// LoadImage's type and flags, and LoadIcon's id of the system's application icon.
namespace Lr {
inline constexpr std::uint32_t LoadFromFile = 0x0010;
inline constexpr std::uint32_t DefaultSize = 0x0040;
}  // namespace Lr

inline constexpr std::uint32_t ImageIcon = 1;
inline constexpr std::uintptr_t IdiApplication = 32512;

}  // namespace quorvane
