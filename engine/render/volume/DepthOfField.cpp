/*
 * Registers the depth-of-field parameters with VolumeComponent in display order. That order also
 * fixes each parameter's index and its place in the hash, so moving a line changes both.
 */
#include "engine/render/volume/DepthOfField.h"

namespace engine {

DepthOfField::DepthOfField() {
  add_parameter("mode", mode);
  add_parameter("gaussian_start", gaussian_start).label("Start").header("Gaussian");
  add_parameter("gaussian_end", gaussian_end).label("End");
  add_parameter("gaussian_max_radius", gaussian_max_radius).label("Max Radius").advanced();
  add_parameter("focus_distance", focus_distance).label("Focus Distance").header("Bokeh");
  add_parameter("aperture", aperture).label("Aperture (f-stop)");
  add_parameter("focal_length", focal_length).label("Focal Length (mm)");
}

}  // namespace engine
