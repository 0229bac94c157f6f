/*
 * Checks how scenes and templates registered from files or text get loaded: a template when a
 * reference or lookup needs it, a scene in full before the current one is given up. The tests
 * share a fixture that gives each a new Runtime and an emptied event list, and ContentDir supplies
 * real files. Documents are written, then registered, then loaded, since the load is what follows
 * template references. Failures are read back from captured log lines, which string together the
 * files, objects and fields that led to the error.
 */
#include "engine/data/Templates.h"

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/data/Loader.h"
#include "tests/engine/data/DataTestTypes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using namespace engine;
using namespace datatest;

namespace {

// A content directory with scenes/ and templates/, removed afterwards.
class ContentDir {
 public:
  ContentDir() {
    std::string tmpl = (fs::temp_directory_path() / "offroad-content-XXXXXX").string();
    // mkdtemp replaces the X characters inside the buffer, so the string holds the real directory
    // name only after the call.
    if (::mkdtemp(tmpl.data())) root_ = tmpl;
    fs::create_directories(root_ / "scenes");
    fs::create_directories(root_ / "templates");
  }
  ~ContentDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which matters in a destructor.
    fs::remove_all(root_, ec);
  }
  // The stream is a temporary, flushed and closed at the end of the statement, so the text is on
  // disk before the caller registers it.
  void write(const std::string& relative, const std::string& text) const { std::ofstream(root_ / relative) << text; }
  std::string path() const { return root_.string(); }

 private:
  fs::path root_;
};

class Templates : public ::testing::Test {
 protected:
  void SetUp() override {
    register_types();
    // The event list outlives a single test, so entries from an earlier one must go before this
    // one compares it.
    events().clear();
    rt = std::make_unique<Runtime>();
  }
  std::unique_ptr<Runtime> rt;
};

TEST_F(Templates, LoadOnDemandFromTheContentDirectoryWithoutRunning) {
  ContentDir dir;
  dir.write("templates/Car_A.json", R"({"name": "Car_A", "objects": [
    {"name": "Car_A", "components": [{"type": "Probe", "label": "tpl", "number": 3, "other": "Car_A/Body"}],
     "children": [{"name": "Body"}]}]})");
  dir.write("templates/unused.json", R"({"objects": [{"name": "Truck"}]})");
  dir.write("scenes/race.json", R"({"name": "Race", "objects": [{"name": "Manager", "components": [
    {"type": "Kitchen", "car": {"template": "Car_A"}, "target": {"template": "Car_A/Body"}}]}]})");
  dir.write("scenes/Garage.json", R"({"objects": []})");
  dir.write("scenes/notes.txt", "not a scene");

  // Garage.json has no name inside and is listed by its file stem; race.json is listed by the name
  // it contains.
  EXPECT_EQ(data::register_content(*rt, dir.path()), (std::vector<std::string>{"Garage", "Race"}));
  EXPECT_TRUE(rt->templates().roots().empty());  // nothing loads before it is needed
  ASSERT_TRUE(rt->load_scene_now("Race"));
  EXPECT_EQ(rt->active_scene_name(), "Race");

  Object* car = data::find_template(*rt, "Car_A");
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(rt->templates().roots(), std::vector<Object*>{car});  // "unused" stayed on disk
  auto* k = rt->world().find("Manager")->get_component<Kitchen>();
  EXPECT_EQ(k->car.get(), car);
  EXPECT_EQ(k->target.get(), car->children()[0]);
  // The template's fields are readable as it stands, and it never ran.
  auto* tpl = car->get_component<Probe>();
  EXPECT_EQ(tpl->number, 3);
  EXPECT_EQ(tpl->other.get(), car->children()[0]);
  EXPECT_FALSE(tpl->awoken());
  EXPECT_TRUE(events().empty());

  // The copy's reference is already set when it awakes, hence "sees Body", and it points at the
  // copy's own child, not the template's.
  Object* copy = rt->world().instantiate(*k->car);
  EXPECT_EQ(events(), (std::vector<std::string>{"awake tpl sees Body"}));
  EXPECT_EQ(copy->get_component<Probe>()->other.get(), copy->children()[0]);
  // unused.json has no top-level name, so it is found through its root object's name.
  EXPECT_EQ(data::find_template(*rt, "Truck")->name(), "Truck");
}

struct CycleCase {
  const char* label;
  std::vector<std::pair<const char*, const char*>> templates;  // name -> what its Kitchen.car points at
  const char* error;                                           // "" when the load succeeds
};
// GoogleTest finds this overload by argument type and prints the label instead of the struct's
// bytes.
void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.label; }

