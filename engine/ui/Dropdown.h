#pragma once
// A drop-down list: the caption shows the selected option; a click opens a popup list of every
// option below the dropdown (above it when there is no room), drawn on top of the whole canvas
// with a transparent blocker behind it. Clicking an option selects it (notifying) and closes the
// popup; clicking anywhere else closes it. value is clamped to 0..count-1 (0 with no options);
// set_value notifies on_value_changed when it changes, set_value_without_notify never does.

#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

#include <string>
#include <vector>

namespace engine {

struct DropdownOption {
  std::string text;
  Ref<Sprite> image;  // optional, shown in caption_image
  static void reflect(RecordBuilder<DropdownOption>& r) {
    r.field("text", &DropdownOption::text);
    r.field("image", &DropdownOption::image);
  }
};

class Dropdown final : public Selectable, public PointerClickHandler {
 public:
  Dropdown() = default;
  Dropdown(const Dropdown& o);

  std::vector<DropdownOption> options;
  Ref<Text> caption_text;
  Ref<Image> caption_image;
  UiEvent<int> on_value_changed;

  // The popup's look, canvas units and colours.
  float item_height = 30.0f;
  int item_font_size = 0;  // 0: the caption's size (14 without a caption)
  Color list_color{1, 1, 1, 1};
  Color item_color{1, 1, 1, 1};
  Color selected_item_color{0.85f, 0.9f, 1.0f, 1.0f};
  Color item_text_color{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};

  int value() const { return value_; }
  void set_value(int v) { set(v, true); }
  void set_value_without_notify(int v) { set(v, false); }

  void add_options(const std::vector<std::string>& texts);
  void clear_options();
  // Writes the selected option into the caption.
  void refresh_shown_value();

  void show();
  void hide();
  bool is_expanded() const { return list_.get() != nullptr; }
  // The popup's list object while it is shown (items are its children, in option order).
  Object* list() const { return list_.get(); }
  // Called by the popup's items: -1 closes without selecting.
  void select_item(int index);

  void awake() override;
  void on_disable() override;
  void on_destroy() override;
  void on_pointer_click(PointerEventData& e) override;

  static void reflect(TypeBuilder<Dropdown>& t);

 private:
  void set(int v, bool notify);
  int clamp_value(int v) const;

  int value_ = 0;
  Ref<Object> list_;     // runtime: the popup, not copied
  Ref<Object> blocker_;
};

}  // namespace engine
