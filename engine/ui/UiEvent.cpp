/*
 * Stores, runs, reads and writes the calls bound to a UI event, each naming an operation on a
 * component. Reading checks a call against the type registry and converts its fixed argument to
 * the kind the operation takes. Invoking passes either that stored argument or, for a dynamic
 * call, the event's own value. Targets are held through Ref and looked up at each use, so a call
 * whose target is gone is skipped when invoking and when writing.
 */
#include "engine/ui/UiEvent.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

#include <cmath>

namespace engine {

namespace {

// The wording completes the sentence "takes ... but the event passes ..." in read_call's error.
const char* kind_name(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "a bool";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::String: return "a string";
    case ArgKind::Object: return "an object";
  }
  return "?";
}

// Reads the static argument of an operation taking `kind`; false after reporting an error.
bool read_arg(ArgKind kind, const Json* j, BoundArg& out, ReadContext& ctx) {
  switch (kind) {
    case ArgKind::None:
      // An explicit null counts the same as leaving the argument out.
      if (j && !j->is_null()) {
        ctx.error("the operation takes no argument");
        return false;
      }
      out = std::monostate{};
      return true;
    case ArgKind::Bool:
      // Here and in the cases below, a missing argument is no error and gives the kind's zero
      // value: false, 0, 0.0, an empty string or an empty reference.
      if (!j) {
        out = false;
      } else if (j->is_boolean()) {
        out = j->get<bool>();
      } else if (j->is_number_integer() && (j->get<long long>() == 0 || j->get<long long>() == 1)) {
        // Of the numbers only the integers 0 and 1 pass as a bool; 2 is an error.
        out = j->get<long long>() != 0;
      } else {
        ctx.error(detail::kind_error("a boolean", *j));
        return false;
      }
      return true;
    case ArgKind::Int:
      if (!j) {
        out = 0;
      } else if (j->is_number() && std::floor(j->get<double>()) == j->get<double>() &&
                 std::fabs(j->get<double>()) <= 2147483647.0) {
        // A whole number written as 3.0 is accepted and 2.5 is not. The size test before this
        // keeps the conversion within the range of int.
        out = int(j->get<double>());
      } else {
        ctx.error(detail::kind_error("an integer", *j));
        return false;
      }
      return true;
    case ArgKind::Float:
      if (!j) {
        out = 0.0f;
      } else if (j->is_number()) {
        out = j->get<float>();
      } else {
        ctx.error(detail::kind_error("a number", *j));
        return false;
      }
      return true;
    case ArgKind::String:
      if (!j) {
        out = std::string();
      } else if (j->is_string()) {
        out = j->get<std::string>();
      } else {
        ctx.error(detail::kind_error("a string", *j));
        return false;
      }
      return true;
    case ArgKind::Object: {
      // Null is a valid way to pass no object, whereas a reference that is given but resolves to
      // nothing fails the call.
      if (!j || j->is_null()) {
        out = Ref<Object>();
        return true;
      }
      Object* o = detail::read_object_ref(*j, ctx);
      out = Ref<Object>(o);
      return o != nullptr;
    }
  }
  return false;
}

// Fills the call only once its target and operation are known. A later step can still fail and
// leave it half filled, so the caller must drop it on false.
bool read_call(const Json& j, ReadContext& ctx, ArgKind value_kind, PersistentCall& call) {
  if (!j.is_object()) {
    ctx.error(detail::kind_error("a call {\"target\", \"type\", \"method\", \"arg\"}", j));
    return false;
  }
  // Refusing unknown keys means a misspelt "args" is reported instead of the call quietly running
  // with a default argument.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "type" && it.key() != "method" && it.key() != "arg" &&
        it.key() != "dynamic") {
      ctx.error("unknown key \"" + it.key() + "\" in a call");
      return false;
    }
  if (!j.contains("target") || !j.contains("method") || !j["method"].is_string()) {
    ctx.error("a call needs \"target\" (an object path) and \"method\" (an operation name)");
    return false;
  }
  Object* o = detail::read_object_ref(j["target"], ctx);
  if (!o) return false;
  const std::string method = j["method"].get<std::string>();
  std::string type;
  if (j.contains("type")) {
    if (!j["type"].is_string()) {
      ctx.error(detail::kind_error("a component type name for \"type\"", j["type"]));
      return false;
    }
    type = j["type"].get<std::string>();
  }
  const TypeRegistry& reg = TypeRegistry::instance();
  Component* target = nullptr;
  const TypeInfo* info = nullptr;
  // With a type name the first component of that type is taken, whether or not it has the
  // operation, which is checked afterwards. Without one, the first component that offers the
  // operation is taken. Components of unregistered types are passed over.
  for (const auto& c : o->components()) {
    const TypeInfo* t = reg.of(*c);
    if (!t) continue;
    if (type.empty() ? t->operation(method) != nullptr : t->name == type) {
      target = c.get();
      info = t;
      break;
    }
  }
  if (!target) {
    if (type.empty())
      ctx.error("object \"" + o->path() + "\" has no component with an operation \"" + method + "\"");
    else
      ctx.error("object \"" + o->path() + "\" has no component \"" + type + "\"");
    return false;
  }
  const OperationInfo* op = info->operation(method);
  if (!op) {
    ctx.error("\"" + info->name + "\" has no bindable operation \"" + method + "\"");
    return false;
  }
  call.target = Ref<Component>(target);
  call.method = method;
  call.dynamic = false;
  if (j.contains("dynamic")) {
    if (!j["dynamic"].is_boolean()) {
      ctx.error(detail::kind_error("a boolean for \"dynamic\"", j["dynamic"]));
      return false;
    }
    call.dynamic = j["dynamic"].get<bool>();
  }
  if (call.dynamic) {
    if (j.contains("arg")) {
      ctx.error("a call takes either \"arg\" or \"dynamic\", not both");
      return false;
    }
    // The kinds must match exactly: an event that passes an int cannot feed an operation that
    // takes a float. An event without a value cannot have dynamic calls at all.
    if (value_kind == ArgKind::None || op->arg != value_kind) {
      ctx.error("\"" + method + "\" takes " + kind_name(op->arg) + " but the event passes " + kind_name(value_kind));
      return false;
    }
    call.arg = std::monostate{};
    return true;
  }
  // The path entry makes errors name the argument. Nothing returns before the matching pop, so the
  // path is restored on failure as well.
  ctx.field_path.push_back("arg");
  bool ok = read_arg(op->arg, j.contains("arg") ? &j["arg"] : nullptr, call.arg, ctx);
  ctx.field_path.pop_back();
  return ok;
}

}  // namespace

