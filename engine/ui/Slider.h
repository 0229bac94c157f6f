#pragma once
// A slider: a value between min_value and max_value (whole numbers only when whole_numbers is
// set), shown by stretching fill_rect and moving handle_rect, and changed by pressing and dragging
// along the track (the handle's parent rectangle, else the fill's, else the slider's own).
// Every set clamps to the range and rounds when whole_numbers is set; set_value notifies
// on_value_changed when the value changed, set_value_without_notify never does.

#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class Slider final : public Selectable, public DragHandler {
 public:
  Ref<RectTransform> fill_rect;
  Ref<RectTransform> handle_rect;
  SliderDirection direction = SliderDirection::LeftToRight;
  UiEvent<float> on_value_changed;

  float value() const { return value_; }
  void set_value(float v) { set(v, true); }
  void set_value_without_notify(float v) { set(v, false); }
  // 0..1 along the range (0 when the range is empty).
  float normalized_value() const;
  void set_normalized_value(float t) { set(min_value_ + (max_value_ - min_value_) * math::clamp01(t), true); }

  float min_value() const { return min_value_; }
  float max_value() const { return max_value_; }
  bool whole_numbers() const { return whole_numbers_; }
  // Changing the range or rounding re-applies the value (notifying when it changes).
  void set_min_value(float v);
  void set_max_value(float v);
  void set_whole_numbers(bool on);

  void awake() override;
  void on_enable() override;
  void on_pointer_down(PointerEventData& e) override;
  void on_drag(PointerEventData& e) override;

  static void reflect(TypeBuilder<Slider>& t);

 private:
  float clamp_value(float v) const;
  void set(float v, bool notify);
  void update_visuals();
  void update_drag(const PointerEventData& e);
  RectTransform* track() const;

  float min_value_ = 0.0f;
  float max_value_ = 1.0f;
  bool whole_numbers_ = false;
  float value_ = 0.0f;
  Vec2 grab_offset_{0};  // pixels from the handle's centre to where it was grabbed (runtime)
};

}  // namespace engine
