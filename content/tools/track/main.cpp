// offroad_trackbuilder <content out dir> <description.json>... [--preview <dir>]
// Builds each track described and writes its meshes and race data into the content output;
// with --preview, also a PNG map and start view of each. A description's "name" must equal its
// file name, because the build names the outputs after the file.

#include <cstdio>

#include "content/tools/mesh/BuilderMain.h"
#include "content/tools/track/Track.h"

int main(int argc, char** argv) {
  using namespace content::track;
  return content::mesh::builder_main(
      argc, argv, "offroad_trackbuilder", load_track, build_track, write_track, write_track_preview,
      [](const TrackDesc& desc, const TrackBuild& build) {
        std::printf("%s: %.0f m, %zu visual and %zu collision triangles, %zu checkpoints, %zu waypoints\n",
                    desc.name.c_str(), static_cast<double>(build.data.length), build.visual_triangles(),
                    build.collision_triangles(), build.data.checkpoints.size(), build.data.waypoints.size());
      });
}
