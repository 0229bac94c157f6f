// The atmosphere model shared by the sky and precomputation shaders: the constants the sky's
// set-up pass uploads, densities and coefficients, phase functions, the sun's transmittance,
// stable ray geometry, and the parameterisations of the six tables.
//
// Physics: air (Rayleigh) and aerosols (Mie, Cornette-Shanks phase) with exponential densities,
// an ozone tent that only absorbs. Single scattering is integrated along rays; multiple
// scattering follows Hillaire 2020 (a 2D table of the isotropic multiple-scattering transfer
// Psi_ms(altitude, sun zenith) = L2 / (1 - f_ms), applied as sigma_s x Psi_ms along rays); the 4D
// in-scattered tables follow Bruneton and Neyret 2008 with the ground/sky split view
// parameterisation of the 2017 revision. Every table holds radiance per unit sun illuminance,
// so the sun's colour and the sky intensity multiply at lookup and never force a recompute.
//
// Geometry works with altitudes (metres above the sphere of radius R) rather than radii: with
// R = 6.4e6 m a float radius has a resolution of half a metre, which is the whole height of a
// camera lifted above the ground, so every formula below is written to avoid the difference of
// two radii.
//
// Units: metres, per-metre coefficients, radiance in the sun colour's units (lit shaders take
// the light colour as illuminance / pi; "_CelestialBody_Color" is the illuminance itself).

#ifndef SKY_ATMOSPHERE_GLSL
#define SKY_ATMOSPHERE_GLSL

#define SKY_PI 3.14159265
#define SKY_MAX_VALUE 65000.0

// ---- constants of the set-up pass ---------------------------------------------------------------
uniform float _AtmosphericDepth;            // H: the top of the atmosphere above the ground
uniform float _AtmosphericRadius;           // R + H
uniform float _AerosolAnisotropy;           // g
uniform float _AerosolPhasePartConstant;    // (1 - g^2) 3 / (8 pi (2 + g^2))
uniform float _AirDensityFalloff;           // 1 / air scale height
uniform float _AerosolDensityFalloff;       // 1 / aerosol scale height
uniform vec4 _AirSeaLevelExtinction;        // rgb per metre
uniform float _AerosolSeaLevelExtinction;   // per metre
uniform vec4 _AirSeaLevelScattering;        // rgb per metre (extinction x albedo)
uniform vec4 _AerosolSeaLevelScattering;    // rgb per metre
uniform vec4 _OzoneSeaLevelExtinction;      // rgb per metre at the layer's peak
uniform vec4 _OzoneScaleOffset;             // tent: clamp01(1 - |x h + y|)
uniform float _OzoneLayerStart;             // R + minimum altitude
uniform float _OzoneLayerEnd;               // R + minimum altitude + width
uniform vec4 _GroundAlbedo_PlanetRadius;    // rgb ground albedo, w planet radius R
uniform float _IntensityMultiplier;
uniform float _ColorSaturation;
uniform float _AlphaSaturation;
uniform float _AlphaMultiplier;
uniform vec4 _HorizonTint;
uniform vec4 _ZenithTint;
uniform float _HorizonZenithShiftPower;
uniform float _HorizonZenithShiftScale;
uniform vec4 _PBRSkyCameraPosPS;            // camera in planet space, lifted to >= 1 m
uniform vec4 _PlanetCenterRadius;           // world centre (m), w radius
uniform vec4 _PlanetUpAltitude;             // xyz up at the camera, w altitude before the lift
uniform vec4 _CelestialBody_Color;          // rgb sun illuminance (no attenuation)
uniform vec4 _CelestialBody_Forward;        // xyz direction the sunlight travels
uniform float _CelestialLightCount;         // 1 once a sun was uploaded

