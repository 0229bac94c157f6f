#pragma once
// The race scene's selectable cameras. Each entry of `cameras` is a camera object carrying a
// Camera and an AudioListener; selecting one deactivates every entry (listener and camera off)
// and then activates the chosen one, so exactly one camera renders and hears. The selected
// camera's anti-aliasing follows the stored "QualityLevel":
//
//   0, 1        none
//   2           temporal, quality High (3)
//   3, 4        temporal, quality Very High (4)
//   5, other    left as it was
//
// At start slot 0 becomes the object named "Main Camera"; nothing is selected until the first
// NextCamera or SelectCamera, so the scene's own activation stands until then.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quenlar {

class CameraSwitch : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> cameras;  // editor: the selectable camera objects

  // The next entry, wrapping to 0 after the last.
  void NextCamera();
  // Shows exactly the entry at `index` and applies the anti-aliasing rule. An index outside the
  // list, or an entry without its camera or listener, skips what cannot be done (logged once).
  void SelectCamera(int index);

  void start() override;

  // Read-only views of the private state, for tests and tools.
  engine::Object* main_camera() const { return mainCamera.get(); }
  int current_camera() const { return currentCamera; }

  static void reflect(engine::TypeBuilder<CameraSwitch>& t);

 private:
  bool report(std::uint32_t fault, const std::string& line) const;

  engine::Ref<engine::Object> mainCamera;  // the object named "Main Camera", found at start
  int currentCamera = 0;                   // index of the selected camera
  mutable std::uint32_t reported_ = 0;
};

}  // namespace Quenlar
