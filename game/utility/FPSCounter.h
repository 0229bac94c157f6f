#pragma once
// The frame-rate display. Before its first frame it shows `panel` exactly when "Display FPS" is 1
// (the settings panel switches it later). Every frame, on unscaled time so that it keeps running
// while the game is paused:
//
//   fps       := 1 / the last frame's unscaled duration
//   smoothFps := fps while less than 0.1 s have passed since the scene loaded; then, in the same
//                frame, smoothFps += (fps - smoothFps) x clamp01(duration x SmoothSpeed)
//   text      := the whole part of smoothFps (fraction dropped) followed by " fps"
//
// The label is written whether or not the panel is shown. A frame whose duration is zero or
// negative carries no rate and is skipped. Keep the counter off the panel and out of it: hiding the
// panel would stop the counter, and nothing could show the panel again in that scene.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace Quenlar {

class FPSCounter : public engine::Component {
 public:
  float SmoothSpeed = 1.0f;  // smoothing rate, per second
  float fps = 0.0f;          // frame rate of the last frame, frames per second
  float smoothFps = 0.0f;    // smoothed frame rate shown, frames per second
  engine::Ref<engine::Text> text;      // shows the smoothed rate
  engine::Ref<engine::Object> panel;   // the frame-rate panel, shown or hidden by "Display FPS"

  void start() override;
  void update() override;

  static void reflect(engine::TypeBuilder<FPSCounter>& t);
};

}  // namespace Quenlar