class TemplateCycles : public Templates, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(TemplateCycles, FailTheLoadAndLeaveNothingInTheStore) {
  for (auto [name, points_at] : GetParam().templates) {
    // For {"A", "B"} this adds a car field holding {"template": "B"}; an empty target leaves the
    // field out, which ends the chain. A can name B before B is registered.
    std::string car = points_at[0] ? std::string(R"(, "car": {"template": ")") + points_at + "\"}" : "";
    data::register_template_text(*rt, name, std::string(R"({"objects": [{"name": ")") + name +
                                                R"(", "components": [{"type": "Kitchen")" + car + "}]}]}");
  }
  data::register_scene_text(*rt, "S", R"({"objects": [{"name": "Spawner", "components": [
    {"type": "Kitchen", "car": {"template": "A"}}]}]})");
  log::Capture capture;
  bool ok = rt->load_scene_now("S");
  const std::string expected = GetParam().error;
  EXPECT_EQ(ok, expected.empty());
  if (expected.empty()) return;
  EXPECT_TRUE(capture.contains("load_scene \"S\": " + expected)) << capture.lines().back().text;
  // A was already being read when the reference below it failed, so this shows that partly loaded
  // templates are removed again.
  EXPECT_TRUE(rt->templates().all_objects().empty());
  EXPECT_NE(rt->active_scene_name(), "S");
}

// Each message grows by one file, object and field per nested template. The cycle part starts at
// the repeated name: with A -> B -> C -> B it reads "B -> C -> B" and leaves out A, which only
// leads into the loop.
const CycleCase kCycles[] = {
    {"through_another", {{"A", "B"}, {"B", "A"}},
     "S.json: Spawner: Kitchen.car: A.json: A: Kitchen.car: B.json: B: Kitchen.car: template cycle: A -> B -> A"},
    {"through_two", {{"A", "B"}, {"B", "C"}, {"C", "B"}},
     "S.json: Spawner: Kitchen.car: A.json: A: Kitchen.car: B.json: B: Kitchen.car: C.json: C: Kitchen.car: "
     "template cycle: B -> C -> B"},
    {"itself", {{"A", "A"}}, "S.json: Spawner: Kitchen.car: A.json: A: Kitchen.car: template cycle: A -> A"},
    {"shared_not_a_cycle", {{"A", "B"}, {"B", "C"}, {"C", ""}}, ""},
    {"missing_below", {{"A", "B"}, {"B", "Z"}},
     "S.json: Spawner: Kitchen.car: A.json: A: Kitchen.car: B.json: B: Kitchen.car: no template named \"Z\""},
};

// Labels become part of the test names, so they must be unique and free of spaces and punctuation
// other than underscores.
INSTANTIATE_TEST_SUITE_P(Table, TemplateCycles, ::testing::ValuesIn(kCycles),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Templates, ABrokenSceneFailsBeforeTheRunningSceneIsTornDown) {
  ContentDir dir;
  dir.write("scenes/Menu.json", R"({"name": "Menu", "objects": [{"name": "Title", "components": [{"type": "Probe"}]}]})");
  dir.write("scenes/Broken.json", R"({"name": "Broken", "objects": [{"name": "A", "components": [{"type": "Probe", "other": "Nowhere"}]}]})");
  dir.write("scenes/Garbled.json", R"({"name": "Garbled", "objects": [)");
  EXPECT_EQ(data::register_content(*rt, dir.path()), (std::vector<std::string>{"Broken", "Garbled", "Menu"}));
  ASSERT_TRUE(rt->load_scene_now("Menu"));
  Object* title = rt->world().find("Title");
  // Drops what loading Menu logged, so an awake found by the last loop can only come from the
  // failed loads.
  events().clear();

  log::Capture capture;
  EXPECT_TRUE(rt->load_scene("Broken"));  // the switch is tried at the end of the frame
  rt->frame(0.02f);
  EXPECT_EQ(rt->active_scene_name(), "Menu");
  // Comparing the pointer as well as the scene name shows that Menu's object was kept, not
  // rebuilt.
  EXPECT_EQ(rt->world().find("Title"), title);
  EXPECT_TRUE(capture.contains("load_scene \"Broken\": " + dir.path() +
                               "/scenes/Broken.json: A: Probe.other: dangling reference \"Nowhere\""));
  EXPECT_FALSE(rt->load_scene_now("Garbled"));
  // The text is 32 bytes long and stops after the open bracket, so byte 33 is where the input
  // ends.
  EXPECT_TRUE(capture.contains(dir.path() + "/scenes/Garbled.json: malformed JSON at byte 33"));
  // Checking a scene ran no callbacks of its objects.
  for (const std::string& e : events()) EXPECT_EQ(e.rfind("awake", 0), std::string::npos) << e;
}

}  // namespace
