#include "engine/render/pipeline/RenderFeature.h"

#include <typeinfo>

#include "engine/core/Log.h"

namespace engine::render {

void RenderFeature::set_active(bool active) {
  if (active == active_) return;
  active_ = active;
  needs_create_ = true;
}

RendererAsset::~RendererAsset() {
  // Features release GPU targets in dispose(); a renderer that is still using this asset has
  // already disposed it when it let go, so this only covers an asset dropped while created.
  if (created_) dispose_features();
}

RenderFeature* RendererAsset::add_feature(std::unique_ptr<RenderFeature> feature) {
  if (!feature) return nullptr;
  const std::type_index type(typeid(*feature));
  for (const auto& f : features_) {
    if (std::type_index(typeid(*f)) == type) {
      log::error("RendererAsset: a second '" + feature->name() + "' feature was refused; a renderer holds one of each type");
      return nullptr;
    }
  }
  if (created_) feature->request_create();
  features_.push_back(std::move(feature));
  return features_.back().get();
}

void RendererAsset::create_features() {
  for (const auto& f : features_) {
    f->clear_needs_create();
    f->create();
  }
  created_ = true;
}

void RendererAsset::dispose_features() {
  if (!created_) return;
  for (const auto& f : features_) f->dispose();
  created_ = false;
}

}  // namespace engine::render
