// The precomputation shader of the physically based sky. Its material receives a copy of the sky
// material's properties every frame; the globals come from the sky's set-up pass.
//   pass 0 SkyView             the sky-view table (256 x 144), camera-space skies only
//   pass 1 MultipleScattering  the multiple-scattering table (32 x 32)
//   pass 2 InScatteredRadiance one depth slice ("PBSky_TableCoord_Z") of the three 4D tables at
//                              once: air single, aerosol single and multiple scattering
//   pass 3 GroundIrradiance    the ground irradiance per sun zenith (256 x 1), world-space skies
//   pass 4 Composite           aerial perspective and height fog over the camera colour, through
//                              dual-source blending (colour + per-channel transmittance), so the
//                              pass never reads the target it draws into
// Every table holds radiance (or irradiance) per unit sun illuminance.
@shader Hidden/Sky/PhysicallyBasedSkyPrecomputation
@queue Overlay
@property _MultiScatteringLUT texture black
@property _CelestialLightCount float 0
@property PBSky_TableCoord_Z int 0
@depth_test off
@depth_write off
@cull off

@common
#include "include/FullScreen.glsl"
#include "sky/Atmosphere.glsl"
uniform sampler2D _MultiScatteringLUT;

// Single scattering (without phase) of air and aerosols and the multiple-scattering in-scatter
// along a ray from altitude h, with the transmittance of the whole ray. Samples crowd towards
// the origin for rays going up (where the air is densest) and are even for rays to the ground.
void sky_integrate(float h, float R, float mu, float mu_s, float nu, float tmax, int samples, bool to_ground,
                   out vec3 air, out vec3 aer, out vec3 ms, out vec3 T) {
  air = vec3(0.0);
  aer = vec3(0.0);
  ms = vec3(0.0);
  T = vec3(1.0);
  float r = R + h;
  float n = float(samples);
  for (int i = 0; i < samples; ++i) {
    float u0 = float(i) / n, u1 = float(i + 1) / n;
    float t0 = to_ground ? u0 * tmax : u0 * u0 * tmax;
    float t1 = to_ground ? u1 * tmax : u1 * u1 * tmax;
    float t = 0.5 * (t0 + t1), dt = t1 - t0;
    float hp = max(sky_altitude_along(h, R, mu, t), 0.0);
    float rp = R + hp;
    float mu_s_p = clamp((r * mu_s + t * nu) / rp, -1.0, 1.0);
    vec3 Ts = sky_sun_transmittance(hp, R, mu_s_p);
    vec3 sigma_e = sky_extinction(hp);
    vec3 seg = exp(-sigma_e * dt);
    vec3 w = T * (vec3(1.0) - seg) / sigma_e;
    vec3 s_air = sky_air_scattering(hp);
    vec3 s_aer = sky_aerosol_scattering(hp);
    air += w * s_air * Ts;
    aer += w * s_aer * Ts;
    ms += w * (s_air + s_aer) * texture(_MultiScatteringLUT, sky_ms_uv(hp, mu_s_p)).rgb;
    T *= seg;
  }
}

// The same for the short rays of aerial perspective (at most the fog distance, a few km near the
// ground): the sun's transmittance and the multiple-scattering transfer change little along
// them, so both are taken at the ends and interpolated instead of evaluated at every sample.
void sky_integrate_short(float h, float R, float mu, float mu_s, float nu, float tmax, int samples,
                         out vec3 air, out vec3 aer, out vec3 ms, out vec3 T) {
  air = vec3(0.0);
  aer = vec3(0.0);
  ms = vec3(0.0);
  T = vec3(1.0);
  float r = R + h;
  float h1 = max(sky_altitude_along(h, R, mu, tmax), 0.0);
  float mu_s1 = clamp((r * mu_s + tmax * nu) / (R + h1), -1.0, 1.0);
  vec3 Ts0 = sky_sun_transmittance(h, R, mu_s), Ts1 = sky_sun_transmittance(h1, R, mu_s1);
  vec3 P0 = texture(_MultiScatteringLUT, sky_ms_uv(h, mu_s)).rgb, P1 = texture(_MultiScatteringLUT, sky_ms_uv(h1, mu_s1)).rgb;
  float dt = tmax / float(samples);
  for (int i = 0; i < samples; ++i) {
    float f = (float(i) + 0.5) / float(samples);
    float hp = max(sky_altitude_along(h, R, mu, f * tmax), 0.0);
    vec3 sigma_e = sky_extinction(hp);
    vec3 seg = exp(-sigma_e * dt);
    vec3 w = T * (vec3(1.0) - seg) / sigma_e;
    vec3 s_air = sky_air_scattering(hp);
    vec3 s_aer = sky_aerosol_scattering(hp);
    vec3 Ts = mix(Ts0, Ts1, f);
    air += w * s_air * Ts;
    aer += w * s_aer * Ts;
    ms += w * (s_air + s_aer) * mix(P0, P1, f);
    T *= seg;
  }
}

