#pragma once
// Which sky is drawn, how the sky's ambient light is kept up to date, and where the planet lies.
// Blended per camera by the volume system; the sky feature and its passes read the stack's copy
// every frame. Planet space is relative to the planet centre, in metres; only `planetRadius` and
// `planetCenter` are given in kilometres, because artists think of planets in kilometres.

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/volume/VolumeComponent.h"

#include <array>

namespace effects {

// The enums live outside the class so that their document names can be declared before the
// parameter classes that read and write them (a nested enum cannot be named before its class is
// complete); the class re-exports them under its own name.
namespace visual_environment {
// Stored in the int parameter `skyType`; any other value selects neither sky.
enum class SkyType : int { PhysicallyBased = 4, Custom = 5 };
enum class SkyAmbientMode : int { Static = 0, Dynamic = 1 };
enum class RenderingSpace : int { Camera = 0, World = 1 };
enum class PlanetMode : int { Automatic = 0, Manual = 1 };
}  // namespace visual_environment

}  // namespace effects

namespace engine {
template <> struct EnumNames<effects::visual_environment::SkyAmbientMode> {
  static constexpr std::array names{"Static", "Dynamic"};
};
template <> struct EnumNames<effects::visual_environment::RenderingSpace> {
  static constexpr std::array names{"Camera", "World"};
};
template <> struct EnumNames<effects::visual_environment::PlanetMode> {
  static constexpr std::array names{"Automatic", "Manual"};
};
}  // namespace engine

namespace effects {

class VisualEnvironment : public engine::VolumeComponent {
 public:
  using SkyType = visual_environment::SkyType;
  using SkyAmbientMode = visual_environment::SkyAmbientMode;
  using RenderingSpace = visual_environment::RenderingSpace;
  using PlanetMode = visual_environment::PlanetMode;

  class SkyAmbientModeParameter : public engine::EnumParameter<SkyAmbientMode> {
   public:
    SkyAmbientModeParameter(SkyAmbientMode value, bool overrideState) : EnumParameter(value, overrideState) {}
  };
  class RenderingSpaceParameter : public engine::EnumParameter<RenderingSpace> {
   public:
    RenderingSpaceParameter(RenderingSpace value, bool overrideState) : EnumParameter(value, overrideState) {}
  };
  class PlanetModeParameter : public engine::EnumParameter<PlanetMode> {
   public:
    PlanetModeParameter(PlanetMode value, bool overrideState) : EnumParameter(value, overrideState) {}
  };

  // Parameters in declaration order (the order of hashes and documents).
  // 4 = the physically based sky, 5 = `customSkyMaterial`; switches, never blends.
  engine::NoInterpIntParameter skyType{0};
  // Dynamic: the ambient probe and the reflection are rebuilt from the sky every frame.
  SkyAmbientModeParameter skyAmbientMode{SkyAmbientMode::Dynamic, false};
  engine::MinFloatParameter planetRadius{6378.1f, 0.0f};  // km
  // Camera: sky and clouds centred on the camera; World: the camera moves through the atmosphere.
  RenderingSpaceParameter renderingSpace{RenderingSpace::World, false};
  // Where the planet centre lies in World space.
  PlanetModeParameter centerMode{PlanetMode::Automatic, false};
  engine::Vector3Parameter planetCenter{engine::Vec3(0.0f, -6378.1f, 0.0f)};  // km; World + Manual only
  // The skybox material drawn when `skyType` is 5.
  engine::MaterialParameter<engine::render::Material> customSkyMaterial;

  VisualEnvironment();

  // The component's own active switch.
  bool IsActive() const { return active; }
  bool is_active() const override { return IsActive(); }

  // x, y, z: the planet centre in world space (metres); w: the planet radius (metres).
  //   Camera space:            (camera x, camera y - R, camera z): the camera stands at altitude 0.
  //   World space, Automatic:  (0, -R, 0).
  //   World space, Manual:     `planetCenter` x 1000.
  engine::Vec4 GetPlanetCenterRadius(const engine::Vec3& cameraPositionWS) const;
  // `planetRadius` x 1000, in metres.
  float GetPlanetRadius() const { return planetRadius.value() * 1000.0f; }
};

}  // namespace effects
