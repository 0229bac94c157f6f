#pragma once
// Small value types and enumerations shared by the UI toolkit: rectangles, text anchors, image
// types and fill methods, slider directions, canvas scale modes and event-trigger kinds. Every
// enum here has file names (EnumNames) so scene documents can write them by name.

#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

#include <array>

namespace engine {

// An axis-aligned rectangle: x, y is the bottom-left corner (y grows upward).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

// Where text sits inside its rectangle.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
template <> struct EnumNames<TextAnchor> {
  static constexpr std::array names{"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                    "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
};

// Wrap: lines break at word boundaries to fit the width. Overflow: lines run past the edge.
enum class HorizontalWrapMode { Wrap, Overflow };
template <> struct EnumNames<HorizontalWrapMode> { static constexpr std::array names{"Wrap", "Overflow"}; };
// Truncate: lines that do not fit the height entirely are dropped. Overflow: all lines draw.
enum class VerticalWrapMode { Truncate, Overflow };
template <> struct EnumNames<VerticalWrapMode> { static constexpr std::array names{"Truncate", "Overflow"}; };

// Simple: the sprite stretched over the rect. Sliced: nine-slice with the sprite's border.
// Tiled: the sprite repeated at its own size. Filled: part of the sprite, by fill method/amount.
enum class ImageType { Simple, Sliced, Tiled, Filled };
template <> struct EnumNames<ImageType> { static constexpr std::array names{"Simple", "Sliced", "Tiled", "Filled"}; };

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
template <> struct EnumNames<FillMethod> {
  static constexpr std::array names{"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
};

// Values of Image::fill_origin; the meaning depends on the fill method.
namespace fill_origin {
enum Horizontal { Left = 0, Right = 1 };
enum Vertical { Bottom = 0, Top = 1 };
enum Radial90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
// The edge a half-circle fill grows from (its centre is that edge's midpoint).
enum Radial180 { Bottom180 = 0, Left180 = 1, Top180 = 2, Right180 = 3 };
// The direction from the centre where a full-circle fill starts.
enum Radial360 { Bottom360 = 0, Right360 = 1, Top360 = 2, Left360 = 3 };
}  // namespace fill_origin

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <> struct EnumNames<SliderDirection> {
  static constexpr std::array names{"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
};

// ConstantPixelSize: one canvas unit is scale_factor pixels. ScaleWithScreenSize: the canvas is
// scaled so the reference resolution fits the screen, blending width and height matches.
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
template <> struct EnumNames<CanvasScaleMode> {
  static constexpr std::array names{"ConstantPixelSize", "ScaleWithScreenSize"};
};

// The pointer events an EventTrigger entry can listen to.
enum class EventTriggerType { PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };
template <> struct EnumNames<EventTriggerType> {
  static constexpr std::array names{"PointerDown", "PointerUp", "PointerClick", "BeginDrag", "Drag", "EndDrag"};
};

}  // namespace engine
