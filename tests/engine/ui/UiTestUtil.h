#pragma once
// A runtime with the UI event system, an 800 x 600 screen and a canvas at scale 1 (reference
// resolution equal to the screen), plus helpers to build elements and press pointers.

#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUiTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ui_test {

using namespace engine;

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    register_ui_types();
    rt = std::make_unique<Runtime>();
    rt->app().set_screen_size(800, 600);
    rt->add_subsystem(std::make_unique<EventSystem>());
    canvas_object = rt->world().create_object("Canvas");
    canvas = canvas_object->add_component<Canvas>();
    canvas->reference_resolution = {800, 600};
  }

  World& world() { return rt->world(); }

  // An element under `parent` (the canvas by default) with its pivot at `pos` from the parent's
  // centre and the given size, canvas units.
  Object* element(const std::string& name, Vec2 pos, Vec2 size, Object* parent = nullptr) {
    Object* o = world().create_object(name, parent ? parent : canvas_object);
    auto* rt_ = o->add_component<RectTransform>();
    rt_->anchored_position = pos;
    rt_->size_delta = size;
    return o;
  }
  // The same with an Image (a raycast target).
  Object* image(const std::string& name, Vec2 pos, Vec2 size, Object* parent = nullptr) {
    Object* o = element(name, pos, size, parent);
    o->add_component<Image>();
    return o;
  }

  void down(int id, Vec2 p) { rt->input().inject_pointer({id, p, PointerPhase::Down}); }
  void move(int id, Vec2 p) { rt->input().inject_pointer({id, p, PointerPhase::Move}); }
  void up(int id, Vec2 p) { rt->input().inject_pointer({id, p, PointerPhase::Up}); }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) rt->frame(0.02f);
  }
  // Down and up at one point over two frames.
  void tap(int id, Vec2 p) {
    down(id, p);
    frame();
    up(id, p);
    frame();
  }

  std::unique_ptr<Runtime> rt;
  Object* canvas_object = nullptr;
  Canvas* canvas = nullptr;
};

// Resolves object paths in the fixture's world and collects errors, as the document loader would.
class TestReadContext : public ReadContext {
 public:
  explicit TestReadContext(World& w) : world_(w) {}
  Object* resolve_object(const std::string& path) override { return world_.find_by_path(path); }
  Object* resolve_template(const std::string&) override { return nullptr; }
  Asset* resolve_asset(std::type_index, const std::string&) override { return nullptr; }
  void error(const std::string& message) override {
    std::string where;
    for (const std::string& f : field_path) where += (where.empty() || f[0] == '[' ? "" : ".") + f;
    errors.push_back(where + ": " + message);
  }
  std::vector<std::string> errors;

 private:
  World& world_;
};

class TestWriteContext : public WriteContext {
 public:
  std::string object_path(const Object* o) override { return o ? o->path() : std::string(); }
  std::string template_name(const Object*) override { return {}; }
};

}  // namespace ui_test
