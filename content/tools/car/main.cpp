// offroad_carbuilder <content out dir> <description.json>... [--preview <dir>]
// Builds each car described and writes its meshes and layout into the content output; with
// --preview, also a PNG of orthographic views of each car. A description's "name" must equal its
// file name, because the build names the outputs after the file.

#include <cstdio>

#include "content/tools/car/Car.h"
#include "content/tools/mesh/BuilderMain.h"

int main(int argc, char** argv) {
  using namespace content::car;
  return content::mesh::builder_main(
      argc, argv, "offroad_carbuilder", load_car, build_car, write_car, write_car_preview,
      [](const CarDesc& desc, const CarBuild& build) {
        std::printf("%s: %zu triangles at most\n", desc.name.c_str(), build.worst_case_triangles());
      });
}
