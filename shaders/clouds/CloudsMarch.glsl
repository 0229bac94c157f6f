// The cloud layer and its ray march, shared by the trace (0), shadow (4) and probe-face (8)
// passes. Positions are in planet space (world space with the planet centre at the origin) where
// noted; the layer is the shell between _LowestCloudAltitude and _HighestCloudAltitude, which
// are radii from that centre.
//
// Density: the shape volume's Perlin-Worley value (r) remapped by its Worley octaves (gba),
// cut at a coverage threshold from _ShapeFactor and scaled by the height profile of "_CloudCurveTexture" (r density, g
// erosion, b 1 - occlusion), then worn away at the edges by the erosion volume. Light: Beer-
// Lambert towards the sun with a softer lobe for multiple scattering, two Henyey-Greenstein
// lobes, a powder term, and the ambient probe (cube or spherical harmonics) by height.

uniform mat4 _MatrixInvVP;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _MainLightPosition;
uniform vec4 _MainLightColor;
uniform float _FrameIndex;
uniform sampler2D _CloudCurveTexture;
uniform sampler3D _ShapeNoiseTexture;
uniform sampler3D _ErosionNoiseTexture;
uniform samplerCube _VolumetricCloudsAmbientProbe;
uniform float _NumPrimarySteps, _NumLightSteps, _MaxStepSize;
uniform float _HighestCloudAltitude, _LowestCloudAltitude, _CloudNearPlane;
uniform vec4 _PlanetCenterRadius;
uniform vec4 _ShapeNoiseOffset;
uniform float _VerticalShapeNoiseOffset;
uniform vec4 _WindVector;
uniform float _MediumWindSpeed, _SmallWindSpeed, _AltitudeDistortion;
uniform float _VerticalShapeWindDisplacement, _VerticalErosionWindDisplacement;
uniform float _DensityMultiplier, _PowderEffectIntensity;
uniform float _ShapeScale, _ShapeFactor, _ErosionScale, _ErosionFactor, _ErosionOcclusion;
uniform float _MicroErosionScale, _MicroErosionFactor;
uniform float _FadeInStart, _FadeInDistance, _MultiScattering;
uniform vec4 _ScatteringTint;
uniform float _AmbientProbeDimmer, _SunLightDimmer;
uniform vec4 _SunColor;
uniform vec4 clouds_SHAr, clouds_SHAg, clouds_SHAb, clouds_SHBr, clouds_SHBg, clouds_SHBb, clouds_SHC;

const float kCloudsPi = 3.14159265;

// The world direction through a full-screen uv of the current view.
vec3 view_ray(vec2 uv, vec3 camera) {
  vec4 farH = _MatrixInvVP * vec4(uv * 2.0 - 1.0, 1.0, 1.0);
  vec3 d = farH.xyz / max(abs(farH.w), 1e-6) * sign(farH.w) - camera;
  return dot(d, d) > 0.0 ? normalize(d) : vec3(0.0, 1.0, 0.0);
}

// Near and far distances to a sphere around the planet centre; (-1, -1) on a miss.
vec2 sphere_hits(vec3 o, vec3 d, float radius) {
  float b = dot(o, d);
  float c = dot(o, o) - radius * radius;
  float h = b * b - c;
  if (h < 0.0) return vec2(-1.0);
  h = sqrt(h);
  return vec2(-b - h, -b + h);
}

// The stretch of the ray (planet-space origin o) inside the layer: (start, end), end <= start
// when it misses.
vec2 layer_span(vec3 o, vec3 dir, float lower, float upper) {
  vec2 outer = sphere_hits(o, dir, upper);
  if (outer.y <= 0.0) return vec2(1.0, 0.0);
  vec2 inner = sphere_hits(o, dir, lower);
  float r = length(o);
  if (r < lower) return vec2(inner.y, outer.y);
  return vec2(max(outer.x, 0.0), inner.x > 0.0 ? inner.x : outer.y);
}

float henyey_greenstein(float cosTheta, float g) {
  float g2 = g * g;
  return (1.0 - g2) / (4.0 * kCloudsPi * pow(max(1.0 + g2 - 2.0 * g * cosTheta, 1e-4), 1.5));
}