// ---- small helpers --------------------------------------------------------------------------------
float sky_saturate(float x) { return clamp(x, 0.0, 1.0); }
vec3 sky_finite(vec3 c) {
  // NaN fails every comparison, so it lands on 0; infinities are clamped like large values.
  return vec3(c.r >= 0.0 ? min(c.r, SKY_MAX_VALUE) : 0.0, c.g >= 0.0 ? min(c.g, SKY_MAX_VALUE) : 0.0,
              c.b >= 0.0 ? min(c.b, SKY_MAX_VALUE) : 0.0);
}
vec3 safe_normalize_sky(vec3 v) {
  float l = length(v);
  return l > 0.0 ? v / l : vec3(0.0, 1.0, 0.0);
}
float sky_planet_radius() { return max(_GroundAlbedo_PlanetRadius.w, 1.0); }
float sky_depth() { return max(_AtmosphericDepth, 1.0); }
vec3 sky_sun_direction() {
  vec3 f = -_CelestialBody_Forward.xyz;
  float l = length(f);
  return l > 0.0 ? f / l : vec3(0.0, 1.0, 0.0);
}
vec3 sky_up() {
  vec3 u = _PlanetUpAltitude.xyz;
  float l = length(u);
  return l > 0.0 ? u / l : vec3(0.0, 1.0, 0.0);
}
// The camera altitude the sky lookups use (at least 1 m, like the camera position).
float sky_camera_altitude() { return clamp(_PlanetUpAltitude.w, 1.0, sky_depth() - 1.0); }
// The texel centres of an n-texel axis for a unit coordinate, and back.
float sky_tex_from_unit(float x, float n) { return 0.5 / n + x * (1.0 - 1.0 / n); }
float sky_unit_from_tex(float u, float n) { return (u - 0.5 / n) / (1.0 - 1.0 / n); }

// ---- densities and coefficients ---------------------------------------------------------------
float sky_ozone_density(float h) { return sky_saturate(1.0 - abs(h * _OzoneScaleOffset.x + _OzoneScaleOffset.y)); }
vec3 sky_air_scattering(float h) { return _AirSeaLevelScattering.rgb * exp(-h * _AirDensityFalloff); }
vec3 sky_aerosol_scattering(float h) { return _AerosolSeaLevelScattering.rgb * exp(-h * _AerosolDensityFalloff); }
vec3 sky_extinction(float h) {
  vec3 e = _AirSeaLevelExtinction.rgb * exp(-h * _AirDensityFalloff) +
           vec3(_AerosolSeaLevelExtinction * exp(-h * _AerosolDensityFalloff)) +
           _OzoneSeaLevelExtinction.rgb * sky_ozone_density(h);
  return max(e, vec3(1e-30));
}

// ---- phase functions (cosine between the view ray and the direction towards the sun) -----------
float sky_rayleigh_phase(float nu) { return (1.0 + nu * nu) * 0.059683103; }
float sky_aerosol_phase(float nu) {
  float g = _AerosolAnisotropy;
  float x = inversesqrt(max(1.0 + g * g - 2.0 * g * nu, 1.1920929e-7));
  return _AerosolPhasePartConstant * (1.0 + nu * nu) * x * x * x;
}

// ---- ray geometry from altitude h with cosine mu to the local up --------------------------------
// Squared radius at distance t along the ray, and the altitude there, without differencing radii.
float sky_altitude_along(float h, float R, float mu, float t) {
  float r = R + h;
  float num = h * (2.0 * R + h) + t * (t + 2.0 * r * mu);  // r_t^2 - R^2
  float rt = sqrt(max(r * r + t * (t + 2.0 * r * mu), 0.0));
  return num / (rt + R);
}
// Distances to the sphere of altitude b (near, far); both negative on a miss.
vec2 sky_intersect_shell(float h, float R, float mu, float b) {
  float r = R + h;
  float disc = (b - h) * (2.0 * R + b + h) + r * r * mu * mu;
  if (disc < 0.0) return vec2(-1.0);
  float s = sqrt(disc);
  return vec2(-r * mu - s, -r * mu + s);
}
// Whether the ray meets the ground, and the distance to it.
bool sky_hits_ground(float h, float R, float mu, out float t) {
  vec2 g = sky_intersect_shell(h, R, mu, 0.0);
  t = g.x;
  return mu < 0.0 && g.x > 0.0;
}
float sky_distance_to_top(float h, float R, float mu) {
  return max(sky_intersect_shell(h, R, mu, sky_depth()).y, 0.0);
}
// The length of the ray inside the atmosphere: to the ground or out through the top.
float sky_ray_length(float h, float R, float mu, out bool ground) {
  float t;
  ground = sky_hits_ground(h, R, mu, t);
  return ground ? t : sky_distance_to_top(h, R, mu);
}

