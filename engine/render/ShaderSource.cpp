/*
 * Parses shader text into a ShaderSourceFile and prepares its GLSL for compiling.
 * parse_shader_source goes line by line: a line starting with '@' goes to the directive lambda,
 * which edits the file being built, and other lines are added to the GLSL section opened last.
 * Render state values written as [_Name] are kept as property ids, which
 * RenderStateTemplate::resolve later turns into values through a lookup. expand_includes works on
 * one parsed section at a time, pasting in include files and writing #line marks that keep
 * compiler messages tied to the right source line.
 */
#include "engine/render/ShaderSource.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "engine/render/ShaderProperty.h"

namespace engine::render {

namespace {

// Returns a view into s, so s must outlive it. Stripping '\r' lets files with CRLF line ends parse
// like the others.
std::string_view trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Splits on whitespace, commas and parentheses, so "(1, 1, 1, 1)" and "1 1 1 1" both read.
std::vector<std::string> tokens(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')' || c == '\r') {
      if (!cur.empty()) out.push_back(std::move(cur));
      // A moved-from string has an unspecified value, so it is cleared before reuse.
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// Succeeds only when the whole token is a number: "1.5x" stops at the x and fails, and an empty
// token fails too. from_chars accepts no leading '+'.
bool parse_float(std::string_view s, float* out) {
  // from_chars for float is locale-free, unlike strtof.
  auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Same whole-token rule, so "2.5" stops at the point and fails.
bool parse_int(std::string_view s, int* out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string lower(std::string_view s) {
  std::string o(s);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(o.begin(), o.end(), o.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return o;
}

bool parse_blend_factor(std::string_view s, BlendFactor* f) {
  static const std::pair<const char*, BlendFactor> table[] = {
      {"zero", BlendFactor::Zero},
      {"one", BlendFactor::One},
      {"dstcolor", BlendFactor::DstColor},
      {"srccolor", BlendFactor::SrcColor},
      {"oneminusdstcolor", BlendFactor::OneMinusDstColor},
      {"srcalpha", BlendFactor::SrcAlpha},
      {"oneminussrccolor", BlendFactor::OneMinusSrcColor},
      {"dstalpha", BlendFactor::DstAlpha},
      {"oneminusdstalpha", BlendFactor::OneMinusDstAlpha},
      {"srcalphasaturate", BlendFactor::SrcAlphaSaturate},
      {"oneminussrcalpha", BlendFactor::OneMinusSrcAlpha},
      {"src1color", BlendFactor::Src1Color},
      {"oneminussrc1color", BlendFactor::OneMinusSrc1Color},
  };
  std::string l = lower(s);
  // Dropping underscores lets "One_Minus_Src_Alpha" and "OneMinusSrcAlpha" both match
  // "oneminussrcalpha".
  l.erase(std::remove(l.begin(), l.end(), '_'), l.end());
  for (const auto& [n, v] : table)
    if (l == n) {
      *f = v;
      return true;
    }
  return false;
}

// Underscores count here, unlike in blend factors: "reverse_subtract" matches, "reversesubtract"
// does not.
bool parse_blend_op(std::string_view s, BlendOp* op) {
  const std::string l = lower(s);
  if (l == "add") *op = BlendOp::Add;
  else if (l == "subtract" || l == "sub") *op = BlendOp::Subtract;
  else if (l == "reverse_subtract" || l == "revsub") *op = BlendOp::ReverseSubtract;
  else if (l == "min") *op = BlendOp::Min;
  else if (l == "max") *op = BlendOp::Max;
  else return false;
  return true;
}

// Only the listed spellings match: "less_equal" and "lequal" do, "lessequal" does not. An unknown
// word leaves *c as it was.
bool parse_compare(std::string_view s, CompareFunction* c) {
  const std::string l = lower(s);
  if (l == "off" || l == "disabled") *c = CompareFunction::Disabled;
  else if (l == "never") *c = CompareFunction::Never;
  else if (l == "less") *c = CompareFunction::Less;
  else if (l == "equal") *c = CompareFunction::Equal;
  else if (l == "less_equal" || l == "lequal") *c = CompareFunction::LessEqual;
  else if (l == "greater") *c = CompareFunction::Greater;
  else if (l == "not_equal" || l == "notequal") *c = CompareFunction::NotEqual;
  else if (l == "greater_equal" || l == "gequal") *c = CompareFunction::GreaterEqual;
  else if (l == "always") *c = CompareFunction::Always;
  else return false;
  return true;
}

bool parse_on_off(std::string_view s, bool* v) {
  const std::string l = lower(s);
  if (l == "on" || l == "true" || l == "1") *v = true;
  else if (l == "off" || l == "false" || l == "0") *v = false;
  else return false;
  return true;
}

// "[_Name]" names a property: returns its id, else -1.
int bracket_property(std::string_view s) {
  // The size test makes "[]" an ordinary word. The name gets an id even if no @property declares
  // it. Since tokens splits on spaces, the brackets must touch the name: "[ _Cull ]" arrives as
  // three arguments.
  if (s.size() > 2 && s.front() == '[' && s.back() == ']') return shader_property_id(s.substr(1, s.size() - 2));
  return -1;
}

}  // namespace

// Starts from the fixed state and replaces only fields that have a property id. A field keeps its
// fixed value when lookup has nothing for the property or the number is outside the enum's range.
// Numbers are truncated to int before they are used as enum values.
RenderState RenderStateTemplate::resolve(const std::function<std::optional<float>(int)>& lookup) const {
  RenderState s = fixed;
  auto factor = [&](int prop, BlendFactor* out) {
    // A negative id means the file gave this factor no property.
    if (prop < 0) return;
    if (auto v = lookup(prop)) {
      const int i = static_cast<int>(*v);
      // The bound takes OneMinusSrc1Color as the highest factor, so a factor added beyond it would
      // be ignored until this changes.
      if (i >= 0 && i <= static_cast<int>(BlendFactor::OneMinusSrc1Color)) *out = static_cast<BlendFactor>(i);
    }
  };
  factor(src_color_property, &s.blend.src_color);
  factor(dst_color_property, &s.blend.dst_color);
  factor(src_alpha_property, &s.blend.src_alpha);
  factor(dst_alpha_property, &s.blend.dst_alpha);
  // Recomputed only when a colour factor comes from a property. With [_Src] [_Dst] read as One and
  // Zero, the alpha pair follows and blending goes off; with _Dst read as OneMinusSrcAlpha it goes
  // on. Literal factors keep the flag set by the parser.
  if (src_color_property >= 0 || dst_color_property >= 0) {
    // One/Zero is the same as no blending; keep GL's blend unit off for it.
    s.blend.enabled = !(s.blend.src_color == BlendFactor::One && s.blend.dst_color == BlendFactor::Zero &&
                        s.blend.src_alpha == BlendFactor::One && s.blend.dst_alpha == BlendFactor::Zero);
  }
  if (cull_property >= 0)
    if (auto v = lookup(cull_property)) {
      const int i = static_cast<int>(*v);
      if (i >= 0 && i <= 2) s.cull = static_cast<CullMode>(i);
    }
  if (depth_write_property >= 0)
    if (auto v = lookup(depth_write_property)) s.depth_write = *v != 0.0f;
  if (depth_test_property >= 0)
    if (auto v = lookup(depth_test_property)) {
      const int i = static_cast<int>(*v);
      if (i >= 0 && i <= static_cast<int>(CompareFunction::Always)) s.depth_test = static_cast<CompareFunction>(i);
    }
  return s;
}

// Stops at the first problem and returns nullopt, with the message in *error when error is not
// null.
std::optional<ShaderSourceFile> parse_shader_source(std::string_view text, std::string_view origin,
                                                    std::string* error) {
  ShaderSourceFile file;
  file.origin = std::string(origin);
  RenderStateTemplate default_state;  // state directives before the first pass
  GlslSection* section = nullptr;     // where GLSL lines go; null outside sections
  int line_no = 0;
  std::string err;
  // Returns false so that a directive can end with "return fail(...)". line_no is captured by
  // reference, so the message carries the line being read, as in "mud.shader:12: @shader needs a
  // name".
  auto fail = [&](const std::string& msg) {
    err = std::string(origin) + ":" + std::to_string(line_no) + ": " + msg;
    return false;
  };
  // Before the first @pass this is default_state, which each @pass copies; afterwards it is the
  // newest pass, so a change there leaves the other passes alone. The reference must not be kept
  // across a @pass, because the vector may move its elements.
  auto current_state = [&]() -> RenderStateTemplate& {
    return file.passes.empty() ? default_state : file.passes.back().state;
  };

  auto directive = [&](std::string_view line) -> bool {
    const auto sp = line.find_first_of(" \t");
    // The length is sp - 1 because the word starts after the '@': in "@queue 2000" sp is 6 and the
    // word is the 5 characters "queue".
    const std::string word = lower(line.substr(1, sp == std::string_view::npos ? std::string_view::npos : sp - 1));
    const std::string_view rest = sp == std::string_view::npos ? std::string_view{} : trim(line.substr(sp));
    const std::vector<std::string> args = tokens(rest);
    if (word != "shader" && file.name.empty()) return fail("the first directive must be @shader <name>");
    // Every directive closes the open GLSL section, and only @common, @vertex and @fragment open
    // one again. This also keeps the pointer valid: it may point into file.passes, whose elements
    // can move when @pass adds one.
    section = nullptr;
    if (word == "shader") {
      if (!file.name.empty()) return fail("a second @shader directive");
      if (rest.empty()) return fail("@shader needs a name");
      // Taken from rest rather than args, so the name may hold spaces, commas and parentheses.
      file.name = std::string(rest);
    } else if (word == "queue") {
      if (args.size() != 1) return fail("@queue needs one value");
      static const std::pair<const char*, int> names[] = {
          {"background", 1000}, {"geometry", 2000}, {"alphatest", 2450}, {"transparent", 3000}, {"overlay", 4000}};
      int q = 0;
      // A plain number is accepted as it is; otherwise one of the names below must match, in any
      // letter case.
      bool found = parse_int(args[0], &q);
      for (const auto& [n, v] : names)
        if (lower(args[0]) == n) {
          q = v;
          found = true;
        }
      if (!found) return fail("unknown queue '" + args[0] + "'");
      file.queue = q;
    } else if (word == "property") {
      if (!file.passes.empty()) return fail("@property must come before the first @pass");
      if (args.size() < 2) return fail("@property needs a name and a type");
      ShaderPropertyDecl p;
      p.name = args[0];
      p.id = shader_property_id(p.name);
      const std::string type = lower(args[1]);
      std::vector<float> nums;
      // For a texture the third word names a default image, so it is not read as a number.
      if (type != "texture") {
        for (std::size_t i = 2; i < args.size(); ++i) {
          float f = 0;
          if (!parse_float(args[i], &f)) return fail("property " + p.name + ": '" + args[i] + "' is not a number");
          nums.push_back(f);
        }
      }
      if (type == "float" || type == "range") {
        p.value = nums.empty() ? 0.0f : nums[0];
      } else if (type == "int") {
        // The number was read as a float, so "2.7" gives 2.
        p.value = nums.empty() ? 0 : static_cast<int>(nums[0]);
      } else if (type == "vector" || type == "color") {
        // Missing components keep these starting values: "0.5 0.5" gives (0.5, 0.5, 1, 1) for a
        // color and (0.5, 0.5, 0, 0) for a vector. Numbers after the fourth are dropped.
        glm::vec4 v = type == "color" ? glm::vec4(1.0f) : glm::vec4(0.0f);
        for (std::size_t i = 0; i < nums.size() && i < 4; ++i) v[static_cast<int>(i)] = nums[i];
        p.value = v;
      } else if (type == "matrix") {
        // A matrix starts as identity; numbers after the type must parse but are not used.
        p.value = glm::mat4(1.0f);
      } else if (type == "texture") {
        p.is_texture = true;
        // The default is kept as a word, and the value below stays an unset handle.
        p.texture_default = args.size() > 2 ? lower(args[2]) : "white";
        if (p.texture_default != "white" && p.texture_default != "black" && p.texture_default != "gray" &&
            p.texture_default != "grey" && p.texture_default != "bump")
          return fail("property " + p.name + ": unknown texture default '" + p.texture_default + "'");
        p.value = TextureHandle{};
      } else {
        return fail("property " + p.name + ": unknown type '" + args[1] + "'");
      }
      file.properties.push_back(std::move(p));
    } else if (word == "keywords") {
      if (args.empty()) return fail("@keywords needs at least one keyword");
      // Each @keywords line makes one set, so alternatives belong on one line and independent
      // choices on separate lines. Entries keep their letter case.
      KeywordSet set;
      set.entries = args;
      (file.passes.empty() ? file.keywords : file.passes.back().keywords).push_back(std::move(set));
    } else if (word == "common") {
      GlslSection& s = file.passes.empty() ? file.common : file.passes.back().common;
      if (!s.text.empty()) return fail("a second @common section");
      s.first_line = line_no + 1;
      section = &s;
    } else if (word == "vertex" || word == "fragment") {
      if (file.passes.empty()) return fail("@" + word + " outside a @pass");
      GlslSection& s = word == "vertex" ? file.passes.back().vertex : file.passes.back().fragment;
      if (!s.text.empty()) return fail("a second @" + word + " section in this pass");
      s.first_line = line_no + 1;
      section = &s;
    } else if (word == "pass") {
      if (args.size() != 1) return fail("@pass needs one name (its tag)");
      ShaderPassSource p;
      // Equals the pass's position in file.passes.
      p.index = static_cast<int>(file.passes.size());
      p.name = args[0];
      p.tags.push_back(args[0]);
      p.state = default_state;
      // Kept for the check after the loop, which reports a missing stage at the line of the @pass.
      p.line = line_no;
      file.passes.push_back(std::move(p));
    } else if (word == "tags") {
      if (file.passes.empty()) return fail("@tags outside a @pass");
      for (const auto& t : args) file.passes.back().tags.push_back(t);
    } else if (word == "blend") {
      RenderStateTemplate& st = current_state();
      if (args.size() == 1 && lower(args[0]) == "off") {
        st.fixed.blend = BlendState{};
        // Without clearing the ids, resolve could turn blending back on from properties named by
        // an earlier @blend. Resetting the whole BlendState also drops an earlier @blend_op.
        st.src_color_property = st.dst_color_property = st.src_alpha_property = st.dst_alpha_property = -1;
        return true;
      }
      if (args.size() != 2 && args.size() != 4) return fail("@blend needs off, 2 or 4 factors");
      BlendFactor f[4];
      int props[4] = {-1, -1, -1, -1};
      for (std::size_t i = 0; i < args.size(); ++i) {
        props[i] = bracket_property(args[i]);
        // For a property, One is the fallback that resolve keeps when lookup has no usable value.
        f[i] = BlendFactor::One;
        if (props[i] < 0 && !parse_blend_factor(args[i], &f[i])) return fail("unknown blend factor '" + args[i] + "'");
      }
      // Two factors serve colour and alpha alike: "SrcAlpha OneMinusSrcAlpha" becomes that pair
      // twice, property ids included.
      if (args.size() == 2) {
        f[2] = f[0];
        f[3] = f[1];
        props[2] = props[0];
        props[3] = props[1];
      }
      st.fixed.blend.enabled = true;
      st.fixed.blend.src_color = f[0];
      st.fixed.blend.dst_color = f[1];
      st.fixed.blend.src_alpha = f[2];
      st.fixed.blend.dst_alpha = f[3];
      // Literal factors write -1 here, which removes a property inherited from the defaults.
      st.src_color_property = props[0];
      st.dst_color_property = props[1];
      st.src_alpha_property = props[2];
      st.dst_alpha_property = props[3];
    } else if (word == "blend_op") {
      if (args.empty() || args.size() > 2) return fail("@blend_op needs 1 or 2 operations");
      BlendOp a, b;
      // With one argument, front and back are the same, so "max" sets both operations; "add max"
      // adds colour and takes the maximum of alpha.
      if (!parse_blend_op(args[0], &a) || !parse_blend_op(args.back(), &b)) return fail("unknown blend op");
      current_state().fixed.blend.op_color = a;
      current_state().fixed.blend.op_alpha = b;
    } else if (word == "depth_test") {
      if (args.size() != 1) return fail("@depth_test needs one value");
      if (int p = bracket_property(args[0]); p >= 0) {
        // The fixed test is left in place and applies when the property has no usable value.
        current_state().depth_test_property = p;
      } else if (!parse_compare(args[0], &current_state().fixed.depth_test)) {
        return fail("unknown depth test '" + args[0] + "'");
      }
    } else if (word == "depth_write" || word == "depth_clip") {
      if (args.size() != 1) return fail("@" + word + " needs on or off");
      // Only depth_write can follow a property. A bracketed name given to depth_clip falls through
      // to parse_on_off and is an error.
      if (int p = bracket_property(args[0]); p >= 0 && word == "depth_write") {
        current_state().depth_write_property = p;
      } else {
        bool v = false;
        if (!parse_on_off(args[0], &v)) return fail("@" + word + " needs on or off");
        (word == "depth_write" ? current_state().fixed.depth_write : current_state().fixed.depth_clip) = v;
      }
    } else if (word == "cull") {
      if (args.size() != 1) return fail("@cull needs back, front or off");
      const std::string v = lower(args[0]);
      // Reads args[0], not the lowered v: property names are case-sensitive, and "[_cull]" would
      // give a different id from "[_Cull]".
      if (int p = bracket_property(args[0]); p >= 0) current_state().cull_property = p;
      else if (v == "back") current_state().fixed.cull = CullMode::Back;
      else if (v == "front") current_state().fixed.cull = CullMode::Front;
      else if (v == "off") current_state().fixed.cull = CullMode::Off;
      else return fail("@cull needs back, front or off");
    } else if (word == "color_mask") {
      if (args.size() != 1) return fail("@color_mask needs one value");
      // Letters may come in any order and case: "rgb" sets three bits and leaves alpha unwritten,
      // while "0" leaves the mask empty.
      std::uint8_t m = 0;
      if (args[0] != "0") {
        for (char c : lower(args[0])) {
          if (c == 'r') m |= ColorMaskR;
          else if (c == 'g') m |= ColorMaskG;
          else if (c == 'b') m |= ColorMaskB;
          else if (c == 'a') m |= ColorMaskA;
          else return fail("@color_mask takes r, g, b, a or 0");
        }
      }
      current_state().fixed.color_mask = m;
    } else if (word == "offset") {
      float f = 0, u = 0;
      if (args.size() != 2 || !parse_float(args[0], &f) || !parse_float(args[1], &u))
        return fail("@offset needs a factor and units");
      current_state().fixed.offset_factor = f;
      current_state().fixed.offset_units = u;
    } else {
      // A mistyped directive is an error even inside a GLSL section, rather than being passed on
      // as shader code.
      return fail("unknown directive @" + word);
    }
    return true;
  };

  std::size_t pos = 0;
  // The last line needs no newline: when none is found, pos becomes size + 1 and ends the loop.
  // For "a\nb" pos goes 0, 2, 4.
  while (pos <= text.size()) {
    const auto nl = text.find('\n', pos);
    const std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++line_no;
    const std::string_view t = trim(raw);
    // Tested before the section check, so a directive is recognised inside GLSL and after
    // indentation.
    if (!t.empty() && t.front() == '@') {
      if (!directive(t)) {
        if (error) *error = err;
        return std::nullopt;
      }
      continue;
    }
    if (section) {
      // The untrimmed line is stored, and blank lines too, so line n of the text, counted from 0,
      // is line first_line + n of the file.
      section->text.append(raw);
      section->text.push_back('\n');
      continue;
    }
    // Outside a section only blank lines and whole-line // comments are allowed.
    if (t.empty() || t.rfind("//", 0) == 0) continue;
    if (error) *error = std::string(origin) + ":" + std::to_string(line_no) + ": text outside a GLSL section";
    return std::nullopt;
  }
  // Reached without a name only when the text holds nothing but blank lines and comments, since
  // any other directive before @shader has already failed.
  if (file.name.empty()) {
    if (error) *error = std::string(origin) + ": no @shader directive";
    return std::nullopt;
  }
  if (file.passes.empty()) {
    if (error) *error = std::string(origin) + ": shader '" + file.name + "' has no @pass";
    return std::nullopt;
  }
  // Checked after the loop because the two stages may come in either order within a pass.
  for (const auto& p : file.passes) {
    if (p.vertex.empty() || p.fragment.empty()) {
      if (error)
        *error = std::string(origin) + ":" + std::to_string(p.line) + ": pass '" + p.name +
                 "' needs a @vertex and a @fragment section";
      return std::nullopt;
    }
  }
  return file;
}

// Appends the section to *out and calls itself for each include. included lists the paths already
// pasted and is shared by the whole recursion; passing the same list for several sections pastes
// each file once across them. On failure *out keeps what was written so far.
bool expand_includes(const GlslSection& section, int source_id, std::string_view origin,
                     const IncludeResolver& resolve, std::vector<std::string>& included,
                     std::string* out, std::string* error) {
  if (section.empty()) return true;
  out->append("#line " + std::to_string(section.first_line) + " " + std::to_string(source_id) + "\n");
  std::size_t pos = 0;
  int line = section.first_line;
  const std::string& text = section.text;
  while (pos < text.size()) {
    const auto nl = text.find('\n', pos);
    const std::string_view raw(text.data() + pos, (nl == std::string::npos ? text.size() : nl) - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    const std::string_view t = trim(raw);
    if (t.rfind("#include", 0) == 0) {
      const auto q1 = t.find('"');
      // A missing first quote makes q2 npos as well, so the single test below covers both quotes.
      const auto q2 = q1 == std::string_view::npos ? q1 : t.find('"', q1 + 1);
      if (q2 == std::string_view::npos) {
        if (error) *error = std::string(origin) + ":" + std::to_string(line) + ": malformed #include";
        return false;
      }
      const std::string name(t.substr(q1 + 1, q2 - q1 - 1));
      // An empty resolver counts as not found, so a section without includes expands without one.
      std::optional<IncludeFile> inc = resolve ? resolve(name) : std::nullopt;
      if (!inc) {
        if (error) *error = std::string(origin) + ":" + std::to_string(line) + ": include \"" + name + "\" not found";
        return false;
      }
      if (std::find(included.begin(), included.end(), inc->path) == included.end()) {
        // Recorded before the recursive call, so files that include each other stop instead of
        // recursing forever.
        included.push_back(inc->path);
        GlslSection sub{inc->text, 1};
        // Passes the include's own path and id, so an error inside it is reported against that
        // file.
        if (!expand_includes(sub, inc->source_id, inc->path, resolve, included, out, error)) return false;
      }
      out->append("#line " + std::to_string(line + 1) + " " + std::to_string(source_id) + "\n");
    } else {
      out->append(raw);
      out->push_back('\n');
    }
    ++line;
  }
  return true;
}

}  // namespace engine::render
