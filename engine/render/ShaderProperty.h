#pragma once
// Shader property ids: a process-wide name -> id table. Ids are small, dense, stable for the run
// and never reused, so passes compute them once ("_MainTex" is the same id everywhere).

#include <string>
#include <string_view>

namespace engine::render {

int shader_property_id(std::string_view name);
// The name an id was made from; empty for an id never handed out.
const std::string& shader_property_name(int id);

// The fixed names behind the material's main colour, texture and texture offset/scale.
namespace property_names {
inline constexpr std::string_view kMainColor = "_Color";
inline constexpr std::string_view kMainTexture = "_MainTex";
inline constexpr std::string_view kMainTextureST = "_MainTex_ST";  // (scale.x, scale.y, offset.x, offset.y)
inline constexpr std::string_view kEmissionColor = "_EmissionColor";
}  // namespace property_names

}  // namespace engine::render
