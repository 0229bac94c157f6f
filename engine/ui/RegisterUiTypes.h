#pragma once
// Registers every UI component type (Canvas, RectTransform, Image, Text, Button, Slider, Toggle,
// ToggleGroup, Dropdown, DropdownItem, EventTrigger) with the field registry, for scene loading
// and instantiation. Safe to call more than once.

namespace engine {

void register_ui_types();

}  // namespace engine
