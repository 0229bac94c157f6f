/*
 * Keeps a selected index into options, mirrors it in the caption text and image, and builds the
 * popup list on demand. show() creates a full-canvas blocker and a list under the root canvas;
 * both carry DropdownItems that point back to this dropdown with an index, and select_item() takes
 * such an index, applies it and closes. Because these objects live outside the dropdown's own
 * subtree, hide() has to remove them when it is disabled or destroyed.
 */
#include "engine/ui/Dropdown.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DropdownItem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

#include <glm/mat4x4.hpp>

namespace engine {

// Leaves out blocker_ and list_, so a copy made while the list is open does not share, and later
// destroy, the original's popup.
Dropdown::Dropdown(const Dropdown& o)
    : Selectable(o),
      PointerClickHandler(o),
      options(o.options),
      caption_text(o.caption_text),
      caption_image(o.caption_image),
      on_value_changed(o.on_value_changed),
      item_height(o.item_height),
      item_font_size(o.item_font_size),
      list_color(o.list_color),
      item_color(o.item_color),
      selected_item_color(o.selected_item_color),
      item_text_color(o.item_text_color),
      value_(o.value_) {}

// With 3 options, 7 becomes 2 and -1 becomes 0; an empty list gives 0, which is then not a valid
// index.
int Dropdown::clamp_value(int v) const {
  const int last = int(options.size()) - 1;
  return last < 0 ? 0 : math::clamp(v, 0, last);
}

void Dropdown::set(int v, bool notify) {
  const int nv = clamp_value(v);
  // Compared after clamping: with 3 options and value 2, set(9) fires no event. The caption is
  // still refreshed, as the option's text may have changed.
  if (nv == value_) {
    refresh_shown_value();
    return;
  }
  // Stored and shown before the event, so listeners see the new state.
  value_ = nv;
  refresh_shown_value();
  if (notify) on_value_changed.invoke(value_);
}

void Dropdown::add_options(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options.push_back({t, {}});
  refresh_shown_value();
}

// Resets the index without firing on_value_changed.
void Dropdown::clear_options() {
  options.clear();
  value_ = 0;
  refresh_shown_value();
}

void Dropdown::refresh_shown_value() {
  // value_ is 0 even when there are no options, so the range is tested before indexing.
  const bool has = value_ >= 0 && value_ < int(options.size());
  if (Text* t = caption_text.get()) t->text = has ? options[size_t(value_)].text : std::string();
  if (Image* i = caption_image.get()) {
    i->sprite = has ? options[size_t(value_)].image : Ref<Sprite>();
    // An image without a sprite is disabled instead of being drawn blank.
    i->set_enabled(i->sprite.get() != nullptr);
  }
}

void Dropdown::awake() {
  // reflect() exposes value_ directly, past the clamping in set(), so a loaded index is brought
  // into range here, silently.
  value_ = clamp_value(value_);
  refresh_shown_value();
}

void Dropdown::on_disable() {
  Selectable::on_disable();
  hide();
}

void Dropdown::on_destroy() { hide(); }

void Dropdown::on_pointer_click(PointerEventData&) {
  if (is_interactive()) show();
}

void Dropdown::select_item(int index) {
  // The blocker's index is -1, which closes the list and leaves the value alone.
  if (index >= 0) set_value(index);
  hide();
}

void Dropdown::hide() {
  if (Object* b = blocker_.get()) b->world().destroy(b);
  if (Object* l = list_.get()) l->world().destroy(l);
  blocker_.reset();
  list_.reset();
}

void Dropdown::show() {
  if (is_expanded()) return;
  Canvas* canvas = ui::root_canvas(object());
  RectTransform* own = object().get_component<RectTransform>();
  if (!canvas || !own) {
    log::once("dropdown-show:" + object().path(), LogLevel::Warning,
              "dropdown \"" + object().path() + "\": needs a RectTransform under a canvas to open its list");
    return;
  }
  World& w = world();
  Object& root = canvas->object();
  const RectLayout cl = ui::canvas_layout(*canvas, ui::screen_size());
  const Mat4 to_canvas = glm::inverse(cl.to_screen);
  const auto corners = own->get_world_corners();
  // Takes a world corner back through the canvas's screen transform and measures it from the
  // canvas's lower-left corner, the origin that the list's zero anchors use.
  auto canvas_point = [&](const Vec3& p) { return Vec2(to_canvas * Vec4(p, 1.0f)) - cl.rect.min(); };
  const Vec2 bl = canvas_point(corners[0]), tl = canvas_point(corners[1]), br = canvas_point(corners[3]);
  const float list_h = float(options.size()) * item_height;

  // The blocker first, so the list draws (and is hit) above it.
  Object* blocker = w.create_object("Blocker", &root);
  blocker->add_component<RectTransform>()->stretch_to_parent();
  blocker->add_component<Image>()->color = {0, 0, 0, 0};
  auto* bi = blocker->add_component<DropdownItem>();
  bi->owner = Ref<Dropdown>(this);
  bi->index = -1;

  Object* list = w.create_object("Dropdown List", &root);
  auto* lrt = list->add_component<RectTransform>();
  lrt->anchor_min = lrt->anchor_max = Vec2(0.0f);
  lrt->size_delta = {br.x - bl.x, list_h};
  const bool fits_below = bl.y - list_h >= 0.0f;
  const bool fits_above = tl.y + list_h <= cl.rect.height;
  // Below is preferred, and is also used when neither side fits. With bl.y 100, tl.y 130, a canvas
  // height of 600 and six 20-unit items, the list is 120 high: below would end at -20, above ends
  // at 250, so it opens above.
  if (fits_below || !fits_above) {
    lrt->pivot = {0.0f, 1.0f};
    lrt->anchored_position = bl;
  } else {
    lrt->pivot = {0.0f, 0.0f};
    lrt->anchored_position = tl;
  }
  list->add_component<Image>()->color = list_color;

  const Text* caption = caption_text.get();
  // A positive item_font_size wins, then the caption's size, then 14.
  const int font_size = item_font_size > 0 ? item_font_size : caption ? caption->font_size : 14;
  for (size_t i = 0; i < options.size(); ++i) {
    Object* item = w.create_object("Item " + std::to_string(i) + ": " + options[i].text, list);
    auto* rt = item->add_component<RectTransform>();
    rt->anchor_min = {0.0f, 1.0f};
    rt->anchor_max = {1.0f, 1.0f};
    rt->pivot = {0.5f, 1.0f};
    // Anchor and pivot are both at the top edge, so offsets run downwards: item 2 at height 20
    // sits at -40. The zero width delta makes it as wide as the list.
    rt->anchored_position = {0.0f, -float(i) * item_height};
    rt->size_delta = {0.0f, item_height};
    item->add_component<Image>()->color = int(i) == value_ ? selected_item_color : item_color;
    auto* di = item->add_component<DropdownItem>();
    di->owner = Ref<Dropdown>(this);
    di->index = int(i);

    Object* label = w.create_object("Item Label", item);
    auto* lr = label->add_component<RectTransform>();
    lr->stretch_to_parent();
    lr->size_delta = {-20.0f, 0.0f};  // 10 units of padding each side
    auto* text = label->add_component<Text>();
    text->text = options[i].text;
    text->font_size = font_size;
    if (caption) text->font = caption->font;
    text->alignment = TextAnchor::MiddleLeft;
    text->color = item_text_color;
    // The label covers the item, so it must not take the hit meant for the item, which carries the
    // DropdownItem.
    text->raycast_target = false;
  }
  // Items are children of the list, so these two references are all that hide() needs.
  blocker_ = Ref<Object>(blocker);
  list_ = Ref<Object>(list);
}

void Dropdown::reflect(TypeBuilder<Dropdown>& t) {
  reflect_selectable(t);
  t.field("options", &Dropdown::options);
  t.field("value", &Dropdown::value_);
  t.field("caption_text", &Dropdown::caption_text);
  t.field("caption_image", &Dropdown::caption_image);
  t.field("on_value_changed", &Dropdown::on_value_changed);
  t.field("item_height", &Dropdown::item_height);
  t.field("item_font_size", &Dropdown::item_font_size);
  t.field("list_color", &Dropdown::list_color);
  t.field("item_color", &Dropdown::item_color);
  t.field("selected_item_color", &Dropdown::selected_item_color);
  t.field("item_text_color", &Dropdown::item_text_color);
}

}  // namespace engine