vec3 clouds_ambient(vec3 n) {
#ifdef _CLOUDS_AMBIENT_PROBE
  return textureLod(_VolumetricCloudsAmbientProbe, n, 3.0).rgb;
#else
  vec4 a = vec4(n, 1.0);
  vec4 b = n.xyzz * n.yzzx;
  vec3 c = vec3(dot(clouds_SHAr, a), dot(clouds_SHAg, a), dot(clouds_SHAb, a)) +
           vec3(dot(clouds_SHBr, b), dot(clouds_SHBg, b), dot(clouds_SHBb, b)) +
           clouds_SHC.rgb * (n.x * n.x - n.y * n.y);
  return max(c, vec3(0.0));
#endif
}

float remap01(float v, float lo, float hi) { return clamp((v - lo) / max(hi - lo, 1e-4), 0.0, 1.0); }

// Extinction (1/m) at a planet-space point; `erode` off skips the erosion (light and shadow
// rays, where the fine detail does not show). `footprint` (m) is the size one sample stands for:
// where it spans several noise texels a coarser mip is read, so distant clouds do not alias.
float cloud_density(vec3 p, float lower, float thickness, bool erode, float footprint) {
  float h = clamp((length(p) - lower) / thickness, 0.0, 1.0);
  vec4 profile = textureLod(_CloudCurveTexture, vec2(0.5, h), 0.0);
  if (profile.r <= 0.0) return 0.0;
  vec3 wind = vec3(_WindVector.x, 0.0, _WindVector.y) * (1.0 + h * _AltitudeDistortion);
  vec3 shapeP = (p + vec3(_ShapeNoiseOffset.x, _VerticalShapeNoiseOffset, _ShapeNoiseOffset.y) +
                 wind * _MediumWindSpeed + vec3(0.0, _VerticalShapeWindDisplacement, 0.0)) /
                (max(_ShapeScale, 0.1) * 1000.0);
  float shapeTexel = max(_ShapeScale, 0.1) * 1000.0 / float(textureSize(_ShapeNoiseTexture, 0).x);
  vec4 shapeNoise = textureLod(_ShapeNoiseTexture, shapeP, max(log2(footprint / shapeTexel), 0.0));
  float shape = remap01(shapeNoise.r, (1.0 - dot(shapeNoise.gba, vec3(0.625, 0.25, 0.125))) * 0.3, 1.0);
  // _ShapeFactor is 1 - coverage, on a steep scale: 0.95 leaves a few clouds, 0.5 closes the sky.
  float threshold = clamp(1.0 - 4.5 * (1.0 - _ShapeFactor), 0.0, 1.0);
  float d = remap01(shape, threshold, 1.0) * profile.r;
  if (d <= 0.0 || !erode) return d * _DensityMultiplier * 0.05;
  vec3 erosionP = (p + wind * _SmallWindSpeed + vec3(0.0, _VerticalErosionWindDisplacement, 0.0)) /
                  max(_ErosionScale, 1.0);
  float erosionTexel = max(_ErosionScale, 1.0) / float(textureSize(_ErosionNoiseTexture, 0).x);
  float erosionLod = max(log2(footprint / erosionTexel), 0.0);
  vec4 e = textureLod(_ErosionNoiseTexture, erosionP, erosionLod);
  float erosion = dot(e.rgb, vec3(0.625, 0.25, 0.125));
#ifdef _CLOUDS_MICRO_EROSION
  vec4 m = textureLod(_ErosionNoiseTexture, erosionP * max(_ErosionScale, 1.0) / max(_MicroErosionScale, 0.1),
                      erosionLod + log2(max(_ErosionScale, 1.0) / max(_MicroErosionScale, 0.1)));
  erosion = mix(erosion, m.r, _MicroErosionFactor * 0.5);
#endif
  d = remap01(d, erosion * _ErosionFactor * profile.g, 1.0);
  return d * _DensityMultiplier * 0.05;
}

// Optical depth from planet-space point p towards the sun through the layer, `steps` samples.
float optical_depth_towards(vec3 p, vec3 sunDir, int steps) {
  float lower = _LowestCloudAltitude, upper = _HighestCloudAltitude;
  float thickness = upper - lower;
  if (!(thickness > 1.0) || !(lower > 0.0)) return 0.0;
  vec2 span = layer_span(p, sunDir, lower, upper);
  span.y = min(span.y, span.x + thickness * 4.0);
  if (span.y <= span.x) return 0.0;
  float dt = (span.y - span.x) / float(steps);
  float depth = 0.0;
  for (int i = 0; i < steps; ++i)
    depth += cloud_density(p + sunDir * (span.x + (float(i) + 0.5) * dt), lower, thickness, false, dt) * dt;
  return depth;
}

