// The physically based sky: the global skybox material while the physical sky is chosen.
//   pass 0 Skybox    drawn by the pipeline's skybox stage (and skybox renderer lists): a full-
//                    screen triangle at the far plane, where nothing nearer was drawn
//   pass 1 CubeFace  drawn by the reflection probe into one face of its cube, from the inverse
//                    view-projection the probe sets ("_DisableSunDisk" is 1 there)
// Camera-space skies read the sky-view table; world-space skies ("LOCAL_SKY") read the 4D
// in-scattered tables at the camera's altitude and shade the planet's surface with the ground
// irradiance table. On top: the sun disk (while "SKY_NOT_BAKING" is on and "_DisableSunDisk" is
// 0) seen through the atmosphere, optional ground and space emission, the artistic tints, and
// the sky intensity. Output is linear HDR radiance, finite and at most 65000.
@shader Hidden/Skybox/PhysicallyBasedSky
@queue Background
@property _CelestialLightCount float 0
@property _CelestialBody_AngularRadius float 0.004363323
@property _CelestialBody_SurfaceColor vector 0 0 0 0
@property _CelestialBody_FlareCosInner float 0.99999046
@property _CelestialBody_FlareCosOuter float 0.999229
@property _CelestialBody_FlareColor vector 0 0 0 0
@property _CelestialBody_FlareFalloff float 4
@property _HasGroundAlbedoTexture int 0
@property _HasGroundEmissionTexture int 0
@property _HasSpaceEmissionTexture int 0
@property _GroundEmissionMultiplier float 1
@property _SpaceEmissionMultiplier float 1
@property _PlanetRotation matrix
@property _SpaceRotation matrix
@cull off

@common
#include "sky/Atmosphere.glsl"
uniform mat4 _MatrixInvVP;
uniform vec4 _WorldSpaceCameraPos;
uniform float _DisableSunDisk;
uniform float _CelestialBody_AngularRadius;
uniform vec4 _CelestialBody_SurfaceColor;
uniform float _CelestialBody_FlareCosInner;
uniform float _CelestialBody_FlareCosOuter;
uniform vec4 _CelestialBody_FlareColor;
uniform float _CelestialBody_FlareFalloff;
uniform int _HasGroundAlbedoTexture;
uniform samplerCube _GroundAlbedoTexture;
uniform int _HasGroundEmissionTexture;
uniform samplerCube _GroundEmissionTexture;
uniform float _GroundEmissionMultiplier;
uniform int _HasSpaceEmissionTexture;
uniform samplerCube _SpaceEmissionTexture;
uniform float _SpaceEmissionMultiplier;
uniform mat4 _PlanetRotation;
uniform mat4 _SpaceRotation;
uniform sampler2D _SkyViewLUT;
uniform sampler3D _AirSingleScatteringTexture;
uniform sampler3D _AerosolSingleScatteringTexture;
uniform sampler3D _MultipleScatteringTexture;
uniform sampler2D _GroundIrradianceTexture;

// The view direction of a clip-space point on the far plane.
vec3 sky_view_direction(vec2 ndc) {
  vec4 f = _MatrixInvVP * vec4(ndc, 1.0, 1.0);
  vec3 d = f.xyz / (abs(f.w) > 1e-20 ? f.w : 1e-20) - _WorldSpaceCameraPos.xyz;
  return safe_normalize_sky(d);
}

