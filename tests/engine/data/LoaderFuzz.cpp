// libFuzzer target for the document loader: arbitrary bytes must never crash it, a failed load
// always explains itself, and whatever loads can be written and read back.

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/data/Loader.h"
#include "engine/data/Writer.h"
#include "tests/engine/data/DataTestTypes.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    log::set_stderr(false);
    datatest::register_types();
    return true;
  }();
  (void)ready;
  datatest::events().clear();

  Runtime rt;
  rt.assets().add(std::make_shared<datatest::TestMesh>(), "M");
  data::register_template_text(rt, "Car", R"({"objects": [{"name": "Car", "children": [{"name": "Body"}]}]})");
  data::register_template_text(rt, "Loop", R"({"objects": [{"name": "Loop", "components": [
    {"type": "Kitchen", "car": {"template": "Loop"}}]}]})");

  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::vector<Object*> roots;
  if (!data::load_document_into(rt.world(), text, "fuzz.json", &error, &roots)) {
    if (error.empty()) std::abort();  // a failed load always says why
    return 0;
  }
  const std::string written = data::write_document_text(roots, "fuzz");
  World again(rt, "again", World::Kind::TemplateStore);
  std::string again_error;
  // Non-finite numbers are written as null and cannot be read back; anything else must be.
  if (!data::load_document_into(again, written, "written.json", &again_error) &&
      written.find("null") == std::string::npos)
    std::abort();
  rt.frame(0.02f);
  return 0;
}
