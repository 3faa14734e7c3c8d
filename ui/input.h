#pragma once
// Mouse buttons and the shift state that mouse and key events carry.
#include <cstdint>

namespace ui {

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// A set of Shift, Alt, Ctrl, Left, Right, Middle and Double (the second press of a
// double click). Handlers compare whole sets: {ssLeft} is not {ssLeft, ssCtrl}.
class TShiftState {
 public:
  constexpr TShiftState() = default;
  constexpr bool Contains(TShiftState s) const { return (bits_ & s.bits_) == s.bits_ && s.bits_ != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TShiftState operator|(TShiftState s) const {
    return TShiftState(static_cast<std::uint8_t>(bits_ | s.bits_));
  }
  constexpr bool operator==(const TShiftState&) const = default;
  constexpr std::uint8_t Bits() const { return bits_; }
  static constexpr TShiftState FromBits(std::uint8_t bits) { return TShiftState(bits); }

 private:
  constexpr explicit TShiftState(std::uint8_t bits) : bits_(bits) {}
  std::uint8_t bits_ = 0;
};

inline constexpr TShiftState ssShift = TShiftState::FromBits(1);
inline constexpr TShiftState ssAlt = TShiftState::FromBits(2);
inline constexpr TShiftState ssCtrl = TShiftState::FromBits(4);
inline constexpr TShiftState ssLeft = TShiftState::FromBits(8);
inline constexpr TShiftState ssRight = TShiftState::FromBits(16);
inline constexpr TShiftState ssMiddle = TShiftState::FromBits(32);
inline constexpr TShiftState ssDouble = TShiftState::FromBits(64);

}  // namespace ui