bool PersistentCall::operator==(const PersistentCall& o) const {
  // Targets are compared by what they resolve to now, so two calls whose targets both resolve to
  // null can be equal.
  return target.get() == o.target.get() && method == o.method && dynamic == o.dynamic && arg == o.arg;
}

bool UiEventBase::add_persistent_call(Component* target, std::string method, BoundArg arg, bool dynamic) {
  // An operation that does not exist is refused when binding, so the mistake shows up here and not
  // at the first invoke. Only the name is checked, not the kind of the argument.
  const TypeInfo* t = target ? TypeRegistry::instance().of(*target) : nullptr;
  if (!t || !t->operation(method)) {
    log::warning("UI event: cannot bind \"" + method + "\" on " +
                 (target ? (t ? t->name : std::string("an unregistered component")) : std::string("a null target")));
    return false;
  }
  calls_.push_back({Ref<Component>(target), std::move(method), std::move(arg), dynamic});
  return true;
}

void UiEventBase::invoke_persistent(const BoundArg& value) const {
  if (calls_.empty()) return;
  // A call may edit this event (or destroy its owner); run over a copy.
  const std::vector<PersistentCall> calls = calls_;
  for (const PersistentCall& c : calls) {
    // Looked up just before its own call, since an earlier call in the list may have destroyed
    // this target.
    Component* t = c.target.get();
    if (!t) {
      log::once("ui-call-target:" + c.method, LogLevel::Warning,
                "UI event call \"" + c.method + "\": its target component is gone; skipped");
      continue;
    }
    TypeRegistry::instance().invoke(*t, c.method, c.dynamic ? value : c.arg);
  }
}

// Replaces the event's calls with those in the list. Anything other than a list leaves the event
// as it was, while a bad entry is dropped and the rest are kept in order.
void UiEventCodec::read(UiEventBase& e, const Json& j, ReadContext& ctx, ArgKind value_kind) {
  if (!j.is_array()) {
    ctx.error(detail::kind_error("a list of calls", j));
    return;
  }
  e.calls_.clear();
  for (size_t i = 0; i < j.size(); ++i) {
    // Puts the entry's position in the path, so an error in the third call is reported under
    // "[2]".
    ctx.field_path.push_back("[" + std::to_string(i) + "]");
    PersistentCall call;
    if (read_call(j[i], ctx, value_kind, call)) e.calls_.push_back(std::move(call));
    ctx.field_path.pop_back();
  }
}

Json UiEventCodec::write(const UiEventBase& e, WriteContext& ctx) {
  Json out = Json::array();
  for (const PersistentCall& c : e.calls_) {
    Component* t = c.target.get();
    if (!t) continue;  // a dangling call could not be read back
    Json call = Json::object();
    call["target"] = detail::write_object_ref(&t->object(), ctx);
    // The type is written even where the operation's name would be enough, so reading back selects
    // the component by type.
    call["type"] = TypeRegistry::instance().name_of(*t);
    call["method"] = c.method;
    // "dynamic" and "arg" exclude each other, as read_call demands. A call with no argument
    // matches none of these branches and gets neither key.
    if (c.dynamic) {
      call["dynamic"] = true;
    } else if (std::holds_alternative<bool>(c.arg)) {
      call["arg"] = std::get<bool>(c.arg);
    } else if (std::holds_alternative<int>(c.arg)) {
      call["arg"] = std::get<int>(c.arg);
    } else if (std::holds_alternative<float>(c.arg)) {
      call["arg"] = Codec<float>::write(std::get<float>(c.arg), ctx);
    } else if (std::holds_alternative<std::string>(c.arg)) {
      call["arg"] = std::get<std::string>(c.arg);
    } else if (std::holds_alternative<Ref<Object>>(c.arg)) {
      const Object* o = std::get<Ref<Object>>(c.arg).get();
      // An empty reference is written as null, which read_arg turns back into an empty reference.
      call["arg"] = o ? detail::write_object_ref(o, ctx) : Json(nullptr);
    }
    out.push_back(std::move(call));
  }
  return out;
}

// A call can hold two references, its target and an object argument, and both have to go through
// the table. Arguments of other kinds hold nothing to remap.
void UiEventCodec::remap(UiEventBase& e, const RemapTable& t) {
  for (PersistentCall& c : e.calls_) {
    detail::remap_ref(c.target, t);
    if (auto* o = std::get_if<Ref<Object>>(&c.arg)) detail::remap_ref(*o, t);
  }
}

}  // namespace engine
