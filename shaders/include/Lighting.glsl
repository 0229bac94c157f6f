// Lighting for forward shaders: the main directional light with its shadow map and cookie, up to
// eight point and spot lights, ambient light from order-2 spherical harmonics and a glossy
// environment cube. Intensities: a light's colour already holds colour x intensity (linear).

uniform vec4 _MainLightPosition;        // xyz: unit direction towards the light
uniform vec4 _MainLightColor;           // rgb: colour x intensity
uniform mat4 _MainLightWorldToShadow;   // world -> shadow map uv (xy) and depth (z), all 0..1
uniform sampler2D _MainLightShadowmapTexture;
uniform vec4 _MainLightShadowParams;    // x strength 0..1, y depth bias, z normal offset (m),
                                        // w one shadow-map texel in depth units
uniform vec4 _MainLightShadowmapSize;   // (1/w, 1/h, w, h)
uniform mat4 _MainLightWorldToLight;    // cookie projection
uniform sampler2D _MainLightCookieTexture;
uniform float _MainLightCookieTextureFormat;  // 2: red channel, 1: alpha, 0: rgb

#define MAX_ADDITIONAL_LIGHTS 8
uniform int _AdditionalLightsCount;
uniform vec4 _AdditionalLightsPosition[MAX_ADDITIONAL_LIGHTS];     // xyz world position, metres
uniform vec4 _AdditionalLightsColor[MAX_ADDITIONAL_LIGHTS];        // rgb colour x intensity
uniform vec4 _AdditionalLightsAttenuation[MAX_ADDITIONAL_LIGHTS];  // x 1/range^2, y spot scale, z spot offset
uniform vec4 _AdditionalLightsSpotDir[MAX_ADDITIONAL_LIGHTS];      // xyz direction the light travels

// Order-2 SH, premultiplied so that irradiance/pi =
//   c0 + c1 y + c2 z + c3 x + c4 xy + c5 yz + c6 (3z^2 - 1) + c7 xz + c8 (x^2 - y^2)
uniform vec4 _AmbientSH[9];
uniform samplerCube _GlossyEnvironmentCubeMap;
uniform float _GlossyEnvironmentIntensity;

vec3 sample_sh(vec3 n) {
  vec3 r = _AmbientSH[0].rgb;
  r += _AmbientSH[1].rgb * n.y + _AmbientSH[2].rgb * n.z + _AmbientSH[3].rgb * n.x;
  r += _AmbientSH[4].rgb * (n.x * n.y) + _AmbientSH[5].rgb * (n.y * n.z);
  r += _AmbientSH[6].rgb * (3.0 * n.z * n.z - 1.0) + _AmbientSH[7].rgb * (n.x * n.z);
  r += _AmbientSH[8].rgb * (n.x * n.x - n.y * n.y);
  return max(r, vec3(0.0));
}

// A surface tilted away from the light spans more depth per shadow texel than a constant bias
// covers, which shows as stripes of self-shadow ("acne") under a low sun. So the receiver is
// looked up a little off its surface along the normal, and the depth bias grows with the slope
// (capped, so thin casters still throw a shadow).
float main_light_shadow(vec3 pos_ws, vec3 n) {
#ifdef _MAIN_LIGHT_SHADOWS
  vec3 l = safe_normalize(_MainLightPosition.xyz, vec3(0.0, 1.0, 0.0));
  float cos_t = clamp(dot(n, l), 0.0, 1.0);
  float sin_t = sqrt(1.0 - cos_t * cos_t);
  float tan_t = min(sin_t / max(cos_t, 1e-3), 4.0);
  vec4 c = _MainLightWorldToShadow * vec4(pos_ws + n * (_MainLightShadowParams.z * sin_t), 1.0);
  vec3 uvz = c.xyz / max(c.w, 1e-6);
  if (uvz.x <= 0.0 || uvz.x >= 1.0 || uvz.y <= 0.0 || uvz.y >= 1.0 || uvz.z >= 1.0) return 1.0;
  float ref = uvz.z - _MainLightShadowParams.y - 1.5 * _MainLightShadowParams.w * tan_t;
#ifdef _SHADOWS_SOFT
  float lit = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      lit += ref <= texture(_MainLightShadowmapTexture, uvz.xy + vec2(x, y) * _MainLightShadowmapSize.xy).r ? 1.0 : 0.0;
  lit /= 9.0;
#else
  float lit = ref <= texture(_MainLightShadowmapTexture, uvz.xy).r ? 1.0 : 0.0;
#endif
  return mix(1.0, lit, _MainLightShadowParams.x);
#else
  return 1.0;
#endif
}

