// A HUD as a scene document: widgets, sprites by name and bound calls load through the document
// loader, work under injected pointers, and write back to equal data.

#include "UiTestUtil.h"

#include "engine/data/Compare.h"
#include "engine/data/Loader.h"
#include "engine/data/Writer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// Receives the document's bound calls. They land in one list as text, so a single vector
// comparison checks both the arguments and the order.
class HudManager : public Component {
 public:
  std::vector<std::string> calls;
  void StartRace(int level) { calls.push_back("StartRace " + std::to_string(level)); }
  void Steer(bool right) { calls.push_back(std::string("Steer ") + (right ? "right" : "left")); }
  void SteerRelease() { calls.push_back("SteerRelease"); }
  void Update_MusicVolume(float v) { calls.push_back("Music " + std::to_string(v)); }
  // Adds nothing to calls; its effect shows in the active flag of the object passed in. The
  // document gives that object as a path, and a null is ignored.
  void SetTrue(Object* o) {
    if (o) o->set_active(true);
  }
  // The strings given here are what "method" in the document has to match. No data field is
  // registered, so the recorded calls are not part of the reflected data.
  static void reflect(TypeBuilder<HudManager>& t) {
    t.operation("StartRace", &HudManager::StartRace);
    t.operation("Steer", &HudManager::Steer);
    t.operation("SteerRelease", &HudManager::SteerRelease);
    t.operation("Update_MusicVolume", &HudManager::Update_MusicVolume);
    t.operation("SetTrue", &HudManager::SetTrue);
  }
};

// The test's presses depend on these positions. Offsets run from the centre of the 800 x 600
// canvas, (400, 300): Right at [300, -200] is centred on (700, 100) and covers 650..750 by
// 50..150, while Start covers 300..500 by 270..330. Loading is the last sibling and stretches over
// the whole panel, so once active it lies on top of both.
const char* kHud = R"({"name": "Hud", "objects": [
 {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas", "reference_resolution": [800, 600]}],
  "children": [
   {"name": "Panel", "components": [{"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [0, 0]}],
    "children": [
     {"name": "Manager", "components": [{"type": "Hud_Manager"}]},
     {"name": "Start", "components": [
        {"type": "RectTransform", "size_delta": [200, 60]},
        {"type": "Image", "color": "#336699ff", "sprite": "button", "image_type": "Sliced"},
        {"type": "Button", "on_click": [
           {"target": "Canvas/Panel/Manager", "type": "Hud_Manager", "method": "StartRace", "arg": 1},
           {"target": "Canvas/Panel/Manager", "type": "Hud_Manager", "method": "SetTrue", "arg": "Canvas/Panel/Loading"}]}],
      "children": [{"name": "Label", "components": [
        {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [0, 0]},
        {"type": "Text", "text": "Start", "font_size": 24, "alignment": "MiddleCenter", "raycast_target": false}]}]},
     {"name": "Right", "components": [
        {"type": "RectTransform", "anchored_position": [300, -200], "size_delta": [100, 100]},
        {"type": "Image"},
        {"type": "EventTrigger", "entries": [
           {"event_id": "PointerDown", "repeat_while_held": true,
            "callback": [{"target": "Canvas/Panel/Manager", "method": "Steer", "arg": true}]},
           {"event_id": "PointerUp", "callback": [{"target": "Canvas/Panel/Manager", "method": "SteerRelease"}]}]}]},
     {"name": "Music", "components": [
        {"type": "RectTransform", "anchored_position": [0, 200], "size_delta": [200, 20]},
        {"type": "Image"},
        {"type": "Slider", "max_value": 1, "value": 0.7,
         "on_value_changed": [{"target": "Canvas/Panel/Manager", "method": "Update_MusicVolume", "dynamic": true}]}]},
     {"name": "Loading", "active": false, "components": [
        {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [0, 0]},
        {"type": "Image", "color": [0, 0, 0, 0.8]}]}
    ]}]}]})";

class UiDocument : public ui_test::UiFixture {
 protected:
  // The base set-up has to run first, since it provides the world and canvas used here. The
  // component type and the sprite must be in place before a test loads kHud, which refers to them
  // by the names "Hud_Manager" and "button".
  void SetUp() override {
    UiFixture::SetUp();
    register_component<HudManager>("Hud_Manager");
    world().destroy(canvas_object);  // the document brings its own canvas
    auto sprite = Sprite::solid(12, 12, {255, 255, 255, 255});
    sprite->border = {4, 4, 4, 4};
    rt->assets().add(sprite, "button");
  }
};

TEST_F(UiDocument, LoadsWorksAndWritesBackEqual) {
  std::string error;
  ASSERT_TRUE(data::load_document_into(world(), kHud, "hud.json", &error)) << error;
  auto* manager = world().find_by_path("Canvas/Panel/Manager")->get_component<HudManager>();
  auto* slider = world().find_by_path("Canvas/Panel/Music")->get_component<Slider>();
  ASSERT_NE(world().find_by_path("Canvas/Panel/Start")->get_component<Image>()->sprite.get(), nullptr);
  EXPECT_EQ(slider->value(), 0.7f);
  EXPECT_TRUE(manager->calls.empty());  // loading does not notify

  down(1, {700, 100});  // Right arrow, held two frames
  // The PointerDown entry has repeat_while_held set, so two frames with the pointer down give two
  // "Steer right" calls.
  frame(2);
  up(1, {700, 100});
  frame();
  tap(0, {400, 300});  // Start: both calls in order; the second shows the loading screen
  EXPECT_EQ(manager->calls, (std::vector<std::string>{"Steer right", "Steer right", "SteerRelease", "StartRace 1"}));
  EXPECT_TRUE(world().find_by_path("Canvas/Panel/Loading")->active_self());
  tap(0, {400, 300});  // the loading screen now takes every press
  tap(1, {700, 100});
  EXPECT_EQ(manager->calls.size(), 4u);

  const std::string text = data::write_document_text(world(), "Hud");
  // The second world shares the runtime, so the sprite name "button" resolves there too. The text
  // was written after the taps, so it carries Loading as active, unlike kHud.
  World copy(*rt, "copy");
  ASSERT_TRUE(data::load_document_into(copy, text, "hud-written.json", &error)) << error;
  EXPECT_EQ(data::first_difference(world(), copy), "");
}

TEST_F(UiDocument, BadBindingFailsTheLoadNamingObjectAndField) {
  std::string doc = kHud;
  // The count 11 is the nine letters of the name plus its two quotes. Only the first call of
  // Start's on_click is changed, hence the index [0] expected in the error below.
  doc.replace(doc.find("\"StartRace\""), 11, "\"StartRaec\"");
  std::string error;
  EXPECT_FALSE(data::load_document_into(world(), doc, "hud.json", &error));
  EXPECT_NE(error.find("hud.json"), std::string::npos) << error;
  EXPECT_NE(error.find("Canvas/Panel/Start"), std::string::npos) << error;
  EXPECT_NE(error.find("Button.on_click[0]"), std::string::npos) << error;
  EXPECT_NE(error.find("no bindable operation \"StartRaec\""), std::string::npos) << error;
}

}  // namespace
