#include "engine/data/Compare.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/Transform.h"
#include "engine/data/ObjectPaths.h"

#include <cmath>

namespace engine::data {

namespace {

std::vector<Object*> live(const std::vector<Object*>& v) {
  std::vector<Object*> out;
  for (Object* o : v)
    if (o && !o->destroyed()) out.push_back(o);
  return out;
}

std::vector<Component*> live_components(const Object& o) {
  std::vector<Component*> out;
  for (const auto& c : o.components())
    if (!c->destroyed()) out.push_back(c.get());
  return out;
}

bool near(const Vec3& x, const Vec3& y, float tol) {
  return std::fabs(x.x - y.x) <= tol && std::fabs(x.y - y.y) <= tol && std::fabs(x.z - y.z) <= tol;
}

class TreeComparer {
 public:
  explicit TreeComparer(float tolerance) : tol_(tolerance) {}

  std::string run(const std::vector<Object*>& a, const std::vector<Object*>& b) {
    std::vector<Object*> la = live(a), lb = live(b);
    if (la.size() != lb.size())
      return "<document>: " + std::to_string(la.size()) + " root objects against " + std::to_string(lb.size());
    // First pair every object and component, so references can be compared by position.
    for (size_t i = 0; i < la.size(); ++i)
      if (std::string d = pair(*la[i], *lb[i], path_segment(*la[i], la)); !d.empty()) return d;
    for (auto& [oa, ob, path] : objects_)
      if (std::string d = compare(*oa, *ob, path); !d.empty()) return d;
    return "";
  }

 private:
  std::string pair(Object& a, Object& b, const std::string& path) {
    table_[&a] = &b;
    objects_.push_back({&a, &b, path});
    std::vector<Component*> ca = live_components(a), cb = live_components(b);
    if (ca.size() != cb.size())
      return path + ": " + std::to_string(ca.size()) + " components against " + std::to_string(cb.size());
    for (size_t i = 0; i < ca.size(); ++i) table_[ca[i]] = cb[i];
    std::vector<Object*> ka = live(a.children()), kb = live(b.children());
    if (ka.size() != kb.size())
      return path + ": " + std::to_string(ka.size()) + " children against " + std::to_string(kb.size());
    for (size_t i = 0; i < ka.size(); ++i)
      if (std::string d = pair(*ka[i], *kb[i], path + "/" + path_segment(*ka[i], a.children())); !d.empty()) return d;
    return "";
  }

  std::string compare(const Object& a, const Object& b, const std::string& path) {
    if (a.name() != b.name()) return path + ": name \"" + a.name() + "\" against \"" + b.name() + "\"";
    if (a.tag() != b.tag()) return path + ": tag \"" + a.tag() + "\" against \"" + b.tag() + "\"";
    if (a.layer() != b.layer()) return path + ": layer " + std::to_string(a.layer()) + " against " + std::to_string(b.layer());
    if (a.active_self() != b.active_self()) return path + ": active flag differs";
    const Transform& ta = a.transform();
    const Transform& tb = b.transform();
    if (!near(ta.local_position(), tb.local_position(), tol_)) return path + ": transform.position differs";
    if (!near(ta.local_scale(), tb.local_scale(), tol_)) return path + ": transform.scale differs";
    if (1.0f - std::fabs(glm::dot(ta.local_rotation(), tb.local_rotation())) > tol_) return path + ": transform.rotation differs";

    std::vector<Component*> ca = live_components(a), cb = live_components(b);
    for (size_t i = 0; i < ca.size(); ++i) {
      if (dynamic_cast<Transform*>(ca[i])) continue;
      const TypeInfo* ia = TypeRegistry::instance().of(*ca[i]);
      const TypeInfo* ib = TypeRegistry::instance().of(*cb[i]);
      if (ia != ib) return path + ": components[" + std::to_string(i) + "] types differ";
      if (!ia) continue;  // unregistered: nothing to compare by
      if (ca[i]->enabled() != cb[i]->enabled()) return path + ": " + ia->name + ".enabled differs";
      // References in A's copy are moved onto B's counterparts before comparing.
      std::unique_ptr<Component> moved = TypeRegistry::instance().clone(*ca[i]);
      const Component* left = ca[i];
      if (moved) {
        TypeRegistry::instance().remap(*moved, table_);
        left = moved.get();
      }
      const void* pa = ia->downcast(const_cast<Component*>(left));
      const void* pb = ia->downcast(cb[i]);
      for (const FieldInfo& f : ia->fields)
        if (!f.type->equal(f.address(const_cast<void*>(pa)), f.address(const_cast<void*>(pb))))
          return path + ": " + ia->name + "." + f.name + " differs";
    }
    return "";
  }

  struct Pair {
    Object* a;
    Object* b;
    std::string path;
  };
  float tol_;
  RemapTable table_;
  std::vector<Pair> objects_;
};

}  // namespace

std::string first_difference(const std::vector<Object*>& a, const std::vector<Object*>& b, float tolerance) {
  return TreeComparer(tolerance).run(a, b);
}

std::string first_difference(const World& a, const World& b, float tolerance) {
  return first_difference(a.roots(), b.roots(), tolerance);
}

}  // namespace engine::data