vec3 main_light_cookie(vec3 pos_ws) {
#ifdef _LIGHT_COOKIES
  vec2 uv = 0.5 * (_MainLightWorldToLight * vec4(pos_ws, 1.0)).xy + 0.5;
  vec4 c = texture(_MainLightCookieTexture, clamp(uv, 0.0, 1.0));
  if (_MainLightCookieTextureFormat > 1.5) return vec3(c.r);
  if (_MainLightCookieTextureFormat > 0.5) return vec3(c.a);
  return c.rgb;
#else
  return vec3(1.0);
#endif
}

// Diffuse plus normalised Blinn-Phong specular for one light.
vec3 shade_light(vec3 light_color, vec3 l, vec3 n, vec3 v, vec3 diffuse, vec3 f0, float smoothness) {
  float ndl = max(dot(n, l), 0.0);
  vec3 h = safe_normalize(l + v, n);
  float power = exp2(10.0 * smoothness + 1.0);
  float spec = (power + 8.0) * 0.125 * pow(max(dot(n, h), 0.0), power);
  return light_color * ndl * (diffuse + f0 * spec);
}

vec3 additional_lights(vec3 pos_ws, vec3 n, vec3 v, vec3 diffuse, vec3 f0, float smoothness) {
  vec3 sum = vec3(0.0);
  int count = min(_AdditionalLightsCount, MAX_ADDITIONAL_LIGHTS);
  for (int i = 0; i < count; ++i) {
    vec3 to_light = _AdditionalLightsPosition[i].xyz - pos_ws;
    float d2 = max(dot(to_light, to_light), 1e-4);
    vec3 l = to_light * inversesqrt(d2);
    vec4 att = _AdditionalLightsAttenuation[i];
    float r = d2 * att.x;  // (d / range)^2
    float window = clamp(1.0 - r * r, 0.0, 1.0);
    float distance_att = window * window / (1.0 + 25.0 * r);
    float spot = clamp(dot(_AdditionalLightsSpotDir[i].xyz, -l) * att.y + att.z, 0.0, 1.0);
    sum += shade_light(_AdditionalLightsColor[i].rgb * distance_att * spot * spot, l, n, v, diffuse, f0, smoothness);
  }
  return sum;
}

// Full forward lighting of an opaque or transparent surface.
vec3 forward_lighting(vec3 pos_ws, vec3 n, vec3 albedo, float metallic, float smoothness, float occlusion) {
  vec3 v = normalize(_WorldSpaceCameraPos.xyz - pos_ws);
  vec3 diffuse = albedo * (1.0 - metallic);
  vec3 f0 = mix(vec3(0.04), albedo, metallic);
  vec3 main_color = _MainLightColor.rgb * main_light_shadow(pos_ws, n) * main_light_cookie(pos_ws);
  vec3 c = shade_light(main_color, safe_normalize(_MainLightPosition.xyz, vec3(0.0, 1.0, 0.0)), n, v, diffuse, f0, smoothness);
  c += additional_lights(pos_ws, n, v, diffuse, f0, smoothness);
  c += sample_sh(n) * diffuse * occlusion;
  vec3 r = reflect(-v, n);
  float levels = float(textureQueryLevels(_GlossyEnvironmentCubeMap));
  vec3 env = textureLod(_GlossyEnvironmentCubeMap, r, (1.0 - smoothness) * max(levels - 1.0, 0.0)).rgb;
  float fresnel = pow(1.0 - max(dot(n, v), 0.0), 5.0);
  c += env * _GlossyEnvironmentIntensity * mix(f0, vec3(smoothness), fresnel * smoothness) * occlusion;
  return c;
}
