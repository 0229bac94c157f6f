/*
 * Connects the reflection settings and the render feature to the registries that content documents
 * are read through. Two engine specialisations turn document values into the feature's enums, and
 * the registration function binds the feature's members to their document keys. The
 * specialisations must stay ahead of that function, because C++ does not allow an explicit
 * specialisation after its first implicit use.
 */
#include "effects/screen_space_reflection/ScreenSpaceReflectionRegistration.h"

#include <array>
#include <string>

#include "effects/screen_space_reflection/ScreenSpaceReflection.h"
#include "effects/screen_space_reflection/ScreenSpaceReflectionQorv.h"
#include "engine/render/pipeline/RenderFeatureRegistry.h"

using Resolution = effects::ScreenSpaceReflectionQorv::Resolution;
using MipmapsMode = effects::ScreenSpaceReflectionQorv::MipmapsMode;

template <> struct engine::EnumNames<MipmapsMode> {
  static constexpr std::array names{"None", "Trilinear"};
};

// Resolution's values are its scale in quarters (4 .. 1), not positions in a list, so it gets its
// own codec: names or those values, never 0.
template <> struct engine::Codec<Resolution> : engine::CodecEq<Resolution> {
  // The outer braces belong to std::array and the second pair to the C array inside it; each entry
  // then has its own.
  static constexpr std::array<std::pair<const char*, Resolution>, 4> kNames{{{"Full", Resolution::Full},
                                                                             {"ThreeQuarters", Resolution::ThreeQuarters},
                                                                             {"Half", Resolution::Half},
                                                                             {"Quarter", Resolution::Quarter}}};
  static std::string name() { return "enum"; }
  // Every failed read reports an error and leaves v as it was. The integer 3 gives ThreeQuarters,
  // 5 is out of range, and 2.0 fails as the wrong kind because it is not an integer.
  static void read(Resolution& v, const Json& j, ReadContext& ctx) {
    if (j.is_string()) {
      for (const auto& [n, r] : kNames)
        if (j.get<std::string>() == n) {
          v = r;
          return;
        }
      ctx.error("unknown value \"" + j.get<std::string>() + "\" (expected one of Full, ThreeQuarters, Half, Quarter)");
    } else if (j.is_number_integer()) {
      // The range is checked in the wide type before narrowing to int, so a huge number cannot
      // wrap round into 1..4.
      const long long i = j.get<long long>();
      if (i < 1 || i > 4)
        ctx.error("resolution " + std::to_string(i) + " out of range (4 Full .. 1 Quarter)");
      else
        v = static_cast<Resolution>(static_cast<int>(i));
    } else {
      ctx.error(detail::kind_error("a resolution name", j));
    }
  }
  static Json write(const Resolution& v, WriteContext&) {
    for (const auto& [n, r] : kNames)
      if (r == v) return Json(n);
    return Json(static_cast<int>(v));
  }
};

namespace effects {

void register_screen_space_reflection_feature() {
  register_screen_space_reflection_settings();
  using Feature = ScreenSpaceReflectionQorv;
  engine::render::register_render_feature<Feature>("ScreenSpaceReflectionQorv", [] {
    auto f = std::make_unique<Feature>();
    f->use_own_material();  // a document's "material" replaces it
    return f;
  })
      .field("material", &Feature::material)
      .field("renderingDebugger", &Feature::renderingDebugger)
      .field("resolution", &Feature::resolution)
      .field("mipmapsMode", &Feature::mipmapsMode)
      .field("sceneView", &Feature::sceneView);
}

}  // namespace effects