// ---- the sun's transmittance (closed form, as the CPU model computes it) ------------------------
float sky_chapman_upper(float z, float c) {
  float n = 0.761643 * (1.0 + 2.0 * z - c * c * z);
  float d = c * z + sqrt(z * (1.47721 + 0.273828 * c * c * z));
  return 0.5 * c + n / d;
}
float sky_chapman_horizontal(float z) { return 0.626657 * (inversesqrt(z) + 2.0 * sqrt(z)); }
// Chapman factor x e^(-h / Hs) for a ray from altitude h at cosine c to the local up.
float sky_chapman(float h, float R, float Hs, float c) {
  float r = R + h;
  float z = r / Hs;
  float s = sqrt(sky_saturate(1.0 - c * c));
  float v = sky_chapman_upper(z, abs(c)) * exp(-h / Hs);
  if (c < 0.0) {
    // Below the local horizontal: to the tangent point and back out, minus the half behind the
    // origin. R - r s written so the radii do not cancel.
    float tangent = R * (c * c / (1.0 + s)) - h * s;
    v = 2.0 * sky_chapman_horizontal(z * s) * exp(tangent / Hs) - v;
  }
  return v;
}
float sky_ozone_depth(float h, float R, float mu) {
  float b = _OzoneLayerStart - R;
  float w = max(_OzoneLayerEnd - _OzoneLayerStart, 1e-3);
  vec2 inner = sky_intersect_shell(h, R, mu, b);
  vec2 outer = sky_intersect_shell(h, R, mu, b + w);
  float a0 = inner.x, a1 = inner.y, c0 = outer.x, c1 = outer.y;
  float e0, x0, e1, x1;
  if (a0 < 0.0 && a1 >= 0.0) {
    float m = (c1 - a1) * 0.5;  // half the chord, as the CPU model takes it
    e0 = a1; x0 = m; e1 = m; x1 = c1;
  } else {
    float e = max(c0, 0.0);
    float x = a0 >= 0.0 ? a0 : c1;
    if (a0 >= 0.0) {
      e0 = e; x0 = x; e1 = a1; x1 = c1;
    } else {
      float m = (x - e) * 0.5;
      e0 = e; x0 = m; e1 = m; x1 = x;
    }
  }
  float sum = 0.0;
  for (int k = 0; k < 2; ++k) {
    float u = k == 0 ? 0.25 : 0.75;
    float l0 = x0 - e0, l1 = x1 - e1;
    sum += max(l0, 0.0) * 0.5 * sky_ozone_density(sky_altitude_along(h, R, mu, e0 + u * l0));
    sum += max(l1, 0.0) * 0.5 * sky_ozone_density(sky_altitude_along(h, R, mu, e1 + u * l1));
  }
  return 0.6 * sum;
}
vec3 sky_optical_depth_to_space(float h, float R, float mu) {
  float Ha = 1.0 / max(_AirDensityFalloff, 1e-12);
  float He = 1.0 / max(_AerosolDensityFalloff, 1e-12);
  vec3 air = _AirSeaLevelExtinction.rgb * (Ha * sky_chapman(h, R, Ha, mu));
  vec3 aer = vec3(_AerosolSeaLevelExtinction * He * sky_chapman(h, R, He, mu));
  return air + aer + _OzoneSeaLevelExtinction.rgb * sky_ozone_depth(h, R, mu);
}
// The fraction of sunlight reaching altitude h from the direction at cosine mu_s; 0 once the
// sun is below the geometric horizon. The opacity is shaped by the alpha saturation and
// multiplier exactly as on the CPU, so both models attenuate alike.
vec3 sky_sun_transmittance(float h, float R, float mu_s) {
  float r = R + h;
  float cosHor = -sqrt(max(h * (2.0 * R + h), 0.0)) / r;
  if (mu_s < cosHor) return vec3(0.0);
  vec3 T = exp(-sky_optical_depth_to_space(h, R, mu_s));
  vec3 a = vec3(1.0) - T;
  float m = (a.r + a.g + a.b) * 0.33333334;
  a = (vec3(m) + _AlphaSaturation * (a - vec3(m))) * _AlphaMultiplier;
  return clamp(vec3(1.0) - a, 0.0, 1.0);
}

// Transmittance along t metres of a ray from altitude h, by a short march of the extinction
// (cheaper than two closed-form depths, and exact enough for the rays that meet the ground).
vec3 sky_transmittance_along(float h, float R, float mu, float t, int samples) {
  vec3 od = vec3(0.0);
  float dt = t / float(samples);
  for (int i = 0; i < samples; ++i)
    od += sky_extinction(max(sky_altitude_along(h, R, mu, (float(i) + 0.5) * dt), 0.0)) * dt;
  return exp(-od);
}