struct CloudSample {
  vec3 radiance;        // scattered light towards the camera
  float transmittance;  // share of what is behind that shows through
  float depth;          // m along the ray, weighted by the clouds' opacity; 0 without clouds
};

// Marches the layer from a world-space camera along dir up to maxDistance (m).
CloudSample march_clouds(vec3 cameraWS, vec3 dir, float maxDistance, int steps, int lightSteps, float jitter) {
  CloudSample result = CloudSample(vec3(0.0), 1.0, 0.0);
  float lower = _LowestCloudAltitude, upper = _HighestCloudAltitude;
  float thickness = upper - lower;
  if (!(thickness > 1.0) || !(lower > 0.0)) return result;  // unset on a first frame
  vec3 o = cameraWS - _PlanetCenterRadius.xyz;
  vec2 span = layer_span(o, dir, lower, upper);
  float t0 = max(span.x, _CloudNearPlane);
  float t1 = min(min(span.y, maxDistance), t0 + 64.0 * max(_MaxStepSize, 1.0) * 8.0);
  if (t1 <= t0) return result;

  float dt = (t1 - t0) / float(steps);
  vec3 sunDir = normalize(_MainLightPosition.xyz + vec3(0.0, 1e-6, 0.0));
#ifdef _PHYSICALLY_BASED_SUN
  vec3 sun = _SunColor.rgb;
#else
  vec3 sun = _MainLightColor.rgb;
#endif
  sun *= _SunLightDimmer;
  float cosTheta = dot(dir, sunDir);
  float phase = mix(henyey_greenstein(cosTheta, 0.8), henyey_greenstein(cosTheta, -0.3), 0.5);
  vec3 ambientTop = clouds_ambient(vec3(0.0, 1.0, 0.0)) * _AmbientProbeDimmer;
  vec3 ambientSide = clouds_ambient(normalize(vec3(dir.x, 0.0, dir.z) + vec3(1e-4, 0.0, 0.0))) * _AmbientProbeDimmer;
  vec3 tint = _ScatteringTint.rgb;
  float lightStep = thickness / float(lightSteps) * 0.5;

  float depthSum = 0.0, depthWeight = 0.0;
  for (int i = 0; i < steps; ++i) {
    float t = t0 + (float(i) + jitter) * dt;
    vec3 p = o + dir * t;
    float fade = clamp((t - _FadeInStart) / max(_FadeInDistance, 1e-3), 0.0, 1.0);
    // About the size a pixel of the traced target covers at t (half resolution, common fields
    // of view).
    float footprint = t * 0.004;
    float sigma = cloud_density(p, lower, thickness, true, footprint) * fade;
    if (sigma <= 0.0) continue;
    float lightDepth = 0.0;
    for (int j = 0; j < lightSteps; ++j)
      lightDepth +=
          cloud_density(p + sunDir * lightStep * (float(j) + 0.5), lower, thickness, false, footprint) * lightStep;
    float h = clamp((length(p) - lower) / thickness, 0.0, 1.0);
    float occlusion = textureLod(_CloudCurveTexture, vec2(0.5, h), 0.0).b;
    vec3 direct = sun * (exp(-lightDepth) + _MultiScattering * exp(-lightDepth * 0.25)) * phase;
    float powder = mix(1.0, 1.0 - exp(-2.0 * sigma * dt), _PowderEffectIntensity);
    vec3 amb = mix(ambientSide, ambientTop, h) * occlusion * (1.0 - _ErosionOcclusion);
    vec3 scattering = (direct * powder + amb) * tint;
    float stepT = exp(-sigma * dt);
    result.radiance += result.transmittance * scattering * (1.0 - stepT);
    depthSum += t * result.transmittance * (1.0 - stepT);
    depthWeight += result.transmittance * (1.0 - stepT);
    result.transmittance *= stepT;
    if (result.transmittance < 0.003) break;
  }
  result.radiance = min(result.radiance, vec3(65000.0));
  result.depth = depthWeight > 0.0 ? depthSum / depthWeight : 0.0;
  return result;
}