// Sunlight reflected by the ground at the end of a ray, seen through the ray's transmittance.
vec3 sky_ground_bounce(float h, float R, float mu_s, float nu, float t, vec3 T) {
  float mu_s_g = clamp(((R + h) * mu_s + t * nu) / R, -1.0, 1.0);
  return T * _GroundAlbedo_PlanetRadius.rgb * (1.0 / SKY_PI) * sky_sun_transmittance(0.0, R, mu_s_g) * sky_saturate(mu_s_g);
}

// Uniform directions on the sphere (the Fibonacci spiral the ambient probe uses too).
vec3 sky_sphere_direction(int i, int count) {
  float y = -1.0 + 2.0 * float(i) / float(count - 1);
  float r = sqrt(max(1.0 - y * y, 0.0));
  float phi = float(i) * SKY_PI * (3.0 - sqrt(5.0));
  return vec3(-r * cos(phi), y, r * sin(phi));
}

@pass SkyView
@keywords _ ATMOSPHERIC_SCATTERING_LOW_RES
@keywords _ STEREO_INSTANCING_ON
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  float R = sky_planet_radius();
  float h = sky_camera_altitude();
  vec2 unit = clamp((gl_FragCoord.xy - 0.5) / (vec2(SKY_VIEW_W, SKY_VIEW_H) - 1.0), 0.0, 1.0);
  vec2 ray = sky_view_ray(h, R, unit);
  float mu = ray.x, cos_az = ray.y;
  float mu_s = dot(sky_up(), sky_sun_direction());
  float sin_t = sqrt(sky_saturate(1.0 - mu * mu)), sin_s = sqrt(sky_saturate(1.0 - mu_s * mu_s));
  float nu = clamp(mu * mu_s + sin_t * sin_s * cos_az, -1.0, 1.0);
  bool ground;
  float tmax = sky_ray_length(h, R, mu, ground);
  vec3 air, aer, ms, T;
  sky_integrate(h, R, mu, mu_s, nu, tmax, 24, ground, air, aer, ms, T);
  vec3 L = air * sky_rayleigh_phase(nu) + aer * sky_aerosol_phase(nu) + ms;
  if (ground) L += sky_ground_bounce(h, R, mu_s, nu, tmax, T);
  out_Color = vec4(sky_finite(L), 1.0);
}

@pass MultipleScattering
@keywords _ ATMOSPHERIC_SCATTERING_LOW_RES
@keywords _ STEREO_INSTANCING_ON
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  float R = sky_planet_radius();
  vec2 unit = clamp((gl_FragCoord.xy - 0.5) / (SKY_MS_SIZE - 1.0), 0.0, 1.0);
  float mu_s = unit.x * 2.0 - 1.0;
  float h = clamp(unit.y * sky_depth(), 1.0, sky_depth() - 1.0);
  vec3 sun = vec3(sqrt(sky_saturate(1.0 - mu_s * mu_s)), mu_s, 0.0);
  const int kDirections = 64;
  const int kSamples = 16;
  vec3 L2 = vec3(0.0), fms = vec3(0.0);
  float r = R + h;
  for (int i = 0; i < kDirections; ++i) {
    vec3 d = sky_sphere_direction(i, kDirections);
    float mu = d.y, nu = dot(d, sun);
    bool ground;
    float tmax = sky_ray_length(h, R, mu, ground);
    vec3 T = vec3(1.0), L = vec3(0.0), f = vec3(0.0);
    for (int s = 0; s < kSamples; ++s) {
      float t = (float(s) + 0.5) / float(kSamples) * tmax, dt = tmax / float(kSamples);
      float hp = max(sky_altitude_along(h, R, mu, t), 0.0);
      float mu_s_p = clamp((r * mu_s + t * nu) / (R + hp), -1.0, 1.0);
      vec3 sigma_s = sky_air_scattering(hp) + sky_aerosol_scattering(hp);
      vec3 sigma_e = sky_extinction(hp);
      vec3 seg = exp(-sigma_e * dt);
      vec3 w = T * (vec3(1.0) - seg) / sigma_e;
      L += w * sigma_s * sky_sun_transmittance(hp, R, mu_s_p) * (0.25 / SKY_PI);
      f += w * sigma_s;
      T *= seg;
    }
    if (ground) L += sky_ground_bounce(h, R, mu_s, nu, tmax, T);
    L2 += L / float(kDirections);
    fms += f / float(kDirections);
  }
  // Every further order scatters the same fraction f_ms again: a geometric series.
  vec3 psi = L2 / max(vec3(1.0) - fms, vec3(1e-3));
  out_Color = vec4(sky_finite(psi), 1.0);
}

