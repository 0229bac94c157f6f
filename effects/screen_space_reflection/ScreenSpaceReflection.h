#pragma once
// The screen-space reflections' settings, blended per camera by the volume system. The
// reflection feature reads the stack's copy for each camera, adds its passes only while
// IsActive() holds, and hands the copy to its back-face and reflection passes.
//
// Two algorithms: Approximation takes one frame's reflections from the camera colour (with an
// optional mip chain for rough surfaces); PBRAccumulation traces a hit texture at reduced size
// and accumulates the result over frames with a history texture (`accumFactor`).
//
// Override flags at construction: on for `state`, `algorithm`, `Intensity`, `minSmoothness`,
// `fadeSmoothness`, `edgeFade` and `thickness`; off for `thicknessMode`, `quality`, `maxStep` and
// `accumFactor`. So a profile that merely adds this component switches the reflections off
// (`state` Disabled, overridden); it must set `state` to Enabled to show them.

#include "engine/render/volume/VolumeComponent.h"

#include <array>
#include <optional>

namespace effects {

// The enums live outside the class so that their document names exist before the parameter
// classes (a nested enum cannot be named before its class is complete); the class re-exports
// them under its own name. Editor labels differ from the names in two places: PBRAccumulation
// reads "PBR Accumulation", ComputeBackface reads "Automatic".
namespace screen_space_reflection {
enum class State : int { Disabled = 0, Enabled = 1 };
// Approximation: rays in fixed directions. PBRAccumulation: rays in random directions,
// accumulated over frames.
enum class Algorithm : int { Approximation = 0, PBRAccumulation = 1 };
// Constant: one thickness for every object. ComputeBackface: thickness from the rendered back
// faces, with `thickness` as the fallback.
enum class ThicknessMode : int { Constant = 0, ComputeBackface = 1 };
// Ray steps: Low 16, Medium 32, High 64, Custom `maxStep`.
enum class Quality : int { Low = 0, Medium = 1, High = 2, Custom = 3 };
}  // namespace screen_space_reflection

}  // namespace effects

namespace engine {
template <> struct EnumNames<effects::screen_space_reflection::State> {
  static constexpr std::array names{"Disabled", "Enabled"};
};
template <> struct EnumNames<effects::screen_space_reflection::Algorithm> {
  static constexpr std::array names{"Approximation", "PBRAccumulation"};
};
template <> struct EnumNames<effects::screen_space_reflection::ThicknessMode> {
  static constexpr std::array names{"Constant", "ComputeBackface"};
};
template <> struct EnumNames<effects::screen_space_reflection::Quality> {
  static constexpr std::array names{"Low", "Medium", "High", "Custom"};
};
}  // namespace engine

namespace effects {

class SSRStateParameter : public engine::EnumParameter<screen_space_reflection::State> {
 public:
  SSRStateParameter(screen_space_reflection::State value, bool overrideState) : EnumParameter(value, overrideState) {}
};
class SSRAlgorithmParameter : public engine::EnumParameter<screen_space_reflection::Algorithm> {
 public:
  SSRAlgorithmParameter(screen_space_reflection::Algorithm value, bool overrideState)
      : EnumParameter(value, overrideState) {}
};
class SSRThicknessParameter : public engine::EnumParameter<screen_space_reflection::ThicknessMode> {
 public:
  SSRThicknessParameter(screen_space_reflection::ThicknessMode value, bool overrideState)
      : EnumParameter(value, overrideState) {}
};
class SSRQualityParameter : public engine::EnumParameter<screen_space_reflection::Quality> {
 public:
  SSRQualityParameter(screen_space_reflection::Quality value, bool overrideState)
      : EnumParameter(value, overrideState) {}
};

class ScreenSpaceReflection : public engine::VolumeComponent {
 public:
  using State = screen_space_reflection::State;
  using Algorithm = screen_space_reflection::Algorithm;
  using ThicknessMode = screen_space_reflection::ThicknessMode;
  using Quality = screen_space_reflection::Quality;

  // Parameters in declaration order (the order of hashes and documents).
  SSRStateParameter state{State::Disabled, true};
  SSRAlgorithmParameter algorithm{Algorithm::Approximation, true};
  engine::ClampedFloatParameter Intensity{1.0f, 0.0f, 30.0f, true};     // reflection strength
  // Surfaces below this smoothness reflect nothing; reflections fade in up to `fadeSmoothness`.
  engine::ClampedFloatParameter minSmoothness{0.0f, 0.0f, 1.0f, true};
  engine::ClampedFloatParameter fadeSmoothness{1.0f, 0.0f, 1.0f, true};
  // Fraction of the screen near its edges over which reflections fade out.
  engine::ClampedFloatParameter edgeFade{0.0f, 0.0f, 1.0f, true};
  SSRThicknessParameter thicknessMode{ThicknessMode::Constant, false};
  engine::ClampedFloatParameter thickness{0.25f, 0.0f, 1.0f, true};  // assumed depth of objects
  SSRQualityParameter quality{Quality::Low, false};
  engine::ClampedIntParameter maxStep{16, 4, 128, false};  // ray steps of the Custom quality
  // PBRAccumulation: weight of the history (0 draws before post-processing, without history).
  engine::ClampedFloatParameter accumFactor{0.75f, 0.0f, 1.0f, false};

  ScreenSpaceReflection();

  // `state` is Enabled and the device draws into more than 2 render targets at once (the
  // G-buffer pass writes three). The component's active switch is not consulted: the stack's
  // instances keep it on, and a profile's switch already decides whether it blends.
  bool IsActive() const;
  bool is_active() const override { return IsActive(); }
  bool IsTileCompatible() const { return false; }
  bool is_tile_compatible() const override { return IsTileCompatible(); }

  // How many colour targets the device can draw at once, as IsActive sees it: the injected
  // count when one is set, else the current GPU device's draw-buffer limit, else 0 (no device,
  // logged once: the reflections stay off).
  static int supported_render_target_count();
  // Replaces the device's answer (tests, tools without a device); std::nullopt asks the device
  // again. Process-wide.
  static void override_supported_render_target_count(std::optional<int> count);
};

// Registers ScreenSpaceReflection with the volume component registry ("ScreenSpaceReflection",
// menu path "Lighting/Screen Space Reflection (Qorv)"), so every camera's stack holds one and the
// feature always finds it. Calling again does nothing.
void register_screen_space_reflection_settings();

}  // namespace effects
