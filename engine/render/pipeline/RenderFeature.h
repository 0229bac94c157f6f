#pragma once
// Render features and the renderer asset that lists them.
//
// A feature owns its passes and materials. The renderer calls create() at the start of a frame
// when it builds the renderer (the first frame, a quality-level or pipeline-asset change) on
// every feature, active or not, and on a single feature whose active flag was toggled or that
// was added to an asset in use, so create() must cope with running
// several times on the same object. Per camera it calls add_render_passes on the active
// features in list order; dispose() runs before a rebuild and when the renderer goes.
//
//   class TintFeature : public RenderFeature {
//    public:
//     TintFeature() : RenderFeature("Tint") {}
//     void create() override { if (!pass_) pass_ = std::make_unique<TintPass>(); pass_->pass_event = 401; }
//     void add_render_passes(ScriptableRenderer& r, RenderingData&) override { r.enqueue_pass(pass_.get()); }
//     void dispose() override { if (pass_) pass_->target.release(); }
//    private:
//     std::unique_ptr<TintPass> pass_;
//   };

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/render/pipeline/RenderPass.h"

namespace engine::render {

class RenderFeature {
 public:
  explicit RenderFeature(std::string name) : name_(std::move(name)) {}
  virtual ~RenderFeature() = default;
  RenderFeature(const RenderFeature&) = delete;
  RenderFeature& operator=(const RenderFeature&) = delete;

  // The display name.
  const std::string& name() const { return name_; }
  bool is_active() const { return active_; }
  // A change makes the renderer call create() again at the start of the next frame.
  void set_active(bool active);

  virtual void create() = 0;
  virtual void add_render_passes(ScriptableRenderer& renderer, RenderingData& data) = 0;
  virtual void dispose() {}

  // Set by set_active (and when added to a renderer asset already in use), cleared by the
  // renderer when it re-creates the feature.
  bool needs_create() const { return needs_create_; }
  void request_create() { needs_create_ = true; }
  void clear_needs_create() { needs_create_ = false; }

 private:
  std::string name_;
  bool active_ = true;
  bool needs_create_ = false;
};

// The renderer's data: its ordered features and its own settings.
class RendererAsset {
 public:
  RendererAsset() = default;
  ~RendererAsset();
  RendererAsset(const RendererAsset&) = delete;
  RendererAsset& operator=(const RendererAsset&) = delete;

  // Appends a feature; on an asset in use it is created at the start of the next frame. A second
  // feature of the same type is refused: logged, null returned.
  RenderFeature* add_feature(std::unique_ptr<RenderFeature> feature);
  template <class T, class... A> T* add_feature(A&&... args) {
    return static_cast<T*>(add_feature(std::make_unique<T>(std::forward<A>(args)...)));
  }
  template <class T> T* find_feature() const {
    for (const auto& f : features_)
      if (auto* t = dynamic_cast<T*>(f.get())) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<RenderFeature>>& features() const { return features_; }

  // Render a depth-and-normals prepass for every camera, requested or not.
  bool depth_normals_prepass = false;

  // create() on every feature; dispose() on every feature when created. Called by the renderer.
  void create_features();
  void dispose_features();
  bool created() const { return created_; }

 private:
  std::vector<std::unique_ptr<RenderFeature>> features_;
  bool created_ = false;
};

}  // namespace engine::render