@pass InScatteredRadiance
@keywords _ ATMOSPHERIC_SCATTERING_LOW_RES
@keywords _ STEREO_INSTANCING_ON
@common
uniform int PBSky_TableCoord_Z;
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Air;
layout(location = 1) out vec4 out_Aerosol;
layout(location = 2) out vec4 out_Multiple;
void main() {
  float R = sky_planet_radius();
  // X views, Z x W packed in Y, the altitude across the slices.
  ivec2 px = ivec2(gl_FragCoord.xy);
  float nx = SKY_TABLE_X;
  float slices = SKY_TABLE_ALTITUDES;
  bool ground = float(px.x) < nx * 0.5;
  float x = (float(px.x) + 0.5) / nx;
  float u_mu = sky_saturate(sky_unit_from_tex(ground ? 1.0 - 2.0 * x : 2.0 * x - 1.0, nx * 0.5));
  int w = int(SKY_TABLE_W);
  float u_mu_s = float(px.y / w) / (SKY_TABLE_Z - 1.0);
  float u_nu = float(px.y % w) / (SKY_TABLE_W - 1.0);
  float u_r = float(clamp(PBSky_TableCoord_Z, 0, int(slices) - 1)) / max(slices - 1.0, 1.0);
  vec4 ray = sky_table_ray(R, vec4(u_mu, u_r, u_mu_s, u_nu), ground);
  float h = ray.x, mu = ray.y, mu_s = ray.z;
  // Not every azimuth exists for a pair of zenith angles: keep nu inside the reachable range.
  float spread = sqrt(sky_saturate((1.0 - mu * mu) * (1.0 - mu_s * mu_s)));
  float nu = clamp(ray.w, mu * mu_s - spread, mu * mu_s + spread);
  float t;
  bool hits = sky_hits_ground(h, R, mu, t);
  // The ground half holds rays that reach the ground; rounding at the split may disagree.
  float tmax = ground ? (hits ? t : 0.0) : sky_distance_to_top(h, R, mu);
  vec3 air, aer, ms, T;
  sky_integrate(h, R, mu, mu_s, nu, tmax, 24, ground, air, aer, ms, T);
  out_Air = vec4(sky_finite(air), 1.0);
  out_Aerosol = vec4(sky_finite(aer), 1.0);
  out_Multiple = vec4(sky_finite(ms), 1.0);
}

