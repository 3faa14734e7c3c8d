#pragma once
// The skin picture each object kind is drawn with, in kind order; the low 16 bits are
// the resource id in the skin's picture module.
#include <array>
#include <cstdint>

namespace editor {

inline constexpr std::array<std::int32_t, 16> KindPictureIds = {
    149,  // Avatar
    83,   // Birthday Baloon
    86,   // XStatusPic
    86,   // Status
    185,  // StatusPic
    90,   // Event
    86,   // NickName
    175,  // PhoneCall
    86,   // ClientTypeIcon
    86,   // SubContactCounter
    79,   // AutorizIcon
    80,   // VisInvisIgnoreListIcons
    86,   // Additional Icons
    86,   // SubContactsArea
    86,   // PluginsOverlayArea
    234,  // VideoCall
};

// Stands in for every id a module lacks.
inline constexpr std::uint16_t FallbackPictureId = 86;
// The preview's background tile.
inline constexpr std::uint16_t BackgroundPictureId = 125;

}  // namespace editor
