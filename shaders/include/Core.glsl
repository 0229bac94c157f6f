// Engine-wide uniforms, vertex inputs and the varyings of mesh passes. Every mesh shader includes
// this first. Matrices: _MatrixV maps world to view space (looking down -Z, so it holds the flip
// of our left-handed world), _MatrixP is a GL projection, _MatrixVP = _MatrixP * _MatrixV.

#include "include/Color.glsl"

uniform mat4 _ObjectToWorld;
uniform mat4 _WorldToObject;
uniform mat4 _PrevObjectToWorld;      // last frame's, for motion vectors
uniform mat4 _MatrixV;
uniform mat4 _MatrixP;
uniform mat4 _MatrixVP;
uniform mat4 _MatrixInvVP;
uniform mat4 _NonJitteredMatrixVP;    // this frame, without the temporal AA jitter
uniform mat4 _PrevMatrixVP;           // last frame, without jitter
uniform vec4 _WorldSpaceCameraPos;    // xyz, metres
uniform vec4 _ScreenSize;             // (w, h, 1/w, 1/h) pixels
uniform vec4 _Time;                   // (t, sin t, cos t, dt) seconds

#ifdef SHADER_STAGE_VERTEX
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec3 in_Normal;
layout(location = 2) in vec4 in_Tangent;
layout(location = 3) in vec4 in_Color;
layout(location = 4) in vec2 in_UV0;
layout(location = 5) in vec2 in_UV1;
#define VARYING out
#else
#define VARYING in
#endif

VARYING vec3 v_PositionWS;
VARYING vec3 v_NormalWS;
VARYING vec4 v_TangentWS;   // xyz tangent, w bitangent sign
VARYING vec4 v_Color;
VARYING vec4 v_UV;          // xy main uv (scaled and offset), zw second uv
VARYING vec4 v_ClipCurrent; // non-jittered clip position, this frame
VARYING vec4 v_ClipPrevious;

vec3 object_to_world(vec3 p) { return (_ObjectToWorld * vec4(p, 1.0)).xyz; }
vec4 world_to_clip(vec3 p) { return _MatrixVP * vec4(p, 1.0); }
vec3 normal_to_world(vec3 n) {
  vec3 w = transpose(mat3(_WorldToObject)) * n;
  float l = length(w);
  return l > 0.0 ? w / l : vec3(0.0, 1.0, 0.0);
}

#ifdef SHADER_STAGE_VERTEX
// Fills every mesh varying; uv_st is the main texture's (scale.xy, offset.zw).
vec4 standard_vertex(vec4 uv_st) {
  vec3 pos = object_to_world(in_Position);
  v_PositionWS = pos;
  v_NormalWS = normal_to_world(in_Normal);
  vec3 t = mat3(_ObjectToWorld) * in_Tangent.xyz;
  float tl = length(t);
  v_TangentWS = vec4(tl > 0.0 ? t / tl : vec3(1.0, 0.0, 0.0), in_Tangent.w);
  v_Color = in_Color;
  v_UV = vec4(in_UV0 * uv_st.xy + uv_st.zw, in_UV1);
  v_ClipCurrent = _NonJitteredMatrixVP * vec4(pos, 1.0);
  v_ClipPrevious = _PrevMatrixVP * (_PrevObjectToWorld * vec4(in_Position, 1.0));
  return world_to_clip(pos);
}
#endif

// Screen-space motion in uv units (current minus previous), for the motion-vector target.
vec2 motion_vector() {
  vec2 a = v_ClipCurrent.xy / max(v_ClipCurrent.w, 1e-6);
  vec2 b = v_ClipPrevious.xy / max(v_ClipPrevious.w, 1e-6);
  return (a - b) * 0.5;
}

// normalize() that gives `fallback` for a zero vector instead of NaN.
vec3 safe_normalize(vec3 v, vec3 fallback) {
  float l = length(v);
  return l > 0.0 ? v / l : fallback;
}