@pass GroundIrradiance
@keywords _ ATMOSPHERIC_SCATTERING_LOW_RES
@keywords _ STEREO_INSTANCING_ON
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  float R = sky_planet_radius();
  float unit = clamp((gl_FragCoord.x - 0.5) / 255.0, 0.0, 1.0);
  float mu_s = unit * 2.0 - 1.0;
  float h = 1.0;
  vec3 sun = vec3(sqrt(sky_saturate(1.0 - mu_s * mu_s)), mu_s, 0.0);
  vec3 E = sky_sun_transmittance(h, R, mu_s) * max(mu_s, 0.0);
  // The sky's irradiance over the upper hemisphere: 4 bands of equal solid angle x 8 azimuths.
  const int kBands = 4, kAzimuths = 8;
  float dw = 2.0 * SKY_PI / float(kBands * kAzimuths);
  for (int b = 0; b < kBands; ++b) {
    float mu = (float(b) + 0.5) / float(kBands);
    float sin_t = sqrt(sky_saturate(1.0 - mu * mu));
    for (int a = 0; a < kAzimuths; ++a) {
      float phi = (float(a) + 0.5) / float(kAzimuths) * 2.0 * SKY_PI;
      vec3 d = vec3(sin_t * cos(phi), mu, sin_t * sin(phi));
      float nu = dot(d, sun);
      bool ground;
      float tmax = sky_ray_length(h, R, mu, ground);
      vec3 air, aer, ms, T;
      sky_integrate(h, R, mu, mu_s, nu, tmax, 12, ground, air, aer, ms, T);
      E += (air * sky_rayleigh_phase(nu) + aer * sky_aerosol_phase(nu) + ms) * mu * dw;
    }
  }
  out_Color = vec4(sky_finite(E), 1.0);
}

@pass Composite
@blend One Src1Color
@keywords _ PHYSICALLY_BASED_SKY
@keywords _ VISUAL_ENVIRONMENT_DYNAMIC_SKY
@keywords _ VOLUMETRIC_CLOUDS
@keywords _ LOCAL_SKY
@common
uniform mat4 _MatrixInvVP;
uniform vec4 _WorldSpaceCameraPos;
uniform sampler2D _CameraDepthTexture;
uniform float _EnableAtmosphericScattering;
uniform int _FogEnabled;
uniform float _MaxFogDistance;
uniform float _FogColorMode;              // 0 constant colour, 1 the sky's colour
uniform vec4 _FogColor;                   // the colour, or the tint of the sky's colour
uniform vec4 _MipFogParameters;           // near, far (m), the far mip as a fraction
uniform vec4 _HeightFogBaseScattering;
uniform float _HeightFogBaseExtinction;   // per metre below the base height
uniform float _HeightFogBaseHeight;       // m, relative to the camera
uniform vec4 _HeightFogExponents;         // 1 / scale height, scale height (m)
uniform float _UnderWaterEnabled;
uniform float _FogWaterHeight;            // m
uniform float _SkyTextureMipCounts;
uniform samplerCube _SkyTexture;
uniform samplerCube _GlossyEnvironmentCubeMap;
uniform sampler2D _SkyViewLUT;
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0, index = 0) out vec4 out_Color;
layout(location = 0, index = 1) out vec4 out_Transmittance;

// Fog extinction at height x above the camera: constant below the base, exponential above it.
float fog_density(float x) {
  return _HeightFogBaseExtinction * exp(-max(x - _HeightFogBaseHeight, 0.0) * _HeightFogExponents.x);
}
// Its integral over height from the camera (0) to x.
float fog_integral(float x) {
  float hb = _HeightFogBaseHeight, Hf = _HeightFogExponents.y;
  float below = min(x, hb) - min(0.0, hb);
  float above = Hf * (exp(-max(0.0 - hb, 0.0) / Hf) - exp(-max(x - hb, 0.0) / Hf));
  return _HeightFogBaseExtinction * (below + above);
}
// Optical depth along D metres of a ray climbing at cosine mu (flat layers near the camera).
float fog_optical_depth(float D, float mu) {
  float dh = D * mu;
  if (abs(dh) < 1e-3 * max(_HeightFogExponents.y, 1e-3)) return D * fog_density(0.5 * dh);
  return max((fog_integral(dh) - fog_integral(0.0)) / mu, 0.0);
}