// ---- artistic override ------------------------------------------------------------------------------
vec3 sky_desaturate(vec3 c, float s) {
  float m = (c.r + c.g + c.b) * 0.33333334;
  return vec3(m) + s * (c - vec3(m));
}
// The horizon-to-zenith tint for a view at cosine mu to the local up, with the horizon at cosHor.
vec3 sky_tint(float mu, float cosHor) {
  float horizon = acos(clamp(cosHor, -1.0, 1.0));
  float t = horizon > 0.0 ? (acos(clamp(mu, -1.0, 1.0)) - horizon) / (0.0 - horizon) : 1.0;
  float f = _HorizonZenithShiftScale * exp(t * _HorizonZenithShiftPower) - _HorizonZenithShiftScale;
  return _HorizonTint.rgb + (_ZenithTint.rgb - _HorizonTint.rgb) * f;
}

// ---- the multiple-scattering table (Hillaire): u = sun zenith cosine, v = altitude ----------------
#define SKY_MS_SIZE 32.0
vec2 sky_ms_uv(float h, float mu_s) {
  return vec2(sky_tex_from_unit(mu_s * 0.5 + 0.5, SKY_MS_SIZE), sky_tex_from_unit(sky_saturate(h / sky_depth()), SKY_MS_SIZE));
}

// ---- the in-scattered tables (Bruneton): X view, slice altitude, Y = sun zenith x sun azimuth -----
// The 4D split: X view directions, ALTITUDES slices, Z sun zeniths x W sun azimuths along Y.
#ifdef ATMOSPHERIC_SCATTERING_LOW_RES
#define SKY_TABLE_X 64.0
#define SKY_TABLE_ALTITUDES 16.0
#define SKY_TABLE_Z 16.0
#define SKY_TABLE_W 32.0
#else
#define SKY_TABLE_X 128.0
#define SKY_TABLE_ALTITUDES 32.0
#define SKY_TABLE_Z 16.0
#define SKY_TABLE_W 64.0
#endif
// The largest sun zenith the tables resolve (cos 102 degrees); below it the sky is dark anyway.
#define SKY_MU_S_MIN -0.2

float sky_rho_top(float R) { return sqrt(sky_depth() * (2.0 * R + sky_depth())); }

// Unit coordinates (view, altitude, sun zenith, azimuth) of a ray; `ground` picks the half.
vec4 sky_table_units(float h, float R, float mu, float mu_s, float nu, bool ground) {
  float Hr = sky_rho_top(R);
  float rho = sqrt(max(h * (2.0 * R + h), 0.0));
  float r = R + h;
  float u_mu;
  if (ground) {
    float disc = r * r * mu * mu - h * (2.0 * R + h);
    float d = -r * mu - sqrt(max(disc, 0.0));
    float dmin = h, dmax = rho;
    u_mu = dmax == dmin ? 0.0 : (d - dmin) / (dmax - dmin);
  } else {
    float disc = r * r * mu * mu + (sky_depth() - h) * (2.0 * R + sky_depth() + h);
    float d = -r * mu + sqrt(max(disc, 0.0));
    float dmin = sky_depth() - h, dmax = rho + Hr;
    u_mu = (d - dmin) / max(dmax - dmin, 1e-3);
  }
  // Sun zenith: the distance to the top from the ground, normalised, as in the 2017 revision.
  float Hd = sky_depth();
  float ds = max(sky_intersect_shell(0.0, R, mu_s, Hd).y, 0.0);
  float dmin = Hd, dmax = Hr;
  float a = (ds - dmin) / (dmax - dmin);
  float A = -2.0 * SKY_MU_S_MIN * R / (dmax - dmin);
  float u_mu_s = max(1.0 - a / A, 0.0) / (1.0 + a);
  return vec4(sky_saturate(u_mu), sky_saturate(rho / Hr), sky_saturate(u_mu_s), sky_saturate(nu * 0.5 + 0.5));
}

