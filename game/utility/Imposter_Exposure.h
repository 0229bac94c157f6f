#pragma once
// The exposure of far-away impostor objects, as the global shader float "ImposterExposure":
// applied at start and again in the frame after `apply` is set (which it then clears).

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class Imposter_Exposure : public engine::Component {
 public:
  float exposure = 1.0f;  // value of "ImposterExposure"
  bool apply = false;     // apply `exposure` once in the next frame

  void Apply_Imposter_Exposure(float exposureValue);

  void start() override;
  void update() override;

  static void reflect(engine::TypeBuilder<Imposter_Exposure>& t);
};

}  // namespace Quenlar
