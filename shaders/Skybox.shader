// A procedural gradient sky: ground colour below the horizon, horizon colour blending into the
// sky tint towards the zenith, and a sun disk in the main light's direction. Drawn as a
// full-screen triangle at the far plane (depth 1), so less-or-equal passes only where nothing
// nearer was drawn; the view direction is rebuilt from the inverse view-projection.
@shader Skybox/Procedural
@queue Background
@property _SkyTint color 0.28 0.45 0.75 1
@property _HorizonColor color 0.75 0.8 0.85 1
@property _GroundColor color 0.32 0.3 0.28 1
@property _Exposure float 1
@property _SunSize float 0.04
@property _SunIntensity float 8

@pass Skybox
@depth_test less_equal
@depth_write off
@cull off
@common
#include "include/Core.glsl"
uniform vec4 _SkyTint;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform float _Exposure;
uniform float _SunSize;
uniform float _SunIntensity;
uniform vec4 _MainLightPosition;
uniform vec4 _MainLightColor;
#ifdef SHADER_STAGE_VERTEX
out vec2 v_NDC;
#else
in vec2 v_NDC;
#endif
@vertex
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_NDC = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  vec4 far = _MatrixInvVP * vec4(v_NDC, 1.0, 1.0);
  vec3 dir = safe_normalize(far.xyz / (abs(far.w) > 1e-8 ? far.w : 1e-8) - _WorldSpaceCameraPos.xyz, vec3(0.0, 0.0, 1.0));
  float h = dir.y;
  vec3 sky = mix(_HorizonColor.rgb, _SkyTint.rgb, pow(clamp(h, 0.0, 1.0), 0.5));
  vec3 ground = mix(_HorizonColor.rgb, _GroundColor.rgb, clamp(-h * 8.0, 0.0, 1.0));
  vec3 c = h >= 0.0 ? sky : ground;
  vec3 sun_dir = safe_normalize(_MainLightPosition.xyz, vec3(0.0, 1.0, 0.0));
  float sun = smoothstep(1.0 - _SunSize * _SunSize, 1.0 - 0.25 * _SunSize * _SunSize, dot(dir, sun_dir));
  c += sun * _SunIntensity * _MainLightColor.rgb * step(0.0, h);
  out_Color = vec4(c * _Exposure, 1.0);
}
