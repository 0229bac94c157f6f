/*
 * Binds each concrete UI component type to the name it is registered under. The shared base
 * Selectable is not registered here; Slider, for one, adds the base's fields through
 * reflect_selectable.
 */
#include "engine/ui/RegisterUiTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/DropdownItem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

void register_ui_types() {
  // These strings name the components in documents, so changing one breaks documents that use it.
  register_component<Canvas>("Canvas");
  register_component<RectTransform>("RectTransform");
  register_component<Image>("Image");
  register_component<Text>("Text");
  register_component<Button>("Button");
  register_component<Slider>("Slider");
  register_component<Toggle>("Toggle");
  register_component<ToggleGroup>("ToggleGroup");
  register_component<Dropdown>("Dropdown");
  register_component<DropdownItem>("DropdownItem");
  register_component<EventTrigger>("EventTrigger");
}

}  // namespace engine
