#pragma once
// Icon groups from icon files: an .ico file becomes one RT_GROUP_ICON resource under the
// caller's name and one RT_ICON resource per image under numbered names chosen here
// (from 50 up, or the ids of the group it replaces).
#include <cstdint>
#include <span>

#include "builder/resupdate/res_update.h"

namespace resupdate {

inline constexpr std::uint32_t kRtIcon = 3;
inline constexpr std::uint32_t kRtGroupIcon = 14;
inline constexpr std::uint16_t kFirstIconId = 50;

// 0, or the Win32 code of what failed: the icon file could not be opened or read
// (its code), is no well-formed icon file (kErrorInvalidData), no icon id is left
// (kErrorNoMoreItems), or storing an image or the group failed.
std::int32_t LoadIconGroupFromFile(TResUpdateHandle* Handle, const wchar_t* ResName, std::uint16_t Language,
                                   const wchar_t* FileName);
// The same for an icon file its caller has read: the codes of a file that cannot be
// read do not arise.
std::int32_t LoadIconGroupFromBytes(TResUpdateHandle* Handle, const wchar_t* ResName, std::uint16_t Language,
                                    std::span<const std::uint8_t> IconFile);
// kResTrue when the group exists; Buffer as GetResourceEntry gives it.
ResBool GetIconGroup(TResUpdateHandle* Handle, const wchar_t* ResName, std::uint16_t Language,
                     const void** Buffer);
// Removes the group and the images it lists; kResTrue also when there is no group.
ResBool DeleteIconGroup(TResUpdateHandle* Handle, const wchar_t* ResName, std::uint16_t Language);

}  // namespace resupdate