// The inverse: the ray a table texel stands for. Returns (h, mu, mu_s, nu); `ground` says which
// half the view coordinate fell in.
vec4 sky_table_ray(float R, vec4 units, bool ground) {
  float Hr = sky_rho_top(R);
  float rho = Hr * units.y;
  float h = rho * rho / (sqrt(R * R + rho * rho) + R);  // r - R without cancellation
  float r = R + h;
  float mu;
  if (ground) {
    float dmin = h, dmax = rho;
    float d = dmin + (dmax - dmin) * units.x;
    mu = d == 0.0 ? -1.0 : clamp(-(rho * rho + d * d) / (2.0 * r * d), -1.0, 1.0);
  } else {
    float dmin = sky_depth() - h, dmax = rho + Hr;
    float d = dmin + (dmax - dmin) * units.x;
    mu = d == 0.0 ? 1.0 : clamp((Hr * Hr - rho * rho - d * d) / (2.0 * r * d), -1.0, 1.0);
  }
  float Hd = sky_depth();
  float dmin = Hd, dmax = Hr;
  float A = -2.0 * SKY_MU_S_MIN * R / (dmax - dmin);
  float a = (A - units.z * A) / (1.0 + units.z * A);
  float d = dmin + min(a, A) * (dmax - dmin);
  float mu_s = d == 0.0 ? 1.0 : clamp((Hr * Hr - d * d) / (2.0 * R * d), -1.0, 1.0);
  float nu = clamp(units.w * 2.0 - 1.0, -1.0, 1.0);
  return vec4(h, mu, mu_s, nu);
}

// The table texture coordinate of the view axis: ground half [0, 0.5], sky half [0.5, 1].
float sky_table_x(float u_mu, bool ground, float nx) {
  float half_n = nx * 0.5;
  float c = sky_tex_from_unit(u_mu, half_n);
  return ground ? 0.5 - 0.5 * c : 0.5 + 0.5 * c;
}

// Reads one of the 4D tables: the sun zenith is interpolated by hand between two blocks of the
// packed Y axis; view, altitude and azimuth by the sampler.
vec3 sky_table_read(sampler3D table, vec4 units, bool ground) {
  float x = sky_table_x(units.x, ground, SKY_TABLE_X);
  float zc = sky_tex_from_unit(units.y, SKY_TABLE_ALTITUDES);
  float f = units.z * (SKY_TABLE_Z - 1.0);
  float z0 = floor(f);
  float z1 = min(z0 + 1.0, SKY_TABLE_Z - 1.0);
  float w = units.w * (SKY_TABLE_W - 1.0) + 0.5;
  float n = SKY_TABLE_Z * SKY_TABLE_W;
  vec3 a = texture(table, vec3(x, (z0 * SKY_TABLE_W + w) / n, zc)).rgb;
  vec3 b = texture(table, vec3(x, (z1 * SKY_TABLE_W + w) / n, zc)).rgb;
  return mix(a, b, f - z0);
}

// ---- the sky-view table (Hillaire): azimuth from the sun x view zenith ---------------------------
#define SKY_VIEW_W 256.0
#define SKY_VIEW_H 144.0
// View zenith angle of the horizon from altitude h.
float sky_horizon_zenith(float h, float R) { return 0.5 * SKY_PI + atan(sqrt(max(h * (2.0 * R + h), 0.0)), R); }
vec2 sky_view_uv(float h, float R, float mu, float cosAzimuth) {
  float zh = sky_horizon_zenith(h, R);
  float beta = SKY_PI - zh;
  float theta = acos(clamp(mu, -1.0, 1.0));
  float v;
  if (theta < zh) {
    float c = 1.0 - theta / zh;
    v = (1.0 - sqrt(max(c, 0.0))) * 0.5;
  } else {
    float c = (theta - zh) / max(beta, 1e-6);
    v = 0.5 + 0.5 * sqrt(sky_saturate(c));
  }
  float u = sqrt(sky_saturate((1.0 - cosAzimuth) * 0.5));
  return vec2(sky_tex_from_unit(u, SKY_VIEW_W), sky_tex_from_unit(v, SKY_VIEW_H));
}
// The inverse for a texel: (mu, cosAzimuth).
vec2 sky_view_ray(float h, float R, vec2 unit) {
  float zh = sky_horizon_zenith(h, R);
  float beta = SKY_PI - zh;
  float theta;
  if (unit.y < 0.5) {
    float c = 1.0 - 2.0 * unit.y;
    theta = zh * (1.0 - c * c);
  } else {
    float c = 2.0 * unit.y - 1.0;
    theta = zh + beta * c * c;
  }
  return vec2(cos(theta), 1.0 - 2.0 * unit.x * unit.x);
}

#endif