// The sky's colour for the fog: the blurred sky cube by distance (near the blurriest mip, far
// the mip the far fraction names), else the sky-view table, else white; times the tint.
vec3 fog_sky_color(vec3 v, float dist) {
  if (_SkyTextureMipCounts > 0.5) {
    float range = max(_MipFogParameters.y - _MipFogParameters.x, 1e-3);
    float f = sky_saturate((dist - _MipFogParameters.x) / range);
    float mip = (1.0 - _MipFogParameters.z * f) * (_SkyTextureMipCounts - 1.0);
#if defined(VOLUMETRIC_CLOUDS) || !defined(VISUAL_ENVIRONMENT_DYNAMIC_SKY)
    // "_SkyTexture" is the sky without clouds, so the fog does not pick up cloud colour.
    return textureLod(_SkyTexture, v, mip).rgb;
#else
    return textureLod(_GlossyEnvironmentCubeMap, v, mip).rgb;
#endif
  }
#if defined(PHYSICALLY_BASED_SKY) && !defined(LOCAL_SKY)
  float R = sky_planet_radius();
  float h = sky_camera_altitude();
  vec3 up = sky_up(), sun = sky_sun_direction();
  float mu = dot(v, up);
  vec3 vh = v - mu * up, sh = sun - dot(sun, up) * up;
  float lv = length(vh), ls = length(sh);
  float cos_az = lv > 1e-5 && ls > 1e-5 ? dot(vh / lv, sh / ls) : 1.0;
  vec3 L = texture(_SkyViewLUT, sky_view_uv(h, R, mu, cos_az)).rgb;
  return L * _CelestialBody_Color.rgb * _IntensityMultiplier;
#else
  return vec3(1.0);
#endif
}

void main() {
  vec2 uv = v_BlitUV;
  float depth = texture(_CameraDepthTexture, uv).r;
  bool sky_pixel = depth >= 1.0;
  vec4 p = _MatrixInvVP * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
  vec3 pos = p.xyz / (abs(p.w) > 1e-20 ? p.w : 1e-20);
  vec3 to = pos - _WorldSpaceCameraPos.xyz;
  float dist = length(to);
  vec3 v = dist > 0.0 ? to / dist : vec3(0.0, 0.0, 1.0);
  if (sky_pixel) {
    vec4 f = _MatrixInvVP * vec4(uv * 2.0 - 1.0, 1.0, 1.0);
    vec3 d = f.xyz / (abs(f.w) > 1e-20 ? f.w : 1e-20) - _WorldSpaceCameraPos.xyz;
    v = length(d) > 0.0 ? normalize(d) : v;
  }
  dist = sky_pixel ? _MaxFogDistance : min(dist, _MaxFogDistance);

  vec3 inscatter = vec3(0.0);
  vec3 transmittance = vec3(1.0);
#ifdef PHYSICALLY_BASED_SKY
  if (_EnableAtmosphericScattering > 0.5 && !sky_pixel && _CelestialLightCount > 0.5) {
    // Aerial perspective: single and multiple scattering between the camera and the surface.
    float R = sky_planet_radius();
    float h = sky_camera_altitude();
    vec3 up = sky_up(), sun = sky_sun_direction();
    float mu = dot(v, up), mu_s = dot(sun, up), nu = dot(v, sun);
    vec3 air, aer, ms, T;
    sky_integrate_short(h, R, mu, mu_s, nu, dist, 6, air, aer, ms, T);
    vec3 L = (air * sky_rayleigh_phase(nu) + aer * sky_aerosol_phase(nu) + ms) * _CelestialBody_Color.rgb * _IntensityMultiplier;
    float r = R + h;
    float cosHor = -sqrt(max(h * (2.0 * R + h), 0.0)) / r;
    L = sky_desaturate(L, _ColorSaturation) * sky_tint(max(mu, cosHor), cosHor);
    inscatter = L;
    transmittance = T;
  }
#endif
  // Fog is off while the camera is below the water surface, unless it is meant to fog there.
  bool under = _PlanetUpAltitude.w < _FogWaterHeight && _UnderWaterEnabled < 0.5;
  if (_FogEnabled == 1 && !under) {
    float od = fog_optical_depth(dist, dot(v, sky_up()));
    float Tf = exp(-od);
    vec3 c = _FogColorMode > 0.5 ? fog_sky_color(v, dist) * _FogColor.rgb : _FogColor.rgb;
    float albedo = _HeightFogBaseExtinction > 0.0 ? sky_saturate(_HeightFogBaseScattering.x / _HeightFogBaseExtinction) : 1.0;
    inscatter = inscatter * Tf + c * albedo * (1.0 - Tf);
    transmittance *= Tf;
  }
  out_Color = vec4(sky_finite(inscatter), 0.0);
  out_Transmittance = vec4(clamp(transmittance, 0.0, 1.0), 1.0);
}
