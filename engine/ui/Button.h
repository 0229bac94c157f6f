#pragma once
// A push button: on_click runs when a pointer goes down and comes up on it (the release may be
// over a child of it, not elsewhere). With repeat_while_held it runs at the press and then once
// every frame while that pointer stays down, and not again at the release: on-screen arrows that
// take one step per call.

#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button final : public Selectable, public PointerClickHandler, public PointerHeldHandler {
 public:
  UiEvent<> on_click;
  bool repeat_while_held = false;

  // Runs on_click as a click would (only while interactive); the test hook.
  void click();

  void on_pointer_down(PointerEventData& e) override;
  void on_pointer_click(PointerEventData& e) override;
  void on_pointer_held(PointerEventData& e) override;

  static void reflect(TypeBuilder<Button>& t);
};

}  // namespace engine