// The sky radiance seen from the camera along the unit direction v.
vec3 sky_radiance(vec3 v) {
  float R = sky_planet_radius();
  float h = sky_camera_altitude();
  vec3 up = sky_up();
  vec3 sun = sky_sun_direction();
  float mu = dot(v, up), mu_s = dot(sun, up), nu = dot(v, sun);
  float r = R + h;
  float cosHor = -sqrt(max(h * (2.0 * R + h), 0.0)) / r;
  float tg;
  bool ground = sky_hits_ground(h, R, mu, tg);
  vec3 E = _CelestialBody_Color.rgb;
  vec3 L;
#ifdef LOCAL_SKY
  vec4 units = sky_table_units(h, R, mu, mu_s, nu, ground);
  L = sky_table_read(_AirSingleScatteringTexture, units, ground) * sky_rayleigh_phase(nu) +
      sky_table_read(_AerosolSingleScatteringTexture, units, ground) * sky_aerosol_phase(nu) +
      sky_table_read(_MultipleScatteringTexture, units, ground);
  L *= E;
  if (ground) {
    // The planet's surface, lit by the ground irradiance at the point the ray meets it.
    vec3 n = safe_normalize_sky((r * up + tg * v));
    float mu_s_g = dot(n, sun);
    vec3 irradiance = texture(_GroundIrradianceTexture, vec2(sky_tex_from_unit(mu_s_g * 0.5 + 0.5, 256.0), 0.5)).rgb;
    vec3 albedo = _GroundAlbedo_PlanetRadius.rgb;
    if (_HasGroundAlbedoTexture != 0) albedo *= texture(_GroundAlbedoTexture, mat3(_PlanetRotation) * n).rgb;
    vec3 T = sky_transmittance_along(h, R, mu, tg, 8);
    L += albedo * (1.0 / SKY_PI) * irradiance * E * T;
  }
#else
  vec3 vh = v - mu * up, sh = sun - mu_s * up;
  float lv = length(vh), ls = length(sh);
  float cos_az = lv > 1e-5 && ls > 1e-5 ? dot(vh / lv, sh / ls) : 1.0;
  L = texture(_SkyViewLUT, sky_view_uv(h, R, mu, cos_az)).rgb * E;
  if (ground && _HasGroundAlbedoTexture != 0) {
    vec3 n = safe_normalize_sky((r * up + tg * v));
    L *= texture(_GroundAlbedoTexture, mat3(_PlanetRotation) * n).rgb;
  }
#endif
  if (ground && _HasGroundEmissionTexture != 0) {
    vec3 n = safe_normalize_sky((r * up + tg * v));
    L += texture(_GroundEmissionTexture, mat3(_PlanetRotation) * n).rgb * _GroundEmissionMultiplier;
  }
  L *= _IntensityMultiplier;
  if (!ground) {
    L = sky_desaturate(L, _ColorSaturation) * sky_tint(mu, cosHor);
    // What lies beyond the atmosphere, seen through it: space emission and the sun disk. The
    // transmittance along the view costs a closed-form optical depth, so it is taken only where
    // something shows through.
    bool space = _HasSpaceEmissionTexture != 0;
    bool disk = false;
#ifdef SKY_NOT_BAKING
    disk = _DisableSunDisk < 0.5 && _CelestialLightCount > 0.5 && nu >= min(_CelestialBody_FlareCosOuter, cos(_CelestialBody_AngularRadius));
#endif
    if (space || disk) {
      vec3 Tv = sky_sun_transmittance(h, R, mu);
      if (space) L += texture(_SpaceEmissionTexture, mat3(_SpaceRotation) * v).rgb * _SpaceEmissionMultiplier * Tv;
      if (disk) {
        float cos_disk = cos(_CelestialBody_AngularRadius);
        if (nu >= cos_disk) {
          // Limb darkening: the edge of the disk is dimmer than its centre.
          float x = sky_saturate((1.0 - nu) / max(1.0 - cos_disk, 1e-9));
          float limb = 1.0 - 0.6 * (1.0 - sqrt(max(1.0 - x, 0.0)));
          L += _CelestialBody_SurfaceColor.rgb * limb * Tv;
        } else {
          float span = max(_CelestialBody_FlareCosInner - _CelestialBody_FlareCosOuter, 1e-9);
          float f = sky_saturate((nu - _CelestialBody_FlareCosOuter) / span);
          L += _CelestialBody_FlareColor.rgb * 1e-3 * pow(f, _CelestialBody_FlareFalloff) * Tv;
        }
      }
    }
  }
  return sky_finite(L);
}

@pass Skybox
@depth_test less_equal
@depth_write off
@keywords _ LOCAL_SKY
@keywords _ ATMOSPHERIC_SCATTERING_LOW_RES
@keywords _ SKY_NOT_BAKING
@common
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
void main() { out_Color = vec4(sky_radiance(sky_view_direction(v_NDC)), 1.0); }

@pass CubeFace
@depth_test off
@depth_write off
@keywords _ LOCAL_SKY
@keywords _ ATMOSPHERIC_SCATTERING_LOW_RES
@keywords _ SKY_NOT_BAKING
@common
#include "include/FullScreen.glsl"
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() { out_Color = vec4(sky_radiance(sky_view_direction(v_BlitUV * 2.0 - 1.0)), 1.0); }
