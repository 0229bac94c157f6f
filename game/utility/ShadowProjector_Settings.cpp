#include "game/utility/ShadowProjector_Settings.h"

#include "engine/core/Object.h"
#include "game/utility/SettingsKeys.h"

namespace Quenlar {

namespace {
constexpr std::int32_t kHideProjectors = 2;  // the "Reflection" value that hides the projectors
}

void ShadowProjector_Settings::start() {
  if (settings::read(settings::Reflection()) == kHideProjectors) object().set_active(false);
}

}  // namespace Quenlar
